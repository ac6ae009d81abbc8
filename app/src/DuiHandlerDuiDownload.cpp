#include "DuiHandlerDuiDownload.h"

#include <memory>
#include <set>
#include <vector>

#include "AppLog.h"
#include "BusyScope.h"
#include "DlgBase.h"
#include "DownManager.h"
#include "DuiEvent.h"
#include "DuiGridCtrl.h"
#include "DuiHandlerMain.h"
#include "DuiHandlerSetting.h"
#include "DuiSystem.h"
#include "DuiTabCtrl.h"
#include "DuiText.h"
#include "RefusedChange.h"
#include "SoftListRows.h"

namespace {


// The three tabs: their names, grids, caption and description texts.
struct DownloadTab {
    const wchar_t* tab;
    const wchar_t* grid;
    const wchar_t* caption;
    const wchar_t* description;
};

constexpr DownloadTab kTabs[] = {
    {L"tab.all", L"gridctrl_all", L"全部软件(", L"全部软件共"},
    {L"tab.downloading", L"gridctrl_downing", L"正在下载(", L"正在下载共"},
    {L"tab.EndDownload", L"gridctrl_endDown", L"下载完成(", L"下载完成共"},
};

const DownloadTab* TabOfGrid(const CString& strGrid)
{
    for (const DownloadTab& tab : kTabs)
        if (strGrid == tab.grid) return &tab;
    return nullptr;
}

// The one source of a tab's rows and of the counts beside them: the manager's records that
// the tab's grid lists, in the records' order.
std::vector<DownTaskRecord> RecordsOfGrid(const CString& strGrid)
{
    std::vector<DownTaskRecord> listed;
    DownTaskMap records;
    theDownManager.CopyTaskMap(records);
    for (const auto& entry : records) {
        DownTaskRecord record;
        if (!theDownManager.GetTaskRecord(entry.first, &record)) continue;  // gone meanwhile
        if (CDuiHandlerDuiDownload::GridListsState(strGrid, record.nState)) listed.push_back(record);
    }
    return listed;
}

}  // namespace

CDuiHandlerDuiDownload::CDuiHandlerDuiDownload() : m_actions(CSoftRowActions::DownloadsStyle()) {}

void CDuiHandlerDuiDownload::OnInit()
{
    if (m_uTimerID == 0) m_uTimerID = DuiSystem::AddMainWindowTimer(kTimerMs, L"", TRUE);
}

LRESULT CDuiHandlerDuiDownload::OnDuiMessage(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (LRESULT answer = CDuiHandler::OnDuiMessage(uID, strName, uMsg, wParam, lParam)) return answer;
    if (uMsg != DUIMSG_MOUSEMOVE)
        DuiSystem::WriteLog(1, L"%s::OnDuiMessage:uID=%d, name=%s, msg=%d, wParam=%d, lParam=%d",
                            L"CDuiHandlerDuiDownload", uID, strName.GetString(), uMsg, static_cast<int>(wParam),
                            static_cast<int>(lParam));
    if (strName == L"tabctrl.download" && uMsg == DUIMSG_PRESS) {
        RefreshDownloadList();
        return 1;
    }
    if (strName == L"setting.download" && uMsg == DUIMSG_CLICK) return OnDuiMsgSetting();
    if (strName == L"cleanlist.download" && uMsg == DUIMSG_CLICK) return OnDuiMsgCleanList();
    if (strName == L"openpath.download" && uMsg == DUIMSG_CLICK) return OnDuiMsgOpenPath();
    if (uMsg == DUIMSG_PRESS && CSoftRowActions::IsActionName(strName)) return OnRowAction(strName);
    return 0;
}

LRESULT CDuiHandlerDuiDownload::OnRowAction(const CString& strName)
{
    const BOOL bDone = m_actions.RunAction(strName, GetCurrentGrid());
    // A deleted download leaves the list on the next tick.
    if (bDone && strName == L"DelUpdate") m_nRefreshRequest = 1;
    return bDone || strName == L"OpenSoft" ? 1 : 0;
}

CDuiGridCtrl* CDuiHandlerDuiDownload::GetCurrentGrid()
{
    auto* pTabs = dynamic_cast<CDuiTabCtrl*>(GetControl(L"tabctrl.download"));
    if (pTabs == nullptr) return nullptr;
    TabItem* pTab = pTabs->GetTab(pTabs->GetSelectedTab());
    if (pTab == nullptr || pTab->pPage == nullptr) return nullptr;
    for (CControlBase* pChild : pTab->pPage->GetControls())
        if (pChild != nullptr && pChild->IsClass(CDuiGridCtrl::GetControlTag())) return dynamic_cast<CDuiGridCtrl*>(pChild);
    return nullptr;
}

BOOL CDuiHandlerDuiDownload::GridListsState(const CString& strGrid, int nRecordState)
{
    if (strGrid == L"gridctrl_all") return TRUE;
    if (strGrid == L"gridctrl_downing") return nRecordState == 0;
    if (strGrid == L"gridctrl_endDown") return nRecordState == 1 || nRecordState == 2;
    return FALSE;
}

