// Started by the "run:" tests: writes the command line it was given, as UTF-8, to the file named
// by its first argument, so that a test sees exactly what the launcher passed. The file appears
// whole (written aside, then renamed), so a test may wait for it to exist.
#include <windows.h>

#include <shellapi.h>

#include <string>

int wmain()
{
    const wchar_t* pszCommandLine = ::GetCommandLineW();
    int nArgs = 0;
    LPWSTR* ppArgs = ::CommandLineToArgvW(pszCommandLine, &nArgs);
    if (ppArgs == nullptr || nArgs < 2) return 2;
    const std::wstring strTarget = ppArgs[1];
    const std::wstring strPartial = strTarget + L".partial";
    ::LocalFree(ppArgs);

    const int nBytes = ::WideCharToMultiByte(CP_UTF8, 0, pszCommandLine, -1, nullptr, 0, nullptr, nullptr);
    std::string strUtf8(nBytes > 0 ? nBytes - 1 : 0, '\0');
    if (nBytes > 1) ::WideCharToMultiByte(CP_UTF8, 0, pszCommandLine, -1, &strUtf8[0], nBytes, nullptr, nullptr);

    HANDLE hFile = ::CreateFileW(strPartial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                 nullptr);
    if (hFile == INVALID_HANDLE_VALUE) return 3;
    DWORD dwWritten = 0;
    const BOOL bWritten = ::WriteFile(hFile, strUtf8.data(), static_cast<DWORD>(strUtf8.size()), &dwWritten, nullptr);
    ::CloseHandle(hFile);
    if (!bWritten) return 4;
    return ::MoveFileExW(strPartial.c_str(), strTarget.c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : 5;
}
