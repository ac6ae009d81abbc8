#include "ShellCalls.h"

#include <shlobj.h>

#include "DlgBase.h"
#include "DuiSystem.h"

namespace {

// The skin's box, as wide as the skin makes it: a system box of a long path is as wide as the
// screen, and its look is not the program's.
int FrameworkMessageBox(CDlgBase* owner, const wchar_t* text, const wchar_t* caption, UINT type)
{
    return static_cast<int>(DuiSystem::ShowMessageBox(owner, text, caption, type));
}

BOOL SystemOpenFolder(const wchar_t* folder)
{
    const HINSTANCE result = ::ShellExecuteW(nullptr, L"Open", folder, nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(result) > 32;
}

// The picker's path of an item; "" for one without a file-system path.
CString PathOfItem(LPCITEMIDLIST pItem)
{
    wchar_t path[MAX_PATH] = {};
    if (pItem == nullptr || !::SHGetPathFromIDListW(pItem, path)) return CString();
    return path;
}

// The picker's window centred over its owner's (left where the system put it without one).
void CentreOverOwner(HWND hWnd)
{
    HWND hOwner = ::GetWindow(hWnd, GW_OWNER);
    RECT rcOwner = {}, rcPicker = {};
    if (hOwner == nullptr || !::GetWindowRect(hOwner, &rcOwner) || !::GetWindowRect(hWnd, &rcPicker)) return;
    const int nWidth = rcPicker.right - rcPicker.left, nHeight = rcPicker.bottom - rcPicker.top;
    const int x = (rcOwner.left + rcOwner.right - nWidth) / 2, y = (rcOwner.top + rcOwner.bottom - nHeight) / 2;
    ::SetWindowPos(hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int CALLBACK BrowseFolderCallback(HWND hWnd, UINT uMsg, LPARAM lParam, LPARAM)
{
    if (uMsg == BFFM_INITIALIZED) {
        CentreOverOwner(hWnd);
        ::SendMessageW(hWnd, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(BrowseInitialFolder().GetBuffer()));
    } else if (uMsg == BFFM_SELCHANGED) {
        const CString path = PathOfItem(reinterpret_cast<LPCITEMIDLIST>(lParam));
        ::SendMessageW(hWnd, BFFM_SETSTATUSTEXTW, 0, reinterpret_cast<LPARAM>(path.GetString()));
    }
    return 0;
}

BOOL SystemBrowseForFolder(CDlgBase* owner, const wchar_t* title, CString& chosen)
{
    BROWSEINFOW info{};
    info.hwndOwner = owner != nullptr ? owner->GetSafeHwnd() : nullptr;
    info.lpszTitle = title;
    info.ulFlags = kBrowseFolderFlags;
    info.lpfn = &BrowseFolderCallback;
    LPITEMIDLIST pItem = ::SHBrowseForFolderW(&info);
    if (pItem == nullptr) return FALSE;
    chosen = PathOfItem(pItem);
    ::CoTaskMemFree(pItem);  // the picker's list is the caller's to free
    return TRUE;
}

const ShellCalls kSystemCalls{&FrameworkMessageBox, &SystemOpenFolder, &SystemBrowseForFolder};
const ShellCalls* s_pCalls = &kSystemCalls;

}  // namespace

const ShellCalls& AppShell() { return *s_pCalls; }

void SetShellCalls(const ShellCalls* calls) { s_pCalls = calls ? calls : &kSystemCalls; }

CWideText& BrowseInitialFolder() { return SettingFolderText; }
