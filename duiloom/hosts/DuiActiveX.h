// CDuiActiveX ("activex"): one COM ActiveX object inside a dialog. The element creates the
// object from its CLSID (through a module's own class factory, "modulename", or through COM),
// gives it a site (CActiveXCtrl) that answers the container interfaces, activates it in place
// in a child window ("ActiveXWnd") or windowless, keeps its extent and position in step with
// the control's rectangle and draws a windowless object into the dialog's paint. The web
// browser, Flash and media player elements build on it.
#pragma once

#include <afxwin.h>

#include <ole2.h>
#include <ocidl.h>

#include "ControlBase.h"

class CActiveXCtrl;

class CDuiActiveX : public CControlBase {
public:
    CDuiActiveX(HWND hWnd, CDuiObject* pParent);
    ~CDuiActiveX() override;

    static LPCTSTR GetControlTag();
    static CControlBase* CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent);

    // ---- CDuiObject ---------------------------------------------------------------------------
    BOOL IsClass(LPCTSTR lpszTag) const override;  // "activex"
    LPCTSTR GetClassTag() const override;
    LPCTSTR GetBaseClassTag() const override;  // null
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;

    // ---- CControlBase -------------------------------------------------------------------------
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    void LayoutInRect(CRect rc) override;
    void ShowNativeWindow(BOOL bShow) override;

    // ---- Own operations -----------------------------------------------------------------------
    virtual void SetDefaultClsid() {}
    virtual void AttachControl(IUnknown* pUnknown) { (void)pUnknown; }
    virtual void CreateSite();
    virtual void OnControlActivated() {}
    virtual HRESULT OpenUrl(const CString& strUrl);

    bool CreateControl();
    void ReleaseControl();
    HRESULT GetControl(REFIID riid, void** ppvObject) const;
    bool SetClsid(REFCLSID clsid);
    bool SetClsidFromText(const CString& strClsid);
    HRESULT SetClsidAttribute(const CString& strValue, BOOL bLoading);
    void SetDelayCreate(bool bDelayCreate);
    void SetModuleName(const CString& strModule) { m_strModuleName = strModule; }
    LRESULT HandleWindowlessMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);

    // "skin:" names go through the skin's image table, file names into the skin folder; URLs
    // and drive paths (texts with a colon) stay as they are.
    static CString ResolveContentPath(const CString& strText);
    // The registry form of a CLSID: "{" + hyphenated hexadecimal + "}".
    static CString ClsidText(REFCLSID clsid);

    const CLSID& GetClsid() const { return m_clsid; }
    const CString& GetModuleName() const { return m_strModuleName; }
    const CString& GetUrl() const { return m_strUrl; }
    bool IsCreated() const { return m_bCreated != 0; }
    bool GetDelayCreate() const { return m_bDelayCreate != 0; }
    bool GetShowContextMenu() const { return m_bShowContextMenu != 0; }
    bool GetShowScroll() const { return m_bShowScroll != 0; }
    IOleObject* GetOleObject() const { return m_pOleObject; }
    CActiveXCtrl* GetSite() const { return m_pSite; }
    IConnectionPoint* GetConnectionPoint() const { return m_pConnectionPoint; }
    // The site records its "ActiveXWnd" window here, and null once it is gone.
    void SetActiveXWindow(HWND hWnd) { m_hNativeWnd = hWnd; }

protected:
    // The connection the web browser element advises its events on (one reference).
    void SetConnection(IConnectionPoint* pConnectionPoint, DWORD dwCookie);
    void SetUrl(const CString& strUrl) { m_strUrl = strUrl; }

    CLSID m_clsid = GUID_NULL;
    CString m_strModuleName;  // "modulename"
    CString m_strUrl;  // "url"
    BYTE m_bCreated = 0;
    BYTE m_bDelayCreate = 0;
    BYTE m_bShowContextMenu = 1;
    BYTE m_bShowScroll = 1;
    IOleObject* m_pOleObject = nullptr;  // one reference
    IConnectionPoint* m_pConnectionPoint = nullptr;  // one reference
    DWORD m_dwCookie = 0;
    CActiveXCtrl* m_pSite = nullptr;  // one reference

private:
    IUnknown* CreateFromModule();
    IUnknown* CreateThroughCom();
    bool ActivateObject(IUnknown* pUnknown);
    void PlaceObject();

    HRESULT SetModuleNameAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetUrlAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetDelayCreateAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetShowContextMenuAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetShowScrollAttribute(const CString& strValue, BOOL bLoading);
};
