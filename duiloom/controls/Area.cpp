/*
 * Lays one colour over the background with a transparency that changes from top to bottom, and
 * keeps the blended result in a buffer. DrawControl has RenderImage rebuild that buffer only while
 * the cache is marked invalid, and otherwise just copies it out. Since the buffer holds the
 * background as well, a change beneath the area shows only once the cache has been invalidated.
 */
#include "Area.h"

#include <algorithm>
#include <new>

#include "DuiDraw.h"

namespace {

// The colour the areas blend over what lies beneath, one canvas for all of them (UI thread
// only): a bitmap made for each rebuild cost more than all the blends of the area together.
// It only grows, to the largest area rebuilt so far.
CDC* SolidSource(CDC& dcTarget, int nWidth, int nHeight, COLORREF clr)
{
    static vx::MemoryCanvas s_source;
    if (s_source.size.cx < nWidth || s_source.size.cy < nHeight) {
        // Each side grows on its own: a canvas of 300 by 20 asked for 100 by 50 becomes 300 by 50,
        // so wide and tall areas taking turns do not keep recreating it.
        const int nNewWidth = (std::max)(static_cast<int>(s_source.size.cx), nWidth);
        const int nNewHeight = (std::max)(static_cast<int>(s_source.size.cy), nHeight);
        if (!s_source.Recreate(&dcTarget, nNewWidth, nNewHeight)) return nullptr;
    }
    // Filled on every call, as another area may have left its colour here. Only the requested part
    // is painted, so the caller must stay within it and finish before the next call.
    s_source.dc.FillSolidRect(0, 0, nWidth, nHeight, clr);
    return &s_source.dc;
}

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

BOOL CArea::IsClass(LPCTSTR lpszTag) const { return IsSameTag(lpszTag, kAreaTag); }

LPCTSTR CArea::GetClassTag() const { return kAreaTag; }

LPCTSTR CArea::GetBaseClassTag() const { return nullptr; }

LPCTSTR CArea::GetControlTag() { return kAreaTag; }

CControlBase* CArea::CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    // A null answer means either another tag or no memory, since this form of new does not throw.
    if (!IsSameTag(lpszTag, kAreaTag)) return nullptr;
    return new (std::nothrow) CArea(hWnd, pParent);
}

HRESULT CArea::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    // The base class goes first: whatever it accepts, S_FALSE included, never reaches the table
    // below.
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
    if (!m_bCacheValid && PrepareShownBuffer(&dc, nWidth, nHeight)) RenderImage(dc);
    // Tested apart from the rebuild, which may have failed and left no bitmap to copy.
    if (m_drawBuffer.HasBitmap()) dc.BitBlt(m_rc.left, m_rc.top, nWidth, nHeight, &m_drawBuffer.dc, 0, 0, SRCCOPY);
}

void CArea::RenderImage(CDC& dc)
{
    const int nWidth = m_rc.Width(), nHeight = m_rc.Height();
    // The blend covers what the buffer holds; its ramp spans the whole area.
    const CSize sizeHeld = m_drawBuffer.GetHeldSize();
    if (WashVerticalTransition(m_drawBuffer.dc, sizeHeld, dc, m_rc.TopLeft(), nHeight, m_clr, m_nBeginTransparent,
                               m_nEndTransparent))
        return;
    // The fallback needs the background in the buffer before the colour is blended over it; the
    // wash above is handed dc to read it from.
    m_drawBuffer.dc.BitBlt(0, 0, nWidth, nHeight, &dc, m_rc.left, m_rc.top, SRCCOPY);
    // Without a source canvas the buffer keeps the plain background and the area shows no colour.
    if (CDC* pSource = SolidSource(dc, sizeHeld.cx, sizeHeld.cy, m_clr)) {
        DrawVerticalTransition(m_drawBuffer.dc, *pSource, CRect(0, 0, nWidth, nHeight), CPoint(0, 0),
                               m_nBeginTransparent, m_nEndTransparent, sizeHeld);
    }
}
