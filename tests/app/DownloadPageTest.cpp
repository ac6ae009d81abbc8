// The downloads page over the product skin, the program's download manager with the real
// engine stand-in, the function library stand-in and a loopback server in process.
#include "DownloadTestKit.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "AppGlobals.h"
#include "AppPaths.h"
#include "AppTestKit.h"
#include "DownloadFolder.h"
#include "DuiHandlerDuiDownload.h"
#include "DuiTabCtrl.h"
#include "DuiText.h"
#include "ScratchFolder.h"
#include "VexanorStart.h"

namespace {

using AppTest::MainWindow;
using AppTest::RecordingShell;
using DownTest::CountOf;
using DownTest::Expected;
using DownTest::FileNameOf;
using DownTest::Journal;
using DownTest::SetTaskState;
using DownTest::WriteBytes;

// Handed to the manager as its folder source in SetUp. It asks the settings afresh at each call
// and keeps no copy, so a path saved or written to the settings file during a test is what the
// next call returns.
std::wstring SettingsFolder() { return GetDownloadPath().GetString(); }

// The pixels of a picture drawn at its own size.
std::vector<Gdiplus::ARGB> PixelsOf(Gdiplus::Image& image)
{
    const INT w = static_cast<INT>(image.GetWidth()), h = static_cast<INT>(image.GetHeight());
    // Both the tab's picture and the icon files pass through this one 32-bit format, so their
    // pixels can be compared whatever format each was loaded in. The inner block destroys the
    // Graphics before the pixels are read, which finishes its drawing and releases the bitmap.
    Gdiplus::Bitmap canvas(w, h, PixelFormat32bppARGB);
    {
        Gdiplus::Graphics graphics(&canvas);
        graphics.DrawImage(&image, 0, 0, w, h);
    }
    // Filled row by row from the top left, so two pictures of the same size give equal vectors
    // exactly when each pixel agrees.
    std::vector<Gdiplus::ARGB> pixels;
    for (INT y = 0; y < h; ++y)
        for (INT x = 0; x < w; ++x) {
            Gdiplus::Color colour;
            canvas.GetPixel(x, y, &colour);
            pixels.push_back(colour.GetValue());
        }
    return pixels;
}

// Which of its two icons the main strip's downloads tab holds: 17 (nothing under way), 18, or 0.
int DownloadTabIcon(const MainWindow& window)
{
    auto* pTabs = window.Control<CDuiTabCtrl>(L"tabctrl.main");
    // A missing strip, tab or picture gives 0, the same answer as a picture that matches neither
    // icon. A test expecting 17 or 18 therefore fails on a wrong icon and on a missing one alike.
    TabItem* pTab = pTabs ? pTabs->GetTab(pTabs->FindTab(L"tab.download")) : nullptr;
    if (pTab == nullptr || pTab->pImage == nullptr) return 0;
    const std::vector<Gdiplus::ARGB> shown = PixelsOf(*pTab->pImage);
    for (const int icon : {17, 18}) {
        // The loaded picture belongs to this loop. It is deleted right after the comparison and
        // before the return, so a match and a mismatch both release it; a file that doesn't load
        // is skipped.
        Gdiplus::Image* pFile = nullptr;
        CString strFile;
        strFile.Format(L"skins\\Vexanor\\icon\\qeld_ico_%d.png", icon);
        if (!DuiSystem::GetInstance()->LoadImageFile(strFile, FALSE, pFile)) continue;
        const bool same = PixelsOf(*pFile) == shown;
        delete pFile;
        if (same) return icon;
    }
    return 0;
}

// Each test gets its own window, server and folder, but the download manager, the library and
// CurrentMainPage are globals that outlive it. SetUp ties them to the new objects, and TearDown
// must empty and detach them again, or records and settings of one test would show up in the next
// one's counts.
class DownloadPage : public ::testing::Test {
protected:
    // The order matters. The server has to run before its address goes to the library, the manager
    // is initialised before it gets its folder source, and the page's handler is looked up in a
    // window that already exists. A failed ASSERT here ends the set-up, and the test body is then
    // not run.
    void SetUp() override
    {
        m_window = std::make_unique<MainWindow>();
        ASSERT_NE(m_window->Dialog(), nullptr);
        ASSERT_TRUE(m_server.Start());
        SoftLib::SetServerUrl(m_server.RootUrlW().c_str());
        SoftLib::SetDownloadEventCallback(&CDownManager::DownloadEventCallback);
        VxFunTest_SetCallbackMode(0, 0);
        // The tick count in the name keeps the folders of successive tests and runs apart, so an
        // installer left by one is not found by another.
        m_folder = VxTest::ExeDir() + L"\\dlpage-" + std::to_wstring(::GetTickCount());
        ::CreateDirectoryW(m_folder.c_str(), nullptr);
        ASSERT_NE(theDownManager.Init(), 0);
        theDownManager.SetDownloadFolderSource(&SettingsFolder);
        ASSERT_TRUE(SaveDownloadPath(m_folder.c_str()));
        CControlBase* pPage = m_window->Control<CControlBase>(L"tab.download");
        ASSERT_NE(pPage, nullptr);
        // The page is reached as a control of the main window, but the tests drive its handler.
        // The cast yields null for a handler of another type, which the next line turns into a
        // failed set-up instead of a crash in the test.
        m_pPage = dynamic_cast<CDuiHandlerDuiDownload*>(pPage->GetDuiHandler());
        ASSERT_NE(m_pPage, nullptr);
        // Cleared last, so that library calls made during set-up are not counted by tests that
        // expect an exact number of journal entries.
        VxFunTest_ClearJournal();
    }
    void TearDown() override
    {
        // Bodies still held are let go first, so that no transfer is left waiting on the server
        // while the downloads are deleted and the manager and the server shut down.
        m_server.ReleaseHeld();
        DownTaskMap records;
        // The loop walks a copy, because DeleteDownload changes the manager's own records and
        // would disturb an iteration over them.
        theDownManager.CopyTaskMap(records);
        for (const auto& entry : records) theDownManager.DeleteDownload(entry.first);
        theDownManager.RemoveAllTaskRecords();
        theDownManager.Uninit();
        theDownManager.SetDownloadFolderSource(nullptr);
        ::DeleteFileW(theDownManager.UnfinishedListPath().c_str());
        m_window.reset();
        m_server.Stop();
        SaveDownloadPath(L"");
        ::DeleteFileW(GetSettingsFilePath());
        VxTest::ScratchFolder::RemoveTree(m_folder);
        // Tests change this global: one sets it to 2, and showing the downloads page makes it 5.
        // Set back to 1 so the next test starts from the same page number.
        CurrentMainPage = 1;
    }

