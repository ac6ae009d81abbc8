// CDuiWindowBase: the base of every DirectUI window class: the class-library window TWnd
// (CDialog for the dialog, CWnd for the popup), the windowless timers and the window host,
// with the one message map of what the host routes alike for every window: erasing, the mouse
// moves, leaves, hovers, the wheel, the button releases and double clicks, the end of the
// capture and the frame's activation. A window's own map then names only its own entries;
// those of a class derived from the window come before these, so a subclass may still take a
// message itself (the drop-down list takes the wheel) and hand it on to the host.
#pragma once

#include <afxwin.h>

#include "DuiWindowHost.h"
#include "Timer.h"

template <class TWnd>
class CDuiWindowBase : public TWnd, public CTimer, public CDuiWindowHost {
public:
    using TWnd::TWnd;

    using CTimer::KillTimer;  // a DirectUI window's timers are windowless CTimer timers
    using CTimer::SetTimer;

    // Whether the window still checks, after its last activation, that the windows it owns
    // stay over it.
    BOOL IsWatchingOwnedWindows() const { return m_uTimerOwned != 0; }

protected:
    // The class library's window has handlers of the same names; the host's are the window's.
    using CDuiWindowHost::OnCaptureChanged;
    using CDuiWindowHost::OnEraseBkgnd;
    using CDuiWindowHost::OnLButtonDblClk;
    using CDuiWindowHost::OnLButtonUp;
    using CDuiWindowHost::OnMouseHover;
    using CDuiWindowHost::OnMouseLeave;
    using CDuiWindowHost::OnMouseMove;
    using CDuiWindowHost::OnMouseWheel;
    using CDuiWindowHost::OnNcActivate;
    using CDuiWindowHost::OnRButtonDblClk;
    using CDuiWindowHost::OnRButtonUp;

    // ---- CDuiWindowHost -----------------------------------------------------------------------
    CWnd* GetHostWnd() override { return this; }
    const CWnd* GetHostWnd() const override { return this; }

    // ---- The animation tick -------------------------------------------------------------------
    // It runs only while something may animate: a change asked for or a paint starts it (a
    // control that starts to animate asks for a repaint), and a tick that changed nothing, or
    // found the window hidden or minimised, stops it. A window at rest runs no timer.
    void WakeAnimation() override
    {
        if (m_uTimerAnimation == 0 && m_bAnimationTicks && this->GetSafeHwnd() != nullptr)
            m_uTimerAnimation = SetTimer(kAnimationElapse);
    }
    void StartAnimationTicks()
    {
        m_bAnimationTicks = TRUE;
        WakeAnimation();
    }
    void StopAnimationTicks()
    {
        if (m_uTimerAnimation != 0) KillTimer(m_uTimerAnimation);
        m_uTimerAnimation = 0;
    }
    // The window's own ticks: the controls' animation and the watch over the owned windows;
    // answers whether the id was one of them.
    BOOL TickAnimation(UINT uTimerID)
    {
        if (uTimerID == 0) return FALSE;
        if (uTimerID == m_uTimerOwned) {
            this->RaiseOwnedWindows();
            if (--m_nOwnedChecks <= 0) StopOwnedWatch();
            return TRUE;
        }
        if (uTimerID != m_uTimerAnimation) return FALSE;
        if (!TickControls()) StopAnimationTicks();
        return TRUE;
    }
    // The timers are gone with the window: the ticks are not started again.
    void ForgetAnimationTicks()
    {
        m_bAnimationTicks = FALSE;
        m_uTimerAnimation = 0;
        m_uTimerOwned = 0;
    }
    void WatchOwnedWindows() override
    {
        m_nOwnedChecks = kOwnedChecks;
        if (m_uTimerOwned == 0 && m_bAnimationTicks && this->GetSafeHwnd() != nullptr)
            m_uTimerOwned = SetTimer(kOwnedCheckElapse);
    }
    void StopOwnedWatch()
    {
        if (m_uTimerOwned != 0) KillTimer(m_uTimerOwned);
        m_uTimerOwned = 0;
    }

    static constexpr UINT kAnimationElapse = 30;  // ms
    // Checks after an activation: the stacking settles within a few X round trips.
    static constexpr UINT kOwnedCheckElapse = 100;  // ms
    static constexpr int kOwnedChecks = 10;
    UINT m_uTimerAnimation = 0;
    UINT m_uTimerOwned = 0;
    int m_nOwnedChecks = 0;
    BOOL m_bAnimationTicks = FALSE;  // from the window's start to its end

    DECLARE_MESSAGE_MAP()
};

BEGIN_TEMPLATE_MESSAGE_MAP(CDuiWindowBase, TWnd, TWnd)
    ON_WM_ERASEBKGND()
    ON_WM_NCACTIVATE()
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSELEAVE()
    ON_WM_MOUSEHOVER()
    ON_WM_MOUSEWHEEL()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_RBUTTONUP()
    ON_WM_RBUTTONDBLCLK()
    ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()
