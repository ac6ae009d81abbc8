// CMenuItem: attributes, check and radio groups, mouse and the sub-menu. The strip of looks is
// drawn in MenuItemPaint.cpp.
#include "MenuItem.h"

#include <new>

#include "DlgBase.h"
#include "DlgPopup.h"
#include "DuiEvent.h"
#include "DuiMenu.h"
#include "DuiSystem.h"
#include "IDuiDialogWindow.h"
#include "IDuiPopupWindow.h"

namespace {

const wchar_t kMenuItemTag[] = L"menuitem";
constexpr int kDefaultLeft = 30;
constexpr int kSubMenuFontSize = 12;

CString DefaultFace() { return DuiSystem::GetDefaultFont(L""); }

}  // namespace

CMenuItem::CMenuItem(HWND hWnd, CDuiObject* pParent) : CControlBaseFont(hWnd, pParent)
{
    m_uVAlignment = DUI_VALIGN_MIDDLE;
}

CMenuItem::CMenuItem(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, const CString& strTitle, int nLeft,
                     BOOL bSelect, BOOL bIsVisible, BOOL bIsDisable)
    : CControlBaseFont(hWnd, pParent, uControlID, rc, strTitle, bIsVisible, bIsDisable, TRUE, L"", 12, 0),
      m_bSelect(bSelect),
      m_nLeft(nLeft)
{
    m_uVAlignment = DUI_VALIGN_MIDDLE;
    if (bIsDisable) m_nState = STATE_DISABLED;
}

// An open sub-menu has this item as its parent object, so it is detached and closed before the
// item goes.
CMenuItem::~CMenuItem() { CloseSubMenu(); }

LPCTSTR CMenuItem::GetControlTag() { return kMenuItemTag; }

CControlBase* CMenuItem::CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    // A failed allocation gives null, the same answer as a tag of another class.
    return IsSameTag(lpszTag, kMenuItemTag) ? new (std::nothrow) CMenuItem(hWnd, pParent) : nullptr;
}

BOOL CMenuItem::IsClass(LPCTSTR lpszTag) const { return IsSameTag(lpszTag, kMenuItemTag); }

LPCTSTR CMenuItem::GetClassTag() const { return kMenuItemTag; }

LPCTSTR CMenuItem::GetBaseClassTag() const { return nullptr; }

// ---- Attributes and loading ---------------------------------------------------------------------

HRESULT CMenuItem::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    // The base class is asked first; the table below sees only what it did not accept.
    const HRESULT hr = CControlBaseFont::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr)) return hr;

    static const DuiAttributeEntry<CMenuItem> kAttributes[] = {
        {L"select", &CMenuItem::SetSelectAttribute},
        {L"separator", &CMenuItem::SetSeparatorAttribute},
        {L"menu", &CMenuItem::SetMenuAttribute},
        {L"check", &CMenuItem::SetCheckAttribute},
        {L"group", &CMenuItem::SetGroupAttribute},
        {L"value", &CMenuItem::SetValueAttribute},
        {L"crhover", &CMenuItem::SetHoverColorAttribute},
    };
    return ApplyAttributeTable(this, kAttributes, strName, strValue, bLoading);
}

HRESULT CMenuItem::SetSelectAttribute(const CString& strValue, BOOL)
{
    m_bSelect = DuiStrToInt(strValue) != 0;
    return S_OK;
}

HRESULT CMenuItem::SetSeparatorAttribute(const CString& strValue, BOOL)
{
    m_bSeparator = DuiStrToInt(strValue) != 0;
    return S_OK;
}

HRESULT CMenuItem::SetMenuAttribute(const CString& strValue, BOOL)
{
    m_strSubMenuFile = strValue;
    ParseDuiString(m_strSubMenuFile);
    return S_OK;
}

