// A task queue with one worker thread: tasks run in ascending priority value, first come
// first served among equals; tasks marked for the UI thread are handed to a window there.
#pragma once

#include "IBaseTask.h"

#include <atomic>
#include <functional>
#include <iterator>
#include <list>

// Sent (synchronously) to the UI-task window: wParam the task, lParam its queue.
constexpr UINT WM_DUI_RUNTASK = WM_USER + 3;

class DuiTaskManager {
public:
    // Answers the window that runs UI tasks (the first dialog), null when there is none.
    using UIWindowResolver = std::function<HWND()>;

    DuiTaskManager();
    // Stops the worker without a time limit; tasks still queued are told TASK_DROPPED.
    ~DuiTaskManager();
    DuiTaskManager(const DuiTaskManager&) = delete;
    DuiTaskManager& operator=(const DuiTaskManager&) = delete;

    // FALSE when a worker already exists or cannot be created.
    BOOL StartThread(int threadPriority);
    // Lets the task being run finish, waits up to waitMs (then terminates the worker) and
    // drops the queued tasks. While waiting, the calling thread runs messages sent to it,
    // so a worker that is handing a task to this (UI) thread can finish. FALSE without worker.
    BOOL StopThread(DWORD waitMs);
    BOOL IsThreadRunning() const { return m_thread != INVALID_HANDLE_VALUE; }
    // Long tasks may poll this to give up early when their queue is stopping.
    BOOL IsStopRequested() const { return m_stop.load() != 0; }

    void Lock() { EnterCriticalSection(&m_lock); }
    void Unlock() { LeaveCriticalSection(&m_lock); }
    // Takes a reference, stamps the next id and queues by priority; answers the id (0 for
    // null). The caller holds the lock and calls Signal after leaving it.
    int AddTask(DuiLoom::IBaseTask* task);
    int AddTaskLocked(DuiLoom::IBaseTask* task);
    // Wakes the worker; answers whether there is one.
    BOOL Signal();
    // The first task, whose queue reference passes to the caller; null when empty.
    DuiLoom::IBaseTask* PopTask();
    int GetTaskCount();

    // Drop queued tasks (told TASK_DROPPED, then released). The NoLock form is for a caller
    // that holds the lock; its tasks are then told while the lock is still held.
    void RemoveTasksOfType(int type);
    void RemoveTasksOfTypeNoLock(int type);
    void ClearTasks();
    void ResetState();

    // Wired by the framework object to its first dialog.
    void SetUIWindowResolver(UIWindowResolver resolver);
    // For the UI-task window's WM_DUI_RUNTASK: runs the task and tells it the result on
    // the calling thread; answers what Run answered (0 for a null task or queue).
    static LRESULT RunHandedOverTask(WPARAM wParam, LPARAM lParam);

private:
    using TaskList = std::list<DuiLoom::IBaseTask*>;  // each element holds a reference

    static DWORD WINAPI ThreadEntry(LPVOID queue);
    unsigned WorkerLoop();
    void RunTask(DuiLoom::IBaseTask* task);
    void HandToUIThread(DuiLoom::IBaseTask* task);
    void InsertByPriority(DuiLoom::IBaseTask* task);
    void TakeTasksOfType(int type, TaskList* taken);
    BOOL WaitForWorker(DWORD waitMs);
    void ReleaseTaskList(TaskList* tasks);

    std::atomic<int> m_stop{0};
    int m_nextId = 1;
    HANDLE m_thread = INVALID_HANDLE_VALUE;  // owned; INVALID_HANDLE_VALUE = no worker
    HANDLE m_wakeEvent = nullptr;            // owned; auto-reset
    TaskList m_tasks;
    CRITICAL_SECTION m_lock;  // guards m_tasks, m_nextId and m_uiWindow
    UIWindowResolver m_uiWindow;
};
