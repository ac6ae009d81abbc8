// CDuiTreeCtrlBase: attributes, XML, columns, nodes, cells and hosted controls.
#include "DuiTreeCtrlBase.h"
#include "DuiLoadBudget.h"

#include <algorithm>

#include "DuiScrollVertical.h"
#include "DuiSystem.h"
#include "DuiXmlNesting.h"
#include "ItemAttributeSyntax.h"
#include "ItemCells.h"
#include "ItemControlAttributes.h"
#include "ItemPaint.h"
#include "ItemRowRecord.h"

namespace {

// Frames in the strips of "img-toggle" and "img-collapse", by which the size of one frame is
// worked out. The fallback of 6 in SetNodeItemImage is a literal of its own and does not follow
// these.
enum : int { TOGGLE_FRAME_COUNT = 6, COLLAPSE_FRAME_COUNT = 8 };

}  // namespace

// ---- Construction ------------------------------------------------------------------------------

template <typename Traits>
CDuiTreeCtrlBase<Traits>::CDuiTreeCtrlBase(HWND hWnd, CDuiObject* pParent, LPCTSTR lpszTag)
    : CDuiRowCtrlBase(hWnd, pParent, lpszTag)
{
}

template <typename Traits>
CDuiTreeCtrlBase<Traits>::~CDuiTreeCtrlBase()
{
    // The hosted controls are children and go with them; the pictures are the tree's alone.
    for (Node& nodeInfo : m_vecNodeInfo) ReleaseRowCells(nodeInfo, nullptr);
}

// ---- Attributes --------------------------------------------------------------------------------

template <typename Traits>
HRESULT CDuiTreeCtrlBase<Traits>::SetOwnAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    using Self = CDuiTreeCtrlBase<Traits>;
    static const DuiAttributeEntry<Self> kAttributes[] = {
        {L"img-collapse", &Self::SetCollapseImageAttribute},
        {L"img-toggle", &Self::SetToggleImageAttribute},
    };
    // The wrap and down-row members are protected ones of the row base. C++ lets a derived class
    // form a pointer to them only through its own name, so they are written with Self and not with
    // CDuiRowCtrlBase.
    static const ItemNumberAttribute<Self> kNumbers[] = {
        {L"left-pos", &Self::m_nLeftPos, FALSE},
        {L"wrap", &Self::m_nWrap, FALSE},
        {L"down-row", &Self::m_nKeepDownRow, FALSE},
        {L"grid-tip", &Self::m_nGridTip, FALSE},
    };
    // E_FAIL is read as "no entry has this name", so the number table is tried next. Any other
    // result ends the search and goes back to the caller as it is.
    HRESULT hrOwn = ApplyAttributeTable(this, kAttributes, strName, strValue, bLoading);
    if (hrOwn == E_FAIL) hrOwn = ApplyNumberAttributes(this, kNumbers, strName, strValue, bLoading);
    if (hrOwn != E_FAIL) return hrOwn;
    // Only a tree whose traits set kTopLevelRows knows these two names. For the other the branch
    // is not instantiated, and both names end in the E_FAIL below.
    if constexpr (Traits::kTopLevelRows) {
        static const DuiAttributeEntry<Self> kTopLevelAttributes[] = {
            {L"show-Toggle", &Self::SetShowToggleAttribute},
            {L"primer-Height", &Self::SetPrimerHeightAttribute},
        };
        return ApplyAttributeTable(this, kTopLevelAttributes, strName, strValue, bLoading);
    }
    return E_FAIL;
}

template <typename Traits>
HRESULT CDuiTreeCtrlBase<Traits>::SetCollapseImageAttribute(const CString& strValue, BOOL bLoading)
{
    const HRESULT hr = m_imageCollapse.LoadValue(strValue, m_bImageUseECM, bLoading);
    // The frame size is taken again after every load, whatever hr says, so that it belongs to what
    // the picture holds now and not to the one before.
    m_sizeCollapse = StripFrameSize(m_imageCollapse, COLLAPSE_FRAME_COUNT);
    return hr;
}

template <typename Traits>
HRESULT CDuiTreeCtrlBase<Traits>::SetToggleImageAttribute(const CString& strValue, BOOL bLoading)
{
    const HRESULT hr = m_imageToggle.LoadValue(strValue, m_bImageUseECM, bLoading);
    m_sizeToggle = StripFrameSize(m_imageToggle, TOGGLE_FRAME_COUNT);
    return hr;
}

// The columns go first: cells are placed under their columns, so the nodes are laid out against
// columns that are already up to date.
template <typename Traits>
void CDuiTreeCtrlBase<Traits>::LayoutForRowHeight()
{
    LayoutColumns();
    LayoutNodes();
}

