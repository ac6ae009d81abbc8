// Select box: the centred grid and its cells, colour and picture choices reaching the parent
// as a SelectBoxChoice, clicks that must change nothing (the selected cell, an empty colour
// cell, a grid without cells), the normal, hover and selected looks by pixels, items from XML
// and the setters.
#include <gtest/gtest.h>

#include "ControlColours.h"
#include "InputControlsTestKit.h"
#include "SelectBox.h"

using namespace InputControlsTest;

namespace {

// Near-black rather than exact black: each channel may reach 39, so a line that drawing has
// slightly altered still counts as dark.
bool IsDark(COLORREF cr) { return GetRValue(cr) < 40 && GetGValue(cr) < 40 && GetBValue(cr) < 40; }

// The dialog, keeping a copy of every choice while the record is alive.
class ChoiceDialog : public FakeDialog {
public:
    LRESULT OnChildMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override
    {
        // Any press with a non-null lParam is read as a SelectBoxChoice, so this dialog may hold
        // only controls that send that record with DUIMSG_PRESS. The record is copied by value
        // because the tests look at it long after the call has returned.
        if (uMsg == DUIMSG_PRESS && lParam != 0) choices.push_back(*reinterpret_cast<const SelectBoxChoice*>(lParam));
        return FakeDialog::OnChildMessage(uID, uMsg, wParam, lParam);
    }
    std::vector<SelectBoxChoice> choices;
};

// The skin is shared by the whole suite, while gtest builds a new fixture for each test, so
// choices and updates start empty every time. The dialog and the surface are members and are gone
// before TearDownTestSuite deletes the skin.
class SelectBoxTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_pSkin = new Skin; }
    static void TearDownTestSuite()
    {
        delete s_pSkin;
        s_pSkin = nullptr;
    }

    // The box joins the dialog before its XML is loaded, so it already has its parent while
    // attributes and items are read. Several boxes may be added in one test; they all report to
    // the same dialog.
    CSelectBox* AddBox(const CString& strXml)
    {
        auto* pBox = AddTo<CSelectBox>(dialog);
        LoadXml(*pBox, strXml);
        return pBox;
    }

    // A press at the point, with the move that comes before it.
    static BOOL Click(CSelectBox& box, CPoint point)
    {
        box.DispatchMouseMove(0, point);
        return box.DispatchLButtonDown(0, point);
    }

    // Clearing first matters because a translucent tint painted over an earlier paint would blend
    // twice, and a cell that draws nothing would show old pixels instead of the white beneath it.
    void Repaint(CControlBase& control)
    {
        surface.Clear();
        surface.Paint(control);
    }

    static inline Skin* s_pSkin = nullptr;
    ChoiceDialog dialog;
    Surface surface{120, 60};
};

// Red, green, blue, then "10,20,30", in a 3 x 2 grid of 100 x 50.
const wchar_t kColourGrid[] = L"<c col='3' row='2' pos='0,0,100,50'>"
                              L"<item color='FF0000'/><item color='00FF00'/><item color='0000FF'/>"
                              L"<item color='10,20,30'/></c>";

// The hover cell serves as the probe for hit testing. Cells get the whole-number quotient of the
// size and half the remainder goes in front: 101 / 3 gives 33 with 2 left over, so the grid starts
// at x = 1 and x = 99 falls in column (99 - 1) / 33 = 2. With a width of 100 the single spare
// column halves to 0 and stays at the right.
TEST_F(SelectBoxTest, TheGridIsCentredAndCellsAreFoundUnderThePointer)
{
    struct Case {
        LPCWSTR lpszPos;
        CPoint point;
        // Column first, then row; (-1, -1) stands for no cell.
        CPoint cell;
    };
    const Case cases[] = {
        // 100 x 50 in 3 x 2: cells 33 x 25, the spare column at the right.
        {L"0,0,100,50", CPoint(0, 0), CPoint(0, 0)},
        {L"0,0,100,50", CPoint(32, 24), CPoint(0, 0)},
        {L"0,0,100,50", CPoint(33, 0), CPoint(1, 0)},
        {L"0,0,100,50", CPoint(98, 49), CPoint(2, 1)},
        {L"0,0,100,50", CPoint(99, 10), CPoint(-1, -1)},
        // 101 x 50: the two spare columns shared out, one on each side.
        {L"0,0,101,50", CPoint(0, 10), CPoint(-1, -1)},
        {L"0,0,101,50", CPoint(1, 10), CPoint(0, 0)},
        {L"0,0,101,50", CPoint(99, 10), CPoint(2, 0)},
        {L"0,0,101,50", CPoint(100, 10), CPoint(-1, -1)},
        // Placed at (10, 5).
        {L"10,5,110,55", CPoint(43, 30), CPoint(1, 1)},
    };
    for (const Case& c : cases) {
        CString strXml;
        strXml.Format(L"<c col='3' row='2' pos='%s'/>", c.lpszPos);
        // A new box for each case, so a hover cell left by the previous point cannot make a miss
        // look like a hit.
        CSelectBox* pBox = AddBox(strXml);
        pBox->DispatchMouseMove(0, c.point);
        EXPECT_EQ(c.cell, pBox->GetHoverCell()) << CString(c.lpszPos).GetString() << " " << c.point.x << ","
                                                << c.point.y;
    }
}

