// The program's static objects, in the order they must be built, and its start and end.
#include <afxwin.h>

#include <clocale>
#include <string>

#include "AppLog.h"
#include "AppPaths.h"
#include "BuiltinControls.h"
#include "DlgBase.h"
#include "DownManager.h"
#include "DownloadFolder.h"
#include "DuiHandlerMain.h"
#include "DuiHandlerUpgrade.h"
#include "DuiSystem.h"
#include "EngineStartThread.h"
#include "AppTaskQueues.h"
#include "CrashDumpHandler.h"
#include "MinidumpNotice.h"
#include "ShellCalls.h"
#include "VexanorApp.h"
#include "VexanorStart.h"
#include "WideText.h"
#include "WkeViewFactory.h"

// One translation unit, so the runtime builds them in this order before InitInstance and
// destroys them in reverse after it; their priority puts the framework's own statics after them.
#define VX_APP_STATIC __attribute__((init_priority(200)))
// The download engine layer's lock: first built, last destroyed.
Poco::Mutex EngineMutex VX_APP_STATIC;
// Where the settings dialog's folder picker opens (BrowseInitialFolder).
CWideText SettingFolderText VX_APP_STATIC;
CVexanorApp theApp VX_APP_STATIC;
AppTaskQueues theTaskQueues VX_APP_STATIC;
CDownManager theDownManager VX_APP_STATIC;

namespace {

const char kSource[] = "Vexanor";
const UINT kAppId = 11161;

void ReportSkinFailure(const CString& strReason)
{
    VX_WARN(kSource, 200, "%S", strReason.GetString());
    ::MessageBoxW(nullptr, L"Vexanor 无法启动。\n" + strReason, L"Vexanor", MB_OK | MB_ICONERROR);
}

// The program file's folder, without the last "\".
std::wstring ProgramFileFolder()
{
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    return folder.substr(0, folder.find_last_of(L'\\') == std::wstring::npos ? 0 : folder.find_last_of(L'\\'));
}

// What start-up leaves until the main window has been painted and its loop runs: a timer
// message comes only when no sent, posted, input or paint message waits.
struct LaterSteps {
    DuiSystem* pSystem = nullptr;           // not owned
    CDlgBase* pMainDlg = nullptr;           // not owned
    CDuiHandlerMain* pMainHandler = nullptr;  // not owned: registered with the framework
};
LaterSteps s_later;

void CALLBACK RunLaterSteps(HWND, UINT, UINT_PTR uTimer, DWORD)
{
    ::KillTimer(nullptr, uTimer);
    if (s_later.pSystem == nullptr) return;
    s_later.pSystem->CreateNotifyWindow(L"dlg_notifymsg", L"");
    s_later.pMainHandler->CreateUpgradeDialog();
    CDlgBase* pMainDlg = s_later.pMainDlg;
    s_later = LaterSteps();
    // A stored download folder that could not serve is told once, over the painted window.
    const CString strNotice = TakeDownloadFolderNotice();
    if (!strNotice.IsEmpty()) DuiSystem::ShowMessageBox(pMainDlg, strNotice, L"提示", MB_OK | MB_ICONWARNING);
}

UINT_PTR LeaveForTheLoop(DuiSystem* pSystem, CDlgBase* pMainDlg, CDuiHandlerMain* pMainHandler)
{
    s_later.pSystem = pSystem;
    s_later.pMainDlg = pMainDlg;
    s_later.pMainHandler = pMainHandler;
    return ::SetTimer(nullptr, 0, 0, &RunLaterSteps);
}

}  // namespace

