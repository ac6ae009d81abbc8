// Grid input: row events to a recording parent, check toggles, the kept-down row, link
// actions, column dragging with its cursor, cell tooltips, and the hot row worked out again
// when rows move under a pointer that stands still.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <functional>

#include "DuiEvent.h"
#include "DuiScrollVertical.h"
#include "GridTestKit.h"

using namespace GridTest;

namespace {

// The fixture's dialog records the events and tooltips a grid sends to its parent; a test drives
// the grid with Dispatch calls and compares the record. Rows are 50 pixels high here, so y 75 lies
// in row 1 while nothing is scrolled.
class GridInputTest : public ::testing::Test {
protected:
    void SetUp() override { CountingControl::Reset(); }

    // nRows rows of two cells ("r<i>" ids) under two 100-pixel columns and a rest column.
    CDuiGridCtrl* Grid(const CString& strAttributes, int nRows, RowEventDialog& owner)
    {
        // Four 50-pixel rows fill the 200 pixels of height: three rows leave y 150 to 200 empty
        // for misses below the rows, and twenty rows give 1000 pixels to scroll.
        CDuiGridCtrl* pGrid = LoadGrid(owner, L"<gridctrl pos='0,0,400,200' " + strAttributes + L">" +
                                                  Columns({100, 100, -1}) + L"</gridctrl>");
        for (int i = 0; i < nRows; ++i) {
            CString strId;
            strId.Format(L"r%d", i);
            // -1 appends, and the returned index addresses the new row. The third column gets no
            // sub-item, so a point at x 300 is inside a row but reports cell -1.
            const int nRow = pGrid->InsertRow(-1, strId);
            pGrid->SetSubItem(nRow, 0, L"first");
            pGrid->SetSubItem(nRow, 1, L"second");
        }
        return pGrid;
    }
    CDuiGridCtrl* Grid(const CString& strAttributes, int nRows) { return Grid(strAttributes, nRows, dialog); }

    // The row events the parent received, as (code, wParam, lParam).
    std::vector<std::tuple<UINT, int, int>> Events(const RowEventDialog& owner) const
    {
        std::vector<std::tuple<UINT, int, int>> events;
        for (const RowEventDialog::RowEvent& e : owner.events) events.emplace_back(e.uMsg, e.nRow, e.nDetail);
        return events;
    }
    std::vector<std::tuple<UINT, int, int>> Events() const { return Events(dialog); }

    // The surface and its pixels are gone at return; the tests paint for what drawing leaves in
    // the grid, such as the bNeedTitleTip flags they read right afterwards.
    void Paint(CDuiGridCtrl& grid)
    {
        Surface surface(400, 200);
        surface.Draw(grid);
    }

