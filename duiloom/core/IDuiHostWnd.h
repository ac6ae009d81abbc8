// IDuiHostWnd: what a UI plug-in (and a control living in a plug-in's panel without a dialog
// above it) may call back into the host. COM layout: the order of the operations is fixed
// because plug-in DLLs call them by slot. A panel implements it; the control base only calls it.
#pragma once

#include <afxwin.h>

#include <unknwn.h>

struct IDuiHostWnd : public IUnknown {
    virtual CString STDMETHODCALLTYPE GetAppName() = 0;
    virtual CString STDMETHODCALLTYPE GetAppPath() = 0;  // ends with a backslash
    virtual CString STDMETHODCALLTYPE GetAppVersion() = 0;
    virtual int STDMETHODCALLTYPE GetLanguageId() = 0;
    virtual CString STDMETHODCALLTYPE GetRegistryKey() = 0;
    virtual CString STDMETHODCALLTYPE GetCopyright() = 0;
    virtual CString STDMETHODCALLTYPE GetHomeUrl() = 0;
    virtual CString STDMETHODCALLTYPE GetDownloadUrl() = 0;
    // Slots kept for the layout; the host answers 0.
    virtual int STDMETHODCALLTYPE ReservedOp1(UINT uValue1, UINT uValue2) = 0;
    virtual int STDMETHODCALLTYPE ReservedOp2(UINT uValue1, UINT uValue2) = 0;
    virtual int STDMETHODCALLTYPE ReservedOp3(UINT uValue1, UINT uValue2, UINT uValue3, UINT uValue4) = 0;
    virtual int STDMETHODCALLTYPE ReservedOp4(UINT uValue1, UINT uValue2, UINT uValue3) = 0;
    virtual UINT STDMETHODCALLTYPE GetAppId() = 0;
    virtual BOOL STDMETHODCALLTYPE GetWindowBackground(int* pType, int* pResourceId, COLORREF* pColor,
                                                       CString* pFile) = 0;
    virtual BOOL STDMETHODCALLTYPE SetWindowBackground(int nType, int nResourceId, COLORREF color, LPCTSTR lpszFile) = 0;
    virtual void STDMETHODCALLTYPE ClientToScreen(POINT* pPoint) = 0;
    virtual HWND STDMETHODCALLTYPE GetHostHWnd() = 0;
    virtual void STDMETHODCALLTYPE ShowTooltip(UINT uControlId, LPCTSTR lpszText, RECT rc, int nMaxWidth) = 0;
    virtual void STDMETHODCALLTYPE HideTooltip() = 0;
    virtual void STDMETHODCALLTYPE SetTooltipOwnerId(UINT uId) = 0;
    virtual UINT STDMETHODCALLTYPE GetTooltipOwnerId() = 0;
};
