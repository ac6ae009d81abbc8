// CWnd: a C++ object bound to one HWND, with the message-map window procedure.
#pragma once

#include <windows.h>

#include "mfc/CmdTarget.h"
#include "mfc/String.h"
#include "mfc/Types.h"

// Ties a C++ object to one window handle and turns that window's messages into member function
// calls. The inline wrappers hand m_hWnd to the Win32 function of the same purpose, and those that
// get a window back turn it into an object with FromHandle. The ON_WM_ macros at the end unpack
// wParam and lParam into typed handler arguments and store the handler's answer in *pResult_ where
// the message needs one. A window must be created or attached first, since the inline wrappers
// pass m_hWnd on without testing it.
class CDC;
class CFont;
class CRgn;
class CScrollBar;
struct CCreateContext;

// windowsx.h defines a macro of this name, which would replace the member function.
#ifdef SubclassWindow
#undef SubclassWindow
#endif
// Signed coordinates packed in an LPARAM (windowsx.h's GET_X_LPARAM, without that header).
#define AFX_X_LPARAM_(lp) (static_cast<int>(static_cast<short>(LOWORD(lp))))
// The cast to short keeps the sign: a high word of 0xFFF6 becomes -10, where HIWORD alone would
// give 65526. Points above or to the left of the primary monitor have such negative coordinates.
#define AFX_Y_LPARAM_(lp) (static_cast<int>(static_cast<short>(HIWORD(lp))))

// m_nFlags bits (the class library's values)
#define WF_TOOLTIPS 0x0001
#define WF_MODALLOOP 0x0008
// Each WF_ value is a separate bit, so m_nFlags can hold several at once; set and clear them with
// | and & ~ rather than by assignment.
#define WF_CONTINUEMODAL 0x0010

// RunModalLoop flags
#define MLF_NOIDLEMSG 0x0001
#define MLF_NOKICKIDLE 0x0002
#define MLF_SHOWONIDLE 0x0004

// Reflected messages reach the control as WM_REFLECT_BASE + the parent's message.
#define WM_REFLECT_BASE 0xBC00
// The 16-bit colour message; ON_WM_CTLCOLOR entries answer every WM_CTLCOLOR* message.
#ifndef WM_CTLCOLOR
#define WM_CTLCOLOR 0x0019
#endif

class CWnd : public CCmdTarget {
    DECLARE_DYNAMIC(CWnd)
public:
    CWnd();
    ~CWnd() override;

    // Null while no window is attached. Some Win32 calls give a null handle a meaning of its own:
    // InvalidateRect then redraws every window, PostMessage posts to the calling thread and
    // SetTimer makes a timer that belongs to no window.
    HWND m_hWnd = nullptr;

    // Special insert-after values of SetWindowPos.
    static const CWnd wndTop;
    static const CWnd wndBottom;
    static const CWnd wndTopMost;
    static const CWnd wndNoTopMost;

    // Handle map. FromHandle answers the attached object or a temporary one that
    // lives until the thread's message loop is idle (or DeleteTempMap runs).
    static CWnd* FromHandle(HWND hWnd);
    static CWnd* FromHandlePermanent(HWND hWnd);
    static void DeleteTempMap();
    BOOL Attach(HWND hWndNew);
    HWND Detach();
    BOOL SubclassWindow(HWND hWnd);
    BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
    HWND UnsubclassWindow();

    // Callable through a null pointer, as code written for the class library expects.
    HWND GetSafeHwnd() const
    {
        // The asm statement needs a variable it may appear to modify, and 'this' cannot be one, so
        // the test works on a copy.
        const CWnd* self = this;
        asm("" : "+r"(self));  // keeps the compiler from assuming 'this' is never null
        return self != nullptr ? self->m_hWnd : nullptr;
    }
    // Lets an object, or a dereferenced pointer, stand where a Win32 call wants an HWND. A CWnd*
    // itself does not convert.
    operator HWND() const { return GetSafeHwnd(); }

