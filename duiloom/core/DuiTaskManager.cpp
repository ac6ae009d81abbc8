#include "DuiTaskManager.h"

using DuiLoom::IBaseTask;

DuiTaskManager::DuiTaskManager()
{
    InitializeCriticalSection(&m_lock);
    m_wakeEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
}

DuiTaskManager::~DuiTaskManager()
{
    StopThread(INFINITE);
    // A queue whose worker never ran still owes its tasks their outcome.
    ClearTasks();
    if (m_wakeEvent)
        CloseHandle(m_wakeEvent);
    DeleteCriticalSection(&m_lock);
}

BOOL DuiTaskManager::StartThread(int threadPriority)
{
    if (IsThreadRunning())
        return FALSE;
    // A new thread starts at normal priority: only another one needs the thread held back
    // until it is set (each of those calls, like the runtime's own thread start, is a trip
    // to the system that the framework's start-up pays for). The worker never reads the
    // handle, so it may run before the handle is stored.
    const bool bHoldBack = threadPriority != THREAD_PRIORITY_NORMAL;
    HANDLE thread = CreateThread(nullptr, 0, &DuiTaskManager::ThreadEntry, this, bHoldBack ? CREATE_SUSPENDED : 0,
                                 nullptr);
    if (thread == nullptr)
        return FALSE;
    m_thread = thread;
    if (bHoldBack) {
        SetThreadPriority(m_thread, threadPriority);
        ResumeThread(m_thread);
    }
    return TRUE;
}

BOOL DuiTaskManager::StopThread(DWORD waitMs)
{
    if (!IsThreadRunning())
        return FALSE;
    m_stop = 1;
    SetEvent(m_wakeEvent);
    if (!WaitForWorker(waitMs)) {
        TerminateThread(m_thread, 0);
        WaitForSingleObject(m_thread, INFINITE);
    }
    CloseHandle(m_thread);
    m_thread = INVALID_HANDLE_VALUE;
    ClearTasks();
    ResetState();
    return TRUE;
}

// The stopping thread is usually the UI thread, and the worker may be blocked in a
// SendMessage to it; running sent messages while waiting lets that hand-over finish.
BOOL DuiTaskManager::WaitForWorker(DWORD waitMs)
{
    DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        DWORD remaining = INFINITE;
        if (waitMs != INFINITE) {
            DWORD elapsed = GetTickCount() - start;
            remaining = elapsed >= waitMs ? 0 : waitMs - elapsed;
        }
        DWORD result = MsgWaitForMultipleObjectsEx(1, &m_thread, remaining, QS_SENDMESSAGE, MWMO_INPUTAVAILABLE);
        if (result == WAIT_OBJECT_0)
            return TRUE;
        if (result != WAIT_OBJECT_0 + 1)
            return FALSE;  // timed out or failed
    }
}

void DuiTaskManager::ResetState()
{
    m_stop = 0;
    Lock();
    m_nextId = 1;
    Unlock();
    m_thread = INVALID_HANDLE_VALUE;
}

int DuiTaskManager::AddTask(IBaseTask* task)
{
    if (!task)
        return 0;
    task->AddRef();
    task->m_id = m_nextId++;
    InsertByPriority(task);
    return task->m_id;
}

int DuiTaskManager::AddTaskLocked(IBaseTask* task)
{
    Lock();
    int id = AddTask(task);
    Unlock();
    return id;
}

// Behind every task of equal or smaller value: ascending priority, FIFO among equals.
void DuiTaskManager::InsertByPriority(IBaseTask* task)
{
    auto position = m_tasks.end();
    while (position != m_tasks.begin() && task->GetPriority() < (*std::prev(position))->GetPriority())
        --position;
    m_tasks.insert(position, task);
}

BOOL DuiTaskManager::Signal()
{
    if (!IsThreadRunning())
        return FALSE;
    SetEvent(m_wakeEvent);
    return TRUE;
}

IBaseTask* DuiTaskManager::PopTask()
{
    IBaseTask* task = nullptr;
    Lock();
    if (!m_tasks.empty()) {
        task = m_tasks.front();
        m_tasks.pop_front();
    }
    Unlock();
    return task;
}

int DuiTaskManager::GetTaskCount()
{
    Lock();
    int count = static_cast<int>(m_tasks.size());
    Unlock();
    return count;
}

void DuiTaskManager::TakeTasksOfType(int type, TaskList* taken)
{
    for (auto it = m_tasks.begin(); it != m_tasks.end();) {
        if ((*it)->GetType() == type) {
            taken->push_back(*it);
            it = m_tasks.erase(it);
        } else {
            ++it;
        }
    }
}

void DuiTaskManager::RemoveTasksOfType(int type)
{
    TaskList taken;
    Lock();
    TakeTasksOfType(type, &taken);
    Unlock();
    ReleaseTaskList(&taken);
}

void DuiTaskManager::RemoveTasksOfTypeNoLock(int type)
{
    TaskList taken;
    TakeTasksOfType(type, &taken);
    ReleaseTaskList(&taken);
}

void DuiTaskManager::ClearTasks()
{
    TaskList taken;
    Lock();
    taken.swap(m_tasks);
    Unlock();
    ReleaseTaskList(&taken);
}

void DuiTaskManager::ReleaseTaskList(TaskList* tasks)
{
    for (IBaseTask* task : *tasks) {
        task->NotifyResult(this, DuiLoom::TASK_DROPPED);
        task->Release();
    }
    tasks->clear();
}

void DuiTaskManager::SetUIWindowResolver(UIWindowResolver resolver)
{
    Lock();
    m_uiWindow = std::move(resolver);
    Unlock();
}

LRESULT DuiTaskManager::RunHandedOverTask(WPARAM wParam, LPARAM lParam)
{
    auto* task = reinterpret_cast<IBaseTask*>(wParam);
    auto* queue = reinterpret_cast<DuiTaskManager*>(lParam);
    if (!task || !queue)
        return 0;
    BOOL result = task->Run(queue);
    task->NotifyResult(queue, result ? DuiLoom::TASK_RAN_TRUE : DuiLoom::TASK_RAN_FALSE);
    return result;
}

DWORD WINAPI DuiTaskManager::ThreadEntry(LPVOID queue)
{
    return static_cast<DuiTaskManager*>(queue)->WorkerLoop();
}

unsigned DuiTaskManager::WorkerLoop()
{
    for (;;) {
        WaitForSingleObject(m_wakeEvent, INFINITE);
        if (m_stop)
            return 0;
        // The event is auto-reset: empty the queue before waiting again.
        while (IBaseTask* task = PopTask()) {
            RunTask(task);
            if (m_stop)
                return 0;
        }
    }
}

void DuiTaskManager::RunTask(IBaseTask* task)
{
    if (task->IsRunOnUIThread()) {
        HandToUIThread(task);
    } else {
        BOOL result = task->Run(this);
        task->NotifyResult(this, result ? DuiLoom::TASK_RAN_TRUE : DuiLoom::TASK_RAN_FALSE);
    }
    task->Release();
}

// Without a window the task is dropped silently: neither run nor told.
void DuiTaskManager::HandToUIThread(IBaseTask* task)
{
    Lock();
    UIWindowResolver resolver = m_uiWindow;
    Unlock();
    HWND target = resolver ? resolver() : nullptr;
    if (target)
        SendMessageW(target, WM_DUI_RUNTASK, reinterpret_cast<WPARAM>(task), reinterpret_cast<LPARAM>(this));
}
