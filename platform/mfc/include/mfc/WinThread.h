// CWinThread: a thread of the program, and AfxBeginThread for worker threads.
#pragma once

#include <windows.h>

#include "mfc/CmdTarget.h"

class CWnd;
class CWinApp;

typedef UINT(AFX_CDECL* AFX_THREADPROC)(LPVOID);

class CWinThread : public CCmdTarget {
    DECLARE_DYNAMIC(CWinThread)
public:
    CWinThread() = default;
    CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam);
    ~CWinThread() override;  // closes m_hThread

    CWnd* m_pMainWnd = nullptr;    // not owned
    CWnd* m_pActiveWnd = nullptr;  // not owned
    // When TRUE the object deletes itself as its thread ends; set it FALSE
    // (on a CREATE_SUSPENDED thread, before resuming) to keep using the object.
    BOOL m_bAutoDelete = TRUE;
    HANDLE m_hThread = nullptr;  // owned
    DWORD m_nThreadID = 0;
    LPVOID m_pThreadParams = nullptr;
    AFX_THREADPROC m_pfnThreadProc = nullptr;
    MSG m_msgCur = {};

    operator HANDLE() const { return m_hThread; }

    // Starts the thread: the worker procedure when there is one, else
    // InitInstance followed by Run.
    BOOL CreateThread(DWORD dwCreateFlags = 0, UINT nStackSize = 0, LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
    int GetThreadPriority() { return ::GetThreadPriority(m_hThread); }
    BOOL SetThreadPriority(int nPriority) { return ::SetThreadPriority(m_hThread, nPriority); }
    DWORD SuspendThread() { return ::SuspendThread(m_hThread); }
    DWORD ResumeThread() { return ::ResumeThread(m_hThread); }
    BOOL PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam)
    {
        return ::PostThreadMessageW(m_nThreadID, message, wParam, lParam);
    }

    virtual BOOL InitInstance();
    virtual int ExitInstance();  // answers the WM_QUIT code
    virtual int Run();           // message loop until WM_QUIT, then ExitInstance
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    virtual BOOL PumpMessage();
    virtual BOOL OnIdle(LONG lCount);
    virtual CWnd* GetMainWnd();
    virtual void Delete();  // deletes the object when m_bAutoDelete is set
};

// Starts pfnThreadProc(pParam) on a new thread; CREATE_SUSPENDED in
// dwCreateFlags leaves it suspended until ResumeThread.
CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority = THREAD_PRIORITY_NORMAL,
                           UINT nStackSize = 0, DWORD dwCreateFlags = 0,
                           LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
// Ends the calling AfxBeginThread thread at once (deleting its object when bDelete and auto-delete).
void AfxEndThread(UINT nExitCode, BOOL bDelete = TRUE);

// The CWinThread of the calling thread: the worker's object, the application
// on the thread that built it, else null.
CWinThread* AfxGetThread();
CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE hInstResource);

// The pre-translation of the calling thread's loops: its CWinThread's
// PreTranslateMessage, else the walk from the message's window.
BOOL AfxPreTranslateMessage(MSG* pMsg);
// Pumps one message of the calling thread; FALSE on WM_QUIT.
BOOL AfxPumpMessage();