    // Asks the library anew at each call and gives the caller an object of its own, so StartHeld
    // can overwrite the URL in it without changing what later calls return.
    std::unique_ptr<SoftInfo> Info(int id)
    {
        std::unique_ptr<SoftInfo> info(new SoftInfo());
        SoftLib::GetSoftInfo(id, info.get());
        return info;
    }
    // The name comes from the library's URL. StartHeld puts the same name at the end of its own
    // URL, so the file a held download is saved as is still the one PathOf predicts.
    std::wstring NameOf(int id) { return FileNameOf(Info(id)->downloadUrl); }
    // Uses the fixture's folder, not the folder now in the settings. After a test saves another
    // path, this still means the earlier place, which lets the test tell the two folders apart.
    std::wstring PathOf(int id) { return m_folder + L"\\" + NameOf(id); }
    // The n-th software that is not installed.
    int NotInstalled(int n)
    {
        // The count goes down only at software that is not installed, because && skips n-- for the
        // rest: n = 0 returns the first match, n = 1 passes over one and returns the second. Ids
        // rise with n. The status is read at the time of the call, so take the ids before anything
        // gets installed; 0 means there were too few.
        for (int id = 1001; id < 1400; ++id)
            if (SoftLib::GetSoftStatus(id) == kSoftNotInstalled && n-- == 0) return id;
        return 0;
    }
    // A download the server holds half-way until released.
    XlTaskHandle StartHeld(int id)
    {
        std::unique_ptr<SoftInfo> info = Info(id);
        // Only the path differs from the library's URL: the held route makes the server stop
        // half-way until ReleaseHeld. A test can thus count on the download being unfinished for
        // as long as it needs.
        const std::wstring url = m_server.RootUrlW() + L"download/held/" + NameOf(id);
        wcsncpy(info->downloadUrl, url.c_str(), 127);
        const XlTaskHandle task = theDownManager.StartDownload(info.get(), 1);
        // EXPECT and not ASSERT, since gtest's fatal assertions can't be used in a function that
        // returns a value. The test goes on with a 0 handle if the start failed.
        EXPECT_NE(task, 0);
        return task;
    }
    // An installer the library announces as downloaded: a finished record.
    void RegisterFile(int id)
    {
        // The whole installer is put on disk before the event names it, so the record points at a
        // file that exists. A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_TRUE(WriteBytes(PathOf(id), Expected(NameOf(id))));
        DownloadEvent event{1, 2, id, {}};
        wcsncpy(event.path, PathOf(id).c_str(), 259);
        ASSERT_TRUE(theDownManager.RegisterDownloadedFile(&event));
    }
    CDuiTabCtrl* Tabs() { return m_window->Control<CDuiTabCtrl>(L"tabctrl.download"); }
    CControlBase* Control(const wchar_t* name)
    {
        CControlBase* pPage = m_window->Control<CControlBase>(L"tab.download");
        return pPage ? pPage->GetControl(CString(name)) : nullptr;
    }
    void SelectTab(const wchar_t* name)
    {
        // Moving the strip and telling the page are two steps. The handler gets the tab message
        // directly, with the strip's own ID, so the new list can be checked as soon as this
        // returns.
        Tabs()->SelectTab(Tabs()->FindTab(name));
        EXPECT_EQ(m_pPage->OnDuiMessage(Tabs()->GetID(), L"tabctrl.download", 1, 0, 0), 1);
    }
    // The main window on this page, laid out, so rows can be pointed at.
    void ShowPage()
    {
        // Works on the outer strip and the main window's handler, unlike SelectTab, which talks to
        // the strip inside the page and to the page's handler.
        auto* pMainTabs = m_window->Control<CDuiTabCtrl>(L"tabctrl.main");
        pMainTabs->SelectTab(pMainTabs->FindTab(L"tab.download"));
        m_window->Handler()->OnDuiMessage(pMainTabs->GetID(), L"tabctrl.main", 1, 0, 0);
        Redraw();
    }
    void Redraw()
    {
        // RDW_UPDATENOW paints before the call returns, and the pump then handles what the
        // painting posted. Positions and pictures read afterwards belong to the current state of
        // the list.
        m_window->Dialog()->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        VxTest::PumpPending();
    }
    std::vector<int> RowIds()
    {
        // Reads the grid of the tab chosen last, in row order. No grid gives an empty list, the
        // same as a grid without rows, so tests that act on row 0 first check the expected ids or
        // size.
        std::vector<int> ids;
        CDuiGridCtrl* pGrid = m_pPage->GetCurrentGrid();
        for (int i = 0; pGrid && i < pGrid->GetRowCount(); ++i) ids.push_back(pGrid->GetRowInfo(i)->nSoftId);
        return ids;
    }
    // Calls the timer handler directly with the page's own timer ID, so a test decides when a
    // refresh happens and can look at the page just before and just after it.
    void Tick() { m_pPage->OnTimer(m_pPage->GetTimerId(), L""); }
    // The slot number picks one of the row's controls, and the row is counted in the current grid.
    // The same arguments can mean another software after SelectTab or after a rebuild of the list.
    CControlBase* Cell(int nRow, int nSlot) { return CSoftRowActions::CellControl(*m_pPage->GetCurrentGrid(), nRow, nSlot); }
    bool Shown(int nRow, int nSlot)
    {
        // A control that can't be found counts as hidden. EXPECT_FALSE on this accepts both, while
        // a test that expects a button fails if the cell lacks it.
        CControlBase* pControl = Cell(nRow, nSlot);
        return pControl != nullptr && !pControl->GetHide();
    }

