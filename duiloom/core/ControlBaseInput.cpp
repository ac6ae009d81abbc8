// CControlBase: input from the window. A dispatch walks down to the child under the pointer
// (the active child), runs the control's own input operations and reports events to the
// parent as DUIMSG_* codes. Also the Tab order inside a container.
#include "ControlBase.h"

#include <algorithm>
#include <climits>

#include "DuiLimits.h"
#include "IDuiDialogWindow.h"

namespace {

// A container gives its own scroll bars these ids; they work in window coordinates, not in
// the container's scrolled content coordinates.
bool TakesRawPoint(const CControlBase* pChild) { return pChild->GetID() == 1 || pChild->GetID() == 2; }

BOOL Normalize(BOOL bValue) { return bValue ? TRUE : FALSE; }

// What a control does with a press that no child takes: the event it reports and the handler.
struct PressRoute {
    int nEventFlag;
    UINT uEventMsg;
    bool bReportInsideOnly;  // a release is reported wherever the pointer is
    BOOL (CControlBase::*pfnHandler)(UINT nFlags, CPoint point);
};

// By button (left, right), then by kind of press (down, up, double click).
const PressRoute kPressRoutes[2][3] = {
    {
        {DUI_EVENT_LDOWN, DUIMSG_LDOWN, true, &CControlBase::OnLButtonDown},
        {DUI_EVENT_LUP, DUIMSG_LUP, false, &CControlBase::OnLButtonUp},
        {DUI_EVENT_LDBLCLK, DUIMSG_LDBLCLK, true, &CControlBase::OnLButtonDblClk},
    },
    {
        {DUI_EVENT_RDOWN, DUIMSG_RDOWN, true, &CControlBase::OnRButtonDown},
        {DUI_EVENT_RUP, DUIMSG_RUP, false, &CControlBase::OnRButtonUp},
        {DUI_EVENT_RDBLCLK, DUIMSG_RDBLCLK, true, &CControlBase::OnRButtonDblClk},
    },
};

const PressRoute& RouteOf(DuiMouseButton button, DuiPress press)
{
    return kPressRoutes[static_cast<int>(button)][static_cast<int>(press)];
}

}  // namespace

// ---- Base behaviour of the input operations -----------------------------------------------------

BOOL CControlBase::AdjustMousePoint(CPoint&) { return FALSE; }

BOOL CControlBase::AcceptsMouse(UINT, CPoint) { return TRUE; }

BOOL CControlBase::OnMouseMove(UINT, CPoint) { return FALSE; }

BOOL CControlBase::OnSetCursor(UINT, CPoint point)
{
    if (m_hCursor == nullptr || !m_rc.PtInRect(point)) return FALSE;
    ::SetCursor(m_hCursor);
    return TRUE;
}

BOOL CControlBase::OnLButtonDown(UINT, CPoint) { return FALSE; }

BOOL CControlBase::OnLButtonUp(UINT, CPoint) { return FALSE; }

BOOL CControlBase::OnLButtonDblClk(UINT, CPoint) { return FALSE; }

BOOL CControlBase::OnScroll(BOOL, UINT, CPoint) { return FALSE; }

BOOL CControlBase::OnKeyDown(UINT nChar, UINT, UINT nModifier)
{
    // A shortcut acts as a full click: press, then click.
    if (m_uShortcutKey == 0 || nChar != m_uShortcutKey || nModifier != m_uShortcutModifier) return FALSE;
    NotifyParent(DUIMSG_PRESS, 0, 0);
    NotifyParent(DUIMSG_CLICK, 0, 0);
    return TRUE;
}

BOOL CControlBase::EnableDuiMsg(const CString& strItem)
{
    const int nFlag = EventFlagFromName(strItem);
    if (nFlag < 0) return FALSE;
    m_abEventFlags[nFlag] = TRUE;
    return TRUE;
}

BOOL CControlBase::OnRButtonDown(UINT, CPoint) { return FALSE; }

BOOL CControlBase::OnRButtonUp(UINT, CPoint) { return FALSE; }

BOOL CControlBase::OnRButtonDblClk(UINT, CPoint) { return FALSE; }

BOOL CControlBase::OnTimerTick() { return FALSE; }

// ---- Helpers ---------------------------------------------------------------------------------

LRESULT CControlBase::ReportEvent(int nEventFlag, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return m_abEventFlags[nEventFlag] ? NotifyParent(uMsg, wParam, lParam) : 0;
}

CPoint CControlBase::ChildPoint(const CControlBase* pChild, CPoint ptRaw, CPoint ptAdjusted) const
{
    return TakesRawPoint(pChild) ? ptRaw : ptAdjusted;
}

