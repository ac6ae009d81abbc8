/*
 * Hosts the system's windowless text engine for a rich edit element: the engine holds and lays out
 * the text, while this object answers its questions from stored formats, flags and styles and
 * passes its requests to the owner element. CreateRichEditHost makes the object, and Init fills in
 * the defaults before it creates the engine, which may ask for them at once. A later change is
 * typically stored first and then reported through TellEngine, after which the engine reads the
 * value back through a TxGet method. Caret and input-method calls go to the owner's window.
 */
#include "TxtWinHost.h"

#include <imm.h>

#include <new>

#include "DuiRichEdit.h"
#include "RichEditLibrary.h"

const IID kIidTextServices = {0x8D33F740, 0xCF58, 0x11CE, {0xA8, 0x9D, 0x00, 0xAA, 0x00, 0x6C, 0xAD, 0xC5}};
const IID kIidTextHost = {0xC5BDD8D0, 0xD26E, 0x11CE, {0xA8, 0x9E, 0x00, 0xAA, 0x00, 0x6C, 0xAD, 0xC5}};

namespace {

using CreateTextServicesProc = HRESULT(WINAPI*)(IUnknown*, ITextHost*, IUnknown**);

constexpr LONG kDefaultMaxLength = 32767;
constexpr DWORD kCharFormatMask = CFM_SIZE | CFM_OFFSET | CFM_FACE | CFM_CHARSET | CFM_COLOR | CFM_BOLD |
                                  CFM_ITALIC | CFM_UNDERLINE;  // 0xF8000007
constexpr DWORD kParaFormatMask = 0x8001003F;
// The part of the window style that TxGetScrollBars lets through to the engine.
constexpr DWORD kScrollBarStyles = WS_VSCROLL | WS_HSCROLL | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_DISABLENOSCROLL;

int ScreenPixelsPerInch(int nIndex)
{
    HDC hdc = ::GetDC(nullptr);
    const int nDpi = ::GetDeviceCaps(hdc, nIndex);
    ::ReleaseDC(nullptr, hdc);
    // The result is used as a divisor, so a failed query falls back to 96 instead of zero.
    return nDpi > 0 ? nDpi : 96;
}

// HIMETRIC is hundredths of a millimetre, 2540 to the inch: 96 pixels at 96 dpi give 2540, 48 give
// 1270.
LONG HostPixelsToHimetric(LONG nPixels, int nIndex) { return ::MulDiv(2540, nPixels, ScreenPixelsPerInch(nIndex)); }

// A font's height in twips; a LOGFONT height is negative for a character height.
LONG FontHeightInTwips(LONG lfHeight) { return ::MulDiv(lfHeight, -1440, ScreenPixelsPerInch(LOGPIXELSY)); }

// Overwrites size, effects, character set and face, but leaves colour, offset and dwMask to the
// caller. A height of -16 at 96 dpi becomes -16 * -1440 / 96 = 240 twips, which is 12 points.
void CopyFontIntoFormat(const LOGFONTW& lf, CHARFORMAT2W& cf)
{
    cf.yHeight = FontHeightInTwips(lf.lfHeight);
    // Cleared first, so that a change from a bold font to a plain one does not leave the old
    // effect behind.
    cf.dwEffects &= ~(CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE);
    if (lf.lfWeight >= FW_BOLD) cf.dwEffects |= CFE_BOLD;
    if (lf.lfItalic) cf.dwEffects |= CFE_ITALIC;
    if (lf.lfUnderline) cf.dwEffects |= CFE_UNDERLINE;
    cf.bCharSet = lf.lfCharSet;
    cf.bPitchAndFamily = lf.lfPitchAndFamily;
    wcsncpy_s(cf.szFaceName, lf.lfFaceName, _TRUNCATE);
}

}  // namespace

BOOL LoadRichEditLibrary()
{
    // A recorded entry means the library is loaded already, so later hosts share it and no second
    // module reference is taken.
    if (GetCreateTextServices() != nullptr) return TRUE;
    HMODULE hModule = ::LoadLibraryW(L"msftedit.dll");
    if (hModule == nullptr) hModule = ::LoadLibraryW(L"riched20.dll");
    if (hModule == nullptr) return FALSE;
    FARPROC pfn = ::GetProcAddress(hModule, "CreateTextServices");
    if (pfn == nullptr) {
        ::FreeLibrary(hModule);
        return FALSE;
    }
    // From here the record owns the module, so this function must not free it any more.
    SetRichEditLibrary(hModule, pfn);
    return TRUE;
}

