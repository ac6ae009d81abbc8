/*
 * Supplies a task's defaults, a Run that fails and a NotifyResult that does nothing, and its
 * counted deletion.
 */
#include "IBaseTask.h"

namespace DuiLoom {

BOOL IBaseTask::Run(DuiTaskManager*)
{
    return FALSE;
}

void IBaseTask::NotifyResult(DuiTaskManager*, int)
{
}

LONG IBaseTask::Release()
{
    LONG remaining = InterlockedDecrement(&m_refCount);
    // The count starts at 0, so a Release without any AddRef reaches -1 and deletes too.
    if (remaining <= 0) {
        delete this;
        return 0;
    }
    return remaining;
}

}  // namespace DuiLoom
