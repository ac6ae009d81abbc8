/*
 * Carries out a control event after it has waited in the task queue. ExecuteAction resolves the
 * noted object, then goes by the action text: an empty one delivers the stored message, any other
 * is looked up in a prefix table whose row names the method to run with the rest of the text.
 * Windows of named dialogs are found through DuiSystem, while links, programs and broadcasts go
 * through CDuiControlServices.
 */
#include "DuiActionTask.h"

#include "ControlBase.h"
#include "DuiControlServices.h"
#include "DuiEvent.h"
#include "DuiRunCommand.h"
#include "DuiSystem.h"

namespace {

// The window of the framework's dialog of that name; null when there is none.
HWND DialogWindow(const CString& strDialog)
{
    DuiSystem* pSystem = DuiSystem::GetInstance();
    CDlgBase* pDlg = pSystem->FindDuiDialog(strDialog);
    return pDlg != nullptr ? pSystem->GetWindowFactory().GetDialogWindow(pDlg) : nullptr;
}

}  // namespace

// One row of the prefix table. The methods share one signature so that a row can hold any of them;
// those that need no object leave that parameter unnamed.
struct CDuiActionTask::ActionKind {
    LPCTSTR lpszPrefix;
    void (CDuiActionTask::*pfnRun)(CDuiObject* pObject, const CString& strArgument);
};

CDuiActionTask::CDuiActionTask(int nType, UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam,
                               const CString& strControlName, const CString& strAction, CDuiObject* pObject)
    : IBaseTask(nType),
      m_object(pObject),
      m_uID(uID),
      m_strControlName(strControlName),
      m_uMsg(uMsg),
      m_wParam(wParam),
      m_lParam(lParam),
      m_strAction(strAction)
{
    SetPriority(DuiLoom::kDefaultTaskPriority);
    // The task calls control handlers and opens dialogs, which belong to the UI thread.
    SetRunOnUIThread(TRUE);
}

BOOL CDuiActionTask::Run(DuiTaskManager*)
{
    ExecuteAction();
    return TRUE;
}

// Matched exactly at the start of the action, in this order; each runs on DUIMSG_CLICK only
// and only with a non-empty argument.
const CDuiActionTask::ActionKind* CDuiActionTask::FindActionKind(const CString& strAction)
{
    static const ActionKind kKinds[] = {
        {L"dlg:", &CDuiActionTask::RunDialogAction},
        {L"link:", &CDuiActionTask::RunLinkAction},
        {L"run:", &CDuiActionTask::RunCommandAction},
        {L"close-window:", &CDuiActionTask::RunCloseWindowAction},
        {L"show-window:", &CDuiActionTask::RunShowWindowAction},
    };
    for (const ActionKind& kind : kKinds) {
        const int nLength = lstrlenW(kind.lpszPrefix);
        // No prefix begins another one, so at most one row can match; a new prefix should keep to
        // that or the order starts to matter.
        if (strAction.GetLength() >= nLength && wcsncmp(strAction, kind.lpszPrefix, nLength) == 0) return &kind;
    }
    return nullptr;
}

void CDuiActionTask::ExecuteAction()
{
    // A null result is passed on, not rejected here: the link, run and window actions work without
    // the object.
    CDuiObject* pObject = m_object.Resolve();
    if (m_strAction.IsEmpty()) {
        DeliverEvent(pObject);
        return;
    }
    const ActionKind* pKind = FindActionKind(m_strAction);
    // An action with an unknown prefix is dropped; it does not fall back to DeliverEvent.
    if (pKind == nullptr || m_uMsg != DUIMSG_CLICK) return;
    // "dlg:about" loses its 4 prefix characters and leaves "about"; "dlg:" alone leaves nothing
    // and is ignored.
    const CString strArgument = m_strAction.Mid(lstrlenW(pKind->lpszPrefix));
    if (!strArgument.IsEmpty()) (this->*pKind->pfnRun)(pObject, strArgument);
}

void CDuiActionTask::DeliverEvent(CDuiObject* pObject)
{
    if (CControlBase* pControl = DuiSystem::GetControlById(pObject, m_uID)) {
        pControl->CallDuiHandler(m_uMsg, m_wParam, m_lParam);
        return;
    }
    // The control went meanwhile (or never was one, like the tray icon): every handler hears of
    // it under the name it had.
    CDuiControlServices::Get()->BroadcastDuiMessage(m_uID, m_strControlName, m_uMsg, m_wParam, m_lParam);
}

void CDuiActionTask::RunDialogAction(CDuiObject* pObject, const CString& strXml)
{
    DuiSystem::OpenDialogFromXml(strXml, pObject, L"", TRUE);
}

void CDuiActionTask::RunLinkAction(CDuiObject*, const CString& strLink)
{
    CDuiControlServices::Get()->OpenLink(strLink);
}

void CDuiActionTask::RunCommandAction(CDuiObject*, const CString& strCommand)
{
    DuiRunCommand command;
    // Text that Parse refuses starts nothing, and the result of the launch is not reported.
    if (DuiRunCommand::Parse(strCommand, command))
        CDuiControlServices::Get()->ExecuteProcess(command.strFile, command.strParams, command.bAdmin, command.bWait);
}

void CDuiActionTask::RunCloseWindowAction(CDuiObject*, const CString& strDialog)
{
    // Ends that dialog as cancelled; a WM_QUIT would end whichever message loop runs instead.
    if (!DuiSystem::HasInstance()) return;
    const HWND hWnd = DialogWindow(strDialog);
    // IsWindow also turns down the null of a dialog that was not found. The message is posted, so
    // this returns without waiting for the dialog to end.
    if (::IsWindow(hWnd)) ::PostMessageW(hWnd, WM_DUI_END_DIALOG, IDCANCEL, 0);
}

void CDuiActionTask::RunShowWindowAction(CDuiObject*, const CString& strDialog)
{
    // Tested first because DialogWindow uses the instance without a check of its own.
    if (!DuiSystem::HasInstance()) return;
    const HWND hWnd = DialogWindow(strDialog);
    if (!::IsWindow(hWnd)) return;
    ::SetForegroundWindow(hWnd);
    ::ShowWindow(hWnd, SW_SHOWNORMAL);
    ::ShowWindow(hWnd, SW_SHOW);
    ::UpdateWindow(hWnd);
    ::BringWindowToTop(hWnd);
}
