// Scroll bars: page and thumb geometry, the setters containers use, thumb drag, track clicks,
// arrows and the wheel with the positions they report, the looks by thumb state, attributes.
#include <gtest/gtest.h>

#include "ControlColours.h"
#include "DuiScrollHorizontal.h"
#include "DuiScrollVertical.h"
#include "ImageButton.h"
#include "InputControlsTestKit.h"

using namespace InputControlsTest;

namespace {

constexpr UINT kBarID = 9;

bool IsBlack(COLORREF cr) { return GetRValue(cr) < 40 && GetGValue(cr) < 40 && GetBValue(cr) < 40; }

// The positions the bar reported with DUIMSG_VALUECHANGE, in order.
std::vector<int> ReportedPositions(const FakeDialog& dialog)
{
    std::vector<int> positions;
    for (const ControlTest::Event& event : dialog.reports) {
        if (event.uID == kBarID && event.uMsg == DUIMSG_VALUECHANGE) {
            // EXPECT and not ASSERT, because an ASSERT returns without a value and doesn't compile
            // in a function that returns a vector. A failure here is charged to the calling test,
            // which goes on.
            EXPECT_EQ(0, event.lParam);
            positions.push_back(static_cast<int>(event.wParam));
        }
    }
    return positions;
}

// A move to the point, then a press and a release there, as a window delivers them.
void ClickAt(CControlBase& control, CPoint point)
{
    control.DispatchMouseMove(0, point);
    control.DispatchLButtonDown(0, point);
    control.DispatchLButtonUp(0, point);
}

class ScrollBarTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_pSkin = new Skin; }
    static void TearDownTestSuite()
    {
        delete s_pSkin;
        s_pSkin = nullptr;
    }

    // Tests that take this default work their pixel figures from a 20 by 200 track, so another
    // size would break them.
    CDuiScrollVertical* AddVertical(CRect rc = CRect(0, 0, 20, 200))
    {
        return AddTo<CDuiScrollVertical>(dialog, kBarID, rc);
    }

    static inline Skin* s_pSkin = nullptr;
    FakeDialog dialog;
};

// ---- Geometry ----------------------------------------------------------------------------------

TEST_F(ScrollBarTest, PageAndThumbFollowLengthMaximumAndPage)
{
    struct Case {
        const char* pszWhat;
        int nLength, nMax, nPage;
        int nExpectedPage;
        BOOL bAuto;
        int nThumbLength;
        BOOL bActive;
    };
    // With a page of 0 the bar works out its own: 80 x 10 is below 1000, so 1000 / 10 = 100, while
    // for 500 it takes the length, 80. The thumb is length x page / maximum, as in 400 x 500 /
    // 1000 = 200. A short one is raised to 100 or to the length less 50, whichever is smaller, but
    // not under 10: 120 x 40 / 300 = 16 becomes 70, and 55 - 50 = 5 becomes 10.
    const Case cases[] = {
        {"length x 10 below the maximum: a tenth of it", 80, 1000, 0, 100, TRUE, 30, TRUE},
        {"otherwise the length itself", 80, 500, 0, 80, TRUE, 30, TRUE},
        {"a short thumb on a long track is drawn 100 long", 300, 750, 100, 100, FALSE, 100, TRUE},
        {"on a track of 120 it is the track less 50", 120, 300, 40, 40, FALSE, 70, TRUE},
        {"a long page keeps its proportion", 400, 1000, 500, 500, FALSE, 200, TRUE},
        {"a track under 50 keeps a usable thumb", 40, 1000, 100, 100, FALSE, 10, TRUE},
        {"a track of 55 too", 55, 1000, 100, 100, FALSE, 10, TRUE},
        {"a page as long as the maximum: inactive", 200, 300, 300, 300, FALSE, 200, FALSE},
        {"maximum 0: inactive, no thumb", 200, 0, 0, 200, TRUE, 0, FALSE},
        {"a negative maximum: inactive, no thumb", 200, -5, 10, 10, FALSE, 0, FALSE},
    };
    for (const Case& c : cases) {
        FakeDialog local;
        auto* pBar = AddTo<CDuiScrollVertical>(local, kBarID, CRect(0, 0, 20, c.nLength));
        // The arguments are maximum, position, page and row length. Zeros for the last two leave
        // both as they were, so the page under test is set by the next call.
        pBar->SetScrollInfo(c.nMax, 0, 0, 0);
        pBar->SetScrollSize(c.nPage);
        EXPECT_EQ(c.nExpectedPage, pBar->GetPageRange()) << c.pszWhat;
        EXPECT_EQ(c.bAuto, pBar->GetAutoPage()) << c.pszWhat;
        EXPECT_EQ(c.bActive, pBar->GetScrollActive()) << c.pszWhat;
        EXPECT_EQ(c.nThumbLength, pBar->GetThumbRect().Height()) << c.pszWhat;
        if (c.nThumbLength > 0) {
            EXPECT_EQ(CRect(0, 0, 20, c.nThumbLength), pBar->GetThumbRect()) << c.pszWhat;
        }
    }
}

