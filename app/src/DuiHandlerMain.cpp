/*
 * Runs the main window: it creates the page handlers and routes the window's messages to tab
 * switches, search, the back button, the stored background and the menu dialogs. Start-up goes in
 * steps: OnInit binds the pages and starts a 100 ms timer, then OnTimer fills the lists and the
 * category strip once the library reports its lists ready, and loads the home page and stops once
 * that is ready too. Other handlers reach this object through Find. CurrentMainPage and
 * WheelTargetWebView are shared with the pages, and OnMainTabSwitch keeps them in step with the
 * selected tab.
 */
#include "DuiHandlerMain.h"

#include <memory>
#include <string>

#include "AppGlobals.h"
#include "AppLog.h"
#include "DuiEvent.h"
#include "AppPaths.h"
#include "CategoryStrip.h"
#include "DlgBase.h"
#include "DuiGridCtrl.h"
#include "DuiHandlerAboutUS.h"
#include "DuiHandlerDuiDownload.h"
#include "DuiHandlerDuiTreasury.h"
#include "DuiHandlerDuiUninstall.h"
#include "DuiHandlerDuiUpdate.h"
#include "DuiHandlerHome.h"
#include "DuiHandlerSearch.h"
#include "DuiHandlerSetting.h"
#include "DuiHandlerSuggest.h"
#include "DuiHandlerUpgrade.h"
#include "DuiInstanceMessage.h"
#include "DuiMyEdit.h"
#include "DuiSystem.h"
#include "DuiTabCtrl.h"
#include "DuiWkeView.h"
#include "DuiBackground.h"
#include "RegValueStore.h"
#include "HomeNatives.h"
#include "SoftListRows.h"
#include "SoftRowActions.h"
#include "VexanorFun.h"

namespace {

const char kMainSource[] = "DuiHandlerMain";

// The first "webkit_soft" below the control itself (not a lookup that starts elsewhere).
CDuiWkeView* PageWebView(CControlBase* pPage)
{
    return pPage ? dynamic_cast<CDuiWkeView*>(pPage->GetControl(L"webkit_soft")) : nullptr;
}

// A page's own view decides the wheel target: its web page when open, else nobody.
void AimWheelAtPage(CControlBase* pPage, int nWebPageOpen)
{
    // A page without a web view leaves the previous target in place, so a caller that wants the
    // wheel released there has to clear it itself.
    if (CDuiWkeView* pView = PageWebView(pPage)) WheelTargetWebView = nWebPageOpen == 1 ? pView : nullptr;
}

// Makes a page's handler, binds it to its tab of the main window and starts it.
template <typename Page>
void BindPage(CDlgBase* pDlg, const wchar_t* lpszTab)
{
    // OnInit comes last because a page may already look up its controls there, as the home page
    // does with its web view, and by then the handler has to be bound to its tab.
    auto* pPage = new Page;
    pPage->SetDialog(pDlg);
    DuiSystem::BindDuiHandler(pDlg, pPage, lpszTab, FALSE);
    pPage->OnInit();
}

}  // namespace

CDuiHandlerMain::CDuiHandlerMain() { ::InitializeCriticalSection(&m_csSoftItems); }

CDuiHandlerMain::~CDuiHandlerMain() { ::DeleteCriticalSection(&m_csSoftItems); }

// Answers null without a dialog. The callers' dynamic_cast of a null pointer is null as well, so
// their one check covers a missing dialog, a missing control and a control of another type.
CControlBase* CDuiHandlerMain::DialogControl(const wchar_t* lpszName) const
{
    return m_pDlg ? m_pDlg->GetControl(lpszName) : nullptr;
}

// Other pages have a view of the same name. Looked up from the dialog, the name is taken to mean
// the home page's view; PageWebView starts at a given page instead.
CDuiWkeView* CDuiHandlerMain::HomeWebView() const
{
    return dynamic_cast<CDuiWkeView*>(DialogControl(L"webkit_soft"));
}

