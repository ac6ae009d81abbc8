// Buttons hosted in the rows of the item controls (plain tree, multi-column tree, grid) in a
// real dialog window: after every kind of move of the rows (wheel, dragged bar, jump, rebuild)
// only the rows drawn show their buttons, each inside its own row, and a real press on a row's
// button reaches that row's button and no stale one of another row.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "DlgBase.h"
#include "DuiHandler.h"
#include "DuiScrollVertical.h"
#include "TreeTestKit.h"

using namespace TreeTest;

namespace {

constexpr UINT kRowControlsTemplate = 102;
constexpr int kRowControlsRows = 24;
constexpr int kRowControlsHeight = 40;

// Records the names of the row buttons pressed.
class RowButtonRecorder : public CDuiHandler {
public:
    LRESULT OnDuiMessage(UINT, const CString& strName, UINT uMsg, WPARAM, LPARAM) override
    {
        if (strName.Left(3) == L"row" && uMsg == DUIMSG_LDOWN) names.push_back(strName);
        return 0;
    }
    std::vector<CString> names;
};

// What the test needs of one kind of item control: its rows by number (0 the first made), the
// button hosted in each and where the row now lies in the window.
struct RowControlsKind {
    const wchar_t* pszTag;
    const wchar_t* pszAttributes;  // besides name, pos and row-height
};
void PrintTo(const RowControlsKind& kind, std::ostream* pStream) { *pStream << CStringA(kind.pszTag).GetString(); }

class RowControlsDialogTest : public ::testing::TestWithParam<RowControlsKind> {
protected:
    void SetUp() override
    {
        ::SetCursorPos(0, 0);
        const RowControlsKind& kind = GetParam();
        CString strXml;
        // 6 rows of 40 and a part of the next show (the grid's header comes on top): a dragged bar
        // leaves the rows at any offset, the lowest row drawn often wholly in view.
        const int nHeaderHeight = IsGrid() ? 30 : 0;
        strXml.Format(L"<dlg width='320' height='340'><body><%s name='rows' pos='10,10,290,%d' row-height='%d' %s>"
                      L"<column title='a' width='120'/><column title='b'/></%s></body></dlg>",
                      kind.pszTag, 10 + nHeaderHeight + 6 * kRowControlsHeight + 10, kRowControlsHeight,
                      kind.pszAttributes, kind.pszTag);
        pDialog = std::make_unique<CDlgBase>(kRowControlsTemplate);
        pDialog->SetXmlContent(strXml);
        ASSERT_TRUE(pDialog->Create(kRowControlsTemplate, nullptr));
        pDialog->ShowWindow(SW_SHOW);
        VxTest::PumpPending();
        pControl = pDialog->GetControl(CString(L"rows"));
        ASSERT_NE(nullptr, pControl);
        pDialog->SetDuiHandler(&recorder);
        Fill(0, kRowControlsRows);
        Paint();
    }
    void TearDown() override
    {
        pDialog.reset();
        ::SetCursorPos(0, 0);
    }

    BOOL IsGrid() const { return lstrcmpW(GetParam().pszTag, L"gridctrl") == 0; }
    CDuiTreeCtrl* PlainTree() { return dynamic_cast<CDuiTreeCtrl*>(pControl); }
    CDuiMyTreeCtrl* MyTree() { return dynamic_cast<CDuiMyTreeCtrl*>(pControl); }
    CDuiGridCtrl* Grid() { return dynamic_cast<CDuiGridCtrl*>(pControl); }

