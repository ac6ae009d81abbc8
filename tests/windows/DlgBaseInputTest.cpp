// Mouse and keyboard routing of the dialog: the hot control, capture and caption drags, the
// wheel, Tab order and focus, keys before the dialog manager, and drop-down popups.
#include <afxwin.h>

#include <gtest/gtest.h>

#include "IDuiPopupWindow.h"
#include "WindowTestKit.h"

using namespace WindowTest;

namespace {

// Positions are left, top, right, bottom, and the tests rely on the exact layout. box.under and
// box.over overlap from (200,60) to (250,100), while (140,120) lies in no control at all and
// serves as empty body. box.hidden is a tab stop that is not shown, and the two boxes with
// response='0' take no mouse input.
const wchar_t kInputXml[] =
    L"<dlg width='300' height='200'>"
    L"<base>"
    L"<box name='win.caption' pos='0,0,-0,30' response='0'/>"
    L"<box name='base.corner' pos='250,150,300,200'/>"
    L"</base>"
    L"<body>"
    L"<box name='box.first' pos='10,40,110,70' tabstop='1'/>"
    L"<box name='box.under' pos='150,40,250,100'/>"
    L"<box name='box.over' pos='200,60,290,120'/>"
    L"<box name='box.hidden' pos='10,80,110,100' tabstop='1' show='0'/>"
    L"<box name='box.second' pos='10,110,110,140' tabstop='1'/>"
    L"<box name='box.mute' pos='10,150,110,170' response='0'/>"
    L"<box name='box.third' pos='120,150,240,190' tabstop='1'/>"
    L"</body>"
    L"</dlg>";

// Opens one dialog from kInputXml for each test. The test boxes in it record the presses, moves,
// keys and focus changes they receive, and the tests compare those records with the dialog's own
// state.
class DlgBaseInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::SetCursorPos(0, 0);  // the real pointer stays off the dialog unless a test moves it
        pDialog = OpenDialog(kInputXml);
        // Starts with the left button up, so that a move is not taken for a drag.
        SetButtonState(VK_LBUTTON, false);
    }
    // The button state and the mouse capture are not held by the fixture's members, so they are
    // reset here to keep one test's press from reaching the next.
    void TearDown() override
    {
        SetButtonState(VK_LBUTTON, false);
        ::ReleaseCapture();
    }

    TestBox* B(const wchar_t* pszName) { return Box(*pDialog, pszName); }
    // The centre in client coordinates, for instance (60,55) for box.first with its position
    // 10,40,110,70.
    CPoint At(const wchar_t* pszName) { return B(pszName)->GetRect().CenterPoint(); }
    // A posted message the test takes out of the queue instead of letting the system act on it.
    bool TakePosted(UINT uMsg, MSG& msg) { return ::PeekMessageW(&msg, pDialog->m_hWnd, uMsg, uMsg, PM_REMOVE) != 0; }

    // The dialog is declared last and so destroyed first, while the framework and the recording
    // services still exist.
    Framework framework;
    RecordingWindowServices windowServices;
    RecordingControlServices controlServices;
    std::unique_ptr<CDlgBase> pDialog;
};

TEST_F(DlgBaseInputTest, HotControlIsTheLastResponsiveOneUnderTheMouseAndBaseWinsOverBody)
{
    struct Case {
        CPoint point;
        const wchar_t* pszHot;
    };
    const Case cases[] = {
        {CPoint(60, 55), L"box.first"},
        {CPoint(220, 80), L"box.over"},  // over box.under too: the later one wins
        {CPoint(160, 50), L"box.under"},
        {CPoint(270, 160), L"base.corner"},  // over nothing else
        {CPoint(60, 160), nullptr},  // box.mute takes no mouse
        {CPoint(60, 10), nullptr},  // the caption takes no mouse either
    };
    for (const Case& c : cases) {
        MoveMouse(*pDialog, c.point);
        // A null name stands for a point where no control may be hot.
        CControlBase* pExpected = c.pszHot != nullptr ? B(c.pszHot) : nullptr;
        EXPECT_EQ(pExpected, pDialog->GetHotControl()) << c.point.x << "," << c.point.y;
    }
    MoveMouse(*pDialog, CPoint(220, 110));  // box.over reaches down to base.corner's top
    EXPECT_EQ(B(L"box.over"), pDialog->GetHotControl());
}