TEST_F(ScrollBarTest, TheThumbStaysOnTheTrackForAnyPosition)
{
    auto* pBar = AddVertical();
    pBar->SetScrollInfo(1000, 0, 100, 0);  // thumb 100 on a 200 track: 100 pixels to travel
    struct Case {
        int nPos;
        int nTop;
    };
    // The top is travel x position / maximum, as in 100 x 500 / 1000 = 50, kept within 0 and 100.
    // Only the drawing is limited: 5000 and -300 remain as the stored position.
    const Case cases[] = {{0, 0}, {500, 50}, {1000, 100}, {5000, 100}, {-300, 0}};
    for (const Case& c : cases) {
        pBar->SetScrollPos(c.nPos);
        EXPECT_EQ(c.nPos, pBar->GetScrollPos());  // stored as given
        EXPECT_EQ(CRect(0, c.nTop, 20, c.nTop + 100), pBar->GetThumbRect()) << c.nPos;
    }
    EXPECT_TRUE(ReportedPositions(dialog).empty());  // setters are silent
}

TEST_F(ScrollBarTest, ASkinPageIsKeptWhenTheRangeChangesAndAWorkedOutOneFollowsIt)
{
    struct Case {
        const char* pszWhat;
        LPCWSTR lpszXml;
        int nNewMax;
        int nExpectedPage;
        BOOL bAuto;
    };
    // The new maximum makes the difference: for 5000 the worked-out page is 5000 / 10 = 500, as
    // 200 x 10 is below it, and for 1500 it is the length, 200. A page of 0 in the skin counts as
    // none given.
    const Case cases[] = {
        {"pagerange from the skin", L"<c pagerange='50' maxrange='1000' pos='0,0,20,200'/>", 5000, 50, FALSE},
        {"pagerange after pos", L"<c maxrange='1000' pos='0,0,20,200' pagerange='50'/>", 5000, 50, FALSE},
        {"no pagerange", L"<c maxrange='1000' pos='0,0,20,200'/>", 5000, 500, TRUE},
        {"pagerange 0", L"<c pagerange='0' maxrange='1000' pos='0,0,20,200'/>", 1500, 200, TRUE},
    };
    for (const Case& c : cases) {
        FakeDialog local;
        auto* pBar = AddTo<CDuiScrollVertical>(local);
        LoadXml(*pBar, c.lpszXml);
        pBar->SetScrollRange(c.nNewMax);
        EXPECT_EQ(c.nExpectedPage, pBar->GetPageRange()) << c.pszWhat;
        EXPECT_EQ(c.bAuto, pBar->GetAutoPage()) << c.pszWhat;
    }

    // A worked-out page follows the bar's length once it is laid out.
    auto* pBar = AddTo<CDuiScrollVertical>(dialog);
    // Without pos the bar has no length yet at loading, so the page can only settle at SetRect: 80
    // x 10 isn't below 500, which gives the length, 80.
    LoadXml(*pBar, L"<c maxrange='500'/>");
    pBar->SetRect(CRect(0, 0, 20, 80));
    EXPECT_EQ(80, pBar->GetPageRange());
}

