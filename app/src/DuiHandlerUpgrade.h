// CDuiHandlerUpgrade: the self-upgrade and its dialog "dlg_upgrade". A timer starts a silent
// check 20 s after start and then every 12 hours; the main window starts manual checks. The
// check and download workers talk to VexanorUpdate.dll and report to the dialog, whose
// controls change on the UI thread only: each report is posted there with its data copied.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "DuiHandler.h"

class CDlgBase;
namespace Poco {
class Timer;
}

class CDuiHandlerUpgrade : public CDuiHandler {
public:
    enum UiState { kChecking = 0, kNewVersion = 1, kProgress = 2, kApplying = 3, kFailed = 4, kUpToDate = 5, kNothing = 6 };

    // Built on the UI thread. Intervals in ms: the first silent check, then the period.
    explicit CDuiHandlerUpgrade(long firstCheckMs = 20000, long periodMs = 43200000);
    ~CDuiHandlerUpgrade() override;

    void OnInit() override;
    LRESULT OnDuiMessage(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam) override;

    // UI thread. State 1 takes the description (const wchar_t*), state 2 the progress (const int*),
    // state 4 the reason of the failure (const wchar_t*; null: the skin's own note).
    void SetState(int nState, const void* pData = nullptr);
    int GetUiState() const { return m_nUiState; }
    // UI thread: only shows the dialog while a worker runs.
    void CheckManually();
    // What the timer's tick does: a check the user did not ask for.
    void CheckSilently() { StartCheck(FALSE); }
    // Any thread; FALSE when a download already runs or cannot start.
    BOOL StartDownload();
    // UI thread, at exit: the timer first, then the workers (waited for, or ended).
    void Stop();
    void LoadCurrentVersion();
    // State 5 after the library applied a new version, headlined "更新成功".
    void ShowApplied();
    // State 4 after the library could not apply it, with the text of its code.
    void ShowApplyFailed(int nCode);
    BOOL GetNewVersionInfo(std::string& strDescription);

    BOOL IsCheckBusy() const { return m_checkBusy.load() != 0; }
    BOOL IsDownloadBusy() const { return m_downloadBusy.load() != 0; }
    const std::wstring& GetTargetVersion() const { return m_strTargetVersion; }
    void ShowDialog(BOOL bShow);
    // Shown above the other windows and active: the user asked for it, and it may lie behind.
    void BringDialogToFront();

    // The update server's manifest; the content server's "update/manifest.ini" by default.
    void SetUpdateUrl(const std::wstring& strUrl) { m_strUpdateUrl = strUrl; }
    // The confirm box of the cancel buttons ("取消更新"); tests answer it themselves.
    using ConfirmBox = std::function<INT_PTR(CDlgBase* pParent)>;
    void SetConfirmBox(ConfirmBox confirm) { m_confirm = std::move(confirm); }
    // Called on the UI thread after every SetState, so tests can read the controls.
    void SetStateObserver(std::function<void(int)> observer) { m_observer = std::move(observer); }

private:
    struct Report {
        int state;          // or kReportShow, kReportApplied, kReportApplyFailed
        std::wstring text;  // state 1
        int progress;       // state 2; the library's code for kReportApplyFailed
    };

    void OnCheckTimer(class Poco::Timer& timer);
    BOOL StartCheck(BOOL bManual);
    BOOL StartWorker(LPTHREAD_START_ROUTINE pfnWorker, HANDLE& hThread);
    static DWORD WINAPI CheckThread(void* pHandler);
    static DWORD WINAPI DownloadThread(void* pHandler);
    void RunCheck();
    void RunDownload();
    int ReadProgress(BOOL bFinalReport, BOOL& bFinished) const;

    // Workers report through these; the UI thread applies them in order.
    void PostReport(int nState, const std::wstring& strText = std::wstring(), int nProgress = 0);
    void ApplyReports();
    static LRESULT CALLBACK ReportWindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

    LRESULT OnDuiMsgUpgrade();
    LRESULT OnDuiMsgExitUpgrade();
    LRESULT OnDuiMsgRetry();
    BOOL ConfirmCancel();
    void PlaceDialog();
    CControlBase* Control(const wchar_t* lpszName) const;
    void ShowControl(const wchar_t* lpszName, BOOL bShow);
    void SetControlTitle(const wchar_t* lpszName, const CString& strTitle);
    void SetControlImage(const wchar_t* lpszName, const CString& strImage);

    CDlgBase* m_pDlg = nullptr;  // not owned: the upgrade dialog
    int m_nUiState = kNothing;
    std::wstring m_strTargetVersion;
    std::wstring m_strCurrentVersion;
    std::atomic<int> m_downloadBusy{0};
    std::atomic<int> m_checkBusy{0};
    HANDLE m_hStopEvent = nullptr;      // owned; manual-reset
    HANDLE m_hDownloadEvent = nullptr;  // owned; auto-reset, handed to the library for each download
    HANDLE m_hCheckThread = nullptr;    // owned
    HANDLE m_hDownloadThread = nullptr; // owned
    std::unique_ptr<Poco::Timer> m_pTimer;
    std::atomic<int> m_silentSupported{0};
    std::atomic<int> m_manual{0};
    std::wstring m_strUpdateUrl;
    CString m_strFailureNote;  // the skin's title of "text.network_error", for failed checks
    ConfirmBox m_confirm;
    std::function<void(int)> m_observer;

    HWND m_hReportWnd = nullptr;  // owned; message-only, on the UI thread
    CRITICAL_SECTION m_reportLock;
    std::deque<Report> m_reports;  // guarded by m_reportLock
};
