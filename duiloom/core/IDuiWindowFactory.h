// IDuiWindowFactory: what the framework object does with windows. The dialogs, popups, menus and
// the notification box live in the window layer above the core, so the framework keeps its dialogs
// as opaque handles and asks the window layer, which installs an implementation when the framework
// starts (DuiSystem::InstallWindowFactory), to make, run, look into and delete them. Until one is
// installed the framework makes no windows and finds none.
#pragma once

#include <afxwin.h>

class CControlBase;
class CDlgBase;  // the window layer's dialog: never defined nor looked into below that layer
class CDuiHandler;
class CDuiObject;

class IDuiWindowFactory {
public:
    virtual ~IDuiWindowFactory() = default;

    // ---- Dialogs from XML --------------------------------------------------------------------
    // A new dialog object (no window yet) for the template id, opened for pParent, loading the
    // XML file or the XML text; the caller owns it.
    virtual CDlgBase* NewDialog(UINT nIDTemplate, CDuiObject* pParent, const CString& strXmlFile,
                                const CString& strXmlContent, const CString& strName) = 0;
    // Makes its window: shown, or (bShow FALSE) left hidden from the start, for a window that
    // only appears later.
    virtual BOOL CreateModeless(CDlgBase* pDlg, UINT nIDTemplate, BOOL bShow) = 0;
    virtual INT_PTR RunModal(CDlgBase* pDlg) = 0;
    virtual void DeleteDialog(CDlgBase* pDlg) = 0;
    // The template id of the object when it is a dialog, else 0.
    virtual UINT GetDialogTemplate(CDuiObject* pObject) = 0;

    // ---- What the framework reads and changes on a dialog ---------------------------------
    virtual CString GetDialogName(const CDlgBase* pDlg) = 0;
    virtual HWND GetDialogWindow(const CDlgBase* pDlg) = 0;  // null before its window exists
    virtual CDuiObject* GetDialogObject(CDlgBase* pDlg) = 0;
    virtual void ShowDialog(CDlgBase* pDlg, int nCmdShow) = 0;
    // Queued before the window exists, applied to the control when the XML is loaded.
    virtual void AddControlValue(CDlgBase* pDlg, const CString& strControl, const CString& strAttribute,
                                 const CString& strValue) = 0;
    virtual UINT SetDialogTimer(CDlgBase* pDlg, UINT uElapse, const CString& strName, BOOL bNotifyByName) = 0;
    virtual void KillDialogTimer(CDlgBase* pDlg, UINT uTimerID) = 0;
    virtual void KillDialogTimerByName(CDlgBase* pDlg, const CString& strName) = 0;
    virtual void ReloadBackground(CDlgBase* pDlg) = 0;
    virtual void SetTrayMenu(CDlgBase* pDlg, const CString& strMenu, CDuiHandler* pHandler) = 0;
    // The dialog the window services name as the main window (may differ from dialog 0 where a
    // caller installed its own services); null when there is none.
    virtual CDlgBase* GetMainDialog() = 0;

    // ---- Controls inside windows -------------------------------------------------------------
    // In a dialog's body, then (bWithBase) its chrome.
    virtual CControlBase* FindDialogControl(CDlgBase* pDlg, const CString& strName, BOOL bWithBase) = 0;
    virtual CControlBase* FindDialogControlById(CDlgBase* pDlg, UINT uID, BOOL bWithBase) = 0;
    // Below a window object (a dialog: body, then chrome; a popup); null for any other object.
    virtual CControlBase* FindWindowControl(CDuiObject* pWindow, const CString& strName) = 0;
    virtual CControlBase* FindWindowControlById(CDuiObject* pWindow, UINT uID) = 0;
    // Whether a control tree of the window object (a dialog or a popup) still holds the object.
    virtual BOOL WindowHolds(CDuiObject* pWindow, const CDuiObject* pObject) = 0;

    // ---- The notification box ----------------------------------------------------------------
    virtual void ResizeNotifyBox(CDlgBase* pBox, int cx, int cy) = 0;
    // Bottom-right on top, hiding itself after uDelay ms (0: never): the auto-close timer's id.
    virtual int PlaceNotifyBox(CDlgBase* pBox, UINT uDelay) = 0;
};
