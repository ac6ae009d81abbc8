// CDuiTreeCtrlBase<Traits>: the implementation both tree controls share ("mytreectrl" and
// "treectrl"). Nodes are rows of cells under columns, kept in one flat list in display order
// (each node followed by its subtree), addressed by handles 1, 2, 3... that are never reused.
// Cells show titles, second lines, pictures, links, collapse buttons and hosted controls; the
// rows are drawn by the tree itself over the panel it derives from, whose vertical bar it
// drives. Presses, double clicks and check toggles go to the parent; a cell's link action is
// queued as an action task. Where the two controls differ is said by their traits.
//
// DuiTreeCtrlBase.cpp (where both trees are instantiated): attributes, XML, columns, nodes, cells and hosted controls.
// DuiTreeCtrlBasePaint.inl: row layout, scroll offsets and painting.
// DuiTreeCtrlBaseInput.inl: hit tests, mouse input, events and tooltips.
#pragma once

#include <afxwin.h>

#include <gdiplus.h>

#include <vector>

#include "DuiRowCtrlBase.h"
#include "LoadedImage.h"
#include "TreeTraits.h"

template <typename Traits>
class CDuiTreeCtrlBase : public CDuiRowCtrlBase {
public:
    using Node = typename Traits::Node;
    using Cell = typename Traits::Cell;
    using Column = typename Traits::Column;

    // The progress band's colour (a light green washed over the row) and the top-level fill.
    static constexpr Gdiplus::ARGB kProgressColor = 0x3200FF00;
    static constexpr Gdiplus::ARGB kTopLevelColor = 0xF5F5F5FF;

    CDuiTreeCtrlBase(HWND hWnd, CDuiObject* pParent, LPCTSTR lpszTag);
    ~CDuiTreeCtrlBase() override;

    // ---- CDuiObject ---------------------------------------------------------------------------
    BOOL LoadXmlNode(DuiXmlNode node, BOOL bLoadSubControls) override;

    // ---- CControlBase -------------------------------------------------------------------------
    void LayoutInRect(CRect rc) override;
    // The panel measures its children for its own scrolling; the tree's bar follows its rows.
    void RecalcPosition() override;
    BOOL OnLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnLButtonUp(UINT nFlags, CPoint point) override;
    BOOL OnLButtonDblClk(UINT nFlags, CPoint point) override;
    BOOL OnScroll(BOOL bVertical, UINT nFlags, CPoint point) override;
    LRESULT OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override;

    // ---- Nodes ---------------------------------------------------------------------------------
    // Answers the new handle, 0 on failure.
    int InsertNode(int nParentId, const CString& strId, const CString& strTitle = L"", BOOL bCollapse = FALSE,
                   int nImageIndex = -1, Gdiplus::ARGB clrText = 0, const CString& strImage = L"",
                   int nRightImageIndex = -1, const CString& strRightImage = L"", int nCheck = -1,
                   Gdiplus::ARGB clrBack = 0);
    // Gives the node the next handle (written back into it) and inserts a copy; the tree takes
    // over the node's pictures.
    int InsertNodeInfo(int nParentId, Node& nodeInfo);
    // The node's descendants stay in the list.
    BOOL DeleteNode(int nNodeId);
    void ClearNodes();
    BOOL InsertColumn(int nColumn, const CString& strTitle, int nWidth = -1, Gdiplus::ARGB clrText = 0);
    int GetColumnCount() const { return static_cast<int>(m_vecColumnInfo.size()); }
    const Column* GetColumnInfo(int nColumn) const;

    BOOL SetNodeItem(int nNodeId, int nItem, const CString& strTitle, const CString& strContent = L"",
                     BOOL bUseTitleFont = FALSE, int nImageIndex = -1, Gdiplus::ARGB clrText = 0,
                     const CString& strImage = L"");
    BOOL SetNodeItemLink(int nNodeId, int nItem, const CString& strLink, const CString& strLinkAction = L"",
                         int nImageIndex = -1, Gdiplus::ARGB clrText = 0, const CString& strImage = L"");
    BOOL SetNodeItemImage(int nNodeId, int nItem, const CString& strImage, int nImageCount = 0);
    // Copies the cell's values; its picture is cloned, so the given cell keeps its own.
    BOOL SetNodeItemInfo(int nNodeId, int nItem, const Cell& itemInfo);
    // The tree takes the control (null answers TRUE and hosts nothing).
    BOOL AddNodeItemControl(int nNodeId, int nItem, CControlBase* pControl);
    BOOL RemoveHostedControl(CControlBase* pControl);
    BOOL RemoveHostedControlByName(const CString& strName, UINT uID);

