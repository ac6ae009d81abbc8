// The web view control over the library: creation, attributes, notices to the handler,
// rendering into its window, keys through a real message loop, the wheel target, focus and
// input-method rules, and the mended faults (detached views, blocked input, cached paint).
#include <gtest/gtest.h>

#include <memory>

#include "DlgBase.h"
#include "DuiHandler.h"
#include "DuiSystem.h"
#include "DuiWkeView.h"
#include "TestSupport.h"
#include "WkeTestKit.h"

#include <imm.h>  // after the framework headers, which bring windows.h in their order

using namespace WkeTest;

namespace {

// Drives CDuiWkeView inside a real dialog window and checks it through the call log its web view
// keeps, the notices it sends up, and the pixels on screen. The fixture sets up the framework and
// a factory for the control, a test opens a dialog from XML, and the control is then fetched by
// name or made in code over the dialog's window. Each log line starts with the number of the call
// and goes on with its arguments. Tests therefore clear the log just before the action they study
// and count matching lines after it. Teardown has to drop the dialog before the framework.
constexpr UINT kWkeBlankTemplate = 102;

// The text is a copy of its own, so it stays readable whatever the sender does with its buffer
// after the call.
struct Notice {
    UINT uMsg;
    WPARAM wParam;
    std::wstring text;
    CString strName;
};

// Stands for the dialog above a control made in code: records the events it is told.
class WkeRecordingParent : public CDuiObject {
public:
    LRESULT OnChildMessage(UINT, UINT uMsg, WPARAM wParam, LPARAM lParam) override
    {
        // Only a web notice has its lParam read as a string. For other messages it may be no
        // pointer at all, so they are recorded with empty text.
        notices.push_back({uMsg, wParam, uMsg == DUIMSG_WEBNOTIFY ? reinterpret_cast<LPCWSTR>(lParam) : L"", L""});
        return 0;
    }
    std::vector<Notice> notices;
};

// Keeps web notices only, unlike WkeRecordingParent, so tests can compare exact counts without
// other control messages shifting them.
class RecordingHandler : public CDuiHandler {
public:
    LRESULT OnDuiMessage(UINT, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam) override
    {
        if (uMsg == DUIMSG_WEBNOTIFY) notices.push_back({uMsg, wParam, reinterpret_cast<LPCWSTR>(lParam), strName});
        return 0;
    }
    std::vector<Notice> notices;
};

// The framework with the application's "wkeview" factory record, and a dialog from XML.
class WkeViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The hook is static and outlives a test, so each test starts with it cleared, whatever
        // the one before installed.
        CDuiWkeView::SetChineseInputTest(nullptr);
        // The pointer is not kept: the instance is reached through GetInstance and ended by
        // ReleaseInstance in TearDown.
        new DuiSystem(::GetModuleHandleW(nullptr), 0, L"", 0, kWkeBlankTemplate, L"");
        auto* pFactory = new DuiControlFactory;  // the framework's from here on
        pFactory->pfnGetTag = &CDuiWkeView::GetControlTag;
        pFactory->pfnCreate = &CDuiWkeView::CreateControl;
        pFactory->pfnShutdown = &wkeShutdown;
        DuiSystem::GetInstance()->AddControlFactory(pFactory);
    }
    void TearDown() override
    {
        // Keys pressed by SetWkeKeys would otherwise stay down in this thread and change the
        // characters of the next test.
        BYTE keys[256] = {};
        ::SetKeyboardState(keys);
        // The target is a global raw pointer to a view, so it is cleared before the dialog takes
        // its views down.
        WheelTargetWebView = nullptr;
        // The dialog goes first because its views still need the library, which the next call
        // shuts down.
        pDialog.reset();
        DuiSystem::ReleaseInstance();  // runs wkeShutdown
    }

    // The handler is bound only after Create, so notices sent while the XML is being built are not
    // recorded. A test that counts notices has to load again afterwards.
    void OpenDialog(const CString& strBody, const CString& strDialogAttributes = L"")
    {
        pDialog = std::make_unique<CDlgBase>(kWkeBlankTemplate);
        pDialog->SetXmlContent(L"<dlg width='420' height='320' " + strDialogAttributes + L"><base/><body>" + strBody +
                               L"</body></dlg>");
        ASSERT_TRUE(pDialog->Create(kWkeBlankTemplate, nullptr));
        pDialog->SetDuiHandler(&handler);
        pDialog->ShowWindow(SW_SHOW);
        VxTest::PumpPending();
    }
    // Gives null when the named control is of another type, so tests check the result before they
    // rely on it.
    CDuiWkeView* View(const CString& strName) const { return dynamic_cast<CDuiWkeView*>(pDialog->GetControl(strName)); }

    // A control made in code over the dialog's window, created by its first layout.
    std::unique_ptr<CDuiWkeView> MakeView(CDuiObject* pParent, const CRect& rc = CRect(10, 10, 210, 110))
    {
        auto pView = std::make_unique<CDuiWkeView>(pDialog->GetSafeHwnd(), pParent);
        pView->LayoutInRect(rc);
        return pView;
    }

    std::unique_ptr<CDlgBase> pDialog;
    RecordingHandler handler;
};

