// The category strips of the library and installed-software pages page through their tabs
// eleven at a time. Only the tabs of the shown page are visible: the tabs of later pages would
// otherwise run on past the strip's end, under its page buttons.
#pragma once

#include <afxwin.h>

class CDuiHandler;
class CDuiTabCtrl;

namespace CategoryStrip {

constexpr int kTabsPerPage = 11;

// Shows the tabs nFirst to nFirst + 10 and hides every other one.
void ShowPage(CDuiTabCtrl& tabs, int nFirst);
// The first visible tab; 0 when none is.
int FirstShownTab(const CDuiTabCtrl& tabs);
// A press on a page button of the strip lpszTabs of the page: "button.pagedown" (bDown) or
// "button.pageup". It enables the other button, disables itself when the move reaches the last
// (first) page, and shows the next (previous) page when there is one; with bSelectShown the
// first tab shown is selected then. FALSE when the strip or a button is missing.
BOOL TurnPage(CDuiHandler& page, const wchar_t* lpszTabs, BOOL bDown, BOOL bSelectShown);

}  // namespace CategoryStrip
