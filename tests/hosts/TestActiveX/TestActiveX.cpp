// A small in-process ActiveX object for the host tests: windowed or windowless, with the misc
// status bits a test chooses, painting one colour, and answering the Flash and media player
// scripting interfaces by table position. Every class id is served, so a test may register it
// under any CLSID.
#include <ole2.h>
#include <ocidl.h>
#include <olectl.h>

#include <cstdio>
#include <string>

#include "TestActiveX.h"

namespace {

// Serves one COM class whose objects log what a host does to them and what the host's site
// answers. A test sets the configuration first; the static factory then makes objects that read it
// at the moment they need it, so a later change affects living objects too. A host gives an object
// its site and activates it through DoVerb, which ends in a windowless or a windowed activation;
// Close or InPlaceDeactivate undoes it. Asking for a scripting interface gives a separate small
// object driven by a function table. Configuration and log are shared by all objects and have no
// lock.
TestActiveXConfig g_config;
std::wstring g_log;
// Counts living TestObjects only. The SlotObjects handed out for scripting are not included.
LONG g_nObjects = 0;
const IID kIidShockwaveFlash = {0xD27CDB6C, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const IID kIidWmpPlayer4 = {0x6C497D62, 0x8919, 0x413C, {0x82, 0xDB, 0xE9, 0x35, 0xFB, 0x3E, 0xC5, 0x84}};

void Log(const wchar_t* format, ...)
{
    wchar_t line[512];
    va_list args;
    va_start(args, format);
    // Writes at most 511 characters and adds no terminator when the text fills them, so the last
    // element is set by hand below. Longer text is cut.
    _vsnwprintf(line, 511, format, args);
    va_end(args);
    line[511] = 0;
    g_log += line;
    g_log += L"\n";
}

bool SlotFails(int nSlot)
{
    // Zero marks an unused entry in the list, so position 0 can't be made to fail.
    for (DWORD dwSlot : g_config.dwFailingSlots)
        if (dwSlot != 0 && static_cast<int>(dwSlot) == nSlot) return true;
    return false;
}

// ---- The scripting interface, by table position ---------------------------------------------

struct SlotObject {
    // Has to stay the first member: a COM caller takes the first pointer of an object as its
    // function table.
    void** pVtbl;
    ULONG nRef;
};

HRESULT STDMETHODCALLTYPE SlotQueryInterface(SlotObject* self, REFIID, void** ppv)
{
    *ppv = self;
    // Any interface id is accepted and gives this same object with one more reference, which the
    // caller has to release.
    ++self->nRef;
    return S_OK;
}
ULONG STDMETHODCALLTYPE SlotAddRef(SlotObject* self) { return ++self->nRef; }
ULONG STDMETHODCALLTYPE SlotRelease(SlotObject* self)
{
    // The count is copied first because the object may be gone by the time it is returned.
    const ULONG n = --self->nRef;
    if (n == 0) delete self;
    return n;
}
HRESULT STDMETHODCALLTYPE SlotTypeInfoCount(SlotObject*, UINT* p)
{
    *p = 0;
    return S_OK;
}
HRESULT STDMETHODCALLTYPE SlotTypeInfo(SlotObject*, UINT, LCID, void**) { return E_NOTIMPL; }
// Name lookup and Invoke both refuse, so a caller can only get through by table position.
HRESULT STDMETHODCALLTYPE SlotIdsOfNames(SlotObject*, REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }
HRESULT STDMETHODCALLTYPE SlotInvoke(SlotObject*, DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*)
{
    return E_NOTIMPL;
}
// A table function isn't told its own position, so the template argument carries it: TextSlot<9>
// sits at 9 and logs "slot 9" with the text. A null BSTR is valid and logged as "(null)". The
// string stays the caller's and is not freed.
template <int N>
HRESULT STDMETHODCALLTYPE TextSlot(SlotObject*, BSTR text)
{
    Log(L"slot %d %s", N, text != nullptr ? text : L"(null)");
    return SlotFails(N) ? E_FAIL : S_OK;
}
template <int N>
HRESULT STDMETHODCALLTYPE PlainSlot(SlotObject*)
{
    // Logged before the failure is decided, so a test sees the call even when the configuration
    // makes it fail.
    Log(L"slot %d", N);
    return SlotFails(N) ? E_FAIL : S_OK;
}
// Fills the positions without a function of their own, so a call that lands on a wrong position
// leaves a trace in the log.
HRESULT STDMETHODCALLTYPE UnusedSlot(SlotObject*)
{
    Log(L"slot unused");
    return E_NOTIMPL;
}

void** SlotTable()
{
    static void* table[100] = {};
    // The first entry doubles as the "already built" mark, so the table is filled once and then
    // shared by all SlotObjects. The filler goes in first and the real functions replace it.
    if (table[0] == nullptr) {
        for (void*& entry : table) entry = reinterpret_cast<void*>(&UnusedSlot);
        table[0] = reinterpret_cast<void*>(&SlotQueryInterface);
        table[1] = reinterpret_cast<void*>(&SlotAddRef);
        table[2] = reinterpret_cast<void*>(&SlotRelease);
        // Positions 0 to 2 belong to IUnknown and 3 to 6 to IDispatch, so the first method of a
        // scripting interface is at 7.
        table[3] = reinterpret_cast<void*>(&SlotTypeInfoCount);
        table[4] = reinterpret_cast<void*>(&SlotTypeInfo);
        table[5] = reinterpret_cast<void*>(&SlotIdsOfNames);
        table[6] = reinterpret_cast<void*>(&SlotInvoke);
        table[7] = reinterpret_cast<void*>(&PlainSlot<7>);
        table[9] = reinterpret_cast<void*>(&TextSlot<9>);
        table[22] = reinterpret_cast<void*>(&TextSlot<22>);
        table[28] = reinterpret_cast<void*>(&PlainSlot<28>);
        table[37] = reinterpret_cast<void*>(&TextSlot<37>);
        table[41] = reinterpret_cast<void*>(&TextSlot<41>);
        table[79] = reinterpret_cast<void*>(&TextSlot<79>);
        table[95] = reinterpret_cast<void*>(&PlainSlot<95>);
    }
    return table;
}

// ---- The object -----------------------------------------------------------------------------

LRESULT CALLBACK FillWindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // BeginPaint also validates the window; without it WM_PAINT would keep coming. The colour is
    // read at each paint, so a new configuration shows at the next one.
    if (uMsg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC hDC = BeginPaint(hWnd, &ps);
        RECT rc;
        GetClientRect(hWnd, &rc);
        HBRUSH hBrush = CreateSolidBrush(g_config.crFill);
        FillRect(hDC, &rc, hBrush);
        DeleteObject(hBrush);
        EndPaint(hWnd, &ps);
        return 0;
    }
    return DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

// Set by DllMain, so the window class is registered under this DLL and not under the program that
// loaded it.
HINSTANCE g_hInstance = nullptr;

class TestObject : public IOleObject,
                   public IOleInPlaceObjectWindowless,
                   public IViewObjectEx,
                   public IPersistStreamInit,
                   public IOleControl {
public:
    TestObject() { InterlockedIncrement(&g_nObjects); }
    virtual ~TestObject()
    {
        // Covers a host that lets go without deactivating. InPlaceDeactivate clears the handle, so
        // a window is not destroyed twice.
        if (m_hWnd != nullptr) DestroyWindow(m_hWnd);
        ReleaseSite();
        InterlockedDecrement(&g_nObjects);
    }

    STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override
    {
        *ppv = nullptr;
        // Each base brings its own IUnknown, so one has to be picked. Answering with the
        // IOleObject one every time keeps the COM rule that an object has a single identity
        // pointer.
        if (riid == IID_IUnknown || riid == IID_IOleObject) *ppv = static_cast<IOleObject*>(this);
        else if (riid == IID_IOleInPlaceObject || riid == IID_IOleWindow)
            *ppv = static_cast<IOleInPlaceObjectWindowless*>(this);
        else if (riid == IID_IOleInPlaceObjectWindowless && g_config.bWindowless)
            *ppv = static_cast<IOleInPlaceObjectWindowless*>(this);
        else if (riid == IID_IViewObject || riid == IID_IViewObject2 || riid == IID_IViewObjectEx)
            *ppv = static_cast<IViewObjectEx*>(this);
        else if (riid == IID_IPersistStreamInit) *ppv = static_cast<IPersistStreamInit*>(this);
        else if (riid == IID_IOleControl) *ppv = static_cast<IOleControl*>(this);
        else if (riid == kIidShockwaveFlash || riid == kIidWmpPlayer4) {
            *ppv = new SlotObject{SlotTable(), 1};
            // Returns before the AddRef below, which would count on the TestObject. The new
            // SlotObject already starts with the caller's one reference.
            return S_OK;
        }
        if (*ppv == nullptr) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++m_nRef; }
    STDMETHOD_(ULONG, Release)() override
    {
        // The count is kept in a local because no member may be read after the delete.
        const ULONG n = --m_nRef;
        if (n == 0) delete this;
        return n;
    }

    // ---- IOleObject ---------------------------------------------------------------------------
    STDMETHOD(SetClientSite)(IOleClientSite* pSite) override
    {
        Log(L"SetClientSite %s", pSite != nullptr ? L"site" : L"null");
        // The new site is counted before the old one is released. If a host sets the same site
        // twice, the other order could drop its last reference and leave a dead pointer.
        if (pSite != nullptr) pSite->AddRef();
        ReleaseSite();
        m_pClientSite = pSite;
        return S_OK;
    }
    STDMETHOD(GetClientSite)(IOleClientSite** pp) override
    {
        *pp = m_pClientSite;
        if (m_pClientSite) m_pClientSite->AddRef();
        return S_OK;
    }
    STDMETHOD(SetHostNames)(LPCOLESTR app, LPCOLESTR) override
    {
        Log(L"SetHostNames %s", app);
        return S_OK;
    }
    STDMETHOD(Close)(DWORD) override
    {
        Log(L"Close");
        // Only the activation ends here. The site reference stays until SetClientSite is called
        // again or the object dies.
        InPlaceDeactivate();
        return S_OK;
    }
    STDMETHOD(SetMoniker)(DWORD, IMoniker*) override { return E_NOTIMPL; }
    STDMETHOD(GetMoniker)(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    STDMETHOD(InitFromData)(IDataObject*, WINBOOL, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetClipboardData)(DWORD, IDataObject**) override { return E_NOTIMPL; }
    STDMETHOD(DoVerb)(LONG iVerb, LPMSG, IOleClientSite* pSite, LONG, HWND, LPCRECT prc) override
    {
        // The rectangle is read for every verb, so a caller has to pass one even when the verb
        // does nothing.
        Log(L"DoVerb %ld %ld,%ld,%ld,%ld", iVerb, prc->left, prc->top, prc->right, prc->bottom);
        // Other verbs, and activating an object that is already active, succeed without doing
        // anything.
        if (iVerb != OLEIVERB_INPLACEACTIVATE || m_bActive) return S_OK;
        IOleInPlaceSite* pInPlace = nullptr;
        // Uses the site passed with the verb, not the stored one. The reference gained here covers
        // ActivateIn and is released right after it.
        if (pSite == nullptr || FAILED(pSite->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&pInPlace))))
            return E_UNEXPECTED;
        HRESULT hr = ActivateIn(pInPlace);
        pInPlace->Release();
        return hr;
    }
    STDMETHOD(EnumVerbs)(IEnumOLEVERB**) override { return E_NOTIMPL; }
    STDMETHOD(Update)() override { return S_OK; }
    STDMETHOD(IsUpToDate)() override { return S_OK; }
    STDMETHOD(GetUserClassID)(CLSID* p) override
    {
        *p = kTestActiveXClsid;
        return S_OK;
    }
    STDMETHOD(GetUserType)(DWORD, LPOLESTR*) override { return E_NOTIMPL; }
    STDMETHOD(SetExtent)(DWORD, SIZEL* p) override
    {
        // The extent is logged but not kept; the size of the window comes from the site's
        // rectangle and from SetObjectRects.
        Log(L"SetExtent %ld,%ld", p->cx, p->cy);
        return S_OK;
    }
    STDMETHOD(GetExtent)(DWORD, SIZEL*) override { return E_NOTIMPL; }
    STDMETHOD(Advise)(IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    STDMETHOD(Unadvise)(DWORD) override { return E_NOTIMPL; }
    STDMETHOD(EnumAdvise)(IEnumSTATDATA**) override { return E_NOTIMPL; }
    STDMETHOD(GetMiscStatus)(DWORD, DWORD* p) override
    {
        // Logged so that a test can see where the question falls among SetClientSite, InitNew and
        // the activation.
        Log(L"GetMiscStatus");
        *p = g_config.dwMiscStatus;
        return S_OK;
    }
    STDMETHOD(SetColorScheme)(LOGPALETTE*) override { return E_NOTIMPL; }

    // ---- IOleInPlaceObjectWindowless ----------------------------------------------------------
    STDMETHOD(GetWindow)(HWND* p) override
    {
        *p = m_hWnd;
        // A windowless or inactive object has no window, so the caller gets a null handle together
        // with the failure.
        return m_hWnd ? S_OK : E_FAIL;
    }
    STDMETHOD(ContextSensitiveHelp)(WINBOOL) override { return S_OK; }
    STDMETHOD(InPlaceDeactivate)() override
    {
        if (!m_bActive) return S_OK;
        // Cleared before the site is told, so if the site calls back into this method it returns
        // at once.
        m_bActive = false;
        if (m_hWnd != nullptr) DestroyWindow(m_hWnd);
        m_hWnd = nullptr;
        IOleInPlaceSite* pInPlace = nullptr;
        // The object is inactive by now in any case; the site hears of it only if one is set and
        // offers the in-place interface.
        if (m_pClientSite != nullptr &&
            SUCCEEDED(m_pClientSite->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&pInPlace)))) {
            Log(L"site.OnInPlaceDeactivate %08lx", pInPlace->OnInPlaceDeactivate());
            pInPlace->Release();
        }
        return S_OK;
    }
    STDMETHOD(UIDeactivate)() override { return S_OK; }
    STDMETHOD(SetObjectRects)(LPCRECT pos, LPCRECT) override
    {
        Log(L"SetObjectRects %ld,%ld,%ld,%ld", pos->left, pos->top, pos->right, pos->bottom);
        // The second rectangle, the clip, is ignored. The first holds edges, so a position of
        // 10,20,110,70 becomes a window of 100 x 50. Without a window the call is only logged.
        if (m_hWnd != nullptr) MoveWindow(m_hWnd, pos->left, pos->top, pos->right - pos->left, pos->bottom - pos->top, TRUE);
        return S_OK;
    }
    STDMETHOD(ReactivateAndUndo)() override { return E_NOTIMPL; }
    STDMETHOD(OnWindowMessage)(UINT msg, WPARAM, LPARAM, LRESULT* pl) override
    {
        // S_OK tells the host that the message was handled with result 0, so the host should not
        // go on to its default handling.
        Log(L"OnWindowMessage %04x", msg);
        *pl = 0;
        return S_OK;
    }
    STDMETHOD(GetDropTarget)(IDropTarget**) override { return E_NOTIMPL; }