// Builds the lParam Windows gives a key press: a repeat count of 1 in the low word and the scan
// code from bit 16. With scan code 0x1E for 'A' this gives 0x1E0001.
LPARAM KeyLParam(UINT nKey) { return 1 | (static_cast<LPARAM>(::MapVirtualKeyW(nKey, MAPVK_VK_TO_VSC)) << 16); }

// Replaces the whole key state of the thread, so keys from an earlier call are up again. The high
// bit, 0x80, marks a key as held; the low bit, 0x01, marks a toggle such as Caps Lock as on.
void SetWkeKeys(std::initializer_list<int> down, bool bCapsOn = false)
{
    BYTE keys[256] = {};
    for (int key : down) keys[key] = 0x80;
    if (bCapsOn) keys[VK_CAPITAL] = 0x01;
    ::SetKeyboardState(keys);
}

BOOL WkeAlwaysChinese() { return TRUE; }

TEST_F(WkeViewTest, CreationSetsUpTheViewInOrderAndLoadsTheXmlUrl)
{
    PageFile page(L"first.html", "<title>First page</title><p>hello</p>");
    OpenDialog(L"<wkeview name='web' pos='10,10,-10,-10' url='" + CString(page.Path().c_str()) + L"'/>");
    CDuiWkeView* pView = View(L"web");
    ASSERT_NE(pView, nullptr);
    ASSERT_NE(pView->GetWebView(), nullptr);
    std::vector<int> slots = CallSlots(pView->GetWebView());
    // Has to stop the test when it fails, since the next line reads four entries from the start.
    ASSERT_GE(slots.size(), 4u);
    // Call 4 sets transparency, 62 and 64 are the two a control later repeats with 0 to detach,
    // and 5 loads the address. Attaching comes before loading, so that the notices of the first
    // load are not lost.
    EXPECT_EQ(std::vector<int>(slots.begin(), slots.begin() + 4), (std::vector<int>{4, 62, 64, 5}));

    EXPECT_EQ(CountLines(pView->GetWebView(), L"5 " + page.Path()), 1);
    EXPECT_STREQ(pView->GetWebView()->title(), L"First page");
    handler.notices.clear();  // the view was made before the handler was bound: load again
    pView->LoadUrl(CString(page.Path().c_str()));
    // One load gives exactly two notices, in this order: 100 with the address, then 101 with the
    // title.
    ASSERT_EQ(handler.notices.size(), 2u);
    EXPECT_EQ(handler.notices[0].wParam, 100u);
    EXPECT_EQ(handler.notices[0].text, page.Path());
    EXPECT_EQ(handler.notices[1].wParam, 101u);
    EXPECT_EQ(handler.notices[1].text, L"First page");
    EXPECT_EQ(handler.notices[1].strName, L"web");
    EXPECT_EQ(pView->GetUrl(), CString(page.Path().c_str()));
}

