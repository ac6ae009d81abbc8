// The grid as the application fills it: attributes, XML (inline and through "xml"), rows,
// cells, the row values the pages store and read back, and who deletes what.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <functional>

#include "DuiMyGridCtrl.h"
#include "GridTestKit.h"

using namespace GridTest;

namespace {

// Each test loads a grid from XML text through LoadGrid, drives it through the calls the
// application uses, and reads the result back through getters and the row and cell structs. The
// skin supplies the pictures, fonts, strings and log that attributes refer to, and the fake dialog
// owns the grids. Hosted-control ownership is followed through CountingControl's static counters,
// which outlive a single test and so are zeroed in SetUp. Expected values are mostly arithmetic on
// the grid's size, the column widths and the default row height of 50.
class GridRecordsTest : public ::testing::Test {
protected:
    void SetUp() override { CountingControl::Reset(); }

    // Pastes the attributes into the tag as they are, so they must be well-formed and quoted with
    // single quotes to fit the text. A further call adds another grid to the dialog; earlier ones
    // stay alive beside it.
    CDuiGridCtrl* EmptyGrid(const CString& strAttributes = L"")
    {
        return LoadGrid(dialog, L"<gridctrl pos='0,0,400,300' " + strAttributes + L"/>");
    }

    // Declared before the dialog because members are destroyed in reverse order: the dialog and
    // the grids it owns go first, while the DuiSystem that GridSkin deletes still exists.
    GridSkin skin;
    FakeDialog dialog;
};

// One attribute assignment and its outcome. The check runs after a refusal too, and there it names
// the value the grid had before the call, so a refused row fails if the bad text leaks into the
// grid.
struct AttributeCase {
    LPCWSTR lpszName;
    LPCWSTR lpszValue;
    HRESULT hrExpected;
    std::function<bool(const CDuiGridCtrl&)> check;
    const char* pszWhat;
};

// Covers both halves of the SetAttribute contract: the returned code, and the state left behind.
TEST_F(GridRecordsTest, AttributesTakeTheirValuesAndRefuseBadOnesKeepingTheOldValue)
{
    // Success does not mean the word was understood: wrap='yes' answers S_OK yet leaves wrapping
    // off, while '2' and 'true' turn it on. Number attributes can be stricter: row-height refuses
    // '0', 'tall' and '-4' and stays at 50. For crtext and the unknown name the check is a
    // constant true, so the returned code alone is tested.
    const AttributeCase cases[] = {
        {L"align-header", L"middle", E_FAIL, [](const CDuiGridCtrl& g) { return g.GetHeaderAlign() == 0x4000; },
         "a vertical word stays centred"},
        {L"align-header", L"right", S_OK, [](const CDuiGridCtrl& g) { return g.GetHeaderAlign() == 0x8000; }, ""},
        {L"valign-header", L"bottom", S_OK, [](const CDuiGridCtrl& g) { return g.GetHeaderVAlign() == 0x2000; }, ""},
        {L"valign-header", L"center", E_FAIL, [](const CDuiGridCtrl& g) { return g.GetHeaderVAlign() == 0x1000; }, ""},
        {L"font-title", L"font.none", E_FAIL, [](const CDuiGridCtrl& g) { return g.GetTitleFontSize() == 12; },
         "unknown font"},
        {L"font-title", L"", E_FAIL, [](const CDuiGridCtrl& g) { return g.GetTitleFontSize() == 12; }, ""},
        {L"font-title", L"font.title", S_OK,
         [](const CDuiGridCtrl& g) { return g.GetTitleFontFace() == L"Tahoma" && g.GetTitleFontSize() == 14; }, ""},
        {L"img-header", L"", E_FAIL, [](const CDuiGridCtrl& g) { return g.GetHeaderImage() == nullptr; },
         "empty picture"},
        {L"img-header", L"skin:IMG_NONE", E_FAIL, [](const CDuiGridCtrl& g) { return g.GetHeaderImage() == nullptr; },
         ""},
        {L"img-header", L"skins\\junk.png", E_FAIL,
         [](const CDuiGridCtrl& g) { return g.GetHeaderImage() == nullptr; }, "bytes that are no picture"},
        {L"img-header", L"skins\\header.png", S_OK,
         [](const CDuiGridCtrl& g) { return g.GetHeaderImage() != nullptr; }, ""},
        {L"img-check", L"skin:IMG_CHECK", S_OK,
         [](const CDuiGridCtrl& g) { return g.GetCheckFrameSize() == CSize(20, 20); }, "six frames"},
        {L"row-height", L"0", E_FAIL, [](const CDuiGridCtrl& g) { return g.GetRowHeight() == 50; }, "0 divides"},
        {L"row-height", L"tall", E_FAIL, [](const CDuiGridCtrl& g) { return g.GetRowHeight() == 50; }, ""},
        {L"row-height", L"-4", E_FAIL, [](const CDuiGridCtrl& g) { return g.GetRowHeight() == 50; }, ""},
        {L"row-height", L"72", S_OK, [](const CDuiGridCtrl& g) { return g.GetRowHeight() == 72; }, ""},
        {L"header-height", L"30", S_OK, [](const CDuiGridCtrl& g) { return g.GetHeaderHeight() == 30; }, ""},
        {L"left-pos", L"12", S_OK, [](const CDuiGridCtrl& g) { return g.GetLeftPos() == 12; }, ""},
        {L"wrap", L"yes", S_OK, [](const CDuiGridCtrl& g) { return !g.GetWrap(); }, "a word is off"},
        {L"wrap", L"2", S_OK, [](const CDuiGridCtrl& g) { return g.GetWrap() != FALSE; }, ""},
        {L"wrap", L"true", S_OK, [](const CDuiGridCtrl& g) { return g.GetWrap() != FALSE; }, ""},
        {L"down-row", L"1", S_OK, [](const CDuiGridCtrl& g) { return g.GetKeepDownRow() != FALSE; }, ""},
        {L"grid-tip", L"0", S_OK, [](const CDuiGridCtrl& g) { return !g.GetGridTooltip(); }, ""},
        {L"column-sep", L"true", S_OK, [](const CDuiGridCtrl& g) { return g.GetShowColumnSeparator() != FALSE; }, ""},
        {L"modify-column-width", L"1", S_OK, [](const CDuiGridCtrl& g) { return g.GetEnableModifyColumn() != FALSE; },
         ""},
        {L"bk-transparent", L"60", S_OK, [](const CDuiGridCtrl& g) { return g.GetBkTransparent() == 60; }, ""},
        {L"crtext", L"255,0,0", S_OK, [](const CDuiGridCtrl&) { return true; }, ""},
        {L"no-such-attribute", L"1", E_FAIL, [](const CDuiGridCtrl&) { return true; }, ""},
    };
    for (const AttributeCase& c : cases) {
        // A fresh grid for each case keeps the cases independent. On a shared grid, the accepted
        // align-header='right' would replace the default that a refusal is compared with, and the
        // table's order would matter.
        CDuiGridCtrl* pGrid = EmptyGrid();
        EXPECT_EQ(c.hrExpected, pGrid->SetAttribute(c.lpszName, c.lpszValue, FALSE))
            << c.lpszName << "=" << c.lpszValue;
        EXPECT_TRUE(c.check(*pGrid)) << c.lpszName << "=" << c.lpszValue << " " << c.pszWhat;
    }
    // With the last argument TRUE an accepted value answers S_FALSE where the table's calls with
    // FALSE get S_OK. Both pass SUCCEEDED, so callers must not compare with S_OK to detect
    // acceptance during loading.
    EXPECT_EQ(S_FALSE, EmptyGrid()->SetAttribute(L"row-height", L"40", TRUE)) << "taken while loading";
}

// One document mixes valid, unknown and surplus parts, so the test also shows that a bad part does
// not stop its neighbours from loading.
TEST_F(GridRecordsTest, XmlBuildsColumnsRowsCellsAndHostedControls)
{
    CDuiGridCtrl* pGrid = LoadGrid(dialog,
                                   L"<gridctrl pos='0,0,600,300' img-count='2' image='skins\\icons.png'>"
                                   L" <column title='[APP_NAME]' width='100' align='right' valign='bottom' crtext='FF0000'/>"
                                   L" <column title='rest' align='middle'/>"
                                   L" <row id='a' image='1' crtext=''>"
                                   L"  <item title='one' content='two' font-title='true'/>"
                                   L"  <item title='hidden' content='also' link='open' linkaction='link:http://x/'>"
                                   L"   <countctrl name='host' pos='0,0,10,10'/><nosuchtag/><button name='b'/>"
                                   L"  </item>"
                                   L"  <item title='no column'/>"
                                   L" </row>"
                                   L" <row id='b' check='0' image='skins\\score.png'>"
                                   L"  <item title='bold' font-title='1'/>"
                                   L" </row>"
                                   L"</gridctrl>");
    ASSERT_EQ(2, pGrid->GetColumnCount());
    // APP_NAME is the string resource that GridSkin writes into resource.xml with the value
    // Vexanor.
    EXPECT_EQ(L"Vexanor", pGrid->GetColumnInfo(0)->strTitle) << "string references expanded";
    // Columns use the same flag values as the header attributes: 0x8000 for right and 0x2000 for
    // bottom.
    EXPECT_EQ(0x8000u, pGrid->GetColumnInfo(0)->uAlignment);
    EXPECT_EQ(0x2000u, pGrid->GetColumnInfo(0)->uVAlignment);
    // The six-digit colour gains an opaque alpha byte: FF0000 becomes 0xFFFF0000.
    EXPECT_EQ(0xFFFF0000u, pGrid->GetColumnInfo(0)->clrText);
    EXPECT_EQ(-1, pGrid->GetColumnInfo(1)->nWidth) << "no width: the rest";
    // The column without a width takes what the fixed one leaves: 600 - 100 = 500. The stored
    // nWidth stays -1, so code that needs pixels must ask for the display width.
    EXPECT_EQ(500, pGrid->GetColumnDisplayWidth(1));
    EXPECT_EQ(0xFFFFu, pGrid->GetColumnInfo(1)->uAlignment) << "an unknown word: the control's";

    ASSERT_EQ(2, pGrid->GetRowCount());
    const GridRow* pRowA = pGrid->GetRowInfo(0);
    EXPECT_EQ(-1, pRowA->nCheck) << "no check: no box";
    EXPECT_EQ(1, pRowA->nImageIndex);
    EXPECT_EQ(16, pRowA->leftPicture.nWidth) << "a strip frame reserves its size";
    // A frame of the grid's strip is held as an index and a size, with no picture of the row's
    // own. Row b names its own file and does get a pImage, so a null pointer here does not mean
    // that the row has no icon.
    EXPECT_EQ(nullptr, pRowA->leftPicture.pImage);
    // An empty crtext counts as no colour given, not as black.
    EXPECT_FALSE(pRowA->bRowColor);
    ASSERT_EQ(2u, pRowA->vecItems.size()) << "no cell beyond the columns";
    // Stricter than the grid's own switches: 'true' turns wrap on above but leaves a cell's title
    // font off.
    EXPECT_FALSE(pRowA->vecItems[0].bUseTitleFont) << "only \"1\" turns the title font on";
    EXPECT_EQ(L"two", pRowA->vecItems[0].strContent);
    const GridItem& link = pRowA->vecItems[1];
    EXPECT_EQ(L"open", link.strLink);
    EXPECT_EQ(L"link:http://x/", link.strLinkAction);
    EXPECT_TRUE(link.strTitle.IsEmpty() && link.strContent.IsEmpty()) << "a link hides title and content";
    ASSERT_EQ(2u, link.vecControl.size()) << "an unknown tag is skipped";
    for (CControlBase* pHosted : link.vecControl) {
        // The grid, not the cell or the row, is the parent of a hosted control, which is why
        // GetControl finds it by name.
        EXPECT_EQ(pGrid, pHosted->GetParent());
        EXPECT_FALSE(pHosted->GetVisible()) << "shown by the paint once in view";
        EXPECT_EQ(pHosted, pGrid->GetControl(pHosted->GetName()));
    }
    // The button is hosted as well but is not a CountingControl, so one countctrl tag gives a
    // count of one.
    EXPECT_EQ(1, CountingControl::s_nLive);

    const GridRow* pRowB = pGrid->GetRowInfo(1);
    EXPECT_EQ(0, pRowB->nCheck) << "\"0\" shows an unchecked box";
    EXPECT_NE(nullptr, pRowB->leftPicture.pImage);
    EXPECT_EQ(24, pRowB->leftPicture.nWidth);
    EXPECT_TRUE(pRowB->vecItems[0].bUseTitleFont);
}

// Callers must use the index InsertRow returns, since it can differ from the one they asked for.
TEST_F(GridRecordsTest, RowsInsertAtTheirIndexOrAppend)
{
    CDuiGridCtrl* pGrid = LoadGrid(dialog, L"<gridctrl pos='0,0,400,300'>" + Columns({100, 100, 100, 100}) +
                                               L"</gridctrl>");
    for (int i = 0; i < 3; ++i) pGrid->InsertRow(-1, L"r");
    // Index 5 lies past the three existing rows, so the row is appended and the answer is its real
    // index, 3.
    EXPECT_EQ(3, pGrid->InsertRow(5, L"appended"));
    EXPECT_EQ(1, pGrid->InsertRow(1, L"second"));
    EXPECT_EQ(L"second", pGrid->GetRowInfo(1)->strId);
    // Inserting at 1 moved this row from 3 to 4, so an index kept from an earlier insert goes
    // stale.
    EXPECT_EQ(L"appended", pGrid->GetRowInfo(4)->strId);
    // This row was at index 1 before the insert. At index 2 with rows 50 high it spans 2 * 50 =
    // 100 to 150.
    EXPECT_EQ(CRect(0, 100, 392, 150), pGrid->GetRowInfo(2)->rcRow) << "rows laid out again";
    EXPECT_EQ(pGrid->GetRowInfo(4), pGrid->FindRowById(L"appended"));
    // Row ids are matched with regard to case.
    EXPECT_EQ(nullptr, pGrid->FindRowById(L"Appended"));

    const int nRow = pGrid->InsertRow(-1, L"colours", -1, 0, L"", -1, L"", 2, 0xFF102030);
    EXPECT_FALSE(pGrid->GetRowInfo(nRow)->bRowColor) << "colour 0: the grid's colours";
    EXPECT_TRUE(pGrid->GetRowInfo(nRow)->bRowBackColor);
    EXPECT_EQ(-1, pGrid->GetRowInfo(nRow)->nHoverItem);
}

TEST_F(GridRecordsTest, FillingACellPadsTheCellsBeforeIt)
{
    CDuiGridCtrl* pGrid = LoadGrid(dialog, L"<gridctrl pos='0,0,400,300'>" + Columns({50, 60, 70, 80}) +
                                               L"</gridctrl>");
    const int nRow = pGrid->InsertRow(-1, L"r");
    // The row starts without cells, so filling column 3 must first create cells 0 to 2.
    ASSERT_TRUE(pGrid->SetSubItem(nRow, 3, L"title", L"", TRUE, -1, 0xFF00FF00));
    const GridRow* pRow = pGrid->GetRowInfo(nRow);
    ASSERT_EQ(4u, pRow->vecItems.size());
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(pRow->vecItems[i].bUseTitleFont) << "padding takes the call's title-font flag: " << i;
        EXPECT_EQ(0u, pRow->vecItems[i].clrText) << i;
        EXPECT_TRUE(pRow->vecItems[i].strTitle.IsEmpty()) << i;
    }
    // The left edge is the sum of the widths before it, 50 + 60 + 70 = 180, and the right edge
    // adds this column's 80.
    EXPECT_EQ(CRect(180, 0, 260, 50), pRow->vecItems[3].rcItem);
    EXPECT_EQ(0xFF00FF00u, pRow->vecItems[3].clrText);

