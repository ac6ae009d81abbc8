// CHideButton ("hidebtn"): a leading text that is always shown, followed 10 pixels later by
// the title, which appears only while the mouse is over the control; only the title's area
// reacts. The looks (leading text alone, then with the title in each state colour) are
// rendered once into a strip of control-sized slots.
#pragma once

#include <afxwin.h>

#include <gdiplus.h>

#include "ControlBaseFont.h"
#include "TextButtonFace.h"

class CHideButton : public CControlBaseFont {
public:
    enum : int { STATE_NORMAL = 0, STATE_HOVER = 1, STATE_PRESSED = 2 };

    // The factory's constructor.
    CHideButton(HWND hWnd, CDuiObject* pParent);
    // For buttons made in code: default face, size 12, no style, answering the mouse.
    CHideButton(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, CString strText = L"",
                CString strTitle = L"", Gdiplus::Color clrTip = Gdiplus::Color(0xFF383838),
                Gdiplus::Color clrText = Gdiplus::Color(0xFF2786E6), Gdiplus::Color clrHover = Gdiplus::Color(0xFF5DA9F2),
                Gdiplus::Color clrPush = Gdiplus::Color(0xFF1570EB),
                Gdiplus::Color clrDisable = Gdiplus::Color(0xFF808080), BOOL bIsVisible = TRUE,
                BOOL bIsDisable = FALSE);
    ~CHideButton() override;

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

    const CString& GetText() const { return m_strText; }
    int GetButtonState() const { return m_nState; }
    BOOL GetOverControl() const { return m_bOverControl; }
    // The title's area in window coordinates; empty until the strip was first rendered.
    CRect GetButtonRect() const;

private:
    // The gap between the leading text and the title.
    static constexpr int kTitleGap = 10;

    HRESULT SetTipColorAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetTextAttribute(const CString& strValue, BOOL bLoading);
    void RenderStrip(CDC& dc, const CDuiSlotStrip& strip);
    int ShownSlot() const { return m_bOverControl ? m_nState + 1 : 0; }
    // Answers whether the state or the over-control flag changed (and then repaints).
    BOOL ChangeState(int nState, BOOL bOverControl);

    DuiTextButtonFace::StateColors m_colors;  // the title's; the disabled colour is never drawn
    Gdiplus::ARGB m_clrTip;  // "crtip": the leading text
    // The title's area relative to the control, kept in place by a move until the next rebuild.
    CRect m_rcButtonInControl;
    int m_nState = STATE_NORMAL;
    CString m_strText;  // "text": the leading text
    BOOL m_bOverControl = FALSE;
};
