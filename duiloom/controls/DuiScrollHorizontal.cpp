/*
 * Supplies the horizontal axis record and passes it to the shared bar class through both
 * constructors, the tag getter and the factory function.
 */
#include "DuiScrollHorizontal.h"

namespace {

// Bars keep a reference to this record, not a copy, so it must outlive them; namespace scope
// ensures that.
const ScrollBarAxis kHorizontalAxis = {L"scrollh", FALSE, CDuiScroll::ARROW_LEFT_ID, CDuiScroll::ARROW_RIGHT_ID,
                                       L"leftimg", L"rightimg"};

}  // namespace

CDuiScrollHorizontal::CDuiScrollHorizontal(HWND hWnd, CDuiObject* pParent)
    : CDuiScrollBar(kHorizontalAxis, hWnd, pParent)
{
}

CDuiScrollHorizontal::CDuiScrollHorizontal(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, BOOL bIsVisible)
    : CDuiScrollBar(kHorizontalAxis, hWnd, pParent, uControlID, rc, bIsVisible)
{
}

LPCTSTR CDuiScrollHorizontal::GetControlTag() { return kHorizontalAxis.lpszTag; }

CControlBase* CDuiScrollHorizontal::CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    return CreateNamed<CDuiScrollHorizontal>(kHorizontalAxis, lpszTag, hWnd, pParent);
}
