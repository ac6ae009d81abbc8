// How the item controls (list, grid, trees) scroll their rows with the vertical bar: the offset
// a bar position stands for, the rows of one height a view shows, wheel steps and bringing a
// row into view.
#pragma once

#include <afxwin.h>

#include "DuiScrollVertical.h"

// The content offset the bar's position stands for when nHidden pixels of the content lie
// outside the view; 0 without a bar or range. Content shorter than the view gives 0 and puts
// the bar back to its start.
int ItemScrollOffset(CDuiScrollVertical* pBar, int nHidden);

// Rows nRowHeight high, nRowCount of them, seen in a view nViewHeight high scrolled by
// nScrollTop: the first and last rows it reaches (0 and 0 for none) and how much of the first
// lies above it.
struct ItemRowsInView {
    int nFirst = 0;
    int nLast = 0;
    int nFirstOffset = 0;
};
ItemRowsInView RowsInView(int nScrollTop, int nViewHeight, int nRowHeight, int nRowCount);

// A wheel step on the bar (nFlags 1 down, else up), calling onMoved when the bar moved. FALSE,
// and nothing moved, when the content fits the view or there is no bar: the wheel then goes on
// to the parent.
template <typename OnMoved>
BOOL WheelStepRows(CDuiScrollVertical* pBar, BOOL bContentFits, UINT nFlags, OnMoved onMoved)
{
    if (bContentFits || pBar == nullptr) return FALSE;
    if (pBar->ScrollRows(nFlags == 1 ? 1 : -1)) onMoved();
    return TRUE;
}

// Moves the bar so that row nRow of equal rows comes into a view nViewHeight high now showing
// rows nFirst to nLast: to the top when it lies above, near the bottom when below. TRUE when
// the bar was moved.
BOOL BringRowIntoView(CDuiScrollVertical* pBar, int nRow, int nFirst, int nLast, int nRowHeight, int nViewHeight);
