// The journal beside the state file. Before a change's call answers, the whole new state is
// appended to it as one record: once WriteFile returns, the system holds the bytes, so the
// change outlives a process that crashes or is killed right after the answer, at the cost of
// one write on a file kept open (rewriting the state file takes milliseconds, most of them in
// the flush). The state file is then rewritten behind the callers, and the journal is emptied
// once the file holds its last record.
//
// A record is the line "VXSTATE <sequence> <length> <crc32>\n", then the state file's bytes
// and "\n". A record cut short or damaged (the machine stopped in the middle of a write) ends
// the journal: it and anything after it are cut off when the journal is opened.
//
// Every process that loads the library from one folder keeps the journal open and writes it
// only under their shared lock (SharedSequence): a record goes where the file ends then, not
// where this process last left it. While the state file cannot be rewritten, records pile up;
// each is the whole state, so past a bound the journal is rewritten in place with the newest
// record alone (at its start, cut after it, flushed), which works whoever else holds it open.
// Once the state file holds the newest record, the journal is rewritten the same way: it always
// holds the newest state, which a damaged state file cannot take away.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

class StateJournal {
public:
    StateJournal() = default;
    ~StateJournal() { Close(); }
    StateJournal(const StateJournal&) = delete;
    StateJournal& operator=(const StateJournal&) = delete;

    // Opens the journal, creating it when needed; false (with the system's error) when it
    // cannot be opened.
    bool Open(const std::wstring& path);
    void Close();
    bool IsOpen() const { return m_file != INVALID_HANDLE_VALUE; }

    // Reads every whole record: `newest` gets the bytes of the newest numbered above `after`
    // (or stays empty), `last` the highest number (0 for none). With `cut` (only under the
    // shared lock: another process may be writing the tail) a damaged tail is cut off, so the
    // next record does not go after it, where it would be hidden. False when it cannot be read.
    bool Read(uint64_t after, bool cut, std::string& newest, uint64_t& last);
    // Drops every record.
    bool Empty();
    // Adds one record whole; false (with the system's error) when it was not written, in which
    // case the journal holds what it held before (or, after a failed rewrite, nothing whole).
    bool Append(uint64_t sequence, const std::string& bytes);
    // Once the state file holds the record `sequence` and nothing is newer: the journal holds
    // that record alone.
    void KeepOnly(uint64_t sequence, const std::string& bytes);

private:
    bool Size(uint64_t& size) const;
    bool WriteAt(uint64_t offset, const std::string& record);
    bool CutAt(uint64_t offset);
    // The newest record alone, in place of every other.
    bool Rewrite(const std::string& record);

    HANDLE m_file = INVALID_HANDLE_VALUE;  // owned
};
