/*
 * Ties a C++ object to a window handle and routes the window's messages to its handlers. A window
 * is reached by creating it from an own class, by creating it from a superclass of an existing
 * control, or by subclassing a window that already exists. The static procedures find the object
 * through the window's user data, or a window property for superclassed controls, and hand
 * messages to OnWindowMessage, which falls back on m_OldWndProc. WM_NCDESTROY takes a path of its
 * own that cuts the tie and then calls OnWindowDestroyed.
 */
#include "WindowWnd.h"

#include "DuiSystem.h"
#include "DuiWorkArea.h"

namespace {

const wchar_t kObjectProperty[] = L"WndX";

HINSTANCE FrameworkInstance()
{
    DuiSystem* pSystem = LiveFramework();
    HINSTANCE hInst = pSystem != nullptr ? pSystem->GetInstanceHandle() : nullptr;
    return hInst != nullptr ? hInst : ::GetModuleHandleW(nullptr);
}

// A second window of the same class finds it already registered, which counts as success. The
// error code must be read straight after the failed registration, before another API call can
// change it.
bool RegisteredOrThere(ATOM atom) { return atom != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS; }

}  // namespace

// The window may outlive the object, so the links back to it are cut; later messages then find no
// object and go to DefWindowProcW. Each link is compared with this first, so that one belonging to
// another object stays.
CWindowWnd::~CWindowWnd()
{
    if (m_hWnd == nullptr || !::IsWindow(m_hWnd)) return;
    if (m_bSubclassed) Unsubclass();
    if (::GetPropW(m_hWnd, kObjectProperty) == this) ::RemovePropW(m_hWnd, kObjectProperty);
    if (reinterpret_cast<CWindowWnd*>(::GetWindowLongPtrW(m_hWnd, GWLP_USERDATA)) == this)
        ::SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
}

HWND CWindowWnd::Create(HWND hWndParent, LPCWSTR pstrName, DWORD dwStyle, DWORD dwExStyle, int x, int y, int cx,
                        int cy, HMENU hMenu)
{
    const bool bRegistered = GetSuperClassName() != nullptr ? RegisterSuperclass() : RegisterWindowClass();
    if (!bRegistered) return nullptr;
    // Passing this lets WM_NCCREATE store the object and its handle, so m_hWnd is already set for
    // messages that arrive before CreateWindowExW returns.
    m_hWnd = ::CreateWindowExW(dwExStyle, GetWndClassName(), pstrName, dwStyle, x, y, cx, cy, hWndParent, hMenu,
                               FrameworkInstance(), this);
    return m_hWnd;
}

HWND CWindowWnd::Create(HWND hWndParent, LPCWSTR pstrName, DWORD dwStyle, DWORD dwExStyle, const RECT& rc, HMENU hMenu)
{
    return Create(hWndParent, pstrName, dwStyle, dwExStyle, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                  hMenu);
}

bool CWindowWnd::RegisterWindowClass()
{
    WNDCLASSW wc{};
    wc.style = GetClassStyle();
    wc.lpfnWndProc = &CWindowWnd::WindowProc;
    wc.hInstance = FrameworkInstance();
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = GetWndClassName();
    return RegisteredOrThere(::RegisterClassW(&wc));
}

bool CWindowWnd::RegisterSuperclass()
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    // System classes are looked up first, then those of the framework's module. The copied record
    // keeps the control's style and extra window bytes, which its original procedure relies on.
    if (!::GetClassInfoExW(nullptr, GetSuperClassName(), &wc) &&
        !::GetClassInfoExW(FrameworkInstance(), GetSuperClassName(), &wc)) {
        return false;
    }
    // Taken before registering and on every call, so an object whose class already exists still
    // learns the control's procedure.
    m_OldWndProc = wc.lpfnWndProc;
    wc.lpfnWndProc = &CWindowWnd::ControlProc;
    wc.hInstance = FrameworkInstance();
    wc.lpszClassName = GetWndClassName();
    return RegisteredOrThere(::RegisterClassExW(&wc));
}

// Last message of a window. The old procedure runs first, while the object is still attached;
// m_hWnd is cleared before OnWindowDestroyed, which gets the handle as an argument. Nothing
// touches pThis after that call, so an override may delete the object, and callers must keep to
// the handle too.
LRESULT CWindowWnd::FinishDestroy(CWindowWnd* pThis, HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    const LRESULT lResult = ::CallWindowProcW(pThis->m_OldWndProc, hWnd, uMsg, wParam, lParam);
    if (pThis->m_bSubclassed) pThis->Unsubclass();
    pThis->m_hWnd = nullptr;
    pThis->OnWindowDestroyed(hWnd);
    return lResult;
}

