// The web view library as the program sees it: loads and their notices, history, painting,
// the script bridge from page scripts and from clicks, and the view's table of operations.
#include <gtest/gtest.h>

#include "WkeTestKit.h"

using namespace WkeTest;

namespace {

// Member functions of the view are thiscall on i686; x86_64 has one convention.
#if defined(__i386__)
#define VX_THISCALL __thiscall
#else
#define VX_THISCALL
#endif

// Each test gets a new fixture object, so it starts with one 320 by 200 view and an empty list of
// notices. The recorder is a member, so it is still alive when TearDown frees the view that points
// to it.
class WkeLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        wkeInit();
        view = wkeCreateWebView();
        ASSERT_NE(view, nullptr);
        // Attached before any load, so the notices of a test's first page are caught too.
        recorder.Attach(view);
        view->resize(320, 200);
    }
    void TearDown() override { wkeShutdown(); }

    wkeWebView* view = nullptr;
    NoticeRecorder recorder;
};

// Natives record their arguments as text, so one check covers every conversion.
std::vector<std::wstring> g_calls;

// Reads argument 0 as a number, 1 to 4 as text and 5 as a boolean. Returning twice the first
// argument lets a test see that the result gets back to the page: 21 gives 42.
JsValue WKE_CALL RecordSix(JsExecState es)
{
    std::wstring call = L"six " + std::to_wstring(jsToInt(es, jsArg(es, 0)));
    for (int i = 1; i <= 4; ++i) call += std::wstring(L" ") + jsToStringW(es, jsArg(es, i));
    call += jsToBoolean(es, jsArg(es, 5)) ? L" yes" : L" no";
    g_calls.push_back(call);
    return jsInt(jsToInt(es, jsArg(es, 0)) * 2);
}

// Reads every argument as text, whatever its type in the script, so 42 and false arrive as those
// words. It asks for ten although it is bound with nine, and the tenth must read as undefined.
JsValue WKE_CALL RecordNine(JsExecState es)
{
    std::wstring call = L"nine";
    for (int i = 0; i < 10; ++i) call += std::wstring(L" ") + jsToStringW(es, jsArg(es, i));  // 9 is past the end
    g_calls.push_back(call);
    return jsUndefined();
}

// Leaves g_calls alone and ignores its arguments, so its result cannot be mistaken for RecordSix's
// doubled number.
JsValue WKE_CALL AnswerSeven(JsExecState) { return jsInt(7); }

// Whole lists are compared, so a missing, extra or misplaced notice fails the case. An empty
// address and about:blank give none, and a page without a title element reports its address as its
// title.
TEST_F(WkeLibraryTest, LoadsGiveUrlTitleThenOneBufferNotice)
{
    PageServer server({{"/page.html", "<html><head><title>Served</title></head><body><p>hi</p></body></html>"},
                       {"/untitled.html", "<p>no title</p>"}});
    PageFile file(L"local.html", "\xEF\xBB\xBF<title>\xE6\x9C\xAC\xE5\x9C\xB0</title><p>x</p>");  // UTF-8 with BOM: 本地
    struct Case {
        std::wstring url;
        std::vector<std::wstring> notices;
    } cases[] = {
        {L"", {}},
        {L"about:blank", {}},
        {server.Url("/page.html"), {L"url:" + server.Url("/page.html"), L"title:Served", L"buffer"}},
        {server.Url("/untitled.html"), {L"url:" + server.Url("/untitled.html"), L"title:" + server.Url("/untitled.html"), L"buffer"}},
        {file.Path(), {L"url:" + file.Path(), L"title:\x672C\x5730", L"buffer"}},
        {L"file:///" + file.Path(), {L"url:file:///" + file.Path(), L"title:\x672C\x5730", L"buffer"}},
    };
    for (const Case& c : cases) {
        // Notices pile up across loads, so each case starts from an empty list.
        recorder.notices.clear();
        // No messages are pumped before the checks: the load and its notices must be finished when
        // loadURL returns.
        view->loadURL(c.url.c_str());
        EXPECT_EQ(recorder.notices, c.notices) << c.url.c_str();
        EXPECT_TRUE(view->isLoadComplete());
    }
}

TEST_F(WkeLibraryTest, OtherHostsAreNeverContactedAndFailedLoadsSaySo)
{
    // With no pages, this server answers 404 to every path.
    PageServer server({});
    view->loadURL(L"http://192.0.2.1/page.html");  // would hang for the time-out if contacted
    EXPECT_TRUE(view->isLoadFailed());
    view->loadURL(server.Url("/missing.html").c_str());
    EXPECT_TRUE(view->isLoadFailed());
    // One request shows that the second failure came from the server's 404 answer, and that the
    // load was not tried again.
    EXPECT_EQ(server.Requests(), 1);
}

