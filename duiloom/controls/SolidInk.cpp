#include "SolidInk.h"

#include <algorithm>

#include "vx/MemoryCanvas.h"

namespace {

// Top-down 32-bit pixels of a column of a DC (any bitmap), through a DIB that only grows.
class ColumnPixels {
public:
    BOOL Read(CDC& dc, int x, int nWidth, int nHeight)
    {
        if (m_canvas.size.cx < nWidth || m_canvas.size.cy < nHeight) {
            const int nNewWidth = (std::max)(static_cast<int>(m_canvas.size.cx), nWidth);
            const int nNewHeight = (std::max)(static_cast<int>(m_canvas.size.cy), nHeight);
            if (!m_canvas.RecreateArgb(&dc, nNewWidth, nNewHeight)) return FALSE;
        }
        m_nWidth = nWidth;
        m_nHeight = nHeight;
        m_canvas.dc.BitBlt(0, 0, nWidth, nHeight, &dc, x, 0, SRCCOPY);
        ::GdiFlush();
        return TRUE;
    }
    void Write(CDC& dc, int x) { dc.BitBlt(x, 0, m_nWidth, m_nHeight, &m_canvas.dc, 0, 0, SRCCOPY); }
    DWORD* Pixels() { return m_canvas.pBits; }
    int Stride() const { return m_canvas.size.cx; }
    // The column's pixels, rows back to back.
    std::vector<DWORD> Copy() const
    {
        std::vector<DWORD> pixels(static_cast<size_t>(m_nWidth) * m_nHeight);
        for (int y = 0; y < m_nHeight; ++y)
            std::copy_n(m_canvas.pBits + static_cast<size_t>(y) * m_canvas.size.cx, m_nWidth,
                        pixels.begin() + static_cast<size_t>(y) * m_nWidth);
        return pixels;
    }

private:
    vx::MemoryCanvas m_canvas;
    int m_nWidth = 0;
    int m_nHeight = 0;
};

// One column canvas for the rebuilds of all controls (UI thread only).
ColumnPixels& SharedColumn()
{
    static ColumnPixels s_column;
    return s_column;
}

// The value a channel takes over `under`: the line from the drawing colour's value through the
// pixel's values over black (lo) and over white (hi).
inline BYTE InkOver(BYTE under, BYTE drawn, BYTE lo, BYTE hi)
{
    if (under > drawn) return static_cast<BYTE>(drawn + (under - drawn) * (hi - drawn) / (255 - drawn));
    if (under < drawn) return static_cast<BYTE>(drawn - (drawn - under) * (drawn - lo) / drawn);
    return under;
}

}  // namespace

void SolidInk::Forget()
{
    m_state = State::None;
    m_ends.clear();
}

void SolidInk::Put(CDC& dcBuffer, int x, int nWidth, int nHeight, COLORREF crDrawn, const Render& render)
{
    if (nWidth <= 0 || nHeight <= 0) return;
    if (m_state == State::Usable) {
        ColumnPixels& column = SharedColumn();
        if (column.Read(dcBuffer, x, nWidth, nHeight)) {
            Blend(column.Pixels(), column.Stride());
            column.Write(dcBuffer, x);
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
    ColumnPixels column;
    if (!column.Read(dcBuffer, x, nWidth, nHeight)) {
        render(dcBuffer, x);
        return FALSE;
    }
    const std::vector<DWORD> under = column.Copy();
    render(dcBuffer, x);
    ::GdiFlush();
    if (!column.Read(dcBuffer, x, nWidth, nHeight)) return FALSE;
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
        if (!column.Read(scratch.dc, 0, nWidth, nHeight)) return FALSE;
        ends[i] = column.Copy();
    }

    m_color[0] = GetBValue(crDrawn);
    m_color[1] = GetGValue(crDrawn);
    m_color[2] = GetRValue(crDrawn);
    int nLeft = nWidth, nTop = nHeight, nRight = -1, nBottom = -1;
    for (int y = 0; y < nHeight; ++y) {
        for (int x0 = 0; x0 < nWidth; ++x0) {
            const size_t i = static_cast<size_t>(y) * nWidth + x0;
            if ((ends[0][i] & 0xFFFFFF) == 0 && (ends[1][i] & 0xFFFFFF) == 0xFFFFFF) continue;  // no ink
            nLeft = (std::min)(nLeft, x0);
            nRight = (std::max)(nRight, x0);
            nTop = (std::min)(nTop, y);
            nBottom = (std::max)(nBottom, y);
        }
    }
    m_rcInk = nRight < 0 ? CRect() : CRect(nLeft, nTop, nRight + 1, nBottom + 1);
    m_ends.assign(static_cast<size_t>(m_rcInk.Width()) * m_rcInk.Height() * 6, 0);
    for (int y = m_rcInk.top; y < m_rcInk.bottom; ++y) {
        for (int x0 = m_rcInk.left; x0 < m_rcInk.right; ++x0) {
            const size_t i = static_cast<size_t>(y) * nWidth + x0;
            BYTE* pEnds = &m_ends[(static_cast<size_t>(y - m_rcInk.top) * m_rcInk.Width() + (x0 - m_rcInk.left)) * 6];
            for (int c = 0; c < 3; ++c) {
                pEnds[2 * c] = static_cast<BYTE>(ends[0][i] >> (8 * c));
                pEnds[2 * c + 1] = static_cast<BYTE>(ends[1][i] >> (8 * c));
            }
        }
    }
    // Only ink that gives back exactly what was just drawn is kept.
    std::vector<DWORD> predicted = under;
    Blend(predicted.data(), nWidth);
    return predicted == drawn;
}

void SolidInk::Blend(DWORD* pPixels, int nStride) const
{
    const BYTE* pEnds = m_ends.data();
    for (int y = m_rcInk.top; y < m_rcInk.bottom; ++y) {
        DWORD* pRow = pPixels + static_cast<size_t>(y) * nStride;
        for (int x = m_rcInk.left; x < m_rcInk.right; ++x, pEnds += 6) {
            // Most pixels of the box are gaps between strokes: over black black, over white white.
            if (pEnds[0] == 0 && pEnds[1] == 255 && pEnds[2] == 0 && pEnds[3] == 255 && pEnds[4] == 0 &&
                pEnds[5] == 255)
                continue;
            const DWORD under = pRow[x];
            DWORD result = under & 0xFF000000;
            for (int c = 0; c < 3; ++c) {
                const BYTE value = InkOver(static_cast<BYTE>(under >> (8 * c)), m_color[c], pEnds[2 * c], pEnds[2 * c + 1]);
                result |= static_cast<DWORD>(value) << (8 * c);
            }
            pRow[x] = result;
        }
    }
}
