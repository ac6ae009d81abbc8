// Grid layout, scrolling and drawing: column and row geometry, scroll offsets, EnsureVisible,
// and the pixels of bands, check boxes, separators, header and background in a 32-bit DIB.
// The rows carry no text here, so no glyph lands on a pixel a test reads.
#include <afxwin.h>

#include <gtest/gtest.h>

#include "DuiScrollHorizontal.h"
#include "DuiScrollVertical.h"
#include "GridTestKit.h"

using namespace GridTest;

namespace {

// The fixture's grids are drawn into a memory surface, then checked by pixels and rectangles. Rows
// are 50 pixels high and a scroll bar's strip is 8 pixels wide; many expected numbers follow from
// these two sizes and the grid's pos.
class GridPaintTest : public ::testing::Test {
protected:
    void SetUp() override { CountingControl::Reset(); }

    // A grid of nRows rows without text under the given attributes and columns.
    CDuiGridCtrl* Grid(const CString& strAttributes, const CString& strColumns, int nRows)
    {
        CDuiGridCtrl* pGrid = LoadGrid(dialog, L"<gridctrl " + strAttributes + L">" + strColumns + L"</gridctrl>");
        for (int i = 0; i < nRows; ++i) pGrid->InsertRow(-1, L"r");
        return pGrid;
    }
    void Move(CDuiGridCtrl& grid, CPoint point) { grid.DispatchMouseMove(0, point); }
    // A counting control hosted in the first cell of every row, 5 pixels below the cell's top.
    std::vector<CountingControl*> HostCounters(CDuiGridCtrl& grid)
    {
        std::vector<CountingControl*> controls;
        for (int i = 0; i < grid.GetRowCount(); ++i) {
            auto* pControl = new CountingControl(nullptr, nullptr);
            pControl->SetPosString(L"0,5,20,40");
            EXPECT_TRUE(grid.AddSubItemControl(i, 0, pControl));
            controls.push_back(pControl);
        }
        return controls;
    }

