// Keeps the library's state on disk. A change is in the journal beside the state file before
// its call answers (StateJournal.h); the state file itself is rewritten on the library's
// writer thread, the newest state first: the program announces every new download with two
// changes, and a rewrite with its flush takes ~10 ms under Wine, which the download's start
// would otherwise wait for. Copies given faster than they are written fold into the newest.
// The file is replaced whole (a temporary file, flushed, then moved over the old one), so it
// holds the old state or the new one, never a mix. Without a journal (it could not be opened)
// a change is kept only once the state file has it, before its call answers.
//
// Other processes may load the library from the same folder: every read and write of the
// files is made under their shared lock (SharedSequence), and the state file is written only
// by the process that kept the newest change.
#pragma once

#include "FunLog.h"
#include "LibraryState.h"
#include "SharedSequence.h"
#include "StateJournal.h"
#include "TaskThread.h"

#include <cstdint>
#include <mutex>
#include <string>

class StateSaver {
public:
    explicit StateSaver(FunLog& log) : m_log(log) {}
    StateSaver(const StateSaver&) = delete;
    StateSaver& operator=(const StateSaver&) = delete;

    // Starts on the state file at `statePath`, last written for the change `fileSequence`,
    // and the journal at `journalPath` (`fresh` empties it). `newer` gets the newest state the
    // journal holds beyond the file, as the bytes of a state file, or stays empty.
    void Open(const std::wstring& statePath, const std::wstring& journalPath, bool fresh, uint64_t fileSequence,
              std::string& newer);
    // Held around a change, from the reading of the state it changes to its Keep.
    class ChangeTurn {
    public:
        explicit ChangeTurn(StateSaver& saver) : m_turn(saver.m_shared), m_saver(saver) {}
        // Another process kept a change since this one read the files: they are to be read
        // again (Open) before anything is changed.
        bool StateMoved() const;

    private:
        SharedSequence::Turn m_turn;
        StateSaver& m_saver;
    };

    // Keeps a changed state; true once it survives the process's end. False (with a log line)
    // when neither the journal nor the state file could take it, or another process held the
    // files past a bound: the change is not kept.
    bool Keep(const LibraryState& state);
    // Has the state file rewritten with a state that is kept already (read from the journal,
    // or replacing a damaged file).
    void Rewrite(const LibraryState& state);

    // True once the writer thread has nothing left to write (or failed with a log line).
    bool WaitSaved(int timeoutMs);
    // Test hook: while held, the writer thread leaves the state file as it is; the journal
    // still takes every change. Letting go writes the newest.
    void Hold(bool hold);
    // Writes the newest state to the file here and now, after a write under way, held or not.
    void SaveNow();

private:
    // The newest state's bytes and number, as the writer should write them next.
    void SetNewestLocked(uint64_t sequence, std::string bytes);
    void PostWriteLocked();
    // Writes the newest state unless the file has it; true when the file has it afterwards.
    bool WriteNewest();

    FunLog& m_log;
    TaskThread m_writer;
    SharedSequence m_shared;  // taken before m_writeLock
    std::mutex m_writeLock;  // one writer of the state file at a time; taken before m_lock
    std::mutex m_lock;       // guards what follows
    StateJournal m_journal;
    std::wstring m_path;
    uint64_t m_sequence = 0;  // the number of the newest state
    std::string m_newest;     // its bytes
    uint64_t m_written = 0;   // the number of the state the file holds; below m_sequence while one is pending
    bool m_posted = false;    // a write is queued on the thread
    bool m_held = false;
};