    std::unique_ptr<MainWindow> m_window;
    VxDemo::LoopbackServer m_server;
    std::wstring m_folder;
    CDuiHandlerDuiDownload* m_pPage = nullptr;  // not owned: the framework's
};

// Puts one record in each kind of state: a held download, one handed over for installing and an
// announced installer. The first belongs to the downloading list, the other two to the finished
// list, and all three to the full list.
TEST_F(DownloadPage, EachTabListsTheRecordsOfItsStates)
{
    const int downloading = NotInstalled(0), handedOver = NotInstalled(1), settled = NotInstalled(2);
    StartHeld(downloading);
    StartHeld(handedOver);
    // The handed-over download is still held by the server, so its installer is written by hand
    // under the final name before it is marked as installing.
    ASSERT_TRUE(WriteBytes(PathOf(handedOver), Expected(NameOf(handedOver))));
    ASSERT_TRUE(theDownManager.MarkInstalling(handedOver));
    RegisterFile(settled);
    std::vector<int> all{downloading, handedOver, settled};
    // Rows are expected in rising order of software id, not in the order the records were made, so
    // the expected list is sorted too.
    std::sort(all.begin(), all.end());
    SelectTab(L"tab.all");
    EXPECT_EQ(RowIds(), all);
    SelectTab(L"tab.downloading");
    EXPECT_EQ(RowIds(), std::vector<int>{downloading});
    SelectTab(L"tab.EndDownload");
    std::vector<int> finished{handedOver, settled};
    std::sort(finished.begin(), finished.end());
    EXPECT_EQ(RowIds(), finished);

    GridRow* pRow = m_pPage->GetCurrentGrid()->GetRowInfo(0);
    CString id;
    // The row's text id is built from the software id: software 1001 would have "id_1_1001".
    id.Format(L"id_1_%d", pRow->nSoftId);
    EXPECT_STREQ(pRow->strId.GetString(), id.GetString());
    // The installer lies in the download folder under its URL's name: "Setup" is the state button.
    EXPECT_STREQ(Cell(0, SlotState)->GetName().GetString(), L"Setup");
    EXPECT_EQ(m_pPage->GetCurrentGrid()->GetSubItem(0, 4)->vecControl.size(), 8u);
}

TEST_F(DownloadPage, SwitchingTheMainWindowToThePageRebuildsItsList)
{
    // SelectTab is deliberately absent here. The row can only come from the list that the main
    // window's page change builds.
    const int id = NotInstalled(0);
    StartHeld(id);
    ShowPage();
    EXPECT_EQ(CurrentMainPage, 5);
    EXPECT_EQ(RowIds(), std::vector<int>{id});
}

TEST(DownloadPageGrids, ListByName)
{
    // The states are indexed 0 to 2, in step with the number passed to GridListsState, so every
    // grid is asked about each state: twelve checks in all. The last name, "gridctrl", begins like
    // the other three yet must list nothing, which rules out a match on the beginning of the name.
    struct Case {
        const wchar_t* grid;
        bool states[3];
    };
    for (const Case& c : {Case{L"gridctrl_all", {true, true, true}}, Case{L"gridctrl_downing", {true, false, false}},
                          Case{L"gridctrl_endDown", {false, true, true}}, Case{L"gridctrl", {false, false, false}}})
        for (int state = 0; state < 3; ++state)
            EXPECT_EQ(CDuiHandlerDuiDownload::GridListsState(c.grid, state) != FALSE, c.states[state])
                << CStringA(c.grid).GetString() << " " << state;
}

TEST_F(DownloadPage, WithoutRecordsEveryCountIsZeroAndTheBadgeIsOff)
{
    // The captions and the badge are refreshed by the tick, so it is needed even though there is
    // nothing to list.
    SelectTab(L"tab.all");
    Tick();
    EXPECT_STREQ(Tabs()->GetTab(Tabs()->FindTab(L"tab.all"))->strTitle.GetString(), L"全部软件(0)");
    EXPECT_STREQ(Tabs()->GetTab(Tabs()->FindTab(L"tab.downloading"))->strTitle.GetString(), L"正在下载(0)");
    EXPECT_STREQ(Tabs()->GetTab(Tabs()->FindTab(L"tab.EndDownload"))->strTitle.GetString(), L"下载完成(0)");
    auto* pDescription = dynamic_cast<CDuiText*>(Control(L"describe.download"));
    ASSERT_NE(pDescription, nullptr);
    // The line under the tabs keeps the whole sentence as its title and the bare number as its
    // marked text; both have to follow the count.
    EXPECT_STREQ(pDescription->GetTitle().GetString(), L"全部软件共0款软件");
    EXPECT_STREQ(pDescription->GetMarkText().GetString(), L"0");
    auto* pBadge = m_window->Control<CControlBaseFont>(L"button.downcount");
    // With nothing under way the badge is empty and disabled; it doesn't show a 0.
    EXPECT_STREQ(pBadge->GetTitle().GetString(), L"");
    EXPECT_TRUE(pBadge->GetDisable());
}

TEST_F(DownloadPage, TheBadgeAndCaptionsFollowTheUnfinishedDownloadsWhateverPageIsShown)
{
    // Another page's number is set on purpose: the tick has to keep the badge, the captions and
    // the tab icon current even when the downloads page is not the one shown.
    CurrentMainPage = 2;
    const int id = NotInstalled(0);
    StartHeld(id);
    SelectTab(L"tab.downloading");
    Tick();
    auto* pBadge = m_window->Control<CControlBaseFont>(L"button.downcount");
    EXPECT_STREQ(pBadge->GetTitle().GetString(), L"1");
    EXPECT_FALSE(pBadge->GetDisable());
    EXPECT_STREQ(Tabs()->GetTab(Tabs()->FindTab(L"tab.downloading"))->strTitle.GetString(), L"正在下载(1)");
    EXPECT_STREQ(dynamic_cast<CDuiText*>(Control(L"describe.download"))->GetTitle().GetString(), L"正在下载共1款软件");
    EXPECT_EQ(DownloadTabIcon(*m_window), 18);
    // The deletion alone is not expected to change the window. The next tick must take back all
    // three signs: the badge's text, its enabled state and icon 18.
    theDownManager.DeleteDownload(id);
    Tick();
    EXPECT_STREQ(pBadge->GetTitle().GetString(), L"");
    EXPECT_TRUE(pBadge->GetDisable());
    EXPECT_EQ(DownloadTabIcon(*m_window), 17);
}

// Pairs the fraction the engine reports with what the row must show. 0.456 is 45.6 per cent and is
// cut to 45, not rounded to 46; 1.2 is held at 100; 0 hides the text and leaves the progress at 0.
struct PercentCase {
    const char* name;
    float fraction;
    bool shown;
    const wchar_t* text;
    int progress;
};

class DownloadPercent : public DownloadPage, public ::testing::WithParamInterface<PercentCase> {};

TEST_P(DownloadPercent, FollowsTheEnginesFraction)
{
    const int id = NotInstalled(0);
    const XlTaskHandle task = StartHeld(id);
    SelectTab(L"tab.all");
    ASSERT_EQ(SetTaskState(task, XL_STATE_DOWNLOADING, GetParam().fraction), 1);
    Tick();
    // Delete and pause are offered at each fraction, even at 0 and beyond 1, because the buttons
    // depend on the state and not on how far the download got.
    EXPECT_TRUE(Shown(0, SlotDelUpdate));
    EXPECT_TRUE(Shown(0, SlotPauseUpdate));
    EXPECT_FALSE(Shown(0, SlotStartUpdate));
    EXPECT_EQ(Shown(0, SlotPercent), GetParam().shown);
    // The text is compared only where it is visible. In the 0 case the control is hidden and its
    // content doesn't matter.
    if (GetParam().shown) {
        EXPECT_STREQ(dynamic_cast<CControlBaseFont*>(Cell(0, SlotPercent))->GetTitle().GetString(), GetParam().text);
    }
    EXPECT_EQ(m_pPage->GetCurrentGrid()->GetRowInfo(0)->nProgress, GetParam().progress);
}

// The last argument names each case after its name field. gtest builds the test's full name from
// it, so a new case needs a unique name of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, DownloadPercent,
                         ::testing::Values(PercentCase{"nothing_yet", 0.0f, false, L"", 0},
                                           PercentCase{"part", 0.456f, true, L"45%", 45},
                                           PercentCase{"beyond_the_end", 1.2f, true, L"100%", 100}),
                         [](const ::testing::TestParamInfo<PercentCase>& info) { return std::string(info.param.name); });

// The states a row reaches besides downloading, each from a row the tick showed at 45 %: the
// buttons left shown (every other one hidden and disabled), the progress and the per-cent text.
enum class Reach { RecordGone, RecordGoneNewerVersion, Paused, Failed, InstallerAnnounced };

// An empty shown list stands for a row that is gone altogether, not for a row without buttons; the
// test then checks the list and its count and leaves early. For the other cases, each slot that
// isn't listed must be hidden.
struct RowStateCase {
    const char* name;
    Reach reach;
    int state;
    std::vector<int> shown;
    const wchar_t* percent;  // null: hidden
    int progress;
};

class DownloadRowState : public DownloadPage, public ::testing::WithParamInterface<RowStateCase> {};

TEST_P(DownloadRowState, ShowsTheButtonsOfItsState)
{
    const RowStateCase& c = GetParam();
    const int id = NotInstalled(0);
    // Forced before the download starts, so that deleting the record later leaves the software as
    // updatable and not merely as not downloaded. The library keeps the forced status beyond the
    // test, hence the calls with -1 on both ways out.
    if (c.reach == Reach::RecordGoneNewerVersion) VxFunTest_ForceSoftStatus(id, kSoftNewerVersion);
    const XlTaskHandle task = StartHeld(id);
    SelectTab(L"tab.all");
    ASSERT_EQ(RowIds(), std::vector<int>{id});
    ASSERT_EQ(SetTaskState(task, XL_STATE_DOWNLOADING, 0.456f), 1);
    Tick();
    // The row must show its per-cent text first. Otherwise a text that is hidden after the second
    // tick would prove nothing about the change of state.
    ASSERT_TRUE(Shown(0, SlotPercent));
    switch (c.reach) {
    case Reach::RecordGone:
    case Reach::RecordGoneNewerVersion: theDownManager.DeleteDownload(id); break;
    case Reach::Paused: ASSERT_EQ(SetTaskState(task, XL_STATE_PAUSED, 0.2f), 1); break;
    case Reach::Failed: ASSERT_EQ(SetTaskState(task, XL_STATE_FAILED, 0.2f), 1); break;
    // The download is deleted before the same software is announced, so the new record comes from
    // the library's event and not from a transfer of this run. That is why the tick must leave it
    // to the user.
    case Reach::InstallerAnnounced:
        theDownManager.DeleteDownload(id);
        RegisterFile(id);
        break;
    }
    // Checks the manager before the page is refreshed, so a failure tells whether the state itself
    // or the row drawn from it is wrong.
    ASSERT_EQ(theDownManager.GetSoftState(id), c.state);
    VxFunTest_ClearJournal();
    Tick();
    if (c.shown.empty()) {
        // A download that left the manager leaves the list, which the counts beside it follow.
        EXPECT_TRUE(RowIds().empty());
        EXPECT_STREQ(Tabs()->GetTab(Tabs()->FindTab(L"tab.all"))->strTitle.GetString(), L"全部软件(0)");
        VxFunTest_ForceSoftStatus(id, -1);
        return;
    }
    // Hidden and disabled have to go together: a button left enabled while hidden fails here too.
    // The per-cent slot is skipped because it is a text with an expectation of its own below.
    for (int slot = 0; slot < 8; ++slot) {
        if (slot == SlotPercent) continue;
        const bool shown = std::find(c.shown.begin(), c.shown.end(), slot) != c.shown.end();
        EXPECT_EQ(Shown(0, slot), shown) << "slot " << slot;
        EXPECT_EQ(Cell(0, slot)->GetDisable() != FALSE, !shown) << "slot " << slot;
    }
    EXPECT_EQ(Shown(0, SlotPercent), c.percent != nullptr);
    if (c.percent != nullptr) {
        EXPECT_STREQ(dynamic_cast<CControlBaseFont*>(Cell(0, SlotPercent))->GetTitle().GetString(), c.percent);
    }
    EXPECT_EQ(m_pPage->GetCurrentGrid()->GetRowInfo(0)->nProgress, c.progress);
    // Installing runs in the background, so the count of 0 means something only once the library
    // is idle.
    ASSERT_EQ(VxFunTest_WaitIdle(5000), 1);
    EXPECT_EQ(CountOf(Journal(), L"14 Install("), 0) << "no state here installs unasked";
    VxFunTest_ForceSoftStatus(id, -1);
}

