// CDuiListCtrl: hit tests, mouse input, row events, link actions and row tooltips. Points are
// the host window's client coordinates; the list adds its own position and scroll offset to its
// content rectangles. The hot and down rows are tested against the rows there are on every use:
// rows come and go under them.
#include "DuiControlServices.h"
#include "DuiEvent.h"
#include "DuiListCtrl.h"

// ---- Hit tests ---------------------------------------------------------------------------------

CRect CDuiListCtrl::ScreenRect(const CRect& rcContent) const
{
    CRect rc = rcContent;
    rc.OffsetRect(m_rc.left, m_rc.top - m_nScrollTop);
    return rc;
}

BOOL CDuiListCtrl::PtInRow(CPoint point, const ListRow& rowInfo) const
{
    return ScreenRect(rowInfo.rcRow).PtInRect(point);
}

BOOL CDuiListCtrl::PtInRowCheck(CPoint point, const ListRow& rowInfo) const
{
    return ScreenRect(rowInfo.rcCheck).PtInRect(point);
}

int CDuiListCtrl::HitTestRowLink(CPoint point, const ListRow& rowInfo) const
{
    if (ScreenRect(rowInfo.rcLink1).PtInRect(point)) return 0;
    if (ScreenRect(rowInfo.rcLink2).PtInRect(point)) return 1;
    return -1;
}

int CDuiListCtrl::RowFromPoint(CPoint point) const
{
    // Rows lie one below the other, so the row under a point is found by division.
    const int y = point.y - (m_rc.top - m_nScrollTop);
    if (y < 0) return -1;
    const int nRow = y / m_nRowHeight;
    if (nRow >= GetRowCount() || !PtInRow(point, m_vecRowInfo[nRow])) return -1;
    return nRow;
}

// ---- Hot row -----------------------------------------------------------------------------------

BOOL CDuiListCtrl::TrackRows(CPoint point, BOOL& bChanged, BOOL bTooltips)
{
    if (!m_rc.PtInRect(point)) {
        m_nHoverRow = -1;
        return FALSE;
    }
    if (ListRow* pHot = GetRowInfo(m_nHoverRow); pHot != nullptr && PtInRow(point, *pHot)) {
        if (bTooltips) HandleRowTooltip(m_nHoverRow);
        const int nLink = HitTestRowLink(point, *pHot);
        if (nLink != pHot->nHoverLink) {
            pHot->nHoverLink = nLink;
            bChanged = TRUE;
        }
        return TRUE;
    }
    m_nHoverRow = -1;
    int nRow = -1;
    if (ListRow* pDown = GetRowInfo(m_nDownRow); pDown != nullptr && PtInRow(point, *pDown)) {
        nRow = m_nDownRow;
    } else {
        nRow = RowFromPoint(point);
        if (nRow < 0) return FALSE;
        m_nHoverRow = nRow;
    }
    ListRow& rowInfo = m_vecRowInfo[nRow];
    const int nLink = HitTestRowLink(point, rowInfo);
    if (nLink != rowInfo.nHoverLink) {
        rowInfo.nHoverLink = nLink;
        bChanged = TRUE;
    }
    return FALSE;
}

void CDuiListCtrl::RefreshHotRowFromCursor()
{
    m_bHotRowStale = FALSE;
    const HWND hWnd = GetHostHWnd();
    CPoint point;
    if (hWnd == nullptr || !::GetCursorPos(&point) || !::ScreenToClient(hWnd, &point)) {
        m_nHoverRow = -1;
        return;
    }
    ComputeScrollOffsets();
    BOOL bChanged = FALSE;
    TrackRows(point, bChanged, FALSE);
}

int CDuiListCtrl::GetHoverRow()
{
    if (m_vecRowInfo.empty()) return 0;
    if (m_bHotRowStale) RefreshHotRowFromCursor();
    return m_nHoverRow;
}

// ---- Tooltips ----------------------------------------------------------------------------------

void CDuiListCtrl::HandleRowTooltip(int nRow)
{
    if (m_nRowTip == 0) return;
    const ListRow& rowInfo = m_vecRowInfo[nRow];
    if (rowInfo.bNeedTitleTip) {
        ShowRowTooltip(nRow, rowInfo.strTitle);
    } else if (rowInfo.bNeedContentTip) {
        ShowRowTooltip(nRow, rowInfo.strContent);
    } else if (m_nTipRow != -1) {
        // Only a tip of the list's own goes: another control's tip is left alone.
        ClearRowTooltip();
    }
}

void CDuiListCtrl::ShowRowTooltip(int nRow, const CString& strText)
{
    const ListRow* pRow = GetRowInfo(nRow);
    if (pRow == nullptr || (nRow == m_nTipRow && m_nScrollTop == m_nTipScrollTop)) return;
    if (pRow->bNeedTitleTip || pRow->bNeedContentTip) {
        SetTooltip(this, strText, ScreenRect(pRow->rcRow), TRUE, 0);
        SetTooltipCtrlID(GetID());
    }
    m_nTipRow = nRow;
    m_nTipScrollTop = m_nScrollTop;
}

