// CMenuItem: the strip of looks. Every look of the row (normal, hover, pressed or checked,
// disabled, ...) is rendered once, side by side, over a copy of what lies under the row; the
// row then shows the frame of its state.
#include "MenuItem.h"

#include <algorithm>
#include <memory>

#include "ButtonFace.h"
#include "DlgBase.h"
#include "DuiDraw.h"

namespace {

constexpr int kSeparatorFrames = 1;
constexpr int kPlainFrames = 4;
constexpr int kSelectFrames = 6;
constexpr int kArrowMargin = 6;  // between the arrow and the row's right edge

const Gdiplus::Color kDisabledText(0xFE808080);
const Gdiplus::Color kHighlightedText(0xFEFFFFFF);
const Gdiplus::Color kNormalText(0xFE383838);

Gdiplus::StringAlignment ToStringAlignment(UINT uAlignment, UINT uCenter, UINT uFar)
{
    if (uAlignment == uCenter) return Gdiplus::StringAlignmentCenter;
    if (uAlignment == uFar) return Gdiplus::StringAlignmentFar;
    return Gdiplus::StringAlignmentNear;
}

// Part (nFrame of nFrameWidth) of a picture drawn unscaled at (x, y).
void DrawPictureFrame(Gdiplus::Graphics& graphics, Gdiplus::Image* pImage, int nFrame, int nFrameWidth, int nHeight,
                    int x, int y)
{
    DrawPicture(graphics, pImage, Gdiplus::Rect(x, y, nFrameWidth, nHeight), nFrame * nFrameWidth, 0, nFrameWidth,
                nHeight);
}

}  // namespace

int CMenuItem::GetFrameCount() const
{
    if (m_bSeparator) return kSeparatorFrames;
    return m_bSelect ? kSelectFrames : kPlainFrames;
}

BOOL CMenuItem::ShowsHoverBackground(int nFrame) const
{
    if (m_bSeparator) return FALSE;
    return nFrame == STATE_HOVER || nFrame == STATE_CHECKED_HOVER || (nFrame == STATE_PRESSED && !m_bSelect);
}

Gdiplus::Color CMenuItem::TitleColor(int nFrame, BOOL bSelect)
{
    if (nFrame == STATE_DISABLED) return kDisabledText;
    if (nFrame == STATE_HOVER || nFrame == STATE_CHECKED_HOVER || (nFrame == STATE_PRESSED && !bSelect))
        return kHighlightedText;
    return kNormalText;
}

void CMenuItem::DrawControl(CDC& dc, CRect)
{
    const int nWidth = m_rc.Width(), nHeight = m_rc.Height();
    if (nWidth <= 0 || nHeight <= 0) return;
    const int nFrames = GetFrameCount();
    if (!m_bCacheValid) {
        if (!PrepareDrawBuffer(&dc, nFrames * nWidth, nHeight)) return;
        RenderStrip(dc, nWidth, nHeight, nFrames);
    }
    if (!m_drawBuffer.HasBitmap()) return;
    const int nFrame = std::clamp(m_nState, 0, nFrames - 1);
    dc.BitBlt(m_rc.left, m_rc.top, nWidth, nHeight, &m_drawBuffer.dc, nFrame * nWidth, 0, SRCCOPY);
}

void CMenuItem::RenderStrip(CDC& dc, int nWidth, int nHeight, int nFrames)
{
    CDC& dcStrip = m_drawBuffer.dc;
    // What lies under the row, in every frame, before GDI+ draws over it.
    for (int i = 0; i < nFrames; ++i) dcStrip.BitBlt(i * nWidth, 0, nWidth, nHeight, &dc, m_rc.left, m_rc.top, SRCCOPY);

    Gdiplus::Graphics graphics(dcStrip.GetSafeHdc());
    for (int i = 0; i < nFrames; ++i) {
        const int x0 = i * nWidth;
        if (ShowsHoverBackground(i)) DrawHoverBackground(graphics, x0, nWidth, nHeight);
        if (m_pImage != nullptr) DrawIcon(graphics, i, x0, nWidth, nHeight);
        if (m_bHasSubMenu && m_pArrowImage != nullptr) DrawArrow(graphics, i, x0, nWidth, nHeight);
    }
    if (!m_strTitle.IsEmpty()) DrawTitle(graphics, nFrames, nWidth, nHeight);
}