TEST_F(WkeViewTest, TheFirstViewStartsTheLibraryOnceForTheProcess)
{
    OpenDialog(L"<wkeview name='web' pos='10,10,-10,-10'/>");
    ASSERT_NE(View(L"web"), nullptr);
    // InitWkeOnce returns true only to the call that starts the library. False on the first call
    // here proves that creating the view had already done so.
    EXPECT_FALSE(InitWkeOnce()) << "the view's construction started it";
    EXPECT_FALSE(InitWkeOnce());
}

TEST_F(WkeViewTest, AttributesTakeWhatThePartAllows)
{
    OpenDialog(L"");
    // An empty url or delaycreate fails. Accepted values of these two give S_FALSE while loading
    // and S_OK later, whereas transparent gives S_OK in both cases, even for a value it can't
    // read.
    struct Case {
        const wchar_t* name;
        const wchar_t* value;
        BOOL bLoading;
        HRESULT hr;
    } cases[] = {
        {L"transparent", L"1", FALSE, S_OK},   {L"transparent", L"nope", TRUE, S_OK}, {L"delaycreate", L"", FALSE, E_FAIL},
        {L"delaycreate", L"true", TRUE, S_FALSE}, {L"url", L"", FALSE, E_FAIL},     {L"url", L"about:blank", FALSE, S_OK},
        {L"url", L"about:blank", TRUE, S_FALSE}, {L"unknown-attr", L"1", FALSE, E_FAIL},
    };
    for (const Case& c : cases) {
        // A new control for each row keeps an attribute of one case from affecting the next.
        CDuiWkeView view(pDialog->GetSafeHwnd(), nullptr);
        EXPECT_EQ(view.SetAttribute(c.name, c.value, c.bLoading), c.hr) << c.name << L"=" << c.value;
    }
    // The comparison is exact in case: "true" and "1" switch transparency on, while "TRUE" and
    // "yes" count as off.
    struct Transparency {
        const wchar_t* value;
        bool bTransparent;
    } transparency[] = {{L"1", true}, {L"true", true}, {L"TRUE", false}, {L"yes", false}, {L"0", false}, {L"false", false}};
    for (const Transparency& t : transparency) {
        CDuiWkeView view(pDialog->GetSafeHwnd(), nullptr);
        view.SetAttribute(L"transparent", t.value, TRUE);
        // The first layout creates the web view, so the attribute has to be set before it to show
        // up as the first logged call.
        view.LayoutInRect(CRect(0, 0, 50, 50));
        ASSERT_NE(view.GetWebView(), nullptr);
        EXPECT_EQ(CallLog(view.GetWebView()).front(), t.bTransparent ? L"4 1" : L"4 0") << t.value;
    }
}

TEST_F(WkeViewTest, LoadsBeforeCreationDoNothingAndDelayCreateFalseCreatesAtOnce)
{
    OpenDialog(L"");
    CDuiWkeView view(pDialog->GetSafeHwnd(), nullptr);
    view.LoadUrl(L"about:blank");
    EXPECT_FALSE(view.CanGoBack());
    EXPECT_EQ(view.GetWebView(), nullptr);
    // The value true creates nothing. It is false that creates the view on the spot, without
    // waiting for a layout.
    view.SetAttribute(L"delaycreate", L"true", FALSE);
    EXPECT_EQ(view.GetWebView(), nullptr);
    view.SetAttribute(L"delaycreate", L"false", FALSE);
    ASSERT_NE(view.GetWebView(), nullptr);
    EXPECT_EQ(CountLines(view.GetWebView(), L"5 about:blank"), 0);  // the early load was not kept
}

