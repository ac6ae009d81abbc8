// CDuiGridCtrl: layout, scroll offsets and painting. The grid paints into a buffer that holds
// the header and the visible rows only and copies the visible window of it to the target; the
// buffer is kept while nothing changed, so a repaint that changes nothing costs one copy.
#include "DuiGridCtrl.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "DuiDraw.h"
#include "DuiScrollHorizontal.h"
#include "DuiScrollVertical.h"
#include "ItemPaint.h"
#include "ItemRowScroll.h"

namespace {

// The size a file picture on a row's left is drawn at, whatever its own size.
constexpr int kLeftPictureSize = 48;
// Gaps of the cell text box around the row (a historical layout the skins are drawn for).
constexpr int kCheckTextIndent = 20;

}  // namespace

// Fonts and formats of one rebuild.
struct CDuiGridCtrl::PaintTools : ItemTextTools {};

// ---- Columns -----------------------------------------------------------------------------------

// Each column's width as shown, left to right, in one walk: a column of width -1 takes the rest
// of the control's width (100 when none is left). A walk per column made laying out thousands
// of columns take seconds.
template <typename Visit>
void CDuiGridCtrl::WalkColumnWidths(Visit visit) const
{
    int x = 0;
    for (int i = 0; i < GetColumnCount(); ++i) {
        const int nWidth = m_vecColumnInfo[i].nWidth;
        int nDisplay = nWidth;
        if (nWidth == -1) {
            nDisplay = m_rc.Width() - x;
            if (nDisplay < 0) nDisplay = 100;
        }
        if (!visit(i, x, nDisplay)) return;
        x += nDisplay;
    }
}

int CDuiGridCtrl::GetColumnDisplayWidth(int nColumn) const
{
    int nFound = 0;
    WalkColumnWidths([&](int i, int, int nDisplay) {
        if (i == nColumn) nFound = nDisplay;
        return i != nColumn;
    });
    return nFound;
}

int CDuiGridCtrl::GetTotalColumnWidth() const
{
    int nTotal = 0;
    WalkColumnWidths([&](int, int x, int nDisplay) {
        nTotal = x + nDisplay;
        return true;
    });
    return nTotal;
}

void CDuiGridCtrl::LayoutColumns()
{
    WalkColumnWidths([this](int i, int x, int nDisplay) {
        m_vecColumnInfo[i].rcHeader.SetRect(x, 0, x + nDisplay, m_nRowHeight);
        return true;
    });
    UpdateHorizontalScroll();
}

int CDuiGridCtrl::ContentWidth() const { return std::max(GetTotalColumnWidth(), ViewWidth()); }

int CDuiGridCtrl::CellsRight() const { return std::max(GetTotalColumnWidth() - m_nScrollWidth, ViewWidth()); }

int CDuiGridCtrl::SetColumnWidth(int nColumn, int nWidth, int nNextWidth)
{
    if (nColumn < 0 || nColumn >= GetColumnCount()) return 0;
    m_vecColumnInfo[nColumn].nWidth = nWidth;
    if (nNextWidth != -1 && nColumn + 1 < GetColumnCount()) m_vecColumnInfo[nColumn + 1].nWidth = nNextWidth;
    LayoutColumns();
    LayoutRows();
    UpdateControl(TRUE);
    return GetColumnDisplayWidth(nColumn);
}

// ---- Bars and rows -----------------------------------------------------------------------------

void CDuiGridCtrl::UpdateHorizontalScroll()
{
    CDuiScrollHorizontal* pBar = GetHScrollBar();
    if (pBar == nullptr) return;
    const int nTotal = GetTotalColumnWidth();
    const BOOL bVisible = m_rc.Width() < nTotal;
    SetVisibleIfChanged(pBar, bVisible);
    pBar->SetScrollRange(nTotal);
    if (bVisible) pBar->SetRect(CRect(m_rc.left, m_rc.bottom - m_nScrollWidth, m_rc.right - m_nScrollWidth, m_rc.bottom));
}

