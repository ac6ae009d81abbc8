/*
 * Shows a page of the wke web view library in a child window of the dialog's host window. Layout
 * or an attribute creates the view together with its window; ViewWindowProc then finds the control
 * through the window's user data and turns messages into calls on the view, mostly followed by
 * Render. In the other direction the library reports repainted areas, titles and addresses, which
 * become invalidated rectangles and notices to the parent. The shared list s_views leads from a
 * title or address callback to its control. There are no locks: all of it expects the UI thread.
 */
#include "DuiWkeView.h"

#include <imm.h>
#include <windowsx.h>

#include <algorithm>
#include <new>

#include "DuiLogWriter.h"
#include "DuiSystem.h"
#include "DuiWorkArea.h"
#include "IDuiDialogWindow.h"
#include "KeyInput.h"

// The control that gets the wheel messages of every view window, whichever window they arrive at.
// The destructor clears it when that control goes, or the next wheel message would reach freed
// memory.
CDuiWkeView* WheelTargetWebView = nullptr;

// Each control is listed from its constructor to its destructor, so a pointer found here is a
// living control.
std::vector<CDuiWkeView*> CDuiWkeView::s_views;

namespace {
bool g_bWkeInitialised = false;  // UI thread only, as every view
}  // namespace

// TRUE only for the call that really initialised the library; later calls answer FALSE, which is
// not an error.
BOOL InitWkeOnce()
{
    if (g_bWkeInitialised) return FALSE;
    wkeInit();
    g_bWkeInitialised = true;
    return TRUE;
}

namespace {

const wchar_t kWkeViewTag[] = L"wkeview";
const wchar_t kViewWindowClass[] = L"class::wkeWebView";

// Key flags of the view: previous key state and extended key, from the message's lParam.
unsigned int KeyFlags(LPARAM lParam)
{
    unsigned int nFlags = 0;
    // Bit 30 is set when the key was already down, bit 24 for an extended key. An lParam of
    // 0x41000001 has both and gives WKE_REPEAT | WKE_EXTENDED.
    if (lParam & (1 << 30)) nFlags |= WKE_REPEAT;
    if (lParam & (1 << 24)) nFlags |= WKE_EXTENDED;
    return nFlags;
}

// The MK_ state of the keyboard and buttons now, for messages whose wParam holds none.
unsigned int CurrentMouseFlags()
{
    unsigned int nFlags = 0;
    // GetKeyState is negative while the key or button is down; its low bit, the toggle state, does
    // not matter here.
    if (::GetKeyState(VK_CONTROL) < 0) nFlags |= WKE_CONTROL;
    if (::GetKeyState(VK_SHIFT) < 0) nFlags |= WKE_SHIFT;
    if (::GetKeyState(VK_LBUTTON) < 0) nFlags |= WKE_LBUTTON;
    if (::GetKeyState(VK_MBUTTON) < 0) nFlags |= WKE_MBUTTON;
    if (::GetKeyState(VK_RBUTTON) < 0) nFlags |= WKE_RBUTTON;
    return nFlags;
}

unsigned int MouseFlags(WPARAM wParam)
{
    // The bits are passed on as they are, which relies on the view's flags having the same values
    // as the MK_ ones. Other bits are dropped: 0x25 (left button, Shift, first X button) becomes
    // 0x05.
    return static_cast<unsigned int>(wParam) & (MK_CONTROL | MK_SHIFT | MK_LBUTTON | MK_MBUTTON | MK_RBUTTON);
}

}  // namespace

// ---- Construction ------------------------------------------------------------------------------

CDuiWkeView::CDuiWkeView(HWND hWnd, CDuiObject* pParent) : CControlBase(hWnd, pParent)
{
    m_bTabStop = TRUE;
    InitWkeOnce();
    s_views.push_back(this);
}

CDuiWkeView::~CDuiWkeView()
{
    // The view outlives the control: it must not call back into freed memory.
    DetachWebView();
    ReleaseViewWindow(TRUE);
    auto it = std::find(s_views.begin(), s_views.end(), this);
    if (it != s_views.end()) s_views.erase(it);
    if (WheelTargetWebView == this) WheelTargetWebView = nullptr;
}

