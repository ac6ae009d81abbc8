#include "DuiNativeWnd.h"

#include <new>

namespace {

const wchar_t kNativeWndTag[] = L"nativewnd";
constexpr UINT kEnterKey = 13;
constexpr UINT kEscapeKey = 27;

}  // namespace

CDuiNativeWnd::CDuiNativeWnd(HWND hWnd, CDuiObject* pParent) : CControlBase(hWnd, pParent) {}

CDuiNativeWnd::~CDuiNativeWnd() { DestroyNativeWindow(); }

LPCTSTR CDuiNativeWnd::GetControlTag() { return kNativeWndTag; }

CControlBase* CDuiNativeWnd::CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    return IsSameTag(lpszTag, kNativeWndTag) ? new (std::nothrow) CDuiNativeWnd(hWnd, pParent) : nullptr;
}

BOOL CDuiNativeWnd::IsClass(LPCTSTR lpszTag) const { return IsSameTag(lpszTag, kNativeWndTag); }

LPCTSTR CDuiNativeWnd::GetClassTag() const { return kNativeWndTag; }

LPCTSTR CDuiNativeWnd::GetBaseClassTag() const { return nullptr; }

// ---- Attributes --------------------------------------------------------------------------------

HRESULT CDuiNativeWnd::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    const HRESULT hr = CControlBase::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr)) return hr;

    static const DuiAttributeEntry<CDuiNativeWnd> kAttributes[] = {
        {L"delaycreate", &CDuiNativeWnd::SetDelayCreateAttribute},
    };
    return ApplyAttributeTable(this, kAttributes, strName, strValue, bLoading);
}

HRESULT CDuiNativeWnd::SetDelayCreateAttribute(const CString& strValue, BOOL)
{
    if (strValue.IsEmpty()) return E_FAIL;
    SetDelayCreate(strValue == L"true");
    return S_OK;
}

void CDuiNativeWnd::SetDelayCreate(BOOL bDelayCreate)
{
    const BYTE bNew = bDelayCreate ? TRUE : FALSE;
    if (bNew != m_bDelayCreate) m_bCreated = FALSE;
    m_bDelayCreate = bNew;
}

BOOL CDuiNativeWnd::ResetCreated()
{
    m_bCreated = FALSE;
    return TRUE;
}

LRESULT CDuiNativeWnd::FilterMessage(UINT, WPARAM, LPARAM) { return 0; }

// ---- The hosted window -------------------------------------------------------------------------

BOOL CDuiNativeWnd::AttachHwnd(HWND hWnd)
{
    // Checked before the current window goes: a bad handle must not cost the good one.
    if (hWnd == nullptr || !::IsWindow(hWnd)) return FALSE;
    if (hWnd == m_hNativeWnd) return TRUE;
    DestroyNativeWindow();
    m_hNativeWnd = hWnd;
    ShowNativeWindow(FALSE);
    PlaceWindow();
    return TRUE;
}

BOOL CDuiNativeWnd::AttachWnd(CWnd* pWnd)
{
    if (pWnd == nullptr) return FALSE;
    const HWND hWnd = pWnd->GetSafeHwnd();
    if (hWnd != nullptr && hWnd == m_hNativeWnd && pWnd != m_pWnd) {
        // The window stays; only the object that wraps it changes hands. The old object must
        // not take the window with it.
        if (m_pWnd != nullptr && m_pWnd->GetSafeHwnd() == hWnd) m_pWnd->Detach();
        delete m_pWnd;
        m_pWnd = pWnd;
        return TRUE;
    }
    if (!AttachHwnd(hWnd)) return FALSE;
    m_pWnd = pWnd;
    return TRUE;
}

void CDuiNativeWnd::DestroyNativeWindow()
{
    if (HasWindow()) ::DestroyWindow(m_hNativeWnd);
    m_hNativeWnd = nullptr;
    // The window is gone first, so deleting the object cannot destroy anything else.
    CWnd* pWnd = m_pWnd;
    m_pWnd = nullptr;
    delete pWnd;
}

CDlgBase* CDuiNativeWnd::GetOwnerDialog() const { return GetParentDialog(TRUE); }

void CDuiNativeWnd::PlaceWindow()
{
    if (!m_strPos.IsEmpty()) {
        SetPosAttribute(m_strPos, FALSE);  // lays the control out, which moves the window
    } else {
        LayoutInRect(m_rc);
    }
}

// ---- CControlBase ------------------------------------------------------------------------------

void CDuiNativeWnd::DrawControl(CDC&, CRect) {}

void CDuiNativeWnd::LayoutInRect(CRect rc)
{
    CControlBase::LayoutInRect(rc);
    if (!HasWindow()) return;
    // The rectangle is in the owner window's client area; the hosted window may hang under
    // another parent (or none), whose coordinates MoveWindow wants.
    const HWND hParent = ::GetAncestor(m_hNativeWnd, GA_PARENT);
    if (m_hWnd != nullptr && hParent != m_hWnd) ::MapWindowPoints(m_hWnd, hParent, reinterpret_cast<POINT*>(&rc), 2);
    ::MoveWindow(m_hNativeWnd, rc.left, rc.top, rc.Width(), rc.Height(), TRUE);
}

void CDuiNativeWnd::SetVisibleState(BOOL bIsVisible)
{
    CControlBase::SetVisibleState(bIsVisible);
    ShowNativeWindow(IsControlVisible());
}

void CDuiNativeWnd::ShowNativeWindow(BOOL bShow)
{
    if (HasWindow()) ::ShowWindow(m_hNativeWnd, bShow ? SW_SHOW : SW_HIDE);
}

BOOL CDuiNativeWnd::OnKeyDown(UINT nChar, UINT, UINT nFlags)
{
    if ((nChar != kEnterKey && nChar != kEscapeKey) || !HasWindow()) return FALSE;
    return ::SendMessageW(m_hNativeWnd, WM_CHAR, nChar, static_cast<LPARAM>(nFlags)) != 0;
}
