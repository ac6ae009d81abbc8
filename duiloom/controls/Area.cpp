#include "Area.h"

#include <new>

#include "DuiDraw.h"

namespace {

const wchar_t kTag[] = L"area";

}  // namespace

CArea::CArea(HWND hWnd, CDuiObject* pParent) : CControlBase(hWnd, pParent) {}

CArea::CArea(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, int nBeginTransparent, int nEndTransparent,
             COLORREF clr, BOOL bIsVisible)
    : CControlBase(hWnd, pParent, uControlID, rc, bIsVisible, FALSE, FALSE),
      m_nBeginTransparent(nBeginTransparent),
      m_nEndTransparent(nEndTransparent),
      m_clr(clr)
{
}

CArea::~CArea() = default;

BOOL CArea::IsClass(LPCTSTR lpszTag) const { return IsSameTag(lpszTag, kTag); }

LPCTSTR CArea::GetClassTag() const { return kTag; }

LPCTSTR CArea::GetBaseClassTag() const { return nullptr; }

LPCTSTR CArea::GetControlTag() { return kTag; }

CControlBase* CArea::CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    if (!IsSameTag(lpszTag, kTag)) return nullptr;
    return new (std::nothrow) CArea(hWnd, pParent);
}

HRESULT CArea::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    const HRESULT hr = CControlBase::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr)) return hr;

    static const DuiAttributeEntry<CArea> kAttributes[] = {
        {L"color", &CArea::SetColorAttribute},
        {L"begin-transparent", &CArea::SetBeginTransparentAttribute},
        {L"end-transparent", &CArea::SetEndTransparentAttribute},
    };
    return ApplyAttributeTable(this, kAttributes, strName, strValue, bLoading);
}

HRESULT CArea::SetColorAttribute(const CString& strValue, BOOL)
{
    m_clr = HexStringToColorRef(strValue);  // six hex digits only, unlike other colours
    return S_FALSE;
}

HRESULT CArea::SetBeginTransparentAttribute(const CString& strValue, BOOL)
{
    m_nBeginTransparent = DuiStrToInt(strValue);
    return S_FALSE;
}

HRESULT CArea::SetEndTransparentAttribute(const CString& strValue, BOOL)
{
    m_nEndTransparent = DuiStrToInt(strValue);
    return S_FALSE;
}

void CArea::DrawControl(CDC& dc, CRect)
{
    const int nWidth = m_rc.Width(), nHeight = m_rc.Height();
    if (!m_bCacheValid && PrepareDrawBuffer(&dc, nWidth, nHeight)) {
        m_drawBuffer.dc.BitBlt(0, 0, nWidth, nHeight, &dc, m_rc.left, m_rc.top, SRCCOPY);
        if (PrepareSecondBuffer(&dc, nWidth, nHeight)) {
            m_secondBuffer.dc.FillSolidRect(0, 0, nWidth, nHeight, m_clr);
            DrawVerticalTransition(m_drawBuffer.dc, m_secondBuffer.dc, CRect(0, 0, nWidth, nHeight), CPoint(0, 0),
                                   m_nBeginTransparent, m_nEndTransparent);
        }
        m_secondBuffer.Release();  // only needed while the image is rebuilt
    }
    if (m_drawBuffer.HasBitmap()) dc.BitBlt(m_rc.left, m_rc.top, nWidth, nHeight, &m_drawBuffer.dc, 0, 0, SRCCOPY);
}
