// CDuiHandlerHome: the home page. It shows the local loading page first and, once the view
// reports that page loaded, the content server's root page; it serves the page's back button.
#pragma once

#include "DuiHandler.h"

class CDlgBase;

class CDuiHandlerHome : public CDuiHandler {
public:
    CDuiHandlerHome();
    ~CDuiHandlerHome() override = default;

    void OnInit() override;
    LRESULT OnDuiMessage(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT uTimerID, const CString& strTimerName) override;

    void SetDialog(CDlgBase* pDlg) { m_pDlg = pDlg; }
    UINT GetTimerId() const { return m_uTimerID; }

private:
    CDlgBase* m_pDlg = nullptr;
    UINT m_uTimerID = 0;
};
