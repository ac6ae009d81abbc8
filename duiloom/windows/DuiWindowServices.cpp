/*
 * Hands callers of Get() the object passed to Install(), or else a default object that is built on
 * the first call. The base methods are that default's behaviour, so a subclass overrides what it
 * can serve, and the rest report failure or do nothing.
 */
#include "DuiWindowServices.h"

#include "DlgBase.h"
#include "DlgSkin.h"
#include "DuiSystem.h"
#include "WndShadow.h"

CDuiWindowServices::~CDuiWindowServices()
{
    // Only the installed object clears the pointer: services already replaced by others, or the
    // defaults, leave the current ones in place when they go.
    if (s_pInstalled == this) s_pInstalled = nullptr;
}

CControlBase* CDuiWindowServices::CreateControlByTag(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    return DuiSystem::CreateControlByTag(lpszTag, hWnd, pParent);
}

void CDuiWindowServices::BroadcastDuiTimer(UINT, const CString&) {}

BOOL CDuiWindowServices::QueryWindowBackground(int*, int*, COLORREF*, CString*) { return FALSE; }

BOOL CDuiWindowServices::StoreWindowBackground(int, int, COLORREF, const CString&) { return FALSE; }

BOOL CDuiWindowServices::MarkStoredBackground(int) { return FALSE; }

void CDuiWindowServices::RefreshWindowBackgrounds() {}

CDlgBase* CDuiWindowServices::GetMainDialog() { return nullptr; }

void CDuiWindowServices::AttachShadow(CDlgBase* pDialog)
{
    if (pDialog != nullptr) pDialog->GetShadowWindow().AttachToDialog(*pDialog);
}

void CDuiWindowServices::OpenSkinChooser(CDlgBase* pDialog, const CRect& rcScreen, const CString& strXmlFile)
{
    CDlgSkin::Open(pDialog, rcScreen, strXmlFile);
}

void CDuiWindowServices::OpenTrayMenu(CDlgBase*, const CString&, CPoint, CDuiHandler*) {}

CDuiWindowServices* CDuiWindowServices::Get()
{
    static CDuiWindowServices s_defaults;
    return s_pInstalled != nullptr ? s_pInstalled : &s_defaults;
}

void CDuiWindowServices::Install(CDuiWindowServices* pServices) { s_pInstalled = pServices; }
