/*
 * Shows the software library as category tabs, each holding a grid of rows queried by category,
 * sort mode and page. Presses and button-downs arrive in OnDuiMessage; a tab change, a new sort or
 * a page number all end in BuildRows, which queries the library and refills the grid. m_views
 * keeps the sort and page of each category under the tab's nData1, and has to be updated before
 * the paging bar is drawn from it. m_bBusy keeps these three list paths from running inside one
 * another. A 500 ms timer hands over finished downloads and, while this page is shown, updates the
 * row buttons.
 */
#include "DuiHandlerDuiTreasury.h"

#include "AppGlobals.h"
#include "AppLog.h"
#include "AppPaths.h"
#include "CategoryStrip.h"
#include "DlgBase.h"
#include "DownManager.h"
#include "DownloadFolder.h"
#include "DuiComboBox.h"
#include "DuiGridCtrl.h"
#include "DuiHandlerMain.h"
#include "DuiSystem.h"
#include "DuiTabCtrl.h"
#include "DuiText.h"
#include "DuiWkeView.h"
#include "SoftListRows.h"

#include <vector>

namespace {

const char kTreasurySource[] = "DuiHandlerDuiTreasury";

}  // namespace

CDuiHandlerDuiTreasury::CDuiHandlerDuiTreasury()
    : m_actions(CSoftRowActions::LibraryStyle(&CDuiHandlerDuiTreasury::OnInstallDone)),
      m_pages(*this, 1, L"soft.pageup", L"soft.pagedown")
{
}

int __stdcall CDuiHandlerDuiTreasury::OnInstallDone(void*, int) { return 0; }

void CDuiHandlerDuiTreasury::OnInit()
{
    // A repeated OnInit keeps the timer it already has, so ticks are not doubled.
    if (m_uTimerID == 0) m_uTimerID = DuiSystem::AddMainWindowTimer(500, L"", TRUE);
    if (CControlBase* pUp = GetControl(L"button.pageup")) pUp->SetDisable(TRUE);
    // Until a category is shown there is nothing to page through.
    ShowControl(GetControl(L"soft.pageup"), FALSE);
    ShowControl(GetControl(L"soft.pagedown"), FALSE);
}

LRESULT CDuiHandlerDuiTreasury::OnDuiMessage(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam,
                                             LPARAM lParam)
{
    // A non-zero answer from the base class ends the handling here, before the log and the names
    // below.
    if (LRESULT answer = CDuiHandler::OnDuiMessage(uID, strName, uMsg, wParam, lParam)) return answer;
    if (uMsg != DUIMSG_MOUSEMOVE)
        DuiSystem::WriteLog(1, L"%s::OnDuiMessage:uID=%d, name=%s, msg=%d, wParam=%d, lParam=%d",
                            L"CDuiHandlerDuiTreasury", uID, strName.GetString(), uMsg, static_cast<int>(wParam),
                            static_cast<int>(lParam));
    if (uMsg == DUIMSG_PRESS) {
        if (strName == L"combobox.sort") return OnDuiMsgSort();
        if (CSoftRowActions::IsActionName(strName)) {
            // The result is dropped: a press on a row button counts as handled even when its
            // action fails.
            m_actions.RunAction(strName, GetCurrentGrid());
            return 1;
        }
        if (strName == L"tabctrl.controls") {
            RefreshSoftList();
            return 1;
        }
        if (strName == L"gridctrl_treasury") return OnDuiMsgGridClick();
        return 0;
    }
    if (uMsg != DUIMSG_LDOWN) return 0;
    if (strName == L"button.pagedown") return OnDuiMsgTabsPageDown();
    if (strName == L"button.pageup") return OnDuiMsgTabsPageUp();
    if (strName == L"soft.pagedown") return OnDuiMsgPageDown();
    if (strName == L"soft.pageup") return OnDuiMsgPageUp();
    if (m_pages.IndexOf(strName) >= 0) return ShowPage(strName);
    return 0;
}

// ---- Lists -----------------------------------------------------------------------------------

CDuiGridCtrl* CDuiHandlerDuiTreasury::FindGridCtrl(CControlBase* pPage)
{
    if (pPage == nullptr) return nullptr;
    // Looks at direct children only, and the first grid found wins.
    for (CControlBase* pChild : pPage->GetControls())
        if (pChild != nullptr && pChild->IsClass(CDuiGridCtrl::GetControlTag())) return dynamic_cast<CDuiGridCtrl*>(pChild);
    return nullptr;
}