TEST_F(DlgBaseInputTest, BaseControlUnderTheMouseWinsOverAnOverlappingBodyControl)
{
    // The base box covers x from 0 to 100 and the body box from 50 to 150. At x = 75 both are
    // under the mouse and the base one wins although it comes first in the XML; at x = 125 only
    // the body box is left.
    auto pOverlap = OpenDialog(L"<dlg width='200' height='100'>"
                               L"<base><box name='base' pos='0,0,100,100'/></base>"
                               L"<body><box name='body' pos='50,0,150,100'/></body></dlg>");
    MoveMouse(*pOverlap, CPoint(75, 50));
    EXPECT_EQ(Box(*pOverlap, L"base"), pOverlap->GetHotControl());
    MoveMouse(*pOverlap, CPoint(125, 50));
    EXPECT_EQ(Box(*pOverlap, L"body"), pOverlap->GetHotControl());
}

TEST_F(DlgBaseInputTest, PressOnAControlCapturesTheMouseUntilTheRelease)
{
    // Capture depends on the window being active, so this is checked before the press.
    ASSERT_EQ(pDialog->m_hWnd, ::GetActiveWindow());
    Press(*pDialog, At(L"box.first"));
    EXPECT_EQ(pDialog->m_hWnd, ::GetCapture());
    EXPECT_EQ(B(L"box.first"), pDialog->GetFocusControl());
    EXPECT_EQ(1u, B(L"box.first")->presses.size());
    MSG msg;
    EXPECT_FALSE(TakePosted(WM_NCLBUTTONDOWN, msg)) << "a taken press drags nothing";
    Release(*pDialog, At(L"box.first"));
    EXPECT_EQ(nullptr, ::GetCapture());
    EXPECT_EQ(1u, B(L"box.first")->releases.size());
    EXPECT_EQ(B(L"box.first"), pDialog->GetHotControl());
}

// A press acts on the control under its own point, moved to or not: the window may have
// appeared under a pointer that has not moved since, or the pointer may have left and come back
// without a move inside.
TEST_F(DlgBaseInputTest, APressWithoutAMoveBeforeItActsOnTheControlUnderIt)
{
    struct Case {
        const char* pszWhat;
        bool bLeftAndCameBack;
        bool bRight;
    };
    const Case cases[] = {
        {"left press, no move since the window opened", false, false},
        {"left press after leaving and coming back", true, false},
        {"right press, no move since the window opened", false, true},
        {"right press after leaving and coming back", true, true},
    };
    for (const Case& c : cases) {
        // A new dialog for each case, because hover left over from an earlier round would hide a
        // press that fails to find its own control.
        auto pFresh = OpenDialog(kInputXml);  // opened with the pointer away from it
        CDlgBase& dialog = *pFresh;
        ::SetForegroundWindow(dialog.m_hWnd);
        ::SetActiveWindow(dialog.m_hWnd);
        VxTest::PumpPending();
        if (c.bLeftAndCameBack) {
            // The move goes to box.first and not to box.third, so the control that is pressed
            // later has never been hot before.
            MoveMouse(dialog, Box(dialog, L"box.first")->GetRect().CenterPoint());
            dialog.SendMessage(WM_MOUSELEAVE);
        }
        TestBox* pThird = Box(dialog, L"box.third");
        ASSERT_TRUE(pThird->presses.empty() && pThird->rightPresses.empty());
        // The pointer is there now, but no move reached the window: the press comes first.
        const CPoint point = pThird->GetRect().CenterPoint();
        // The button messages take client coordinates but SetCursorPos takes screen coordinates,
        // so a copy of the point is converted.
        CPoint ptScreen = point;
        dialog.ClientToScreen(&ptScreen);
        ::SetCursorPos(ptScreen.x, ptScreen.y);
        const UINT uDown = c.bRight ? WM_RBUTTONDOWN : WM_LBUTTONDOWN;
        const UINT uUp = c.bRight ? WM_RBUTTONUP : WM_LBUTTONUP;
        if (!c.bRight) SetButtonState(VK_LBUTTON, true);
        dialog.SendMessage(uDown, c.bRight ? MK_RBUTTON : MK_LBUTTON, MAKELPARAM(point.x, point.y));
        // The state is cleared before the up message is sent, so that code reading the button
        // during the release sees it up.
        SetButtonState(VK_LBUTTON, false);
        dialog.SendMessage(uUp, 0, MAKELPARAM(point.x, point.y));
        const auto& presses = c.bRight ? pThird->rightPresses : pThird->presses;
        const auto& releases = c.bRight ? pThird->rightReleases : pThird->releases;
        EXPECT_EQ(1u, presses.size()) << c.pszWhat;
        EXPECT_EQ(1u, releases.size()) << c.pszWhat;
        EXPECT_EQ(pThird, dialog.GetFocusControl()) << c.pszWhat;
        MSG msg;
        EXPECT_FALSE(::PeekMessageW(&msg, dialog.m_hWnd, WM_NCLBUTTONDOWN, WM_NCLBUTTONDOWN, PM_REMOVE))
            << c.pszWhat << ": a press on a control drags nothing";
        ::ReleaseCapture();
        ::SetCursorPos(0, 0);
        // The pointer has just moved away. Its messages are handled now, while this round's dialog
        // still exists.
        VxTest::PumpPending();
    }
}

