// The exports of xldl.dll. One engine per process: a table of tasks under one lock, the
// companion and Winsock held between XL_Init and XL_UnInit. No thread starts in DllMain.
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
    std::map<XlTaskHandle, std::unique_ptr<DownloadTask>> tasks;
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

bool ValidFileName(const std::wstring& name) {
    return name.find_first_of(L"\\/:*?\"<>|") == std::wstring::npos && name != L"." && name != L"..";
}

bool EnsureFolder(const std::wstring& folder) {
    DWORD attributes = ::GetFileAttributesW(folder.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    size_t slash = folder.find_last_of(L"\\/");
    if (slash != std::wstring::npos && slash > 0 && folder[slash - 1] != L':' && !EnsureFolder(folder.substr(0, slash)))
        return false;
    return ::CreateDirectoryW(folder.c_str(), nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS;
}

std::wstring TrimFolder(std::wstring folder) {
    while (folder.size() > 3 && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
    return folder;
}

// The download folder is the user's: other programs keep files with these suffixes there, and
// another process of this engine may still be writing its part. So a part and its record go
// only when the record is in this engine's own form and neither file is open anywhere; both
// are opened for deletion without sharing, so no one opens them meanwhile. A part whose record
// is not the engine's is never touched; a record without its part goes on the same terms.
void RemoveOwnLeftover(const std::wstring& path) {
    const std::wstring partPath = path + XLDL_TEMP_SUFFIX, recordPath = path + XLDL_RECORD_SUFFIX;
    VxNet::OwnedHandle record(::CreateFileW(recordPath.c_str(), GENERIC_READ | DELETE, 0, nullptr, OPEN_EXISTING,
                                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!record) return;
    std::string head(PartRecord::HeaderLength(), '\0');
    DWORD read = 0;
    if (!::ReadFile(record.Get(), &head[0], static_cast<DWORD>(head.size()), &read, nullptr)) return;
    head.resize(read);
    if (!PartRecord::IsOwnForm(head)) return;
    VxNet::OwnedHandle part(::CreateFileW(partPath.c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                                          FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    if (!part && ::GetLastError() != ERROR_FILE_NOT_FOUND) return;  // held, or not ours to delete
    FILE_DISPOSITION_INFO dispose{TRUE};
    // The part goes first (its handle closes first): a crash between the two leaves a record
    // without its part, which the next clean-up takes, never a part without its record.
    ::SetFileInformationByHandle(record.Get(), FileDispositionInfo, &dispose, sizeof(dispose));
}

bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

DownloadTask* FindTask(Engine& engine, XlTaskHandle handle) {
    auto found = engine.tasks.find(handle);
    return found == engine.tasks.end() ? nullptr : found->second.get();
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
    std::map<XlTaskHandle, std::unique_ptr<DownloadTask>> ending;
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
        !ValidFileName(fileName))
        return 0;
    VxNet::HttpUrl parsed;
    if (!VxNet::HttpUrl::Parse(url, parsed)) return 0;
    folder = TrimFolder(folder);
    // A task whose paths the system would not take is refused before anything is made or written.
    if (!DownloadPath::Fits(DownloadPath::Join(folder, fileName))) {
        ::OutputDebugStringW((L"xldl: path too long for a task: " + folder + L"\\" + fileName + L"\n").c_str());
        return 0;
    }
    Engine& engine = TheEngine();
    VxNet::Lock lock(engine.lock);
    if (!engine.ready || !EnsureFolder(folder)) return 0;
    XlTaskHandle handle = engine.nextHandle++;
    engine.tasks[handle].reset(new DownloadTask(url, folder, fileName, engine.workers));
    return handle;
}

int XLDL_CALL XL_DeleteTask(XlTaskHandle task) {
    Engine& engine = TheEngine();
    std::unique_ptr<DownloadTask> removed;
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
    VxNet::Lock lock(engine.lock);
    if (engine.refuseStarts) return 0;
    DownloadTask* found = FindTask(engine, task);
    return found && found->Start() ? 1 : 0;
}

int XLDL_CALL XL_StopTask(XlTaskHandle task) {
    Engine& engine = TheEngine();
    VxNet::Lock lock(engine.lock);
    DownloadTask* found = FindTask(engine, task);
    return found && found->Stop() ? 1 : 0;
}

int XLDL_CALL XL_QueryTaskInfoEx(XlTaskHandle task, XlTaskInfo* info) {
    if (!info) return 0;
    Engine& engine = TheEngine();
    VxNet::Lock lock(engine.lock);
    if (engine.unanswered.count(task)) return 0;
    DownloadTask* found = FindTask(engine, task);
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
        !ValidFileName(fileName))
        return 0;
    std::wstring path = DownloadTask::JoinPath(folder, fileName);
    RemoveOwnLeftover(path);
    return Exists(path + XLDL_TEMP_SUFFIX) || Exists(path + XLDL_RECORD_SUFFIX) ? 0 : 1;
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
    DownloadTask* found = FindTask(engine, task);
    if (!found) return 0;
    found->ForceState(state, fraction);
    return 1;
}

int XLDL_CALL XLTest_StateHistory(XlTaskHandle task, int* states, int capacity) {
    Engine& engine = TheEngine();
    VxNet::Lock lock(engine.lock);
    DownloadTask* found = FindTask(engine, task);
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

unsigned long XLDL_CALL XLTest_CompanionProcessId(void) {
    Engine& engine = TheEngine();
    VxNet::Lock lock(engine.lock);
    return engine.companion.ProcessId();
}

}  // extern "C"
