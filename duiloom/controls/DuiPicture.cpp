/*
 * Draws a picture into an off-screen buffer and copies that buffer to the target, rebuilding it
 * only while m_bCacheValid is off. A rebuild takes the background from the target first, then
 * tries BlendUnscaled; where that declines, GDI+ draws through DrawFrame. Both routes for the
 * unscaled modes get their positions from ForEachUnscaledCopy, so they place the picture alike.
 * The stretched and nine-part modes go through DrawStretched, which may first cut the frame out of
 * its strip. The tile block and the premultiplied copy outlive a rebuild and must go when the
 * image goes, which OnImageDropped sees to.
 */
#include "DuiPicture.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "DuiDraw.h"
#include "DuiFrameCache.h"

namespace {

const wchar_t kPictureTag[] = L"img";

struct NamedMode {
    LPCTSTR lpszName;
    int nMode;
};
// The words the "mode" attribute takes, each with the mode it selects.
const NamedMode kModeNames[] = {
    {L"normal", CDuiPicture::MODE_NORMAL}, {L"tile", CDuiPicture::MODE_TILE},
    {L"extrude", CDuiPicture::MODE_EXTRUDE}, {L"frame", CDuiPicture::MODE_FRAME},
    {L"mid", CDuiPicture::MODE_MID},
};

// The source area (nSrcX, 0, nWidth x nHeight) of the image at (x, y), pixel for pixel.
void DrawUnscaled(Gdiplus::Graphics& graphics, Gdiplus::Image* pImage, int x, int y, int nSrcX, int nWidth,
                  int nHeight)
{
    if (nWidth <= 0 || nHeight <= 0) return;
    // Target and source have the same size, so nothing is scaled and no neighbouring pixels are
    // mixed in.
    DrawPicture(graphics, pImage, Gdiplus::Rect(x, y, nWidth, nHeight), nSrcX, 0, nWidth, nHeight);
}

}  // namespace

// One frame: the whole image is the picture until another count is set.
CDuiPicture::CDuiPicture(HWND hWnd, CDuiObject* pParent) : CControlBaseFont(hWnd, pParent) { SetImageCount(1); }

CDuiPicture::CDuiPicture(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, BOOL bIsVisible)
    : CControlBaseFont(hWnd, pParent, uControlID, rc, L"", bIsVisible, FALSE, TRUE, L"", 12, 0)
{
    SetImageCount(1);
}

CDuiPicture::~CDuiPicture() = default;

BOOL CDuiPicture::IsClass(LPCTSTR lpszTag) const { return IsSameTag(lpszTag, kPictureTag); }

LPCTSTR CDuiPicture::GetClassTag() const { return kPictureTag; }

LPCTSTR CDuiPicture::GetBaseClassTag() const { return nullptr; }

LPCTSTR CDuiPicture::GetControlTag() { return kPictureTag; }

CControlBase* CDuiPicture::CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    if (!IsSameTag(lpszTag, kPictureTag)) return nullptr;
    // Running out of memory gives null, the same answer as a tag that is not this control's.
    return new (std::nothrow) CDuiPicture(hWnd, pParent);
}

// ---- Attributes --------------------------------------------------------------------------------

HRESULT CDuiPicture::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    // The base class is asked first, and a name it accepts never reaches the table below.
    const HRESULT hr = CControlBaseFont::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr)) return hr;

    static const DuiAttributeEntry<CDuiPicture> kAttributes[] = {
        {L"framesize", &CDuiPicture::SetFrameSizeAttribute},
        {L"width-lt", &CDuiPicture::SetLeftWidthAttribute},
        {L"height-lt", &CDuiPicture::SetTopHeightAttribute},
        {L"width-rb", &CDuiPicture::SetRightWidthAttribute},
        {L"height-rb", &CDuiPicture::SetBottomHeightAttribute},
        {L"mode", &CDuiPicture::SetModeAttribute},
    };
    return ApplyAttributeTable(this, kAttributes, strName, strValue, bLoading);
}

// The word must match exactly, case included: "Tile" fails and the current mode stays.
HRESULT CDuiPicture::SetModeAttribute(const CString& strValue, BOOL)
{
    for (const NamedMode& entry : kModeNames) {
        if (strValue == entry.lpszName) {
            m_nShowMode = entry.nMode;
            return S_OK;
        }
    }
    return E_FAIL;
}