// The toggle setting is part of the layout, so the nodes are laid out at once, also while the XML
// is still loading and there may be none yet.
template <typename Traits>
HRESULT CDuiTreeCtrlBase<Traits>::SetShowToggleAttribute(const CString& strValue, BOOL bLoading)
{
    m_nShowToggle = ParseTrueRule(strValue) ? 1 : 0;
    LayoutNodes();
    return LoadingResult(bLoading);
}

template <typename Traits>
HRESULT CDuiTreeCtrlBase<Traits>::SetPrimerHeightAttribute(const CString& strValue, BOOL bLoading)
{
    m_nPrimerHeight = DuiStrToInt(strValue);
    LayoutNodes();
    return LoadingResult(bLoading);
}

// ---- XML ---------------------------------------------------------------------------------------

template <typename Traits>
BOOL CDuiTreeCtrlBase<Traits>::LoadXmlNode(DuiXmlNode node, BOOL bLoadSubControls)
{
    // The lambda runs inside LoadXmlWithRows, after the panel has loaded its own part and only if
    // that worked, so capturing node by reference is sound. The columns must come before the
    // nodes: a cell whose number is not below the column count is refused, and nodes read first
    // would lose all their texts.
    return LoadXmlWithRows(node, bLoadSubControls, GetClassTag(), [&] {
        for (DuiXmlNode child = node.GetChild(L"column"); child.IsValid();
             child = child.GetNextSiblingNamed(L"column"))
            LoadColumnNode(child);
        LoadNodeChildren(0, node);
        // Each node was laid out when it was inserted, before its items were read. This last pass
        // takes in the cells filled since then.
        LayoutNodes();
    });
}

template <typename Traits>
void CDuiTreeCtrlBase<Traits>::LoadColumnNode(const DuiXmlNode& node)
{
    InsertColumn(-1, ItemNodeString(node, L"title"), ParseItemInt(ItemNodeText(node, L"width"), -1),
                 ParseItemColor(ItemNodeText(node, L"crtext")));
}

// Loads one node with its cells and then, by way of LoadNodeChildren, everything below it. The
// node has to be in the list before its items and children are read, because both refer to it by
// the handle InsertNodeInfo gives out.
template <typename Traits>
void CDuiTreeCtrlBase<Traits>::LoadNodeElement(int nParentId, const DuiXmlNode& node)
{
    const ItemPictureValue left = ParseItemPictureValue(ItemNodeText(node, L"image"));
    const ItemPictureValue right = ParseItemPictureValue(ItemNodeText(node, L"right-img"));
    Node nodeInfo;
    // Only the exact text "1" folds the node; "true" leaves it open. A node without "check" gets
    // -1, the value GetNodeCheck also gives for a handle that names nothing.
    BuildNode(nodeInfo, nParentId, ItemNodeText(node, L"id"), ItemNodeText(node, L"collapse") == L"1", left.nIndex,
              ParseItemColor(ItemNodeText(node, L"crtext")), left.strFile, right.nIndex, right.strFile,
              ParseItemInt(ItemNodeText(node, L"check"), -1), ParseItemColor(ItemNodeText(node, L"crback")));
    const int nNodeId = InsertNodeInfo(nParentId, nodeInfo);
    if (nNodeId == 0) return;
    int nItem = 0;
    // Items are numbered in document order from 0, and the number is the column. With two columns
    // a third item gets number 2, which the cell setters refuse, so it leaves no cell.
    for (DuiXmlNode item = CDuiLoadBudget::FirstItem(node, L"item"); item.IsValid(); item = CDuiLoadBudget::NextItem(item, L"item"))
        LoadItemElement(nNodeId, nItem++, item);
    LoadNodeChildren(nNodeId, node);
}

template <typename Traits>
void CDuiTreeCtrlBase<Traits>::LoadNodeChildren(int nParentId, const DuiXmlNode& node)
{
    // Nested nodes are levels like nested controls: the tree's layout, drawing and input
    // walk them too.
    const CDuiXmlNesting nesting(node, this);
    // A level that is refused is left out with everything below it. The node above it is already
    // in the list and stays, as a node without children.
    if (!nesting.IsAllowed()) return;
    for (DuiXmlNode child = CDuiLoadBudget::FirstItem(node, L"node"); child.IsValid(); child = CDuiLoadBudget::NextItem(child, L"node"))
        LoadNodeElement(nParentId, child);
}