    // Creation. A null class name registers a default class (PreCreateWindow).
    virtual BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                        CWnd* pParentWnd, UINT nID, CCreateContext* pContext = nullptr);
    // nIDorHMenu follows CreateWindowEx: a menu handle for an overlapped or pop-up window, the
    // control ID cast to HMENU for a child window.
    virtual BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x,
                          int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu,
                          LPVOID lpParam = nullptr);
    virtual BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                          const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam = nullptr);
    virtual BOOL DestroyWindow();

    // Message handling
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Whether the message was handled is the return value and the message's own result goes
    // through pResult, because 0 is a valid result and could not also mean "not handled".
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // With WM_REFLECT_BASE, a parent's WM_NOTIFY (0x004E) has the reflected number 0xBC4E, which
    // keeps it apart from a WM_NOTIFY sent to the control as a parent itself.
    BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    LRESULT Default();
    static const MSG* GetCurrentMessage();

    // Asks the permanent objects from pMsg->hwnd up its parent chain (child
    // windows only; the walk ends at the top-level window), stopping early at
    // hWndStop; TRUE when one of them took the message.
    static BOOL WalkPreTranslateTree(HWND hWndStop, MSG* pMsg);
    // A null stop window never equals a window on the way up, so only the end of the parent chain
    // or a taker ends the walk.
    static BOOL WalkPreTranslateTree(MSG* pMsg) { return WalkPreTranslateTree(nullptr, pMsg); }

    // Modal loop on this thread until EndModalLoop; answers its result.
    virtual int RunModalLoop(DWORD dwFlags = 0);
    virtual BOOL ContinueModal();
    virtual void EndModalLoop(int nResult);

    // Window state and geometry
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    // nFlags has no default here on purpose to keep: the number of arguments separates the
    // overloads. With a default, a three-argument call starting with a literal 0 could mean either
    // a null HWND or a zero dwRemove.
    static BOOL ModifyStyle(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags);
    static BOOL ModifyStyleEx(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags);
    // The answer is whether the window was visible before, not whether the call worked. The
    // leading :: is needed in this and the similar wrappers, since the plain name would find the
    // member itself.
    BOOL ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
    // Answers nonzero when the window was disabled before the call, so a caller can put the
    // earlier state back.
    BOOL EnableWindow(BOOL bEnable = TRUE) { return ::EnableWindow(m_hWnd, bEnable); }
    BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
    BOOL IsZoomed() const { return ::IsZoomed(m_hWnd); }
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE)
    {
        ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
    }
    void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE)
    {
        // MoveWindow wants a size, not the far corner: the rectangle 10, 20, 110, 70 becomes
        // position 10, 20 with width 100 and height 50.
        MoveWindow(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, bRepaint);
    }
    BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
    {
        // A null pWndInsertAfter gives a null handle, which equals HWND_TOP: the window goes to
        // the top of the Z order unless nFlags contains SWP_NOZORDER. The wndTop family works here
        // because each of those objects carries its special value in m_hWnd.
        return ::SetWindowPos(m_hWnd, pWndInsertAfter ? pWndInsertAfter->m_hWnd : nullptr, x, y, cx, cy, nFlags);
    }
    // The result is in screen coordinates, while MoveWindow on a child window expects the parent's
    // client coordinates; convert with the parent's ScreenToClient in between.
    void GetWindowRect(LPRECT lpRect) const { ::GetWindowRect(m_hWnd, lpRect); }
    // The left and top are always 0, so right and bottom are the client width and height.
    void GetClientRect(LPRECT lpRect) const { ::GetClientRect(m_hWnd, lpRect); }
    void ClientToScreen(LPPOINT lpPoint) const { ::ClientToScreen(m_hWnd, lpPoint); }
    void ClientToScreen(LPRECT lpRect) const;
    void ScreenToClient(LPPOINT lpPoint) const { ::ScreenToClient(m_hWnd, lpPoint); }
    void ScreenToClient(LPRECT lpRect) const;
    // A null pwndTo is allowed: GetSafeHwnd turns it into a null handle, and the points are then
    // mapped to screen coordinates.
    void MapWindowPoints(CWnd* pwndTo, LPPOINT lpPoint, UINT nCount) const
    {
        ::MapWindowPoints(m_hWnd, pwndTo->GetSafeHwnd(), lpPoint, nCount);
    }
    void CenterWindow(CWnd* pAlternateOwner = nullptr);
    // The caller must set lpwndpl->length to sizeof(WINDOWPLACEMENT) first; the pointer is passed
    // on as it is, and Windows checks that field.
    BOOL GetWindowPlacement(WINDOWPLACEMENT* lpwndpl) const { return ::GetWindowPlacement(m_hWnd, lpwndpl); }
    BOOL SetWindowPlacement(const WINDOWPLACEMENT* lpwndpl) { return ::SetWindowPlacement(m_hWnd, lpwndpl); }
    // After a successful call the system owns hRgn, so the caller must neither use nor delete it.
    // On failure (0) it still belongs to the caller.
    int SetWindowRgn(HRGN hRgn, BOOL bRedraw) { return ::SetWindowRgn(m_hWnd, hRgn, bRedraw); }
    // hRgn must be an existing region; the window's region is copied into it and the caller keeps
    // ownership.
    int GetWindowRgn(HRGN hRgn) const { return ::GetWindowRgn(m_hWnd, hRgn); }

    // Painting
    void Invalidate(BOOL bErase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, bErase); }
    // A null lpRect marks the whole client area. Nothing is painted yet: WM_PAINT comes when the
    // queue has nothing else, or at once through UpdateWindow.
    void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE) { ::InvalidateRect(m_hWnd, lpRect, bErase); }
    void InvalidateRgn(CRgn* pRgn, BOOL bErase = TRUE);
    void ValidateRect(LPCRECT lpRect) { ::ValidateRect(m_hWnd, lpRect); }
    void UpdateWindow() { ::UpdateWindow(m_hWnd); }
    // The default flags invalidate, erase and paint before the call returns. With both the
    // rectangle and the region null, the whole client area is redrawn.
    BOOL RedrawWindow(LPCRECT lpRectUpdate = nullptr, CRgn* prgnUpdate = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    BOOL GetUpdateRect(LPRECT lpRect, BOOL bErase = FALSE) { return ::GetUpdateRect(m_hWnd, lpRect, bErase); }
    // Pair each FALSE with a later TRUE, then invalidate the window, as changes made while drawing
    // was off are not painted by the switch alone.
    void SetRedraw(BOOL bRedraw = TRUE) { ::SendMessageW(m_hWnd, WM_SETREDRAW, bRedraw, 0); }
    CDC* GetDC();
    CDC* GetWindowDC();
    // Takes back what GetDC or GetWindowDC gave out; a DC obtained from either needs this call
    // once the drawing is done.
    int ReleaseDC(CDC* pDC);

    // Text, font and icons
    void SetWindowText(LPCTSTR lpszString) { ::SetWindowTextW(m_hWnd, lpszString); }
    // nMaxCount counts the terminating null, so a buffer of 4 holds at most 3 characters.
    // GetWindowTextLength leaves the null out; add 1 when sizing a buffer from it.
    int GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const
    {
        return ::GetWindowTextW(m_hWnd, lpszStringBuf, nMaxCount);
    }
    void GetWindowText(CString& rString) const;
    int GetWindowTextLength() const { return ::GetWindowTextLengthW(m_hWnd); }
    void SetFont(CFont* pFont, BOOL bRedraw = TRUE);
    CFont* GetFont() const;
    // Answers the icon that was set before, which may be null. The window does not take ownership
    // of hIcon, so it has to outlive its use here.
    HICON SetIcon(HICON hIcon, BOOL bBigIcon)
    {
        return reinterpret_cast<HICON>(SendMessage(WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL,
                                                   reinterpret_cast<LPARAM>(hIcon)));
    }
    HICON GetIcon(BOOL bBigIcon) const
    {
        return reinterpret_cast<HICON>(::SendMessageW(m_hWnd, WM_GETICON, bBigIcon ? ICON_BIG : ICON_SMALL, 0));
    }

    // Relations
    CWnd* GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
    // A null pWndNewParent makes the desktop the parent. The answer is the previous parent, and
    // the WS_CHILD and WS_POPUP styles are not adjusted by the call.
    CWnd* SetParent(CWnd* pWndNewParent) { return FromHandle(::SetParent(m_hWnd, pWndNewParent->GetSafeHwnd())); }
    CWnd* GetOwner() const;
    // Only records a handle in this object; the owner Windows itself knows is unchanged. Passing
    // null clears the record, because GetSafeHwnd accepts a null pointer.
    void SetOwner(CWnd* pOwnerWnd) { m_hWndOwner = pOwnerWnd->GetSafeHwnd(); }
    CWnd* GetTopLevelParent() const;
    CWnd* GetWindow(UINT nCmd) const { return FromHandle(::GetWindow(m_hWnd, nCmd)); }
    BOOL IsChild(const CWnd* pWnd) const { return ::IsChild(m_hWnd, pWnd->GetSafeHwnd()); }
    // The result may be a temporary object from FromHandle, so use it at once and do not store the
    // pointer. The same goes for the other members that answer FromHandle's result.
    CWnd* GetDlgItem(int nID) const { return FromHandle(::GetDlgItem(m_hWnd, nID)); }
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    int SetDlgCtrlID(int nID)
    {
        // SetWindowLongPtrW answers the previous ID, so 0 can mean either an earlier ID of 0 or a
        // failure.
        return static_cast<int>(::SetWindowLongPtrW(m_hWnd, GWLP_ID, static_cast<LONG_PTR>(nID)));
    }
    void SetDlgItemText(int nID, LPCTSTR lpszString) { ::SetDlgItemTextW(m_hWnd, nID, lpszString); }
    // The top-level window that should own a popup opened from pParent (the
    // application's main window when pParent is null); pWndTop, when given,
    // receives the top-level window that this disabled (none here: null).
    static CWnd* GetSafeOwner(CWnd* pParent = nullptr, HWND* pWndTop = nullptr);
    static HWND GetSafeOwner_(HWND hParent, HWND* pWndTop);

    // Focus, activation, capture
    CWnd* SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
    // Sees only the calling thread's message queue: the result is null when the focus is in a
    // window of another thread or program.
    static CWnd* GetFocus() { return FromHandle(::GetFocus()); }
    CWnd* SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
    static CWnd* GetCapture() { return FromHandle(::GetCapture()); }
    CWnd* SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }
    static CWnd* GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
    static CWnd* GetForegroundWindow() { return FromHandle(::GetForegroundWindow()); }
    static CWnd* GetDesktopWindow() { return FromHandle(::GetDesktopWindow()); }
    static CWnd* FindWindow(LPCTSTR lpszClassName, LPCTSTR lpszWindowName)
    {
        // A null class name or a null title matches any value, so either can be left out of the
        // search. Only top-level windows are searched.
        return FromHandle(::FindWindowW(lpszClassName, lpszWindowName));
    }
    BOOL SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
    void BringWindowToTop() { ::BringWindowToTop(m_hWnd); }
    void ShowOwnedPopups(BOOL bShow = TRUE) { ::ShowOwnedPopups(m_hWnd, bShow); }

    // Messages and timers
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        // Returns after the window procedure has run, so lParam may point to a local variable.
        return ::SendMessageW(m_hWnd, message, wParam, lParam);
    }
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        // Returns before the message is handled, so anything lParam points to must outlive this
        // call; a caller's local variable would be gone by then.
        return ::PostMessageW(m_hWnd, message, wParam, lParam);
    }
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer = nullptr)
    {
        // Reusing an nIDEvent of this window replaces the running timer. With a null lpfnTimer the
        // ticks arrive as WM_TIMER and can reach OnTimer; with a callback, message dispatch calls
        // that instead.
        return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
    }
    BOOL KillTimer(UINT_PTR nIDEvent) { return ::KillTimer(m_hWnd, nIDEvent); }
    void DragAcceptFiles(BOOL bAccept = TRUE);
    BOOL ShowScrollBar(UINT nBar, BOOL bShow = TRUE) { return ::ShowScrollBar(m_hWnd, nBar, bShow); }
    // Marks the window as wanting tooltips; no automatic tool hit-testing is done.
    BOOL EnableToolTips(BOOL bEnable = TRUE);

    // Overridables
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    // Empty hook: the base adds no work, so an override has nothing to call for its own sake,
    // though intermediate classes may.
    virtual void PreSubclassWindow() {}
    // The empty base version leaves the object alive. A class whose objects are made with new can
    // delete itself in an override, and must then not touch its members afterwards.
    virtual void PostNcDestroy() {}

    UINT m_nFlags = 0;
    int m_nModalResult = 0;

