// CTextButton ("textbtn"): a button that is only its title, drawn in one of four colours by
// state; the whole control reacts. The four looks are rendered once into a strip of
// control-sized slots and a state change copies another slot. A disabled button ignores the
// mouse and keeps the look it had; no state shows the disabled colour.
#pragma once

#include <afxwin.h>

#include <gdiplus.h>

#include "ControlBaseFont.h"
#include "TextButtonFace.h"

class CTextButton : public CControlBaseFont {
public:
    enum : int { STATE_NORMAL = 0, STATE_HOVER = 1, STATE_PRESSED = 2 };

    // The factory's constructor.
    CTextButton(HWND hWnd, CDuiObject* pParent);
    // For buttons made in code: default face, size 12, no style, answering the mouse.
    CTextButton(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, CString strTitle = L"",
                Gdiplus::Color clrText = Gdiplus::Color(0xFF2786E6), Gdiplus::Color clrHover = Gdiplus::Color(0xFF5DA9F2),
                Gdiplus::Color clrPush = Gdiplus::Color(0xFF1570EB),
                Gdiplus::Color clrDisable = Gdiplus::Color(0xFF808080), BOOL bIsVisible = TRUE,
                BOOL bIsDisable = FALSE);
    ~CTextButton() override;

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

    int GetButtonState() const { return m_nState; }
    const DuiTextButtonFace::StateColors& GetColors() const { return m_colors; }

private:
    void RenderStrip(CDC& dc, const CDuiSlotStrip& strip);
    // Answers whether the state changed (and then asks for the slot to be shown).
    BOOL ChangeState(int nState);

    DuiTextButtonFace::StateColors m_colors;
    int m_nState = STATE_NORMAL;
};
