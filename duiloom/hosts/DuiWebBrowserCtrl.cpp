/*
 * Puts the system's web browser object in a dialog on top of CDuiActiveX, which it gives the
 * browser's class id and a site object. When the control is activated, the browser's
 * DWebBrowserEvents2 events are connected to that site. No browser pointer is kept between calls:
 * each operation fetches one through WithBrowser, uses it once and releases it, so before a
 * browser exists the operation is simply skipped.
 */
#include "DuiWebBrowserCtrl.h"

#include <new>

#include "DuiActiveX.h"
#include "WebBrowserCtrl.h"

namespace {

const wchar_t kWebBrowserCtrlTag[] = L"webbrowser";
const wchar_t kBrowserClsid[] = L"{8856F961-340A-11D0-A96B-00C04FD705A2}";

// The pointer is valid only while the operation runs, because the reference from GetWebBrowser is
// given back right after it; an operation that wants to keep it must AddRef it. The -1 is
// negative, so FAILED is true for it as for any other error code.
template <typename Operation>
HRESULT WithBrowser(const CDuiWebBrowserCtrl& element, Operation operation)
{
    IWebBrowser2* pBrowser = element.GetWebBrowser();
    if (pBrowser == nullptr) return -1;
    const HRESULT hr = operation(pBrowser);
    pBrowser->Release();
    return hr;
}

}  // namespace

CDuiWebBrowserCtrl::CDuiWebBrowserCtrl(HWND hWnd, CDuiObject* pParent) : CDuiActiveX(hWnd, pParent) {}

LPCTSTR CDuiWebBrowserCtrl::GetControlTag() { return kWebBrowserCtrlTag; }

CControlBase* CDuiWebBrowserCtrl::CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    return IsSameTag(lpszTag, kWebBrowserCtrlTag) ? new CDuiWebBrowserCtrl(hWnd, pParent) : nullptr;
}

BOOL CDuiWebBrowserCtrl::IsClass(LPCTSTR lpszTag) const { return IsSameTag(lpszTag, kWebBrowserCtrlTag) || IsSameTag(lpszTag, CDuiActiveX::GetControlTag()); }

LPCTSTR CDuiWebBrowserCtrl::GetClassTag() const { return kWebBrowserCtrlTag; }

LPCTSTR CDuiWebBrowserCtrl::GetBaseClassTag() const { return CDuiActiveX::GetControlTag(); }

HRESULT CDuiWebBrowserCtrl::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    return CDuiActiveX::SetAttribute(strName, strValue, bLoading);
}

BOOL CDuiWebBrowserCtrl::EnableDuiMsg(const CString& strItem)
{
    // The base class is asked first, so "invoke" is compared only when the base does not know the
    // item.
    if (CDuiActiveX::EnableDuiMsg(strItem)) return TRUE;
    if (strItem != L"invoke") return FALSE;
    m_nForwardEvents = 1;
    return TRUE;
}

void CDuiWebBrowserCtrl::SetDefaultClsid() { ::CLSIDFromString(kBrowserClsid, &m_clsid); }

// A failed allocation leaves m_pSite null, which ConnectBrowserEvents tests before using the site.
void CDuiWebBrowserCtrl::CreateSite() { m_pSite = new (std::nothrow) CWebBrowserCtrl; }

void CDuiWebBrowserCtrl::OnControlActivated() { ConnectBrowserEvents(); }

void CDuiWebBrowserCtrl::ConnectBrowserEvents()
{
    IWebBrowser2* pBrowser = GetWebBrowser();
    if (pBrowser == nullptr || m_pSite == nullptr) {
        if (pBrowser != nullptr) pBrowser->Release();
        return;
    }
    IConnectionPointContainer* pContainer = nullptr;
    if (SUCCEEDED(pBrowser->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&pContainer)))) {
        IConnectionPoint* pPoint = nullptr;
        if (SUCCEEDED(pContainer->FindConnectionPoint(DIID_DWebBrowserEvents2, &pPoint)) && pPoint != nullptr) {
            // Stays null when the site does not offer the event interface; the test below relies
            // on that instead of the result of QueryInterface.
            IUnknown* pSink = nullptr;
            m_pSite->QueryInterface(DIID_DWebBrowserEvents2, reinterpret_cast<void**>(&pSink));
            DWORD dwCookie = 0;
            if (pSink != nullptr && SUCCEEDED(pPoint->Advise(pSink, &dwCookie))) {
                // The connection point is handed on with its reference and the cookie, as both are
                // needed to call Unadvise later. In the other branch no connection exists, so the
                // reference is dropped at once.
                SetConnection(pPoint, dwCookie);
            } else {
                pPoint->Release();
            }
            if (pSink != nullptr) pSink->Release();
        }
        pContainer->Release();
    }
    pBrowser->Release();
}

IWebBrowser2* CDuiWebBrowserCtrl::GetWebBrowser() const
{
    IWebBrowser2* pBrowser = nullptr;
    if (FAILED(GetControl(IID_IWebBrowser2, reinterpret_cast<void**>(&pBrowser)))) return nullptr;
    return pBrowser;
}

HRESULT CDuiWebBrowserCtrl::OpenUrl(const CString& strUrl)
{
    return WithBrowser(*this, [&](IWebBrowser2* pBrowser) {
        BSTR bstrUrl = ::SysAllocString(strUrl);
        const HRESULT hr = pBrowser->Navigate(bstrUrl, nullptr, nullptr, nullptr, nullptr);
        ::SysFreeString(bstrUrl);
        return hr;
    });
}

HRESULT CDuiWebBrowserCtrl::GoBack()
{
    return WithBrowser(*this, [](IWebBrowser2* pBrowser) { return pBrowser->GoBack(); });
}

HRESULT CDuiWebBrowserCtrl::GoForward()
{
    return WithBrowser(*this, [](IWebBrowser2* pBrowser) { return pBrowser->GoForward(); });
}

HRESULT CDuiWebBrowserCtrl::Refresh()
{
    return WithBrowser(*this, [](IWebBrowser2* pBrowser) { return pBrowser->Refresh(); });
}

HRESULT CDuiWebBrowserCtrl::Stop()
{
    return WithBrowser(*this, [](IWebBrowser2* pBrowser) { return pBrowser->Stop(); });
}

HRESULT CDuiWebBrowserCtrl::IsBusy(bool& bBusy)
{
    // Set before the call, so that without a browser the caller reads false and not its old value.
    bBusy = false;
    return WithBrowser(*this, [&](IWebBrowser2* pBrowser) {
        VARIANT_BOOL vbBusy = VARIANT_FALSE;
        const HRESULT hr = pBrowser->get_Busy(&vbBusy);
        bBusy = vbBusy == VARIANT_TRUE;
        return hr;
    });
}

CString CDuiWebBrowserCtrl::GetLocationUrl()
{
    CString strUrl;
    WithBrowser(*this, [&](IWebBrowser2* pBrowser) {
        BSTR bstrUrl = nullptr;
        const HRESULT hr = pBrowser->get_LocationURL(&bstrUrl);
        // The assignment copies the text, so the BSTR can be freed afterwards; SysFreeString
        // accepts null. On any failure strUrl stays empty.
        if (SUCCEEDED(hr) && bstrUrl != nullptr) strUrl = bstrUrl;
        ::SysFreeString(bstrUrl);
        return hr;
    });
    return strUrl;
}
