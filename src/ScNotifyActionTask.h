// A queued call of one function with a text kept from when the task was made.
#pragma once

#include <string>

#include "IBaseTask.h"

class CScNotifyActionTask : public DuiLoom::IBaseTask {
public:
    using Action = void (*)(std::string text);
    CScNotifyActionTask(Action action, const char* text) : IBaseTask(2), m_action(action), m_text(text ? text : "") {}
    BOOL Run(DuiTaskManager* queue) override;

private:
    Action m_action;
    std::string m_text;
};
