// CDlgPopup: routing the mouse and the keyboard to the windowless controls and to the hooks of
// subclasses. The popup keeps one hot control (under the mouse), one focus control (the last one
// pressed), the left-button and capture state, and closes itself when it loses activation.
#include "DlgPopup.h"
#include "DuiFocus.h"

#include "DlgBase.h"

namespace {

constexpr DWORD kHoverTime = 1;  // ms
const CPoint kOutside(-1, -1);  // lies outside every control
constexpr int kWheelStep = WHEEL_DELTA;

}  // namespace

// ---- Focus --------------------------------------------------------------------------------------

void CDlgPopup::DropFocusUnlessHot() { ::DropFocusUnlessHot(m_pFocusControl, m_pControl); }

// ---- Mouse moves --------------------------------------------------------------------------------

void CDlgPopup::OnMouseMove(UINT nFlags, CPoint point) { HandleMouseMove(nFlags, point); }

void CDlgPopup::RetrackHover()
{
    // Only a popup on the screen has a control under the cursor.
    if (!m_bCreated || m_hWnd == nullptr || !IsWindowVisible()) return;
    CPoint point;
    ::GetCursorPos(&point);
    ScreenToClient(&point);
    HandleMouseMove(0, point);
}

void CDlgPopup::HandleMouseMove(UINT nFlags, CPoint point)
{
    if (!m_bTracking) {
        TRACKMOUSEEVENT tme = {sizeof(tme), TME_LEAVE | TME_HOVER, m_hWnd, kHoverTime};
        m_bTracking = ::TrackMouseEvent(&tme);
    }
    if (m_pControl != nullptr &&
        ((m_pControl->PtInRect(point) && m_pControl->AcceptsMouse(nFlags, point)) || m_bIsLButtonDown)) {
        if (m_bTracking) {
            m_pControl->DispatchMouseMove(nFlags, point);
            RefreshAllControls();
            return;
        }
        if (m_bIsLButtonDown) return;
    } else if (m_pControl == nullptr && m_bIsLButtonDown) {
        return;
    }
    ChooseHotControl(nFlags, point);
    if (OnWindowMouseMove(point) && m_bCreated) RedrawNow();
    RefreshAllControls();
}

void CDlgPopup::ChooseHotControl(UINT nFlags, CPoint point)
{
    if (!m_bTracking) {
        m_pControl = nullptr;
        return;
    }
    // Every control hears the move (hover looks end); the last responsive one under the point
    // wins. By index: a control may open or close other windows while it hears the move.
    CControlBase* pHot = nullptr;
    for (size_t i = 0; i < m_vecControl.size(); ++i) {
        CControlBase* pControl = m_vecControl[i];
        pControl->DispatchMouseMove(nFlags, point);
        if (pControl->PtInRect(point) && pControl->GetResponse()) pHot = pControl;
    }
    m_pControl = pHot;
}

void CDlgPopup::OnMouseLeave()
{
    m_bTracking = FALSE;
    if (m_bIsLButtonDown) return;
    if (m_pControl != nullptr) {
        m_pControl->DispatchMouseMove(0, kOutside);
        RefreshAllControls();
    }
    m_pControl = nullptr;
}

void CDlgPopup::OnMouseHover(UINT, CPoint) {}

// ---- Buttons ------------------------------------------------------------------------------------

BOOL CDlgPopup::HotControlTakes(UINT nFlags, CPoint point) const
{
    return m_pControl != nullptr && m_pControl->IsControlVisible() && m_pControl->PtInRect(point) &&
           m_pControl->AcceptsMouse(nFlags, point);
}

BOOL CDlgPopup::CanTakeCapture(UINT nFlags, CPoint point) const
{
    // A control that ran a modal loop on its press may find the button released and the popup
    // deactivated or gone: then nobody may hold the mouse.
    if (m_bIsSetCapture || !m_bIsLButtonDown || m_hWnd == nullptr) return FALSE;
    if (m_pControl != nullptr && !m_pControl->AcceptsMouse(nFlags, point)) return FALSE;
    return (::GetKeyState(VK_LBUTTON) & 0x8000) != 0;
}

