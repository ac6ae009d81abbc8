/*
 * Answers the library's calls from a catalogue and a saved state, both read at the first call that
 * needs them. Queries work under m_lock and fill the caller's records from the two. Changes go
 * through Transact, which takes a turn on the state files, applies the change in memory and keeps
 * it on disk or undoes it. A turn is taken before m_lock, and the same order is needed wherever
 * both are held, or two threads could block each other. Callbacks into the program run after
 * m_lock is released, on the calling thread or on the library's own, so they may call the library
 * again.
 */
#include "FunLibrary.h"

#include "RecordFill.h"
#include "TextUtil.h"

#include <algorithm>
#include <cstdint>
#include <cwchar>

using namespace VexanorFunText;

namespace {

// These ordinals are what FailNextQuery is given and what TakeFailureLocked compares; the journal
// lines of the same calls start with them.
constexpr int kOrdCategoryList = 2;
constexpr int kOrdSoftList = 3;
constexpr int kOrdUpdateList = 4;
constexpr int kOrdInstalledList = 10;
constexpr int kOrdSoftInfo = 15;

// Values of a query's listKind, and of the kind passed to GetCategoryList. Any other value fails
// the call or yields an empty list.
constexpr int kKindCatalogue = 1;
constexpr int kKindUpdates = 2;
constexpr int kKindInstalled = 4;

// Longest path text the library reads from a caller's plain (unbounded) wide string.
constexpr size_t kMaxPathText = 32768;

// How long a reset waits for the state file to be written: far beyond a save's milliseconds.
constexpr int kSaveWaitMs = 10000;

// Looks the module up by the address of this very function, which finds the library itself and not
// the program that loaded it. The reference count stays unchanged, so there is no handle to free.
// Without a slash in the name, as when the name cannot be read, the current directory is used.
std::wstring ModuleFolder() {
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ModuleFolder), &self);
    wchar_t path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameW(self, path, MAX_PATH);
    std::wstring folder(path, length);
    size_t slash = folder.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring(L".") : folder.substr(0, slash);
}

// Deterministic orders of a category slice; ties always fall back to the id.
void SortSoftware(std::vector<const CatalogueSoft*>& list, int sort) {
    auto byId = [](const CatalogueSoft* a, const CatalogueSoft* b) { return a->id < b->id; };
    switch (sort) {
    case 1:  // most downloaded first
        std::sort(list.begin(), list.end(), [&](const CatalogueSoft* a, const CatalogueSoft* b) {
            return a->downloads != b->downloads ? a->downloads > b->downloads : byId(a, b);
        });
        break;
    case 2:  // best score first
        std::sort(list.begin(), list.end(), [&](const CatalogueSoft* a, const CatalogueSoft* b) {
            return a->scoreTimes10 != b->scoreTimes10 ? a->scoreTimes10 > b->scoreTimes10 : byId(a, b);
        });
        break;
    case 4:  // newest first
        std::sort(list.begin(), list.end(), [&](const CatalogueSoft* a, const CatalogueSoft* b) {
            return a->releaseTime != b->releaseTime ? a->releaseTime > b->releaseTime : byId(a, b);
        });
        break;
    default:
        std::sort(list.begin(), list.end(), byId);
        break;
    }
}

int Clamp(int value, int low, int high) {
    return value < low ? low : (value > high ? high : value);
}

// Reads the size without opening the file. The two halves are joined into 64 bits: high 1 and low
// 5 give 4294967301. A missing file and a directory both count as a mismatch.
bool FileHasSize(const std::wstring& path, int64_t size) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return false;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return false;
    int64_t actual = (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return actual == size;
}

bool IsFile(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring QueryText(const SoftQuery* query) {
    if (!query) return L"null";
    return FormatText(L"mode=%d, offset=%d, count=%d, kind=%d, category=%d, sort=%d, keyword=\"%ls\"", query->mode,
                      query->offset, query->count, query->listKind, query->categoryId, query->sort,
                      FromField(query->keyword, 260).c_str());
}

const wchar_t kStateLostText[] = L"软件管理记录已损坏，无法恢复，已安装软件和下载记录已回到初始状态。";

DWORD WINAPI ShowStateLost(void*) {
    MessageBoxW(nullptr, kStateLostText, L"Vexanor", MB_OK | MB_ICONWARNING | MB_TOPMOST);
    return 0;
}

// ": <why>" after a call's journal line when a change was refused.
std::wstring RefusalText(const std::wstring& refusal) { return refusal.empty() ? std::wstring() : L": " + refusal; }

// Null becomes the text (null), which suits the journal but is no path, so Install tests for null
// itself before using the result as one.
std::wstring PathText(const wchar_t* path) {
    return path ? std::wstring(path, wcsnlen(path, kMaxPathText)) : std::wstring(L"(null)");
}

}  // namespace

// The local static is built once even when several threads make the first call together.
FunLibrary& FunLibrary::Instance() {
    static FunLibrary* instance = new FunLibrary();  // never deleted, see the header
    return *instance;
}

