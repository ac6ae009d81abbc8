// Paint benchmark of the top-level dialog: a full repaint of a dialog holding 200 controls
// (pictures, texts, frames, areas), against a baseline in the same run that paints a window of
// the same size by copying one prepared bitmap; then the repaint after the mouse moves onto one
// control, which must repaint that control only, against that window repainting the same
// rectangle by one copy. A full repaint of an unchanged dialog shows what its last paints
// composed; "all changed" composes every control again from its cached image.
//
// Run: tools/wine-run x86_64 build/x86_64/bench/PaintBench.exe
#include <afxwin.h>

#include <gdiplus.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "BenchClock.h"
#include "BenchSetup.h"
#include "DlgBase.h"
#include "DuiSystem.h"

namespace {

using VxBench::Median;
using VxBench::OpenBenchDialog;
using VxBench::PumpPending;
using VxBench::Stopwatch;

constexpr int kColumns = 10;
constexpr int kRows = 20;  // 200 controls
constexpr int kCellWidth = 96;
constexpr int kCellHeight = 32;
constexpr int kWidth = kColumns * kCellWidth + 40;
constexpr int kHeight = kRows * kCellHeight + 40;
constexpr int kRounds = 15;  // the machine is shared: medians of short interleaved rounds
constexpr int kRepaints = 40;  // per round
constexpr int kHovers = 20;  // per round

// A 24 x 24 icon with an alpha gradient, written as PNG.
bool WriteIcon(const std::wstring& strPath)
{
    Gdiplus::Bitmap bitmap(24, 24, PixelFormat32bppARGB);
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 24; ++x) bitmap.SetPixel(x, y, Gdiplus::Color(static_cast<BYTE>(80 + x * 7), 40, 120, static_cast<BYTE>(200 - y * 6)));
    }
    return VxBench::WritePng(bitmap, strPath);
}

enum class Cells { Mixed, WithoutText };

CString CellXml(int nColumn, int nRow, const CString& strIcon, Cells cells)
{
    const int x = 20 + nColumn * kCellWidth;
    const int y = 20 + nRow * kCellHeight;
    int nKind = (nColumn + nRow) % 4;
    if (cells == Cells::WithoutText && nKind == 1) nKind = 0;
    CString strXml;
    switch (nKind) {
    case 0:
        strXml.Format(L"<img pos='%d,%d,%d,%d' image='%s' mode='normal'/>", x + 4, y + 4, x + 28, y + 28,
                      strIcon.GetString());
        break;
    case 1:
        strXml.Format(L"<text name='text.%d.%d' pos='%d,%d,%d,%d' title='软件 %d' crtext='202020' crhover='C03030'/>",
                      nColumn, nRow, x, y + 6, x + kCellWidth - 8, y + 26, nRow * kColumns + nColumn);
        break;
    case 2:
        strXml.Format(L"<frame pos='%d,%d,%d,%d' crframe='FF4060A0' frame-width='1'/>", x + 2, y + 2,
                      x + kCellWidth - 6, y + kCellHeight - 2);
        break;
    default:
        strXml.Format(L"<area pos='%d,%d,%d,%d' color='80C0FF' begin-transparent='20' end-transparent='80'/>", x + 2,
                      y + 2, x + kCellWidth - 6, y + kCellHeight - 2);
        break;
    }
    return strXml;
}

CString DialogXml(const CString& strIcon, Cells cells)
{
    CString strXml;
    strXml.Format(L"<dlg width='%d' height='%d' crbk='F4F1EA'><body>", kWidth, kHeight);
    for (int nRow = 0; nRow < kRows; ++nRow) {
        for (int nColumn = 0; nColumn < kColumns; ++nColumn) strXml += CellXml(nColumn, nRow, strIcon, cells);
    }
    return strXml + L"</body></dlg>";
}

