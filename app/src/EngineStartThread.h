// Prepares the download engine on a thread of its own while the main window's skin is read:
// the firewall entry for its companion, the download folder, then the engine itself, which
// starts the companion program and takes longer than anything else before the first window.
// The steps keep their order on the thread, and start-up waits for them before the main
// handler makes the pages and before the main window is shown. What runs meanwhile on the UI
// thread (the function library's start, reading the skin, building the hidden window's
// controls) writes nothing to the program's log and shows nothing, so what a user or the log
// sees comes in the same order as from one thread.
#pragma once

#include <afxwin.h>

#include <thread>

class CDownManager;

class CEngineStartThread {
public:
    CEngineStartThread() = default;
    ~CEngineStartThread();  // waits
    CEngineStartThread(const CEngineStartThread&) = delete;
    CEngineStartThread& operator=(const CEngineStartThread&) = delete;

    // Runs the steps on the thread.
    void Begin(CDownManager& downManager);
    // Every step has ended; answers StartDownloadEngine's result (FALSE when nothing was begun).
    BOOL Wait();

private:
    std::thread m_thread;
    BOOL m_bStarted = FALSE;  // written by the thread, read after the join
};
