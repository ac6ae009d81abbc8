// CDuiMyEdit ("Myedit"): the edit box made for search boxes (see CDuiEditBase). It reports every
// key it receives as DUIMSG_KEYDOWN without a "duimsg" setting, and a press on its clickable
// small image (a magnifier) arrives as an ordinary DUIMSG_PRESS. It is no "edit": a panel passes
// it its visibility, so showing the panel shows its native edit.
// MyCBkColorEdit: the native edit it shows when the skin gives a background colour.
#pragma once

#include <afxwin.h>

#include "BkColorEdit.h"
#include "DuiEditBase.h"

// The same native edit under the name the search box has always used for it.
class MyCBkColorEdit : public CBkColorEdit {
public:
    using CBkColorEdit::CBkColorEdit;
};

class CDuiMyEdit : public CDuiEditBase {
public:
    // The factory's constructor.
    CDuiMyEdit(HWND hWnd, CDuiObject* pParent);
    // For edits made in code: default face, size 12, no style, answering the mouse.
    CDuiMyEdit(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, CString strTitle = L"",
               BOOL bPassword = FALSE, BOOL bIsVisible = TRUE, BOOL bIsDisable = FALSE);

    static LPCTSTR GetControlTag();
    static CControlBase* CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent);

protected:
    CEdit* NewColorEdit(COLORREF crBack) const override;
    void NotifySmallImagePress() override;
};
