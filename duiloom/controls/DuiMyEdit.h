// CDuiMyEdit ("Myedit"): the edit box made for search boxes (see CDuiEditBase). It reports every
// key it receives as DUIMSG_KEYDOWN without a "duimsg" setting, and a press on its clickable
// small image (a magnifier) arrives as an ordinary DUIMSG_PRESS. It is no "edit": a panel passes
// it its visibility, so showing the panel shows its native edit.
// MyCBkColorEdit: the native edit it shows when the skin gives a background colour.
#pragma once

#include <afxwin.h>

#include "DuiEditBase.h"

// A native edit that paints its background in one colour, answered through the reflected
// WM_CTLCOLOR of its parent; the text keeps the system's colour.
class MyCBkColorEdit : public CEdit {
public:
    explicit MyCBkColorEdit(COLORREF crBack);
    ~MyCBkColorEdit() override;

    COLORREF GetBkColor() const { return m_crBack; }
    // Replaces the brush and repaints the window when there is one.
    void SetBkColor(COLORREF crBack);
    HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);

private:
    COLORREF m_crBack;
    CBrush m_brush;  // owned: solid, of m_crBack

    DECLARE_MESSAGE_MAP()
};

class CDuiMyEdit : public CDuiEditBase {
public:
    // The factory's constructor.
    CDuiMyEdit(HWND hWnd, CDuiObject* pParent);
    // For edits made in code: default face, size 12, no style, answering the mouse.
    CDuiMyEdit(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, CString strTitle = L"",
               BOOL bPassword = FALSE, BOOL bIsVisible = TRUE, BOOL bIsDisable = FALSE);
    ~CDuiMyEdit() override;

    static LPCTSTR GetControlTag();
    static CControlBase* CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent);

    BOOL IsClass(LPCTSTR lpszTag) const override;
    LPCTSTR GetClassTag() const override;
    LPCTSTR GetBaseClassTag() const override;

protected:
    CEdit* NewColorEdit(COLORREF crBack) const override;
    void NotifySmallImagePress() override;
};
