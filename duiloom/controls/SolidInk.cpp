#include "SolidInk.h"

#include <algorithm>

#include "DuiPixelScratch.h"
#include "vx/MemoryCanvas.h"

namespace {

// n / d truncated towards zero, as the integer division, for |n| < 65536 and 0 < d < 256, from
// the d's magic number ceil(2^32 / d): exact in that range, and a multiplication beats a
// division for each channel of each pixel of ink.
inline int DivideByMagic(int n, ULONGLONG ullMagic)
{
    if (n >= 0) return static_cast<int>((static_cast<ULONGLONG>(n) * ullMagic) >> 32);
    return -static_cast<int>((static_cast<ULONGLONG>(-n) * ullMagic) >> 32);
}

ULONGLONG MagicOf(int nDivisor) { return nDivisor > 0 ? ((1ull << 32) + nDivisor - 1) / nDivisor : 0; }

}  // namespace

// The value a channel takes over `under`: the line from the drawing colour's value through the
// pixel's values over black (lo) and over white (hi).
inline BYTE SolidInk::Channel::Over(BYTE under, BYTE lo, BYTE hi) const
{
    if (under > drawn) return static_cast<BYTE>(drawn + DivideByMagic((under - drawn) * (hi - drawn), ullAboveMagic));
    if (under < drawn) return static_cast<BYTE>(drawn - DivideByMagic((drawn - under) * (drawn - lo), ullBelowMagic));
    return under;
}

void SolidInk::Forget()
{
    m_state = State::None;
    m_pixels.clear();
}

void SolidInk::Put(CDC& dcBuffer, int x, int nWidth, int nHeight, COLORREF crDrawn, const Render& render)
{
    if (nWidth <= 0 || nHeight <= 0) return;
    if (m_state == State::Usable) {
        CDuiPixelScratch& column = CDuiPixelScratch::Shared();
        if (column.Read(dcBuffer, x, 0, nWidth, nHeight)) {
            Blend(column.Row(0), column.Stride());
            column.Write(dcBuffer, x, 0);
            return;
        }
    }
    if (m_state == State::Seen) {
        m_state = Take(dcBuffer, x, nWidth, nHeight, crDrawn, render) ? State::Usable : State::Refused;
        return;
    }
    render(dcBuffer, x);
    if (m_state == State::None) m_state = State::Seen;
}

BOOL SolidInk::Take(CDC& dcBuffer, int x, int nWidth, int nHeight, COLORREF crDrawn, const Render& render)
{
    CDuiPixelScratch column;
    if (!column.Read(dcBuffer, x, 0, nWidth, nHeight)) {
        render(dcBuffer, x);
        return FALSE;
    }
    const std::vector<DWORD> under = column.Copy();
    render(dcBuffer, x);
    ::GdiFlush();
    if (!column.Read(dcBuffer, x, 0, nWidth, nHeight)) return FALSE;
    const std::vector<DWORD> drawn = column.Copy();

    // The same drawing over black and over white, in a buffer like the control's.
    std::vector<DWORD> ends[2];
    const COLORREF crUnder[2] = {RGB(0, 0, 0), RGB(255, 255, 255)};
    for (int i = 0; i < 2; ++i) {
        vx::MemoryCanvas scratch;
        if (!scratch.Recreate(&dcBuffer, nWidth, nHeight)) return FALSE;
        scratch.dc.FillSolidRect(0, 0, nWidth, nHeight, crUnder[i]);
        render(scratch.dc, 0);
        ::GdiFlush();
        if (!column.Read(scratch.dc, 0, 0, nWidth, nHeight)) return FALSE;
        ends[i] = column.Copy();
    }

    const BYTE drawnColor[3] = {GetBValue(crDrawn), GetGValue(crDrawn), GetRValue(crDrawn)};
    for (int c = 0; c < 3; ++c) {
        m_channels[c].drawn = drawnColor[c];
        m_channels[c].ullAboveMagic = MagicOf(255 - drawnColor[c]);
        m_channels[c].ullBelowMagic = MagicOf(drawnColor[c]);
    }
    // Pixels black over black and white over white are gaps between strokes, which keep what
    // lies beneath: only the others are kept.
    m_pixels.clear();
    for (int y = 0; y < nHeight; ++y) {
        for (int x0 = 0; x0 < nWidth; ++x0) {
            const size_t i = static_cast<size_t>(y) * nWidth + x0;
            if ((ends[0][i] & 0xFFFFFF) == 0 && (ends[1][i] & 0xFFFFFF) == 0xFFFFFF) continue;
            InkPixel pixel = {x0, y, {}};
            for (int c = 0; c < 3; ++c) {
                pixel.ends[2 * c] = static_cast<BYTE>(ends[0][i] >> (8 * c));
                pixel.ends[2 * c + 1] = static_cast<BYTE>(ends[1][i] >> (8 * c));
            }
            m_pixels.push_back(pixel);
        }
    }
    // Only ink that gives back exactly what was just drawn is kept.
    std::vector<DWORD> predicted = under;
    Blend(predicted.data(), nWidth);
    return predicted == drawn;
}

void SolidInk::Blend(DWORD* pPixels, int nStride) const
{
    for (const InkPixel& ink : m_pixels) {
        DWORD& pixel = pPixels[static_cast<size_t>(ink.y) * nStride + ink.x];
        const DWORD under = pixel;
        DWORD result = under & 0xFF000000;
        for (int c = 0; c < 3; ++c) {
            const BYTE value = m_channels[c].Over(static_cast<BYTE>(under >> (8 * c)), ink.ends[2 * c], ink.ends[2 * c + 1]);
            result |= static_cast<DWORD>(value) << (8 * c);
        }
        pixel = result;
    }
}
