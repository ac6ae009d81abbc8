// CDuiTabCtrl: selection and its events, the slide's steps, the pages' states, mouse, wheel and
// keys, tooltips.
#include "DuiTabCtrl.h"

#include <algorithm>

#include "DuiControlServices.h"
#include "IDuiDialogWindow.h"
#include "IDuiHostWnd.h"

// ---- Selection ---------------------------------------------------------------------------------

int CDuiTabCtrl::SelectTab(int nIndex)
{
    const int nOldSelected = m_nSelectedItem;
    if (nIndex == m_nSelectedItem || !IsIndex(nIndex)) return nOldSelected;
    // Both values are copied up front, so nothing below reads the tab record again once a handler
    // may have changed the list.
    const CString strAction = m_vecItem[nIndex].strAction;
    const BOOL bOutLink = m_vecItem[nIndex].bOutLink;
    // Queued before the outlink test, so an outlink tab with an action runs it as well.
    if (!strAction.IsEmpty()) {
        CDuiControlServices::Get()->QueueActionTask(GetID(), DUIMSG_CLICK, static_cast<WPARAM>(nIndex), 0, GetName(),
                                                    strAction, GetParent());
    }
    // The chosen tab is normally the hovered one. Dropping the hover lets TitleColor reach the
    // selected colour instead of stopping at the hover colour.
    m_nHoverItem = -1;
    if (bOutLink) {
        NotifyParent(DUIMSG_PRESS, static_cast<WPARAM>(nIndex), 0);
        UpdateControl(FALSE, FALSE);
        return nOldSelected;
    }

    // The old index has to be saved before it is overwritten: OnTimerTick compares the two for the
    // direction, and DrawSlide finds the outgoing page by it.
    m_nPreviousItem = m_nSelectedItem;
    m_nSelectedItem = nIndex;
    ClearWindowTooltips();
    // The handler sees the new index while the old page still shows.
    NotifyParent(DUIMSG_PRESS, static_cast<WPARAM>(nIndex), 0);
    // Works from m_nSelectedItem, not nIndex, so if the handler selected another tab, that tab's
    // page is the one shown.
    ShowPagesOfSelection();
    if (m_nAnimate != 0 && IsAnimationValid()) {
        // A slide starts from zero even when the switch interrupts another one half way.
        m_nAnimateOffsetX = 0;
        m_nAnimateOffsetY = 0;
        m_bAnimationRunning = TRUE;
    } else {
        // A switch from no tab, or between page-less tabs, has nothing to slide.
        m_bAnimationRunning = FALSE;
    }
    UpdateControl(FALSE, FALSE);
    return nOldSelected;
}

// Tabs without a page are passed over, so choosing one hides the other pages and leaves the focus
// where it was.
void CDuiTabCtrl::ShowPagesOfSelection()
{
    for (int i = 0; i < GetTabCount(); ++i) {
        CControlBase* pPage = PageOf(i);
        if (pPage == nullptr) continue;
        if (i == m_nSelectedItem) {
            pPage->SetVisible(TRUE);
            FocusHostWindow();
        } else {
            pPage->SetVisible(FALSE);
        }
    }
}

// Unlike ClearTabTooltip, this clears the dialog's and the host's tooltip alike when both exist.
void CDuiTabCtrl::ClearWindowTooltips()
{
    if (IDuiDialogWindow* pWindow = GetParentDialogWindow(TRUE)) pWindow->ClearTooltip();
    if (IDuiHostWnd* pHost = FindHostWnd()) pHost->HideTooltip();
    // Forgotten too, so the tab's tooltip can show again once the mouse comes back.
    m_nTipItem = -1;
}

// A slide needs two pages to draw, so both indexes must be in range and both tabs must still have
// their page.
BOOL CDuiTabCtrl::IsAnimationValid() const
{
    return (IsIndex(m_nPreviousItem) && IsIndex(m_nSelectedItem) && PageOf(m_nPreviousItem) != nullptr &&
            PageOf(m_nSelectedItem) != nullptr)
               ? TRUE
               : FALSE;
}

