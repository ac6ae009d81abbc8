// CDuiTabCtrl: drawing. The strip is rendered into six bands (rows of a horizontal strip,
// columns of a vertical one): normal, hover and selected looks, then a copy of the three made
// before the tab buttons are drawn. A paint copies band 0 and then the hovered and the selected
// tab's boxes from bands 1 and 2. During a page switch the old and the new page slide.
#include "DuiTabCtrl.h"

#include <algorithm>
#include <cstdint>

#include "ButtonFace.h"
#include "DuiDraw.h"
#include "DuiFrameCache.h"

namespace {

constexpr int kBandCount = 3;  // normal, hover, selected

// Maps a control alignment value to GDI+: zero is near (left or top), the two given values are
// centre and far, and anything else keeps the default passed in.
Gdiplus::StringAlignment AlignmentOf(UINT uValue, UINT uCenter, UINT uFar, Gdiplus::StringAlignment defaultValue)
{
    if (uValue == 0) return Gdiplus::StringAlignmentNear;
    if (uValue == uCenter) return Gdiplus::StringAlignmentCenter;
    if (uValue == uFar) return Gdiplus::StringAlignmentFar;
    return defaultValue;
}

}  // namespace

// The font and format every title of one rendering shares.
struct CDuiTabCtrl::TextStyle {
    explicit TextStyle(const CDuiTabCtrl& tab)
        : pFont(DuiButtonFace::CreateTitleFont(tab.m_strFont, tab.m_nFontWidth, tab.m_nFontStyle))
    {
        // The format's own alignment is handed in as the default, so an unknown flag leaves it
        // unchanged.
        format.SetAlignment(
            AlignmentOf(tab.m_uAlignment, DUI_HALIGN_CENTER, DUI_HALIGN_RIGHT, format.GetAlignment()));
        format.SetLineAlignment(
            AlignmentOf(tab.m_uVAlignment, DUI_VALIGN_MIDDLE, DUI_VALIGN_BOTTOM, format.GetLineAlignment()));
        // Titles stay on one line; RenderTitle shortens them to the box width instead of letting
        // them wrap.
        format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    }

    std::unique_ptr<Gdiplus::Font> pFont;
    Gdiplus::StringFormat format;
};

// Tries the cheapest way first: keep the strip, then redraw the tabs whose hover or selection
// changed, then render everything. If even the last fails, nothing is painted.
void CDuiTabCtrl::DrawControl(CDC& dc, CRect)
{
    const BOOL bColumns = m_nTabType == TAB_VERTICAL ? TRUE : FALSE;
    const int nBand = bColumns ? m_nTabCtrlWidth : m_nTabCtrlHeight;
    const CSize sizeBand = bColumns ? CSize(nBand, m_rc.Height()) : CSize(m_rc.Width(), nBand);
    // A strip without a thickness or a control without an extent would ask for an empty bitmap.
    if (sizeBand.cx <= 0 || sizeBand.cy <= 0) return;
    if (!IsStripCurrent(nBand, bColumns) && !RenderChangedTabs(dc, nBand, bColumns) &&
        !RenderBands(dc, nBand, bColumns))
        return;
    // Done at each paint, even with a current strip, because IsStripCurrent does not look at the
    // button states.
    RenderTabButtons(m_drawBuffer.dc, nBand, bColumns);
    ComposeStrip(dc, nBand, bColumns);
}

// ---- The strip ---------------------------------------------------------------------------------

CSize CDuiTabCtrl::StripSize(int nBand, BOOL bColumns) const
{
    // Twice three bands. A horizontal strip 400 wide and 30 high needs 400 x 180: rows 0 to 89
    // carry the tab buttons, rows 90 to 179 are the copy without them. A vertical strip puts the
    // bands side by side instead.
    return bColumns ? CSize(2 * kBandCount * nBand, m_rc.Height()) : CSize(m_rc.Width(), 2 * kBandCount * nBand);
}

// The layout stamp is not compared here. A change of titles, boxes, fonts or images therefore
// shows only after m_bCacheValid has been cleared.
BOOL CDuiTabCtrl::IsStripCurrent(int nBand, BOOL bColumns) const
{
    // A paint of the pages below leaves the strip as it was: only a stale image is rendered
    // again, or one whose titles took their colours from another hover or selection.
    return m_bCacheValid && m_drawBuffer.HasBitmap() && m_drawBuffer.size == StripSize(nBand, bColumns) &&
           m_nRenderedHover == m_nHoverItem && m_nRenderedSelected == m_nSelectedItem;
}

