/*
 * Turns window messages into OLE verbs for the object behind the site. A click activates the
 * object in place, and gaining focus goes further to UI activation; both go through DoVerb, which
 * reaches the object by way of the site's owner. The site pointer may be null, and the handlers
 * check for that before using it.
 */
#include "ActiveXWnd.h"

#include "ActiveXCtrl.h"
#include "DuiActiveX.h"

HWND CActiveXWnd::Init(CActiveXCtrl* pSite, HWND hWndParent)
{
    // The site is stored before Create because window messages can already arrive while the window
    // is being made.
    m_pSite = pSite;
    return Create(hWndParent, L"DuiActiveX", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 0, 0, 0);
}

void CActiveXWnd::DoVerb(LONG iVerb)
{
    if (m_pSite == nullptr || m_pSite->GetOwner() == nullptr) return;
    CDuiActiveX* pOwner = m_pSite->GetOwner();
    IOleObject* pOleObject = nullptr;
    // This also ends the call when the owner has no object yet, since GetControl then returns
    // E_PENDING.
    if (FAILED(pOwner->GetControl(IID_IOleObject, reinterpret_cast<void**>(&pOleObject)))) return;
    IOleClientSite* pClientSite = nullptr;
    m_pSite->QueryInterface(IID_IOleClientSite, reinterpret_cast<void**>(&pClientSite));
    const RECT rc = pOwner->GetRect();
    pOleObject->DoVerb(iVerb, nullptr, pClientSite, 0, m_hWnd, &rc);
    if (pClientSite != nullptr) pClientSite->Release();
    pOleObject->Release();
}

LRESULT CActiveXWnd::OnMouseActivate(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    if (m_pSite == nullptr || m_pSite->GetOwner() == nullptr) return 0;
    IOleObject* pOleObject = nullptr;
    if (FAILED(m_pSite->GetOwner()->GetControl(IID_IOleObject, reinterpret_cast<void**>(&pOleObject)))) return 0;
    DWORD dwMiscStatus = 0;
    pOleObject->GetMiscStatus(DVASPECT_CONTENT, &dwMiscStatus);
    pOleObject->Release();
    if (dwMiscStatus & OLEMISC_NOUIACTIVATE) return 0;
    if (!m_pSite->IsInPlaceActive()) DoVerb(OLEIVERB_INPLACEACTIVATE);
    bHandled = FALSE;
    return 0;
}

LRESULT CActiveXWnd::OnSetFocus(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    bHandled = FALSE;
    if (m_pSite == nullptr) return 0;
    // The focus flag is set before the verb, so calls the object makes back to the site during
    // activation already find it set.
    m_pSite->SetFocused(true);
    if (!m_pSite->IsUIActive()) DoVerb(OLEIVERB_UIACTIVATE);
    return 0;
}

LRESULT CActiveXWnd::OnKillFocus(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    bHandled = FALSE;
    if (m_pSite != nullptr) m_pSite->SetFocused(false);
    return 0;
}

LRESULT CActiveXWnd::OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    if (m_pSite == nullptr || m_pSite->GetViewObject() == nullptr) bHandled = FALSE;
    return 1;
}

LRESULT CActiveXWnd::OnPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    // The empty BeginPaint/EndPaint pair validates the update region; without it Windows would
    // keep sending WM_PAINT.
    PAINTSTRUCT ps;
    ::BeginPaint(m_hWnd, &ps);
    ::EndPaint(m_hWnd, &ps);
    return 1;
}
