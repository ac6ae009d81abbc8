// CDuiTreeCtrlBase: hit tests, mouse input, node events, link actions and cell tooltips.
// Included once, by DuiTreeCtrlBase.cpp. Points are the host window's client coordinates; the
// tree adds its own position and scroll offset to its content rectangles.
#include <algorithm>

#include "DuiControlServices.h"
#include "DuiEvent.h"
#include "ItemRowInput.h"

// ---- Hit tests ---------------------------------------------------------------------------------

template <typename Traits>
BOOL CDuiTreeCtrlBase<Traits>::PtInNodeRow(CPoint point, const Node& nodeInfo) const
{
    return !nodeInfo.bHide && ScreenRect(nodeInfo.rcRow).PtInRect(point);
}

template <typename Traits>
BOOL CDuiTreeCtrlBase<Traits>::PtInNodeCheck(CPoint point, const Node& nodeInfo) const
{
    return !nodeInfo.bHide && ScreenRect(nodeInfo.rcCheck).PtInRect(point);
}

template <typename Traits>
BOOL CDuiTreeCtrlBase<Traits>::PtOnToggle(CPoint point, const Node& nodeInfo) const
{
    if (nodeInfo.bHide) return FALSE;
    // The toggle area counts whether or not "show-Toggle" draws the toggle.
    if (m_imageToggle.IsLoaded() && HasChildren(nodeInfo.nId)) {
        const int nLevel = GetNodeLevel(nodeInfo.nId);
        const CRect rc(nLevel * m_sizeToggle.cx, nodeInfo.rcRow.top, (nLevel + 1) * m_sizeToggle.cx,
                       nodeInfo.rcRow.bottom);
        if (ScreenRect(rc).PtInRect(point)) return TRUE;
    }
    for (const Cell& item : nodeInfo.vecItems) {
        if (!item.bCollapse) continue;
        CRect rc = ScreenRect(item.rcItem);
        rc.OffsetRect(m_nLeftPos, 0);
        if (rc.PtInRect(point)) return TRUE;
    }
    return FALSE;
}

template <typename Traits>
int CDuiTreeCtrlBase<Traits>::HitTestItem(CPoint point, const Node& nodeInfo) const
{
    if (nodeInfo.bHide) return -1;
    for (int i = 0; i < static_cast<int>(nodeInfo.vecItems.size()); ++i) {
        CRect rc = ScreenRect(nodeInfo.vecItems[i].rcItem);
        rc.OffsetRect(m_nLeftPos, 0);
        if (rc.PtInRect(point)) return i;
    }
    return -1;
}

template <typename Traits>
int CDuiTreeCtrlBase<Traits>::HitTestNodeItem(int x, int y, Node* pNode) const
{
    return pNode != nullptr ? HitTestItem(CPoint(x, y), *pNode) : -1;
}

template <typename Traits>
int CDuiTreeCtrlBase<Traits>::NodeFromPoint(CPoint point) const
{
    // The visible rows lie one below the other: the row under a point is found by halving
    // rather than by walking thousands of nodes.
    const int nPosition = VisibleRowBelow(point.y - (m_rc.top - m_nScrollTop));
    if (nPosition >= GetVisibleRowCount()) return -1;
    const int nIndex = m_vecVisible[nPosition];
    return PtInNodeRow(point, m_vecNodeInfo[nIndex]) ? nIndex : -1;
}

// ---- Hot row -----------------------------------------------------------------------------------

// The tree's rows for the shared row input: positions in the node list; a row's hot part is its
// hot cell, and its events name the node by handle.
template <typename Traits>
struct CDuiTreeCtrlBase<Traits>::RowInput {
    CDuiTreeCtrlBase<Traits>& tree;

