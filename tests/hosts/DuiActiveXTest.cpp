// The ActiveX element and its site with the test-only object: creation order by misc status,
// windowed and windowless activation, what the site answers by its owner's state, drawing,
// layout, delayed creation, failures that log once, and GDI objects over many lives.
#include <gtest/gtest.h>

#include "ActiveXCtrl.h"
#include "ActiveXFrameWnd.h"
#include "ActiveXTestKit.h"
#include "ActiveXWnd.h"
#include "WindowWnd.h"

using namespace ActiveXTest;

namespace {

using ActiveXElementTest = ActiveXTestBase;

// The object's calls up to its activation, without the ones that report layout.
std::vector<std::wstring> CreationCalls(const TestObject& object)
{
    // The log is read in order and cut down to the names that matter here, so "SetObjectRects
    // 0,0,200,100" is dropped and a DoVerb line keeps just its first word. Without a DoVerb the
    // walk runs to the end of the log.
    std::vector<std::wstring> calls;
    for (const std::wstring& line : object.Log()) {
        // A line without a space is taken whole, since find then gives npos.
        const std::wstring word = line.substr(0, line.find(L' '));
        if (word == L"SetClientSite" || word == L"InitNew" || word == L"SetHostNames" || word == L"DoVerb" ||
            word == L"GetMiscStatus")
            calls.push_back(word);
        if (word == L"DoVerb") break;  // later verbs come from focus and clicks
    }
    return calls;
}

}  // namespace

TEST_F(ActiveXElementTest, TheCreationOrderFollowsTheMiscStatusBits)
{
    struct Case {
        DWORD dwMisc;
        std::vector<std::wstring> calls;
    };
    // With no bits set, InitNew comes before SetClientSite. The first flag swaps the two, and the
    // second leaves out DoVerb, so the object is never activated.
    const Case cases[] = {
        {0, {L"GetMiscStatus", L"InitNew", L"SetClientSite", L"SetHostNames", L"DoVerb"}},
        {OLEMISC_SETCLIENTSITEFIRST, {L"GetMiscStatus", L"SetClientSite", L"InitNew", L"SetHostNames", L"DoVerb"}},
        {OLEMISC_INVISIBLEATRUNTIME, {L"GetMiscStatus", L"InitNew", L"SetClientSite", L"SetHostNames"}},
    };
    for (const Case& c : cases) {
        TestActiveXConfig config;
        config.dwMiscStatus = c.dwMisc;
        // The object reads its misc status from this configuration, so it has to be set before the
        // dialog creates the element.
        object.Configure(config);
        OpenDialog(L"<activex name='ax' pos='10,10,210,110' " + ModuleAttribute() + L"/>");
        EXPECT_EQ(c.calls, CreationCalls(object)) << "misc " << c.dwMisc;
        EXPECT_EQ(c.dwMisc != OLEMISC_INVISIBLEATRUNTIME, Element()->GetSite()->IsInPlaceActive()) << c.dwMisc;
        // Closes the dialog here, so the old object is gone before the next row changes the
        // configuration.
        pDialog.reset();
    }
}

