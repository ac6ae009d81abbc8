// The installed-software page over the product skin and the function library stand-in, with
// catalogues written by the tests.
#include <gtest/gtest.h>

#include "BrLog.h"

#include <algorithm>
#include <string>
#include <vector>

#include "AppGlobals.h"
#include "AppTestKit.h"
#include "ScratchFolder.h"
#include "DuiGridCtrl.h"
#include "DuiHandlerDuiUninstall.h"
#include "DuiTabCtrl.h"
#include "DuiText.h"
#include "HoldingChild.h"
#include "SoftListRows.h"

namespace {

using AppTest::MainWindow;
using AppTest::ScopedCatalogue;

// Builds a whole catalogue round the three given fragments. They go in as they are, so the caller
// must pass well-formed XML. The installed list has its own category id, 100, apart from category
// 1 of the same title; the tests rely on 100 to recognise the installed tab.
std::string CatalogueXml(const std::string& categories, const std::string& software, const std::string& installed)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<vexanorfun installedCategoryId=\"100\" installedCategoryName=\"全部软件\">"
           "<categories><category id=\"1\" name=\"全部软件\" all=\"1\"/>" +
           categories + "</categories><software>" + software + "</software><installed>" + installed +
           "</installed></vexanorfun>";
}

// Categories 2 .. n+1 with one installed program each: the page gets n + 1 tabs.
std::string OneProgramPerCategory(int n)
{
    std::string categories, software, installed;
    // The ids run in step: i = 0 gives category 2, program 2001 and word 70001. With n = 0 the
    // fragments stay empty and the page has just the tab of the installed list.
    for (int i = 0; i < n; ++i) {
        const std::string id = std::to_string(2 + i), soft = std::to_string(2001 + i);
        categories += "<category id=\"" + id + "\" name=\"分类" + id + "\"/>";
        software += "<soft id=\"" + soft + "\" word=\"" + std::to_string(70001 + i) + "\" category=\"" + id +
                    "\" score=\"50\" size=\"1024\" url=\"download/s" + soft + ".exe\" name=\"S" + soft + "\"/>";
        installed += "<program id=\"" + soft + "\"/>";
    }
    return CatalogueXml(categories, software, installed);
}

// Four installed entries in mixed order, two from the catalogue and two local. The local entry
// with flags 0 gets no row but still counts, so the page shows three rows and a total of 4. The
// icons none.png and gone.png are there for the default icon to be tried.
std::string MixedCatalogue()
{
    return CatalogueXml(
        "<category id=\"2\" name=\"聊天工具\"/>",
        "<soft id=\"1001\" word=\"66537\" category=\"2\" score=\"55\" size=\"2097152\" url=\"download/a.exe\""
        " icon=\"skins\\icon\\soft\\1001.png\" name=\"Alpha\" description=\"alpha desc\"/>"
        "<soft id=\"1002\" word=\"66538\" category=\"2\" score=\"85\" size=\"1048576\" url=\"download/b.exe\""
        " icon=\"skins\\icon\\soft\\none.png\" name=\"Beta\" description=\"beta desc\"/>",
        "<program id=\"1001\" text=\"已安装 1\"/>"
        "<local id=\"9001\" flags=\"32769\" name=\"Local A\" text=\"local text\" icon=\"skins\\icon\\local\\gone.png\"/>"
        "<local id=\"9002\" flags=\"0\" name=\"Zero\" text=\"z\"/>"
        "<program id=\"1002\" text=\"已安装 2\"/>");
}

std::wstring UninstallJournal()
{
    // The buffer starts out filled with zeros, so the text is empty, and still terminated, if the
    // library writes nothing.
    std::vector<wchar_t> text(1 << 20);
    VxFunTest_GetJournal(text.data(), static_cast<int>(text.size()));
    return text.data();
}