// Renders all three looks from scratch and then the copy without buttons. FALSE means the draw
// buffer could not be prepared, and the rendered indexes then stay as they were.
BOOL CDuiTabCtrl::RenderBands(CDC& dc, int nBand, BOOL bColumns)
{
    const CSize sizeStrip = StripSize(nBand, bColumns);
    if (!PrepareDrawBuffer(&dc, sizeStrip.cx, sizeStrip.cy)) return FALSE;
    // Records what this rendering shows, for IsStripCurrent and RenderChangedTabs to compare with
    // later.
    m_nRenderedHover = m_nHoverItem;
    m_nRenderedSelected = m_nSelectedItem;
    m_uRenderedLayout = StripLayoutStamp();
    const CSize sizeBand = bColumns ? CSize(nBand, sizeStrip.cy) : CSize(sizeStrip.cx, nBand);
    CDC& dcCache = m_drawBuffer.dc;
    {
        // The block ends the Graphics object before the bands are copied below. GDI+ may hold
        // drawing back, and a GDI copy made earlier could miss part of it.
        Gdiplus::Graphics graphics(dcCache.GetSafeHdc());
        graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
        const TextStyle text(*this);
        for (int s = 0; s < kBandCount; ++s) {
            const CPoint ptBand = bColumns ? CPoint(s * nBand, 0) : CPoint(0, s * nBand);
            // Each band starts from what already lies under the strip in the target, so
            // transparent pictures and the text edges blend with the real background.
            dcCache.BitBlt(ptBand.x, ptBand.y, sizeBand.cx, sizeBand.cy, &dc, m_rc.left, m_rc.top, SRCCOPY);
            // Drawing walks along the tabs from the paddings, advancing by box and separator
            // sizes. It has to agree with the boxes of the layout, since ComposeStrip cuts the
            // hovered and selected tabs out by item.rc.
            int x = ptBand.x + m_nLeftPading;
            int y = ptBand.y + m_nTopPading;
            const CPoint ptBandEnd = ptBand + CPoint(sizeBand.cx, sizeBand.cy);
            for (int i = 0; i < GetTabCount(); ++i) {
                const TabItem& item = m_vecItem[i];
                // A hidden tab is skipped whole, so it leaves neither a gap nor a separator.
                if (!item.bVisible) continue;
                // Tabs past the band's end show nowhere: drawing 3,000 of them took 4.3 s.
                if (bColumns ? y >= ptBandEnd.y : x >= ptBandEnd.x) break;
                RenderTab(graphics, text, i, s, x, y);
                (bColumns ? y : x) += bColumns ? item.rc.Height() : item.rc.Width();
                // Separators stand between tabs, so the last tab in the list gets none.
                if (i == GetTabCount() - 1 || !m_sepImage.pImage) continue;
                if (bColumns) {
                    DrawPicture(graphics, m_sepImage.pImage.get(),
                                Gdiplus::Rect(x, y, item.rc.Width(), m_sepImage.nHeight));
                    y += m_sepImage.nHeight;
                } else {
                    DrawPicture(graphics, m_sepImage.pImage.get(),
                                Gdiplus::Rect(x, y, m_sepImage.nFrameWidth, item.rc.Height()));
                    x += m_sepImage.nFrameWidth;
                }
            }
        }
    }
    // The second three bands keep the strip without tab buttons.
    const CPoint ptCopy = bColumns ? CPoint(kBandCount * nBand, 0) : CPoint(0, kBandCount * nBand);
    // With a band of 30 in a horizontal strip, rows 0 to 89 are copied to rows 90 to 179.
    dcCache.BitBlt(ptCopy.x, ptCopy.y, sizeStrip.cx - ptCopy.x, sizeStrip.cy - ptCopy.y, &dcCache, 0, 0, SRCCOPY);
    return TRUE;
}

