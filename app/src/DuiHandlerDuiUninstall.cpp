#include "DuiHandlerDuiUninstall.h"

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "AppGlobals.h"
#include "AppLog.h"
#include "DuiHandlerDuiUpdate.h"
#include "AppPaths.h"
#include "BusyScope.h"
#include "CategoryStrip.h"
#include "ControlBaseFont.h"
#include "DlgBase.h"
#include "DownManager.h"
#include "DuiEvent.h"
#include "DuiGridCtrl.h"
#include "DuiSystem.h"
#include "DuiTabCtrl.h"
#include "DuiText.h"
#include "RefusedChange.h"
#include "SoftListRows.h"

CDuiHandlerDuiUninstall* UninstallPageInstance = nullptr;

namespace {

const char kUninstallSource[] = "DuiHandlerDuiUninstall";
const wchar_t kInstalledTabTitle[] = L"全部软件";

const wchar_t kUnknownPicture[] = L"skins\\Vexanor\\point\\00.png";

// The cells of one row of the installed list.
struct RowCells {
    CString id;
    CString icon;
    CString name;
    CString content;
    CString size;
    CString score;
    CString picture;
    int dataWord = 0;
};

// Every row of the page ends in its uninstall button, which the grid owns from then on.
void AddUninstallButton(CDuiGridCtrl& grid, int nRow)
{
    auto* pButton = dynamic_cast<CControlBaseFont*>(DuiSystem::CreateControlByTag(L"button", nullptr, nullptr));
    if (pButton == nullptr) return;
    pButton->SetImageCount(3);
    pButton->SetName(L"UninstallSoft");
    pButton->SetPosString(L"-103, 20, -13, 52");
    pButton->SetImageFromValue(L"skins\\Vexanor\\default\\SOFT_UNINSTALL.png");
    pButton->EnableDuiMsg(L"mouseldown");
    grid.AddSubItemControl(nRow, 4, pButton);
}

// The row's texts and values; its hosted controls come later (HostRowControls).
int AddRowCells(CDuiGridCtrl& grid, const RowCells& cells)
{
    const int nRow = grid.InsertRow(-1, cells.id, -1, 0, cells.icon, -1, L"", -1, 0);
    if (nRow < 0) return -1;
    grid.SetRowData(cells.dataWord, nRow);
    grid.SetRowIconPath(cells.icon, nRow);  // so what a row shows can be read back from it
    grid.SetSubItem(nRow, 0, cells.name, cells.content, TRUE, -1, 0, L"");
    grid.SetSubItem(nRow, 1, cells.size, L"", FALSE, -1, 0, L"");
    grid.SetSubItem(nRow, 3, cells.score, L"", FALSE, -1, 0, L"");
    return nRow;
}

void HostRowControls(CDuiGridCtrl& grid, int nRow, const CString& strPicture)
{
    CSoftListRows::AddScorePicture(grid, nRow, strPicture);
    AddUninstallButton(grid, nRow);
}

bool IsLocalEntry(const InstalledSoftInfo& entry) { return (entry.flags & kInstalledLocal) != 0; }
bool IsCatalogueEntry(const InstalledSoftInfo& entry) { return (entry.flags & kInstalledCatalogue) != 0; }

// The catalogue's icon, else the program's own, else the default.
CString CatalogueEntryIcon(const InstalledSoftInfo& entry)
{
    const CString catalogueIcon = CSoftListRows::FieldText(entry.soft.iconPath);
    if (!catalogueIcon.IsEmpty() && ModuleFileExists(catalogueIcon)) return catalogueIcon;
    return CSoftListRows::IconOrDefault(CSoftListRows::FieldText(entry.iconPath));
}

}  // namespace

CDuiHandlerDuiUninstall::CDuiHandlerDuiUninstall() { UninstallPageInstance = this; }

CDuiHandlerDuiUninstall::~CDuiHandlerDuiUninstall()
{
    if (UninstallPageInstance == this) UninstallPageInstance = nullptr;
}

void CDuiHandlerDuiUninstall::OnInit()
{
    if (m_uTimerID == 0) m_uTimerID = DuiSystem::AddMainWindowTimer(kTimerMs, L"", TRUE);
    if (CControlBase* pPageUp = GetControl(L"button.pageup")) pPageUp->SetDisable(TRUE);
}

