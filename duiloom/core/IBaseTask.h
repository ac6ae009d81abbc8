// Base of every task run by a DuiTaskManager: reference-counted, deleted by its last release.
#pragma once

#include <windows.h>

class DuiTaskManager;

namespace DuiLoom {

// Outcomes told to IBaseTask::NotifyResult.
enum TaskStatus {
    TASK_RAN_FALSE = 1,  // Run answered FALSE
    TASK_DROPPED = 2,    // removed from the queue without running
    TASK_RAN_TRUE = 3,   // Run answered TRUE
};

constexpr int kDefaultTaskPriority = 0x10000;

class IBaseTask {
public:
    explicit IBaseTask(int type) : m_type(type) {}
    IBaseTask(const IBaseTask&) = delete;
    IBaseTask& operator=(const IBaseTask&) = delete;

    virtual ~IBaseTask() = default;
    // The task's work; answers whether it succeeded.
    virtual BOOL Run(DuiTaskManager* queue);
    virtual void NotifyResult(DuiTaskManager* queue, int status);

    LONG AddRef() { return InterlockedIncrement(&m_refCount); }
    // Deletes the task when the count falls to 0 or below and answers 0.
    LONG Release();

    BOOL SetRunOnUIThread(BOOL onUIThread) { return m_runOnUIThread = onUIThread; }
    BOOL IsRunOnUIThread() const { return m_runOnUIThread; }
    void SetPriority(int priority) { m_priority = priority; }
    int GetPriority() const { return m_priority; }
    int GetType() const { return m_type; }
    int GetId() const { return m_id; }

private:
    friend class ::DuiTaskManager;  // stamps the id when the task is queued

    int m_id = 0;
    int m_type;
    int m_priority = kDefaultTaskPriority;  // lower values run first
    BOOL m_runOnUIThread = FALSE;
    volatile LONG m_refCount = 0;
};

}  // namespace DuiLoom