// The log file is known from the start: the program registers its download-event callback
// while its static objects are built, long before it initialises the library.
FunLibrary::FunLibrary() : m_dataFolder(ModuleFolder() + L"\\VexanorFun") { m_log.SetFile(m_dataFolder + L"\\VexanorFun.log"); }

void FunLibrary::ReportFault(const wchar_t* entryPoint, const char* what) {
    m_log.Line(FormatText(L"%ls failed: %ls", entryPoint, FromUtf8(what ? what : "unknown fault").c_str()));
}

// ---- loading and saving -------------------------------------------------------------------

void FunLibrary::PrepareFiles() {
    // Comes before any turn, since the saver learns its two paths here. Two threads making the
    // first call may both get here, so it has to bear being repeated; an already existing folder
    // just makes CreateDirectoryW fail, which is ignored.
    CreateDirectoryW(m_dataFolder.c_str(), nullptr);
    m_log.SetFile(m_dataFolder + L"\\VexanorFun.log");
    m_saver.Attach(m_dataFolder + L"\\state.xml", m_dataFolder + L"\\state.journal");
}

// Tests m_loaded, lets go of m_lock, and only then waits for the turn. Keeping m_lock during that
// wait could deadlock with a thread that has the turn and wants the lock.
void FunLibrary::EnsureLoaded() {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_loaded) return;
    }
    PrepareFiles();
    StateSaver::Turn turn(m_saver);
    std::lock_guard<std::mutex> guard(m_lock);
    // Another thread may have loaded everything during the wait for the turn; loading again would
    // throw away its changes to the readiness delays and callback mode.
    if (!m_loaded) LoadLocked(turn, true);
}

// The caller holds m_lock. A catalogue that cannot be read is logged and leaves an empty one, and
// m_loaded is set all the same, so the file is not tried again before a Reset. The catalogue comes
// first because reading the state uses it.
void FunLibrary::LoadLocked(const StateSaver::Turn& turn, bool keepState) {
    std::wstring error;
    if (!m_catalogue.Load(m_dataFolder + L"\\catalogue.xml", error))
        m_log.Line(L"catalogue not loaded: " + error);
    const CatalogueSettings& settings = m_catalogue.Settings();
    // Copied out of the settings so that the test hooks can change them without touching the
    // catalogue. Each load overwrites what a hook has set.
    m_readyListMs = settings.readyListMs;
    m_readyHomeMs = settings.readyHomeMs;
    m_asyncCallbacks = settings.asyncCallbacks;
    m_callbackDelayMs = settings.callbackDelayMs;

    ReadStateLocked(turn, keepState);
    m_loaded = true;
}

void FunLibrary::ReadStateLocked(const StateSaver::Turn& turn, bool keepState) {
    if (m_saver.Load(turn, !keepState, m_catalogue, m_state) == StateSaver::Source::Lost) TellStateLostLocked();
}

// The log gets the notice in every case; the message box is left out once a Reset has made the
// library quiet.
void FunLibrary::TellStateLostLocked() {
    m_log.Line(std::wstring(L"told the user: ") + kStateLostText);
    if (m_quietNotices) return;
    // On a thread of its own: the box waits for the user, the caller and the library's thread
    // must not.
    HANDLE thread = CreateThread(nullptr, 0, &ShowStateLost, nullptr, 0, nullptr);
    // Closing the handle does not end the thread, which lives until the user closes the box.
    if (thread) CloseHandle(thread);
}

// Runs one change of the state from start to end. Kept means the change is in memory and on file,
// Unchanged that the change function declined, and Refused that the files could not be had or
// written. The change function runs under m_lock, so it must not call methods that take that lock,
// and it must leave m_state alone when it answers false, because that path restores nothing.
FunLibrary::ChangeEnd FunLibrary::Transact(const std::function<bool(std::wstring& refusal)>& change,
                                           std::wstring& refusal) {
    bool loaded = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        loaded = m_loaded;
    }
    if (!loaded) PrepareFiles();
    // The one wait of the change: a first load is made in the same turn.
    StateSaver::Turn turn(m_saver);
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_loaded) LoadLocked(turn, true);
    // Without the turn another process could be writing the same files, so the change is not even
    // attempted.
    if (!turn.Held()) {
        refusal = L"state files held by another process";
        m_log.Line(L"state files held by another process past the bound: the change is refused");
        return ChangeEnd::Refused;
    }
    // Another process may have saved since the last read. If it installed software 7 meanwhile,
    // writing our older state would lose that, so the change is applied on top of the newest
    // state.
    if (m_saver.Moved(turn)) {
        m_log.Line(L"the state files changed since they were read: read again before this change");
        ReadStateLocked(turn, true);
    }
    const LibraryState before = m_state;
    if (!change(refusal)) return ChangeEnd::Unchanged;
    if (m_saver.Keep(turn, m_state)) return ChangeEnd::Kept;
    // Puts the memory back in step with the files, so later queries do not report a change that
    // was not saved.
    m_state = before;
    refusal = L"state file not written";
    return ChangeEnd::Refused;
}

