#include "StateSaver.h"

#include <windows.h>

#include <algorithm>

#include "WholeFile.h"

namespace {

// Damaged state files set aside, each under a name of its own; past this many the oldest
// makes room, so a file damaged again and again does not fill the disk.
constexpr int kDamagedCopies = 5;

bool ReadWhole(const std::wstring& path, std::string& bytes, DWORD& failure) {
    bytes.clear();
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        failure = GetLastError();
        return false;
    }
    char chunk[16384];
    DWORD read = 0;
    BOOL ok = TRUE;
    while ((ok = ReadFile(file, chunk, sizeof(chunk), &read, nullptr)) && read > 0) bytes.append(chunk, read);
    failure = ok ? 0 : GetLastError();
    CloseHandle(file);
    return ok != FALSE;
}

std::wstring DamagedName(const std::wstring& path, int number) {
    return path + L".damaged" + (number > 1 ? L"-" + std::to_wstring(number) : std::wstring());
}

}  // namespace

void StateSaver::Attach(const std::wstring& statePath, const std::wstring& journalPath) {
    std::lock_guard<std::mutex> attaching(m_attachLock);
    if (!m_path.empty()) return;
    m_shared.Open(journalPath);
    std::lock_guard<std::mutex> guard(m_lock);
    m_previousPath = statePath + L".previous";
    m_journalPath = journalPath;
    m_path = statePath;
}

LibraryState::LoadResult StateSaver::ReadFileLocked(const std::wstring& path, const Catalogue& catalogue,
                                                    LibraryState& state, uint64_t& sequence, std::wstring& error) {
    std::string bytes;
    DWORD failure = 0;
    if (!ReadWhole(path, bytes, failure)) {
        if (failure == ERROR_FILE_NOT_FOUND || failure == ERROR_PATH_NOT_FOUND) return LibraryState::LoadResult::Missing;
        error = FormatText(L"cannot be read (error %lu)", failure);
        return LibraryState::LoadResult::Damaged;
    }
    return state.FromXml(bytes, catalogue, error, sequence);
}

std::wstring StateSaver::SetAsideLocked() {
    std::wstring oldest;
    FILETIME oldestTime{};
    for (int number = 1; number <= kDamagedCopies; ++number) {
        const std::wstring name = DamagedName(m_path, number);
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (!GetFileAttributesExW(name.c_str(), GetFileExInfoStandard, &data))
            return MoveFileExW(m_path.c_str(), name.c_str(), 0) ? name : std::wstring();
        if (oldest.empty() || CompareFileTime(&data.ftLastWriteTime, &oldestTime) < 0) {
            oldest = name;
            oldestTime = data.ftLastWriteTime;
        }
    }
    DeleteFileW(oldest.c_str());
    return MoveFileExW(m_path.c_str(), oldest.c_str(), 0) ? oldest : std::wstring();
}