    // Rows nFirst.. nFirst+nCount-1, each with a button "row<n>" in its second cell.
    void Fill(int nFirst, int nCount)
    {
        for (int n = nFirst; n < nFirst + nCount; ++n) {
            CString strName;
            strName.Format(L"row%d", n);
            CControlBase* pButton = DuiSystem::CreateControlByTag(L"button", nullptr, nullptr);
            ASSERT_NE(nullptr, pButton);
            pButton->SetName(strName);
            pButton->SetAttribute(L"pos", L"10, 6, 90, 34", FALSE);
            pButton->SetAttribute(L"duimsg", L"mouseldown", FALSE);
            if (PlainTree() != nullptr) {
                const int h = PlainTree()->InsertNode(0, strName, strName);
                ASSERT_TRUE(PlainTree()->AddNodeItemControl(h, 1, pButton));
            } else if (MyTree() != nullptr) {
                const int h = MyTree()->InsertNode(0, strName, strName);
                ASSERT_TRUE(MyTree()->AddNodeItemControl(h, 1, pButton));
            } else {
                const int nRow = Grid()->InsertRow(-1, strName);
                Grid()->SetSubItem(nRow, 0, strName);
                ASSERT_TRUE(Grid()->AddSubItemControl(nRow, 1, pButton));
            }
            buttons[strName] = pButton;
        }
    }
    void Clear()
    {
        if (PlainTree() != nullptr) PlainTree()->ClearNodes();
        if (MyTree() != nullptr) MyTree()->ClearNodes();
        if (Grid() != nullptr) Grid()->ClearRows();
        buttons.clear();
    }
    // Where the row named strName now lies in the window; empty when it is not a row in view.
    CRect RowRect(const CString& strName)
    {
        CRect rcRow;
        int nScrollTop = 0;
        int nRowsTop = 0;
        if (PlainTree() != nullptr) {
            const TreeNode* pNode = PlainTree()->GetNodeByHandle(PlainTree()->GetNodeById(strName));
            if (pNode == nullptr || pNode->bHide) return CRect();
            rcRow = pNode->rcRow;
            nScrollTop = PlainTree()->GetScrollOffset();
        } else if (MyTree() != nullptr) {
            const MyTreeNode* pNode = MyTree()->GetNodeInfoById(strName);
            if (pNode == nullptr || pNode->bHide) return CRect();
            rcRow = pNode->rcRow;
            nScrollTop = MyTree()->GetScrollOffset();
        } else {
            const GridRow* pRow = Grid()->FindRowById(strName);
            if (pRow == nullptr) return CRect();
            rcRow = pRow->rcRow;
            nScrollTop = Grid()->GetVirtualTop();
            nRowsTop = Grid()->GetHeaderHeight();
        }
        const CRect rcControl = pControl->GetRect();
        rcRow.OffsetRect(rcControl.left, rcControl.top + nRowsTop - nScrollTop);
        const CRect rcView(rcControl.left, rcControl.top + nRowsTop, rcControl.right, rcControl.bottom);
        CRect rcShown;
        return rcShown.IntersectRect(rcRow, rcView) ? rcRow : CRect();
    }
    static BOOL Shows(const CControlBase* pButton) { return pButton->GetVisible() && !pButton->GetHide(); }

    // Every button shown lies inside its own row, and every row wholly in view but the lowest
    // (the plain tree's last row to draw) shows its button.
    void ExpectOnlyDrawnRowsShowButtons(const char* pszAfter)
    {
        const CRect rcControl = pControl->GetRect();
        int nShown = 0;
        for (const auto& [strName, pButton] : buttons) {
            const CRect rcRow = RowRect(strName);
            const BOOL bWhole = !rcRow.IsRectEmpty() && rcRow.top >= rcControl.top + (IsGrid() ? 30 : 0) &&
                                rcRow.bottom + kRowControlsHeight <= rcControl.bottom;
            if (Shows(pButton)) {
                ++nShown;
                CRect rcInside;
                rcInside.IntersectRect(pButton->GetRect(), rcRow);
                EXPECT_TRUE(rcInside == pButton->GetRect()) << pszAfter << ": " << CStringA(strName).GetString()
                                                            << " shows at y " << pButton->GetRect().top
                                                            << ", outside its row";
            } else if (bWhole) {
                ADD_FAILURE() << pszAfter << ": " << CStringA(strName).GetString() << " is in view, its button hidden";
            }
        }
        EXPECT_GT(nShown, 0) << pszAfter;
    }
    // A real press at the point: it reaches the button of the row under the point, if any.
    void ExpectPressReachesTheRowUnder(CPoint point)
    {
        CString strUnder;
        for (const auto& entry : buttons) {
            if (RowRect(entry.first).PtInRect(point)) strUnder = entry.first;
        }
        recorder.names.clear();
        Move(point);
        ::SetForegroundWindow(pDialog->m_hWnd);
        pDialog->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(point.x, point.y));
        pDialog->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(point.x, point.y));
        for (const CString& strName : recorder.names)
            EXPECT_EQ(std::string(CStringA(strUnder)), std::string(CStringA(strName))) << "at y " << point.y;
    }

    void Paint()
    {
        pDialog->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        VxTest::PumpPending();
    }
    void Move(CPoint point, WPARAM wFlags = 0)
    {
        CPoint ptScreen = point;
        ::ClientToScreen(pDialog->m_hWnd, &ptScreen);
        ::SetCursorPos(ptScreen.x, ptScreen.y);
        pDialog->SendMessage(WM_MOUSEMOVE, wFlags, MAKELPARAM(point.x, point.y));
    }
    // In the first cell of the rows, away from the buttons.
    CPoint RowsPoint() const { return CPoint(pControl->GetRect().left + 40, pControl->GetRect().bottom - 20); }
    void Wheel(int nNotches)
    {
        const CPoint point = RowsPoint();
        Move(point);
        CPoint ptScreen = point;
        ::ClientToScreen(pDialog->m_hWnd, &ptScreen);
        for (int i = 0; i < std::abs(nNotches); ++i) {
            pDialog->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<short>(nNotches > 0 ? -WHEEL_DELTA : WHEEL_DELTA)),
                                 MAKELPARAM(ptScreen.x, ptScreen.y));
        }
    }
    // Drags the thumb of the vertical bar by dy pixels, painting on the way as a window does.
    void DragBar(int dy)
    {
        CDuiScrollVertical* pBar = dynamic_cast<CDuiPanel*>(pControl)->GetVScrollBar();
        ASSERT_NE(nullptr, pBar);
        const CPoint ptFrom = pBar->GetThumbRect().CenterPoint();
        Move(ptFrom);
        pDialog->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(ptFrom.x, ptFrom.y));
        for (int nStep = 1; nStep <= 4; ++nStep) {
            Move(CPoint(ptFrom.x, ptFrom.y + dy * nStep / 4), MK_LBUTTON);
            pDialog->UpdateWindow();
        }
        const CPoint ptTo(ptFrom.x, ptFrom.y + dy);
        pDialog->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(ptTo.x, ptTo.y));
    }
    void Jump(BOOL bToEnd)
    {
        const CString strName = bToEnd ? L"row23" : L"row0";
        if (PlainTree() != nullptr) PlainTree()->EnsureVisible(PlainTree()->GetNodeById(strName));
        if (MyTree() != nullptr) MyTree()->EnsureVisible(MyTree()->GetNodeById(strName));
        if (Grid() != nullptr) Grid()->EnsureVisible(bToEnd ? Grid()->GetRowCount() - 1 : 0);
    }

    GridSkin skin;
    RowButtonRecorder recorder;  // outlives the dialog it is bound to
    std::unique_ptr<CDlgBase> pDialog;
    CControlBase* pControl = nullptr;  // not owned: the dialog's
    std::map<CString, CControlBase*> buttons;  // not owned: the control's
};

