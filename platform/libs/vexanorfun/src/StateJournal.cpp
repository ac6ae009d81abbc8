#include "StateJournal.h"

#include <cstdio>

namespace {

const char kRecordTag[] = "VXSTATE";

// Records pile up only while the state file cannot be rewritten (after each rewrite it holds
// the newest alone), and the newest alone restores the state. Some tens of a usual state's records (one
// to a few KB each): a replacement stays rare, and a start reads the journal at once.
constexpr uint64_t kJournalBoundBytes = 64 * 1024;

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

uint32_t Crc32(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::string RecordOf(uint64_t sequence, const std::string& bytes) {
    char crc[9];
    snprintf(crc, sizeof(crc), "%08x", static_cast<unsigned>(Crc32(bytes)));
    return std::string(kRecordTag) + " " + std::to_string(sequence) + " " + std::to_string(bytes.size()) + " " + crc +
           "\n" + bytes + "\n";
}

// A decimal number of at most 19 digits (so it fits) at `at`, followed by `end`.
bool ReadNumber(const std::string& text, size_t& at, char end, uint64_t& number) {
    size_t first = at;
    number = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - first < 19)
        number = number * 10 + static_cast<uint64_t>(text[at++] - '0');
    if (at == first || at >= text.size() || text[at] != end) return false;
    ++at;
    return true;
}

bool ReadHex32(const std::string& text, size_t& at, char end, uint32_t& number) {
    number = 0;
    for (int digit = 0; digit < 8; ++digit, ++at) {
        if (at >= text.size()) return false;
        char c = text[at];
        int value = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (value < 0) return false;
        number = (number << 4) | static_cast<uint32_t>(value);
    }
    if (at >= text.size() || text[at] != end) return false;
    ++at;
    return true;
}

// Reads the record at `at` and moves past it; false when no whole record starts there.
bool ReadRecord(const std::string& journal, size_t& at, uint64_t& sequence, std::string& bytes) {
    const size_t tagLength = sizeof(kRecordTag) - 1;
    if (journal.compare(at, tagLength, kRecordTag) != 0 || at + tagLength >= journal.size() ||
        journal[at + tagLength] != ' ')
        return false;
    size_t next = at + tagLength + 1;
    uint64_t number = 0, length = 0;
    uint32_t crc = 0;
    if (!ReadNumber(journal, next, ' ', number) || !ReadNumber(journal, next, ' ', length) ||
        !ReadHex32(journal, next, '\n', crc))
        return false;
    if (length >= journal.size() - next || journal[next + length] != '\n') return false;
    std::string content = journal.substr(next, static_cast<size_t>(length));
    if (Crc32(content) != crc) return false;
    sequence = number;
    bytes.swap(content);
    at = next + static_cast<size_t>(length) + 1;
    return true;
}

bool ReadAll(HANDLE file, std::string& journal) {
    char chunk[65536];
    DWORD read = 0;
    BOOL ok = TRUE;
    while ((ok = ReadFile(file, chunk, sizeof(chunk), &read, nullptr)) && read > 0) journal.append(chunk, read);
    return ok != FALSE;
}

}  // namespace

bool StateJournal::Open(const std::wstring& path) {
    Close();
    m_file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    return IsOpen();
}

void StateJournal::Close() {
    if (m_file != INVALID_HANDLE_VALUE) CloseHandle(m_file);
    m_file = INVALID_HANDLE_VALUE;
}

bool StateJournal::Read(uint64_t after, bool cut, std::string& newest, uint64_t& last) {
    newest.clear();
    last = 0;
    if (!IsOpen()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    LARGE_INTEGER start{};
    std::string journal;
    if (!SetFilePointerEx(m_file, start, nullptr, FILE_BEGIN) || !ReadAll(m_file, journal)) return false;
    size_t at = 0;
    uint64_t sequence = 0;
    std::string bytes;
    while (at < journal.size() && ReadRecord(journal, at, sequence, bytes)) {
        if (sequence > after && sequence > last) newest.swap(bytes);
        if (sequence > last) last = sequence;
    }
    return !cut || at == journal.size() || CutAt(at);
}

bool StateJournal::Empty() { return IsOpen() && CutAt(0); }

bool StateJournal::Size(uint64_t& size) const {
    LARGE_INTEGER length;
    if (!GetFileSizeEx(m_file, &length)) return false;
    size = static_cast<uint64_t>(length.QuadPart);
    return true;
}

bool StateJournal::CutAt(uint64_t offset) {
    LARGE_INTEGER position;
    position.QuadPart = static_cast<LONGLONG>(offset);
    return SetFilePointerEx(m_file, position, nullptr, FILE_BEGIN) && SetEndOfFile(m_file);
}

bool StateJournal::WriteAt(uint64_t offset, const std::string& record) {
    LARGE_INTEGER position;
    position.QuadPart = static_cast<LONGLONG>(offset);
    DWORD written = 0;
    return SetFilePointerEx(m_file, position, nullptr, FILE_BEGIN) &&
           WriteFile(m_file, record.data(), static_cast<DWORD>(record.size()), &written, nullptr) &&
           written == record.size();
}

bool StateJournal::Rewrite(const std::string& record) {
    if (!WriteAt(0, record)) return false;
    // Written, the record is kept; older records a failed cut leaves after it never win over it.
    CutAt(record.size());
    FlushFileBuffers(m_file);
    return true;
}

bool StateJournal::Append(uint64_t sequence, const std::string& bytes) {
    uint64_t end = 0;
    if (!IsOpen() || !Size(end)) {
        SetLastError(IsOpen() ? GetLastError() : ERROR_INVALID_HANDLE);
        return false;
    }
    const std::string record = RecordOf(sequence, bytes);
    if (end > 0 && end + record.size() > kJournalBoundBytes) return Rewrite(record);
    if (WriteAt(end, record)) return true;
    DWORD error = GetLastError();
    CutAt(end);  // a part of the record is no record
    SetLastError(error ? error : ERROR_WRITE_FAULT);
    return false;
}

void StateJournal::KeepOnly(uint64_t sequence, const std::string& bytes) {
    uint64_t size = 0;
    const std::string record = RecordOf(sequence, bytes);
    if (!IsOpen() || !Size(size) || size == record.size()) return;
    // Not flushed: the state file, flushed, holds the record already.
    if (WriteAt(0, record)) CutAt(record.size());
}