void CControlBase::ShowOwnTooltip(UINT nFlags, CPoint point)
{
    if (m_strTooltip.IsEmpty() || !PtInRect(point) || !AcceptsMouse(nFlags, point)) return;
    if (GetTooltipCtrlID() == GetID()) return;
    SetTooltip(this, m_strTooltip, m_rc, FALSE, m_nTipWidth);
    SetTooltipCtrlID(GetID());
}

void CControlBase::DragTo(CPoint point)
{
    if (!m_bIsDrag || !m_bMouseDown || m_pParent == nullptr || !m_pParent->GetRect().PtInRect(point)) return;
    CRect rc = m_rc;
    rc.OffsetRect(point - m_ptLastMouseDown);
    SetRect(rc);
    m_ptLastMouseDown = point;
    if (m_bIsVisible) m_pParent->OnChildUpdate(m_rc, TRUE, this);
}

void CControlBase::ReportHover(UINT nFlags, CPoint& point)
{
    if (!m_abEventFlags[DUI_EVENT_MOUSEMOVE]) return;
    if (PtInRect(point)) {
        NotifyParent(DUIMSG_MOUSEMOVE, nFlags, reinterpret_cast<LPARAM>(&point));
        m_bMouseOutside = FALSE;
    } else if (!m_bMouseOutside) {
        NotifyParent(DUIMSG_MOUSELEAVE, nFlags, reinterpret_cast<LPARAM>(&point));
        m_bMouseOutside = TRUE;
    }
}

CControlBase* CControlBase::HitTestChildren(CPoint ptRaw, CPoint ptAdjusted) const
{
    for (auto it = m_vecControl.rbegin(); it != m_vecControl.rend(); ++it) {
        CControlBase* pControl = *it;
        if (pControl->PtInRect(ChildPoint(pControl, ptRaw, ptAdjusted)) && pControl->IsControlVisible() &&
            !pControl->m_bIsDisable && pControl->m_bResponse)
            return pControl;
    }
    return nullptr;
}

// ---- Pointer dispatch ------------------------------------------------------------------------

BOOL CControlBase::DispatchMouseMove(UINT nFlags, CPoint point)
{
    if (!TakesInput()) return FALSE;
    const CPoint ptRaw = point;
    AdjustMousePoint(point);

    if (CControlBase* pActive = m_pActiveControl) {
        const CPoint ptChild = ChildPoint(pActive, ptRaw, point);
        // A press that started inside keeps the pointer with that child.
        if ((pActive->PtInRect(ptChild) && pActive->AcceptsMouse(nFlags, ptChild)) || m_bMouseDown)
            return Normalize(pActive->DispatchMouseMove(nFlags, ptChild));
    }
    CControlBase* pOldActive = m_pActiveControl;
    m_pActiveControl = nullptr;

    ShowOwnTooltip(nFlags, point);
    OnSetCursor(nFlags, point);
    BOOL bResult = OnMouseMove(nFlags, point);
    DragTo(point);
    ReportHover(nFlags, point);
    if (m_bMouseDown) return bResult;

    for (CControlBase* pControl : m_vecControl) {
        const CPoint ptChild = ChildPoint(pControl, ptRaw, point);
        if (pControl->DispatchMouseMove(nFlags, ptChild)) bResult = TRUE;
        // A mute child (a text that only shows) over others would keep the pointer from them.
        if (pControl->m_bResponse && pControl->PtInRect(ptChild)) m_pActiveControl = pControl;
    }
    return (pOldActive != nullptr || m_pActiveControl != nullptr) ? TRUE : bResult;
}

BOOL CControlBase::DispatchLButtonDown(UINT nFlags, CPoint point)
{
    return DispatchMouseButton(DuiMouseButton::Left, DuiPress::Down, nFlags, point);
}

BOOL CControlBase::DispatchLButtonUp(UINT nFlags, CPoint point)
{
    return DispatchMouseButton(DuiMouseButton::Left, DuiPress::Up, nFlags, point);
}

BOOL CControlBase::DispatchLButtonDblClk(UINT nFlags, CPoint point)
{
    return DispatchMouseButton(DuiMouseButton::Left, DuiPress::DoubleClick, nFlags, point);
}

BOOL CControlBase::DispatchRButtonDown(UINT nFlags, CPoint point)
{
    return DispatchMouseButton(DuiMouseButton::Right, DuiPress::Down, nFlags, point);
}

