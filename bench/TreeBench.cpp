// Multi-column tree benchmark: two groups of 2,500 entries (text, second line, progress, one
// hosted button with a three-frame face each) in an 800 x 600 tree. Times the row layout, collapsing and expanding a
// group, the per-frame cost of wheel scrolling with a full rebuild of the tree's buffer and of a
// frame of rows never drawn before, against a baseline in the same run: a raw BitBlt of a
// prepared bitmap of the same size. The layout is also timed at a quarter of the nodes, so a
// quadratic step would show as a ratio far above 4.
//
// Run: tools/wine-run x86_64 build/x86_64/bench/TreeBench.exe
#include <afxwin.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BenchClock.h"
#include "BenchSetup.h"
#include "DlgBase.h"
#include "DuiMyTreeCtrl.h"
#include "DuiSystem.h"
#include "RowFrames.h"

namespace {

using VxBench::Median;
using VxBench::PumpPending;
using VxBench::Stopwatch;

constexpr int kPerGroup = 2500;
constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kFrames = 100;  // wheel steps per round
constexpr int kFreshFrames = 30;  // frames of rows never drawn before, per round
constexpr int kRowHeight = 60;
constexpr int kRounds = 5;  // the machine is shared: medians of short interleaved rounds
constexpr int kCopies = 400;

void Fill(CDuiMyTreeCtrl& tree, int nPerGroup, const std::wstring& strFace)
{
    for (int i = 0; i < 2 * nPerGroup; ++i) {
        CString strId;
        strId.Format(L"%d", 100000 + i);
        const int h = tree.InsertNode(i < nPerGroup ? 1 : 2, strId, L"", FALSE, -1, 0, L"", -1, L"", 0);
        tree.SetNodeItem(h, 0, L"软件 " + strId, L"一个很好用的小工具");
        tree.SetNodeItem(h, 1, L"12.5MB");
        const int nIndex = tree.GetNodeIndex(h);
        tree.SetNodeSoftId(100000 + i, nIndex);
        tree.GetNodeInfo(nIndex)->nProgress = i % 101;
        CControlBase* pButton = DuiSystem::CreateControlByTag(L"button", nullptr, nullptr);
        pButton->SetName(L"UpdateSoft");
        pButton->SetAttribute(L"pos", L"-103, 14, -13, 46", FALSE);
        pButton->SetAttribute(L"img-count", L"3", FALSE);
        pButton->SetAttribute(L"image", strFace.c_str(), FALSE);
        pButton->SetAttribute(L"duimsg", L"mouseldown", FALSE);
        tree.AddNodeItemControl(h, 2, pButton);
    }
}

void Clear(CDuiMyTreeCtrl& tree)
{
    for (int i = tree.GetNodeCount() - 1; i >= 0; --i) {
        const int h = tree.GetNodeInfo(i)->nId;
        if (h > 2) tree.DeleteNode(h);
    }
}

double TimeLayout(CDuiMyTreeCtrl& tree)
{
    std::vector<double> times;
    for (int i = 0; i < kRounds; ++i) {
        Stopwatch watch;
        tree.LayoutNodes();
        times.push_back(watch.Milliseconds());
    }
    return Median(times);
}

double TimeCollapseExpand(CDuiMyTreeCtrl& tree)
{
    std::vector<double> times;
    for (int i = 0; i < kRounds; ++i) {
        Stopwatch watch;
        tree.ToggleNode(1);
        tree.ToggleNode(1);
        times.push_back(watch.Milliseconds());
    }
    return Median(times);
}

}  // namespace

