/*
 * Builds the "Myedit" control on CDuiEditBase: both constructors hand the tag to the base and
 * switch on key-down events, and the two overrides choose the class of the native edit and turn a
 * press on the small image into DUIMSG_PRESS.
 */
#include "DuiMyEdit.h"

#include <new>

namespace {

const wchar_t kMyEditTag[] = L"Myedit";

}  // namespace

// ---- CDuiMyEdit --------------------------------------------------------------------------------

CDuiMyEdit::CDuiMyEdit(HWND hWnd, CDuiObject* pParent) : CDuiEditBase(kMyEditTag, hWnd, pParent)
{
    m_abEventFlags[DUI_EVENT_KEYDOWN] = TRUE;
}

CDuiMyEdit::CDuiMyEdit(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, CString strTitle, BOOL bPassword,
                       BOOL bIsVisible, BOOL bIsDisable)
    : CDuiEditBase(kMyEditTag, hWnd, pParent, uControlID, rc, strTitle, bPassword, bIsVisible, bIsDisable)
{
    m_abEventFlags[DUI_EVENT_KEYDOWN] = TRUE;
}

LPCTSTR CDuiMyEdit::GetControlTag() { return kMyEditTag; }

CControlBase* CDuiMyEdit::CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    // Null means either another tag or no memory for the control.
    return IsSameTag(lpszTag, kMyEditTag) ? new (std::nothrow) CDuiMyEdit(hWnd, pParent) : nullptr;
}

CEdit* CDuiMyEdit::NewColorEdit(COLORREF crBack) const { return new (std::nothrow) MyCBkColorEdit(crBack); }

void CDuiMyEdit::NotifySmallImagePress() { NotifyParent(DUIMSG_PRESS, 0, 0); }
