// The software layer of CDownManager: one record per software, the state a page shows, and
// the hand-over of finished downloads to the function library.
#include "DownManager.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "DownWrapper.h"
#include "ReadableFile.h"
#include "WholeFile.h"

namespace {

class SoftLock {
public:
    explicit SoftLock(CRITICAL_SECTION& section) : m_section(section) { EnterCriticalSection(&m_section); }
    ~SoftLock() { LeaveCriticalSection(&m_section); }
    SoftLock(const SoftLock&) = delete;
    SoftLock& operator=(const SoftLock&) = delete;

private:
    CRITICAL_SECTION& m_section;
};

std::wstring FolderOf(const wchar_t* path) {
    std::wstring text = path;
    size_t slash = text.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : text.substr(0, slash + 1);
}

int AnswerForStatus(int status) {
    if (status == kSoftInstalled) return SoftInstalled;
    if (status == kSoftNewerVersion) return SoftUpdatable;
    return status;
}

DownTaskRecord* NewRecord() {
    DownTaskRecord* record = new DownTaskRecord;
    std::memset(record, 0, sizeof(DownTaskRecord));
    return record;
}

}  // namespace

const wchar_t* CDownManager::InstallerNameOfUrl(const wchar_t* url) {
    if (!url) return L"";
    const wchar_t* name = url;
    for (const wchar_t* at = url; *at; ++at)
        if (*at == L'\\' || *at == L'/') name = at + 1;
    return name;
}

CDownManager::CDownManager() {
    InitializeCriticalSection(&m_softLock);
    SoftLib::SetDownloadEventCallback(&CDownManager::DownloadEventCallback);
}

CDownManager::~CDownManager() {
    // Withdrawn first: the library does not return while a callback runs, so none can
    // reach the tables after this.
    SoftLib::SetDownloadEventCallback(nullptr);
    StopWatches();
    for (auto& entry : m_records) delete entry.second;
    m_records.clear();
    DeleteCriticalSection(&m_softLock);
    if (m_hStop) CloseHandle(m_hStop);
}

int __stdcall CDownManager::DownloadEventCallback(const DownloadEvent* event) {
    theDownManager.RegisterDownloadedFile(event);
    return 0;
}

std::wstring CDownManager::DownloadFolder() {
    return m_folderSource ? m_folderSource() : GetSavePath();
}

DownTaskRecord* CDownManager::Find(int softId) {
    auto found = m_records.find(softId);
    return found == m_records.end() ? nullptr : found->second;
}

BOOL CDownManager::GetTargetPath(const SoftInfo* info, wchar_t* path) {
    if (!info || !path) return FALSE;
    std::wstring folder;
    {
        SoftLock lock(m_softLock);
        folder = DownloadFolder();
    }
    wchar_t url[std::size(SoftInfo().downloadUrl) + 1] = {};
    wmemcpy(url, info->downloadUrl, std::size(info->downloadUrl));
    const std::wstring target = DownloadPath::In(folder, InstallerNameOfUrl(url));
    if (target.empty()) {
        path[0] = 0;
        return FALSE;
    }
    wmemcpy(path, target.c_str(), target.size());
    path[target.size()] = 0;
    return TRUE;
}

void CDownManager::LogStep(const char* format, ...) {
    LocalLogSink sink = m_localLog;
    if (!sink) return;
    char line[1024];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(line, sizeof(line), format, arguments);
    va_end(arguments);
    sink(line);
}