TEST_F(WkeViewTest, RendersOnlyWhenDirtyAndPaintsItsWindowFromTheCache)
{
    OpenDialog(L"<wkeview name='web' pos='20,20,220,170'/>");
    CDuiWkeView* pView = View(L"web");
    ASSERT_NE(pView, nullptr);
    wkeWebView* pWeb = pView->GetWebView();
    HWND hView = pView->GetNativeHWnd();
    ASSERT_TRUE(::IsWindow(hView));
    pView->LoadHtml(L"<body bgcolor='#336699'><h1>Page</h1></body>");

    wkeTestClearCallLog(pWeb);
    ::SendMessageW(hView, WM_TIMER, 0, 0);  // clean: asked, not painted
    // Call 25 asks whether the page is dirty and 29 paints it. The timer stops after the question
    // when the answer is no.
    EXPECT_EQ(CallSlots(pWeb), std::vector<int>{25});
    pWeb->setDirty(true);
    wkeTestClearCallLog(pWeb);
    ::SendMessageW(hView, WM_TIMER, 0, 0);
    EXPECT_EQ(CallSlots(pWeb), (std::vector<int>{25, 29}));

    ::MoveWindow(hView, 20, 20, 300, 200, TRUE);  // resized: the view and a new buffer follow
    EXPECT_EQ(pWeb->width(), 300);
    ::SendMessageW(hView, WM_TIMER, 0, 0);

    // Uncovered: the window's own WM_PAINT shows the cached page without asking the view.
    wkeTestClearCallLog(pWeb);
    ::InvalidateRect(hView, nullptr, TRUE);
    ::UpdateWindow(hView);
    // No call 29 means that the pixels checked below can only come from the cache filled by the
    // last timer tick.
    EXPECT_EQ(CountLines(pWeb, L"29"), 0);
    VxTest::Capture capture = VxTest::Capture::FromWindow(pDialog->GetSafeHwnd());
    // The point (300, 200) lies outside the first rectangle, 20,20,220,170, but inside the resized
    // window, which reaches to 320,220. An old, smaller buffer would miss it.
    EXPECT_TRUE(VxTest::ColorNear(capture.Pixel(300, 200), RGB(0x33, 0x66, 0x99)));
}

TEST_F(WkeViewTest, KeysThroughTheMessageLoopGiveOneCharacterEach)
{
    OpenDialog(L"<wkeview name='web' pos='10,10,-10,-10'/>");
    CDuiWkeView* pView = View(L"web");
    HWND hView = pView->GetNativeHWnd();
    ::SetFocus(hView);
    // The characters are those of a US layout, such as 0x40 for Shift and 2. Shift with Caps Lock
    // still gives the capital 0x41; the two do not cancel out.
    struct Case {
        UINT nKey;
        std::initializer_list<int> down;
        bool bCaps;
        int nChar;  // -1: no character
    } cases[] = {
        {'A', {}, false, 0x61},          {'A', {}, true, 0x41},         {'A', {VK_SHIFT}, false, 0x41},
        {'A', {VK_SHIFT}, true, 0x41},   {'2', {VK_SHIFT}, false, 0x40}, {VK_OEM_1, {VK_SHIFT}, false, 0x3A},
        {VK_OEM_1, {}, false, 0x3B},     {'0', {VK_SHIFT}, false, 0x29}, {VK_OEM_3, {VK_SHIFT}, false, 0x7E},
        {VK_F5, {}, false, -1},          {VK_LEFT, {}, false, -1},
    };
    for (const Case& c : cases) {
        SetWkeKeys(c.down, c.bCaps);
        wkeTestClearCallLog(pView->GetWebView());
        ::PostMessageW(hView, WM_KEYDOWN, c.nKey, KeyLParam(c.nKey));
        // The key was posted, not sent, so it is this pump that takes it through the message loop,
        // where a key press can be turned into a character.
        VxTest::PumpPending();
        EXPECT_EQ(CountLines(pView->GetWebView(), L"48 " + std::to_wstring(c.nKey) + L" "), 1) << c.nKey;
        int nExpected = c.nChar < 0 ? 0 : 1;
        // Counts all characters before looking for the right one, so a key that yields its
        // character twice fails here. The space after the number keeps 49 from matching a longer
        // number.
        EXPECT_EQ(CountLines(pView->GetWebView(), L"49 "), nExpected) << c.nKey;
        if (c.nChar >= 0) {
            EXPECT_EQ(CountLines(pView->GetWebView(), L"49 " + std::to_wstring(c.nChar) + L" "), 1) << c.nKey;
        }
    }
}