BOOL CControlBase::DispatchRButtonUp(UINT nFlags, CPoint point)
{
    return DispatchMouseButton(DuiMouseButton::Right, DuiPress::Up, nFlags, point);
}

BOOL CControlBase::DispatchRButtonDblClk(UINT nFlags, CPoint point)
{
    return DispatchMouseButton(DuiMouseButton::Right, DuiPress::DoubleClick, nFlags, point);
}

BOOL CControlBase::DispatchMouseButton(DuiMouseButton button, DuiPress press, UINT nFlags, CPoint point)
{
    if (!TakesInput()) return FALSE;
    const CPoint ptRaw = point;
    AdjustMousePoint(point);

    // Only the left press starts a drag, chooses the active child and takes the focus; every
    // other press ends a drag. The right press goes to the child the last move or left press chose.
    const bool bLeftPress = button == DuiMouseButton::Left && press == DuiPress::Down;
    m_bMouseDown = bLeftPress ? PtInRect(point) : FALSE;
    if (bLeftPress) {
        if (m_bMouseDown) m_ptLastMouseDown = point;
        if (CControlBase* pHit = HitTestChildren(ptRaw, point)) m_pActiveControl = pHit;
    }
    if (CControlBase* pActive = m_pActiveControl)
        return PassPressToChild(pActive, button, press, nFlags, ChildPoint(pActive, ptRaw, point));

    if (bLeftPress) {
        if (IDuiDialogWindow* pWindow = GetParentDialogWindow(FALSE)) pWindow->SetFocusControl(this);
    }
    return TakeOwnPress(button, press, nFlags, point);
}

BOOL CControlBase::PassPressToChild(CControlBase* pChild, DuiMouseButton button, DuiPress press, UINT nFlags,
                                    CPoint ptChild)
{
    if (press != DuiPress::DoubleClick) return Normalize(pChild->DispatchMouseButton(button, press, nFlags, ptChild));
    if (pChild->DispatchMouseButton(button, press, nFlags, ptChild)) return TRUE;
    return pChild->m_bDblClk ? FALSE : Normalize(pChild->DispatchMouseButton(button, DuiPress::Down, nFlags, ptChild));
}

BOOL CControlBase::TakeOwnPress(DuiMouseButton button, DuiPress press, UINT nFlags, CPoint point)
{
    // A control that does not take double clicks sees the second click as a plain press,
    // without reporting one.
    if (press == DuiPress::DoubleClick && !m_bDblClk) return (this->*RouteOf(button, DuiPress::Down).pfnHandler)(nFlags, point);
    const PressRoute& route = RouteOf(button, press);
    if (!route.bReportInsideOnly || PtInRect(point))
        ReportEvent(route.nEventFlag, route.uEventMsg, nFlags, reinterpret_cast<LPARAM>(&point));
    return (this->*route.pfnHandler)(nFlags, point);
}

BOOL CControlBase::DispatchScroll(BOOL bVertical, UINT nFlags, CPoint point)
{
    if (!TakesInput()) return FALSE;
    // The wheel works in window coordinates: the point is not adjusted.
    CControlBase* pActive = m_pActiveControl;
    if (pActive != nullptr && pActive->PtInRect(point) && pActive->AcceptsMouse(nFlags, point) &&
        pActive->DispatchScroll(bVertical, nFlags, point))
        return TRUE;
    // A child that does not scroll (a row's button) leaves the wheel to the list it sits in.
    if (!PtInRect(point)) return FALSE;
    if (OnScroll(bVertical, nFlags, point)) return TRUE;
    for (CControlBase* pControl : m_vecControl) {
        if (pControl != pActive && pControl->PtInRect(point) && pControl->DispatchScroll(bVertical, nFlags, point))
            return TRUE;
    }
    return FALSE;
}

// ---- Keys and ticks --------------------------------------------------------------------------

BOOL CControlBase::DispatchKeyDown(UINT nChar, UINT nRepCnt, UINT nModifier)
{
    if (!TakesInput()) return FALSE;
    CControlBase* pActive = m_pActiveControl;
    if (pActive != nullptr && pActive->DispatchKeyDown(nChar, nRepCnt, nModifier)) return TRUE;

    const LPARAM lModifier = static_cast<LPARAM>(nModifier);
    if (OnKeyDown(nChar, nRepCnt, nModifier)) {
        ReportEvent(DUI_EVENT_KEYDOWN, DUIMSG_KEYDOWN, nChar, lModifier);
        return TRUE;
    }
    for (CControlBase* pControl : m_vecControl) {
        // The active child was asked already; asking it twice would report its key twice.
        if (pControl == pActive) continue;
        if (pControl->DispatchKeyDown(nChar, nRepCnt, nModifier)) {
            ReportEvent(DUI_EVENT_KEYDOWN, DUIMSG_KEYDOWN, nChar, lModifier);
            return TRUE;
        }
    }
    ReportEvent(DUI_EVENT_KEYDOWN, DUIMSG_KEYDOWN, nChar, lModifier);
    return FALSE;
}

