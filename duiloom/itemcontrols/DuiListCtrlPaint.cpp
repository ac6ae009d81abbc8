// CDuiListCtrl: layout, scroll offsets and painting. The list paints its visible rows into a
// buffer that is kept while nothing changed, so a repaint that changes nothing costs one copy.
#include <algorithm>
#include <memory>

#include "DuiDraw.h"
#include "DuiListCtrl.h"
#include "DuiScrollVertical.h"
#include "ItemRowScroll.h"

namespace {

// The title box ends this far before the view's right edge when nothing stands there.
constexpr int kTextRightGap = 20;

}  // namespace

// ---- Layout ------------------------------------------------------------------------------------

void CDuiListCtrl::UpdateVerticalScroll()
{
    // Works out the content height from the row count, so it has to run again whenever rows, row
    // height or the list's rectangle change. The bar shows only when rows overflow: ten rows of 30
    // in a height of 300 leave it hidden, an eleventh brings it up.
    CDuiScrollVertical* pBar = GetVScrollBar();
    if (pBar == nullptr) return;
    const int nContent = GetRowCount() * m_nRowHeight;
    SetVisibleIfChanged(pBar, m_rc.Height() < nContent);
    pBar->SetScrollRange(nContent);
}

void CDuiListCtrl::LayoutRows()
{
    // ViewWidth takes off m_nScrollWidth without asking whether the bar shows, so this method may
    // settle the bar after the rows.
    const int nRight = ViewWidth();
    for (int i = 0; i < GetRowCount(); ++i) {
        ListRow& rowInfo = m_vecRowInfo[i];
        // Row rectangles are content coordinates, free of scrolling: at height 30, row 2 spans 60
        // to 90. ScreenRect turns them into window coordinates.
        rowInfo.rcRow.SetRect(0, i * m_nRowHeight, nRight, (i + 1) * m_nRowHeight);
        // An empty rectangle contains no point, so the check and links of a row cannot be hit
        // until DrawRowPictures and DrawLinks have placed them again.
        rowInfo.rcCheck.SetRectEmpty();
        rowInfo.rcLink1.SetRectEmpty();
        rowInfo.rcLink2.SetRectEmpty();
    }
    UpdateVerticalScroll();
}

void CDuiListCtrl::LayoutInRect(CRect rc)
{
    // This comes first because ViewWidth and UpdateVerticalScroll below read m_rc.
    CControlBaseFont::LayoutInRect(rc);
    if (CDuiScrollVertical* pBar = GetVScrollBar())
        pBar->SetRect(CRect(rc.right - m_nScrollWidth, rc.top, rc.right, rc.bottom));
    // The rows keep the check and link rectangles of their last drawing.
    const int nRight = ViewWidth();
    for (int i = 0; i < GetRowCount(); ++i)
        m_vecRowInfo[i].rcRow.SetRect(0, i * m_nRowHeight, nRight, (i + 1) * m_nRowHeight);
    UpdateVerticalScroll();
}

// ---- Scrolling ---------------------------------------------------------------------------------

void CDuiListCtrl::ComputeScrollOffsets()
{
    // The second argument is how far the content overflows the view: 20 rows of 30 in a height of
    // 200 give 400, and it is negative when everything fits. The offset must be known before
    // RowsInView runs; at 45 the first visible row is 1, with 15 pixels of it above the view.
    m_nScrollTop = ItemScrollOffset(GetVScrollBar(), GetRowCount() * m_nRowHeight - m_rc.Height());
    const ItemRowsInView rows = RowsInView(m_nScrollTop, m_rc.Height(), m_nRowHeight, GetRowCount());
    m_nFirstViewRow = rows.nFirst;
    m_nLastViewRow = rows.nLast;
    m_nFirstRowOffset = rows.nFirstOffset;
}

BOOL CDuiListCtrl::OnScroll(BOOL, UINT nFlags, CPoint point)
{
    // The direction argument is ignored: the wheel moves the vertical bar whichever axis is named.
    return WheelStepEqualRows(nFlags, point);
}

BOOL CDuiListCtrl::EnsureVisible(int nRow, BOOL)
{
    // The bar may have moved since the last paint, so the visible range is renewed before it is
    // compared with nRow. Moving the rows puts another row under a resting pointer, hence the
    // stale mark. The repaint and the TRUE answer come whether or not anything moved.
    ComputeScrollOffsets();
    if (BringRowIntoView(GetVScrollBar(), nRow, m_nFirstViewRow, m_nLastViewRow, m_nRowHeight, m_rc.Height()))
        MarkHotRowStale();
    UpdateControl(TRUE);
    return TRUE;
}

