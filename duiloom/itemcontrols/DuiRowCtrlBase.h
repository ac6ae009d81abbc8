// CDuiRowCtrlBase: what the item controls that draw rows themselves (the grid, the list and the
// trees) keep and do alike over the panel they derive from: the attributes they share, the hot
// and the kept-down row and their staleness when rows move under a still pointer, the
// bookkeeping of their own tooltip, the index fix-ups after inserts, deletes and clears, the
// hiding of hosted controls of rows out of view, and the paint set-up (a buffer of the rows in
// view, kept while nothing changed, copied to the target).
//
// Rows are addressed by their position in the control's row list.
#pragma once

#include <afxwin.h>

#include <gdiplus.h>

#include <unordered_set>
#include <vector>

#include "DuiPanel.h"
#include "ItemBackdrop.h"
#include "ItemCells.h"
#include "ItemDrawSurface.h"
#include "ItemFittedLines.h"
#include "ItemFont.h"
#include "ItemPaint.h"
#include "ItemRowInput.h"
#include "ItemTextStamps.h"
#include "ItemTextWidthCache.h"
#include "ItemXml.h"
#include "LoadedImage.h"

class CDuiRowCtrlBase : public CDuiPanel {
public:
    static constexpr int kMaxXmlDepth = ItemXmlDepthScope::kMaxXmlDepth;

    // ---- CDuiObject ---------------------------------------------------------------------------
    BOOL IsClass(LPCTSTR lpszTag) const override;  // the control's tag, then the panel's "div"
    LPCTSTR GetClassTag() const override;
    LPCTSTR GetBaseClassTag() const override;  // "div"
    // The panel's attributes, then those every row control has, then the control's own.
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;

    // ---- CControlBase -------------------------------------------------------------------------
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    // The hot row and its hot part follow the pointer.
    BOOL OnMouseMove(UINT nFlags, CPoint point) override;
    LRESULT OnChildUpdate(CRect rcUpdate, BOOL bRebuild, CControlBase* pControl) override;
    void SetVisibleState(BOOL bIsVisible) override;
    // A rebuild asked for by anyone but the control's own moving rows may come with a change of
    // what lies under the control: the kept backdrop goes.
    void SetCacheValid(BOOL bValid, COLORREF crBack = 0) override;

    int GetRowHeight() const { return m_nRowHeight; }
    int GetDownRow() const { return m_nDownRow; }

protected:
    // lpszTag: the control's tag, a string that outlives it.
    CDuiRowCtrlBase(HWND hWnd, CDuiObject* pParent, LPCTSTR lpszTag);

    // ---- What each control answers ------------------------------------------------------------
    // The attributes of the control's own; E_FAIL when none of them is named.
    virtual HRESULT SetOwnAttribute(const CString& strName, const CString& strValue, BOOL bLoading) = 0;
    virtual int ItemRowCount() const = 0;
    // Scroll offset and rows in view for the bars' current positions.
    virtual void ComputeScrollOffsets() = 0;
    // The row part of a mouse move: hot row, hot parts (bChanged set when one changed) and, with
    // bTooltips, the tooltip. TRUE when the hot row still holds the point.
    virtual BOOL TrackRows(CPoint point, BOOL& bChanged, BOOL bTooltips) = 0;
    // "row-height" changed: the rows are laid out again.
    virtual void LayoutForRowHeight() = 0;
    virtual void RebuildBuffer(CDC& dc) = 0;
    virtual void CopyToTarget(CDC& dc) = 0;
    // The size of the surface's part that can land on the window when its top left is there
    // (window coordinates): the rows' picture is never larger than what can show of it.
    CSize ShownSurfaceSize(CPoint ptSurfaceInWindow, CSize sizeWanted) const;
    // How far below the control's top the rows begin (the grid's header).
    virtual int RowsTop() const { return 0; }
    virtual void RepaintRows() { UpdateControl(TRUE); }

    // ---- XML ----------------------------------------------------------------------------------
    // The panel's loading, guarded against a file loading itself, then loadRows for the
    // control's own elements. FALSE when the load must not start or the panel's failed.
    template <typename LoadRows>
    BOOL LoadXmlWithRows(DuiXmlNode node, BOOL bLoadSubControls, LPCWSTR lpszClass, LoadRows loadRows);

