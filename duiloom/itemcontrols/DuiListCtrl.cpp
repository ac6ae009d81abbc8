// CDuiListCtrl: structure, attributes, XML and rows.
#include "DuiListCtrl.h"
#include "DuiLoadBudget.h"

#include <new>

#include "DuiScrollVertical.h"
#include "DuiSystem.h"
#include "ItemAttributeSyntax.h"
#include "ItemControlAttributes.h"
#include "ItemRowRecord.h"

namespace {

// The one spelling of the tag: the constructor hands it to the base class, GetControlTag reports
// it and CreateControl matches against it, so the three cannot drift apart.
const wchar_t kListCtrlTag[] = L"listctrl";

}  // namespace

// ---- Construction ------------------------------------------------------------------------------

CDuiListCtrl::CDuiListCtrl(HWND hWnd, CDuiObject* pParent) : CDuiRowCtrlBase(hWnd, pParent, kListCtrlTag) {}

CDuiListCtrl::~CDuiListCtrl()
{
    // The rows' pictures are given up explicitly through ReleaseRow, the same step DeleteRow and
    // ClearRows hand to their helpers.
    for (ListRow& rowInfo : m_vecRowInfo) ReleaseRow(rowInfo);
}

LPCTSTR CDuiListCtrl::GetControlTag() { return kListCtrlTag; }

// Returns nullptr both for a foreign tag and when the allocation fails, since the nothrow form of
// new does not throw; the caller has to check before using the result.
CControlBase* CDuiListCtrl::CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    return IsSameTag(lpszTag, kListCtrlTag) ? new (std::nothrow) CDuiListCtrl(hWnd, pParent) : nullptr;
}

// ---- Attributes --------------------------------------------------------------------------------

HRESULT CDuiListCtrl::SetOwnAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    // Pairs each attribute name with the member it fills. The table is static, so it is built once
    // and shared by all list controls; a further number attribute needs only a new line here.
    static const ItemNumberAttribute<CDuiListCtrl> kNumbers[] = {
        {L"wrap", &CDuiListCtrl::m_nWrap, FALSE},
        {L"down-row", &CDuiListCtrl::m_nKeepDownRow, FALSE},
        {L"row-tip", &CDuiListCtrl::m_nRowTip, FALSE},
    };
    return ApplyNumberAttributes(this, kNumbers, strName, strValue, bLoading);
}

// ---- XML ---------------------------------------------------------------------------------------

BOOL CDuiListCtrl::LoadXmlNode(DuiXmlNode node, BOOL bLoadSubControls)
{
    return LoadXmlWithRows(node, bLoadSubControls, L"CDuiListCtrl", [&] {
        for (DuiXmlNode row = CDuiLoadBudget::FirstItem(node, L"row"); row.IsValid(); row = CDuiLoadBudget::NextItem(row, L"row"))
            LoadRowNode(row);
        // Also covers a node without row children, for which the loop inserts nothing and so
        // triggers no layout.
        LayoutRows();
    });
}

void CDuiListCtrl::LoadRowNode(const DuiXmlNode& node)
{
    // A picture value yields both a strip index and a file name; both go on to InsertRow.
    const ItemPictureValue left = ParseItemPictureValue(ItemNodeText(node, L"image"));
    const ItemPictureValue right = ParseItemPictureValue(ItemNodeText(node, L"right-img"));
    // A row without a usable "check" falls back to -1, the value GetRowCheck also gives for a row
    // that does not exist.
    InsertRow(-1, ItemNodeText(node, L"id"), ItemNodeString(node, L"title"), ItemNodeString(node, L"content"),
              ItemNodeText(node, L"time"), left.nIndex, ParseItemColor(ItemNodeText(node, L"crtext")), left.strFile,
              right.nIndex, right.strFile, ItemNodeText(node, L"link1"), ItemNodeText(node, L"linkaction1"),
              ItemNodeText(node, L"link2"), ItemNodeText(node, L"linkaction2"),
              ParseItemInt(ItemNodeText(node, L"check"), -1), ParseItemColor(ItemNodeText(node, L"crback")));
}

// ---- Rows --------------------------------------------------------------------------------------