// Moves the slide one step and answers TRUE when a repaint was asked for. With a width of 305 and
// 10 steps, a step is 30 pixels; the tenth tick reaches 300 and the eleventh 330, which ends the
// slide.
BOOL CDuiTabCtrl::OnTimerTick()
{
    if (!m_bAnimationRunning) return FALSE;
    if (!IsAnimationValid()) {
        // The tabs of the slide went away: show the plain pages again.
        m_bAnimationRunning = FALSE;
        UpdateControl(FALSE, FALSE);
        return TRUE;
    }
    const BOOL bHorizontal = m_nTabType == TAB_HORIZONTAL;
    const int nExtent = bHorizontal ? m_rc.Width() : m_rc.Height();
    int& nOffset = bHorizontal ? m_nAnimateOffsetX : m_nAnimateOffsetY;
    // At least a pixel per step, so a control narrower than the step count still arrives.
    const int nStep = std::max(1, nExtent / std::max(1, m_nAnimateCount));
    // Going to a later tab counts the offset up from 0 to the extent, going to an earlier one
    // counts it down to minus the extent. BlitOldPage and BlitNewPage take the direction from this
    // sign.
    if (m_nSelectedItem > m_nPreviousItem) {
        nOffset += nStep;
        if (nOffset >= nExtent) m_bAnimationRunning = FALSE;
    } else {
        nOffset -= nStep;
        if (nOffset + nExtent <= 0) m_bAnimationRunning = FALSE;
    }
    UpdateControl(FALSE, FALSE);
    return TRUE;
}

// ---- Pages' states -----------------------------------------------------------------------------

void CDuiTabCtrl::SetVisibleState(BOOL bIsVisible)
{
    for (int i = 0; i < GetTabCount(); ++i) {
        // Pages of unselected tabs get FALSE even when the control becomes visible, so showing the
        // control cannot reveal two pages at once.
        if (CControlBase* pPage = PageOf(i)) pPage->SetVisibleState(bIsVisible && i == m_nSelectedItem);
    }
}

void CDuiTabCtrl::SetHideState(BOOL bIsHide)
{
    for (int i = 0; i < GetTabCount(); ++i) {
        // The mirror of SetVisibleState: a page is unhidden only if the control is and its tab is
        // the selected one.
        if (CControlBase* pPage = PageOf(i)) pPage->SetHideState(bIsHide || i != m_nSelectedItem);
    }
}

// ---- Mouse, wheel and keys ---------------------------------------------------------------------

BOOL CDuiTabCtrl::PtInTabButton(CPoint point, const TabItem& item) const
{
    // The button's box is kept relative to the control, the mouse point is in window coordinates,
    // so a copy of the box is shifted first.
    CRect rc = item.rcButton;
    rc.OffsetRect(m_rc.left, m_rc.top);
    return rc.PtInRect(point);
}

// A hidden tab's box is empty and PtInRect fails on it, so no visibility test is needed here.
int CDuiTabCtrl::HitTab(CPoint point) const
{
    for (int i = 0; i < GetTabCount(); ++i) {
        if (m_vecItem[i].rc.PtInRect(point)) return i;
    }
    return -1;
}

// Refuses just the bare parts of the strip, such as separators and the room after the last tab.
// Points outside the strip, the page area among them, are accepted.
BOOL CDuiTabCtrl::AcceptsMouse(UINT, CPoint point)
{
    CRect rcStrip = m_rc;
    if (m_nTabType == TAB_HORIZONTAL) {
        rcStrip.bottom = rcStrip.top + m_nTabCtrlHeight;
    } else {
        rcStrip.right = rcStrip.left + m_nTabCtrlWidth;
    }
    if (!rcStrip.PtInRect(point)) return TRUE;
    for (const TabItem& item : m_vecItem) {
        if (item.bVisible && item.rc.PtInRect(point)) return TRUE;
    }
    return FALSE;
}

// A cut-off title wins over the page's own tooltip. The index must be valid; it is not checked
// here.
CString CDuiTabCtrl::TooltipOf(int nIndex) const
{
    const TabItem& item = m_vecItem[nIndex];
    if (item.bTitleTip) return item.strTitle;
    if (CControlBase* pPage = PageOf(nIndex)) return pPage->GetTooltip();
    return CString();
}

void CDuiTabCtrl::UpdateTabTooltip(int nIndex)
{
    const CString strTooltip = TooltipOf(nIndex);
    if (strTooltip.IsEmpty()) {
        ClearTabTooltip();
    } else {
        ShowTabTooltip(nIndex, strTooltip);
    }
}

// Recomputes the state of all buttons and tells whether one changed. A pressed button turns to
// hover or normal here, and the loop runs to its end so that the button just left is reset too.
BOOL CDuiTabCtrl::UpdateButtonStates(CPoint point)
{
    if (!m_tabBtnImage.pImage) return FALSE;
    BOOL bChanged = FALSE;
    for (TabItem& item : m_vecItem) {
        const int nState = PtInTabButton(point, item) ? BUTTON_HOVER : BUTTON_NORMAL;
        if (item.nButtonState != nState) bChanged = TRUE;
        item.nButtonState = nState;
    }
    return bChanged;
}