LRESULT CDuiHandlerDuiUninstall::OnDuiMessage(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam,
                                              LPARAM lParam)
{
    if (LRESULT answer = CDuiHandler::OnDuiMessage(uID, strName, uMsg, wParam, lParam)) return answer;
    if (uMsg != DUIMSG_MOUSEMOVE)
        DuiSystem::WriteLog(1, L"%s::OnDuiMessage:uID=%d, name=%s, msg=%d, wParam=%d, lParam=%d",
                            L"CDuiHandlerDuiUninstall", uID, strName.GetString(), uMsg, static_cast<int>(wParam),
                            static_cast<int>(lParam));
    if (strName == L"tabctrl.uninstall" && uMsg == DUIMSG_PRESS) return OnDuiMsgTabCtrlSwitch();
    if (strName == L"UninstallSoft" && uMsg == DUIMSG_PRESS) return OnDuiMsgUninstallSoft();
    if (strName == L"button.pagedown" && uMsg == DUIMSG_LDOWN) return OnDuiMsgPageDown();
    if (strName == L"button.pageup" && uMsg == DUIMSG_LDOWN) return OnDuiMsgPageUp();
    if (strName == L"uninstall.refresh" && uMsg == DUIMSG_PRESS) {
        RefreshUninstallPage();
        return 1;
    }
    return 0;
}

void CDuiHandlerDuiUninstall::OnTimer(UINT uTimerID, const CString&)
{
    if (CurrentMainPage != 3 || m_uTimerID == 0 || uTimerID != m_uTimerID) return;
    // Endings that arrive while the page is rebuilt are folded into this rebuild.
    if (m_nRefreshPending.exchange(0) != 1) return;
    FollowInstalledChange();
}

// An uninstall that ended changes what can be updated too: the update list and the tab strip's
// badge follow with this page, not only when the update page is shown again.
void CDuiHandlerDuiUninstall::FollowInstalledChange()
{
    RefreshUninstallPage();
    if (UpdatePageInstance != nullptr) UpdatePageInstance->RefreshUpdateList();
}

int __stdcall CDuiHandlerDuiUninstall::OnUninstallDone(void* argument, int)
{
    if (CDuiHandlerDuiUninstall* pPage = UninstallPageInstance) pPage->m_nRefreshPending.store(1);
    // A download of the program settled as installed would go on answering so on the other
    // pages' rows: it follows the library again.
    const int nSoftId = static_cast<int>(reinterpret_cast<intptr_t>(argument));
    if (nSoftId != 0) theDownManager.RefreshFromLibrary(nSoftId);
    return 0;
}

std::vector<int> CDuiHandlerDuiUninstall::CategoriesKey(const SoftCategoryList& list)
{
    std::vector<int> key;
    const uint32_t nCount = list.count < static_cast<uint32_t>(kSoftPageCapacity) ? list.count : kSoftPageCapacity;
    for (uint32_t i = 0; i < nCount; ++i) {
        const SoftCategory& category = list.entries[i];
        key.insert(key.end(), {category.categoryId, category.softCount, category.secondCount});
    }
    return key;
}

std::vector<int> CDuiHandlerDuiUninstall::InstalledKey(const InstalledSoftInfo* pEntries, int nCount)
{
    std::vector<int> key;
    for (int i = 0; pEntries != nullptr && i < nCount; ++i)
        key.insert(key.end(), {pEntries[i].softId, pEntries[i].flags});
    return key;
}

