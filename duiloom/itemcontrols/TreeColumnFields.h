// TreeColumnFields: what a column of either tree control holds. Nothing draws its title or
// colour; its edges give the cells filled under it their x.
#pragma once

#include <afxwin.h>

#include <gdiplus.h>

struct TreeColumnFields {
    CRect rcHeader;  // x: the column's edges; y: 0 .. the tree's "row-height"
    CString strTitle;
    Gdiplus::ARGB clrText = 0xFF000000;
    int nWidth = -1;  // pixels; -1: the rest of the control's width
};