LPCTSTR CDuiWkeView::GetControlTag() { return kWkeViewTag; }

CControlBase* CDuiWkeView::CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    return lpszTag != nullptr && wcscmp(lpszTag, kWkeViewTag) == 0 ? new (std::nothrow) CDuiWkeView(hWnd, pParent) : nullptr;
}

BOOL CDuiWkeView::IsClass(LPCTSTR lpszTag) const { return lpszTag != nullptr && wcscmp(lpszTag, kWkeViewTag) == 0; }

LPCTSTR CDuiWkeView::GetClassTag() const { return kWkeViewTag; }

LPCTSTR CDuiWkeView::GetBaseClassTag() const { return nullptr; }

// ---- Attributes --------------------------------------------------------------------------------

HRESULT CDuiWkeView::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    // A name the base class accepts never reaches the table. S_FALSE counts as success too, so it
    // is returned as it is.
    const HRESULT hr = CControlBase::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr)) return hr;

    static const DuiAttributeEntry<CDuiWkeView> kAttributes[] = {
        {L"delaycreate", &CDuiWkeView::SetDelayCreateAttribute},
        {L"url", &CDuiWkeView::SetUrlAttribute},
        {L"transparent", &CDuiWkeView::SetTransparentAttribute},
    };
    return ApplyAttributeTable(this, kAttributes, strName, strValue, bLoading);
}

HRESULT CDuiWkeView::SetDelayCreateAttribute(const CString& strValue, BOOL bLoading)
{
    if (strValue.IsEmpty()) return E_FAIL;
    const BYTE bDelay = strValue == L"true" ? 1 : 0;
    // Only the change from delayed to not delayed creates the view here; repeating "false" does
    // not build a second one. Any value other than "true" means false.
    if (bDelay != m_bDelayCreate && !bDelay) CreateWebView();
    m_bDelayCreate = bDelay;
    return bLoading ? S_FALSE : S_OK;
}

HRESULT CDuiWkeView::SetUrlAttribute(const CString& strValue, BOOL bLoading)
{
    if (strValue.IsEmpty()) return E_FAIL;
    m_strUrl = strValue;
    // Without a view the address is just kept, and CreateWebView loads it later.
    if (m_pWebView != nullptr) m_pWebView->loadURL(m_strUrl);
    return bLoading ? S_FALSE : S_OK;
}

HRESULT CDuiWkeView::SetTransparentAttribute(const CString& strValue, BOOL)
{
    // "1", "2" and "true" switch it on, "0", "-1" and other words off. The value is only stored:
    // CreateWebView passes it to the view, so a view that already exists does not change.
    m_bTransparent = (_wtoi(strValue) > 0 || strValue == L"true") ? 1 : 0;
    return S_OK;
}

// ---- Creation ----------------------------------------------------------------------------------

bool CDuiWkeView::CreateWebView()
{
    // Creating the window sends messages before this method is done; a nested call made meanwhile
    // must not start a second view. Each way out below has to clear m_bCreating, or no view could
    // be created again.
    if (m_bCreating) return false;
    m_bCreating = 1;
    // While this is 0, OnTimerTick leaves the unfinished view alone.
    m_bCreated = 0;
    m_clientHandler.onTitleChanged = &CDuiWkeView::OnViewTitleChanged;
    m_clientHandler.onURLChanged = &CDuiWkeView::OnViewUrlChanged;

    // A view made before stays alive in the library: it must stop calling this control.
    DetachWebView();
    m_pWebView = wkeCreateWebView();
    if (m_pWebView == nullptr) {
        // Without a view there is nothing to show; created stays set so layout does not retry.
        DuiSystem::WriteLog(DUILOG_ERROR, L"wkeview %s: the web view library made no view",
                            static_cast<LPCTSTR>(GetName()));
        m_bCreated = 1;
        m_bCreating = 0;
        return false;
    }
    m_pWebView->setTransparent(m_bTransparent != 0);
    m_pWebView->setClientHandler(&m_clientHandler);
    m_pWebView->setBufHandler(this);
    m_pWebView->loadURL(m_strUrl);

    RegisterViewWindowClass();
    DuiSystem* pSystem = DuiSystem::HasInstance() ? DuiSystem::GetInstance() : nullptr;
    HINSTANCE hInst = pSystem != nullptr ? pSystem->GetInstanceHandle() : nullptr;
    // The last argument is how ViewWindowProc gets to know the control: it stores it at
    // WM_NCCREATE. The window starts with no size; the MoveWindow in LayoutInRect gives it one,
    // and the WM_SIZE from that sizes the view and the renderer.
    HWND hView = ::CreateWindowExW(0, kViewWindowClass, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                                   0, 0, 0, 0, GetHostHWnd(), nullptr, hInst, this);
    if (hView != nullptr) {
        // The window of an earlier view is destroyed only once its successor exists. The order
        // matters: ReleaseViewWindow clears m_hNativeWnd, so the new handle must be stored after
        // it.
        ReleaseViewWindow(TRUE);
        m_hNativeWnd = hView;
    }
    m_render.Init(hView);
    m_bCreated = 1;
    m_bCreating = 0;
    return true;
}

