/*
 * Supplies the vertical axis record, which both constructors, the tag getter and the factory
 * function hand to the shared bar class.
 */
#include "DuiScrollVertical.h"

namespace {

// Order matters: tag, orientation, start and end arrow ids, then the start and end image
// attributes, each matching its arrow.
const ScrollBarAxis kVerticalAxis = {L"scrollv", TRUE, CDuiScroll::ARROW_UP_ID, CDuiScroll::ARROW_DOWN_ID,
                                     L"upimg", L"downimg"};

}  // namespace

CDuiScrollVertical::CDuiScrollVertical(HWND hWnd, CDuiObject* pParent) : CDuiScrollBar(kVerticalAxis, hWnd, pParent) {}

CDuiScrollVertical::CDuiScrollVertical(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, BOOL bIsVisible)
    : CDuiScrollBar(kVerticalAxis, hWnd, pParent, uControlID, rc, bIsVisible)
{
}

LPCTSTR CDuiScrollVertical::GetControlTag() { return kVerticalAxis.lpszTag; }

CControlBase* CDuiScrollVertical::CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    return CreateNamed<CDuiScrollVertical>(kVerticalAxis, lpszTag, hWnd, pParent);
}
