// CDuiListCtrl: structure, attributes, XML and rows.
#include "DuiListCtrl.h"

#include <new>

#include "DuiScrollVertical.h"
#include "DuiSystem.h"
#include "ItemAttributeSyntax.h"
#include "ItemControlAttributes.h"
#include "ItemRowRecord.h"

namespace {

const wchar_t kTag[] = L"listctrl";
const wchar_t kBaseTag[] = L"div";

}  // namespace

// ---- Construction ------------------------------------------------------------------------------

CDuiListCtrl::CDuiListCtrl(HWND hWnd, CDuiObject* pParent) : CDuiPanel(hWnd, pParent)
{
    m_bDblClk = TRUE;
    // The list draws its rows itself: the panel's scrolled drawing must stay off.
    m_bEnableScroll = 0;
    m_strTitleFont = DuiSystem::GetDefaultFont(L"");
}

CDuiListCtrl::~CDuiListCtrl()
{
    for (ListRow& rowInfo : m_vecRowInfo) ReleaseRow(rowInfo);
}

LPCTSTR CDuiListCtrl::GetControlTag() { return kTag; }

CControlBase* CDuiListCtrl::CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    return IsSameTag(lpszTag, kTag) ? new (std::nothrow) CDuiListCtrl(hWnd, pParent) : nullptr;
}

BOOL CDuiListCtrl::IsClass(LPCTSTR lpszTag) const
{
    return IsSameTag(lpszTag, kTag) ? TRUE : CDuiPanel::IsClass(lpszTag);
}

LPCTSTR CDuiListCtrl::GetClassTag() const { return kTag; }

LPCTSTR CDuiListCtrl::GetBaseClassTag() const { return kBaseTag; }

// ---- Attributes --------------------------------------------------------------------------------

HRESULT CDuiListCtrl::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    const HRESULT hr = CDuiPanel::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr)) return hr;

    static const DuiAttributeEntry<CDuiListCtrl> kAttributes[] = {
        {L"img-sep", &CDuiListCtrl::SetSeparatorAttribute},
        {L"img-check", &CDuiListCtrl::SetCheckImageAttribute},
        {L"font-title", &CDuiListCtrl::SetTitleFontAttribute},
        {L"row-height", &CDuiListCtrl::SetRowHeightAttribute},
    };
    static const ItemNumberAttribute<CDuiListCtrl> kNumbers[] = {
        {L"wrap", &CDuiListCtrl::m_nWrap, FALSE},
        {L"down-row", &CDuiListCtrl::m_nDownRowMode, FALSE},
        {L"bk-transparent", &CDuiListCtrl::m_nBkTransparent, FALSE},
        {L"row-tip", &CDuiListCtrl::m_nRowTip, FALSE},
    };
    static const ItemColorAttribute<CDuiListCtrl> kColors[] = {
        {L"crtext", &CDuiListCtrl::m_clrText},       {L"crhover", &CDuiListCtrl::m_clrTextHover},
        {L"crpush", &CDuiListCtrl::m_clrTextDown},   {L"crtitle", &CDuiListCtrl::m_clrTitle},
        {L"crsep", &CDuiListCtrl::m_clrSeperator},   {L"crrowhover", &CDuiListCtrl::m_clrRowHover},
    };
    return ApplyItemAttributes(this, kAttributes, kNumbers, kColors, strName, strValue, bLoading);
}

HRESULT CDuiListCtrl::SetSeparatorAttribute(const CString& strValue, BOOL bLoading)
{
    return m_imageSeparator.LoadValue(strValue, m_bImageUseECM, bLoading);
}

HRESULT CDuiListCtrl::SetCheckImageAttribute(const CString& strValue, BOOL bLoading)
{
    const HRESULT hr = m_imageCheckBox.LoadValue(strValue, m_bImageUseECM, bLoading);
    m_sizeCheckBox = StripFrameSize(m_imageCheckBox, CHECK_FRAME_COUNT);
    return hr;
}

HRESULT CDuiListCtrl::SetTitleFontAttribute(const CString& strValue, BOOL bLoading)
{
    if (!LookUpTitleFont(strValue, m_strTitleFont, m_nTitleFontSize, m_nTitleFontStyle)) return E_FAIL;
    return LoadingResult(bLoading);
}

HRESULT CDuiListCtrl::SetRowHeightAttribute(const CString& strValue, BOOL bLoading)
{
    // The first and last visible rows and EnsureVisible divide by the row height; a value below
    // 1 (a word reads as 0) is refused and the old height kept.
    const int nRowHeight = DuiStrToInt(strValue);
    if (nRowHeight < 1) return E_FAIL;
    m_nRowHeight = nRowHeight;
    LayoutRows();
    return LoadingResult(bLoading);
}