protected:
    // Handlers of the typed entries; each runs the default processing of the message.
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnClose();
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnSizing(UINT fwSide, LPRECT pRect);
    afx_msg void OnMove(int x, int y);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    // The point is in screen coordinates, as it also is for OnNcLButtonDown and OnMouseWheel; the
    // client-area mouse handlers get client coordinates.
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp);
    afx_msg void OnNcPaint();
    afx_msg BOOL OnNcActivate(BOOL bActive);
    afx_msg void OnNcDestroy();
    afx_msg void OnNcLButtonDown(UINT nHitTest, CPoint point);
    afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    afx_msg void OnActivateApp(BOOL bActive, DWORD dwThreadID);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnMouseLeave();
    afx_msg void OnMouseHover(UINT nFlags, CPoint point);
    // zDelta is signed and measured in units of WHEEL_DELTA (120); fine-grained wheels send
    // smaller steps, which a handler should add up.
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    afx_msg void OnWindowPosChanging(WINDOWPOS* lpwndpos);
    afx_msg void OnWindowPosChanged(WINDOWPOS* lpwndpos);
    afx_msg void OnDropFiles(HDROP hDropInfo);
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg void OnCaptureChanged(CWnd* pWnd);

    // Makes a dialog window from an in-memory template, attached to this object
    // from its first message on (WM_INITDIALOG reaches the message map).
    BOOL CreateDlgIndirect(LPCDLGTEMPLATE lpDialogTemplate, HWND hWndParent, HINSTANCE hInst);

    WNDPROC m_pfnSuper = nullptr;  // the window procedure this object's procedure replaced
    HWND m_hWndOwner = nullptr;    // SetOwner's owner, used only by GetOwner

    DECLARE_MESSAGE_MAP()

