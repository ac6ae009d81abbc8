// CDlgBase: what the dialog adds to the window host's routing of the mouse and the keyboard:
// clicks that no control takes drag the window, a double click on the caption control maximises
// it, the mouse over the window holds off auto-close, keys reach the controls before the class
// library's dialog keys, the tooltip, and one open drop-down popup.
#include "DlgBase.h"

#include <commctrl.h>

#include "IDuiPopupWindow.h"

namespace {

LPARAM PackPoint(CPoint point) { return MAKELPARAM(point.x, point.y); }

}  // namespace

// ---- Mouse moves --------------------------------------------------------------------------------

BOOL CDlgBase::RequestMouseTracking(CPoint point)
{
    // A request made while the mouse is elsewhere (a refresh after a layout change) tracks
    // nothing, and no leave would ever end it.
    if (!IsOverWindow(point)) return FALSE;
    const BOOL bTracking = CDuiWindowHost::RequestMouseTracking(point);
    // The dialog does not close itself while the mouse is over it.
    if (bTracking) StopAutoCloseTimer();
    return bTracking;
}

BOOL CDlgBase::IsOverWindow(CPoint point) const
{
    CRect rcClient;
    GetClientRect(&rcClient);
    return rcClient.PtInRect(point);
}

void CDlgBase::AfterMouseLeave(BOOL)
{
    if ((m_bAutoClose || m_bAutoHide) && m_uAutoCloseDelayTime != 0 && m_uTimerAutoClose == 0) StartAutoCloseTimer();
}

// ---- Buttons ------------------------------------------------------------------------------------

BOOL CDlgBase::HotControlTakes(UINT nFlags, CPoint point) const
{
    return m_pControl != nullptr && m_pControl->GetResponse() && CDuiWindowHost::HotControlTakes(nFlags, point);
}

BOOL CDlgBase::CanTakeCapture(UINT nFlags, CPoint point) const
{
    // A control that ran a modal loop on its press may find the window deactivated (which
    // cleared the left-button state): then nobody may hold the mouse.
    return m_pControl != nullptr && CDuiWindowHost::CanTakeCapture(nFlags, point) && ::GetActiveWindow() == m_hWnd;
}

void CDlgBase::OnLButtonDown(UINT nFlags, CPoint point)
{
    ChooseHotControlForPress(nFlags, point);
    DropFocusUnlessHot();
    if (HotControlTakes(nFlags, point)) {
        const BOOL bTaken = PressHotControl(TRUE, nFlags, point);
        if (TakeCaptureIfAllowed(nFlags, point)) return;
        if (bTaken) {
            Default();
            return;
        }
    }
    // Any part of the window that no control takes moves the window.
    PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, PackPoint(point));
    Default();
}

void CDlgBase::OnRButtonDown(UINT nFlags, CPoint point)
{
    ChooseHotControlForPress(nFlags, point);
    DropFocusUnlessHot();
    if (HotControlTakes(nFlags, point)) PressHotControl(FALSE, nFlags, point);
    Default();
}

void CDlgBase::AfterButtonRelease(UINT uMessage, CPoint point)
{
    if (uMessage == WM_LBUTTONDBLCLK) {
        CControlBase* pCaption = GetBaseControl(L"win.caption");
        if (pCaption == nullptr) pCaption = GetBaseControlById(DUI_ID_WIN_CAPTION);
        if (pCaption != nullptr && pCaption->GetRect().PtInRect(point))
            PostMessage(WM_NCLBUTTONDBLCLK, HTCAPTION, PackPoint(point));
    }
    Default();
}

// ---- Keys ---------------------------------------------------------------------------------------

void CDlgBase::OnKeyDown(UINT, UINT, UINT) { Default(); }

void CDlgBase::RelayToTooltip(MSG* pMsg)
{
    if (m_wndToolTip.GetSafeHwnd() != nullptr) m_wndToolTip.RelayEvent(pMsg);
}

