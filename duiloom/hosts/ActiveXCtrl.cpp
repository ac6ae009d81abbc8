/*
 * Gives a hosted ActiveX object its container. The object obtains each site interface through
 * QueryInterface, and nearly all answers draw on the owner element: its rectangle, its visibility,
 * its dialog window and its OLE object. Activation picks windowed or windowless mode, and that
 * choice then steers which window and which coordinates drawing, capture and invalidation use.
 * Deactivation drops the in-place pointer and the child window, which a later activation makes
 * again. Lifetime hangs on two things together, the reference count and the owner pointer: the
 * site deletes itself only when the count is zero and the owner is gone.
 */
#include "ActiveXCtrl.h"

#include <new>

#include "ActiveXEnum.h"
#include "ActiveXFrameWnd.h"
#include "ActiveXWnd.h"
#include "DuiActiveX.h"
#include "IDuiDialogWindow.h"

CActiveXCtrl::CActiveXCtrl() = default;

CActiveXCtrl::~CActiveXCtrl()
{
    // Goes first, while the other members are still valid. When Release or ReleaseByOwner deletes
    // the site, the owner is already null, so the part that updates the owner's record is skipped.
    DestroyActiveXWnd();
    if (m_pUnkSite != nullptr) m_pUnkSite->Release();
    if (m_pViewObject != nullptr) m_pViewObject->Release();
    if (m_pInPlaceObject != nullptr) m_pInPlaceObject->Release();
    if (m_hAccel != nullptr) ::DestroyAcceleratorTable(m_hAccel);
}

void CActiveXCtrl::SetViewObject(IViewObject* pViewObject)
{
    // AddRef comes before Release so that passing the pointer already held cannot drop its count
    // to zero in between. Null just gives up the current reference.
    if (pViewObject != nullptr) pViewObject->AddRef();
    if (m_pViewObject != nullptr) m_pViewObject->Release();
    m_pViewObject = pViewObject;
}

// The window goes, and so does the owner's record of it: nobody may show or hide a stale handle.
void CActiveXCtrl::DestroyActiveXWnd()
{
    if (m_pWindow == nullptr) return;
    // The member is cleared before the teardown starts, so a nested call arriving while the window
    // is being destroyed finds null and returns instead of deleting twice.
    CActiveXWnd* pWindow = m_pWindow;
    m_pWindow = nullptr;
    // The owner's record is cleared only if it still names this window, and the handles are
    // compared before DestroyWnd, while the window still exists.
    if (m_pOwner != nullptr && m_pOwner->GetNativeHWnd() == pWindow->GetHWnd()) m_pOwner->SetActiveXWindow(nullptr);
    // The link back to the site is cut before the window is destroyed and its wrapper deleted.
    pWindow->SetSite(nullptr);
    pWindow->DestroyWnd();
    delete pWindow;
}

HRESULT CActiveXCtrl::CreateActiveXWnd()
{
    // Both GetWindow and activation come here, in either order, so a second call has to be a
    // harmless success that keeps the existing window.
    if (m_pWindow != nullptr) return S_OK;
    if (m_pOwner == nullptr) return E_UNEXPECTED;
    m_pWindow = new (std::nothrow) CActiveXWnd;
    if (m_pWindow == nullptr) return E_OUTOFMEMORY;
    // S_OK only says that the wrapper object exists; whoever needs the handle reads it back from
    // the owner, as GetWindow does.
    m_pOwner->SetActiveXWindow(m_pWindow->Init(this, m_pOwner->GetHostHWnd()));
    return S_OK;
}

// Callers compare the result with S_OK instead of using FAILED, because S_FALSE for a hidden owner
// must also end the call and is passed on to the object as it is.
HRESULT CActiveXCtrl::OwnerState() const
{
    if (m_pOwner == nullptr) return E_UNEXPECTED;
    return m_pOwner->IsControlVisible() ? S_OK : S_FALSE;
}

// The answer may be null: without an owner, or for a windowed object whose window isn't there yet
// or is already destroyed. The windowless flag starts at 0, so before activation the object counts
// as windowed.
HWND CActiveXCtrl::DrawingWindow() const
{
    if (m_pOwner == nullptr) return nullptr;
    return m_bWindowless ? m_pOwner->GetHostHWnd() : m_pOwner->GetNativeHWnd();
}

