// CDuiScrollHorizontal ("scrollh"): the horizontal scroll bar, with its left and right arrows (ids 3
// and 4) and their images "leftimg" and "rightimg" (see CDuiScrollBar).
#pragma once

#include "DuiScrollBar.h"

class CDuiScrollHorizontal : public CDuiScrollBar {
public:
    // The factory's constructor.
    CDuiScrollHorizontal(HWND hWnd, CDuiObject* pParent);
    // For bars made in code by containers; the arrows sit at the bar's two ends.
    CDuiScrollHorizontal(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, BOOL bIsVisible = TRUE);

    static LPCTSTR GetControlTag();
    static CControlBase* CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent);
};
