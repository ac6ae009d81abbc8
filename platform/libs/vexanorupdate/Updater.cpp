/*
 * Takes an update from the question to the recorded version. Query fetches the manifest and stores
 * an offer, Download starts a thread that fetches the package and keeps one task record up to
 * date, Tasks copies that record out, and Apply writes the offered version into "Version.ini". The
 * steps depend on each other through flags: Download needs a query that found a newer version,
 * Apply a finished download. One lock guards the offer, the record and the flags, and network
 * transfers run outside it. Destroy raises the generation number, by which a thread left over from
 * before knows that the state is no longer its own.
 */
#include "Updater.h"

#include <cstring>
#include <memory>
#include <vector>

#include "HttpGet.h"
#include "UpdateManifest.h"
#include "WholeFile.h"
#include "WinsockSession.h"

namespace VxUpdate {

namespace {

constexpr DWORD kQueryTimeoutMs = 10000;
constexpr DWORD kTransferTimeoutMs = 30000;
// Bounds only the wait in Destroy; a slower thread is left running, not ended by force.
constexpr DWORD kDestroyTimeoutMs = 5000;
constexpr size_t kBufferSize = 64 * 1024;

// The first call measures, the second fills. A text that cannot be converted comes back empty.
std::wstring Widen(const std::string& text, UINT codePage) {
    if (text.empty()) return std::wstring();
    int length = ::MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0) ::MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), &wide[0], length);
    return wide;
}

std::string Narrow(const std::wstring& text, UINT codePage) {
    if (text.empty()) return std::string();
    int length = ::WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(length > 0 ? length : 0), '\0');
    if (length > 0)
        ::WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), &narrow[0], length, nullptr, nullptr);
    return narrow;
}

// Characters the ANSI code page lacks are replaced, so the result may not convert back to the same
// text.
std::string Utf8ToAnsi(const std::string& text) { return Narrow(Widen(text, CP_UTF8), CP_ACP); }

// The array's size comes from its type. A longer text is cut: a field of 4 keeps 3 bytes and the
// terminator.
template <size_t N>
void CopyText(char (&field)[N], const std::string& text) {
    size_t length = text.size() < N - 1 ? text.size() : N - 1;
    std::memcpy(field, text.data(), length);
    field[length] = '\0';
}

// "<code> <text>" in the ANSI code page, for the task's status field.
std::string StatusText(int code) {
    // A code without a text of its own gives the number and a space.
    const char* text = "";
    switch (code) {
    case 0: text = "下载完成"; break;
    case ZYV_NETWORK_FAILED: text = "因网络错误导致下载文件失败了。"; break;
    case ZYV_DOWNLOAD_CANCELLED: text = "用户取消了下载过程。"; break;
    case ZYV_BAD_PACKAGE_URL: text = "下载地址无效"; break;
    case ZYV_DOWNLOAD_FAILED: text = "在下载文件的过程中发生了错误"; break;
    case ZYV_FOLDER_FAILED: text = "目标目录无法创建"; break;
    }
    return std::to_string(code) + " " + Utf8ToAnsi(text);
}

// A short write counts as a failure.
bool WriteAll(HANDLE file, const char* data, size_t size) {
    DWORD written = 0;
    return ::WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr) && written == size;
}

// "Version.ini" is replaced whole or not at all: the new version goes into a copy beside it,
// which is flushed and then moved over it. A read-only file, or a folder, in its place is left
// as it is (the whole-file writer's rule).
int ReplaceVersion(const std::wstring& ini, const std::wstring& version) {
    VxWholeFile::Pending copy(ini);
    // Without an existing file there is nothing to copy, and the profile call creates the
    // temporary itself.
    const bool exists = ::GetFileAttributesW(ini.c_str()) != INVALID_FILE_ATTRIBUTES;
    const VxWholeFile::Step made = copy.Fill([&](const std::wstring& temporary) {
        // Copying first keeps the file's other sections and keys. TRUE makes the copy fail rather
        // than overwrite a file already at the temporary's name.
        const bool written = (!exists || ::CopyFileW(ini.c_str(), temporary.c_str(), TRUE)) &&
                             ::WritePrivateProfileStringW(L"ROOT", L"Version", version.c_str(), temporary.c_str());
        ::WritePrivateProfileStringW(nullptr, nullptr, nullptr, temporary.c_str());  // the profile cache lets go of the copy
        return written;
    });
    return made == VxWholeFile::Step::Done && copy.Commit() == VxWholeFile::Step::Done ? 0 : ZYV_REPLACE_FAILED;
}

}  // namespace