void CDlgPopup::OnLButtonDown(UINT nFlags, CPoint point)
{
    DropFocusUnlessHot();
    if (m_pControl != nullptr && !m_pControl->IsControlVisible()) m_pControl = nullptr;
    if (HotControlTakes(nFlags, point)) {
        m_bIsLButtonDown = TRUE;
        m_pFocusControl = m_pControl;  // directly: the control's own dispatch tells it
        m_pControl->DispatchLButtonDown(nFlags, point);
        if (CanTakeCapture(nFlags, point)) {
            SetCapture();
            m_bIsSetCapture = TRUE;
        }
        RefreshAllControls();
        return;
    }
    if (OnWindowLButtonDown(point)) {
        RedrawNow();
    } else {
        RefreshAllControls();
    }
}

void CDlgPopup::ReleaseHotAfterButton(BOOL (CControlBase::*pfnDispatch)(UINT, CPoint), UINT nFlags, CPoint point)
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

void CDlgPopup::AfterButtonHook(BOOL bRedraw)
{
    if (bRedraw && m_bCreated) RedrawNow();
    RefreshAllControls();
    if (m_hWnd != nullptr) Default();
}

void CDlgPopup::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (m_bIsSetCapture) {
        m_bIsSetCapture = FALSE;
        ::ReleaseCapture();
    }
    m_bIsLButtonDown = FALSE;
    ReleaseHotAfterButton(&CControlBase::DispatchLButtonUp, nFlags, point);
    AfterButtonHook(OnWindowLButtonUp(point));
}

void CDlgPopup::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    ReleaseHotAfterButton(&CControlBase::DispatchLButtonDblClk, nFlags, point);
    AfterButtonHook(OnWindowLButtonDblClk(point));
}

void CDlgPopup::OnRButtonDown(UINT nFlags, CPoint point)
{
    DropFocusUnlessHot();
    if (m_pControl != nullptr && !m_pControl->IsControlVisible()) m_pControl = nullptr;
    // The right button never captures the mouse.
    if (HotControlTakes(nFlags, point)) {
        m_pFocusControl = m_pControl;
        m_pControl->DispatchRButtonDown(nFlags, point);
    }
    if (OnWindowRButtonDown(point)) {
        RedrawNow();
    } else {
        RefreshAllControls();
    }
}

void CDlgPopup::OnRButtonUp(UINT nFlags, CPoint point)
{
    ReleaseHotAfterButton(&CControlBase::DispatchRButtonUp, nFlags, point);
    AfterButtonHook(OnWindowRButtonUp(point));
}

void CDlgPopup::OnRButtonDblClk(UINT nFlags, CPoint point)
{
    ReleaseHotAfterButton(&CControlBase::DispatchRButtonDblClk, nFlags, point);
    AfterButtonHook(OnWindowRButtonDblClk(point));
}

void CDlgPopup::OnCaptureChanged(CWnd* pWnd)
{
    // Another window took the mouse: the popup no longer holds it.
    if (pWnd == nullptr || pWnd->GetSafeHwnd() != m_hWnd) m_bIsSetCapture = FALSE;
}

BOOL CDlgPopup::OnWindowMouseMove(CPoint) { return FALSE; }
BOOL CDlgPopup::OnWindowLButtonDown(CPoint) { return FALSE; }
BOOL CDlgPopup::OnWindowLButtonUp(CPoint) { return FALSE; }
BOOL CDlgPopup::OnWindowLButtonDblClk(CPoint) { return FALSE; }
BOOL CDlgPopup::OnWindowRButtonDown(CPoint) { return FALSE; }
BOOL CDlgPopup::OnWindowRButtonUp(CPoint) { return FALSE; }
BOOL CDlgPopup::OnWindowRButtonDblClk(CPoint) { return FALSE; }
BOOL CDlgPopup::OnWindowKeyDown(UINT, UINT, UINT) { return FALSE; }

