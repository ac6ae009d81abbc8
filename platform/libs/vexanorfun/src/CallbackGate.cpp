#include "CallbackGate.h"

#include <algorithm>
#include <chrono>

void CallbackGate::Set(DownloadEventProc callback) {
    std::unique_lock<std::mutex> guard(m_lock);
    m_callback = callback;
    // A callback that replaces itself must not wait for its own return.
    if (CalledFromCallbackLocked()) return;
    while (!m_callingThreads.empty()) {
        m_idle.wait_for(guard, std::chrono::milliseconds(100));
        ForgetEndedThreadsLocked();
    }
}

void CallbackGate::ForgetEndedThreadsLocked() {
    // A thread ended inside the callback (the process is exiting, or the thread was
    // terminated) never leaves it; waiting for it would hang the caller for good.
    auto ended = [](DWORD id) {
        HANDLE thread = OpenThread(SYNCHRONIZE, FALSE, id);
        if (!thread) return true;
        bool gone = WaitForSingleObject(thread, 0) == WAIT_OBJECT_0;
        CloseHandle(thread);
        return gone;
    };
    m_callingThreads.erase(std::remove_if(m_callingThreads.begin(), m_callingThreads.end(), ended),
                           m_callingThreads.end());
}

bool CallbackGate::IsSet() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_callback != nullptr;
}

int CallbackGate::Invoke(const DownloadEvent& event) {
    DownloadEventProc callback = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        callback = m_callback;
        if (!callback) return -1;
        m_callingThreads.push_back(GetCurrentThreadId());
    }
    int result = callback(&event);
    {
        std::lock_guard<std::mutex> guard(m_lock);
        auto self = std::find(m_callingThreads.begin(), m_callingThreads.end(), GetCurrentThreadId());
        if (self != m_callingThreads.end()) m_callingThreads.erase(self);
    }
    m_idle.notify_all();
    return result;
}

bool CallbackGate::IsIdle() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_callingThreads.empty();
}

bool CallbackGate::CalledFromCallbackLocked() const {
    return std::find(m_callingThreads.begin(), m_callingThreads.end(), GetCurrentThreadId()) != m_callingThreads.end();
}
