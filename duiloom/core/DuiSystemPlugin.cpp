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

// Only a module beside the program is loaded, found by its full path: given a bare name,
// LoadLibrary would walk the DLL search order, and a name tried as any existing path would run
// whatever DLL a skin points at.
HMODULE LoadPluginModule(const CString& strName)
{
    if (!DuiSystem::AcceptSkinName(strName)) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    const CString strBesideProgram = DuiSystem::GetExePath() + strName;
    if (!DuiPathText::PathExists(strBesideProgram)) return nullptr;  // the last error tells why
    return ::LoadLibraryW(strBesideProgram);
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