int CDuiListCtrl::InsertRow(int nRow, const CString& strId, const CString& strTitle, const CString& strContent,
                            const CString& strTime, int nImageIndex, Gdiplus::ARGB clrText, const CString& strImage,
                            int nRightImageIndex, const CString& strRightImage, const CString& strLink1,
                            const CString& strLinkAction1, const CString& strLink2, const CString& strLinkAction2,
                            int nCheck, Gdiplus::ARGB clrBack)
{
    ListRow rowInfo;
    // Without an image strip the size passed is 0 x 0, so m_sizeImage is not consulted while
    // m_pImage is null.
    SetRowRecord(rowInfo, strId, nCheck, nImageIndex, strImage, nRightImageIndex, strRightImage, clrText, clrBack,
                 m_pImage != nullptr ? m_sizeImage : CSize(0, 0), m_bImageUseECM);
    rowInfo.strTitle = strTitle;
    rowInfo.strContent = strContent;
    rowInfo.strTime = strTime;
    rowInfo.strLink1 = strLink1;
    rowInfo.strLinkAction1 = strLinkAction1;
    rowInfo.strLink2 = strLink2;
    rowInfo.strLinkAction2 = strLinkAction2;
    // One row with content is enough to clear the flag, and deleting that row does not set it
    // again here. It is cleared before InsertRowInfo, so the layout made there already sees it.
    if (!strContent.IsEmpty()) m_bSingleLine = FALSE;
    return InsertRowInfo(nRow, rowInfo);
}

int CDuiListCtrl::InsertRow(int nRow, const CString& strId, const CString& strTitle, const CString& strContent,
                            const CString& strTime, int nCheck)
{
    // Both picture indexes are -1, both colours 0, and the picture files and links empty.
    return InsertRow(nRow, strId, strTitle, strContent, strTime, -1, 0, L"", -1, L"", L"", L"", L"", L"", nCheck, 0);
}

int CDuiListCtrl::InsertRowInfo(int nRow, const ListRow& rowInfo)
{
    // Insertion comes first because the layout must include the new row. Callers should use the
    // returned index, as nRow may be a request such as -1 rather than a position.
    const int nIndex = InsertRowAt(m_vecRowInfo, nRow, rowInfo);
    LayoutRows();
    UpdateControl(TRUE);
    return nIndex;
}

// With three rows, 0 to 2 give a row, while -1 and 3 give nullptr. The pointer leads into
// m_vecRowInfo itself, so do not keep it across inserting or deleting rows.
ListRow* CDuiListCtrl::GetRowInfo(int nRow)
{
    return (nRow >= 0 && nRow < GetRowCount()) ? &m_vecRowInfo[nRow] : nullptr;
}

void CDuiListCtrl::SetRowTextColor(int nRow, Gdiplus::ARGB clrText)
{
    if (ListRow* pRow = GetRowInfo(nRow)) {
        pRow->clrText = clrText;
        // Set whatever the colour is, so even a value of 0 is recorded as the row's own. No
        // repaint is requested here.
        pRow->bRowColor = TRUE;
    }
}

void CDuiListCtrl::SetRowBackColor(int nRow, Gdiplus::ARGB clrBack)
{
    if (ListRow* pRow = GetRowInfo(nRow)) {
        pRow->clrBack = clrBack;
        pRow->bRowBackColor = TRUE;
    }
}

void CDuiListCtrl::SetRowCheck(int nRow, int nCheck)
{
    if (ListRow* pRow = GetRowInfo(nRow)) pRow->nCheck = nCheck;
}

int CDuiListCtrl::GetRowCheck(int nRow) const
{
    return (nRow >= 0 && nRow < GetRowCount()) ? m_vecRowInfo[nRow].nCheck : -1;
}

void CDuiListCtrl::ReleaseRow(ListRow& rowInfo)
{
    rowInfo.leftPicture.Release();
    rowInfo.rightPicture.Release();
}

BOOL CDuiListCtrl::DeleteRow(int nRow)
{
    // A failed erase leaves before the layout and repaint. After a successful one the later rows
    // have moved up: with row 1 of four deleted, rows 2 and 3 become 1 and 2 and need new
    // positions.
    if (!EraseRowAt(m_vecRowInfo, nRow, [this](ListRow& rowInfo) { ReleaseRow(rowInfo); })) return FALSE;
    LayoutRows();
    UpdateControl(TRUE);
    return TRUE;
}

void CDuiListCtrl::ClearRows()
{
    ClearRowList(m_vecRowInfo, [this](ListRow& rowInfo) { ReleaseRow(rowInfo); });
    UpdateControl(TRUE);
}
