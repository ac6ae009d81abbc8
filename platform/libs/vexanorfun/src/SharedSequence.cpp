#include "SharedSequence.h"

#include <vector>

namespace {

// A change holds the lock for one journal write (or, without a journal, one rewrite of the
// state file), a save for two renames: milliseconds. A holder past this is busy with more than
// a change (a backup, a stuck process); its neighbour refuses its own change rather than wait,
// as the change may have been asked from a window's thread, which must not freeze.
constexpr DWORD kLockWaitMs = 300;

// The objects' names carry a hash of the guarded path: a path is too long for a name, and
// two folders must not share a lock.
std::wstring NameFor(const wchar_t* kind, const std::wstring& path) {
    std::vector<wchar_t> lower(path.begin(), path.end());
    if (!lower.empty()) CharLowerBuffW(lower.data(), static_cast<DWORD>(lower.size()));
    uint64_t hash = 14695981039346656037ull;
    for (wchar_t c : lower) {
        hash ^= static_cast<uint64_t>(c);
        hash *= 1099511628211ull;
    }
    wchar_t text[17] = {};
    swprintf(text, 17, L"%016llx", static_cast<unsigned long long>(hash));
    return std::wstring(L"Local\\VexanorFunState-") + kind + L"-" + text;
}

}  // namespace

void SharedSequence::Open(const std::wstring& guardedPath) {
    if (m_mutex && _wcsicmp(m_path.c_str(), guardedPath.c_str()) == 0) return;
    Close();
    m_path = guardedPath;
    m_mutex = CreateMutexW(nullptr, FALSE, NameFor(L"lock", guardedPath).c_str());
    m_mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(uint64_t),
                                   NameFor(L"newest", guardedPath).c_str());
    if (m_mapping)  // made zeroed; the first process that reads the files sets it
        m_newest = static_cast<volatile uint64_t*>(MapViewOfFile(m_mapping, FILE_MAP_WRITE, 0, 0, sizeof(uint64_t)));
    if (!m_mutex || !m_newest) Close();
}

void SharedSequence::Close() {
    if (m_newest) UnmapViewOfFile(const_cast<uint64_t*>(m_newest));
    if (m_mapping) CloseHandle(m_mapping);
    if (m_mutex) CloseHandle(m_mutex);
    m_newest = nullptr;
    m_mapping = nullptr;
    m_mutex = nullptr;
    m_path.clear();
}

SharedSequence::Grant SharedSequence::Lock() {
    if (!m_mutex) return Grant::Granted;
    // An abandoned lock is granted: its holder ended, and the files say what it kept.
    const DWORD woken = WaitForSingleObject(m_mutex, kLockWaitMs);
    return woken == WAIT_OBJECT_0 ? Grant::Granted : woken == WAIT_ABANDONED ? Grant::Abandoned : Grant::Refused;
}

void SharedSequence::Unlock() {
    if (m_mutex) ReleaseMutex(m_mutex);
}

uint64_t SharedSequence::Newest() const { return m_newest ? *m_newest : m_ownNewest; }

void SharedSequence::SetNewest(uint64_t sequence) {
    if (m_newest)
        *m_newest = sequence;
    else
        m_ownNewest = sequence;
}
