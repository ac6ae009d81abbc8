// A shown page at rest is at rest: after the main window has shown 首页 (its web page loaded
// from the loopback server) or 软件宝库 and nothing changes, no timer composes the window again
// or walks its controls; while the mouse rests over a row of the list, the window is not asked
// over and over where the mouse is. The CPU the process spends over a few seconds of rest is
// reported.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>

#include "DuiWindowHost.h"
#include "SoftPageKit.h"

namespace {

using namespace AppTest;

// The CPU time of this process, in milliseconds.
double IdleProcessCpuMs()
{
    FILETIME created, ended, kernel, user;
    if (!::GetProcessTimes(::GetCurrentProcess(), &created, &ended, &kernel, &user)) return 0.0;
    auto ms = [](const FILETIME& ft) {
        return static_cast<double>((static_cast<unsigned long long>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime) / 1e4;
    };
    return ms(kernel) + ms(user);
}

struct RestFigures {
    long long llCompositions = 0;
    long long llTicksOffered = 0;
    double fCpuShare = 0.0;  // of one core
};

// Lets the window's messages run for a few seconds in which nothing changes.
RestFigures RestWindowFor(DWORD dwMs)
{
    VxTest::PumpPending();
    const long long llComposed = CDuiWindowHost::GetCompositions();
    const long long llTicks = CDuiWindowHost::GetTicksOffered();
    const double fCpuBefore = IdleProcessCpuMs();
    const ULONGLONG ullStart = ::GetTickCount64();
    VxTest::PumpUntil([&] { return ::GetTickCount64() - ullStart >= dwMs; }, dwMs + 1000);
    const double fElapsed = static_cast<double>(::GetTickCount64() - ullStart);
    return {CDuiWindowHost::GetCompositions() - llComposed, CDuiWindowHost::GetTicksOffered() - llTicks,
            (IdleProcessCpuMs() - fCpuBefore) / fElapsed};
}

void ReportIdle(const char* lpszPage, const RestFigures& rest)
{
    std::printf("[ idle     ] %s: %.1f %% of a core at rest, %lld compositions, %lld timer walks\n", lpszPage,
                rest.fCpuShare * 100.0, rest.llCompositions, rest.llTicksOffered);
    ::testing::Test::RecordProperty(std::string(lpszPage) + "_cpu_permille", static_cast<int>(rest.fCpuShare * 1000));
}

class IdlePage : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.Start()); }
    void TearDown() override { server.Stop(); }
    VxDemo::LoopbackServer server;
};

TEST_F(IdlePage, TheHomePageAndTheLibraryAtRestComposeNothingAndWalkNoControls)
{
    MainWindow window(server.RootUrlW().c_str());
    ASSERT_NE(nullptr, window.Dialog());
    VxFunTest_SetReadyBits(kReadyLists | kReadyHome);
    window.Tick();
    auto* pView = dynamic_cast<CDuiWkeView*>(window.Dialog()->GetControl(L"webkit_soft"));
    ASSERT_NE(nullptr, pView);
    ASSERT_TRUE(VxTest::PumpUntil([&] { return pView->GetWebView() && pView->GetWebView()->isLoadComplete(); }));
    auto* pTabs = window.Control<CDuiTabCtrl>(L"tabctrl.main");
    const struct {
        const char* name;
        const wchar_t* tab;
    } pages[] = {{"home", L"tab.home"}, {"library", L"tab.treasury"}};
    for (const auto& page : pages) {
        pTabs->SelectTab(pTabs->FindTab(page.tab));
        // What the first paints and the page's first ticks settle.
        RestWindowFor(500);
        const RestFigures rest = RestWindowFor(2000);
        VxTest::SaveWindowPng(window.Dialog()->GetSafeHwnd(), L"app_idle_" + std::wstring(CString(page.name)));
        ReportIdle(page.name, rest);
        EXPECT_EQ(0, rest.llCompositions) << page.name;
        EXPECT_EQ(0, rest.llTicksOffered) << page.name;
    }
}

