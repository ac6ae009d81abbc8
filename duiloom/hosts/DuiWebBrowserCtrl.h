// CDuiWebBrowserCtrl ("webbrowser"): the system's web browser object in a dialog. It navigates
// to its "url" and, with "duimsg" = "invoke", hands every browser event to its handler as
// event code = the event's dispatch id, wParam = the DISPPARAMS and lParam = the result VARIANT.
#pragma once

// winsock2.h before windows.h: MFC's headers and Poco's include it after this one.
#include <winsock2.h>
#include <exdisp.h>

#include "DuiActiveX.h"

class CDuiWebBrowserCtrl : public CDuiActiveX {
public:
    CDuiWebBrowserCtrl(HWND hWnd, CDuiObject* pParent);

    static LPCTSTR GetControlTag();
    static CControlBase* CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent);

    BOOL IsClass(LPCTSTR lpszTag) const override;  // "webbrowser", "activex"
    LPCTSTR GetClassTag() const override;
    LPCTSTR GetBaseClassTag() const override;  // "activex"
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;
    // "invoke" turns event forwarding on.
    BOOL EnableDuiMsg(const CString& strItem) override;

    void SetDefaultClsid() override;
    void CreateSite() override;
    void OnControlActivated() override;
    // Navigate; -1 without a browser.
    HRESULT OpenUrl(const CString& strUrl) override;

    // The browser's IWebBrowser2 (the caller releases it), or null.
    IWebBrowser2* GetWebBrowser() const;
    HRESULT GoBack();
    HRESULT GoForward();
    HRESULT Refresh();
    HRESULT Stop();
    HRESULT IsBusy(bool& bBusy);
    CString GetLocationUrl();
    bool GetForwardEvents() const { return m_nForwardEvents != 0; }
    void ConnectBrowserEvents();

private:
    int m_nForwardEvents = 0;
};
