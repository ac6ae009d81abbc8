// The item controls (plain tree, multi-column tree, grid, list) in a real dialog window. Buttons
// hosted in their rows: after every kind of move of the rows (wheel, dragged bar, jump, rebuild)
// only the rows drawn show their buttons, each inside its own row, and a real press where a
// stale one would be reaches the row drawn there. The hot row: after the rows change it follows
// the pointer without a move first.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DlgBase.h"
#include "DuiListCtrl.h"
#include "DuiHandler.h"
#include "DuiScrollVertical.h"
#include "TreeTestKit.h"

using namespace TreeTest;

namespace {

constexpr UINT kRowControlsTemplate = 102;
constexpr int kRowControlsRows = 24;
constexpr int kRowControlsHeight = 40;

// Records the names of the row buttons pressed with the hot row the control names meanwhile,
// and the control's own row presses; a press on "page" makes the rows anew.
class RowButtonRecorder : public CDuiHandler {
public:
    LRESULT OnDuiMessage(UINT, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM) override
    {
        if (strName.Left(3) == L"row" && uMsg == DUIMSG_LDOWN) {
            names.push_back(strName);
            hotRows.push_back(readHotRow ? readHotRow() : -2);
        } else if (strName == L"rows" && uMsg == DUIMSG_PRESS) {
            rowPresses.push_back(static_cast<int>(wParam));
        } else if (strName == L"page" && uMsg == DUIMSG_LDOWN && makeRows) {
            makeRows();
        }
        return 0;
    }
    std::vector<CString> names;
    std::vector<int> hotRows;  // read as each row button was pressed
    std::vector<int> rowPresses;  // row keys: the trees' handles, else row positions
    std::function<int()> readHotRow;
    std::function<void()> makeRows;
};

// One kind of item control: its tag and the attributes it needs. The fixture names its rows
// "row<n>" and knows the button hosted in each and where each row now lies in the window.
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
        // In one panel with a page button, as the program's pages are: the window's hot control is
        // the panel, which hands presses to the control under them.
        strXml.Format(L"<dlg width='320' height='340'><body><div name='page.box' pos='0,0,-0,-0'>"
                      L"<%s name='rows' pos='10,10,290,%d' row-height='%d' %s>"
                      L"<column title='a' width='120'/><column title='b'/></%s>"
                      L"<button name='page' pos='10,300,60,325' duimsg='mouseldown'/></div></body></dlg>",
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
    CDuiListCtrl* List() { return dynamic_cast<CDuiListCtrl*>(pControl); }
    CDuiTreeCtrl* PlainTree() { return dynamic_cast<CDuiTreeCtrl*>(pControl); }
    CDuiMyTreeCtrl* MyTree() { return dynamic_cast<CDuiMyTreeCtrl*>(pControl); }
    CDuiGridCtrl* Grid() { return dynamic_cast<CDuiGridCtrl*>(pControl); }

    // Rows nFirst.. nFirst+nCount-1, each with a button "row<n>" in its second cell (the list
    // hosts none).
    void Fill(int nFirst, int nCount)
    {
        for (int n = nFirst; n < nFirst + nCount; ++n) {
            CString strName;
            strName.Format(L"row%d", n);
            if (List() != nullptr) {
                List()->InsertRow(-1, strName, strName);
                continue;
            }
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
        if (List() != nullptr) List()->ClearRows();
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
        } else if (Grid() != nullptr) {
            const GridRow* pRow = Grid()->FindRowById(strName);
            if (pRow == nullptr) return CRect();
            rcRow = pRow->rcRow;
            nScrollTop = Grid()->GetVirtualTop();
            nRowsTop = Grid()->GetHeaderHeight();
        } else {
            const int nRow = RowKey(strName);
            if (nRow < 0) return CRect();
            rcRow = List()->GetRowInfo(nRow)->rcRow;
            nScrollTop = List()->GetVirtualTop();
        }
        const CRect rcControl = pControl->GetRect();
        rcRow.OffsetRect(rcControl.left, rcControl.top + nRowsTop - nScrollTop);
        const CRect rcView(rcControl.left, rcControl.top + nRowsTop, rcControl.right, rcControl.bottom);
        CRect rcShown;
        return rcShown.IntersectRect(rcRow, rcView) ? rcRow : CRect();
    }
    // What the control's row events name the row by: the trees' handle, else its position.
    int RowKey(const CString& strName)
    {
        if (PlainTree() != nullptr) return PlainTree()->GetNodeById(strName);
        if (MyTree() != nullptr) return MyTree()->GetNodeById(strName);
        if (Grid() != nullptr) {
            for (int i = 0; i < Grid()->GetRowCount(); ++i) {
                if (Grid()->GetRowInfo(i)->strId == strName) return i;
            }
            return -1;
        }
        for (int i = 0; i < List()->GetRowCount(); ++i) {
            if (List()->GetRowInfo(i)->strId == strName) return i;
        }
        return -1;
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
        PressHere(point);
        for (const CString& strName : recorder.names)
            EXPECT_EQ(std::string(CStringA(strUnder)), std::string(CStringA(strName))) << "at y " << point.y;
    }

    // A real press and release where the pointer is put, without a move message first.
    void PressHere(CPoint point)
    {
        CPoint ptScreen = point;
        ::ClientToScreen(pDialog->m_hWnd, &ptScreen);
        ::SetCursorPos(ptScreen.x, ptScreen.y);
        ::SetForegroundWindow(pDialog->m_hWnd);
        pDialog->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(point.x, point.y));
        pDialog->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(point.x, point.y));
        // A press no control takes starts a drag of the window, a modal loop that would wait for
        // a button released by hand.
        MSG msg;
        while (::PeekMessage(&msg, pDialog->m_hWnd, WM_NCLBUTTONDOWN, WM_NCLBUTTONDOWN, PM_REMOVE)) {
        }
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
        if (List() != nullptr) List()->EnsureVisible(bToEnd ? List()->GetRowCount() - 1 : 0);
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
        EXPECT_FALSE(points.empty()) << nDrag;
        Wheel(-1);
        Paint();
        for (const CPoint& point : points) ExpectPressReachesTheRowUnder(point);
        Jump(FALSE);
        Paint();
    }
}

