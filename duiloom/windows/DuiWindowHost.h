// CDuiWindowHost: what every DirectUI window does for the windowless controls it holds, written
// once for the dialog and the popup and for whatever window or host comes next: the control
// lists and their lookups, the hot control under the mouse, the focus control, the left button
// and the mouse capture, leave tracking, the routing of moves, releases, the wheel and keys to the
// controls, the tab-stop search, repainting after a control changed, the memory bitmap a window
// paints into and its hand-over to a layered window, and the attributes every window reads.
//
// It is not a window itself. A window class derives from it through CDuiWindowBase, beside its
// class-library window class: that answers GetHostWnd and holds the one message map of the
// handlers below, which carry the class library's names. What a window does its own way it says
// through the hooks (After..., HotControlTakes, CanTakeCapture,
// RequestMouseTracking, OnDeactivate, GetControlBackdrop).
//
// DuiWindowHost.cpp: lists, lookups, attributes, repainting and the paint buffer;
// DuiWindowHostInput.cpp: mouse, keys and the tab order.
#pragma once

#include <afxwin.h>

#include <vector>

#include "ControlBase.h"
#include "DuiObject.h"
#include "vx/MemoryCanvas.h"

class CDuiWindowHost : public CDuiObject {
public:
    using ControlList = std::vector<CControlBase*>;

    CDuiWindowHost();
    ~CDuiWindowHost() override;

    // ---- CDuiObject ---------------------------------------------------------------------------
    // The attributes every window reads; each window then tries its own table.
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;
    // Rebuilds the controls drawn above the changed one where they meet the change, then
    // invalidates the change and those controls.
    LRESULT OnChildUpdate(CRect rcUpdate, BOOL bRebuild, CControlBase* pControl) override;

    // Test hooks: the windows' animation ticks offered to their controls, and their
    // compositions (paints that drew controls again), since the process started.
    static long long GetTicksOffered();
    static long long GetCompositions();

    // The object the window was opened for; may be null.
    CDuiObject* GetParentObject() const { return m_pParentObject; }
    void SetParentObject(CDuiObject* pParentObject) { m_pParentObject = pParentObject; }

    // ---- Controls -----------------------------------------------------------------------------
    // The control list (each control, then its descendants), then the background list.
    CControlBase* GetControl(const CString& strName) const;
    CControlBase* GetControlById(UINT uControlID) const;
    // A new control of the tag with this window as parent; the caller owns it.
    CControlBase* CreateControl(LPCTSTR lpszTag);
    // Each changes the control, then works out again which control is under the cursor.
    virtual CControlBase* SetControlRect(CControlBase* pControl, CRect rc);
    virtual CControlBase* SetControlRectById(UINT uControlID, CRect rc);
    virtual CControlBase* SetControlVisible(CControlBase* pControl, BOOL bVisible);
    virtual CControlBase* SetControlVisibleById(UINT uControlID, BOOL bVisible);
    virtual CControlBase* SetControlDisable(CControlBase* pControl, BOOL bDisable);
    virtual CControlBase* SetControlDisableById(UINT uControlID, BOOL bDisable);
    // Every control's image rebuilt over the window's backdrop, the whole window invalidated.
    virtual void RefreshAllControls();
    // Every list in painting order, each control clipped to rcUpdate.
    // Every window's controls are drawn here, within one paint's share of text layout and of
    // images drawn again: the controls past it are left to the next paints, the log told once
    // per window.
    virtual void DrawControls(CDC& dc, CRect rcUpdate);
    // The mouse-move routing at the cursor with no button flags, as if the mouse had moved there.
    virtual void RefreshHover();

    // ---- Hot and focus control ----------------------------------------------------------------
    void SetFocusControl(CControlBase* pControl);  // tells the old and the new control
    CControlBase* GetFocusControl() const { return m_pFocusControl; }
    CControlBase* GetHotControl() const { return m_pControl; }
    BOOL IsTrackingMouse() const { return m_bTracking; }  // the system will report the mouse leaving
    BOOL IsInitialized() const { return m_bInit; }
    // The modifier code of key events: Shift 0x10, Ctrl 0x11, Alt 0x12, OR-ed; 0 for none.
    static UINT GetModifierCode();

protected:
    // ---- What the window answers --------------------------------------------------------------
    virtual CWnd* GetHostWnd() = 0;  // the window itself
    virtual const CWnd* GetHostWnd() const = 0;
    // The colour controls rebuild their images over (0: none of its own).
    virtual COLORREF GetControlBackdrop() const;
    // Asks the system to report the mouse leaving (and hovering); TRUE when it will.
    virtual BOOL RequestMouseTracking(CPoint point);
    // After a mouse move: bHotControlOnly when the hot control alone heard it (it kept the mouse),
    // else a new hot control was chosen.
    virtual void AfterMouseMove(CPoint point, BOOL bHotControlOnly);
    // After the mouse left the window; bHotControlTold when a hot control heard it leave.
    virtual void AfterMouseLeave(BOOL bHotControlTold);
    // After a button release or double click (uMessage: WM_LBUTTONUP, WM_LBUTTONDBLCLK,
    // WM_RBUTTONUP, WM_RBUTTONDBLCLK) went to the hot control.
    virtual void AfterButtonRelease(UINT uMessage, CPoint point) = 0;
    // The window loses activation; TRUE when the window dealt with that itself (no routing
    // state is dropped then).
    virtual BOOL OnDeactivate();
    // Whether the hot control takes a press at the point: visible, under the point, accepting it.
    virtual BOOL HotControlTakes(UINT nFlags, CPoint point) const;
    // Whether the window may take the mouse capture after a left press: the press is still on
    // (a control that ran a modal loop on it may find the button released), no capture yet, and
    // a hot control left accepts the mouse.
    virtual BOOL CanTakeCapture(UINT nFlags, CPoint point) const;

