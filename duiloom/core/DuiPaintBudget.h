// What one paint of a window may spend laying out text before it leaves the rest to the next
// paints.
//
// Images are kept, so a paint costs little once every control has drawn itself; but the first
// paint lays out every shown title, and a skin of thousands of long titles took half a minute
// before its window showed at all. A window's paint opens a budget; once the characters laid out
// in it pass `kDuiMaxPaintLaidOutChars`, controls whose image must be drawn again are left
// undrawn, and the window asks for another paint of what they cover. Every paint draws at least
// one such control, so the window fills in over a few paints and answers input between them.
#pragma once

#include <afxwin.h>

class CDuiPaintBudget {
public:
    // Opens the budget of one window paint on this thread; the previous one (a paint inside a
    // paint) comes back when this closes. Outside any, nothing is left for later.
    CDuiPaintBudget();
    ~CDuiPaintBudget();
    CDuiPaintBudget(const CDuiPaintBudget&) = delete;
    CDuiPaintBudget& operator=(const CDuiPaintBudget&) = delete;

    // A control whose image must be drawn again, at rc: TRUE when the open paint's budget is
    // spent, rc then being added to what is left for the next paints.
    static BOOL LeaveForLater(const CRect& rc);

    // What this paint left, and how many controls; characters it laid out.
    const CRect& GetLeftRect() const { return m_rcLeft; }
    int GetLeftCount() const { return m_nLeft; }
    long long GetCharsLaidOut() const;

private:
    CDuiPaintBudget* m_pOuter;  // not owned
    long long m_llCharsAtStart;
    CRect m_rcLeft;
    int m_nLeft = 0;
};