// In m_failNextQuery, -1 means nothing is armed and 0 matches any query. With 3 armed, a call
// passing 2 gets false and leaves it armed; the next call passing 3 gets true and disarms it. The
// queries test this first, so a call with bad arguments uses the failure up too.
bool FunLibrary::TakeFailureLocked(int ordinal) {
    if (m_failNextQuery < 0 || (m_failNextQuery != 0 && m_failNextQuery != ordinal)) return false;
    m_failNextQuery = -1;
    return true;
}

// ---- start-up, readiness and the download-event callback ----------------------------------

int FunLibrary::InitLibrary(int reserved, int mode) {
    // Filled under m_lock and used after it is released, so the posting below works on a copy of
    // the history.
    std::vector<HistoryEntry> history;
    int listMs = 0;
    {
        EnsureLoaded();
        std::lock_guard<std::mutex> guard(m_lock);
        bool first = !m_initialised;
        m_log.Journal(FormatText(L"21 InitLibrary(%d, %d) = 1%ls", reserved, mode, first ? L"" : L" (again)"));
        // A repeated call is journaled but does not restart the readiness delays or announce the
        // downloads again.
        if (!first) return 1;
        m_initialised = true;
        m_initTick = GetTickCount64();
        history = m_state.History();
        listMs = m_readyListMs;
    }
    // Downloads of earlier runs are announced from the library's own thread once the lists are
    // ready, never from inside this call.
    history.erase(std::remove_if(history.begin(), history.end(), [](const HistoryEntry& e) { return e.path.empty(); }),
                  history.end());
    if (!history.empty()) ScheduleHistoryReport(std::move(history), listMs);
    return 1;
}

// Posts a job that reports once the lists bit is set and otherwise posts itself again after 50 ms.
// The delay alone is not enough, since a hook may lengthen it later: posted for 200 ms and then
// raised to 1000, the job keeps looking until the bit comes. The job captures its own copy of the
// entries.
void FunLibrary::ScheduleHistoryReport(std::vector<HistoryEntry> entries, int delayMs) {
    m_thread.Post(delayMs, [this, entries]() {
        bool ready = false;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            ready = (ReadyFlagsLocked() & kReadyLists) != 0;
        }
        if (ready)
            ReportHistory(entries);
        else
            ScheduleHistoryReport(entries, 50);
    });
}

// Runs without m_lock, so the callback may call the library. Files that have gone since are passed
// over silently, while an entry sent with no callback registered is journaled with -1 and not
// tried again.
void FunLibrary::ReportHistory(const std::vector<HistoryEntry>& entries) {
    for (const HistoryEntry& entry : entries) {
        if (!IsFile(entry.path)) continue;
        DownloadEvent event = {};
        event.type = 1;
        event.code = 2;
        event.softId = entry.id;
        CopyToField(event.path, 260, entry.path);
        int result = m_gate.Invoke(event);
        m_log.Journal(FormatText(L"notice of an earlier download {1, 2, %d, %ls} = %d", entry.id, entry.path.c_str(), result));
    }
}

int FunLibrary::SetServerUrl(const wchar_t* rootUrl) {
    EnsureLoaded();
    std::lock_guard<std::mutex> guard(m_lock);
    int result = 0;
    // Null fails and keeps the earlier root; an empty string is accepted and clears it.
    if (rootUrl) {
        m_serverRoot.assign(rootUrl, wcsnlen(rootUrl, 1024));
        // The root is stored ending in a slash, as the catalogue's urls are relative to it:
        // host/files becomes host/files/.
        if (!m_serverRoot.empty() && m_serverRoot.back() != L'/') m_serverRoot += L'/';
        result = 1;
    }
    m_log.Journal(FormatText(L"1 SetServerUrl(%ls) = %d", PathText(rootUrl).c_str(), result));
    return result;
}

int FunLibrary::SetDownloadEventCallback(DownloadEventProc callback) {
    // Journaled before Set, which may wait for calls in flight. m_lock is not taken here, because
    // a callback in flight may itself be waiting for it.
    m_log.Journal(FormatText(L"16 SetDownloadEventCallback(%ls) = 1", callback ? L"callback" : L"null"));
    m_gate.Set(callback);
    // Withdrawn as the program ends: the state file is brought up to date here rather than on
    // the writer thread, which the process's end may stop at any point, so a clean end leaves
    // the journal empty.
    if (!callback) m_saver.SaveNow();
    return 1;
}

