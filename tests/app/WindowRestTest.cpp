// A shown page at rest is at rest: after the main window has shown 首页 (its web page loaded
// from the loopback server) or 软件宝库 and nothing changes, no timer composes the window again
// or walks its controls. The CPU the process spends over a few seconds of rest is reported.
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

}  // namespace
