// CDuiEdit ("edit"): the framework's single- and multi-line text box (see CDuiEditBase). A press
// on its clickable small image is reported with the control's own id as event code (wParam 1,
// lParam 1); the combo box derives from it and uses that as its drop-down button.
// CBkColorEdit: the native edit it shows when the skin gives a background colour.
#pragma once

#include <afxwin.h>

#include "DuiEditBase.h"

// A native edit that paints its background in one colour, answered through the reflected
// WM_CTLCOLOR of its parent; the text keeps the system's colour.
class CBkColorEdit : public CEdit {
public:
    explicit CBkColorEdit(COLORREF crBack);
    ~CBkColorEdit() override;

    COLORREF GetBkColor() const { return m_crBack; }
    // Replaces the brush and repaints the window when there is one.
    void SetBkColor(COLORREF crBack);
    HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);

private:
    COLORREF m_crBack;
    CBrush m_brush;  // owned: solid, of m_crBack

    DECLARE_MESSAGE_MAP()
};

class CDuiEdit : public CDuiEditBase {
public:
    // The factory's constructor.
    CDuiEdit(HWND hWnd, CDuiObject* pParent);
    // For edits made in code: default face, size 12, no style, answering the mouse.
    CDuiEdit(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, CString strTitle = L"",
             BOOL bPassword = FALSE, BOOL bIsVisible = TRUE, BOOL bIsDisable = FALSE);
    ~CDuiEdit() override;

    static LPCTSTR GetControlTag();
    static CControlBase* CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent);

    BOOL IsClass(LPCTSTR lpszTag) const override;
    LPCTSTR GetClassTag() const override;
    LPCTSTR GetBaseClassTag() const override;

protected:
    CEdit* NewColorEdit(COLORREF crBack) const override;
    void NotifySmallImagePress() override;
};
