/*
 * Answers the reflected WM_CTLCOLOR with text colour, background colour and brush; the setters
 * only store a colour and invalidate, so it shows when the next paint asks again.
 */
#include "BkColorEdit.h"

#include "DuiSharedGdiFont.h"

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

// CtlColor is not virtual: this map's own entry is found before the base class's, and that selects
// the version below.
BEGIN_MESSAGE_MAP(CBkColorEdit, CTextColorEdit)
    ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

CBkColorEdit::CBkColorEdit(COLORREF crBack) : m_crBack(crBack), m_pBrush(DuiShareSolidBrush(crBack))
{
    EnableToolTips(TRUE);
}

CBkColorEdit::~CBkColorEdit() = default;

void CBkColorEdit::SetBkColor(COLORREF crBack)
{
    m_crBack = crBack;
    m_pBrush = DuiShareSolidBrush(m_crBack);
    if (::IsWindow(m_hWnd)) Invalidate();
}

HBRUSH CBkColorEdit::CtlColor(CDC* pDC, UINT)
{
    pDC->SetTextColor(m_crText);
    pDC->SetBkColor(m_crBack);
    // The shared brush keeps owning the handle returned here.
    return m_pBrush != nullptr ? static_cast<HBRUSH>(m_pBrush->GetSafeHandle()) : ::GetSysColorBrush(COLOR_WINDOW);
}
