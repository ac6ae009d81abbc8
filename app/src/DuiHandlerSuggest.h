// CDuiHandlerSuggest: the feedback dialog "dlg_suggest"; sends the user's text and contact to
// the maker through the function library and closes.
#pragma once

#include "DuiHandler.h"

class CDlgBase;

class CDuiHandlerSuggest : public CDuiHandler {
public:
    void OnInit() override {}
    LRESULT OnDuiMessage(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT, const CString&) override {}

    void SetDialog(CDlgBase* pDlg) { m_pDlg = pDlg; }

private:
    LRESULT OnDuiMsgCommit();

    CDlgBase* m_pDlg = nullptr;  // not owned: the feedback dialog
};