// Paused and failed both set the engine to 0.2, yet differ in progress. The paused row takes the
// new fraction, 20, while the failed row keeps the 45 of the earlier tick and replaces the
// per-cent text with the failure text.
INSTANTIATE_TEST_SUITE_P(
    Cases, DownloadRowState,
    ::testing::Values(RowStateCase{"not_downloaded", Reach::RecordGone, SoftNotDownloaded, {}, nullptr, 0},
                      RowStateCase{"newer_version", Reach::RecordGoneNewerVersion, SoftUpdatable, {}, nullptr, 0},
                      RowStateCase{"paused", Reach::Paused, SoftPaused, {SlotDelUpdate, SlotStartUpdate}, L"20%", 20},
                      RowStateCase{"failed", Reach::Failed, SoftFailed, {SlotDelUpdate, SlotStartUpdate}, L"下载失败", 45},
                      RowStateCase{"downloaded", Reach::InstallerAnnounced, SoftDownloaded, {SlotSetup}, nullptr, 0}),
    [](const ::testing::TestParamInfo<RowStateCase>& info) { return std::string(info.param.name); });

TEST_F(DownloadPage, ADeletedRowLeavesOnTheNextTick)
{
    const int id = NotInstalled(0);
    StartHeld(id);
    ShowPage();
    SelectTab(L"tab.all");
    Redraw();
    ASSERT_EQ(RowIds(), std::vector<int>{id});
    // The button's message carries no row. The row acted on is the one under the pointer, so the
    // pointer has to be placed first.
    AppTest::HoverGridRow(m_pPage->GetCurrentGrid(), 0);
    EXPECT_EQ(m_pPage->OnDuiMessage(0, L"DelUpdate", 1, 0, 0), 1);
    // Deleting works in two steps. The click hides each control but the state button and asks for
    // a refresh, while the row stays in the grid; the next tick rebuilds the list and clears the
    // request.
    for (int slot = 0; slot < 8; ++slot) EXPECT_EQ(Shown(0, slot), slot == SlotState) << slot;
    EXPECT_TRUE(m_pPage->IsRefreshRequested());
    EXPECT_EQ(RowIds(), std::vector<int>{id});
    Tick();
    EXPECT_FALSE(m_pPage->IsRefreshRequested());
    EXPECT_TRUE(RowIds().empty());
    EXPECT_EQ(theDownManager.CountTasks(0), 0);
}

TEST_F(DownloadPage, ClearingTheListStopsWhatStillRunsAndKeepsFinishedInstallers)
{
    const int running = NotInstalled(0), finished = NotInstalled(1);
    StartHeld(running);
    RegisterFile(finished);
    const std::wstring temporary = PathOf(running) + XLDL_TEMP_SUFFIX;
    // Waits until the partial file is really there. Without this, its absence after the clearing
    // could simply mean that it had not been created yet.
    ASSERT_TRUE(VxTest::PumpUntil([&] { return DownTest::FileExists(temporary); }, DownTest::kWaitMs));
    SelectTab(L"tab.all");
    ASSERT_EQ(RowIds().size(), 2u);
    EXPECT_EQ(m_pPage->OnDuiMessage(0, L"cleanlist.download", 2, 0, 0), 1);
    EXPECT_TRUE(RowIds().empty());
    EXPECT_EQ(theDownManager.CountTasks(0), 0);
    EXPECT_EQ(CountOf(Journal(), L"22 ClearDownloadList"), 1);
    // The records are gone as soon as the message returns, but the engine's task and its partial
    // file go a little later, so these two are waited for and not checked at once.
    EXPECT_TRUE(VxTest::PumpUntil([] { return theDownManager.CountEngineTasks() == 0; }, DownTest::kWaitMs));
    EXPECT_TRUE(VxTest::PumpUntil([&] { return !DownTest::FileExists(temporary); }, DownTest::kWaitMs));
    EXPECT_TRUE(DownTest::FileExists(PathOf(finished)));
    Tick();
    EXPECT_STREQ(Tabs()->GetTab(Tabs()->FindTab(L"tab.all"))->strTitle.GetString(), L"全部软件(0)");
}

// A download that finishes while "正在下载" is shown leaves that list, and the line under the
// tabs counts what the list shows.
TEST_F(DownloadPage, AFinishedDownloadLeavesTheDownloadingList)
{
    const int id = NotInstalled(0);
    const XlTaskHandle task = StartHeld(id);
    ShowPage();
    SelectTab(L"tab.downloading");
    ASSERT_EQ(RowIds(), std::vector<int>{id});
    // The server still holds the body, so completion is staged: the whole file is written under
    // its final name and the engine's task is set to complete.
    ASSERT_TRUE(WriteBytes(PathOf(id), Expected(NameOf(id))));
    ASSERT_EQ(SetTaskState(task, XL_STATE_COMPLETE, 1.0f), 1);
    Tick();
    // The poll sits between two ticks, so the completion has been seen by the page and by the
    // manager, and the list is refreshed once more afterwards. The record must have moved to the
    // finished list, not vanished.
    theDownManager.PollFinished();
    Tick();
    EXPECT_EQ(RowIds(), std::vector<int>{});
    auto* pLine = dynamic_cast<CControlBaseFont*>(Control(L"describe.download"));
    ASSERT_NE(pLine, nullptr);
    EXPECT_STREQ(pLine->GetTitle().GetString(), L"正在下载共0款软件");
    Redraw();
    VxTest::SaveWindowPng(m_window->Dialog()->GetSafeHwnd(), L"app_download_finished_left");
    SelectTab(L"tab.EndDownload");
    EXPECT_EQ(RowIds(), std::vector<int>{id});
}

// A list built when the page is shown shows every row's buttons in the page's first paint,
// before any tick of its timer.
TEST_F(DownloadPage, ANewListShowsEachRowsButtonsInItsFirstPaint)
{
    StartHeld(NotInstalled(0));
    RegisterFile(NotInstalled(1));
    ShowPage();
    SelectTab(L"tab.all");
    Redraw();
    VxTest::SaveWindowPng(m_window->Dialog()->GetSafeHwnd(), L"app_download_rows_first_paint");
    ASSERT_EQ(RowIds().size(), 2u);
    for (int nRow = 0; nRow < 2; ++nRow) {
        int nShown = 0;
        // Adds up the visible slots of each row. No Tick is called before this, so a row whose
        // buttons waited for the timer would count 0 and fail.
        for (int slot = 0; slot < SlotCount; ++slot) nShown += Shown(nRow, slot) ? 1 : 0;
        EXPECT_GT(nShown, 0) << "row " << nRow << " shows its buttons before any tick";
    }
}

struct FinishCase {
    const char* name;
    bool pollFirst;  // the other pages' poll sees the completion before this page's tick
};

class FinishedDownload : public DownloadPage, public ::testing::WithParamInterface<FinishCase> {};

