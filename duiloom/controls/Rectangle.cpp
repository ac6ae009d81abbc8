/*
 * Fills the control's area with one colour, which may be translucent. DrawControl copies the
 * background into the buffer, fills over it and then shows the buffer; while the cache is valid,
 * only that last step runs. The colour comes from the constructor or from the "color" attribute,
 * which is looked up after the base's own attributes.
 */
#include "Rectangle.h"

#include <new>

namespace {

const wchar_t kRectangleTag[] = L"rect";

}  // namespace

CRectangle::CRectangle(HWND hWnd, CDuiObject* pParent) : CControlBase(hWnd, pParent) {}

CRectangle::CRectangle(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, Gdiplus::Color clr, BOOL bIsVisible)
    : CControlBase(hWnd, pParent, uControlID, rc, bIsVisible, FALSE, FALSE), m_clr(clr)
{
}

CRectangle::~CRectangle() = default;

BOOL CRectangle::IsClass(LPCTSTR lpszTag) const { return IsSameTag(lpszTag, kRectangleTag); }

LPCTSTR CRectangle::GetClassTag() const { return kRectangleTag; }

LPCTSTR CRectangle::GetBaseClassTag() const { return nullptr; }

LPCTSTR CRectangle::GetControlTag() { return kRectangleTag; }

CControlBase* CRectangle::CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    if (!IsSameTag(lpszTag, kRectangleTag)) return nullptr;
    return new (std::nothrow) CRectangle(hWnd, pParent);
}

HRESULT CRectangle::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    const HRESULT hr = CControlBase::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr)) return hr;

    // Reached only when the base did not accept the attribute, so a name handled there never gets
    // to this table.
    static const DuiAttributeEntry<CRectangle> kAttributes[] = {
        {L"color", &CRectangle::SetColorAttribute},
    };
    return ApplyAttributeTable(this, kAttributes, strName, strValue, bLoading);
}

HRESULT CRectangle::SetColorAttribute(const CString& strValue, BOOL)
{
    m_clr = ParseColorAttribute(strValue);
    return S_FALSE;
}

void CRectangle::DrawControl(CDC& dc, CRect)
{
    const int nWidth = m_rc.Width(), nHeight = m_rc.Height();
    if (!m_bCacheValid && PrepareShownBuffer(&dc, nWidth, nHeight)) {
        // Must come before the fill: a colour with alpha 0x80 mixes about half and half with these
        // pixels, and without them it would mix with whatever the buffer held before.
        m_drawBuffer.dc.BitBlt(0, 0, nWidth, nHeight, &dc, m_rc.left, m_rc.top, SRCCOPY);
        Gdiplus::Graphics graphics(m_drawBuffer.dc.GetSafeHdc());
        Gdiplus::SolidBrush brush(m_clr);
        graphics.FillRectangle(&brush, 0, 0, nWidth, nHeight);
    }
    // Also runs when the cache was valid, and is skipped when no buffer could be made.
    if (m_drawBuffer.HasBitmap()) dc.BitBlt(m_rc.left, m_rc.top, nWidth, nHeight, &m_drawBuffer.dc, 0, 0, SRCCOPY);
}