HRESULT CMenuItem::SetCheckAttribute(const CString& strValue, BOOL bLoading)
{
    // An empty value is an error. Only the exact lower-case "true" checks the item; other text,
    // "1" included, unchecks it.
    if (strValue.IsEmpty()) return E_FAIL;
    const BOOL bCheck = strValue == L"true";
    // While loading, "select" and "group" may still follow: the check waits for them.
    if (bLoading) {
        m_nLoadedCheck = bCheck;
    } else {
        SetCheck(bCheck);
    }
    return LoadingResult(bLoading);
}

HRESULT CMenuItem::SetGroupAttribute(const CString& strValue, BOOL)
{
    m_strGroup = strValue;
    ParseDuiString(m_strGroup);
    return S_OK;
}

HRESULT CMenuItem::SetValueAttribute(const CString& strValue, BOOL)
{
    m_strValue = strValue;
    ParseDuiString(m_strValue);
    return S_OK;
}

HRESULT CMenuItem::SetHoverColorAttribute(const CString& strValue, BOOL)
{
    SetHoverColor(ParseColorAttribute(strValue));
    return S_OK;
}

BOOL CMenuItem::OnAttributesLoaded()
{
    // -1 means that no "check" attribute came. SetCheck refuses an item without "select", so it
    // can run only now that every attribute is in. The reset keeps a later load from applying the
    // old value again.
    if (m_nLoadedCheck != -1) SetCheck(m_nLoadedCheck);
    m_nLoadedCheck = -1;
    return CControlBaseFont::OnAttributesLoaded();
}

BOOL CMenuItem::LoadXmlNode(DuiXmlNode node, BOOL)
{
    if (!CControlBaseFont::LoadXmlNode(node, TRUE)) return FALSE;
    // Child elements describe the sub-menu; they are loaded when it opens.
    for (DuiXmlNode child = node.GetFirstChild(); child.IsValid(); child = child.GetNextSibling()) {
        // A node with an empty name does not count as a child element, and one real element is
        // enough.
        if (child.GetName()[0] != L'\0') {
            m_bHasSubMenu = TRUE;
            break;
        }
    }
    // Below a menu, an item that names a file is handed over: the parent menu includes that file
    // and the result is FALSE, as it is when the base class fails to load. Without a parent menu
    // the file name stays for ShowSubMenu.
    CDuiMenu* pParentMenu = GetParentMenu();
    if (pParentMenu != nullptr && !m_strSubMenuFile.IsEmpty()) {
        pParentMenu->IncludeMenuXml(m_strSubMenuFile, L"");
        return FALSE;
    }
    return TRUE;
}

// ---- Check and groups ---------------------------------------------------------------------------

int CMenuItem::RestingState() const { return m_bCheck ? STATE_PRESSED : STATE_NORMAL; }

// Callers save m_nState, set the new one and then come here, so a mouse move that changes nothing
// causes no repaint. The result is what the mouse handlers return.
BOOL CMenuItem::ChangedFrom(int nOldState)
{
    if (m_nState == nOldState) return FALSE;
    UpdateControl(FALSE, FALSE);
    return TRUE;
}

// Sets the check of this item alone: unlike SetCheck it asks neither for "select" nor for an
// enabled item, and it leaves the rest of the group as it is.
void CMenuItem::SetCheckState(BOOL bCheck)
{
    m_bCheck = bCheck;
    m_nState = RestingState();
    UpdateControl(FALSE, FALSE);
}

// Returns the check after the call, not whether it changed: a disabled item refuses and reports
// the check it has, and an item without "select" answers FALSE.
BOOL CMenuItem::SetCheck(BOOL bCheck)
{
    if (!m_bSelect) return FALSE;
    if (m_bIsDisable) return m_bCheck;
    // Brought to TRUE or FALSE first: a 2 compared with a stored TRUE would pass for a change.
    bCheck = bCheck ? TRUE : FALSE;
    const BOOL bChanged = bCheck != m_bCheck;
    m_bCheck = bCheck;
    m_nState = RestingState();
    if (bChanged) {
        if (!m_strGroup.IsEmpty()) ResetGroupCheck();
        UpdateControl(FALSE, FALSE);
    }
    return m_bCheck;
}

