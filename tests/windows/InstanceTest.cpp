// The single-instance hand-over from the writer's side: the record a second start leaves in the
// shared mapping, the broadcast that announces it, and a real second process handing its path
// to the running main window.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "DuiInstanceMessage.h"
#include "WindowTestKit.h"

using namespace WindowTest;

namespace {

// The names other programs know the hand-over by, spelled out rather than taken from the code.
constexpr wchar_t kMappingName[] = L"DF034858-1608-4147-0604-4A0CD86F6C9F";
constexpr DWORD kMappingSize = 41768;
constexpr wchar_t kMessageName[] = L"##DUILOOM_APPLICATION##";
constexpr size_t kRecordSize = 20884;
constexpr BYTE kStaleByte = 0xAB;
constexpr wchar_t kAppMutex[] = L"VexanorWindowsTest";  // the fixture skin's "appMutex"
constexpr UINT kAppID = 11161;

const wchar_t kMainXml[] = L"<dlg width='200' height='120'><base/><body/></dlg>";

// Holds the mapping the way a receiver would (so it outlives the writer's call), filled with
// stale bytes so that every byte the writer leaves can be told apart.
class MappingProbe {
public:
    explicit MappingProbe(DWORD dwSize = kMappingSize)
    {
        m_hMapping = ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, dwSize, kMappingName);
        m_pView = static_cast<BYTE*>(::MapViewOfFile(m_hMapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
        if (m_pView != nullptr) memset(m_pView, kStaleByte, dwSize);
        m_dwSize = dwSize;
    }
    ~MappingProbe()
    {
        if (m_pView != nullptr) ::UnmapViewOfFile(m_pView);
        if (m_hMapping != nullptr) ::CloseHandle(m_hMapping);
    }
    MappingProbe(const MappingProbe&) = delete;
    MappingProbe& operator=(const MappingProbe&) = delete;

    bool IsReady() const { return m_pView != nullptr; }
    const BYTE* Bytes() const { return m_pView; }
    bool IsUntouched() const
    {
        for (DWORD i = 0; i < m_dwSize; ++i) {
            if (m_pView[i] != kStaleByte) return false;
        }
        return true;
    }

private:
    HANDLE m_hMapping = nullptr;
    BYTE* m_pView = nullptr;
    DWORD m_dwSize = 0;
};

// The record as the layout table gives it, built byte by byte.
std::vector<BYTE> ExpectedRecord(const std::wstring& key, uint32_t uMsg, uint32_t uWParam, int32_t nLParam,
                                 const std::wstring& text)
{
    std::vector<BYTE> bytes(kRecordSize, 0);
    memcpy(&bytes[0], key.data(), key.size() * 2);
    const int32_t nControlID = 100;
    memcpy(&bytes[256], &nControlID, 4);
    memcpy(&bytes[388], &uMsg, 4);
    memcpy(&bytes[392], &uWParam, 4);
    memcpy(&bytes[396], &nLParam, 4);
    memcpy(&bytes[400], text.data(), text.size() * 2);
    return bytes;
}

// A plain top-level window of another kind: it sees the registered message, reads the record
// through the mapping's name while the writer is still waiting for its answer, and answers as
// told (1 is what a running instance that took the record answers).
class BroadcastListener {
public:
    explicit BroadcastListener(LRESULT answer = 0) : m_answer(answer)
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &BroadcastListener::WindowProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"VxInstanceListener";
        ::RegisterClassW(&wc);
        s_pListener = this;
        m_hWnd = ::CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance,
                                   nullptr);
    }
    ~BroadcastListener()
    {
        ::DestroyWindow(m_hWnd);
        s_pListener = nullptr;
    }
    BroadcastListener(const BroadcastListener&) = delete;
    BroadcastListener& operator=(const BroadcastListener&) = delete;

    struct Seen {
        WPARAM wParam;
        LPARAM lParam;
        std::wstring text;  // read from the mapping during the message
    };
    std::vector<Seen> seen;

private:
    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
    {
        static const UINT kMessage = ::RegisterWindowMessageW(kMessageName);
        if (uMsg == kMessage && s_pListener != nullptr) {
            s_pListener->seen.push_back({wParam, lParam, ReadText()});
            return s_pListener->m_answer;
        }
        return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
    }
    static std::wstring ReadText()
    {
        HANDLE hMapping = ::OpenFileMappingW(FILE_MAP_READ, FALSE, kMappingName);
        if (hMapping == nullptr) return L"(no mapping)";
        const auto* pView = static_cast<const BYTE*>(::MapViewOfFile(hMapping, FILE_MAP_READ, 0, 0, 0));
        std::wstring text = pView != nullptr ? reinterpret_cast<const wchar_t*>(pView + 400) : L"(no view)";
        if (pView != nullptr) ::UnmapViewOfFile(pView);
        ::CloseHandle(hMapping);
        return text;
    }