// Answers 1 in every case; the caller learns of success from *ppHost, which stays null on failure.
// On success the caller receives the one reference the host starts with.
int CreateRichEditHost(CDuiRichEdit* pOwner, const CREATESTRUCTW* pcs, CTxtWinHost** ppHost)
{
    *ppHost = nullptr;
    auto* pHost = new (std::nothrow) CTxtWinHost;
    if (pHost == nullptr) return 1;
    if (pHost->Init(pOwner, pcs)) {
        *ppHost = pHost;
    } else {
        // Init sets the count to 1 before it can fail, so this Release deletes the half-made host,
        // together with an engine it may already hold.
        pHost->Release();
    }
    return 1;
}

CTxtWinHost::CTxtWinHost()
{
    m_cf.cbSize = sizeof(m_cf);
    m_pf.cbSize = sizeof(m_pf);
}

CTxtWinHost::~CTxtWinHost()
{
    // Null when Init failed before it got an engine. The engine is deactivated and released in the
    // destructor's body, while the host's members still exist for calls it may make back.
    if (m_pServices != nullptr) {
        m_pServices->OnTxInPlaceDeactivate();
        m_pServices->Release();
        m_pServices = nullptr;
    }
}

// The order matters: owner, formats, style, flags and length limit are all in place before the
// engine is created, because the engine can call this host during its creation. FALSE leaves an
// object that is fit only for Release.
BOOL CTxtWinHost::Init(CDuiRichEdit* pOwner, const CREATESTRUCTW* pcs)
{
    m_pOwner = pOwner;
    m_nRefCount = 1;
    if (FAILED(InitDefaultCharFormat(pOwner, &m_cf, nullptr))) return FALSE;

    m_pf = PARAFORMAT2{};
    m_pf.cbSize = sizeof(m_pf);
    m_pf.dwMask = kParaFormatMask;
    m_pf.wAlignment = PFA_LEFT;
    m_pf.cTabCount = 1;
    // Tab stops in a paragraph format are in twips, so this one stands at half an inch.
    m_pf.rgxTabs[0] = 720;

    // Only the default without a CREATESTRUCT: a given style replaces it whole, so ES_MULTILINE
    // must then be part of that style.
    m_dwStyle = ES_MULTILINE;
    SetFlag(FLAG_RICHTEXT, pOwner->IsRich());
    m_nMaxLength = pOwner->GetMaxChar() > 0 ? pOwner->GetMaxChar() : kDefaultMaxLength;
    if (pcs != nullptr) {
        m_dwStyle = static_cast<DWORD>(pcs->style);
        // Text wraps only if the style asks for no horizontal scrolling. Without a CREATESTRUCT
        // this flag is not set here.
        if ((m_dwStyle & (ES_AUTOHSCROLL | WS_HSCROLL)) == 0) m_dwFlags |= FLAG_WORDWRAP;
    }
    // Centring wins when both alignment bits are set.
    if (m_dwStyle & ES_CENTER) m_pf.wAlignment = PFA_CENTER;
    else if (m_dwStyle & ES_RIGHT) m_pf.wAlignment = PFA_RIGHT;

    // The owner draws its frame under the text, and some engines read the back style only
    // when they are made, not when told of a change later.
    m_dwFlags |= FLAG_INPLACEACTIVE | FLAG_TRANSPARENT;
    if (!LoadRichEditLibrary()) return FALSE;
    auto pfnCreate = reinterpret_cast<CreateTextServicesProc>(GetCreateTextServices());
    IUnknown* pUnknown = nullptr;
    if (FAILED(pfnCreate(nullptr, this, &pUnknown)) || pUnknown == nullptr) return FALSE;
    // This takes a reference of its own, so the IUnknown from the creation can be released
    // straight away whether or not the query succeeded.
    const HRESULT hr = pUnknown->QueryInterface(kIidTextServices, reinterpret_cast<void**>(&m_pServices));
    pUnknown->Release();
    if (FAILED(hr) || m_pServices == nullptr) {
        // The destructor calls through any non-null pointer, so a failed query must leave null.
        m_pServices = nullptr;
        return FALSE;
    }
    if (pcs != nullptr && pcs->lpszName != nullptr && FAILED(m_pServices->TxSetText(pcs->lpszName))) return FALSE;
    return TRUE;
}