// Reads the owner without a check, so callers must have made sure there is one. For an owner at
// (10, 20, 110, 70), a windowless object gets exactly that, since it shares the dialog's window; a
// windowed one gets (0, 0, 100, 50), relative to its own window.
RECT CActiveXCtrl::ObjectRect() const
{
    const CRect rc = m_pOwner->GetRect();
    if (m_bWindowless) return rc;
    return RECT{0, 0, rc.Width(), rc.Height()};
}

// ---- IUnknown -------------------------------------------------------------------------------

STDMETHODIMP CActiveXCtrl::QueryInterface(REFIID riid, void** ppvObject)
{
    if (ppvObject == nullptr) return E_POINTER;
    *ppvObject = nullptr;
    // Several bases bring their own IUnknown, so one of them has to be chosen, and it must be the
    // same one each time: COM compares IUnknown pointers to tell whether two interfaces belong to
    // one object. The older in-place interfaces are bases of the windowless one and share its
    // pointer.
    if (riid == IID_IUnknown || riid == IID_IOleInPlaceSiteWindowless || riid == IID_IOleInPlaceSiteEx ||
        riid == IID_IOleInPlaceSite || riid == IID_IOleWindow) {
        *ppvObject = static_cast<IOleInPlaceSiteWindowless*>(this);
    } else if (riid == IID_IOleClientSite) {
        *ppvObject = static_cast<IOleClientSite*>(this);
    } else if (riid == IID_IOleControlSite) {
        *ppvObject = static_cast<IOleControlSite*>(this);
    } else if (riid == IID_IObjectWithSite) {
        *ppvObject = static_cast<IObjectWithSite*>(this);
    } else if (riid == IID_IOleContainer) {
        *ppvObject = static_cast<IOleContainer*>(this);
    } else if (riid == __uuidof(IDocHostUIHandler)) {
        *ppvObject = static_cast<IDocHostUIHandler*>(this);
    } else {
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

// The count is a plain integer without interlocked access, so AddRef and Release have to be called
// on one thread.
STDMETHODIMP_(ULONG) CActiveXCtrl::AddRef() { return ++m_nRefCount; }

STDMETHODIMP_(ULONG) CActiveXCtrl::Release()
{
    if (m_nRefCount == 0) return 0;  // released more often than referenced, while the owner holds it
    // The new count is kept in a local because the member is gone once the object has deleted
    // itself.
    const ULONG nCount = --m_nRefCount;
    if (nCount == 0 && m_pOwner == nullptr) delete this;
    return nCount;
}

void CActiveXCtrl::ReleaseByOwner()
{
    // Cleared first, since Release deletes only without an owner. With a count of 1, Release
    // brings it to 0 and deletes the site; with 3 it leaves 2, and the object's last Release
    // deletes it later. A count already at 0 must be deleted here directly, because Release
    // returns early on zero. The caller must not use the site afterwards.
    m_pOwner = nullptr;
    if (m_nRefCount == 0) delete this;
    else Release();
}

// ---- IOleClientSite -------------------------------------------------------------------------

STDMETHODIMP CActiveXCtrl::SaveObject() { return E_NOTIMPL; }

STDMETHODIMP CActiveXCtrl::GetMoniker(DWORD, DWORD, IMoniker** ppmk)
{
    if (ppmk != nullptr) *ppmk = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP CActiveXCtrl::GetContainer(IOleContainer** ppContainer)
{
    if (ppContainer == nullptr) return E_POINTER;
    *ppContainer = nullptr;
    // Starts as a failure so that the fallback below also runs when no outer site was set. An
    // outer site's container is preferred; otherwise this object serves as the container itself.
    // Either way the caller receives a reference to release.
    HRESULT hr = E_NOTIMPL;
    if (m_pUnkSite != nullptr) hr = m_pUnkSite->QueryInterface(IID_IOleContainer, reinterpret_cast<void**>(ppContainer));
    if (FAILED(hr)) hr = QueryInterface(IID_IOleContainer, reinterpret_cast<void**>(ppContainer));
    return hr;
}

STDMETHODIMP CActiveXCtrl::ShowObject()
{
    if (m_pOwner == nullptr) return E_UNEXPECTED;
    HWND hWnd = DrawingWindow();
    // Without its window (before activation, after deactivation) a null handle would give the
    // screen's DC.
    if (hWnd == nullptr) return E_FAIL;
    HDC hDC = ::GetDC(hWnd);
    if (hDC == nullptr) return E_FAIL;
    if (m_pViewObject != nullptr) {
        // In the object's own coordinates of that window; the bounds are no metafile's.
        const RECT rcObject = ObjectRect();
        // Draw takes a RECTL, a different type from RECT, so the four edges are copied over.
        const RECTL rc{rcObject.left, rcObject.top, rcObject.right, rcObject.bottom};
        m_pViewObject->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, hDC, &rc, nullptr, nullptr, 0);
    }
    ::ReleaseDC(hWnd, hDC);
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::OnShowWindow(WINBOOL) { return E_NOTIMPL; }

STDMETHODIMP CActiveXCtrl::RequestNewObjectLayout() { return E_NOTIMPL; }

// ---- IOleWindow, IOleInPlaceSite ------------------------------------------------------------

STDMETHODIMP CActiveXCtrl::GetWindow(HWND* phwnd)
{
    if (phwnd == nullptr) return E_POINTER;
    *phwnd = nullptr;
    // A hidden owner gets S_FALSE and a null handle, and no window is created for it.
    const HRESULT hrState = OwnerState();
    if (hrState != S_OK) return hrState;
    // An object may ask before it is activated: the window is made on the spot.
    if (m_pOwner->GetNativeHWnd() == nullptr) CreateActiveXWnd();
    *phwnd = m_pOwner->GetNativeHWnd();
    return *phwnd != nullptr ? S_OK : E_FAIL;
}

STDMETHODIMP CActiveXCtrl::ContextSensitiveHelp(WINBOOL) { return S_OK; }

STDMETHODIMP CActiveXCtrl::CanInPlaceActivate() { return S_OK; }

STDMETHODIMP CActiveXCtrl::OnInPlaceActivate()
{
    // The plain call carries no flags, so it always activates windowed.
    WINBOOL bNoRedraw = FALSE;
    return OnInPlaceActivateEx(&bNoRedraw, 0);
}

STDMETHODIMP CActiveXCtrl::OnUIActivate()
{
    m_bUIActive = 1;
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::GetWindowContext(IOleInPlaceFrame** ppFrame, IOleInPlaceUIWindow** ppDoc,
                                            LPRECT lprcPosRect, LPRECT lprcClipRect, LPOLEINPLACEFRAMEINFO lpFrameInfo)
{
    // All five outputs are required; checking them together means nothing is written when one is
    // missing.
    if (ppFrame == nullptr || ppDoc == nullptr || lprcPosRect == nullptr || lprcClipRect == nullptr ||
        lpFrameInfo == nullptr) {
        return E_POINTER;
    }
    if (m_pOwner == nullptr) return E_UNEXPECTED;
    *ppFrame = new (std::nothrow) CActiveXFrameWnd(m_pOwner);
    *ppDoc = nullptr;
    *lprcPosRect = m_pOwner->GetRect();
    *lprcClipRect = *lprcPosRect;
    // One table for the site's life: a new one per call would never be destroyed.
    if (m_hAccel == nullptr) {
        // One zeroed entry is enough to obtain a real table handle; the entry count reported below
        // must match it.
        ACCEL accel{};
        m_hAccel = ::CreateAcceleratorTableW(&accel, 1);
    }
    lpFrameInfo->cb = sizeof(OLEINPLACEFRAMEINFO);
    lpFrameInfo->fMDIApp = FALSE;
    lpFrameInfo->hwndFrame = m_pOwner->GetHostHWnd();
    lpFrameInfo->haccel = m_hAccel;
    lpFrameInfo->cAccelEntries = 1;
    // The frame is new on each call and its reference passes to the caller. Only its allocation
    // decides the result; the rectangles and frame info are filled in either way.
    return *ppFrame != nullptr ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CActiveXCtrl::Scroll(SIZE) { return E_NOTIMPL; }

STDMETHODIMP CActiveXCtrl::OnUIDeactivate(WINBOOL)
{
    m_bUIActive = 0;
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::OnInPlaceDeactivate() { return OnInPlaceDeactivateEx(TRUE); }

STDMETHODIMP CActiveXCtrl::DiscardUndoState() { return E_NOTIMPL; }

STDMETHODIMP CActiveXCtrl::DeactivateAndUndo() { return E_NOTIMPL; }

STDMETHODIMP CActiveXCtrl::OnPosRectChange(LPCRECT) { return E_NOTIMPL; }

// ---- IOleInPlaceSiteEx ----------------------------------------------------------------------

STDMETHODIMP CActiveXCtrl::OnInPlaceActivateEx(WINBOOL*, DWORD dwFlags)
{
    // Activation needs the owner's OLE object as well as the owner, because the in-place interface
    // is queried from it.
    if (m_pOwner == nullptr || m_pOwner->GetOleObject() == nullptr) return E_UNEXPECTED;
    IOleObject* pOleObject = m_pOwner->GetOleObject();
    ::OleLockRunning(pOleObject, TRUE, FALSE);
    // A pointer left from an earlier activation is released first: the queries below overwrite the
    // member, which would leak the old reference.
    if (m_pInPlaceObject != nullptr) {
        m_pInPlaceObject->Release();
        m_pInPlaceObject = nullptr;
    }
    HRESULT hr;
    if (dwFlags & ACTIVATE_WINDOWLESS) {
        // The mode is set before anything calls ObjectRect or DrawingWindow, as both depend on it.
        m_bWindowless = 1;
        hr = pOleObject->QueryInterface(IID_IOleInPlaceObjectWindowless, reinterpret_cast<void**>(&m_pInPlaceObject));
        const HRESULT hrWindow = CreateActiveXWnd();
        if (FAILED(hrWindow)) return hrWindow;
        hr = hrWindow;
    } else {
        m_bWindowless = 0;
        // The windowed object gets its window before its in-place interface is queried, and a
        // failure here ends the activation before that query.
        hr = CreateActiveXWnd();
        if (FAILED(hr)) return hr;
        hr = pOleObject->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&m_pInPlaceObject));
    }
    if (m_pInPlaceObject != nullptr) {
        // The same rectangle serves as position and clip, so the object is not clipped any further
        // than its own bounds.
        const RECT rc = ObjectRect();
        m_pInPlaceObject->SetObjectRects(&rc, &rc);
    }
    m_bInPlaceActive = SUCCEEDED(hr) ? 1 : 0;
    return hr;
}

STDMETHODIMP CActiveXCtrl::OnInPlaceDeactivateEx(WINBOOL)
{
    // Leaves the site ready for another activation, which queries the interface again and makes a
    // new window. The windowless flag keeps its value until then.
    m_bInPlaceActive = 0;
    if (m_pInPlaceObject != nullptr) {
        m_pInPlaceObject->Release();
        m_pInPlaceObject = nullptr;
    }
    DestroyActiveXWnd();
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::RequestUIActivate() { return S_OK; }

// ---- IOleInPlaceSiteWindowless --------------------------------------------------------------

STDMETHODIMP CActiveXCtrl::CanWindowlessActivate() { return S_OK; }

STDMETHODIMP CActiveXCtrl::GetCapture()
{
    const HRESULT hrState = OwnerState();
    if (hrState != S_OK) return hrState;
    // Answers from the flag that SetCapture keeps, not from the system's current capture window.
    return m_bCaptured ? S_OK : S_FALSE;
}

STDMETHODIMP CActiveXCtrl::SetCapture(WINBOOL fCapture)
{
    const HRESULT hrState = OwnerState();
    if (hrState != S_OK) return hrState;
    m_bCaptured = fCapture == TRUE ? 1 : 0;
    // The leading colons reach the Win32 functions; without them the names would resolve to this
    // class's own methods.
    if (m_bCaptured) ::SetCapture(DrawingWindow());
    else ::ReleaseCapture();
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::GetFocus()
{
    const HRESULT hrState = OwnerState();
    if (hrState != S_OK) return hrState;
    return m_bFocused ? S_OK : S_FALSE;
}

STDMETHODIMP CActiveXCtrl::SetFocus(WINBOOL fFocus)
{
    const HRESULT hrState = OwnerState();
    if (hrState != S_OK) return hrState;
    // The owner hears only about focus being gained; a loss changes just the flag.
    if (fFocus) m_pOwner->OnFocusChange(fFocus);
    m_bFocused = fFocus == TRUE ? 1 : 0;
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::GetDC(LPCRECT, DWORD grfFlags, HDC* phDC)
{
    if (phDC == nullptr) return E_POINTER;
    *phDC = nullptr;
    const HRESULT hrState = OwnerState();
    if (hrState != S_OK) return hrState;
    HWND hWnd = DrawingWindow();
    if (hWnd == nullptr) return E_FAIL;  // not the screen's DC
    *phDC = ::GetDC(hWnd);
    if (*phDC == nullptr) return E_FAIL;
    // Background painting is done only on request. Adding 1 to the colour index is the Win32
    // convention for passing a system colour as a brush to FillRect.
    if (grfFlags & OLEDC_PAINTBKGND) {
        const RECT rc = ObjectRect();
        ::FillRect(*phDC, &rc, reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1)));
    }
    return S_OK;
}

// A DC belongs to the window it was taken from, so DrawingWindow must still give the same window
// here as it did in GetDC.
STDMETHODIMP CActiveXCtrl::ReleaseDC(HDC hDC)
{
    const HRESULT hrState = OwnerState();
    if (hrState != S_OK) return hrState;
    ::ReleaseDC(DrawingWindow(), hDC);
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::InvalidateRect(LPCRECT, WINBOOL)
{
    const HRESULT hrState = OwnerState();
    if (hrState != S_OK) return hrState;
    if (DrawingWindow() == nullptr) return E_FAIL;
    // The rectangle and the erase flag are not used: the owner refreshes the whole control.
    // InvalidateRgn is the call that honours an area.
    m_pOwner->UpdateControl(FALSE, FALSE);
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::InvalidateRgn(HRGN hRGN, WINBOOL fErase)
{
    const HRESULT hrState = OwnerState();
    if (hrState != S_OK) return hrState;
    // A windowless object draws in its dialog's paint: the dialog composes the area again rather
    // than show the picture it kept.
    IDuiDialogWindow* pWindow = m_bWindowless ? m_pOwner->GetParentDialogWindow(TRUE) : nullptr;
    // The dialog route is taken only if the dialog's window is the very one the object draws in;
    // otherwise the region goes to Win32 below.
    if (pWindow != nullptr && pWindow->GetDialogHWnd() == DrawingWindow()) {
        RECT rcBox;
        // No region, or one whose box can't be read, means the whole content. Otherwise the
        // bounding box is used, which may cover more than the region: parts (0, 0, 10, 50) and (0,
        // 40, 60, 50) give (0, 0, 60, 50).
        const BOOL bWhole = hRGN == nullptr || ::GetRgnBox(hRGN, &rcBox) == ERROR;
        pWindow->InvalidateContent(bWhole ? nullptr : &rcBox, fErase);
        return S_OK;
    }
    return ::InvalidateRgn(DrawingWindow(), hRGN, fErase) ? S_OK : E_FAIL;
}

STDMETHODIMP CActiveXCtrl::ScrollRect(INT, INT, LPCRECT, LPCRECT) { return S_OK; }

STDMETHODIMP CActiveXCtrl::AdjustRect(LPRECT) { return S_OK; }

STDMETHODIMP CActiveXCtrl::OnDefWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* plResult)
{
    // Only the owner is required, not its visibility, so a hidden object's messages still get
    // default handling.
    if (m_pOwner == nullptr) return E_UNEXPECTED;
    const LRESULT lResult = ::DefWindowProcW(DrawingWindow(), msg, wParam, lParam);
    if (plResult != nullptr) *plResult = lResult;
    return S_OK;
}

// ---- IOleControlSite ------------------------------------------------------------------------

STDMETHODIMP CActiveXCtrl::OnControlInfoChanged() { return S_OK; }

STDMETHODIMP CActiveXCtrl::LockInPlaceActive(WINBOOL) { return S_OK; }

STDMETHODIMP CActiveXCtrl::GetExtendedControl(IDispatch** ppDisp)
{
    if (ppDisp == nullptr) return E_POINTER;
    *ppDisp = nullptr;
    if (m_pOwner == nullptr || m_pOwner->GetOleObject() == nullptr) return E_UNEXPECTED;
    // The object's own IDispatch is handed out, with no extending wrapper around it; the reference
    // belongs to the caller.
    return m_pOwner->GetOleObject()->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(ppDisp));
}

STDMETHODIMP CActiveXCtrl::TransformCoords(POINTL*, POINTF*, DWORD) { return S_OK; }

// S_FALSE tells the object that the site did not use the keystroke, so the object handles it
// itself.
STDMETHODIMP CActiveXCtrl::TranslateAccelerator(MSG*, DWORD) { return S_FALSE; }

STDMETHODIMP CActiveXCtrl::OnFocus(WINBOOL fGotFocus)
{
    // Only records the state; unlike SetFocus, it does not notify the owner.
    m_bFocused = fGotFocus == TRUE ? 1 : 0;
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::ShowPropertyFrame() { return E_NOTIMPL; }

// ---- IObjectWithSite ------------------------------------------------------------------------

STDMETHODIMP CActiveXCtrl::SetSite(IUnknown* pUnkSite)
{
    // Same order as in SetViewObject: setting the current site again must not free it.
    // GetContainer asks this site first.
    if (pUnkSite != nullptr) pUnkSite->AddRef();
    if (m_pUnkSite != nullptr) m_pUnkSite->Release();
    m_pUnkSite = pUnkSite;
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::GetSite(REFIID riid, void** ppvSite)
{
    if (ppvSite == nullptr) return E_POINTER;
    *ppvSite = nullptr;
    // Without a site there is nothing to query, and the output has already been set to null.
    if (m_pUnkSite == nullptr) return E_FAIL;
    return m_pUnkSite->QueryInterface(riid, ppvSite);
}

// ---- IOleContainer --------------------------------------------------------------------------

STDMETHODIMP CActiveXCtrl::ParseDisplayName(IBindCtx*, LPOLESTR, ULONG*, IMoniker**) { return E_NOTIMPL; }

STDMETHODIMP CActiveXCtrl::EnumObjects(DWORD, IEnumUnknown** ppenum)
{
    if (ppenum == nullptr) return E_POINTER;
    *ppenum = nullptr;
    if (m_pOwner == nullptr) return E_UNEXPECTED;
    *ppenum = new (std::nothrow) CActiveXEnum(m_pOwner->GetOleObject());
    return *ppenum != nullptr ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CActiveXCtrl::LockContainer(WINBOOL fLock)
{
    // A flag, not a count: after two locks, a single unlock clears it. It has no influence on when
    // the site is deleted.
    m_bLocked = fLock ? 1 : 0;
    return S_OK;
}

// ---- IDocHostUIHandler ----------------------------------------------------------------------

STDMETHODIMP CActiveXCtrl::ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*)
{
    if (m_pOwner == nullptr) return E_NOTIMPL;
    // The results look reversed but follow the interface: S_OK means the host has dealt with the
    // menu, so the browser shows none, while S_FALSE lets it show its own.
    return m_pOwner->GetShowContextMenu() ? S_FALSE : S_OK;
}

STDMETHODIMP CActiveXCtrl::GetHostInfo(DOCHOSTUIINFO* pInfo)
{
    if (pInfo == nullptr) return E_POINTER;
    // Flags are added to those already in the structure, not put in their place. Without an owner,
    // the scroll bar setting is left alone.
    pInfo->dwFlags |= DOCHOSTUIFLAG_NO3DBORDER;
    if (m_pOwner != nullptr && !m_pOwner->GetShowScroll()) pInfo->dwFlags |= DOCHOSTUIFLAG_SCROLL_NO;
    pInfo->dwDoubleClick = DOCHOSTUIDBLCLK_DEFAULT;
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*, IOleInPlaceFrame*,
                                  IOleInPlaceUIWindow*)
{
    // S_OK says the host takes care of menus and toolbars, so the object does not put up its own.
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::HideUI() { return S_OK; }
STDMETHODIMP CActiveXCtrl::UpdateUI() { return S_OK; }
STDMETHODIMP CActiveXCtrl::EnableModeless(WINBOOL) { return E_NOTIMPL; }
STDMETHODIMP CActiveXCtrl::OnDocWindowActivate(WINBOOL) { return E_NOTIMPL; }
STDMETHODIMP CActiveXCtrl::OnFrameWindowActivate(WINBOOL) { return E_NOTIMPL; }
STDMETHODIMP CActiveXCtrl::ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, WINBOOL) { return E_NOTIMPL; }
// S_FALSE leaves the key message to the object's own handling.
STDMETHODIMP CActiveXCtrl::TranslateAccelerator(LPMSG, const GUID*, DWORD) { return S_FALSE; }
STDMETHODIMP CActiveXCtrl::GetOptionKeyPath(LPOLESTR*, DWORD) { return E_NOTIMPL; }
STDMETHODIMP CActiveXCtrl::GetDropTarget(IDropTarget*, IDropTarget**) { return E_NOTIMPL; }
STDMETHODIMP CActiveXCtrl::GetExternal(IDispatch**) { return E_NOTIMPL; }
STDMETHODIMP CActiveXCtrl::TranslateUrl(DWORD, LPWSTR, LPWSTR*) { return E_NOTIMPL; }
STDMETHODIMP CActiveXCtrl::FilterDataObject(IDataObject*, IDataObject**) { return E_NOTIMPL; }