    LRESULT m_answer;
    HWND m_hWnd = nullptr;
    static inline BroadcastListener* s_pListener = nullptr;
};

class InstanceTest : public ::testing::Test {
protected:
    // The running instance: its main window takes the hand-over and reports what it forwards.
    void OpenMainWindow()
    {
        pMain = OpenDialog(kMainXml);
        pMain->ShowWindow(SW_HIDE);
        windowServices.pMainDialog = pMain.get();
        controlServices.onBroadcast = [](RecordingControlServices::Broadcast& broadcast) {
            broadcast.strText = reinterpret_cast<const DuiInstanceMessage*>(broadcast.lParam)->wszText;
        };
    }

    Framework framework;
    RecordingWindowServices windowServices;
    RecordingControlServices controlServices;
    std::unique_ptr<CDlgBase> pMain;
};

TEST_F(InstanceTest, RecordIsWrittenZeroFilledInItsSharedLayout)
{
    struct Case {
        const char* pszWhat;
        std::wstring key;
        UINT uMsg;
        WPARAM wParam;
        LPARAM lParam;
        std::wstring text;
    };
    const Case cases[] = {
        {"hand-over of a second start", kAppMutex, 0, kAppID, 1, L"C:\\Program Files\\Vexanor\\Vexanor.exe"},
        {"empty text", kAppMutex, 7, 42, -3, L""},
        {"longest key and text", std::wstring(127, L'k'), 1, 2, 3, std::wstring(10239, L'文')},
    };
    BroadcastListener taker(1);  // takes it at once, so the writer stops asking
    for (const Case& c : cases) {
        MappingProbe probe;
        ASSERT_TRUE(probe.IsReady());
        EXPECT_TRUE(framework->NotifyRunningInstance(c.uMsg, c.wParam, c.lParam, c.key.c_str(), c.text.c_str()))
            << c.pszWhat;
        const std::vector<BYTE> expected = ExpectedRecord(c.key, static_cast<uint32_t>(c.uMsg),
                                                          static_cast<uint32_t>(c.wParam),
                                                          static_cast<int32_t>(c.lParam), c.text);
        EXPECT_EQ(0, memcmp(expected.data(), probe.Bytes(), kRecordSize)) << c.pszWhat;
        bool bRestUntouched = true;
        for (DWORD i = kRecordSize; i < kMappingSize; ++i) bRestUntouched = bRestUntouched && probe.Bytes()[i] == kStaleByte;
        EXPECT_TRUE(bRestUntouched) << c.pszWhat << ": only the first record is written";
    }
}

TEST_F(InstanceTest, KeyOrTextTooLongForTheRecordIsRefusedWithNothingWrittenOrSent)
{
    OpenMainWindow();
    struct Case {
        const char* pszWhat;
        std::wstring key;
        std::wstring text;
    };
    const Case cases[] = {
        {"key of 128 characters", std::wstring(128, L'k'), L"C:\\Vexanor.exe"},
        {"text of 10,240 characters", kAppMutex, std::wstring(10240, L't')},
    };
    for (const Case& c : cases) {
        MappingProbe probe;
        ASSERT_TRUE(probe.IsReady());
        EXPECT_FALSE(framework->NotifyRunningInstance(0, kAppID, 1, c.key.c_str(), c.text.c_str())) << c.pszWhat;
        EXPECT_TRUE(probe.IsUntouched()) << c.pszWhat;
        EXPECT_TRUE(controlServices.broadcasts.empty()) << c.pszWhat;
    }
}

TEST_F(InstanceTest, MappingTooSmallForTheRecordIsNotWrittenPast)
{
    OpenMainWindow();
    MappingProbe probe(4096);  // someone else's block of that name, made first
    ASSERT_TRUE(probe.IsReady());
    EXPECT_FALSE(framework->NotifyRunningInstance(0, kAppID, 1, kAppMutex, L"C:\\Vexanor.exe"));
    EXPECT_TRUE(probe.IsUntouched());
    EXPECT_TRUE(controlServices.broadcasts.empty());
}

