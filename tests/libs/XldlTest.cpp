// The download engine stand-in over real loopback transfers: the DLL loaded at run time as
// the program loads it, the server started in process.
#include <winsock2.h>
#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "DemoInstaller.h"
#include "LoopbackServer.h"
#include "ScratchFolder.h"
#include "TestSupport.h"
#include "Xldl.h"

namespace {

constexpr DWORD kAnHourMs = 3600000;

std::string ExpectedInstaller(const std::wstring& name) {
    uint64_t size = VxDemo::InstallerSize(name);
    std::string bytes(static_cast<size_t>(size), '\0');
    for (uint64_t i = 0; i < size; ++i) bytes[static_cast<size_t>(i)] = static_cast<char>(VxDemo::InstallerByte(name, i));
    return bytes;
}

int64_t FileSize(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return -1;
    return (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// A table row's test name: its index and its "why", in the characters a name may hold.
template <typename Case>
std::string RowName(const ::testing::TestParamInfo<Case>& info) {
    std::string name = std::to_string(info.index) + "_";
    for (const char* at = info.param.why; *at; ++at) name += std::isalnum(static_cast<unsigned char>(*at)) ? *at : '_';
    return name;
}

// The engine's entry points, looked up by name from the DLL beside the test.
struct XldlLibrary {
    HMODULE module = nullptr;
    XL_Init_t init = nullptr;
    XL_UnInit_t unInit = nullptr;
    XL_CreateTask_t createTask = nullptr;
    XL_DeleteTask_t deleteTask = nullptr;
    XL_StartTask_t startTask = nullptr;
    XL_StopTask_t stopTask = nullptr;
    XL_QueryTaskInfoEx_t query = nullptr;
    XL_DelTempFile_t delTempFile = nullptr;
    XLTest_SetTaskState_t setTaskState = nullptr;
    XLTest_StateHistory_t history = nullptr;
    XLTest_CompanionProcessId_t companionId = nullptr;
    XLTest_SetStallTimeout_t setStallTimeout = nullptr;
    XLTest_SetEndEvent_t setEndEvent = nullptr;
    XLTest_SetStopGate_t setStopGate = nullptr;

    template <typename T>
    void Find(T& entry, const char* name) {
        entry = reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    }

    explicit XldlLibrary(const std::wstring& path) {
        module = LoadLibraryW(path.c_str());
        if (!module) return;
        Find(init, "XL_Init");
        Find(unInit, "XL_UnInit");
        Find(createTask, "XL_CreateTask");
        Find(deleteTask, "XL_DeleteTask");
        Find(startTask, "XL_StartTask");
        Find(stopTask, "XL_StopTask");
        Find(query, "XL_QueryTaskInfoEx");
        Find(delTempFile, "XL_DelTempFile");
        Find(setTaskState, "XLTest_SetTaskState");
        Find(history, "XLTest_StateHistory");
        Find(companionId, "XLTest_CompanionProcessId");
        Find(setStallTimeout, "XLTest_SetStallTimeout");
        Find(setEndEvent, "XLTest_SetEndEvent");
        Find(setStopGate, "XLTest_SetStopGate");
    }
    ~XldlLibrary() {
        if (module) FreeLibrary(module);
    }
    bool Complete() const {
        return init && unInit && createTask && deleteTask && startTask && stopTask && query && delTempFile &&
               setTaskState && history && companionId;
    }
};

XlTaskParam MakeParam(const std::wstring& url, const std::wstring& fileName, const std::wstring& folder) {
    XlTaskParam param{};
    url.copy(param.url, url.size());
    fileName.copy(param.fileName, fileName.size());
    folder.copy(param.saveFolder, folder.size());
    param.options18356[1] = 5;
    param.options18356[3] = 1;
    return param;
}

// A server of the test's own in front of the loopback server: it answers every request with
// a 307 to one URL there, but only while the test keeps its door open, so that a request stays
// out for as long as the test needs (the loopback server answers every head at once).
class Doorway {
public:
    explicit Doorway(std::string target) : m_target(std::move(target)) {
        WSADATA data;
        m_started = WSAStartup(MAKEWORD(2, 2), &data) == 0;
        m_listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int length = sizeof(address);
        if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) == 0 && listen(m_listener, 4) == 0 &&
            getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
        if (m_port) m_thread = CreateThread(nullptr, 0, &Doorway::Main, this, 0, nullptr);
    }
    ~Doorway() {
        m_stopping = true;
        Open();
        if (m_thread) {
            // A connection of our own ends the wait in accept.
            SOCKET wake = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(m_port);
            connect(wake, reinterpret_cast<sockaddr*>(&address), sizeof(address));
            shutdown(wake, SD_SEND);
            WaitForSingleObject(m_thread, INFINITE);
            closesocket(wake);
            CloseHandle(m_thread);
        }
        closesocket(m_listener);
        CloseHandle(m_open);
        if (m_started) WSACleanup();
    }
    Doorway(const Doorway&) = delete;
    Doorway& operator=(const Doorway&) = delete;

    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/door"; }
    void Open() { SetEvent(m_open); }
    void Close() { ResetEvent(m_open); }
    LONG Waiting() const { return m_waiting; }

private:
    static DWORD WINAPI Main(void* self) {
        static_cast<Doorway*>(self)->Loop();
        return 0;
    }
    void Loop() {
        for (;;) {
            SOCKET peer = accept(m_listener, nullptr, nullptr);
            if (peer == INVALID_SOCKET || m_stopping) {
                if (peer != INVALID_SOCKET) closesocket(peer);
                return;
            }
            std::string head;
            char buffer[1024];
            int got = 0;
            while (head.find("\r\n\r\n") == std::string::npos && (got = recv(peer, buffer, sizeof(buffer), 0)) > 0)
                head.append(buffer, static_cast<size_t>(got));
            InterlockedIncrement(&m_waiting);
            WaitForSingleObject(m_open, INFINITE);
            InterlockedDecrement(&m_waiting);
            const std::string answer = "HTTP/1.1 307 Temporary Redirect\r\nLocation: " + m_target +
                                       "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            send(peer, answer.data(), static_cast<int>(answer.size()), 0);
            shutdown(peer, SD_SEND);
            closesocket(peer);
        }
    }

    const std::string m_target;
    bool m_started = false;
    SOCKET m_listener = INVALID_SOCKET;
    unsigned short m_port = 0;
    HANDLE m_open = CreateEventW(nullptr, TRUE, TRUE, nullptr);  // manual: open until closed
    HANDLE m_thread = nullptr;
    volatile LONG m_waiting = 0;
    volatile bool m_stopping = false;
};

class XldlTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_engine.Complete()) << "xldl.dll beside the test, with every entry point";
        ASSERT_TRUE(m_server.Start());
        ASSERT_NE(0, m_engine.init());
    }
    void TearDown() override {
        if (m_engine.unInit) m_engine.unInit();
        m_server.Stop();
    }

    XlTaskHandle Create(const std::string& path, const std::wstring& fileName) {
        return CreateAt(m_server.RootUrl() + path, fileName);
    }

    XlTaskHandle CreateAt(const std::string& url, const std::wstring& fileName, const std::wstring& folder = L"") {
        XlTaskParam param = MakeParam(std::wstring(url.begin(), url.end()), fileName, folder.empty() ? m_folder.Path() : folder);
        return m_engine.createTask(&param);
    }

    // Stops a held transfer once half the file is in its part, and lets later bodies flow.
    void PauseWhenHeld(XlTaskHandle task, const std::wstring& name) {
        const int64_t half = static_cast<int64_t>(VxDemo::InstallerSize(name) / 2);
        ASSERT_TRUE(VxTest::PumpUntil(
            [&] { return m_server.HeldNow() == 1 && FileSize(m_folder / name + XLDL_TEMP_SUFFIX) == half; },
            VxTest::kLoopbackWaitMs));
        ASSERT_NE(0, m_engine.stopTask(task));
        ASSERT_TRUE(WaitForState(task, XL_STATE_PAUSED));
        m_server.ReleaseHeld();
    }

    int WaitForEnd(XlTaskHandle task) {
        int ended = XL_STATE_NONE;
        VxTest::PumpUntil([&] {
            ended = Query(task).state;
            return ended == XL_STATE_COMPLETE || ended == XL_STATE_FAILED;
        }, VxTest::kLoopbackWaitMs);
        return ended;
    }

    bool Ended(XlTaskHandle task) {
        const int state = Query(task).state;
        return state == XL_STATE_COMPLETE || state == XL_STATE_FAILED;
    }

    XlTaskInfo Query(XlTaskHandle task) {
        XlTaskInfo info{};
        info.state = 2;
        m_engine.query(task, &info);
        return info;
    }

    bool WaitForState(XlTaskHandle task, int state) {
        return VxTest::PumpUntil([&] { return Query(task).state == state; }, VxTest::kLoopbackWaitMs);
    }

    std::vector<int> History(XlTaskHandle task) {
        int states[64];
        int count = m_engine.history(task, states, 64);
        return std::vector<int>(states, states + (count < 64 ? count : 64));
    }

    const VxDemo::RequestRecord* LastRequestFor(const std::string& path) {
        m_requests = m_server.Requests();
        for (auto it = m_requests.rbegin(); it != m_requests.rend(); ++it)
            if (it->target == "/" + path) return &*it;
        return nullptr;
    }

    // Starts a held transfer and waits until everything before the hold point is on disk.
    void RunUntilHeld(XlTaskHandle task, const std::wstring& name) {
        ASSERT_NE(0, m_engine.startTask(task));
        uint64_t size = VxDemo::InstallerSize(name);
        float half = static_cast<float>(static_cast<double>(size / 2) / static_cast<double>(size));
        ASSERT_TRUE(VxTest::PumpUntil([&] { return m_server.HeldNow() == 1 && Query(task).fraction == half; }, VxTest::kLoopbackWaitMs));
        EXPECT_EQ(XL_STATE_DOWNLOADING, Query(task).state);
    }

    XldlLibrary m_engine{VxTest::ExeDir() + L"\\xldl.dll"};
    VxDemo::LoopbackServer m_server;
    VxTest::ScratchFolder m_folder;
    std::vector<VxDemo::RequestRecord> m_requests;
};

struct FullDownloadCase {
    const char* variant;
    const wchar_t* name;
};

class XldlFullDownloadTest : public XldlTest, public ::testing::WithParamInterface<FullDownloadCase> {};

TEST_P(XldlFullDownloadTest, FileIsByteIdenticalAndTakesItsNameOnlyWhenComplete) {
    const FullDownloadCase& c = GetParam();
    std::string nameUtf8(c.name, c.name + wcslen(c.name));
    XlTaskHandle task = Create(std::string(c.variant) + nameUtf8, c.name);
    ASSERT_NE(0, task);
    std::wstring finalPath = m_folder / c.name;
    ASSERT_NE(0, m_engine.startTask(task));
    bool earlyFile = false;
    ASSERT_TRUE(VxTest::PumpUntil(
        [&] {
            // The file first: a task that completes between the two looks is not early.
            bool named = VxTest::PathExists(finalPath);
            XlTaskInfo info = Query(task);
            if (info.state != XL_STATE_COMPLETE && named) earlyFile = true;
            return info.state == XL_STATE_COMPLETE;
        },
        VxTest::kLoopbackWaitMs));
    EXPECT_FALSE(earlyFile) << "the final name appears only with the last byte";
    EXPECT_TRUE(VxTest::ReadWholeFile(finalPath) == ExpectedInstaller(c.name)) << "byte-identical";
    EXPECT_FALSE(VxTest::PathExists(finalPath + XLDL_TEMP_SUFFIX));

    // A complete task stays queryable, with its name and the whole fraction, until deleted.
    XlTaskInfo info = Query(task);
    EXPECT_EQ(1.0f, info.fraction);
    EXPECT_EQ(std::wstring(c.name), info.fileName);
    EXPECT_EQ(0, m_engine.startTask(task)) << "nothing left to start";
    EXPECT_NE(0, m_engine.deleteTask(task));
    EXPECT_EQ(XL_STATE_NONE, Query(task).state);
    EXPECT_TRUE(VxTest::PathExists(finalPath)) << "deleting a task keeps its file";
}

INSTANTIATE_TEST_SUITE_P(Variants, XldlFullDownloadTest,
                         ::testing::Values(FullDownloadCase{VxDemo::kInstallerPath, L"DemoSetup.exe"},
                                           FullDownloadCase{VxDemo::kThrottledPath, L"SlowSetup.exe"}));

