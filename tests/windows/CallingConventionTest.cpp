// Calling conventions across DLL borders: a function called through a pointer must remove
// from the stack exactly what the pointer's type says, or 32-bit code corrupts its locals.
// Each case calls a real export and measures what it popped; the Windows API cases show the
// measurement tells __stdcall from __cdecl, the plug-in case checks the export the UI plug-in
// loader calls through its C-convention pointer.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>

#include "CallingConvention.h"

namespace {

enum class Convention { Cdecl, Stdcall };

// What a callee of this convention removes for `count` pointer-sized arguments on this target.
std::size_t ExpectedPopped(Convention convention, std::size_t count)
{
    if (sizeof(void*) != 4 || convention == Convention::Cdecl) return 0;
    return 4 * count;
}

TEST(CallingConventionTest, ExportsRemoveWhatTheirDeclaredConventionSays)
{
    int nResult = 0;
    struct Case {
        const wchar_t* pszModule;
        const char* pszExport;
        Convention convention;  // the convention our code calls it with
        std::uintptr_t args[3];
        std::size_t count;
    };
    const Case cases[] = {
        {L"user32.dll", "GetSystemMetrics", Convention::Stdcall, {SM_CXSCREEN}, 1},
        {L"kernel32.dll", "MulDiv", Convention::Stdcall, {6, 7, 2}, 3},
        {L"msvcrt.dll", "labs", Convention::Cdecl, {static_cast<std::uintptr_t>(-5)}, 1},
        // The plug-in loader's DuiPluginCreateObject is __cdecl; an object type the sample
        // plug-in does not make, so the call has no effect.
        {L"vx_sample_plugin.dll", "CreateObject", Convention::Cdecl,
         {reinterpret_cast<std::uintptr_t>(L"IDuiOther"), reinterpret_cast<std::uintptr_t>(&nResult), 0}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszExport);
        // The program's own folder comes first in the search, so the sample plug-in beside it is found.
        const HMODULE hModule = ::LoadLibraryW(c.pszModule);
        ASSERT_NE(hModule, nullptr);
        const auto pfn = reinterpret_cast<const void*>(::GetProcAddress(hModule, c.pszExport));
        ASSERT_NE(pfn, nullptr);
        EXPECT_EQ(VxTest::CalleePoppedBytes(pfn, c.args, c.count), ExpectedPopped(c.convention, c.count));
        ::FreeLibrary(hModule);
    }
}

}  // namespace
