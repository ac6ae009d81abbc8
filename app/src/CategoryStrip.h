// The category strips of the library and installed-software pages page through their tabs
// eleven at a time. Only the tabs of the shown page are visible: the tabs of later pages would
// otherwise run on past the strip's end, under its page buttons.
#pragma once

class CDuiTabCtrl;

namespace CategoryStrip {

constexpr int kTabsPerPage = 11;

// Shows the tabs nFirst to nFirst + 10 and hides every other one.
void ShowPage(CDuiTabCtrl& tabs, int nFirst);

}  // namespace CategoryStrip
