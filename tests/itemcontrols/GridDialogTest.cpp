// A grid in a real dialog window on the display, filled as the software pages fill theirs:
// a "button" per row in the action cell at "-103, 20, -13, 52" with "mouseldown". Real mouse
// messages bring the button's name to the handler, which finds its row with GetHoverRow and
// GetRowInfo, also right after a wheel turn under a pointer that did not move. GDI objects stay
// flat over many fills and clears.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "DlgBase.h"
#include "DuiDraw.h"
#include "DuiHandler.h"
#include "DuiScrollVertical.h"
#include "GridTestKit.h"

using namespace GridTest;

namespace {

constexpr UINT kTemplate = 102;
constexpr int kRows = 20;

// Records each event of a row button with the row the grid names at that moment.
class RowButtonHandler : public CDuiHandler {
public:
    LRESULT OnDuiMessage(UINT, const CString& strName, UINT uMsg, WPARAM, LPARAM) override
    {
        if (strName != L"SetupSoft" || pGrid == nullptr) return 0;
        const GridRow* pRow = pGrid->GetRowInfo(pGrid->GetHoverRow());
        presses.push_back({uMsg, pRow != nullptr ? pRow->strId : CString(L"(none)")});
        return 0;
    }

    struct Press {
        UINT uMsg;
        CString strRowId;
    };
    CDuiGridCtrl* pGrid = nullptr;  // not owned
    std::vector<Press> presses;
};

// A parent's picture of one colour as a row control's backdrop shows it: through white at the
// transparency.
COLORREF SeenThroughWhite(COLORREF crParent, int nTransparency)
{
    CDC dcParent;
    CDC dcSeen;
    CBitmap parent;
    CBitmap seen;
    void* pvParent = nullptr;
    void* pvSeen = nullptr;
    if (!dcParent.CreateCompatibleDC(nullptr) || !dcSeen.CreateCompatibleDC(nullptr) ||
        !parent.CreateDIBSection32(4, 4, &pvParent) || !seen.CreateDIBSection32(4, 4, &pvSeen))
        return CLR_INVALID;
    HGDIOBJ hOldParent = dcParent.SelectObject(parent.GetSafeHandle());
    HGDIOBJ hOldSeen = dcSeen.SelectObject(seen.GetSafeHandle());
    dcParent.FillSolidRect(0, 0, 4, 4, crParent);
    dcSeen.FillSolidRect(0, 0, 4, 4, RGB(255, 255, 255));
    DrawVerticalTransition(dcSeen, dcParent, CRect(0, 0, 4, 4), CPoint(0, 0), nTransparency, nTransparency);
    const COLORREF cr = dcSeen.GetPixel(1, 1);
    dcParent.SelectObject(hOldParent);
    dcSeen.SelectObject(hOldSeen);
    return cr;
}

class GridDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::SetCursorPos(0, 0);
        pDialog = std::make_unique<CDlgBase>(kTemplate);
        pDialog->SetXmlContent(
            L"<dlg width='480' height='380'><body>"
            L"<gridctrl name='grid.soft' pos='10,10,470,350' font='font.cell' font-title='font.title' row-height='72' "
            L"header-height='30' img-header='skins\\header.png' img-check='skins\\check.png' crsep='C86400' "
            L"valign='middle'>"
            L"<column title='名称' width='200'/><column title='评分' width='100'/><column title='操作'/>"
            L"</gridctrl></body></dlg>");
        ASSERT_TRUE(pDialog->Create(kTemplate, nullptr));
        pDialog->ShowWindow(SW_SHOW);
        VxTest::PumpPending();
        pGrid = dynamic_cast<CDuiGridCtrl*>(pDialog->GetControl(CString(L"grid.soft")));
        ASSERT_NE(nullptr, pGrid);
        handler.pGrid = pGrid;
        pDialog->SetDuiHandler(&handler);
    }
    void TearDown() override
    {
        pDialog.reset();
        ::SetCursorPos(0, 0);
    }

    // As a page fills its list: a row per software with its values and a hidden row button.
    // Every nPictureEvery-th row gets a row picture and a cell picture from files (0: none).
    void Fill(int nRows, int nPictureEvery)
    {
        for (int i = 0; i < nRows; ++i) {
            CString strId;
            strId.Format(L"soft%d", i);
            const int nRow = pGrid->InsertRow(-1, strId, -1, 0, nPictureEvery > 0 && i % nPictureEvery == 0 ? L"skins\\score.png" : L"",
                                              -1, L"", i % 3 == 0 ? 0 : -1);
            pGrid->SetSubItem(nRow, 0, L"软件 " + strId, L"一个很好的工具", TRUE);
            pGrid->SetSubItem(nRow, 1, L"8.5", L"", FALSE, -1, 0, nPictureEvery > 0 && i % nPictureEvery == 1 ? L"skins\\score.png" : L"");
            pGrid->SetRowSoftId(1000 + i, nRow);
            CControlBase* pButton = DuiSystem::CreateControlByTag(L"button", nullptr, nullptr);
            ASSERT_NE(nullptr, pButton);
            pButton->SetName(L"SetupSoft");
            pButton->SetAttribute(L"pos", L"-103, 20, -13, 52", FALSE);
            pButton->SetAttribute(L"duimsg", L"mouseldown", FALSE);
            ASSERT_TRUE(pGrid->AddSubItemControl(nRow, 2, pButton));
        }
    }
    void Paint()
    {
        pDialog->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        VxTest::PumpPending();
    }
    // A move as the window receives it, with the cursor really there.
    void Move(CPoint point)
    {
        CPoint ptScreen = point;
        ::ClientToScreen(pDialog->m_hWnd, &ptScreen);
        ::SetCursorPos(ptScreen.x, ptScreen.y);
        pDialog->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(point.x, point.y));
    }
    // A press and release where the cursor already is: no move comes first.
    void PressHere(CPoint point)
    {
        ::SetForegroundWindow(pDialog->m_hWnd);
        pDialog->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(point.x, point.y));
        pDialog->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(point.x, point.y));
    }
    // The bar's thumb pressed in its middle, dragged nDy pixels and let go.
    void DragThumb(int nDy)
    {
        const CPoint ptFrom = pGrid->GetVScrollBar()->GetThumbRect().CenterPoint();
        const CPoint ptTo(ptFrom.x, ptFrom.y + nDy);
        Move(ptFrom);
        pDialog->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(ptFrom.x, ptFrom.y));
        pDialog->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(ptTo.x, ptTo.y));
        pDialog->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(ptTo.x, ptTo.y));
    }
    // The ways a user moves the rows: the wheel over them, or the bar's thumb dragged.
    struct RowMover {
        const char* pszHow;
        const wchar_t* pszTag;  // ends the names of the pictures saved
        std::function<void(int nRows)> move;  // nRows about a row each, down when positive
    };
    std::vector<RowMover> RowMovers()
    {
        return {
            {"wheel", L"wheel", [this](int nRows) { Wheel(CPoint(100, 200), nRows); }},
            // Over the test's 20 rows the thumb runs about 15 pixels a row.
            {"dragged thumb", L"thumb", [this](int nRows) { DragThumb(nRows * 15); }},
        };
    }
    void Wheel(CPoint point, int nNotches)
    {
        CPoint ptScreen = point;
        ::ClientToScreen(pDialog->m_hWnd, &ptScreen);
        pDialog->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<short>(-WHEEL_DELTA * nNotches)),
                             MAKELPARAM(ptScreen.x, ptScreen.y));
    }

    GridSkin skin;
    RowButtonHandler handler;  // outlives the dialog it is bound to
    std::unique_ptr<CDlgBase> pDialog;
    CDuiGridCtrl* pGrid = nullptr;  // not owned: the dialog's
};

