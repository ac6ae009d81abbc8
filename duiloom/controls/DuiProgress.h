// CDuiProgress ("progress"): a value between 0 and a maximum shown as the filled part of the
// control's width, drawn from a back and a fore picture (or from a two-frame strip image),
// with an optional text of title, value and "%". While running (the control base's animation
// flag) the dialog's animation tick advances the value and wraps it to 0 at the maximum.
#pragma once

#include <afxwin.h>

#include <gdiplus.h>

#include "ControlBaseFont.h"
#include "LoadedImage.h"

class CDuiProgress : public CControlBaseFont {
public:
    // The factory's constructor.
    CDuiProgress(HWND hWnd, CDuiObject* pParent);
    // For bars made in code: a positive initial value is taken, kept within the maximum.
    CDuiProgress(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, int nProgress = 0, BOOL bIsVisible = TRUE,
                 BOOL bIsDisable = FALSE);
    ~CDuiProgress() override;

    static LPCTSTR GetControlTag();
    static CControlBase* CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent);

    BOOL IsClass(LPCTSTR lpszTag) const override;
    LPCTSTR GetClassTag() const override;
    LPCTSTR GetBaseClassTag() const override;
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    BOOL OnTimerTick() override;

    // Ignored while disabled; above the maximum means the maximum, below 0 is ignored.
    // Answers the value now held.
    int SetValue(int nProgress);
    // Ignored while disabled. The value is taken when it lies in 0..maximum (pass -1 to keep
    // it). Answers the run state now held.
    BOOL SetRun(BOOL bRun, int nProgress = -1);
    // Each replaces the old picture (a failed load leaves none) and asks for a rebuild.
    BOOL SetBackImage(const CString& strFile);
    BOOL SetBackImage(UINT nResourceID, const CString& strType);
    BOOL SetForeImage(const CString& strFile);
    BOOL SetForeImage(UINT nResourceID, const CString& strType);

    int GetValue() const { return m_nProgress; }
    int GetMaxValue() const { return m_nMaxProgress; }
    BOOL GetRun() const { return m_bAnimationRunning; }
    int GetTimerCount() const { return m_nTimerCount; }
    int GetHeadLength() const { return m_nHeadLength; }
    BOOL GetShowText() const { return m_bShowText; }
    Gdiplus::ARGB GetTextColor() const { return m_clrText; }
    const CLoadedImage& GetBackImage() const { return m_imageBack; }
    const CLoadedImage& GetForeImage() const { return m_imageFore; }
    // The text drawn when "show-text" is on.
    CString GetText() const;

private:
    void InitProgressDefaults();
    // The look changed: a rebuilt image at the next paint, asked for when visible.
    void Rebuild();
    // A step from one value to the other changes what the bar shows.
    bool ShowsStep(int nFrom, int nTo) const;

    HRESULT SetValueAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetMaxValueAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetTimerCountAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetRunAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetBackImageAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetForeImageAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetHeadLengthAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetTextColorAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetShowTextAttribute(const CString& strValue, BOOL bLoading);

    void Render(CDC& dc, int nWidth, int nHeight);

    int m_nProgress = 0;
    int m_nMaxProgress = 100;
    int m_nCount = 0;  // animation ticks since the last step
    int m_nTimerCount = 3;  // animation ticks per step
    int m_nHeadLength = 0;
    Gdiplus::ARGB m_clrText = 0xFE808080;
    BOOL m_bShowText = FALSE;
    CLoadedImage m_imageBack;  // "img-back"
    CLoadedImage m_imageFore;  // "img-fore"
};
