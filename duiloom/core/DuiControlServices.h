// CDuiControlServices: the framework services that control events reach but that live above
// the control base (handler registry, action-task queue, dialogs from XML, menus, the process
// launcher). The framework installs a subclass that does the real work; the defaults here do
// nothing except open links through the shell, so controls work before the framework is up.
#pragma once

#include <afxwin.h>

class CControlBase;
class CDuiObject;

// A "menu:" action, worked out by the control: where and for whom the menu opens.
struct DuiMenuRequest {
    CControlBase* pOwner = nullptr;  // not owned: the control whose action it is (the menu's parent object)
    CString strMenu;  // the menu XML name
    HWND hOwnerWnd = nullptr;  // the window of the control's dialog, through popups; may be null
    CPoint ptScreen;  // the menu's top-left corner before the shifts below
    BOOL bShiftLeft = FALSE;  // move the menu left by its own width
    BOOL bShiftUp = FALSE;  // move the menu up by its own height
};

class CDuiControlServices {
public:
    CDuiControlServices() = default;
    virtual ~CDuiControlServices();
    CDuiControlServices(const CDuiControlServices&) = delete;
    CDuiControlServices& operator=(const CDuiControlServices&) = delete;

    // Every registered handler in registration order; their answers are ignored.
    virtual LRESULT BroadcastDuiMessage(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    // The event goes to the framework task queue and runs later on the UI thread.
    virtual void QueueActionTask(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam, const CString& strName,
                                 const CString& strAction, CDuiObject* pObject);
    // Creates the dialog of that XML name under pParent and runs it modally.
    virtual void OpenDialogFromXml(const CString& strXml, CDuiObject* pParent);
    // The window of the dialog of that name; null when there is none.
    virtual HWND FindDialogWindow(const CString& strName);
    // Builds, places and shows the menu (font: the default face, size 12, style 0).
    virtual void OpenMenu(const DuiMenuRequest& request);
    // The shell's "open" of a URL or file.
    virtual void OpenLink(const CString& strLink);
    // Starts a program (elevated through "runas" when asked) and waits for it when asked.
    virtual BOOL ExecuteProcess(const CString& strFile, const CString& strParams, BOOL bAdmin, BOOL bWait);

    // The installed services, else the defaults; never null.
    static CDuiControlServices* Get();
    // Not owned: the caller keeps it alive while installed. Null goes back to the defaults.
    static void Install(CDuiControlServices* pServices);

private:
    static inline CDuiControlServices* s_pInstalled = nullptr;
};
