#include "DuiWindowServices.h"

#include "DuiSystem.h"

CDuiWindowServices::~CDuiWindowServices()
{
    if (s_pInstalled == this) s_pInstalled = nullptr;
}

CControlBase* CDuiWindowServices::CreateControlByTag(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    if (lpszTag == nullptr || !DuiSystem::HasInstance()) return nullptr;
    // Registration order decides: the first record whose creator answers makes the control.
    for (DuiControlFactory* pFactory : *DuiSystem::GetInstance()->GetControlFactoryList()) {
        if (pFactory == nullptr || pFactory->pfnCreate == nullptr) continue;
        if (CControlBase* pControl = pFactory->pfnCreate(lpszTag, hWnd, pParent)) return pControl;
    }
    return nullptr;
}

void CDuiWindowServices::BroadcastDuiTimer(UINT, const CString&) {}

BOOL CDuiWindowServices::QueryWindowBackground(int*, int*, COLORREF*, CString*) { return FALSE; }

BOOL CDuiWindowServices::StoreWindowBackground(int, int, COLORREF, const CString&) { return FALSE; }

void CDuiWindowServices::RefreshWindowBackgrounds() {}

CDlgBase* CDuiWindowServices::GetMainDialog() { return nullptr; }

void CDuiWindowServices::AttachShadow(CDlgBase*) {}

void CDuiWindowServices::OpenSkinChooser(CDlgBase*, const CRect&, const CString&) {}

void CDuiWindowServices::OpenTrayMenu(CDlgBase*, const CString&, CPoint, CDuiHandler*) {}

CDuiWindowServices* CDuiWindowServices::Get()
{
    static CDuiWindowServices s_defaults;
    return s_pInstalled != nullptr ? s_pInstalled : &s_defaults;
}

void CDuiWindowServices::Install(CDuiWindowServices* pServices) { s_pInstalled = pServices; }