TEST_F(SelectBoxTest, AColourClickSendsTheColourOnceAndEmptyCellsCannotBeChosen)
{
    CSelectBox* pBox = AddBox(kColourGrid);
    ASSERT_FALSE(pBox->GetImageMode());
    ASSERT_EQ(4, pBox->GetColorCount());

    // 40 / 33 = 1 and 10 / 25 = 0, so this is index 1, the green item. A colour given without
    // alpha arrives as opaque, hence the leading FF below.
    EXPECT_TRUE(Click(*pBox, CPoint(40, 10)));  // cell (1, 0)
    ASSERT_EQ(1u, dialog.choices.size());
    EXPECT_EQ(SelectBoxChoice::KIND_COLOR, dialog.choices[0].nKind);
    EXPECT_EQ(0xFF00FF00u, dialog.choices[0].uColor);
    EXPECT_EQ(CPoint(1, 0), pBox->GetSelectCell());
    // The pointer is still over the cell, yet selecting it ends its hover state.
    EXPECT_EQ(CPoint(-1, -1), pBox->GetHoverCell());
    EXPECT_EQ(0xFF00FF00u, pBox->GetSelectedColor());

    // 30 / 25 = 1, so the index is 1 * 3 + 0 = 3. Its item is written in decimal: 10, 20, 30
    // become 0A, 14, 1E.
    EXPECT_TRUE(Click(*pBox, CPoint(5, 30)));  // cell (0, 1): the fourth colour
    ASSERT_EQ(2u, dialog.choices.size());
    EXPECT_EQ(0xFF0A141Eu, dialog.choices[1].uColor);

    // The selected cell again, an empty colour cell, the spare column, outside: nothing at all.
    const size_t nUpdates = dialog.updates.size();
    // In turn: cell (0, 1), already selected; cell (2, 1), index 5 with only four colours; x = 99,
    // past the three 33-pixel columns; x = 110, outside the control.
    for (const CPoint& point : {CPoint(5, 30), CPoint(80, 30), CPoint(99, 10), CPoint(110, 10)}) {
        // The press goes through the dispatcher and then straight to the handler, so the refusal
        // is shown to be the handler's own and not just the dispatcher's.
        pBox->DispatchLButtonDown(0, point);
        EXPECT_FALSE(pBox->OnLButtonDown(0, point)) << point.x << "," << point.y;
    }
    EXPECT_EQ(2u, dialog.choices.size());
    EXPECT_EQ(CPoint(0, 1), pBox->GetSelectCell());
    EXPECT_EQ(0xFF0A141Eu, pBox->GetSelectedColor());
    // The count was taken before the loop, so an ignored press must not even ask for a repaint.
    EXPECT_EQ(nUpdates, dialog.updates.size());
}

// 90 x 40 in 3 x 2 gives cells of 30 x 20 with nothing spare. The point (65, 25) is column 2, row
// 1, so index 1 * 3 + 2 = 5, which lies beyond the three loaded pictures and is still reported.
TEST_F(SelectBoxTest, APictureClickSendsTheCellIndex)
{
    CSelectBox* pBox = AddBox(L"<c col='3' row='2' pos='0,0,90,40'>"
                              L"<item image='skins\\dot.png'/><item image='skins\\strip.png'/>"
                              L"<item image='skins\\missing.png'/><item image='skin:IMG_STRIP'/></c>");
    ASSERT_TRUE(pBox->GetImageMode());
    ASSERT_EQ(3, pBox->GetImageCount());  // the missing picture is not appended
    EXPECT_EQ(CSize(10, 10), pBox->GetImageSize(0));
    EXPECT_EQ(CSize(80, 20), pBox->GetImageSize(1));

    struct Case {
        CPoint point;
        int nIndex;
    };
    // A picture cell reports its index, one without a picture too.
    const Case cases[] = {{CPoint(35, 5), 1}, {CPoint(65, 25), 5}, {CPoint(5, 5), 0}};
    // The three points lie in different cells on purpose: a press on the cell already selected
    // sends nothing, and the final count of 3 would fail.
    for (const Case& c : cases) {
        EXPECT_TRUE(Click(*pBox, c.point));
        // Fatal on failure, because back() on an empty vector is undefined.
        ASSERT_FALSE(dialog.choices.empty());
        EXPECT_EQ(SelectBoxChoice::KIND_PICTURE, dialog.choices.back().nKind);
        // A picture choice still carries a colour field, held at opaque black; the kind tells the
        // receiver which field to read.
        EXPECT_EQ(0xFF000000u, dialog.choices.back().uColor);
        EXPECT_EQ(c.nIndex, dialog.choices.back().nPictureIndex);
        EXPECT_EQ(c.nIndex, pBox->GetSelectedImage());
    }
    EXPECT_EQ(3u, dialog.choices.size());
}

