/*
 * Fallback services and the switch between them and the installed ones. Get reads the installed
 * pointer at each call, so Install takes effect from the next call on.
 */
#include "DuiControlServices.h"

#include <shellapi.h>

CDuiControlServices::~CDuiControlServices()
{
    // Destroying an object that is not the installed one, such as s_defaults at exit, leaves the
    // installed services in place.
    if (s_pInstalled == this) s_pInstalled = nullptr;
}

LRESULT CDuiControlServices::BroadcastDuiMessage(UINT, const CString&, UINT, WPARAM, LPARAM) { return 0; }

void CDuiControlServices::QueueActionTask(UINT, UINT, WPARAM, LPARAM, const CString&, const CString&, CDuiObject*) {}

void CDuiControlServices::OpenDialogFromXml(const CString&, CDuiObject*) {}

HWND CDuiControlServices::FindDialogWindow(const CString&) { return nullptr; }

void CDuiControlServices::OpenMenu(const DuiMenuRequest&) {}

void CDuiControlServices::OpenLink(const CString& strLink)
{
    ::ShellExecuteW(nullptr, L"open", strLink, nullptr, nullptr, SW_SHOWNORMAL);
}

// FALSE tells the caller that no program was started.
BOOL CDuiControlServices::ExecuteProcess(const CString&, const CString&, BOOL, BOOL) { return FALSE; }

CDuiControlServices* CDuiControlServices::Get()
{
    static CDuiControlServices s_defaults;
    return s_pInstalled != nullptr ? s_pInstalled : &s_defaults;
}

void CDuiControlServices::Install(CDuiControlServices* pServices) { s_pInstalled = pServices; }
