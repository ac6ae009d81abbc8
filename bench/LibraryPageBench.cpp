// A page button of the software library, pressed in the real main window until the page of
// 20 rows is painted (the query, the rows with their 180 hosted controls, their icons), against
// a baseline in the same run that only makes the library's query (ordinal 3) and decodes the
// same 20 icons with GDI+. Then a category tab clicked with the mouse until its new page is
// painted, against the same baseline for that category. Then the time of one 500 ms tick of
// the page over its full list, which reads the download folder setting and tests an installer
// for every row.
//
//   LibraryPageBench.exe [rounds]
#include "DuiSystem.h"  // first: the framework's headers order winsock2.h before windows.h

#include <gdiplus.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "AppGlobals.h"
#include "BenchClock.h"
#include "BuiltinControls.h"
#include "DlgBase.h"
#include "DownloadFolder.h"
#include "DuiGridCtrl.h"
#include "DuiHandlerDuiTreasury.h"
#include "DuiHandlerMain.h"
#include "DuiTabCtrl.h"
#include "SoftListRows.h"
#include "VexanorFunTest.h"
#include "WideText.h"
#include "WkeViewFactory.h"

CWideText SettingFolderText;  // the program defines it among its statics

namespace {

CString ProgramFolder()
{
    CString path = L"Z:";
    for (const char* p = VX_APP_BIN; *p; ++p) path += (*p == '/') ? L'\\' : static_cast<wchar_t>(*p);
    return path + L"\\";
}

// What the window has queued. RDW_UPDATENOW has painted already; paints and timer ticks are
// left out, since on a loaded machine a paint outlasts the page's ticks and they would never end.
void Pump()
{
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE | PM_QS_INPUT | PM_QS_POSTMESSAGE | PM_QS_SENDMESSAGE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

// The page of a category through the library alone: its query and its icons decoded.
double Baseline(const TabItem& tab, int nOffset)
{
    VxBench::Stopwatch watch;
    const SoftQuery query = CSoftListRows::MakeQuery(1, nOffset, tab.nData1, 1, L"");
    std::unique_ptr<SoftPage> page = CSoftListRows::NewPage();
    SoftLib::QuerySoftList(&query, page.get());
    const CString folder = ProgramFolder();
    for (int i = 0; i < CSoftListRows::RowsOf(*page); ++i) {
        const CString path = folder + page->entries[i].iconPath;
        std::unique_ptr<Gdiplus::Bitmap> icon(Gdiplus::Bitmap::FromFile(path));
        if (icon) icon->GetWidth();
    }
    return watch.Milliseconds();
}

// The user's click on a category tab as the window receives it, then the paint of what the
// page marked. The category's grid is emptied before, so the click builds it as a first visit.
// Only sent messages: the window's queue is not pumped, since after such a click a pump kept
// running the page's timer ticks and never came back.
struct SwitchTimes {
    double dClicked = 0;
    double dPainted = 0;
};

SwitchTimes ClickCategory(CDlgBase& dlg, CDuiTabCtrl& tabs, int nTab)
{
    TabItem* pTab = tabs.GetTab(nTab);
    if (CDuiGridCtrl* pGrid = CDuiHandlerDuiTreasury::FindGridCtrl(pTab->pPage)) pGrid->ClearRows();
    const HWND hWnd = dlg.GetSafeHwnd();
    const CPoint point = pTab->rc.CenterPoint();
    ::SendMessageW(hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(point.x, point.y));
    ::UpdateWindow(hWnd);
    SwitchTimes times;
    VxBench::Stopwatch watch;
    ::SendMessageW(hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(point.x, point.y));
    ::SendMessageW(hWnd, WM_LBUTTONUP, 0, MAKELPARAM(point.x, point.y));
    times.dClicked = watch.Milliseconds();
    ::UpdateWindow(hWnd);
    times.dPainted = watch.Milliseconds();
    return times;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    const int nRounds = argc > 1 ? _wtoi(argv[1]) : 15;
    DuiLoom::RegisterBuiltinControls();
    ::SetEnvironmentVariableW(L"VEXANOR_CONTENT_URL", L"http://127.0.0.1:9/");
    ::SetCurrentDirectoryW(ProgramFolder());
    VxFunTest_Reset(0);
    VxFunTest_SetReadyBits(kReadyLists);
    DuiSystem::SetRootPath(ProgramFolder());
    auto* pSystem = new DuiSystem(::GetModuleHandleW(nullptr), 0, L"Vexanor.ui", 11161, 102, L"");
    pSystem->AddControlFactory(NewWkeViewFactory());
    CDlgBase* pDlg = DuiSystem::CreateDialogFromXml(L"dlg_main", nullptr, L"", TRUE, 0, TRUE);
    if (pDlg == nullptr) {
        std::printf("no main window\n");
        return 1;
    }
    auto* pMain = new CDuiHandlerMain;
    pMain->SetDialog(pDlg);
    DuiSystem::BindDuiHandler(pDlg, pMain, L"", FALSE);
    pDlg->Create(pDlg->GetIDTemplate(), nullptr);
    pDlg->ShowWindow(SW_SHOW);
    Pump();
    pMain->OnTimer(pMain->GetTimerId(), L"");
    auto* pMainTabs = dynamic_cast<CDuiTabCtrl*>(pDlg->GetControl(L"tabctrl.main"));
    pMainTabs->SelectTab(pMainTabs->FindTab(L"tab.treasury"));
    auto* pPage = dynamic_cast<CDuiHandlerDuiTreasury*>(pDlg->GetControl(L"tab.treasury")->GetDuiHandler());
    auto* pCategories = dynamic_cast<CDuiTabCtrl*>(pDlg->GetControl(L"tabctrl.controls"));
    TabItem* pTab = pCategories ? pCategories->GetTab(pCategories->GetSelectedTab()) : nullptr;
    if (pPage == nullptr || pTab == nullptr || pTab->nData2 <= 40) {
        std::printf("no library page with three pages\n");
        return 1;
    }
    pDlg->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Pump();

    std::vector<double> pressed, built, baseline;
    for (int round = 0; round < nRounds; ++round) {
        const int nButton = 2 + round % 2;  // pages 2 and 3 in turn, so each press rebuilds
        VxBench::Stopwatch watch;
        pPage->ShowPage(CString(std::to_wstring(nButton).c_str()));
        built.push_back(watch.Milliseconds());
        pDlg->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        Pump();
        pressed.push_back(watch.Milliseconds());
        baseline.push_back(Baseline(*pTab, (nButton - 1) * CSoftListRows::kRowsPerPage));
    }
    std::vector<double> switched, switchBuilt, switchBaseline;
    for (int round = 0; round < nRounds; ++round) {
        const int nTab = 1 + round % 2;  // two categories in turn, each emptied before its click
        const SwitchTimes times = ClickCategory(*pDlg, *pCategories, nTab);
        if (pCategories->GetSelectedTab() != nTab) {
            std::printf("the click did not select category %d\n", nTab);
            return 1;
        }
        switched.push_back(times.dPainted);
        switchBuilt.push_back(times.dClicked);
        switchBaseline.push_back(Baseline(*pCategories->GetTab(nTab), 0));
    }
    CDuiGridCtrl* pGrid = pPage->GetCurrentGrid();
    std::vector<double> ticks;
    for (int round = 0; round < nRounds; ++round) {
        VxBench::Stopwatch watch;
        pPage->OnTimer(pPage->GetTimerId(), L"");
        ticks.push_back(watch.Milliseconds());
    }
    {
        VxBench::Stopwatch watch;
        for (int i = 0; i < 20; ++i) GetDownloadPath();
        std::printf("20 reads of the download folder setting: %.2f ms\n", watch.Milliseconds());
    }
    {
        VxBench::Stopwatch watch;
        for (int i = 0; i < 160; ++i) {
            auto* pButton = dynamic_cast<CControlBaseFont*>(DuiSystem::CreateControlByTag(L"button", nullptr, nullptr));
            pButton->SetImageCount(3);
            pButton->SetImageFromValue(L"skins\\Vexanor\\default\\OPEN_SOFT.png");
            delete pButton;
        }
        std::printf("160 buttons made with their pictures: %.2f ms\n", watch.Milliseconds());
    }
    const double dPressed = VxBench::Median(pressed);
    const double dBaseline = VxBench::Median(baseline);
    std::printf("page button to painted page of %d rows: %.2f ms (median of %d)\n", pGrid ? pGrid->GetRowCount() : 0,
                dPressed, nRounds);
    std::printf("  of which the rows are built in %.2f ms, the rest is painting\n", VxBench::Median(built));
    std::printf("baseline, ordinal-3 query and 20 icons decoded: %.2f ms\n", dBaseline);
    std::printf("ratio page / baseline: %.2f\n", dBaseline > 0 ? dPressed / dBaseline : 0.0);
    const double dSwitched = VxBench::Median(switched);
    const double dSwitchBaseline = VxBench::Median(switchBaseline);
    std::printf("category tab clicked to painted page: %.2f ms (median of %d)\n", dSwitched, nRounds);
    std::printf("  of which the click with its rows takes %.2f ms, the rest is painting\n", VxBench::Median(switchBuilt));
    std::printf("baseline, the category's ordinal-3 query and 20 icons decoded: %.2f ms\n", dSwitchBaseline);
    std::printf("ratio switch / baseline: %.2f\n", dSwitchBaseline > 0 ? dSwitched / dSwitchBaseline : 0.0);
    std::printf("one 500 ms tick over the full page: %.2f ms (median; first %.2f ms with the icons)\n",
                VxBench::Median(ticks), ticks.empty() ? 0.0 : ticks.front());
    DuiSystem::ReleaseInstance();
    VxFunTest_SetReadyBits(-1);
    return 0;
}
