// CDuiTreeCtrlBase: row layout, scroll offsets and painting. Included once, by
// DuiTreeCtrlBase.cpp, where both trees are instantiated. Only the rows to draw are painted,
// into a buffer that is kept while nothing changed, so a repaint that changes nothing costs one
// copy.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "DuiDraw.h"
#include "DuiScrollVertical.h"
#include "ItemPaint.h"
#include "ItemRowScroll.h"

// ---- Columns -----------------------------------------------------------------------------------

template <typename Traits>
void CDuiTreeCtrlBase<Traits>::LayoutColumns()
{
    int x = 0;
    for (Column& column : m_vecColumnInfo) {
        const int nWidth = column.nWidth == -1 ? std::max(m_rc.Width() - x, 0) : column.nWidth;
        column.rcHeader.SetRect(x, 0, x + nWidth, m_nRowHeight);
        x += nWidth;
    }
}

// ---- Row layout --------------------------------------------------------------------------------

template <typename Traits>
int CDuiTreeCtrlBase<Traits>::NodeRowHeight(int nIndex) const
{
    if constexpr (Traits::kTopLevelRows) {
        const Node* pNode = NodeAt(nIndex);
        if (pNode != nullptr && GetNodeLevel(pNode->nId) == 0) return m_nPrimerHeight;
    }
    return m_nRowHeight;
}

template <typename Traits>
void CDuiTreeCtrlBase<Traits>::LayoutNodes()
{
    const int nWidth = ViewWidth();
    const int nToggleWidth = m_imageToggle.IsLoaded() ? m_sizeToggle.cx : 0;
    m_vecVisible.clear();
    ScanHostedControls();
    // Parents come before their children in the list, so one pass in list order settles each
    // node's level and hidden flag from its parent's, with the handle index as the only lookup.
    std::vector<int> levels(m_vecNodeInfo.size(), 0);
    int y = 0;
    for (int i = 0; i < NodeCount(); ++i) {
        Node& nodeInfo = m_vecNodeInfo[i];
        const int nParent = GetNodeIndex(nodeInfo.nParentId);
        const BOOL bParentFirst = nParent >= 0 && nParent < i;
        if (nodeInfo.nParentId == 0) {
            levels[i] = 0;
        } else {
            levels[i] = bParentFirst ? levels[nParent] + 1 : GetNodeLevel(nodeInfo.nId);
        }
        nodeInfo.bHide = bParentFirst && (m_vecNodeInfo[nParent].bCollapse || m_vecNodeInfo[nParent].bHide);
        if (nodeInfo.bHide) {
            HideHostedControls(nodeInfo);
            continue;
        }
        const int nLevel = levels[i];
        const int h = (Traits::kTopLevelRows && nLevel == 0) ? m_nPrimerHeight : m_nRowHeight;
        const BOOL bChildren = HasChildren(nodeInfo.nId);
        nodeInfo.rcRow.SetRect(0, y, nWidth, y + h);
        const int nIndent = nToggleWidth * nLevel + (bChildren ? nToggleWidth : 0);
        nodeInfo.rcCheck.SetRectEmpty();
        if (nodeInfo.nCheck != -1 && m_imageCheckBox.IsLoaded()) {
            int x = nIndent;
            if constexpr (Traits::kTopLevelRows) x = (m_nShowToggle == 1 ? nIndent : 0) + Traits::kCheckShift;
            const int nOffset = PictureOffset(h, m_sizeCheckBox.cy, m_uVAlignment);
            nodeInfo.rcCheck.SetRect(x, y + nOffset, x + m_sizeCheckBox.cx, y + nOffset + m_sizeCheckBox.cy);
        }
        for (Cell& item : nodeInfo.vecItems) {
            item.rcItem.top = y;
            item.rcItem.bottom = y + h;
        }
        if (nToggleWidth > 0 && bChildren && !nodeInfo.vecItems.empty())
            nodeInfo.vecItems[0].rcItem.left = (nLevel + 1) * nToggleWidth;
        m_vecVisible.push_back(i);
        y += h;
    }
    m_nContentHeight = y;
    if (CDuiScrollVertical* pBar = GetVScrollBar()) {
        SetVisibleIfChanged(pBar, m_rc.Height() < m_nContentHeight);
        pBar->SetScrollRange(m_nContentHeight);
    }
    UpdateControl(TRUE, FALSE);
}