void CDuiGridCtrl::UpdateVerticalScroll()
{
    CDuiScrollVertical* pBar = GetVScrollBar();
    if (pBar == nullptr) return;
    const int nContent = GetRowCount() * m_nRowHeight;
    SetVisibleIfChanged(pBar, m_rc.Height() - m_nHeaderHeight < nContent);
    pBar->SetScrollRange(nContent);
}

void CDuiGridCtrl::LayoutRows(int nFirst)
{
    const int nRight = m_rc.Width() - m_nScrollWidth;
    for (int i = std::max(nFirst, 0); i < GetRowCount(); ++i) {
        GridRow& rowInfo = m_vecRowInfo[i];
        rowInfo.rcRow.SetRect(0, i * m_nRowHeight, nRight, (i + 1) * m_nRowHeight);
        rowInfo.rcCheck.SetRectEmpty();
        const int nItems = std::min(static_cast<int>(rowInfo.vecItems.size()), GetColumnCount());
        for (int j = 0; j < nItems; ++j) PlaceRowCell(rowInfo, j, m_vecColumnInfo);
    }
    UpdateVerticalScroll();
}

void CDuiGridCtrl::LayoutInRect(CRect rc)
{
    CControlBaseFont::LayoutInRect(rc);
    if (CDuiScrollVertical* pBar = GetVScrollBar())
        pBar->SetRect(CRect(rc.right - m_nScrollWidth, rc.top + m_nHeaderHeight, rc.right, rc.bottom));
    // Columns of the width "the rest" follow the control's width.
    LayoutColumns();
    LayoutRows();
}

void CDuiGridCtrl::RecalcPosition()
{
    CDuiPanel::RecalcPosition();
    m_nVirtualHeight = 0;
    m_nVirtualWidth = 0;
    UpdateHorizontalScroll();
    UpdateVerticalScroll();
    // The children placed themselves against the grid's rectangle; the next paint puts the
    // hosted ones back into their cells.
    UpdateControl(TRUE);
}

// ---- Scrolling ---------------------------------------------------------------------------------

void CDuiGridCtrl::ComputeScrollOffsets()
{
    const int nViewWidth = ViewWidth();
    m_nScrollLeft = 0;
    if (CDuiScrollHorizontal* pBar = GetHScrollBar(); pBar != nullptr && pBar->GetScrollMaxRange() >= 1) {
        m_nScrollLeft = static_cast<int>(static_cast<double>(ContentWidth() - nViewWidth) * pBar->GetScrollPos() /
                                         pBar->GetScrollMaxRange());
    }
    m_nScrollTop = ItemScrollOffset(GetVScrollBar(), m_nHeaderHeight + GetRowCount() * m_nRowHeight - m_rc.Height());
    const ItemRowsInView rows = RowsInView(m_nScrollTop, m_rc.Height() - m_nHeaderHeight, m_nRowHeight, GetRowCount());
    m_nFirstViewRow = rows.nFirst;
    m_nLastViewRow = rows.nLast;
    m_nFirstRowOffset = rows.nFirstOffset;
}

BOOL CDuiGridCtrl::OnScroll(BOOL, UINT nFlags, CPoint point)
{
    return WheelStepEqualRows(nFlags, point);
}

BOOL CDuiGridCtrl::EnsureVisible(int nRow, BOOL)
{
    ComputeScrollOffsets();
    if (BringRowIntoView(GetVScrollBar(), nRow, m_nFirstViewRow, m_nLastViewRow, m_nRowHeight, m_rc.Height() - m_nHeaderHeight))
        MarkHotRowStale();
    UpdateControl(TRUE);
    return TRUE;
}

// ---- Painting ----------------------------------------------------------------------------------

