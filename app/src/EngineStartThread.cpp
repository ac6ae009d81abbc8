/*
 * Starts the download engine on a background thread, one run at a time, and hands back the result
 * after joining it.
 */
#include "EngineStartThread.h"

#include "FirewallAuthorization.h"
#include "VexanorStart.h"

CEngineStartThread::~CEngineStartThread() { Wait(); }

void CEngineStartThread::Begin(CDownManager& downManager)
{
    // Assigning to a std::thread that is still joinable would end the program.
    Wait();
    m_bStarted = FALSE;
    m_thread = std::thread([this, &downManager] {
        AuthorizeDownloadEngine(L"Brasko Software Download");  // a refusal leaves downloads to the user's firewall
        const CString strFolder = SettleDownloadFolder();
        m_bStarted = StartDownloadEngine(downManager, strFolder);
    });
}

BOOL CEngineStartThread::Wait()
{
    if (m_thread.joinable()) m_thread.join();
    return m_bStarted;
}
