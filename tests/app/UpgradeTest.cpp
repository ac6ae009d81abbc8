// The self-upgrade and its dialog, driven by the update library stand-in against the loopback
// update server; every state is read back from the dialog's controls.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <gdiplus.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "AppTestKit.h"
#include "DuiHandlerUpgrade.h"
#include "DuiProgress.h"
#include "DuiText.h"
#include "LoopbackServer.h"
#include "ScratchFolder.h"
#include "VexanorUpdate.h"

namespace {

using AppTest::MainWindow;

std::wstring IniPath() { return VxTest::ExeDir() + L"\\Version.ini"; }

std::wstring IniVersion()
{
    wchar_t text[64] = {};
    ::GetPrivateProfileStringW(L"ROOT", L"Version", L"", text, 64, IniPath().c_str());
    return text;
}

CControlBase* Find(CDlgBase* pDlg, const wchar_t* lpszName) { return pDlg ? pDlg->GetControl(lpszName) : nullptr; }

bool Visible(CDlgBase* pDlg, const wchar_t* lpszName)
{
    CControlBase* pControl = Find(pDlg, lpszName);
    return pControl != nullptr && pControl->GetVisible();
}

CString Title(CDlgBase* pDlg, const wchar_t* lpszName)
{
    auto* pControl = dynamic_cast<CControlBaseFont*>(Find(pDlg, lpszName));
    return pControl ? pControl->GetTitle() : CString(L"<missing>");
}

// What the main button's picture says, told by its pixels: grey fill with a cross, blue with
// an arrow up or a chevron down, green with a tick.
std::wstring ButtonPicture(CDlgBase* pDlg)
{
    auto* pButton = dynamic_cast<CControlBaseFont*>(Find(pDlg, L"button.upgrade"));
    Gdiplus::Image* pImage = pButton ? pButton->GetImage() : nullptr;
    if (pImage == nullptr) return L"none";
    Gdiplus::Bitmap copy(static_cast<INT>(pImage->GetWidth()), static_cast<INT>(pImage->GetHeight()), PixelFormat32bppARGB);
    {
        Gdiplus::Graphics graphics(&copy);
        graphics.DrawImage(pImage, 0, 0, static_cast<INT>(pImage->GetWidth()), static_cast<INT>(pImage->GetHeight()));
    }
    Gdiplus::Color fill, glyph;
    copy.GetPixel(8, 16, &fill);
    copy.GetPixel(55, 8, &glyph);
    if (fill.GetB() > 200 && fill.GetR() < 60) return glyph.GetR() > 200 ? L"upgrade" : L"background";
    if (fill.GetG() > fill.GetR() + 80 && fill.GetB() < 150) return L"confirm";
    return L"cancel";
}

// The state the controls show, as the user sees it.
int ShownState(CDlgBase* pDlg)
{
    if (Visible(pDlg, L"ani.scanning")) return 0;
    if (Visible(pDlg, L"progress.upgrading")) return 2;
    if (Visible(pDlg, L"div.new_version")) return 1;
    if (Visible(pDlg, L"div.checking_version")) return 3;
    if (Visible(pDlg, L"text.network_error")) return 4;
    if (Visible(pDlg, L"text.lastest_version")) return 5;
    return -1;
}

std::string Joined(const std::vector<int>& states)
{
    std::string text;
    for (int state : states) text += (text.empty() ? "" : " ") + std::to_string(state);
    return text;
}

class UpgradeTest : public ::testing::Test {
protected:
    UpgradeTest() : m_iniWritten(WriteIni(L"1.0.0.0")), m_started(m_server.Start()), m_window(m_server.RootUrlW().c_str()) {}
    static bool WriteIni(const wchar_t* version)
    {
        return ::WritePrivateProfileStringW(L"ROOT", L"Version", version, IniPath().c_str()) != FALSE;
    }

    void SetUp() override
    {
        ASSERT_TRUE(m_iniWritten);
        ASSERT_TRUE(m_started);
        ASSERT_NE(Upgrade(), nullptr);
        EXPECT_EQ(Title(Dialog(), L"text.current_version"), L"当前版本：v1.0.0.0");
        const std::wstring folder = VxTest::ExeDir();
        ZyvTest_SetAppFolder(std::string(folder.begin(), folder.end()).c_str());
        Upgrade()->SetStateObserver([this](int) {
            CDlgBase* pDlg = Dialog();
            m_shown.push_back(ShownState(pDlg));
            if (auto* pBar = dynamic_cast<CDuiProgress*>(Find(pDlg, L"progress.upgrading")))
                if (pBar->GetVisible()) m_progress.push_back(pBar->GetValue());
        });
        Upgrade()->SetConfirmBox([this](CDlgBase*) {
            ++m_confirms;
            return m_confirmAnswer;
        });
    }
    void TearDown() override
    {
        if (Upgrade()) Upgrade()->Stop();
        ZyvTest_SetAppFolder(nullptr);
        ZyvTest_SetTaskListPadding(0);
        ZyvTest_SetReportedTotal(0);
        // A test may have left a folder or a read-only file in its place.
        ::SetFileAttributesW(IniPath().c_str(), FILE_ATTRIBUTE_NORMAL);
        if (!::DeleteFileW(IniPath().c_str())) VxTest::ScratchFolder::RemoveTree(IniPath());
    }

