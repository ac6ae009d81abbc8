/*
 * Creates, activates, places and tears down one ActiveX object for a dialog element. Attributes
 * fill in the CLSID, module and URL; creation then runs either at once or at the first layout,
 * through CreateControl and ActivateObject. From there LayoutInRect keeps the object's size and
 * position current, while DrawControl and HandleWindowlessMessage serve objects that have no
 * window of their own. The object and its site refer to each other, so ReleaseControl takes them
 * apart in a fixed order, both before a new creation and on destruction.
 */
#include "DuiActiveX.h"

#include <new>

#include "ActiveXCtrl.h"
#include "DuiSystem.h"

namespace {

const wchar_t kActiveXTag[] = L"activex";
constexpr DWORD kClassContext = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER |
                                CLSCTX_REMOTE_SERVER;  // 23
constexpr int kMaxClsidText = 99;

using GetClassObjectProc = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);

// HIMETRIC units are hundredths of a millimetre, 2540 to the inch: 192 pixels at 96 DPI give 5080.
// MulDiv rounds the result and keeps the intermediate product in 64 bits.
LONG PixelsToHimetric(LONG nPixels, int nIndex)
{
    HDC hDC = ::GetDC(nullptr);
    const int nDpi = ::GetDeviceCaps(hDC, nIndex);
    ::ReleaseDC(nullptr, hDC);
    return ::MulDiv(2540, nPixels, nDpi > 0 ? nDpi : 96);
}

template <typename T>
void ReleaseAndClear(T*& pInterface)
{
    if (pInterface != nullptr) pInterface->Release();
    pInterface = nullptr;
}

}  // namespace

CDuiActiveX::CDuiActiveX(HWND hWnd, CDuiObject* pParent) : CControlBase(hWnd, pParent) {}

CDuiActiveX::~CDuiActiveX() { ReleaseControl(); }

LPCTSTR CDuiActiveX::GetControlTag() { return kActiveXTag; }

CControlBase* CDuiActiveX::CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    return IsSameTag(lpszTag, kActiveXTag) ? new CDuiActiveX(hWnd, pParent) : nullptr;
}

BOOL CDuiActiveX::IsClass(LPCTSTR lpszTag) const { return IsSameTag(lpszTag, kActiveXTag); }

LPCTSTR CDuiActiveX::GetClassTag() const { return kActiveXTag; }

LPCTSTR CDuiActiveX::GetBaseClassTag() const { return nullptr; }

// ---- Attributes ----------------------------------------------------------------------------

HRESULT CDuiActiveX::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    const HRESULT hrBase = CControlBase::SetAttribute(strName, strValue, bLoading);
    // Only E_FAIL from the base class sends the attribute on to this table; any other result is
    // final.
    if (hrBase != E_FAIL) return hrBase;
    static const DuiAttributeEntry<CDuiActiveX> kAttributes[] = {
        {L"clsid", &CDuiActiveX::SetClsidAttribute},
        {L"modulename", &CDuiActiveX::SetModuleNameAttribute},
        {L"url", &CDuiActiveX::SetUrlAttribute},
        {L"delaycreate", &CDuiActiveX::SetDelayCreateAttribute},
        {L"show-contextmenu", &CDuiActiveX::SetShowContextMenuAttribute},
        {L"show-scroll", &CDuiActiveX::SetShowScrollAttribute},
    };
    return ApplyAttributeTable(this, kAttributes, strName, strValue, bLoading);
}

HRESULT CDuiActiveX::SetClsidAttribute(const CString& strValue, BOOL bLoading)
{
    if (strValue.IsEmpty()) return E_FAIL;
    SetClsidFromText(strValue);
    return LoadingResult(bLoading);
}

HRESULT CDuiActiveX::SetModuleNameAttribute(const CString& strValue, BOOL)
{
    // The name is only stored. CreateFromModule reads it during creation, so with immediate
    // creation it has to be set before the CLSID to count for that object.
    m_strModuleName = strValue;
    ParseDuiString(m_strModuleName);
    return S_FALSE;
}

HRESULT CDuiActiveX::SetUrlAttribute(const CString& strValue, BOOL bLoading)
{
    if (strValue.IsEmpty()) return E_FAIL;
    m_strUrl = strValue;
    // Without a site the URL is just remembered, and ActivateObject opens it once the object is
    // running.
    if (m_pSite != nullptr) OpenUrl(m_strUrl);
    return LoadingResult(bLoading);
}

