#include "DuiTreeCtrl.h"

#include <new>

namespace {

const wchar_t kTag[] = L"treectrl";

}  // namespace

CDuiTreeCtrl::CDuiTreeCtrl(HWND hWnd, CDuiObject* pParent) : CDuiTreeCtrlBase<TreeTraits>(hWnd, pParent, kTag) {}

CDuiTreeCtrl::~CDuiTreeCtrl() = default;

LPCTSTR CDuiTreeCtrl::GetControlTag() { return kTag; }

CControlBase* CDuiTreeCtrl::CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    return IsSameTag(lpszTag, kTag) ? new (std::nothrow) CDuiTreeCtrl(hWnd, pParent) : nullptr;
}