void CDuiHandlerMain::OnInit()
{
    // The gate is moved out and the member cleared before the call, so it runs at most once, even
    // if the gate itself leads back into OnInit.
    if (m_startGate) {
        const std::function<void()> gate = std::move(m_startGate);
        m_startGate = nullptr;
        gate();
    }
    SetUpdateCount(0);
    m_uTimerID = DuiSystem::AddMainWindowTimer(100, L"", TRUE);
    VX_TRACE(kMainSource, 246, "======>CDuiHandlerMain::OnInit[%d]", static_cast<int>(::GetTickCount()));

    // Pages join here as they are built, each on its tab and in this order.
    if (m_pDlg == nullptr || !DuiSystem::HasInstance()) return;
    BindPage<CDuiHandlerHome>(m_pDlg, L"tab.home");
    BindPage<CDuiHandlerDuiTreasury>(m_pDlg, L"tab.treasury");
    BindPage<CDuiHandlerDuiUpdate>(m_pDlg, L"tab.update");
    BindPage<CDuiHandlerDuiUninstall>(m_pDlg, L"tab.uninstall");
    BindPage<CDuiHandlerDuiDownload>(m_pDlg, L"tab.download");
    BindPage<CDuiHandlerSearch>(m_pDlg, L"tab.search");

    if (HomeWebView() != nullptr) HomeNatives::Bind();
    // While the flag postpones the dialog, m_pUpgrade stays null and a click on "item_setup" is
    // answered without doing anything.
    if (!m_bUpgradeDialogLater) CreateUpgradeDialog();
}

void CDuiHandlerMain::CreateUpgradeDialog()
{
    // A call after a successful one does nothing. After a failed one m_pUpgrade is still null, so
    // the next call tries again.
    if (m_pUpgrade != nullptr) return;
    // The dialog object only (a modeless dialog would show itself once made), then its window
    // made hidden: shown and hidden again over a main window already on the screen, it would
    // flash up there and take the activation from it. The main window owns it, so a click on
    // the main window never buries the popup behind it.
    CDlgBase* pUpgradeDlg = DuiSystem::CreateDialogFromXml(L"dlg_upgrade", nullptr, L"", TRUE, 0, TRUE);
    if (pUpgradeDlg == nullptr) return;
    pUpgradeDlg->SetCreateHidden(TRUE);
    if (!pUpgradeDlg->Create(pUpgradeDlg->GetIDTemplate(), m_pDlg)) {
        // Without its window the dialog object is of no use, so it is taken out of the system
        // again before any handler is bound to it.
        DuiSystem::GetInstance()->RemoveDuiDialog(pUpgradeDlg);
        return;
    }
    m_pUpgrade = new CDuiHandlerUpgrade;
    DuiSystem::BindDuiHandler(pUpgradeDlg, m_pUpgrade, L"", TRUE);
    wchar_t szModule[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, szModule, MAX_PATH);
    CString strIni = szModule;
    // Swaps the program's file name for the ini's: "C:\App\Main.exe" is cut at its last backslash
    // to "C:\App" and becomes "C:\App\Version.ini". If the file or the key is missing, the version
    // is empty and the title ends after the "v".
    strIni = strIni.Left(strIni.ReverseFind(L'\\')) + L"\\Version.ini";
    wchar_t szVersion[64] = {};
    ::GetPrivateProfileStringW(L"ROOT", L"Version", L"", szVersion, 64, strIni);
    CString strTitle;
    strTitle.Format(L"当前版本：v%s", szVersion);
    if (auto* pText = dynamic_cast<CControlBaseFont*>(pUpgradeDlg->GetControl(L"text.current_version"))) pText->SetTitle(strTitle);
}

