// Both trees' row layout, scrolling and pixels: rows of two heights, collapsing with the
// hosted controls, a scroll offset on a row boundary, the progress band and top-level fill, the
// check boxes' places, the plain tree's rows drawn and fills, and the two trees side by side.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "ButtonFace.h"
#include "DuiScrollVertical.h"
#include "DuiSystem.h"
#include "TextEllipsis.h"
#include "TreeTestKit.h"

using namespace TreeTest;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);

// Compares channel by channel, bounds included. GetRValue and its siblings yield bytes that are
// promoted to int, so a difference can go negative before abs. With the default tolerance, 205
// matches 199 but not 198.
bool Near(COLORREF a, COLORREF b, int nTolerance = 6)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= nTolerance && std::abs(GetGValue(a) - GetGValue(b)) <= nTolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= nTolerance;
}

// Loads trees into a FakeDialog, draws them onto a Surface and checks both the layout numbers the
// tree reports and the pixels it left. The tests draw before they read what drawing settles, such
// as hosted controls' visibility, the first drawn row and box widths.
class TreePaintTest : public ::testing::Test {
protected:
    void SetUp() override { CountingControl::Reset(); }

    // Two top-level rows with two children each; every child hosts a counting control.
    CDuiMyTreeCtrl* TwoGroups(const CString& strAttributes)
    {
        CDuiMyTreeCtrl* pTree = LoadTree<CDuiMyTreeCtrl>(
            dialog, L"<mytreectrl " + strAttributes + L"><column width='100'/><column/></mytreectrl>");
        // Handles come out as 1 for the first group, 2 and 3 for its entries, 4 for the second
        // group, 5 and 6 for its entries; the list indexes are one lower.
        for (int g = 0; g < 2; ++g) {
            const int nGroup = pTree->InsertNode(0, L"group");
            for (int c = 0; c < 2; ++c) {
                const int h = pTree->InsertNode(nGroup, L"entry", L"", FALSE, -1, 0, L"", -1, L"", 0);
                auto* pControl = static_cast<CountingControl*>(CountingControl::Create(L"countctrl", nullptr, nullptr));
                pControl->SetAttribute(L"pos", L"0,0,20,20", FALSE);
                // The control passes to the tree here, which deletes it along with its node, so
                // nothing in this class frees it.
                pTree->AddNodeItemControl(h, 1, pControl);
            }
        }
        return pTree;
    }
    // Takes a list index, and it must be an entry's: 1, 2, 4 or 5. The group rows at 0 and 3 were
    // given no control, so the lookup has nothing to find there.
    static BOOL ControlVisible(CDuiMyTreeCtrl& tree, int nIndex)
    {
        return tree.GetNodeInfo(nIndex)->vecItems[1].vecControl[0]->GetVisible();
    }

    GridSkin skin;
    FakeDialog dialog;
};

