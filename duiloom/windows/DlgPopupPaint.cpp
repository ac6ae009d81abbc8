// CDlgPopup: rendering. Every paint renders the whole popup into the cleared 32-bit paint buffer
// (or, after a paint that stopped at its share, the controls that paint left, over what it
// rendered) and hands it to UpdateLayeredWindow, so the background picture's alpha (or the black
// colour key of a popup without one) shapes the window.
#include "DlgPopup.h"

#include "DuiDraw.h"

namespace {

const COLORREF kFrameColor = RGB(0, 147, 209);  // the 1-pixel frame of a popup without a picture
const COLORREF kFillColor = RGB(255, 255, 255);

}  // namespace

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
    // What the popup draws of its own changed: a paint left unfinished starts over.
    MarkChanged(nullptr);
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

    CDC* pBuffer = PrepareArgbPaintBuffer(pDC, rcClient.Size());
    if (pBuffer == nullptr) return;
    // The buffer outlives this paint: whatever the drawing leaves selected or set in it goes
    // with the paint, so every paint starts from a fresh DC's state.
    const int nSavedDC = pBuffer->SaveDC();
    pBuffer->SetBkMode(TRANSPARENT);
    ComposeChanged(rcClient);
    PresentLayered(pDC, rcClient, static_cast<BYTE>(m_nTranslucent), GetLayeredFlags());
    pBuffer->RestoreDC(nSavedDC);
}

void CDlgPopup::DrawUnderControls(CDC& dc, const CRect& rcClient, const CRect&)
{
    DrawBackground(dc, rcClient);
    DrawWindow(dc, rcClient);
    DrawWindowEx(dc, rcClient);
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
        DrawImageFrameLTRB(graphics, m_pImage.get(), rcClient, 0, 0, nWidth, nHeight, m_nFrameWLT, m_nFrameHLT,
                           m_nFrameWRB, m_nFrameHRB);
        break;
    default:
        // At its own size: a source rectangle keeps GDI+ from scaling by the picture's DPI.
        DrawPicture(graphics, m_pImage.get(), Gdiplus::Rect(0, 0, nWidth, nHeight), 0, 0, nWidth, nHeight);
        break;
    }
}

void CDlgPopup::DrawWindow(CDC&, CRect) {}

void CDlgPopup::DrawWindowEx(CDC&, CRect) {}

