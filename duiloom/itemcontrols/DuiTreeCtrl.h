// CDuiTreeCtrl ("treectrl"): the framework's general tree. Every row is "row-height" high, the
// toggle shows whenever there is a toggle picture, the hot row and the nodes' back colours are
// filled, and a check toggles only its own node. No program code calls it; skins get it through
// the factory.
#pragma once

#include "DuiTreeCtrlBase.h"

class CDuiTreeCtrl : public CDuiTreeCtrlBase<TreeTraits> {
public:
    CDuiTreeCtrl(HWND hWnd, CDuiObject* pParent);
    ~CDuiTreeCtrl() override;

    static LPCTSTR GetControlTag();
    static CControlBase* CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent);

};
