// The registered download-event callback. Replacing it waits for calls in flight, so after
// SetDownloadEventCallback(NULL) returns the old callback is never entered again.
#pragma once

#include "VexanorFun.h"

#include <windows.h>

#include <condition_variable>
#include <mutex>
#include <vector>

class CallbackGate {
public:
    void Set(DownloadEventProc callback);
    bool IsSet();
    // Calls the callback outside every lock of the library; -1 when none is registered.
    int Invoke(const DownloadEvent& event);
    bool IsIdle();

private:
    bool CalledFromCallbackLocked() const;
    void ForgetEndedThreadsLocked();

    std::mutex m_lock;
    std::condition_variable m_idle;
    DownloadEventProc m_callback = nullptr;
    struct CallingThread {
        DWORD id;
        HANDLE handle;  // owned; holds the thread's id so no new thread can take it meanwhile
    };
    std::vector<CallingThread> m_callingThreads;  // threads inside the callback now
};
