// Catches what would end the process (unhandled exceptions, invalid runtime parameters, pure
// virtual calls), writes a minidump named by a fresh GUID into the dump folder and reports it
// through the dump callback. In-process dumps are written by a thread of our own, since the
// faulting thread's stack cannot be trusted; with a crash server the server writes them.
#pragma once

#include <windows.h>

#include <dbghelp.h>

#include <cstdint>
#include <string>
#include <vector>

#include "AssertionRecord.h"

class CrashServerClient;

class CrashDumpHandler {
public:
    // FALSE: no dump and no dump callback.
    using FilterCallback = bool (*)(void* context, EXCEPTION_POINTERS* exceptionPointers, AssertionRecord* assertion);
    // Its answer becomes the handler's.
    using MinidumpCallback = bool (*)(const wchar_t* dumpFolder, const wchar_t* dumpId, void* context,
                                      EXCEPTION_POINTERS* exceptionPointers, AssertionRecord* assertion, bool succeeded);
    enum HandlerType { kHandlerNone = 0, kHandlerException = 1, kHandlerInvalidParameter = 2, kHandlerPureCall = 4, kHandlerAll = 7 };

    CrashDumpHandler(const std::wstring& dumpFolder, FilterCallback filter, MinidumpCallback callback, void* context,
                     int handlerTypes);
    CrashDumpHandler(const std::wstring& dumpFolder, FilterCallback filter, MinidumpCallback callback, void* context,
                     int handlerTypes, MINIDUMP_TYPE dumpType, const wchar_t* pipeName, const CustomClientInfo* customInfo);
    CrashDumpHandler(const std::wstring& dumpFolder, FilterCallback filter, MinidumpCallback callback, void* context,
                     int handlerTypes, MINIDUMP_TYPE dumpType, HANDLE pipe, const CustomClientInfo* customInfo);
    CrashDumpHandler(const std::wstring& dumpFolder, FilterCallback filter, MinidumpCallback callback, void* context,
                     int handlerTypes, CrashServerClient* client);  // takes the client
    ~CrashDumpHandler();
    CrashDumpHandler(const CrashDumpHandler&) = delete;
    CrashDumpHandler& operator=(const CrashDumpHandler&) = delete;

    // A dump of the calling thread as it is now.
    bool WriteMinidump();
    bool WriteMinidumpForException(EXCEPTION_POINTERS* exceptionPointers);
    // One dump through a temporary handler that catches nothing.
    static bool WriteMinidump(const std::wstring& dumpFolder, MinidumpCallback callback, void* context);
    // A dump of another process's thread, as if it had hit a breakpoint.
    static bool WriteMinidumpForChild(HANDLE childProcess, DWORD childThreadId, const std::wstring& dumpFolder,
                                      MinidumpCallback callback, void* context);

    void RegisterAppMemory(void* address, size_t length);
    void UnregisterAppMemory(void* address);
    void SetDumpFolder(const std::wstring& dumpFolder);
    bool RequestUpload(DWORD crashId);

    const std::wstring& DumpFolder() const { return m_dumpFolder; }
    const std::wstring& DumpId() const { return m_dumpId; }
    const std::wstring& DumpPath() const { return m_dumpPath; }
    bool IsOutOfProcess() const { return m_client != nullptr; }

    // The text of a GUID as dump ids use it, and the 32-digit form.
    static std::wstring GuidToWideString(const GUID& guid);
    static std::wstring GuidToCompactString(const GUID& guid);
    // Where dumps come from; tests name a library that is not there.
    static void SetDumpLibraryName(const wchar_t* name);

private:
    struct AppMemory {
        uint64_t address;
        uint32_t length;
    };
    class TopHandlerGuard;
    using MiniDumpWriteDumpFn = BOOL(WINAPI*)(HANDLE, DWORD, HANDLE, MINIDUMP_TYPE, PMINIDUMP_EXCEPTION_INFORMATION,
                                             PMINIDUMP_USER_STREAM_INFORMATION, PMINIDUMP_CALLBACK_INFORMATION);
    using UuidCreateFn = LONG(WINAPI*)(GUID*);
    using InvalidParameterHandler = void(__cdecl*)(const wchar_t*, const wchar_t*, const wchar_t*, unsigned int, uintptr_t);
    using PureCallHandler = void(__cdecl*)();

