#include "DuiTreeCtrl.h"

#include <new>

namespace {

const wchar_t kTag[] = L"treectrl";
const wchar_t kBaseTag[] = L"div";

}  // namespace

CDuiTreeCtrl::CDuiTreeCtrl(HWND hWnd, CDuiObject* pParent) : CDuiTreeCtrlBase<TreeTraits>(hWnd, pParent) {}

CDuiTreeCtrl::~CDuiTreeCtrl() = default;

LPCTSTR CDuiTreeCtrl::GetControlTag() { return kTag; }

CControlBase* CDuiTreeCtrl::CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    return IsSameTag(lpszTag, kTag) ? new (std::nothrow) CDuiTreeCtrl(hWnd, pParent) : nullptr;
}

BOOL CDuiTreeCtrl::IsClass(LPCTSTR lpszTag) const
{
    return IsSameTag(lpszTag, kTag) ? TRUE : CDuiPanel::IsClass(lpszTag);
}

LPCTSTR CDuiTreeCtrl::GetClassTag() const { return kTag; }

LPCTSTR CDuiTreeCtrl::GetBaseClassTag() const { return kBaseTag; }
