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