// A window of the same size whose paint copies one prepared bitmap: the cost of getting
// pixels to the screen at all.
class BaselineWindow {
public:
    BaselineWindow(CDC& dcSource, CRect rcWindow) : m_pSource(&dcSource)
    {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = &BaselineWindow::WndProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"VxPaintBenchBaseline";
        ::RegisterClassW(&wc);
        m_hWnd = ::CreateWindowExW(WS_EX_TOOLWINDOW, wc.lpszClassName, L"", WS_POPUP | WS_VISIBLE, rcWindow.left,
                                   rcWindow.top, rcWindow.Width(), rcWindow.Height(), nullptr, nullptr, wc.hInstance,
                                   this);
    }
    ~BaselineWindow() { ::DestroyWindow(m_hWnd); }
    HWND Get() const { return m_hWnd; }

private:
    static LRESULT CALLBACK WndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
    {
        if (uMsg == WM_NCCREATE) {
            auto* pCreate = reinterpret_cast<CREATESTRUCTW*>(lParam);
            ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pCreate->lpCreateParams));
        }
        auto* pSelf = reinterpret_cast<BaselineWindow*>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA));
        if (uMsg == WM_ERASEBKGND) return TRUE;
        if (uMsg == WM_PAINT && pSelf != nullptr) {
            PAINTSTRUCT ps;
            HDC hdc = ::BeginPaint(hWnd, &ps);
            const RECT& rc = ps.rcPaint;
            ::BitBlt(hdc, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, pSelf->m_pSource->GetSafeHdc(),
                     rc.left, rc.top, SRCCOPY);
            ::EndPaint(hWnd, &ps);
            return 0;
        }
        return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
    }

    CDC* m_pSource;  // not owned
    HWND m_hWnd = nullptr;
};

// Mean time of one full repaint (invalidate all, paint now) over one round.
double TimeFullRepaints(HWND hWnd, const std::function<void()>& beforeEach = nullptr)
{
    ::RedrawWindow(hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);  // warm
    ::GdiFlush();
    Stopwatch watch;
    for (int i = 0; i < kRepaints; ++i) {
        if (beforeEach) beforeEach();
        ::RedrawWindow(hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
    ::GdiFlush();
    return watch.Milliseconds() / kRepaints;
}

LPCTSTR KindOf(const CControlBase* pControl)
{
    for (LPCTSTR lpszTag : {L"img", L"text", L"frame", L"area"}) {
        if (pControl->IsClass(lpszTag)) return lpszTag;
    }
    return L"?";
}

// Where the time of a full paint goes: each kind of control drawn from its cached image.
void PrintBreakdown(CDlgBase& dialog, CDC& dcTarget, const CRect& rcAll)
{
    std::map<std::wstring, std::pair<int, double>> kinds;
    for (const std::vector<CControlBase*>* pList : {&dialog.GetBodyBackgrounds(), &dialog.GetBodyControls()}) {
        for (CControlBase* pControl : *pList) {
            Stopwatch watch;
            for (int i = 0; i < 20; ++i) pControl->Draw(dcTarget, rcAll);
            ::GdiFlush();
            std::pair<int, double>& kind = kinds[KindOf(pControl)];
            ++kind.first;
            kind.second += watch.Milliseconds() / 20;
        }
    }
    for (const auto& kind : kinds)
        std::printf("    %-6ls x%-3d %.3f ms\n", kind.first.c_str(), kind.second.first, kind.second.second);
}

// The same, each control rebuilding its image before it draws (first paint, skin or size
// change). What lies under a control is put back before each rebuild, untimed, so that blends
// never pile up on their own earlier output.
void PrintRebuildBreakdown(CDlgBase& dialog, CDC& dcTarget, const CRect& rcAll)
{
    CDC dcPristine;
    CBitmap bitmap;
    dcPristine.CreateCompatibleDC(&dcTarget);
    bitmap.CreateCompatibleBitmap(&dcTarget, rcAll.Width(), rcAll.Height());
    CBitmap* pOldBitmap = dcPristine.SelectObject(&bitmap);
    dcPristine.BitBlt(0, 0, rcAll.Width(), rcAll.Height(), &dcTarget, 0, 0, SRCCOPY);
    std::map<std::wstring, std::pair<int, double>> kinds;
    for (const std::vector<CControlBase*>* pList : {&dialog.GetBodyBackgrounds(), &dialog.GetBodyControls()}) {
        for (CControlBase* pControl : *pList) {
            const CRect rc = pControl->GetRect();
            double dTotal = 0;
            for (int i = 0; i < 20; ++i) {
                dcTarget.BitBlt(rc.left, rc.top, rc.Width(), rc.Height(), &dcPristine, rc.left, rc.top, SRCCOPY);
                ::GdiFlush();
                Stopwatch watch;
                pControl->SetCacheValid(FALSE);
                pControl->Draw(dcTarget, rcAll);
                ::GdiFlush();
                dTotal += watch.Milliseconds();
            }
            std::pair<int, double>& kind = kinds[KindOf(pControl)];
            ++kind.first;
            kind.second += dTotal / 20;
        }
    }
    dcTarget.BitBlt(0, 0, rcAll.Width(), rcAll.Height(), &dcPristine, 0, 0, SRCCOPY);
    dcPristine.SelectObject(pOldBitmap);
    for (const auto& kind : kinds)
        std::printf("    %-6ls x%-3d %.3f ms\n", kind.first.c_str(), kind.second.first, kind.second.second);
}

void MoveMouse(CDlgBase& dialog, CPoint point)
{
    CPoint ptScreen = point;
    dialog.ClientToScreen(&ptScreen);
    ::SetCursorPos(ptScreen.x, ptScreen.y);
    dialog.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(point.x, point.y));
}

}  // namespace

