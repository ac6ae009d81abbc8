// CRenderGDI: the web view's off-screen renderer. The page paints itself into one 32-bit
// top-down DIB section kept for as long as the size stays the same; a render copies it onto
// the view window with one BitBlt, and does nothing while the page reports no changes.
#pragma once

#include <windows.h>

#include "wke.h"

class CRenderGDI {
public:
    CRenderGDI() = default;
    virtual ~CRenderGDI();
    CRenderGDI(const CRenderGDI&) = delete;
    CRenderGDI& operator=(const CRenderGDI&) = delete;

    // Keeps the window, makes the memory DC and takes the window's client size.
    virtual bool Init(HWND hWnd);
    // Releases the DC and the bitmap (the renderer itself is embedded in its control).
    virtual void Destroy();
    // A new size drops the pixel buffer; the next render makes one of that size.
    virtual void Resize(int nWidth, int nHeight);
    // When the view has unpainted changes: paint it into the buffer and copy that onto the window.
    virtual void Render(wkeWebView* pWebView);

    // Copies the last rendered pixels onto a DC of the window (its WM_PAINT); FALSE without any.
    BOOL PaintCached(HDC hdc) const;

    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    void* GetPixels() const { return m_pPixels; }

private:
    bool CreateBuffer();

    HWND m_hWnd = nullptr;  // not owned: the view window
    HBITMAP m_hBitmap = nullptr;  // owned: the current DIB section
    HDC m_hMemDC = nullptr;  // owned
    HGDIOBJ m_hOldBitmap = nullptr;  // what the DIB replaced in m_hMemDC
    int m_nWidth = 0;
    int m_nHeight = 0;
    void* m_pPixels = nullptr;  // the DIB's bits; null: make a new DIB at the next render
    bool m_bHasPicture = false;  // the buffer holds a painted page
};
