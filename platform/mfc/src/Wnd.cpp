/*
 * Ties C++ objects to Win32 windows: it creates or subclasses a window, routes its messages to the
 * object and separates the two when the window dies. During creation a CBT hook on the current
 * thread attaches the waiting object, so AfxWndProc can find it in the handle map. A message then
 * passes through WindowProc and OnWndMsg to the message map, and what stays unhandled goes to the
 * replaced procedure. The thread state holds the object awaiting its window and the message in
 * progress, which Default reads back.
 */
#include "mfc/Wnd.h"

#include <shellapi.h>

#include <mutex>
#include <set>
#include <string>

#include "HandleMap.h"
#include "MessageLoop.h"
#include "ThreadState.h"
#include "mfc/Dc.h"
#include "mfc/GdiObject.h"
#include "mfc/WinApp.h"

namespace {

// Keeps the replaced window procedure with the window itself, so a window whose
// object was detached without unsubclassing still reaches its own procedure.
const wchar_t kSuperProcProp[] = L"VxMfcSuperProc";

HandleMap<HWND, CWnd>& WindowMap()
{
    // Never destroyed: static objects may still detach windows during exit.
    static auto* map = new HandleMap<HWND, CWnd>;
    return *map;
}

bool IsImeWindow(HWND hWnd)
{
    // Input methods create hidden windows of their own while ours is created;
    // they must not take the object that waits for our window.
    wchar_t className[32] = {};
    ::GetClassNameW(hWnd, className, 32);
    // A failed GetClassNameW leaves the buffer zeroed, which matches neither name, so the window
    // counts as an ordinary one.
    return lstrcmpiW(className, L"IME") == 0 || lstrcmpiW(className, L"MSCTFIME UI") == 0;
}

// Arms the hook for one window: the next one this thread creates, input method windows aside, goes
// to pWnd. UnhookWindowCreate must follow on the same thread once the create call returns.
void HookWindowCreate(CWnd* pWnd)
{
    AfxThreadState& state = AfxGetThreadState();
    if (state.hHookCbt == nullptr)
        state.hHookCbt = ::SetWindowsHookExW(WH_CBT, AfxCbtFilterHook, nullptr, ::GetCurrentThreadId());
    state.pWndInit = pWnd;
}

// When a nested creation inside WM_CREATE gets here, the outer object is already attached, so
// removing the shared hook takes nothing from it.
void UnhookWindowCreate()
{
    AfxThreadState& state = AfxGetThreadState();
    if (state.hHookCbt != nullptr) {
        ::UnhookWindowsHookEx(state.hHookCbt);
        state.hHookCbt = nullptr;
    }
    // Still set if creation failed before the hook saw a window; a later window must not pick up
    // that object.
    state.pWndInit = nullptr;
}

}  // namespace

// HCBT_CREATEWND comes before WM_NCCREATE, so an object attached here already receives WM_NCCREATE
// and WM_CREATE.
LRESULT CALLBACK AfxCbtFilterHook(int nCode, WPARAM wParam, LPARAM lParam)
{
    AfxThreadState& state = AfxGetThreadState();
    if (nCode == HCBT_CREATEWND && state.pWndInit != nullptr) {
        HWND hWnd = reinterpret_cast<HWND>(wParam);
        if (!IsImeWindow(hWnd)) {
            CWnd* pWnd = state.pWndInit;
            // Cleared first, so child windows made while this one is being created do not claim
            // the same object.
            state.pWndInit = nullptr;
            pWnd->Attach(hWnd);
            pWnd->PreSubclassWindow();
            pWnd->InstallWindowProc();
        }
    }
    return ::CallNextHookEx(nullptr, nCode, wParam, lParam);
}

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
    if (pWnd == nullptr) {
        auto super = reinterpret_cast<WNDPROC>(::GetPropW(hWnd, kSuperProcProp));
        return super != nullptr ? ::CallWindowProcW(super, hWnd, nMsg, wParam, lParam)
                                : ::DefWindowProcW(hWnd, nMsg, wParam, lParam);
    }
    AfxThreadState& state = AfxGetThreadState();
    // Messages nest: a handler that sends another message re-enters this procedure. The outer
    // message is kept on the stack and put back afterwards, or a later Default in the outer
    // handler would forward the wrong one.
    MSG saved = state.lastSent;
    state.lastSent = MSG{hWnd, nMsg, wParam, lParam, 0, {0, 0}};
    LRESULT lResult = pWnd->WindowProc(nMsg, wParam, lParam);
    // The object may have been deleted by a handler; only a still attached one is finished.
    if (nMsg == WM_NCDESTROY && CWnd::FromHandlePermanent(hWnd) == pWnd)
        pWnd->FinishNcDestroy();
    state.lastSent = saved;
    return lResult;
}

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