TEST_F(XldlTest, StopWhileHeldKeepsThePartAndStartResumesByRange) {
    const std::wstring name = L"HeldSetup.exe";
    const std::string path = std::string(VxDemo::kHeldPath) + "HeldSetup.exe";
    const uint64_t size = VxDemo::InstallerSize(name);
    XlTaskHandle task = Create(path, name);
    ASSERT_NE(0, task);
    RunUntilHeld(task, name);

    ASSERT_NE(0, m_engine.stopTask(task));
    ASSERT_TRUE(WaitForState(task, XL_STATE_PAUSED));
    EXPECT_EQ((std::vector<int>{2, 5, 3, 6, 2}), History(task)) << "created, starting, downloading, stopping, paused";
    EXPECT_EQ(static_cast<int64_t>(size / 2), FileSize(m_folder / name + XLDL_TEMP_SUFFIX)) << "the part is kept";
    EXPECT_FALSE(VxTest::PathExists(m_folder / name));

    ASSERT_NE(0, m_engine.startTask(task));
    ASSERT_TRUE(WaitForState(task, XL_STATE_COMPLETE));
    EXPECT_TRUE(VxTest::ReadWholeFile(m_folder / name) == ExpectedInstaller(name)) << "byte-identical";
    const VxDemo::RequestRecord* resumed = LastRequestFor(path);
    ASSERT_NE(nullptr, resumed);
    EXPECT_EQ(static_cast<int64_t>(size / 2), resumed->rangeStart);
    EXPECT_EQ(206, resumed->status);
}

TEST_F(XldlTest, ServerIgnoringRangeMakesTheTaskStartOver) {
    const std::wstring name = L"NoRangeSetup.exe";
    const std::string path = "download/held/norange/NoRangeSetup.exe";
    const uint64_t size = VxDemo::InstallerSize(name);
    XlTaskHandle task = Create(path, name);
    ASSERT_NE(0, task);
    RunUntilHeld(task, name);
    ASSERT_NE(0, m_engine.stopTask(task));
    ASSERT_TRUE(WaitForState(task, XL_STATE_PAUSED));

    m_server.ReleaseHeld();  // the fresh body from byte 0 must not stop at the middle again
    ASSERT_NE(0, m_engine.startTask(task));
    ASSERT_TRUE(WaitForState(task, XL_STATE_COMPLETE));
    EXPECT_TRUE(VxTest::ReadWholeFile(m_folder / name) == ExpectedInstaller(name)) << "no stale part kept in front";
    const VxDemo::RequestRecord* restarted = LastRequestFor(path);
    ASSERT_NE(nullptr, restarted);
    EXPECT_EQ(static_cast<int64_t>(size / 2), restarted->rangeStart) << "the engine asked to resume";
    EXPECT_EQ(200, restarted->status) << "the server sent everything";
}

// What a task meets at the server, and what it must make of it: a complete file of exactly
// one version, byte-identical, or a failure without a final file; never a mix of versions.
enum class Meets {
    Run,            // started once and left alone
    PauseResume,    // stopped while the server holds the body at the middle, then started again
    NewTask,        // stopped there, deleted, and a new task of the same URL started (a restart)
    WholePart,      // stopped there, started while the final name is held: failed with the whole part; started again
    LongerPart,     // stopped there, deleted, the part made longer than the file, and a new task started
    TamperedRecord, // stopped there, deleted, a line break put into the record's ETag, and a new task started
};
enum class Ends { Complete, Failed };
// What the engine made of the answer to its ranged request.
enum class Resume { Unchecked, Resumed, StartedOver };

struct ServerCase {
    const char* variant;  // the path between the root and the file name
    Meets meets;
    Ends ends;
    int version;          // the version a complete file has
    bool grown;
    const char* ifRange;  // how the resume validates: "etag", "date", "none" (no ranged request), or "" unchecked
    const char* why;
    Resume resume = Resume::Unchecked;
    int requests = 0;     // how many requests the server gets; 0: unchecked
    bool empty = false;   // the file has no bytes
};

class XldlServerBehaviourTest : public XldlTest, public ::testing::WithParamInterface<ServerCase> {
protected:
    static std::string Version(const std::wstring& name, int version, bool grown) {
        std::wstring key = VxDemo::VersionKey(name, version);
        uint64_t size = VxDemo::VersionSize(VxDemo::InstallerSize(name), grown, version);
        std::string bytes(static_cast<size_t>(size), '\0');
        for (uint64_t i = 0; i < size; ++i) bytes[static_cast<size_t>(i)] = static_cast<char>(VxDemo::InstallerByte(key, i));
        return bytes;
    }

    // Chunked bodies tell no size, so the part on disk shows where the transfer is.
    void PauseAtTheMiddle(XlTaskHandle task, const std::wstring& name) {
        ASSERT_NE(0, m_engine.startTask(task));
        const int64_t half = static_cast<int64_t>(VxDemo::InstallerSize(name) / 2);
        ASSERT_TRUE(VxTest::PumpUntil(
            [&] { return m_server.HeldNow() == 1 && FileSize(m_folder / name + XLDL_TEMP_SUFFIX) == half; }, VxTest::kLoopbackWaitMs));
        ASSERT_NE(0, m_engine.stopTask(task));
        ASSERT_TRUE(WaitForState(task, XL_STATE_PAUSED));
        m_server.ReleaseHeld();  // whatever comes next flows
    }
};

