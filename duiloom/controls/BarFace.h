// Drawing steps shared by the progress bar and the slider: the filled part's width, the bar
// made of a back and a fore picture (or of a two-frame strip image), and the value text.
#pragma once

#include <afxwin.h>

#include <gdiplus.h>

#include "DuiSkinImage.h"

class CLoadedImage;

namespace DuiBarFace {

// nWidth × nValue ÷ nMaximum, kept within 0..nWidth: a value above the maximum (the "value"
// attribute is taken unchecked) fills the bar and no more; 0 when the maximum is not positive.
int FillWidth(int nWidth, int nValue, int nMaximum);

// The pictures a bar is drawn from.
struct BarPictures {
    const CLoadedImage* pBack;  // not owned; the empty bar, drawn only with a fore picture
    const CLoadedImage* pFore;  // not owned; the filled part
    DuiSharedImage pStrip;  // the control's strip: frame 0 empty, frame 1 filled
    CSize sizeStripFrame;  // one frame of the strip
    int nHeadLength;  // fixed left and right ends of the back and fore pictures
};

// The bar into rcBar and its filled part over the first nFill pixels: back and fore pictures
// with fixed ends when a fore picture exists, else the strip's two frames nine-part (corner 2).
// Drawn as DrawImageFrameLTRB draws, through the frame cache: a bar stretching a large picture
// is composed once per picture and size, not read whole at every draw.
void DrawBar(Gdiplus::Graphics& graphics, const BarPictures& pictures, const CRect& rcBar, int nFill);

// The title, the value in decimal and "%" when the maximum is 100.
CString ValueText(const CString& strTitle, int nValue, int nMaximum);

// The text in the box, aligned as the control ("align", "valign"), not clipped, in the
// control's font (pixels) with ClearType grid fitting.
void DrawValueText(Gdiplus::Graphics& graphics, const CString& strText, const CString& strFace, int nSize,
                   int nStyle, Gdiplus::ARGB argb, UINT uHAlign, UINT uVAlign, const Gdiplus::RectF& rcBox);

}  // namespace DuiBarFace
