// The frames the row benchmarks time alike for a grid and a tree: wheel steps over rows drawn
// before, and jumps to rows never drawn, each followed by a paint that rebuilds the buffer.
#pragma once

#include <afxwin.h>

#include "BenchClock.h"
#include "DuiEvent.h"
#include "DuiPanel.h"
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

// Mean cost of a frame of a dragged thumb: the pointer presses the thumb and moves it down far
// enough on every frame to show rows never drawn before. The drags start at three tenths of the
// bar, below the rows the wheel goes over and above those the jumps from the end show.
template <typename RowControl>
double TimeDraggedFrames(RowControl& ctrl, CDC& dc, const RowFrameSetup& setup, int nFrames, int nRound)
{
    CDuiScrollVertical* pBar = ctrl.GetVScrollBar();
    const int nRange = pBar->GetScrollMaxRange();
    const int nWheelPos = pBar->GetScrollPos();
    const int nFree = pBar->GetRect().Height() - 2 * pBar->GetArrowSize() - pBar->GetThumbRect().Height();
    if (nRange <= 0 || nFree <= 0) return 0.0;
    // Content pixels a thumb pixel moves, and the thumb pixels that move the rows past a view.
    const double dContentPerPixel = static_cast<double>(setup.nHiddenHeight) / nFree;
    const int nPixels = static_cast<int>((setup.rcView.Height() + setup.nRowHeight) / dContentPerPixel) + 1;
    const int nStart =
        static_cast<int>(nRange * 0.3 + static_cast<double>(nRound) * nFrames * nPixels * nRange / nFree);
    pBar->SetScrollPos(nStart);
    ctrl.OnMessage(CDuiPanel::VSCROLL_ID, DUIMSG_VALUECHANGE, static_cast<WPARAM>(nStart), 0);
    ctrl.Draw(dc, setup.rcView);
    CPoint point = pBar->GetThumbRect().CenterPoint();
    ctrl.DispatchLButtonDown(MK_LBUTTON, point);
    Stopwatch watch;
    for (int i = 0; i < nFrames; ++i) {
        point.y += nPixels;
        ctrl.DispatchMouseMove(MK_LBUTTON, point);
        ctrl.Draw(dc, setup.rcView);
    }
    ::GdiFlush();
    const double dFrame = watch.Milliseconds() / nFrames;
    ctrl.DispatchLButtonUp(0, point);
    pBar->SetScrollPos(nWheelPos);  // the wheel goes on where it stopped
    ctrl.OnMessage(CDuiPanel::VSCROLL_ID, DUIMSG_VALUECHANGE, static_cast<WPARAM>(nWheelPos), 0);
    return dFrame;
}

}  // namespace VxBench
