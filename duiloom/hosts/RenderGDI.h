// CRenderGDI: the web view's off-screen renderer. The page paints itself into one 32-bit
// top-down buffer kept for as long as the size stays the same; a render copies it onto the view
// window with one SetDIBitsToDevice, and does nothing while the page reports no changes. The
// buffer is plain memory, not a DIB section in a memory DC: a view holds no GDI object, however
// many views the library keeps.
#pragma once

#include <windows.h>

#include <vector>

#include "wke.h"

class CRenderGDI {
public:
    CRenderGDI() = default;
    virtual ~CRenderGDI();
    CRenderGDI(const CRenderGDI&) = delete;
    CRenderGDI& operator=(const CRenderGDI&) = delete;

    // Keeps the window and takes its client size.
    virtual bool Init(HWND hWnd);
    // Releases the buffer (the renderer itself is embedded in its control).
    virtual void Destroy();
    // A new size drops the pixel buffer; the next render makes one of that size.
    virtual void Resize(int nWidth, int nHeight);
    // When the view has unpainted changes: paint it into the buffer and copy that onto the window.
    virtual void Render(wkeWebView* pWebView);

    // Copies the last rendered pixels onto a DC of the window (its WM_PAINT); FALSE without any.
    BOOL PaintCached(HDC hdc) const;

    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    void* GetPixels() { return m_vecPixels.empty() ? nullptr : m_vecPixels.data(); }

private:
    bool CreateBuffer();
    BOOL CopyTo(HDC hdc) const;

    HWND m_hWnd = nullptr;  // not owned: the view window
    int m_nWidth = 0;
    int m_nHeight = 0;
    std::vector<DWORD> m_vecPixels;  // empty: make the buffer at the next render
    bool m_bHasPicture = false;  // the buffer holds a painted page
};