private:
    // Private and explicit, so that outside code cannot turn an HWND into a CWnd by accident;
    // attaching goes through Attach or FromHandle.
    explicit CWnd(HWND hWndSpecial);  // the wndTop family

    void InstallWindowProc();
    void FinishNcDestroy();

    // Windows can call only plain functions, not members, so these two callbacks need friendship
    // to reach the private and protected parts of the object.
    friend LRESULT CALLBACK AfxWndProc(HWND, UINT, WPARAM, LPARAM);
    friend LRESULT CALLBACK AfxCbtFilterHook(int, WPARAM, LPARAM);
};

// The procedure every attached window runs: message map first, then the super procedure.
LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
// Attaches the window being created to the object waiting for it (CreateEx, CreateDlgIndirect).
LRESULT CALLBACK AfxCbtFilterHook(int nCode, WPARAM wParam, LPARAM lParam);

// A window class with these attributes, registered once per process; the
// answer stays valid for the life of the process.
LPCTSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = nullptr, HBRUSH hbrBackground = nullptr,
                            HICON hIcon = nullptr);

// Deletes this thread's temporary CWnd, CDC and CGdiObject wrappers.
void AfxDeleteTempMaps();

// Typed window-message entries, with the handler signatures of the class library.
#define ON_WM_CREATE() \
    AFX_MSG_ENTRY_(WM_CREATE, *pResult_ = pThis_->OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam_)))
