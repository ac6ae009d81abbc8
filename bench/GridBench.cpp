// Grid benchmark: 10,000 rows x 4 columns (text, strip picture, progress, one hosted button
// per row with a three-frame face, as the program's rows have) in an 800 x 600 grid. Times the inserts, the per-frame cost of wheel scrolling with
// a full rebuild of the grid's buffer, a frame of rows never drawn before, and an unchanged
// repaint (one copy), against a baseline in the same run: a raw BitBlt of a prepared bitmap of
// the same size. Also the memory a row takes.
//
// Run: tools/wine-run x86_64 build/x86_64/bench/GridBench.exe
#include <afxwin.h>

#include <gdiplus.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchClock.h"
#include "BenchSetup.h"
#include "DlgBase.h"
#include "DuiGridCtrl.h"
#include "DuiSystem.h"
#include "RowFrames.h"

namespace {

using VxBench::Median;
using VxBench::PumpPending;
using VxBench::Stopwatch;

constexpr int kRows = 10000;
constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kFrames = 100;  // wheel steps per round
constexpr int kFreshFrames = 30;  // frames of rows never drawn before, per round
constexpr int kRowHeight = 72;
constexpr int kRounds = 5;  // the machine is shared: medians of short interleaved rounds
constexpr int kCopies = 400;

// A strip of four 16 x 16 frames, written as PNG.
bool WriteStrip(const std::wstring& strPath)
{
    Gdiplus::Bitmap bitmap(64, 16, PixelFormat32bppARGB);
    {
        Gdiplus::Graphics graphics(&bitmap);
        for (int i = 0; i < 4; ++i) {
            Gdiplus::SolidBrush brush(Gdiplus::Color(255, static_cast<BYTE>(60 * i), 120, static_cast<BYTE>(200 - 40 * i)));
            graphics.FillEllipse(&brush, i * 16, 0, 16, 16);
        }
    }
    return VxBench::WritePng(bitmap, strPath);
}

SIZE_T PrivateBytes()
{
    PROCESS_MEMORY_COUNTERS_EX counters = {};
    counters.cb = sizeof(counters);
    ::GetProcessMemoryInfo(::GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof(counters));
    // Wine leaves PrivateUsage 0; the commit charge it reports is the same figure on Windows.
    return counters.PrivateUsage != 0 ? counters.PrivateUsage : counters.PagefileUsage;
}

double TimeInserts(CDuiGridCtrl& grid, const std::wstring& strFace)
{
    Stopwatch watch;
    for (int i = 0; i < kRows; ++i) {
        CString strId;
        strId.Format(L"%d", 100000 + i);
        const int nRow = grid.InsertRow(-1, strId, -1, 0, L"", -1, L"", i % 2 == 0 ? 0 : -1);
        grid.SetSubItem(nRow, 0, L"软件 " + strId, L"一个很好用的小工具", TRUE);
        grid.SetSubItem(nRow, 1, L"", L"", FALSE, i % 4);
        CString strProgress;
        strProgress.Format(L"%d%%", i % 101);
        grid.SetSubItem(nRow, 2, strProgress);
        grid.SetRowSoftId(100000 + i, nRow);
        grid.SetRowDownloadUrl(L"http://example/" + strId + L".exe", nRow);
        grid.GetRowInfo(nRow)->nProgress = i % 101;
        CControlBase* pButton = DuiSystem::CreateControlByTag(L"button", nullptr, nullptr);
        pButton->SetName(L"SetupSoft");
        pButton->SetAttribute(L"pos", L"-103, 20, -13, 52", FALSE);
        pButton->SetAttribute(L"img-count", L"3", FALSE);
        pButton->SetAttribute(L"image", strFace.c_str(), FALSE);
        pButton->SetAttribute(L"duimsg", L"mouseldown", FALSE);
        grid.AddSubItemControl(nRow, 3, pButton);
    }
    return watch.Milliseconds();
}

double TimeUnchangedRepaints(CDuiGridCtrl& grid, CDC& dc)
{
    const CRect rcAll(0, 0, kWidth, kHeight);
    grid.Draw(dc, rcAll);
    Stopwatch watch;
    for (int i = 0; i < kCopies; ++i) grid.Draw(dc, rcAll);
    ::GdiFlush();
    return watch.Milliseconds() / kCopies;
}

}  // namespace

