// A library bound on first use: loaded by the first lookup, and a missing library or entry
// point answered as a failed lookup, not a crash.
#include <afxwin.h>

#include <gtest/gtest.h>

#include "vx/LateLibrary.h"

namespace {

TEST(LateLibraryTest, TheLibraryLoadsAtTheFirstLookup)
{
    // A system library nothing else in this program loads.
    ASSERT_EQ(nullptr, ::GetModuleHandleW(L"wtsapi32.dll"));
    vx::LateLibrary library(L"wtsapi32.dll");
    EXPECT_EQ(nullptr, ::GetModuleHandleW(L"wtsapi32.dll"));
    const FARPROC pfn = library.Find("WTSFreeMemory");
    ASSERT_NE(nullptr, pfn);
    const HMODULE hModule = ::GetModuleHandleW(L"wtsapi32.dll");
    ASSERT_NE(nullptr, hModule);
    EXPECT_EQ(::GetProcAddress(hModule, "WTSFreeMemory"), pfn);
    EXPECT_EQ(pfn, library.Find("WTSFreeMemory")) << "the same module the second time";
}

TEST(LateLibraryTest, WhatIsMissingIsAFailedLookupWithItsError)
{
    struct Case {
        const wchar_t* library;
        const char* entry;
        DWORD error;
    };
    const Case cases[] = {
        {L"vx_no_such_library.dll", "Anything", ERROR_MOD_NOT_FOUND},
        {L"comdlg32.dll", "NoSuchEntryPoint", ERROR_PROC_NOT_FOUND},
    };
    for (const Case& c : cases) {
        vx::LateLibrary library(c.library);
        for (int attempt = 0; attempt < 2; ++attempt) {
            ::SetLastError(ERROR_SUCCESS);
            EXPECT_EQ(nullptr, library.Find(c.entry)) << c.entry;
            EXPECT_EQ(c.error, ::GetLastError()) << c.entry << ", attempt " << attempt;
        }
    }
}

}  // namespace