XlTaskHandle CDownManager::StartDownload(const SoftInfo* info, int active) {
    if (!info) return 0;
    // A software the library does not know has no id and no installer to fetch.
    if (info->softId == 0 || info->downloadUrl[0] == 0) return 0;
    int softId = info->softId;
    wchar_t target[MAX_PATH] = {};
    if (!GetTargetPath(info, target)) {
        std::wstring folder;
        {
            SoftLock lock(m_softLock);
            folder = DownloadFolder();
        }
        LogStep("StartDownload 1: software %d not downloaded: its installer's path in %ls would be too long for the "
                "system (at most %d characters with the engine's temporary files)",
                softId, folder.c_str(), MAX_PATH - 1);
        return 0;
    }
    LogStep("StartDownload 1: software %d to %ls", softId, target);
    // Asked again after a failure: the kept part goes on from where it broke off, not from 0.
    XlTaskHandle failed = 0;
    {
        SoftLock lock(m_softLock);
        if (DownTaskRecord* record = Find(softId)) failed = record->hTask;
    }
    if (IsFailedTask(failed)) {
        LogStep("StartDownload 1.1: software %d resumes its failed download, task %d", softId, static_cast<int>(failed));
        ResumeDownload(softId);
        return failed;
    }
    if (IsInstallerGone(target)) {
        XlTaskHandle old = 0;
        bool earlier = false;
        {
            SoftLock lock(m_softLock);
            if (DownTaskRecord* record = Find(softId)) {
                old = record->hTask;
                earlier = true;
            }
        }
        // Said only where there is one: a support reader takes it for a download begun anew.
        LogStep(earlier ? "StartDownload 2: no installer at the target, the earlier download of %d starts again"
                        : "StartDownload 2: no installer at the target and no download of %d under way",
                softId);
        if (old) {
            DeleteDownload(softId);
            CancelWatch(old);  // the new task takes the same file name
        } else {
            RemoveTaskRecord(softId);
        }
    }
    {
        SoftLock lock(m_softLock);
        if (DownTaskRecord* record = Find(softId)) {
            LogStep("StartDownload 2.1: software %d keeps its download, task %d", softId, static_cast<int>(record->hTask));
            return record->hTask;
        }
    }
    LogStep("StartDownload 3: new download of %d", softId);
    XlTaskHandle task = FileDownload(*info, active, target);
    LogStep("StartDownload 4: engine task %d in %ls", static_cast<int>(task), FolderOf(target).c_str());
    LogStep("StartDownload 5: software %d announced to the library", softId);
    return task;
}

// A new record and its engine task, writing where the record and every page look for the
// installer, whatever the engine's default folder says: the settings file may have changed
// since it was handed over.
XlTaskHandle CDownManager::FileDownload(const SoftInfo& info, int active, const wchar_t* target, bool start) {
    const int softId = info.softId;
    DownTaskRecord* record = NewRecord();
    record->softInfo = info;
    record->nState = 0;
    record->bActive = active;
    wmemcpy(record->szFilePath, target, wcsnlen(target, MAX_PATH - 1));
    // The library hears of the download before the engine can finish it, so a small file's
    // completion never meets a "downloading" state set after it.
    if (!SoftLib::SetSoftStatus(softId, 4))
        LogStep("StartDownload 3.1: the library refused to note the download of %d; it goes on", softId);
    ++m_nActive;
    wchar_t url[std::size(SoftInfo().downloadUrl) + 1] = {};
    wmemcpy(url, info.downloadUrl, std::size(info.downloadUrl));
    const std::wstring folder = FolderOf(target);
    record->hTask = CreateTask(url, InstallerNameOfUrl(url), folder.empty() ? nullptr : folder.c_str(), start);
    XlTaskHandle task = record->hTask;
    {
        SoftLock lock(m_softLock);
        DownTaskRecord*& slot = m_records[softId];
        delete slot;  // a notice may have filed the same id meanwhile; the download wins
        slot = record;
    }
    NotifyNewDownload(softId);
    return task;
}

XlTaskHandle CDownManager::StartDownloadById(int softId, int active) {
    std::unique_ptr<SoftInfo> info(new SoftInfo());
    std::memset(info.get(), 0, sizeof(SoftInfo));
    SoftLib::GetSoftInfo(softId, info.get());
    return StartDownload(info.get(), active);
}

