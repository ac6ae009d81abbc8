#include "StateSaver.h"

#include <windows.h>

#include <algorithm>

#include "WholeFile.h"

namespace {

// However the process or the machine stops, the state file holds the old state or the new one.
bool WriteFileWhole(const std::wstring& path, const std::string& bytes) {
    return VxWholeFile::Replace(path, bytes) == VxWholeFile::Step::Done;
}

}  // namespace

void StateSaver::Open(const std::wstring& statePath, const std::wstring& journalPath, bool fresh,
                      uint64_t fileSequence, std::string& newer) {
    m_shared.Open(journalPath);
    SharedSequence::Turn turn(m_shared);
    std::lock_guard<std::mutex> writing(m_writeLock);
    std::lock_guard<std::mutex> guard(m_lock);
    m_path = statePath;
    if (!m_journal.Open(journalPath, fresh, fileSequence, newer))
        m_log.Line(FormatText(L"journal %ls not opened (error %lu): every change waits for the state file",
                              journalPath.c_str(), GetLastError()));
    // Nothing is pending until a change or a rewrite; records the file holds already go.
    m_sequence = std::max(fileSequence, m_journal.LastSequence());
    m_written = m_sequence;
    m_newest.clear();
    if (m_shared.Newest() < m_sequence) m_shared.SetNewest(m_sequence);
    if (newer.empty() && m_shared.Newest() <= m_sequence) m_journal.DropUpTo(fileSequence);
}

bool StateSaver::ChangeTurn::StateMoved() const {
    if (!m_turn.Held()) return false;  // Keep refuses the change
    std::lock_guard<std::mutex> guard(m_saver.m_lock);
    return m_saver.m_shared.Newest() > m_saver.m_sequence;
}

void StateSaver::SetNewestLocked(uint64_t sequence, std::string bytes) {
    m_sequence = sequence;
    m_newest = std::move(bytes);
    if (m_shared.Newest() < sequence) m_shared.SetNewest(sequence);
}

bool StateSaver::Keep(const LibraryState& state) {
    SharedSequence::Turn turn(m_shared);
    if (!turn.Held()) {
        m_log.Line(L"state files held by another process: the change is not kept");
        return false;
    }
    uint64_t sequence = 0;
    std::string bytes;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Above every number kept by any process, so the newest record is the newest change.
        sequence = std::max(m_sequence, m_shared.Newest()) + 1;
        bytes = state.ToXml(sequence);
        if (m_journal.Append(sequence, bytes)) {
            SetNewestLocked(sequence, std::move(bytes));
            PostWriteLocked();
            return true;
        }
        if (m_journal.IsOpen()) m_log.Line(FormatText(L"journal not written (error %lu)", GetLastError()));
    }
    // Nothing else holds the change: it is kept once the state file has it. The callers change
    // the state one at a time, so no other change comes in between.
    std::lock_guard<std::mutex> writing(m_writeLock);
    bool written = WriteFileWhole(m_path, bytes);
    DWORD error = GetLastError();
    std::lock_guard<std::mutex> guard(m_lock);
    if (!written) {
        m_log.Line(FormatText(L"state file not written (error %lu): the change is not kept", error));
        return false;
    }
    SetNewestLocked(sequence, std::move(bytes));
    m_written = sequence;
    m_journal.DropUpTo(sequence);
    return true;
}

void StateSaver::Rewrite(const LibraryState& state) {
    SharedSequence::Turn turn(m_shared);
    std::lock_guard<std::mutex> guard(m_lock);
    const uint64_t sequence = std::max(m_sequence, m_shared.Newest()) + 1;
    SetNewestLocked(sequence, state.ToXml(sequence));
    PostWriteLocked();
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
    SharedSequence::Turn turn(m_shared);
    std::lock_guard<std::mutex> writing(m_writeLock);
    uint64_t sequence = 0;
    std::string bytes;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_written >= m_sequence) return true;
        if (!turn.Held()) {
            m_log.Line(L"state file not written, another process holds it: the journal keeps the changes");
            return false;
        }
        // Another process kept a newer change; it writes the file, which must not go back to
        // this older state.
        if (m_shared.Newest() > m_sequence) {
            m_written = m_sequence;
            return true;
        }
        sequence = m_sequence;
        bytes = m_newest;
    }
    bool written = WriteFileWhole(m_path, bytes);
    DWORD error = GetLastError();
    std::lock_guard<std::mutex> guard(m_lock);
    if (!written) {
        m_log.Line(FormatText(L"state file not written (error %lu): the journal keeps the changes", error));
        return false;
    }
    m_written = sequence;
    m_journal.DropUpTo(sequence);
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

void StateSaver::SaveNow() {
    WriteNewest();
}