// The search goes on one character after each hit, so overlapping hits count too: "aa" occurs
// twice in "aaa".
int Occurrences(const std::wstring& text, const std::wstring& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Gives each test a new main window and the uninstall page's handler. Tests drive the handler
// directly with messages and timer calls, then read the tabs, the grid and the library's journal.
// A test installs its own catalogue before it refreshes the page.
class UninstallPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_window = std::make_unique<MainWindow>();
        ASSERT_NE(m_window->Dialog(), nullptr);
        // The page's handler is reached through a global, which is read after the window has been
        // built.
        m_pPage = UninstallPageInstance;
        ASSERT_NE(m_pPage, nullptr);
        // 3 stands for this page. The page's tick does a pending rebuild while this value is set,
        // so a test that needs the rebuild must keep it.
        CurrentMainPage = 3;
    }
    void TearDown() override
    {
        // The window goes first; the page number and the library's callback mode outlive it and
        // are put back for the next test.
        m_window.reset();
        CurrentMainPage = 1;
        VxFunTest_SetCallbackMode(0, 0);
    }
    CDuiTabCtrl* Tabs() { return m_window->Control<CDuiTabCtrl>(L"tabctrl.uninstall"); }
    // The library page has page buttons of the same names: look below this page only.
    CControlBase* Control(const wchar_t* name)
    {
        CControlBase* pPage = m_window->Control<CControlBase>(L"tab.uninstall");
        return pPage ? pPage->GetControl(CString(name)) : nullptr;
    }
    CDuiGridCtrl* Grid() { return m_pPage->GetCurrentGrid(); }
    // The page of the mixed catalogue shown and painted, with its three rows.
    void ShowPageOfThreeRows()
    {
        auto* pMainTabs = m_window->Control<CDuiTabCtrl>(L"tabctrl.main");
        pMainTabs->SelectTab(pMainTabs->FindTab(L"tab.uninstall"));
        m_pPage->RefreshUninstallPage();
        m_window->Dialog()->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        VxTest::PumpPending();
        // A failed assertion leaves just this helper, not the test. Callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE so that they stop as well.
        ASSERT_EQ(Grid()->GetRowCount(), 3);
    }
    // Selects the tab and hands the page the selection message directly. The message makes the
    // page query the library again even if the tab was already selected, which the tests use to
    // reload a list.
    void SelectCategory(int index)
    {
        Tabs()->SelectTab(index);
        m_pPage->OnDuiMessage(Tabs()->GetID(), L"tabctrl.uninstall", 1, 0, 0);
    }
    // Gives an empty list when there is no grid, as after a refresh that left no tabs.
    std::vector<std::wstring> RowIds()
    {
        std::vector<std::wstring> ids;
        for (int i = 0; Grid() && i < Grid()->GetRowCount(); ++i) ids.push_back(Grid()->GetRowInfo(i)->strId.GetString());
        return ids;
    }
    // Calls the timer handler with the page's own id, so the tests need not wait for a real timer.
    void Tick() { m_pPage->OnTimer(m_pPage->GetTimerId(), L""); }

    std::unique_ptr<MainWindow> m_window;
    CDuiHandlerDuiUninstall* m_pPage = nullptr;
};

// The expected content of one row. Name and content share cell 0, size is cell 1, the score
// picture cell 2, the score text cell 3 and the button cell 4. The number in data is the program's
// id in the installed list, but its word number in a list from the catalogue.
struct RowExpect {
    const wchar_t* id;
    const wchar_t* icon;
    const wchar_t* name;
    const wchar_t* content;
    const wchar_t* size;
    const wchar_t* score;
    const wchar_t* picture;
    int data;
};