TEST_F(WkeViewTest, EnterAndEscReachOnlyAFocusedViewWithoutModifiers)
{
    OpenDialog(L"<wkeview name='web' pos='10,10,-10,-10'/>");
    CDuiWkeView* pView = View(L"web");
    pView->SetDialogFocus(FALSE);
    // Each refusal breaks one condition only: no focus here, then Shift held, then a key that is
    // neither Enter nor Esc. The result tells the caller whether the view took the key.
    EXPECT_FALSE(pView->OnKeyDown(VK_RETURN, 1, 0));
    pView->SetDialogFocus(TRUE);
    EXPECT_FALSE(pView->OnKeyDown(VK_RETURN, 1, DUI_MODIFIER_SHIFT));
    EXPECT_FALSE(pView->OnKeyDown('A', 1, 0));
    wkeTestClearCallLog(pView->GetWebView());
    EXPECT_TRUE(pView->OnKeyDown(VK_RETURN, 1, 0));
    EXPECT_TRUE(pView->OnKeyDown(VK_ESCAPE, 1, 0));
    // Both accepted keys arrive as characters, 13 for Enter and 27 for Esc, exactly once each.
    EXPECT_EQ(CountLines(pView->GetWebView(), L"49 13 0 0"), 1);
    EXPECT_EQ(CountLines(pView->GetWebView(), L"49 27 0 0"), 1);
}

TEST_F(WkeViewTest, ChineseInputMethodKeysAreDroppedUnlessTheViewHasTheFocus)
{
    // Fixes the answer to "is a Chinese input method on", so the result does not depend on the
    // keyboards installed on the machine.
    CDuiWkeView::SetChineseInputTest(&WkeAlwaysChinese);
    OpenDialog(L"<wkeview name='web' pos='10,10,-10,-10'/>");
    CDuiWkeView* pView = View(L"web");
    HWND hView = pView->GetNativeHWnd();
    pView->SetDialogFocus(FALSE);
    // VK_PROCESSKEY is the code Windows reports for a key that an input method has taken for
    // itself.
    for (UINT nKey : {static_cast<UINT>(VK_F2), static_cast<UINT>(VK_PROCESSKEY)}) {
        wkeTestClearCallLog(pView->GetWebView());
        ::SendMessageW(hView, WM_KEYDOWN, nKey, KeyLParam(nKey));
        EXPECT_EQ(CountLines(pView->GetWebView(), L"48 "), 0) << nKey;
    }
    pView->SetDialogFocus(TRUE);
    wkeTestClearCallLog(pView->GetWebView());
    ::SendMessageW(hView, WM_KEYDOWN, VK_F2, KeyLParam(VK_F2));
    // 113 is VK_F2. With the focus the same key gets through, and as a function key it gives no
    // character.
    EXPECT_EQ(CountLines(pView->GetWebView(), L"48 113 "), 1);
    EXPECT_EQ(CountLines(pView->GetWebView(), L"49 "), 0);
}

TEST_F(WkeViewTest, TheCandidateListOfAnInputMethodOpensBelowTheCaretWithoutCoveringIt)
{
    OpenDialog(L"<wkeview name='web' pos='10,10,-10,-10'/>");
    CDuiWkeView* pView = View(L"web");
    HWND hView = pView->GetNativeHWnd();
    wkeTestClearCallLog(pView->GetWebView());
    ::SendMessageW(hView, WM_IME_STARTCOMPOSITION, 0, 0);
    EXPECT_EQ(CountLines(pView->GetWebView(), L"52"), 1) << "the caret is asked of the view";
    HIMC hImc = ::ImmGetContext(hView);
    ASSERT_NE(hImc, nullptr);
    // Reads the position back from the input context of the window, where the control has to have
    // stored it for list 0.
    CANDIDATEFORM form{};
    ASSERT_TRUE(::ImmGetCandidateWindow(hImc, 0, &form));
    ::ImmReleaseContext(hView, hImc);
    // The stand-in's caret: 1 x 15 at (8, 8) of the view.
    EXPECT_EQ(form.dwStyle, static_cast<DWORD>(CFS_EXCLUDE));
    EXPECT_EQ(form.ptCurrentPos.x, 8);
    // The caret's top, 8, plus its height, 15. The excluded area below ends at the same 23, and on
    // the right at 8 + 1 = 9.
    EXPECT_EQ(form.ptCurrentPos.y, 23);
    EXPECT_EQ(CRect(form.rcArea), CRect(8, 8, 9, 23));
}