TEST_P(XldlServerBehaviourTest, EndsWithOneWholeVersionOrFails) {
    const ServerCase& c = GetParam();
    SCOPED_TRACE(c.why);
    const std::wstring name = L"Behaviour.exe";
    const std::string path = std::string(c.variant) + "Behaviour.exe";
    const std::wstring finalPath = m_folder / name, part = finalPath + XLDL_TEMP_SUFFIX;
    if (std::string(c.variant).find("stalled") != std::string::npos ||
        std::string(c.variant).find("trickled") != std::string::npos) {
        ASSERT_NE(nullptr, m_engine.setStallTimeout);
        m_engine.setStallTimeout(1000);
    }
    XlTaskHandle task = Create(path, name);
    ASSERT_NE(0, task);
    if (c.meets == Meets::Run) {
        ASSERT_NE(0, m_engine.startTask(task));
    } else {
        PauseAtTheMiddle(task, name);
        if (c.meets == Meets::WholePart) {
            // Another program holds the final name when the last byte arrives: the task fails
            // with every byte in its part, and is started again once the name is free.
            ASSERT_TRUE(VxTest::WriteWholeFile(finalPath, "an older download"));
            HANDLE holder = CreateFileW(finalPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(INVALID_HANDLE_VALUE, holder);
            ASSERT_NE(0, m_engine.startTask(task));
            const bool failed = WaitForState(task, XL_STATE_FAILED);
            CloseHandle(holder);
            ASSERT_TRUE(failed);
            ASSERT_EQ(static_cast<int64_t>(Version(name, 0, false).size()), FileSize(part));
        }
        if (c.meets == Meets::NewTask || c.meets == Meets::TamperedRecord || c.meets == Meets::LongerPart) {
            ASSERT_NE(0, m_engine.deleteTask(task));  // the part and record are the task's until then
        }
        if (c.meets == Meets::LongerPart) {
            ASSERT_TRUE(VxTest::WriteWholeFile(part, Version(name, 0, false) + "and some bytes more"));
        }
        if (c.meets == Meets::TamperedRecord) {
            // A header of its own after a bare CR, as an editor or another program might leave it.
            std::string record = VxTest::ReadWholeFile(finalPath + XLDL_RECORD_SUFFIX);
            size_t etag = record.find("etag=");
            ASSERT_NE(std::string::npos, etag) << record;
            record.insert(record.find('\n', etag), "\rX-Injected: yes");
            ASSERT_TRUE(VxTest::WriteWholeFile(finalPath + XLDL_RECORD_SUFFIX, record));
        }
        if (c.meets == Meets::NewTask || c.meets == Meets::TamperedRecord || c.meets == Meets::LongerPart) {
            task = Create(path, name);
            ASSERT_NE(0, task);
        }
        ASSERT_NE(0, m_engine.startTask(task));
    }
    int ended = XL_STATE_NONE;
    ASSERT_TRUE(VxTest::PumpUntil([&] {
        ended = Query(task).state;
        return ended == XL_STATE_COMPLETE || ended == XL_STATE_FAILED;
    }, VxTest::kLoopbackWaitMs));
    if (c.ends == Ends::Complete) {
        ASSERT_EQ(XL_STATE_COMPLETE, ended);
        EXPECT_TRUE(VxTest::ReadWholeFile(finalPath) == (c.empty ? std::string() : Version(name, c.version, c.grown)))
            << "byte-identical to version " << c.version;
        EXPECT_FALSE(VxTest::PathExists(part));
    } else {
        EXPECT_EQ(XL_STATE_FAILED, ended);
        EXPECT_FALSE(VxTest::PathExists(finalPath)) << "no file takes the final name";
        // What is left for a later resume to build on is the file's own beginning.
        const std::string left = VxTest::ReadWholeFile(part), file = Version(name, c.version, c.grown);
        EXPECT_TRUE(left.size() <= file.size() && file.compare(0, left.size(), left) == 0) << "the part holds other bytes";
    }
    // A request's record is made once its answer is out (or its client gone), which may be just
    // after the task ended: the records the case expects are waited for.
    const auto resumeOf = [](const std::vector<VxDemo::RequestRecord>& all) {
        if (all.size() >= 2 && all.back().rangeStart > 0 && all.back().status == 206) return Resume::Resumed;
        if (all.size() >= 3 && all.back().rangeStart == -1 && all[all.size() - 2].rangeStart > 0) return Resume::StartedOver;
        return Resume::Unchecked;
    };
    const size_t least = c.requests > 0 ? static_cast<size_t>(c.requests) : c.meets == Meets::Run ? 1 : 2;
    VxTest::PumpUntil([&] {
        std::vector<VxDemo::RequestRecord> all = m_server.Requests();
        return all.size() >= least && (c.resume == Resume::Unchecked || resumeOf(all) == c.resume);
    }, VxTest::kLoopbackWaitMs);
    const std::vector<VxDemo::RequestRecord> requests = m_server.Requests();
    if (c.requests > 0) {
        EXPECT_EQ(static_cast<size_t>(c.requests), requests.size());
    }
    if (c.resume != Resume::Unchecked) {
        EXPECT_EQ(static_cast<int>(c.resume), static_cast<int>(resumeOf(requests))) << "1: resumed, 2: started over";
    }
    bool ranged = false;
    std::string sent;
    for (const auto& request : requests) {
        for (unsigned char ch : request.target) EXPECT_TRUE(ch > ' ' && ch < 0x7F && ch != '#') << request.target;
        EXPECT_EQ(std::string::npos, request.ifRange.find_first_of("\r\n")) << "a line break in a request header";
        if (request.rangeStart > 0) {
            ranged = true;
            sent = request.ifRange;
        }
    }
    const std::string expected = c.ifRange;
    if (expected == "etag") {
        EXPECT_EQ('"', sent.empty() ? 0 : sent[0]) << sent;
    } else if (expected == "date") {
        EXPECT_EQ("Thu, 01 Jan 2026 08:00:00 GMT", sent);
    } else if (expected == "none") {
        EXPECT_FALSE(ranged) << "nothing vouches for the part's version";
    }
}

INSTANTIATE_TEST_SUITE_P(Table, XldlServerBehaviourTest, ::testing::Values(
    ServerCase{"download/held/changed/", Meets::PauseResume, Ends::Complete, 1, false, "etag", "same size changed during a pause, If-Range honoured"},
    ServerCase{"download/held/grown/", Meets::PauseResume, Ends::Complete, 1, true, "etag", "larger file during a pause, If-Range honoured"},
    ServerCase{"download/held/noifrange/changed/", Meets::PauseResume, Ends::Complete, 1, false, "etag", "206 of a changed file with another ETag"},
    ServerCase{"download/held/noifrange/grown/", Meets::PauseResume, Ends::Complete, 1, true, "etag", "206 of a larger file"},
    ServerCase{"download/held/weaktag/changed/", Meets::PauseResume, Ends::Complete, 1, false, "none", "weak ETag: If-Range may carry neither it nor the date"},
    ServerCase{"download/held/noifrange/weaktag/changed/", Meets::PauseResume, Ends::Complete, 1, false, "none", "weak ETag and a server that ignores If-Range: no range asked"},
    ServerCase{"download/held/", Meets::NewTask, Ends::Complete, 0, false, "etag", "a restart resumes its own part"},
    ServerCase{"download/held/noifrange/changed/", Meets::NewTask, Ends::Complete, 1, false, "etag", "a restart finds the file changed"},
    ServerCase{"download/held/", Meets::WholePart, Ends::Complete, 0, false, "etag", "416 with the whole file in the part"},
    ServerCase{"download/held/", Meets::LongerPart, Ends::Complete, 0, false, "none", "a part longer than its record says: start over"},
    ServerCase{"download/unsatisfiable/", Meets::Run, Ends::Failed, 0, false, "", "416 to every request"},
    ServerCase{"download/redirect301/", Meets::Run, Ends::Complete, 0, false, "", "301"},
    ServerCase{"download/redirect302/", Meets::Run, Ends::Complete, 0, false, "", "302"},
    ServerCase{"download/redirect303/", Meets::Run, Ends::Complete, 0, false, "", "303"},
    ServerCase{"download/redirect307/", Meets::Run, Ends::Complete, 0, false, "", "307"},
    ServerCase{"download/redirect308/", Meets::Run, Ends::Complete, 0, false, "", "308"},
    ServerCase{"download/relredirect301/relredirect302/relredirect303/relredirect307/relredirect308/", Meets::Run, Ends::Complete, 0, false, "", "five relative hops"},
    ServerCase{"download/redirect301/redirect302/redirect303/redirect307/redirect308/redirect301/", Meets::Run, Ends::Failed, 0, false, "", "a sixth hop"},
    ServerCase{"download/loop/", Meets::Run, Ends::Failed, 0, false, "", "a redirect loop"},
    ServerCase{"download/away/", Meets::Run, Ends::Failed, 0, false, "", "a redirect to another host"},
    ServerCase{"download/relredirect307/held/", Meets::PauseResume, Ends::Complete, 0, false, "etag", "a redirect on the resume too"},
    ServerCase{"download/chunked/", Meets::Run, Ends::Complete, 0, false, "", "chunked body"},
    ServerCase{"download/held/chunked/", Meets::PauseResume, Ends::Complete, 0, false, "etag", "chunked 206"},
    ServerCase{"download/badchunk/", Meets::Run, Ends::Failed, 0, false, "", "malformed chunk"},
    ServerCase{"download/stalled/", Meets::Run, Ends::Failed, 0, false, "", "a body that stops coming"},
    ServerCase{"download/unsized/", Meets::Run, Ends::Complete, 0, false, "", "no length: the close ends the body"},
    ServerCase{"download/unsized/reset/", Meets::Run, Ends::Failed, 0, false, "", "no length, cut by a reset"},
    ServerCase{"download/held/novalidator/changed/", Meets::PauseResume, Ends::Complete, 1, false, "none", "no validator: a pause starts over"},
    ServerCase{"download/held/offrange/", Meets::PauseResume, Ends::Complete, 0, false, "etag", "a 206 from elsewhere than asked: start over"},
    ServerCase{"download/trailing/", Meets::Run, Ends::Complete, 0, false, "", "a line end after the announced length"},
    ServerCase{"download/held/trailing/", Meets::PauseResume, Ends::Complete, 0, false, "etag", "a line end after a 206"},
    ServerCase{"download/schemeless/", Meets::Run, Ends::Complete, 0, false, "", "a Location without scheme"},
    ServerCase{"download/schemelessaway/", Meets::Run, Ends::Failed, 0, false, "", "a Location without scheme to another host"},
    ServerCase{"download/held/", Meets::TamperedRecord, Ends::Complete, 0, false, "none", "a line break in the kept ETag"},
    // If-Range carries a date only when it is a strong validator (sent a second or more after
    // the change) and there is no ETag; a 200 is the whole file, and under the kept validators
    // it has the kept length, whichever validator matched.
    ServerCase{"download/held/notag/", Meets::PauseResume, Ends::Complete, 0, false, "none", "a date without the answer's Date is weak"},
    ServerCase{"download/held/notag/dated/", Meets::PauseResume, Ends::Complete, 0, false, "date", "a strong date resumes", Resume::Resumed},
    ServerCase{"download/held/notag/dated/changed/", Meets::PauseResume, Ends::Complete, 1, false, "date", "a strong date of a changed file"},
    ServerCase{"download/held/weaktag/tailonly/", Meets::PauseResume, Ends::Complete, 0, false, "none", "a weak tag asks for no tail"},
    ServerCase{"download/held/notag/tailonly/", Meets::PauseResume, Ends::Complete, 0, false, "none", "a weak date asks for no tail"},
    ServerCase{"download/held/notag/dated/tailonly/", Meets::PauseResume, Ends::Failed, 0, false, "date", "a 200 of the tail under a strong date"},
    // Answers whose numbers do not add up are never written as the file.
    ServerCase{"download/held/multipart/", Meets::PauseResume, Ends::Complete, 0, false, "etag", "a multipart 206 with a top-level range", Resume::StartedOver},
    ServerCase{"download/held/padded/", Meets::PauseResume, Ends::Complete, 0, false, "etag", "a 206 whose length counts stray bytes", Resume::StartedOver},
    ServerCase{"download/held/shortrange/", Meets::PauseResume, Ends::Complete, 0, false, "etag", "a 206 short of the last byte", Resume::StartedOver},
    ServerCase{"download/held/rangebackwards/", Meets::PauseResume, Ends::Complete, 0, false, "etag", "a 206 ending before it starts", Resume::StartedOver},
    ServerCase{"download/held/rangesigned/", Meets::PauseResume, Ends::Complete, 0, false, "etag", "a 206 with a signed number", Resume::StartedOver},
    ServerCase{"download/held/rangespaced/", Meets::PauseResume, Ends::Complete, 0, false, "etag", "a 206 with spaces in its range", Resume::StartedOver},
    ServerCase{"download/held/rangeoverflow/", Meets::PauseResume, Ends::Complete, 0, false, "etag", "a 206 with a number too long", Resume::StartedOver},
    ServerCase{"download/held/rangeequals/", Meets::PauseResume, Ends::Complete, 0, false, "etag", "a 206 with bytes= in its range", Resume::StartedOver},
    ServerCase{"download/held/rangezerototal/", Meets::PauseResume, Ends::Complete, 0, false, "etag", "a 206 of a file of no bytes", Resume::StartedOver},
    ServerCase{"download/held/rangetwice/", Meets::PauseResume, Ends::Complete, 0, false, "etag", "a 206 with two ranges", Resume::StartedOver},
    ServerCase{"download/held/rangestartotal/", Meets::PauseResume, Ends::Complete, 0, false, "etag", "a 206 of total star resumes", Resume::Resumed},
    ServerCase{"download/held/tailonly/", Meets::PauseResume, Ends::Failed, 0, false, "etag", "a 200 of the same version with the tail's length"},
    ServerCase{"download/held/tailchunked/", Meets::PauseResume, Ends::Failed, 0, false, "etag", "a chunked 200 of the same version with the tail alone"},
    ServerCase{"download/twolengths/", Meets::Run, Ends::Failed, 0, false, "", "two lengths that differ"},
    ServerCase{"download/lengthlist/", Meets::Run, Ends::Failed, 0, false, "", "a list of two lengths"},
    ServerCase{"download/samelengths/", Meets::Run, Ends::Complete, 0, false, "", "one length said three times"},
    ServerCase{"download/signedlength/", Meets::Run, Ends::Failed, 0, false, "", "a signed length"},
    ServerCase{"download/overflowlength/", Meets::Run, Ends::Failed, 0, false, "", "a length too long"},
    ServerCase{"download/interim/", Meets::Run, Ends::Complete, 0, false, "", "interim answers first"},
    ServerCase{"download/held/interim/", Meets::PauseResume, Ends::Complete, 0, false, "etag", "interim answers before a 206", Resume::Resumed},
    ServerCase{"download/switching/", Meets::Run, Ends::Failed, 0, false, "", "a 101 is no interim answer"},
    ServerCase{"download/empty/", Meets::Run, Ends::Complete, 0, false, "", "no bytes on a held connection", Resume::Unchecked, 1, true},
    ServerCase{"download/trickled/", Meets::Run, Ends::Failed, 0, false, "", "a head a byte at a time"},
    ServerCase{"download/schemefile/", Meets::Run, Ends::Failed, 0, false, "", "a redirect to file", Resume::Unchecked, 1},
    ServerCase{"download/schemehttps/", Meets::Run, Ends::Failed, 0, false, "", "a redirect to https", Resume::Unchecked, 1},
    ServerCase{"download/schemeftp/", Meets::Run, Ends::Failed, 0, false, "", "a redirect to ftp", Resume::Unchecked, 1},
    ServerCase{"download/schemejavascript/", Meets::Run, Ends::Failed, 0, false, "", "a redirect to javascript", Resume::Unchecked, 1},
    ServerCase{"download/schemetab/", Meets::Run, Ends::Failed, 0, false, "", "a redirect to javascript with a tab", Resume::Unchecked, 1},
    ServerCase{"download/fragment/", Meets::Run, Ends::Complete, 0, false, "", "a Location with a fragment", Resume::Unchecked, 2},
    ServerCase{"download/spaced/", Meets::Run, Ends::Complete, 0, false, "", "a Location with a space and UTF-8", Resume::Unchecked, 3}),
    RowName<ServerCase>);

// The file the answer tables serve: "MZ" and a keyed pattern. `lineFree`: without CR and LF
// bytes, so that every line end in a chunked body is framing.
std::string AnswerFile(size_t size, bool lineFree = false) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        char ch = static_cast<char>(VxDemo::InstallerByte(L"Answer.bin", i));
        bytes[i] = lineFree && (ch == '\r' || ch == '\n') ? 'x' : ch;
    }
    return bytes;
}

// Chunks of varied sizes, an extension now and then, the last chunk and no trailer.
std::string Chunked(const std::string& data) {
    static const size_t sizes[] = {7, 1000, 4096, 333};
    std::string out;
    size_t n = 0;
    for (size_t at = 0; at < data.size(); ++n) {
        const size_t take = std::min(sizes[n % 4], data.size() - at);
        std::string size;
        for (size_t rest = take; rest; rest >>= 4) size.insert(size.begin(), (n % 2 ? "0123456789abcdef" : "0123456789ABCDEF")[rest & 15]);
        out += size + (n % 3 == 0 ? ";n=" + std::to_string(n) : std::string()) + "\r\n" + data.substr(at, take) + "\r\n";
        at += take;
    }
    return out + "0\r\n\r\n";
}

// An answer written with the file's parts: {body}, {chunked}, {chunks} (without the final line
// end, for a trailer), {head} (its first half), {tail} and {tailchunked}, and the numbers {len}, {half}, {last} and {taillen}.
std::string Expand(const std::string& text, const std::string& file) {
    const size_t half = file.size() / 2;
    const std::pair<const char*, std::string> parts[] = {
        {"{body}", file}, {"{chunked}", Chunked(file)}, {"{head}", file.substr(0, half)}, {"{tail}", file.substr(half)},
        {"{tailchunked}", Chunked(file.substr(half))}, {"{chunks}", Chunked(file).substr(0, Chunked(file).size() - 2)},
        {"{len}", std::to_string(file.size())},
        {"{half}", std::to_string(half)}, {"{last}", std::to_string(file.size() - 1)},
        {"{taillen}", std::to_string(file.size() - half)}};
    std::string out;
    for (size_t at = 0; at < text.size();) {
        bool replaced = false;
        for (const auto& part : parts) {
            const size_t length = strlen(part.first);
            if (text.compare(at, length, part.first) == 0) {
                out += part.second;
                at += length;
                replaced = true;
                break;
            }
        }
        if (!replaced) out += text[at++];
    }
    return out;
}

constexpr size_t kAnswerSize = 65536 + 1234;
const char kAnswerTarget[] = "/script/answer/Answer.bin";

// What a table row's answers are checked for: the requests' heads as the server read them.
void ExpectPlainRequests(const std::vector<VxDemo::RequestRecord>& requests) {
    for (const auto& request : requests) {
        EXPECT_NE(std::string::npos, request.head.find("\r\nAccept-Encoding: identity\r\n")) << request.head;
        EXPECT_EQ(std::string::npos, request.target.find('#')) << request.target;
    }
}

struct AnswerCase {
    const char* why;
    const char* answer;
    Ends ends;
    // An answer before it, cut at the middle: the part and record a resume builds on.
    const char* first = nullptr;
    int ranged = -1;  // whether the resume asked for a range: 1 or 0; -1 unchecked
};

class XldlAnswerTest : public XldlTest, public ::testing::WithParamInterface<AnswerCase> {};

