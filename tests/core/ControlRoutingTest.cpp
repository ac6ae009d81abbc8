// The control base's input: pointer and key dispatch down the tree, the event codes reported
// on the way, the routing of events to actions and handlers, and the Tab order.
#include <gtest/gtest.h>

#include "ControlTestKit.h"
#include "DuiRunCommand.h"

using namespace ControlTest;

namespace {

// Keeps order and repeats, so one comparison against an expected list catches a missing, extra or
// misplaced report.
std::vector<UINT> ReportedCodes(const std::vector<Event>& events)
{
    std::vector<UINT> codes;
    for (const Event& event : events) codes.push_back(event.uMsg);
    return codes;
}

// The same reduction for senders: it shows who reported and in what order, where the codes alone
// would all look alike.
std::vector<UINT> ReporterIds(const std::vector<Event>& events)
{
    std::vector<UINT> ids;
    for (const Event& event : events) ids.push_back(event.uID);
    return ids;
}

// The default empty string leaves the duimsg attribute unset, which gives a control that takes
// part in dispatch without adding to the recorded reports. The string is dereferenced, so it must
// not be null. Children added later lie above earlier ones, so the order of the calls matters
// wherever rectangles overlap.
TestControl* AddAt(TestControl* pParent, CRect rc, LPCWSTR lpszDuiMsg = L"")
{
    TestControl* pControl = pParent->AddChild();
    pControl->SetRect(rc);
    if (*lpszDuiMsg) pControl->SetAttribute(L"duimsg", lpszDuiMsg, TRUE);
    return pControl;
}

// A container whose content is scrolled down by 100 pixels.
class ScrolledPanel : public TestControl {
public:
    using TestControl::TestControl;
    // Turns a window point into a content point by changing it in place: a pointer at y 10 means
    // content row 110. Only y moves, as the panel scrolls vertically.
    BOOL AdjustMousePoint(CPoint& point) override
    {
        point.y += 100;
        return TRUE;
    }
};

}  // namespace

// ---- Mouse ---------------------------------------------------------------------------------------

TEST(ControlRoutingMouse, MovesActivateTheChildUnderThePointerAndReportHoverOnce)
{
    FakeDialog dialog;
    TestControl* pPanel = dialog.Add<TestControl>(L"div");
    pPanel->SetRect(CRect(0, 0, 200, 200));
    // A is the only control here with a duimsg, so the silent B adds nothing to the reports.
    // Naming just mousemove is enough to get the leave code as well, as the final comparison
    // shows.
    TestControl* pA = AddAt(pPanel, CRect(0, 0, 50, 50), L"mousemove");
    TestControl* pB = AddAt(pPanel, CRect(60, 0, 110, 50));

    EXPECT_TRUE(pPanel->DispatchMouseMove(MK_SHIFT, CPoint(10, 10)));
    EXPECT_EQ(pA, pPanel->GetActiveControl());
    ASSERT_EQ(1u, pPanel->reports.size());
    EXPECT_EQ(pA->GetID(), pPanel->reports[0].uID);
    EXPECT_EQ(UINT(DUIMSG_MOUSEMOVE), pPanel->reports[0].uMsg);
    EXPECT_EQ(WPARAM(MK_SHIFT), pPanel->reports[0].wParam);
    EXPECT_EQ(CPoint(10, 10), pPanel->reports[0].point);

    EXPECT_TRUE(pPanel->DispatchMouseMove(0, CPoint(70, 10)));
    EXPECT_EQ(pB, pPanel->GetActiveControl());
    EXPECT_TRUE(pPanel->DispatchMouseMove(0, CPoint(150, 150)));  // an active child was left
    EXPECT_EQ(nullptr, pPanel->GetActiveControl());
    // No child was active before this move and none is hit by it, so there is nothing to do and
    // the answer turns to FALSE. The move before it still counted, because it had to drop B.
    EXPECT_FALSE(pPanel->DispatchMouseMove(0, CPoint(150, 160)));
    // Three moves that changed something yield just two reports: A's hover and A's leave. Entering
    // and leaving B stays silent because B asked for no codes.
    EXPECT_EQ((std::vector<UINT>{DUIMSG_MOUSEMOVE, DUIMSG_MOUSELEAVE}), ReportedCodes(pPanel->reports));
}

// Four children share one rectangle, and the three upper ones are each ruled out for a different
// reason: disabled, hidden, or set to response 0. The press has to fall through all of them to the
// lowest child, so dropping any one of these checks changes the receiver.
TEST(ControlRoutingMouse, PressGoesToTheTopmostEnabledChildWhichTakesTheFocus)
{
    FakeDialog dialog;
    TestControl* pPanel = dialog.Add<TestControl>(L"div");
    pPanel->SetRect(CRect(0, 0, 200, 200));
    TestControl* pBottom = AddAt(pPanel, CRect(0, 0, 100, 100), L"mouseldown|mouselup");
    TestControl* pDisabled = AddAt(pPanel, CRect(0, 0, 100, 100));
    pDisabled->SetDisableState(TRUE);
    TestControl* pHidden = AddAt(pPanel, CRect(0, 0, 100, 100));
    pHidden->SetHideState(TRUE);
    TestControl* pMute = AddAt(pPanel, CRect(0, 0, 100, 100));
    pMute->SetAttribute(L"response", L"0", TRUE);

    pPanel->DispatchLButtonDown(MK_LBUTTON, CPoint(10, 20));
    EXPECT_EQ(pBottom, pPanel->GetActiveControl());
    EXPECT_EQ(pBottom, dialog.pFocus);
    // A single TRUE means that the focus was gained once, with no loss or second gain during the
    // press.
    EXPECT_EQ((std::vector<BOOL>{TRUE}), pBottom->focusChanges);
    EXPECT_EQ((std::vector<CString>{L"down"}), pBottom->calls);
    ASSERT_EQ(1u, pPanel->reports.size());
    EXPECT_EQ(UINT(DUIMSG_LDOWN), pPanel->reports[0].uMsg);
    EXPECT_EQ(CPoint(10, 20), pPanel->reports[0].point);

    // The release is reported wherever it happens.
    pPanel->DispatchLButtonUp(0, CPoint(500, 500));
    // The point (500, 500) lies outside both the child and the panel, yet the child that took the
    // press still gets its release. Without that, a control could stay pressed after the pointer
    // slid off it.
    EXPECT_EQ((std::vector<UINT>{DUIMSG_LDOWN, DUIMSG_LUP}), ReportedCodes(pPanel->reports));
    EXPECT_EQ(CPoint(500, 500), pPanel->reports[1].point);
    EXPECT_TRUE(pDisabled->calls.empty() && pHidden->calls.empty() && pMute->calls.empty());
}

