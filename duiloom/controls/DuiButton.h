// CDuiButton ("button"): the push button. Every look (the four state faces and the hover
// animation frames) is rendered once into one strip of control-sized slots; state changes and
// animation steps repaint by copying one slot. Reports DUIMSG_PRESS on press and DUIMSG_CLICK
// on a release inside (Space while focused sends both).
#pragma once

#include <afxwin.h>

#include <gdiplus.h>

#include <memory>

#include "ControlBaseFont.h"
#include "PremultipliedCopy.h"

class CDuiButton : public CControlBaseFont {
public:
    // Visual states, also the first four slots of the strip and the frames of the face image.
    enum : int { STATE_NORMAL = 0, STATE_HOVER = 1, STATE_PRESSED = 2, STATE_DISABLED = 3 };

    // The factory's constructor.
    CDuiButton(HWND hWnd, CDuiObject* pParent);
    // For buttons made in code: default face, size 12, no style, answering the mouse.
    CDuiButton(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, CString strTitle = L"",
               BOOL bIsVisible = TRUE, BOOL bIsDisable = FALSE);
    ~CDuiButton() override;

    // Factory record parts: the tag, and a new button when lpszTag is exactly that tag.
    static LPCTSTR GetControlTag();
    static CControlBase* CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent);

    // ---- CDuiObject / CControlBase ------------------------------------------------------------
    BOOL IsClass(LPCTSTR lpszTag) const override;
    LPCTSTR GetClassTag() const override;
    LPCTSTR GetBaseClassTag() const override;
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    void SetDisableState(BOOL bIsDisable) override;
    BOOL OnFocusChange(BOOL bFocus) override;
    BOOL OnMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnLButtonUp(UINT nFlags, CPoint point) override;
    BOOL OnKeyDown(UINT nChar, UINT nRepCnt, UINT nModifier) override;
    BOOL OnTimerTick() override;

    // ---- The picture drawn on every face ("img-btn") ----------------------------------------
    // Skin name, file (contains ".") or resource id ("PNG", then "BMP"); E_FAIL when nothing loads.
    HRESULT SetBtnImageAttribute(const CString& strValue, BOOL bLoading);
    // The old picture goes first: a failed load leaves the button without one.
    BOOL SetBtnImage(const CString& strFile);
    BOOL SetBtnImageFromResource(UINT nResourceID, const CString& strType);

    int GetButtonState() const { return m_enButtonState; }
    int GetAnimationFrame() const { return m_nIndex; }
    int GetMaxIndex() const { return m_nMaxIndex; }
    // Faces of the last strip rendering blended from the premultiplied image (0 to 4), the rest
    // drawn by GDI+; a face drawn straight onto the target counts as four (every face could be).
    int GetBlendedFaceCount() const { return m_nBlendedFaces; }
    BOOL GetAnimate() const { return m_bAnimate; }
    BOOL GetShowFocus() const { return m_bShowFocus; }
    BOOL GetFocusFlag() const { return m_bIsFocus; }
    Gdiplus::Color GetTextColor() const { return m_clrText; }
    // The title colour of every face but the disabled one; repaints when it changes.
    void SetTextColor(Gdiplus::Color clrText);
    CSize GetBtnImageSize() const { return m_sizeBtnImage; }
    // Controls that build buttons as their own parts (scroll bar arrows) keep them out of Tab.
    void SetTabStop(BOOL bTabStop) { m_bTabStop = bTabStop; }
    void SetAnimate(BOOL bAnimate) { m_bAnimate = bAnimate ? TRUE : FALSE; }
    // Negative counts mean no animation frames.
    void SetMaxIndex(int nMaxIndex);

protected:
    int m_enButtonState = STATE_NORMAL;
    Gdiplus::Color m_clrText;  // "crtext": every title but the disabled one
    int m_nIndex = 0;  // animation frame, 0 .. m_nMaxIndex
    int m_nMaxIndex = 0;  // number of animation frames
    BOOL m_bAnimate = FALSE;
    BOOL m_bIsFocus = FALSE;  // the button is the focus control
    BOOL m_bShowFocus = FALSE;  // "showfocus"
    DuiSharedImage m_pImageBtn;  // "img-btn": a file's picture shared with every control naming it; read-only
    CSize m_sizeBtnImage;

private:
    // The strip image premultiplied: a rebuild blends each face once instead of GDI+ converting
    // the whole image for each of its nine parts.
    CPremultipliedCopy m_premultiplied;
    int m_nBlendedFaces = 0;  // of the last rendering of the strip

    void OnImageDropped() override;

    void InitButtonDefaults();

    HRESULT SetTextColorAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetAnimateAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetMaxIndexAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetShowFocusAttribute(const CString& strValue, BOOL bLoading);
    BOOL AcceptBtnImage(DuiSharedImage pImage);

    // Strip rendering, in drawing order.
    int SlotCount() const { return m_nMaxIndex + 4; }
    int ShownSlot() const;
    // A button showing nothing but a face that can be blended (or nothing at all) needs no strip:
    // the face of its state goes straight onto dc, over what its parent drew there. Most of a
    // list's row buttons are such, and making a strip bitmap is the dearest part of a row's
    // first paint. FALSE, with nothing drawn, when the strip must do.
    BOOL DrawFaceDirectly(CDC& dc, int nWidth, int nHeight);
    // Whether every face can be blended from the premultiplied picture onto dcTarget.
    BOOL CanBlendFaces(CDC& dcTarget, int nWidth, int nHeight);
    void RenderStrip(CDC& dc, const CDuiSlotStrip& strip);
    // Which of the four faces are in the strip already, blended rather than drawn by GDI+.
    using BlendedFaces = BOOL[STATE_DISABLED + 1];
    // Faces as large as the button, blended from the premultiplied strip image when every one of
    // them can be; a face the system still refuses gets its slot's background back from dc.
    void BlendFaces(CDC& dc, const CDuiSlotStrip& strip, BlendedFaces& blended);
    void RenderFaces(Gdiplus::Graphics& graphics, const CDuiSlotStrip& strip, const BlendedFaces& blended);
    // The frame of the strip image a state's face shows; a strip with fewer frames repeats its last.
    CRect FaceFrameRect(int nState) const;
    void RenderAnimationFrames(Gdiplus::Graphics& graphics, const CDuiSlotStrip& strip);
    void RenderBtnImage(Gdiplus::Graphics& graphics, const CDuiSlotStrip& strip);
    void RenderTitle(Gdiplus::Graphics& graphics, const CDuiSlotStrip& strip);

    // Starts the hover fade when no fade is half-way (the running one then follows the state).
    void StartHoverAnimation();
    // The state changes; answers whether it did (and then asks for a repaint of the slot).
    BOOL ChangeState(int nState);
};