// Builds the format from the owner's text colour and a font. A font passed in stays the caller's;
// with null, a temporary one is made from the owner's settings.
HRESULT CTxtWinHost::InitDefaultCharFormat(CDuiRichEdit* pOwner, CHARFORMAT2W* pcf, HFONT hFont)
{
    *pcf = CHARFORMAT2W{};
    pcf->cbSize = sizeof(CHARFORMAT2W);
    HFONT hOwnFont = nullptr;
    if (hFont == nullptr) hFont = hOwnFont = CreateOwnerFont(pOwner);
    LOGFONTW lf{};
    ::GetObjectW(hFont, sizeof(lf), &lf);
    // The LOGFONT is a copy, so the temporary font can go before the format is filled.
    if (hOwnFont != nullptr) ::DeleteObject(hOwnFont);
    pcf->dwMask = kCharFormatMask;
    const Gdiplus::ARGB argb = pOwner->GetTextColor();
    // The owner's colour is ARGB and a COLORREF keeps red in the low byte, so the channels are
    // taken apart: 0xFF336699 becomes RGB(0x33, 0x66, 0x99), stored as 0x00996633. The alpha is
    // dropped.
    pcf->crTextColor = RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
    pcf->yOffset = 0;
    CopyFontIntoFormat(lf, *pcf);
    return S_OK;
}

HFONT CTxtWinHost::CreateOwnerFont(CDuiRichEdit* pOwner)
{
    return CDuiRichEdit::CreateLogFont(pOwner->GetFontFace(), pOwner->GetFontSize(), pOwner->GetFontStyle());
}

// ---- Setters -------------------------------------------------------------------------------

void CTxtWinHost::TellEngine(DWORD dwBit, DWORD dwValue)
{
    // Without an engine the stored value is enough, as the engine asks for it when it is made. The
    // first argument says which properties changed; the second carries the new state of on/off
    // bits.
    if (m_pServices != nullptr) m_pServices->OnTxPropertyBitsChange(dwBit, dwValue);
}

// Changes the host's own record only; a caller that wants the engine to notice must follow with
// TellEngine.
void CTxtWinHost::SetFlag(DWORD dwFlag, BOOL bOn)
{
    if (bOn) m_dwFlags |= dwFlag;
    else m_dwFlags &= ~dwFlag;
}

void CTxtWinHost::SetClientRect(const RECT* prc)
{
    m_rcClient = *prc;
    // The extent is brought in line before the engine is told, so that it finds both values up to
    // date if it asks during the call.
    m_sizeExtent.cx = HostPixelsToHimetric(m_rcClient.right - m_rcClient.left, LOGPIXELSX);
    m_sizeExtent.cy = HostPixelsToHimetric(m_rcClient.bottom - m_rcClient.top, LOGPIXELSY);
    // The engine re-reads the client rectangle only on this bit (not the view-inset one).
    TellEngine(TXTBIT_CLIENTRECTCHANGE, TRUE);
}

// Only the font's description is copied, so the handle stays the caller's and may be deleted
// afterwards. A null or unreadable handle leaves the old format in force.
void CTxtWinHost::SetFont(HFONT hFont)
{
    if (hFont == nullptr) return;
    LOGFONTW lf{};
    if (::GetObjectW(hFont, sizeof(lf), &lf) == 0) return;
    CopyFontIntoFormat(lf, m_cf);
    ++m_nFontsTaken;
    TellEngine(TXTBIT_CHARFORMATCHANGE, TRUE);
}

void CTxtWinHost::SetColor(COLORREF crText)
{
    m_cf.crTextColor = crText;
    TellEngine(TXTBIT_CHARFORMATCHANGE, TRUE);
}

