// The popup window: built from "popup" XML, sized, painted into a layered window (checked on the
// screen), closed on deactivation or by its close button, routing the mouse and keys to its
// controls, and never deleted while its own code runs.
#include <afxwin.h>

#include <gtest/gtest.h>

#include "PopupTestKit.h"

using namespace PopupTest;

namespace {

// Has to match crbk='203040' in SetUp, whose hex digits read as red 20, green 30, blue 40. The
// painting tests look for this color wherever a popup should let its owner show through, so change
// both together.
const COLORREF kOwnerColor = RGB(0x20, 0x30, 0x40);  // the owner dialog's "crbk"
// Expected at the outermost pixels of a popup without a picture, such as (0, 0) and (119, 79) of
// one that is 120 by 80.
const COLORREF kPopupFrameColor = RGB(0, 147, 209);
// Away from the corner where other windows of the tests open.
const CPoint kPopupOwnerCorner(700, 500);

// A screen rectangle given relative to the owner dialog's corner.
CRect OnOwner(int x, int y, int cx, int cy)
{
    // With the corner at (700, 500), OnOwner(50, 50, 200, 120) spans x 750 to 950 and y 550 to 670
    // on the screen.
    return CRect(CPoint(kPopupOwnerCorner.x + x, kPopupOwnerCorner.y + y), CSize(cx, cy));
}

// The input tests depend on this layout. Keys 65 and 66 are 'A' and 'B', so 'C' is claimed by no
// box. box.lower and box.upper overlap in x 50 to 90, y 80 to 110, where the later one in the text
// wins the mouse. box.lower has no tabstop, so that tabbing has something to skip. Moving a box
// means checking the points the tests press.
const wchar_t kInputXml[] =
    L"<popup width='200' height='120'>"
    L"<box name='box.first' pos='10,10,90,50' key='65' tabstop='1'/>"
    L"<box name='box.second' pos='110,10,190,50' key='66' wheel='1' tabstop='1'/>"
    L"<box name='box.lower' pos='10,60,90,110'/>"
    L"<box name='box.upper' pos='50,80,130,115' tabstop='1'/>"
    L"</popup>";

// Records the keys that no control took; answers as told.
class KeyHookPopup : public CDlgPopup {
public:
    // Reached only after the popup's controls have declined the key, so an empty hookedKeys proves
    // that some control took it.
    BOOL OnWindowKeyDown(UINT nChar, UINT, UINT) override
    {
        hookedKeys.push_back(nChar);
        return bTakeKeys;
    }
    std::vector<UINT> hookedKeys;
    BOOL bTakeKeys = TRUE;
};

// Popups are created with new and held by raw pointers: once shown, a popup is deleted along with
// its window, not by the fixture. Tests therefore copy m_hWnd and use a DeletedFlag for anything
// they check after closing.
class PopupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::SetCursorPos(0, 0);
        // The simulated button state could carry over from an earlier test, so each test starts
        // and ends with the button up.
        SetButtonState(VK_LBUTTON, false);
        // Has to run before a test loads XML, as the popups there use tags such as "box" that are
        // registered here.
        RegisterPopupControls(framework.operator->());
        // Topmost, so that windows of other test programs on the display stay behind it.
        pOwner = OpenOwner(L"<dlg width='400' height='300' crbk='203040' topmost='1'/>", kPopupOwnerCorner);
    }
    void TearDown() override
    {
        // A test that stops at a failed ASSERT between press and release would otherwise hand a
        // pressed button and a captured mouse to the next one.
        SetButtonState(VK_LBUTTON, false);
        ::ReleaseCapture();
    }

    // A popup from XML text, created at the screen rectangle and shown. Its auto-close is off
    // until a test turns it on: activation changes of earlier windows may still be on their way.
    CDlgPopup* Open(const CString& strXml, CRect rcScreen) { return Open(strXml, rcScreen, new CDlgPopup); }

    // Returns the pointer with its own type, so that a test can reach members of a derived popup
    // such as bStamp or hookedKeys. pPopup must come from new. The checks are EXPECT because
    // ASSERT needs a function returning void, so a failed load is reported but does not stop the
    // test.
    template <typename Popup>
    Popup* Open(const CString& strXml, CRect rcScreen, Popup* pPopup)
    {
        EXPECT_TRUE(pPopup->LoadXmlContent(strXml));
        // Set after the load, so it overrides an autoclose attribute in the XML. A test of that
        // attribute has to create its popup without this helper.
        pPopup->SetAutoClose(FALSE);
        EXPECT_TRUE(pPopup->Create(pOwner->m_hWnd, rcScreen, kPopupClosed));
        pPopup->ShowWindow(SW_SHOW);
        Settle(pPopup->m_hWnd);
        return pPopup;
    }

    // Gives null both for an unknown name and for a control that is not a TestBox, since
    // dynamic_cast passes a null pointer through.
    static TestBox* BoxOf(CDlgPopup* pPopup, const wchar_t* pszName)
    {
        return dynamic_cast<TestBox*>(pPopup->GetControl(pszName));
    }

    // Members are destroyed in reverse order: the owner dialog goes first and the framework last,
    // so the framework and both recording services still exist while the owner's window is torn
    // down. Keep pOwner at the end.
    Framework framework;
    RecordingWindowServices windowServices;
    RecordingControlServices controlServices;
    std::unique_ptr<OwnerDialog> pOwner;
};