// The capacity is columns times rows, here 2, for colours and pictures alike. Items are counted
// without a pos attribute, so loading them does not depend on the size of the box.
TEST_F(SelectBoxTest, ItemsBeyondTheCellsAreDroppedAndAMissingPictureStillMeansPictures)
{
    CSelectBox* pColours =
        AddBox(L"<c col='2' row='1'><item color='FF0000'/><item color='00FF00'/><item color='0000FF'/></c>");
    EXPECT_EQ(2, pColours->GetColorCount());
    EXPECT_EQ(0xFF00FF00u, pColours->GetColor(1));

    CSelectBox* pPictures = AddBox(L"<c col='2' row='1'><item image='skins\\dot.png'/><item image='skins\\dot.png'/>"
                                   L"<item image='skins\\dot.png'/></c>");
    EXPECT_EQ(2, pPictures->GetImageCount());

    CSelectBox* pMissing = AddBox(L"<c col='2' row='1'><item image='skins\\missing.png'/></c>");
    // The image attribute alone switches the mode, before it is known whether the picture loads.
    EXPECT_TRUE(pMissing->GetImageMode());
    EXPECT_EQ(0, pMissing->GetImageCount());
}

TEST_F(SelectBoxTest, HoverAndSelectionShowTheirLooksByCopyingBlocks)
{
    // 3 x 1 cells of 30 x 30; black lines, a half-black hover tint, a white outline.
    CSelectBox* pBox = AddBox(L"<c col='3' row='1' crframe='000000' crhover='128,0,0,0' crselect='FFFFFF' "
                              L"pos='0,0,90,30'><item color='FF0000'/><item color='00FF00'/></c>");
    // This first paint builds what the later ones copy from. The sampled points 15, 45 and 75 are
    // the middles of the three 30-pixel cells.
    Repaint(*pBox);
    EXPECT_TRUE(IsRed(surface.Pixel(15, 15)));
    EXPECT_TRUE(IsGreen(surface.Pixel(45, 15)));
    EXPECT_TRUE(IsWhite(surface.Pixel(75, 15))) << "a cell without a colour shows what is under it";
    EXPECT_TRUE(IsDark(surface.Pixel(30, 15))) << "grid line";
    EXPECT_TRUE(IsDark(surface.Pixel(15, 0))) << "grid line";

    // Hover tints the cell.
    pBox->DispatchMouseMove(0, CPoint(45, 15));
    Repaint(*pBox);
    // Black at alpha 128 leaves 127/255 of the green: 255 * 127 / 255 = 127, with 3 allowed for
    // rounding.
    EXPECT_TRUE(VxTest::ColorNear(RGB(0, 127, 0), surface.Pixel(45, 15), 3)) << std::hex << surface.Pixel(45, 15);
    EXPECT_TRUE(IsRed(surface.Pixel(15, 15)));
    // Not a cell without a colour.
    pBox->DispatchMouseMove(0, CPoint(75, 15));
    Repaint(*pBox);
    EXPECT_TRUE(IsWhite(surface.Pixel(75, 15)));
    // The tint has to leave the green cell as soon as the pointer does, even though the new cell
    // shows no hover look of its own.
    EXPECT_TRUE(IsGreen(surface.Pixel(45, 15)));

    // Selection outlines the cell one pixel inside its inner area; hover over it shows nothing new.
    Click(*pBox, CPoint(15, 15));
    pBox->DispatchMouseMove(0, CPoint(16, 16));
    EXPECT_EQ(CPoint(-1, -1), pBox->GetHoverCell());
    Repaint(*pBox);
    surface.Capture().SavePng(L"controls_selectbox_selected");
    EXPECT_TRUE(IsWhite(surface.Pixel(1, 15))) << std::hex << surface.Pixel(1, 15);
    EXPECT_TRUE(IsWhite(surface.Pixel(15, 1)));
    EXPECT_TRUE(IsRed(surface.Pixel(15, 15)));
    // Two pixels further in the red is back, which bounds the thickness of the outline.
    EXPECT_TRUE(IsRed(surface.Pixel(3, 15)));
    // x = 31 is the place in the second cell that matches x = 1 in the first.
    EXPECT_FALSE(IsWhite(surface.Pixel(31, 15))) << "only the selected cell is outlined";

    // None of it rebuilt the bands.
    EXPECT_TRUE(pBox->GetCacheValid());
    // Only the last request is looked at; the valid cache above speaks for the paints before it.
    EXPECT_FALSE(dialog.updates.back().bRebuild);
}

