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
    // terminated) never leaves it; waiting for it would hang the caller for good. Its handle,
    // not its id, tells: an id is handed to a new thread once the old one is gone.
    auto ended = [](const CallingThread& thread) {
        if (thread.handle != nullptr && WaitForSingleObject(thread.handle, 0) != WAIT_OBJECT_0) return false;
        if (thread.handle != nullptr) CloseHandle(thread.handle);
        return true;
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
        m_callingThreads.push_back({GetCurrentThreadId(), OpenThread(SYNCHRONIZE, FALSE, GetCurrentThreadId())});
    }
    int result = callback(&event);
    {
        std::lock_guard<std::mutex> guard(m_lock);
        auto self = std::find_if(m_callingThreads.begin(), m_callingThreads.end(),
                                 [](const CallingThread& thread) { return thread.id == GetCurrentThreadId(); });
        if (self != m_callingThreads.end()) {
            if (self->handle != nullptr) CloseHandle(self->handle);
            m_callingThreads.erase(self);
        }
    }
    m_idle.notify_all();
    return result;
}

bool CallbackGate::IsIdle() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_callingThreads.empty();
}

bool CallbackGate::CalledFromCallbackLocked() const {
    return std::any_of(m_callingThreads.begin(), m_callingThreads.end(),
                       [](const CallingThread& thread) { return thread.id == GetCurrentThreadId(); });
}
