/*
 * Calls a COM method by its index in the interface's function table, with no argument or with one
 * string, and optionally logs a failure.
 */
#include "ComSlotCall.h"

#include "DuiSystem.h"

namespace DuiLoom {

namespace {

using PlainOperation = HRESULT(STDMETHODCALLTYPE*)(IUnknown*);
using TextOperation = HRESULT(STDMETHODCALLTYPE*)(IUnknown*, BSTR);

void* TableEntry(IUnknown* pInterface, int nSlot) { return (*reinterpret_cast<void***>(pInterface))[nSlot]; }

}  // namespace

HRESULT CallSlot(IUnknown* pInterface, int nSlot)
{
    if (pInterface == nullptr) return E_POINTER;
    // The index and signature are not checked, so the slot must really hold a method of this form.
    // IUnknown fills slots 0 to 2 and IDispatch 3 to 6.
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

void CallSlotLogged(IUnknown* pInterface, const wchar_t* szWhat, int nSlot, const CString* pText)
{
    // A pointer to an empty string still selects the text form. A null interface is logged too, as
    // 0x80004003 (E_POINTER).
    const HRESULT hr = pText != nullptr ? CallSlot(pInterface, nSlot, *pText) : CallSlot(pInterface, nSlot);
    if (FAILED(hr)) {
        DuiSystem::WriteLog(DuiSystem::LOG_LEVEL_ERROR, L"%s operation %d failed: 0x%08X", szWhat, nSlot,
                            static_cast<unsigned>(hr));
    }
}

}  // namespace DuiLoom
