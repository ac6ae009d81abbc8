/*
 * Pages through a tab strip by hiding and showing its tabs. No page number is stored: the first
 * visible tab is the position, read anew at each press. TurnPage finds the controls, PageDown or
 * PageUp sets the buttons and moves by eleven tabs, and ShowPage applies the move.
 */
#include "CategoryStrip.h"

#include <optional>

#include "DuiHandler.h"
#include "DuiTabCtrl.h"

namespace {

using CategoryStrip::kTabsPerPage;

// Each answers the first tab of the page it showed, none when it stayed.
std::optional<int> PageDown(CDuiTabCtrl& tabs, CControlBase& pageUp, CControlBase& pageDown)
{
    pageUp.SetDisable(FALSE);
    const int nFirst = CategoryStrip::FirstShownTab(tabs);
    const int nRemaining = tabs.GetTabCount() - nFirst;
    // With 30 tabs, the first press sees 30 left and moves to tab 11 with the button still
    // enabled. The second sees 19, fewer than 22, so it disables the button and moves to tab 22,
    // the last page.
    if (nRemaining < 2 * kTabsPerPage) pageDown.SetDisable(TRUE);
    if (nRemaining <= kTabsPerPage) return std::nullopt;
    CategoryStrip::ShowPage(tabs, nFirst + kTabsPerPage);
    return nFirst + kTabsPerPage;
}

std::optional<int> PageUp(CDuiTabCtrl& tabs, CControlBase& pageUp, CControlBase& pageDown)
{
    pageDown.SetDisable(FALSE);
    const int nFirst = CategoryStrip::FirstShownTab(tabs);
    // From tab 11 the move ends at tab 0, with nothing before it.
    if (nFirst == kTabsPerPage) pageUp.SetDisable(TRUE);
    if (nFirst <= 0) return std::nullopt;
    CategoryStrip::ShowPage(tabs, nFirst - kTabsPerPage);
    return nFirst - kTabsPerPage;
}

}  // namespace

void CategoryStrip::ShowPage(CDuiTabCtrl& tabs, int nFirst)
{
    for (int i = 0; i < tabs.GetTabCount(); ++i) {
        const BOOL bVisible = i >= nFirst && i < nFirst + kTabsPerPage ? TRUE : FALSE;
        // Each change lays the strip out again: only real changes are made.
        if ((tabs.IsTabVisible(i) ? TRUE : FALSE) != bVisible) tabs.SetTabVisible(i, bVisible);
    }
}

int CategoryStrip::FirstShownTab(const CDuiTabCtrl& tabs)
{
    for (int i = 0; i < tabs.GetTabCount(); ++i)
        if (tabs.IsTabVisible(i)) return i;
    return 0;
}

BOOL CategoryStrip::TurnPage(CDuiHandler& page, const wchar_t* lpszTabs, BOOL bDown, BOOL bSelectShown)
{
    auto* pTabs = dynamic_cast<CDuiTabCtrl*>(page.GetControl(CString(lpszTabs)));
    CControlBase* pPageUp = page.GetControl(CString(L"button.pageup"));
    CControlBase* pPageDown = page.GetControl(CString(L"button.pagedown"));
    // Checked before any change, so an incomplete page keeps its buttons and tabs as they are.
    if (pTabs == nullptr || pPageUp == nullptr || pPageDown == nullptr) return FALSE;
    const std::optional<int> nShown =
        bDown ? PageDown(*pTabs, *pPageUp, *pPageDown) : PageUp(*pTabs, *pPageUp, *pPageDown);
    // A press that moved nothing leaves the user's selected tab alone.
    if (nShown && bSelectShown) pTabs->SelectTab(*nShown);
    return TRUE;
}
