// CDuiGridCtrl: structure, attributes, XML, rows, cells and hosted controls.
#include "DuiGridCtrl.h"
#include "DuiLoadBudget.h"

#include <algorithm>
#include <new>

#include "DuiScrollHorizontal.h"
#include "DuiScrollVertical.h"
#include "DuiSystem.h"
#include "ItemAttributeSyntax.h"
#include "ItemCells.h"
#include "ItemControlAttributes.h"
#include "ItemPaint.h"
#include "ItemRowRecord.h"
#include "ItemXml.h"

namespace {

// The constructor, GetControlTag and CreateControl share this one constant, so the tag a grid
// carries and the tag the factory matches cannot drift apart.
const wchar_t kGridCtrlTag[] = L"gridctrl";

CString NodeText(const DuiXmlNode& node, LPCWSTR lpszName) { return ItemNodeText(node, lpszName); }

CString NodeString(const DuiXmlNode& node, LPCWSTR lpszName) { return ItemNodeString(node, lpszName); }

}  // namespace

// ---- Construction ------------------------------------------------------------------------------

CDuiGridCtrl::CDuiGridCtrl(HWND hWnd, CDuiObject* pParent) : CDuiRowCtrlBase(hWnd, pParent, kGridCtrlTag) { InitDefaults(); }

// ReleaseRowCells gets null here, where ReleaseRow passes the grid: that form is for rows that go
// while the grid lives on.
CDuiGridCtrl::~CDuiGridCtrl()
{
    // The hosted controls are children and go with them; the pictures are the grid's alone.
    for (GridRow& rowInfo : m_vecRowInfo) ReleaseRowCells(rowInfo, nullptr);
    ReleaseAttributePictures();
}

// Runs in the constructor body, after the in-class initialisers, so the values set here win.
// m_nFirstRowOffset and m_nWalkedFirstRow are not touched and keep the 0 and -2 the class gives
// them.
void CDuiGridCtrl::InitDefaults()
{
    m_uAlignmentHeader = DUI_HALIGN_CENTER;
    m_uVAlignmentHeader = DUI_VALIGN_MIDDLE;
    m_clrHeader = 0xFF202020;
    m_nLeftPos = 0;
    m_nHeaderHeight = 0;
    m_bShowColumnSeparator = FALSE;
    m_nFirstViewRow = 0;
    m_nLastViewRow = 0;
    m_nScrollLeft = 0;
    m_bGridTooltip = TRUE;
    m_bEnableModifyColumn = FALSE;
    m_nDragState = DRAG_NONE;
    m_bOverColumnEdge = FALSE;
    // -1 stands for no column; OnLButtonUp tests for it before it moves an edge.
    m_nDragColumn = -1;
}

void CDuiGridCtrl::ReleaseAttributePictures()
{
    // Reset deletes and forgets, so whoever comes later finds nothing left to delete.
    m_imageHeader.Reset();
    m_imageColumnSeparator.Reset();
    m_imageSeparator.Reset();
    m_imageCheckBox.Reset();
    // The frame size describes the check picture just dropped, so it must go with it.
    m_sizeCheckBox = CSize(0, 0);
}

LPCTSTR CDuiGridCtrl::GetControlTag() { return kGridCtrlTag; }

// Answers null both for a foreign tag and when the allocation fails, since this form of new
// reports failure by null. A caller has to test the result.
CControlBase* CDuiGridCtrl::CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    return IsSameTag(lpszTag, kGridCtrlTag) ? new (std::nothrow) CDuiGridCtrl(hWnd, pParent) : nullptr;
}

// ---- Attributes --------------------------------------------------------------------------------