    // ---- Hit tests ----------------------------------------------------------------------------
    // A rectangle of the rows' content in host-window client coordinates.
    CRect ScreenRect(const CRect& rcContent) const;
    // The row of equal-height rows laid one below the other whose rectangle holds the point, -1
    // none: found by division rather than by walking thousands of rows.
    template <typename Row>
    int EqualRowFromPoint(const std::vector<Row>& rows, CPoint point) const;
    // A wheel step over rows of equal height; the hot row is then the row under the wheel's point.
    // FALSE when the rows fit the view, so that the wheel goes on to the parent.
    BOOL WheelStepEqualRows(UINT nFlags, CPoint point);

    // ---- Hot and down rows --------------------------------------------------------------------
    // The hot row, worked out again first when rows moved, or from the pointer when the rows
    // changed since the control last heard it move; 0 when there are no rows.
    int HotRow();
    // Rows moved under a pointer that stood still: the hot row is worked out again from the
    // cursor before anyone reads it. A wheel step knows where the pointer stands: reading the
    // cursor is a round trip to the server and the display under Wine, dearer than a frame.
    void MarkHotRowStale()
    {
        m_bHotRowStale = TRUE;
        m_bCursorKnown = FALSE;
        m_bPointerUnheard = TRUE;
    }
    void MarkHotRowStale(CPoint ptCursor)
    {
        m_bHotRowStale = TRUE;
        m_bCursorKnown = TRUE;
        m_ptCursor = ptCursor;
        m_bPointerUnheard = FALSE;  // the wheel or the bar brought where the pointer is
    }
    void RefreshHotRowIfStale();
    // A move the control heard: the hot row follows it.
    void HeardPointerMove()
    {
        m_bHotRowStale = FALSE;
        m_bPointerUnheard = FALSE;
    }
    // A press or release at the point: the hot row and its hot part follow the point first when
    // the rows changed since the control last heard the pointer move.
    void FollowPointerForPress(CPoint point);
    // Without a cursor to read the row under it is not known: there is no hot row then.
    void RefreshHotRowFromCursor();
    // A row came at nIndex: the kept-down row stays the same row.
    void NoteRowInserted(int nIndex);
    // Puts the row at position nRow of the list, or after the last when nRow names none, and
    // answers where it went.
    template <typename Row>
    int InsertRowAt(std::vector<Row>& rows, int nRow, const Row& row);
    // Takes row nRow out of the list, release freeing it first; FALSE when there is none. A tip
    // of that row or a later one would stay up over another row: it goes.
    template <typename Row, typename Release>
    BOOL EraseRowAt(std::vector<Row>& rows, int nRow, Release release);
    // Takes every row out, release freeing each.
    template <typename Row, typename Release>
    void ClearRowList(std::vector<Row>& rows, Release release);
    // The row at nIndex went: the kept-down row with it, or it moves up.
    void NoteRowDeleted(int nIndex);
    // Every row went: positions of rows that are gone would name the rows of the next fill, and
    // the tip would stay up over nothing.
    void NoteRowsCleared();

    // ---- Tooltips -----------------------------------------------------------------------------
    // The tip stands for a row key (a row position; the trees' node handle) and a part of it.
    BOOL HasRowTip() const { return m_nTipRowKey != -1; }
    int TipRowKey() const { return m_nTipRowKey; }
    // The tip for the row key and part is up at the present scroll offset.
    BOOL IsRowTipUp(int nRowKey, int nItem) const;
    void PutUpRowTip(const CString& strText, const CRect& rcScreen);
    void NoteRowTip(int nRowKey, int nItem);
    // Takes the control's tip down; another control's tip is the caller's to leave alone.
    void ClearRowTip();