// Where the siblings are kept depends on the parent: the body controls of a dialog, the controls
// of a popup or the children of a control. The result points to the parent's own list, so it must
// not be kept while controls are added or removed. Null means no list was found, and callers treat
// it as an empty group.
const std::vector<CControlBase*>* CMenuItem::GetSiblings() const
{
    if (m_pParent == nullptr) return nullptr;
    if (m_pParent->IsClass(IDuiDialogWindow::kTag)) {
        auto* pWindow = dynamic_cast<IDuiDialogWindow*>(m_pParent);
        CDlgBase* pDialog = pWindow != nullptr ? pWindow->GetDlgBase() : nullptr;
        return pDialog != nullptr ? &pDialog->GetBodyControls() : nullptr;
    }
    if (m_pParent->IsClass(IDuiPopupWindow::kTag)) {
        auto* pPopup = dynamic_cast<CDlgPopup*>(m_pParent);
        return pPopup != nullptr ? &pPopup->GetControls() : nullptr;
    }
    const CControlBase* pParentControl = AsControl(m_pParent);
    return pParentControl != nullptr ? &pParentControl->GetControls() : nullptr;
}

// Hidden and disabled items are not members: a reset leaves their checks alone and GetGroupValue
// passes over them. Two empty group names are equal, so ResetGroupCheck needs a group name first,
// which SetCheck and FlipCheckOnRelease make sure of; otherwise it would uncheck every ungrouped
// sibling.
CMenuItem* CMenuItem::AsGroupMember(CControlBase* pControl) const
{
    if (pControl == nullptr || !pControl->IsClass(kMenuItemTag)) return nullptr;
    auto* pItem = dynamic_cast<CMenuItem*>(pControl);
    if (pItem == nullptr || !pItem->IsControlVisible() || pItem->GetDisable()) return nullptr;
    return pItem->m_strGroup == m_strGroup ? pItem : nullptr;
}

BOOL CMenuItem::ResetGroupCheck()
{
    const std::vector<CControlBase*>* pSiblings = GetSiblings();
    if (pSiblings == nullptr) return FALSE;
    for (CControlBase* pControl : *pSiblings) {
        CMenuItem* pItem = AsGroupMember(pControl);
        if (pItem == nullptr || pItem == this) continue;
        // Written directly, because SetCheck(FALSE) on a checked sibling would reset the group in
        // its turn and so uncheck the item that has just been checked.
        pItem->m_bCheck = FALSE;
        pItem->m_nState = STATE_NORMAL;
        pItem->UpdateControl(FALSE, FALSE);
    }
    return TRUE;
}

// This item counts too, and the first checked member in list order wins. An empty result can mean
// that none is checked or that the checked one has no value.
CString CMenuItem::GetGroupValue() const
{
    const std::vector<CControlBase*>* pSiblings = GetSiblings();
    if (pSiblings == nullptr) return CString();
    for (CControlBase* pControl : *pSiblings) {
        const CMenuItem* pItem = AsGroupMember(pControl);
        if (pItem != nullptr && pItem->m_bCheck) return pItem->m_strValue;
    }
    return CString();
}

// Without a group the check toggles. In a group it can only be switched on, so choosing the
// checked member again keeps it checked. The caller sets m_nState, since the look to follow
// differs between release and Choose.
void CMenuItem::FlipCheckOnRelease()
{
    if (m_strGroup.IsEmpty()) {
        m_bCheck = !m_bCheck;
        return;
    }
    m_bCheck = TRUE;
    ResetGroupCheck();
}

// ---- State --------------------------------------------------------------------------------------

void CMenuItem::SetDisableState(BOOL bIsDisable)
{
    bIsDisable = bIsDisable ? TRUE : FALSE;
    if (bIsDisable == m_bIsDisable) return;
    CControlBaseFont::SetDisableState(bIsDisable);
    if (bIsDisable) {
        m_nState = (m_bSelect && m_bCheck) ? STATE_CHECKED_DISABLED : STATE_DISABLED;
    } else {
        // The resting look is used even under the mouse; the next mouse move brings the hover look
        // back.
        m_nState = RestingState();
    }
    InvalidateRect(&m_rc);
}