BOOL CDownManager::NotifyNewDownload(int softId) {
    std::unique_ptr<DownloadEvent> event(new DownloadEvent());
    std::memset(event.get(), 0, sizeof(DownloadEvent));
    {
        SoftLock lock(m_softLock);
        DownTaskRecord* record = Find(softId);
        if (!record) return FALSE;
        wmemcpy(event->path, record->szFilePath, std::size(event->path));
    }
    event->type = 1;
    event->code = 2;
    event->softId = softId;
    if (!SoftLib::NotifyDownloadEvent(event.get()))
        LogStep("NotifyNewDownload: the library refused to note the file of %d", softId);
    return TRUE;
}

// Looked for where it was saved: the folder setting may have changed since, and the installer
// in the earlier folder is still the user's download.
void CDownManager::CheckInstaller(int softId) {
    const std::wstring target = GetInstallerPath(softId);
    // A file that cannot be opened now (held by a scanner) is still the download.
    if (IsInstallerGone(target.c_str())) DeleteDownload(softId);
}

std::wstring CDownManager::GetInstallerPath(int softId) {
    SoftLock lock(m_softLock);
    DownTaskRecord* record = Find(softId);
    return record ? std::wstring(record->szFilePath, wcsnlen(record->szFilePath, MAX_PATH)) : std::wstring();
}

int CDownManager::SettleFromStatus(DownTaskRecord* record, int status) {
    int answer = AnswerForStatus(status);
    SoftLock lock(m_softLock);
    record->nState = 2;
    record->nSubState = answer;
    return answer;
}

int CDownManager::GetSoftState(int softId) {
    std::unique_ptr<DownTaskRecord> held(new DownTaskRecord());
    DownTaskRecord& copy = *held;
    bool found = false;
    {
        SoftLock lock(m_softLock);
        if (DownTaskRecord* record = Find(softId)) {
            copy = *record;
            found = true;
        }
    }
    if (!found) {
        int status = SoftLib::GetSoftStatus(softId);
        if (status == kSoftNotInstalled) return SoftNotDownloaded;
        if (status == SoftDownloaded) return SoftNotDownloaded;  // no record, so no installer to vouch for
        return AnswerForStatus(status);
    }
    if (copy.nState == 0) {
        XlTaskInfo info;
        std::memset(&info, 0, sizeof(info));
        QueryTaskInfoEx(copy.hTask, &info);
        switch (info.state) {
        case XL_STATE_PAUSED:
        case XL_STATE_STOPPING:
            return SoftPaused;
        case XL_STATE_DOWNLOADING:
        case XL_STATE_STARTING:
            return SoftDownloading;
        case XL_STATE_COMPLETE:
            CheckInstaller(softId);
            return SoftDownloaded;
        case XL_STATE_FAILED:
            TakeKeptFraction(softId, &info);
            NoteFailure(softId, info.fraction);
            return SoftFailed;
        default:  // the engine knows no such task
            RemoveTaskRecord(softId);
            return SoftNotDownloaded;
        }
    }
    if (copy.nState == 1) {
        int status = SoftLib::GetSoftStatus(softId);
        if (!(status & kSoftInstalled) && !(status & kSoftNewerVersion)) {
            CheckInstaller(softId);
            return SoftDownloaded;
        }
        int answer = SoftNotDownloaded;
        {
            SoftLock lock(m_softLock);
            DownTaskRecord* record = Find(softId);
            if (!record) return AnswerForStatus(status);
            answer = SettleFromStatus(record, status);
        }
        if (answer == SoftDownloaded) CheckInstaller(softId);
        return answer;
    }
    if (copy.nSubState == SoftDownloaded) CheckInstaller(softId);
    return copy.nSubState;
}

