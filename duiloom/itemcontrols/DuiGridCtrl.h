// CDuiGridCtrl ("gridctrl"): a table of columns (with an optional header) and rows of cells,
// drawn by the grid itself over the panel it derives from, whose two scroll bars it drives. A
// cell shows a title, an optional second line, a picture, a link, and controls hosted in it.
// Presses, double clicks, check toggles and right clicks on rows go to the parent; a cell's
// link action is queued as an action task.
//
// DuiGridCtrl.cpp: structure, attributes, XML, rows, cells and hosted controls.
// DuiGridCtrlPaint.cpp: layout, scroll offsets and painting.
// DuiGridCtrlInput.cpp: hit tests, mouse input, events, tooltips and column dragging.
#pragma once

#include <afxwin.h>

#include <gdiplus.h>

#include <vector>

#include "DuiPanel.h"
#include "GridColumn.h"
#include "GridItem.h"
#include "GridRow.h"
#include "ItemCells.h"
#include "ItemDrawSurface.h"
#include "ItemFittedLines.h"
#include "ItemFont.h"
#include "ItemXml.h"
#include "ItemTextStamps.h"
#include "ItemTextWidthCache.h"
#include "LoadedImage.h"

class CDuiGridCtrl : public CDuiPanel {
public:
    // Column drag states.
    enum : int { DRAG_NONE = 0, DRAG_RELEASED_OVER_EDGE = 1, DRAG_DRAGGING = 2 };
    // The progress band's colour: a light green washed over the row.
    static constexpr Gdiplus::ARGB kProgressColor = 0x3200FF00;
    // Nested "xml" loads deeper than this are a file including itself, however it is spelled.
    static constexpr int kMaxXmlDepth = ItemXmlDepthScope::kMaxXmlDepth;

    CDuiGridCtrl(HWND hWnd, CDuiObject* pParent);
    ~CDuiGridCtrl() override;

