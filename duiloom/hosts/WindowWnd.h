// CWindowWnd: a small wrapper of one plain Win32 window (not an MFC one). It registers its
// window class, or a superclass of an existing class, on demand, creates the window with
// itself as the creation parameter, finds itself again in its static window procedures and
// hands messages to a virtual handler that subclasses refine. The window does not own the
// object: whoever made the object deletes it.
#pragma once

// winsock2.h before windows.h: MFC's headers and Poco's include it after this one.
#include <winsock2.h>
#include <windows.h>

class CWindowWnd {
public:
    CWindowWnd() = default;
    // A window that outlives its object is detached first: its later messages go to the
    // default procedure, never into freed memory.
    virtual ~CWindowWnd();
    CWindowWnd(const CWindowWnd&) = delete;
    CWindowWnd& operator=(const CWindowWnd&) = delete;

    HWND GetHWnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }

    // Registers the class (or superclass) and creates the window; null when either fails.
    HWND Create(HWND hWndParent, LPCWSTR pstrName, DWORD dwStyle, DWORD dwExStyle, int x, int y, int cx, int cy,
                HMENU hMenu = nullptr);
    HWND Create(HWND hWndParent, LPCWSTR pstrName, DWORD dwStyle, DWORD dwExStyle, const RECT& rc,
                HMENU hMenu = nullptr);
    // Takes over an existing window's procedure; null when it cannot.
    HWND Subclass(HWND hWnd);
    void Unsubclass();
    void ShowWindow(bool bShow = true, bool bTakeFocus = true);
    // Shows the window and runs a message loop with its owner disabled until it is gone.
    bool ShowModal();
    void Close();
    void DestroyWnd();
    void CenterWindow();
    void SetIcon(UINT nResourceId);
    void ResizeClient(int cx = -1, int cy = -1);
    LRESULT SendMessage(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);

    bool RegisterWindowClass();
    bool RegisterSuperclass();

protected:
    virtual void ReservedOperation(int, int, int, int, int) {}
    virtual LPCWSTR GetWndClassName() const { return nullptr; }
    virtual LPCWSTR GetSuperClassName() const { return nullptr; }
    virtual UINT GetClassStyle() const { return 0; }
    // The handlers below take WM_SETFOCUS, WM_KILLFOCUS, WM_PAINT, WM_ERASEBKGND and
    // WM_MOUSEACTIVATE; a handler that clears bHandled lets the previous procedure run.
    virtual LRESULT OnWindowMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);
    virtual void OnWindowDestroyed(HWND hWnd) { (void)hWnd; }
    virtual LRESULT OnMouseActivate(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnSetFocus(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnKillFocus(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnEraseBkgnd(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnPaint(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);

    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK ControlProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

    HWND m_hWnd = nullptr;
    WNDPROC m_OldWndProc = ::DefWindowProcW;
    bool m_bSubclassed = false;

private:
    // The last steps of WM_NCDESTROY: the previous procedure, then the object lets go.
    static LRESULT FinishDestroy(CWindowWnd* pThis, HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
};
