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
// While the state file cannot be rewritten, records pile up; each is the whole state, so past
// a bound the journal is replaced by one holding the newest record alone (a temporary file,
// flushed, then moved over it), and a crash at any point leaves the old journal or the new.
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

    // Opens the journal, creating it when needed, and cuts off a damaged tail. `fresh` empties
    // it. `newest` gets the bytes of the newest record numbered above `after`, or stays empty.
    // False (with the system's error) when the file cannot be opened.
    bool Open(const std::wstring& path, bool fresh, uint64_t after, std::string& newest);
    void Close();
    bool IsOpen() const { return m_file != INVALID_HANDLE_VALUE; }
    // The number of the last record read or appended; 0 for none.
    uint64_t LastSequence() const { return m_last; }

    // Appends one record whole; false (with the system's error) when it was not written, in
    // which case the journal ends where it ended before.
    bool Append(uint64_t sequence, const std::string& bytes);
    // Empties the journal when the state file holds every record in it: its last record is
    // numbered at most `written`, and no other writer made it longer since.
    void DropUpTo(uint64_t written);

private:
    bool CutAt(uint64_t offset);
    // Replaces the journal with one holding this record alone; false (the journal as it was)
    // when it could not.
    bool ReplaceWith(const std::string& record);

    std::wstring m_path;
    HANDLE m_file = INVALID_HANDLE_VALUE;  // owned
    uint64_t m_end = 0;   // where the last record ends
    uint64_t m_last = 0;
};
