// CWinApp: the program's single application object, with its profile settings.
#pragma once

#include <windows.h>

#include "mfc/String.h"
#include "mfc/WinThread.h"

class CWinApp : public CWinThread {
    DECLARE_DYNAMIC(CWinApp)
public:
    // Built once, as a static object; becomes AfxGetApp(). A null name takes the program file's title.
    explicit CWinApp(LPCTSTR lpszAppName = nullptr);
    ~CWinApp() override;

    HINSTANCE m_hInstance = nullptr;
    LPTSTR m_lpCmdLine = nullptr;
    int m_nCmdShow = SW_SHOWNORMAL;
    // Strings allocated with _wcsdup and freed with free(), so a program may
    // replace them the way the class library allows.
    LPCTSTR m_pszAppName = nullptr;
    LPCTSTR m_pszExeName = nullptr;
    LPCTSTR m_pszRegistryKey = nullptr;
    LPCTSTR m_pszProfileName = nullptr;

    BOOL InitInstance() override;  // TRUE
    int ExitInstance() override;
    int Run() override;  // posts WM_QUIT at once when there is no main window

    // Settings live under HKEY_CURRENT_USER\Software\<registry key>\<profile name>\<section>
    // once SetRegistryKey was called, else in the profile file <app>.INI.
    void SetRegistryKey(LPCTSTR lpszRegistryKey);
    UINT GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault);
    BOOL WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue);
    CString GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault = nullptr);
    // A null entry deletes the section, a null value deletes the entry.
    BOOL WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue);
    HKEY GetAppRegistryKey();                   // caller closes; null without a registry key
    HKEY GetSectionKey(LPCTSTR lpszSection);    // caller closes

    HICON LoadIcon(UINT nIDResource) const { return ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(nIDResource)); }
    HICON LoadStandardIcon(LPCTSTR lpszIconName) const { return ::LoadIconW(nullptr, lpszIconName); }
    HCURSOR LoadCursor(UINT nIDResource) const
    {
        return ::LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(nIDResource));
    }
    HCURSOR LoadStandardCursor(LPCTSTR lpszCursorName) const { return ::LoadCursorW(nullptr, lpszCursorName); }

    DECLARE_MESSAGE_MAP()
};

// ActiveX containment needs no set-up in this library.
void AfxEnableControlContainer();