TEST(ControlRoutingMouse, APressOnNoChildFocusesTheContainerItself)
{
    FakeDialog dialog;
    TestControl* pPanel = dialog.Add<TestControl>(L"div");
    pPanel->SetRect(CRect(0, 0, 200, 200));
    // This child covers only the 10 by 10 corner, so the press at (100, 100) misses it and the
    // container becomes the target itself.
    AddAt(pPanel, CRect(0, 0, 10, 10));
    pPanel->DispatchLButtonDown(0, CPoint(100, 100));
    EXPECT_EQ(pPanel, dialog.pFocus);
    // No release was sent, so the pressed state must still be set, on the container rather than on
    // a child.
    EXPECT_TRUE(pPanel->GetMouseDown());
}

TEST(ControlRoutingMouse, DoubleClicksCountAsPressesUnlessTheControlTakesThem)
{
    FakeDialog dialog;
    TestControl* pPlain = dialog.Add<TestControl>();
    pPlain->SetRect(CRect(0, 0, 50, 50));
    // Both codes are asked for, so the empty report list below comes from how the double click is
    // handled and not from a missing subscription.
    pPlain->SetAttribute(L"duimsg", L"mouseldblclk|mouseldown", TRUE);
    pPlain->DispatchLButtonDblClk(0, CPoint(5, 5));
    EXPECT_EQ((std::vector<CString>{L"down"}), pPlain->calls);
    EXPECT_TRUE(dialog.reports.empty());  // neither a double click nor a press is reported
    // A double click treated as a press runs the press handler but does not move the focus, unlike
    // a real press sent through DispatchLButtonDown.
    EXPECT_EQ(nullptr, dialog.pFocus);

    // With the flag set, the same click at the same point runs the double click handler instead of
    // the press handler: calls grows by "dblclk" alone, with no second "down".
    pPlain->SetDblClk(TRUE);
    pPlain->DispatchLButtonDblClk(0, CPoint(5, 5));
    EXPECT_EQ((std::vector<CString>{L"down", L"dblclk"}), pPlain->calls);
    EXPECT_EQ((std::vector<UINT>{DUIMSG_LDBLCLK}), ReportedCodes(dialog.reports));
}

// The right button does no hit test of its own but relies on the active child. Both clicks use the
// same point inside the child, so only the move between them explains the change of receiver.
TEST(ControlRoutingMouse, ARightClickGoesToTheChildTheLastMoveChose)
{
    FakeDialog dialog;
    TestControl* pPanel = dialog.Add<TestControl>(L"div");
    pPanel->SetRect(CRect(0, 0, 200, 200));
    TestControl* pChild = AddAt(pPanel, CRect(0, 0, 50, 50));

    pPanel->DispatchRButtonDown(0, CPoint(10, 10));  // no move yet: the container takes it
    EXPECT_EQ((std::vector<CString>{L"rdown"}), pPanel->calls);
    EXPECT_TRUE(pChild->calls.empty());

    pPanel->DispatchMouseMove(0, CPoint(10, 10));
    pPanel->DispatchRButtonDown(0, CPoint(10, 10));
    EXPECT_EQ((std::vector<CString>{L"rdown"}), pChild->calls);
}

TEST(ControlRoutingMouse, APressKeepsThePointerWithItsChild)
{
    FakeDialog dialog;
    TestControl* pPanel = dialog.Add<TestControl>(L"div");
    pPanel->SetRect(CRect(0, 0, 200, 200));
    TestControl* pChild = AddAt(pPanel, CRect(0, 0, 50, 50), L"mousemove");

    pPanel->DispatchLButtonDown(0, CPoint(10, 10));
    // (100, 100) is well outside the child's 50 by 50 rectangle. While the button is down the
    // active child is not chosen anew, so the child keeps getting moves even when the pointer has
    // left it.
    pPanel->DispatchMouseMove(0, CPoint(100, 100));
    EXPECT_EQ(pChild, pPanel->GetActiveControl());
    pPanel->DispatchLButtonUp(0, CPoint(100, 100));
    EXPECT_FALSE(pPanel->GetMouseDown());
    // The release alone is not what drops the child in this sequence; the check comes after the
    // next move, which hit-tests again, finds nothing at (100, 110) and clears the active child.
    pPanel->DispatchMouseMove(0, CPoint(100, 110));
    EXPECT_EQ(nullptr, pPanel->GetActiveControl());
}

