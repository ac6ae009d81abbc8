/*
 * Turns a checkable button into one choice among several. A click, the check key and a changing
 * SetChecked store this button's check first and then call ResetGroupCheck, which walks the list
 * from GetSiblingList and clears the buttons that AsGroupMember accepts; GetGroupValue searches
 * the same list for the checked one. No group object exists: membership is worked out at each call
 * from the parent, the group name, visibility and the disabled flag, so a change to one of these
 * counts from the next call on.
 */
#include "DuiRadioButton.h"

#include <new>

#include "DlgBase.h"
#include "DlgPopup.h"
#include "IDuiDialogWindow.h"
#include "IDuiPopupWindow.h"

namespace {

const wchar_t kRadioButtonTag[] = L"radiobtn";

}  // namespace

CDuiRadioButton::CDuiRadioButton(HWND hWnd, CDuiObject* pParent) : CCheckableButton(hWnd, pParent) {}

CDuiRadioButton::CDuiRadioButton(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, CString strTitle,
                                 BOOL bIsVisible, BOOL bIsDisable)
    : CCheckableButton(hWnd, pParent, uControlID, rc, strTitle, bIsVisible, bIsDisable)
{
}

CDuiRadioButton::~CDuiRadioButton() = default;

LPCTSTR CDuiRadioButton::GetControlTag() { return kRadioButtonTag; }

CControlBase* CDuiRadioButton::CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    // Null means either another tag or a failed allocation; the nothrow form keeps the latter from
    // throwing.
    return IsSameTag(lpszTag, kRadioButtonTag) ? new (std::nothrow) CDuiRadioButton(hWnd, pParent) : nullptr;
}

void CDuiRadioButton::SetWindowControlsLookup(WindowControlsLookup pfnLookup) { s_pfnWindowControls = pfnLookup; }

BOOL CDuiRadioButton::IsClass(LPCTSTR lpszTag) const { return IsSameTag(lpszTag, kRadioButtonTag); }

LPCTSTR CDuiRadioButton::GetClassTag() const { return kRadioButtonTag; }

LPCTSTR CDuiRadioButton::GetBaseClassTag() const { return nullptr; }

// ---- Attributes --------------------------------------------------------------------------------

HRESULT CDuiRadioButton::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    // The base class gets the name first, so the table below only sees attributes the base did not
    // accept.
    const HRESULT hr = CCheckableButton::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr)) return hr;

    static const DuiAttributeEntry<CDuiRadioButton> kAttributes[] = {
        {L"group", &CDuiRadioButton::SetGroupAttribute},
        {L"value", &CDuiRadioButton::SetValueAttribute},
    };
    return ApplyAttributeTable(this, kAttributes, strName, strValue, bLoading);
}

HRESULT CDuiRadioButton::SetGroupAttribute(const CString& strValue, BOOL)
{
    m_strGroup = strValue;
    ParseDuiString(m_strGroup);
    return S_FALSE;
}

HRESULT CDuiRadioButton::SetValueAttribute(const CString& strValue, BOOL)
{
    m_strValue = strValue;
    ParseDuiString(m_strValue);
    return S_FALSE;
}

// ---- Check state -------------------------------------------------------------------------------

BOOL CDuiRadioButton::SetChecked(BOOL bCheck)
{
    if (m_bIsDisable) return m_bChecked;
    // Reduced to TRUE or FALSE because it is compared with the stored flag: a caller's 2 would
    // otherwise count as a change on a button already checked.
    bCheck = bCheck ? TRUE : FALSE;
    const BOOL bChanged = bCheck != m_bChecked;
    m_bChecked = bCheck;
    // Runs when the check is taken away too, so unchecking the chosen button leaves the group with
    // no choice.
    if (bChanged) ResetGroupCheck();
    // A new state is left to ChangeState; the explicit repaint covers a check that changed while
    // ChangeState answered FALSE.
    if (!ChangeState(RestingState()) && bChanged) UpdateControl(FALSE, FALSE);
    return m_bChecked;
}