// ---- XML ---------------------------------------------------------------------------------------

BOOL CDuiListCtrl::LoadXmlNode(DuiXmlNode node, BOOL bLoadSubControls)
{
    if (!ItemXmlDepthScope::MayEnter(m_nXmlDepth, L"CDuiListCtrl", m_strName)) return FALSE;
    ItemXmlDepthScope depth(m_nXmlDepth);
    if (!CDuiPanel::LoadXmlNode(node, bLoadSubControls)) return FALSE;
    // The panel measured the children for scrolling of its own, which the list does not use.
    m_nVirtualHeight = 0;
    m_nVirtualWidth = 0;
    for (DuiXmlNode row = node.GetChild(L"row"); row.IsValid(); row = row.GetNextSiblingNamed(L"row")) LoadRowNode(row);
    LayoutRows();
    return TRUE;
}

void CDuiListCtrl::LoadRowNode(const DuiXmlNode& node)
{
    const ItemPictureValue left = ParseItemPictureValue(ItemNodeText(node, L"image"));
    const ItemPictureValue right = ParseItemPictureValue(ItemNodeText(node, L"right-img"));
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
    SetRowRecord(rowInfo, strId, nCheck, nImageIndex, strImage, nRightImageIndex, strRightImage, clrText, clrBack,
                 m_pImage != nullptr ? m_sizeImage : CSize(0, 0), m_bImageUseECM);
    rowInfo.strTitle = strTitle;
    rowInfo.strContent = strContent;
    rowInfo.strTime = strTime;
    rowInfo.strLink1 = strLink1;
    rowInfo.strLinkAction1 = strLinkAction1;
    rowInfo.strLink2 = strLink2;
    rowInfo.strLinkAction2 = strLinkAction2;
    if (!strContent.IsEmpty()) m_bSingleLine = FALSE;
    return InsertRowInfo(nRow, rowInfo);
}

int CDuiListCtrl::InsertRow(int nRow, const CString& strId, const CString& strTitle, const CString& strContent,
                            const CString& strTime, int nCheck)
{
    return InsertRow(nRow, strId, strTitle, strContent, strTime, -1, 0, L"", -1, L"", L"", L"", L"", L"", nCheck, 0);
}

int CDuiListCtrl::InsertRowInfo(int nRow, const ListRow& rowInfo)
{
    int nIndex = nRow;
    if (nRow >= 0 && nRow < GetRowCount()) {
        m_vecRowInfo.insert(m_vecRowInfo.begin() + nRow, rowInfo);
        // The kept-down row stays the same row.
        if (m_nDownRow >= nRow) ++m_nDownRow;
    } else {
        m_vecRowInfo.push_back(rowInfo);
        nIndex = GetRowCount() - 1;
    }
    MarkHotRowStale();
    LayoutRows();
    UpdateControl(TRUE);
    return nIndex;
}

ListRow* CDuiListCtrl::GetRowInfo(int nRow)
{
    return (nRow >= 0 && nRow < GetRowCount()) ? &m_vecRowInfo[nRow] : nullptr;
}

void CDuiListCtrl::SetRowTextColor(int nRow, Gdiplus::ARGB clrText)
{
    if (ListRow* pRow = GetRowInfo(nRow)) {
        pRow->clrText = clrText;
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
    if (nRow < 0 || nRow >= GetRowCount()) return FALSE;
    ReleaseRow(m_vecRowInfo[nRow]);
    m_vecRowInfo.erase(m_vecRowInfo.begin() + nRow);
    if (m_nDownRow == nRow) {
        m_nDownRow = -1;
    } else if (m_nDownRow > nRow) {
        --m_nDownRow;
    }
    if (m_nTipRow >= nRow) ClearRowTooltip();
    MarkHotRowStale();
    LayoutRows();
    UpdateControl(TRUE);
    return TRUE;
}

void CDuiListCtrl::ClearRows()
{
    for (ListRow& rowInfo : m_vecRowInfo) ReleaseRow(rowInfo);
    m_vecRowInfo.clear();
    // Indexes of rows that are gone would name the rows of the next fill.
    m_nHoverRow = -1;
    m_nDownRow = -1;
    m_bHotRowStale = FALSE;
    if (m_nTipRow != -1) ClearRowTooltip();
    if (CDuiScrollVertical* pBar = GetVScrollBar()) SetVisibleIfChanged(pBar, FALSE);
    UpdateControl(TRUE);
}