void ExpectRows(CDuiGridCtrl* pGrid, const std::vector<RowExpect>& rows)
{
    ASSERT_NE(pGrid, nullptr);
    // The counts must agree before the loop, since it reads the grid by the indexes of the
    // expected rows.
    ASSERT_EQ(pGrid->GetRowCount(), static_cast<int>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        GridRow* pRow = pGrid->GetRowInfo(static_cast<int>(i));
        const RowExpect& want = rows[i];
        EXPECT_STREQ(pRow->strId.GetString(), want.id);
        EXPECT_STREQ(pRow->strScoreImage.GetString(), want.picture);
        EXPECT_EQ(pRow->nData, want.data);
        // A picture must be loaded for each row, also where the catalogue names an icon file that
        // does not exist.
        EXPECT_TRUE(pRow->leftPicture.IsSet()) << CStringA(want.icon).GetString();
        EXPECT_STREQ(pRow->strIconPath.GetString(), want.icon);
        EXPECT_STREQ(pGrid->GetSubItem(static_cast<int>(i), 0)->strTitle.GetString(), want.name);
        EXPECT_STREQ(pGrid->GetSubItem(static_cast<int>(i), 0)->strContent.GetString(), want.content);
        EXPECT_STREQ(pGrid->GetSubItem(static_cast<int>(i), 1)->strTitle.GetString(), want.size);
        EXPECT_STREQ(pGrid->GetSubItem(static_cast<int>(i), 3)->strTitle.GetString(), want.score);
        const auto& picture = pGrid->GetSubItem(static_cast<int>(i), 2)->vecControl;
        const auto& button = pGrid->GetSubItem(static_cast<int>(i), 4)->vecControl;
        // These two stop the check on a mismatch because the first element of both lists is read
        // next.
        ASSERT_EQ(picture.size(), 1u);
        ASSERT_EQ(button.size(), 1u);
        EXPECT_STREQ(picture[0]->GetName().GetString(), L"Point");
        EXPECT_STREQ(button[0]->GetName().GetString(), L"UninstallSoft");
        EXPECT_NE(dynamic_cast<CControlBaseFont*>(button[0])->GetImage(), nullptr);
    }
}

TEST_F(UninstallPage, InstalledListShowsLocalAndCatalogueEntriesAndSkipsTheRest)
{
    ScopedCatalogue catalogue(MixedCatalogue());
    m_pPage->RefreshUninstallPage();
    ASSERT_NE(Tabs(), nullptr);
    ASSERT_EQ(Tabs()->GetTabCount(), 2);
    EXPECT_STREQ(Tabs()->GetTab(0)->strTitle.GetString(), L"全部软件");
    EXPECT_EQ(Tabs()->GetTab(0)->nData1, 100);
    // The count includes the entry that gets no row: 4 here, against three rows below.
    EXPECT_EQ(Tabs()->GetTab(0)->nData3, 4);
    // 2097152 bytes are 2 * 1048576, shown as "2.0 MB"; a score of 55 reads 5.5 and picks the
    // picture for 51-60. The local entry has neither, so it shows the unknown size, dashes and
    // picture 00. Row ids tell the kinds apart: "id-1" for catalogue programs in this list, "id_1"
    // for local ones.
    ExpectRows(Grid(), {{L"id-1", L"skins\\icon\\soft\\1001.png", L"Alpha", L"已安装 1", L"2.0 MB", L"5.5 分",
                         L"skins\\Vexanor\\point\\51-60.png", 1001},
                        {L"id_1", CSoftListRows::DefaultIcon(), L"Local A", L"local text", L"未知", L"--",
                         L"skins\\Vexanor\\point\\00.png", 9001},
                        {L"id-1", CSoftListRows::DefaultIcon(), L"Beta", L"已安装 2", L"1.0 MB", L"8.5 分",
                         L"skins\\Vexanor\\point\\81-90.png", 1002}});
    auto* pDescription = m_window->Control<CDuiText>(L"describe.uninstall");
    ASSERT_NE(pDescription, nullptr);
    EXPECT_STREQ(pDescription->GetTitle().GetString(), L"全部软件共4款软件");
}