HRESULT CDuiGridCtrl::SetOwnAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    // The three tables sort the attributes by how a value is stored: through a handler, as a
    // number in a field, or as a colour in a field. They hold member pointers and not objects, so
    // one static copy serves every grid. A new attribute needs an entry in just one of them.
    static const DuiAttributeEntry<CDuiGridCtrl> kAttributes[] = {
        {L"valign-header", &CDuiGridCtrl::SetHeaderVAlignAttribute},
        {L"align-header", &CDuiGridCtrl::SetHeaderAlignAttribute},
        {L"img-header", &CDuiGridCtrl::SetHeaderImageAttribute},
        {L"img-colsep", &CDuiGridCtrl::SetColumnSeparatorAttribute},
    };
    // BOOL is a plain int in Win32, which is why switches such as column-sep can stand beside
    // pixel sizes such as header-height.
    static const ItemNumberAttribute<CDuiGridCtrl> kNumbers[] = {
        {L"header-height", &CDuiGridCtrl::m_nHeaderHeight, FALSE},
        {L"left-pos", &CDuiGridCtrl::m_nLeftPos, FALSE},
        {L"wrap", &CDuiGridCtrl::m_nWrap, TRUE},
        {L"down-row", &CDuiGridCtrl::m_nKeepDownRow, TRUE},
        {L"grid-tip", &CDuiGridCtrl::m_bGridTooltip, TRUE},
        {L"column-sep", &CDuiGridCtrl::m_bShowColumnSeparator, TRUE},
        {L"modify-column-width", &CDuiGridCtrl::m_bEnableModifyColumn, TRUE},
    };
    static const ItemColorAttribute<CDuiGridCtrl> kColors[] = {
        {L"crheader", &CDuiGridCtrl::m_clrHeader},
    };
    return ApplyItemAttributes(this, kAttributes, kNumbers, kColors, strName, strValue, bLoading);
}

// A word the parser refuses gives E_FAIL; for an accepted one LoadingResult picks the answer from
// bLoading. The horizontal handler below keeps the same rule.
HRESULT CDuiGridCtrl::SetHeaderVAlignAttribute(const CString& strValue, BOOL bLoading)
{
    return ParseVAlignWord(strValue, m_uVAlignmentHeader) ? LoadingResult(bLoading) : E_FAIL;
}

HRESULT CDuiGridCtrl::SetHeaderAlignAttribute(const CString& strValue, BOOL bLoading)
{
    return ParseHAlignWord(strValue, m_uAlignmentHeader) ? LoadingResult(bLoading) : E_FAIL;
}

HRESULT CDuiGridCtrl::SetHeaderImageAttribute(const CString& strValue, BOOL bLoading)
{
    return m_imageHeader.LoadValue(strValue, m_bImageUseECM, bLoading);
}

HRESULT CDuiGridCtrl::SetColumnSeparatorAttribute(const CString& strValue, BOOL bLoading)
{
    return m_imageColumnSeparator.LoadValue(strValue, m_bImageUseECM, bLoading);
}

void CDuiGridCtrl::LayoutForRowHeight()
{
    // Columns are settled before the rows, whose cells stand under them.
    LayoutColumns();
    LayoutRows();
}

// ---- XML ---------------------------------------------------------------------------------------

BOOL CDuiGridCtrl::LoadXmlNode(DuiXmlNode node, BOOL bLoadSubControls)
{
    // Children are taken in document order, and an item is filled against the column list as it
    // stands at that moment. Column nodes therefore belong before the rows: a row read first would
    // meet an empty list.
    return LoadXmlWithRows(node, bLoadSubControls, L"CDuiGridCtrl", [&] {
        for (DuiXmlNode child = node.GetFirstChild(); child.IsValid(); child = child.GetNextSibling()) {
            const LPCWSTR lpszTag = child.GetName();
            // wcscmp must not be given null, so a node without a name is passed over first.
            if (lpszTag == nullptr) continue;
            if (wcscmp(lpszTag, L"column") == 0) {
                // A refused charge ends the whole walk, not just this child: later columns and
                // rows are dropped too. What was loaded before stays, and the layout after the
                // loop still runs for it.
                if (!CDuiLoadBudget::ChargeElement()) break;  // a column costs what a control does
                LoadColumnNode(child);
            } else if (wcscmp(lpszTag, L"row") == 0) {
                if (!CDuiLoadBudget::ChargeElement()) break;  // a row costs what a control does
                LoadRowNode(child);
            }
        }
        // Needed although each InsertRow has laid out its row already: the items and their
        // controls were filled in after that, so the rows are measured once more with their
        // contents.
        UpdateHorizontalScroll();
        LayoutRows();
    });
}

