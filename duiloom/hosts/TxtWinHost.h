// CTxtWinHost: the host object the windowless rich edit engine talks to (ITextHost). It answers
// the engine's questions about formats, size, style, DC, caret and colours for its owner
// CDuiRichEdit and passes the engine's notices on to it. The engine library is loaded once
// per process (LoadRichEditLibrary) and freed when the framework shuts down.
#pragma once

#include <windows.h>

#include <richedit.h>
#include <textserv.h>

class CDuiRichEdit;

// The engine's interface ids, which the MinGW libraries do not carry.
extern const IID kIidTextServices;  // {8D33F740-CF58-11CE-A89D-00AA006CADC5}
extern const IID kIidTextHost;      // {C5BDD8D0-D26E-11CE-A89E-00AA006CADC5}

// msftedit.dll, else riched20.dll, and its "CreateTextServices"; TRUE once the entry is known.
BOOL LoadRichEditLibrary();

class CTxtWinHost : public ITextHost {
public:
    // Flag bits of the host.
    enum : DWORD {
        FLAG_AUTOWORDSEL = 0x1,
        FLAG_WORDWRAP = 0x2,
        FLAG_ALLOWBEEP = 0x4,
        FLAG_RICHTEXT = 0x8,
        FLAG_SAVESELECTION = 0x10,
        FLAG_INPLACEACTIVE = 0x20,
        FLAG_TRANSPARENT = 0x40,
        FLAG_TIMER = 0x80,
        FLAG_CAPTURED = 0x100,
    };

    CTxtWinHost();
    virtual ~CTxtWinHost();
    CTxtWinHost(const CTxtWinHost&) = delete;
    CTxtWinHost& operator=(const CTxtWinHost&) = delete;

    // Owner, formats, style from the creation record (may be null), then the engine; FALSE
    // when the engine cannot be had or refuses the window name as text.
    BOOL Init(CDuiRichEdit* pOwner, const CREATESTRUCTW* pcs);
    // The default character format from a font, the owner's font when hFont is null.
    HRESULT InitDefaultCharFormat(CDuiRichEdit* pOwner, CHARFORMAT2W* pcf, HFONT hFont);
    HFONT CreateOwnerFont(CDuiRichEdit* pOwner);

    ITextServices* GetTextServices() const { return m_pServices; }
    // The owner lets go: no more calls reach it.
    void DetachOwner() { m_pOwner = nullptr; }

    // ---- Setters the owner uses (each tells the engine) ---------------------------------------
    void SetClientRect(const RECT* prc);
    RECT GetClientRect() const { return m_rcClient; }
    void SetFont(HFONT hFont);
    void SetColor(COLORREF crText);
    void LimitText(LONG nChars);
    void SetRichTextFlag(BOOL bRich);
    void SetTransparent(BOOL bTransparent);
    void SetReadOnly(BOOL bReadOnly);
    void SetWordWrap(BOOL bWordWrap);
    void SetAllowBeep(BOOL bAllowBeep);
    void SetSaveSelection(BOOL bSave);
    void SetDefaultAlign(WORD wAlign);
    void SetDefaultLeftIndent(LONG nIndent);
    void SetAccelPos(LONG nPos);
    WCHAR SetPasswordChar(WCHAR chPassword);
    void SetDisabled(BOOL bDisabled);
    LONG SetSelBarWidth(LONG nWidth);
    void SetExtent(const SIZEL* pExtent);
    void SetDefaultCharFormat(const CHARFORMAT2W& cf);
    void SetDefaultParaFormat(const PARAFORMAT2& pf);
    BOOL SetActive(BOOL bActive);
    BOOL DoSetCursor(const RECT* prc, const POINT* pt);

    BOOL IsReadOnly() const { return (m_dwStyle & ES_READONLY) != 0; }
    BOOL IsAllowBeep() const { return (m_dwFlags & FLAG_ALLOWBEEP) != 0; }
    BOOL IsRichText() const { return (m_dwFlags & FLAG_RICHTEXT) != 0; }
    BOOL IsWordWrap() const { return (m_dwFlags & FLAG_WORDWRAP) != 0; }
    BOOL IsTimerSet() const { return (m_dwFlags & FLAG_TIMER) != 0; }
    BOOL IsCaptured() const { return (m_dwFlags & FLAG_CAPTURED) != 0; }
    BOOL IsTransparent() const { return (m_dwFlags & FLAG_TRANSPARENT) != 0; }
    WORD GetDefaultAlign() const { return m_pf.wAlignment; }
    LONG GetDefaultLeftIndent() const { return m_pf.dxOffset; }
    LONG GetAccelPos() const { return m_nAccelPos; }
    DWORD GetStyle() const { return m_dwStyle; }
    DWORD GetFlags() const { return m_dwFlags; }
    LONG GetMaxLength() const { return m_nMaxLength; }
    SIZEL GetExtent() const { return m_sizeExtent; }
    const CHARFORMAT2W& GetDefaultCharFormat() const { return m_cf; }
    UINT GetFontsTaken() const { return m_nFontsTaken; }  // SetFont calls that reached the engine
    const PARAFORMAT2& GetDefaultParaFormat() const { return m_pf; }

