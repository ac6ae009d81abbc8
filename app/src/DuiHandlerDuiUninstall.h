// CDuiHandlerDuiUninstall: the installed-software page "tab.uninstall". One category tab per
// category of installed programs, each with a grid of programs and an uninstall button per
// row; the tab strip pages eleven tabs at a time. The page keeps no data of its own: every
// build asks the function library again.
#pragma once

#include <atomic>
#include <vector>

#include "DuiHandler.h"
#include "VexanorFun.h"

class CDlgBase;
class CDuiGridCtrl;
class CDuiTabCtrl;
struct TabItem;

class CDuiHandlerDuiUninstall : public CDuiHandler {
public:
    // The most installed programs one build asks for: the library writes as many records as it
    // is asked for, each 12,860 bytes.
    static constexpr int kMaxInstalledEntries = 10000;
    static constexpr UINT kTimerMs = 3000;
    static constexpr int kTabsPerPage = 11;

    CDuiHandlerDuiUninstall();
    ~CDuiHandlerDuiUninstall() override;

    void OnInit() override;
    LRESULT OnDuiMessage(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT uTimerID, const CString& strTimerName) override;

    void SetDialog(CDlgBase* pDlg) { m_pDlg = pDlg; }
    UINT GetTimerId() const { return m_uTimerID; }
    BOOL IsRefreshPending() const { return m_nRefreshPending.load() != 0; }

    // Categories, tabs and the first tab's list, all anew.
    void RefreshUninstallPage();
    // The page is shown: built anew when the library's installed programs are no longer those
    // it was built from (installed from another page, or an uninstall that ended meanwhile).
    void FollowInstalledState();
    CDuiGridCtrl* GetCurrentGrid();

    // The library's completion of an uninstall, on any thread: marks the page for a rebuild on
    // its own next tick, and has the program's download record follow the library again.
    static int __stdcall OnUninstallDone(void* argument, int result);

private:
    void FollowInstalledChange();
    LRESULT OnDuiMsgTabCtrlSwitch();
    LRESULT OnDuiMsgUninstallSoft();
    LRESULT OnDuiMsgPageDown();
    LRESULT OnDuiMsgPageUp();

    void BuildTabList(TabItem& tab, CDuiGridCtrl& grid);
    void ShowDescription(const CString& strTitle, int nCount);
    void FillInstalledRows(CDuiGridCtrl& grid, SoftQuery& query, int nWanted);
    void FillCatalogueRows(CDuiGridCtrl& grid, const SoftQuery& query);
    // The row of one entry without its hosted controls: its index and score picture, -1 for
    // an entry that gets no row.
    int AddInstalledRow(CDuiGridCtrl& grid, int nSlot, const InstalledSoftInfo& entry, CString& strPicture);
    // The index of the tab of that category, 0 when none is.
    static int ChosenTabIndex(CDuiTabCtrl& tabs, int nCategoryId);
    void RebuildCategoryTabs(CDuiTabCtrl& tabs, const SoftCategoryList& list);
    // What a build shows of the library's state: each category with its counts, and the
    // installed programs (id and kind) in the library's order.
    static std::vector<int> CategoriesKey(const SoftCategoryList& list);
    static std::vector<int> InstalledKey(const InstalledSoftInfo* pEntries, int nCount);

    CDlgBase* m_pDlg = nullptr;  // not owned: the main dialog
    UINT m_uTimerID = 0;
    std::atomic<int> m_nRefreshPending{0};  // written by the library's thread
    int m_nBusy = 0;
    BOOL m_bBuilt = FALSE;  // a build ran: the library had its lists
    std::vector<int> m_builtCategories;  // CategoriesKey of the last build
    std::vector<int> m_builtInstalled;  // InstalledKey of the last list of every installed program
    std::vector<int> m_loggedInstalled;  // InstalledKey of the list the log last told of
};

// The page, for the completion callback and the main window; null while there is none.
extern CDuiHandlerDuiUninstall* UninstallPageInstance;
