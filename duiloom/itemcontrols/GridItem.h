// GridItem: one cell of a grid row; cell i belongs to column i. Copies share the picture and
// the hosted controls, which belong to the grid.
#pragma once

#include <afxwin.h>

#include <gdiplus.h>

#include <vector>

#include "ItemPicture.h"

class CControlBase;

struct GridItem {
    CRect rcItem;  // x: its column's edges; y: its row's (content coordinates)
    CString strTitle;  // first line
    CString strContent;  // second line: drawn on two lines when set and there is no link
    int nImageIndex = -1;  // frame of the grid's strip image, -1 none
    ItemPicture picture;  // from a file; drawn instead of the strip frame
    Gdiplus::ARGB clrText = 0xFF000000;  // 0: the grid's colours
    CString strLink;  // shown instead of the title when set
    CString strLinkAction;  // queued when the row is pressed on this cell
    BOOL bNeedTitleTip = FALSE;  // the title is wider than its box
    BOOL bNeedContentTip = FALSE;  // the content is wider than its box
    int nTipBoxWidth = -1;  // the box of the last paint, until the two flags are measured against it
    BOOL bUseTitleFont = FALSE;
    std::vector<CControlBase*> vecControl;  // not owned here: the grid's children shown in the cell
};
