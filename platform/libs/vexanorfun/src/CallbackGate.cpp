#include "CallbackGate.h"

#include <algorithm>

void CallbackGate::Set(DownloadEventProc callback) {
    std::unique_lock<std::mutex> guard(m_lock);
    m_callback = callback;
    // A callback that replaces itself must not wait for its own return.
    if (CalledFromCallbackLocked()) return;
    m_idle.wait(guard, [this] { return m_callingThreads.empty(); });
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