Updater& Updater::Instance() {
    static Updater* updater = new Updater;  // never destroyed: a late download thread may still use it
    return *updater;
}

// An offer is stored whenever a newer version is found, and the answer is then the manifest's own
// code, so a nonzero answer such as ZYV_FORCED can still come with an offer. A query that fails
// before that point leaves the earlier offer as it was.
int Updater::Query(const char* serverUrl, const char* currentVersion) {
    std::vector<unsigned> current, offered;
    VxNet::HttpUrl url;
    if (!serverUrl || !currentVersion || !ParseVersion(currentVersion, current) || !VxNet::HttpUrl::Parse(std::string(serverUrl), url))
        return ZYV_INIT_FAILED;
    {
        // Held for this check only: the fetch below can take seconds, and the other calls would
        // wait for it.
        VxNet::Lock lock(m_lock);
        if (WorkerAlive()) return ZYV_WRONG_STATE;
    }

    VxNet::WinsockSession winsock;
    int status = 0;
    std::string body;
    if (VxNet::HttpGet::Fetch(url, nullptr, kQueryTimeoutMs, status, body) != VxNet::IoResult::Ok || status != 200)
        return ZYV_BAD_RESPONSE;
    UpdateManifest manifest;
    int problem = manifest.Parse(body);
    if (problem != 0) return problem;
    // The result needs no check, as Parse has already refused a manifest whose version does not
    // parse.
    ParseVersion(manifest.version, offered);
    bool newer = CompareVersions(offered, current) > 0;

    VxNet::Lock lock(m_lock);
    // Set even when nothing newer is offered, so that Download can tell "not asked yet" from
    // "nothing to fetch".
    m_queried = true;
    m_offered = newer;
    // Emptied before the early return, so no older offer outlives an up-to-date answer.
    m_offer = Offer{};
    if (!newer) return ZYV_UP_TO_DATE;
    m_offer.version = manifest.version;
    m_offer.description = Utf8ToAnsi(manifest.description);
    m_offer.silent = manifest.silent;
    m_offer.code = manifest.code;
    m_offer.packageName = manifest.package;
    m_offer.packageUrl = url.Resolve(manifest.package);
    m_offer.size = manifest.size;
    return manifest.code;
}

// The return value says whether a query has been answered; the output is 1 only for an offered
// version marked silent.
int Updater::SilenceSupported(int* supported) {
    VxNet::Lock lock(m_lock);
    if (supported) *supported = m_offered && m_offer.silent ? 1 : 0;
    return m_queried ? 1 : 0;
}

int Updater::Description(char* buffer, unsigned int* size) {
    VxNet::Lock lock(m_lock);
    if (!size) return 0;
    if (!m_offered || m_offer.description.empty()) {
        *size = 0;
        return 0;
    }
    // The size includes the terminator: a description of 10 bytes needs 11. A caller can ask with
    // a null buffer first and call again with the size it gets.
    unsigned needed = static_cast<unsigned>(m_offer.description.size() + 1);
    if (!buffer || *size < needed) {
        *size = needed;
        return 2;
    }
    std::memcpy(buffer, m_offer.description.c_str(), needed);
    *size = needed;
    return 1;
}

int Updater::TargetVersion(char* buffer, int* size) {
    VxNet::Lock lock(m_lock);
    if (!size) return 0;
    // Without an offer the version is empty: one byte is needed, an empty text is copied and the
    // answer is 0. After a successful copy *size stays as the caller gave it.
    std::string version = m_offered ? m_offer.version : std::string();
    int needed = static_cast<int>(version.size() + 1);
    if (!buffer || *size < needed) {
        *size = needed;
        return 0;
    }
    std::memcpy(buffer, version.c_str(), static_cast<size_t>(needed));
    return version.empty() ? 0 : 1;
}

