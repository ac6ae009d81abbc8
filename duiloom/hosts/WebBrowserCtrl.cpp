/*
 * Adds an event sink to the ActiveX site, so that one object both hosts the browser and hears its
 * events. The browser gets the sink through QueryInterface and then calls Invoke for each event.
 * There the owning element either passes the event to its parent, whose answer becomes the result,
 * or a fixed table of event ids supplies it.
 */
#include "WebBrowserCtrl.h"

#include <exdisp.h>
#include <exdispid.h>

#include "DuiWebBrowserCtrl.h"

STDMETHODIMP CWebBrowserCtrl::QueryInterface(REFIID riid, void** ppvObject)
{
    if (ppvObject == nullptr) return E_POINTER;
    // Both ids get the IDispatch base, since events arrive through Invoke; other ids, IUnknown
    // among them, are left to CActiveXCtrl.
    if (riid == DIID_DWebBrowserEvents2 || riid == IID_IDispatch) {
        *ppvObject = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    return CActiveXCtrl::QueryInterface(riid, ppvObject);
}

// IDispatch brings its own AddRef and Release; sending both to CActiveXCtrl keeps a single count
// for the object.
STDMETHODIMP_(ULONG) CWebBrowserCtrl::AddRef() { return CActiveXCtrl::AddRef(); }

STDMETHODIMP_(ULONG) CWebBrowserCtrl::Release() { return CActiveXCtrl::Release(); }

STDMETHODIMP CWebBrowserCtrl::GetTypeInfoCount(UINT*) { return E_NOTIMPL; }

STDMETHODIMP CWebBrowserCtrl::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }

STDMETHODIMP CWebBrowserCtrl::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }

VARIANT_BOOL* CWebBrowserCtrl::CancelArgument(DISPPARAMS* pDispParams)
{
    if (pDispParams == nullptr || pDispParams->cArgs < 1 || pDispParams->rgvarg == nullptr) return nullptr;
    // COM stores arguments in reverse, so index 0 is the last one declared.
    VARIANT& argument = pDispParams->rgvarg[0];
    if (argument.vt != (VT_BYREF | VT_BOOL)) return nullptr;
    return argument.pboolVal;
}

STDMETHODIMP CWebBrowserCtrl::Invoke(DISPID dispIdMember, REFIID, LCID, WORD, DISPPARAMS* pDispParams,
                                     VARIANT* pVarResult, EXCEPINFO*, UINT*)
{
    // A null owner or one of another class gives null here, and the event falls through to the
    // switch.
    auto* pOwner = dynamic_cast<CDuiWebBrowserCtrl*>(m_pOwner);
    if (pOwner != nullptr && pOwner->GetForwardEvents()) {
        return static_cast<HRESULT>(pOwner->NotifyParent(static_cast<UINT>(dispIdMember),
                                                         reinterpret_cast<WPARAM>(pDispParams),
                                                         reinterpret_cast<LPARAM>(pVarResult)));
    }
    switch (dispIdMember) {
    case DISPID_STATUSTEXTCHANGE:
    case DISPID_DOWNLOADCOMPLETE:
    case DISPID_COMMANDSTATECHANGE:
    case DISPID_DOWNLOADBEGIN:
    case DISPID_PROGRESSCHANGE:
    case DISPID_PROPERTYCHANGE:
    case DISPID_TITLECHANGE:
    case DISPID_NEWWINDOW2:
    case DISPID_ONQUIT:
    case DISPID_DOCUMENTCOMPLETE:
    case DISPID_NEWWINDOW3:
        return S_OK;
    case DISPID_BEFORENAVIGATE2:
    case DISPID_NAVIGATECOMPLETE2:
    case DISPID_FILEDOWNLOAD:
        // Navigations and downloads go ahead; the cancel flag is written only where the event
        // really passed one.
        if (VARIANT_BOOL* pCancel = CancelArgument(pDispParams)) *pCancel = VARIANT_FALSE;
        return S_OK;
    default:
        return E_NOTIMPL;
    }
}