// ---- Setters and rows --------------------------------------------------------------------------

TEST_F(ScrollBarTest, ScrollRowsStaysWithinTheRangeAndIsSilent)
{
    struct Case {
        int nPos, nRows, nRow, nMax;
        int nExpected;
        BOOL bChanged;
    };
    // The target is position + rows x row length, held within 0 and the maximum: 350 + 100 stops
    // at 400 and 50 - 100 at 0. The return value says whether the position moved, so a step at
    // either end gives FALSE. 5 x 0x7FFFFFFF doesn't fit in 32 bits and must still end at 400.
    const Case cases[] = {
        {0, 1, 100, 400, 100, TRUE},   {350, 1, 100, 400, 400, TRUE}, {400, 1, 100, 400, 400, FALSE},
        {50, -1, 100, 400, 0, TRUE},   {0, -1, 100, 400, 0, FALSE},   {0, 3, 30, 400, 90, TRUE},
        {10, 5, 0x7FFFFFFF, 400, 400, TRUE},  // no overflow
    };
    for (const Case& c : cases) {
        FakeDialog local;
        auto* pBar = AddTo<CDuiScrollVertical>(local, kBarID, CRect(0, 0, 20, 200));
        pBar->SetScrollInfo(c.nMax, c.nPos, 0, c.nRow);
        EXPECT_EQ(c.bChanged, pBar->ScrollRows(c.nRows)) << c.nPos << "+" << c.nRows;
        EXPECT_EQ(c.nExpected, pBar->GetScrollPos()) << c.nPos << "+" << c.nRows;
        EXPECT_TRUE(ReportedPositions(local).empty());
    }
}

// A list refilled with fewer rows while scrolled down: its position comes back inside the
// smaller range, silently, and a larger range leaves it where it is.
TEST_F(ScrollBarTest, ARangeShrunkBelowThePositionBringsThePositionToItsEnd)
{
    const struct {
        int nPos, nNewMax;
        int nExpected;
    } cases[] = {{1440, 576, 576}, {300, 576, 300}, {576, 576, 576}, {400, 2000, 400}, {400, 0, 0}};
    for (const auto& c : cases) {
        FakeDialog local;
        auto* pBar = AddTo<CDuiScrollVertical>(local, kBarID, CRect(0, 0, 20, 200));
        pBar->SetScrollInfo(1440, c.nPos, 0, 0);
        // A change of range limits the stored position, which SetScrollPos doesn't do. Without
        // this a list cut from 1440 to 576 would keep a position past its end.
        pBar->SetScrollRange(c.nNewMax);
        EXPECT_EQ(c.nExpected, pBar->GetScrollPos()) << c.nPos << " in " << c.nNewMax;
        EXPECT_TRUE(ReportedPositions(local).empty());
    }
}

TEST_F(ScrollBarTest, SetScrollSizeKeepsTheRowWhenGivenZero)
{
    auto* pBar = AddVertical();
    pBar->SetScrollSize(50, 7);
    EXPECT_EQ(7, pBar->GetRowRange());
    // The row argument is left out and counts as 0, which means keep the row length and not clear
    // it. A page given this way also turns off the worked-out one.
    pBar->SetScrollSize(60);
    EXPECT_EQ(7, pBar->GetRowRange());
    EXPECT_EQ(60, pBar->GetPageRange());
    EXPECT_FALSE(pBar->GetAutoPage());
    pBar->SetScrollInfo(900, 10, 0, 0);  // page and row untouched
    EXPECT_EQ(60, pBar->GetPageRange());
    EXPECT_EQ(7, pBar->GetRowRange());
    EXPECT_EQ(10, pBar->GetScrollPos());
}

// ---- Mouse -------------------------------------------------------------------------------------

