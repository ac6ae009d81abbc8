// The splitter layout in a real dialog: panels and bars from "layout-div" elements, the split
// picture on the bars, dragging each bar at and past its limits (horizontal and vertical, live
// and on release), and the attributes.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "DuiLayout.h"
#include "DuiPanel.h"
#include "WindowTestKit.h"

using namespace WindowTest;

namespace {

// A 300-pixel-high layout from y 20, split width 6, the first panel 30 per cent high.
const wchar_t kHorizontalXml[] =
    L"<dlg width='400' height='340' crbk='FFFFFF'><body>"
    L"<layout name='split' pos='0,20,-0,-20' layout-type='horizontal' split-width='6' "
    L"img-split='skins\\bg_blue_64.png' %s>"
    L"<layout-div div-pos='%%30' %s><box name='top' pos='0,0,-0,-0' color='FF0000'/></layout-div>"
    L"<layout-div><box name='bottom' pos='0,0,-0,-0' color='00FF00'/></layout-div>"
    L"</layout></body></dlg>";

// A 400-pixel-wide layout from x 20 with three panels of 100 and bars of 4.
const wchar_t kVerticalXml[] =
    L"<dlg width='440' height='200' crbk='FFFFFF'><body>"
    L"<layout name='split' pos='20,20,-20,-20' layout-type='vertical' split-width='4'>"
    L"<layout-div div-pos='100'><box pos='0,0,-0,-0' color='FF0000'/></layout-div>"
    L"<layout-div div-pos='100'><box pos='0,0,-0,-0' color='00FF00'/></layout-div>"
    L"<layout-div><box pos='0,0,-0,-0' color='0000FF'/></layout-div>"
    L"</layout></body></dlg>";

// Each test opens a real dialog from XML, finds the layout in it and compares the panel and bar
// rectangles, which are in the dialog's client coordinates. The drags go through Press, MoveMouse
// and Release, so the layout's own mouse handling does the work and a test reads only the outcome.
class SplitterLayoutTest : public ::testing::Test {
protected:
    // The layout and panel factories have to be in the list before a test opens its dialog,
    // because the XML is turned into controls while the dialog is being built.
    void SetUp() override
    {
        ::SetCursorPos(0, 0);
        // Cursor and button state outlive a single test, so each one starts with the pointer in
        // the screen corner and the left button up.
        SetButtonState(VK_LBUTTON, false);
        auto* pFactories = framework->GetControlFactoryList();
        pFactories->push_back(new DuiControlFactory{&CDuiLayout::GetControlTag, &CDuiLayout::CreateControl, nullptr});
        pFactories->push_back(new DuiControlFactory{&CDuiPanel::GetControlTag, &CDuiPanel::CreateControl, nullptr});
    }
    // Runs after a fatal assertion too, so a test that ends in the middle of a drag leaves neither
    // a pressed button nor a captured mouse to the next one.
    void TearDown() override
    {
        SetButtonState(VK_LBUTTON, false);
        ::ReleaseCapture();
    }

    static CString HorizontalXml(const wchar_t* pszLayoutAttributes, const wchar_t* pszFirstDivision)
    {
        // The format string takes the layout's attributes first and the first division's second.
        // Its doubled per cent sign comes out as one, so the division reads div-pos='%30', a share
        // of the height and not 30 pixels.
        CString strXml;
        strXml.Format(kHorizontalXml, pszLayoutAttributes, pszFirstDivision);
        return strXml;
    }

    // Null when the dialog has no control named "split" or when that control is not a layout; the
    // tests assert on the result before they use it.
    static CDuiLayout* LayoutOf(CDlgBase& dialog) { return dynamic_cast<CDuiLayout*>(dialog.GetControl(L"split")); }

    static CRect PanelRect(CDuiLayout* pLayout, int nIndex)
    {
        // A division can be without a panel, for example after RemoveControl. The rectangle of -1s
        // then matches none of the expected rectangles, and the comparison fails without a null
        // access.
        CDuiPanel* pPanel = pLayout->GetPanel(nIndex);
        return pPanel != nullptr ? pPanel->GetRect() : CRect(-1, -1, -1, -1);
    }

