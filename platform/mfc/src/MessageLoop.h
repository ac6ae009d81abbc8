// Pieces shared by the message loops of CWnd::RunModalLoop and CWinThread::Run.
#pragma once

#include <windows.h>

// Marks a message loop running on this thread. Temporary wrappers are freed
// only at the idle time of the outermost loop: a nested loop (a modal dialog
// opened by a handler) must not free wrappers the handler below still holds.
class AfxMessageLoopScope {
public:
    AfxMessageLoopScope();
    ~AfxMessageLoopScope();
    AfxMessageLoopScope(const AfxMessageLoopScope&) = delete;
    AfxMessageLoopScope& operator=(const AfxMessageLoopScope&) = delete;
};

// Idle work of a loop: frees the thread's temporary wrappers when allowed.
void AfxIdleCleanup();

// Waits for one message, offers it to the pre-translation walk, then translates
// and dispatches it (thread timers without a window reach their TIMERPROC this
// way). FALSE when the message is WM_QUIT.
BOOL AfxPumpOneMessage(MSG& msg);

// Whether a message may be followed by idle work (paints and caret blinks are not).
BOOL AfxIsIdleMessage(const MSG& msg);