// Only one download runs at a time. An earlier Cancel or Destroy may have left the cancel event
// set, so it is cleared before the thread starts; otherwise the new transfer could end at once.
int Updater::Download(HANDLE event) {
    VxNet::Lock lock(m_lock);
    if (WorkerAlive()) return ZYV_WRONG_STATE;
    if (!m_queried) return ZYV_QUERY_FIRST;
    if (!m_offered) return ZYV_NO_VERSION_OBJECT;
    HANDLE copy = nullptr;
    // Done before any state changes, so a failure here leaves the previous task record intact.
    if (!event || !::DuplicateHandle(::GetCurrentProcess(), event, ::GetCurrentProcess(), &copy, 0, FALSE,
                                     DUPLICATE_SAME_ACCESS))
        return ZYV_INIT_FAILED;
    // The caller may close its event before we signal it; our copy keeps the object alive.
    m_doneEvent.Reset(copy);
    ::ResetEvent(m_cancel.Get());
    m_task = UpdateTaskRecord{};
    CopyText(m_task.name, Utf8ToAnsi(m_offer.packageName));
    CopyText(m_task.url, m_offer.packageUrl);
    CopyText(m_task.localPath, Narrow(AppFolder() + L"\\update\\" + Widen(m_offer.packageName, CP_UTF8), CP_ACP));
    CopyText(m_task.version, m_offer.version);
    m_task.state = ZYV_TASK_DOWNLOADING;
    // The manifest's size stands in until the server's answer gives a length.
    m_task.total = static_cast<int32_t>(m_offer.size);
    m_task.silent = m_offer.silent ? 1 : 0;
    m_task.forced = m_offer.code == ZYV_FORCED ? 1 : 0;
    m_task.keepsFiles = 1;
    m_hasTask = true;
    m_downloaded = false;
    // The new thread's first step is to take the lock, so it waits until this call has stored its
    // handle and returned. The generation travels in the pointer value itself, which leaves
    // nothing to free.
    m_worker.Reset(::CreateThread(nullptr, 0, DownloadThread, reinterpret_cast<void*>(static_cast<uintptr_t>(m_generation)),
                                  0, nullptr));
    if (!m_worker) {
        m_task.state = ZYV_TASK_FAILED;
        // The event is dropped unsignalled; the caller learns of the failure from the return
        // value, and the record stays listed as failed.
        m_doneEvent.Reset();
        return 1;
    }
    return 0;
}

DWORD WINAPI Updater::DownloadThread(void* generation) {
    Instance().RunDownload(static_cast<unsigned>(reinterpret_cast<uintptr_t>(generation)));
    return 0;
}

// Copies what the transfer needs under the lock, runs the transfer without it and hands the
// outcome to Finish.
void Updater::RunDownload(unsigned generation) {
    std::string url;
    std::wstring folder, name;
    {
        VxNet::Lock lock(m_lock);
        // Destroy may have run before this thread got the lock.
        if (generation != m_generation) return;
        url = m_offer.packageUrl;
        folder = AppFolder() + L"\\update";
        // The file name is taken from the UTF-8 original, not from the record's localPath, which
        // went through the ANSI code page and may have been cut.
        name = Widen(m_offer.packageName, CP_UTF8);
    }
    int code = Transfer(generation, url, folder, name);
    int state = code == 0 ? ZYV_TASK_FINISHED : code == ZYV_DOWNLOAD_CANCELLED ? ZYV_TASK_CANCELLED : ZYV_TASK_FAILED;
    Finish(generation, state, code);
}

