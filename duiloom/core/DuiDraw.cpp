// Drawing, measuring and placing routines of DuiDraw.h.
#include "DuiDraw.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "ButtonFace.h"
#include "DuiPaintBudget.h"
#include "DuiPixelMap.h"
#include "DuiPixelScratch.h"

namespace {

// ---- Nine-part frame ----

// The source part on its own, so that neither implementation of GDI+ blends in the pixels
// around it (the next frame of a strip, the neighbouring part) when it interpolates an edge.
std::unique_ptr<Gdiplus::Bitmap> ClonePart(Gdiplus::Image* pImage, int nSrcX, int nSrcY, int nSrcWidth,
                                           int nSrcHeight)
{
    if (pImage->GetType() != Gdiplus::ImageTypeBitmap)
        return nullptr;
    // The whole picture has no neighbours to keep out, and copying it costs as much as drawing it.
    if (nSrcX == 0 && nSrcY == 0 && static_cast<UINT>(nSrcWidth) == pImage->GetWidth() &&
        static_cast<UINT>(nSrcHeight) == pImage->GetHeight())
        return nullptr;
    std::unique_ptr<Gdiplus::Bitmap> pPart(static_cast<Gdiplus::Bitmap*>(pImage)->Clone(
        nSrcX, nSrcY, nSrcWidth, nSrcHeight, PixelFormat32bppARGB));
    if (pPart && pPart->GetLastStatus() != Gdiplus::Ok)
        pPart.reset();
    return pPart;
}

// The part stretched to the destination's size at the origin of a bitmap of its own. GDI+
// maps each destination pixel back into the source in single precision; away from the origin
// the first column or row can land a hair before the source and is left undrawn (a light line
// where the centre of a stretched face begins). At the origin the mapping is exact.
// Only rcKept of the stretched part, in its own coordinates, is made: a part stretched to a
// control far larger than its window would otherwise cost its whole size in pixels.
std::unique_ptr<Gdiplus::Bitmap> StretchAtOrigin(Gdiplus::Graphics& graphics, Gdiplus::Image* pImage, int nWidth,
                                                 int nHeight, int nSrcX, int nSrcY, int nSrcWidth, int nSrcHeight,
                                                 const CRect& rcKept)
{
    std::unique_ptr<Gdiplus::Bitmap> pPart = ClonePart(pImage, nSrcX, nSrcY, nSrcWidth, nSrcHeight);
    Gdiplus::Image* pSource = pPart ? pPart.get() : pImage;
    if (pPart)
        nSrcX = nSrcY = 0;
    std::unique_ptr<Gdiplus::Bitmap> pStretched(new Gdiplus::Bitmap(rcKept.Width(), rcKept.Height(), PixelFormat32bppARGB));
    if (pStretched->GetLastStatus() != Gdiplus::Ok)
        return nullptr;
    Gdiplus::Graphics stretch(pStretched.get());
    stretch.SetInterpolationMode(graphics.GetInterpolationMode());
    stretch.SetPixelOffsetMode(graphics.GetPixelOffsetMode());
    Gdiplus::ImageAttributes attributes;
    attributes.SetWrapMode(Gdiplus::WrapModeTileFlipXY);  // edges repeat themselves, never fade
    DrawPicture(stretch, pSource, Gdiplus::Rect(-rcKept.left, -rcKept.top, nWidth, nHeight), nSrcX, nSrcY, nSrcWidth,
                nSrcHeight, &attributes);
    return pStretched;
}

void DrawImagePart(Gdiplus::Graphics& graphics, Gdiplus::Image* pImage, int nDestX, int nDestY,
                   int nDestWidth, int nDestHeight, int nSrcX, int nSrcY, int nSrcWidth, int nSrcHeight)
{
    // A part squeezed to nothing (borders wider than the destination or the source) would be
    // drawn mirrored by GDI+ over its neighbours; it is left out instead.
    if (nDestWidth <= 0 || nDestHeight <= 0 || nSrcWidth <= 0 || nSrcHeight <= 0)
        return;
    std::unique_ptr<Gdiplus::Bitmap> pStretched;
    if (nDestWidth != nSrcWidth || nDestHeight != nSrcHeight) {
        // What of the part can land where the graphics draws.
        Gdiplus::Rect rcVisible;
        graphics.GetVisibleClipBounds(&rcVisible);
        CRect rcKept(nDestX, nDestY, nDestX + nDestWidth, nDestY + nDestHeight);
        if (!rcKept.IntersectRect(&rcKept, CRect(rcVisible.X, rcVisible.Y, rcVisible.GetRight(), rcVisible.GetBottom())))
            return;
        rcKept.OffsetRect(-nDestX, -nDestY);
        pStretched = StretchAtOrigin(graphics, pImage, nDestWidth, nDestHeight, nSrcX, nSrcY, nSrcWidth, nSrcHeight,
                                     rcKept);
        if (pStretched) {  // copied pixel for pixel
            pImage = pStretched.get();
            nDestX += rcKept.left;
            nDestY += rcKept.top;
            nSrcX = nSrcY = 0;
            nSrcWidth = nDestWidth = rcKept.Width();
            nSrcHeight = nDestHeight = rcKept.Height();
        }
    }
    DrawPicture(graphics, pImage, Gdiplus::Rect(nDestX, nDestY, nDestWidth, nDestHeight), nSrcX, nSrcY, nSrcWidth,
                nSrcHeight);
}

// A picture up to this size is drawn as it is, whatever part of it shows.
constexpr long long kWholePicturePixels = 256 * 256;

// Where the graphics can draw; rcDest when it cannot tell.
Gdiplus::Rect VisibleBounds(Gdiplus::Graphics& graphics, const Gdiplus::Rect& rcDest)
{
    Gdiplus::Rect rcVisible;
    return graphics.GetVisibleClipBounds(&rcVisible) == Gdiplus::Ok ? rcVisible : rcDest;
}

// The pixels of rcDest that the graphics can land on.
long long LandedPixels(Gdiplus::Graphics& graphics, const Gdiplus::Rect& rcDest)
{
    Gdiplus::Rect rcLanded;
    if (!Gdiplus::Rect::Intersect(rcLanded, rcDest, VisibleBounds(graphics, rcDest))) return 0;
    return static_cast<long long>(rcLanded.Width) * rcLanded.Height;
}

void ChargePicture(Gdiplus::Graphics& graphics, const Gdiplus::Rect& rcDest, int nSrcWidth, int nSrcHeight)
{
    const BOOL bScaled = rcDest.Width != nSrcWidth || rcDest.Height != nSrcHeight;
    CDuiPaintBudget::ChargePictureDraw(LandedPixels(graphics, rcDest),
                                       static_cast<long long>(std::abs(nSrcWidth)) * std::abs(nSrcHeight), bScaled);
}

// ---- Alpha transitions ----

// The opacity of step i of n evenly spaced steps between two transparencies.
class TransitionRamp {
public:
    TransitionRamp(int nBegin, int nEnd, int nSteps)
    {
        // Transparencies outside 0..100 would wrap around to nearly opaque values.
        nBegin = std::clamp(nBegin, 0, 100);
        nEnd = std::clamp(nEnd, 0, 100);
        int nLow = (std::min)(nBegin, nEnd), nHigh = (std::max)(nBegin, nEnd);
        m_dHigh = static_cast<int>(255 - nLow * 255 / 100.0);
        m_dLow = static_cast<int>((100 - nHigh) * 255 / 100.0);
        m_dStep = (m_dHigh - m_dLow) / nSteps;
        m_bFading = nEnd > nBegin;
    }

