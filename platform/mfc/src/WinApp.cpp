/*
 * Sets up the application object and stores its settings. The constructor derives the names from
 * the executable and registers the object through AfxSetApp, which AfxGetApp and AfxGetThread rely
 * on. Settings go to an INI file until SetRegistryKey is called and to HKEY_CURRENT_USER
 * afterwards; each profile method picks the store by testing m_pszRegistryKey. The name fields are
 * heap copies owned by the object.
 */
#include "mfc/WinApp.h"

#include <cstdlib>

#include "AppState.h"

// A program whose only C++ object of the library is its CWinApp must also get
// the entry point: wWinMain lives in a library member the C runtime asks for
// only after this library was searched, so the application pulls it in here.
extern "C" int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int);
// Nothing reads this pointer, so the attribute keeps it, and with it the reference to wWinMain, in
// the object file.
__attribute__((used)) static int(WINAPI* const s_pfnEntryPoint)(HINSTANCE, HINSTANCE, LPWSTR, int) = &wWinMain;

namespace {

LPWSTR DuplicateString(LPCWSTR text)
{
    return text != nullptr ? _wcsdup(text) : nullptr;
}

// Frees with the C runtime, so code that replaces one of the name fields must give it _wcsdup or
// malloc memory, not a literal. The field is cleared, so a second call does no harm.
void FreeString(LPCTSTR& text)
{
    free(const_cast<LPWSTR>(text));
    text = nullptr;
}

CString ModuleTitle()
{
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    CString title(path);
    // For C:\Tools\Viewer.exe the last backslash is at 8, leaving "Viewer.exe"; the dot at 6 then
    // leaves "Viewer". A dot in front is kept, as cutting there would leave no name.
    int slash = title.ReverseFind(L'\\');
    if (slash >= 0)
        title = title.Mid(slash + 1);
    int dot = title.ReverseFind(L'.');
    if (dot > 0)
        title = title.Left(dot);
    return title;
}

}  // namespace

IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCTSTR lpszAppName)
{
    m_hInstance = ::GetModuleHandleW(nullptr);
    // AfxGetThread recognises the application's thread by this id, so the object has to be
    // constructed on the thread that runs it.
    m_nThreadID = ::GetCurrentThreadId();
    CString title = ModuleTitle();
    m_pszExeName = DuplicateString(title);
    m_pszAppName = DuplicateString(lpszAppName != nullptr ? lpszAppName : title.GetString());
    // The name has no directory, so the profile functions place the file in the Windows directory.
    m_pszProfileName = DuplicateString(CString(m_pszExeName) + L".INI");
    AfxSetApp(this);
}

CWinApp::~CWinApp()
{
    // Another application object may have been registered since; that one stays.
    if (AfxGetApp() == this)
        AfxSetApp(nullptr);
    FreeString(m_pszAppName);
    FreeString(m_pszExeName);
    FreeString(m_pszRegistryKey);
    FreeString(m_pszProfileName);
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::ExitInstance()
{
    // After WM_QUIT this is the code given to PostQuitMessage.
    return static_cast<int>(m_msgCur.wParam);
}

int CWinApp::Run()
{
    // Nothing could ever end a loop without a main window.
    if (m_pMainWnd == nullptr)
        ::PostQuitMessage(0);
    return CWinThread::Run();
}

// Call this before the first profile access, since values already in the INI file are not carried
// over. The profile name turns from a file name into a key name, so it is rebuilt without ".INI".
void CWinApp::SetRegistryKey(LPCTSTR lpszRegistryKey)
{
    FreeString(m_pszRegistryKey);
    m_pszRegistryKey = DuplicateString(lpszRegistryKey);
    FreeString(m_pszProfileName);
    m_pszProfileName = DuplicateString(m_pszAppName);
}

// The caller closes the key. Missing levels are created on the way, so even reading a setting
// leaves the key behind.
HKEY CWinApp::GetAppRegistryKey()
{
    if (m_pszRegistryKey == nullptr || m_pszProfileName == nullptr)
        return nullptr;
    CString path = CString(L"Software\\") + m_pszRegistryKey + L"\\" + m_pszProfileName;
    HKEY hKey = nullptr;
    DWORD disposition = 0;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE,
                          nullptr, &hKey, &disposition) != ERROR_SUCCESS)
        return nullptr;
    return hKey;
}

HKEY CWinApp::GetSectionKey(LPCTSTR lpszSection)
{
    HKEY hAppKey = GetAppRegistryKey();
    if (hAppKey == nullptr)
        return nullptr;
    HKEY hSectionKey = nullptr;
    DWORD disposition = 0;
    if (::RegCreateKeyExW(hAppKey, lpszSection, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr,
                          &hSectionKey, &disposition) != ERROR_SUCCESS)
        hSectionKey = nullptr;
    ::RegCloseKey(hAppKey);
    // The section key stays valid after its parent is closed; the caller closes it.
    return hSectionKey;
}