    BOOL Exists(int nIndex) { return tree.NodeAt(nIndex) != nullptr; }
    BOOL Holds(int nIndex, CPoint point)
    {
        const Node* pNode = tree.NodeAt(nIndex);
        return pNode != nullptr && tree.PtInNodeRow(point, *pNode);
    }
    BOOL OnCheck(int nIndex, CPoint point) { return tree.PtInNodeCheck(point, tree.m_vecNodeInfo[nIndex]); }
    int FromPoint(CPoint point) { return tree.NodeFromPoint(point); }
    int HitPart(int nIndex, CPoint point) { return tree.HitTestItem(point, tree.m_vecNodeInfo[nIndex]); }
    int& HotPart(int nIndex) { return tree.m_vecNodeInfo[nIndex].nHoverItem; }
    int& Check(int nIndex) { return tree.m_vecNodeInfo[nIndex].nCheck; }
    void Tip(int nIndex, ItemRowRole) { tree.HandleCellTooltip(nIndex); }
    // The hot row's toggle takes its own press, on release.
    BOOL Pressable(int nIndex, CPoint point, ItemRowRole role)
    {
        if (!Holds(nIndex, point) || OnCheck(nIndex, point)) return FALSE;
        return role != ItemRowRole::Hot || !tree.PtOnToggle(point, tree.m_vecNodeInfo[nIndex]);
    }
    void Send(UINT uEvent, int nIndex, int nDetail) { tree.SendNodeEvent(uEvent, tree.m_vecNodeInfo[nIndex].nId, nDetail); }
    void Repaint() { tree.RepaintRows(); }
};

template <typename Traits>
BOOL CDuiTreeCtrlBase<Traits>::TrackRows(CPoint point, BOOL& bChanged, BOOL bTooltips)
{
    RowInput rows{*this};
    return TrackItemRows(rows, m_rc, point, m_nHoverRow, m_nDownRow, bTooltips, bChanged);
}

// ---- Tooltips ----------------------------------------------------------------------------------

template <typename Traits>
void CDuiTreeCtrlBase<Traits>::HandleCellTooltip(int nIndex)
{
    if (m_nGridTip == 0) return;
    Node& nodeInfo = m_vecNodeInfo[nIndex];
    SettleHotCellTips(nodeInfo);
    if (const CString* pText = HotCellTipText(nodeInfo)) {
        ShowCellTooltip(nodeInfo.nId, nodeInfo.nHoverItem, *pText);
    } else if (HasRowTip()) {
        // Only a tip of the tree's own goes: another control's tip is left alone.
        ClearCellTooltip();
    }
}

template <typename Traits>
void CDuiTreeCtrlBase<Traits>::ShowCellTooltip(int nNodeId, int nItem, const CString& strText)
{
    // The tip stands for the node by its handle, which stays while nodes come and go.
    if (GetNodeIndex(nNodeId) < 0 || IsRowTipUp(nNodeId, nItem)) return;
    const Cell* pItem = GetTipNodeItem(nNodeId, nItem);
    if (pItem != nullptr && (pItem->bNeedTitleTip || pItem->bNeedContentTip)) {
        PutUpRowTip(strText, ScreenRect(pItem->rcItem));
    } else {
        ClearTooltip();
    }
    NoteRowTip(nNodeId, nItem);
}

template <typename Traits>
void CDuiTreeCtrlBase<Traits>::ClearCellTooltip()
{
    ClearRowTip();
}

// ---- Mouse -------------------------------------------------------------------------------------

template <typename Traits>
void CDuiTreeCtrlBase<Traits>::SendNodeEvent(UINT uEvent, int nNodeId, int nDetail)
{
    NotifyParent(uEvent, static_cast<WPARAM>(nNodeId), static_cast<LPARAM>(nDetail));
}

template <typename Traits>
BOOL CDuiTreeCtrlBase<Traits>::OnLButtonDown(UINT, CPoint point)
{
    if (m_vecNodeInfo.empty()) return FALSE;
    FocusHostWindow();
    ComputeScrollOffsets();
    FollowPointerForPress(point);
    RowInput rows{*this};
    return PressItemRow(rows, point, DUIMSG_PRESS, m_nHoverRow, m_nDownRow, m_nKeepDownRow != 0);
}