TEST_F(DlgBaseInputTest, PressThatRanAModalLoopLeavesTheMouseFree)
{
    // Each loop runs inside the control's press handler, so by the time the press returns, the
    // window has been deactivated or the button is already up. Capturing the mouse then would hold
    // it with no release to come.
    struct Case {
        const char* pszWhat;
        std::function<void(CDlgBase&)> modalLoop;
    };
    const Case cases[] = {
        {"a dialog that deactivated the window",
         [](CDlgBase& owner) {
             CDlgBase nested(kTemplate, &owner);
             nested.SetXmlContent(L"<dlg width='100' height='60'/>");
             struct Ender : CDuiHandler {
                 // Ends the nested dialog while it is still initialising, so DoModal returns
                 // without any input.
                 void OnInit() override
                 {
                     auto* pNested = dynamic_cast<CDlgBase*>(GetDuiObject());
                     pNested->EndWithOk();
                 }
             } ender;
             nested.SetDuiHandler(&ender);
             nested.DoModal();
         }},
        {"a loop in which the button went up",
         [](CDlgBase&) {
             SetButtonState(VK_LBUTTON, false);
             VxTest::PumpPending();
         }},
    };
    for (const Case& c : cases) {
        // The handler refers to the loop variable, so it is replaced in every round and must not
        // run after the loop.
        B(L"box.first")->onPress = [&c, this] { c.modalLoop(*pDialog); };
        Press(*pDialog, At(L"box.first"));
        EXPECT_NE(pDialog->m_hWnd, ::GetCapture()) << c.pszWhat;
        Release(*pDialog, At(L"box.first"));
        ::SetActiveWindow(pDialog->m_hWnd);
    }
}

TEST_F(DlgBaseInputTest, PressThatNoControlTakesDragsTheWindowByItsCaption)
{
    struct Case {
        CPoint point;
        const char* pszWhat;
    };
    const Case cases[] = {
        {CPoint(60, 10), "the caption control takes no mouse"},
        {CPoint(140, 120), "empty body"},
    };
    for (const Case& c : cases) {
        // Neither point has a control that takes the mouse, so the dialog posts a caption press to
        // itself and lets the system move the window. The message is taken out of the queue below,
        // since acting on it would start the system's own move loop.
        Press(*pDialog, c.point);
        MSG msg;
        ASSERT_TRUE(TakePosted(WM_NCLBUTTONDOWN, msg)) << c.pszWhat;
        EXPECT_EQ(static_cast<WPARAM>(HTCAPTION), msg.wParam);
        EXPECT_EQ(c.point, CPoint(static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam))));
        // The window must not hold the capture here, because the system's move loop needs the
        // mouse for itself.
        EXPECT_NE(pDialog->m_hWnd, ::GetCapture());
        Release(*pDialog, c.point);
    }
    // This is a different case from the empty points above: a control is under the mouse but
    // refuses the press. The capture is still taken, so whether the control accepts the press does
    // not decide it.
    B(L"box.first")->bTakesPress = FALSE;  // the control's dispatch does not take it
    ::ReleaseCapture();
    Press(*pDialog, At(L"box.first"));
    EXPECT_EQ(pDialog->m_hWnd, ::GetCapture()) << "a control under the mouse still holds it for its drag";
}