// No press or hover between the moves: a control that repaints makes every row be looked at.
TEST_P(RowControlsDialogTest, OnlyTheDrawnRowsShowTheirControlsAfterEveryMove)
{
    ExpectOnlyDrawnRowsShowButtons("the first paint");
    const struct {
        const char* pszMove;
        std::function<void()> move;
    } kMoves[] = {
        {"a wheel step down", [this] { Wheel(1); }},
        {"a wheel step back up", [this] { Wheel(-1); }},
        {"a dragged bar down", [this] { DragBar(60); }},
        {"a dragged bar back", [this] { DragBar(-45); }},
        {"the wheel up", [this] { Wheel(-2); }},
        {"a jump to the end", [this] { Jump(TRUE); }},
        {"a jump to the start", [this] { Jump(FALSE); }},
        {"a dragged bar to the middle", [this] { DragBar(90); }},
        {"a rebuild", [this] {
             Clear();
             Fill(100, kRowControlsRows);
         }},
        {"a dragged bar after the rebuild", [this] { DragBar(-30); }},
    };
    for (const auto& step : kMoves) {
        step.move();
        Paint();
        ExpectOnlyDrawnRowsShowButtons(step.pszMove);
    }
}

// The rows move back under the buttons the lowest rows showed: a press there goes to the row
// drawn there now.
TEST_P(RowControlsDialogTest, APressWhereAStaleControlWouldBeReachesTheDrawnRow)
{
    for (const int nDrag : {33, 47, 61}) {
        DragBar(nDrag);
        Paint();
        std::vector<CPoint> points;
        for (const auto& entry : buttons) {
            if (Shows(entry.second)) points.push_back(entry.second->GetRect().CenterPoint());
        }
        Wheel(-1);
        Paint();
        for (const CPoint& point : points) ExpectPressReachesTheRowUnder(point);
        Jump(FALSE);
        Paint();
    }
}

INSTANTIATE_TEST_SUITE_P(ItemControls, RowControlsDialogTest,
                         ::testing::Values(RowControlsKind{L"treectrl", L""},
                                           RowControlsKind{L"mytreectrl", L"primer-Height='40'"},
                                           RowControlsKind{L"gridctrl", L"header-height='30'"}),
                         [](const ::testing::TestParamInfo<RowControlsKind>& info) {
                             return std::string(CStringA(info.param.pszTag).GetString());
                         });

}  // namespace