void CDuiRadioButton::SetCheckState(BOOL bCheck)
{
    StoreCheck(bCheck);
}

void CDuiRadioButton::OnClicked()
{
    // Set without comparing: a second click on a checked button keeps it checked, and the others
    // are cleared again.
    m_bChecked = TRUE;
    ResetGroupCheck();
}

void CDuiRadioButton::OnKeyCheck()
{
    if (m_bIsDisable) return;
    const BOOL bWasChecked = m_bChecked;
    m_bChecked = TRUE;
    ChangeState(STATE_CHECKED);
    // With the key, a button already checked leaves its siblings alone and asks for no extra
    // repaint.
    if (!bWasChecked) {
        ResetGroupCheck();
        UpdateControl(FALSE, FALSE);
    }
}

// ---- The group ---------------------------------------------------------------------------------

const std::vector<CControlBase*>* CDuiRadioButton::GetSiblingList() const
{
    CDuiObject* pParent = GetParent();
    if (pParent == nullptr) return nullptr;
    if (pParent->IsClass(IDuiDialogWindow::kTag)) {
        // The body layer only: the window's chrome and backgrounds are no group members.
        auto* pWindow = dynamic_cast<IDuiDialogWindow*>(pParent);
        // When no CDlgBase comes back, control falls through to the popup test and the lookup
        // below, as the dialog tag is accepted there as well.
        if (CDlgBase* pDialog = pWindow != nullptr ? pWindow->GetDlgBase() : nullptr) return &pDialog->GetBodyControls();
    }
    if (pParent->IsClass(IDuiDialogWindow::kTag) || pParent->IsClass(IDuiPopupWindow::kTag)) {
        if (const auto* pPopup = dynamic_cast<const CDlgPopup*>(pParent)) return &pPopup->GetControls();
        return s_pfnWindowControls != nullptr ? s_pfnWindowControls(pParent) : nullptr;
    }
    // A parent that is no window counts as a control, and the group then spans that control's own
    // children.
    const CControlBase* pParentControl = AsControl(pParent);
    return pParentControl != nullptr ? &pParentControl->GetControls() : nullptr;
}

CDuiRadioButton* CDuiRadioButton::AsGroupMember(CControlBase* pControl) const
{
    if (pControl == nullptr || !pControl->IsClass(kRadioButtonTag)) return nullptr;
    auto* pRadio = dynamic_cast<CDuiRadioButton*>(pControl);
    if (pRadio == nullptr || !pRadio->IsControlVisible() || pRadio->GetDisable()) return nullptr;
    // Buttons that were given no group name share the empty one, so under one parent they form a
    // group together.
    return pRadio->m_strGroup == m_strGroup ? pRadio : nullptr;
}

BOOL CDuiRadioButton::ResetGroupCheck()
{
    const std::vector<CControlBase*>* pList = GetSiblingList();
    if (pList == nullptr) return FALSE;
    for (CControlBase* pControl : *pList) {
        CDuiRadioButton* pRadio = AsGroupMember(pControl);
        // This button has to be skipped, as its own check was stored before the call and would be
        // wiped here.
        if (pRadio == nullptr || pRadio == this) continue;
        // Written straight to the fields: SetChecked(FALSE) on a checked member would start a
        // group reset from there and clear this button as well.
        pRadio->m_bChecked = FALSE;
        pRadio->m_nState = STATE_UNCHECKED;
        pRadio->UpdateControl(FALSE, FALSE);
    }
    return TRUE;
}

CString CDuiRadioButton::GetGroupValue() const
{
    const std::vector<CControlBase*>* pList = GetSiblingList();
    if (pList == nullptr) return CString();
    for (CControlBase* pControl : *pList) {
        const CDuiRadioButton* pRadio = AsGroupMember(pControl);
        // The first hit in list order wins. A checked member with an empty value gives the same
        // answer as no checked member.
        if (pRadio != nullptr && pRadio->m_bChecked) return pRadio->m_strValue;
    }
    return CString();
}