TEST_F(DlgBaseInputTest, ReleaseOutsideTheControlEndsItsHotState)
{
    Press(*pDialog, At(L"box.first"));
    // The point is outside box.first, but with the button held the moves keep going to the pressed
    // control, and its hot state is not looked at again until the release.
    MoveMouse(*pDialog, CPoint(140, 120), MK_LBUTTON);
    EXPECT_EQ(B(L"box.first"), pDialog->GetHotControl()) << "a drag keeps the pressed control hot";
    EXPECT_EQ(CPoint(140, 120), B(L"box.first")->moves.back());
    Release(*pDialog, CPoint(140, 120));
    EXPECT_EQ(nullptr, pDialog->GetHotControl());
    // The release also goes to the pressed control, with the real point outside it, so the control
    // can tell that the mouse went up elsewhere.
    EXPECT_EQ(CPoint(140, 120), B(L"box.first")->releases.back());
}

TEST_F(DlgBaseInputTest, DeactivationDuringADragReleasesTheControlOutsideEveryControl)
{
    Press(*pDialog, At(L"box.first"));
    pDialog->SendMessage(WM_NCACTIVATE, FALSE);
    ASSERT_EQ(1u, B(L"box.first")->releases.size());
    // Client coordinates inside the window start at 0, so (-1,-1) lies in no control. The pressed
    // control gets exactly one release and cannot take it for a click.
    EXPECT_EQ(CPoint(-1, -1), B(L"box.first")->releases[0]);
    EXPECT_EQ(nullptr, pDialog->GetHotControl());
}

TEST_F(DlgBaseInputTest, MouseLeavingTheWindowTellsTheHotControlOutsideEveryControl)
{
    MoveMouse(*pDialog, At(L"box.first"));
    ASSERT_EQ(B(L"box.first"), pDialog->GetHotControl());
    // The system sends this message only after tracking was requested, so the test sends it
    // directly. The hot control learns of it as a move to (-1,-1) and then stops being hot.
    pDialog->SendMessage(WM_MOUSELEAVE);
    EXPECT_EQ(CPoint(-1, -1), B(L"box.first")->moves.back());
    EXPECT_EQ(nullptr, pDialog->GetHotControl());
}

TEST_F(DlgBaseInputTest, LayoutRefreshWithTheMouseElsewhereDoesNotSpoilLeaveTracking)
{
    ::SetCursorPos(0, 0);
    // Ends any tracking that opening the dialog may have started, so the check after the layout
    // refresh starts from a known state.
    pDialog->SendMessage(WM_MOUSELEAVE);
    ASSERT_FALSE(pDialog->IsTrackingMouse());
    pDialog->SetControlVisible(B(L"box.hidden"), TRUE);  // refreshes the hover with the mouse away
    EXPECT_EQ(nullptr, pDialog->GetHotControl());
    EXPECT_FALSE(pDialog->IsTrackingMouse()) << "a request made from elsewhere would never end";
    // A move inside the window must still start tracking after the refresh, and the leave that
    // follows must end it again.
    MoveMouse(*pDialog, At(L"box.first"));
    EXPECT_EQ(B(L"box.first"), pDialog->GetHotControl());
    EXPECT_TRUE(pDialog->IsTrackingMouse());
    pDialog->SendMessage(WM_MOUSELEAVE);
    EXPECT_FALSE(pDialog->IsTrackingMouse());
    EXPECT_EQ(nullptr, pDialog->GetHotControl());
}

TEST_F(DlgBaseInputTest, DoubleClickInTheCaptionMaximisesAndRestores)
{
    // A single press at this point would drag the window, but a double click there must not count
    // as one in the caption.
    pDialog->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(140, 120));
    MSG msg;
    EXPECT_FALSE(TakePosted(WM_NCLBUTTONDBLCLK, msg)) << "outside the caption";
    pDialog->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(60, 10));
    // The size change may still be waiting in the queue, so the queue is emptied before the state
    // is read.
    VxTest::PumpPending();
    EXPECT_TRUE(pDialog->IsZoomed());
    // The caption starts at the top left corner and is 30 high, so (60,10) is still inside it when
    // the window is maximised.
    pDialog->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(60, 10));
    VxTest::PumpPending();
    EXPECT_FALSE(pDialog->IsZoomed());
}

