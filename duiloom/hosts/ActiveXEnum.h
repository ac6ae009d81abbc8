// CActiveXEnum: the enumerator of an ActiveX container's one object.
#pragma once

#include <ole2.h>

class CActiveXEnum : public IEnumUnknown {
public:
    explicit CActiveXEnum(IUnknown* pUnknown);  // takes a reference
    virtual ~CActiveXEnum();
    CActiveXEnum(const CActiveXEnum&) = delete;
    CActiveXEnum& operator=(const CActiveXEnum&) = delete;

    STDMETHOD(QueryInterface)(REFIID riid, void** ppvObject) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;
    // Yields the object once; a count above one still yields only it.
    STDMETHOD(Next)(ULONG celt, IUnknown** rgelt, ULONG* pceltFetched) override;
    STDMETHOD(Skip)(ULONG celt) override;
    STDMETHOD(Reset)() override;
    STDMETHOD(Clone)(IEnumUnknown** ppenum) override;

private:
    LONG m_nPosition = 0;
    ULONG m_nRefCount = 1;
    IUnknown* m_pUnknown;  // one reference
};