// S_FALSE still passes SUCCEEDED, so the attribute counts as taken. Only the number is stored: it
// shows once the mode is "frame", and this attribute does not switch to it.
HRESULT CDuiPicture::SetFrameSizeAttribute(const CString& strValue, BOOL)
{
    m_nFrameSize = DuiStrToInt(strValue);
    return S_FALSE;
}

// This and the three setters below fill the borders of the "mid" mode; the other modes do not read
// them.
HRESULT CDuiPicture::SetLeftWidthAttribute(const CString& strValue, BOOL)
{
    m_nWLT = DuiStrToInt(strValue);
    return S_FALSE;
}

HRESULT CDuiPicture::SetTopHeightAttribute(const CString& strValue, BOOL)
{
    m_nHLT = DuiStrToInt(strValue);
    return S_FALSE;
}

HRESULT CDuiPicture::SetRightWidthAttribute(const CString& strValue, BOOL)
{
    m_nWRB = DuiStrToInt(strValue);
    return S_FALSE;
}

HRESULT CDuiPicture::SetBottomHeightAttribute(const CString& strValue, BOOL)
{
    m_nHRB = DuiStrToInt(strValue);
    return S_FALSE;
}

// ---- Operations --------------------------------------------------------------------------------

BOOL CDuiPicture::SetDrawMode(int nMode, int nFrameSize)
{
    // The frame size counts only for the frame mode. In normal mode with size 3, a call with
    // normal and 8 returns FALSE and the size stays 3; the same call with the frame mode stores
    // both.
    if (nMode == m_nShowMode && (nMode != MODE_FRAME || nFrameSize == m_nFrameSize)) return FALSE;
    m_nShowMode = nMode;
    m_nFrameSize = nFrameSize;
    UpdateControl(TRUE);
    return TRUE;
}

BOOL CDuiPicture::SetCornerSizes(int nLeft, int nTop, int nRight, int nBottom)
{
    m_nWLT = nLeft;
    m_nHLT = nTop;
    m_nWRB = nRight;
    m_nHRB = nBottom;
    // Borders and mode change together, and there is no test for equal values: each call repaints
    // and returns TRUE.
    m_nShowMode = MODE_MID;
    UpdateControl(TRUE);
    return TRUE;
}

// ---- Drawing -----------------------------------------------------------------------------------

void CDuiPicture::DrawControl(CDC& dc, CRect)
{
    const int nWidth = m_rc.Width(), nHeight = m_rc.Height();
    if (!m_bCacheValid && PrepareShownBuffer(&dc, nWidth, nHeight)) {
        // The picture is laid over this background. Without it, transparent parts would show
        // whatever the buffer held before.
        m_drawBuffer.dc.BitBlt(0, 0, nWidth, nHeight, &dc, m_rc.left, m_rc.top, SRCCOPY);
        // TRUE also means there was no picture to show; GDI+ is set up only when blending is not
        // possible.
        if (!BlendUnscaled(dc, nWidth, nHeight)) {
            Gdiplus::Graphics graphics(m_drawBuffer.dc.GetSafeHdc());
            graphics.SetPageUnit(Gdiplus::UnitPixel);
            DrawFrame(graphics, nWidth, nHeight);
        }
    }
    if (m_drawBuffer.HasBitmap()) dc.BitBlt(m_rc.left, m_rc.top, nWidth, nHeight, &m_drawBuffer.dc, 0, 0, SRCCOPY);
}

void CDuiPicture::DrawFrame(Gdiplus::Graphics& graphics, int nWidth, int nHeight)
{
    // Without a frame to show (no image, or a strip cut into more frames than it has pixels)
    // every mode leaves the background alone; tiling would divide by the frame size.
    if (m_pImage == nullptr || m_sizeImage.cx <= 0 || m_sizeImage.cy <= 0) return;
    switch (m_nShowMode) {
    case MODE_NORMAL:
    case MODE_TILE:
        DrawUnscaledCopies(graphics, nWidth, nHeight);
        break;
    case MODE_EXTRUDE:
    case MODE_FRAME:
    case MODE_MID:
        DrawStretched(graphics, nWidth, nHeight);
        break;
    // SetDrawMode stores any number it is given; one that is no mode shows the background alone.
    default:
        break;
    }
}

