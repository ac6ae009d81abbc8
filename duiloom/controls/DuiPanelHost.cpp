// CDuiPanel: the UI plug-in (loading, initialising, releasing), the hooks that hand the panel's
// drawing and input to it, and the host interface the plug-in calls back through.
#include "DuiPanel.h"

#include "DlgBase.h"
#include "DuiSystem.h"
#include "DuiWindowServices.h"
#include "IDuiDialogWindow.h"

namespace {

// Looks a text up by name. With no live framework the result is an empty string, so the host
// getters built on this answer with nothing rather than fail while the framework is down.
CString FrameworkString(LPCTSTR lpszName)
{
    DuiSystem* pSystem = LiveFramework();
    return pSystem != nullptr ? pSystem->GetString(lpszName) : CString();
}

// The mouse hooks share one shape: (flags, point) -> BOOL.
using PluginMouseHook = decltype(&IDuiPluginPanel::OnMouseMove);

// One place for the null test of the mouse hooks. The hook is chosen by member pointer, and its
// type comes from OnMouseMove, so a hook with other parameters does not compile here; without a
// plug-in the answer is FALSE.
BOOL AskPlugin(IDuiPluginPanel* pPlugin, PluginMouseHook pfnHook, UINT nFlags, CPoint point)
{
    return pPlugin != nullptr ? (pPlugin->*pfnHook)(nFlags, point) : FALSE;
}

}  // namespace

// ---- The plug-in -------------------------------------------------------------------------------

HRESULT CDuiPanel::LoadPlugin(const CString& strValue, BOOL bLoading)
{
    // An empty value fails whatever bLoading says, and a plug-in already in use stays.
    if (strValue.IsEmpty()) return E_FAIL;
    HINSTANCE hModule = nullptr;
    LPVOID pObject = nullptr;
    // A failed load leaves the panel an ordinary panel; the loader has logged why.
    DuiSystem* pSystem = LiveFramework();
    // hModule and pObject are filled by the loader. Leaving here comes before UnloadPlugin, so a
    // failed second load keeps the first plug-in working.
    if (pSystem == nullptr || !pSystem->LoadPluginFile(strValue, DUI_PLUGIN_PANEL_TYPE, hModule, pObject))
        return LoadingResult(bLoading);
    // A load can succeed and still bring no object. No member owns the module yet, so its
    // reference is given back here by hand.
    if (pObject == nullptr) {
        if (hModule != nullptr) ::FreeLibrary(hModule);
        return LoadingResult(bLoading);
    }
    // A second "plugin" replaces the first. The new module is already loaded, so a plug-in
    // named twice keeps its code while the old object goes.
    UnloadPlugin();
    // From here the member owns the module, and UnloadPlugin is what lets it go.
    m_hPluginHandle.reset(hModule);
    // The loader hands over an untyped pointer and this cast adjusts nothing, so the plug-in must
    // have given out exactly an IDuiPluginPanel pointer.
    m_pDuiPluginObject.reset(static_cast<IDuiPluginPanel*>(pObject));
    m_strPluginFile = strValue;
    // Comes last: the plug-in may call back into the host while it initialises, and by then the
    // members already describe the new module and object.
    InitializePlugin();
    return LoadingResult(bLoading);
}

// Tells the plug-in where it lives and gives it the interface to call back through. It uses the
// object without a test, so it may run only once m_pDuiPluginObject is set.
void CDuiPanel::InitializePlugin()
{
    // These values stand when the panel has no parent dialog window: the plug-in then gets
    // template 0 and a null window. The template also stays 0 when the window has no CDlgBase.
    UINT nIDTemplate = 0;
    HWND hDialog = nullptr;
    if (IDuiDialogWindow* pWindow = GetParentDialogWindow(TRUE)) {
        hDialog = pWindow->GetDialogHWnd();
        if (CDlgBase* pDialog = pWindow->GetDlgBase()) nIDTemplate = pDialog->GetIDTemplate();
    }
    // The rectangle is the one of this moment: "pos" comes later in loading, and the real one
    // follows with the first layout.
    const CString strName = GetName();
    // The name is a pointer into a local string that ends with this method, so a plug-in that
    // needs it later has to copy it. The host interface is a member of the panel and lives as long
    // as the panel does.
    m_pDuiPluginObject->Initialize(nIDTemplate, hDialog, strName.GetString(), m_rc, &m_xDuiPanel);
}

// Also serves a panel with nothing loaded, as on the first LoadPlugin: the resets then have
// nothing to do.
void CDuiPanel::UnloadPlugin()
{
    // The object goes before its module. Its destructor is code inside that module and could not
    // run once the module is unloaded.
    m_pDuiPluginObject.reset();
    m_hPluginHandle.reset();
    m_strPluginFile.Empty();
}