int CDownManager::PollFinished() {
    if (m_nActive <= 0) return 0;
    SoftLock lock(m_softLock);
    for (auto& entry : m_records) {
        DownTaskRecord* record = entry.second;
        if (!record->bActive) continue;
        XlTaskInfo info;
        std::memset(&info, 0, sizeof(info));
        if (!QueryTaskInfoEx(record->hTask, &info) || info.state != XL_STATE_COMPLETE) continue;
        record->bActive = 0;
        --m_nActive;
        record->nState = 2;
        // Refused (another program holds the library's files), the download stays one to
        // install: its row offers "Setup", and a refusal of that press is told to the user.
        if (!SoftLib::Install(record->szFilePath, record->softInfo.recordWord, record->softInfo.softId, nullptr)) {
            record->nSubState = SoftDownloaded;
            LogStep("PollFinished: the library refused to install software %d; it waits for \"Setup\"",
                    record->softInfo.softId);
        }
    }
    return 1;
}

int CDownManager::QueryDownloadInfo(int softId, XlTaskInfo* info) {
    if (!info) return 0;
    XlTaskHandle task = 0;
    {
        SoftLock lock(m_softLock);
        DownTaskRecord* record = Find(softId);
        if (!record) return 0;
        task = record->hTask;
    }
    BOOL answered = QueryTaskInfoEx(task, info);
    if (info->state == XL_STATE_COMPLETE) {
        SoftLock lock(m_softLock);
        DownTaskRecord* record = Find(softId);
        if (record && !record->bActive) record->nState = 1;
    }
    if (answered) TakeKeptFraction(softId, info);
    return answered;
}

// A task made from a part kept by the last run has read nothing of the part while it waits paused,
// nor when it fails before its first answer: how far the download got is the part's.
void CDownManager::TakeKeptFraction(int softId, XlTaskInfo* info) {
    if ((info->state != XL_STATE_PAUSED && info->state != XL_STATE_FAILED) || info->fraction > 0.0f) return;
    SoftLock lock(m_softLock);
    if (DownTaskRecord* record = Find(softId)) info->fraction = record->fKeptFraction;
}

BOOL CDownManager::IsDownloading(int softId) {
    SoftLock lock(m_softLock);
    DownTaskRecord* record = Find(softId);
    return record && record->bActive && record->nState != 1;
}

BOOL CDownManager::MarkInstalling(int softId) {
    SoftLock lock(m_softLock);
    DownTaskRecord* record = Find(softId);
    if (!record) return FALSE;
    record->nState = 1;
    return TRUE;
}

BOOL CDownManager::ClaimForInstall(int softId) {
    SoftLock lock(m_softLock);
    DownTaskRecord* record = Find(softId);
    if (!record) return FALSE;
    if (record->bActive) {
        record->bActive = 0;
        --m_nActive;
        record->nState = 1;
        return TRUE;
    }
    // An installer taken over from the library has never been handed over yet.
    if (record->nState == 2 && record->nSubState == SoftDownloaded) {
        record->nState = 1;
        return TRUE;
    }
    return FALSE;
}

BOOL CDownManager::ReturnClaim(int softId) {
    SoftLock lock(m_softLock);
    DownTaskRecord* record = Find(softId);
    if (!record || record->nState != 1 || record->bActive) return FALSE;
    record->nState = 2;
    record->nSubState = SoftDownloaded;
    return TRUE;
}

int CDownManager::StopDownload(int softId) {
    XlTaskHandle task = 0;
    {
        SoftLock lock(m_softLock);
        DownTaskRecord* record = Find(softId);
        if (!record) return 0;
        task = record->hTask;
    }
    return StopTask(task);
}

int CDownManager::ResumeDownload(int softId) {
    XlTaskHandle task = 0;
    {
        SoftLock lock(m_softLock);
        DownTaskRecord* record = Find(softId);
        if (!record) return 0;
        task = record->hTask;
        record->bFailureLogged = 0;  // a failure of the resumed transfer is logged again
    }
    return StartTask(task);
}

