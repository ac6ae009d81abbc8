/*
 * Carries an upgrade from the check to the applied files and drives the dialog that shows it. A
 * timer tick or the user's request starts the check worker; after a find, either that worker or
 * the user's click starts the download worker, which also applies the update. Neither worker
 * touches a control: they queue reports under a lock and post a message to a hidden window, whose
 * procedure runs on the UI thread and turns each report into a dialog state. Two atomic flags
 * admit one worker of each kind, and a stop event ends the download's wait at exit.
 */
#include "DuiHandlerUpgrade.h"

#include <Poco/Exception.h>
#include <Poco/Timer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "AppPaths.h"
#include "DlgBase.h"
#include "DuiEvent.h"
#include "DuiProgress.h"
#include "DuiSystem.h"
#include "StringUtil.h"
#include "UpdateErrorText.h"
#include "UpdateTaskState.h"
#include "VexanorUpdate.h"

namespace {

// Only a wake-up: the message carries nothing, the reports themselves wait in m_reports.
constexpr UINT WM_UPGRADE_REPORT = WM_APP + 1;
constexpr wchar_t kReportWindowClass[] = L"VexanorUpgradeReports";
// The download worker's longest wait for an event; when it runs out the progress is read, so the
// bar moves about once a second.
constexpr DWORD kWorkerPollMs = 1000;
// 100 pauses of 50 ms give a running download about five seconds to end by itself in Stop.
constexpr int kStopPauses = 100;
constexpr DWORD kStopPauseMs = 50;
constexpr DWORD kAfterTerminateMs = 1000;
// Description sizes outside these bounds are refused before a buffer is allocated for them.
constexpr unsigned kMinDescriptionBytes = 2;
constexpr unsigned kMaxDescriptionBytes = 65536;
constexpr int kTargetVersionBytes = 64;
// Reports that are no state of the dialog: only show it; the up-to-date view after an update
// the library applied; the failure view after an update it could not apply.
constexpr int kReportShow = -1;
// Negative, like the code above, so that no special report can be taken for a UiState, whose
// values run from 0 to 6.
constexpr int kReportApplied = -2;
constexpr int kReportApplyFailed = -3;
// Short of the completed line: only the library's end of the download completes it.
constexpr int kMostBeforeTheEnd = 99;

const wchar_t kBackground[] = L"skins\\upgrade\\bkgnd.png";
const wchar_t kBackgroundWarning[] = L"skins\\upgrade\\bkgnd_warning.png";
const wchar_t kIconYes[] = L"skins\\upgrade\\icon_yes.png";
const wchar_t kIconWarning[] = L"skins\\upgrade\\icon_warning.png";
const wchar_t kIconDownload[] = L"skins\\upgrade\\icon_download.png";
const wchar_t kButtonCancel[] = L"skins\\upgrade\\bt_cancel.png";
const wchar_t kButtonUpgrade[] = L"skins\\upgrade\\bt_upgrade.png";
const wchar_t kButtonBackground[] = L"skins\\upgrade\\bt_upgrade_bkgnd.png";
const wchar_t kButtonConfirm[] = L"skins\\upgrade\\bt_confirm.png";

// Hidden whenever the state changes; each state then shows its own.
const wchar_t* const kStateControls[] = {L"ani.scanning", L"div.checking_version", L"img.icon", L"text.upgrade_tips",
                                         L"div.new_version", L"text.lastest_version", L"text.network_error", L"button.retry",
                                         L"progress.upgrading", L"text.current_version"};

// The program file's folder + "\Version.ini", whatever the current directory is.
CString VersionIniPath()
{
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    // "C:\App\main.exe" has its last backslash at index 6, so Left(6) keeps "C:\App" and the
    // result is "C:\App\Version.ini".
    CString strPath = path;
    return strPath.Left(strPath.ReverseFind(L'\\')) + L"\\Version.ini";
}

std::wstring ReadCurrentVersion()
{
    wchar_t version[64] = {};
    ::GetPrivateProfileStringW(L"ROOT", L"VERSION", L"1.0.0.0", version, 64, VersionIniPath());
    return version;
}

INT_PTR AskWithMessageBox(CDlgBase* pParent)
{
    // The answer goes back through m_confirm to ConfirmCancel, which takes IDOK alone as a yes.
    return DuiSystem::ShowMessageBox(pParent, L"您确定要取消更新吗？新版本会有更好的体验哦！", L"取消更新", 0x21, 0, 0);
}

}  // namespace

