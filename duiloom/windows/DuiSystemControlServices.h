// CDuiSystemControlServices: the framework's answers to what controls ask of the layers above
// them: broadcasts reach the registered handlers, action tasks go to the framework task queue,
// "dlg:" dialogs and "menu:" menus are built from the skin, "run:" programs are started.
// DuiSystem installs one while it lives.
#pragma once

#include "DuiControlServices.h"

class CDuiSystemControlServices : public CDuiControlServices {
public:
    CDuiSystemControlServices() = default;

    LRESULT BroadcastDuiMessage(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void QueueActionTask(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam, const CString& strName,
                         const CString& strAction, CDuiObject* pObject) override;
    void OpenDialogFromXml(const CString& strXml, CDuiObject* pParent) override;
    HWND FindDialogWindow(const CString& strName) override;
    void OpenMenu(const DuiMenuRequest& request) override;
    BOOL ExecuteProcess(const CString& strFile, const CString& strParams, BOOL bAdmin, BOOL bWait) override;
};
