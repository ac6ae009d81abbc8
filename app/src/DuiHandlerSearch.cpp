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

namespace {

constexpr int kFirstButton = 11;
constexpr int kLastButton = 20;
constexpr int kPageButtons = kLastButton - kFirstButton + 1;

CString Number(int n)
{
    CString strText;
    strText.Format(L"%d", n);
    return strText;
}

CDuiHandlerMain* MainHandler()
{
    DuiSystem* pSystem = DuiSystem::GetInstance();
    return pSystem ? dynamic_cast<CDuiHandlerMain*>(pSystem->GetDuiHandlerAt(0)) : nullptr;
}

BOOL IsPageButtonName(const CString& strName, int nFrom)
{
    const int nNumber = _wtoi(strName);
    return nNumber >= nFrom && nNumber <= kLastButton && strName == Number(nNumber);
}

}  // namespace

CDuiHandlerSearch::CDuiHandlerSearch() : m_actions(CSoftRowActions::SearchStyle()) {}

void CDuiHandlerSearch::OnInit()
{
    if (m_uTimerID == 0) m_uTimerID = DuiSystem::AddMainWindowTimer(500, L"", TRUE);
    // Nothing to page through before the first search.
    for (int i = kFirstButton; i <= kLastButton; ++i) ShowControl(GetControl(Number(i)), FALSE);
    ShowControl(GetControl(L"soft.pageupSearch"), FALSE);
    ShowControl(GetControl(L"soft.pagedownSearch"), FALSE);
    ShowControl(GetControl(L"search.empty"), FALSE);
}

LRESULT CDuiHandlerSearch::OnDuiMessage(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (LRESULT answer = CDuiHandler::OnDuiMessage(uID, strName, uMsg, wParam, lParam)) return answer;
    if (uMsg != DUIMSG_MOUSEMOVE)
        DuiSystem::WriteLog(1, L"%s::OnDuiMessage:uID=%d, name=%s, msg=%d, wParam=%d, lParam=%d", L"CDuiHandlerSearch",
                            uID, strName.GetString(), uMsg, static_cast<int>(wParam), static_cast<int>(lParam));
    if (uMsg == DUIMSG_PRESS) {
        if (CSoftRowActions::IsActionName(strName)) {
            const BOOL bFound = m_actions.RunAction(strName, dynamic_cast<CDuiGridCtrl*>(GetControl(L"gridctrl.search")));
            return bFound || (strName != L"Setup" && strName != L"UpdateSoft") ? 1 : 0;
        }
        if (strName == L"gridctrl.search") return OnDuiMsgOpenDetail();
        if (strName == L"11") return OnDuiMsgGoToPage(strName);
        return 0;
    }
    if (uMsg != DUIMSG_LDOWN) return 0;
    if (strName == L"soft.pagedownSearch") return OnDuiMsgPageDown(strName);
    if (strName == L"soft.pageupSearch") return OnDuiMsgPageUp();
    if (IsPageButtonName(strName, kFirstButton + 1)) return OnDuiMsgGoToPage(strName);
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
    pLine->SetMarkText(Number(static_cast<int>(uTotal)), Gdiplus::Color(clrMark), 0);
}

