/*
 * Holds one block of 32-bit pixels that GDI, GDI+ and the pixel loops here all work on. Prepare
 * must succeed first: it creates a file mapping whose memory is shared by the mapped view, the
 * GDI+ bitmap and the DIB section in m_dc, so nothing is copied between them. Rows run top-down,
 * m_size.cx DWORDs each without padding. Because GDI may batch its calls, pending drawing has to
 * be flushed before the pixels are touched by other means. Drawing routines clip to m_size, while
 * those that copy whole blocks refuse a rectangle reaching outside it.
 */
#include "ItemDrawSurface.h"

#include <algorithm>
#include <array>

#include "DuiDraw.h"
#include "DuiPixelMap.h"

namespace {

// Each channel washed over by the colour's channel at the colour's opacity, by the blend rule
// given (its arguments: colour channel x alpha, the byte, 255 - alpha); the alpha byte as rule
// bAlphaKept says: kept, or left 0.
// dwRounding is what the rule adds before it divides by 255.
template <typename Rule>
void MakeWashTable(CDuiPixelMap& map, Gdiplus::ARGB color, BOOL bAlphaKept, DWORD dwRounding, Rule rule)
{
    const DWORD dwAlpha = (color >> 24) & 0xFF;
    const DWORD dwInverse = 255 - dwAlpha;
    // Factor and addend restate the tables as (v x factor + addend) / 255 for TryLinear. For the
    // alpha byte, factor 255 gives v back and factor 0 clears it.
    std::array<DWORD, 4> factor = {dwInverse, dwInverse, dwInverse, bAlphaKept ? 255u : 0u};
    std::array<DWORD, 4> addend = {0, 0, 0, 0};
    for (int c = 0; c < 3; ++c) {
        const DWORD dwWeighted = ((color >> (8 * c)) & 0xFF) * dwAlpha;
        // Entries are stored already shifted to their channel's place in the pixel.
        for (DWORD v = 0; v < 256; ++v) map.table[c][v] = rule(dwWeighted, v, dwInverse) << (8 * c);
        addend[c] = dwWeighted + dwRounding;
    }
    for (DWORD v = 0; v < 256; ++v) map.table[3][v] = bAlphaKept ? v << 24 : 0;
    map.TryLinear(factor, addend);
}

}  // namespace

ItemDrawSurface::~ItemDrawSurface() { Release(); }

void ItemDrawSurface::Release()
{
    // The users of the memory go before the memory itself: first the DIB section and the GDI+
    // bitmap, then the view, and the mapping handle last.
    ReleaseGdiObjects();
    m_pBitmap.reset();
    m_view.reset();
    m_hPixels.reset();
    m_pBits = nullptr;
    m_size = CSize(0, 0);
    m_nRowsHeld = 0;
}

void ItemDrawSurface::ReleaseGdiObjects()
{
    // A bitmap cannot be deleted while it is selected into a DC, so the original one is put back
    // first.
    if (m_dc.GetSafeHdc() != nullptr && m_hOldBitmap != nullptr) m_dc.SelectObject(m_hOldBitmap);
    m_hOldBitmap = nullptr;
    m_dc.DeleteDC();
    m_dib.DeleteObject();
}

CDC& ItemDrawSurface::GetDC()
{
    // The DC is made once and kept until ReleaseGdiObjects. Without pixels, or after a failure
    // below, the CDC returned has a null handle, which is what Prepare tests for.
    if (m_dc.GetSafeHdc() != nullptr || m_hPixels == nullptr) return m_dc;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = m_size.cx;
    // A negative height makes the rows top-down, which the pointer arithmetic of the pixel loops
    // relies on. It covers all the rows held, not just those asked for, so the DIB stays usable
    // when Prepare only changes m_size.cy.
    info.bmiHeader.biHeight = -m_nRowsHeld;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pvBits = nullptr;
    // Attach answers FALSE for the null handle of a failed CreateDIBSection, so both failures end
    // in the same cleanup.
    if (!m_dc.CreateCompatibleDC(nullptr) ||
        !m_dib.Attach(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pvBits, m_hPixels.get(), 0))) {
        ReleaseGdiObjects();
        return m_dc;
    }
    m_hOldBitmap = m_dc.SelectObject(m_dib.GetSafeHandle());
    return m_dc;
}

