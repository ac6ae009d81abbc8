// The drop-down list: row layout (with and without descriptions), the window size, scrolling
// with a height limit, the mouse and keys that choose or delete a row, row bookkeeping, and its
// rows, icons and description as they appear on the screen.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <memory>

#include "ComboTestKit.h"
#include "DuiScrollVertical.h"

using namespace ComboTest;

namespace {

const CPoint kListCorner(150, 150);
constexpr UINT kReportCode = 4321;

struct Row {
    const wchar_t* pszName;
    const wchar_t* pszDesc;
    const wchar_t* pszValue;
};

void AddRows(CPopupList& list, std::initializer_list<Row> rows, const CString& strIcon = L"")
{
    for (const Row& row : rows)
        list.AddItem(row.pszName, row.pszDesc, row.pszValue, 0, strIcon, 0xFF001423, 0xFFFFFFFF);
}

void AddPlainRows(CPopupList& list, int nCount)
{
    for (int i = 0; i < nCount; ++i) {
        CString strName;
        strName.Format(L"Row %d", i);
        list.AddItem(strName, L"", strName, 0, L"", 0xFF001423, 0xFFFFFFFF);
    }
}

CPoint RowCenter(const CPopupList& list, int nIndex)
{
    CPoint point = list.GetItemRect(nIndex).CenterPoint();
    point.y -= list.GetScrollOffset();
    return point;
}

// ---- Layout without a window --------------------------------------------------------------------

struct LayoutCase {
    const char* pszLabel;
    std::vector<const wchar_t*> descs;  // one per row
    int nHover;
    std::vector<std::pair<int, int>> rows;  // top, bottom
    int nContentHeight;
};

TEST(PopupListLayout, RowsGrowAroundTheHoverRowWhenRowsHaveDescriptions)
{
    const LayoutCase cases[] = {
        {"three plain rows", {L"", L"", L""}, 0, {{2, 26}, {26, 50}, {50, 74}}, 76},
        {"plain, last hovered", {L"", L"", L""}, 2, {{2, 26}, {26, 50}, {50, 74}}, 76},
        {"descriptions, middle hovered", {L"d", L"d", L"d"}, 1, {{2, 35}, {35, 79}, {79, 112}}, 114},
        {"descriptions, first hovered", {L"d", L"d", L"d"}, 0, {{2, 46}, {46, 79}, {79, 103}}, 114},
        {"one description, last hovered", {L"", L"", L"d"}, 2, {{2, 26}, {26, 59}, {59, 103}}, 114},
        {"a single row with a description", {L"d"}, 0, {{2, 46}}, 48},
    };
    for (const LayoutCase& test : cases) {
        SCOPED_TRACE(test.pszLabel);
        CPopupList list;
        for (const wchar_t* pszDesc : test.descs) list.AddItem(L"name", pszDesc, L"v", 0, L"", 0xFF000000, 0xFF000000);
        list.SetHoverItem(test.nHover);
        EXPECT_EQ(test.nContentHeight, list.GetContentHeight());
        ASSERT_EQ(static_cast<int>(test.rows.size()), list.GetItemCount());
        for (size_t i = 0; i < test.rows.size(); ++i) {
            const CRect rc = list.GetItemRect(static_cast<int>(i));
            EXPECT_EQ(CRect(2, test.rows[i].first, 189, test.rows[i].second), rc) << "row " << i;
        }
    }
}

TEST(PopupListRows, BookkeepingOfHoverRowAndRefusedIndexes)
{
    CPopupList list;
    EXPECT_EQ(-1, list.GetHoverItem());
    EXPECT_EQ(1, list.AddItem(L"A", L"", L"a", 0, L"", 0xFF000000, 0xFF000000));
    EXPECT_EQ(0, list.GetHoverItem()) << "the first row becomes the hover row";
    AddRows(list, {{L"B", L"", L"b"}, {L"C", L"", L"b"}});

    list.SelectItemByValue(L"b");
    EXPECT_EQ(1, list.GetHoverItem()) << "the first row with the value";
    list.SelectItemByValue(L"B");
    EXPECT_EQ(1, list.GetHoverItem()) << "values compare exactly";
    list.SetHoverItem(7);
    EXPECT_EQ(1, list.GetHoverItem());

    CString strText;
    UINT uImageID = 5;
    for (int nIndex : {-1, 3}) {
        EXPECT_FALSE(list.GetItemName(nIndex, strText));
        EXPECT_FALSE(list.GetItemDesc(nIndex, strText));
        EXPECT_FALSE(list.GetItemValue(nIndex, strText));
        EXPECT_FALSE(list.GetItemImage(nIndex, uImageID, strText));
        EXPECT_FALSE(list.DeleteItem(nIndex));
    }
    EXPECT_TRUE(list.GetItemName(2, strText));
    EXPECT_EQ(CString(L"C"), strText);

    list.SetHoverItem(2);
    EXPECT_TRUE(list.DeleteItem(2));
    EXPECT_EQ(1, list.GetHoverItem()) << "the hover moves to the new last row";
    EXPECT_TRUE(list.DeleteItem(0));
    EXPECT_TRUE(list.DeleteItem(0));
    EXPECT_EQ(-1, list.GetHoverItem()) << "no rows, no hover row";
    EXPECT_EQ(4, list.GetContentHeight());
}

// ---- A list on the screen -----------------------------------------------------------------------

class PopupListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::SetCursorPos(0, 0);
        SetButtonState(VK_LBUTTON, false);
        pOwner = OpenOwner(L"<dlg width='400' height='300' crbk='203040'/>", CPoint(100, 100));
        WaitActive(pOwner->m_hWnd);
        pSink = std::make_unique<ListSink>(pOwner->m_hWnd, pOwner.get());
    }
    void TearDown() override
    {
        SetButtonState(VK_LBUTTON, false);
        ::ReleaseCapture();
        for (HWND hWnd : opened) {
            if (::IsWindow(hWnd)) ::DestroyWindow(hWnd);
        }
        pSink.reset();
    }

    // Opened as the combo box opens it: created hidden at the corner, filled, then shown.
    CPopupList* Open(const std::function<void(CPopupList&)>& fill, CPopupList* pList = new CPopupList)
    {
        pList->SetParentObject(pSink.get());
        pList->SetReportMessage(kReportCode);
        // Several lists open one after the other here: none may close because another took the
        // activation.
        pList->SetAutoClose(FALSE);
        EXPECT_TRUE(pList->Create(pOwner->m_hWnd, CRect(kListCorner, CSize(120, 30)), 0));
        fill(*pList);
        const int nHover = pList->GetHoverItem();
        pList->ShowWindow(SW_SHOW);
        WaitActive(pList->m_hWnd);
        Settle(pList->m_hWnd);
        // Other programs on a shared display may move the pointer across the list meanwhile.
        pList->SetHoverItem(nHover);
        opened.push_back(pList->m_hWnd);
        return pList;
    }

    size_t CountReports(WPARAM wParam) const
    {
        size_t nCount = 0;
        for (const ListSink::Report& report : pSink->reports) nCount += report.wParam == wParam ? 1 : 0;
        return nCount;
    }

    Framework framework;
    RecordingWindowServices windowServices;
    RecordingControlServices controlServices;
    std::unique_ptr<OwnerDialog> pOwner;
    std::unique_ptr<ListSink> pSink;
    std::vector<HWND> opened;
};

