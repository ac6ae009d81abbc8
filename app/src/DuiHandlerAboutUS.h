// CDuiHandlerAboutUS: the about dialog "dlg_aboutus"; shows the version of "Version.ini" in
// the program's folder.
#pragma once

#include "DuiHandler.h"

class CDlgBase;

class CDuiHandlerAboutUS : public CDuiHandler {
public:
    void OnInit() override;
    void OnTimer(UINT, const CString&) override {}

    void SetDialog(CDlgBase* pDlg) { m_pDlg = pDlg; }

private:
    CDlgBase* m_pDlg = nullptr;  // not owned: the about dialog
};
