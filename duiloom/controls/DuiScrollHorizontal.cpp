#include "DuiScrollHorizontal.h"

#include <new>

namespace {

const wchar_t kTag[] = L"scrollh";
constexpr BOOL kVertical = FALSE;

}  // namespace

CDuiScrollHorizontal::CDuiScrollHorizontal(HWND hWnd, CDuiObject* pParent) : CDuiScroll(hWnd, pParent) { CreateArrows(); }

CDuiScrollHorizontal::CDuiScrollHorizontal(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, BOOL bIsVisible)
    : CDuiScroll(hWnd, pParent, uControlID, rc, bIsVisible)
{
    CreateArrows();
}

void CDuiScrollHorizontal::CreateArrows()
{
    AddArrow(ARROW_LEFT_ID);
    AddArrow(ARROW_RIGHT_ID);
    LayoutInRect(m_rc);
}

LPCTSTR CDuiScrollHorizontal::GetControlTag() { return kTag; }

CControlBase* CDuiScrollHorizontal::CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    return IsSameTag(lpszTag, kTag) ? new (std::nothrow) CDuiScrollHorizontal(hWnd, pParent) : nullptr;
}

BOOL CDuiScrollHorizontal::IsClass(LPCTSTR lpszTag) const { return IsSameTag(lpszTag, kTag) || CDuiScroll::IsClass(lpszTag); }

LPCTSTR CDuiScrollHorizontal::GetClassTag() const { return kTag; }

LPCTSTR CDuiScrollHorizontal::GetBaseClassTag() const { return CDuiScroll::GetControlTag(); }

HRESULT CDuiScrollHorizontal::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    const HRESULT hr = CDuiScroll::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr)) return hr;

    static const DuiAttributeEntry<CDuiScrollHorizontal> kAttributes[] = {
        {L"leftimg", &CDuiScrollHorizontal::SetLeftImageAttribute},
        {L"rightimg", &CDuiScrollHorizontal::SetRightImageAttribute},
    };
    return ApplyAttributeTable(this, kAttributes, strName, strValue, bLoading);
}

HRESULT CDuiScrollHorizontal::SetLeftImageAttribute(const CString& strValue, BOOL bLoading)
{
    return SetArrowImage(ARROW_LEFT_ID, strValue, bLoading);
}

HRESULT CDuiScrollHorizontal::SetRightImageAttribute(const CString& strValue, BOOL bLoading)
{
    return SetArrowImage(ARROW_RIGHT_ID, strValue, bLoading);
}

BOOL CDuiScrollHorizontal::SetImage(const CString& strImage)
{
    const BOOL bLoaded = CDuiScroll::SetImage(strImage);
    MeasureBarImage(kVertical);
    return bLoaded;
}

BOOL CDuiScrollHorizontal::SetImageFromResource(UINT nResourceID, const CString& strType)
{
    const BOOL bLoaded = CDuiScroll::SetImageFromResource(nResourceID, strType);
    MeasureBarImage(kVertical);
    return bLoaded;
}

void CDuiScrollHorizontal::DrawControl(CDC& dc, CRect) { DrawBar(dc, kVertical); }

BOOL CDuiScrollHorizontal::OnMouseMove(UINT, CPoint point) { return MouseMoveAlong(kVertical, point); }

BOOL CDuiScrollHorizontal::OnLButtonDown(UINT, CPoint point) { return LButtonDownAlong(kVertical, point); }

BOOL CDuiScrollHorizontal::OnLButtonUp(UINT, CPoint point) { return LButtonUpAlong(point); }

int CDuiScrollHorizontal::MoveThumb(int nDelta) { return MoveThumbAlong(kVertical, nDelta); }

int CDuiScrollHorizontal::UpdateThumb() { return UpdateThumbAlong(kVertical); }