// One item fills one cell, and the first kind that fits wins: "collapse" set to "1" makes a
// picture strip, else a non-empty "link" makes a link, else the cell takes title and content. An
// item with both "collapse" and "title" therefore shows no title.
template <typename Traits>
void CDuiTreeCtrlBase<Traits>::LoadItemElement(int nNodeId, int nItem, const DuiXmlNode& node)
{
    const CString strLink = ItemNodeString(node, L"link");
    const ItemPictureValue picture = ParseItemPictureValue(ItemNodeText(node, L"image"));
    const Gdiplus::ARGB clrText = ParseItemColor(ItemNodeText(node, L"crtext"));
    if (ItemNodeText(node, L"collapse") == L"1") {
        // A missing "img-count" arrives as 0, which SetNodeItemImage turns into 6 once a picture
        // has loaded.
        SetNodeItemImage(nNodeId, nItem, picture.strFile, ParseItemInt(ItemNodeText(node, L"img-count"), 0));
    } else if (!strLink.IsEmpty()) {
        SetNodeItemLink(nNodeId, nItem, strLink, ItemNodeString(node, L"linkaction"), picture.nIndex, clrText,
                        picture.strFile);
    } else {
        SetNodeItem(nNodeId, nItem, ItemNodeString(node, L"title"), ItemNodeString(node, L"content"),
                    ItemNodeText(node, L"font-title") == L"1", picture.nIndex, clrText, picture.strFile);
    }
    // The controls inside the item come last because they need the cell made above. If the item
    // lies beyond the last column there is no cell, and its controls are not loaded either.
    if (Cell* pItem = GetNodeItem(nNodeId, nItem)) LoadCellControls(*this, pItem->vecControl, node);
}

// ---- Columns -----------------------------------------------------------------------------------

template <typename Traits>
BOOL CDuiTreeCtrlBase<Traits>::InsertColumn(int nColumn, const CString& strTitle, int nWidth, Gdiplus::ARGB clrText)
{
    Column column;
    column.strTitle = strTitle;
    column.nWidth = nWidth;
    column.clrText = clrText;
    InsertColumnAt(m_vecColumnInfo, nColumn, column);
    LayoutColumns();
    UpdateControl(TRUE);
    return TRUE;
}

// The pointer leads into the column vector and holds only until the next column is inserted. A
// position out of range gives null.
template <typename Traits>
const typename Traits::Column* CDuiTreeCtrlBase<Traits>::GetColumnInfo(int nColumn) const
{
    return (nColumn >= 0 && nColumn < GetColumnCount()) ? &m_vecColumnInfo[nColumn] : nullptr;
}

// ---- Node list ---------------------------------------------------------------------------------

template <typename Traits>
typename Traits::Node* CDuiTreeCtrlBase<Traits>::NodeAt(int nIndex)
{
    return (nIndex >= 0 && nIndex < NodeCount()) ? &m_vecNodeInfo[nIndex] : nullptr;
}

template <typename Traits>
const typename Traits::Node* CDuiTreeCtrlBase<Traits>::NodeAt(int nIndex) const
{
    return (nIndex >= 0 && nIndex < NodeCount()) ? &m_vecNodeInfo[nIndex] : nullptr;
}

// The position for a handle, read straight from a table indexed by handle. It is -1 for 0 and
// negative handles, for handles not issued yet and for nodes that are gone. Everything that takes
// a handle relies on this check and passes the -1 on to NodeAt, which makes it null.
template <typename Traits>
int CDuiTreeCtrlBase<Traits>::GetNodeIndex(int nNodeId) const
{
    if (nNodeId <= 0 || nNodeId >= static_cast<int>(m_vecHandleIndex.size())) return -1;
    return m_vecHandleIndex[nNodeId];
}

template <typename Traits>
typename Traits::Node* CDuiTreeCtrlBase<Traits>::GetNodeByHandle(int nNodeId)
{
    return NodeAt(GetNodeIndex(nNodeId));
}

// Writes the positions of the nodes from nIndex on back into the handle table. It has to run after
// every insert and erase, as all later nodes have shifted. The table must already have a slot for
// each listed handle, since it is indexed here without a check.
template <typename Traits>
void CDuiTreeCtrlBase<Traits>::ReindexFrom(int nIndex)
{
    for (int i = std::max(nIndex, 0); i < NodeCount(); ++i) m_vecHandleIndex[m_vecNodeInfo[i].nId] = i;
}

// Walks the list from the top, so with duplicate ids the first node in list order is found, and an
// empty strId finds the first node without an id. 0 means none, as no node has that handle.
template <typename Traits>
int CDuiTreeCtrlBase<Traits>::GetNodeById(const CString& strId) const
{
    for (const Node& nodeInfo : m_vecNodeInfo) {
        if (nodeInfo.strId == strId) return nodeInfo.nId;
    }
    return 0;
}

// 0 has two meanings here: the node is at the top level, or the handle names no node.
template <typename Traits>
int CDuiTreeCtrlBase<Traits>::GetParentNode(int nNodeId) const
{
    const Node* pNode = NodeAt(GetNodeIndex(nNodeId));
    return pNode != nullptr ? pNode->nParentId : 0;
}

