// Worker threads from AfxBeginThread, and the application object with its
// message loop and profile settings.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <atomic>

#include "TestSupport.h"

namespace {

// What a worker saw; the test waits on `done` instead of sleeping.
struct WorkerRecord {
    // Manual-reset and unsignalled at first: once the worker sets it, it stays set, so a wait that
    // starts late still returns at once.
    HANDLE done = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<int> runs{0};
    std::atomic<CWinThread*> self{nullptr};
    ~WorkerRecord() { ::CloseHandle(done); }
};

// Runs on the new thread. It stores the count and its own thread object before it sets the event,
// so whoever wakes on the event finds both filled in. The return value becomes the exit code of
// the thread, which the first test reads back as 17.
UINT RecordWorker(LPVOID pParam)
{
    auto* record = static_cast<WorkerRecord*>(pParam);
    ++record->runs;
    record->self = AfxGetThread();
    ::SetEvent(record->done);
    return 17;
}

TEST(ThreadTest, WorkerRunsWithItsParameterAndSeesItsOwnObject)
{
    WorkerRecord record;
    // Starting suspended leaves time to change the thread object. A running worker could finish
    // and delete the object before the next lines touch it.
    CWinThread* pThread = AfxBeginThread(RecordWorker, &record, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(nullptr, pThread);
    pThread->m_bAutoDelete = FALSE;
    EXPECT_NE(nullptr, pThread->m_hThread);
    EXPECT_NE(0u, pThread->m_nThreadID);
    // ResumeThread returns the previous suspend count: 1 means the thread was suspended once and
    // now runs.
    EXPECT_EQ(1u, pThread->ResumeThread()) << "the thread waited, suspended";

    // The thread handle is signalled when the thread has ended, so the exit code read below is
    // final and the object can be deleted. The record lives on this stack and must outlast the
    // worker too.
    ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(pThread->m_hThread, 5000));
    EXPECT_EQ(1, record.runs);
    EXPECT_EQ(pThread, record.self.load());
    DWORD exitCode = 0;
    ASSERT_TRUE(::GetExitCodeThread(pThread->m_hThread, &exitCode));
    EXPECT_EQ(17u, exitCode);
    delete pThread;  // not auto-deleted: it is ours
}

TEST(ThreadTest, AutoDeletingWorkerClosesItsHandleWhenItEnds)
{
    WorkerRecord record;
    CWinThread* pThread = AfxBeginThread(RecordWorker, &record, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(nullptr, pThread);
    EXPECT_TRUE(pThread->m_bAutoDelete);
    // Both handles are taken while the thread is still suspended, because after the resume the
    // object may vanish at any moment. The duplicate keeps the thread waitable after the object
    // has closed its own handle, and waiting needs no more than SYNCHRONIZE.
    HANDLE hThread = pThread->m_hThread;
    HANDLE hWatch = nullptr;
    ASSERT_TRUE(::DuplicateHandle(::GetCurrentProcess(), hThread, ::GetCurrentProcess(), &hWatch, SYNCHRONIZE,
                                  FALSE, 0));
    pThread->ResumeThread();  // from here on the object belongs to the thread

    ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(hWatch, 5000));
    EXPECT_EQ(1, record.runs);
    DWORD flags = 0;
    // The call fails for a handle value that is no longer open, which shows the close without
    // touching the deleted object.
    EXPECT_FALSE(::GetHandleInformation(hThread, &flags)) << "the object was deleted and closed its handle";
    ::CloseHandle(hWatch);
}

TEST(ThreadTest, WorkerStartsWithTheRequestedPriority)
{
    WorkerRecord record;
    CWinThread* pThread = AfxBeginThread(RecordWorker, &record, THREAD_PRIORITY_BELOW_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(nullptr, pThread);
    pThread->m_bAutoDelete = FALSE;
    // The priority is read and changed while the thread is still suspended, so the worker cannot
    // end in between.
    EXPECT_EQ(THREAD_PRIORITY_BELOW_NORMAL, pThread->GetThreadPriority());
    EXPECT_TRUE(pThread->SetThreadPriority(THREAD_PRIORITY_ABOVE_NORMAL));
    EXPECT_EQ(THREAD_PRIORITY_ABOVE_NORMAL, pThread->GetThreadPriority());
    pThread->ResumeThread();
    ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(pThread->m_hThread, 5000));
    delete pThread;
}

TEST(ThreadTest, ThreadWithoutAnApplicationHasNoThreadObject)
{
    // Holds as long as no application object is alive: the other tests keep theirs as locals,
    // which are gone when they return.
    ASSERT_EQ(nullptr, AfxGetApp());
    EXPECT_EQ(nullptr, AfxGetThread());
    EXPECT_EQ(nullptr, AfxGetMainWnd());
    EXPECT_EQ(::GetModuleHandleW(nullptr), AfxGetInstanceHandle());
}

class TestApp : public CWinApp {
public:
    TestApp() : CWinApp(L"MfcLayerTest") {}
    int exitCalls = 0;
    int ExitInstance() override
    {
        ++exitCalls;
        // The base returns 0 here, so Run is expected to give 0 + 40 = 40. That number shows that
        // the override ran and that its result was passed on.
        return CWinApp::ExitInstance() + 40;
    }
};

TEST(ThreadTest, ApplicationIsTheThreadObjectOfItsThread)
{
    TestApp app;
    EXPECT_EQ(&app, AfxGetApp());
    EXPECT_EQ(&app, AfxGetThread());
    EXPECT_STREQ(L"MfcLayerTest", app.m_pszAppName);

    CWnd main;
    ASSERT_TRUE(main.CreateEx(0, nullptr, L"main", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    app.m_pMainWnd = &main;
    EXPECT_EQ(&main, AfxGetMainWnd());
    // The window is declared after the application and so is destroyed first. Without this reset
    // the application would still name it as its main window at that moment, and losing the main
    // window is what ends a message loop.
    app.m_pMainWnd = nullptr;
}

TEST(ThreadTest, RunEndsWithExitInstanceWhenThereIsNoMainWindow)
{
    TestApp app;
    EXPECT_EQ(40, app.Run());
    EXPECT_EQ(1, app.exitCalls);
}

TEST(ThreadTest, RunEndsWhenTheMainWindowIsDestroyed)
{
    TestApp app;
    CWnd main;
    ASSERT_TRUE(main.CreateEx(0, nullptr, L"main", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    app.m_pMainWnd = &main;
    // Posted, not sent: the message has to wait in the queue until the loop in Run takes it out.
    main.PostMessage(WM_CLOSE);  // the default handling destroys the window
    EXPECT_EQ(40, app.Run());
    EXPECT_EQ(nullptr, app.m_pMainWnd);
    EXPECT_EQ(nullptr, main.m_hWnd);
}

TEST(ThreadTest, ProfileSettingsLiveUnderTheRegistryKeyAndApplicationName)
{
    // Removed before and after the test, since values left by an aborted run would hide the
    // defaults checked first.
    const wchar_t kRoot[] = L"Software\\VexanorMfcTest";
    ::RegDeleteTreeW(HKEY_CURRENT_USER, kRoot);
    {
        TestApp app;
        // Has to come before the profile calls, which use an INI file until a registry key is set.
        app.SetRegistryKey(L"VexanorMfcTest");
        EXPECT_EQ(5u, app.GetProfileInt(L"Config", L"Count", 5)) << "missing entries answer the default";
        EXPECT_EQ(CString(L"none"), app.GetProfileString(L"Config", L"Name", L"none"));

        EXPECT_TRUE(app.WriteProfileInt(L"Config", L"Count", 42));
        EXPECT_TRUE(app.WriteProfileString(L"Config", L"Name", L"下载目录"));
        EXPECT_EQ(42u, app.GetProfileInt(L"Config", L"Count", 0));
        EXPECT_EQ(CString(L"下载目录"), app.GetProfileString(L"Config", L"Name"));

        DWORD value = 0;
        DWORD size = sizeof(value);
        // Reads past the class straight from the registry, to pin the layout: registry key,
        // application name and section form the path, and the entry is a DWORD value in it.
        EXPECT_EQ(ERROR_SUCCESS, ::RegGetValueW(HKEY_CURRENT_USER, L"Software\\VexanorMfcTest\\MfcLayerTest\\Config",
                                                L"Count", RRF_RT_REG_DWORD, nullptr, &value, &size));
        EXPECT_EQ(42u, value);

        // A null value deletes the entry, and a null entry name, two lines further on, deletes the
        // whole section. Count then answers its default 7 again instead of 42.
        EXPECT_TRUE(app.WriteProfileString(L"Config", L"Name", nullptr));
        EXPECT_EQ(CString(L"gone"), app.GetProfileString(L"Config", L"Name", L"gone"));
        EXPECT_TRUE(app.WriteProfileString(L"Config", nullptr, nullptr));
        EXPECT_EQ(7u, app.GetProfileInt(L"Config", L"Count", 7));
    }
    ::RegDeleteTreeW(HKEY_CURRENT_USER, kRoot);
}

}  // namespace
