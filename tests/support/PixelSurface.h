// A 32-bit memory surface standing for a window's back buffer: controls draw into it, tests read
// its pixels back or save it as PNG. Header-only, for the test programs that link the MFC layer.
#pragma once

#include <afxwin.h>

#include <string>
#include <vector>

#include "TestSupport.h"

namespace VxTest {

class PixelSurface {
public:
    // bLikeWindow: a bitmap compatible with the screen, as a window's paint buffer is, instead of
    // a DIB section (controls then make DIB sections too, which GDI+ draws into its own way).
    PixelSurface(int nWidth, int nHeight, COLORREF crFill = RGB(255, 255, 255), bool bLikeWindow = false)
        : m_nWidth(nWidth), m_nHeight(nHeight)
    {
        m_dc.CreateCompatibleDC(nullptr);
        if (bLikeWindow) {
            CClientDC screen(nullptr);
            m_bitmap.CreateCompatibleBitmap(&screen, nWidth, nHeight);
        } else {
            m_bitmap.CreateDIBSection32(nWidth, nHeight);
        }
        m_hOld = m_dc.SelectObject(m_bitmap.GetSafeHandle());
        Clear(crFill);
    }
    ~PixelSurface() { m_dc.SelectObject(m_hOld); }
    PixelSurface(const PixelSurface&) = delete;
    PixelSurface& operator=(const PixelSurface&) = delete;

    CDC& DC() { return m_dc; }
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    void Clear(COLORREF cr = RGB(255, 255, 255)) { m_dc.FillSolidRect(0, 0, m_nWidth, m_nHeight, cr); }
    void Fill(const CRect& rc, COLORREF cr) { m_dc.FillSolidRect(&rc, cr); }
    COLORREF Pixel(int x, int y) { return m_dc.GetPixel(x, y); }

    // Draws the control (its own image, background controls, children) as a window paint would.
    template <typename Control>
    void Paint(Control& control)
    {
        control.Draw(m_dc, CRect(0, 0, m_nWidth, m_nHeight));
    }

    // Pixels of the rectangle for which the predicate holds.
    template <typename Pred>
    int Count(const CRect& rc, Pred pred)
    {
        int n = 0;
        for (int y = rc.top; y < rc.bottom; ++y)
            for (int x = rc.left; x < rc.right; ++x)
                if (pred(Pixel(x, y))) ++n;
        return n;
    }

    // Rows of rc (as offsets from its top) that hold at least one pixel the predicate accepts.
    template <typename Pred>
    std::vector<int> Rows(const CRect& rc, Pred pred)
    {
        std::vector<int> rows;
        for (int y = rc.top; y < rc.bottom; ++y) {
            for (int x = rc.left; x < rc.right; ++x) {
                if (pred(Pixel(x, y))) {
                    rows.push_back(y - rc.top);
                    break;
                }
            }
        }
        return rows;
    }

    VxTest::Capture Capture() const { return VxTest::Capture::FromDC(m_dc.GetSafeHdc(), m_nWidth, m_nHeight); }
    // Saves the picture under OutputDir(); answers the full path or "" on failure.
    std::wstring Save(const std::wstring& name) const { return Capture().SavePng(name); }

private:
    int m_nWidth;
    int m_nHeight;
    CDC m_dc;
    CBitmap m_bitmap;  // owned
    HGDIOBJ m_hOld = nullptr;
};

}  // namespace VxTest