TEST_F(GridDialogTest, ARowButtonBringsItsNameAndTheHandlerFindsItsRow)
{
    Fill(kRows, 10);
    Paint();
    // Row 2 lies at y 10 + 30 + 144 = 184; its button at x 359..449, y 205..237 (the cell leaves
    // the vertical bar its width).
    CControlBase* pButton = pGrid->GetSubItem(2, 2)->vecControl[0];
    EXPECT_EQ(CRect(359, 205, 449, 237), pButton->GetRect());
    EXPECT_TRUE(pButton->GetVisible());
    EXPECT_FALSE(pGrid->GetSubItem(6, 2)->vecControl[0]->GetVisible()) << "row 6 is cut by the bottom";
    VxTest::SaveWindowPng(pDialog->m_hWnd, L"grid_dialog");

    Move(CPoint(400, 220));
    PressHere(CPoint(400, 220));
    ASSERT_FALSE(handler.presses.empty());
    for (const RowButtonHandler::Press& press : handler.presses) EXPECT_EQ(L"soft2", press.strRowId) << press.uMsg;
    EXPECT_EQ(1002, pGrid->GetRowInfo(pGrid->GetHoverRow())->nSoftId);
}

// Controls hosted after the list was painted ask for the paint that shows them, by themselves:
// one hosted right after a paint, and one more before the next paint came.
TEST_F(GridDialogTest, AControlHostedAfterAPaintShowsAtTheNextPaint)
{
    Fill(4, 0);
    Paint();
    for (int nRow : {1, 2}) {
        CControlBase* pLate = DuiSystem::CreateControlByTag(L"button", nullptr, nullptr);
        ASSERT_NE(nullptr, pLate);
        pLate->SetAttribute(L"pos", L"10, 5, 60, 25", FALSE);
        ASSERT_TRUE(pGrid->AddSubItemControl(nRow, 1, pLate));
    }
    CControlBase* pAfterPaint = DuiSystem::CreateControlByTag(L"button", nullptr, nullptr);
    ASSERT_NE(nullptr, pAfterPaint);
    pAfterPaint->SetAttribute(L"pos", L"10, 5, 60, 25", FALSE);
    pDialog->UpdateWindow();
    VxTest::PumpPending();
    ASSERT_TRUE(pGrid->AddSubItemControl(3, 1, pAfterPaint));
    pDialog->UpdateWindow();
    VxTest::PumpPending();
    for (int nRow : {1, 2, 3}) EXPECT_TRUE(pGrid->GetSubItem(nRow, 1)->vecControl.back()->GetVisible()) << nRow;
}

