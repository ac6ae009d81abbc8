// CWebBrowserCtrl: the ActiveX site of a web browser element, with one interface more: the
// browser's event sink (DWebBrowserEvents2). Events go to the element's parent when the
// element forwards them ("duimsg" = "invoke"); otherwise the sink answers them itself and
// never cancels a navigation or a download.
#pragma once

#include "ActiveXCtrl.h"

class CWebBrowserCtrl : public CActiveXCtrl, public IDispatch {
public:
    CWebBrowserCtrl() = default;

    STDMETHOD(QueryInterface)(REFIID riid, void** ppvObject) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;

    STDMETHOD(GetTypeInfoCount)(UINT* pctinfo) override;
    STDMETHOD(GetTypeInfo)(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
    STDMETHOD(GetIDsOfNames)(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) override;
    STDMETHOD(Invoke)(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                      VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override;

private:
    // The first argument (the last one declared) when it is a Boolean passed by reference.
    static VARIANT_BOOL* CancelArgument(DISPPARAMS* pDispParams);
};
