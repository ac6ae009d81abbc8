// Another process of the running test program that holds something (a lock, an open file)
// until its parent lets it go: the parent starts a disabled test of its own program by name,
// with an order in its environment; the child test holds what the order says, says it is
// ready and waits to be let go.
//
//     VxTest::HoldingChild child(L"Suite.DISABLED_ChildHolds", L"1");
//     ASSERT_TRUE(child.Holding());   ... the parent's test ...   child.LetGo();
//
//     TEST(Suite, DISABLED_ChildHolds) {      // the child
//         if (!VxTest::HoldingChild::IsChild()) GTEST_SKIP();
//         ... take what HoldingChild::Order() names ...
//         VxTest::HoldingChild::ReadyAndWait();
//         ... let go ...
//     }
#pragma once

#include <windows.h>

#include <string>

namespace VxTest {

class HoldingChild {
public:
    // How long a parent waits for its child to be ready or to end: far beyond a start.
    static constexpr DWORD kWaitMs = 20000;

    HoldingChild(const wchar_t* testName, const std::wstring& order)
    {
        const DWORD self = ::GetCurrentProcessId();
        m_ready = ::CreateEventW(nullptr, TRUE, FALSE, EventName(L"Ready", self).c_str());
        m_letGo = ::CreateEventW(nullptr, TRUE, FALSE, EventName(L"LetGo", self).c_str());
        ::SetEnvironmentVariableW(kOrderVariable, (std::to_wstring(self) + L" " + order).c_str());
        wchar_t folder[MAX_PATH] = {};
        ::GetTempPathW(MAX_PATH, folder);
        m_outputPath = std::wstring(folder) + L"vx-holding-child-" + std::to_wstring(self) + L".txt";
        SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
        HANDLE output = ::CreateFileW(m_outputPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                      CREATE_ALWAYS, 0, nullptr);
        m_started = StartOwnTest(testName, output, m_child);
        ::SetEnvironmentVariableW(kOrderVariable, nullptr);
        if (output != INVALID_HANDLE_VALUE) ::CloseHandle(output);
        if (!m_started) return;
        HANDLE either[] = {m_ready, m_child.hProcess};
        m_holding = ::WaitForMultipleObjects(2, either, FALSE, kWaitMs) == WAIT_OBJECT_0;
    }
    ~HoldingChild()
    {
        LetGo();
        ::CloseHandle(m_ready);
        ::CloseHandle(m_letGo);
        ::DeleteFileW(m_outputPath.c_str());
    }
    HoldingChild(const HoldingChild&) = delete;
    HoldingChild& operator=(const HoldingChild&) = delete;

    // Ready and holding what it was asked to hold.
    bool Holding() const { return m_holding; }
    // Lets it go on without waiting for its end.
    void Start() { ::SetEvent(m_letGo); }
    // Lets go and waits for the end; the child's exit code.
    DWORD LetGo()
    {
        if (!m_started) return m_exitCode;
        ::SetEvent(m_letGo);
        if (::WaitForSingleObject(m_child.hProcess, kWaitMs) != WAIT_OBJECT_0) ::TerminateProcess(m_child.hProcess, 9);
        ::GetExitCodeProcess(m_child.hProcess, &m_exitCode);
        ::CloseHandle(m_child.hThread);
        ::CloseHandle(m_child.hProcess);
        m_started = false;
        return m_exitCode;
    }
    // What the child printed so far.
    std::string Printed() const
    {
        std::string printed;
        HANDLE file = ::CreateFileW(m_outputPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return printed;
        char buffer[4096];
        DWORD read = 0;
        while (::ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0) printed.append(buffer, read);
        ::CloseHandle(file);
        return printed;
    }

    // Starts a test of this program by name in a new process whose output goes to `output`
    // (inheritable); the process's handles are the caller's to close.
    static bool StartOwnTest(const wchar_t* testName, HANDLE output, PROCESS_INFORMATION& child)
    {
        wchar_t program[MAX_PATH] = {};
        ::GetModuleFileNameW(nullptr, program, MAX_PATH);
        std::wstring command = L"\"" + std::wstring(program) + L"\" --gtest_filter=" + testName +
                               L" --gtest_also_run_disabled_tests";
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = output;
        startup.hStdError = output;
        return ::CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &child) !=
               FALSE;
    }

    // ---- In the child ------------------------------------------------------------------------
    static bool IsChild() { return ::GetEnvironmentVariableW(kOrderVariable, nullptr, 0) > 0; }
    // The order its parent gave, after the parent's id.
    static std::wstring Order()
    {
        wchar_t variable[1024] = {};
        ::GetEnvironmentVariableW(kOrderVariable, variable, 1024);
        const std::wstring text = variable;
        const size_t space = text.find(L' ');
        return space == std::wstring::npos ? std::wstring() : text.substr(space + 1);
    }
    // Says it holds, then waits until its parent lets it go.
    static void ReadyAndWait()
    {
        const DWORD parent = static_cast<DWORD>(wcstoul(ParentText().c_str(), nullptr, 10));
        HANDLE ready = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, EventName(L"Ready", parent).c_str());
        HANDLE letGo = ::OpenEventW(SYNCHRONIZE, FALSE, EventName(L"LetGo", parent).c_str());
        if (ready) ::SetEvent(ready);
        if (letGo) ::WaitForSingleObject(letGo, INFINITE);
        if (ready) ::CloseHandle(ready);
        if (letGo) ::CloseHandle(letGo);
    }

private:
    static constexpr const wchar_t* kOrderVariable = L"VX_HOLDING_CHILD";

    static std::wstring EventName(const wchar_t* what, DWORD parent)
    {
        return std::wstring(L"VxHoldingChild") + what + L"-" + std::to_wstring(parent);
    }
    static std::wstring ParentText()
    {
        wchar_t variable[1024] = {};
        ::GetEnvironmentVariableW(kOrderVariable, variable, 1024);
        return variable;
    }

    HANDLE m_ready = nullptr;
    HANDLE m_letGo = nullptr;
    PROCESS_INFORMATION m_child{};
    bool m_started = false;
    bool m_holding = false;
    DWORD m_exitCode = ~0u;
    std::wstring m_outputPath;
};

}  // namespace VxTest