TEST_F(ActiveXElementTest, AWindowedObjectLivesInTheActiveXWindowOverTheRectangle)
{
    // The position is left, top, right, bottom, so the element is 200 by 100 pixels.
    OpenDialog(L"<activex name='ax' pos='20,30,220,130' " + ModuleAttribute() + L"/>");
    CDuiActiveX* pElement = Element();
    ASSERT_TRUE(pElement->GetSite()->IsInPlaceActive());
    HWND hWnd = pElement->GetNativeHWnd();
    wchar_t szClass[64] = {};
    ::GetClassNameW(hWnd, szClass, 64);
    EXPECT_STREQ(L"ActiveXWnd", szClass);
    EXPECT_EQ(pDialog->GetSafeHwnd(), ::GetParent(hWnd));
    CRect rc;
    ::GetWindowRect(hWnd, &rc);
    // GetWindowRect answers in screen coordinates, while the position in the XML is relative to
    // the dialog.
    pDialog->ScreenToClient(&rc);
    EXPECT_EQ(CRect(20, 30, 220, 130), rc);
    // Lines matches by prefix, so equal counts mean that no SetObjectRects call carried another
    // rectangle.
    EXPECT_EQ(object.Lines(L"SetObjectRects").size(), object.Lines(L"SetObjectRects 0,0,200,100").size())
        << "windowed objects sit at (0, 0) of their window";
    // 200 * 2540 / 96 = 5291.7 and 100 * 2540 / 96 = 2645.8, rounded to 5292 and 2646. The extent
    // is set once, not again on later layouts.
    EXPECT_EQ(1u, object.Lines(L"SetExtent 5292,2646").size()) << "200 x 100 px in HIMETRIC at 96 dpi";
    pElement->ShowNativeWindow(FALSE);
    EXPECT_FALSE(::IsWindowVisible(hWnd));
    EXPECT_TRUE(pDialog->IsWindowVisible()) << "hiding the element never hides the dialog";
    // Redraws once while hidden and once after showing, so the capture below proves that the
    // object comes back.
    pDialog->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    pElement->ShowNativeWindow(TRUE);
    pDialog->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    VxTest::PumpPending();
    VxTest::Capture capture = VxTest::Capture::FromWindow(pDialog->GetSafeHwnd());
    VxTest::SaveWindowPng(pDialog->GetSafeHwnd(), L"activex_windowed");
    // (120, 80) is the middle of the rectangle. The colour is the one the object paints with the
    // default configuration from SetUp.
    EXPECT_TRUE(VxTest::ColorNear(capture.Pixel(120, 80), RGB(30, 120, 200), 4));
    pElement->ReleaseControl();
    EXPECT_EQ(nullptr, pElement->GetNativeHWnd());
    // The handle was saved before the release, so this checks the window itself and not just the
    // cleared field.
    EXPECT_FALSE(::IsWindow(hWnd));
}

TEST_F(ActiveXElementTest, AWindowlessObjectDrawsIntoTheDialogThroughTheHostWindow)
{
    TestActiveXConfig config;
    config.bWindowless = TRUE;
    config.bPaintBackground = TRUE;
    config.crFill = RGB(220, 60, 40);
    object.Configure(config);
    OpenDialog(L"<activex name='ax' pos='40,50,240,150' " + ModuleAttribute() + L"/>");
    CDuiActiveX* pElement = Element();
    ASSERT_TRUE(pElement->GetSite()->IsWindowless());
    // The site lines in the log record what the object got back from its calls to the site. Zeros
    // are S_OK.
    EXPECT_EQ(1u, object.Lines(L"site.OnInPlaceActivateEx windowless 00000000 00000000").size());
    EXPECT_EQ(1u, object.Lines(L"site.GetDC 00000000 dc").size());
    // If this were the dialog's handle, hiding the element below would hide the whole dialog.
    EXPECT_NE(pDialog->GetSafeHwnd(), pElement->GetNativeHWnd()) << "the field never holds the dialog";
    // There is no window of its own to be relative to, so the object gets dialog coordinates,
    // unlike the windowed one at (0, 0).
    EXPECT_EQ(object.Lines(L"SetObjectRects").size(), object.Lines(L"SetObjectRects 40,50,240,150").size())
        << "windowless objects get the rectangle";
    pElement->ShowNativeWindow(FALSE);
    EXPECT_TRUE(pDialog->IsWindowVisible());
    pElement->ShowNativeWindow(TRUE);
    pDialog->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    VxTest::Capture capture = VxTest::Capture::FromWindow(pDialog->GetSafeHwnd());
    VxTest::SaveWindowPng(pDialog->GetSafeHwnd(), L"activex_windowless");
    // (140, 100) is the middle of the rectangle and must show the fill, while (20, 20) lies
    // outside it and must not.
    EXPECT_TRUE(VxTest::ColorNear(capture.Pixel(140, 100), RGB(220, 60, 40), 4));
    EXPECT_FALSE(VxTest::ColorNear(capture.Pixel(20, 20), RGB(220, 60, 40), 4));
    EXPECT_GE(object.Lines(L"Draw 40,50,240,150").size(), 1u) << "drawn at the rectangle, no metafile bounds";
    // The count above also takes in lines that go on with wbounds, because Lines compares
    // prefixes. This one rules them out.
    EXPECT_EQ(0u, object.Lines(L"Draw 40,50,240,150 wbounds").size());

    HDC hDC = nullptr;
    CActiveXCtrl* pSite = pElement->GetSite();
    // Asks the way an object does when it wants the background painted before it draws.
    ASSERT_EQ(S_OK, pSite->GetDC(nullptr, OLEDC_PAINTBKGND, &hDC));
    EXPECT_EQ(pDialog->GetSafeHwnd(), ::WindowFromDC(hDC));
    // The middle held the object's red a moment ago, so the window colour proves that the site
    // filled it.
    EXPECT_TRUE(VxTest::ColorNear(::GetPixel(hDC, 140, 100), ::GetSysColor(COLOR_WINDOW), 2))
        << "the rectangle is filled with the window colour";
    // The DC goes back through the site that gave it out, not through the system.
    EXPECT_EQ(S_OK, pSite->ReleaseDC(hDC));
}

