/*
 * Ties a handler to the objects bound to it and lets it reach controls by name or ID. Handler and
 * objects hold raw pointers to each other, so the destructor clears the back pointers and
 * ForgetObject takes an object off the list. Lookups start at m_pDuiObject and go through the
 * functions in s_lookup; the setters do nothing when no suitable control is found.
 */
#include "DuiHandler.h"

#include <algorithm>

#include "ControlBase.h"
#include "ControlBaseFont.h"
#include "DuiObject.h"

CDuiHandler::~CDuiHandler()
{
    for (CDuiObject* pDuiObject : m_vecBoundObjects) {
        // An object bound to another handler since then keeps that binding.
        if (pDuiObject->m_pDuiHandler == this) pDuiObject->m_pDuiHandler = nullptr;
    }
}

void CDuiHandler::OnInit() {}

LRESULT CDuiHandler::OnDuiMessage(UINT, const CString&, UINT, WPARAM, LPARAM) { return 0; }

void CDuiHandler::OnTimer(UINT, const CString&) {}

void CDuiHandler::RememberObject(CDuiObject* pDuiObject)
{
    if (std::find(m_vecBoundObjects.begin(), m_vecBoundObjects.end(), pDuiObject) == m_vecBoundObjects.end()) {
        m_vecBoundObjects.push_back(pDuiObject);
    }
}

// Must run before a listed object is deleted, as the destructor dereferences every entry.
void CDuiHandler::ForgetObject(CDuiObject* pDuiObject)
{
    m_vecBoundObjects.erase(std::remove(m_vecBoundObjects.begin(), m_vecBoundObjects.end(), pDuiObject),
                            m_vecBoundObjects.end());
    if (m_pDuiObject == pDuiObject) m_pDuiObject = nullptr;
}

void CDuiHandler::SetControlLookup(const DuiControlLookup& lookup)
{
    // A null entry puts the built-in search back, so passing an empty lookup undoes an earlier
    // replacement.
    s_lookup.pfnByName = lookup.pfnByName != nullptr ? lookup.pfnByName : &CDuiHandler::FindInControlByName;
    s_lookup.pfnById = lookup.pfnById != nullptr ? lookup.pfnById : &CDuiHandler::FindInControlById;
}

CControlBase* CDuiHandler::FindInControlByName(CDuiObject* pObject, const CString& strName)
{
    // The cast gives null for a null object too, so a handler bound to nothing finds nothing.
    auto* pControl = dynamic_cast<CControlBase*>(pObject);
    if (pControl == nullptr) return nullptr;
    // The object itself is tried first, so a handler bound directly to a control can find it.
    if (pControl->GetName() == strName) return pControl;
    return pControl->GetControl(strName);
}

CControlBase* CDuiHandler::FindInControlById(CDuiObject* pObject, UINT uID)
{
    auto* pControl = dynamic_cast<CControlBase*>(pObject);
    if (pControl == nullptr) return nullptr;
    if (pControl->GetID() == uID) return pControl;
    return pControl->GetControl(uID);
}

CControlBase* CDuiHandler::GetControl(const CString& strName) { return s_lookup.pfnByName(m_pDuiObject, strName); }

CControlBase* CDuiHandler::GetControl(UINT uID) { return s_lookup.pfnById(m_pDuiObject, uID); }

CDlgBase* CDuiHandler::GetControlDialog(UINT uID)
{
    CControlBase* pControl = GetControl(uID);
    return pControl != nullptr ? pControl->GetParentDialog(TRUE) : nullptr;
}

void CDuiHandler::SetVisible(const CString& strName, BOOL bVisible)
{
    if (CControlBase* pControl = GetControl(strName)) pControl->SetVisible(bVisible);
}

void CDuiHandler::SetDisable(const CString& strName, BOOL bDisable)
{
    if (CControlBase* pControl = GetControl(strName)) pControl->SetDisable(bDisable);
}

void CDuiHandler::SetTitle(const CString& strName, const CString& strTitle)
{
    // Not every control carries a title; a plain control must not be taken for one.
    if (auto* pControl = dynamic_cast<CControlBaseFont*>(GetControl(strName))) pControl->SetTitle(strTitle);
}

CString CDuiHandler::GetTitle(const CString& strName)
{
    auto* pControl = dynamic_cast<CControlBaseFont*>(GetControl(strName));
    return pControl != nullptr ? pControl->GetTitle() : CString();
}