// Creates the timer without starting it; OnInit does that once the dialog is known, so no check
// can report before there are controls to change.
CDuiHandlerUpgrade::CDuiHandlerUpgrade(long firstCheckMs, long periodMs)
    : m_hStopEvent(::CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      m_hDownloadEvent(::CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      m_pTimer(new Poco::Timer(firstCheckMs, periodMs)),
      m_strUpdateUrl(std::wstring(GetContentServerRoot().GetString()) + L"update/manifest.ini"),
      m_confirm(AskWithMessageBox)
{
    ::InitializeCriticalSection(&m_reportLock);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = ReportWindowProc;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kReportWindowClass;
    ::RegisterClassW(&windowClass);  // fails harmlessly once registered
    // A window's messages are handled on the thread that created it. This is what brings the
    // reports to the UI thread, and why the handler must be built there.
    m_hReportWnd = ::CreateWindowExW(0, kReportWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                     ::GetModuleHandleW(nullptr), nullptr);
    // Gives the static window procedure its way back to this object. Messages that arrive during
    // creation still find null there and get the default handling.
    if (m_hReportWnd) ::SetWindowLongPtrW(m_hReportWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

// The timer goes first and is gone before the events it could hand to a worker are closed.
CDuiHandlerUpgrade::~CDuiHandlerUpgrade()
{
    if (m_pTimer) m_pTimer->stop();
    m_pTimer.reset();
    // The workers use this object through a plain pointer, so they have to be gone before its
    // handles, lock and queue are.
    if (IsCheckBusy() || IsDownloadBusy()) Stop();
    ZyvDestroyUpdater();
    // The library has let go of the download event: nothing signals it any more.
    for (HANDLE* pHandle : {&m_hStopEvent, &m_hDownloadEvent, &m_hCheckThread, &m_hDownloadThread}) {
        if (*pHandle) ::CloseHandle(*pHandle);
        *pHandle = nullptr;
    }
    // Has to happen on the thread that created the window, since Windows lets no other thread
    // destroy it. Reports still queued are dropped with the deque.
    if (m_hReportWnd) ::DestroyWindow(m_hReportWnd);
    ::DeleteCriticalSection(&m_reportLock);
}

// ---- Dialog -------------------------------------------------------------------------------------

void CDuiHandlerUpgrade::OnInit()
{
    // Any other kind of object leaves m_pDlg null; Control then answers null and the helpers below
    // do nothing.
    if (CDuiObject* pObject = GetDuiObject()) {
        if (pObject->IsClass(IDuiDialogWindow::kTag)) m_pDlg = dynamic_cast<CDlgBase*>(pObject);
    }
    // Kept now because a failed apply writes its own reason over this title, and a later failed
    // check has to put the skin's text back.
    if (auto* pNote = dynamic_cast<CControlBaseFont*>(Control(L"text.network_error"))) m_strFailureNote = pNote->GetTitle();
    try {
        m_pTimer->start(Poco::TimerCallback<CDuiHandlerUpgrade>(*this, &CDuiHandlerUpgrade::OnCheckTimer));
    } catch (const Poco::Exception&) {
        // Without the timer only manual checks run.
    }
    PlaceDialog();
    // m_nUiState still holds kNothing, so this counts as a change and draws the whole view.
    SetState(kChecking);
}

void CDuiHandlerUpgrade::PlaceDialog()
{
    if (m_pDlg == nullptr || m_pDlg->GetSafeHwnd() == nullptr) return;
    CRect rcWindow;
    m_pDlg->GetWindowRect(&rcWindow);
    // Bottom right corner, 5 pixels from the right edge and 45 from the bottom: a 400 x 300 dialog
    // on a 1920 x 1080 screen goes to 1515, 735.
    const int nLeft = ::GetSystemMetrics(SM_CXSCREEN) - rcWindow.Width() - 5;
    const int nTop = ::GetSystemMetrics(SM_CYSCREEN) - rcWindow.Height() - 45;
    m_pDlg->MoveWindow(nLeft, nTop, rcWindow.Width(), rcWindow.Height(), TRUE);
}

void CDuiHandlerUpgrade::ShowDialog(BOOL bShow)
{
    if (m_pDlg && m_pDlg->GetSafeHwnd()) m_pDlg->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
}

void CDuiHandlerUpgrade::BringDialogToFront()
{
    if (!m_pDlg || !m_pDlg->GetSafeHwnd()) return;
    // Showing a window that is shown already leaves it where it was in the stack.
    m_pDlg->ShowWindow(SW_SHOW);
    ::SetWindowPos(m_pDlg->GetSafeHwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ::SetForegroundWindow(m_pDlg->GetSafeHwnd());
}

// Null without a dialog or for a name the dialog doesn't find; the callers test for it, so a skin
// may leave controls out.
CControlBase* CDuiHandlerUpgrade::Control(const wchar_t* lpszName) const
{
    return m_pDlg ? m_pDlg->GetControl(lpszName) : nullptr;
}

void CDuiHandlerUpgrade::ShowControl(const wchar_t* lpszName, BOOL bShow)
{
    if (CControlBase* pControl = Control(lpszName)) pControl->SetVisible(bShow);
}

void CDuiHandlerUpgrade::SetControlTitle(const wchar_t* lpszName, const CString& strTitle)
{
    // The cast also passes over a control that exists under this name but has no title to set.
    if (auto* pControl = dynamic_cast<CControlBaseFont*>(Control(lpszName))) pControl->SetTitle(strTitle);
}

void CDuiHandlerUpgrade::SetControlImage(const wchar_t* lpszName, const CString& strImage)
{
    if (auto* pControl = dynamic_cast<CControlBaseFont*>(Control(lpszName))) pControl->SetImageFromValue(strImage);
}

// Hides the controls of the last state only when the state really changes, then lets the new state
// show its own. Repeated kChecking and kApplying draw nothing; the states that carry data or a
// version draw again, as these may differ. pData is read during the call only, so the caller's
// local may hold it.
void CDuiHandlerUpgrade::SetState(int nState, const void* pData)
{
    const BOOL bChanged = nState != m_nUiState;
    if (bChanged) {
        for (const wchar_t* lpszName : kStateControls) ShowControl(lpszName, FALSE);
    }
    auto show = [this](std::initializer_list<const wchar_t*> names) {
        for (const wchar_t* lpszName : names) ShowControl(lpszName, TRUE);
    };
    auto background = [this](const wchar_t* lpszFile) {
        if (m_pDlg) m_pDlg->SetBackgroundImage(lpszFile);
    };
    switch (nState) {
    case kChecking:
        if (!bChanged) break;
        background(kBackground);
        show({L"ani.scanning", L"div.checking_version", L"text.current_version"});
        SetControlTitle(L"text.loading_tips", L"获取新版本中...");
        SetControlImage(L"button.upgrade", kButtonCancel);
        break;
    case kNewVersion: {
        background(kBackground);
        show({L"img.icon", L"text.upgrade_tips", L"div.new_version", L"text.current_version"});
        // Without a description the log control keeps the text it had.
        if (pData && Control(L"text.upgrade_log")) {
            CString strLog = static_cast<const wchar_t*>(pData);
            strLog.Replace(L"\r\n", L"\n");  // the text control breaks lines at "\n" and would draw the "\r"
            SetControlTitle(L"text.upgrade_log", strLog);
        }
        SetControlImage(L"img.icon", kIconYes);
        CString strTips = L"发现新版本";
        if (!m_strTargetVersion.empty()) strTips += (L" v" + m_strTargetVersion).c_str();
        SetControlTitle(L"text.upgrade_tips", strTips);
        SetControlImage(L"button.upgrade", kButtonUpgrade);
        break;
    }
    case kProgress: {
        // Progress arrives about once a second; the view is built on the first report, and later
        // ones touch just the icon, the line and the bar.
        if (bChanged) {
            background(kBackground);
            show({L"img.icon", L"text.upgrade_tips", L"div.new_version", L"progress.upgrading"});
            SetControlImage(L"button.upgrade", kButtonBackground);
        }
        // A library that reports more done than expected must not wrap round to a small figure.
        const int nProgress = std::min(100, std::max(0, pData ? *static_cast<const int*>(pData) : 0));
        CString strLine;
        // ReadProgress gives 100 only for a finished task in the final report, so this line
        // doesn't appear while data is still coming in.
        if (nProgress == 100) {
            SetControlImage(L"img.icon", kIconYes);
            strLine.Format(L"下载完成：%d%%", nProgress);
        } else {
            SetControlImage(L"img.icon", kIconDownload);
            strLine.Format(L"正在下载：%d%%", nProgress);
        }
        SetControlTitle(L"text.upgrade_tips", strLine);
        if (auto* pBar = dynamic_cast<CDuiProgress*>(Control(L"progress.upgrading"))) pBar->SetValue(nProgress);
        break;
    }
    case kApplying:
        if (!bChanged) break;
        background(kBackground);
        show({L"div.checking_version", L"text.current_version"});
        SetControlTitle(L"text.loading_tips", L"正在更新文件...");
        SetControlImage(L"button.upgrade", kButtonBackground);
        break;
    case kFailed:
        background(kBackgroundWarning);
        show({L"img.icon", L"text.upgrade_tips", L"text.network_error", L"button.retry", L"text.current_version"});
        SetControlImage(L"img.icon", kIconWarning);
        SetControlTitle(L"text.upgrade_tips", L"升级未成功");
        // A failed apply names its reason; a failed check keeps the skin's note.
        SetControlTitle(L"text.network_error", pData ? CString(static_cast<const wchar_t*>(pData)) : m_strFailureNote);
        SetControlImage(L"button.upgrade", kButtonCancel);
        break;
    case kUpToDate:
        background(kBackground);
        // An update may have just changed "Version.ini", so the number on show is read again.
        LoadCurrentVersion();
        show({L"img.icon", L"text.upgrade_tips", L"text.lastest_version", L"text.current_version"});
        SetControlImage(L"img.icon", kIconYes);
        SetControlTitle(L"text.upgrade_tips", L"已是最新版本");
        SetControlImage(L"button.upgrade", kButtonConfirm);
        break;
    default:
        break;
    }
    // Stored after the drawing, because bChanged compares with the old state. The observer comes
    // last and so sees the finished controls.
    m_nUiState = nState;
    if (m_observer) m_observer(nState);
}

// The up-to-date view, told apart from a check that found nothing: the new version was just
// applied, so neither "已是最新版本" nor the note that no upgrade was needed is true of it.
void CDuiHandlerUpgrade::ShowApplied()
{
    // First, because it writes the usual headline and shows the note that the next two lines
    // replace and hide. The observer has already run by then.
    SetState(kUpToDate);
    SetControlTitle(L"text.upgrade_tips", L"更新成功");
    ShowControl(L"text.lastest_version", FALSE);
}

// The version shown is read again: the library left "Version.ini" as it was.
void CDuiHandlerUpgrade::ShowApplyFailed(int nCode)
{
    const wchar_t* lpszReason = GetUpdateErrorText(nCode);
    DuiSystem::WriteLog(DuiSystem::LOG_LEVEL_ERROR, L"CDuiHandlerUpgrade: the update could not be applied, code %d: %s",
                        nCode, lpszReason);
    // The reason takes the place of the skin's note in "text.network_error".
    SetState(kFailed, lpszReason);
    LoadCurrentVersion();
}

void CDuiHandlerUpgrade::LoadCurrentVersion()
{
    // Kept up to date even when the skin has no control to show it.
    m_strCurrentVersion = ReadCurrentVersion();
    if (Control(L"text.current_version") == nullptr) return;
    CString strTitle;
    strTitle.Format(L"当前版本：v%s", m_strCurrentVersion.c_str());
    SetControlTitle(L"text.current_version", strTitle);
}

LRESULT CDuiHandlerUpgrade::OnDuiMessage(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // The base class goes first; a nonzero answer from it means the message is dealt with and
    // reaches none of the buttons below.
    if (LRESULT answer = CDuiHandler::OnDuiMessage(uID, strName, uMsg, wParam, lParam)) return answer;
    // Mouse moves come in such numbers that they would drown the rest of the log.
    if (uMsg != DUIMSG_MOUSEMOVE)
        DuiSystem::WriteLog(1, L"%s::OnDuiMessage:uID=%d, name=%s, msg=%d, wParam=%d, lParam=%d", L"CDuiHandlerUpgrade", uID,
                            strName.GetString(), uMsg, static_cast<int>(wParam), static_cast<int>(lParam));
    if (uMsg != DUIMSG_CLICK) return 0;
    if (strName == L"button.upgrade") return OnDuiMsgUpgrade();
    if (strName == L"button.exit_upgrade") return OnDuiMsgExitUpgrade();
    if (strName == L"button.retry") return OnDuiMsgRetry();
    return 0;
}

// An empty m_confirm counts as a no; calling an empty std::function would throw.
BOOL CDuiHandlerUpgrade::ConfirmCancel() { return m_confirm && m_confirm(m_pDlg) == IDOK; }

LRESULT CDuiHandlerUpgrade::OnDuiMsgUpgrade()
{
    // One button serves every state, and SetState gives it the matching picture: cancel while
    // checking or after a failure, upgrade for a new version, otherwise a way to put the dialog
    // out of sight.
    switch (m_nUiState) {
    case kChecking:
    case kFailed:
        // A no leaves both the dialog and the check as they are.
        if (ConfirmCancel()) {
            ZyvUpdateCancel();
            ShowDialog(FALSE);
        }
        break;
    case kNewVersion:
        SetState(kApplying);
        StartDownload();
        break;
    case kProgress:
    case kApplying:
    case kUpToDate:
        ShowDialog(FALSE);  // the work goes on
        break;
    default:
        break;
    }
    return 1;
}

LRESULT CDuiHandlerUpgrade::OnDuiMsgExitUpgrade()
{
    // With nothing under way there is nothing to cancel, so the question is left out. In the other
    // states a yes also tells the library to cancel, unlike the upgrade button during a download,
    // which merely hides the dialog.
    if (m_nUiState == kUpToDate) {
        ShowDialog(FALSE);
    } else if (ConfirmCancel()) {
        ZyvUpdateCancel();
        ShowDialog(FALSE);
    }
    return 1;
}

// "重试" promises a new attempt, so it checks again at once as the menu's check does.
LRESULT CDuiHandlerUpgrade::OnDuiMsgRetry()
{
    // Shown before the worker starts, so the click has a visible effect at once.
    SetState(kChecking);
    CheckManually();
    return 1;
}

// ---- Workers ------------------------------------------------------------------------------------

void CDuiHandlerUpgrade::OnCheckTimer(Poco::Timer&) { StartCheck(FALSE); }

void CDuiHandlerUpgrade::CheckManually()
{
    if (IsCheckBusy() || IsDownloadBusy()) {
        ShowDialog(TRUE);
        return;
    }
    StartCheck(TRUE);
}

// One claim per worker, so a tick and a manual check cannot both start one.
BOOL CDuiHandlerUpgrade::StartCheck(BOOL bManual)
{
    // A check beside a running download would put its own view over the progress.
    if (IsDownloadBusy()) return FALSE;
    int expected = 0;
    // Changes 0 to 1 in one step: of two callers at the same moment one finds 0 and goes on, the
    // other finds 1 and gets FALSE.
    if (!m_checkBusy.compare_exchange_strong(expected, 1)) return FALSE;
    ::ResetEvent(m_hStopEvent);
    // Set before the thread exists, because RunCheck reads it to choose between the manual and the
    // silent course.
    m_manual = bManual ? 1 : 0;
    if (StartWorker(CheckThread, m_hCheckThread)) return TRUE;
    // Gives the claim back; left at 1, it would turn away every later check.
    m_checkBusy = 0;
    return FALSE;
}

// Called by the user's click on the UI thread and by the check worker for a silent upgrade, hence
// the same atomic claim as in StartCheck.
BOOL CDuiHandlerUpgrade::StartDownload()
{
    int expected = 0;
    if (!m_downloadBusy.compare_exchange_strong(expected, 1)) return FALSE;
    ::ResetEvent(m_hStopEvent);
    if (StartWorker(DownloadThread, m_hDownloadThread)) return TRUE;
    m_downloadBusy = 0;
    return FALSE;
}

BOOL CDuiHandlerUpgrade::StartWorker(LPTHREAD_START_ROUTINE pfnWorker, HANDLE& hThread)
{
    HANDLE hNew = ::CreateThread(nullptr, 0, pfnWorker, this, 0, nullptr);
    if (hNew == nullptr) return FALSE;  // the last worker's handle stays
    // Closing a handle doesn't end its thread. The former worker has already given up its claim,
    // or this start would have been refused.
    if (hThread) ::CloseHandle(hThread);
    hThread = hNew;
    return TRUE;
}

DWORD WINAPI CDuiHandlerUpgrade::CheckThread(void* pHandler)
{
    static_cast<CDuiHandlerUpgrade*>(pHandler)->RunCheck();
    return 0;
}

DWORD WINAPI CDuiHandlerUpgrade::DownloadThread(void* pHandler)
{
    static_cast<CDuiHandlerUpgrade*>(pHandler)->RunDownload();
    return 0;
}

// Asks twice: without a buffer to learn the size, then with one to get the text. On FALSE
// strDescription is left untouched.
BOOL CDuiHandlerUpgrade::GetNewVersionInfo(std::string& strDescription)
{
    unsigned int size = 0;
    const int first = ZyvGetNewVersionInformation(nullptr, &size);
    // In the first call 0 and 1 mean there is no text to fetch; in the second only 1 counts as
    // success.
    if (first == 0 || first == 1) return FALSE;
    if (size < kMinDescriptionBytes || size > kMaxDescriptionBytes) return FALSE;
    // One byte more than the library may fill, so the text ends even when it does not.
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[size + 1]);
    // The nothrow form answers null instead of throwing, and an exception here would leave the
    // worker's thread function.
    if (!buffer) return FALSE;
    std::memset(buffer.get(), 0, size + 1);
    if (ZyvGetNewVersionInformation(buffer.get(), &size) != 1) return FALSE;
    // Copies up to the first zero byte, which the extra cleared byte guarantees.
    strDescription.assign(buffer.get());
    return TRUE;
}

// Asks the library, then reports exactly one of kNewVersion, kUpToDate or kFailed. Codes 0, 7 and
// 8 lead to a new version, 5 to up to date, and everything else to the failure view.
void CDuiHandlerUpgrade::RunCheck()
{
    const std::wstring strCurrent = ReadCurrentVersion();
    const std::string strUrl = ToAnsi(m_strUpdateUrl);
    const std::string strVersion = ToAnsi(strCurrent);
    int reserved = 0;
    const int code = ZyvQueryUpdate(strUrl.c_str(), strVersion.c_str(), &reserved);
    const BOOL bManual = m_manual != 0;
    if (bManual) ::Sleep(1000);  // the checking view stays long enough to be seen
    // Starts at 0, so silence counts as unsupported if the library leaves the value alone.
    int silent = 0;
    ZyvGetIsSupportSilence(&silent);
    m_silentSupported = silent;

    if (code == 0 || code == 7 || code == 8) {
        std::string strDescription;
        // The result is not needed: without a description the new version is still reported, with
        // an empty text.
        GetNewVersionInfo(strDescription);
        char target[kTargetVersionBytes + 1] = {};
        // The library is told 64 of the 65 cleared bytes, so the last one stays zero, and strnlen
        // reads no further than 64.
        int targetSize = kTargetVersionBytes;
        ZyvGetTargetVersion(target, &targetSize);
        const std::string strTarget(target, strnlen(target, kTargetVersionBytes));
        PostReport(kNewVersion, ToWide(strDescription) + L'\n' + ToWide(strTarget));
        // After a manual check the download waits for the user's click. A silent one downloads by
        // itself for code 8 or when silence is supported, and otherwise brings up the dialog to
        // ask.
        if (!bManual) {
            if (code == 8 || silent != 0) StartDownload();  // the dialog stays hidden
            else PostReport(kReportShow);
        }
    } else if (code == 5) {
        PostReport(kUpToDate);
    } else {
        PostReport(kFailed);
    }
    // Last of all, since Stop and CheckManually take a cleared flag to mean that the worker is
    // done.
    m_checkBusy = 0;
}

// The first task's progress in per cent; -1 when the task list cannot be read.
int CDuiHandlerUpgrade::ReadProgress(BOOL bFinalReport, BOOL& bFinished) const
{
    const std::vector<UpdateTaskState> tasks = GetUpdateTasks();
    if (tasks.empty()) return -1;
    const UpdateTaskState& first = tasks.front();
    // State 2 counts only once the library has signalled the end; bFinished is what allows
    // RunDownload to apply the update.
    if (bFinalReport && first.GetState() == 2) {
        bFinished = TRUE;
        return 100;
    }
    // The size is not known yet, and dividing by it would give no usable figure.
    if (first.GetTotal() == 0) return 0;
    // A library that received more than it expected would otherwise show the download
    // complete, tick and all, before it ended.
    const int nProgress = static_cast<int>(std::ceil(static_cast<double>(first.GetDone()) / first.GetTotal() * 100.0));
    // 1 of 3 gives 33.3, rounded up to 34; 999 of 1000 gives 99.9, rounded up to 100 and held at
    // 99.
    return std::min(nProgress, kMostBeforeTheEnd);
}

void CDuiHandlerUpgrade::RunDownload()
{
    // A signal the library left from an earlier download must not end this one.
    ::ResetEvent(m_hDownloadEvent);
    if (ZyvDownloadUpdate(m_hDownloadEvent) != 0) {
        m_downloadBusy = 0;
        return;
    }
    BOOL bFinished = FALSE;
    for (;;) {
        // The stop event stands first because the wait reports the lowest signalled index: if both
        // are set, stopping wins.
        const HANDLE waits[] = {m_hStopEvent, m_hDownloadEvent};
        const DWORD result = ::WaitForMultipleObjects(2, waits, FALSE, kWorkerPollMs);
        if (result == WAIT_TIMEOUT) {
            const int nProgress = ReadProgress(FALSE, bFinished);
            // An unreadable task list posts nothing, so the bar keeps its last value.
            if (nProgress >= 0) PostReport(kProgress, std::wstring(), nProgress);
            continue;
        }
        // Leaves without a report and without applying anything, as the program is on its way out.
        if (result == WAIT_OBJECT_0) {
            m_downloadBusy = 0;
            return;
        }
        if (result == WAIT_OBJECT_0 + 1) {
            const int nProgress = ReadProgress(TRUE, bFinished);
            if (nProgress >= 0) PostReport(kProgress, std::wstring(), nProgress);
        }
        // Reached after the library's signal and also when the wait itself fails; in the second
        // case bFinished is still FALSE and nothing is applied.
        break;
    }
    if (bFinished) {
        PostReport(kApplying);
        int applied = 0;
        const int code = ZyvApplyUpdate(&applied);
        // Either the answer or the int may carry the library's failure; neither may be told
        // as "更新成功".
        if (code == 0 && applied == 0) {
            PostReport(kReportApplied);
        } else {
            // The answer goes before the int: 5 with 3 reports 5, and 0 with 3 reports 3.
            PostReport(kReportApplyFailed, std::wstring(), code != 0 ? code : applied);
        }
    }
    // Cleared after the apply, so that Stop's waiting covers the replacing of files as well as the
    // download.
    m_downloadBusy = 0;
}

// The pauses add up to about seven seconds at most: five for the download to end by itself, and
// one after each worker that is ended by force.
void CDuiHandlerUpgrade::Stop()
{
    if (m_pTimer) m_pTimer->stop();  // no tick may start a worker from here on
    if (m_hStopEvent) ::SetEvent(m_hStopEvent);
    if (m_hDownloadThread) {
        // Leaves as soon as the flag drops, so an idle or quick download costs little time.
        for (int i = 0; i < kStopPauses && IsDownloadBusy(); ++i) ::Sleep(kStopPauseMs);
    }
    // The check doesn't watch the stop event, so waiting for it to react would gain nothing.
    if (IsCheckBusy() && m_hCheckThread) {
        ::TerminateThread(m_hCheckThread, 0);
        // A thread ended from outside can't clear its own flag, and IsCheckBusy would stay true.
        m_checkBusy = 0;
        ::Sleep(kAfterTerminateMs);
    }
    if (IsDownloadBusy() && m_hDownloadThread) {
        ::TerminateThread(m_hDownloadThread, 0);
        m_downloadBusy = 0;
        ::Sleep(kAfterTerminateMs);
    }
}

// ---- Reports to the UI thread -------------------------------------------------------------------

void CDuiHandlerUpgrade::PostReport(int nState, const std::wstring& strText, int nProgress)
{
    ::EnterCriticalSection(&m_reportLock);
    // Queued before the message is posted, so the UI thread finds the report when it wakes.
    m_reports.push_back(Report{nState, strText, nProgress});
    ::LeaveCriticalSection(&m_reportLock);
    if (m_hReportWnd) ::PostMessageW(m_hReportWnd, WM_UPGRADE_REPORT, 0, 0);
}

// Empties the queue on each wake-up. Three reports may be applied on the first message, and the
// two messages left over then find nothing to do.
void CDuiHandlerUpgrade::ApplyReports()
{
    for (;;) {
        ::EnterCriticalSection(&m_reportLock);
        if (m_reports.empty()) {
            ::LeaveCriticalSection(&m_reportLock);
            return;
        }
        // Copied out so that the lock is free while controls change; a worker can post meanwhile
        // without waiting for the drawing.
        const Report report = m_reports.front();
        m_reports.pop_front();
        ::LeaveCriticalSection(&m_reportLock);
        if (report.state == kReportShow) {
            ShowDialog(TRUE);
        } else if (report.state == kReportApplied) {
            ShowApplied();
        } else if (report.state == kReportApplyFailed) {
            ShowApplyFailed(report.progress);
        } else if (report.state == kNewVersion) {
            const size_t split = report.text.rfind(L'\n');  // description, then the target version
            // Set before SetState, which puts the version into the headline.
            m_strTargetVersion = report.text.substr(split + 1);
            const std::wstring strDescription = report.text.substr(0, split);
            SetState(kNewVersion, strDescription.c_str());
        } else if (report.state == kProgress) {
            SetState(kProgress, &report.progress);
        } else {
            SetState(report.state);
        }
    }
}

LRESULT CALLBACK CDuiHandlerUpgrade::ReportWindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_UPGRADE_REPORT) {
        // Null until the constructor has stored the pointer.
        if (auto* pHandler = reinterpret_cast<CDuiHandlerUpgrade*>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA))) pHandler->ApplyReports();
        return 0;
    }
    return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
}
