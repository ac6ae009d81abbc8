// TreeNodeFields: what a node of either tree control holds besides the application's values.
// Copies share the pictures and the cells' hosted controls, which belong to the tree.
#pragma once

#include <afxwin.h>

#include <gdiplus.h>

#include <vector>

#include "ItemPicture.h"

template <typename Cell>
struct TreeNodeFields {
    int nParentId = 0;  // parent handle; 0 top level
    int nId = 0;  // the node's handle
    CRect rcRow;  // set by the row layout (content coordinates)
    CString strId;
    int nCheck = -1;  // -1 no check box; 1 checked; anything else unchecked
    CRect rcCheck;  // set by the row layout
    int nImageIndex = -1;  // left picture: strip frame, -1 none
    ItemPicture leftPicture;  // from a file, drawn instead of the strip frame
    int nRightImageIndex = -1;
    ItemPicture rightPicture;
    BOOL bRowColor = FALSE;
    Gdiplus::ARGB clrText = 0xFF000000;
    BOOL bRowBackColor = FALSE;
    Gdiplus::ARGB clrBack = 0xFF000000;
    int nHoverItem = -1;  // the cell the mouse last hit, -1 none
    BOOL bCollapse = FALSE;  // the descendants are hidden
    BOOL bHide = FALSE;  // set by the row layout under a collapsed ancestor
    std::vector<Cell> vecItems;  // never more than the tree has columns
};