// OnDestroy returns nothing, so this entry leaves *pResult_ alone; entries whose message has an
// answer, such as ON_WM_CREATE, assign it.
#define ON_WM_DESTROY() AFX_MSG_ENTRY_(WM_DESTROY, pThis_->OnDestroy())
#define ON_WM_CLOSE() AFX_MSG_ENTRY_(WM_CLOSE, pThis_->OnClose())
#define ON_WM_PAINT() AFX_MSG_ENTRY_(WM_PAINT, pThis_->OnPaint())
// CDC is only declared in this header. A source file using this macro needs its full definition,
// because the macro calls CDC::FromHandle.
#define ON_WM_ERASEBKGND() \
    AFX_MSG_ENTRY_(WM_ERASEBKGND, *pResult_ = pThis_->OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(wParam_))))
// Width and height are unsigned words, so they are taken without the sign-keeping macros used for
// positions.
#define ON_WM_SIZE() \
    AFX_MSG_ENTRY_(WM_SIZE, pThis_->OnSize(static_cast<UINT>(wParam_), LOWORD(lParam_), HIWORD(lParam_)))
// The handler changes the drag rectangle in place through lParam, and TRUE tells Windows the
// message was processed. Both statements travel as one macro argument, separated by a semicolon.
#define ON_WM_SIZING() \
    AFX_MSG_ENTRY_(WM_SIZING, pThis_->OnSizing(static_cast<UINT>(wParam_), reinterpret_cast<LPRECT>(lParam_)); \
                   *pResult_ = TRUE)
