// The lists of every page with more rows than they show, in the real main window: the wheel
// turned over one scrolls it whichever window holds the focus, without a click first, and its
// vertical bar shows and scrolls by a click on its track.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <tuple>

#include "DuiEditBase.h"
#include "DuiHandlerDuiDownload.h"
#include "DuiHandlerDuiUninstall.h"
#include "DuiHandlerDuiUpdate.h"
#include "DuiMyTreeCtrl.h"
#include "DuiScrollVertical.h"
#include "SoftPageKit.h"

namespace {

using namespace AppTest;

constexpr int kPrograms = 20;

// Twenty programs of one category, every one installed and with an update.
std::string ListsCatalogue()
{
    std::string software, installed, updates;
    for (int i = 0; i < kPrograms; ++i) {
        const std::string id = std::to_string(3001 + i);
        software += "<soft id=\"" + id + "\" word=\"" + std::to_string(80001 + i) +
                    "\" category=\"2\" score=\"70\" size=\"1048576\" url=\"download/s" + id +
                    ".exe\" icon=\"skins\\icon\\soft\\1001.png\" name=\"Soft " + id + "\" description=\"Lists fixture\"/>";
        installed += "<program id=\"" + id + "\"/>";
        updates += "<update id=\"" + id + "\" official=\"" + std::to_string(i % 2) + "\" version=\"2.0\" whatsnew=\"新\"/>";
    }
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<vexanorfun installedCategoryId=\"100\" installedCategoryName=\"全部软件\">"
           "<categories><category id=\"1\" name=\"全部软件\" all=\"1\"/><category id=\"2\" name=\"工具\"/></categories>"
           "<software>" +
           software + "</software><installed>" + installed + "</installed><updates>" + updates +
           "</updates></vexanorfun>";
}

// ---- The pages ----------------------------------------------------------------------------------

class ListsWindow;
CatalogueWindow& WindowOf(ListsWindow& lists);
DownloadSetup& DownloadsOf(ListsWindow& lists);

CDuiPanel* ShowLibrary(ListsWindow& lists)
{
    CatalogueWindow& window = WindowOf(lists);
    window.ShowMainTab(L"tab.treasury");
    return window.Treasury()->GetCurrentGrid();
}

// As the user searches: the keyword typed in the box, Enter with the focus in it.
CDuiPanel* ShowSearch(ListsWindow& lists)
{
    CatalogueWindow& window = WindowOf(lists);
    auto* pBox = window.Control<CDuiEditBase>(L"edit-search");
    if (pBox == nullptr) return nullptr;
    pBox->SetTitle(L"Soft");
    window.Dialog()->SetFocusControl(pBox);
    window.Handler()->OnDuiMessage(0, L"edit-search", DUIMSG_KEYDOWN, VK_RETURN, 0);
    return window.Control<CDuiGridCtrl>(L"gridctrl.search");
}

CDuiPanel* ShowInstalled(ListsWindow& lists)
{
    CatalogueWindow& window = WindowOf(lists);
    window.ShowMainTab(L"tab.uninstall");
    if (UninstallPageInstance == nullptr) return nullptr;
    UninstallPageInstance->RefreshUninstallPage();
    return UninstallPageInstance->GetCurrentGrid();
}

CDuiPanel* ShowUpdates(ListsWindow& lists)
{
    CatalogueWindow& window = WindowOf(lists);
    window.ShowMainTab(L"tab.update");
    return UpdatePageInstance ? UpdatePageInstance->GetTree() : nullptr;
}

std::wstring Wide(const char* lpszAscii) { return std::wstring(lpszAscii, lpszAscii + strlen(lpszAscii)); }

// Every program's installer announced by the library as downloaded: the downloads page's first
// tab lists them all.
CDuiPanel* ShowDownloads(ListsWindow& lists)
{
    DownloadSetup& downloads = DownloadsOf(lists);
    if (!downloads.Ready()) return nullptr;
    for (int i = 0; i < kPrograms; ++i) {
        const int nId = 3001 + i;
        const std::wstring path = downloads.PathOf(L"s" + Num(nId) + L".exe");
        DownloadEvent event{1, 2, nId, {}};
        wcsncpy(event.path, path.c_str(), 259);
        if (!DownloadSetup::PutFile(path) || !theDownManager.RegisterDownloadedFile(&event)) return nullptr;
    }
    CatalogueWindow& window = WindowOf(lists);
    window.ShowMainTab(L"tab.download");
    auto* pPage = window.PageHandler<CDuiHandlerDuiDownload>(L"tab.download");
    return pPage ? pPage->GetCurrentGrid() : nullptr;
}

// How far the list is scrolled, in pixels.
int ScrollOffset(CDuiPanel* pList)
{
    if (auto* pGrid = dynamic_cast<CDuiGridCtrl*>(pList)) return pGrid->GetVirtualTop();
    if (auto* pTree = dynamic_cast<CDuiMyTreeCtrl*>(pList)) return pTree->GetScrollOffset();
    return -1;
}

// A control hosted in a row wholly in view, away from the list's edges.
CControlBase* HostedControlInView(CDuiPanel* pList)
{
    CRect rcInner = pList->GetRect();
    rcInner.DeflateRect(0, 80);
    for (CControlBase* pControl : pList->GetControls()) {
        if (dynamic_cast<CDuiScroll*>(pControl) != nullptr || !pControl->IsControlVisible()) continue;
        CRect rcBoth;
        if (rcBoth.IntersectRect(pControl->GetRect(), rcInner) && rcBoth == pControl->GetRect()) return pControl;
    }
    return nullptr;
}

// Who holds the keyboard focus when the wheel turns.
enum class Focus {
    MainWindow,  // the main window itself, no list being its focus control
    HomeView,    // the home page's web view, where the user clicked before changing pages
};

struct ListCase {
    const char* name;
    CDuiPanel* (*show)(ListsWindow&);
};

const ListCase kLists[] = {
    {"library", ShowLibrary},
    {"search", ShowSearch},
    {"installed", ShowInstalled},
    {"updates", ShowUpdates},
    {"downloads", ShowDownloads},
};

// The main window over the catalogue above, one page's list shown.
class ListsWindow {
public:
    // The page shown with its list filled and the focus where the case puts it.
    CDuiPanel* Show(const ListCase& list, Focus focus)
    {
        if (focus == Focus::HomeView) {
            CControlBase* pHomePage = m_window.Control<CControlBase>(L"tab.home");
            auto* pHome = pHomePage ? dynamic_cast<CDuiWkeView*>(pHomePage->GetControl(L"webkit_soft")) : nullptr;
            if (pHome == nullptr || pHome->GetNativeHWnd() == nullptr) return nullptr;
            ::SetFocus(pHome->GetNativeHWnd());
        } else {
            ::SetFocus(m_window.Dialog()->GetSafeHwnd());
        }
        CDuiPanel* pList = list.show(*this);
        m_window.Dialog()->SetFocusControl(nullptr);
        m_window.Redraw();
        return pList;
    }
    // A notch toward the user at a point of the window, sent to the window that holds the
    // focus, as the system delivers it.
    void TurnWheel(CPoint point)
    {
        HWND hTarget = ::GetFocus();
        if (hTarget == nullptr) hTarget = m_window.Dialog()->GetSafeHwnd();
        ::ClientToScreen(m_window.Dialog()->GetSafeHwnd(), &point);
        ::SendMessageW(hTarget, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<short>(-WHEEL_DELTA)),
                       MAKELPARAM(point.x, point.y));
        VxTest::PumpPending();
        m_window.Redraw();
    }
    // Pixels of a rectangle of the window that are not the page's white.
    int MarkedPixels(const CRect& rc) const
    {
        const VxTest::Capture capture = VxTest::Capture::FromWindow(m_window.Dialog()->GetSafeHwnd());
        int nMarked = 0;
        for (int y = rc.top; y < rc.bottom && y < capture.Height(); ++y) {
            for (int x = rc.left; x < rc.right && x < capture.Width(); ++x)
                if (!VxTest::ColorNear(capture.Pixel(x, y), RGB(255, 255, 255), 12)) ++nMarked;
        }
        return nMarked;
    }
    void SavePng(const char* lpszPrefix, const ListCase& list) const
    {
        VxTest::SaveWindowPng(m_window.Dialog()->GetSafeHwnd(),
                              Wide(lpszPrefix) + Wide(list.name));
    }
    CatalogueWindow& Window() { return m_window; }
    // Made on first use: only the downloads page needs the engine and the loopback server.
    DownloadSetup& Downloads()
    {
        if (!m_pDownloads) m_pDownloads = std::make_unique<DownloadSetup>();
        return *m_pDownloads;
    }

private:
    ScopedCatalogue m_catalogue{ListsCatalogue()};
    CatalogueWindow m_window;
    std::unique_ptr<DownloadSetup> m_pDownloads;  // before the window goes
};

