// CDuiActionTask: a control event queued on the framework task queue and carried out later on
// the UI thread: its "action" ("dlg:", "link:", "run:", "close-window:", "show-window:") or,
// without one, the event itself through the handler chain of the control found again by id.
// Controls with "taskmsg", tab selections, menu choices and tray clicks queue them.
#pragma once

#include <afxwin.h>

#include "DuiObjectAnchor.h"
#include "IBaseTask.h"

class CDuiObject;

class CDuiActionTask : public DuiLoom::IBaseTask {
public:
    enum : int { kTaskType = 1 };

    // On the UI thread: pObject (may be null) is noted so that the task can tell later whether
    // it still exists; it is the object under which the control is looked up again and the
    // parent of "dlg:" dialogs.
    CDuiActionTask(int nType, UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam, const CString& strControlName,
                   const CString& strAction, CDuiObject* pObject);

    BOOL Run(DuiTaskManager* pTaskManager) override;  // ExecuteAction, then TRUE
    // On the UI thread. An object deleted since the task was queued counts as missing.
    void ExecuteAction();

    UINT GetControlID() const { return m_uID; }
    UINT GetMessage() const { return m_uMsg; }
    const CString& GetControlName() const { return m_strControlName; }
    const CString& GetAction() const { return m_strAction; }

private:
    struct ActionKind;
    static const ActionKind* FindActionKind(const CString& strAction);

    void DeliverEvent(CDuiObject* pObject);
    void RunDialogAction(CDuiObject* pObject, const CString& strXml);
    void RunLinkAction(CDuiObject* pObject, const CString& strLink);
    void RunCommandAction(CDuiObject* pObject, const CString& strCommand);
    void RunCloseWindowAction(CDuiObject* pObject, const CString& strDialog);
    void RunShowWindowAction(CDuiObject* pObject, const CString& strDialog);

    DuiObjectAnchor m_object;
    UINT m_uID;
    CString m_strControlName;
    UINT m_uMsg;
    WPARAM m_wParam;
    LPARAM m_lParam;
    CString m_strAction;
};