void CDuiHandlerSearch::FillRows(CDuiGridCtrl& grid, const SoftPage& page)
{
    grid.ClearRows();
    const CString strFolder = GetDownloadPath();
    const int nRows = CSoftListRows::RowsOf(page);
    for (int i = 0; i < nRows; ++i) {
        const SoftInfo& info = page.entries[i];
        const int nRow = CSoftListRows::AppendRow(grid, i, info, ScorePictures::Ranges);
        if (nRow < 0) continue;
        int nState = SoftLib::GetSoftStatus(info.softId);
        const CString strInstaller =
            CSoftRowActions::InstallerPath(strFolder, CSoftRowActions::InstallerFileName(info.downloadUrl));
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
    pGrid->EnsureVisible(0, TRUE);
    const CString strKeyword = pGrid->GetTitle();
    if (GetControl(strButton) == nullptr) return 0;
    const int nPage = TitleNumber(strButton);
    // A title without a page number would ask for results before the first.
    if (nPage < 1) return 0;
    const SoftQuery query = CSoftListRows::MakeQuery(2, (nPage - 1) * CSoftListRows::kRowsPerPage, 0, 0, strKeyword);
    std::unique_ptr<SoftPage> page = CSoftListRows::NewPage();
    if (!SoftLib::QuerySoftList(&query, page.get())) return 0;
    ShowResultLine(page->total, strKeyword, kPageMark);
    FillRows(*pGrid, *page);
    pGrid->UpdateControl(FALSE, FALSE);
    return 1;
}

void CDuiHandlerSearch::SetPageButton(int nButton, int nTitle, BOOL bShow)
{
    auto* pButton = dynamic_cast<CControlBaseFont*>(GetControl(Number(nButton)));
    if (pButton == nullptr) return;
    pButton->SetTitle(Number(nTitle));
    ShowControl(pButton, bShow);
}

int CDuiHandlerSearch::TitleNumber(const CString& strName)
{
    auto* pButton = dynamic_cast<CControlBaseFont*>(GetControl(strName));
    return pButton ? _wtoi(pButton->GetTitle()) : 0;
}

LRESULT CDuiHandlerSearch::OnDuiMsgPageUp()
{
    if (GetControl(Number(kFirstButton)) == nullptr) return 0;
    const int nFirst = TitleNumber(Number(kFirstButton));
    if (nFirst == 1) return 0;
    ShowControl(GetControl(L"soft.pageupSearch"), nFirst != 11);
    for (int i = 0; i < kPageButtons; ++i) SetPageButton(kFirstButton + i, nFirst - 10 + i, TRUE);
    ShowControl(GetControl(L"soft.pagedownSearch"), TRUE);
    return 1;
}

LRESULT CDuiHandlerSearch::OnDuiMsgPageDown(const CString& strButton)
{
    auto* pGrid = dynamic_cast<CDuiGridCtrl*>(GetControl(L"gridctrl.search"));
    if (pGrid == nullptr || GetControl(strButton) == nullptr) return 0;
    const CString strKeyword = pGrid->GetTitle();
    if (strKeyword != m_strLastKeyword || m_uTotal == 0) {
        m_strLastKeyword = strKeyword;
        const SoftQuery query = CSoftListRows::MakeQuery(2, 0, 0, 0, strKeyword);
        std::unique_ptr<SoftPage> page = CSoftListRows::NewPage();
        SoftLib::QuerySoftList(&query, page.get());  // a failure leaves the zeroed total
        m_uTotal = page->total;
    }
    const int nLast = TitleNumber(Number(kLastButton));
    const long long nRest = static_cast<long long>(m_uTotal) - static_cast<long long>(CSoftListRows::kRowsPerPage) * nLast;
    const int nPages = CSoftListRows::PageCount(nRest < 0 ? 0u : static_cast<unsigned int>(nRest));
    ShowControl(GetControl(L"soft.pageupSearch"), TRUE);
    for (int i = 0; i < kPageButtons; ++i) {
        if (i < nPages)
            SetPageButton(kFirstButton + i, nLast + 1 + i, TRUE);
        else
            ShowControl(GetControl(Number(kFirstButton + i)), FALSE);
    }
    ShowControl(GetControl(L"soft.pagedownSearch"), nPages > kPageButtons);
    return 1;
}

LRESULT CDuiHandlerSearch::OnDuiMsgOpenDetail()
{
    CDuiHandlerMain* pMain = MainHandler();
    auto* pView = dynamic_cast<CDuiWkeView*>(GetControl(L"webkit_soft"));
    if (pView == nullptr) return 1;
    auto* pGrid = dynamic_cast<CDuiGridCtrl*>(GetControl(L"gridctrl.search"));
    GridRow* pRow = pGrid ? pGrid->GetRowInfo(pGrid->GetHoverRow()) : nullptr;
    if (pMain == nullptr || pRow == nullptr || m_pDlg == nullptr) return 0;
    const GridRow row = *pRow;
    CPoint point;
    ::GetCursorPos(&point);
    ::ScreenToClient(m_pDlg->GetSafeHwnd(), &point);
    if (pGrid->HitTestRowItem(point, row) != 0) return 0;
    CString strUrl;
    pView->LoadUrl(GetSoftPageUrl(strUrl, row.nSoftId));
    pView->SetVisible(TRUE);
    pView->ShowNativeWindow(TRUE);
    WheelTargetWebView = pView;
    SearchWebPageOpen = 1;
    pMain->SetBackDisabled(0);
    return 1;
}

// ---- Timer -----------------------------------------------------------------------------------

void CDuiHandlerSearch::OnTimer(UINT uTimerID, const CString&)
{
    if (CurrentMainPage != 6 || uTimerID != m_uTimerID || m_uTimerID == 0) return;
    CDuiHandlerMain* pMain = MainHandler();
    CControlBase* pView = GetControl(L"webkit_soft");
    if (pMain == nullptr || pView == nullptr) return;
    pMain->SetBackDisabled(pView->IsControlVisible() ? 0 : 1);
    m_actions.RefreshRows(dynamic_cast<CDuiGridCtrl*>(GetControl(L"gridctrl.search")));
}
