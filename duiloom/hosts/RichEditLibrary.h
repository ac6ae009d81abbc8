// The text-services library of the windowless rich edit (msftedit.dll, else riched20.dll).
// The rich edit host loads it on first use; the host layer frees it when the framework object
// shuts down.
#pragma once

#include <windows.h>

// Records the library the host loaded, which belongs to this record from then on, and its
// "CreateTextServices" entry. A library recorded earlier is freed first.
void SetRichEditLibrary(HMODULE hModule, FARPROC pfnCreateTextServices);
// The recorded "CreateTextServices" entry; null when no library is loaded.
FARPROC GetCreateTextServices();
// Frees the recorded library and forgets its entry; does nothing when none was recorded.
void FreeRichEditLibrary();
