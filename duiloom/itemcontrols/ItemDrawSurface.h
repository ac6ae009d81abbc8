// ItemDrawSurface: the off-screen picture an item control rebuilds its rows into. A 32-bit
// top-down DIB section selected into a memory DC, and a GDI+ bitmap over the same pixels: GDI+
// then draws straight into memory, where a Graphics made from a DC would read back and write
// through the DC around every blended fill, picture and text (many times slower under Wine).
//
// The pixels live in a file mapping of the pagefile, which is no GDI object: the DIB section and
// its DC are made over the mapping only while GDI works on it, and let go of after each paint
// (`ReleaseGdiObjects`). Kept for the control's life they cost two of the process's GDI objects
// per list, grid and tree: three dialogs of a thousand lists held 9,000.
#pragma once

#include <afxwin.h>

#include <gdiplus.h>

#include <memory>
#include <vector>

#include "DuiPixelMap.h"
#include "vx/OwnedHandle.h"

class ItemDrawSurface {
public:
    ItemDrawSurface() = default;
    ~ItemDrawSurface();
    ItemDrawSurface(const ItemDrawSurface&) = delete;
    ItemDrawSurface& operator=(const ItemDrawSurface&) = delete;

    // Makes the surface that size unless it already is; FALSE (and empty) on failure.
    BOOL Prepare(int nWidth, int nHeight);
    void Release();
    BOOL IsReady() const { return m_pBitmap != nullptr; }
    CSize GetSize() const { return m_size; }

    // For GDI work (fills, blends, copies), the DC made over the pixels when first asked for
    // since the last ReleaseGdiObjects (no DC at all when it cannot be made). Flush before
    // GDI+ touches the pixels.
    CDC& GetDC();
    // Lets go of the DC and the DIB section; the pixels stay.
    void ReleaseGdiObjects();
    // A GDI+ drawing object over the pixels; the caller deletes it before GDI reads them.
    std::unique_ptr<Gdiplus::Graphics> CreateGraphics();
    // Washes the colour, by its alpha, over the pixels of the rectangle (clipped to the surface).
    // GDI+ takes several milliseconds for a translucent fill the width of a list under Wine; this
    // works on the pixels directly.
    void BlendRect(const CRect& rc, Gdiplus::ARGB color);
    // Lays straight-alpha ARGB pixels (top-down rows of nWidth) over the surface's with its top
    // left at x, y, clipped to the surface, by the rule GDI+ draws on a surface without alpha
    // with: each channel (source x alpha + surface x (255 - alpha)) / 255 rounded down, and the
    // alpha byte of every pixel touched left 0.
    void DrawOver(int x, int y, int nWidth, int nHeight, const DWORD* pPixels);
    // DrawOver of pixels that all have the colour's red, green and blue, with the alphas given
    // (top-down rows of nWidth bytes).
    void DrawAlphasOver(int x, int y, int nWidth, int nHeight, const BYTE* pAlphas, Gdiplus::ARGB color);
    // What a GDI+ fill of the rectangle with a solid brush of the colour gives (by the rule of
    // DrawOver), without GDI+'s cost per pixel under Wine.
    void FillOver(const CRect& rc, Gdiplus::ARGB color);
    // FillSolidRect of the rectangle with crFill, then DrawVerticalTransition of the source
    // (from ptSource on) over it with one transparency top to bottom, in one pass over the
    // pixels: AlphaBlend through GDI takes milliseconds for a list's area under Wine. The blend of
    // each channel value is looked up in a table made by AlphaBlend itself, so the pixels are
    // the same. FALSE, with nothing drawn, when the source is no memory DC holding the whole
    // source rectangle or the rectangle leaves the surface; the caller draws the slow way.
    BOOL FillAndBlend(const CRect& rc, COLORREF crFill, CDC& dcSource, CPoint ptSource, int nTransparency);

    // The pixels of the rectangle, row after row, into vecPixels; and back. FALSE, with nothing
    // copied, when the rectangle leaves the surface or (writing) the pixels are not its size.
    // GDI's work on the surface must be flushed before reading.
    BOOL ReadPixels(const CRect& rc, std::vector<DWORD>& vecPixels) const;
    BOOL WritePixels(const CRect& rc, const std::vector<DWORD>& vecPixels);

private:
    // Maps every pixel of the rectangle (clipped to the surface).
    void MapPixels(const CRect& rc, const CDuiPixelMap& map);

    vx::KernelHandle m_hPixels;  // owned file mapping holding the pixels
    vx::MappedView m_view;  // owned view of it: m_pBits
    CDC m_dc;  // owned memory DC, while GDI works on the pixels
    CBitmap m_dib;  // owned DIB section over the mapping, selected into m_dc while it exists
    HGDIOBJ m_hOldBitmap = nullptr;
    std::unique_ptr<Gdiplus::Bitmap> m_pBitmap;  // over the pixels, not owning them
    BYTE* m_pBits = nullptr;  // the pixels, top-down, 4 bytes each (blue, green, red, unused)
    CSize m_size;  // as last prepared
    int m_nRowsHeld = 0;  // the DIB's height, up to a quarter more than m_size's
};
