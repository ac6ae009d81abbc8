// CControlBase: the base of every windowless control. A control lives in a tree under a
// dialog, a popup or another control; it owns its children, lays itself out from its position
// string, paints through an off-screen draw buffer, takes mouse and key input from its window
// and reports events (DUIMSG_*) that end in its action or its handler.
#pragma once

#include <afxwin.h>

#include <vector>

#include "DuiEvent.h"
#include "DuiDrawBuffer.h"
#include "DuiObject.h"
#include "DuiSlotStrip.h"

class CDlgBase;
class CDuiHandler;
class IDuiDialogWindow;
class IDuiPopupWindow;
struct IDuiHostWnd;

// Which mouse button a dispatch is about, and which kind of press.
enum class DuiMouseButton { Left, Right };
enum class DuiPress { Down, Up, DoubleClick };

class CControlBase : public CDuiObject {
public:
    // XML constructor: the id comes from the process-wide control counter.
    CControlBase(HWND hWnd, CDuiObject* pParent);
    // Code constructor, for parts that controls build themselves (scroll bars, frames).
    CControlBase(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, BOOL bIsVisible = TRUE,
                 BOOL bIsDisable = FALSE, BOOL bResponse = TRUE);
    ~CControlBase() override;

    // ---- CDuiObject ---------------------------------------------------------------------------
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;
    // Lays the control out in the new rectangle and asks for the old and new places to repaint.
    void SetRect(CRect rc) override;
    CRect GetRect() const override;

