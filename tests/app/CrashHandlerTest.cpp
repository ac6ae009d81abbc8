// The crash handler in child processes (each fault ends its process), and the crash-server
// client against a pipe server of the test's own.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "CrashDumpHandler.h"
#include "CrashServerClient.h"
#include "MinidumpNotice.h"
#include "ScratchFolder.h"

// Outside the unnamed namespace, so the compiler cannot know every override and drop the call.
namespace CrashTestTypes {
struct Base {
    Base();
    virtual ~Base() = default;
    void CallPure();  // from the constructor, before the derived class exists
    virtual void Pure() = 0;
};
struct Derived : Base {
    void Pure() override {}
};

// While the Base constructor runs, the object's dynamic type is still Base, so the call in
// CallPure finds no override and reaches the runtime's pure-call handler.
Base::Base() { CallPure(); }
void Base::CallPure()
{
    Base* volatile self = this;
    self->Pure();
}
}  // namespace CrashTestTypes

namespace {

std::wstring Environment(const wchar_t* name)
{
    wchar_t value[MAX_PATH] = {};
    // An unset variable gives an empty string, which the child test takes as a sign that no parent
    // started it.
    return ::GetEnvironmentVariableW(name, value, MAX_PATH) ? value : L"";
}

void WriteUtf16(const std::wstring& path, const std::wstring& text)
{
    FILE* file = _wfopen(path.c_str(), L"wb");
    // A file that cannot be opened is passed over in silence; the parent then reads an empty text.
    if (!file) return;
    fwrite(text.data(), sizeof(wchar_t), text.size(), file);
    fclose(file);
}

std::wstring ReadUtf16(const std::wstring& path)
{
    std::ifstream file(path.c_str(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
}

std::string ReadBytes(const std::wstring& path)
{
    std::ifstream file(path.c_str(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// ---- the child's side -------------------------------------------------------------------

int NoticeToFile(const wchar_t* text)
{
    // Stands in for the message box, which would block a child with no user. The file carries the
    // text to the parent.
    WriteUtf16(Environment(L"VX_CRASH_FOLDER") + L"\\notice.txt", text);
    return IDOK;
}

// Its file shows that the crash handler passed the exception on; the returned value lets the
// process end without further search.
LONG WINAPI PreviousFilter(EXCEPTION_POINTERS*)
{
    WriteUtf16(Environment(L"VX_CRASH_FOLDER") + L"\\previous.txt", L"previous filter");
    return EXCEPTION_EXECUTE_HANDLER;
}

void WriteThroughNull()
{
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
}

// As the runtime library reports a bad argument: through the handler it keeps.
void PassInvalidParameter()
{
    // A null handler means none is installed, and the call is skipped; the child then runs on to
    // write survived.txt.
    if (_invalid_parameter_handler report = _get_invalid_parameter_handler())
        report(L"dst != 0", L"strcpy_s", L"string.c", 42, 0);
}

std::unique_ptr<CrashDumpHandler> NewHandler(const std::wstring& folder)
{
    return std::make_unique<CrashDumpHandler>(folder, nullptr, OnMinidumpWritten, nullptr, CrashDumpHandler::kHandlerAll);
}

// How long a child waits for what it checks before it says that it still waits.
constexpr DWORD kChildWaitMs = 30000;

// Shared by three threads: the test's, the requester's and the handler's. entered tells the first
// that the request has reached the filter, and answer stays -1 until WriteMinidump returns.
struct InFlight {
    HANDLE entered = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE never = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);  // the request never finishes
    CrashDumpHandler* handler = nullptr;
    volatile LONG answer = -1;
};

// The filter, asked on the handler's thread before the dump is written.
bool RequestThatNeverEnds(void* context, EXCEPTION_POINTERS*, AssertionRecord*)
{
    // Nothing sets never, so the handler's thread stays in this wait and the dump cannot finish.
    auto* flight = static_cast<InFlight*>(context);
    ::SetEvent(flight->entered);
    ::WaitForSingleObject(flight->never, INFINITE);
    return true;
}

DWORD WINAPI RequestADump(void* context)
{
    // WriteMinidump blocks its caller, hence a thread of its own; the exchange publishes its
    // result as 1 or 0.
    auto* flight = static_cast<InFlight*>(context);
    ::InterlockedExchange(&flight->answer, flight->handler->WriteMinidump() ? 1 : 0);
    return 0;
}

// A dump requested of a handler that ends while the dump is being written: the requester is
// answered (a failed dump) instead of waiting for ever.
std::wstring EndAHandlerWithADumpInFlight(const std::wstring& folder)
{
    InFlight flight;
    flight.handler = new CrashDumpHandler(folder, RequestThatNeverEnds, nullptr, &flight, CrashDumpHandler::kHandlerNone);
    HANDLE requester = ::CreateThread(nullptr, 0, RequestADump, &flight, 0, nullptr);
    // Without this wait the handler could be deleted before the request arrives, and nothing would
    // be in flight.
    if (::WaitForSingleObject(flight.entered, kChildWaitMs) != WAIT_OBJECT_0) return L"the request never reached the handler";
    delete flight.handler;
    if (::WaitForSingleObject(requester, kChildWaitMs) != WAIT_OBJECT_0) return L"the requester still waits";
    return flight.answer == 0 ? L"answered as failed" : L"answered as written";
}

// 7 differs from the 0 that code starts with, so a failed query does not pass for a finished
// thread.
DWORD WINAPI ReturnAtOnce(void*) { return 7; }

// A handler ended while its thread is still starting must not leave that thread's start-up
// half done: a thread killed inside it keeps the loader's lock, and the next thread or
// library load hangs (so this runs in a child, which the parent ends when it hangs).
std::wstring EndHandlersAtOnceThenStartAThread(const std::wstring& folder)
{
    // Each temporary is destroyed at the end of its own statement, right after its construction;
    // 64 rounds give the start-up race many chances to show.
    for (int i = 0; i < 64; ++i) CrashDumpHandler(folder, nullptr, nullptr, nullptr, CrashDumpHandler::kHandlerNone);
    HANDLE thread = ::CreateThread(nullptr, 0, ReturnAtOnce, nullptr, 0, nullptr);
    if (thread == nullptr) return L"no thread";
    if (::WaitForSingleObject(thread, kChildWaitMs) != WAIT_OBJECT_0) return L"a new thread could not start";
    DWORD code = 0;
    ::GetExitCodeThread(thread, &code);
    ::CloseHandle(thread);
    return code == 7 ? L"started" : L"the thread did not run";
}

// Run by the parent tests in a process of its own; each fault ends that process.
TEST(CrashChild, DISABLED_Run)
{
    const std::wstring kind = Environment(L"VX_CRASH_KIND"), folder = Environment(L"VX_CRASH_FOLDER");
    ASSERT_FALSE(folder.empty());
    // These two kinds check something and write a result in place of a fault, so they need neither
    // the notice box nor the handler below.
    if (kind == L"inflight") return WriteUtf16(folder + L"\\result.txt", EndAHandlerWithADumpInFlight(folder));
    if (kind == L"endedatonce") return WriteUtf16(folder + L"\\result.txt", EndHandlersAtOnceThenStartAThread(folder));
    SetCrashNoticeBox(NoticeToFile);
    // The previous filter has to be in place before the handler is built, or the handler would not
    // find it as the one before its own.
    if (kind == L"breakpoint") ::SetUnhandledExceptionFilter(PreviousFilter);
    // A library name that does not exist makes the dump fail, which leads to the failure notice.
    // It is set before the handler is built.
    if (kind == L"nodbghelp" || kind == L"outoforder") CrashDumpHandler::SetDumpLibraryName(L"vx-no-such-dbghelp.dll");
    auto handler = NewHandler(folder);
    // The id goes out before the fault, since nothing after the fault runs; the parent finds the
    // dump by it.
    WriteUtf16(folder + L"\\id.txt", handler->DumpId());
    if (kind == L"outoforder") {
        auto second = NewHandler(folder);
        WriteUtf16(folder + L"\\id.txt", second->DumpId());
        handler.reset();  // the first goes while the second lives: the second stays in force
        WriteThroughNull();
    }
    if (kind == L"nullwrite" || kind == L"nodbghelp") WriteThroughNull();
    if (kind == L"breakpoint") ::DebugBreak();
    if (kind == L"invalidparameter") PassInvalidParameter();
    if (kind == L"purecall") {
        CrashTestTypes::Derived derived;
    }
    // No catch in the test framework stops this, because the parent starts the child with
    // --gtest_catch_exceptions=0.
    if (kind == L"throw") throw std::runtime_error("nobody catches this");
    WriteUtf16(folder + L"\\survived.txt", L"the fault did not end the process");
}

// ---- the parent's side ------------------------------------------------------------------

struct ChildOutcome {
    DWORD exitCode = 0;
    std::wstring dumpId;
    std::wstring notice;
    bool previousFilterRan = false;
    bool survived = false;
    bool ended = false;   // by itself, within the bound
    std::wstring result;  // what a checking child wrote
    std::string dumpStart;
    std::string dump;
    std::string errors;
};

uint32_t Word(const std::string& bytes, size_t at)
{
    uint32_t value = 0;
    // Copying the bytes avoids an unaligned read, and a word that would pass the end reads as 0,
    // so an empty dump yields no streams.
    if (at + 4 <= bytes.size()) memcpy(&value, bytes.data() + at, 4);
    return value;
}

// The bytes of a dump's stream of the type, from the dump's directory; empty when it has none.
std::string DumpStream(const std::string& dump, uint32_t type)
{
    // The count is at byte 8 and the directory's offset at byte 12. Entries take 12 bytes, type,
    // size and offset, so entry 2 starts 24 bytes into the directory.
    const uint32_t count = Word(dump, 8), directory = Word(dump, 12);
    for (uint32_t i = 0; i < count; ++i) {
        const size_t entry = directory + i * 12;
        if (Word(dump, entry) != type) continue;
        const uint32_t size = Word(dump, entry + 4), rva = Word(dump, entry + 8);
        // A stream that reaches past the end of the dump counts as none.
        return rva + size <= dump.size() ? dump.substr(rva, size) : std::string();
    }
    return std::string();
}

// Far beyond what any child takes: a checking child waits at most kChildWaitMs for what it
// checks, and a dump under Wine on a loaded machine has taken up to 110 s.
constexpr DWORD kChildBoundMs = 300000;

ChildOutcome RunCrashChild(const wchar_t* kind)
{
    // The folder object lives as long as this call, so what the child wrote is copied into outcome
    // before the return.
    VxTest::ScratchFolder folder;
    ::SetEnvironmentVariableW(L"VX_CRASH_KIND", kind);
    ::SetEnvironmentVariableW(L"VX_CRASH_FOLDER", folder.Path().c_str());
    wchar_t self[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    // The child is this same program, limited to the one disabled test. Exceptions are left
    // uncaught so that the thrown one reaches the crash handler.
    std::wstring command = L"\"" + std::wstring(self) +
                           L"\" --gtest_filter=CrashChild.DISABLED_Run --gtest_also_run_disabled_tests --gtest_catch_exceptions=0";
    // The log handle has to be inheritable, and CreateProcessW is told to pass handles on;
    // otherwise the child could not write its stderr to the file.
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE errors = ::CreateFileW((folder / L"stderr.txt").c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
    STARTUPINFOW startup{sizeof(startup)};
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = errors;
    startup.hStdError = errors;
    PROCESS_INFORMATION process{};
    ChildOutcome outcome;
    // The null environment gives the child a copy of the parent's at this moment, with the two
    // variables just set; they are removed afterwards so that later children start without them.
    // CreateProcessW may write into the command line, hence the string's own buffer.
    const BOOL started = ::CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    ::CloseHandle(errors);
    ::SetEnvironmentVariableW(L"VX_CRASH_KIND", nullptr);
    ::SetEnvironmentVariableW(L"VX_CRASH_FOLDER", nullptr);
    EXPECT_TRUE(started);
    if (!started) return outcome;
    // A child that hangs is ended here, and the test fails with what it wrote, not at the
    // runner's limit.
    outcome.ended = ::WaitForSingleObject(process.hProcess, kChildBoundMs) == WAIT_OBJECT_0;
    // Ending a process is asynchronous, so the second wait lets it go before its exit code and
    // files are read.
    if (!outcome.ended) {
        ::TerminateProcess(process.hProcess, 99);
        ::WaitForSingleObject(process.hProcess, kChildBoundMs);
    }
    EXPECT_TRUE(outcome.ended) << "the child hung and was ended after " << kChildBoundMs / 1000 << " s";
    ::GetExitCodeProcess(process.hProcess, &outcome.exitCode);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    outcome.dumpId = ReadUtf16(folder / L"id.txt");
    outcome.notice = ReadUtf16(folder / L"notice.txt");
    outcome.previousFilterRan = ::GetFileAttributesW((folder / L"previous.txt").c_str()) != INVALID_FILE_ATTRIBUTES;
    outcome.survived = ::GetFileAttributesW((folder / L"survived.txt").c_str()) != INVALID_FILE_ATTRIBUTES;
    outcome.dump = ReadBytes(folder / (outcome.dumpId + L".dmp"));
    outcome.dumpStart = outcome.dump.substr(0, 4);
    outcome.errors = ReadBytes(folder / L"stderr.txt");
    outcome.result = ReadUtf16(folder / L"result.txt");
    return outcome;
}

// One fault and what it should leave behind. The kind goes to the child through the environment,
// and the name becomes the test's suffix.
struct CrashCase {
    const char* name;
    const wchar_t* kind;
    bool dumped;
    const wchar_t* notice;  // "" for none; "*" for the written-dump notice with the id
    bool previousFilter;
    uint32_t assertionType;  // the assertion record's type in the dump; 0: no record
};

class CrashInChild : public ::testing::TestWithParam<CrashCase> {};

TEST_P(CrashInChild, DumpsReportsAndEndsTheProcess)
{
    const CrashCase& c = GetParam();
    const ChildOutcome outcome = RunCrashChild(c.kind);
    EXPECT_FALSE(outcome.survived);
    EXPECT_NE(outcome.exitCode, 0u);
    // 32 hex digits and 4 hyphens. Without an id the dump and notice checks mean nothing, so the
    // test stops.
    ASSERT_EQ(outcome.dumpId.size(), 36u) << "no dump id";
    EXPECT_EQ(outcome.dumpStart, c.dumped ? "MDMP" : "");
    const std::wstring expectedNotice = std::wstring(c.notice) == L"*" ? L"程序发生崩溃，Dump文件：" + outcome.dumpId : c.notice;
    EXPECT_EQ(outcome.notice, expectedNotice);
    EXPECT_EQ(outcome.previousFilterRan, c.previousFilter);
    if (!c.dumped) return;
    // The requester stream: both thread ids valid, the handler's thread writing for the faulting one.
    const std::string requester = DumpStream(outcome.dump, 0x47670001);
    // Three words: the valid flags, the writing thread and the faulting one. 3 sets both flags.
    ASSERT_EQ(requester.size(), 12u);
    EXPECT_EQ(Word(requester, 0), 3u);
    EXPECT_NE(Word(requester, 4), 0u);
    EXPECT_NE(Word(requester, 8), 0u);
    EXPECT_NE(Word(requester, 4), Word(requester, 8));
    const std::string assertion = DumpStream(outcome.dump, 0x47670002);
    if (c.assertionType == 0) {
        EXPECT_TRUE(assertion.empty());
    } else {
        // The type is the last word, at 772 of 776. The expression takes the first 256 bytes, so
        // bytes 254 and 255 are its last unit, which has to be the terminating zero.
        ASSERT_EQ(assertion.size(), 776u);
        EXPECT_EQ(Word(assertion, 772), c.assertionType);
        EXPECT_EQ(assertion.substr(254, 2), std::string(2, '\0')) << "the expression ends in its field";
    }
}

// The breakpoint case expects neither dump nor notice, because the handler leaves it to the filter
// that was there before. Invalid parameters and pure calls carry a record of type 1 and 2; real
// exceptions carry none.
INSTANTIATE_TEST_SUITE_P(
    Kinds, CrashInChild,
    ::testing::Values(CrashCase{"NullWrite", L"nullwrite", true, L"*", false, 0},
                      CrashCase{"WithoutDbghelp", L"nodbghelp", false, L"生成Dump文件失败", false, 0},
                      CrashCase{"BreakpointGoesToThePreviousFilter", L"breakpoint", false, L"", true, 0},
                      CrashCase{"InvalidParameter", L"invalidparameter", true, L"*", false, 1},
                      CrashCase{"PureVirtualCall", L"purecall", true, L"*", false, 2},
                      CrashCase{"EscapedCppException", L"throw", true, L"*", false, 0}),
    [](const ::testing::TestParamInfo<CrashCase>& info) { return std::string(info.param.name); });

TEST(CrashInChild, RemovingHandlersOutOfOrderWarnsAndLeavesTheLaterInForce)
{
    const ChildOutcome outcome = RunCrashChild(L"outoforder");
    EXPECT_NE(outcome.errors.find("warning: removing Breakpad handler out of order"), std::string::npos) << outcome.errors;
    // The child's dump library name is a missing one, so the failure notice is the expected sign
    // of a working handler.
    EXPECT_EQ(outcome.notice, L"生成Dump文件失败") << "the later handler answered the fault";
    EXPECT_NE(outcome.exitCode, 0u);
}

TEST(CrashHandler, DumpIdsAreFreshLowerCaseGuids)
{
    VxTest::ScratchFolder folder;
    CrashDumpHandler first(folder.Path(), nullptr, nullptr, nullptr, CrashDumpHandler::kHandlerNone);
    CrashDumpHandler second(folder.Path(), nullptr, nullptr, nullptr, CrashDumpHandler::kHandlerNone);
    EXPECT_NE(first.DumpId(), second.DumpId());
    EXPECT_EQ(first.DumpPath(), folder.Path() + L"\\" + first.DumpId() + L".dmp");
    // The small last bytes check the padding: 1 prints as 01. Of the eight bytes, two stand before
    // the last hyphen and six after it.
    const GUID guid = {0x0A0B0C0D, 0x1A2B, 0x3C4D, {0xAB, 0xCD, 0xEF, 1, 2, 3, 4, 5}};
    EXPECT_EQ(CrashDumpHandler::GuidToWideString(guid), L"0a0b0c0d-1a2b-3c4d-abcd-ef0102030405");
    EXPECT_EQ(CrashDumpHandler::GuidToCompactString(guid), L"0A0B0C0D1A2B3C4DABCDEF0102030405");
}

TEST(CrashInChild, HandlersEndedAtOnceLeaveThreadsStartable)
{
    const ChildOutcome outcome = RunCrashChild(L"endedatonce");
    EXPECT_EQ(outcome.result, L"started") << outcome.errors;
}

TEST(CrashInChild, ARequestInFlightWhenTheHandlerEndsIsAnsweredAsFailed)
{
    const ChildOutcome outcome = RunCrashChild(L"inflight");
    EXPECT_EQ(outcome.result, L"answered as failed") << outcome.errors;
}

// ---- the crash-server client ------------------------------------------------------------

// A crash server that registers one client and answers its dump requests as told.
class FakeCrashServer {
public:
    FakeCrashServer()
    {
        static LONG counter = 0;
        m_name = L"\\\\.\\pipe\\vx-crash-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                 std::to_wstring(::InterlockedIncrement(&counter));
        m_pipe = ::CreateNamedPipeW(m_name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                                    PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
        // Listening before the client may come, so its first attempt finds the pipe free.
        m_connect.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        // ERROR_PIPE_CONNECTED means that the client came before the call. The system does not
        // signal the event then, so it is set by hand and ServeOnce need not care which came
        // first.
        if (::ConnectNamedPipe(m_pipe, &m_connect) || ::GetLastError() == ERROR_PIPE_CONNECTED) ::SetEvent(m_connect.hEvent);
        m_thread = ::CreateThread(nullptr, 0, ServeOnce, this, 0, nullptr);
    }
    // ServeOnce uses the pipe and events, so its thread has to end before they are closed.
    ~FakeCrashServer()
    {
        ::WaitForSingleObject(m_thread, 10000);
        ::CloseHandle(m_thread);
        ::CloseHandle(m_pipe);
        for (HANDLE h : {m_request, m_generated, m_alive, m_connect.hEvent}) ::CloseHandle(h);
    }
    const std::wstring& Name() const { return m_name; }
    // Waits for the server's side of the registration, which ends after the client's.
    bool SawRegistration() const { return ::WaitForSingleObject(m_thread, 10000) == WAIT_OBJECT_0 && m_request_ok && m_acknowledged; }
    // Answers the next dump request by signalling `answer` (null: never).
    HANDLE AnswerNextRequestWith(int which)  // 0 generated, 1 alive gone, -1 none
    {
        // Stored before the thread starts, so Answer reads the new value. The caller closes the
        // returned handle.
        m_answer = which;
        return ::CreateThread(nullptr, 0, Answer, this, 0, nullptr);
    }

private:
    static HANDLE ForClient(HANDLE h)
    {
        // The client runs in this same process, so the copies are made within it; the client can
        // close them without taking the server's own.
        HANDLE copy = nullptr;
        ::DuplicateHandle(::GetCurrentProcess(), h, ::GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS);
        return copy;
    }
    static DWORD WINAPI ServeOnce(void* parameter)
    {
        // The registration in order: read the request, send the event handles, read the
        // acknowledgement, hang up. The two flags are read after this thread has ended.
        auto* self = static_cast<FakeCrashServer*>(parameter);
        if (::WaitForSingleObject(self->m_connect.hEvent, 10000) != WAIT_OBJECT_0) return 1;
        CrashPipeMessage request{}, ack{};
        DWORD read = 0, written = 0;
        if (self->Transfer(false, &request, sizeof(request), read) && read == sizeof(request))
            self->m_request_ok = request.tag == kPipeRegister && request.id == ::GetCurrentProcessId() && request.threadIdAddress != 0;
        CrashPipeMessage answer{};
        answer.tag = kPipeRegistered;
        answer.id = 7;
        answer.dumpRequestEvent = reinterpret_cast<uintptr_t>(ForClient(self->m_request));
        answer.dumpGeneratedEvent = reinterpret_cast<uintptr_t>(ForClient(self->m_generated));
        answer.serverAliveHandle = reinterpret_cast<uintptr_t>(ForClient(self->m_alive));
        self->Transfer(true, &answer, sizeof(answer), written);
        if (self->Transfer(false, &ack, sizeof(ack), read) && read == sizeof(ack)) self->m_acknowledged = ack.tag == kPipeAcknowledge;
        ::DisconnectNamedPipe(self->m_pipe);
        return 0;
    }
    bool Transfer(bool write, void* data, DWORD size, DWORD& done)
    {
        OVERLAPPED overlapped{};
        overlapped.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        const BOOL started = write ? ::WriteFile(m_pipe, data, size, nullptr, &overlapped) : ::ReadFile(m_pipe, data, size, nullptr, &overlapped);
        // The pipe is opened for overlapped work, so a pending start is normal. Waiting for the
        // result makes the call blocking and keeps overlapped alive until the system is done with
        // it.
        const bool ok = (started || ::GetLastError() == ERROR_IO_PENDING) && ::GetOverlappedResult(m_pipe, &overlapped, &done, TRUE);
        ::CloseHandle(overlapped.hEvent);
        return ok;
    }
    static DWORD WINAPI Answer(void* parameter)
    {
        auto* self = static_cast<FakeCrashServer*>(parameter);
        if (::WaitForSingleObject(self->m_request, 10000) != WAIT_OBJECT_0) return 1;
        if (self->m_answer == 0) ::SetEvent(self->m_generated);
        if (self->m_answer == 1) ::SetEvent(self->m_alive);
        return 0;
    }

    std::wstring m_name;
    HANDLE m_pipe = nullptr, m_thread = nullptr;
    OVERLAPPED m_connect{};
    // Resets itself when a wait succeeds, so one Answer thread takes one request.
    HANDLE m_request = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE m_generated = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE m_alive = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    volatile bool m_request_ok = false, m_acknowledged = false;
    volatile int m_answer = -1;
};

bool RequestAnsweredWith(FakeCrashServer& server, CrashServerClient& client, int answer)
{
    // Answering has to be under way before RequestDump, which blocks until an event or its time
    // limit.
    HANDLE answering = server.AnswerNextRequestWith(answer);
    AssertionRecord assertion{};
    assertion.type = kAssertionPureCall;
    const bool result = client.RequestDump(&assertion) != FALSE;
    ::WaitForSingleObject(answering, answer < 0 ? 0 : 10000);
    ::CloseHandle(answering);
    return result;
}

TEST(CrashServerClient, RegistersOnceAndTrustsOnlyAGeneratedDump)
{
    FakeCrashServer server;
    CrashServerClient client(server.Name().c_str(), 0, nullptr);
    // The cast picks the overload for exception pointers; a bare null would fit both.
    EXPECT_FALSE(client.RequestDump(static_cast<EXCEPTION_POINTERS*>(nullptr))) << "not registered yet";
    ASSERT_TRUE(client.Register());
    EXPECT_TRUE(server.SawRegistration());
    EXPECT_TRUE(client.Register()) << "registered: the pipe is not opened again";
    EXPECT_TRUE(RequestAnsweredWith(server, client, 0));
    EXPECT_FALSE(RequestAnsweredWith(server, client, 1));
    // No answer comes to the last request, so a short limit keeps the test quick.
    client.SetDumpWaitMs(200);
    EXPECT_FALSE(RequestAnsweredWith(server, client, -1));
}

TEST(CrashServerClient, WithoutAServerNothingRegisters)
{
    CrashServerClient client(L"\\\\.\\pipe\\vx-crash-nobody-here", 0, nullptr);
    EXPECT_FALSE(client.Register());
    EXPECT_FALSE(client.RequestUpload(1));
}

bool RecordSuccess(const wchar_t*, const wchar_t*, void* context, EXCEPTION_POINTERS*, AssertionRecord*, bool succeeded)
{
    *static_cast<int*>(context) = succeeded ? 1 : 2;
    // The context is left at 1 for success and 2 for failure, so 0 would mean that the callback
    // was not called.
    return succeeded;
}

TEST(CrashHandler, WithARegisteredServerTheServerWritesTheDump)
{
    FakeCrashServer server;
    int reported = 0;
    VxTest::ScratchFolder folder;
    CrashDumpHandler handler(folder.Path(), nullptr, RecordSuccess, &reported, CrashDumpHandler::kHandlerNone, MiniDumpNormal,
                             server.Name().c_str(), nullptr);
    ASSERT_TRUE(handler.IsOutOfProcess());
    HANDLE answering = server.AnswerNextRequestWith(0);
    EXPECT_TRUE(handler.WriteMinidump());
    ::WaitForSingleObject(answering, 10000);
    ::CloseHandle(answering);
    EXPECT_EQ(reported, 1);
}

}  // namespace
