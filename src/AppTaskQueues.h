// The program's four task queues beside the framework's own. Nothing starts them or posts to
// them today; they stay empty and keep the start-up and exit order complete.
#pragma once

#include "DuiTaskManager.h"
#include "ScCommonActionTask.h"
#include "ScNotifyActionTask.h"

class AppTaskQueues {
public:
    void StartTaskQueues();
    // To the third queue, run on its worker.
    void PostCommonActionTask(CScCommonActionTask::Action action);
    // To the first or the second queue, run on the UI thread.
    void PostNotifyActionTask1(CScNotifyActionTask::Action action, const char* text);
    void PostNotifyActionTask2(CScNotifyActionTask::Action action, const char* text);

    DuiTaskManager& Queue(int index) { return m_queues[index]; }

private:
    static void Post(DuiTaskManager& queue, DuiLoom::IBaseTask* task);

    DuiTaskManager m_queues[4];  // built in order, destroyed in reverse
};