    // ---- IViewObjectEx ------------------------------------------------------------------------
    STDMETHOD(Draw)(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, HDC hdc, LPCRECTL b, LPCRECTL wb,
                    WINBOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR) override
    {
        Log(L"Draw %ld,%ld,%ld,%ld%s", b->left, b->top, b->right, b->bottom, wb != nullptr ? L" wbounds" : L"");
        // The bounds are used as they come, in the units of the device context passed in. The
        // window bounds are only noted in the log.
        RECT rc{b->left, b->top, b->right, b->bottom};
        HBRUSH hBrush = CreateSolidBrush(g_config.crFill);
        FillRect(hdc, &rc, hBrush);
        DeleteObject(hBrush);
        return S_OK;
    }
    STDMETHOD(GetColorSet)(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE**) override { return E_NOTIMPL; }
    STDMETHOD(Freeze)(DWORD, LONG, void*, DWORD*) override { return E_NOTIMPL; }
    STDMETHOD(Unfreeze)(DWORD) override { return E_NOTIMPL; }
    STDMETHOD(SetAdvise)(DWORD, DWORD, IAdviseSink*) override { return S_OK; }
    STDMETHOD(GetAdvise)(DWORD*, DWORD*, IAdviseSink**) override { return E_NOTIMPL; }
    STDMETHOD(GetExtent)(DWORD, LONG, DVTARGETDEVICE*, LPSIZEL) override { return E_NOTIMPL; }
    STDMETHOD(GetRect)(DWORD, LPRECTL) override { return E_NOTIMPL; }
    // With no bits set the object does not claim to be opaque, so a host can't skip what lies
    // behind it.
    STDMETHOD(GetViewStatus)(DWORD* p) override
    {
        *p = 0;
        return S_OK;
    }
    STDMETHOD(QueryHitPoint)(DWORD, LPCRECT prc, POINT pt, LONG, DWORD* pHit) override
    {
        *pHit = PtInRect(prc, pt) ? HITRESULT_HIT : HITRESULT_OUTSIDE;
        return S_OK;
    }
    STDMETHOD(QueryHitRect)(DWORD, LPCRECT, LPCRECT, LONG, DWORD*) override { return E_NOTIMPL; }
    STDMETHOD(GetNaturalExtent)(DWORD, LONG, DVTARGETDEVICE*, HDC, DVEXTENTINFO*, LPSIZEL) override { return E_NOTIMPL; }