void CTxtWinHost::LimitText(LONG nChars)
{
    // Zero or a negative number does not mean "no text" but goes back to the default of 32767.
    m_nMaxLength = nChars > 0 ? nChars : kDefaultMaxLength;
    TellEngine(TXTBIT_MAXLENGTHCHANGE, TRUE);
}

void CTxtWinHost::SetRichTextFlag(BOOL bRich)
{
    SetFlag(FLAG_RICHTEXT, bRich);
    TellEngine(TXTBIT_RICHTEXT, bRich ? TXTBIT_RICHTEXT : 0);
}

void CTxtWinHost::SetTransparent(BOOL bTransparent)
{
    SetFlag(FLAG_TRANSPARENT, bTransparent);
    TellEngine(TXTBIT_BACKSTYLECHANGE, 0);
}

// Read-only lives in the window style, not in the flags; TxGetPropertyBits reads it from there.
void CTxtWinHost::SetReadOnly(BOOL bReadOnly)
{
    if (bReadOnly) m_dwStyle |= ES_READONLY;
    else m_dwStyle &= ~static_cast<DWORD>(ES_READONLY);
    TellEngine(TXTBIT_READONLY, bReadOnly ? TXTBIT_READONLY : 0);
}

void CTxtWinHost::SetWordWrap(BOOL bWordWrap)
{
    SetFlag(FLAG_WORDWRAP, bWordWrap);
    TellEngine(TXTBIT_WORDWRAP, bWordWrap ? TXTBIT_WORDWRAP : 0);
}

void CTxtWinHost::SetAllowBeep(BOOL bAllowBeep)
{
    SetFlag(FLAG_ALLOWBEEP, bAllowBeep);
    TellEngine(TXTBIT_ALLOWBEEP, bAllowBeep ? TXTBIT_ALLOWBEEP : 0);
}

void CTxtWinHost::SetSaveSelection(BOOL bSave)
{
    SetFlag(FLAG_SAVESELECTION, bSave);
    TellEngine(TXTBIT_SAVESELECTION, bSave ? TXTBIT_SAVESELECTION : 0);
}

void CTxtWinHost::SetDefaultAlign(WORD wAlign)
{
    m_pf.wAlignment = wAlign;
    TellEngine(TXTBIT_PARAFORMATCHANGE, 0);
}

void CTxtWinHost::SetDefaultLeftIndent(LONG nIndent)
{
    m_pf.dxOffset = nIndent;
    TellEngine(TXTBIT_PARAFORMATCHANGE, 0);
}

void CTxtWinHost::SetAccelPos(LONG nPos)
{
    m_nAccelPos = nPos;
    TellEngine(TXTBIT_SHOWACCELERATOR, 0);
}

WCHAR CTxtWinHost::SetPasswordChar(WCHAR chPassword)
{
    const WCHAR chOld = m_chPassword;
    m_chPassword = chPassword;
    TellEngine(TXTBIT_USEPASSWORD, chPassword != 0 ? TXTBIT_USEPASSWORD : 0);
    return chOld;
}

void CTxtWinHost::SetDisabled(BOOL bDisabled)
{
    m_cf.dwMask |= CFM_COLOR | CFM_DISABLED;
    m_cf.dwEffects |= CFE_AUTOCOLOR;
    if (bDisabled) m_cf.dwEffects |= CFE_DISABLED;
    else m_cf.dwEffects &= ~static_cast<DWORD>(CFE_DISABLED);
    TellEngine(TXTBIT_CHARFORMATCHANGE, TRUE);
}

// The style bit follows the width: zero clears ES_SELECTIONBAR, another width sets it. Answers the
// previous width.
LONG CTxtWinHost::SetSelBarWidth(LONG nWidth)
{
    const LONG nOld = m_nSelBarWidth;
    m_nSelBarWidth = nWidth;
    if (nWidth != 0) m_dwStyle |= ES_SELECTIONBAR;
    else m_dwStyle &= ~static_cast<DWORD>(ES_SELECTIONBAR);
    TellEngine(TXTBIT_SELBARCHANGE, TRUE);
    return nOld;
}

