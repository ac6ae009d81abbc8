/*
 * Gives the shared edit base its tag and settles two things for it: which native edit carries a
 * background colour, and how a press on the small image reaches the parent.
 */
#include "DuiEdit.h"

#include <new>

namespace {

const wchar_t kEditTag[] = L"edit";

}  // namespace

// ---- CDuiEdit ----------------------------------------------------------------------------------

CDuiEdit::CDuiEdit(HWND hWnd, CDuiObject* pParent) : CDuiEditBase(kEditTag, hWnd, pParent) {}

CDuiEdit::CDuiEdit(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, CString strTitle, BOOL bPassword,
                   BOOL bIsVisible, BOOL bIsDisable)
    : CDuiEditBase(kEditTag, hWnd, pParent, uControlID, rc, strTitle, bPassword, bIsVisible, bIsDisable)
{
}

LPCTSTR CDuiEdit::GetControlTag() { return kEditTag; }

CControlBase* CDuiEdit::CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    // Null for a foreign tag and also when memory runs out.
    return IsSameTag(lpszTag, kEditTag) ? new (std::nothrow) CDuiEdit(hWnd, pParent) : nullptr;
}

CEdit* CDuiEdit::NewColorEdit(COLORREF crBack) const { return new (std::nothrow) CBkColorEdit(crBack); }

void CDuiEdit::NotifySmallImagePress() { NotifyParent(GetID(), WHERE_SMALL_IMAGE, WHAT_PRESS); }