int wmain()
{
    const std::wstring strFace = VxBench::StartFramework(L"vx-tree-bench") + L"update.png";
    if (!VxBench::WriteRowButtonFace(strFace)) {
        std::printf("cannot write the button face\n");
        return 1;
    }

    CString strXml;
    strXml.Format(L"<dlg width='%d' height='%d'><body><mytreectrl name='tree' pos='0,0,%d,%d' row-height='%d' "
                  L"primer-Height='30' valign='middle'>"
                  L"<column title='名称' width='300'/><column title='大小' width='160'/><column title='操作'/>"
                  L"<node id='group.update'><item title='可更新的软件'/></node>"
                  L"<node id='group.ignore'><item title='已忽略的软件'/></node></mytreectrl></body></dlg>",
                  kWidth, kHeight, kWidth, kHeight, kRowHeight);
    CDlgBase dialog(102);
    if (!VxBench::OpenBenchDialog(dialog, strXml)) {
        std::printf("cannot open the dialog\n");
        return 1;
    }
    auto* pTree = dynamic_cast<CDuiMyTreeCtrl*>(dialog.GetControl(CString(L"tree")));
    if (pTree == nullptr) {
        std::printf("no tree\n");
        return 1;
    }

    Fill(*pTree, kPerGroup / 4, strFace);
    const double dLayoutQuarter = TimeLayout(*pTree);
    Clear(*pTree);
    Stopwatch fillWatch;
    Fill(*pTree, kPerGroup, strFace);
    const double dFill = fillWatch.Milliseconds();
    PumpPending();
    const double dLayout = TimeLayout(*pTree);
    const double dToggle = TimeCollapseExpand(*pTree);

    VxBench::Surface target(kWidth, kHeight);
    VxBench::Surface source(kWidth, kHeight);
    source.dc.FillSolidRect(0, 0, kWidth, kHeight, RGB(30, 90, 160));
    // The bar's range is the rows' whole height.
    const int nHidden = pTree->GetVScrollBar()->GetScrollMaxRange() - kHeight;
    const VxBench::RowFrameSetup frames{CRect(0, 0, kWidth, kHeight), kRowHeight, nHidden};
    std::vector<double> baseline, wheel, fresh, dragged;
    for (int nRound = 0; nRound < kRounds; ++nRound) {
        baseline.push_back(VxBench::TimeBitmapCopies(target.dc, source.dc, kWidth, kHeight, kCopies));
        wheel.push_back(VxBench::TimeWheelFrames(*pTree, target.dc, frames, kFrames, nRound % 2 == 0 ? 1 : -1));
        fresh.push_back(VxBench::TimeFreshFrames(*pTree, target.dc, frames, kFreshFrames, nRound));
        dragged.push_back(VxBench::TimeDraggedFrames(*pTree, target.dc, frames, kFreshFrames, nRound));
        PumpPending();
    }
    const double dBaseline = Median(baseline);
    const double dWheel = Median(wheel);
    const double dFresh = Median(fresh);
    const double dDragged = Median(dragged);

    std::printf("mytreectrl %dx%d, 2 groups x %d entries (two lines, progress, one hosted button each)\n", kWidth,
                kHeight, kPerGroup);
    std::printf("  filling (insert + cells + button): %.1f ms in all, %.1f us per node\n", dFill,
                1000.0 * dFill / (2 * kPerGroup));
    std::printf("  baseline BitBlt %dx%d:        %.3f ms\n", kWidth, kHeight, dBaseline);
    std::printf("  LayoutNodes, %d nodes:        %.3f ms, ratio %.1f to the baseline\n", 2 * kPerGroup + 2, dLayout,
                dBaseline > 0 ? dLayout / dBaseline : 0.0);
    std::printf("  LayoutNodes at a quarter:        %.3f ms (4x the nodes cost %.1fx)\n", dLayoutQuarter,
                dLayoutQuarter > 0 ? dLayout / dLayoutQuarter : 0.0);
    std::printf("  collapse + expand a group:       %.3f ms, ratio %.1f to the baseline\n", dToggle,
                dBaseline > 0 ? dToggle / dBaseline : 0.0);
    std::printf("  wheel step, full rebuild:        %.3f ms per frame (goal <= 1 ms), ratio %.1f to the baseline\n",
                dWheel, dBaseline > 0 ? dWheel / dBaseline : 0.0);
    std::printf("  rows never drawn before:         %.3f ms per frame (goal <= 2 ms), ratio %.1f to the baseline\n",
                dFresh, dBaseline > 0 ? dFresh / dBaseline : 0.0);
    std::printf("    by a dragged thumb:            %.3f ms per frame (goal <= 2 ms), ratio %.1f to the baseline\n",
                dDragged, dBaseline > 0 ? dDragged / dBaseline : 0.0);

    dialog.DestroyWindow();
    DuiSystem::ReleaseInstance();
    return 0;
}