// Both the page's tick and the manager's poll can notice a completion. The cases run them as tick,
// tick, poll and as poll, tick, tick, poll; whichever comes first must hand the installer over,
// and the later ones must not do it again.
TEST_P(FinishedDownload, IsInstalledExactlyOnce)
{
    const int id = NotInstalled(0);
    const XlTaskHandle task = StartHeld(id);
    SelectTab(L"tab.all");
    theDownManager.PollFinished();  // still downloading: nothing to do
    ASSERT_TRUE(WriteBytes(PathOf(id), Expected(NameOf(id))));
    ASSERT_EQ(SetTaskState(task, XL_STATE_COMPLETE, 1.0f), 1);
    if (GetParam().pollFirst) theDownManager.PollFinished();
    Tick();
    Tick();
    theDownManager.PollFinished();
    ASSERT_EQ(VxFunTest_WaitIdle(5000), 1);
    const std::wstring journal = Journal();
    // The first count covers installs of whatever path, the second those of this download's path.
    // Both being 1 means there was one install and it was the right file.
    EXPECT_EQ(CountOf(journal, L"14 Install("), 1) << journal;
    EXPECT_EQ(CountOf(journal, L"14 Install(" + PathOf(id)), 1) << journal;
    EXPECT_EQ(SoftLib::GetSoftStatus(id), kSoftInstalled);
}

INSTANTIATE_TEST_SUITE_P(Cases, FinishedDownload,
                         ::testing::Values(FinishCase{"page_first", false}, FinishCase{"poll_first", true}),
                         [](const ::testing::TestParamInfo<FinishCase>& info) { return std::string(info.param.name); });

// An installer the library announces from an earlier run waits for the user's "Setup", on
// whatever page is shown: a tick hands over only a download of this run that has just finished.
TEST_F(DownloadPage, ATickLeavesAnAnnouncedInstallerToTheUser)
{
    const int id = NotInstalled(0);
    RegisterFile(id);
    SelectTab(L"tab.all");
    ASSERT_EQ(RowIds(), std::vector<int>{id});
    VxFunTest_ClearJournal();
    Tick();
    Tick();
    // Lets background work end first, so an install begun by one of the ticks would already be in
    // the journal.
    ASSERT_EQ(VxFunTest_WaitIdle(5000), 1);
    EXPECT_EQ(CountOf(Journal(), L"14 Install("), 0) << Journal();
    EXPECT_EQ(SoftLib::GetSoftStatus(id), kSoftNotInstalled);
}

// The start of a download writes its numbered steps into the program's local log: a new
// download, then one whose installer is already there.
TEST_F(DownloadPage, TheStartOfADownloadWritesItsStepsToTheLocalLog)
{
    const std::wstring logFolder = VxTest::ExeDir() + L"\\log";
    // Creating the folder fails if it already exists, so old log text can't satisfy the search
    // below.
    ASSERT_TRUE(::CreateDirectoryW(logFolder.c_str(), nullptr)) << "a log folder is left beside the tests";
    theDownManager.Uninit();
    // The fixture's manager is shut down and started again through StartDownloadEngine, so the
    // test runs with the start the program uses and not with the bare Init of SetUp.
    ASSERT_TRUE(StartDownloadEngine(theDownManager, m_folder.c_str()));
    const int id = NotInstalled(0);
    StartHeld(id);
    // With the installer now in place, the second start takes the short way: it logs step 1 and
    // then 2.1, where the first start went through steps 1 to 5.
    ASSERT_TRUE(WriteBytes(PathOf(id), Expected(NameOf(id))));
    StartHeld(id);
    // Logging is switched off before the file is read and its folder removed, so no further line
    // is written in between.
    theDownManager.SetLocalLog(nullptr);
    const std::string log = DownTest::ReadBytes(logFolder + L"\\Vexanor_exe.log");
    VxTest::ScratchFolder::RemoveTree(logFolder);
    size_t at = 0;
    for (const char* step : {"StartDownload 1: ", "StartDownload 2: ", "StartDownload 3: ", "StartDownload 4: ",
                             "StartDownload 5: ", "StartDownload 1: ", "StartDownload 2.1: "}) {
        // Each search begins where the last hit was found, which enforces the order. The second
        // "StartDownload 1: " must lie after step 5, so the first start's line can't be counted
        // for it.
        at = log.find(step, at);
        ASSERT_NE(at, std::string::npos) << "missing, or out of order: " << step << "\n" << log;
    }
    EXPECT_NE(log.find("StartDownload 1: software " + std::to_string(id) + " to " +
                       WideToUtf8String(PathOf(id))),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("earlier download"), std::string::npos) << "the first download of a software has none\n" << log;
}

// The lines the manager writes into the program's local log (from its monitor thread too), kept
// by the test.
std::mutex g_localLinesLock;
// Shared by the tests that keep log lines, and read or changed only under the lock above. Each of
// them clears it before it installs KeepLocalLine, so no line of an earlier test remains.
std::vector<std::string> g_localLines;
// Runs on whichever thread writes the log. It stores a copy of the text, so the kept line doesn't
// depend on the writer's buffer after the call.
void KeepLocalLine(const char* line)
{
    std::lock_guard<std::mutex> lock(g_localLinesLock);
    g_localLines.emplace_back(line);
}

// A download that completes says so in the local log, once, with where its installer is: what a
// support reader looks for after the start's steps.
TEST_F(DownloadPage, ACompletedDownloadIsLoggedOnceWithItsInstaller)
{
    {
        std::lock_guard<std::mutex> lock(g_localLinesLock);
        g_localLines.clear();
    }
    theDownManager.SetLocalLog(&KeepLocalLine);
    const int id = NotInstalled(0);
    // Started by id, and so from the library's own URL and not from the held one: this transfer
    // really runs to its end.
    ASSERT_NE(theDownManager.StartDownloadById(id, 1), 0);
    const std::string complete = "Download complete: " + WideToUtf8String(PathOf(id));
    // Takes the lock itself at each call. Don't call it while holding the lock, because a
    // std::mutex can't be locked twice by one thread.
    auto completeLines = [&] {
        std::lock_guard<std::mutex> lock(g_localLinesLock);
        return std::count_if(g_localLines.begin(), g_localLines.end(),
                             [&](const std::string& line) { return line.find(complete) != std::string::npos; });
    };
    // The install and the log line may come in either order, so both are awaited. The callback is
    // then removed before the final count, which must be exactly 1.
    EXPECT_TRUE(VxTest::PumpUntil([&] {
        theDownManager.PollFinished();
        return CountOf(Journal(), L"14 Install(") > 0 && completeLines() > 0;
    }, DownTest::kWaitMs));
    theDownManager.SetLocalLog(nullptr);
    EXPECT_EQ(completeLines(), 1);
}

TEST_F(DownloadPage, OpenPathOpensAnExistingFolderOrTellsTheUser)
{
    RecordingShell shell;
    EXPECT_EQ(m_pPage->OnDuiMessage(0, L"openpath.download", 2, 0, 0), 1);
    EXPECT_EQ(RecordingShell::Record().opened, std::vector<std::wstring>{m_folder});
    // Points the settings at a folder that doesn't exist. The same message must now lead to the
    // notice for the user.
    ASSERT_TRUE(SaveDownloadPath(L"Q:\\nowhere\\"));
    EXPECT_EQ(m_pPage->OnDuiMessage(0, L"openpath.download", 2, 0, 0), 1);
    EXPECT_EQ(RecordingShell::Record().messages, std::vector<std::wstring>{L"目录未创建。|提示|48"});
}

// Ends the settings dialog from inside its modal run.
bool g_sawSettings = false;
// Runs from the message loop of the modal dialog, which is the one place to act while the test is
// blocked in it. The timer is killed first so that it fires once. Whether the dialog was found is
// noted in g_sawSettings, as the test would otherwise also pass if none had opened.
void CALLBACK EndSettings(HWND, UINT, UINT_PTR id, DWORD)
{
    ::KillTimer(nullptr, id);
    CDlgBase* pDlg = DuiSystem::GetInstance() ? DuiSystem::GetInstance()->FindDuiDialog(L"dlg_setting") : nullptr;
    g_sawSettings = pDlg != nullptr;
    if (pDlg != nullptr) pDlg->EndWithOk();
}

