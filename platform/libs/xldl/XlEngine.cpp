// The exports of xldl.dll. One engine per process: a table of tasks under one lock, the
// companion and Winsock held between XL_Init and XL_UnInit. No thread starts in DllMain. The
// table's lock is held only to look a task up: a call then works on its task alone, so that no
// call waits for another one's task (the one that drops a task last waits for its transfer).
#include <winsock2.h>
#include <windows.h>

#include <map>
#include <memory>
#include <set>
#include <string>

#include "Companion.h"
#include "DownloadPath.h"
#include "DownloadTask.h"
#include "HttpUrl.h"
#include "PartFile.h"
#include "WinsockSession.h"
#include "WorkerPool.h"
#include "Xldl.h"

namespace VxXl {

namespace {

constexpr int kIdleWorkers = 2;  // threads kept waiting for transfers

struct Engine {
    VxNet::CriticalSection lock;  // guards everything below
    bool ready = false;
    std::unique_ptr<VxNet::WinsockSession> winsock;
    Companion companion;
    WorkerPool workers;
    std::map<XlTaskHandle, std::shared_ptr<DownloadTask>> tasks;
    XlTaskHandle nextHandle = 1;  // handles are never reused
    std::set<XlTaskHandle> unanswered;  // test hook: queries of these answer nothing
    bool refuseStarts = false;          // test hook
};

Engine& TheEngine() {
    static Engine* engine = new Engine;  // never destroyed: DllMain's detach must not join threads
    return *engine;
}

std::wstring ModuleFolder() {
    HMODULE module = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&ModuleFolder), &module);
    wchar_t path[MAX_PATH];
    DWORD length = ::GetModuleFileNameW(module, path, MAX_PATH);
    std::wstring folder(path, length);
    size_t slash = folder.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : folder.substr(0, slash);
}

// A text field the caller may have filled to the brim: only a terminated text counts.
bool ReadField(const wchar_t* field, size_t capacity, std::wstring& text) {
    size_t length = 0;
    while (length < capacity && field[length]) ++length;
    if (length == 0 || length == capacity) return false;
    text.assign(field, length);
    return true;
}

bool EndsWithNoCase(const std::wstring& text, const wchar_t* end) {
    const size_t length = wcslen(end);
    return text.size() >= length && _wcsicmp(text.c_str() + text.size() - length, end) == 0;
}

