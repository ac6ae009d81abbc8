/*
 * Starts on page 1 with the three web page flags at 0.
 */
#include "AppGlobals.h"

int CurrentMainPage = 1;
int TreasuryWebPageOpen = 0;
int UpdateWebPageOpen = 0;
int SearchWebPageOpen = 0;