template <typename Traits>
void CDuiTreeCtrlBase<Traits>::LayoutInRect(CRect rc)
{
    CControlBaseFont::LayoutInRect(rc);
    if (CDuiScrollVertical* pBar = GetVScrollBar())
        pBar->SetRect(CRect(rc.right - m_nScrollWidth, rc.top, rc.right, rc.bottom));
    // Columns of the width "the rest" follow the control's width, and their cells with them.
    LayoutColumns();
    for (Node& nodeInfo : m_vecNodeInfo) {
        const int nItems = std::min(static_cast<int>(nodeInfo.vecItems.size()), GetColumnCount());
        for (int i = 0; i < nItems; ++i) PlaceRowCell(nodeInfo, i, m_vecColumnInfo);
    }
    LayoutNodes();
}

template <typename Traits>
void CDuiTreeCtrlBase<Traits>::RecalcPosition()
{
    CDuiPanel::RecalcPosition();
    m_nVirtualHeight = 0;
    m_nVirtualWidth = 0;
    if (CDuiScrollVertical* pBar = GetVScrollBar()) {
        SetVisibleIfChanged(pBar, m_rc.Height() < m_nContentHeight);
        pBar->SetScrollRange(m_nContentHeight);
    }
    // The children placed themselves against the tree's rectangle; the next paint puts the
    // hosted ones back into their cells.
    UpdateControl(TRUE);
}

// ---- Scrolling ---------------------------------------------------------------------------------

template <typename Traits>
int CDuiTreeCtrlBase<Traits>::VisibleRowBelow(int y) const
{
    const auto it = std::upper_bound(m_vecVisible.begin(), m_vecVisible.end(), y,
                                     [this](int nY, int nIndex) { return nY < m_vecNodeInfo[nIndex].rcRow.bottom; });
    return static_cast<int>(it - m_vecVisible.begin());
}

template <typename Traits>
void CDuiTreeCtrlBase<Traits>::ComputeScrollOffsets()
{
    const int nHeight = m_rc.Height();
    m_nScrollTop = ItemScrollOffset(GetVScrollBar(), m_nContentHeight - nHeight);
    // A row ending exactly at the offset is wholly above the view.
    m_nFirstDrawnRow = VisibleRowBelow(m_nScrollTop);
    const int nVisible = GetVisibleRowCount();
    if constexpr (Traits::kExtraRowsToDraw > 0) {
        int nFit = 0;
        int nSum = 0;
        for (int k = m_nFirstDrawnRow; k < nVisible; ++k) {
            nSum += m_vecNodeInfo[m_vecVisible[k]].rcRow.Height();
            if (nSum > nHeight) break;
            ++nFit;
        }
        m_nRowsToDraw = nFit + Traits::kExtraRowsToDraw;
    } else {
        // Enough for a view that cuts a row at its top and another at its bottom.
        m_nRowsToDraw = (std::max(nHeight, 0) + m_nRowHeight - 1) / m_nRowHeight + 1;
    }
    m_nStartOffset = 0;
    if (m_nFirstDrawnRow < nVisible)
        m_nStartOffset =
            std::max(m_nScrollTop - static_cast<int>(m_vecNodeInfo[m_vecVisible[m_nFirstDrawnRow]].rcRow.top), 0);
}

template <typename Traits>
BOOL CDuiTreeCtrlBase<Traits>::OnScroll(BOOL, UINT nFlags, CPoint point)
{
    return WheelStepRows(GetVScrollBar(), m_rc.Height() >= m_nContentHeight, nFlags, [this, point] {
        MarkHotRowStale(point);
        RebuildForMovedRows();
    });
}

template <typename Traits>
BOOL CDuiTreeCtrlBase<Traits>::EnsureVisible(int nNodeId)
{
    if (GetNodeIndex(nNodeId) < 0) return FALSE;
    ExpandNode(nNodeId, TRUE);
    ComputeScrollOffsets();
    const CRect rcRow = m_vecNodeInfo[GetNodeIndex(nNodeId)].rcRow;
    const int nHidden = m_nContentHeight - m_rc.Height();
    CDuiScrollVertical* pBar = GetVScrollBar();
    if (pBar != nullptr && nHidden > 0 && pBar->GetScrollMaxRange() >= 1) {
        const double dStep = static_cast<double>(pBar->GetScrollMaxRange()) / nHidden;
        int nPos = -1;
        if (rcRow.top < m_nScrollTop) {
            // Rounded down, the offset stays at or above the row's top.
            nPos = static_cast<int>(rcRow.top * dStep);
        } else if (rcRow.bottom > m_nScrollTop + m_rc.Height()) {
            // Rounded up, the offset reaches at least the row's bottom less the view.
            nPos = static_cast<int>(std::ceil((rcRow.bottom - m_rc.Height()) * dStep));
        }
        if (nPos >= 0) {
            pBar->SetScrollPos(std::min(nPos, pBar->GetScrollMaxRange()));
            MarkHotRowStale();
        }
    }
    UpdateControl(TRUE, FALSE);
    return TRUE;
}