// The base handler sees each message first, and a nonzero answer from it ends the matter. After
// that the tests run from top to bottom and the first match answers, so their order counts. 0
// means that nothing here took the message.
LRESULT CDuiHandlerMain::OnDuiMessage(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (LRESULT answer = CDuiHandler::OnDuiMessage(uID, strName, uMsg, wParam, lParam)) return answer;
    if (uMsg != DUIMSG_MOUSEMOVE)
        DuiSystem::WriteLog(1, L"%s::OnDuiMessage:uID=%d, name=%s, msg=%d, wParam=%d, lParam=%d", L"CDuiHandlerMain",
                            uID, strName.GetString(), uMsg, static_cast<int>(wParam), static_cast<int>(lParam));

    // Recognised by its id alone, before any name is compared; lParam then carries a pointer to
    // the text of the second start.
    if (uID == 100) {
        OnHandOver(lParam);
        return 1;
    }
    // For this name uMsg holds the codes 1 to 4 declared above OnDuiMsgSkin, so it has to branch
    // off before the tests further down read uMsg as a DUIMSG value.
    if (strName == L"skin.wnd") return OnDuiMsgSkin(uID, strName, uMsg, wParam, lParam);
    if (strName == L"item_setting" && uMsg == DUIMSG_CLICK) return OpenSettingsDialog(m_pDlg);
    if (strName == L"item_aboutus" && uMsg == DUIMSG_CLICK)
        return OpenMenuDialog(L"dlg_aboutus", [](CDlgBase* pDlg) {
            auto* pHandler = new CDuiHandlerAboutUS;
            pHandler->SetDialog(pDlg);
            return pHandler;
        });
    if (strName == L"item_setup" && uMsg == DUIMSG_CLICK) {
        if (m_pUpgrade == nullptr) return 1;
        // The state is set before the check starts, so that a result the check reports is not
        // overwritten by "checking".
        m_pUpgrade->SetState(CDuiHandlerUpgrade::kChecking);
        m_pUpgrade->CheckManually();
        m_pUpgrade->BringDialogToFront();
        return 1;
    }
    if (strName == L"item_suggest" && uMsg == DUIMSG_CLICK)
        return OpenMenuDialog(L"dlg_suggest", [](CDlgBase* pDlg) {
            auto* pHandler = new CDuiHandlerSuggest;
            pHandler->SetDialog(pDlg);
            return pHandler;
        });
    if (strName == L"tray.icon" && uMsg == DUIMSG_PRESS) {
        DuiSystem::OpenDialogFromXml(L"dlg_login", nullptr, L"", TRUE);
        return 1;
    }
    if (strName == L"tabctrl.main" && uMsg == DUIMSG_PRESS) return OnMainTabSwitch();
    if (strName == L"edit-search" && (uMsg == DUIMSG_PRESS || uMsg == DUIMSG_KEYDOWN)) return OnDuiMsgSearch(uID, strName, uMsg, wParam, lParam);
    // Mouse moves that none of the tests above took end here, before the remaining name
    // comparisons.
    if (uMsg == DUIMSG_MOUSEMOVE) return 1;
    if (strName == L"button.back" && uMsg == DUIMSG_CLICK) return OnBack();
    if (strName == L"button.min1" && uMsg == DUIMSG_CLICK) {
        if (m_pDlg && m_pDlg->GetSafeHwnd()) m_pDlg->ShowWindow(SW_MINIMIZE);
        return 1;
    }
    if (strName == L"button.close1" && uMsg == DUIMSG_CLICK) {
        // Posted, not sent: this handler returns before the window acts on the request.
        if (m_pDlg && m_pDlg->GetSafeHwnd()) ::PostMessageW(m_pDlg->GetSafeHwnd(), WM_USER + 5, 2, 0);
        return 1;
    }
    if (uMsg == DUIMSG_LDOWN) {
        const int nNumber = _wtoi(strName);
        // Claims the press on the search pager's buttons, which are named "11" to "20". Comparing
        // the number's text with the name rejects names that merely start with digits: "12x"
        // parses as 12, but "12" differs from "12x".
        if (nNumber >= 11 && nNumber <= 20 && strName == CString(std::to_wstring(nNumber).c_str())) return 1;
    }
    return 0;
}

// The text of the second start goes to the trace and nowhere else; a null pointer counts as an
// empty text. The window is brought up in either case.
void CDuiHandlerMain::OnHandOver(LPARAM lParam)
{
    const auto* pMessage = reinterpret_cast<const DuiInstanceMessage*>(lParam);
    const CString strText = pMessage ? CString(pMessage->wszText) : CString();
    VX_TRACE(kMainSource, 700, "hand-over from a second start [%S]", strText.GetString());
    if (m_pDlg == nullptr || m_pDlg->GetSafeHwnd() == nullptr) return;
    // Whatever the second start sent, the user wanted this window: restore it and bring it up.
    HWND hWnd = m_pDlg->GetSafeHwnd();
    // Done for a minimised window only, since SW_SHOWNORMAL would also take a maximised one back
    // to its normal size.
    if (::IsIconic(hWnd)) ::ShowWindow(hWnd, SW_SHOWNORMAL);
    ::ShowWindow(hWnd, SW_SHOW);
    ::SetForegroundWindow(hWnd);
    ::BringWindowToTop(hWnd);
}

