#include "BkColorEdit.h"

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