// Every round reaches every top-level window with the application id; the writer asks again
// only while no window has taken the record, and still succeeds when none ever does.
TEST_F(InstanceTest, RegisteredMessageIsAnnouncedUntilAWindowTakesItWhileTheRecordIsReadable)
{
    struct Case {
        const char* pszWhat;
        LRESULT answer;
        bool bAskedAgain;
    };
    const Case cases[] = {
        {"taken at once", 1, false},
        {"never taken", 0, true},
    };
    for (const Case& c : cases) {
        BroadcastListener listener(c.answer);
        EXPECT_TRUE(framework->NotifyRunningInstance(0, kAppID, 1, kAppMutex, L"C:\\Vexanor\\Vexanor.exe"))
            << c.pszWhat;
        ASSERT_FALSE(listener.seen.empty()) << c.pszWhat;
        if (c.bAskedAgain) {
            EXPECT_GE(listener.seen.size(), 2u) << c.pszWhat;
        } else {
            EXPECT_EQ(1u, listener.seen.size()) << c.pszWhat;
        }
        for (const BroadcastListener::Seen& seen : listener.seen) {
            EXPECT_EQ(static_cast<WPARAM>(kAppID), seen.wParam) << c.pszWhat;
            EXPECT_EQ(0, seen.lParam) << c.pszWhat;
            EXPECT_EQ(L"C:\\Vexanor\\Vexanor.exe", seen.text) << c.pszWhat;
        }
    }
}

// ---- Two processes ------------------------------------------------------------------------------

// Starts a program; its process handle, null when it cannot start.
HANDLE StartProcess(const std::wstring& commandLine)
{
    std::vector<wchar_t> buffer(commandLine.begin(), commandLine.end());
    buffer.push_back(L'\0');
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        return nullptr;
    }
    ::CloseHandle(process.hThread);
    return process.hProcess;
}

// Waits for a started program to end while this thread goes on answering messages (the
// hand-over comes in as a message sent from the other process); answers its exit code, or -1.
// The handle is closed.
int WaitPumping(HANDLE hProcess)
{
    if (hProcess == nullptr) return -1;
    for (;;) {
        const DWORD dwWait = ::MsgWaitForMultipleObjects(1, &hProcess, FALSE, 30000, QS_ALLINPUT);
        if (dwWait != WAIT_OBJECT_0 + 1) break;
        VxTest::PumpPending();
    }
    DWORD dwExit = static_cast<DWORD>(-1);
    if (::WaitForSingleObject(hProcess, 0) != WAIT_OBJECT_0 || !::GetExitCodeProcess(hProcess, &dwExit)) {
        ::TerminateProcess(hProcess, 99);
        dwExit = static_cast<DWORD>(-1);
    }
    ::CloseHandle(hProcess);
    return static_cast<int>(dwExit);
}

int RunPumping(const std::wstring& commandLine) { return WaitPumping(StartProcess(commandLine)); }

// An owned named mutex, as the running instance holds it.
class HeldMutex {
public:
    explicit HeldMutex(const std::wstring& name) : m_hMutex(::CreateMutexW(nullptr, TRUE, (L"Global\\" + name).c_str())) {}
    ~HeldMutex()
    {
        if (m_hMutex == nullptr) return;
        ::ReleaseMutex(m_hMutex);
        ::CloseHandle(m_hMutex);
    }
    HeldMutex(const HeldMutex&) = delete;
    HeldMutex& operator=(const HeldMutex&) = delete;

private:
    HANDLE m_hMutex;
};

TEST_F(InstanceTest, SecondStartHandsItsPathToTheRunningMainWindowOnlyForTheSameApplicationAndMutex)
{
    enum : int { FIRST_INSTANCE = 0, HANDED_OVER = 2 };
    OpenMainWindow();
    const std::wstring writer = VxTest::ExeDir() + L"\\vx_instance_writer.exe";
    struct Case {
        const char* pszWhat;
        const wchar_t* pszHeldMutex;  // held by this process, the running instance
        const wchar_t* pszArguments;  // application id [, appMutex in place of the skin's]
        int nExit;
        bool bTaken;
    };
    const Case cases[] = {
        {"same application", kAppMutex, L"11161", HANDED_OVER, true},
        {"another application id", kAppMutex, L"11162", HANDED_OVER, false},
        {"another appMutex", L"VexanorOtherTest", L"11161 VexanorOtherTest", HANDED_OVER, false},
        {"nothing running under its mutex", kAppMutex, L"11161 VexanorFreeTest", FIRST_INSTANCE, false},
    };
    for (const Case& c : cases) {
        controlServices.broadcasts.clear();
        HeldMutex mutex(c.pszHeldMutex);
        const std::wstring commandLine = L"\"" + writer + L"\" \"" + std::wstring(FixtureFolder().GetString()) +
                                         L"\" " + c.pszArguments;
        EXPECT_EQ(c.nExit, RunPumping(commandLine)) << c.pszWhat;
        if (!c.bTaken) {
            EXPECT_TRUE(controlServices.broadcasts.empty()) << c.pszWhat;
            continue;
        }
        ASSERT_EQ(1u, controlServices.broadcasts.size()) << c.pszWhat;
        const RecordingControlServices::Broadcast& broadcast = controlServices.broadcasts[0];
        EXPECT_EQ(100u, broadcast.uID);
        EXPECT_EQ(CString(), broadcast.strName);
        EXPECT_EQ(0u, broadcast.uMsg);
        EXPECT_EQ(static_cast<WPARAM>(kAppID), broadcast.wParam);
        EXPECT_EQ(CString(writer.c_str()), broadcast.strText);
    }
}

