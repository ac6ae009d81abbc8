// Event codes: the uMsg a control reports to its parent (CDuiObject::OnChildMessage), that
// CControlBase::OnMessage routes and that handlers receive in CDuiHandler::OnDuiMessage.
#pragma once

#include <windows.h>

enum : UINT {
    DUIMSG_PRESS = 1,  // a button pressed; first half of a shortcut key
    DUIMSG_CLICK = 2,  // a button released inside after a press; second half of a shortcut; actions run on it
    DUIMSG_LDBLCLK = 3,
    DUIMSG_CHECKCHANGE = 4,
    DUIMSG_VALUECHANGE = 5,  // wParam: the new position or value
    DUIMSG_TABBUTTON = 6,  // wParam: the tab index
    DUIMSG_MOUSEMOVE = 7,
    DUIMSG_MOUSELEAVE = 8,  // once after DUIMSG_MOUSEMOVE
    DUIMSG_LDOWN = 9,
    DUIMSG_LUP = 10,  // reported inside or not
    DUIMSG_RDOWN = 11,
    DUIMSG_RUP = 12,  // reported inside or not
    DUIMSG_KEYDOWN = 13,  // wParam: key code, lParam: modifier code
    DUIMSG_WEBNOTIFY = 14,
    DUIMSG_RDBLCLK = 15,
};

// Window messages of the framework's own windows that controls post or send.
enum : UINT {
    WM_DUI_END_DIALOG = WM_USER + 5,  // wParam: 1 OK, 2 Cancel, else the end code
    WM_DUI_MENU_CLOSED = WM_USER + 20,  // the close message every menu sends its owner
};