#define ON_WM_MOVE() \
    AFX_MSG_ENTRY_(WM_MOVE, pThis_->OnMove(AFX_X_LPARAM_(lParam_), AFX_Y_LPARAM_(lParam_)))
#define ON_WM_GETMINMAXINFO() \
    AFX_MSG_ENTRY_(WM_GETMINMAXINFO, pThis_->OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam_)))
#define ON_WM_NCHITTEST() \
    AFX_MSG_ENTRY_(WM_NCHITTEST, *pResult_ = pThis_->OnNcHitTest(CPoint(AFX_X_LPARAM_(lParam_), AFX_Y_LPARAM_(lParam_))))
// lParam points to a full NCCALCSIZE_PARAMS only when wParam is TRUE. When it is FALSE there is
// just one RECT, so a handler may touch rgrc[0] and nothing beyond it.
#define ON_WM_NCCALCSIZE() \
    AFX_MSG_ENTRY_(WM_NCCALCSIZE, \
                   pThis_->OnNcCalcSize(static_cast<BOOL>(wParam_), reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam_)))
#define ON_WM_NCPAINT() AFX_MSG_ENTRY_(WM_NCPAINT, pThis_->OnNcPaint())
#define ON_WM_NCACTIVATE() \
    AFX_MSG_ENTRY_(WM_NCACTIVATE, *pResult_ = pThis_->OnNcActivate(static_cast<BOOL>(wParam_)))
#define ON_WM_NCDESTROY() AFX_MSG_ENTRY_(WM_NCDESTROY, pThis_->OnNcDestroy())
#define ON_WM_NCLBUTTONDOWN() \
    AFX_MSG_ENTRY_(WM_NCLBUTTONDOWN, \
                   pThis_->OnNcLButtonDown(static_cast<UINT>(wParam_), CPoint(AFX_X_LPARAM_(lParam_), AFX_Y_LPARAM_(lParam_))))
// The low word of wParam is the activation state and the high word is nonzero for a minimized
// window; lParam is the other window and may be null.
#define ON_WM_ACTIVATE() \
    AFX_MSG_ENTRY_(WM_ACTIVATE, pThis_->OnActivate(LOWORD(wParam_), CWnd::FromHandle(reinterpret_cast<HWND>(lParam_)), \
                                                   static_cast<BOOL>(HIWORD(wParam_))))
#define ON_WM_ACTIVATEAPP() \
    AFX_MSG_ENTRY_(WM_ACTIVATEAPP, pThis_->OnActivateApp(static_cast<BOOL>(wParam_), static_cast<DWORD>(lParam_)))
// wParam is the window losing the focus, while in ON_WM_KILLFOCUS it is the one receiving it.
// Either handle can be null.
#define ON_WM_SETFOCUS() \
    AFX_MSG_ENTRY_(WM_SETFOCUS, pThis_->OnSetFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wParam_))))