    BYTE AlphaAt(int i) const
    {
        double dAlpha = m_bFading ? m_dHigh - m_dStep * i : m_dLow + m_dStep * i;
        return static_cast<BYTE>(static_cast<int>(dAlpha));
    }

private:
    double m_dHigh = 0;
    double m_dLow = 0;
    double m_dStep = 0;
    bool m_bFading = false;
};

void BlendConstant(HDC hDest, int nDestX, int nDestY, int nWidth, int nHeight, HDC hSrc, int nSrcX,
                   int nSrcY, BYTE alpha)
{
    if (alpha == 0)
        return;  // a no-op blend
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, alpha, 0};
    ::AlphaBlend(hDest, nDestX, nDestY, nWidth, nHeight, hSrc, nSrcX, nSrcY, nWidth, nHeight, blend);
}

// Calls blendRun(first, count, alpha) for each run of equal alpha over steps 0..n-1: neighbouring
// rows or columns often share an alpha, and one blend of a run equals one blend per line.
template <class AlphaOf, class BlendRun>
void ForEachAlphaRun(int nSteps, AlphaOf alphaOf, BlendRun blendRun)
{
    for (int nFirst = 0; nFirst < nSteps;) {
        BYTE alpha = alphaOf(nFirst);
        int nEnd = nFirst + 1;
        while (nEnd < nSteps && alphaOf(nEnd) == alpha)
            ++nEnd;
        blendRun(nFirst, nEnd - nFirst, alpha);
        nFirst = nEnd;
    }
}