    int GetNodeIndex(int nNodeId) const;
    Node* GetNodeByHandle(int nNodeId);
    int GetNodeById(const CString& strId) const;
    Cell* GetNodeItem(int nNodeId, int nItem);
    // The cell with its cut flags (bNeedTitleTip, bNeedContentTip) measured for its last paint.
    Cell* GetTipNodeItem(int nNodeId, int nItem);
    int GetParentNode(int nNodeId) const;
    int GetNodeLevel(int nNodeId) const;
    BOOL HasChildren(int nNodeId) const;
    int GetChildCount(int nNodeId) const;
    int GetFirstChild(int nNodeId) const;
    int GetNextSibling(int nNodeId) const;
    int GetPrevSibling(int nNodeId) const;
    int GetLastDescendantIndex(int nNodeId) const;
    void SetNodeTextColor(int nNodeId, Gdiplus::ARGB clrText);
    void SetNodeBackColor(int nNodeId, Gdiplus::ARGB clrBack);
    void SetNodeCheck(int nNodeId, int nCheck);
    int GetNodeCheck(int nNodeId) const;
    void HideChildNodes(int nNodeId);
    void ToggleNode(int nNodeId);
    void ExpandNode(int nNodeId, BOOL bExpand);
    BOOL EnsureVisible(int nNodeId);
    // Host-window client coordinates.
    int HitTestNodeItem(int x, int y, Node* pNode) const;

    // ---- Layout --------------------------------------------------------------------------------
    void LayoutNodes();

    // ---- Tooltips ------------------------------------------------------------------------------
    void ShowCellTooltip(int nNodeId, int nItem, const CString& strText);
    void ClearCellTooltip();

    // ---- State the tests read -------------------------------------------------------------------
    int GetContentHeight() const { return m_nContentHeight; }
    int GetVisibleRowCount() const { return static_cast<int>(m_vecVisible.size()); }
    int GetFirstDrawnRow() const { return m_nFirstDrawnRow; }
    int GetRowsToDraw() const { return m_nRowsToDraw; }
    int GetScrollOffset() const { return m_nScrollTop; }
    int GetStartOffset() const { return m_nStartOffset; }
    int GetLeftPos() const { return m_nLeftPos; }
    int GetWrap() const { return m_nWrap; }
    int GetShowToggle() const { return m_nShowToggle; }
    int GetPrimerHeight() const { return m_nPrimerHeight; }
    Gdiplus::ARGB GetRowHoverColor() const { return m_clrRowHover; }
    CSize GetCheckFrameSize() const { return m_sizeCheckBox; }
    CSize GetToggleFrameSize() const { return m_sizeToggle; }
    // The height of the node's row: "primer-Height" at the top level of the multi-column tree.
    int NodeRowHeight(int nIndex) const;

protected:
    // Index-addressed access; the multi-column tree offers it to its callers.
    int NodeCount() const { return static_cast<int>(m_vecNodeInfo.size()); }
    Node* NodeAt(int nIndex);
    const Node* NodeAt(int nIndex) const;
    int HoverNode() { return HotRow(); }

    HRESULT SetOwnAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;
    int ItemRowCount() const override { return NodeCount(); }
    void ComputeScrollOffsets() override;
    // Steps 2 to 4 of a mouse move; bChanged set when a hot cell changed. TRUE when the hot
    // row still holds the point.
    BOOL TrackRows(CPoint point, BOOL& bChanged, BOOL bTooltips) override;
    void LayoutForRowHeight() override;
    void RebuildBuffer(CDC& dc) override;
    void CopyToTarget(CDC& dc) override;
    // The tree's repaints leave its children's pictures be.
    void RepaintRows() override { UpdateControl(TRUE, FALSE); }

private:
    // Attribute handlers.
    HRESULT SetCollapseImageAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetToggleImageAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetShowToggleAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetPrimerHeightAttribute(const CString& strValue, BOOL bLoading);

    // XML children.
    void LoadColumnNode(const DuiXmlNode& node);
    void LoadNodeElement(int nParentId, const DuiXmlNode& node);
    void LoadNodeChildren(int nParentId, const DuiXmlNode& node);
    void LoadItemElement(int nNodeId, int nItem, const DuiXmlNode& node);

    // Nodes and cells.
    void BuildNode(Node& nodeInfo, int nParentId, const CString& strId, BOOL bCollapse, int nImageIndex,
                   Gdiplus::ARGB clrText, const CString& strImage, int nRightImageIndex, const CString& strRightImage,
                   int nCheck, Gdiplus::ARGB clrBack);
    int InsertPosition(int nParentId) const;
    // The handle index from the list position on.
    void ReindexFrom(int nIndex);
    void ReleaseNode(Node& nodeInfo);
    // Pads the node up to the column (new cells get bPaddingTitleFont) and answers the cell.
    Cell* PrepareItem(int nNodeId, int nItem, BOOL bPaddingTitleFont);
    void HideHostedControls(Node& nodeInfo);
    BOOL IsDescendant(int nIndex, int nAncestorId) const;

