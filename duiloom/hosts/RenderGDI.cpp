#include "RenderGDI.h"

CRenderGDI::~CRenderGDI() { Destroy(); }

bool CRenderGDI::Init(HWND hWnd)
{
    m_hWnd = hWnd;
    if (m_hMemDC == nullptr) m_hMemDC = ::CreateCompatibleDC(nullptr);
    RECT rc{};
    ::GetClientRect(hWnd, &rc);
    Resize(rc.right - rc.left, rc.bottom - rc.top);
    return true;
}

void CRenderGDI::Destroy()
{
    if (m_hMemDC != nullptr) {
        if (m_hOldBitmap != nullptr) ::SelectObject(m_hMemDC, m_hOldBitmap);
        ::DeleteDC(m_hMemDC);
    }
    if (m_hBitmap != nullptr) ::DeleteObject(m_hBitmap);
    m_hMemDC = nullptr;
    m_hBitmap = nullptr;
    m_hOldBitmap = nullptr;
    m_pPixels = nullptr;
    m_bHasPicture = false;
}

void CRenderGDI::Resize(int nWidth, int nHeight)
{
    if (nWidth == m_nWidth && nHeight == m_nHeight) return;
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    m_pPixels = nullptr;
    m_bHasPicture = false;
}

bool CRenderGDI::CreateBuffer()
{
    if (m_hMemDC == nullptr || m_nWidth <= 0 || m_nHeight <= 0) return false;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = m_nWidth;
    info.bmiHeader.biHeight = -m_nHeight;  // top-down, as the page paints
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pBits = nullptr;
    HBITMAP hBitmap = ::CreateDIBSection(m_hMemDC, &info, DIB_RGB_COLORS, &pBits, nullptr, 0);
    if (hBitmap == nullptr) return false;
    HGDIOBJ hPrevious = ::SelectObject(m_hMemDC, hBitmap);
    if (m_hOldBitmap == nullptr) m_hOldBitmap = hPrevious;
    if (m_hBitmap != nullptr) ::DeleteObject(m_hBitmap);
    m_hBitmap = hBitmap;
    m_pPixels = pBits;
    return true;
}

void CRenderGDI::Render(wkeWebView* pWebView)
{
    if (pWebView == nullptr || !pWebView->isDirty()) return;
    if (m_pPixels == nullptr && !CreateBuffer()) return;
    pWebView->paint(m_pPixels, 0);
    m_bHasPicture = true;
    HDC hdc = ::GetDC(m_hWnd);
    if (hdc == nullptr) return;
    ::BitBlt(hdc, 0, 0, m_nWidth, m_nHeight, m_hMemDC, 0, 0, SRCCOPY);
    ::ReleaseDC(m_hWnd, hdc);
}

BOOL CRenderGDI::PaintCached(HDC hdc) const
{
    if (!m_bHasPicture || m_pPixels == nullptr) return FALSE;
    return ::BitBlt(hdc, 0, 0, m_nWidth, m_nHeight, m_hMemDC, 0, 0, SRCCOPY);
}
