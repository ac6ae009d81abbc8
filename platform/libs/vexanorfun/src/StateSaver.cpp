#include "StateSaver.h"

#include <windows.h>

void StateSaver::Save(const LibraryState& state, const std::wstring& path) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_newest = state;
    m_path = path;
    ++m_given;
    if (!m_held) PostWriteLocked();
}

void StateSaver::PostWriteLocked() {
    if (m_posted || m_written == m_given) return;
    m_posted = m_writer.Post(0, [this] { WriteNewest(); });
    if (m_posted) return;
    // No thread to write on: write here, as the change is the caller's to keep.
    Write(m_newest, m_path);
    m_written = m_given;
}

void StateSaver::WriteNewest() {
    LibraryState state;
    std::wstring path;
    uint64_t serial = 0;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_posted = false;
        if (m_held || m_written == m_given) return;
        state = m_newest;
        path = m_path;
        serial = m_given;
    }
    Write(state, path);
    std::lock_guard<std::mutex> guard(m_lock);
    if (serial > m_written) m_written = serial;
}

void StateSaver::Write(const LibraryState& state, const std::wstring& path) {
    if (!state.Save(path)) m_log.Line(FormatText(L"state file not written (error %lu)", GetLastError()));
}

bool StateSaver::WaitSaved(int timeoutMs) {
    return m_writer.WaitIdle(timeoutMs);
}

void StateSaver::Hold(bool hold) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_held = hold;
    if (!m_held) PostWriteLocked();
}

void StateSaver::SaveBeforeExit() {
    if (!m_lock.try_lock()) return;
    bool pending = m_written != m_given;
    LibraryState state = m_newest;
    std::wstring path = m_path;
    m_written = m_given;
    m_lock.unlock();
    // A writer that vanished mid-save may still hold its temporary file open, so this one has a
    // name of its own. The log's lock may be held by a thread that is gone too, so a failure
    // here stays unlogged.
    if (pending) state.Save(path, L".exit.tmp");
}