void CDuiPicture::DrawStretched(Gdiplus::Graphics& graphics, int nWidth, int nHeight)
{
    // Stretching interpolates across the edges of the source area, which would blend in the
    // next frame of a strip: a frame narrower than its image is drawn from a copy of its own.
    std::unique_ptr<Gdiplus::Bitmap> pFrameCopy;
    // The image itself is the source unless a copy of the frame can be made. The source area
    // starts at its left edge in both cases.
    Gdiplus::Image* pSource = m_pImage;
    CSize sizeSource = m_sizeImage;
    // A 64 pixel wide image with frames 16 wide is a strip and needs the copy; a single image is
    // as wide as its frame and is used directly.
    if (static_cast<UINT>(m_sizeImage.cx) < m_pImage->GetWidth()) {
        pFrameCopy = CopyFrame(nWidth, nHeight);
        if (pFrameCopy) {
            pSource = pFrameCopy.get();
            // The copy can be smaller than the frame, so the source size has to be read from it
            // and not from m_sizeImage.
            sizeSource = CSize(static_cast<int>(pFrameCopy->GetWidth()), static_cast<int>(pFrameCopy->GetHeight()));
        }
    }
    const CRect rcDest(0, 0, nWidth, nHeight);
    if (m_nShowMode == MODE_FRAME || m_nShowMode == MODE_MID) {
        const BOOL bFrame = m_nShowMode == MODE_FRAME;
        // The frame mode uses its one size on all four sides, the mid mode a size for each.
        const int l = bFrame ? m_nFrameSize : m_nWLT, t = bFrame ? m_nFrameSize : m_nHLT;
        const int r = bFrame ? m_nFrameSize : m_nWRB, b = bFrame ? m_nFrameSize : m_nHRB;
        // Pictures of a page often share one frame at one size: composed once, copied after.
        if (pFrameCopy) {
            // This copy is made anew for each rebuild, so a cache that goes by the image could not
            // find it again.
            DrawImageFrameLTRB(graphics, pSource, rcDest, 0, 0, sizeSource.cx, sizeSource.cy, l, t, r, b);
        } else {
            // Also reached when CopyFrame declined; the source area is then still the first frame
            // of the strip.
            SkinFrameCache().Draw(graphics, m_pImageHolder, rcDest, 0, 0, sizeSource.cx, sizeSource.cy, l, t, r, b);
        }
    } else {
        // Mirrored edges also keep the picture's own border from fading into transparency.
        Gdiplus::ImageAttributes attributes;
        attributes.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
        DrawPicture(graphics, pSource, Gdiplus::Rect(0, 0, nWidth, nHeight), 0, 0, sizeSource.cx, sizeSource.cy,
                    &attributes);
    }
}