BOOL ItemDrawSurface::Prepare(int nWidth, int nHeight)
{
    // A tree whose drawn rows differ in height asks for a slightly different height on most
    // frames; a surface made anew each time cost its making and a first touch of every page, a
    // third of a millisecond for a view. The rows below the height asked for are never shown.
    if (IsReady() && m_size.cx == nWidth && nHeight > 0 && nHeight <= m_nRowsHeld) {
        // The pixels keep their previous content here.
        m_size.cy = nHeight;
        return TRUE;
    }
    // From here on a failure leaves the surface empty; the previous picture is gone.
    Release();
    if (nWidth <= 0 || nHeight <= 0) return FALSE;
    // A quarter more rows than needed: a request for 400 holds 500, and later heights from 1 to
    // 500 at the same width reuse the block.
    const int nRowsHeld = nHeight + nHeight / 4;
    // Computed in 64 bits, as the product can exceed 32; the limit also keeps the SIZE_T cast
    // below from cutting it off.
    const ULONGLONG ullBytes = 4ull * static_cast<ULONGLONG>(nWidth) * static_cast<ULONGLONG>(nRowsHeld);
    if (ullBytes > static_cast<ULONGLONG>(SIZE_MAX) / 2) return FALSE;
    // INVALID_HANDLE_VALUE asks for memory backed by the paging file. A mapping is used because
    // CreateDIBSection can place its bits in one, which plain heap memory does not allow.
    m_hPixels.reset(::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, static_cast<DWORD>(ullBytes >> 32),
                                         static_cast<DWORD>(ullBytes), nullptr));
    if (m_hPixels != nullptr)
        m_view.reset(::MapViewOfFile(m_hPixels.get(), FILE_MAP_ALL_ACCESS, 0, 0, static_cast<SIZE_T>(ullBytes)));
    if (m_view == nullptr) {
        Release();
        return FALSE;
    }
    // Opaque pixels: GDI leaves the alpha bytes 0, which must not read as transparency.
    m_pBitmap = std::make_unique<Gdiplus::Bitmap>(nWidth, nRowsHeld, nWidth * 4, PixelFormat32bppRGB,
                                                  static_cast<BYTE*>(m_view.get()));
    if (m_pBitmap->GetLastStatus() != Gdiplus::Ok) {
        Release();
        return FALSE;
    }
    m_pBits = static_cast<BYTE*>(m_view.get());
    m_size = CSize(nWidth, nHeight);
    m_nRowsHeld = nRowsHeld;
    // Comes last because GetDC builds the DIB from m_hPixels, m_size and m_nRowsHeld.
    if (GetDC().GetSafeHdc() == nullptr) {
        Release();
        return FALSE;
    }
    return TRUE;
}

std::unique_ptr<Gdiplus::Graphics> ItemDrawSurface::CreateGraphics()
{
    ::GdiFlush();
    // The flush lets earlier GDI drawing land before GDI+ draws over it. The Graphics must be
    // destroyed before Release frees the bitmap it draws on.
    return std::unique_ptr<Gdiplus::Graphics>(Gdiplus::Graphics::FromImage(m_pBitmap.get()));
}

void ItemDrawSurface::BlendRect(const CRect& rc, Gdiplus::ARGB color)
{
    // At alpha 0 the rule would give every byte back unchanged, so the pass is skipped.
    if (((color >> 24) & 0xFF) == 0) return;
    CDuiPixelMap map;
    // Adding 127 rounds to nearest: a colour channel of 100 at alpha 128 over a byte of 51 gives
    // (12800 + 6477 + 127) / 255 = 76.
    MakeWashTable(map, color, TRUE, 127,
                  [](DWORD dwWeighted, DWORD v, DWORD dwInverse) { return (dwWeighted + v * dwInverse + 127) / 255; });
    MapPixels(rc, map);
}

BOOL ItemDrawSurface::ReadPixels(const CRect& rc, std::vector<DWORD>& vecPixels) const
{
    // Refused rather than clipped, so the vector always matches the full rectangle. The caller
    // flushes GDI beforehand, as ItemBackdrop::Draw does.
    if (m_pBits == nullptr || rc.IsRectEmpty() || rc.left < 0 || rc.top < 0 || rc.right > m_size.cx ||
        rc.bottom > m_size.cy)
        return FALSE;
    const int nWidth = rc.Width();
    vecPixels.resize(static_cast<size_t>(nWidth) * rc.Height());
    DWORD* pTarget = vecPixels.data();
    for (int y = rc.top; y < rc.bottom; ++y, pTarget += nWidth) {
        const DWORD* pSource = reinterpret_cast<const DWORD*>(m_pBits) + static_cast<size_t>(y) * m_size.cx + rc.left;
        std::copy(pSource, pSource + nWidth, pTarget);
    }
    return TRUE;
}