HRESULT CDuiActiveX::SetDelayCreateAttribute(const CString& strValue, BOOL bLoading)
{
    if (strValue.IsEmpty()) return E_FAIL;
    SetDelayCreate(strValue == L"true");
    return LoadingResult(bLoading);
}

HRESULT CDuiActiveX::SetShowContextMenuAttribute(const CString& strValue, BOOL)
{
    m_bShowContextMenu = ParseTrueRule(strValue) ? 1 : 0;
    return S_FALSE;
}

HRESULT CDuiActiveX::SetShowScrollAttribute(const CString& strValue, BOOL)
{
    m_bShowScroll = ParseTrueRule(strValue) ? 1 : 0;
    return S_FALSE;
}

void CDuiActiveX::SetDelayCreate(bool bDelayCreate)
{
    if (bDelayCreate == (m_bDelayCreate != 0)) return;
    // Turning the delay off catches up on a creation that was held back, but only if a CLSID is
    // known and no attempt has been made for it. Turning it on leaves an existing object alone.
    const bool bCreateNow = !bDelayCreate && !m_bCreated && m_clsid != GUID_NULL;
    m_bDelayCreate = bDelayCreate ? 1 : 0;
    if (bCreateNow) CreateControl();
}

bool CDuiActiveX::SetClsid(REFCLSID clsid)
{
    if (clsid == GUID_NULL) return false;
    m_clsid = clsid;
    // Clearing the flag makes the new CLSID count as not yet tried. With delayed creation the old
    // object stays until the next LayoutInRect, where CreateControl releases it and builds the new
    // one.
    m_bCreated = 0;
    if (!m_bDelayCreate) CreateControl();
    return true;
}

bool CDuiActiveX::SetClsidFromText(const CString& strClsid)
{
    const CString strText = strClsid.Left(kMaxClsidText);
    CLSID clsid = GUID_NULL;
    // A leading brace marks a CLSID in registry form; any other text is looked up as a ProgID.
    const HRESULT hr = strText.Left(1) == L"{" ? ::CLSIDFromString(strText.GetString(), &clsid)
                                                : ::CLSIDFromProgID(strText.GetString(), &clsid);
    // A failed lookup becomes GUID_NULL, which SetClsid refuses, so the previous CLSID and object
    // stay in place.
    if (FAILED(hr)) clsid = GUID_NULL;
    return SetClsid(clsid);
}

CString CDuiActiveX::ClsidText(REFCLSID clsid)
{
    // The text takes 38 characters and a terminator, so it fits the buffer.
    wchar_t szText[64] = {};
    ::StringFromGUID2(clsid, szText, 64);
    return szText;
}

CString CDuiActiveX::ResolveContentPath(const CString& strText)
{
    CString strPath = strText;
    if (strPath.Left(5) == L"skin:") {
        DuiSystem* pSystem = LiveFramework();
        strPath = pSystem != nullptr ? pSystem->GetSkin(strPath) : CString();
        if (strPath.IsEmpty()) return strPath;
    }
    if (strPath.Find(L'.') >= 0 && strPath.Find(L':') < 0) strPath = DuiSystem::GetSkinPath() + strPath;
    return strPath;
}

// ---- Creation ------------------------------------------------------------------------------

void CDuiActiveX::CreateSite()
{
    m_pSite = new (std::nothrow) CActiveXCtrl;
}

// The value 1 is S_FALSE: at this level there is no way to load a URL, so derived elements
// override this.
HRESULT CDuiActiveX::OpenUrl(const CString&) { return 1; }

// The module's own class factory; null when the module, its export or the object is missing.
// The module stays loaded: the object's code lives in it.
IUnknown* CDuiActiveX::CreateFromModule()
{
    // Only a module beside the program, by its full path: a bare name would walk the DLL search
    // order, and a skin must not run a DLL from anywhere else.
    if (m_strModuleName.IsEmpty() || !DuiSystem::AcceptSkinName(m_strModuleName)) return nullptr;
    const CString strModule = DuiSystem::GetExePath() + m_strModuleName;
    if (::GetFileAttributesW(strModule) == INVALID_FILE_ATTRIBUTES) return nullptr;
    HMODULE hModule = ::LoadLibraryW(strModule);
    if (hModule == nullptr) return nullptr;
    auto pfnGetClassObject = reinterpret_cast<GetClassObjectProc>(::GetProcAddress(hModule, "DllGetClassObject"));
    if (pfnGetClassObject == nullptr) return nullptr;
    IClassFactory* pFactory = nullptr;
    if (FAILED(pfnGetClassObject(m_clsid, IID_IClassFactory, reinterpret_cast<void**>(&pFactory))) || pFactory == nullptr)
        return nullptr;
    IUnknown* pObject = nullptr;
    // The object is asked for as IOleObject but carried as IUnknown, the base of every COM
    // interface. CreateControl queries it again for the typed pointer.
    if (FAILED(pFactory->CreateInstance(nullptr, IID_IOleObject, reinterpret_cast<void**>(&pObject)))) pObject = nullptr;
    pFactory->Release();
    return pObject;
}

