// The search from the main window's search box and the search page, in the real main window
// over a small catalogue whose keywords match 45, 250 and 1000 programs.
#include <gtest/gtest.h>

#include <sstream>

#include "DuiButton.h"
#include "DuiEditBase.h"
#include "DuiText.h"
#include "DuiWkeView.h"
#include "PageButtons.h"
#include "SoftPageKit.h"
#include "wke.h"

namespace {

using namespace AppTest;

// A catalogue of 1000 programs: every name holds "Alpha", the first 250 "Beta", the first 45 "Gamma".
std::string SearchCatalogue()
{
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<vexanorfun>\n<categories>"
           "<category id=\"1\" name=\"All\" all=\"1\"/></categories>\n<software>\n";
    // Ids run from 5001 to 6000, and each name ends in its id, so a number can be searched for
    // too: "5001" is in one name alone.
    for (int i = 0; i < 1000; ++i) {
        const int id = 5001 + i;
        std::string name = "Alpha";
        if (i < 250) name += " Beta";
        if (i < 45) name += " Gamma";
        // The remainder keeps the scores between 0 and 100, starting over at every 101st program.
        out << "<soft id=\"" << id << "\" word=\"" << 70000 + id << "\" category=\"1\" score=\"" << (i % 101)
            << "\" size=\"1048576\" url=\"download/Alpha_" << id << ".exe\" icon=\"skins\\icon\\soft\\1001.png\" name=\""
            << name << " " << id << "\" description=\"Search fixture\"/>\n";
    }
    // Nothing is listed as installed or waiting for an update, so the rows differ only in what the
    // loop above wrote.
    out << "</software>\n<installed/>\n<updates/>\n</vexanorfun>\n";
    return out.str();
}

// Each test gets a fresh catalogue and main window. Searches enter through the window's handler,
// as the box's messages do, while paging messages go straight to the search page's handler.
// Results are then read back from the grid and the ten page buttons, whose control names stay "11"
// to "20" whatever page numbers their titles show.
class SearchResults : public ::testing::Test {
protected:
    CDuiEditBase* Box() { return m_window.Control<CDuiEditBase>(L"edit-search"); }
    CDuiGridCtrl* Grid() { return m_window.Control<CDuiGridCtrl>(L"gridctrl.search"); }
    CControlBaseFont* Button(int n) { return m_window.Control<CControlBaseFont>(Num(n)); }
    // Types the keyword and presses Enter with the focus in the box.
    LRESULT Search(const CString& strKeyword)
    {
        // The text and the focus must both be set before the key is sent: Enter without the focus
        // in the box is answered with 0 and searches nothing. A handled Enter gives 1, even when
        // the query behind it fails.
        Box()->SetTitle(strKeyword);
        m_window.Dialog()->SetFocusControl(Box());
        return m_window.Handler()->OnDuiMessage(0, L"edit-search", DUIMSG_KEYDOWN, VK_RETURN, 0);
    }
    // One digit for each page button from "11" to "20", '1' where it is shown. With 20 rows to a
    // page, 45 results need three pages and give "1110000000".
    std::string ShownButtons()
    {
        std::string shown;
        for (int n = 11; n <= 20; ++n) shown += Shown(Button(n)) ? '1' : '0';
        return shown;
    }
    // The page numbers on the shown buttons, in button order. They come from the titles, so after
    // a turn to the next ten, button "11" reads 11 instead of 1. A title that is no number would
    // come out as 0.
    std::vector<int> Titles()
    {
        std::vector<int> titles;
        for (int n = 11; n <= 20; ++n)
            if (Shown(Button(n))) titles.push_back(_wtoi(Button(n)->GetTitle()));
        return titles;
    }
    // Both ends are included: Range(11, 13) is 11, 12, 13, and a last below first gives an empty
    // list.
    static std::vector<int> Range(int first, int last)
    {
        std::vector<int> values;
        for (int v = first; v <= last; ++v) values.push_back(v);
        return values;
    }

