// What a page shows about its list agrees with the list: the library's sort box and page
// buttons after the user comes back to a category, and the score stars of one score on every
// page that shows it.
#include <gtest/gtest.h>

#include <sstream>

#include "AppGlobals.h"
#include "DuiButton.h"
#include "DuiComboBox.h"
#include "DuiHandlerDuiUninstall.h"
#include "SoftListRows.h"
#include "SoftPageKit.h"

namespace {

using namespace AppTest;

// Category 2 with 620 programs (31 pages), category 3 with five.
std::string AgreeLibraryCatalogue()
{
    // The ids run from 6001 to 6625. The first 620, up to 6620, go to category 2 and the last five
    // to category 3; scores cycle through 0 to 100.
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<vexanorfun>\n<categories>"
           "<category id=\"2\" name=\"大类\"/><category id=\"3\" name=\"小类\"/></categories>\n<software>\n";
    for (int i = 0; i < 625; ++i) {
        const int id = 6001 + i;
        out << "<soft id=\"" << id << "\" word=\"" << 80000 + id << "\" category=\"" << (i < 620 ? 2 : 3)
            << "\" score=\"" << (i % 101) << "\" size=\"1048576\" url=\"download/Agree_" << id
            << ".exe\" name=\"Agree " << id << "\" description=\"agreement fixture\"/>\n";
    }
    out << "</software>\n<installed/>\n<updates/>\n</vexanorfun>\n";
    return out.str();
}

// The window's pixels in a control's rectangle.
std::vector<COLORREF> AgreePixels(CDlgBase& dlg, const CRect& rc)
{
    const VxTest::Capture capture = VxTest::Capture::FromWindow(dlg.GetSafeHwnd());
    std::vector<COLORREF> pixels;
    // Row by row, without the right and bottom edges, so two rectangles of one size give vectors
    // that can be compared pixel for pixel.
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x) pixels.push_back(capture.Pixel(x, y));
    return pixels;
}

// Pixels clearly blue: the marked page number's title.
int AgreeBluePixels(const std::vector<COLORREF>& pixels)
{
    int count = 0;
    // Blue must exceed red by more than 60. White and every grey have equal channels and never
    // count.
    for (COLORREF c : pixels) count += GetBValue(c) > GetRValue(c) + 60 ? 1 : 0;
    return count;
}

class LibraryComingBack : public ::testing::Test {
protected:
    CDuiComboBox* Sort() { return m_window.Control<CDuiComboBox>(L"combobox.sort"); }
    CDuiButton* Button(int n) { return m_window.Control<CDuiButton>(Num(n)); }
    // The ten buttons are named "1" to "10" for their places, while their titles carry the page
    // numbers: button "5" is titled 15 when the second ten is shown.
    std::vector<int> ShownTitles()
    {
        std::vector<int> titles;
        for (int n = 1; n <= 10; ++n)
            if (Shown(Button(n))) titles.push_back(_wtoi(Button(n)->GetTitle()));
        return titles;
    }
    // The page buttons whose numbers stand out from the others.
    std::vector<int> MarkedTitles()
    {
        // Painted first, so that the captures below show the present state and not an earlier one.
        m_window.Redraw();
        std::vector<int> marked;
        for (int n = 1; n <= 10; ++n)
            if (Shown(Button(n)) && AgreeBluePixels(AgreePixels(*m_window.Dialog(), Button(n)->GetRect())) > 0)
                marked.push_back(_wtoi(Button(n)->GetTitle()));
        return marked;
    }
    void ChooseSort(const wchar_t* lpszValue)
    {
        // The value is set before the page gets the message, so a handler that reads the box finds
        // the new order.
        Sort()->SetValue(lpszValue);
        m_window.Treasury()->OnDuiMessage(0, L"combobox.sort", DUIMSG_PRESS, 0, 0);
    }
    void PressButton(const wchar_t* lpszName)
    {
        CControlBase* pButton = m_window.Control<CControlBase>(lpszName);
        ASSERT_TRUE(Shown(pButton)) << CStringA(lpszName).GetString();
        m_window.Click(pButton->GetRect().CenterPoint());
        // The pointer leaves the button, so that a look it has only under the mouse is not taken
        // for the mark of the current page.
        m_window.MouseTo(CPoint(2, 2));
    }

    // Declared before the window, so the catalogue is in place when the window is built and
    // outlives it.
    ScopedCatalogue m_catalogue{AgreeLibraryCatalogue()};
    CatalogueWindow m_window;
};