template <typename Traits>
int CDuiTreeCtrlBase<Traits>::GetNodeLevel(int nNodeId) const
{
    const Node* pNode = NodeAt(GetNodeIndex(nNodeId));
    int nLevel = 0;
    // A parent's handle is always smaller than its child's, so the walk ends.
    while (pNode != nullptr && pNode->nParentId != 0) {
        // Counted before the parent is looked up: a top-level node is level 0, its child 1, its
        // grandchild 2.
        ++nLevel;
        pNode = NodeAt(GetNodeIndex(pNode->nParentId));
    }
    return nLevel;
}

template <typename Traits>
BOOL CDuiTreeCtrlBase<Traits>::HasChildren(int nNodeId) const
{
    return GetChildCount(nNodeId) > 0 ? TRUE : FALSE;
}

// Direct children only, from a count kept by InsertNodeInfo and DeleteNode, so that no walk over
// the list is needed. Handle 0 gives 0: top-level nodes are not counted as children of anything.
template <typename Traits>
int CDuiTreeCtrlBase<Traits>::GetChildCount(int nNodeId) const
{
    if (nNodeId <= 0 || nNodeId >= static_cast<int>(m_vecChildCount.size())) return 0;
    return m_vecChildCount[nNodeId];
}

template <typename Traits>
int CDuiTreeCtrlBase<Traits>::GetFirstChild(int nNodeId) const
{
    // The kept count spares a leaf the walk over the whole list. It also means that handle 0 finds
    // nothing, so this cannot be used to reach the first top-level node.
    if (!HasChildren(nNodeId)) return 0;
    for (const Node& nodeInfo : m_vecNodeInfo) {
        if (nodeInfo.nParentId == nNodeId) return nodeInfo.nId;
    }
    return 0;
}

// The next node in list order with the same parent; the descendants in between are passed over
// because their parent differs. Top-level nodes share the parent 0 and are siblings of each other.
// 0 means there is none.
template <typename Traits>
int CDuiTreeCtrlBase<Traits>::GetNextSibling(int nNodeId) const
{
    const int nIndex = GetNodeIndex(nNodeId);
    if (nIndex < 0) return 0;
    const int nParentId = m_vecNodeInfo[nIndex].nParentId;
    for (int i = nIndex + 1; i < NodeCount(); ++i) {
        if (m_vecNodeInfo[i].nParentId == nParentId) return m_vecNodeInfo[i].nId;
    }
    return 0;
}

// The mirror of GetNextSibling. An earlier sibling's descendants lie between it and this node, so
// the search goes back past them.
template <typename Traits>
int CDuiTreeCtrlBase<Traits>::GetPrevSibling(int nNodeId) const
{
    const int nIndex = GetNodeIndex(nNodeId);
    if (nIndex < 0) return 0;
    const int nParentId = m_vecNodeInfo[nIndex].nParentId;
    for (int i = nIndex - 1; i >= 0; --i) {
        if (m_vecNodeInfo[i].nParentId == nParentId) return m_vecNodeInfo[i].nId;
    }
    return 0;
}

// The position where the node's subtree ends, or -1 for a leaf. Take the handles 1, 2, 3, 4 in
// this order, with 2 under 1, 3 under 2 and 4 at the top level: for 1 the search finds 2 at
// position 1, then 3 at position 2, and answers 2.
template <typename Traits>
int CDuiTreeCtrlBase<Traits>::GetLastDescendantIndex(int nNodeId) const
{
    int nLast = -1;
    // The last child's last descendant, followed down without recursion.
    while (HasChildren(nNodeId)) {
        int nChild = -1;
        for (int i = NodeCount() - 1; i >= 0; --i) {
            if (m_vecNodeInfo[i].nParentId == nNodeId) {
                nChild = i;
                break;
            }
        }
        if (nChild < 0) break;
        nLast = nChild;
        nNodeId = m_vecNodeInfo[nChild].nId;
    }
    return nLast;
}

// Climbs from the node at nIndex through its parents until nAncestorId turns up. Note the mixed
// arguments: a position first, a handle second. A node is not its own descendant.
template <typename Traits>
BOOL CDuiTreeCtrlBase<Traits>::IsDescendant(int nIndex, int nAncestorId) const
{
    const Node* pNode = NodeAt(nIndex);
    while (pNode != nullptr && pNode->nParentId != 0) {
        if (pNode->nParentId == nAncestorId) return TRUE;
        pNode = NodeAt(GetNodeIndex(pNode->nParentId));
    }
    return FALSE;
}

// ---- Inserting and removing nodes --------------------------------------------------------------

