#include "ThreadState.h"

AfxThreadState& AfxGetThreadState()
{
    // Plain data only: a thread-local object with a destructor would need
    // per-thread clean-up registration, which nothing here needs.
    static thread_local AfxThreadState state;
    return state;
}