TEST_F(DownloadPage, TheSettingsDialogsHandlerGoesWithIt)
{
    // Counted before the dialog opens and compared after it has closed. An equal count shows that
    // the dialog took its handler with it.
    const int nBefore = DuiSystem::GetInstance()->GetDuiHandlerCount();
    g_sawSettings = false;
    ::SetTimer(nullptr, 0, 50, &EndSettings);
    // Returns only after the dialog has ended, so the timer must be set beforehand.
    EXPECT_EQ(m_pPage->OnDuiMessage(0, L"setting.download", 2, 0, 0), 1);
    EXPECT_TRUE(g_sawSettings);
    EXPECT_EQ(DuiSystem::GetInstance()->GetDuiHandlerCount(), nBefore);
    EXPECT_EQ(DuiSystem::GetInstance()->FindDuiDialog(L"dlg_setting"), nullptr);
}

TEST_F(DownloadPage, Picture)
{
    const int running = NotInstalled(0), paused = NotInstalled(1), finished = NotInstalled(2);
    ASSERT_EQ(SetTaskState(StartHeld(running), XL_STATE_DOWNLOADING, 0.456f), 1);
    ASSERT_EQ(SetTaskState(StartHeld(paused), XL_STATE_PAUSED, 0.2f), 1);
    RegisterFile(finished);
    ShowPage();
    SelectTab(L"tab.all");
    Tick();
    Redraw();
    EXPECT_FALSE(VxTest::SaveWindowPng(m_window->Dialog()->GetSafeHwnd(), L"app_download_page").empty());
    const VxTest::Capture capture = VxTest::Capture::FromWindow(m_window->Dialog()->GetSafeHwnd());
    CDuiGridCtrl* pGrid = m_pPage->GetCurrentGrid();
    ASSERT_EQ(RowIds().size(), 3u);
    // Maps each download to the row it was drawn in: index 0 is the running one, 1 the paused one,
    // 2 the finished one. The checks below go through it and don't rely on the order of the rows.
    std::vector<int> rowOf(3);
    for (int row = 0; row < 3; ++row) {
        const int id = RowIds()[row];
        rowOf[id == running ? 0 : id == paused ? 1 : 2] = row;
    }
    // Drawn pixels in a control's place: coloured ones for a button's picture, dark ones for text.
    auto count = [&](const CRect& rc, bool (*pred)(COLORREF)) {
        int n = 0;
        for (int y = rc.top; y < rc.bottom; ++y)
            for (int x = rc.left; x < rc.right; ++x) n += pred(capture.Pixel(x, y)) ? 1 : 0;
        return n;
    };
    // Coloured means that the strongest and weakest channel differ by more than 80. A pixel of
    // 200, 100, 90 differs by 110 and counts; a grey of 120, 120, 120 differs by 0 and doesn't.
    auto coloured = [](COLORREF c) {
        const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
        return std::max({r, g, b}) - std::min({r, g, b}) > 80;
    };
    auto dark = [](COLORREF c) { return GetRValue(c) < 110 && GetGValue(c) < 110 && GetBValue(c) < 110; };
    // The places of row 0's controls, moved down to another row.
    auto placeIn = [&](int slot, int row) {
        // The running download's row serves as the pattern for all rows. The shift is the distance
        // in rows times the row height, and is negative for a row above: from row 1 to row 0 it is
        // minus one row height.
        CRect rc = Cell(rowOf[0], slot)->GetRect();
        rc.OffsetRect(0, (row - rowOf[0]) * pGrid->GetRowHeight());
        return rc;
    };
    const int kRunning = 0, kPaused = 1, kFinished = 2;
    // The small buttons of the rows under way; their places lie inside "Setup"'s, so the finished
    // row is told apart by "Setup" filling its place.
    for (const auto& drawn : {std::make_pair(kRunning, SlotPauseUpdate), std::make_pair(kRunning, SlotDelUpdate),
                              std::make_pair(kPaused, SlotStartUpdate), std::make_pair(kPaused, SlotDelUpdate)}) {
        EXPECT_GT(count(placeIn(drawn.second, rowOf[drawn.first]), coloured), 20)
            << "row " << drawn.first << " slot " << drawn.second;
    }
    for (const int which : {kRunning, kPaused, kFinished}) {
        // More than half of the place must be coloured. The small buttons inside it colour only a
        // part, so just the finished row may pass this limit.
        const CRect rc = placeIn(SlotSetup, rowOf[which]);
        EXPECT_EQ(count(rc, coloured) > rc.Width() * rc.Height() / 2, which == kFinished) << "Setup, row " << which;
    }
    for (const int which : {kRunning, kPaused, kFinished}) {
        EXPECT_EQ(count(placeIn(SlotPercent, rowOf[which]), dark) > 10, which != kFinished) << "per cent, row " << which;
    }
    // The progress band: 45 % and 20 % of the row's width, none for the finished row.
    auto band = [&](int which, double fraction) {
        const CRect rc = pGrid->GetRect();
        // Samples two pixels above the lower edge of the row, allowing for the header and for
        // scrolling. With a header of 30 and rows of 60, row 1 unscrolled would be sampled at 30 +
        // 120 - 2 = 148 below the grid's top.
        const int y = rc.top + pGrid->GetHeaderHeight() + (rowOf[which] + 1) * pGrid->GetRowHeight() - 2 -
                      pGrid->GetVirtualTop();
        const COLORREF c = capture.Pixel(rc.left + static_cast<int>(fraction * rc.Width()), y);
        // The band is a light green: green almost full, red and blue clearly lower. White fails
        // because its red and blue are at 255.
        return GetGValue(c) > 240 && GetRValue(c) < 225 && GetBValue(c) < 225;
    };
    // Each band is probed on both sides of its end: 45 per cent must cover 40 but not 50, and 20
    // per cent must cover 15 but not 25. The margin leaves room for rounding to pixels.
    EXPECT_TRUE(band(kRunning, 0.40));
    EXPECT_FALSE(band(kRunning, 0.50));
    EXPECT_TRUE(band(kPaused, 0.15));
    EXPECT_FALSE(band(kPaused, 0.25));
    EXPECT_FALSE(band(kFinished, 0.10));
}

// Another writer (an older second start, a hand edit) may change the settings file after the
// engine got its folder: the download still lands where the program looks for its installer.
TEST_F(DownloadPage, ADownloadLandsWhereTheProgramLooksAfterTheSettingsChangedBehindIt)
{
    VxTest::ScratchFolder other;
    const std::string settings = "<?xml version='1.0' encoding='UTF-8'?>\n<!--Setting-->\n<Root>\n\t<DownLoadPath>" +
                                 WideToUtf8String(other.Path().c_str()) + "</DownLoadPath>\n</Root>\n";
    // Written straight to the file, past SaveDownloadPath, so nothing tells the running engine of
    // the change. The next check makes sure that the program's own reader accepts this text.
    ASSERT_TRUE(WriteBytes(GetSettingsFilePath().GetString(), settings));
    ASSERT_EQ(SettingsFolder(), other.Path());
    const int id = NotInstalled(0);
    ASSERT_NE(theDownManager.StartDownloadById(id, 1), 0);
    ASSERT_TRUE(VxTest::PumpUntil([] {
        theDownManager.PollFinished();
        return CountOf(Journal(), L"14 Install(") > 0;
    }, DownTest::kWaitMs)) << CStringA(Journal().c_str()).GetString();
    EXPECT_TRUE(DownTest::ReadBytes(other / NameOf(id)) == Expected(NameOf(id)));
    // The file must be in the new folder and also be absent from the one the engine was started
    // with; a copy in both would fail.
    EXPECT_FALSE(DownTest::FileExists(PathOf(id)));
    EXPECT_EQ(SoftLib::GetSoftStatus(id), kSoftInstalled) << CStringA(Journal().c_str()).GetString();
}