void CDuiHandlerDuiDownload::RefreshDownloadList()
{
    if (m_nBusy) return;
    BusyScope busy(m_nBusy);
    CDuiGridCtrl* pGrid = GetCurrentGrid();
    if (pGrid == nullptr) return;
    pGrid->ClearRows();
    for (const DownTaskRecord& record : RecordsOfGrid(pGrid->GetName())) AddRecordRow(*pGrid, record);
    // The rows follow their states at once: left to the timer's next pass, a new list showed
    // rows without buttons for up to half a second.
    m_actions.RefreshRows(pGrid);
}

void CDuiHandlerDuiDownload::AddRecordRow(CDuiGridCtrl& grid, const DownTaskRecord& record)
{
    const SoftInfo& info = record.softInfo;
    const int nRow = CSoftListRows::AppendRow(grid, 1, info, ScorePictures::Stars);
    if (nRow < 0) return;
    int nStatus = SoftLib::GetSoftStatus(info.softId);
    // The installer is looked for where the download saved it, whatever the folder is now.
    if (nStatus != kSoftInstalled && nStatus != kSoftNewerVersion && CSoftRowActions::InstallerPresent(record.szFilePath))
        nStatus = FirstSetup;
    m_actions.AddCell(grid, nRow, nStatus, FALSE, L"");
}

LRESULT CDuiHandlerDuiDownload::OnDuiMsgSetting() { return OpenSettingsDialog(m_pDlg); }

LRESULT CDuiHandlerDuiDownload::OnDuiMsgCleanList()
{
    CDuiGridCtrl* pGrid = GetCurrentGrid();
    if (pGrid == nullptr) return 0;
    pGrid->ClearRows();
    // Dropping a record whose engine task still runs would leave the task, its watch and its
    // temporary file behind with nothing to reach them: such downloads are deleted first.
    DownTaskMap records;
    theDownManager.CopyTaskMap(records);
    for (const auto& entry : records)
        if (entry.second != nullptr && entry.second->nState == 0) theDownManager.DeleteDownload(entry.first);
    theDownManager.RemoveAllTaskRecords();
    ChangeOrTellRefusal(m_pDlg, L"清空下载列表", [] { return SoftLib::ClearDownloadList(); });
    return 1;
}

LRESULT CDuiHandlerDuiDownload::OnDuiMsgOpenPath()
{
    OpenDownloadFolder(m_pDlg);
    return 1;
}

void CDuiHandlerDuiDownload::OnTimer(UINT uTimerID, const CString&)
{
    if (m_uTimerID == 0 || uTimerID != m_uTimerID) return;
    if (m_nRefreshRequest == 1) {
        RefreshDownloadList();
        m_nRefreshRequest = 0;
    }
    DuiSystem* pSystem = DuiSystem::GetInstance();
    auto* pMain = pSystem ? dynamic_cast<CDuiHandlerMain*>(pSystem->GetDuiHandlerAt(0)) : nullptr;
    if (pMain == nullptr) return;
    CDuiGridCtrl* pGrid = GetCurrentGrid();
    // The rows' states first: a finished download whose installer is gone leaves the manager.
    if (pGrid != nullptr) m_actions.RefreshRows(pGrid);
    // Every list follows its records: a download that finished since the list was built
    // leaves the downloading list and joins the finished one, and one that left the manager
    // leaves every list, so the rows agree with the counts beside them.
    if (pGrid != nullptr && !ListsItsRecords(*pGrid)) RefreshDownloadList();
    pMain->SetDownloadCount(theDownManager.CountTasks(1));
    ShowCounts();
    if (pGrid != nullptr) ShowDescription(*pGrid);
}

BOOL CDuiHandlerDuiDownload::ListsItsRecords(CDuiGridCtrl& grid)
{
    std::set<int> listed;
    for (int i = 0; i < grid.GetRowCount(); ++i)
        if (const GridRow* pRow = grid.GetRowInfo(i)) listed.insert(pRow->nSoftId);
    std::set<int> wanted;
    for (const DownTaskRecord& record : RecordsOfGrid(grid.GetName())) wanted.insert(record.softInfo.softId);
    return listed == wanted;
}

void CDuiHandlerDuiDownload::ShowCounts()
{
    auto* pTabs = dynamic_cast<CDuiTabCtrl*>(GetControl(L"tabctrl.download"));
    if (pTabs == nullptr) return;
    for (const DownloadTab& tab : kTabs) {
        CString strCaption;
        strCaption.Format(L"%s%d%s", tab.caption, static_cast<int>(RecordsOfGrid(tab.grid).size()), L")");
        // Every tick: a count that stayed asks for no repaint.
        const TabItem* pItem = pTabs->GetTab(pTabs->FindTab(tab.tab));
        if (pItem == nullptr || pItem->strTitle != strCaption) pTabs->SetTabTitle(tab.tab, strCaption);
    }
}

void CDuiHandlerDuiDownload::ShowDescription(const CDuiGridCtrl& grid)
{
    CString strText, strMark;
    if (const DownloadTab* pTab = TabOfGrid(grid.GetName())) {
        const int nCount = static_cast<int>(RecordsOfGrid(pTab->grid).size());
        strText.Format(L"%s%d%s", pTab->description, nCount, L"款软件");
        strMark.Format(L"%d", nCount);
    }
    auto* pText = dynamic_cast<CDuiText*>(GetControl(L"describe.download"));
    if (pText == nullptr) return;
    SetTitleOf(pText, strText);
    pText->SetMarkText(strMark, Gdiplus::Color(CSoftListRows::kCountMark), 0);
}
