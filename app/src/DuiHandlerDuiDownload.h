// CDuiHandlerDuiDownload: the downloads page "tab.download". Three tabs list the download
// manager's records (all, still downloading, finished); the page's 500 ms tick keeps the tab
// captions, the description line, the main window's download badge and every row's buttons
// and progress current, whichever page of the main window is shown, and hands a finished
// download to the function library. The page also opens the settings dialog and the download
// folder, and clears the list.
#pragma once

#include "DuiHandler.h"
#include "SoftRowActions.h"

class CDlgBase;
class CDuiGridCtrl;
struct DownTaskRecord;

class CDuiHandlerDuiDownload : public CDuiHandler {
public:
    static constexpr UINT kTimerMs = 500;

    CDuiHandlerDuiDownload();
    ~CDuiHandlerDuiDownload() override = default;

    void OnInit() override;
    LRESULT OnDuiMessage(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT uTimerID, const CString& strTimerName) override;

    void SetDialog(CDlgBase* pDlg) { m_pDlg = pDlg; }
    UINT GetTimerId() const { return m_uTimerID; }
    BOOL IsRefreshRequested() const { return m_nRefreshRequest != 0; }

    // Rebuilds the grid of the selected tab from the manager's records.
    void RefreshDownloadList();
    CDuiGridCtrl* GetCurrentGrid();

    // Whether the grid of that name lists a record in that state.
    static BOOL GridListsState(const CString& strGrid, int nRecordState);
    // The grid shows a row for each record its tab lists, and no other.
    static BOOL ListsItsRecords(CDuiGridCtrl& grid);

private:
    LRESULT OnDuiMsgSetting();
    LRESULT OnDuiMsgCleanList();
    LRESULT OnDuiMsgOpenPath();
    LRESULT OnRowAction(const CString& strName);

    void AddRecordRow(CDuiGridCtrl& grid, const DownTaskRecord& record);
    void ShowCounts();
    void ShowDescription(const CDuiGridCtrl& grid);

    CSoftRowActions m_actions;
    CDlgBase* m_pDlg = nullptr;  // not owned: the main dialog, owner of the settings dialog
    UINT m_uTimerID = 0;
    int m_nRefreshRequest = 0;  // set by "DelUpdate"; the next tick rebuilds the list
    int m_nBusy = 0;
};