UINT CWinApp::GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault)
{
    if (m_pszRegistryKey == nullptr)
        return ::GetPrivateProfileIntW(lpszSection, lpszEntry, nDefault, m_pszProfileName);
    HKEY hSectionKey = GetSectionKey(lpszSection);
    if (hSectionKey == nullptr)
        return static_cast<UINT>(nDefault);
    DWORD value = 0;
    DWORD type = 0;
    DWORD size = sizeof(value);
    LONG result = ::RegQueryValueExW(hSectionKey, lpszEntry, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size);
    ::RegCloseKey(hSectionKey);
    // A value of another type or larger than four bytes counts as missing. Negative numbers come
    // back as their unsigned bit pattern, and a cast to int restores them.
    return result == ERROR_SUCCESS && type == REG_DWORD ? value : static_cast<UINT>(nDefault);
}

BOOL CWinApp::WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue)
{
    if (m_pszRegistryKey == nullptr) {
        // The longest number, -2147483648, takes 11 characters and a terminator.
        wchar_t text[16];
        _snwprintf(text, 16, L"%d", nValue);
        text[15] = 0;
        return ::WritePrivateProfileStringW(lpszSection, lpszEntry, text, m_pszProfileName);
    }
    HKEY hSectionKey = GetSectionKey(lpszSection);
    if (hSectionKey == nullptr)
        return FALSE;
    DWORD value = static_cast<DWORD>(nValue);
    LONG result = ::RegSetValueExW(hSectionKey, lpszEntry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                                   sizeof(value));
    ::RegCloseKey(hSectionKey);
    return result == ERROR_SUCCESS;
}

CString CWinApp::GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault)
{
    CString fallback(lpszDefault != nullptr ? lpszDefault : L"");
    if (m_pszRegistryKey == nullptr) {
        wchar_t text[4096];
        ::GetPrivateProfileStringW(lpszSection, lpszEntry, fallback, text, 4096, m_pszProfileName);
        return CString(text);
    }
    HKEY hSectionKey = GetSectionKey(lpszSection);
    if (hSectionKey == nullptr)
        return fallback;
    CString value = fallback;
    DWORD type = 0;
    DWORD size = 0;
    // The first query asks only for type and size in bytes; anything but REG_SZ keeps the default.
    if (::RegQueryValueExW(hSectionKey, lpszEntry, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        type == REG_SZ) {
        int nChars = static_cast<int>(size / sizeof(wchar_t));
        LPWSTR buffer = value.GetBuffer(nChars + 1);
        buffer[0] = 0;
        ::RegQueryValueExW(hSectionKey, lpszEntry, nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size);
        // Registry strings need not be stored with a terminator, so one is added. 10 bytes holding
        // "abcd" and its null give nChars 5, a null at index 5 and a released length of 4. It also
        // cuts off the rest of a longer default.
        buffer[nChars] = 0;
        value.ReleaseBuffer();
    }
    ::RegCloseKey(hSectionKey);
    return value;
}

BOOL CWinApp::WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue)
{
    // The INI call gives null the same meaning as below: a null entry deletes the section, a null
    // value deletes the entry.
    if (m_pszRegistryKey == nullptr)
        return ::WritePrivateProfileStringW(lpszSection, lpszEntry, lpszValue, m_pszProfileName);
    if (lpszEntry == nullptr) {
        // Deleted through the parent key, because GetSectionKey would create the section first.
        // RegDeleteKeyW refuses a key that has subkeys.
        HKEY hAppKey = GetAppRegistryKey();
        if (hAppKey == nullptr)
            return FALSE;
        LONG result = ::RegDeleteKeyW(hAppKey, lpszSection);
        ::RegCloseKey(hAppKey);
        return result == ERROR_SUCCESS;
    }
    HKEY hSectionKey = GetSectionKey(lpszSection);
    if (hSectionKey == nullptr)
        return FALSE;
    LONG result;
    if (lpszValue == nullptr) {
        result = ::RegDeleteValueW(hSectionKey, lpszEntry);
    } else {
        // Counted in bytes with the terminator: "abc" takes (3 + 1) * 2 = 8.
        DWORD size = static_cast<DWORD>((lstrlenW(lpszValue) + 1) * sizeof(wchar_t));
        result = ::RegSetValueExW(hSectionKey, lpszEntry, 0, REG_SZ, reinterpret_cast<const BYTE*>(lpszValue), size);
    }
    ::RegCloseKey(hSectionKey);
    return result == ERROR_SUCCESS;
}

void AfxEnableControlContainer() {}