TabItem* CDuiHandlerDuiTreasury::SelectedCategory()
{
    auto* pTabs = dynamic_cast<CDuiTabCtrl*>(GetControl(L"tabctrl.controls"));
    return pTabs ? pTabs->GetTab(pTabs->GetSelectedTab()) : nullptr;
}

CDuiGridCtrl* CDuiHandlerDuiTreasury::GetCurrentGrid()
{
    TabItem* pTab = SelectedCategory();
    return pTab ? FindGridCtrl(pTab->pPage) : nullptr;
}

void CDuiHandlerDuiTreasury::ShowDescription(const TabItem& tab)
{
    if (auto* pDescribe = dynamic_cast<CDuiText*>(GetControl(L"describe"))) {
        CString strTitle;
        // With nData2 = 120 the text is the category's title followed by "共120款软件", and the same
        // "120" is passed below as the text to mark.
        strTitle.Format(L"%s%s%d%s", tab.strTitle.GetString(), L"共", tab.nData2, L"款软件");
        pDescribe->SetTitle(strTitle);
        CString strCount;
        strCount.Format(L"%d", tab.nData2);
        pDescribe->SetMarkText(strCount, Gdiplus::Color(CSoftListRows::kCountMark), 0);
    }
    // Stands outside the test above, so the paging bar follows the category even when the
    // description control is missing.
    UpdatePagingBar(tab);
}

int CDuiHandlerDuiTreasury::FirstState(int nSoftId, const CString& strInstallerPath, Build build) const
{
    // An installer already on disk outranks the library's status. Without one, a page build asks
    // the library at once, while the other builds take FirstSetupSoft as a starting state that
    // RefreshRows goes over at the end of BuildRows.
    if (CSoftRowActions::InstallerPresent(strInstallerPath)) return FirstSetup;
    return build == Build::Page ? SoftLib::GetSoftStatus(nSoftId) : FirstSetupSoft;
}

// nOffset counts rows from zero across the whole category, not pages. The caller sets m_nSortMode
// first, because the query reads it from there.
void CDuiHandlerDuiTreasury::BuildRows(CDuiGridCtrl& grid, const TabItem& tab, int nOffset, Build build)
{
    const SoftQuery query = CSoftListRows::MakeQuery(1, nOffset, tab.nData1, m_nSortMode, L"");
    std::unique_ptr<SoftPage> page = CSoftListRows::NewPage();
    if (!SoftLib::QuerySoftList(&query, page.get())) {
        // A failed query goes on with an emptied page, so the old rows are still cleared and no
        // partly filled entries are shown.
        VX_WARN(kTreasurySource, 392, "%S", L"获取软件信息失败");
        *page = SoftPage{};
    }
    // Taken after the query, so the traced time covers only clearing, filling and refreshing the
    // grid.
    const DWORD dwStart = ::GetTickCount();
    grid.ClearRows();
    // Asked once for the whole build; every installer path below uses the same folder.
    const CString strFolder = GetDownloadPath();
    const int nRows = CSoftListRows::RowsOf(*page);
    // Every row first, then the controls they host: a grid already hosting controls takes
    // each new row more slowly, and the rows come out the same either way.
    std::vector<int> rows(static_cast<size_t>(nRows), -1);
    for (int i = 0; i < nRows; ++i) rows[i] = CSoftListRows::AppendRowCells(grid, i, page->entries[i]);
    for (int i = 0; i < nRows; ++i) {
        const SoftInfo& info = page->entries[i];
        const int nRow = rows[i];
        // A negative index marks a row that could not be appended; it gets no controls, and the
        // other rows still match their entries through i.
        if (nRow < 0) continue;
        CSoftListRows::FinishRow(grid, nRow, info, ScorePictures::Stars);
        const CString strInstaller =
            CSoftRowActions::InstallerPath(strFolder, CSoftRowActions::InstallerFileName(info.downloadUrl));
        // A page button shows the state at once; a new list's cells follow the rows' states below.
        const BOOL bPage = build == Build::Page;
        m_actions.AddCell(grid, nRow, FirstState(info.softId, strInstaller, build), bPage, bPage ? L"" : L"1");
    }
    // Page cells already carry the library's status from FirstState, so this build ends without
    // the RefreshRows pass.
    if (build == Build::Page) {
        grid.UpdateControl(TRUE, FALSE);
        return;
    }
    // The timer's pass over the rows, at once: left to the first tick, a new list showed rows
    // without buttons for up to half a second.
    m_actions.RefreshRows(&grid);
    grid.UpdateControl(FALSE, FALSE);
    VX_TRACE(kTreasurySource, 446, "%S Time[%d]", L"绘制图片", static_cast<int>(::GetTickCount() - dwStart));
}

