// CDuiWindowHost: routing the mouse and the keyboard to the windowless controls. One hot control
// (under the mouse), one focus control (keys), the left-button and capture state; the window says
// through its hooks what it does besides.
#include "DuiWindowHost.h"

namespace {

const CPoint kOutside(-1, -1);  // lies outside every control
constexpr int kWheelStep = WHEEL_DELTA;

}  // namespace

// ---- Focus --------------------------------------------------------------------------------------

void CDuiWindowHost::SetFocusControl(CControlBase* pControl)
{
    if (pControl == m_pFocusControl) return;
    CControlBase* pOldFocus = m_pFocusControl;
    m_pFocusControl = pControl;
    if (pOldFocus != nullptr) pOldFocus->OnFocusChange(FALSE);
    if (pControl != nullptr) pControl->OnFocusChange(TRUE);
}

void CDuiWindowHost::DropFocusUnlessHot()
{
    if (m_pFocusControl == nullptr || m_pFocusControl == m_pControl) return;
    CControlBase* pOldFocus = m_pFocusControl;
    m_pFocusControl = nullptr;
    pOldFocus->OnFocusChange(FALSE);
}

// ---- Mouse moves --------------------------------------------------------------------------------

void CDuiWindowHost::OnMouseMove(UINT nFlags, CPoint point) { RouteMouseMove(nFlags, point); }

void CDuiWindowHost::RefreshHover()
{
    CWnd* pWnd = GetHostWnd();
    if (pWnd->m_hWnd == nullptr) return;
    CPoint point;
    ::GetCursorPos(&point);
    pWnd->ScreenToClient(&point);
    RouteMouseMove(0, point);
}

// The leave only: no control waits for a hover, and a hover time asks the system to look where
// the mouse is at that pace for as long as it rests in the window (under Wine a hit test of the
// window every 10 ms or so).
BOOL CDuiWindowHost::RequestMouseTracking(CPoint)
{
    TRACKMOUSEEVENT tme = {sizeof(tme), TME_LEAVE, GetHostWnd()->m_hWnd, HOVER_DEFAULT};
    return ::TrackMouseEvent(&tme);
}

void CDuiWindowHost::AfterMouseMove(CPoint, BOOL) {}

void CDuiWindowHost::RouteMouseMove(UINT nFlags, CPoint point)
{
    if (!m_bTracking) m_bTracking = RequestMouseTracking(point);
    // The hot control keeps the mouse while it is over it, and during a drag wherever it goes.
    if (m_pControl != nullptr &&
        ((m_pControl->PtInRect(point) && m_pControl->AcceptsMouse(nFlags, point)) || m_bIsLButtonDown)) {
        if (m_bTracking) {
            m_pControl->DispatchMouseMove(nFlags, point);
            AfterMouseMove(point, TRUE);
            return;
        }
        if (m_bIsLButtonDown) return;
    } else if (m_pControl == nullptr && m_bIsLButtonDown) {
        return;
    }
    ChooseHotControl(nFlags, point);
    AfterMouseMove(point, FALSE);
}

void CDuiWindowHost::ChooseHotControlForPress(UINT nFlags, CPoint point)
{
    // A press during a drag belongs to the control that holds the mouse.
    if (m_bIsLButtonDown) return;
    if (m_bTracking && m_pControl != nullptr && m_pControl->PtInRect(point)) return;
    // Heard as a move without buttons: no control may take it for the start of a drag.
    RouteMouseMove(nFlags & ~static_cast<UINT>(MK_LBUTTON | MK_RBUTTON | MK_MBUTTON), point);
}

