// Both trees' input: check toggles with and without spreading, the kept-down row, toggles drawn
// and undrawn, double clicks, link actions, the wheel, cell tooltips, and the hot row worked out
// again when nodes move under a pointer that stands still.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <tuple>

#include "DuiEvent.h"
#include "DuiScrollVertical.h"
#include "TreeTestKit.h"

using namespace TreeTest;

namespace {

using EventList = std::vector<std::tuple<UINT, int, int>>;

// Node "p" (check 0) with two children, the first with a child, then a sibling "q" (a leaf).
const wchar_t kFamily[] =
    L"<column width='100'/><column width='100'/><column/>"
    L"<node id='p' check='0'><item title='p'/><item title='cell 1'/><item title='cell 2'/>"
    L"<node id='c1' check='0'><node id='gc' check='1'/></node><node id='c2' check='0'/></node>"
    L"<node id='q' check='0'><item title='q'/></node>";

// Loads a tree of either kind into a RowEventDialog, feeds it mouse messages by hand and compares
// the row events the dialog recorded with a full expected list. Events carry a node's handle,
// counted from 1, while GetNodeInfo, GetHoverNode and GetDownRow work with list indexes counted
// from 0.
class TreeInputTest : public ::testing::Test {
protected:
    void SetUp() override { CountingControl::Reset(); }

    // T must be one of the two trees, since a type other than CDuiMyTreeCtrl gets the treectrl
    // tag. Both heights are 50, so in an unscrolled tree row i lies at y 50 * i to 50 * i + 50,
    // and kFamily's five rows make 250 pixels of content in a 200-pixel view. The plain tree has
    // no primer-Height and takes its 50 from row-height.
    template <typename T>
    T* Tree(const CString& strAttributes, RowEventDialog& owner, const CString& strChildren = kFamily)
    {
        const CString strTag = std::is_same_v<T, CDuiMyTreeCtrl> ? L"mytreectrl" : L"treectrl";
        T* pTree = LoadTree<T>(owner, L"<" + strTag + L" pos='0,0,400,200' primer-Height='50' row-height='50' "
                                                        L"img-check='skins\\check.png' valign='middle' " +
                                           strAttributes + L">" + strChildren + L"</" + strTag + L">");
        Surface surface(400, 200);
        surface.Draw(*pTree);  // the check boxes' places and the truncated flags
        return pTree;
    }
    // Flattens the records into tuples so that whole lists compare with ==; a missing, extra or
    // misplaced event then fails as surely as a wrong one. The last number depends on the message:
    // the new state for DUIMSG_CHECKCHANGE, the cell's index or -1 for DUIMSG_PRESS.
    static EventList Events(const RowEventDialog& owner)
    {
        EventList events;
        for (const RowEventDialog::RowEvent& e : owner.events) events.emplace_back(e.uMsg, e.nRow, e.nDetail);
        return events;
    }
    // The move comes first so that the hot node and cell are already those under the point when
    // the button goes down.
    template <typename T>
    static void Click(T& tree, CPoint point)
    {
        tree.DispatchMouseMove(0, point);
        tree.DispatchLButtonDown(0, point);
        tree.DispatchLButtonUp(0, point);
    }