// ---- Painting ----------------------------------------------------------------------------------

template <typename Traits>
void CDuiTreeCtrlBase<Traits>::RebuildBuffer(CDC& dc)
{
    const int nVisible = GetVisibleRowCount();
    const int nLast = std::min(m_nFirstDrawnRow + m_nRowsToDraw, nVisible);
    int nRowsHeight = 0;
    for (int k = m_nFirstDrawnRow; k < nLast; ++k) nRowsHeight += m_vecNodeInfo[m_vecVisible[k]].rcRow.Height();
    const CSize sizeShown = ShownSurfaceSize(CPoint(m_rc.left, m_rc.top - m_nStartOffset), CSize(ViewWidth(), nRowsHeight));
    const int nWidth = sizeShown.cx;
    const int nBufferHeight = sizeShown.cy;
    if (nWidth <= 0 || nBufferHeight <= 0 || !m_surface.Prepare(nWidth, nBufferHeight)) {
        m_surface.Release();
        HideHostedControlsOutsideDrawn(m_nFirstDrawnRow + m_nRowsToDraw);
        return;
    }
    m_bCacheValid = TRUE;
    CDC& dcBuffer = m_surface.GetDC();
    // White where the parent's picture does not show through (DrawItemBackdrop fills its own part).
    const int nBackBottom = std::max(std::min(m_nStartOffset + m_rc.Height(), nBufferHeight), m_nStartOffset);
    dcBuffer.FillSolidRect(0, 0, nWidth, m_nStartOffset, RGB(255, 255, 255));
    dcBuffer.FillSolidRect(0, nBackBottom, nWidth, nBufferHeight - nBackBottom, RGB(255, 255, 255));
    if (nBackBottom > m_nStartOffset) {
        m_backdrop.Draw(m_surface, dc, CRect(0, m_nStartOffset, nWidth, nBackBottom), CPoint(m_rc.left, m_rc.top),
                        m_nBkTransparent, m_bRowsScrolling);
    }
    ::GdiFlush();

    ItemTextTools tools;
    PrepareTextTools(tools);
    tools.SetAlignment(m_uAlignment, m_uVAlignment);
    tools.SetTrimming(Gdiplus::StringTrimmingEllipsisWord);
    std::unique_ptr<Gdiplus::Graphics> pGraphics = m_surface.CreateGraphics();
    pGraphics->SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    // The buffer holds rows below the view too; those starting there are never shown, and their
    // texts would cost as much as those of the rows in view.
    const int nViewBottom = m_nStartOffset + m_rc.Height();
    int nShownEnd = m_nFirstDrawnRow;
    for (int nTop = 0; nShownEnd < nLast && nTop < nViewBottom; ++nShownEnd)
        nTop += m_vecNodeInfo[m_vecVisible[nShownEnd]].rcRow.Height();
    // Two walks over the texts before the drawing: the lines to fit, then (fitted) the stamps to
    // make, each lot measured or drawn together. A wheel step brings a row or none, whose few
    // texts gain nothing from that.
    if (std::abs(m_nFirstDrawnRow - m_nWalkedFirstRow) > 1) {
        m_bOnlyWantingFits = TRUE;
        WantShownRowTexts(tools, nShownEnd);
        m_bOnlyWantingFits = FALSE;
        m_fittedLines.FitWanted();
        tools.ForgetWantedTexts();
        WantShownRowTexts(tools, nShownEnd);
        tools.MakeWantedStamps();
    }
    m_nWalkedFirstRow = m_nFirstDrawnRow;
    // Every row that shows places its controls, cut at the view's edge as its texts are.
    const int nControlsEnd = ControlsEnd(nShownEnd);
    int nY = 0;
    for (int k = m_nFirstDrawnRow; k < nShownEnd; ++k) {
        const int nIndex = m_vecVisible[k];
        DrawRow(*pGraphics, tools, nIndex, nY, k < nControlsEnd);
        nY += m_vecNodeInfo[nIndex].rcRow.Height();
    }
    // The rows drawn placed their hosted controls; those the view cuts stay hidden.
    HideHostedControlsOutsideDrawn(nShownEnd);
}