    GridSkin skin;
    FakeDialog dialog;
};

// Mixes each channel in whole percent, where nOpacityPercent is the share of crBack, not of
// crOver. Integer division drops fractions: blue 200 under white at 70 gives (200 x 70 + 255 x 30)
// / 100 = 216.
COLORREF Blend(COLORREF crBack, COLORREF crOver, int nOpacityPercent)
{
    auto mix = [nOpacityPercent](int nBack, int nOver) { return (nBack * nOpacityPercent + nOver * (100 - nOpacityPercent)) / 100; };
    return RGB(mix(GetRValue(crBack), GetRValue(crOver)), mix(GetGValue(crBack), GetGValue(crOver)),
               mix(GetBValue(crBack), GetBValue(crOver)));
}

const CString kNoTitleColumns = L"<column title='' width='100'/><column title='' width='100'/><column title=''/>";

TEST_F(GridPaintTest, ARestColumnFillsTheControlAndTheBarsFollowTheContent)
{
    CDuiGridCtrl* pGrid = Grid(L"pos='0,0,788,300'", Columns({100, 100, 100, -1}), 3);
    // The rest column gets what the fixed ones leave, 788 - 3 x 100 = 488, which makes the total
    // exactly the control's width.
    EXPECT_EQ(488, pGrid->GetColumnDisplayWidth(3));
    EXPECT_EQ(788, pGrid->GetTotalColumnWidth());
    EXPECT_FALSE(pGrid->GetHScrollBar()->GetVisible()) << "788 is not less than 788";
    // The row is 780 wide, not 788: the 8-pixel strip of the vertical bar stays reserved even
    // while the bar is hidden.
    EXPECT_EQ(CRect(0, 100, 780, 150), pGrid->GetRowInfo(2)->rcRow);
    EXPECT_FALSE(pGrid->GetVScrollBar()->GetVisible()) << "three rows fit";

    // Both directions overflow here: 400 pixels of columns in 300, and 3 x 50 = 150 of rows in
    // 120. The horizontal bar is 8 high and stops at x 292, short of the vertical bar's strip.
    CDuiGridCtrl* pWide = Grid(L"pos='0,0,300,120'", Columns({200, 200}), 3);
    EXPECT_TRUE(pWide->GetHScrollBar()->GetVisible());
    EXPECT_EQ(400, pWide->GetHScrollBar()->GetScrollMaxRange());
    EXPECT_EQ(CRect(0, 112, 292, 120), pWide->GetHScrollBar()->GetRect());
    EXPECT_TRUE(pWide->GetVScrollBar()->GetVisible());
    EXPECT_EQ(150, pWide->GetVScrollBar()->GetScrollMaxRange());
}

TEST_F(GridPaintTest, ScrollOffsetsAndVisibleRowsFollowTheBar)
{
    struct Case {
        int nPos;
        int nTop, nFirst, nLast;
    };
    // Twenty rows are 1000 pixels in a view of 300, so the offset is 700 x position / 1000.
    // Position 530 gives 371: first row 371 / 50 = 7, last (371 + 300) / 50 = 13. At position 1000
    // the last would come to 1000 / 50 = 20 and is held at 19.
    const Case cases[] = {{0, 0, 0, 6}, {530, 371, 7, 13}, {1000, 700, 14, 19}};
    CDuiGridCtrl* pGrid = Grid(L"pos='0,0,400,300'", Columns({100}), 20);
    Surface surface(400, 300);
    for (const Case& c : cases) {
        pGrid->GetVScrollBar()->SetScrollPos(c.nPos);
        pGrid->UpdateControl(TRUE);
        surface.Draw(*pGrid);
        EXPECT_EQ(c.nTop, pGrid->GetVirtualTop()) << c.nPos;
        EXPECT_EQ(c.nFirst, pGrid->GetFirstViewRow()) << c.nPos;
        EXPECT_EQ(c.nLast, pGrid->GetLastViewRow()) << c.nPos;
    }
}

TEST_F(GridPaintTest, EnsureVisibleScrollsARowIntoView)
{
    CDuiGridCtrl* pGrid = Grid(L"pos='0,0,400,300'", Columns({100}), 20);
    Surface surface(400, 300);
    surface.Draw(*pGrid);
    EXPECT_TRUE(pGrid->EnsureVisible(3));
    EXPECT_EQ(0, pGrid->GetVScrollBar()->GetScrollPos()) << "already in view";
    // The expected values are bar positions, not offsets: position 300 makes an offset of 700 x
    // 300 / 1000 = 210. From there row 2, at 100 to 150, is above the view and its own top becomes
    // the position.
    pGrid->EnsureVisible(10);
    EXPECT_EQ(300, pGrid->GetVScrollBar()->GetScrollPos()) << "50 x (10 + 2 - 6)";
    pGrid->EnsureVisible(2);
    EXPECT_EQ(100, pGrid->GetVScrollBar()->GetScrollPos()) << "above the view: its own top";
    pGrid->EnsureVisible(0);
    EXPECT_EQ(0, pGrid->GetVScrollBar()->GetScrollPos()) << "back to the top before a refill";
}

TEST_F(GridPaintTest, TheProgressBandCoversItsShareOfTheView)
{
    CDuiGridCtrl* pGrid = Grid(L"pos='0,0,788,200'", Columns({100, 100, 100, -1}), 2);
    pGrid->GetRowInfo(0)->nProgress = 50;
    Surface surface(788, 200);
    surface.Draw(*pGrid);
    surface.Save(L"grid_progress");
    // The band is half of the 780-pixel row and ends at x 390, so one pixel just inside and one
    // just outside that edge are read.
    EXPECT_TRUE(VxTest::ColorNear(RGB(205, 255, 205), surface.Pixel(389, 25))) << std::hex << surface.Pixel(389, 25);
    EXPECT_TRUE(VxTest::ColorNear(RGB(255, 255, 255), surface.Pixel(391, 25))) << "390 of 780 pixels";
    EXPECT_TRUE(VxTest::ColorNear(RGB(255, 255, 255), surface.Pixel(10, 75))) << "progress 0 shows none";
}

TEST_F(GridPaintTest, TheCheckBoxSitsByTheVerticalAlignment)
{
    struct Case {
        LPCWSTR lpszValign;
        int nOffset;
    };
    // The box is 20 pixels high in a 50-pixel row. In row 1 it covers y 53 to 73 with top and 66
    // to 86 with middle, which is one pixel lower than (50 - 20) / 2 = 15 would put it.
    for (const Case& c : {Case{L"top", 3}, Case{L"middle", 16}}) {
        CDuiGridCtrl* pGrid = Grid(CString(L"pos='0,0,300,200' img-check='skins\\check.png' valign='") + c.lpszValign + L"'",
                                   Columns({100}), 2);
        pGrid->GetRowInfo(1)->nCheck = 0;
        Surface surface(300, 200);
        surface.Draw(*pGrid);
        EXPECT_EQ(CRect(0, 50 + c.nOffset, 20, 70 + c.nOffset), pGrid->GetRowInfo(1)->rcCheck) << c.lpszValign;
        // One pixel inside the box's top edge and one above it are read, so a box drawn two pixels
        // off fails even if its rectangle is right.
        EXPECT_TRUE(VxTest::ColorNear(CheckFrameColors()[0], surface.Pixel(10, 50 + c.nOffset + 1))) << c.lpszValign;
        EXPECT_TRUE(VxTest::ColorNear(RGB(255, 255, 255), surface.Pixel(10, 50 + c.nOffset - 1))) << c.lpszValign;
        EXPECT_TRUE(pGrid->GetRowInfo(0)->rcCheck.IsRectEmpty()) << "no box, no rectangle";
    }
}

TEST_F(GridPaintTest, TheCheckFrameShowsStateAndHover)
{
    CDuiGridCtrl* pGrid = Grid(L"pos='0,0,300,260' img-check='skins\\check.png' valign='middle'", Columns({100}), 4);
    const int checks[] = {0, 1, 2, 1};
    for (int i = 0; i < 4; ++i) pGrid->GetRowInfo(i)->nCheck = checks[i];
    // x 150 is right of the only column, yet the row is hot and its box takes the hot frame: the
    // pointer need not be on the box.
    Move(*pGrid, CPoint(150, 25));  // row 0: hot and unchecked
    Surface surface(300, 260);
    surface.Draw(*pGrid);
    surface.Save(L"grid_check_frames");
    // The frames read in this test are 0 unchecked, 1 unchecked and hot, 2 checked, 4 checked and
    // hot. A box covers 16 to 36 of its row, so y 25 is inside it.
    const int expected[] = {1, 2, 0, 2};  // hot unchecked, checked, "2" is unchecked, checked
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(VxTest::ColorNear(CheckFrameColors()[expected[i]], surface.Pixel(10, i * 50 + 25))) << i;

    Move(*pGrid, CPoint(150, 175));  // row 3: hot and checked
    surface.Draw(*pGrid);
    EXPECT_TRUE(VxTest::ColorNear(CheckFrameColors()[4], surface.Pixel(10, 175)));
    EXPECT_TRUE(VxTest::ColorNear(CheckFrameColors()[0], surface.Pixel(10, 25))) << "row 0 no longer hot";
}

TEST_F(GridPaintTest, SeparatorsRunBetweenRowsAndThroughTheColumns)
{
    struct Case {
        LPCWSTR lpszAttributes;
        CPoint point;
        COLORREF crExpected;
        const char* pszWhat;
    };
    // Row 0 ends at y 50 and column 0 at x 100, so the points lie at or just past those edges. The
    // second and third cases bracket the picture's height; the last two read the same pixel with
    // column-sep on and left out.
    const Case cases[] = {
        {L"crsep='C86400'", CPoint(150, 50), kRowSeparatorColor, "a line in crsep below each row"},
        {L"img-sep='skins\\sep.png'", CPoint(150, 51), kRowSeparatorColor, "the picture, two pixels high"},
        {L"img-sep='skins\\sep.png'", CPoint(150, 52), RGB(255, 255, 255), "nothing below it"},
        {L"column-sep='1' img-colsep='skins\\colsep.png'", CPoint(101, 70), kColumnSeparatorColor,
         "right of column 0, through the rows"},
        {L"img-colsep='skins\\colsep.png'", CPoint(101, 70), RGB(255, 255, 255), "not through the rows when off"},
    };
    for (const Case& c : cases) {
        CDuiGridCtrl* pGrid = Grid(CString(L"pos='0,0,300,200' ") + c.lpszAttributes, kNoTitleColumns, 3);
        Surface surface(300, 200);
        surface.Draw(*pGrid);
        EXPECT_TRUE(VxTest::ColorNear(c.crExpected, surface.Pixel(c.point.x, c.point.y)))
            << c.pszWhat << ": " << std::hex << surface.Pixel(c.point.x, c.point.y);
    }
}

TEST_F(GridPaintTest, TheHeaderStaysWhileTheRowsScrollUnderIt)
{
    CDuiGridCtrl* pGrid = Grid(L"pos='0,0,300,300' header-height='30' img-header='skins\\header.png'", kNoTitleColumns, 20);
    for (int i = 0; i < 20; i += 2) pGrid->GetRowInfo(i)->nProgress = 100;  // even rows banded
    Surface surface(300, 300);
    surface.Draw(*pGrid);
    EXPECT_TRUE(VxTest::ColorNear(kHeaderColor, surface.Pixel(50, 15)));
    EXPECT_TRUE(VxTest::ColorNear(RGB(205, 255, 205), surface.Pixel(50, 40))) << "row 0";

    // The header leaves 270 pixels for 1000 pixels of rows, hence the 730. A pixel at y shows
    // content y - 30 + 73, so 35 shows 78 and 60 shows 103.
    pGrid->GetVScrollBar()->SetScrollPos(100);  // offset 730 x 100 / 1000 = 73
    pGrid->UpdateControl(TRUE);
    surface.Draw(*pGrid);
    surface.Save(L"grid_header_scrolled");
    EXPECT_EQ(73, pGrid->GetVirtualTop());
    EXPECT_TRUE(VxTest::ColorNear(kHeaderColor, surface.Pixel(50, 15))) << "the header did not move";
    // y 29 is the header's last line, where a row scrolled up over the header would show first.
    EXPECT_TRUE(VxTest::ColorNear(kHeaderColor, surface.Pixel(50, 29)));
    EXPECT_TRUE(VxTest::ColorNear(RGB(255, 255, 255), surface.Pixel(50, 35))) << "content y 78: row 1";
    EXPECT_TRUE(VxTest::ColorNear(RGB(205, 255, 205), surface.Pixel(50, 60))) << "content y 103: row 2";
}

TEST_F(GridPaintTest, TheParentShowsBlendedUnderRowsAndPlainBelowThem)
{
    const COLORREF crParent = RGB(0, 0, 200);
    CDuiGridCtrl* pGrid = Grid(L"pos='0,0,300,300'", L"<column title='' width='100'/>", 1);
    Surface surface(300, 300, crParent);
    surface.Draw(*pGrid);
    surface.Save(L"grid_background");
    // Red and green come to 255 x 30 / 100 = 76 and blue to 216. The tolerance of 3 leaves room
    // for rounding in the drawing, while the untouched parent below must match exactly.
    const COLORREF crRows = Blend(crParent, RGB(255, 255, 255), 70);
    EXPECT_TRUE(VxTest::ColorNear(crRows, surface.Pixel(50, 25), 3)) << std::hex << surface.Pixel(50, 25);
    EXPECT_TRUE(VxTest::ColorNear(crRows, surface.Pixel(200, 25), 3)) << "right of the last column: the rows' background";
    EXPECT_EQ(crParent, surface.Pixel(50, 60)) << "below the last row: the parent";
    EXPECT_EQ(crParent, surface.Pixel(50, 290));
    EXPECT_EQ(crParent, surface.Pixel(295, 25)) << "the vertical bar's strip is not copied over";
}

TEST_F(GridPaintTest, HostedControlsShowWhileAnyOfThemIsInsideTheRows)
{
    CDuiGridCtrl* pGrid = Grid(L"pos='0,0,300,120'", Columns({100}), 10);
    const std::vector<CountingControl*> controls = HostCounters(*pGrid);
    Surface surface(300, 120);
    surface.Draw(*pGrid);
    // A pos from 5 to 40 comes out at 6 to 41 of the row, so control i covers 50 x i + 6 to 50 x i
    // + 41. Control 2 runs from 106 to 141, past the grid's bottom at 120.
    EXPECT_EQ(CRect(0, 6, 20, 41), controls[0]->GetRect()) << "placed by its pos in the cell";
    EXPECT_TRUE(controls[0]->GetVisible());
    EXPECT_TRUE(controls[1]->GetVisible());
    EXPECT_TRUE(controls[2]->GetVisible()) << "partly below the grid's bottom: shown, cut there";
    EXPECT_EQ(CRect(0, 106, 20, 120), controls[2]->GetShownPart());
    // An empty shown part means uncut, not hidden; visibility is a separate flag.
    EXPECT_TRUE(controls[0]->GetShownPart().IsRectEmpty()) << "wholly inside: not cut";
    for (int i = 3; i < 10; ++i) EXPECT_FALSE(controls[i]->GetVisible()) << "out of view: " << i;

    pGrid->GetVScrollBar()->SetScrollPos(50);  // offset (500 - 120) x 50 / 500 = 38
    pGrid->UpdateControl(TRUE);
    surface.Draw(*pGrid);
    // At offset 38 this control lies from 6 - 38 = -32 to 41 - 38 = 3, so three pixels of it
    // remain in view.
    EXPECT_TRUE(controls[0]->GetVisible()) << "partly above the rows: shown, cut there";
    EXPECT_EQ(CRect(0, 0, 20, 3), controls[0]->GetShownPart());
    EXPECT_TRUE(controls[1]->GetVisible());
    EXPECT_TRUE(controls[2]->GetVisible()) << "scrolled fully into view";
    EXPECT_TRUE(controls[2]->GetShownPart().IsRectEmpty());
    EXPECT_EQ(CRect(0, 68, 20, 103), controls[2]->GetRect());

    // Repainting without change asks no control to change its visibility.
    for (CountingControl* pControl : controls) pControl->nVisibleCalls = 0;
    pGrid->UpdateControl(TRUE);
    surface.Draw(*pGrid);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(0, controls[i]->nVisibleCalls) << i;
}

// A paint walks the grid's own children and the controls of the rows in view only. Whatever
// comes or goes between two paints, own children or hosted ones, the next paint and the
// invalidations before it find every child that shows, and none that went.
TEST_F(GridPaintTest, ChildrenThatCameOrWentBetweenPaintsAreFoundOrForgotten)
{
    const struct {
        const char* pszWhat;
        int nRow;  // the row whose control goes, or -1
        bool bRemoveRow;
        bool bRemoveOwn;
    } changes[] = {
        {"an own child added", -1, false, false},
        {"an own child removed", -1, false, true},
        {"a shown row's control removed", 0, false, false},
        {"a shown row deleted", 1, true, false},
    };
    for (const auto& change : changes) {
        CDuiGridCtrl* pGrid = Grid(L"pos='0,0,300,120'", Columns({100}), 40);
        const std::vector<CountingControl*> hosted = HostCounters(*pGrid);
        auto* pOwn = new CountingControl(nullptr, pGrid);
        pOwn->SetPosString(L"200,10,240,30");
        pGrid->AddControl(pOwn);
        pGrid->RecalcPosition();
        Surface surface(300, 120);
        // This paint comes before the change, so the grid has already drawn its former children
        // when one of them comes or goes.
        surface.Draw(*pGrid);

        CountingControl* pLate = nullptr;
        if (change.nRow < 0 && !change.bRemoveOwn) {
            pLate = new CountingControl(nullptr, pGrid);
            pLate->SetPosString(L"250,10,280,30");
            pGrid->AddControl(pLate);
            pGrid->RecalcPosition();
        } else if (change.bRemoveOwn) {
            ASSERT_TRUE(pGrid->RemoveControl(pOwn));
            pOwn = nullptr;
        } else if (change.bRemoveRow) {
            ASSERT_TRUE(pGrid->DeleteRow(change.nRow));
        } else {
            pGrid->RemoveHostedControl(hosted[change.nRow]);
        }
        // Wheel steps: the rows moved, the controls that may show are told, then a paint; each
        // step is checked by what shows after it.
        for (const UINT uDirection : {1u, 1u, 0u}) {
            for (CountingControl* pControl : hosted) pControl->nDraws = 0;
            if (pOwn != nullptr) pOwn->nDraws = 0;
            if (pLate != nullptr) pLate->nDraws = 0;
            // Direction 1 scrolls down and 0 up, so the third step brings rows back towards the
            // place they left.
            pGrid->DispatchScroll(TRUE, uDirection, CPoint(50, 50));
            pGrid->SetCacheValid(FALSE);
            surface.Draw(*pGrid);
            surface.Draw(*pGrid);
            if (pOwn != nullptr) {
                EXPECT_EQ(2, pOwn->nDraws) << change.pszWhat;
            }
            if (pLate != nullptr) {
                EXPECT_EQ(2, pLate->nDraws) << change.pszWhat;
            }
            // The controls shown now are those with any part inside the rows at the new offset, where
            // their rows put them, and these paints drew them.
            int nShown = 0;
            // After a row is deleted the indexes have moved, so the controls are taken from the
            // rows themselves and not from hosted.
            for (int i = 0; i < pGrid->GetRowCount(); ++i) {
                // The row's rectangle is in content coordinates, so the header is added and the
                // offset subtracted. At an offset of 38 without a header, row 3 would start at 112
                // and its control at 118; two pixels above the bottom at 120 are enough to count
                // as inside.
                const int nRowTop =
                    pGrid->GetRowInfo(i)->rcRow.top + pGrid->GetHeaderHeight() - pGrid->GetVirtualTop();
                const CRect rcPlace(0, nRowTop + 6, 20, nRowTop + 41);
                const BOOL bInside = rcPlace.bottom > pGrid->GetHeaderHeight() && rcPlace.top < 120;
                for (CControlBase* pControl : pGrid->GetRowInfo(i)->vecItems[0].vecControl) {
                    EXPECT_EQ(bInside, pControl->GetVisible()) << change.pszWhat << ", row " << i;
                    if (!pControl->GetVisible()) continue;
                    ++nShown;
                    EXPECT_TRUE(rcPlace == pControl->GetRect()) << change.pszWhat << ", row " << i;
                    EXPECT_GE(static_cast<CountingControl*>(pControl)->nDraws, 1) << change.pszWhat << ", row " << i;
                }
            }
            // Without this a step in which no control shows could pass, since the place and draw
            // checks above run for visible controls only.
            EXPECT_GE(nShown, 1) << change.pszWhat;
        }
    }
}

}  // namespace