void CDuiGridCtrl::RebuildBuffer(CDC& dc)
{
    // Room for every row that can show at once, whatever the offset into the first: a buffer
    // that changed its height with the offset would be made anew on every wheel step.
    const int nViewRows = std::max(m_rc.Height() - m_nHeaderHeight, 0) / m_nRowHeight + 2;
    const int nRows = std::max(std::min(nViewRows, GetRowCount()), 1);
    // At least as wide as the view (right of the last column the rows' background shows), and
    // no larger than what the window shows of the control: the buffer starts at the content's
    // left, scrolled out left of the control, and at most a row above the control's top. A grid
    // of 20000 x 20000 drew 1.5 GB of rows no one could see.
    const CSize sizeShown =
        ShownSurfaceSize(CPoint(m_rc.left - m_nScrollLeft, m_rc.top - m_nRowHeight),
                         CSize(ContentWidth(), m_nHeaderHeight + nRows * m_nRowHeight));
    const int nBufferWidth = sizeShown.cx;
    const int nBufferHeight = sizeShown.cy;
    if (nBufferWidth <= 0 || nBufferHeight <= 0 || !m_surface.Prepare(nBufferWidth, nBufferHeight)) return;
    m_bCacheValid = TRUE;
    DrawBackground(dc, nBufferWidth, nBufferHeight);

    PaintTools tools;
    PrepareTextTools(tools);
    {
        std::unique_ptr<Gdiplus::Graphics> pGraphics = m_surface.CreateGraphics();
        Gdiplus::Graphics& graphics = *pGraphics;
        graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
        // Two walks over the texts before the drawing: the lines to fit, then (fitted) the stamps
        // to make, each lot measured or drawn together. A wheel step brings a row or none, whose
        // few texts gain nothing from that.
        if (GetRowCount() > 0 && std::abs(m_nFirstViewRow - m_nWalkedFirstRow) > 1) {
            m_bOnlyWantingFits = TRUE;
            for (int i = m_nFirstViewRow; i <= m_nLastViewRow; ++i) WantRowTexts(tools, i);
            m_bOnlyWantingFits = FALSE;
            m_fittedLines.FitWanted();
            tools.ForgetWantedTexts();
            PutHeaderTexts(nullptr, tools);
            for (int i = m_nFirstViewRow; i <= m_nLastViewRow; ++i) WantRowTexts(tools, i);
            tools.MakeWantedStamps();
        }
        m_nWalkedFirstRow = m_nFirstViewRow;
        if (m_nHeaderHeight > 0 && !m_vecColumnInfo.empty()) {
            if (Gdiplus::Image* pHeader = m_imageHeader.Get())
                DrawStretched(graphics, pHeader, Gdiplus::Rect(0, 0, ViewWidth(), m_nHeaderHeight));
        }
        PutHeaderTexts(&graphics, tools);
        if (GetRowCount() > 0) {
            for (int i = m_nFirstViewRow; i <= m_nLastViewRow; ++i) DrawRow(graphics, tools, i);
        }
        DrawColumnSeparators(graphics, nBufferHeight);
    }
    HideHostedControlsOutside(GetRowCount(), m_nFirstViewRow, GetRowCount() > 0 ? m_nLastViewRow + 1 : 0,
                              [this](int i) -> GridRow& { return m_vecRowInfo[i]; });
}