LRESULT CALLBACK CWindowWnd::WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    CWindowWnd* pThis = nullptr;
    if (uMsg == WM_NCCREATE) {
        pThis = static_cast<CWindowWnd*>(reinterpret_cast<LPCREATESTRUCTW>(lParam)->lpCreateParams);
        pThis->m_hWnd = hWnd;
        ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pThis));
    } else {
        pThis = reinterpret_cast<CWindowWnd*>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA));
        if (uMsg == WM_NCDESTROY && pThis != nullptr) {
            ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0);
            return FinishDestroy(pThis, hWnd, uMsg, wParam, lParam);
        }
    }
    // Messages that come before WM_NCCREATE, such as WM_GETMINMAXINFO, have no object yet.
    if (pThis == nullptr) return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
    return pThis->OnWindowMessage(uMsg, wParam, lParam);
}

// Works as WindowProc does, but keeps the object in a window property, leaving GWLP_USERDATA
// untouched for the control.
LRESULT CALLBACK CWindowWnd::ControlProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    CWindowWnd* pThis = nullptr;
    if (uMsg == WM_NCCREATE) {
        pThis = static_cast<CWindowWnd*>(reinterpret_cast<LPCREATESTRUCTW>(lParam)->lpCreateParams);
        pThis->m_hWnd = hWnd;
        ::SetPropW(hWnd, kObjectProperty, pThis);
    } else {
        pThis = static_cast<CWindowWnd*>(::GetPropW(hWnd, kObjectProperty));
        if (uMsg == WM_NCDESTROY && pThis != nullptr) {
            const LRESULT lResult = FinishDestroy(pThis, hWnd, uMsg, wParam, lParam);
            ::RemovePropW(hWnd, kObjectProperty);
            return lResult;
        }
    }
    if (pThis == nullptr) return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
    return pThis->OnWindowMessage(uMsg, wParam, lParam);
}

LRESULT CWindowWnd::OnWindowMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    using Handler = LRESULT (CWindowWnd::*)(UINT, WPARAM, LPARAM, BOOL&);
    Handler pfnHandler = nullptr;
    switch (uMsg) {
    case WM_SETFOCUS: pfnHandler = &CWindowWnd::OnSetFocus; break;
    case WM_KILLFOCUS: pfnHandler = &CWindowWnd::OnKillFocus; break;
    case WM_PAINT: pfnHandler = &CWindowWnd::OnPaint; break;
    case WM_ERASEBKGND: pfnHandler = &CWindowWnd::OnEraseBkgnd; break;
    case WM_MOUSEACTIVATE: pfnHandler = &CWindowWnd::OnMouseActivate; break;
    default: break;
    }
    if (pfnHandler != nullptr) {
        // A handler sets this to FALSE to let the old procedure see the message as well; left
        // TRUE, the handler's result is final.
        BOOL bHandled = TRUE;
        const LRESULT lResult = (this->*pfnHandler)(uMsg, wParam, lParam, bHandled);
        if (bHandled) return lResult;
    }
    return ::CallWindowProcW(m_OldWndProc, m_hWnd, uMsg, wParam, lParam);
}

LRESULT CWindowWnd::OnMouseActivate(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
LRESULT CWindowWnd::OnSetFocus(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
LRESULT CWindowWnd::OnKillFocus(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
LRESULT CWindowWnd::OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
LRESULT CWindowWnd::OnPaint(UINT, WPARAM, LPARAM, BOOL&) { return 0; }

HWND CWindowWnd::Subclass(HWND hWnd)
{
    auto pfnOld = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWindowWnd::WindowProc)));
    // On failure the object's members stay as they were.
    if (pfnOld == nullptr) return nullptr;
    ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_OldWndProc = pfnOld;
    m_bSubclassed = true;
    m_hWnd = hWnd;
    return m_hWnd;
}

void CWindowWnd::Unsubclass()
{
    if (!::IsWindow(m_hWnd) || !m_bSubclassed) return;
    ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_OldWndProc));
    // Messages still routed through this object then end in the default procedure instead of the
    // control's.
    m_OldWndProc = ::DefWindowProcW;
    m_bSubclassed = false;
}

