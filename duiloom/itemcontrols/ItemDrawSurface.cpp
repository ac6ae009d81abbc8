#include "ItemDrawSurface.h"

#include <algorithm>
#include <array>
#include <map>

#include "DuiDraw.h"

namespace {

// A per-channel mapping of pixels: entry [c][v] is what byte value v of channel c (blue, green,
// red, alpha) becomes, already shifted into the channel's place. Four lookups per pixel beat
// the arithmetic of a blend, and a table can hold what a GDI call makes of each value.
using PixelTable = std::array<std::array<DWORD, 256>, 4>;

// What AlphaBlend with a constant opacity makes of each byte value of a source pixel over a
// pixel FillSolidRect left in the colour.
using BlendTable = PixelTable;

const BlendTable* BlendTableOf(COLORREF crFill, BYTE alpha)
{
    static std::map<std::pair<COLORREF, BYTE>, BlendTable> s_mapTables;
    const auto key = std::make_pair(crFill, alpha);
    auto it = s_mapTables.find(key);
    if (it != s_mapTables.end()) return &it->second;
    // Every byte value at once: source pixel i holds i in each channel.
    CDC dcSource;
    CDC dcTarget;
    CBitmap source;
    CBitmap target;
    void* pvSource = nullptr;
    void* pvTarget = nullptr;
    if (!dcSource.CreateCompatibleDC(nullptr) || !dcTarget.CreateCompatibleDC(nullptr) ||
        !source.CreateDIBSection32(256, 1, &pvSource) || !target.CreateDIBSection32(256, 1, &pvTarget) ||
        pvSource == nullptr || pvTarget == nullptr)
        return nullptr;
    auto* pSource = static_cast<DWORD*>(pvSource);
    for (DWORD i = 0; i < 256; ++i) pSource[i] = i * 0x01010101u;
    HGDIOBJ hOldSource = dcSource.SelectObject(source.GetSafeHandle());
    HGDIOBJ hOldTarget = dcTarget.SelectObject(target.GetSafeHandle());
    dcTarget.FillSolidRect(0, 0, 256, 1, crFill);
    // The call DrawVerticalTransition makes for a run of rows (which skips an opacity of 0).
    if (alpha != 0) {
        const BLENDFUNCTION blend = {AC_SRC_OVER, 0, alpha, 0};
        ::AlphaBlend(dcTarget.GetSafeHdc(), 0, 0, 256, 1, dcSource.GetSafeHdc(), 0, 0, 256, 1, blend);
    }
    ::GdiFlush();
    dcSource.SelectObject(hOldSource);
    dcTarget.SelectObject(hOldTarget);
    BlendTable table;
    const auto* pTarget = static_cast<const BYTE*>(pvTarget);
    for (int i = 0; i < 256; ++i) {
        for (int c = 0; c < 4; ++c) table[c][i] = static_cast<DWORD>(pTarget[4 * i + c]) << (8 * c);
    }
    return &s_mapTables.emplace(key, table).first->second;
}

// Each channel washed over by the colour's channel at the colour's opacity, by the blend rule
// given (its arguments: colour channel x alpha, the byte, 255 - alpha); the alpha byte as rule
// bAlphaKept says: kept, or left 0.
template <typename Rule>
void MakeWashTable(PixelTable& table, Gdiplus::ARGB color, BOOL bAlphaKept, Rule rule)
{
    const DWORD dwAlpha = (color >> 24) & 0xFF;
    const DWORD dwInverse = 255 - dwAlpha;
    for (int c = 0; c < 3; ++c) {
        const DWORD dwWeighted = ((color >> (8 * c)) & 0xFF) * dwAlpha;
        for (DWORD v = 0; v < 256; ++v) table[c][v] = rule(dwWeighted, v, dwInverse) << (8 * c);
    }
    for (DWORD v = 0; v < 256; ++v) table[3][v] = bAlphaKept ? v << 24 : 0;
}

}  // namespace

ItemDrawSurface::~ItemDrawSurface() { Release(); }

void ItemDrawSurface::Release()
{
    m_pBitmap.reset();
    if (m_dc.GetSafeHdc() != nullptr && m_hOldBitmap != nullptr) m_dc.SelectObject(m_hOldBitmap);
    m_hOldBitmap = nullptr;
    m_dc.DeleteDC();
    m_dib.DeleteObject();
    m_pBits = nullptr;
    m_size = CSize(0, 0);
}

BOOL ItemDrawSurface::Prepare(int nWidth, int nHeight)
{
    if (IsReady() && m_size == CSize(nWidth, nHeight)) return TRUE;
    Release();
    if (nWidth <= 0 || nHeight <= 0) return FALSE;
    void* pvBits = nullptr;
    if (!m_dc.CreateCompatibleDC(nullptr) || !m_dib.CreateDIBSection32(nWidth, nHeight, &pvBits) || pvBits == nullptr) {
        Release();
        return FALSE;
    }
    m_hOldBitmap = m_dc.SelectObject(m_dib.GetSafeHandle());
    // Opaque pixels: GDI leaves the alpha bytes 0, which must not read as transparency.
    m_pBitmap = std::make_unique<Gdiplus::Bitmap>(nWidth, nHeight, nWidth * 4, PixelFormat32bppRGB,
                                                  static_cast<BYTE*>(pvBits));
    if (m_pBitmap->GetLastStatus() != Gdiplus::Ok) {
        Release();
        return FALSE;
    }
    m_pBits = static_cast<BYTE*>(pvBits);
    m_size = CSize(nWidth, nHeight);
    return TRUE;
}

