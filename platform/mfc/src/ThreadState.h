// Per-thread state of the class library: what the window procedure is handling,
// the window being created, the nesting of message loops and the worker object.
#pragma once

#include <windows.h>

class CWnd;
class CWinThread;

struct AfxThreadState {
    MSG lastSent;                // message being handled by AfxWndProc (CWnd::Default)
    MSG msgCur;                  // last message pumped on a thread without a CWinThread
    CWnd* pWndInit;              // object the next created window is attached to
    HHOOK hHookCbt;              // creation hook, installed only around window creation
    int nLoopDepth;              // nested message loops running on this thread
    CWinThread* pCurrentThread;  // the worker's object on an AfxBeginThread thread
};

AfxThreadState& AfxGetThreadState();
