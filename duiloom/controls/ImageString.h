// CImageString ("imgstr"): the title drawn with glyphs cut from a strip image, one cell per
// character of the mask, in mask order (a digit font in a picture, for example).
#pragma once

#include <afxwin.h>

#include "ControlBaseFont.h"

class CImageString : public CControlBaseFont {
public:
    // XML constructor: the title "0", no mask.
    CImageString(HWND hWnd, CDuiObject* pParent);
    // Code constructors: no mouse response, default font, no mask; the title is the number or
    // the text.
    CImageString(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, int nNumber,
                 UINT uAlignment = DUI_HALIGN_LEFT, UINT uVAlignment = DUI_VALIGN_TOP, BOOL bIsVisible = TRUE,
                 BOOL bIsDisable = FALSE);
    CImageString(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, const CString& strTitle,
                 UINT uAlignment = DUI_HALIGN_LEFT, UINT uVAlignment = DUI_VALIGN_TOP, BOOL bIsVisible = TRUE,
                 BOOL bIsDisable = FALSE);
    ~CImageString() override;

    BOOL IsClass(LPCTSTR lpszTag) const override;
    LPCTSTR GetClassTag() const override;
    LPCTSTR GetBaseClassTag() const override;
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;
    void DrawControl(CDC& dc, CRect rcUpdate) override;

    // E_FAIL for an empty mask or before an image is loaded; otherwise cuts the image into one
    // cell per mask character and repaints with a rebuilt image.
    HRESULT SetMask(const CString& strMask, BOOL bLoading = FALSE);
    // The title becomes the number's decimal text.
    void SetNumber(int nNumber);
    // Where the title's character at nIndex sits in the mask (first occurrence); -1 outside
    // the title or when the mask lacks it.
    int GetMaskIndex(int nIndex) const;
    const CString& GetMask() const { return m_strMask; }

    // Factory record parts: the tag, and a new image string when asked for exactly that tag.
    static LPCTSTR GetControlTag();
    static CControlBase* CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent);

private:
    HRESULT SetMaskAttribute(const CString& strValue, BOOL bLoading);
    // Where the first glyph goes inside a control of that size.
    CPoint GetStartPoint(int nWidth, int nHeight) const;
    void DrawGlyphs(int nWidth, int nHeight);

    CString m_strMask;  // the characters of the strip's cells, in order
};
