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

#include "DuiRowCtrlBase.h"
#include "GridColumn.h"
#include "GridItem.h"
#include "GridRow.h"
#include "LoadedImage.h"

class CDuiGridCtrl : public CDuiRowCtrlBase {
public:
    // Column drag states.
    enum : int { DRAG_NONE = 0, DRAG_RELEASED_OVER_EDGE = 1, DRAG_DRAGGING = 2 };
    // The progress band's colour: a light green washed over the row.
    static constexpr Gdiplus::ARGB kProgressColor = 0x3200FF00;

    CDuiGridCtrl(HWND hWnd, CDuiObject* pParent);
    ~CDuiGridCtrl() override;

    // Factory record parts.
    static LPCTSTR GetControlTag();
    static CControlBase* CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent);

    // ---- CDuiObject ---------------------------------------------------------------------------
    BOOL LoadXmlNode(DuiXmlNode node, BOOL bLoadSubControls) override;

    // ---- CControlBase -------------------------------------------------------------------------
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
    int GetHoverRow() { return HotRow(); }
    GridRow* GetRowInfo(int nRow);
    GridRow* GetRowAt(UINT uRow);
    GridItem* GetSubItem(int nRow, int nItem);
    // The cell with its cut flags (bNeedTitleTip, bNeedContentTip) measured for its last paint.
    GridItem* GetTipSubItem(int nRow, int nItem);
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
    BOOL GetWrap() const { return m_nWrap; }
    BOOL GetKeepDownRow() const { return m_nKeepDownRow; }
    BOOL GetGridTooltip() const { return m_bGridTooltip; }
    BOOL GetEnableModifyColumn() const { return m_bEnableModifyColumn; }
    BOOL GetShowColumnSeparator() const { return m_bShowColumnSeparator; }
    int GetBkTransparent() const { return m_nBkTransparent; }

protected:
    HRESULT SetOwnAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;
    int ItemRowCount() const override { return GetRowCount(); }
    // Scroll offsets and visible rows for the bars' current positions.
    void ComputeScrollOffsets() override;
    BOOL TrackRows(CPoint point, BOOL& bChanged, BOOL bTooltips) override;
    void LayoutForRowHeight() override;
    void RebuildBuffer(CDC& dc) override;
    void CopyToTarget(CDC& dc) override;
    int RowsTop() const override { return m_nHeaderHeight; }
    // Releases every row's pictures and hosted controls.
    void ReleaseRow(GridRow& rowInfo);
    // The pictures the grid's attributes hold; the grid owns them.
    void ReleaseAttributePictures();

    CLoadedImage m_imageHeader;  // owned: "img-header"
    CLoadedImage m_imageColumnSeparator;  // owned: "img-colsep"

    // Sets the defaults of every field the constructor owns.
    void InitDefaults();

private:
    // Attribute handlers.
    HRESULT SetHeaderVAlignAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetHeaderAlignAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetHeaderImageAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetColumnSeparatorAttribute(const CString& strValue, BOOL bLoading);

    // XML children.
    void LoadColumnNode(const DuiXmlNode& node);
    void LoadRowNode(const DuiXmlNode& node);
    void LoadItemNode(int nRow, int nItem, const DuiXmlNode& node);

    // Layout (DuiGridCtrlPaint.cpp).
    // Calls visit(index, left, width shown) for each column in order while it answers true.
    template <typename Visit>
    void WalkColumnWidths(Visit visit) const;
    void LayoutColumns();
    void UpdateVerticalScroll();
    int ViewWidth() const { return m_rc.Width() - m_nScrollWidth; }
    int ContentWidth() const;
    // Where cells end at the latest: the vertical bar's width stays free of them.
    int CellsRight() const;

    // Painting steps (DuiGridCtrlPaint.cpp).
    struct PaintTools;
    void DrawBackground(CDC& dc, int nBufferWidth, int nBufferHeight);
    // The header's and the rows' texts (through PutText: drawn, or only wanted when pGraphics is
    // null), so that the stamps a frame misses are made together before it draws.
    void PutHeaderTexts(Gdiplus::Graphics* pGraphics, PaintTools& tools);
    void WantRowTexts(PaintTools& tools, int nRow);
    void DrawRow(Gdiplus::Graphics& graphics, PaintTools& tools, int nRow);
    int DrawRowPictures(Gdiplus::Graphics& graphics, int nRow, int nY);
    int RowPicturesWidth(const GridRow& rowInfo) const;  // what DrawRowPictures answers
    void DrawCell(Gdiplus::Graphics& graphics, PaintTools& tools, int nRow, int nItem, int x, int nY);
    // The cell's text box (nAdvance: the width of its picture) and its texts; answers the box's right.
    int PutCellTexts(Gdiplus::Graphics* pGraphics, PaintTools& tools, int nRow, int nItem, int x, int nY, int nAdvance);
    void PlaceHostedControls(GridItem& item, const CRect& rcCell);
    void DrawRowSeparator(Gdiplus::Graphics& graphics, PaintTools& tools, int nY);
    void DrawColumnSeparators(Gdiplus::Graphics& graphics, int nBufferHeight);
    Gdiplus::ARGB CellTextColor(int nRow, const GridItem& item) const;

    // Input (DuiGridCtrlInput.cpp).
    struct RowInput;
    friend struct ItemRowsInput<CDuiGridCtrl>;
    // The first row whose rectangle holds the point, -1 none.
    int RowFromPoint(CPoint point) const;
    void HandleCellTooltip(int nRow);
    int FindColumnEdge(CPoint point) const;
    BOOL UpdateColumnDrag(CPoint point, int& nDragState);
    // Steps 4 to 6 of a press: the row part shared by the left and right button.
    BOOL PressRow(CPoint point, UINT uEvent);
    void SendRowEvent(UINT uEvent, int nRow, int nItem);

    std::vector<GridColumn> m_vecColumnInfo;
    std::vector<GridRow> m_vecRowInfo;

    UINT m_uAlignmentHeader = 0x4000;
    UINT m_uVAlignmentHeader = 0x1000;
    Gdiplus::ARGB m_clrHeader = 0xFF202020;
    int m_nLeftPos = 0;
    int m_nHeaderHeight = 0;
    BOOL m_bShowColumnSeparator = FALSE;
    int m_nFirstViewRow = 0;
    int m_nLastViewRow = 0;
    int m_nScrollLeft = 0;  // horizontal scroll offset in pixels
    int m_nFirstRowOffset = 0;  // how much of the first visible row lies above the view
    BOOL m_bGridTooltip = TRUE;
    BOOL m_bEnableModifyColumn = FALSE;
    int m_nDragState = DRAG_NONE;
    BOOL m_bOverColumnEdge = FALSE;
    int m_nDragColumn = -1;
    int m_nWalkedFirstRow = -2;  // the first row of the last rebuild
};