TEST_F(DlgBaseInputTest, RightPressFocusesTheHotControlWithoutCaptureOrDrag)
{
    MoveMouse(*pDialog, At(L"box.second"));
    pDialog->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(At(L"box.second").x, At(L"box.second").y));
    pDialog->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(At(L"box.second").x, At(L"box.second").y));
    EXPECT_EQ(1u, B(L"box.second")->rightPresses.size());
    EXPECT_EQ(1u, B(L"box.second")->rightReleases.size());
    EXPECT_EQ(B(L"box.second"), pDialog->GetFocusControl());
    // Unlike the left button, the right one leaves the mouse free, so nothing has to be released
    // afterwards.
    EXPECT_NE(pDialog->m_hWnd, ::GetCapture());
    MSG msg;
    EXPECT_FALSE(TakePosted(WM_NCLBUTTONDOWN, msg));
}

TEST_F(DlgBaseInputTest, PressElsewhereTakesTheFocusAway)
{
    Click(*pDialog, At(L"box.first"));
    ASSERT_EQ(B(L"box.first"), pDialog->GetFocusControl());
    Press(*pDialog, CPoint(140, 120));
    EXPECT_EQ(nullptr, pDialog->GetFocusControl());
    // The loss of focus is the only entry: the click that gave the focus recorded no TRUE. Focus
    // given by Tab does record one, as the Tab test expects.
    EXPECT_EQ(std::vector<BOOL>{FALSE}, B(L"box.first")->focusChanges);
    Release(*pDialog, CPoint(140, 120));
    MSG msg;
    // The press on empty body posted a caption drag. It is removed without a check, so that the
    // system does not act on it.
    TakePosted(WM_NCLBUTTONDOWN, msg);
}

TEST_F(DlgBaseInputTest, WheelScrollsWholeNotchesOnTheHotControlFirst)
{
    struct Case {
        short nDelta;
        std::vector<UINT> steps;  // the downward flag of each step
    };
    // One notch is 120, and only whole notches count: 240 gives two steps up, -360 gives three
    // steps down, and 60 and -119 give none.
    const Case cases[] = {
        {240, {FALSE, FALSE}},
        {-120, {TRUE}},
        {-360, {TRUE, TRUE, TRUE}},
        {60, {}},
        {-119, {}},
    };
    B(L"box.third")->bTakesWheel = TRUE;
    MoveMouse(*pDialog, At(L"box.third"));
    for (const Case& c : cases) {
        B(L"box.third")->scrolls.clear();
        // The wheel message carries screen coordinates, unlike the mouse move and button messages.
        CPoint ptScreen = At(L"box.third");
        pDialog->ClientToScreen(&ptScreen);
        const LRESULT lTaken = pDialog->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, c.nDelta),
                                                    MAKELPARAM(ptScreen.x, ptScreen.y));
        EXPECT_EQ(c.steps, B(L"box.third")->scrolls) << c.nDelta;
        // The message is answered with 1 only when at least one step was delivered.
        EXPECT_EQ(c.steps.empty() ? 0 : 1, lTaken) << c.nDelta;
    }
}

TEST_F(DlgBaseInputTest, WheelThatTheHotControlRefusesIsOfferedToBaseThenBody)
{
    MoveMouse(*pDialog, At(L"box.first"));  // box.first refuses the wheel
    // box.first is hot, but the wheel's point lies over box.second. The hot control is asked first
    // and refuses, and then the control at the point gets the single downward step.
    B(L"box.second")->bTakesWheel = TRUE;
    CPoint ptScreen = At(L"box.second");  // the controls are asked at the wheel's point
    pDialog->ClientToScreen(&ptScreen);
    EXPECT_EQ(1, pDialog->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, -120), MAKELPARAM(ptScreen.x, ptScreen.y)));
    EXPECT_EQ(std::vector<UINT>{TRUE}, B(L"box.second")->scrolls);
}

