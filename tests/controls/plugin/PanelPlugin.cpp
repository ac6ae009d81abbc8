// A UI plug-in for the panel tests: its panel object writes every hook into the record the test
// program exports and answers as the record says; DrawControl fills the panel with one colour.
#include <afxwin.h>

#include <cwchar>
#include <iterator>

#include "../PanelPluginRecord.h"
#include "IDuiPluginPanel.h"

namespace {

PanelPluginRecord* Record()
{
    static PanelPluginRecord s_spare = {};  // when the program hands out none
    // A null module name means the running executable, not this DLL, so the export has to be in
    // the program itself.
    const auto pfnGet = reinterpret_cast<PanelPluginRecordGetter>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(nullptr), kPanelPluginRecordExport)));
    PanelPluginRecord* pRecord = pfnGet != nullptr ? pfnGet() : nullptr;
    return pRecord != nullptr ? pRecord : &s_spare;
}

// Once kMaxCalls names are stored, further ones are dropped, though the hooks still update their
// other fields.
void NoteCall(const wchar_t* pszName)
{
    PanelPluginRecord* pRecord = Record();
    if (pRecord->nCalls >= PanelPluginRecord::kMaxCalls) return;
    // wcsncpy adds no terminator when the name fills the count, so a name that long relies on the
    // element after it already being zero.
    wcsncpy(pRecord->aszCalls[pRecord->nCalls], pszName, PanelPluginRecord::kMaxCallName - 1);
    ++pRecord->nCalls;
}

// Null text is stored as an empty string and long text is cut: with nSize 4, "Panel" becomes
// "Pan". nSize must be at least 1, since nSize - 1 would wrap around at zero.
void CopyText(wchar_t* pszTarget, size_t nSize, const wchar_t* pszText)
{
    wcsncpy(pszTarget, pszText != nullptr ? pszText : L"", nSize - 1);
    pszTarget[nSize - 1] = L'\0';
}

