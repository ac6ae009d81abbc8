// CDuiEdit ("edit"): the framework's single- and multi-line text box (see CDuiEditBase). A press
// on its clickable small image is reported with the control's own id as event code (wParam 1,
// lParam 1); the combo box derives from it and uses that as its drop-down button.
// CBkColorEdit (BkColorEdit.h): the native edit it shows when the skin gives a background colour.
#pragma once

#include <afxwin.h>

#include "BkColorEdit.h"
#include "DuiEditBase.h"

class CDuiEdit : public CDuiEditBase {
public:
    // The factory's constructor.
    CDuiEdit(HWND hWnd, CDuiObject* pParent);
    // For edits made in code: default face, size 12, no style, answering the mouse.
    CDuiEdit(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, CString strTitle = L"",
             BOOL bPassword = FALSE, BOOL bIsVisible = TRUE, BOOL bIsDisable = FALSE);

    static LPCTSTR GetControlTag();
    static CControlBase* CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent);

protected:
    CEdit* NewColorEdit(COLORREF crBack) const override;
    void NotifySmallImagePress() override;
};
