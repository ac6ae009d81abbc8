// CRectangle ("rect"): a filled rectangle whose colour may be half transparent; menus make
// their separator lines from it.
#pragma once

#include <afxwin.h>

#include <gdiplus.h>

#include "ControlBase.h"

class CRectangle : public CControlBase {
public:
    // XML constructor: white, alpha 0xFE.
    CRectangle(HWND hWnd, CDuiObject* pParent);
    // Code constructor: not disabled, no mouse response.
    CRectangle(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, Gdiplus::Color clr = Gdiplus::Color(0xFEFFFFFF),
               BOOL bIsVisible = TRUE);
    ~CRectangle() override;

    BOOL IsClass(LPCTSTR lpszTag) const override;
    LPCTSTR GetClassTag() const override;
    LPCTSTR GetBaseClassTag() const override;
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;
    void DrawControl(CDC& dc, CRect rcUpdate) override;

    Gdiplus::Color GetColor() const { return m_clr; }

    // Factory record parts: the tag, and a new rectangle when asked for exactly that tag.
    static LPCTSTR GetControlTag();
    static CControlBase* CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent);

private:
    HRESULT SetColorAttribute(const CString& strValue, BOOL bLoading);

    Gdiplus::Color m_clr{0xFEFFFFFF};
};
