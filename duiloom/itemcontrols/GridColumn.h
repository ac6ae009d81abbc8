// GridColumn: one column of a grid. Rectangles are in content coordinates (x from the first
// column's left edge, y from the top of the first row; the header is not included).
#pragma once

#include <afxwin.h>

#include <gdiplus.h>

#include "ItemAttributeSyntax.h"

struct GridColumn {
    CRect rcHeader;  // x: the column's edges; y: 0 .. the grid's row height
    CString strTitle;  // header text
    Gdiplus::ARGB clrText = 0;  // kept with the column; nothing is drawn with it
    int nWidth = -1;  // pixels; -1: the rest of the control's width
    UINT uAlignment = ITEM_ALIGN_INHERIT;  // 0 left, 0x4000 centre, 0x8000 right, 0xFFFF the control's
    UINT uVAlignment = ITEM_ALIGN_INHERIT;  // 0 top, 0x1000 middle, 0x2000 bottom, 0xFFFF the control's
};
