/*
 * Ties the tree template with TreeTraits to its tag: CreateControl answers a new tree for that
 * tag, and null for another tag or without memory.
 */
#include "DuiTreeCtrl.h"

#include <new>

namespace {

const wchar_t kTreeCtrlTag[] = L"treectrl";

}  // namespace

CDuiTreeCtrl::CDuiTreeCtrl(HWND hWnd, CDuiObject* pParent) : CDuiTreeCtrlBase<TreeTraits>(hWnd, pParent, kTreeCtrlTag) {}

CDuiTreeCtrl::~CDuiTreeCtrl() = default;

LPCTSTR CDuiTreeCtrl::GetControlTag() { return kTreeCtrlTag; }

CControlBase* CDuiTreeCtrl::CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    return IsSameTag(lpszTag, kTreeCtrlTag) ? new (std::nothrow) CDuiTreeCtrl(hWnd, pParent) : nullptr;
}
