// CLinkButton ("linkbtn"): a hyperlink. The title always starts at the control's left edge;
// only the title's own area reacts, and a click opens "href" through the framework services
// before it is reported. The looks are rendered once into a strip of control-sized slots.
#pragma once

#include <afxwin.h>

#include <gdiplus.h>

#include "ControlBaseFont.h"
#include "TextButtonFace.h"

class CLinkButton : public CControlBaseFont {
public:
    enum : int { STATE_NORMAL = 0, STATE_HOVER = 1, STATE_PRESSED = 2 };

    // The factory's constructor.
    CLinkButton(HWND hWnd, CDuiObject* pParent);
    // For links made in code: default face, size 12, no style, answering the mouse.
    CLinkButton(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, CString strTitle = L"",
                CString strLink = L"", Gdiplus::Color clrText = Gdiplus::Color(0xFF2786E6),
                Gdiplus::Color clrHover = Gdiplus::Color(0xFF1570EB), Gdiplus::Color clrPush = Gdiplus::Color(0xFF1570EB),
                Gdiplus::Color clrDisable = Gdiplus::Color(0xFF808080), BOOL bIsVisible = TRUE,
                BOOL bIsDisable = FALSE);
    ~CLinkButton() override;

    static LPCTSTR GetControlTag();
    static CControlBase* CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent);

    BOOL IsClass(LPCTSTR lpszTag) const override;
    LPCTSTR GetClassTag() const override;
    LPCTSTR GetBaseClassTag() const override;
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    BOOL OnMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnLButtonUp(UINT nFlags, CPoint point) override;

    void SetLink(const CString& strLink) { m_strLink = strLink; }
    const CString& GetLink() const { return m_strLink; }
    int GetButtonState() const { return m_nState; }
    // The title's area in window coordinates; empty until the strip was first rendered.
    CRect GetLinkRect() const;

private:
    HRESULT SetHrefAttribute(const CString& strValue, BOOL bLoading);
    void RenderStrip(CDC& dc, const CDuiSlotStrip& strip);
    BOOL ChangeState(int nState);

    DuiTextButtonFace::StateColors m_colors;
    CString m_strLink;  // "href"
    // The title's area relative to the control, so that a move keeps it in place until the
    // strip is rebuilt.
    CRect m_rcLinkInControl;
    int m_nState = STATE_NORMAL;
};
