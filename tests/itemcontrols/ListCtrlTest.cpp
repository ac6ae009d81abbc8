// The list control: rows from XML and code, the switch from one line to two, attributes, link
// presses and their actions, check toggles and double clicks, fills, and input on a list whose
// rows went away under the pointer.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <memory>
#include <tuple>

#include "ButtonFace.h"
#include "DuiEvent.h"
#include "DuiListCtrl.h"
#include "DuiScrollVertical.h"
#include "DuiSystem.h"
#include "GridTestKit.h"
#include "TextEllipsis.h"

using namespace GridTest;

namespace {

using EventList = std::vector<std::tuple<UINT, int, int>>;

// Each test loads a list from XML into a dialog that records row events, feeds it mouse input
// through the Dispatch methods, then checks its state, the recorded events and the pixels on the
// surface. With the default attributes the rows are 50 high and start at y 0, so y 25, 75 and 125
// are the middles of rows 0, 1 and 2.
class ListCtrlTest : public ::testing::Test {
protected:
    CDuiListCtrl* List(const CString& strAttributes, const CString& strRows, RowEventDialog& owner)
    {
        // The caller's attributes come after the fixed ones, so a repeated one replaces the
        // default: row-height='40' wins over the 50 given here.
        return LoadGrid<CDuiListCtrl>(owner,
                                      L"<listctrl pos='0,0,400,200' row-height='50' font='font.cell' "
                                      L"font-title='font.title' img-check='skins\\check.png' valign='middle' " +
                                          strAttributes + L">" + strRows + L"</listctrl>",
                                      L"listctrl");
    }
    CDuiListCtrl* List(const CString& strAttributes, const CString& strRows = L"")
    {
        return List(strAttributes, strRows, dialog);
    }
    // Flattens the events to tuples of message, row and detail, so that one comparison checks
    // their number, order and values and also fails on an unexpected extra event.
    static EventList Events(const RowEventDialog& owner)
    {
        EventList events;
        for (const RowEventDialog::RowEvent& e : owner.events) events.emplace_back(e.uMsg, e.nRow, e.nDetail);
        return events;
    }
    void Paint(CDuiListCtrl& list, const wchar_t* pszPng = nullptr)
    {
        surface.Draw(list);
        if (pszPng != nullptr) surface.Save(pszPng);
    }