int FunLibrary::ReadyFlagsLocked() const {
    // Forced bits win over everything, even before InitLibrary has been called.
    if (m_forcedReadyBits >= 0) return m_forcedReadyBits;
    if (!m_initialised) return 0;
    ULONGLONG elapsed = GetTickCount64() - m_initTick;
    // With delays of 300 for the lists and 800 for home, 500 ms gives the lists bit alone. With
    // 300 and 100, 200 ms still gives 0 and 300 ms gives both.
    int bits = 0;
    if (elapsed >= static_cast<ULONGLONG>(m_readyListMs)) bits |= kReadyLists;
    // The program stops polling once the home bit comes, so it never comes before the lists.
    if ((bits & kReadyLists) && elapsed >= static_cast<ULONGLONG>(m_readyHomeMs)) bits |= kReadyHome;
    return bits;
}

int FunLibrary::GetReadyFlags() {
    EnsureLoaded();
    std::lock_guard<std::mutex> guard(m_lock);
    int bits = ReadyFlagsLocked();
    m_log.Journal(FormatText(L"8 GetReadyFlags() = %d", bits), FunLog::Kind::Query);
    return bits;
}

// ---- lists -----------------------------------------------------------------------------------

int FunLibrary::GetCategoryList(int kind, int reserved1, int reserved2, SoftCategoryList* list) {
    EnsureLoaded();
    std::lock_guard<std::mutex> guard(m_lock);
    int result = 0;
    // A failed call leaves the caller's list untouched, and so does a kind that neither branch
    // below handles.
    if (TakeFailureLocked(kOrdCategoryList) || !list) {
        result = 0;
    } else if (kind == kKindCatalogue) {
        list->count = 0;
        for (const CatalogueCategory& category : m_catalogue.Categories()) {
            if (list->count >= static_cast<uint32_t>(kSoftPageCapacity)) break;
            int count = 0;
            for (const CatalogueSoft& soft : m_catalogue.Software())
                if (category.all || soft.categoryId == category.id) ++count;
            RecordFill::Category(list->entries[list->count++], category.id, category.name, count);
        }
        result = 1;
    } else if (kind == kKindInstalled) {
        const CatalogueSettings& settings = m_catalogue.Settings();
        list->count = 0;
        // The first entry counts every installed program, local ones included, while the category
        // entries count catalogue software. With 5 installed, 2 of them local, it shows 5 and the
        // categories cannot account for more than 3 distinct programs.
        RecordFill::Category(list->entries[list->count++], settings.installedCategoryId, settings.installedCategoryName,
                             static_cast<int>(m_state.Installed().size()));
        for (const CatalogueCategory& category : m_catalogue.Categories()) {
            // A category that lists everything would repeat the first entry, so it is left out;
            // categories with nothing installed are dropped below, unlike in the catalogue's own
            // list.
            if (category.all || list->count >= static_cast<uint32_t>(kSoftPageCapacity)) continue;
            bool known = false;
            int count = static_cast<int>(InstalledInCategoryLocked(category.id, known).size());
            if (count > 0) RecordFill::Category(list->entries[list->count++], category.id, category.name, count);
        }
        result = 1;
    }
    m_log.Journal(FormatText(L"2 GetCategoryList(%d, %d, %d) = %d, count %u", kind, reserved1, reserved2, result,
                             result && list ? list->count : 0u), FunLog::Kind::Query);
    return result;
}

// Sets known to tell a category without installed software from one that cannot be asked for; both
// give an empty list. A category marked all counts as unknown here, because the installed category
// id takes its place.
std::vector<int> FunLibrary::InstalledInCategoryLocked(int categoryId, bool& known) const {
    std::vector<int> ids;
    known = false;
    if (categoryId == m_catalogue.Settings().installedCategoryId) {
        known = true;
        return m_state.Installed();
    }
    const CatalogueCategory* category = m_catalogue.FindCategory(categoryId);
    if (!category || category->all) return ids;
    known = true;
    for (int id : m_state.Installed()) {
        // Local programs have no catalogue record, so they appear under the installed category id
        // alone.
        const CatalogueSoft* soft = m_catalogue.FindSoft(id);
        if (soft && soft->categoryId == categoryId) ids.push_back(id);
    }
    return ids;
}

// The pointers lead into the catalogue and hold while m_lock is held, since a Reset reloads it.
// For the installed kind, local programs are left out because there is no software record to point
// to, so they are missing from the total as well.
std::vector<const CatalogueSoft*> FunLibrary::CategorySliceLocked(const SoftQuery& query, bool& known) const {
    std::vector<const CatalogueSoft*> list;
    known = false;
    if (query.listKind == kKindCatalogue) {
        const CatalogueCategory* category = m_catalogue.FindCategory(query.categoryId);
        if (!category) return list;
        known = true;
        for (const CatalogueSoft& soft : m_catalogue.Software())
            if (category->all || soft.categoryId == category->id) list.push_back(&soft);
        SortSoftware(list, query.sort);
    } else if (query.listKind == kKindInstalled) {
        // The installed lists keep the order of installation whatever the sort asks.
        for (int id : InstalledInCategoryLocked(query.categoryId, known))
            if (const CatalogueSoft* soft = m_catalogue.FindSoft(id)) list.push_back(soft);
    }
    return list;
}

