// CDuiScrollHorizontal ("scrollh"): the horizontal scroll bar, with its left and right arrows (ids 3 and 4). Its image holds
// four frames stacked (track, thumb normal, hover, dragged), each cut into left cap, middle and right cap.
#pragma once

#include "DuiScroll.h"

class CDuiScrollHorizontal : public CDuiScroll {
public:
    // The factory's constructor.
    CDuiScrollHorizontal(HWND hWnd, CDuiObject* pParent);
    // For bars made in code by containers; the arrows sit at the bar's two ends.
    CDuiScrollHorizontal(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, BOOL bIsVisible = TRUE);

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
    HRESULT SetLeftImageAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetRightImageAttribute(const CString& strValue, BOOL bLoading);
};