// The server goes away in the middle of a download (stopped while it holds the body half-way):
// the row stays, says that the download failed and offers 继续 and delete; the part is kept and
// the local log says what happened, once. 继续 asks the engine to go on from the part: with the
// server still away it fails again, and says so again.
TEST_F(DownloadPage, ADownloadWhoseServerGoesAwayStaysListedAsFailedWithItsPart)
{
    const std::wstring logFolder = VxTest::ExeDir() + L"\\log";
    ASSERT_TRUE(::CreateDirectoryW(logFolder.c_str(), nullptr)) << "a log folder is left beside the tests";
    // Gone again however the test ends: the other tests of the local log make their own.
    struct LogFolderGoes {
        std::wstring path;
        ~LogFolderGoes()
        {
            // The log is detached before its folder is removed, so no line is written into a
            // folder that is going. As a destructor this also runs when a failed ASSERT leaves the
            // test early.
            theDownManager.SetLocalLog(nullptr);
            VxTest::ScratchFolder::RemoveTree(path);
        }
    } logGoes{logFolder};
    // The line is passed as an argument to "%s" and not as the format itself, because log lines
    // can hold per-cent signs, as the failure line with its "45%" would.
    theDownManager.SetLocalLog([](const char* line) { WriteLocalLog("%s", line); });
    const int id = NotInstalled(0);
    StartHeld(id);
    ShowPage();
    SelectTab(L"tab.all");
    const std::wstring part = PathOf(id) + XLDL_TEMP_SUFFIX;
    // The server is stopped only once it is holding the body, so the transfer is cut in the middle
    // and not before it has begun.
    ASSERT_TRUE(VxTest::PumpUntil([&] { return m_server.HeldNow() > 0; }, DownTest::kWaitMs));
    m_server.Stop();
    // A connection to a port nobody listens on is given up after the stall time under Wine.
    auto stallTime = DownTest::EngineHook<XLTest_SetStallTimeout_t>("XLTest_SetStallTimeout");
    ASSERT_NE(stallTime, nullptr);
    stallTime(2000);
    const std::wstring failed = L"Download failed: software " + std::to_wstring(id) + L" at ";
    auto log = [&] { return Utf8ToWideString(DownTest::ReadBytes(logFolder + L"\\Vexanor_exe.log")); };
    // Ticks while it waits, so the failure is met by the page in the way it would be in use. Any
    // state other than downloading ends the wait; the checks below then tell which one it was.
    auto settled = [&] {
        Tick();
        return theDownManager.GetSoftState(id) != SoftDownloading;
    };
    ASSERT_TRUE(VxTest::PumpUntil(settled, DownTest::kWaitMs));
    // The failure must not undo itself on the ticks after.
    for (int i = 0; i < 3; ++i) Tick();
    Redraw();
    VxTest::SaveWindowPng(m_window->Dialog()->GetSafeHwnd(), L"app_download_failed");

    ASSERT_EQ(RowIds(), std::vector<int>{id}) << "the failed download keeps its row";
    EXPECT_STREQ(Tabs()->GetTab(Tabs()->FindTab(L"tab.all"))->strTitle.GetString(), L"全部软件(1)");
    EXPECT_TRUE(Shown(0, SlotStartUpdate));
    EXPECT_TRUE(Shown(0, SlotDelUpdate));
    EXPECT_FALSE(Shown(0, SlotPauseUpdate));
    ASSERT_TRUE(Shown(0, SlotPercent));
    EXPECT_STREQ(dynamic_cast<CControlBaseFont*>(Cell(0, SlotPercent))->GetTitle().GetString(), L"下载失败");
    EXPECT_TRUE(DownTest::FileExists(part)) << "the part is kept";
    EXPECT_EQ(CountOf(log(), failed), 1) << "once, with its reason";

    AppTest::HoverGridRow(m_pPage->GetCurrentGrid(), 0);
    EXPECT_EQ(m_pPage->OnDuiMessage(0, L"StartUpdate", 1, 0, 0), 1);
    // Waits for the second log line and not for the failed state, which the download already had
    // before the button was pressed. The log still holds the first line, so 2 means one new
    // failure.
    EXPECT_TRUE(VxTest::PumpUntil([&] {
        Tick();
        return CountOf(log(), failed) == 2;
    }, DownTest::kWaitMs)) << "the resumed transfer ran and failed again; state " << theDownManager.GetSoftState(id);
    EXPECT_EQ(RowIds(), std::vector<int>{id});
    EXPECT_TRUE(DownTest::FileExists(part));
}

// The folder is changed while a download runs, and the program starts again: the download is
// installed from where it was saved, and a finished one in the earlier folder stays listed with
// counts that match the rows.
TEST_F(DownloadPage, DownloadsSavedBeforeTheFolderChangedStayWhereTheyAreAndCountsMatchRows)
{
    const int running = NotInstalled(0), earlier = NotInstalled(1);
    StartHeld(running);
    ShowPage();
    SelectTab(L"tab.all");
    VxTest::ScratchFolder other;
    // Saved while the server holds the download, so the transfer begins under one folder and ends
    // under another.
    ASSERT_TRUE(SaveDownloadPath(other.Path().c_str()));
    m_server.ReleaseHeld();
    ASSERT_TRUE(VxTest::PumpUntil([&] {
        Tick();
        return CountOf(Journal(), L"14 Install(") > 0;
    }, DownTest::kWaitMs)) << CStringA(Journal().c_str()).GetString();
    ASSERT_EQ(VxFunTest_WaitIdle(5000), 1);
    // PathOf still means the earlier folder, so this proves that the installer was run from where
    // the download began and not from the newly chosen folder.
    EXPECT_EQ(CountOf(Journal(), L"14 Install(" + PathOf(running)), 1) << CStringA(Journal().c_str()).GetString();

    // The next start: the library announces the installer it knows of, in the earlier folder.
    theDownManager.RemoveAllTaskRecords();
    RegisterFile(earlier);
    for (const wchar_t* tab : {L"tab.all", L"tab.EndDownload"}) {
        SelectTab(tab);
        Tick();
        Tick();
        const CString caption = Tabs()->GetTab(Tabs()->FindTab(tab))->strTitle;
        EXPECT_EQ(RowIds(), std::vector<int>{earlier}) << CStringA(tab).GetString();
        CString expected;
        // The expected number is taken from the rows actually listed, so the caption is checked
        // against the list itself. With one row the caption has to contain "(1)".
        expected.Format(L"(%d)", static_cast<int>(RowIds().size()));
        EXPECT_NE(caption.Find(expected), -1) << CStringA(caption).GetString();
    }
}

}  // namespace