size_t CDuiTabCtrl::StripLayoutStamp() const
{
    // What the rendered strip shows besides the hover and selection: the tabs, their boxes,
    // titles and pictures.
    size_t uStamp = 14695981039346656037ull & SIZE_MAX;
    // Each value is XORed in and the result multiplied, so order counts: two tabs that swap titles
    // give another stamp, barring a collision. The masks cut the constants to the width of size_t.
    auto mix = [&uStamp](size_t uValue) { uStamp = (uStamp ^ uValue) * (1099511628211ull & SIZE_MAX); };
    for (const TabItem& item : m_vecItem) {
        mix(item.bVisible ? 1 : 0);
        mix(static_cast<size_t>(item.rc.left) ^ (static_cast<size_t>(item.rc.top) << 16));
        mix(static_cast<size_t>(item.rc.right) ^ (static_cast<size_t>(item.rc.bottom) << 16));
        // The picture counts by its address, not its pixels. The control's font, colours and
        // shared images are not part of the stamp at all.
        mix(reinterpret_cast<size_t>(item.pImage.get()));
        mix(static_cast<size_t>(item.nImageIndex + 1));
        for (int i = 0; i < item.strTitle.GetLength(); ++i) mix(static_cast<size_t>(item.strTitle[i]));
    }
    return uStamp;
}

// A new hover or selection changes only the titles and hover faces of the tabs it leaves and
// reaches: those boxes are rendered again in every band, the others kept.
BOOL CDuiTabCtrl::RenderChangedTabs(CDC& dc, int nBand, BOOL bColumns)
{
    // The buffer must still be valid and of the right size, because the boxes that do not change
    // are kept from it.
    if (!m_bCacheValid || !m_drawBuffer.HasBitmap() || m_drawBuffer.size != StripSize(nBand, bColumns)) return FALSE;
    // Indexes start at -2 for "not rendered yet", while -1 is a real state with no hover or no
    // selection. A differing stamp means tabs moved or changed, which calls for RenderBands.
    if (m_nRenderedHover < -1 || m_nRenderedSelected < -1 || m_uRenderedLayout != StripLayoutStamp()) return FALSE;
    // Old and new hover, old and new selection. When the hover goes from tab 2 to tab 3 with tab 0
    // selected, this is 2, 3, 0, 0.
    const int anChanged[4] = {m_nRenderedHover, m_nHoverItem, m_nRenderedSelected, m_nSelectedItem};
    const CPoint ptCopy = bColumns ? CPoint(kBandCount * nBand, 0) : CPoint(0, kBandCount * nBand);
    CDC& dcCache = m_drawBuffer.dc;
    {
        Gdiplus::Graphics graphics(dcCache.GetSafeHdc());
        graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
        const TextStyle text(*this);
        for (int k = 0; k < 4; ++k) {
            const int nIndex = anChanged[k];
            // The count looks at the entries before this one, so the second 0 of such a list is
            // skipped and three tabs are drawn, not four.
            if (!IsIndex(nIndex) || !m_vecItem[nIndex].bVisible || std::count(anChanged, anChanged + k, nIndex) > 0)
                continue;
            const CRect& rc = m_vecItem[nIndex].rc;
            const CSize sizeBox = bColumns ? CSize(m_nTabCtrlWidth, rc.Height()) : CSize(rc.Width(), m_nTabCtrlHeight);
            // TitleColor goes by the tab's index and not by the band, so a new hover changes the
            // title in all three bands.
            for (int s = 0; s < kBandCount; ++s) {
                // The box is made relative to the control and moved into band s. With the
                // control's left at 10, a tab at 110 and bands of 30, band 2 of a horizontal strip
                // has it at x 100, 60 rows below its place in band 0.
                const int x = rc.left - m_rc.left + (bColumns ? s * nBand : 0);
                const int y = rc.top - m_rc.top + (bColumns ? 0 : s * nBand);
                // The background is put back first; otherwise the new title would be drawn over
                // the old one.
                dcCache.BitBlt(x, y, sizeBox.cx, sizeBox.cy, &dc, rc.left, rc.top, SRCCOPY);
                RenderTab(graphics, text, nIndex, s, x, y);
                // GDI+ has to finish before the GDI copy that follows reads these pixels.
                graphics.Flush(Gdiplus::FlushIntentionSync);
                // The copy without tab buttons follows.
                dcCache.BitBlt(x + ptCopy.x, y + ptCopy.y, sizeBox.cx, sizeBox.cy, &dcCache, x, y, SRCCOPY);
            }
        }
    }
    m_nRenderedHover = m_nHoverItem;
    m_nRenderedSelected = m_nSelectedItem;
    return TRUE;
}

