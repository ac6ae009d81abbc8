/*
 * Start launches a child process with a pipe as its standard input and keeps the write end and the
 * process handle, which End uses to signal the child and wait for it.
 */
#include "Companion.h"

#include <vector>

namespace VxXl {

namespace {
constexpr DWORD kEndTimeoutMs = 5000;
}

bool Companion::Start(const std::wstring& path) {
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!::CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return false;
    // Closes the parent's copy of the read end on every return; the child keeps the one it
    // inherited.
    VxNet::OwnedHandle childEnd(readEnd);
    m_pipe.Reset(writeEnd);
    ::SetHandleInformation(m_pipe.Get(), HANDLE_FLAG_INHERIT, 0);  // only the child's end is passed on

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childEnd.Get();
    std::wstring command = L"\"" + path + L"\" --engine " + std::to_wstring(::GetCurrentProcessId());
    // CreateProcessW may write into its command line, so it gets a mutable, terminated copy.
    std::vector<wchar_t> line(command.begin(), command.end());
    line.push_back(L'\0');
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(path.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                          &startup, &process)) {
        m_pipe.Reset();
        return false;
    }
    ::CloseHandle(process.hThread);
    m_process.Reset(process.hProcess);
    m_processId = process.dwProcessId;
    return true;
}

void Companion::End() {
    // Must precede the wait: the child's input ends only once this handle closes.
    m_pipe.Reset();
    if (!m_process) return;
    if (::WaitForSingleObject(m_process.Get(), kEndTimeoutMs) != WAIT_OBJECT_0) ::TerminateProcess(m_process.Get(), 1);
    m_process.Reset();
    m_processId = 0;
}

}  // namespace VxXl
