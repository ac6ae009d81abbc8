// The out-of-process side of the crash handler: registers with a crash server over a named
// pipe, then asks it to write this process's dump (or to upload one).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "AssertionRecord.h"

// One pipe message. On i686 these are eleven 32-bit words (44 bytes); addresses and handles
// take the pointer's width elsewhere, so no address is cut.
#pragma pack(push, 4)
struct CrashPipeMessage {
    uint32_t tag;  // 1 register, 2 answer, 3 acknowledgement, 4 upload
    uint32_t id;   // process id in a request; client id in the answer and an upload
    uint32_t dumpType;
    uintptr_t threadIdAddress;
    uintptr_t exceptionPointersAddress;
    uintptr_t assertionAddress;
    uintptr_t customInfoEntries;
    uint32_t customInfoCount;
    uintptr_t dumpRequestEvent;
    uintptr_t dumpGeneratedEvent;
    uintptr_t serverAliveHandle;
};
#pragma pack(pop)
static_assert(sizeof(void*) != 4 || sizeof(CrashPipeMessage) == 44, "CrashPipeMessage layout");

enum { kPipeRegister = 1, kPipeRegistered = 2, kPipeAcknowledge = 3, kPipeUpload = 4 };

class CrashServerClient {
public:
    CrashServerClient(const wchar_t* pipeName, int dumpType, const CustomClientInfo* customInfo);
    CrashServerClient(HANDLE pipe, int dumpType, const CustomClientInfo* customInfo);
    ~CrashServerClient();
    CrashServerClient(const CrashServerClient&) = delete;
    CrashServerClient& operator=(const CrashServerClient&) = delete;

    BOOL Register();
    BOOL IsRegistered() const { return m_clientId != 0; }
    BOOL RequestDump(EXCEPTION_POINTERS* exceptionPointers, const AssertionRecord* assertion);
    BOOL RequestDump(EXCEPTION_POINTERS* exceptionPointers);
    BOOL RequestDump(const AssertionRecord* assertion);
    BOOL RequestUpload(DWORD crashId);
    // The server's pipe opened here and handed to another process; INVALID_HANDLE_VALUE on failure.
    static HANDLE DuplicatePipeToClient(const wchar_t* pipeName, HANDLE process);

    // How long a dump request waits for the server (15 s; tests shorten it).
    void SetDumpWaitMs(DWORD waitMs) { m_dumpWaitMs = waitMs; }

private:
    static HANDLE OpenPipe(const wchar_t* pipeName);
    HANDLE Connect();
    BOOL SendRegistration(HANDLE pipe);
    BOOL SignalAndWait();

    std::wstring m_pipeName;
    HANDLE m_pipe = nullptr;  // given once instead of the name; taken by Connect
    CustomClientInfo m_customInfo{nullptr, 0};
    int m_dumpType = 0;
    HANDLE m_dumpRequestEvent = nullptr;    // owned; from the server
    HANDLE m_dumpGeneratedEvent = nullptr;  // owned; from the server
    HANDLE m_serverAlive = nullptr;         // owned; from the server
    int m_clientId = 0;
    // Read by the server from this process's memory while it writes the dump.
    DWORD m_threadId = 0;
    EXCEPTION_POINTERS* m_exceptionPointers = nullptr;
    AssertionRecord m_assertion{};
    DWORD m_dumpWaitMs = 15000;
};