template <typename Traits>
void CDuiTreeCtrlBase<Traits>::BuildNode(Node& nodeInfo, int nParentId, const CString& strId, BOOL bCollapse,
                                         int nImageIndex, Gdiplus::ARGB clrText, const CString& strImage,
                                         int nRightImageIndex, const CString& strRightImage, int nCheck,
                                         Gdiplus::ARGB clrBack)
{
    // nId is left unset: the node has no handle until InsertNodeInfo gives it one. That call also
    // writes nParentId again, as it may have to replace it.
    nodeInfo.nParentId = nParentId;
    // Without a shared picture m_sizeImage is not used; the node gets a size of 0 by 0 instead.
    SetRowRecord(nodeInfo, strId, nCheck, nImageIndex, strImage, nRightImageIndex, strRightImage, clrText, clrBack,
                 m_pImage != nullptr ? m_sizeImage : CSize(0, 0), m_bImageUseECM);
    nodeInfo.nHoverItem = -1;
    nodeInfo.bCollapse = bCollapse;
    nodeInfo.bHide = FALSE;
}

template <typename Traits>
int CDuiTreeCtrlBase<Traits>::InsertNode(int nParentId, const CString& strId, const CString& strTitle,
                                         BOOL bCollapse, int nImageIndex, Gdiplus::ARGB clrText,
                                         const CString& strImage, int nRightImageIndex,
                                         const CString& strRightImage, int nCheck, Gdiplus::ARGB clrBack)
{
    Node nodeInfo;
    BuildNode(nodeInfo, nParentId, strId, bCollapse, nImageIndex, clrText, strImage, nRightImageIndex, strRightImage,
              nCheck, clrBack);
    const int nNodeId = InsertNodeInfo(nParentId, nodeInfo);
    // The title goes into column 0 with no picture of its own; the images given to InsertNode
    // belong to the row. In a tree without columns the cell is refused, but the node exists and
    // its handle is still answered.
    if (nNodeId != 0 && !strTitle.IsEmpty()) SetNodeItem(nNodeId, 0, strTitle, L"", FALSE, -1, 0, L"");
    return nNodeId;
}

// A new node goes behind its parent's whole subtree, which makes it the last child and keeps every
// parent ahead of its children. With the handles 1, 2, 3, 4, where 2 is under 1, 3 under 2 and 4
// at the top level, a new child of 1 goes to position 3, between 3 and 4. A parent that is not in
// the list sends it to the end.
template <typename Traits>
int CDuiTreeCtrlBase<Traits>::InsertPosition(int nParentId) const
{
    const int nParent = GetNodeIndex(nParentId);
    if (nParent < 0) return NodeCount();
    const int nLast = GetLastDescendantIndex(nParentId);
    return (nLast >= 0 ? nLast : nParent) + 1;
}

template <typename Traits>
int CDuiTreeCtrlBase<Traits>::InsertNodeInfo(int nParentId, Node& nodeInfo)
{
    // A parent handle not issued yet (this node's own, or a later one) names no node: the node
    // goes to the end, as under a parent that is gone, and at the top level. Kept, the handle
    // would make it the child of a node made later, perhaps under it, and a walk up the tree
    // would never end: a parent is always older than its children.
    if (nParentId >= m_nNextHandle) {
        DuiSystem::WriteLog(DuiSystem::LOG_LEVEL_ERROR,
                            L"%s::InsertNodeInfo %s: parent %d is not a node yet, the node goes to the top level",
                            GetClassTag(), m_strName.GetString(), nParentId);
        nParentId = 0;
    }
    // The counter only goes up, so a deleted node's handle is not given to another node and an old
    // handle kept by a caller finds nothing.
    const int nNodeId = m_nNextHandle++;
    nodeInfo.nId = nNodeId;
    nodeInfo.nParentId = nParentId;
    // The position is worked out before the node is in the list, while the handle table still
    // matches it.
    const int nIndex = InsertPosition(nParentId);
    m_vecNodeInfo.insert(m_vecNodeInfo.begin() + nIndex, nodeInfo);
    // Both tables are indexed by handle and need one slot more than the highest one: after handle
    // 5 is issued the counter is 6, and the slots run from 0 to 5. They must grow before
    // ReindexFrom writes the new node's position.
    m_vecHandleIndex.resize(m_nNextHandle, -1);
    m_vecChildCount.resize(m_nNextHandle, 0);
    if (nParentId > 0 && nParentId < static_cast<int>(m_vecChildCount.size())) ++m_vecChildCount[nParentId];
    ReindexFrom(nIndex);
    // The row base keeps the down row as a position, which has to shift before the layout works
    // with the longer list.
    NoteRowInserted(nIndex);
    LayoutNodes();
    return nNodeId;
}

// Passing the tree lets the hosted controls go together with the node. The destructor passes null
// instead, since there they are destroyed as the tree's children anyway.
template <typename Traits>
void CDuiTreeCtrlBase<Traits>::ReleaseNode(Node& nodeInfo)
{
    ReleaseRowCells(nodeInfo, this);
}

