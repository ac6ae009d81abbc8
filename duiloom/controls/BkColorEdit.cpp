#include "BkColorEdit.h"

BEGIN_MESSAGE_MAP(CTextColorEdit, CEdit)
    ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

void CTextColorEdit::SetTextColor(COLORREF crText)
{
    m_crText = crText;
    if (::IsWindow(m_hWnd)) Invalidate();
}

HBRUSH CTextColorEdit::CtlColor(CDC* pDC, UINT)
{
    pDC->SetTextColor(m_crText);
    pDC->SetBkColor(::GetSysColor(COLOR_WINDOW));
    return ::GetSysColorBrush(COLOR_WINDOW);
}

BEGIN_MESSAGE_MAP(CBkColorEdit, CTextColorEdit)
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
    pDC->SetTextColor(m_crText);
    pDC->SetBkColor(m_crBack);
    return static_cast<HBRUSH>(m_brush.GetSafeHandle());
}