StateSaver::Source StateSaver::Load(const Turn& turn, bool fresh, const Catalogue& catalogue, LibraryState& state) {
    std::lock_guard<std::mutex> guard(m_lock);
    const bool held = turn.Held();
    // Opened at every load: the name may stand for another file since (moved aside, replaced).
    if (!m_journal.Open(m_journalPath))
        m_log.Line(FormatText(L"journal %ls not opened (error %lu): every change waits for the state file",
                              m_journalPath.c_str(), GetLastError()));
    if (fresh && held) {
        SetFileAttributesW(m_path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(m_path.c_str());
        DeleteFileW(m_previousPath.c_str());
        m_journal.Empty();
    }
    state.ResetToCatalogue(catalogue);
    uint64_t fileSequence = 0;
    std::wstring error;
    const LibraryState::LoadResult file = ReadFileLocked(m_path, catalogue, state, fileSequence, error);
    bool fromPrevious = false;
    if (file == LibraryState::LoadResult::Damaged) {
        std::wstring aside;
        if (held) aside = SetAsideLocked();
        m_log.Line(L"state file damaged (" + error + L"), " +
                   (!held ? std::wstring(L"left as it is while another process holds the files")
                    : aside.empty() ? FormatText(L"not set aside (error %lu)", GetLastError())
                                    : L"set aside as " + aside));
        state.ResetToCatalogue(catalogue);
        const LibraryState::LoadResult previous = ReadFileLocked(m_previousPath, catalogue, state, fileSequence, error);
        fromPrevious = previous == LibraryState::LoadResult::Loaded;
        if (fromPrevious) m_log.Line(L"the previous state file stands in for it");
        if (previous == LibraryState::LoadResult::Damaged) m_log.Line(L"previous state file damaged too (" + error + L")");
    }
    // Changes made after the file was last written are in the journal beside it.
    std::string newer;
    uint64_t last = 0;
    if (m_journal.IsOpen() && !m_journal.Read(fileSequence, held, newer, last))
        m_log.Line(FormatText(L"journal not read (error %lu)", GetLastError()));
    bool fromJournal = false;
    if (!newer.empty()) {
        LibraryState journalled;
        std::wstring error;
        uint64_t ignored = 0;
        if (journalled.FromXml(newer, catalogue, error, ignored) == LibraryState::LoadResult::Loaded) {
            state = journalled;
            fromJournal = true;
        } else {
            m_log.Line(L"journal record not read (" + error + L"); the state file stands");
        }
    }
    const bool damaged = file == LibraryState::LoadResult::Damaged;
    m_sequence = std::max(fileSequence, last);
    m_written = m_sequence;
    m_newest.clear();
    m_stale = !held;
    if (held && m_shared.Newest() < m_sequence) m_shared.SetNewest(m_sequence);
    if (damaged && !fromPrevious && !fromJournal) m_log.Line(L"no good state left: starting from the catalogue");
    // The state file is to hold what was read from elsewhere: a damaged one is replaced by a
    // change of its own, one behind the journal catches up with the journal's newest record.
    if (held && damaged) {
        KeepLocked(state);
    } else if (held && fromJournal) {
        m_newest = newer;
        m_written = fileSequence;
        PostWriteLocked();
    }
    const Source source = damaged && !fromPrevious && !fromJournal ? Source::Lost
                          : file == LibraryState::LoadResult::Missing && !fromJournal ? Source::Nothing
                                                                                        : Source::Files;
    return source;
}

bool StateSaver::Moved(const Turn& turn) {
    if (!turn.Held()) return false;  // nothing is read without the turn
    std::lock_guard<std::mutex> guard(m_lock);
    return turn.Abandoned() || m_stale || m_shared.Newest() > m_sequence;
}

void StateSaver::SetNewestLocked(uint64_t sequence, std::string bytes) {
    m_sequence = sequence;
    m_newest = std::move(bytes);
    if (m_shared.Newest() < sequence) m_shared.SetNewest(sequence);
}

bool StateSaver::Keep(const Turn& turn, const LibraryState& state) {
    if (!turn.Held()) return false;
    std::lock_guard<std::mutex> guard(m_lock);
    return KeepLocked(state);
}

bool StateSaver::KeepLocked(const LibraryState& state) {
    // Above every number kept by any process, so the newest record is the newest change.
    const uint64_t sequence = std::max(m_sequence, m_shared.Newest()) + 1;
    std::string bytes = state.ToXml(sequence);
    if (m_journal.Append(sequence, bytes)) {
        SetNewestLocked(sequence, std::move(bytes));
        PostWriteLocked();
        return true;
    }
    if (m_journal.IsOpen()) m_log.Line(FormatText(L"journal not written (error %lu)", GetLastError()));
    // Nothing else holds the change: it is kept once the state file has it.
    if (!WriteFileLocked(sequence, bytes)) {
        m_log.Line(FormatText(L"state file not written (error %lu): the change is not kept", GetLastError()));
        return false;
    }
    SetNewestLocked(sequence, std::move(bytes));
    return true;
}

bool StateSaver::WriteFileLocked(uint64_t sequence, const std::string& bytes) {
    VxWholeFile::Pending file(m_path);
    return file.Write(bytes) == VxWholeFile::Step::Done && CommitLocked(file, sequence, bytes);
}

bool StateSaver::CommitLocked(VxWholeFile::Pending& file, uint64_t sequence, const std::string& bytes) {
    // Only a file that reads back whole is worth keeping: a damaged one must not push out the
    // good previous state.
    std::string current;
    DWORD failure = 0;
    const bool whole = ReadWhole(m_path, current, failure) && LibraryState::ReadsWhole(current);
    if (file.Commit(whole ? m_previousPath : std::wstring()) != VxWholeFile::Step::Done) return false;
    m_written = std::max(m_written, sequence);
    m_journal.KeepOnly(sequence, bytes);
    return true;
}

void StateSaver::PostWriteLocked() {
    if (m_posted || m_held || m_written >= m_sequence) return;
    // Without a thread to write on, the journal keeps the changes until SaveNow.
    m_posted = m_writer.Post(0, [this] {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_posted = false;
            if (m_held) return;
        }
        WriteNewest();
    });
}

bool StateSaver::WriteNewest() {
    uint64_t sequence = 0;
    std::string bytes;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_written >= m_sequence) return true;
        sequence = m_sequence;
        bytes = m_newest;
    }
    // Written and flushed outside the lock, in a temporary of its own: the turn only moves it
    // in, so a change of another process or thread never waits for the disk.
    VxWholeFile::Pending file(m_path);
    if (file.Write(bytes) != VxWholeFile::Step::Done) {
        m_log.Line(FormatText(L"state file not written (error %lu): the journal keeps the changes", GetLastError()));
        return false;
    }
    SharedSequence::Turn turn(m_shared);
    std::lock_guard<std::mutex> guard(m_lock);
    if (!turn.Held()) {
        m_log.Line(L"state file not written, another process holds it: the journal keeps the changes");
        return false;
    }
    // A newer change, of another process or of this one, is written by its own save; the file
    // must not go back to this older state.
    if (m_shared.Newest() > sequence) {
        m_written = std::max(m_written, sequence);
        return true;
    }
    if (!CommitLocked(file, sequence, bytes)) {
        m_log.Line(FormatText(L"state file not written (error %lu): the journal keeps the changes", GetLastError()));
        return false;
    }
    return true;
}

bool StateSaver::WaitSaved(int timeoutMs) {
    return m_writer.WaitIdle(timeoutMs);
}

void StateSaver::Hold(bool hold) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_held = hold;
    if (!m_held) PostWriteLocked();
}

bool StateSaver::HoldShared(bool hold) {
    if (!hold) {
        m_shared.Unlock();
        return true;
    }
    return m_shared.Lock() != SharedSequence::Grant::Refused;
}

void StateSaver::SaveNow() {
    WriteNewest();
}