// ---- Hooks -------------------------------------------------------------------------------------

void CDuiPanel::DrawControl(CDC& dc, CRect rcUpdate)
{
    // A panel draws nothing of its own; a plug-in draws in its place.
    if (IDuiPluginPanel* pPlugin = GetPluginObject()) pPlugin->DrawControl(dc, rcUpdate);
}

// The panel's own cache state is set first, then the plug-in gets the same values, so both render
// afresh together.
void CDuiPanel::SetCacheValid(BOOL bValid, COLORREF crBack)
{
    CControlBaseFont::SetCacheValid(bValid, crBack);
    if (IDuiPluginPanel* pPlugin = GetPluginObject()) pPlugin->SetCacheValid(bValid, crBack);
}

BOOL CDuiPanel::OnFocusChange(BOOL bFocus)
{
    // With a plug-in the focus change is its business alone; the base class hears of it only when
    // there is none.
    if (IDuiPluginPanel* pPlugin = GetPluginObject()) return pPlugin->OnFocusChange(bFocus);
    return CControlBaseFont::OnFocusChange(bFocus);
}

// TRUE without a plug-in, where the other mouse hooks answer FALSE: a plain panel accepts the
// mouse at every point, and only a plug-in can turn it down.
BOOL CDuiPanel::AcceptsMouse(UINT nFlags, CPoint point)
{
    IDuiPluginPanel* pPlugin = GetPluginObject();
    return pPlugin != nullptr ? pPlugin->AcceptsMouse(nFlags, point) : TRUE;
}

// The point is passed on as it came, not moved to the panel's own corner. The button hooks below
// do the same.
BOOL CDuiPanel::OnMouseMove(UINT nFlags, CPoint point)
{
    return AskPlugin(GetPluginObject(), &IDuiPluginPanel::OnMouseMove, nFlags, point);
}

BOOL CDuiPanel::OnLButtonDown(UINT nFlags, CPoint point)
{
    return AskPlugin(GetPluginObject(), &IDuiPluginPanel::OnLButtonDown, nFlags, point);
}

BOOL CDuiPanel::OnLButtonUp(UINT nFlags, CPoint point)
{
    return AskPlugin(GetPluginObject(), &IDuiPluginPanel::OnLButtonUp, nFlags, point);
}

BOOL CDuiPanel::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    return AskPlugin(GetPluginObject(), &IDuiPluginPanel::OnLButtonDblClk, nFlags, point);
}

BOOL CDuiPanel::OnRButtonDown(UINT nFlags, CPoint point)
{
    return AskPlugin(GetPluginObject(), &IDuiPluginPanel::OnRButtonDown, nFlags, point);
}

BOOL CDuiPanel::OnRButtonUp(UINT nFlags, CPoint point)
{
    return AskPlugin(GetPluginObject(), &IDuiPluginPanel::OnRButtonUp, nFlags, point);
}

BOOL CDuiPanel::OnRButtonDblClk(UINT nFlags, CPoint point)
{
    return AskPlugin(GetPluginObject(), &IDuiPluginPanel::OnRButtonDblClk, nFlags, point);
}

// Has three arguments, so it cannot go through AskPlugin and makes the null test itself.
BOOL CDuiPanel::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nModifier)
{
    IDuiPluginPanel* pPlugin = GetPluginObject();
    return pPlugin != nullptr ? pPlugin->OnKeyDown(nChar, nRepCnt, nModifier) : FALSE;
}

BOOL CDuiPanel::OnTimerTick()
{
    IDuiPluginPanel* pPlugin = GetPluginObject();
    // The panel's tick carries no timer id, so the plug-in gets the fixed id 0 for each one.
    return pPlugin != nullptr ? pPlugin->OnTimer(0, L"") : FALSE;
}

// The host the panel was given from outside, not the one it offers; that one comes from
// QueryHostWnd.
IDuiHostWnd* CDuiPanel::GetPluginHostWnd() { return m_pExternalHost; }

// Counts a reference for the caller, who gives it back with Release.
IDuiHostWnd* CDuiPanel::QueryHostWnd()
{
    m_xDuiPanel.AddRef();
    return &m_xDuiPanel;
}

// ---- The host interface ------------------------------------------------------------------------

HRESULT CDuiPanel::XDuiPanel::QueryInterface(REFIID, void** ppvObject)
{
    // A null target is the only thing that makes this call fail.
    if (ppvObject == nullptr) return E_POINTER;
    *ppvObject = static_cast<IDuiHostWnd*>(this);  // whatever the id: the host has one interface
    return S_OK;
}

// The count is kept in the panel, so QueryHostWnd and the plug-in's own calls share one number.
ULONG CDuiPanel::XDuiPanel::AddRef() { return static_cast<ULONG>(++m_pPanel->m_nRefCount); }