// Counts the messages one window hears from this thread while it lives: those posted to it and
// those sent.
class HeardMessages {
public:
    explicit HeardMessages(HWND hWnd)
    {
        s_hWnd = hWnd;
        s_nCount = 0;
        m_hPosted = ::SetWindowsHookExW(WH_GETMESSAGE, &Posted, nullptr, ::GetCurrentThreadId());
        m_hSent = ::SetWindowsHookExW(WH_CALLWNDPROC, &Sent, nullptr, ::GetCurrentThreadId());
    }
    ~HeardMessages()
    {
        ::UnhookWindowsHookEx(m_hPosted);
        ::UnhookWindowsHookEx(m_hSent);
    }
    static int Count() { return s_nCount; }

private:
    static LRESULT CALLBACK Posted(int nCode, WPARAM wParam, LPARAM lParam)
    {
        if (nCode >= 0 && wParam == PM_REMOVE && reinterpret_cast<MSG*>(lParam)->hwnd == s_hWnd) ++s_nCount;
        return ::CallNextHookEx(nullptr, nCode, wParam, lParam);
    }
    static LRESULT CALLBACK Sent(int nCode, WPARAM wParam, LPARAM lParam)
    {
        if (nCode >= 0 && reinterpret_cast<CWPSTRUCT*>(lParam)->hwnd == s_hWnd) ++s_nCount;
        return ::CallNextHookEx(nullptr, nCode, wParam, lParam);
    }
    static HWND s_hWnd;
    static int s_nCount;
    HHOOK m_hPosted = nullptr;
    HHOOK m_hSent = nullptr;
};
HWND HeardMessages::s_hWnd = nullptr;
int HeardMessages::s_nCount = 0;

// What a window at rest under a still mouse may hear in a second: the system's look whether the
// mouse left it and a shown tooltip's look whether it still covers the tool, each a few times a
// second.
constexpr int kRestingMouseMessagesPerSecond = 20;

TEST_F(IdlePage, TheLibraryWithTheMouseRestingOverARowIsNotAskedWhereTheMouseIs)
{
    CatalogueWindow window;
    window.ShowMainTab(L"tab.treasury");
    CDuiGridCtrl* pGrid = window.Treasury()->GetCurrentGrid();
    ASSERT_NE(nullptr, pGrid);
    ASSERT_GT(pGrid->GetRowCount(), 1);
    // The real cursor left on the second row's text, as a user's hand leaves it; the row's hover
    // look and the tooltip of its cut text settle first.
    const CPoint ptRow = CatalogueWindow::CellPoint(*pGrid, 1, 0);
    CPoint ptScreen = ptRow;
    ::ClientToScreen(window.Dialog()->GetSafeHwnd(), &ptScreen);
    window.MouseTo(ptRow);
    ASSERT_TRUE(VxTest::PumpUntil([&] {
        CPoint ptCursor;
        return ::GetCursorPos(&ptCursor) && ptCursor == ptScreen;
    }));
    window.MouseTo(ptRow);  // heard where the system has the cursor, so the window tracks it
    RestWindowFor(1500);
    RestFigures rest;
    int nHeard = 0;
    {
        HeardMessages heard(window.Dialog()->GetSafeHwnd());
        rest = RestWindowFor(2000);
        nHeard = HeardMessages::Count();
    }
    VxTest::SaveWindowPng(window.Dialog()->GetSafeHwnd(), L"app_idle_library_hovered");
    ReportIdle("library_hovered", rest);
    std::printf("[ idle     ] library_hovered: the main window heard %d messages in 2 s\n", nHeard);
    EXPECT_LE(nHeard, 2 * kRestingMouseMessagesPerSecond);
    EXPECT_EQ(0, rest.llCompositions);
    EXPECT_EQ(0, rest.llTicksOffered);
}

}  // namespace