// Answers TRUE, after asking for a repaint, when the hovered tab or a button state changed.
BOOL CDuiTabCtrl::OnMouseMove(UINT, CPoint point)
{
    const int nOldHover = m_nHoverItem;
    if (!m_rc.PtInRect(point)) {
        m_nTipItem = -1;
        m_nHoverItem = -1;
    } else if (IsIndex(m_nHoverItem) && m_vecItem[m_nHoverItem].rc.PtInRect(point)) {
        // Still over the hovered tab: its tooltip, and its button's state, so that a pressed
        // button comes back at the next move even when the mouse never left the tab.
        if (m_nTabTip != 0) UpdateTabTooltip(m_nHoverItem);
        if (!UpdateButtonStates(point)) return FALSE;
        UpdateControl(FALSE, FALSE);
        return TRUE;
    } else {
        // The selected tab gets its tooltip but does not become the hovered one. A newly hovered
        // tab gets its tooltip at the next move, through the branch above.
        m_nHoverItem = -1;
        if (IsIndex(m_nSelectedItem) && m_vecItem[m_nSelectedItem].rc.PtInRect(point)) {
            if (m_nTabTip != 0) UpdateTabTooltip(m_nSelectedItem);
        } else {
            m_nHoverItem = HitTab(point);
        }
    }
    const BOOL bButtonChanged = m_rc.PtInRect(point) ? UpdateButtonStates(point) : FALSE;
    if (m_nHoverItem == nOldHover && !bButtonChanged) return FALSE;
    UpdateControl(FALSE, FALSE);
    return TRUE;
}

BOOL CDuiTabCtrl::OnLButtonDown(UINT, CPoint point)
{
    // Buttons are tested before tabs, so a press on a tab's button reports the button and does not
    // select the tab.
    if (m_rc.PtInRect(point) && m_tabBtnImage.pImage) {
        for (int i = 0; i < GetTabCount(); ++i) {
            if (!PtInTabButton(point, m_vecItem[i])) continue;
            m_vecItem[i].nButtonState = BUTTON_PRESSED;
            UpdateControl(FALSE, FALSE);
            // Last: the handler may remove the tab.
            NotifyParent(DUIMSG_TABBUTTON, static_cast<WPARAM>(i), 0);
            return TRUE;
        }
    }
    // Selection happens on the press and relies on the hover index left by the last OnMouseMove.
    // The box is tested again because the layout may have moved since then.
    if (IsIndex(m_nHoverItem) && m_vecItem[m_nHoverItem].rc.PtInRect(point)) SelectTab(m_nHoverItem);
    return FALSE;
}

BOOL CDuiTabCtrl::OnLButtonUp(UINT, CPoint) { return FALSE; }

// The wheel over the selected tab's box is handed to its page; elsewhere on the strip it is not
// handled here.
BOOL CDuiTabCtrl::OnScroll(BOOL bVertical, UINT nFlags, CPoint point)
{
    if (!IsIndex(m_nSelectedItem) || !m_vecItem[m_nSelectedItem].rc.PtInRect(point)) return FALSE;
    CControlBase* pPage = PageOf(m_nSelectedItem);
    return pPage != nullptr ? pPage->DispatchScroll(bVertical, nFlags, point) : FALSE;
}

BOOL CDuiTabCtrl::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nModifier)
{
    CControlBase* pPage = PageOf(m_nSelectedItem);
    return pPage != nullptr ? pPage->DispatchKeyDown(nChar, nRepCnt, nModifier) : FALSE;
}

// ---- Tooltips ----------------------------------------------------------------------------------

void CDuiTabCtrl::ShowTabTooltip(int nIndex, const CString& strTooltip)
{
    // Repeated moves over the same tab stop here, so the tooltip is not set anew each time.
    if (nIndex == m_nTipItem || !IsIndex(nIndex)) return;
    const TabItem& item = m_vecItem[nIndex];
    CControlBase* pPage = PageOf(nIndex);
    if (item.bTitleTip || (pPage != nullptr && !pPage->GetTooltip().IsEmpty())) {
        SetTooltip(this, strTooltip, item.rc, TRUE, 0);
    } else {
        ClearTooltip();
    }
    // Remembered even when the tooltip was cleared, so the next call for this tab returns early as
    // well.
    m_nTipItem = nIndex;
}

// The dialog window is asked first, the host only when there is no dialog. With neither,
// m_nTipItem keeps its value.
void CDuiTabCtrl::ClearTabTooltip()
{
    if (IDuiDialogWindow* pWindow = GetParentDialogWindow(TRUE)) {
        pWindow->ClearTooltip();
        m_nTipItem = -1;
    } else if (IDuiHostWnd* pHost = FindHostWnd()) {
        pHost->HideTooltip();
        m_nTipItem = -1;
    }
}
