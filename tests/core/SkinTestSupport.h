// Helpers for the framework object's tests: the test skin on disk and zipped, a framework
// rooted in a chosen folder for one test, and small file utilities.
#pragma once

#include "DuiSystem.h"

#include <gtest/gtest.h>

#include <string>

#include "ScratchFolder.h"

namespace SkinTest {

// A Unix path of the build seen through Wine's drive Z:.
inline std::wstring WindowsPath(const char* unixPath)
{
    std::wstring path = L"Z:";
    for (const char* p = unixPath; *p; ++p) path += (*p == '/') ? L'\\' : static_cast<wchar_t>(*p);
    return path;
}

inline std::wstring FixtureSkinFolder()
{
    return WindowsPath(VX_FIXTURES) + L"\\skin";
}

inline std::wstring FixturePackage()
{
    return WindowsPath(VX_SKIN_PACKAGE);
}

using VxTest::CopyTree;

inline std::string Utf8(const std::wstring& text)
{
    const int length = static_cast<int>(text.size());
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), length, nullptr, 0, nullptr, nullptr);
    std::string out(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), length, &out[0], size, nullptr, nullptr);
    return out;
}

// A resource list holding the given "res" elements.
inline std::string ResourceList(const std::string& entries)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n" + entries + "</root>\n";
}

// The framework object of one test, its program folder moved to `root`. Released (and the
// program folder restored) when the test ends.
class Framework {
public:
    Framework(const std::wstring& root, LPCWSTR resourceFile, LANGID language = 2052, LPCWSTR style = L"")
    {
        DuiSystem::SetRootPath(CString(root.c_str()) + L"\\");
        m_pSystem = new DuiSystem(GetModuleHandleW(nullptr), language, resourceFile, 11161, 102, style);
    }
    ~Framework()
    {
        if (DuiSystem::GetInstance() == m_pSystem) DuiSystem::ReleaseInstance();
        DuiSystem::SetRootPath(L"");
    }
    Framework(const Framework&) = delete;
    Framework& operator=(const Framework&) = delete;

    DuiSystem* operator->() const { return m_pSystem; }
    DuiSystem* Get() const { return m_pSystem; }

private:
    DuiSystem* m_pSystem;  // owned through DuiSystem::ReleaseInstance
};

}  // namespace SkinTest
