// CDuiLayout ("layout"): divides its rectangle into panels ("div") stacked top to bottom
// (horizontal layout) or side by side (vertical layout), with a split bar after each panel
// but the last that the user drags to resize the panel before it. The panels and their sizes
// come from the "layout-div" children of the element; the last panel takes what is left.
#pragma once

#include <afxwin.h>

#include <vector>

#include "ControlBaseFont.h"
#include "LoadedImage.h"

class CDuiPanel;

// One panel of a layout.
struct LayoutDivision {
    PositionItem pos;  // "div-pos": the size, evaluated over the layout's extent
    int nMinPos = 0;  // "min-pos": smallest size, 0 = none
    int nMaxPos = 0;  // "max-pos": largest size, 0 = none
    int nSize = -1;  // set by dragging; -1 = not set, the position item gives the size
    CDuiPanel* pPanel = nullptr;  // not owned: a child of the layout, which deletes it
    CRect rcSplit;  // the split bar after the panel; empty for the last panel
    CRect rcThumb;  // the thumb picture centred on the split bar
};

class CDuiLayout : public CControlBaseFont {
public:
    enum : int { LAYOUT_HORIZONTAL = 0, LAYOUT_VERTICAL = 1 };
    // Split states: over a bar (on move: over its thumb), then dragging it.
    enum : int { SPLIT_NORMAL = 0, SPLIT_OVER = 1, SPLIT_DRAGGING = 2 };

    CDuiLayout(HWND hWnd, CDuiObject* pParent);
    CDuiLayout(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc);
    ~CDuiLayout() override;

    // Factory record parts: the tag, and a new layout when asked for exactly that tag.
    static LPCTSTR GetControlTag();
    static CControlBase* CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent);

    // ---- CDuiObject ---------------------------------------------------------------------------
    BOOL IsClass(LPCTSTR lpszTag) const override;  // "layout"
    LPCTSTR GetClassTag() const override;
    LPCTSTR GetBaseClassTag() const override;  // null
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;
    // The layout's attributes, then one panel per "layout-div" child; lays them out.
    BOOL LoadXmlNode(DuiXmlNode node, BOOL bLoadSubControls) override;
    // A panel's repaint request goes on up; its events go to the child with that id.
    LRESULT OnChildUpdate(CRect rcUpdate, BOOL bRebuild, CControlBase* pControl) override;
    LRESULT OnChildMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override;

    // ---- CControlBase -------------------------------------------------------------------------
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    void RecalcPosition() override;
    void LayoutInRect(CRect rc) override;
    // Nested containers ("div", "tabctrl", "layout") take the state; other children only show
    // or hide their native windows.
    void SetVisibleState(BOOL bIsVisible) override;
    BOOL OnMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnLButtonUp(UINT nFlags, CPoint point) override;

    // ---- Divisions ----------------------------------------------------------------------------
    // Null when out of range.
    LayoutDivision* GetDivision(int nIndex);
    int GetDivisionCount() const { return static_cast<int>(m_vecDivision.size()); }
    // The set size, else the position item over the layout's extent; 0 for null and for a
    // layout of no known type.
    int GetDivisionSize(const LayoutDivision* pDivision) const;
    // Clamps the size to min-pos/max-pos and to the room between the division's start and the
    // end of the layout (less its split bar), stores it and lays out again. Answers the stored
    // size; the argument unchanged when disabled or out of range.
    int SetDivisionSize(int nIndex, int nSize);
    // The size becomes the point's distance from the division's own start edge.
    void MoveSplitTo(int nIndex, CPoint point);
    // The panel of a division while it is still a child of the layout, else null.
    CDuiPanel* GetPanel(int nIndex) const;

    // ---- Pictures -----------------------------------------------------------------------------
    // From a file (disk, then the skin package) or a program resource; each replaces the old
    // picture, so a failed load leaves none.
    BOOL SetSplitImage(const CString& strFile);
    BOOL SetSplitImage(UINT nResourceID, LPCTSTR lpszType);
    BOOL SetThumbImage(const CString& strFile);
    BOOL SetThumbImage(UINT nResourceID, LPCTSTR lpszType);

    // ---- State --------------------------------------------------------------------------------
    int GetLayoutType() const { return m_nLayoutType; }
    int GetSplitState() const { return m_nSplitState; }
    BOOL GetHover() const { return m_bHover; }
    int GetDraggedDivision() const { return m_nDragDivision; }
    int GetSplitWidth() const { return m_nSplitWidth; }
    BOOL GetSplitImmediate() const { return m_bSplitImm; }
    const CLoadedImage& GetSplitImage() const { return m_imageSplit; }
    const CLoadedImage& GetThumbImage() const { return m_imageThumb; }

private:
    HRESULT SetLayoutTypeAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetSplitImageAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetThumbImageAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetSplitWidthAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetSplitImmAttribute(const CString& strValue, BOOL bLoading);

    BOOL HasKnownType() const { return m_nLayoutType == LAYOUT_HORIZONTAL || m_nLayoutType == LAYOUT_VERTICAL; }
    BOOL IsHorizontal() const { return m_nLayoutType == LAYOUT_HORIZONTAL; }
    // Along the axis the panels are stacked on: the layout's length, its first coordinate, a
    // point's coordinate.
    int Extent() const;
    int AxisStart() const;
    int AxisOf(CPoint point) const;
    // Where the division begins along the axis: the layout's start, else the end of the split
    // bar before it.
    int DivisionStart(int nIndex) const;

    // Loading.
    CDuiPanel* CreatePanel();
    void AddDivision(DuiXmlNode node);
    // Layout: the panel, split bar and thumb of one division between nEdge and nEnd; answers
    // where the next division begins.
    int PlaceDivision(int nIndex, int nEdge, int nEnd);
    CRect AxisRect(int nFrom, int nTo) const;

    // Mouse.
    int HitSplitBar(CPoint point, BOOL bWithThumb) const;
    void TrackHover(CPoint point);
    void SetCursorFor(BOOL bOverBar, CPoint point);

    void DrawSplitBars(CDC& dc);

    int m_nLayoutType = LAYOUT_HORIZONTAL;  // other values: no layout
    std::vector<LayoutDivision> m_vecDivision;  // one per "layout-div", in document order
    int m_nSplitState = SPLIT_NORMAL;
    BOOL m_bHover = FALSE;  // the mouse is over a split bar
    int m_nDragDivision = -1;  // the division whose bar is dragged
    int m_nSplitWidth = 0;  // 0: the split picture's thickness at the next layout
    BOOL m_bSplitImm = TRUE;  // resize while dragging; FALSE: when the button is released
    CLoadedImage m_imageSplit;  // stretched over each split bar
    CLoadedImage m_imageThumb;  // centred on each split bar
};