TEST_F(SelectBoxTest, ColumnsAndRowsBelowOneAreRefused)
{
    CSelectBox* pBox = AddBox(L"<c col='4' row='2' pos='0,0,80,40'/>");
    struct Case {
        LPCWSTR lpszName;
        LPCWSTR lpszValue;
        HRESULT hr;
    };
    const Case cases[] = {
        {L"col", L"0", E_FAIL}, {L"col", L"-3", E_FAIL}, {L"col", L"x", E_FAIL},
        {L"row", L"0", E_FAIL}, {L"row", L"", E_FAIL},
    };
    // All cases run on one box, so the 4 and 2 checked afterwards show that no refused value was
    // stored, not even for a moment that a later case could hide.
    for (const Case& c : cases)
        EXPECT_EQ(c.hr, pBox->SetAttribute(c.lpszName, c.lpszValue, TRUE)) << CString(c.lpszValue).GetString();
    EXPECT_EQ(4, pBox->GetColumns());
    EXPECT_EQ(2, pBox->GetRows());

    // The constructor has no result to refuse with, so it raises 0 and -1 to 1, whereas the
    // attributes fail and keep the old value.
    CSelectBox coded(nullptr, &dialog, 4, CRect(0, 0, 50, 50), 0, -1);
    EXPECT_EQ(1, coded.GetColumns());
    EXPECT_EQ(1, coded.GetRows());
}

// 3 / 5 is a cell width of 0, so hit testing must give up before dividing by it. The closing
// repaint has no pixel check: it only has to get through a grid without width.
TEST_F(SelectBoxTest, AGridNarrowerThanItsColumnsHasNoCellsToHit)
{
    CSelectBox* pBox = AddBox(L"<c col='5' row='1' pos='0,0,3,20'><item color='FF0000'/></c>");
    EXPECT_FALSE(pBox->DispatchMouseMove(0, CPoint(1, 5)));
    EXPECT_FALSE(pBox->DispatchLButtonDown(0, CPoint(1, 5)));
    EXPECT_TRUE(dialog.choices.empty());
    Repaint(*pBox);
}

TEST_F(SelectBoxTest, ADisabledBoxNeitherHoversNorChooses)
{
    CSelectBox* pBox = AddBox(kColourGrid);
    pBox->SetDisable(TRUE);
    // The handlers are called directly, so the box has to look at its disabled state itself,
    // without help from the dispatcher.
    EXPECT_FALSE(pBox->OnMouseMove(0, CPoint(40, 10)));
    EXPECT_FALSE(pBox->OnLButtonDown(0, CPoint(40, 10)));
    EXPECT_EQ(CPoint(-1, -1), pBox->GetHoverCell());
    EXPECT_TRUE(dialog.choices.empty());
}