TEST_F(ActiveXElementTest, AnObjectAskingForTheWindowEarlyGetsItMadeOnTheSpot)
{
    TestActiveXConfig config;
    // Makes the object ask the site for its window before activation has made one.
    config.bEarlyGetWindow = TRUE;
    object.Configure(config);
    OpenDialog(L"<activex name='ax' pos='10,10,210,110' " + ModuleAttribute() + L"/>");
    // Exactly one such call, answered with S_OK and a window, not with a failure that the object
    // would have to retry.
    EXPECT_EQ(1u, object.Lines(L"site.GetWindow 00000000 window").size());
}

TEST_F(ActiveXElementTest, TheSiteAnswersByItsOwnersState)
{
    OpenDialog(L"<activex name='ax' pos='10,10,210,110' " + ModuleAttribute() + L"/>");
    CActiveXCtrl* pSite = Element()->GetSite();
    // The site is still asked after ReleaseControl, when the element has let go of it, so the test
    // holds a reference of its own until the end.
    pSite->AddRef();
    struct Case {
        const char* state;
        HRESULT hrExpected;
    };
    // Puts the same questions to the site in each state. When the others answer S_OK, capture and
    // focus answer S_FALSE, since the object has neither. In the other states they share the
    // common answer.
    auto ask = [&](const char* state, HRESULT hrExpected) {
        HWND hWnd = nullptr;
        HDC hDC = nullptr;
        EXPECT_EQ(hrExpected, pSite->GetWindow(&hWnd)) << state;
        EXPECT_EQ(hrExpected == S_OK ? S_FALSE : hrExpected, pSite->GetCapture()) << state;
        EXPECT_EQ(hrExpected == S_OK ? S_FALSE : hrExpected, pSite->GetFocus()) << state;
        EXPECT_EQ(hrExpected, pSite->GetDC(nullptr, 0, &hDC)) << state;
        if (hDC != nullptr) pSite->ReleaseDC(hDC);
        EXPECT_EQ(hrExpected, pSite->InvalidateRect(nullptr, FALSE)) << state;
        EXPECT_EQ(hrExpected, pSite->SetFocus(FALSE)) << state;
    };
    // Opening the dialog may have given the object the focus. This clears it, so GetFocus answers
    // S_FALSE as the lambda expects.
    pSite->OnFocus(FALSE);
    ask("shown", S_OK);
    Element()->SetVisible(FALSE);
    ask("hidden", S_FALSE);
    Element()->SetVisible(TRUE);
    IDispatch* pDispatch = nullptr;
    // With an element behind it the site says it has no such interface. After the release below,
    // the same call answers E_UNEXPECTED.
    EXPECT_EQ(E_NOINTERFACE, pSite->GetExtendedControl(&pDispatch));
    Element()->ReleaseControl();
    // The element is gone for the site but the site itself lives on through the test's reference,
    // so it must answer without reaching for its owner.
    ask("released", E_UNEXPECTED);
    EXPECT_EQ(E_UNEXPECTED, pSite->ShowObject());
    EXPECT_EQ(E_UNEXPECTED, pSite->GetExtendedControl(&pDispatch));
    IEnumUnknown* pEnum = nullptr;
    EXPECT_EQ(E_UNEXPECTED, pSite->EnumObjects(OLECONTF_EMBEDDINGS, &pEnum));
    // This one answers E_NOTIMPL without an owner, not E_UNEXPECTED like the calls above.
    EXPECT_EQ(E_NOTIMPL, pSite->ShowContextMenu(0, nullptr, nullptr, nullptr));
    pSite->Release();
}