void CDuiHandlerDuiTreasury::RefreshSoftList()
{
    if (m_bBusy) return;
    TabItem* pTab = SelectedCategory();
    CDuiGridCtrl* pGrid = pTab ? FindGridCtrl(pTab->pPage) : nullptr;
    if (pGrid == nullptr) return;
    // Set only after the null checks: a return between here and the reset would leave it TRUE and
    // block RefreshSoftList, ChangeSort and ShowPage.
    m_bBusy = TRUE;
    // A category keeps its rows when the user comes back to it, and with them the order and
    // the page they were built in: the sort box and the paging bar show those again.
    auto view = m_views.find(pTab->nData1);
    // Say category A was left at sort 2, page 3, and B was then sorted by 1. Returning to A finds
    // its rows and its view {2, 3}, so m_nSortMode goes back to 2 and the bar to page 3. A
    // category opened for the first time takes the current sort and page 1.
    if (pGrid->GetRowCount() == 0 || view == m_views.end())
        m_views[pTab->nData1] = ListView{m_nSortMode, 1};
    else
        m_nSortMode = view->second.nSort;
    ShowSortMode(m_nSortMode);
    ShowDescription(*pTab);
    // Only an empty grid is queried, so a category whose query failed or gave no rows is asked
    // again the next time it is selected.
    if (pGrid->GetRowCount() == 0) {
        // OnDuiMessage recognises row clicks by this name. The category grids share it, and
        // GetCurrentGrid tells which one is meant.
        pGrid->SetName(L"gridctrl_treasury");
        BuildRows(*pGrid, *pTab, 0, Build::Refresh);
    }
    m_bBusy = FALSE;
}

void CDuiHandlerDuiTreasury::ChangeSort()
{
    if (m_bBusy) return;
    TabItem* pTab = SelectedCategory();
    CDuiGridCtrl* pGrid = pTab ? FindGridCtrl(pTab->pPage) : nullptr;
    if (pGrid == nullptr) return;
    m_bBusy = TRUE;
    // A new order starts again at page 1. This is stored before ShowDescription, whose paging bar
    // reads the page from m_views.
    m_views[pTab->nData1] = ListView{m_nSortMode, 1};
    ShowDescription(*pTab);
    BuildRows(*pGrid, *pTab, 0, Build::Sort);
    m_bBusy = FALSE;
}

LRESULT CDuiHandlerDuiTreasury::ShowPage(const CString& strButton)
{
    auto* pButton = dynamic_cast<CControlBaseFont*>(GetControl(strButton));
    if (pButton == nullptr) return 0;
    // The page number is the button's own title; _wtoi gives 0 for text that is not a number,
    // which the test below turns away.
    const int nPage = _wtoi(pButton->GetTitle());
    TabItem* pTab = SelectedCategory();
    CDuiGridCtrl* pGrid = pTab ? FindGridCtrl(pTab->pPage) : nullptr;
    // A title without a page number would ask for rows before the first.
    if (pGrid == nullptr || nPage < 1 || m_bBusy) return 1;
    m_bBusy = TRUE;
    pGrid->EnsureVisible(0, TRUE);
    // Page 1 starts at offset 0 and page 3 at 2 * kRowsPerPage.
    BuildRows(*pGrid, *pTab, (nPage - 1) * CSoftListRows::kRowsPerPage, Build::Page);
    m_views[pTab->nData1] = ListView{m_nSortMode, nPage};
    m_pages.SetCurrentPage(nPage);
    m_bBusy = FALSE;
    return 1;
}

LRESULT CDuiHandlerDuiTreasury::OnDuiMsgSort()
{
    auto* pSort = dynamic_cast<CDuiComboBox*>(GetControl(L"combobox.sort"));
    if (pSort == nullptr) return 1;
    const CString strValue = pSort->GetValue();
    // Any value other than "1" or "2", an empty one included, selects mode 4.
    m_nSortMode = strValue == L"1" ? 1 : strValue == L"2" ? 2 : 4;
    ChangeSort();
    return 1;
}

