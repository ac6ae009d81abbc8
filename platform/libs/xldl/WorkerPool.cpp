/*
 * Runs queued jobs on threads that are used again. Run queues a job and raises the semaphore by
 * one, and a thread in Loop wakes and takes the job at the front. The idle count tells Run whether
 * a waiting thread is free or a new one is needed. After Stop the pool can be started again.
 */
#include "WorkerPool.h"

#include <algorithm>
#include <climits>

namespace VxXl {

namespace {
constexpr int kIdleLimit = 4;  // more threads than this end after their job
}

bool WorkerPool::Start(int idle) {
    VxNet::Lock lock(m_lock);
    if (m_wake) return true;
    m_wake.Reset(::CreateSemaphoreW(nullptr, 0, LONG_MAX, nullptr));
    if (!m_wake) return false;
    m_stopping = false;
    for (int i = 0; i < idle && AddThread(); ++i) ++m_idle;
    return !m_threads.empty();
}

void WorkerPool::Stop() {
    std::vector<VxNet::OwnedHandle> threads;
    {
        VxNet::Lock lock(m_lock);
        if (!m_wake) return;
        m_stopping = true;
        ::ReleaseSemaphore(m_wake.Get(), static_cast<LONG>(m_threads.size()), nullptr);
        threads.swap(m_threads);
    }
    // Waited for without the lock, which the threads need to take their last jobs and end.
    for (VxNet::OwnedHandle& thread : threads) ::WaitForSingleObject(thread.Get(), INFINITE);
    VxNet::Lock lock(m_lock);
    m_wake.Reset();
    m_jobs.clear();
    m_idle = 0;
}

bool WorkerPool::Run(Job job, void* argument) {
    VxNet::Lock lock(m_lock);
    if (!m_wake || m_stopping) return false;
    if (m_idle > 0) {
        // The thread is promised now, not when it wakes: with one idle, a second quick Run makes a
        // new thread instead of counting on the same one.
        --m_idle;
    } else {
        ForgetEndedThreads();
        if (!AddThread()) return false;
    }
    m_jobs.push_back(Entry{job, argument});
    ::ReleaseSemaphore(m_wake.Get(), 1, nullptr);
    return true;
}

bool WorkerPool::AddThread() {
    VxNet::OwnedHandle thread(::CreateThread(nullptr, 0, Main, this, 0, nullptr));
    if (!thread) return false;
    m_threads.push_back(std::move(thread));
    return true;
}

void WorkerPool::ForgetEndedThreads() {
    m_threads.erase(std::remove_if(m_threads.begin(), m_threads.end(),
                                   [](const VxNet::OwnedHandle& thread) {
                                       // A thread's handle is signalled once it has ended, so a
                                       // zero wait tells without blocking.
                                       return ::WaitForSingleObject(thread.Get(), 0) == WAIT_OBJECT_0;
                                   }),
                    m_threads.end());
}

DWORD WINAPI WorkerPool::Main(void* pool) {
    static_cast<WorkerPool*>(pool)->Loop();
    return 0;
}

void WorkerPool::Loop() {
    HANDLE wake = nullptr;
    {
        VxNet::Lock lock(m_lock);
        wake = m_wake.Get();  // lives until every thread has ended
    }
    for (;;) {
        ::WaitForSingleObject(wake, INFINITE);
        Entry entry{};
        {
            VxNet::Lock lock(m_lock);
            // Queued jobs go before the stop, so a thread ends here only when none is left.
            if (m_jobs.empty()) {
                if (m_stopping) return;
                continue;
            }
            entry = m_jobs.front();
            m_jobs.pop_front();
        }
        entry.job(entry.argument);
        VxNet::Lock lock(m_lock);
        // With four already idle, a fifth ends here.
        if (m_stopping || m_idle >= kIdleLimit) return;
        ++m_idle;
    }
}

}  // namespace VxXl