bool CDownManager::IsFailedTask(XlTaskHandle task) {
    XlTaskInfo info;
    std::memset(&info, 0, sizeof(info));
    return task && QueryTaskInfoEx(task, &info) && info.state == XL_STATE_FAILED;
}

// Once per failure, in the local log: which download, how far it got, and what is kept. The
// engine tells no more than that the transfer failed.
void CDownManager::NoteFailure(int softId, float fraction) {
    wchar_t url[std::size(SoftInfo().downloadUrl) + 1] = {};
    wchar_t path[MAX_PATH] = {};
    {
        SoftLock lock(m_softLock);
        DownTaskRecord* record = Find(softId);
        if (!record || record->bFailureLogged) return;
        record->bFailureLogged = 1;
        wmemcpy(url, record->softInfo.downloadUrl, std::size(record->softInfo.downloadUrl));
        wmemcpy(path, record->szFilePath, MAX_PATH);
        path[MAX_PATH - 1] = 0;
    }
    LogStep("Download failed: software %d at %d%% from %ls: the download engine gave up on the transfer (the server "
            "went away, refused the request or cut the answer short); the part %ls%ls is kept and a resume goes on "
            "from there",
            softId, static_cast<int>(fraction * 100.0f), url, path, XLDL_TEMP_SUFFIX);
}

BOOL CDownManager::DeleteDownload(int softId) {
    XlTaskHandle task = 0;
    {
        SoftLock lock(m_softLock);
        DownTaskRecord* record = Find(softId);
        if (!record) return FALSE;
        task = record->hTask;
    }
    BOOL done = FALSE;
    if (task) {  // no engine task, nothing to stop or watch
        int stopped = StopTask(task);
        BOOL watched = StopAndWatch(task);
        done = stopped && watched;
    }
    RemoveTaskRecord(softId);
    return done;
}

void CDownManager::RemoveTaskRecord(int softId) {
    SoftLock lock(m_softLock);
    for (auto entry = m_records.begin(); entry != m_records.end(); ++entry) {
        if (entry->second->softInfo.softId == softId || entry->first == softId) {
            delete entry->second;
            m_records.erase(entry);
            return;
        }
    }
}

int CDownManager::RemoveAllTaskRecords() {
    SoftLock lock(m_softLock);
    for (auto& entry : m_records) delete entry.second;
    m_records.clear();
    return 1;
}

int CDownManager::CountTasks(int kind) {
    SoftLock lock(m_softLock);
    int count = 0;
    for (auto& entry : m_records) {
        bool downloading = entry.second->nState == 0;
        if (kind == 0 || (kind == 1 && downloading) || (kind != 0 && kind != 1 && !downloading)) ++count;
    }
    return count;
}

BOOL CDownManager::GetTaskRecord(int softId, DownTaskRecord* out) {
    if (!out) return FALSE;
    SoftLock lock(m_softLock);
    DownTaskRecord* record = Find(softId);
    if (!record) return FALSE;
    *out = *record;
    return TRUE;
}

void CDownManager::CopyTaskMap(DownTaskMap& map) {
    SoftLock lock(m_softLock);
    for (auto& entry : m_records) map[entry.first] = entry.second;
}

// Runs on the library's thread. The library calls are made outside the lock: the UI thread
// may hold it across an installation that waits for this very thread.
BOOL CDownManager::RegisterDownloadedFile(const DownloadEvent* event) {
    if (!event) return FALSE;
    wchar_t path[MAX_PATH] = {};
    wmemcpy(path, event->path, std::size(event->path));
    path[MAX_PATH - 1] = 0;
    if (IsInstallerGone(path)) return FALSE;
    int softId = event->softId;
    {
        SoftLock lock(m_softLock);
        if (Find(softId)) return FALSE;
    }
    int status = SoftLib::GetSoftStatus(softId);
    DownTaskRecord* record = NewRecord();
    record->bActive = 0;
    record->nState = 2;
    record->nSubState = status == kSoftNotInstalled ? SoftDownloaded : AnswerForStatus(status);
    wmemcpy(record->szFilePath, path, MAX_PATH);
    SoftLib::GetSoftInfo(softId, &record->softInfo);
    SoftLock lock(m_softLock);
    if (Find(softId)) {  // filed meanwhile by the UI thread
        delete record;
        return FALSE;
    }
    m_records[softId] = record;
    return TRUE;
}

