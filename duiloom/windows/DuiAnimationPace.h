// How much of their thread the animations of its windows may take.
//
// The skin's animations (progress bars, animated pictures) step at a bounded pace. The steps
// of a tick are bounded in number, but not in cost: a step repaints its control and
// every control drawn over it, and a thousand bars writing their value over one another cost
// a second a tick, a whole core while the window sat idle and its input waited. The pace keeps
// an account of the thread's processor time against the time that passed: past
// `kDuiMaxAnimationCpuPercent` of it, ticks pass without steps until the thread has rested
// enough. Only what follows a tick whose animations stepped is charged (the repaint of its
// steps, with whatever else ran by the next tick): a window without them, or the loading and
// input before they step, costs them nothing, and the controls' own timing is never held.
#pragma once

#include <afxwin.h>

class CDuiAnimationPace {
public:
    // The one account of the calling thread, which every window on it ticks against: each
    // window with an account of its own took a share apiece, three dialogs 61 to 64% of the
    // thread.
    static CDuiAnimationPace& OfThisThread();

    // Asked at each tick of any window: TRUE when the animations may step now.
    BOOL MayStep();
    // A tick's animations stepped: the time until the next tick (of any window) is theirs; a
    // window's tick without steps does not take that from the one before it.
    void Stepped(BOOL bStepped) { m_bCharging = m_bCharging || bStepped; }
    // What the thread does until the next tick is none of the animations' (a window made and
    // loaded): charged to them, it held a new window's animations for seconds.
    void StopCharging() { m_bCharging = FALSE; }

private:
    ULONGLONG m_ullLastWall = 0;  // 100 ns units; 0 before the first tick
    ULONGLONG m_ullLastCpu = 0;
    LONGLONG m_llCredit = 0;  // processor time the animations may still spend, 100 ns units
    BOOL m_bCharging = FALSE;  // the last tick stepped
};