std::unique_ptr<Gdiplus::Bitmap> CDuiPicture::CopyFrame(int nWidth, int nHeight) const
{
    // The copy never holds more pixels than the control shows: a plain stretch of a frame larger
    // than the control is scaled down into a copy of the control's size, so a huge strip costs
    // no huge copy. A nine-part frame keeps its corners at their own size and cannot be scaled
    // first; one larger than the control is drawn from the strip itself.
    CSize sizeCopy = m_sizeImage;
    // A frame of 1000 x 20 on a control of 200 x 50 gives a copy of 200 x 20: each side is cut on
    // its own and never enlarged. The lower limit of 1 keeps an empty control from asking for a
    // bitmap without pixels.
    if (m_nShowMode == MODE_EXTRUDE) {
        sizeCopy.cx = (std::min)(static_cast<int>(sizeCopy.cx), (std::max)(nWidth, 1));
        sizeCopy.cy = (std::min)(static_cast<int>(sizeCopy.cy), (std::max)(nHeight, 1));
    }
    // Multiplied in 64 bits, since two int sides can pass the int range: 50000 x 50000 is
    // 2,500,000,000.
    const ULONGLONG nCopyPixels = static_cast<ULONGLONG>(sizeCopy.cx) * static_cast<ULONGLONG>(sizeCopy.cy);
    const ULONGLONG nShownPixels = static_cast<ULONGLONG>((std::max)(nWidth, 1)) * static_cast<ULONGLONG>((std::max)(nHeight, 1));
    // A plain stretch always passes, as both its sides were cut above; only nine-part frames are
    // turned down. One of 300 x 100 on a 100 x 100 control has 30000 pixels against 10000 and gets
    // no copy.
    if (nCopyPixels > nShownPixels) return nullptr;

    auto pCopy = std::make_unique<Gdiplus::Bitmap>(sizeCopy.cx, sizeCopy.cy, PixelFormat32bppARGB);
    // GDI+ reports a bitmap it could not create by status, not by exception. Null sends the caller
    // back to the strip.
    if (pCopy->GetLastStatus() != Gdiplus::Ok) return nullptr;
    Gdiplus::Graphics copy(pCopy.get());
    // The pixels replace those of the new bitmap, alpha included, instead of being blended over
    // them.
    copy.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
    if (sizeCopy == m_sizeImage) {
        DrawUnscaled(copy, m_pImage, 0, 0, 0, m_sizeImage.cx, m_sizeImage.cy);
    } else {
        // Nearest pixels only: any smoothing here would reach into the next frame again.
        copy.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
        // Samples at pixel centres; otherwise nearest-pixel scaling is shifted by half a pixel.
        copy.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
        DrawPicture(copy, m_pImage, Gdiplus::Rect(0, 0, sizeCopy.cx, sizeCopy.cy), 0, 0, m_sizeImage.cx,
                    m_sizeImage.cy);
    }
    return pCopy;
}

namespace {

// The length in pixels a tile block aims at for each side. A frame longer than this still counts
// once.
const int kTileBlockSide = 256;

}  // namespace

// Chooses what one copy consists of. The shared pointer keeps the image or block alive while it is
// being drawn.
CDuiPicture::CopySource CDuiPicture::UnscaledSource(int nWidth, int nHeight)
{
    if (m_nShowMode == MODE_TILE) {
        std::shared_ptr<Gdiplus::Image> pBlock = TileBlock(nWidth, nHeight);
        // The block's size takes the place of the frame's, so tiling then steps by whole blocks.
        if (pBlock != nullptr)
            return {pBlock, CSize(static_cast<int>(pBlock->GetWidth()), static_cast<int>(pBlock->GetHeight()))};
    }
    return {m_pImageHolder, m_sizeImage};
}