    // ---- Tree, geometry, visibility, drawing ---------------------------------------------------
    virtual CDuiObject* GetParent() const;
    // Moves the control under another parent, for a container that adopts a control made
    // without one (an item control hosting a row's button). The caller moves it between the
    // child lists.
    void SetParent(CDuiObject* pParent) { m_pParent = pParent; }
    virtual void DrawControl(CDC& dc, CRect rcUpdate) = 0;
    virtual BOOL DrawChildren(CDC& dc, CRect rcUpdate);
    // The children that may be visible, in drawing order: what the walks over visible children
    // (drawing, invalidating) visit. All of them, unless the control knows that most are hidden.
    virtual const std::vector<CControlBase*>& ChildrenThatMayShow() { return m_vecControl; }
    virtual BOOL IsHoverChanged(CPoint point);
    // Marks the cached image (and the children's) current or stale; crBack is only passed on.
    virtual void SetCacheValid(BOOL bValid, COLORREF crBack = 0);
    virtual void LayoutInRect(CRect rc);
    virtual void RecalcPosition();
    virtual void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE);
    virtual void SetVisibleState(BOOL bIsVisible);
    // Shown, not hidden by a container, and so is every control up to the window.
    virtual BOOL IsControlVisible() const;
    virtual void SetHideState(BOOL bIsHide);
    virtual void ShowNativeWindow(BOOL bShow);
    virtual void SetDisableState(BOOL bIsDisable);
    virtual BOOL PtInRect(CPoint point) const;
    virtual BOOL FocusHostWindow();
    virtual BOOL OnFocusChange(BOOL bFocus);

    // ---- Input (ControlBaseInput.cpp) ----------------------------------------------------------
    virtual BOOL AdjustMousePoint(CPoint& point);
    virtual BOOL AcceptsMouse(UINT nFlags, CPoint point);
    virtual BOOL OnMouseMove(UINT nFlags, CPoint point);
    virtual BOOL OnSetCursor(UINT nFlags, CPoint point);
    virtual BOOL OnLButtonDown(UINT nFlags, CPoint point);
    virtual BOOL OnLButtonUp(UINT nFlags, CPoint point);
    virtual BOOL OnLButtonDblClk(UINT nFlags, CPoint point);
    virtual BOOL OnScroll(BOOL bVertical, UINT nFlags, CPoint point);
    virtual BOOL OnKeyDown(UINT nChar, UINT nRepCnt, UINT nModifier);
    virtual BOOL EnableDuiMsg(const CString& strItem);
    virtual BOOL OnRButtonDown(UINT nFlags, CPoint point);
    virtual BOOL OnRButtonUp(UINT nFlags, CPoint point);
    virtual BOOL OnRButtonDblClk(UINT nFlags, CPoint point);
    virtual BOOL OnTimerTick();
    // An event of this control, routed back by its parent (ControlBaseAction.cpp).
    virtual LRESULT OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam);

    // The host interface of a UI plug-in's panel, not counted; null for every other control.
    virtual IDuiHostWnd* GetPluginHostWnd();
    // The tags of the area and frame controls. They are named here because the windows, below
    // those controls, sort them out: whatever control a skin makes for either tag is drawn
    // under the other children of its window or panel and never scrolled with them.
    static constexpr wchar_t kAreaTag[] = L"area";
    static constexpr wchar_t kFrameTag[] = L"frame";
    BOOL IsBackdrop() const;

    // ---- Children -----------------------------------------------------------------------------
    // Takes ownership; null is ignored. The child was constructed with this control as parent.
    void AddControl(CControlBase* pControl);
    // Depth first: each child, then its descendants; background controls after all children.
    CControlBase* GetControl(UINT uControlID) const;
    CControlBase* GetControl(const CString& strControlName) const;
    // Removes and deletes a direct child; FALSE when it is not one.
    BOOL RemoveControl(CControlBase* pControl);
    BOOL RemoveControl(const CString& strControlName, UINT uControlID);
    void RemoveControls(LPCTSTR lpszClassTag);
    void RemoveAllControls();
    const std::vector<CControlBase*>& GetControls() const { return m_vecControl; }
    const std::vector<CControlBase*>& GetAreaControls() const { return m_vecArea; }
    // TRUE when pControl is this control or lies below it (children and background controls).
    BOOL IsSelfOrDescendant(const CControlBase* pControl) const;

    // ---- Position -----------------------------------------------------------------------------
    HRESULT SetPosAttribute(const CString& strValue, BOOL bLoading);
    BOOL SetPositionInRect(CRect rc);
    // SetPositionInRect for a parent in the middle of drawing itself, which draws this control
    // next: the parent is not told (a repaint asked for from inside a paint would come back as
    // the next paint), and the control is laid out only when its rectangle changed. Its picture
    // is rebuilt either way, over what the parent drew under it this time.
    BOOL PlaceWhileParentDraws(CRect rc);
    void SetPosString(const CString& strPos) { m_strPos = strPos; }
    // The part of the control its parent shows, in the coordinates of its rectangle; empty: all
    // of it. A list scrolls the controls of its rows past the edges of its view, and there they
    // are cut as the rows' texts are: drawn only inside that part, and taking the pointer only
    // there.
    void SetShownPart(const CRect& rc) { m_rcShown = rc; }
    const CRect& GetShownPart() const { return m_rcShown; }
    const CString& GetPosString() const { return m_strPos; }

    // ---- State --------------------------------------------------------------------------------
    HWND GetHWND() const { return m_hWnd; }
    HWND GetNativeHWnd() const { return m_hNativeWnd; }
    BOOL GetVisible() const { return m_bIsVisible; }
    BOOL GetHide() const { return m_bIsHide; }
    BOOL GetDisable() const { return m_bIsDisable; }
    BOOL GetResponse() const { return m_bResponse; }
    BOOL GetTabStop() const { return m_bTabStop; }
    BOOL GetDblClk() const { return m_bDblClk; }
    BOOL GetCacheValid() const { return m_bCacheValid; }
    BOOL GetAnimationRunning() const { return m_bAnimationRunning; }
    const CString& GetAction() const { return m_strAction; }
    const CString& GetTooltip() const { return m_strTooltip; }
    BOOL IsDuiMsgEnabled(int nEventFlag) const;
    CControlBase* GetActiveControl() const { return m_pActiveControl; }

    // The setters ask the parent for a repaint (with a rebuilt image).
    void SetVisible(BOOL bIsVisible);
    void SetHide(BOOL bIsHide);
    void SetDisable(BOOL bIsDisable);
    void UpdateControl(BOOL bRebuild = FALSE, BOOL bForce = FALSE);
    void UpdateControl(CRect rc, BOOL bForce = FALSE, BOOL bRebuild = FALSE);

    // ---- Drawing ------------------------------------------------------------------------------
    // Own image, background controls, then visible children; nothing when not visible or
    // outside rcUpdate.
    void Draw(CDC& dc, CRect rcUpdate);
    // Sizes the draw buffer for the next rebuild and marks the cache valid. pDC null means the
    // screen. FALSE when no bitmap of that size exists afterwards.
    BOOL PrepareDrawBuffer(CDC* pDC, int nWidth, int nHeight);
    // The same for a one-piece image of nWidth x nHeight at the control's top left (no strip
    // of looks, no scrolled part): the bitmap holds only what can land on pDC, so a control far
    // larger than its window costs what shows of it.
    BOOL PrepareShownBuffer(CDC* pDC, int nWidth, int nHeight);
    // What of an image of nWidth x nHeight at the control's top left lies on the bitmap of pDC
    // (a memory DC); the whole size for other DCs and for a control reaching past their left or
    // top edge.
    CSize ShownSize(CDC* pDC, int nWidth, int nHeight) const;
    // The same for the second buffer, always recreated, the cache flag untouched.
    BOOL PrepareSecondBuffer(CDC* pDC, int nWidth, int nHeight);
    // The control's looks side by side, each of its whole size and kept as far as it lies on pDC.
    CDuiSlotStrip SlotStrip(CDC* pDC, int nSlots) const;
    // The same for looks of another size than the control's (a text's whole content).
    CDuiSlotStrip SlotStripOf(CDC* pDC, int nSlots, CSize sizeWhole) const;
    // PrepareDrawBuffer for the strip's image.
    BOOL PrepareSlotStrip(CDC* pDC, const CDuiSlotStrip& strip);
    // The image holds the strip as laid out now: a strip kept for a smaller window is not.
    BOOL HoldsSlotStrip(const CDuiSlotStrip& strip) const;
    // Copies what is kept of slot nSlot to the control's place on dc.
    void ShowSlot(CDC& dc, const CDuiSlotStrip& strip, int nSlot);
    // Shows slot nSlot of the control's strip of nSlots looks, `render` (called with the strip)
    // drawing the strip first when it is stale or was kept for a smaller window.
    template <typename Render>
    void DrawSlot(CDC& dc, int nSlots, int nSlot, Render render)
    {
        const CDuiSlotStrip strip = SlotStrip(&dc, nSlots);
        if (!m_bCacheValid || !HoldsSlotStrip(strip)) render(strip);
        if (HoldsSlotStrip(strip)) ShowSlot(dc, strip, nSlot);
    }

    // ---- The window above ---------------------------------------------------------------------
    // The nearest dialog; a popup ends the walk unless bThroughPopup (then its opener goes on).
    CDlgBase* GetParentDialog(BOOL bThroughPopup = TRUE) const;
    IDuiDialogWindow* GetParentDialogWindow(BOOL bThroughPopup = TRUE) const;
    HWND GetHostHWnd() const;
    void HostClientToScreen(CPoint& point) const;
    IDuiHostWnd* FindHostWnd() const;
    BOOL HasFocus() const;
    void TestMainThread() const;

    // ---- Tooltips and popups ------------------------------------------------------------------
    void SetTooltip(CControlBase* pControl, const CString& strTooltip, CRect rc, BOOL bControlWidth, int nTipWidth);
    void ClearTooltip();
    void SetTooltipCtrlID(UINT uTooltipCtrlID);
    UINT GetTooltipCtrlID() const;
    // Not owned: a popup deletes itself once its window is gone.
    void OpenPopup(IDuiPopupWindow* pPopup, CRect rc, UINT uMessageID, BOOL bShow = TRUE);
    void ClosePopup();
    IDuiPopupWindow* GetPopup() const { return m_pPopup; }

    // ---- Dispatch from the window (ControlBaseInput.cpp) -------------------------------------
    BOOL DispatchMouseMove(UINT nFlags, CPoint point);
    BOOL DispatchLButtonDown(UINT nFlags, CPoint point);
    BOOL DispatchLButtonUp(UINT nFlags, CPoint point);
    BOOL DispatchLButtonDblClk(UINT nFlags, CPoint point);
    BOOL DispatchRButtonDown(UINT nFlags, CPoint point);
    BOOL DispatchRButtonUp(UINT nFlags, CPoint point);
    BOOL DispatchRButtonDblClk(UINT nFlags, CPoint point);
    // The one dispatch behind the six above.
    BOOL DispatchMouseButton(DuiMouseButton button, DuiPress press, UINT nFlags, CPoint point);
    BOOL DispatchScroll(BOOL bVertical, UINT nFlags, CPoint point);
    BOOL DispatchKeyDown(UINT nChar, UINT nRepCnt, UINT nModifier);
    BOOL DispatchTimerTick();
    // A window's animation tick starts: the steps it allows are counted from here. bMayStep
    // FALSE: the window's animations have spent their share of its thread, none steps now.
    static void BeginAnimationTick(BOOL bMayStep = TRUE);
    // ... and ends: steps taken outside a window's tick (a control driven on its own) are not
    // counted against the last tick's.
    static void EndAnimationTick();
    // Whether an animation of this tick waited for its pace or for a later tick's step: the
    // window keeps ticking for it though nothing changed on this tick.
    static BOOL AnimationWaitedThisTick();
    // Whether an animation of this tick took a step.
    static BOOL AnimationSteppedThisTick();

    // ---- Events (ControlBaseAction.cpp) -------------------------------------------------------
    // The parent's OnChildMessage with this control's id; 0 without a parent.
    LRESULT NotifyParent(UINT uMsg, WPARAM wParam, LPARAM lParam);
    // Own handler, else the nearest ancestor's, else every registered handler.
    LRESULT CallDuiHandler(UINT uMsg, WPARAM wParam, LPARAM lParam);

    // ---- Tab order inside a container ---------------------------------------------------------
    CControlBase* GetNextTabStop(CControlBase* pCurrent);
    CControlBase* GetPrevTabStop(CControlBase* pCurrent);
    CControlBase* FindTabStopChild(CControlBase* pControl);
    // Visible, enabled and a tab stop.
    BOOL IsTabCandidate() const;

    // The next id the XML constructor hands out.
    static UINT PeekNextControlID() { return s_uNextControlID; }