TEST_F(TreePaintTest, CollapsingAGroupTakesItsRowsAndHidesTheirControls)
{
    CDuiMyTreeCtrl* pTree = TwoGroups(L"pos='0,0,400,200' primer-Height='30' row-height='50'");
    // Two group rows of 30 and four entries of 50: 60 + 200 = 260, more than the 200-pixel view,
    // so the scroll bar shows. The rows are 392 wide, 8 less than the tree.
    EXPECT_EQ(260, pTree->GetContentHeight());
    EXPECT_EQ(CRect(0, 30, 392, 80), pTree->GetNodeInfo(1)->rcRow);
    EXPECT_EQ(CRect(0, 130, 392, 160), pTree->GetNodeInfo(3)->rcRow) << "the second group";
    EXPECT_TRUE(pTree->GetVScrollBar()->GetVisible());
    Surface surface(400, 200);
    surface.Draw(*pTree);
    // Entry 4 lies at y 160..210 and is cut by the view's bottom, yet its control counts as
    // visible. Entry 5 starts at 210, wholly below the view.
    EXPECT_TRUE(ControlVisible(*pTree, 1) && ControlVisible(*pTree, 2) && ControlVisible(*pTree, 4));
    EXPECT_FALSE(ControlVisible(*pTree, 5)) << "cut by the bottom";

    // ToggleNode takes a handle, and 1 is the first group. Its two entries drop out of the height
    // at once, 260 - 100 = 160, and their controls are hidden before the next draw.
    pTree->ToggleNode(1);
    EXPECT_EQ(160, pTree->GetContentHeight());
    EXPECT_FALSE(ControlVisible(*pTree, 1) || ControlVisible(*pTree, 2)) << "hidden with their rows";
    EXPECT_FALSE(pTree->GetVScrollBar()->GetVisible());
    // The second group moves up to directly below the first. The width stays 392 although the bar
    // is now hidden.
    EXPECT_EQ(CRect(0, 30, 392, 60), pTree->GetNodeInfo(3)->rcRow);
    surface.Draw(*pTree);
    EXPECT_TRUE(ControlVisible(*pTree, 4) && ControlVisible(*pTree, 5));
    EXPECT_FALSE(ControlVisible(*pTree, 1));
    pTree->ToggleNode(pTree->GetNodeInfo(1)->nId);  // a leaf: nothing to toggle
    EXPECT_EQ(160, pTree->GetContentHeight());

    // Each control is shown or hidden only when that changes: a repaint asks nothing of them.
    auto* pControl = static_cast<CountingControl*>(pTree->GetNodeInfo(4)->vecItems[1].vecControl[0]);
    // Taken after the last draw has settled the visibility. A new layout and two draws with
    // nothing changed must leave the count where it is.
    const int nCalls = pControl->nVisibleCalls;
    pTree->LayoutNodes();
    surface.Draw(*pTree);
    surface.Draw(*pTree);
    EXPECT_EQ(nCalls, pControl->nVisibleCalls);
}

TEST_F(TreePaintTest, AnOffsetOnARowBoundaryStartsWithTheNextRow)
{
    CDuiMyTreeCtrl* pTree = LoadTree<CDuiMyTreeCtrl>(
        dialog, L"<mytreectrl pos='0,0,400,200'><column/>"
                L"<node id='a' collapse='1'><node/><node/><node/></node>"
                L"<node id='b'><node/><node/><node/><node/><node/><node/></node></mytreectrl>");
    // No heights are given, so the defaults count: 30 for a top-level row and 50 for an entry, 2 *
    // 30 + 6 * 50 = 360. The three children of the collapsed a add nothing.
    ASSERT_EQ(360, pTree->GetContentHeight()) << "a and b, and b's six entries";
    // (360 - 200) x 248 / 360 = 110.2: the bottom of b's first entry.
    pTree->GetVScrollBar()->SetScrollPos(248);
    Surface surface(400, 200);
    surface.Draw(*pTree);
    EXPECT_EQ(110, pTree->GetScrollOffset());
    // The first drawn row is counted among visible rows, so a's hidden children are skipped: a is
    // 0, b is 1, b's first entry is 2. That entry ends exactly at 110, so with offset 110 none of
    // it is left to draw.
    EXPECT_EQ(3, pTree->GetFirstDrawnRow()) << "a, b, b's first entry lie above";
    EXPECT_EQ(0, pTree->GetStartOffset());
    EXPECT_EQ(4 + 3, pTree->GetRowsToDraw()) << "four rows fit, three more";

    // (360 - 200) * 246 / 360 = 109.3, cut to 109. Now the entry at y 60..110 is first, and
    // drawing starts 49 pixels into it.
    pTree->GetVScrollBar()->SetScrollPos(246);  // 109: a pixel of b's first entry shows
    surface.Draw(*pTree);
    EXPECT_EQ(2, pTree->GetFirstDrawnRow());
    EXPECT_EQ(109 - 60, pTree->GetStartOffset());

    // Folding b leaves two rows of 30, which fit. The offset must go back to 0 although the bar
    // was last set to 246, or the rows would be drawn above the view.
    pTree->ToggleNode(pTree->GetNodeById(L"b"));
    surface.Draw(*pTree);
    EXPECT_FALSE(pTree->GetVScrollBar()->GetVisible());
    EXPECT_EQ(0, pTree->GetScrollOffset()) << "a tree that fits shows from the top";
}