// Takes out this one node; nodes below it are not deleted along with it. The base's EraseRowAt is
// no substitute: it compares the tip's key with a row position, while the tree keys its tip by
// handle.
template <typename Traits>
BOOL CDuiTreeCtrlBase<Traits>::DeleteNode(int nNodeId)
{
    const int nIndex = GetNodeIndex(nNodeId);
    if (nIndex < 0) return FALSE;
    // Read now, because the node is gone by the time its parent's count is lowered.
    const int nParentId = m_vecNodeInfo[nIndex].nParentId;
    ReleaseNode(m_vecNodeInfo[nIndex]);
    m_vecNodeInfo.erase(m_vecNodeInfo.begin() + nIndex);
    // ReindexFrom only visits nodes still in the list and would leave this slot pointing at
    // whichever node moved up. Deleting 2 from the handles 1, 2, 3 leaves the positions 0, -1 and
    // 1.
    m_vecHandleIndex[nNodeId] = -1;
    if (nParentId > 0 && nParentId < static_cast<int>(m_vecChildCount.size())) --m_vecChildCount[nParentId];
    ReindexFrom(nIndex);
    NoteRowDeleted(nIndex);
    // The tip stands for a node by its handle: only its own node's going takes it down.
    if (TipRowKey() == nNodeId) ClearCellTooltip();
    LayoutNodes();
    return TRUE;
}

// Empties the tree without a layout pass, so what the layout would have worked out, the visible
// rows and the content height, is reset here by hand. The cells are released while the nodes still
// exist.
template <typename Traits>
void CDuiTreeCtrlBase<Traits>::ClearNodes()
{
    for (Node& nodeInfo : m_vecNodeInfo) ReleaseNode(nodeInfo);
    m_vecNodeInfo.clear();
    m_vecVisible.clear();
    // The handle counter goes on; the handles given so far now name nothing.
    std::fill(m_vecHandleIndex.begin(), m_vecHandleIndex.end(), -1);
    std::fill(m_vecChildCount.begin(), m_vecChildCount.end(), 0);
    m_nContentHeight = 0;
    NoteRowsCleared();
    UpdateControl(TRUE, FALSE);
}

// ---- Cells -------------------------------------------------------------------------------------

template <typename Traits>
typename Traits::Cell* CDuiTreeCtrlBase<Traits>::PrepareItem(int nNodeId, int nItem, BOOL bPaddingTitleFont)
{
    Node* pNode = GetNodeByHandle(nNodeId);
    if (pNode == nullptr || nItem < 0 || nItem >= GetColumnCount()) return nullptr;
    return &PadRowCells(*pNode, nItem, bPaddingTitleFont, m_vecColumnInfo);
}

template <typename Traits>
BOOL CDuiTreeCtrlBase<Traits>::SetNodeItem(int nNodeId, int nItem, const CString& strTitle,
                                           const CString& strContent, BOOL bUseTitleFont, int nImageIndex,
                                           Gdiplus::ARGB clrText, const CString& strImage)
{
    // FillRowCell answers null for an unknown node or column, and SetCellTitle turns that into the
    // result; AddNodeItemControl depends on getting FALSE then.
    return SetCellTitle(FillRowCell(GetNodeByHandle(nNodeId), nItem, bUseTitleFont, m_vecColumnInfo, nImageIndex,
                                    clrText, strImage),
                        strTitle, strContent);
}

template <typename Traits>
BOOL CDuiTreeCtrlBase<Traits>::SetNodeItemLink(int nNodeId, int nItem, const CString& strLink,
                                               const CString& strLinkAction, int nImageIndex, Gdiplus::ARGB clrText,
                                               const CString& strImage)
{
    return SetCellLink(
        FillRowCell(GetNodeByHandle(nNodeId), nItem, FALSE, m_vecColumnInfo, nImageIndex, clrText, strImage),
        strLink, strLinkAction);
}

// Makes the cell a picture strip of nImageCount frames. The cell is marked as one even when
// strImage is empty or does not load; the picture it had then stays.
template <typename Traits>
BOOL CDuiTreeCtrlBase<Traits>::SetNodeItemImage(int nNodeId, int nItem, const CString& strImage, int nImageCount)
{
    Cell* pItem = PrepareItem(nNodeId, nItem, FALSE);
    if (pItem == nullptr) return FALSE;
    pItem->nImageCount = nImageCount;
    pItem->bCollapse = TRUE;
    PlaceRowCell(*GetNodeByHandle(nNodeId), nItem, m_vecColumnInfo);
    if (!strImage.IsEmpty()) {
        ItemPicture picture;
        picture.Load(strImage, m_bImageUseECM);
        // The old picture is released only once the new one is there. The stored width is that of
        // a single frame: a strip 96 pixels wide with a count of 0 is taken as 6 frames, so nWidth
        // becomes 16.
        if (picture.IsSet()) {
            pItem->picture.Release();
            if (pItem->nImageCount <= 0) pItem->nImageCount = 6;
            pItem->picture = picture;
            pItem->picture.nWidth = picture.nWidth / pItem->nImageCount;
        }
    }
    return TRUE;
}

