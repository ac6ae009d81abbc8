/*
 * Answers the frame calls of an in-place object, nearly all with a fixed result. GetWindow passes
 * on the owner's host window, and SetActiveObject stores the object that GetActiveObject later
 * returns. The reference count starts at one for the creator, and the last Release deletes the
 * frame, which in turn drops the stored object.
 */
#include "ActiveXFrameWnd.h"

#include "DuiActiveX.h"

CActiveXFrameWnd::~CActiveXFrameWnd()
{
    if (m_pActiveObject != nullptr) m_pActiveObject->Release();
}

STDMETHODIMP CActiveXFrameWnd::QueryInterface(REFIID riid, void** ppvObject)
{
    if (ppvObject == nullptr) return E_POINTER;
    *ppvObject = nullptr;
    // These four interfaces form one inheritance chain, so the same pointer serves for each of
    // them.
    if (riid != IID_IUnknown && riid != IID_IOleWindow && riid != IID_IOleInPlaceFrame &&
        riid != IID_IOleInPlaceUIWindow) {
        return E_NOINTERFACE;
    }
    *ppvObject = static_cast<IOleInPlaceFrame*>(this);
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) CActiveXFrameWnd::AddRef() { return ++m_nRefCount; }

STDMETHODIMP_(ULONG) CActiveXFrameWnd::Release()
{
    const ULONG nCount = --m_nRefCount;
    if (nCount == 0) delete this;
    return nCount;
}

STDMETHODIMP CActiveXFrameWnd::GetWindow(HWND* phwnd)
{
    if (phwnd == nullptr) return E_POINTER;
    if (m_pOwner == nullptr) return E_UNEXPECTED;
    *phwnd = m_pOwner->GetHostHWnd();
    return S_OK;
}

STDMETHODIMP CActiveXFrameWnd::ContextSensitiveHelp(WINBOOL) { return S_OK; }
STDMETHODIMP CActiveXFrameWnd::GetBorder(LPRECT) { return S_OK; }
STDMETHODIMP CActiveXFrameWnd::RequestBorderSpace(LPCBORDERWIDTHS) { return INPLACE_E_NOTOOLSPACE; }
STDMETHODIMP CActiveXFrameWnd::SetBorderSpace(LPCBORDERWIDTHS) { return S_OK; }

STDMETHODIMP CActiveXFrameWnd::SetActiveObject(IOleInPlaceActiveObject* pActiveObject, LPCOLESTR)
{
    // The new reference is taken before the old one is dropped, because both may be the same
    // object and releasing first could destroy it. Null just clears the field.
    if (pActiveObject != nullptr) pActiveObject->AddRef();
    if (m_pActiveObject != nullptr) m_pActiveObject->Release();
    m_pActiveObject = pActiveObject;
    return S_OK;
}

STDMETHODIMP CActiveXFrameWnd::InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) { return S_OK; }
STDMETHODIMP CActiveXFrameWnd::SetMenu(HMENU, HOLEMENU, HWND) { return S_OK; }
STDMETHODIMP CActiveXFrameWnd::RemoveMenus(HMENU) { return S_OK; }
STDMETHODIMP CActiveXFrameWnd::SetStatusText(LPCOLESTR) { return S_OK; }
STDMETHODIMP CActiveXFrameWnd::EnableModeless(WINBOOL) { return S_OK; }
// S_FALSE tells the object that the frame did not use the keystroke.
STDMETHODIMP CActiveXFrameWnd::TranslateAccelerator(LPMSG, WORD) { return S_FALSE; }
