// What the test UI plug-in (plugin/PanelPlugin.cpp, built as PanelPlugin.dll) saw of its host
// and how it answers. The test program owns the record and exports "VxPanelPluginRecord" to
// hand it out; the DLL looks it up in the program on every call, so the record outlives the
// DLL being unloaded. Plain data only: it crosses the module boundary.
#pragma once

#include <windows.h>

struct IDuiHostWnd;

struct PanelPluginRecord {
    enum : int { kMaxCalls = 64, kMaxCallName = 24 };

    // ---- Set by the test ----
    BOOL bAnswer;  // what every BOOL hook answers
    LRESULT lMessageAnswer;  // what OnMessage answers
    POINT ptShift;  // AdjustMousePoint moves the point by it
    COLORREF crFill;  // DrawControl fills the last layout rectangle with it

    // ---- Seen by the plug-in ----
    int nCreated;  // objects made by CreateObject
    int nDestroyed;  // objects whose last reference went
    UINT nIDTemplate;  // Initialize's arguments
    HWND hDialog;
    wchar_t szPanelName[64];
    RECT rcInitialize;
    IDuiHostWnd* pHost;
    RECT rcLayout;  // the last LayoutInRect
    BOOL bVisible;  // the last SetVisibleState
    BOOL bDisabled;  // the last SetDisableState
    BOOL bFocus;  // the last OnFocusChange
    RECT rcDraw;  // the last DrawControl's update rectangle
    UINT uTimerID;  // the last OnTimer
    wchar_t szTimerName[16];
    UINT uMessageID;  // the last OnMessage
    UINT uMessage;
    WPARAM wParam;
    LPARAM lParam;
    UINT nFlags;  // the last mouse, wheel or key hook
    POINT ptMouse;
    BOOL bVertical;
    UINT nKey;
    UINT nRepeat;
    BOOL bCacheValid;  // the last SetCacheValid
    COLORREF crCacheBack;
    int nCalls;  // the hooks in the order they came
    wchar_t aszCalls[kMaxCalls][kMaxCallName];
};

// The program's export that hands the record out.
using PanelPluginRecordGetter = PanelPluginRecord* (*)();
constexpr char kPanelPluginRecordExport[] = "VxPanelPluginRecord";
