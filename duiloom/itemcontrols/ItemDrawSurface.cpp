#include "ItemDrawSurface.h"

ItemDrawSurface::~ItemDrawSurface() { Release(); }

void ItemDrawSurface::Release()
{
    m_pBitmap.reset();
    if (m_dc.GetSafeHdc() != nullptr && m_hOldBitmap != nullptr) m_dc.SelectObject(m_hOldBitmap);
    m_hOldBitmap = nullptr;
    m_dc.DeleteDC();
    m_dib.DeleteObject();
    m_size = CSize(0, 0);
}

BOOL ItemDrawSurface::Prepare(int nWidth, int nHeight)
{
    if (IsReady() && m_size == CSize(nWidth, nHeight)) return TRUE;
    Release();
    if (nWidth <= 0 || nHeight <= 0) return FALSE;
    void* pvBits = nullptr;
    if (!m_dc.CreateCompatibleDC(nullptr) || !m_dib.CreateDIBSection32(nWidth, nHeight, &pvBits) || pvBits == nullptr) {
        Release();
        return FALSE;
    }
    m_hOldBitmap = m_dc.SelectObject(m_dib.GetSafeHandle());
    // Opaque pixels: GDI leaves the alpha bytes 0, which must not read as transparency.
    m_pBitmap = std::make_unique<Gdiplus::Bitmap>(nWidth, nHeight, nWidth * 4, PixelFormat32bppRGB,
                                                  static_cast<BYTE*>(pvBits));
    if (m_pBitmap->GetLastStatus() != Gdiplus::Ok) {
        Release();
        return FALSE;
    }
    m_size = CSize(nWidth, nHeight);
    return TRUE;
}

std::unique_ptr<Gdiplus::Graphics> ItemDrawSurface::CreateGraphics()
{
    ::GdiFlush();
    return std::unique_ptr<Gdiplus::Graphics>(Gdiplus::Graphics::FromImage(m_pBitmap.get()));
}