TEST_F(ScrollBarTest, DraggingTheThumbReportsEveryMoveAndEndsAtTheMaximum)
{
    auto* pBar = AddVertical();
    pBar->SetScrollInfo(1000, 0, 100, 0);  // thumb 0..100, 100 pixels of travel
    pBar->DispatchMouseMove(0, CPoint(10, 50));
    EXPECT_EQ(CDuiScroll::THUMB_HOVER, pBar->GetThumbState());
    pBar->DispatchLButtonDown(0, CPoint(10, 50));
    EXPECT_EQ(CDuiScroll::THUMB_DRAGGING, pBar->GetThumbState());

    pBar->DispatchMouseMove(0, CPoint(10, 75));  // 25 pixels: a quarter of the travel
    EXPECT_EQ(250, pBar->GetScrollPos());
    EXPECT_EQ(CRect(0, 25, 20, 125), pBar->GetThumbRect());
    // During a drag the bar takes moves outside its own rectangle too, and x plays no part. The
    // thumb stops after 75 more pixels, at 100, which is the maximum.
    pBar->DispatchMouseMove(0, CPoint(300, 400));  // far past the end, and off the bar
    EXPECT_EQ(1000, pBar->GetScrollPos());
    EXPECT_EQ(CRect(0, 100, 20, 200), pBar->GetThumbRect());
    // The anchor moved with the thumb only: coming back 10 pixels moves the thumb back at once.
    pBar->DispatchMouseMove(0, CPoint(10, 140));
    // The thumb stopped with the anchor at 150, so 140 is 10 pixels back and the top goes from 100
    // to 90. An anchor that had followed the mouse to 400 would have thrown the thumb to the top.
    EXPECT_EQ(CRect(0, 90, 20, 190), pBar->GetThumbRect());
    EXPECT_EQ(900, pBar->GetScrollPos());
    pBar->DispatchLButtonUp(0, CPoint(300, 400));
    EXPECT_EQ(CDuiScroll::THUMB_NORMAL, pBar->GetThumbState());

    // One report for each move that changed the position; the press and the release add none.
    EXPECT_EQ((std::vector<int>{250, 1000, 900}), ReportedPositions(dialog));
    pBar->DispatchMouseMove(0, CPoint(10, 10));  // no longer dragging
    EXPECT_EQ(900, pBar->GetScrollPos());
}

TEST_F(ScrollBarTest, ATrackClickMovesOnePageTowardsThePoint)
{
    auto* pBar = AddVertical();
    pBar->SetScrollInfo(1000, 0, 100, 0);  // a page is 200 x 100 / 1000 = 20 pixels
    // The step is taken in pixels of the thumb and then turned into a position: 20 of 100 pixels
    // of travel is 200 of 1000. That is twice the page of 100, because the short thumb is drawn
    // longer than its share and leaves less travel.
    ClickAt(*pBar, CPoint(10, 150));  // below the thumb
    EXPECT_EQ(CRect(0, 20, 20, 120), pBar->GetThumbRect());
    EXPECT_EQ(200, pBar->GetScrollPos());
    EXPECT_EQ(std::vector<int>{200}, ReportedPositions(dialog));

    ClickAt(*pBar, CPoint(10, 10));  // above it
    EXPECT_EQ(0, pBar->GetScrollPos());
    EXPECT_EQ((std::vector<int>{200, 0}), ReportedPositions(dialog));

    ClickAt(*pBar, CPoint(10, 5));  // on the thumb: a drag that goes nowhere, not a page step
    EXPECT_EQ(0, pBar->GetScrollPos());
    EXPECT_EQ(2u, ReportedPositions(dialog).size());
}

