/*
 * Keeps the last picture of a page in memory and copies it to a window. Resize only drops the
 * buffer; Render allocates it again when the page has changes, and PaintCached repeats the stored
 * picture without asking the page.
 */
#include "RenderGDI.h"

#include <new>

CRenderGDI::~CRenderGDI() { Destroy(); }

bool CRenderGDI::Init(HWND hWnd)
{
    m_hWnd = hWnd;
    RECT rc{};
    ::GetClientRect(hWnd, &rc);
    Resize(rc.right - rc.left, rc.bottom - rc.top);
    return true;
}

void CRenderGDI::Destroy()
{
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<DWORD>().swap(m_vecPixels);
    m_bHasPicture = false;
}

void CRenderGDI::Resize(int nWidth, int nHeight)
{
    // An unchanged size must keep the picture, or PaintCached would have nothing to show until the
    // page changes again.
    if (nWidth == m_nWidth && nHeight == m_nHeight) return;
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    Destroy();
}

bool CRenderGDI::CreateBuffer()
{
    if (m_hWnd == nullptr || m_nWidth <= 0 || m_nHeight <= 0) return false;
    try {
        m_vecPixels.assign(static_cast<size_t>(m_nWidth) * static_cast<size_t>(m_nHeight), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void CRenderGDI::Render(wkeWebView* pWebView)
{
    if (pWebView == nullptr || !pWebView->isDirty()) return;
    if (m_vecPixels.empty() && !CreateBuffer()) return;
    pWebView->paint(m_vecPixels.data(), 0);
    // Set before the DC is fetched: the pixels are valid for PaintCached even if this copy cannot
    // be made.
    m_bHasPicture = true;
    HDC hdc = ::GetDC(m_hWnd);
    if (hdc == nullptr) return;
    CopyTo(hdc);
    ::ReleaseDC(m_hWnd, hdc);
}

BOOL CRenderGDI::PaintCached(HDC hdc) const
{
    if (!m_bHasPicture || m_vecPixels.empty()) return FALSE;
    return CopyTo(hdc);
}

BOOL CRenderGDI::CopyTo(HDC hdc) const
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = m_nWidth;
    info.bmiHeader.biHeight = -m_nHeight;  // top-down, as the page paints
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return ::SetDIBitsToDevice(hdc, 0, 0, static_cast<DWORD>(m_nWidth), static_cast<DWORD>(m_nHeight), 0, 0, 0,
                               static_cast<UINT>(m_nHeight), m_vecPixels.data(), &info, DIB_RGB_COLORS) != 0;
}