BOOL ItemDrawSurface::WritePixels(const CRect& rc, const std::vector<DWORD>& vecPixels)
{
    // Only the pixel count is compared: 20 by 10 would pass for 10 by 20, so the caller must make
    // sure the shape is the same.
    if (m_pBits == nullptr || rc.IsRectEmpty() || rc.left < 0 || rc.top < 0 || rc.right > m_size.cx ||
        rc.bottom > m_size.cy || vecPixels.size() != static_cast<size_t>(rc.Width()) * rc.Height())
        return FALSE;
    ::GdiFlush();  // a fill still pending would land over the copy
    const int nWidth = rc.Width();
    const DWORD* pSource = vecPixels.data();
    for (int y = rc.top; y < rc.bottom; ++y, pSource += nWidth) {
        DWORD* pTarget = reinterpret_cast<DWORD*>(m_pBits) + static_cast<size_t>(y) * m_size.cx + rc.left;
        std::copy(pSource, pSource + nWidth, pTarget);
    }
    return TRUE;
}

void ItemDrawSurface::MapPixels(const CRect& rc, const CDuiPixelMap& map)
{
    CRect rcClip;
    if (m_pBits == nullptr || !rcClip.IntersectRect(rc, CRect(0, 0, m_size.cx, m_size.cy))) return;
    for (int y = rcClip.top; y < rcClip.bottom; ++y)
        map.Map(reinterpret_cast<DWORD*>(m_pBits) + static_cast<size_t>(y) * m_size.cx + rcClip.left, rcClip.Width());
}

void ItemDrawSurface::DrawOver(int x, int y, int nWidth, int nHeight, const DWORD* pPixels)
{
    CRect rcClip;
    if (m_pBits == nullptr || pPixels == nullptr ||
        !rcClip.IntersectRect(CRect(x, y, x + nWidth, y + nHeight), CRect(0, 0, m_size.cx, m_size.cy)))
        return;
    for (int nRow = rcClip.top; nRow < rcClip.bottom; ++nRow) {
        // Skips the source pixels clipped away: with x = -3 the clip starts at 0 and reading
        // starts 3 pixels in. Source rows still advance by the full nWidth.
        const DWORD* pSource = pPixels + static_cast<size_t>(nRow - y) * nWidth + (rcClip.left - x);
        DWORD* pTarget = reinterpret_cast<DWORD*>(m_pBits) + static_cast<size_t>(nRow) * m_size.cx + rcClip.left;
        for (int nColumn = rcClip.left; nColumn < rcClip.right; ++nColumn, ++pSource, ++pTarget) {
            const DWORD dwSource = *pSource;
            const DWORD dwAlpha = dwSource >> 24;
            if (dwAlpha == 0) continue;
            if (dwAlpha == 255) {
                *pTarget = dwSource & 0xFFFFFF;
                continue;
            }
            const DWORD dwTarget = *pTarget;
            const DWORD dwInverse = 255 - dwAlpha;
            // Source channels are multiplied by alpha here, so they must not be premultiplied. A
            // channel of 200 at alpha 128 over 100 gives (25600 + 12700) / 255 = 150. The pixel's
            // top byte ends as 0.
            const DWORD dwBlue = ((dwSource & 0xFF) * dwAlpha + (dwTarget & 0xFF) * dwInverse) / 255;
            const DWORD dwGreen = (((dwSource >> 8) & 0xFF) * dwAlpha + ((dwTarget >> 8) & 0xFF) * dwInverse) / 255;
            const DWORD dwRed = (((dwSource >> 16) & 0xFF) * dwAlpha + ((dwTarget >> 16) & 0xFF) * dwInverse) / 255;
            *pTarget = (dwRed << 16) | (dwGreen << 8) | dwBlue;
        }
    }
}

void ItemDrawSurface::DrawAlphasOver(int x, int y, int nWidth, int nHeight, const BYTE* pAlphas, Gdiplus::ARGB color)
{
    CRect rcClip;
    if (m_pBits == nullptr || pAlphas == nullptr ||
        !rcClip.IntersectRect(CRect(x, y, x + nWidth, y + nHeight), CRect(0, 0, m_size.cx, m_size.cy)))
        return;
    // The colour's own alpha byte is ignored; opacity comes from pAlphas alone, one byte per
    // pixel.
    const DWORD dwColour = color & 0xFFFFFF;
    const DWORD dwBlueBy = color & 0xFF;
    const DWORD dwGreenBy = (color >> 8) & 0xFF;
    const DWORD dwRedBy = (color >> 16) & 0xFF;
    for (int nRow = rcClip.top; nRow < rcClip.bottom; ++nRow) {
        const BYTE* pSource = pAlphas + static_cast<size_t>(nRow - y) * nWidth + (rcClip.left - x);
        DWORD* pTarget = reinterpret_cast<DWORD*>(m_pBits) + static_cast<size_t>(nRow) * m_size.cx + rcClip.left;
        for (int nColumn = rcClip.left; nColumn < rcClip.right; ++nColumn, ++pSource, ++pTarget) {
            const DWORD dwAlpha = *pSource;
            if (dwAlpha == 0) continue;
            if (dwAlpha == 255) {
                *pTarget = dwColour;
                continue;
            }
            const DWORD dwTarget = *pTarget;
            const DWORD dwInverse = 255 - dwAlpha;
            const DWORD dwBlue = (dwBlueBy * dwAlpha + (dwTarget & 0xFF) * dwInverse) / 255;
            const DWORD dwGreen = (dwGreenBy * dwAlpha + ((dwTarget >> 8) & 0xFF) * dwInverse) / 255;
            const DWORD dwRed = (dwRedBy * dwAlpha + ((dwTarget >> 16) & 0xFF) * dwInverse) / 255;
            *pTarget = (dwRed << 16) | (dwGreen << 8) | dwBlue;
        }
    }
}