// Changes the look only; the sub-menu is left to Choose and to the mouse.
void CMenuItem::SetHot(BOOL bHot)
{
    if (m_bIsDisable || m_bSeparator) return;
    const int nOldState = m_nState;
    if (bHot) {
        m_nState = (m_bSelect && m_bCheck) ? STATE_CHECKED_HOVER : STATE_HOVER;
    } else {
        // STATE_PRESSED is also the resting look of a checked item, so it does not prove that the
        // button is down; m_bPressed tells that.
        m_nState = (m_bSelect && m_bCheck) ? STATE_PRESSED : STATE_NORMAL;
    }
    ChangedFrom(nOldState);
}

// Does in one call what a press and a release do with the mouse. A sub-menu comes before a check,
// and a check before a plain click.
void CMenuItem::Choose()
{
    if (m_bIsDisable || m_bSeparator) return;
    if (m_bHasSubMenu) {
        ShowSubMenu();
        return;
    }
    if (m_bSelect) {
        // Carries the check from before the flip, as the mouse press does: an unchecked item
        // reports 0 and is checked afterwards.
        NotifyParent(DUIMSG_CHECKCHANGE, m_bCheck, 1);
        FlipCheckOnRelease();
        const int nOldState = m_nState;
        m_nState = m_bCheck ? STATE_CHECKED_HOVER : STATE_HOVER;
        // An item that was checked and hot already keeps its state, yet it is still repainted.
        if (!ChangedFrom(nOldState)) UpdateControl(FALSE, FALSE);
        return;
    }
    NotifyParent(DUIMSG_CLICK, 0, 0);
}

// ---- Mouse --------------------------------------------------------------------------------------

BOOL CMenuItem::OnMouseMove(UINT, CPoint point)
{
    // During a press the moves are ignored, so the pressed look stays until the release, even when
    // the mouse leaves the row.
    if (m_bIsDisable || m_bPressed) return FALSE;
    const int nOldState = m_nState;
    if (!m_rc.PtInRect(point)) {
        // Onto another row of the same menu: the sub-menu of this row goes. Into the sub-menu
        // itself (or off every row) it stays.
        if (m_pSubMenu != nullptr) {
            CDuiMenu* pParentMenu = GetParentMenu();
            CMenuItem* pUnder = pParentMenu != nullptr ? pParentMenu->GetMenuItemAt(point) : nullptr;
            if (pUnder != nullptr && pUnder != this) {
                CloseSubMenu();
                // ShowSubMenu switched the parent menu's auto-close off; with the sub-menu gone it
                // has to come on again.
                GiveActivationBack(pParentMenu);
            }
        }
        m_nState = (m_bSelect && m_bCheck) ? STATE_PRESSED : STATE_NORMAL;
    } else if (!m_bSelect) {
        m_nState = STATE_HOVER;
        // Opened as the mouse comes onto the row; one that fails to load is tried again on
        // the next arrival, not on every move.
        if (m_bHasSubMenu && nOldState != STATE_HOVER) ShowSubMenu();
    } else {
        m_nState = m_bCheck ? STATE_CHECKED_HOVER : STATE_HOVER;
    }
    return ChangedFrom(nOldState);
}

// The result says whether the look changed, not whether the press was taken: a checked item under
// the mouse is in STATE_CHECKED_HOVER already and returns FALSE, though m_bPressed is set.
BOOL CMenuItem::OnLButtonDown(UINT, CPoint point)
{
    if (m_bIsDisable || !m_rc.PtInRect(point)) return FALSE;
    m_bPressed = TRUE;
    const int nOldState = m_nState;
    if (!m_bSelect) {
        m_nState = STATE_PRESSED;
        const BOOL bChanged = ChangedFrom(nOldState);
        NotifyParent(DUIMSG_PRESS, 0, 0);
        return bChanged;
    }
    m_nState = m_bCheck ? STATE_CHECKED_HOVER : STATE_HOVER;
    const BOOL bChanged = ChangedFrom(nOldState);
    NotifyParent(DUIMSG_CHECKCHANGE, m_bCheck, 1);  // the check before the click
    return bChanged;
}

