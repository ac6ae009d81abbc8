// DuiSystem: the handler registry, broadcasts to every handler, the handler timers of the main
// window, the window-background protocol with the first handler and the control lookups.
#include "DuiSystem.h"

#include <algorithm>

#include "ControlBase.h"
#include "DuiBackground.h"
#include "DuiHandler.h"

namespace {

// The window background is exchanged with the first handler under this id and name.
constexpr UINT kSkinWndID = 905;
constexpr wchar_t kSkinWndName[] = L"skin.wnd";
// These go out as the uMsg of OnDuiMessage, and a zero result means failure for each. QUERY_TYPE
// passes an int pointer in wParam for the handler to fill; QUERY_VALUE passes the type in wParam
// and a pointer to the matching output in lParam; STORE passes the type and the value itself, or
// the string's address for a file; MARK passes just the mark in wParam.
enum : UINT { BACKGROUND_QUERY_TYPE = 1, BACKGROUND_QUERY_VALUE = 2, BACKGROUND_STORE = 3, BACKGROUND_MARK = 4 };

}  // namespace

// ---- Registration ------------------------------------------------------------------------------

BOOL DuiSystem::BindDuiHandler(CDuiObject* pDuiObject, CDuiHandler* pDuiHandler, const CString& strControlName,
                               BOOL bInit)
{
    DuiSystem* pSystem = Live();
    if (pDuiObject == nullptr || pDuiHandler == nullptr || pSystem == nullptr) return FALSE;
    // A handler already on the list is not added again, so one handler can be bound to several
    // controls by repeated calls and still gets each broadcast once.
    pSystem->AppendDuiHandler(pDuiHandler);
    CDuiObject* pTarget = pDuiObject;
    if (!strControlName.IsEmpty()) {
        pTarget = GetControlByName(pDuiObject, strControlName);
        if (pTarget == nullptr) return FALSE;  // registered all the same: broadcasts and timers reach it
    }
    // The binding is in place before OnInit runs. OnInit follows every successful call with bInit
    // set, also for a handler that was registered earlier, and is skipped when the named control
    // is not found.
    pTarget->SetDuiHandler(pDuiHandler);
    if (bInit) pDuiHandler->OnInit();
    return TRUE;
}

// The list owns what is appended: RemoveDuiHandler and ReleaseHandlers delete the handlers, so a
// duplicate entry would be deleted twice. Order counts as well, because the handler at index 0 is
// the one asked about the window background.
void DuiSystem::AppendDuiHandler(CDuiHandler* pDuiHandler)
{
    if (pDuiHandler == nullptr) return;
    if (std::find(m_vecDuiHandler.begin(), m_vecDuiHandler.end(), pDuiHandler) != m_vecDuiHandler.end()) return;
    m_vecDuiHandler.push_back(pDuiHandler);
}

// On TRUE the handler is gone and the caller's pointer is dead. A null or unlisted handler gives
// FALSE and is not deleted.
BOOL DuiSystem::RemoveDuiHandler(CDuiHandler* pDuiHandler)
{
    auto it = std::find(m_vecDuiHandler.begin(), m_vecDuiHandler.end(), pDuiHandler);
    if (it == m_vecDuiHandler.end() || pDuiHandler == nullptr) return FALSE;
    // Off the list before the delete, so that code run by the destructor cannot find the dying
    // handler there.
    m_vecDuiHandler.erase(it);
    // The handler's destructor takes it off every object bound to it, so no control keeps
    // routing its events into freed memory.
    delete pDuiHandler;
    return TRUE;
}

CDuiHandler* DuiSystem::GetDuiHandlerAt(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetDuiHandlerCount()) return nullptr;
    return m_vecDuiHandler[nIndex];
}

void DuiSystem::ReleaseHandlers()
{
    // One at a time, off the list first: a handler's destructor may still look at the list.
    while (!m_vecDuiHandler.empty()) {
        CDuiHandler* pDuiHandler = m_vecDuiHandler.front();
        m_vecDuiHandler.erase(m_vecDuiHandler.begin());
        delete pDuiHandler;
    }
}

// ---- Broadcasts ----------------------------------------------------------------------------------

