// CActiveXCtrl: the container a hosted ActiveX object sees. One reference-counted object
// answers the client-site, in-place-site (windowed and windowless), control-site,
// object-with-site, container and document-host interfaces for its owner CDuiActiveX. Once the
// owner lets go (CDuiActiveX::ReleaseControl clears the owner first), every operation that
// needs it answers E_UNEXPECTED, so an object that outlives its element gets errors, not
// crashes.
//
// The owner's native-window field only ever holds this site's own "ActiveXWnd" window; a
// windowless object draws, captures and invalidates through the dialog's window instead.
#pragma once

// winsock2.h before windows.h: MFC's headers and Poco's include it after this one.
#include <winsock2.h>
#include <ole2.h>
#include <ocidl.h>
#include <mshtmhst.h>

class CActiveXWnd;
class CDuiActiveX;

class CActiveXCtrl : public IOleClientSite,
                     public IOleInPlaceSiteWindowless,
                     public IOleControlSite,
                     public IObjectWithSite,
                     public IOleContainer,
                     public IDocHostUIHandler {
public:
    CActiveXCtrl();
    virtual ~CActiveXCtrl();
    CActiveXCtrl(const CActiveXCtrl&) = delete;
    CActiveXCtrl& operator=(const CActiveXCtrl&) = delete;

    void SetOwner(CDuiActiveX* pOwner) { m_pOwner = pOwner; }
    // The owner lets go and drops its reference. Until then the site outlives a count of zero:
    // an object that releases the site more often than it took it (Wine's media player does)
    // cannot free it under its element.
    void ReleaseByOwner();
    CDuiActiveX* GetOwner() const { return m_pOwner; }
    // Takes a reference of the view object (IViewObject, IViewObject2 or IViewObjectEx).
    void SetViewObject(IViewObject* pViewObject);
    IViewObject* GetViewObject() const { return m_pViewObject; }
    IOleInPlaceObject* GetInPlaceObject() const { return m_pInPlaceObject; }
    CActiveXWnd* GetActiveXWnd() const { return m_pWindow; }
    bool IsInPlaceActive() const { return m_bInPlaceActive != 0; }
    bool IsUIActive() const { return m_bUIActive != 0; }
    bool IsWindowless() const { return m_bWindowless != 0; }
    bool IsCaptured() const { return m_bCaptured != 0; }
    bool IsFocused() const { return m_bFocused != 0; }
    void SetFocused(bool bFocused) { m_bFocused = bFocused ? 1 : 0; }
    bool IsLocked() const { return m_bLocked != 0; }
    HACCEL GetAcceleratorTable() const { return m_hAccel; }
    ULONG GetRefCount() const { return m_nRefCount; }

    // Makes the "ActiveXWnd" child of the dialog's window (once) and records it in the owner.
    HRESULT CreateActiveXWnd();

    // ---- IUnknown -----------------------------------------------------------------------------
    STDMETHOD(QueryInterface)(REFIID riid, void** ppvObject) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;

    // ---- IOleClientSite -----------------------------------------------------------------------
    STDMETHOD(SaveObject)() override;
    STDMETHOD(GetMoniker)(DWORD dwAssign, DWORD dwWhichMoniker, IMoniker** ppmk) override;
    STDMETHOD(GetContainer)(IOleContainer** ppContainer) override;
    STDMETHOD(ShowObject)() override;
    STDMETHOD(OnShowWindow)(WINBOOL fShow) override;
    STDMETHOD(RequestNewObjectLayout)() override;

    // ---- IOleWindow, IOleInPlaceSite, IOleInPlaceSiteEx, IOleInPlaceSiteWindowless ------------
    STDMETHOD(GetWindow)(HWND* phwnd) override;
    STDMETHOD(ContextSensitiveHelp)(WINBOOL fEnterMode) override;
    STDMETHOD(CanInPlaceActivate)() override;
    STDMETHOD(OnInPlaceActivate)() override;
    STDMETHOD(OnUIActivate)() override;
    STDMETHOD(GetWindowContext)(IOleInPlaceFrame** ppFrame, IOleInPlaceUIWindow** ppDoc, LPRECT lprcPosRect,
                                LPRECT lprcClipRect, LPOLEINPLACEFRAMEINFO lpFrameInfo) override;
    STDMETHOD(Scroll)(SIZE scrollExtant) override;
    STDMETHOD(OnUIDeactivate)(WINBOOL fUndoable) override;
    STDMETHOD(OnInPlaceDeactivate)() override;
    STDMETHOD(DiscardUndoState)() override;
    STDMETHOD(DeactivateAndUndo)() override;
    STDMETHOD(OnPosRectChange)(LPCRECT lprcPosRect) override;
    STDMETHOD(OnInPlaceActivateEx)(WINBOOL* pfNoRedraw, DWORD dwFlags) override;
    STDMETHOD(OnInPlaceDeactivateEx)(WINBOOL fNoRedraw) override;
    STDMETHOD(RequestUIActivate)() override;
    STDMETHOD(CanWindowlessActivate)() override;
    STDMETHOD(GetCapture)() override;
    STDMETHOD(SetCapture)(WINBOOL fCapture) override;
    STDMETHOD(GetFocus)() override;
    STDMETHOD(SetFocus)(WINBOOL fFocus) override;
    STDMETHOD(GetDC)(LPCRECT pRect, DWORD grfFlags, HDC* phDC) override;
    STDMETHOD(ReleaseDC)(HDC hDC) override;
    STDMETHOD(InvalidateRect)(LPCRECT pRect, WINBOOL fErase) override;
    STDMETHOD(InvalidateRgn)(HRGN hRGN, WINBOOL fErase) override;
    STDMETHOD(ScrollRect)(INT dx, INT dy, LPCRECT pRectScroll, LPCRECT pRectClip) override;
    STDMETHOD(AdjustRect)(LPRECT prc) override;
    STDMETHOD(OnDefWindowMessage)(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* plResult) override;

    // ---- IOleControlSite ----------------------------------------------------------------------
    STDMETHOD(OnControlInfoChanged)() override;
    STDMETHOD(LockInPlaceActive)(WINBOOL fLock) override;
    STDMETHOD(GetExtendedControl)(IDispatch** ppDisp) override;
    STDMETHOD(TransformCoords)(POINTL* pPtlHimetric, POINTF* pPtfContainer, DWORD dwFlags) override;
    STDMETHOD(TranslateAccelerator)(MSG* pMsg, DWORD grfModifiers) override;
    STDMETHOD(OnFocus)(WINBOOL fGotFocus) override;
    STDMETHOD(ShowPropertyFrame)() override;

    // ---- IObjectWithSite ----------------------------------------------------------------------
    STDMETHOD(SetSite)(IUnknown* pUnkSite) override;
    STDMETHOD(GetSite)(REFIID riid, void** ppvSite) override;

    // ---- IOleContainer ------------------------------------------------------------------------
    STDMETHOD(ParseDisplayName)(IBindCtx* pbc, LPOLESTR pszDisplayName, ULONG* pchEaten, IMoniker** ppmkOut) override;
    STDMETHOD(EnumObjects)(DWORD grfFlags, IEnumUnknown** ppenum) override;
    STDMETHOD(LockContainer)(WINBOOL fLock) override;

    // ---- IDocHostUIHandler --------------------------------------------------------------------
    STDMETHOD(ShowContextMenu)(DWORD dwID, POINT* ppt, IUnknown* pcmdtReserved, IDispatch* pdispReserved) override;
    STDMETHOD(GetHostInfo)(DOCHOSTUIINFO* pInfo) override;
    STDMETHOD(ShowUI)(DWORD dwID, IOleInPlaceActiveObject* pActiveObject, IOleCommandTarget* pCommandTarget,
                      IOleInPlaceFrame* pFrame, IOleInPlaceUIWindow* pDoc) override;
    STDMETHOD(HideUI)() override;
    STDMETHOD(UpdateUI)() override;
    STDMETHOD(EnableModeless)(WINBOOL fEnable) override;
    STDMETHOD(OnDocWindowActivate)(WINBOOL fActivate) override;
    STDMETHOD(OnFrameWindowActivate)(WINBOOL fActivate) override;
    STDMETHOD(ResizeBorder)(LPCRECT prcBorder, IOleInPlaceUIWindow* pUIWindow, WINBOOL fRameWindow) override;
    STDMETHOD(TranslateAccelerator)(LPMSG lpMsg, const GUID* pguidCmdGroup, DWORD nCmdID) override;
    STDMETHOD(GetOptionKeyPath)(LPOLESTR* pchKey, DWORD dw) override;
    STDMETHOD(GetDropTarget)(IDropTarget* pDropTarget, IDropTarget** ppDropTarget) override;
    STDMETHOD(GetExternal)(IDispatch** ppDispatch) override;
    STDMETHOD(TranslateUrl)(DWORD dwTranslate, LPWSTR pchURLIn, LPWSTR* ppchURLOut) override;
    STDMETHOD(FilterDataObject)(IDataObject* pDO, IDataObject** ppDORet) override;

protected:
    // E_UNEXPECTED without an owner, S_FALSE while the owner is hidden, else S_OK.
    HRESULT OwnerState() const;
    // The window the object's drawing and input go through: the dialog's for a windowless
    // object, the "ActiveXWnd" window for a windowed one.
    HWND DrawingWindow() const;
    // The owner's rectangle (windowless) or (0, 0, width, height) (windowed).
    RECT ObjectRect() const;
    void DestroyActiveXWnd();

    ULONG m_nRefCount = 1;
    CDuiActiveX* m_pOwner = nullptr;  // not owned; cleared by the owner when it lets go
    CActiveXWnd* m_pWindow = nullptr;  // owned
    IUnknown* m_pUnkSite = nullptr;  // one reference
    IViewObject* m_pViewObject = nullptr;  // one reference
    IOleInPlaceObject* m_pInPlaceObject = nullptr;  // one reference; the windowless one for a windowless object
    HACCEL m_hAccel = nullptr;  // owned: the one table every GetWindowContext hands out
    BYTE m_bLocked = 0;
    BYTE m_bFocused = 0;
    BYTE m_bCaptured = 0;
    BYTE m_bUIActive = 0;
    BYTE m_bInPlaceActive = 0;
    BYTE m_bWindowless = 0;
};