namespace {

const wchar_t kBackgroundKey[] = L"Software\\Vexanor\\DuiLoom\\Config";
// The parameters change with the code. A type query writes through wParam. A value query takes the
// kind in wParam and writes through lParam. A store takes the kind in wParam and the value, or a
// CString pointer for a file, in lParam. A mark takes its action in wParam.
enum : UINT { kSkinQueryType = 1, kSkinQueryValue = 2, kSkinStore = 3, kSkinMark = 4 };

}  // namespace

LRESULT CDuiHandlerMain::OnDuiMsgSkin(UINT, const CString&, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    const RegValueStore store(HKEY_CURRENT_USER);
    if (uMsg == kSkinQueryType) {
        *reinterpret_cast<DWORD*>(wParam) = store.ReadDword(HKEY_CURRENT_USER, kBackgroundKey, L"BkType", 0);
        return 1;
    }
    // The kind decides what lParam must point to: a DWORD for a resource or a colour, a CString
    // for a file. An unknown kind answers 0 and leaves the caller's variable untouched.
    if (uMsg == kSkinQueryValue) {
        if (wParam == DUI_BACKGROUND_RESOURCE) {
            *reinterpret_cast<DWORD*>(lParam) = store.ReadDword(HKEY_CURRENT_USER, kBackgroundKey, L"BkPicRes", 0);
        } else if (wParam == DUI_BACKGROUND_COLOR) {
            *reinterpret_cast<DWORD*>(lParam) = store.ReadDword(HKEY_CURRENT_USER, kBackgroundKey, L"BkColor", 0);
        } else if (wParam == DUI_BACKGROUND_FILE) {
            store.ReadString(*reinterpret_cast<CString*>(lParam), HKEY_CURRENT_USER, kBackgroundKey, L"BkPicFile", L"");
        } else {
            return 0;
        }
        return 1;
    }
    if (uMsg == kSkinMark) {
        // Beside the background values, so that a start that ends loading the picture leaves it set.
        if (wParam == DUI_BACKGROUND_MARK_QUERY) return store.ReadDword(HKEY_CURRENT_USER, kBackgroundKey, L"BkPicLoading", 0) != 0;
        // Of the remaining actions, DUI_BACKGROUND_MARK_SET stores 1 and any other value stores 0.
        store.WriteDword(HKEY_CURRENT_USER, kBackgroundKey, L"BkPicLoading", wParam == DUI_BACKGROUND_MARK_SET ? 1 : 0);
        return 1;
    }
    if (uMsg == kSkinStore) {
        // Besides the type, only the value belonging to that kind is written. The values of the
        // other kinds stay in the registry, so choosing a colour does not erase the stored file
        // path.
        store.WriteDword(HKEY_CURRENT_USER, kBackgroundKey, L"BkType", static_cast<DWORD>(wParam));
        if (wParam == DUI_BACKGROUND_RESOURCE)
            store.WriteDword(HKEY_CURRENT_USER, kBackgroundKey, L"BkPicRes", static_cast<DWORD>(lParam));
        else if (wParam == DUI_BACKGROUND_COLOR)
            store.WriteDword(HKEY_CURRENT_USER, kBackgroundKey, L"BkColor", static_cast<DWORD>(lParam));
        else if (wParam == DUI_BACKGROUND_FILE)
            store.WriteString(HKEY_CURRENT_USER, kBackgroundKey, L"BkPicFile", reinterpret_cast<const CString*>(lParam)->GetString());
        return 1;
    }
    return 0;
}

LRESULT CDuiHandlerMain::OpenMenuDialog(const wchar_t* lpszDialog, const HandlerMaker& makeHandler)
{
    return RunModalDialog(lpszDialog, m_pDlg, makeHandler);
}

// Relies on the main handler being the first one registered with the system. If another kind of
// handler stands at position 0 the cast gives null, so callers have to check the answer, as they
// must when there is no system yet.
CDuiHandlerMain* CDuiHandlerMain::Find()
{
    DuiSystem* pSystem = DuiSystem::GetInstance();
    return pSystem ? dynamic_cast<CDuiHandlerMain*>(pSystem->GetDuiHandlerAt(0)) : nullptr;
}