BOOL CMenuItem::OnLButtonUp(UINT, CPoint point)
{
    const BOOL bPressed = m_bPressed;
    // Cleared before the disabled test: an item disabled during the press would otherwise ignore
    // mouse moves after it is enabled again.
    m_bPressed = FALSE;
    if (m_bIsDisable) return FALSE;
    const int nOldState = m_nState;
    if (!m_rc.PtInRect(point)) {
        if (m_bHasSubMenu) GiveActivationBack(GetParentMenu());
        m_nState = RestingState();
        return ChangedFrom(nOldState);
    }
    if (!m_bSelect) {
        // A press has left STATE_PRESSED, so the release changes the look and the click goes out.
        // A release over a row already in STATE_HOVER, with no press before it, sends none. The
        // result is held in a local, so no member is read after the notification.
        m_nState = STATE_HOVER;
        const BOOL bChanged = ChangedFrom(nOldState);
        if (bChanged) NotifyParent(DUIMSG_CLICK, 0, 0);  // after the repaint
        return bChanged;
    }
    // The look follows the check from before the release; the next mouse move shows the new one.
    m_nState = m_bCheck ? STATE_CHECKED_HOVER : STATE_HOVER;
    // A release whose press began elsewhere does not touch the check.
    if (bPressed) FlipCheckOnRelease();
    return ChangedFrom(nOldState);
}

// ---- Sub-menu -----------------------------------------------------------------------------------

CDuiMenu* CMenuItem::GetParentMenu() const { return FindMenuAbove(m_pParent); }

void CMenuItem::GiveActivationBack(CDuiMenu* pParentMenu)
{
    if (pParentMenu == nullptr || pParentMenu->GetSafeHwnd() == nullptr) return;
    pParentMenu->SetAutoClose(TRUE);
    pParentMenu->SetForegroundWindow();
}

void CMenuItem::CloseSubMenu()
{
    // The member is cleared before the window closes, so a call that comes back here during the
    // closing finds nothing left to do.
    CDuiMenu* pSubMenu = m_pSubMenu;
    m_pSubMenu = nullptr;
    if (pSubMenu == nullptr) return;
    // Told first, so that its closing does not report back or close this row's menu.
    pSubMenu->SetParentObject(nullptr);
    pSubMenu->CloseWindow();
}

// Creates the menu, loads its rows, places it and only then shows it. Auto-close of both menus is
// off meanwhile, because activation passes between them; at the end it comes on for the sub-menu
// alone. The parent menu gets it back when the sub-menu goes or fails to load.
void CMenuItem::ShowSubMenu()
{
    if (m_pSubMenu != nullptr || !m_bHasSubMenu) return;
    auto* pMenu = new CDuiMenu(DefaultFace(), kSubMenuFontSize, 0);
    // Set before loading, so that a mouse move arriving meanwhile does not open a second sub-menu.
    m_pSubMenu = pMenu;
    pMenu->SetAutoClose(FALSE);
    pMenu->SetParentObject(this);
    pMenu->SetRowHoverColor(m_clrHover);

    // The row's top right corner in client coordinates, turned into screen coordinates below when
    // there is a parent menu.
    CPoint ptScreen(m_rc.right, m_rc.top);
    CDlgBase* pDialog = GetParentDialog(TRUE);
    const HWND hOwner = pDialog != nullptr ? pDialog->GetSafeHwnd() : nullptr;
    CString strXmlFile = m_strSubMenuFile;
    CDuiMenu* pParentMenu = GetParentMenu();
    if (pParentMenu != nullptr) {
        // A sub-menu written as child elements has no file of its own: it is read from the parent
        // menu's file, and the item's name goes along to LoadXmlFile.
        if (strXmlFile.IsEmpty()) strXmlFile = pParentMenu->GetXmlFile();
        pParentMenu->SetAutoClose(FALSE);
        ::ClientToScreen(pParentMenu->GetSafeHwnd(), &ptScreen);
        pMenu->AddItemStates(pParentMenu->GetItemStates());
    }

    if (strXmlFile.IsEmpty() ||
        !pMenu->LoadXmlFile(strXmlFile, hOwner, ptScreen.x, ptScreen.y, WM_DUI_MENU_CLOSED, GetName())) {
        // Cleared before the delete, so the item keeps no dangling pointer and can try again
        // later.
        m_pSubMenu = nullptr;
        delete pMenu;
        // Without a sub-menu the parent menu closes on deactivation again.
        if (pParentMenu != nullptr) pParentMenu->SetAutoClose(TRUE);
        return;
    }
    PlaceSubMenu(pMenu, ptScreen);
    pMenu->ShowWindow(SW_SHOW);
    // Showing it may have closed it (the row went meanwhile); only a live one is touched.
    if (m_pSubMenu == pMenu) pMenu->SetAutoClose(TRUE);
}

