// The test-only ActiveX object (TestActiveX.dll, never shipped): what a test can choose about
// it and read back from it. It records, one line each, what its container asks of it and what
// it asks of its container's site ("site." lines).
#pragma once

#include <windows.h>

struct TestActiveXConfig {
    DWORD dwMiscStatus = 0;
    BOOL bWindowless = FALSE;  // activates windowless when the site allows it
    BOOL bEarlyGetWindow = FALSE;  // asks the site for its window before activation
    BOOL bPaintBackground = FALSE;  // windowless: asks for a DC with OLEDC_PAINTBKGND once active
    HRESULT hrInitNew = S_OK;
    COLORREF crFill = RGB(30, 120, 200);  // what the object paints
    DWORD dwFailingSlots[4] = {};  // table positions of its scripting interface that fail
};

using TestActiveXConfigureProc = void(WINAPI*)(const TestActiveXConfig*);
using TestActiveXLogProc = const wchar_t*(WINAPI*)();
using TestActiveXObjectsProc = LONG(WINAPI*)();

// {6F3A2B10-4C5D-4E6F-8A9B-0C1D2E3F4A5B}: the object's own class.
constexpr CLSID kTestActiveXClsid = {0x6F3A2B10, 0x4C5D, 0x4E6F, {0x8A, 0x9B, 0x0C, 0x1D, 0x2E, 0x3F, 0x4A, 0x5B}};