// ---- Painting ----------------------------------------------------------------------------------

void CDuiListCtrl::RebuildBuffer(CDC& dc)
{
    // The buffer starts at the top of the first visible row, not of the view, so its origin lies
    // m_nFirstRowOffset above m_rc.top. It holds whole rows: rows 1 to 8 at height 30 ask for 240
    // pixels, less whatever falls outside the window.
    const CSize sizeShown =
        ShownSurfaceSize(CPoint(m_rc.left, m_rc.top - m_nFirstRowOffset),
                         CSize(ViewWidth(), (m_nLastViewRow - m_nFirstViewRow + 1) * m_nRowHeight));
    const int nWidth = sizeShown.cx;
    const int nBufferHeight = sizeShown.cy;
    // Leaving here keeps m_bCacheValid as it was, so a buffer that could not be prepared is tried
    // again at the next paint.
    if (nWidth <= 0 || nBufferHeight <= 0 || !m_surface.Prepare(nWidth, nBufferHeight)) return;
    m_bCacheValid = TRUE;
    CDC& dcBuffer = m_surface.GetDC();
    dcBuffer.FillSolidRect(0, 0, nWidth, nBufferHeight, RGB(255, 255, 255));
    // The backdrop fills only the part that CopyToTarget can show. With an offset of 15, a view of
    // 200 and a buffer of 240 it runs from 15 to 215.
    const int nBackBottom = std::min(m_rc.Height() + m_nFirstRowOffset, nBufferHeight);
    if (nBackBottom > m_nFirstRowOffset) {
        m_backdrop.Draw(m_surface, dc, CRect(0, m_nFirstRowOffset, nWidth, nBackBottom),
                        CPoint(m_rc.left, m_rc.top), m_nBkTransparent, m_bRowsScrolling);
    }
    ::GdiFlush();
    // With no rows the backdrop is the whole picture, and the cache already counts as valid.
    if (m_vecRowInfo.empty()) return;

    // Both tool sets are prepared once and shared by the rows of this pass: main follows the
    // list's alignment, right is fixed to the right edge for times and links.
    ItemTextTools main;
    PrepareTextTools(main);
    main.SetAlignment(m_uAlignment, m_uVAlignment);
    main.SetTrimming(Gdiplus::StringTrimmingEllipsisWord);
    ItemTextTools right;
    PrepareTextTools(right);
    right.SetAlignment(DUI_HALIGN_RIGHT, m_uVAlignment);
    std::unique_ptr<Gdiplus::Graphics> pGraphics = m_surface.CreateGraphics();
    pGraphics->SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    for (int i = m_nFirstViewRow; i <= m_nLastViewRow; ++i) DrawRow(*pGraphics, main, right, i);
}

int CDuiListCtrl::DrawRowPictures(Gdiplus::Graphics& graphics, int nRow, int nY, int& nRightReserve)
{
    // Answers the x at which the row's text starts and hands back in nRightReserve the width the
    // right picture takes, which DrawLinks and the time text must keep clear of.
    ListRow& rowInfo = m_vecRowInfo[nRow];
    const BOOL bHot = nRow == m_nHoverRow;
    int x = 0;
    if (rowInfo.nCheck != -1 && m_imageCheckBox.IsLoaded()) {
        const int nOffset = PictureOffset(m_nRowHeight, m_sizeCheckBox.cy, m_uVAlignment);
        DrawStripFrame(graphics, m_imageCheckBox.Get(), CheckFrameIndex(bHot, rowInfo.nCheck), m_sizeCheckBox, 0,
                       nY + nOffset);
        // Drawing uses nY, counted from the first visible row, but the hit rectangle needs content
        // coordinates. With row 5 drawn while row 3 is first at height 30, nY is 60 and the
        // rectangle starts from 150.
        const int nTop = nRow * m_nRowHeight + nOffset;
        rowInfo.rcCheck.SetRect(0, nTop, m_sizeCheckBox.cx, nTop + m_sizeCheckBox.cy);
        x = m_sizeCheckBox.cx + ITEM_PICTURE_GAP;
    }
    const ItemPictureStrip strip{m_pImage, m_sizeImage, m_uVAlignment};
    x += DrawItemPicture(graphics, strip, rowInfo.leftPicture, rowInfo.nImageIndex, x, nY, m_nRowHeight);
    nRightReserve = DrawItemRightPicture(graphics, strip, rowInfo.rightPicture, rowInfo.nRightImageIndex, ViewWidth(),
                                         nY, m_nRowHeight);
    return x;
}