    void Initialize(const std::wstring& dumpFolder, FilterCallback filter, MinidumpCallback callback, void* context,
                    int handlerTypes, MINIDUMP_TYPE dumpType, const wchar_t* pipeName, HANDLE pipe,
                    CrashServerClient* client, const CustomClientInfo* customInfo);
    void StartInProcess(const std::wstring& dumpFolder);
    void InstallHandlers();
    void RemoveHandlers();
    void InstallPreviousHandlers() const;
    void InheritPrevious(const CrashDumpHandler& below);

    static LONG WINAPI HandleException(EXCEPTION_POINTERS* exceptionPointers);
    static void __cdecl HandleInvalidParameter(const wchar_t* expression, const wchar_t* function, const wchar_t* file,
                                               unsigned int line, uintptr_t reserved);
    static void __cdecl HandlePureCall();
    static void HandleTerminate();
    static void InstallOurHandlers();

    bool WriteDumpOnHandlerThread(EXCEPTION_POINTERS* exceptionPointers, AssertionRecord* assertion);
    bool RequestDump(EXCEPTION_POINTERS* exceptionPointers, AssertionRecord* assertion);
    bool DumpAndReport(DWORD requestingThreadId, EXCEPTION_POINTERS* exceptionPointers, AssertionRecord* assertion);
    static DWORD WINAPI HandlerThread(void* handler);
    bool WriteDumpForProcess(DWORD requestingThreadId, EXCEPTION_POINTERS* exceptionPointers,
                             AssertionRecord* assertion, HANDLE process, bool withRequesterStream);
    static BOOL CALLBACK DumpMemoryCallback(void* handler, PMINIDUMP_CALLBACK_INPUT input, PMINIDUMP_CALLBACK_OUTPUT output);
    void NoteFaultingInstruction(HANDLE process, EXCEPTION_POINTERS* exceptionPointers);
    void NewDumpFileName();
    static bool DumpMadeUpException(CrashDumpHandler& handler, DWORD code, AssertionRecord* assertion);

    FilterCallback m_filter = nullptr;
    MinidumpCallback m_callback = nullptr;
    void* m_context = nullptr;
    CrashServerClient* m_client = nullptr;  // owned; out-of-process mode only
    std::wstring m_dumpFolder, m_dumpId, m_dumpPath;
    HMODULE m_dbghelp = nullptr;  // owned
    MiniDumpWriteDumpFn m_writeDump = nullptr;
    MINIDUMP_TYPE m_dumpType = MiniDumpNormal;
    HMODULE m_rpcrt4 = nullptr;  // owned
    UuidCreateFn m_uuidCreate = nullptr;
    int m_handlerTypes = 0;
    LPTOP_LEVEL_EXCEPTION_FILTER m_previousFilter = nullptr;
    InvalidParameterHandler m_previousInvalidParameter = nullptr;
    PureCallHandler m_previousPureCall = nullptr;
    void (*m_previousTerminate)() = nullptr;
    HANDLE m_handlerThread = nullptr;  // owned
    CRITICAL_SECTION m_handlerLock;
    HANDLE m_startSemaphore = nullptr;   // owned
    HANDLE m_finishSemaphore = nullptr;  // owned
    volatile LONG m_stopping = 0;        // set when the handler thread is to end
    DWORD m_requestingThreadId = 0;
    EXCEPTION_POINTERS* m_exceptionPointers = nullptr;
    AssertionRecord* m_assertion = nullptr;
    bool m_handlerResult = false;
    bool m_handleDebugExceptions = false;
    std::vector<AppMemory> m_appMemory;  // [0]: around the faulting instruction, {0, 0} until known
    size_t m_nextAppMemory = 0;          // the memory callback's walk
};