CatalogueWindow& WindowOf(ListsWindow& lists) { return lists.Window(); }
DownloadSetup& DownloadsOf(ListsWindow& lists) { return lists.Downloads(); }

class ListWheel : public ::testing::TestWithParam<std::tuple<ListCase, Focus>> {};

TEST_P(ListWheel, TurnedOverTheListScrollsItWhoeverHoldsTheFocus)
{
    ListsWindow lists;
    CDuiPanel* pList = lists.Show(std::get<0>(GetParam()), std::get<1>(GetParam()));
    ASSERT_NE(pList, nullptr);
    CDuiScrollVertical* pBar = pList->GetVScrollBar();
    ASSERT_NE(pBar, nullptr);
    ASSERT_TRUE(pBar->GetVisible()) << "the rows overflow";
    ASSERT_EQ(ScrollOffset(pList), 0);

    const CRect rc = pList->GetRect();
    const CPoint ptRow(rc.left + 120, rc.top + rc.Height() / 2);
    lists.Window().MouseTo(ptRow);
    lists.TurnWheel(ptRow);
    const int nStep = pBar->GetRowRange();
    EXPECT_EQ(pBar->GetScrollPos(), nStep) << "a notch is one step of the bar";
    const int nOffset = ScrollOffset(pList);
    EXPECT_GT(nOffset, 0);

    // Over a control of a row (a button, a picture) the list under it scrolls too.
    CControlBase* pHosted = HostedControlInView(pList);
    ASSERT_NE(pHosted, nullptr);
    const CPoint ptHosted = pHosted->GetRect().CenterPoint();
    lists.Window().MouseTo(ptHosted);
    lists.TurnWheel(ptHosted);
    EXPECT_EQ(pBar->GetScrollPos(), 2 * nStep) << CStringA(pHosted->GetName()).GetString();
    // The trees map the bar's position to pixels, each rounded: a pixel either way is no step.
    EXPECT_NEAR(ScrollOffset(pList), 2 * nOffset, 1) << CStringA(pHosted->GetName()).GetString();
}