// The rectangle moves by the distance from the last accepted point. From the press at (20, 20) to
// (30, 25) is (10, 5), which takes (10, 10, 50, 50) to (20, 15, 60, 55) with its size kept.
TEST(ControlRoutingMouse, ADraggableControlFollowsThePointerInsideItsParent)
{
    FakeDialog dialog;
    TestControl* pControl = dialog.Add<TestControl>();
    pControl->SetAttribute(L"drag", L"1", TRUE);
    pControl->SetRect(CRect(10, 10, 50, 50));

    pControl->DispatchLButtonDown(0, CPoint(20, 20));
    pControl->DispatchMouseMove(0, CPoint(30, 25));
    EXPECT_EQ(CRect(20, 15, 60, 55), pControl->GetRect());
    pControl->DispatchMouseMove(0, CPoint(500, 25));  // outside the dialog: stays
    EXPECT_EQ(CRect(20, 15, 60, 55), pControl->GetRect());
    // The refused move must not become the new reference point. Measured from (30, 25), this step
    // is (10, 10) and gives (30, 25, 70, 65); measured from (500, 25) it would throw the control
    // far to the left.
    pControl->DispatchMouseMove(0, CPoint(40, 35));
    EXPECT_EQ(CRect(30, 25, 70, 65), pControl->GetRect());
    pControl->DispatchLButtonUp(0, CPoint(40, 35));
    // After the release the drag is over, so a further move of (5, 5) leaves the rectangle alone.
    pControl->DispatchMouseMove(0, CPoint(45, 40));
    EXPECT_EQ(CRect(30, 25, 70, 65), pControl->GetRect());
}

TEST(ControlRoutingMouse, ScrollBarsOfAContainerGetTheWindowPointOthersTheContentPoint)
{
    FakeDialog dialog;
    ScrolledPanel* pPanel = dialog.Add<ScrolledPanel>(L"div");
    pPanel->SetRect(CRect(0, 0, 100, 300));
    TestControl* pBar = pPanel->AddChild(1u, CRect(0, 0, 10, 300));
    pBar->EnableDuiMsg(L"mouseldown");
    // The content child sits at rows 100 to 140, so it can be hit only by the adjusted point: (30,
    // 10) becomes (30, 110). The raw point would miss it.
    TestControl* pContent = AddAt(pPanel, CRect(20, 100, 60, 140), L"mouseldown");

    pPanel->DispatchLButtonDown(0, CPoint(30, 10));
    pPanel->DispatchLButtonDown(0, CPoint(5, 10));
    ASSERT_EQ(2u, pPanel->reports.size());
    EXPECT_EQ(pContent->GetID(), pPanel->reports[0].uID);
    EXPECT_EQ(CPoint(30, 110), pPanel->reports[0].point);
    EXPECT_EQ(pBar->GetID(), pPanel->reports[1].uID);
    // The bar spans rows 0 to 300 and would be hit by (5, 110) as well, so being hit proves
    // little. The reported point is what shows that the bar was given the unadjusted coordinates.
    EXPECT_EQ(CPoint(5, 10), pPanel->reports[1].point);
}

TEST(ControlRoutingMouse, TheWheelGoesToTheFirstChildUnderThePointerThatScrolls)
{
    TestControl panel(nullptr, L"div");
    panel.SetRect(CRect(0, 0, 200, 200));
    // Both children lie under the pointer, and this one answers FALSE by default. It is asked and
    // declines, and the wheel then goes on to the next child instead of stopping at the first one
    // hit.
    TestControl* pIdle = AddAt(&panel, CRect(0, 0, 100, 100));
    TestControl* pScroller = AddAt(&panel, CRect(0, 0, 100, 100));
    pScroller->bScrollAnswer = TRUE;

    EXPECT_TRUE(panel.DispatchScroll(TRUE, 1, CPoint(10, 10)));
    EXPECT_EQ((std::vector<CString>{L"scroll"}), panel.calls);
    EXPECT_EQ((std::vector<CString>{L"scroll"}), pIdle->calls);
    EXPECT_EQ((std::vector<CString>{L"scroll"}), pScroller->calls);
    // The x of 300 is outside the panel, so the wheel is refused although a willing scroller
    // exists inside.
    EXPECT_FALSE(panel.DispatchScroll(TRUE, 1, CPoint(300, 10)));
}

// A list under a hidden view (a page's closed web page) or under a mute text: the move does not
// make the covering child the active one, so the wheel still reaches the list.
TEST(ControlRoutingMouse, AChildThatTakesNoInputNeverBecomesActiveAndTheWheelGoesOnBelow)
{
    // Each case takes the cover out of input in its own way. The lambdas capture nothing, which is
    // what lets them convert to the plain function pointer in the table.
    const struct {
        const char* pszWhat;
        void (*cover)(TestControl&);
    } cases[] = {
        {"hidden", [](TestControl& cover) { cover.SetVisibleState(FALSE); }},
        {"mute", [](TestControl& cover) { cover.SetAttribute(L"response", L"0", TRUE); }},
    };
    for (const auto& c : cases) {
        TestControl panel(nullptr, L"div");
        panel.SetRect(CRect(0, 0, 200, 200));
        TestControl* pList = AddAt(&panel, CRect(0, 0, 200, 200));
        pList->bScrollAnswer = TRUE;
        TestControl* pCover = AddAt(&panel, CRect(0, 0, 200, 200));
        // The cover must be changed before the move, since the move is what picks the active
        // child. The cover was added last and has the same rectangle as the list, so it would
        // otherwise win the hit test.
        c.cover(*pCover);

        panel.DispatchMouseMove(0, CPoint(50, 50));
        EXPECT_EQ(pList, panel.GetActiveControl()) << c.pszWhat;
        EXPECT_TRUE(panel.DispatchScroll(TRUE, 1, CPoint(50, 50))) << c.pszWhat;
        EXPECT_EQ((std::vector<CString>{L"scroll"}), pList->calls) << c.pszWhat;
    }
}