// ---- Text measurement ----

int RoundUpWidth(float fWidth)
{
    int nWhole = static_cast<int>(fWidth);
    return nWhole == fWidth ? nWhole : nWhole + 1;
}

// The text as a path in the font's family, style and size, laid out in rcLayout.
Gdiplus::RectF PathBounds(const Gdiplus::Font& font, const Gdiplus::StringFormat* pFormat,
                          const Gdiplus::RectF& rcLayout, LPCTSTR lpszText)
{
    Gdiplus::RectF bounds;
    Gdiplus::FontFamily family;
    if (!lpszText || !*lpszText || font.GetFamily(&family) != Gdiplus::Ok)
        return bounds;
    Gdiplus::GraphicsPath path;
    path.AddString(lpszText, -1, &family, font.GetStyle(), font.GetSize(), rcLayout, pFormat);
    path.GetBounds(&bounds);
    return bounds;
}

// ---- Average colour ----

struct ColorSums {
    unsigned long long blue = 0, green = 0, red = 0;  // 64 bits: no overflow on big pictures
};

ColorSums SumPixels(const std::vector<DWORD>& pixels, int nStride, int nWidth, int nHeight)
{
    ColorSums sums;
    for (int y = 0; y < nHeight; ++y) {
        const DWORD* pRow = pixels.data() + static_cast<size_t>(y) * nStride;
        for (int x = 0; x < nWidth; ++x) {
            sums.blue += pRow[x] & 0xFF;
            sums.green += (pRow[x] >> 8) & 0xFF;
            sums.red += (pRow[x] >> 16) & 0xFF;
        }
    }
    return sums;
}

}  // namespace

// ---- Drawing ----

void DrawImageFrame(Gdiplus::Graphics& graphics, Gdiplus::Image* pImage, const CRect& rcDest, int nSrcX,
                    int nSrcY, int nSrcWidth, int nSrcHeight, int nFrameSize)
{
    DrawImageFrameLTRB(graphics, pImage, rcDest, nSrcX, nSrcY, nSrcWidth, nSrcHeight, nFrameSize, nFrameSize,
                       nFrameSize, nFrameSize);
}