    // ---- IUnknown -----------------------------------------------------------------------------
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // ---- ITextHost (plain virtual calls, as the engine makes them) ----------------------------
    HDC TxGetDC() override;
    INT TxReleaseDC(HDC hdc) override;
    WINBOOL TxShowScrollBar(INT fnBar, WINBOOL fShow) override;
    WINBOOL TxEnableScrollBar(INT fuSBFlags, INT fuArrowflags) override;
    WINBOOL TxSetScrollRange(INT fnBar, LONG nMinPos, INT nMaxPos, WINBOOL fRedraw) override;
    WINBOOL TxSetScrollPos(INT fnBar, INT nPos, WINBOOL fRedraw) override;
    void TxInvalidateRect(LPCRECT prc, WINBOOL fMode) override;
    void TxViewChange(WINBOOL fUpdate) override;
    WINBOOL TxCreateCaret(HBITMAP hbmp, INT xWidth, INT yHeight) override;
    WINBOOL TxShowCaret(WINBOOL fShow) override;
    WINBOOL TxSetCaretPos(INT x, INT y) override;
    WINBOOL TxSetTimer(UINT idTimer, UINT uTimeout) override;
    void TxKillTimer(UINT idTimer) override;
    void TxScrollWindowEx(INT dx, INT dy, LPCRECT lprcScroll, LPCRECT lprcClip, HRGN hrgnUpdate, LPRECT lprcUpdate,
                          UINT fuScroll) override;
    void TxSetCapture(WINBOOL fCapture) override;
    void TxSetFocus() override;
    void TxSetCursor(HCURSOR hcur, WINBOOL fText) override;
    WINBOOL TxScreenToClient(LPPOINT lppt) override;
    WINBOOL TxClientToScreen(LPPOINT lppt) override;
    HRESULT TxActivate(LONG* plOldState) override;
    HRESULT TxDeactivate(LONG lNewState) override;
    HRESULT TxGetClientRect(LPRECT prc) override;
    HRESULT TxGetViewInset(LPRECT prc) override;
    HRESULT TxGetCharFormat(const CHARFORMATW** ppCF) override;
    HRESULT TxGetParaFormat(const PARAFORMAT** ppPF) override;
    COLORREF TxGetSysColor(int nIndex) override;
    HRESULT TxGetBackStyle(TXTBACKSTYLE* pstyle) override;
    HRESULT TxGetMaxLength(DWORD* plength) override;
    HRESULT TxGetScrollBars(DWORD* pdwScrollBar) override;
    HRESULT TxGetPasswordChar(TCHAR* pch) override;
    HRESULT TxGetAcceleratorPos(LONG* pcp) override;
    HRESULT TxGetExtent(LPSIZEL lpExtent) override;
    HRESULT OnTxCharFormatChange(const CHARFORMATW* pcf) override;
    HRESULT OnTxParaFormatChange(const PARAFORMAT* ppf) override;
    HRESULT TxGetPropertyBits(DWORD dwMask, DWORD* pdwBits) override;
    HRESULT TxNotify(DWORD iNotify, void* pv) override;
    HIMC TxImmGetContext() override;
    void TxImmReleaseContext(HIMC himc) override;
    HRESULT TxGetSelectionBarWidth(LONG* lSelBarWidth) override;

private:
    void TellEngine(DWORD dwBit, DWORD dwValue);
    void SetFlag(DWORD dwFlag, BOOL bOn);
    HWND OwnerWindow() const;

    CDuiRichEdit* m_pOwner = nullptr;  // not owned
    ULONG m_nRefCount = 0;
    ITextServices* m_pServices = nullptr;  // owned: one reference
    DWORD m_dwStyle = ES_MULTILINE;
    DWORD m_dwFlags = 0;
    LONG m_nSelBarWidth = 0;
    LONG m_nMaxLength = 32767;
    DWORD m_dwEventMask = 0;
    LONG m_nFormatIndex1 = 0;
    LONG m_nFormatIndex2 = 0;
    RECT m_rcClient{};
    SIZEL m_sizeExtent{};  // HIMETRIC
    CHARFORMAT2W m_cf{};
    UINT m_nFontsTaken = 0;
    PARAFORMAT2 m_pf{};
    LONG m_nAccelPos = -1;
    WCHAR m_chPassword = 0;
};

// A new host for the owner (the out pointer gets it, null when it could not be initialised);
// answers 1 either way.
int CreateRichEditHost(CDuiRichEdit* pOwner, const CREATESTRUCTW* pcs, CTxtWinHost** ppHost);
