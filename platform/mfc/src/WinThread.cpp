/*
 * Starts, runs and ends threads, and answers which thread, application and main window the calling
 * code belongs to. A new thread enters at ThreadEntry, which records its object in the thread
 * state, runs either the thread function or InitInstance and Run, and then cleans up in
 * FinishThread. The application object is not recorded there; AfxGetThread finds it through g_pApp
 * and its thread id.
 */
#include "mfc/WinThread.h"

#include <process.h>

#include "AppState.h"
#include "MessageLoop.h"
#include "ThreadState.h"
#include "mfc/WinApp.h"
#include "mfc/Wnd.h"

namespace {

CWinApp* g_pApp = nullptr;           // the single application object, not owned
HINSTANCE g_hResource = nullptr;     // AfxSetResourceHandle's module, if any

// Runs on the new thread until its work is done; the object is gone afterwards
// when it deletes itself.
UINT RunThread(CWinThread* pThread)
{
    // With a thread function, InitInstance, Run and ExitInstance are not called at all.
    if (pThread->m_pfnThreadProc != nullptr)
        return pThread->m_pfnThreadProc(pThread->m_pThreadParams);
    // Run calls ExitInstance itself when its loop ends, so it is called here only after a failed
    // InitInstance.
    return pThread->InitInstance() ? static_cast<UINT>(pThread->Run())
                                   : static_cast<UINT>(pThread->ExitInstance());
}

void FinishThread(CWinThread* pThread, BOOL bDelete)
{
    // Worker threads have no idle time: their temporary wrappers go now.
    AfxDeleteTempMaps();
    // Cleared before the object may be deleted, so that AfxGetThread cannot hand out a dead
    // pointer on this thread.
    AfxGetThreadState().pCurrentThread = nullptr;
    if (bDelete)
        pThread->Delete();
}

unsigned __stdcall ThreadEntry(void* pParam)
{
    auto* pThread = static_cast<CWinThread*>(pParam);
    AfxGetThreadState().pCurrentThread = pThread;
    // The result is held in a local, since pThread must not be touched after FinishThread.
    UINT nResult = RunThread(pThread);
    FinishThread(pThread, TRUE);
    return nResult;
}

}  // namespace

void AfxSetApp(CWinApp* pApp)
{
    g_pApp = pApp;
}

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

CWinThread::CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam)
    : m_pThreadParams(pParam), m_pfnThreadProc(pfnThreadProc)
{
}

// Closing the handle does not stop the thread.
CWinThread::~CWinThread()
{
    if (m_hThread != nullptr)
        ::CloseHandle(m_hThread);
}

BOOL CWinThread::CreateThread(DWORD dwCreateFlags, UINT nStackSize, LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
    // Always made suspended: the fields must be set before the thread can run and end.
    unsigned threadId = 0;
    uintptr_t handle = _beginthreadex(lpSecurityAttrs, nStackSize, ThreadEntry, this,
                                      dwCreateFlags | CREATE_SUSPENDED, &threadId);
    if (handle == 0)
        return FALSE;
    m_hThread = reinterpret_cast<HANDLE>(handle);
    m_nThreadID = threadId;
    // A caller that asked for a suspended thread resumes it itself.
    if (!(dwCreateFlags & CREATE_SUSPENDED))
        ::ResumeThread(m_hThread);  // from here on the object may already be gone
    return TRUE;
}

BOOL CWinThread::InitInstance()
{
    // A thread object with neither a function nor an override of this ends at once through
    // ExitInstance.
    return FALSE;
}

int CWinThread::ExitInstance()
{
    return static_cast<int>(m_msgCur.wParam);
}

int CWinThread::Run()
{
    AfxMessageLoopScope loop;
    BOOL bIdle = TRUE;
    LONG lIdleCount = 0;
    for (;;) {
        // OnIdle is called with 0, 1, 2 and so on while the queue is empty and it asks for more.
        // The base version declines at once, so it runs once per quiet period.
        while (bIdle && !::PeekMessageW(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!OnIdle(lIdleCount++))
                bIdle = FALSE;
        }
        do {
            if (!PumpMessage())
                return ExitInstance();
            // Has to be tested before the next peek, which overwrites m_msgCur. The count restarts
            // at 0 because the base OnIdle cleans up only for 0.
            if (AfxIsIdleMessage(m_msgCur)) {
                bIdle = TRUE;
                lIdleCount = 0;
            }
        } while (::PeekMessageW(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE));
    }
}

