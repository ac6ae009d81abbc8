#include "DuiComboBox.h"
#include "DuiLoadBudget.h"

#include <new>

#include "DlgBase.h"
#include "DuiEdit.h"
#include "DuiSystem.h"

namespace {

const wchar_t kComboBoxTag[] = L"combobox";
const wchar_t kItemElement[] = L"item";
constexpr Gdiplus::ARGB kItemTextArgb = 0xFF001423;
constexpr Gdiplus::ARGB kItemDescArgb = 0xFFFFFFFF;

// A "skin:" name becomes its image-table entry; FALSE for an empty value or a missing entry.
BOOL ResolveSkinValue(const CString& strValue, CString& strImage)
{
    strImage = strValue.IsEmpty() ? strValue : ResolveSkinImageName(strValue);
    return strImage.IsEmpty() ? FALSE : TRUE;
}

CString ExpandedText(const CString& strValue)
{
    CString strText = strValue;
    CDuiObject::ParseDuiString(strText);
    return strText;
}

Gdiplus::ARGB ColorOrDefault(const CString& strValue, Gdiplus::ARGB argbDefault)
{
    return strValue.IsEmpty() ? argbDefault : ParseColorAttribute(strValue).GetValue();
}

}  // namespace

// ---- Construction -------------------------------------------------------------------------------

CDuiComboBox::CDuiComboBox(HWND hWnd, CDuiObject* pParent) : CDuiEdit(hWnd, pParent) { SetReadOnly(TRUE); }

CDuiComboBox::~CDuiComboBox() { CloseList(FALSE); }

LPCTSTR CDuiComboBox::GetControlTag() { return kComboBoxTag; }

CControlBase* CDuiComboBox::CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    return IsSameTag(lpszTag, kComboBoxTag) ? new (std::nothrow) CDuiComboBox(hWnd, pParent) : nullptr;
}

BOOL CDuiComboBox::IsClass(LPCTSTR lpszTag) const { return IsSameTag(lpszTag, kComboBoxTag) || IsSameTag(lpszTag, CDuiEdit::GetControlTag()); }

LPCTSTR CDuiComboBox::GetClassTag() const { return kComboBoxTag; }

LPCTSTR CDuiComboBox::GetBaseClassTag() const { return CDuiEdit::GetControlTag(); }

// ---- Attributes and XML -------------------------------------------------------------------------

HRESULT CDuiComboBox::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    const HRESULT hr = CDuiEdit::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr)) return hr;

    static const DuiAttributeEntry<CDuiComboBox> kAttributes[] = {
        {L"head-image", &CDuiComboBox::SetHeadImageAttribute},
        {L"del-image", &CDuiComboBox::SetDeleteImageAttribute},
        {L"img-scroll", &CDuiComboBox::SetScrollImageAttribute},
        {L"value", &CDuiComboBox::SetValueAttribute},
        {L"xml", &CDuiComboBox::SetXmlAttribute},
        {L"list-height", &CDuiComboBox::SetListHeightAttribute},
        {L"crdesc", &CDuiComboBox::SetDescColorAttribute},
        {L"crhover", &CDuiComboBox::SetHoverColorAttribute},
    };
    return ApplyAttributeTable(this, kAttributes, strName, strValue, bLoading);
}

BOOL CDuiComboBox::ResolveImage(const CString& strValue, UINT& uImageID, CString& strImageFile)
{
    CString strImage;
    if (!ResolveSkinValue(strValue, strImage)) return FALSE;
    uImageID = IsImageFileValue(strImage) ? 0 : static_cast<UINT>(DuiStrToInt(strImage));
    strImageFile = IsImageFileValue(strImage) ? strImage : CString();
    return TRUE;
}

HRESULT CDuiComboBox::SetHeadImageAttribute(const CString& strValue, BOOL bLoading)
{
    return ResolveImage(strValue, m_uHeadImageID, m_strHeadImageFile) ? LoadingResult(bLoading) : E_FAIL;
}

HRESULT CDuiComboBox::SetDeleteImageAttribute(const CString& strValue, BOOL bLoading)
{
    return ResolveImage(strValue, m_uDeleteImageID, m_strDeleteImageFile) ? LoadingResult(bLoading) : E_FAIL;
}

HRESULT CDuiComboBox::SetScrollImageAttribute(const CString& strValue, BOOL)
{
    m_strScrollImage = ExpandedText(strValue);
    return S_FALSE;
}

// While the XML loads the items follow and name the box; a value set later (the dialog's
// deferred values) does what SetValue does.
HRESULT CDuiComboBox::SetValueAttribute(const CString& strValue, BOOL bLoading)
{
    if (bLoading) {
        m_strValue = ExpandedText(strValue);
    } else {
        SetValue(ExpandedText(strValue));
    }
    return S_FALSE;
}

HRESULT CDuiComboBox::SetXmlAttribute(const CString& strValue, BOOL)
{
    m_strListXml = ExpandedText(strValue);
    return S_FALSE;
}

HRESULT CDuiComboBox::SetListHeightAttribute(const CString& strValue, BOOL)
{
    m_nListHeight = DuiStrToInt(strValue);
    return S_FALSE;
}

