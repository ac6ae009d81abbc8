#include "DuiScrollVertical.h"

#include <new>

namespace {

const wchar_t kTag[] = L"scrollv";
constexpr BOOL kVertical = TRUE;

}  // namespace

CDuiScrollVertical::CDuiScrollVertical(HWND hWnd, CDuiObject* pParent) : CDuiScroll(hWnd, pParent) { CreateArrows(); }

CDuiScrollVertical::CDuiScrollVertical(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, BOOL bIsVisible)
    : CDuiScroll(hWnd, pParent, uControlID, rc, bIsVisible)
{
    CreateArrows();
}

void CDuiScrollVertical::CreateArrows()
{
    AddArrow(ARROW_UP_ID);
    AddArrow(ARROW_DOWN_ID);
    LayoutInRect(m_rc);
}

LPCTSTR CDuiScrollVertical::GetControlTag() { return kTag; }

CControlBase* CDuiScrollVertical::CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    return IsSameTag(lpszTag, kTag) ? new (std::nothrow) CDuiScrollVertical(hWnd, pParent) : nullptr;
}

BOOL CDuiScrollVertical::IsClass(LPCTSTR lpszTag) const { return IsSameTag(lpszTag, kTag) || CDuiScroll::IsClass(lpszTag); }

LPCTSTR CDuiScrollVertical::GetClassTag() const { return kTag; }

LPCTSTR CDuiScrollVertical::GetBaseClassTag() const { return CDuiScroll::GetControlTag(); }

HRESULT CDuiScrollVertical::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    const HRESULT hr = CDuiScroll::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr)) return hr;

    static const DuiAttributeEntry<CDuiScrollVertical> kAttributes[] = {
        {L"upimg", &CDuiScrollVertical::SetUpImageAttribute},
        {L"downimg", &CDuiScrollVertical::SetDownImageAttribute},
    };
    return ApplyAttributeTable(this, kAttributes, strName, strValue, bLoading);
}

HRESULT CDuiScrollVertical::SetUpImageAttribute(const CString& strValue, BOOL bLoading)
{
    return SetArrowImage(ARROW_UP_ID, strValue, bLoading);
}

HRESULT CDuiScrollVertical::SetDownImageAttribute(const CString& strValue, BOOL bLoading)
{
    return SetArrowImage(ARROW_DOWN_ID, strValue, bLoading);
}

BOOL CDuiScrollVertical::SetImage(const CString& strImage)
{
    const BOOL bLoaded = CDuiScroll::SetImage(strImage);
    MeasureBarImage(kVertical);
    return bLoaded;
}

BOOL CDuiScrollVertical::SetImageFromResource(UINT nResourceID, const CString& strType)
{
    const BOOL bLoaded = CDuiScroll::SetImageFromResource(nResourceID, strType);
    MeasureBarImage(kVertical);
    return bLoaded;
}

void CDuiScrollVertical::DrawControl(CDC& dc, CRect) { DrawBar(dc, kVertical); }

BOOL CDuiScrollVertical::OnMouseMove(UINT, CPoint point) { return MouseMoveAlong(kVertical, point); }

BOOL CDuiScrollVertical::OnLButtonDown(UINT, CPoint point) { return LButtonDownAlong(kVertical, point); }

BOOL CDuiScrollVertical::OnLButtonUp(UINT, CPoint point) { return LButtonUpAlong(point); }

int CDuiScrollVertical::MoveThumb(int nDelta) { return MoveThumbAlong(kVertical, nDelta); }

int CDuiScrollVertical::UpdateThumb() { return UpdateThumbAlong(kVertical); }
