// CDlgPopup: rendering. Every paint renders the whole popup into a fresh 32-bit bitmap and hands
// it to UpdateLayeredWindow, so the background picture's alpha (or the black colour key of a
// popup without one) shapes the window.
#include "DlgPopup.h"

#include "DuiDraw.h"

namespace {

const COLORREF kFrameColor = RGB(0, 147, 209);  // the 1-pixel frame of a popup without a picture
const COLORREF kFillColor = RGB(255, 255, 255);

// GDI leaves the alpha bytes of what it draws at 0. Without per-pixel alpha the system is meant
// to ignore them, but some compositors (Wine's among them) still cut those pixels out.
void MakeOpaque(DWORD* pPixels, int nCount)
{
    if (pPixels == nullptr) return;
    ::GdiFlush();
    for (int i = 0; i < nCount; ++i) pPixels[i] |= 0xFF000000;
}

}  // namespace

BOOL CDlgPopup::OnEraseBkgnd(CDC*) { return TRUE; }

void CDlgPopup::OnPaint()
{
    CPaintDC dc(this);
    Paint(&dc);
}

void CDlgPopup::PaintTo(CDC* pDC)
{
    if (m_bCreated) Paint(pDC);
}

void CDlgPopup::RedrawNow()
{
    if (!m_bCreated || m_hWnd == nullptr) return;
    CClientDC dc(this);
    Paint(&dc);
}

DWORD CDlgPopup::GetLayeredFlags() const
{
    if (!m_bBackAlpha) return 0;
    return m_pImage ? ULW_ALPHA : ULW_COLORKEY;
}

void CDlgPopup::Paint(CDC* pDC)
{
    if (!m_bCreated || m_hWnd == nullptr) return;
    CRect rcClient;
    GetClientRect(&rcClient);
    if (rcClient.IsRectEmpty()) return;

    CDC dcMemory;
    CBitmap bitmap;
    void* pvBits = nullptr;
    if (!dcMemory.CreateCompatibleDC(pDC) || !bitmap.CreateDIBSection32(rcClient.Width(), rcClient.Height(), &pvBits))
        return;
    CBitmap* pOldBitmap = dcMemory.SelectObject(&bitmap);
    dcMemory.SetBkMode(TRANSPARENT);

    DrawBackground(dcMemory, rcClient);
    DrawWindow(dcMemory, rcClient);
    DrawWindowEx(dcMemory, rcClient);
    DrawControls(dcMemory, rcClient);
    const DWORD dwFlags = GetLayeredFlags();
    if (dwFlags != ULW_ALPHA) MakeOpaque(static_cast<DWORD*>(pvBits), rcClient.Width() * rcClient.Height());

    ModifyStyleEx(0, WS_EX_LAYERED);
    CPoint ptDest = rcClient.TopLeft();
    ClientToScreen(&ptDest);
    SIZE size = {rcClient.Width(), rcClient.Height()};
    POINT ptSource = {0, 0};
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, static_cast<BYTE>(m_nTranslucent), AC_SRC_ALPHA};
    ::UpdateLayeredWindow(m_hWnd, pDC->GetSafeHdc(), &ptDest, &size, dcMemory.GetSafeHdc(), &ptSource, 0, &blend,
                          dwFlags);
    dcMemory.SelectObject(pOldBitmap);
}

void CDlgPopup::DrawBackground(CDC& dc, const CRect& rcClient)
{
    if (!m_pImage) {
        dc.FillSolidRect(&rcClient, kFrameColor);
        CRect rcInside = rcClient;
        rcInside.DeflateRect(1, 1);
        dc.FillSolidRect(&rcInside, kFillColor);
        return;
    }
    Gdiplus::Graphics graphics(dc.GetSafeHdc());
    const int nWidth = m_sizeBKImage.cx, nHeight = m_sizeBKImage.cy;
    switch (m_nBackMode) {
    case DUI_POPUP_BACK_FRAME:
        DrawImageFrame(graphics, m_pImage.get(), rcClient, 0, 0, nWidth, nHeight, m_nFrameSize);
        break;
    case DUI_POPUP_BACK_MID:
        DrawImageFrameLTRB(graphics, m_pImage.get(), rcClient, 0, 0, nWidth, nHeight, m_nWLT, m_nHLT, m_nWRB, m_nHRB);
        break;
    default:
        // At its own size: a source rectangle keeps GDI+ from scaling by the picture's DPI.
        graphics.DrawImage(m_pImage.get(), Gdiplus::Rect(0, 0, nWidth, nHeight), 0, 0, nWidth, nHeight,
                           Gdiplus::UnitPixel);
        break;
    }
}

void CDlgPopup::DrawWindow(CDC&, CRect) {}

void CDlgPopup::DrawWindowEx(CDC&, CRect) {}

void CDlgPopup::DrawControls(CDC& dc, const CRect& rcClient)
{
    for (CControlBase* pControl : m_vecArea) pControl->Draw(dc, rcClient);
    for (CControlBase* pControl : m_vecControl) pControl->Draw(dc, rcClient);
}
