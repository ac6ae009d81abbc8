// CDuiMenu: the choice of a row, closing (by a choice, by deactivation, by keys), the
// bookkeeping between a menu, the row that opened it and its opener, and the keyboard.
#include "DuiMenu.h"

#include "DlgBase.h"
#include "DuiControlServices.h"
#include "DuiEvent.h"
#include "MenuItem.h"

namespace {


}  // namespace

CDuiMenu* CDuiMenu::GetParentMenu() const { return FindMenuAbove(m_pParentObject); }

CMenuItem* CDuiMenu::ParentRow() const
{
    return (m_pParentObject != nullptr && m_pParentObject->IsClass(CMenuItem::GetControlTag())) ? dynamic_cast<CMenuItem*>(m_pParentObject)
                                                                               : nullptr;
}

// ---- The choice ---------------------------------------------------------------------------------

LRESULT CDuiMenu::OnControlMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg != DUIMSG_CLICK && uMsg != DUIMSG_CHECKCHANGE) return 0;
    CControlBase* pControl = GetControlById(uID);
    BOOL bOpensSubMenu = FALSE;
    if (pControl != nullptr) {
        CMenuItem* pItem = pControl->IsClass(CMenuItem::GetControlTag()) ? dynamic_cast<CMenuItem*>(pControl) : nullptr;
        bOpensSubMenu = pItem != nullptr && pItem->HasSubMenu();
    }
    if (pControl != nullptr && !pControl->GetAction().IsEmpty()) {
        CDuiControlServices::Get()->QueueActionTask(uID, uMsg, wParam, lParam, pControl->GetName(),
                                                    pControl->GetAction(), pControl->GetParentDialog(TRUE));
    } else {
        // The handler may run a message loop in which this menu closes and its window goes;
        // the object itself stays until this message has been handled.
        CDlgPopup::OnControlMessage(uID, uMsg, wParam, lParam);
    }
    if (uMsg == DUIMSG_CLICK && !bOpensSubMenu) CloseMenuChain();
    return 0;
}

void CDuiMenu::CloseMenuChain()
{
    // Directly: every menu of the chain closes, none is left waiting for a click elsewhere.
    for (CDuiMenu* pMenu = GetParentMenu(); pMenu != nullptr; pMenu = pMenu->GetParentMenu()) pMenu->CloseWindow();
    CloseWindow();
}

// ---- Closing on deactivation --------------------------------------------------------------------

BOOL CDuiMenu::RequestClose()
{
    CDuiMenu* pParentMenu = GetParentMenu();
    DetachFromOpener();
    CloseWindow();
    if (pParentMenu != nullptr) pParentMenu->OnSubMenuDeactivated();
    return TRUE;
}

void CDuiMenu::OnSubMenuDeactivated()
{
    // With the pointer on this menu the user came back to it (a click here is what took the
    // activation). Anywhere else (another window, a message box opened by a handler, a key
    // that switched windows) the chain closes: the state of this menu's rows cannot tell, as
    // the row that opened the sub-menu may still look hovered.
    SetAutoClose(TRUE);
    if (m_hWnd == nullptr) return;
    CPoint ptCursor;
    ::GetCursorPos(&ptCursor);
    CRect rcWindow;
    GetWindowRect(&rcWindow);
    if (!rcWindow.PtInRect(ptCursor)) RequestClose();
}

void CDuiMenu::DetachFromOpener()
{
    IDuiPopupWindow* pSelf = this;
    CDuiObject* pOpener = m_pParentObject;
    // Cleared first: whatever the opener does on being told must not report back here.
    m_pParentObject = nullptr;
    if (pOpener == nullptr) return;
    if (pOpener->IsClass(CMenuItem::GetControlTag())) {
        auto* pRow = dynamic_cast<CMenuItem*>(pOpener);
        if (pRow != nullptr && pRow->GetSubMenu() == this) pRow->SetSubMenu(nullptr);
    } else if (CControlBase* pControl = AsControl(pOpener)) {
        if (pControl->GetPopup() == pSelf) pControl->ClosePopup();
    }
}

void CDuiMenu::ForgetOpeners()
{
    CDuiMenu* pParentMenu = GetParentMenu();
    const BOOL bFromRow = ParentRow() != nullptr;
    DetachFromOpener();
    // A parent menu that waited for this sub-menu closes on deactivation again.
    if (bFromRow && pParentMenu != nullptr) pParentMenu->SetAutoClose(TRUE);
    CDlgPopup::ForgetOpeners();
}

// ---- Keyboard -----------------------------------------------------------------------------------

BOOL CDuiMenu::OnWindowKeyDown(UINT nChar, UINT, UINT)
{
    switch (nChar) {
    case VK_UP:
        MoveHover(-1);
        return TRUE;
    case VK_DOWN:
        MoveHover(1);
        return TRUE;
    case VK_RETURN:
    case VK_SPACE:
    case VK_RIGHT: {
        CMenuItem* pHot = nullptr;
        for (CMenuItem* pItem : NavigableRows()) {
            if (pItem->IsHot()) pHot = pItem;
        }
        if (pHot == nullptr) return FALSE;
        if (nChar == VK_RIGHT) {
            pHot->ShowSubMenu();
        } else {
            pHot->Choose();
        }
        return TRUE;
    }
    case VK_LEFT:
        if (GetParentMenu() == nullptr) return FALSE;
        CloseBackToParent();
        return TRUE;
    case VK_ESCAPE:
        CloseBackToParent();
        return TRUE;
    default:
        return FALSE;
    }
}

void CDuiMenu::MoveHover(int nStep)
{
    const std::vector<CMenuItem*> vecRows = NavigableRows();
    if (vecRows.empty()) return;
    const int nCount = static_cast<int>(vecRows.size());
    int nHot = -1;
    for (int i = 0; i < nCount; ++i) {
        if (vecRows[i]->IsHot()) nHot = i;
    }
    const int nNext = nHot < 0 ? (nStep > 0 ? 0 : nCount - 1) : (nHot + nStep + nCount) % nCount;
    if (nHot >= 0) vecRows[nHot]->SetHot(FALSE);
    vecRows[nNext]->SetHot(TRUE);
    InvalidateChanged(nullptr);
}

void CDuiMenu::CloseBackToParent()
{
    CDuiMenu* pParentMenu = GetParentMenu();
    DetachFromOpener();
    CloseWindow();
    if (pParentMenu == nullptr || pParentMenu->GetSafeHwnd() == nullptr) return;
    pParentMenu->SetAutoClose(TRUE);
    pParentMenu->SetForegroundWindow();
}
