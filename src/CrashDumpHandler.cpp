/*
 * Turns process-ending faults into minidumps by hooking the exception filter, std::terminate and
 * the runtime library's error hooks. A static hook picks a handler from a process-wide stack,
 * builds or receives exception pointers, and passes them through the filter, the dump writer and
 * the callback. In process, the faulting thread hands its request to a waiting thread through two
 * semaphores and blocks for the answer; with a client, the request goes out from the calling
 * thread. One lock guards the handler stack and another the requests of one handler. Libraries,
 * thread and file name are prepared at construction, before the hooks go in.
 */
#include "CrashDumpHandler.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <exception>

#include "CrashServerClient.h"

namespace {

// Also the exit code of a process ended after a pure virtual call, so the dump and the exit status
// agree.
constexpr DWORD kMadeUpRequestCode = 0xC0000025;  // dumps on request and pure virtual calls
constexpr DWORD kInvalidParameterCode = 0xC000000D;
constexpr DWORD kEscapedCppExceptionCode = 0xE06D7363;
constexpr uint32_t kRequesterStreamType = 0x47670001;
constexpr uint32_t kAssertionStreamType = 0x47670002;
// Bytes kept on either side of the faulting instruction, so at most 256 in all.
constexpr size_t kFaultMemoryRadius = 128;
// CreateThread gets this without the reservation flag, so it is the stack committed up front: 64
// KB are there before any fault.
constexpr SIZE_T kHandlerThreadStack = 65536;
constexpr DWORD kHandlerThreadEndWaitMs = 5000;

// Shared by every handler of the process; the top of the stack is the handler in force.
std::vector<CrashDumpHandler*>* g_handlerStack = nullptr;
// Number of guards alive, that is, how deeply faults are nested. It is changed only under
// g_stackLock.
LONG g_handlerDepth = 0;
CRITICAL_SECTION g_stackLock;
// Counts handlers that hook nothing as well, because their constructor and destructor share the
// life of g_stackLock too.
volatile LONG g_liveHandlers = 0;
// The pointer is kept, not the text, so a name set from outside must outlive every later handler
// start.
const wchar_t* g_dumpLibraryName = L"dbghelp.dll";

// The runtime library's hooks as this toolchain offers them (its static part stands in
// where msvcrt.dll has none).
struct CrtHooks {
    // Handlers travel as void* so that both hooks have one shape; each setter returns the handler
    // it replaced, which is what the chain of previous handlers is built from.
    static void* SetInvalidParameter(void* handler)
    {
        return reinterpret_cast<void*>(_set_invalid_parameter_handler(reinterpret_cast<_invalid_parameter_handler>(handler)));
    }
    static void* SetPureCall(void* handler)
    {
        return reinterpret_cast<void*>(_set_purecall_handler(reinterpret_cast<_purecall_handler>(handler)));
    }
    // Callers test these pointers before use, so a null member means that the hook is not offered.
    decltype(&SetInvalidParameter) setInvalidParameter = SetInvalidParameter;
    decltype(&SetPureCall) setPureCall = SetPureCall;
};
const CrtHooks& Crt()
{
    // Built on first use, so a handler constructed during static initialisation still finds it
    // ready.
    static const CrtHooks hooks;
    return hooks;
}

// g++ code reaches __cxa_pure_virtual, not the runtime library's pure-call hook: this route
// takes it to whatever pure-call handler is in force.
void(__cdecl* volatile g_pureCallRoute)() = nullptr;

// Null text becomes an empty field. A text of 200 characters keeps its first 127, and the last
// place is set by hand because _snwprintf writes no terminator when the output fills the buffer.
void CopyTruncated(wchar_t (&field)[128], const wchar_t* text)
{
    _snwprintf(field, 128, L"%s", text ? text : L"");
    field[127] = L'\0';
}

uintptr_t InstructionPointer(const CONTEXT& context)
{
#ifdef _WIN64
    return static_cast<uintptr_t>(context.Rip);
#else
    return static_cast<uintptr_t>(context.Eip);
#endif
}

}  // namespace

extern "C" void __cxa_pure_virtual()
{
    // Read once into a local, so the pointer tested is the pointer called even if another thread
    // changes the route. HandlePureCall comes back only when nothing dealt with the call, and then
    // the process ends below.
    if (auto route = g_pureCallRoute) route();
    std::fputs("pure virtual method called\n", stderr);
    std::terminate();
}

// Defined beside __cxa_pure_virtual so the library's own pair is never linked in.
extern "C" void __cxa_deleted_virtual()
{
    // Takes no pure-call route; a handler can still see this through the terminate hook, if that
    // is installed.
    std::fputs("deleted virtual method called\n", stderr);
    std::terminate();
}