    // Factory record parts.
    static LPCTSTR GetControlTag();
    static CControlBase* CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent);

    // ---- CDuiObject ---------------------------------------------------------------------------
    BOOL IsClass(LPCTSTR lpszTag) const override;  // "gridctrl", then the panel's "div"
    LPCTSTR GetClassTag() const override;
    LPCTSTR GetBaseClassTag() const override;  // "div"
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;
    BOOL LoadXmlNode(DuiXmlNode node, BOOL bLoadSubControls) override;

    // ---- CControlBase -------------------------------------------------------------------------
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    void LayoutInRect(CRect rc) override;
    // The panel measures its children for its own scrolling; the grid's bars follow its rows.
    void RecalcPosition() override;
    BOOL OnMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnLButtonUp(UINT nFlags, CPoint point) override;
    BOOL OnLButtonDblClk(UINT nFlags, CPoint point) override;
    BOOL OnScroll(BOOL bVertical, UINT nFlags, CPoint point) override;
    BOOL OnRButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnRButtonUp(UINT nFlags, CPoint point) override;
    LRESULT OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnChildUpdate(CRect rcUpdate, BOOL bRebuild, CControlBase* pControl) override;
    void SetVisibleState(BOOL bIsVisible) override;

    // ---- Columns ------------------------------------------------------------------------------
    BOOL InsertColumn(int nColumn, const CString& strTitle, int nWidth = -1, Gdiplus::ARGB clrText = 0,
                      UINT uAlignment = ITEM_ALIGN_INHERIT, UINT uVAlignment = ITEM_ALIGN_INHERIT);
    // Answers the column's displayed width.
    int SetColumnWidth(int nColumn, int nWidth, int nNextWidth = -1);
    // x in content coordinates: the column's right edge follows it.
    void DragColumnEdge(int nColumn, int x);
    int GetColumnCount() const { return static_cast<int>(m_vecColumnInfo.size()); }
    const GridColumn* GetColumnInfo(int nColumn) const;
    int GetColumnDisplayWidth(int nColumn) const;
    int GetTotalColumnWidth() const;

    // ---- Rows ---------------------------------------------------------------------------------
    int InsertRow(int nRow, const CString& strId, int nImageIndex = -1, Gdiplus::ARGB clrText = 0,
                  const CString& strImage = L"", int nRightImageIndex = -1, const CString& strRightImage = L"",
                  int nCheck = -1, Gdiplus::ARGB clrBack = 0);
    // The grid takes over the row's pictures.
    int InsertRowInfo(int nRow, const GridRow& rowInfo);
    BOOL SetSubItem(int nRow, int nItem, const CString& strTitle, const CString& strContent = L"",
                    BOOL bUseTitleFont = FALSE, int nImageIndex = -1, Gdiplus::ARGB clrText = 0,
                    const CString& strImage = L"");
    BOOL SetSubItemLink(int nRow, int nItem, const CString& strLink, const CString& strLinkAction = L"",
                        int nImageIndex = -1, Gdiplus::ARGB clrText = 0, const CString& strImage = L"");
    // The grid takes the control (null answers TRUE and hosts nothing).
    BOOL AddSubItemControl(int nRow, int nItem, CControlBase* pControl);
    BOOL DeleteRow(int nRow);
    void ClearRows();
    // The row under the mouse, -1 for none; 0 when the grid has no rows.
    int GetHoverRow();
    int GetDownRow() const { return m_nDownRow; }
    GridRow* GetRowInfo(int nRow);
    GridRow* GetRowAt(UINT uRow);
    GridItem* GetSubItem(int nRow, int nItem);
    GridRow* FindRowById(const CString& strId);
    int GetRowCount() const { return static_cast<int>(m_vecRowInfo.size()); }
    BOOL EnsureVisible(int nRow, BOOL bPartialOK = FALSE);
    void RemoveHostedControl(CControlBase* pControl);
    void RemoveHostedControlByName(const CString& strName, UINT uID);

    // The application's per-row values: value first, row second; no repaint.
    void SetRowData(int nData, int nRow);
    void SetRowSoftId(int nSoftId, int nRow);
    void SetRowDownloadUrl(const CString& strUrl, int nRow);
    void SetRowIconPath(const CString& strPath, int nRow);
    void SetRowSizeText(const CString& strText, int nRow);
    void SetRowScoreText(const CString& strText, int nRow);
    void SetRowSoftName(const CString& strName, int nRow);
    void SetRowScoreImage(const CString& strPath, int nRow);
    void SetRowSpareWord(int nValue, int nRow);

    // ---- Layout and scrolling ------------------------------------------------------------------
    void UpdateHorizontalScroll();
    // Lays out rows nFirst and on (cells, check rectangles) and sizes the vertical bar.
    void LayoutRows(int nFirst = 0);

    // ---- Hit tests (host-window client coordinates) --------------------------------------------
    BOOL PtInRow(CPoint point, const GridRow& rowInfo) const;
    BOOL PtInRowCheck(CPoint point, const GridRow& rowInfo) const;
    int HitTestRowItem(CPoint point, const GridRow& rowInfo) const;
    BOOL PtInColumnEdge(CPoint point, int nColumn) const;

    // ---- Tooltips -----------------------------------------------------------------------------
    void ShowCellTooltip(int nRow, int nItem, const CString& strText);
    void ClearCellTooltip();

    // ---- State the pages and tests read ---------------------------------------------------------
    int GetRowHeight() const { return m_nRowHeight; }
    int GetHeaderHeight() const { return m_nHeaderHeight; }
    int GetLeftPos() const { return m_nLeftPos; }
    int GetFirstViewRow() const { return m_nFirstViewRow; }
    int GetLastViewRow() const { return m_nLastViewRow; }
    int GetVirtualTop() const { return m_nScrollTop; }
    int GetVirtualLeft() const { return m_nScrollLeft; }
    int GetDragState() const { return m_nDragState; }
    BOOL IsOverColumnEdge() const { return m_bOverColumnEdge; }
    HCURSOR GetCursor() const { return m_hCursor; }
    UINT GetHeaderAlign() const { return m_uAlignmentHeader; }
    UINT GetHeaderVAlign() const { return m_uVAlignmentHeader; }
    const CString& GetTitleFontFace() const { return m_strTitleFont; }
    int GetTitleFontSize() const { return m_nTitleFontSize; }
    Gdiplus::Image* GetHeaderImage() const { return m_imageHeader.Get(); }
    Gdiplus::Image* GetCheckImage() const { return m_imageCheckBox.Get(); }
    CSize GetCheckFrameSize() const { return m_sizeCheckBox; }
    BOOL GetWrap() const { return m_bTextWrap; }
    BOOL GetKeepDownRow() const { return m_bSingleLine; }
    BOOL GetGridTooltip() const { return m_bGridTooltip; }
    BOOL GetEnableModifyColumn() const { return m_bEnableModifyColumn; }
    BOOL GetShowColumnSeparator() const { return m_bShowColumnSeparator; }
    int GetBkTransparent() const { return m_nBkTransparent; }

