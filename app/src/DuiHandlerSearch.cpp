/*
 * Serves the search results page: it loads result pages, moves the block of page numbers and opens
 * a result's web page over the list. The keyword lives in the title of "gridctrl.search"; paging
 * and the empty note read it there, so it has to be set before rows are filled. A page load runs
 * one query, hands the answer to ShowResultLine and FillRows and then marks the page's button. The
 * timer started in OnInit keeps the back arrow and the rows' action cells current while this page
 * is the main one.
 */
#include "DuiHandlerSearch.h"

#include <memory>

#include "AppGlobals.h"
#include "AppPaths.h"
#include "DlgBase.h"
#include "DownloadFolder.h"
#include "DuiGridCtrl.h"
#include "DuiHandlerMain.h"
#include "DuiSystem.h"
#include "DuiText.h"
#include "DuiWkeView.h"
#include "SoftListRows.h"

CDuiHandlerSearch::CDuiHandlerSearch()
    : m_actions(CSoftRowActions::SearchStyle()), m_pages(*this, 11, L"soft.pageupSearch", L"soft.pagedownSearch")
{
}

void CDuiHandlerSearch::OnInit()
{
    // The zero test keeps a repeated OnInit from adding a second timer. OnTimer later recognises
    // its own ticks by this id.
    if (m_uTimerID == 0) m_uTimerID = DuiSystem::AddMainWindowTimer(500, L"", TRUE);
    // Nothing to page through before the first search.
    for (int i = 0; i < CPageButtons::kButtons; ++i) ShowControl(GetControl(m_pages.ButtonName(i)), FALSE);
    ShowControl(GetControl(L"soft.pageupSearch"), FALSE);
    ShowControl(GetControl(L"soft.pagedownSearch"), FALSE);
    ShowControl(GetControl(L"search.empty"), FALSE);
}

LRESULT CDuiHandlerSearch::OnDuiMessage(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // The base handler goes first; a nonzero answer from it ends the message here, before logging
    // or any action of this page.
    if (LRESULT answer = CDuiHandler::OnDuiMessage(uID, strName, uMsg, wParam, lParam)) return answer;
    if (uMsg != DUIMSG_MOUSEMOVE)
        DuiSystem::WriteLog(1, L"%s::OnDuiMessage:uID=%d, name=%s, msg=%d, wParam=%d, lParam=%d", L"CDuiHandlerSearch",
                            uID, strName.GetString(), uMsg, static_cast<int>(wParam), static_cast<int>(lParam));
    if (uMsg == DUIMSG_PRESS) {
        if (CSoftRowActions::IsActionName(strName)) {
            const BOOL bFound = m_actions.RunAction(strName, dynamic_cast<CDuiGridCtrl*>(GetControl(L"gridctrl.search")));
            // Only "Setup" and "UpdateSoft" can answer 0, when RunAction returns false; the other
            // action names count as handled either way.
            return bFound || (strName != L"Setup" && strName != L"UpdateSoft") ? 1 : 0;
        }
        if (strName == L"gridctrl.search") return OnDuiMsgOpenDetail();
        if (strName == L"11") return OnDuiMsgGoToPage(strName);
        return 0;
    }
    if (uMsg != DUIMSG_LDOWN) return 0;
    if (strName == L"soft.pagedownSearch") return OnDuiMsgPageDown(strName);
    if (strName == L"soft.pageupSearch") return OnDuiMsgPageUp();
    // Index 0 is left out because button "11" already loads its page on DUIMSG_PRESS above; taking
    // it here too would run its query twice for one click.
    if (m_pages.IndexOf(strName) >= 1) return OnDuiMsgGoToPage(strName);
    return 0;
}

// ---- Pages -----------------------------------------------------------------------------------