// The handler at the current depth from the top; a fault while it works goes to what was
// installed before it.
class CrashDumpHandler::TopHandlerGuard {
public:
    // Taking the guard locks the stack for the guard's whole life: faults on other threads wait,
    // while a second fault on this thread gets through because a critical section is recursive.
    // With three handlers the first fault picks index 2, a fault nested in it index 1, then index
    // 0.
    TopHandlerGuard()
    {
        ::EnterCriticalSection(&g_stackLock);
        // Beyond the bottom of the stack, or with no stack at all, the handler stays null and
        // callers must check for that.
        if (g_handlerStack && g_handlerDepth < static_cast<LONG>(g_handlerStack->size()))
            m_handler = (*g_handlerStack)[g_handlerStack->size() - 1 - static_cast<size_t>(g_handlerDepth)];
        // Raised even when no handler was found, since the destructor lowers it without asking.
        ++g_handlerDepth;
        if (m_handler) m_handler->InstallPreviousHandlers();
    }
    ~TopHandlerGuard()
    {
        // Puts the hooks back while the lock is still held, so another thread cannot enter between
        // the two states.
        if (m_handler) m_handler->InstallHandlers();
        --g_handlerDepth;
        ::LeaveCriticalSection(&g_stackLock);
    }
    CrashDumpHandler* Handler() const { return m_handler; }

private:
    CrashDumpHandler* m_handler = nullptr;
};

CrashDumpHandler::CrashDumpHandler(const std::wstring& dumpFolder, FilterCallback filter, MinidumpCallback callback,
                                   void* context, int handlerTypes)
{
    Initialize(dumpFolder, filter, callback, context, handlerTypes, MiniDumpNormal, nullptr, nullptr, nullptr, nullptr);
}

CrashDumpHandler::CrashDumpHandler(const std::wstring& dumpFolder, FilterCallback filter, MinidumpCallback callback,
                                   void* context, int handlerTypes, MINIDUMP_TYPE dumpType, const wchar_t* pipeName,
                                   const CustomClientInfo* customInfo)
{
    Initialize(dumpFolder, filter, callback, context, handlerTypes, dumpType, pipeName, nullptr, nullptr, customInfo);
}

CrashDumpHandler::CrashDumpHandler(const std::wstring& dumpFolder, FilterCallback filter, MinidumpCallback callback,
                                   void* context, int handlerTypes, MINIDUMP_TYPE dumpType, HANDLE pipe,
                                   const CustomClientInfo* customInfo)
{
    Initialize(dumpFolder, filter, callback, context, handlerTypes, dumpType, nullptr, pipe, nullptr, customInfo);
}

CrashDumpHandler::CrashDumpHandler(const std::wstring& dumpFolder, FilterCallback filter, MinidumpCallback callback,
                                   void* context, int handlerTypes, CrashServerClient* client)
{
    // The client was built elsewhere, so it already has its own settings; the dump type given here
    // matters when registration fails and dumps are written in process.
    Initialize(dumpFolder, filter, callback, context, handlerTypes, MiniDumpNormal, nullptr, nullptr, client, nullptr);
}

void CrashDumpHandler::Initialize(const std::wstring& dumpFolder, FilterCallback filter, MinidumpCallback callback,
                                  void* context, int handlerTypes, MINIDUMP_TYPE dumpType, const wchar_t* pipeName,
                                  HANDLE pipe, CrashServerClient* client, const CustomClientInfo* customInfo)
{
    // Counted before anything else, and matched by the decrement in the destructor. The value
    // returned tells the first handler that it has to create the stack lock.
    const LONG liveNow = ::InterlockedIncrement(&g_liveHandlers);
    m_filter = filter;
    m_callback = callback;
    m_context = context;
    m_handlerTypes = handlerTypes;
    m_dumpType = dumpType;
    ::InitializeCriticalSection(&m_handlerLock);

    // A given client wins over a pipe name, and a name over a pipe handle. With none of them the
    // handler works in process.
    if (!client && pipeName) client = new CrashServerClient(pipeName, dumpType, customInfo);
    if (!client && pipe) client = new CrashServerClient(pipe, dumpType, customInfo);
    // Registration decides the mode for the handler's whole life. A client that cannot register is
    // deleted at once, and the in-process machinery is started instead.
    if (client && client->Register()) {
        m_client = client;
        m_dumpFolder = dumpFolder;
    } else {
        delete client;
        StartInProcess(dumpFolder);
    }
    // Reserves slot 0 for the faulting instruction. It must exist before the hooks are installed,
    // because NoteFaultingInstruction writes to it without checking the size.
    m_appMemory.push_back(AppMemory{0, 0});

    // The first handler of the process makes the stack lock; handlers live on one thread's
    // start-up and exit, so this does not race.
    if (liveNow == 1) ::InitializeCriticalSection(&g_stackLock);
    // A handler without hooks never joins the stack; it serves explicit dump requests only.
    if (m_handlerTypes == kHandlerNone) return;
    ::EnterCriticalSection(&g_stackLock);
    if (!g_handlerStack) g_handlerStack = new std::vector<CrashDumpHandler*>;
    // Pushed before the hooks go in, so a hook that fires on this thread straight away finds this
    // handler on top.
    g_handlerStack->push_back(this);
    if (m_handlerTypes & kHandlerException) {
        // The replaced filter is saved for chaining and for removal. With a second handler it is
        // HandleException again, and the depth counter then leads that call to the handler below.
        m_previousFilter = ::SetUnhandledExceptionFilter(HandleException);
        m_previousTerminate = std::set_terminate(HandleTerminate);
    }
    if ((m_handlerTypes & kHandlerInvalidParameter) && Crt().setInvalidParameter)
        m_previousInvalidParameter = reinterpret_cast<InvalidParameterHandler>(Crt().setInvalidParameter(reinterpret_cast<void*>(HandleInvalidParameter)));
    if (m_handlerTypes & kHandlerPureCall) {
        if (Crt().setPureCall) m_previousPureCall = reinterpret_cast<PureCallHandler>(Crt().setPureCall(reinterpret_cast<void*>(HandlePureCall)));
        // If the runtime library had no earlier handler, the route's own target is taken as the
        // previous one, so a route set before is not lost.
        if (!m_previousPureCall) m_previousPureCall = g_pureCallRoute;
        g_pureCallRoute = HandlePureCall;
    }
    ::LeaveCriticalSection(&g_stackLock);
}