// A Release too many stops at 0, so the result never wraps round to a huge unsigned number.
ULONG CDuiPanel::XDuiPanel::Release()
{
    // The panel belongs to its parent's child list, never to the count: at 0 nothing is deleted.
    if (m_pPanel->m_nRefCount > 0) --m_pPanel->m_nRefCount;
    if (m_pPanel->m_nRefCount == 0) ::OutputDebugStringW(L"A C\"#theClass\" object was deleted!\n");
    return static_cast<ULONG>(m_pPanel->m_nRefCount);
}

CString CDuiPanel::XDuiPanel::GetAppName() { return FrameworkString(L"APP_NAME"); }

// A static call, so unlike the texts around it the path needs no live framework.
CString CDuiPanel::XDuiPanel::GetAppPath() { return DuiSystem::GetExePath(); }

CString CDuiPanel::XDuiPanel::GetAppVersion() { return FrameworkString(L"APP_VER"); }

int CDuiPanel::XDuiPanel::GetLanguageId()
{
    DuiSystem* pSystem = LiveFramework();
    return pSystem != nullptr ? pSystem->GetLanguageId() : 0;
}

// Read from the configuration, not from the string table that FrameworkString asks.
CString CDuiPanel::XDuiPanel::GetRegistryKey()
{
    DuiSystem* pSystem = LiveFramework();
    return pSystem != nullptr ? pSystem->GetConfig(L"APP_REGISTRY") : CString();
}

CString CDuiPanel::XDuiPanel::GetCopyright() { return FrameworkString(L"APP_COPYRIGHT"); }

CString CDuiPanel::XDuiPanel::GetHomeUrl() { return FrameworkString(L"APP_URL_HOME"); }

CString CDuiPanel::XDuiPanel::GetDownloadUrl() { return FrameworkString(L"APP_URL_DOWNLOAD"); }

int CDuiPanel::XDuiPanel::ReservedOp1(UINT, UINT) { return 0; }

int CDuiPanel::XDuiPanel::ReservedOp2(UINT, UINT) { return 0; }

int CDuiPanel::XDuiPanel::ReservedOp3(UINT, UINT, UINT, UINT) { return 0; }

int CDuiPanel::XDuiPanel::ReservedOp4(UINT, UINT, UINT) { return 0; }

// An id of 0 is also the answer when no framework is live.
UINT CDuiPanel::XDuiPanel::GetAppId()
{
    DuiSystem* pSystem = LiveFramework();
    return pSystem != nullptr ? pSystem->GetAppID() : 0;
}

BOOL CDuiPanel::XDuiPanel::GetWindowBackground(int* pType, int* pResourceId, COLORREF* pColor, CString* pFile)
{
    // All four results are wanted together: one null pointer ends the call before anything is
    // asked or written.
    if (pType == nullptr || pResourceId == nullptr || pColor == nullptr || pFile == nullptr) return FALSE;
    return CDuiWindowServices::Get()->QueryWindowBackground(pType, pResourceId, pColor, pFile);
}

// The background is kept by the window services, not by the panel. A null file name is passed on
// as an empty one.
BOOL CDuiPanel::XDuiPanel::SetWindowBackground(int nType, int nResourceId, COLORREF color, LPCTSTR lpszFile)
{
    return CDuiWindowServices::Get()->StoreWindowBackground(nType, nResourceId, color,
                                                            CString(lpszFile != nullptr ? lpszFile : L""));
}

void CDuiPanel::XDuiPanel::ClientToScreen(POINT* pPoint)
{
    if (pPoint == nullptr) return;
    // The conversion changes a CPoint in place, so it works on a copy that is then written back to
    // the caller's POINT.
    CPoint point(*pPoint);
    m_pPanel->HostClientToScreen(point);
    *pPoint = point;
}

HWND CDuiPanel::XDuiPanel::GetHostHWnd() { return m_pPanel->GetHostHWnd(); }

// The panel itself is named as the tooltip's control. The id passed in is ignored; the plug-in
// sets it with SetTooltipOwnerId.
void CDuiPanel::XDuiPanel::ShowTooltip(UINT, LPCTSTR lpszText, RECT rc, int nMaxWidth)
{
    m_pPanel->SetTooltip(m_pPanel, CString(lpszText != nullptr ? lpszText : L""), rc, FALSE, nMaxWidth);
}

void CDuiPanel::XDuiPanel::HideTooltip() { m_pPanel->ClearTooltip(); }

void CDuiPanel::XDuiPanel::SetTooltipOwnerId(UINT uId) { m_pPanel->SetTooltipCtrlID(uId); }

UINT CDuiPanel::XDuiPanel::GetTooltipOwnerId() { return m_pPanel->GetTooltipCtrlID(); }
