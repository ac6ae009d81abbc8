// CDuiHandlerMain: the handler of the main dialog "dlg_main", the framework's handler 0. It
// creates the page handlers, polls the function library until its data is ready, builds the
// library's category tabs, switches the main tabs, keeps the badges, opens the menu dialogs,
// minimises and closes the window and answers the hand-over of a second start.
#pragma once

#include <functional>
#include <utility>

#include "DuiHandler.h"

class CDlgBase;
class CDuiHandlerUpgrade;
class CDuiWkeView;

class CDuiHandlerMain : public CDuiHandler {
public:
    CDuiHandlerMain();
    ~CDuiHandlerMain() override;

    void OnInit() override;
    LRESULT OnDuiMessage(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT uTimerID, const CString& strTimerName) override;

    void SetDialog(CDlgBase* pDlg) { m_pDlg = pDlg; }
    // Run once at the start of OnInit, before anything of the handler's own: start-up waits
    // there for the steps that must come before the pages.
    void SetStartGate(std::function<void()> gate) { m_startGate = std::move(gate); }
    // Leaves the upgrade dialog to a later CreateUpgradeDialog instead of OnInit.
    void MakeUpgradeDialogLater() { m_bUpgradeDialogLater = TRUE; }
    // The hidden upgrade dialog with its handler, once.
    void CreateUpgradeDialog();
    // The self-upgrade's handler, made with its hidden dialog by OnInit (or CreateUpgradeDialog
    // when left for later); null before.
    CDuiHandlerUpgrade* GetUpgradeHandler() const { return m_pUpgrade; }
    CDlgBase* GetDialog() const { return m_pDlg; }
    UINT GetTimerId() const { return m_uTimerID; }
    BOOL AreCategoryTabsBuilt() const { return (m_uFlags & 1) != 0; }

    BOOL SetUpdateCount(int nCount, int nIgnored = 0);
    BOOL SetDownloadCount(int nCount);
    void SetBackDisabled(int n);
    // The back arrow while the home page shows: it leads back to the content root from a page
    // opened there, and is greyed where there is nowhere to go back to.
    void ShowHomeBack();
    void NavigateHome(CDlgBase* pDlg);
    // Search from the search box "edit-search" (a press, or Enter while it has the focus).
    LRESULT OnDuiMsgSearch(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    // The search page's paging bar for the first page of a search with this many results.
    void ShowSearchPager(unsigned int uTotal);

    // Makes the handler of a dialog just created; the dialog's handler goes with the dialog.
    using HandlerMaker = std::function<CDuiHandler*(CDlgBase* pDlg)>;
    // Runs the skin's dialog modally over the main dialog with a new handler; the handler is
    // unregistered and deleted when the dialog is removed. 0 when the dialog cannot be made.
    LRESULT OpenMenuDialog(const wchar_t* lpszDialog, const HandlerMaker& makeHandler);
    // The same over any owner (null: none).
    static LRESULT RunModalDialog(const wchar_t* lpszDialog, CDlgBase* pOwner, const HandlerMaker& makeHandler);
    // The main window's handler, the first one registered; null before it is.
    static CDuiHandlerMain* Find();

private:
    // The window background the user chose, kept in the registry for the framework.
    LRESULT OnDuiMsgSkin(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnMainTabSwitch();
    LRESULT OnBack();
    void OnHandOver(LPARAM lParam);
    CDuiWkeView* HomeWebView() const;
    BOOL HomeShowsOpenedPage() const;
    CControlBase* DialogControl(const wchar_t* lpszName) const;

    // The updates and installed-software pages, through their instance pointers.
    void RefreshListPages();

    CDlgBase* m_pDlg = nullptr;
    CDuiHandlerUpgrade* m_pUpgrade = nullptr;  // not owned: registered with the framework
    UINT m_uTimerID = 0;
    int m_nShownDownloadCount = -1;  // the badge's count, -1 before the first
    UINT m_uFlags = 0;  // bit 0: the category tabs are built
    BOOL m_bUpgradeDialogLater = FALSE;
    std::function<void()> m_startGate;
    CRITICAL_SECTION m_csSoftItems;
};

// Builds the library's category tabs in "tabctrl.controls" from the function library.
void InitTreasuryThread(CDlgBase* pDlg);
