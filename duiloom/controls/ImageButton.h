// CImageButton ("imgbtn"): the push button with the hover animation on (10 frames) by default.
// Scroll bars build their arrow buttons from it.
#pragma once

#include "DuiButton.h"

class CImageButton : public CDuiButton {
public:
    CImageButton(HWND hWnd, CDuiObject* pParent);
    CImageButton(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, BOOL bAnimation, CString strTitle = L"",
                 BOOL bIsVisible = TRUE, BOOL bIsDisable = FALSE);

    static LPCTSTR GetControlTag();
    static CControlBase* CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent);

    BOOL IsClass(LPCTSTR lpszTag) const override;
    LPCTSTR GetClassTag() const override;
    LPCTSTR GetBaseClassTag() const override;
};