std::vector<const CatalogueSoft*> FunLibrary::SearchLocked(const SoftQuery& query) const {
    std::vector<const CatalogueSoft*> list;
    std::wstring keyword = Lower(FromField(query.keyword, 260));
    // An empty keyword finds nothing, rather than matching every program.
    if (keyword.empty()) return list;
    for (const CatalogueSoft& soft : m_catalogue.Software())
        if (ContainsNoCase(soft.name, keyword) || ContainsNoCase(soft.description, keyword)) list.push_back(&soft);
    SortSoftware(list, query.sort);
    return list;
}

int FunLibrary::QuerySoftList(const SoftQuery* query, SoftPage* page) {
    EnsureLoaded();
    std::lock_guard<std::mutex> guard(m_lock);
    int result = 0;
    if (!TakeFailureLocked(kOrdSoftList) && query && page && query->offset >= 0) {
        bool known = false;
        std::vector<const CatalogueSoft*> list;
        if (query->mode == 1) {
            list = CategorySliceLocked(*query, known);
        } else if (query->mode == 2 && query->listKind == kKindCatalogue) {
            list = SearchLocked(*query);
            known = true;
        }
        // An existing category without software succeeds with count 0 and total 0; an unknown one
        // fails and leaves the page as it was.
        if (known) {
            // A negative count becomes 0 and a large one is cut to the page's capacity, so the
            // entries array cannot be overrun.
            int wanted = Clamp(query->count, 0, kSoftPageCapacity);
            page->count = 0;
            page->total = static_cast<uint32_t>(list.size());
            // With 5 matches, offset 3 and count 4, entries 3 and 4 are filled: count is 2 and
            // total stays 5. An offset past the end gives an empty page that still carries the
            // total.
            for (size_t i = query->offset; i < list.size() && page->count < static_cast<uint32_t>(wanted); ++i)
                RecordFill::Soft(page->entries[page->count++], *list[i], m_serverRoot);
            result = 1;
        }
    }
    m_log.Journal(FormatText(L"3 QuerySoftList(%ls) = %d, count %u, total %u", QueryText(query).c_str(), result,
                             result ? page->count : 0u, result ? page->total : 0u), FunLog::Kind::Query);
    return result;
}

int FunLibrary::QueryInstalledList(const SoftQuery* query, InstalledList* list) {
    EnsureLoaded();
    std::lock_guard<std::mutex> guard(m_lock);
    int result = 0;
    // Here the entries array belongs to the caller and query->count is its size, with no cap from
    // the library, so it must really have room for that many records.
    if (!TakeFailureLocked(kOrdInstalledList) && query && list) {
        // Cleared before the query is checked, so an unsuitable query answers 0 with an empty
        // list; a forced failure leaves the list untouched.
        list->count = 0;
        bool known = false;
        std::vector<int> ids;
        if (query->listKind == kKindInstalled && query->offset >= 0 && query->count > 0 && list->entries)
            ids = InstalledInCategoryLocked(query->categoryId, known);
        for (size_t i = query->offset; known && i < ids.size() && list->count < query->count; ++i) {
            InstalledSoftInfo& entry = list->entries[list->count++];
            if (const LocalProgram* local = m_catalogue.FindLocal(ids[i]))
                RecordFill::InstalledLocal(entry, *local);
            else if (const CatalogueSoft* soft = m_catalogue.FindSoft(ids[i]))
                RecordFill::InstalledCatalogue(entry, *soft, m_state.OffersUpdate(soft->id), m_serverRoot);
        }
        result = list->count;
    }
    m_log.Journal(FormatText(L"10 QueryInstalledList(%ls) = %d", QueryText(query).c_str(), result), FunLog::Kind::Query);
    return result;
}

int FunLibrary::QueryUpdateList(const SoftQuery* query, UpdatePage* page) {
    EnsureLoaded();
    std::lock_guard<std::mutex> guard(m_lock);
    int result = 0;
    if (!TakeFailureLocked(kOrdUpdateList) && query && page) {
        page->count = 0;
        if (query->mode == 0 && query->listKind == kKindUpdates && query->offset >= 0) {
            int wanted = Clamp(query->count, 0, kSoftPageCapacity);
            int skipped = 0;
            for (int id : m_state.Installed()) {
                // Offset and count apply to installed programs with an open offer, in order of
                // installation. If A, B and C have one, offset 1 and count 1 pass over A, fill in
                // B and stop adding at C.
                if (!m_state.OffersUpdate(id) || page->count >= static_cast<uint32_t>(wanted)) continue;
                if (skipped++ < query->offset) continue;
                const CatalogueSoft* soft = m_catalogue.FindSoft(id);
                const UpdateOffer* offer = m_catalogue.FindUpdate(id);
                if (soft && offer) RecordFill::Update(page->entries[page->count++], *soft, *offer, m_serverRoot);
            }
            // The answer is the number of entries, so 0 can mean no updates as well as a refused
            // query.
            result = static_cast<int>(page->count);
        }
    }
    m_log.Journal(FormatText(L"4 QueryUpdateList(%ls) = %d", QueryText(query).c_str(), result), FunLog::Kind::Query);
    return result;
}

