/*
 * Runs queued jobs one at a time on a single thread that the first Post creates. Post, Run, Stop
 * and WaitIdle share one lock and one condition variable; it is notified when a job is added, when
 * one has ended and when a stop is asked for, and whoever wakes tests its own condition again. The
 * lock is let go while a job runs, so a job may post further jobs. After Stop has joined the
 * thread, a later Post starts a new one.
 */
#include "TaskThread.h"

#include <algorithm>
#include <chrono>

// False means the thread could not be created and the job was dropped. A negative delay counts as
// 0.
bool TaskThread::Post(int delayMs, std::function<void()> job) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_thread && !StartLocked()) return false;
    ULONGLONG due = GetTickCount64() + static_cast<ULONGLONG>(delayMs > 0 ? delayMs : 0);
    m_jobs.push_back(Job{due, m_nextOrder++, std::move(job)});
    m_changed.notify_all();
    return true;
}

bool TaskThread::StartLocked() {
    // The thread holds a reference on this DLL, so the code it runs cannot be unmapped under it.
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&TaskThread::ThreadMain), &self);
    m_stopping = false;
    m_thread = CreateThread(nullptr, 0, &TaskThread::ThreadMain, this, 0, &m_threadId);
    if (!m_thread) {
        // ThreadMain would have given this reference back; without a thread it has to be done
        // here.
        if (self) FreeLibrary(self);
        m_threadId = 0;
        return false;
    }
    return true;
}

DWORD WINAPI TaskThread::ThreadMain(void* self) {
    static_cast<TaskThread*>(self)->Run();
    HMODULE module = nullptr;
    // The lookup adds no reference, so the one released below is the one StartLocked took. Freeing
    // and exiting in one system call means no return into code that may be unmapped by then.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&TaskThread::ThreadMain), &module);
    if (module) FreeLibraryAndExitThread(module, 0);
    return 0;
}

void TaskThread::Run() {
    std::unique_lock<std::mutex> guard(m_lock);
    while (!m_stopping) {
        if (m_jobs.empty()) {
            m_changed.wait(guard);
            continue;
        }
        // Jobs due at the same tick run in the order they were posted.
        auto next = std::min_element(m_jobs.begin(), m_jobs.end(), [](const Job& a, const Job& b) {
            return a.due != b.due ? a.due < b.due : a.order < b.order;
        });
        ULONGLONG now = GetTickCount64();
        if (next->due > now) {
            // A new job can end this wait early; the loop then picks again, as the new one may be
            // due sooner.
            m_changed.wait_for(guard, std::chrono::milliseconds(next->due - now));
            continue;
        }
        // Moved out before the lock is let go, since a Post during the job may reallocate the
        // vector.
        std::function<void()> job = std::move(next->run);
        m_jobs.erase(next);
        m_running = true;
        guard.unlock();
        try {
            job();
        } catch (...) {
            // A job reports its own failures; nothing may end this thread early.
        }
        guard.lock();
        m_running = false;
        m_changed.notify_all();
    }
}

void TaskThread::Stop() {
    HANDLE thread = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_thread) return;
        if (IsOwnThread()) return;  // a job cannot join its own thread
        m_stopping = true;
        m_jobs.clear();
        thread = m_thread;
        m_changed.notify_all();
    }
    // Waited for without the lock, which Run needs to take again before it can see m_stopping.
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    std::lock_guard<std::mutex> guard(m_lock);
    m_thread = nullptr;
    m_threadId = 0;
    m_stopping = false;
    m_running = false;
}

bool TaskThread::WaitIdle(int timeoutMs) {
    std::unique_lock<std::mutex> guard(m_lock);
    // A job asking this is itself the running one, so waiting for m_running to clear would only
    // time out.
    if (IsOwnThread()) return m_jobs.empty();
    return m_changed.wait_for(guard, std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0),
                              [this] { return m_jobs.empty() && !m_running; });
}