BOOL CDuiWkeView::RegisterViewWindowClass()
{
    DuiSystem* pSystem = DuiSystem::HasInstance() ? DuiSystem::GetInstance() : nullptr;
    WNDCLASSW wc{};
    // Without this style Windows sends no double-click messages, and the WM_xBUTTONDBLCLK cases in
    // HandleViewMessage would never run.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &CDuiWkeView::ViewWindowProc;
    wc.hInstance = pSystem != nullptr ? pSystem->GetInstanceHandle() : nullptr;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kViewWindowClass;
    // Each creation registers the class again, so finding it already there counts as success.
    return ::RegisterClassW(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

void CDuiWkeView::DetachWebView()
{
    // With both handlers taken away the view no longer calls this control, though m_pWebView still
    // points to it. Calling this twice does no harm.
    if (m_pWebView == nullptr) return;
    m_pWebView->setClientHandler(nullptr);
    m_pWebView->setBufHandler(nullptr);
}

// bDestroy: destroy the window too (its WM_DESTROY comes back here with FALSE).
void CDuiWkeView::ReleaseViewWindow(BOOL bDestroy)
{
    if (IsFocusControl()) {
        IDuiDialogWindow* pDialog = GetParentDialogWindow();
        // Quietly when the control is going away: it cannot take a focus notice any more.
        if (pDialog != nullptr) pDialog->ResetFocusControl();
    }
    HWND hView = m_hNativeWnd;
    // Cleared before the window is destroyed, so that messages sent during the destruction do not
    // make Render draw into it.
    m_hNativeWnd = nullptr;
    // The user data is zeroed first, so the WM_DESTROY caused here finds no control and goes to
    // DefWindowProcW. The FALSE case serves a window destroyed from elsewhere, for instance along
    // with its parent.
    if (bDestroy && hView != nullptr && ::IsWindow(hView)) {
        ::SetWindowLongPtrW(hView, GWLP_USERDATA, 0);
        ::DestroyWindow(hView);
    }
}

// ---- Operations --------------------------------------------------------------------------------

BOOL CDuiWkeView::IsViewWindowVisible() { return m_hNativeWnd != nullptr && ::IsWindowVisible(m_hNativeWnd); }

void CDuiWkeView::LoadUrl(CString strUrl)
{
    // Before the view exists the call is dropped, not remembered; to set an address early, use the
    // "url" attribute.
    if (m_pWebView == nullptr) return;
    m_pWebView->loadURL(strUrl);
    Render();
}

void CDuiWkeView::LoadHtml(CString strHtml)
{
    if (m_pWebView == nullptr) return;
    m_pWebView->loadHTML(strHtml);
    Render();
}

void CDuiWkeView::LoadFile(CString strFile)
{
    if (m_pWebView == nullptr) return;
    m_pWebView->loadFile(strFile);
    Render();
}

void CDuiWkeView::StopLoading()
{
    if (m_pWebView == nullptr) return;
    m_pWebView->stopLoading();
    Render();
}

bool CDuiWkeView::CanGoBack() { return m_pWebView != nullptr && m_pWebView->canGoBack(); }

bool CDuiWkeView::GoBack()
{
    const bool bWent = m_pWebView != nullptr && m_pWebView->goBack();
    Render();
    return bWent;
}

bool CDuiWkeView::CanGoForward() { return m_pWebView != nullptr && m_pWebView->canGoForward(); }

bool CDuiWkeView::GoForward()
{
    const bool bWent = m_pWebView != nullptr && m_pWebView->goForward();
    Render();
    return bWent;
}

CString CDuiWkeView::GetTitle() { return m_pWebView != nullptr ? CString(m_pWebView->title()) : CString(); }

void CDuiWkeView::SetDialogFocus(BOOL bFocus)
{
    IDuiDialogWindow* pDialog = GetParentDialogWindow();
    // FALSE clears the dialog's focus control whichever control that is, not only this one.
    if (pDialog != nullptr) pDialog->SetFocusControl(bFocus ? this : nullptr);
}

BOOL CDuiWkeView::IsFocusControl() const
{
    IDuiDialogWindow* pDialog = GetParentDialogWindow();
    return pDialog != nullptr && pDialog->GetFocusControl() == this;
}

void CDuiWkeView::Render()
{
    // Safe to call at any time during the control's life: it does nothing until both view and
    // window exist.
    if (m_pWebView != nullptr && m_hNativeWnd != nullptr) m_render.Render(m_pWebView);
}

// ---- CControlBase ------------------------------------------------------------------------------

void CDuiWkeView::DrawControl(CDC&, CRect rcUpdate)
{
    CRect rcMeet;
    if (!rcMeet.IntersectRect(&rcUpdate, &m_rc) || m_hNativeWnd == nullptr || m_pWebView == nullptr) return;
    // Nothing is drawn into the dialog's DC. The page is marked as changed, so that the Render
    // after it has something to do, and appears in the view's own window.
    m_pWebView->setDirty(true);
    Render();
}

void CDuiWkeView::LayoutInRect(CRect rc)
{
    m_rc = rc;
    // The first layout creates the view. After a failed attempt m_bCreated is set as well, so
    // later layouts only move the window, if there is one.
    if (!m_bCreated) CreateWebView();
    // The view renders its whole window into a buffer of its own: no larger than a screen.
    const CSize sizeLargest = DuiLargestWindowSize();
    if (m_hNativeWnd != nullptr && ::IsWindow(m_hNativeWnd))
        ::MoveWindow(m_hNativeWnd, rc.left, rc.top, std::min(rc.Width(), static_cast<int>(sizeLargest.cx)),
                     std::min(rc.Height(), static_cast<int>(sizeLargest.cy)), TRUE);
}

void CDuiWkeView::ShowNativeWindow(BOOL bShow)
{
    if (m_hNativeWnd != nullptr && ::IsWindow(m_hNativeWnd)) ::ShowWindow(m_hNativeWnd, bShow ? SW_SHOW : SW_HIDE);
}

BOOL CDuiWkeView::OnKeyDown(UINT nChar, UINT, UINT nModifier)
{
    // Only plain Enter and Escape are taken, for the case that the dialog hands its keys to the
    // focused control. Their key codes, 13 and 27, are also their character codes, so they can go
    // to keyPress directly.
    if (!HasFocus() || (nChar != VK_RETURN && nChar != VK_ESCAPE) || nModifier != 0 || m_pWebView == nullptr) return FALSE;
    m_pWebView->keyPress(nChar, 0, false);
    Render();
    return TRUE;
}

BOOL CDuiWkeView::OnTimerTick()
{
    if (!m_bIsVisible || !m_bCreated || m_hNativeWnd == nullptr || m_pWebView == nullptr) return FALSE;
    // Only a page changed since its last picture is drawn: one at rest keeps no tick running.
    if (!m_pWebView->isDirty()) return FALSE;
    ::SendMessageW(m_hNativeWnd, WM_TIMER, 0, 0);
    return TRUE;
}

// ---- The view window ---------------------------------------------------------------------------

LRESULT CALLBACK CDuiWkeView::ViewWindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // The pointer is stored at the first chance; messages that arrive even earlier find null and
    // get the default handling. WM_NCCREATE itself still runs on to DefWindowProcW, whose TRUE
    // lets the creation continue.
    if (uMsg == WM_NCCREATE) {
        auto* pCreate = reinterpret_cast<CREATESTRUCTW*>(lParam);
        ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pCreate->lpCreateParams));
    }
    auto* pView = reinterpret_cast<CDuiWkeView*>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    if (pView == nullptr) return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
    if (uMsg == WM_DESTROY) {
        ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0);
        if (pView->m_hNativeWnd == hWnd) pView->ReleaseViewWindow(FALSE);
        return 0;
    }
    if (uMsg == WM_MOUSEWHEEL) {
        // With no target the default handling passes the wheel on to the parent window. Otherwise
        // the target gets it together with this window's handle, which may not be its own;
        // ForwardWheel allows for that.
        if (WheelTargetWebView == nullptr) return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
        return WheelTargetWebView->HandleViewMessage(hWnd, uMsg, wParam, lParam);
    }
    return pView->HandleViewMessage(hWnd, uMsg, wParam, lParam);
}