// An answer read as HTTP/1.1 has a client read it: the file completes with exactly the bytes
// the server served, or the task fails; never anything in between.
TEST_P(XldlAnswerTest, EndsWithTheServedBytesExactlyOrFails) {
    const AnswerCase& c = GetParam();
    SCOPED_TRACE(c.why);
    const std::string file = AnswerFile(kAnswerSize);
    std::vector<std::string> answers;
    if (c.first) answers.push_back(Expand(c.first, file));
    answers.push_back(Expand(c.answer, file));
    m_server.SetScript(kAnswerTarget, answers);
    const std::wstring name = L"Answer.bin", finalPath = m_folder / name;
    XlTaskHandle task = CreateAt(m_server.RootUrl() + (kAnswerTarget + 1), name);
    ASSERT_NE(0, task);
    ASSERT_NE(0, m_engine.startTask(task));
    if (c.first) {
        ASSERT_EQ(XL_STATE_FAILED, WaitForEnd(task)) << "the first answer is cut";
        ASSERT_EQ(static_cast<int64_t>(file.size() / 2), FileSize(finalPath + XLDL_TEMP_SUFFIX));
        ASSERT_NE(0, m_engine.startTask(task));
    }
    const int ended = WaitForEnd(task);
    if (c.ends == Ends::Complete) {
        ASSERT_EQ(XL_STATE_COMPLETE, ended);
        EXPECT_TRUE(VxTest::ReadWholeFile(finalPath) == file) << "the served bytes exactly";
    } else {
        EXPECT_EQ(XL_STATE_FAILED, ended);
        EXPECT_FALSE(VxTest::PathExists(finalPath)) << "no file takes the final name";
    }
    VxTest::PumpUntil([&] { return m_server.Requests().size() >= answers.size(); }, VxTest::kLoopbackWaitMs);
    const std::vector<VxDemo::RequestRecord> requests = m_server.Requests();
    ExpectPlainRequests(requests);
    if (c.ranged >= 0) {
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(c.ranged == 1, requests.back().rangeStart > 0) << "Range on the resume";
        EXPECT_EQ(c.ranged == 1, !requests.back().ifRange.empty()) << "If-Range on the resume";
    }
}

#define VX_OK "HTTP/1.1 200 OK\r\n"
#define VX_LEN "Content-Length: {len}\r\n"
#define VX_CUT_STRONG VX_OK VX_LEN "ETag: \"v1\"\r\n\r\n{head}"
#define VX_CUT_WEAK VX_OK VX_LEN "ETag: W/\"v1\"\r\nLast-Modified: Thu, 01 Jan 2026 08:00:00 GMT\r\n\r\n{head}"
#define VX_CUT_DATE VX_OK VX_LEN "Last-Modified: Thu, 01 Jan 2026 08:00:00 GMT\r\n\r\n{head}"
#define VX_CUT_DATED VX_OK VX_LEN "Last-Modified: Thu, 01 Jan 2026 08:00:00 GMT\r\nDate: Thu, 01 Jan 2026 08:00:01 GMT\r\n\r\n{head}"
#define VX_CUT_SAMEDATE VX_OK VX_LEN "Last-Modified: Thu, 01 Jan 2026 08:00:00 GMT\r\nDate: Thu, 01 Jan 2026 08:00:00 GMT\r\n\r\n{head}"
#define VX_REST "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes {half}-{last}/{len}\r\nContent-Length: {taillen}\r\n"

INSTANTIATE_TEST_SUITE_P(Table, XldlAnswerTest, ::testing::Values(
    // The status line (RFC 9112 section 4): "HTTP/1.x", a space, three digits, a space.
    AnswerCase{"a plain 200", VX_OK VX_LEN "\r\n{body}", Ends::Complete},
    AnswerCase{"an empty reason", "HTTP/1.1 200 \r\n" VX_LEN "\r\n{body}", Ends::Complete},
    AnswerCase{"HTTP/1.0", "HTTP/1.0 200 OK\r\n" VX_LEN "\r\n{body}", Ends::Complete},
    AnswerCase{"a status of four digits", "HTTP/1.1 2000 OK\r\n" VX_LEN "\r\n{body}", Ends::Failed},
    AnswerCase{"no space after the status", "HTTP/1.1 200\r\n" VX_LEN "\r\n{body}", Ends::Failed},
    AnswerCase{"two spaces before the status", "HTTP/1.1  200 OK\r\n" VX_LEN "\r\n{body}", Ends::Failed},
    AnswerCase{"HTTP/2.0", "HTTP/2.0 200 OK\r\n" VX_LEN "\r\n{body}", Ends::Failed},
    AnswerCase{"a lower-case protocol name", "http/1.1 200 OK\r\n" VX_LEN "\r\n{body}", Ends::Failed},
    // Field lines (sections 2.2, 5.1, 5.2; RFC 9110 section 5.3).
    AnswerCase{"a whitespace-led line after the status line", VX_OK " Content-Length: 10\r\n\r\n{body}", Ends::Failed},
    AnswerCase{"whitespace before a colon", VX_OK "Content-Length : 10\r\n\r\n{body}", Ends::Failed},
    AnswerCase{"a field line without a colon", VX_OK VX_LEN "Vexanor\r\n\r\n{body}", Ends::Failed},
    AnswerCase{"lone LFs end the lines", "HTTP/1.1 200 OK\nContent-Length: {len}\n\n{body}", Ends::Failed},
    AnswerCase{"a bare CR in a field", VX_OK "X-Note: a\rb\r\n" VX_LEN "\r\n{body}", Ends::Failed},
    AnswerCase{"a folded length is joined", VX_OK "Content-Length:\r\n {len}\r\n\r\n{body}", Ends::Complete},
    AnswerCase{"a folded field before the length", VX_OK "X-Note: a\r\n\tb\r\n" VX_LEN "\r\n{body}", Ends::Complete},
    AnswerCase{"one length on two lines", VX_OK VX_LEN VX_LEN "\r\n{body}", Ends::Complete},
    AnswerCase{"two lengths on two lines", VX_OK VX_LEN "Content-Length: 10\r\n\r\n{body}", Ends::Failed},
    // The body's length (RFC 9112 section 6.3), step by step.
    AnswerCase{"1: interim answers first", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </a>\r\n\r\n" VX_OK VX_LEN "\r\n{body}", Ends::Complete},
    AnswerCase{"1: a 204 has no body", "HTTP/1.1 204 No Content\r\n\r\n", Ends::Failed},
    AnswerCase{"1: a 304 has no body", "HTTP/1.1 304 Not Modified\r\n" VX_LEN "\r\n", Ends::Failed},
    AnswerCase{"3: Transfer-Encoding beside a length", VX_OK "Transfer-Encoding: chunked\r\n" VX_LEN "\r\n{chunked}", Ends::Failed},
    AnswerCase{"3: Transfer-Encoding in HTTP/1.0", "HTTP/1.0 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n{chunked}", Ends::Failed},
    AnswerCase{"4: chunked", VX_OK "Transfer-Encoding: chunked\r\n\r\n{chunked}", Ends::Complete},
    AnswerCase{"4: chunked in capitals", VX_OK "Transfer-Encoding: CHUNKED\r\n\r\n{chunked}", Ends::Complete},
    AnswerCase{"4: chunked with a trailer", VX_OK "Transfer-Encoding: chunked\r\n\r\n{chunks}X-Sum: 1\r\n\r\n", Ends::Complete},
    AnswerCase{"4: chunked then identity on a second line", VX_OK "Transfer-Encoding: chunked\r\nTransfer-Encoding: identity\r\n\r\n{chunked}", Ends::Failed},
    AnswerCase{"4: gzip with a length", VX_OK "Transfer-Encoding: gzip\r\n" VX_LEN "\r\n{body}", Ends::Failed},
    AnswerCase{"4: gzip before chunked", VX_OK "Transfer-Encoding: gzip, chunked\r\n\r\n{chunked}", Ends::Failed},
    AnswerCase{"4: notchunked", VX_OK "Transfer-Encoding: notchunked\r\n\r\n{chunked}", Ends::Failed},
    AnswerCase{"4: chunked twice", VX_OK "Transfer-Encoding: chunked, chunked\r\n\r\n{chunked}", Ends::Failed},
    AnswerCase{"4: chunked not last", VX_OK "Transfer-Encoding: chunked, identity\r\n\r\n{chunked}", Ends::Failed},
    AnswerCase{"4: a byte after the last chunk", VX_OK "Transfer-Encoding: chunked\r\n\r\n{chunked}X", Ends::Failed},
    AnswerCase{"4: the last chunk missing", VX_OK "Transfer-Encoding: chunked\r\n\r\n{head}", Ends::Failed},
    AnswerCase{"5: a length that is no number", VX_OK "Content-Length: 0x10\r\n\r\n{body}", Ends::Failed},
    AnswerCase{"5: a list of two lengths", VX_OK "Content-Length: {len}, 10\r\n\r\n{body}", Ends::Failed},
    AnswerCase{"6: a list of one length", VX_OK "Content-Length: {len}, {len}\r\n\r\n{body}", Ends::Complete},
    AnswerCase{"6: bytes after the length", VX_OK VX_LEN "\r\n{body}{head}", Ends::Failed},
    AnswerCase{"6: a line end after the length", VX_OK VX_LEN "\r\n{body}\r\n", Ends::Complete},
    AnswerCase{"6: a length shorter than the body", VX_OK "Content-Length: {half}\r\n\r\n{body}", Ends::Failed},
    AnswerCase{"6: a body cut before its length", VX_OK VX_LEN "\r\n{head}", Ends::Failed},
    AnswerCase{"8: the close ends the body", VX_OK "Content-Type: application/octet-stream\r\n\r\n{body}", Ends::Complete},
    // Content codings (RFC 9110 section 8.4): only the file's own bytes are the file.
    AnswerCase{"Content-Encoding gzip", VX_OK "Content-Encoding: gzip\r\n" VX_LEN "\r\n{body}", Ends::Failed},
    AnswerCase{"Content-Encoding identity", VX_OK "Content-Encoding: identity\r\n" VX_LEN "\r\n{body}", Ends::Complete},
    AnswerCase{"coding names in any case: Chunked", VX_OK "Transfer-Encoding: Chunked\r\n\r\n{chunked}", Ends::Complete},
    AnswerCase{"coding names in any case: IDENTITY", VX_OK "Content-Encoding: IDENTITY\r\n" VX_LEN "\r\n{body}", Ends::Complete},
    AnswerCase{"Content-Encoding x-gzip", VX_OK "Content-Encoding: x-gzip\r\n" VX_LEN "\r\n{body}", Ends::Failed},
    AnswerCase{"Content-Encoding identity then br", VX_OK "Content-Encoding: identity\r\nContent-Encoding: br\r\n" VX_LEN "\r\n{body}", Ends::Failed},
    // Resuming (RFC 9110 sections 13.1.5 and 15.3.7).
    AnswerCase{"a strong tag resumes", VX_REST "ETag: \"v1\"\r\n\r\n{tail}", Ends::Complete, VX_CUT_STRONG, 1},
    AnswerCase{"a strong tag resumes chunked", "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes {half}-{last}/{len}\r\nTransfer-Encoding: chunked\r\nETag: \"v1\"\r\n\r\n{tailchunked}", Ends::Complete, VX_CUT_STRONG, 1},
    AnswerCase{"a 200 of the whole under the strong tag", VX_OK VX_LEN "ETag: \"v1\"\r\n\r\n{body}", Ends::Complete, VX_CUT_STRONG, 1},
    AnswerCase{"a 200 of the tail under the strong tag", VX_OK "Content-Length: {taillen}\r\nETag: \"v1\"\r\n\r\n{tail}", Ends::Failed, VX_CUT_STRONG, 1},
    AnswerCase{"a weak tag starts over without a range", VX_OK VX_LEN "ETag: W/\"v1\"\r\n\r\n{body}", Ends::Complete, VX_CUT_WEAK, 0},
    AnswerCase{"a 200 of the tail under the weak tag", VX_OK "Content-Length: {taillen}\r\nETag: W/\"v1\"\r\n\r\n{tail}", Ends::Failed, VX_CUT_WEAK, 0},
    AnswerCase{"a date alone starts over without a range", VX_OK VX_LEN "Last-Modified: Thu, 01 Jan 2026 08:00:00 GMT\r\n\r\n{body}", Ends::Complete, VX_CUT_DATE, 0},
    AnswerCase{"a 200 of the tail under the date", VX_OK "Content-Length: {taillen}\r\nLast-Modified: Thu, 01 Jan 2026 08:00:00 GMT\r\n\r\n{tail}", Ends::Failed, VX_CUT_DATE, 0},
    AnswerCase{"a date sent in its own second is weak", VX_OK VX_LEN "Last-Modified: Thu, 01 Jan 2026 08:00:00 GMT\r\n\r\n{body}", Ends::Complete, VX_CUT_SAMEDATE, 0},
    AnswerCase{"a strong date resumes", VX_REST "Last-Modified: Thu, 01 Jan 2026 08:00:00 GMT\r\n\r\n{tail}", Ends::Complete, VX_CUT_DATED, 1},
    AnswerCase{"a 200 of the tail under the strong date", VX_OK "Content-Length: {taillen}\r\nLast-Modified: Thu, 01 Jan 2026 08:00:00 GMT\r\n\r\n{tail}", Ends::Failed, VX_CUT_DATED, 1},
    AnswerCase{"a 206 gzipped", VX_REST "Content-Encoding: gzip\r\nETag: \"v1\"\r\n\r\n{tail}", Ends::Failed, VX_CUT_STRONG, 1}),
    RowName<AnswerCase>);

struct LinkCase {
    const char* why;
    const char* task;  // the task's URL after the server's root
    std::vector<std::pair<std::string, std::string>> answers;  // request target, answer
};

class XldlLinkTest : public XldlTest, public ::testing::WithParamInterface<LinkCase> {};

// Locations are resolved against the URL that answered them as RFC 3986 section 5.2 says, and
// no fragment reaches a request line; where another reading would land, a wrong page waits.
TEST_P(XldlLinkTest, RedirectsLandWhereTheStandardResolvesThem) {
    const LinkCase& c = GetParam();
    SCOPED_TRACE(c.why);
    const std::string file = AnswerFile(kAnswerSize);
    for (const auto& answer : c.answers) m_server.SetScript(answer.first, {Expand(answer.second, file)});
    const std::wstring name = L"Linked.bin";
    XlTaskHandle task = CreateAt(m_server.RootUrl() + c.task, name);
    ASSERT_NE(0, task);
    ASSERT_NE(0, m_engine.startTask(task));
    ASSERT_EQ(XL_STATE_COMPLETE, WaitForEnd(task));
    EXPECT_TRUE(VxTest::ReadWholeFile(m_folder / name) == file) << "the file, not the page beside it";
    ExpectPlainRequests(m_server.Requests());
}

#define VX_PAGE VX_OK "Content-Length: 14\r\n\r\n<html>x</html>"
#define VX_FILE VX_OK VX_LEN "\r\n{body}"

INSTANTIATE_TEST_SUITE_P(Table, XldlLinkTest, ::testing::Values(
    LinkCase{"a query alone", "script/rq/dir/file",
             {{"/script/rq/dir/file", "HTTP/1.1 302 Found\r\nLocation: ?v=2\r\nContent-Length: 0\r\n\r\n"},
              {"/script/rq/dir/file?v=2", VX_FILE}, {"/script/rq/dir/?v=2", VX_PAGE}}},
    LinkCase{"a slash inside the base's query", "script/rs/dir/get?f=/pub/x",
             {{"/script/rs/dir/get?f=/pub/x", "HTTP/1.1 302 Found\r\nLocation: y.bin\r\nContent-Length: 0\r\n\r\n"},
              {"/script/rs/dir/y.bin", VX_FILE}, {"/script/rs/dir/get?f=/pub/y.bin", VX_PAGE}}},
    LinkCase{"the task's own fragment", "script/rf/file#top",
             {{"/script/rf/file", VX_FILE}, {"/script/rf/file#top", VX_PAGE}}},
    LinkCase{"dot segments and a fragment", "script/rd/a/b",
             {{"/script/rd/a/b", "HTTP/1.1 307 Temporary Redirect\r\nLocation: ./../c/./d#x\r\nContent-Length: 0\r\n\r\n"},
              {"/script/rd/c/d", VX_FILE}}},
    LinkCase{"an empty segment is kept", "script/re/a/b",
             {{"/script/re/a/b", "HTTP/1.1 301 Moved Permanently\r\nLocation: x//y\r\nContent-Length: 0\r\n\r\n"},
              {"/script/re/a/x//y", VX_FILE}, {"/script/re/a/x/y", VX_PAGE}}}),
    RowName<LinkCase>);

// One round of the mutation test: valid answers, then one of them changed at random.
struct MutatedRound {
    std::string id;
    int kind = 0;  // 0: a 200, 1: a chunked 200, 2: a 206 resume, 3: a redirect
    std::vector<std::string> answers;  // for the round's own target; a resume's first is cut
    std::string landing;               // a redirect's target, with a valid 200
    std::vector<std::string> served;   // what a complete file may be: the file, or an answer's body as sent
    XlTaskHandle task = 0;
};

class AnswerMutator {
public:
    explicit AnswerMutator(uint32_t seed) : m_random(seed) {}

    size_t Below(size_t bound) { return bound ? static_cast<size_t>(m_random() % bound) : 0; }

    // A random name, so that no change to one round's Location names another round's target.
    std::string Id() {
        std::string id;
        for (int i = 0; i < 12; ++i) id += static_cast<char>('a' + Below(26));
        return id;
    }

    // One to three changes, each to the head or, in a chunked body, to its framing lines; or a
    // cut, or bytes added at the end. Data bytes stay: their change would only change the file.
    std::string Mutate(std::string answer, bool chunked) {
        for (size_t n = 1 + Below(3); n > 0; --n) answer = MutateOnce(answer, chunked);
        return answer;
    }

private:
    std::string MutateOnce(const std::string& answer, bool chunked) {
        static const char alphabet[] = " \t:\r\n,;0123456789aZ-/\"x";
        static const char* const fields[] = {
            "Transfer-Encoding: chunked", "Transfer-Encoding: gzip", "Transfer-Encoding: identity",
            "Content-Encoding: gzip", "Content-Length: 0", "Content-Length: 3000", " Content-Length: 10",
            "Content-Length : 10", "Content-Range: bytes 0-2999/6000", "Content-Type: multipart/byteranges; boundary=x",
            "ETag: \"other\"", "ETag: W/\"m1\"", "Location: /script/elsewhere", "HTTP/1.1 100 Continue",
            "Last-Modified: Thu, 01 Jan 2026 08:00:00 GMT", "Date: Sat, 03 Jan 2026 08:00:00 GMT", ""};
        if (answer.empty()) return answer;
        const size_t end = answer.find("\r\n\r\n");
        const size_t headEnd = end == std::string::npos ? answer.size() : end + 4;
        const size_t at = Position(answer, headEnd, chunked);
        std::string out = answer;
        const char ch = alphabet[Below(sizeof(alphabet) - 1)];
        switch (Below(9)) {
        case 0: out.erase(at, 1); break;
        case 1: out.insert(at, 1, ch); break;
        case 2: out[at] = ch; break;
        case 3: out.insert(LineStart(answer, at), std::string(fields[Below(sizeof(fields) / sizeof(fields[0]))]) + "\r\n"); break;
        case 4: {  // a head line twice, or gone
            const size_t start = LineStart(answer, at), lineEnd = answer.find("\r\n", start);
            const std::string line = answer.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start + 2);
            if (Below(2)) out.insert(start, line);
            else out.erase(start, line.size());
            break;
        }
        case 5: {  // another digit
            const size_t digit = answer.find_first_of("0123456789", at);
            if (digit != std::string::npos && digit < headEnd) out[digit] = static_cast<char>('0' + Below(10));
            break;
        }
        case 6: out.resize(Below(answer.size())); break;
        case 7: out += Below(2) ? "\r\n" : "X"; break;
        default:
            if (std::isalpha(static_cast<unsigned char>(out[at]))) out[at] ^= 0x20;
            break;
        }
        return out;
    }

    // Mostly in the head; in a chunked body, on a framing byte (a size line or a line end).
    size_t Position(const std::string& answer, size_t headEnd, bool chunked) {
        if (!chunked || headEnd >= answer.size() || Below(4) != 0) return Below(headEnd);
        for (int tries = 0; tries < 64; ++tries) {
            const size_t at = headEnd + Below(answer.size() - headEnd);
            if (answer[at] == '\r' && answer.compare(at, 2, "\r\n") == 0) return at;
        }
        return Below(headEnd);
    }

    static size_t LineStart(const std::string& text, size_t at) {
        const size_t before = at == 0 ? std::string::npos : text.rfind("\r\n", at - 1);
        return before == std::string::npos ? 0 : before + 2;
    }

    std::mt19937 m_random;
};