TEST_F(ScrollBarTest, ArrowsStepOneRowAndReportIt)
{
    auto* pBar = AddVertical();
    // The arrows take 20 pixels at each end and leave a track of 160. The thumb's share, 160 x 100
    // / 1000 = 16, is raised to 100.
    LoadXml(*pBar, L"<c upimg='skins\\arrow.png' maxrange='1000' pagerange='100' rowrange='30'/>");
    EXPECT_EQ(CDuiScroll::kArrowSize, pBar->GetArrowSize());  // both, though only "upimg" was set
    CImageButton* pUp = pBar->GetArrowButton(CDuiScroll::ARROW_UP_ID);
    CImageButton* pDown = pBar->GetArrowButton(CDuiScroll::ARROW_DOWN_ID);
    ASSERT_NE(nullptr, pUp);
    ASSERT_NE(nullptr, pDown);
    EXPECT_EQ(CRect(0, 0, 20, 20), pUp->GetRect());
    EXPECT_EQ(CRect(0, 180, 20, 200), pDown->GetRect());
    EXPECT_TRUE(pUp->GetVisible());
    EXPECT_FALSE(pUp->GetTabStop());
    EXPECT_EQ(CRect(0, 20, 20, 120), pBar->GetThumbRect());

    ClickAt(*pBar, CPoint(10, 190));
    ClickAt(*pBar, CPoint(10, 190));
    EXPECT_EQ(60, pBar->GetScrollPos());
    ClickAt(*pBar, CPoint(10, 5));
    EXPECT_EQ(30, pBar->GetScrollPos());
    // The routed-back form: an arrow id with lParam 2.
    EXPECT_EQ(0, pBar->OnMessage(CDuiScroll::ARROW_UP_ID, DUIMSG_CLICK, 0, 2));
    EXPECT_EQ(0, pBar->GetScrollPos());
    ClickAt(*pBar, CPoint(10, 5));  // at the top: nothing to report
    EXPECT_EQ((std::vector<int>{30, 60, 30, 0}), ReportedPositions(dialog));

    // An arrow press and release reach the parent only as the bar's position.
    for (const ControlTest::Event& event : dialog.reports) EXPECT_EQ(kBarID, event.uID);
}

TEST_F(ScrollBarTest, TheWheelOverTheBarStepsOneRow)
{
    auto* pBar = AddVertical();
    pBar->SetScrollInfo(1000, 0, 100, 250);
    const CPoint point(10, 150);
    // The second argument gives the direction: 1 goes down one row, 0 goes back up. TRUE comes
    // back when the bar used the wheel.
    EXPECT_TRUE(pBar->DispatchScroll(TRUE, 1, point));
    EXPECT_TRUE(pBar->DispatchScroll(TRUE, 1, point));
    EXPECT_TRUE(pBar->DispatchScroll(TRUE, 0, point));
    EXPECT_EQ(250, pBar->GetScrollPos());
    EXPECT_EQ((std::vector<int>{250, 500, 250}), ReportedPositions(dialog));
    EXPECT_FALSE(pBar->DispatchScroll(TRUE, 1, CPoint(100, 100)));  // not over the bar

    pBar->SetScrollRange(50);  // page 100 >= 50: nothing to scroll
    EXPECT_FALSE(pBar->GetScrollActive());
    EXPECT_FALSE(pBar->DispatchScroll(TRUE, 1, point));
}

TEST_F(ScrollBarTest, AnInactiveOrDisabledBarIgnoresTheMouse)
{
    struct Case {
        const char* pszWhat;
        int nMax;
        bool bDisabled;
    };
    // The page is 200 in each case, so a maximum of 200 leaves nothing to scroll, while 1000 would
    // scroll if the bar weren't disabled.
    const Case cases[] = {
        {"maximum 0", 0, false},
        {"page not below the maximum", 200, false},
        {"disabled", 1000, true},
    };
    for (const Case& c : cases) {
        FakeDialog local;
        auto* pBar = AddTo<CDuiScrollVertical>(local, kBarID, CRect(0, 0, 20, 200));
        pBar->SetScrollInfo(c.nMax, 0, 200, 0);
        if (c.bDisabled) pBar->SetDisable(TRUE);
        // The handlers are called directly and not through the Dispatch functions, so that each
        // one's own refusal is what is tested. The points cover the thumb's place and the far end
        // of the track.
        EXPECT_FALSE(pBar->OnMouseMove(0, CPoint(10, 10))) << c.pszWhat;
        EXPECT_FALSE(pBar->OnLButtonDown(0, CPoint(10, 10))) << c.pszWhat;
        EXPECT_FALSE(pBar->OnLButtonDown(0, CPoint(10, 190))) << c.pszWhat;
        EXPECT_FALSE(pBar->OnLButtonUp(0, CPoint(10, 10))) << c.pszWhat;
        EXPECT_FALSE(pBar->OnScroll(TRUE, 1, CPoint(10, 10))) << c.pszWhat;
        EXPECT_EQ(0, pBar->MoveThumb(30)) << c.pszWhat;
        EXPECT_EQ(CDuiScroll::THUMB_NORMAL, pBar->GetThumbState()) << c.pszWhat;
        EXPECT_FALSE(pBar->GetHover()) << c.pszWhat;
        EXPECT_TRUE(ReportedPositions(local).empty()) << c.pszWhat;
    }
}