TEST_F(PopupListTest, TheWindowTakesTheListWidthAndTheHeightOfItsRows)
{
    CPopupList* pList = Open([](CPopupList& list) { AddPlainRows(list, 3); });
    EXPECT_EQ(CRect(kListCorner, CSize(191, 76)), WindowRect(pList->m_hWnd));
    EXPECT_FALSE(pList->GetScrollBar()->GetVisible());

    // An empty list is as tall as its margins; a height limit larger than the rows is a limit only.
    CPopupList* pEmpty = Open([](CPopupList& list) {
        list.SetWidth(150);
        list.LayoutItems();
    });
    EXPECT_EQ(150, WindowRect(pEmpty->m_hWnd).Width());
    EXPECT_EQ(4, pEmpty->GetContentHeight());
    CPopupList* pRoomy = Open([](CPopupList& list) {
        list.SetListHeight(300);
        AddPlainRows(list, 2);
    });
    EXPECT_EQ(CSize(191, 52), WindowRect(pRoomy->m_hWnd).Size());
    EXPECT_FALSE(pRoomy->GetScrollBar()->GetVisible());
}

TEST_F(PopupListTest, ScrollsWithTheWheelAndKeepsTheKeyboardHoverInView)
{
    CPopupList* pList = Open([](CPopupList& list) {
        list.SetListHeight(100);
        AddPlainRows(list, 8);  // 196 pixels of rows
    });
    const HWND hWnd = pList->m_hWnd;
    EXPECT_EQ(CSize(191, 100), WindowRect(hWnd).Size());
    CDuiScrollVertical* pBar = pList->GetScrollBar();
    ASSERT_TRUE(pBar->GetVisible());
    EXPECT_EQ(CRect(182, 1, 190, 99), pBar->GetRect());
    EXPECT_EQ(196, pBar->GetScrollMaxRange());
    EXPECT_EQ(181, pList->GetItemRect(0).right) << "rows make room for the bar";

    struct WheelStep {
        short nDelta;
        int nOffset;
    };
    // One notch moves 120 of the 196 range units; the offset is (196 - 100) x position / 196.
    for (const WheelStep& step : {WheelStep{-120, 58}, WheelStep{-240, 96}, WheelStep{120, 37}, WheelStep{600, 0}}) {
        CPoint ptScreen(kListCorner.x + 50, kListCorner.y + 50);
        ::SendMessageW(hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, step.nDelta), MAKELPARAM(ptScreen.x, ptScreen.y));
        EXPECT_EQ(step.nOffset, pList->GetScrollOffset()) << "after a delta of " << step.nDelta;
    }

    for (int i = 0; i < 7; ++i) KeyTo(hWnd, VK_DOWN);
    EXPECT_EQ(7, pList->GetHoverItem());
    EXPECT_EQ(96, pList->GetScrollOffset()) << "the last row is scrolled into view";
    // The hover row is drawn where it is seen: rows 170-194 less the offset.
    const VxTest::Capture shot = RenderList(*pList);
    EXPECT_GT(CountPixels(shot, CRect(150, 76, 180, 96), IsHoverBlue), 500);
    EXPECT_EQ(0, CountPixels(shot, CRect(150, 5, 180, 70), IsHoverBlue));

    // The mouse finds rows in content coordinates.
    MoveTo(hWnd, CPoint(60, 10));
    EXPECT_EQ(4, pList->GetHoverItem()) << "y 10 + offset 96 lies in row 4";
    for (int i = 0; i < 4; ++i) KeyTo(hWnd, VK_UP);
    EXPECT_EQ(0, pList->GetHoverItem());
    EXPECT_EQ(0, pList->GetScrollOffset());
}