    // Layout and painting (DuiTreeCtrlBasePaint.inl).
    void LayoutColumns();
    int ViewWidth() const { return m_rc.Width() - m_nScrollWidth; }
    // The first position in m_vecVisible whose row reaches below the content y.
    int VisibleRowBelow(int y) const;
    // bShowControls: the row's hosted controls may show (else they are hidden).
    void DrawRow(Gdiplus::Graphics& graphics, ItemTextTools& tools, int nIndex, int nY, BOOL bShowControls);
    int DrawToggle(Gdiplus::Graphics& graphics, const Node& nodeInfo, int nLevel, BOOL bHot, int nY, int h);
    void FillRow(Gdiplus::Graphics& graphics, const Node& nodeInfo, BOOL bHot, int x, int nY, int h);
    int DrawNodePictures(Gdiplus::Graphics& graphics, const Node& nodeInfo, BOOL bHot, int x, int nY, int h);
    void DrawCell(Gdiplus::Graphics& graphics, ItemTextTools& tools, int nIndex, int nItem, int x, int nY, int h,
                  BOOL bShowControls);
    // The row's texts only wanted, before the drawing, so that the stamps a frame misses are
    // made together; the widths DrawToggle and DrawNodePictures take, without drawing.
    void WantRowTexts(ItemTextTools& tools, int nIndex, int nY);
    // The same for the drawn rows up to nShownEnd (an index into m_vecVisible).
    void WantShownRowTexts(ItemTextTools& tools, int nShownEnd);
    int ToggleWidth(const Node& nodeInfo, int nLevel) const;
    int NodePicturesWidth(const Node& nodeInfo, int x) const;
    // The cell's text box (nAdvance: the width of its picture) and its texts, through PutText;
    // answers the box's right.
    int PutCellTexts(Gdiplus::Graphics* pGraphics, ItemTextTools& tools, int nIndex, int nItem, int x, int nY, int h,
                     int nAdvance);
    void DrawCollapseButton(Gdiplus::Graphics& graphics, const Node& nodeInfo, const Cell& item, BOOL bHot, int x,
                            int nY, int h);
    void DrawSeparator(Gdiplus::Graphics& graphics, int nY, int h);
    void PlaceHostedControls(Cell& item, const CRect& rcCell, BOOL bShowControls);
    // The end (a position in m_vecVisible) of the drawn rows whose hosted controls may show, the
    // rows drawn ending at nShownEnd.
    int ControlsEnd(int nShownEnd) const;
    void HideHostedControlsOutsideDrawn(int nShownEnd);
    Gdiplus::ARGB CellTextColor(int nIndex, const Cell& item) const;

    // Input (DuiTreeCtrlBaseInput.inl).
    struct RowInput;
    BOOL PtInNodeRow(CPoint point, const Node& nodeInfo) const;
    BOOL PtInNodeCheck(CPoint point, const Node& nodeInfo) const;
    BOOL PtOnToggle(CPoint point, const Node& nodeInfo) const;
    int HitTestItem(CPoint point, const Node& nodeInfo) const;
    // The first node in list order whose row holds the point, -1 none.
    int NodeFromPoint(CPoint point) const;
    void HandleCellTooltip(int nIndex);
    void ToggleCheck(int nIndex, BOOL bSpread);
    void SendNodeEvent(UINT uEvent, int nNodeId, int nDetail);

    std::vector<Column> m_vecColumnInfo;
    std::vector<Node> m_vecNodeInfo;
    // By handle: the node's list position (-1 gone) and how many nodes name it their parent.
    std::vector<int> m_vecHandleIndex;
    std::vector<int> m_vecChildCount;
    // List positions of the visible rows, top to bottom, set by the row layout.
    std::vector<int> m_vecVisible;

    CLoadedImage m_imageCollapse;  // owned: "img-collapse", eight frames
    CLoadedImage m_imageToggle;  // owned: "img-toggle", six frames
    CSize m_sizeCollapse;
    CSize m_sizeToggle;

    int m_nLeftPos = 0;
    int m_nGridTip = 1;
    int m_nShowToggle = 1;
    int m_nPrimerHeight = 30;

    int m_nNextHandle = 1;
    int m_nContentHeight = 0;
    int m_nFirstDrawnRow = 0;  // position in m_vecVisible
    int m_nRowsToDraw = 0;
    int m_nWalkedFirstRow = -2;  // m_nFirstDrawnRow of the last rebuild
    int m_nStartOffset = 0;  // how much of the first drawn row lies above the view
};

extern template class CDuiTreeCtrlBase<MyTreeTraits>;
extern template class CDuiTreeCtrlBase<TreeTraits>;
