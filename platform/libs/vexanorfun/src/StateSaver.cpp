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
    if (newer.empty()) m_journal.DropUpTo(fileSequence);
}

void StateSaver::SetNewestLocked(uint64_t sequence, std::string bytes) {
    m_sequence = sequence;
    m_newest = std::move(bytes);
}

bool StateSaver::Keep(const LibraryState& state) {
    uint64_t sequence = 0;
    std::string bytes;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        sequence = m_sequence + 1;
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
    std::lock_guard<std::mutex> guard(m_lock);
    const uint64_t sequence = m_sequence + 1;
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
    std::lock_guard<std::mutex> writing(m_writeLock);
    uint64_t sequence = 0;
    std::string bytes;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_written >= m_sequence) return true;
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
