// Process-wide page state shared by the main window and the pages.
#pragma once

// The page shown by the main tab strip: 1 home, 2 library, 3 installed, 4 updates,
// 5 downloads, 6 search. Only the main tab switch writes it.
extern int CurrentMainPage;
// 1 while the library, updates or search page shows a software's web page instead of its list.
extern int TreasuryWebPageOpen;
extern int UpdateWebPageOpen;
extern int SearchWebPageOpen;