// Each row takes its own "crdesc"; the box's is accepted for older skins.
HRESULT CDuiComboBox::SetDescColorAttribute(const CString&, BOOL) { return S_FALSE; }

HRESULT CDuiComboBox::SetHoverColorAttribute(const CString& strValue, BOOL)
{
    m_clrHover = ColorOrDefault(strValue, m_clrHover);
    return S_FALSE;
}

BOOL CDuiComboBox::LoadXmlNode(DuiXmlNode node, BOOL bLoadSubControls)
{
    if (!node.IsValid()) return FALSE;
    CDuiEdit::LoadXmlNode(node, bLoadSubControls);
    for (DuiXmlNode child = CDuiLoadBudget::FirstItem(node, kItemElement); child.IsValid();
         child = CDuiLoadBudget::NextItem(child, kItemElement)) {
        ComboItem item;
        item.strName = KeptAttributeText(child, L"name");
        item.strDesc = KeptAttributeText(child, L"desc");
        item.strValue = KeptAttributeText(child, L"value");
        item.clrText = ColorOrDefault(child.GetAttribute(L"crtext").GetValue(), kItemTextArgb);
        item.clrDesc = ColorOrDefault(child.GetAttribute(L"crdesc").GetValue(), kItemDescArgb);
        ResolveImage(child.GetAttribute(L"image").GetValue(), item.uImageID, item.strImageFile);
        AppendItem(item);
    }
    return TRUE;
}

// ---- Items and value ----------------------------------------------------------------------------

// The first item with the box's value names it, as SetValue has it; later ones with the same
// value leave the title alone.
void CDuiComboBox::AppendItem(ComboItem item)
{
    const BOOL bChosen = !item.strValue.IsEmpty() && item.strValue == m_strValue && FindItem(m_strValue) == nullptr;
    const CString strName = item.strName;
    m_vecItems.push_back(std::move(item));
    if (bChosen) SetTitle(strName);
}

const ComboItem* CDuiComboBox::FindItem(const CString& strValue) const
{
    for (const ComboItem& item : m_vecItems) {
        if (item.strValue == strValue) return &item;
    }
    return nullptr;
}

int CDuiComboBox::AddItem(const CString& strName, const CString& strDesc, const CString& strValue, UINT uImageID,
                          const CString& strImage, Gdiplus::ARGB clrText, Gdiplus::ARGB clrDesc)
{
    ComboItem item;
    item.uImageID = uImageID;
    item.strName = strName;
    item.strDesc = strDesc;
    item.strValue = strValue;
    item.clrText = clrText;
    item.clrDesc = clrDesc;
    CString strResolved;
    if (ResolveSkinValue(strImage, strResolved)) {
        if (IsImageFileValue(strResolved))
            item.strImageFile = strResolved;
        else
            item.uImageID = static_cast<UINT>(DuiStrToInt(strResolved));
    }
    const ComboItem added = item;
    AppendItem(std::move(item));
    if (m_pPopupList == nullptr) return 0;
    return m_pPopupList->AddItem(added.strName, added.strDesc, added.strValue, added.uImageID, added.strImageFile,
                                 added.clrText, added.clrDesc);
}

void CDuiComboBox::SetValue(const CString& strValue)
{
    m_strValue = strValue;
    if (m_pPopupList != nullptr) m_pPopupList->SelectItemByValue(strValue);
    const ComboItem* pItem = FindItem(strValue);
    SetTitle(pItem != nullptr ? pItem->strName : CString());
    UpdateControl();
}

void CDuiComboBox::ClearItems()
{
    m_vecItems.clear();
    SetLook(SMALL_NORMAL, EDIT_NORMAL);
    InvalidateRect(&m_rc, TRUE);
    CloseList(TRUE);
}

// ---- Keys and events ----------------------------------------------------------------------------

BOOL CDuiComboBox::OnKeyDown(UINT nChar, UINT, UINT nModifier)
{
    if (!m_bEditing || nChar != VK_DOWN || nModifier != 0 || !HasFocus()) return FALSE;
    // What a press on the drop-down button reports.
    NotifyParent(GetID(), WHERE_SMALL_IMAGE, WHAT_PRESS);
    return TRUE;
}

BOOL CDuiComboBox::IsDropDownPress(UINT uMsg, WPARAM wParam, LPARAM lParam) const
{
    return (uMsg == GetID() && wParam == WHERE_SMALL_IMAGE && lParam == WHAT_PRESS) ? TRUE : FALSE;
}

BOOL CDuiComboBox::IsListReport(UINT uID, UINT uMsg) const
{
    return (m_pPopupList != nullptr && uID == m_pPopupList->GetID() && uMsg == GetID()) ? TRUE : FALSE;
}