void CMenuItem::DrawHoverBackground(Gdiplus::Graphics& graphics, int x0, int nWidth, int nHeight) const
{
    const Gdiplus::Rect rcHover(x0 + m_nFrameWidth, 0, nWidth - 2 * m_nFrameWidth, nHeight);
    if (m_pHoverImage == nullptr) {
        Gdiplus::SolidBrush brush(m_clrHover);
        graphics.FillRectangle(&brush, rcHover);
        return;
    }
    DrawPicture(graphics, m_pHoverImage, rcHover, 0, 0, m_sizeHoverImage.cx, m_sizeHoverImage.cy);
}

void CMenuItem::DrawIcon(Gdiplus::Graphics& graphics, int nFrame, int x0, int nWidth, int nHeight) const
{
    const int nImageWidth = static_cast<int>(m_pImage->GetWidth());
    const int nImageHeight = static_cast<int>(m_pImage->GetHeight());
    const int y = (nHeight - nImageHeight) / 2;
    if (m_bSeparator) {
        // The picture tiled along the row.
        Gdiplus::TextureBrush brush(m_pImage);
        brush.TranslateTransform(static_cast<Gdiplus::REAL>(x0), static_cast<Gdiplus::REAL>(y));
        graphics.FillRectangle(&brush, x0, y, nWidth - 2 * m_nFrameWidth, nImageHeight);
        return;
    }
    if (m_bHasSubMenu && m_pArrowImage == nullptr) {
        // Without an arrow picture of the menu the row's own picture is its arrow.
        const int nFrameWidth = nImageWidth / 2;
        DrawPictureFrame(graphics, m_pImage, nFrame % 2, nFrameWidth, nImageHeight, x0 + nWidth - nFrameWidth - kArrowMargin, y);
        return;
    }
    const int nCount = m_bSelect ? kSelectFrames : std::max(m_nImagePicCount, 1);
    const int nFrameWidth = nImageWidth / nCount;
    // A strip with fewer frames than looks shows its first frame in the others.
    const int nImageFrame = nFrame < nCount ? nFrame : 0;
    DrawPictureFrame(graphics, m_pImage, nImageFrame, nFrameWidth, nImageHeight, x0 + (m_nLeft - nFrameWidth) / 2, y);
}

void CMenuItem::DrawArrow(Gdiplus::Graphics& graphics, int nFrame, int x0, int nWidth, int nHeight) const
{
    const int nFrameWidth = m_sizeArrowImage.cx;
    const int nArrowHeight = m_sizeArrowImage.cy;
    DrawPictureFrame(graphics, m_pArrowImage, nFrame % 2, nFrameWidth, nArrowHeight,
                   x0 + nWidth - nFrameWidth - kArrowMargin, (nHeight - nArrowHeight) / 2);
}

void CMenuItem::DrawTitle(Gdiplus::Graphics& graphics, int nFrames, int nWidth, int nHeight) const
{
    // A face the system lacks falls back as the buttons' titles do.
    const std::unique_ptr<Gdiplus::Font> pFont = DuiButtonFace::CreateTitleFont(m_strFont, m_nFontWidth, m_nFontStyle);
    Gdiplus::StringFormat format;
    format.SetAlignment(ToStringAlignment(m_uAlignment, DUI_HALIGN_CENTER, DUI_HALIGN_RIGHT));
    format.SetLineAlignment(ToStringAlignment(m_uVAlignment, DUI_VALIGN_MIDDLE, DUI_VALIGN_BOTTOM));
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    // A title wider than its row ends in an ellipsis, cut as a button's title is, never inside a pair.
    CSize sizeShown;
    const CString strShown =
        DuiButtonFace::FitTitle(*pFont, format, m_strTitle, std::max(nWidth - m_nLeft, 0), sizeShown);
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    for (int i = 0; i < nFrames; ++i) {
        const Gdiplus::RectF rcText(static_cast<Gdiplus::REAL>(i * nWidth + m_nLeft), 0.0f,
                                    static_cast<Gdiplus::REAL>(nWidth - m_nLeft), static_cast<Gdiplus::REAL>(nHeight));
        Gdiplus::SolidBrush brush(TitleColor(i, m_bSelect));
        graphics.DrawString(strShown, strShown.GetLength(), pFont.get(), rcText, &format, &brush);
    }
}