    // ---- Hosted controls ----------------------------------------------------------------------
    // A title or link setter's cell nItem of the row (null: none): padded to (new cells take
    // bPaddingTitleFont) and placed under its column, with the picture and colour given.
    template <typename Row, typename Column>
    auto FillRowCell(Row* pRow, int nItem, BOOL bPaddingTitleFont, const std::vector<Column>& columns,
                     int nImageIndex, Gdiplus::ARGB clrText, const CString& strImage)
        -> decltype(&pRow->vecItems[0]);
    // Hosts the control in the cell (null: none) and asks for the paint that shows it. FALSE
    // without a cell.
    template <typename Cell>
    BOOL HostInRowCell(Cell* pItem, CControlBase* pControl);
    // Hides the controls hosted in the rows rowAt(0..nCount-1) outside nFirst..nEnd-1.
    template <typename RowAt>
    void HideHostedControlsOutside(int nCount, int nFirst, int nEnd, RowAt rowAt);
    // Rows came or went, or a control may have been shown by other means: every row is looked at.
    void ScanHostedControls() { m_bHostedScanDue = TRUE; }
    // The own children and those hosted in the rows the last paint showed, while no control came
    // or went and none may have been shown by other means since; else every child. A list of
    // thousands of rows would otherwise have every walk over its children visit thousands.
    const std::vector<CControlBase*>& ChildrenThatMayShow() override;

    // ---- Painting -----------------------------------------------------------------------------
    // The rows moved (and nothing else): the parent is asked for a rebuild, which keeps the
    // backdrop.
    void RebuildForMovedRows();
    // The bar uBarID moved the rows, rebuilt as after a wheel step. Dragged, clicked or turned
    // by the wheel, the bar tells where the pointer stands; moved otherwise, the pointer is read.
    void RowsMovedByBar(UINT uBarID);
    // The fonts, wrapping and stamps of one rebuild.
    void PrepareTextTools(ItemTextTools& tools);
    // The line drawn for a single-line cell text: ended with an ellipsis when the width cuts it.
    // The mark is put in here, not left to GDI+ trimming, which not every GDI+ honours. A text
    // bMayOverflow says fits is drawn as it is.
    CString FitLine(const Gdiplus::Font& font, UINT uFontSerial, const CString& strText, BOOL bMayOverflow, int nWidth);
    // Measures whether the cell's title and content are wider than the box its last paint gave
    // them. Measuring is the dearest step of a frame and the flags mostly serve tooltips, so a
    // paint only notes the box (nTipBoxWidth) and the flags are settled when asked for.
    template <typename Cell>
    void SettleCellTips(Cell& item)
    {
        if (item.nTipBoxWidth < 0) return;
        item.bNeedTitleTip = CellTextCut(item.strTitle, item.nTipBoxWidth);
        item.bNeedContentTip = CellTextCut(item.strContent, item.nTipBoxWidth);
        item.nTipBoxWidth = -1;
    }
    // Whether the single line of the cell font is wider than nBoxWidth.
    BOOL CellTextCut(const CString& strText, int nBoxWidth)
    {
        const Gdiplus::Font& font = m_cellFont.Get(m_strFont, m_nFontWidth, m_nFontStyle);
        return m_textWidths.Width(font, m_strFont, m_nFontWidth, m_nFontStyle, strText) > nBoxWidth;
    }
    // The same for the row's hot cell (nHoverItem), when there is one.
    template <typename Row>
    void SettleHotCellTips(Row& row)
    {
        if (row.nHoverItem >= 0 && row.nHoverItem < static_cast<int>(row.vecItems.size()))
            SettleCellTips(row.vecItems[row.nHoverItem]);
    }

    CString m_strTitleFont;  // face
    int m_nTitleFontSize = 12;
    int m_nTitleFontStyle = 0;
    Gdiplus::ARGB m_clrText = 0xE1404040;
    Gdiplus::ARGB m_clrTextHover = 0xFF800000;
    Gdiplus::ARGB m_clrTextDown = 0xFF0070EB;
    Gdiplus::ARGB m_clrTitle = 0xFF202020;
    Gdiplus::ARGB m_clrSeparator = 0;
    Gdiplus::ARGB m_clrRowHover = 0x00808080;
    int m_nRowHeight = 50;
    int m_nBkTransparent = 30;
    int m_nWrap = 0;  // "wrap": texts may wrap
    int m_nKeepDownRow = 0;  // "down-row": a pressed row stays the down row
    CLoadedImage m_imageSeparator;  // owned: "img-sep"
    CLoadedImage m_imageCheckBox;  // owned: "img-check", six frames
    CSize m_sizeCheckBox;  // one frame of it