    CDuiHandlerUpgrade* Upgrade() const { return m_window.Handler() ? m_window.Handler()->GetUpgradeHandler() : nullptr; }
    CDlgBase* Dialog() const
    {
        DuiSystem* pSystem = DuiSystem::GetInstance();
        for (int i = 0; pSystem && i < pSystem->GetDuiDialogCount(); ++i) {
            CDlgBase* pDlg = pSystem->GetDuiDialogAt(i);
            if (pDlg && pDlg->GetBaseControl(L"button.exit_upgrade")) return pDlg;
        }
        return nullptr;
    }
    bool DialogShown() const { return Dialog() && ::IsWindowVisible(Dialog()->GetSafeHwnd()); }
    void UseManifest(const char* path) { Upgrade()->SetUpdateUrl(m_server.RootUrlW() + std::wstring(path, path + strlen(path))); }
    void Offer(const char* version, bool silent = false, int forcedCode = 0)
    {
        VxDemo::UpdateOffer offer;
        offer.version = version;
        offer.silent = silent;
        offer.forcedCode = forcedCode;
        m_server.SetUpdateOffer(offer);
    }
    // Until both workers are done and every report they posted has reached the dialog.
    void WaitForWorkers()
    {
        EXPECT_TRUE(VxTest::PumpUntil([this] { return !Upgrade()->IsCheckBusy() && !Upgrade()->IsDownloadBusy(); }, 60000));
        VxTest::PumpPending();
    }
    void MenuCheck() { m_window.Handler()->OnDuiMessage(0, L"item_setup", DUIMSG_CLICK, 0, 0); }
    void Click(const wchar_t* lpszButton) { Upgrade()->OnDuiMessage(0, lpszButton, DUIMSG_CLICK, 0, 0); }
    // Runs of progress reports count once: how many come depends on the download's speed.
    std::string ShownStates() const
    {
        std::vector<int> collapsed;
        for (int state : m_shown)
            if (collapsed.empty() || state != 2 || collapsed.back() != 2) collapsed.push_back(state);
        return Joined(collapsed);
    }

