// Callbacks of Vexanor_Fun.dll: completion callbacks synchronous or from the library's own
// thread, download notices from the library's thread (with the library callable from inside
// them), earlier downloads announced only after start-up and readiness, and unregistering
// that waits for a callback in flight.
#include "VexanorFunFixture.h"

#include <atomic>

using namespace FunTest;

namespace {

// Records what the library's callbacks deliver and checks on which thread and at what moment they
// come. The callbacks write into one Seen object reached through g_seen, and the test thread reads
// it after a synchronous call or after waiting on its event. The fixture sets g_seen before each
// test and clears it after unregistering. Two further tests use callbacks that block on purpose,
// to check how unregistering treats a callback still running and one whose thread was ended.
struct Seen {
    // A manual-reset event: it stays set after a wait, so a test that expects a second callback
    // must reset it first.
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // The counters and values are atomic because the library's thread may write them while the
    // test thread reads.
    std::atomic<int> calls{0};
    std::atomic<DWORD> thread{0};
    std::atomic<intptr_t> argument{0};
    std::atomic<int> result{-1};
    std::atomic<int> softId{0};
    std::atomic<int> statusInside{0};
    // A plain string, so the event is what orders access: reading it is sound after Wait() has
    // succeeded or when the callback ran on the same thread.
    std::wstring path;  // written before the event is set
    ~Seen() { CloseHandle(event); }
    bool Wait() { return WaitForSingleObject(event, 10000) == WAIT_OBJECT_0; }
};
// The notice callback gets no context pointer, so the current test's record is reached through
// this global. It must be set whenever a callback can run.
Seen* g_seen = nullptr;

int __stdcall TaskEnded(void* argument, int result) {
    g_seen->thread = GetCurrentThreadId();
    // The library passes the program's id in the pointer-sized argument; it is a number and is not
    // dereferenced.
    g_seen->argument = reinterpret_cast<intptr_t>(argument);
    g_seen->result = result;
    ++g_seen->calls;
    // Signalled last, so a test woken by the event finds the other values already stored.
    SetEvent(g_seen->event);
    return 0;
}

int __stdcall NoticeArrived(const DownloadEvent* event) {
    g_seen->thread = GetCurrentThreadId();
    g_seen->softId = event->softId;
    g_seen->path = event->path;
    // The library holds none of its locks while it calls out.
    g_seen->statusInside = SoftLib::GetSoftStatus(event->softId);
    // The answer is thrown away; the call matters because it would block here if the library held
    // a lock it needs.
    std::unique_ptr<SoftInfo> info(new SoftInfo());
    SoftLib::GetSoftInfo(event->softId, info.get());
    ++g_seen->calls;
    SetEvent(g_seen->event);
    return 0;
}

class VexanorFunCallbacks : public FunLibFixture {
protected:
    void SetUp() override {
        FunLibFixture::SetUp();
        g_seen = &m_seen;
    }
    void TearDown() override {
        // Unregistering comes before g_seen is cleared, because NoticeArrived dereferences it and
        // unregistering waits for a running callback.
        SoftLib::SetDownloadEventCallback(nullptr);
        VxFunTest_Reset(0);
        g_seen = nullptr;
    }
    Seen m_seen;
};

TEST_F(VexanorFunCallbacks, CompletionComesBeforeReturnWhenSynchronous) {
    // A first argument of 0 makes the completion run inside the call that caused it; the next test
    // passes 1 to move it to the library's thread.
    VxFunTest_SetCallbackMode(0, 0);
    EXPECT_EQ(1, SoftLib::Install(WriteInstaller(1002).c_str(), 0, 1002, &TaskEnded));
    EXPECT_EQ(1, m_seen.calls.load());
    EXPECT_EQ(GetCurrentThreadId(), m_seen.thread.load());
    EXPECT_EQ(1002, m_seen.argument.load());
    EXPECT_EQ(1, m_seen.result.load());

    EXPECT_EQ(1, SoftLib::Uninstall(1002, 1, &TaskEnded));
    EXPECT_EQ(2, m_seen.calls.load());
    // The program is already gone, so the call answers 0 and the count stays at 2: a refused start
    // gives no completion.
    EXPECT_EQ(0, SoftLib::Uninstall(1002, 1, &TaskEnded)) << "nothing started, nothing reported";
    EXPECT_EQ(2, m_seen.calls.load());
}

TEST_F(VexanorFunCallbacks, CompletionComesFromTheLibraryThreadWhenAsynchronous) {
    VxFunTest_SetCallbackMode(1, 20);
    std::wstring installer = WriteInstaller(1002);
    EXPECT_EQ(1, SoftLib::Install(installer.c_str(), 0, 1002, &TaskEnded));
    ASSERT_TRUE(m_seen.Wait());
    EXPECT_NE(GetCurrentThreadId(), m_seen.thread.load());
    EXPECT_EQ(1002, m_seen.argument.load());
    // Status 2 means installed. It is read without waiting for idle, so it must already hold when
    // the event is set.
    EXPECT_EQ(2, SoftLib::GetSoftStatus(1002)) << "the state changes before the callback";
    // Once the library is idle no completion is outstanding, so a second one sent by mistake would
    // show in the count below.
    ASSERT_EQ(1, VxFunTest_WaitIdle(10000));
    EXPECT_EQ(1, m_seen.calls.load());
}

TEST_F(VexanorFunCallbacks, NoticesReachTheCallbackOnEitherThread) {
    SoftLib::SetDownloadEventCallback(&NoticeArrived);
    // With a last argument of 0 the callback runs on this thread and its return value 0 comes
    // back. With 1 the notice goes to the library's thread and the answer is 1.
    EXPECT_EQ(0, VxFunTest_FireNotice(1002, L"C:\\x\\a.exe", 0));
    EXPECT_EQ(GetCurrentThreadId(), m_seen.thread.load());
    EXPECT_EQ(L"C:\\x\\a.exe", m_seen.path);
    // 8 is the status of a program that is not installed.
    EXPECT_EQ(8, m_seen.statusInside.load());

    // The event is still set from the first notice, so without the reset the wait below would
    // return before the second one arrived.
    ResetEvent(m_seen.event);
    EXPECT_EQ(1, VxFunTest_FireNotice(1011, L"C:\\x\\b.exe", 1));
    ASSERT_TRUE(m_seen.Wait());
    EXPECT_NE(GetCurrentThreadId(), m_seen.thread.load());
    EXPECT_EQ(1011, m_seen.softId.load());
    EXPECT_EQ(2, m_seen.statusInside.load()) << "installed, no update";

    SoftLib::SetDownloadEventCallback(nullptr);
    EXPECT_EQ(-1, VxFunTest_FireNotice(1001, L"C:\\x\\b.exe", 0)) << "unregistered";
}

TEST_F(VexanorFunCallbacks, EarlierDownloadsAreAnnouncedOnlyAfterStartAndReadiness) {
    std::wstring present = WriteInstaller(1002);
    std::wstring gone = m_downloads + L"\\" + FileNameOf(Info(1004)->downloadUrl);
    // The path is one the library accepts for this program, but the file is removed so that the
    // announcement has something to leave out.
    DeleteFileW(gone.c_str());
    for (auto download : {std::make_pair(1002, present), std::make_pair(1004, gone)}) {
        ASSERT_EQ(1, SoftLib::SetSoftStatus(download.first, 4));
        DownloadEvent event = {1, 2, download.first, {}};
        wcsncpy(event.path, download.second.c_str(), 259);
        ASSERT_EQ(1, SoftLib::NotifyDownloadEvent(&event));
    }
    // The argument 1 keeps the recorded downloads, since the rest of the test expects one to be
    // announced; TearDown passes 0.
    ASSERT_EQ(1, VxFunTest_Reset(1));  // as after a restart of the program

    // Static construction registers the callback long before the library starts.
    SoftLib::SetDownloadEventCallback(&NoticeArrived);
    VxFunTest_SetReadyDelays(0, 0);
    // Start-up and readiness are withheld separately: InitLibrary alone must announce nothing, and
    // the notice may come after the ready bit is set as well.
    VxFunTest_SetReadyBits(0);
    // Waiting for idle gives a notice sent too early the time to be counted before the zero is
    // checked.
    EXPECT_EQ(1, VxFunTest_WaitIdle(10000));
    EXPECT_EQ(0, m_seen.calls.load()) << "nothing before InitLibrary";
    SoftLib::InitLibrary(0, 2);
    EXPECT_EQ(0, m_seen.calls.load());
    VxFunTest_SetReadyBits(1);
    ASSERT_TRUE(m_seen.Wait());
    // Idle again before counting, so a wrongly sent notice for the missing file would have arrived
    // by now.
    ASSERT_EQ(1, VxFunTest_WaitIdle(10000));
    EXPECT_EQ(1, m_seen.calls.load()) << "only the download whose file still exists";
    EXPECT_EQ(1002, m_seen.softId.load());
    EXPECT_EQ(present, m_seen.path);
    EXPECT_NE(GetCurrentThreadId(), m_seen.thread.load());
}

HANDLE g_entered = nullptr;
HANDLE g_release = nullptr;
std::atomic<bool> g_unregisterReturned{false};
std::atomic<bool> g_returnedWhileRunning{false};

int __stdcall SlowNotice(const DownloadEvent*) {
    SetEvent(g_entered);
    WaitForSingleObject(g_release, 10000);
    // Read while the callback is still running: true here would mean that unregistering returned
    // without waiting for it.
    g_returnedWhileRunning = g_unregisterReturned.load();
    return 0;
}

// A thread start routine of its own: a lambda has the wrong calling convention on 32-bit Windows.
DWORD WINAPI UnregisterFromHere(void*)
{
    SoftLib::SetDownloadEventCallback(nullptr);
    // Set only after the call has returned, which is what gives the flag its meaning to
    // SlowNotice.
    g_unregisterReturned = true;
    return 0;
}

TEST_F(VexanorFunCallbacks, UnregisteringWaitsForTheCallbackInFlight) {
    g_entered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    g_release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SoftLib::SetDownloadEventCallback(&SlowNotice);
    // Fired on the library's thread, because the callback blocks until g_release is set by this
    // one.
    ASSERT_EQ(1, VxFunTest_FireNotice(1001, L"C:\\x\\a.exe", 1));
    // Makes sure the callback is in flight before unregistering begins; otherwise there would be
    // nothing to wait for.
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(g_entered, 10000));