TEST_F(PopupListTest, AClickOnARowReportsItsChoiceToTheOpener)
{
    CPopupList* pList = Open([](CPopupList& list) { AddPlainRows(list, 3); });
    ClickAt(pList->m_hWnd, RowCenter(*pList, 2));
    EXPECT_EQ(2, pList->GetHoverItem());
    ASSERT_EQ(1u, pSink->reports.size());
    const ListSink::Report& report = pSink->reports[0];
    EXPECT_EQ(pList->GetID(), report.uID);
    EXPECT_EQ(kReportCode, report.uMsg);
    EXPECT_EQ(static_cast<WPARAM>(CPopupList::REPORT_CHOOSE), report.wParam);
    EXPECT_EQ(2, report.lParam);
    EXPECT_TRUE(::IsWindow(pList->m_hWnd)) << "closing is left to the opener";
}

// A press on a row with no move before it (the list opened under a still pointer, or the pointer
// left and came back) chooses the row under the press, not the row that was hovered before.
TEST_F(PopupListTest, AClickWithoutAMoveBeforeItChoosesTheRowUnderIt)
{
    for (const bool bLeftAndCameBack : {false, true}) {
        pSink->reports.clear();
        CPopupList* pList = Open([](CPopupList& list) { AddPlainRows(list, 3); });
        pList->SetHoverItem(0);
        const HWND hWnd = pList->m_hWnd;
        if (bLeftAndCameBack) {
            MoveTo(hWnd, RowCenter(*pList, 0));
            ::SendMessageW(hWnd, WM_MOUSELEAVE, 0, 0);
        }
        const CPoint point = RowCenter(*pList, 2);
        CPoint ptScreen = point;
        ::ClientToScreen(hWnd, &ptScreen);
        ::SetCursorPos(ptScreen.x, ptScreen.y);
        SetButtonState(VK_LBUTTON, true);
        ::SendMessageW(hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(point.x, point.y));
        ReleaseAt(hWnd, point);
        ASSERT_EQ(1u, pSink->reports.size()) << bLeftAndCameBack;
        EXPECT_EQ(2, pSink->reports[0].lParam) << bLeftAndCameBack;
        ::DestroyWindow(hWnd);
        ::SetCursorPos(0, 0);
        VxTest::PumpPending();
    }
}

