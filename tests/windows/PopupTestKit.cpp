/*
 * Lets an owner dialog log the close messages of popups and menus and, on request, end a message
 * box it owns. The menu handler records its message first and then posts kEndBox; that message's
 * handler walks the windows of the current thread, picks the first dialog-class window owned by
 * this dialog and ends it with IDOK.
 */
#include "PopupTestKit.h"

namespace PopupTest {

namespace {

constexpr UINT kEndBox = WM_APP + 1;

struct BoxSearch {
    HWND hOwner;
    HWND hBox;
};

BOOL CALLBACK FindOwnedBox(HWND hWnd, LPARAM lParam)
{
    auto* pSearch = reinterpret_cast<BoxSearch*>(lParam);
    wchar_t szClass[16] = {};
    ::GetClassNameW(hWnd, szClass, 16);
    // "#32770" is the system's dialog class, which message boxes use; the owner test spares other
    // dialogs on the thread. TRUE continues the walk.
    if (lstrcmpW(szClass, L"#32770") != 0 || ::GetWindow(hWnd, GW_OWNER) != pSearch->hOwner) return TRUE;
    pSearch->hBox = hWnd;
    return FALSE;
}

}  // namespace

BEGIN_MESSAGE_MAP(OwnerDialog, CDlgBase)
    ON_MESSAGE(kPopupClosed, &OwnerDialog::OnPopupClosed)
    ON_MESSAGE(WM_DUI_MENU_CLOSED, &OwnerDialog::OnMenuClosed)
    ON_MESSAGE(kEndBox, &OwnerDialog::OnEndBox)
END_MESSAGE_MAP()

LRESULT OwnerDialog::OnPopupClosed(WPARAM wParam, LPARAM lParam)
{
    closed.push_back({kPopupClosed, wParam, lParam});
    return 0;
}

LRESULT OwnerDialog::OnMenuClosed(WPARAM wParam, LPARAM lParam)
{
    closed.push_back({WM_DUI_MENU_CLOSED, wParam, lParam});
    // Posted: the menu's window goes right after this message, before the box ends.
    if (bEndBoxOnMenuClosed) PostMessage(kEndBox);
    return 0;
}

LRESULT OwnerDialog::OnEndBox(WPARAM, LPARAM)
{
    BoxSearch search = {m_hWnd, nullptr};
    ::EnumThreadWindows(::GetCurrentThreadId(), &FindOwnedBox, reinterpret_cast<LPARAM>(&search));
    if (search.hBox != nullptr) ::EndDialog(search.hBox, IDOK);
    return 0;
}

}  // namespace PopupTest