TEST_F(DlgBaseInputTest, TabCyclesTheVisibleEnabledTabStopsOfTheBodyAndWraps)
{
    // The order is that of the XML. box.hidden stands between box.first and box.second and is
    // passed over because it is not shown, and after box.third the search starts again at the top.
    const wchar_t* forward[] = {L"box.first", L"box.second", L"box.third", L"box.first"};
    for (const wchar_t* pszName : forward) {
        EXPECT_TRUE(OfferKey(*pDialog, VK_TAB));
        EXPECT_EQ(B(pszName), pDialog->GetFocusControl()) << pszName;
    }
    // The forward round ended on box.first, so the first Shift+Tab has to wrap backwards to
    // box.third.
    const wchar_t* backward[] = {L"box.third", L"box.second", L"box.first"};
    for (const wchar_t* pszName : backward) {
        EXPECT_TRUE(OfferKey(*pDialog, VK_TAB, {VK_SHIFT}));
        EXPECT_EQ(B(pszName), pDialog->GetFocusControl()) << pszName;
    }
    // Traced for box.first: gained by the first Tab, lost to box.second, gained again by the wrap,
    // lost by the first Shift+Tab and gained by the last one.
    EXPECT_EQ((std::vector<BOOL>{TRUE, FALSE, TRUE, FALSE, TRUE}), B(L"box.first")->focusChanges);
    EXPECT_TRUE(B(L"box.hidden")->focusChanges.empty());
}

TEST_F(DlgBaseInputTest, TabSearchLeavesTheHotControlAlone)
{
    ASSERT_EQ(nullptr, pDialog->GetHotControl());
    OfferKey(*pDialog, VK_TAB);
    OfferKey(*pDialog, VK_TAB);
    EXPECT_EQ(nullptr, pDialog->GetHotControl());
    // box.under is not a tab stop, so the Tab that follows moves the focus to another control
    // while the hot one must stay.
    MoveMouse(*pDialog, CPoint(160, 50));
    OfferKey(*pDialog, VK_TAB);
    EXPECT_EQ(B(L"box.under"), pDialog->GetHotControl());
}

TEST_F(DlgBaseInputTest, CtrlTabAndAltTabGoToTheControlsLikeAnyKey)
{
    MoveMouse(*pDialog, At(L"box.first"));  // the hot control is asked first, and once
    struct Case {
        BYTE vk;
        UINT nModifier;
    };
    const Case cases[] = {{VK_CONTROL, DUI_MODIFIER_CTRL}, {VK_MENU, DUI_MODIFIER_ALT}};
    for (const Case& c : cases) {
        B(L"box.first")->keys.clear();
        // FALSE because the box records the key but does not take it. No focus moves either, since
        // only Tab alone or with Shift walks the tab stops.
        EXPECT_FALSE(OfferKey(*pDialog, VK_TAB, {c.vk}));
        EXPECT_EQ(nullptr, pDialog->GetFocusControl());
        // box.first is both the hot control and one of the body's controls, so a count of 1 shows
        // that it is not asked a second time with the rest.
        ASSERT_EQ(1u, B(L"box.first")->keys.size());
        EXPECT_EQ(static_cast<UINT>(VK_TAB), B(L"box.first")->keys[0].nChar);
        EXPECT_EQ(c.nModifier, B(L"box.first")->keys[0].nModifier);
    }
}

// The dialog's tooltip owned by it, or null.
struct TooltipSearch {
    HWND hOwner;
    HWND hFound;

    // Window class names ignore case, hence the comparison without it. The owner is checked too,
    // because other windows of this thread may have tooltips of their own. FALSE stops the
    // enumeration at the first match.
    static BOOL CALLBACK Visit(HWND hWnd, LPARAM lParam)
    {
        auto* s = reinterpret_cast<TooltipSearch*>(lParam);
        wchar_t className[32] = {};
        ::GetClassNameW(hWnd, className, 32);
        if (lstrcmpiW(className, TOOLTIPS_CLASSW) != 0 || ::GetWindow(hWnd, GW_OWNER) != s->hOwner) return TRUE;
        s->hFound = hWnd;
        return FALSE;
    }
};

HWND OwnedTooltip(const CDlgBase& dialog)
{
    TooltipSearch search{dialog.m_hWnd, nullptr};
    ::EnumThreadWindows(::GetCurrentThreadId(), &TooltipSearch::Visit, reinterpret_cast<LPARAM>(&search));
    return search.hFound;
}