template <typename Traits>
void CDuiTreeCtrlBase<Traits>::ToggleCheck(int nIndex, BOOL bSpread)
{
    Node& nodeInfo = m_vecNodeInfo[nIndex];
    const int nCheck = nodeInfo.nCheck == 1 ? 0 : 1;
    nodeInfo.nCheck = nCheck;
    const int nNodeId = nodeInfo.nId;
    // The deeper rows that follow take the state first; the events go out by handle, so a
    // handler that changes the tree meanwhile finds its nodes by what they are.
    std::vector<int> spread;
    if (bSpread) {
        const int nLevel = GetNodeLevel(nNodeId);
        for (int i = nIndex + 1; i < NodeCount() && GetNodeLevel(m_vecNodeInfo[i].nId) > nLevel; ++i) {
            m_vecNodeInfo[i].nCheck = nCheck;
            spread.push_back(m_vecNodeInfo[i].nId);
        }
    }
    SendNodeEvent(DUIMSG_CHECKCHANGE, nNodeId, nCheck);
    for (int nId : spread) {
        SendNodeEvent(DUIMSG_CHECKCHANGE, nId, nCheck);
        UpdateControl(TRUE, FALSE);
    }
    if (bSpread) SendNodeEvent(DUIMSG_CLICK, 0, 0);
}

template <typename Traits>
BOOL CDuiTreeCtrlBase<Traits>::OnLButtonUp(UINT, CPoint point)
{
    if (m_vecNodeInfo.empty()) return FALSE;
    ComputeScrollOffsets();
    FollowPointerForPress(point);
    const BOOL bHotPath = NodeAt(m_nHoverRow) != nullptr;
    const int nIndex = bHotPath ? m_nHoverRow : m_nDownRow;
    Node* pNode = NodeAt(nIndex);
    if (pNode == nullptr || !PtInNodeRow(point, *pNode)) return FALSE;
    if (PtInNodeCheck(point, *pNode)) {
        ToggleCheck(nIndex, Traits::kPropagateCheck && bHotPath && HasChildren(pNode->nId));
        UpdateControl(TRUE, FALSE);
        return TRUE;
    }
    if (PtOnToggle(point, *pNode)) {
        pNode->bCollapse = !pNode->bCollapse;
        MarkHotRowStale();
        LayoutNodes();
        return TRUE;
    }
    return FALSE;
}

template <typename Traits>
BOOL CDuiTreeCtrlBase<Traits>::OnLButtonDblClk(UINT, CPoint point)
{
    if (m_vecNodeInfo.empty() || !m_rc.PtInRect(point)) return FALSE;
    ComputeScrollOffsets();
    const int nIndex = NodeFromPoint(point);
    if (nIndex < 0) return FALSE;
    const Node& nodeInfo = m_vecNodeInfo[nIndex];
    if (PtInNodeCheck(point, nodeInfo) || PtOnToggle(point, nodeInfo)) return FALSE;
    SendNodeEvent(DUIMSG_LDBLCLK, nodeInfo.nId, HitTestItem(point, nodeInfo));
    return TRUE;
}

// ---- Events ------------------------------------------------------------------------------------

template <typename Traits>
LRESULT CDuiTreeCtrlBase<Traits>::OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uID == VSCROLL_ID && uMsg == DUIMSG_VALUECHANGE) {
        RowsMovedByBar(uID);
    } else if (uID == GetID() && uMsg == DUIMSG_PRESS && lParam != -1) {
        const Cell* pItem = GetNodeItem(static_cast<int>(wParam), static_cast<int>(lParam));
        if (pItem != nullptr && !pItem->strLinkAction.IsEmpty()) {
            CDuiControlServices::Get()->QueueActionTask(uID, DUIMSG_CLICK, wParam, lParam, GetName(),
                                                        pItem->strLinkAction, m_pParent);
        }
    }
    return CDuiPanel::OnMessage(uID, uMsg, wParam, lParam);
}
