// IDuiDialogWindow: what the control tree needs from the top-level dialog ("dlg") that hosts
// it. CDlgBase implements it; the control base finds it by walking up its parents to the object
// that answers IsClass("dlg"). Keeping it here lets the core stay below the windows layer.
#pragma once

#include <afxwin.h>

class CControlBase;
class CDlgBase;
class CDuiObject;

class IDuiDialogWindow {
public:
    // The dialog's tag, also the root element of its XML file. It lives here, not with CDlgBase,
    // so that the layers below the windows recognise a dialog among their parents.
    static constexpr wchar_t kTag[] = L"dlg";

    virtual CDlgBase* GetDlgBase() = 0;  // the dialog object itself
    virtual HWND GetDialogHWnd() const = 0;  // null before the window exists
    virtual CDuiObject* GetParentObject() const = 0;  // the object it was opened for, may be null

    // Focus: SetFocusControl tells the old and the new control through OnFocusChange;
    // ResetFocusControl forgets it silently (the control is going away).
    virtual CControlBase* GetFocusControl() const = 0;
    virtual void SetFocusControl(CControlBase* pControl) = 0;
    virtual void ResetFocusControl() = 0;

    // The dialog's single tooltip and the id of the control it is shown for.
    virtual void SetTooltip(CControlBase* pControl, const CString& strText, CRect rc, BOOL bControlWidth,
                            int nTipWidth) = 0;
    virtual void ClearTooltip() = 0;
    virtual UINT GetTooltipCtrlID() const = 0;
    virtual void SetTooltipCtrlID(UINT uID) = 0;

    // Logs when called from another thread than the one that made the dialog.
    virtual void TestMainThread() = 0;

    // The controls' look changed in the rectangle (null: the whole window): it is invalidated and
    // drawn again from the controls, not from the picture the dialog kept of its last paint.
    virtual void InvalidateContent(LPCRECT lpRect, BOOL bErase)
    {
        if (GetDialogHWnd() != nullptr) ::InvalidateRect(GetDialogHWnd(), lpRect, bErase);
    }

protected:
    ~IDuiDialogWindow() = default;
};