// The mouse's message as the message loop offers it: to the dialog first, then dispatched.
void MoveMouseThroughTheLoop(CDlgBase& dialog, CPoint point)
{
    CPoint ptScreen = point;
    ::ClientToScreen(dialog.m_hWnd, &ptScreen);
    ::SetCursorPos(ptScreen.x, ptScreen.y);
    MSG msg = {dialog.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(point.x, point.y), ::GetTickCount(), ptScreen};
    if (!dialog.PreTranslateMessage(&msg)) ::DispatchMessageW(&msg);
}

// The common controls' tooltip is made with the first tip, not with the window, and shows that
// first tip.
TEST_F(DlgBaseInputTest, TheTooltipIsMadeWithTheFirstTipAndShowsIt)
{
    B(L"box.first")->SetAttribute(L"tip", L"the first box", FALSE);
    EXPECT_EQ(nullptr, OwnedTooltip(*pDialog)) << "made with the window";
    MoveMouseThroughTheLoop(*pDialog, At(L"box.under"));  // no tip there
    EXPECT_EQ(nullptr, OwnedTooltip(*pDialog));

    MoveMouseThroughTheLoop(*pDialog, At(L"box.first"));
    const HWND hTip = OwnedTooltip(*pDialog);
    ASSERT_NE(nullptr, hTip);
    wchar_t text[64] = {};
    TTTOOLINFOW ti = {};
    // The tooltip finds its tool by the window and the id together, so both must match what the
    // dialog registered. The buffer holds the 64 characters that wParam announces.
    ti.cbSize = TTTOOLINFOW_V2_SIZE;
    ti.hwnd = pDialog->m_hWnd;
    ti.uId = 1;
    ti.lpszText = text;
    ::SendMessageW(hTip, TTM_GETTEXTW, 64, reinterpret_cast<LPARAM>(&ti));
    EXPECT_STREQ(L"the first box", text);
    // A tooltip appears after a delay, so messages are pumped until it is visible instead of
    // checking once.
    EXPECT_TRUE(VxTest::PumpUntil([hTip] { return ::IsWindowVisible(hTip) != FALSE; })) << "the first tip not shown";

    MoveMouseThroughTheLoop(*pDialog, At(L"box.under"));
    EXPECT_EQ(hTip, OwnedTooltip(*pDialog)) << "kept for the next tip";
}

TEST_F(DlgBaseInputTest, ModifierCodeCombinesShiftCtrlAndAlt)
{
    struct Case {
        std::vector<BYTE> keys;
        UINT nCode;
    };
    // The codes are not sums of single flags. Shift with Ctrl gives 0x11, the same as Ctrl alone,
    // so Shift is lost there, while Ctrl with Alt has the code 0x13 of its own.
    const Case cases[] = {
        {{}, 0u},
        {{VK_SHIFT}, 0x10u},
        {{VK_CONTROL}, 0x11u},
        {{VK_MENU}, 0x12u},
        {{VK_CONTROL, VK_SHIFT}, 0x11u},
        {{VK_CONTROL, VK_MENU}, 0x13u},
    };
    // The keyboard state is shared by the whole thread, so it is saved here and put back after the
    // loop. The checks inside are EXPECT and do not leave the test early.
    BYTE saved[256];
    ::GetKeyboardState(saved);
    for (const Case& c : cases) {
        BYTE state[256] = {};
        // The high bit of a key's byte marks it as down.
        for (BYTE vk : c.keys) state[vk] = 0x80;
        ::SetKeyboardState(state);
        EXPECT_EQ(c.nCode, CDlgBase::GetModifierCode()) << c.keys.size();
    }
    ::SetKeyboardState(saved);
}

TEST_F(DlgBaseInputTest, KeysGoToTheControlsAndEscapeAndEnterNeverReachTheDialogManager)
{
    // Nothing is hot or focused, so 'A' goes through the base controls and then the body in order.
    // base.corner sees it and passes it on, box.second takes it, and box.third must not see it.
    B(L"box.second")->uTakenKey = 'A';
    EXPECT_TRUE(OfferKey(*pDialog, 'A'));
    EXPECT_EQ(1u, B(L"box.second")->keys.size());
    EXPECT_EQ(1u, B(L"base.corner")->keys.size()) << "base controls are asked before the body";
    EXPECT_TRUE(B(L"box.third")->keys.empty()) << "the key stops at the control that took it";
    // No control takes Escape or Enter, yet both are answered TRUE, which keeps them from the
    // dialog manager that would turn them into IDCANCEL and IDOK. 'B', which nobody takes either,
    // is answered FALSE.
    EXPECT_TRUE(OfferKey(*pDialog, VK_ESCAPE));
    EXPECT_TRUE(OfferKey(*pDialog, VK_RETURN));
    EXPECT_FALSE(OfferKey(*pDialog, 'B'));
    VxTest::PumpPending();
    EXPECT_TRUE(pDialog->IsWindowVisible());
    EXPECT_EQ(-1, pDialog->m_nModalResult);
}