TEST_F(UninstallPage, OtherTabsTakeTheCatalogueRoute)
{
    ScopedCatalogue catalogue(MixedCatalogue());
    m_pPage->RefreshUninstallPage();
    ASSERT_EQ(Tabs()->GetTabCount(), 2);
    SelectCategory(1);
    // The same two programs by the other route: the text is the catalogue description, not the
    // installed text, the row id is "id_1" and the data is the word number. Beta keeps the icon
    // path from the catalogue instead of the default one.
    ExpectRows(Grid(), {{L"id_1", L"skins\\icon\\soft\\1001.png", L"Alpha", L"alpha desc", L"2.0 MB", L"5.5 分",
                         L"skins\\Vexanor\\point\\51-60.png", 66537},
                        {L"id_1", L"skins\\icon\\soft\\none.png", L"Beta", L"beta desc", L"1.0 MB", L"8.5 分",
                         L"skins\\Vexanor\\point\\81-90.png", 66538}});
    // A title that is only nearly the installed list's also goes to the catalogue.
    SelectCategory(0);
    // One trailing space is enough, because the route depends on the title. The category number
    // stays 100, which shows up in the query below.
    Tabs()->GetTab(0)->strTitle = L"全部软件 ";
    // Cleared here so that the count below covers the last selection alone.
    VxFunTest_ClearJournal();
    SelectCategory(0);
    EXPECT_EQ(Occurrences(UninstallJournal(), L"3 QuerySoftList(mode=1, offset=0, count=20, kind=4, category=100"), 1);
    EXPECT_EQ(RowIds(), (std::vector<std::wstring>{L"id_1", L"id_1"}));
}

// A count put into the tab, the count that must reach the library, and the rows that result.
struct CountCase {
    const char* name;
    int count;
    const wchar_t* request;  // the count the library is asked for
    int rows;
};

class InstalledCount : public UninstallPage, public ::testing::WithParamInterface<CountCase> {};

TEST_P(InstalledCount, IsBoundedBeforeTheLibraryWritesThatMany)
{
    ScopedCatalogue catalogue(MixedCatalogue());
    m_pPage->RefreshUninstallPage();
    // Starts from three rows, so an empty grid later on is the work of the second query.
    ASSERT_EQ(Grid()->GetRowCount(), 3);
    // The page takes the count for its query from this field. Changing it tries odd counts without
    // touching the catalogue.
    Tabs()->GetTab(0)->nData3 = GetParam().count;
    VxFunTest_ClearJournal();
    SelectCategory(0);
    EXPECT_EQ(Occurrences(UninstallJournal(), std::wstring(L"10 QueryInstalledList(mode=1, offset=0, count=") +
                                         GetParam().request + L", kind=4, category=100"),
              1)
        << UninstallJournal();
    EXPECT_EQ(Grid()->GetRowCount(), GetParam().rows);
}

// -5 is raised to 0, and 0x7FFFFFFF is cut to 10000. With 2 the library gives its first two
// entries, Alpha and Local A; with 10000 it gives all four, of which three become rows.
INSTANTIATE_TEST_SUITE_P(Cases, InstalledCount,
                         ::testing::Values(CountCase{"negative", -5, L"0", 0}, CountCase{"zero", 0, L"0", 0},
                                           CountCase{"fewer_than_installed", 2, L"2", 2},
                                           CountCase{"huge", 0x7FFFFFFF, L"10000", 3}),
                         [](const ::testing::TestParamInfo<CountCase>& info) { return std::string(info.param.name); });

// Each step: the button pressed, then the first visible tab, the selected tab and whether
// page up and page down are disabled.
struct PagingStep {
    // Null means no press: the step checks the state the refresh left.
    const wchar_t* button;
    int firstVisible;
    int selected;
    bool upDisabled;
    bool downDisabled;
};

// The steps run in order on one window, so each starts from the state the step before it left.
struct PagingCase {
    const char* name;
    int categories;  // the page shows one tab more
    std::vector<PagingStep> steps;
};

class TabPaging : public UninstallPage, public ::testing::WithParamInterface<PagingCase> {};

