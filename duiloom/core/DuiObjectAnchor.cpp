/*
 * Building an anchor climbs from the object through its parents to the dialog or popup at the top
 * and notes that root and its window handle. Resolve later compares the stored pointers with what
 * the dialog list and the window map answer, and itself dereferences neither of them.
 */
#include "DuiObjectAnchor.h"

#include "ControlBase.h"
#include "DuiSystem.h"
#include "IDuiDialogWindow.h"
#include "IDuiPopupWindow.h"

namespace {

BOOL IsWindowRoot(CDuiObject* pObject) { return pObject->IsClass(IDuiDialogWindow::kTag) || pObject->IsClass(IDuiPopupWindow::kTag); }

HWND WindowOf(CDuiObject* pRoot)
{
    auto* pWnd = dynamic_cast<CWnd*>(pRoot);
    return pWnd != nullptr ? pWnd->GetSafeHwnd() : nullptr;
}

}  // namespace

DuiObjectAnchor::DuiObjectAnchor(CDuiObject* pObject) : m_pObject(pObject)
{
    // A climb that ends without meeting a dialog or popup leaves the root and handle null; Resolve
    // can then answer the object only if it is a listed dialog.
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
    // The match shows a live window object at the root's address, so WindowHolds below is handed a
    // root that exists.
    if (pRoot == nullptr || pRoot != m_pRoot) return nullptr;
    return (m_pObject == m_pRoot || RootStillHoldsObject()) ? m_pObject : nullptr;
}

BOOL DuiObjectAnchor::IsListedDialog() const
{
    if (!DuiSystem::HasInstance()) return FALSE;
    DuiSystem* pSystem = DuiSystem::GetInstance();
    for (int i = 0; i < pSystem->GetDuiDialogCount(); ++i) {
        if (pSystem->GetWindowFactory().GetDialogObject(pSystem->GetDuiDialogAt(i)) == m_pObject) return TRUE;
    }
    return FALSE;
}

BOOL DuiObjectAnchor::RootStillHoldsObject() const
{
    return DuiSystem::HasInstance() && DuiSystem::GetInstance()->GetWindowFactory().WindowHolds(m_pRoot, m_pObject);
}