void CDownManager::SetSubState(int softId, int value) {
    SoftLock lock(m_softLock);
    if (DownTaskRecord* record = Find(softId)) record->nSubState = value;
}

void CDownManager::RefreshFromLibrary(int softId) {
    {
        SoftLock lock(m_softLock);
        if (!Find(softId)) return;
    }
    int status = SoftLib::GetSoftStatus(softId);
    SoftLock lock(m_softLock);
    DownTaskRecord* record = Find(softId);
    if (!record) return;
    if (!(status & kSoftInstalled) && !(status & kSoftNewerVersion)) {
        record->nState = 2;
        record->nSubState = SoftDownloaded;
    } else {
        SettleFromStatus(record, status);
    }
}

namespace {

std::string ToUtf8(const std::wstring& text) {
    if (text.empty()) return std::string();
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0) WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &out[0], bytes, nullptr, nullptr);
    return out;
}

std::wstring FromUtf8(const std::string& text) {
    if (text.empty()) return std::wstring();
    const int chars = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(chars > 0 ? chars : 0), L'\0');
    if (chars > 0) MultiByteToWideChar(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &out[0], chars);
    return out;
}

struct UnfinishedEntry {
    int softId;
    std::wstring installer;
    std::wstring url;  // the part's own: the server's address may differ in the next run
    bool paused;
    float fraction;
};

constexpr float kFractionSteps = 10000.0f;  // the fraction is kept in ten-thousandths

// The list's lines: the software id, the installer's path, the URL, 1 when paused (else 0) and
// the fraction in ten-thousandths, parted by tabs, in UTF-8.
std::vector<UnfinishedEntry> ReadUnfinished(const std::wstring& path) {
    std::vector<UnfinishedEntry> entries;
    std::string content;
    if (FILE* in = _wfopen(path.c_str(), L"rb")) {
        char buffer[4096];
        size_t n;
        // A list of far more downloads than any user keeps is not the program's.
        while ((n = fread(buffer, 1, sizeof(buffer), in)) > 0 && content.size() < (1u << 20)) content.append(buffer, n);
        fclose(in);
    }
    size_t at = 0;
    while (at < content.size()) {
        size_t end = content.find('\n', at);
        if (end == std::string::npos) end = content.size();
        const std::string line = content.substr(at, end - at);
        at = end + 1;
        std::vector<std::string> fields;
        for (size_t from = 0; from <= line.size();) {
            size_t tab = line.find('\t', from);
            if (tab == std::string::npos) tab = line.size();
            fields.push_back(line.substr(from, tab - from));
            from = tab + 1;
        }
        if (fields.size() != 5) continue;
        const int steps = std::atoi(fields[4].c_str());
        UnfinishedEntry entry{std::atoi(fields[0].c_str()), FromUtf8(fields[1]), FromUtf8(fields[2]), fields[3] == "1",
                              steps > 0 && steps <= kFractionSteps ? steps / kFractionSteps : 0.0f};
        if (entry.softId > 0 && !entry.installer.empty() && entry.installer.size() < MAX_PATH && !entry.url.empty() &&
            entry.url.size() < std::size(SoftInfo().downloadUrl))
            entries.push_back(entry);
    }
    return entries;
}

std::string UnfinishedLine(const UnfinishedEntry& entry) {
    return std::to_string(entry.softId) + "\t" + ToUtf8(entry.installer) + "\t" + ToUtf8(entry.url) +
           (entry.paused ? "\t1\t" : "\t0\t") + std::to_string(static_cast<int>(entry.fraction * kFractionSteps)) + "\n";
}

}  // namespace