void CDuiGridCtrl::DrawBackground(CDC& dc, int nBufferWidth, int nBufferHeight)
{
    // White where the parent's picture does not show through, and only there: a fill of the
    // whole buffer costs as much as the backdrop drawn over it.
    CDC& dcBuffer = m_surface.GetDC();
    auto fillWhite = [&dcBuffer](int x, int y, int cx, int cy) {
        if (cx > 0 && cy > 0) dcBuffer.FillSolidRect(x, y, cx, cy, RGB(255, 255, 255));
    };
    const int nViewWidth = std::min(ViewWidth(), nBufferWidth - m_nScrollLeft);
    if (nViewWidth <= 0) {
        fillWhite(0, 0, nBufferWidth, nBufferHeight);
        return;
    }
    const int nTop = m_nHeaderHeight + m_nFirstRowOffset;
    const int nBottom = std::max(std::min(m_rc.Height() + m_nFirstRowOffset, nBufferHeight), nTop);
    const int nRight = m_nScrollLeft + nViewWidth;
    fillWhite(0, 0, m_nScrollLeft, nBufferHeight);
    fillWhite(nRight, 0, nBufferWidth - nRight, nBufferHeight);
    fillWhite(m_nScrollLeft, m_nHeaderHeight, nViewWidth, nTop - m_nHeaderHeight);
    fillWhite(m_nScrollLeft, nBottom, nViewWidth, nBufferHeight - nBottom);
    if (m_nHeaderHeight > 0) {
        m_backdrop.Draw(m_surface, dc, CRect(m_nScrollLeft, 0, m_nScrollLeft + nViewWidth, m_nHeaderHeight),
                        CPoint(m_rc.left, m_rc.top), m_nBkTransparent, m_bRowsScrolling);
    }
    if (nBottom > nTop) {
        m_backdrop.Draw(m_surface, dc, CRect(m_nScrollLeft, nTop, m_nScrollLeft + nViewWidth, nBottom),
                        CPoint(m_rc.left, m_rc.top + m_nHeaderHeight), m_nBkTransparent, m_bRowsScrolling);
    }
}

void CDuiGridCtrl::PutHeaderTexts(Gdiplus::Graphics* pGraphics, PaintTools& tools)
{
    if (m_nHeaderHeight <= 0 || m_vecColumnInfo.empty()) return;
    tools.SetAlignment(m_uAlignmentHeader, m_uVAlignmentHeader);
    int x = 0;
    for (int i = 0; i < GetColumnCount(); ++i) {
        const GridColumn& column = m_vecColumnInfo[i];
        // The header takes "the rest" without the floor the column layout applies.
        const int nWidth = column.nWidth == -1 ? m_rc.Width() - x : column.nWidth;
        Gdiplus::Image* pSeparator = m_imageColumnSeparator.Get();
        if (pGraphics != nullptr && pSeparator != nullptr && i + 1 < GetColumnCount()) {
            DrawStretched(*pGraphics, pSeparator,
                          Gdiplus::Rect(x + nWidth, 0, m_imageColumnSeparator.Width(), m_nHeaderHeight - 1));
        }
        tools.PutText(pGraphics, column.strTitle, *tools.pTitleFont,
                      Gdiplus::RectF(static_cast<Gdiplus::REAL>(x), 0, static_cast<Gdiplus::REAL>(nWidth),
                                     static_cast<Gdiplus::REAL>(m_nHeaderHeight - 1)),
                      m_clrHeader);
        x += nWidth;
    }
}

void CDuiGridCtrl::WantRowTexts(PaintTools& tools, int nRow)
{
    const GridRow& rowInfo = m_vecRowInfo[nRow];
    const int nY = m_nHeaderHeight + (nRow - m_nFirstViewRow) * m_nRowHeight;
    const ItemPictureStrip strip{m_pImage, m_sizeImage, m_uVAlignment};
    int x = m_nLeftPos != 0 ? m_nLeftPos : RowPicturesWidth(rowInfo);
    for (int i = 0; i < static_cast<int>(rowInfo.vecItems.size()) && i < GetColumnCount(); ++i) {
        const GridItem& item = rowInfo.vecItems[i];
        PutCellTexts(nullptr, tools, nRow, i, x, nY, ItemPictureWidth(strip, item.picture, item.nImageIndex));
        x = i == 0 ? item.rcItem.right : x + item.rcItem.Width();
    }
}