    bool m_iniWritten;
    VxDemo::LoopbackServer m_server;
    bool m_started;
    MainWindow m_window;
    std::vector<int> m_shown;
    std::vector<int> m_progress;
    int m_confirms = 0;
    INT_PTR m_confirmAnswer = IDCANCEL;
};

TEST_F(UpgradeTest, UpToDateOnTheMenusCheck)
{
    Offer("1.0.0.0");
    MenuCheck();
    WaitForWorkers();
    EXPECT_EQ(ShownStates(), "0 5");
    EXPECT_TRUE(DialogShown());
    EXPECT_EQ(Title(Dialog(), L"text.upgrade_tips"), L"已是最新版本");
    EXPECT_EQ(ButtonPicture(Dialog()), L"confirm");
    VxTest::SaveWindowPng(Dialog()->GetSafeHwnd(), L"app_upgrade_up_to_date");
}

// Whether hUpper lies above hLower among the top-level windows.
bool IsAbove(HWND hUpper, HWND hLower)
{
    for (HWND hWnd = ::GetWindow(hUpper, GW_HWNDNEXT); hWnd != nullptr; hWnd = ::GetWindow(hWnd, GW_HWNDNEXT))
        if (hWnd == hLower) return true;
    return false;
}

// A plain top-level window of the test's own, put over everything.
class CoverWindow {
public:
    CoverWindow()
        : m_hWnd(::CreateWindowExW(0, L"STATIC", L"cover", WS_POPUP | WS_VISIBLE, 0, 0, 900, 620, nullptr, nullptr,
                                   nullptr, nullptr))
    {
        ::SetForegroundWindow(m_hWnd);
        ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        VxTest::PumpPending();
    }
    ~CoverWindow() { ::DestroyWindow(m_hWnd); }
    CoverWindow(const CoverWindow&) = delete;
    CoverWindow& operator=(const CoverWindow&) = delete;
    HWND Handle() const { return m_hWnd; }

private:
    HWND m_hWnd;
};

// The user asks again while the popup is open behind another window: it comes to the front.
TEST_F(UpgradeTest, TheMenusCheckBringsAnOpenPopupToTheFront)
{
    Offer("1.0.0.0");
    MenuCheck();
    WaitForWorkers();
    ASSERT_TRUE(DialogShown());
    const HWND hPopup = Dialog()->GetSafeHwnd();
    CoverWindow cover;
    ASSERT_TRUE(IsAbove(cover.Handle(), hPopup)) << "the other window covers the popup first";
    MenuCheck();
    WaitForWorkers();
    EXPECT_TRUE(IsAbove(hPopup, cover.Handle()));
    EXPECT_EQ(::GetForegroundWindow(), hPopup);
}

// The popup belongs to the main window: bringing the main window forward, as a click on it
// does, leaves the popup above it.
TEST_F(UpgradeTest, TheOpenPopupStaysAboveTheMainWindowWhenTheMainWindowComesForward)
{
    Offer("1.0.0.0");
    MenuCheck();
    WaitForWorkers();
    ASSERT_TRUE(DialogShown());
    const HWND hMain = m_window.Dialog()->GetSafeHwnd(), hPopup = Dialog()->GetSafeHwnd();
    EXPECT_EQ(::GetWindow(hPopup, GW_OWNER), hMain);
    ::SetForegroundWindow(hMain);
    ::SetWindowPos(hMain, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_TRUE(IsAbove(hPopup, hMain));
}

// The screen's pixel at a point, as the display shows it: the windows' true stacking, which the
// system's own list of windows may not tell.
COLORREF ScreenPixel(const CPoint& point)
{
    const HDC hdc = ::GetDC(nullptr);
    const VxTest::Capture screen =
        VxTest::Capture::FromDC(hdc, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
    ::ReleaseDC(nullptr, hdc);
    return screen.IsEmpty() ? CLR_INVALID : screen.Pixel(point.x, point.y);
}

// The popup over the middle of the main window, each showing its own face where they overlap;
// then the main window is activated as a click on it activates it. The screen still shows the
// popup there: an X server without a window manager had raised the main window over it.
TEST_F(UpgradeTest, TheScreenShowsThePopupOverTheMainWindowAfterTheMainWindowIsActivated)
{
    Offer("1.0.0.0");
    MenuCheck();
    WaitForWorkers();
    ASSERT_TRUE(DialogShown());
    const HWND hMain = m_window.Dialog()->GetSafeHwnd(), hPopup = Dialog()->GetSafeHwnd();
    CRect rcMain;
    ::GetWindowRect(hMain, &rcMain);
    ::SetWindowPos(hPopup, nullptr, rcMain.left + 200, rcMain.top + 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ::SetForegroundWindow(hPopup);
    VxTest::PumpPending();
    const CPoint ptOverlap(rcMain.left + 210, rcMain.top + 210);  // inside the popup's title bar
    const VxTest::Capture popup = VxTest::Capture::FromWindow(hPopup);
    ASSERT_FALSE(popup.IsEmpty());
    const COLORREF crPopup = popup.Pixel(10, 10);
    ASSERT_TRUE(VxTest::ColorNear(ScreenPixel(ptOverlap), crPopup, 8)) << "the popup shows over the main window";

    ::SetForegroundWindow(hMain);
    VxTest::PumpUntil([hMain] { return ::GetForegroundWindow() == hMain; });
    // The stacking settles a moment after the activation, without a message; the main window
    // watches its popup over that time.
    CDlgBase* pMain = m_window.Dialog();
    EXPECT_TRUE(VxTest::PumpUntil([pMain] { return !pMain->IsWatchingOwnedWindows(); }, 5000));
    const COLORREF crShown = ScreenPixel(ptOverlap);
    EXPECT_TRUE(VxTest::ColorNear(crShown, crPopup, 8)) << std::hex << crShown << " where the popup has " << crPopup;
    EXPECT_TRUE(IsAbove(hPopup, hMain));
    const HDC hdc = ::GetDC(nullptr);
    VxTest::Capture::FromDC(hdc, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN))
        .SavePng(L"app_upgrade_over_main");
    ::ReleaseDC(nullptr, hdc);
}

// Keeps the first shown child window in the HWND that lParam points at. A named callback: the
// 32-bit build's WNDENUMPROC is stdcall, which no lambda converts to.
BOOL CALLBACK TakeFirstShownChild(HWND hWnd, LPARAM lParam)
{
    if (!::IsWindowVisible(hWnd)) return TRUE;
    *reinterpret_cast<HWND*>(lParam) = hWnd;
    return FALSE;
}

// The main window is already active with the popup over it; then the focus moves inside the
// main window: given to a child window (as a press into a page's own window gives it), or by a
// press on another page's tab (the switch hides the child windows of the page shown). Under Wine
// such a focus change puts the active window over the windows it owns, with no message to the
// window; the screen must still show the popup.
TEST_F(UpgradeTest, TheScreenShowsThePopupOverTheMainWindowAfterTheFocusMovesInsideIt)
{
    Offer("1.0.0.0");
    MenuCheck();
    WaitForWorkers();
    ASSERT_TRUE(DialogShown());
    CDlgBase* pMain = m_window.Dialog();
    const HWND hMain = pMain->GetSafeHwnd(), hPopup = Dialog()->GetSafeHwnd();
    CRect rcMain;
    ::GetWindowRect(hMain, &rcMain);
    ::SetWindowPos(hPopup, nullptr, rcMain.left + 200, rcMain.top + 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    const CPoint ptOverlap(rcMain.left + 210, rcMain.top + 210);
    const VxTest::Capture popup = VxTest::Capture::FromWindow(hPopup);
    ASSERT_FALSE(popup.IsEmpty());
    const COLORREF crPopup = popup.Pixel(10, 10);
    auto popupShows = [&] { return VxTest::ColorNear(ScreenPixel(ptOverlap), crPopup, 8); };
    auto settle = [&] {
        VxTest::PumpPending();
        EXPECT_TRUE(VxTest::PumpUntil([pMain] { return !pMain->IsWatchingOwnedWindows(); }, 5000));
    };
    auto pressTab = [&](int nTab) {
        CControlBase* pTabs = pMain->GetControl(L"tabctrl.main");
        ASSERT_NE(pTabs, nullptr);
        const CPoint ptTab(pTabs->GetRect().left + 54 + 84 * nTab + 42, pTabs->GetRect().top + 32);
        CPoint ptScreen = ptTab;
        ::ClientToScreen(hMain, &ptScreen);
        ::SetCursorPos(ptScreen.x, ptScreen.y);
        for (const UINT uMessage : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP})
            ::SendMessageW(hMain, uMessage, uMessage == WM_LBUTTONDOWN ? MK_LBUTTON : 0, MAKELPARAM(ptTab.x, ptTab.y));
        INPUT release{};  // where no control takes a press, it moves the window until the button is let go
        release.type = INPUT_MOUSE;
        release.mi.dwFlags = MOUSEEVENTF_LEFTUP;
        ::SendInput(1, &release, sizeof(release));
        ASSERT_EQ(dynamic_cast<CDuiTabCtrl*>(pTabs)->GetSelectedTab(), nTab) << "the press chose the tab";
    };
    auto focusChild = [&] {
        HWND hChild = nullptr;
        ::EnumChildWindows(hMain, &TakeFirstShownChild, reinterpret_cast<LPARAM>(&hChild));
        ASSERT_NE(hChild, nullptr) << "the home page has a window of its own";
        ::SetFocus(hChild);
    };
    const struct {
        const char* what;
        std::function<void()> moveFocus;
    } rows[] = {
        {"the focus given to a child window", focusChild},
        {"a press on the download page's tab", [&] { pressTab(4); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ::SetForegroundWindow(hPopup);
        ::SetForegroundWindow(hMain);
        VxTest::PumpUntil([hMain] { return ::GetForegroundWindow() == hMain; });
        settle();
        ASSERT_TRUE(popupShows()) << "the popup shows over the active main window";
        row.moveFocus();
        settle();
        EXPECT_TRUE(popupShows());
        EXPECT_TRUE(IsAbove(hPopup, hMain));
    }
    const HDC hdc = ::GetDC(nullptr);
    VxTest::Capture::FromDC(hdc, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN))
        .SavePng(L"app_upgrade_over_main_after_focus");
    ::ReleaseDC(nullptr, hdc);
}

TEST_F(UpgradeTest, AFailureStaysHiddenOnASilentCheckAndShowsOnAManualOne)
{
    UseManifest("update/garbled/manifest.ini");
    Upgrade()->CheckSilently();
    WaitForWorkers();
    EXPECT_EQ(ShownStates(), "4");
    EXPECT_FALSE(DialogShown()) << "a check the user did not ask for shows nothing";
    m_shown.clear();
    MenuCheck();
    WaitForWorkers();
    EXPECT_EQ(ShownStates(), "0 4");
    EXPECT_TRUE(DialogShown());
    EXPECT_TRUE(Visible(Dialog(), L"button.retry"));
    EXPECT_EQ(ButtonPicture(Dialog()), L"cancel");
    VxTest::SaveWindowPng(Dialog()->GetSafeHwnd(), L"app_upgrade_failed");
}

TEST_F(UpgradeTest, ANewVersionIsOfferedThenDownloadedAndAppliedOnTheUsersWord)
{
    Offer("1.0.1.0");
    MenuCheck();
    WaitForWorkers();
    EXPECT_EQ(ShownStates(), "0 1");
    EXPECT_EQ(Title(Dialog(), L"text.upgrade_tips"), L"发现新版本 v1.0.1.0");
    EXPECT_NE(Title(Dialog(), L"text.upgrade_log").Find(L"Vexanor 1.0.1.0"), -1);
    EXPECT_EQ(ButtonPicture(Dialog()), L"upgrade");
    VxTest::SaveWindowPng(Dialog()->GetSafeHwnd(), L"app_upgrade_new_version");
    m_shown.clear();
    Click(L"button.upgrade");
    WaitForWorkers();
    EXPECT_EQ(ShownStates(), "3 2 3 5");
    ASSERT_FALSE(m_progress.empty());
    EXPECT_EQ(m_progress.back(), 100);
    EXPECT_EQ(IniVersion(), L"1.0.1.0") << "the library applied the update";
    EXPECT_EQ(Title(Dialog(), L"text.current_version"), L"当前版本：v1.0.1.0");
    EXPECT_TRUE(DialogShown());
}

struct SilentCase {
    const char* name;
    bool silent;
    int forcedCode;
    const char* states;
    bool shown;
};

class SilentCheck : public UpgradeTest, public ::testing::WithParamInterface<SilentCase> {};

TEST_P(SilentCheck, DownloadsWithoutAskingOnlyWhenAllowed)
{
    Offer("1.0.1.0", GetParam().silent, GetParam().forcedCode);
    Upgrade()->CheckSilently();
    WaitForWorkers();
    EXPECT_EQ(ShownStates(), GetParam().states);
    EXPECT_EQ(DialogShown(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, SilentCheck,
                         ::testing::Values(SilentCase{"NoSilentSupportAsks", false, 0, "1", true},
                                           SilentCase{"SilentSupportDownloadsHidden", true, 0, "1 2 3 5", false},
                                           SilentCase{"CodeEightDownloadsHidden", false, 8, "1 2 3 5", false}),
                         [](const ::testing::TestParamInfo<SilentCase>& info) { return std::string(info.param.name); });

struct DownloadEndCase {
    const char* name;
    const char* manifest;
    unsigned taskListPadding;
    const char* states;
};

class DownloadEnd : public UpgradeTest, public ::testing::WithParamInterface<DownloadEndCase> {};

// The library's end of the download with the task unfinished, or a task list that cannot be
// read: nothing is applied and the version stays.
TEST_P(DownloadEnd, AppliesOnlyAFinishedTask)
{
    Offer("1.0.1.0");
    UseManifest(GetParam().manifest);
    MenuCheck();
    WaitForWorkers();
    ASSERT_EQ(ShownStates(), "0 1");
    ZyvTest_SetTaskListPadding(GetParam().taskListPadding);
    m_shown.clear();
    Click(L"button.upgrade");
    WaitForWorkers();
    EXPECT_EQ(ShownStates(), GetParam().states);
    EXPECT_EQ(IniVersion(), L"1.0.0.0");
}

INSTANTIATE_TEST_SUITE_P(Cases, DownloadEnd,
                         ::testing::Values(DownloadEndCase{"DroppedDownload", "update/dropped/manifest.ini", 0, "3 2"},
                                           DownloadEndCase{"TaskListOfTheWrongSize", "update/manifest.ini", 7, "3"}),
                         [](const ::testing::TestParamInfo<DownloadEndCase>& info) { return std::string(info.param.name); });

// The timer's intervals are the handler's to take: a short first interval runs the silent
// check on the timer's own thread, and the report still reaches the dialog on this one.
TEST_F(UpgradeTest, TheTimersFirstTickRunsASilentCheck)
{
    Offer("1.0.0.0");
    CDlgBase* pDlg = DuiSystem::CreateDialogFromXml(L"dlg_upgrade", nullptr, L"", FALSE, 0, TRUE);
    ASSERT_NE(pDlg, nullptr);
    auto* pTimed = new CDuiHandlerUpgrade(10, 3600000);
    pTimed->SetUpdateUrl(m_server.RootUrlW() + L"update/manifest.ini");
    std::vector<int> states;
    pTimed->SetStateObserver([&states](int state) { states.push_back(state); });
    DuiSystem::BindDuiHandler(pDlg, pTimed, L"", TRUE);
    EXPECT_TRUE(VxTest::PumpUntil([&states] { return states.size() >= 2; }, 30000));
    EXPECT_EQ(Joined(states), "0 5");
    pTimed->Stop();
    DuiSystem::GetInstance()->RemoveDuiHandler(pTimed);
    DuiSystem::GetInstance()->RemoveDuiDialog(pDlg);
}

// ---- Stop at exit -------------------------------------------------------------------------------

ULONGLONG MillisecondsOf(const std::function<void()>& work)
{
    const ULONGLONG start = ::GetTickCount64();
    work();
    return ::GetTickCount64() - start;
}

TEST_F(UpgradeTest, StopWithNothingStartedDoesNotPause)
{
    EXPECT_LT(MillisecondsOf([this] { Upgrade()->Stop(); }), 500u);
}

TEST_F(UpgradeTest, StopEndsARunningDownloadWithinASecond)
{
    Offer("1.0.1.0");
    UseManifest("update/held/manifest.ini");
    MenuCheck();
    WaitForWorkers();
    Click(L"button.upgrade");
    ASSERT_TRUE(VxTest::PumpUntil([this] { return m_server.HeldNow() > 0; }, 20000)) << "the download is under way";
    EXPECT_LT(MillisecondsOf([this] { Upgrade()->Stop(); }), 1500u);
    EXPECT_FALSE(Upgrade()->IsDownloadBusy());
    EXPECT_EQ(IniVersion(), L"1.0.0.0");
    m_server.ReleaseHeld();
}

// Waits until the client connected to the listener has sent something, and answers that
// connection (left open, never answered), or INVALID_SOCKET after the time-out.
SOCKET AcceptFirstBytes(SOCKET listener, long timeoutSeconds)
{
    auto readable = [timeoutSeconds](SOCKET socket) {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(socket, &set);
        timeval wait{timeoutSeconds, 0};
        return ::select(0, &set, nullptr, nullptr, &wait) == 1;
    };
    if (!readable(listener)) return INVALID_SOCKET;
    SOCKET client = ::accept(listener, nullptr, nullptr);
    char first = 0;
    if (client != INVALID_SOCKET && readable(client) && ::recv(client, &first, 1, MSG_PEEK) == 1) return client;
    if (client != INVALID_SOCKET) ::closesocket(client);
    return INVALID_SOCKET;
}

// A server that takes the request and never answers keeps the check worker in the library.
// Run in a process of its own by the next test: ending a thread that is stuck in a library call
// may leave a lock of that library or of the runtime held for the rest of the process.
// The stop comes once the request has arrived, so the worker is waiting for the answer and not
// still starting (a thread ended while the loader attaches it leaves the loader's lock held).
TEST_F(UpgradeTest, DISABLED_StopEndsAWorkerStuckInTheLibrary)
{
    SOCKET silent = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof(address);
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(silent, 4), 0);
    ::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length);
    Upgrade()->SetUpdateUrl(L"http://127.0.0.1:" + std::to_wstring(ntohs(address.sin_port)) + L"/update/manifest.ini");
    Upgrade()->CheckSilently();
    ASSERT_TRUE(Upgrade()->IsCheckBusy());
    const SOCKET request = AcceptFirstBytes(silent, 60);
    ASSERT_NE(request, INVALID_SOCKET) << "the check worker sent its request";
    const ULONGLONG elapsed = MillisecondsOf([this] { Upgrade()->Stop(); });
    EXPECT_LT(elapsed, 7500u);
    EXPECT_FALSE(Upgrade()->IsCheckBusy());
    ::closesocket(request);
    ::closesocket(silent);
}

TEST(UpgradeStop, EndsAWorkerStuckInTheLibraryInAProcessOfItsOwn)
{
    const std::string printed = VxTest::RunOwnTestsInChild(L"UpgradeTest.DISABLED_StopEndsAWorkerStuckInTheLibrary", 180000);
    EXPECT_NE(printed.find("[  PASSED  ] 1 test."), std::string::npos) << printed;
}

// ---- What each state shows ----------------------------------------------------------------------

struct StateView {
    int state;
    std::vector<const wchar_t*> shown;
    const wchar_t* tips;   // null: not checked
    const wchar_t* button;
};

TEST_F(UpgradeTest, EachStateShowsItsControlsTitlesAndButton)
{
    const wchar_t* const controls[] = {L"ani.scanning", L"div.checking_version", L"img.icon", L"text.upgrade_tips",
                                       L"div.new_version", L"text.lastest_version", L"text.network_error", L"button.retry",
                                       L"progress.upgrading", L"text.current_version"};
    const StateView views[] = {
        {0, {L"ani.scanning", L"div.checking_version", L"text.current_version"}, nullptr, L"cancel"},
        {1, {L"img.icon", L"text.upgrade_tips", L"div.new_version", L"text.current_version"}, L"发现新版本", L"upgrade"},
        {2, {L"img.icon", L"text.upgrade_tips", L"div.new_version", L"progress.upgrading"}, L"正在下载：0%", L"background"},
        {3, {L"div.checking_version", L"text.current_version"}, nullptr, L"background"},
        {4, {L"img.icon", L"text.upgrade_tips", L"text.network_error", L"button.retry", L"text.current_version"}, L"升级未成功", L"cancel"},
        {5, {L"img.icon", L"text.upgrade_tips", L"text.lastest_version", L"text.current_version"}, L"已是最新版本", L"confirm"},
    };
    for (const StateView& view : views) {
        Upgrade()->SetState(view.state == 0 ? 5 : 0);  // from another state, so each view is built anew
        Upgrade()->SetState(view.state, view.state == 1 ? static_cast<const void*>(L"描述") : nullptr);
        for (const wchar_t* name : controls) {
            const bool expected = std::find_if(view.shown.begin(), view.shown.end(),
                                               [name](const wchar_t* shown) { return wcscmp(shown, name) == 0; }) != view.shown.end();
            EXPECT_EQ(Visible(Dialog(), name), expected) << "state " << view.state << ": " << CStringA(name).GetString();
        }
        if (view.tips) {
            EXPECT_EQ(Title(Dialog(), L"text.upgrade_tips"), view.tips) << "state " << view.state;
        }
        EXPECT_EQ(ButtonPicture(Dialog()), view.button) << "state " << view.state;
    }
    EXPECT_EQ(Title(Dialog(), L"text.loading_tips"), L"获取新版本中...");
    Upgrade()->SetState(3);
    EXPECT_EQ(Title(Dialog(), L"text.loading_tips"), L"正在更新文件...");
}

TEST_F(UpgradeTest, TheCheckingViewIsNotRebuiltForASecondCheckingState)
{
    Upgrade()->SetState(0);
    Find(Dialog(), L"text.current_version")->SetVisible(FALSE);  // a change that only a rebuild would undo
    Upgrade()->SetState(0);
    EXPECT_FALSE(Visible(Dialog(), L"text.current_version"));
    EXPECT_TRUE(Visible(Dialog(), L"ani.scanning"));
}

TEST_F(UpgradeTest, ProgressIsShownWithinZeroToAHundred)
{
    const struct {
        int given;
        int shown;
        const wchar_t* line;
    } cases[] = {{100, 100, L"下载完成：100%"}, {-5, 0, L"正在下载：0%"}, {150, 100, L"下载完成：100%"}, {42, 42, L"正在下载：42%"}};
    for (const auto& c : cases) {
        Upgrade()->SetState(2, &c.given);
        EXPECT_EQ(Title(Dialog(), L"text.upgrade_tips"), c.line) << c.given;
        auto* pBar = dynamic_cast<CDuiProgress*>(Find(Dialog(), L"progress.upgrading"));
        ASSERT_NE(pBar, nullptr);
        EXPECT_EQ(pBar->GetValue(), c.shown) << c.given;
    }
    Upgrade()->SetState(2, nullptr);
    EXPECT_EQ(Title(Dialog(), L"text.upgrade_tips"), L"正在下载：0%");
}

// A library that reports more bytes done than it expected: the bar is full, yet the download
// is complete only when the library says it ended, and only then the tick and "下载完成" show.
TEST_F(UpgradeTest, CompletionIsShownOnlyWhenTheLibraryReportsTheEnd)
{
    Offer("1.0.1.0");
    UseManifest("update/held/manifest.ini");
    MenuCheck();
    WaitForWorkers();
    ASSERT_EQ(ShownStates(), "0 1");
    ZyvTest_SetReportedTotal(1024);  // far less than the half held back by the server
    std::vector<std::wstring> lines;
    Upgrade()->SetStateObserver([this, &lines](int state) {
        if (state == 2) lines.push_back(Title(Dialog(), L"text.upgrade_tips").GetString());
    });
    Click(L"button.upgrade");
    ASSERT_TRUE(VxTest::PumpUntil([this] { return m_server.HeldNow() > 0; }, 20000)) << "the download is under way";
    ASSERT_TRUE(VxTest::PumpUntil([&lines] { return !lines.empty(); }, 20000)) << "a progress report while held";
    for (const std::wstring& line : lines) EXPECT_EQ(line.find(L"下载完成"), std::wstring::npos) << CStringA(line.c_str()).GetString();
    const size_t nWhileHeld = lines.size();
    m_server.ReleaseHeld();
    WaitForWorkers();
    ASSERT_GT(lines.size(), nWhileHeld);
    EXPECT_EQ(lines.back(), L"下载完成：100%") << "the library's end";
    EXPECT_EQ(IniVersion(), L"1.0.1.0");
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        EXPECT_EQ(lines[i].find(L"下载完成"), std::wstring::npos) << "report " << i << ": " << CStringA(lines[i].c_str()).GetString();
}

// After the library applied the new version the dialog says the upgrade succeeded, not that
// there was nothing to do.
TEST_F(UpgradeTest, AnAppliedUpgradeIsReportedAsSucceeded)
{
    Offer("1.0.1.0");
    MenuCheck();
    WaitForWorkers();
    ASSERT_EQ(ShownStates(), "0 1");
    Click(L"button.upgrade");
    WaitForWorkers();
    ASSERT_EQ(IniVersion(), L"1.0.1.0");
    EXPECT_EQ(Upgrade()->GetUiState(), 5);
    EXPECT_EQ(Title(Dialog(), L"text.upgrade_tips"), L"更新成功");
    EXPECT_FALSE(Visible(Dialog(), L"text.lastest_version")) << "no \"nothing to upgrade\" note";
    EXPECT_EQ(Title(Dialog(), L"text.current_version"), L"当前版本：v1.0.1.0");
    VxTest::SaveWindowPng(Dialog()->GetSafeHwnd(), L"app_upgrade_applied");
    // A later check that finds nothing new says so again.
    m_shown.clear();
    MenuCheck();
    WaitForWorkers();
    EXPECT_EQ(ShownStates(), "0 5");
    EXPECT_EQ(Title(Dialog(), L"text.upgrade_tips"), L"已是最新版本");
    EXPECT_TRUE(Visible(Dialog(), L"text.lastest_version"));
}

// ---- An apply that fails ------------------------------------------------------------------------

// What a path holds: its attributes, and a file's bytes or a folder's names and files' bytes.
std::string PathContent(const std::wstring& path)
{
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    std::string content = std::to_string(attributes) + ":";
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return content + VxTest::ReadWholeFile(path);
    WIN32_FIND_DATAW found;
    HANDLE hFind = ::FindFirstFileW((path + L"\\*").c_str(), &found);
    if (hFind == INVALID_HANDLE_VALUE) return content;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        content += CStringA(name.c_str()).GetString() + std::string("=") + PathContent(path + L"\\" + name) + ";";
    } while (::FindNextFileW(hFind, &found));
    ::FindClose(hFind);
    return content;
}

// The program folder's entries: names, and each file's size and time of last writing. The
// library's own "update\" folder, which the download fills, is left out.
std::vector<std::wstring> ProgramFolderEntries()
{
    std::vector<std::wstring> entries;
    WIN32_FIND_DATAW found;
    HANDLE hFind = ::FindFirstFileW((VxTest::ExeDir() + L"\\*").c_str(), &found);
    if (hFind == INVALID_HANDLE_VALUE) return entries;
    do {
        std::wstring entry = found.cFileName;
        if (entry == L"." || entry == L".." || entry == L"update") continue;
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            entry += L" " + std::to_wstring(found.nFileSizeLow) + L" " + std::to_wstring(found.ftLastWriteTime.dwLowDateTime);
        entries.push_back(entry);
    } while (::FindNextFileW(hFind, &found));
    ::FindClose(hFind);
    std::sort(entries.begin(), entries.end());
    return entries;
}

// A folder or a read-only file in place of "Version.ini" is refused before anything is
// written; a file held open without sharing passes those checks and stops the move itself.
enum class IniObstacle { Folder, ReadOnly, HeldOpen };

struct ApplyFailureCase {
    const char* name;
    IniObstacle obstacle;
};

class ApplyFailure : public UpgradeTest, public ::testing::WithParamInterface<ApplyFailureCase> {
protected:
    ~ApplyFailure() override
    {
        if (m_hHeld != INVALID_HANDLE_VALUE) ::CloseHandle(m_hHeld);
    }
    bool PutObstacle()
    {
        switch (GetParam().obstacle) {
        case IniObstacle::ReadOnly: return ::SetFileAttributesW(IniPath().c_str(), FILE_ATTRIBUTE_READONLY) != FALSE;
        case IniObstacle::HeldOpen:
            m_hHeld = ::CreateFileW(IniPath().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
            return m_hHeld != INVALID_HANDLE_VALUE;
        case IniObstacle::Folder: break;
        }
        return ::DeleteFileW(IniPath().c_str()) && ::CreateDirectoryW(IniPath().c_str(), nullptr)
            && VxTest::WriteWholeFile(IniPath() + L"\\inside.txt", "kept");
    }
    bool RemoveObstacle()
    {
        switch (GetParam().obstacle) {
        case IniObstacle::ReadOnly: return ::SetFileAttributesW(IniPath().c_str(), FILE_ATTRIBUTE_NORMAL) != FALSE;
        case IniObstacle::HeldOpen: {
            const bool bClosed = ::CloseHandle(m_hHeld) != FALSE;
            m_hHeld = INVALID_HANDLE_VALUE;
            return bClosed;
        }
        case IniObstacle::Folder: break;
        }
        VxTest::ScratchFolder::RemoveTree(IniPath());
        return WriteIni(L"1.0.0.0");
    }

private:
    HANDLE m_hHeld = INVALID_HANDLE_VALUE;  // owned
};

// The library cannot replace "Version.ini": the dialog shows the failure with the library's
// reason, the program folder is as it was, and Retry leads to a new attempt that succeeds once
// the obstacle is gone.
TEST_P(ApplyFailure, ShowsTheReasonKeepsTheFilesAndCanBeTriedAgain)
{
    Offer("1.0.1.0");
    MenuCheck();
    WaitForWorkers();
    ASSERT_EQ(ShownStates(), "0 1");
    ASSERT_TRUE(PutObstacle());
    const std::string iniBefore = PathContent(IniPath());
    const std::vector<std::wstring> entriesBefore = ProgramFolderEntries();
    m_shown.clear();
    Click(L"button.upgrade");
    WaitForWorkers();

    EXPECT_EQ(ShownStates(), "3 2 3 4");
    EXPECT_TRUE(DialogShown());
    EXPECT_EQ(Title(Dialog(), L"text.upgrade_tips"), L"升级未成功");
    EXPECT_TRUE(Visible(Dialog(), L"text.network_error"));
    EXPECT_EQ(Title(Dialog(), L"text.network_error"), L"在替换文件的过程中发生了错误。目标文件可能被占用/保护");
    auto* pNote = dynamic_cast<CDuiText*>(Find(Dialog(), L"text.network_error"));
    ASSERT_NE(pNote, nullptr);
    EXPECT_LE(pNote->GetContentHeight(), pNote->GetRect().Height()) << "the whole reason shows, unscrolled";
    EXPECT_TRUE(Visible(Dialog(), L"button.retry"));
    EXPECT_EQ(Title(Dialog(), L"text.current_version"), L"当前版本：v1.0.0.0");
    EXPECT_EQ(PathContent(IniPath()), iniBefore);
    EXPECT_EQ(ProgramFolderEntries(), entriesBefore) << "nothing left beside the program";
    VxTest::SaveWindowPng(Dialog()->GetSafeHwnd(), L"app_upgrade_apply_failed_" + std::wstring(CStringW(GetParam().name).GetString()));

    // A check that then fails for its own reason shows the skin's note, not the apply's.
    UseManifest("update/garbled/manifest.ini");
    m_shown.clear();
    Click(L"button.retry");
    WaitForWorkers();
    EXPECT_EQ(ShownStates(), "0 4");
    EXPECT_EQ(Title(Dialog(), L"text.network_error"), L"网络连接失败，请检查网络后重试。");

    ASSERT_TRUE(RemoveObstacle());
    UseManifest("update/manifest.ini");
    m_shown.clear();
    Click(L"button.retry");
    WaitForWorkers();
    EXPECT_EQ(ShownStates(), "0 1") << "the version is offered again";
    Click(L"button.upgrade");
    WaitForWorkers();
    EXPECT_EQ(IniVersion(), L"1.0.1.0");
    EXPECT_EQ(Title(Dialog(), L"text.upgrade_tips"), L"更新成功");
    EXPECT_EQ(Title(Dialog(), L"text.current_version"), L"当前版本：v1.0.1.0");
}

INSTANTIATE_TEST_SUITE_P(Cases, ApplyFailure,
                         ::testing::Values(ApplyFailureCase{"FolderInPlaceOfVersionIni", IniObstacle::Folder},
                                           ApplyFailureCase{"ReadOnlyVersionIni", IniObstacle::ReadOnly},
                                           ApplyFailureCase{"VersionIniHeldWithoutSharing", IniObstacle::HeldOpen}),
                         [](const ::testing::TestParamInfo<ApplyFailureCase>& info) { return std::string(info.param.name); });

// The dialog covered by another real window and uncovered again: every pixel of it comes back,
// the title band and the state's headline included.
TEST_F(UpgradeTest, UncoveredItRepaintsAllOfItself)
{
    Offer("1.0.0.0");
    MenuCheck();
    WaitForWorkers();
    ASSERT_EQ(ShownStates(), "0 5");
    HWND hDlg = Dialog()->GetSafeHwnd();
    ASSERT_TRUE(DialogShown());
    VxTest::PumpPending();
    const VxTest::Capture before = VxTest::Capture::FromWindow(hDlg);
    before.SavePng(L"app_upgrade_before_cover");

    CRect rcDialog;
    ::GetWindowRect(hDlg, &rcDialog);
    HWND hCover = ::CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP | WS_VISIBLE | SS_BLACKRECT,
                                    rcDialog.left - 20, rcDialog.top - 20, rcDialog.Width() + 40, rcDialog.Height() + 40,
                                    nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(hCover, nullptr);
    ::UpdateWindow(hCover);
    VxTest::PumpPending();
    ::DestroyWindow(hCover);
    VxTest::PumpPending();
    const VxTest::Capture after = VxTest::Capture::FromWindow(hDlg);
    after.SavePng(L"app_upgrade_uncovered");

    ASSERT_EQ(after.Width(), before.Width());
    ASSERT_EQ(after.Height(), before.Height());
    const struct {
        const char* part;
        CRect rc;
    } parts[] = {{"title band", CRect(0, 0, before.Width(), 36)},
                 {"headline", CRect(90, 56, before.Width() - 16, 82)},
                 {"whole dialog", CRect(0, 0, before.Width(), before.Height())}};
    for (const auto& part : parts) {
        int nDiffer = 0;
        for (int y = part.rc.top; y < part.rc.bottom; ++y)
            for (int x = part.rc.left; x < part.rc.right; ++x)
                if (!VxTest::ColorNear(after.Pixel(x, y), before.Pixel(x, y))) ++nDiffer;
        EXPECT_EQ(nDiffer, 0) << part.part << ": pixels not repainted";
    }
}

struct ButtonCase {
    const char* name;
    int state;
    const wchar_t* button;
    INT_PTR answer;
    int confirms;
    bool shownAfter;
    int stateAfter;
};

class UpgradeButtons : public UpgradeTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(UpgradeButtons, ActByState)
{
    const ButtonCase& c = GetParam();
    Upgrade()->SetState(c.state);
    Upgrade()->ShowDialog(TRUE);
    m_confirmAnswer = c.answer;
    Click(c.button);
    EXPECT_EQ(m_confirms, c.confirms);
    EXPECT_EQ(DialogShown(), c.shownAfter);
    EXPECT_EQ(Upgrade()->GetUiState(), c.stateAfter);
    WaitForWorkers();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UpgradeButtons,
    ::testing::Values(ButtonCase{"UpgradeWhileCheckingCancelsOnOk", 0, L"button.upgrade", IDOK, 1, false, 0},
                      ButtonCase{"UpgradeWhileCheckingKeepsOnCancel", 0, L"button.upgrade", IDCANCEL, 1, true, 0},
                      ButtonCase{"UpgradeAfterFailureCancelsOnOk", 4, L"button.upgrade", IDOK, 1, false, 4},
                      ButtonCase{"UpgradeWhileDownloadingHides", 2, L"button.upgrade", IDOK, 0, false, 2},
                      ButtonCase{"UpgradeWhileApplyingHides", 3, L"button.upgrade", IDOK, 0, false, 3},
                      ButtonCase{"UpgradeWhenUpToDateHides", 5, L"button.upgrade", IDOK, 0, false, 5},
                      ButtonCase{"ExitWhenUpToDateHidesUnasked", 5, L"button.exit_upgrade", IDOK, 0, false, 5},
                      ButtonCase{"ExitOtherwiseAsks", 2, L"button.exit_upgrade", IDCANCEL, 1, true, 2},
                      ButtonCase{"ExitOtherwiseCancelsOnOk", 1, L"button.exit_upgrade", IDOK, 1, false, 1},
                      ButtonCase{"RetryChecksAgain", 4, L"button.retry", IDOK, 0, true, 0}),
    [](const ::testing::TestParamInfo<ButtonCase>& info) { return std::string(info.param.name); });

}  // namespace