void ItemDrawSurface::FillOver(const CRect& rc, Gdiplus::ARGB color)
{
    const DWORD dwAlpha = (color >> 24) & 0xFF;
    if (dwAlpha == 0) return;
    // With an inverse of 0 the rule yields the colour itself, so an opaque fill needs no table.
    if (dwAlpha == 255) {
        CRect rcClip;
        if (m_pBits == nullptr || !rcClip.IntersectRect(rc, CRect(0, 0, m_size.cx, m_size.cy))) return;
        for (int y = rcClip.top; y < rcClip.bottom; ++y) {
            DWORD* pPixel = reinterpret_cast<DWORD*>(m_pBits) + static_cast<size_t>(y) * m_size.cx + rcClip.left;
            std::fill(pPixel, pPixel + rcClip.Width(), color & 0xFFFFFF);
        }
        return;
    }
    CDuiPixelMap map;
    // Without rounding the division truncates: the same 100 at alpha 128 over 51 gives 19277 / 255
    // = 75, where BlendRect gives 76.
    MakeWashTable(map, color, FALSE, 0,
                  [](DWORD dwWeighted, DWORD v, DWORD dwInverse) { return (dwWeighted + v * dwInverse) / 255; });
    MapPixels(rc, map);
}

// Gives the look of a crFill background with the source blended over it, without painting the
// fill: the source is copied in, then each pixel is mapped through a table made for that fill and
// alpha. The checks come before the copy, so a refusal by them leaves the pixels untouched.
BOOL ItemDrawSurface::FillAndBlend(const CRect& rc, COLORREF crFill, CDC& dcSource, CPoint ptSource,
                                   int nTransparency)
{
    // An empty rectangle on a prepared surface counts as done.
    if (m_pBits == nullptr || rc.IsRectEmpty()) return rc.IsRectEmpty() && m_pBits != nullptr;
    if (rc.left < 0 || rc.top < 0 || rc.right > m_size.cx || rc.bottom > m_size.cy) return FALSE;
    // AlphaBlend draws nothing when the source rectangle leaves the source bitmap, BitBlt would
    // copy what lies inside: only a memory DC wholly holding it takes this way.
    HDC hSource = dcSource.GetSafeHdc();
    if (hSource == nullptr || ::GetObjectType(hSource) != OBJ_MEMDC) return FALSE;
    BITMAP info = {};
    HGDIOBJ hBitmap = ::GetCurrentObject(hSource, OBJ_BITMAP);
    if (hBitmap == nullptr || ::GetObject(hBitmap, sizeof(info), &info) != sizeof(info) || info.bmBitsPixel != 32 ||
        ptSource.x < 0 || ptSource.y < 0 || ptSource.x + rc.Width() > info.bmWidth ||
        ptSource.y + rc.Height() > info.bmHeight)
        return FALSE;
    const int nRows = rc.Height();
    const BYTE alpha = GetTransitionAlpha(nTransparency, nTransparency, nRows, 0);
    // The table holds a single alpha, so the first and last rows must agree on it.
    if (GetTransitionAlpha(nTransparency, nTransparency, nRows, nRows - 1) != alpha) return FALSE;
    const CDuiPixelMap* pTable = CDuiPixelMap::OfBlendOverFill(GetDC(), crFill, alpha);
    if (pTable == nullptr) return FALSE;
    if (!GetDC().BitBlt(rc.left, rc.top, rc.Width(), nRows, &dcSource, ptSource.x, ptSource.y, SRCCOPY)) return FALSE;
    ::GdiFlush();
    // The flush before this makes the BitBlt land first; a copy still pending would overwrite the
    // mapped pixels with the raw source.
    MapPixels(rc, *pTable);
    return TRUE;
}