    ASSERT_TRUE(pGrid->SetSubItem(nRow, 0, L"again", L"", FALSE));
    EXPECT_TRUE(pRow->vecItems[0].bUseTitleFont) << "an existing cell keeps its flag";
    EXPECT_FALSE(pGrid->SetSubItem(nRow, 4, L"x")) << "no such column";
    EXPECT_FALSE(pGrid->SetSubItem(nRow + 1, 0, L"x")) << "no such row";
    EXPECT_FALSE(pGrid->SetSubItemLink(-1, 0, L"x"));
    // The refused calls above must not have padded the row on their way to failing.
    EXPECT_EQ(4u, pRow->vecItems.size());

    ASSERT_TRUE(pGrid->SetSubItem(nRow, 1, L"icon", L"", FALSE, -1, 0, L"skins\\score.png"));
    EXPECT_EQ(24, pRow->vecItems[1].picture.nWidth);
    // The cell already shows a 24-pixel picture here. A failed load still returns TRUE and must
    // drop that picture rather than keep it beside the new title.
    ASSERT_TRUE(pGrid->SetSubItem(nRow, 1, L"missing", L"", FALSE, -1, 0, L"skins\\none.png"));
    EXPECT_EQ(nullptr, pRow->vecItems[1].picture.pImage) << "a file that does not load leaves no picture";
    EXPECT_EQ(0, pRow->vecItems[1].picture.nWidth);
}