void CDuiGridCtrl::LoadColumnNode(const DuiXmlNode& node)
{
    // A width that cannot be read falls back to -1, the same value InsertColumn takes by default.
    InsertColumn(-1, NodeString(node, L"title"), ParseItemInt(NodeText(node, L"width"), -1),
                 ParseItemColor(NodeText(node, L"crtext")), ParseColumnHAlign(NodeText(node, L"align")),
                 ParseColumnVAlign(NodeText(node, L"valign")));
}

void CDuiGridCtrl::LoadRowNode(const DuiXmlNode& node)
{
    const ItemPictureValue left = ParseItemPictureValue(NodeText(node, L"image"));
    const ItemPictureValue right = ParseItemPictureValue(NodeText(node, L"right-img"));
    // The row's real place is known only from the answer, since -1 is passed in; the items below
    // are addressed by it.
    const int nRow = InsertRow(-1, NodeText(node, L"id"), left.nIndex, ParseItemColor(NodeText(node, L"crtext")),
                               left.strFile, right.nIndex, right.strFile, ParseItemInt(NodeText(node, L"check"), -1),
                               ParseItemColor(NodeText(node, L"crback")));
    // Cells are numbered by the order of the item nodes alone: the third item fills cell 2.
    // Leaving an item out moves the later ones one column to the left, so a blank cell needs an
    // empty item node.
    int nItem = 0;
    for (DuiXmlNode item = CDuiLoadBudget::FirstItem(node, L"item"); item.IsValid(); item = CDuiLoadBudget::NextItem(item, L"item"))
        LoadItemNode(nRow, nItem++, item);
}

void CDuiGridCtrl::LoadItemNode(int nRow, int nItem, const DuiXmlNode& node)
{
    const CString strLink = NodeString(node, L"link");
    const ItemPictureValue picture = ParseItemPictureValue(NodeText(node, L"image"));
    const Gdiplus::ARGB clrText = ParseItemColor(NodeText(node, L"crtext"));
    // A link takes precedence: title, content and font-title are read only when the item has none.
    // Picture and text colour apply either way.
    if (!strLink.IsEmpty()) {
        SetSubItemLink(nRow, nItem, strLink, NodeString(node, L"linkaction"), picture.nIndex, clrText,
                       picture.strFile);
    } else {
        // Only the exact text 1 selects the title font; any other value, such as true, leaves it
        // off.
        SetSubItem(nRow, nItem, NodeString(node, L"title"), NodeString(node, L"content"),
                   NodeText(node, L"font-title") == L"1", picture.nIndex, clrText, picture.strFile);
    }
    // Controls come last because the cell has to exist before it can hold them. When there is no
    // such cell, the node's controls are not loaded.
    if (GridItem* pItem = GetSubItem(nRow, nItem)) LoadCellControls(*this, pItem->vecControl, node);
}

// ---- Columns -----------------------------------------------------------------------------------

BOOL CDuiGridCtrl::InsertColumn(int nColumn, const CString& strTitle, int nWidth, Gdiplus::ARGB clrText,
                                UINT uAlignment, UINT uVAlignment)
{
    GridColumn column;
    column.strTitle = strTitle;
    column.nWidth = nWidth;
    column.clrText = clrText;
    column.uAlignment = uAlignment;
    column.uVAlignment = uVAlignment;
    InsertColumnAt(m_vecColumnInfo, nColumn, column);
    LayoutColumns();
    UpdateControl(TRUE);
    return TRUE;
}

// Callers may ask one past the end: DragColumnEdge asks for the next column and reads null as
// none. The pointer leads into the vector, so it must not be kept across an InsertColumn, which
// can move the elements.
const GridColumn* CDuiGridCtrl::GetColumnInfo(int nColumn) const
{
    return (nColumn >= 0 && nColumn < GetColumnCount()) ? &m_vecColumnInfo[nColumn] : nullptr;
}

// ---- Rows --------------------------------------------------------------------------------------

int CDuiGridCtrl::InsertRow(int nRow, const CString& strId, int nImageIndex, Gdiplus::ARGB clrText,
                            const CString& strImage, int nRightImageIndex, const CString& strRightImage, int nCheck,
                            Gdiplus::ARGB clrBack)
{
    GridRow rowInfo;
    // m_sizeImage counts only while m_pImage is set; without that picture the record is given a
    // size of 0 by 0.
    SetRowRecord(rowInfo, strId, nCheck, nImageIndex, strImage, nRightImageIndex, strRightImage, clrText, clrBack,
                 m_pImage != nullptr ? m_sizeImage : CSize(0, 0), m_bImageUseECM);
    return InsertRowInfo(nRow, rowInfo);
}