int wmain()
{
    const std::wstring strRoot = VxBench::StartFramework(L"vx-grid-bench");
    const std::wstring strStrip = strRoot + L"strip.png";
    const std::wstring strFace = strRoot + L"setup.png";
    if (!WriteStrip(strStrip) || !VxBench::WriteRowButtonFace(strFace)) {
        std::printf("cannot write the pictures\n");
        return 1;
    }

    CString strXml;
    strXml.Format(L"<dlg width='%d' height='%d'><body><gridctrl name='grid' pos='0,0,%d,%d' row-height='%d' "
                  L"header-height='30' crsep='E0E0E0' img-count='4' image='%s' valign='middle'>"
                  L"<column title='名称' width='300'/><column title='评分' width='120'/>"
                  L"<column title='进度' width='160'/><column title='操作'/></gridctrl></body></dlg>",
                  kWidth, kHeight, kWidth, kHeight, kRowHeight, strStrip.c_str());
    CDlgBase dialog(102);
    if (!VxBench::OpenBenchDialog(dialog, strXml)) {
        std::printf("cannot open the dialog\n");
        return 1;
    }
    auto* pGrid = dynamic_cast<CDuiGridCtrl*>(dialog.GetControl(CString(L"grid")));
    if (pGrid == nullptr) {
        std::printf("no grid\n");
        return 1;
    }

    const SIZE_T nBefore = PrivateBytes();
    const double dInserts = TimeInserts(*pGrid, strFace);
    const SIZE_T nAfter = PrivateBytes();
    PumpPending();

    VxBench::Surface target(kWidth, kHeight);
    VxBench::Surface source(kWidth, kHeight);
    source.dc.FillSolidRect(0, 0, kWidth, kHeight, RGB(30, 90, 160));
    // The rows lie below a header 30 high.
    const VxBench::RowFrameSetup frames{CRect(0, 0, kWidth, kHeight), kRowHeight, kRows * kRowHeight - (kHeight - 30)};
    std::vector<double> baseline, wheel, fresh, dragged, unchanged;
    for (int nRound = 0; nRound < kRounds; ++nRound) {
        baseline.push_back(VxBench::TimeBitmapCopies(target.dc, source.dc, kWidth, kHeight, kCopies));
        wheel.push_back(VxBench::TimeWheelFrames(*pGrid, target.dc, frames, kFrames, nRound % 2 == 0 ? 1 : -1));
        fresh.push_back(VxBench::TimeFreshFrames(*pGrid, target.dc, frames, kFreshFrames, nRound));
        dragged.push_back(VxBench::TimeDraggedFrames(*pGrid, target.dc, frames, kFreshFrames, nRound));
        unchanged.push_back(TimeUnchangedRepaints(*pGrid, target.dc));
        PumpPending();
    }
    const double dBaseline = Median(baseline);
    const double dWheel = Median(wheel);
    const double dFresh = Median(fresh);
    const double dDragged = Median(dragged);
    const double dUnchanged = Median(unchanged);

    std::printf("grid %dx%d, %d rows x 4 columns (text, strip picture, progress, one hosted button per row)\n", kWidth,
                kHeight, kRows);
    std::printf("  inserts:                 %.1f ms in all, %.1f us per row\n", dInserts, 1000.0 * dInserts / kRows);
    std::printf("  baseline BitBlt %dx%d:  %.3f ms\n", kWidth, kHeight, dBaseline);
    std::printf("  wheel step, full rebuild: %.3f ms per frame (goal <= 1 ms), ratio %.1f to the baseline\n", dWheel,
                dBaseline > 0 ? dWheel / dBaseline : 0.0);
    std::printf("  rows never drawn before:  %.3f ms per frame (goal <= 2 ms), ratio %.1f to the baseline\n", dFresh,
                dBaseline > 0 ? dFresh / dBaseline : 0.0);
    std::printf("    by a dragged thumb:     %.3f ms per frame (goal <= 2 ms), ratio %.1f to the baseline\n", dDragged,
                dBaseline > 0 ? dDragged / dBaseline : 0.0);
    std::printf("  unchanged repaint:        %.3f ms, ratio %.1f to the baseline\n", dUnchanged,
                dBaseline > 0 ? dUnchanged / dBaseline : 0.0);
    std::printf("  memory per row:           %.0f bytes (private bytes, rows with their button)\n",
                static_cast<double>(nAfter > nBefore ? nAfter - nBefore : 0) / kRows);

    dialog.DestroyWindow();
    DuiSystem::ReleaseInstance();
    return 0;
}
