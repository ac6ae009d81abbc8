// CDuiMyGridCtrl ("mygridctrl"): the grid under a tag of its own, for skins that tell the two
// apart; everything else is the grid's.
#pragma once

#include "DuiGridCtrl.h"

class CDuiMyGridCtrl : public CDuiGridCtrl {
public:
    CDuiMyGridCtrl(HWND hWnd, CDuiObject* pParent);
    ~CDuiMyGridCtrl() override;

    static LPCTSTR GetControlTag();
    static CControlBase* CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent);

    BOOL IsClass(LPCTSTR lpszTag) const override;  // "mygridctrl", then the grid's tags
    LPCTSTR GetClassTag() const override;
    LPCTSTR GetBaseClassTag() const override;  // "gridctrl"
};