void CTxtWinHost::SetExtent(const SIZEL* pExtent)
{
    m_sizeExtent = *pExtent;
    TellEngine(TXTBIT_EXTENTCHANGE, TRUE);
}

// Replaces the stored format without a call to TellEngine, unlike SetFont and SetColor.
void CTxtWinHost::SetDefaultCharFormat(const CHARFORMAT2W& cf) { m_cf = cf; }

void CTxtWinHost::SetDefaultParaFormat(const PARAFORMAT2& pf) { m_pf = pf; }

// The flag follows the engine: it is set only after a successful activation, so a refused one
// leaves the state as it was. Without an engine the answer is FALSE.
BOOL CTxtWinHost::SetActive(BOOL bActive)
{
    if (m_pServices == nullptr) return FALSE;
    if (bActive) {
        if (FAILED(m_pServices->OnTxInPlaceActivate(nullptr))) return FALSE;
        m_dwFlags |= FLAG_INPLACEACTIVE;
        return TRUE;
    }
    m_pServices->OnTxInPlaceDeactivate();
    m_dwFlags &= ~static_cast<DWORD>(FLAG_INPLACEACTIVE);
    return TRUE;
}

BOOL CTxtWinHost::DoSetCursor(const RECT* prc, const POINT* pt)
{
    // A null rectangle means the stored client rectangle; a point outside the chosen one leaves
    // the cursor alone and answers FALSE.
    const RECT rc = prc != nullptr ? *prc : m_rcClient;
    if (m_pServices == nullptr || !::PtInRect(&rc, *pt)) return FALSE;
    HWND hWnd = OwnerWindow();
    HDC hdc = ::GetDC(hWnd);
    // An in-place active engine knows its client rectangle and takes null for it. It needs an
    // explicit one when it is inactive or when the caller named another rectangle.
    const RECT* prcClient = ((m_dwFlags & FLAG_INPLACEACTIVE) && prc == nullptr) ? nullptr : &rc;
    m_pServices->OnTxSetCursor(DVASPECT_CONTENT, -1, nullptr, nullptr, hdc, nullptr, prcClient, pt->x, pt->y);
    ::ReleaseDC(hWnd, hdc);
    return TRUE;
}

HWND CTxtWinHost::OwnerWindow() const { return m_pOwner != nullptr ? m_pOwner->GetHostHWnd() : nullptr; }

// ---- IUnknown -------------------------------------------------------------------------------