TEST_P(TabPaging, MovesElevenTabsAtATime)
{
    ScopedCatalogue catalogue(OneProgramPerCategory(GetParam().categories));
    m_pPage->RefreshUninstallPage();
    ASSERT_EQ(Tabs()->GetTabCount(), GetParam().categories + 1);
    for (const PagingStep& step : GetParam().steps) {
        SCOPED_TRACE(CStringA(step.button ? step.button : L"after refresh").GetString());
        if (step.button != nullptr) {
            // The handler knows the button by its name; the id is passed as 0.
            EXPECT_EQ(m_pPage->OnDuiMessage(0, step.button, 9, 0, 0), 1);
        }
        // Stays -1 when no tab is visible, which no step expects, so that case fails too.
        int first = -1;
        for (int i = 0; i < Tabs()->GetTabCount() && first < 0; ++i)
            if (Tabs()->IsTabVisible(i)) first = i;
        EXPECT_EQ(first, step.firstVisible);
        // Only the shown page of eleven is visible: later tabs would run under the buttons.
        int shown = 0;
        for (int i = 0; i < Tabs()->GetTabCount(); ++i) {
            if (!Tabs()->IsTabVisible(i)) continue;
            ++shown;
            EXPECT_LT(i, step.firstVisible + 11) << i;
        }
        // The last page may be short: with 25 tabs and 22 as the first visible one, 25 - 22 = 3
        // tabs show.
        EXPECT_EQ(shown, std::min(11, Tabs()->GetTabCount() - step.firstVisible));
        EXPECT_EQ(Tabs()->GetSelectedTab(), step.selected);
        EXPECT_EQ(Control(L"button.pageup")->GetDisable() != FALSE, step.upDisabled);
        EXPECT_EQ(Control(L"button.pagedown")->GetDisable() != FALSE, step.downDisabled);
    }
}

// Take 25 tabs: the pages begin at 0, 11 and 22, and the selection moves to the first tab of the
// page. Page down is disabled on arriving at 22, page up on coming back to 0. A single tab has
// both buttons disabled from the start.
INSTANTIATE_TEST_SUITE_P(
    Cases, TabPaging,
    ::testing::Values(PagingCase{"eleven_tabs",
                                 10,
                                 {{nullptr, 0, 0, true, false},
                                  {L"button.pagedown", 0, 0, false, true},
                                  {L"button.pageup", 0, 0, false, false}}},
                      PagingCase{"twenty_five_tabs",
                                 24,
                                 {{nullptr, 0, 0, true, false},
                                  {L"button.pagedown", 11, 11, false, false},
                                  {L"button.pagedown", 22, 22, false, true},
                                  {L"button.pageup", 11, 11, false, false},
                                  {L"button.pageup", 0, 0, true, false}}},
                      PagingCase{"one_tab", 0, {{nullptr, 0, 0, true, true}}}),
    [](const ::testing::TestParamInfo<PagingCase>& info) { return std::string(info.param.name); });

TEST_F(UninstallPage, AnEmptyCategoryListRemovesEveryTabAndALaterRefreshWorks)
{
    ScopedCatalogue catalogue(OneProgramPerCategory(3));
    m_pPage->RefreshUninstallPage();
    ASSERT_EQ(Tabs()->GetTabCount(), 4);
    // Enabled by hand, so that the check after the failed refresh can tell an untouched button
    // from one the page has disabled.
    Control(L"button.pagedown")->SetDisable(FALSE);
    // 2 is the number the journal puts before GetCategoryList. The failure is used up by the next
    // such query, so the second refresh below gets its list again.
    VxFunTest_FailNextQuery(2);
    m_pPage->RefreshUninstallPage();
    EXPECT_EQ(Tabs()->GetTabCount(), 0);
    EXPECT_FALSE(Control(L"button.pagedown")->GetDisable());  // left as it was
    EXPECT_EQ(m_pPage->GetCurrentGrid(), nullptr);
    m_pPage->RefreshUninstallPage();
    EXPECT_EQ(Tabs()->GetTabCount(), 4);
}

