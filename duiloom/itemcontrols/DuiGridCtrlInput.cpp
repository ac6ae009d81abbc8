// CDuiGridCtrl: hit tests, mouse input, row events, link actions, cell tooltips and the
// dragging of column edges. Points are the host window's client coordinates; the grid adds its
// own position and scroll offsets to its content rectangles.
#include "DuiGridCtrl.h"

#include "DuiControlServices.h"
#include "DuiEvent.h"
#include "ItemRowInput.h"

// ---- Hit tests ---------------------------------------------------------------------------------

BOOL CDuiGridCtrl::PtInRow(CPoint point, const GridRow& rowInfo) const
{
    // The horizontal offset does not apply: a row spans the view whatever the columns' scroll.
    return ScreenRect(rowInfo.rcRow).PtInRect(point);
}

// The check scrolls sideways with the content, so unlike PtInRow both offsets apply. With the grid
// at (10, 20), a header of 24 and scroll offsets of 5 left and 30 top, the shift is +5 and +14: a
// check at (4, 40)-(20, 56) is tested at (9, 54)-(25, 70). The offsets must be current, which is
// why the mouse handlers call ComputeScrollOffsets first.
BOOL CDuiGridCtrl::PtInRowCheck(CPoint point, const GridRow& rowInfo) const
{
    CRect rc = rowInfo.rcCheck;
    rc.OffsetRect(m_rc.left - m_nScrollLeft, m_rc.top + m_nHeaderHeight - m_nScrollTop);
    return rc.PtInRect(point);
}

int CDuiGridCtrl::HitTestRowItem(CPoint point, const GridRow& rowInfo) const
{
    for (int i = 0; i < static_cast<int>(rowInfo.vecItems.size()); ++i) {
        CRect rc = rowInfo.vecItems[i].rcItem;
        // The strip of m_nLeftPos pixels at the front of the first cell does not count as part of
        // it. With left-pos 20, a point 10 pixels into cell 0 misses it, though the row itself is
        // still hit.
        if (i == 0) rc.left += m_nLeftPos;
        rc.OffsetRect(m_rc.left - m_nScrollLeft, m_rc.top + m_nHeaderHeight - m_nScrollTop);
        // PtInRect leaves out the right and bottom edges, so a point on the border of two
        // adjoining cells belongs to the right one alone.
        if (rc.PtInRect(point)) return i;
    }
    return -1;
}

BOOL CDuiGridCtrl::PtInColumnEdge(CPoint point, int nColumn) const
{
    const GridColumn* pColumn = GetColumnInfo(nColumn);
    if (pColumn == nullptr) return FALSE;
    const int nRight = pColumn->rcHeader.right;
    // The grip reaches 2 pixels to either side of the separator picture. For a right edge at 100
    // and a picture 1 pixel wide it covers x from 98 to 102. Only the horizontal scroll is applied
    // afterwards, as the header stays put when the rows scroll.
    CRect rc(nRight - 2, 0, nRight + m_imageColumnSeparator.Width() + 2, m_nRowHeight);
    rc.OffsetRect(m_rc.left - m_nScrollLeft, m_rc.top);
    return rc.PtInRect(point);
}

// Where the grips of a narrow column and its left neighbour overlap, the lower index wins.
int CDuiGridCtrl::FindColumnEdge(CPoint point) const
{
    for (int i = 0; i < GetColumnCount(); ++i) {
        if (PtInColumnEdge(point, i)) return i;
    }
    return -1;
}

int CDuiGridCtrl::RowFromPoint(CPoint point) const
{
    return EqualRowFromPoint(m_vecRowInfo, point);
}

// ---- Hot row -----------------------------------------------------------------------------------

// The grid's rows for the shared row input; a row's hot part is its hot cell.
struct CDuiGridCtrl::RowInput : ItemRowsInput<CDuiGridCtrl> {
    // The row index is not checked here, so it must be a valid one.
    int HitPart(int nRow, CPoint point) { return ctrl.HitTestRowItem(point, ctrl.m_vecRowInfo[nRow]); }
    // Answers a reference, so the shared input code can set the hot cell in the row itself, where
    // HandleCellTooltip reads it.
    int& HotPart(int nRow) { return ctrl.m_vecRowInfo[nRow].nHoverItem; }
    void Tip(int nRow, ItemRowRole)
    {
        if (ctrl.m_bGridTooltip) ctrl.HandleCellTooltip(nRow);
    }
};

BOOL CDuiGridCtrl::TrackRows(CPoint point, BOOL& bChanged, BOOL bTooltips)
{
    // The inner braces fill the ItemRowsInput base, which reaches the grid as ctrl.
    RowInput rows{{*this}};
    return TrackItemRows(rows, m_rc, point, m_nHoverRow, m_nDownRow, bTooltips, bChanged);
}

