// IDuiPopupWindow: what the control tree needs from a popup window ("popup": menus, drop-down
// lists, the skin chooser). CDlgPopup implements it. A popup deletes itself once its window
// is destroyed, so its opener checks the window before it touches the object.
#pragma once

#include <afxwin.h>

class CDuiObject;

class IDuiPopupWindow {
public:
    // The popup's tag, also the root element of its XML file; here for the same reason as
    // IDuiDialogWindow::kTag.
    static constexpr wchar_t kTag[] = L"popup";

    virtual HWND GetPopupHWnd() const = 0;  // null before creation
    // The object that opened the popup; reports and handler lookups climb through it.
    virtual CDuiObject* GetParentObject() const = 0;
    virtual void SetParentObject(CDuiObject* pParent) = 0;
    // Creates the window owned by hOwner at the screen rectangle; uMessageID is sent to the
    // owner when the popup closes.
    virtual BOOL Create(HWND hOwner, CRect rc, UINT uMessageID) = 0;
    virtual BOOL CloseWindow() = 0;  // posts WM_CLOSE

protected:
    ~IDuiPopupWindow() = default;
};