// A row's button under the pointer takes moves and presses but not the wheel: the list it
// sits in scrolls.
TEST(ControlRoutingMouse, TheWheelTheActiveChildLeavesGoesToTheControlItself)
{
    TestControl panel(nullptr, L"div");
    panel.SetRect(CRect(0, 0, 200, 200));
    panel.bScrollAnswer = TRUE;
    TestControl* pButton = AddAt(&panel, CRect(10, 10, 60, 40));

    // This move is needed to make the button active. The wheel then starts at the active child,
    // and only after it declines does the panel's own answer of TRUE decide the result.
    panel.DispatchMouseMove(0, CPoint(20, 20));
    ASSERT_EQ(pButton, panel.GetActiveControl());
    EXPECT_TRUE(panel.DispatchScroll(TRUE, 1, CPoint(20, 20)));
    EXPECT_EQ((std::vector<CString>{L"scroll"}), pButton->calls);  // offered once
    EXPECT_EQ((std::vector<CString>{L"scroll"}), panel.calls);
}

TEST(ControlRoutingMouse, InvisibleOrMuteControlsTakeNothing)
{
    TestControl control(nullptr);
    control.SetRect(CRect(0, 0, 50, 50));
    control.SetAttribute(L"response", L"0", TRUE);
    EXPECT_FALSE(control.DispatchLButtonDown(0, CPoint(5, 5)));
    EXPECT_FALSE(control.DispatchKeyDown('A', 1, 0));
    // Response is switched back on first, so the refusal that follows can be due to invisibility
    // alone.
    control.SetAttribute(L"response", L"1", TRUE);
    control.SetVisibleState(FALSE);
    EXPECT_FALSE(control.DispatchMouseMove(0, CPoint(5, 5)));
    EXPECT_TRUE(control.calls.empty());
}

// ---- Keys and ticks ------------------------------------------------------------------------------

TEST(ControlRoutingKeys, AShortcutReportsAPressThenAClick)
{
    struct Case {
        UINT uChar, uModifier;
        bool bTriggers;
    };
    // The modifier has to match as a whole: Ctrl with S triggers, while S alone, S with Alt added,
    // or another letter with Ctrl does not. A key that does not trigger is also left untaken, so
    // DispatchKeyDown returns FALSE for it.
    const Case cases[] = {
        {'S', 0x11, true},  // Ctrl+S, and Ctrl+Shift+S which carries the same code
        {'S', 0, false},
        {'S', 0x13, false},  // Ctrl+Alt
        {'A', 0x11, false},
    };
    for (const Case& c : cases) {
        FakeDialog dialog;
        TestControl* pControl = dialog.Add<TestControl>();
        pControl->SetAttribute(L"shortcut", L"CTRL+S", TRUE);
        EXPECT_EQ(c.bTriggers ? TRUE : FALSE, pControl->DispatchKeyDown(c.uChar, 1, c.uModifier)) << c.uChar;
        // No duimsg is set on the control, so press and click come from the shortcut itself. Press
        // has to come first, as with a real click, and both carry zero parameters rather than the
        // key.
        const std::vector<UINT> expected =
            c.bTriggers ? std::vector<UINT>{DUIMSG_PRESS, DUIMSG_CLICK} : std::vector<UINT>{};
        EXPECT_EQ(expected, ReportedCodes(dialog.reports)) << c.uChar << " " << c.uModifier;
        for (const Event& event : dialog.reports) {
            EXPECT_TRUE(event.wParam == 0 && event.lParam == 0);
        }
    }
}

TEST(ControlRoutingKeys, EveryControlOnTheKeyPathReportsExceptAboveTheActiveChildThatTookIt)
{
    struct Case {
        UINT uChar;
        BOOL bTaken;
        std::vector<int> reporters;  // 0 panel, 1 active child, 2 other child
    };
    // The order within each list counts: active child, then the other child, then the container.
    // For 'B' the active child reports although it does not take the key, and 'Z' gives the same
    // list but a FALSE result. Only 'A' ends the walk early enough to silence the container.
    const std::vector<Case> cases = {
        {'A', TRUE, {1}},  // taken by the active child: reported by it alone
        {'B', TRUE, {1, 2, 0}},  // taken by another child: it and the container report
        {'Z', FALSE, {1, 2, 0}},  // taken by nobody: everybody on the path reports
    };
    for (const Case& c : cases) {
        FakeDialog dialog;
        TestControl* pPanel = dialog.Add<TestControl>(L"div");
        pPanel->SetRect(CRect(0, 0, 200, 200));
        pPanel->EnableDuiMsg(L"keydown");
        TestControl* pActive = AddAt(pPanel, CRect(0, 0, 50, 50), L"keydown");
        pActive->uHandledKey = 'A';
        TestControl* pOther = AddAt(pPanel, CRect(60, 0, 110, 50), L"keydown");
        pOther->uHandledKey = 'B';
        pPanel->DispatchMouseMove(0, CPoint(10, 10));
        // The log is shared by all controls, which is needed here because it puts the panel's own
        // report in one sequence with those of its children. It is emptied after the setup so that
        // only the key press is judged.
        EventLog().clear();

        EXPECT_EQ(c.bTaken, pPanel->DispatchKeyDown(c.uChar, 1, 0x10)) << c.uChar;
        const UINT ids[] = {pPanel->GetID(), pActive->GetID(), pOther->GetID()};
        std::vector<UINT> expected;
        for (int n : c.reporters) expected.push_back(ids[n]);
        EXPECT_EQ(expected, ReporterIds(EventLog())) << c.uChar;
        for (const Event& event : EventLog()) {
            EXPECT_EQ(UINT(DUIMSG_KEYDOWN), event.uMsg);
            EXPECT_EQ(WPARAM(c.uChar), event.wParam);
            // The modifier state travels in lParam and the key in wParam; the repeat count of 1 is
            // not passed on.
            EXPECT_EQ(LPARAM(0x10), event.lParam);
        }
    }
}