void CrashDumpHandler::StartInProcess(const std::wstring& dumpFolder)
{
    // Both start at 0 with a maximum of 1, which is enough because m_handlerLock lets one request
    // through at a time. If either cannot be created, no thread starts and in-process requests
    // through it answer false.
    m_startSemaphore = ::CreateSemaphoreW(nullptr, 0, 1, nullptr);
    m_finishSemaphore = ::CreateSemaphoreW(nullptr, 0, 1, nullptr);
    if (m_startSemaphore && m_finishSemaphore)
        m_handlerThread = ::CreateThread(nullptr, kHandlerThreadStack, HandlerThread, this, 0, nullptr);
    // The new thread may already be running, but it waits on the start semaphore, so it does not
    // read the fields still being filled in here.
    m_dbghelp = ::LoadLibraryW(g_dumpLibraryName);
    // Resolved now, so that a fault needs no library load. If it stays null, WriteDumpForProcess
    // fails before it creates a file.
    if (m_dbghelp) m_writeDump = reinterpret_cast<MiniDumpWriteDumpFn>(::GetProcAddress(m_dbghelp, "MiniDumpWriteDump"));
    m_rpcrt4 = ::LoadLibraryW(L"rpcrt4.dll");
    if (m_rpcrt4) m_uuidCreate = reinterpret_cast<UuidCreateFn>(::GetProcAddress(m_rpcrt4, "UuidCreate"));
    m_dumpFolder = dumpFolder;
    // Needs m_dumpFolder, and readies the path so that a fault does not have to build it.
    NewDumpFileName();
}

CrashDumpHandler::~CrashDumpHandler()
{
    // The hooks go before the libraries they use, so no fault can reach a half-freed handler.
    if (m_handlerTypes != kHandlerNone) RemoveHandlers();
    // The flag is set before the semaphore is released: the thread reads it right after waking and
    // would otherwise take the wake-up for a dump request.
    if (m_handlerThread) {
        // Asked to end rather than killed: a thread killed during its own start-up keeps the
        // loader's lock, and every later thread or library load in the process hangs on it.
        // Killing stays the last resort, for a thread that cannot run to its end here.
        ::InterlockedExchange(&m_stopping, 1);
        ::ReleaseSemaphore(m_startSemaphore, 1, nullptr);
        if (::WaitForSingleObject(m_handlerThread, kHandlerThreadEndWaitMs) != WAIT_OBJECT_0)
            ::TerminateThread(m_handlerThread, 1);
    }
    // A request in flight sees the thread end and answers itself as failed; it is gone once
    // the lock is ours, and a later one finds no thread.
    ::EnterCriticalSection(&m_handlerLock);
    if (m_handlerThread) ::CloseHandle(m_handlerThread);
    m_handlerThread = nullptr;
    ::LeaveCriticalSection(&m_handlerLock);
    ::DeleteCriticalSection(&m_handlerLock);
    if (m_startSemaphore) ::CloseHandle(m_startSemaphore);
    if (m_finishSemaphore) ::CloseHandle(m_finishSemaphore);
    if (m_dbghelp) ::FreeLibrary(m_dbghelp);
    if (m_rpcrt4) ::FreeLibrary(m_rpcrt4);
    // Comes after RemoveHandlers, which still needs the stack lock; the last handler to go deletes
    // it.
    if (::InterlockedDecrement(&g_liveHandlers) == 0) ::DeleteCriticalSection(&g_stackLock);
    delete m_client;
}