// Needs a frame with both sides above zero, since it divides by them; the callers have returned
// before this for any other.
std::shared_ptr<Gdiplus::Image> CDuiPicture::TileBlock(int nWidth, int nHeight)
{
    const int nFrameWidth = m_sizeImage.cx, nFrameHeight = m_sizeImage.cy;
    // Frames along one side: as many as fit in 256 pixels, but no more than cover the control, and
    // at least one. A frame 16 wide gives min(16, 7) = 7 on a control 100 wide, a block of 112
    // pixels, and min(16, 63) = 16 on one 1000 wide.
    auto count = [](int nFrame, int nWhole) {
        return (std::max)(1, (std::min)(kTileBlockSide / nFrame, (nWhole + nFrame - 1) / nFrame));
    };
    const int nColumns = count(nFrameWidth, nWidth), nRows = count(nFrameHeight, nHeight);
    // A block of one frame would save no copies. The pixels are moved as raw 32-bit values below,
    // so an image in another format is tiled from itself.
    if (nColumns * nRows <= 1 || m_pImage->GetType() != Gdiplus::ImageTypeBitmap ||
        m_pImage->GetPixelFormat() != PixelFormat32bppARGB)
        return nullptr;
    const CSize sizeBlock(nColumns * nFrameWidth, nRows * nFrameHeight);
    // The block made before still serves while the counts come out the same: with a frame 16 wide,
    // a control going from 1000 to 900 pixels keeps its 16 columns.
    if (m_pTileBlock != nullptr && static_cast<int>(m_pTileBlock->GetWidth()) == sizeBlock.cx &&
        static_cast<int>(m_pTileBlock->GetHeight()) == sizeBlock.cy)
        return m_pTileBlock;
    // Let go before the new one is made: the two never take memory together, and a failure below
    // leaves no block of the wrong size.
    m_pTileBlock.reset();
    // The frame's pixels as they are, repeated: drawing would convert them and round.
    std::vector<Gdiplus::ARGB> frame(static_cast<size_t>(nFrameWidth) * nFrameHeight);
    Gdiplus::BitmapData data = {};
    data.Width = static_cast<UINT>(nFrameWidth);
    data.Height = static_cast<UINT>(nFrameHeight);
    data.Stride = nFrameWidth * 4;
    data.PixelFormat = PixelFormat32bppARGB;
    data.Scan0 = frame.data();
    Gdiplus::Rect rcFrame(0, 0, nFrameWidth, nFrameHeight);
    auto& source = static_cast<Gdiplus::Bitmap&>(*m_pImage);
    // With the user buffer flag the pixels are written straight into the vector that Scan0 points
    // to. The rectangle is the first frame only, so the rest of a strip is not read.
    if (source.LockBits(&rcFrame, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeUserInputBuf,
                        PixelFormat32bppARGB, &data) != Gdiplus::Ok)
        return nullptr;
    source.UnlockBits(&data);
    auto pBlock = std::make_shared<Gdiplus::Bitmap>(sizeBlock.cx, sizeBlock.cy, PixelFormat32bppARGB);
    Gdiplus::Rect rcBlock(0, 0, sizeBlock.cx, sizeBlock.cy);
    Gdiplus::BitmapData block = {};
    // Nothing has been stored in the member yet, so a failure here just leaves tiling to the plain
    // image.
    if (pBlock->GetLastStatus() != Gdiplus::Ok ||
        pBlock->LockBits(&rcBlock, Gdiplus::ImageLockModeWrite, PixelFormat32bppARGB, &block) != Gdiplus::Ok)
        return nullptr;
    for (int y = 0; y < sizeBlock.cy; ++y) {
        // Rows are found by the stride GDI+ reports, which need not be the width times four and
        // can be negative; hence the signed offset.
        auto* pRow = reinterpret_cast<Gdiplus::ARGB*>(static_cast<BYTE*>(block.Scan0) + static_cast<ptrdiff_t>(y) * block.Stride);
        // The remainders repeat the frame: with a frame 16 wide, column 17 of the block takes
        // column 1.
        for (int x = 0; x < sizeBlock.cx; ++x)
            pRow[x] = frame[static_cast<size_t>(y % nFrameHeight) * nFrameWidth + x % nFrameWidth];
    }
    pBlock->UnlockBits(&block);
    // Kept only when complete. The local pointer is empty after the move, so the member is
    // returned.
    m_pTileBlock = std::move(pBlock);
    return m_pTileBlock;
}

// The one place that decides positions. BlendUnscaled walks it twice and relies on getting the
// same copies both times, so it must depend on nothing that place changes.
template <class Place>
void CDuiPicture::ForEachUnscaledCopy(int nWidth, int nHeight, const CopySource& source, CSize sizeHeld,
                                      Place place) const
{
    const int nFrameWidth = source.sizeFrame.cx, nFrameHeight = source.sizeFrame.cy;
    // Starts again with each walk, so the checking walk of BlendUnscaled is not added to the
    // drawing one.
    const_cast<CDuiPicture*>(this)->m_nLastCopies = 0;
    auto counted = [&](int x, int y, int w, int h) {
        ++const_cast<CDuiPicture*>(this)->m_nLastCopies;
        place(x, y, w, h);
    };
    if (m_nShowMode == MODE_TILE) {
        const int nShownWidth = (std::min)(nWidth, static_cast<int>(sizeHeld.cx));
        const int nShownHeight = (std::min)(nHeight, static_cast<int>(sizeHeld.cy));
        // With 100 pixels shown and a frame 30 wide, copies start at 0, 30, 60 and 90, the last
        // cut to 10. The step must be above zero or the loop would not end.
        for (int x = 0; x < nShownWidth; x += nFrameWidth) {
            for (int y = 0; y < nShownHeight; y += nFrameHeight)
                counted(x, y, (std::min)(nShownWidth - x, nFrameWidth), (std::min)(nShownHeight - y, nFrameHeight));
        }
        return;
    }
    // One copy at full size. With a width of 100 and a frame of 30, right gives x = 70 and centre
    // 35. A frame of 100 on a width of 40 is centred at -30, so its middle shows. Any value other
    // than left or right centres.
    int x = 0, y = 0;
    if (m_uAlignment == DUI_HALIGN_RIGHT) {
        x = nWidth - nFrameWidth;
    } else if (m_uAlignment != DUI_HALIGN_LEFT) {
        x = (nWidth - nFrameWidth) / 2;
    }
    if (m_uVAlignment == DUI_VALIGN_BOTTOM) {
        y = nHeight - nFrameHeight;
    } else if (m_uVAlignment != DUI_VALIGN_TOP) {
        y = (nHeight - nFrameHeight) / 2;
    }
    counted(x, y, nFrameWidth, nFrameHeight);
}

