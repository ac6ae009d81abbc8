// CControlBase: what happens to an event of a control once its parent routes it back: an
// action task, the action text, a dialog button, or the handler chain.
#include "ControlBase.h"

#include "DuiControlServices.h"
#include "DuiHandler.h"
#include "DuiRunCommand.h"
#include "IDuiDialogWindow.h"

namespace {

// Buttons that end their dialog, recognised by id or by name.
struct DialogButton {
    UINT uID;
    LPCTSTR lpszName;
    WPARAM wEndCode;
};
const DialogButton kDialogButtons[] = {
    {910, L"button.ok", IDOK},
    {911, L"button.cancel", IDCANCEL},
    {912, L"button.yes", IDYES},
    {913, L"button.no", IDNO},
};

}  // namespace

struct CControlBase::ActionKind {
    LPCTSTR lpszPrefix;
    BOOL bClickOnly;  // runs on DUIMSG_CLICK only; other codes are swallowed
    void (CControlBase::*pfnRun)(const CString& strArgument);
};

// Matched exactly at the very start of the action, in this order.
const CControlBase::ActionKind* CControlBase::FindActionKind(const CString& strAction)
{
    static const ActionKind kKinds[] = {
        {L"dlg:", TRUE, &CControlBase::RunDialogAction},
        {L"popup:", FALSE, &CControlBase::RunPopupAction},
        {L"menu:", FALSE, &CControlBase::RunMenuAction},
        {L"link:", TRUE, &CControlBase::RunLinkAction},
        {L"run:", TRUE, &CControlBase::RunCommandAction},
        {L"close-window:", TRUE, &CControlBase::RunCloseWindowAction},
    };
    for (const ActionKind& kind : kKinds) {
        const int nLength = lstrlenW(kind.lpszPrefix);
        if (strAction.GetLength() >= nLength && wcsncmp(strAction, kind.lpszPrefix, nLength) == 0) return &kind;
    }
    return nullptr;
}

LRESULT CControlBase::NotifyParent(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return m_pParent != nullptr ? m_pParent->OnChildMessage(GetID(), uMsg, wParam, lParam) : 0;
}

LRESULT CControlBase::OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (m_nTaskMsg != 0) {
        CDuiControlServices::Get()->QueueActionTask(uID, uMsg, wParam, lParam, GetName(), m_strAction,
                                                    GetParentDialogObject(TRUE));
        return 0;
    }
    if (const ActionKind* pKind = FindActionKind(m_strAction)) {
        if (!pKind->bClickOnly || uMsg == DUIMSG_CLICK)
            (this->*pKind->pfnRun)(m_strAction.Mid(lstrlenW(pKind->lpszPrefix)));
        return 0;
    }
    if (RunDialogButton(uMsg)) return 0;
    return CallDuiHandler(uMsg, wParam, lParam);
}

LRESULT CControlBase::CallDuiHandler(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    const CString strName = GetName();
    for (CDuiObject* pObject = this; pObject != nullptr; pObject = GetOwnerObject(pObject)) {
        if (CDuiHandler* pHandler = pObject->GetDuiHandler())
            return pHandler->OnDuiMessage(GetID(), strName, uMsg, wParam, lParam);
    }
    return CDuiControlServices::Get()->BroadcastDuiMessage(GetID(), strName, uMsg, wParam, lParam);
}

BOOL CControlBase::RunDialogButton(UINT uMsg)
{
    for (const DialogButton& button : kDialogButtons) {
        if (!MatchesIdOrName(button.uID, button.lpszName)) continue;
        IDuiDialogWindow* pWindow = GetParentDialogWindow(TRUE);
        if (uMsg == DUIMSG_CLICK && pWindow != nullptr && pWindow->GetDialogHWnd() != nullptr)
            ::PostMessageW(pWindow->GetDialogHWnd(), WM_DUI_END_DIALOG, button.wEndCode, 0);
        return TRUE;
    }
    return FALSE;
}

void CControlBase::RunDialogAction(const CString& strXml)
{
    CDuiControlServices::Get()->OpenDialogFromXml(strXml, GetParentDialogObject(TRUE));
}

void CControlBase::RunPopupAction(const CString&) {}  // reserved kind

void CControlBase::RunMenuAction(const CString& strMenu)
{
    DuiMenuRequest request;
    request.pOwner = this;
    request.strMenu = strMenu;
    if (IDuiDialogWindow* pWindow = GetParentDialogWindow(TRUE)) request.hOwnerWnd = pWindow->GetDialogHWnd();
    if (m_nMenuPosCount < 2) {
        request.ptScreen = CPoint(m_rc.left + (m_rc.right - m_rc.left) / 2, m_rc.bottom);
    } else {
        request.ptScreen = CPoint(PositionItemToValue(m_posMenu[0], m_rc.left, m_rc.right),
                                  PositionItemToValue(m_posMenu[1], m_rc.top, m_rc.bottom));
    }
    HostClientToScreen(request.ptScreen);
    // Items 3 and 4 only say on which side of the point the menu opens.
    if (m_nMenuPosCount == DUI_MAX_POSITION_ITEMS) {
        request.bShiftLeft = m_posMenu[2].bNegative;
        request.bShiftUp = m_posMenu[3].bNegative;
    }
    CDuiControlServices::Get()->OpenMenu(request);
}

void CControlBase::RunLinkAction(const CString& strLink)
{
    if (!strLink.IsEmpty()) CDuiControlServices::Get()->OpenLink(strLink);
}

void CControlBase::RunCommandAction(const CString& strCommand)
{
    DuiRunCommand command;
    if (DuiRunCommand::Parse(strCommand, command))
        CDuiControlServices::Get()->ExecuteProcess(command.strFile, command.strParams, command.bAdmin, command.bWait);
}

void CControlBase::RunCloseWindowAction(const CString& strDialog)
{
    if (strDialog.IsEmpty()) return;
    // Ends that dialog as cancelled, as its close button does; a WM_QUIT would end whichever
    // message loop happens to run rather than that dialog.
    if (HWND hWnd = CDuiControlServices::Get()->FindDialogWindow(strDialog))
        ::PostMessageW(hWnd, WM_DUI_END_DIALOG, IDCANCEL, 0);
}