// Blocks in DoModal until the user closes the dialog, and then answers 1 whatever the outcome was.
// 0 means that there was no system or that the dialog could not be made. makeHandler may return
// null; the dialog then runs without a handler.
LRESULT CDuiHandlerMain::RunModalDialog(const wchar_t* lpszDialog, CDlgBase* pOwner, const HandlerMaker& makeHandler)
{
    DuiSystem* pSystem = DuiSystem::GetInstance();
    if (pSystem == nullptr) return 0;
    CDlgBase* pDlg = DuiSystem::CreateDialogFromXml(lpszDialog, pOwner, L"", TRUE, 0, TRUE);
    if (pDlg == nullptr) return 0;
    CDuiHandler* pHandler = makeHandler(pDlg);
    if (pHandler != nullptr) DuiSystem::BindDuiHandler(pDlg, pHandler, L"", FALSE);
    pDlg->DoModal();
    // The handler goes before its dialog, so no broadcast ever reaches a deleted dialog.
    if (pHandler != nullptr) pSystem->RemoveDuiHandler(pHandler);
    pSystem->RemoveDuiDialog(pDlg);
    return 1;
}

void CDuiHandlerMain::OnTimer(UINT uTimerID, const CString&)
{
    if (uTimerID != m_uTimerID || m_uTimerID == 0) return;
    // The ticks go on until the home page is ready, and InitTreasuryThread appends to the strip,
    // so a second run would list the categories twice. This test keeps it to one run.
    if ((SoftLib::GetReadyFlags() & kReadyLists) && !AreCategoryTabsBuilt()) {
        m_uFlags |= 1;
        RefreshListPages();
        InitTreasuryThread(m_pDlg);
    }
    if (SoftLib::GetReadyFlags() & kReadyHome) {
        // Removed and cleared before the refresh and the navigation, so a tick that arrives during
        // either is turned away by the test at the top.
        DuiSystem::RemoveMainWindowTimer(m_uTimerID);
        m_uTimerID = 0;
        RefreshListPages();
        NavigateHome(m_pDlg);
    }
}

void CDuiHandlerMain::RefreshListPages()
{
    // UpdatePageInstance is null while there is no updates page, for instance when OnInit returned
    // before binding the pages.
    if (UpdatePageInstance != nullptr) UpdatePageInstance->RefreshUpdateList();
    if (UninstallPageInstance != nullptr) UninstallPageInstance->RefreshUninstallPage();
}

// Despite its name it starts no thread: it runs inside OnTimer's call and changes the controls
// directly. It appends one tab per category, then selects the first and has the library page load
// its list.
void InitTreasuryThread(CDlgBase* pDlg)
{
    auto list = std::make_unique<SoftCategoryList>();
    *list = SoftCategoryList{};
    // After a failure the list is emptied again, so nothing half filled is read. The count is then
    // 0, the loop adds no tab, and the rest still runs on whatever the strip holds.
    if (!SoftLib::GetCategoryList(1, 0, 0, list.get())) {
        VX_WARN(kMainSource, 52, "InitTreasuryThread[%S]", L"获取标题失败!");
        *list = SoftCategoryList{};
    }
    if (pDlg == nullptr) return;
    auto* pTabs = dynamic_cast<CDuiTabCtrl*>(pDlg->GetControl(L"tabctrl.controls"));
    if (pTabs == nullptr) return;
    const int nCount = static_cast<int>(list->count < kSoftPageCapacity ? list->count : kSoftPageCapacity);
    for (int i = 0; i < nCount; ++i) {
        const SoftCategory& category = list->entries[i];
        // If no tab was added, the last one belongs to something else, so the category is skipped
        // instead of overwriting it.
        if (!pTabs->LoadTabsFromXml(L"tab_ext_treasury")) continue;
        // The tab just appended, whatever the strip held before.
        TabItem* pTab = pTabs->GetTab(pTabs->GetTabCount() - 1);
        if (pTab == nullptr || pTab->pPage == nullptr) continue;
        // One element more than is copied, and zeroed: wcsncpy adds no terminator when the source
        // fills all 64 characters, and the last zero then ends the name.
        wchar_t name[65] = {};
        wcsncpy(name, category.name, 64);
        pTab->strTitle = CategoryNameToText(name);
        pTab->nImageIndex = 0;
        pTab->nData1 = category.categoryId;
        pTab->nData2 = category.softCount;
        pTab->nData3 = category.secondCount;
    }
    pTabs->LayoutTabs();
    CategoryStrip::ShowPage(*pTabs, 0);
    pTabs->SelectTab(0);
    // The strip starts with tab 0 selected, so selecting it again reports nothing: the library
    // page is told itself and shows the first category.
    CControlBase* pPage = pDlg->GetControl(L"tab.treasury");
    if (auto* pTreasury = pPage ? dynamic_cast<CDuiHandlerDuiTreasury*>(pPage->GetDuiHandler()) : nullptr)
        pTreasury->RefreshSoftList();
}

