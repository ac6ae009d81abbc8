// CDuiListCtrl ("listctrl"): a vertically scrolling list of rich rows, each with an optional
// check box, a left and a right picture, a title, an optional second line, a time text and up
// to two links at its right end, drawn by the list itself over the panel it derives from, whose
// vertical bar it drives. Presses (with the link under the pointer), double clicks and check
// toggles go to the parent; a pressed link's action is queued as an action task.
//
// DuiListCtrl.cpp: attributes, XML and rows.
// DuiListCtrlPaint.cpp: layout, scroll offsets and painting.
// DuiListCtrlInput.cpp: hit tests, mouse input, events and tooltips.
#pragma once

#include <afxwin.h>

#include <gdiplus.h>

#include <vector>

#include "DuiRowCtrlBase.h"
#include "ListRow.h"

class CDuiListCtrl : public CDuiRowCtrlBase {
public:
    CDuiListCtrl(HWND hWnd, CDuiObject* pParent);
    ~CDuiListCtrl() override;

    // Factory record parts.
    static LPCTSTR GetControlTag();
    static CControlBase* CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent);

    // ---- CDuiObject ---------------------------------------------------------------------------
    BOOL LoadXmlNode(DuiXmlNode node, BOOL bLoadSubControls) override;

    // ---- CControlBase -------------------------------------------------------------------------
    void LayoutInRect(CRect rc) override;
    BOOL OnLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnLButtonUp(UINT nFlags, CPoint point) override;
    BOOL OnLButtonDblClk(UINT nFlags, CPoint point) override;
    BOOL OnScroll(BOOL bVertical, UINT nFlags, CPoint point) override;
    LRESULT OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override;

    // ---- Rows ---------------------------------------------------------------------------------
    int InsertRow(int nRow, const CString& strId, const CString& strTitle, const CString& strContent,
                  const CString& strTime, int nImageIndex, Gdiplus::ARGB clrText, const CString& strImage,
                  int nRightImageIndex, const CString& strRightImage, const CString& strLink1,
                  const CString& strLinkAction1, const CString& strLink2, const CString& strLinkAction2, int nCheck,
                  Gdiplus::ARGB clrBack);
    // The shorter form: no pictures, links or colours.
    int InsertRow(int nRow, const CString& strId, const CString& strTitle, const CString& strContent = L"",
                  const CString& strTime = L"", int nCheck = -1);
    // The list takes over the row's pictures.
    int InsertRowInfo(int nRow, const ListRow& rowInfo);
    ListRow* GetRowInfo(int nRow);
    void SetRowTextColor(int nRow, Gdiplus::ARGB clrText);
    void SetRowBackColor(int nRow, Gdiplus::ARGB clrBack);
    void SetRowCheck(int nRow, int nCheck);
    int GetRowCheck(int nRow) const;
    BOOL DeleteRow(int nRow);
    void ClearRows();
    BOOL EnsureVisible(int nRow, BOOL bPartialOK = FALSE);
    int GetRowCount() const { return static_cast<int>(m_vecRowInfo.size()); }

    // ---- Layout --------------------------------------------------------------------------------
    // Places the rows and empties their check and link rectangles; sizes the vertical bar.
    void LayoutRows();

    // ---- Hit tests (host-window client coordinates) --------------------------------------------
    BOOL PtInRow(CPoint point, const ListRow& rowInfo) const;
    BOOL PtInRowCheck(CPoint point, const ListRow& rowInfo) const;
    int HitTestRowLink(CPoint point, const ListRow& rowInfo) const;

    // ---- Tooltips ------------------------------------------------------------------------------
    void ShowRowTooltip(int nRow, const CString& strText);
    void ClearRowTooltip();

    // ---- State the tests read -------------------------------------------------------------------
    // The row under the mouse, -1 for none; 0 when the list has no rows.
    int GetHoverRow() { return HotRow(); }
    BOOL IsSingleLine() const { return m_bSingleLine; }
    int GetWrap() const { return m_nWrap; }
    int GetKeepDownRow() const { return m_nKeepDownRow; }
    int GetRowTip() const { return m_nRowTip; }
    int GetFirstViewRow() const { return m_nFirstViewRow; }
    int GetLastViewRow() const { return m_nLastViewRow; }
    int GetVirtualTop() const { return m_nScrollTop; }

protected:
    HRESULT SetOwnAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;
    int ItemRowCount() const override { return GetRowCount(); }
    void ComputeScrollOffsets() override;
    BOOL TrackRows(CPoint point, BOOL& bChanged, BOOL bTooltips) override;
    void LayoutForRowHeight() override { LayoutRows(); }
    void RebuildBuffer(CDC& dc) override;
    void CopyToTarget(CDC& dc) override;

private:
    void LoadRowNode(const DuiXmlNode& node);
    void ReleaseRow(ListRow& rowInfo);

    // Layout and painting (DuiListCtrlPaint.cpp).
    int ViewWidth() const { return m_rc.Width() - m_nScrollWidth; }
    void UpdateVerticalScroll();
    void DrawRow(Gdiplus::Graphics& graphics, ItemTextTools& main, ItemTextTools& right, int nRow);
    int DrawRowPictures(Gdiplus::Graphics& graphics, int nRow, int nY, int& nRightReserve);
    // Draws the links from the right end; answers the width they take.
    int DrawLinks(Gdiplus::Graphics& graphics, ItemTextTools& right, int nRow, int nY, int nRightReserve);
    void DrawSeparator(Gdiplus::Graphics& graphics, int nY);

    // Input (DuiListCtrlInput.cpp).
    struct RowInput;
    friend struct ItemRowsInput<CDuiListCtrl>;
    int RowFromPoint(CPoint point) const;
    void HandleRowTooltip(int nRow);
    void SendRowEvent(UINT uEvent, int nRow, int nDetail);

    std::vector<ListRow> m_vecRowInfo;

    BOOL m_bSingleLine = TRUE;  // off for good once a row with a second line comes
    int m_nFirstViewRow = 0;
    int m_nLastViewRow = 0;
    int m_nFirstRowOffset = 0;  // how much of the first visible row lies above the view
    int m_nRowTip = 1;
};