// Ticks ignore visibility, unlike pointer and key input, and a tick is not stopped by a child that
// answers. The result is TRUE as soon as one control in the tree is animating, here a grandchild
// below an invisible parent.
TEST(ControlRoutingKeys, TimerTicksReachEveryControlVisibleOrNot)
{
    TestControl panel(nullptr, L"div");
    TestControl* pHidden = panel.AddChild();
    pHidden->SetVisibleState(FALSE);
    TestControl* pGrandChild = pHidden->AddChild();
    EXPECT_FALSE(panel.DispatchTimerTick());
    pGrandChild->bAnimating = TRUE;
    EXPECT_TRUE(panel.DispatchTimerTick());
    // Two dispatches give a count of two at every level, so each control is ticked exactly once
    // per pass whether or not anything is animating.
    EXPECT_EQ(2, panel.nTicks);
    EXPECT_EQ(2, pHidden->nTicks);
    EXPECT_EQ(2, pGrandChild->nTicks);
}

// ---- Handlers ------------------------------------------------------------------------------------

TEST(ControlRoutingHandlers, EventsReachTheOwnHandlerElseTheNearestAncestorsElseAll)
{
    // The binding says where the single handler is attached. The event always starts at the
    // button, so PANEL and DIALOG show the search climbing one and two levels, and NONE shows the
    // fallback to a broadcast.
    enum Binding { NONE, SELF, PANEL, DIALOG };
    for (Binding binding : {NONE, SELF, PANEL, DIALOG}) {
        RecordingServices services;
        RecordingHandler handler;
        handler.answer = 5;
        FakeDialog dialog;
        TestControl* pPanel = dialog.Add<TestControl>(L"div");
        TestControl* pButton = pPanel->AddChild();
        pButton->SetName(L"btn.ok");
        if (binding == SELF) pButton->SetDuiHandler(&handler);
        if (binding == PANEL) pPanel->SetDuiHandler(&handler);
        if (binding == DIALOG) dialog.SetDuiHandler(&handler);

        const LRESULT lResult = pButton->NotifyParent(DUIMSG_CLICK, 3, 4);
        const std::vector<RecordingHandler::Call>& calls = binding == NONE ? services.broadcasts : handler.calls;
        // The return value tells which route was taken: 5 is the answer set on the handler, and 77
        // is what comes back from the broadcast. It also shows that the receiver's result is
        // handed back to whoever raised the event.
        EXPECT_EQ(binding == NONE ? 77 : 5, lResult) << binding;
        ASSERT_EQ(1u, calls.size()) << binding;
        // The handler sees the button as the sender even when it was found on an ancestor.
        EXPECT_EQ(pButton->GetID(), calls[0].uID);
        EXPECT_EQ(CString(L"btn.ok"), calls[0].strName);
        EXPECT_EQ(UINT(DUIMSG_CLICK), calls[0].uMsg);
        EXPECT_EQ(WPARAM(3), calls[0].wParam);
        EXPECT_EQ(LPARAM(4), calls[0].lParam);
        if (binding != NONE) {
            EXPECT_TRUE(services.broadcasts.empty());
        }
    }
}

TEST(ControlRoutingHandlers, APopupPassesEventsOnToTheObjectThatOpenedIt)
{
    RecordingServices services;
    RecordingHandler handler;
    FakeDialog dialog;
    dialog.SetDuiHandler(&handler);
    TestControl* pCombo = dialog.Add<TestControl>();
    FakePopup popup;
    // This link is the only way from the popup to the dialog. The item and the popup have no
    // handler, so the search goes on through the combo to the dialog's handler, still with the
    // item's id.
    popup.pParentObject = pCombo;
    TestControl* pItem = popup.Add<TestControl>();
    pItem->NotifyParent(DUIMSG_PRESS, 0, 0);
    ASSERT_EQ(1u, handler.calls.size());
    EXPECT_EQ(pItem->GetID(), handler.calls[0].uID);
}

