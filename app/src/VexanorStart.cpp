#include "VexanorStart.h"

#include <shellapi.h>

#include "AppLog.h"
#include "DownManager.h"
#include "DownloadFolder.h"
#include "DuiSystem.h"

CString SettleDownloadFolder()
{
    CString strFolder = L" ";
    const CString strStored = GetDownloadPath();
    if (!IsExistingDirectory(strStored)) {
        VX_TRACE("Vexanor", 108, "=====>xxxxxxxxxxxxxxxxxxxxxxxxxCVexanorApp::InitInstance[%S]", strFolder.GetString());
        GetDefaultDownloadFolder(strFolder);
        SaveDownloadPath(strFolder);
    } else {
        strFolder = strStored;
    }
    return strFolder;
}

CString DescribeSkinFailure(const CString& strPackage, BOOL bPackageOpen, BOOL bHasMainDialog,
                            const CString& strPackageReason)
{
    if (bHasMainDialog) return CString();
    if (::GetFileAttributesW(strPackage) == INVALID_FILE_ATTRIBUTES) return L"皮肤包不存在：" + strPackage;
    // A package that opens can still hold a resource list that does not parse: its own reason
    // says so, where the missing "dlg_main" it leads to would mislead.
    if (!strPackageReason.IsEmpty()) return L"皮肤包无法读取：" + strPackageReason;
    if (!bPackageOpen) return L"皮肤包无法打开或已损坏：" + strPackage;
    return L"皮肤包中没有主窗口 \"dlg_main\"：" + strPackage;
}

CString FirstCommandLineArgument(const wchar_t* lpszCommandLine)
{
    if (lpszCommandLine == nullptr || *lpszCommandLine == L'\0') return CString();
    int nArgs = 0;
    LPWSTR* ppArgs = ::CommandLineToArgvW(lpszCommandLine, &nArgs);
    CString strFirst;
    if (ppArgs != nullptr && nArgs > 0) strFirst = ppArgs[0];
    if (ppArgs != nullptr) ::LocalFree(ppArgs);
    return strFirst;
}

void ShutDownFrameworkAndEngine(CDownManager& downManager)
{
    DuiSystem::ReleaseInstance();
    VX_TRACE("Vexanor", 190, "%s", "shutdown: framework released");
    downManager.Uninit();
    VX_TRACE("Vexanor", 192, "%s", "shutdown: download manager uninitialised");
}