TEST_F(TreePaintTest, ProgressBandTopLevelFillAndChecksWithoutToggles)
{
    CDuiMyTreeCtrl* pTree = TwoGroups(L"pos='0,0,408,300' img-check='skins\\check.png' img-toggle='skins\\toggle.png' "
                                      L"show-Toggle='0' valign='middle'");
    // GetNodeInfo takes an index and SetNodeCheck a handle, so these two lines touch different
    // nodes: the progress goes to the first entry, the check to the first group.
    pTree->GetNodeInfo(1)->nProgress = 50;
    pTree->SetNodeCheck(1, 0);
    pTree->LayoutNodes();  // the check box takes its place at the next layout
    Surface surface(408, 300);
    surface.Draw(*pTree);
    surface.Save(L"mytree_fills");
    // Row 1 (y 30..80): the band is 200 of the 400 content pixels wide.
    const COLORREF crBand = surface.Pixel(150, 32);
    EXPECT_TRUE(Near(crBand, RGB(205, 255, 205), 8)) << std::hex << crBand;
    EXPECT_TRUE(Near(surface.Pixel(199, 32), crBand, 2));
    EXPECT_EQ(kWhite, surface.Pixel(201, 32));
    EXPECT_EQ(kWhite, surface.Pixel(150, 85)) << "progress 0 draws nothing";
    // The top-level row is washed with a light blue grey.
    EXPECT_TRUE(Near(surface.Pixel(300, 15), RGB(245, 245, 255), 3)) << std::hex << surface.Pixel(300, 15);
    // No toggle drawn, no indent: every check box lies at x 15 (frame 0 red, unchecked).
    for (int nIndex : {0, 1, 2}) EXPECT_EQ(15, pTree->GetNodeInfo(nIndex)->rcCheck.left) << nIndex;
    // The box is centred in the row by valign, so its y is read from the layout. The content fits
    // and is not scrolled, which makes layout and surface coordinates equal. x 16 is just inside
    // the box and x 12 left of it.
    const int yCheck = pTree->GetNodeInfo(1)->rcCheck.CenterPoint().y;
    EXPECT_TRUE(Near(surface.Pixel(16, yCheck), RGB(255, 0, 0), 40)) << std::hex << surface.Pixel(16, yCheck);
    EXPECT_FALSE(Near(surface.Pixel(12, yCheck), RGB(255, 0, 0), 40));
}

TEST_F(TreePaintTest, ThePlainTreeDrawsItsRowsOfOneHeightWithTheirFills)
{
    CDuiTreeCtrl* pTree = LoadTree<CDuiTreeCtrl>(
        dialog, L"<treectrl pos='0,0,400,200' row-height='50' crrowhover='0000FF'><column/></treectrl>");
    for (int i = 0; i < 7; ++i) pTree->InsertNode(0, L"n");
    // Node 2 is the second row, y 50..100. The attribute colour is ARGB, opaque red, while pixels
    // come back as COLORREF, so the checks build theirs with RGB.
    pTree->SetNodeBackColor(2, 0xFFFF0000);
    Surface surface(400, 200);
    surface.Draw(*pTree);
    // Seven rows of 50 pixels.
    EXPECT_EQ(350, pTree->GetVScrollBar()->GetScrollMaxRange());
    EXPECT_TRUE(pTree->GetVScrollBar()->GetVisible());
    EXPECT_EQ(5, pTree->GetRowsToDraw()) << "200 / 50 + 1";
    EXPECT_EQ(0, pTree->GetFirstDrawnRow());
    EXPECT_EQ(RGB(255, 0, 0), surface.Pixel(200, 75)) << "node 2's back colour";
    pTree->DispatchMouseMove(0, CPoint(200, 75));
    surface.Draw(*pTree);
    surface.Save(L"tree_hover");
    EXPECT_EQ(RGB(0, 0, 255), surface.Pixel(200, 75)) << "the hover colour replaces it";
    // An all-zero colour means no hover fill. The pointer has not moved, so the row is still the
    // hot one and its own back colour shows again.
    pTree->SetAttribute(L"crrowhover", L"0,0,0,0", FALSE);
    pTree->LayoutNodes();
    surface.Draw(*pTree);
    EXPECT_EQ(RGB(255, 0, 0), surface.Pixel(200, 75)) << "no hover colour: the back colour stays";
    EXPECT_EQ(kWhite, surface.Pixel(200, 25));
}