// A row the view's edge crosses shows its button as it shows its text, cut at that edge: the
// part inside is drawn and takes a press, the part outside is not drawn and takes none.
TEST_P(RowControlsDialogTest, AControlTheViewCutsShowsItsInnerPartAndTakesPressesOnlyThere)
{
    const COLORREF crFace = RGB(200, 0, 200);
    const std::vector<BYTE> png = ControlTest::EncodeStrip(
        {GridTest::ToGdiplus(crFace), GridTest::ToGdiplus(crFace), GridTest::ToGdiplus(crFace)}, 80, 28,
        L"image/png");
    ASSERT_FALSE(png.empty());
    VxTest::WriteWholeFile(skin.Path(L"skins\\face.png"), std::string(png.begin(), png.end()));
    for (const auto& entry : buttons) {
        auto* pButton = dynamic_cast<CControlBaseFont*>(entry.second);
        ASSERT_NE(nullptr, pButton);
        pButton->SetImageCount(3);
        pButton->SetImageFromValue(L"skins\\face.png");
    }
    CRect rcView = pControl->GetRect();
    rcView.top += IsGrid() ? 30 : 0;
    int nCut = 0;
    for (const int nDrag : {0, 13, 29}) {
        if (nDrag != 0) DragBar(nDrag);
        Paint();
        const VxTest::Capture shot = VxTest::Capture::FromWindow(pDialog->m_hWnd);
        for (const auto& [strName, pButton] : buttons) {
            const std::string name = std::string(CStringA(strName)) + " after a drag of " + std::to_string(nDrag);
            if (RowRect(strName).IsRectEmpty()) continue;
            const CRect rc = pButton->GetRect();
            CRect rcInside;
            if (!rcInside.IntersectRect(rc, rcView)) continue;
            EXPECT_TRUE(Shows(pButton)) << name << " is in view, its button hidden";
            if (rcInside == rc) continue;
            ++nCut;
            const CPoint ptInside = rcInside.CenterPoint();
            const CPoint ptOutside(ptInside.x, rc.bottom > rcView.bottom ? rcView.bottom + 1 : rcView.top - 2);
            EXPECT_TRUE(VxTest::ColorNear(shot.Pixel(ptInside.x, ptInside.y), crFace, 8))
                << name << ": not drawn inside";
            EXPECT_FALSE(VxTest::ColorNear(shot.Pixel(ptOutside.x, ptOutside.y), crFace, 8))
                << name << ": drawn past the view's edge";
            recorder.names.clear();
            Move(ptOutside);
            PressHere(ptOutside);
            EXPECT_TRUE(recorder.names.empty())
                << name << ": a press outside the view reached "
                << CStringA(recorder.names.empty() ? L"" : recorder.names[0]).GetString();
            Move(ptInside);
            PressHere(ptInside);
            EXPECT_EQ(std::vector<CString>{strName}, recorder.names) << name << ": a press on its inner part";
            Paint();
        }
    }
    EXPECT_GT(nCut, 0);
}