    // ---- IPersistStreamInit -------------------------------------------------------------------
    STDMETHOD(GetClassID)(CLSID* p) override
    {
        *p = kTestActiveXClsid;
        return S_OK;
    }
    STDMETHOD(IsDirty)() override { return S_FALSE; }
    STDMETHOD(Load)(LPSTREAM) override { return E_NOTIMPL; }
    STDMETHOD(Save)(LPSTREAM, WINBOOL) override { return E_NOTIMPL; }
    STDMETHOD(GetSizeMax)(ULARGE_INTEGER*) override { return E_NOTIMPL; }
    STDMETHOD(InitNew)() override
    {
        Log(L"InitNew");
        // A test can set a failure here to see what the host does with an object that won't
        // initialise.
        return g_config.hrInitNew;
    }

    // ---- IOleControl --------------------------------------------------------------------------
    STDMETHOD(GetControlInfo)(CONTROLINFO*) override { return E_NOTIMPL; }
    STDMETHOD(OnMnemonic)(MSG*) override { return E_NOTIMPL; }
    STDMETHOD(OnAmbientPropertyChange)(DISPID) override { return S_OK; }
    STDMETHOD(FreezeEvents)(WINBOOL) override { return S_OK; }

private:
    void ReleaseSite()
    {
        if (m_pClientSite != nullptr) m_pClientSite->Release();
        m_pClientSite = nullptr;
    }