// A windowed object asking for a DC while its window does not exist (never activated, or
// deactivated) must not get the screen's and draw on the desktop.
TEST_F(ActiveXElementTest, ASiteWithoutItsWindowHandsOutNoDc)
{
    struct Case {
        const char* state;
        DWORD dwMisc;
        bool bDeactivate;
    };
    // Two ways to a site without a window: the object was never activated, or it was and then left
    // that state.
    const Case cases[] = {
        {"never activated", OLEMISC_INVISIBLEATRUNTIME, false},
        {"deactivated", 0, true},
    };
    for (const Case& c : cases) {
        TestActiveXConfig config;
        config.dwMiscStatus = c.dwMisc;
        object.Configure(config);
        OpenDialog(L"<activex name='ax' pos='10,10,210,110' " + ModuleAttribute() + L"/>");
        CActiveXCtrl* pSite = Element()->GetSite();
        if (c.bDeactivate) {
            ASSERT_TRUE(pSite->IsInPlaceActive()) << c.state;
            // Called directly on the site, as the object would do when it leaves its in-place
            // state.
            EXPECT_EQ(S_OK, pSite->OnInPlaceDeactivate()) << c.state;
        }
        ASSERT_EQ(nullptr, Element()->GetNativeHWnd()) << c.state;
        // The deactivated object may have drawn while it was active, so the check compares with
        // this count and not with zero.
        const size_t nDrawsBefore = object.Lines(L"Draw").size();
        // Not null on purpose: the null checked below proves that the site cleared the pointer
        // when it refused.
        HDC hDC = reinterpret_cast<HDC>(1);
        EXPECT_EQ(E_FAIL, pSite->GetDC(nullptr, OLEDC_PAINTBKGND, &hDC)) << c.state;
        EXPECT_EQ(nullptr, hDC) << c.state;
        if (hDC != nullptr) pSite->ReleaseDC(hDC);
        // Showing needs the window too, so it fails in the same way and must not draw.
        EXPECT_EQ(E_FAIL, pSite->ShowObject()) << c.state;
        EXPECT_EQ(nDrawsBefore, object.Lines(L"Draw").size()) << c.state << ": nothing drawn anywhere";
        pDialog.reset();
    }
}

