// CDuiScroll ("scroll", never made by tag): the common part of the windowless scroll bars.
// A bar keeps a position in 0..maximum and a page (the visible amount); its thumb length
// follows page / maximum. Dragging the thumb, clicking the track, clicking an arrow or turning
// the wheel over the bar moves it and reports DUIMSG_VALUECHANGE (wParam: the new position) to
// the parent; the setters that containers call move it silently. The geometry is worked out
// along the bar's length, so both orientations share it; CDuiScrollBar picks
// the axis, the arrow buttons and how the image is cut.
#pragma once

#include <afxwin.h>

#include "ControlBaseFont.h"
#include "IDuiScrollBar.h"

class CImageButton;

class CDuiScroll : public CControlBaseFont, public IDuiScrollBar {
public:
    enum : int { THUMB_NORMAL = 0, THUMB_HOVER = 1, THUMB_DRAGGING = 2 };
    // Ids of the arrow buttons, children of the bar.
    enum : UINT { ARROW_UP_ID = 1, ARROW_DOWN_ID = 2, ARROW_LEFT_ID = 3, ARROW_RIGHT_ID = 4 };
    // Length of an arrow button along the bar once it has an image, whatever the image's size.
    static constexpr int kArrowSize = 20;

    CDuiScroll(HWND hWnd, CDuiObject* pParent);
    CDuiScroll(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, BOOL bIsVisible = TRUE);
    ~CDuiScroll() override;

    // The tag of the common base; no factory record makes it.
    static LPCTSTR GetControlTag();

    // ---- CDuiObject / CControlBase ------------------------------------------------------------
    BOOL IsClass(LPCTSTR lpszTag) const override;
    LPCTSTR GetClassTag() const override;
    LPCTSTR GetBaseClassTag() const override;
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;
    // An arrow click steps one row.
    LRESULT OnChildMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    // The arrows' repaint requests go on to the bar's own parent.
    LRESULT OnChildUpdate(CRect rcUpdate, BOOL bRebuild, CControlBase* pControl) override;
    void DrawControl(CDC& dc, CRect rcUpdate) override;  // the common base draws nothing
    void LayoutInRect(CRect rc) override;
    // The wheel over an active bar steps one row (nFlags 1: down or right).
    BOOL OnScroll(BOOL bVertical, UINT nFlags, CPoint point) override;
    // An arrow id with lParam 2 steps one row that way; the bar's own events end here (0).
    LRESULT OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override;

    // Moves the thumb by a pixel delta (kept on the track), works out the position from it,
    // repaints and reports it; answers the delta applied. 0 in the common base.
    virtual int MoveThumb(int nDelta);
    // Computes page (when automatic), thumb rectangle and active flag; answers the position.
    // 0 in the common base.
    virtual int UpdateThumb();

    // ---- Setters for containers (silent: no DUIMSG_VALUECHANGE) -------------------------------
    BOOL SetScrollPos(int nPos) override;  // not clamped
    BOOL SetScrollRange(int nMaxRange) override;
    // A non-zero page ends the automatic page; a zero row keeps the current row.
    BOOL SetScrollSize(int nPageRange, int nRowRange = 0);
    BOOL SetScrollInfo(int nMaxRange, int nPos, int nPageRange = 0, int nRowRange = 0);
    // Position + nRows x row, kept in 0..maximum; answers whether the position changed.
    BOOL ScrollRows(int nRows);

    int GetScrollPos() const override { return m_nCurrentPos; }
    int GetScrollMaxRange() const override { return m_nMaxRange; }
    int GetPageRange() const { return m_nPageRange; }
    int GetRowRange() const { return m_nRowRange; }
    BOOL GetScrollActive() const { return m_bActive; }
    BOOL GetAutoPage() const { return m_bAutoPage; }
    BOOL GetHover() const { return m_bHover; }
    int GetThumbState() const { return m_nThumbState; }
    int GetArrowSize() const { return m_nArrowSize; }
    CRect GetThumbRect() const { return m_rcThumb; }
    // The arrow button with that id among the bar's children; null when there is none.
    CImageButton* GetArrowButton(UINT uID) const;
    // While the bar handles a press, move or wheel of the pointer that moves it: where that
    // message put the pointer (window coordinates), so that whoever is told of the move need
    // not ask the system. FALSE otherwise.
    BOOL GetPointerOfMove(CPoint& point) const;

protected:
    // The bar's own geometry along its length.
    int BarStart(BOOL bVertical) const;
    int BarEnd(BOOL bVertical) const;
    int TrackLength(BOOL bVertical) const;
    int ThumbLength(int nTrackLength) const;

    // The shared work behind the orientation's overrides.
    int UpdateThumbAlong(BOOL bVertical);
    int MoveThumbAlong(BOOL bVertical, int nDelta);
    BOOL MouseMoveAlong(BOOL bVertical, CPoint point);
    BOOL LButtonDownAlong(BOOL bVertical, CPoint point);
    BOOL LButtonUpAlong(CPoint point);
    void DrawBar(CDC& dc, BOOL bVertical);
    // The image's frame and part sizes: four frames across the bar, three parts along it.
    void MeasureBarImage(BOOL bVertical);

    // Creates an arrow button child with that id (no tab stop, no animation).
    CImageButton* AddArrow(UINT uID);
    // "upimg" and the like: an image value loaded into the arrow; sets the arrow size.
    HRESULT SetArrowImage(UINT uArrowID, const CString& strValue, BOOL bLoading);
    // Shows the arrows while active and lays each along its edge.
    void PlaceArrows();
    // A step of the user: moves by rows, repaints and reports; FALSE when nothing moved.
    BOOL StepRows(int nRows);
    // The cached image is stale and the parent is asked to repaint the bar.
    void Repaint();

    int m_nThumbState = THUMB_NORMAL;
    BOOL m_bHover = FALSE;  // the mouse is over the bar
    BOOL m_bActive = FALSE;  // page < maximum: the bar can scroll
    int m_nArrowSize = 0;
    int m_nMaxRange = 400;
    int m_nCurrentPos = 0;
    int m_nPageRange = 0;  // 0: worked out from the bar's length
    int m_nRowRange = 100;
    CRect m_rcThumb;  // in the window's coordinates
    BOOL m_bAutoPage = FALSE;  // the page is the worked-out one and follows length and maximum
    int m_nDragAnchor = -1;  // the last mouse coordinate along the bar while dragging
    const CPoint* m_pPointerOfMove = nullptr;  // not owned: the point of the pointer message handled

private:
    HRESULT SetMaxRangeAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetCurPosAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetPageRangeAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetRowRangeAttribute(const CString& strValue, BOOL bLoading);

    // Recomputes the thumb after a setter; repaints (and re-places the arrows) when it moved.
    BOOL ApplyScrollChange();
    void DrawBarFrame(Gdiplus::Graphics& graphics, BOOL bVertical, int nFrame, const CRect& rcDest);
};