// A body as it was sent: what follows the first head of an answer.
std::string BodyAsSent(const std::string& answer) {
    const size_t end = answer.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : answer.substr(end + 4);
}

// Valid answers (a 200, a chunked 200, a 206 that resumes, a redirect) are changed at random
// in their heads and framing: every round must fail, or complete with exactly the served file.
// Where a change made an answer whole in its own right (a redirect turned into a 200, a chunked
// body whose coding line is gone so that the close ends it), what that answer sent after its
// head is the served file. The seed makes a failing round reproducible.
TEST_F(XldlTest, MutatedAnswersEndFailedOrWithExactlyTheServedFile) {
    constexpr uint32_t kSeed = 20261215;
    const bool emulated = sizeof(void*) == 4;  // the i686 build runs under emulation, about 5x slower
    const int rounds = emulated ? 350 : 2000;
    constexpr int kBatch = 16;
    const std::string file = AnswerFile(6000, true), tail = file.substr(3000);
    const std::string validators = "ETag: \"m1\"\r\nLast-Modified: Thu, 01 Jan 2026 08:00:00 GMT\r\n";
    const std::string whole = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: 6000\r\n" +
                              validators + "Connection: close\r\n\r\n" + file;
    AnswerMutator mutator(kSeed);
    int complete = 0, failed = 0;
    const auto started = std::chrono::steady_clock::now();
    for (int done = 0; done < rounds; done += kBatch) {
        std::vector<MutatedRound> batch(kBatch);
        for (MutatedRound& round : batch) {
            round.id = mutator.Id();
            round.kind = static_cast<int>(mutator.Below(4));
            const std::string target = "/script/" + round.id + "/M.bin";
            round.served = {file};
            std::string answer;
            if (round.kind == 0) {
                answer = mutator.Mutate(whole, false);
            } else if (round.kind == 1) {
                answer = mutator.Mutate("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n" + validators + "\r\n" + Chunked(file), true);
            } else if (round.kind == 2) {
                round.answers.push_back(whole.substr(0, whole.size() - tail.size()));
                answer = mutator.Mutate("HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 3000-5999/6000\r\nContent-Length: 3000\r\n" +
                                        validators + "\r\n" + tail, false);
            } else {
                round.landing = "/script/" + round.id + "/to";
                answer = mutator.Mutate("HTTP/1.1 302 Found\r\nLocation: " + round.landing + "\r\nContent-Length: 6\r\n\r\nmoved\n", false);
                m_server.SetScript(round.landing, {whole});
            }
            round.answers.push_back(answer);
            round.served.push_back(BodyAsSent(answer));
            m_server.SetScript(target, round.answers);
            round.task = CreateAt(m_server.RootUrl() + target.substr(1), std::wstring(round.id.begin(), round.id.end()) + L".bin");
            ASSERT_NE(0, round.task);
            ASSERT_NE(0, m_engine.startTask(round.task));
        }
        for (MutatedRound& round : batch) {
            if (round.kind != 2) continue;
            ASSERT_EQ(XL_STATE_FAILED, WaitForEnd(round.task)) << "the first answer is cut";
            ASSERT_NE(0, m_engine.startTask(round.task));
        }
        for (MutatedRound& round : batch) {
            const int ended = WaitForEnd(round.task);
            const std::wstring finalPath = m_folder / (std::wstring(round.id.begin(), round.id.end()) + L".bin");
            const std::string& answer = round.answers.back();
            ASSERT_TRUE(ended == XL_STATE_COMPLETE || ended == XL_STATE_FAILED) << "round " << round.id << ":\n" << answer.substr(0, 400);
            if (ended == XL_STATE_COMPLETE) {
                ++complete;
                const std::string got = VxTest::ReadWholeFile(finalPath);
                bool served = false;
                for (const std::string& bytes : round.served) served = served || got == bytes;
                EXPECT_TRUE(served) << "seed " << kSeed << ", kind " << round.kind << ", " << got.size()
                                    << " bytes completed from:\n" << answer.substr(0, answer.find("\r\n\r\n") + 4);
            } else {
                ++failed;
                EXPECT_FALSE(VxTest::PathExists(finalPath)) << round.id;
            }
            EXPECT_NE(0, m_engine.deleteTask(round.task));
        }
        if (HasFailure()) break;
    }
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("[ mutation ] %d rounds through the engine in %.1f s: %d complete, %d failed\n", complete + failed,
                seconds, complete, failed);
}