protected:
    // An off-screen image: a memory DC with a bitmap of `size` selected into it, charged to the
    // process's cache of images.
    using DrawBuffer = CDuiDrawBuffer;

    // An animation of the skin's pace ("timer-count": ticks per step) counts one tick: TRUE when
    // it is to step now. Each steps at most every `kDuiMinAnimationTicks`, and a window's tick
    // steps at most `kDuiMaxAnimationStepsPerTick` of them; the others wait for a later tick.
    static BOOL TakeAnimationStep(int& nTicksSinceStep, int nTicksPerStep);

    // Reports uMsg to the parent when the "duimsg" flag is set; 0 otherwise.
    LRESULT ReportEvent(int nEventFlag, UINT uMsg, WPARAM wParam, LPARAM lParam);

    CDuiObject* m_pParent;  // not owned: the control, dialog or popup that holds this control
    HWND m_hWnd;  // the hosting window (the dialog's or popup's)
    HWND m_hNativeWnd = nullptr;  // the control's own child window, for controls that have one
    CString m_strPos;
    BOOL m_bIsVisible = TRUE;
    BOOL m_bIsHide = FALSE;  // hidden by its container
    BOOL m_bIsDisable = FALSE;
    BOOL m_bResponse = TRUE;  // takes mouse and keys at all
    BOOL m_bTabStop = FALSE;
    BOOL m_bDblClk = FALSE;  // FALSE: a double click counts as a press
    BOOL m_bMouseDown = FALSE;  // the left button went down inside and is still down
    BOOL m_bIsDrag = FALSE;
    UINT m_uShortcutKey = 0;
    UINT m_uShortcutModifier = 0;
    BOOL m_bCacheValid = FALSE;  // the draw buffer holds the current look
    BOOL m_bAnimationRunning = FALSE;  // the 30 ms tick must step an animation
    BOOL m_bImageUseECM = FALSE;  // "img-ecm"
    std::vector<CControlBase*> m_vecControl;  // owned: children, drawn first to last
    UINT m_uChildListVersion = 0;  // changes whenever a child comes or goes
    std::vector<CControlBase*> m_vecArea;  // owned: background controls ("area", "frame")
    CControlBase* m_pActiveControl = nullptr;  // one of m_vecControl: gets the pointer input
    DrawBuffer m_drawBuffer{&m_bCacheValid};  // dropped to make room: the look is drawn again
    DrawBuffer m_secondBuffer;
    int m_nWidth = 0;  // "width", for two-item position strings
    int m_nHeight = 0;  // "height"
    int m_nMenuPosCount = 0;
    PositionItem m_posMenu[DUI_MAX_POSITION_ITEMS];
    CString m_strTooltip;
    int m_nTipWidth = 0;
    CString m_strAction;
    int m_nTaskMsg = 0;  // non-zero: every event is queued as an action task
    IDuiPopupWindow* m_pPopup = nullptr;  // not owned: the popup this control opened
    HWND m_hPopupWnd = nullptr;  // its window; once gone, the popup object may be gone too
    HCURSOR m_hCursor = nullptr;  // shared system cursor
    CPoint m_ptLastMouseDown;  // drag origin
    BOOL m_abEventFlags[DUI_EVENT_FLAG_COUNT] = {};  // "duimsg"
    BOOL m_bMouseOutside = TRUE;  // for the single DUIMSG_MOUSELEAVE
    CRect m_rcShown;  // SetShownPart; empty: the whole control shows

