// The engine layer of CDownManager: loading the engine, its tasks, the monitor and the stop
// watches. Every call into the engine is made under the one process-wide engine mutex; the
// software lock may be held when it is taken, never the other way round.
#include "DownManager.h"

#include <cstring>
#include <stdexcept>

#include "DownWrapper.h"

namespace {

constexpr DWORD kMonitorPeriodMs = 1000;
constexpr DWORD kWatchPeriodMs = 1000;
// A task stuck in a passing state is deleted anyway after this many looks, so neither a
// watch nor the program's exit waits for it forever.
constexpr int kWatchLooks = 30;
constexpr DWORD kJoinLimitMs = 10000;

void CopyText(wchar_t* field, size_t capacity, const wchar_t* text) {
    if (!text) text = L"";
    size_t length = wcslen(text);
    if (length >= capacity) length = capacity - 1;  // cut rather than overrun the field
    wmemcpy(field, text, length);
    field[length] = 0;
}

using DownloadPath::Join;

std::unique_ptr<XlTaskParam> MakeParam() {
    std::unique_ptr<XlTaskParam> param(new XlTaskParam());
    std::memset(param.get(), 0, sizeof(XlTaskParam));
    param->option18096 = 0;
    param->options18356[0] = 0;
    param->options18356[1] = 5;
    param->options18356[2] = 0;
    param->options18356[3] = 1;
    return param;
}

void ClearInfo(XlTaskInfo& info, int state) {
    std::memset(&info, 0, sizeof(info));
    info.state = state;
    info.fraction = 0.0f;
    info.value1165 = 0.0f;
}

// The files that the engine's temporary files, or records, in the folder are to become.
void AddPartNames(const std::wstring& folder, const std::wstring& suffix, std::vector<std::wstring>& names) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(Join(folder, L"*" + suffix).c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        std::wstring name = data.cFileName;
        // The pattern also matches longer extensions through their short names.
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || name.size() <= suffix.size() ||
            _wcsicmp(name.c_str() + name.size() - suffix.size(), suffix.c_str()) != 0)
            continue;
        name.resize(name.size() - suffix.size());
        bool known = false;
        for (const std::wstring& other : names) known = known || _wcsicmp(other.c_str(), name.c_str()) == 0;
        if (!known) names.push_back(name);
    } while (FindNextFileW(find, &data));
    FindClose(find);
}

std::vector<std::wstring> PartNamesIn(const std::wstring& folder) {
    std::vector<std::wstring> names;
    AddPartNames(folder, XLDL_TEMP_SUFFIX, names);
    AddPartNames(folder, XLDL_RECORD_SUFFIX, names);  // records whose part is gone
    return names;
}

std::wstring FromCodePage(UINT codePage, const char* text) {
    if (!text || !*text) return std::wstring();
    int length = MultiByteToWideChar(codePage, 0, text, -1, nullptr, 0);
    if (length <= 1) return std::wstring();
    std::wstring wide(static_cast<size_t>(length - 1), L'\0');
    MultiByteToWideChar(codePage, 0, text, -1, &wide[0], length);
    return wide;
}

}  // namespace

struct CDownManager::Watch {
    CDownManager* owner = nullptr;
    XlTaskHandle task = 0;
    std::atomic<bool> cancelled{false};
    std::atomic<bool> ended{false};
    HANDLE thread = nullptr;
    int looks = 0;
};

std::wstring CDownManager::ProgramFolder() const {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = path;
    size_t slash = folder.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : folder.substr(0, slash);
}

int CDownManager::Init() { return InitFrom(Join(ProgramFolder(), L"xldl.dll")); }

int CDownManager::InitFrom(const std::wstring& libraryPath) {
    Poco::Mutex::ScopedLock lock(EngineMutex);
    if (m_pWrapper) return 0;
    try {
        m_pWrapper.reset(new CDownWrapper(libraryPath));
    } catch (const std::exception&) {
        return 0;  // no engine: the program runs without downloads
    }
    m_pSavePath.reset(new wchar_t[MAX_PATH]());
    CopyText(m_pSavePath.get(), MAX_PATH, ProgramFolder().c_str());
    int ready = m_pWrapper->Init();
    if (!m_hStop) m_hStop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ResetEvent(m_hStop);
    m_bRunning = true;
    m_hMonitor = CreateThread(nullptr, 0, &CDownManager::MonitorThread, this, 0, nullptr);
    return ready;
}

