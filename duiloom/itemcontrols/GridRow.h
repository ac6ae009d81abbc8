// GridRow: one row of a grid, with the application's own per-row values. Copies share the
// pictures and the cells' hosted controls, which belong to the grid; a copy frees nothing.
#pragma once

#include <afxwin.h>

#include <gdiplus.h>

#include <vector>

#include "GridItem.h"
#include "ItemPicture.h"

struct GridRow {
    CRect rcRow;  // (0, index x row height, width - scroll width, (index + 1) x row height)
    CString strId;
    int nCheck = -1;  // -1 no check box; 1 checked; anything else unchecked
    CRect rcCheck;  // where the box was last drawn (content coordinates); empty until then
    int nImageIndex = -1;  // left picture: strip frame, -1 none
    ItemPicture leftPicture;  // from a file, drawn instead of the strip frame
    int nRightImageIndex = -1;
    ItemPicture rightPicture;
    BOOL bRowColor = FALSE;
    Gdiplus::ARGB clrText = 0;
    BOOL bRowBackColor = FALSE;
    Gdiplus::ARGB clrBack = 0;  // kept; no row background is painted with it
    int nHoverItem = -1;  // the cell the mouse last hit, -1 none

    // The application's values.
    CString strDownloadUrl;
    int nData = 0;
    int nProgress = 0;  // per cent of the row's width drawn as a band
    CString strIconPath;
    CString strSizeText;
    CString strScoreText;
    CString strSoftName;
    CString strScoreImage;
    int nSoftId = 0;
    int nSpareWord = 0;

    std::vector<GridItem> vecItems;  // never more than the grid has columns
};
