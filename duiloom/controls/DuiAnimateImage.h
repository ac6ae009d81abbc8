// CDuiAnimateImage ("animateimg"): a frame animation from a strip image. While running, the
// window's 30 ms animation tick advances it one frame every "timer-count" ticks. All frames are
// rendered side by side into the draw buffer once, so stepping only copies another cell.
#pragma once

#include <afxwin.h>

#include <gdiplus.h>

#include "ControlBaseFont.h"

class CDuiAnimateImage : public CControlBaseFont {
public:
    // XML constructor: 10 frames, a frame every 5 ticks, stopped at frame 0.
    CDuiAnimateImage(HWND hWnd, CDuiObject* pParent);
    // Code constructor: mouse response on, default font, the defaults above.
    CDuiAnimateImage(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, BOOL bIsVisible = TRUE,
                     BOOL bIsDisable = FALSE);
    ~CDuiAnimateImage() override;

    BOOL IsClass(LPCTSTR lpszTag) const override;
    LPCTSTR GetClassTag() const override;
    LPCTSTR GetBaseClassTag() const override;
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    // Steps the animation; TRUE when the frame changed.
    BOOL OnTimerTick() override;

    // While disabled: FALSE, nothing changes. Otherwise stores the run flag and, when it lies
    // in 0 .. max index - 1, the index; answers the run flag.
    BOOL SetRun(BOOL bRun, int nIndex = -1);
    // The frame count from its decimal text. E_FAIL, nothing changed, for an empty text, a
    // count below 1 or before an image is loaded.
    HRESULT SetMaxIndex(const CString& strMaxIndex, BOOL bLoading = FALSE);
    // "true" starts, any other text stops. E_FAIL for an empty text and while disabled.
    HRESULT SetRunText(const CString& strRun, BOOL bLoading = FALSE);

    BOOL GetRun() const { return m_bAnimationRunning; }
    int GetIndex() const { return m_nIndex; }
    int GetMaxIndex() const { return m_nMaxIndex; }
    int GetTimerCount() const { return m_nTimerCount; }

    // Factory record parts: the tag, and a new animated image when asked for exactly that tag.
    static LPCTSTR GetControlTag();
    static CControlBase* CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent);

private:
    HRESULT SetIndexAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetMaxIndexAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetTimerCountAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetRunAttribute(const CString& strValue, BOOL bLoading);

    BOOL IsFrameIndex(int nIndex) const { return (nIndex >= 0 && nIndex < m_nMaxIndex) ? TRUE : FALSE; }
    // Every frame over its own copy of the background, cell e at (width x e, 0).
    // Frames the buffer holds side by side: every one while the strip is small, else the shown one.
    // Every frame side by side when what shows of them all fits the strip's bound, else the
    // shown frame alone.
    int CellCount(CSize sizeKept) const;
    void RenderFrames(CDC& dc, const CDuiSlotStrip& cells);

    int m_nIndex = 0;  // the frame shown, always below the max index
    int m_nRenderedIndex = -1;  // the frame a one-frame buffer holds
    int m_nMaxIndex = 10;  // the number of frames, at least 1
    int m_nCount = 0;  // ticks since the last step; survives a stop
    int m_nTimerCount = 5;  // ticks per frame
};