namespace {

// The program ends while one download runs and another is paused, and starts again: both are
// listed again with counts that match; the running one goes on from its part (a range past 0),
// the paused one waits at the fraction its part had until 继续, then goes on from its part too.
// Each comes out whole and is installed.
TEST_F(DownloadPage, DownloadsUnfinishedWhenTheProgramEndsAreTakenUpFromTheirPartsAtTheNextStart)
{
    theDownManager.Uninit();
    ASSERT_TRUE(StartDownloadEngine(theDownManager, m_folder.c_str()));
    const int running = NotInstalled(0), paused = NotInstalled(1);
    for (const int id : {running, paused}) StartHeld(id);
    auto partOf = [&](int id) { return PathOf(id) + XLDL_TEMP_SUFFIX; };
    // Both requests must be held and both partial files must have content. An empty part would
    // leave nothing to go on from, and the range checks below would fail.
    ASSERT_TRUE(VxTest::PumpUntil([&] {
        return m_server.HeldNow() == 2 && !DownTest::ReadBytes(partOf(running)).empty() &&
               !DownTest::ReadBytes(partOf(paused)).empty();
    }, DownTest::kWaitMs));
    theDownManager.StopDownload(paused);
    ASSERT_TRUE(VxTest::PumpUntil([&] { return theDownManager.GetSoftState(paused) == SoftPaused; }, DownTest::kWaitMs));
    // The program ends as its shutdown ends it; the next start has a table of its own.
    EndDownloadEngine(theDownManager);
    // The table in memory is emptied, so the rows seen after the next start have to come from what
    // the manager left on disk.
    theDownManager.RemoveAllTaskRecords();
    for (const int id : {running, paused}) ASSERT_TRUE(DownTest::FileExists(partOf(id))) << "an orderly end keeps the part";
    // Marks where the first run's requests end. Those began at the start of the file and must not
    // be mistaken for the resumed ones.
    const size_t requestsBefore = m_server.Requests().size();
    ASSERT_TRUE(StartDownloadEngine(theDownManager, m_folder.c_str()));
    ShowPage();
    SelectTab(L"tab.all");
    Tick();
    EXPECT_EQ(RowIds(), (std::vector<int>{running, paused}));
    EXPECT_NE(Tabs()->GetTab(Tabs()->FindTab(L"tab.all"))->strTitle.Find(L"(2)"), -1);
    EXPECT_EQ(theDownManager.GetSoftState(paused), SoftPaused);
    XlTaskInfo info{};
    theDownManager.QueryDownloadInfo(paused, &info);
    EXPECT_GT(info.fraction, 0.1f) << "the paused download shows how far its part got";
    // Gives the range start of the last request for this software from the given index on. -1
    // means that it was not requested, 0 that it was asked for from the beginning, and a larger
    // number that the download went on from its part.
    auto lastStartOf = [&](int id, size_t from) {
        const std::vector<VxDemo::RequestRecord> requests = m_server.Requests();
        int64_t start = -1;
        for (size_t i = from; i < requests.size(); ++i)
            if (requests[i].target.find(WideToUtf8String(NameOf(id).c_str())) != std::string::npos)
                start = requests[i].rangeStart;
        return start;
    };
    m_server.ReleaseHeld();
    auto installed = [&](int id) {
        return VxTest::PumpUntil([&] {
            Tick();
            theDownManager.PollFinished();
            return CountOf(Journal(), L"14 Install(" + PathOf(id)) > 0;
        }, DownTest::kWaitMs);
    };
    ASSERT_TRUE(installed(running)) << CStringA(Journal().c_str()).GetString();
    // Checked after the other download has been released, finished and installed, so the paused
    // one had ample opportunity to start by itself.
    EXPECT_EQ(lastStartOf(paused, requestsBefore), -1) << "the paused download asked the server nothing";
    EXPECT_EQ(theDownManager.GetSoftState(paused), SoftPaused);
    const std::vector<int> ids = RowIds();
    // The row is looked up by id before the pointer is moved there, since StartUpdate acts on the
    // row under the pointer and two rows are listed.
    AppTest::HoverGridRow(m_pPage->GetCurrentGrid(), static_cast<int>(std::find(ids.begin(), ids.end(), paused) - ids.begin()));
    EXPECT_EQ(m_pPage->OnDuiMessage(0, L"StartUpdate", 1, 0, 0), 1);
    ASSERT_TRUE(installed(paused)) << CStringA(Journal().c_str()).GetString();
    for (const int id : {running, paused}) {
        // Compares the whole content, so a part joined at the wrong place is noticed even if the
        // length is right.
        EXPECT_TRUE(DownTest::ReadBytes(PathOf(id)) == Expected(NameOf(id))) << id;
        EXPECT_GT(lastStartOf(id, requestsBefore), 0) << id << " goes on from its part";
    }
    SelectTab(L"tab.EndDownload");
    Tick();
    EXPECT_EQ(RowIds(), (std::vector<int>{running, paused}));
}

// A download paused when the program ended, taken up at the next start and resumed with its
// server gone: the failure is logged with how far the part got, not 0 %.
TEST_F(DownloadPage, AResumedDownloadThatFailsIsLoggedAtItsPartsFraction)
{
    theDownManager.Uninit();
    ASSERT_TRUE(StartDownloadEngine(theDownManager, m_folder.c_str()));
    const int id = NotInstalled(0);
    StartHeld(id);
    const std::wstring part = PathOf(id) + XLDL_TEMP_SUFFIX;
    ASSERT_TRUE(VxTest::PumpUntil([&] { return m_server.HeldNow() == 1 && !DownTest::ReadBytes(part).empty(); },
                                  DownTest::kWaitMs));
    theDownManager.StopDownload(id);
    ASSERT_TRUE(VxTest::PumpUntil([&] { return theDownManager.GetSoftState(id) == SoftPaused; }, DownTest::kWaitMs));
    EndDownloadEngine(theDownManager);
    theDownManager.RemoveAllTaskRecords();
    // Stopped before the engine starts again, so the resumed transfer can't receive a byte. The
    // fraction in the log can then come only from the part kept on disk.
    m_server.Stop();
    ASSERT_TRUE(StartDownloadEngine(theDownManager, m_folder.c_str()));
    XlTaskInfo info{};
    theDownManager.QueryDownloadInfo(id, &info);
    // Cut to a whole number, as the log is expected to do: a fraction of 0.456 gives 45. The limit
    // of 10 makes sure that the value can be told from 0 per cent.
    const int keptPercent = static_cast<int>(info.fraction * 100.0f);
    ASSERT_GT(keptPercent, 10) << "the paused download shows how far its part got";
    auto stallTime = DownTest::EngineHook<XLTest_SetStallTimeout_t>("XLTest_SetStallTimeout");
    ASSERT_NE(stallTime, nullptr);
    stallTime(2000);
    {
        std::lock_guard<std::mutex> lock(g_localLinesLock);
        g_localLines.clear();
    }
    theDownManager.SetLocalLog(&KeepLocalLine);
    ASSERT_NE(theDownManager.ResumeDownload(id), 0);
    ASSERT_TRUE(VxTest::PumpUntil([&] { return theDownManager.GetSoftState(id) == SoftFailed; }, DownTest::kWaitMs));
    theDownManager.SetLocalLog(nullptr);
    // Held until the test ends, because line points into the list and is still used in the last
    // check.
    std::lock_guard<std::mutex> lock(g_localLinesLock);
    const std::string failed = "Download failed: software " + std::to_string(id) + " at ";
    const auto line = std::find_if(g_localLines.begin(), g_localLines.end(),
                                   [&](const std::string& text) { return text.find(failed) != std::string::npos; });
    ASSERT_NE(line, g_localLines.end());
    // The number must follow the prefix directly. For software 1001 with half its part, the line
    // would contain "Download failed: software 1001 at 50%".
    EXPECT_NE(line->find(failed + std::to_string(keptPercent) + "%"), std::string::npos) << *line;
}

// Two copies of the program ran at once (a skin without "appMutex" lets them): the one that ends
// last keeps the other's unfinished downloads in the list beside its own.
TEST_F(DownloadPage, TheListOfUnfinishedDownloadsKeepsThoseAnotherCopyLeft)
{
    theDownManager.Uninit();
    ASSERT_TRUE(StartDownloadEngine(theDownManager, m_folder.c_str()));
    const int ours = NotInstalled(0), theirs = NotInstalled(1);
    ASSERT_TRUE(WriteBytes(PathOf(theirs) + XLDL_TEMP_SUFFIX, "part"));
    // One line of the list as another copy would leave it: fields separated by tabs, beginning
    // with software id, path and URL, and closed by a line end.
    const std::string theirLine = std::to_string(theirs) + "\t" + WideToUtf8String(PathOf(theirs).c_str()) +
                                  "\thttp://127.0.0.1:1/" + WideToUtf8String(NameOf(theirs).c_str()) + "\t1\t2500\n";
    StartHeld(ours);
    ASSERT_TRUE(VxTest::PumpUntil([&] { return m_server.HeldNow() == 1; }, DownTest::kWaitMs));
    // The list is replaced after this copy's engine has started, so the manager didn't see the
    // line at its start. It has to read the file again when it ends, or writing its own list would
    // wipe the other copy's entry.
    ASSERT_TRUE(WriteBytes(theDownManager.UnfinishedListPath(), theirLine));
    EndDownloadEngine(theDownManager);
    theDownManager.RemoveAllTaskRecords();
    const std::string list = DownTest::ReadBytes(theDownManager.UnfinishedListPath());
    // The foreign line must survive unchanged to its line end. For the manager's own download only
    // the id and the path are compared, as the remaining fields are its own affair.
    EXPECT_NE(list.find(theirLine), std::string::npos) << list;
    EXPECT_NE(list.find(std::to_string(ours) + "\t" + WideToUtf8String(PathOf(ours).c_str())), std::string::npos) << list;
}

}  // namespace