void CDuiHandlerDuiUninstall::FollowInstalledState()
{
    // Before the library has its lists the main window builds the page once they come.
    if (!m_bBuilt || m_nBusy) return;
    BOOL bStale = m_nRefreshPending.exchange(0) != 0;
    auto list = std::make_unique<SoftCategoryList>();
    if (!bStale) {
        SoftLib::GetCategoryList(4, 0, 0, list.get());
        bStale = CategoriesKey(*list) != m_builtCategories;
    }
    if (!bStale && list->count > 0) {
        // The counts alone miss one program installed and another removed: the list of every
        // installed program, the page's first tab, is asked for as that tab asks for it.
        const SoftCategory& all = list->entries[0];
        const int nSlots = all.secondCount < 0 ? 0 : std::min(all.secondCount, kMaxInstalledEntries);
        std::unique_ptr<InstalledSoftInfo[]> entries(nSlots > 0 ? new (std::nothrow) InstalledSoftInfo[nSlots]()
                                                                : nullptr);
        SoftQuery query{};
        query.mode = 1;
        query.count = entries ? nSlots : 0;
        query.listKind = 4;
        query.categoryId = all.categoryId;
        query.sort = 1;
        InstalledList installed{0, entries.get()};
        SoftLib::QueryInstalledList(&query, &installed);
        const int nFilled = std::max(0, std::min(installed.count, query.count));
        bStale = InstalledKey(entries.get(), nFilled) != m_builtInstalled;
    }
    if (bStale) RefreshUninstallPage();
}

CDuiGridCtrl* CDuiHandlerDuiUninstall::GetCurrentGrid()
{
    auto* pTabs = dynamic_cast<CDuiTabCtrl*>(GetControl(L"tabctrl.uninstall"));
    if (pTabs == nullptr) return nullptr;
    TabItem* pTab = pTabs->GetTab(pTabs->GetSelectedTab());
    if (pTab == nullptr || pTab->pPage == nullptr) return nullptr;
    for (CControlBase* pChild : pTab->pPage->GetControls())
        if (pChild != nullptr && pChild->IsClass(CDuiGridCtrl::GetControlTag())) return dynamic_cast<CDuiGridCtrl*>(pChild);
    return nullptr;
}

LRESULT CDuiHandlerDuiUninstall::OnDuiMsgTabCtrlSwitch()
{
    auto* pTabs = dynamic_cast<CDuiTabCtrl*>(GetControl(L"tabctrl.uninstall"));
    TabItem* pTab = pTabs ? pTabs->GetTab(pTabs->GetSelectedTab()) : nullptr;
    CDuiGridCtrl* pGrid = GetCurrentGrid();
    if (pTab != nullptr && pGrid != nullptr) BuildTabList(*pTab, *pGrid);
    return 1;
}

void CDuiHandlerDuiUninstall::BuildTabList(TabItem& tab, CDuiGridCtrl& grid)
{
    const int nCount = tab.nData3;
    SoftQuery query{};
    query.mode = 1;
    query.count = 20;
    query.listKind = 4;
    query.categoryId = tab.nData1;
    query.sort = 1;
    ShowDescription(tab.strTitle, nCount);
    if (tab.strTitle == kInstalledTabTitle)
        FillInstalledRows(grid, query, nCount);
    else
        FillCatalogueRows(grid, query);
    grid.UpdateControl(FALSE, FALSE);
}

void CDuiHandlerDuiUninstall::ShowDescription(const CString& strTitle, int nCount)
{
    auto* pText = dynamic_cast<CDuiText*>(GetControl(L"describe.uninstall"));
    if (pText == nullptr) return;
    CString strLine, strMark;
    strLine.Format(L"%s%s%d%s", strTitle.GetString(), L"共", nCount, L"款软件");
    strMark.Format(L"%d", nCount);
    pText->SetTitle(strLine);
    pText->SetMarkText(strMark, Gdiplus::Color(CSoftListRows::kCountMark), 0);
}