std::wstring CDownManager::UnfinishedListPath() const { return DownloadPath::Join(ProgramFolder(), L"UnfinishedDownloads.txt"); }

void CDownManager::KeepUnfinished() {
    if (!HasEngine()) return;  // a run without downloads leaves the list to the next one
    std::vector<UnfinishedEntry> entries;
    DownTaskMap records;
    CopyTaskMap(records);
    for (const auto& entry : records) {
        std::unique_ptr<DownTaskRecord> record(new DownTaskRecord());
        if (!GetTaskRecord(entry.first, record.get()) || record->nState != 0 || !record->hTask) continue;
        XlTaskInfo info;
        std::memset(&info, 0, sizeof(info));
        QueryDownloadInfo(entry.first, &info);
        entries.push_back({entry.first, std::wstring(record->szFilePath, wcsnlen(record->szFilePath, MAX_PATH)),
                           std::wstring(record->softInfo.downloadUrl,
                                        wcsnlen(record->softInfo.downloadUrl, std::size(record->softInfo.downloadUrl))),
                           info.state == XL_STATE_PAUSED || info.state == XL_STATE_STOPPING, info.fraction});
    }
    const std::wstring path = UnfinishedListPath();
    // Another copy of the program that ended before this one left its own unfinished downloads
    // in the list: those whose parts are still there stay listed beside this run's.
    for (const UnfinishedEntry& kept : ReadUnfinished(path)) {
        if (records.count(kept.softId) == 0 && DownloadPath::Exists(kept.installer + XLDL_TEMP_SUFFIX))
            entries.push_back(kept);
    }
    if (entries.empty()) {
        DeleteFileW(path.c_str());
        return;
    }
    std::string lines;
    for (const UnfinishedEntry& entry : entries) lines += UnfinishedLine(entry);
    if (VxWholeFile::Replace(path, lines) != VxWholeFile::Step::Done)
        LogStep("The unfinished downloads could not be kept in %ls (error %lu): the next start removes their parts",
                path.c_str(), GetLastError());
}

std::vector<int> CDownManager::ResumeUnfinished() {
    const std::wstring path = UnfinishedListPath();
    const std::vector<UnfinishedEntry> entries = ReadUnfinished(path);
    DeleteFileW(path.c_str());  // read once: a killed run must not leave it for the next start
    std::vector<int> resumed;
    for (const UnfinishedEntry& entry : entries) {
        const int softId = entry.softId;
        const std::wstring& target = entry.installer;
        // A finished installer is the library's to announce; without its part there is nothing to go on from.
        if (!IsInstallerGone(target.c_str()) || !DownloadPath::Exists(target + XLDL_TEMP_SUFFIX)) continue;
        {
            SoftLock lock(m_softLock);
            if (Find(softId)) continue;
        }
        std::unique_ptr<SoftInfo> info(new SoftInfo());
        std::memset(info.get(), 0, sizeof(SoftInfo));
        if (!SoftLib::GetSoftInfo(softId, info.get()) || info->softId != softId) continue;
        std::memset(info->downloadUrl, 0, sizeof(info->downloadUrl));
        wmemcpy(info->downloadUrl, entry.url.c_str(), entry.url.size());
        const XlTaskHandle task = FileDownload(*info, 1, target.c_str(), !entry.paused);
        {
            SoftLock lock(m_softLock);
            if (DownTaskRecord* record = Find(softId)) record->fKeptFraction = entry.fraction;
        }
        LogStep("Took up the unfinished download of software %d (%s, %d%%) from the part %ls%ls left by the program's "
                "last end, engine task %d",
                softId, entry.paused ? "paused by the user, it waits to be resumed" : "it goes on",
                static_cast<int>(entry.fraction * 100.0f), target.c_str(), XLDL_TEMP_SUFFIX, static_cast<int>(task));
        resumed.push_back(softId);
    }
    return resumed;
}