void CrashDumpHandler::RemoveHandlers()
{
    ::EnterCriticalSection(&g_stackLock);
    if (g_handlerStack && !g_handlerStack->empty() && g_handlerStack->back() != this) {
        // A later handler is in force: it keeps its hooks and inherits what this one would
        // have put back, so the chain stays whole.
        std::fputs("warning: removing Breakpad handler out of order\n", stderr);
        std::fflush(stderr);
        auto self = std::find(g_handlerStack->begin(), g_handlerStack->end(), this);
        // With A, B and C from bottom to top and B leaving, C receives the hooks B had saved,
        // which lead to A. Had C kept its own, they would still name what B installed.
        if (self != g_handlerStack->end() && self + 1 != g_handlerStack->end()) (*(self + 1))->InheritPrevious(*this);
        g_handlerStack->erase(std::remove(g_handlerStack->begin(), g_handlerStack->end(), this), g_handlerStack->end());
    } else {
        // The top handler puts back what it replaced, and only then leaves the stack.
        InstallPreviousHandlers();
        if (g_handlerStack && !g_handlerStack->empty()) g_handlerStack->pop_back();
    }
    // The vector is freed with its last handler and the pointer cleared; the next handler with
    // hooks makes a new one.
    if (g_handlerStack && g_handlerStack->empty()) {
        delete g_handlerStack;
        g_handlerStack = nullptr;
    }
    ::LeaveCriticalSection(&g_stackLock);
}

void CrashDumpHandler::InheritPrevious(const CrashDumpHandler& below)
{
    // Only hooks held by both are passed on. If this handler has all types (7) and the lower one
    // only exceptions (1), the shared part is 1 and the other saved hooks stay as they are.
    const int shared = m_handlerTypes & below.m_handlerTypes;
    if (shared & kHandlerException) {
        m_previousFilter = below.m_previousFilter;
        m_previousTerminate = below.m_previousTerminate;
    }
    if (shared & kHandlerInvalidParameter) m_previousInvalidParameter = below.m_previousInvalidParameter;
    if (shared & kHandlerPureCall) m_previousPureCall = below.m_previousPureCall;
}

// Used both for final removal and for the time a guard is alive. It changes no saved field, so the
// swap can be repeated for each fault.
void CrashDumpHandler::InstallPreviousHandlers() const
{
    if (m_handlerTypes & kHandlerException) {
        ::SetUnhandledExceptionFilter(m_previousFilter);
        std::set_terminate(m_previousTerminate);
    }
    if ((m_handlerTypes & kHandlerInvalidParameter) && Crt().setInvalidParameter)
        Crt().setInvalidParameter(reinterpret_cast<void*>(m_previousInvalidParameter));
    if (m_handlerTypes & kHandlerPureCall) {
        if (Crt().setPureCall) Crt().setPureCall(reinterpret_cast<void*>(m_previousPureCall));
        g_pureCallRoute = m_previousPureCall;
    }
}

// Ignores what the setters return: the saved previous handlers date from Initialize, and
// overwriting them here could make the chain point at itself.
void CrashDumpHandler::InstallHandlers()
{
    if (m_handlerTypes & kHandlerException) {
        ::SetUnhandledExceptionFilter(HandleException);
        std::set_terminate(HandleTerminate);
    }
    if ((m_handlerTypes & kHandlerInvalidParameter) && Crt().setInvalidParameter)
        Crt().setInvalidParameter(reinterpret_cast<void*>(HandleInvalidParameter));
    if (m_handlerTypes & kHandlerPureCall) {
        if (Crt().setPureCall) Crt().setPureCall(reinterpret_cast<void*>(HandlePureCall));
        g_pureCallRoute = HandlePureCall;
    }
}

LONG WINAPI CrashDumpHandler::HandleException(EXCEPTION_POINTERS* exceptionPointers)
{
    // Stays alive across the call to the previous filter. If that is HandleException again, the
    // raised depth selects the next handler down; without it the same handler would be picked
    // without end.
    TopHandlerGuard guard;
    CrashDumpHandler* handler = guard.Handler();
    if (!handler) return EXCEPTION_CONTINUE_SEARCH;
    const DWORD code = exceptionPointers->ExceptionRecord->ExceptionCode;
    const bool debugException = code == EXCEPTION_BREAKPOINT || code == EXCEPTION_SINGLE_STEP;
    // Breakpoints and single steps skip the dump and go to the previous filter, unless
    // m_handleDebugExceptions is set.
    const bool handled = (!debugException || handler->m_handleDebugExceptions) && handler->RequestDump(exceptionPointers, nullptr);
    if (handled) return EXCEPTION_EXECUTE_HANDLER;
    return handler->m_previousFilter ? handler->m_previousFilter(exceptionPointers) : EXCEPTION_CONTINUE_SEARCH;
}

