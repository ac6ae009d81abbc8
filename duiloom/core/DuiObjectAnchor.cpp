#include "DuiObjectAnchor.h"

#include <vector>

#include "ControlBase.h"
#include "DlgBase.h"
#include "DlgPopup.h"
#include "DuiSystem.h"

namespace {

BOOL IsWindowRoot(CDuiObject* pObject) { return pObject->IsClass(L"dlg") || pObject->IsClass(L"popup"); }

HWND WindowOf(CDuiObject* pRoot)
{
    auto* pWnd = dynamic_cast<CWnd*>(pRoot);
    return pWnd != nullptr ? pWnd->GetSafeHwnd() : nullptr;
}

// Pointer comparisons only: nothing below is called on the object being looked for.
BOOL TreeHolds(const std::vector<CControlBase*>& vecControls, const CDuiObject* pObject)
{
    for (CControlBase* pControl : vecControls) {
        if (static_cast<const CDuiObject*>(pControl) == pObject) return TRUE;
        if (TreeHolds(pControl->GetControls(), pObject) || TreeHolds(pControl->GetAreaControls(), pObject)) return TRUE;
    }
    return FALSE;
}

}  // namespace

DuiObjectAnchor::DuiObjectAnchor(CDuiObject* pObject) : m_pObject(pObject)
{
    for (CDuiObject* pWalk = pObject; pWalk != nullptr;) {
        if (IsWindowRoot(pWalk)) {
            m_pRoot = pWalk;
            m_hRootWnd = WindowOf(pWalk);
            return;
        }
        CControlBase* pControl = AsControl(pWalk);
        pWalk = pControl != nullptr ? pControl->GetParent() : nullptr;
    }
}

CDuiObject* DuiObjectAnchor::Resolve() const
{
    if (m_pObject == nullptr) return nullptr;
    if (IsListedDialog()) return m_pObject;
    if (m_hRootWnd == nullptr || !::IsWindow(m_hRootWnd)) return nullptr;
    // The window map answers only for live window objects; a handle reused by a window of
    // another object answers that other object.
    auto* pRoot = dynamic_cast<CDuiObject*>(CWnd::FromHandlePermanent(m_hRootWnd));
    if (pRoot == nullptr || pRoot != m_pRoot) return nullptr;
    return (m_pObject == m_pRoot || RootStillHoldsObject()) ? m_pObject : nullptr;
}

BOOL DuiObjectAnchor::IsListedDialog() const
{
    if (!DuiSystem::HasInstance()) return FALSE;
    DuiSystem* pSystem = DuiSystem::GetInstance();
    for (int i = 0; i < pSystem->GetDuiDialogCount(); ++i) {
        if (static_cast<CDuiObject*>(pSystem->GetDuiDialogAt(i)) == m_pObject) return TRUE;
    }
    return FALSE;
}

BOOL DuiObjectAnchor::RootStillHoldsObject() const
{
    if (auto* pDlg = dynamic_cast<CDlgBase*>(m_pRoot)) {
        return TreeHolds(pDlg->GetBodyControls(), m_pObject) || TreeHolds(pDlg->GetBodyBackgrounds(), m_pObject) ||
               TreeHolds(pDlg->GetBaseControls(), m_pObject) || TreeHolds(pDlg->GetBaseBackgrounds(), m_pObject);
    }
    if (auto* pPopup = dynamic_cast<CDlgPopup*>(m_pRoot)) {
        return TreeHolds(pPopup->GetControls(), m_pObject) || TreeHolds(pPopup->GetBackgroundControls(), m_pObject);
    }
    return FALSE;
}