// A loopback port nobody listens on refuses the connection: the load fails, it is not taken
// for a connected server.
TEST_F(WkeLibraryTest, ARefusedConnectionFailsTheLoad)
{
    SOCKET probe = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    // The port stays 0, so bind picks a free one and getsockname reads back which it was.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof(address);
    ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::closesocket(probe);  // the port is free again and nothing listens on it
    // The port is kept in network byte order. Without ntohs, port 8080 (0x1F90) would read as
    // 0x901F, which is 36895, on a little-endian machine.
    const std::wstring url = L"http://127.0.0.1:" + std::to_wstring(ntohs(address.sin_port)) + L"/page.html";
    view->loadURL(url.c_str());
    // A failed load still counts as complete, so completion alone does not tell success; both
    // states are checked.
    EXPECT_TRUE(view->isLoadComplete());
    EXPECT_TRUE(view->isLoadFailed());
}

// After /a and /b, going back stands on /a with /b ahead. Loading /c there replaces /b, so one
// more step back reaches /a again and the next is refused.
TEST_F(WkeLibraryTest, HistoryGoesBackAndForward)
{
    PageServer server({{"/a", "<title>A</title>"}, {"/b", "<title>B</title>"}, {"/c", "<title>C</title>"}});
    EXPECT_FALSE(view->canGoBack());
    view->loadURL(server.Url("/a").c_str());
    view->loadURL(server.Url("/b").c_str());
    ASSERT_TRUE(view->canGoBack());
    EXPECT_TRUE(view->goBack());
    EXPECT_STREQ(view->title(), L"A");
    EXPECT_TRUE(view->canGoForward());
    view->loadURL(server.Url("/c").c_str());  // a new page drops what was ahead
    EXPECT_FALSE(view->canGoForward());
    EXPECT_TRUE(view->goBack());
    EXPECT_STREQ(view->title(), L"A");
    EXPECT_FALSE(view->goBack());
}

TEST_F(WkeLibraryTest, PaintsOpaqueOrTransparentAndClearsDirty)
{
    // The buffer must match the view's 320 by 200 size. The filler value is neither white nor
    // zero, so a pixel that paint leaves untouched shows up.
    std::vector<uint32_t> pixels(320 * 200, 0x12345678u);
    view->loadHTML(L"<p>text</p>");
    EXPECT_TRUE(view->isDirty());
    view->paint(pixels.data(), 0);
    EXPECT_FALSE(view->isDirty());
    // Index 319 + 199 * 320 = 63999 is the bottom right pixel, away from the short text at the
    // top.
    EXPECT_EQ(pixels[319 + 199 * 320], 0xFFFFFFFFu);  // white, alpha 255

    view->setTransparent(true);
    view->loadHTML(L"<p>text</p>");
    view->paint(pixels.data(), 0);
    // The buffer still holds the white of the first paint, so a zero here shows that paint
    // replaces old pixels and does not blend over them.
    EXPECT_EQ(pixels[319 + 199 * 320], 0u);  // nothing there: fully transparent

    view->loadHTML(L"<body bgcolor='#336699'><p>text</p></body>");
    view->paint(pixels.data(), 0);
    // The view is still transparent here. Pixels read as alpha, red, green, blue from the high
    // byte down, so #336699 with full alpha is 0xFF336699.
    EXPECT_EQ(pixels[319 + 199 * 320], 0xFF336699u);  // a page with its own colour covers the view
}

TEST_F(WkeLibraryTest, PageScriptsCallNativesWithTheirArguments)
{
    // The list is global and outlives each test, so calls left by an earlier one are dropped
    // first.
    g_calls.clear();
    jsBindFunction("RecordSix", &RecordSix, 6);
    jsBindFunction("RecordNine", &RecordNine, 9);
    view->loadHTML(L"<script>document.title = RecordSix(21, 'a', \"b c\", '', '\x4E2D', true);"
                   L"RecordNine(1, 'x', 'y', 'z', 'w', 'v', 'u', 42, false); Missing(1);</script>");
    // The two spaces before the last character come from the empty fourth argument, which adds
    // only its separator. The space inside "b c" belongs to a single argument.
    std::vector<std::wstring> expected = {L"six 21 a b c  \x4E2D yes", L"nine 1 x y z w v u 42 false undefined"};
    EXPECT_EQ(g_calls, expected);
    EXPECT_STREQ(view->title(), L"42");
    EXPECT_EQ(CountLines(view, L"script: unknown name Missing"), 1);

    jsBindFunction("RecordSix", &AnswerSeven, 6);  // binding again replaces
    // Runs in the page already loaded, so the new binding has to take effect without another load.
    EXPECT_EQ(wkeTestRunScript(view, L"document.title = RecordSix(1, '', '', '', '', false)"), 1);
    EXPECT_STREQ(view->title(), L"7");
}