// ---- Search from the search box ----------------------------------------------------------------

LRESULT CDuiHandlerMain::OnDuiMsgSearch(UINT, const CString&, UINT uMsg, WPARAM wParam, LPARAM)
{
    auto* pMainTabs = dynamic_cast<CDuiTabCtrl*>(DialogControl(L"tabctrl.main"));
    auto* pEdit = dynamic_cast<CDuiEditBase*>(DialogControl(L"edit-search"));
    if (pMainTabs == nullptr || pEdit == nullptr) return 1;
    // A press searches at once, while a key searches only if it is Return and the box has the
    // focus. Any other key is answered 0, as not handled.
    if (uMsg == DUIMSG_KEYDOWN && (wParam != VK_RETURN || !pEdit->HasFocus())) return 0;
    const CString strKeyword = pEdit->GetCurrentText();
    const SoftQuery query = CSoftListRows::MakeQuery(2, 0, 0, 0, strKeyword);
    std::unique_ptr<SoftPage> page = CSoftListRows::NewPage();
    // The query runs before anything on screen changes, so a failed search leaves the user on the
    // page and the results they had.
    if (!SoftLib::QuerySoftList(&query, page.get())) return 1;
    pMainTabs->SelectTab(6);
    CControlBase* pPage = DialogControl(L"tab.search");
    auto* pSearch = pPage ? dynamic_cast<CDuiHandlerSearch*>(pPage->GetDuiHandler()) : nullptr;
    // The total counts the matches over all result pages and sizes the pager; the rows filled in
    // below are those of the first page.
    if (pSearch) pSearch->ShowResultLine(page->total, strKeyword, CDuiHandlerSearch::kSearchBoxMark);
    ShowSearchPager(page->total);
    auto* pGrid = dynamic_cast<CDuiGridCtrl*>(DialogControl(L"gridctrl.search"));
    if (pGrid == nullptr) return 1;
    // The grid keeps the whole keyword: the page's own loads read it back.
    pGrid->SetTitle(strKeyword);
    if (pSearch) pSearch->FillRows(*pGrid, *page);
    if (pSearch) pSearch->MarkShownPage(1);
    pGrid->UpdateControl(FALSE, FALSE);
    return 1;
}

// Button names are the page number plus 10. With 3 pages, "11" to "13" show the titles 1 to 3 and
// "14" to "20" are hidden; page-down appears from the eleventh page on. Page-up is hidden because
// a new search starts at page 1.
void CDuiHandlerMain::ShowSearchPager(unsigned int uTotal)
{
    // An empty list has no page to show: no pager at all.
    const int nPages = uTotal == 0 ? 0 : CSoftListRows::PageCount(uTotal);
    ShowControl(DialogControl(L"soft.pageupSearch"), FALSE);
    for (int i = 1; i <= 10; ++i) {
        CString strName;
        strName.Format(L"%d", i + 10);
        auto* pButton = dynamic_cast<CControlBaseFont*>(DialogControl(strName));
        if (pButton == nullptr) continue;
        CString strTitle;
        strTitle.Format(L"%d", i);
        // A button past the last page keeps its own name as title while hidden.
        pButton->SetTitle(i <= nPages ? strTitle : strName);
        ShowControl(pButton, i <= nPages);
    }
    ShowControl(DialogControl(L"soft.pagedownSearch"), nPages > 10);
}

void CDuiHandlerMain::NavigateHome(CDlgBase* pDlg)
{
    // Without the home tab, the view's name could lead to another page's web view, and the root
    // would be loaded there.
    if (pDlg == nullptr || pDlg->GetControl(L"tab.home") == nullptr) return;
    auto* pView = dynamic_cast<CDuiWkeView*>(pDlg->GetControl(L"webkit_soft"));
    if (pView == nullptr) return;
    pView->LoadUrl(GetContentServerRoot());
    pView->SetCacheValid(TRUE, 0);
}

