// CDuiNativeWnd ("nativewnd"): places an ordinary Windows child window, made by the program's
// code and attached here, inside a DirectUI layout. The control owns the window (and the
// window object that wraps it, when one was given), keeps it at the control's rectangle, shows
// and hides it with the control, hands it Enter and Esc, and destroys it with the control. It
// draws nothing itself: the window paints itself.
#pragma once

#include <afxwin.h>

#include "ControlBase.h"

class CDlgBase;

class CDuiNativeWnd : public CControlBase {
public:
    CDuiNativeWnd(HWND hWnd, CDuiObject* pParent);
    ~CDuiNativeWnd() override;  // destroys the hosted window

    // Factory record parts: the tag, and a new host when asked for exactly that tag.
    static LPCTSTR GetControlTag();
    static CControlBase* CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent);

    // ---- CDuiObject ---------------------------------------------------------------------------
    BOOL IsClass(LPCTSTR lpszTag) const override;  // "nativewnd"
    LPCTSTR GetClassTag() const override;
    LPCTSTR GetBaseClassTag() const override;  // null
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;

    // ---- CControlBase -------------------------------------------------------------------------
    void DrawControl(CDC& dc, CRect rcUpdate) override;  // nothing
    // Moves the window to the rectangle, given in the owner window's client coordinates.
    void LayoutInRect(CRect rc) override;
    // The window follows the control's own visibility too, not only its container's.
    void SetVisibleState(BOOL bIsVisible) override;
    void ShowNativeWindow(BOOL bShow) override;
    // Enter and Esc reach the window as WM_CHAR; TRUE when it answers non-zero.
    BOOL OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;

    // ---- Own operations -----------------------------------------------------------------------
    // Replaces the hosted window: the old one is destroyed and its object deleted, the new one
    // hidden and moved to the control's rectangle. FALSE, and nothing changes, for null or a
    // handle that is no window; the handle already hosted changes nothing and answers TRUE.
    BOOL AttachHwnd(HWND hWnd);
    // The same with the object's window; on success the control owns the object, on failure
    // the caller keeps it.
    BOOL AttachWnd(CWnd* pWnd);
    CWnd* GetNativeWnd() const { return m_pWnd; }  // null when only a handle was attached
    void DestroyNativeWindow();
    CDlgBase* GetOwnerDialog() const;

    void SetDelayCreate(BOOL bDelayCreate);
    BOOL IsDelayCreate() const { return m_bDelayCreate ? TRUE : FALSE; }
    BOOL IsCreated() const { return m_bCreated ? TRUE : FALSE; }
    BOOL ResetCreated();
    LRESULT FilterMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);

private:
    HRESULT SetDelayCreateAttribute(const CString& strValue, BOOL bLoading);
    BOOL HasWindow() const { return m_hNativeWnd != nullptr && ::IsWindow(m_hNativeWnd); }
    // Puts the window at m_rc, re-read from the position string when there is one.
    void PlaceWindow();

    CWnd* m_pWnd = nullptr;  // owned: the object wrapping the hosted window, if any
    BYTE m_bCreated = FALSE;  // cleared whenever the delay-create flag changes
    BYTE m_bDelayCreate = FALSE;  // "delaycreate"
};