// Draws one tab in one look, from back to front: picture, hover face, title. nState is the band: 0
// normal, 1 hover, 2 selected.
void CDuiTabCtrl::RenderTab(Gdiplus::Graphics& graphics, const TextStyle& text, int nIndex, int nState, int x, int y)
{
    // Not const, because RenderTitle notes in the record whether the title was cut off.
    TabItem& item = m_vecItem[nIndex];
    const BOOL bHorizontal = m_nTabType == TAB_HORIZONTAL;
    const CSize sizeBox = bHorizontal ? CSize(m_nTabItemWidth, m_nTabCtrlHeight) : CSize(m_nTabCtrlWidth, m_nTabItemHeight);
    RenderTabImage(graphics, item, nState, x, y, sizeBox);

    // Band 0 gets no face. Bands 1 and 2 take the first and the second frame: with frames 60 wide,
    // the source starts at 0 or at 60.
    if (nState > 0 && m_hoverImage.pImage) {
        const int nHoverWidth = m_hoverImage.nFrameWidth;
        const int nHoverHeight = m_hoverImage.nHeight;
        // The face is centred along the strip. One larger than the tab starts at the tab's edge
        // instead of reaching back over the tab before it.
        const int hx = bHorizontal ? x + std::max(0, (item.rc.Width() - nHoverWidth) / 2) : x;
        const int hy = bHorizontal ? y : y + std::max(0, (item.rc.Height() - nHoverHeight) / 2);
        DrawPicture(graphics, m_hoverImage.pImage.get(), Gdiplus::Rect(hx, hy, nHoverWidth, nHoverHeight),
                    (nState - 1) * nHoverWidth, 0, nHoverWidth, nHoverHeight);
    }
    if (item.strTitle.IsEmpty()) return;

    // The tab button takes its room from the title: width at the right in a horizontal strip,
    // height at the bottom in a vertical one.
    const int nButtonWidth = m_tabBtnImage.pImage ? m_tabBtnImage.nFrameWidth : 0;
    const int nButtonHeight = m_tabBtnImage.pImage ? m_tabBtnImage.nHeight : 0;
    CRect rcTitle;
    if (bHorizontal) {
        // The title sits under the image, or over it when the strip has no room below.
        rcTitle.SetRect(x, y + item.nFrameHeight + 1, x + item.rc.Width() - nButtonWidth, y + m_nTabCtrlHeight);
        // With a picture 24 high, a strip of 44 leaves the title rows 25 to 43. A strip of 24
        // leaves none, so the title gets the full height and lies over the picture.
        if (m_nTabCtrlHeight <= item.nFrameHeight) rcTitle.top = y;
    } else {
        rcTitle.SetRect(x + item.nFrameWidth + 1, y, x + m_nTabCtrlWidth, y + item.rc.Height() - nButtonHeight);
        if (m_nTabCtrlWidth <= item.nFrameWidth) rcTitle.left = x;
    }
    const Gdiplus::RectF rcLayout(static_cast<Gdiplus::REAL>(rcTitle.left), static_cast<Gdiplus::REAL>(rcTitle.top),
                                  static_cast<Gdiplus::REAL>(rcTitle.Width()), static_cast<Gdiplus::REAL>(rcTitle.Height()));
    RenderTitle(graphics, text, item, nIndex, rcLayout);
}

