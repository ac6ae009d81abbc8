// Web view benchmark: rendering a dirty 1024 x 640 page through the control (mark dirty,
// paint into its buffer, copy onto the view window) against the same library paint into a
// plain buffer plus one raw BitBlt of that size, in the same run; then the cost of an idle
// 30 ms tick, which must ask the view and do nothing else.
//
// Run: tools/wine-run x86_64 build/x86_64/bench/WebViewBench.exe
#include <afxwin.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "BenchClock.h"
#include "BuiltinControls.h"
#include "DlgBase.h"
#include "DuiSystem.h"
#include "DuiWkeView.h"

namespace {

using VxBench::Median;
using VxBench::Stopwatch;

constexpr int kWidth = 1024;
constexpr int kHeight = 640;
constexpr int kRounds = 15;  // the machine is shared: medians of short interleaved rounds
constexpr int kFrames = 20;  // per round
constexpr int kIdleTicks = 2000;
constexpr UINT kBlankTemplate = 102;

// Milliseconds per call of `work`, over kFrames calls.
double TimePerCall(const std::function<void()>& work, int nCalls)
{
    Stopwatch watch;
    for (int i = 0; i < nCalls; ++i) work();
    return watch.Milliseconds() / nCalls;
}

std::wstring DemoPage()
{
    std::wstring html = L"<body bgcolor='#F4F8FC'><h1>Vexanor</h1><p>\x8F6F\x4EF6\x7BA1\x7406: browse, download, install.</p><table>";
    for (int row = 0; row < 12; ++row) {
        html += L"<tr>";
        for (int column = 0; column < 4; ++column) {
            html += L"<td bgcolor='#E4EEF8'><b>Program " + std::to_wstring(row * 4 + column) +
                    L"</b><br>A small tool that does one thing well. <button>Download</button></td>";
        }
        html += L"</tr>";
    }
    return html + L"</table></body>";
}

}  // namespace

int wmain()
{
    ::CoInitialize(nullptr);
    DuiLoom::RegisterBuiltinControls();
    new DuiSystem(::GetModuleHandleW(nullptr), 0, L"", 0, kBlankTemplate, L"");
    auto* pFactory = new DuiControlFactory;
    pFactory->pfnGetTag = &CDuiWkeView::GetControlTag;
    pFactory->pfnCreate = &CDuiWkeView::CreateControl;
    pFactory->pfnShutdown = &wkeShutdown;
    DuiSystem::GetInstance()->AddControlFactory(pFactory);

    auto* pDialog = new CDlgBase(kBlankTemplate);
    pDialog->SetXmlContent(L"<dlg width='" + CString(std::to_wstring(kWidth).c_str()) + L"' height='" +
                           CString(std::to_wstring(kHeight).c_str()) +
                           L"'><base/><body><wkeview name='web' pos='0,0,-0,-0'/></body></dlg>");
    if (!pDialog->Create(kBlankTemplate, nullptr)) {
        std::printf("dialog creation failed\n");
        return 1;
    }
    pDialog->ShowWindow(SW_SHOW);
    auto* pView = dynamic_cast<CDuiWkeView*>(pDialog->GetControl(L"web"));
    if (pView == nullptr || pView->GetWebView() == nullptr) {
        std::printf("no web view\n");
        return 1;
    }
    pView->LoadHtml(DemoPage().c_str());
    wkeWebView* pWeb = pView->GetWebView();
    HWND hView = pView->GetNativeHWnd();
    RECT rcClient;
    ::GetClientRect(hView, &rcClient);
    const int nWidth = rcClient.right;
    const int nHeight = rcClient.bottom;

    // Baseline: the library's own paint into a DIB of the same size, then one BitBlt.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = nWidth;
    info.bmiHeader.biHeight = -nHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pBits = nullptr;
    HDC hMemDC = ::CreateCompatibleDC(nullptr);
    HBITMAP hBitmap = ::CreateDIBSection(hMemDC, &info, DIB_RGB_COLORS, &pBits, nullptr, 0);
    HGDIOBJ hOld = ::SelectObject(hMemDC, hBitmap);
    auto baseline = [&] {
        pWeb->setDirty(true);
        pWeb->paint(pBits, 0);
        HDC hdc = ::GetDC(hView);
        ::BitBlt(hdc, 0, 0, nWidth, nHeight, hMemDC, 0, 0, SRCCOPY);
        ::ReleaseDC(hView, hdc);
    };
    CDC dcUnused;
    auto control = [&] { pView->DrawControl(dcUnused, pView->GetRect()); };

    std::vector<double> baselineMs, controlMs;
    for (int round = 0; round < kRounds; ++round) {
        baselineMs.push_back(TimePerCall(baseline, kFrames));
        controlMs.push_back(TimePerCall(control, kFrames));
    }
    pWeb->setDirty(false);
    double idleMs = TimePerCall([&] { pView->OnTimerTick(); }, kIdleTicks);

    double base = Median(baselineMs);
    double ours = Median(controlMs);
    std::printf("web view %dx%d dirty render: control %.3f ms, library paint + BitBlt %.3f ms, ratio %.2f (goal <= 1.10)\n",
                nWidth, nHeight, ours, base, ours / base);
    std::printf("idle tick (clean view): %.4f ms\n", idleMs);

    ::SelectObject(hMemDC, hOld);
    ::DeleteObject(hBitmap);
    ::DeleteDC(hMemDC);
    // Controls go before the library: wkeShutdown (the factory's shutdown) frees every view.
    pDialog->DestroyWindow();
    delete pDialog;
    DuiSystem::ReleaseInstance();
    ::CoUninitialize();
    return 0;
}