// A window on a thread of its own that counts the announcements it sees (answering 0, as any
// other program would), so the test thread can stay busy until the writer has asked again.
class CountingListenerThread {
public:
    explicit CountingListenerThread(LONG nSignalAt)
        : m_nSignalAt(nSignalAt),
          m_hReady(::CreateEventW(nullptr, TRUE, FALSE, nullptr)),
          m_hReached(::CreateEventW(nullptr, TRUE, FALSE, nullptr))
    {
        m_hThread = ::CreateThread(nullptr, 0, &CountingListenerThread::Run, this, 0, &m_dwThreadId);
        if (m_hThread != nullptr) ::WaitForSingleObject(m_hReady, 10000);
    }
    ~CountingListenerThread()
    {
        if (m_hThread != nullptr) {
            ::PostThreadMessageW(m_dwThreadId, WM_QUIT, 0, 0);
            ::WaitForSingleObject(m_hThread, 10000);
            ::CloseHandle(m_hThread);
        }
        ::CloseHandle(m_hReady);
        ::CloseHandle(m_hReached);
    }
    CountingListenerThread(const CountingListenerThread&) = delete;
    CountingListenerThread& operator=(const CountingListenerThread&) = delete;

    bool WaitUntilReached(DWORD dwBoundMs) const { return ::WaitForSingleObject(m_hReached, dwBoundMs) == WAIT_OBJECT_0; }

private:
    static DWORD WINAPI Run(void* pParam)
    {
        auto* pSelf = static_cast<CountingListenerThread*>(pParam);
        WNDCLASSW wc{};
        wc.lpfnWndProc = &CountingListenerThread::WindowProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"VxInstanceCounter";
        ::RegisterClassW(&wc);
        HWND hWnd = ::CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                      wc.hInstance, nullptr);
        ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pSelf));
        ::SetEvent(pSelf->m_hReady);
        MSG msg;
        while (::GetMessageW(&msg, nullptr, 0, 0) > 0) ::DispatchMessageW(&msg);
        ::DestroyWindow(hWnd);
        return 0;
    }
    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
    {
        static const UINT kMessage = ::RegisterWindowMessageW(kMessageName);
        auto* pSelf = reinterpret_cast<CountingListenerThread*>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA));
        if (uMsg == kMessage && pSelf != nullptr) {
            if (::InterlockedIncrement(&pSelf->m_nSeen) >= pSelf->m_nSignalAt) ::SetEvent(pSelf->m_hReached);
            return 0;
        }
        return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
    }

    const LONG m_nSignalAt;
    LONG m_nSeen = 0;
    HANDLE m_hReady;
    HANDLE m_hReached;
    HANDLE m_hThread = nullptr;
    DWORD m_dwThreadId = 0;
};

// The running instance's thread is busy (it looks at no message) until the writer has announced
// a second time, so it misses the first announcement's answer time; once free, it still takes the
// hand-over, and the writer learns that it did.
TEST_F(InstanceTest, ARunningInstanceTooBusyForTheFirstAnnouncementStillGetsTheHandOver)
{
    enum : int { HANDED_OVER = 2 };
    OpenMainWindow();
    CountingListenerThread listener(2);
    HeldMutex mutex(kAppMutex);
    const std::wstring writer = VxTest::ExeDir() + L"\\vx_instance_writer.exe";
    HANDLE hWriter = StartProcess(L"\"" + writer + L"\" \"" + std::wstring(FixtureFolder().GetString()) + L"\" 11161");
    ASSERT_NE(hWriter, nullptr);
    EXPECT_TRUE(listener.WaitUntilReached(10000)) << "the writer announced only once";
    EXPECT_EQ(HANDED_OVER, WaitPumping(hWriter));
    ASSERT_FALSE(controlServices.broadcasts.empty()) << "the hand-over was lost";
    // A late answer to an announcement that had timed out is a second, identical hand-over.
    for (const RecordingControlServices::Broadcast& broadcast : controlServices.broadcasts) {
        EXPECT_EQ(100u, broadcast.uID);
        EXPECT_EQ(static_cast<WPARAM>(kAppID), broadcast.wParam);
        EXPECT_EQ(CString(writer.c_str()), broadcast.strText);
    }
}

}  // namespace