int FunLibrary::GetSoftInfo(int softId, SoftInfo* info) {
    EnsureLoaded();
    std::lock_guard<std::mutex> guard(m_lock);
    int result = 0;
    if (!TakeFailureLocked(kOrdSoftInfo) && info) {
        // Looks in the catalogue alone: local programs get 0, and info is left untouched.
        if (const CatalogueSoft* soft = m_catalogue.FindSoft(softId)) {
            RecordFill::Soft(*info, *soft, m_serverRoot);
            result = 1;
        }
    }
    m_log.Journal(FormatText(L"15 GetSoftInfo(%d) = %d", softId, result), FunLog::Kind::Query);
    return result;
}

int FunLibrary::GetSoftStatus(int softId) {
    EnsureLoaded();
    std::lock_guard<std::mutex> guard(m_lock);
    int status = 0;
    auto forced = m_forcedStatus.find(softId);
    // A forced value comes before the catalogue and applies to unknown ids too. Otherwise software
    // installed with an open offer answers both bits joined, a local program never gets the
    // newer-version bit, and an id known to neither answers 0.
    if (forced != m_forcedStatus.end())
        status = forced->second;
    else if (m_catalogue.FindSoft(softId))
        status = !m_state.IsInstalled(softId) ? kSoftNotInstalled
                 : m_state.OffersUpdate(softId) ? (kSoftInstalled | kSoftNewerVersion)
                                                : kSoftInstalled;
    else if (m_catalogue.FindLocal(softId))
        status = m_state.IsInstalled(softId) ? kSoftInstalled : kSoftNotInstalled;
    m_log.Journal(FormatText(L"7 GetSoftStatus(%d) = %d", softId, status), FunLog::Kind::Query);
    return status;
}

// ---- download history --------------------------------------------------------------------------

int FunLibrary::SetSoftStatus(int softId, int status) {
    std::wstring refusal;
    const ChangeEnd end = Transact(
        [&](std::wstring&) {
            // The program announces a new download with status 4; the history is all it changes.
            if (softId == 0 || status != 4 || !m_catalogue.FindSoft(softId)) return false;
            m_state.NoteDownloadStart(softId);
            return true;
        },
        refusal);
    // Declined and refused changes both answer 0; the journal tells them apart by the reason added
    // for a refusal.
    const int result = end == ChangeEnd::Kept ? 1 : 0;
    m_log.Journal(FormatText(L"20 SetSoftStatus(%d, %d) = %d", softId, status, result) + RefusalText(refusal));
    return result;
}

int FunLibrary::NotifyDownloadEvent(const DownloadEvent* event) {
    std::wstring refusal;
    // Read before Transact because the journal line needs the path too, whether or not the change
    // goes through.
    const std::wstring path = event ? FromField(event->path, 260) : std::wstring();
    const ChangeEnd end = Transact(
        [&](std::wstring&) {
            // Only the pair 1 and 2 with a software id and a path enters the history, the same
            // pair ReportHistory sends out again in a later run. The id is not looked up in the
            // catalogue here.
            if (!event || event->type != 1 || event->code != 2 || event->softId == 0 || path.empty()) return false;
            m_state.NoteDownloadFile(event->softId, path);
            return true;
        },
        refusal);
    const int result = end == ChangeEnd::Kept ? 1 : 0;
    m_log.Journal(event ? FormatText(L"17 NotifyDownloadEvent({%d, %d, %d, %ls}) = %d", event->type, event->code,
                                     event->softId, path.c_str(), result) + RefusalText(refusal)
                        : FormatText(L"17 NotifyDownloadEvent(null) = 0"));
    return result;
}

int FunLibrary::ClearDownloadList() {
    std::wstring refusal;
    const ChangeEnd end = Transact(
        [&](std::wstring&) {
            // Answers true even for an empty history, so the call also goes through the saver
            // then.
            m_state.ClearHistory();
            return true;
        },
        refusal);
    const int result = end == ChangeEnd::Kept ? 1 : 0;
    m_log.Journal(FormatText(L"22 ClearDownloadList() = %d", result) + RefusalText(refusal));
    return result;
}

// ---- install, open, uninstall, updates -------------------------------------------------------