namespace {

// Steps the current window tick still allows on this thread; outside a tick nothing is counted.
thread_local int t_nAnimationStepsLeft = INT_MAX;
thread_local bool t_bAnimationWaited = false;
thread_local bool t_bAnimationStepped = false;

}  // namespace

void CControlBase::BeginAnimationTick(BOOL bMayStep)
{
    t_nAnimationStepsLeft = bMayStep ? kDuiMaxAnimationStepsPerTick : 0;
    t_bAnimationWaited = false;
    t_bAnimationStepped = false;
}

void CControlBase::EndAnimationTick() { t_nAnimationStepsLeft = INT_MAX; }

BOOL CControlBase::AnimationWaitedThisTick() { return t_bAnimationWaited; }

BOOL CControlBase::AnimationSteppedThisTick() { return t_bAnimationStepped; }

BOOL CControlBase::TakeAnimationStep(int& nTicksSinceStep, int nTicksPerStep)
{
    if (++nTicksSinceStep < std::max(nTicksPerStep, kDuiMinAnimationTicks)) {
        t_bAnimationWaited = true;
        return FALSE;
    }
    if (t_nAnimationStepsLeft <= 0) {
        --nTicksSinceStep;  // due still: it steps at the next tick that has a step left
        t_bAnimationWaited = true;
        return FALSE;
    }
    --t_nAnimationStepsLeft;
    t_bAnimationStepped = true;
    nTicksSinceStep = 0;
    return TRUE;
}

BOOL CControlBase::DispatchTimerTick()
{
    BOOL bChanged = OnTimerTick();
    for (CControlBase* pControl : m_vecControl) {
        if (pControl->DispatchTimerTick()) bChanged = TRUE;
    }
    return bChanged;
}

// ---- Tab order -------------------------------------------------------------------------------

BOOL CControlBase::IsTabCandidate() const { return (IsControlVisible() && !m_bIsDisable && m_bTabStop) ? TRUE : FALSE; }

namespace {

// The two passes of the Tab search over a child list, in the order the iterators give.
// Pass one: the first candidate after `pCurrent`. Pass two wraps around to the first
// candidate and looks inside the active child, which it chooses when there is none.
template <typename Iterator, typename Recurse>
CControlBase* FindTabStop(Iterator itBegin, Iterator itEnd, CControlBase* pCurrent, CControlBase*& pActive,
                          Recurse recurse)
{
    BOOL bPassed = FALSE;
    for (Iterator it = itBegin; it != itEnd; ++it) {
        if (bPassed && (*it)->IsTabCandidate()) return *it;
        if (*it == pCurrent) bPassed = TRUE;
    }
    if (pActive == nullptr) bPassed = TRUE;
    for (Iterator it = itBegin; it != itEnd; ++it) {
        if (pActive == nullptr) pActive = *it;
        if (bPassed && (*it)->IsTabCandidate()) return *it;
        if (*it == pActive) {
            if (CControlBase* pFound = recurse(*it)) return pFound;
        }
    }
    return nullptr;
}

}  // namespace

CControlBase* CControlBase::GetNextTabStop(CControlBase* pCurrent)
{
    return FindTabStop(m_vecControl.begin(), m_vecControl.end(), pCurrent, m_pActiveControl,
                       [pCurrent](CControlBase* pChild) { return pChild->GetNextTabStop(pCurrent); });
}

CControlBase* CControlBase::GetPrevTabStop(CControlBase* pCurrent)
{
    return FindTabStop(m_vecControl.rbegin(), m_vecControl.rend(), pCurrent, m_pActiveControl,
                       [pCurrent](CControlBase* pChild) { return pChild->GetPrevTabStop(pCurrent); });
}

CControlBase* CControlBase::FindTabStopChild(CControlBase* pControl)
{
    for (auto it = m_vecControl.rbegin(); it != m_vecControl.rend(); ++it) {
        CControlBase* pChild = *it;
        if (pChild == pControl && pChild->IsTabCandidate()) return pChild;
        if (pChild == m_pActiveControl) {
            if (CControlBase* pFound = pChild->FindTabStopChild(pControl)) return pFound;
        }
    }
    return nullptr;
}
