// CDuiHandlerDuiTreasury: the software library page "tab.treasury". One category of the
// catalogue at a time: the category strip ("tabctrl.controls", moved eleven tabs at a time),
// one grid per category with up to twenty rows, the description line, the sort box, the page
// buttons "1" to "10" with "previous ten" and "next ten", and the page's own web view for a
// software's content page. The rows' buttons and their state display are CSoftRowActions's.
#pragma once

#include "DuiHandler.h"
#include "PageButtons.h"
#include "SoftRowActions.h"

#include <map>

class CDlgBase;
class CDuiGridCtrl;
struct TabItem;

class CDuiHandlerDuiTreasury : public CDuiHandler {
public:
    CDuiHandlerDuiTreasury();
    ~CDuiHandlerDuiTreasury() override = default;

    void OnInit() override;
    LRESULT OnDuiMessage(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT uTimerID, const CString& strTimerName) override;

    void SetDialog(CDlgBase* pDlg) { m_pDlg = pDlg; }
    UINT GetTimerId() const { return m_uTimerID; }
    int GetSortMode() const { return m_nSortMode; }
    int GetWebPageFlag() const { return m_nWebPageOpen; }

    // Shows the selected category: description and paging bar, then its rows unless its grid
    // already has them.
    void RefreshSoftList();
    // The sort box changed: the selected category from its first row again.
    void ChangeSort();
    // A page button "1" to "10": 0 when the control is not found.
    LRESULT ShowPage(const CString& strButton);
    void UpdatePagingBar(const TabItem& tab);

    CDuiGridCtrl* GetCurrentGrid();
    static CDuiGridCtrl* FindGridCtrl(CControlBase* pPage);

    LRESULT OnDuiMsgSort();
    LRESULT OnDuiMsgPageDown();
    LRESULT OnDuiMsgPageUp();
    LRESULT OnDuiMsgTabsPageDown();
    LRESULT OnDuiMsgTabsPageUp();
    LRESULT OnDuiMsgGridClick();

    // The completion callback handed to the library's installations: the rows learn the end
    // of an installation from the next state query, so it does nothing.
    static int __stdcall OnInstallDone(void* pArgument, int nResult);

private:
    enum class Build { Refresh, Sort, Page };
    // What a category's grid holds, so the sort box and the paging bar can say so again when
    // the user comes back to it.
    struct ListView {
        int nSort = 1;
        int nPage = 1;
    };

    TabItem* SelectedCategory();
    void ShowDescription(const TabItem& tab);
    void ShowSortMode(int nSort);
    // Queries one page of the category and fills the grid with it.
    void BuildRows(CDuiGridCtrl& grid, const TabItem& tab, int nOffset, Build build);
    int FirstState(int nSoftId, const CString& strInstallerPath, Build build) const;

    CDlgBase* m_pDlg = nullptr;  // not owned: the main dialog
    UINT m_uTimerID = 0;
    int m_nWebPageOpen = 0;
    int m_nSortMode = 1;  // goes into the request's sort field
    BOOL m_bBusy = FALSE;  // a list is being built
    CSoftRowActions m_actions;
    CPageButtons m_pages;  // "1" to "10"
    std::map<int, ListView> m_views;  // by category id: the rows each category's grid holds
};