const CWnd CWnd::wndTop(HWND_TOP);
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

CWnd::CWnd()
{
    // The same value RunModalLoop returns when WM_QUIT cuts it short, until EndModalLoop stores a
    // result.
    m_nModalResult = -1;
}

// Wraps a special insert-after value without entering it in the map, so the destructor finds no
// permanent entry and destroys nothing.
CWnd::CWnd(HWND hWndSpecial) : m_hWnd(hWndSpecial) {}

// Only the object registered for a window destroys it; a temporary wrapper just goes away.
// Overrides in derived classes no longer run at this point, so a class that needs its own handlers
// during destruction must destroy the window in its own destructor.
CWnd::~CWnd()
{
    if (m_hWnd == nullptr || FromHandlePermanent(m_hWnd) != this)
        return;
    // A window must not outlive the object its procedure calls.
    DestroyWindow();
    if (m_hWnd != nullptr) {
        // Not destroyable from this thread: at least unhook it from this object.
        if (reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(m_hWnd, GWLP_WNDPROC)) == AfxWndProc && m_pfnSuper)
            ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
        Detach();
    }
}

// ---- handle map ----

CWnd* CWnd::FromHandle(HWND hWnd)
{
    // The factory sets m_hWnd directly, because Attach would make the wrapper the window's
    // permanent object. DeleteTempMap frees such wrappers, so callers must not keep the pointer.
    return WindowMap().FromHandle(hWnd, [](HWND h) {
        CWnd* pWnd = new CWnd;
        pWnd->m_hWnd = h;
        return pWnd;
    });
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd)
{
    return hWnd == nullptr ? nullptr : WindowMap().LookupPermanent(hWnd);
}

void CWnd::DeleteTempMap()
{
    WindowMap().DeleteTemporaries([](CWnd* pWnd) {
        // Without a handle the destructor returns at its first test; otherwise it would have to
        // look the window up in the map being emptied.
        pWnd->m_hWnd = nullptr;
        delete pWnd;
    });
}

// Pairs object and window in the map only. Messages reach the object once InstallWindowProc has
// run as well.
BOOL CWnd::Attach(HWND hWndNew)
{
    if (hWndNew == nullptr || m_hWnd != nullptr)
        return FALSE;
    CWnd* pOwner = FromHandlePermanent(hWndNew);
    if (pOwner != nullptr && pOwner != this)
        return FALSE;  // one object per window
    m_hWnd = hWndNew;
    WindowMap().SetPermanent(hWndNew, this);
    return TRUE;
}

// Leaves the window procedure alone: if AfxWndProc is still installed, it finds no object and
// takes the replaced procedure from the window property.
HWND CWnd::Detach()
{
    HWND hWnd = m_hWnd;
    if (hWnd != nullptr)
        WindowMap().RemovePermanent(hWnd, this);
    m_hWnd = nullptr;
    return hWnd;
}

void CWnd::InstallWindowProc()
{
    auto old = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    // If AfxWndProc was already installed, the stored procedure stays as it is. Recording
    // AfxWndProc as its own predecessor would make DefWindowProc call back into it without end.
    if (old != nullptr && old != &AfxWndProc) {
        m_pfnSuper = old;
        ::SetPropW(m_hWnd, kSuperProcProp, reinterpret_cast<HANDLE>(old));
    }
}

// Takes over a window that already exists, in the same order as the creation hook:
// PreSubclassWindow sees a valid m_hWnd while the old procedure is still in place.
BOOL CWnd::SubclassWindow(HWND hWnd)
{
    if (!Attach(hWnd))
        return FALSE;
    PreSubclassWindow();
    InstallWindowProc();
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    // GetDlgItem looks at direct children only. The result is FALSE if there is no such control or
    // if it already belongs to another object.
    HWND hWndControl = ::GetDlgItem(pParent->GetSafeHwnd(), static_cast<int>(nID));
    return hWndControl != nullptr && SubclassWindow(hWndControl);
}