TEST(ControlRoutingHandlers, ATaskMessageControlQueuesEveryEventAndDoesNothingElse)
{
    RecordingServices services;
    RecordingHandler handler;
    FakeDialog dialog;
    TestControl* pControl = dialog.Add<TestControl>();
    pControl->SetDuiHandler(&handler);
    pControl->SetName(L"tab.item");
    // The control has a handler and a runnable link as well, so that the empty lists at the end
    // show that queueing replaces both instead of coming before them.
    pControl->SetAttribute(L"taskmsg", L"1", TRUE);
    pControl->SetAttribute(L"action", L"link:http://example.com/", TRUE);

    pControl->NotifyParent(DUIMSG_PRESS, 7, 0);
    pControl->NotifyParent(DUIMSG_CLICK, 8, 0);
    ASSERT_EQ(2u, services.tasks.size());
    EXPECT_EQ(pControl->GetID(), services.tasks[1].uID);
    EXPECT_EQ(UINT(DUIMSG_CLICK), services.tasks[1].uMsg);
    EXPECT_EQ(WPARAM(8), services.tasks[1].wParam);
    EXPECT_EQ(CString(L"tab.item"), services.tasks[1].strName);
    EXPECT_EQ(CString(L"link:http://example.com/"), services.tasks[1].strAction);
    // The task names the dialog that owns the control, not the control itself, which is known in
    // the task only by its id and name.
    EXPECT_EQ(static_cast<CDuiObject*>(&dialog), services.tasks[1].pObject);
    EXPECT_TRUE(services.links.empty());
    EXPECT_TRUE(handler.calls.empty());
}

// ---- Actions -------------------------------------------------------------------------------------

TEST(ControlRoutingActions, EachKindRunsOnItsCodesAndNeverReachesTheHandler)
{
    // One row gives an action, a code and the expected size of each recorder. A row of zeros means
    // the event was swallowed: a known prefix keeps the event from the handler even when the code
    // does not fit or the target is empty. The handler is reached only with no action or an
    // unknown prefix.
    struct Case {
        LPCWSTR lpszAction;
        UINT uMsg;
        size_t nDialogs, nMenus, nLinks, nProcesses, nPosted, nHandlerCalls;
    };
    const Case cases[] = {
        {L"dlg:dlg_about", DUIMSG_CLICK, 1, 0, 0, 0, 0, 0},
        {L"dlg:dlg_about", DUIMSG_PRESS, 0, 0, 0, 0, 0, 0},
        {L"popup:anything", DUIMSG_CLICK, 0, 0, 0, 0, 0, 0},
        {L"menu:menu_main", DUIMSG_PRESS, 0, 1, 0, 0, 0, 0},
        {L"menu:menu_main", DUIMSG_CLICK, 0, 1, 0, 0, 0, 0},
        {L"link:http://example.com/", DUIMSG_CLICK, 0, 0, 1, 0, 0, 0},
        {L"link:http://example.com/", DUIMSG_LDBLCLK, 0, 0, 0, 0, 0, 0},
        {L"link:", DUIMSG_CLICK, 0, 0, 0, 0, 0, 0},
        {L"run:tool.exe", DUIMSG_CLICK, 0, 0, 0, 1, 0, 0},
        {L"run:", DUIMSG_CLICK, 0, 0, 0, 0, 0, 0},
        {L"close-window:dlg_known", DUIMSG_CLICK, 0, 0, 0, 0, 1, 0},
        {L"close-window:dlg_known", DUIMSG_PRESS, 0, 0, 0, 0, 0, 0},
        {L"close-window:dlg_unknown", DUIMSG_CLICK, 0, 0, 0, 0, 0, 0},
        {L"", DUIMSG_CLICK, 0, 0, 0, 0, 0, 1},
        {L"Link:http://example.com/", DUIMSG_CLICK, 0, 0, 0, 0, 0, 1},  // prefixes are exact
        {L"show-window:dlg_known", DUIMSG_CLICK, 0, 0, 0, 0, 0, 1},  // only an action task knows it
    };
    TestWindow known;
    for (const Case& c : cases) {
        // The window outlives the loop, so messages recorded for an earlier row would otherwise be
        // counted again.
        known.posted.clear();
        RecordingServices services;
        services.strKnownDialog = L"dlg_known";
        services.hKnownDialog = known.Get();
        RecordingHandler handler;
        FakeDialog dialog;
        TestControl* pControl = dialog.Add<TestControl>();
        pControl->SetDuiHandler(&handler);
        pControl->SetAttribute(L"action", c.lpszAction, TRUE);

        pControl->NotifyParent(c.uMsg, 0, 0);
        // Messages posted to the window are recorded only once they are pumped, so this must come
        // before the counts are compared.
        VxTest::PumpPending();
        EXPECT_EQ(c.nDialogs, services.dialogs.size()) << c.lpszAction << " " << c.uMsg;
        EXPECT_EQ(c.nMenus, services.menus.size()) << c.lpszAction << " " << c.uMsg;
        EXPECT_EQ(c.nLinks, services.links.size()) << c.lpszAction << " " << c.uMsg;
        EXPECT_EQ(c.nProcesses, services.processes.size()) << c.lpszAction << " " << c.uMsg;
        EXPECT_EQ(c.nPosted, known.posted.size()) << c.lpszAction << " " << c.uMsg;
        EXPECT_EQ(c.nHandlerCalls, handler.calls.size()) << c.lpszAction << " " << c.uMsg;
        if (c.nDialogs) {
            EXPECT_EQ(CString(L"dlg_about"), services.dialogs[0].strXml);
            EXPECT_EQ(static_cast<CDuiObject*>(&dialog), services.dialogs[0].pParent);
        }
        if (c.nLinks) {
            EXPECT_EQ(CString(L"http://example.com/"), services.links[0]);
        }
        if (c.nPosted) {
            // Ends that dialog as cancelled rather than quitting a message loop.
            EXPECT_EQ(UINT(WM_USER + 5), known.posted[0].uMsg);
            EXPECT_EQ(WPARAM(2), known.posted[0].wParam);
        }
    }
}