int FunLibrary::Install(const wchar_t* installerPath, int recordWord, int softId, SoftTaskProc done) {
    int installedId = 0;
    std::wstring refusal;
    // A null path becomes an empty one, which matches no record and is refused below.
    const std::wstring path = installerPath ? PathText(installerPath) : std::wstring();
    const ChangeEnd end = Transact(
        [&](std::wstring& why) {
            // The file name alone picks the software; id and record word are then checked against
            // it, with 0 meaning unchecked. If the name belongs to software 15 and softId is 12,
            // the call is refused. The size comes last, as it is the one check that goes to the
            // disk.
            const CatalogueSoft* soft = m_catalogue.FindSoftByFileName(FileNameOf(path));
            if (!soft)
                why = L"no catalogue record names this installer";
            else if (softId != 0 && softId != soft->id)
                why = FormatText(L"installer belongs to software %d", soft->id);
            else if (recordWord != 0 && recordWord != soft->recordWord)
                why = FormatText(L"record word of software %d is %d", soft->id, soft->recordWord);
            else if (!FileHasSize(path, soft->size))
                why = FormatText(L"installer missing or not of %lld bytes", static_cast<long long>(soft->size));
            if (!why.empty()) return false;
            // Simulated: the installer is checked, never run.
            m_state.MarkInstalled(soft->id);
            installedId = soft->id;
            return true;
        },
        refusal);
    // The change may have set the id before the save failed, and a rolled-back install must not be
    // reported.
    if (end != ChangeEnd::Kept) installedId = 0;
    m_log.Journal(FormatText(L"14 Install(%ls, %d, %d, %ls) = %d", PathText(installerPath).c_str(), recordWord, softId,
                             done ? L"callback" : L"null", installedId ? 1 : 0) + RefusalText(refusal));
    if (!installedId) return 0;
    // Transact has released its turn and m_lock by now, so done may call the library. It is called
    // for successes only; a refused install is told by the 0 above.
    FinishTask(done, installedId, 1);
    return 1;
}

int FunLibrary::ResolveUninstallLocked(int dataWord) const {
    // The installed page passes the id on its list of every program and the record word on
    // the category tabs; ids and record words never overlap.
    if (m_state.IsInstalled(dataWord)) return dataWord;
    // A program with id 12 and word 9012 is found by either number, but only while it is
    // installed.
    const CatalogueSoft* soft = m_catalogue.FindSoftByWord(dataWord);
    return soft && m_state.IsInstalled(soft->id) ? soft->id : 0;
}

int FunLibrary::Uninstall(int dataWord, int mode, SoftTaskProc done) {
    int removedId = 0;
    std::wstring refusal;
    const ChangeEnd end = Transact(
        [&](std::wstring&) {
            // 0 is ruled out first because a catalogue record without a word attribute is stored
            // under word 0.
            removedId = dataWord != 0 ? ResolveUninstallLocked(dataWord) : 0;
            if (!removedId) return false;
            m_state.MarkUninstalled(removedId);
            return true;
        },
        refusal);
    if (end != ChangeEnd::Kept) removedId = 0;
    m_log.Journal(FormatText(L"5 Uninstall(%d, %d, %ls) = %d, software %d", dataWord, mode, done ? L"callback" : L"null",
                             removedId ? 1 : 0, removedId) + RefusalText(refusal));
    if (!removedId) return 0;
    FinishTask(done, removedId, 1);
    return 1;
}

// Copies the mode and releases m_lock before calling done, which would block itself if it called
// the library with the lock held.
void FunLibrary::FinishTask(SoftTaskProc done, int softId, int result) {
    if (!done) return;
    bool async = false;
    int delayMs = 0;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        async = m_asyncCallbacks;
        delayMs = m_callbackDelayMs;
    }
    // The id travels as the pointer's value, not as an address, so the callback must convert it
    // back and not read through it.
    void* argument = reinterpret_cast<void*>(static_cast<intptr_t>(softId));
    // If the job cannot be queued, done runs here at once, so the completion is still delivered.
    if (async && m_thread.Post(delayMs, [done, argument, result]() { done(argument, result); })) return;
    done(argument, result);
}

int FunLibrary::RunSoft(int softId, int reserved) {
    EnsureLoaded();
    std::lock_guard<std::mutex> guard(m_lock);
    // Simulated: an installed program counts as opened; nothing is launched.
    int result = m_state.IsInstalled(softId) ? 1 : 0;
    m_log.Journal(FormatText(L"11 RunSoft(%d, %d) = %d", softId, reserved, result));
    return result;
}

int FunLibrary::IgnoreUpdate(int softId) {
    std::wstring refusal;
    const ChangeEnd end = Transact(
        [&](std::wstring&) {
            // Without an open offer there is nothing to ignore, and the state files stay
            // unwritten.
            if (!m_state.OffersUpdate(softId)) return false;
            m_state.Ignore(softId);
            return true;
        },
        refusal);
    const int result = end == ChangeEnd::Kept ? 1 : 0;
    m_log.Journal(FormatText(L"19 IgnoreUpdate(%d) = %d", softId, result) + RefusalText(refusal));
    return result;
}

