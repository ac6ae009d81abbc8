/*
 * Registers this process with a crash server over a named pipe, then requests dumps through events
 * the server hands back. Registration gives the server the addresses of fields inside this object,
 * so a dump request only fills those fields and signals; it needs no pipe. Register must succeed
 * before RequestDump, and the object must stay alive while the server may read it. RequestUpload
 * needs no registration and makes its own connection.
 */
#include "CrashServerClient.h"

#include <cstring>

namespace {

constexpr DWORD kPipeAccess = FILE_READ_DATA | FILE_WRITE_DATA | FILE_WRITE_ATTRIBUTES;
// At identification level the server can learn who the client is but cannot act in its name.
constexpr DWORD kPipeFlags = SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION;
constexpr int kConnectAttempts = 2;
constexpr DWORD kPipeBusyWaitMs = 2000;

void CloseIfSet(HANDLE& handle)
{
    if (handle != nullptr) ::CloseHandle(handle);
    handle = nullptr;
}

HANDLE AsHandle(uintptr_t word) { return reinterpret_cast<HANDLE>(word); }

}  // namespace

CrashServerClient::CrashServerClient(const wchar_t* pipeName, int dumpType, const CustomClientInfo* customInfo)
    : m_pipeName(pipeName ? pipeName : L""), m_dumpType(dumpType)
{
    if (customInfo) m_customInfo = *customInfo;
}

CrashServerClient::CrashServerClient(HANDLE pipe, int dumpType, const CustomClientInfo* customInfo)
    : m_pipe(pipe), m_dumpType(dumpType)
{
    if (customInfo) m_customInfo = *customInfo;
}

CrashServerClient::~CrashServerClient()
{
    CloseIfSet(m_dumpRequestEvent);
    CloseIfSet(m_dumpGeneratedEvent);
    CloseIfSet(m_serverAlive);
}

HANDLE CrashServerClient::OpenPipe(const wchar_t* pipeName)
{
    // Only a busy pipe earns another try, after waiting up to 2000 ms for a free instance; a
    // missing pipe or any other error ends the loop at once.
    for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
        HANDLE pipe = ::CreateFileW(pipeName, kPipeAccess, 0, nullptr, OPEN_EXISTING, kPipeFlags, nullptr);
        if (pipe != INVALID_HANDLE_VALUE) {
            // TransactNamedPipe in SendRegistration fails unless the handle reads in message mode.
            DWORD mode = PIPE_READMODE_MESSAGE;
            if (::SetNamedPipeHandleState(pipe, &mode, nullptr, nullptr)) return pipe;
            ::CloseHandle(pipe);
            return nullptr;
        }
        if (::GetLastError() != ERROR_PIPE_BUSY || !::WaitNamedPipeW(pipeName, kPipeBusyWaitMs)) return nullptr;
    }
    return nullptr;
}

HANDLE CrashServerClient::Connect()
{
    // A client built on a handle has no name to fall back on, so after its one connection Connect
    // returns null.
    if (m_pipe != nullptr) {
        HANDLE given = m_pipe;  // a given pipe serves once
        m_pipe = nullptr;
        return given;
    }
    return m_pipeName.empty() ? nullptr : OpenPipe(m_pipeName.c_str());
}

BOOL CrashServerClient::Register()
{
    if (IsRegistered()) return TRUE;
    HANDLE pipe = Connect();
    if (pipe == nullptr) return FALSE;
    const BOOL registered = SendRegistration(pipe);
    ::CloseHandle(pipe);
    return registered;
}