TEST_F(ActiveXElementTest, TheContainerEnumeratesItsObjectOnceAndTheFrameRefusesToolSpace)
{
    OpenDialog(L"<activex name='ax' pos='10,10,210,110' " + ModuleAttribute() + L"/>");
    CActiveXCtrl* pSite = Element()->GetSite();
    IEnumUnknown* pEnum = nullptr;
    ASSERT_EQ(S_OK, pSite->EnumObjects(OLECONTF_EMBEDDINGS, &pEnum));
    IUnknown* pFound = nullptr;
    // Starts at 7, so the 1 below must have been written by the call.
    ULONG nFetched = 7;
    EXPECT_EQ(S_OK, pEnum->Next(1, &pFound, &nFetched));
    EXPECT_EQ(1u, nFetched);
    ASSERT_NE(nullptr, pFound);
    // Next hands out a reference that belongs to the caller.
    pFound->Release();
    // The single object has been handed out already, so the enumerator is at its end.
    EXPECT_EQ(S_FALSE, pEnum->Next(1, &pFound, nullptr)) << "a null count pointer is allowed";
    // Asking for none succeeds even at the end, and the count is set to 0.
    EXPECT_EQ(S_OK, pEnum->Next(0, &pFound, &nFetched));
    EXPECT_EQ(0u, nFetched);
    EXPECT_EQ(S_OK, pEnum->Reset());
    IUnknown* found[3] = {};
    // Three are asked for and one exists, so the answer is S_FALSE although found[0] is filled and
    // has to be released.
    EXPECT_EQ(S_FALSE, pEnum->Next(3, found, &nFetched)) << "one of three";
    EXPECT_EQ(1u, nFetched);
    if (found[0] != nullptr) found[0]->Release();
    pEnum->Release();

    IOleInPlaceFrame* pFrame = nullptr;
    IOleInPlaceUIWindow* pDoc = nullptr;
    RECT rcPos{}, rcClip{};
    // The structure carries its own size, which the caller fills in before the call.
    OLEINPLACEFRAMEINFO info{sizeof(info)};
    ASSERT_EQ(S_OK, pSite->GetWindowContext(&pFrame, &pDoc, &rcPos, &rcClip, &info));
    EXPECT_EQ(CRect(10, 10, 210, 110), CRect(rcPos));
    EXPECT_EQ(pDialog->GetSafeHwnd(), info.hwndFrame);
    BORDERWIDTHS widths{};
    // The dialog has no room for toolbars of the object, so the frame turns down any request for
    // border space.
    EXPECT_EQ(INPLACE_E_NOTOOLSPACE, pFrame->RequestBorderSpace(&widths));
    HWND hFrame = nullptr;
    EXPECT_EQ(S_OK, pFrame->GetWindow(&hFrame));
    EXPECT_EQ(pDialog->GetSafeHwnd(), hFrame);
    pFrame->Release();
    IOleInPlaceFrame* pSecond = nullptr;
    OLEINPLACEFRAMEINFO second{sizeof(second)};
    // Asked again after the first frame is released. A table made anew for each call would show up
    // as a different handle.
    ASSERT_EQ(S_OK, pSite->GetWindowContext(&pSecond, &pDoc, &rcPos, &rcClip, &second));
    EXPECT_EQ(info.haccel, second.haccel) << "one accelerator table per site";
    pSecond->Release();
    EXPECT_EQ(E_POINTER, pSite->GetWindowContext(nullptr, &pDoc, &rcPos, &rcClip, &second));
}

TEST_F(ActiveXElementTest, TheDocumentHostAnswersFollowTheElementsFlags)
{
    // Both '0' and 'false' must switch a flag off. The second element leaves the attributes out
    // and shows the defaults.
    OpenDialog(L"<activex name='ax' pos='10,10,210,110' show-contextmenu='0' show-scroll='false' " + ModuleAttribute() +
               L"/><activex name='plain' pos='10,120,210,220' " + ModuleAttribute() + L"/>");
    DOCHOSTUIINFO info{sizeof(info)};
    // S_OK tells the object that its host has dealt with the menu, so none appears. S_FALSE, as
    // for the plain element below, leaves the menu to the object.
    EXPECT_EQ(S_OK, Element()->GetSite()->ShowContextMenu(0, nullptr, nullptr, nullptr)) << "no menu";
    EXPECT_EQ(S_OK, Element()->GetSite()->GetHostInfo(&info));
    EXPECT_EQ(DWORD(DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_SCROLL_NO), info.dwFlags);
    DOCHOSTUIINFO plain{sizeof(plain)};
    EXPECT_EQ(S_FALSE, Element(L"plain")->GetSite()->ShowContextMenu(0, nullptr, nullptr, nullptr));
    Element(L"plain")->GetSite()->GetHostInfo(&plain);
    EXPECT_EQ(DWORD(DOCHOSTUIFLAG_NO3DBORDER), plain.dwFlags);
}