BOOL CWinThread::PreTranslateMessage(MSG* pMsg)
{
    return CWnd::WalkPreTranslateTree(nullptr, pMsg);
}

BOOL CWinThread::PumpMessage()
{
    return AfxPumpOneMessage(m_msgCur);
}

BOOL CWinThread::OnIdle(LONG lCount)
{
    if (lCount == 0)
        AfxIdleCleanup();
    return FALSE;
}

CWnd* CWinThread::GetMainWnd()
{
    return m_pActiveWnd != nullptr ? m_pActiveWnd : m_pMainWnd;
}

// With m_bAutoDelete off the creator keeps the object and deletes it; otherwise it must come from
// new.
void CWinThread::Delete()
{
    if (m_bAutoDelete)
        delete this;
}

CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority, UINT nStackSize,
                           DWORD dwCreateFlags, LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
    auto* pThread = new CWinThread(pfnThreadProc, pParam);
    // Held suspended so that the priority is set before the thread can run, and end, and delete
    // its object.
    if (!pThread->CreateThread(dwCreateFlags | CREATE_SUSPENDED, nStackSize, lpSecurityAttrs)) {
        delete pThread;
        return nullptr;
    }
    pThread->SetThreadPriority(nPriority);
    // Once resumed, the object may delete itself at any time. A caller that needs the pointer
    // later starts suspended and turns m_bAutoDelete off before resuming.
    if (!(dwCreateFlags & CREATE_SUSPENDED))
        ::ResumeThread(pThread->m_hThread);
    return pThread;
}

void AfxEndThread(UINT nExitCode, BOOL bDelete)
{
    // ThreadEntry never gets control back after _endthreadex, so its clean-up is done here.
    // Destructors of locals further up the stack do not run.
    CWinThread* pThread = AfxGetThreadState().pCurrentThread;
    if (pThread != nullptr)
        FinishThread(pThread, bDelete);
    _endthreadex(nExitCode);
}

CWinThread* AfxGetThread()
{
    CWinThread* pThread = AfxGetThreadState().pCurrentThread;
    if (pThread != nullptr)
        return pThread;
    if (g_pApp != nullptr && g_pApp->m_nThreadID == ::GetCurrentThreadId())
        return g_pApp;
    // Threads started by other means have no object; callers must expect null.
    return nullptr;
}

CWinApp* AfxGetApp()
{
    return g_pApp;
}

CWnd* AfxGetMainWnd()
{
    CWinThread* pThread = AfxGetThread();
    return pThread != nullptr ? pThread->GetMainWnd() : nullptr;
}

HINSTANCE AfxGetInstanceHandle()
{
    if (g_pApp != nullptr && g_pApp->m_hInstance != nullptr)
        return g_pApp->m_hInstance;
    return ::GetModuleHandleW(nullptr);
}

HINSTANCE AfxGetResourceHandle()
{
    return g_hResource != nullptr ? g_hResource : AfxGetInstanceHandle();
}

void AfxSetResourceHandle(HINSTANCE hInstResource)
{
    g_hResource = hInstResource;
}

BOOL AfxPreTranslateMessage(MSG* pMsg)
{
    CWinThread* pThread = AfxGetThread();
    if (pThread != nullptr)
        return pThread->PreTranslateMessage(pMsg);
    return CWnd::WalkPreTranslateTree(nullptr, pMsg);
}

BOOL AfxPumpMessage()
{
    CWinThread* pThread = AfxGetThread();
    if (pThread != nullptr)
        return pThread->PumpMessage();
    // Without a thread object to hold the message, the per-thread state supplies the storage.
    return AfxPumpOneMessage(AfxGetThreadState().msgCur);
}