TEST_F(GridRecordsTest, RowValuesAreStoredAndReadBack)
{
    CDuiGridCtrl* pGrid = LoadGrid(dialog, L"<gridctrl pos='0,0,400,300'>" + Columns({100}) + L"</gridctrl>");
    // This 0 is not a usable row index: with no rows there is nothing at 0, so callers need the
    // row count as well.
    EXPECT_EQ(0, pGrid->GetHoverRow()) << "an empty grid answers 0";
    const int nRow = pGrid->InsertRow(-1, L"id");
    pGrid->SetRowData(7, nRow);
    pGrid->SetRowSoftId(1234, nRow);
    pGrid->SetRowDownloadUrl(L"http://d/x.exe", nRow);
    pGrid->SetRowIconPath(L"icon.png", nRow);
    pGrid->SetRowSizeText(L"3 MB", nRow);
    pGrid->SetRowScoreText(L"8.5", nRow);
    pGrid->SetRowSoftName(L"编辑器", nRow);
    pGrid->SetRowScoreImage(L"skins\\Vexanor\\point\\Score_8.png", nRow);
    pGrid->SetRowSpareWord(9, nRow);
    // The different value matters: if the index were clamped to the last row, nData would read 1
    // below instead of 7.
    pGrid->SetRowData(1, nRow + 5);  // outside the grid: nothing happens
    const GridRow* pRow = pGrid->GetRowAt(0);
    ASSERT_NE(nullptr, pRow);
    EXPECT_EQ(7, pRow->nData);
    EXPECT_EQ(1234, pRow->nSoftId);
    EXPECT_EQ(L"http://d/x.exe", pRow->strDownloadUrl);
    EXPECT_EQ(L"icon.png", pRow->strIconPath);
    EXPECT_EQ(L"3 MB", pRow->strSizeText);
    EXPECT_EQ(L"8.5", pRow->strScoreText);
    EXPECT_EQ(L"编辑器", pRow->strSoftName);
    EXPECT_EQ(L"skins\\Vexanor\\point\\Score_8.png", pRow->strScoreImage);
    EXPECT_EQ(9, pRow->nSpareWord);
    EXPECT_EQ(nullptr, pGrid->GetRowInfo(-1)) << "what GetHoverRow answers over no row";
    EXPECT_EQ(nullptr, pGrid->GetRowInfo(1));
    // The cast turns -1 into the largest UINT, so an unsigned index has to be caught by the upper
    // bound.
    EXPECT_EQ(nullptr, pGrid->GetRowAt(static_cast<UINT>(-1)));
    // The column exists, but InsertRow creates no cells; they appear when a cell is first filled.
    EXPECT_EQ(nullptr, pGrid->GetSubItem(0, 0)) << "no cell yet";
}