private:
    // Attribute handlers.
    HRESULT SetShowAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetDisableAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetResponseAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetTabStopAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetDragAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetWidthAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetHeightAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetMenuPosAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetActionAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetTaskMsgAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetImageEcmAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetTipAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetTipWidthAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetShortcutAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetCursorAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetDuiMsgAttribute(const CString& strValue, BOOL bLoading);

    // Position strings: the rectangle the stored string gives inside rcParent; FALSE when the
    // string holds neither two nor four items.
    BOOL PlaceInRect(const CRect& rcParent, CRect& rc) const;

    // Draw's work once the shown part is settled: own image, background controls, children.
    void DrawWhole(CDC& dc, CRect rcUpdate);

    // Window pointers into this subtree go when the subtree goes.
    void ForgetWindowPointers();
    void DetachPopup();
    BOOL IsSelfOrDescendantId(UINT uControlID) const;

    // Input helpers (ControlBaseInput.cpp).
    CPoint ChildPoint(const CControlBase* pChild, CPoint ptRaw, CPoint ptAdjusted) const;
    BOOL TakesInput() const { return m_bIsVisible && m_bResponse; }
    void ShowOwnTooltip(UINT nFlags, CPoint point);
    void DragTo(CPoint point);
    void ReportHover(UINT nFlags, CPoint& point);
    CControlBase* HitTestChildren(CPoint ptRaw, CPoint ptAdjusted) const;
    // A press for the active child; a double click it does not take becomes a plain press
    // unless it takes double clicks.
    BOOL PassPressToChild(CControlBase* pChild, DuiMouseButton button, DuiPress press, UINT nFlags, CPoint ptChild);
    // A press no child took: report it as the "duimsg" flags ask and run the own handler.
    BOOL TakeOwnPress(DuiMouseButton button, DuiPress press, UINT nFlags, CPoint point);

    // Actions (ControlBaseAction.cpp): one runner per kind of action text.
    struct ActionKind;
    static const ActionKind* FindActionKind(const CString& strAction);
    void RunDialogAction(const CString& strXml);
    void RunPopupAction(const CString& strArgument);
    void RunMenuAction(const CString& strMenu);
    void RunLinkAction(const CString& strLink);
    void RunCommandAction(const CString& strCommand);
    void RunCloseWindowAction(const CString& strDialog);
    BOOL RunDialogButton(UINT uMsg);
    CDuiObject* GetParentDialogObject(BOOL bThroughPopup) const;

    static inline UINT s_uNextControlID = 1000;  // UI thread only
};

// The control an object of the tree is, or null for a dialog, a popup or any other object.
CControlBase* AsControl(CDuiObject* pObject);
const CControlBase* AsControl(const CDuiObject* pObject);
// The object above in the tree: a control's parent, the object a dialog or popup was opened
// for; null at the top.
CDuiObject* GetOwnerObject(CDuiObject* pObject);