TEST_F(ScrollBarTest, ADragCutShortByARangeChangeDoesNotResume)
{
    auto* pBar = AddVertical();
    pBar->SetScrollInfo(1000, 0, 100, 0);
    pBar->DispatchMouseMove(0, CPoint(10, 50));
    pBar->DispatchLButtonDown(0, CPoint(10, 50));
    // The range of 0 makes the bar inactive while the button is down, so the release reaches a bar
    // that ignores the mouse. The drag has to end without help from that release.
    pBar->SetScrollRange(0);
    pBar->DispatchLButtonUp(0, CPoint(10, 50));
    pBar->SetScrollRange(1000);
    EXPECT_EQ(CDuiScroll::THUMB_NORMAL, pBar->GetThumbState());
    // 100 pixels past the press point is the whole travel; a drag still alive would put the
    // position at 1000.
    pBar->OnMouseMove(0, CPoint(10, 150));
    EXPECT_EQ(0, pBar->GetScrollPos());
    EXPECT_TRUE(ReportedPositions(dialog).empty());
}

TEST_F(ScrollBarTest, ArrowsShowOnlyWhileTheBarIsActive)
{
    auto* pBar = AddVertical();
    LoadXml(*pBar, L"<c upimg='skins\\arrow.png' downimg='skins\\arrow.png'/>");
    CImageButton* pUp = pBar->GetArrowButton(CDuiScroll::ARROW_UP_ID);
    ASSERT_NE(nullptr, pUp);
    EXPECT_TRUE(pUp->GetVisible());
    // A page of 150 against a maximum of 100 leaves nothing to scroll, and the same page against
    // 1000 does, so the arrows go and come back with the range alone.
    pBar->SetScrollInfo(100, 0, 150, 0);
    EXPECT_FALSE(pBar->GetScrollActive());
    EXPECT_FALSE(pUp->GetVisible());
    pBar->SetScrollRange(1000);
    EXPECT_TRUE(pUp->GetVisible());
}

// ---- Drawing -----------------------------------------------------------------------------------

TEST_F(ScrollBarTest, TheVerticalBarShowsTrackAndThumbByState)
{
    auto* pBar = AddTo<CDuiScrollVertical>(dialog, kBarID, CRect(10, 10, 30, 210));
    LoadXml(*pBar, L"<c image='skins\\vbar.png' maxrange='1000' pagerange='100'/>");
    EXPECT_EQ(CSize(10, 10), pBar->GetImageFrameSize());  // a quarter wide, a third high
    Surface surface(60, 240);
    // The bar starts at row 10, so the thumb of 100 covers rows 10 to 109 and the track goes on to
    // 209. One point lies in each part.
    const CPoint ptThumb(20, 60), ptTrack(20, 180);

    struct Step {
        const char* pszWhat;
        CPoint ptMouse;
        bool bPress;
        bool (*pThumb)(COLORREF);
        bool (*pTrack)(COLORREF);
    };
    // The order matters, because the steps share one bar: each starts from the state the one
    // before left, and the last leaves the drag running for the saved picture.
    const Step steps[] = {
        {"at rest: no track", CPoint(50, 230), false, IsRed, IsWhite},
        {"over the track", ptTrack, false, IsRed, IsBlack},
        {"over the thumb", ptThumb, false, IsGreen, IsBlack},
        {"dragging", ptThumb, true, IsBlue, IsBlack},
    };
    for (const Step& step : steps) {
        pBar->DispatchMouseMove(0, step.ptMouse);
        if (step.bPress) pBar->DispatchLButtonDown(0, step.ptMouse);
        surface.Clear();
        surface.Paint(*pBar);
        EXPECT_TRUE(step.pThumb(surface.Pixel(ptThumb.x, ptThumb.y))) << step.pszWhat << std::hex << surface.Pixel(ptThumb.x, ptThumb.y);
        EXPECT_TRUE(step.pTrack(surface.Pixel(ptTrack.x, ptTrack.y))) << step.pszWhat << std::hex << surface.Pixel(ptTrack.x, ptTrack.y);
        EXPECT_TRUE(IsWhite(surface.Pixel(5, 60))) << step.pszWhat;  // beside the bar
    }
    surface.Capture().SavePng(L"controls_scroll_vertical");

    pBar->DispatchLButtonUp(0, ptThumb);
    pBar->SetScrollRange(50);  // inactive: only the background
    // Blue in place of white, so that a white area painted by the bar would show up as well.
    surface.Clear(RGB(0, 0, 255));
    surface.Paint(*pBar);
    EXPECT_TRUE(IsBlue(surface.Pixel(ptThumb.x, ptThumb.y)));
    EXPECT_TRUE(IsBlue(surface.Pixel(ptTrack.x, ptTrack.y)));
}