// One skin, both trees: every difference between them in one table.
TEST_F(TreePaintTest, TheTwoTreesSideBySide)
{
    // Starts inside the opening tag and stops before the closing one, so that each tree wraps the
    // same body in its own tag name.
    const CString strBody =
        L" pos='0,0,400,120' row-height='50' img-check='skins\\check.png' img-toggle='skins\\toggle.png' "
        L"img-sep='skins\\sep.png' crrowhover='0000FF' valign='middle'><column/>"
        L"<node check='0'><item title='top'/><node check='0'><item title='child'/></node></node>";
    auto* pMy = LoadTree<CDuiMyTreeCtrl>(dialog, L"<mytreectrl" + strBody + L"</mytreectrl>");
    auto* pPlain = LoadTree<CDuiTreeCtrl>(dialog, L"<treectrl" + strBody + L"</treectrl>");
    Surface myDrawn(400, 120), plainDrawn(400, 120);
    myDrawn.Draw(*pMy);
    plainDrawn.Draw(*pPlain);
    // y 10 lies in the top-level row of both trees, whether that is 30 or 50 pixels high. The
    // first pair of surfaces was drawn before any row was hot and serves for the separators; the
    // pair drawn after the moves serves for the hot fill and the toggle.
    pMy->DispatchMouseMove(0, CPoint(300, 10));
    pPlain->DispatchMouseMove(0, CPoint(300, 10));
    Surface myHot(400, 120), plainHot(400, 120);
    myHot.Draw(*pMy);
    plainHot.Draw(*pPlain);
    myHot.Save(L"mytree_side");
    plainHot.Save(L"tree_side");
    const COLORREF crSeparator = kRowSeparatorColor;

    // long holds measures and yes-or-no results alike, a comparison becoming 1 or 0, so one loop
    // can check the whole table.
    struct Row {
        const char* pszDifference;
        long nMy;
        long nPlain;
    };
    const Row rows[] = {
        {"top-level row height", pMy->GetNodeByHandle(1)->rcRow.Height(), pPlain->GetNodeByHandle(1)->rcRow.Height()},
        {"parent's check x (indent 16)", pMy->GetNodeByHandle(1)->rcCheck.left,
         pPlain->GetNodeByHandle(1)->rcCheck.left},
        {"child's check x (level 1)", pMy->GetNodeByHandle(2)->rcCheck.left, pPlain->GetNodeByHandle(2)->rcCheck.left},
        {"rows to draw in 120 pixels (plain: 120 / 50 rounded up, plus one)", pMy->GetRowsToDraw(),
         pPlain->GetRowsToDraw()},
        {"separator along the first row's top", myDrawn.Pixel(200, 0) == crSeparator,
         plainDrawn.Pixel(200, 0) == crSeparator},
        {"separator along the first row's bottom", myDrawn.Pixel(200, 50) == crSeparator,
         plainDrawn.Pixel(200, 50) == crSeparator},
        {"hot row filled with crrowhover", myHot.Pixel(300, 10) == RGB(0, 0, 255),
         plainHot.Pixel(300, 10) == RGB(0, 0, 255)},
        {"toggle frame 4 (expanded, hot) at the top row's left", Near(myHot.Pixel(4, 25), ToggleFrameColor(4), 30),
         Near(plainHot.Pixel(4, 25), ToggleFrameColor(4), 30)},
    };
    // Pairs of {mytreectrl, treectrl} in the order of rows; a line added there needs its pair
    // here. The 31 is the box's usual x of 15 plus the 16-pixel toggle. Rows to draw are 120 / 50
    // = 2 plus 3 for the first tree, and 3 plus 1 for the plain one.
    const long expected[][2] = {{30, 50}, {31, 16}, {31, 16}, {5, 4}, {1, 0}, {0, 1}, {0, 1}, {0, 1}};
    for (size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(expected[i][0], rows[i].nMy) << rows[i].pszDifference;
        EXPECT_EQ(expected[i][1], rows[i].nPlain) << rows[i].pszDifference;
    }
}