class PluginPanel : public IDuiPluginPanel {
public:
    PluginPanel() { ++Record()->nCreated; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** ppvObject) override
    {
        if (ppvObject == nullptr) return E_POINTER;
        *ppvObject = this;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_nRefCount; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        NoteCall(L"Release");
        // The count is kept in a local because the member is gone after delete this, yet the
        // result is still returned.
        const ULONG nLeft = --m_nRefCount;
        if (nLeft == 0) {
            ++Record()->nDestroyed;
            delete this;
        }
        return nLeft;
    }
    HRESULT STDMETHODCALLTYPE Reserved() override
    {
        NoteCall(L"Reserved");
        return S_OK;
    }
    // Success is reported whatever bAnswer says, and the host pointer is stored without taking a
    // reference.
    BOOL STDMETHODCALLTYPE Initialize(UINT nIDTemplate, HWND hDialog, LPCTSTR lpszPanelName, RECT rcPanel,
                                      IDuiHostWnd* pHost) override
    {
        NoteCall(L"Initialize");
        PanelPluginRecord* pRecord = Record();
        pRecord->nIDTemplate = nIDTemplate;
        pRecord->hDialog = hDialog;
        CopyText(pRecord->szPanelName, std::size(pRecord->szPanelName), lpszPanelName);
        pRecord->rcInitialize = rcPanel;
        pRecord->pHost = pHost;
        return TRUE;
    }
    void STDMETHODCALLTYPE LayoutInRect(RECT rc) override
    {
        NoteCall(L"LayoutInRect");
        Record()->rcLayout = rc;
    }
    void STDMETHODCALLTYPE SetVisibleState(BOOL bVisible) override
    {
        NoteCall(L"SetVisibleState");
        Record()->bVisible = bVisible;
    }
    void STDMETHODCALLTYPE SetDisableState(BOOL bDisabled) override
    {
        NoteCall(L"SetDisableState");
        Record()->bDisabled = bDisabled;
    }
    BOOL STDMETHODCALLTYPE OnFocusChange(BOOL bFocus) override
    {
        NoteCall(L"OnFocusChange");
        Record()->bFocus = bFocus;
        return Record()->bAnswer;
    }
    // The area painted is the rectangle last stored by LayoutInRect, not rcUpdate, which is only
    // recorded. A layout call must therefore come first for the fill to cover the panel.
    void STDMETHODCALLTYPE DrawControl(CDC& dc, RECT rcUpdate) override
    {
        NoteCall(L"DrawControl");
        PanelPluginRecord* pRecord = Record();
        pRecord->rcDraw = rcUpdate;
        HBRUSH hBrush = ::CreateSolidBrush(pRecord->crFill);
        ::FillRect(dc.GetSafeHdc(), &pRecord->rcLayout, hBrush);
        ::DeleteObject(hBrush);
    }
    BOOL STDMETHODCALLTYPE OnTimer(UINT uTimerID, LPCTSTR lpszTimerName) override
    {
        NoteCall(L"OnTimer");
        PanelPluginRecord* pRecord = Record();
        pRecord->uTimerID = uTimerID;
        CopyText(pRecord->szTimerName, std::size(pRecord->szTimerName), lpszTimerName);
        return pRecord->bAnswer;
    }
    LRESULT STDMETHODCALLTYPE OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override
    {
        NoteCall(L"OnMessage");
        PanelPluginRecord* pRecord = Record();
        pRecord->uMessageID = uID;
        pRecord->uMessage = uMsg;
        pRecord->wParam = wParam;
        pRecord->lParam = lParam;
        return pRecord->lMessageAnswer;
    }
    BOOL STDMETHODCALLTYPE AdjustMousePoint(POINT* pPoint) override
    {
        NoteCall(L"AdjustMousePoint");
        PanelPluginRecord* pRecord = Record();
        // The shift is added to the caller's own point: (10, 20) with a shift of (5, -3) becomes
        // (15, 17). A null point is still logged and answered.
        if (pPoint != nullptr) {
            pPoint->x += pRecord->ptShift.x;
            pPoint->y += pRecord->ptShift.y;
        }
        return pRecord->bAnswer;
    }
    BOOL STDMETHODCALLTYPE AcceptsMouse(UINT nFlags, POINT point) override
    {
        return Mouse(L"AcceptsMouse", nFlags, point);
    }
    BOOL STDMETHODCALLTYPE OnMouseMove(UINT nFlags, POINT point) override
    {
        return Mouse(L"OnMouseMove", nFlags, point);
    }
    BOOL STDMETHODCALLTYPE OnLButtonDown(UINT nFlags, POINT point) override
    {
        return Mouse(L"OnLButtonDown", nFlags, point);
    }
    BOOL STDMETHODCALLTYPE OnLButtonUp(UINT nFlags, POINT point) override
    {
        return Mouse(L"OnLButtonUp", nFlags, point);
    }
    BOOL STDMETHODCALLTYPE OnScroll(BOOL bVertical, UINT nFlags, POINT point) override
    {
        // Mouse has no parameter for the direction, so it is stored here before the shared part
        // runs.
        Record()->bVertical = bVertical;
        return Mouse(L"OnScroll", nFlags, point);
    }
    BOOL STDMETHODCALLTYPE OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override
    {
        NoteCall(L"OnKeyDown");
        PanelPluginRecord* pRecord = Record();
        pRecord->nKey = nChar;
        pRecord->nRepeat = nRepCnt;
        pRecord->nFlags = nFlags;
        return pRecord->bAnswer;
    }
    BOOL STDMETHODCALLTYPE OnLButtonDblClk(UINT nFlags, POINT point) override
    {
        return Mouse(L"OnLButtonDblClk", nFlags, point);
    }
    void STDMETHODCALLTYPE SetCacheValid(BOOL bValid, COLORREF crBack) override
    {
        NoteCall(L"SetCacheValid");
        Record()->bCacheValid = bValid;
        Record()->crCacheBack = crBack;
    }
    BOOL STDMETHODCALLTYPE OnRButtonDown(UINT nFlags, POINT point) override
    {
        return Mouse(L"OnRButtonDown", nFlags, point);
    }
    BOOL STDMETHODCALLTYPE OnRButtonUp(UINT nFlags, POINT point) override
    {
        return Mouse(L"OnRButtonUp", nFlags, point);
    }
    BOOL STDMETHODCALLTYPE OnRButtonDblClk(UINT nFlags, POINT point) override
    {
        return Mouse(L"OnRButtonDblClk", nFlags, point);
    }

private:
    virtual ~PluginPanel() = default;

    // Shared tail of the mouse hooks and OnScroll. nFlags is the same field OnKeyDown writes, so
    // it holds the flags of whichever came last.
    static BOOL Mouse(const wchar_t* pszName, UINT nFlags, POINT point)
    {
        NoteCall(pszName);
        PanelPluginRecord* pRecord = Record();
        pRecord->nFlags = nFlags;
        pRecord->ptMouse = point;
        return pRecord->bAnswer;
    }

    // Starting at one lets CreateObject return the panel without AddRef; a single Release then
    // destroys it.
    ULONG m_nRefCount = 1;  // the creator's reference
};

}  // namespace

// C linkage keeps the exported name unmangled for lookup by name. An unknown or null type returns
// null and leaves *pnResult untouched.
extern "C" __declspec(dllexport) LPVOID __cdecl CreateObject(LPCTSTR lpszObjectType, int* pnResult, int)
{
    if (lpszObjectType == nullptr || wcscmp(lpszObjectType, DUI_PLUGIN_PANEL_TYPE) != 0) return nullptr;
    if (pnResult != nullptr) *pnResult = 1;
    // The cast fixes which base pointer goes through LPVOID, so the caller must convert it back to
    // IDuiPluginPanel* and nothing else.
    return static_cast<IDuiPluginPanel*>(new PluginPanel);
}
