// The main window and the settings dialog as the user handles them: dragging the main window
// by its title band, the settings dialog's border, the list margins of the pages.
#include <gtest/gtest.h>

#include <string>

#include "AppTestKit.h"

namespace {

using AppTest::MainWindow;

struct PressCase {
    const char* name;
    POINT point;  // client coordinates of the main window
    bool moves;   // the press starts moving the window
};

class TitleBandPress : public ::testing::TestWithParam<PressCase> {};

// The left button as the thread's input state reports it while a press lasts.
void HoldLeftButton(bool bDown)
{
    BYTE keys[256] = {};
    ::GetKeyboardState(keys);
    keys[VK_LBUTTON] = bDown ? 0x80 : 0;
    ::SetKeyboardState(keys);
}

// A press as the window gets it from the system: the cursor there, the button held while the
// press is handled. A press that no control takes asks the system to move the window (a
// caption press); the request is taken off the queue here, so the system's move loop does
// not run in the test.
TEST_P(TitleBandPress, MovesTheWindowOnlyOffTheControls)
{
    MainWindow window;
    ASSERT_NE(window.Dialog(), nullptr);
    HWND hWnd = window.Dialog()->GetSafeHwnd();
    window.Dialog()->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    VxTest::PumpPending();
    const POINT point = GetParam().point;
    POINT screen = point;
    ::ClientToScreen(hWnd, &screen);
    ::SetCursorPos(screen.x, screen.y);
    ::SendMessageW(hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(point.x, point.y));
    HoldLeftButton(true);
    ::SendMessageW(hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(point.x, point.y));
    MSG msg{};
    const bool moves = ::PeekMessageW(&msg, hWnd, WM_NCLBUTTONDOWN, WM_NCLBUTTONDOWN, PM_REMOVE) && msg.wParam == HTCAPTION;
    HoldLeftButton(false);
    ::SendMessageW(hWnd, WM_LBUTTONUP, 0, MAKELPARAM(point.x, point.y));
    VxTest::PumpPending();
    EXPECT_EQ(moves, GetParam().moves);
}

// The title band of "dlg_main": logo and name at the left, the search box, the skin, menu,
// minimise and close buttons at the right; the tab strip below it.
INSTANTIATE_TEST_SUITE_P(Cases, TitleBandPress,
                         ::testing::Values(PressCase{"EmptyBand", {330, 18}, true}, PressCase{"Name", {100, 20}, true},
                                           PressCase{"Logo", {26, 22}, true}, PressCase{"BesideTheTabs", {700, 70}, true},
                                           PressCase{"SearchBox", {560, 22}, false}, PressCase{"CloseButton", {877, 19}, false}),
                         [](const ::testing::TestParamInfo<PressCase>& info) { return std::string(info.param.name); });

// The settings dialog is white and opens over the white pages: its edge must stand out.
TEST(SettingsDialog, HasAVisibleBorder)
{
    MainWindow window;
    ASSERT_NE(window.Dialog(), nullptr);
    CDlgBase* pDlg = DuiSystem::CreateDialogFromXml(L"dlg_setting", window.Dialog(), L"", FALSE, 0, TRUE);
    ASSERT_NE(pDlg, nullptr);
    pDlg->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    VxTest::PumpPending();
    const VxTest::Capture shot = VxTest::Capture::FromWindow(pDlg->GetSafeHwnd());
    shot.SavePng(L"app_dlg_setting_border");
    const int w = shot.Width();
    const int h = shot.Height();
    const COLORREF white = RGB(255, 255, 255);
    // Below the blue title band: the left, right and bottom edges, and inside them the page.
    const struct {
        const char* where;
        POINT point;
    } edges[] = {{"left", {0, h / 2}}, {"right", {w - 1, h / 2}}, {"bottom", {w / 2, h - 1}}, {"bottom left", {0, h - 1}}};
    for (const auto& edge : edges) {
        const COLORREF pixel = shot.Pixel(edge.point.x, edge.point.y);
        EXPECT_FALSE(VxTest::ColorNear(pixel, white, 40)) << edge.where << " edge is white";
    }
    EXPECT_TRUE(VxTest::ColorNear(shot.Pixel(200, 180), white, 2)) << "the dialog's page stays white";
    DuiSystem::GetInstance()->RemoveDuiDialog(pDlg);
}

// Where a page's list starts, measured from the page's own left edge (the library's after
// its category strip): every list keeps the same margin.
TEST(PageLists, KeepTheSameLeftMargin)
{
    MainWindow window;
    ASSERT_NE(window.Dialog(), nullptr);
    VxFunTest_SetReadyBits(kReadyLists);
    window.Tick();
    struct ListPlace {
        const wchar_t* page;
        const wchar_t* list;
    };
    const ListPlace lists[] = {{L"tab.search", L"gridctrl.search"},
                               {L"tab.download", L"gridctrl_all"},
                               {L"tab.download", L"gridctrl_downing"},
                               {L"tab.download", L"gridctrl_endDown"}};
    auto margin = [&window](const ListPlace& place) {
        CControlBase* pPage = window.Control<CControlBase>(place.page);
        CControlBase* pList = pPage ? pPage->GetControl(place.list) : nullptr;
        return pList ? pList->GetRect().left - pPage->GetRect().left : -1;
    };
    const int nExpected = margin(lists[0]);
    EXPECT_GT(nExpected, 0);
    for (const ListPlace& place : lists) EXPECT_EQ(margin(place), nExpected) << CStringA(place.list).GetString();
}

}  // namespace
