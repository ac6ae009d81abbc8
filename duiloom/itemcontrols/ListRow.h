// ListRow: one row of a list control. Copies share the pictures, which belong to the list; a
// copy frees nothing.
#pragma once

#include <afxwin.h>

#include <gdiplus.h>

#include "ItemPicture.h"

struct ListRow {
    CRect rcRow;  // (0, index x row height, width - scroll width, (index + 1) x row height)
    CString strId;
    CString strTitle;  // first line
    CString strContent;  // second line, drawn only while the list shows two lines per row
    CString strTime;  // short text right-aligned before the links
    int nCheck = -1;  // -1 no check box; 1 checked; anything else unchecked
    CRect rcCheck;  // where the box was last drawn (content coordinates)
    int nImageIndex = -1;  // left picture: strip frame, -1 none
    ItemPicture leftPicture;  // from a file, drawn instead of the strip frame
    int nRightImageIndex = -1;
    ItemPicture rightPicture;
    BOOL bRowColor = FALSE;
    Gdiplus::ARGB clrText = 0;
    BOOL bRowBackColor = FALSE;
    Gdiplus::ARGB clrBack = 0;
    CString strLink1;
    CString strLinkAction1;
    CRect rcLink1;  // where the first link was last drawn (content coordinates)
    CString strLink2;
    CString strLinkAction2;
    CRect rcLink2;
    int nHoverLink = -1;  // 0 first link, 1 second, -1 none
    BOOL bNeedTitleTip = FALSE;  // drawing found the title wider than its box
    BOOL bNeedContentTip = FALSE;
};
