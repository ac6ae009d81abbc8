// CDuiHandlerDuiUpdate: the updates page "tab.update". The programs the function library
// offers a newer version of, one entry row each in the tree "treectrl_update" under the two
// group rows of the skin (handles 1 and 2: official versions, the others), with the counters
// "free.count" and "pay.count", the summary "update.dsc" and the main window's update badge.
// Each row updates (downloads the new installer), pauses, resumes, deletes, installs or
// ignores; its buttons and its progress follow the download on the page's 500 ms tick
// (CSoftRowActions over the tree's rows).
#pragma once

#include <atomic>

#include "DuiHandler.h"
#include "SoftRowActions.h"
#include "VexanorFun.h"

class CDlgBase;
class CDuiMyTreeCtrl;

class CDuiHandlerDuiUpdate : public CDuiHandler {
public:
    static constexpr UINT kTimerMs = 500;
    // The group rows the skin defines first, so the tree gives them these handles.
    static constexpr int kOfficialGroup = 1;
    static constexpr int kOtherGroup = 2;
    // An entry row's cells; the last hosts the row's seven controls.
    static constexpr int kCellCount = 6;
    static constexpr int kCellControls = 7;
    // The flag bit of an update to an official version.
    static constexpr int kOfficialFlag = 4;

    CDuiHandlerDuiUpdate();
    ~CDuiHandlerDuiUpdate() override;

    void OnInit() override;
    LRESULT OnDuiMessage(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT uTimerID, const CString& strTimerName) override;

    void SetDialog(CDlgBase* pDlg) { m_pDlg = pDlg; }
    UINT GetTimerId() const { return m_uTimerID; }
    BOOL IsInstallDone() const { return m_nInstallDone.load() != 0; }
    CDuiMyTreeCtrl* GetTree();

    // The list, the counters and the badge, all anew.
    void RefreshUpdateList();
    // The software's content page in the page's web view, when the mouse is over the icon or
    // the name of an entry row. Answers TRUE when it opened.
    BOOL ShowSoftPageUnderCursor();

    // The library's completion of an installation, on any thread: only marks the page for a
    // rebuild on its own next tick.
    static int __stdcall OnInstallDone(void* argument, int result);

private:
    LRESULT OnDuiMsgRowAction(const CString& strName);
    LRESULT OnDuiMsgIgnore();
    // A row's update installed from a finished download without the page being told.
    BOOL HasInstalledDownload();

    void AddEntryRow(CDuiMyTreeCtrl& tree, int nPosition, const UpdateSoftInfo& entry);
    void AddEntryControls(CDuiMyTreeCtrl& tree, int nNodeId);
    void ShowSummary(CDuiMyTreeCtrl& tree, int nCount, int nOfficial);

    CDlgBase* m_pDlg = nullptr;  // not owned: the main dialog
    UINT m_uTimerID = 0;
    std::atomic<int> m_nInstallDone{0};  // written by the library's thread
    int m_nBusy = 0;
    CSoftRowActions m_actions;
};

// The page, for the completion callback and the main window; null while there is none.
extern CDuiHandlerDuiUpdate* UpdatePageInstance;