LRESULT DuiSystem::BroadcastDuiMessage(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // The list is read afresh at every step: a handler registered meanwhile is called too.
    for (size_t i = 0; i < m_vecDuiHandler.size(); ++i) {
        if (CDuiHandler* pDuiHandler = m_vecDuiHandler[i])
            pDuiHandler->OnDuiMessage(uID, strName, uMsg, wParam, lParam);
    }
    // The handlers' own results are dropped; no handler can stop the broadcast or answer for the
    // others.
    return 0;
}

void DuiSystem::BroadcastDuiTimer(UINT uTimerID, const CString& strTimerName)
{
    // By index, as in BroadcastDuiMessage: a handler appended from OnTimer may reallocate the
    // vector, which would invalidate an iterator.
    for (size_t i = 0; i < m_vecDuiHandler.size(); ++i) {
        if (CDuiHandler* pDuiHandler = m_vecDuiHandler[i]) pDuiHandler->OnTimer(uTimerID, strTimerName);
    }
}

// ---- Handler timers ------------------------------------------------------------------------------

UINT DuiSystem::AddMainWindowTimer(UINT uElapse, const CString& strName, BOOL bNotifyByName)
{
    DuiSystem* pSystem = Live();
    // The main window is whichever dialog stands first in the list, as in GetMainWindowHandle.
    // Without one no timer is set and the result is 0.
    CDlgBase* pMainDlg = pSystem != nullptr ? pSystem->GetDuiDialogAt(0) : nullptr;
    return pMainDlg != nullptr ? pSystem->Windows().SetDialogTimer(pMainDlg, uElapse, strName, bNotifyByName) : 0;
}

void DuiSystem::RemoveMainWindowTimer(UINT uTimerID)
{
    DuiSystem* pSystem = Live();
    // The first dialog is looked up anew at each call; with an empty list there is nothing to
    // stop.
    if (CDlgBase* pMainDlg = pSystem != nullptr ? pSystem->GetDuiDialogAt(0) : nullptr)
        pSystem->Windows().KillDialogTimer(pMainDlg, uTimerID);
}

void DuiSystem::RemoveMainWindowTimerByName(const CString& strName)
{
    DuiSystem* pSystem = Live();
    if (CDlgBase* pMainDlg = pSystem != nullptr ? pSystem->GetDuiDialogAt(0) : nullptr)
        pSystem->Windows().KillDialogTimerByName(pMainDlg, strName);
}

// ---- Window background ---------------------------------------------------------------------------

BOOL DuiSystem::QueryWindowBackground(int* pType, int* pResourceID, COLORREF* pColor, CString* pFile)
{
    CDuiHandler* pFirst = GetDuiHandlerAt(0);
    if (pFirst == nullptr || pType == nullptr) return FALSE;
    // The first of two steps: the handler writes the type through the pointer carried in wParam,
    // and that type decides which output the second step fills.
    if (pFirst->OnDuiMessage(kSkinWndID, kSkinWndName, BACKGROUND_QUERY_TYPE, reinterpret_cast<WPARAM>(pType), 0) == 0)
        return FALSE;
    void* pValue = nullptr;
    // With DUI_BACKGROUND_COLOR, for example, only pColor is handed on, and pResourceID and pFile
    // stay untouched. The caller may therefore pass null for kinds it does not want.
    switch (*pType) {
    case DUI_BACKGROUND_RESOURCE:
        pValue = pResourceID;
        break;
    case DUI_BACKGROUND_COLOR:
        pValue = pColor;
        break;
    case DUI_BACKGROUND_FILE:
        pValue = pFile;
        break;
    default:
        return FALSE;
    }
    // The reported kind has no output to go to. The result is FALSE although *pType has already
    // been filled in.
    if (pValue == nullptr) return FALSE;
    return pFirst->OnDuiMessage(kSkinWndID, kSkinWndName, BACKGROUND_QUERY_VALUE, static_cast<WPARAM>(*pType),
                                reinterpret_cast<LPARAM>(pValue)) != 0;
}

