// CDuiScrollVertical ("scrollv"): the vertical scroll bar, with its up and down arrows (ids 1 and 2). Its image holds
// four frames side by side (track, thumb normal, hover, dragged), each cut into top cap, middle and bottom cap.
#pragma once

#include "DuiScroll.h"

class CDuiScrollVertical : public CDuiScroll {
public:
    // The factory's constructor.
    CDuiScrollVertical(HWND hWnd, CDuiObject* pParent);
    // For bars made in code by containers; the arrows sit at the bar's two ends.
    CDuiScrollVertical(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, BOOL bIsVisible = TRUE);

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
    BOOL SetImage(const CString& strImage) override;
    BOOL SetImageFromResource(UINT nResourceID, const CString& strType) override;
    int MoveThumb(int nDelta) override;
    int UpdateThumb() override;

private:
    void CreateArrows();
    HRESULT SetUpImageAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetDownImageAttribute(const CString& strValue, BOOL bLoading);
};