    // Declared first, so it is built before the dialog and destroyed after it.
    GridSkin skin;
    RowEventDialog dialog;
    ControlTest::RecordingServices services;
};

// Handles follow the XML order: p 1, c1 2, gc 3, c2 4, q 5. p's new state is handed down to the
// deeper rows after it, and gc gets its event although it was checked from the start.
TEST_F(TreeInputTest, ACheckOnTheMultiColumnTreeSpreadsToTheDeeperRows)
{
    auto* pTree = Tree<CDuiMyTreeCtrl>(L"", dialog);
    const CPoint ptCheckP(25, 25);  // node p's box: x 15..35 at y 15..35
    ASSERT_TRUE(pTree->GetNodeInfo(0)->rcCheck.PtInRect(ptCheckP));
    Click(*pTree, ptCheckP);
    EXPECT_EQ((EventList{{DUIMSG_CHECKCHANGE, 1, 1},
                         {DUIMSG_CHECKCHANGE, 2, 1},
                         {DUIMSG_CHECKCHANGE, 3, 1},
                         {DUIMSG_CHECKCHANGE, 4, 1},
                         {DUIMSG_CLICK, 0, 0}}),
              Events(dialog))
        << "no press event for a box; q, at p's level, ends the walk";
    EXPECT_EQ(0, pTree->GetNodeCheck(5));
    dialog.events.clear();
    // 225 - 25 is y 200, one past the last visible pixel row, so this click adds nothing to the
    // list compared below.
    Click(*pTree, CPoint(25, 225 - 25));  // q's box at y 200..250 lies below the view
    // The spreading from p left c2 checked, so this click takes it back to 0.
    Click(*pTree, CPoint(25, 175));  // c2, a leaf (y 150..200)
    EXPECT_EQ((EventList{{DUIMSG_CHECKCHANGE, 4, 0}}), Events(dialog)) << "a leaf: event 4 only";
}

TEST_F(TreeInputTest, ThePlainTreeAndTheDownRowToggleOnlyTheirNode)
{
    auto* pPlain = Tree<CDuiTreeCtrl>(L"", dialog);
    Click(*pPlain, CPoint(10, 25));
    EXPECT_EQ((EventList{{DUIMSG_CHECKCHANGE, 1, 1}}), Events(dialog));
    EXPECT_EQ(0, pPlain->GetNodeCheck(2));

    // A second dialog keeps this tree's events apart from the plain tree's.
    RowEventDialog owner;
    auto* pMy = Tree<CDuiMyTreeCtrl>(L"down-row='1'", owner);
    // x 250 lies in the third column, which starts at 200, hence cell 2 in the press event. The
    // button is not released: the press alone makes row 0 the down row, and the hot node then
    // drops to -1.
    pMy->DispatchMouseMove(0, CPoint(250, 25));
    pMy->DispatchLButtonDown(0, CPoint(250, 25));
    ASSERT_EQ(0, pMy->GetDownRow());
    EXPECT_EQ(-1, pMy->GetHoverNode());
    Click(*pMy, CPoint(25, 25));
    EXPECT_EQ((EventList{{DUIMSG_PRESS, 1, 2}, {DUIMSG_CHECKCHANGE, 1, 1}}), Events(owner))
        << "the down row's box: no spreading, no event 2";
    EXPECT_EQ(0, pMy->GetNodeCheck(2));
    pMy->DispatchLButtonDown(0, CPoint(150, 25));
    EXPECT_EQ(std::make_tuple(static_cast<UINT>(DUIMSG_PRESS), 1, 1), Events(owner).back())
        << "a second press on the down row is sent again";
}

TEST_F(TreeInputTest, TheToggleAreaTogglesWhetherOrNotItIsDrawn)
{
    for (LPCWSTR lpszShow : {L"1", L"0"}) {
        RowEventDialog owner;
        auto* pTree = Tree<CDuiMyTreeCtrl>(CString(L"img-toggle='skins\\toggle.png' show-Toggle='") + lpszShow + L"'",
                                           owner);
        // p's toggle area is x 0..16 of its row; its check box lies elsewhere.
        ASSERT_FALSE(pTree->GetNodeInfo(0)->rcCheck.PtInRect(CPoint(8, 25)));
        Click(*pTree, CPoint(8, 25));
        EXPECT_TRUE(pTree->GetNodeInfo(0)->bCollapse) << lpszShow;
        // The three descendants of p lose their 50 pixels each, so 250 becomes 100.
        EXPECT_EQ(100, pTree->GetContentHeight()) << "p and q: " << lpszShow;
        EXPECT_TRUE(Events(owner).empty()) << "a press on a toggle is no press: " << lpszShow;
        Click(*pTree, CPoint(8, 25));
        EXPECT_FALSE(pTree->GetNodeInfo(0)->bCollapse) << lpszShow;
    }
}

TEST_F(TreeInputTest, DoubleClicksLinksWheelAndTooltips)
{
    auto* pTree = Tree<CDuiMyTreeCtrl>(L"name='tree.soft' font='font.cell'", dialog);
    pTree->DispatchLButtonDblClk(0, CPoint(250, 25));
    pTree->DispatchLButtonDblClk(0, CPoint(25, 25));  // on the box: nothing
    EXPECT_EQ((EventList{{DUIMSG_LDBLCLK, 1, 2}}), Events(dialog));
    EXPECT_TRUE(pTree->DispatchScroll(TRUE, 1, CPoint(100, 100))) << "the rows do not fit: the wheel works";

    pTree->SetNodeItemLink(5, 1, L"主页", L"link:http://example/");
    // The first column is 100 pixels wide, so this title is cut. The flag that asks for a tooltip
    // is set while drawing, which is why the tree is drawn again before the pointer moves.
    pTree->SetNodeItem(5, 0, L"a title far too long to fit into a hundred pixels");
    pTree->EnsureVisible(5);
    Surface surface(400, 200);
    surface.Draw(*pTree);
    const CRect rcQ = pTree->GetNodeInfo(4)->rcRow;
    // rcRow is in content coordinates and the mouse messages are in the view's, so the scroll
    // offset is taken off: a top of 200 and an offset of 50 would give y 175, the middle of the
    // row.
    const int y = rcQ.top - pTree->GetScrollOffset() + 25;
    ASSERT_GT(y, 0);
    ASSERT_LT(y, 200);
    dialog.events.clear();
    pTree->DispatchMouseMove(0, CPoint(150, y));
    pTree->DispatchLButtonDown(0, CPoint(150, y));
    pTree->DispatchMouseMove(0, CPoint(250, y));
    pTree->DispatchLButtonDown(0, CPoint(250, y));
    EXPECT_EQ((EventList{{DUIMSG_PRESS, 5, 1}, {DUIMSG_PRESS, 5, -1}}), Events(dialog)) << "q has no cell 2";
    // No button is released in this stretch, so the link action is queued by the press itself,
    // with q's handle in wParam.
    ASSERT_EQ(1u, services.tasks.size()) << "only the link cell queues";
    EXPECT_EQ(static_cast<UINT>(DUIMSG_CLICK), services.tasks[0].uMsg);
    EXPECT_EQ(5u, services.tasks[0].wParam);
    EXPECT_EQ(L"tree.soft", services.tasks[0].strName);
    EXPECT_EQ(L"link:http://example/", services.tasks[0].strAction);

    ASSERT_TRUE(pTree->GetTipNodeItem(5, 0)->bNeedTitleTip);
    pTree->DispatchMouseMove(0, CPoint(60, y));
    pTree->DispatchMouseMove(0, CPoint(61, y));
    EXPECT_EQ(1, dialog.nTooltipsShown) << "once for (q, cell 0, this offset)";
    EXPECT_EQ(L"a title far too long to fit into a hundred pixels", dialog.tooltip.strText);
    // The tip is remembered by node, cell and scroll offset. After the wheel q has another place
    // in the view, so the last move works out its y from the new offset and finds a tip that
    // counts as new.
    pTree->DispatchScroll(TRUE, 0, CPoint(60, y));
    surface.Draw(*pTree);
    pTree->DispatchMouseMove(0, CPoint(60, y + 1));
    pTree->DispatchMouseMove(0, CPoint(60, rcQ.top - pTree->GetScrollOffset() + 25));
    EXPECT_EQ(2, dialog.nTooltipsShown) << "scrolled: shown anew";

    RowEventDialog owner;
    auto* pFits = Tree<CDuiTreeCtrl>(L"", owner, L"<column/><node/><node/>");
    EXPECT_FALSE(pFits->DispatchScroll(TRUE, 1, CPoint(100, 50))) << "a tree that fits takes no wheel";
}

// After nodes move, the tree looks for the hot row at the real cursor position, so the cursor is
// set as well as the move dispatched. Twenty rows of 50 make 1000 pixels of content.
TEST_F(TreeInputTest, TheHotNodeFollowsNodesThatMoveUnderAStillPointer)
{
    RowEventDialog owner(true);  // a real window at the screen's origin
    CString strNodes = L"<column width='100'/><column/>";
    for (int i = 0; i < 20; ++i) strNodes.AppendFormat(L"<node id='n%d'><item title='x'/></node>", i);
    auto* pTree = Tree<CDuiMyTreeCtrl>(L"", owner, strNodes);
    const CPoint point(50, 75);
    CPoint ptScreen = point;
    ::ClientToScreen(owner.GetDialogHWnd(), &ptScreen);
    ::SetCursorPos(ptScreen.x, ptScreen.y);
    pTree->DispatchMouseMove(0, point);
    ASSERT_EQ(1, pTree->GetHoverNode());

    EXPECT_TRUE(pTree->DispatchScroll(TRUE, 1, point));
    // The bar's position is scaled to the 800 pixels that do not fit: position 50 would give
    // offset 40, and (75 + 40) / 50 is row 2.
    const int nOffset = (1000 - 200) * pTree->GetVScrollBar()->GetScrollPos() / 1000;
    EXPECT_EQ((75 + nOffset) / 50, pTree->GetHoverNode()) << "the row under the pointer after the wheel";
    EXPECT_EQ(0, pTree->GetNodeInfo(pTree->GetHoverNode())->nHoverItem) << "and its hot cell";

    pTree->GetVScrollBar()->SetScrollPos(0);
    pTree->OnMessage(CDuiPanel::VSCROLL_ID, DUIMSG_VALUECHANGE, 0, 0);
    ASSERT_EQ(1, pTree->GetHoverNode());
    // n1 moves up to row 0 and n2 to row 1. The hot index stays 1 while the node behind it
    // changes, so the id is compared.
    pTree->DeleteNode(pTree->GetNodeById(L"n0"));
    EXPECT_EQ(L"n2", pTree->GetNodeInfo(pTree->GetHoverNode())->strId) << "the node that moved up";
    pTree->InsertNode(0, L"new");  // at the end: nothing moves
    EXPECT_EQ(L"n2", pTree->GetNodeInfo(pTree->GetHoverNode())->strId);

    pTree->ClearNodes();
    EXPECT_EQ(0, pTree->GetHoverNode()) << "empty: 0";
    EXPECT_EQ(-1, pTree->GetDownRow());
    EXPECT_FALSE(pTree->DispatchLButtonUp(0, point));
    // No mouse message follows the clear: b's row at y 50..100 becomes hot through the insertion
    // alone.
    pTree->InsertNode(0, L"a");
    pTree->InsertNode(0, L"b");
    EXPECT_EQ(1, pTree->GetHoverNode()) << "refilled: the node under the pointer";
    ::SetCursorPos(0, 0);
}

}  // namespace
