// CDlgPopup: what the popup adds to the window host's routing of the mouse and the keyboard: the
// hooks of subclasses after the controls, an immediate repaint when a hook asks for one, keys
// through the controls to the subclass, and closing itself when it loses activation.
#include "DlgPopup.h"

// ---- Mouse moves --------------------------------------------------------------------------------

void CDlgPopup::RefreshHover()
{
    if (!m_bCreated || m_hWnd == nullptr || !IsWindowVisible()) return;
    CDuiWindowHost::RefreshHover();
}

void CDlgPopup::AfterMouseMove(CPoint point, BOOL bHotControlOnly)
{
    if (!bHotControlOnly && OnWindowMouseMove(point) && m_bCreated) RedrawNow();
    RefreshAllControls();
}

void CDlgPopup::AfterMouseLeave(BOOL bHotControlTold)
{
    if (bHotControlTold) RefreshAllControls();
}

// ---- Buttons ------------------------------------------------------------------------------------

void CDlgPopup::OnLButtonDown(UINT nFlags, CPoint point)
{
    ChooseHotControlForPress(nFlags, point);
    DropFocusUnlessHot();
    ForgetHiddenHotControl();
    if (HotControlTakes(nFlags, point)) {
        PressHotControl(TRUE, nFlags, point);
        TakeCaptureIfAllowed(nFlags, point);
        RefreshAllControls();
        return;
    }
    if (OnWindowLButtonDown(point)) {
        RedrawNow();
    } else {
        RefreshAllControls();
    }
}

void CDlgPopup::OnRButtonDown(UINT nFlags, CPoint point)
{
    ChooseHotControlForPress(nFlags, point);
    DropFocusUnlessHot();
    ForgetHiddenHotControl();
    // The right button never captures the mouse.
    if (HotControlTakes(nFlags, point)) PressHotControl(FALSE, nFlags, point);
    if (OnWindowRButtonDown(point)) {
        RedrawNow();
    } else {
        RefreshAllControls();
    }
}

void CDlgPopup::AfterButtonRelease(UINT uMessage, CPoint point)
{
    BOOL bRedraw = FALSE;
    switch (uMessage) {
    case WM_LBUTTONUP:
        bRedraw = OnWindowLButtonUp(point);
        break;
    case WM_LBUTTONDBLCLK:
        bRedraw = OnWindowLButtonDblClk(point);
        break;
    case WM_RBUTTONUP:
        bRedraw = OnWindowRButtonUp(point);
        break;
    case WM_RBUTTONDBLCLK:
        bRedraw = OnWindowRButtonDblClk(point);
        break;
    default:
        break;
    }
    AfterButtonHook(bRedraw);
}

void CDlgPopup::AfterButtonHook(BOOL bRedraw)
{
    if (bRedraw && m_bCreated) RedrawNow();
    RefreshAllControls();
    if (m_hWnd != nullptr) Default();
}

BOOL CDlgPopup::OnWindowMouseMove(CPoint) { return FALSE; }
BOOL CDlgPopup::OnWindowLButtonDown(CPoint) { return FALSE; }
BOOL CDlgPopup::OnWindowLButtonUp(CPoint) { return FALSE; }
BOOL CDlgPopup::OnWindowLButtonDblClk(CPoint) { return FALSE; }
BOOL CDlgPopup::OnWindowRButtonDown(CPoint) { return FALSE; }
BOOL CDlgPopup::OnWindowRButtonUp(CPoint) { return FALSE; }
BOOL CDlgPopup::OnWindowRButtonDblClk(CPoint) { return FALSE; }
BOOL CDlgPopup::OnWindowKeyDown(UINT, UINT, UINT) { return FALSE; }

// ---- Keys ---------------------------------------------------------------------------------------

void CDlgPopup::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // Controls compare shortcuts against the framework's modifier code, as in a dialog.
    if (DispatchKeyToControls(nChar, nRepCnt, GetModifierCode())) return;
    if (OnWindowKeyDown(nChar, nRepCnt, nFlags)) return;
    if (m_hWnd != nullptr) Default();
}

// ---- Activation ---------------------------------------------------------------------------------

BOOL CDlgPopup::OnDeactivate()
{
    if (m_bAutoClose) {
        RequestClose();
        return TRUE;
    }
    if (m_bIsSetCapture && ::GetCapture() == m_hWnd) ::ReleaseCapture();
    return FALSE;
}

// ---- Frame --------------------------------------------------------------------------------------

void CDlgPopup::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*)
{
    // Nothing is changed: the proposed window rectangle stays the client rectangle.
}

LRESULT CDlgPopup::OnNcHitTest(CPoint) { return HTCLIENT; }
