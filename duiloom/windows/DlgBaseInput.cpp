// CDlgBase: routing the mouse and the keyboard to the windowless controls. The dialog keeps one
// hot control (under the mouse), one focus control (keys), the left-button and capture state
// and one open drop-down popup; clicks that no control takes drag the window.
#include "DlgBase.h"
#include "DuiFocus.h"

#include <commctrl.h>

#include "IDuiPopupWindow.h"

namespace {

constexpr DWORD kHoverTime = 1;  // ms
const CPoint kOutside(-1, -1);  // lies outside every control
constexpr int kWheelStep = WHEEL_DELTA;

LPARAM PackPoint(CPoint point) { return MAKELPARAM(point.x, point.y); }

}  // namespace

// ---- Focus --------------------------------------------------------------------------------------

void CDlgBase::SetFocusControl(CControlBase* pControl)
{
    if (pControl == m_pFocusControl) return;
    CControlBase* pOldFocus = m_pFocusControl;
    m_pFocusControl = pControl;
    if (pOldFocus != nullptr) pOldFocus->OnFocusChange(FALSE);
    if (pControl != nullptr) pControl->OnFocusChange(TRUE);
}

void CDlgBase::DropFocusUnlessHot() { ::DropFocusUnlessHot(m_pFocusControl, m_pControl); }

// ---- Mouse moves --------------------------------------------------------------------------------

void CDlgBase::OnMouseMove(UINT nFlags, CPoint point) { HandleMouseMove(nFlags, point); }

void CDlgBase::RefreshHover()
{
    if (m_hWnd == nullptr) return;
    CPoint point;
    ::GetCursorPos(&point);
    ScreenToClient(&point);
    HandleMouseMove(0, point);
}

void CDlgBase::HandleMouseMove(UINT nFlags, CPoint point)
{
    // A request made while the mouse is elsewhere (a refresh after a layout change) tracks
    // nothing, and no leave would ever end it.
    if (!m_bTracking && IsOverWindow(point)) {
        TRACKMOUSEEVENT tme = {sizeof(tme), TME_LEAVE | TME_HOVER, m_hWnd, kHoverTime};
        m_bTracking = ::TrackMouseEvent(&tme);
        // The dialog does not close itself while the mouse is over it.
        if (m_bTracking) StopAutoCloseTimer();
    }
    if (m_pControl != nullptr &&
        ((m_pControl->PtInRect(point) && m_pControl->AcceptsMouse(nFlags, point)) || m_bIsLButtonDown)) {
        if (m_bTracking) {
            m_pControl->DispatchMouseMove(nFlags, point);
            return;
        }
        if (m_bIsLButtonDown) return;
    } else if (m_pControl == nullptr && m_bIsLButtonDown) {
        return;
    }
    ChooseHotControl(nFlags, point);
}

BOOL CDlgBase::IsOverWindow(CPoint point) const
{
    CRect rcClient;
    GetClientRect(&rcClient);
    return rcClient.PtInRect(point);
}

void CDlgBase::ChooseHotControl(UINT nFlags, CPoint point)
{
    if (!m_bTracking) {
        m_pControl = nullptr;
        return;
    }
    // Every control hears the move (hover looks end); the last responsive control under the
    // point wins, and a base control wins over any body control.
    CControlBase* pHot = nullptr;
    for (CControlBase* pControl : m_vecBaseControl) {
        pControl->DispatchMouseMove(nFlags, point);
        if (pControl->PtInRect(point) && pControl->GetResponse()) pHot = pControl;
    }
    const BOOL bBaseWon = pHot != nullptr;
    for (CControlBase* pControl : m_vecControl) {
        pControl->DispatchMouseMove(nFlags, point);
        if (!bBaseWon && pControl->PtInRect(point) && pControl->GetResponse()) pHot = pControl;
    }
    m_pControl = pHot;
}

void CDlgBase::OnMouseLeave()
{
    m_bTracking = FALSE;
    if (!m_bIsLButtonDown) {
        if (m_pControl != nullptr) m_pControl->DispatchMouseMove(0, kOutside);
        m_pControl = nullptr;
    }
    if ((m_bAutoClose || m_bAutoHide) && m_uAutoCloseDelayTime != 0 && m_uTimerAutoClose == 0) StartAutoCloseTimer();
}

void CDlgBase::OnMouseHover(UINT, CPoint) {}

// ---- Buttons ------------------------------------------------------------------------------------

