/*
 * Loads a library on first use and looks up its entry points, tracing failures.
 */
#include "vx/LateLibrary.h"

#include "mfc/Object.h"

namespace vx {

HMODULE LateLibrary::Module()
{
    // Runs once even when threads race. A failed load is not tried again, so its error code is
    // kept for later calls.
    std::call_once(m_loadOnce, [this] {
        m_module.reset(::LoadLibraryW(m_pszName));
        if (m_module == nullptr) m_dwLoadError = ::GetLastError();
    });
    return m_module.get();
}

FARPROC LateLibrary::Find(const char* pszEntry)
{
    HMODULE hModule = Module();
    if (hModule == nullptr) {
        AfxTrace(L"%ls could not be loaded (error %lu): %hs is not available\n", m_pszName, m_dwLoadError, pszEntry);
        ::SetLastError(m_dwLoadError);
        return nullptr;
    }
    FARPROC pfn = ::GetProcAddress(hModule, pszEntry);
    if (pfn == nullptr) {
        // Saved before the trace, which may overwrite it, and restored for the caller.
        const DWORD dwError = ::GetLastError();
        AfxTrace(L"%ls has no entry point %hs (error %lu)\n", m_pszName, pszEntry, dwError);
        ::SetLastError(dwError);
    }
    return pfn;
}

}  // namespace vx
