/*
 * Holds the steps shared by the message loops and counts their nesting per thread.
 */
#include "MessageLoop.h"

#include "ThreadState.h"
#include "mfc/WinThread.h"
#include "mfc/Wnd.h"

namespace {

const UINT kSysTimer = 0x0118;  // the caret blink timer, not worth idle work

}  // namespace

AfxMessageLoopScope::AfxMessageLoopScope()
{
    ++AfxGetThreadState().nLoopDepth;
}

AfxMessageLoopScope::~AfxMessageLoopScope()
{
    --AfxGetThreadState().nLoopDepth;
}

void AfxIdleCleanup()
{
    // Inside a modal dialog opened from the main loop the depth is 2, so wrappers held by the
    // waiting handler survive.
    if (AfxGetThreadState().nLoopDepth == 1)
        AfxDeleteTempMaps();
}

BOOL AfxPumpOneMessage(MSG& msg)
{
    if (!::GetMessageW(&msg, nullptr, 0, 0))
        return FALSE;
    if (!AfxPreTranslateMessage(&msg)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return TRUE;
}

BOOL AfxIsIdleMessage(const MSG& msg)
{
    return msg.message != WM_PAINT && msg.message != kSysTimer;
}
