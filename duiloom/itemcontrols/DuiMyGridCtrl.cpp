#include "DuiMyGridCtrl.h"

#include <new>

namespace {

const wchar_t kMyGridCtrlTag[] = L"mygridctrl";

}  // namespace

CDuiMyGridCtrl::CDuiMyGridCtrl(HWND hWnd, CDuiObject* pParent) : CDuiGridCtrl(hWnd, pParent) { InitDefaults(); }

CDuiMyGridCtrl::~CDuiMyGridCtrl()
{
    // The four pictures are the grid's: each is deleted here once and forgotten, so the grid's
    // own release finds nothing left.
    ReleaseAttributePictures();
}

LPCTSTR CDuiMyGridCtrl::GetControlTag() { return kMyGridCtrlTag; }

CControlBase* CDuiMyGridCtrl::CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    return IsSameTag(lpszTag, kMyGridCtrlTag) ? new (std::nothrow) CDuiMyGridCtrl(hWnd, pParent) : nullptr;
}

BOOL CDuiMyGridCtrl::IsClass(LPCTSTR lpszTag) const
{
    return IsSameTag(lpszTag, kMyGridCtrlTag) ? TRUE : CDuiGridCtrl::IsClass(lpszTag);
}

LPCTSTR CDuiMyGridCtrl::GetClassTag() const { return kMyGridCtrlTag; }

LPCTSTR CDuiMyGridCtrl::GetBaseClassTag() const { return CDuiGridCtrl::GetControlTag(); }
