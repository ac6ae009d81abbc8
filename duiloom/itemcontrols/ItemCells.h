// What the grid's and the trees' cells share: their pictures, the controls hosted in them and the
// XML children that become those controls. Rows hold their cells in vecItems; a cell holds its
// picture and its hosted controls (vecControl, children of the owning control).
#pragma once

#include <afxwin.h>

#include <gdiplus.h>

#include <algorithm>
#include <type_traits>
#include <vector>

#include "DuiXmlDocument.h"
#include "ItemPicture.h"

class CControlBase;
class CDuiPanel;

// The cell's picture, replaced by the file's, else (frame nImageIndex of a strip that is there)
// by the strip's frame size. The old one is the control's: it is freed here, once.
void ReplaceCellPicture(ItemPicture& picture, int nImageIndex, const CString& strImage, Gdiplus::Image* pStrip,
                        CSize sizeFrame, BOOL bUseEcm);

// What a cell's title and link setters give alike: the strip frame or picture file, and the
// text colour (0: the control's and the row's colours).
template <typename Cell>
void SetCellLook(Cell& item, int nImageIndex, Gdiplus::ARGB clrText, const CString& strImage, Gdiplus::Image* pStrip,
                 CSize sizeFrame, BOOL bUseEcm)
{
    item.nImageIndex = nImageIndex;
    item.clrText = clrText;
    ReplaceCellPicture(item.picture, nImageIndex, strImage, pStrip, sizeFrame, bUseEcm);
}

// Inserts the column at position nColumn, or after the last when nColumn names none.
template <typename Column>
void InsertColumnAt(std::vector<Column>& columns, int nColumn, const Column& column)
{
    if (nColumn < 0 || nColumn >= static_cast<int>(columns.size())) {
        columns.push_back(column);
    } else {
        columns.insert(columns.begin() + nColumn, column);
    }
}

// Puts the row's cell nItem under its column, over the row's height.
template <typename Row, typename Column>
void PlaceRowCell(Row& row, int nItem, const std::vector<Column>& columns)
{
    const CRect& rcColumn = columns[nItem].rcHeader;
    row.vecItems[nItem].rcItem.SetRect(rcColumn.left, row.rcRow.top, rcColumn.right, row.rcRow.bottom);
}

// The row's cell nItem, the row padded up to it with empty cells (bPaddingTitleFont), each
// placed under its column.
template <typename Row, typename Column>
auto& PadRowCells(Row& row, int nItem, BOOL bPaddingTitleFont, const std::vector<Column>& columns)
{
    auto& items = row.vecItems;
    while (static_cast<int>(items.size()) <= nItem) {
        typename std::decay_t<decltype(items)>::value_type padding;
        padding.clrText = 0;
        padding.bUseTitleFont = bPaddingTitleFont;
        items.push_back(padding);
        PlaceRowCell(row, static_cast<int>(items.size()) - 1, columns);
    }
    return items[nItem];
}

// The row's cell nItem under one of nColumns columns; null when the row or the cell is not there.
template <typename Row>
auto RowCell(Row* pRow, int nItem, int nColumns) -> decltype(&pRow->vecItems[0])
{
    if (pRow == nullptr || nItem < 0 || nItem >= nColumns || nItem >= static_cast<int>(pRow->vecItems.size()))
        return nullptr;
    return &pRow->vecItems[nItem];
}

// What the title and the link setters write into the cell; FALSE without a cell.
template <typename Cell>
BOOL SetCellTitle(Cell* pItem, const CString& strTitle, const CString& strContent)
{
    if (pItem == nullptr) return FALSE;
    pItem->strTitle = strTitle;
    pItem->strContent = strContent;
    return TRUE;
}
template <typename Cell>
BOOL SetCellLink(Cell* pItem, const CString& strLink, const CString& strLinkAction)
{
    if (pItem == nullptr) return FALSE;
    pItem->strLink = strLink;
    pItem->strLinkAction = strLinkAction;
    return TRUE;
}

// The control joins the owner's children, listed in the cell, hidden until the owner's paint
// shows it with its row wholly in view. It is hidden before it joins: the caller repaints the
// owner anyway, so a repaint per control (as SetVisible asks) would only cost thousands of
// invalidations when a page fills its list.
void HostInCell(CControlBase& owner, std::vector<CControlBase*>& cellControls, CControlBase* pControl);

// Controls hosted after the owner's last paint show at its next one. Only the owner's picture
// and the newcomer's are out of date: the other children look as they did, and telling each of
// them again (as a full rebuild does) costs a pass over every hosted control per control added,
// while a page fills thousands. One repaint asked for the owner where it stands serves every
// control hosted before that paint; the owner's paint clears it.
class HostedRepaint {
public:
    // Marks the owner's and the newcomer's pictures stale through the owner (bOwnerCacheValid)
    // and asks for a repaint unless one is pending at the owner's place.
    void Ask(CControlBase& owner, BOOL& bOwnerCacheValid, CControlBase& newcomer);
    void Painted() { m_bAsked = FALSE; }

private:
    BOOL m_bAsked = FALSE;
    CRect m_rcAsked;
};

// Removes the cell's hosted controls from the owner. RemoveControl deletes only a control that
// is still a child, so one already removed by other means is not deleted twice; focus and
// tooltips held by it are dropped with it.
void RemoveCellControls(CControlBase& owner, std::vector<CControlBase*>& cellControls);

// The children of a cell's XML element: each tag the owner can make becomes a control, loaded
// from the element and hosted in the cell.
void LoadCellControls(CDuiPanel& owner, std::vector<CControlBase*>& cellControls, const DuiXmlNode& node);

// Frees the pictures of the row and its cells; with an owner, the cells' hosted controls go too.
template <typename Row>
void ReleaseRowCells(Row& row, CControlBase* pOwner)
{
    for (auto& item : row.vecItems) {
        if (pOwner != nullptr) RemoveCellControls(*pOwner, item.vecControl);
        item.picture.Release();
    }
    row.leftPicture.Release();
    row.rightPicture.Release();
}

// The text of the tip the row's hot cell (nHoverItem) shows: its title when cut, else its
// content when cut; null when it shows none.
template <typename Row>
const CString* HotCellTipText(const Row& row)
{
    const int nItem = row.nHoverItem;
    if (nItem < 0 || nItem >= static_cast<int>(row.vecItems.size())) return nullptr;
    const auto& item = row.vecItems[nItem];
    if (item.bNeedTitleTip) return &item.strTitle;
    if (item.bNeedContentTip) return &item.strContent;
    return nullptr;
}

// Strikes the control from every cell that lists it.
template <typename Row>
void ForgetHostedControl(std::vector<Row>& rows, CControlBase* pControl)
{
    for (Row& row : rows) {
        for (auto& item : row.vecItems) {
            auto& controls = item.vecControl;
            controls.erase(std::remove(controls.begin(), controls.end(), pControl), controls.end());
        }
    }
}