void CDuiHandlerSearch::ShowResultLine(unsigned int uTotal, const CString& strKeyword, Gdiplus::ARGB clrMark)
{
    auto* pLine = dynamic_cast<CDuiText*>(GetControl(L"describe_search"));
    if (pLine == nullptr) return;
    CString strTitle;
    strTitle.Format(L"%s%d%s%s%s", L"搜索结果 共为您找到", static_cast<int>(uTotal), L"款", strKeyword.GetString(),
                    L"软件");
    pLine->SetTitle(strTitle);
    // The mark is given as text, so the total is formatted exactly as in the title: 57 gives "57"
    // in both.
    CString strTotal;
    strTotal.Format(L"%d", static_cast<int>(uTotal));
    pLine->SetMarkText(strTotal, Gdiplus::Color(clrMark), 0);
}

void CDuiHandlerSearch::FillRows(CDuiGridCtrl& grid, const SoftPage& page)
{
    grid.ClearRows();
    const CString strFolder = GetDownloadPath();
    const int nRows = CSoftListRows::RowsOf(page);
    for (int i = 0; i < nRows; ++i) {
        const SoftInfo& info = page.entries[i];
        const int nRow = CSoftListRows::AppendRow(grid, i, info, ScorePictures::Ranges);
        // An entry that gets no row is skipped and the rest still follow, so the grid can end up
        // with fewer rows than nRows. The empty note therefore asks the grid for its count.
        if (nRow < 0) continue;
        int nState = SoftLib::GetSoftStatus(info.softId);
        const CString strInstaller =
            CSoftRowActions::InstallerPath(strFolder, CSoftRowActions::InstallerFileName(info.downloadUrl));
        // An installer already in the download folder turns the state into FirstSetup. Installed
        // software and software with a newer version keep their state even when the file is there.
        if (nState != kSoftInstalled && nState != kSoftNewerVersion && CSoftRowActions::InstallerPresent(strInstaller))
            nState = FirstSetup;
        m_actions.AddCell(grid, nRow, nState, TRUE, L"");
    }
    ShowEmptyNote(grid.GetTitle(), grid.GetRowCount() == 0);
}

void CDuiHandlerSearch::ShowEmptyNote(const CString& strKeyword, BOOL bEmpty)
{
    auto* pNote = dynamic_cast<CControlBaseFont*>(GetControl(L"search.empty"));
    if (pNote == nullptr) return;
    // The text is rewritten only when the note is about to show; hiding it leaves the old text in
    // place.
    if (bEmpty) {
        CString strNote;
        if (strKeyword.IsEmpty())
            strNote = L"请先在上方输入要搜索的软件名称";
        else
            strNote.Format(L"没有找到与“%s”相关的软件，换个关键词试试", strKeyword.GetString());
        pNote->SetTitle(strNote);
    }
    ShowControl(pNote, bEmpty);
}

LRESULT CDuiHandlerSearch::OnDuiMsgGoToPage(const CString& strButton)
{
    auto* pGrid = dynamic_cast<CDuiGridCtrl*>(GetControl(L"gridctrl.search"));
    if (pGrid == nullptr) return 1;
    // Scrolling to the top comes before the checks and the query, so it happens even when no new
    // page is loaded.
    pGrid->EnsureVisible(0, TRUE);
    const CString strKeyword = pGrid->GetTitle();
    if (GetControl(strButton) == nullptr) return 0;
    const int nPage = m_pages.PageOf(strButton);
    // A title without a page number would ask for results before the first.
    if (nPage < 1) return 0;
    // The query takes a row offset, not a page number: with twenty rows a page, page 1 starts at 0
    // and page 3 at (3 - 1) * 20 = 40.
    const SoftQuery query = CSoftListRows::MakeQuery(2, (nPage - 1) * CSoftListRows::kRowsPerPage, 0, 0, strKeyword);
    std::unique_ptr<SoftPage> page = CSoftListRows::NewPage();
    // The grid, result line and marked button are changed only after a successful query, so a
    // failure leaves the previous page's results standing.
    if (!SoftLib::QuerySoftList(&query, page.get())) return 0;
    ShowResultLine(page->total, strKeyword, kPageMark);
    FillRows(*pGrid, *page);
    m_pages.SetCurrentPage(nPage);
    pGrid->UpdateControl(FALSE, FALSE);
    return 1;
}

