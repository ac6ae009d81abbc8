#include "StateSaver.h"

#include <windows.h>

void StateSaver::Save(const LibraryState& state, const std::wstring& path) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_newest = state;
    m_path = path;
    m_pending = true;
    if (!m_held) PostWriteLocked();
}

void StateSaver::PostWriteLocked() {
    if (m_posted || !m_pending) return;
    m_posted = m_writer.Post(0, [this] { WriteNewest(); });
    if (m_posted) return;
    // No thread to write on: write here, as the change is the caller's to keep.
    Write(m_newest, m_path);
    m_pending = false;
}

void StateSaver::WriteNewest() {
    LibraryState state;
    std::wstring path;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_posted = false;
        // A save written by SaveNow posts again what comes meanwhile.
        if (m_held || m_writing || !TakePendingLocked(state, path)) return;
        m_writing = true;
    }
    Write(state, path);
    std::lock_guard<std::mutex> guard(m_lock);
    m_writing = false;
}

bool StateSaver::TakePendingLocked(LibraryState& state, std::wstring& path) {
    if (!m_pending) return false;
    state = m_newest;
    path = m_path;
    m_pending = false;
    return true;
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

void StateSaver::SaveNow(int timeoutMs) {
    m_writer.WaitIdle(timeoutMs);
    LibraryState state;
    std::wstring path;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_writing || !TakePendingLocked(state, path)) return;
        m_writing = true;
    }
    Write(state, path);
    std::lock_guard<std::mutex> guard(m_lock);
    m_writing = false;
    if (!m_held) PostWriteLocked();
}

void StateSaver::SaveBeforeExit() {
    if (!m_lock.try_lock()) return;
    LibraryState state;
    std::wstring path;
    bool pending = !m_writing && TakePendingLocked(state, path);
    m_lock.unlock();
    // The log's lock may be held by a thread that is gone, so a failure here stays unlogged.
    if (pending) state.Save(path, L".exit.tmp");
}