TEST_F(ActiveXElementTest, DelayCreateBeforeTheClsidWaitsForTheFirstLayout)
{
    // Declared before the elements, so it is destroyed after them and the class stays registered
    // while they live.
    ClassRegistration registration(kTestActiveXClsid);
    const CString strClsid = CDuiActiveX::ClsidText(kTestActiveXClsid);
    OpenDialog(L"<div name='holder' pos='0,0,-0,-0'/>");
    CDuiActiveX element(pDialog->GetSafeHwnd(), pDialog.get());
    // The order matters: the delay has to be known before the clsid is read, or the object would
    // be created at once, as happens for the second element below.
    EXPECT_EQ(S_OK, element.SetAttribute(L"delaycreate", L"true", FALSE));
    EXPECT_EQ(S_OK, element.SetAttribute(L"clsid", strClsid, FALSE));
    EXPECT_FALSE(element.IsCreated());
    EXPECT_EQ(nullptr, element.GetOleObject());
    // The first layout is what creates a delayed object.
    element.LayoutInRect(CRect(10, 10, 110, 60));
    EXPECT_TRUE(element.IsCreated());
    EXPECT_NE(nullptr, element.GetOleObject()) << "through the registration";

    CDuiActiveX now(pDialog->GetSafeHwnd(), pDialog.get());
    // With TRUE as the last argument the accepted clsid answers S_FALSE, while with FALSE it
    // answered S_OK above.
    EXPECT_EQ(S_FALSE, now.SetAttribute(L"clsid", strClsid, TRUE));
    EXPECT_NE(nullptr, now.GetOleObject()) << "created as the clsid is read";
    // Empty values and unknown names are refused with E_FAIL.
    EXPECT_EQ(E_FAIL, now.SetAttribute(L"clsid", L"", TRUE));
    EXPECT_EQ(E_FAIL, now.SetAttribute(L"delaycreate", L"", TRUE));
    EXPECT_EQ(E_FAIL, now.SetAttribute(L"no-such", L"1", TRUE));

    CDuiActiveX later(pDialog->GetSafeHwnd(), pDialog.get());
    later.SetAttribute(L"delaycreate", L"true", TRUE);
    later.SetAttribute(L"clsid", strClsid, TRUE);
    EXPECT_EQ(nullptr, later.GetOleObject());
    // No layout has happened here, so it is the change of the attribute itself that creates the
    // object.
    later.SetAttribute(L"delaycreate", L"false", TRUE);
    EXPECT_NE(nullptr, later.GetOleObject()) << "turning delaycreate off creates it";
}

TEST_F(ActiveXElementTest, AnUnregisteredClsidLogsOnceAndStaysEmpty)
{
    // The first is a well-formed CLSID that is not registered, the second a ProgID that cannot be
    // turned into one.
    OpenDialog(L"<activex name='ax' pos='10,10,210,110' clsid='{0B0B0B0B-1111-2222-3333-444455556666}'/>"
               L"<activex name='none' pos='10,120,210,220' clsid='No.Such.ProgId'/>");
    CDuiActiveX* pElement = Element();
    EXPECT_EQ(nullptr, pElement->GetOleObject());
    // Another layout and a redraw give the element the chance to try again. The log counts below
    // show that it did not.
    pElement->LayoutInRect(CRect(10, 10, 300, 200));
    pDialog->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(1, LogLinesWith("CoCreateInstance {0B0B0B0B-1111-2222-3333-444455556666} failed"));
    EXPECT_EQ(1, LogLinesWith("CoCreateInstance {00000000-0000-0000-0000-000000000000} failed"))
        << "an unparsed clsid is created once, as GUID_NULL, at the first layout";
    EXPECT_EQ(nullptr, Element(L"none")->GetOleObject());
}

TEST_F(ActiveXElementTest, AFailingInitNewLeavesNoActiveObject)
{
    TestActiveXConfig config;
    config.hrInitNew = E_FAIL;
    object.Configure(config);
    OpenDialog(L"<activex name='ax' pos='10,10,210,110' " + ModuleAttribute() + L"/>");
    EXPECT_FALSE(Element()->GetSite()->IsInPlaceActive());
    // Activation must not be tried on an object that failed to initialise.
    EXPECT_EQ(0u, object.Lines(L"DoVerb").size());
}