// Picks the tab's picture by priority: its own image first, then the control's strip image, else
// nothing.
void CDuiTabCtrl::RenderTabImage(Gdiplus::Graphics& graphics, const TabItem& item, int nState, int x, int y,
                                 const CSize& sizeBox)
{
    const int nFrameWidth = item.nFrameWidth;
    const int nFrameHeight = item.nFrameHeight;
    CPoint offset = GetAlignOffset(sizeBox, CSize(nFrameWidth, nFrameHeight), GetHAlignFlags(m_uAlignment),
                                   GetVAlignFlags(m_uVAlignment));
    // With a title the image keeps to the top (row) or the left (column) of its box.
    if (!item.strTitle.IsEmpty()) {
        if (m_nTabType == TAB_HORIZONTAL) {
            offset.y = 0;
        } else {
            offset.x = 0;
        }
    }
    const Gdiplus::Rect rcImage(x + offset.x, y + offset.y, nFrameWidth, nFrameHeight);

    if (item.pImage != nullptr) {
        // The look chooses the frame, limited to the last one there is. With two frames, hover and
        // selected both show frame 1; with a single frame all three looks are the same.
        const int nFrame = item.nImageCount <= 1 ? 0 : std::min(nState, item.nImageCount - 1);
        DrawPicture(graphics, item.pImage.get(), rcImage, nFrame * nFrameWidth, 0, nFrameWidth, nFrameHeight);
        return;
    }
    if (item.nImageIndex == -1 || m_pImage == nullptr) return;
    if (m_nImageMode == IMAGE_MODE_NORMAL) {
        // The frame comes from the tab's index here, so the picture is the same in all three
        // bands.
        DrawPicture(graphics, m_pImage, rcImage, item.nImageIndex * nFrameWidth, 0, nFrameWidth, nFrameHeight);
    } else if (m_nImageMode == IMAGE_MODE_MID) {
        // In this mode the frame follows the look and is stretched over the whole box as nine
        // parts. The tab's image index merely has to differ from -1.
        const CRect rcBox(x, y, x + sizeBox.cx, y + sizeBox.cy);
        SkinFrameCache().Draw(graphics, m_pImageHolder, rcBox, nState * m_sizeImage.cx, 0, m_sizeImage.cx,
                              m_sizeImage.cy, m_nWLT, m_nHLT, m_nWRB, m_nHRB);
    }
}

void CDuiTabCtrl::RenderTitle(Gdiplus::Graphics& graphics, const TextStyle& text, TabItem& item, int nIndex,
                              const Gdiplus::RectF& rcTitle)
{
    // A title cut off by its box ends in "…" and becomes the tab's tooltip.
    Gdiplus::StringFormat measureFormat;
    DuiButtonFace::InitTitleFormat(measureFormat);
    CSize sizeShown;
    const CString strShown = DuiButtonFace::FitTitle(*text.pFont, measureFormat, item.strTitle,
                                                     static_cast<int>(rcTitle.Width), sizeShown);
    // Set again at each rendering of the title. TooltipOf reads it, so the tooltip follows the
    // width the title last had.
    item.bTitleTip = strShown != item.strTitle ? TRUE : FALSE;
    DuiButtonFace::CountLaidOut(strShown.GetLength());
    Gdiplus::SolidBrush brush{Gdiplus::Color(TitleColor(nIndex))};
    graphics.DrawString(strShown, strShown.GetLength(), text.pFont.get(), rcTitle, &text.format, &brush);
}

// The hover colour is tested first and zero means unset. The value includes alpha, so opaque black
// still counts as a colour while fully transparent black does not.
Gdiplus::ARGB CDuiTabCtrl::TitleColor(int nIndex) const
{
    if (nIndex == m_nHoverItem && m_clrTextHover.GetValue() != 0) return m_clrTextHover.GetValue();
    if (nIndex == m_nSelectedItem && m_clrTextPush.GetValue() != 0) return m_clrTextPush.GetValue();
    return m_clrText.GetValue();
}