TEST(ControlRoutingActions, DialogButtonsEndTheirDialogOnAClickAndSwallowOtherCodes)
{
    struct Case {
        LPCWSTR lpszAttribute, lpszValue;
        UINT uMsg;
        int nEndCode;  // -1: nothing posted
    };
    // Either the numeric id or the name marks a standard button: 910 and "button.ok" both end the
    // dialog with IDOK. The last two rows use such buttons with other codes, which must post
    // nothing and still not reach the handler.
    const Case cases[] = {
        {L"id", L"910", DUIMSG_CLICK, IDOK},        {L"name", L"button.ok", DUIMSG_CLICK, IDOK},
        {L"name", L"button.cancel", DUIMSG_CLICK, IDCANCEL}, {L"id", L"911", DUIMSG_CLICK, IDCANCEL},
        {L"name", L"button.yes", DUIMSG_CLICK, IDYES}, {L"id", L"913", DUIMSG_CLICK, IDNO},
        {L"name", L"button.ok", DUIMSG_PRESS, -1},   {L"id", L"912", DUIMSG_KEYDOWN, -1},
    };
    for (const Case& c : cases) {
        RecordingServices services;
        RecordingHandler handler;
        // Passing true gives the dialog a window, which is needed here because the end code
        // arrives as a message posted to it.
        FakeDialog dialog(true);
        TestControl* pControl = dialog.Add<TestControl>();
        pControl->SetDuiHandler(&handler);
        pControl->SetAttribute(c.lpszAttribute, c.lpszValue, TRUE);
        pControl->OnMessage(pControl->GetID(), c.uMsg, 0, 0);
        VxTest::PumpPending();
        EXPECT_TRUE(handler.calls.empty()) << c.lpszValue;
        if (c.nEndCode < 0) {
            EXPECT_TRUE(dialog.window->posted.empty()) << c.lpszValue;
        } else {
            ASSERT_EQ(1u, dialog.window->posted.size()) << c.lpszValue;
            EXPECT_EQ(UINT(WM_USER + 5), dialog.window->posted[0].uMsg);
            EXPECT_EQ(WPARAM(c.nEndCode), dialog.window->posted[0].wParam) << c.lpszValue;
        }
    }
}