void CWindowWnd::ShowWindow(bool bShow, bool bTakeFocus)
{
    if (!::IsWindow(m_hWnd)) return;
    ::ShowWindow(m_hWnd, bShow ? (bTakeFocus ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE) : SW_HIDE);
}

// Runs a nested message loop with the owner disabled until the window is gone or WM_QUIT arrives.
// The window must have been created before.
bool CWindowWnd::ShowModal()
{
    HWND hWndOwner = ::GetWindow(m_hWnd, GW_OWNER);
    ::ShowWindow(m_hWnd, SW_SHOWNORMAL);
    ::EnableWindow(hWndOwner, FALSE);
    MSG msg{};
    while (::IsWindow(m_hWnd) && ::GetMessageW(&msg, nullptr, 0, 0)) {
        // The owner is enabled before the close is dispatched: were it still disabled when this
        // window is destroyed, Windows would activate some other window. Only a posted WM_CLOSE,
        // such as the one from Close, passes through here.
        if (msg.message == WM_CLOSE && msg.hwnd == m_hWnd) {
            ::EnableWindow(hWndOwner, TRUE);
            ::SetFocus(hWndOwner);
        }
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    ::EnableWindow(hWndOwner, TRUE);
    ::SetFocus(hWndOwner);
    // This loop has swallowed the WM_QUIT, so it is posted again with its exit code for the outer
    // loop.
    if (msg.message == WM_QUIT) ::PostQuitMessage(static_cast<int>(msg.wParam));
    return true;
}

void CWindowWnd::Close()
{
    // Posted, not sent, so the caller returns before the window starts to close.
    if (::IsWindow(m_hWnd)) ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
}

void CWindowWnd::DestroyWnd()
{
    if (::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
}

void CWindowWnd::CenterWindow()
{
    CRect rcWindow;
    ::GetWindowRect(m_hWnd, &rcWindow);
    CRect rcCenter = DuiWorkArea();
    HWND hWndOwner = ::GetWindow(m_hWnd, GW_OWNER);
    if (hWndOwner != nullptr) ::GetWindowRect(hWndOwner, &rcCenter);
    // A 200 by 100 window over an owner spanning (100,100) to (500,400) has centre (300,250) to
    // meet, so its corner goes to (200,200). Without an owner the work area is the frame.
    rcWindow.MoveToXY(rcCenter.CenterPoint() - CSize(rcWindow.Width() / 2, rcWindow.Height() / 2));
    const CPoint ptKept = DuiPlaceInWorkArea(rcWindow);
    ::SetWindowPos(m_hWnd, nullptr, ptKept.x, ptKept.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWindowWnd::SetIcon(UINT nResourceId)
{
    HINSTANCE hInst = FrameworkInstance();
    // Each size is loaded separately, so the resource can supply a different image for the big and
    // the small icon.
    auto load = [&](int cx, int cy) {
        return static_cast<HICON>(::LoadImageW(hInst, MAKEINTRESOURCEW(nResourceId), IMAGE_ICON, cx, cy, LR_DEFAULTCOLOR));
    };
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(load(::GetSystemMetrics(SM_CXICON), ::GetSystemMetrics(SM_CYICON))));
    SendMessage(WM_SETICON, ICON_SMALL,
                reinterpret_cast<LPARAM>(load(::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON))));
}

// Sizes the window so that its client area becomes cx by cy; -1 keeps that dimension. With a 300
// by 200 client, (400, -1) asks for 400 by 200, and the frame is added on top.
void CWindowWnd::ResizeClient(int cx, int cy)
{
    RECT rc{};
    if (!::GetClientRect(m_hWnd, &rc)) return;
    if (cx != -1) rc.right = cx;
    if (cy != -1) rc.bottom = cy;
    const DWORD dwStyle = static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_STYLE));
    // For a child window the menu slot holds its control id, so GetMenu is asked only for other
    // windows.
    const BOOL bMenu = !(dwStyle & WS_CHILD) && ::GetMenu(m_hWnd) != nullptr;
    // Adjusting moves left and top below zero, hence the differences for width and height in the
    // next call.
    if (!::AdjustWindowRectEx(&rc, dwStyle, bMenu, static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_EXSTYLE)))) return;
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, rc.right - rc.left, rc.bottom - rc.top,
                   SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
}

LRESULT CWindowWnd::SendMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return ::SendMessageW(m_hWnd, uMsg, wParam, lParam);
}

BOOL CWindowWnd::PostMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return ::PostMessageW(m_hWnd, uMsg, wParam, lParam);
}