// Moving back takes no total, so unlike page-down this step never runs a query.
LRESULT CDuiHandlerSearch::OnDuiMsgPageUp()
{
    if (GetControl(m_pages.ButtonName(0)) == nullptr) return 0;
    return m_pages.ShowPreviousBlock() ? 1 : 0;
}

LRESULT CDuiHandlerSearch::OnDuiMsgPageDown(const CString& strButton)
{
    auto* pGrid = dynamic_cast<CDuiGridCtrl*>(GetControl(L"gridctrl.search"));
    if (pGrid == nullptr || GetControl(strButton) == nullptr) return 0;
    const CString strKeyword = pGrid->GetTitle();
    // The total is kept per keyword, so paging on through the same search asks only once. A total
    // of 0 is not trusted as an answer and is queried again on the next press.
    if (strKeyword != m_strLastKeyword || m_uTotal == 0) {
        m_strLastKeyword = strKeyword;
        const SoftQuery query = CSoftListRows::MakeQuery(2, 0, 0, 0, strKeyword);
        std::unique_ptr<SoftPage> page = CSoftListRows::NewPage();
        SoftLib::QuerySoftList(&query, page.get());  // a failure leaves the zeroed total
        m_uTotal = page->total;
    }
    // Only the page numbers move here; the rows stay until one of the page buttons is pressed.
    m_pages.ShowNextBlock(m_uTotal);
    return 1;
}

LRESULT CDuiHandlerSearch::OnDuiMsgOpenDetail()
{
    CDuiHandlerMain* pMain = CDuiHandlerMain::Find();
    auto* pView = dynamic_cast<CDuiWkeView*>(GetControl(L"webkit_soft"));
    if (pView == nullptr) return 1;
    auto* pGrid = dynamic_cast<CDuiGridCtrl*>(GetControl(L"gridctrl.search"));
    GridRow* pRow = pGrid ? pGrid->GetRowInfo(pGrid->GetHoverRow()) : nullptr;
    if (pMain == nullptr || pRow == nullptr || m_pDlg == nullptr) return 0;
    const GridRow row = *pRow;
    CPoint point;
    ::GetCursorPos(&point);
    ::ScreenToClient(m_pDlg->GetSafeHwnd(), &point);
    // The press message carries no cell, so the cursor position is converted to the dialog's
    // client area and tested against the hovered row. Any cell but item 0 leaves the press
    // unanswered.
    if (pGrid->HitTestRowItem(point, row) != 0) return 0;
    CString strUrl;
    pView->LoadUrl(GetSoftPageUrl(strUrl, row.nSoftId));
    pView->SetVisible(TRUE);
    pView->ShowNativeWindow(TRUE);
    // These globals and the back arrow change together with the view becoming visible, so the rest
    // of the program sees the web page as open.
    WheelTargetWebView = pView;
    SearchWebPageOpen = 1;
    pMain->SetBackDisabled(0);
    return 1;
}

// ---- Timer -----------------------------------------------------------------------------------

void CDuiHandlerSearch::OnTimer(UINT uTimerID, const CString&)
{
    // Page 6 is the search page here; ticks during other pages are dropped, so their back arrow is
    // not overwritten. The test for 0 keeps an unset timer id from matching.
    if (CurrentMainPage != 6 || uTimerID != m_uTimerID || m_uTimerID == 0) return;
    CDuiHandlerMain* pMain = CDuiHandlerMain::Find();
    CControlBase* pView = GetControl(L"webkit_soft");
    if (pMain == nullptr || pView == nullptr) return;
    // The arrow is derived from the view's visibility on each tick, so it also follows when the
    // view is hidden elsewhere.
    pMain->SetBackDisabled(pView->IsControlVisible() ? 0 : 1);
    m_actions.RefreshRows(dynamic_cast<CDuiGridCtrl*>(GetControl(L"gridctrl.search")));
}
