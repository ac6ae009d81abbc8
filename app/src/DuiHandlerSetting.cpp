#include "DuiHandlerSetting.h"

#include <cstdlib>

#include "ControlBaseFont.h"
#include "DlgBase.h"
#include "DownManager.h"
#include "DownloadFolder.h"
#include "DuiEditBase.h"
#include "DuiEvent.h"
#include "DuiHandlerMain.h"
#include "DuiSystem.h"
#include "ShellCalls.h"

// The user's own choice, also when this run downloads elsewhere because it cannot serve: a
// 确定 must not overwrite it with the stand-in unasked. The note says why it is not used.
void CDuiHandlerSetting::OnInit()
{
    if (auto* pText = dynamic_cast<CControlBaseFont*>(GetControl(L"edit.path"))) pText->SetTitle(GetChosenDownloadPath());
    const CString strReason = GetDownloadPathStandInReason();
    if (auto* pNote = dynamic_cast<CControlBaseFont*>(GetControl(L"text.path_note"))) {
        pNote->SetTitle(strReason);
        pNote->SetVisible(!strReason.IsEmpty());
    }
}

LRESULT CDuiHandlerSetting::OnDuiMessage(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (LRESULT answer = CDuiHandler::OnDuiMessage(uID, strName, uMsg, wParam, lParam)) return answer;
    if (uMsg != DUIMSG_MOUSEMOVE)
        DuiSystem::WriteLog(1, L"%s::OnDuiMessage:uID=%d, name=%s, msg=%d, wParam=%d, lParam=%d",
                            L"CDuiHandlerSetting", uID, strName.GetString(), uMsg, static_cast<int>(wParam),
                            static_cast<int>(lParam));
    if (uMsg != DUIMSG_CLICK) return 0;
    if (strName == L"opendir") return OnDuiMsgOpenDir();
    if (strName == L"button.choose") return OnDuiMsgChoose();
    if (strName == L"default_dir") return OnDuiMsgDefaultDir();
    if (strName == L"button.sure") return OnDuiMsgSure();
    return 0;
}

LRESULT CDuiHandlerSetting::OnDuiMsgOpenDir()
{
    OpenDownloadFolder(m_pDlg);
    return 1;
}

LRESULT CDuiHandlerSetting::OnDuiMsgChoose()
{
    ChooseFolder();
    return 1;
}

LRESULT CDuiHandlerSetting::OnDuiMsgDefaultDir()
{
    RestoreDefaultFolder();
    return 1;
}

// The typed text: an edit still being typed in has not handed its text to the title yet.
CString CDuiHandlerSetting::PathText()
{
    CControlBase* pControl = GetControl(L"edit.path");
    if (auto* pEdit = dynamic_cast<CDuiEditBase*>(pControl)) return pEdit->GetCurrentText();
    if (auto* pText = dynamic_cast<CControlBaseFont*>(pControl)) return pText->GetTitle();
    return CString();
}

LRESULT CDuiHandlerSetting::OnDuiMsgSure()
{
    // The dialog stays open on a refusal, so the user can correct the folder.
    if (!SaveChosenFolder(PathText())) return 1;
    if (m_pDlg != nullptr && m_pDlg->GetSafeHwnd() != nullptr) ::PostMessageW(m_pDlg->GetSafeHwnd(), WM_USER + 5, 1, 0);
    return 1;
}

// A folder is made now or not saved at all, and one in which installers' paths would pass what
// the system takes is refused before anything is made: the start checks the stored folder by
// the same rule (PrepareDownloadFolder) and downloads elsewhere when it cannot serve.
BOOL CDuiHandlerSetting::SaveChosenFolder(const CString& folder)
{
    CString refusal;
    if (!PrepareDownloadFolder(folder, refusal)) {
        AppShell().pfnMessageBox(m_pDlg, refusal, L"提示", MB_OK | MB_ICONWARNING);
        return FALSE;
    }
    SaveDownloadPath(folder);
    return TRUE;
}

void CDuiHandlerSetting::ChooseFolder()
{
    if (IsExistingDirectory(m_chosenFolder.GetBuffer())) BrowseInitialFolder() = m_chosenFolder;
    CString path;
    if (!AppShell().pfnBrowseForFolder(m_pDlg, L"选择下载目录", path)) return;
    if (!IsExistingDirectory(path)) return;  // a computer or a virtual folder
    if (auto* pEdit = dynamic_cast<CControlBaseFont*>(GetControl(L"edit.path"))) pEdit->SetTitle(path);
    m_chosenFolder = path.GetString();
    UpdateFreeSpaceText();
}

void CDuiHandlerSetting::RestoreDefaultFolder()
{
    auto* pEdit = dynamic_cast<CControlBaseFont*>(GetControl(L"edit.path"));
    if (pEdit == nullptr) return;
    CString folder;
    GetDefaultDownloadFolder(folder);
    m_chosenFolder = folder.GetString();
    pEdit->SetTitle(folder);
    SaveChosenFolder(folder);
}

void CDuiHandlerSetting::UpdateFreeSpaceText()
{
    wchar_t drive[_MAX_DRIVE] = {};
    _wsplitpath(PathText(), drive, nullptr, nullptr, nullptr);
    CString root(drive);
    root += L"\\";
    DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, totalClusters = 0;
    double freeBytes = 0.0;
    if (::GetDiskFreeSpaceW(root, &sectorsPerCluster, &bytesPerSector, &freeClusters, &totalClusters))
        freeBytes = static_cast<double>(freeClusters) * sectorsPerCluster * bytesPerSector;
    m_strFreeSpace = FormatFreeSpaceText(freeBytes);
}

CString FormatFreeSpaceText(double freeBytes)
{
    const double gigabytes = freeBytes / 1024.0 / 1024.0 / 1024.0;
    CString text;
    if (gigabytes > 5.0)
        text.Format(L"<f 1>可用空间： <c #00c000><f 3>%.2lf G</f></c>  空间充足，适合安装</f>", gigabytes);
    else if (gigabytes > 1.0)
        text.Format(L"<f 1>可用空间： <c #808000><f 3>%.2lf G</f></c>  空间不足，建议更换</f>", gigabytes);
    else
        text.Format(L"<f 1>可用空间： <c #ff0000><f 3>%.2lf M</f></c>  空间太小，不适合安装</f>", gigabytes * 1024.0);
    return text;
}

void OpenDownloadFolder(CDlgBase* pOwner)
{
    const CString folder = GetDownloadPath();
    if (IsExistingDirectory(folder))
        AppShell().pfnOpenFolder(folder);
    else
        AppShell().pfnMessageBox(pOwner, L"目录未创建。", L"提示", MB_OK | MB_ICONWARNING);
}

LRESULT OpenSettingsDialog(CDlgBase* pOwner)
{
    return CDuiHandlerMain::RunModalDialog(L"dlg_setting", pOwner, [](CDlgBase* pDlg) {
        auto* pHandler = new CDuiHandlerSetting;
        pHandler->SetDialog(pDlg);
        return pHandler;
    });
}