// The counterpart of QueryWindowBackground in a single message: only the argument that belongs to
// nType is sent, the others are ignored.
BOOL DuiSystem::StoreWindowBackground(int nType, int nResourceID, COLORREF crColor, const CString& strFile)
{
    CDuiHandler* pFirst = GetDuiHandlerAt(0);
    if (pFirst == nullptr) return FALSE;
    LPARAM lValue = 0;
    switch (nType) {
    case DUI_BACKGROUND_RESOURCE:
        lValue = static_cast<LPARAM>(nResourceID);
        break;
    case DUI_BACKGROUND_COLOR:
        lValue = static_cast<LPARAM>(crColor);
        break;
    case DUI_BACKGROUND_FILE:
        // A string does not fit in an LPARAM, so its address travels. It is the caller's string: a
        // handler that keeps the name has to copy it.
        lValue = reinterpret_cast<LPARAM>(&strFile);
        break;
    default:
        return FALSE;  // nothing was stored, so nothing may be reported as stored
    }
    return pFirst->OnDuiMessage(kSkinWndID, kSkinWndName, BACKGROUND_STORE, static_cast<WPARAM>(nType), lValue) != 0;
}

// FALSE means either that no handler is registered or that the first one answered 0.
BOOL DuiSystem::MarkStoredBackground(int nMark)
{
    CDuiHandler* pFirst = GetDuiHandlerAt(0);
    return pFirst != nullptr &&
           pFirst->OnDuiMessage(kSkinWndID, kSkinWndName, BACKGROUND_MARK, static_cast<WPARAM>(nMark), 0) != 0;
}

void DuiSystem::RefreshWindowBackgrounds()
{
    // A dialog without a window loads its background when the window is made.
    for (size_t i = 0; i < m_vecDuiDlg.size(); ++i) {
        CDlgBase* pDlg = m_vecDuiDlg[i];
        if (pDlg != nullptr && ::IsWindow(Windows().GetDialogWindow(pDlg))) Windows().ReloadBackground(pDlg);
    }
}

// ---- Control lookups -----------------------------------------------------------------------------

CControlBase* DuiSystem::GetControlByName(CDuiObject* pDuiObject, const CString& strName)
{
    if (pDuiObject == nullptr) return nullptr;
    CControlBase* pControl = AsControl(pDuiObject);
    // The object itself is tested before its children. Unlike GetControlById, a miss here does not
    // go on to the other dialogs.
    if (pControl != nullptr) return pControl->GetName() == strName ? pControl : pControl->GetControl(strName);
    DuiSystem* pSystem = Live();
    return pSystem != nullptr ? pSystem->Windows().FindWindowControl(pDuiObject, strName) : nullptr;
}

CControlBase* DuiSystem::GetControlById(CDuiObject* pDuiObject, UINT uID)
{
    if (pDuiObject == nullptr) return nullptr;
    CControlBase* pFound = nullptr;
    if (CControlBase* pControl = AsControl(pDuiObject)) {
        pFound = pControl->GetID() == uID ? pControl : pControl->GetControl(uID);
    } else if (Live() != nullptr) {
        pFound = Live()->Windows().FindWindowControlById(pDuiObject, uID);
    }
    // The nearest match wins; only when the object's own control tree or window has none are all
    // listed dialogs searched, so the control returned may belong to a different dialog.
    if (pFound == nullptr && Live() != nullptr) pFound = Live()->GetControlByIdInDialogs(uID);
    return pFound;
}

// Dialogs are searched in list order, so when two of them use the same id, the one listed earlier
// supplies the control.
CControlBase* DuiSystem::GetControlByIdInDialogs(UINT uID) const
{
    for (CDlgBase* pDlg : m_vecDuiDlg) {
        if (pDlg == nullptr) continue;
        if (CControlBase* pControl = Windows().FindDialogControlById(pDlg, uID, FALSE)) return pControl;
    }
    return nullptr;
}

// Two lookups in a row: the first listed dialog with exactly this name, then the control inside
// it. A second dialog of the same name is not tried when the first lacks the control.
CControlBase* DuiSystem::GetDialogControl(const CString& strDialogName, const CString& strControlName)
{
    DuiSystem* pSystem = Live();
    CDlgBase* pDlg = pSystem != nullptr ? pSystem->FindDuiDialog(strDialogName) : nullptr;
    if (pDlg == nullptr) return nullptr;
    return pSystem->Windows().FindDialogControl(pDlg, strControlName, TRUE);
}