BOOL CDownManager::Uninit() {
    m_bRunning = false;
    if (m_hStop) SetEvent(m_hStop);
    if (m_hMonitor) {
        WaitForSingleObject(m_hMonitor, kJoinLimitMs);
        CloseHandle(m_hMonitor);
        m_hMonitor = nullptr;
    }
    StopWatches();
    Poco::Mutex::ScopedLock lock(EngineMutex);
    if (!m_pWrapper) return FALSE;
    m_pWrapper->UnInit();
    m_pWrapper.reset();
    m_engineTasks.clear();
    m_failedTasks.clear();
    return TRUE;
}

BOOL CDownManager::HasEngine() {
    Poco::Mutex::ScopedLock lock(EngineMutex);
    return m_pWrapper ? TRUE : FALSE;
}

int CDownManager::SetSavePath(const wchar_t* folder) {
    Poco::Mutex::ScopedLock lock(EngineMutex);
    if (!m_pSavePath) return 0;  // start-up hands the folder over again after Init
    std::wstring chosen = (folder && *folder) ? std::wstring(folder) : ProgramFolder();
    if (chosen.size() >= MAX_PATH) {  // cut to the buffer, it would name another folder
        LogStep("SetSavePath: a folder of %u characters is too long, %ls stays", static_cast<unsigned>(chosen.size()),
                m_pSavePath.get());
        return 0;
    }
    CopyText(m_pSavePath.get(), MAX_PATH, chosen.c_str());
    return 0;
}

int CDownManager::SetSavePath(const char* oemFolder) {
    std::wstring wide = FromCodePage(CP_OEMCP, oemFolder);
    return SetSavePath(wide.c_str());
}

std::wstring CDownManager::GetSavePath() {
    Poco::Mutex::ScopedLock lock(EngineMutex);
    return m_pSavePath ? std::wstring(m_pSavePath.get()) : std::wstring();
}

XlTaskHandle CDownManager::CreateTask(const char* url, const char* fileName, const char* folder) {
    std::wstring wideUrl = FromCodePage(CP_ACP, url), wideName = FromCodePage(CP_ACP, fileName),
                 wideFolder = FromCodePage(CP_ACP, folder);
    return CreateTask(url ? wideUrl.c_str() : nullptr, fileName ? wideName.c_str() : nullptr,
                      folder ? wideFolder.c_str() : nullptr);
}

XlTaskHandle CDownManager::CreateTask(const wchar_t* url, const wchar_t* fileName, const wchar_t* folder, bool start) {
    std::unique_ptr<XlTaskParam> param = MakeParam();
    Poco::Mutex::ScopedLock lock(EngineMutex);
    if (!url || !fileName) return 0;
    std::wstring saveFolder = (folder && *folder) ? std::wstring(folder)
                                                  : (m_pSavePath ? std::wstring(m_pSavePath.get()) : ProgramFolder());
    // A text cut to its field would name another file or folder, where the old file would be
    // deleted and the download written.
    if (saveFolder.size() >= std::size(param->saveFolder) || wcslen(fileName) >= std::size(param->fileName) ||
        wcslen(url) >= std::size(param->url) || !DownloadPath::Fits(Join(saveFolder, fileName))) {
        LogStep("CreateTask: refused, the path %ls is too long", Join(saveFolder, fileName).c_str());
        return 0;
    }
    CopyText(param->saveFolder, std::size(param->saveFolder), saveFolder.c_str());
    CopyText(param->fileName, std::size(param->fileName), fileName);
    CopyText(param->url, std::size(param->url), url);
    // A stale file of the same name would pass for the finished download.
    DeleteFileW(Join(saveFolder, fileName).c_str());
    if (!m_pWrapper) return 0;
    XlTaskHandle task = m_pWrapper->CreateTask(param.get());
    if (!task) return 0;
    m_engineTasks[task] = saveFolder;
    if (start && !m_pWrapper->StartTask(task)) {
        m_pWrapper->DeleteTask(task);
        m_engineTasks.erase(task);  // a deleted task must not be looked after any more
        return 0;
    }
    return task;
}

