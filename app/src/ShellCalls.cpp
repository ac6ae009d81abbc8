#include "ShellCalls.h"

#include <shlobj.h>

namespace {

int SystemMessageBox(const wchar_t* text, const wchar_t* caption, UINT type)
{
    return ::MessageBoxW(nullptr, text, caption, type);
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

int CALLBACK BrowseFolderCallback(HWND hWnd, UINT uMsg, LPARAM lParam, LPARAM)
{
    if (uMsg == BFFM_INITIALIZED) {
        ::SendMessageW(hWnd, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(BrowseInitialFolder().GetBuffer()));
    } else if (uMsg == BFFM_SELCHANGED) {
        const CString path = PathOfItem(reinterpret_cast<LPCITEMIDLIST>(lParam));
        ::SendMessageW(hWnd, BFFM_SETSTATUSTEXTW, 0, reinterpret_cast<LPARAM>(path.GetString()));
    }
    return 0;
}

BOOL SystemBrowseForFolder(const wchar_t* title, CString& chosen)
{
    BROWSEINFOW info{};
    info.lpszTitle = title;
    info.ulFlags = kBrowseFolderFlags;
    info.lpfn = &BrowseFolderCallback;
    LPITEMIDLIST pItem = ::SHBrowseForFolderW(&info);
    if (pItem == nullptr) return FALSE;
    chosen = PathOfItem(pItem);
    ::CoTaskMemFree(pItem);  // the picker's list is the caller's to free
    return TRUE;
}

const ShellCalls kSystemCalls{&SystemMessageBox, &SystemOpenFolder, &SystemBrowseForFolder};
const ShellCalls* s_pCalls = &kSystemCalls;

}  // namespace

const ShellCalls& AppShell() { return *s_pCalls; }

void SetShellCalls(const ShellCalls* calls) { s_pCalls = calls ? calls : &kSystemCalls; }

CWideText& BrowseInitialFolder() { return SettingFolderText; }
