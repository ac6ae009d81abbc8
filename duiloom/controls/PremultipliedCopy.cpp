#include "PremultipliedCopy.h"

void CPremultipliedCopy::Release()
{
    m_canvas.Release();
    m_pSource = nullptr;
}

BOOL CPremultipliedCopy::Prepare(Gdiplus::Image* pImage)
{
    if (pImage != nullptr && pImage == m_pSource && m_canvas.HasBitmap()) return TRUE;
    Release();
    if (pImage == nullptr || pImage->GetType() != Gdiplus::ImageTypeBitmap ||
        pImage->GetPixelFormat() != PixelFormat32bppARGB)
        return FALSE;
    auto* pBitmap = static_cast<Gdiplus::Bitmap*>(pImage);
    const int nWidth = static_cast<int>(pBitmap->GetWidth()), nHeight = static_cast<int>(pBitmap->GetHeight());
    if (!m_canvas.RecreateArgb(nullptr, nWidth, nHeight)) return FALSE;
    Gdiplus::Rect rcAll(0, 0, nWidth, nHeight);
    Gdiplus::BitmapData data = {};
    data.Width = static_cast<UINT>(nWidth);
    data.Height = static_cast<UINT>(nHeight);
    data.Stride = nWidth * 4;
    data.PixelFormat = PixelFormat32bppPARGB;
    data.Scan0 = m_canvas.pBits;
    // GDI+ converts straight into the caller's rows.
    if (pBitmap->LockBits(&rcAll, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeUserInputBuf,
                          PixelFormat32bppPARGB, &data) != Gdiplus::Ok) {
        m_canvas.Release();
        return FALSE;
    }
    pBitmap->UnlockBits(&data);
    ::GdiFlush();
    m_pSource = pImage;
    return TRUE;
}

BOOL CPremultipliedCopy::CanBlendInto(CDC& dcTarget) const
{
    if (!m_canvas.HasBitmap()) return FALSE;
    BITMAP target = {};
    const HGDIOBJ hTarget = ::GetCurrentObject(dcTarget.GetSafeHdc(), OBJ_BITMAP);
    return hTarget != nullptr && ::GetObject(hTarget, sizeof(target), &target) == sizeof(target) &&
                   target.bmBitsPixel == 32
               ? TRUE
               : FALSE;
}

BOOL CPremultipliedCopy::Holds(const CRect& rcSource) const
{
    return m_canvas.HasBitmap() && !rcSource.IsRectEmpty() && rcSource.left >= 0 && rcSource.top >= 0 &&
                   rcSource.right <= m_canvas.size.cx && rcSource.bottom <= m_canvas.size.cy
               ? TRUE
               : FALSE;
}

BOOL CPremultipliedCopy::Blend(CDC& dcTarget, int x, int y, const CRect& rcSource) const
{
    if (!Holds(rcSource)) return FALSE;
    const BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    return ::AlphaBlend(dcTarget.GetSafeHdc(), x, y, rcSource.Width(), rcSource.Height(), m_canvas.dc.GetSafeHdc(),
                        rcSource.left, rcSource.top, rcSource.Width(), rcSource.Height(), blend);
}