struct KeyCase {
    const char* pszLabel;
    int nRows;
    int nHover;  // before the key
    UINT nKey;
    bool bCloses;
    int nChoices;  // choose reports
    int nHoverAfter;
};

TEST_F(PopupListTest, KeysMoveTheHoverChooseOrClose)
{
    const KeyCase cases[] = {
        {"Down moves down", 3, 0, VK_DOWN, false, 0, 1},
        {"Down on the last row does nothing", 3, 2, VK_DOWN, false, 0, 2},
        {"Up moves up", 3, 2, VK_UP, false, 0, 1},
        {"Up on the first row closes", 3, 0, VK_UP, true, 0, 0},
        {"Enter chooses the hover row", 3, 1, VK_RETURN, false, 1, 1},
        {"Enter on an empty list reports nothing", 0, -1, VK_RETURN, false, 0, -1},
        {"Escape closes without a choice", 3, 1, VK_ESCAPE, true, 0, 1},
    };
    for (const KeyCase& test : cases) {
        SCOPED_TRACE(test.pszLabel);
        pSink->reports.clear();
        CPopupList* pList = Open([&test](CPopupList& list) {
            AddPlainRows(list, test.nRows);
            list.SetHoverItem(test.nHover);
        });
        const HWND hWnd = pList->m_hWnd;
        KeyTo(hWnd, test.nKey);
        EXPECT_EQ(static_cast<size_t>(test.nChoices), CountReports(CPopupList::REPORT_CHOOSE));
        if (test.bCloses) {
            EXPECT_TRUE(WaitGone(hWnd));
            continue;
        }
        EXPECT_EQ(test.nHoverAfter, pList->GetHoverItem());
        VxTest::PumpPending();
        EXPECT_TRUE(::IsWindow(hWnd));
        ::DestroyWindow(hWnd);
    }
}

TEST_F(PopupListTest, TheDeleteButtonReportsOnlyAReleaseOnItself)
{
    CPopupList* pList = Open([](CPopupList& list) {
        EXPECT_TRUE(list.SetDeleteImageFile(GetPictures().strDelete));
        AddPlainRows(list, 3);
    });
    const HWND hWnd = pList->m_hWnd;
    // At the hover row's right end: (189 - 10 - 7, 2 + 1 + (24 - 10) / 2), 10 x 10.
    EXPECT_EQ(CRect(172, 10, 182, 20), pList->GetDeleteButtonRect());
    const CPoint ptDelete(177, 15);
    const CPoint ptText(60, 14);
    auto deleteColor = [&]() { return RenderList(*pList).Pixel(ptDelete.x, ptDelete.y); };
    EXPECT_TRUE(VxTest::ColorNear(kDeleteColors[0], deleteColor(), 8));

    MoveTo(hWnd, ptDelete);
    EXPECT_EQ(CPopupList::DELETE_HOVER, pList->GetDeleteButtonState());
    EXPECT_TRUE(VxTest::ColorNear(kDeleteColors[1], deleteColor(), 8));
    PressAt(hWnd, ptDelete);
    EXPECT_EQ(CPopupList::DELETE_PRESSED, pList->GetDeleteButtonState());
    EXPECT_TRUE(VxTest::ColorNear(kDeleteColors[2], deleteColor(), 8));
    // Released off the button (still in the row): nothing at all.
    ReleaseAt(hWnd, ptText);
    EXPECT_EQ(CPopupList::DELETE_NORMAL, pList->GetDeleteButtonState());
    EXPECT_TRUE(pSink->reports.empty());

    // Pressed, then moved away while held: the release in the row is a choice.
    PressAt(hWnd, ptDelete);
    MoveTo(hWnd, ptText, MK_LBUTTON);
    EXPECT_EQ(CPopupList::DELETE_NORMAL, pList->GetDeleteButtonState());
    ReleaseAt(hWnd, ptText);
    EXPECT_EQ(1u, CountReports(CPopupList::REPORT_CHOOSE));
    EXPECT_EQ(0u, CountReports(CPopupList::REPORT_DELETE));

    ClickAt(hWnd, ptDelete);
    ASSERT_EQ(1u, CountReports(CPopupList::REPORT_DELETE));
    EXPECT_EQ(0, pSink->reports.back().lParam);
}