void CDuiTabCtrl::RenderTabButtons(CDC& dcCache, int nBand, BOOL bColumns)
{
    if (!m_tabBtnImage.pImage || !m_drawBuffer.HasBitmap()) return;
    // Start again from the copy without buttons, so the states drawn before do not show.
    const CSize sizeThree = bColumns ? CSize(kBandCount * nBand, m_drawBuffer.size.cy)
                                     : CSize(m_drawBuffer.size.cx, kBandCount * nBand);
    // With bands of 30 in a horizontal strip, rows 90 to 179 go back over rows 0 to 89.
    dcCache.BitBlt(0, 0, sizeThree.cx, sizeThree.cy, &dcCache, bColumns ? kBandCount * nBand : 0,
                   bColumns ? 0 : kBandCount * nBand, SRCCOPY);

    const int nWidth = m_tabBtnImage.nFrameWidth;
    const int nHeight = m_tabBtnImage.nHeight;
    Gdiplus::Graphics graphics(dcCache.GetSafeHdc());
    // All three bands get the buttons, because ComposeStrip may take a tab's box from any of them.
    for (int s = 0; s < kBandCount; ++s) {
        for (const TabItem& item : m_vecItem) {
            // The state selects the source frame, so it is held to the range of known states.
            const int nState = std::clamp<int>(item.nButtonState, BUTTON_NORMAL, BUTTON_PRESSED);
            // The button's box is already relative to the control, as a band is, so only the
            // band's offset is added.
            const int x = item.rcButton.left + (bColumns ? s * nBand : 0);
            const int y = item.rcButton.top + (bColumns ? 0 : s * nBand);
            DrawPicture(graphics, m_tabBtnImage.pImage.get(), Gdiplus::Rect(x, y, nWidth, nHeight), nState * nWidth, 0,
                        nWidth, nHeight);
        }
    }
}

// Puts the strip together on the target: the whole normal band, then one box each from the hover
// and selected bands.
void CDuiTabCtrl::ComposeStrip(CDC& dc, int nBand, BOOL bColumns)
{
    if (!m_drawBuffer.HasBitmap()) return;
    CDC& dcCache = m_drawBuffer.dc;
    const CSize sizeBand = bColumns ? CSize(nBand, m_rc.Height()) : CSize(m_rc.Width(), nBand);
    dc.BitBlt(m_rc.left, m_rc.top, sizeBand.cx, sizeBand.cy, &dcCache, 0, 0, SRCCOPY);
    // The selected tab comes last, over the hovered one.
    const int anItems[2] = {m_nHoverItem, m_nSelectedItem};
    for (int nLook = 1; nLook <= 2; ++nLook) {
        const int nIndex = anItems[nLook - 1];
        if (!IsIndex(nIndex)) continue;
        const CRect& rc = m_vecItem[nIndex].rc;
        // A hidden tab can still be the hovered or selected index; its empty box has nothing to
        // copy.
        if (rc.IsRectEmpty()) continue;
        // The source is the tab's place in band nLook. With the control at (10, 20), bands of 30
        // and the selected tab at (110, 20) in a horizontal strip, the copy reads from (100, 60).
        const int xSrc = rc.left - m_rc.left + (bColumns ? nLook * nBand : 0);
        const int ySrc = rc.top - m_rc.top + (bColumns ? 0 : nLook * nBand);
        dc.BitBlt(rc.left, rc.top, rc.Width(), rc.Height(), &dcCache, xSrc, ySrc, SRCCOPY);
    }
}

// ---- The page switch ---------------------------------------------------------------------------

BOOL CDuiTabCtrl::DrawChildren(CDC& dc, CRect rcUpdate)
{
    // The slide replaces the normal drawing of the children until OnTimerTick or a new selection
    // clears the flag.
    if (!m_bAnimationRunning) return CControlBaseFont::DrawChildren(dc, rcUpdate);
    return DrawSlide(dc, rcUpdate);
}

BOOL CDuiTabCtrl::DrawSlide(CDC& dc, CRect rcUpdate)
{
    if (!IsIndex(m_nPreviousItem) || !IsIndex(m_nSelectedItem)) return FALSE;
    CControlBase* pOld = PageOf(m_nPreviousItem);
    CControlBase* pNew = PageOf(m_nSelectedItem);
    DrawBuffer bufferOld;
    DrawBuffer bufferNew;
    // The buffers reach from the window's origin to the control's far corner, so the pages can
    // draw at their usual window coordinates without a shift.
    if (pOld == nullptr || pNew == nullptr || !bufferOld.Recreate(&dc, m_rc.right, m_rc.bottom) ||
        !bufferNew.Recreate(&dc, m_rc.right, m_rc.bottom))
        return CControlBaseFont::DrawChildren(dc, rcUpdate);  // nothing that could slide
    // Both pages slide over what lies under the control.
    bufferOld.dc.BitBlt(m_rc.left, m_rc.top, m_rc.Width(), m_rc.Height(), &dc, m_rc.left, m_rc.top, SRCCOPY);
    bufferNew.dc.BitBlt(m_rc.left, m_rc.top, m_rc.Width(), m_rc.Height(), &dc, m_rc.left, m_rc.top, SRCCOPY);

    // ShowPagesOfSelection has already hidden the old page, so it is made visible just for this
    // drawing.
    pOld->SetVisible(TRUE);
    pNew->SetVisible(FALSE);
    pOld->Draw(bufferOld.dc, rcUpdate);
    const CRect rcOld = pOld->GetRect();
    // The old page goes to the target before its buffer is released. The new page then fills the
    // part it has left free.
    BlitOldPage(dc, bufferOld.dc, rcOld);
    bufferOld.Release();

    // This also restores the states that belong to the selection: new page visible, old page
    // hidden. Leaving them swapped would show the wrong page once the slide ends.
    pOld->SetVisible(FALSE);
    pNew->SetVisible(TRUE);
    pNew->Draw(bufferNew.dc, rcUpdate);
    BlitNewPage(dc, bufferNew.dc, rcOld, pNew->GetRect());
    return TRUE;
}

