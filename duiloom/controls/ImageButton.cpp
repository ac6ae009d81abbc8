/*
 * Registers the "imgbtn" tag on top of CDuiButton and changes nothing but starting values. Both
 * constructors let the base set itself up first and then overwrite the animation flag and the
 * highest frame index; the factory uses the short one, while code can choose the animation itself.
 */
#include "ImageButton.h"

#include <new>

namespace {

const wchar_t kImageButtonTag[] = L"imgbtn";
constexpr int kDefaultMaxIndex = 10;

}  // namespace

CImageButton::CImageButton(HWND hWnd, CDuiObject* pParent) : CDuiButton(hWnd, pParent)
{
    m_bAnimate = TRUE;
    m_nMaxIndex = kDefaultMaxIndex;
}

CImageButton::CImageButton(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, BOOL bAnimation,
                           CString strTitle, BOOL bIsVisible, BOOL bIsDisable)
    : CDuiButton(hWnd, pParent, uControlID, rc, strTitle, bIsVisible, bIsDisable)
{
    m_bAnimate = bAnimation ? TRUE : FALSE;
    m_nMaxIndex = kDefaultMaxIndex;
}

LPCTSTR CImageButton::GetControlTag() { return kImageButtonTag; }

CControlBase* CImageButton::CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    return IsSameTag(lpszTag, kImageButtonTag) ? new (std::nothrow) CImageButton(hWnd, pParent) : nullptr;
}

BOOL CImageButton::IsClass(LPCTSTR lpszTag) const
{
    // Also answers to the base's tags, so a caller asking for the plain button accepts this one;
    // CreateControl takes its own tag only.
    return IsSameTag(lpszTag, kImageButtonTag) || CDuiButton::IsClass(lpszTag);
}

LPCTSTR CImageButton::GetClassTag() const { return kImageButtonTag; }

LPCTSTR CImageButton::GetBaseClassTag() const { return CDuiButton::GetControlTag(); }
