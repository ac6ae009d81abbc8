// Installed-software page benchmark: rebuilding the "全部软件" tab of the product skin with
// 1,000 installed programs (one row each with a score picture and an uninstall button: 2,000
// hosted controls), against a baseline in the same run that asks the function library for the
// same list (ordinal 10) and inserts the 1,000 rows with their texts but no hosted controls.
//
// Run: tools/wine-run x86_64 build/x86_64/bench/InstalledPageBench.exe
#include <afxwin.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchClock.h"
#include "BuiltinControls.h"
#include "DlgBase.h"
#include "DownManager.h"
#include "DuiGridCtrl.h"
#include "DuiHandlerDuiUninstall.h"
#include "DuiSystem.h"
#include "DuiTabCtrl.h"
#include "VexanorFunTest.h"
#include "WideText.h"
#include "WkeViewFactory.h"

Poco::Mutex EngineMutex;  // built before the manager, destroyed after it
CWideText SettingFolderText;
CDownManager theDownManager;

namespace {

using VxBench::Median;
using VxBench::Stopwatch;

constexpr int kPrograms = 1000;
constexpr int kRounds = 5;

std::wstring CataloguePath()
{
    wchar_t folder[MAX_PATH] = {};
    VxFunTest_GetDataFolder(folder, MAX_PATH);
    return std::wstring(folder) + L"\\catalogue.xml";
}

std::string ReadFile(const std::wstring& path)
{
    std::string content;
    if (FILE* in = _wfopen(path.c_str(), L"rb")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof(buffer), in)) > 0) content.append(buffer, n);
        fclose(in);
    }
    return content;
}

bool WriteFile(const std::wstring& path, const std::string& content)
{
    FILE* out = _wfopen(path.c_str(), L"wb");
    if (out == nullptr) return false;
    fwrite(content.data(), 1, content.size(), out);
    fclose(out);
    return true;
}

// 1,000 programs the catalogue does not know, each with an icon that exists.
bool WriteCatalogue()
{
    const std::wstring path = CataloguePath();
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<vexanorfun installedCategoryId=\"100\" "
                      "installedCategoryName=\"全部软件\"><categories/><software/><installed>";
    for (int i = 0; i < kPrograms; ++i)
        xml += "<local id=\"" + std::to_string(50001 + i) + "\" flags=\"32769\" name=\"本地软件 " + std::to_string(i) +
               "\" text=\"Local program " + std::to_string(i) + "\" icon=\"skins\\icon\\soft\\" +
               std::to_string(1001 + i % 300) + ".png\"/>";
    xml += "</installed></vexanorfun>\n";
    if (!WriteFile(path, xml)) return false;
    VxFunTest_Reset(0);
    return true;
}

double TimeRebuild(CDuiHandlerDuiUninstall& page, CDuiTabCtrl& tabs)
{
    Stopwatch watch;
    page.OnDuiMessage(tabs.GetID(), L"tabctrl.uninstall", 1, 0, 0);
    return watch.Milliseconds();
}

// The library call and the rows alone: what the page cannot do without.
double TimeBaseline(CDuiGridCtrl& grid)
{
    // The rebuild before left hosted controls; deleting them is not the baseline's work.
    grid.ClearRows();
    Stopwatch watch;
    std::unique_ptr<InstalledSoftInfo[]> entries(new InstalledSoftInfo[kPrograms]());
    SoftQuery query{};
    query.mode = 1;
    query.count = kPrograms;
    query.listKind = 4;
    query.categoryId = 100;
    query.sort = 1;
    InstalledList list{0, entries.get()};
    SoftLib::QueryInstalledList(&query, &list);
    for (int i = 0; i < list.count; ++i) {
        CString id;
        id.Format(L"id_%d", i);
        const int nRow = grid.InsertRow(-1, id, -1, 0, CString(entries[i].iconPath), -1, L"", -1, 0);
        grid.SetSubItem(nRow, 0, entries[i].name, entries[i].text, TRUE);
        grid.SetSubItem(nRow, 1, L"未知");
        grid.SetSubItem(nRow, 3, L"--");
    }
    return watch.Milliseconds();
}

}  // namespace

int wmain()
{
    // The demo catalogue comes back whatever happens below.
    struct Restore {
        std::string original = ReadFile(CataloguePath());
        ~Restore()
        {
            WriteFile(CataloguePath(), original);
            VxFunTest_Reset(0);
        }
    } restore;
    if (!WriteCatalogue()) {
        std::printf("cannot write the catalogue\n");
        return 1;
    }
    CString root(VX_APP_BIN);
    root.Replace(L'/', L'\\');
    DuiSystem::SetRootPath(L"Z:" + root + L"\\");
    DuiLoom::RegisterBuiltinControls();
    auto* pSystem = new DuiSystem(::GetModuleHandleW(nullptr), 0, L"Vexanor.ui", 11161, 102, L"");
    pSystem->AddControlFactory(NewWkeViewFactory());
    CDlgBase* pDlg = DuiSystem::CreateDialogFromXml(L"dlg_main", nullptr, L"", FALSE, 0, TRUE);
    if (pDlg == nullptr) {
        std::printf("cannot open the main dialog\n");
        return 1;
    }
    auto* pPage = new CDuiHandlerDuiUninstall;
    pPage->SetDialog(pDlg);
    DuiSystem::BindDuiHandler(pDlg, pPage, L"tab.uninstall", FALSE);
    pPage->RefreshUninstallPage();
    auto* pTabs = dynamic_cast<CDuiTabCtrl*>(pDlg->GetControl(L"tabctrl.uninstall"));
    CDuiGridCtrl* pGrid = pPage->GetCurrentGrid();
    if (pTabs == nullptr || pGrid == nullptr || pGrid->GetRowCount() != kPrograms) {
        std::printf("the page did not list %d programs\n", kPrograms);
        return 1;
    }

    std::vector<double> rebuilds, baselines;
    for (int round = 0; round < kRounds; ++round) {
        rebuilds.push_back(TimeRebuild(*pPage, *pTabs));
        baselines.push_back(TimeBaseline(*pGrid));
    }
    const double dRebuild = Median(rebuilds);
    const double dBaseline = Median(baselines);
    std::printf("installed page, %d programs (%d hosted controls)\n", kPrograms, 2 * kPrograms);
    std::printf("  rebuild of the tab:            %8.1f ms\n", dRebuild);
    std::printf("  baseline (query + bare rows):  %8.1f ms\n", dBaseline);
    std::printf("  ratio:                         %8.2f\n", dRebuild / dBaseline);
    DuiSystem::ReleaseInstance();
    return 0;
}