TEST_F(UninstallPage, EndingsOnTheLibrarysThreadRebuildOnceOnTheNextTickOfTheShownPage)
{
    ScopedCatalogue catalogue(MixedCatalogue());
    ASSERT_NO_FATAL_FAILURE(ShowPageOfThreeRows());
    // From here the library reports the end of an uninstall from its own thread, while the page
    // may change its grid just on its own tick. Set after the page is shown, so that the first
    // fill is not affected.
    VxFunTest_SetCallbackMode(1, 0);
    for (int row : {0, 1}) {
        // The button's message names no row. The page takes the row under the mouse, so the hover
        // has to come first.
        AppTest::HoverGridRow(Grid(), row);
        ASSERT_EQ(Grid()->GetHoverRow(), row);
        EXPECT_EQ(m_pPage->OnDuiMessage(0, L"UninstallSoft", 1, 0, 0), 1);
    }
    // Both uninstalls must have ended before the flag is read; otherwise the result would depend
    // on timing.
    ASSERT_EQ(VxFunTest_WaitIdle(5000), 1);
    EXPECT_TRUE(m_pPage->IsRefreshPending());
    EXPECT_EQ(Grid()->GetRowCount(), 3);  // the grid waits for the page's own tick

    VxFunTest_ClearJournal();
    // Three calls that must not rebuild: the page's own timer while another page shows, then a
    // foreign timer id on the other page and on this one. The request has to survive them all.
    CurrentMainPage = 1;
    Tick();
    m_pPage->OnTimer(m_pPage->GetTimerId() + 1000, L"");
    CurrentMainPage = 3;
    m_pPage->OnTimer(m_pPage->GetTimerId() + 1000, L"");
    EXPECT_EQ(Grid()->GetRowCount(), 3);
    EXPECT_TRUE(m_pPage->IsRefreshPending());
    // The first tick rebuilds and clears the request. The second finds nothing to do, so two
    // uninstalls and two ticks still make one category query.
    Tick();
    Tick();
    EXPECT_FALSE(m_pPage->IsRefreshPending());
    EXPECT_EQ(Occurrences(UninstallJournal(), L"2 GetCategoryList(4"), 1);
    // Rows 0 and 1 were Alpha and Local A. The entry without a row stays hidden, which leaves
    // Beta, 1002.
    EXPECT_EQ(RowIds(), std::vector<std::wstring>{L"id-1"});
    EXPECT_EQ(Grid()->GetRowInfo(0)->nData, 1002);
}

// Changes of the library's installed programs while another page showed: the page shows them
// when it is shown again, as a user opening it expects; without a change it stays as it was.
// Another program holds the library's files: the uninstall is refused, the page says so in the
// message box, and "重试" once the files are let go uninstalls.
TEST_F(UninstallPage, ARefusedUninstallIsToldWithAWayToTryAgain)
{
    ScopedCatalogue catalogue(MixedCatalogue());
    ASSERT_NO_FATAL_FAILURE(ShowPageOfThreeRows());
    AppTest::RecordingShell shell;
    auto& record = AppTest::RecordingShell::Record();
    VxTest::HoldingChild holder(L"RefusedChange.DISABLED_ChildHoldsTheLibraryFiles", L"");
    // The files must be held before the button is pressed, or the first attempt would simply
    // succeed.
    ASSERT_TRUE(holder.Holding()) << holder.Printed();
    // Runs while the message box is up: the files are let go between the refusal and the second
    // attempt.
    record.whenShown = [&] { holder.LetGo(); };
    VxFunTest_ClearJournal();
    AppTest::HoverGridRow(Grid(), 0);
    EXPECT_EQ(m_pPage->OnDuiMessage(0, L"UninstallSoft", 1, 0, 0), 1);
    ASSERT_EQ(record.messages.size(), 1u);
    // rfind from position 0 can match at the start alone, so this asks whether the message begins
    // with that text.
    EXPECT_EQ(record.messages[0].rfind(L"卸载未能完成", 0), 0u) << record.messages[0];
    const std::wstring journal = UninstallJournal();
    // The journal must show one refused attempt and one that returned 1, which together prove that
    // the retry was made and worked.
    EXPECT_EQ(Occurrences(journal, L"state files held by another process"), 1) << journal;
    EXPECT_EQ(Occurrences(journal, L") = 1, software "), 1) << "made when tried again\n" << journal;
}