// Copies texts, picture, link and flags from the caller's cell. Hosted controls are not copied:
// each stays with the cell that holds it.
template <typename Traits>
BOOL CDuiTreeCtrlBase<Traits>::SetNodeItemInfo(int nNodeId, int nItem, const Cell& itemInfo)
{
    Cell* pItem = PrepareItem(nNodeId, nItem, FALSE);
    if (pItem == nullptr) return FALSE;
    pItem->strTitle = itemInfo.strTitle;
    pItem->strContent = itemInfo.strContent;
    pItem->nImageIndex = itemInfo.nImageIndex;
    // A file's picture is shared; one the caller's cell owns alone it keeps and frees, so the
    // node takes a copy of its own.
    pItem->picture.Release();
    pItem->picture.pHolder = itemInfo.picture.pHolder;
    if (itemInfo.picture.pHolder != nullptr)
        pItem->picture.pImage = itemInfo.picture.pImage;
    else if (itemInfo.picture.pImage != nullptr)
        pItem->picture.pImage = itemInfo.picture.pImage->Clone();
    pItem->picture.nWidth = itemInfo.picture.nWidth;
    pItem->picture.nHeight = itemInfo.picture.nHeight;
    pItem->clrText = itemInfo.clrText;
    pItem->strLink = itemInfo.strLink;
    pItem->strLinkAction = itemInfo.strLinkAction;
    pItem->bNeedTitleTip = itemInfo.bNeedTitleTip;
    pItem->bNeedContentTip = itemInfo.bNeedContentTip;
    // Goes together with the two tip flags: while a box width is noted they are not settled yet,
    // and without it SettleCellTips would take the copied flags for final.
    pItem->nTipBoxWidth = itemInfo.nTipBoxWidth;
    pItem->bUseTitleFont = itemInfo.bUseTitleFont;
    pItem->bCollapse = itemInfo.bCollapse;
    PlaceRowCell(*GetNodeByHandle(nNodeId), nItem, m_vecColumnInfo);
    return TRUE;
}

template <typename Traits>
typename Traits::Cell* CDuiTreeCtrlBase<Traits>::GetNodeItem(int nNodeId, int nItem)
{
    return RowCell(GetNodeByHandle(nNodeId), nItem, GetColumnCount());
}

// For callers that read the tip flags. The paint only notes the box width, so the texts are
// measured here, on first demand; a second call finds the width at -1 and measures nothing.
template <typename Traits>
typename Traits::Cell* CDuiTreeCtrlBase<Traits>::GetTipNodeItem(int nNodeId, int nItem)
{
    Cell* pItem = GetNodeItem(nNodeId, nItem);
    if (pItem != nullptr) SettleCellTips(*pItem);
    return pItem;
}

// ---- Node state --------------------------------------------------------------------------------

template <typename Traits>
void CDuiTreeCtrlBase<Traits>::SetNodeTextColor(int nNodeId, Gdiplus::ARGB clrText)
{
    if (Node* pNode = GetNodeByHandle(nNodeId)) {
        pNode->clrText = clrText;
        pNode->bRowColor = TRUE;
    }
}

template <typename Traits>
void CDuiTreeCtrlBase<Traits>::SetNodeBackColor(int nNodeId, Gdiplus::ARGB clrBack)
{
    if (Node* pNode = GetNodeByHandle(nNodeId)) {
        pNode->clrBack = clrBack;
        pNode->bRowBackColor = TRUE;
    }
}

template <typename Traits>
void CDuiTreeCtrlBase<Traits>::SetNodeCheck(int nNodeId, int nCheck)
{
    if (Node* pNode = GetNodeByHandle(nNodeId)) pNode->nCheck = nCheck;
}

// -1 comes back for an unknown handle as well as for a node loaded without "check"; a caller that
// must tell them apart has to test the handle first.
template <typename Traits>
int CDuiTreeCtrlBase<Traits>::GetNodeCheck(int nNodeId) const
{
    const Node* pNode = NodeAt(GetNodeIndex(nNodeId));
    return pNode != nullptr ? pNode->nCheck : -1;
}

template <typename Traits>
void CDuiTreeCtrlBase<Traits>::HideHostedControls(Node& nodeInfo)
{
    for (Cell& item : nodeInfo.vecItems) {
        for (CControlBase* pControl : item.vecControl) SetVisibleIfChanged(pControl, FALSE);
    }
}