BOOL CDownManager::QueryTaskInfoEx(XlTaskHandle task, XlTaskInfo* info) {
    Poco::Mutex::ScopedLock lock(EngineMutex);
    if (!m_pWrapper || !info) return FALSE;
    m_pWrapper->QueryTaskInfoEx(task, info);
    return TRUE;
}

int CDownManager::StopTask(XlTaskHandle task) {
    Poco::Mutex::ScopedLock lock(EngineMutex);
    return (m_pWrapper && task) ? m_pWrapper->StopTask(task) : 0;
}

int CDownManager::StartTask(XlTaskHandle task) {
    Poco::Mutex::ScopedLock lock(EngineMutex);
    return (m_pWrapper && task) ? m_pWrapper->StartTask(task) : 0;
}

int CDownManager::SetTaskNotify(TaskNotifyHook hook) {
    Poco::Mutex::ScopedLock lock(EngineMutex);
    m_pNotify = hook;
    return 1;
}

size_t CDownManager::CountEngineTasks() {
    Poco::Mutex::ScopedLock lock(EngineMutex);
    return m_engineTasks.size();
}

size_t CDownManager::CountLiveWatches() {
    Poco::Mutex::ScopedLock lock(EngineMutex);
    size_t live = 0;
    for (auto& watch : m_watches)
        if (!watch->ended) ++live;
    return live;
}

std::vector<std::wstring> CDownManager::DeleteLeftoverParts(const std::wstring& folder) {
    std::vector<std::wstring> removed;
    Poco::Mutex::ScopedLock lock(EngineMutex);
    if (!m_pWrapper || folder.empty()) return removed;
    for (const std::wstring& name : PartNamesIn(folder)) {
        if (IsTaskFile(folder, name)) continue;
        std::unique_ptr<XlTaskParam> param = MakeParam();
        CopyText(param->fileName, std::size(param->fileName), name.c_str());
        CopyText(param->saveFolder, std::size(param->saveFolder), folder.c_str());
        m_pWrapper->DelTempFile(param.get());
        // What the engine left is not its own or is still in use: it is no leftover of ours.
        const std::wstring path = Join(folder, name);
        if (!DownloadPath::Exists(path + XLDL_TEMP_SUFFIX) && !DownloadPath::Exists(path + XLDL_RECORD_SUFFIX))
            removed.push_back(name);
    }
    return removed;
}

// Whether a task of this run downloads into that file; the caller holds the engine mutex.
bool CDownManager::IsTaskFile(const std::wstring& folder, const std::wstring& name) {
    for (const auto& task : m_engineTasks) {
        XlTaskInfo info;
        ClearInfo(info, XL_STATE_NONE);
        m_pWrapper->QueryTaskInfoEx(task.first, &info);
        if (_wcsicmp(Join(task.second, info.fileName).c_str(), Join(folder, name).c_str()) == 0) return true;
    }
    return false;
}

// Deletes the task and its temporary file; the engine names the file, the table the folder.
void CDownManager::DeleteEngineTask(XlTaskHandle task, const wchar_t* engineFileName) {
    m_pWrapper->DeleteTask(task);
    m_failedTasks.erase(task);
    auto found = m_engineTasks.find(task);
    if (found == m_engineTasks.end()) return;
    if (engineFileName && *engineFileName) {
        std::unique_ptr<XlTaskParam> param = MakeParam();
        CopyText(param->fileName, std::size(param->fileName), engineFileName);
        CopyText(param->saveFolder, std::size(param->saveFolder), found->second.c_str());
        m_pWrapper->DelTempFile(param.get());
    }
    m_engineTasks.erase(found);
}

DWORD WINAPI CDownManager::MonitorThread(void* self) {
    CDownManager* manager = static_cast<CDownManager*>(self);
    while (manager->m_bRunning) {
        WaitForSingleObject(manager->m_hStop, kMonitorPeriodMs);
        if (!manager->m_bRunning) break;
        manager->MonitorPass();
    }
    return 0;
}