    int m_nHoverRow = 0;
    int m_nDownRow = -1;
    BOOL m_bHotRowStale = FALSE;
    BOOL m_bCursorKnown = FALSE;  // m_ptCursor holds the pointer for the stale hot row
    // The rows changed since the control last heard the pointer move. A paint works the hot row
    // out from where the pointer was then; a move that then lands on a control hosted in a row
    // goes to that control alone, so the hot row is taken from the pointer again when asked.
    BOOL m_bPointerUnheard = FALSE;
    CPoint m_ptCursor;  // host window coordinates
    int m_nScrollTop = 0;  // vertical scroll offset in pixels

    HostedRepaint m_hostedRepaint;  // asked once for the controls hosted since the last paint
    ItemTextWidthCache m_textWidths;  // of the cell font
    ItemDrawSurface m_surface;  // the rows in view
    ItemBackdrop m_backdrop;  // what m_surface's rows are drawn over
    // The rebuilds since the backdrop was last dropped were asked for by moving rows only: more
    // are likely to follow (a wheel turn), so the backdrop is kept.
    BOOL m_bRowsScrolling = FALSE;
    ItemTextStamps m_textStamps;  // of the texts drawn on it
    ItemFittedLines m_fittedLines;  // of both fonts
    BOOL m_bOnlyWantingFits = FALSE;  // FitLine notes the lines to fit and answers them unfitted
    ItemFont m_titleFont;
    ItemFont m_cellFont;

private:
    LPCTSTR m_lpszTag;  // not owned: the control's static tag
    HRESULT SetSeparatorAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetCheckImageAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetTitleFontAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetRowHeightAttribute(const CString& strValue, BOOL bLoading);

    int m_nTipRowKey = -1;
    int m_nTipItem = -1;
    int m_nTipScrollTop = 0;
    int m_nXmlDepth = 0;  // nested loads of this control's XML
    // The rows nShownFirstRow..nShownEndRow-1 are those whose hosted controls the last paint may
    // have shown; every row is looked at when rows came or went or a control may have been shown
    // by other means since.
    int m_nShownFirstRow = 0;
    int m_nShownEndRow = 0;
    BOOL m_bHostedScanDue = TRUE;
    BOOL m_bRowsMoving = FALSE;  // within RebuildForMovedRows
    // The children not hosted in any row (the bars, controls of the skin), as of the child list
    // version m_uOwnListedAt; and m_vecMayShow, those and the controls of the rows shown, as of
    // m_uMayShowListedAt.
    std::vector<CControlBase*> m_vecOwnChildren;
    std::vector<CControlBase*> m_vecMayShow;
    UINT m_uOwnListedAt = 0;
    UINT m_uMayShowListedAt = 0;
    BOOL m_bOwnListed = FALSE;
    BOOL m_bMayShowListed = FALSE;
};

template <typename LoadRows>
BOOL CDuiRowCtrlBase::LoadXmlWithRows(DuiXmlNode node, BOOL bLoadSubControls, LPCWSTR lpszClass, LoadRows loadRows)
{
    if (!ItemXmlDepthScope::MayEnter(m_nXmlDepth, lpszClass, m_strName)) return FALSE;
    ItemXmlDepthScope depth(m_nXmlDepth);
    if (!CDuiPanel::LoadXmlNode(node, bLoadSubControls)) return FALSE;
    // The panel measured the children for scrolling of its own, which the row controls do not use.
    m_nVirtualHeight = 0;
    m_nVirtualWidth = 0;
    loadRows();
    return TRUE;
}

template <typename Row>
int CDuiRowCtrlBase::EqualRowFromPoint(const std::vector<Row>& rows, CPoint point) const
{
    const int y = point.y - ScreenRect(CRect()).top;
    if (y < 0) return -1;
    const int nRow = y / m_nRowHeight;
    if (nRow >= static_cast<int>(rows.size()) || !ScreenRect(rows[nRow].rcRow).PtInRect(point)) return -1;
    return nRow;
}

template <typename Row>
int CDuiRowCtrlBase::InsertRowAt(std::vector<Row>& rows, int nRow, const Row& row)
{
    int nIndex = nRow;
    if (nRow >= 0 && nRow < static_cast<int>(rows.size())) {
        rows.insert(rows.begin() + nRow, row);
    } else {
        rows.push_back(row);
        nIndex = static_cast<int>(rows.size()) - 1;
    }
    NoteRowInserted(nIndex);
    return nIndex;
}