    // Takes the windowless path only if the configuration wants it and the site offers the
    // interface; otherwise it falls through to a window of its own. Each answer of the site is
    // logged in the order it was asked for, so the order of the calls matters to tests that
    // compare the log.
    HRESULT ActivateIn(IOleInPlaceSite* pInPlace)
    {
        // Asks for the site's window before any activation call, to show whether the site can
        // already answer with a real one.
        if (g_config.bEarlyGetWindow) {
            HWND hWnd = nullptr;
            const HRESULT hr = pInPlace->GetWindow(&hWnd);
            Log(L"site.GetWindow %08lx %s", hr, IsWindow(hWnd) ? L"window" : L"none");
        }
        // The answer is only recorded; the activation goes on even when the site says no.
        Log(L"site.CanInPlaceActivate %08lx", pInPlace->CanInPlaceActivate());
        IOleInPlaceSiteWindowless* pWindowless = nullptr;
        if (g_config.bWindowless &&
            SUCCEEDED(pInPlace->QueryInterface(IID_IOleInPlaceSiteWindowless, reinterpret_cast<void**>(&pWindowless)))) {
            const HRESULT hrCan = pWindowless->CanWindowlessActivate();
            WINBOOL bNoRedraw = FALSE;
            const HRESULT hr = pWindowless->OnInPlaceActivateEx(&bNoRedraw, ACTIVATE_WINDOWLESS);
            Log(L"site.OnInPlaceActivateEx windowless %08lx %08lx", hrCan, hr);
            // The result of OnInPlaceActivateEx alone decides whether the object counts as active.
            // The answer to CanWindowlessActivate is just logged.
            m_bActive = SUCCEEDED(hr);
            if (g_config.bPaintBackground) {
                HDC hDC = nullptr;
                const HRESULT hrDC = pWindowless->GetDC(nullptr, OLEDC_PAINTBKGND, &hDC);
                Log(L"site.GetDC %08lx %s", hrDC, hDC != nullptr ? L"dc" : L"none");
                // A device context is given back only if one was received, since the site may
                // refuse it.
                if (hDC != nullptr) pWindowless->ReleaseDC(hDC);
            }
            pWindowless->Release();
            return hr;
        }
        const HRESULT hr = pInPlace->OnInPlaceActivate();
        Log(L"site.OnInPlaceActivate %08lx", hr);
        HWND hParent = nullptr;
        Log(L"site.GetWindow %08lx", pInPlace->GetWindow(&hParent));
        IOleInPlaceFrame* pFrame = nullptr;
        IOleInPlaceUIWindow* pDoc = nullptr;
        RECT rcPos{}, rcClip{};
        // Sets the size field and zeroes the rest, so the accelerator handle logged below is null
        // unless the site fills it in.
        OLEINPLACEFRAMEINFO info{sizeof(info)};
        const HRESULT hrContext = pInPlace->GetWindowContext(&pFrame, &pDoc, &rcPos, &rcClip, &info);
        Log(L"site.GetWindowContext %08lx %p", hrContext, static_cast<void*>(info.haccel));
        // The site hands out both pointers with a reference and may leave either null. Nothing
        // here needs them later, so they are released at once.
        if (pFrame != nullptr) pFrame->Release();
        if (pDoc != nullptr) pDoc->Release();
        WNDCLASSW wc{};
        wc.lpfnWndProc = &FillWindowProc;
        wc.hInstance = g_hInstance;
        wc.lpszClassName = L"TestActiveXWindow";
        // Registering fails for every object after the first because the class exists by then. The
        // result is ignored, and the first registration serves them all.
        RegisterClassW(&wc);
        // Starts at the parent's corner with just the width and height of the site's rectangle;
        // SetObjectRects then gives it its position.
        m_hWnd = CreateWindowExW(0, L"TestActiveXWindow", L"", WS_CHILD | WS_VISIBLE, 0, 0, rcPos.right - rcPos.left,
                                 rcPos.bottom - rcPos.top, hParent, nullptr, g_hInstance, nullptr);
        m_bActive = SUCCEEDED(hr);
        return hr;
    }