void CDuiWindowHost::ChooseHotControl(UINT nFlags, CPoint point)
{
    if (!m_bTracking) {
        m_pControl = nullptr;
        return;
    }
    // Every control hears the move (hover looks end); the last responsive control under the
    // point wins, and one of an earlier list (the chrome) wins over any of a later one. By
    // index: a control may open or close other windows while it hears the move.
    CControlBase* pHot = nullptr;
    for (const ControlList* pList : m_inputOrder) {
        const BOOL bEarlierWon = pHot != nullptr;
        for (size_t i = 0; i < pList->size(); ++i) {
            CControlBase* pControl = (*pList)[i];
            pControl->DispatchMouseMove(nFlags, point);
            if (!bEarlierWon && pControl->PtInRect(point) && pControl->GetResponse()) pHot = pControl;
        }
    }
    m_pControl = pHot;
}

void CDuiWindowHost::AfterMouseLeave(BOOL) {}

void CDuiWindowHost::OnMouseLeave()
{
    m_bTracking = FALSE;
    BOOL bHotControlTold = FALSE;
    // During a drag the hot control keeps the mouse outside the window too.
    if (!m_bIsLButtonDown) {
        if (m_pControl != nullptr) {
            m_pControl->DispatchMouseMove(0, kOutside);
            bHotControlTold = TRUE;
        }
        m_pControl = nullptr;
    }
    AfterMouseLeave(bHotControlTold);
}

void CDuiWindowHost::OnMouseHover(UINT, CPoint) {}

// ---- Buttons ------------------------------------------------------------------------------------

BOOL CDuiWindowHost::HotControlTakes(UINT nFlags, CPoint point) const
{
    return m_pControl != nullptr && m_pControl->IsControlVisible() && m_pControl->PtInRect(point) &&
           m_pControl->AcceptsMouse(nFlags, point);
}

BOOL CDuiWindowHost::CanTakeCapture(UINT nFlags, CPoint point) const
{
    if (m_bIsSetCapture || !m_bIsLButtonDown || GetHostWnd()->m_hWnd == nullptr) return FALSE;
    if (m_pControl != nullptr && !m_pControl->AcceptsMouse(nFlags, point)) return FALSE;
    return (::GetKeyState(VK_LBUTTON) & 0x8000) != 0;
}

void CDuiWindowHost::ForgetHiddenHotControl()
{
    if (m_pControl != nullptr && !m_pControl->IsControlVisible()) m_pControl = nullptr;
}

BOOL CDuiWindowHost::PressHotControl(BOOL bLeftButton, UINT nFlags, CPoint point)
{
    m_pFocusControl = m_pControl;  // directly: the control's own dispatch tells it
    if (!bLeftButton) return m_pControl->DispatchRButtonDown(nFlags, point);
    m_bIsLButtonDown = TRUE;
    return m_pControl->DispatchLButtonDown(nFlags, point);
}

BOOL CDuiWindowHost::TakeCaptureIfAllowed(UINT nFlags, CPoint point)
{
    if (!CanTakeCapture(nFlags, point)) return FALSE;
    GetHostWnd()->SetCapture();
    m_bIsSetCapture = TRUE;
    return TRUE;
}

void CDuiWindowHost::ReleaseHotAfterButton(BOOL (CControlBase::*pfnDispatch)(UINT, CPoint), UINT nFlags,
                                           CPoint point)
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

void CDuiWindowHost::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (m_bIsSetCapture) {
        m_bIsSetCapture = FALSE;
        ::ReleaseCapture();
    }
    m_bIsLButtonDown = FALSE;
    ReleaseHotAfterButton(&CControlBase::DispatchLButtonUp, nFlags, point);
    AfterButtonRelease(WM_LBUTTONUP, point);
}

void CDuiWindowHost::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    ReleaseHotAfterButton(&CControlBase::DispatchLButtonDblClk, nFlags, point);
    AfterButtonRelease(WM_LBUTTONDBLCLK, point);
}

void CDuiWindowHost::OnRButtonUp(UINT nFlags, CPoint point)
{
    ReleaseHotAfterButton(&CControlBase::DispatchRButtonUp, nFlags, point);
    AfterButtonRelease(WM_RBUTTONUP, point);
}