int CDuiGridCtrl::DrawRowPictures(Gdiplus::Graphics& graphics, int nRow, int nY)
{
    GridRow& rowInfo = m_vecRowInfo[nRow];
    int x = 0;
    if (rowInfo.nCheck != -1 && m_imageCheckBox.IsLoaded()) {
        const int nOffset = PictureOffset(m_nRowHeight, m_sizeCheckBox.cy, m_uVAlignment);
        DrawStripFrame(graphics, m_imageCheckBox.Get(), CheckFrameIndex(nRow == m_nHoverRow, rowInfo.nCheck),
                       m_sizeCheckBox, 0, nY + nOffset);
        const int nTop = nRow * m_nRowHeight + nOffset;
        rowInfo.rcCheck.SetRect(0, nTop, m_sizeCheckBox.cx, nTop + m_sizeCheckBox.cy);
        x = m_sizeCheckBox.cx + ITEM_PICTURE_GAP;
    }
    const ItemPictureStrip strip{m_pImage, m_sizeImage, m_uVAlignment};
    if (rowInfo.leftPicture.IsSet()) {
        DrawSquarePicture(graphics, rowInfo.leftPicture, kLeftPictureSize, m_uVAlignment, x, nY, m_nRowHeight);
        x += rowInfo.leftPicture.nWidth + ITEM_PICTURE_GAP;
    } else {
        x += DrawItemPicture(graphics, strip, rowInfo.leftPicture, rowInfo.nImageIndex, x, nY, m_nRowHeight);
    }
    DrawItemRightPicture(graphics, strip, rowInfo.rightPicture, rowInfo.nRightImageIndex, ContentWidth(), nY,
                         m_nRowHeight);
    return x;
}

int CDuiGridCtrl::RowPicturesWidth(const GridRow& rowInfo) const
{
    int x = rowInfo.nCheck != -1 && m_imageCheckBox.IsLoaded() ? m_sizeCheckBox.cx + ITEM_PICTURE_GAP : 0;
    if (rowInfo.leftPicture.IsSet()) return x + rowInfo.leftPicture.nWidth + ITEM_PICTURE_GAP;
    return x + ItemPictureWidth(ItemPictureStrip{m_pImage, m_sizeImage, m_uVAlignment}, rowInfo.leftPicture,
                                rowInfo.nImageIndex);
}

void CDuiGridCtrl::DrawRow(Gdiplus::Graphics& graphics, PaintTools& tools, int nRow)
{
    GridRow& rowInfo = m_vecRowInfo[nRow];
    const int nY = m_nHeaderHeight + (nRow - m_nFirstViewRow) * m_nRowHeight;
    if (rowInfo.nProgress > 0) {
        graphics.Flush(Gdiplus::FlushIntentionSync);
        m_surface.FillOver(CRect(0, nY, rowInfo.nProgress * ViewWidth() / 100, nY + m_nRowHeight), kProgressColor);
    }
    int x = DrawRowPictures(graphics, nRow, nY);
    if (m_nLeftPos != 0) x = m_nLeftPos;
    for (int i = 0; i < static_cast<int>(rowInfo.vecItems.size()) && i < GetColumnCount(); ++i) {
        DrawCell(graphics, tools, nRow, i, x, nY);
        const CRect& rcItem = rowInfo.vecItems[i].rcItem;
        x = i == 0 ? rcItem.right : x + rcItem.Width();
    }
    DrawRowSeparator(graphics, tools, nY + m_nRowHeight);
}

Gdiplus::ARGB CDuiGridCtrl::CellTextColor(int nRow, const GridItem& item) const
{
    if (nRow == m_nHoverRow && m_clrTextHover != 0) return m_clrTextHover;
    if (nRow == m_nDownRow && m_clrTextDown != 0) return m_clrTextDown;
    if (item.clrText != 0) return item.clrText;
    const GridRow& rowInfo = m_vecRowInfo[nRow];
    if (rowInfo.bRowColor) return rowInfo.clrText;
    return m_clrText;
}