TEST(ControlRoutingActions, AMenuOpensBelowTheControlOrWhereMenuposSays)
{
    struct Case {
        LPCWSTR lpszMenuPos;
        CPoint ptClient;
        BOOL bShiftLeft, bShiftUp;
    };
    // The control is (100, 50, 200, 80). By default the menu opens at the middle of its bottom
    // edge, (150, 80). In "10,-5" the negative y counts up from the bottom: 80 - 5 = 75. In
    // "|0,%50,1,-1" the x is taken from the middle, 150, and the y is half the height of 30 below
    // the top, 65. A shift is on only for a -1 in the third or fourth of four items.
    const Case cases[] = {
        {nullptr, {150, 80}, FALSE, FALSE},
        {L"10,-5", {110, 75}, FALSE, FALSE},
        {L"10,5,-1,-1", {110, 55}, TRUE, TRUE},
        {L"|0,%50,1,-1", {150, 65}, FALSE, TRUE},
        {L"1,2,-3", {101, 52}, FALSE, FALSE},  // three items: no shifts
    };
    for (const Case& c : cases) {
        RecordingServices services;
        FakeDialog dialog(true);
        ::SetWindowPos(dialog.window->Get(), nullptr, 10, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        TestControl* pControl = dialog.Add<TestControl>();
        pControl->SetRect(CRect(100, 50, 200, 80));
        pControl->SetAttribute(L"action", L"menu:menu_main", TRUE);
        if (c.lpszMenuPos) pControl->SetAttribute(L"menupos", c.lpszMenuPos, TRUE);
        pControl->NotifyParent(DUIMSG_PRESS, 0, 0);
        ASSERT_EQ(1u, services.menus.size());
        const DuiMenuRequest& request = services.menus[0];
        // The window was moved to (10, 20), so a request left in client coordinates would fail
        // here. The default case must ask for (160, 100).
        EXPECT_EQ(c.ptClient + CPoint(10, 20), request.ptScreen) << (c.lpszMenuPos ? c.lpszMenuPos : L"-");
        EXPECT_EQ(c.bShiftLeft, request.bShiftLeft);
        EXPECT_EQ(c.bShiftUp, request.bShiftUp);
        EXPECT_EQ(pControl, request.pOwner);
        EXPECT_EQ(CString(L"menu_main"), request.strMenu);
        EXPECT_EQ(dialog.window->Get(), request.hOwnerWnd);
    }
}

// ---- "run:" commands -------------------------------------------------------------------------------

TEST(ControlRoutingRun, CommandsKeepTheirTextWhileMarkersIgnoreCase)
{
    const CString strExePath = DuiSystem::GetExePath();
    struct Case {
        LPCWSTR lpszCommand;
        CString strFile, strParams;
        BOOL bAdmin, bWait;
    };
    // Only the first "|" splits, so "x.exe|a|b" keeps "a|b" as its parameters. "admin@" in any
    // case is cut from the front and sets bAdmin; a closing "&" is cut and sets bWait, but only if
    // no other "&" comes before it. Path parts such as ".." are resolved, while the letter case of
    // file and parameters is kept.
    const Case cases[] = {
        {L"Notepad.EXE|C:\\Temp\\A.txt", L"Notepad.EXE", L"C:\\Temp\\A.txt", FALSE, FALSE},
        {L"ADMIN@Setup.exe&", L"Setup.exe", L"", TRUE, TRUE},
        {L"admin@tool.exe", L"tool.exe", L"", TRUE, FALSE},
        {L"a&b.exe&", L"a&b.exe&", L"", FALSE, FALSE},  // the first "&" is not the last
        {L"{PlatPath}Bin\\App.Exe|-q -v", strExePath + L"Bin\\App.Exe", L"-q -v", FALSE, FALSE},
        {L"C:\\Apps\\..\\Tools\\x.exe|a|b", L"C:\\Tools\\x.exe", L"a|b", FALSE, FALSE},
    };
    for (const Case& c : cases) {
        DuiRunCommand command;
        ASSERT_TRUE(DuiRunCommand::Parse(c.lpszCommand, command)) << c.lpszCommand;
        EXPECT_EQ(c.strFile, command.strFile) << c.lpszCommand;
        EXPECT_EQ(c.strParams, command.strParams) << c.lpszCommand;
        EXPECT_EQ(c.bAdmin, command.bAdmin) << c.lpszCommand;
        EXPECT_EQ(c.bWait, command.bWait) << c.lpszCommand;
    }
    DuiRunCommand command;
    EXPECT_FALSE(DuiRunCommand::Parse(L"", command));
}

TEST(ControlRoutingRun, ACommandWithoutExeIsAStringTableKey)
{
    TestSkin skin;
    const CString strRoot = DuiSystem::GetExePath();
    DuiRunCommand command;
    // The markers are taken off before the lookup, so the key searched for is "RUN_TOOL" and both
    // flags survive it. The table entry then supplies the file and the parameters.
    ASSERT_TRUE(DuiRunCommand::Parse(L"admin@RUN_TOOL&", command));
    EXPECT_EQ(strRoot + L"Tools\\Tool.exe", command.strFile);
    EXPECT_EQ(CString(L"/S"), command.strParams);
    EXPECT_TRUE(command.bAdmin);
    EXPECT_TRUE(command.bWait);

    // An unknown key does not make Parse fail: it returns TRUE with an empty file. Callers have to
    // look at strFile too, as only the empty command is shown to give FALSE.
    ASSERT_TRUE(DuiRunCommand::Parse(L"run_tool", command));  // keys compare exactly
    EXPECT_EQ(CString(), command.strFile);

    // Through a control: the framework gets what the command says.
    RecordingServices services;
    TestControl control(nullptr);
    control.SetAttribute(L"action", L"run:RUN_TOOL", TRUE);
    control.OnMessage(control.GetID(), DUIMSG_CLICK, 0, 0);
    ASSERT_EQ(1u, services.processes.size());
    EXPECT_EQ(strRoot + L"Tools\\Tool.exe", services.processes[0].strFile);
    EXPECT_EQ(CString(L"/S"), services.processes[0].strParams);
}

// ---- Tab order -----------------------------------------------------------------------------------

TEST(ControlRoutingTabs, TabStopsFollowTheListAndWrapAround)
{
    TestControl panel(nullptr, L"div");
    TestControl* pFirst = panel.AddChild();
    TestControl* pPlain = panel.AddChild();
    TestControl* pDisabled = panel.AddChild();
    TestControl* pLast = panel.AddChild();
    TestControl* pHidden = panel.AddChild();
    // Of the five children only pFirst and pLast can be reached: pPlain is no tab stop, and the
    // other two are stops that are disabled or invisible. Each step below therefore has to skip at
    // least one child or wrap.
    for (TestControl* pControl : {pFirst, pDisabled, pLast, pHidden}) pControl->SetAttribute(L"tabstop", L"1", TRUE);
    pDisabled->SetDisableState(TRUE);
    pHidden->SetVisibleState(FALSE);
    (void)pPlain;

    EXPECT_EQ(pLast, panel.GetNextTabStop(pFirst));
    EXPECT_EQ(pFirst, panel.GetNextTabStop(nullptr));  // nothing focused: the first stop
    EXPECT_EQ(pFirst, panel.GetActiveControl());  // the search chose an active child
    EXPECT_EQ(pFirst, panel.GetNextTabStop(pLast));  // wraps around
    EXPECT_EQ(pFirst, panel.GetPrevTabStop(pLast));
    EXPECT_EQ(pLast, panel.GetPrevTabStop(pFirst));
    EXPECT_EQ(pLast, panel.FindTabStopChild(pLast));
    // The disabled child does carry the tabstop attribute, so being a stop depends on the current
    // state and not on the attribute alone.
    EXPECT_EQ(nullptr, panel.FindTabStopChild(pDisabled));
}

TEST(ControlRoutingTabs, TheSearchGoesIntoTheActiveChild)
{
    TestControl panel(nullptr, L"div");
    panel.SetRect(CRect(0, 0, 200, 200));
    TestControl* pInner = AddAt(&panel, CRect(0, 0, 100, 100));
    TestControl* pX = pInner->AddChild();
    TestControl* pY = pInner->AddChild();
    TestControl* pOuter = AddAt(&panel, CRect(100, 0, 200, 100));
    for (TestControl* pControl : {pX, pY, pOuter}) pControl->SetAttribute(L"tabstop", L"1", TRUE);
    // The move makes pInner active, and the search depends on that. pOuter is a tab stop as well,
    // directly in the panel, but the steps from pX to pY and back stay within the active child.
    panel.DispatchMouseMove(0, CPoint(10, 10));
    ASSERT_EQ(pInner, panel.GetActiveControl());

    EXPECT_EQ(pY, panel.GetNextTabStop(pX));
    EXPECT_EQ(pX, panel.GetPrevTabStop(pY));
    EXPECT_EQ(pY, panel.FindTabStopChild(pY));
}
