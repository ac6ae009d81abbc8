#include "ItemDrawSurface.h"

ItemDrawSurface::~ItemDrawSurface() { Release(); }

void ItemDrawSurface::Release()
{
    m_pBitmap.reset();
    if (m_dc.GetSafeHdc() != nullptr && m_hOldBitmap != nullptr) m_dc.SelectObject(m_hOldBitmap);
    m_hOldBitmap = nullptr;
    m_dc.DeleteDC();
    m_dib.DeleteObject();
    m_pBits = nullptr;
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
    m_pBits = static_cast<BYTE*>(pvBits);
    m_size = CSize(nWidth, nHeight);
    return TRUE;
}

std::unique_ptr<Gdiplus::Graphics> ItemDrawSurface::CreateGraphics()
{
    ::GdiFlush();
    return std::unique_ptr<Gdiplus::Graphics>(Gdiplus::Graphics::FromImage(m_pBitmap.get()));
}

void ItemDrawSurface::BlendRect(const CRect& rc, Gdiplus::ARGB color)
{
    CRect rcClip;
    if (m_pBits == nullptr || !rcClip.IntersectRect(rc, CRect(0, 0, m_size.cx, m_size.cy))) return;
    const UINT uAlpha = (color >> 24) & 0xFF;
    if (uAlpha == 0) return;
    const UINT uInverse = 255 - uAlpha;
    const UINT uBlue = (color & 0xFF) * uAlpha;
    const UINT uGreen = ((color >> 8) & 0xFF) * uAlpha;
    const UINT uRed = ((color >> 16) & 0xFF) * uAlpha;
    for (int y = rcClip.top; y < rcClip.bottom; ++y) {
        BYTE* pPixel = m_pBits + (static_cast<size_t>(y) * m_size.cx + rcClip.left) * 4;
        for (int x = rcClip.left; x < rcClip.right; ++x, pPixel += 4) {
            pPixel[0] = static_cast<BYTE>((uBlue + pPixel[0] * uInverse + 127) / 255);
            pPixel[1] = static_cast<BYTE>((uGreen + pPixel[1] * uInverse + 127) / 255);
            pPixel[2] = static_cast<BYTE>((uRed + pPixel[2] * uInverse + 127) / 255);
        }
    }
}