template <typename Traits>
void CDuiTreeCtrlBase<Traits>::DrawRow(Gdiplus::Graphics& graphics, ItemTextTools& tools, int nIndex, int nY,
                                       BOOL bShowControls)
{
    Node& nodeInfo = m_vecNodeInfo[nIndex];
    const int h = nodeInfo.rcRow.Height();
    const BOOL bHot = nIndex == m_nHoverRow;
    const int nLevel = GetNodeLevel(nodeInfo.nId);
    int x = DrawToggle(graphics, nodeInfo, nLevel, bHot, nY, h);
    // The fills go straight to the pixels, over whatever GDI+ drew so far.
    graphics.Flush(Gdiplus::FlushIntentionSync);
    if constexpr (Traits::kProgressFills) {
        if (nLevel > 0) {
            if (nodeInfo.nProgress > 0)
                m_surface.BlendRect(CRect(0, nY, nodeInfo.nProgress * ViewWidth() / 100, nY + h), kProgressColor);
        } else {
            m_surface.BlendRect(CRect(0, nY, ViewWidth(), nY + h), kTopLevelColor);
        }
    } else {
        FillRow(graphics, nodeInfo, bHot, x, nY, h);
    }
    x = DrawNodePictures(graphics, nodeInfo, bHot, x, nY, h);
    int xCell = m_nLeftPos != 0 ? m_nLeftPos : x;
    for (int i = 0; i < static_cast<int>(nodeInfo.vecItems.size()) && i < GetColumnCount(); ++i) {
        DrawCell(graphics, tools, nIndex, i, xCell, nY, h, bShowControls);
        const CRect& rcItem = nodeInfo.vecItems[i].rcItem;
        xCell = i == 0 ? rcItem.right : xCell + rcItem.Width();
    }
    DrawSeparator(graphics, nY, h);
}

template <typename Traits>
void CDuiTreeCtrlBase<Traits>::WantShownRowTexts(ItemTextTools& tools, int nShownEnd)
{
    int nY = 0;
    for (int k = m_nFirstDrawnRow; k < nShownEnd; ++k) {
        const int nIndex = m_vecVisible[k];
        WantRowTexts(tools, nIndex, nY);
        nY += m_vecNodeInfo[nIndex].rcRow.Height();
    }
}

template <typename Traits>
void CDuiTreeCtrlBase<Traits>::WantRowTexts(ItemTextTools& tools, int nIndex, int nY)
{
    const Node& nodeInfo = m_vecNodeInfo[nIndex];
    const int h = nodeInfo.rcRow.Height();
    const int x = NodePicturesWidth(nodeInfo, ToggleWidth(nodeInfo, GetNodeLevel(nodeInfo.nId)));
    const ItemPictureStrip strip{m_pImage, m_sizeImage, m_uVAlignment};
    int xCell = m_nLeftPos != 0 ? m_nLeftPos : x;
    for (int i = 0; i < static_cast<int>(nodeInfo.vecItems.size()) && i < GetColumnCount(); ++i) {
        const Cell& item = nodeInfo.vecItems[i];
        PutCellTexts(nullptr, tools, nIndex, i, xCell, nY, h,
                     ItemPictureWidth(strip, item.nImageCount <= 1 ? item.picture : ItemPicture(), item.nImageIndex));
        xCell = i == 0 ? item.rcItem.right : xCell + item.rcItem.Width();
    }
}

template <typename Traits>
int CDuiTreeCtrlBase<Traits>::ToggleWidth(const Node& nodeInfo, int nLevel) const
{
    if (!m_imageToggle.IsLoaded()) return 0;
    if constexpr (Traits::kTopLevelRows) {
        if (m_nShowToggle != 1) return 0;
    }
    return nLevel * m_sizeToggle.cx + (HasChildren(nodeInfo.nId) ? m_sizeToggle.cx : 0);
}