int CDuiGridCtrl::InsertRowInfo(int nRow, const GridRow& rowInfo)
{
    // Called while the list still holds its old rows, as in DeleteRow; keep it ahead of the
    // change.
    ScanHostedControls();
    const int nIndex = InsertRowAt(m_vecRowInfo, nRow, rowInfo);
    // Rows before the new one do not move, so the layout starts at its index: a row inserted at 3
    // leaves rows 0 to 2 as they were.
    LayoutRows(nIndex);
    UpdateControl(TRUE);
    return nIndex;
}

// A bad row index gives a null row, which travels through FillRowCell to SetCellTitle, so those
// helpers have to cope with null. Nothing is laid out or repainted here; a caller that changes
// cells later must see to that.
BOOL CDuiGridCtrl::SetSubItem(int nRow, int nItem, const CString& strTitle, const CString& strContent,
                              BOOL bUseTitleFont, int nImageIndex, Gdiplus::ARGB clrText, const CString& strImage)
{
    return SetCellTitle(
        FillRowCell(GetRowInfo(nRow), nItem, bUseTitleFont, m_vecColumnInfo, nImageIndex, clrText, strImage),
        strTitle, strContent);
}

// Links have no title font choice: FALSE is passed for it. Row lookup, layout and repaint follow
// the same rules as in SetSubItem.
BOOL CDuiGridCtrl::SetSubItemLink(int nRow, int nItem, const CString& strLink, const CString& strLinkAction,
                                  int nImageIndex, Gdiplus::ARGB clrText, const CString& strImage)
{
    return SetCellLink(FillRowCell(GetRowInfo(nRow), nItem, FALSE, m_vecColumnInfo, nImageIndex, clrText, strImage),
                       strLink, strLinkAction);
}

// The index is signed so that the -1 of a missing hover or down row can be passed straight in and
// comes back as null. The pointer is good only until rows are inserted or removed.
GridRow* CDuiGridCtrl::GetRowInfo(int nRow)
{
    return (nRow >= 0 && nRow < GetRowCount()) ? &m_vecRowInfo[nRow] : nullptr;
}

GridRow* CDuiGridCtrl::GetRowAt(UINT uRow)
{
    // One comparison is enough for an unsigned index: a -1 converted to UINT becomes 4294967295
    // and fails it like any other large value.
    return uRow < m_vecRowInfo.size() ? &m_vecRowInfo[uRow] : nullptr;
}

GridItem* CDuiGridCtrl::GetSubItem(int nRow, int nItem) { return RowCell(GetRowInfo(nRow), nItem, GetColumnCount()); }

// Measuring is left to this call, so it is paid for when a tip is wanted; GetSubItem answers the
// same cell with its flags as they stand.
GridItem* CDuiGridCtrl::GetTipSubItem(int nRow, int nItem)
{
    GridItem* pItem = GetSubItem(nRow, nItem);
    if (pItem != nullptr) SettleCellTips(*pItem);
    return pItem;
}

// Searches from the top, so the first of several rows with the same id wins. The comparison is
// case-sensitive, and an empty strId finds the first row that was added without an id.
GridRow* CDuiGridCtrl::FindRowById(const CString& strId)
{
    for (GridRow& rowInfo : m_vecRowInfo) {
        if (rowInfo.strId == strId) return &rowInfo;
    }
    return nullptr;
}

// ---- Row setters -------------------------------------------------------------------------------

void CDuiGridCtrl::SetRowData(int nData, int nRow)
{
    // A row outside the list is ignored silently, here and in the setters that follow. With two
    // int parameters the compiler cannot catch a swap: SetRowData(7, 2) stores 7 in the third row.
    if (GridRow* pRow = GetRowInfo(nRow)) pRow->nData = nData;
}

void CDuiGridCtrl::SetRowSoftId(int nSoftId, int nRow)
{
    if (GridRow* pRow = GetRowInfo(nRow)) pRow->nSoftId = nSoftId;
}

void CDuiGridCtrl::SetRowDownloadUrl(const CString& strUrl, int nRow)
{
    if (GridRow* pRow = GetRowInfo(nRow)) pRow->strDownloadUrl = strUrl;
}