    // Declared before the window on purpose: members are built in this order and destroyed in
    // reverse, so the catalogue is there before the window exists and until it is gone.
    ScopedCatalogue m_catalogue{SearchCatalogue()};
    CatalogueWindow m_window;
};

// A query longer than the result line: the line ends in "…" (three dots on the baseline) at
// its right edge instead of running on with the query's letters.
TEST_F(SearchResults, ALongQueryEndsTheResultLineInAnEllipsisAtItsEdge)
{
    // 500 letters are far more than the line can hold, and no name contains them.
    Search(CString(L'x', 500));
    m_window.Redraw();
    auto* pLine = m_window.Control<CDuiText>(L"describe_search");
    ASSERT_NE(pLine, nullptr);
    const VxTest::Capture shot = VxTest::Capture::FromWindow(m_window.Dialog()->GetSafeHwnd());
    VxTest::SaveWindowPng(m_window.Dialog()->GetSafeHwnd(), L"app_search_long_query");
    const CRect rc = pLine->GetRect();
    // The rows with ink in the last columns of the line: the dots fill two or three, letters more.
    int nInkRows = 0, nInkColumns = 0;
    // Counts rows rather than pixels, because height tells dots from letters: dots on the baseline
    // touch two or three rows, while the stem of a letter would touch many.
    for (int y = rc.top; y < rc.bottom; ++y) {
        bool bInk = false;
        for (int x = rc.right - 20; x < rc.right; ++x) {
            const COLORREF px = shot.Pixel(x, y);
            // A pixel is ink when it is dark in all three channels: red and green below 160, blue
            // below 176. Paler edge pixels of smoothed text do not count.
            if (GetRValue(px) < 0xA0 && GetGValue(px) < 0xA0 && GetBValue(px) < 0xB0) bInk = true;
        }
        if (bInk) ++nInkRows;
    }
    // The same 20 columns, counted by column. Without this count a line that stopped short of its
    // edge would have no ink rows at all and pass the row check below.
    for (int x = rc.right - 20; x < rc.right; ++x)
        for (int y = rc.top; y < rc.bottom; ++y) {
            const COLORREF px = shot.Pixel(x, y);
            if (GetRValue(px) < 0xA0 && GetGValue(px) < 0xA0 && GetBValue(px) < 0xB0) {
                ++nInkColumns;
                // One dark pixel is enough for a column, so each counts once.
                break;
            }
        }
    EXPECT_GT(nInkColumns, 0) << "the line reaches its edge";
    EXPECT_LE(nInkRows, 3) << "only the ellipsis' dots near the edge";
}

TEST_F(SearchResults, EnterInTheBoxShowsTheFirstPage)
{
    ASSERT_EQ(Search(L"Gamma"), 1);
    EXPECT_EQ(CurrentMainPage, 6);
    auto* pLine = m_window.Control<CDuiText>(L"describe_search");
    ASSERT_NE(pLine, nullptr);
    EXPECT_STREQ(pLine->GetTitle().GetString(), L"搜索结果 共为您找到45款Gamma软件");
    EXPECT_STREQ(pLine->GetMarkText().GetString(), L"45");
    EXPECT_EQ(pLine->GetMarkColor().GetValue(), CDuiHandlerSearch::kSearchBoxMark);
    // The first page is full, with 20 of the 45 matches.
    EXPECT_EQ(Grid()->GetRowCount(), 20);
    EXPECT_STREQ(Grid()->GetTitle().GetString(), L"Gamma");
    EXPECT_EQ(ShownButtons(), "1110000000");
    EXPECT_EQ(Titles(), Range(1, 3));
    // Three pages fit into one block of ten buttons, so there is neither a previous nor a next
    // block to turn to.
    EXPECT_FALSE(Shown(m_window.Control<CControlBase>(L"soft.pageupSearch")));
    EXPECT_FALSE(Shown(m_window.Control<CControlBase>(L"soft.pagedownSearch")));
    EXPECT_EQ(CellPattern(*Grid(), 0), "100000000");  // the state button shows at once
    // The tick is called directly, so the picture below shows the page as it is after a tick
    // without waiting for the real timer.
    m_window.Search()->OnTimer(m_window.Search()->GetTimerId(), L"");
    m_window.Redraw();
    EXPECT_FALSE(VxTest::SaveWindowPng(m_window.Dialog()->GetSafeHwnd(), L"app_search_page").empty());

    // The page's own loads mark the total in the lighter green.
    VxFunTest_ClearJournal();
    // Button "13" carries the title 3. Two pages of 20 come before the third, hence offset 40, and
    // 45 - 40 leaves five rows for the grid.
    EXPECT_EQ(m_window.Search()->OnDuiMessage(0, L"13", DUIMSG_LDOWN, 0, 0), 1);
    EXPECT_EQ(CountOf(Journal(), L"offset=40,"), 1) << Journal();
    EXPECT_EQ(Grid()->GetRowCount(), 5);
    EXPECT_EQ(pLine->GetMarkColor().GetValue(), CDuiHandlerSearch::kPageMark);
}

// One message to the search box and what must come of it: focus says whether the box gets the
// focus first, answer is the handler's return value, and searched whether a query goes out and the
// search page comes up.
struct KeyCase {
    const char* name;
    UINT code;
    WPARAM key;
    bool focus;
    LRESULT answer;
    bool searched;
};

class SearchBoxKeys : public SearchResults, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(SearchBoxKeys, OnlyEnterWithTheFocusOrAPressSearches)
{
    Box()->SetTitle(L"Beta");
    if (GetParam().focus) m_window.Dialog()->SetFocusControl(Box());
    VxFunTest_ClearJournal();
    EXPECT_EQ(m_window.Handler()->OnDuiMessage(0, L"edit-search", GetParam().code, GetParam().key, 0), GetParam().answer);
    // Cleared just before the message, the journal holds only what this message caused. Exactly
    // one query is expected, so a key that searched twice would fail as well.
    EXPECT_EQ(CountOf(Journal(), L"3 QuerySoftList("), GetParam().searched ? 1 : 0);
    // CurrentMainPage is 6 while the search page shows. A message that does not search must
    // therefore also leave the window on the page it was on.
    EXPECT_EQ(CurrentMainPage == 6, GetParam().searched);
}

// The press case runs without the focus and still searches; only Enter depends on it. The case's
// name becomes part of the test's name, so it must be unique and hold nothing but letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Keys, SearchBoxKeys,
                         ::testing::Values(KeyCase{"enter_with_focus", DUIMSG_KEYDOWN, VK_RETURN, true, 1, true},
                                           KeyCase{"enter_elsewhere", DUIMSG_KEYDOWN, VK_RETURN, false, 0, false},
                                           KeyCase{"other_key", DUIMSG_KEYDOWN, 'A', true, 0, false},
                                           KeyCase{"press", DUIMSG_PRESS, 0, false, 1, true}),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST_F(SearchResults, ALongKeywordIsCutInTheRequestAndKeptInTheGrid)
{
    const CString strKeyword(L'k', 300);
    VxFunTest_ClearJournal();
    ASSERT_EQ(Search(strKeyword), 1);
    // The quotes on both sides make the match exact: a keyword of 258 or 260 letters would not be
    // counted.
    EXPECT_EQ(CountOf(Journal(), L"keyword=\"" + std::wstring(259, L'k') + L"\""), 1);
    EXPECT_EQ(Grid()->GetTitle().GetLength(), 300);
    EXPECT_EQ(Grid()->GetRowCount(), 0);
    EXPECT_EQ(ShownButtons(), "0000000000");  // no match: no pager
    // The page's own loads cut it the same way.
    VxFunTest_ClearJournal();
    // Button "11" is hidden here, but the message goes straight to the handler, which takes it and
    // sends the query again. It arrives as DUIMSG_PRESS, which turns the page just as DUIMSG_LDOWN
    // does elsewhere.
    EXPECT_EQ(m_window.Search()->OnDuiMessage(0, L"11", DUIMSG_PRESS, 0, 0), 1);
    EXPECT_EQ(CountOf(Journal(), L"keyword=\"" + std::wstring(259, L'k') + L"\""), 1);
}

// The page the results show is marked among the page buttons, whichever block shows it.
TEST_F(SearchResults, TheShownPageStandsOutAmongThePageButtons)
{
    // Collects every shown button in the marked colour, not just the first, so a mark left behind
    // on an earlier page shows up as a second entry.
    auto marked = [this] {
        std::vector<int> pages;
        for (int n = 11; n <= 20; ++n) {
            auto* pButton = dynamic_cast<CDuiButton*>(Button(n));
            if (Shown(pButton) && pButton->GetTextColor().GetValue() == CPageButtons::MarkedColor())
                pages.push_back(_wtoi(pButton->GetTitle()));
        }
        return pages;
    };
    ASSERT_EQ(Search(L"Alpha"), 1);
    EXPECT_EQ(marked(), std::vector<int>{1});
    // Loads page 3. The turn to the next ten then only renumbers the buttons to 11 to 20 while the
    // results stay on page 3, so none is marked; turning back brings 3 and its mark into view
    // again.
    ASSERT_EQ(m_window.Search()->OnDuiMessage(0, L"13", DUIMSG_LDOWN, 0, 0), 1);
    EXPECT_EQ(marked(), std::vector<int>{3});
    ASSERT_EQ(m_window.Search()->OnDuiMessage(0, L"soft.pagedownSearch", DUIMSG_LDOWN, 0, 0), 1);
    EXPECT_EQ(marked(), std::vector<int>{});
    ASSERT_EQ(m_window.Search()->OnDuiMessage(0, L"soft.pageupSearch", DUIMSG_LDOWN, 0, 0), 1);
    EXPECT_EQ(marked(), std::vector<int>{3});
}

TEST_F(SearchResults, AFailedQueryLeavesTheTabAsItWas)
{
    ASSERT_EQ(Search(L"Gamma"), 1);
    // Leaves the search page first: if the window were still on it, a wrong switch to the results
    // could not be noticed.
    m_window.ShowMainTab(L"tab.home");
    const int nTab = m_window.Control<CDuiTabCtrl>(L"tabctrl.main")->GetSelectedTab();
    VxFunTest_FailNextQuery(3);
    // The key counts as handled although the query fails. Tab, grid title and rows must all stay
    // those of the last good search, so that the title never names a query whose rows are not
    // shown.
    EXPECT_EQ(Search(L"Beta"), 1);
    EXPECT_EQ(m_window.Control<CDuiTabCtrl>(L"tabctrl.main")->GetSelectedTab(), nTab);
    EXPECT_STREQ(Grid()->GetTitle().GetString(), L"Gamma");
    EXPECT_EQ(Grid()->GetRowCount(), 20);
}

TEST_F(SearchResults, ATitleWithoutANumberLoadsNothing)
{
    ASSERT_EQ(Search(L"Gamma"), 1);
    // The page to load is read from the button's title, not from its control name, so a title
    // without a number leaves "13" with no page. The message is answered with 0 and no query is
    // sent.
    Button(13)->SetTitle(L"next");
    VxFunTest_ClearJournal();
    EXPECT_EQ(m_window.Search()->OnDuiMessage(0, L"13", DUIMSG_LDOWN, 0, 0), 0);
    EXPECT_EQ(CountOf(Journal(), L"3 QuerySoftList("), 0) << Journal();
    EXPECT_EQ(Grid()->GetRowCount(), 20);
}

TEST_F(SearchResults, PageDownWithTwoHundredFiftyResultsShowsThreeMorePages)
{
    // 250 results at 20 a page make 13 pages: the first block shows 1 to 10, the second only 11 to
    // 13, after which there is no further block.
    ASSERT_EQ(Search(L"Beta"), 1);
    EXPECT_EQ(Titles(), Range(1, 10));
    EXPECT_TRUE(Shown(m_window.Control<CControlBase>(L"soft.pagedownSearch")));
    EXPECT_EQ(m_window.Search()->OnDuiMessage(0, L"soft.pagedownSearch", DUIMSG_LDOWN, 0, 0), 1);
    EXPECT_EQ(ShownButtons(), "1110000000");
    EXPECT_EQ(Titles(), Range(11, 13));
    EXPECT_FALSE(Shown(m_window.Control<CControlBase>(L"soft.pagedownSearch")));
    EXPECT_TRUE(Shown(m_window.Control<CControlBase>(L"soft.pageupSearch")));
    // Turning the block leaves the total of the search untouched.
    EXPECT_EQ(m_window.Search()->GetTotal(), 250u);
}

TEST_F(SearchResults, OnlyTheLastOfFourPageDownsOverAThousandHidesNextTen)
{
    ASSERT_EQ(Search(L"Alpha"), 1);
    // 1000 results make 50 pages in five blocks. Step 1 shows 11 to 20 and step 4 shows 41 to 50,
    // the last block, where the next button disappears.
    for (int step = 1; step <= 4; ++step) {
        EXPECT_EQ(m_window.Search()->OnDuiMessage(0, L"soft.pagedownSearch", DUIMSG_LDOWN, 0, 0), 1);
        EXPECT_EQ(Titles(), Range(step * 10 + 1, step * 10 + 10)) << step;
        EXPECT_EQ(Shown(m_window.Control<CControlBase>(L"soft.pagedownSearch")), step < 4) << step;
    }
    // Back: from 41 to 31, then down to 11 and 1, where "previous ten" stops.
    const struct {
        int first;
        LRESULT answer;
        bool pageUp;
    } ups[] = {{31, 1, true}, {21, 1, true}, {11, 1, true}, {1, 1, false}, {1, 0, false}};
    for (const auto& up : ups) {
        EXPECT_EQ(m_window.Search()->OnDuiMessage(0, L"soft.pageupSearch", DUIMSG_LDOWN, 0, 0), up.answer);
        EXPECT_EQ(Titles(), Range(up.first, up.first + 9));
        EXPECT_EQ(Shown(m_window.Control<CControlBase>(L"soft.pageupSearch")), up.pageUp) << up.first;
        EXPECT_TRUE(Shown(m_window.Control<CControlBase>(L"soft.pagedownSearch")));
    }
}

TEST_F(SearchResults, TheNameCellOpensTheContentPage)
{
    ASSERT_EQ(Search(L"Gamma"), 1);
    m_window.Redraw();
    CControlBase* pPage = m_window.Control<CControlBase>(L"tab.search");
    auto* pView = dynamic_cast<CDuiWkeView*>(pPage->GetControl(L"webkit_soft"));
    ASSERT_NE(pView, nullptr);
    ASSERT_NE(pView->GetWebView(), nullptr);
    // Drops what the view was asked to load so far, so the address found below can only come from
    // the clicks that follow.
    wkeTestClearCallLog(pView->GetWebView());
    // Column 1 of the same row comes first and must not open the page; only column 0, the name,
    // does.
    m_window.Click(CatalogueWindow::CellPoint(*Grid(), 2, 1));
    EXPECT_FALSE(pView->GetVisible());
    m_window.Click(CatalogueWindow::CellPoint(*Grid(), 2, 0));
    EXPECT_TRUE(pView->GetVisible());
    EXPECT_EQ(SearchWebPageOpen, 1);
    // The address is built from the id of the clicked row, so opening the content of another row
    // would fail here.
    const std::wstring url = L"content/index/id/" + std::to_wstring(Grid()->GetRowInfo(2)->nSoftId) + L".html";
    EXPECT_NE(std::wstring(wkeTestGetCallLog(pView->GetWebView())).find(url), std::wstring::npos);
    // The back button's message goes to the main window's handler, not to the search page's, and
    // that closes the view and resets SearchWebPageOpen.
    EXPECT_EQ(m_window.Handler()->OnDuiMessage(0, L"button.back", DUIMSG_CLICK, 0, 0), 1);
    EXPECT_FALSE(pView->GetVisible());
    EXPECT_EQ(SearchWebPageOpen, 0);
}

// The back button of the title band, pressed with the mouse, closes the content page.
TEST_F(SearchResults, TheBackButtonClosesTheContentPageWhenClicked)
{
    ASSERT_EQ(Search(L"Gamma"), 1);
    m_window.Redraw();
    CControlBase* pPage = m_window.Control<CControlBase>(L"tab.search");
    auto* pView = dynamic_cast<CDuiWkeView*>(pPage->GetControl(L"webkit_soft"));
    ASSERT_NE(pView, nullptr);
    m_window.Click(CatalogueWindow::CellPoint(*Grid(), 2, 0));
    ASSERT_TRUE(pView->GetVisible());
    m_window.Search()->OnTimer(m_window.Search()->GetTimerId(), L"");  // the page enables the button
    CControlBase* pBack = m_window.Control<CControlBase>(L"button.back");
    ASSERT_NE(pBack, nullptr);
    ASSERT_FALSE(pBack->GetDisable());
    m_window.Redraw();
    // Here the press goes through the window's own mouse handling instead of a direct message, so
    // it works only if the button is enabled and lies where its rectangle says.
    m_window.Click(pBack->GetRect().CenterPoint());
    EXPECT_FALSE(pView->GetVisible());
    EXPECT_EQ(SearchWebPageOpen, 0);
    m_window.Redraw();
    VxTest::SaveWindowPng(m_window.Dialog()->GetSafeHwnd(), L"app_search_back");
}

// A search with no result has no page to turn to: no pager, even after one that had pages; a
// result of one page shows its one page.
TEST_F(SearchResults, NoResultShowsNoPager)
{
    // The order matters, as all the searches run in one window: "Zeta" follows once a result of
    // three pages and once one of 13, and buttons left over from either would show.
    const struct {
        const wchar_t* keyword;
        const char* buttons;
    } cases[] = {{L"Gamma", "1110000000"}, {L"Zeta", "0000000000"}, {L"5001", "1000000000"},
                 {L"", "0000000000"},      {L"Beta", "1111111111"}, {L"Zeta", "0000000000"}};
    for (const auto& c : cases) {
        ASSERT_EQ(Search(c.keyword), 1);
        EXPECT_EQ(ShownButtons(), c.buttons) << CStringA(c.keyword).GetString();
        EXPECT_FALSE(Shown(m_window.Control<CControlBase>(L"soft.pageupSearch")));
        // Only "Beta" has more than ten pages, so only there is the next button expected.
        EXPECT_EQ(Shown(m_window.Control<CControlBase>(L"soft.pagedownSearch")),
                  std::string(c.buttons) == "1111111111");
    }
    m_window.Redraw();
    VxTest::SaveWindowPng(m_window.Dialog()->GetSafeHwnd(), L"app_search_no_result_no_pager");
}

// A search that finds nothing, or has nothing to look for, says so where the results would be.
TEST_F(SearchResults, NothingFoundIsSaidWhereTheResultsWouldBe)
{
    const struct {
        const wchar_t* keyword;
        const wchar_t* picture;
    } cases[] = {{L"", L"app_search_empty_keyword"}, {L"Zeta", L"app_search_no_results"}};
    for (const auto& c : cases) {
        ASSERT_EQ(Search(c.keyword), 1);
        EXPECT_EQ(Grid()->GetRowCount(), 0);
        auto* pNote = m_window.Control<CControlBaseFont>(L"search.empty");
        ASSERT_NE(pNote, nullptr) << "a line for an empty result";
        EXPECT_TRUE(Shown(pNote));
        EXPECT_FALSE(pNote->GetTitle().IsEmpty());
        m_window.Redraw();
        VxTest::SaveWindowPng(m_window.Dialog()->GetSafeHwnd(), c.picture);
        // The line is drawn: its rectangle holds text-coloured pixels on the white page.
        const VxTest::Capture shot = VxTest::Capture::FromWindow(m_window.Dialog()->GetSafeHwnd());
        const CRect rc = pNote->GetRect();
        int nInk = 0;
        // Counts the pixels whose red is below 200 within the line's rectangle. More than 20 are
        // asked for, so a few stray pixels do not pass for text.
        for (int y = rc.top; y < rc.bottom; ++y)
            for (int x = rc.left; x < rc.right; ++x)
                if (GetRValue(shot.Pixel(x, y)) < 200) ++nInk;
        EXPECT_GT(nInk, 20) << CStringA(c.keyword).GetString();
    }
    // Results hide it again.
    ASSERT_EQ(Search(L"Gamma"), 1);
    // The note must go again with the next search that has rows, or it would stand over the
    // results.
    EXPECT_FALSE(Shown(m_window.Control<CControlBase>(L"search.empty")));
}

TEST_F(SearchResults, TheTimerIsIdleOffItsPage)
{
    ASSERT_EQ(Search(L"Gamma"), 1);
    m_window.ShowMainTab(L"tab.treasury");
    ASSERT_EQ(CurrentMainPage, 2);
    // Taken after the tab change, so the comparison below shows the effect of the tick alone.
    const std::string before = CellPattern(*Grid(), 0);
    m_window.Search()->OnTimer(m_window.Search()->GetTimerId(), L"");
    EXPECT_EQ(CellPattern(*Grid(), 0), before);
    EXPECT_FALSE(Grid()->GetRowInfo(0)->strIconPath.IsEmpty());  // not even the icons load
    // Back on its own page the same call does its work: the cells of the row change, and the row's
    // icon is loaded, which empties strIconPath.
    m_window.ShowMainTab(L"tab.search");
    m_window.Search()->OnTimer(m_window.Search()->GetTimerId(), L"");
    EXPECT_EQ(CellPattern(*Grid(), 0), "000000001");
    EXPECT_TRUE(Grid()->GetRowInfo(0)->strIconPath.IsEmpty());
}

// The search page hands a finished download over itself; the library page's poll on every
// tick must not install it a second time.
TEST_F(SearchResults, AFinishedDownloadIsInstalledOnce)
{
    DownloadSetup downloads;
    ASSERT_TRUE(downloads.Ready());
    ASSERT_EQ(Search(L"Gamma"), 1);
    m_window.Redraw();
    const int nId = Grid()->GetRowInfo(1)->nSoftId;
    // The "SetupSoft" message names no row; it applies to the row under the pointer. The pointer
    // must therefore be on row 1 before it is sent.
    m_window.MouseTo(CatalogueWindow::CellPoint(*Grid(), 1, 1));
    ASSERT_EQ(Grid()->GetHoverRow(), 1);
    VxFunTest_ClearJournal();
    EXPECT_EQ(m_window.Search()->OnDuiMessage(0, L"SetupSoft", DUIMSG_PRESS, 0, 0), 1);
    EXPECT_EQ(CellPattern(*Grid(), 1).substr(0, 5), "00110");
    // Counts the installs since the journal was last cleared, which is just before the button
    // press.
    auto installs = [] { return CountOf(Journal(), L"14 Install("); };
    // Hold the poll back until the search page saw the finished download.
    ASSERT_TRUE(VxTest::PumpUntil(
        [&] {
            // Asks the download manager itself, by way of the program's task handle, so the wait
            // calls no page handler and the first tick after it is the search page's.
            DownTaskRecord record{};
            theDownManager.GetTaskRecord(nId, &record);
            XlTaskInfo info{};
            theDownManager.QueryTaskInfoEx(record.hTask, &info);
            return info.state == XL_STATE_COMPLETE;
        },
        30000));
    m_window.Search()->OnTimer(m_window.Search()->GetTimerId(), L"");
    EXPECT_EQ(installs(), 1) << Journal();
    // Three rounds with the library page first, giving its poll every chance to take up the
    // download already handed over. The count must stay at 1.
    for (int i = 0; i < 3; ++i) {
        m_window.Treasury()->OnTimer(m_window.Treasury()->GetTimerId(), L"");
        m_window.Search()->OnTimer(m_window.Search()->GetTimerId(), L"");
    }
    EXPECT_EQ(installs(), 1) << Journal();
}

// An installer the library announces from an earlier run waits for the user's "Setup": a
// tick hands over only a download of this run that has just finished.
TEST_F(SearchResults, ATickLeavesAnAnnouncedInstallerToTheUser)
{
    DownloadSetup downloads;
    ASSERT_TRUE(downloads.Ready());
    ASSERT_EQ(Search(L"Gamma"), 1);
    const int nId = Grid()->GetRowInfo(1)->nSoftId;
    SoftInfo info{};
    SoftLib::GetSoftInfo(nId, &info);
    const CString strUrl = info.downloadUrl;
    // Takes what follows the last slash of the download address: "download/Alpha_5002.exe" gives
    // "Alpha_5002.exe". Without a slash ReverseFind returns -1 and the whole address is the name.
    const std::wstring path = downloads.PathOf(strUrl.Mid(strUrl.ReverseFind(L'/') + 1));
    ASSERT_TRUE(DownloadSetup::PutFile(path));
    DownloadEvent event{1, 2, nId, {}};
    // wcsncpy writes no terminator when it stops at its limit, so a path of 259 characters or more
    // relies on the zeros the event was initialised with.
    wcsncpy(event.path, path.c_str(), 259);
    ASSERT_TRUE(theDownManager.RegisterDownloadedFile(&event));
    // Cleared after the registration, so only what the ticks do is counted.
    VxFunTest_ClearJournal();
    for (int i = 0; i < 2; ++i) m_window.Search()->OnTimer(m_window.Search()->GetTimerId(), L"");
    EXPECT_EQ(CountOf(Journal(), L"14 Install("), 0) << Journal();
}

}  // namespace