TEST_F(PopupListTest, DrawsIconsHeadFramesAndTheHoverRowsDescription)
{
    const Pictures& pictures = GetPictures();
    CPopupList* pList = Open([&pictures](CPopupList& list) {
        EXPECT_TRUE(list.SetHeadImageFile(pictures.strHead));
        AddRows(list, {{L"Apple", L"red fruit", L"a"}, {L"Banana", L"long yellow fruit", L"b"}}, pictures.strIcon);
        AddRows(list, {{L"Cherry", L"", L"c"}});
        list.SetHoverItem(1);
    });
    ASSERT_TRUE(pList->HasItemImage(0));
    EXPECT_FALSE(pList->HasItemImage(2));
    // Rows: 2-35, 35-79 (hover), 79-112.
    const VxTest::Capture shot = RenderList(*pList);
    shot.SavePng(L"popuplist_rows");

    // The hover row is filled; the others are not.
    EXPECT_GT(CountPixels(shot, CRect(150, 37, 185, 77), IsHoverBlue), 1000);
    EXPECT_EQ(0, CountPixels(shot, CRect(150, 4, 185, 33), IsHoverBlue));

    // Icons fill the square (left + 1, top + 2) - (left + row height - 3, bottom - 2), inside a
    // frame from the head picture: its hover frame in the hover row.
    EXPECT_TRUE(VxTest::ColorNear(kIconColor, shot.Pixel(17, 18), 8));
    EXPECT_TRUE(VxTest::ColorNear(kHeadNormalColor, shot.Pixel(4, 18), 8));
    EXPECT_TRUE(VxTest::ColorNear(kIconColor, shot.Pixel(23, 57), 8));
    EXPECT_TRUE(VxTest::ColorNear(kHeadHoverColor, shot.Pixel(4, 57), 8));

    // Texts start at 47 beside an icon in a list with descriptions, at 5 without an icon.
    auto ink = [](COLORREF cr) { return !IsWhite(cr); };
    EXPECT_EQ(0, CountPixels(shot, CRect(37, 4, 48, 33), ink));
    EXPECT_GT(CountPixels(shot, CRect(49, 4, 150, 33), ink), 10);
    EXPECT_GT(CountPixels(shot, CRect(7, 81, 60, 110), ink), 10);
    // The description is drawn in the lower half of the hover row only, in its own colour.
    auto light = [](COLORREF cr) { return GetRValue(cr) > 160 && GetGValue(cr) > 160; };
    EXPECT_GT(CountPixels(shot, CRect(49, 58, 187, 78), light), 10);
    EXPECT_EQ(0, CountPixels(shot, CRect(49, 37, 187, 57), light)) << "the name keeps to the upper half";
}

TEST_F(PopupListTest, TheOpenerHearsOnceThatTheListWentAndTheObjectGoesWithItsWindow)
{
    const DeletedFlag pDeleted = NewFlag();
    CPopupList* pList = Open([](CPopupList& list) { AddPlainRows(list, 2); }, new Probe<CPopupList>(pDeleted));
    const HWND hWnd = pList->m_hWnd;
    pList->CloseWindow();
    ASSERT_TRUE(WaitGone(hWnd));
    ASSERT_EQ(1u, pSink->gone.size());
    EXPECT_EQ(pList, pSink->gone[0]);
    EXPECT_TRUE(*pDeleted);
}

}  // namespace

namespace {

// Drop-down lists naming one picture for their head and delete buttons hold its one decode.
TEST_F(PopupListTest, TenListsNamingOnePictureShareOneDecode)
{
    const Pictures& pictures = GetPictures();
    std::vector<std::unique_ptr<CPopupList>> lists;
    for (int i = 0; i < 10; ++i) {
        lists.push_back(std::make_unique<CPopupList>());
        ASSERT_TRUE(lists.back()->SetHeadImageFile(pictures.strHead));
        ASSERT_TRUE(lists.back()->SetDeleteImageFile(pictures.strHead));
    }
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(lists[0]->GetHeadImage(), lists[static_cast<size_t>(i)]->GetHeadImage()) << i;
        EXPECT_EQ(lists[0]->GetHeadImage(), lists[static_cast<size_t>(i)]->GetDeleteImage()) << i;
    }
}

}  // namespace