#define ON_WM_KILLFOCUS() \
    AFX_MSG_ENTRY_(WM_KILLFOCUS, pThis_->OnKillFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wParam_))))
// Shared unpacking for mouse messages that carry key flags in wParam and a signed point in lParam;
// fn is the bare name of the member to call.
#define AFX_MOUSE_ENTRY_(msg, fn) \
    AFX_MSG_ENTRY_(msg, pThis_->fn(static_cast<UINT>(wParam_), CPoint(AFX_X_LPARAM_(lParam_), AFX_Y_LPARAM_(lParam_))))
#define ON_WM_MOUSEMOVE() AFX_MOUSE_ENTRY_(WM_MOUSEMOVE, OnMouseMove)
// Leave and hover messages come only after a TrackMouseEvent request, and each request is used up
// by the message it produces.
#define ON_WM_MOUSELEAVE() AFX_MSG_ENTRY_(WM_MOUSELEAVE, pThis_->OnMouseLeave())
#define ON_WM_MOUSEHOVER() AFX_MOUSE_ENTRY_(WM_MOUSEHOVER, OnMouseHover)
// wParam holds two values: key flags in the low word and the signed turn in the high word, so
// 0xFF88 becomes -120, one notch towards the user.
#define ON_WM_MOUSEWHEEL() \
    AFX_MSG_ENTRY_(WM_MOUSEWHEEL, \
                   *pResult_ = pThis_->OnMouseWheel(LOWORD(wParam_), static_cast<short>(HIWORD(wParam_)), \
                                                    CPoint(AFX_X_LPARAM_(lParam_), AFX_Y_LPARAM_(lParam_))))
#define ON_WM_LBUTTONDOWN() AFX_MOUSE_ENTRY_(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() AFX_MOUSE_ENTRY_(WM_LBUTTONUP, OnLButtonUp)
// Double-click messages are sent only to windows whose class has the CS_DBLCLKS style; otherwise a
// second button-down arrives.
#define ON_WM_LBUTTONDBLCLK() AFX_MOUSE_ENTRY_(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() AFX_MOUSE_ENTRY_(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() AFX_MOUSE_ENTRY_(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() AFX_MOUSE_ENTRY_(WM_RBUTTONDBLCLK, OnRButtonDblClk)
// Splits lParam into repeat count and flags: 0xC01E0001 gives a count of 1 and flags of 0xC01E,
// where the top bit marks a key being released.
#define AFX_KEY_ENTRY_(msg, fn) \
    AFX_MSG_ENTRY_(msg, pThis_->fn(static_cast<UINT>(wParam_), LOWORD(lParam_), HIWORD(lParam_)))
#define ON_WM_KEYDOWN() AFX_KEY_ENTRY_(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() AFX_KEY_ENTRY_(WM_KEYUP, OnKeyUp)
#define ON_WM_CHAR() AFX_KEY_ENTRY_(WM_CHAR, OnChar)
#define ON_WM_SYSKEYDOWN() AFX_KEY_ENTRY_(WM_SYSKEYDOWN, OnSysKeyDown)
// Windows uses the four low bits of wParam internally and they are passed on here, so a handler
// should compare nID & 0xFFF0 with the SC_ values.
#define ON_WM_SYSCOMMAND() \
    AFX_MSG_ENTRY_(WM_SYSCOMMAND, pThis_->OnSysCommand(static_cast<UINT>(wParam_), lParam_))
#define ON_WM_TIMER() AFX_MSG_ENTRY_(WM_TIMER, pThis_->OnTimer(static_cast<UINT_PTR>(wParam_)))
// A TRUE answer stops further processing, so the cursor the handler set stays; FALSE lets the
// search for a cursor go on.
#define ON_WM_SETCURSOR() \
    AFX_MSG_ENTRY_(WM_SETCURSOR, *pResult_ = pThis_->OnSetCursor(CWnd::FromHandle(reinterpret_cast<HWND>(wParam_)), \
                                                                 LOWORD(lParam_), HIWORD(lParam_)))