void DrawImageFrameLTRB(Gdiplus::Graphics& graphics, Gdiplus::Image* pImage, const CRect& rcDest, int x, int y,
                        int w, int h, int l, int t, int r, int b)
{
    if (!pImage)
        return;
    const int L = rcDest.left, T = rcDest.top, R = rcDest.right, B = rcDest.bottom;
    DrawImagePart(graphics, pImage, L, T, l, t, x, y, l, t);                                    // top-left
    DrawImagePart(graphics, pImage, L, T + t, l, B - T - t - b, x, y + t, l, h - t - b);        // left
    DrawImagePart(graphics, pImage, L, B - b, l, b, x, y + h - b, l, b);                        // bottom-left
    DrawImagePart(graphics, pImage, L + l, T, R - L - l - r, t, x + l, y, w - l - r, t);        // top
    DrawImagePart(graphics, pImage, R - r, T, r, t, x + w - r, y, r, t);                        // top-right
    DrawImagePart(graphics, pImage, R - r, T + t, r, B - T - t - b, x + w - r, y + t, r, h - t - b);  // right
    DrawImagePart(graphics, pImage, R - r, B - b, r, b, x + w - r, y + h - b, r, b);            // bottom-right
    DrawImagePart(graphics, pImage, L + l, B - b, R - L - l - r, b, x + l, y + h - b, w - l - r, b);  // bottom
    DrawImagePart(graphics, pImage, L + l, T + t, R - L - l - r, B - T - t - b, x + l, y + t, w - l - r,
                  h - t - b);                                                                   // centre
}

Gdiplus::Status DrawPicture(Gdiplus::Graphics& graphics, Gdiplus::Image* pImage, const Gdiplus::Rect& rcDest, int nSrcX,
                            int nSrcY, int nSrcWidth, int nSrcHeight, const Gdiplus::ImageAttributes* pAttributes)
{
    if (pImage == nullptr) return Gdiplus::InvalidParameter;
    if (rcDest.Width == nSrcWidth && rcDest.Height == nSrcHeight) {
        // GDI+ reads the whole source area of an unscaled draw however little of it lands, and
        // into a device bitmap the whole picture: a large picture shown in a small control cost
        // its whole size at every draw. Only what lands is drawn, from a copy of its own when it
        // is a small part of a large picture.
        Gdiplus::Rect rcLanded;
        if (!Gdiplus::Rect::Intersect(rcLanded, rcDest, VisibleBounds(graphics, rcDest))) return Gdiplus::Ok;
        nSrcX += rcLanded.X - rcDest.X;
        nSrcY += rcLanded.Y - rcDest.Y;
        std::unique_ptr<Gdiplus::Bitmap> pPart;
        const long long llLanded = static_cast<long long>(rcLanded.Width) * rcLanded.Height;
        if (static_cast<long long>(pImage->GetWidth()) * pImage->GetHeight() > (std::max)(kWholePicturePixels, 4 * llLanded))
            pPart = ClonePart(pImage, nSrcX, nSrcY, rcLanded.Width, rcLanded.Height);
        if (pPart) nSrcX = nSrcY = 0;
        const Gdiplus::Status status =
            graphics.DrawImage(pPart ? pPart.get() : pImage, rcLanded, nSrcX, nSrcY, rcLanded.Width, rcLanded.Height,
                               Gdiplus::UnitPixel, pAttributes);
        ChargePicture(graphics, rcLanded, rcLanded.Width, rcLanded.Height);
        return status;
    }
    const Gdiplus::Status status =
        graphics.DrawImage(pImage, rcDest, nSrcX, nSrcY, nSrcWidth, nSrcHeight, Gdiplus::UnitPixel, pAttributes);
    ChargePicture(graphics, rcDest, nSrcWidth, nSrcHeight);
    return status;
}

Gdiplus::Status DrawPicture(Gdiplus::Graphics& graphics, Gdiplus::Image* pImage, const Gdiplus::Rect& rcDest)
{
    if (pImage == nullptr) return Gdiplus::InvalidParameter;
    const Gdiplus::Status status = graphics.DrawImage(pImage, rcDest);
    ChargePicture(graphics, rcDest, static_cast<int>(pImage->GetWidth()), static_cast<int>(pImage->GetHeight()));
    return status;
}