namespace {

bool IsInputMessage(UINT uMsg)
{
    // The two ranges cover mouse moves, buttons and wheel, and key and character messages; the
    // switch adds the input messages outside them.
    if (uMsg >= WM_MOUSEFIRST && uMsg <= WM_MOUSELAST) return true;
    if (uMsg >= WM_KEYFIRST && uMsg <= WM_KEYLAST) return true;
    switch (uMsg) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_CONTEXTMENU:
    case WM_IME_STARTCOMPOSITION:
    case WM_IME_CHAR:
    case WM_COMMAND: return true;
    default: return false;
    }
}

}  // namespace

LRESULT CDuiWkeView::HandleViewMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // A control that does not respond takes no input; the window itself still lives and paints.
    if (!m_bResponse && IsInputMessage(uMsg)) return 0;
    // These messages are handled even without a view.
    switch (uMsg) {
    case WM_PAINT: return PaintWindow(hWnd);
    case WM_SIZE:
        if (m_pWebView != nullptr) {
            m_pWebView->resize(LOWORD(lParam), HIWORD(lParam));
            m_render.Resize(LOWORD(lParam), HIWORD(lParam));
        }
        return 0;
    case WM_TIMER: Render(); return 0;
    case WM_COMMAND: ::SendMessageW(GetHostHWnd(), WM_COMMAND, wParam, lParam); return 0;
    default: break;
    }
    // From here on the view exists; ForwardMouse, ForwardWheel, ImeStartComposition and
    // TranslateViewKeyDown use it without a test of their own.
    if (m_pWebView == nullptr) return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
    switch (uMsg) {
    case WM_SETFOCUS:
        m_pWebView->focus();
        Render();
        // Keeps the dialog's idea of the focus in step when the window gets it directly, as by a
        // click.
        SetDialogFocus(TRUE);
        return 0;
    case WM_KILLFOCUS:
        m_pWebView->unfocus();
        Render();
        return 0;
    case WM_CONTEXTMENU: {
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // A menu asked for by keyboard comes with -1, -1, which is no screen point and must not be
        // converted.
        if (pt.x != -1 && pt.y != -1) ::ScreenToClient(hWnd, &pt);
        bool bHandled = m_pWebView->contextMenuEvent(pt.x, pt.y, CurrentMouseFlags());
        Render();
        return bHandled ? 0 : ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
    }
    case WM_KEYDOWN: return TranslateViewKeyDown(hWnd, uMsg, wParam, lParam);
    case WM_KEYUP: {
        bool bHandled = m_pWebView->keyUp(static_cast<unsigned int>(wParam), KeyFlags(lParam), false);
        Render();
        return bHandled ? 0 : ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
    }
    case WM_CHAR:
    case WM_IME_CHAR: {
        bool bHandled = m_pWebView->keyPress(static_cast<unsigned int>(wParam), KeyFlags(lParam), false);
        Render();
        return bHandled ? 0 : ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
    }
    case WM_IME_STARTCOMPOSITION: ImeStartComposition(hWnd); return 0;
    // The focus is set before the click is forwarded, so WM_SETFOCUS has already focused the page
    // when the click arrives. The capture brings moves and the button-up here even when the mouse
    // leaves the window.
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        ::SetFocus(hWnd);
        ::SetCapture(hWnd);
        return ForwardMouse(hWnd, uMsg, wParam, lParam);
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        ::ReleaseCapture();
        return ForwardMouse(hWnd, uMsg, wParam, lParam);
    case WM_MOUSEMOVE:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK: return ForwardMouse(hWnd, uMsg, wParam, lParam);
    case WM_MOUSEWHEEL: return ForwardWheel(hWnd, uMsg, wParam, lParam);
    default: return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
    }
}