    GridSkin skin;
    RowEventDialog dialog;
    ControlTest::RecordingServices services;
};

using EventList = std::vector<std::tuple<UINT, int, int>>;

TEST_F(GridInputTest, ACheckBoxTogglesOnReleaseAndThePressSendsNothing)
{
    // With valign middle the 20-pixel box starts 16 pixels into its row, so the boxes of rows 1
    // and 2 cover y 66 to 86 and y 116 to 136, and both test points fall inside.
    CDuiGridCtrl* pGrid = Grid(L"img-check='skins\\check.png' valign='middle'", 3);
    pGrid->GetRowInfo(1)->nCheck = 0;
    pGrid->GetRowInfo(2)->nCheck = 2;
    Paint(*pGrid);
    const CPoint ptBox1(10, 75), ptBox2(10, 125);
    pGrid->DispatchMouseMove(0, ptBox1);
    pGrid->DispatchLButtonDown(0, ptBox1);
    EXPECT_TRUE(Events().empty()) << "a press on a box sends nothing";
    pGrid->DispatchLButtonUp(0, ptBox1);
    // The second click takes row 1 from 1 back to 0; the last value of each event is the new
    // state, not the old one.
    pGrid->DispatchLButtonDown(0, ptBox1);
    pGrid->DispatchLButtonUp(0, ptBox1);
    pGrid->DispatchMouseMove(0, ptBox2);
    pGrid->DispatchLButtonDown(0, ptBox2);
    pGrid->DispatchLButtonUp(0, ptBox2);
    pGrid->DispatchLButtonUp(0, CPoint(60, 125));  // a release beside the box
    EXPECT_EQ((EventList{{DUIMSG_CHECKCHANGE, 1, 1}, {DUIMSG_CHECKCHANGE, 1, 0}, {DUIMSG_CHECKCHANGE, 2, 1}}), Events());
    EXPECT_EQ(1, pGrid->GetRowInfo(2)->nCheck) << "\"2\" was unchecked";
    pGrid->DispatchLButtonDblClk(0, ptBox1);
    EXPECT_EQ(3u, Events().size()) << "a double click on a box sends nothing";
}

TEST_F(GridInputTest, PressesFollowTheKeepDownRowRule)
{
    struct Case {
        LPCWSTR lpszDownRow;
        int nDownAfter;
        int nHotAfter;
    };
    // With down-row 0 the pressed row stays hot and no down row is kept. With 1 it becomes the
    // down row and gives up its hot state, so in neither case do both indexes name row 1.
    for (const Case& c : {Case{L"0", -1, 1}, Case{L"1", 1, -1}}) {
        RowEventDialog owner;
        CDuiGridCtrl* pGrid = Grid(CString(L"down-row='") + c.lpszDownRow + L"'", 3, owner);
        const CPoint point(150, 75);
        pGrid->DispatchMouseMove(0, point);
        pGrid->DispatchLButtonDown(0, point);
        pGrid->DispatchLButtonUp(0, point);
        EXPECT_EQ(c.nDownAfter, pGrid->GetDownRow()) << c.lpszDownRow;
        EXPECT_EQ(c.nHotAfter, pGrid->GetHoverRow()) << c.lpszDownRow;
        // The second press lands one pixel away on the same row. A kept-down row does not swallow
        // it: the parent gets another DUIMSG_PRESS for row 1, cell 1.
        pGrid->DispatchMouseMove(0, point + CPoint(1, 0));
        pGrid->DispatchLButtonDown(0, point + CPoint(1, 0));
        EXPECT_EQ((EventList{{DUIMSG_PRESS, 1, 1}, {DUIMSG_PRESS, 1, 1}}), Events(owner))
            << "pressed twice, sent twice: " << c.lpszDownRow;
        EXPECT_EQ(c.nHotAfter, pGrid->GetHoverRow()) << "over the down row the hot row stays -1";
    }
}

TEST_F(GridInputTest, DoubleAndRightClicksReportRowAndCell)
{
    CDuiGridCtrl* pGrid = Grid(L"", 3);
    pGrid->DispatchMouseMove(0, CPoint(50, 125));
    pGrid->DispatchLButtonDblClk(0, CPoint(50, 125));
    pGrid->DispatchRButtonDown(0, CPoint(150, 125));
    pGrid->DispatchRButtonUp(0, CPoint(150, 125));
    pGrid->DispatchMouseMove(0, CPoint(300, 25));
    pGrid->DispatchLButtonDown(0, CPoint(300, 25));  // right of the cells: no cell
    pGrid->DispatchLButtonDblClk(0, CPoint(50, 190));  // below the rows
    // Each tuple holds the message, the row and the cell. The last click, at y 190, is past the
    // rows' end at 150 and adds nothing, while x 300 still counts as row 0.
    EXPECT_EQ((EventList{{DUIMSG_LDBLCLK, 2, 0}, {DUIMSG_RDOWN, 2, 1}, {DUIMSG_RUP, 2, 1}, {DUIMSG_PRESS, 0, -1}}),
              Events());
}

TEST_F(GridInputTest, APressOnALinkCellQueuesItsActionAfterTheEvent)
{
    CDuiGridCtrl* pGrid = Grid(L"name='grid.links'", 2);
    // Cell 1 gets a text with an action while cell 0 keeps plain text, so the later press on cell
    // 0 shows that a press alone queues no task.
    pGrid->SetSubItemLink(1, 1, L"主页", L"link:http://example/");
    pGrid->DispatchMouseMove(0, CPoint(150, 75));
    pGrid->DispatchLButtonDown(0, CPoint(150, 75));
    pGrid->DispatchMouseMove(0, CPoint(50, 75));
    pGrid->DispatchLButtonDown(0, CPoint(50, 75));  // the cell without an action
    pGrid->DispatchMouseMove(0, CPoint(300, 75));
    pGrid->DispatchLButtonDown(0, CPoint(300, 75));  // no cell
    EXPECT_EQ((EventList{{DUIMSG_PRESS, 1, 1}, {DUIMSG_PRESS, 1, 0}, {DUIMSG_PRESS, 1, -1}}), Events());
    // Three presses sent three events but leave one task. The assertion ends the test before
    // tasks[0] could be read from an empty vector.
    ASSERT_EQ(1u, services.tasks.size());
    const auto& task = services.tasks[0];
    EXPECT_EQ(pGrid->GetID(), task.uID);
    EXPECT_EQ(static_cast<UINT>(DUIMSG_CLICK), task.uMsg);
    EXPECT_EQ(1u, task.wParam);
    EXPECT_EQ(L"grid.links", task.strName);
    EXPECT_EQ(L"link:http://example/", task.strAction);
    EXPECT_EQ(&dialog, task.pObject) << "the grid's parent, here a dialog";
}

TEST_F(GridInputTest, DraggingAColumnEdgeResizesItAndTheCursorShowsTheEdge)
{
    CDuiGridCtrl* pGrid = Grid(L"modify-column-width='1' header-height='30'", 2);
    const HCURSOR hSizing = ::LoadCursorW(nullptr, IDC_SIZEWE);
    const HCURSOR hArrow = ::LoadCursorW(nullptr, IDC_ARROW);
    // The edge between columns 0 and 1 is at x 100. One pixel beside it still counts as the edge,
    // x 60 does not, and y 10 lies in the 30-pixel header.
    pGrid->DispatchMouseMove(0, CPoint(101, 10));
    EXPECT_TRUE(pGrid->IsOverColumnEdge());
    EXPECT_EQ(hSizing, pGrid->GetCursor());
    pGrid->DispatchMouseMove(0, CPoint(60, 10));
    EXPECT_FALSE(pGrid->IsOverColumnEdge());
    EXPECT_EQ(hArrow, pGrid->GetCursor());

    pGrid->DispatchMouseMove(0, CPoint(100, 10));
    pGrid->DispatchLButtonDown(MK_LBUTTON, CPoint(100, 10));
    EXPECT_EQ(CDuiGridCtrl::DRAG_DRAGGING, pGrid->GetDragState());
    // Two moves check that steps add up without counting a part twice: 100 to 115 to 130 widens
    // column 0 by 30 in all.
    pGrid->DispatchMouseMove(MK_LBUTTON, CPoint(115, 10));
    pGrid->DispatchMouseMove(MK_LBUTTON, CPoint(130, 10));
    pGrid->DispatchLButtonUp(0, CPoint(130, 10));
    EXPECT_EQ(130, pGrid->GetColumnInfo(0)->nWidth);
    EXPECT_EQ(100, pGrid->GetColumnInfo(1)->nWidth) << "the next column keeps its width";
    EXPECT_EQ(CRect(130, 0, 230, 50), pGrid->GetColumnInfo(1)->rcHeader) << "and moves along";
    // The cell starts at y 0 in spite of the 30-pixel header, because row and cell rectangles are
    // kept in content coordinates, without the header's height or the scroll offset.
    EXPECT_EQ(CRect(130, 0, 230, 50), pGrid->GetSubItem(0, 1)->rcItem);
    EXPECT_EQ(CDuiGridCtrl::DRAG_RELEASED_OVER_EDGE, pGrid->GetDragState());
    EXPECT_TRUE(Events().empty()) << "a drag is no row press";

    // Column 1 now starts at x 130, so an edge at x 10 would make its width 10 - 130 = -120; the
    // drag is refused and the width stays 100.
    pGrid->DragColumnEdge(1, 10);  // would be negative: unchanged
    EXPECT_EQ(100, pGrid->GetColumnInfo(1)->nWidth);
    // There are three columns, so index 7 names none and the call only has to return.
    pGrid->DragColumnEdge(7, 10);
}

TEST_F(GridInputTest, ATruncatedCellShowsItsTooltipOncePerPlace)
{
    CDuiGridCtrl* pGrid = Grid(L"font='font.cell'", 3);
    const CString strLong = L"a title far too long to fit into a hundred pixels";
    pGrid->SetSubItem(0, 0, strLong);
    pGrid->SetSubItem(1, 0, strLong);
    Paint(*pGrid);
    ASSERT_TRUE(pGrid->GetSubItem(0, 0)->bNeedTitleTip);
    ASSERT_FALSE(pGrid->GetSubItem(0, 1)->bNeedTitleTip);
    pGrid->DispatchMouseMove(0, CPoint(40, 25));  // becomes the hot row
    pGrid->DispatchMouseMove(0, CPoint(41, 25));
    pGrid->DispatchMouseMove(0, CPoint(42, 26));
    EXPECT_EQ(1, dialog.nTooltipsShown) << "once for (row 0, column 0)";
    EXPECT_EQ(strLong, dialog.tooltip.strText);
    EXPECT_EQ(CRect(0, 0, 100, 50), dialog.tooltip.rc);
    EXPECT_TRUE(dialog.tooltip.bControlWidth);
    pGrid->DispatchMouseMove(0, CPoint(40, 75));
    pGrid->DispatchMouseMove(0, CPoint(41, 75));
    EXPECT_EQ(2, dialog.nTooltipsShown) << "row 1, column 0";
    const int nCleared = dialog.nTooltipsCleared;
    pGrid->DispatchMouseMove(0, CPoint(150, 75));
    EXPECT_EQ(2, dialog.nTooltipsShown) << "column 1 fits";
    EXPECT_GT(dialog.nTooltipsCleared, nCleared);
    pGrid->DispatchMouseMove(0, CPoint(40, 75));
    EXPECT_EQ(3, dialog.nTooltipsShown) << "back again after another cell";
}

// A page that refills its grid must not leave the old row's tip up: removing the row it stands
// for, or one above it (which moves it), takes the tip down; a row below leaves it.
TEST_F(GridInputTest, RemovingTheRowsUnderAShownTipTakesTheTipDown)
{
    const struct {
        const char* pszWhat;
        int nDelete;  // -1: every row
        bool bCleared;
    } cases[] = {{"cleared", -1, true}, {"its row", 1, true}, {"a row above", 0, true}, {"a row below", 2, false}};
    const CString strLong = L"a title far too long to fit into a hundred pixels";
    for (const auto& c : cases) {
        CDuiGridCtrl* pGrid = Grid(L"font='font.cell'", 3);
        pGrid->SetSubItem(1, 0, strLong);
        Paint(*pGrid);
        pGrid->DispatchMouseMove(0, CPoint(40, 75));
        pGrid->DispatchMouseMove(0, CPoint(41, 75));
        ASSERT_EQ(strLong, dialog.tooltip.strText) << c.pszWhat;
        // The dialog is shared by the four cases, so its counter keeps growing; only the
        // difference from this snapshot tells whether the removal took the tip down.
        const int nCleared = dialog.nTooltipsCleared;
        if (c.nDelete < 0)
            pGrid->ClearRows();
        else
            pGrid->DeleteRow(c.nDelete);
        EXPECT_EQ(c.bCleared, dialog.nTooltipsCleared > nCleared) << c.pszWhat;
    }
}

TEST_F(GridInputTest, TheHotRowFollowsRowsThatMoveUnderAStillPointer)
{
    RowEventDialog owner(true);  // a real window at the screen's origin
    CDuiGridCtrl* pGrid = Grid(L"", 20, owner);
    const CPoint point(150, 75);
    // Moves the system's cursor to a client point without dispatching a move to the grid, so later
    // changes of the hot row come from the rows moving and not from mouse input.
    auto place = [&](CPoint pt) {
        CPoint ptScreen = pt;
        ::ClientToScreen(owner.GetDialogHWnd(), &ptScreen);
        ::SetCursorPos(ptScreen.x, ptScreen.y);
    };
    place(point);
    pGrid->DispatchMouseMove(0, point);
    ASSERT_EQ(1, pGrid->GetHoverRow());

    EXPECT_TRUE(pGrid->DispatchScroll(TRUE, 1, point));  // offset (1000 - 200) x 100 / 1000 = 80
    EXPECT_EQ(3, pGrid->GetHoverRow()) << "y 75 + 80 lies in row 3";
    EXPECT_EQ(1, pGrid->GetRowInfo(3)->nHoverItem) << "and its hot cell too";

    pGrid->GetVScrollBar()->SetScrollPos(500);  // as a dragged bar reports it
    // The test sends the bar's change message itself. The offset becomes 800 x 500 / 1000 = 400,
    // so y 75 shows content y 475, in row 9 (450 to 500).
    pGrid->OnMessage(CDuiPanel::VSCROLL_ID, DUIMSG_VALUECHANGE, 500, 0);
    EXPECT_EQ(9, pGrid->GetHoverRow()) << "offset 400: y 475";

    pGrid->EnsureVisible(0);
    EXPECT_EQ(1, pGrid->GetHoverRow());

    // r1 and r2 move up to indexes 0 and 1, so the hot index stays 1 but names r2; inserting at 0
    // pushes r1 back to index 1. The ids show the difference where the index alone could not.
    pGrid->DeleteRow(0);
    EXPECT_EQ(L"r2", pGrid->GetRowInfo(pGrid->GetHoverRow())->strId) << "the row that moved up under the pointer";
    pGrid->InsertRow(0, L"new");
    EXPECT_EQ(L"r1", pGrid->GetRowInfo(pGrid->GetHoverRow())->strId);

    pGrid->ClearRows();
    EXPECT_EQ(0, pGrid->GetHoverRow()) << "empty: 0";
    EXPECT_EQ(-1, pGrid->GetDownRow());
    // One row ends at y 50 and would miss the pointer at y 75; the second, from 50 to 100, lies
    // under it.
    pGrid->InsertRow(-1, L"a");
    pGrid->InsertRow(-1, L"b");
    EXPECT_EQ(1, pGrid->GetHoverRow()) << "refilled: the row under the pointer";

    place(CPoint(150, 190));  // below the rows
    pGrid->InsertRow(-1, L"c");
    EXPECT_EQ(-1, pGrid->GetHoverRow());
    ::SetCursorPos(0, 0);
}

// A bar moved by the pointer (its thumb dragged, its track clicked, the wheel over it) tells the
// grid where that pointer stands: on the bar, over no row. The system's cursor, parked over a
// row, is not read.
TEST_F(GridInputTest, RowsABarMovesTakeTheirHotRowFromThePointerThatMovedIt)
{
    RowEventDialog owner(true);
    CDuiGridCtrl* pGrid = Grid(L"", 20, owner);
    CDuiScrollVertical* pBar = pGrid->GetVScrollBar();
    const struct {
        const char* pszHow;
        std::function<void()> move;
    } ways[] = {
        {"thumb dragged",
         [&] {
             const CPoint ptFrom = pBar->GetThumbRect().CenterPoint();
             pGrid->DispatchLButtonDown(MK_LBUTTON, ptFrom);
             pGrid->DispatchMouseMove(MK_LBUTTON, CPoint(ptFrom.x, ptFrom.y + 30));
             pGrid->DispatchLButtonUp(0, CPoint(ptFrom.x, ptFrom.y + 30));
         }},
        {"track clicked",
         [&] {
             const CPoint point(pBar->GetThumbRect().CenterPoint().x, pBar->GetThumbRect().bottom + 10);
             pGrid->DispatchLButtonDown(MK_LBUTTON, point);
             pGrid->DispatchLButtonUp(0, point);
         }},
        {"wheel over the bar", [&] { pBar->DispatchScroll(TRUE, 1, pBar->GetRect().CenterPoint()); }},
    };
    for (const auto& way : ways) {
        // Every way starts from position 0 with row 1 hot, so the -1 at the end comes from its own
        // move and not from the way before.
        pBar->SetScrollPos(0);
        pGrid->OnMessage(CDuiPanel::VSCROLL_ID, DUIMSG_VALUECHANGE, 0, 0);
        CPoint ptScreen(150, 75);
        ::ClientToScreen(owner.GetDialogHWnd(), &ptScreen);
        ::SetCursorPos(ptScreen.x, ptScreen.y);
        pGrid->DispatchMouseMove(0, CPoint(150, 75));
        ASSERT_EQ(1, pGrid->GetHoverRow()) << way.pszHow;
        way.move();
        EXPECT_GT(pBar->GetScrollPos(), 0) << way.pszHow;
        EXPECT_EQ(-1, pGrid->GetHoverRow()) << way.pszHow;
    }
    ::SetCursorPos(0, 0);
}

TEST_F(GridInputTest, AStillPointerOverTheDownRowLeavesNoHotRow)
{
    RowEventDialog owner(true);
    CDuiGridCtrl* pGrid = Grid(L"down-row='1'", 20, owner);
    CPoint ptScreen(150, 75);
    ::ClientToScreen(owner.GetDialogHWnd(), &ptScreen);
    ::SetCursorPos(ptScreen.x, ptScreen.y);
    pGrid->DispatchMouseMove(0, CPoint(150, 75));
    pGrid->DispatchLButtonDown(0, CPoint(150, 75));
    ASSERT_EQ(1, pGrid->GetDownRow());
    // The step moves the content by 80, so y 75 shows content y 155 in row 3, which is not the
    // down row and may be hot. The step back puts row 1 under the pointer again; as the down row
    // it does not turn hot.
    pGrid->DispatchScroll(TRUE, 1, CPoint(150, 75));
    EXPECT_EQ(3, pGrid->GetHoverRow());
    pGrid->DispatchScroll(TRUE, 0, CPoint(150, 75));
    EXPECT_EQ(-1, pGrid->GetHoverRow()) << "back over the down row";
    ::SetCursorPos(0, 0);
}

// Without a readable cursor the row under the pointer is not known after rows moved, so there
// is no hot row; a wheel step brings its own point, and the hot row is the row now under it.
TEST_F(GridInputTest, RowsThatMoveWhereThePointerCannotBeReadLeaveNoHotRow)
{
    struct Case {
        const char* pszWhat;
        void (*move)(CDuiGridCtrl& grid);
        int nHotAfter;
    };
    const Case cases[] = {
        {"a row inserted above", [](CDuiGridCtrl& grid) { grid.InsertRow(0, L"new"); }, -1},
        {"a row deleted above", [](CDuiGridCtrl& grid) { grid.DeleteRow(0); }, -1},
        {"a wheel step", [](CDuiGridCtrl& grid) { grid.DispatchScroll(TRUE, 1, CPoint(150, 75)); }, 3},
    };
    for (const Case& c : cases) {
        RowEventDialog owner;  // no window: the pointer's place cannot be read
        CDuiGridCtrl* pGrid = Grid(L"", 20, owner);
        pGrid->DispatchMouseMove(0, CPoint(150, 75));
        ASSERT_EQ(1, pGrid->GetHoverRow()) << c.pszWhat;
        // Inserting or deleting at 0 shifts the rows, so a kept index 1 would name another row
        // than before. The wheel step brings its point along, and 75 + 80 = 155 gives row 3.
        c.move(*pGrid);
        EXPECT_EQ(c.nHotAfter, pGrid->GetHoverRow()) << c.pszWhat << ": row 1 is not the row under the pointer any more";
    }
}

}  // namespace