int CDuiListCtrl::DrawLinks(Gdiplus::Graphics& graphics, ItemTextTools& right, int nRow, int nY, int nRightReserve)
{
    // Works leftwards from the right end, nUsed growing with each link. In a width of 300 with no
    // reserve, a second link 40 wide takes 250 to 298 and a first link 30 wide takes 210 to 248;
    // the answer is 90.
    ListRow& rowInfo = m_vecRowInfo[nRow];
    const BOOL bActive = nRow == m_nHoverRow || nRow == m_nDownRow;
    const int nWidth = ViewWidth();
    int nUsed = 0;
    // The second link lies rightmost.
    for (int nLink = 1; nLink >= 0; --nLink) {
        const CString& strLink = nLink == 0 ? rowInfo.strLink1 : rowInfo.strLink2;
        CRect& rcLink = nLink == 0 ? rowInfo.rcLink1 : rowInfo.rcLink2;
        if (strLink.IsEmpty()) {
            // A missing link must not keep an old hit area. It takes no width either, so a lone
            // first link moves to the right end.
            rcLink.SetRectEmpty();
            continue;
        }
        const CSize size = GetSingleLineTextBounds(*right.pCellFont, strLink);
        nUsed += size.cx + 10;
        const int x = nWidth - nUsed - nRightReserve;
        const int nTop = (m_nRowHeight - size.cy) / 2;
        rcLink.SetRect(x, nRow * m_nRowHeight + nTop, x + size.cx + 8, nRow * m_nRowHeight + nTop + size.cy);
        const Gdiplus::ARGB clr = bActive && rowInfo.nHoverLink == nLink ? m_clrTextHover : m_clrText;
        right.DrawText(graphics, strLink, *right.pCellFont,
                       Gdiplus::RectF(static_cast<Gdiplus::REAL>(x), static_cast<Gdiplus::REAL>(nY + nTop),
                                      static_cast<Gdiplus::REAL>(size.cx + 8), static_cast<Gdiplus::REAL>(size.cy)),
                       clr);
    }
    return nUsed;
}

