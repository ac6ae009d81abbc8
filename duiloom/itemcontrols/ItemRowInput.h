// The mouse steps the item controls (list, grid, trees) take alike on their rows: the hot row
// follows the pointer, a press goes to the hot or the kept-down row, a release on a row's check
// box toggles it. Points are the host window's client coordinates.
//
// A control reaches its rows through an access object, nRow being a position in its row list:
//   BOOL Exists(int nRow)                     there is such a row
//   BOOL Holds(int nRow, CPoint point)        there is such a row and its rectangle holds the point
//   BOOL OnCheck(int nRow, CPoint point)      the row's check box holds the point
//   int FromPoint(CPoint point)               the row under the point, -1 none
//   int HitPart(int nRow, CPoint point)       the row's part (cell, link) under the point, -1 none
//   int& HotPart(int nRow)                    the part the mouse last hit
//   int& Check(int nRow)                      the row's check state
//   void Tip(int nRow, ItemRowRole role)      the tooltip of the row's hot part
//   BOOL Pressable(int nRow, CPoint point, ItemRowRole role)   a press there presses the row
//   void Send(UINT uEvent, int nRow, int nDetail)              the row's event to the parent
//   void Repaint()
#pragma once

#include <afxwin.h>

#include "DuiEvent.h"

// How the row a step works on came to be chosen.
enum class ItemRowRole { Hot, Down, Entered };

// The row part of a mouse move: the hot row and its hot part (bChanged set when a part
// changed), and with bTooltips the tooltip. TRUE when the hot row still holds the point.
template <typename Access>
BOOL TrackItemRows(Access& rows, const CRect& rcControl, CPoint point, int& nHoverRow, int nDownRow, BOOL bTooltips,
                   BOOL& bChanged)
{
    const auto track = [&](int nRow, ItemRowRole role) {
        const int nPart = rows.HitPart(nRow, point);
        int& nHotPart = rows.HotPart(nRow);
        if (nPart != nHotPart) {
            nHotPart = nPart;
            bChanged = TRUE;
        }
        if (bTooltips && role != ItemRowRole::Entered) rows.Tip(nRow, role);
    };
    if (!rcControl.PtInRect(point)) {
        nHoverRow = -1;
        return FALSE;
    }
    if (rows.Holds(nHoverRow, point)) {
        track(nHoverRow, ItemRowRole::Hot);
        return TRUE;
    }
    nHoverRow = -1;
    if (rows.Holds(nDownRow, point)) {
        track(nDownRow, ItemRowRole::Down);
        return FALSE;
    }
    const int nRow = rows.FromPoint(point);
    if (nRow < 0) return FALSE;
    nHoverRow = nRow;
    track(nRow, ItemRowRole::Entered);
    return FALSE;
}

// A press: the hot row (made the kept-down row with bKeepDown) or else the kept-down row gets
// uEvent with the part under the point. TRUE when a row took the press.
template <typename Access>
BOOL PressItemRow(Access& rows, CPoint point, UINT uEvent, int& nHoverRow, int& nDownRow, BOOL bKeepDown)
{
    if (rows.Exists(nHoverRow)) {
        if (!rows.Pressable(nHoverRow, point, ItemRowRole::Hot)) return FALSE;
        const int nPart = rows.HotPart(nHoverRow) = rows.HitPart(nHoverRow, point);
        if (nHoverRow == nDownRow) return FALSE;
        const int nRow = nHoverRow;
        if (bKeepDown) {
            nDownRow = nHoverRow;
            nHoverRow = -1;
        }
        // The handler may refill the control: nothing of the row is touched after this.
        rows.Send(uEvent, nRow, nPart);
        rows.Repaint();
        return TRUE;
    }
    if (rows.Exists(nDownRow) && rows.Pressable(nDownRow, point, ItemRowRole::Down)) {
        const int nPart = rows.HotPart(nDownRow) = rows.HitPart(nDownRow, point);
        rows.Send(uEvent, nDownRow, nPart);
        return TRUE;
    }
    return FALSE;
}

// A left-button release on the check box of the hot (else the kept-down) row toggles it and
// tells the parent. TRUE when it did.
template <typename Access>
BOOL ReleaseOnItemRowCheck(Access& rows, CPoint point, int nHoverRow, int nDownRow)
{
    int nRow = -1;
    if (rows.Exists(nHoverRow)) {
        nRow = nHoverRow;
    } else if (rows.Exists(nDownRow)) {
        nRow = nDownRow;
    } else {
        return FALSE;
    }
    if (!rows.Holds(nRow, point) || !rows.OnCheck(nRow, point)) return FALSE;
    int& nCheck = rows.Check(nRow);
    nCheck = nCheck == 1 ? 0 : 1;
    rows.Send(DUIMSG_CHECKCHANGE, nRow, nCheck);
    rows.Repaint();
    return TRUE;
}

// The access object of a control whose rows lie in one list it reaches by GetRowInfo(n) (null
// past the end), tested by PtInRow, PtInRowCheck and RowFromPoint, and told of by
// SendRowEvent: all but a row's hot part and tooltip, which the control adds.
template <typename Control>
struct ItemRowsInput {
    Control& ctrl;

    BOOL Exists(int nRow) { return ctrl.GetRowInfo(nRow) != nullptr; }
    BOOL Holds(int nRow, CPoint point)
    {
        const auto* pRow = ctrl.GetRowInfo(nRow);
        return pRow != nullptr && ctrl.PtInRow(point, *pRow);
    }
    BOOL OnCheck(int nRow, CPoint point) { return ctrl.PtInRowCheck(point, *ctrl.GetRowInfo(nRow)); }
    int FromPoint(CPoint point) { return ctrl.RowFromPoint(point); }
    int& Check(int nRow) { return ctrl.GetRowInfo(nRow)->nCheck; }
    BOOL Pressable(int nRow, CPoint point, ItemRowRole) { return Holds(nRow, point) && !OnCheck(nRow, point); }
    void Send(UINT uEvent, int nRow, int nDetail) { ctrl.SendRowEvent(uEvent, nRow, nDetail); }
    void Repaint() { ctrl.UpdateControl(TRUE); }
};

// The pointer's place in the host window's client area; FALSE when it cannot be had.
BOOL CursorInHostWindow(HWND hWnd, CPoint& point);