// Works on the menu's real size, so it must follow loading. On a screen 1920 wide, a menu of width
// 150 opened at 1850 would end at 2000; with a row 100 wide it moves left by 250 to 1600, and its
// right edge, 1750, meets the row's left edge.
void CMenuItem::PlaceSubMenu(CDuiMenu* pMenu, CPoint ptScreen) const
{
    CRect rcMenu;
    pMenu->GetWindowRect(&rcMenu);
    // Off the right edge it opens on the left of the parent menu; off the bottom it ends
    // level with the row.
    if (rcMenu.right > ::GetSystemMetrics(SM_CXSCREEN)) rcMenu.OffsetRect(-(rcMenu.Width() + m_rc.Width()), 0);
    // With the row at 1000 and 20 high this is 1020: on a screen 1080 high, a menu from 1000 to
    // 1200 moves up by 180 and ends there.
    const int nRowBottom = ptScreen.y + m_rc.Height();
    if (rcMenu.bottom > ::GetSystemMetrics(SM_CYSCREEN)) rcMenu.OffsetRect(0, nRowBottom - rcMenu.bottom);
    pMenu->SetWindowPos(nullptr, rcMenu.left, rcMenu.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- Looks --------------------------------------------------------------------------------------

void CMenuItem::SetFrameWidth(int nFrameWidth)
{
    // An equal value keeps the cached looks. A new one only marks them stale; the repaint is up to
    // the caller, here and in the setters below.
    if (m_nFrameWidth == nFrameWidth) return;
    m_nFrameWidth = nFrameWidth;
    m_bCacheValid = FALSE;
}

void CMenuItem::SetLeft(int nLeft)
{
    if (m_nLeft == nLeft) return;
    m_nLeft = nLeft;
    m_bCacheValid = FALSE;
}

void CMenuItem::SetHoverColor(Gdiplus::Color clr)
{
    // Compared by ARGB value, since Gdiplus::Color has no comparison operator.
    if (m_clrHover.GetValue() == clr.GetValue()) return;
    m_clrHover = clr;
    m_bCacheValid = FALSE;
}

void CMenuItem::SetHoverImage(Gdiplus::Image* pImage, CSize size)
{
    // Only the pointer is kept and the destructor does not delete it, so the image must outlive
    // its use here. Null removes the image together with its size.
    m_pHoverImage = pImage;
    m_sizeHoverImage = pImage != nullptr ? size : CSize();
    m_bCacheValid = FALSE;
}

void CMenuItem::SetArrowImage(Gdiplus::Image* pImage, CSize sizeFrame)
{
    // Borrowed in the same way as the hover image.
    m_pArrowImage = pImage;
    m_sizeArrowImage = pImage != nullptr ? sizeFrame : CSize();
    m_bCacheValid = FALSE;
}