// Downloads into "<name>.part" beside the final name, so that a package in "update\" is
// always a whole one.
int Updater::Transfer(unsigned generation, const std::string& url, const std::wstring& folder, const std::wstring& name) {
    VxNet::HttpUrl parsed;
    if (!VxNet::HttpUrl::Parse(url, parsed)) return ZYV_BAD_PACKAGE_URL;
    // Creates one level only, so the application folder itself must exist. A folder that is
    // already there is fine.
    if (!::CreateDirectoryW(folder.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) return ZYV_FOLDER_FAILED;
    std::wstring finalPath = folder + L"\\" + name, tempPath = finalPath + L".part";
    VxNet::WinsockSession winsock;
    VxNet::HttpGet get;
    VxNet::IoResult opened = get.Open(parsed, 0, m_cancel.Get(), kTransferTimeoutMs);
    if (opened == VxNet::IoResult::Cancelled) return ZYV_DOWNLOAD_CANCELLED;
    if (opened != VxNet::IoResult::Ok) return ZYV_NETWORK_FAILED;
    // Only a plain 200 answer with an unchunked body is accepted, before any file is created.
    if (get.Head().status != 200 || get.Head().chunked) return ZYV_BAD_PACKAGE_URL;
    // A negative length means none is known: the manifest's total then stays, and the completeness
    // check after the loop is skipped.
    int64_t total = get.Head().contentLength;
    {
        VxNet::Lock lock(m_lock);
        if (generation == m_generation && total >= 0) m_task.total = static_cast<int32_t>(total);
    }
    int code = 0;
    {
        // Opened without sharing, so the handle's block must end before the file is moved or
        // deleted below.
        VxNet::OwnedHandle file(::CreateFileW(tempPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) return ZYV_DOWNLOAD_FAILED;
        std::unique_ptr<char[]> buffer(new char[kBufferSize]);
        int64_t done = 0;
        for (;;) {
            size_t got = 0;
            VxNet::IoResult result = get.Read(buffer.get(), kBufferSize, got);
            // The end of the body; whether it came too early is decided after the loop.
            if (result == VxNet::IoResult::Closed) break;
            if (result == VxNet::IoResult::Cancelled) { code = ZYV_DOWNLOAD_CANCELLED; break; }
            if (result != VxNet::IoResult::Ok) { code = ZYV_NETWORK_FAILED; break; }
            if (!WriteAll(file.Get(), buffer.get(), got)) { code = ZYV_DOWNLOAD_FAILED; break; }
            done += static_cast<int64_t>(got);
            // Taken after the write and let go at the end of each pass, so Tasks can read the
            // progress in between.
            VxNet::Lock lock(m_lock);
            if (generation == m_generation) m_task.done = static_cast<int32_t>(done);
        }
        // With 1000 bytes announced and 600 received, this is a network failure and the partial
        // file is deleted.
        if (code == 0 && total >= 0 && done != total) code = ZYV_NETWORK_FAILED;  // dropped half-way
    }
    // An older package of the same name is replaced.
    if (code == 0 && !::MoveFileExW(tempPath.c_str(), finalPath.c_str(), MOVEFILE_REPLACE_EXISTING)) code = ZYV_DOWNLOAD_FAILED;
    if (code != 0) ::DeleteFileW(tempPath.c_str());
    return code;
}

// The state and the status text are set before the event is signalled, so a caller woken by it
// reads the final record. The event is taken out under the lock but signalled after it is let go,
// so the woken caller does not run straight into the lock.
void Updater::Finish(unsigned generation, int state, int code) {
    HANDLE event = nullptr;
    {
        VxNet::Lock lock(m_lock);
        // After Destroy the record and the event no longer belong to this run, so nothing is
        // signalled.
        if (generation != m_generation) return;
        m_task.state = state;
        CopyText(m_task.status, StatusText(code));
        m_downloaded = state == ZYV_TASK_FINISHED;
        event = m_doneEvent.Release();
    }
    if (event) {
        ::SetEvent(event);
        ::CloseHandle(event);
    }
}

int Updater::Tasks(void* buffer, unsigned int* size) {
    VxNet::Lock lock(m_lock);
    if (!size) return 1;
    unsigned records = m_hasTask ? 1u : 0u;
    // Sizes are in bytes. Without a task and padding the list needs 0 bytes: a real buffer then
    // answers 0, a null one still 2.
    unsigned needed = records * sizeof(UpdateTaskRecord) + m_padding;
    if (!buffer || *size < needed) {
        *size = needed;
        return 2;
    }
    std::memset(buffer, 0, needed);
    if (records) {
        std::memcpy(buffer, &m_task, sizeof(m_task));
        // Changes the caller's copy only; the record keeps the real total.
        if (m_reportedTotal != 0) static_cast<UpdateTaskRecord*>(buffer)->total = m_reportedTotal;
    }
    *size = needed;
    return 0;
}

int Updater::Apply(int* result) {
    int code = 0;
    {
        VxNet::Lock lock(m_lock);
        // Also the answer to a second Apply after a successful one, since success clears the flag.
        if (!m_downloaded) {
            code = ZYV_WRONG_STATE;
        } else {
            // The version passed ParseVersion, so it holds only digits and dots and reads the same
            // in every code page.
            code = ReplaceVersion(AppFolder() + L"\\Version.ini", Widen(m_offer.version, CP_ACP));
            if (code == 0) {
                m_downloaded = false;
                m_offered = false;  // installed: a new query finds this version current
            }
            // On failure the package stays downloaded: the apply may be tried again.
        }
    }
    if (result) *result = code;
    return code;
}

// Takes no lock and does not wait. The transfer ends by itself and Finish records the
// cancellation; without a running download the next Download clears the event again.
int Updater::Cancel() {
    ::SetEvent(m_cancel.Get());
    return 0;
}

int Updater::Destroy() {
    ::SetEvent(m_cancel.Get());
    VxNet::OwnedHandle worker;
    {
        VxNet::Lock lock(m_lock);
        // The handle is taken out under the lock but waited for outside it, because the thread
        // needs the lock to finish.
        worker = std::move(m_worker);
    }
    if (worker && ::WaitForSingleObject(worker.Get(), kDestroyTimeoutMs) != WAIT_OBJECT_0) {
        // It will notice the new generation and leave without touching our state.
        ::OutputDebugStringA("VexanorUpdate: download thread did not end in time\n");
    }
    VxNet::Lock lock(m_lock);
    // Raised only after the wait, so a thread that ended in time could still record its result and
    // signal its event.
    ++m_generation;
    m_queried = m_offered = m_hasTask = m_downloaded = false;
    m_offer = Offer{};
    m_task = UpdateTaskRecord{};
    m_doneEvent.Reset();
    return 0;
}

// Caller holds the lock.
bool Updater::WorkerAlive() const {
    // The handle stays open after the thread has ended, so a wait of zero length tells a running
    // thread from a finished one.
    return m_worker && ::WaitForSingleObject(m_worker.Get(), 0) == WAIT_TIMEOUT;
}

// Reads m_appFolder, so the callers hold the lock. Without a set folder it is that of the
// process's executable, not of this DLL: "C:\App\Main.exe" gives "C:\App".
std::wstring Updater::AppFolder() const {
    if (!m_appFolder.empty()) return Widen(m_appFolder, CP_ACP);
    wchar_t path[MAX_PATH];
    DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    return folder.substr(0, folder.find_last_of(L"\\/"));
}

void Updater::SetAppFolder(const char* folder) {
    VxNet::Lock lock(m_lock);
    // Null or an empty text goes back to the executable's folder. Trailing separators are removed
    // because the callers append their own.
    m_appFolder = folder ? folder : "";
    while (!m_appFolder.empty() && (m_appFolder.back() == '\\' || m_appFolder.back() == '/')) m_appFolder.pop_back();
}

// The extra bytes follow the record and are zeroed by Tasks.
void Updater::SetTaskListPadding(unsigned int bytes) {
    VxNet::Lock lock(m_lock);
    m_padding = bytes;
}

// Zero turns the override off.
void Updater::SetReportedTotal(int bytes) {
    VxNet::Lock lock(m_lock);
    m_reportedTotal = bytes;
}

}  // namespace VxUpdate
