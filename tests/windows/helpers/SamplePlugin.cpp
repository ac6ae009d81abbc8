// A UI plug-in in miniature: "CreateObject" (C calling convention) makes an object only for
// "IDuiPluginPanel". Built a second time without the export, as a DLL that is no plug-in.
#include <windows.h>

#include <cwchar>

#include "SamplePlugin.h"

// Leaves "<its own path>.ran" beside itself when loaded: tests see whether it ever ran.
BOOL WINAPI DllMain(HINSTANCE hModule, DWORD dwReason, LPVOID)
{
    if (dwReason != DLL_PROCESS_ATTACH) return TRUE;
    wchar_t szPath[MAX_PATH + 8] = {};
    const DWORD dwLength = ::GetModuleFileNameW(hModule, szPath, MAX_PATH);
    if (dwLength == 0 || dwLength >= MAX_PATH) return TRUE;
    lstrcatW(szPath, L".ran");
    const HANDLE hFile = ::CreateFileW(szPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile != INVALID_HANDLE_VALUE) ::CloseHandle(hFile);
    return TRUE;
}

#ifndef VX_SAMPLE_PLUGIN_WITHOUT_EXPORT
namespace {

SamplePluginObject g_object = {kSamplePluginMagic, L"", -1, -1};

}  // namespace

extern "C" __declspec(dllexport) void* __cdecl CreateObject(const wchar_t* pszType, int* pnResult, int nReserved)
{
    if (pszType == nullptr || wcscmp(pszType, kSamplePluginType) != 0) return nullptr;
    lstrcpynW(g_object.szType, pszType, 64);
    g_object.nResultOnEntry = pnResult != nullptr ? *pnResult : -1;
    g_object.nReserved = nReserved;
    if (pnResult != nullptr) *pnResult = 1;  // plug-ins may write it; the host must not care
    return &g_object;
}
#endif