void CDuiGridCtrl::DrawCell(Gdiplus::Graphics& graphics, PaintTools& tools, int nRow, int nItem, int x, int nY)
{
    GridItem& item = m_vecRowInfo[nRow].vecItems[nItem];
    const int nAdvance = DrawItemPicture(graphics, ItemPictureStrip{m_pImage, m_sizeImage, m_uVAlignment},
                                         item.picture, item.nImageIndex, x, nY, m_nRowHeight);
    const int nBoxRight = PutCellTexts(&graphics, tools, nRow, nItem, x, nY, nAdvance);

    CRect rcCell(x, nY + 1, std::min(nBoxRight, CellsRight()), nY + m_nRowHeight - 1);
    rcCell.OffsetRect(m_rc.left - m_nScrollLeft, m_rc.top - m_nFirstRowOffset);
    PlaceHostedControls(item, rcCell);
}

int CDuiGridCtrl::PutCellTexts(Gdiplus::Graphics* pGraphics, PaintTools& tools, int nRow, int nItem, int x, int nY,
                               int nAdvance)
{
    const GridRow& rowInfo = m_vecRowInfo[nRow];
    GridItem& item = m_vecRowInfo[nRow].vecItems[nItem];
    const BOOL bTwoLines = !item.strContent.IsEmpty() && item.strLink.IsEmpty();

    int nBoxX = x + (rowInfo.nCheck != -1 ? kCheckTextIndent : 0);
    const int nBoxTop = nY - 10;
    const int nBoxHeight = bTwoLines ? m_nRowHeight - 2 : m_nRowHeight + 18;
    int nBoxWidth = nItem == 0 ? item.rcItem.right - x - item.rcItem.left : item.rcItem.Width();
    nBoxWidth = std::min(nBoxX + nBoxWidth, CellsRight()) - nBoxX;
    nBoxX += nAdvance;
    nBoxWidth -= nAdvance;

    const Gdiplus::ARGB clrText = CellTextColor(nRow, item);
    item.nTipBoxWidth = nBoxWidth;
    // A single cell-font line is fitted by its flag; the flags nothing is drawn by wait for a tooltip.
    if (!m_nWrap && item.strLink.IsEmpty()) {
        if (!item.bUseTitleFont) {
            SettleCellTips(item);
        } else if (bTwoLines) {
            item.bNeedContentTip = CellTextCut(item.strContent, nBoxWidth);
        }
    }

    const GridColumn& column = m_vecColumnInfo[nItem];
    tools.SetAlignment(column.uAlignment == ITEM_ALIGN_INHERIT ? m_uAlignment : column.uAlignment,
                       column.uVAlignment == ITEM_ALIGN_INHERIT ? m_uVAlignment : column.uVAlignment);
    const Gdiplus::RectF rcBox(static_cast<Gdiplus::REAL>(nBoxX), static_cast<Gdiplus::REAL>(nBoxTop),
                               static_cast<Gdiplus::REAL>(nBoxWidth), static_cast<Gdiplus::REAL>(nBoxHeight));
    if (!item.strLink.IsEmpty()) {
        Gdiplus::ARGB clrLink = item.clrText != 0 ? item.clrText : m_clrText;
        if (nRow == m_nHoverRow && nItem == rowInfo.nHoverItem) clrLink = m_clrTextHover;
        tools.PutText(pGraphics, item.strLink, *tools.pCellFont, rcBox, clrLink);
    } else if (item.bUseTitleFont) {
        // The flag measured the cell font; the title font may be wider, so it is always fitted.
        tools.PutText(pGraphics, FitLine(*tools.pTitleFont, m_titleFont.Serial(), item.strTitle, TRUE, nBoxWidth),
                      *tools.pTitleFont, rcBox, m_clrTitle);
    } else {
        tools.PutText(pGraphics,
                      FitLine(*tools.pCellFont, m_cellFont.Serial(), item.strTitle, item.bNeedTitleTip, nBoxWidth),
                      *tools.pCellFont, rcBox, clrText);
    }
    if (bTwoLines) {
        const Gdiplus::RectF rcContent(rcBox.X, rcBox.Y + m_nRowHeight * 0.5f + 2, rcBox.Width,
                                       m_nRowHeight * 0.5f - 4);
        tools.PutText(pGraphics,
                      FitLine(*tools.pCellFont, m_cellFont.Serial(), item.strContent, item.bNeedContentTip, nBoxWidth),
                      *tools.pCellFont, rcContent, clrText);
    }
    return nBoxX + nBoxWidth;
}