void CDownManager::MonitorPass() {
    Poco::Mutex::ScopedLock lock(EngineMutex);
    if (!m_pWrapper) return;
    XlTaskInfo info;
    for (auto entry = m_engineTasks.begin(); entry != m_engineTasks.end();) {
        XlTaskHandle task = entry->first;
        // A fresh block per task: an unanswered query must not inherit another task's name.
        ClearInfo(info, XL_STATE_PAUSED);
        if (!m_pWrapper->QueryTaskInfoEx(task, &info)) {
            ++entry;
            continue;
        }
        if (info.state == XL_STATE_COMPLETE) {
            // Once: the task leaves the table here.
            LogStep("Download complete: %ls, engine task %d", Join(entry->second, info.fileName).c_str(),
                    static_cast<int>(task));
            if (m_pNotify) m_pNotify(&task, XL_STATE_COMPLETE);
            entry = m_engineTasks.erase(entry);
        } else if (info.state == XL_STATE_FAILED) {
            // Kept with its part: the user sees the failure and may resume the download.
            if (m_failedTasks.insert(task).second && m_pNotify) m_pNotify(&task, XL_STATE_FAILED);
            ++entry;
        } else {
            m_failedTasks.erase(task);
            ++entry;
        }
    }
}

BOOL CDownManager::StopAndWatch(XlTaskHandle task) {
    Poco::Mutex::ScopedLock lock(EngineMutex);
    if (!task) return FALSE;
    ForgetEndedWatches();
    std::shared_ptr<Watch> watch = std::make_shared<Watch>();
    watch->owner = this;
    watch->task = task;
    if (!m_hStop) m_hStop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // The thread holds its own reference, so the table may forget an ended watch.
    auto* ref = new std::shared_ptr<Watch>(watch);
    watch->thread = CreateThread(nullptr, 0, &CDownManager::WatchStoppedTask, ref, 0, nullptr);
    if (!watch->thread) {
        delete ref;
        return FALSE;
    }
    m_watches.push_back(watch);
    return TRUE;
}

DWORD WINAPI CDownManager::WatchStoppedTask(void* param) {
    std::unique_ptr<std::shared_ptr<Watch>> ref(static_cast<std::shared_ptr<Watch>*>(param));
    Watch& watch = **ref;
    bool done = false;
    while (!done) {
        bool stopping = WaitForSingleObject(watch.owner->m_hStop, kWatchPeriodMs) == WAIT_OBJECT_0;
        done = watch.owner->WatchStep(watch, stopping) || stopping;
    }
    watch.ended = true;
    return 0;
}

// One look at the watched task, under the engine mutex only for this look. Answers true
// when the watch has nothing more to do.
bool CDownManager::WatchStep(Watch& watch, bool lastChance) {
    Poco::Mutex::ScopedLock lock(EngineMutex);
    if (watch.cancelled || !m_pWrapper) return true;
    XlTaskInfo info;
    ClearInfo(info, XL_STATE_NONE);
    if (!m_pWrapper->QueryTaskInfoEx(watch.task, &info)) return true;  // the engine forgot it
    bool passing = info.state == XL_STATE_STARTING || info.state == XL_STATE_STOPPING;
    if (passing && !lastChance && ++watch.looks < kWatchLooks) return false;
    if (passing || info.state == XL_STATE_FAILED || info.state == XL_STATE_PAUSED)
        DeleteEngineTask(watch.task, info.fileName);
    return true;
}

// A restart of the same file must not be hit by an old watch: the old task is deleted now
// (the engine waits for its transfer) and its file is left to the new task, which starts it
// from the beginning.
void CDownManager::CancelWatch(XlTaskHandle task) {
    Poco::Mutex::ScopedLock lock(EngineMutex);
    bool watched = false;
    for (auto& watch : m_watches) {
        if (watch->task == task && !watch->ended && !watch->cancelled) {
            watch->cancelled = true;
            watched = true;
        }
    }
    if (!watched || !m_pWrapper) return;
    m_pWrapper->DeleteTask(task);
    m_engineTasks.erase(task);
    m_failedTasks.erase(task);
}

void CDownManager::ForgetEndedWatches() {
    for (auto watch = m_watches.begin(); watch != m_watches.end();) {
        if ((*watch)->ended) {
            CloseHandle((*watch)->thread);
            watch = m_watches.erase(watch);
        } else {
            ++watch;
        }
    }
}

void CDownManager::StopWatches() {
    std::vector<std::shared_ptr<Watch>> watches;
    {
        Poco::Mutex::ScopedLock lock(EngineMutex);
        watches.swap(m_watches);
    }
    if (m_hStop) SetEvent(m_hStop);
    for (auto& watch : watches) {
        WaitForSingleObject(watch->thread, kJoinLimitMs);
        CloseHandle(watch->thread);
    }
}