template <typename Traits>
int CDuiTreeCtrlBase<Traits>::NodePicturesWidth(const Node& nodeInfo, int x) const
{
    if (nodeInfo.nCheck != -1 && m_imageCheckBox.IsLoaded()) x += m_sizeCheckBox.cx + ITEM_PICTURE_GAP;
    const ItemPicture& left = nodeInfo.leftPicture;
    if (Traits::kLeftPictureSize > 0 && left.IsSet()) return x + left.nWidth + ITEM_PICTURE_GAP;
    return x + ItemPictureWidth(ItemPictureStrip{m_pImage, m_sizeImage, m_uVAlignment}, left, nodeInfo.nImageIndex);
}

template <typename Traits>
int CDuiTreeCtrlBase<Traits>::DrawToggle(Gdiplus::Graphics& graphics, const Node& nodeInfo, int nLevel, BOOL bHot,
                                         int nY, int h)
{
    if (!m_imageToggle.IsLoaded()) return 0;
    if constexpr (Traits::kTopLevelRows) {
        if (m_nShowToggle != 1) return 0;
    }
    int x = nLevel * m_sizeToggle.cx;
    if (HasChildren(nodeInfo.nId)) {
        const int nFrame = nodeInfo.bCollapse ? (bHot ? 1 : 0) : (bHot ? 4 : 3);
        DrawStripFrame(graphics, m_imageToggle.Get(), nFrame, m_sizeToggle, x, nY + (h - m_sizeToggle.cy) / 2);
        x += m_sizeToggle.cx;
    }
    return x;
}

template <typename Traits>
void CDuiTreeCtrlBase<Traits>::FillRow(Gdiplus::Graphics&, const Node& nodeInfo, BOOL bHot, int x, int nY,
                                       int h)
{
    Gdiplus::ARGB clrFill = 0;
    if (bHot && m_clrRowHover != 0) {
        clrFill = m_clrRowHover;
    } else if (nodeInfo.bRowBackColor) {
        clrFill = nodeInfo.clrBack;
    } else {
        return;
    }
    m_surface.BlendRect(CRect(x, nY, ViewWidth(), nY + h), clrFill);
}

template <typename Traits>
int CDuiTreeCtrlBase<Traits>::DrawNodePictures(Gdiplus::Graphics& graphics, const Node& nodeInfo, BOOL bHot, int x,
                                               int nY, int h)
{
    if (nodeInfo.nCheck != -1 && m_imageCheckBox.IsLoaded()) {
        DrawStripFrame(graphics, m_imageCheckBox.Get(), CheckFrameIndex(bHot, nodeInfo.nCheck), m_sizeCheckBox,
                       x + Traits::kCheckShift, nY + PictureOffset(h, m_sizeCheckBox.cy, m_uVAlignment));
        x += m_sizeCheckBox.cx + ITEM_PICTURE_GAP;
    }
    const ItemPictureStrip strip{m_pImage, m_sizeImage, m_uVAlignment};
    const ItemPicture& left = nodeInfo.leftPicture;
    if (Traits::kLeftPictureSize > 0 && left.IsSet()) {
        DrawSquarePicture(graphics, left, Traits::kLeftPictureSize, m_uVAlignment, x + Traits::kLeftPictureShift, nY,
                          h);
        x += left.nWidth + ITEM_PICTURE_GAP;
    } else {
        x += DrawItemPicture(graphics, strip, left, nodeInfo.nImageIndex, x, nY, h);
    }
    DrawItemRightPicture(graphics, strip, nodeInfo.rightPicture, nodeInfo.nRightImageIndex, ViewWidth(), nY, h);
    return x;
}

template <typename Traits>
Gdiplus::ARGB CDuiTreeCtrlBase<Traits>::CellTextColor(int nIndex, const Cell& item) const
{
    if (nIndex == m_nHoverRow && m_clrTextHover != 0) return m_clrTextHover;
    if (nIndex == m_nDownRow && m_clrTextDown != 0) return m_clrTextDown;
    if (item.clrText != 0) return item.clrText;
    const Node& nodeInfo = m_vecNodeInfo[nIndex];
    if (nodeInfo.clrText != 0) return nodeInfo.clrText;
    return m_clrText;
}