// Gives the window back alive with its former procedure and returns its handle, or null if nothing
// was attached.
HWND CWnd::UnsubclassWindow()
{
    if (m_hWnd == nullptr)
        return nullptr;
    if (m_pfnSuper != nullptr)
        ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    ::RemovePropW(m_hWnd, kSuperProcProp);
    m_pfnSuper = nullptr;
    return Detach();
}

// Called by AfxWndProc after the handlers for WM_NCDESTROY, the last message a window gets, and
// only if the object is still attached.
void CWnd::FinishNcDestroy()
{
    HWND hWnd = m_hWnd;
    // The old procedure is put back only while AfxWndProc is the current one. If other code has
    // subclassed the window since, writing here would cut that code out of the chain.
    if (reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(hWnd, GWLP_WNDPROC)) == AfxWndProc && m_pfnSuper)
        ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    ::RemovePropW(hWnd, kSuperProcProp);
    m_pfnSuper = nullptr;
    Detach();

    // A modal loop on a window that is gone would never end.
    if (m_nFlags & WF_CONTINUEMODAL) {
        // The wake-up message goes to the thread, because the window can no longer receive posted
        // messages.
        m_nFlags &= ~WF_CONTINUEMODAL;
        ::PostThreadMessageW(::GetCurrentThreadId(), WM_NULL, 0, 0);
    }
    // The application ends with its main window.
    CWinThread* pThread = AfxGetThread();
    // The pointer is cleared for whichever thread owned this main window, but only the application
    // object's thread is told to quit.
    if (pThread != nullptr && pThread->m_pMainWnd == this) {
        pThread->m_pMainWnd = nullptr;
        if (pThread == AfxGetApp())
            ::PostQuitMessage(0);
    }
    PostNcDestroy();  // last: it may delete this object
}

// ---- creation ----

LPCTSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon)
{
    static std::mutex lock;
    static auto* names = new std::set<std::wstring>;  // never freed: callers keep the pointers
    HINSTANCE hInst = AfxGetInstanceHandle();
    wchar_t name[96];
    // The name is built from all the class attributes, so equal requests share one registration.
    // CS_DBLCLKS, CS_HREDRAW and CS_VREDRAW are 8, 2 and 1, which gives 0xb and the field "b".
    _snwprintf(name, 96, L"Afx:%p:%x:%p:%p:%p", static_cast<void*>(hInst), nClassStyle,
               static_cast<void*>(hCursor), static_cast<void*>(hbrBackground), static_cast<void*>(hIcon));
    // _snwprintf writes no terminator when the text fills the buffer.
    name[95] = 0;

    // Held across lookup, registration and insertion, so two threads asking for the same class
    // cannot both try to register it.
    std::lock_guard<std::mutex> guard(lock);
    auto it = names->find(name);
    if (it != names->end())
        return it->c_str();
    WNDCLASSW wc = {};
    // RegisterClassW fails on a duplicate name, so a class that this module already has under the
    // name is reused.
    if (!::GetClassInfoW(hInst, name, &wc)) {
        wc.style = nClassStyle;
        // The default procedure is enough for the class, since objects get their messages by
        // subclassing each window.
        wc.lpfnWndProc = ::DefWindowProcW;
        wc.hInstance = hInst;
        wc.hCursor = hCursor;
        wc.hbrBackground = hbrBackground;
        wc.hIcon = hIcon;
        wc.lpszClassName = name;
        if (!::RegisterClassW(&wc))
            return nullptr;
    }
    // Set nodes do not move when others are inserted, so pointers returned earlier stay valid.
    return names->insert(name).first->c_str();
}

// Takes cs by reference, and CreateEx passes on whatever it holds afterwards. FALSE stops the
// creation before any window exists.
BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    if (cs.lpszClass == nullptr)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, ::LoadCursorW(nullptr, IDC_ARROW));
    return cs.lpszClass != nullptr;
}

BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, CCreateContext* pContext)
{
    // The rectangle holds corners while CreateWindowExW wants a size: left 10 and right 110 give a
    // width of 100. For a child window the menu parameter carries the control ID.
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top, pParentWnd->GetSafeHwnd(),
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), pContext);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                    const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam)
{
    // WS_CHILD is not added here, so nID is a control ID only if dwStyle contains it; otherwise
    // Windows reads the value as a menu handle.
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top, pParentWnd->GetSafeHwnd(),
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), lpParam);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam)
{
    if (m_hWnd != nullptr)
        return FALSE;
    CREATESTRUCTW cs = {};
    cs.dwExStyle = dwExStyle;
    cs.lpszClass = lpszClassName;
    cs.lpszName = lpszWindowName;
    cs.style = static_cast<LONG>(dwStyle);
    cs.x = x;
    cs.y = y;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.hwndParent = hWndParent;
    cs.hMenu = nIDorHMenu;
    cs.hInstance = AfxGetInstanceHandle();
    cs.lpCreateParams = lpParam;
    // A failure before the window exists leaves the object to its owner:
    // PostNcDestroy only runs for windows that were really made.
    if (!PreCreateWindow(cs))
        return FALSE;

    // Armed only after PreCreateWindow, so a window made in there cannot take this object.
    HookWindowCreate(this);
    HWND hWnd = ::CreateWindowExW(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x,
                                  cs.y, cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    UnhookWindowCreate();
    // The order of the tests matters: if WM_CREATE refused the window, PostNcDestroy may already
    // have deleted this object, and m_hWnd must not be read. The second test fails if the hook
    // never attached the object or a handler detached it.
    return hWnd != nullptr && hWnd == m_hWnd;
}

namespace {

// The dialog manager's procedure: the object's message map answers first and
// the dialog class procedure falls back here, so nothing is left to do.
INT_PTR CALLBACK AfxDlgProc(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}

}  // namespace

BOOL CWnd::CreateDlgIndirect(LPCDLGTEMPLATE lpDialogTemplate, HWND hWndParent, HINSTANCE hInst)
{
    if (lpDialogTemplate == nullptr || m_hWnd != nullptr)
        return FALSE;
    HookWindowCreate(this);
    // The dialog window is created before the controls of its template. It takes the waiting
    // object, and the controls start without one.
    HWND hWnd = ::CreateDialogIndirectParamW(hInst, lpDialogTemplate, hWndParent, AfxDlgProc, 0);
    UnhookWindowCreate();
    return hWnd != nullptr && hWnd == m_hWnd;
}

BOOL CWnd::DestroyWindow()
{
    if (m_hWnd == nullptr)
        return FALSE;
    HWND hWnd = m_hWnd;
    // Noted before the call, because WM_NCDESTROY detaches a permanent object and may delete it.
    // After that no member may be touched.
    bool permanent = FromHandlePermanent(hWnd) == this;
    BOOL result = ::DestroyWindow(hWnd);
    if (!permanent && result) {
        // A temporary wrapper never sees WM_NCDESTROY: let it go by hand.
        WindowMap().RetireTemporary(hWnd);
        m_hWnd = nullptr;
    }
    return result;
}

// ---- message handling ----

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT lResult = 0;
    if (!OnWndMsg(message, wParam, lParam, &lResult))
        lResult = DefWindowProc(message, wParam, lParam);
    return lResult;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_pfnSuper != nullptr)
        return ::CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

// Sends on the message exactly as it arrived, so it makes sense only inside a handler.
LRESULT CWnd::Default()
{
    const MSG& msg = AfxGetThreadState().lastSent;
    return DefWindowProc(msg.message, msg.wParam, msg.lParam);
}