TEST_F(ScrollBarTest, TheHorizontalBarWorksAlongItsWidth)
{
    auto* pBar = AddTo<CDuiScrollHorizontal>(dialog, kBarID, CRect(10, 10, 210, 30));
    LoadXml(*pBar, L"<c image='skins\\hbar.png' maxrange='1000' pagerange='100' rightimg='skins\\arrow.png'/>");
    EXPECT_EQ(CSize(10, 10), pBar->GetImageFrameSize());
    EXPECT_EQ(CDuiScroll::kArrowSize, pBar->GetArrowSize());
    ASSERT_NE(nullptr, pBar->GetArrowButton(CDuiScroll::ARROW_LEFT_ID));
    EXPECT_EQ(CRect(190, 10, 210, 30), pBar->GetArrowButton(CDuiScroll::ARROW_RIGHT_ID)->GetRect());
    // Track 160, thumb 100 (short thumbs are drawn 100 long), 60 pixels of travel.
    EXPECT_EQ(CRect(30, 10, 130, 30), pBar->GetThumbRect());

    Surface surface(240, 60);
    pBar->DispatchMouseMove(0, CPoint(80, 20));
    surface.Paint(*pBar);
    EXPECT_TRUE(IsGreen(surface.Pixel(80, 20))) << std::hex << surface.Pixel(80, 20);
    // Column 160 is past the thumb's end at 130 and before the right arrow at 190, and the track
    // shows because the mouse is over the bar.
    EXPECT_TRUE(IsBlack(surface.Pixel(160, 20))) << std::hex << surface.Pixel(160, 20);
    surface.Capture().SavePng(L"controls_scroll_horizontal");

    pBar->DispatchLButtonDown(0, CPoint(80, 20));
    // Only x counts here: 30 of 60 pixels gives 500, and the 5 rows down change nothing.
    pBar->DispatchMouseMove(0, CPoint(110, 25));  // 30 of 60 pixels
    EXPECT_EQ(500, pBar->GetScrollPos());
    pBar->DispatchLButtonUp(0, CPoint(110, 25));
    ClickAt(*pBar, CPoint(15, 20));  // the left arrow: one row of 100
    EXPECT_EQ(400, pBar->GetScrollPos());
    EXPECT_EQ((std::vector<int>{500, 400}), ReportedPositions(dialog));
}

// ---- Attributes, tags, factory -----------------------------------------------------------------