void CDuiGridCtrl::SetRowIconPath(const CString& strPath, int nRow)
{
    // Only the path text is kept; no picture is loaded by this call.
    if (GridRow* pRow = GetRowInfo(nRow)) pRow->strIconPath = strPath;
}

void CDuiGridCtrl::SetRowSizeText(const CString& strText, int nRow)
{
    if (GridRow* pRow = GetRowInfo(nRow)) pRow->strSizeText = strText;
}

void CDuiGridCtrl::SetRowScoreText(const CString& strText, int nRow)
{
    if (GridRow* pRow = GetRowInfo(nRow)) pRow->strScoreText = strText;
}

void CDuiGridCtrl::SetRowSoftName(const CString& strName, int nRow)
{
    if (GridRow* pRow = GetRowInfo(nRow)) pRow->strSoftName = strName;
}

void CDuiGridCtrl::SetRowScoreImage(const CString& strPath, int nRow)
{
    if (GridRow* pRow = GetRowInfo(nRow)) pRow->strScoreImage = strPath;
}

void CDuiGridCtrl::SetRowSpareWord(int nValue, int nRow)
{
    if (GridRow* pRow = GetRowInfo(nRow)) pRow->nSpareWord = nValue;
}

// ---- Removing rows -----------------------------------------------------------------------------

void CDuiGridCtrl::ReleaseRow(GridRow& rowInfo) { ReleaseRowCells(rowInfo, this); }

BOOL CDuiGridCtrl::DeleteRow(int nRow)
{
    ScanHostedControls();
    // The callback releases the row's pictures and hosted controls as part of the removal. On
    // FALSE neither layout nor repaint follows.
    if (!EraseRowAt(m_vecRowInfo, nRow, [this](GridRow& rowInfo) { ReleaseRow(rowInfo); })) return FALSE;
    // The row that moved up into the gap now has index nRow, so the layout starts there. After the
    // last row is deleted, nRow equals the new count and LayoutRows gets a start with no row at
    // it.
    LayoutRows(nRow);
    UpdateControl(TRUE);
    return TRUE;
}

void CDuiGridCtrl::ClearRows()
{
    // Only the rows go. The columns with their titles and widths stay, so new rows can follow at
    // once.
    ClearRowList(m_vecRowInfo, [this](GridRow& rowInfo) { ReleaseRow(rowInfo); });
    UpdateControl(TRUE);
}

void CDuiGridCtrl::RemoveHostedControl(CControlBase* pControl)
{
    if (pControl == nullptr) return;
    // The cells forget the pointer before the panel removes the control; the other way round they
    // would still point to a control already let go.
    ForgetHostedControl(m_vecRowInfo, pControl);
    RemoveControl(pControl);
}

void CDuiGridCtrl::RemoveHostedControlByName(const CString& strName, UINT uID)
{
    // Several controls may match, so every cell is searched to the end. This has to precede
    // RemoveControl, because the test calls into each control. For the same reason a cell's list
    // must not contain null.
    for (GridRow& rowInfo : m_vecRowInfo) {
        for (GridItem& item : rowInfo.vecItems) {
            auto& controls = item.vecControl;
            controls.erase(std::remove_if(controls.begin(), controls.end(),
                                          [&](CControlBase* p) { return p->MatchesIdOrName(uID, strName); }),
                           controls.end());
        }
    }
    RemoveControl(strName, uID);
}

// ---- Hosted controls ---------------------------------------------------------------------------

BOOL CDuiGridCtrl::AddSubItemControl(int nRow, int nItem, CControlBase* pControl)
{
    // With both indexes checked here, a null cell on the next line means one that has not been
    // filled yet, not a wrong index.
    if (nRow < 0 || nRow >= GetRowCount() || nItem < 0 || nItem >= GetColumnCount()) return FALSE;
    // An unfilled cell is created blank, with no texts, picture index -1 and colour 0, so that the
    // control has a cell to live in.
    if (GetSubItem(nRow, nItem) == nullptr) SetSubItem(nRow, nItem, L"", L"", FALSE, -1, 0, L"");
    GridItem* pItem = GetSubItem(nRow, nItem);
    return HostInRowCell(pItem, pControl);
}