void CDuiHandlerDuiUninstall::FillInstalledRows(CDuiGridCtrl& grid, SoftQuery& query, int nWanted)
{
    // The library fills as many records as the request asks for, so the request asks for no
    // more than the array holds, and the array is bounded whatever the category list says.
    const int nSlots = nWanted < 0 ? 0 : (nWanted > kMaxInstalledEntries ? kMaxInstalledEntries : nWanted);
    std::unique_ptr<InstalledSoftInfo[]> entries(nSlots > 0 ? new (std::nothrow) InstalledSoftInfo[nSlots]() : nullptr);
    // No room is an empty list, not a failure of the page.
    const int nAvailable = entries ? nSlots : 0;
    if (nSlots > 0 && !entries) VX_WARN(kUninstallSource, 330, "no room for %d installed programs", nSlots);
    InstalledList list{0, entries.get()};
    query.count = nAvailable;
    SoftLib::QueryInstalledList(&query, &list);
    m_builtInstalled = InstalledKey(entries.get(), std::max(0, std::min(list.count, nAvailable)));
    // One line when what is installed changed, not one per row or per rebuild of the same list.
    if (m_builtInstalled != m_loggedInstalled) {
        VX_TRACE(kUninstallSource, 336, "installed programs listed: %d of %d asked", list.count, nWanted);
        m_loggedInstalled = m_builtInstalled;
    }
    grid.ClearRows();
    // Every row first, then the controls they host: a grid already hosting controls takes
    // each new row far more slowly, and the rows and controls come out the same either way.
    std::vector<std::pair<int, CString>> hosted;
    hosted.reserve(static_cast<size_t>(nAvailable));
    for (int i = 0; i < nAvailable; ++i) {
        const InstalledSoftInfo& entry = entries[i];
        CString strPicture;
        const int nRow = AddInstalledRow(grid, i, entry, strPicture);
        if (nRow >= 0) hosted.emplace_back(nRow, strPicture);
    }
    for (const auto& row : hosted) HostRowControls(grid, row.first, row.second);
}

int CDuiHandlerDuiUninstall::AddInstalledRow(CDuiGridCtrl& grid, int nSlot, const InstalledSoftInfo& entry,
                                             CString& strPicture)
{
    RowCells cells;
    cells.name = CSoftListRows::FieldText(entry.name);
    cells.content = CSoftListRows::FieldText(entry.text);
    cells.dataWord = entry.softId;
    if (IsLocalEntry(entry)) {
        cells.id.Format(L"id_%d", nSlot);
        cells.icon = CSoftListRows::IconOrDefault(CSoftListRows::FieldText(entry.iconPath));
        cells.size = L"未知";
        cells.score = L"--";
        cells.picture = kUnknownPicture;
    } else if (IsCatalogueEntry(entry)) {
        cells.id = L"id-1";
        cells.icon = CatalogueEntryIcon(entry);
        cells.size = CSoftListRows::SizeText(entry.soft.size);
        cells.score = CSoftListRows::ScoreText(entry.soft.scoreTimes10);
        // Its own score chooses the stars, as on the category tabs.
        cells.picture = CSoftListRows::ScorePicture(entry.soft.scoreTimes10, ScorePictures::Ranges);
    } else {
        return -1;  // neither kind, or a slot the library left empty
    }
    strPicture = cells.picture;
    return AddRowCells(grid, cells);
}

void CDuiHandlerDuiUninstall::FillCatalogueRows(CDuiGridCtrl& grid, const SoftQuery& query)
{
    // 244,608 bytes: too much for the stack of a handler.
    std::unique_ptr<SoftPage> page(new (std::nothrow) SoftPage());
    if (page) SoftLib::QuerySoftList(&query, page.get());
    grid.ClearRows();
    if (!page) return;
    const int nRows = CSoftListRows::RowsOf(*page);
    for (int i = 0; i < nRows; ++i) {
        const int nRow = CSoftListRows::AppendRow(grid, i, page->entries[i], ScorePictures::Ranges);
        if (nRow < 0) continue;
        // Every row of a catalogue tab carries the same id.
        grid.GetRowInfo(nRow)->strId = L"id_1";
        AddUninstallButton(grid, nRow);
    }
}