    // ---- Message handlers: CDuiWindowBase's message map names them ----------------------------
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnMouseLeave();
    afx_msg void OnMouseHover(UINT nFlags, CPoint point);
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnCaptureChanged(CWnd* pWnd);
    afx_msg BOOL OnNcActivate(BOOL bActive);
    // The visible windows this one owns that lie below it come back to the top: activating the
    // window may have put it over them.
    void RaiseOwnedWindows();
    // After an activation or a focus change inside the window, raises them again for a short
    // while (the window's timers do it).
    virtual void WatchOwnedWindows() {}
    // Every focus change in the thread makes the window it happens in watch the windows it owns.
    static void HookFocusChanges();
    static LRESULT CALLBACK WatchOwnedWindowsOnFocus(int nCode, WPARAM wParam, LPARAM lParam);

    // ---- Layers -------------------------------------------------------------------------------
    // A second layer (a dialog's chrome) over the control and background lists: its backgrounds
    // are painted over the window's backgrounds and its controls over the window's controls, and
    // its controls are offered the mouse and keys first. Both lists stay the caller's members.
    void AddChromeLayer(ControlList* pControls, ControlList* pAreas);
    // Deletes every control of every list (the hot and focus controls are forgotten first).
    void DeleteControls();
    // Offers the animation tick to the controls (not the backgrounds), chrome first; answers
    // whether any of them changed or an animation waits for its next step.
    BOOL TickControls();
    // Starts the animation tick when it is not running (a window that has one overrides it).
    virtual void WakeAnimation() {}

    // ---- Routing steps the window's own handlers use -----------------------------------------
    void RouteMouseMove(UINT nFlags, CPoint point);
    // Before a press: the control under the press's own point becomes the hot one when no move
    // chose it (none since the window appeared under a still pointer, or since the pointer came
    // back into the window).
    void ChooseHotControlForPress(UINT nFlags, CPoint point);
    // Clears the focus control unless the mouse is over it (the hot control keeps it, so a click
    // that is still going on is not cut short), and tells the old focus.
    void DropFocusUnlessHot();
    void ForgetHiddenHotControl();
    // The hot control takes a press it accepted: it becomes the focus control directly (its own
    // dispatch tells it) and, for the left button, the button counts as down. Answers the
    // control's dispatch.
    BOOL PressHotControl(BOOL bLeftButton, UINT nFlags, CPoint point);
    BOOL TakeCaptureIfAllowed(UINT nFlags, CPoint point);  // TRUE when the capture was taken
    // Deactivation: tracking, capture and the left button end; the hot control hears a release
    // (or a move) at a point outside every control and is forgotten.
    void ForgetMouseState();
    // The hot control first, then each list (chrome first), skipping the hot control.
    BOOL DispatchKeyToControls(UINT nChar, UINT nRepCnt, UINT nModifier);
    // The Tab target in the control list. bSearchInsideTabStops: the control under the mouse is
    // searched for a nested tab stop even when it is a tab stop itself.
    CControlBase* FindTabTarget(BOOL bNext, BOOL bSearchInsideTabStops) const;