LRESULT CDuiWkeView::PaintWindow(HWND hWnd)
{
    PAINTSTRUCT ps;
    // BeginPaint also validates the window; without it Windows would keep sending WM_PAINT. Only
    // the picture the renderer holds is painted, so the page is not rendered here.
    HDC hdc = ::BeginPaint(hWnd, &ps);
    if (hdc != nullptr) m_render.PaintCached(hdc);
    ::EndPaint(hWnd, &ps);
    return 0;
}

LRESULT CDuiWkeView::ForwardMouse(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    bool bHandled = m_pWebView->mouseEvent(uMsg, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), MouseFlags(wParam));
    Render();
    return bHandled ? 0 : ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

// The wheel may come from another view's window (the wheel target takes them all): the point
// is made relative to this control's own window, where the page is.
LRESULT CDuiWkeView::ForwardWheel(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // Unlike the other mouse messages, the wheel carries screen coordinates. Its wParam holds the
    // distance in the high word and the keys in the low one: 0x00780008 is 120 with Ctrl down.
    POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ::ScreenToClient(m_hNativeWnd != nullptr ? m_hNativeWnd : hWnd, &pt);
    bool bHandled = m_pWebView->mouseWheel(pt.x, pt.y, GET_WHEEL_DELTA_WPARAM(wParam), MouseFlags(LOWORD(wParam)));
    Render();
    return bHandled ? 0 : ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

void CDuiWkeView::ImeStartComposition(HWND hWnd)
{
    wkeRect caret{};
    m_pWebView->getCaret(&caret);
    HIMC hImc = ::ImmGetContext(hWnd);
    if (hImc == nullptr) return;
    CANDIDATEFORM form{};
    form.dwIndex = 0;
    form.dwStyle = CFS_EXCLUDE;
    // The candidate list starts just below the caret and must not cover it. A caret at 10, 20 of
    // size 1 x 16 gives the point 10, 36 and the excluded area 10, 20 to 11, 36.
    form.ptCurrentPos = POINT{caret.x, caret.y + caret.h};
    form.rcArea = RECT{caret.x, caret.y, caret.x + caret.w, caret.y + caret.h};
    ::ImmSetCandidateWindow(hImc, &form);
    ::ImmReleaseContext(hWnd, hImc);
}

BOOL CDuiWkeView::IsChineseInputActive() { return DuiLoom::IsChineseInputActive(); }

CDuiWkeView::InputMethodTest CDuiWkeView::SetChineseInputTest(InputMethodTest pfnTest)
{
    return DuiLoom::SetChineseInputTest(pfnTest);
}

// Key down: the key to the view, then the character it types as one WM_CHAR. The message
// loop's TranslateMessage has already queued a character for this key: it is dropped, so
// the view gets exactly one character per key.
LRESULT CDuiWkeView::TranslateViewKeyDown(HWND hWnd, UINT, WPARAM wParam, LPARAM lParam)
{
    const UINT nKey = static_cast<UINT>(wParam);
    const unsigned int nFlags = KeyFlags(lParam);
    const BOOL bFocused = IsFocusControl();
    // While Chinese input is on and the dialog's focus is elsewhere, F-keys and key codes from
    // 0x80 up are swallowed: neither the page nor the character step below sees them.
    if (!bFocused && ((nKey & 0x80) != 0 || DuiLoom::IsFunctionKey(nKey)) && DuiLoom::ChineseInputNow()) return 0;

    MSG queued;
    // The range takes in dead characters as well, and the loop empties the queue of them. This
    // must happen before the dispatch below, or the page would get the character twice.
    while (::PeekMessageW(&queued, hWnd, WM_CHAR, WM_DEADCHAR, PM_REMOVE)) {
    }
    m_pWebView->keyDown(nKey, nFlags, false);
    Render();
    if (DuiLoom::IsFunctionKey(nKey)) return 0;  // F-keys type nothing (F5 is no "t")

    const bool bShift = ::GetKeyState(VK_SHIFT) < 0 || nKey == VK_SHIFT;
    const bool bCaps = ::GetKeyState(VK_CAPITAL) != 0;
    const wchar_t ch = DuiLoom::KeyCharacter(nKey, bShift, bCaps);
    if (ch == 0 || m_pWebView == nullptr) return 0;
    // Sent straight to the window procedure, so it reaches keyPress through the WM_CHAR case
    // before this method returns. The lParam of the key-down goes along, so repeat and extended
    // flags stay the same.
    MSG msg{hWnd, WM_CHAR, static_cast<WPARAM>(ch), lParam, static_cast<DWORD>(::GetMessageTime()), {}};
    ::DispatchMessageW(&msg);
    return 0;
}

// ---- Notices from the view ---------------------------------------------------------------------

void CDuiWkeView::onBufUpdated(const HDC hdc, int x, int y, int cx, int cy) { OnViewBufferUpdated(hdc, x, y, cx, cy); }

// The rectangle is in view coordinates: the host repaints it where the view window sits.
void CDuiWkeView::OnViewBufferUpdated(HDC, int x, int y, int cx, int cy)
{
    HWND hHost = GetHostHWnd();
    if (hHost == nullptr) return;
    CRect rc(x, y, x + cx, y + cy);
    if (m_hNativeWnd != nullptr) {
        CRect rcView;
        ::GetWindowRect(m_hNativeWnd, &rcView);
        ::ScreenToClient(hHost, reinterpret_cast<POINT*>(&rcView.left));
        // Only the top left corner was converted, and only it is used. With the view at 40, 30 in
        // the host, an update at 5, 5 of 100 x 20 becomes 45, 35 to 145, 55.
        rc.OffsetRect(rcView.left, rcView.top);
    }
    // A dialog draws the page again rather than show the picture it kept.
    if (IDuiDialogWindow* pWindow = GetParentDialogWindow(TRUE))
        pWindow->InvalidateContent(&rc, TRUE);
    else
        ::InvalidateRect(hHost, &rc, TRUE);
}

CDuiWkeView* CDuiWkeView::FindByClientHandler(const wkeClientHandler* pHandler)
{
    for (CDuiWkeView* pView : s_views) {
        // The library hands back only the handler's address, and each control has a handler of its
        // own, so comparing addresses is enough. Null means that no living control owns it.
        if (&pView->m_clientHandler == pHandler) return pView;
    }
    return nullptr;
}

void WKE_CALL CDuiWkeView::OnViewTitleChanged(const wkeClientHandler* pHandler, const wkeString title)
{
    CDuiWkeView* pView = FindByClientHandler(pHandler);
    if (pView == nullptr) return;
    CString strTitle(wkeToStringW(title));
    // The text belongs to this call: a parent that needs it after the notice must copy it. 101
    // marks a title, 100 an address.
    pView->NotifyParent(DUIMSG_WEBNOTIFY, 101, reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(strTitle)));
}

void WKE_CALL CDuiWkeView::OnViewUrlChanged(const wkeClientHandler* pHandler, const wkeString url)
{
    CDuiWkeView* pView = FindByClientHandler(pHandler);
    if (pView == nullptr) return;
    // Kept up to date so that a view created anew loads the page last shown, not the first one.
    pView->m_strUrl = wkeToStringW(url);
    // A separate string for the notice: the pointer stays valid even if the parent sets a new
    // "url" while handling it.
    CString strUrl(pView->m_strUrl);
    pView->NotifyParent(DUIMSG_WEBNOTIFY, 100, reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(strUrl)));
}
