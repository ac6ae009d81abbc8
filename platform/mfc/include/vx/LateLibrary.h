// A system library the program binds when it first calls into it rather than when it starts:
// loading a library and the ones it pulls in is paid before the first window otherwise, for
// calls (the file dialogs, the common controls) that may never come. The library is found
// as an import of the program would be, and kept until the process ends.
#pragma once

#include <windows.h>

#include <mutex>

#include "vx/OwnedHandle.h"

namespace vx {

class LateLibrary {
public:
    explicit LateLibrary(const wchar_t* pszName) : m_pszName(pszName) {}
    LateLibrary(const LateLibrary&) = delete;
    LateLibrary& operator=(const LateLibrary&) = delete;

    // The entry point of that name, the library loaded on the first call. Null, with a trace
    // line naming what is missing and the last error set, when the library or the entry point
    // cannot be found: the caller fails the call instead of the process ending.
    FARPROC Find(const char* pszEntry);

    template <typename Function>
    Function Entry(const char* pszEntry)
    {
        return reinterpret_cast<Function>(reinterpret_cast<void*>(Find(pszEntry)));
    }

private:
    HMODULE Module();

    const wchar_t* m_pszName;
    std::once_flag m_loadOnce;
    ModuleHandle m_module;
    DWORD m_dwLoadError = ERROR_SUCCESS;
};

}  // namespace vx