LRESULT CDuiComboBox::OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    const std::weak_ptr<char> alive = m_pLifeToken;
    if (IsDropDownPress(uMsg, wParam, lParam)) {
        if (m_pPopupList == nullptr) OpenList();
    } else if (IsListReport(uID, uMsg)) {
        if (wParam == CPopupList::REPORT_CHOOSE) {
            ChooseItem(static_cast<int>(lParam));
        } else if (wParam == CPopupList::REPORT_DELETE) {
            DeleteListItem(static_cast<int>(lParam));
        }
    }
    // The handler of the choice may have deleted this box.
    if (alive.expired()) return 0;
    return CDuiEdit::OnMessage(uID, uMsg, wParam, lParam);
}

void CDuiComboBox::OnPopupListGone(CPopupList* pList)
{
    if (m_pPopupList == pList) m_pPopupList = nullptr;
}

// ---- The list -----------------------------------------------------------------------------------

void CDuiComboBox::OpenList()
{
    auto* pList = new (std::nothrow) CPopupList;
    if (pList == nullptr) return;
    m_pPopupList = pList;
    pList->SetParentObject(this);
    pList->SetWidth(m_rc.Width());
    pList->SetListHeight(m_nListHeight);
    // The list reports with this box's id as event code, but no window message is sent for it:
    // an id may equal a message of the owner window (1029 would end the dialog).
    pList->SetReportMessage(GetID());
    {
        // The list's pictures, its rows' and its file are names the skin gave, read only now: a
        // load of their own, so that they stay inside the skin and their lines share one quota.
        const CDuiLoadBudget budget(L"(drop-down list of " + GetName() + L")");
        if (!m_strScrollImage.IsEmpty()) pList->SetScrollImage(m_strScrollImage, FALSE);
        PreparePictures(*pList);
        if (!ShowList(pList)) return;

        pList->SetFont(m_strFont, m_nFontWidth, m_nFontStyle);
        pList->SetHoverColor(m_clrHover);
        for (const ComboItem& item : m_vecItems) {
            pList->AddItem(item.strName, item.strDesc, item.strValue, item.uImageID, item.strImageFile, item.clrText,
                           item.clrDesc);
        }
        if (!m_strListXml.IsEmpty()) pList->LoadXmlFile(m_strListXml);
    }
    SetValue(m_strValue);
    if (m_pPopupList == pList) ::ShowWindow(pList->GetPopupHWnd(), SW_SHOW);
}

void CDuiComboBox::PreparePictures(CPopupList& list) const
{
    if (m_uHeadImageID != 0) {
        list.SetHeadImage(m_uHeadImageID, L"PNG");
    } else if (!m_strHeadImageFile.IsEmpty()) {
        list.SetHeadImageFile(m_strHeadImageFile);
    }
    if (m_uDeleteImageID != 0) {
        list.SetDeleteImage(m_uDeleteImageID, L"PNG");
    } else if (!m_strDeleteImageFile.IsEmpty()) {
        list.SetDeleteImageFile(m_strDeleteImageFile);
    }
}

// Creates the hidden list window over the box, its corner on the box's corner. A list in a
// popup opens from its own window: the dialog would place it in its own coordinates and close
// the popup that holds this box to make room.
BOOL CDuiComboBox::ShowList(CPopupList* pList)
{
    if (CDlgBase* pDialog = GetParentDialog(FALSE)) {
        pDialog->OpenPopup(pList, m_rc, 0, FALSE);
    } else {
        CControlBase::OpenPopup(pList, m_rc, 0, FALSE);
    }
    if (pList->GetPopupHWnd() != nullptr) return TRUE;
    // No window was made: the object is still the opener's.
    m_pPopupList = nullptr;
    if (GetPopup() == pList) CControlBase::ClosePopup();
    pList->SetParentObject(nullptr);
    delete pList;
    return FALSE;
}

void CDuiComboBox::ChooseItem(int nIndex)
{
    if (m_pPopupList == nullptr) return;
    CString strName;
    CString strValue;
    // A row that is not there is no choice: nothing changes and nothing is reported.
    if (!m_pPopupList->GetItemName(nIndex, strName) || !m_pPopupList->GetItemValue(nIndex, strValue)) return;
    m_strValue = strValue;
    SetTitle(strName);
    SetLook(SMALL_NORMAL, EDIT_NORMAL);
    InvalidateRect(&m_rc, TRUE);
    // Forgotten before the report: its handler may run a message loop in which the list goes,
    // or delete this box.
    CloseList(TRUE);
    NotifyParent(DUIMSG_PRESS, 0, 0);
}

void CDuiComboBox::DeleteListItem(int nIndex)
{
    // The box's own items stay: the row comes back the next time the list opens.
    if (m_pPopupList != nullptr && HasDeleteImage()) m_pPopupList->DeleteItem(nIndex);
}

void CDuiComboBox::CloseList(BOOL bThroughDialog)
{
    CPopupList* pList = m_pPopupList;
    m_pPopupList = nullptr;
    if (pList == nullptr) return;
    // The window closes asynchronously: until then the list must neither report to this box
    // nor tell it that it went (the box may be gone by then).
    pList->SetParentObject(nullptr);
    if (GetPopup() == pList) {
        CControlBase::ClosePopup();
        return;
    }
    pList->CloseWindow();
    if (!bThroughDialog) return;
    if (CDlgBase* pDialog = GetParentDialog(FALSE)) pDialog->ClosePopup();
}