IUnknown* CDuiActiveX::CreateThroughCom()
{
    IUnknown* pObject = nullptr;
    const HRESULT hr = ::CoCreateInstance(m_clsid, nullptr, kClassContext, IID_IOleControl, reinterpret_cast<void**>(&pObject));
    if (FAILED(hr)) {
        DuiSystem::WriteLog(DuiSystem::LOG_LEVEL_ERROR, L"CoCreateInstance %s failed", ClsidText(m_clsid).GetString());
        pObject = nullptr;
    }
    // The hook runs on failure as well, so an override has to accept null. Objects made by
    // CreateFromModule do not pass through it.
    AttachControl(pObject);
    return pObject;
}

// Replaces any existing object. The module's class factory is tried first and COM second, and the
// object found is handed to ActivateObject. False can also mean that an object exists but its
// activation failed.
bool CDuiActiveX::CreateControl()
{
    ReleaseControl();
    // Set before the attempt, so a failed creation is not repeated at every layout; SetClsid
    // clears it again.
    m_bCreated = 1;
    SetDefaultClsid();
    IUnknown* pUnknown = CreateFromModule();
    if (pUnknown == nullptr) pUnknown = CreateThroughCom();
    if (pUnknown == nullptr) return false;
    const HRESULT hr = pUnknown->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&m_pOleObject));
    // The query above took its own reference for m_pOleObject, so the one from creation is dropped
    // whether or not the query succeeded.
    pUnknown->Release();
    if (FAILED(hr) || m_pOleObject == nullptr) {
        m_pOleObject = nullptr;
        return false;
    }
    return ActivateObject(m_pOleObject);
}

// Connects the object held in m_pOleObject to a new site and starts it; the argument is not used.
// The steps follow the OLE embedding sequence: client site, initial state, view, in-place
// activation, then the URL.
bool CDuiActiveX::ActivateObject(IUnknown*)
{
    // CreateSite is virtual, so a derived element can supply its own kind of site here.
    CreateSite();
    if (m_pSite == nullptr) return false;
    m_pSite->SetOwner(this);
    DWORD dwMiscStatus = 0;
    m_pOleObject->GetMiscStatus(DVASPECT_CONTENT, &dwMiscStatus);
    IOleClientSite* pClientSite = nullptr;
    m_pSite->QueryInterface(IID_IOleClientSite, reinterpret_cast<void**>(&pClientSite));

    // Objects with this status bit need their site before InitNew, for instance to read ambient
    // properties while initialising. The others get it after InitNew, further down, so
    // SetClientSite runs once either way.
    if (dwMiscStatus & OLEMISC_SETCLIENTSITEFIRST) m_pOleObject->SetClientSite(pClientSite);
    IPersistStreamInit* pPersist = nullptr;
    if (SUCCEEDED(m_pOleObject->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&pPersist))) &&
        pPersist != nullptr) {
        const HRESULT hrInit = pPersist->InitNew();
        pPersist->Release();
        if (FAILED(hrInit)) {
            pClientSite->Release();
            return false;
        }
    }
    if (!(dwMiscStatus & OLEMISC_SETCLIENTSITEFIRST)) m_pOleObject->SetClientSite(pClientSite);

    IViewObject* pView = nullptr;
    // The richest view interface is tried first. Each of the three extends the next, so the result
    // can be kept as a plain IViewObject whichever query succeeds.
    HRESULT hr = m_pOleObject->QueryInterface(IID_IViewObjectEx, reinterpret_cast<void**>(&pView));
    if (FAILED(hr)) hr = m_pOleObject->QueryInterface(IID_IViewObject2, reinterpret_cast<void**>(&pView));
    if (FAILED(hr)) hr = m_pOleObject->QueryInterface(IID_IViewObject, reinterpret_cast<void**>(&pView));
    if (SUCCEEDED(hr) && pView != nullptr) {
        m_pSite->SetViewObject(pView);
        // The local reference ends here, so the site must hold its own to go on using the view.
        pView->Release();
    }
    m_pOleObject->SetHostNames(L"UIActiveX", nullptr);
    if (!(dwMiscStatus & OLEMISC_INVISIBLEATRUNTIME)) {
        const RECT rc = m_rc;
        // The object calls back into the site while this verb runs, so the owner and client site
        // must already be set.
        hr = m_pOleObject->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, pClientSite, 0, GetHostHWnd(), &rc);
    }
    IObjectWithSite* pWithSite = nullptr;
    if (SUCCEEDED(m_pOleObject->QueryInterface(IID_IObjectWithSite, reinterpret_cast<void**>(&pWithSite))) &&
        pWithSite != nullptr) {
        pWithSite->SetSite(static_cast<IOleClientSite*>(m_pSite));
        pWithSite->Release();
    }
    // The hook runs before the URL is opened, so a derived element can finish its setup before any
    // content loads.
    OnControlActivated();
    if (!m_strUrl.IsEmpty()) OpenUrl(m_strUrl);
    if (pClientSite != nullptr) pClientSite->Release();
    return SUCCEEDED(hr);
}