// CurrentMainPage gets a fixed number per tab, and pages compare with it: the updates page's tick
// goes on to its list only while it is 4. The number is set before the page is looked up, so it
// has changed even when 0 is answered.
LRESULT CDuiHandlerMain::OnMainTabSwitch()
{
    auto* pMainTabs = dynamic_cast<CDuiTabCtrl*>(DialogControl(L"tabctrl.main"));
    if (pMainTabs == nullptr) return 0;
    pMainTabs->UpdateControl(TRUE, FALSE);
    TabItem* pTab = pMainTabs->GetTab(pMainTabs->GetSelectedTab());
    if (pTab == nullptr) return 0;
    const CString strTab = pTab->strName;
    CControlBase* pBack = DialogControl(L"button.back");
    auto setBack = [pBack](BOOL bDisable) {
        if (pBack) pBack->SetDisable(bDisable);
    };

    if (strTab == L"tab.home") {
        CurrentMainPage = 1;
        WheelTargetWebView = HomeWebView();
        // Back is usable here only while a page below the root is open.
        setBack(!HomeShowsOpenedPage());
    } else if (strTab == L"tab.treasury") {
        CurrentMainPage = 2;
        CControlBase* pPage = DialogControl(L"tab.treasury");
        if (pPage == nullptr) return 0;
        AimWheelAtPage(pPage, TreasuryWebPageOpen);
        if (auto* pTreasury = dynamic_cast<CDuiHandlerDuiTreasury*>(pPage->GetDuiHandler())) pTreasury->RefreshSoftList();
    } else if (strTab == L"tab.uninstall") {
        WheelTargetWebView = nullptr;
        CurrentMainPage = 3;
        setBack(TRUE);
        if (DialogControl(L"tabctrl.uninstall") == nullptr) return 0;
        if (UninstallPageInstance != nullptr) UninstallPageInstance->FollowInstalledState();
    } else if (strTab == L"tab.update") {
        CurrentMainPage = 4;
        setBack(TRUE);
        CControlBase* pPage = DialogControl(L"tab.update");
        if (pPage == nullptr) return 0;
        AimWheelAtPage(pPage, UpdateWebPageOpen);
        // The updates page's own tick leaves the list alone while another page is shown, so the
        // list is rebuilt on arrival.
        if (auto* pUpdate = dynamic_cast<CDuiHandlerDuiUpdate*>(pPage->GetDuiHandler())) pUpdate->RefreshUpdateList();
    } else if (strTab == L"tab.download") {
        CurrentMainPage = 5;
        setBack(TRUE);
        CControlBase* pPage = DialogControl(L"tab.download");
        if (pPage == nullptr) return 0;
        if (auto* pDownload = dynamic_cast<CDuiHandlerDuiDownload*>(pPage->GetDuiHandler())) pDownload->RefreshDownloadList();
        // Cleared directly, or the view of the page just left would keep receiving the wheel.
        WheelTargetWebView = nullptr;
    } else if (strTab == L"tab.search") {
        CurrentMainPage = 6;
        CControlBase* pPage = DialogControl(L"tab.search");
        if (pPage == nullptr) return 0;
        AimWheelAtPage(pPage, SearchWebPageOpen);
    }
    return 1;
}