void CDuiGridCtrl::HandleCellTooltip(int nRow)
{
    GridRow& rowInfo = m_vecRowInfo[nRow];
    // The cut flags are settled before the tip text is asked for.
    SettleHotCellTips(rowInfo);
    if (const CString* pText = HotCellTipText(rowInfo)) {
        ShowCellTooltip(nRow, rowInfo.nHoverItem, *pText);
    } else if (HasRowTip()) {
        // Only a tip of the grid's own goes: another control's tip is left alone.
        ClearCellTooltip();
    }
}

// ---- Tooltips ----------------------------------------------------------------------------------

void CDuiGridCtrl::ShowCellTooltip(int nRow, int nItem, const CString& strText)
{
    // A tip already up for this cell is left as it is; otherwise each small mouse move would put
    // it up again.
    if (GetRowInfo(nRow) == nullptr || IsRowTipUp(nRow, nItem)) return;
    const GridItem* pItem = GetTipSubItem(nRow, nItem);
    if (pItem != nullptr && (pItem->bNeedTitleTip || pItem->bNeedContentTip)) {
        PutUpRowTip(strText, ScreenRect(pItem->rcItem));
    } else {
        ClearTooltip();
    }
    // Noted in both branches, so the record names this cell even when its texts were not cut.
    NoteRowTip(nRow, nItem);
}

void CDuiGridCtrl::ClearCellTooltip() { ClearRowTip(); }

// ---- Mouse -------------------------------------------------------------------------------------

BOOL CDuiGridCtrl::OnMouseMove(UINT, CPoint point)
{
    if (m_vecRowInfo.empty()) return FALSE;
    // Brings the scroll offsets up to date before any hit test below uses them.
    ComputeScrollOffsets();
    HeardPointerMove();
    const int nOldHoverRow = m_nHoverRow;
    const int nOldDragState = m_nDragState;
    const BOOL bOldOverEdge = m_bOverColumnEdge;
    BOOL bChanged = FALSE;
    // During a drag the move must go on even if the pointer stays in the same row, or the column
    // edge would stop following it.
    if (TrackRows(point, bChanged, TRUE) && m_nDragState != DRAG_DRAGGING) {
        // Still over the hot row: only its hot cell may have moved.
        if (bChanged) UpdateControl(TRUE);
        return FALSE;
    }
    if (m_bEnableModifyColumn && m_rc.PtInRect(point)) {
        if (m_nDragState == DRAG_DRAGGING) {
            // Turns the client x into a content x: with the grid at 10, scrolled by 40, a pointer
            // at 200 becomes 230.
            DragColumnEdge(m_nDragColumn, m_nScrollLeft + point.x - m_rc.left);
            return TRUE;
        }
        // While the button is held without a drag, cursor and edge state stay as they were.
        if (!m_bMouseDown) {
            m_bOverColumnEdge = FindColumnEdge(point) >= 0;
            // Also ends DRAG_RELEASED_OVER_EDGE left by OnLButtonUp; that change alone causes a
            // repaint below.
            m_nDragState = DRAG_NONE;
            // Cursors loaded with a null instance are shared system ones and must not be
            // destroyed.
            m_hCursor = ::LoadCursorW(nullptr, m_bOverColumnEdge ? IDC_SIZEWE : IDC_ARROW);
        }
    }
    if (m_nHoverRow != nOldHoverRow || bChanged || m_nDragState != nOldDragState || m_bOverColumnEdge != bOldOverEdge) {
        UpdateControl(TRUE);
        return TRUE;
    }
    return FALSE;
}

void CDuiGridCtrl::SendRowEvent(UINT uEvent, int nRow, int nItem)
{
    // A cell of -1 means the point lay in the row but in no cell; OnMessage tests for it.
    NotifyParent(uEvent, static_cast<WPARAM>(nRow), static_cast<LPARAM>(nItem));
}

BOOL CDuiGridCtrl::PressRow(CPoint point, UINT uEvent)
{
    RowInput rows{{*this}};
    return PressItemRow(rows, point, uEvent, m_nHoverRow, m_nDownRow, m_nKeepDownRow);
}

BOOL CDuiGridCtrl::OnLButtonDown(UINT, CPoint point)
{
    FocusHostWindow();
    ComputeScrollOffsets();
    // Edges are tried before the check for rows, so a column can be gripped in an empty grid.
    if (!m_bIsDisable && m_bEnableModifyColumn) {
        const int nColumn = FindColumnEdge(point);
        if (nColumn >= 0) {
            const int nOldDragState = m_nDragState;
            m_nDragState = DRAG_DRAGGING;
            m_nDragColumn = nColumn;
            // Returning here keeps the press from the rows: taking hold of an edge does not also
            // press the row under it.
            if (m_nDragState != nOldDragState) {
                UpdateControl(FALSE);
                return TRUE;
            }
        }
    }
    if (m_vecRowInfo.empty()) return FALSE;
    FollowPointerForPress(point);
    return PressRow(point, DUIMSG_PRESS);
}