void CDuiListCtrl::DrawRow(Gdiplus::Graphics& graphics, ItemTextTools& main, ItemTextTools& right, int nRow)
{
    // The links are drawn before the title because the title's box is what they and the time leave
    // over. The row's measurements are also stored for later tips and hit tests.
    ListRow& rowInfo = m_vecRowInfo[nRow];
    const int nY = (nRow - m_nFirstViewRow) * m_nRowHeight;
    const int nWidth = ViewWidth();
    const int h = m_nRowHeight;
    const BOOL bHot = nRow == m_nHoverRow;
    const BOOL bDown = nRow == m_nDownRow;

    // BlendRect works on the surface and not through graphics, so pending GDI+ drawing is finished
    // first to keep the order of layers.
    graphics.Flush(Gdiplus::FlushIntentionSync);
    // The hover colour wins over the row's own back colour; a hover colour of 0 means none, and
    // the row's own then stays even under the mouse.
    if (bHot && m_clrRowHover != 0) {
        m_surface.BlendRect(CRect(0, nY, nWidth, nY + h), m_clrRowHover);
    } else if (rowInfo.bRowBackColor) {
        m_surface.BlendRect(CRect(0, nY, nWidth, nY + h), rowInfo.clrBack);
    }
    int nRightReserve = 0;
    const int x = DrawRowPictures(graphics, nRow, nY, nRightReserve);

    const int nTimeWidth = m_textWidths.Width(*main.pCellFont, m_strFont, m_nFontWidth, m_nFontStyle, rowInfo.strTime);
    // For a width of 300, a time 40 wide and links using 90, the box comes to 300 - 20 - 45 - 90 =
    // 145.
    int nBoxWidth = nWidth - kTextRightGap;
    if (!rowInfo.strTime.IsEmpty()) nBoxWidth -= nTimeWidth + 5;
    const int nUsed = DrawLinks(graphics, right, nRow, nY, nRightReserve);
    nBoxWidth -= nUsed;

    // HandleRowTooltip reads these flags, so a row's tip goes by its last painting.
    rowInfo.bNeedTitleTip =
        m_textWidths.Width(*main.pCellFont, m_strFont, m_nFontWidth, m_nFontStyle, rowInfo.strTitle) > nBoxWidth;
    rowInfo.bNeedContentTip =
        m_textWidths.Width(*main.pCellFont, m_strFont, m_nFontWidth, m_nFontStyle, rowInfo.strContent) > nBoxWidth;

    // A row's own colour replaces both defaults, but hot and then down states override it.
    Gdiplus::ARGB clrTitle = rowInfo.bRowColor ? rowInfo.clrText : m_clrTitle;
    Gdiplus::ARGB clrText = rowInfo.bRowColor ? rowInfo.clrText : m_clrText;
    if (bHot) {
        clrTitle = clrText = m_clrTextHover;
    } else if (bDown) {
        clrTitle = clrText = m_clrTextDown;
    }
    const auto box = [](int nLeft, int nTop, int nBoxW, int nBoxH) {
        return Gdiplus::RectF(static_cast<Gdiplus::REAL>(nLeft), static_cast<Gdiplus::REAL>(nTop),
                              static_cast<Gdiplus::REAL>(nBoxW), static_cast<Gdiplus::REAL>(nBoxH));
    };
    // The flag measured the cell font; the title font may be wider, so the title is always fitted.
    main.DrawText(graphics, FitLine(*main.pTitleFont, m_titleFont.Serial(), rowInfo.strTitle, TRUE, nBoxWidth),
                  *main.pTitleFont, box(x, nY + 1, nBoxWidth, m_bSingleLine ? h - 2 : h / 2 - 2), clrTitle);
    if (!rowInfo.strTime.IsEmpty()) {
        // With the same numbers the time box is 50 wide and starts at 158, ending at 208 just left
        // of a first link at 210.
        const int nTimeBox = nTimeWidth + 10;
        right.DrawText(graphics, rowInfo.strTime, *right.pCellFont,
                       box(nWidth - nTimeBox - nUsed - nRightReserve - 2, nY + 1, nTimeBox, m_bSingleLine ? h : h / 2),
                       clrText);
    }
    if (!m_bSingleLine) {
        const int nContentWidth = nWidth - kTextRightGap;
        main.DrawText(graphics, FitLine(*main.pCellFont, m_cellFont.Serial(), rowInfo.strContent, TRUE, nContentWidth),
                      *main.pCellFont, box(x, nY + 1 + h / 2 + 2, nContentWidth, h / 2 - 4), clrText);
    }
    DrawSeparator(graphics, nY + h);
}

void CDuiListCtrl::DrawSeparator(Gdiplus::Graphics& graphics, int nY)
{
    // A separator picture wins over the colour and is stretched across at its own height; without
    // one, a colour of 0 draws no line.
    const int nWidth = ViewWidth() - 2;
    if (Gdiplus::Image* pSeparator = m_imageSeparator.Get()) {
        DrawStretched(graphics, pSeparator, Gdiplus::Rect(0, nY, nWidth, m_imageSeparator.Height()));
    } else if (m_clrSeparator != 0) {
        graphics.Flush(Gdiplus::FlushIntentionSync);
        m_surface.BlendRect(CRect(0, nY, nWidth, nY + 1), m_clrSeparator);
    }
}

void CDuiListCtrl::CopyToTarget(CDC& dc)
{
    if (!m_surface.IsReady()) return;
    // The copy starts m_nFirstRowOffset down in the buffer, which hides the scrolled-off part of
    // the first row. With an offset of 15 and a buffer of 240, up to 225 lines are left to copy.
    const int nWidth = std::min(ViewWidth(), static_cast<int>(m_surface.GetSize().cx));
    // Below the last row the buffer holds nothing: the parent's picture stays there.
    const int nHeight = std::min(m_rc.Height(), static_cast<int>(m_surface.GetSize().cy) - m_nFirstRowOffset);
    if (nWidth <= 0 || nHeight <= 0) return;
    dc.BitBlt(m_rc.left, m_rc.top, nWidth, nHeight, &m_surface.GetDC(), 0, m_nFirstRowOffset, SRCCOPY);
}