// What changes in the library while the page is hidden, and what the page must show afterwards.
// The entries of rowIds are program ids as text, in row order.
struct ShownAgainCase {
    const char* name;
    std::vector<int> install;    // catalogue programs installed from outside the page
    std::vector<int> uninstall;  // removed without the page's completion
    std::vector<std::wstring> rowIds;
    int selected;  // the category tab selected after the switch back: the one chosen before
};

class UninstallShownAgain : public UninstallPage, public ::testing::WithParamInterface<ShownAgainCase> {};

TEST_P(UninstallShownAgain, FollowsTheLibrarysInstalledPrograms)
{
    ScopedCatalogue catalogue(CatalogueXml(
        "<category id=\"2\" name=\"聊天工具\"/>",
        "<soft id=\"1001\" word=\"66537\" category=\"2\" score=\"55\" size=\"1024\" url=\"download/a.exe\" name=\"Alpha\"/>"
        "<soft id=\"1002\" word=\"66538\" category=\"2\" score=\"85\" size=\"1024\" url=\"download/b.exe\" name=\"Beta\"/>"
        "<soft id=\"1003\" word=\"66539\" category=\"2\" score=\"65\" size=\"1024\" url=\"download/c.exe\" name=\"Gamma\"/>",
        "<program id=\"1001\"/><program id=\"1002\"/>"));
    auto* pMainTabs = m_window->Control<CDuiTabCtrl>(L"tabctrl.main");
    // Selecting the tab is not enough: the main handler acts on the message, and that switch is
    // what brings the page up to date.
    auto show = [&](const wchar_t* lpszTab) {
        pMainTabs->SelectTab(pMainTabs->FindTab(lpszTab));
        m_window->Handler()->OnDuiMessage(pMainTabs->GetID(), L"tabctrl.main", 1, 0, 0);
    };
    show(L"tab.uninstall");
    m_pPage->RefreshUninstallPage();
    ASSERT_EQ(RowIds().size(), 2u);
    // A tab other than the first is chosen before leaving, so that a rebuild which falls back to
    // tab 0 is noticed.
    SelectCategory(1);
    show(L"tab.home");
    wchar_t folder[MAX_PATH] = {};
    VxFunTest_GetDataFolder(folder, MAX_PATH);
    for (int id : GetParam().install) {
        // Follows the file names in the catalogue: 1003 gives 'a' + 2, that is c.exe. The file is
        // as long as the size stated there, 1024 bytes.
        const std::wstring path = std::wstring(folder) + L"\\" + wchar_t(L'a' + id - 1001) + L".exe";
        std::string bytes(1024, 'x');
        FILE* out = _wfopen(path.c_str(), L"wb");
        ASSERT_NE(out, nullptr);
        fwrite(bytes.data(), 1, bytes.size(), out);
        fclose(out);
        EXPECT_EQ(SoftLib::Install(path.c_str(), 0, id, nullptr), 1);
        ::DeleteFileW(path.c_str());
    }
    // The library is called directly with no callback, so the page is not told and has to find the
    // change itself.
    for (int id : GetParam().uninstall) EXPECT_EQ(SoftLib::Uninstall(id, 1, nullptr), 1);
    show(L"tab.uninstall");
    EXPECT_EQ(Tabs()->GetSelectedTab(), GetParam().selected);
    // The first tab lists the installed programs, with the program id as row data; the tab
    // selected before would give word numbers.
    SelectCategory(0);
    std::vector<std::wstring> data;
    for (int i = 0; i < Grid()->GetRowCount(); ++i) data.push_back(std::to_wstring(Grid()->GetRowInfo(i)->nData));
    EXPECT_EQ(data, GetParam().rowIds);
    m_window->Dialog()->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    VxTest::PumpPending();
    VxTest::SaveWindowPng(m_window->Dialog()->GetSafeHwnd(),
                          L"app_uninstall_shown_again_" + std::wstring(CStringW(GetParam().name).GetString()));
}