// Time and point in the returned message are zero. The pointer refers to the thread's shared slot,
// which a nested message overwrites until it returns.
const MSG* CWnd::GetCurrentMessage()
{
    return &AfxGetThreadState().lastSent;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    LRESULT lResult = 0;
    BOOL handled = FALSE;
    if (message == WM_COMMAND) {
        handled = OnCommand(wParam, lParam);
        lResult = 1;
    } else if (message == WM_NOTIFY) {
        auto* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
        handled = pNMHDR != nullptr && pNMHDR->hwndFrom != nullptr && OnNotify(wParam, lParam, &lResult);
    } else {
        if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
            // The control that asks for its colours answers first.
            CWnd* pChild = FromHandlePermanent(reinterpret_cast<HWND>(lParam));
            // For WM_CTLCOLORDLG, lParam is the dialog's own handle, so the test against this
            // keeps a dialog from reflecting the message to itself.
            if (pChild != nullptr && pChild != this)
                handled = pChild->OnChildNotify(message, wParam, lParam, &lResult);
        }
        if (!handled) {
            const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(AfxEntryMessage, message, 0, 0);
            // A thunk may return FALSE even though an entry matched; WindowProc then still calls
            // the default procedure.
            handled = entry != nullptr && entry->pfnThunk(this, message, wParam, lParam, &lResult);
        }
    }
    if (handled && pResult != nullptr)
        *pResult = lResult;
    return handled;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The low word is the ID and the high word the notification code: 0x03000064 from an edit
    // control means ID 100 and EN_CHANGE.
    UINT nID = LOWORD(wParam);
    int nCode = HIWORD(wParam);
    HWND hWndCtrl = reinterpret_cast<HWND>(lParam);
    if (hWndCtrl == nullptr) {
        // Accelerators arrive with 1 in the high word and menus with 0; using 0 for both lets one
        // map entry serve them.
        nCode = 0;  // menus and accelerators: plain commands
    } else {
        CWnd* pChild = FromHandlePermanent(hWndCtrl);
        LRESULT lResult = 0;
        if (pChild != nullptr && pChild != this && pChild->OnChildNotify(WM_COMMAND, wParam, lParam, &lResult))
            return TRUE;
    }
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

// Needs lParam to point to a valid NMHDR, which OnWndMsg checks before calling. The control's own
// object is asked before this window's map.
BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
    CWnd* pChild = FromHandlePermanent(pNMHDR->hwndFrom);
    if (pChild != nullptr && pChild != this && pChild->OnChildNotify(WM_NOTIFY, wParam, lParam, pResult))
        return TRUE;
    const AFX_MSGMAP_ENTRY* entry =
        FindMessageEntry(AfxEntryNotify, WM_NOTIFY, pNMHDR->code, static_cast<UINT>(pNMHDR->idFrom));
    return entry != nullptr && entry->pfnThunk(this, WM_NOTIFY, wParam, lParam, pResult);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    return ReflectChildNotify(message, wParam, lParam, pResult);
}

// Runs on the control's object for a message its parent received. Reflected entries have types of
// their own, so they are not confused with notifications from the control's children. The ID is
// passed as 0 because the sender is the control itself.
BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const AFX_MSGMAP_ENTRY* entry = nullptr;
    if (message == WM_COMMAND)
        entry = FindMessageEntry(AfxEntryReflectCommand, message, HIWORD(wParam), 0);
    else if (message == WM_NOTIFY)
        entry = FindMessageEntry(AfxEntryReflectNotify, message, reinterpret_cast<NMHDR*>(lParam)->code, 0);
    else if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC)
        entry = FindMessageEntry(AfxEntryReflectCtlColor, message, 0, 0);
    if (entry == nullptr)
        return FALSE;
    LRESULT lResult = 0;
    BOOL handled = entry->pfnThunk(this, message, wParam, lParam, &lResult);
    if (handled && pResult != nullptr)
        *pResult = lResult;
    return handled;
}

BOOL CWnd::PreTranslateMessage(MSG* /*pMsg*/)
{
    return FALSE;
}

BOOL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg)
{
    for (HWND hWnd = pMsg->hwnd; hWnd != nullptr;) {
        CWnd* pWnd = FromHandlePermanent(hWnd);
        if (pWnd != nullptr && pWnd->PreTranslateMessage(pMsg))
            return TRUE;
        // Tested after the window was asked, so hWndStop gets its turn too.
        if (hWnd == hWndStop)
            break;
        // Owners of top-level windows are not asked: only real parent links are walked.
        if (!(::GetWindowLongW(hWnd, GWL_STYLE) & WS_CHILD))
            break;
        hWnd = ::GetParent(hWnd);
    }
    return FALSE;
}

// ---- modal loop ----