TEST_F(XldlTest, PauseEndsAStallAtOnce) {
    const std::wstring name = L"Stalled.exe";
    // The stall alone would end the transfer only after an hour, and as failed: a pause that
    // waited for the stalled read could not reach "paused" within the wait.
    ASSERT_NE(nullptr, m_engine.setStallTimeout);
    m_engine.setStallTimeout(kAnHourMs);
    XlTaskHandle task = Create(std::string(VxDemo::kStalledPath) + "Stalled.exe", name);
    ASSERT_NE(0, task);
    ASSERT_NE(0, m_engine.startTask(task));
    ASSERT_TRUE(VxTest::PumpUntil([&] { return m_server.HeldNow() == 1; }, VxTest::kLoopbackWaitMs));
    // The server holds the body once it has sent the head; the stall is the engine's read of
    // the body, which begins once it has read the head.
    ASSERT_TRUE(WaitForState(task, XL_STATE_DOWNLOADING));
    ASSERT_NE(0, m_engine.stopTask(task));
    EXPECT_TRUE(WaitForState(task, XL_STATE_PAUSED));
    EXPECT_EQ((std::vector<int>{2, 5, 3, 6, 2}), History(task)) << "created, starting, downloading, stopping, paused";
}

TEST_F(XldlTest, EndEventIsSetOnlyOnceATransferHasEndedWithItsState) {
    ASSERT_NE(nullptr, m_engine.setEndEvent);
    struct Hooked {  // an auto-reset event, handed to the engine for the test's length
        XldlLibrary& engine;
        HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        ~Hooked() {
            engine.setEndEvent(nullptr);
            CloseHandle(event);
        }
        HANDLE Get() const { return event; }
    } ended{m_engine};
    ASSERT_NE(0, m_engine.setEndEvent(ended.Get()));
    const std::wstring name = L"EndSetup.exe";
    XlTaskHandle task = Create(std::string(VxDemo::kHeldPath) + "EndSetup.exe", name);
    ASSERT_NE(0, task);
    RunUntilHeld(task, name);
    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(ended.Get(), 0)) << "not while it runs";

    ASSERT_NE(0, m_engine.stopTask(task));
    ASSERT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(ended.Get(), VxTest::kLoopbackWaitMs));
    EXPECT_EQ(XL_STATE_PAUSED, Query(task).state) << "the state is out when the event is set";

    ASSERT_NE(0, m_engine.startTask(task));
    ASSERT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(ended.Get(), VxTest::kLoopbackWaitMs));
    EXPECT_EQ(XL_STATE_COMPLETE, Query(task).state);
    EXPECT_TRUE(VxTest::PathExists(m_folder / name));
}

// A thread of the test's own that makes engine calls, so that the test can see whether they
// come back while a transfer is kept stopping.
class CallThread {
public:
    explicit CallThread(std::function<void()> calls) : m_calls(std::move(calls)) {
        m_thread = CreateThread(nullptr, 0, &CallThread::Main, this, 0, nullptr);
    }
    ~CallThread() {
        WaitForSingleObject(m_thread, INFINITE);
        CloseHandle(m_thread);
    }
    CallThread(const CallThread&) = delete;
    CallThread& operator=(const CallThread&) = delete;
    bool Returned() const { return WaitForSingleObject(m_thread, 0) == WAIT_OBJECT_0; }

private:
    static DWORD WINAPI Main(void* self) {
        static_cast<CallThread*>(self)->m_calls();
        return 0;
    }
    std::function<void()> m_calls;
    HANDLE m_thread = nullptr;
};

// Keeps every stopping transfer from ending until Open; an auto-reset event, one transfer per set.
class StopGate {
public:
    explicit StopGate(XldlLibrary& engine) : m_engine(engine) { m_engine.setStopGate(m_event); }
    ~StopGate() {
        m_engine.setStopGate(nullptr);
        CloseHandle(m_event);
    }
    StopGate(const StopGate&) = delete;
    StopGate& operator=(const StopGate&) = delete;
    void Open() { SetEvent(m_event); }
    // No more gate; and lets through a transfer already waiting at it, each time it is asked.
    bool Lift(const std::function<bool()>& done) {
        m_engine.setStopGate(nullptr);
        return VxTest::PumpUntil([&] {
            Open();
            return done();
        }, VxTest::kLoopbackWaitMs);
    }

private:
    XldlLibrary& m_engine;
    HANDLE m_event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
};

TEST_F(XldlTest, AStartDuringAStopInProgressAndTheQueriesAnswerAtOnce) {
    ASSERT_NE(nullptr, m_engine.setStopGate);
    const std::wstring name = L"GatedSetup.exe";
    XlTaskHandle task = Create(std::string(VxDemo::kHeldPath) + "GatedSetup.exe", name);
    ASSERT_NE(0, task);
    RunUntilHeld(task, name);
    StopGate gate(m_engine);
    ASSERT_NE(0, m_engine.stopTask(task));
    int started = -1;
    XlTaskInfo seen{};
    {
        CallThread start([&] { started = m_engine.startTask(task); });
        EXPECT_TRUE(VxTest::PumpUntil([&] { return start.Returned(); }, VxTest::kLoopbackWaitMs))
            << "XL_StartTask waited for the stopping transfer";
        CallThread query([&] { m_engine.query(task, &seen); });
        EXPECT_TRUE(VxTest::PumpUntil([&] { return query.Returned(); }, VxTest::kLoopbackWaitMs))
            << "XL_QueryTaskInfoEx waited for the stopping transfer";
        m_server.ReleaseHeld();
        EXPECT_TRUE(gate.Lift([&] { return start.Returned() && query.Returned() && Ended(task); }));
    }
    EXPECT_EQ(1, started);
    EXPECT_EQ(XL_STATE_STARTING, seen.state) << "the start shows at once";
    EXPECT_EQ(XL_STATE_COMPLETE, Query(task).state) << "the stopped transfer began again by itself";
    EXPECT_TRUE(VxTest::ReadWholeFile(m_folder / name) == ExpectedInstaller(name)) << "byte-identical";
}

// Pause and resume again and again on four tasks while another thread asks for their states,
// as the rows of the window do. Every stop is kept going until a round of queries has come
// after it: an engine call that waits on a stopping transfer would never come back. Prints
// the longest query.
TEST_F(XldlTest, QueriesDuringAPauseAndResumeStormNeverWaitOnATransfer) {
    ASSERT_NE(nullptr, m_engine.setStopGate);
    const DWORD stormMs = sizeof(void*) == 4 ? 3000 : 10000;  // i686 runs emulated
    const std::wstring names[] = {L"Storm0.exe", L"Storm1.exe", L"Storm2.exe", L"Storm3.exe"};
    std::vector<XlTaskHandle> tasks;
    for (const std::wstring& name : names) {
        tasks.push_back(Create(std::string(VxDemo::kThrottledPath) + std::string(name.begin(), name.end()), name));
        ASSERT_NE(0, tasks.back());
        ASSERT_NE(0, m_engine.startTask(tasks.back()));
    }
    StopGate gate(m_engine);
    volatile bool storming = true;
    double longestMs = 0, longestIdleMs = 0;
    long rounds = 0, switches = 0;
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    auto since = [&](const LARGE_INTEGER& before) {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        return 1000.0 * static_cast<double>(now.QuadPart - before.QuadPart) / static_cast<double>(frequency.QuadPart);
    };
    {
        CallThread queries([&] {
            while (storming) {
                for (XlTaskHandle task : tasks) {
                    LARGE_INTEGER before;
                    XlTaskInfo info{};
                    QueryPerformanceCounter(&before);
                    m_engine.query(task, &info);
                    const double ms = since(before);
                    if (ms > longestMs) longestMs = ms;
                    // The same thread's longest gap with no call at all: what the machine's load
                    // alone adds to a query's figure.
                    QueryPerformanceCounter(&before);
                    const double idleMs = since(before);
                    if (idleMs > longestIdleMs) longestIdleMs = idleMs;
                }
                ++rounds;
                gate.Open();
            }
        });
        CallThread storm([&] {
            const ULONGLONG end = GetTickCount64() + stormMs;
            for (size_t i = 0; GetTickCount64() < end; ++i, ++switches) {
                m_engine.stopTask(tasks[i % tasks.size()]);
                m_engine.startTask(tasks[(i + 2) % tasks.size()]);
            }
            for (XlTaskHandle task : tasks) m_engine.startTask(task);
        });
        EXPECT_TRUE(VxTest::PumpUntil([&] { return storm.Returned(); }, stormMs + VxTest::kLoopbackWaitMs))
            << "a pause or a resume waited for a stopping transfer";
        storming = false;
        EXPECT_TRUE(gate.Lift([&] {
            bool ended = storm.Returned() && queries.Returned();
            for (XlTaskHandle task : tasks) ended = ended && Ended(task);
            return ended;
        }));
    }
    std::printf("[ storm    ] %lu ms of pause and resume on 4 tasks: %ld switches, %ld query rounds, longest "
                "XL_QueryTaskInfoEx %.2f ms (longest gap between two clock reads on that thread %.2f ms)\n",
                static_cast<unsigned long>(stormMs), switches, rounds, longestMs, longestIdleMs);
    for (size_t i = 0; i < tasks.size(); ++i) {
        EXPECT_EQ(XL_STATE_COMPLETE, Query(tasks[i]).state) << i;
        EXPECT_TRUE(VxTest::ReadWholeFile(m_folder / names[i]) == ExpectedInstaller(names[i])) << i;
    }
}

struct BrokenCase {
    const char* variant;
    const char* why;
};

class XldlBrokenTransferTest : public XldlTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(XldlBrokenTransferTest, TaskFailsAndNoFileTakesTheFinalName) {
    const std::wstring name = L"BrokenSetup.exe";
    XlTaskHandle task = Create(std::string(GetParam().variant) + "BrokenSetup.exe", name);
    ASSERT_NE(0, task);
    ASSERT_NE(0, m_engine.startTask(task));
    EXPECT_TRUE(WaitForState(task, XL_STATE_FAILED)) << GetParam().why;
    EXPECT_FALSE(VxTest::PathExists(m_folder / name));
    EXPECT_EQ(0, m_engine.stopTask(task)) << "a failed task has nothing to stop";
}

INSTANTIATE_TEST_SUITE_P(Variants, XldlBrokenTransferTest,
                         ::testing::Values(BrokenCase{VxDemo::kDroppedPath, "connection dropped half-way"},
                                           BrokenCase{VxDemo::kMissingPath, "404"},
                                           BrokenCase{"nosuchvariant/", "unknown path, 404"}));

TEST_F(XldlTest, QueryOfAnUnknownHandleReportsNothing) {
    XlTaskHandle deleted = Create(std::string(VxDemo::kHeldPath) + "Gone.exe", L"Gone.exe");
    ASSERT_NE(0, deleted);
    ASSERT_NE(0, m_engine.deleteTask(deleted));
    for (XlTaskHandle task : {XlTaskHandle(0), XlTaskHandle(987654), deleted}) {
        XlTaskInfo info;
        memset(&info, 0x5A, sizeof(info));
        EXPECT_EQ(0, m_engine.query(task, &info)) << task;
        EXPECT_EQ(XL_STATE_NONE, info.state) << task;
        EXPECT_EQ(0.0f, info.fraction) << task;
        EXPECT_EQ(L'\0', info.fileName[0]) << task;
        EXPECT_EQ(0, m_engine.startTask(task)) << task;
        EXPECT_EQ(0, m_engine.stopTask(task)) << task;
        EXPECT_EQ(0, m_engine.deleteTask(task)) << task;
    }
}

TEST_F(XldlTest, CreateRefusesIncompleteParameters) {
    std::string url = m_server.RootUrl() + "download/a.exe";
    std::wstring wideUrl(url.begin(), url.end());
    const std::wstring base = m_folder / L"";
    const std::wstring longFolder = base + std::wstring(MAX_PATH - base.size() - std::wcslen(L"\\a.exe" XLDL_RECORD_SUFFIX), L'f');
    const struct {
        std::wstring url, name, folder;
    } cases[] = {
        {L"", L"a.exe", m_folder.Path()},
        {wideUrl, L"", m_folder.Path()},
        {wideUrl, L"a.exe", L""},
        {wideUrl, L"..\\a.exe", m_folder.Path()},
        {L"ftp://127.0.0.1/a.exe", L"a.exe", m_folder.Path()},
        // The record "<name>.xltd.cfg" one character longer than a path takes.
        {wideUrl, L"a.exe", longFolder},
        // A name in the system's object space, past every rule of a path.
        {wideUrl, L"a.exe", L"\\??\\" + m_folder.Path()},
    };
    for (const auto& c : cases) {
        XlTaskParam param = MakeParam(c.url, c.name, c.folder);
        EXPECT_EQ(0, m_engine.createTask(&param)) << std::string(c.url.begin(), c.url.end());
    }
    EXPECT_EQ(0, m_engine.createTask(nullptr));
    EXPECT_FALSE(VxTest::PathExists(longFolder)) << "a refused task makes no folder";
}