void CDuiHandlerDuiUninstall::RefreshUninstallPage()
{
    CControlBase* pPageUp = GetControl(L"button.pageup");
    CControlBase* pPageDown = GetControl(L"button.pagedown");
    if (pPageUp == nullptr || pPageDown == nullptr || m_nBusy) return;
    BusyScope busy(m_nBusy);

    auto list = std::make_unique<SoftCategoryList>();
    SoftLib::GetCategoryList(4, 0, 0, list.get());
    auto* pTabs = dynamic_cast<CDuiTabCtrl*>(GetControl(L"tabctrl.uninstall"));
    if (pTabs == nullptr) return;
    // The category the user chose stays chosen while it is still listed.
    const TabItem* pChosen = pTabs->GetTab(pTabs->GetSelectedTab());
    const int nChosenCategory = pChosen != nullptr ? pChosen->nData1 : 0;
    if (CDuiGridCtrl* pGrid = GetCurrentGrid()) pGrid->ClearRows();
    RebuildCategoryTabs(*pTabs, *list);
    m_bBuilt = TRUE;
    m_builtCategories = CategoriesKey(*list);
    m_builtInstalled.clear();

    pTabs = dynamic_cast<CDuiTabCtrl*>(GetControl(L"tabctrl.uninstall"));
    if (pTabs == nullptr) return;
    const int nSelect = ChosenTabIndex(*pTabs, nChosenCategory);
    CategoryStrip::ShowPage(*pTabs, nSelect - nSelect % kTabsPerPage);
    if (pTabs->GetSelectedTab() != nSelect) pTabs->SelectTab(nSelect);
    TabItem* pTab = pTabs->GetTab(pTabs->GetSelectedTab());
    CDuiGridCtrl* pGrid = GetCurrentGrid();
    if (pTab == nullptr || pGrid == nullptr) return;
    BuildTabList(*pTab, *pGrid);

    const int nFirst = CategoryStrip::FirstShownTab(*pTabs);
    pPageDown->SetDisable(pTabs->GetTabCount() - nFirst < kTabsPerPage);
    pPageUp->SetDisable(nFirst == 0);
    pGrid->UpdateControl(FALSE, FALSE);
}

int CDuiHandlerDuiUninstall::ChosenTabIndex(CDuiTabCtrl& tabs, int nCategoryId)
{
    for (int i = 0; nCategoryId != 0 && i < tabs.GetTabCount(); ++i)
        if (const TabItem* pTab = tabs.GetTab(i); pTab != nullptr && pTab->nData1 == nCategoryId) return i;
    return 0;
}

void CDuiHandlerDuiUninstall::RebuildCategoryTabs(CDuiTabCtrl& tabs, const SoftCategoryList& list)
{
    while (tabs.GetTabCount() > 0) tabs.RemoveTab(0);
    const uint32_t nCount = list.count < static_cast<uint32_t>(kSoftPageCapacity) ? list.count : kSoftPageCapacity;
    for (uint32_t i = 0; i < nCount; ++i) {
        tabs.LoadTabsFromXml(L"tab_ext_uninstall");
        TabItem* pTab = tabs.GetTab(static_cast<int>(i));
        if (pTab == nullptr || pTab->pPage == nullptr) continue;
        const SoftCategory& category = list.entries[i];
        pTab->strTitle = CategoryNameToText(CSoftListRows::FieldText(category.name));
        pTab->nImageIndex = 0;
        pTab->nData1 = category.categoryId;
        pTab->nData2 = category.softCount;
        pTab->nData3 = category.secondCount;
    }
    tabs.LayoutTabs();
    CategoryStrip::ShowPage(tabs, 0);
}

LRESULT CDuiHandlerDuiUninstall::OnDuiMsgPageDown()
{
    return CategoryStrip::TurnPage(*this, L"tabctrl.uninstall", TRUE, TRUE) ? 1 : 0;
}

LRESULT CDuiHandlerDuiUninstall::OnDuiMsgPageUp()
{
    return CategoryStrip::TurnPage(*this, L"tabctrl.uninstall", FALSE, TRUE) ? 1 : 0;
}

LRESULT CDuiHandlerDuiUninstall::OnDuiMsgUninstallSoft()
{
    auto* pTabs = dynamic_cast<CDuiTabCtrl*>(GetControl(L"tabctrl.uninstall"));
    CDuiGridCtrl* pGrid = GetCurrentGrid();
    if (pTabs == nullptr || pGrid == nullptr) {
        Trace("Zyv_Vexanor", "[%s(%d)] CDuiHandlerDuiUninstall::OnDuiMsgUninstallSoft=================", kUninstallSource, 420);
        return 1;
    }
    if (GridRow* pRow = pGrid->GetRowInfo(pGrid->GetHoverRow())) {
        const int nData = pRow->nData;
        ChangeOrTellRefusal(m_pDlg, L"卸载", [nData] {
            return SoftLib::Uninstall(nData, 1, &CDuiHandlerDuiUninstall::OnUninstallDone);
        });
    }
    return 1;
}
