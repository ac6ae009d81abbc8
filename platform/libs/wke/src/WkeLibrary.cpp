// The library's exported entry points and the process-wide list of views.
#include <winsock2.h>
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <vector>

#include "Script.h"
#include "WebView.h"

namespace {

// Everything is called on the program's UI thread, as the library's users expect.
std::vector<WebView*> g_views;  // owned
bool g_initialised = false;
bool g_failNextCreate = false;
ULONG_PTR g_gdiplusToken = 0;

// Compares addresses without dereferencing the argument, so a null or already destroyed view gives
// null.
WebView* Find(wkeWebView* view)
{
    auto found = std::find(g_views.begin(), g_views.end(), view);
    return found == g_views.end() ? nullptr : *found;
}

}  // namespace

namespace WkeLibrary {

// A view not in the list is left alone. It leaves the list before it is deleted, so the list holds
// no dead pointer while the destructor runs.
void DestroyView(WebView* view)
{
    auto found = std::find(g_views.begin(), g_views.end(), view);
    if (found == g_views.end()) return;
    g_views.erase(found);
    delete view;
}

}  // namespace WkeLibrary

// Repeated calls do nothing, which keeps each startup paired with one shutdown in wkeShutdown.
WKE_API void WKE_CALL wkeInit()
{
    if (g_initialised) return;
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&g_gdiplusToken, &input, nullptr);
    g_initialised = true;
}

WKE_API void WKE_CALL wkeShutdown()
{
    std::vector<WebView*> views;
    // Empties the global list first, so lookups during the deletions find no view.
    views.swap(g_views);
    for (WebView* view : views) delete view;
    WebView::FreeSharedCanvas();
    // Shared drawing resources go before GDI+ is shut down. These steps run even without a prior
    // wkeInit, as natives can be bound without one.
    HtmlDocument::FreeSharedFonts();
    Script::ClearNatives();
    if (!g_initialised) return;
    Gdiplus::GdiplusShutdown(g_gdiplusToken);
    WSACleanup();
    g_initialised = false;
}

// The library owns the view; it ends with destroy() or wkeShutdown. A failure requested by
// wkeTestFailNextCreate is used up by one call.
WKE_API wkeWebView* WKE_CALL wkeCreateWebView()
{
    if (g_failNextCreate) {
        g_failNextCreate = false;
        return nullptr;
    }
    wkeInit();  // a view needs GDI+ and sockets even when the caller forgot
    g_views.push_back(new WebView());
    return g_views.back();
}

// The text is borrowed from the string object and lasts no longer than it does.
WKE_API const wchar_t* WKE_CALL wkeToStringW(const wkeString string) { return string ? string->text.c_str() : L""; }

WKE_API const wchar_t* WKE_CALL wkeTestGetCallLog(wkeWebView* view)
{
    WebView* found = Find(view);
    return found ? found->CallLogText() : L"";
}

WKE_API void WKE_CALL wkeTestClearCallLog(wkeWebView* view)
{
    if (WebView* found = Find(view)) found->ClearCallLog();
}

// Answers 1 only when the view is known, the statement is not null and it ran without a problem.
WKE_API int WKE_CALL wkeTestRunScript(wkeWebView* view, const wchar_t* statement)
{
    WebView* found = Find(view);
    return found && statement && found->RunStatement(statement) ? 1 : 0;
}

WKE_API int WKE_CALL wkeTestElementRect(wkeWebView* view, const wchar_t* idOrText, wkeRect* rect)
{
    WebView* found = Find(view);
    return found && idOrText && rect && found->ElementRect(idOrText, *rect) ? 1 : 0;
}

WKE_API void WKE_CALL wkeTestDelayLoadComplete(wkeWebView* view, int polls)
{
    if (WebView* found = Find(view)) found->DelayLoadComplete(polls);
}

WKE_API int WKE_CALL wkeTestLiveViews() { return static_cast<int>(g_views.size()); }

WKE_API void WKE_CALL wkeTestFailNextCreate() { g_failNextCreate = true; }
