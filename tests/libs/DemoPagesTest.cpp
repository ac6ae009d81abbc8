// The loopback server's pages as the program shows them: loaded by the web view library
// stand-in from the server, their scripts and buttons calling the program's three natives.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DemoContent.h"
#include "LoopbackServer.h"
#include "TestSupport.h"
#include "wke.h"

namespace {

// Loads the demo pages from a local server into a web view and checks which natives their scripts
// call. The bound natives append a record of their name, first argument and argument count to
// g_calls. Load and Click trigger those calls, and the tests read the list right afterwards. Since
// the list is shared, it is cleared in SetUp and again before each click step.
struct NativeCall {
    std::string name;
    int softId;
    int argumentCount;
};

std::vector<NativeCall> g_calls;

// An undefined argument in the middle would end the count early. The cap of 16 lies above the
// largest count the tests expect, 9.
int CountArguments(JsExecState es) {
    // Past the last argument jsArg answers undefined, which jsUndefined() also makes.
    int count = 0;
    while (count < 16 && jsArg(es, count) != jsUndefined()) ++count;
    return count;
}

// The fixed answer 3 is what the detail page must show as its title.
JsValue WKE_CALL CheckSoftStat(JsExecState es) {
    g_calls.push_back({"CheckSoftStat", jsToInt(es, jsArg(es, 0)), CountArguments(es)});
    return jsInt(3);
}

JsValue WKE_CALL DownLoadSoft(JsExecState es) {
    g_calls.push_back({"DownLoadSoft", jsToInt(es, jsArg(es, 0)), CountArguments(es)});
    return jsUndefined();
}

JsValue WKE_CALL ChangeSoftState(JsExecState es) {
    g_calls.push_back({"ChangeSoftState", jsToInt(es, jsArg(es, 0)), CountArguments(es)});
    return jsUndefined();
}

class DemoPagesTest : public ::testing::Test {
protected:
    // The natives are bound before a page loads, because page scripts call them during loading.
    void SetUp() override {
        g_calls.clear();
        ASSERT_TRUE(m_server.Start());
        wkeInit();
        jsBindFunction("CheckSoftStat", CheckSoftStat, 6);
        jsBindFunction("DownLoadSoft", DownLoadSoft, 9);
        jsBindFunction("ChangeSoftState", ChangeSoftState, 7);
        m_view = wkeCreateWebView();
        ASSERT_NE(nullptr, m_view);
        // Click sends view coordinates and never scrolls, so the view is tall enough to lay out
        // buttons far down the page.
        m_view->resize(1024, 4000);
    }
    // The library shuts down while the server still runs; m_view must not be used after that.
    void TearDown() override {
        wkeShutdown();
        m_server.Stop();
    }

    // Widening byte by byte holds for ASCII paths only. A failed ASSERT leaves just this helper,
    // not the calling test.
    void Load(const std::string& path) {
        std::string url = m_server.RootUrl() + path;
        m_view->loadURL(std::wstring(url.begin(), url.end()).c_str());
        ASSERT_TRUE(m_view->isLoadComplete());
        ASSERT_FALSE(m_view->isLoadFailed());
    }

    void Click(const wchar_t* buttonText) {
        wkeRect rect{};
        ASSERT_TRUE(wkeTestElementRect(m_view, buttonText, &rect));
        // Aims at the centre: x 100 with width 40 gives 120.
        int x = rect.x + rect.w / 2, y = rect.y + rect.h / 2;
        m_view->mouseEvent(WM_LBUTTONDOWN, x, y, MK_LBUTTON);
        m_view->mouseEvent(WM_LBUTTONUP, x, y, 0);
    }

    VxDemo::LoopbackServer m_server;
    wkeWebView* m_view = nullptr;  // owned by the library until wkeShutdown
};

TEST_F(DemoPagesTest, HomePageAsksForEveryTilesStateAndItsButtonsStartAndInstall) {
    Load("");
    std::vector<NativeCall> checks;
    for (const NativeCall& call : g_calls)
        if (call.name == "CheckSoftStat") checks.push_back(call);
    ASSERT_EQ(VxDemo::HomeTiles().size(), checks.size());
    // The page must ask in tile order, as the i-th check is compared with the i-th tile.
    for (size_t i = 0; i < checks.size(); ++i) {
        EXPECT_EQ(VxDemo::HomeTiles()[i].softId, checks[i].softId);
        EXPECT_EQ(6, checks[i].argumentCount);
    }

    VxTest::Capture picture(1024, 700);
    m_view->paintRect(picture.Pixels().data(), 0, 0, 1024, 700, 1024 * 4);
    for (DWORD& pixel : picture.Pixels()) pixel |= 0xFF000000;  // the view leaves alpha to its host
    EXPECT_FALSE(picture.SavePng(L"demo-home-page").empty());

    // Drops the checks made while loading, so that exactly the two clicks are counted.
    g_calls.clear();
    Click(L"下载");
    Click(L"安装/打开");
    ASSERT_EQ(2u, g_calls.size());
    EXPECT_EQ("DownLoadSoft", g_calls[0].name);
    EXPECT_EQ(VxDemo::HomeTiles()[0].softId, g_calls[0].softId);
    EXPECT_EQ(9, g_calls[0].argumentCount);
    EXPECT_EQ("ChangeSoftState", g_calls[1].name);
    EXPECT_EQ(VxDemo::HomeTiles()[0].softId, g_calls[1].softId);
    EXPECT_EQ(7, g_calls[1].argumentCount);
}

TEST_F(DemoPagesTest, DetailPageShowsTheStateAnswerAsItsTitle) {
    Load("content/index/id/1042.html");
    ASSERT_FALSE(g_calls.empty());
    EXPECT_EQ("CheckSoftStat", g_calls[0].name);
    EXPECT_EQ(1042, g_calls[0].softId);
    EXPECT_STREQ(L"3", m_view->title());
    g_calls.clear();
    Click(L"立即下载");
    ASSERT_EQ(1u, g_calls.size());
    EXPECT_EQ(1042, g_calls[0].softId);
}

}  // namespace
