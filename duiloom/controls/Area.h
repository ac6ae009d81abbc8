// CArea ("area"): a colour laid over what lies beneath, fading from the begin transparency at
// the top row to the end transparency at the bottom row (shading bands, title bars).
#pragma once

#include <afxwin.h>

#include "ControlBase.h"

class CArea : public CControlBase {
public:
    // XML constructor: white, 50 per cent transparent throughout.
    CArea(HWND hWnd, CDuiObject* pParent);
    // Code constructor: not disabled, no mouse response. Transparencies in per cent, 0 opaque.
    CArea(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, int nBeginTransparent = 50,
          int nEndTransparent = 50, COLORREF clr = RGB(255, 255, 255), BOOL bIsVisible = TRUE);
    ~CArea() override;

    BOOL IsClass(LPCTSTR lpszTag) const override;
    LPCTSTR GetClassTag() const override;
    LPCTSTR GetBaseClassTag() const override;
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;
    void DrawControl(CDC& dc, CRect rcUpdate) override;

    int GetBeginTransparent() const { return m_nBeginTransparent; }
    int GetEndTransparent() const { return m_nEndTransparent; }
    COLORREF GetColor() const { return m_clr; }

    // Factory record parts: the tag, and a new area when asked for exactly that tag.
    static LPCTSTR GetControlTag();
    static CControlBase* CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent);

private:
    HRESULT SetColorAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetBeginTransparentAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetEndTransparentAttribute(const CString& strValue, BOOL bLoading);
    // Draws the image anew over what lies under the area on dc.
    void RenderImage(CDC& dc);

    int m_nBeginTransparent = 50;
    int m_nEndTransparent = 50;
    COLORREF m_clr = RGB(255, 255, 255);
};
