/*
 * Binds the orientation-neutral scroll work of the base class to one axis. The drawing, mouse and
 * thumb overrides pass the axis record's bVertical on to a shared helper, while the tags, arrow
 * ids and arrow attribute names come from the same record. The constructors bind that record first
 * and then create the arrows, because creating them already reads it.
 */
#include "DuiScrollBar.h"

CDuiScrollBar::CDuiScrollBar(const ScrollBarAxis& axis, HWND hWnd, CDuiObject* pParent)
    : CDuiScroll(hWnd, pParent), m_axis(axis)
{
    CreateArrows();
}

CDuiScrollBar::CDuiScrollBar(const ScrollBarAxis& axis, HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc,
                             BOOL bIsVisible)
    : CDuiScroll(hWnd, pParent, uControlID, rc, bIsVisible), m_axis(axis)
{
    CreateArrows();
}

void CDuiScrollBar::CreateArrows()
{
    // Virtual calls made during construction stop at this class: they reach the overrides here,
    // but not those of a class derived from it.
    AddArrow(m_axis.uStartArrowID);
    AddArrow(m_axis.uEndArrowID);
    LayoutInRect(m_rc);
}

BOOL CDuiScrollBar::IsClass(LPCTSTR lpszTag) const
{
    return IsSameTag(lpszTag, m_axis.lpszTag) || CDuiScroll::IsClass(lpszTag);
}

LPCTSTR CDuiScrollBar::GetClassTag() const { return m_axis.lpszTag; }

LPCTSTR CDuiScrollBar::GetBaseClassTag() const { return CDuiScroll::GetControlTag(); }

HRESULT CDuiScrollBar::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    // The arrow names are tried only when the base reports failure. S_FALSE counts as success and
    // returns here too.
    const HRESULT hr = CDuiScroll::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr)) return hr;

    const struct {
        LPCTSTR lpszName;
        UINT uArrowID;
    } kArrowAttributes[] = {
        {m_axis.lpszStartArrowAttribute, m_axis.uStartArrowID},
        {m_axis.lpszEndArrowAttribute, m_axis.uEndArrowID},
    };
    for (const auto& entry : kArrowAttributes) {
        if (strName == entry.lpszName) return SetArrowImage(entry.uArrowID, strValue, bLoading);
    }
    return E_FAIL;
}

BOOL CDuiScrollBar::SetImage(const CString& strImage)
{
    const BOOL bLoaded = CDuiScroll::SetImage(strImage);
    // Measured whether or not the load succeeded, so the part sizes follow the image held now.
    MeasureBarImage(m_axis.bVertical);
    return bLoaded;
}

BOOL CDuiScrollBar::SetImageFromResource(UINT nResourceID, const CString& strType)
{
    const BOOL bLoaded = CDuiScroll::SetImageFromResource(nResourceID, strType);
    MeasureBarImage(m_axis.bVertical);
    return bLoaded;
}

void CDuiScrollBar::DrawControl(CDC& dc, CRect) { DrawBar(dc, m_axis.bVertical); }

BOOL CDuiScrollBar::OnMouseMove(UINT, CPoint point) { return MouseMoveAlong(m_axis.bVertical, point); }

BOOL CDuiScrollBar::OnLButtonDown(UINT, CPoint point) { return LButtonDownAlong(m_axis.bVertical, point); }

BOOL CDuiScrollBar::OnLButtonUp(UINT, CPoint point) { return LButtonUpAlong(point); }

int CDuiScrollBar::MoveThumb(int nDelta) { return MoveThumbAlong(m_axis.bVertical, nDelta); }

int CDuiScrollBar::UpdateThumb() { return UpdateThumbAlong(m_axis.bVertical); }