// Takes down the connection, the object and the site, in that order. Each part is checked for null
// and cleared afterwards, so calling this again, or after a creation that stopped halfway, does no
// harm.
void CDuiActiveX::ReleaseControl()
{
    if (m_pConnectionPoint != nullptr) {
        // Events are disconnected while the object still exists, so none arrive during the
        // shutdown below.
        m_pConnectionPoint->Unadvise(m_dwCookie);
        ReleaseAndClear(m_pConnectionPoint);
    }
    if (m_pOleObject != nullptr) {
        IObjectWithSite* pWithSite = nullptr;
        if (SUCCEEDED(m_pOleObject->QueryInterface(IID_IObjectWithSite, reinterpret_cast<void**>(&pWithSite))) &&
            pWithSite != nullptr) {
            pWithSite->SetSite(nullptr);
            pWithSite->Release();
        }
        // Close may still call the client site, so the site is detached only afterwards and
        // released last.
        m_pOleObject->Close(OLECLOSE_NOSAVE);
        m_pOleObject->SetClientSite(nullptr);
        ReleaseAndClear(m_pOleObject);
    }
    if (m_pSite != nullptr) {
        m_pSite->ReleaseByOwner();
        m_pSite = nullptr;
    }
    // Whatever the object left behind, the field never keeps a window that is going or gone.
    m_hNativeWnd = nullptr;
}

void CDuiActiveX::SetConnection(IConnectionPoint* pConnectionPoint, DWORD dwCookie)
{
    ReleaseAndClear(m_pConnectionPoint);
    // The caller's reference is taken over without AddRef. ReleaseControl later gives the cookie
    // back to Unadvise and drops that reference.
    m_pConnectionPoint = pConnectionPoint;
    m_dwCookie = dwCookie;
}

HRESULT CDuiActiveX::GetControl(REFIID riid, void** ppvObject) const
{
    if (ppvObject == nullptr) return E_POINTER;
    *ppvObject = nullptr;
    // E_PENDING means no object exists yet, which callers can tell apart from an interface the
    // object does not support.
    if (m_pOleObject == nullptr) return E_PENDING;
    return m_pOleObject->QueryInterface(riid, ppvObject);
}

// ---- Layout and drawing --------------------------------------------------------------------

void CDuiActiveX::LayoutInRect(CRect rc)
{
    m_rc = rc;
    // This is where delayed creation happens. The rectangle is stored first because ActivateObject
    // passes it to the object.
    if (!m_bCreated) CreateControl();
    if (m_pOleObject == nullptr || m_pSite == nullptr) return;
    PlaceObject();
}

// Windowed objects sit at (0, 0) of their own window, which moves over the rectangle.
void CDuiActiveX::PlaceObject()
{
    // The extent goes out in HIMETRIC while the rectangles below stay in pixels: 200 by 100 pixels
    // at 96 DPI become 5292 by 2646.
    SIZEL sizeHimetric{PixelsToHimetric(m_rc.Width(), LOGPIXELSX), PixelsToHimetric(m_rc.Height(), LOGPIXELSY)};
    m_pOleObject->SetExtent(DVASPECT_CONTENT, &sizeHimetric);
    if (IOleInPlaceObject* pInPlace = m_pSite->GetInPlaceObject()) {
        // For a control at (10, 20) to (210, 120), a windowless object gets exactly that
        // rectangle, while a windowed one gets (0, 0) to (200, 100) and its window is moved to
        // (10, 20).
        const RECT rcObject = m_pSite->IsWindowless() ? RECT(m_rc) : RECT{0, 0, m_rc.Width(), m_rc.Height()};
        pInPlace->SetObjectRects(&rcObject, &rcObject);
    }
    if (!m_pSite->IsWindowless() && m_hNativeWnd != nullptr) {
        ::MoveWindow(m_hNativeWnd, m_rc.left, m_rc.top, m_rc.Width(), m_rc.Height(), TRUE);
    }
}

