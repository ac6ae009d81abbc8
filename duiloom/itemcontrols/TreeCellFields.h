// TreeCellFields: what a cell of either tree control holds; cell i belongs to column i. Copies
// share the picture and the hosted controls, which belong to the tree.
#pragma once

#include <afxwin.h>

#include <gdiplus.h>

#include <vector>

#include "ItemPicture.h"

class CControlBase;

struct TreeCellFields {
    CRect rcItem;  // x: its column's edges when filled; y: its row's (content coordinates)
    CString strTitle;  // first line, or the only one
    CString strContent;  // second line: drawn only with a title and no link
    int nImageIndex = -1;  // frame of the tree's strip image, -1 none
    ItemPicture picture;  // from a file; for a collapse-button cell the width is one frame's
    int nImageCount = 0;  // frames of a collapse-button cell's picture
    Gdiplus::ARGB clrText = 0xFF000000;  // 0: the tree's and the node's colours
    CString strLink;  // shown instead of the title, on one line
    CString strLinkAction;  // queued when the row is pressed on this cell
    BOOL bNeedTitleTip = FALSE;  // the title is wider than its box
    BOOL bNeedContentTip = FALSE;
    int nTipBoxWidth = -1;  // the box of the last paint, until the two flags are measured against it
    BOOL bUseTitleFont = FALSE;
    BOOL bCollapse = FALSE;  // the picture shows and toggles the node's collapse state
    std::vector<CControlBase*> vecControl;  // not owned here: the tree's children shown in the cell
};