BOOL CDuiGridCtrl::OnLButtonUp(UINT, CPoint point)
{
    ComputeScrollOffsets();
    if (!m_bIsDisable && m_bEnableModifyColumn) {
        // Looks for an edge where the columns stand before the final drag step moves one.
        m_nDragState = FindColumnEdge(point) >= 0 ? DRAG_RELEASED_OVER_EDGE : DRAG_NONE;
        // This last step brings the edge to the release point even if no mouse move was reported
        // there.
        if (m_nDragColumn != -1) DragColumnEdge(m_nDragColumn, m_nScrollLeft + point.x - m_rc.left);
    }
    // Cleared ahead of the return for an empty grid, so a later release cannot move the column
    // again.
    m_nDragColumn = -1;
    if (m_vecRowInfo.empty()) return FALSE;
    FollowPointerForPress(point);
    RowInput rows{{*this}};
    return ReleaseOnItemRowCheck(rows, point, m_nHoverRow, m_nDownRow);
}

BOOL CDuiGridCtrl::OnLButtonDblClk(UINT, CPoint point)
{
    if (m_vecRowInfo.empty() || !m_rc.PtInRect(point)) return FALSE;
    ComputeScrollOffsets();
    const int nRow = RowFromPoint(point);
    // Quick toggling of a check does not reach the parent as a double click on the row.
    if (nRow < 0 || PtInRowCheck(point, m_vecRowInfo[nRow])) return FALSE;
    SendRowEvent(DUIMSG_LDBLCLK, nRow, HitTestRowItem(point, m_vecRowInfo[nRow]));
    return TRUE;
}

BOOL CDuiGridCtrl::OnRButtonDown(UINT, CPoint point)
{
    if (m_vecRowInfo.empty()) return FALSE;
    FocusHostWindow();
    ComputeScrollOffsets();
    FollowPointerForPress(point);
    return PressRow(point, DUIMSG_RDOWN);
}

BOOL CDuiGridCtrl::OnRButtonUp(UINT, CPoint point)
{
    if (m_vecRowInfo.empty()) return FALSE;
    ComputeScrollOffsets();
    FollowPointerForPress(point);
    int nRow = -1;
    // The pressed row is consulted only when there is no hot row. A hot row that misses the point
    // ends the call without trying the other.
    if (GridRow* pHot = GetRowInfo(m_nHoverRow)) {
        if (!PtInRow(point, *pHot) || PtInRowCheck(point, *pHot)) return FALSE;
        nRow = m_nHoverRow;
    } else if (GridRow* pDown = GetRowInfo(m_nDownRow)) {
        if (!PtInRow(point, *pDown) || PtInRowCheck(point, *pDown)) return FALSE;
        nRow = m_nDownRow;
    } else {
        return FALSE;
    }
    GridRow& rowInfo = m_vecRowInfo[nRow];
    // Tested afresh, so the event names the cell under the release point, or -1 for none.
    rowInfo.nHoverItem = HitTestRowItem(point, rowInfo);
    SendRowEvent(DUIMSG_RUP, nRow, rowInfo.nHoverItem);
    UpdateControl(TRUE);
    return TRUE;
}

// ---- Columns -----------------------------------------------------------------------------------

void CDuiGridCtrl::DragColumnEdge(int nColumn, int x)
{
    const GridColumn* pColumn = GetColumnInfo(nColumn);
    if (pColumn == nullptr) return;
    // The left edge stays and the right one goes to x: a column 80 wide with its right edge at 180
    // and x at 200 becomes 100 wide.
    const int nWidth = GetColumnDisplayWidth(nColumn) + x - pColumn->rcHeader.right;
    // A pointer left of the column's own left edge would give a negative width; that step is
    // dropped and the last width stays.
    if (nWidth < 0) return;
    const GridColumn* pNext = GetColumnInfo(nColumn + 1);
    // Hands on the next column's stored width, not its displayed one, and -1 when there is no next
    // column.
    SetColumnWidth(nColumn, nWidth, pNext != nullptr ? pNext->nWidth : -1);
}

// ---- Events ------------------------------------------------------------------------------------

LRESULT CDuiGridCtrl::OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if ((uID == VSCROLL_ID || uID == HSCROLL_ID) && uMsg == DUIMSG_VALUECHANGE) {
        RowsMovedByBar(uID);
    } else if (uID == GetID() && uMsg == DUIMSG_PRESS && lParam != -1) {
        const GridItem* pItem = GetSubItem(static_cast<int>(wParam), static_cast<int>(lParam));
        if (pItem != nullptr && !pItem->strLinkAction.IsEmpty()) {
            CDuiControlServices::Get()->QueueActionTask(uID, DUIMSG_CLICK, wParam, lParam, GetName(),
                                                        pItem->strLinkAction, m_pParent);
        }
    }
    // Reached in every case, so the panel also sees the messages handled above.
    return CDuiPanel::OnMessage(uID, uMsg, wParam, lParam);
}
