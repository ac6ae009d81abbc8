#include "CategoryStrip.h"

#include "DuiTabCtrl.h"

void CategoryStrip::ShowPage(CDuiTabCtrl& tabs, int nFirst)
{
    for (int i = 0; i < tabs.GetTabCount(); ++i) {
        const BOOL bVisible = i >= nFirst && i < nFirst + kTabsPerPage ? TRUE : FALSE;
        // Each change lays the strip out again: only real changes are made.
        if ((tabs.IsTabVisible(i) ? TRUE : FALSE) != bVisible) tabs.SetTabVisible(i, bVisible);
    }
}