// Both were made from the old image's pixels; kept, they would go on showing the old picture.
void CDuiPicture::OnImageDropped()
{
    m_premultiplied.Release();
    m_pTileBlock.reset();
}

BOOL CDuiPicture::BlendUnscaled(CDC& dc, int nWidth, int nHeight)
{
    if (m_nShowMode != MODE_NORMAL && m_nShowMode != MODE_TILE) return FALSE;
    // Without a frame to show every mode leaves the background alone.
    if (m_pImage == nullptr || m_sizeImage.cx <= 0 || m_sizeImage.cy <= 0) return TRUE;
    const CopySource source = UnscaledSource(nWidth, nHeight);
    // For tiling this premultiplies the block, not the single frame.
    if (!m_premultiplied.Prepare(source.pImage)) return FALSE;
    CDC& dcBuffer = m_drawBuffer.dc;
    // Every copy or none: asked before any is drawn.
    if (!m_premultiplied.CanBlendInto(dcBuffer)) return FALSE;
    // The first walk draws nothing, it only asks. After FALSE the caller lets GDI+ draw every
    // copy, and those already blended would be laid over themselves, too dense where they are half
    // transparent.
    BOOL bBlendable = TRUE;
    const CSize sizeHeld = m_drawBuffer.GetHeldSize();
    ForEachUnscaledCopy(nWidth, nHeight, source, sizeHeld, [&](int, int, int nCopyWidth, int nCopyHeight) {
        const CRect rcSource(0, 0, nCopyWidth, nCopyHeight);
        if (!rcSource.IsRectEmpty() && !m_premultiplied.Holds(rcSource)) bBlendable = FALSE;
    });
    if (!bBlendable) return FALSE;
    ForEachUnscaledCopy(nWidth, nHeight, source, sizeHeld, [&](int x, int y, int nCopyWidth, int nCopyHeight) {
        // This return ends one copy, not the method; an empty copy needs no drawing.
        if (nCopyWidth <= 0 || nCopyHeight <= 0 ||
            m_premultiplied.Blend(dcBuffer, x, y, CRect(0, 0, nCopyWidth, nCopyHeight)))
            return;
        // Refused after all: the copy's background comes back and GDI+ draws the copy over it alone.
        dcBuffer.BitBlt(x, y, nCopyWidth, nCopyHeight, &dc, m_rc.left + x, m_rc.top + y, SRCCOPY);
        // Lives for this copy only, so GDI+ is done with the buffer before the next blend writes
        // to it.
        Gdiplus::Graphics graphics(dcBuffer.GetSafeHdc());
        graphics.SetPageUnit(Gdiplus::UnitPixel);
        DrawUnscaled(graphics, source.pImage.get(), x, y, 0, nCopyWidth, nCopyHeight);
    });
    return TRUE;
}

// The GDI+ route when blending declined. A tile block made during that attempt is found again here
// and not built twice.
void CDuiPicture::DrawUnscaledCopies(Gdiplus::Graphics& graphics, int nWidth, int nHeight)
{
    const CopySource source = UnscaledSource(nWidth, nHeight);
    ForEachUnscaledCopy(nWidth, nHeight, source, m_drawBuffer.GetHeldSize(),
                        [&](int x, int y, int nCopyWidth, int nCopyHeight) {
                            DrawUnscaled(graphics, source.pImage.get(), x, y, 0, nCopyWidth, nCopyHeight);
                        });
}
