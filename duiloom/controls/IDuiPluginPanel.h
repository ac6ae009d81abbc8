// IDuiPluginPanel: the object a UI plug-in DLL creates through its "CreateObject" export for a
// panel ("div" with a "plugin" attribute). The panel hands it its drawing, layout, states,
// input, timer ticks and unhandled events. COM layout: plug-ins are built apart from the
// program and are called by slot, so the order of the operations is fixed.
#pragma once

#include <afxwin.h>

#include <unknwn.h>

#include "IDuiHostWnd.h"

struct IDuiPluginPanel : public IUnknown {
    // A slot kept for the layout; the host never calls it.
    virtual HRESULT STDMETHODCALLTYPE Reserved() = 0;
    // Once, right after the object was created. pHost is not counted for the plug-in.
    virtual BOOL STDMETHODCALLTYPE Initialize(UINT nIDTemplate, HWND hDialog, LPCTSTR lpszPanelName, RECT rcPanel,
                                              IDuiHostWnd* pHost) = 0;
    virtual void STDMETHODCALLTYPE LayoutInRect(RECT rc) = 0;
    virtual void STDMETHODCALLTYPE SetVisibleState(BOOL bVisible) = 0;
    virtual void STDMETHODCALLTYPE SetDisableState(BOOL bDisabled) = 0;
    virtual BOOL STDMETHODCALLTYPE OnFocusChange(BOOL bFocus) = 0;
    // The panel's own drawing; its children are drawn after it.
    virtual void STDMETHODCALLTYPE DrawControl(CDC& dc, RECT rcUpdate) = 0;
    virtual BOOL STDMETHODCALLTYPE OnTimer(UINT uTimerID, LPCTSTR lpszTimerName) = 0;
    // Events whose id is none of the panel's children's ids.
    virtual LRESULT STDMETHODCALLTYPE OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) = 0;
    // Replaces the panel's scroll conversion of mouse points (window coordinates, in/out).
    virtual BOOL STDMETHODCALLTYPE AdjustMousePoint(POINT* pPoint) = 0;
    virtual BOOL STDMETHODCALLTYPE AcceptsMouse(UINT nFlags, POINT point) = 0;
    // TRUE asks for a repaint.
    virtual BOOL STDMETHODCALLTYPE OnMouseMove(UINT nFlags, POINT point) = 0;
    virtual BOOL STDMETHODCALLTYPE OnLButtonDown(UINT nFlags, POINT point) = 0;
    virtual BOOL STDMETHODCALLTYPE OnLButtonUp(UINT nFlags, POINT point) = 0;
    // nFlags 1: wheel down, 0: up. The answer is not used; the panel scrolls itself after it.
    virtual BOOL STDMETHODCALLTYPE OnScroll(BOOL bVertical, UINT nFlags, POINT point) = 0;
    virtual BOOL STDMETHODCALLTYPE OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) = 0;
    virtual BOOL STDMETHODCALLTYPE OnLButtonDblClk(UINT nFlags, POINT point) = 0;
    virtual void STDMETHODCALLTYPE SetCacheValid(BOOL bValid, COLORREF crBack) = 0;
    virtual BOOL STDMETHODCALLTYPE OnRButtonDown(UINT nFlags, POINT point) = 0;
    virtual BOOL STDMETHODCALLTYPE OnRButtonUp(UINT nFlags, POINT point) = 0;
    virtual BOOL STDMETHODCALLTYPE OnRButtonDblClk(UINT nFlags, POINT point) = 0;
};

// The object type a panel asks its plug-in DLL for.
constexpr wchar_t DUI_PLUGIN_PANEL_TYPE[] = L"IDuiPluginPanel";

// The DLL's export "CreateObject" (C calling convention): an object of the named type, or null.
// pnResult points to an int that is 0 on entry; the plug-in may write it, the host never reads it.
using DuiPluginCreateObject = LPVOID(__cdecl*)(LPCTSTR lpszObjectType, int* pnResult, int nReserved);