TEST_F(SelectBoxTest, SettersKeepToTheCells)
{
    CSelectBox* pBox = AddBox(L"<c col='2' row='1' pos='0,0,40,20'/>");
    // Without an index the colour is appended, just as with -1: this one lands in cell 0 and the
    // next in cell 1, which fills the 2 x 1 grid. An explicit index replaces an entry and must be
    // below 2.
    EXPECT_TRUE(pBox->SetColor(Gdiplus::Color(255, 1, 2, 3)));
    EXPECT_TRUE(pBox->SetColor(Gdiplus::Color(255, 4, 5, 6), -1));
    EXPECT_FALSE(pBox->SetColor(Gdiplus::Color(255, 7, 8, 9), -1));  // no cell left
    EXPECT_TRUE(pBox->SetColor(Gdiplus::Color(255, 7, 8, 9), 0));
    EXPECT_FALSE(pBox->SetColor(Gdiplus::Color(255, 7, 8, 9), 2));
    EXPECT_EQ(0xFF070809u, pBox->GetColor(0));
    EXPECT_EQ(0xFF040506u, pBox->GetColor(1));

    // More colours than cells: the first ones; the look changes at the next paint, unasked.
    Repaint(*pBox);
    const size_t nUpdates = dialog.updates.size();
    const Gdiplus::Color colours[] = {Gdiplus::Color(255, 255, 0, 0), Gdiplus::Color(255, 0, 0, 255),
                                      Gdiplus::Color(255, 0, 255, 0)};
    EXPECT_TRUE(pBox->SetColors(colours, 3));
    EXPECT_EQ(2, pBox->GetColorCount());
    EXPECT_EQ(nUpdates, dialog.updates.size());
    // Setting colours only marks the buffer stale; the caller has to ask for the repaint.
    EXPECT_FALSE(pBox->GetCacheValid());
    Repaint(*pBox);
    // Cells are 20 wide, so x = 30 is the middle of the second one and shows the second colour.
    // The third colour was cut off.
    EXPECT_TRUE(IsBlue(surface.Pixel(30, 10)));
    // A null array empties the list whatever the count says.
    EXPECT_TRUE(pBox->SetColors(nullptr, 5));
    EXPECT_EQ(0, pBox->GetColorCount());

    // Pictures: appended while there is room; a failed replacement empties the entry.
    EXPECT_TRUE(pBox->SetImageFile(L"skins\\dot.png"));
    EXPECT_TRUE(pBox->SetImageFile(L"skins\\strip.png", -1));
    EXPECT_FALSE(pBox->SetImageFile(L"skins\\dot.png", -1));
    EXPECT_FALSE(pBox->SetImageFile(L"skins\\dot.png", 2));
    // The entry existed, so the failed load leaves it in place with size 0 x 0: the count stays 2
    // and the indices of the other pictures do not shift.
    EXPECT_FALSE(pBox->SetImageFile(L"skins\\junk.png", 1));
    EXPECT_EQ(2, pBox->GetImageCount());
    EXPECT_EQ(CSize(0, 0), pBox->GetImageSize(1));
    EXPECT_FALSE(pBox->SetImage(54321, 0, L"PNG"));
    EXPECT_EQ(CSize(0, 0), pBox->GetImageSize(0));
    // An emptied entry can be filled again through its index, although appending is refused
    // because the grid is full.
    EXPECT_TRUE(pBox->SetImageFile(L"skins\\dot.png", 0));
    EXPECT_EQ(CSize(10, 10), pBox->GetImageSize(0));
}

TEST_F(SelectBoxTest, AttributesAnswerAsTheyShould)
{
    CSelectBox box(nullptr, &dialog);
    struct Case {
        LPCWSTR lpszName;
        LPCWSTR lpszValue;
        HRESULT hr;
    };
    // S_FALSE is the answer to an accepted attribute here. The box has no "color" attribute of its
    // own, since colours come from its items, so that name fails.
    const Case cases[] = {
        {L"image", L"1", S_FALSE},     {L"crframe", L"FF0000", S_FALSE}, {L"crhover", L"1,2,3,4", S_FALSE},
        {L"crselect", L"00FF00", S_FALSE}, {L"col", L"3", S_FALSE},      {L"row", L"2", S_FALSE},
        {L"color", L"FF0000", E_FAIL},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.hr, box.SetAttribute(c.lpszName, c.lpszValue, TRUE)) << CString(c.lpszName).GetString();
    EXPECT_TRUE(box.GetImageMode());
    EXPECT_EQ(0xFFFF0000u, box.GetFrameColor());
    // With four numbers alpha comes first: 1,2,3,4 is alpha 1, red 2, green 3, blue 4.
    EXPECT_EQ(0x01020304u, box.GetHoverColor());
    EXPECT_EQ(6, box.GetCellCount());

    CSelectBox fresh(nullptr, &dialog);
    EXPECT_EQ(0xFE000000u, fresh.GetFrameColor());
    EXPECT_EQ(0x80000000u, fresh.GetHoverColor());
    EXPECT_EQ(0xFEFFFFFFu, fresh.GetSelectColor());
    EXPECT_EQ(-1, fresh.GetSelectedImage());
    // An empty node has to be reported as a failure and not dereferenced.
    EXPECT_FALSE(fresh.LoadXmlNode(DuiXmlNode(), TRUE));
}

}  // namespace
