// A queued call of one function on a queue's worker thread.
#pragma once

#include "IBaseTask.h"

class CScCommonActionTask : public DuiLoom::IBaseTask {
public:
    using Action = void (*)(CScCommonActionTask* task);
    explicit CScCommonActionTask(Action action) : IBaseTask(2), m_action(action) {}
    BOOL Run(DuiTaskManager* queue) override;

private:
    Action m_action;
};
