// CCheckButton ("chkbtn"): a check box. A click inverts the check and then reports
// DUIMSG_CLICK; Space while focused or the "shortcut" key inverts it without an event.
#pragma once

#include "CheckableButton.h"

class CCheckButton : public CCheckableButton {
public:
    // The factory's constructor.
    CCheckButton(HWND hWnd, CDuiObject* pParent);
    // For check boxes made in code: default face, size 12, no style, answering the mouse.
    CCheckButton(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, CString strTitle = L"",
                 BOOL bIsVisible = TRUE, BOOL bIsDisable = FALSE);

    static LPCTSTR GetControlTag();
    static CControlBase* CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent);

    BOOL IsClass(LPCTSTR lpszTag) const override;
    LPCTSTR GetClassTag() const override;
    LPCTSTR GetBaseClassTag() const override;

    BOOL SetChecked(BOOL bCheck) override;

protected:
    void OnClicked() override;
    void OnKeyCheck() override;
};