TEST_F(LibraryComingBack, TheSortBoxAndThePageButtonsShowTheListsOwnOrderAndPage)
{
    m_window.ShowMainTab(L"tab.treasury");
    CDuiTabCtrl* pTabs = m_window.Categories();
    ASSERT_EQ(pTabs->GetTabCount(), 2);
    ASSERT_EQ(pTabs->GetSelectedTab(), 0);
    EXPECT_EQ(MarkedTitles(), std::vector<int>{1});

    // Moves from pages 1 to 10 on to 11 to 20. The fifth button is then page 15, whose rows start
    // at (15 - 1) * 20 = 280.
    PressButton(L"soft.pagedown");
    ASSERT_EQ(ShownTitles(), (std::vector<int>{11, 12, 13, 14, 15, 16, 17, 18, 19, 20}));
    VxFunTest_ClearJournal();
    PressButton(L"5");  // page 15
    EXPECT_EQ(CountOf(Journal(), L"offset=280,"), 1) << Journal();
    EXPECT_EQ(MarkedTitles(), std::vector<int>{15});

    // The other category gets an order of its own, 2, which must not spread to the first list.
    pTabs->SelectTab(1);
    ChooseSort(L"2");
    EXPECT_STREQ(Sort()->GetValue().GetString(), L"2");

    // Cleared here so that the count below covers only the return to the first tab.
    VxFunTest_ClearJournal();
    pTabs->SelectTab(0);
    EXPECT_EQ(CountOf(Journal(), L"QuerySoftList("), 0);  // the rows of page 15 stay
    EXPECT_STREQ(Sort()->GetValue().GetString(), L"1");  // they were built by popularity
    EXPECT_EQ(ShownTitles(), (std::vector<int>{11, 12, 13, 14, 15, 16, 17, 18, 19, 20}));
    EXPECT_TRUE(Shown(m_window.Control<CControlBase>(L"soft.pageup")));
    EXPECT_EQ(MarkedTitles(), std::vector<int>{15});
    VxTest::SaveWindowPng(m_window.Dialog()->GetSafeHwnd(), L"app_library_back_on_page_15");

    // A page of this list asks for its own order.
    VxFunTest_ClearJournal();
    // The sixth button is page 16, hence offset 15 * 20 = 300. The request must carry sort=1,
    // although 2 was the last order chosen in the box.
    PressButton(L"6");
    EXPECT_EQ(CountOf(Journal(), L"offset=300, count=20, kind=1, category=2, sort=1,"), 1) << Journal();

    // The way back is checked in the other direction too: five programs fill one page, so only
    // button 1 shows, and the order is still 2.
    pTabs->SelectTab(1);
    EXPECT_STREQ(Sort()->GetValue().GetString(), L"2");
    EXPECT_EQ(ShownTitles(), std::vector<int>{1});
    EXPECT_EQ(MarkedTitles(), std::vector<int>{1});
}

// ---- Score stars ------------------------------------------------------------------------------

// A catalogue program of score 4.1, installed, in category 2.
std::string AgreeInstalledCatalogue()
{
    // The stored score is ten times the one shown, 41 for 4.1. The single program appears under
    // both tabs, in the whole list and in its category, so row 0 is the same program in each.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<vexanorfun installedCategoryId=\"100\" installedCategoryName=\"全部软件\">"
           "<categories><category id=\"1\" name=\"全部软件\" all=\"1\"/><category id=\"2\" name=\"工具\"/></categories>"
           "<software><soft id=\"1101\" word=\"66601\" category=\"2\" score=\"41\" size=\"1048576\""
           " url=\"download/agree.exe\" name=\"Agree\" description=\"agree desc\"/></software>"
           "<installed><program id=\"1101\" text=\"已安装\"/></installed></vexanorfun>";
}

TEST(InstalledStars, TheWholeListShowsAProgramsStarsAsItsCategoryTabDoes)
{
    ScopedCatalogue catalogue(AgreeInstalledCatalogue());
    MainWindow window;
    CDuiHandlerDuiUninstall* pPage = UninstallPageInstance;
    ASSERT_NE(pPage, nullptr);
    auto* pMainTabs = window.Control<CDuiTabCtrl>(L"tabctrl.main");
    pMainTabs->SelectTab(pMainTabs->FindTab(L"tab.uninstall"));
    // A global that outlives this window; the last line of the test sets it to 1.
    CurrentMainPage = 3;
    pPage->RefreshUninstallPage();
    auto* pTabs = window.Control<CDuiTabCtrl>(L"tabctrl.uninstall");
    ASSERT_EQ(pTabs->GetTabCount(), 2);
    // Shows one tab, repaints and answers the pixels of the control hosted in row 0, column 2. The
    // answer is empty unless that cell hosts exactly one control.
    auto starsShown = [&](int nTab, const wchar_t* lpszPng) {
        pTabs->SelectTab(nTab);
        // The page is told of the tab change by hand, before its current grid is asked for.
        pPage->OnDuiMessage(pTabs->GetID(), L"tabctrl.uninstall", DUIMSG_PRESS, 0, 0);
        CDuiGridCtrl* pGrid = pPage->GetCurrentGrid();
        window.Dialog()->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        VxTest::PumpPending();
        VxTest::SaveWindowPng(window.Dialog()->GetSafeHwnd(), lpszPng);
        const auto& hosted = pGrid->GetSubItem(0, 2)->vecControl;
        return hosted.size() == 1 ? AgreePixels(*window.Dialog(), hosted[0]->GetRect()) : std::vector<COLORREF>{};
    };
    const std::vector<COLORREF> whole = starsShown(0, L"app_installed_stars_all");
    const std::vector<COLORREF> category = starsShown(1, L"app_installed_stars_category");
    // Two empty answers would compare equal and prove nothing, so one of them must hold pixels; if
    // only the other is empty, the comparison fails.
    ASSERT_FALSE(category.empty());
    // Equal means the same number of pixels and the same colour at each place, wherever the stars
    // lie in the window. A bare truth check keeps the pixel values out of the failure message.
    EXPECT_TRUE(whole == category);
    CurrentMainPage = 1;
}

}  // namespace
