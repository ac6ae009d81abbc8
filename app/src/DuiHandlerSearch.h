// CDuiHandlerSearch: the search results page "tab.search". The main window's search box
// fills its first page; from there the ten page buttons "11" to "20" load any page of twenty
// results, two buttons move the block of page numbers by ten, a press on a result's first cell
// opens its content page in the page's own web view, and each row carries the shared action
// cell (CSoftRowActions), kept in line with its download by the page's 500 ms timer.
#pragma once

#include <afxwin.h>

#include <gdiplus.h>

#include "DuiHandler.h"
#include "PageButtons.h"
#include "SoftListRows.h"
#include "SoftRowActions.h"
#include "VexanorFun.h"

class CDlgBase;
class CDuiGridCtrl;

class CDuiHandlerSearch : public CDuiHandler {
public:
    // The mark of the result line: the page's own loads, and the first page from the search box.
    static constexpr Gdiplus::ARGB kPageMark = 0xFF00FF00;
    static constexpr Gdiplus::ARGB kSearchBoxMark = CSoftListRows::kCountMark;

    CDuiHandlerSearch();
    ~CDuiHandlerSearch() override = default;

    void OnInit() override;
    LRESULT OnDuiMessage(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT uTimerID, const CString& strTimerName) override;

    void SetDialog(CDlgBase* pDlg) { m_pDlg = pDlg; }
    UINT GetTimerId() const { return m_uTimerID; }
    unsigned int GetTotal() const { return m_uTotal; }

    LRESULT OnDuiMsgGoToPage(const CString& strButton);
    LRESULT OnDuiMsgPageUp();
    LRESULT OnDuiMsgPageDown(const CString& strButton);
    LRESULT OnDuiMsgOpenDetail();

    // The result line: "搜索结果 共为您找到" total "款" keyword "软件", the total marked.
    void ShowResultLine(unsigned int uTotal, const CString& strKeyword, Gdiplus::ARGB clrMark);
    // Empties the grid and builds the rows of an answer, at most twenty; an answer without
    // rows is said in the grid's place.
    void FillRows(CDuiGridCtrl& grid, const SoftPage& page);
    // Marks the page button of the page the results show.
    void MarkShownPage(int nPage) { m_pages.SetCurrentPage(nPage); }

private:
    // "search.empty": shown with what the search lacked while the grid has no rows.
    void ShowEmptyNote(const CString& strKeyword, BOOL bEmpty);

    CDlgBase* m_pDlg = nullptr;  // not owned: the main dialog
    UINT m_uTimerID = 0;
    unsigned int m_uTotal = 0;  // results of the last keyword, kept by the page-down step
    CString m_strLastKeyword;
    CSoftRowActions m_actions;
    CPageButtons m_pages;  // "11" to "20"
};