protected:
    // Scroll offsets and visible rows for the bars' current positions.
    void ComputeScrollOffsets();
    // Releases every row's pictures and hosted controls.
    void ReleaseRow(GridRow& rowInfo);
    // The pictures the grid's attributes hold; the grid owns them.
    void ReleaseAttributePictures();

    CLoadedImage m_imageHeader;  // owned: "img-header"
    CLoadedImage m_imageColumnSeparator;  // owned: "img-colsep"
    CLoadedImage m_imageSeparator;  // owned: "img-sep"
    CLoadedImage m_imageCheckBox;  // owned: "img-check", six frames
    CSize m_sizeCheckBox;  // one frame of it

    // Sets the defaults of every field the constructor owns.
    void InitDefaults();

private:
    // Attribute handlers.
    HRESULT SetHeaderVAlignAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetHeaderAlignAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetHeaderImageAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetColumnSeparatorAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetSeparatorAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetCheckImageAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetTitleFontAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetRowHeightAttribute(const CString& strValue, BOOL bLoading);

    // XML children.
    void LoadColumnNode(const DuiXmlNode& node);
    void LoadRowNode(const DuiXmlNode& node);
    void LoadItemNode(int nRow, int nItem, const DuiXmlNode& node);
    // Filling a cell: pads the row up to the column, then sets picture and rectangle.
    GridItem* PrepareItem(int nRow, int nItem, BOOL bPaddingTitleFont);
    // The cell, padded to if need be and placed, with the picture and colour its setters give.
    GridItem* FillItem(int nRow, int nItem, BOOL bPaddingTitleFont, int nImageIndex, Gdiplus::ARGB clrText,
                       const CString& strImage);
    void PlaceItem(int nRow, int nItem);

    // Layout (DuiGridCtrlPaint.cpp).
    void LayoutColumns();
    void UpdateVerticalScroll();
    int ViewWidth() const { return m_rc.Width() - m_nScrollWidth; }
    int ContentWidth() const;

    // Painting steps (DuiGridCtrlPaint.cpp).
    struct PaintTools;
    void RebuildBuffer(CDC& dc);
    void DrawBackground(CDC& dc, int nBufferHeight);
    void DrawHeader(Gdiplus::Graphics& graphics, PaintTools& tools);
    void DrawRow(Gdiplus::Graphics& graphics, PaintTools& tools, int nRow);
    int DrawRowPictures(Gdiplus::Graphics& graphics, int nRow, int nY);
    void DrawCell(Gdiplus::Graphics& graphics, PaintTools& tools, int nRow, int nItem, int x, int nY);
    // The line drawn for a cell text: ended with an ellipsis when it is cut by the width.
    CString FitLine(const Gdiplus::Font& font, UINT uFontSerial, const CString& strText, BOOL bMayOverflow, int nWidth);
    void PlaceHostedControls(GridItem& item, const CRect& rcCell);
    void DrawRowSeparator(Gdiplus::Graphics& graphics, PaintTools& tools, int nY);
    void DrawColumnSeparators(Gdiplus::Graphics& graphics, int nBufferHeight);
    // Hides the hosted controls of the rows outside nFirst..nLast.
    void HideHostedControlsOutside(int nFirst, int nLast);
    void CopyToTarget(CDC& dc);
    Gdiplus::ARGB CellTextColor(int nRow, const GridItem& item) const;

    // Input (DuiGridCtrlInput.cpp).
    struct RowInput;
    CRect RowScreenRect(const GridRow& rowInfo) const;
    // The first row whose rectangle holds the point, -1 none.
    int RowFromPoint(CPoint point) const;
    // The row part of a mouse move: hot row, hot cells (bChanged set when one changed) and, when
    // asked, the cell tooltip. TRUE when the hot row still holds the point.
    BOOL TrackRows(CPoint point, BOOL& bChanged, BOOL bTooltips);
    void HandleCellTooltip(int nRow);
    // Rows moved under a pointer that stood still: the hot row is worked out again from the
    // cursor before anyone reads it. A wheel step knows where the pointer stands: reading the
    // cursor is a round trip to the server and the display under Wine, dearer than a frame.
    void MarkHotRowStale()
    {
        m_bHotRowStale = TRUE;
        m_bCursorKnown = FALSE;
    }
    void MarkHotRowStale(CPoint ptCursor)
    {
        m_bHotRowStale = TRUE;
        m_bCursorKnown = TRUE;
        m_ptCursor = ptCursor;
    }
    void RefreshHotRowFromCursor();
    int FindColumnEdge(CPoint point) const;
    BOOL UpdateColumnDrag(CPoint point, int& nDragState);
    // Steps 4 to 6 of a press: the row part shared by the left and right button.
    BOOL PressRow(CPoint point, UINT uEvent);
    void SendRowEvent(UINT uEvent, int nRow, int nItem);

    std::vector<GridColumn> m_vecColumnInfo;
    std::vector<GridRow> m_vecRowInfo;

    CString m_strTitleFont;  // face
    int m_nTitleFontSize = 12;
    int m_nTitleFontStyle = 0;
    UINT m_uAlignmentHeader = 0x4000;
    UINT m_uVAlignmentHeader = 0x1000;
    Gdiplus::ARGB m_clrHeader = 0xFF202020;
    Gdiplus::ARGB m_clrText = 0xE1404040;
    Gdiplus::ARGB m_clrTextHover = 0xFF800000;
    Gdiplus::ARGB m_clrTextDown = 0xFF0070EB;
    Gdiplus::ARGB m_clrTitle = 0xFF202020;
    Gdiplus::ARGB m_clrSeperator = 0;
    Gdiplus::ARGB m_clrRowHover = 0x00808080;  // kept; nothing draws with it
    int m_nLeftPos = 0;
    int m_nRowHeight = 50;
    int m_nHeaderHeight = 0;
    int m_nBkTransparent = 30;
    BOOL m_bTextWrap = FALSE;
    BOOL m_bShowColumnSeparator = FALSE;
    int m_nHoverRow = 0;
    int m_nDownRow = -1;
    BOOL m_bSingleLine = FALSE;  // "down-row": a pressed row stays the down row
    int m_nFirstViewRow = 0;
    int m_nLastViewRow = 0;
    int m_nScrollTop = 0;  // vertical scroll offset in pixels
    int m_nScrollLeft = 0;  // horizontal scroll offset in pixels
    int m_nFirstRowOffset = 0;  // how much of the first visible row lies above the view
    BOOL m_bGridTooltip = TRUE;
    int m_nTipRow = -1;
    int m_nTipItem = -1;
    int m_nTipVirtualTop = 0;
    BOOL m_bEnableModifyColumn = FALSE;
    int m_nDragState = DRAG_NONE;
    BOOL m_bOverColumnEdge = FALSE;
    int m_nDragColumn = -1;
    BOOL m_bHotRowStale = FALSE;
    BOOL m_bCursorKnown = FALSE;  // m_ptCursor holds the pointer for the stale hot row
    CPoint m_ptCursor;  // host window coordinates
    // The rows whose hosted controls the last paint may have shown; every row is looked at when
    // rows came or went or a control may have been shown by other means since.
    int m_nShownFirstRow = 0;
    int m_nShownLastRow = -1;
    BOOL m_bHostedScanDue = TRUE;
    HostedRepaint m_hostedRepaint;  // asked once for the controls hosted since the last paint
    int m_nXmlDepth = 0;  // nested loads of this grid's XML
    ItemTextWidthCache m_textWidths;  // of the cell font
    ItemFittedLines m_fittedLines;  // of both fonts
    ItemDrawSurface m_surface;  // the header and the visible rows
    ItemTextStamps m_textStamps;  // of the texts drawn on it
    ItemFont m_titleFont;
    ItemFont m_cellFont;
};