TEST_F(DlgBaseInputTest, DialogManagerCommandsDoNotEndTheDialog)
{
    // These are the commands the dialog manager sends for Escape and Enter. The default MFC
    // handlers would end the dialog on them.
    pDialog->SendMessage(WM_COMMAND, IDCANCEL);
    pDialog->SendMessage(WM_COMMAND, IDOK);
    VxTest::PumpPending();
    EXPECT_TRUE(pDialog->IsWindowVisible());
    EXPECT_EQ(-1, pDialog->m_nModalResult);
}

// A popup with a real window that records how the dialog uses it. CloseWindow only counts and
// leaves the window in place, so the test itself decides when the window goes.
class FakePopup : public IDuiPopupWindow {
public:
    ~FakePopup() { Destroy(); }
    HWND GetPopupHWnd() const override { return hWnd; }
    CDuiObject* GetParentObject() const override { return nullptr; }
    void SetParentObject(CDuiObject*) override {}
    BOOL Create(HWND hOwner, CRect rc, UINT uMessageID) override
    {
        rcCreate = rc;
        uCloseMessage = uMessageID;
        // Created without WS_VISIBLE, so the window appears only if OpenPopup shows it.
        // WS_EX_NOACTIVATE keeps it from taking the activation from the dialog.
        hWnd = ::CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, L"STATIC", L"", WS_POPUP, rc.left, rc.top,
                                 rc.Width(), rc.Height(), hOwner, nullptr, nullptr, nullptr);
        return hWnd != nullptr;
    }
    BOOL CloseWindow() override
    {
        ++nCloses;
        return TRUE;
    }
    // Clears the handle, so the destructor does nothing after an earlier call, and GetPopupHWnd
    // answers null once the window is gone.
    void Destroy()
    {
        if (hWnd != nullptr) ::DestroyWindow(hWnd);
        hWnd = nullptr;
    }

    HWND hWnd = nullptr;
    CRect rcCreate;
    UINT uCloseMessage = 0;
    int nCloses = 0;
};

TEST_F(DlgBaseInputTest, OpeningAPopupClosesTheOneThatIsOpen)
{
    FakePopup first;
    FakePopup second;
    // The rectangle is given in client coordinates and reaches Create in screen coordinates. The
    // last argument decides whether the popup is shown: FALSE here leaves it hidden, and TRUE for
    // the second one shows it.
    pDialog->OpenPopup(&first, CRect(10, 20, 60, 80), WM_USER + 9, FALSE);
    CRect rcExpected(10, 20, 60, 80);
    pDialog->ClientToScreen(&rcExpected);
    EXPECT_EQ(rcExpected, first.rcCreate);
    EXPECT_EQ(WM_USER + 9, first.uCloseMessage);
    EXPECT_FALSE(::IsWindowVisible(first.hWnd));
    Click(*pDialog, At(L"box.first"));
    ASSERT_EQ(B(L"box.first"), pDialog->GetFocusControl());
    // Moves the mouse off box.first, so that it has the focus without being hot. Opening the
    // second popup must then take the focus away.
    MoveMouse(*pDialog, CPoint(140, 120));

    pDialog->OpenPopup(&second, CRect(0, 0, 30, 30), WM_USER + 9, TRUE);
    EXPECT_EQ(1, first.nCloses);
    EXPECT_TRUE(::IsWindowVisible(second.hWnd));
    EXPECT_EQ(nullptr, pDialog->GetFocusControl()) << "the focus goes unless it is the hot control";

    second.Destroy();  // a popup whose window is gone is not touched again
    pDialog->ClosePopup();
    EXPECT_EQ(0, second.nCloses);
}

}  // namespace