void DrawVerticalTransition(CDC& dcDest, CDC& dcSrc, const CRect& rcDest, const CRect& rcSrc,
                            int nBeginTransparency, int nEndTransparency)
{
    DrawVerticalTransition(dcDest, dcSrc, rcDest, rcSrc.TopLeft(), nBeginTransparency, nEndTransparency);
}

void DrawVerticalTransition(CDC& dcDest, CDC& dcSrc, const CRect& rcDest, CPoint ptSrc, int nBeginTransparency,
                            int nEndTransparency, CSize szDrawn)
{
    const int nRows = rcDest.Height();
    if (nRows <= 0)
        return;
    TransitionRamp ramp(nBeginTransparency, nEndTransparency, nRows);
    const int nColumns = std::min(rcDest.Width(), static_cast<int>(szDrawn.cx));
    HDC hDest = dcDest.GetSafeHdc(), hSrc = dcSrc.GetSafeHdc();
    ForEachAlphaRun(
        std::min(nRows, static_cast<int>(szDrawn.cy)), [&](int i) { return ramp.AlphaAt(i); },
        [&](int nFirst, int nCount, BYTE alpha) {
            BlendConstant(hDest, rcDest.left, rcDest.top + nFirst, nColumns, nCount, hSrc, ptSrc.x,
                          ptSrc.y + nFirst, alpha);
        });
}

void DrawHorizontalTransition(CDC& dcDest, CDC& dcSrc, const CRect& rcDest, const CRect& rcSrc,
                              int nBeginTransparency, int nEndTransparency)
{
    DrawHorizontalTransition(dcDest, dcSrc, rcDest, rcSrc.TopLeft(), nBeginTransparency, nEndTransparency);
}

void DrawHorizontalTransition(CDC& dcDest, CDC& dcSrc, const CRect& rcDest, CPoint ptSrc, int nBeginTransparency,
                              int nEndTransparency)
{
    const int nColumns = rcDest.Width();
    if (nColumns <= 0)
        return;
    TransitionRamp ramp(nBeginTransparency, nEndTransparency, nColumns);
    HDC hDest = dcDest.GetSafeHdc(), hSrc = dcSrc.GetSafeHdc();
    ForEachAlphaRun(
        nColumns, [&](int i) { return ramp.AlphaAt(i); },
        [&](int nFirst, int nCount, BYTE alpha) {
            BlendConstant(hDest, rcDest.left + nFirst, rcDest.top, nCount, rcDest.Height(), hSrc, ptSrc.x + nFirst,
                          ptSrc.y, alpha);
        });
}

BYTE GetTransitionAlpha(int nBeginTransparency, int nEndTransparency, int nSteps, int nStep)
{
    if (nSteps <= 0)
        return 0;
    return TransitionRamp(nBeginTransparency, nEndTransparency, nSteps).AlphaAt(nStep);
}

BOOL WashVerticalTransition(CDC& dcDest, CSize szDrawn, CDC& dcUnder, CPoint ptUnder, int nRows, COLORREF crWash,
                            int nBeginTransparency, int nEndTransparency)
{
    const int nWidth = static_cast<int>(szDrawn.cx);
    const int nHeight = std::min(static_cast<int>(szDrawn.cy), nRows);
    if (nWidth <= 0 || nHeight <= 0 || !CDuiPixelScratch::Holds(dcDest, CRect(0, 0, nWidth, nHeight)) ||
        !CDuiPixelScratch::Holds(dcUnder, CRect(ptUnder, CSize(nWidth, nHeight))))
        return FALSE;
    const TransitionRamp ramp(nBeginTransparency, nEndTransparency, nRows);
    std::vector<BYTE> alphas(static_cast<size_t>(nHeight));
    for (int i = 0; i < nHeight; ++i) alphas[static_cast<size_t>(i)] = ramp.AlphaAt(i);
    const std::vector<const CDuiPixelMap*>* pMaps = CDuiPixelMap::OfWashRamp(dcDest, crWash, alphas);
    CDuiPixelScratch& scratch = CDuiPixelScratch::Shared();
    if (pMaps == nullptr || !scratch.Read(dcUnder, ptUnder.x, ptUnder.y, nWidth, nHeight)) return FALSE;
    for (int y = 0; y < nHeight; ++y) {
        const CDuiPixelMap& map = *(*pMaps)[static_cast<size_t>(y)];
        if (!map.IsIdentity()) map.Map(scratch.Row(y), nWidth);
    }
    scratch.Write(dcDest, 0, 0);
    return TRUE;
}

