/*
 * Copies a rectangle of a DC into a reusable DIB section, where code changes the pixels directly
 * before Write puts them back. Read sets the width and height that Write and Copy use, so it has
 * to come first, and the next Read replaces what was there.
 */
#include "DuiPixelScratch.h"

#include <algorithm>

CDuiPixelScratch& CDuiPixelScratch::Shared()
{
    static CDuiPixelScratch s_scratch;
    return s_scratch;
}

BOOL CDuiPixelScratch::Holds(CDC& dc, const CRect& rc)
{
    const HDC hDC = dc.GetSafeHdc();
    BITMAP info = {};
    if (hDC == nullptr || ::GetObjectType(hDC) != OBJ_MEMDC ||
        ::GetObjectW(::GetCurrentObject(hDC, OBJ_BITMAP), sizeof(info), &info) != sizeof(info) || info.bmBitsPixel != 32)
        return FALSE;
    POINT corners[2] = {{rc.left, rc.top}, {rc.right, rc.bottom}};
    ::LPtoDP(hDC, corners, 2);
    // Right and bottom are exclusive, so they may equal the bitmap's size. A mapping that mirrors
    // an axis swaps the corners and is refused.
    return corners[0].x >= 0 && corners[0].y >= 0 && corners[0].x <= corners[1].x && corners[0].y <= corners[1].y &&
           corners[1].x <= info.bmWidth && corners[1].y <= info.bmHeight;
}

BOOL CDuiPixelScratch::Read(CDC& dc, int x, int y, int nWidth, int nHeight)
{
    if (nWidth <= 0 || nHeight <= 0) return FALSE;
    if (m_canvas.size.cx < nWidth || m_canvas.size.cy < nHeight) {
        // Each side keeps its larger extent: 300 x 20 followed by a request for 100 x 50 makes 300
        // x 50.
        const int nNewWidth = (std::max)(static_cast<int>(m_canvas.size.cx), nWidth);
        const int nNewHeight = (std::max)(static_cast<int>(m_canvas.size.cy), nHeight);
        if (!m_canvas.RecreateArgb(&dc, nNewWidth, nNewHeight)) return FALSE;
    }
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    m_canvas.dc.BitBlt(0, 0, nWidth, nHeight, &dc, x, y, SRCCOPY);
    ::GdiFlush();
    return TRUE;
}

void CDuiPixelScratch::Write(CDC& dc, int x, int y)
{
    dc.BitBlt(x, y, m_nWidth, m_nHeight, &m_canvas.dc, 0, 0, SRCCOPY);
}

std::vector<DWORD> CDuiPixelScratch::Copy() const
{
    std::vector<DWORD> pixels(static_cast<size_t>(m_nWidth) * m_nHeight);
    // Rows in the canvas lie its full width apart, which may exceed the width read, so each row is
    // copied separately.
    for (int y = 0; y < m_nHeight; ++y)
        std::copy_n(m_canvas.pBits + static_cast<size_t>(y) * m_canvas.size.cx, m_nWidth,
                    pixels.begin() + static_cast<size_t>(y) * m_nWidth);
    return pixels;
}
