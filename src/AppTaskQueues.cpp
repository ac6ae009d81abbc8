/*
 * Wraps callbacks as tasks and hands them to worker queues, where Run calls them if they are set.
 * Post adds each task under the queue's lock.
 */
#include "AppTaskQueues.h"

BOOL CScCommonActionTask::Run(DuiTaskManager*)
{
    if (m_action) m_action(this);
    return TRUE;
}

BOOL CScNotifyActionTask::Run(DuiTaskManager*)
{
    if (m_action) m_action(m_text);
    return TRUE;
}

void AppTaskQueues::StartTaskQueues()
{
    for (DuiTaskManager& queue : m_queues) queue.StartThread(0);
}

void AppTaskQueues::PostCommonActionTask(CScCommonActionTask::Action action)
{
    Post(m_queues[2], new CScCommonActionTask(action));
}

void AppTaskQueues::PostNotifyActionTask1(CScNotifyActionTask::Action action, const char* text)
{
    auto* task = new CScNotifyActionTask(action, text);
    // Marked before Post, because a running worker may take the task as soon as it is added.
    task->SetRunOnUIThread(TRUE);
    Post(m_queues[0], task);
}

void AppTaskQueues::PostNotifyActionTask2(CScNotifyActionTask::Action action, const char* text)
{
    auto* task = new CScNotifyActionTask(action, text);
    task->SetRunOnUIThread(TRUE);
    Post(m_queues[1], task);
}

void AppTaskQueues::Post(DuiTaskManager& queue, DuiLoom::IBaseTask* task)
{
    queue.Lock();
    queue.AddTask(task);
    queue.Unlock();
    // Without a running thread the task just stays queued.
    if (queue.IsThreadRunning()) queue.Signal();
}
