/*
 * Wraps the Windows tooltip control, whose window class is registered through comctl32 when the
 * first tooltip is created. The tool methods each build a TTTOOLINFOW with MakeToolInfo and send
 * it to the control. A tool is found again by its window and id, so later calls must pass the same
 * pair as AddTool did.
 */
#include "mfc/ToolTipCtrl.h"

#include "mfc/WinThread.h"
#include "vx/LateLibrary.h"

IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)

namespace {

using InitControls = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);

// The common controls load with the first tooltip; without them the tooltip is not created.
BOOL InitCommonControlClasses()
{
    static vx::LateLibrary s_library(L"comctl32.dll");
    const InitControls pfnInit = s_library.Entry<InitControls>("InitCommonControlsEx");
    if (pfnInit == nullptr) return FALSE;
    INITCOMMONCONTROLSEX init = {sizeof(init), ICC_WIN95_CLASSES};
    return pfnInit(&init);
}

void InitToolTipClass()
{
    // The static runs the registration once. Its result can be dropped, because creating a window
    // of an unregistered class fails anyway.
    static const BOOL initialised = InitCommonControlClasses();
    (void)initialised;
}

}  // namespace

BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD dwStyle)
{
    InitToolTipClass();
    BOOL created = CWnd::CreateEx(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | dwStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, pParentWnd->GetSafeHwnd(), nullptr, nullptr);
    if (created)
        SetOwner(pParentWnd);
    return created;
}

TTTOOLINFOW CToolTipCtrl::MakeToolInfo(CWnd* pWnd, UINT_PTR nIDTool)
{
    TTTOOLINFOW ti = {};
    // Without a comctl32 6 manifest the control is version 5, which rejects the
    // larger TOOLINFO that carries lpReserved.
    ti.cbSize = TTTOOLINFOW_V2_SIZE;
    // Id 0 makes the whole window the tool: it is identified by its handle and its parent is the
    // containing window. Any other id names a rectangle inside pWnd.
    if (nIDTool == 0) {
        ti.hwnd = ::GetParent(pWnd->GetSafeHwnd());
        ti.uFlags = TTF_IDISHWND;
        ti.uId = reinterpret_cast<UINT_PTR>(pWnd->GetSafeHwnd());
    } else {
        ti.hwnd = pWnd->GetSafeHwnd();
        ti.uId = nIDTool;
    }
    return ti;
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, LPCTSTR lpszText, LPCRECT lpRectTool, UINT_PTR nIDTool)
{
    TTTOOLINFOW ti = MakeToolInfo(pWnd, nIDTool);
    // Without a rectangle a numbered tool covers the client area as it is now; a later resize
    // needs SetToolRect.
    if (lpRectTool != nullptr)
        ti.rect = *lpRectTool;
    else if (nIDTool != 0)
        ::GetClientRect(pWnd->GetSafeHwnd(), &ti.rect);
    // Used when lpszText is a string resource id, which the control loads from this module.
    ti.hinst = AfxGetResourceHandle();
    ti.lpszText = const_cast<LPWSTR>(lpszText);
    return static_cast<BOOL>(SendMessage(TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti)));
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, UINT nIDText, LPCRECT lpRectTool, UINT_PTR nIDTool)
{
    // The id travels in the low word of the pointer, so it must fit in 16 bits.
    return AddTool(pWnd, MAKEINTRESOURCEW(nIDText), lpRectTool, nIDTool);
}

void CToolTipCtrl::DelTool(CWnd* pWnd, UINT_PTR nIDTool)
{
    TTTOOLINFOW ti = MakeToolInfo(pWnd, nIDTool);
    SendMessage(TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
}

void CToolTipCtrl::UpdateTipText(LPCTSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool)
{
    TTTOOLINFOW ti = MakeToolInfo(pWnd, nIDTool);
    ti.hinst = AfxGetResourceHandle();
    ti.lpszText = const_cast<LPWSTR>(lpszText);
    SendMessage(TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
}

void CToolTipCtrl::SetToolRect(CWnd* pWnd, UINT_PTR nIDTool, LPCRECT lpRect)
{
    TTTOOLINFOW ti = MakeToolInfo(pWnd, nIDTool);
    ti.rect = *lpRect;
    SendMessage(TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&ti));
}
