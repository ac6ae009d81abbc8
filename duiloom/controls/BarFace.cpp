/*
 * Paints a bar whose filled part grows from the left with a value, and the text that tells the
 * value. The caller passes FillWidth's result to DrawBar as the fill, and ValueText's string to
 * DrawValueText. The pictures are either separate back and fore images or one strip with two
 * frames side by side; both end in the shared frame cache, which stretches the middle and keeps
 * the borders.
 */
#include "BarFace.h"

#include <algorithm>

#include "ButtonFace.h"
#include "DuiDraw.h"
#include "DuiFrameCache.h"
#include "LoadedImage.h"
#include "TextButtonFace.h"

namespace DuiBarFace {

namespace {

// Pixels kept unstretched on all four sides of a strip frame.
constexpr int kStripCornerSize = 2;

// Nine parts of the source area: corners and edges of the given widths at their size, the rest
// stretched.
void DrawFramed(Gdiplus::Graphics& graphics, const DuiSharedImage& pImage, const CRect& rcDest, const CRect& rcSource,
                int nLeft, int nTop, int nRight, int nBottom)
{
    SkinFrameCache().Draw(graphics, pImage, rcDest, rcSource.left, rcSource.top, rcSource.Width(), rcSource.Height(),
                          nLeft, nTop, nRight, nBottom);
}

}  // namespace

// Rounds down and caps at the bar: 200 pixels at 30 of 120 give 50, 150 of 120 is cut from 250 to
// 200, and 1 of 300 gives 0, so a small value may show no fill.
int FillWidth(int nWidth, int nValue, int nMaximum)
{
    if (nWidth <= 0 || nMaximum <= 0 || nValue <= 0) return 0;
    // 64 bits: a wide bar times a large value overflows an int.
    const long long llFill = static_cast<long long>(nWidth) * nValue / nMaximum;
    return static_cast<int>(std::min<long long>(llFill, nWidth));
}

// nFill is used as given; more than the bar's width would paint past its right edge.
void DrawBar(Gdiplus::Graphics& graphics, const BarPictures& pictures, const CRect& rcBar, int nFill)
{
    const CRect rcFill(rcBar.left, rcBar.top, rcBar.left + nFill, rcBar.bottom);
    // A loaded fore picture alone selects this route, even when a strip is present; a missing back
    // picture is merely skipped.
    if (pictures.pFore != nullptr && pictures.pFore->IsLoaded()) {
        const int nHead = pictures.nHeadLength;
        // Back before fore, so that the fill lands on top.
        for (const CLoadedImage* pImage : {pictures.pBack, pictures.pFore}) {
            if (pImage == nullptr || !pImage->IsLoaded()) continue;
            const CRect& rcDest = pImage == pictures.pBack ? rcBar : rcFill;
            if (rcDest.Width() <= 0) continue;
            DrawFramed(graphics, pImage->Shared(), rcDest, CRect(0, 0, pImage->Width(), pImage->Height()), nHead, 0, nHead,
                       0);
        }
        return;
    }
    const CSize sizeFrame = pictures.sizeStripFrame;
    if (pictures.pStrip == nullptr || sizeFrame.cx <= 0 || sizeFrame.cy <= 0) return;
    const int nCorner = kStripCornerSize;
    DrawFramed(graphics, pictures.pStrip, rcBar, CRect(0, 0, sizeFrame.cx, sizeFrame.cy), nCorner, nCorner, nCorner,
               nCorner);
    if (nFill > 0) {
        // The filled look is the strip's second frame: with frames 12 wide, source columns 12 to
        // 23.
        DrawFramed(graphics, pictures.pStrip, rcFill, CRect(sizeFrame.cx, 0, 2 * sizeFrame.cx, sizeFrame.cy), nCorner,
                   nCorner, nCorner, nCorner);
    }
}

CString ValueText(const CString& strTitle, int nValue, int nMaximum)
{
    CString strText;
    // A maximum of exactly 100 reads as per cent: a value of 40 ends in "40%", but in plain "40"
    // when the maximum is 250.
    strText.Format(L"%s%d%s", strTitle.GetString(), nValue, nMaximum == 100 ? L"%" : L"");
    return strText;
}

void DrawValueText(Gdiplus::Graphics& graphics, const CString& strText, const CString& strFace, int nSize,
                   int nStyle, Gdiplus::ARGB argb, UINT uHAlign, UINT uVAlign, const Gdiplus::RectF& rcBox)
{
    std::unique_ptr<Gdiplus::Font> pFont = DuiButtonFace::CreateTitleFont(strFace, nSize, nStyle);
    Gdiplus::StringFormat format;
    // Trailing spaces count in the alignment, and text too large for the box may run over its
    // edge.
    DuiTextButtonFace::InitAlignedFormat(format, uHAlign, uVAlign,
                                         Gdiplus::StringFormatFlagsNoClip |
                                             Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    DuiButtonFace::PrepareTitleGraphics(graphics);
    Gdiplus::SolidBrush brush{Gdiplus::Color(argb)};
    graphics.DrawString(strText, strText.GetLength(), pFont.get(), rcBox, &format, &brush);
}

}  // namespace DuiBarFace