// ---- XML and size -------------------------------------------------------------------------------

TEST_F(PopupTest, LoadsItsControlsAndAttributesFromAPopupFile)
{
    // The flag is held apart from the popup, so it can still be read after the popup has been
    // deleted.
    const DeletedFlag pDeleted = NewFlag();
    auto* pPopup = new Probe<CDlgPopup>(pDeleted);
    ASSERT_TRUE(pPopup->LoadXmlFile(L"popup_sample.xml"));
    EXPECT_EQ(CString(L"popup_sample.xml"), pPopup->GetXmlFile());
    EXPECT_EQ(CString(L"popup.sample"), pPopup->GetName());
    EXPECT_FALSE(pPopup->GetAutoClose());
    EXPECT_EQ(DUI_POPUP_BACK_MID, pPopup->GetBackMode());
    EXPECT_TRUE(pPopup->IsInitialized());

    // "area" goes to the background list, the rest in document order; the unknown tag is skipped.
    ASSERT_EQ(3u, pPopup->GetControls().size());
    ASSERT_EQ(1u, pPopup->GetBackgroundControls().size());
    EXPECT_EQ(CString(L"box.first"), pPopup->GetControls()[0]->GetName());
    EXPECT_EQ(CString(L"button.close"), pPopup->GetControls()[2]->GetName());
    // Lookup by name also covers the background list, although GetControls leaves those controls
    // out.
    EXPECT_EQ(pPopup->GetBackgroundControls()[0], pPopup->GetControl(L"area.band"));
    EXPECT_EQ(CRect(0, 60, 200, 70), pPopup->GetControl(L"area.band")->GetRect());
    EXPECT_EQ(nullptr, pPopup->GetControl(L"skipped"));

    // The XML's size wins over the caller's rectangle.
    ASSERT_TRUE(pPopup->Create(pOwner->m_hWnd, OnOwner(200, 100, 50, 50), kPopupClosed));
    // Only the size is overridden: the corner (200, 100) comes from the caller, while 50 by 50
    // becomes 200 by 120.
    EXPECT_EQ(OnOwner(200, 100, 200, 120), WindowRect(pPopup->m_hWnd));
    EXPECT_EQ(pOwner->m_hWnd, pPopup->GetOwnerHWnd());
    // The tool window style keeps the popup off the taskbar.
    EXPECT_NE(0, ::GetWindowLongW(pPopup->m_hWnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    EXPECT_FALSE(::IsWindowVisible(pPopup->m_hWnd)) << "the opener shows it";

    delete pPopup;  // a popup deleted by its owner takes its window along
    EXPECT_TRUE(*pDeleted);
}

TEST_F(PopupTest, LoadingAnswersFalseWhenThereIsNoPopupToLoad)
{
    // Each case fills one member and leaves the other null, which selects LoadXmlFile or
    // LoadXmlContent below.
    struct Case {
        const wchar_t* pszFile;
        const wchar_t* pszText;
    };
    const Case cases[] = {
        {L"missing_popup.xml", nullptr},
        {L"dlg_sample.xml", nullptr},  // a dialog, not a popup
        {nullptr, L"<menu/>"},
        {nullptr, L"<popup width='10'"},  // broken XML
        {nullptr, L""},
    };
    for (const Case& c : cases) {
        // A fresh popup for each case, so no result depends on an earlier load. It can live on the
        // stack because it never gets a window.
        CDlgPopup popup;
        const BOOL bLoaded = c.pszFile != nullptr ? popup.LoadXmlFile(c.pszFile) : popup.LoadXmlContent(c.pszText);
        EXPECT_FALSE(bLoaded) << (c.pszFile != nullptr ? c.pszFile : c.pszText);
        EXPECT_TRUE(popup.GetControls().empty());
    }
}

TEST_F(PopupTest, TakesTheXmlSizeOnlyWhenBothAreGivenAndThePictureSizeInImageMode)
{
    struct Case {
        const wchar_t* pszXml;
        CSize size;
    };
    // The caller always asks for 70 by 50. A width alone changes nothing, both together give 120
    // by 90, and in image mode the 60 by 40 picture beats even a complete pair. In frame mode the
    // same picture has no say in the size.
    const Case cases[] = {
        {L"<popup/>", CSize(70, 50)},
        {L"<popup width='120' height='90'/>", CSize(120, 90)},
        {L"<popup width='120'/>", CSize(70, 50)},
        {L"<popup bkmode='image' bkimg='skins\\popup_alpha_60x40.png' width='120' height='90'/>", CSize(60, 40)},
        {L"<popup bkmode='frame' bkimg='skins\\popup_alpha_60x40.png'/>", CSize(70, 50)},
    };
    for (const Case& c : cases) {
        CDlgPopup* pPopup = Open(c.pszXml, OnOwner(50, 50, 70, 50));
        EXPECT_EQ(c.size, WindowRect(pPopup->m_hWnd).Size()) << c.pszXml;
        EXPECT_EQ(OnOwner(50, 50, 0, 0).TopLeft(), WindowRect(pPopup->m_hWnd).TopLeft()) << c.pszXml;
        // Copied before closing, because the popup object may be gone by the time WaitGone
        // returns.
        const HWND hWnd = pPopup->m_hWnd;
        pPopup->CloseWindow();
        EXPECT_TRUE(WaitGone(hWnd));
    }
}

// ---- Painting -----------------------------------------------------------------------------------

TEST_F(PopupTest, WithoutAPictureItIsFramedWhiteAndItsBlackPixelsAreSeeThrough)
{
    struct Case {
        const wchar_t* pszAlpha;
        COLORREF crUnderBlackBox;
    };
    // Both cases paint the same boxes; only the pixel inside the black one differs. An empty
    // string leaves the attribute out and so tests the default.
    const Case cases[] = {
        {L"", kOwnerColor},  // "bkalpha" on: black is the colour key
        {L"bkalpha='0'", RGB(0, 0, 0)},  // opaque
    };
    for (const Case& c : cases) {
        const CString strXml = CString(L"<popup width='120' height='80' ") + c.pszAlpha + L">" +
                               L"<box name='box.black' pos='10,10,50,40' color='000000'/>"
                               L"<box name='box.red' pos='60,10,100,40' color='C00000'/></popup>";
        CDlgPopup* pPopup = Open(strXml, OnOwner(100, 100, 120, 80));
        EXPECT_NE(0, pPopup->GetExStyle() & WS_EX_LAYERED) << c.pszAlpha;
        // The frame color in the corner shows that the popup's paint has reached the screen.
        // Without that condition the shot could still show the bare owner.
        const VxTest::Capture shot = ScreenShotWhen(WindowRect(pPopup->m_hWnd), [](const VxTest::Capture& screen) {
            return VxTest::ColorNear(kPopupFrameColor, screen.Pixel(0, 0));
        });
        shot.SavePng(L"popup_without_picture");
        // Within this loop the name hides the Probe template that other tests wrap around
        // CDlgPopup.
        struct Probe {
            CPoint point;
            COLORREF color;
        };
        // The last pixel of 120 by 80 is (119, 79). (5, 60) lies left of and below both boxes and
        // shows the plain background, (30, 25) is inside the black box and (80, 25) inside the red
        // one.
        const Probe probes[] = {
            {CPoint(0, 0), kPopupFrameColor},
            {CPoint(119, 79), kPopupFrameColor},
            {CPoint(5, 60), RGB(255, 255, 255)},
            {CPoint(30, 25), c.crUnderBlackBox},
            {CPoint(80, 25), RGB(0xC0, 0, 0)},
        };
        for (const Probe& probe : probes) {
            EXPECT_TRUE(VxTest::ColorNear(probe.color, shot.Pixel(probe.point.x, probe.point.y)))
                << c.pszAlpha << " at " << probe.point.x << "," << probe.point.y << ": " << std::hex
                << shot.Pixel(probe.point.x, probe.point.y);
        }
        const HWND hWnd = pPopup->m_hWnd;
        pPopup->CloseWindow();
        EXPECT_TRUE(WaitGone(hWnd));
    }
}

TEST_F(PopupTest, APictureInImageModeGivesThePopupItsSizeAndShape)
{
    // The rectangle asks for 180 by 180 on purpose, so the 60 by 40 result can only come from the
    // picture.
    CDlgPopup* pPopup = Open(L"<popup bkmode='image' bkimg='skins\\popup_alpha_60x40.png'/>", OnOwner(120, 120, 180, 180));
    EXPECT_EQ(CSize(60, 40), pPopup->GetBackgroundImageSize());
    // ULW_ALPHA blends by the alpha of each pixel, where a color key could only switch a pixel on
    // or off.
    EXPECT_EQ(static_cast<DWORD>(ULW_ALPHA), pPopup->GetLayeredFlags());
    const VxTest::Capture shot = ScreenShotWhen(WindowRect(pPopup->m_hWnd), [](const VxTest::Capture& screen) {
        return VxTest::ColorNear(RGB(255, 0, 0), screen.Pixel(10, 20));
    });
    // Checked with ASSERT because the pixel positions below only make sense in a shot of the
    // picture's size.
    ASSERT_EQ(60, shot.Width());
    shot.SavePng(L"popup_with_picture");
    EXPECT_TRUE(VxTest::ColorNear(RGB(255, 0, 0), shot.Pixel(10, 20))) << std::hex << shot.Pixel(10, 20);
    EXPECT_TRUE(VxTest::ColorNear(kOwnerColor, shot.Pixel(45, 20))) << "the transparent half shows the owner: "
                                                                   << std::hex << shot.Pixel(45, 20);
}

// Paints an opaque green block over the transparent half of its picture while asked to.
class StampPopup : public CDlgPopup {
public:
    // Covers x 35 to 55 and y 5 to 35, so it includes the test pixel (45, 20) and leaves (10, 20)
    // to the picture. GDI+ writes alpha 255 along with the color; a plain GDI fill would not set
    // the alpha that this kind of layered window is blended by.
    void DrawWindow(CDC& dc, CRect) override
    {
        if (!bStamp) return;
        Gdiplus::Graphics graphics(dc.GetSafeHdc());
        Gdiplus::SolidBrush brush(Gdiplus::Color(255, 0, 160, 0));
        graphics.FillRectangle(&brush, 35, 5, 20, 30);
    }
    bool bStamp = true;
};

TEST_F(PopupTest, EveryPaintStartsClearSoThatNothingOfTheLastOneShowsThrough)
{
    auto* pPopup = Open(L"<popup bkmode='image' bkimg='skins\\popup_alpha_60x40.png'/>", OnOwner(120, 120, 60, 40),
                        new StampPopup);
    const CRect rcPopup = WindowRect(pPopup->m_hWnd);
    // Proves first that the stamp was really on the screen; otherwise finding it absent later
    // would mean nothing.
    const VxTest::Capture stamped = ScreenShotWhen(rcPopup, [](const VxTest::Capture& screen) {
        return VxTest::ColorNear(RGB(0, 160, 0), screen.Pixel(45, 20));
    });
    EXPECT_TRUE(VxTest::ColorNear(RGB(0, 160, 0), stamped.Pixel(45, 20))) << std::hex << stamped.Pixel(45, 20);

    // From here DrawWindow adds nothing, so any green left at (45, 20) could only come from the
    // previous paint.
    pPopup->bStamp = false;
    pPopup->RedrawNow();
    const VxTest::Capture cleared = ScreenShotWhen(rcPopup, [](const VxTest::Capture& screen) {
        return VxTest::ColorNear(kOwnerColor, screen.Pixel(45, 20));
    });
    cleared.SavePng(L"popup_repainted_clear");
    EXPECT_TRUE(VxTest::ColorNear(kOwnerColor, cleared.Pixel(45, 20))) << std::hex << cleared.Pixel(45, 20);
    // The picture itself must be back, which rules out a repaint that merely erased everything.
    EXPECT_TRUE(VxTest::ColorNear(RGB(255, 0, 0), cleared.Pixel(10, 20))) << std::hex << cleared.Pixel(10, 20);
}

TEST_F(PopupTest, ABackgroundPictureThatDoesNotLoadLeavesThePreviousOne)
{
    CDlgPopup popup;
    // The exact code is compared because S_OK and S_FALSE both count as success: a picture that
    // loads answers S_FALSE when the last argument is TRUE and S_OK when it is FALSE. A failure is
    // E_FAIL with either.
    EXPECT_EQ(E_FAIL, popup.SetAttribute(L"bkimg", L"", TRUE));
    EXPECT_EQ(E_FAIL, popup.SetAttribute(L"bkimg", L"skin:NO_SUCH_PICTURE", TRUE));
    EXPECT_EQ(S_FALSE, popup.SetAttribute(L"bkimg", L"skins\\popup_alpha_60x40.png", TRUE));
    // The failed load comes after a good one, so the 60 by 40 size below shows that the old
    // picture was kept and not cleared.
    EXPECT_EQ(E_FAIL, popup.SetAttribute(L"bkimg", L"skins\\missing.png", FALSE));
    EXPECT_EQ(CSize(60, 40), popup.GetBackgroundImageSize());
    EXPECT_NE(nullptr, popup.GetBackgroundImage());
    EXPECT_EQ(S_OK, popup.SetAttribute(L"bkimg", L"skin:BG_SPLIT", FALSE));
    EXPECT_EQ(CSize(300, 200), popup.GetBackgroundImageSize());
    EXPECT_EQ(E_FAIL, popup.SetAttribute(L"bkmode", L"stretch", TRUE));
    EXPECT_EQ(E_FAIL, popup.SetAttribute(L"no-such-attribute", L"1", TRUE));
}

// ---- Closing ------------------------------------------------------------------------------------

TEST_F(PopupTest, ClosesWhenItLosesActivationAndTellsItsOwnerOnce)
{
    const DeletedFlag pDeleted = NewFlag();
    auto* pPopup = Open(L"<popup width='80' height='60'/>", OnOwner(50, 50, 80, 60), new Probe<CDlgPopup>(pDeleted));
    const HWND hWnd = pPopup->m_hWnd;
    // The popup has to be active before it can lose activation. Pumping here uses up the messages
    // of this change before auto-close is turned on, so that only the switch to the owner can
    // close it.
    pPopup->SetForegroundWindow();
    VxTest::PumpPending();
    pPopup->SetAutoClose(TRUE);

    pOwner->SetForegroundWindow();
    ASSERT_TRUE(WaitGone(hWnd));
    EXPECT_TRUE(*pDeleted);
    // Gives a second notice time to arrive, so that the count of one really means once.
    VxTest::PumpPending();
    ASSERT_EQ(1u, pOwner->closed.size());
    EXPECT_EQ(kPopupClosed, pOwner->closed[0].uMsg);
    EXPECT_EQ(1u, pOwner->closed[0].wParam);
    EXPECT_EQ(0, pOwner->closed[0].lParam);
}

TEST_F(PopupTest, WithoutAutoCloseItStaysOpenUntilClosed)
{
    // Built by hand because Open turns auto-close off itself, which would hide whether
    // autoclose='0' was read.
    auto* pPopup = new CDlgPopup;
    ASSERT_TRUE(pPopup->LoadXmlContent(L"<popup width='80' height='60' autoclose='0'/>"));
    EXPECT_FALSE(pPopup->GetAutoClose());
    ASSERT_TRUE(pPopup->Create(pOwner->m_hWnd, OnOwner(50, 50, 80, 60), kPopupClosed));
    pPopup->ShowWindow(SW_SHOW);
    const HWND hWnd = pPopup->m_hWnd;
    pPopup->SetForegroundWindow();
    pOwner->SetForegroundWindow();
    // Lets the loss of activation be handled; without it the window would still be there simply
    // because nothing had been processed yet.
    VxTest::PumpPending();
    EXPECT_TRUE(::IsWindow(hWnd));
    EXPECT_TRUE(pOwner->closed.empty());

    EXPECT_TRUE(pPopup->CloseWindow());
    // Has to stay ahead of WaitGone: the popup stops counting as initialized at once, while its
    // window and the object go later.
    EXPECT_FALSE(pPopup->IsInitialized());
    ASSERT_TRUE(WaitGone(hWnd));
    EXPECT_EQ(1, pOwner->CountClosed(kPopupClosed));
}

TEST_F(PopupTest, TheCloseButtonClosesThePopupOnWhateverItReports)
{
    // The control is an ordinary box, so its name alone makes it the close button. The press at
    // (75, 25) falls inside its rectangle.
    auto* pPopup = Open(L"<popup width='100' height='60' autoclose='0'><box name='button.close' pos='60,10,90,40'/></popup>",
                        OnOwner(50, 50, 100, 60));
    const HWND hWnd = pPopup->m_hWnd;
    PressAt(hWnd, CPoint(75, 25));  // the box reports its press: no release is needed
    EXPECT_TRUE(WaitGone(hWnd));
    EXPECT_EQ(1, pOwner->CountClosed(kPopupClosed));
}

TEST_F(PopupTest, AnOpenerControlForgetsThePopupOnceItsWindowIsGone)
{
    TestBox opener(pOwner->m_hWnd, nullptr);
    auto* pPopup = new CDlgPopup;
    ASSERT_TRUE(pPopup->LoadXmlContent(L"<popup width='60' height='40'/>"));
    // Links the popup to its opener, which is the object expected to drop its pointer when the
    // window goes.
    pPopup->SetParentObject(&opener);
    opener.OpenPopup(pPopup, CRect(10, 10, 70, 50), kPopupClosed, TRUE);
    const HWND hWnd = pPopup->m_hWnd;
    ASSERT_EQ(pPopup, opener.GetPopup());

    pPopup->CloseWindow();
    ASSERT_TRUE(WaitGone(hWnd));
    EXPECT_EQ(nullptr, opener.GetPopup());
}

TEST_F(PopupTest, ThePopupOutlivesItsWindowWhileItsOwnCodeRuns)
{
    const DeletedFlag pDeleted = NewFlag();
    auto* pPopup = Open(kInputXml, OnOwner(50, 50, 200, 120), new Probe<CDlgPopup>(pDeleted));
    const HWND hWnd = pPopup->m_hWnd;
    TestBox* pFirst = BoxOf(pPopup, L"box.first");
    // Both flags start with the failing value, so the test also fails if the press never reaches
    // the callback.
    bool bGoneInside = false;
    bool bDeletedInside = true;
    // The press runs a loop of its own (as a message box would) in which the popup closes and
    // its window is destroyed.
    pFirst->onPress = [&]() {
        pPopup->CloseWindow();
        // Limited to three seconds, so a popup that refuses to close fails the test instead of
        // hanging it.
        bGoneInside = VxTest::PumpUntil([hWnd]() { return !::IsWindow(hWnd); }, 3000);
        bDeletedInside = *pDeleted;
    };
    PressAt(hWnd, CPoint(50, 30));
    EXPECT_TRUE(bGoneInside);
    EXPECT_FALSE(bDeletedInside) << "deleted while its own message was being handled";
    EXPECT_TRUE(*pDeleted) << "deleted once that message was handled";
    // A press normally captures the mouse, and here the window vanished in the middle of one.
    EXPECT_EQ(nullptr, ::GetCapture()) << "a popup that is gone takes no capture";
    EXPECT_EQ(1, pOwner->CountClosed(kPopupClosed));
}

// ---- Input --------------------------------------------------------------------------------------

TEST_F(PopupTest, PressCapturesTheMouseForTheHotControlUntilTheRelease)
{
    // Follows one drag from box.first to box.second, then a separate click on the second box.
    CDlgPopup* pPopup = Open(kInputXml, OnOwner(50, 50, 200, 120));
    const HWND hWnd = pPopup->m_hWnd;
    TestBox* pFirst = BoxOf(pPopup, L"box.first");
    TestBox* pSecond = BoxOf(pPopup, L"box.second");

    MoveTo(hWnd, CPoint(50, 30));
    EXPECT_EQ(pFirst, pPopup->GetHotControl());
    EXPECT_FALSE(pFirst->moves.empty());
    PressAt(hWnd, CPoint(50, 30));
    EXPECT_EQ(hWnd, ::GetCapture());
    EXPECT_EQ(pFirst, pPopup->GetFocusControl());
    ASSERT_EQ(1u, pFirst->presses.size());

    // Dragged onto the second box: the first keeps the mouse; released there, it is forgotten.
    MoveTo(hWnd, CPoint(150, 30), MK_LBUTTON);
    EXPECT_EQ(pFirst, pPopup->GetHotControl());
    ReleaseAt(hWnd, CPoint(150, 30));
    EXPECT_EQ(nullptr, ::GetCapture());
    // The release at (150, 30) lies over box.second but goes to the box that was pressed.
    // Afterwards no control is hot until the next move.
    ASSERT_EQ(1u, pFirst->releases.size());
    EXPECT_TRUE(pSecond->releases.empty());
    EXPECT_EQ(nullptr, pPopup->GetHotControl());

    // A press elsewhere takes the focus from the first box.
    MoveTo(hWnd, CPoint(150, 30));
    PressAt(hWnd, CPoint(150, 30));
    ReleaseAt(hWnd, CPoint(150, 30));
    EXPECT_EQ(pSecond, pPopup->GetFocusControl());
    ASSERT_FALSE(pFirst->focusChanges.empty());
    // The last recorded change must be a loss of focus; earlier entries may include the gain from
    // the first press.
    EXPECT_FALSE(pFirst->focusChanges.back());
}

// A popup that opens under a still pointer, or that the pointer left and came back to without a
// move inside, still gives a press to the control under it.
TEST_F(PopupTest, APressWithoutAMoveBeforeItActsOnTheControlUnderIt)
{
    // The first round never sends a move. The second makes box.second hot and then leaves, so a
    // stale hot control would show up as a press on the wrong box.
    for (const bool bLeftAndCameBack : {false, true}) {
        const CRect rcScreen = OnOwner(50, 50, 200, 120);
        CDlgPopup* pPopup = Open(kInputXml, rcScreen);  // the pointer away from it
        const HWND hWnd = pPopup->m_hWnd;
        if (bLeftAndCameBack) {
            MoveTo(hWnd, CPoint(150, 30));
            ::SendMessageW(hWnd, WM_MOUSELEAVE, 0, 0);
        }
        // The pointer is over box.first now, but no move reached the popup: the press comes first.
        const CPoint point(50, 30);
        ::SetCursorPos(rcScreen.left + point.x, rcScreen.top + point.y);
        TestBox* pFirst = BoxOf(pPopup, L"box.first");
        // The press is sent directly, without a move before it, so the button state has to be set
        // by hand to agree with the message.
        SetButtonState(VK_LBUTTON, true);
        ::SendMessageW(hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(point.x, point.y));
        ReleaseAt(hWnd, point);
        EXPECT_EQ(1u, pFirst->presses.size()) << (bLeftAndCameBack ? "after leaving" : "no move since it opened");
        EXPECT_EQ(1u, pFirst->releases.size()) << (bLeftAndCameBack ? "after leaving" : "no move since it opened");
        EXPECT_EQ(pFirst, pPopup->GetFocusControl()) << (bLeftAndCameBack ? "after leaving" : "no move since it opened");
        pPopup->CloseWindow();
        WaitGone(hWnd);
        ::SetCursorPos(0, 0);
        // With the pointer back in the corner and its messages handled, the next round's popup
        // also opens away from the pointer.
        VxTest::PumpPending();
    }
}

TEST_F(PopupTest, TheWheelTurnsInStepsOfOneNotch)
{
    CDlgPopup* pPopup = Open(kInputXml, OnOwner(50, 50, 200, 120));
    const HWND hWnd = pPopup->m_hWnd;
    TestBox* pSecond = BoxOf(pPopup, L"box.second");
    MoveTo(hWnd, CPoint(150, 30));
    // Wheel messages carry screen coordinates, unlike the button messages, which use client ones.
    // With the popup at (750, 550) the point is (900, 580).
    const CPoint ptScreen = WindowRect(hWnd).TopLeft() + CPoint(150, 30);
    struct Case {
        short nDelta;
        std::vector<UINT> steps;  // 0 up, 1 down
        LRESULT lAnswer;
    };
    // One notch is 120: 240 gives two steps up and -240 two steps down, while 60 is less than a
    // notch, scrolls nothing and is answered FALSE.
    const Case cases[] = {
        {240, {0, 0}, TRUE},
        {-240, {1, 1}, TRUE},
        {-120, {1}, TRUE},
        {60, {}, FALSE},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so that the comparison sees only the steps of this message.
        pSecond->scrolls.clear();
        const LRESULT lAnswer =
            ::SendMessageW(hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, c.nDelta), MAKELPARAM(ptScreen.x, ptScreen.y));
        EXPECT_EQ(c.steps, pSecond->scrolls) << c.nDelta;
        EXPECT_EQ(c.lAnswer, lAnswer) << c.nDelta;
    }
}

TEST_F(PopupTest, KeysGoToTheHotControlThenToTheOthersThenToTheHook)
{
    auto* pPopup = Open(kInputXml, OnOwner(50, 50, 200, 120), new KeyHookPopup);
    const HWND hWnd = pPopup->m_hWnd;
    TestBox* pFirst = BoxOf(pPopup, L"box.first");
    TestBox* pSecond = BoxOf(pPopup, L"box.second");
    // box.second has to be hot, because the test tells the asking order apart by which boxes
    // recorded each key.
    MoveTo(hWnd, CPoint(150, 30));
    ASSERT_EQ(pSecond, pPopup->GetHotControl());

    KeyTo(hWnd, 'A');  // the hot box is asked first, the first box takes it
    ASSERT_EQ(1u, pSecond->keys.size());
    ASSERT_EQ(1u, pFirst->keys.size());
    EXPECT_TRUE(pPopup->hookedKeys.empty());

    KeyTo(hWnd, 'B');  // the hot box takes it: nobody else hears it
    // The counts are running totals: box.second has now heard 'A' and 'B', box.first still only
    // 'A'.
    EXPECT_EQ(2u, pSecond->keys.size());
    EXPECT_EQ(1u, pFirst->keys.size());

    // No box has this key, so it passes all of them and ends in OnWindowKeyDown.
    KeyTo(hWnd, 'C');
    EXPECT_EQ((std::vector<UINT>{'C'}), pPopup->hookedKeys);
}

TEST_F(PopupTest, ChangingAControlWorksOutAgainWhichControlIsUnderTheCursor)
{
    CDlgPopup* pPopup = Open(kInputXml, OnOwner(50, 50, 200, 120));
    const HWND hWnd = pPopup->m_hWnd;
    TestBox* pLower = BoxOf(pPopup, L"box.lower");
    TestBox* pUpper = BoxOf(pPopup, L"box.upper");
    // (70, 90) lies in both lower boxes. The pointer stays there for the rest of the test, so each
    // later change of the hot control comes from the call before it and not from a move.
    MoveTo(hWnd, CPoint(70, 90));
    ASSERT_EQ(pUpper, pPopup->GetHotControl());

    EXPECT_EQ(pUpper, pPopup->SetControlVisibleById(pUpper->GetID(), FALSE));
    EXPECT_EQ(pLower, pPopup->GetHotControl());
    // Shrinks box.lower to x 10 to 40, y 60 to 70, away from the pointer; with box.upper still
    // hidden nothing is left under it.
    pPopup->SetControlRect(pLower, CRect(10, 60, 40, 70));
    EXPECT_EQ(nullptr, pPopup->GetHotControl());
    pPopup->SetControlVisible(pUpper, TRUE);
    EXPECT_EQ(pUpper, pPopup->GetHotControl());
    EXPECT_EQ(nullptr, pPopup->SetControlDisableById(12345, TRUE)) << "an id no control has";
}

TEST_F(PopupTest, TabStopsFollowTheControlListAndWrapAround)
{
    CDlgPopup* pPopup = Open(kInputXml, OnOwner(50, 50, 200, 120));
    CControlBase* pFirst = pPopup->GetControl(L"box.first");
    CControlBase* pSecond = pPopup->GetControl(L"box.second");
    CControlBase* pUpper = pPopup->GetControl(L"box.upper");
    struct Case {
        CControlBase* pFocus;
        CControlBase* pNext;
        CControlBase* pPrev;
    };
    // The ring is first, second, upper; box.lower is passed over. With no focus, next starts at
    // the first stop and previous at the last one.
    const Case cases[] = {
        {nullptr, pFirst, pUpper},
        {pFirst, pSecond, pUpper},
        {pSecond, pUpper, pFirst},
        {pUpper, pFirst, pSecond},
    };
    for (const Case& c : cases) {
        pPopup->SetFocusControl(c.pFocus);
        EXPECT_EQ(c.pNext, pPopup->GetNextTabStop());
        EXPECT_EQ(c.pPrev, pPopup->GetPrevTabStop());
        EXPECT_EQ(nullptr, pPopup->GetHotControl()) << "looking for a tab stop does not make a control hot";
    }
}

TEST_F(PopupTest, RadioButtonsDirectlyUnderAPopupFormOneGroup)
{
    // The buttons share group 'g' and have no container between them and the popup, so the popup
    // itself has to bring them together.
    CDlgPopup* pPopup = Open(L"<popup width='200' height='80'>"
                             L"<radiobtn name='radio.one' group='g' value='1' check='true' pos='10,10,90,30'/>"
                             L"<radiobtn name='radio.two' group='g' value='2' pos='10,40,90,60'/>"
                             L"</popup>",
                             OnOwner(50, 50, 200, 80));
    auto* pOne = dynamic_cast<CDuiRadioButton*>(pPopup->GetControl(L"radio.one"));
    auto* pTwo = dynamic_cast<CDuiRadioButton*>(pPopup->GetControl(L"radio.two"));
    ASSERT_NE(nullptr, pOne);
    ASSERT_NE(nullptr, pTwo);
    pTwo->SetChecked(TRUE);
    EXPECT_FALSE(pOne->GetChecked());
    // Asked of the button that was not clicked: it reports the value of the checked one, so the
    // group's value is shared by its members.
    EXPECT_EQ(CString(L"2"), pOne->GetGroupValue());
}

}  // namespace