HRESULT STDMETHODCALLTYPE CTxtWinHost::QueryInterface(REFIID riid, void** ppvObject)
{
    if (ppvObject == nullptr) return E_POINTER;
    *ppvObject = nullptr;
    if (riid == IID_IUnknown || riid == kIidTextHost) {
        *ppvObject = static_cast<ITextHost*>(this);
        // The pointer handed out counts as a new reference, which the caller must release.
        AddRef();
        return S_OK;
    }
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE CTxtWinHost::AddRef() { return ++m_nRefCount; }

ULONG STDMETHODCALLTYPE CTxtWinHost::Release()
{
    // The count is copied first, because the member no longer exists after the delete.
    const ULONG nCount = --m_nRefCount;
    if (nCount == 0) delete this;
    return nCount;
}

// ---- ITextHost ------------------------------------------------------------------------------

HDC CTxtWinHost::TxGetDC() { return ::GetDC(nullptr); }

// Must name the same null window that TxGetDC used, as the DC belongs to the screen.
INT CTxtWinHost::TxReleaseDC(HDC hdc) { return ::ReleaseDC(nullptr, hdc); }

// The four scroll-bar calls report success without doing anything, so the engine carries on as if
// a bar had been updated.
WINBOOL CTxtWinHost::TxShowScrollBar(INT, WINBOOL) { return TRUE; }

WINBOOL CTxtWinHost::TxEnableScrollBar(INT, INT) { return TRUE; }

WINBOOL CTxtWinHost::TxSetScrollRange(INT, LONG, INT, WINBOOL) { return TRUE; }

WINBOOL CTxtWinHost::TxSetScrollPos(INT, INT, WINBOOL) { return TRUE; }

void CTxtWinHost::TxInvalidateRect(LPCRECT prc, WINBOOL)
{
    // A null rectangle from the engine means everything, which here is the element's client
    // rectangle and not the whole dialog.
    if (m_pOwner != nullptr) m_pOwner->InvalidateRect(prc != nullptr ? prc : &m_rcClient, TRUE);
}

void CTxtWinHost::TxViewChange(WINBOOL fUpdate)
{
    // The owner decides: it is redrawn only when its OnTxViewChange answers nonzero.
    if (m_pOwner != nullptr && m_pOwner->OnTxViewChange(fUpdate)) m_pOwner->UpdateControl(TRUE, FALSE);
}

WINBOOL CTxtWinHost::TxCreateCaret(HBITMAP hbmp, INT xWidth, INT yHeight)
{
    // The caret belongs to the owner's window, so the positions given to TxSetCaretPos are client
    // coordinates of that window, not of the element.
    return ::CreateCaret(OwnerWindow(), hbmp, xWidth, yHeight);
}

WINBOOL CTxtWinHost::TxShowCaret(WINBOOL fShow) { return fShow ? ::ShowCaret(OwnerWindow()) : ::HideCaret(OwnerWindow()); }

WINBOOL CTxtWinHost::TxSetCaretPos(INT x, INT y) { return ::SetCaretPos(x, y); }

// No timer runs: the caret does not blink and the engine's auto-scroll waits for input.
WINBOOL CTxtWinHost::TxSetTimer(UINT, UINT)
{
    m_dwFlags |= FLAG_TIMER;
    return FALSE;
}

void CTxtWinHost::TxKillTimer(UINT) { m_dwFlags &= ~static_cast<DWORD>(FLAG_TIMER); }

void CTxtWinHost::TxScrollWindowEx(INT, INT, LPCRECT, LPCRECT, HRGN, LPRECT, UINT) {}

void CTxtWinHost::TxSetCapture(WINBOOL fCapture)
{
    if (m_pOwner != nullptr) m_pOwner->OnFocusChange(fCapture);
    SetFlag(FLAG_CAPTURED, fCapture);
}

void CTxtWinHost::TxSetFocus()
{
    // Focus is handed to the owner element; the system focus is not touched here.
    if (m_pOwner != nullptr) m_pOwner->OnFocusChange(TRUE);
}

void CTxtWinHost::TxSetCursor(HCURSOR hcur, WINBOOL) { ::SetCursor(hcur); }

WINBOOL CTxtWinHost::TxScreenToClient(LPPOINT lppt) { return ::ScreenToClient(OwnerWindow(), lppt); }

WINBOOL CTxtWinHost::TxClientToScreen(LPPOINT lppt) { return ::ClientToScreen(OwnerWindow(), lppt); }

HRESULT CTxtWinHost::TxActivate(LONG*) { return S_OK; }

HRESULT CTxtWinHost::TxDeactivate(LONG) { return S_OK; }

HRESULT CTxtWinHost::TxGetClientRect(LPRECT prc)
{
    *prc = m_rcClient;
    return S_OK;
}

// No inset: the text may use the client rectangle up to its edges.
HRESULT CTxtWinHost::TxGetViewInset(LPRECT prc)
{
    *prc = RECT{0, 0, 0, 0};
    return S_OK;
}

// The engine gets the address of the member, not a copy, so it stays valid only as long as the
// host. The cast works because the longer structure begins with the fields of the shorter one, and
// cbSize tells which it is.
HRESULT CTxtWinHost::TxGetCharFormat(const CHARFORMATW** ppCF)
{
    *ppCF = reinterpret_cast<const CHARFORMATW*>(&m_cf);
    return S_OK;
}

HRESULT CTxtWinHost::TxGetParaFormat(const PARAFORMAT** ppPF)
{
    *ppPF = reinterpret_cast<const PARAFORMAT*>(&m_pf);
    return S_OK;
}

COLORREF CTxtWinHost::TxGetSysColor(int nIndex) { return ::GetSysColor(nIndex); }

HRESULT CTxtWinHost::TxGetBackStyle(TXTBACKSTYLE* pstyle)
{
    *pstyle = (m_dwFlags & FLAG_TRANSPARENT) ? TXTBACK_TRANSPARENT : TXTBACK_OPAQUE;
    return S_OK;
}

HRESULT CTxtWinHost::TxGetMaxLength(DWORD* plength)
{
    *plength = static_cast<DWORD>(m_nMaxLength);
    return S_OK;
}

HRESULT CTxtWinHost::TxGetScrollBars(DWORD* pdwScrollBar)
{
    *pdwScrollBar = m_dwStyle & kScrollBarStyles;
    return S_OK;
}

HRESULT CTxtWinHost::TxGetPasswordChar(TCHAR* pch)
{
    *pch = m_chPassword;
    return S_OK;
}

HRESULT CTxtWinHost::TxGetAcceleratorPos(LONG* pcp)
{
    *pcp = m_nAccelPos;
    return S_OK;
}

HRESULT CTxtWinHost::TxGetExtent(LPSIZEL lpExtent)
{
    *lpExtent = m_sizeExtent;
    return S_OK;
}

// Format changes reported by the engine are accepted but not stored: m_cf and m_pf remain the
// defaults set through this host.
HRESULT CTxtWinHost::OnTxCharFormatChange(const CHARFORMATW*) { return S_OK; }

HRESULT CTxtWinHost::OnTxParaFormatChange(const PARAFORMAT*) { return S_OK; }

// Gathers the bits from two places, the host's flags and the window style, and returns only those
// in dwMask. A new on/off property needs a line here as well as a setter, or the engine reads it
// as off.
HRESULT CTxtWinHost::TxGetPropertyBits(DWORD dwMask, DWORD* pdwBits)
{
    DWORD dwBits = 0;
    if (m_dwFlags & FLAG_RICHTEXT) dwBits |= TXTBIT_RICHTEXT;
    if (m_dwStyle & ES_MULTILINE) dwBits |= TXTBIT_MULTILINE;
    if (m_dwStyle & ES_READONLY) dwBits |= TXTBIT_READONLY;
    if (m_dwStyle & ES_PASSWORD) dwBits |= TXTBIT_USEPASSWORD;
    // The style states the opposite of the property: without ES_NOHIDESEL the selection is hidden
    // when focus is lost.
    if (!(m_dwStyle & ES_NOHIDESEL)) dwBits |= TXTBIT_HIDESELECTION;
    if (m_dwFlags & FLAG_AUTOWORDSEL) dwBits |= TXTBIT_AUTOWORDSEL;
    if (m_dwFlags & FLAG_WORDWRAP) dwBits |= TXTBIT_WORDWRAP;
    if (m_dwFlags & FLAG_ALLOWBEEP) dwBits |= TXTBIT_ALLOWBEEP;
    if (m_dwFlags & FLAG_SAVESELECTION) dwBits |= TXTBIT_SAVESELECTION;
    *pdwBits = dwBits & dwMask;
    return S_OK;
}

HRESULT CTxtWinHost::TxNotify(DWORD iNotify, void* pv)
{
    if (iNotify == EN_REQUESTRESIZE && pv != nullptr) {
        const auto* pResize = static_cast<const REQRESIZE*>(pv);
        // The top-left corner stays and only the size is taken over: a client rectangle from (10,
        // 20) to (110, 40) with a request of 150 by 60 ends at (160, 80).
        RECT rc = m_rcClient;
        rc.right = rc.left + (pResize->rc.right - pResize->rc.left);
        rc.bottom = rc.top + (pResize->rc.bottom - pResize->rc.top);
        SetClientRect(&rc);
    }
    // Comes after the resize, so the owner already finds the new client rectangle when it hears of
    // the request.
    if (m_pOwner != nullptr) m_pOwner->OnTxNotify(iNotify, pv);
    return S_OK;
}

HIMC CTxtWinHost::TxImmGetContext() { return ::ImmGetContext(OwnerWindow()); }

// Has to name the window the context was taken from, so both calls go through OwnerWindow.
void CTxtWinHost::TxImmReleaseContext(HIMC himc) { ::ImmReleaseContext(OwnerWindow(), himc); }

HRESULT CTxtWinHost::TxGetSelectionBarWidth(LONG* lSelBarWidth)
{
    *lSelBarWidth = m_nSelBarWidth;
    return S_OK;
}