std::string RowControlsKindName(const ::testing::TestParamInfo<RowControlsKind>& info)
{
    return std::string(CStringA(info.param.pszTag).GetString());
}

INSTANTIATE_TEST_SUITE_P(ItemControls, RowControlsDialogTest,
                         ::testing::Values(RowControlsKind{L"treectrl", L""},
                                           RowControlsKind{L"mytreectrl", L"primer-Height='40'"},
                                           RowControlsKind{L"gridctrl", L"header-height='30'"}),
                         RowControlsKindName);

using RowControlsHotRowTest = RowControlsDialogTest;

// A page button makes the rows anew under a pointer that then goes straight to a row, and the
// control hears no move of it there (a move onto a row's button goes to the button alone): a
// press on the row's text, or on its button, acts on that row.
TEST_P(RowControlsHotRowTest, TheHotRowFollowsThePointerAfterTheRowsChangeWithoutAMove)
{
    int nPages = 0;
    recorder.makeRows = [this, &nPages] {
        Clear();
        Fill(100 * ++nPages, kRowControlsRows);
    };
    recorder.readHotRow = [this] {
        if (MyTree() != nullptr) return MyTree()->GetHoverNode();
        return Grid() != nullptr ? Grid()->GetHoverRow() : -2;
    };
    const struct {
        const char* pszPress;
        bool bOnButton;
    } kPresses[] = {{"on the row's text", false}, {"on the row's button", true}};
    for (const auto& press : kPresses) {
        CControlBase* pPage = pDialog->GetControl(CString(L"page"));
        ASSERT_NE(nullptr, pPage);
        const CPoint ptPage = pPage->GetRect().CenterPoint();
        Move(ptPage);
        PressHere(ptPage);
        Paint();
        CString strRow;
        strRow.Format(L"row%d", 100 * nPages + 2);
        const CRect rcRow = RowRect(strRow);
        ASSERT_FALSE(rcRow.IsRectEmpty()) << press.pszPress;
        recorder.names.clear();
        recorder.hotRows.clear();
        recorder.rowPresses.clear();
        if (!press.bOnButton) {
            PressHere(CPoint(rcRow.left + 30, rcRow.CenterPoint().y));
            EXPECT_EQ(std::vector<int>{RowKey(strRow)}, recorder.rowPresses) << press.pszPress;
        } else if (buttons.count(strRow) != 0) {
            PressHere(buttons[strRow]->GetRect().CenterPoint());
            ASSERT_EQ(1u, recorder.names.size()) << press.pszPress;
            EXPECT_EQ(std::string(CStringA(strRow)), std::string(CStringA(recorder.names[0])));
            // The plain tree has no hot-row query.
            const int nExpected = MyTree() != nullptr ? MyTree()->GetNodeIndex(RowKey(strRow))
                                  : Grid() != nullptr ? RowKey(strRow) : -2;
            EXPECT_EQ(std::vector<int>{nExpected}, recorder.hotRows) << press.pszPress;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ItemControls, RowControlsHotRowTest,
                         ::testing::Values(RowControlsKind{L"treectrl", L""},
                                           RowControlsKind{L"mytreectrl", L"primer-Height='40'"},
                                           RowControlsKind{L"gridctrl", L"header-height='30'"},
                                           RowControlsKind{L"listctrl", L""}),
                         RowControlsKindName);

}  // namespace