TEST_F(WkeViewTest, TheWheelGoesToTheTargetViewAtItsOwnPoint)
{
    OpenDialog(L"<wkeview name='a' pos='10,10,200,150'/><wkeview name='b' pos='210,10,400,150'/>");
    CDuiWkeView* pA = View(L"a");
    CDuiWkeView* pB = View(L"b");
    // Chosen in b's own coordinates and turned into screen ones, because WM_MOUSEWHEEL carries a
    // screen point.
    POINT pt{5, 7};
    ::ClientToScreen(pB->GetNativeHWnd(), &pt);
    // The message goes to a's window both times. With b as the target it is handed on to b; with
    // no target neither view gets it, not even the one that received it.
    for (CDuiWkeView* pTarget : {pB, static_cast<CDuiWkeView*>(nullptr)}) {
        WheelTargetWebView = pTarget;
        wkeTestClearCallLog(pA->GetWebView());
        wkeTestClearCallLog(pB->GetWebView());
        ::SendMessageW(pA->GetNativeHWnd(), WM_MOUSEWHEEL, MAKEWPARAM(MK_SHIFT, WHEEL_DELTA), MAKELPARAM(pt.x, pt.y));
        EXPECT_EQ(CountLines(pA->GetWebView(), L"46 "), 0);
        // The logged point is (5, 7) again, so it was converted for b and not for a. 120 is
        // WHEEL_DELTA and 4 equals MK_SHIFT.
        EXPECT_EQ(CountLines(pB->GetWebView(), L"46 5 7 120 4"), pTarget ? 1 : 0);
    }
}

TEST_F(WkeViewTest, EachViewsTitleReachesOnlyItsOwnName)
{
    OpenDialog(L"<wkeview name='a' pos='10,10,200,150'/><wkeview name='b' pos='210,10,400,150'/>");
    // Drops whatever creation sent, so the two titles below are the only notices counted.
    handler.notices.clear();
    View(L"a")->LoadHtml(L"<title>Alpha</title>");
    View(L"b")->LoadHtml(L"<title>Beta</title>");
    ASSERT_EQ(handler.notices.size(), 2u);
    EXPECT_EQ(handler.notices[0].strName, L"a");
    EXPECT_EQ(handler.notices[0].text, L"Alpha");
    EXPECT_EQ(handler.notices[1].strName, L"b");
    EXPECT_EQ(handler.notices[1].text, L"Beta");
}

TEST_F(WkeViewTest, AViewOutlivingItsControlCallsNothingBack)
{
    OpenDialog(L"");
    // Declared before the control and so destroyed after it, since the control reports to this
    // parent as long as it lives.
    WkeRecordingParent parent;
    auto pView = MakeView(&parent);
    wkeWebView* pWeb = pView->GetWebView();
    HWND hView = pView->GetNativeHWnd();
    pView->LoadHtml(L"<title>Live</title>");
    // Loading from a string gives the title notice alone; there is no address to report.
    EXPECT_EQ(parent.notices.size(), 1u);
    pView.reset();
    EXPECT_FALSE(::IsWindow(hView));
    pWeb->loadHTML(L"<title>Late</title>");  // the library keeps views until it shuts down
    EXPECT_EQ(parent.notices.size(), 1u);
    std::vector<int> slots = CallSlots(pWeb);
    EXPECT_NE(std::find(slots.begin(), slots.end(), 62), slots.end());
    // The calls 62 and 64 with 0 are how the control detaches on destruction. Without them the
    // late title above would call into a deleted object.
    EXPECT_EQ(CountLines(pWeb, L"62 0"), 1);
    EXPECT_EQ(CountLines(pWeb, L"64 0"), 1);

    auto pAgain = MakeView(&parent);  // re-creation detaches the view it replaces
    wkeWebView* pFirst = pAgain->GetWebView();
    // Setting the attribute to true and then false creates a second web view, although one exists
    // already.
    pAgain->SetAttribute(L"delaycreate", L"true", FALSE);
    pAgain->SetAttribute(L"delaycreate", L"false", FALSE);
    ASSERT_NE(pAgain->GetWebView(), pFirst);
    EXPECT_EQ(CountLines(pFirst, L"62 0"), 1);
}