BOOL CDlgBase::HotControlTakes(UINT nFlags, CPoint point) const
{
    return m_pControl != nullptr && m_pControl->IsControlVisible() && m_pControl->GetResponse() &&
           m_pControl->PtInRect(point) && m_pControl->AcceptsMouse(nFlags, point);
}

BOOL CDlgBase::CanTakeCapture(UINT nFlags, CPoint point) const
{
    // A control that ran a modal loop on its press may find the button released and the
    // window deactivated (which cleared the left-button state): then nobody may hold the mouse.
    return !m_bIsSetCapture && m_bIsLButtonDown && m_pControl != nullptr && m_pControl->AcceptsMouse(nFlags, point) &&
           (::GetKeyState(VK_LBUTTON) & 0x8000) != 0 && ::GetActiveWindow() == m_hWnd;
}

void CDlgBase::OnLButtonDown(UINT nFlags, CPoint point)
{
    DropFocusUnlessHot();
    if (HotControlTakes(nFlags, point)) {
        m_bIsLButtonDown = TRUE;
        m_pFocusControl = m_pControl;  // directly: the control's own dispatch tells it
        const BOOL bTaken = m_pControl->DispatchLButtonDown(nFlags, point);
        if (CanTakeCapture(nFlags, point)) {
            SetCapture();
            m_bIsSetCapture = TRUE;
            return;
        }
        if (bTaken) {
            Default();
            return;
        }
    }
    // Any part of the window that no control takes moves the window.
    PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, PackPoint(point));
    Default();
}

void CDlgBase::ReleaseHotAfterButton(BOOL (CControlBase::*pfnDispatch)(UINT, CPoint), UINT nFlags, CPoint point)
{
    if (m_pControl == nullptr) return;
    if (!m_pControl->IsControlVisible() || !m_pControl->GetResponse()) {
        m_pControl = nullptr;
        return;
    }
    const CRect rcControl = m_pControl->GetRect();
    (m_pControl->*pfnDispatch)(nFlags, point);
    if (!rcControl.PtInRect(point)) m_pControl = nullptr;
}

void CDlgBase::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (m_bIsSetCapture) {
        m_bIsSetCapture = FALSE;
        ::ReleaseCapture();
    }
    m_bIsLButtonDown = FALSE;
    ReleaseHotAfterButton(&CControlBase::DispatchLButtonUp, nFlags, point);
    Default();
}

void CDlgBase::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    ReleaseHotAfterButton(&CControlBase::DispatchLButtonDblClk, nFlags, point);
    CControlBase* pCaption = GetBaseControl(L"win.caption");
    if (pCaption == nullptr) pCaption = GetBaseControlById(DUI_ID_WIN_CAPTION);
    if (pCaption != nullptr && pCaption->GetRect().PtInRect(point))
        PostMessage(WM_NCLBUTTONDBLCLK, HTCAPTION, PackPoint(point));
    Default();
}

void CDlgBase::OnRButtonDown(UINT nFlags, CPoint point)
{
    DropFocusUnlessHot();
    if (HotControlTakes(nFlags, point)) {
        m_pFocusControl = m_pControl;
        m_pControl->DispatchRButtonDown(nFlags, point);
    }
    Default();
}

void CDlgBase::OnRButtonUp(UINT nFlags, CPoint point)
{
    ReleaseHotAfterButton(&CControlBase::DispatchRButtonUp, nFlags, point);
    Default();
}

void CDlgBase::OnRButtonDblClk(UINT nFlags, CPoint point)
{
    ReleaseHotAfterButton(&CControlBase::DispatchRButtonDblClk, nFlags, point);
    Default();
}

void CDlgBase::OnCaptureChanged(CWnd* pWnd)
{
    // Another window took the mouse: the dialog no longer holds it.
    if (pWnd == nullptr || pWnd->GetSafeHwnd() != m_hWnd) m_bIsSetCapture = FALSE;
}

// The controls' scroll dispatch carries the wheel direction where a mouse message has its flags.
BOOL CDlgBase::ScrollOneStep(BOOL bDown, CPoint point)
{
    if (m_pControl != nullptr && m_pControl->DispatchScroll(TRUE, bDown, point)) return TRUE;
    BOOL bTaken = FALSE;
    for (CControlBase* pControl : m_vecBaseControl) {
        if (pControl->DispatchScroll(TRUE, bDown, point)) {
            bTaken = TRUE;
            break;
        }
    }
    for (CControlBase* pControl : m_vecControl) {
        if (pControl->DispatchScroll(TRUE, bDown, point)) return TRUE;
    }
    return bTaken;
}

