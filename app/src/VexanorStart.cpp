#include "VexanorStart.h"

#include <shellapi.h>

#include <mutex>

#include "AppLog.h"
#include "AppPaths.h"
#include "DlgBase.h"
#include "DownManager.h"
#include "DownloadFolder.h"
#include "DuiSystem.h"

namespace {

std::mutex s_noticeLock;
CString s_folderNotice;  // guarded by s_noticeLock

void KeepNotice(const CString& strNotice)
{
    std::lock_guard<std::mutex> lock(s_noticeLock);
    s_folderNotice = strNotice;
}

// The default folder is checked by the rule a chosen one is: one that cannot serve either is
// told, so the user learns why every download fails and where to change it.
BOOL DefaultFolderServes(const CString& strDefault, CString& strRefusal)
{
    if (PrepareDownloadFolder(strDefault, strRefusal)) return TRUE;
    VX_WARN("Vexanor", 112, "the default download folder [%S] cannot serve either", strDefault.GetString());
    return FALSE;
}

}  // namespace

CString SettleDownloadFolder()
{
    CString strFolder = L" ";
    const CString strStored = GetDownloadPath();
    CString strDefaultRefusal;
    if (strStored.IsEmpty()) {
        VX_TRACE("Vexanor", 108, "no download folder stored, the default is computed");
        GetDefaultDownloadFolder(strFolder);
        SaveDownloadPath(strFolder);
        if (!DefaultFolderServes(strFolder, strDefaultRefusal)) KeepNotice(strDefaultRefusal);
        return strFolder;
    }
    CString strRefusal;
    if (PrepareDownloadFolder(strStored, strRefusal)) return strStored;
    // Every download would fail there; the user's choice is kept for when it can serve again
    // (a drive plugged back in) or until they choose another.
    GetDefaultDownloadFolder(strFolder);
    const BOOL bDefaultServes = DefaultFolderServes(strFolder, strDefaultRefusal);
    const CString strWhy = DownloadPath::FolderFitsInstallers(strStored.GetString()) ? L"无法创建该目录" : L"路径太长";
    UseDownloadPathForThisRun(strFolder, L"此目录现在无法使用（" + strWhy + L"），本次运行的下载保存到默认目录：" + strFolder);
    VX_WARN("Vexanor", 110, "stored download folder [%S] cannot serve, this run uses [%S]", strStored.GetString(),
            strFolder.GetString());
    CString strNotice = strRefusal + L"\n\n本次运行的下载将保存到默认目录：" + strFolder;
    if (bDefaultServes)
        strNotice += L"\n设置中的下载目录保持不变，可在“设置”中另选目录。";
    else
        strNotice += L"\n但默认目录也无法使用：" + strDefaultRefusal;
    KeepNotice(strNotice);
    return strFolder;
}

CString TakeDownloadFolderNotice()
{
    std::lock_guard<std::mutex> lock(s_noticeLock);
    CString strNotice = s_folderNotice;
    s_folderNotice.Empty();
    return strNotice;
}

BOOL StartDownloadEngine(CDownManager& downManager, const CString& strFolder)
{
    downManager.SetDownloadFolderSource([] { return std::wstring(GetDownloadPath().GetString()); });
    downManager.SetLocalLog([](const char* line) { WriteLocalLog("%s", line); });
    if (!downManager.Init()) {
        VX_WARN("Vexanor", 129, "%S", L"下载组件初始化失败");
        return FALSE;
    }
    VX_TRACE("Vexanor", 120, "%S", L"下载组件初始化成功");
    char szOem[kPathChars] = {};
    WideToMultiByte(strFolder, szOem, kPathChars, CP_OEMCP);
    downManager.SetSavePath(szOem);
    // What the last run's end left unfinished is taken up from its part. The rest lived only in
    // that run's memory, so a part left by a run that was killed or crashed can never be
    // resumed: it is removed, and its software offers a fresh download.
    downManager.ResumeUnfinished();
    // A download of another copy of the program holds its files open and is never among them.
    for (const std::wstring& name : downManager.DeleteLeftoverParts(strFolder.GetString()))
        VX_TRACE("Vexanor", 136,
                 "removed the unfinished download of an earlier run [%S]: the download engine's own record, "
                 "and no process holds it or its partial file",
                 name.c_str());
    return TRUE;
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

BOOL OpenMainWindow(CDlgBase* pMainDlg)
{
    if (pMainDlg == nullptr) return FALSE;
    // Made hidden: shown while its controls were built and its pages made, it would stand on
    // the screen empty or half drawn until its first paint.
    pMainDlg->SetCreateHidden(TRUE);
    if (!pMainDlg->Create(pMainDlg->GetIDTemplate(), nullptr)) return FALSE;
    pMainDlg->ShowWindow(SW_SHOW);
    pMainDlg->UpdateWindow();
    // The paint reaches the screen now, not when the thread first waits for a message: the
    // steps left for later keep it busy until then, and the window would stand there unpainted.
    ::GdiFlush();
    return TRUE;
}

void ShutDownFrameworkAndEngine(CDownManager& downManager)
{
    DuiSystem::ReleaseInstance();
    VX_TRACE("Vexanor", 190, "%s", "shutdown: framework released");
    EndDownloadEngine(downManager);
    VX_TRACE("Vexanor", 192, "%s", "shutdown: download manager uninitialised");
}

void EndDownloadEngine(CDownManager& downManager)
{
    downManager.KeepUnfinished();  // the next start goes on with them
    downManager.Uninit();
}
