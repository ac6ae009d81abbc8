// DuiSystem: the tray-icon service. One icon in the notification area, attached to the main
// window, which gets the icon's mouse messages as WM_USER+4 and opens the tray menu from them.
// The icon data is committed only after the shell took a change, so it always describes what
// the shell shows and its icon handle is the one this object owns.
#include "DuiSystem.h"

#include <memory>
#include <type_traits>

#include "DuiDraw.h"
#include "DuiObject.h"
#include "vx/OwnedHandle.h"

namespace {

constexpr UINT kTrayIconId = 1;
constexpr UINT kTrayCallbackMessage = WM_USER + 4;
// The shell's tray may still be starting when the program does: an add is tried again.
constexpr int kAddRetries = 3;
constexpr DWORD kAddRetryPauseMs = 100;
constexpr int kModifyRetries = 10;

using vx::IconHandle;

// A name with "." is a skin file, anything else a resource id of the program. A resource icon
// is shared by the system and must not be destroyed, so the tray keeps its own copy.
IconHandle LoadTrayIcon(DuiSystem& system, const CString& strIcon)
{
    HICON hIcon = nullptr;
    if (strIcon.Find(L'.') >= 0) {
        if (!system.LoadIconFile(strIcon, hIcon)) hIcon = nullptr;
    } else if (LoadIconFromResource(static_cast<UINT>(DuiStrToInt(strIcon)), hIcon)) {
        hIcon = ::CopyIcon(hIcon);
    } else {
        hIcon = nullptr;
    }
    return IconHandle(hIcon);
}

// Longer tips are cut; the field keeps its terminator.
void CopyTip(NOTIFYICONDATAW& data, const CString& strTip)
{
    ::lstrcpynW(data.szTip, strTip.GetString(), _countof(data.szTip));
}

BOOL AddToTray(NOTIFYICONDATAW& data)
{
    for (int nAttempt = 0;; ++nAttempt) {
        if (::Shell_NotifyIconW(NIM_ADD, &data)) return TRUE;
        if (nAttempt == kAddRetries) return FALSE;
        ::Sleep(kAddRetryPauseMs);
    }
}

BOOL ModifyInTray(NOTIFYICONDATAW& data, int nRetries)
{
    for (int nAttempt = 0; nAttempt <= nRetries; ++nAttempt) {
        if (::Shell_NotifyIconW(NIM_MODIFY, &data)) return TRUE;
    }
    return FALSE;
}

}  // namespace

BOOL DuiSystem::InitTrayIcon(CDuiHandler* pHandler, const CString& strIcon, const CString& strTip,
                             const CString& strMenu)
{
    // An icon on a window that does not exist would send its mouse messages nowhere.
    CDlgBase* pMainDialog = Windows().GetMainDialog();
    const HWND hMainWnd = pMainDialog != nullptr ? Windows().GetDialogWindow(pMainDialog) : nullptr;
    if (!::IsWindow(hMainWnd)) return FALSE;
    const CString strIconName = strIcon.IsEmpty() ? GetSkin(L"IDB_TRAY_ICON") : strIcon;
    if (strIconName.IsEmpty()) return FALSE;
    IconHandle icon = LoadTrayIcon(*this, strIconName);
    if (!icon) return FALSE;

    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(NOTIFYICONDATAW);  // the wide structure: a narrow size makes the shell drop fields
    data.hWnd = hMainWnd;
    data.uID = kTrayIconId;
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = kTrayCallbackMessage;
    data.hIcon = icon.get();
    CopyTip(data, strTip.IsEmpty() ? GetString(L"APP_NAME") : strTip);

    // The shell refuses a second add of the same icon, so an icon made again starts afresh.
    RemoveTrayIcon();
    if (!AddToTray(data)) return FALSE;
    m_NotifyIconData = data;
    icon.release();  // now the tray data's
    Windows().SetTrayMenu(pMainDialog, strMenu, pHandler);
    return TRUE;
}

BOOL DuiSystem::SetTrayIcon(const CString& strIcon)
{
    if (m_NotifyIconData.cbSize == 0) return FALSE;
    IconHandle icon = LoadTrayIcon(*this, strIcon);
    if (!icon) return FALSE;
    NOTIFYICONDATAW data = m_NotifyIconData;
    data.uFlags = NIF_ICON;
    data.hIcon = icon.get();
    if (!ModifyInTray(data, kModifyRetries)) return FALSE;
    IconHandle oldIcon(m_NotifyIconData.hIcon);
    m_NotifyIconData = data;
    icon.release();  // now the tray data's
    return TRUE;
}

BOOL DuiSystem::SetTrayTip(const CString& strText)
{
    if (m_NotifyIconData.cbSize == 0) return FALSE;
    CString strTip = GetString(L"APP_NAME");
    if (!strText.IsEmpty()) strTip += L"\n" + strText;
    NOTIFYICONDATAW data = m_NotifyIconData;
    data.uFlags = NIF_MESSAGE | NIF_TIP;
    CopyTip(data, strTip);
    if (!::Shell_NotifyIconW(NIM_MODIFY, &data)) return FALSE;
    m_NotifyIconData = data;
    return TRUE;
}

void DuiSystem::RemoveTrayIcon()
{
    ReleaseTrayIcon();
}