// A C++ exception that nothing catches ends in std::terminate under g++, never in the
// exception filter: it is dumped as an unhandled exception of its own code.
void CrashDumpHandler::HandleTerminate()
{
    CONTEXT context{};
    ::RtlCaptureContext(&context);
    EXCEPTION_RECORD record{};
    record.ExceptionCode = kEscapedCppExceptionCode;
    record.ExceptionAddress = reinterpret_cast<void*>(InstructionPointer(context));
    EXCEPTION_POINTERS pointers{&record, &context};
    void (*previous)() = nullptr;
    {
        TopHandlerGuard guard;
        if (guard.Handler()) previous = guard.Handler()->m_previousTerminate;
    }
    // The result comes back here and not to the system, so the process has to be ended explicitly
    // once the dump is handled.
    if (HandleException(&pointers) == EXCEPTION_EXECUTE_HANDLER) ::TerminateProcess(::GetCurrentProcess(), kEscapedCppExceptionCode);
    if (previous) previous();
    std::abort();
}

// The context is captured in this function, so the reported address lies here and the caller is
// found further up the stack. Record and context are locals; they stay valid because RequestDump
// returns only when the request is over.
bool CrashDumpHandler::DumpMadeUpException(CrashDumpHandler& handler, DWORD code, AssertionRecord* assertion)
{
    CONTEXT context{};
    ::RtlCaptureContext(&context);
    EXCEPTION_RECORD record{};
    record.ExceptionCode = code;
    record.ExceptionAddress = reinterpret_cast<void*>(InstructionPointer(context));
    // The three parameters are the addresses of the expression and file texts inside the assertion
    // record, then the line number. They point into the caller's record, which outlives the dump.
    if (assertion && code == kInvalidParameterCode) {
        record.NumberParameters = 3;
        record.ExceptionInformation[0] = reinterpret_cast<ULONG_PTR>(assertion->expression);
        record.ExceptionInformation[1] = reinterpret_cast<ULONG_PTR>(assertion->file);
        record.ExceptionInformation[2] = assertion->line;
    }
    EXCEPTION_POINTERS pointers{&record, &context};
    return handler.RequestDump(&pointers, assertion);
}

// The process does not go on after a bad parameter: it ends with the fault's code, so
// whoever started it sees a failure.
void __cdecl CrashDumpHandler::HandleInvalidParameter(const wchar_t* expression, const wchar_t* function,
                                                      const wchar_t* file, unsigned int line, uintptr_t reserved)
{
    TopHandlerGuard guard;
    CrashDumpHandler* handler = guard.Handler();
    AssertionRecord assertion{};
    CopyTruncated(assertion.expression, expression);
    CopyTruncated(assertion.function, function);
    CopyTruncated(assertion.file, file);
    assertion.line = line;
    assertion.type = kAssertionInvalidParameter;
    // Without a handler this is false at once; otherwise it is the callback's answer, or the plain
    // success of the dump when there is no callback.
    const bool handled = handler && DumpMadeUpException(*handler, kInvalidParameterCode, &assertion);
    // The previous handler gets the original arguments, not the shortened copies, and runs while
    // the guard still holds the depth.
    if (!handled && handler && handler->m_previousInvalidParameter)
        handler->m_previousInvalidParameter(expression, function, file, line, reserved);
    else if (!handled)
        std::fputs("invalid parameter passed to a runtime library function\n", stderr);
    ::TerminateProcess(::GetCurrentProcess(), kInvalidParameterCode);
}

void __cdecl CrashDumpHandler::HandlePureCall()
{
    PureCallHandler previous = nullptr;
    bool handled = false;
    {
        TopHandlerGuard guard;
        CrashDumpHandler* handler = guard.Handler();
        AssertionRecord assertion{};
        assertion.type = kAssertionPureCall;
        handled = handler && DumpMadeUpException(*handler, kMadeUpRequestCode, &assertion);
        if (handler) previous = handler->m_previousPureCall;
        // Called inside the guard, so that a lower handler of this class is found by its depth.
        if (!handled && previous) previous();
        if (handled || previous) ::TerminateProcess(::GetCurrentProcess(), kMadeUpRequestCode);
    }
    // Neither handled nor a previous handler: the runtime library's own behaviour follows.
}

bool CrashDumpHandler::RequestDump(EXCEPTION_POINTERS* exceptionPointers, AssertionRecord* assertion)
{
    // With a client the filter and the callback run on the thread that asked; otherwise they run
    // on the handler thread.
    if (m_client) return DumpAndReport(::GetCurrentThreadId(), exceptionPointers, assertion);
    return WriteDumpOnHandlerThread(exceptionPointers, assertion);
}

