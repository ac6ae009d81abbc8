// What the list's rows, the grid's rows and the trees' nodes are given alike when they are
// inserted: id, check box, left and right pictures, text and back colours.
#pragma once

#include <afxwin.h>

#include <gdiplus.h>

#include "ItemPicture.h"

// A picture named by a file is loaded; without one, a strip frame index reserves sizeFrame (the
// control's strip frame, 0 by 0 without a strip). A colour of 0 means the control's own.
template <typename Row>
void SetRowRecord(Row& row, const CString& strId, int nCheck, int nImageIndex, const CString& strImage,
                  int nRightImageIndex, const CString& strRightImage, Gdiplus::ARGB clrText, Gdiplus::ARGB clrBack,
                  CSize sizeFrame, BOOL bUseEcm)
{
    row.strId = strId;
    row.nCheck = nCheck;
    row.nImageIndex = nImageIndex;
    row.nRightImageIndex = nRightImageIndex;
    if (!strImage.IsEmpty()) {
        row.leftPicture.Load(strImage, bUseEcm);
    } else if (nImageIndex != -1) {
        row.leftPicture.nWidth = sizeFrame.cx;
        row.leftPicture.nHeight = sizeFrame.cy;
    }
    if (!strRightImage.IsEmpty()) {
        row.rightPicture.Load(strRightImage, bUseEcm);
    } else if (nRightImageIndex != -1) {
        row.rightPicture.nWidth = sizeFrame.cx;
        row.rightPicture.nHeight = sizeFrame.cy;
    }
    row.bRowColor = clrText != 0;
    row.clrText = clrText;
    row.bRowBackColor = clrBack != 0;
    row.clrBack = clrBack;
}