TEST_F(ActiveXElementTest, ContentPathsResolveIntoTheSkinFolderUnlessTheyHaveAColon)
{
    OpenDialog(L"<div name='holder' pos='0,0,-0,-0'/>");
    const CString strSkin = DuiSystem::GetSkinPath();
    struct Case {
        const wchar_t* text;
        CString expected;
    };
    // A file name gets the skin folder in front, and text with a colon stays as it is, be it a URL
    // or a drive path. A bare word such as plain also stays unchanged, and an unknown skin: name
    // gives an empty path.
    const Case cases[] = {
        {L"movie.swf", strSkin + L"movie.swf"},
        {L"http://host/movie.swf", L"http://host/movie.swf"},
        {L"C:\\media\\clip.wmv", L"C:\\media\\clip.wmv"},
        {L"plain", L"plain"},
        {L"skin:no-such-name", L""},
    };
    for (const Case& c : cases) EXPECT_EQ(std::wstring(c.expected), std::wstring(CDuiActiveX::ResolveContentPath(c.text))) << c.text;
}

TEST_F(ActiveXElementTest, GdiObjectsStayFlatOverManyLives)
{
    OpenDialog(L"<div name='holder' pos='0,0,-0,-0'/>");
    const CString strModule = L"TestActiveX.dll";  // beside the program
    // One whole life of an element: load, lay out, draw, ask for the window context and destroy.
    // The DC is declared after the element, so it is given back first.
    auto makeAndDrop = [&](BOOL bWindowless) {
        TestActiveXConfig config;
        config.bWindowless = bWindowless;
        config.bPaintBackground = bWindowless;
        object.Configure(config);
        CDuiActiveX element(pDialog->GetSafeHwnd(), pDialog.get());
        element.SetAttribute(L"modulename", strModule, TRUE);
        element.LayoutInRect(CRect(10, 10, 110, 60));
        CClientDC dc(pDialog.get());
        element.DrawControl(dc, CRect(0, 0, 400, 200));
        IOleInPlaceFrame* pFrame = nullptr;
        IOleInPlaceUIWindow* pDoc = nullptr;
        RECT rcPos{}, rcClip{};
        OLEINPLACEFRAMEINFO info{sizeof(info)};
        // Asking for the context brings the frame and the site's accelerator table into each life
        // as well.
        if (SUCCEEDED(element.GetSite()->GetWindowContext(&pFrame, &pDoc, &rcPos, &rcClip, &info))) pFrame->Release();
    };
    // Even rounds are windowed and odd ones windowless. These first five let objects that are made
    // once and kept enter the baseline.
    for (int i = 0; i < 5; ++i) makeAndDrop(i % 2);
    const int nBefore = CountGdiObjects();
    const LONG nObjectsBefore = object.LiveObjects();
    for (int i = 0; i < 200; ++i) makeAndDrop(i % 2);
    // 100 lives of each kind: a single object lost per life of one kind would add 100, well above
    // the margin of 2.
    EXPECT_LE(CountGdiObjects(), nBefore + 2);
    // Catches a lost reference to the object, which the GDI count might not show.
    EXPECT_EQ(nObjectsBefore, object.LiveObjects()) << "every object is released";
}

// ---- The plain window wrapper ------------------------------------------------------------------

namespace {

// Counts the messages that reach the overrides and lets the default handling go on, so the tests
// can see that the wrapper routes them to its object.
class CountingWnd : public CWindowWnd {
public:
    int nPaints = 0;
    int nErases = 0;
    bool bDestroyed = false;

protected:
    LPCWSTR GetWndClassName() const override { return L"VxCountingWnd"; }
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL& bHandled) override
    {
        ++nPaints;
        // Left unvalidated, the window would be sent WM_PAINT again and again.
        bHandled = FALSE;  // the default procedure validates
        return 0;
    }
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL& bHandled) override
    {
        ++nErases;
        bHandled = FALSE;
        return 0;
    }
    // Tells the test that the object heard of its window's end, apart from the handle being
    // cleared.
    void OnWindowDestroyed(HWND) override { bDestroyed = true; }
};

