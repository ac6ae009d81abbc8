#include "DuiSystemControlServices.h"

#include "DlgBase.h"
#include "DuiMenu.h"
#include "DuiSystem.h"

namespace {

constexpr int kMenuFontSize = 12;

}  // namespace

LRESULT CDuiSystemControlServices::BroadcastDuiMessage(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam,
                                                       LPARAM lParam)
{
    return DuiSystem::HasInstance() ? DuiSystem::GetInstance()->BroadcastDuiMessage(uID, strName, uMsg, wParam, lParam)
                                    : 0;
}

void CDuiSystemControlServices::QueueActionTask(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                                const CString& strName, const CString& strAction, CDuiObject* pObject)
{
    DuiSystem::QueueActionTask(uID, uMsg, wParam, lParam, strName, strAction, pObject);
}

void CDuiSystemControlServices::OpenDialogFromXml(const CString& strXml, CDuiObject* pParent)
{
    DuiSystem::OpenDialogFromXml(strXml, pParent, L"", TRUE);
}

HWND CDuiSystemControlServices::FindDialogWindow(const CString& strName)
{
    if (!DuiSystem::HasInstance()) return nullptr;
    CDlgBase* pDlg = DuiSystem::GetInstance()->FindDuiDialog(strName);
    return pDlg != nullptr ? pDlg->GetSafeHwnd() : nullptr;
}

void CDuiSystemControlServices::OpenMenu(const DuiMenuRequest& request)
{
    // A "menu:" action's file is a name the skin gave, read only when the control is clicked.
    if (!DuiSystem::AcceptSkinName(request.strMenu)) return;
    // Once shown the menu deletes itself with its window; a menu that did not open is ours.
    auto* pMenu = new CDuiMenu(DuiSystem::GetDefaultFont(L""), kMenuFontSize, 0);
    if (!pMenu->Popup(request)) delete pMenu;
}

BOOL CDuiSystemControlServices::ExecuteProcess(const CString& strFile, const CString& strParams, BOOL bAdmin,
                                               BOOL bWait)
{
    return DuiSystem::ExecuteProcess(strFile, strParams, bAdmin, bWait);
}
