/*
 * Holds the process-wide record of the loaded text-services library, keeping module and entry
 * point in step.
 */
#include "RichEditLibrary.h"

namespace {

HMODULE g_hRichEditLibrary = nullptr;  // owned
FARPROC g_pfnCreateTextServices = nullptr;

}  // namespace

void SetRichEditLibrary(HMODULE hModule, FARPROC pfnCreateTextServices)
{
    // Recording the same module again must not free it, as the new entry points into it.
    if (g_hRichEditLibrary && g_hRichEditLibrary != hModule) FreeRichEditLibrary();
    g_hRichEditLibrary = hModule;
    g_pfnCreateTextServices = hModule ? pfnCreateTextServices : nullptr;
}

FARPROC GetCreateTextServices()
{
    return g_pfnCreateTextServices;
}

void FreeRichEditLibrary()
{
    if (g_hRichEditLibrary) FreeLibrary(g_hRichEditLibrary);
    g_hRichEditLibrary = nullptr;
    g_pfnCreateTextServices = nullptr;
}