    // Unregistering may block until the callback ends, so it gets its own thread and leaves this
    // one free to release the callback.
    HANDLE unregister = CreateThread(nullptr, 0, &UnregisterFromHere, nullptr, 0, nullptr);
    ASSERT_NE(nullptr, unregister);
    SetEvent(g_release);
    // Bounded: a gate that never opens fails here rather than holding the run.
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(unregister, 20000))
        << "SetDownloadEventCallback(NULL) did not return within 20 s of the callback's end";
    CloseHandle(unregister);
    EXPECT_TRUE(g_unregisterReturned.load());
    EXPECT_FALSE(g_returnedWhileRunning.load()) << "SetDownloadEventCallback(NULL) returned while the callback ran";
    EXPECT_EQ(-1, VxFunTest_FireNotice(1001, L"C:\\x\\a.exe", 0));
    CloseHandle(g_entered);
    CloseHandle(g_release);
}

HANDLE g_stuckEntered = nullptr;
HANDLE g_never = nullptr;
int __stdcall StuckNotice(const DownloadEvent*) {
    SetEvent(g_stuckEntered);
    WaitForSingleObject(g_never, INFINITE);  // ended from outside, as the process's end ends other threads
    return 0;
}
// Fires with 0 so that the callback runs on this very thread, the one the test then terminates.
DWORD WINAPI FireFromHere(void*) { return static_cast<DWORD>(VxFunTest_FireNotice(1001, L"C:\\x\\a.exe", 0)); }

TEST_F(VexanorFunCallbacks, AThreadEndedInsideTheCallbackDoesNotHangUnregistering) {
    g_stuckEntered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    g_never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SoftLib::SetDownloadEventCallback(&StuckNotice);
    HANDLE thread = CreateThread(nullptr, 0, &FireFromHere, nullptr, 0, nullptr);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(g_stuckEntered, 10000));
    // Ends the thread while it is inside StuckNotice, so the code that would mark the callback as
    // finished does not run. The 9 is merely its exit code.
    ASSERT_TRUE(TerminateThread(thread, 9));
    // TerminateThread only requests the end and returns at once; the wait makes sure the thread is
    // gone before unregistering is tried.
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 20000)) << "the terminated thread did not end within 20 s";
    CloseHandle(thread);
    // Must return although the callback never came back, so the library cannot rely on the
    // callback's normal return alone.
    EXPECT_EQ(1, SoftLib::SetDownloadEventCallback(nullptr));
    CloseHandle(g_stuckEntered);
    CloseHandle(g_never);
}

}  // namespace