template <typename Traits>
void CDuiTreeCtrlBase<Traits>::DrawCell(Gdiplus::Graphics& graphics, ItemTextTools& tools, int nIndex, int nItem,
                                        int x, int nY, int h, BOOL bShowControls)
{
    const Node& nodeInfo = m_vecNodeInfo[nIndex];
    Cell& item = m_vecNodeInfo[nIndex].vecItems[nItem];
    // A collapse button's picture is a strip of its own, drawn by DrawCollapseButton.
    const int nAdvance = DrawItemPicture(graphics, ItemPictureStrip{m_pImage, m_sizeImage, m_uVAlignment},
                                         item.nImageCount <= 1 ? item.picture : ItemPicture(), item.nImageIndex, x,
                                         nY, h);
    if (item.bCollapse)
        DrawCollapseButton(graphics, nodeInfo, item, nIndex == m_nHoverRow, x + nAdvance + Traits::kCollapseShift, nY,
                           h);
    const int nBoxRight = PutCellTexts(&graphics, tools, nIndex, nItem, x, nY, h, nAdvance);

    CRect rcCell(x, nY + 1, nBoxRight, nY + h - 1);
    if (rcCell.right > ViewWidth()) rcCell.right -= m_nScrollWidth;
    rcCell.OffsetRect(m_rc.left, m_rc.top - m_nStartOffset);
    PlaceHostedControls(item, rcCell, bShowControls);
}

template <typename Traits>
int CDuiTreeCtrlBase<Traits>::PutCellTexts(Gdiplus::Graphics* pGraphics, ItemTextTools& tools, int nIndex, int nItem,
                                           int x, int nY, int h, int nAdvance)
{
    const Node& nodeInfo = m_vecNodeInfo[nIndex];
    Cell& item = m_vecNodeInfo[nIndex].vecItems[nItem];
    const BOOL bHot = nIndex == m_nHoverRow;
    const BOOL bTwoLines = !item.strTitle.IsEmpty() && item.strLink.IsEmpty();

    int nBoxX = x;
    const int nBoxTop = nY + Traits::kTextTop;
    const int nBoxHeight = bTwoLines ? Traits::TwoLineHeight(h) : Traits::OneLineHeight(h);
    int nBoxWidth = nItem == 0 ? item.rcItem.Width() - x : item.rcItem.Width();
    if (nBoxX + nBoxWidth > ViewWidth()) nBoxWidth -= m_nScrollWidth;
    nBoxX += nAdvance;
    nBoxWidth -= nAdvance;

    const Gdiplus::ARGB clrText = CellTextColor(nIndex, item);
    item.nTipBoxWidth = nBoxWidth;  // the cut flags serve only tooltips: measured when one asks

    const Gdiplus::RectF rcBox(static_cast<Gdiplus::REAL>(nBoxX), static_cast<Gdiplus::REAL>(nBoxTop),
                               static_cast<Gdiplus::REAL>(nBoxWidth), static_cast<Gdiplus::REAL>(nBoxHeight));
    const CString& strShown = item.strLink.IsEmpty() ? item.strTitle : item.strLink;
    Gdiplus::ARGB clrShown = clrText;
    if (!item.strLink.IsEmpty()) {
        clrShown = item.clrText != 0 ? item.clrText : m_clrText;
        if (bHot && nItem == nodeInfo.nHoverItem) clrShown = m_clrTextHover;
    }
    // A link is drawn whole, as the grid draws its links.
    const BOOL bFitted = item.strLink.IsEmpty();
    if (item.bUseTitleFont) {
        tools.PutText(pGraphics, FitLine(*tools.pTitleFont, m_titleFont.Serial(), strShown, bFitted, nBoxWidth),
                      *tools.pTitleFont, rcBox, m_clrTitle);
    } else {
        tools.PutText(pGraphics, FitLine(*tools.pCellFont, m_cellFont.Serial(), strShown, bFitted, nBoxWidth),
                      *tools.pCellFont, rcBox, clrShown);
    }
    if (bTwoLines) {
        const Gdiplus::RectF rcContent(rcBox.X, rcBox.Y + static_cast<Gdiplus::REAL>(h / 2 + 2), rcBox.Width,
                                       static_cast<Gdiplus::REAL>(h / 2 - 4));
        tools.PutText(pGraphics, FitLine(*tools.pCellFont, m_cellFont.Serial(), item.strContent, TRUE, nBoxWidth),
                      *tools.pCellFont, rcContent, clrText);
    }
    return nBoxX + nBoxWidth;
}

