#include "ItemPaint.h"

#include "ControlBaseFont.h"

int CheckFrameIndex(BOOL bHot, int nCheck)
{
    if (bHot) return nCheck == 1 ? 4 : 1;
    return nCheck == 1 ? 2 : 0;
}

int PictureOffset(int nRowHeight, int nHeight, UINT uVAlign)
{
    if (2 * nHeight > nRowHeight || uVAlign == DUI_VALIGN_MIDDLE) return (nRowHeight - nHeight) / 2 + 1;
    return 3;
}

void DrawStripFrame(Gdiplus::Graphics& graphics, Gdiplus::Image* pStrip, int nFrame, const CSize& sizeFrame, int x,
                    int y)
{
    if (pStrip == nullptr || sizeFrame.cx <= 0 || sizeFrame.cy <= 0) return;
    graphics.DrawImage(pStrip, Gdiplus::Rect(x, y, sizeFrame.cx, sizeFrame.cy), nFrame * sizeFrame.cx, 0,
                       sizeFrame.cx, sizeFrame.cy, Gdiplus::UnitPixel);
}

void DrawStretched(Gdiplus::Graphics& graphics, Gdiplus::Image* pImage, const Gdiplus::Rect& rcDest)
{
    if (pImage == nullptr || rcDest.Width <= 0 || rcDest.Height <= 0) return;
    Gdiplus::ImageAttributes attributes;
    attributes.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
    graphics.DrawImage(pImage, rcDest, 0, 0, static_cast<INT>(pImage->GetWidth()), static_cast<INT>(pImage->GetHeight()),
                       Gdiplus::UnitPixel, &attributes);
}

Gdiplus::StringAlignment ItemStringAlignment(UINT uAlign, UINT uCenter, UINT uFar)
{
    if (uAlign == uCenter) return Gdiplus::StringAlignmentCenter;
    if (uAlign == uFar) return Gdiplus::StringAlignmentFar;
    return Gdiplus::StringAlignmentNear;
}

void ItemTextTools::SetAlignment(UINT uAlign, UINT uVAlign)
{
    format.SetAlignment(ItemStringAlignment(uAlign, DUI_HALIGN_CENTER, DUI_HALIGN_RIGHT));
    format.SetLineAlignment(ItemStringAlignment(uVAlign, DUI_VALIGN_MIDDLE, DUI_VALIGN_BOTTOM));
}

void ItemTextTools::SetWrap(BOOL bWrap)
{
    format.SetFormatFlags(bWrap ? Gdiplus::StringFormatFlagsMeasureTrailingSpaces
                                : Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
}

void ItemTextTools::DrawText(Gdiplus::Graphics& graphics, const CString& strText, const Gdiplus::Font& font,
                             const Gdiplus::RectF& rcBox, Gdiplus::ARGB clr)
{
    if (strText.IsEmpty() || rcBox.Width <= 0 || rcBox.Height <= 0) return;
    const Gdiplus::SolidBrush brush{Gdiplus::Color(clr)};
    graphics.DrawString(strText, strText.GetLength(), &font, rcBox, &format, &brush);
}

void SetVisibleIfChanged(CControlBase* pControl, BOOL bVisible)
{
    if (pControl != nullptr && (pControl->GetVisible() ? TRUE : FALSE) != bVisible) pControl->SetVisible(bVisible);
}