// ---- Paging ----------------------------------------------------------------------------------

void CDuiHandlerDuiTreasury::UpdatePagingBar(const TabItem& tab)
{
    auto view = m_views.find(tab.nData1);
    // A category without a stored view counts as being on page 1.
    const int nPage = view != m_views.end() ? view->second.nPage : 1;
    m_pages.SetCurrentPage(nPage);
    m_pages.ShowBlockOf(static_cast<unsigned int>(tab.nData2), nPage);
}

void CDuiHandlerDuiTreasury::ShowSortMode(int nSort)
{
    auto* pSort = dynamic_cast<CDuiComboBox*>(GetControl(L"combobox.sort"));
    if (pSort == nullptr) return;
    CString strValue;
    strValue.Format(L"%d", nSort);
    if (pSort->GetValue() != strValue) pSort->SetValue(strValue);
}

LRESULT CDuiHandlerDuiTreasury::OnDuiMsgPageDown()
{
    // BuildRows is not called here; the rows wait until a page number is pressed and ShowPage
    // runs.
    if (const TabItem* pTab = SelectedCategory()) m_pages.ShowNextBlock(pTab->nData2);
    return 1;
}

LRESULT CDuiHandlerDuiTreasury::OnDuiMsgPageUp() { return m_pages.ShowPreviousBlock() ? 1 : 0; }

LRESULT CDuiHandlerDuiTreasury::OnDuiMsgTabsPageDown()
{
    return CategoryStrip::TurnPage(*this, L"tabctrl.controls", TRUE, FALSE) ? 1 : 0;
}

LRESULT CDuiHandlerDuiTreasury::OnDuiMsgTabsPageUp()
{
    return CategoryStrip::TurnPage(*this, L"tabctrl.controls", FALSE, FALSE) ? 1 : 0;
}

// ---- Content page ----------------------------------------------------------------------------

LRESULT CDuiHandlerDuiTreasury::OnDuiMsgGridClick()
{
    CDuiHandlerMain* pMain = CDuiHandlerMain::Find();
    auto* pView = dynamic_cast<CDuiWkeView*>(GetControl(L"webkit_soft"));
    CDuiGridCtrl* pGrid = GetCurrentGrid();
    // The message does not say which row was pressed, so the row under the mouse is taken.
    GridRow* pRow = pGrid ? pGrid->GetRowInfo(pGrid->GetHoverRow()) : nullptr;
    if (pMain == nullptr || pView == nullptr || pRow == nullptr || m_pDlg == nullptr) return 0;
    // Copied so that the row's data stays usable whatever the calls below do to the grid.
    const GridRow row = *pRow;
    CPoint point;
    ::GetCursorPos(&point);
    ::ScreenToClient(m_pDlg->GetSafeHwnd(), &point);
    // A non-zero hit means the cursor is on an item inside the row, so the press is answered
    // without opening the content page.
    if (pGrid->HitTestRowItem(point, row) != 0) return 1;
    CString strUrl;
    pView->LoadUrl(GetSoftPageUrl(strUrl, row.nSoftId));
    pView->SetVisible(TRUE);
    pView->ShowNativeWindow(TRUE);
    m_nWebPageOpen = 1;
    // These globals tell code outside this class that the content page is open and which view is
    // the wheel's target.
    WheelTargetWebView = pView;
    TreasuryWebPageOpen = 1;
    pMain->SetBackDisabled(0);
    return 1;
}

// ---- Timer -----------------------------------------------------------------------------------

void CDuiHandlerDuiTreasury::OnTimer(UINT uTimerID, const CString&)
{
    // Finished downloads are handed to the library on every tick, whatever page is shown.
    theDownManager.PollFinished();
    // The row work below runs only while main page 2 is shown. The zero test keeps an event with
    // id 0 from matching a timer that was not created.
    if (CurrentMainPage != 2 || uTimerID != m_uTimerID || m_uTimerID == 0) return;
    CDuiHandlerMain* pMain = CDuiHandlerMain::Find();
    if (pMain == nullptr) return;
    // Back follows the web view on each such tick: enabled while the view is visible, disabled
    // once it is hidden, whoever hid it.
    if (CControlBase* pView = GetControl(L"webkit_soft")) pMain->SetBackDisabled(pView->IsControlVisible() ? 0 : 1);
    m_actions.RefreshRows(GetCurrentGrid());
}