TEST_F(GridRecordsTest, ColumnsAndRowsComeFromAnXmlFile)
{
    skin.WriteXml(L"grid_rows.xml", "<div crhover='00FF00'><column title='file' width='80'/><row id='f'/></div>");
    // The included file is read before the element's own children, so its row f comes first and
    // the inline row follows at index 1.
    CDuiGridCtrl* pGrid = LoadGrid(dialog, L"<gridctrl pos='0,0,400,300' xml='grid_rows.xml'><row id='own'/></gridctrl>");
    ASSERT_EQ(1, pGrid->GetColumnCount());
    EXPECT_EQ(L"file", pGrid->GetColumnInfo(0)->strTitle);
    ASSERT_EQ(2, pGrid->GetRowCount());
    EXPECT_EQ(L"f", pGrid->GetRowInfo(0)->strId);
    EXPECT_EQ(L"own", pGrid->GetRowInfo(1)->strId);
}

// Without a depth limit either loop would recurse until the stack ran out.
TEST_F(GridRecordsTest, AnXmlFileThatIncludesItselfIsRefusedWithALogLine)
{
    // Ten files in a ring, each naming the next: every name differs, so only the depth stops it.
    for (int i = 0; i < 10; ++i) {
        char szText[160];
        // The remainder closes the ring: file 9 names file 0 again.
        sprintf(szText, "<div xml='grid_ring%d.xml'><row id='ring%d'/></div>", (i + 1) % 10, i);
        skin.WriteXml(L"grid_ring" + std::to_wstring(i) + L".xml", szText);
    }
    // Here the file names itself with the xml: prefix, while the grid's attribute uses the bare
    // name.
    skin.WriteXml(L"grid_self.xml", "<div xml='xml:grid_self.xml'><row id='self'/></div>");
    CDuiGridCtrl* pRing = LoadGrid(dialog, L"<gridctrl pos='0,0,400,300' xml='grid_ring0.xml'/>");
    // Refusing the next level keeps what was loaded so far. A file adds one row per level, so the
    // row count shows how deep the loading went.
    EXPECT_GE(pRing->GetRowCount(), 1);
    EXPECT_LE(pRing->GetRowCount(), CDuiGridCtrl::kMaxXmlDepth);
    CDuiGridCtrl* pSelf = LoadGrid(dialog, L"<gridctrl pos='0,0,400,300' xml='grid_self.xml'/>");
    EXPECT_LE(pSelf->GetRowCount(), CDuiGridCtrl::kMaxXmlDepth);
    EXPECT_NE(std::string::npos, skin.ReadLog().find("CDuiGridCtrl::LoadXmlNode")) << skin.ReadLog();
}