template <typename Traits>
void CDuiTreeCtrlBase<Traits>::DrawCollapseButton(Gdiplus::Graphics& graphics, const Node& nodeInfo,
                                                  const Cell& item, BOOL bHot, int x, int nY, int h)
{
    Gdiplus::Image* pImage = nullptr;
    int nFrameWidth = 0;
    int nHeight = 0;
    int nSourceX = 0;
    if (item.picture.IsSet()) {
        pImage = item.picture.pImage;
        nFrameWidth = item.picture.nWidth;
        nHeight = item.picture.nHeight;
        nSourceX = nodeInfo.bCollapse ? (bHot ? nFrameWidth : 0) : nFrameWidth * (item.nImageCount / 2 + (bHot ? 1 : 0));
    } else if (m_imageCollapse.IsLoaded()) {
        pImage = m_imageCollapse.Get();
        nFrameWidth = m_sizeCollapse.cx;
        nHeight = m_sizeCollapse.cy;
        nSourceX = nodeInfo.bCollapse ? (bHot ? nFrameWidth : 0) : nFrameWidth * (4 + (bHot ? 1 : 0));
    }
    if (pImage == nullptr || nFrameWidth <= 0 || nHeight <= 0) return;
    graphics.DrawImage(pImage, Gdiplus::Rect(x, nY + (h - nHeight) / 2, nFrameWidth, nHeight), nSourceX, 0,
                       nFrameWidth, nHeight, Gdiplus::UnitPixel);
}

template <typename Traits>
void CDuiTreeCtrlBase<Traits>::DrawSeparator(Gdiplus::Graphics& graphics, int nY, int h)
{
    Gdiplus::Image* pSeparator = m_imageSeparator.Get();
    if (pSeparator == nullptr) return;
    const int nHeight = m_imageSeparator.Height();
    if constexpr (Traits::kSeparatorOnTop) {
        // Along the row's top, from the picture less its five rightmost columns.
        const int nSourceWidth = m_imageSeparator.Width() - 5;
        if (nSourceWidth <= 0 || ViewWidth() - 3 <= 0) return;
        Gdiplus::ImageAttributes attributes;
        attributes.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
        graphics.DrawImage(pSeparator, Gdiplus::Rect(0, nY, ViewWidth() - 3, nHeight), 0, 0, nSourceWidth, nHeight,
                           Gdiplus::UnitPixel, &attributes);
    } else {
        DrawStretched(graphics, pSeparator, Gdiplus::Rect(0, nY + h, ViewWidth() - 2, nHeight));
    }
}

template <typename Traits>
void CDuiTreeCtrlBase<Traits>::PlaceHostedControls(Cell& item, const CRect& rcCell, BOOL bShowControls)
{
    for (CControlBase* pControl : item.vecControl) {
        if (pControl == nullptr) continue;
        if (!bShowControls) {
            ShowWhileParentDraws(pControl, FALSE);
            continue;
        }
        pControl->PlaceWhileParentDraws(rcCell);
        ShowInsideView(pControl, m_rc);
    }
}

template <typename Traits>
int CDuiTreeCtrlBase<Traits>::ControlsEnd(int nShownEnd) const
{
    return std::min(nShownEnd, m_nFirstDrawnRow + m_nRowsToDraw);
}

template <typename Traits>
void CDuiTreeCtrlBase<Traits>::HideHostedControlsOutsideDrawn(int nShownEnd)
{
    // The rows from nShownEnd on start below the view: their controls hide.
    HideHostedControlsOutside(GetVisibleRowCount(), m_nFirstDrawnRow, ControlsEnd(nShownEnd),
                              [this](int k) -> Node& { return m_vecNodeInfo[m_vecVisible[k]]; });
}

template <typename Traits>
void CDuiTreeCtrlBase<Traits>::CopyToTarget(CDC& dc)
{
    if (!m_surface.IsReady()) return;
    const int nWidth = std::min(ViewWidth(), static_cast<int>(m_surface.GetSize().cx));
    // Below the last row the buffer holds nothing: the parent's picture stays there.
    const int nHeight = std::min(m_rc.Height(), static_cast<int>(m_surface.GetSize().cy) - m_nStartOffset);
    if (nWidth <= 0 || nHeight <= 0) return;
    dc.BitBlt(m_rc.left, m_rc.top, nWidth, nHeight, &m_surface.GetDC(), 0, m_nStartOffset, SRCCOPY);
}