    // Starts at 1, the reference of whoever made the object, so the maker has to release it.
    ULONG m_nRef = 1;
    // A counted reference, taken in SetClientSite and given up in ReleaseSite.
    IOleClientSite* m_pClientSite = nullptr;
    HWND m_hWnd = nullptr;
    bool m_bActive = false;
};

// There is one static factory that is never deleted, so it keeps no count: AddRef and Release
// return fixed numbers, and QueryInterface can hand out the pointer without counting.
class Factory : public IClassFactory {
public:
    STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override
    {
        *ppv = nullptr;
        if (riid != IID_IUnknown && riid != IID_IClassFactory) return E_NOINTERFACE;
        *ppv = this;
        return S_OK;
    }
    STDMETHOD_(ULONG, AddRef)() override { return 2; }
    STDMETHOD_(ULONG, Release)() override { return 1; }
    STDMETHOD(CreateInstance)(IUnknown* pOuter, REFIID riid, void** ppv) override
    {
        if (pOuter != nullptr) return CLASS_E_NOAGGREGATION;
        auto* pObject = new TestObject;
        const HRESULT hr = pObject->QueryInterface(riid, ppv);
        // Drops the maker's reference. After a successful query the count goes from 2 to 1 and the
        // caller owns the object. If the interface was refused it goes from 1 to 0 and the object
        // deletes itself, so a failure leaves nothing behind.
        pObject->Release();
        return hr;
    }
    STDMETHOD(LockServer)(WINBOOL) override { return S_OK; }
};

Factory g_factory;

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID)
{
    if (dwReason == DLL_PROCESS_ATTACH) g_hInstance = hInstance;
    return TRUE;
}

extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID, REFIID riid, void** ppv)
{
    return g_factory.QueryInterface(riid, ppv);
}

// Never agrees to unloading, so the log, the configuration and the window procedure stay in place
// while COM frees unused libraries.
extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow() { return S_FALSE; }

// Copies the settings, so the caller's structure need not live on; null brings back the defaults.
// The log starts afresh, but the object count is left alone, as objects may still be alive.
extern "C" void WINAPI TestActiveXConfigure(const TestActiveXConfig* pConfig)
{
    g_config = pConfig != nullptr ? *pConfig : TestActiveXConfig{};
    g_log.clear();
}

// Points into the live log, so the text has to be used or copied before the next logged call or
// TestActiveXConfigure changes it.
extern "C" const wchar_t* WINAPI TestActiveXLog() { return g_log.c_str(); }

// Lets a test check that the host released everything: the count is back at 0 once the last object
// is gone.
extern "C" LONG WINAPI TestActiveXObjects() { return g_nObjects; }
