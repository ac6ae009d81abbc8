// Shared fixture of the Vexanor_Fun.dll tests: a fresh library state per test, demo
// installers written to disk, and a probe that proves callee-pops calls on the 32-bit build.
#pragma once

#include "DemoInstaller.h"
#include "TestSupport.h"
#include "VexanorFun.h"
#include "VexanorFunTest.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#if defined(__i386__)
// Pushes `count` argument words, calls fn and reports how far the stack pointer moved beyond
// its value before the pushes: 0 when the callee removed exactly its own arguments.
extern "C" int VxStdcallProbe(const void* fn, const uint32_t* args, int count, int* stackDelta);
#endif

namespace FunTest {

template <typename Arg>
uint32_t ToWord(Arg arg) {
    if constexpr (std::is_pointer<Arg>::value || std::is_null_pointer<Arg>::value)
        return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(arg));
    else
        return static_cast<uint32_t>(arg);
}

// Calls an entry point; on i686 through the probe, so a convention mismatch fails the test.
template <typename... Params, typename... Args>
int CallStdcall(int(__stdcall* fn)(Params...), Args... args) {
    static_assert(sizeof...(Params) == sizeof...(Args), "every argument is passed");
#if defined(__i386__)
    uint32_t words[sizeof...(Args) + 1] = {ToWord(args)...};
    int delta = -1;
    int result = VxStdcallProbe(reinterpret_cast<const void*>(fn), words, static_cast<int>(sizeof...(Args)), &delta);
    EXPECT_EQ(0, delta) << "the entry point must remove exactly its " << sizeof...(Args) << " arguments";
    return result;
#else
    return fn(static_cast<Params>(args)...);
#endif
}

inline std::wstring FileNameOf(const std::wstring& url) {
    size_t slash = url.find_last_of(L"\\/");
    return slash == std::wstring::npos ? url : url.substr(slash + 1);
}

inline std::wstring DataFolder() {
    wchar_t folder[MAX_PATH] = {};
    VxFunTest_GetDataFolder(folder, MAX_PATH);
    return folder;
}

inline std::string ReadFileBytes(const std::wstring& path) {
    std::string bytes;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return bytes;
    char buffer[65536];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0) bytes.append(buffer, read);
    CloseHandle(file);
    return bytes;
}

inline bool WriteFileBytes(const std::wstring& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == bytes.size();
}

inline std::string Utf8(const std::wstring& text) {
    int bytes = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(bytes > 0 ? bytes - 1 : 0, '\0');
    if (bytes > 1) WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &out[0], bytes, nullptr, nullptr);
    return out;
}

class FunLibFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(1, VxFunTest_Reset(0)) << "the demo catalogue must be beside the library";
        VxFunTest_SetCallbackMode(0, 0);
        m_downloads = VxTest::ExeDir() + L"\\fun-downloads";
        CreateDirectoryW(m_downloads.c_str(), nullptr);
    }
    void TearDown() override { VxFunTest_Reset(0); }

    std::unique_ptr<SoftInfo> Info(int id) {
        std::unique_ptr<SoftInfo> info(new SoftInfo());
        EXPECT_EQ(1, SoftLib::GetSoftInfo(id, info.get())) << id;
        return info;
    }

    // Writes the installer the loopback server would deliver for this program; extraBytes
    // makes it the wrong size.
    std::wstring WriteInstaller(int id, int extraBytes = 0) {
        std::wstring name = FileNameOf(Info(id)->downloadUrl);
        std::wstring path = m_downloads + L"\\" + name;
        uint64_t size = VxDemo::InstallerSize(name) + extraBytes;
        std::string bytes(static_cast<size_t>(size), '\0');
        for (uint64_t i = 0; i < size; ++i) bytes[static_cast<size_t>(i)] = static_cast<char>(VxDemo::InstallerByte(name, i));
        EXPECT_TRUE(WriteFileBytes(path, bytes));
        return path;
    }

    std::vector<InstalledSoftInfo> InstalledOf(int categoryId, int wanted) {
        std::vector<InstalledSoftInfo> entries(wanted > 0 ? wanted : 1);
        SoftQuery query = {};
        query.mode = 1;
        query.count = wanted;
        query.listKind = 4;
        query.categoryId = categoryId;
        query.sort = 1;
        InstalledList list = {0, entries.data()};
        int count = SoftLib::QueryInstalledList(&query, &list);
        EXPECT_EQ(count, list.count);
        entries.resize(count > 0 ? count : 0);
        return entries;
    }

    std::unique_ptr<UpdatePage> Updates() {
        std::unique_ptr<UpdatePage> page(new UpdatePage());
        SoftQuery query = {0, 0, 50, 2, 0, 1, {}};
        SoftLib::QueryUpdateList(&query, page.get());
        return page;
    }

    std::wstring m_downloads;
};

// The id of the "全部软件" tab of the installed list, and its number of entries.
inline SoftCategory InstalledAllCategory() {
    std::unique_ptr<SoftCategoryList> list(new SoftCategoryList());
    SoftLib::GetCategoryList(4, 0, 0, list.get());
    return list->entries[0];
}

}  // namespace FunTest