TEST_F(GridDialogTest, APressRightAfterAWheelTurnActsOnTheRowUnderThePointer)
{
    Fill(kRows, 0);
    Paint();
    // In the gap above row 2's button; one notch scrolls by 1130 x 100 / 1440 = 78 pixels, which
    // brings row 3's button (then at y 199..231) under the pointer.
    const CPoint point(400, 202);
    Move(point);
    ASSERT_EQ(2, pGrid->GetHoverRow());
    Wheel(point, 1);
    Paint();
    ASSERT_EQ(78, pGrid->GetVirtualTop());
    VxTest::SaveWindowPng(pDialog->m_hWnd, L"grid_dialog_scrolled");
    PressHere(point);
    ASSERT_FALSE(handler.presses.empty()) << "row 3's button lies under the pointer";
    for (const RowButtonHandler::Press& press : handler.presses)
        EXPECT_EQ(L"soft3", press.strRowId) << "not the row that was hot before the wheel";
}

// Scrolled to the end, then refilled with fewer rows that still overflow: the list is scrolled
// by no more than its rows hide, so no empty strip shows below them.
TEST_F(GridDialogTest, ARefillWithFewerRowsWhileScrolledDownKeepsTheRowsInView)
{
    Fill(kRows, 0);
    Paint();
    const CPoint point(100, 200);
    Move(point);
    Wheel(point, kRows);
    Paint();
    ASSERT_EQ(30 + kRows * 72 - 340, pGrid->GetVirtualTop()) << "at the end";

    pGrid->ClearRows();
    Fill(8, 0);
    Paint();
    EXPECT_LE(pGrid->GetVScrollBar()->GetScrollPos(), pGrid->GetVScrollBar()->GetScrollMaxRange());
    EXPECT_LE(pGrid->GetVirtualTop(), 30 + 8 * 72 - 340) << "no more than the rows hide";
    VxTest::SaveWindowPng(pDialog->m_hWnd, L"grid_dialog_refilled");
}

TEST_F(GridDialogTest, GdiObjectsStayFlatOverFillsAndClears)
{
    Fill(200, 50);
    Paint();
    pGrid->ClearRows();
    Paint();
    const int nBefore = CountGdiObjects();
    for (int nCycle = 0; nCycle < 500; ++nCycle) {
        Fill(200, 50);
        if (nCycle % 10 == 0) {
            pGrid->EnsureVisible(nCycle % 200);
            Paint();
        }
        pGrid->ClearRows();
    }
    Paint();
    const int nAfter = CountGdiObjects();
    EXPECT_NEAR(nBefore, nAfter, 5);
}