    // ---- Painting -----------------------------------------------------------------------------
    // The window's paint buffer at the size, kept between paints: a fresh bitmap on every paint
    // costs more than drawing every control from its cached image. Null when it cannot be made.
    // It keeps what the paints composed, so a paint composes again only where the controls' look
    // changed since (a new buffer: everywhere) and copies the rest as it is.
    CDC* PreparePaintBuffer(CDC* pTarget, CSize size);
    // The controls' look changed in the rectangle (null: the whole window); InvalidateChanged
    // also invalidates it in the window.
    void MarkChanged(LPCRECT lpRect);
    void InvalidateChanged(LPCRECT lpRect, BOOL bErase = TRUE);
    // Composes into the paint buffer what changed within rcClient since the last paint: what
    // lies under the controls (DrawUnderControls), then the controls. Every kind of window
    // paints through here, so a paint that stopped at its share goes on alike in each: the next
    // paint draws the controls it left, from the one where it stopped, over what it composed,
    // unless something changed meanwhile; then its area is composed again from the bottom.
    // FALSE when nothing was composed.
    BOOL ComposeChanged(const CRect& rcClient);
    // What the window draws under its controls in rcChanged (its background); nothing here.
    virtual void DrawUnderControls(CDC& dc, const CRect& rcClient, const CRect& rcChanged);
    // TRUE: every paint that does not go on from an unfinished one composes the whole window,
    // changed or not (a popup draws parts of its own that no change reports).
    virtual BOOL ComposesWholeWindow() const { return FALSE; }
    // The same as PreparePaintBuffer with a 32-bit buffer for a layered window, whose changed
    // parts are cleared before they are composed again.
    CDC* PrepareArgbPaintBuffer(CDC* pTarget, CSize size);
    // Hands the paint buffer to the system as the layered window's picture (UpdateLayeredWindow).
    void PresentLayered(CDC* pTarget, const CRect& rcClient, BYTE byAlpha, DWORD dwFlags);

    // ---- Fields -------------------------------------------------------------------------------
    BOOL m_bInit = FALSE;  // the controls exist and may be repainted one by one
    CDuiObject* m_pParentObject = nullptr;  // not owned: the opener
    ControlList m_vecControl;  // owned
    ControlList m_vecArea;  // owned: "area" and "frame"
    CControlBase* m_pControl = nullptr;  // not owned: the hot control, one of the listed controls
    CControlBase* m_pFocusControl = nullptr;  // not owned: the control with the keys
    BOOL m_bTracking = FALSE;  // a leave/hover tracking request is pending
    BOOL m_bIsLButtonDown = FALSE;  // the left button was pressed on the hot control
    BOOL m_bIsSetCapture = FALSE;  // the window holds the mouse capture
    // Attributes.
    int m_nWidth = 0;  // "width"/"height"
    int m_nHeight = 0;
    int m_nFrameSize = 0;  // "framesize": the corners of a nine-part frame
    int m_nFrameWLT = 0;  // "width-lt" ...: the four borders of a nine-part frame
    int m_nFrameHLT = 0;
    int m_nFrameWRB = 0;
    int m_nFrameHRB = 0;
    BOOL m_bImageUseECM = FALSE;  // "img-ecm"
    BOOL m_bTopMost = FALSE;  // "topmost"

private:
    HRESULT SetWidthAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetHeightAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetFrameSizeAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetFrameWLTAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetFrameHLTAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetFrameWRBAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetFrameHRBAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetImageEcmAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetTopMostAttribute(const CString& strValue, BOOL bLoading);

    void ChooseHotControl(UINT nFlags, CPoint point);
    void ReleaseHotAfterButton(BOOL (CControlBase::*pfnDispatch)(UINT, CPoint), UINT nFlags, CPoint point);
    BOOL ScrollOneStep(BOOL bDown, CPoint point);
    void RebuildControlsAbove(const CControlBase* pControl, const CRect& rcUpdate, CRect& rcRepaint);
    // What changed within rcClient, forgotten once taken: the paint composes it. FALSE when
    // nothing did. A paint left unfinished is taken again, to go on where it stopped over what
    // it composed, unless something changed meanwhile: then its area is composed again as well.
    BOOL TakeChangedRect(const CRect& rcClient, CRect& rcChanged);
    // The paint that took its rectangle goes on from an unfinished one: what lies under the
    // controls is already in the buffer.
    BOOL IsPaintGoingOn() const { return m_nPaintStartAt > 0; }
    // Clears the pixels of a 32-bit paint buffer in rc: what the last paint left there must not
    // show through the transparent parts of this one.
    void ClearArgbPixels(const CRect& rc);
    template <typename Iterator>
    CControlBase* FindTabStop(Iterator itBegin, Iterator itEnd, BOOL bNext, BOOL bSearchInsideTabStops) const;

    // Not owned: the lists above (and a chrome layer's), in the orders they are used in.
    std::vector<ControlList*> m_paintOrder;  // bottom first
    std::vector<ControlList*> m_inputOrder;  // offered the mouse and keys first
    std::vector<ControlList*> m_deleteOrder;
    std::vector<ControlList*> m_coverOrder;  // searched for controls above a changed one
    vx::MemoryCanvas m_paintBuffer;  // the whole client area, drawn into before it goes to the screen
    CRect m_rcChanged;  // where the paint buffer no longer shows the controls' look; empty: nowhere
    BOOL m_bPaintCutTold = FALSE;  // a paint was cut and the log told
    // An unfinished paint: its rectangle and the control it stopped at (0: none); and where the
    // paint under way starts.
    CRect m_rcPaintLeft;
    int m_nPaintLeftAt = 0;
    int m_nPaintStartAt = 0;
};
