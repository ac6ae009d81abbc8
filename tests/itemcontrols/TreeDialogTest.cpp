// A multi-column tree in a real dialog window on the display, filled as the updates page fills
// its own: two groups from the XML (handles 1 and 2) and entry rows from code whose last cell
// holds hidden buttons that the code shows. Real mouse messages bring the button's name to the
// handler, which finds its node with GetHoverNode and GetNodeInfo, also right after a wheel turn
// under a pointer that did not move.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <memory>

#include "DlgBase.h"
#include "DuiScrollVertical.h"
#include "DuiHandler.h"
#include "TreeTestKit.h"

using namespace TreeTest;

namespace {

constexpr UINT kTreeTemplate = 102;

// Records each event of a row button with the node the tree names at that moment.
class NodeButtonHandler : public CDuiHandler {
public:
    LRESULT OnDuiMessage(UINT, const CString& strName, UINT uMsg, WPARAM, LPARAM) override
    {
        if ((strName != L"UpdateSoft" && strName != L"PauseUpdate") || pTree == nullptr) return 0;
        const MyTreeNode* pNode = pTree->GetNodeInfo(pTree->GetHoverNode());
        presses.push_back({uMsg, strName, pNode != nullptr ? pNode->strId : CString(L"(none)")});
        return 0;
    }

    struct Press {
        UINT uMsg;
        CString strName;
        CString strNodeId;
    };
    CDuiMyTreeCtrl* pTree = nullptr;  // not owned
    std::vector<Press> presses;
};

class TreeDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::SetCursorPos(0, 0);
        pDialog = std::make_unique<CDlgBase>(kTreeTemplate);
        pDialog->SetXmlContent(
            L"<dlg width='480' height='380'><body>"
            L"<mytreectrl name='tree.update' pos='10,10,470,350' font='font.cell' font-title='font.title' "
            L"row-height='60' primer-Height='30' img-check='skins\\check.png' img-sep='skins\\sep.png' valign='middle'>"
            L"<column title='名称' width='200'/><column title='大小' width='100'/><column title='操作'/>"
            L"<node id='group.update' check='0'><item title='可更新的软件' font-title='1'/></node>"
            L"<node id='group.ignore' check='0'><item title='已忽略的软件' font-title='1'/></node>"
            L"</mytreectrl></body></dlg>");
        ASSERT_TRUE(pDialog->Create(kTreeTemplate, nullptr));
        pDialog->ShowWindow(SW_SHOW);
        VxTest::PumpPending();
        pTree = dynamic_cast<CDuiMyTreeCtrl*>(pDialog->GetControl(CString(L"tree.update")));
        ASSERT_NE(nullptr, pTree);
        handler.pTree = pTree;
        pDialog->SetDuiHandler(&handler);
    }
    void TearDown() override
    {
        pDialog.reset();
        ::SetCursorPos(0, 0);
    }

    // As the updates page fills its list: entries under both groups, each with two hidden
    // buttons in its last cell, of which the code then shows the one that fits.
    void Fill(int nPerGroup)
    {
        for (int i = 0; i < 2 * nPerGroup; ++i) {
            CString strId;
            strId.Format(L"soft%d", i);
            const int h = pTree->InsertNode(i < nPerGroup ? 1 : 2, strId, L"", FALSE, -1, 0, L"", -1, L"", 0);
            ASSERT_NE(0, h);
            pTree->SetNodeItem(h, 0, L"软件 " + strId, L"一个很好的工具");
            pTree->SetNodeItem(h, 1, L"12.5MB");
            pTree->SetNodeSoftId(1000 + i, pTree->GetNodeIndex(h));
            for (LPCWSTR lpszName : {L"UpdateSoft", L"PauseUpdate"}) {
                CControlBase* pButton = DuiSystem::CreateControlByTag(L"button", nullptr, nullptr);
                ASSERT_NE(nullptr, pButton);
                pButton->SetName(lpszName);
                pButton->SetAttribute(L"pos", L"-103, 14, -13, 46", FALSE);
                pButton->SetAttribute(L"duimsg", L"mouseldown", FALSE);
                pButton->SetHide(TRUE);
                pButton->SetDisable(TRUE);
                ASSERT_TRUE(pTree->AddNodeItemControl(h, 2, pButton));
            }
            CControlBase* pUpdate = pTree->GetNodeItem(h, 2)->vecControl[0];
            pUpdate->SetHide(FALSE);
            pUpdate->SetDisable(FALSE);
        }
    }
    void Paint()
    {
        pDialog->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        VxTest::PumpPending();
    }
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
    void Wheel(CPoint point, int nNotches)
    {
        CPoint ptScreen = point;
        ::ClientToScreen(pDialog->m_hWnd, &ptScreen);
        pDialog->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<short>(-WHEEL_DELTA * nNotches)),
                             MAKELPARAM(ptScreen.x, ptScreen.y));
    }
    CControlBase* UpdateButton(int nIndex) { return pTree->GetNodeInfo(nIndex)->vecItems[2].vecControl[0]; }
    // The entry whose shown button lies under the point, -1 none.
    int EntryUnder(CPoint point)
    {
        for (int i = 0; i < pTree->GetNodeCount(); ++i) {
            const MyTreeNode* pNode = pTree->GetNodeInfo(i);
            if (pNode->vecItems.size() < 3) continue;
            CControlBase* pButton = UpdateButton(i);
            if (pButton->GetVisible() && pButton->GetRect().PtInRect(point)) return i;
        }
        return -1;
    }

    GridSkin skin;
    NodeButtonHandler handler;  // outlives the dialog it is bound to
    std::unique_ptr<CDlgBase> pDialog;
    CDuiMyTreeCtrl* pTree = nullptr;  // not owned: the dialog's
};

