// The software library page in the real main window: paging, the category strip, the lists,
// the content page, the row actions and their state display, and a download end to end.
#include <gtest/gtest.h>

#include <algorithm>

#include "AppPaths.h"
#include "BrLog.h"
#include "DuiButton.h"
#include "DuiComboBox.h"
#include "DownManager.h"
#include "DuiHandlerDuiUninstall.h"
#include "DuiScrollVertical.h"
#include "DuiWkeView.h"
#include "SoftPageKit.h"
#include "wke.h"

namespace {

using namespace AppTest;

// count is the number of programs in a category, buttons how many of the ten page buttons it
// needs, and pageDown whether the button for the next ten pages shows. A page holds 20 programs,
// so 21 need two buttons.
struct PagingCase {
    int count;
    int buttons;
    bool pageDown;
};

class LibraryPaging : public ::testing::TestWithParam<PagingCase> {};

TEST_P(LibraryPaging, OneButtonPerPageUpToTenAndNextTenBeyond)
{
    CatalogueWindow window;
    CDuiHandlerDuiTreasury* pPage = window.Treasury();
    ASSERT_NE(pPage, nullptr);
    TabItem tab;
    // The paging bar takes the category's size from nData2, so a tab with nothing else set is
    // enough here.
    tab.nData2 = GetParam().count;
    pPage->UpdatePagingBar(tab);
    for (int i = 1; i <= 10; ++i) {
        // The buttons are named "1" to "10" after their position. The name stays the same while
        // the title changes with the block of pages shown.
        auto* pButton = window.Control<CControlBaseFont>(Num(i));
        ASSERT_NE(pButton, nullptr);
        EXPECT_EQ(Shown(pButton), i <= GetParam().buttons) << i;
        // A button of an empty list is not shown, whatever its title.
        if (GetParam().buttons > 0) {
            EXPECT_STREQ(pButton->GetTitle().GetString(), Num(i).GetString());
        }
    }
    EXPECT_EQ(Shown(window.Control<CControlBase>(L"soft.pagedown")), GetParam().pageDown);
    EXPECT_FALSE(Shown(window.Control<CControlBase>(L"soft.pageup")));
}

// The counts sit on both sides of each limit: 20 programs still fit one page and 21 start a
// second, 200 fill the ten buttons and 201 need the next block.
INSTANTIATE_TEST_SUITE_P(Counts, LibraryPaging,
                         ::testing::Values(PagingCase{0, 0, false}, PagingCase{1, 1, false}, PagingCase{20, 1, false},
                                           PagingCase{21, 2, false}, PagingCase{200, 10, false},
                                           PagingCase{201, 10, true}));

TEST(LibraryPaging, NextTenNumbersElevenToTwentyWhosePagesStartAtTwoHundred)
{
    CatalogueWindow window;
    CDuiHandlerDuiTreasury* pPage = window.Treasury();
    TabItem* pTab = window.Categories()->GetTab(window.Categories()->GetSelectedTab());
    ASSERT_NE(pTab, nullptr);
    // The count goes into the selected category's own tab, because the presses below reach the
    // page without a tab being passed to it.
    pTab->nData2 = 400;
    pPage->UpdatePagingBar(*pTab);
    // 400 programs make 20 pages. One step forward renames the ten buttons to 11 to 20, after
    // which no further block is left.
    EXPECT_EQ(pPage->OnDuiMessage(0, L"soft.pagedown", DUIMSG_LDOWN, 0, 0), 1);
    EXPECT_TRUE(Shown(window.Control<CControlBase>(L"soft.pageup")));
    EXPECT_FALSE(Shown(window.Control<CControlBase>(L"soft.pagedown")));  // exactly ten pages remain
    for (int i = 1; i <= 10; ++i) {
        auto* pButton = window.Control<CControlBaseFont>(Num(i));
        EXPECT_STREQ(pButton->GetTitle().GetString(), Num(10 + i).GetString());
        VxFunTest_ClearJournal();
        EXPECT_EQ(pPage->OnDuiMessage(0, Num(i), DUIMSG_LDOWN, 0, 0), 1);
        // The button in position i now stands for page 10 + i, so its list starts at 200 + 20 * (i
        // - 1): 200 for the first and 380 for the last. The comma keeps offset=200 from also
        // matching a longer number.
        const std::wstring offset = L"offset=" + std::to_wstring(200 + 20 * (i - 1)) + L",";
        EXPECT_EQ(CountOf(Journal(), offset), 1) << Journal();
    }
}

// first and firstAfter are the titles of the button in position 1 before and after the press.
// answer is what the page returns, 0 when there is no earlier block to go to.
struct PageUpCase {
    int first;  // title of "1" before
    int answer;
    int firstAfter;
    bool pageUpShown;
};

class LibraryPageUp : public ::testing::TestWithParam<PageUpCase> {};

TEST_P(LibraryPageUp, PreviousTenGoesBackABlockAndNeverBeforeTheFirst)
{
    CatalogueWindow window;
    CDuiHandlerDuiTreasury* pPage = window.Treasury();
    // The block is set up through the titles alone, without paging there first. With first at 21
    // the buttons read 21 to 30.
    for (int i = 1; i <= 10; ++i) window.Control<CControlBaseFont>(Num(i))->SetTitle(Num(GetParam().first - 1 + i));
    ShowControl(window.Control<CControlBase>(L"soft.pageup"), GetParam().first > 1);
    EXPECT_EQ(pPage->OnDuiMessage(0, L"soft.pageup", DUIMSG_LDOWN, 0, 0), GetParam().answer);
    for (int i = 1; i <= 10; ++i)
        EXPECT_STREQ(window.Control<CControlBaseFont>(Num(i))->GetTitle().GetString(),
                     Num(GetParam().firstAfter - 1 + i).GetString());
    EXPECT_EQ(Shown(window.Control<CControlBase>(L"soft.pageup")), GetParam().pageUpShown);
}

// From 11 the step back reaches the first block and hides the button. From 21 it reaches 11, where
// one more step back is possible.
INSTANTIATE_TEST_SUITE_P(Blocks, LibraryPageUp,
                         ::testing::Values(PageUpCase{1, 0, 1, false}, PageUpCase{11, 1, 1, false},
                                           PageUpCase{21, 1, 11, true}));

TEST(LibraryCategoryStrip, MovesElevenTabsAtATime)
{
    CatalogueWindow window;
    CDuiTabCtrl* pTabs = window.Categories();
    CDuiHandlerDuiTreasury* pPage = window.Treasury();
    pTabs->RemoveTab(L"");  // nothing of that name: the strip keeps the catalogue's tabs
    while (pTabs->GetTabCount() > 0) pTabs->RemoveTab(0);
    // The catalogue's own tabs have been removed, so the length of the strip no longer depends on
    // it. With one tab per load the blocks start at 0, 11 and 22, and the last one holds three
    // tabs.
    for (int i = 0; i < 25; ++i) ASSERT_TRUE(pTabs->LoadTabsFromXml(L"tab_ext_treasury"));
    CControlBase* pUp = window.Control<CControlBase>(L"button.pageup");
    CControlBase* pDown = window.Control<CControlBase>(L"button.pagedown");
    // The tabs were replaced after the window was set up, so the page is initialised again for the
    // new strip.
    pPage->OnInit();
    pDown->SetDisable(FALSE);
    // The index of the leftmost visible tab, or -1 when none is visible, which fails every step
    // below.
    auto firstVisible = [pTabs] {
        for (int i = 0; i < pTabs->GetTabCount(); ++i)
            if (pTabs->IsTabVisible(i)) return i;
        return -1;
    };
    // A press and what must hold after it: the first visible tab and whether each arrow is
    // disabled.
    struct Step {
        const wchar_t* button;
        int first;
        BOOL upDisabled;
        BOOL downDisabled;
    };
    // At either end one more press is made. It is still answered with 1 but must leave the block
    // and the arrows as they were.
    const Step steps[] = {{L"button.pagedown", 11, FALSE, FALSE}, {L"button.pagedown", 22, FALSE, TRUE},
                          {L"button.pagedown", 22, FALSE, TRUE},  {L"button.pageup", 11, FALSE, FALSE},
                          {L"button.pageup", 0, TRUE, FALSE},     {L"button.pageup", 0, TRUE, FALSE}};
    for (const Step& step : steps) {
        EXPECT_EQ(pPage->OnDuiMessage(0, step.button, DUIMSG_LDOWN, 0, 0), 1);
        EXPECT_EQ(firstVisible(), step.first) << CStringA(step.button).GetString();
        int shown = 0;  // the shown page of eleven only
        for (int i = 0; i < pTabs->GetTabCount(); ++i) shown += pTabs->IsTabVisible(i) ? 1 : 0;
        // A full block shows eleven tabs and the last one only what is left: from 22 in a strip of
        // 25 that is min(11, 3), so three.
        EXPECT_EQ(shown, std::min(11, pTabs->GetTabCount() - step.first));
        EXPECT_EQ(pUp->GetDisable(), step.upDisabled);
        EXPECT_EQ(pDown->GetDisable(), step.downDisabled);
    }
    EXPECT_TRUE(Shown(pUp) || pUp->GetDisable());
}

TEST(LibraryList, AFilledCategoryIsNotQueriedAgain)
{
    CatalogueWindow window;
    CDuiTabCtrl* pTabs = window.Categories();
    ASSERT_GT(pTabs->GetTabCount(), 2);
    ASSERT_GT(window.Treasury()->GetCurrentGrid()->GetRowCount(), 0);  // the first category, at start
    // The window has already filled category 0, so returning to it needs no query. Categories 1
    // and 2 cost one query each on their first visit and none later. The two arrays are read in
    // step.
    const int selections[] = {1, 0, 1, 2, 1};
    const int queries[] = {1, 0, 0, 1, 0};
    for (size_t i = 0; i < 5; ++i) {
        // Emptied before each selection, so that the count belongs to that selection alone.
        VxFunTest_ClearJournal();
        pTabs->SelectTab(selections[i]);
        EXPECT_EQ(CountOf(Journal(), L"3 QuerySoftList("), queries[i]) << i;
        // The current grid has the same name in every category, so the name alone does not tell
        // which category is shown.
        EXPECT_STREQ(window.Treasury()->GetCurrentGrid()->GetName().GetString(), L"gridctrl_treasury");
    }
}

// A category without software shows no pager; going back to a category with software shows
// its pages again.
TEST(LibraryList, AnEmptyCategoryShowsNoPager)
{
    // 25 programs, all in category 3, make one full page and a second with five. Category 2 gets
    // none.
    std::string software;
    for (int i = 0; i < 25; ++i)
        software += "<soft id=\"" + std::to_string(3001 + i) + "\" word=\"" + std::to_string(73001 + i) +
                    "\" category=\"3\" score=\"50\" size=\"1024\" url=\"download/p" + std::to_string(i) +
                    ".exe\" name=\"P" + std::to_string(i) + "\"/>";
    // Has to be in place before the window is created, because the window builds its category tabs
    // from the catalogue.
    ScopedCatalogue catalogue("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<vexanorfun><categories>"
                              "<category id=\"2\" name=\"空\"/><category id=\"3\" name=\"满\"/></categories>"
                              "<software>" + software + "</software><installed/></vexanorfun>");
    CatalogueWindow window;
    CDuiTabCtrl* pTabs = window.Categories();
    ASSERT_EQ(pTabs->GetTabCount(), 2);
    // One character for each page button in order, 1 when shown, so "1100000000" means that pages
    // 1 and 2 are offered.
    auto pager = [&window] {
        std::string shown;
        for (int i = 1; i <= 10; ++i) shown += Shown(window.Control<CControlBase>(Num(i))) ? '1' : '0';
        return shown;
    };
    // The empty category is visited before and after the filled one. The last step would catch
    // buttons left over from the two pages.
    const struct {
        int tab;
        const char* buttons;
    } steps[] = {{0, "0000000000"}, {1, "1100000000"}, {0, "0000000000"}};
    for (const auto& step : steps) {
        pTabs->SelectTab(step.tab);
        window.Treasury()->RefreshSoftList();
        EXPECT_EQ(pager(), step.buttons) << step.tab;
        EXPECT_FALSE(Shown(window.Control<CControlBase>(L"soft.pagedown")));
    }
    window.ShowMainTab(L"tab.treasury");
    VxTest::SaveWindowPng(window.Dialog()->GetSafeHwnd(), L"app_library_empty_category");
}

TEST(LibraryList, TheDescriptionCountsTheCategory)
{
    CatalogueWindow window;
    TabItem* pTab = window.Categories()->GetTab(0);
    auto* pDescribe = window.Control<CControlBaseFont>(L"describe");
    ASSERT_NE(pDescribe, nullptr);
    EXPECT_STREQ(pDescribe->GetTitle().GetString(),
                 (pTab->strTitle + L"共" + Num(pTab->nData2) + L"款软件").GetString());
    // The description gives the size of the whole category, while the grid holds one page at most:
    // 25 programs still give 20 rows.
    EXPECT_EQ(window.Treasury()->GetCurrentGrid()->GetRowCount(), pTab->nData2 < 20 ? pTab->nData2 : 20);
}

struct SortCase {
    const wchar_t* value;
    int mode;
};

class LibrarySort : public ::testing::TestWithParam<SortCase> {};

TEST_P(LibrarySort, TheSortBoxValueChoosesTheModeAndRebuilds)
{
    CatalogueWindow window;
    auto* pSort = window.Control<CDuiComboBox>(L"combobox.sort");
    ASSERT_NE(pSort, nullptr);
    pSort->SetValue(GetParam().value);
    // The box has to keep even a value it does not list. Otherwise the "x" case would not test
    // what the page does with an unknown value.
    ASSERT_STREQ(pSort->GetValue().GetString(), GetParam().value);
    EXPECT_EQ(window.Treasury()->OnDuiMessage(0, L"combobox.sort", DUIMSG_PRESS, 0, 0), 1);
    EXPECT_EQ(window.Treasury()->GetSortMode(), GetParam().mode);
    // The new mode must reach the query itself and not only the page's field. The comma ends the
    // number, so mode 1 would not match a mode 10.
    EXPECT_EQ(CountOf(Journal(), L"sort=" + std::to_wstring(GetParam().mode) + L","), 1) << Journal();
}

// A value that is not a known number falls back to mode 4, the same as "4" itself.
INSTANTIATE_TEST_SUITE_P(Values, LibrarySort,
                         ::testing::Values(SortCase{L"1", 1}, SortCase{L"2", 2}, SortCase{L"4", 4}, SortCase{L"x", 4}));

TEST(LibraryList, AFailedQueryLeavesTheGridEmptyAndIsLogged)
{
    const std::wstring logPath = VxTest::OutputDir() + L"\\library_brlog.log";
    ::DeleteFileW(logPath.c_str());
    // The log is opened before the window so that the failed query's line lands in it. The file of
    // an earlier run was deleted first, because its text would satisfy the search below.
    ASSERT_NE(InitLog(CStringA(logPath.c_str()).GetString(), "Vexanor", 0), 0);
    CatalogueWindow window;
    CDuiGridCtrl* pGrid = window.Treasury()->GetCurrentGrid();
    // An empty grid at the end proves something only if it had rows before.
    ASSERT_GT(pGrid->GetRowCount(), 0);
    // Only the next query fails. It is armed after the window has done its own loading, so the
    // failure meets the rebuild that ChangeSort starts.
    VxFunTest_FailNextQuery(3);
    window.Treasury()->ChangeSort();
    EXPECT_EQ(pGrid->GetRowCount(), 0);
    const std::string text = ReadBytes(logPath);
    char expected[64] = {};
    // The log is searched as narrow bytes, so the message is converted to the system's code page
    // before the comparison.
    WideToMultiByte(L"获取软件信息失败", expected, sizeof(expected), CP_ACP);
    EXPECT_NE(text.find(expected), std::string::npos) << text;
}

// ---- Content page, with the real mouse --------------------------------------------------------

TEST(LibraryContentPage, OnlyTheNameCellOpensItAndBackHidesIt)
{
    CatalogueWindow window;
    window.ShowMainTab(L"tab.treasury");
    ASSERT_EQ(CurrentMainPage, 2);
    CDuiGridCtrl* pGrid = window.Treasury()->GetCurrentGrid();
    ASSERT_GT(pGrid->GetRowCount(), 1);
    CControlBase* pPage = window.Control<CControlBase>(L"tab.treasury");
    // The home page has a view of the same name. Looking it up through the library's tab page
    // finds the library's own.
    auto* pView = dynamic_cast<CDuiWkeView*>(pPage->GetControl(L"webkit_soft"));
    ASSERT_NE(pView, nullptr);
    ASSERT_NE(pView, window.Control<CDuiWkeView>(L"webkit_soft"));  // not the home page's
    ASSERT_NE(pView->GetWebView(), nullptr);
    CControlBase* pBack = window.Control<CControlBase>(L"button.back");
    // Set by hand so that the button is known to be off before the clicks. It may only come on
    // when the content page opens.
    pBack->SetDisable(TRUE);
    EXPECT_FALSE(pView->GetVisible());
    // From here on a content address in the call log can only come from the clicks below.
    wkeTestClearCallLog(pView->GetWebView());

    const int nRow = 1;
    // These are the cells beside the name. A click on any of them must neither show the view nor
    // load an address into it.
    for (int nCell : {1, 2, 3, 4}) {
        window.Click(CatalogueWindow::CellPoint(*pGrid, nRow, nCell));
        EXPECT_FALSE(pView->GetVisible()) << nCell;
        EXPECT_EQ(std::wstring(wkeTestGetCallLog(pView->GetWebView())).find(L"content/index"), std::wstring::npos);
    }
    EXPECT_TRUE(pBack->GetDisable());

    window.Click(CatalogueWindow::CellPoint(*pGrid, nRow, 0));
    // The address is built from the row's software id, so this also checks that the clicked row's
    // page is loaded and not another's.
    const std::wstring url = L"content/index/id/" + std::to_wstring(pGrid->GetRowInfo(nRow)->nSoftId) + L".html";
    EXPECT_NE(std::wstring(wkeTestGetCallLog(pView->GetWebView())).find(url), std::wstring::npos);
    EXPECT_TRUE(pView->GetVisible());
    EXPECT_FALSE(pBack->GetDisable());
    // Opening the page also sets two globals besides the controls: the flag that it is open and
    // the view that takes the mouse wheel. Going back must clear the flag.
    EXPECT_EQ(TreasuryWebPageOpen, 1);
    EXPECT_EQ(WheelTargetWebView, pView);
    window.Redraw();
    VxTest::SaveWindowPng(window.Dialog()->GetSafeHwnd(), L"app_library_content_page");

    // The back button is answered by the main window's handler, not by the library page.
    EXPECT_EQ(window.Handler()->OnDuiMessage(0, L"button.back", DUIMSG_CLICK, 0, 0), 1);
    EXPECT_FALSE(pView->GetVisible());
    EXPECT_TRUE(pBack->GetDisable());
    EXPECT_EQ(TreasuryWebPageOpen, 0);
    // The page's timer keeps the back button off while the list shows.
    pBack->SetDisable(FALSE);
    window.Treasury()->OnTimer(window.Treasury()->GetTimerId(), L"");
    EXPECT_TRUE(pBack->GetDisable());
}

TEST(LibraryPictures, TheFirstCategoryWithItsRows)
{
    CatalogueWindow window;
    window.ShowMainTab(L"tab.treasury");
    // The page's tick loads the rows' icons and sets their buttons, so it has to run before the
    // picture is drawn.
    window.Treasury()->OnTimer(window.Treasury()->GetTimerId(), L"");
    window.Redraw();
    EXPECT_FALSE(VxTest::SaveWindowPng(window.Dialog()->GetSafeHwnd(), L"app_library_page").empty());

    // The rows' buttons are as large as their three-frame faces: every face of those painted is
    // blended from the premultiplied picture, none left to GDI+.
    CDuiGridCtrl* pGrid = window.Treasury()->GetCurrentGrid();
    int nPainted = 0;
    for (int nRow = 0; nRow < pGrid->GetRowCount(); ++nRow) {
        for (int nSlot = 0; nSlot < SlotCount; ++nSlot) {
            auto* pButton = dynamic_cast<CDuiButton*>(CSoftRowActions::CellControl(*pGrid, nRow, nSlot));
            // A button without a valid cache has not been painted, for example in a row outside
            // the view, and has no faces to count yet.
            if (pButton == nullptr || !pButton->GetVisible() || !pButton->GetCacheValid()) continue;
            ++nPainted;
            EXPECT_EQ(3, pButton->GetImageCount()) << "row " << nRow << " slot " << nSlot;
            EXPECT_EQ(4, pButton->GetBlendedFaceCount()) << "row " << nRow << " slot " << nSlot;
        }
    }
    // Without a painted button the loop would check nothing and still pass.
    EXPECT_GT(nPainted, 0);
}

// ---- State display ------------------------------------------------------------------------------

struct LookCase {
    int state;
    // Whether the installer lies in the download folder. The cases show that it matters in state
    // 0: without it slot 8 is shown, with it slot 4.
    BOOL installer;
    const char* library;  // positions 0..8: 1 shown, 0 hidden, k left alone
    const char* search;
};

class ActionCellLook : public ::testing::TestWithParam<LookCase> {};

// Position 5 (the per-cent text) is left to the fraction in states 3 and 4.
TEST_P(ActionCellLook, EachStateShowsItsButtons)
{
    const CSoftRowActions library(CSoftRowActions::LibraryStyle(nullptr));
    const CSoftRowActions search(CSoftRowActions::SearchStyle());
    // The first pass asks the library's style and the second the search page's. Both are asked for
    // the same state.
    for (int pass = 0; pass < 2; ++pass) {
        const CellLook look = (pass == 0 ? library : search).LookFor(GetParam().state, GetParam().installer);
        const char* expected = pass == 0 ? GetParam().library : GetParam().search;
        std::string pattern;
        for (int i = 0; i < SlotCount; ++i)
            pattern += look.slots[i] == LookShown ? '1' : look.slots[i] == LookHidden ? '0' : 'k';
        EXPECT_EQ(pattern, expected) << (pass == 0 ? "library" : "search");
        EXPECT_TRUE(look.bKnown);
    }
}

// State 0 with an installer looks the same as state 5: only the button in slot 4 shows. States 3
// and 4 share slot 2 and differ in slots 1 and 3.
INSTANTIATE_TEST_SUITE_P(States, ActionCellLook,
                         ::testing::Values(LookCase{3, FALSE, "00110k000", "00110k000"},
                                           LookCase{4, FALSE, "01100k000", "01100k000"},
                                           LookCase{5, FALSE, "000010000", "000010000"},
                                           LookCase{0, FALSE, "000000001", "000000001"},
                                           LookCase{0, TRUE, "000010000", "000010000"},
                                           LookCase{1, FALSE, "000000100", "000000100"},
                                           LookCase{2, FALSE, "000000010", "000000010"}));

// The installer test asks the file system with the path as the user's folder spells it: a name
// the narrow code pages cannot spell (Hangul under code page 936) must not turn into a path of
// question marks, which the system answers with an error that reads like "present".
TEST(ActionInstallerPresent, LooksAtTheWidePath)
{
    VxTest::ScratchFolder folder;
    struct Case {
        const char* pszWhat;
        const wchar_t* pszName;
        bool bMade;
    };
    // The names outside ASCII are written as escapes, so they do not depend on the encoding of the
    // source. The missing Hangul name is the telling row: it has to be reported absent although a
    // narrow path could not spell it.
    const Case cases[] = {
        {"plain name, present", L"setup.exe", true},
        {"Chinese name, present", L"\u5b89\u88c5\u7a0b\u5e8f.exe", true},
        {"Hangul name, present", L"\uc124\uce58.exe", true},
        {"Hangul name, missing", L"\uc5c6\uc74c.exe", false},
        {"plain name, missing", L"absent.exe", false},
    };
    for (const Case& c : cases) {
        const std::wstring path = folder / c.pszName;
        if (c.bMade) {
            ASSERT_TRUE(DownloadSetup::PutFile(path)) << c.pszWhat;
        }
        // The answer is compared with TRUE itself, so any other non-zero value would fail.
        EXPECT_EQ(c.bMade ? TRUE : FALSE, CSoftRowActions::InstallerPresent(path.c_str())) << c.pszWhat;
    }
}

// Cut to what the library takes, a path would name another file, maybe outside the folder.
TEST(ActionInstallerPath, APathLongerThanAPathTakesNamesNoFile)
{
    EXPECT_STREQ(CSoftRowActions::InstallerPath(L"C:\\downloads", L"setup.exe").GetString(), L"C:\\downloads\\setup.exe");
    // The folder has 3 + 250 = 253 characters. With the separator and the nine of "setup.exe" the
    // path reaches 263, past MAX_PATH of 260, and the answer is an empty string instead of a
    // shortened path.
    const CString longFolder = L"C:\\" + CString(std::wstring(250, L'l').c_str());
    EXPECT_STREQ(CSoftRowActions::InstallerPath(longFolder, L"setup.exe").GetString(), L"");
}

// The manager's folder source is a plain function without arguments, so the folder of the current
// round has to reach it through a global.
std::wstring g_installerFolder;
std::wstring InstallerFolderForTheManager() { return g_installerFolder; }

// The rows and the download manager name one installer's path, by one rule: a path the engine
// cannot keep (its record beside it would pass what the system takes) names no file for
// either, whatever the folder's and the name's lengths and final separators.
TEST(ActionInstallerPath, TheRowsAndTheDownloadManagerNameTheSamePath)
{
    theDownManager.SetDownloadFolderSource(&InstallerFolderForTheManager);
    const std::wstring name = L"setup.exe";
    // Most lengths lie close to the limits, from 249 to 260, where an unequal rule in the two
    // callers would show. 20 and 270 stand for the plainly short and the plainly too long.
    for (size_t total : {20u, 240u, 249u, 250u, 251u, 252u, 255u, 258u, 259u, 260u, 270u}) {
        for (const wchar_t* separator : {L"", L"\\", L"/"}) {
            SCOPED_TRACE(::testing::Message() << "a path of " << total << " characters, the folder ending in \""
                                              << (separator[0] == L'/' ? "/" : separator[0] ? "\\" : "") << "\"");
            // Fills the folder so that the whole path has the wanted length: for 250 that is 3 for
            // the drive, 237 letters, 1 separator and 9 for the name. A folder that already ends
            // in a separator must give the same total. A length below 13 would wrap the unsigned
            // subtraction.
            g_installerFolder = L"C:\\" + std::wstring(total - 3 - 1 - name.size(), L'l') + separator;
            SoftInfo info{};
            wcscpy(info.downloadUrl, (L"http://127.0.0.1/download/" + name).c_str());
            // Zeroed, so that a refusal that writes nothing still compares equal to the empty path
            // of the rows.
            wchar_t managers[MAX_PATH + 1] = {};
            const BOOL bManager = theDownManager.GetTargetPath(&info, managers);
            const CString rows = CSoftRowActions::InstallerPath(g_installerFolder.c_str(), name.c_str());
            // Both must accept or both must refuse. The test does not fix at which length that
            // changes, only that it is the same for the two.
            EXPECT_EQ(bManager != FALSE, !rows.IsEmpty());
            EXPECT_STREQ(rows.GetString(), managers);
        }
    }
    // The source belongs to the one global manager, so it is taken out again for the tests that
    // follow.
    theDownManager.SetDownloadFolderSource(nullptr);
}

TEST(ActionCellLookOther, AnUnknownStateChangesNothing)
{
    // The states with a look are 0 to 5, so 7 and -1 fall outside on either side. Whether an
    // installer is present makes no difference to that.
    EXPECT_FALSE(CSoftRowActions(CSoftRowActions::LibraryStyle(nullptr)).LookFor(7, FALSE).bKnown);
    EXPECT_FALSE(CSoftRowActions(CSoftRowActions::SearchStyle()).LookFor(-1, TRUE).bKnown);
}

// A row of the first category whose software is not installed and downloads at full speed.
int PlainRow(CDuiGridCtrl& grid, int nSkip = 0)
{
    // Looks no further than the first six rows.
    for (int nRow = 0; nRow < grid.GetRowCount() && nRow < 6; ++nRow) {
        GridRow* pRow = grid.GetRowInfo(nRow);
        if (SoftLib::GetSoftStatus(pRow->nSoftId) != kSoftNotInstalled) continue;
        if (pRow->strDownloadUrl.Find(L"throttled") >= 0) continue;
        // nSkip passes over that many matching rows: 0 gives the first match and 1 the second.
        if (nSkip-- == 0) return nRow;
    }
    // Too few rows matched. Callers have to check for -1 before they use the row.
    return -1;
}

// engineState and fraction are what the engine is made to report. The rest is what the row must
// then show: whether the per-cent text is visible, its wording, and the progress kept in the row.
struct LibraryPercentCase {
    int engineState;
    float fraction;
    bool textShown;
    const wchar_t* text;
    int progress;
};

class LibraryPercent : public ::testing::TestWithParam<LibraryPercentCase> {};

TEST_P(LibraryPercent, FollowsTheEnginesFraction)
{
    CatalogueWindow window;
    DownloadSetup downloads;
    ASSERT_TRUE(downloads.Ready());
    window.ShowMainTab(L"tab.treasury");
    CDuiGridCtrl* pGrid = window.Treasury()->GetCurrentGrid();
    const int nRow = PlainRow(*pGrid);
    ASSERT_GE(nRow, 0);
    const int nId = pGrid->GetRowInfo(nRow)->nSoftId;
    ASSERT_NE(theDownManager.StartDownloadById(nId, 0), 0u);
    // Overrides what the engine reports for the task, so the result does not depend on how far the
    // real download has come. The row learns of it only on the tick that follows.
    ASSERT_NE(DownloadSetup::SetTaskState(nId, GetParam().engineState, GetParam().fraction), 0);
    window.Treasury()->OnTimer(window.Treasury()->GetTimerId(), L"");
    auto* pText = dynamic_cast<CControlBaseFont*>(CSoftRowActions::CellControl(*pGrid, nRow, SlotPercent));
    ASSERT_NE(pText, nullptr);
    EXPECT_EQ(Shown(pText), GetParam().textShown);
    if (GetParam().textShown) {
        EXPECT_STREQ(pText->GetTitle().GetString(), GetParam().text);
    }
    EXPECT_EQ(pGrid->GetRowInfo(nRow)->nProgress, GetParam().progress);
    // Slots 1 to 3 tell a paused row from a running one. The per-cent text has its own check
    // above.
    EXPECT_EQ(CellPattern(*pGrid, nRow).substr(1, 3), GetParam().engineState == XL_STATE_PAUSED ? "110" : "011");
}

// The fraction is cut, not rounded: 0.456 gives 45%. Above one it is held at 100, and a paused
// task at zero shows no text at all.
INSTANTIATE_TEST_SUITE_P(Fractions, LibraryPercent,
                         ::testing::Values(LibraryPercentCase{XL_STATE_PAUSED, 0.0f, false, L"", 0},
                                           LibraryPercentCase{XL_STATE_DOWNLOADING, 0.456f, true, L"45%", 45},
                                           LibraryPercentCase{XL_STATE_DOWNLOADING, 1.2f, true, L"100%", 100}));

TEST(LibraryRows, AnInstallerInTheFolderShowsSetupNotSetupSoft)
{
    CatalogueWindow window;
    DownloadSetup downloads;
    window.ShowMainTab(L"tab.treasury");
    CDuiGridCtrl* pGrid = window.Treasury()->GetCurrentGrid();
    const int nPlain = PlainRow(*pGrid, 0);
    const int nWithInstaller = PlainRow(*pGrid, 1);
    // A second match implies a first one, so this check covers both rows.
    ASSERT_GE(nWithInstaller, 0);
    // Only one of two otherwise equal rows gets a file, so the difference in their buttons comes
    // from the file alone.
    ASSERT_TRUE(DownloadSetup::PutFile(downloads.PathOf(pGrid->GetRowInfo(nWithInstaller)->strSoftName)));
    window.Treasury()->OnTimer(window.Treasury()->GetTimerId(), L"");
    EXPECT_EQ(CellPattern(*pGrid, nPlain), "000000001");
    EXPECT_EQ(CellPattern(*pGrid, nWithInstaller), "000010000");
    // Icons load once: the tick empties each row's icon path.
    EXPECT_TRUE(pGrid->GetRowInfo(nPlain)->strIconPath.IsEmpty());
    EXPECT_TRUE(pGrid->GetRowInfo(nPlain)->leftPicture.IsSet());
}

// ---- Row actions end to end ---------------------------------------------------------------------

int InstallCalls(int nId)
{
    const std::wstring journal = Journal();
    int count = 0;
    // Each search starts one character past the last hit, so every entry is looked at once.
    for (size_t at = journal.find(L"14 Install("); at != std::wstring::npos; at = journal.find(L"14 Install(", at + 1)) {
        const size_t end = journal.find(L'\n', at);
        // The last line may have no line break. The rest of the journal is then taken as the line.
        const std::wstring line = journal.substr(at, end == std::wstring::npos ? std::wstring::npos : end - at);
        // The id is matched with its separators on both sides, so 1001 is not found inside 11001.
        if (line.find(L", " + std::to_wstring(nId) + L", ") != std::wstring::npos) ++count;
    }
    return count;
}

// Runs the page's state timer until the row's download has installed and "OpenSoft" shows.
bool TickUntilOpenShown(CDuiHandlerDuiTreasury& page, CDuiGridCtrl& grid, int nRow)
{
    // The ticks are sent by hand while messages are pumped, because the download finishes in the
    // background. The answer is false when 30 seconds pass without the button.
    return VxTest::PumpUntil(
        [&] {
            page.OnTimer(page.GetTimerId(), L"");
            return Shown(CSoftRowActions::CellControl(grid, nRow, SlotOpenSoft));
        },
        30000);
}

TEST(LibraryActions, DownloadInstallOnceThenOpen)
{
    CatalogueWindow window;
    DownloadSetup downloads;
    ASSERT_TRUE(downloads.Ready());
    window.ShowMainTab(L"tab.treasury");
    CDuiHandlerDuiTreasury* pPage = window.Treasury();
    CDuiGridCtrl* pGrid = pPage->GetCurrentGrid();
    const int nRow = PlainRow(*pGrid);
    ASSERT_GE(nRow, 0);
    const int nId = pGrid->GetRowInfo(nRow)->nSoftId;
    // The button messages below carry no row number. The page acts on the row under the pointer,
    // so the pointer has to be there first.
    window.MouseTo(CatalogueWindow::CellPoint(*pGrid, nRow, 1));
    ASSERT_EQ(pGrid->GetHoverRow(), nRow);

    EXPECT_EQ(pPage->OnDuiMessage(0, L"SetupSoft", DUIMSG_PRESS, 0, 0), 1);
    // Position 5, the per-cent text, is left out because it depends on how much has arrived by
    // now.
    EXPECT_EQ(CellPattern(*pGrid, nRow).substr(0, 5) + CellPattern(*pGrid, nRow).substr(6), "00110000");
    const bool bInstalled = TickUntilOpenShown(*pPage, *pGrid, nRow);
    ASSERT_TRUE(bInstalled) << CellPattern(*pGrid, nRow) << "\n" << Journal();
    // Many ticks have passed since the download finished, and the installer must still have been
    // started only once.
    EXPECT_EQ(InstallCalls(nId), 1) << Journal();
    // The installer stays in the download folder after the install.
    EXPECT_NE(::GetFileAttributesW(downloads.PathOf(pGrid->GetRowInfo(nRow)->strSoftName).c_str()),
              INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(CellPattern(*pGrid, nRow), "000000100");
    window.Redraw();
    VxTest::SaveWindowPng(window.Dialog()->GetSafeHwnd(), L"app_library_installed_row");

    VxFunTest_ClearJournal();
    EXPECT_EQ(pPage->OnDuiMessage(0, L"OpenSoft", DUIMSG_PRESS, 0, 0), 1);
    // The installed row's button must start the program itself and not its installer again.
    EXPECT_EQ(CountOf(Journal(), L"11 RunSoft(" + std::to_wstring(nId) + L", 0)"), 1) << Journal();
}

// An installed program whose installer the library announced (from an earlier run), removed
// on the installed-software page: its library row offers that installer again, not the
// program that is gone.
TEST(LibraryActions, AnUninstallEndedOnTheInstalledPageOffersTheInstallerAgain)
{
    CatalogueWindow window;
    DownloadSetup downloads;
    ASSERT_TRUE(downloads.Ready());
    window.ShowMainTab(L"tab.treasury");
    CDuiHandlerDuiTreasury* pPage = window.Treasury();
    CDuiGridCtrl* pGrid = pPage->GetCurrentGrid();
    const int nRow = PlainRow(*pGrid);
    ASSERT_GE(nRow, 0);
    const int nId = pGrid->GetRowInfo(nRow)->nSoftId;
    // Installed from outside, with the installer the catalogue names.
    SoftInfo info{};
    ASSERT_EQ(SoftLib::GetSoftInfo(nId, &info), 1);
    const CString strUrl = info.downloadUrl;
    wchar_t folder[MAX_PATH] = {};
    VxFunTest_GetDataFolder(folder, MAX_PATH);
    // The setup file takes the last part of the catalogue's download address as its name and,
    // below, the catalogue's size as its length.
    const std::wstring setup = std::wstring(folder) + L"\\" + strUrl.Mid(strUrl.ReverseFind(L'/') + 1).GetString();
    ASSERT_TRUE(WriteBytes(setup, std::string(static_cast<size_t>(info.size), 'x')));
    // Installs through the library directly, so neither the page nor the download manager knows of
    // it yet.
    ASSERT_EQ(SoftLib::Install(setup.c_str(), 0, nId, nullptr), 1) << Journal();
    ::DeleteFileW(setup.c_str());
    const std::wstring path = downloads.PathOf(pGrid->GetRowInfo(nRow)->strSoftName);
    // This file and the announcement below give the manager a finished installer for a program
    // that is already installed.
    ASSERT_TRUE(DownloadSetup::PutFile(path));
    DownloadEvent event{1, 2, nId, {}};
    wcsncpy(event.path, path.c_str(), 259);
    ASSERT_TRUE(theDownManager.RegisterDownloadedFile(&event));
    pPage->OnTimer(pPage->GetTimerId(), L"");
    // Installed wins over installer present: the row offers to open the program although the file
    // is there.
    ASSERT_EQ(CellPattern(*pGrid, nRow), "000000100");

    auto* pMainTabs = window.Control<CDuiTabCtrl>(L"tabctrl.main");
    pMainTabs->SelectTab(pMainTabs->FindTab(L"tab.uninstall"));
    // The tab was selected in code, so the handler is told of the change by hand to make it switch
    // pages.
    window.Handler()->OnDuiMessage(pMainTabs->GetID(), L"tabctrl.main", 1, 0, 0);
    ASSERT_NE(UninstallPageInstance, nullptr);
    UninstallPageInstance->RefreshUninstallPage();  // as the page's refresh button does
    CDuiGridCtrl* pInstalled = UninstallPageInstance->GetCurrentGrid();
    ASSERT_NE(pInstalled, nullptr);
    int nInstalledRow = -1;
    // The installed page keeps the software id in nData, whereas the library's rows are read
    // through nSoftId.
    for (int i = 0; i < pInstalled->GetRowCount(); ++i)
        if (pInstalled->GetRowInfo(i)->nData == nId) nInstalledRow = i;
    ASSERT_GE(nInstalledRow, 0) << "the installed page lists what the library installed";
    // The wheel brings the row into view, as the user's hand does.
    window.Redraw();
    const CPoint ptWheel = pInstalled->GetRect().CenterPoint();
    // The row's middle in window coordinates: below the grid's top and header by the rows before
    // it and half its own height, less what has been scrolled away.
    auto rowCentre = [&] {
        return pInstalled->GetRect().top + pInstalled->GetHeaderHeight() + nInstalledRow * pInstalled->GetRowHeight() +
               pInstalled->GetRowHeight() / 2 - pInstalled->GetVirtualTop();
    };
    // Limited to 100 steps, so a grid that does not scroll ends in the failed hover check below
    // and not in an endless loop.
    for (int nStep = 0; nStep < 100 && rowCentre() >= pInstalled->GetRect().bottom; ++nStep) {
        pInstalled->DispatchScroll(TRUE, 1, ptWheel);
        window.Redraw();
    }
    HoverGridRow(pInstalled, nInstalledRow);
    ASSERT_EQ(pInstalled->GetHoverRow(), nInstalledRow);
    EXPECT_EQ(UninstallPageInstance->OnDuiMessage(0, L"UninstallSoft", DUIMSG_PRESS, 0, 0), 1);
    // The program must be gone as soon as the press returns, because the library row is checked
    // right after.
    ASSERT_EQ(SoftLib::GetSoftStatus(nId), kSoftNotInstalled);

    window.ShowMainTab(L"tab.treasury");
    // The library row does not follow the other page by itself. It reads the new state on its own
    // tick.
    pPage->OnTimer(pPage->GetTimerId(), L"");
    EXPECT_EQ(CellPattern(*pGrid, nRow), "000010000");
    window.Redraw();
    VxTest::SaveWindowPng(window.Dialog()->GetSafeHwnd(), L"app_library_row_after_uninstall");
}

// The pointer rests on the row's state button from "SetupSoft" to the end of the install; the
// next press there, with no move in between, goes to "OpenSoft", which took the button's place.
TEST(LibraryActions, APointerRestingOnTheButtonOpensWhatItInstalled)
{
    CatalogueWindow window;
    DownloadSetup downloads;
    ASSERT_TRUE(downloads.Ready());
    window.ShowMainTab(L"tab.treasury");
    CDuiHandlerDuiTreasury* pPage = window.Treasury();
    CDuiGridCtrl* pGrid = pPage->GetCurrentGrid();
    const int nRow = PlainRow(*pGrid);
    ASSERT_GE(nRow, 0);
    const int nId = pGrid->GetRowInfo(nRow)->nSoftId;
    pPage->OnTimer(pPage->GetTimerId(), L"");
    window.Redraw();
    CControlBase* pSetup = CSoftRowActions::CellControl(*pGrid, nRow, SlotSetupSoft);
    ASSERT_TRUE(Shown(pSetup));
    // Taken before the install and used again after it, so the second click lands exactly where
    // the first did.
    const CPoint pt = pSetup->GetRect().CenterPoint();
    window.PostClick(pt);
    // The click took; a small download may be whole already, so the row may be past pausing.
    ASSERT_FALSE(Shown(pSetup)) << CellPattern(*pGrid, nRow);
    const bool bInstalled = TickUntilOpenShown(*pPage, *pGrid, nRow);
    ASSERT_TRUE(bInstalled);
    window.Redraw();
    VxTest::SaveWindowPng(window.Dialog()->GetSafeHwnd(), L"app_library_open_under_pointer");
    VxFunTest_ClearJournal();
    // Only button messages are posted, without a mouse move. A handler that waited for a move to
    // notice the new button would miss the click.
    const LPARAM lPoint = MAKELPARAM(pt.x, pt.y);
    ::PostMessageW(window.Dialog()->GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, lPoint);
    ::PostMessageW(window.Dialog()->GetSafeHwnd(), WM_LBUTTONUP, 0, lPoint);
    // The posted messages have to be handled before the journal is read.
    VxTest::PumpPending();
    EXPECT_EQ(CountOf(Journal(), L"11 RunSoft(" + std::to_wstring(nId) + L", 0)"), 1) << Journal();
}

TEST(LibraryActions, UpdateSoftWithTheInstallerPresentInstallsAndChangesNoControl)
{
    CatalogueWindow window;
    DownloadSetup downloads;
    window.ShowMainTab(L"tab.treasury");
    CDuiHandlerDuiTreasury* pPage = window.Treasury();
    CDuiGridCtrl* pGrid = pPage->GetCurrentGrid();
    const int nRow = PlainRow(*pGrid);
    ASSERT_GE(nRow, 0);
    const int nId = pGrid->GetRowInfo(nRow)->nSoftId;
    ASSERT_TRUE(DownloadSetup::PutFile(downloads.PathOf(pGrid->GetRowInfo(nRow)->strSoftName)));
    window.MouseTo(CatalogueWindow::CellPoint(*pGrid, nRow, 1));
    // The pattern is taken after the pointer has moved onto the row, so only the press can change
    // it.
    const std::string before = CellPattern(*pGrid, nRow);
    EXPECT_EQ(pPage->OnDuiMessage(0, L"UpdateSoft", DUIMSG_PRESS, 0, 0), 1);
    EXPECT_EQ(CellPattern(*pGrid, nRow), before);
    EXPECT_EQ(InstallCalls(nId), 1) << Journal();
    // With the installer already in the folder the update goes straight to the install, so the
    // manager must hold no task for it.
    DownTaskRecord record{};
    EXPECT_FALSE(theDownManager.GetTaskRecord(nId, &record));  // nothing was downloaded
}

TEST(LibraryActions, PauseResumeAndDeleteSetTheButtons)
{
    CatalogueWindow window;
    DownloadSetup downloads;
    window.ShowMainTab(L"tab.treasury");
    CDuiHandlerDuiTreasury* pPage = window.Treasury();
    CDuiGridCtrl* pGrid = pPage->GetCurrentGrid();
    const int nRow = PlainRow(*pGrid);
    ASSERT_GE(nRow, 0);
    window.MouseTo(CatalogueWindow::CellPoint(*pGrid, nRow, 1));
    const struct {
        const wchar_t* action;
        const char* pattern;  // positions 0..4 and 6..8
    } steps[] = {{L"SetupSoft", "00110000"}, {L"PauseUpdate", "01100000"}, {L"StartUpdate", "00110000"},
                 {L"DelUpdate", "00000001"}};
    for (const auto& step : steps) {
        EXPECT_EQ(pPage->OnDuiMessage(0, step.action, DUIMSG_PRESS, 0, 0), 1);
        const std::string pattern = CellPattern(*pGrid, nRow);
        EXPECT_EQ(pattern.substr(0, 5) + pattern.substr(6), step.pattern) << CStringA(step.action).GetString();
    }
    EXPECT_FALSE(Shown(CSoftRowActions::CellControl(*pGrid, nRow, SlotPercent)));
    // Deleting has to remove the manager's record as well. Resetting the buttons alone would not
    // be enough.
    DownTaskRecord record{};
    EXPECT_FALSE(theDownManager.GetTaskRecord(pGrid->GetRowInfo(nRow)->nSoftId, &record));
}

// A click on the pause button of a running download, beside its per-cent text, reaches the
// button through the window's own mouse handling.
TEST(LibraryActions, ARealClickOnThePauseButtonOfARunningDownloadPausesIt)
{
    CatalogueWindow window;
    DownloadSetup downloads;
    ASSERT_TRUE(downloads.Ready());
    window.ShowMainTab(L"tab.treasury");
    CDuiHandlerDuiTreasury* pPage = window.Treasury();
    CDuiGridCtrl* pGrid = pPage->GetCurrentGrid();
    const int nRow = PlainRow(*pGrid);
    ASSERT_GE(nRow, 0);
    const int nId = pGrid->GetRowInfo(nRow)->nSoftId;
    window.MouseTo(CatalogueWindow::CellPoint(*pGrid, nRow, 1));
    ASSERT_EQ(pPage->OnDuiMessage(0, L"SetupSoft", DUIMSG_PRESS, 0, 0), 1);
    // Held at one half so that the per-cent text shows beside the pause button when the click
    // comes.
    ASSERT_NE(DownloadSetup::SetTaskState(nId, XL_STATE_DOWNLOADING, 0.5f), 0);
    pPage->OnTimer(pPage->GetTimerId(), L"");
    window.Redraw();
    CControlBase* pPause = CSoftRowActions::CellControl(*pGrid, nRow, SlotPauseUpdate);
    CControlBase* pPercent = CSoftRowActions::CellControl(*pGrid, nRow, SlotPercent);
    ASSERT_TRUE(Shown(pPause) && pPause->GetVisible());
    ASSERT_TRUE(Shown(pPercent) && pPercent->GetVisible());
    // The point is read after the redraw, once the button has its place in the window.
    const CPoint ptPause = pPause->GetRect().CenterPoint();
    VxTest::SaveWindowPng(window.Dialog()->GetSafeHwnd(), L"app_library_running_row");

    window.PostClick(ptPause);
    // Both sides are checked: the manager must have paused the task and the row must show the
    // paused buttons.
    EXPECT_EQ(theDownManager.GetSoftState(nId), SoftPaused);
    EXPECT_EQ(CellPattern(*pGrid, nRow).substr(1, 3), "110");
}

// Columns left of the rectangle, within its height, that hold a drawn mark: a pixel far from the
// white of the row.
int InkedColumnsLeftOf(const VxTest::Capture& shot, const CRect& rc, int nColumns)
{
    int nInked = 0;
    for (int x = rc.left - nColumns; x < rc.left; ++x) {
        bool bInk = false;
        // A column counts once, however many marks it holds, so the search down it stops at the
        // first.
        for (int y = rc.top; y < rc.bottom && !bInk; ++y)
            bInk = !VxTest::ColorNear(shot.Pixel(x, y), RGB(255, 255, 255), 60);
        nInked += bInk ? 1 : 0;
    }
    return nInked;
}

// The widest per-cent texts keep a gap from the pause button as the window draws them.
TEST(LibraryActions, ARunningDownloadsPercentKeepsClearOfItsPauseButton)
{
    CatalogueWindow window;
    DownloadSetup downloads;
    ASSERT_TRUE(downloads.Ready());
    window.ShowMainTab(L"tab.treasury");
    CDuiHandlerDuiTreasury* pPage = window.Treasury();
    CDuiGridCtrl* pGrid = pPage->GetCurrentGrid();
    const int nRow = PlainRow(*pGrid);
    ASSERT_GE(nRow, 0);
    const int nId = pGrid->GetRowInfo(nRow)->nSoftId;
    ASSERT_NE(theDownManager.StartDownloadById(nId, 0), 0u);
    constexpr int kGap = 6;
    // Two wide two-digit texts. The gap must stay clear of ink in both.
    for (const float fFraction : {0.77f, 0.99f}) {
        ASSERT_NE(DownloadSetup::SetTaskState(nId, XL_STATE_DOWNLOADING, fFraction), 0);
        pPage->OnTimer(pPage->GetTimerId(), L"");
        window.Redraw();
        CControlBase* pPause = CSoftRowActions::CellControl(*pGrid, nRow, SlotPauseUpdate);
        ASSERT_TRUE(Shown(pPause) && Shown(CSoftRowActions::CellControl(*pGrid, nRow, SlotPercent)));
        const VxTest::Capture shot = VxTest::Capture::FromWindow(window.Dialog()->GetSafeHwnd());
        // Both rounds write the same picture, so the one that stays is the second, at 99%.
        shot.SavePng(L"app_library_running_percent");
        // None of the six columns left of the button may hold a mark, so even the edge of the
        // per-cent sign counts.
        EXPECT_EQ(InkedColumnsLeftOf(shot, pPause->GetRect(), kGap), 0) << fFraction;
    }
}

// A long category shows the grid's vertical bar; every row's buttons stay left of it. The page's
// first paint shows them, before any tick of its timer.
TEST(LibraryRows, TheButtonsLeaveTheScrollBarsWidth)
{
    CatalogueWindow window;
    DownloadSetup downloads;
    ASSERT_TRUE(downloads.Ready());
    window.ShowMainTab(L"tab.treasury");
    CDuiGridCtrl* pGrid = window.Treasury()->GetCurrentGrid();
    window.Redraw();
    // Without a visible bar the comparison below would mean nothing, so the catalogue's first
    // category has to be longer than the view.
    CDuiScrollVertical* pBar = pGrid->GetVScrollBar();
    ASSERT_TRUE(pBar != nullptr && pBar->GetVisible());
    VxTest::SaveWindowPng(window.Dialog()->GetSafeHwnd(), L"app_library_rows_and_bar");
    int nRows = 0, nRowsWithButtons = 0;
    for (int nRow = pGrid->GetFirstViewRow(); nRow <= pGrid->GetLastViewRow(); ++nRow) {
        ++nRows;
        int nShown = 0;
        for (int nSlot = 0; nSlot < SlotCount; ++nSlot) {
            CControlBase* pControl = CSoftRowActions::CellControl(*pGrid, nRow, nSlot);
            if (!Shown(pControl)) continue;
            ++nShown;
            // A rectangle's right edge lies just outside it, so equal values mean that button and
            // bar touch without overlapping.
            EXPECT_LE(pControl->GetRect().right, pBar->GetRect().left) << "row " << nRow << " slot " << nSlot;
        }
        nRowsWithButtons += nShown > 0 ? 1 : 0;
    }
    // An empty view would make the next comparison 0 == 0.
    EXPECT_GT(nRows, 0);
    EXPECT_EQ(nRowsWithButtons, nRows) << "every row shows its buttons at once";
}

TEST(LibraryTimer, OtherTicksInstallFinishedDownloadsOnAnyPage)
{
    CatalogueWindow window;
    DownloadSetup downloads;
    ASSERT_TRUE(downloads.Ready());
    CDuiHandlerDuiTreasury* pPage = window.Treasury();
    CDuiGridCtrl* pGrid = pPage->GetCurrentGrid();
    const int nRow = PlainRow(*pGrid);
    ASSERT_GE(nRow, 0);
    const int nId = pGrid->GetRowInfo(nRow)->nSoftId;
    // The library is not the page being shown, and the test never switches to it.
    ASSERT_EQ(CurrentMainPage, 1);
    const std::string before = CellPattern(*pGrid, nRow);
    ASSERT_NE(theDownManager.StartDownloadById(nId, 1), 0u);
    // Any id but the page's own will do. Such a tick still looks after finished downloads but
    // leaves the rows alone.
    const UINT uOtherTimer = pPage->GetTimerId() + 1000;
    EXPECT_TRUE(VxTest::PumpUntil(
        [&] {
            pPage->OnTimer(uOtherTimer, L"");
            return InstallCalls(nId) > 0;
        },
        30000))
        << Journal();
    // Further ticks may come while the install is being noticed. They must not start it a second
    // time.
    EXPECT_EQ(InstallCalls(nId), 1);
    EXPECT_EQ(CellPattern(*pGrid, nRow), before);  // the rows wait for the page's own ticks
}

}  // namespace