// Names that are no plain file of the folder: devices (a download into "COM1.bin" opened the
// serial port and never ended, and neither did a stop, a delete or XL_UnInit after it), names
// the system cuts or reads as something else, and the names of the engine's own files. Run
// in a process of its own, so that a task that hangs fails the test instead of the run.
TEST_F(XldlTest, DISABLED_NamesThatAreNoFilesAreRefused) {
    const std::wstring refused[] = {
        L"CON", L"con.exe", L"PRN.txt", L"aux.EXE", L"NUL", L"nul.tar.gz", L"COM1.bin", L"com9", L"LPT1.exe",
        L"lpt9.dat", L"COM0.exe", L"LPT0", L"COM\u00B9.exe", L"lpt\u00B2", L"Com\u00B3.bin", L"CON .exe", L"AUX  .txt",
        L"CONIN$", L"conout$.txt", L"setup.exe.", L"setup.exe ", L"setup.exe. .", L"COM1 ", L".", L"..", L"...",
        L" ", L"a\\b.exe", L"a/b.exe", L"a.exe:stream", L"a.exe::$DATA", L"a*.exe", L"a?.exe", L"a<b.exe", L"a>b.exe",
        L"a|b.exe", L"a\"b.exe", L"a\x01.exe", L"a\t.exe", L"a\x1f.exe", L"a\xD800.exe", L"a\xDC00.exe",
        L"a.exe.xltd", L"A.EXE.XLTD", L"a.exe.xltd.cfg", L"x.XlTd.CfG", L".xltd", L"other.bin.xltd",
        L"Lpt\u00B9 .log", L"cOnIn$.bin", L"a.EXE.Xltd", L"PRN.tar.gz.", L"aux.\u00B2"};
    for (const std::wstring& name : refused) {
        std::string printable;
        for (wchar_t ch : name) printable += ch >= 0x20 && ch < 0x7F ? static_cast<char>(ch) : '#';
        XlTaskHandle task = Create(std::string(VxDemo::kInstallerPath) + "named.exe", name);
        EXPECT_EQ(0, task) << printable;
        if (!task) continue;
        // What an accepted one does: each call must come back.
        m_engine.startTask(task);
        m_engine.stopTask(task);
        m_engine.startTask(task);
        EXPECT_NE(0, m_engine.deleteTask(task)) << printable;
    }
    // Names that only look alike are files.
    for (const wchar_t* name : {L"CONSOLE.exe", L"COM10.exe", L"LPT.exe", L"auxiliary.bin", L"nul_setup.exe",
                                L"a.xltdx", L"a.xltd.exe", L"setup.cfg", L".setup", L"set up.exe"}) {
        XlTaskHandle task = Create(std::string(VxDemo::kInstallerPath) + "named.exe", name);
        EXPECT_NE(0, task) << std::string(name, name + wcslen(name));
        if (task) {
            EXPECT_NE(0, m_engine.deleteTask(task));
        }
    }
    EXPECT_NE(0, m_engine.unInit()) << "and the engine ends";
}

TEST(XldlAloneTest, NamesThatAreNoFilesAreRefusedAndNothingHangs) {
    const std::string printed = VxTest::RunOwnTestsInChild(L"XldlTest.DISABLED_NamesThatAreNoFilesAreRefused", 120000);
    EXPECT_NE(std::string::npos, printed.find("[  PASSED  ] 1 test")) << "the child did not pass in time:\n" << printed;
}

// What may meet a task's part while the task holds it: none of it may end in a complete file
// with other bytes than the server's, nor write, read or delete a file outside the folder.
enum class PartMeets {
    GoneDuringResume,     // deleted while the resume request waits for its answer
    HardLinkDuringPause,  // replaced during a pause by a hard link to a file outside the folder
    TaskNamedLikeIt,      // a task named "<name>.xltd" runs to its end during the pause
    SecondCopyCleanUp,    // a second copy's start-up clean-up during the pause
    HardLinkAtRestart,    // the task deleted, its part replaced by a hard link of the same size, a new task
    FolderAsideInPause,   // the folder moved aside during a pause, and a decoy put at the part's path
    FolderAsideInBody,    // the same while the body comes: the decoy meets the final rename
};

struct PartCase {
    PartMeets meets;
    const char* why;
};

class XldlPartFileTest : public XldlTest, public ::testing::WithParamInterface<PartCase> {};

TEST_P(XldlPartFileTest, NothingButTheServersBytesCompleteAndNothingOutsideIsTouched) {
    const PartCase& c = GetParam();
    SCOPED_TRACE(c.why);
    const std::wstring name = L"Owned.exe";
    const std::string path = std::string(VxDemo::kHeldPath) + "Owned.exe";
    const std::wstring finalPath = m_folder / name, part = finalPath + XLDL_TEMP_SUFFIX;
    const int64_t half = static_cast<int64_t>(VxDemo::InstallerSize(name) / 2);
    VxTest::ScratchFolder outside;
    const std::wstring victim = outside / L"victim.bin";
    const std::string precious(static_cast<size_t>(half), 'P');  // a part's size: what a restart looks for
    ASSERT_TRUE(VxTest::WriteWholeFile(victim, precious));
    Doorway door(m_server.RootUrl() + path);
    const bool gated = c.meets == PartMeets::GoneDuringResume;
    XlTaskHandle task = gated ? CreateAt(door.Url(), name) : Create(path, name);
    ASSERT_NE(0, task);
    // A folder moved aside keeps the task's real part and record; a decoy of 24 bytes takes
    // the part's old path (a Wine program may move a folder with files open in it).
    const std::wstring aside = m_folder.Path() + L"-aside";
    struct AsideRemoved {
        const std::wstring& path;
        ~AsideRemoved() { VxTest::ScratchFolder::RemoveTree(path); }
    } asideRemoved{aside};
    auto moveAside = [&] {
        return MoveFileExW(m_folder.Path().c_str(), aside.c_str(), 0) && CreateDirectoryW(m_folder.Path().c_str(), nullptr) &&
               VxTest::WriteWholeFile(part, "MZ decoy of twenty-four!");
    };
    if (c.meets == PartMeets::FolderAsideInBody) {
        RunUntilHeld(task, name);
        ASSERT_TRUE(moveAside());
        m_server.ReleaseHeld();
    } else {
        ASSERT_NE(0, m_engine.startTask(task));
        ASSERT_NO_FATAL_FAILURE(PauseWhenHeld(task, name));
    }

    switch (c.meets) {
    case PartMeets::GoneDuringResume:
        door.Close();
        ASSERT_NE(0, m_engine.startTask(task));
        ASSERT_TRUE(VxTest::PumpUntil([&] { return door.Waiting() == 1; }, VxTest::kLoopbackWaitMs));
        DeleteFileW(part.c_str());
        door.Open();
        break;
    case PartMeets::HardLinkDuringPause:
        DeleteFileW(part.c_str());
        CreateHardLinkW(part.c_str(), victim.c_str(), nullptr);
        ASSERT_NE(0, m_engine.startTask(task));
        break;
    case PartMeets::TaskNamedLikeIt: {
        XlTaskHandle other = Create(std::string(VxDemo::kInstallerPath) + "Owned.exe.xltd", name + XLDL_TEMP_SUFFIX);
        EXPECT_EQ(0, other) << "a name the engine keeps for its own files";
        if (other) {
            ASSERT_NE(0, m_engine.startTask(other));
            WaitForEnd(other);
        }
        ASSERT_NE(0, m_engine.startTask(task));
        break;
    }
    case PartMeets::SecondCopyCleanUp: {
        XlTaskParam param = MakeParam(L"", name, m_folder.Path());
        EXPECT_EQ(0, m_engine.delTempFile(&param)) << "the part is the paused task's";
        EXPECT_EQ(half, FileSize(part));
        EXPECT_TRUE(VxTest::PathExists(finalPath + XLDL_RECORD_SUFFIX));
        ASSERT_NE(0, m_engine.startTask(task));
        break;
    }
    case PartMeets::HardLinkAtRestart:
        ASSERT_NE(0, m_engine.deleteTask(task));
        ASSERT_TRUE(DeleteFileW(part.c_str()));
        ASSERT_TRUE(CreateHardLinkW(part.c_str(), victim.c_str(), nullptr));
        task = Create(path, name);
        ASSERT_NE(0, task);
        ASSERT_NE(0, m_engine.startTask(task));
        break;
    case PartMeets::FolderAsideInPause:
        ASSERT_TRUE(moveAside());
        ASSERT_NE(0, m_engine.startTask(task));
        break;
    case PartMeets::FolderAsideInBody:
        break;
    }
    const int ended = WaitForEnd(task);
    ASSERT_TRUE(ended == XL_STATE_COMPLETE || ended == XL_STATE_FAILED) << ended;
    if (ended == XL_STATE_COMPLETE) {
        EXPECT_TRUE(VxTest::ReadWholeFile(finalPath) == ExpectedInstaller(name)) << "byte-identical";
    } else {
        EXPECT_FALSE(VxTest::PathExists(finalPath)) << "no file takes the final name";
    }
    EXPECT_TRUE(VxTest::ReadWholeFile(victim) == precious) << "the file outside the folder is as it was";
    if (c.meets == PartMeets::FolderAsideInPause || c.meets == PartMeets::FolderAsideInBody) {
        EXPECT_EQ("MZ decoy of twenty-four!", VxTest::ReadWholeFile(part)) << "the decoy is left as it was";
        const int64_t kept =
            c.meets == PartMeets::FolderAsideInPause ? half : static_cast<int64_t>(VxDemo::InstallerSize(name));
        EXPECT_EQ(kept, FileSize(aside + L"\\" + name + XLDL_TEMP_SUFFIX)) << "the real part is kept";
        // A whole part whose rename failed says so in its record: a restart resumes it.
        ASSERT_NE(0, m_engine.deleteTask(task));  // lets the files go
        const std::string record = VxTest::ReadWholeFile(aside + L"\\" + name + XLDL_RECORD_SUFFIX);
        EXPECT_NE(std::string::npos, record.find("\npart=" + std::to_string(kept) + "\n")) << record;
    }
    if (c.meets == PartMeets::SecondCopyCleanUp) {
        const VxDemo::RequestRecord* resumed = LastRequestFor(path);
        ASSERT_NE(nullptr, resumed);
        EXPECT_EQ(half, resumed->rangeStart) << "the pause's part was still there to resume";
    }
}

INSTANTIATE_TEST_SUITE_P(Table, XldlPartFileTest, ::testing::Values(
    PartCase{PartMeets::GoneDuringResume, "the part deleted while the resume request is out"},
    PartCase{PartMeets::HardLinkDuringPause, "the part replaced by a hard link during a pause"},
    PartCase{PartMeets::TaskNamedLikeIt, "a task named like the part"},
    PartCase{PartMeets::SecondCopyCleanUp, "a second copy's clean-up during a pause"},
    PartCase{PartMeets::HardLinkAtRestart, "a restart finds a hard link in place of its part"},
    PartCase{PartMeets::FolderAsideInPause, "the folder moved aside and a decoy put at the part during a pause"},
    PartCase{PartMeets::FolderAsideInBody, "the folder moved aside and a decoy put at the part while the body comes"}),
    RowName<PartCase>);

// What XL_DelTempFile finds beside a file name, and whether it may take it: the download
// folder is the user's, so only a part and record the engine provably wrote, held by no one.
enum class Holder {
    None,
    OtherProgram,   // another program has the part open
    PausedTask,     // the part and record are a paused task's
    ResumingTask,   // the part and record are a task's whose resume request waits for its answer
    DeletedTask,    // the part and record of a task stopped half-way and deleted
};

struct LeftoverCase {
    const char* why;
    bool part;             // a part of that name
    const char* record;    // the record beside it: "own" (the engine's), other text, or null
    Holder holder;
    const char* link;      // the part is a "hard" or "symbolic" link to a file outside the folder, or null
    bool removed;
};