TEST_F(WkeViewTest, AControlThatDoesNotRespondStillCreatesAndPaintsButTakesNoInput)
{
    OpenDialog(L"<wkeview name='web' response='0' pos='10,10,200,150'/>");
    CDuiWkeView* pView = View(L"web");
    ASSERT_NE(pView->GetWebView(), nullptr);
    ASSERT_TRUE(::IsWindow(pView->GetNativeHWnd()));
    wkeTestClearCallLog(pView->GetWebView());
    ::SendMessageW(pView->GetNativeHWnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    ::SendMessageW(pView->GetNativeHWnd(), WM_KEYDOWN, 'A', KeyLParam('A'));
    // Neither the mouse nor the key message may reach the web view, so the log has to stay
    // entirely empty.
    EXPECT_TRUE(CallSlots(pView->GetWebView()).empty());
    ::InvalidateRect(pView->GetNativeHWnd(), nullptr, TRUE);
    ::UpdateWindow(pView->GetNativeHWnd());  // returns: WM_PAINT validates the window
    // A zero result means that no area is waiting for paint. If WM_PAINT were blocked with the
    // input, the area would remain and Windows would send the message again and again.
    EXPECT_FALSE(::GetUpdateRect(pView->GetNativeHWnd(), nullptr, FALSE));
}

TEST_F(WkeViewTest, WithoutAViewTheControlIsCreatedAndDoesNothing)
{
    OpenDialog(L"");
    // Called after OpenDialog, whose body is empty here, so the failure falls on the control made
    // by MakeView.
    wkeTestFailNextCreate();
    WkeRecordingParent parent;
    auto pView = MakeView(&parent);
    EXPECT_TRUE(pView->IsCreated());
    EXPECT_EQ(pView->GetWebView(), nullptr);
    EXPECT_EQ(pView->GetNativeHWnd(), nullptr);
    pView->LoadUrl(L"about:blank");
    EXPECT_FALSE(pView->GoBack());
    pView->LayoutInRect(CRect(0, 0, 20, 20));  // no second attempt
    // The failure was ordered for the next creation only, so a second attempt by the layout would
    // show up as a view here.
    EXPECT_EQ(pView->GetWebView(), nullptr);
}

TEST_F(WkeViewTest, BufferNoticesRepaintWhereTheViewSits)
{
    OpenDialog(L"<wkeview name='web' pos='30,40,130,90'/>");
    CDuiWkeView* pView = View(L"web");
    ::ValidateRect(pDialog->GetSafeHwnd(), nullptr);
    pView->GetWebView()->loadHTML(L"<p>x</p>");  // one buffer notice for the whole view
    CRect rcUpdate;
    // The dialog was validated before the load, so any area found here comes from the buffer
    // notice.
    ASSERT_TRUE(::GetUpdateRect(pDialog->GetSafeHwnd(), &rcUpdate, FALSE));
    // The notice covers the 100 x 50 view from its own corner. The control has to shift it by (30,
    // 40), or the wrong part of the dialog is repainted.
    EXPECT_EQ(rcUpdate, CRect(30, 40, 130, 90));
}

TEST_F(WkeViewTest, ContextMenuFlagsComeFromTheKeyboard)
{
    OpenDialog(L"<wkeview name='web' pos='10,10,200,150'/>");
    CDuiWkeView* pView = View(L"web");
    POINT pt{12, 14};
    ::ClientToScreen(pView->GetNativeHWnd(), &pt);
    // WM_CONTEXTMENU carries no key flags, so Ctrl has to be visible in the keyboard state when
    // the message arrives.
    SetWkeKeys({VK_CONTROL});
    wkeTestClearCallLog(pView->GetWebView());
    ::SendMessageW(pView->GetNativeHWnd(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(pView->GetNativeHWnd()),
                   MAKELPARAM(pt.x, pt.y));
    // (12, 14) is the screen point turned back into view coordinates, and 8 equals MK_CONTROL.
    EXPECT_EQ(CountLines(pView->GetWebView(), L"45 12 14 8"), 1);
}

TEST_F(WkeViewTest, ScriptNativesRunFromAPageScriptAndFromAClickInTheWindow)
{
    // Static because the callbacks below are lambdas without captures and can't reach an ordinary
    // local. It outlives the test, hence the clear.
    static std::vector<std::wstring> calls;
    calls.clear();
    // The 6 at the end matches the six arguments the page passes; DownLoadSoft likewise takes
    // nine. Arguments count from 0, so index 4 is 'u'.
    jsBindFunction("CheckSoftStat", [](JsExecState es) -> JsValue {
        calls.push_back(L"check " + std::to_wstring(jsToInt(es, jsArg(es, 0))) + L" " + jsToStringW(es, jsArg(es, 4)));
        return jsInt(3);
    }, 6);
    jsBindFunction("DownLoadSoft", [](JsExecState es) -> JsValue {
        calls.push_back(L"download " + std::to_wstring(jsToInt(es, jsArg(es, 7))) + (jsToBoolean(es, jsArg(es, 8)) ? L" 1" : L" 0"));
        return jsUndefined();
    }, 9);
    OpenDialog(L"<wkeview name='web' pos='10,10,-10,-10'/>");
    CDuiWkeView* pView = View(L"web");
    handler.notices.clear();
    pView->LoadHtml(L"<script>document.title = CheckSoftStat(12, 'n', 'v', 'i', 'u', false);</script>"
                    L"<p><button id='get' onclick=\"DownLoadSoft(12,'a','b','c','d','e','f',2048,true)\">Get</button></p>");
    // The script runs while the page loads, so the native has been called by the time LoadHtml
    // returns. Its result 3 becomes the title and comes back as notice 101.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], L"check 12 u");
    ASSERT_FALSE(handler.notices.empty());
    EXPECT_EQ(handler.notices.back().wParam, 101u);
    EXPECT_EQ(handler.notices.back().text, L"3");

    wkeRect rect{};
    ASSERT_EQ(wkeTestElementRect(pView->GetWebView(), L"get", &rect), 1);
    // Three pixels in from the corner, so the press and the release both land on the button rather
    // than on its edge.
    LPARAM at = MAKELPARAM(rect.x + 3, rect.y + 3);
    ::SendMessageW(pView->GetNativeHWnd(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageW(pView->GetNativeHWnd(), WM_LBUTTONUP, 0, at);
    ASSERT_EQ(calls.size(), 2u);
    // Arguments 7 and 8 of the click handler, 2048 and true, arrive as a number and a boolean.
    EXPECT_EQ(calls[1], L"download 2048 1");
}

TEST_F(WkeViewTest, APageShowsInATranslucentDialog)
{
    OpenDialog(L"<wkeview name='web' pos='10,10,-10,-10'/>", L"translucent='230'");
    CDuiWkeView* pView = View(L"web");
    pView->LoadHtml(L"<body bgcolor='#F4F8FC'><h1>Vexanor</h1><p>\x8F6F\x4EF6\x7BA1\x7406 software manager</p>"
                    L"<table><tr><td bgcolor='#DDEEFF'>Tile one</td><td bgcolor='#FFEEDD'>Tile two</td></tr></table>"
                    L"<p><a href='next.html'>a link</a> <button>Download</button></p></body>");
    VxTest::PumpPending();
    VxTest::Capture capture = VxTest::Capture::FromWindow(pDialog->GetSafeHwnd());
    VxTest::SaveWindowPng(pDialog->GetSafeHwnd(), L"wkeview_dialog");
    // The point is inside the view, which ends 10 pixels short of the 420 x 320 dialog, and away
    // from the page's text. It must show the page's own colour within 4, not one mixed with what
    // lies behind.
    EXPECT_TRUE(VxTest::ColorNear(capture.Pixel(400, 300), RGB(0xF4, 0xF8, 0xFC), 4));
}

}  // namespace
