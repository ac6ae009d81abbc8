// CDuiSlider ("slider"): a horizontal slider. The bar is drawn filled up to the value, a thumb
// follows drags and jumps to clicks, and every change the mouse makes is reported to the
// parent as DUIMSG_VALUECHANGE with the new value. The four thumb looks are rendered once as
// four bands of one buffer; the thumb state picks the band shown.
#pragma once

#include <afxwin.h>

#include <gdiplus.h>

#include "ControlBaseFont.h"
#include "LoadedImage.h"

class CDuiSlider : public CControlBaseFont {
public:
    enum : int { THUMB_NORMAL = 0, THUMB_HOVER = 1, THUMB_PRESSED = 2 };
    // Looks rendered: one per thumb frame (the fourth is rendered but no state shows it).
    static constexpr int kBandCount = 4;

    // The factory's constructor.
    CDuiSlider(HWND hWnd, CDuiObject* pParent);
    // For sliders made in code: the initial value is kept within 0..maximum.
    CDuiSlider(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, int nValue = 0, BOOL bIsVisible = TRUE,
               BOOL bIsDisable = FALSE);
    ~CDuiSlider() override;

    static LPCTSTR GetControlTag();
    static CControlBase* CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent);

    BOOL IsClass(LPCTSTR lpszTag) const override;
    LPCTSTR GetClassTag() const override;
    LPCTSTR GetBaseClassTag() const override;
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    void LayoutInRect(CRect rc) override;
    BOOL OnMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnLButtonUp(UINT nFlags, CPoint point) override;

    // Ignored while disabled; above the maximum means the maximum, below 0 is ignored; sends
    // no event. Answers the value now held.
    int SetValue(int nValue);
    // The value under window x (kept within 0..maximum); reports it when it changed.
    int MoveThumb(int nX);
    // Each replaces the old picture (a failed load leaves none); the next paint shows it.
    BOOL SetBackImage(UINT nResourceID, const CString& strType);
    BOOL SetForeImage(UINT nResourceID, const CString& strType);
    BOOL SetThumbImage(UINT nResourceID, const CString& strType);
    BOOL SetBackImageFile(const CString& strFile);
    BOOL SetForeImageFile(const CString& strFile);
    BOOL SetThumbImageFile(const CString& strFile);

    int GetValue() const { return m_nValue; }
    int GetMaxValue() const { return m_nMaxValue; }
    int GetThumbState() const { return m_nThumbState; }
    CRect GetThumbRect() const { return m_rcThumb; }
    // In effect after layout: the configured size, else what the control or thumb picture gives.
    int GetBarHeight() const { return m_nBarHeight; }
    int GetThumbWidth() const { return m_nThumbWidth; }
    int GetThumbHeight() const { return m_nThumbHeight; }
    BOOL GetShowText() const { return m_bShowText; }
    Gdiplus::ARGB GetTextColor() const { return m_clrText; }
    // The text drawn when "show-text" is on.
    CString GetText() const;

private:
    void InitSliderDefaults();
    // The thumb's left edge, relative to the control, for a value.
    int ThumbOffset(int nValue) const;
    // The value for a window x, kept within 0..maximum.
    int ValueAt(int nX) const;
    // Effective bar and thumb sizes and the thumb rectangle, from the rectangle and the value.
    void PlaceThumb();
    // The look changed: the bands are rebuilt at the next paint.
    void Rebuild();
    BOOL ChangeThumbState(int nState);

    HRESULT SetValueAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetMaxValueAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetBackImageAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetForeImageAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetThumbImageAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetSliderHeightAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetThumbWidthAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetThumbHeightAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetThumbTopAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetHeadLengthAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetTextColorAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetShowTextAttribute(const CString& strValue, BOOL bLoading);

    void RenderBands(CDC& dc, const CDuiSlotStrip& strip);
    void RenderBand(Gdiplus::Graphics& graphics, const CDuiSlotStrip& strip, int nBand);

    int m_nThumbState = THUMB_NORMAL;
    BOOL m_bMouseOver = FALSE;
    int m_nValue = 0;
    int m_nMaxValue = 100;
    // Configured sizes ("slider-height", "thumb-width", "thumb-height"; 0: worked out) and the
    // ones in effect. Kept apart so that a later resize or thumb picture is followed.
    int m_nSliderHeightSetting = 0;
    int m_nThumbWidthSetting = 0;
    int m_nThumbHeightSetting = 0;
    int m_nBarHeight = 0;
    int m_nThumbWidth = 0;
    int m_nThumbHeight = 0;
    int m_nBarTop = 0;  // "thumb-top"
    int m_nHeadLength = 0;  // "head-len"
    CRect m_rcThumb;  // window coordinates: the mouse's target
    Gdiplus::ARGB m_clrText = 0xFE808080;
    BOOL m_bShowText = FALSE;
    CLoadedImage m_imageBack;  // "img-back"
    CLoadedImage m_imageFore;  // "img-fore"
    CLoadedImage m_imageThumb;  // "img-thumb": four frames across
};