void CDuiWindowHost::OnRButtonDblClk(UINT nFlags, CPoint point)
{
    ReleaseHotAfterButton(&CControlBase::DispatchRButtonDblClk, nFlags, point);
    AfterButtonRelease(WM_RBUTTONDBLCLK, point);
}

void CDuiWindowHost::OnCaptureChanged(CWnd* pWnd)
{
    // Another window took the mouse: this one no longer holds it.
    if (pWnd == nullptr || pWnd->GetSafeHwnd() != GetHostWnd()->m_hWnd) m_bIsSetCapture = FALSE;
}

// ---- Wheel --------------------------------------------------------------------------------------

// The controls' scroll dispatch carries the wheel direction where a mouse message has its flags.
// Each list is offered the step until one of its controls takes it.
BOOL CDuiWindowHost::ScrollOneStep(BOOL bDown, CPoint point)
{
    if (m_pControl != nullptr && m_pControl->DispatchScroll(TRUE, bDown, point)) return TRUE;
    BOOL bTaken = FALSE;
    for (const ControlList* pList : m_inputOrder) {
        for (size_t i = 0; i < pList->size(); ++i) {
            if ((*pList)[i]->DispatchScroll(TRUE, bDown, point)) {
                bTaken = TRUE;
                break;
            }
        }
    }
    return bTaken;
}

BOOL CDuiWindowHost::OnMouseWheel(UINT, short zDelta, CPoint pt)
{
    GetHostWnd()->ScreenToClient(&pt);
    const int nSteps = zDelta / kWheelStep;
    const BOOL bDown = nSteps <= 0;  // turned toward the user
    BOOL bTaken = FALSE;
    for (int i = 0; i < (nSteps < 0 ? -nSteps : nSteps); ++i) {
        if (ScrollOneStep(bDown, pt)) bTaken = TRUE;
    }
    return bTaken;
}

// ---- Activation ---------------------------------------------------------------------------------

BOOL CDuiWindowHost::OnDeactivate() { return FALSE; }

