// DuiSystem: action and notification tasks queued for the UI thread, their delivery through the
// main window, the program launcher of "run:" actions, and the framework's own lookups
// installed for the layers below.
#include "DuiSystem.h"

#include <memory>
#include <vector>

#include "DuiActionTask.h"
#include "DuiHandler.h"
#include "DuiNotifyMsgTask.h"
#include "vx/OwnedHandle.h"

namespace {

using ProcessHandle = vx::KernelHandle;

// The queue takes its own reference; ours ends here, so the queue's is the only one left.
void QueueTask(DuiTaskManager* pTaskManager, DuiLoom::IBaseTask* pTask)
{
    pTask->AddRef();
    pTaskManager->AddTaskLocked(pTask);
    pTaskManager->Signal();
    pTask->Release();
}

// TRUE when the program started; the process handle comes with it when the shell hands one out
// (it may start the program through DDE without one).
BOOL StartElevated(const CString& strFile, const CString& strParams, ProcessHandle& process)
{
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = L"runas";
    info.lpFile = strFile;
    info.lpParameters = strParams;
    info.nShow = SW_SHOWNORMAL;
    if (!::ShellExecuteExW(&info)) return FALSE;
    process.reset(info.hProcess);
    return TRUE;
}

BOOL StartProcess(const CString& strFile, const CString& strParams, ProcessHandle& process)
{
    // The program's own name comes first in its command line, quoted, as programs expect; the
    // system may write into the buffer, so it is a copy.
    CString strCommandLine = L"\"" + strFile + L"\"";
    if (!strParams.IsEmpty()) strCommandLine += L" " + strParams;
    std::vector<wchar_t> commandLine(strCommandLine.GetString(),
                                     strCommandLine.GetString() + strCommandLine.GetLength() + 1);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    if (!::CreateProcessW(strFile, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        return FALSE;
    ::CloseHandle(info.hThread);
    process.reset(info.hProcess);
    return TRUE;
}

}  // namespace

// ---- Tasks ---------------------------------------------------------------------------------------

void DuiSystem::QueueActionTask(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam, const CString& strControlName,
                                const CString& strAction, CDuiObject* pDuiObject)
{
    DuiSystem* pSystem = Live();
    if (pSystem == nullptr) return;
    QueueTask(&pSystem->m_TaskMsg, new CDuiActionTask(CDuiActionTask::kTaskType, uID, uMsg, wParam, lParam,
                                                      strControlName, strAction, pDuiObject));
}

void DuiSystem::QueueNotifyTask(const CString& strText, UINT uNotifyType, const CString& strCaption, int nDelay,
                                int nWidth, int nHeight)
{
    DuiSystem* pSystem = Live();
    if (pSystem == nullptr) return;
    QueueTask(&pSystem->m_TaskMsg, new CDuiNotifyMsgTask(CDuiNotifyMsgTask::kTaskType, strText, uNotifyType,
                                                         strCaption, nDelay, nWidth, nHeight));
}

LRESULT DuiSystem::RunTaskOnUIThread(DuiLoom::IBaseTask* pTask, DuiTaskManager* pTaskManager)
{
    DuiSystem* pSystem = Live();
    const HWND hMainWnd = pSystem != nullptr ? pSystem->GetMainWindowHandle() : nullptr;
    if (hMainWnd == nullptr) return 0;
    return ::SendMessageW(hMainWnd, WM_DUI_RUNTASK, reinterpret_cast<WPARAM>(pTask),
                          reinterpret_cast<LPARAM>(pTaskManager));
}

// ---- Programs ------------------------------------------------------------------------------------

BOOL DuiSystem::ExecuteProcess(const CString& strFile, const CString& strParams, BOOL bAdmin, BOOL bWait)
{
    if (strFile.IsEmpty()) return FALSE;
    ProcessHandle process;
    const BOOL bStarted =
        bAdmin ? StartElevated(strFile, strParams, process) : StartProcess(strFile, strParams, process);
    if (bStarted && bWait && process != nullptr) ::WaitForSingleObject(process.get(), INFINITE);
    return bStarted;
}

// ---- Services ------------------------------------------------------------------------------------

void DuiSystem::InstallServices()
{
    CDuiHandler::SetControlLookup(DuiControlLookup{&DuiSystem::GetControlByName, &DuiSystem::GetControlById});
    // The task thread hands UI tasks to the main window; it asks for it under the list's lock.
    m_TaskMsg.SetUIWindowResolver([this]() { return GetMainWindowHandle(); });
}

void DuiSystem::UninstallServices()
{
    m_TaskMsg.SetUIWindowResolver(nullptr);
    CDuiHandler::SetControlLookup(DuiControlLookup{});
    // The window layer's services go with its factory.
    m_pWindowFactory.reset();
}
