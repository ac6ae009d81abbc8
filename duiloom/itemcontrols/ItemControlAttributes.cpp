/*
 * Resolves title font names through DuiSystem and derives frame sizes from strip pictures.
 */
#include "ItemControlAttributes.h"

#include "DuiSystem.h"

BOOL LookUpTitleFont(const CString& strValue, CString& strFace, int& nSize, int& nStyle)
{
    DuiSystem* pSystem = DuiSystem::HasInstance() ? DuiSystem::GetInstance() : nullptr;
    DuiFontInfo fontInfo;
    if (strValue.IsEmpty() || pSystem == nullptr || !pSystem->GetFont(strValue, fontInfo)) return FALSE;
    strFace = fontInfo.strFont;
    nSize = fontInfo.nFontSize;
    nStyle = fontInfo.nFontStyle;
    return TRUE;
}

CSize StripFrameSize(const CLoadedImage& image, int nFrames)
{
    // The division drops the remainder: 100 pixels in 3 frames give 33 each. nFrames must not be
    // 0.
    return image.IsLoaded() ? CSize(image.Width() / nFrames, image.Height()) : CSize(0, 0);
}