BOOL CrashServerClient::SendRegistration(HANDLE pipe)
{
    CrashPipeMessage request{};
    request.tag = kPipeRegister;
    request.id = ::GetCurrentProcessId();
    request.dumpType = static_cast<uint32_t>(m_dumpType);
    request.threadIdAddress = reinterpret_cast<uintptr_t>(&m_threadId);
    request.exceptionPointersAddress = reinterpret_cast<uintptr_t>(&m_exceptionPointers);
    request.assertionAddress = reinterpret_cast<uintptr_t>(&m_assertion);
    request.customInfoEntries = reinterpret_cast<uintptr_t>(m_customInfo.entries);
    request.customInfoCount = m_customInfo.count;
    CrashPipeMessage answer{};
    DWORD read = 0;
    if (!::TransactNamedPipe(pipe, &request, sizeof(request), &answer, sizeof(answer), &read, nullptr) ||
        read != sizeof(answer))
        return FALSE;
    if (answer.tag != kPipeRegistered || answer.id == 0 || answer.dumpRequestEvent == 0 ||
        answer.dumpGeneratedEvent == 0 || answer.serverAliveHandle == 0)
        return FALSE;
    CrashPipeMessage acknowledgement{};
    acknowledgement.tag = kPipeAcknowledge;
    DWORD written = 0;
    if (!::WriteFile(pipe, &acknowledgement, sizeof(acknowledgement), &written, nullptr) || written != sizeof(acknowledgement))
        return FALSE;
    // Stored only once the acknowledgement is out: a nonzero m_clientId makes IsRegistered true,
    // so a failed handshake leaves the client unregistered.
    m_dumpRequestEvent = AsHandle(answer.dumpRequestEvent);
    m_dumpGeneratedEvent = AsHandle(answer.dumpGeneratedEvent);
    m_serverAlive = AsHandle(answer.serverAliveHandle);
    m_clientId = static_cast<int>(answer.id);
    return TRUE;
}

BOOL CrashServerClient::RequestDump(EXCEPTION_POINTERS* exceptionPointers, const AssertionRecord* assertion)
{
    if (!IsRegistered()) return FALSE;
    // The server reads these fields once signalled, so they must be complete before SignalAndWait.
    // Without an assertion the record is zeroed, or an earlier one would reappear.
    m_exceptionPointers = exceptionPointers;
    m_threadId = ::GetCurrentThreadId();
    if (assertion) m_assertion = *assertion;
    else std::memset(&m_assertion, 0, sizeof(m_assertion));
    return SignalAndWait();
}

BOOL CrashServerClient::RequestDump(EXCEPTION_POINTERS* exceptionPointers) { return RequestDump(exceptionPointers, nullptr); }

BOOL CrashServerClient::RequestDump(const AssertionRecord* assertion) { return RequestDump(nullptr, assertion); }

// The reset comes first to drop a late signal from a request that timed out; after SetEvent it
// could erase the new answer. Only index 0 counts as a dump: m_serverAlive firing first gives
// WAIT_OBJECT_0 + 1, which is FALSE, as is a timeout.
BOOL CrashServerClient::SignalAndWait()
{
    ::ResetEvent(m_dumpGeneratedEvent);
    ::SetEvent(m_dumpRequestEvent);
    const HANDLE waits[] = {m_dumpGeneratedEvent, m_serverAlive};
    return ::WaitForMultipleObjects(2, waits, FALSE, m_dumpWaitMs) == WAIT_OBJECT_0;
}

BOOL CrashServerClient::RequestUpload(DWORD crashId)
{
    HANDLE pipe = Connect();
    if (pipe == nullptr) return FALSE;
    CrashPipeMessage message{};
    message.tag = kPipeUpload;
    message.id = crashId;
    DWORD written = 0;
    const BOOL sent = ::WriteFile(pipe, &message, sizeof(message), &written, nullptr) && written == sizeof(message);
    ::CloseHandle(pipe);
    return sent;
}

HANDLE CrashServerClient::DuplicatePipeToClient(const wchar_t* pipeName, HANDLE process)
{
    HANDLE pipe = OpenPipe(pipeName);
    if (pipe == nullptr) return INVALID_HANDLE_VALUE;
    HANDLE duplicate = nullptr;
    // DUPLICATE_CLOSE_SOURCE closes the local handle even when the duplication fails, so neither
    // path closes it here. The returned value is valid only inside the target process.
    if (!::DuplicateHandle(::GetCurrentProcess(), pipe, process, &duplicate, 0, FALSE,
                           DUPLICATE_CLOSE_SOURCE | DUPLICATE_SAME_ACCESS))
        return INVALID_HANDLE_VALUE;
    return duplicate;
}