BOOL BlendOverFill(CDC& dcDest, const CRect& rcDest, COLORREF crFill, CDC& dcSource, CPoint ptSource,
                   int nTransparency)
{
    const int nWidth = rcDest.Width(), nHeight = rcDest.Height();
    // AlphaBlend draws nothing when the source rectangle leaves the source bitmap, where BitBlt
    // would copy what lies inside: only a source that holds it takes this way.
    if (nWidth <= 0 || nHeight <= 0 || !CDuiPixelScratch::Holds(dcSource, CRect(ptSource, CSize(nWidth, nHeight))))
        return FALSE;
    // One transparency at both ends: every row has the opacity of the first.
    const CDuiPixelMap* pMap =
        CDuiPixelMap::OfBlendOverFill(dcDest, crFill, TransitionRamp(nTransparency, nTransparency, nHeight).AlphaAt(0));
    if (pMap == nullptr) return FALSE;
    if (pMap->IsIdentity())
        return dcDest.BitBlt(rcDest.left, rcDest.top, nWidth, nHeight, &dcSource, ptSource.x, ptSource.y, SRCCOPY);
    CDuiPixelScratch& scratch = CDuiPixelScratch::Shared();
    if (!scratch.Read(dcSource, ptSource.x, ptSource.y, nWidth, nHeight)) return FALSE;
    for (int y = 0; y < nHeight; ++y) pMap->Map(scratch.Row(y), nWidth);
    scratch.Write(dcDest, rcDest.left, rcDest.top);
    return TRUE;
}

void DrawCornerShade(CDC& dcDest, CDC& dcSrc, const CRect& rect, int nSize, COLORREF /*clrShade*/)
{
    if (nSize <= 0)
        return;
    const double dPerPixel = 255.0 / nSize;
    const int nLeft = rect.Width() - nSize, nTop = rect.Height() - nSize;
    HDC hDest = dcDest.GetSafeHdc(), hSrc = dcSrc.GetSafeHdc();
    for (int j = 0; j < nSize; ++j) {
        auto alphaOf = [&](int i) {
            double dDistance = (std::min)(static_cast<double>(nSize), std::sqrt(double(i) * i + double(j) * j));
            return static_cast<BYTE>(static_cast<int>(255 - dDistance * dPerPixel));
        };
        ForEachAlphaRun(nSize, alphaOf, [&](int nFirst, int nCount, BYTE alpha) {
            BlendConstant(hDest, nLeft + nFirst, nTop + j, nCount, 1, hSrc, nLeft + nFirst, nTop + j, alpha);
        });
    }
}

