// Writes the state file behind the callers: a change only hands over a copy of the state, and
// the library's writer thread saves the newest copy it was given. A save costs milliseconds
// (a temporary file, then a rename over the old one), and the program announces every new
// download with a change that would otherwise hold the download back by as much. Copies given
// faster than they are written are folded into the newest. The file is replaced whole as
// before, so a crash leaves either the old state or the new one. The program's last call
// (withdrawing its download-event callback, from its static objects' destruction) writes what
// is pending; SaveBeforeExit covers a process that ends without it.
#pragma once

#include "FunLog.h"
#include "LibraryState.h"
#include "TaskThread.h"

#include <mutex>
#include <string>

class StateSaver {
public:
    explicit StateSaver(FunLog& log) : m_log(log) {}
    StateSaver(const StateSaver&) = delete;
    StateSaver& operator=(const StateSaver&) = delete;

    // Saves this copy of the state to `path` on the writer thread, or here when it cannot run.
    void Save(const LibraryState& state, const std::wstring& path);
    // True once every copy handed over is on disk (or failed with a log line).
    bool WaitSaved(int timeoutMs);
    // Test hook: while held, copies are kept and not written; letting go writes the newest.
    void Hold(bool hold);
    // Writes the newest copy here unless it is on disk already, after a write under way.
    void SaveNow(int timeoutMs);
    // From the process's detach, after the other threads are gone: writes the newest copy when
    // it is not on disk yet. Gives up rather than wait on a lock a vanished thread may hold, and
    // when the writer vanished in the middle of a save, as it may have left the C runtime's or
    // the heap's locks held.
    void SaveBeforeExit();

private:
    void WriteNewest();
    // The newest copy when it is not on disk yet, marked as written; false when there is none.
    bool TakePendingLocked(LibraryState& state, std::wstring& path);
    void Write(const LibraryState& state, const std::wstring& path);
    void PostWriteLocked();

    FunLog& m_log;
    TaskThread m_writer;
    std::mutex m_lock;  // guards what follows; held over a write only when no writer thread starts
    LibraryState m_newest;
    std::wstring m_path;
    bool m_pending = false;  // the newest copy is not yet taken for writing
    bool m_posted = false;   // a write is queued on the thread
    bool m_writing = false;  // the writer thread is in the middle of a save
    bool m_held = false;
};
