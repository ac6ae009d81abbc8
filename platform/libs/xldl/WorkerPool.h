// The threads that run transfers. Under Wine a new thread takes 5 to 10 ms before it runs its
// first line, and every start and resume of a download waited for one; threads that finished
// a transfer now wait for the next one instead (a few of them, more only while more run).
#pragma once
#include <deque>
#include <vector>

#include "OwnedHandle.h"

namespace VxXl {

class WorkerPool {
public:
    typedef void (*Job)(void* argument);

    WorkerPool() = default;
    ~WorkerPool() { Stop(); }
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Starts `idle` waiting threads; false when none could be made.
    bool Start(int idle);
    // Ends every thread once the jobs queued so far have run, and waits for them.
    void Stop();
    // Runs the job on a waiting thread, or on a new one; false when no thread could take it.
    bool Run(Job job, void* argument);

private:
    struct Entry {
        Job job;
        void* argument;
    };

    static DWORD WINAPI Main(void* pool);
    void Loop();
    bool AddThread();  // caller holds the lock
    void ForgetEndedThreads();  // caller holds the lock

    VxNet::CriticalSection m_lock;  // guards everything below
    std::deque<Entry> m_jobs;
    int m_idle = 0;  // threads waiting with no job promised to them
    bool m_stopping = false;
    VxNet::OwnedHandle m_wake;  // semaphore: one count per queued job (and per thread at Stop)
    std::vector<VxNet::OwnedHandle> m_threads;
};

}  // namespace VxXl