template <typename Row, typename Release>
BOOL CDuiRowCtrlBase::EraseRowAt(std::vector<Row>& rows, int nRow, Release release)
{
    if (nRow < 0 || nRow >= static_cast<int>(rows.size())) return FALSE;
    release(rows[nRow]);
    rows.erase(rows.begin() + nRow);
    NoteRowDeleted(nRow);
    if (m_nTipRowKey >= nRow) ClearRowTip();
    return TRUE;
}

template <typename Row, typename Release>
void CDuiRowCtrlBase::ClearRowList(std::vector<Row>& rows, Release release)
{
    for (Row& row : rows) release(row);
    rows.clear();
    NoteRowsCleared();
}

template <typename Row, typename Column>
auto CDuiRowCtrlBase::FillRowCell(Row* pRow, int nItem, BOOL bPaddingTitleFont, const std::vector<Column>& columns,
                                  int nImageIndex, Gdiplus::ARGB clrText, const CString& strImage)
    -> decltype(&pRow->vecItems[0])
{
    if (pRow == nullptr || nItem < 0 || nItem >= static_cast<int>(columns.size())) return nullptr;
    auto& item = PadRowCells(*pRow, nItem, bPaddingTitleFont, columns);
    PlaceRowCell(*pRow, nItem, columns);
    SetCellLook(item, nImageIndex, clrText, strImage, m_pImage, m_sizeImage, m_bImageUseECM);
    return &item;
}

template <typename Cell>
BOOL CDuiRowCtrlBase::HostInRowCell(Cell* pItem, CControlBase* pControl)
{
    if (pItem == nullptr) return FALSE;
    if (pControl == nullptr) return TRUE;
    HostInCell(*this, pItem->vecControl, pControl);
    m_hostedRepaint.Ask(*this, m_bCacheValid, *pControl);
    return TRUE;
}

template <typename RowAt>
void CDuiRowCtrlBase::HideHostedControlsOutside(int nCount, int nFirst, int nEnd, RowAt rowAt)
{
    // Controls are shown by the paint, for the rows it draws: only the rows drawn last time can
    // hold shown ones, unless something else may have shown one since.
    int nFrom = 0;
    int nTo = nCount;
    if (!m_bHostedScanDue) {
        nFrom = m_nShownFirstRow > 0 ? m_nShownFirstRow : 0;
        nTo = m_nShownEndRow < nTo ? m_nShownEndRow : nTo;
    }
    for (int i = nFrom; i < nTo; ++i) {
        if (i >= nFirst && i < nEnd) continue;
        for (auto& item : rowAt(i).vecItems) {
            for (CControlBase* pControl : item.vecControl) ShowWhileParentDraws(pControl, FALSE);
        }
    }
    m_nShownFirstRow = nFirst;
    m_nShownEndRow = nEnd;
    m_bHostedScanDue = FALSE;

    if (!m_bOwnListed || m_uOwnListedAt != m_uChildListVersion) {
        std::unordered_set<const CControlBase*> hosted;
        for (int i = 0; i < nCount; ++i) {
            for (auto& item : rowAt(i).vecItems) hosted.insert(item.vecControl.begin(), item.vecControl.end());
        }
        // Hosted controls of rows not counted here (a tree's folded nodes) are walked as own ones.
        m_vecOwnChildren.clear();
        for (CControlBase* pControl : m_vecControl) {
            if (hosted.count(pControl) == 0) m_vecOwnChildren.push_back(pControl);
        }
        m_uOwnListedAt = m_uChildListVersion;
        m_bOwnListed = TRUE;
    }
    m_vecMayShow = m_vecOwnChildren;
    for (int i = nFirst > 0 ? nFirst : 0; i < nEnd && i < nCount; ++i) {
        for (auto& item : rowAt(i).vecItems) m_vecMayShow.insert(m_vecMayShow.end(), item.vecControl.begin(), item.vecControl.end());
    }
    m_uMayShowListedAt = m_uChildListVersion;
    m_bMayShowListed = TRUE;
}