#define ON_WM_SHOWWINDOW() \
    AFX_MSG_ENTRY_(WM_SHOWWINDOW, pThis_->OnShowWindow(static_cast<BOOL>(wParam_), static_cast<UINT>(lParam_)))
#define ON_WM_WINDOWPOSCHANGING() \
    AFX_MSG_ENTRY_(WM_WINDOWPOSCHANGING, pThis_->OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(lParam_)))
// The default processing of this message is what sends WM_SIZE and WM_MOVE; a handler that skips
// it will not see those two.
#define ON_WM_WINDOWPOSCHANGED() \
    AFX_MSG_ENTRY_(WM_WINDOWPOSCHANGED, pThis_->OnWindowPosChanged(reinterpret_cast<WINDOWPOS*>(lParam_)))
#define ON_WM_DROPFILES() AFX_MSG_ENTRY_(WM_DROPFILES, pThis_->OnDropFiles(reinterpret_cast<HDROP>(wParam_)))
// One entry covers the whole range of colour messages. Subtracting the first number yields the
// CTLCOLOR_ code: WM_CTLCOLOREDIT (0x0133) minus 0x0132 is 1, and WM_CTLCOLORSTATIC (0x0138) gives
// 6.
#define ON_WM_CTLCOLOR() \
    {AfxEntryMessage, WM_CTLCOLORMSGBOX, WM_CTLCOLORSTATIC, 0, 0, 0, nullptr, \
     AFX_ENTRY_THUNK_(*pResult_ = reinterpret_cast<LRESULT>(pThis_->OnCtlColor( \
                          CDC::FromHandle(reinterpret_cast<HDC>(wParam_)), \
                          CWnd::FromHandle(reinterpret_cast<HWND>(lParam_)), message_ - WM_CTLCOLORMSGBOX)))},
// HBRUSH CtlColor(CDC* pDC, UINT nCtlColor) on the control; a null brush leaves the message to the parent.
#define ON_WM_CTLCOLOR_REFLECT() \
    {AfxEntryReflectCtlColor, WM_CTLCOLORMSGBOX, WM_CTLCOLORSTATIC, 0, 0, 0, nullptr, \
     [](CCmdTarget* pTarget_, UINT message_, WPARAM wParam_, LPARAM, LRESULT* pResult_) -> BOOL { \
         HBRUSH hBrush_ = static_cast<ThisClass*>(pTarget_)->CtlColor(CDC::FromHandle(reinterpret_cast<HDC>(wParam_)), \
                                                                       message_ - WM_CTLCOLORMSGBOX); \
         *pResult_ = reinterpret_cast<LRESULT>(hBrush_); \
         return hBrush_ != nullptr; \
     }},
// The position has only 16 bits here: 70000 would arrive as 4464, so long ranges need
// GetScrollInfo. lParam is null when the message comes from the window's own scroll bar.
#define AFX_SCROLL_ENTRY_(msg, fn) \
    AFX_MSG_ENTRY_(msg, pThis_->fn(LOWORD(wParam_), static_cast<short>(HIWORD(wParam_)), \
                                   reinterpret_cast<CScrollBar*>(CWnd::FromHandle(reinterpret_cast<HWND>(lParam_)))))
#define ON_WM_HSCROLL() AFX_SCROLL_ENTRY_(WM_HSCROLL, OnHScroll)
#define ON_WM_VSCROLL() AFX_SCROLL_ENTRY_(WM_VSCROLL, OnVScroll)
#define ON_WM_QUERYDRAGICON() \
    AFX_MSG_ENTRY_(WM_QUERYDRAGICON, *pResult_ = reinterpret_cast<LRESULT>(pThis_->OnQueryDragIcon()))
// lParam is the window gaining the capture. The message also comes when this window releases the
// capture itself, so clean-up here must tolerate running after a normal release.
#define ON_WM_CAPTURECHANGED() \
    AFX_MSG_ENTRY_(WM_CAPTURECHANGED, pThis_->OnCaptureChanged(CWnd::FromHandle(reinterpret_cast<HWND>(lParam_))))
