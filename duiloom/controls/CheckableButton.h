// CCheckableButton: what check boxes and radio buttons share. A box picture (six frames, one
// per drawing state) at the left, the title after it, a check state; all six looks are rendered
// once into a strip of control-sized slots and a paint copies the slot of the current state.
// The two concrete classes decide what a click and a key do to the check state.
#pragma once

#include <afxwin.h>

#include <gdiplus.h>

#include "ControlBaseFont.h"

class CCheckableButton : public CControlBaseFont {
public:
    // Drawing states, also the strip slots and the frames of the box picture.
    enum : int {
        STATE_UNCHECKED = 0,
        STATE_UNCHECKED_HOVER = 1,  // or pressed while unchecked
        STATE_CHECKED = 2,
        STATE_UNCHECKED_DISABLED = 3,
        STATE_CHECKED_HOVER = 4,  // or pressed while checked
        STATE_CHECKED_DISABLED = 5,
        STATE_COUNT = 6,
    };

    ~CCheckableButton() override;

    // ---- CDuiObject / CControlBase ------------------------------------------------------------
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    void SetDisableState(BOOL bIsDisable) override;
    BOOL OnFocusChange(BOOL bFocus) override;
    BOOL OnMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnLButtonUp(UINT nFlags, CPoint point) override;
    BOOL OnKeyDown(UINT nChar, UINT nRepCnt, UINT nModifier) override;

    BOOL GetChecked() const { return m_bChecked; }
    // A disabled control ignores it; answers the check state.
    virtual BOOL SetChecked(BOOL bCheck) = 0;
    // "check": exactly "true" checks, any other non-empty text unchecks; E_FAIL when empty.
    HRESULT SetCheckAttribute(const CString& strValue, BOOL bLoading);

    int GetCheckDrawState() const { return m_nState; }
    BOOL GetMouseDownFlag() const { return m_bDown; }
    BOOL GetFocusFlag() const { return m_bIsFocus; }
    BOOL GetShowFocus() const { return m_bShowFocus; }
    Gdiplus::Color GetTextColor() const { return m_clrText; }

protected:
    CCheckableButton(HWND hWnd, CDuiObject* pParent);
    CCheckableButton(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, const CString& strTitle,
                     BOOL bIsVisible, BOOL bIsDisable);

    // A press inside was released inside: the check state changes as the class wants.
    virtual void OnClicked() = 0;
    // The shortcut or Space while focused.
    virtual void OnKeyCheck() = 0;

    // The look without the mouse: 2 or 0, and 5 or 3 while disabled.
    int RestingState() const;
    // Stores the state; asks for a repaint of the slot and answers TRUE when it changed.
    BOOL ChangeState(int nState);
    // Stores check and resting state; repaints when either changed; answers whether the check did.
    BOOL StoreCheck(BOOL bCheck);

    int m_nState = STATE_UNCHECKED;
    BOOL m_bChecked = FALSE;
    BOOL m_bDown = FALSE;  // the left button went down inside and is still down
    BOOL m_bIsFocus = FALSE;
    BOOL m_bShowFocus = TRUE;  // "showfocus"
    Gdiplus::Color m_clrText;  // "crtext"

private:
    void InitCheckDefaults();

    HRESULT SetTextColorAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetShowFocusAttribute(const CString& strValue, BOOL bLoading);

    BOOL IsOwnShortcut(UINT nChar, UINT nModifier) const;
    void RenderStrip(CDC& dc, const CDuiSlotStrip& strip);
    void RenderBoxes(Gdiplus::Graphics& graphics, const CDuiSlotStrip& strip, int nFrameWidth);
    void RenderTitles(CDC& dcStrip, Gdiplus::Graphics& graphics, const CDuiSlotStrip& strip, int nFrameWidth);
};
