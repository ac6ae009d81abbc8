// The control factory record of the web view: the framework makes a CDuiWkeView for every
// "wkeview" element and shuts wke.dll down with the framework.
#pragma once

#include "DuiSystem.h"

LPCTSTR GetWkeViewControlName();
CControlBase* CreateWkeViewControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent);
DuiControlFactory* NewWkeViewFactory();  // the framework owns it once added
