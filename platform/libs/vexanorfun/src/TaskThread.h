// The function library's own thread: runs queued jobs once their delay has passed. Started
// on demand from an entry point (never from DllMain) and stopped only by an explicit Stop.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

class TaskThread {
public:
    TaskThread() = default;
    TaskThread(const TaskThread&) = delete;
    TaskThread& operator=(const TaskThread&) = delete;

    // Queues a job to run on the thread after delayMs; starts the thread when needed.
    bool Post(int delayMs, std::function<void()> job);
    // Drops the queued jobs, lets a running one finish and joins the thread.
    void Stop();
    // True once nothing is queued or running; false when timeoutMs passed first.
    bool WaitIdle(int timeoutMs);
    bool IsOwnThread() const { return GetCurrentThreadId() == m_threadId; }

private:
    struct Job {
        ULONGLONG due;
        uint64_t order;
        std::function<void()> run;
    };

    static DWORD WINAPI ThreadMain(void* self);
    void Run();
    bool StartLocked();

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Job> m_jobs;
    uint64_t m_nextOrder = 0;
    bool m_stopping = false;
    bool m_running = false;  // a job is being run
    HANDLE m_thread = nullptr;  // owned
    DWORD m_threadId = 0;
};