// Names a system class as its base, so the window behaves like a button while its messages pass
// through the wrapper.
class ButtonWnd : public CWindowWnd {
protected:
    LPCWSTR GetWndClassName() const override { return L"VxButtonWnd"; }
    LPCWSTR GetSuperClassName() const override { return L"BUTTON"; }
};

}  // namespace

TEST_F(ActiveXElementTest, PlainWindowsRegisterOnceFindThemselvesAndLetGoAtTheEnd)
{
    OpenDialog(L"<div name='holder' pos='0,0,-0,-0'/>");
    CountingWnd first, second;
    ASSERT_NE(nullptr, first.Create(pDialog->GetSafeHwnd(), L"one", WS_CHILD | WS_VISIBLE, 0, 0, 0, 50, 50));
    // The other form of Create takes a rectangle: 60 to 110 makes a window 50 wide, beside the
    // first one.
    ASSERT_NE(nullptr, second.Create(pDialog->GetSafeHwnd(), L"two", WS_CHILD | WS_VISIBLE, 0, RECT{60, 0, 110, 50}))
        << "a class registered twice is accepted";
    ::RedrawWindow(first.GetHWnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    EXPECT_GE(first.nPaints, 1);
    EXPECT_GE(first.nErases, 1);
    // Kept because the object forgets its handle when the window is destroyed, and the last check
    // needs it.
    HWND hWnd = first.GetHWnd();
    first.DestroyWnd();
    EXPECT_TRUE(first.bDestroyed);
    EXPECT_EQ(nullptr, first.GetHWnd());
    EXPECT_FALSE(::IsWindow(hWnd));

    ButtonWnd button;
    ASSERT_NE(nullptr, button.Create(pDialog->GetSafeHwnd(), L"OK", WS_CHILD | WS_VISIBLE, 0, 0, 60, 80, 24))
        << "a superclass of a system class";
    wchar_t szText[16] = {};
    ::GetWindowTextW(button.GetHWnd(), szText, 16);
    // The text given to Create must arrive in the window even though the class is built on another
    // one.
    EXPECT_STREQ(L"OK", szText);
    button.DestroyWnd();
    EXPECT_EQ(nullptr, button.GetHWnd());
    second.DestroyWnd();

    HWND hOrphan = nullptr;
    {
        // The object ends with this block while its window stays a child of the dialog. The redraw
        // that follows then sends messages to a window without an object.
        CountingWnd shortLived;
        hOrphan = shortLived.Create(pDialog->GetSafeHwnd(), L"orphan", WS_CHILD | WS_VISIBLE, 0, 120, 0, 50, 50);
    }
    ::RedrawWindow(hOrphan, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    EXPECT_TRUE(::DestroyWindow(hOrphan)) << "a window outliving its object reaches no freed memory";
}

TEST_F(ActiveXElementTest, AnObjectReleasingTheSiteTooOftenCannotFreeItUnderItsElement)
{
    OpenDialog(L"<activex name='ax' pos='10,10,210,110' " + ModuleAttribute() + L"/>");
    CActiveXCtrl* pSite = Element()->GetSite();
    // What the element and the object hold between them at this moment.
    const ULONG nCount = pSite->GetRefCount();
    // Two more than the count: with 3 references there are five calls, and the last two find it at
    // zero. The count must stay there and not wrap round to a huge number.
    for (ULONG i = 0; i < nCount + 2; ++i) pSite->Release();
    EXPECT_EQ(0u, pSite->GetRefCount());
    EXPECT_EQ(S_FALSE, pSite->GetCapture()) << "still there and still answering for its element";
    // Puts back one less than the count, so 3 gives two calls. The condition adds to i instead of
    // subtracting from nCount, which is unsigned and would wrap at zero.
    for (ULONG i = 0; i + 1 < nCount; ++i) pSite->AddRef();  // what the object still holds
    // The object now lets go of references that exist again, so the release runs its normal course
    // and the element drops its site.
    Element()->ReleaseControl();
    EXPECT_EQ(nullptr, Element()->GetSite());
}
