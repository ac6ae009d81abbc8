// The text colours a skin gives the item controls, "crtext" and "crhover", as they reach the
// drawn glyphs of a grid's and both trees' rows: a row at rest, then the same row under the mouse.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "TreeTestKit.h"

using namespace TreeTest;

namespace {

constexpr COLORREF kText = RGB(0, 0, 200);
constexpr COLORREF kHover = RGB(200, 0, 0);
const CString kColours = L"pos='0,0,400,200' row-height='50' valign='middle' font='Tahoma' fontwidth='16' crtext='0000C8' crhover='C80000'";

// Glyph pixels of a colour: its hue with at most the anti-aliasing's lightening.
int CountGlyphs(Surface& surface, const CRect& rc, COLORREF cr)
{
    int n = 0;
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x) {
            const COLORREF px = surface.Pixel(x, y);
            const int nStrong = GetRValue(cr) != 0 ? GetRValue(px) : GetBValue(px);
            const int nOther = GetRValue(cr) != 0 ? GetBValue(px) : GetRValue(px);
            if (nStrong > nOther + 60 && std::abs(GetGValue(px) - nOther) < 30) ++n;
        }
    return n;
}

struct ColourCase {
    const char* name;
    // One row of text; answers the control and sets the row's rectangle.
    std::function<CControlBase*(FakeDialog&, CRect&)> make;
};

class ItemTextColour : public ::testing::TestWithParam<ColourCase> {
protected:
    GridSkin skin;
    FakeDialog dialog;
};

TEST_P(ItemTextColour, RestAndHoverReachTheGlyphs)
{
    CRect rcRow;
    CControlBase* pControl = GetParam().make(dialog, rcRow);
    ASSERT_FALSE(rcRow.IsRectEmpty());
    // A grid's hot row starts at its first row; the pointer below the rows makes it none.
    pControl->DispatchMouseMove(0, CPoint(200, 190));
    Surface surface(400, 200);
    surface.Draw(*pControl);
    surface.Save(L"item_text_colour_rest_" + std::wstring(CString(GetParam().name).GetString()));
    EXPECT_GT(CountGlyphs(surface, rcRow, kText), 10);
    EXPECT_EQ(CountGlyphs(surface, rcRow, kHover), 0);

    pControl->DispatchMouseMove(0, rcRow.CenterPoint());
    surface.Draw(*pControl);
    surface.Save(L"item_text_colour_hover_" + std::wstring(CString(GetParam().name).GetString()));
    EXPECT_GT(CountGlyphs(surface, rcRow, kHover), 10);
    EXPECT_EQ(CountGlyphs(surface, rcRow, kText), 0);
}

template <typename T>
CControlBase* OneNodeTree(FakeDialog& dialog, CRect& rcRow)
{
    T* pTree = LoadTree<T>(dialog, L"<" + CString(std::is_same_v<T, CDuiMyTreeCtrl> ? L"mytreectrl" : L"treectrl") +
                                       L" " + kColours + L"><column width='300'/><column/></" +
                                       CString(std::is_same_v<T, CDuiMyTreeCtrl> ? L"mytreectrl" : L"treectrl") + L">");
    const int h = pTree->InsertNode(0, L"n");
    pTree->SetNodeItem(h, 0, L"WWWW MMMM", L"HHHH NNNN");
    rcRow = pTree->GetNodeByHandle(h)->rcRow;
    return pTree;
}

INSTANTIATE_TEST_SUITE_P(
    Controls, ItemTextColour,
    ::testing::Values(ColourCase{"grid",
                                 [](FakeDialog& dialog, CRect& rcRow) -> CControlBase* {
                                     CDuiGridCtrl* pGrid = LoadGrid(
                                         dialog, L"<gridctrl " + kColours + L"><column width='300'/><column/></gridctrl>");
                                     pGrid->InsertRow(-1, L"r");
                                     pGrid->SetSubItem(0, 0, L"WWWW MMMM", L"HHHH NNNN");
                                     rcRow = pGrid->GetRowInfo(0)->rcRow;
                                     return pGrid;
                                 }},
                      ColourCase{"tree", &OneNodeTree<CDuiTreeCtrl>},
                      ColourCase{"mytree", &OneNodeTree<CDuiMyTreeCtrl>}),
    [](const ::testing::TestParamInfo<ColourCase>& info) { return std::string(info.param.name); });

}  // namespace