int CWnd::RunModalLoop(DWORD dwFlags)
{
    BOOL bIdle = TRUE;
    LONG lIdleCount = 0;
    // A window that is already visible is left alone; a hidden one is shown when the queue first
    // runs empty.
    BOOL bShowIdle = (dwFlags & MLF_SHOWONIDLE) && !(GetStyle() & WS_VISIBLE);
    HWND hWndParent = ::GetParent(m_hWnd);
    // EndModalLoop and FinishNcDestroy end the loop by clearing WF_CONTINUEMODAL.
    m_nFlags |= WF_MODALLOOP | WF_CONTINUEMODAL;
    AfxMessageLoopScope loop;
    MSG msg = {};
    for (;;) {
        // PM_NOREMOVE only looks, leaving the message for AfxPumpOneMessage. One pass sets bIdle
        // to FALSE, so idle work runs once and not again until a message that AfxIsIdleMessage
        // accepts has been handled.
        while (bIdle && !::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            if (bShowIdle) {
                ShowWindow(SW_SHOWNORMAL);
                UpdateWindow();
                bShowIdle = FALSE;
            }
            if (!(dwFlags & MLF_NOIDLEMSG) && hWndParent != nullptr && lIdleCount == 0)
                ::SendMessageW(hWndParent, WM_ENTERIDLE, MSGF_DIALOGBOX, reinterpret_cast<LPARAM>(m_hWnd));
            AfxIdleCleanup();
            ++lIdleCount;
            bIdle = FALSE;
        }
        do {
            if (!AfxPumpOneMessage(msg)) {
                // Leave WM_QUIT for the loop below this one.
                ::PostQuitMessage(static_cast<int>(msg.wParam));
                m_nFlags &= ~(WF_MODALLOOP | WF_CONTINUEMODAL);
                return -1;
            }
            // Checked after each pumped message, so the loop ends before taking another one.
            if (!ContinueModal()) {
                m_nFlags &= ~(WF_MODALLOOP | WF_CONTINUEMODAL);
                return m_nModalResult;
            }
            if (AfxIsIdleMessage(msg)) {
                bIdle = TRUE;
                lIdleCount = 0;
            }
        } while (::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
    }
}

BOOL CWnd::ContinueModal()
{
    return (m_nFlags & WF_CONTINUEMODAL) != 0;
}

void CWnd::EndModalLoop(int nResult)
{
    // Stored even if the loop is already ending, so a second call replaces the result but posts no
    // further message.
    m_nModalResult = nResult;
    if (m_nFlags & WF_CONTINUEMODAL) {
        m_nFlags &= ~WF_CONTINUEMODAL;
        PostMessage(WM_NULL);  // wakes GetMessage so the loop sees the flag
    }
}

// ---- window state ----

DWORD CWnd::GetStyle() const
{
    return static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_STYLE));
}

DWORD CWnd::GetExStyle() const
{
    return static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_EXSTYLE));
}

namespace {

BOOL ModifyStyleBits(HWND hWnd, int nIndex, DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    DWORD dwStyle = static_cast<DWORD>(::GetWindowLongW(hWnd, nIndex));
    // Removal comes first, so a bit in both masks ends up set: 0x11 with 0x3 removed and 0x4 added
    // gives 0x10, then 0x14.
    DWORD dwNewStyle = (dwStyle & ~dwRemove) | dwAdd;
    // FALSE means that nothing had to change.
    if (dwStyle == dwNewStyle)
        return FALSE;
    ::SetWindowLongW(hWnd, nIndex, static_cast<LONG>(dwNewStyle));
    // nFlags holds extra SetWindowPos flags, such as SWP_FRAMECHANGED, which a change to the frame
    // styles needs to take effect.
    if (nFlags != 0)
        ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

}  // namespace

BOOL CWnd::ModifyStyle(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    return ModifyStyleBits(hWnd, GWL_STYLE, dwRemove, dwAdd, nFlags);
}

BOOL CWnd::ModifyStyleEx(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    return ModifyStyleBits(hWnd, GWL_EXSTYLE, dwRemove, dwAdd, nFlags);
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    return ModifyStyleBits(m_hWnd, GWL_STYLE, dwRemove, dwAdd, nFlags);
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    return ModifyStyleBits(m_hWnd, GWL_EXSTYLE, dwRemove, dwAdd, nFlags);
}

// A RECT has the layout of two POINTs, so the top left corner is converted first and then the
// bottom right one.
void CWnd::ClientToScreen(LPRECT lpRect) const
{
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(lpRect));
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(lpRect) + 1);
}

