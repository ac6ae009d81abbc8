/*
 * Supplies the tag, the factory function and the check rules of a two-state box on top of the
 * shared checkable base, which handles mouse, keys and drawing.
 */
#include "CheckButton.h"

#include <new>

namespace {

const wchar_t kCheckButtonTag[] = L"chkbtn";

}  // namespace

CCheckButton::CCheckButton(HWND hWnd, CDuiObject* pParent) : CCheckableButton(hWnd, pParent) {}

CCheckButton::CCheckButton(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, CString strTitle,
                           BOOL bIsVisible, BOOL bIsDisable)
    : CCheckableButton(hWnd, pParent, uControlID, rc, strTitle, bIsVisible, bIsDisable)
{
}

LPCTSTR CCheckButton::GetControlTag() { return kCheckButtonTag; }

CControlBase* CCheckButton::CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    return IsSameTag(lpszTag, kCheckButtonTag) ? new (std::nothrow) CCheckButton(hWnd, pParent) : nullptr;
}

BOOL CCheckButton::IsClass(LPCTSTR lpszTag) const { return IsSameTag(lpszTag, kCheckButtonTag); }

LPCTSTR CCheckButton::GetClassTag() const { return kCheckButtonTag; }

LPCTSTR CCheckButton::GetBaseClassTag() const { return nullptr; }

BOOL CCheckButton::SetChecked(BOOL bCheck)
{
    if (!m_bIsDisable) StoreCheck(bCheck);
    return m_bChecked;
}

// Flips the flag without repainting: OnLButtonUp in the base calls this and then moves to the
// hover state of the new check, which repaints.
void CCheckButton::OnClicked() { m_bChecked = !m_bChecked; }

// Through SetChecked, so a disabled box ignores the key.
void CCheckButton::OnKeyCheck() { SetChecked(!m_bChecked); }