// On the home page, back means a return to the root, not one step in the history. On the library,
// updates and search pages it closes the content page opened over the list. On other tabs it does
// nothing and answers 1.
LRESULT CDuiHandlerMain::OnBack()
{
    DuiSystem* pSystem = DuiSystem::GetInstance();
    if (pSystem == nullptr || pSystem->GetDuiHandlerAt(0) == nullptr) return 0;
    VX_TRACE(kMainSource, 811, "%S", L"***********************begin");
    auto* pMainTabs = dynamic_cast<CDuiTabCtrl*>(DialogControl(L"tabctrl.main"));
    TabItem* pTab = pMainTabs ? pMainTabs->GetTab(pMainTabs->GetSelectedTab()) : nullptr;
    if (pTab == nullptr) return 1;
    const CString strTab = pTab->strName;
    if (strTab == L"tab.home") {
        if (CDuiWkeView* pView = HomeWebView()) pView->LoadUrl(GetContentServerRoot());
        SetBackDisabled(1);
    } else if (strTab == L"tab.treasury" || strTab == L"tab.update" || strTab == L"tab.search") {
        CControlBase* pPage = DialogControl(strTab);
        if (pPage == nullptr) return 0;
        if (CDuiWkeView* pView = PageWebView(pPage)) {
            // The view is emptied and hidden but kept for the next content page. Control and
            // native window are hidden separately, the reverse of what ShowSoftPageUnderCursor
            // does to open them.
            pView->LoadUrl(L"");
            pView->StopLoading();
            pView->SetVisible(FALSE);
            pView->ShowNativeWindow(FALSE);
            int& nOpen = strTab == L"tab.treasury" ? TreasuryWebPageOpen
                         : strTab == L"tab.update" ? UpdateWebPageOpen
                                                    : SearchWebPageOpen;
            // Left at 1, the flag would make AimWheelAtPage send the wheel to the hidden view on
            // the next visit to the tab.
            nOpen = 0;
            WheelTargetWebView = nullptr;
            SetBackDisabled(1);
        }
    }
    VX_TRACE(kMainSource, 891, "%S", L"***********************end");
    return 1;
}

// A count of 0 empties and disables the badge, 1 to 99 appear as numbers, and from 100 on dots
// take their place. The second parameter is not used.
BOOL CDuiHandlerMain::SetUpdateCount(int nCount, int)
{
    auto* pBadge = dynamic_cast<CControlBaseFont*>(DialogControl(L"button.point"));
    if (pBadge == nullptr) return 0;
    CString strTitle;
    if (nCount >= 100)
        strTitle = L". . .";
    else if (nCount != 0)
        strTitle.Format(L"%d", nCount);
    pBadge->SetTitle(strTitle);
    pBadge->SetDisable(nCount == 0);
    return 1;
}

BOOL CDuiHandlerMain::SetDownloadCount(int nCount)
{
    auto* pMainTabs = dynamic_cast<CDuiTabCtrl*>(DialogControl(L"tabctrl.main"));
    auto* pBadge = dynamic_cast<CControlBaseFont*>(DialogControl(L"button.downcount"));
    if (pMainTabs == nullptr || pBadge == nullptr) return 0;
    // Asked on every tick of the downloads page: the same count repaints nothing.
    if (nCount == m_nShownDownloadCount) return 1;
    // Stored only once both controls are found, so a call made before they exist does not count as
    // shown and the next one still draws.
    m_nShownDownloadCount = nCount;
    if (nCount == 0) {
        pMainTabs->SetTabImage(L"tab.download", L"skins\\Vexanor\\icon\\qeld_ico_17.png");
        pBadge->SetTitle(L"");
        pBadge->SetDisable(TRUE);
    } else {
        pMainTabs->SetTabImage(L"tab.download", L"skins\\Vexanor\\icon\\qeld_ico_18.png");
        CString strTitle;
        strTitle.Format(L"%d", nCount);
        pBadge->SetTitle(strTitle);
        pBadge->SetDisable(FALSE);
    }
    pMainTabs->UpdateControl(TRUE, FALSE);
    return 1;
}

// Exactly 1 disables the button; any other value enables it.
void CDuiHandlerMain::SetBackDisabled(int n)
{
    if (CControlBase* pBack = DialogControl(L"button.back")) pBack->SetDisable(n == 1);
}

BOOL CDuiHandlerMain::HomeShowsOpenedPage() const
{
    CDuiWkeView* pView = HomeWebView();
    if (pView == nullptr) return FALSE;
    // The loading page and the root itself are where the home page starts; a page below the
    // root is one the user opened from it.
    const CString strRoot = GetContentServerRoot();
    const CString strUrl = pView->GetUrl();
    // The length test leaves out the root itself. With a root of 20 characters, a URL of 20
    // answers FALSE, and one of 28 that starts with the same 20 in any letter case answers TRUE.
    // The local loading page fails the prefix test.
    return strUrl.GetLength() > strRoot.GetLength() && strUrl.Left(strRoot.GetLength()).CompareNoCase(strRoot) == 0;
}

// The home view may report a new URL while another page is shown. The back button is shared, so it
// is left alone then; OnMainTabSwitch works out its state when the user returns.
void CDuiHandlerMain::ShowHomeBack()
{
    if (CurrentMainPage == 1) SetBackDisabled(HomeShowsOpenedPage() ? 0 : 1);
}
