#include "ComSlotCall.h"

namespace DuiLoom {

namespace {

using PlainOperation = HRESULT(STDMETHODCALLTYPE*)(IUnknown*);
using TextOperation = HRESULT(STDMETHODCALLTYPE*)(IUnknown*, BSTR);

void* TableEntry(IUnknown* pInterface, int nSlot) { return (*reinterpret_cast<void***>(pInterface))[nSlot]; }

}  // namespace

HRESULT CallSlot(IUnknown* pInterface, int nSlot)
{
    if (pInterface == nullptr) return E_POINTER;
    return reinterpret_cast<PlainOperation>(TableEntry(pInterface, nSlot))(pInterface);
}

HRESULT CallSlot(IUnknown* pInterface, int nSlot, const CString& strText)
{
    if (pInterface == nullptr) return E_POINTER;
    BSTR bstrText = ::SysAllocString(strText);
    const HRESULT hr = reinterpret_cast<TextOperation>(TableEntry(pInterface, nSlot))(pInterface, bstrText);
    ::SysFreeString(bstrText);
    return hr;
}

}  // namespace DuiLoom