// A row button disabled while its row is out of view shows the disabled face, over the grid's
// rows, when the wheel brings the row back: hidden controls are not told of every rebuild.
TEST_F(GridDialogTest, ARowButtonChangedOutOfViewShowsItsStateWhenScrolledBack)
{
    Fill(kRows, 0);
    CControlBase* pButton = pGrid->GetSubItem(0, 2)->vecControl[0];
    pButton->SetAttribute(L"img-count", L"6", FALSE);
    pButton->SetAttribute(L"image", L"skins\\toggle.png", FALSE);
    // Row 0 lies at y 40; its button at x 359..449, y 61..93 (its checked row's cell ends at
    // the bar).
    const CPoint ptFace(416, 77);
    for (const RowMover& mover : RowMovers()) {
        SCOPED_TRACE(mover.pszHow);
        pButton->SetDisable(FALSE);
        Paint();
        ASSERT_EQ(CRect(359, 61, 449, 93), pButton->GetRect());
        EXPECT_EQ(ToggleFrameColor(0), VxTest::Capture::FromWindow(pDialog->m_hWnd).Pixel(ptFace.x, ptFace.y));

        Move(CPoint(100, 200));
        mover.move(4);
        Paint();
        ASSERT_FALSE(pButton->GetVisible()) << "row 0 is out of view";
        pButton->SetDisable(TRUE);
        mover.move(-4);
        Paint();
        ASSERT_TRUE(pButton->GetVisible());
        ASSERT_EQ(CRect(359, 61, 449, 93), pButton->GetRect()) << "back at the top";
        EXPECT_EQ(ToggleFrameColor(3), VxTest::Capture::FromWindow(pDialog->m_hWnd).Pixel(ptFace.x, ptFace.y))
            << "the disabled face";
        VxTest::SaveWindowPng(pDialog->m_hWnd, std::wstring(L"grid_dialog_scrolled_back_") + mover.pszTag);
    }
}

// A wheel step draws the rows over the parent's picture as it is now, not as it was when the
// grid last read it: after the dialog's background changed, or the grid moved over a background
// of two halves, the rows scrolled show what a rebuild from scratch shows.
TEST_F(GridDialogTest, RowsScrolledAfterWhatLiesUnderTheGridChangedShowTheNewBackdrop)
{
    // Left half blue-grey, right half orange: the rows see both through their transparency.
    const std::vector<BYTE> png = ControlTest::EncodeStrip({Gdiplus::Color(60, 90, 140), Gdiplus::Color(230, 140, 40)},
                                                           240, 380, L"image/png");
    ASSERT_FALSE(png.empty());
    const std::wstring strBackground = skin.Path(L"skins\\halves.png");
    VxTest::WriteWholeFile(strBackground, std::string(png.begin(), png.end()));
    struct Case {
        const char* pszWhat;
        void (*change)(CDlgBase& dialog, CDuiGridCtrl& grid);
        CPoint ptBare;  // a point of the rows where only the backdrop shows, after the change
        COLORREF crUnder;  // the parent's colour there
        const wchar_t* pszPng;
    };
    // Moved 30 to the right, a backdrop kept from before would show the right half's colour
    // from x 210 on.
    const Case cases[] = {
        {"the background", [](CDlgBase& dialog, CDuiGridCtrl&) { dialog.SetBackgroundColor(RGB(0, 150, 90)); },
         CPoint(400, 80), RGB(0, 150, 90), L"grid_dialog_backdrop_new_background"},
        {"the grid's place and size", [](CDlgBase&, CDuiGridCtrl& grid) { grid.SetRect(CRect(40, 20, 460, 340)); },
         CPoint(225, 80), RGB(60, 90, 140), L"grid_dialog_backdrop_moved"},
    };
    Fill(kRows, 0);
    const CPoint point(100, 200);
    for (const RowMover& mover : RowMovers()) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        SCOPED_TRACE(mover.pszHow);
        ASSERT_TRUE(pDialog->LoadBackgroundFile(strBackground.c_str()));
        pGrid->SetRect(CRect(10, 10, 470, 350));
        Paint();
        Move(point);
        Wheel(point, 1);
        Paint();
        const VxTest::Capture before = VxTest::Capture::FromWindow(pDialog->m_hWnd);

        c.change(*pDialog, *pGrid);
        Paint();
        mover.move(1);
        Paint();
        const VxTest::Capture scrolled = VxTest::Capture::FromWindow(pDialog->m_hWnd);
        scrolled.SavePng(std::wstring(c.pszPng) + L"_" + mover.pszTag);
        ASSERT_NE(before.Pixels(), scrolled.Pixels());
        EXPECT_EQ(SeenThroughWhite(c.crUnder, pGrid->GetBkTransparent()), scrolled.Pixel(c.ptBare.x, c.ptBare.y));

        pGrid->UpdateControl(TRUE);  // as from outside: everything drawn anew
        Paint();
        const VxTest::Capture rebuilt = VxTest::Capture::FromWindow(pDialog->m_hWnd);
        int nDiffering = 0;
        for (size_t i = 0; i < rebuilt.Pixels().size(); ++i) nDiffering += rebuilt.Pixels()[i] != scrolled.Pixels()[i];
        EXPECT_EQ(0, nDiffering);
        Wheel(point, -2);
    }
    }
}

}  // namespace