// Hands one request to the handler thread and waits. The lock is held throughout, so the request
// fields belong to a single caller; it is recursive, which lets WriteMinidump hold it already.
bool CrashDumpHandler::WriteDumpOnHandlerThread(EXCEPTION_POINTERS* exceptionPointers, AssertionRecord* assertion)
{
    ::EnterCriticalSection(&m_handlerLock);
    bool result = false;
    if (m_handlerThread) {
        // The fields are filled before the semaphore is released, since the handler thread reads
        // them as soon as it wakes.
        m_requestingThreadId = ::GetCurrentThreadId();
        m_exceptionPointers = exceptionPointers;
        m_assertion = assertion;
        ::ReleaseSemaphore(m_startSemaphore, 1, nullptr);
        // The handler may end meanwhile (its thread asked to stop, or killed when it does not):
        // its end is the answer, a failed dump, never a wait for ever.
        const HANDLE answers[] = {m_finishSemaphore, m_handlerThread};
        // If both objects are signalled the lower index wins, so a finished dump counts even when
        // the thread has ended since. Only the finish semaphore makes m_handlerResult meaningful.
        result = ::WaitForMultipleObjects(2, answers, FALSE, INFINITE) == WAIT_OBJECT_0 && m_handlerResult;
        m_requestingThreadId = 0;
        m_exceptionPointers = nullptr;
        m_assertion = nullptr;
    }
    ::LeaveCriticalSection(&m_handlerLock);
    return result;
}

DWORD WINAPI CrashDumpHandler::HandlerThread(void* parameter)
{
    auto* handler = static_cast<CrashDumpHandler*>(parameter);
    for (;;) {
        if (::WaitForSingleObject(handler->m_startSemaphore, INFINITE) != WAIT_OBJECT_0) continue;
        // Exchanging 0 for 0 changes nothing and serves as an atomic read of the flag.
        if (::InterlockedCompareExchange(&handler->m_stopping, 0, 0)) return 0;
        // Stored before the finish semaphore is released, so the waiting thread reads the result
        // of its own request.
        handler->m_handlerResult =
            handler->DumpAndReport(handler->m_requestingThreadId, handler->m_exceptionPointers, handler->m_assertion);
        ::ReleaseSemaphore(handler->m_finishSemaphore, 1, nullptr);
    }
}

bool CrashDumpHandler::DumpAndReport(DWORD requestingThreadId, EXCEPTION_POINTERS* exceptionPointers, AssertionRecord* assertion)
{
    // A refusal ends the request before any file is made, and the hooks treat it like a failed
    // dump: the previous handler gets its turn.
    if (m_filter && !m_filter(m_context, exceptionPointers, assertion)) return false;
    const bool succeeded = m_client ? m_client->RequestDump(exceptionPointers, assertion) != FALSE
                                    : WriteDumpForProcess(requestingThreadId, exceptionPointers, assertion, ::GetCurrentProcess(), true);
    if (!m_callback) return succeeded;
    // The callback runs after a failed dump too, and its answer replaces the result: returning
    // true for a failure makes the hook treat the fault as handled.
    return m_callback(m_dumpFolder.c_str(), m_dumpId.c_str(), m_context, exceptionPointers, assertion, succeeded);
}