// Marks the whole subtree hidden, grandchildren included, and hides the controls in it, which are
// windowless to the node list and would otherwise keep their own visible state. nNodeId itself
// stays as it is.
template <typename Traits>
void CDuiTreeCtrlBase<Traits>::HideChildNodes(int nNodeId)
{
    const int nIndex = GetNodeIndex(nNodeId);
    if (nIndex < 0 || !HasChildren(nNodeId)) return;
    // Descendants always come after their ancestor, so the search can start behind it. It runs to
    // the end of the list and tests each node's parents instead of stopping at the first stranger.
    for (int i = nIndex + 1; i < NodeCount(); ++i) {
        if (!IsDescendant(i, nNodeId)) continue;
        m_vecNodeInfo[i].bHide = TRUE;
        HideHostedControls(m_vecNodeInfo[i]);
    }
}

template <typename Traits>
void CDuiTreeCtrlBase<Traits>::ToggleNode(int nNodeId)
{
    Node* pNode = GetNodeByHandle(nNodeId);
    // A leaf has nothing to fold, so its bCollapse is left alone and no layout is done.
    if (pNode == nullptr || !HasChildren(nNodeId)) return;
    pNode->bCollapse = !pNode->bCollapse;
    // Folding moves rows under a pointer that may not have moved. The hot row is marked before the
    // layout, so that no one reads the old one in between.
    MarkHotRowStale();
    LayoutNodes();
}

// Opening also opens every ancestor, so that the node comes into view; closing leaves them alone.
// With 3 under 2 under 1 and all folded, opening the leaf 3 clears bCollapse on 2 and 1 and leaves
// that of 3 unchanged. The climb ends at parent 0, which finds no node.
template <typename Traits>
void CDuiTreeCtrlBase<Traits>::ExpandNode(int nNodeId, BOOL bExpand)
{
    Node* pNode = GetNodeByHandle(nNodeId);
    if (pNode == nullptr) return;
    if (bExpand) {
        for (Node* pAncestor = GetNodeByHandle(pNode->nParentId); pAncestor != nullptr;
             pAncestor = GetNodeByHandle(pAncestor->nParentId)) {
            pAncestor->bCollapse = FALSE;
        }
    }
    if (HasChildren(nNodeId)) pNode->bCollapse = !bExpand;
    MarkHotRowStale();
    LayoutNodes();
}

// ---- Hosted controls ---------------------------------------------------------------------------

template <typename Traits>
BOOL CDuiTreeCtrlBase<Traits>::AddNodeItemControl(int nNodeId, int nItem, CControlBase* pControl)
{
    if (GetNodeByHandle(nNodeId) == nullptr || nItem < 0 || nItem >= GetColumnCount()) return FALSE;
    // An empty cell is made only where there is none: SetNodeItem on an existing one would wipe
    // its title and content. With a null pControl the cell is still made and the answer is TRUE.
    if (GetNodeItem(nNodeId, nItem) == nullptr && !SetNodeItem(nNodeId, nItem, L"", L"", FALSE, -1, 0, L""))
        return FALSE;
    return HostInRowCell(GetNodeItem(nNodeId, nItem), pControl);
}

template <typename Traits>
BOOL CDuiTreeCtrlBase<Traits>::RemoveHostedControl(CControlBase* pControl)
{
    if (pControl == nullptr) return TRUE;
    // The cells drop the pointer before the tree gives up the control, so that no cell is left
    // holding one that may no longer be valid.
    ForgetHostedControl(m_vecNodeInfo, pControl);
    RemoveControl(pControl);
    return TRUE;
}

template <typename Traits>
BOOL CDuiTreeCtrlBase<Traits>::RemoveHostedControlByName(const CString& strName, UINT uID)
{
    for (Node& nodeInfo : m_vecNodeInfo) {
        for (Cell& item : nodeInfo.vecItems) {
            auto& controls = item.vecControl;
            // The match calls into the controls themselves, so the cells are searched while these
            // still exist, before RemoveControl below. The result is TRUE whether or not anything
            // matched.
            auto it = std::find_if(controls.begin(), controls.end(),
                                   [&](CControlBase* p) { return p->MatchesIdOrName(uID, strName); });
            if (it != controls.end()) controls.erase(it);
        }
    }
    RemoveControl(strName, uID);
    return TRUE;
}

// The two trees are made here, once, with the painting and input parts of the template.
#include "DuiTreeCtrlBaseInput.inl"
#include "DuiTreeCtrlBasePaint.inl"

// These lines must stay below the two .inl files: an explicit instantiation makes only the members
// whose definitions precede it, and the painting and input ones would otherwise be missing at link
// time.
template class CDuiTreeCtrlBase<MyTreeTraits>;
template class CDuiTreeCtrlBase<TreeTraits>;
