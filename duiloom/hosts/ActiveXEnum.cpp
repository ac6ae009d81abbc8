/*
 * Hands out a single COM object through the enumerator interface, using a position counter instead
 * of a list. The enumerator holds its own reference on the object from construction to
 * destruction, and Next adds another for the caller to release when it yields the object. Next and
 * Skip advance the counter, and Reset puts it back to zero.
 */
#include "ActiveXEnum.h"

CActiveXEnum::CActiveXEnum(IUnknown* pUnknown) : m_pUnknown(pUnknown)
{
    if (m_pUnknown != nullptr) m_pUnknown->AddRef();
}

CActiveXEnum::~CActiveXEnum()
{
    if (m_pUnknown != nullptr) m_pUnknown->Release();
}

STDMETHODIMP CActiveXEnum::QueryInterface(REFIID riid, void** ppvObject)
{
    if (ppvObject == nullptr) return E_POINTER;
    *ppvObject = nullptr;
    if (riid != IID_IUnknown && riid != IID_IEnumUnknown) return E_NOINTERFACE;
    *ppvObject = static_cast<IEnumUnknown*>(this);
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) CActiveXEnum::AddRef() { return ++m_nRefCount; }

STDMETHODIMP_(ULONG) CActiveXEnum::Release()
{
    const ULONG nCount = --m_nRefCount;
    if (nCount == 0) delete this;
    return nCount;
}

// The fetched count may be null (allowed when one element is asked for) and a count of zero
// asks for nothing.
STDMETHODIMP CActiveXEnum::Next(ULONG celt, IUnknown** rgelt, ULONG* pceltFetched)
{
    if (pceltFetched != nullptr) *pceltFetched = 0;
    if (celt == 0) return S_OK;
    if (rgelt == nullptr) return E_POINTER;
    // The first call raises the position to 1 and yields the object; a second raises it to 2 and
    // returns S_FALSE, as does a call after Skip(1).
    if (++m_nPosition > 1 || m_pUnknown == nullptr) return S_FALSE;
    rgelt[0] = m_pUnknown;
    m_pUnknown->AddRef();
    if (pceltFetched != nullptr) *pceltFetched = 1;
    return celt == 1 ? S_OK : S_FALSE;
}

STDMETHODIMP CActiveXEnum::Skip(ULONG celt)
{
    m_nPosition += static_cast<LONG>(celt);
    return S_OK;
}

STDMETHODIMP CActiveXEnum::Reset()
{
    m_nPosition = 0;
    return S_OK;
}

STDMETHODIMP CActiveXEnum::Clone(IEnumUnknown**) { return E_NOTIMPL; }
