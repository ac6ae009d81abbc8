// CDuiSystemWindowServices: the framework's answers to what a top-level dialog asks of it:
// controls from the factory records, handler timers and the window background through the
// handler registry, the main window from the dialog list, and the tray menu. DuiSystem
// installs one while it lives. The drop shadow and the skin chooser are the window layer's own.
#pragma once

#include "DuiWindowServices.h"

class CDuiSystemWindowServices : public CDuiWindowServices {
public:
    CDuiSystemWindowServices() = default;

    CControlBase* CreateControlByTag(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent) override;
    void BroadcastDuiTimer(UINT uTimerID, const CString& strTimerName) override;
    BOOL QueryWindowBackground(int* pType, int* pResourceID, COLORREF* pColor, CString* pFile) override;
    BOOL StoreWindowBackground(int nType, int nResourceID, COLORREF crColor, const CString& strFile) override;
    BOOL MarkStoredBackground(int nMark) override;
    void RefreshWindowBackgrounds() override;
    CDlgBase* GetMainDialog() override;
    void OpenTrayMenu(CDlgBase* pDialog, const CString& strMenu, CPoint ptCursor, CDuiHandler* pHandler) override;
};