    // Presses on the bar's centre, moves to the point with the button down, releases there.
    static void Drag(CDlgBase& dialog, CDuiLayout* pLayout, int nBar, CPoint ptTo, CRect* prcDuringMove = nullptr)
    {
        // The bar's rectangle is read before anything moves, so the press lands on the bar
        // wherever the XML placed it.
        Press(dialog, pLayout->GetDivision(nBar)->rcSplit.CenterPoint());
        MoveMouse(dialog, ptTo, MK_LBUTTON);
        // Taken between the move and the release, the one moment at which live and deferred
        // resizing differ. The panel with the bar's index is the one before the bar.
        if (prcDuringMove != nullptr) *prcDuringMove = PanelRect(pLayout, nBar);
        Release(dialog, ptTo);
    }

    // Members are built in this order and destroyed in reverse, so the framework exists before the
    // two recording services and outlives them.
    Framework framework;
    RecordingWindowServices windowServices;
    RecordingControlServices controlServices;
};

// ---- Layout and drawing --------------------------------------------------------------------------

TEST_F(SplitterLayoutTest, PanelsAndBarsMeetWithoutAGap)
{
    auto pDialog = OpenDialog(HorizontalXml(L"", L""));
    CDuiLayout* pLayout = LayoutOf(*pDialog);
    ASSERT_NE(nullptr, pLayout);
    ASSERT_EQ(2, pLayout->GetDivisionCount());
    EXPECT_EQ(CRect(0, 20, 400, 110), PanelRect(pLayout, 0)) << "30 per cent of 300: rows 20 to 109";
    EXPECT_EQ(CRect(0, 110, 400, 116), pLayout->GetDivision(0)->rcSplit);
    EXPECT_EQ(CRect(0, 116, 400, 320), PanelRect(pLayout, 1)) << "the last panel takes the rest";
    EXPECT_TRUE(pLayout->GetDivision(1)->rcSplit.IsRectEmpty()) << "no bar after the last panel";
    EXPECT_EQ(CRect(0, 20, 400, 110), pDialog->GetControl(L"top")->GetRect()) << "the panel placed its child";

    // Paints at once, so that the capture below reads finished pixels and not a pending repaint.
    pDialog->RedrawWindow();
    const VxTest::Capture shot = VxTest::Capture::FromWindow(pDialog->m_hWnd);
    VxTest::SaveWindowPng(pDialog->m_hWnd, L"layout_horizontal");
    struct Probe {
        int y;
        COLORREF color;
    };
    // The rows lie on both sides of the edges at 110, 116 and 320, so a gap or an overlap of a
    // single row changes a colour.
    const Probe probes[] = {
        {10, RGB(255, 255, 255)}, {20, RGB(255, 0, 0)},    {109, RGB(255, 0, 0)}, {110, RGB(30, 60, 220)},
        {115, RGB(30, 60, 220)},  {116, RGB(0, 255, 0)},   {319, RGB(0, 255, 0)}, {320, RGB(255, 255, 255)},
    };
    for (const Probe& probe : probes) {
        EXPECT_TRUE(VxTest::ColorNear(probe.color, shot.Pixel(200, probe.y), 4))
            << "row " << probe.y << ": " << std::hex << shot.Pixel(200, probe.y);
    }
}

TEST_F(SplitterLayoutTest, WithoutPictureOrWidthTheBarsHaveNoThickness)
{
    // With no layout-type the panels are stacked from top to bottom, and a plain div-pos of 50 is
    // a height in pixels.
    auto pDialog = OpenDialog(
        L"<dlg width='200' height='200'><body><layout name='split' pos='0,0,-0,-0'>"
        L"<layout-div div-pos='50'/><layout-div/></layout></body></dlg>");
    CDuiLayout* pLayout = LayoutOf(*pDialog);
    ASSERT_NE(nullptr, pLayout);
    EXPECT_EQ(0, pLayout->GetSplitWidth());
    EXPECT_EQ(PanelRect(pLayout, 0).bottom, PanelRect(pLayout, 1).top);
    EXPECT_EQ(50, PanelRect(pLayout, 0).Height());
}

// ---- Dragging ------------------------------------------------------------------------------------

TEST_F(SplitterLayoutTest, DraggingTheHorizontalBarStopsAtItsLimits)
{
    struct Case {
        const wchar_t* pszLimits;
        int yTo;
        int nHeight;  // of the first panel afterwards
    };
    // The pointer's y becomes the bar's top edge, so the height is y minus the layout's top at 20:
    // 150 gives 130. The result is then held within the limits: 300 would give 280 and stops at
    // 200, 25 would give 5 and stops at 30.
    const Case cases[] = {
        {L"min-pos='30' max-pos='200'", 150, 130},
        {L"min-pos='30' max-pos='200'", 300, 200},  // below max-pos stops at max-pos
        {L"min-pos='30' max-pos='200'", 25, 30},
        {L"min-pos='30' max-pos='200'", 5, 30},  // above the layout
        {L"", 5, 0},
        {L"", 330, 294},  // below the layout: the bar stays inside, 300 - 6
        {L"", 20, 0},
        {L"", 319, 294},
    };
    // A new dialog for each case, so that every drag starts from the height of 90 and not from
    // where the last one ended.
    for (const Case& c : cases) {
        auto pDialog = OpenDialog(HorizontalXml(L"", c.pszLimits));
        CDuiLayout* pLayout = LayoutOf(*pDialog);
        ASSERT_NE(nullptr, pLayout);
        Drag(*pDialog, pLayout, 0, CPoint(200, c.yTo));
        const CRect rcFirst = PanelRect(pLayout, 0);
        EXPECT_EQ(c.nHeight, rcFirst.Height()) << "to y " << c.yTo << " with " << CStringA(c.pszLimits).GetString();
        EXPECT_EQ(CRect(0, rcFirst.bottom, 400, rcFirst.bottom + 6), pLayout->GetDivision(0)->rcSplit);
        EXPECT_EQ(CRect(0, rcFirst.bottom + 6, 400, 320), PanelRect(pLayout, 1));
        // Not compared with SPLIT_NORMAL, because the pointer can still be over the bar after the
        // release: at y 150 the bar covers rows 150 to 155.
        EXPECT_NE(CDuiLayout::SPLIT_DRAGGING, pLayout->GetSplitState());
        EXPECT_EQ(-1, pLayout->GetDraggedDivision());
    }
}

TEST_F(SplitterLayoutTest, EachVerticalBarMeasuresFromItsOwnPanel)
{
    struct Case {
        int nBar;
        int xTo;
        int nWidth;  // of the panel before the bar afterwards
    };
    // The width is the pointer's x minus the left edge of the bar's own panel: 60 - 20 is 40 for
    // bar 0, and 300 - 124 is 176 for bar 1.
    const Case cases[] = {
        {0, 60, 40},
        {1, 300, 176},  // panel 1 begins at 124
        {1, 430, 292},  // past the right edge: 420 - 124 - 4
        {1, 5, 0},  // past the left edge
        {0, 430, 396},  // 420 - 20 - 4
    };
    for (const Case& c : cases) {
        auto pDialog = OpenDialog(kVerticalXml);
        CDuiLayout* pLayout = LayoutOf(*pDialog);
        ASSERT_NE(nullptr, pLayout);
        // The starting point for the numbers above: 20 + 100 + 4 puts panel 1 at 124.
        ASSERT_EQ(CRect(124, 20, 224, 180), PanelRect(pLayout, 1));
        Drag(*pDialog, pLayout, c.nBar, CPoint(c.xTo, 100));
        const CRect rcPanel = PanelRect(pLayout, c.nBar);
        EXPECT_EQ(c.nWidth, rcPanel.Width()) << "bar " << c.nBar << " to x " << c.xTo;
        const CRect rcBar = pLayout->GetDivision(c.nBar)->rcSplit;
        EXPECT_EQ(rcPanel.right, rcBar.left);
        EXPECT_LE(rcBar.right, 420) << "the bar stays inside the layout";
        EXPECT_EQ(rcBar.right, PanelRect(pLayout, c.nBar + 1).left) << "bar " << c.nBar << " to x " << c.xTo;
        // Whichever bar moves, the last panel's right edge stays on the layout's edge, 440 - 20.
        EXPECT_EQ(420, PanelRect(pLayout, 2).right);
    }
}

TEST_F(SplitterLayoutTest, WithoutSplitImmThePanelsChangeOnlyOnRelease)
{
    for (const wchar_t* pszImm : {L"split-imm='0'", L"split-imm='true'"}) {
        auto pDialog = OpenDialog(HorizontalXml(pszImm, L""));
        CDuiLayout* pLayout = LayoutOf(*pDialog);
        ASSERT_NE(nullptr, pLayout);
        CRect rcDuringMove;
        Drag(*pDialog, pLayout, 0, CPoint(200, 200), &rcDuringMove);
        // The expected height follows the value the layout holds; how the attribute text is read
        // is tested in AttributesAreReadExactly.
        const bool bLive = pLayout->GetSplitImmediate() != FALSE;
        // The press alone makes the bar jump to the pointer (113, the bar's centre).
        EXPECT_EQ(bLive ? 180 : 93, rcDuringMove.Height()) << CStringA(pszImm).GetString();
        // Both modes end at the same height, 200 - 20.
        EXPECT_EQ(180, PanelRect(pLayout, 0).Height()) << CStringA(pszImm).GetString();
    }
}

TEST_F(SplitterLayoutTest, HoveringABarShowsTheSizingCursor)
{
    auto pDialog = OpenDialog(kVerticalXml);
    CDuiLayout* pLayout = LayoutOf(*pDialog);
    ASSERT_NE(nullptr, pLayout);
    // Bar 0 covers x 120 to 123, so 122 is on it, while 60 further down is inside panel 0.
    MoveMouse(*pDialog, CPoint(122, 100));
    EXPECT_TRUE(pLayout->GetHover());
    // The handles can be compared because the system cursors are shared: loading one again returns
    // the same handle.
    EXPECT_EQ(::LoadCursorW(nullptr, IDC_SIZEWE), ::GetCursor());
    MoveMouse(*pDialog, CPoint(60, 100));
    EXPECT_FALSE(pLayout->GetHover());
    EXPECT_EQ(CDuiLayout::SPLIT_NORMAL, pLayout->GetSplitState());
}

TEST_F(SplitterLayoutTest, ADisabledLayoutKeepsItsSizes)
{
    auto pDialog = OpenDialog(kVerticalXml);
    CDuiLayout* pLayout = LayoutOf(*pDialog);
    ASSERT_NE(nullptr, pLayout);
    pLayout->SetDisable(TRUE);
    // The return value does not tell whether the size was applied, so the panel's width is checked
    // after the drag. On an enabled layout that drag would give 280.
    EXPECT_EQ(250, pLayout->SetDivisionSize(0, 250)) << "the argument comes back unchanged";
    Drag(*pDialog, pLayout, 0, CPoint(300, 100));
    EXPECT_EQ(100, PanelRect(pLayout, 0).Width());
    EXPECT_EQ(7, pLayout->SetDivisionSize(5, 7)) << "out of range";
}

TEST_F(SplitterLayoutTest, HidingTheLayoutHidesItsPanelsAndARemovedPanelIsForgotten)
{
    auto pDialog = OpenDialog(kVerticalXml);
    CDuiLayout* pLayout = LayoutOf(*pDialog);
    ASSERT_NE(nullptr, pLayout);
    pLayout->SetVisible(FALSE);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(pLayout->GetPanel(i)->GetVisible()) << i;
    pLayout->SetVisible(TRUE);
    EXPECT_TRUE(pLayout->GetPanel(2)->GetVisible());

    // Removing the panel leaves its division in place, so the last panel keeps index 2.
    ASSERT_TRUE(pLayout->RemoveControl(pLayout->GetPanel(1)));
    EXPECT_EQ(nullptr, pLayout->GetPanel(1));
    EXPECT_EQ(50, pLayout->SetDivisionSize(1, 50)) << "the division still sizes, without its panel";
    // Division 1 still begins at 124: 50 pixels and the bar of 4 put the last panel at 178.
    EXPECT_EQ(CRect(178, 20, 420, 180), PanelRect(pLayout, 2));
}

// ---- Attributes ----------------------------------------------------------------------------------

TEST_F(SplitterLayoutTest, AttributesAreReadExactly)
{
    struct Case {
        const wchar_t* pszName;
        const wchar_t* pszValue;
        HRESULT hrExpected;
        std::function<bool(const CDuiLayout&)> holds;
    };
    // A refused layout-type leaves the horizontal default of 0, and the match is case-sensitive.
    // For split-imm, "yes" is accepted but means off. Pictures that load return S_FALSE where the
    // plain values return S_OK. The layout refuses div-pos, which the XML puts on the layout-div
    // elements.
    const Case cases[] = {
        {L"layout-type", L"vertical", S_OK, [](const CDuiLayout& l) { return l.GetLayoutType() == 1; }},
        {L"layout-type", L"Horizontal", E_FAIL, [](const CDuiLayout& l) { return l.GetLayoutType() == 0; }},
        {L"layout-type", L"diagonal", E_FAIL, [](const CDuiLayout& l) { return l.GetLayoutType() == 0; }},
        {L"split-width", L"9", S_OK, [](const CDuiLayout& l) { return l.GetSplitWidth() == 9; }},
        {L"split-imm", L"0", S_OK, [](const CDuiLayout& l) { return !l.GetSplitImmediate(); }},
        {L"split-imm", L"yes", S_OK, [](const CDuiLayout& l) { return !l.GetSplitImmediate(); }},
        {L"split-imm", L"true", S_OK, [](const CDuiLayout& l) { return l.GetSplitImmediate() != FALSE; }},
        {L"img-split", L"skins\\bg_blue_64.png", S_FALSE,
         [](const CDuiLayout& l) { return l.GetSplitImage().Width() == 64; }},
        {L"img-split", L"skins\\missing.png", E_FAIL,
         [](const CDuiLayout& l) { return !l.GetSplitImage().IsLoaded(); }},
        {L"img-thumb", L"skin:SKIN_PIC_0", S_FALSE,
         [](const CDuiLayout& l) { return l.GetThumbImage().IsLoaded() != FALSE; }},
        {L"div-pos", L"10", E_FAIL, [](const CDuiLayout&) { return true; }},
    };
    for (const Case& c : cases) {
        // A new layout for each case, without a dialog, so that each check sees the defaults plus
        // one attribute.
        CDuiLayout layout(nullptr, nullptr);
        EXPECT_EQ(c.hrExpected, layout.SetAttribute(c.pszName, c.pszValue, TRUE)) << CStringA(c.pszName).GetString();
        EXPECT_TRUE(c.holds(layout)) << CStringA(c.pszName).GetString() << "=" << CStringA(c.pszValue).GetString();
    }
}

TEST_F(SplitterLayoutTest, ThePictureGivesTheBarItsThicknessAndTheThumbSitsInTheMiddle)
{
    auto pDialog = OpenDialog(
        L"<dlg width='300' height='400'><body><layout name='split' pos='0,0,-0,-0' "
        L"img-split='skins\\popup_alpha_60x40.png' img-thumb='skins\\popup_alpha_60x40.png'>"
        L"<layout-div div-pos='100'/><layout-div/></layout></body></dlg>");
    CDuiLayout* pLayout = LayoutOf(*pDialog);
    ASSERT_NE(nullptr, pLayout);
    EXPECT_EQ(40, pLayout->GetSplitWidth()) << "the picture's height in a horizontal layout";
    EXPECT_EQ(CRect(0, 100, 300, 140), pLayout->GetDivision(0)->rcSplit);
    // The thumb keeps the picture's 60 by 40 and is centred along the bar: (300 - 60) / 2 is 120.
    // Across the bar it fills all 40 rows.
    EXPECT_EQ(CRect(120, 100, 180, 140), pLayout->GetDivision(0)->rcThumb);
}

}  // namespace