TEST_F(ScrollBarTest, AttributesAnswerAsTheyShould)
{
    struct Case {
        LPCWSTR lpszName;
        LPCWSTR lpszValue;
        bool bVertical;
        HRESULT hr;
    };
    // Up and down pictures belong to the vertical bar, left and right ones to the horizontal bar,
    // and the other kind's names fail. With TRUE as the last argument a range answers S_OK and a
    // picture S_FALSE, so a comparison with S_OK alone would take a loaded picture for a failure.
    const Case cases[] = {
        {L"maxrange", L"", true, E_FAIL},          {L"curpos", L"", true, E_FAIL},
        {L"pagerange", L"", true, E_FAIL},         {L"rowrange", L"", true, E_FAIL},
        {L"maxrange", L"12abc", true, S_OK},       {L"upimg", L"skins\\arrow.png", true, S_FALSE},
        {L"upimg", L"skins\\missing.png", true, E_FAIL}, {L"downimg", L"skin:NO_SUCH", true, E_FAIL},
        {L"leftimg", L"skins\\arrow.png", true, E_FAIL},  {L"leftimg", L"skins\\arrow.png", false, S_FALSE},
        {L"upimg", L"skins\\arrow.png", false, E_FAIL},  {L"rightimg", L"4321", false, E_FAIL},
        {L"img-count", L"7", true, S_FALSE},
    };
    for (const Case& c : cases) {
        FakeDialog local;
        CDuiScroll* pBar = c.bVertical ? static_cast<CDuiScroll*>(AddTo<CDuiScrollVertical>(local))
                                       : static_cast<CDuiScroll*>(AddTo<CDuiScrollHorizontal>(local));
        EXPECT_EQ(c.hr, pBar->SetAttribute(c.lpszName, c.lpszValue, TRUE))
            << CString(c.lpszName).GetString() << "=" << CString(c.lpszValue).GetString();
        if (FAILED(c.hr)) {
            EXPECT_EQ(0, pBar->GetArrowSize());
        }
    }
    auto* pBar = AddTo<CDuiScrollVertical>(dialog);
    // Digits are read up to the first other character, 12abc giving 12 and x giving 0. The
    // position is stored as given, so -7 stays even though it is outside the range.
    LoadXml(*pBar, L"<c maxrange='12abc' curpos='-7' rowrange='x'/>");
    EXPECT_EQ(12, pBar->GetScrollMaxRange());
    EXPECT_EQ(-7, pBar->GetScrollPos());
    EXPECT_EQ(0, pBar->GetRowRange());
}

TEST_F(ScrollBarTest, TagsAndCreators)
{
    struct Case {
        CControlBase* (*pfnCreate)(LPCTSTR, HWND, CDuiObject*);
        LPCWSTR lpszAsked;
        LPCWSTR lpszClass;  // null: nothing is made
    };
    // A creator answers a tag that isn't its own with null. The vertical one refuses even the base
    // tag scroll, although the control it makes answers IsClass for that tag.
    const Case cases[] = {
        {&CDuiScrollVertical::CreateControl, L"scrollv", L"scrollv"},
        {&CDuiScrollVertical::CreateControl, L"scroll", nullptr},
        {&CDuiScrollHorizontal::CreateControl, L"scrollh", L"scrollh"},
        {&CDuiScrollHorizontal::CreateControl, L"scrollv", nullptr},
    };
    for (const Case& c : cases) {
        CControlBase* pControl = c.pfnCreate(c.lpszAsked, nullptr, &dialog);
        if (c.lpszClass == nullptr) {
            EXPECT_EQ(nullptr, pControl);
            continue;
        }
        ASSERT_NE(nullptr, pControl);
        EXPECT_STREQ(c.lpszClass, pControl->GetClassTag());
        EXPECT_STREQ(L"scroll", pControl->GetBaseClassTag());
        EXPECT_TRUE(pControl->IsClass(c.lpszClass));
        EXPECT_TRUE(pControl->IsClass(L"scroll"));
        // The two arrows are there from construction, without pictures; loading a picture is what
        // gives them room on the track.
        EXPECT_EQ(2u, pControl->GetControls().size());  // the two arrows
        delete pControl;
    }
    EXPECT_STREQ(L"scroll", CDuiScroll::GetControlTag());
    // The base class can be made on its own, but its thumb functions move nothing and return 0;
    // the working geometry is seen in the vertical and horizontal bars.
    CDuiScroll base(nullptr, &dialog);
    EXPECT_EQ(0, base.UpdateThumb());
    EXPECT_EQ(0, base.MoveThumb(10));
    EXPECT_FALSE(base.IsClass(L"scrollv"));
}

}  // namespace