void CDuiActiveX::DrawControl(CDC& dc, CRect rcUpdate)
{
    CRect rcMeet;
    // A windowed object paints itself, so only a windowless one that overlaps the update area is
    // drawn here.
    if (!rcMeet.IntersectRect(&rcUpdate, &m_rc) || m_pSite == nullptr || !m_pSite->IsWindowless()) return;
    IViewObject* pView = m_pSite->GetViewObject();
    if (pView == nullptr) return;
    // The object gets its full rectangle, not just the overlap; passing the overlap would scale
    // the picture into it.
    const RECTL rc{m_rc.left, m_rc.top, m_rc.right, m_rc.bottom};
    pView->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc.GetSafeHdc(), &rc, nullptr, nullptr, 0);
}

void CDuiActiveX::ShowNativeWindow(BOOL bShow)
{
    if (m_hNativeWnd != nullptr) ::ShowWindow(m_hNativeWnd, bShow ? SW_SHOW : SW_HIDE);
}

// Decides whether a dialog message belongs to the windowless object and, if so, passes it on.
// bHandled starts out false and becomes true only when the object returns S_OK and the message is
// not one of the exceptions at the end.
LRESULT CDuiActiveX::HandleWindowlessMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled)
{
    bHandled = false;
    if (m_pSite == nullptr || !m_pSite->IsInPlaceActive() || m_pSite->GetInPlaceObject() == nullptr) return 0;
    const bool bMouse = uMsg >= WM_MOUSEFIRST && uMsg <= WM_MOUSELAST;
    if (bMouse && !m_bResponse) return 0;
    bool bTake = false;
    if (bMouse || uMsg == WM_SETCURSOR) {
        // While the object has the mouse captured it gets these messages without a hit test, so a
        // drag can continue outside its area.
        if (m_pSite->IsCaptured()) {
            bTake = true;
        } else if (IViewObject* pView = m_pSite->GetViewObject()) {
            IViewObjectEx* pViewEx = nullptr;
            if (SUCCEEDED(pView->QueryInterface(IID_IViewObjectEx, reinterpret_cast<void**>(&pViewEx))) && pViewEx) {
                DWORD dwHit = 0;
                const RECT rc = m_rc;
                // The casts to short keep negative coordinates: a word of 0xFFFB is read as -5 and
                // not as 65531.
                const POINT pt{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
                pViewEx->QueryHitPoint(DVASPECT_CONTENT, &rc, pt, 0, &dwHit);
                // Only a solid hit counts; transparent or merely close points are left to the
                // dialog. An object without IViewObjectEx is not asked, so it gets the mouse only
                // while it has captured it.
                bTake = dwHit == HITRESULT_HIT;
                pViewEx->Release();
            }
        }
    } else if (uMsg == WM_HELP || uMsg == WM_CONTEXTMENU) {
        bTake = true;
    } else if (uMsg >= WM_KEYFIRST && uMsg <= WM_KEYLAST) {
        // Keys go to the object only while this control has the focus, since a windowless object
        // cannot hold the focus itself.
        bTake = HasFocus() != FALSE;
    }
    if (!bTake) return 0;
    IOleInPlaceObjectWindowless* pWindowless = nullptr;
    if (FAILED(m_pSite->GetInPlaceObject()->QueryInterface(IID_IOleInPlaceObjectWindowless,
                                                           reinterpret_cast<void**>(&pWindowless)))) {
        return 0;
    }
    LRESULT lResult = 0;
    const HRESULT hr = pWindowless->OnWindowMessage(uMsg, wParam, lParam, &lResult);
    pWindowless->Release();
    // Cursor, help and context menu messages are reported as not handled even after the object has
    // processed them, so the caller can still act on them.
    if (hr == S_OK) bHandled = uMsg != WM_SETCURSOR && uMsg != WM_HELP && uMsg != WM_CONTEXTMENU;
    return lResult;
}
