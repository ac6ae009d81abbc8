// CDuiWkeView ("wkeview"): a web page inside a dialog. The page is run and drawn by wke.dll;
// the control owns one wke view and a real child window over its rectangle, copies the view's
// pixels into that window through CRenderGDI, turns the window's messages into calls on the
// view, and tells its handler when the page's title (DUIMSG_WEBNOTIFY, 101) or URL (100)
// changes. The application adds the "wkeview" factory record itself, with wkeShutdown as its
// shutdown callback.
#pragma once

#include <afxwin.h>

#include <vector>

#include "ControlBase.h"
#include "KeyInput.h"
#include "RenderGDI.h"
#include "wke.h"

class CDuiWkeView;

// The web view that receives every mouse-wheel message of any web view window; null: none.
// Written by the application, read by the view window procedure.
extern CDuiWkeView* WheelTargetWebView;

// Starts wke.dll once for the process (every view's construction asks first); answers TRUE
// for the call that started it.
BOOL InitWkeOnce();

class CDuiWkeView : public CControlBase, public _wkeBufHandler {
public:
    CDuiWkeView(HWND hWnd, CDuiObject* pParent);
    ~CDuiWkeView() override;

    // ---- CDuiObject ---------------------------------------------------------------------------
    BOOL IsClass(LPCTSTR lpszTag) const override;  // "wkeview", exact
    LPCTSTR GetClassTag() const override;
    LPCTSTR GetBaseClassTag() const override;  // null
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;

    // ---- CControlBase -------------------------------------------------------------------------
    // Marks the whole page for repainting and renders it; the DC is not used: the renderer
    // draws into the view window.
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    // Creates the view at the first layout, then keeps the window over the rectangle.
    void LayoutInRect(CRect rc) override;
    void ShowNativeWindow(BOOL bShow) override;
    // Enter and Esc reach a focused view here only: the dialog swallows them before the window.
    BOOL OnKeyDown(UINT nChar, UINT nRepCnt, UINT nModifier) override;
    // Renders a visible view on the dialog's 30 ms tick.
    BOOL OnTimerTick() override;

    // ---- Own operations -----------------------------------------------------------------------
    virtual BOOL IsViewWindowVisible();
    // With a view: load and render; without one nothing happens and nothing is kept.
    virtual void LoadUrl(CString strUrl);
    virtual void LoadHtml(CString strHtml);
    virtual void LoadFile(CString strFile);
    virtual void StopLoading();
    virtual bool CanGoBack();
    virtual bool GoBack();
    virtual bool CanGoForward();
    virtual bool GoForward();
    virtual LRESULT HandleViewMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

    // _wkeBufHandler: the view's pixels changed in (x, y, cx, cy) of the view.
    void onBufUpdated(const HDC hdc, int x, int y, int cx, int cy) override;
    void OnViewBufferUpdated(HDC hdc, int x, int y, int cx, int cy);

    wkeWebView* GetWebView() const { return m_pWebView; }
    BOOL IsCreated() const { return m_bCreated; }
    CString GetUrl() const { return m_strUrl; }
    void SetUrl(const CString& strUrl) { m_strUrl = strUrl; }
    CString GetTitle();
    BOOL GetDelayCreate() const { return m_bDelayCreate; }
    const wkeClientHandler* GetClientHandler() const { return &m_clientHandler; }
    // Makes this control, or nobody, the focus control of its dialog.
    void SetDialogFocus(BOOL bFocus);

    // Factory record parts for the application's "wkeview" record.
    static LPCTSTR GetControlTag();
    static CControlBase* CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent);

    // The Chinese (PRC) input-method test; replaceable so tests can stand for an input
    // method that the system does not have.
    using InputMethodTest = DuiLoom::InputMethodTest;
    static InputMethodTest SetChineseInputTest(InputMethodTest pfnTest);
    static BOOL IsChineseInputActive();

    static const std::vector<CDuiWkeView*>& GetAllViews() { return s_views; }

private:
    bool CreateWebView();
    static BOOL RegisterViewWindowClass();
    void ReleaseViewWindow(BOOL bDestroy);
    void DetachWebView();
    void Render();
    LRESULT TranslateViewKeyDown(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    void ImeStartComposition(HWND hWnd);
    LRESULT ForwardMouse(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT ForwardWheel(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT PaintWindow(HWND hWnd);
    BOOL IsFocusControl() const;

    HRESULT SetDelayCreateAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetUrlAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetTransparentAttribute(const CString& strValue, BOOL bLoading);

    static LRESULT CALLBACK ViewWindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    static CDuiWkeView* FindByClientHandler(const wkeClientHandler* pHandler);
    static void WKE_CALL OnViewTitleChanged(const wkeClientHandler* pHandler, const wkeString title);
    static void WKE_CALL OnViewUrlChanged(const wkeClientHandler* pHandler, const wkeString url);

    BYTE m_bCreated = 0;
    BYTE m_bCreating = 0;
    BYTE m_bDelayCreate = 0;  // "delaycreate"
    BYTE m_bTransparent = 0;  // "transparent", handed to the view at creation
    wkeWebView* m_pWebView = nullptr;  // not owned: views live until wkeShutdown
    wkeClientHandler m_clientHandler{};  // given to the view by address
    CRenderGDI m_render;
    CString m_strUrl;  // "url", replaced by every URL notification

    static std::vector<CDuiWkeView*> s_views;  // not owned: every web view, in construction order
};
