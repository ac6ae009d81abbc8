#include "DownManager.h"

#include "AppLog.h"

CDownManager::CDownManager() { SoftLib::SetDownloadEventCallback(&CDownManager::DownloadEventCallback); }

CDownManager::~CDownManager() = default;

int CDownManager::Init()
{
    // No engine library is delivered yet: this is the "cannot load xldl.dll" road.
    m_bEngine = FALSE;
    return 0;
}

void CDownManager::Uninit()
{
    ++m_nUninits;
    m_bEngine = FALSE;
}

void CDownManager::SetSavePath(const char* oemFolder)
{
    // Before an engine exists the folder changes nothing: start-up hands it over again.
    if (!m_bEngine) return;
    m_strSavePath = oemFolder ? oemFolder : "";
}

int __stdcall CDownManager::DownloadEventCallback(const DownloadEvent* event)
{
    if (event == nullptr) return 0;
    VX_TRACE("DownManager", 1, "download notice %d for %d", event->type, event->softId);
    return 1;
}
