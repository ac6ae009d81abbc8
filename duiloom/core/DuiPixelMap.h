// CDuiPixelMap: a per-channel mapping of 32-bit pixels. Entry [c][v] of its table is what byte
// value v of channel c (blue, green, red, alpha) becomes, already shifted into the channel's
// place. Four lookups per pixel beat the arithmetic of a blend, and a table can hold what a GDI
// call makes of each value: AlphaBlend with one constant opacity blends each channel on its own,
// so where one side of the blend is a solid colour, a table asked of AlphaBlend itself gives
// its very pixels without a call per row (under Wine each call costs 7-8 ns a pixel).
#pragma once

#include <afxwin.h>

#include <array>
#include <vector>

class CDuiPixelMap {
public:
    using Table = std::array<std::array<DWORD, 256>, 4>;

    Table table = {};

    // Once the table is filled: when every entry is Div255(value x factor + addend) of its
    // channel, that rule maps four pixels at a time through SSE2 arithmetic. The rule is only
    // ever taken after it was checked against every entry, so the pixels are the table's
    // either way.
    void TryLinear(const std::array<DWORD, 4>& factor, const std::array<DWORD, 4>& addend);
    // Maps nCount pixels in place.
    void Map(DWORD* pPixels, int nCount) const;
    // Every pixel stays as it is.
    BOOL IsIdentity() const { return m_bIdentity; }

    // What AlphaBlend with the constant opacity (no source alpha) makes of each byte value of
    // destination pixels under a source filled with crWash by FillSolidRect; an opacity of 0
    // leaves them (DrawVerticalTransition skips such rows).
    static const CDuiPixelMap* OfWash(CDC& dcLike, COLORREF crWash, BYTE alpha);
    // ... and of each byte value of source pixels over a destination filled with crFill by
    // FillSolidRect.
    // Both are made once per colour and opacity with bitmaps compatible with dcLike (a memory DC
    // of the target's kind); null when they cannot be, or when a copy through such a bitmap
    // would not keep every byte (the pixels are then not the target's to map).
    static const CDuiPixelMap* OfBlendOverFill(CDC& dcLike, COLORREF crFill, BYTE alpha);
    // OfWash for each opacity of a ramp (one per row), looked up at once; null when any is.
    static const std::vector<const CDuiPixelMap*>* OfWashRamp(CDC& dcLike, COLORREF crWash,
                                                              const std::vector<BYTE>& alphas);

private:
    enum class Side { Destination, Source };
    static const CDuiPixelMap* OfConstantBlend(CDC& dcLike, Side varying, COLORREF crSolid, BYTE alpha);
    // The bitmap selected into dc has 32 bits a pixel; bSection: it is a DIB section.
    static BOOL IsBitmap32(CDC& dc, BOOL& bSection);
    // Fills the table from what the blend made of the values 0..255 in every channel, and the
    // solid's own bytes; tries the rounded linear rules.
    void Take(const BYTE* pBlended, const BYTE* pSolid, Side varying, BYTE alpha);

    BOOL m_bLinear = FALSE;
    BOOL m_bIdentity = FALSE;
    std::array<WORD, 4> m_factor = {};
    std::array<WORD, 4> m_addend = {};
};