void CDuiWindowHost::ForgetMouseState()
{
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

namespace {

// Whether hWnd lies below hUpper in the z-order.
bool LiesBelow(HWND hWnd, HWND hUpper)
{
    for (HWND hNext = ::GetWindow(hUpper, GW_HWNDNEXT); hNext != nullptr; hNext = ::GetWindow(hNext, GW_HWNDNEXT)) {
        if (hNext == hWnd) return true;
    }
    return false;
}

// An owned window stays above its owner. Under Wine without a window manager an activated window
// ends over the windows it owns a moment after its activation, with no message about it, and the
// X server is told only of a window that comes to the very top: an owned window found below its
// owner goes back to the top, where the screen shows it.
BOOL CALLBACK RaiseOwnedWindow(HWND hWnd, LPARAM lParam)
{
    const HWND hOwner = reinterpret_cast<HWND>(lParam);
    if (::GetWindow(hWnd, GW_OWNER) == hOwner && ::IsWindowVisible(hWnd) && LiesBelow(hWnd, hOwner))
        ::SetWindowPos(hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return TRUE;
}

}  // namespace

// Under Wine a focus change inside a window that is active already (a press that hides the
// focused child window of a page, a press into a child window) can put that window over the
// windows it owns too, again with no message to it: every focus change of the thread makes the
// window it happens in watch its owned windows for a while.
LRESULT CALLBACK CDuiWindowHost::WatchOwnedWindowsOnFocus(int nCode, WPARAM wParam, LPARAM lParam)
{
    if (nCode == HCBT_SETFOCUS && wParam != 0) {
        const HWND hRoot = ::GetAncestor(reinterpret_cast<HWND>(wParam), GA_ROOT);
        if (auto* pHost = dynamic_cast<CDuiWindowHost*>(CWnd::FromHandlePermanent(hRoot))) pHost->WatchOwnedWindows();
    }
    return ::CallNextHookEx(nullptr, nCode, wParam, lParam);
}

// One hook a thread, from the first activation of one of its windows to the thread's end.
void CDuiWindowHost::HookFocusChanges()
{
    thread_local HHOOK hHook = nullptr;
    if (hHook == nullptr) hHook = ::SetWindowsHookExW(WH_CBT, WatchOwnedWindowsOnFocus, nullptr, ::GetCurrentThreadId());
}

void CDuiWindowHost::RaiseOwnedWindows()
{
    if (HWND hWnd = GetHostWnd()->GetSafeHwnd())
        ::EnumThreadWindows(::GetCurrentThreadId(), RaiseOwnedWindow, reinterpret_cast<LPARAM>(hWnd));
}

BOOL CDuiWindowHost::OnNcActivate(BOOL bActive)
{
    if (!bActive) {
        if (OnDeactivate()) return TRUE;
        ForgetMouseState();
    } else {
        RaiseOwnedWindows();
        WatchOwnedWindows();
        HookFocusChanges();
    }
    InvalidateChanged(nullptr);
    return TRUE;  // the system draws no caption or frame
}

// ---- Keys ---------------------------------------------------------------------------------------

UINT CDuiWindowHost::GetModifierCode()
{
    UINT nModifier = 0;
    if (::GetKeyState(VK_MENU) < 0) nModifier |= DUI_MODIFIER_ALT;
    if (::GetKeyState(VK_SHIFT) < 0) nModifier |= DUI_MODIFIER_SHIFT;
    if (::GetKeyState(VK_CONTROL) < 0) nModifier |= DUI_MODIFIER_CTRL;
    return nModifier;
}

BOOL CDuiWindowHost::DispatchKeyToControls(UINT nChar, UINT nRepCnt, UINT nModifier)
{
    if (m_pControl != nullptr && m_pControl->DispatchKeyDown(nChar, nRepCnt, nModifier)) return TRUE;
    for (const ControlList* pList : m_inputOrder) {
        for (size_t i = 0; i < pList->size(); ++i) {
            CControlBase* pControl = (*pList)[i];
            // The hot control was asked already; asking it twice would report its key twice.
            if (pControl != m_pControl && pControl->DispatchKeyDown(nChar, nRepCnt, nModifier)) return TRUE;
        }
    }
    return FALSE;
}

// ---- Tab order ----------------------------------------------------------------------------------

template <typename Iterator>
CControlBase* CDuiWindowHost::FindTabStop(Iterator itBegin, Iterator itEnd, BOOL bNext,
                                          BOOL bSearchInsideTabStops) const
{
    BOOL bPassed = FALSE;
    for (Iterator it = itBegin; it != itEnd; ++it) {
        if (bPassed && (*it)->IsTabCandidate()) return *it;
        if (*it == m_pFocusControl) bPassed = TRUE;
    }
    if (m_pFocusControl == nullptr) bPassed = TRUE;
    // The search looks inside the control under the mouse (else the first one) for a focus
    // control nested in a container; looking must not make that control the hot one.
    CControlBase* pSearched = m_pControl;
    for (Iterator it = itBegin; it != itEnd; ++it) {
        if (pSearched == nullptr) pSearched = *it;
        if (bPassed && (*it)->IsTabCandidate()) return *it;
        if (*it != pSearched || (!bSearchInsideTabStops && (*it)->GetTabStop())) continue;
        CControlBase* pFound = bNext ? (*it)->GetNextTabStop(m_pFocusControl) : (*it)->GetPrevTabStop(m_pFocusControl);
        if (pFound != nullptr) return pFound;
    }
    return nullptr;
}

CControlBase* CDuiWindowHost::FindTabTarget(BOOL bNext, BOOL bSearchInsideTabStops) const
{
    if (bNext) return FindTabStop(m_vecControl.begin(), m_vecControl.end(), TRUE, bSearchInsideTabStops);
    return FindTabStop(m_vecControl.rbegin(), m_vecControl.rend(), FALSE, bSearchInsideTabStops);
}