void DrawHighlightFrame(CDC& dc, const CRect& rect, BOOL bTopHalf, int nBeginTransparency, int nEndTransparency)
{
    const int L = rect.left, T = rect.top, R = rect.right, B = rect.bottom;
    const int W = rect.Width(), H = rect.Height();
    if (W <= 0 || H <= 0)
        return;
    CDC dcMemory;
    CBitmap bitmap;
    if (!dcMemory.CreateCompatibleDC(&dc) || !bitmap.CreateCompatibleBitmap(&dc, W, H))
        return;
    HGDIOBJ hOld = ::SelectObject(dcMemory.GetSafeHdc(), bitmap.GetSafeHandle());
    dcMemory.FillSolidRect(0, 0, W, H, RGB(0, 0, 0));
    dcMemory.FillSolidRect(1, 1, W - 2, H - 2, RGB(255, 255, 255));

    if (bTopHalf)
        DrawVerticalTransition(dc, dcMemory, CRect(L + 1, T + 1, L + W - 1, T + H / 2), CPoint(1, 1),
                               nBeginTransparency, nEndTransparency);
    else
        DrawVerticalTransition(dc, dcMemory, CRect(L + 1, T + H / 2, L + W - 1, T + H - 1), CPoint(1, H / 2),
                               nBeginTransparency, nEndTransparency);

    HDC hDest = dc.GetSafeHdc(), hSrc = dcMemory.GetSafeHdc();
    const BYTE edgeAlpha = 100;
    BlendConstant(hDest, L, T + 1, 2, H - 2, hSrc, 0, 1, edgeAlpha);          // left
    BlendConstant(hDest, L + 1, T, W - 2, 2, hSrc, 1, 0, edgeAlpha);          // top
    BlendConstant(hDest, R - 2, T + 1, 2, H - 2, hSrc, W - 2, 1, edgeAlpha);  // right
    BlendConstant(hDest, L + 1, B - 2, W - 2, 2, hSrc, 1, H - 2, edgeAlpha);  // bottom

    // Corners: the black corner pixel stretched over each 2 x 2 square.
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 12, 0};
    const POINT corners[] = {{L, T}, {R - 2, T}, {R - 2, B - 2}, {L, B - 2}};
    for (const POINT& corner : corners)
        ::AlphaBlend(hDest, corner.x, corner.y, 2, 2, hSrc, 0, 0, 1, 1, blend);

    ::SelectObject(dcMemory.GetSafeHdc(), hOld);
}

// ---- Measuring and placing ----

CSize GetTextBounds(const Gdiplus::Font& font, const Gdiplus::StringFormat* pFormat, LPCTSTR lpszText)
{
    Gdiplus::RectF bounds = PathBounds(font, pFormat, Gdiplus::RectF(0, 0, 0, 0), lpszText);
    float fLineHeight = font.GetHeight(0.0f);
    int nLine = static_cast<int>(fLineHeight);
    int nHeight = nLine == fLineHeight ? nLine + 1 : static_cast<int>(fLineHeight + 4);
    return CSize(RoundUpWidth(bounds.Width), nHeight);
}

CSize GetTextBoundsInWidth(const Gdiplus::Font& font, const Gdiplus::StringFormat* pFormat, int nWidth,
                           LPCTSTR lpszText)
{
    Gdiplus::RectF bounds =
        PathBounds(font, pFormat, Gdiplus::RectF(0, 0, static_cast<Gdiplus::REAL>(nWidth), 0), lpszText);
    auto roundUpByTwo = [](float f) {
        int nWhole = static_cast<int>(f);
        return nWhole == f ? nWhole + 1 : static_cast<int>(f + 2);
    };
    int nLine = roundUpByTwo(font.GetHeight(0.0f));
    int nText = roundUpByTwo(bounds.Height);
    return CSize(RoundUpWidth(bounds.Width), nText > nLine ? nText + 5 : nLine + 1);
}

int GetTextLayoutHeight(const Gdiplus::Font& font, const Gdiplus::StringFormat& format, int nWidth,
                        const CString& strText)
{
    DuiButtonFace::CountLaidOut(strText.GetLength());
    Gdiplus::Bitmap bitmap(1, 1, PixelFormat32bppARGB);
    Gdiplus::Graphics graphics(&bitmap);
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    Gdiplus::RectF rcBounds;
    graphics.MeasureString(strText, strText.GetLength(), &font,
                           Gdiplus::RectF(0, 0, static_cast<Gdiplus::REAL>(nWidth), 0), &format, &rcBounds);
    return static_cast<int>(std::ceil(rcBounds.Height));
}

CSize GetSingleLineTextBounds(const Gdiplus::Font& font, LPCTSTR lpszText)
{
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentNear);
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    return GetTextBounds(font, &format, lpszText);
}