void CDuiGridCtrl::PlaceHostedControls(GridItem& item, const CRect& rcCell)
{
    const CRect rcRows(m_rc.left, m_rc.top + m_nHeaderHeight, m_rc.right, m_rc.bottom);
    for (CControlBase* pControl : item.vecControl) {
        if (pControl == nullptr) continue;
        pControl->PlaceWhileParentDraws(rcCell);
        ShowInsideView(pControl, rcRows);
    }
}

void CDuiGridCtrl::DrawRowSeparator(Gdiplus::Graphics& graphics, PaintTools&, int nY)
{
    const int nWidth = ContentWidth() - 2;
    if (Gdiplus::Image* pSeparator = m_imageSeparator.Get()) {
        DrawStretched(graphics, pSeparator, Gdiplus::Rect(0, nY, nWidth, m_imageSeparator.Height()));
    } else if ((m_clrSeparator >> 24) == 0xFF) {
        // An opaque line through GDI: GDI+ takes a good part of a millisecond for each under Wine.
        const Gdiplus::Color color(m_clrSeparator);
        m_surface.GetDC().FillSolidRect(0, nY, nWidth, 1, RGB(color.GetR(), color.GetG(), color.GetB()));
        ::GdiFlush();
    } else if (m_clrSeparator != 0) {
        graphics.Flush(Gdiplus::FlushIntentionSync);
        m_surface.FillOver(CRect(0, nY, nWidth, nY + 1), m_clrSeparator);
    }
}

void CDuiGridCtrl::DrawColumnSeparators(Gdiplus::Graphics& graphics, int nBufferHeight)
{
    Gdiplus::Image* pSeparator = m_imageColumnSeparator.Get();
    if (!m_bShowColumnSeparator || pSeparator == nullptr) return;
    int x = 0;
    for (int i = 0; i + 1 < GetColumnCount(); ++i) {
        const GridColumn& column = m_vecColumnInfo[i];
        const int nWidth = column.nWidth == -1 ? m_rc.Width() - x : column.nWidth;
        DrawStretched(graphics, pSeparator,
                      Gdiplus::Rect(x + nWidth, m_nHeaderHeight, m_imageColumnSeparator.Width(),
                                    nBufferHeight - m_nHeaderHeight));
        x += nWidth;
    }
}

void CDuiGridCtrl::CopyToTarget(CDC& dc)
{
    if (!m_surface.IsReady()) return;
    // The buffer ends where the window does.
    const CSize sizeBuffer = m_surface.GetSize();
    const int nViewWidth = std::min(ViewWidth(), static_cast<int>(sizeBuffer.cx) - m_nScrollLeft);
    if (nViewWidth <= 0) return;
    CDC& dcBuffer = m_surface.GetDC();
    if (m_nHeaderHeight > 0)
        dc.BitBlt(m_rc.left, m_rc.top, nViewWidth, m_nHeaderHeight, &dcBuffer, m_nScrollLeft, 0, SRCCOPY);
    int nHeight = m_rc.Height() - m_nHeaderHeight;
    if (GetTotalColumnWidth() > m_rc.Width()) nHeight -= m_nScrollWidth;
    const int nSourceTop = m_nHeaderHeight + m_nFirstRowOffset;
    // Below the last row the buffer holds nothing: the parent's picture stays there.
    nHeight = std::min(nHeight, m_nHeaderHeight + (m_nLastViewRow - m_nFirstViewRow + 1) * m_nRowHeight - nSourceTop);
    nHeight = std::min(nHeight, static_cast<int>(sizeBuffer.cy) - nSourceTop);
    if (nHeight > 0)
        dc.BitBlt(m_rc.left, m_rc.top + m_nHeaderHeight, nViewWidth, nHeight, &dcBuffer, m_nScrollLeft, nSourceTop,
                  SRCCOPY);
}