// The deletion counts below are running totals: 1 refused control, 2 from DeleteRow, 4 from
// ClearRows and 4 from the grid's destructor make 11.
TEST_F(GridRecordsTest, ClearingDeletingAndDestroyingDeleteEachHostedControlOnce)
{
    CDuiGridCtrl* pGrid = LoadGrid(dialog, L"<gridctrl pos='0,0,400,300'>" + Columns({100, 100}) + L"</gridctrl>");
    // Adds rows with a row picture, a cell picture and two counted controls in column 1. A failing
    // ASSERT inside leaves the lambda, not the test, so the counts checked after a call also guard
    // against a partial fill.
    auto fill = [&](int nRows) {
        for (int i = 0; i < nRows; ++i) {
            const int nRow = pGrid->InsertRow(-1, L"r", -1, 0, L"skins\\score.png");
            pGrid->SetSubItem(nRow, 0, L"title", L"", FALSE, -1, 0, L"skins\\score.png");
            for (int j = 0; j < 2; ++j)
                ASSERT_TRUE(pGrid->AddSubItemControl(nRow, 1, new CountingControl(nullptr, nullptr)));
        }
    };
    fill(3);
    EXPECT_EQ(6, CountingControl::s_nLive);
    EXPECT_EQ(8u, pGrid->GetControls().size()) << "two bars and the hosted controls";
    EXPECT_TRUE(pGrid->AddSubItemControl(0, 1, nullptr)) << "null hosts nothing";
    // Created after the live count was checked. A FALSE answer means ownership did not pass, so
    // the test deletes it and thereby sets the deleted count to 1.
    auto* pRefused = new CountingControl(nullptr, nullptr);
    EXPECT_FALSE(pGrid->AddSubItemControl(3, 0, pRefused)) << "no such row: the control stays the caller's";
    EXPECT_FALSE(pGrid->AddSubItemControl(0, 2, pRefused)) << "no such column";
    delete pRefused;

    // Focus on a hosted control goes with it.
    dialog.pFocus = pGrid->GetSubItem(1, 1)->vecControl[0];
    ASSERT_TRUE(pGrid->DeleteRow(1));
    // The refused control plus the two hosted in row 1.
    EXPECT_EQ(3, CountingControl::s_nDeleted);
    // The dialog must let go of the focused control as it is deleted, or pFocus would point at
    // freed memory.
    EXPECT_EQ(nullptr, dialog.pFocus);
    // Two rows remain, 0 and 1, so the old last index is now out of range.
    EXPECT_FALSE(pGrid->DeleteRow(2));

    // Taken before ClearRows and still read after the grid is gone, so its texts and plain values
    // must not depend on the grid's storage.
    const GridRow copy = *pGrid->GetRowInfo(0);
    pGrid->ClearRows();
    // Three so far plus two controls in each of the two remaining rows.
    EXPECT_EQ(7, CountingControl::s_nDeleted);
    EXPECT_EQ(0, pGrid->GetRowCount());
    EXPECT_EQ(2u, pGrid->GetControls().size()) << "only the bars are left";
    EXPECT_EQ(L"r", copy.strId) << "a copy keeps its texts";
    EXPECT_EQ(L"title", copy.vecItems[0].strTitle);
    EXPECT_EQ(-1, pGrid->GetDownRow());

    fill(2);
    // The dialog owns the grids in this list. The grid must leave it before the manual delete, or
    // the dialog would delete it a second time.
    dialog.controls.erase(std::remove(dialog.controls.begin(), dialog.controls.end(), pGrid), dialog.controls.end());
    delete pGrid;
    EXPECT_EQ(0, CountingControl::s_nLive) << "deleted with the grid, once each";
    EXPECT_EQ(11, CountingControl::s_nDeleted);
    EXPECT_EQ(-1, copy.nCheck);
}

