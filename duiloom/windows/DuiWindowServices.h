// CDuiWindowServices: what a top-level dialog needs from the framework that does not live in
// the window layer: the control factory, the handler registry (handler timers and the window
// background kept by the first handler), the dialog list, and the popups built on top of the
// dialog (skin chooser, tray menu, drop shadow). The framework installs a subclass that does
// the real work; the defaults make controls through DuiSystem's factory, attach the shadow and
// open the skin chooser, and otherwise answer "nothing there", so a dialog works on its own
// (and tests can stand in for the framework).
#pragma once

#include <afxwin.h>

#include "DuiBackground.h"

class CControlBase;
class CDlgBase;
class CDuiHandler;
class CDuiObject;

class CDuiWindowServices {
public:
    CDuiWindowServices() = default;
    virtual ~CDuiWindowServices();
    CDuiWindowServices(const CDuiWindowServices&) = delete;
    CDuiWindowServices& operator=(const CDuiWindowServices&) = delete;

    // A new control for the XML tag, owned by the caller; null when no factory record makes it.
    virtual CControlBase* CreateControlByTag(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent);
    // A tick of a handler timer: every registered handler's OnTimer.
    virtual void BroadcastDuiTimer(UINT uTimerID, const CString& strTimerName);
    // The background the user chose, kept by the first handler; FALSE when none is kept.
    virtual BOOL QueryWindowBackground(int* pType, int* pResourceID, COLORREF* pColor, CString* pFile);
    // Hands a new choice to the first handler; FALSE without handler and for an unknown type.
    virtual BOOL StoreWindowBackground(int nType, int nResourceID, COLORREF crColor, const CString& strFile);
    // The first handler's mark of the stored background being loaded (DUI_BACKGROUND_MARK_*):
    // FALSE without handler, or when asked and the mark is not set.
    virtual BOOL MarkStoredBackground(int nMark);
    // Every registered dialog reloads its background (CDlgBase::LoadBackground).
    virtual void RefreshWindowBackgrounds();
    // Dialog 0 of the framework's dialog list: the main window. Null when there is none.
    virtual CDlgBase* GetMainDialog();
    // Attaches the drop-shadow window to a dialog that asked for one ("img-shadow" or
    // "shadow-size"), once the dialog's window is shown.
    virtual void AttachShadow(CDlgBase* pDialog);
    // Opens the skin chooser popup from the XML file at the screen rectangle, owned by the
    // dialog, with WM_USER+1 as its close message.
    virtual void OpenSkinChooser(CDlgBase* pDialog, const CRect& rcScreen, const CString& strXmlFile);
    // Opens the tray menu of that XML name at the cursor, owned by the dialog, with the handler
    // (may be null) bound to it; CDlgBase::PlaceTrayMenu gives its final position.
    virtual void OpenTrayMenu(CDlgBase* pDialog, const CString& strMenu, CPoint ptCursor, CDuiHandler* pHandler);

    // The installed services, else the defaults; never null.
    static CDuiWindowServices* Get();
    // Not owned: the caller keeps it alive while installed. Null goes back to the defaults.
    static void Install(CDuiWindowServices* pServices);

private:
    static inline CDuiWindowServices* s_pInstalled = nullptr;
};