void CWnd::ScreenToClient(LPRECT lpRect) const
{
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(lpRect));
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(lpRect) + 1);
}

void CWnd::CenterWindow(CWnd* pAlternateOwner)
{
    DWORD dwStyle = GetStyle();
    HWND hWndCenter = pAlternateOwner->GetSafeHwnd();
    if (hWndCenter == nullptr)
        hWndCenter = (dwStyle & WS_CHILD) ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER);

    RECT rcDlg;
    ::GetWindowRect(m_hWnd, &rcDlg);
    RECT rcArea;
    RECT rcCenter;
    // SetWindowPos expects screen coordinates for a top-level window and the parent's client
    // coordinates for a child, so each branch delivers both rectangles in the matching space.
    if (!(dwStyle & WS_CHILD)) {
        // An owner that cannot be seen is no reference: centre on its monitor's work area.
        if (hWndCenter != nullptr && (!::IsWindowVisible(hWndCenter) || ::IsIconic(hWndCenter)))
            hWndCenter = nullptr;
        MONITORINFO mi = {};
        mi.cbSize = sizeof(mi);
        ::GetMonitorInfoW(::MonitorFromWindow(hWndCenter ? hWndCenter : m_hWnd, MONITOR_DEFAULTTONEAREST), &mi);
        rcArea = mi.rcWork;
        if (hWndCenter != nullptr)
            ::GetWindowRect(hWndCenter, &rcCenter);
        else
            rcCenter = rcArea;
    } else {
        HWND hWndParent = ::GetParent(m_hWnd);
        ::GetClientRect(hWndParent, &rcArea);
        ::GetClientRect(hWndCenter, &rcCenter);
        ::MapWindowPoints(hWndCenter, hWndParent, reinterpret_cast<POINT*>(&rcCenter), 2);
    }

    int width = rcDlg.right - rcDlg.left;
    int height = rcDlg.bottom - rcDlg.top;
    // A reference from 100 to 500 and a width of 200 give 300 - 100 = 200.
    int x = (rcCenter.left + rcCenter.right) / 2 - width / 2;
    int y = (rcCenter.top + rcCenter.bottom) / 2 - height / 2;
    // The left and top edges are corrected last, so they win when the window is larger than the
    // area: with an area from 0 to 800 and a width of 1000, x becomes -200 and then 0.
    if (x + width > rcArea.right) x = rcArea.right - width;
    if (x < rcArea.left) x = rcArea.left;
    if (y + height > rcArea.bottom) y = rcArea.bottom - height;
    if (y < rcArea.top) y = rcArea.top;
    ::SetWindowPos(m_hWnd, nullptr, x, y, -1, -1, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- painting, text, fonts ----

void CWnd::InvalidateRgn(CRgn* pRgn, BOOL bErase)
{
    ::InvalidateRgn(m_hWnd, static_cast<HRGN>(pRgn->GetSafeHandle()), bErase);
}

BOOL CWnd::RedrawWindow(LPCRECT lpRectUpdate, CRgn* prgnUpdate, UINT flags)
{
    return ::RedrawWindow(m_hWnd, lpRectUpdate, static_cast<HRGN>(prgnUpdate->GetSafeHandle()), flags);
}

// A DC taken here or with GetWindowDC must go back through ReleaseDC of the same window.
CDC* CWnd::GetDC()
{
    return CDC::FromHandle(::GetDC(m_hWnd));
}

CDC* CWnd::GetWindowDC()
{
    return CDC::FromHandle(::GetWindowDC(m_hWnd));
}

int CWnd::ReleaseDC(CDC* pDC)
{
    return ::ReleaseDC(m_hWnd, pDC->GetSafeHdc());
}

void CWnd::GetWindowText(CString& rString) const
{
    // The reported length can exceed the real one, so the string is cut to the count actually
    // copied. Five characters need a buffer of six for the terminator.
    int nLength = ::GetWindowTextLengthW(m_hWnd);
    LPWSTR buffer = rString.GetBuffer(nLength + 1);
    int nCopied = ::GetWindowTextW(m_hWnd, buffer, nLength + 1);
    rString.ReleaseBuffer(nCopied);
}

// WM_SETFONT does not hand over ownership: the font must exist as long as the window uses it.
void CWnd::SetFont(CFont* pFont, BOOL bRedraw)
{
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(pFont->GetSafeHandle()), bRedraw);
}

