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
#include "AppTaskQueues.h"
#include "CrashDumpHandler.h"
#include "FirewallAuthorization.h"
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

    AuthorizeDownloadEngine(L"Brasko Software Download");  // a refusal leaves downloads to the user's firewall
    const CString strFolder = SettleDownloadFolder();
    StartDownloadEngine(theDownManager, strFolder);

    SoftLib::InitLibrary(0, 2);
    SoftLib::SetServerUrl(GetContentServerRoot());

    pSystem->AddControlFactory(NewWkeViewFactory());

    CDlgBase* pMainDlg = DuiSystem::CreateDialogFromXml(L"dlg_main", nullptr, L"", TRUE, 0, TRUE);
    if (pMainDlg == nullptr) {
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

    pSystem->CreateNotifyWindow(L"dlg_notifymsg", L"");

    if (pMainDlg->Create(pMainDlg->GetIDTemplate(), nullptr)) {
        m_pMainWnd = pMainDlg;
        pMainDlg->RunModalLoop(0);
        m_pMainWnd = nullptr;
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