int FunLibrary::SubmitFeedback(const wchar_t* version, const wchar_t* contact, const wchar_t* text) {
    EnsureLoaded();
    std::lock_guard<std::mutex> guard(m_lock);
    int result = 0;
    if (version && contact && text) {
        SYSTEMTIME now;
        GetLocalTime(&now);
        // Each field is cut to a fixed bound: 80 characters for the version, 32 for the contact
        // and 8192 for the text.
        std::wstring record = FormatText(L"----- %04d-%02d-%02d %02d:%02d:%02d\r\nversion: ", now.wYear, now.wMonth,
                                         now.wDay, now.wHour, now.wMinute, now.wSecond) +
                              FromField(version, 80) + L"\r\ncontact: " + FromField(contact, 32) + L"\r\n" +
                              FromField(text, 8192) + L"\r\n";
        std::string bytes = ToUtf8(record);
        std::wstring path = m_dataFolder + L"\\feedback.txt";
        // Append access puts each record at the end of the file, and m_lock keeps two threads'
        // records apart. Sharing allows readers only, so a second writer fails to open the file
        // and answers 0.
        HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            DWORD written = 0;
            result = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ? 1 : 0;
            CloseHandle(file);
        }
    }
    // The journal gets the length of the text, not the text itself.
    m_log.Journal(FormatText(L"6 SubmitFeedback(%ls, %ls, %u characters) = %d", PathText(version).c_str(),
                             PathText(contact).c_str(), text ? static_cast<unsigned>(wcsnlen(text, 8192)) : 0u, result));
    return result;
}

// ---- test hooks ----------------------------------------------------------------------------------

int FunLibrary::Reset(bool keepState) {
    // Stopped before m_lock is taken, since jobs on that thread take it themselves.
    m_thread.Stop();
    // A save still on its way would land over the file read (or deleted) below.
    m_saver.Hold(false);
    m_saver.WaitSaved(kSaveWaitMs);
    // May wait for a callback in flight that is itself waiting for m_lock, so this too comes
    // before the lock.
    m_gate.Set(nullptr);
    PrepareFiles();
    bool read = false;
    {
        StateSaver::Turn turn(m_saver);
        std::lock_guard<std::mutex> guard(m_lock);
        m_initialised = false;
        m_initTick = 0;
        m_forcedReadyBits = -1;
        m_failNextQuery = -1;
        m_forcedStatus.clear();
        m_serverRoot.clear();
        // Set before the load below, so lost state files do not open a message box during tests;
        // the log line is still written.
        m_quietNotices = true;
        // Also brings the delays and the callback mode back to the catalogue's values, undoing
        // those two hooks.
        LoadLocked(turn, keepState);
        m_log.ClearJournal();
        // Judged by the software list, so a readable catalogue with no software answers 0 too.
        read = !m_catalogue.Software().empty();
    }
    // The writer takes a turn of its own.
    m_saver.WaitSaved(kSaveWaitMs);
    return read ? 1 : 0;
}

void FunLibrary::ForceReadyBits(int bits) {
    std::lock_guard<std::mutex> guard(m_lock);
    // All negative values become -1, the one that ReadyFlagsLocked takes as not forced.
    m_forcedReadyBits = bits < 0 ? -1 : bits;
}

void FunLibrary::SetReadyDelays(int listMs, int homeMs) {
    // Loading must come first: a first load after this call would overwrite the delays with the
    // catalogue's. The hooks that force bits, statuses or a failure need no load, as loading
    // leaves their values alone.
    EnsureLoaded();
    std::lock_guard<std::mutex> guard(m_lock);
    m_readyListMs = listMs < 0 ? 0 : listMs;
    m_readyHomeMs = homeMs < 0 ? 0 : homeMs;
}

void FunLibrary::FailNextQuery(int ordinal) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_failNextQuery = ordinal < 0 ? -1 : ordinal;
}

void FunLibrary::ForceSoftStatus(int softId, int status) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (status < 0) m_forcedStatus.erase(softId);
    else m_forcedStatus[softId] = status;
}

void FunLibrary::SetCallbackMode(bool async, int delayMs) {
    // Loaded first for the same reason as in SetReadyDelays.
    EnsureLoaded();
    std::lock_guard<std::mutex> guard(m_lock);
    m_asyncCallbacks = async;
    m_callbackDelayMs = delayMs < 0 ? 0 : delayMs;
}

int FunLibrary::FireNotice(int softId, const wchar_t* path, bool fromOwnThread) {
    DownloadEvent event = {};
    event.type = 1;
    event.code = 2;
    event.softId = softId;
    CopyToField(event.path, 260, path ? PathText(path) : std::wstring());
    if (!fromOwnThread) return m_gate.Invoke(event);
    // Checked now because a queued call's result is lost. If the callback is withdrawn before the
    // job runs, Invoke finds none and nothing is sent.
    if (!m_gate.IsSet()) return -1;
    return m_thread.Post(0, [this, event]() { m_gate.Invoke(event); }) ? 1 : 0;
}

bool FunLibrary::WaitIdle(int timeoutMs) {
    // The thread comes first, since its jobs can still start callbacks and changes. The gate is
    // tested once without waiting, and the two waits each get the full timeout, so the call may
    // take up to about twice timeoutMs.
    return m_thread.WaitIdle(timeoutMs) && m_gate.IsIdle() && m_saver.WaitSaved(timeoutMs);
}