// A name the system opens as a device in any folder: the part before the first dot, trailing
// spaces cut, is CON, PRN, AUX, NUL, CONIN$, CONOUT$, or COM or LPT with a digit (superscript
// 1, 2 and 3 included). "COM1.bin" would open the serial port, and a transfer into it never ends.
bool IsDeviceName(const std::wstring& name) {
    std::wstring base = name.substr(0, name.find(L'.'));
    while (!base.empty() && base.back() == L' ') base.pop_back();
    for (const wchar_t* device : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"})
        if (_wcsicmp(base.c_str(), device) == 0) return true;
    if (base.size() != 4 || (_wcsnicmp(base.c_str(), L"COM", 3) != 0 && _wcsnicmp(base.c_str(), L"LPT", 3) != 0))
        return false;
    const wchar_t digit = base[3];
    return (digit >= L'0' && digit <= L'9') || digit == L'\u00B9' || digit == L'\u00B2' || digit == L'\u00B3';
}

// Half of a surrogate pair names no character; file systems differ in what they make of it.
bool HasLoneSurrogate(const std::wstring& name) {
    for (size_t i = 0; i < name.size(); ++i) {
        const wchar_t ch = name[i];
        if (ch >= 0xDC00 && ch <= 0xDFFF) return true;
        if (ch >= 0xD800 && ch <= 0xDBFF) {
            if (i + 1 == name.size() || name[i + 1] < 0xDC00 || name[i + 1] > 0xDFFF) return true;
            ++i;
        }
    }
    return false;
}

// A download's name must name one plain file in its folder, the same one whoever opens it:
// no separator, drive, stream (':'), wildcard or control character; no device; no final dot
// or space, which the system drops (so "a.exe." is "a.exe", and "." and ".." are folders);
// and none of the engine's own names, or a task named "x.xltd" would complete over the part
// of the task "x".
bool IsPlainFileName(const std::wstring& name) {
    if (name.empty() || name.back() == L'.' || name.back() == L' ') return false;
    for (wchar_t ch : name)
        if (ch < 0x20 || wcschr(L"\\/:*?\"<>|", ch)) return false;
    return !IsDeviceName(name) && !HasLoneSurrogate(name) && !EndsWithNoCase(name, XLDL_TEMP_SUFFIX) &&
           !EndsWithNoCase(name, XLDL_RECORD_SUFFIX);
}

// The folder is a path of the file system: not a device path ("\\.\", "\\?\", or "\??\", which
// the system takes as a name in its own object space, past every rule of a path), and no
// folder on the way is named like a device.
bool IsPlainFolder(const std::wstring& folder) {
    if (folder.size() >= 4 && DownloadPath::IsSeparator(folder[0]) && folder.compare(1, 2, L"??") == 0 &&
        DownloadPath::IsSeparator(folder[3]))
        return false;
    wchar_t full[MAX_PATH];
    const DWORD length = ::GetFullPathNameW(folder.c_str(), MAX_PATH, full, nullptr);
    if (length == 0 || length >= MAX_PATH) return false;
    const std::wstring path(full, length);
    if (path.compare(0, 4, L"\\\\.\\") == 0 || path.compare(0, 4, L"\\\\?\\") == 0) return false;
    for (size_t start = 0; start <= path.size();) {
        size_t end = path.find_first_of(L"\\/", start);
        if (end == std::wstring::npos) end = path.size();
        if (IsDeviceName(path.substr(start, end - start))) return false;
        start = end + 1;
    }
    return true;
}

bool EnsureFolder(const std::wstring& folder) {
    DWORD attributes = ::GetFileAttributesW(folder.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    size_t slash = folder.find_last_of(L"\\/");
    if (slash != std::wstring::npos && slash > 0 && folder[slash - 1] != L':' && !EnsureFolder(folder.substr(0, slash)))
        return false;
    return ::CreateDirectoryW(folder.c_str(), nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS;
}

std::shared_ptr<DownloadTask> FindTask(Engine& engine, XlTaskHandle handle) {
    auto found = engine.tasks.find(handle);
    return found == engine.tasks.end() ? nullptr : found->second;
}

}  // namespace

}  // namespace VxXl

using namespace VxXl;

extern "C" {

int XLDL_CALL XL_Init(void) {
    Engine& engine = TheEngine();
    VxNet::Lock lock(engine.lock);
    if (engine.ready) return 1;
    std::wstring companion = ModuleFolder() + L"\\" + XLDL_COMPANION;
    DWORD attributes = ::GetFileAttributesW(companion.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        ::OutputDebugStringW((L"xldl: companion missing: " + companion + L"\n").c_str());
        return 0;
    }
    engine.winsock.reset(new VxNet::WinsockSession);
    if (!engine.winsock->Ready() || !engine.workers.Start(kIdleWorkers) || !engine.companion.Start(companion)) {
        engine.workers.Stop();
        engine.winsock.reset();
        return 0;
    }
    engine.ready = true;
    return 1;
}

int XLDL_CALL XL_UnInit(void) {
    Engine& engine = TheEngine();
    std::map<XlTaskHandle, std::shared_ptr<DownloadTask>> ending;
    {
        VxNet::Lock lock(engine.lock);
        if (!engine.ready) return 0;
        ending.swap(engine.tasks);
        engine.ready = false;
        engine.unanswered.clear();
        engine.refuseStarts = false;
    }
    DownloadTask::SetStallTimeout(0);
    DownloadTask::SetEndEvent(nullptr);
    DownloadTask::SetStopGate(nullptr);
    for (auto& entry : ending) entry.second->Stop();
    ending.clear();  // each task waits for its transfer, which the stop has cut short
    engine.workers.Stop();
    VxNet::Lock lock(engine.lock);
    engine.companion.End();
    engine.winsock.reset();
    return 1;
}

XlTaskHandle XLDL_CALL XL_CreateTask(const XlTaskParam* param) {
    if (!param) return 0;
    std::wstring url, fileName, folder;
    if (!ReadField(param->url, sizeof(param->url) / sizeof(wchar_t), url) ||
        !ReadField(param->fileName, 260, fileName) || !ReadField(param->saveFolder, 260, folder) ||
        !IsPlainFileName(fileName))
        return 0;
    VxNet::HttpUrl parsed;
    if (!VxNet::HttpUrl::Parse(url, parsed)) return 0;
    folder = DownloadPath::TrimFolder(folder);
    if (!IsPlainFolder(folder)) return 0;
    // A task whose paths the system would not take is refused before anything is made or written.
    if (!DownloadPath::Fits(DownloadPath::Join(folder, fileName))) {
        ::OutputDebugStringW((L"xldl: path too long for a task: " + folder + L"\\" + fileName + L"\n").c_str());
        return 0;
    }
    Engine& engine = TheEngine();
    {
        VxNet::Lock lock(engine.lock);
        if (!engine.ready) return 0;
    }
    // The folder and the task are made outside the table's lock: the calls that only look a
    // task up (each row's query) do not wait for the file system meanwhile.
    if (!EnsureFolder(folder)) return 0;
    std::shared_ptr<DownloadTask> made(new DownloadTask(url, folder, fileName, engine.workers));
    VxNet::Lock lock(engine.lock);
    if (!engine.ready) return 0;
    XlTaskHandle handle = engine.nextHandle++;
    engine.tasks[handle] = std::move(made);
    return handle;
}

int XLDL_CALL XL_DeleteTask(XlTaskHandle task) {
    Engine& engine = TheEngine();
    std::shared_ptr<DownloadTask> removed;
    {
        VxNet::Lock lock(engine.lock);
        auto found = engine.tasks.find(task);
        if (found == engine.tasks.end()) return 0;
        removed = std::move(found->second);
        engine.tasks.erase(found);
        engine.unanswered.erase(task);
    }
    removed->Stop();
    removed.reset();  // waits for the transfer outside the table's lock
    return 1;
}

int XLDL_CALL XL_StartTask(XlTaskHandle task) {
    Engine& engine = TheEngine();
    std::shared_ptr<DownloadTask> found;
    {
        VxNet::Lock lock(engine.lock);
        if (engine.refuseStarts) return 0;
        found = FindTask(engine, task);
    }
    return found && found->Start() ? 1 : 0;
}

int XLDL_CALL XL_StopTask(XlTaskHandle task) {
    Engine& engine = TheEngine();
    std::shared_ptr<DownloadTask> found;
    {
        VxNet::Lock lock(engine.lock);
        found = FindTask(engine, task);
    }
    return found && found->Stop() ? 1 : 0;
}

int XLDL_CALL XL_QueryTaskInfoEx(XlTaskHandle task, XlTaskInfo* info) {
    if (!info) return 0;
    Engine& engine = TheEngine();
    std::shared_ptr<DownloadTask> found;
    {
        VxNet::Lock lock(engine.lock);
        if (engine.unanswered.count(task)) return 0;
        found = FindTask(engine, task);
    }
    if (!found) {
        info->state = XL_STATE_NONE;
        info->fraction = 0.0f;
        info->fileName[0] = L'\0';
        return 0;
    }
    found->Query(*info);
    return 1;
}

int XLDL_CALL XL_DelTempFile(const XlTaskParam* param) {
    if (!param) return 0;
    std::wstring fileName, folder;
    if (!ReadField(param->fileName, 260, fileName) || !ReadField(param->saveFolder, 260, folder) ||
        !IsPlainFileName(fileName))
        return 0;
    // The download folder is the user's: other programs keep files with these suffixes there,
    // and a task of this engine, in this process or another, holds its part and record for as
    // long as it lives.
    const std::wstring path = DownloadPath::Join(folder, fileName);
    const PartFile leftover(path + XLDL_TEMP_SUFFIX, path + XLDL_RECORD_SUFFIX);
    leftover.RemoveLeftover();
    return leftover.AnyNameTaken() ? 0 : 1;
}

int XLDL_CALL XL_QueryTaskInfo(void) { return 0; }
int XLDL_CALL XL_SetSpeedLimit(void) { return 0; }
int XLDL_CALL XL_SetUploadSpeedLimit(void) { return 0; }
int XLDL_CALL XL_SetProxy(void) { return 0; }
int XLDL_CALL XL_SetUserAgent(void) { return 0; }
int XLDL_CALL XL_GetFileSizeWithUrl(void) { return 0; }
int XLDL_CALL XL_ParseThunderPrivateUrl(void) { return 0; }
int XLDL_CALL XL_SetAdditionInfo(void) { return 0; }
int XLDL_CALL XL_SetFileIdAndSize(void) { return 0; }

int XLDL_CALL XLTest_SetTaskState(XlTaskHandle task, int state, float fraction) {
    Engine& engine = TheEngine();
    VxNet::Lock lock(engine.lock);
    std::shared_ptr<DownloadTask> found = FindTask(engine, task);
    if (!found) return 0;
    found->ForceState(state, fraction);
    return 1;
}

int XLDL_CALL XLTest_StateHistory(XlTaskHandle task, int* states, int capacity) {
    Engine& engine = TheEngine();
    VxNet::Lock lock(engine.lock);
    std::shared_ptr<DownloadTask> found = FindTask(engine, task);
    if (!found) return 0;
    std::vector<int> history = found->History();
    for (int i = 0; i < capacity && i < static_cast<int>(history.size()); ++i) states[i] = history[i];
    return static_cast<int>(history.size());
}

int XLDL_CALL XLTest_SetQueryAnswered(XlTaskHandle task, int answered) {
    Engine& engine = TheEngine();
    VxNet::Lock lock(engine.lock);
    if (!FindTask(engine, task)) return 0;
    if (answered) engine.unanswered.erase(task);
    else engine.unanswered.insert(task);
    return 1;
}

int XLDL_CALL XLTest_RefuseStarts(int refuse) {
    Engine& engine = TheEngine();
    VxNet::Lock lock(engine.lock);
    engine.refuseStarts = refuse != 0;
    return 1;
}

int XLDL_CALL XLTest_SetStallTimeout(unsigned long milliseconds) {
    DownloadTask::SetStallTimeout(milliseconds);
    return 1;
}

int XLDL_CALL XLTest_SetEndEvent(void* event) {
    DownloadTask::SetEndEvent(static_cast<HANDLE>(event));
    return 1;
}

int XLDL_CALL XLTest_SetStopGate(void* gate) {
    DownloadTask::SetStopGate(static_cast<HANDLE>(gate));
    return 1;
}

unsigned long XLDL_CALL XLTest_CompanionProcessId(void) {
    Engine& engine = TheEngine();
    VxNet::Lock lock(engine.lock);
    return engine.companion.ProcessId();
}

}  // extern "C"