CFont* CWnd::GetFont() const
{
    return CFont::FromHandle(reinterpret_cast<HFONT>(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0)));
}

void CWnd::DragAcceptFiles(BOOL bAccept)
{
    ::DragAcceptFiles(m_hWnd, bAccept);
}

// Returns the previous setting, so a caller can restore it.
BOOL CWnd::EnableToolTips(BOOL bEnable)
{
    BOOL bWasEnabled = (m_nFlags & WF_TOOLTIPS) != 0;
    if (bEnable)
        m_nFlags |= WF_TOOLTIPS;
    else
        m_nFlags &= ~WF_TOOLTIPS;
    return bWasEnabled;
}

// ---- relations ----

CWnd* CWnd::GetOwner() const
{
    return m_hWndOwner != nullptr ? FromHandle(m_hWndOwner) : GetParent();
}

CWnd* CWnd::GetTopLevelParent() const
{
    HWND hWnd = m_hWnd;
    HWND hWndParent;
    // The style is tested first because GetParent on a popup returns its owner, which would lead
    // out of this window's own tree.
    while ((::GetWindowLongW(hWnd, GWL_STYLE) & WS_CHILD) && (hWndParent = ::GetParent(hWnd)) != nullptr)
        hWnd = hWndParent;
    return FromHandle(hWnd);
}

HWND CWnd::GetSafeOwner_(HWND hParent, HWND* pWndTop)
{
    HWND hWnd = hParent;
    if (hWnd == nullptr) {
        CWnd* pMain = AfxGetMainWnd();
        hWnd = pMain->GetSafeHwnd();
    }
    // A popup cannot be owned by a child window: climb to its top-level window.
    while (hWnd != nullptr && (::GetWindowLongW(hWnd, GWL_STYLE) & WS_CHILD))
        hWnd = ::GetParent(hWnd);
    // Only the default owner moves on to its last active popup, so a new dialog opens above one
    // already showing. A parent named by the caller is kept.
    if (hParent == nullptr && hWnd != nullptr)
        hWnd = ::GetLastActivePopup(hWnd);
    if (pWndTop != nullptr)
        *pWndTop = nullptr;
    return hWnd;
}

CWnd* CWnd::GetSafeOwner(CWnd* pParent, HWND* pWndTop)
{
    return FromHandle(GetSafeOwner_(pParent->GetSafeHwnd(), pWndTop));
}

// ---- default handlers of the typed entries ----

int CWnd::OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
// These defaults ignore their arguments and forward the original message. An override that changes
// an argument before calling the base version therefore does not change what the default procedure
// sees.
void CWnd::OnDestroy() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnSizing(UINT, LPRECT) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
LRESULT CWnd::OnNcHitTest(CPoint) { return Default(); }
void CWnd::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*) { Default(); }
void CWnd::OnNcPaint() { Default(); }
BOOL CWnd::OnNcActivate(BOOL) { return static_cast<BOOL>(Default()); }
void CWnd::OnNcDestroy() { Default(); }
void CWnd::OnNcLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnActivateApp(BOOL, DWORD) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnMouseLeave() { Default(); }
void CWnd::OnMouseHover(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnWindowPosChanging(WINDOWPOS*) { Default(); }
void CWnd::OnWindowPosChanged(WINDOWPOS*) { Default(); }
void CWnd::OnDropFiles(HDROP) { Default(); }
HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT) { return reinterpret_cast<HBRUSH>(Default()); }
void CWnd::OnHScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) { Default(); }
HCURSOR CWnd::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(Default()); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }

// Ends the life of the temporary window wrappers from FromHandle; attached objects are not
// affected.
void AfxDeleteTempMaps()
{
    CWnd::DeleteTempMap();
    CDC::DeleteTempMap();
    CGdiObject::DeleteTempMap();
}