CPoint GetAlignOffset(const CSize& sizeOuter, const CSize& sizeInner, UINT uHAlign, UINT uVAlign)
{
    int x = sizeOuter.cx - sizeInner.cx;
    int y = sizeOuter.cy - sizeInner.cy;
    x = uHAlign == DUI_ALIGN_CENTER ? x / 2 : uHAlign == DUI_ALIGN_RIGHT ? x : 0;
    y = uVAlign == DUI_ALIGN_MIDDLE ? y / 2 : uVAlign == DUI_ALIGN_BOTTOM ? y : 0;
    return CPoint(x, y);
}

CPoint GetAlignPoint(const CRect& rcOuter, const CSize& sizeInner, UINT uHAlign, UINT uVAlign)
{
    CPoint offset = GetAlignOffset(rcOuter.Size(), sizeInner, uHAlign, uVAlign);
    return CPoint(rcOuter.left + offset.x, rcOuter.top + offset.y);
}

BOOL GetAverageColor(CDC* pDC, CBitmap& bitmap, const CSize& size, COLORREF& color)
{
    BITMAP info = {};
    if (size.cx <= 0 || size.cy <= 0 || !bitmap.GetSafeHandle() || !bitmap.GetBitmap(&info))
        return FALSE;
    // The whole bitmap is read (a DIB narrower than the bitmap is not cropped the same way
    // everywhere) and the asked size, kept inside the bitmap, is averaged.
    const int nStride = info.bmWidth, nRows = std::abs(info.bmHeight);
    const int nWidth = (std::min)(static_cast<int>(size.cx), nStride);
    const int nHeight = (std::min)(static_cast<int>(size.cy), nRows);
    if (nWidth <= 0 || nHeight <= 0)
        return FALSE;

    BITMAPINFO dib = {};
    dib.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    dib.bmiHeader.biWidth = nStride;
    dib.bmiHeader.biHeight = -nRows;  // top-down: row 0 is the picture's top
    dib.bmiHeader.biPlanes = 1;
    dib.bmiHeader.biBitCount = 32;
    dib.bmiHeader.biCompression = BI_RGB;
    std::vector<DWORD> pixels(static_cast<size_t>(nStride) * nRows);

    // GetDIBits wants the bitmap not selected into any DC, so it is only read through one.
    CDC dcMemory;
    if (!dcMemory.CreateCompatibleDC(pDC))
        return FALSE;
    int nRead = ::GetDIBits(dcMemory.GetSafeHdc(), static_cast<HBITMAP>(bitmap.GetSafeHandle()), 0, nRows,
                            pixels.data(), &dib, DIB_RGB_COLORS);
    if (nRead != nRows)
        return FALSE;

    ColorSums sums = SumPixels(pixels, nStride, nWidth, nHeight);
    const unsigned long long nCount = static_cast<unsigned long long>(nWidth) * nHeight;
    color = RGB(sums.red / nCount, sums.green / nCount, sums.blue / nCount);
    return TRUE;
}

CString FormatThousands(CString& strOut, int nNumber)
{
    // The magnitude in 64 bits so that INT_MIN has one; the sign stays outside the groups.
    long long nValue = nNumber;
    unsigned long long nMagnitude = nValue < 0 ? static_cast<unsigned long long>(-nValue) : nValue;
    WCHAR buffer[32];
    WCHAR* pText = buffer + _countof(buffer);
    *--pText = L'\0';
    for (int nDigits = 0; nDigits == 0 || nMagnitude != 0; ++nDigits) {
        if (nDigits > 0 && nDigits % 3 == 0)
            *--pText = L',';
        *--pText = static_cast<WCHAR>(L'0' + nMagnitude % 10);
        nMagnitude /= 10;
    }
    if (nValue < 0)
        *--pText = L'-';
    strOut = pText;
    return strOut;
}
