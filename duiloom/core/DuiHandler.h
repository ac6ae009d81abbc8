// CDuiHandler: the base of the application's event handlers (one per page or dialog).
#pragma once

#include <afxwin.h>

#include <vector>

class CDuiObject;
class CControlBase;
class CDlgBase;

// How handlers find controls below an object. The handler registry installs lookups that
// also search dialogs, popups and (by id) every registered dialog; until it does, a handler
// bound to a control searches that control and its descendants only.
struct DuiControlLookup {
    CControlBase* (*pfnByName)(CDuiObject* pObject, const CString& strName) = nullptr;
    CControlBase* (*pfnById)(CDuiObject* pObject, UINT uID) = nullptr;
};

class CDuiHandler {
public:
    CDuiHandler() = default;
    virtual ~CDuiHandler();
    CDuiHandler(const CDuiHandler&) = delete;
    CDuiHandler& operator=(const CDuiHandler&) = delete;

    // Called once after registration when asked, and by a window after it is built.
    virtual void OnInit();
    // A control event (codes DUIMSG_*). Where the answer goes depends on the caller.
    virtual LRESULT OnDuiMessage(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    // A tick of a named handler timer; every handler gets every tick and keeps its own ids.
    virtual void OnTimer(UINT uTimerID, const CString& strTimerName);

    // Stores the object only; CDuiObject::SetDuiHandler calls it, not the application.
    void SetDuiObject(CDuiObject* pDuiObject) { m_pDuiObject = pDuiObject; }
    CDuiObject* GetDuiObject() const { return m_pDuiObject; }

    CControlBase* GetControl(const CString& strName);
    CControlBase* GetControl(UINT uID);
    // The window of the control with that id (through popups); null when either is missing.
    CDlgBase* GetControlDialog(UINT uID);
    void SetVisible(const CString& strName, BOOL bVisible);
    void SetDisable(const CString& strName, BOOL bDisable);
    // Both do nothing (answer "") when the control is missing or carries no title.
    void SetTitle(const CString& strName, const CString& strTitle);
    CString GetTitle(const CString& strName);

    // Installs the lookups of the handler registry; empty entries restore the defaults.
    static void SetControlLookup(const DuiControlLookup& lookup);

private:
    friend class CDuiObject;  // keeps the two-way binding sound whichever side goes first

    void RememberObject(CDuiObject* pDuiObject);
    void ForgetObject(CDuiObject* pDuiObject);

    static CControlBase* FindInControlByName(CDuiObject* pObject, const CString& strName);
    static CControlBase* FindInControlById(CDuiObject* pObject, UINT uID);

    CDuiObject* m_pDuiObject = nullptr;  // not owned: the object the handler is bound to
    // Not owned: every object whose handler this is. Handlers are deleted before the windows
    // that hold their objects, so each side clears the other's pointer when it goes.
    std::vector<CDuiObject*> m_vecBoundObjects;

    static inline DuiControlLookup s_lookup{&CDuiHandler::FindInControlByName, &CDuiHandler::FindInControlById};
};
