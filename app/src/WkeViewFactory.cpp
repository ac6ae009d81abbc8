/*
 * Gives the framework one record of three functions that name, create and shut down the web view;
 * a null or different tag creates nothing.
 */
#include "WkeViewFactory.h"

#include <cwchar>

#include "DuiWkeView.h"
#include "wke.h"

LPCTSTR GetWkeViewControlName() { return L"wkeview"; }

CControlBase* CreateWkeViewControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    if (lpszTag == nullptr || wcscmp(lpszTag, L"wkeview") != 0) return nullptr;
    return new CDuiWkeView(hWnd, pParent);
}

DuiControlFactory* NewWkeViewFactory()
{
    return new DuiControlFactory{&GetWkeViewControlName, &CreateWkeViewControl, &wkeShutdown};
}
