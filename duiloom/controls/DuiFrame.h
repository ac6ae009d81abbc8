// CDuiFrame ("frame"): a rectangle outline in a pen colour, width and dash style, drawn over
// what lies beneath. Its colour and transparencies are accepted (they are the attributes of an
// area) but play no part in the drawing.
#pragma once

#include <afxwin.h>

#include <gdiplus.h>

#include "ControlBase.h"
#include "SolidInk.h"

class CDuiFrame : public CControlBase {
public:
    // The GDI+ dash styles of "dashstyle".
    enum DashStyle : int { DASH_SOLID = 0, DASH_DASH, DASH_DOT, DASH_DASHDOT, DASH_DASHDOTDOT, DASH_CUSTOM };

    // XML constructor: no outline colour (fully transparent), width 1, solid.
    CDuiFrame(HWND hWnd, CDuiObject* pParent);
    // Code constructor: not disabled, no mouse response, no outline colour, width 1, solid.
    CDuiFrame(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, int nBeginTransparent = 50,
              int nEndTransparent = 50, Gdiplus::Color clr = Gdiplus::Color(0x00FFFFFF), BOOL bIsVisible = TRUE);
    ~CDuiFrame() override;

    BOOL IsClass(LPCTSTR lpszTag) const override;
    LPCTSTR GetClassTag() const override;
    LPCTSTR GetBaseClassTag() const override;
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;
    void DrawControl(CDC& dc, CRect rcUpdate) override;

    int GetBeginTransparent() const { return m_nBeginTransparent; }
    int GetEndTransparent() const { return m_nEndTransparent; }
    int GetFrameWidth() const { return m_nFrameWidth; }
    int GetDashStyle() const { return m_nDashStyle; }
    Gdiplus::Color GetColor() const { return m_clr; }
    Gdiplus::Color GetFrameColor() const { return m_clrFrame; }
    // Whether rebuilds put the outline down from its ink (SolidInk).
    BOOL IsOutlineInked() const { return m_outlineInk.IsUsable(); }

    // Factory record parts: the tag, and a new frame when asked for exactly that tag.
    static LPCTSTR GetControlTag();
    static CControlBase* CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent);

private:
    HRESULT SetColorAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetFrameColorAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetDashStyleAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetFrameWidthAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetBeginTransparentAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetEndTransparentAttribute(const CString& strValue, BOOL bLoading);

    void DrawOutline(CDC& dcTarget, int nWidth, int nHeight);
    // The outline into the buffer: from its ink when the inputs are those of the last rebuilds.
    void PutOutline(int nWidth, int nHeight);

    struct OutlineInputs {
        int nWidth = 0;
        int nHeight = 0;
        Gdiplus::ARGB clr = 0;
        int nPenWidth = 0;
        int nDashStyle = 0;
        bool operator==(const OutlineInputs& other) const;
    };
    KeyedSolidInk<OutlineInputs> m_outlineInk;

    int m_nBeginTransparent = 50;  // not drawn
    int m_nEndTransparent = 50;  // not drawn
    int m_nFrameWidth = 1;
    int m_nDashStyle = DASH_SOLID;
    Gdiplus::Color m_clr{0x00FFFFFF};  // not drawn
    Gdiplus::Color m_clrFrame{0};  // "crframe"; 0 draws no visible outline
};
