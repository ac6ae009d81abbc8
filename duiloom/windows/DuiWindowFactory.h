// CDuiWindowFactory: the window layer's side of what the framework object does with windows:
// dialogs from XML, their names, windows, timers, backgrounds and controls, the message and
// notification boxes, the tray menu. It also holds the framework's answers to what dialogs and
// controls ask (the control and window services), installed while it is.
#pragma once

#include <memory>

#include "IDuiWindowFactory.h"

class CDuiSystemControlServices;
class CDuiSystemWindowServices;

class CDuiWindowFactory : public IDuiWindowFactory {
public:
    CDuiWindowFactory();  // installs the services
    ~CDuiWindowFactory() override;  // uninstalls them, unless others were installed meanwhile

    CDlgBase* NewDialog(UINT nIDTemplate, CDuiObject* pParent, const CString& strXmlFile,
                        const CString& strXmlContent, const CString& strName) override;
    BOOL CreateModeless(CDlgBase* pDlg, UINT nIDTemplate, BOOL bShow) override;
    INT_PTR RunModal(CDlgBase* pDlg) override;
    void DeleteDialog(CDlgBase* pDlg) override;
    UINT GetDialogTemplate(CDuiObject* pObject) override;

    CString GetDialogName(const CDlgBase* pDlg) override;
    HWND GetDialogWindow(const CDlgBase* pDlg) override;
    CDuiObject* GetDialogObject(CDlgBase* pDlg) override;
    void ShowDialog(CDlgBase* pDlg, int nCmdShow) override;
    void AddControlValue(CDlgBase* pDlg, const CString& strControl, const CString& strAttribute,
                         const CString& strValue) override;
    UINT SetDialogTimer(CDlgBase* pDlg, UINT uElapse, const CString& strName, BOOL bNotifyByName) override;
    void KillDialogTimer(CDlgBase* pDlg, UINT uTimerID) override;
    void KillDialogTimerByName(CDlgBase* pDlg, const CString& strName) override;
    void ReloadBackground(CDlgBase* pDlg) override;
    void SetTrayMenu(CDlgBase* pDlg, const CString& strMenu, CDuiHandler* pHandler) override;
    CDlgBase* GetMainDialog() override;

    CControlBase* FindDialogControl(CDlgBase* pDlg, const CString& strName, BOOL bWithBase) override;
    CControlBase* FindDialogControlById(CDlgBase* pDlg, UINT uID, BOOL bWithBase) override;
    CControlBase* FindWindowControl(CDuiObject* pWindow, const CString& strName) override;
    CControlBase* FindWindowControlById(CDuiObject* pWindow, UINT uID) override;
    BOOL WindowHolds(CDuiObject* pWindow, const CDuiObject* pObject) override;

    void ResizeNotifyBox(CDlgBase* pBox, int cx, int cy) override;
    int PlaceNotifyBox(CDlgBase* pBox, UINT uDelay) override;

private:
    std::unique_ptr<CDuiSystemControlServices> m_pControlServices;  // owned; installed while this lives
    std::unique_ptr<CDuiSystemWindowServices> m_pWindowServices;  // owned; installed while this lives
};