    // Members are destroyed in reverse order, so the skin is set up before the dialog and outlives
    // it.
    GridSkin skin;
    RowEventDialog dialog;
    ControlTest::RecordingServices services;
    // The same size as the pos in List, so list coordinates are also pixel coordinates here.
    Surface surface{400, 200};
};

// The rows differ on purpose. The first has two links and an unchecked box, the second has a back
// colour and no check, and the third has an empty check. None has content, so the list starts with
// single lines.
const wchar_t kThreeRows[] =
    L"<row id='a' title='[APP_NAME] 更新' time='10:24' link1='打开' linkaction1='link:open' link2='删除' "
    L"linkaction2='link:delete' check='0' image='skin:IMG_ICON' crtext='0,0,255'/>"
    L"<row id='b' title='第二行' right-img='1' crback='FF0000'/>"
    L"<row id='c' title='third' check=''/>";

TEST_F(ListCtrlTest, RowsComeFromXmlAndOneRowWithContentMakesEveryRowTwoLines)
{
    CDuiListCtrl* pList = List(L"image='skins\\icons.png'", kThreeRows);
    ASSERT_EQ(3, pList->GetRowCount());
    const ListRow* pRow = pList->GetRowInfo(0);
    EXPECT_EQ(L"Vexanor 更新", pRow->strTitle);
    EXPECT_EQ(L"10:24", pRow->strTime);
    EXPECT_EQ(L"link:delete", pRow->strLinkAction2);
    EXPECT_EQ(24, pRow->leftPicture.nWidth) << "skin:IMG_ICON names a file";
    // The three decimal parts 0,0,255 become an opaque ARGB value: alpha FF, red 00, green 00,
    // blue FF.
    EXPECT_EQ(0xFF0000FFu, pRow->clrText);
    EXPECT_TRUE(pRow->bRowColor);
    EXPECT_EQ(1, pList->GetRowInfo(1)->nRightImageIndex);
    EXPECT_TRUE(pList->GetRowInfo(1)->bRowBackColor);
    EXPECT_EQ(-1, pList->GetRowCheck(2)) << "an empty check is none";
    EXPECT_EQ(nullptr, pList->GetRowInfo(3));
    EXPECT_EQ(-1, pList->GetRowCheck(-1));
    // Row 1 spans 1 * 50 to 2 * 50. Its right edge stops 8 short of 400 although the three rows
    // need only 150 of the 200 high view.
    EXPECT_EQ(CRect(0, 50, 392, 100), pList->GetRowInfo(1)->rcRow);
    EXPECT_TRUE(pList->IsSingleLine());
    Paint(*pList, L"list_single");

    // The content in the last argument is what switches the list to two lines. Inserting at 1
    // moves row "b" to index 2.
    EXPECT_EQ(1, pList->InsertRow(1, L"d", L"带说明的一行", L"第二行的说明文字"));
    EXPECT_FALSE(pList->IsSingleLine()) << "for good";
    EXPECT_EQ(L"b", pList->GetRowInfo(2)->strId);
    Paint(*pList, L"list_two_lines");
    pList->DeleteRow(1);
    EXPECT_FALSE(pList->IsSingleLine());
    // Three rows are left after the delete, so index 3 is one past the end.
    EXPECT_FALSE(pList->DeleteRow(3));
}

TEST_F(ListCtrlTest, AttributesStoreThePlainIntegerAndRefuseARowHeightBelowOne)
{
    CDuiListCtrl* pList = List(L"wrap='true' down-row='2' row-tip='0' row-height='40'");
    EXPECT_EQ(0, pList->GetWrap()) << "\"true\" reads as the integer 0";
    EXPECT_EQ(2, pList->GetKeepDownRow());
    EXPECT_EQ(0, pList->GetRowTip());
    for (LPCWSTR lpszBad : {L"0", L"-1", L"tall"})
        EXPECT_EQ(E_FAIL, pList->SetAttribute(L"row-height", lpszBad, FALSE));
    // The refused values left the height from the XML in place.
    EXPECT_EQ(40, pList->GetRowHeight());
    EXPECT_EQ(E_FAIL, pList->SetAttribute(L"img-sep", L"", FALSE));
    EXPECT_EQ(E_FAIL, pList->SetAttribute(L"font-title", L"", FALSE));
    EXPECT_EQ(E_FAIL, pList->SetAttribute(L"no-such", L"1", FALSE));
    EXPECT_TRUE(pList->IsClass(L"listctrl") && pList->IsClass(L"div"));
    CControlBase* pMade = DuiSystem::CreateControlByTag(L"listctrl", nullptr, nullptr);
    ASSERT_NE(nullptr, pMade);
    EXPECT_EQ(CString(L"listctrl"), pMade->GetClassTag());
    // The control was made with neither a dialog nor a parent, so the test has to free it.
    delete pMade;
}

TEST_F(ListCtrlTest, TheSecondLinkIsPressedWithItsActionAndElsewhereWithout)
{
    CDuiListCtrl* pList = List(L"name='list.soft'", kThreeRows);
    Paint(*pList);
    const ListRow* pRow = pList->GetRowInfo(0);
    ASSERT_FALSE(pRow->rcLink2.IsRectEmpty());
    EXPECT_LT(pRow->rcLink1.right, pRow->rcLink2.left + 10) << "the first link left of the second";
    EXPECT_LE(pRow->rcLink2.right, 392);
    const CPoint ptLink2 = pRow->rcLink2.CenterPoint();
    // Each press follows a move to the same point. The moves themselves add nothing to the
    // expected events.
    pList->DispatchMouseMove(0, ptLink2);
    pList->DispatchLButtonDown(0, ptLink2);
    pList->DispatchMouseMove(0, CPoint(120, 25));
    pList->DispatchLButtonDown(0, CPoint(120, 25));
    pList->DispatchMouseMove(0, pRow->rcLink1.CenterPoint());
    pList->DispatchLButtonDown(0, pRow->rcLink1.CenterPoint());
    // The detail is the zero-based link index: 1 for the second link, 0 for the first, and -1 for
    // a press on the row outside both.
    EXPECT_EQ((EventList{{DUIMSG_PRESS, 0, 1}, {DUIMSG_PRESS, 0, -1}, {DUIMSG_PRESS, 0, 0}}), Events(dialog));
    // Three presses give two tasks, because the press beside the links is reported to the dialog
    // but runs no action.
    ASSERT_EQ(2u, services.tasks.size()) << "one per pressed link";
    EXPECT_EQ(L"link:delete", services.tasks[0].strAction);
    EXPECT_EQ(static_cast<UINT>(DUIMSG_CLICK), services.tasks[0].uMsg);
    EXPECT_EQ(0u, services.tasks[0].wParam);
    EXPECT_EQ(L"list.soft", services.tasks[0].strName);
    EXPECT_EQ(L"link:open", services.tasks[1].strAction);
}

TEST_F(ListCtrlTest, ChecksToggleOnReleaseAndADoubleClickOnTheBoxIsARowDoubleClick)
{
    CDuiListCtrl* pList = List(L"", kThreeRows);
    Paint(*pList);
    const CPoint ptBox = pList->GetRowInfo(0)->rcCheck.CenterPoint();
    ASSERT_FALSE(pList->GetRowInfo(0)->rcCheck.IsRectEmpty());
    pList->DispatchMouseMove(0, ptBox);
    pList->DispatchLButtonDown(0, ptBox);
    pList->DispatchLButtonUp(0, ptBox);
    pList->DispatchLButtonDblClk(0, ptBox);
    pList->DispatchLButtonDblClk(0, CPoint(200, 190));  // below the rows
    // The press on the box reports nothing; the release reports the new state, 1. The double click
    // on the box comes as a row event with detail -1, and the one at y 190 is below the last row,
    // which ends at 150, so it adds none.
    EXPECT_EQ((EventList{{DUIMSG_CHECKCHANGE, 0, 1}, {DUIMSG_LDBLCLK, 0, -1}}), Events(dialog));
    // Still 1: the double click did not toggle the box back.
    EXPECT_EQ(1, pList->GetRowCheck(0));
}

TEST_F(ListCtrlTest, TheHotRowIsFilledUnlessItsColourIsZero)
{
    CDuiListCtrl* pList = List(L"crrowhover='0000FF'", kThreeRows);
    Paint(*pList);
    // The point y 60 is inside row b, which spans 50 to 100, but near its top, away from the
    // vertically centred title.
    EXPECT_EQ(RGB(255, 0, 0), surface.Pixel(200, 60)) << "row b's back colour";
    pList->DispatchMouseMove(0, CPoint(200, 75));
    Paint(*pList, L"list_hover");
    EXPECT_EQ(RGB(0, 0, 255), surface.Pixel(200, 60));
    // The pointer has not moved, so row b is still hot. With all four parts zero the hover fill is
    // left out and the row's own red shows again.
    pList->SetAttribute(L"crrowhover", L"0,0,0,0", FALSE);
    pList->LayoutRows();
    pList->UpdateControl(TRUE);
    Paint(*pList);
    EXPECT_EQ(RGB(255, 0, 0), surface.Pixel(200, 60));
}

TEST_F(ListCtrlTest, ReleasesOnAnEmptyOrShrunkListDoNothing)
{
    CDuiListCtrl* pEmpty = List(L"");
    EXPECT_FALSE(pEmpty->DispatchLButtonUp(0, CPoint(20, 20)));
    EXPECT_FALSE(pEmpty->DispatchLButtonDown(0, CPoint(20, 20)));
    EXPECT_EQ(0, pEmpty->GetHoverRow());

    CDuiListCtrl* pList = List(L"down-row='1'", kThreeRows);
    Paint(*pList);
    const CPoint ptBox = pList->GetRowInfo(2)->rcCheck.CenterPoint();
    pList->DispatchMouseMove(0, CPoint(200, 125));
    pList->DispatchLButtonDown(0, CPoint(200, 125));
    ASSERT_EQ(2, pList->GetDownRow());
    // The hot row and the kept down row now differ, 1 and 2, so the deletes below take them away
    // one at a time.
    pList->DispatchMouseMove(0, CPoint(200, 75));
    ASSERT_EQ(1, pList->GetHoverRow());
    pList->DeleteRow(2);
    EXPECT_EQ(-1, pList->GetDownRow()) << "the down row went";
    pList->DeleteRow(1);
    // Only row 0 is left, ending at 50, so y 75 no longer hits a row.
    EXPECT_FALSE(pList->DispatchLButtonUp(0, CPoint(200, 75)));
    EXPECT_FALSE(pList->DispatchLButtonUp(0, ptBox));
    EXPECT_FALSE(pList->DispatchLButtonDown(0, CPoint(200, 75)));
    pList->ClearRows();
    EXPECT_EQ(0, pList->GetHoverRow()) << "no rows: 0";
    EXPECT_FALSE(pList->DispatchLButtonUp(0, CPoint(200, 25)));
    EXPECT_FALSE(pList->GetVScrollBar()->GetVisible());
    // The one press made while row 2 existed; the input sent after the deletes added nothing.
    EXPECT_EQ((EventList{{DUIMSG_PRESS, 2, -1}}), Events(dialog));

    // Pictures of deleted and cleared rows are freed once; the rest go with the list.
    for (int i = 0; i < 5; ++i)
        pList->InsertRow(-1, L"p", L"t", L"", L"", -1, 0, L"skins\\score.png", -1, L"skins\\score.png", L"", L"", L"",
                         L"", -1, 0);
    pList->DeleteRow(0);
    pList->ClearRows();
    pList->InsertRow(-1, L"p", L"t", L"", L"", -1, 0, L"skins\\score.png", -1, L"", L"", L"", L"", L"", -1, 0);
    Paint(*pList);
}

// A wheel step brings the pointer's own place: the hot row is the row now under it, even where
// the cursor cannot be read, as in the grid and the trees.
TEST_F(ListCtrlTest, AWheelStepMakesTheRowUnderItsPointHot)
{
    CString strRows;
    // Twelve rows of 50 make 600 in a view of 200, so there is room to scroll.
    for (int i = 0; i < 12; ++i) strRows.AppendFormat(L"<row id='r%d' title='row %d'/>", i, i);
    RowEventDialog owner;  // no window: the pointer's place cannot be read
    CDuiListCtrl* pList = List(L"", strRows, owner);
    const CPoint ptWheel(200, 75);
    pList->DispatchMouseMove(0, ptWheel);
    ASSERT_EQ(1, pList->GetHoverRow());
    ASSERT_TRUE(pList->DispatchScroll(TRUE, 1, ptWheel));
    // Read before the next move, which works out the hot row afresh from the same point. If the
    // wheel step had left the old row hot, the two values would differ.
    const int nHotAfterWheel = pList->GetHoverRow();
    pList->DispatchMouseMove(0, ptWheel);
    EXPECT_EQ(pList->GetHoverRow(), nHotAfterWheel) << "the row under the wheel's point after the step";
    // Rules out a pass where the list never scrolled and row 1 simply stayed hot.
    EXPECT_GT(nHotAfterWheel, 1);
}

// A title or content wider than its box ends in an ellipsis: the list draws it as it draws the
// line EllipsizeLine cut for that box.
TEST_F(ListCtrlTest, ALineWiderThanItsBoxEndsInAnEllipsis)
{
    const CString strLong = L"Daxlo 是一款小巧快速的浏览器，支持多标签浏览与广告过滤，还有更多的功能等你发现";
    const CString strOpen = L"<listctrl pos='0,0,400,60' row-height='56' valign='middle' font='WenQuanYi Micro Hei' "
                            L"fontwidth='12'/>";
    // Loads a new list for each drawing, so the two pictures differ only in the strings given. The
    // returned scroll width is needed to work out the text box.
    auto draw = [&](const CString& strTitle, const CString& strContent, Surface& target) {
        auto* pList = LoadGrid<CDuiListCtrl>(dialog, strOpen, L"listctrl");
        pList->InsertRow(-1, L"a", strTitle, strContent);
        target.Draw(*pList);
        return pList->GetScrollWidth();
    };
    Surface drawn(400, 60), expected(400, 60);
    const int nScrollWidth = draw(strLong, strLong, drawn);
    drawn.Save(L"list_cut_lines");
    // No time and no links: both boxes are the view (less the bar's room) less the right gap.
    const int nBox = 400 - nScrollWidth - 20;
    std::unique_ptr<Gdiplus::Font> pCellFont = DuiButtonFace::CreateTitleFont(L"WenQuanYi Micro Hei", 12, 0);
    // The list sets font but no font-title, so the title is measured in the default font and the
    // content in the list's own. The same text can therefore be cut at different places.
    std::unique_ptr<Gdiplus::Font> pTitleFont = DuiButtonFace::CreateTitleFont(DuiSystem::GetDefaultFont(L""), 12, 0);
    const CString strTitle = EllipsizeLine(*pTitleFont, strLong, nBox);
    const CString strContent = EllipsizeLine(*pCellFont, strLong, nBox);
    // If either text fitted its box, both drawings would get the same string and the comparison
    // below would prove nothing.
    ASSERT_NE(strLong, strTitle);
    ASSERT_NE(strLong, strContent);
    draw(strTitle, strContent, expected);
    // The strings already cut fit their boxes and are drawn as they are, so equal pixels mean the
    // list cut the long ones at the same places.
    EXPECT_EQ(0, drawn.CountDifferingPixels(expected));
}

}  // namespace