// A bitmap holding a picture of the dialog, for the baseline window to copy.
class PreparedPicture {
public:
    PreparedPicture(CDlgBase& dialog, const CRect& rcWindow)
    {
        CClientDC dcScreen(nullptr);
        dc.CreateCompatibleDC(&dcScreen);
        m_bitmap.CreateCompatibleBitmap(&dcScreen, rcWindow.Width(), rcWindow.Height());
        m_pOldBitmap = dc.SelectObject(&m_bitmap);
        const CRect rcAll(CPoint(0, 0), rcWindow.Size());
        dialog.DrawWindow(dc, rcAll, rcAll);
    }
    ~PreparedPicture() { dc.SelectObject(m_pOldBitmap); }
    PreparedPicture(const PreparedPicture&) = delete;
    PreparedPicture& operator=(const PreparedPicture&) = delete;

    CDC dc;

private:
    CBitmap m_bitmap;
    CBitmap* m_pOldBitmap = nullptr;
};

struct PaintTimes {
    double dBaseline = 0;
    double dMixed = 0;
    double dWithoutText = 0;
    double dMixedChanged = 0;  // every control composed again from its cached image
    double dMixedRebuilt = 0;  // every control rebuilding its image first
};

// The three windows take turns, one round each, on the same spot of the screen.
PaintTimes TimeFullRepaints(CDlgBase& mixed, CDlgBase& withoutText, HWND hBaseline)
{
    std::vector<double> baseline, mixedTimes, withoutTextTimes, changed, rebuilt;
    auto timeOnTop = [](HWND hWnd, std::vector<double>& times, const std::function<void()>& beforeEach) {
        ::SetWindowPos(hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
        times.push_back(TimeFullRepaints(hWnd, beforeEach));
    };
    for (int nRound = 0; nRound < kRounds; ++nRound) {
        timeOnTop(hBaseline, baseline, nullptr);
        timeOnTop(mixed.m_hWnd, mixedTimes, nullptr);
        timeOnTop(withoutText.m_hWnd, withoutTextTimes, nullptr);
        timeOnTop(mixed.m_hWnd, changed, [&mixed] { mixed.Invalidate(FALSE); });
        if (nRound < 3) timeOnTop(mixed.m_hWnd, rebuilt, [&mixed] { mixed.RefreshAllControls(); });
    }
    return PaintTimes{Median(baseline), Median(mixedTimes), Median(withoutTextTimes), Median(changed), Median(rebuilt)};
}

// The mouse puts the text under it into its hover look or out of it again.
struct HoverSpot {
    CPoint ptOn;
    CPoint ptOff{5, 5};
};

// Brings the dialog up with the text in its normal look; answers what the first hover repaints.
HoverSpot PrepareHover(CDlgBase& dialog, CRect& rcRepainted)
{
    dialog.SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    PumpPending();
    HoverSpot spot;
    spot.ptOn = dialog.GetControl(L"text.1.0")->GetRect().CenterPoint();
    MoveMouse(dialog, spot.ptOff);
    dialog.UpdateWindow();
    MoveMouse(dialog, spot.ptOn);
    dialog.GetUpdateRect(&rcRepainted, FALSE);
    dialog.UpdateWindow();
    return spot;
}

// One round of hover repaints (the text goes into and out of its hover look): the mean repaint.
double TimeHoverRound(CDlgBase& dialog, const HoverSpot& spot)
{
    dialog.SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    PumpPending();
    double dHover = 0;
    for (int i = 0; i < kHovers; ++i) {
        MoveMouse(dialog, (i % 2 == 0) ? spot.ptOff : spot.ptOn);
        Stopwatch watch;
        dialog.UpdateWindow();
        ::GdiFlush();
        dHover += watch.Milliseconds();
    }
    return dHover / kHovers;
}

// The same rectangle repainted in the baseline window, which copies it in WM_PAINT by one
// BitBlt: what a hover repaint of one control cannot undercut.
double TimeBaselineHoverRound(HWND hBaseline, const CRect& rcText)
{
    ::SetWindowPos(hBaseline, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    PumpPending();
    double dHover = 0;
    for (int i = 0; i < kHovers; ++i) {
        ::InvalidateRect(hBaseline, &rcText, FALSE);
        Stopwatch watch;
        ::UpdateWindow(hBaseline);
        ::GdiFlush();
        dHover += watch.Milliseconds();
    }
    return dHover / kHovers;
}

struct HoverTimes {
    double dBaseline = 0;
    double dFramework = 0;
};

// The bare window and the dialog take turns, one round each: medians of the rounds' means.
HoverTimes TimeHovers(CDlgBase& dialog, const HoverSpot& spot, HWND hBaseline, const CRect& rcText)
{
    std::vector<double> baseline, framework;
    for (int nRound = 0; nRound < kRounds; ++nRound) {
        baseline.push_back(TimeBaselineHoverRound(hBaseline, rcText));
        framework.push_back(TimeHoverRound(dialog, spot));
    }
    return HoverTimes{Median(baseline), Median(framework)};
}

int wmain()
{
    const std::wstring strRoot = VxBench::StartFramework(L"vx-paint-bench");
    const std::wstring strIcon = strRoot + L"icon.png";

    int nResult = 1;
    CDlgBase mixed(102);
    CDlgBase withoutText(102);
    if (WriteIcon(strIcon) && OpenBenchDialog(mixed, DialogXml(strIcon.c_str(), Cells::Mixed)) &&
        OpenBenchDialog(withoutText, DialogXml(strIcon.c_str(), Cells::WithoutText))) {
        CRect rcWindow;
        mixed.GetWindowRect(&rcWindow);
        std::printf("dialog %dx%d with %d controls (pictures, texts, frames, areas)\n", rcWindow.Width(),
                    rcWindow.Height(), kColumns * kRows);
        PaintTimes times;
        const CRect rcText = mixed.GetControl(L"text.1.0")->GetRect();
        HoverTimes hover;
        CRect rcRepainted;
        {
            PreparedPicture picture(mixed, rcWindow);
            BaselineWindow baseline(picture.dc, rcWindow);
            times = TimeFullRepaints(mixed, withoutText, baseline.Get());
            std::printf("  drawn from cached images, by kind:\n");
            PrintBreakdown(mixed, picture.dc, CRect(CPoint(0, 0), rcWindow.Size()));
            std::printf("  each image rebuilt, by kind:\n");
            PrintRebuildBreakdown(mixed, picture.dc, CRect(CPoint(0, 0), rcWindow.Size()));
            withoutText.ShowWindow(SW_HIDE);
            const HoverSpot spot = PrepareHover(mixed, rcRepainted);
            hover = TimeHovers(mixed, spot, baseline.Get(), rcText);
        }

        std::printf("baseline, one prepared bitmap:   %7.3f ms\n", times.dBaseline);
        std::printf("full repaint, mixed cells:       %7.3f ms  ratio %.2f (goal <= 1.25)\n", times.dMixed,
                    times.dMixed / times.dBaseline);
        std::printf("full repaint, texts replaced:    %7.3f ms  ratio %.2f\n", times.dWithoutText,
                    times.dWithoutText / times.dBaseline);
        std::printf("full repaint, all changed:       %7.3f ms  ratio %.2f\n", times.dMixedChanged,
                    times.dMixedChanged / times.dBaseline);
        std::printf("full repaint, images rebuilt:    %7.3f ms  ratio %.2f (goal <= 8)\n", times.dMixedRebuilt,
                    times.dMixedRebuilt / times.dBaseline);
        std::printf("hover repaint of one control:    %7.3f ms, repainted %dx%d at %ld,%ld: %s\n", hover.dFramework,
                    rcRepainted.Width(), rcRepainted.Height(), rcRepainted.left, rcRepainted.top,
                    rcRepainted == rcText ? "that control only" : "MORE THAN THAT CONTROL");
        std::printf("baseline, bare window, same rect: %6.3f ms; hover ratio %.2f (goal <= 1.2)\n", hover.dBaseline,
                    hover.dBaseline > 0 ? hover.dFramework / hover.dBaseline : 0.0);
        nResult = rcRepainted == rcText ? 0 : 2;
    } else {
        std::printf("cannot set the bench up\n");
    }
    mixed.DestroyWindow();
    withoutText.DestroyWindow();
    DuiSystem::ReleaseInstance();
    ::DeleteFileW(strIcon.c_str());
    ::RemoveDirectoryW(strRoot.c_str());
    return nResult;
}