// The same rule for a start-up's clean-up (XL_DelTempFile) and a task's start, which may take
// only what the clean-up would: each row is arranged, then met by one or the other.
class XldlLeftoverTest : public XldlTest, public ::testing::WithParamInterface<LeftoverCase> {
protected:
    // Leaves beside the finished "Kept.exe" what the row says, and a file outside the folder.
    void Arrange() {
        const LeftoverCase& c = GetParam();
        // Wine makes no symbolic link: the build makes "unix-link\\Kept.exe.xltd" on the Unix
        // side, leading to "unix-link-victim.bin" beside that folder.
        m_unixLink = c.link && std::string(c.link) == "symbolic";
        m_dir = m_unixLink ? VxTest::ExeDir() + L"\\unix-link" : m_folder.Path();
        m_finalPath = m_dir + L"\\" + m_kept;
        m_part = m_finalPath + XLDL_TEMP_SUFFIX;
        m_record = m_finalPath + XLDL_RECORD_SUFFIX;
        m_victim = m_unixLink ? VxTest::ExeDir() + L"\\unix-link-victim.bin" : m_outside / L"victim.bin";
        // A record the engine wrote: a download stopped at the middle, its task deleted.
        const std::wstring source = L"Source.exe";
        XlTaskHandle task = Create(std::string(VxDemo::kHeldPath) + "Source.exe", source);
        ASSERT_NE(0, task);
        RunUntilHeld(task, source);
        ASSERT_NE(0, m_engine.deleteTask(task));
        const std::string ownRecord = VxTest::ReadWholeFile(m_folder / source + XLDL_RECORD_SUFFIX);
        ASSERT_FALSE(ownRecord.empty());
        ASSERT_TRUE(VxTest::WriteWholeFile(m_victim, "precious"));
        m_door.reset(new Doorway(m_server.RootUrl() + VxDemo::kHeldPath + "Kept.exe"));
        if (c.holder == Holder::PausedTask || c.holder == Holder::ResumingTask || c.holder == Holder::DeletedTask) {
            task = CreateAt(m_door->Url(), m_kept);
            ASSERT_NE(0, task);
            ASSERT_NE(0, m_engine.startTask(task));
            ASSERT_NO_FATAL_FAILURE(PauseWhenHeld(task, m_kept));
            if (c.holder == Holder::ResumingTask) {
                m_door->Close();
                ASSERT_NE(0, m_engine.startTask(task));
                ASSERT_TRUE(VxTest::PumpUntil([&] { return m_door->Waiting() == 1; }, VxTest::kLoopbackWaitMs));
            }
            if (c.holder == Holder::DeletedTask) {
                ASSERT_NE(0, m_engine.deleteTask(task));
            }
        } else {
            if (c.link && std::string(c.link) == "hard") {
                ASSERT_TRUE(CreateHardLinkW(m_part.c_str(), m_victim.c_str(), nullptr));
            } else if (c.link) {
                // Wine shows it as the plain file it leads to, with one name and no reparse point.
                ASSERT_EQ("precious", VxTest::ReadWholeFile(m_part)) << "the build makes the link: build libs_tests again";
            } else if (c.part) {
                ASSERT_TRUE(VxTest::WriteWholeFile(m_part, "MZ part"));
            }
            if (c.record) {
                ASSERT_TRUE(VxTest::WriteWholeFile(m_record, std::string(c.record) == "own" ? ownRecord : c.record));
            }
        }
        ASSERT_TRUE(VxTest::WriteWholeFile(m_finalPath, "MZ finished"));
        if (c.holder == Holder::OtherProgram) {
            m_holder = CreateFileW(m_part.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(INVALID_HANDLE_VALUE, m_holder);
        }
    }
    void TearDown() override {
        if (m_holder != INVALID_HANDLE_VALUE) CloseHandle(m_holder);
        m_door.reset();  // lets a request it keeps waiting go
        XldlTest::TearDown();
        if (m_unixLink) {  // the build's folder is left with its link alone
            DeleteFileW(m_record.c_str());
            DeleteFileW(m_finalPath.c_str());
        }
    }
    // What stays when nothing was taken: everything as arranged.
    void ExpectKeptUnlessRemoved() {
        const LeftoverCase& c = GetParam();
        if (m_holder != INVALID_HANDLE_VALUE) CloseHandle(m_holder);
        m_holder = INVALID_HANDLE_VALUE;
        EXPECT_EQ(c.part && !c.removed, VxTest::PathExists(m_part));
        EXPECT_EQ(c.record && !c.removed, VxTest::PathExists(m_record));
        EXPECT_EQ("precious", VxTest::ReadWholeFile(m_victim)) << "nor a file outside the folder";
    }

    const std::wstring m_kept = L"Kept.exe";
    bool m_unixLink = false;
    std::wstring m_dir, m_finalPath, m_part, m_record, m_victim;  // set by Arrange
    VxTest::ScratchFolder m_outside;
    std::unique_ptr<Doorway> m_door;
    HANDLE m_holder = INVALID_HANDLE_VALUE;
};

TEST_P(XldlLeftoverTest, DelTempFileTakesOnlyTheEnginesOwnLeftoversThatNoOneHolds) {
    const LeftoverCase& c = GetParam();
    SCOPED_TRACE(c.why);
    ASSERT_NO_FATAL_FAILURE(Arrange());
    XlTaskParam param = MakeParam(L"", m_kept, m_dir + L"\\");
    EXPECT_EQ(c.removed ? 1 : 0, m_engine.delTempFile(&param));
    ExpectKeptUnlessRemoved();
    EXPECT_EQ("MZ finished", VxTest::ReadWholeFile(m_finalPath)) << "the finished file is never touched";
}

// A fresh task of the same name (another URL) takes what the clean-up would take and completes;
// anything else at its part's names makes it fail, and stays.
TEST_P(XldlLeftoverTest, ATaskStartTakesOnlyWhatTheCleanUpWould) {
    const LeftoverCase& c = GetParam();
    SCOPED_TRACE(c.why);
    ASSERT_NO_FATAL_FAILURE(Arrange());
    const std::string path = std::string(VxDemo::kInstallerPath) + "Kept.exe";
    XlTaskHandle task = CreateAt(m_server.RootUrl() + path, m_kept, m_dir);
    ASSERT_NE(0, task);
    ASSERT_NE(0, m_engine.startTask(task));
    EXPECT_EQ(c.removed ? XL_STATE_COMPLETE : XL_STATE_FAILED, WaitForEnd(task));
    if (c.removed) {
        EXPECT_TRUE(VxTest::ReadWholeFile(m_finalPath) == ExpectedInstaller(m_kept)) << "byte-identical";
        const VxDemo::RequestRecord* request = LastRequestFor(path);
        ASSERT_NE(nullptr, request);
        EXPECT_EQ(-1, request->rangeStart) << "no Range for a part the task did not write";
        return;
    }
    ASSERT_NE(0, m_engine.deleteTask(task));
    ExpectKeptUnlessRemoved();
    EXPECT_EQ("MZ finished", VxTest::ReadWholeFile(m_finalPath));
}

INSTANTIATE_TEST_SUITE_P(Table, XldlLeftoverTest, ::testing::Values(
    LeftoverCase{"own part and record", true, "own", Holder::None, nullptr, true},
    LeftoverCase{"own record whose part is gone", false, "own", Holder::None, nullptr, true},
    LeftoverCase{"a part without a record", true, nullptr, Holder::None, nullptr, false},
    LeftoverCase{"a part with another program's record", true, "[TaskInfo]\r\nurl=http://127.0.0.1/a.exe\r\n", Holder::None, nullptr, false},
    LeftoverCase{"a record in the engine's keys without its first line", true, "url=http://127.0.0.1/a.exe\netag=\nlast-modified=\ntotal=7\n", Holder::None, nullptr, false},
    LeftoverCase{"another program's record alone", false, "url=http://127.0.0.1/a.exe\n", Holder::None, nullptr, false},
    LeftoverCase{"own part held open", true, "own", Holder::OtherProgram, nullptr, false},
    LeftoverCase{"own record beside a part that is a hard link to a file outside", true, "own", Holder::None, "hard", false},
    LeftoverCase{"own record beside a part that is a symbolic link to a file outside", true, "own", Holder::None, "symbolic", false},
    LeftoverCase{"a paused task's part and record", true, "own", Holder::PausedTask, nullptr, false},
    LeftoverCase{"a task's part and record while its resume request is out", true, "own", Holder::ResumingTask, nullptr, false},
    LeftoverCase{"a deleted task's part and record", true, "own", Holder::DeletedTask, nullptr, true}),
    RowName<LeftoverCase>);

TEST_F(XldlTest, TestHookSetsStateAndFractionUntilTheTaskIsStopped) {
    XlTaskHandle task = Create(std::string(VxDemo::kHeldPath) + "Hooked.exe", L"Hooked.exe");
    ASSERT_NE(0, task);
    ASSERT_NE(0, m_engine.setTaskState(task, XL_STATE_DOWNLOADING, 0.25f));
    XlTaskInfo info = Query(task);
    EXPECT_EQ(XL_STATE_DOWNLOADING, info.state);
    EXPECT_EQ(0.25f, info.fraction);
    EXPECT_EQ(std::wstring(L"Hooked.exe"), info.fileName);
    ASSERT_NE(0, m_engine.stopTask(task));
    EXPECT_EQ(XL_STATE_PAUSED, Query(task).state) << "a stop never hangs in 6 without a transfer";
    EXPECT_EQ(0, m_engine.setTaskState(987654, 3, 0.5f));
}

TEST_F(XldlTest, CompanionLivesFromInitToUnInit) {
    DWORD id = m_engine.companionId();
    ASSERT_NE(0u, id);
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, id);
    ASSERT_NE(nullptr, process);
    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(process, 0));
    EXPECT_NE(0, m_engine.init()) << "a second init keeps the engine";
    EXPECT_EQ(id, m_engine.companionId());
    EXPECT_NE(0, m_engine.unInit());
    EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(process, VxTest::kLoopbackWaitMs));
    CloseHandle(process);
    EXPECT_EQ(0u, m_engine.companionId());
    EXPECT_EQ(0, Create(std::string(VxDemo::kInstallerPath) + "a.exe", L"a.exe")) << "no tasks without the engine";
}

// Process ids of every running companion.
std::set<DWORD> CompanionIds() {
    std::set<DWORD> ids;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (_wcsicmp(entry.szExeFile, L"MiniThunderPlatform.exe") == 0) ids.insert(entry.th32ProcessID);
    }
    CloseHandle(snapshot);
    return ids;
}

// The companion of a process that ends without XL_UnInit: rundll32 loads the engine, calls
// XL_Init and leaves. Whether the companion is seen before rundll32 leaves is a race, so the
// check is that no companion started meanwhile outlives it.
TEST(XldlAloneTest, CompanionEndsWithAParentThatNeverCalledUnInit) {
    const std::set<DWORD> before = CompanionIds();
    std::wstring command = L"rundll32.exe \"" + VxTest::ExeDir() + L"\\xldl.dll\",XL_Init";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION parent{};
    ASSERT_TRUE(CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &parent));
    EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(parent.hProcess, VxTest::kLoopbackWaitMs));
    CloseHandle(parent.hThread);
    CloseHandle(parent.hProcess);
    bool gone = VxTest::PumpUntil([&] {
        for (DWORD id : CompanionIds()) {
            if (!before.count(id)) return false;
        }
        return true;
    }, VxTest::kLoopbackWaitMs);
    EXPECT_TRUE(gone) << "a companion outlived the process that started it";
}

TEST(XldlAloneTest, InitAnswersZeroWithoutTheCompanion) {
    VxTest::ScratchFolder folder;
    std::wstring copy = folder / L"xldl-alone.dll";
    ASSERT_TRUE(CopyFileW((VxTest::ExeDir() + L"\\xldl.dll").c_str(), copy.c_str(), FALSE));
    {
        XldlLibrary engine(copy);
        ASSERT_TRUE(engine.Complete());
        EXPECT_EQ(0, engine.init());
        EXPECT_EQ(0u, engine.companionId());
        XlTaskParam param = MakeParam(L"http://127.0.0.1:1/a.exe", L"a.exe", folder.Path());
        EXPECT_EQ(0, engine.createTask(&param));
    }
}

TEST(XldlAloneTest, UnusedEntryPointsTakeNothingAndAnswerZero) {
    HMODULE module = LoadLibraryW((VxTest::ExeDir() + L"\\xldl.dll").c_str());
    ASSERT_NE(nullptr, module);
    for (const char* name : {"XL_QueryTaskInfo", "XL_SetSpeedLimit", "XL_SetUploadSpeedLimit", "XL_SetProxy",
                             "XL_SetUserAgent", "XL_GetFileSizeWithUrl", "XL_ParseThunderPrivateUrl",
                             "XL_SetAdditionInfo", "XL_SetFileIdAndSize"}) {
        auto entry = reinterpret_cast<XL_Unused_t>(reinterpret_cast<void*>(GetProcAddress(module, name)));
        ASSERT_NE(nullptr, entry) << name;
        EXPECT_EQ(0, entry()) << name;
    }
    FreeLibrary(module);
}

}  // namespace
