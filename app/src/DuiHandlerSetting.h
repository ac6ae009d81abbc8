// CDuiHandlerSetting: the handler of the settings dialog "dlg_setting", where the user sees and
// changes the download folder: pick one, restore the default, open the saved one, save.
#pragma once

#include "DuiHandler.h"
#include "WideText.h"

class CDlgBase;

class CDuiHandlerSetting : public CDuiHandler {
public:
    CDuiHandlerSetting() = default;
    ~CDuiHandlerSetting() override = default;

    void OnInit() override;
    LRESULT OnDuiMessage(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT, const CString&) override {}

    void SetDialog(CDlgBase* pDlg) { m_pDlg = pDlg; }
    const wchar_t* GetChosenFolder() const { return m_chosenFolder.GetBuffer(); }
    // The free-space line of the folder last chosen, in the text controls' markup.
    const CString& GetFreeSpaceText() const { return m_strFreeSpace; }

private:
    LRESULT OnDuiMsgOpenDir();
    LRESULT OnDuiMsgChoose();
    LRESULT OnDuiMsgDefaultDir();
    LRESULT OnDuiMsgSure();
    void ChooseFolder();
    void RestoreDefaultFolder();
    void UpdateFreeSpaceText();
    BOOL SaveChosenFolder(const CString& folder);
    CString PathText();

    CDlgBase* m_pDlg = nullptr;  // not owned: the settings dialog
    CWideText m_chosenFolder;     // from the picker or the default, in this opening only
    CString m_strFreeSpace;
};

// Opens the saved download folder in the shell, or tells the user it does not exist yet.
void OpenDownloadFolder(CDlgBase* pOwner);

// Runs "dlg_setting" modally over the owner with a new settings handler; the handler goes
// with the dialog. 0 when the dialog cannot be made.
LRESULT OpenSettingsDialog(CDlgBase* pOwner);

// The free-space line for a drive with that many bytes free.
CString FormatFreeSpaceText(double freeBytes);
