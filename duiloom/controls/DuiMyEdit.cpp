#include "DuiMyEdit.h"

#include <new>

namespace {

const wchar_t kTag[] = L"Myedit";

}  // namespace

// ---- MyCBkColorEdit ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(MyCBkColorEdit, CEdit)
    ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

MyCBkColorEdit::MyCBkColorEdit(COLORREF crBack) : m_crBack(crBack)
{
    m_brush.CreateSolidBrush(m_crBack);
    EnableToolTips(TRUE);
}

MyCBkColorEdit::~MyCBkColorEdit() = default;

void MyCBkColorEdit::SetBkColor(COLORREF crBack)
{
    m_crBack = crBack;
    m_brush.DeleteObject();
    m_brush.CreateSolidBrush(m_crBack);
    if (::IsWindow(m_hWnd)) Invalidate();
}

HBRUSH MyCBkColorEdit::CtlColor(CDC* pDC, UINT)
{
    pDC->SetBkColor(m_crBack);
    return static_cast<HBRUSH>(m_brush.GetSafeHandle());
}

// ---- CDuiMyEdit --------------------------------------------------------------------------------

CDuiMyEdit::CDuiMyEdit(HWND hWnd, CDuiObject* pParent) : CDuiEditBase(hWnd, pParent)
{
    m_abEventFlags[DUI_EVENT_KEYDOWN] = TRUE;
}

CDuiMyEdit::CDuiMyEdit(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, CString strTitle, BOOL bPassword,
                       BOOL bIsVisible, BOOL bIsDisable)
    : CDuiEditBase(hWnd, pParent, uControlID, rc, strTitle, bPassword, bIsVisible, bIsDisable)
{
    m_abEventFlags[DUI_EVENT_KEYDOWN] = TRUE;
}

CDuiMyEdit::~CDuiMyEdit() = default;

LPCTSTR CDuiMyEdit::GetControlTag() { return kTag; }

CControlBase* CDuiMyEdit::CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    return IsSameTag(lpszTag, kTag) ? new (std::nothrow) CDuiMyEdit(hWnd, pParent) : nullptr;
}

BOOL CDuiMyEdit::IsClass(LPCTSTR lpszTag) const { return IsSameTag(lpszTag, kTag); }

LPCTSTR CDuiMyEdit::GetClassTag() const { return kTag; }

LPCTSTR CDuiMyEdit::GetBaseClassTag() const { return nullptr; }

CEdit* CDuiMyEdit::NewColorEdit(COLORREF crBack) const { return new (std::nothrow) MyCBkColorEdit(crBack); }

void CDuiMyEdit::NotifySmallImagePress() { NotifyParent(DUIMSG_PRESS, 0, 0); }
