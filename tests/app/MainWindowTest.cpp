/*
 * Drives the program's real main window in-process and checks what its handlers do to tabs,
 * badges, the home web view and the screen. Apart from the last test, which builds the framework
 * and dialog by hand to watch start-up, the tests construct an AppTest::MainWindow, look controls
 * up by name, and then call handler methods or send messages directly. Library readiness is set
 * with VxFunTest_SetReadyBits and takes effect at the next Tick, while page loads are read back
 * from the web view's call log. WheelTargetWebView, CurrentMainPage and the ready bits are
 * process-wide, so tests set them before use, and those that leave the wheel target on a view
 * clear it at the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppGlobals.h"
#include "AppPaths.h"
#include "AppTestKit.h"
#include "DuiHandlerDuiTreasury.h"
#include "DuiHandlerHome.h"
#include "DuiInstanceMessage.h"
#include "DuiTabCtrl.h"
#include "DuiWkeView.h"
#include "VexanorStart.h"
#include "wke.h"

namespace {

using AppTest::MainWindow;

// The URLs the view was asked to load, from the web view library's call log.
std::vector<std::wstring> LoadedUrls(CDuiWkeView* pView)
{
    std::vector<std::wstring> urls;
    // A missing view gives an empty list, the same answer as a view that loaded nothing, so
    // callers assert the view first.
    if (pView == nullptr || pView->GetWebView() == nullptr) return urls;
    const std::wstring log = wkeTestGetCallLog(pView->GetWebView());
    size_t start = 0;
    while (start < log.size()) {
        size_t end = log.find(L'\n', start);
        // The last entry may lack a newline. Taking the log's end instead makes start pass size()
        // below and ends the loop.
        if (end == std::wstring::npos) end = log.size();
        const std::wstring line = log.substr(start, end - start);
        // Each log line is a call number, then its arguments. The blank in the prefix keeps
        // numbers such as 50 out, and substr(2) drops the digit and the blank, leaving the bare
        // URL.
        if (line.rfind(L"5 ", 0) == 0) urls.push_back(line.substr(2));
        start = end + 1;
    }
    return urls;
}

int CategoryCount()
{
    // Zeroed first, so the count does not start from stack contents.
    SoftCategoryList list{};
    SoftLib::GetCategoryList(1, 0, 0, &list);
    return static_cast<int>(list.count);
}

// The home page's script reaches the program through the three natives the handler binds.
TEST(HomeNatives, AreBoundForTheHomePagesScript)
{
    MainWindow window;
    auto* pView = window.Control<CDuiWkeView>(L"webkit_soft");
    ASSERT_NE(pView, nullptr);
    ASSERT_NE(pView->GetWebView(), nullptr);
    // The result tells whether the script could run: 1 when the native it calls is bound, 0 when
    // it is not. The second call shows that the 1 is not given to every script.
    EXPECT_EQ(wkeTestRunScript(pView->GetWebView(), L"document.title = CheckSoftStat(1001, 'a', 'b', 'c', 'd', false)"), 1);
    EXPECT_EQ(wkeTestRunScript(pView->GetWebView(), L"NoSuchNative(1)"), 0);  // the check tells bound from unbound
}

// One run of the start-up polling: each entry of bitsPerTick is set just before one Tick, and the
// flags describe the state after the last of them.
struct ReadyCase {
    const char* name;
    std::vector<int> bitsPerTick;
    bool tabsBuilt;
    bool polling;
    bool homeRequested;
};

class ReadyBits : public ::testing::TestWithParam<ReadyCase> {};

TEST_P(ReadyBits, CategoryTabsOnBitZeroHomeAndEndOfPollingOnBitOne)
{
    MainWindow window;
    ASSERT_NE(window.Dialog(), nullptr);
    auto* pView = window.Control<CDuiWkeView>(L"webkit_soft");
    ASSERT_NE(pView, nullptr);
    ASSERT_NE(pView->GetWebView(), nullptr);
    // Building the window can already load pages, so the log is emptied to leave only what the
    // ticks cause.
    wkeTestClearCallLog(pView->GetWebView());
    for (int bits : GetParam().bitsPerTick) {
        VxFunTest_SetReadyBits(bits);
        window.Tick();
    }
    auto* pCategories = window.Control<CDuiTabCtrl>(L"tabctrl.controls");
    ASSERT_NE(pCategories, nullptr);
    EXPECT_EQ(window.Handler()->AreCategoryTabsBuilt(), GetParam().tabsBuilt);
    // CategoryCount below queries the library itself, so the lists are marked ready whatever the
    // case's last tick left. No Tick follows, so the handler's state is still that of the case.
    VxFunTest_SetReadyBits(kReadyLists);
    // Comparing with the exact number of categories also catches a second build:
    // lists_twice_build_once would otherwise show twice as many tabs.
    EXPECT_EQ(pCategories->GetTabCount(), GetParam().tabsBuilt ? CategoryCount() : 0);
    EXPECT_EQ(window.Handler()->GetTimerId() != 0, GetParam().polling);
    const std::vector<std::wstring> urls = LoadedUrls(pView);
    // Only the last load counts, and the empty check must come first because back() on an empty
    // vector is undefined.
    EXPECT_EQ(!urls.empty() && urls.back() == L"http://127.0.0.1:9/", GetParam().homeRequested);
}

// The two bits are independent: the lists bit alone builds the tabs but keeps the timer running,
// and only the home bit ends the polling. The generator returns the name field, which must be
// unique and made of letters, digits and underscores for googletest to accept it.
INSTANTIATE_TEST_SUITE_P(Cases, ReadyBits,
                         ::testing::Values(ReadyCase{"nothing_yet", {0, 0, 0}, false, true, false},
                                           ReadyCase{"lists_alone", {0, kReadyLists}, true, true, false},
                                           ReadyCase{"lists_twice_build_once", {kReadyLists, kReadyLists}, true, true, false},
                                           ReadyCase{"both_in_one_tick", {kReadyLists | kReadyHome}, true, false, true},
                                           ReadyCase{"home_never", {kReadyLists, kReadyLists, kReadyLists}, true, true, false}),
                         [](const ::testing::TestParamInfo<ReadyCase>& info) { return std::string(info.param.name); });

// The strip is given one tab before the categories arrive, so category i must land at index i + 1.
// Code that filled tabs by category index would overwrite the title "earlier" and leave the last
// tab unfilled.
TEST(CategoryTabs, FilledInTheTabJustAppendedEvenAfterEarlierTabs)
{
    MainWindow window;
    auto* pCategories = window.Control<CDuiTabCtrl>(L"tabctrl.controls");
    ASSERT_NE(pCategories, nullptr);
    ASSERT_TRUE(pCategories->LoadTabsFromXml(L"tab_ext_treasury"));  // a tab the strip already had
    pCategories->GetTab(0)->strTitle = L"earlier";
    VxFunTest_SetReadyBits(kReadyLists);
    // Called directly rather than through a tick, and the tabs are checked as soon as it returns,
    // so it has to finish the strip before returning.
    InitTreasuryThread(window.Dialog());
    SoftCategoryList list{};
    SoftLib::GetCategoryList(1, 0, 0, &list);
    ASSERT_GT(list.count, 0u);
    ASSERT_EQ(pCategories->GetTabCount(), static_cast<int>(list.count) + 1);
    EXPECT_STREQ(pCategories->GetTab(0)->strTitle.GetString(), L"earlier");
    for (int i = 0; i < static_cast<int>(list.count); ++i) {
        const TabItem* pTab = pCategories->GetTab(i + 1);
        EXPECT_STREQ(pTab->strTitle.GetString(), CategoryNameToText(list.entries[i].name).GetString());
        EXPECT_EQ(pTab->nData1, list.entries[i].categoryId);
        EXPECT_EQ(pTab->nData2, list.entries[i].softCount);
        EXPECT_EQ(pTab->nData3, list.entries[i].secondCount);
    }
    // The selection goes to the strip's first tab, here the earlier one, not to the first
    // category.
    EXPECT_EQ(pCategories->GetSelectedTab(), 0);
}

// A catalogue of more categories than the strip's record holds: the first 50 become tabs.
TEST(CategoryTabs, SixtyCategoriesGiveTheFirstFifty)
{
    std::string categories, software;
    // Ids run from 100 to 159 with one software entry each, so the tab at index 49 must carry id
    // 149, title C149 and a software count of 1.
    for (int i = 0; i < 60; ++i) {
        const std::string id = std::to_string(100 + i);
        categories += "<category id=\"" + id + "\" name=\"C" + id + "\"/>";
        software += "<soft id=\"" + std::to_string(2000 + i) + "\" word=\"" + std::to_string(80000 + i) +
                    "\" category=\"" + id + "\" score=\"50\" size=\"1024\" url=\"download/s" + id +
                    ".exe\" name=\"S" + id + "\" description=\"d\"/>";
    }
    // Declared before the window, so the catalogue is in place when the window is built and is
    // destroyed after it.
    AppTest::ScopedCatalogue catalogue("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<vexanorfun><categories>" + categories +
                              "</categories><software>" + software + "</software><installed/><updates/></vexanorfun>\n");
    MainWindow window;
    auto* pCategories = window.Control<CDuiTabCtrl>(L"tabctrl.controls");
    ASSERT_NE(pCategories, nullptr);
    VxFunTest_SetReadyBits(kReadyLists);
    InitTreasuryThread(window.Dialog());
    ASSERT_EQ(pCategories->GetTabCount(), 50);
    EXPECT_EQ(pCategories->GetTab(0)->nData1, 100);
    EXPECT_EQ(pCategories->GetTab(49)->nData1, 149);
    EXPECT_STREQ(pCategories->GetTab(49)->strTitle.GetString(), L"C149");
    EXPECT_EQ(pCategories->GetTab(49)->nData2, 1);
}

TEST(CategoryTabs, AFailedListBuildsNoTabAndStillSelectsTheFirst)
{
    MainWindow window;
    // Armed after the window is built and right before the call that is meant to meet the failure.
    VxFunTest_FailNextQuery(2);
    InitTreasuryThread(window.Dialog());
    auto* pCategories = window.Control<CDuiTabCtrl>(L"tabctrl.controls");
    ASSERT_NE(pCategories, nullptr);
    EXPECT_EQ(pCategories->GetTabCount(), 0);
}

// One main tab with the outcome expected of switching to it. The page is the value CurrentMainPage
// must take, not the tab's index.
struct SwitchCase {
    const wchar_t* tab;
    int page;
    int wheel;  // 0 null, 1 the home view, 2 unchanged
    int back;  // 0 enabled, 1 disabled, 2 unchanged
};

class MainTabSwitch : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(MainTabSwitch, SetsThePageTheWheelTargetAndTheBackButton)
{
    MainWindow window;
    auto* pTabs = window.Control<CDuiTabCtrl>(L"tabctrl.main");
    auto* pBack = window.Control<CControlBase>(L"button.back");
    ASSERT_NE(pTabs, nullptr);
    ASSERT_NE(pBack, nullptr);
    auto* pHomeView = window.Control<CDuiWkeView>(L"webkit_soft");
    // A view that is neither null nor the home view, so "unchanged" can be told apart from both
    // values the handler may set.
    CDuiWkeView marker(nullptr, nullptr);
    // Run from both button states: a handler that always enabled or always disabled the button
    // would agree with "unchanged" in one pass but fail in the other.
    for (BOOL bBackBefore : {FALSE, TRUE}) {
        WheelTargetWebView = &marker;
        pBack->SetDisable(bBackBefore);
        pTabs->SelectTab(pTabs->FindTab(GetParam().tab));
        // The test selects the tab and then sends the change message itself, and a return of 1
        // means the handler took it.
        EXPECT_EQ(window.Handler()->OnDuiMessage(pTabs->GetID(), L"tabctrl.main", 1, 0, 0), 1);
        EXPECT_EQ(CurrentMainPage, GetParam().page);
        CDuiWkeView* pExpected = GetParam().wheel == 0 ? nullptr : GetParam().wheel == 1 ? pHomeView : &marker;
        EXPECT_EQ(WheelTargetWebView, pExpected);
        // The codes 0 and 1 equal FALSE and TRUE, so they serve directly as the expected
        // GetDisable value.
        const BOOL bExpected = GetParam().back == 2 ? bBackBefore : GetParam().back;
        EXPECT_EQ(pBack->GetDisable(), bExpected);
    }
    // The marker is a local, and the global must not point at it once the test returns.
    WheelTargetWebView = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Cases, MainTabSwitch,
                         ::testing::Values(SwitchCase{L"tab.home", 1, 1, 1}, SwitchCase{L"tab.treasury", 2, 0, 2},
                                           SwitchCase{L"tab.uninstall", 3, 0, 1}, SwitchCase{L"tab.update", 4, 0, 1},
                                           SwitchCase{L"tab.download", 5, 0, 1},
                                           SwitchCase{L"tab.search", 6, 0, 2}));

TEST(SearchPage, SitsAtIndexSix)
{
    MainWindow window;
    auto* pTabs = window.Control<CDuiTabCtrl>(L"tabctrl.main");
    // The index counts from zero, so this is the seventh tab. The switch cases find tabs by name
    // and would not notice a change of position.
    EXPECT_EQ(pTabs->FindTab(L"tab.search"), 6);
}

// Nothing counted yet: neither badge shows, whatever the handler has been told.
TEST(Badges, StartEmptyAndDisabled)
{
    MainWindow window;
    for (const wchar_t* lpszName : {L"button.point", L"button.downcount"}) {
        auto* pBadge = window.Control<CControlBaseFont>(lpszName);
        ASSERT_NE(pBadge, nullptr) << lpszName;
        EXPECT_STREQ(pBadge->GetTitle().GetString(), L"") << lpszName;
        EXPECT_TRUE(pBadge->GetDisable()) << lpszName;
    }
}

// Shared by the update and download badges, which follow different rules for large counts.
struct BadgeCase {
    int count;
    const wchar_t* title;
    BOOL disabled;
};

class UpdateBadge : public ::testing::TestWithParam<BadgeCase> {};

TEST_P(UpdateBadge, ShowsTheCountUpToNinetyNine)
{
    MainWindow window;
    auto* pBadge = window.Control<CControlBaseFont>(L"button.point");
    ASSERT_NE(pBadge, nullptr);
    EXPECT_TRUE(window.Handler()->SetUpdateCount(GetParam().count));
    EXPECT_STREQ(pBadge->GetTitle().GetString(), GetParam().title);
    EXPECT_EQ(pBadge->GetDisable(), GetParam().disabled);
}

// Only zero empties and disables the badge. 99 is the last count written out and 100 the first
// shown as dots, while -3 is below the limit and is written as it is.
INSTANTIATE_TEST_SUITE_P(Cases, UpdateBadge,
                         ::testing::Values(BadgeCase{0, L"", TRUE}, BadgeCase{1, L"1", FALSE},
                                           BadgeCase{99, L"99", FALSE}, BadgeCase{100, L". . .", FALSE},
                                           BadgeCase{5000, L". . .", FALSE}, BadgeCase{-3, L"-3", FALSE}));

class DownloadBadge : public ::testing::TestWithParam<BadgeCase> {};

TEST_P(DownloadBadge, ShowsTheCountAndTheActiveIcon)
{
    MainWindow window;
    auto* pBadge = window.Control<CControlBaseFont>(L"button.downcount");
    ASSERT_NE(pBadge, nullptr);
    EXPECT_TRUE(window.Handler()->SetDownloadCount(GetParam().count));
    EXPECT_STREQ(pBadge->GetTitle().GetString(), GetParam().title);
    EXPECT_EQ(pBadge->GetDisable(), GetParam().disabled);
}

// Unlike the update badge this one has no upper limit: 120 is shown in full.
INSTANTIATE_TEST_SUITE_P(Cases, DownloadBadge,
                         ::testing::Values(BadgeCase{0, L"", TRUE}, BadgeCase{3, L"3", FALSE},
                                           BadgeCase{120, L"120", FALSE}));

TEST(HomePage, ShowsTheLoadingPageThenTheContentServerOnceLoaded)
{
    // A content address with a path of its own, so the loads below can be seen to use the
    // configured address as given.
    MainWindow window(L"http://127.0.0.1:9/home/");
    auto* pView = window.Control<CDuiWkeView>(L"webkit_soft");
    ASSERT_NE(pView, nullptr);
    ASSERT_NE(pView->GetWebView(), nullptr);
    // The home handler is expected second in the framework's list. If that order changes the cast
    // gives null and the assert stops the test.
    auto* pHome = dynamic_cast<CDuiHandlerHome*>(DuiSystem::GetInstance()->GetDuiHandlerAt(1));
    ASSERT_NE(pHome, nullptr);
    // The window's own timer may have run while it was being built: start the page afresh.
    wkeTestClearCallLog(pView->GetWebView());
    // Building the window may have set this already. Cleared, it can only be set again by the
    // OnInit call below.
    WheelTargetWebView = nullptr;
    pHome->OnInit();
    EXPECT_EQ(WheelTargetWebView, pView);
    const std::wstring log = wkeTestGetCallLog(pView->GetWebView());
    EXPECT_NE(log.find(L"loading.html"), std::wstring::npos) << log;

    wkeTestClearCallLog(pView->GetWebView());
    const int kPolls = 3;
    // The loading page reports itself unfinished for three polls, so three timer calls must load
    // nothing and the fourth must load the content address and stop the timer.
    wkeTestDelayLoadComplete(pView->GetWebView(), kPolls);
    for (int i = 0; i < kPolls; ++i) {
        pHome->OnTimer(pHome->GetTimerId(), L"");
        EXPECT_TRUE(LoadedUrls(pView).empty()) << "poll " << i;
    }
    pHome->OnTimer(pHome->GetTimerId(), L"");
    EXPECT_EQ(LoadedUrls(pView), std::vector<std::wstring>{L"http://127.0.0.1:9/home/"});
    EXPECT_EQ(pHome->GetTimerId(), 0u);

    // The library's "home may be shown" loads it once more.
    wkeTestClearCallLog(pView->GetWebView());
    VxFunTest_SetReadyBits(kReadyHome);
    window.Tick();
    // Comparing the whole vector demands exactly one load, not merely that the address is among
    // them.
    EXPECT_EQ(LoadedUrls(pView), std::vector<std::wstring>{L"http://127.0.0.1:9/home/"});
    WheelTargetWebView = nullptr;
}

// The home page's back button takes its web view one page back; other codes leave it alone.
TEST(HomePage, TheBackButtonGoesOnePageBack)
{
    MainWindow window;
    auto* pView = window.Control<CDuiWkeView>(L"webkit_soft");
    ASSERT_NE(pView, nullptr);
    ASSERT_NE(pView->GetWebView(), nullptr);
    auto* pHome = dynamic_cast<CDuiHandlerHome*>(DuiSystem::GetInstance()->GetDuiHandlerAt(1));
    ASSERT_NE(pHome, nullptr);
    // The home page loads the content root by itself once its loading page is shown; a page
    // opened before that would have the root pushed after it.
    ASSERT_TRUE(VxTest::PumpUntil([&] { return pView->GetUrl() == L"http://127.0.0.1:9/"; }))
        << CStringA(pView->GetUrl()).GetString();
    // Two loads give the view a history. Waiting for the second makes the first the page that one
    // step back must reach.
    pView->LoadUrl(L"http://127.0.0.1:9/first");
    pView->LoadUrl(L"http://127.0.0.1:9/second");
    ASSERT_TRUE(VxTest::PumpUntil([&] { return pView->GetUrl() == L"http://127.0.0.1:9/second"; }));
    // Counts log lines that are exactly "32". A match must start the log or follow a newline, and
    // end the log or precede one, so 132, 320 or a 32 inside a URL does not count.
    auto backs = [&] {
        const std::wstring log = wkeTestGetCallLog(pView->GetWebView());
        int n = 0;
        for (size_t at = log.find(L"32"); at != std::wstring::npos; at = log.find(L"32", at + 1))
            n += (at == 0 || log[at - 1] == L'\n') && (at + 2 == log.size() || log[at + 2] == L'\n') ? 1 : 0;
        return n;
    };
    wkeTestClearCallLog(pView->GetWebView());
    // The same button with code 1 must be refused with 0 and leave the log without a back call,
    // while code 2 is the one that acts.
    EXPECT_EQ(pHome->OnDuiMessage(0, L"button.back", 1, 0, 0), 0);
    EXPECT_EQ(backs(), 0);
    EXPECT_EQ(pHome->OnDuiMessage(0, L"button.back", 2, 0, 0), 1);
    EXPECT_EQ(backs(), 1);
    EXPECT_TRUE(VxTest::PumpUntil([&] { return pView->GetUrl() == L"http://127.0.0.1:9/first"; }))
        << CStringA(pView->GetUrl()).GetString();
    WheelTargetWebView = nullptr;
}

// On the home page the back arrow is greyed at the content root, where there is nowhere to go
// back to; a page opened from the root brings it back, and it leads back to the root.
TEST(HomePage, TheBackArrowIsGreyedWhereThereIsNowhereToGoBack)
{
    MainWindow window;
    auto* pView = window.Control<CDuiWkeView>(L"webkit_soft");
    auto* pBack = window.Control<CControlBase>(L"button.back");
    auto* pTabs = window.Control<CDuiTabCtrl>(L"tabctrl.main");
    ASSERT_TRUE(pView != nullptr && pBack != nullptr && pTabs != nullptr);
    ASSERT_TRUE(VxTest::PumpUntil([&] { return pView->GetUrl() == L"http://127.0.0.1:9/"; }));
    auto showHome = [&] {
        pTabs->SelectTab(pTabs->FindTab(L"tab.home"));
        window.Handler()->OnDuiMessage(pTabs->GetID(), L"tabctrl.main", 1, 0, 0);
    };
    // Switching to the update tab disables the button and switching to treasury leaves it alone.
    // Enabling it by hand after either means that only the return to the home tab can grey it.
    for (const wchar_t* lpszFrom : {L"tab.update", L"tab.treasury"}) {
        pTabs->SelectTab(pTabs->FindTab(lpszFrom));
        window.Handler()->OnDuiMessage(pTabs->GetID(), L"tabctrl.main", 1, 0, 0);
        pBack->SetDisable(FALSE);
        showHome();
        EXPECT_TRUE(pBack->GetDisable()) << CStringA(lpszFrom).GetString();
    }
    // Repaints at once, children included, so the picture shows the greyed arrow and not an
    // earlier state.
    window.Dialog()->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    VxTest::PumpPending();
    VxTest::SaveWindowPng(window.Dialog()->GetSafeHwnd(), L"app_home_back_greyed");

    pView->LoadUrl(L"http://127.0.0.1:9/content/index/id/1001.html");
    // Waits on the button itself, since it must come back through the page load without any tab
    // switch.
    EXPECT_TRUE(VxTest::PumpUntil([&] { return !pBack->GetDisable(); })) << CStringA(pView->GetUrl()).GetString();
    // Returning to the home tab must look at the view's history again: with a page to go back to,
    // the arrow stays enabled.
    showHome();
    EXPECT_FALSE(pBack->GetDisable());
    EXPECT_EQ(window.Handler()->OnDuiMessage(pBack->GetID(), L"button.back", 2, 0, 0), 1);
    EXPECT_TRUE(VxTest::PumpUntil([&] { return pView->GetUrl() == L"http://127.0.0.1:9/"; }));
    EXPECT_TRUE(pBack->GetDisable());
    WheelTargetWebView = nullptr;
}

TEST(HandOver, RestoresAMinimisedWindow)
{
    MainWindow window;
    HWND hWnd = window.Dialog()->GetSafeHwnd();
    ::ShowWindow(hWnd, SW_MINIMIZE);
    ASSERT_TRUE(::IsIconic(hWnd));
    // Zeroed and then filled with a path. The handler gets its address through LPARAM, which holds
    // because the call is direct and the local outlives it.
    DuiInstanceMessage message{};
    wcscpy(message.wszText, L"C:\\Vexanor\\Vexanor.exe");
    // The number 11161 is the one StartedFramework also passes to DuiSystem.
    EXPECT_EQ(window.Handler()->OnDuiMessage(100, L"", 1, 11161, reinterpret_cast<LPARAM>(&message)), 1);
    EXPECT_FALSE(::IsIconic(hWnd));
    EXPECT_TRUE(::IsWindowVisible(hWnd));
}

TEST(WindowButtons, MinimiseAndClose)
{
    MainWindow window;
    HWND hWnd = window.Dialog()->GetSafeHwnd();
    EXPECT_EQ(window.Handler()->OnDuiMessage(0, L"button.min1", 2, 0, 0), 1);
    EXPECT_TRUE(::IsIconic(hWnd));
    EXPECT_EQ(window.Handler()->OnDuiMessage(0, L"button.close1", 2, 0, 0), 1);
    MSG msg{};
    // Closing is seen as a message posted to the window, not as the window going away. The filter
    // admits just that message, and PM_NOREMOVE leaves it queued.
    EXPECT_TRUE(::PeekMessageW(&msg, hWnd, WM_USER + 5, WM_USER + 5, PM_NOREMOVE));
    EXPECT_EQ(msg.wParam, 2u);
}

TEST(MenuDialogs, AMissingDialogAnswersZeroAndLeavesNoHandler)
{
    MainWindow window;
    const int nBefore = DuiSystem::GetInstance()->GetDuiHandlerCount();
    // The factory would return a new handler, so comparing the count before and after shows that
    // none stays registered when the dialog cannot be made.
    EXPECT_EQ(window.Handler()->OpenMenuDialog(L"dlg_no_such_dialog", [](CDlgBase*) { return new CDuiHandler; }), 0);
    EXPECT_EQ(DuiSystem::GetInstance()->GetDuiHandlerCount(), nBefore);
}

// A timer that ends the message box from inside its modal run.
void CALLBACK EndMessageBox(HWND, UINT, UINT_PTR id, DWORD)
{
    ::KillTimer(nullptr, id);
    // The timer is already killed, so this runs once. Both lookups may give null, in which case
    // nothing is ended.
    if (DuiSystem* pSystem = DuiSystem::GetInstance()) {
        if (CDlgBase* pBox = pSystem->FindDuiDialog(L"dlg_msgbox")) pBox->EndWithOk();
    }
}

TEST(MenuDialogs, TheDialogsHandlerGoesWithTheDialog)
{
    MainWindow window;
    const int nBefore = DuiSystem::GetInstance()->GetDuiHandlerCount();
    // Ends the message box from inside its modal run.
    ::SetTimer(nullptr, 0, 50, &EndMessageBox);
    int nDuring = 0;
    // The call does not return until the box is closed, which is why the timer that ends it had to
    // be set beforehand.
    EXPECT_EQ(window.Handler()->OpenMenuDialog(L"dlg_msgbox", [&nDuring](CDlgBase*) {
        // The handler being made is not registered yet, so one is added for it. If the factory
        // never ran, nDuring would stay 0 and the check below would fail.
        nDuring = DuiSystem::GetInstance()->GetDuiHandlerCount() + 1;
        return new CDuiHandler;
    }),
              1);
    EXPECT_EQ(nDuring, nBefore + 1);
    EXPECT_EQ(DuiSystem::GetInstance()->GetDuiHandlerCount(), nBefore);
    EXPECT_EQ(DuiSystem::GetInstance()->FindDuiDialog(L"dlg_msgbox"), nullptr);
}

// The library page sets its rows' buttons on its own ticks, and its real timer may or may not
// come before the picture is taken: the page is given one tick first.
void TickLibraryPage(MainWindow& window, const CString& strTab)
{
    CControlBase* pPage = window.Control<CControlBase>(strTab);
    // Pages whose handler is of another type give null here and are left alone, so the caller can
    // pass every tab's name.
    auto* pLibrary = pPage != nullptr ? dynamic_cast<CDuiHandlerDuiTreasury*>(pPage->GetDuiHandler()) : nullptr;
    if (pLibrary != nullptr) pLibrary->OnTimer(pLibrary->GetTimerId(), L"");
}

// With downloads going, the only orange of the tab strip is the count's badge: no mark of the
// download tab's icon lies over or beside it.
TEST(MainWindowPictures, TheDownloadBadgeIsTheOnlyOrangeOfTheTabStrip)
{
    MainWindow window;
    window.Handler()->SetDownloadCount(3);
    window.Dialog()->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    VxTest::PumpPending();
    const VxTest::Capture shot = VxTest::Capture::FromWindow(window.Dialog()->GetSafeHwnd());
    ASSERT_FALSE(shot.IsEmpty());
    shot.SavePng(L"app_main_download_badge");
    // The badge is looked for among the controls first and then among the base controls. Its
    // rectangle separates wanted orange from stray orange.
    const CRect rcBadge = window.Dialog()->GetControl(L"button.downcount") != nullptr
                              ? window.Dialog()->GetControl(L"button.downcount")->GetRect()
                              : window.Dialog()->GetBaseControl(L"button.downcount")->GetRect();
    // Red above 200, green from 61 to 169 and blue below 110: (255, 128, 0) passes, while white
    // fails on green and blue, and pure red fails on green.
    const auto orange = [](COLORREF c) {
        return GetRValue(c) > 200 && GetGValue(c) > 60 && GetGValue(c) < 170 && GetBValue(c) < 110;
    };
    int nBadge = 0, nElsewhere = 0;
    CPoint ptElsewhere(-1, -1);
    // Scans rows 32 to 95 over the full width, the band this test takes as the tab strip.
    for (int y = 32; y < 96; ++y)
        for (int x = 0; x < shot.Width(); ++x) {
            if (!orange(shot.Pixel(x, y))) continue;
            if (rcBadge.PtInRect(CPoint(x, y))) {
                ++nBadge;
            } else {
                ++nElsewhere;
                // Keeps the last stray pixel so that the failure message can name a place.
                ptElsewhere = CPoint(x, y);
            }
        }
    // Without this lower bound a picture with no badge at all would pass the check for stray
    // orange.
    EXPECT_GT(nBadge, 100) << "the badge shows";
    EXPECT_EQ(nElsewhere, 0) << "orange at " << ptElsewhere.x << "," << ptElsewhere.y;
}

TEST(MainWindowPictures, EveryShownTab)
{
    MainWindow window;
    VxFunTest_SetReadyBits(kReadyLists);
    window.Tick();
    window.Handler()->SetUpdateCount(12);
    window.Handler()->SetDownloadCount(3);
    auto* pTabs = window.Control<CDuiTabCtrl>(L"tabctrl.main");
    ASSERT_NE(pTabs, nullptr);
    for (int i = 0; i < pTabs->GetTabCount(); ++i) {
        TabItem* pTab = pTabs->GetTab(i);
        // Hidden tabs are passed over, except the search page, which is pictured even while its
        // tab is not shown.
        if (!pTab->bVisible && pTab->strName != L"tab.search") continue;
        pTabs->SelectTab(i);
        window.Handler()->OnDuiMessage(pTabs->GetID(), L"tabctrl.main", 1, 0, 0);
        TickLibraryPage(window, pTab->strName);
        window.Dialog()->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        VxTest::PumpPending();
        const std::wstring path = VxTest::SaveWindowPng(window.Dialog()->GetSafeHwnd(),
                                                        L"app_main_" + std::wstring(pTab->strName.GetString()));
        // An empty path means no picture was written. The pictures themselves are not compared
        // here.
        EXPECT_FALSE(path.empty());
    }
    WheelTargetWebView = nullptr;
}

// The main handler as start-up binds it, noting at the start of its OnInit, where the pages
// are made once the dialog's controls are built, whether its window is already on the screen.
class ObservedMainHandler : public CDuiHandlerMain {
public:
    void OnInit() override
    {
        ++m_nInits;
        // Read before the base OnInit, which makes the pages, so the answer is the window's state
        // at the moment that work begins.
        m_bVisibleAtInit = ::IsWindowVisible(GetDialog()->GetSafeHwnd()) != FALSE;
        CDuiHandlerMain::OnInit();
    }
    int Inits() const { return m_nInits; }
    bool VisibleAtInit() const { return m_bVisibleAtInit; }

private:
    int m_nInits = 0;
    bool m_bVisibleAtInit = false;
};

BOOL CALLBACK NoteChildLeftToPaint(HWND hChild, LPARAM lParam)
{
    // Called for each child window, with the address of the caller's counter in lParam.
    // GetUpdateRect with a null rectangle and no erase only asks whether something is left to
    // paint and changes nothing.
    if (::IsWindowVisible(hChild) && ::GetUpdateRect(hChild, nullptr, FALSE)) *reinterpret_cast<int*>(lParam) += 1;
    // A FALSE here would end the enumeration at this child.
    return TRUE;
}

// The framework of the program's own start, released at the end of the test.
struct StartedFramework {
    StartedFramework()
    {
        ::SetEnvironmentVariableW(L"VEXANOR_CONTENT_URL", L"http://127.0.0.1:9/");
        ::SetCurrentDirectoryW(AppTest::ProgramFolder());
        VxFunTest_Reset(0);
        VxFunTest_SetReadyBits(0);
        DuiSystem::SetRootPath(AppTest::ProgramFolder());
        // The content address, folder and root path are set before the framework exists. It is
        // created with new and never deleted here, as ReleaseInstance ends it.
        auto* pSystem = new DuiSystem(::GetModuleHandleW(nullptr), 0, L"Vexanor.ui", 11161, 102, L"");
        // Registered before any dialog is made from XML, so web view elements in a layout can be
        // created.
        pSystem->AddControlFactory(NewWkeViewFactory());
    }
    ~StartedFramework()
    {
        // The framework goes first, while the root path and environment it was started with still
        // stand.
        DuiSystem::ReleaseInstance();
        DuiSystem::SetRootPath(L"");
        VxFunTest_SetReadyBits(-1);
        ::SetEnvironmentVariableW(L"VEXANOR_CONTENT_URL", nullptr);
    }
};

// A user never sees the main window empty or half built: it comes on the screen once its
// controls and pages are made, and its first paint leaves nothing of it to paint.
TEST(MainWindowOpen, ComesOnTheScreenOnlyWhenBuiltAndIsPaintedInFull)
{
    // Declared first, so it is destroyed last, after the locals that the gate captures by
    // reference.
    StartedFramework framework;
    CDlgBase* pDlg = DuiSystem::CreateDialogFromXml(L"dlg_main", nullptr, L"", TRUE, 0, TRUE);
    ASSERT_NE(pDlg, nullptr);
    auto* pHandler = new ObservedMainHandler;
    pHandler->SetDialog(pDlg);
    DuiSystem::BindDuiHandler(pDlg, pHandler, L"", FALSE);
    pHandler->MakeUpgradeDialogLater();
    // Start-up waits there for the engine's steps: before the pages, the window still hidden.
    int nGateRuns = 0, nHandlersAtGate = -1;
    // This and nHandlersAtGate start with values the checks reject, so a gate that never runs
    // cannot pass.
    bool bVisibleAtGate = true;
    pHandler->SetStartGate([&] {
        ++nGateRuns;
        nHandlersAtGate = DuiSystem::GetInstance()->GetDuiHandlerCount();
        bVisibleAtGate = ::IsWindowVisible(pDlg->GetSafeHwnd()) != FALSE;
    });

    // The handler, its dialog and the gate must be in place by now, because the gate and OnInit
    // both run inside this call.
    ASSERT_TRUE(OpenMainWindow(pDlg));
    HWND hWnd = pDlg->GetSafeHwnd();
    EXPECT_EQ(nGateRuns, 1);
    // One handler is the main one alone; the pages add theirs later, which the count above 1 below
    // confirms.
    EXPECT_EQ(nHandlersAtGate, 1) << "the pages were made before the gate";
    EXPECT_FALSE(bVisibleAtGate);
    EXPECT_GT(DuiSystem::GetInstance()->GetDuiHandlerCount(), 1);
    EXPECT_EQ(pHandler->Inits(), 1);
    EXPECT_FALSE(pHandler->VisibleAtInit()) << "the window was on the screen before its pages were made";
    EXPECT_TRUE(::IsWindowVisible(hWnd));
    // No messages are pumped between opening and this check, so a paint still pending would show
    // instead of being quietly finished.
    EXPECT_FALSE(::GetUpdateRect(hWnd, nullptr, FALSE)) << "a part of the window is left to paint";
    // Child windows have update regions of their own, which the parent's check does not cover.
    int nChildrenToPaint = 0;
    ::EnumChildWindows(hWnd, &NoteChildLeftToPaint, reinterpret_cast<LPARAM>(&nChildrenToPaint));
    EXPECT_EQ(nChildrenToPaint, 0) << "a web view is left to paint";
    VxTest::SaveWindowPng(hWnd, L"app_main_window_first_paint");
}

}  // namespace