std::string WheelCaseName(const ::testing::TestParamInfo<std::tuple<ListCase, Focus>>& info)
{
    return std::string(std::get<0>(info.param).name) +
           (std::get<1>(info.param) == Focus::HomeView ? "_FocusInHomeView" : "_FocusInMainWindow");
}

INSTANTIATE_TEST_SUITE_P(Pages, ListWheel,
                         ::testing::Combine(::testing::ValuesIn(kLists),
                                            ::testing::Values(Focus::MainWindow, Focus::HomeView)),
                         WheelCaseName);

class ListBar : public ::testing::TestWithParam<ListCase> {};

TEST_P(ListBar, ShowsItsThumbAndAClickOnItsTrackScrolls)
{
    ListsWindow lists;
    CDuiPanel* pList = lists.Show(GetParam(), Focus::MainWindow);
    ASSERT_NE(pList, nullptr);
    CDuiScrollVertical* pBar = pList->GetVScrollBar();
    ASSERT_NE(pBar, nullptr);
    ASSERT_TRUE(pBar->IsControlVisible());
    const CRect rcBar = pBar->GetRect();
    ASSERT_GT(rcBar.Height(), 100);
    lists.SavePng("app_list_bar_", GetParam());
    EXPECT_GT(lists.MarkedPixels(rcBar), rcBar.Width() * 40) << "the thumb is drawn";

    // A click on the track below the thumb moves a page down.
    lists.Window().PostClick(CPoint(rcBar.CenterPoint().x, rcBar.bottom - 4));
    lists.Window().Redraw();
    EXPECT_GT(pBar->GetScrollPos(), 0);
    EXPECT_GT(ScrollOffset(pList), 0);
    lists.SavePng("app_list_bar_scrolled_", GetParam());
}

INSTANTIATE_TEST_SUITE_P(Pages, ListBar, ::testing::ValuesIn(kLists),
                         [](const ::testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

}  // namespace
