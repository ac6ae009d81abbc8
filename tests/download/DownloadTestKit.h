// Shared fixture of the download manager tests: a fresh library state, a loopback server the
// catalogue points at, a scratch download folder and a manager with the engine loaded.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "DemoInstaller.h"
#include "DownManager.h"
#include "LoopbackServer.h"
#include "ScratchFolder.h"
#include "TestSupport.h"
#include "VexanorFun.h"
#include "VexanorFunTest.h"

namespace DownTest {

// Upper bound in milliseconds handed to the pumping and idle waits, so 30 seconds; a wait that
// succeeds earlier does not use it up.
constexpr DWORD kWaitMs = 30000;

// Any readable attributes count, so an existing folder answers true as well.
inline bool FileExists(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES;
}

// Takes both separators, so one helper serves URLs and Windows paths: "a/b/c.exe" gives "c.exe", a
// text without separators comes back whole, and one ending in a separator gives an empty name.
inline std::wstring FileNameOf(const std::wstring& url) {
    size_t slash = url.find_last_of(L"\\/");
    return slash == std::wstring::npos ? url : url.substr(slash + 1);
}

// A file that cannot be opened gives the same empty string as an empty one, so check FileExists
// where the difference matters.
inline std::string ReadBytes(const std::wstring& path) {
    std::string bytes;
    // Sharing read, write and delete lets a test read a file that another handle still has open
    // for writing.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return bytes;
    char buffer[65536];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0) bytes.append(buffer, read);
    CloseHandle(file);
    return bytes;
}

// Rebuilds the content from the installer's name and each byte's offset, so a file on disk can be
// compared without a stored sample.
inline std::string Expected(const std::wstring& name) {
    uint64_t size = VxDemo::InstallerSize(name);
    std::string bytes(static_cast<size_t>(size), '\0');
    for (uint64_t i = 0; i < size; ++i) bytes[static_cast<size_t>(i)] = static_cast<char>(VxDemo::InstallerByte(name, i));
    return bytes;
}

// Replaces an existing file, and answers true only when the full length was written.
inline bool WriteBytes(const std::wstring& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return written == bytes.size();
}

inline std::wstring Journal() {
    // Room for 1,048,576 wide characters; the text is then cut to the returned length, and a zero
    // or negative length gives an empty journal.
    std::wstring text(1 << 20, L'\0');
    int length = VxFunTest_GetJournal(&text[0], static_cast<int>(text.size()));
    text.resize(length > 0 ? static_cast<size_t>(length) : 0);
    return text;
}

inline int CountOf(const std::wstring& text, const std::wstring& part) {
    int count = 0;
    // Moving on by one character counts overlapping matches too: "aa" is found twice in "aaa".
    for (size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// The engine's test hooks, from the copy the manager loaded.
template <typename Hook>
Hook EngineHook(const char* name) {
    // Looking the module up adds no reference to it, so a hook is good only while the library
    // stays loaded. The wrappers below therefore fetch it anew on each call.
    HMODULE engine = GetModuleHandleW(L"xldl.dll");
    return reinterpret_cast<Hook>(reinterpret_cast<void*>(GetProcAddress(engine, name)));
}
inline int SetTaskState(XlTaskHandle task, int state, float fraction) {
    auto hook = EngineHook<XLTest_SetTaskState_t>("XLTest_SetTaskState");
    // A missing hook answers 0, so a test that expects 1 fails cleanly instead of calling a null
    // pointer.
    return hook ? hook(task, state, fraction) : 0;
}
inline int SetQueryAnswered(XlTaskHandle task, int answered) {
    auto hook = EngineHook<XLTest_SetQueryAnswered_t>("XLTest_SetQueryAnswered");
    return hook ? hook(task, answered) : 0;
}
inline int RefuseStarts(int refuse) {
    auto hook = EngineHook<XLTest_RefuseStarts_t>("XLTest_RefuseStarts");
    return hook ? hook(refuse) : 0;
}

class DownloadFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(1, VxFunTest_Reset(0));
        VxFunTest_SetCallbackMode(0, 0);
        ASSERT_TRUE(m_server.Start());
        // The server has to be running before its address goes into the catalogue.
        SoftLib::SetServerUrl(m_server.RootUrlW().c_str());
        m_folder = VxTest::ExeDir() + L"\\dl-" +
                   std::to_wstring(::testing::UnitTest::GetInstance()->random_seed()) + L"-" +
                   std::to_wstring(GetTickCount());
        CreateDirectoryW(m_folder.c_str(), nullptr);
        m_manager.reset(new CDownManager());
        ASSERT_NE(0, m_manager->Init());
        m_manager->SetSavePath(m_folder.c_str());
        // Cleared last, so a test's journal counts do not include calls made during setup.
        VxFunTest_ClearJournal();
    }
    void TearDown() override {
        // The manager is already gone when a derived fixture has dropped it, or when setup stopped
        // early, since TearDown still runs then.
        if (m_manager) m_manager->Uninit();
        m_manager.reset();
        m_server.Stop();
        VxFunTest_Reset(0);
        VxTest::ScratchFolder::RemoveTree(m_folder);
    }

    std::unique_ptr<SoftInfo> Info(int id) {
        std::unique_ptr<SoftInfo> info(new SoftInfo());
        SoftLib::GetSoftInfo(id, info.get());
        return info;
    }
    std::wstring NameOf(int id) { return FileNameOf(Info(id)->downloadUrl); }
    std::wstring PathOf(int id) { return m_folder + L"\\" + NameOf(id); }
    std::wstring TempOf(int id) { return PathOf(id) + XLDL_TEMP_SUFFIX; }

    // A software with this library status, or 0.
    int IdWithStatus(int status) {
        for (int id = 1001; id < 1400; ++id)
            if (SoftLib::GetSoftStatus(id) == status) return id;
        return 0;
    }
    // A software of the catalogue whose URL (not) contains the given part.
    int IdWithUrl(const std::wstring& part, bool contains, int notInstalledOnly = 1) {
        for (int id = 1001; id < 1400; ++id) {
            std::wstring url = Info(id)->downloadUrl;
            // Without this, an empty URL would pass as one that lacks the part.
            if (url.empty()) continue;
            if ((url.find(part) != std::wstring::npos) == contains &&
                (!notInstalledOnly || SoftLib::GetSoftStatus(id) == kSoftNotInstalled))
                return id;
        }
        return 0;
    }
    // A software whose download the server holds half-way until released.
    std::unique_ptr<SoftInfo> HeldInfo(int id) {
        std::unique_ptr<SoftInfo> info = Info(id);
        // The last segment stays the catalogue's file name, so PathOf and Expected still apply to
        // the held download.
        std::wstring url = m_server.RootUrlW() + L"download/held/" + NameOf(id);
        wcsncpy(info->downloadUrl, url.c_str(), 127);
        return info;
    }
    int StateOf(XlTaskHandle task) {
        XlTaskInfo info{};
        m_manager->QueryTaskInfoEx(task, &info);
        return info.state;
    }

    VxDemo::LoopbackServer m_server;
    std::wstring m_folder;
    std::unique_ptr<CDownManager> m_manager;
};

}  // namespace DownTest