bool CrashDumpHandler::WriteDumpForProcess(DWORD requestingThreadId, EXCEPTION_POINTERS* exceptionPointers,
                                           AssertionRecord* assertion, HANDLE process, bool withRequesterStream)
{
    if (!m_writeDump) return false;
    // CREATE_NEW refuses an existing file, so an earlier dump is not overwritten, and a second
    // dump needs a new name first.
    HANDLE file = ::CreateFileW(m_dumpPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;

    // FALSE says that the pointers belong to this process. That also holds for a child's dump,
    // whose record and context are built here.
    MINIDUMP_EXCEPTION_INFORMATION exceptionInfo{requestingThreadId, exceptionPointers, FALSE};
    // The second entry is the thread writing the dump and the third the one that asked for it, so
    // the two can be told apart in the dump.
    const uint32_t requester[3] = {3, static_cast<uint32_t>(::GetCurrentThreadId()), static_cast<uint32_t>(requestingThreadId)};
    MINIDUMP_USER_STREAM streams[2];
    ULONG streamCount = 0;
    // Streams are packed from index 0 and counted as they are added, so an assertion alone takes
    // the first place.
    if (withRequesterStream) streams[streamCount++] = {kRequesterStreamType, sizeof(requester), const_cast<uint32_t*>(requester)};
    if (assertion) streams[streamCount++] = {kAssertionStreamType, sizeof(AssertionRecord), assertion};
    MINIDUMP_USER_STREAM_INFORMATION userStreams{streamCount, streams};

    // Must precede the dump call, because the memory callback hands out slot 0 during it.
    if (exceptionPointers) NoteFaultingInstruction(process, exceptionPointers);
    // Rewinds the walk; otherwise a second dump would begin where the first stopped and leave out
    // the ranges.
    m_nextAppMemory = 0;
    MINIDUMP_CALLBACK_INFORMATION callback{reinterpret_cast<MINIDUMP_CALLBACK_ROUTINE>(DumpMemoryCallback), this};
    const BOOL written = m_writeDump(process, ::GetProcessId(process), file, m_dumpType, exceptionPointers ? &exceptionInfo : nullptr,
                                     &userStreams, &callback);
    ::CloseHandle(file);
    return written != FALSE;
}

void CrashDumpHandler::NoteFaultingInstruction(HANDLE process, EXCEPTION_POINTERS* exceptionPointers)
{
    if (!exceptionPointers->ContextRecord) return;
    const uintptr_t address = InstructionPointer(*exceptionPointers->ContextRecord);
    MEMORY_BASIC_INFORMATION region{};
    // Asks about the target process, which may be a child. If the address is not in committed
    // memory, as after a jump through a bad pointer, slot 0 is left alone.
    if (!::VirtualQueryEx(process, reinterpret_cast<void*>(address), &region, sizeof(region)) || region.State != MEM_COMMIT) return;
    const uintptr_t regionStart = reinterpret_cast<uintptr_t>(region.BaseAddress);
    const uintptr_t regionEnd = regionStart + region.RegionSize;
    // The range is clipped to its region so that it does not run into unmapped memory. For address
    // 0x401010 in a region starting at 0x401000, begin moves from 0x400F90 to 0x401000, end is
    // 0x401090 and the length is 144. The comparison with the radius keeps small addresses from
    // wrapping below zero.
    const uintptr_t begin = std::max(address > kFaultMemoryRadius ? address - kFaultMemoryRadius : 0, regionStart);
    const uintptr_t end = std::min(address + kFaultMemoryRadius, regionEnd);
    m_appMemory[0] = AppMemory{begin, static_cast<uint32_t>(end - begin)};
}

// Called by MiniDumpWriteDump while it runs. TRUE for modules and threads keeps them in the dump.
BOOL CALLBACK CrashDumpHandler::DumpMemoryCallback(void* parameter, PMINIDUMP_CALLBACK_INPUT input, PMINIDUMP_CALLBACK_OUTPUT output)
{
    auto* handler = static_cast<CrashDumpHandler*>(parameter);
    switch (input->CallbackType) {
    case ModuleCallback:
    case ThreadCallback:
    case IncludeModuleCallback:
    case IncludeThreadCallback:
        return TRUE;
    case MemoryCallback:
        // Each call delivers one range and moves the index on; FALSE tells the library that there
        // are no more.
        while (handler->m_nextAppMemory < handler->m_appMemory.size()) {
            const AppMemory& range = handler->m_appMemory[handler->m_nextAppMemory++];
            if (range.address == 0 && range.length == 0) continue;  // the faulting place, not known
            output->MemoryBase = range.address;
            output->MemorySize = range.length;
            return TRUE;
        }
        return FALSE;
    case CancelCallback:
        // Turns off further cancel checks and lets the dump go on.
        output->CheckCancel = FALSE;
        output->Cancel = FALSE;
        return TRUE;
    default:
        return FALSE;
    }
}

void CrashDumpHandler::NewDumpFileName()
{
    GUID guid{};
    // A failed or absent UuidCreate gives the zero GUID, so there is still a well-formed name.
    if (!m_uuidCreate || m_uuidCreate(&guid) != 0) guid = GUID{};
    m_dumpId = GuidToWideString(guid);
    wchar_t path[MAX_PATH];
    // The separator, the 36-character id and the extension take 41 characters. Of the 259
    // available, that leaves 218 for the folder; a longer path is cut.
    _snwprintf(path, MAX_PATH, L"%s\\%s.dmp", m_dumpFolder.c_str(), m_dumpId.c_str());
    path[MAX_PATH - 1] = L'\0';
    m_dumpPath = path;
}

std::wstring CrashDumpHandler::GuidToWideString(const GUID& guid)
{
    wchar_t text[40];
    // Gives 36 characters in lower case with leading zeros kept: a Data1 of 0x1a2b starts the text
    // with 00001a2b.
    _snwprintf(text, 40, L"%08lx-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", static_cast<unsigned long>(guid.Data1),
               guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4],
               guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    text[39] = L'\0';
    return text;
}

std::wstring CrashDumpHandler::GuidToCompactString(const GUID& guid)
{
    wchar_t text[40];
    // The same bytes in the same order, but in upper case and without hyphens.
    _snwprintf(text, 40, L"%08lX%04X%04X%02X%02X%02X%02X%02X%02X%02X%02X", static_cast<unsigned long>(guid.Data1),
               guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4],
               guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    text[39] = L'\0';
    return text;
}

// Affects handlers started afterwards; those already running keep the library they loaded. Null
// restores the default name.
void CrashDumpHandler::SetDumpLibraryName(const wchar_t* name) { g_dumpLibraryName = name ? name : L"dbghelp.dll"; }

// Both hold the handler's lock for the whole call, so a handler ended meanwhile on another
// thread waits until the call has left it.
bool CrashDumpHandler::WriteMinidump()
{
    ::EnterCriticalSection(&m_handlerLock);
    const bool result = DumpMadeUpException(*this, kMadeUpRequestCode, nullptr);
    // Readies the name for the next dump. DumpId and DumpPath therefore describe the coming file
    // after this call; the id of the one just written reaches the caller through the callback.
    if (!m_client) NewDumpFileName();
    ::LeaveCriticalSection(&m_handlerLock);
    return result;
}

bool CrashDumpHandler::WriteMinidumpForException(EXCEPTION_POINTERS* exceptionPointers)
{
    ::EnterCriticalSection(&m_handlerLock);
    // The caller's pointers are used as they are and must stay valid until this returns.
    const bool result = RequestDump(exceptionPointers, nullptr);
    if (!m_client) NewDumpFileName();
    ::LeaveCriticalSection(&m_handlerLock);
    return result;
}

bool CrashDumpHandler::WriteMinidump(const std::wstring& dumpFolder, MinidumpCallback callback, void* context)
{
    // The temporary handler starts its own thread and libraries, and its destructor ends them
    // after the result is known.
    CrashDumpHandler handler(dumpFolder, nullptr, callback, context, kHandlerNone);
    return handler.WriteMinidump();
}

bool CrashDumpHandler::WriteMinidumpForChild(HANDLE childProcess, DWORD childThreadId, const std::wstring& dumpFolder,
                                             MinidumpCallback callback, void* context)
{
    // Supplies the dump library, file name and folder. The dump itself is written on the calling
    // thread, since the fault is not in this process.
    CrashDumpHandler handler(dumpFolder, nullptr, callback, context, kHandlerNone);
    HANDLE thread = ::OpenThread(THREAD_GET_CONTEXT | THREAD_QUERY_INFORMATION | THREAD_SUSPEND_RESUME, FALSE, childThreadId);
    if (!thread) return false;
    bool succeeded = false;
    CONTEXT threadContext{};
    // GetThreadContext fills only the parts named here, so the flags must be set before the call.
    threadContext.ContextFlags = CONTEXT_ALL;
    EXCEPTION_RECORD record{};
    EXCEPTION_POINTERS pointers{&record, &threadContext};
    // The thread is held still so that its registers and stack agree while the dump is written.
    // Once suspended it is resumed even if reading its context failed.
    if (::SuspendThread(thread) != static_cast<DWORD>(-1)) {
        if (::GetThreadContext(thread, &threadContext)) {
            record.ExceptionCode = EXCEPTION_BREAKPOINT;
            record.ExceptionAddress = reinterpret_cast<void*>(InstructionPointer(threadContext));
            succeeded = handler.WriteDumpForProcess(childThreadId, &pointers, nullptr, childProcess, false);
        }
        ::ResumeThread(thread);
    }
    ::CloseHandle(thread);
    // Reached after a failed suspension or dump as well, so the callback hears of those; a thread
    // that cannot be opened returns earlier without it.
    if (!callback) return succeeded;
    return callback(handler.m_dumpFolder.c_str(), handler.m_dumpId.c_str(), context, &pointers, nullptr, succeeded);
}

void CrashDumpHandler::RegisterAppMemory(void* address, size_t length)
{
    const uint64_t wanted = reinterpret_cast<uintptr_t>(address);
    // Start addresses are unique: registering one again with another length keeps the first
    // length.
    for (const AppMemory& range : m_appMemory)
        if (range.address == wanted) return;
    m_appMemory.push_back(AppMemory{wanted, static_cast<uint32_t>(length)});
}

void CrashDumpHandler::UnregisterAppMemory(void* address)
{
    const uint64_t wanted = reinterpret_cast<uintptr_t>(address);
    // Starts at 1 because slot 0 belongs to the faulting instruction and must stay in place. An
    // address that is not registered is ignored.
    for (size_t i = 1; i < m_appMemory.size(); ++i) {
        if (m_appMemory[i].address == wanted) {
            m_appMemory.erase(m_appMemory.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

void CrashDumpHandler::SetDumpFolder(const std::wstring& dumpFolder)
{
    m_dumpFolder = dumpFolder;
    // The path contains the folder, so it is rebuilt, and the coming dump gets a new id along with
    // it.
    NewDumpFileName();
}

// False in process, where there is no server to ask.
bool CrashDumpHandler::RequestUpload(DWORD crashId) { return m_client && m_client->RequestUpload(crashId); }