void CDuiListCtrl::ClearRowTooltip()
{
    ClearTooltip();
    m_nTipRow = -1;
    m_nTipScrollTop = 0;
}

// ---- Mouse -------------------------------------------------------------------------------------

BOOL CDuiListCtrl::OnMouseMove(UINT, CPoint point)
{
    if (m_vecRowInfo.empty()) return FALSE;
    ComputeScrollOffsets();
    m_bHotRowStale = FALSE;
    const int nOldHoverRow = m_nHoverRow;
    BOOL bChanged = FALSE;
    if (TrackRows(point, bChanged, TRUE)) {
        // Still over the hot row: only its hot link may have moved.
        if (bChanged) UpdateControl(TRUE);
        return FALSE;
    }
    if (m_nHoverRow != nOldHoverRow || bChanged) {
        UpdateControl(TRUE);
        return TRUE;
    }
    return FALSE;
}

void CDuiListCtrl::SendRowEvent(UINT uEvent, int nRow, int nDetail)
{
    NotifyParent(uEvent, static_cast<WPARAM>(nRow), static_cast<LPARAM>(nDetail));
}

BOOL CDuiListCtrl::OnLButtonDown(UINT, CPoint point)
{
    if (m_vecRowInfo.empty()) return FALSE;
    FocusHostWindow();
    ComputeScrollOffsets();
    if (m_bHotRowStale) RefreshHotRowFromCursor();
    if (ListRow* pHot = GetRowInfo(m_nHoverRow)) {
        if (!PtInRow(point, *pHot) || PtInRowCheck(point, *pHot)) return FALSE;
        pHot->nHoverLink = HitTestRowLink(point, *pHot);
        if (m_nHoverRow == m_nDownRow) return FALSE;
        const int nRow = m_nHoverRow;
        const int nLink = pHot->nHoverLink;
        if (m_nDownRowMode != 0) {
            m_nDownRow = m_nHoverRow;
            m_nHoverRow = -1;
        }
        // The handler may refill the list: nothing of the row is touched after this.
        SendRowEvent(DUIMSG_PRESS, nRow, nLink);
        UpdateControl(TRUE);
        return TRUE;
    }
    if (ListRow* pDown = GetRowInfo(m_nDownRow); pDown != nullptr && PtInRow(point, *pDown) &&
                                                 !PtInRowCheck(point, *pDown)) {
        pDown->nHoverLink = HitTestRowLink(point, *pDown);
        SendRowEvent(DUIMSG_PRESS, m_nDownRow, pDown->nHoverLink);
        return TRUE;
    }
    return FALSE;
}

BOOL CDuiListCtrl::OnLButtonUp(UINT, CPoint point)
{
    if (m_vecRowInfo.empty()) return FALSE;
    ComputeScrollOffsets();
    if (m_bHotRowStale) RefreshHotRowFromCursor();
    int nRow = -1;
    if (GetRowInfo(m_nHoverRow) != nullptr) {
        nRow = m_nHoverRow;
    } else if (GetRowInfo(m_nDownRow) != nullptr) {
        nRow = m_nDownRow;
    } else {
        return FALSE;
    }
    ListRow& rowInfo = m_vecRowInfo[nRow];
    if (!PtInRow(point, rowInfo) || !PtInRowCheck(point, rowInfo)) return FALSE;
    rowInfo.nCheck = rowInfo.nCheck == 1 ? 0 : 1;
    SendRowEvent(DUIMSG_CHECKCHANGE, nRow, rowInfo.nCheck);
    UpdateControl(TRUE);
    return TRUE;
}

BOOL CDuiListCtrl::OnLButtonDblClk(UINT, CPoint point)
{
    if (m_vecRowInfo.empty() || !m_rc.PtInRect(point)) return FALSE;
    ComputeScrollOffsets();
    const int nRow = RowFromPoint(point);
    if (nRow < 0) return FALSE;
    SendRowEvent(DUIMSG_LDBLCLK, nRow, -1);
    return TRUE;
}

// ---- Events ------------------------------------------------------------------------------------

LRESULT CDuiListCtrl::OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uID == VSCROLL_ID && uMsg == DUIMSG_VALUECHANGE) {
        // A dragged bar moved the rows under a pointer that may stand still.
        MarkHotRowStale();
        UpdateControl(TRUE);
    } else if (uID == GetID() && uMsg == DUIMSG_PRESS && (lParam == 0 || lParam == 1)) {
        const ListRow* pRow = GetRowInfo(static_cast<int>(wParam));
        const CString strAction =
            pRow == nullptr ? CString() : (lParam == 0 ? pRow->strLinkAction1 : pRow->strLinkAction2);
        if (!strAction.IsEmpty()) {
            CDuiControlServices::Get()->QueueActionTask(uID, DUIMSG_CLICK, wParam, lParam, GetName(), strAction,
                                                        m_pParent);
        }
    }
    return CDuiPanel::OnMessage(uID, uMsg, wParam, lParam);
}