BOOL CDlgBase::PreTranslateMessage(MSG* pMsg)
{
    switch (pMsg->message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        RelayToTooltip(pMsg);
        break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        const UINT nChar = static_cast<UINT>(pMsg->wParam);
        const UINT nModifier = GetModifierCode();
        if (nChar == VK_TAB && (nModifier == 0 || nModifier == DUI_MODIFIER_SHIFT)) {
            CControlBase* pTarget = nModifier == 0 ? GetNextTabControl() : GetPrevTabControl();
            if (pTarget != m_pFocusControl) {
                SetFocusControl(pTarget);
                return TRUE;
            }
        }
        if (DispatchKeyToControls(nChar, 1, nModifier)) return TRUE;
        // Never through the class library's dialog keys: they would end the dialog.
        if (nChar == VK_ESCAPE || nChar == VK_RETURN) return TRUE;
        break;
    }
    default:
        break;
    }
    return CDialog::PreTranslateMessage(pMsg);
}

// ---- Tab order ----------------------------------------------------------------------------------

// Base controls never take the focus by Tab; a tab stop under the mouse is not searched inside.
CControlBase* CDlgBase::GetNextTabControl() { return FindTabTarget(TRUE, FALSE); }

CControlBase* CDlgBase::GetPrevTabControl() { return FindTabTarget(FALSE, FALSE); }

// ---- Tooltip ------------------------------------------------------------------------------------

void CDlgBase::SetTooltip(CControlBase* pControl, const CString& strText, CRect rc, BOOL bControlWidth, int nTipWidth)
{
    const BOOL bMade = m_wndToolTip.GetSafeHwnd() == nullptr;
    if (bMade && (strText.IsEmpty() || !MakeTooltip())) return;
    m_wndToolTip.DelTool(this, 1);
    m_wndToolTip.Activate(FALSE);
    if (strText.IsEmpty()) return;
    if (bControlWidth && pControl != nullptr) {
        m_wndToolTip.SetMaxTipWidth(pControl->GetRect().Width());
    } else if (nTipWidth > 0) {
        m_wndToolTip.SetMaxTipWidth(nTipWidth);
    }
    m_wndToolTip.AddTool(this, strText, &rc, 1);
    m_wndToolTip.Activate(TRUE);
    if (bMade) RelayPointerToTooltip();
    if (pControl != nullptr) m_uTooltipCtrlID = pControl->GetID();
}

// The tooltip is made with the first tip, not with the window: the common controls it needs then
// load after the window's first paint, and not at all in a window that shows no tip.
BOOL CDlgBase::MakeTooltip() { return GetSafeHwnd() != nullptr && m_wndToolTip.Create(this, 0); }

// A tooltip just made missed the mouse message that brought its first tip: given the pointer's
// place now, it shows that tip as it shows the later ones.
void CDlgBase::RelayPointerToTooltip()
{
    MSG msg = {m_hWnd, WM_MOUSEMOVE, 0, 0, static_cast<DWORD>(::GetMessageTime()), {}};
    ::GetCursorPos(&msg.pt);
    CPoint point = msg.pt;
    ScreenToClient(&point);
    msg.lParam = MAKELPARAM(point.x, point.y);
    m_wndToolTip.RelayEvent(&msg);
}

void CDlgBase::ClearTooltip()
{
    if (m_wndToolTip.GetSafeHwnd() != nullptr) m_wndToolTip.DelTool(this, 1);
}

// ---- Popups -------------------------------------------------------------------------------------

void CDlgBase::OpenPopup(IDuiPopupWindow* pPopup, CRect rc, UINT uMessageID, BOOL bShow)
{
    ClosePopup();
    if (pPopup == nullptr) return;
    ClientToScreen(&rc);
    m_pOpenPopup = pPopup;
    pPopup->Create(m_hWnd, rc, uMessageID);
    m_hOpenPopupWnd = pPopup->GetPopupHWnd();
    if (bShow && m_hOpenPopupWnd != nullptr) ::ShowWindow(m_hOpenPopupWnd, SW_SHOW);
}

void CDlgBase::ClosePopup()
{
    if (m_pOpenPopup == nullptr) return;
    DropFocusUnlessHot();
    // A popup deletes itself with its window: without the window the object is not touched.
    if (m_hOpenPopupWnd != nullptr && ::IsWindow(m_hOpenPopupWnd)) m_pOpenPopup->CloseWindow();
    m_pOpenPopup = nullptr;
    m_hOpenPopupWnd = nullptr;
}
