// CDuiScrollVertical ("scrollv"): the vertical scroll bar, with its up and down arrows (ids 1 and 2)
// and their images "upimg" and "downimg" (see CDuiScrollBar).
#pragma once

#include "DuiScrollBar.h"

class CDuiScrollVertical : public CDuiScrollBar {
public:
    // The factory's constructor.
    CDuiScrollVertical(HWND hWnd, CDuiObject* pParent);
    // For bars made in code by containers; the arrows sit at the bar's two ends.
    CDuiScrollVertical(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, BOOL bIsVisible = TRUE);

    static LPCTSTR GetControlTag();
    static CControlBase* CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent);
};
