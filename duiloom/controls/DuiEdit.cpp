#include "DuiEdit.h"

#include <new>

namespace {

const wchar_t kTag[] = L"edit";

}  // namespace

// ---- CBkColorEdit ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CBkColorEdit, CEdit)
    ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

CBkColorEdit::CBkColorEdit(COLORREF crBack) : m_crBack(crBack)
{
    m_brush.CreateSolidBrush(m_crBack);
    EnableToolTips(TRUE);
}

CBkColorEdit::~CBkColorEdit() = default;

void CBkColorEdit::SetBkColor(COLORREF crBack)
{
    m_crBack = crBack;
    m_brush.DeleteObject();
    m_brush.CreateSolidBrush(m_crBack);
    if (::IsWindow(m_hWnd)) Invalidate();
}

HBRUSH CBkColorEdit::CtlColor(CDC* pDC, UINT)
{
    pDC->SetBkColor(m_crBack);
    return static_cast<HBRUSH>(m_brush.GetSafeHandle());
}

// ---- CDuiEdit ----------------------------------------------------------------------------------

CDuiEdit::CDuiEdit(HWND hWnd, CDuiObject* pParent) : CDuiEditBase(hWnd, pParent) {}

CDuiEdit::CDuiEdit(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, CString strTitle, BOOL bPassword,
                   BOOL bIsVisible, BOOL bIsDisable)
    : CDuiEditBase(hWnd, pParent, uControlID, rc, strTitle, bPassword, bIsVisible, bIsDisable)
{
}

CDuiEdit::~CDuiEdit() = default;

LPCTSTR CDuiEdit::GetControlTag() { return kTag; }

CControlBase* CDuiEdit::CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    return IsSameTag(lpszTag, kTag) ? new (std::nothrow) CDuiEdit(hWnd, pParent) : nullptr;
}

BOOL CDuiEdit::IsClass(LPCTSTR lpszTag) const { return IsSameTag(lpszTag, kTag); }

LPCTSTR CDuiEdit::GetClassTag() const { return kTag; }

LPCTSTR CDuiEdit::GetBaseClassTag() const { return nullptr; }

CEdit* CDuiEdit::NewColorEdit(COLORREF crBack) const { return new (std::nothrow) CBkColorEdit(crBack); }

void CDuiEdit::NotifySmallImagePress() { NotifyParent(GetID(), WHERE_SMALL_IMAGE, WHAT_PRESS); }