// A single line wider than its box ends in an ellipsis, as the grid's lines do: the tree draws
// it as it draws the line EllipsizeLine cut for that box. A line that fits is left whole.
TEST_F(TreePaintTest, ALineWiderThanItsBoxEndsInAnEllipsis)
{
    struct Case {
        const wchar_t* pszName;
        const wchar_t* pszTitle;
        const wchar_t* pszContent;
        BOOL bTitleFont;
    };
    const CString strLong = L"Daxlo 是一款小巧快速的浏览器，支持多标签浏览与广告过滤";
    const Case cases[] = {
        {L"content", L"Daxlo 浏览器", strLong, FALSE},
        {L"title", strLong, L"已安装版本 2.4.98", FALSE},
        {L"title_font", strLong, L"", TRUE},
    };
    const CString strOpen = L"<mytreectrl pos='0,0,320,90' primer-Height='30' row-height='56' valign='middle' font='WenQuanYi Micro Hei' "
                            L"fontwidth='12'><column width='180'/>"
                            L"<column/></mytreectrl>";
    for (const Case& c : cases) {
        // Builds a fresh tree each time, so the two pictures differ in nothing but the text passed
        // in. The cell belongs to an entry under a group, since a top-level row has another height
        // and fill. The returned box width is read after the draw.
        auto draw = [&](const CString& strTitle, const CString& strContent, Surface& surface) {
            auto* pTree = LoadTree<CDuiMyTreeCtrl>(dialog, strOpen);
            const int h = pTree->InsertNode(pTree->InsertNode(0, L"group"), L"entry", L"", FALSE, -1, 0, L"", -1, L"", 0);
            pTree->SetNodeItem(h, 0, strTitle, strContent, c.bTitleFont);
            surface.Draw(*pTree);
            return pTree->GetNodeByHandle(h)->vecItems[0].nTipBoxWidth;
        };
        Surface drawn(320, 90), expected(320, 90);
        const int nBox = draw(c.pszTitle, c.pszContent, drawn);
        ASSERT_GT(nBox, 0) << c.pszName;
        // Both fonts must match the ones the tree uses, or EllipsizeLine would cut at another
        // character. The cell font is the one named in the XML; the title font is the default face
        // at the same size.
        std::unique_ptr<Gdiplus::Font> pCellFont = DuiButtonFace::CreateTitleFont(L"WenQuanYi Micro Hei", 12, 0);
        std::unique_ptr<Gdiplus::Font> pTitleFont = DuiButtonFace::CreateTitleFont(DuiSystem::GetDefaultFont(L""), 12, 0);
        const CString strTitle = EllipsizeLine(c.bTitleFont ? *pTitleFont : *pCellFont, c.pszTitle, nBox);
        const CString strContent = EllipsizeLine(*pCellFont, c.pszContent, nBox);
        // If neither line were cut, both pictures would show the same text and the comparison
        // would prove nothing.
        ASSERT_TRUE(strTitle != c.pszTitle || strContent != c.pszContent) << c.pszName << ": the box cuts a line";
        // These lines are already cut to the box, so the tree leaves them whole, and equal pixels
        // mean it had cut the long ones at the same place.
        draw(strTitle, strContent, expected);
        drawn.Save(std::wstring(L"tree_cut_line_") + c.pszName);
        EXPECT_EQ(0, drawn.CountDifferingPixels(expected)) << c.pszName;
    }
}

}  // namespace