TEST_F(WkeLibraryTest, AButtonClickRunsItsScriptOnlyWhenPressedAndReleasedOnIt)
{
    g_calls.clear();
    jsBindFunction("RecordSix", &RecordSix, 6);
    view->loadHTML(L"<p><button id='go' onclick=\"RecordSix(5, 'p', 'q', 'r', 's', 0)\">Go</button></p>");
    wkeRect rect{};
    ASSERT_EQ(wkeTestElementRect(view, L"go", &rect), 1);
    // The centre comes from the laid-out rectangle, so the test does not depend on font or button
    // size.
    int x = rect.x + rect.w / 2, y = rect.y + rect.h / 2;
    view->mouseEvent(WM_LBUTTONDOWN, x, y, WKE_LBUTTON);
    view->mouseEvent(WM_LBUTTONUP, x + 300, y, 0);  // released elsewhere: nothing
    EXPECT_TRUE(g_calls.empty());
    // A full click after the abandoned one shows that the earlier press left nothing behind that
    // blocks or doubles the script.
    view->mouseEvent(WM_LBUTTONDOWN, x, y, WKE_LBUTTON);
    view->mouseEvent(WM_LBUTTONUP, x, y, 0);
    ASSERT_EQ(g_calls.size(), 1u);
    // The script passes the number 0 as its last argument, which converts to false and is recorded
    // as "no".
    EXPECT_EQ(g_calls[0], L"six 5 p q r s no");
}

// Calls go through raw table positions, as a caller without the class declaration would make them.
// Adding, removing or reordering virtual functions shifts the positions and fails this test.
TEST_F(WkeLibraryTest, EverySlotCalledByPositionIsTheOneTheLogNames)
{
    using BoolCall = bool(VX_THISCALL*)(wkeWebView*);
    using VoidBool = void(VX_THISCALL*)(wkeWebView*, bool);
    using VoidCall = void(VX_THISCALL*)(wkeWebView*);
    using Resize = void(VX_THISCALL*)(wkeWebView*, int, int);
    using Mouse = bool(VX_THISCALL*)(wkeWebView*, unsigned int, int, int, unsigned int);
    using Key = bool(VX_THISCALL*)(wkeWebView*, unsigned int, unsigned int, bool);
    using Caret = void(VX_THISCALL*)(wkeWebView*, wkeRect*);
    // The object's first word points to its table of virtual functions; each entry is then called
    // with the view passed explicitly as this.
    void** table = *reinterpret_cast<void***>(view);
    // Drops what SetUp's own calls may have logged, so that only the calls below are compared.
    wkeTestClearCallLog(view);
    reinterpret_cast<VoidBool>(table[4])(view, true);
    reinterpret_cast<BoolCall>(table[11])(view);
    reinterpret_cast<VoidCall>(table[15])(view);
    reinterpret_cast<Resize>(table[19])(view, 100, 50);
    reinterpret_cast<VoidBool>(table[24])(view, true);
    reinterpret_cast<BoolCall>(table[25])(view);
    for (int slot : {31, 32, 33, 34}) reinterpret_cast<BoolCall>(table[slot])(view);
    reinterpret_cast<Mouse>(table[44])(view, WM_MOUSEMOVE, 3, 4, 0);
    for (int slot : {47, 48, 49}) reinterpret_cast<Key>(table[slot])(view, 65, 0, false);
    reinterpret_cast<VoidCall>(table[50])(view);
    reinterpret_cast<VoidCall>(table[51])(view);
    wkeRect caret{};
    reinterpret_cast<Caret>(table[52])(view, &caret);
    std::vector<int> expected = {4, 11, 15, 19, 24, 25, 31, 32, 33, 34, 44, 47, 48, 49, 50, 51, 52};
    EXPECT_EQ(CallSlots(view), expected);
    // The rectangle started at zero, so a positive height shows that slot 52 received the pointer
    // and filled it.
    EXPECT_GT(caret.h, 0);
}

// Uses no fixture, because the test itself decides when the library starts and stops and counts
// live views from zero.
TEST(WkeLibraryLifetime, ShutdownFreesEveryViewAndIsSafeWithNone)
{
    wkeShutdown();
    EXPECT_EQ(wkeTestLiveViews(), 0);
    wkeInit();
    wkeCreateWebView();
    wkeCreateWebView()->destroy();
    // Two views were made and one destroyed, so one is left for wkeShutdown to free; the failed
    // creation below must not add to the count.
    EXPECT_EQ(wkeTestLiveViews(), 1);
    wkeTestFailNextCreate();
    EXPECT_EQ(wkeCreateWebView(), nullptr);
    wkeShutdown();
    EXPECT_EQ(wkeTestLiveViews(), 0);
    wkeShutdown();
}

}  // namespace