BOOL CDlgBase::OnMouseWheel(UINT, short zDelta, CPoint pt)
{
    ScreenToClient(&pt);
    const int nSteps = zDelta / kWheelStep;
    const BOOL bDown = nSteps <= 0;  // turned toward the user
    BOOL bTaken = FALSE;
    for (int i = 0; i < (nSteps < 0 ? -nSteps : nSteps); ++i) {
        if (ScrollOneStep(bDown, pt)) bTaken = TRUE;
    }
    return bTaken;
}

BOOL CDlgBase::OnNcActivate(BOOL bActive)
{
    if (!bActive) {
        m_bTracking = FALSE;
        m_bIsSetCapture = FALSE;
        if (m_bIsLButtonDown) {
            m_bIsLButtonDown = FALSE;
            if (m_pControl != nullptr) m_pControl->DispatchLButtonUp(0, kOutside);
        } else if (m_pControl != nullptr) {
            m_pControl->DispatchMouseMove(0, kOutside);
        }
        m_pControl = nullptr;
    }
    Invalidate(TRUE);
    return TRUE;  // the system draws no caption
}

// ---- Keys ---------------------------------------------------------------------------------------

void CDlgBase::OnKeyDown(UINT, UINT, UINT) { Default(); }

UINT CDlgBase::GetModifierCode()
{
    UINT nModifier = 0;
    if (::GetKeyState(VK_MENU) < 0) nModifier |= DUI_MODIFIER_ALT;
    if (::GetKeyState(VK_SHIFT) < 0) nModifier |= DUI_MODIFIER_SHIFT;
    if (::GetKeyState(VK_CONTROL) < 0) nModifier |= DUI_MODIFIER_CTRL;
    return nModifier;
}

BOOL CDlgBase::DispatchKeyToControls(UINT nChar, UINT nModifier)
{
    if (m_pControl != nullptr && m_pControl->DispatchKeyDown(nChar, 1, nModifier)) return TRUE;
    for (const std::vector<CControlBase*>* pList : {&m_vecBaseControl, &m_vecControl}) {
        for (CControlBase* pControl : *pList) {
            // The hot control was asked already; asking it twice would report its key twice.
            if (pControl != m_pControl && pControl->DispatchKeyDown(nChar, 1, nModifier)) return TRUE;
        }
    }
    return FALSE;
}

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
        if (DispatchKeyToControls(nChar, nModifier)) return TRUE;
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

template <typename Iterator>
CControlBase* CDlgBase::FindTabControl(Iterator itBegin, Iterator itEnd, BOOL bNext)
{
    BOOL bPassed = FALSE;
    for (Iterator it = itBegin; it != itEnd; ++it) {
        if (bPassed && (*it)->IsTabCandidate()) return *it;
        if (*it == m_pFocusControl) bPassed = TRUE;
    }
    if (m_pFocusControl == nullptr) bPassed = TRUE;
    // The search looks inside the control under the mouse (else the first one) for a focus
    // control nested in a container; it must not make that control the hot one.
    CControlBase* pSearched = m_pControl;
    for (Iterator it = itBegin; it != itEnd; ++it) {
        if (pSearched == nullptr) pSearched = *it;
        if (bPassed && (*it)->IsTabCandidate()) return *it;
        if (*it != pSearched || (*it)->GetTabStop()) continue;
        CControlBase* pFound = bNext ? (*it)->GetNextTabStop(m_pFocusControl) : (*it)->GetPrevTabStop(m_pFocusControl);
        if (pFound != nullptr) return pFound;
    }
    return nullptr;
}

CControlBase* CDlgBase::GetNextTabControl() { return FindTabControl(m_vecControl.begin(), m_vecControl.end(), TRUE); }

CControlBase* CDlgBase::GetPrevTabControl() { return FindTabControl(m_vecControl.rbegin(), m_vecControl.rend(), FALSE); }

// ---- Tooltip ------------------------------------------------------------------------------------

void CDlgBase::SetTooltip(CControlBase* pControl, const CString& strText, CRect rc, BOOL bControlWidth, int nTipWidth)
{
    if (m_wndToolTip.GetSafeHwnd() == nullptr) return;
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
    if (pControl != nullptr) m_uTooltipCtrlID = pControl->GetID();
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
