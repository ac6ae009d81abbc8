// CDuiListCtrl: hit tests, mouse input, row events, link actions and row tooltips. Points are
// the host window's client coordinates; the list adds its own position and scroll offset to its
// content rectangles. The hot and down rows are tested against the rows there are on every use:
// rows come and go under them.
#include "DuiControlServices.h"
#include "DuiEvent.h"
#include "DuiListCtrl.h"
#include "ItemRowInput.h"

// ---- Hit tests ---------------------------------------------------------------------------------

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
    return EqualRowFromPoint(m_vecRowInfo, point);
}

// ---- Hot row -----------------------------------------------------------------------------------

// The list's rows for the shared row input; a row's hot part is its hot link.
struct CDuiListCtrl::RowInput : ItemRowsInput<CDuiListCtrl> {
    int HitPart(int nRow, CPoint point) { return ctrl.HitTestRowLink(point, ctrl.m_vecRowInfo[nRow]); }
    int& HotPart(int nRow) { return ctrl.m_vecRowInfo[nRow].nHoverLink; }
    // The row's texts are its tip, shown while it is the hot row.
    void Tip(int nRow, ItemRowRole role)
    {
        if (role == ItemRowRole::Hot) ctrl.HandleRowTooltip(nRow);
    }
};

BOOL CDuiListCtrl::TrackRows(CPoint point, BOOL& bChanged, BOOL bTooltips)
{
    RowInput rows{{*this}};
    return TrackItemRows(rows, m_rc, point, m_nHoverRow, m_nDownRow, bTooltips, bChanged);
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
    } else if (HasRowTip()) {
        // Only a tip of the list's own goes: another control's tip is left alone.
        ClearRowTooltip();
    }
}

void CDuiListCtrl::ShowRowTooltip(int nRow, const CString& strText)
{
    const ListRow* pRow = GetRowInfo(nRow);
    // A row's tip has no part: the item is always -1.
    if (pRow == nullptr || IsRowTipUp(nRow, -1)) return;
    if (pRow->bNeedTitleTip || pRow->bNeedContentTip) PutUpRowTip(strText, ScreenRect(pRow->rcRow));
    NoteRowTip(nRow, -1);
}

void CDuiListCtrl::ClearRowTooltip() { ClearRowTip(); }

// ---- Mouse -------------------------------------------------------------------------------------

void CDuiListCtrl::SendRowEvent(UINT uEvent, int nRow, int nDetail)
{
    NotifyParent(uEvent, static_cast<WPARAM>(nRow), static_cast<LPARAM>(nDetail));
}

BOOL CDuiListCtrl::OnLButtonDown(UINT, CPoint point)
{
    if (m_vecRowInfo.empty()) return FALSE;
    FocusHostWindow();
    ComputeScrollOffsets();
    FollowPointerForPress(point);
    RowInput rows{{*this}};
    return PressItemRow(rows, point, DUIMSG_PRESS, m_nHoverRow, m_nDownRow, m_nKeepDownRow != 0);
}

BOOL CDuiListCtrl::OnLButtonUp(UINT, CPoint point)
{
    if (m_vecRowInfo.empty()) return FALSE;
    ComputeScrollOffsets();
    FollowPointerForPress(point);
    RowInput rows{{*this}};
    return ReleaseOnItemRowCheck(rows, point, m_nHoverRow, m_nDownRow);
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
        RowsMovedByBar(uID);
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