// Copies the part of the old page that is still in view. With a width of 300 and an offset of 90,
// its columns 90 to 299 land at 0 to 209; with -90, columns 0 to 209 land at 90 to 299. The tick
// that reaches the full extent ends the slide, so some width is left while the control keeps its
// size.
void CDuiTabCtrl::BlitOldPage(CDC& dc, CDC& dcOld, const CRect& rcPage) const
{
    const CRect& rc = m_rc;
    if (m_nTabType == TAB_HORIZONTAL) {
        const int d = m_nAnimateOffsetX;
        // Measured from the page's top to the control's bottom, so the strip above the page does
        // not move.
        const int nHeight = rc.bottom - rcPage.top;
        if (d > 0) {
            dc.BitBlt(rc.left, rcPage.top, rc.Width() - d, nHeight, &dcOld, rc.left + d, rcPage.top, SRCCOPY);
        } else {
            dc.BitBlt(rc.left - d, rcPage.top, rc.Width() + d, nHeight, &dcOld, rc.left, rcPage.top, SRCCOPY);
        }
        return;
    }
    const int d = m_nAnimateOffsetY;
    const int nWidth = rc.right - rcPage.left;
    if (d > 0) {
        dc.BitBlt(rcPage.left, rc.top, nWidth, rc.Height() - d, &dcOld, rcPage.left, rc.top + d, SRCCOPY);
    } else {
        dc.BitBlt(rcPage.left, rc.top - d, nWidth, rc.Height() + d, &dcOld, rcPage.left, rc.top, SRCCOPY);
    }
}

// Fills what BlitOldPage leaves free. With a width of 300 and an offset of 90, columns 0 to 89 of
// the new page land at 210 to 299; with -90, columns 210 to 299 land at 0 to 89. At offset 0
// nothing of it shows yet.
void CDuiTabCtrl::BlitNewPage(CDC& dc, CDC& dcNew, const CRect& rcOldPage, const CRect& rcNewPage) const
{
    const CRect& rc = m_rc;
    if (m_nTabType == TAB_HORIZONTAL) {
        // Enters from the right while the offset grows, from the left while it shrinks.
        const int d = m_nAnimateOffsetX;
        const int nHeight = rc.bottom - rcNewPage.top;
        if (d > 0) {
            dc.BitBlt(rc.left + rc.Width() - d, rcNewPage.top, d, nHeight, &dcNew, rc.left, rcNewPage.top, SRCCOPY);
        } else if (d < 0) {
            dc.BitBlt(rc.left, rcNewPage.top, -d, nHeight, &dcNew, rc.left + rc.Width() + d, rcNewPage.top, SRCCOPY);
        }
        return;
    }
    const int d = m_nAnimateOffsetY;
    const int nWidth = rc.right - rcOldPage.left;
    // The same along the height: at 200 high and an offset of 40, the new page's rows 0 to 39
    // appear at 160 to 199.
    if (d > 0) {
        dc.BitBlt(rcOldPage.left, rc.top + rc.Height() - d, nWidth, d, &dcNew, rcOldPage.left, rc.top, SRCCOPY);
    } else if (d < 0) {
        dc.BitBlt(rcOldPage.left, rc.top, nWidth, -d, &dcNew, rcOldPage.left, rc.top + rc.Height() + d, SRCCOPY);
    }
}
