// CDuiScrollBar: the scroll bar of one orientation, with its two arrow buttons. The skin knows it
// under two names, "scrollv" (CDuiScrollVertical) and "scrollh" (CDuiScrollHorizontal); they
// differ only in what their ScrollBarAxis says: the tag, the arrow ids and the names of the two
// arrow attributes. A vertical bar's image holds four frames side by side (track, thumb normal,
// hover, dragged), each cut into top cap, middle and bottom cap; a horizontal one's are stacked
// and cut into left cap, middle and right cap.
#pragma once

#include <new>

#include "DuiScroll.h"

// What makes a bar vertical or horizontal.
struct ScrollBarAxis {
    LPCTSTR lpszTag;
    BOOL bVertical;
    UINT uStartArrowID;  // at the top or left end
    UINT uEndArrowID;  // at the bottom or right end
    LPCTSTR lpszStartArrowAttribute;  // the image attribute of the start arrow
    LPCTSTR lpszEndArrowAttribute;
};

class CDuiScrollBar : public CDuiScroll {
public:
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

    BOOL IsVertical() const { return m_axis.bVertical; }

protected:
    // The factory's constructor and the one for bars made in code by containers.
    CDuiScrollBar(const ScrollBarAxis& axis, HWND hWnd, CDuiObject* pParent);
    CDuiScrollBar(const ScrollBarAxis& axis, HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc,
                  BOOL bIsVisible);

    // The factory's creator of a named bar class T: a new T for T's own tag, else null.
    template <typename T>
    static CControlBase* CreateNamed(const ScrollBarAxis& axis, LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
    {
        return IsSameTag(lpszTag, axis.lpszTag) ? new (std::nothrow) T(hWnd, pParent) : nullptr;
    }

private:
    void CreateArrows();

    const ScrollBarAxis& m_axis;  // not owned: a constant of the named class
};
