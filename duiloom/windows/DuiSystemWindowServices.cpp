/*
 * Passes what a top-level dialog asks of the framework on to the running DuiSystem.
 * LiveFramework() is asked afresh on each call that needs an instance, and without one the call
 * does nothing or answers FALSE or null. Control creation skips that check, since it goes to a
 * static function. The tray menu is the one request that builds an object here, and whether Popup
 * succeeded decides who owns that object afterwards.
 */
#include "DuiSystemWindowServices.h"

#include "DlgBase.h"
#include "DuiMenu.h"
#include "DuiSystem.h"

namespace {

constexpr int kWindowMenuFontSize = 12;

// The handler still belongs to the framework: the dialog keeps a plain pointer to it.
BOOL IsRegisteredHandler(DuiSystem* pSystem, CDuiHandler* pHandler)
{
    // Only addresses are compared, so pHandler may point to a handler that is already gone; it is
    // not dereferenced here.
    for (int i = 0; i < pSystem->GetDuiHandlerCount(); ++i) {
        if (pSystem->GetDuiHandlerAt(i) == pHandler) return TRUE;
    }
    return FALSE;
}

}  // namespace

CControlBase* CDuiSystemWindowServices::CreateControlByTag(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    return DuiSystem::CreateControlByTag(lpszTag, hWnd, pParent);
}

void CDuiSystemWindowServices::BroadcastDuiTimer(UINT uTimerID, const CString& strTimerName)
{
    if (DuiSystem* pSystem = LiveFramework()) pSystem->BroadcastDuiTimer(uTimerID, strTimerName);
}

BOOL CDuiSystemWindowServices::QueryWindowBackground(int* pType, int* pResourceID, COLORREF* pColor, CString* pFile)
{
    DuiSystem* pSystem = LiveFramework();
    // Without a framework the null test ends the expression early and the caller's four output
    // variables stay as they were.
    return pSystem != nullptr && pSystem->QueryWindowBackground(pType, pResourceID, pColor, pFile);
}

BOOL CDuiSystemWindowServices::StoreWindowBackground(int nType, int nResourceID, COLORREF crColor,
                                                     const CString& strFile)
{
    DuiSystem* pSystem = LiveFramework();
    return pSystem != nullptr && pSystem->StoreWindowBackground(nType, nResourceID, crColor, strFile);
}

BOOL CDuiSystemWindowServices::MarkStoredBackground(int nMark)
{
    DuiSystem* pSystem = LiveFramework();
    return pSystem != nullptr && pSystem->MarkStoredBackground(nMark);
}

void CDuiSystemWindowServices::RefreshWindowBackgrounds()
{
    if (DuiSystem* pSystem = LiveFramework()) pSystem->RefreshWindowBackgrounds();
}

CDlgBase* CDuiSystemWindowServices::GetMainDialog()
{
    DuiSystem* pSystem = LiveFramework();
    // The main dialog is simply the first in the framework's list, so the order of that list
    // matters.
    return pSystem != nullptr ? pSystem->GetDuiDialogAt(0) : nullptr;
}

void CDuiSystemWindowServices::OpenTrayMenu(CDlgBase* pDialog, const CString& strMenu, CPoint ptCursor,
                                            CDuiHandler* pHandler)
{
    DuiSystem* pSystem = LiveFramework();
    if (pDialog == nullptr || pSystem == nullptr) return;
    auto* pMenu = new CDuiMenu(DuiSystem::GetDefaultFont(L""), kWindowMenuFontSize, 0);
    // A handler no longer registered is left out and the menu still opens, just without that
    // handler set.
    if (pHandler != nullptr && IsRegisteredHandler(pSystem, pHandler)) pMenu->SetDuiHandler(pHandler);
    const int nScreenWidth = ::GetSystemMetrics(SM_CXSCREEN);
    // The screen width is captured by value, so the callback does not depend on this function's
    // locals.
    auto place = [nScreenWidth](const CRect& rcMenu) { return CDlgBase::PlaceTrayMenu(rcMenu, nScreenWidth); };
    const BOOL bShown = pMenu->Popup(pDialog->GetSafeHwnd(), ptCursor, strMenu, pDialog, place);
    // Once shown the menu deletes itself with its window; a menu that did not open is ours.
    if (!bShown) delete pMenu;
}