// ---- Wheel and keys -----------------------------------------------------------------------------

// The controls' scroll dispatch carries the wheel direction where a mouse message has its flags.
BOOL CDlgPopup::ScrollOneStep(BOOL bDown, CPoint point)
{
    if (m_pControl != nullptr && m_pControl->DispatchScroll(TRUE, bDown, point)) return TRUE;
    for (size_t i = 0; i < m_vecControl.size(); ++i) {
        if (m_vecControl[i]->DispatchScroll(TRUE, bDown, point)) return TRUE;
    }
    return FALSE;
}

BOOL CDlgPopup::OnMouseWheel(UINT, short zDelta, CPoint pt)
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

BOOL CDlgPopup::DispatchKeyToControls(UINT nChar, UINT nRepCnt, UINT nModifier)
{
    if (m_pControl != nullptr && m_pControl->DispatchKeyDown(nChar, nRepCnt, nModifier)) return TRUE;
    for (size_t i = 0; i < m_vecControl.size(); ++i) {
        CControlBase* pControl = m_vecControl[i];
        // The hot control was asked already; asking it twice would report its key twice.
        if (pControl != m_pControl && pControl->DispatchKeyDown(nChar, nRepCnt, nModifier)) return TRUE;
    }
    return FALSE;
}

void CDlgPopup::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // Controls compare shortcuts against the framework's modifier code, as in a dialog.
    if (DispatchKeyToControls(nChar, nRepCnt, CDlgBase::GetModifierCode())) return;
    if (OnWindowKeyDown(nChar, nRepCnt, nFlags)) return;
    if (m_hWnd != nullptr) Default();
}

// ---- Activation ---------------------------------------------------------------------------------

BOOL CDlgPopup::OnNcActivate(BOOL bActive)
{
    if (!bActive && m_bAutoClose) {
        RequestClose();
        return TRUE;
    }
    if (!bActive) {
        m_bTracking = FALSE;
        if (m_bIsSetCapture && ::GetCapture() == m_hWnd) ::ReleaseCapture();
        m_bIsSetCapture = FALSE;
        if (m_bIsLButtonDown) {
            m_bIsLButtonDown = FALSE;
            if (m_pControl != nullptr) m_pControl->DispatchLButtonUp(0, kOutside);
        } else if (m_pControl != nullptr) {
            m_pControl->DispatchMouseMove(0, kOutside);
        }
        m_pControl = nullptr;
    }
    if (m_hWnd != nullptr) Invalidate();
    return TRUE;  // the system draws no frame
}

// ---- Tab order ----------------------------------------------------------------------------------

template <typename Iterator>
CControlBase* CDlgPopup::FindTabStop(Iterator itBegin, Iterator itEnd, BOOL bNext) const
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
        if (*it != pSearched) continue;
        CControlBase* pFound = bNext ? (*it)->GetNextTabStop(m_pFocusControl) : (*it)->GetPrevTabStop(m_pFocusControl);
        if (pFound != nullptr) return pFound;
    }
    return nullptr;
}

CControlBase* CDlgPopup::GetNextTabStop() { return FindTabStop(m_vecControl.begin(), m_vecControl.end(), TRUE); }

CControlBase* CDlgPopup::GetPrevTabStop() { return FindTabStop(m_vecControl.rbegin(), m_vecControl.rend(), FALSE); }

// ---- Frame --------------------------------------------------------------------------------------

void CDlgPopup::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*)
{
    // Nothing is changed: the proposed window rectangle stays the client rectangle.
}

LRESULT CDlgPopup::OnNcHitTest(CPoint) { return HTCLIENT; }
