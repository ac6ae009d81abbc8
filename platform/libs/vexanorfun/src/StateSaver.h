// Keeps the library's state on disk. A change is in the journal beside the state file before
// its call answers (StateJournal.h); the state file itself is rewritten on the library's
// writer thread, the newest state first: the program announces every new download with two
// changes, and a rewrite with its flush takes ~10 ms under Wine, which the download's start
// would otherwise wait for. Copies given faster than they are written fold into the newest.
// The file is replaced whole (a temporary file of its own, flushed, then moved over the old
// one), so it holds the old state or the new one, never a mix; the old one, when it reads back
// whole, stays beside it as the previous state file. Without a journal (it could not be
// opened) a change is kept only once the state file has it, before its call answers.
//
// Other processes may load the library from the same folder: every change is one turn of the
// lock they share (SharedSequence), waited for once with a bound; a turn not granted reads,
// cuts, changes and writes nothing. The state file is written only by the process that kept
// the newest change: its temporary outside the lock, the move in a turn of its own.
#pragma once

#include "Catalogue.h"
#include "FunLog.h"
#include "LibraryState.h"
#include "SharedSequence.h"
#include "StateJournal.h"
#include "TaskThread.h"
#include "WholeFile.h"

#include <cstdint>
#include <mutex>
#include <string>

class StateSaver {
public:
    explicit StateSaver(FunLog& log) : m_log(log) {}
    StateSaver(const StateSaver&) = delete;
    StateSaver& operator=(const StateSaver&) = delete;

    // Names the shared lock after the files; later calls keep it.
    void Attach(const std::wstring& statePath, const std::wstring& journalPath);

    // One turn of the shared lock, waited for once when made and held until its end.
    class Turn {
    public:
        explicit Turn(StateSaver& saver) : m_turn(saver.m_shared) {}
        bool Held() const { return m_turn.Held(); }
        bool Abandoned() const { return m_turn.Abandoned(); }

    private:
        SharedSequence::Turn m_turn;
    };

    // Where a load found the state.
    enum class Source {
        Files,    // the state file (or the previous one) and the journal
        Nothing,  // no state on disk: a first start, from the catalogue
        Lost,     // the state file damaged and nothing good beside it: from the catalogue
    };
    // Reads the newest good state into `state`: the state file, or the previous one when it is
    // damaged, then the journal's newest record beyond it. Under a held turn a damaged state
    // file is set aside under a name of its own, a damaged journal tail cut off, and a state
    // read from anything but the state file written back; without the turn nothing on disk
    // changes and the next turn reads again. `fresh` (under a held turn) empties every file.
    Source Load(const Turn& turn, bool fresh, const Catalogue& catalogue, LibraryState& state);
    // Another process kept a change since this one read the files, a holder ended in the
    // middle of its turn, or the files were read without a turn: they are to be read again
    // before anything is changed.
    bool Moved(const Turn& turn);
    // Keeps a changed state under a held turn; true once it survives the process's end. False
    // (with a log line) when neither the journal nor the state file could take it.
    bool Keep(const Turn& turn, const LibraryState& state);

    // True once the writer thread has nothing left to write (or failed with a log line).
    bool WaitSaved(int timeoutMs);
    // Test hook: while held, the writer thread leaves the state file as it is; the journal
    // still takes every change. Letting go writes the newest.
    void Hold(bool hold);
    // Test hook: takes (true) or lets go of the shared lock on the calling thread, as another
    // process would hold it; true when it is held or let go.
    bool HoldShared(bool hold);
    // Writes the newest state to the file here and now, after a write under way, held or not.
    void SaveNow();

private:
    bool KeepLocked(const LibraryState& state);
    // The newest state's bytes and number, as the writer should write them next.
    void SetNewestLocked(uint64_t sequence, std::string bytes);
    void PostWriteLocked();
    // Writes the newest state unless the file has it; true when the file has it afterwards.
    bool WriteNewest();
    // Under a held turn: writes the state file now, keeping the old one as the previous state
    // file when it reads back whole; the journal then holds this record alone.
    bool WriteFileLocked(uint64_t sequence, const std::string& bytes);
    // Moves a damaged state file to the first free of its set-aside names (or over the oldest
    // when every one is taken); the name, or "" when it could not be moved.
    std::wstring SetAsideLocked();
    // Under a held turn: moves a written temporary in, as WriteFileLocked does.
    bool CommitLocked(VxWholeFile::Pending& file, uint64_t sequence, const std::string& bytes);
    // The state file's state into `state` and its number, or the previous one's.
    LibraryState::LoadResult ReadFileLocked(const std::wstring& path, const Catalogue& catalogue, LibraryState& state,
                                            uint64_t& sequence, std::wstring& error);

    FunLog& m_log;
    TaskThread m_writer;
    std::mutex m_attachLock;  // guards the first Attach
    SharedSequence m_shared;  // taken before m_lock
    std::mutex m_lock;        // guards what follows
    StateJournal m_journal;
    std::wstring m_path;
    std::wstring m_previousPath;
    std::wstring m_journalPath;
    uint64_t m_sequence = 0;  // the number of the newest state
    std::string m_newest;     // its bytes
    uint64_t m_written = 0;   // the number of the state the file holds; below m_sequence while one is pending
    bool m_stale = true;      // read without a turn (or not yet)
    bool m_posted = false;    // a write is queued on the thread
    bool m_held = false;
};
