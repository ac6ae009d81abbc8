// The frames the row benchmarks time alike for a grid and a tree: wheel steps over rows drawn
// before, and jumps to rows never drawn, each followed by a paint that rebuilds the buffer.
#pragma once

#include <afxwin.h>

#include "BenchClock.h"
#include "DuiScrollVertical.h"

namespace VxBench {

// What the frames are drawn into and how the rows lie.
struct RowFrameSetup {
    CRect rcView;  // the control's whole rectangle
    int nRowHeight = 0;
    int nHiddenHeight = 0;  // how much of the rows lies outside the view at the bar's far end
};

// Mean cost of one wheel step followed by a paint that rebuilds the control's buffer.
template <typename RowControl>
double TimeWheelFrames(RowControl& ctrl, CDC& dc, const RowFrameSetup& setup, int nFrames, int nDirection)
{
    const CPoint point = setup.rcView.CenterPoint();
    Stopwatch watch;
    for (int i = 0; i < nFrames; ++i) {
        ctrl.OnScroll(TRUE, nDirection > 0 ? 1 : 0, point);
        // The parent asks for the rebuild; where it did not, one is forced all the same. (Called
        // always, it would also tell the control that what lies under it may have changed.)
        if (ctrl.GetCacheValid()) ctrl.SetCacheValid(FALSE);
        ctrl.Draw(dc, setup.rcView);
    }
    ::GdiFlush();
    return watch.Milliseconds() / nFrames;
}

// Mean cost of a frame whose rows were never drawn before: from the end of the list, the bar
// jumps more than a view further up on every frame, away from the rows the wheel went over.
template <typename RowControl>
double TimeFreshFrames(RowControl& ctrl, CDC& dc, const RowFrameSetup& setup, int nFrames, int nRound)
{
    CDuiScrollVertical* pBar = ctrl.GetVScrollBar();
    const int nRange = pBar->GetScrollMaxRange();
    const int nStep =
        static_cast<int>(static_cast<double>(setup.rcView.Height() + setup.nRowHeight) * nRange / setup.nHiddenHeight) + 1;
    const int nWheelPos = pBar->GetScrollPos();
    Stopwatch watch;
    for (int i = 0; i < nFrames; ++i) {
        pBar->SetScrollPos(nRange - (nRound * nFrames + i) * nStep);
        ctrl.SetCacheValid(FALSE);
        ctrl.Draw(dc, setup.rcView);
    }
    ::GdiFlush();
    const double dFrame = watch.Milliseconds() / nFrames;
    pBar->SetScrollPos(nWheelPos);  // the wheel goes on where it stopped
    return dFrame;
}

}  // namespace VxBench
