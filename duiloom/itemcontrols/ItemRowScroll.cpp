/*
 * Turns bar positions into pixel offsets, offsets into row ranges, and a wanted row back into a
 * bar position.
 */
#include "ItemRowScroll.h"

#include <algorithm>

#include "DuiScrollVertical.h"

int ItemScrollOffset(CDuiScrollVertical* pBar, int nHidden)
{
    if (pBar == nullptr || pBar->GetScrollMaxRange() < 1) return 0;
    // The product is taken in double so it cannot overflow an int: 600 hidden at position 50 of
    // 200 gives 150.
    const int nOffset = static_cast<int>(static_cast<double>(nHidden) * pBar->GetScrollPos() / pBar->GetScrollMaxRange());
    if (nOffset >= 0) return nOffset;
    if (pBar->GetScrollPos() != 0) pBar->SetScrollPos(0);
    return 0;
}

ItemRowsInView RowsInView(int nScrollTop, int nViewHeight, int nRowHeight, int nRowCount)
{
    ItemRowsInView rows;
    // nRowHeight must not be 0. Top 50, view 100 and height 20 give rows 2 to 7, offset 10.
    rows.nFirst = nScrollTop / nRowHeight;
    rows.nLast = std::max(std::min((nScrollTop + nViewHeight) / nRowHeight, nRowCount - 1), 0);
    rows.nFirstOffset = std::max(nScrollTop - rows.nFirst * nRowHeight, 0);
    return rows;
}

BOOL BringRowIntoView(CDuiScrollVertical* pBar, int nRow, int nFirst, int nLast, int nRowHeight, int nViewHeight)
{
    if (pBar == nullptr || (nRow >= nFirst && nRow <= nLast)) return FALSE;
    if (nRow < nFirst) {
        pBar->SetScrollPos(nRow * nRowHeight);
    } else {
        // Leaves one row below the target: row 20, height 20, view 100 scrolls to 17 * 20 = 340,
        // showing rows 17 to 21.
        pBar->SetScrollPos(nRowHeight * std::max(0, nRow + 2 - nViewHeight / nRowHeight));
    }
    return TRUE;
}