// Controls hosted between paints, and one hosted right after a paint, all show at the next paint.
TEST_F(TreeDialogTest, AControlHostedAfterAPaintShowsAtTheNextPaint)
{
    Fill(2);
    Paint();
    auto hostIn = [this](const wchar_t* lpszNodeId) {
        CControlBase* pLate = DuiSystem::CreateControlByTag(L"button", nullptr, nullptr);
        pLate->SetAttribute(L"pos", L"10, 5, 60, 25", FALSE);
        EXPECT_TRUE(pTree->AddNodeItemControl(pTree->GetNodeById(lpszNodeId), 1, pLate));
        return pLate;
    };
    std::vector<CControlBase*> late = {hostIn(L"soft0"), hostIn(L"soft1")};
    pDialog->UpdateWindow();
    VxTest::PumpPending();
    late.push_back(hostIn(L"soft2"));
    pDialog->UpdateWindow();
    VxTest::PumpPending();
    for (size_t i = 0; i < late.size(); ++i) EXPECT_TRUE(late[i]->GetVisible()) << i;
}

TEST_F(TreeDialogTest, ARowButtonBringsItsNameAndTheHandlerFindsItsNode)
{
    Fill(3);
    Paint();
    ASSERT_EQ(1, pTree->GetNodeById(L"group.update"));
    ASSERT_EQ(2, pTree->GetNodeById(L"group.ignore"));
    // Rows: group 10..40, soft0 40..100, soft1 100..160 (window coordinates, the tree at y 10);
    // soft1's action cell is (310, 101, 462, 159) and the button sits at its right.
    CControlBase* pButton = UpdateButton(2);
    EXPECT_EQ(L"soft1", pTree->GetNodeInfo(2)->strId);
    EXPECT_EQ(CRect(359, 101 + 14, 449, 101 + 46), pButton->GetRect());
    EXPECT_TRUE(pButton->GetVisible());
    EXPECT_FALSE(pTree->GetNodeInfo(2)->vecItems[2].vecControl[1]->GetVisible() &&
                 !pTree->GetNodeInfo(2)->vecItems[2].vecControl[1]->GetHide())
        << "the pause button stays hidden";
    EXPECT_TRUE(UpdateButton(6)->GetVisible()) << "soft4 (y 310..370) is cut by the bottom, its button with it";
    EXPECT_FALSE(UpdateButton(6)->GetShownPart().IsRectEmpty());
    VxTest::SaveWindowPng(pDialog->m_hWnd, L"tree_dialog");

    const CPoint point = pButton->GetRect().CenterPoint();
    Move(point);
    PressHere(point);
    ASSERT_FALSE(handler.presses.empty());
    for (const NodeButtonHandler::Press& press : handler.presses) {
        EXPECT_EQ(L"UpdateSoft", press.strName);
        EXPECT_EQ(L"soft1", press.strNodeId) << press.uMsg;
    }
    EXPECT_EQ(1001, pTree->GetNodeInfo(pTree->GetHoverNode())->nSoftId);
    EXPECT_EQ(2, pTree->HitTestNodeItem(point.x, point.y, pTree->GetNodeInfo(pTree->GetHoverNode())));
}

TEST_F(TreeDialogTest, APressRightAfterAWheelTurnActsOnTheNodeUnderThePointer)
{
    Fill(5);
    Paint();
    // In the gap above soft1's button: a wheel over a button would go to the button.
    const CRect rcButton = UpdateButton(2)->GetRect();
    const CPoint point(rcButton.CenterPoint().x, rcButton.top - 4);
    Move(point);
    ASSERT_EQ(2, pTree->GetHoverNode());
    ASSERT_EQ(-1, EntryUnder(point));
    for (int nNotch = 0; nNotch < 4 && EntryUnder(point) < 0; ++nNotch) {
        Wheel(point, 1);
        Paint();

    }
    const int nUnder = EntryUnder(point);
    ASSERT_GT(nUnder, 2) << "the wheel brought another entry's button under the pointer";
    VxTest::SaveWindowPng(pDialog->m_hWnd, L"tree_dialog_scrolled");
    PressHere(point);
    ASSERT_FALSE(handler.presses.empty());
    for (const NodeButtonHandler::Press& press : handler.presses)
        EXPECT_EQ(pTree->GetNodeInfo(nUnder)->strId, press.strNodeId) << "not the node that was hot before the wheel";
}

}  // namespace
