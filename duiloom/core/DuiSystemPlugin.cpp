// DuiSystem: the UI plug-in loader. A plug-in is a DLL exporting "CreateObject", which makes an
// object of a named interface; the caller (a panel) hosts the object and keeps the module.
#include "DuiSystem.h"
#include "DuiPathText.h"
#include "vx/OwnedHandle.h"

#include <memory>
#include <type_traits>

namespace {

// Exported with the C calling convention: the caller removes the arguments.
using PluginCreateObject = LPVOID(__cdecl*)(LPCWSTR lpszObjectType, int* pnResult, int nReserved);

using vx::ModuleHandle;

CString PluginFullPath(const CString& strPath)
{
    const DWORD dwNeeded = ::GetFullPathNameW(strPath, 0, nullptr, nullptr);
    if (dwNeeded == 0) return strPath;
    CString strFull;
    const DWORD dwLength = ::GetFullPathNameW(strPath, dwNeeded, strFull.GetBuffer(static_cast<int>(dwNeeded)), nullptr);
    strFull.ReleaseBuffer(dwLength > 0 && dwLength < dwNeeded ? static_cast<int>(dwLength) : 0);
    return strFull.IsEmpty() ? strPath : strFull;
}

// The file beside the program comes before one of that name in the current folder. The file
// found is the one loaded: given a bare name, LoadLibrary would walk the DLL search order and
// could pick up another file of that name first.
HMODULE LoadPluginModule(const CString& strName)
{
    const CString strBesideProgram = DuiSystem::GetExePath() + strName;
    if (DuiPathText::PathExists(strBesideProgram)) return ::LoadLibraryW(strBesideProgram);
    if (!DuiPathText::PathExists(strName)) return nullptr;  // the last error tells why
    return ::LoadLibraryW(PluginFullPath(strName));
}

}  // namespace

BOOL DuiSystem::LoadPluginFile(const CString& strFile, const CString& strObjectType, HINSTANCE& hModule,
                               LPVOID& pObject)
{
    hModule = nullptr;
    pObject = nullptr;
    CString strName = strFile;
    if (strFile.Find(L".dll") < 0) {
        const CString strTableFile = GetXmlFile(strFile);
        if (!strTableFile.IsEmpty()) strName = strTableFile;
    }

    ModuleHandle module(LoadPluginModule(strName));
    if (!module) {
        const DWORD dwError = ::GetLastError();
        WriteLog(LOG_LEVEL_ERROR, L"Load UI plugin %s failed, errorcode is %u", strName.GetString(),
                 static_cast<unsigned>(dwError));
        return FALSE;
    }
    const auto pfnCreate = reinterpret_cast<PluginCreateObject>(
        reinterpret_cast<void*>(::GetProcAddress(module.get(), "CreateObject")));
    if (!pfnCreate) {
        module.reset();
        WriteLog(LOG_LEVEL_ERROR, L"Load UI plugin %s failed, not found CreateObject function", strName.GetString());
        return FALSE;
    }
    WriteLog(LOG_LEVEL_DEBUG, L"Load UI plugin %s succ", strName.GetString());

    int nResult = 0;  // the plug-in may write it; it means nothing here
    LPVOID pCreated = pfnCreate(strObjectType.GetString(), &nResult, 0);
    if (!pCreated) {
        module.reset();
        WriteLog(LOG_LEVEL_ERROR, L"Create UI plugin %s - %s object failed", strName.GetString(),
                 strObjectType.GetString());
        return FALSE;
    }
    WriteLog(LOG_LEVEL_DEBUG, L"Create UI plugin %s - %s object succ", strName.GetString(),
             strObjectType.GetString());
    hModule = static_cast<HINSTANCE>(module.release());
    pObject = pCreated;
    return TRUE;
}
