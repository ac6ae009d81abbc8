// A second start of the program in miniature: the framework over a skin folder, the
// single-instance mutex named by its "appMutex", and the hand-over to the running instance when
// that mutex is already there.
//   vx_instance_writer <skin folder> <application id> [<appMutex in place of the skin's>]
// Exit code: 0 first instance (it would run on), 2 handed over, 3 hand-over failed, 1 usage.
#include <afxwin.h>

#include <cwchar>

#include "BuiltinControls.h"
#include "DuiSystem.h"

namespace {

enum : int { EXIT_FIRST = 0, EXIT_USAGE = 1, EXIT_HANDED_OVER = 2, EXIT_NOT_HANDED_OVER = 3 };

int StartOnce(DuiSystem& system, const CString& strKey, const CString& strProgram)
{
    if (strKey.IsEmpty()) return EXIT_FIRST;
    const HANDLE hMutex = ::CreateMutexW(nullptr, TRUE, CString(L"Global\\") + strKey);
    const DWORD dwError = ::GetLastError();
    const BOOL bRunning = hMutex == nullptr || dwError == ERROR_ALREADY_EXISTS;
    if (hMutex != nullptr) ::CloseHandle(hMutex);
    if (!bRunning) return EXIT_FIRST;
    DuiSystem::WriteLog(1, L"Command line:%s", strProgram.GetString());
    return system.NotifyRunningInstance(0, system.GetAppID(), 1, strKey, strProgram) ? EXIT_HANDED_OVER
                                                                                      : EXIT_NOT_HANDED_OVER;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3) return EXIT_USAGE;
    DuiLoom::RegisterBuiltinControls();
    DuiSystem::SetRootPath(CString(argv[1]) + L"\\");
    auto* pSystem = new DuiSystem(::GetModuleHandleW(nullptr), 0, L"", static_cast<UINT>(_wtoi(argv[2])), 102, L"");
    const CString strKey = argc > 3 ? CString(argv[3]) : pSystem->GetConfig(L"appMutex");
    const int nExit = StartOnce(*pSystem, strKey, argv[0]);
    DuiSystem::ReleaseInstance();
    return nExit;
}
