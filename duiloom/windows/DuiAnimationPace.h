// How much of its thread a window's animations may take.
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
    // Asked at each tick: TRUE when the animations may step now.
    BOOL MayStep();
    // The tick's animations stepped: the time until the next tick is theirs.
    void Stepped(BOOL bStepped) { m_bCharging = bStepped; }

private:
    ULONGLONG m_ullLastWall = 0;  // 100 ns units; 0 before the first tick
    ULONGLONG m_ullLastCpu = 0;
    LONGLONG m_llCredit = 0;  // processor time the animations may still spend, 100 ns units
    BOOL m_bCharging = FALSE;  // the last tick stepped
};