std::unique_ptr<Gdiplus::Graphics> ItemDrawSurface::CreateGraphics()
{
    ::GdiFlush();
    return std::unique_ptr<Gdiplus::Graphics>(Gdiplus::Graphics::FromImage(m_pBitmap.get()));
}

void ItemDrawSurface::BlendRect(const CRect& rc, Gdiplus::ARGB color)
{
    if (((color >> 24) & 0xFF) == 0) return;
    PixelTable table;
    MakeWashTable(table, color, TRUE,
                  [](DWORD dwWeighted, DWORD v, DWORD dwInverse) { return (dwWeighted + v * dwInverse + 127) / 255; });
    MapPixels(rc, &table);
}

void ItemDrawSurface::MapPixels(const CRect& rc, const void* pvTable)
{
    CRect rcClip;
    if (m_pBits == nullptr || !rcClip.IntersectRect(rc, CRect(0, 0, m_size.cx, m_size.cy))) return;
    const PixelTable& table = *static_cast<const PixelTable*>(pvTable);
    for (int y = rcClip.top; y < rcClip.bottom; ++y) {
        DWORD* pPixel = reinterpret_cast<DWORD*>(m_pBits) + static_cast<size_t>(y) * m_size.cx + rcClip.left;
        DWORD* const pEnd = pPixel + rcClip.Width();
        for (; pPixel != pEnd; ++pPixel) {
            const DWORD dw = *pPixel;
            *pPixel = table[0][dw & 0xFF] | table[1][(dw >> 8) & 0xFF] | table[2][(dw >> 16) & 0xFF] | table[3][dw >> 24];
        }
    }
}

void ItemDrawSurface::DrawOver(int x, int y, int nWidth, int nHeight, const DWORD* pPixels)
{
    CRect rcClip;
    if (m_pBits == nullptr || pPixels == nullptr ||
        !rcClip.IntersectRect(CRect(x, y, x + nWidth, y + nHeight), CRect(0, 0, m_size.cx, m_size.cy)))
        return;
    for (int nRow = rcClip.top; nRow < rcClip.bottom; ++nRow) {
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
            const DWORD dwBlue = ((dwSource & 0xFF) * dwAlpha + (dwTarget & 0xFF) * dwInverse) / 255;
            const DWORD dwGreen = (((dwSource >> 8) & 0xFF) * dwAlpha + ((dwTarget >> 8) & 0xFF) * dwInverse) / 255;
            const DWORD dwRed = (((dwSource >> 16) & 0xFF) * dwAlpha + ((dwTarget >> 16) & 0xFF) * dwInverse) / 255;
            *pTarget = (dwRed << 16) | (dwGreen << 8) | dwBlue;
        }
    }
}

void ItemDrawSurface::FillOver(const CRect& rc, Gdiplus::ARGB color)
{
    const DWORD dwAlpha = (color >> 24) & 0xFF;
    if (dwAlpha == 0) return;
    if (dwAlpha == 255) {
        CRect rcClip;
        if (m_pBits == nullptr || !rcClip.IntersectRect(rc, CRect(0, 0, m_size.cx, m_size.cy))) return;
        for (int y = rcClip.top; y < rcClip.bottom; ++y) {
            DWORD* pPixel = reinterpret_cast<DWORD*>(m_pBits) + static_cast<size_t>(y) * m_size.cx + rcClip.left;
            std::fill(pPixel, pPixel + rcClip.Width(), color & 0xFFFFFF);
        }
        return;
    }
    PixelTable table;
    MakeWashTable(table, color, FALSE,
                  [](DWORD dwWeighted, DWORD v, DWORD dwInverse) { return (dwWeighted + v * dwInverse) / 255; });
    MapPixels(rc, &table);
}

BOOL ItemDrawSurface::FillAndBlend(const CRect& rc, COLORREF crFill, CDC& dcSource, CPoint ptSource,
                                   int nTransparency)
{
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
    if (GetTransitionAlpha(nTransparency, nTransparency, nRows, nRows - 1) != alpha) return FALSE;
    const BlendTable* pTable = BlendTableOf(crFill, alpha);
    if (pTable == nullptr) return FALSE;
    if (!m_dc.BitBlt(rc.left, rc.top, rc.Width(), nRows, &dcSource, ptSource.x, ptSource.y, SRCCOPY)) return FALSE;
    ::GdiFlush();
    MapPixels(rc, pTable);
    return TRUE;
}