// The case one_for_another has two programs before and after, so comparing counts alone would miss
// it. In the case installed the new program comes last: 1001, 1002, 1003.
INSTANTIATE_TEST_SUITE_P(
    Cases, UninstallShownAgain,
    ::testing::Values(ShownAgainCase{"installed", {1003}, {}, {L"1001", L"1002", L"1003"}, 1},
                      ShownAgainCase{"removed", {}, {1001}, {L"1002"}, 1},
                      ShownAgainCase{"one_for_another", {1003}, {1001}, {L"1002", L"1003"}, 1},
                      ShownAgainCase{"unchanged", {}, {}, {L"1001", L"1002"}, 1}),
    [](const ::testing::TestParamInfo<ShownAgainCase>& info) { return std::string(info.param.name); });

// Sets no catalogue of its own, so the demo's content is shown. The checks ask just for some rows
// and for a picture that was written.
TEST_F(UninstallPage, DemoCataloguePicture)
{
    auto* pMainTabs = m_window->Control<CDuiTabCtrl>(L"tabctrl.main");
    pMainTabs->SelectTab(pMainTabs->FindTab(L"tab.uninstall"));
    m_window->Handler()->OnDuiMessage(pMainTabs->GetID(), L"tabctrl.main", 1, 0, 0);
    m_pPage->RefreshUninstallPage();
    ASSERT_GT(Grid()->GetRowCount(), 0);
    m_window->Dialog()->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    VxTest::PumpPending();
    EXPECT_FALSE(VxTest::SaveWindowPng(m_window->Dialog()->GetSafeHwnd(), L"app_uninstall_page").empty());
}


// The program's log says what a support engineer needs once, not a line per row: a list of
// the demo's installed programs built twice writes one line, once.
TEST_F(UninstallPage, BuildingTheInstalledListLogsOneLineNotOnePerRow)
{
    VxTest::ScratchFolder scratch;
    const std::wstring logFile = scratch / L"uninstall-page.log";
    // The log has to point at the scratch file before the first refresh, or the lines to be
    // counted would go elsewhere.
    ASSERT_EQ(InitLog(CStringA(logFile.c_str()).GetString(), "Vexanor", 0), 1);
    m_pPage->RefreshUninstallPage();
    m_pPage->RefreshUninstallPage();
    // Read as zero without a grid, so the check further down fails instead of the test crashing
    // here.
    const int nRows = Grid() != nullptr ? Grid()->GetRowCount() : 0;
    // Lets the file go; the log library keeps one file open until the process ends.
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    InitLog(CStringA((std::wstring(temp) + L"vx-app-tests-after.log").c_str()).GetString(), "Vexanor", 0);
    std::string log;
    // Read after the log has moved to another file. If it cannot be opened, the text stays empty
    // and no lines are counted.
    if (FILE* in = _wfopen(logFile.c_str(), L"rb")) {
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof(buffer), in)) > 0;) log.append(buffer, n);
        fclose(in);
    }
    // One line per row must be clearly more than the one line allowed, so a list of five rows or
    // fewer proves too little.
    ASSERT_GT(nRows, 5);
    int nLines = 0;
    // Counts how often the handler's name occurs in the log. The limit of one covers both
    // refreshes together, so a line per refresh fails as well as a line per row.
    for (size_t at = log.find("DuiHandlerDuiUninstall"); at != std::string::npos;
         at = log.find("DuiHandlerDuiUninstall", at + 1))
        ++nLines;
    EXPECT_LE(nLines, 1) << nRows << " rows\n" << log.substr(0, 2000);
}

}  // namespace