BOOL CVexanorApp::InitInstance()
{
    // Only what the single-instance check needs runs before it: a second start must leave
    // without writing the settings, the registry or the firewall, and without an engine of
    // its own, or it would pull the running instance's download folder from under it.
    ::SetCurrentDirectoryW(DuiSystem::GetExePath());
    setlocale(LC_ALL, "");
    CrashDumpHandler crashHandler(ProgramFileFolder(), nullptr, OnMinidumpWritten, nullptr, CrashDumpHandler::kHandlerAll);

    InitLog("log\\ZyvVexanor.log", "Vexanor", 0);
    VX_TRACE(kSource, 105, "======>CVexanorApp::InitInstance[%d]", static_cast<int>(::GetTickCount()));

    CWinApp::InitInstance();
    AfxEnableControlContainer();
    SetRegistryKey(L"Vexanor");

    DuiLoom::RegisterBuiltinControls();  // every layer of the framework joins the framework object
    DuiSystem* pSystem = new DuiSystem(m_hInstance, 0, L"Vexanor.ui", kAppId, 102, L"");

    const CString strMutex = pSystem->GetConfig(L"appMutex");
    if (!strMutex.IsEmpty()) {
        ::CreateMutexW(nullptr, TRUE, L"Global\\" + strMutex);  // held until the process ends
        const DWORD dwError = ::GetLastError();
        if (dwError == ERROR_ALREADY_EXISTS || dwError == ERROR_ACCESS_DENIED) {
            const CString strText = FirstCommandLineArgument(::GetCommandLineW());
            DuiSystem::WriteLog(1, L"Command line:%s", strText.GetString());
            pSystem->NotifyRunningInstance(0, kAppId, 1, strMutex, strText);
            VX_TRACE(kSource, 160, "second start handed over to the running instance [%S]", strText.GetString());
            // Nothing of this start may outlive it; its engine was never started.
            ShutDownFrameworkAndEngine(theDownManager);
            return FALSE;
        }
    }

    // Firewall entry, download folder and engine, in this order, on a thread of their own
    // while the main dialog is read and built; done before its pages are made and it is shown.
    CEngineStartThread engineStart;
    engineStart.Begin(theDownManager);

    SoftLib::InitLibrary(0, 2);
    SoftLib::SetServerUrl(GetContentServerRoot());

    pSystem->AddControlFactory(NewWkeViewFactory());

    CDlgBase* pMainDlg = DuiSystem::CreateDialogFromXml(L"dlg_main", nullptr, L"", TRUE, 0, TRUE);
    if (pMainDlg == nullptr) {
        engineStart.Wait();
        const CString strReason = DescribeSkinFailure(DuiSystem::GetExePath() + L"Vexanor.ui", pSystem->IsPackageOpen(),
                                                      !pSystem->GetXmlFile(L"dlg_main").IsEmpty(),
                                                      pSystem->GetPackageResultText());
        ShutDownFrameworkAndEngine(theDownManager);
        ReportSkinFailure(strReason.IsEmpty() ? CString(L"主窗口无法创建") : strReason);
        m_nExitCode = 2;
        return FALSE;
    }

    auto* pMainHandler = new CDuiHandlerMain;
    pMainHandler->SetDialog(pMainDlg);
    DuiSystem::BindDuiHandler(pMainDlg, pMainHandler, L"", FALSE);

    // The hidden notification box and the upgrade dialog are made once the main window has
    // been painted: the user sees nothing of them, and their windows would delay the first paint.
    pMainHandler->MakeUpgradeDialogLater();
    // The engine's steps go on while the main window is made hidden and its controls built;
    // they have ended before the main handler makes the pages, whose lines follow the engine's.
    pMainHandler->SetStartGate([&engineStart] { engineStart.Wait(); });
    const BOOL bOpen = OpenMainWindow(pMainDlg);  // the first paint, before anything left for later
    engineStart.Wait();  // already over unless no window could be made
    if (bOpen) {
        m_pMainWnd = pMainDlg;
        const UINT_PTR uLater = LeaveForTheLoop(pSystem, pMainDlg, pMainHandler);
        pMainDlg->RunModalLoop(0);
        m_pMainWnd = nullptr;
        if (uLater != 0) ::KillTimer(nullptr, uLater);
    } else {
        ReportSkinFailure(L"主窗口无法创建");
        m_nExitCode = 3;
    }

    if (CDuiHandlerUpgrade* pUpgrade = pMainHandler->GetUpgradeHandler()) pUpgrade->Stop();
    ShutDownFrameworkAndEngine(theDownManager);
    return FALSE;
}

int CVexanorApp::ExitInstance()
{
    CWinApp::ExitInstance();
    return m_nExitCode;
}