TEST_F(GridRecordsTest, TheFactoryMakesBothGridsAndTheSecondAnswersForBothTags)
{
    CControlBase* pGrid = DuiSystem::CreateControlByTag(L"gridctrl", nullptr, &dialog);
    CControlBase* pMyGrid = DuiSystem::CreateControlByTag(L"mygridctrl", nullptr, &dialog);
    // Unlike LoadGrid, the factory call leaves the list alone, so the test hands over ownership
    // itself. Doing so before the first ASSERT means a failed cast cannot leak the controls.
    dialog.controls.push_back(pGrid);
    dialog.controls.push_back(pMyGrid);
    ASSERT_NE(nullptr, dynamic_cast<CDuiGridCtrl*>(pGrid));
    ASSERT_NE(nullptr, dynamic_cast<CDuiMyGridCtrl*>(pMyGrid));
    // IsClass answers for a control's own tag and its bases, but not downwards: a plain gridctrl
    // is no mygridctrl. GetBaseClassTag, by contrast, names just the next level up.
    EXPECT_TRUE(pGrid->IsClass(L"gridctrl") && pGrid->IsClass(L"div") && !pGrid->IsClass(L"mygridctrl"));
    EXPECT_TRUE(pMyGrid->IsClass(L"mygridctrl") && pMyGrid->IsClass(L"gridctrl") && pMyGrid->IsClass(L"div"));
    EXPECT_STREQ(L"div", pGrid->GetBaseClassTag());
    EXPECT_STREQ(L"gridctrl", pMyGrid->GetBaseClassTag());
    EXPECT_STREQ(L"mygridctrl", pMyGrid->GetClassTag());

    // Its four pictures are released once, by whichever destructor comes first.
    auto* pLoaded = LoadGrid<CDuiMyGridCtrl>(dialog,
                                             L"<mygridctrl pos='0,0,300,200' img-header='skins\\header.png' "
                                             L"img-colsep='skins\\colsep.png' img-sep='skins\\sep.png' "
                                             L"img-check='skins\\check.png'/>",
                                             L"mygridctrl");
    ASSERT_NE(nullptr, pLoaded->GetCheckImage());
    // Relies on LoadGrid having pushed this grid last; a control added in between would be the one
    // removed. Taking it off the list leaves the delete below as the single one.
    dialog.controls.pop_back();
    delete pLoaded;
}

}  // namespace
