// CDuiMenu: construction, the "menu" XML and its attributes, rows and their layout, queued
// states, pictures, sub-menu elements, included files and opening.
#include "DuiMenu.h"

#include <algorithm>

#include "ButtonFace.h"
#include "DlgBase.h"
#include "DuiWindowServices.h"
#include "DuiDraw.h"
#include "DuiEvent.h"
#include "DuiLoadBudget.h"
#include "DuiSystem.h"
#include "DuiXmlDocument.h"
#include "DuiXmlNesting.h"
#include "MenuItem.h"

namespace {

// Grows by one for each control LayoutItems visits, so it shows how often rows are placed again.
// Three rows added one by one to an empty menu count 1 + 2 + 3 = 6; the same three placed by a
// single layout after loading count 3.
long long g_llRowsLaidOut = 0;  // the UI thread's

const wchar_t kMenuTag[] = L"menu";
const wchar_t kMenuRootElement[] = L"menu";
const wchar_t kItemElement[] = L"item";
// Separators use up no number: "item", separator, "item" gives the two rows the ids 100 and 101.
constexpr UINT kFirstItemID = 100;  // rows made from "item" elements count from here
// The separator line is a plain "rect" control, not a CMenuItem, so LayoutItems can tell it from
// other controls only by this id.
constexpr UINT kSeparatorLineID = 0xFFFFFFFF;
constexpr wchar_t kSeparatorLineColor[] = L"254,227,229,230";  // alpha, red, green, blue
constexpr int kDefaultMargin = 2;  // above the first and below the last row when none is set
constexpr int kSeparatorHeight = 4;
constexpr int kTitlePadding = 4;  // between the title's end and the menu's right edge

// Null for a null pointer and for a control of another class, so callers can walk m_vecControl,
// which mixes rows, separator lines and other controls, and test just the answer.
CMenuItem* AsMenuItem(CControlBase* pControl)
{
    return (pControl != nullptr && pControl->IsClass(CMenuItem::GetControlTag())) ? dynamic_cast<CMenuItem*>(pControl) : nullptr;
}

// Depth first below node: the first element whose "name" is strName.
// Searched no deeper than elements are ever loaded: a sub-menu below that is none.
DuiXmlNode FindNamedElement(DuiXmlNode node, const CString& strName, int nDepth = 1)
{
    // The children of the starting node count as depth 1. The bound also keeps the recursion from
    // using up the stack on a deeply nested file.
    if (nDepth > kDuiMaxXmlNesting) return DuiXmlNode();
    for (DuiXmlNode child = node.GetFirstChild(); child.IsValid(); child = child.GetNextSibling()) {
        if (child.GetName()[0] == L'\0') continue;
        // An element is tested before its own children, and its whole subtree before its next
        // sibling. When a name occurs twice, the first one in document order wins.
        if (strName == child.GetAttribute(L"name").GetValue()) return child;
        const DuiXmlNode found = FindNamedElement(child, strName, nDepth + 1);
        if (found.IsValid()) return found;
    }
    return DuiXmlNode();
}

}  // namespace

// The starting object counts too: a menu passed in is its own answer. The walk follows owners
// until one of them answers to the "menu" tag, and gives null when the chain ends first.
CDuiMenu* FindMenuAbove(CDuiObject* pObject)
{
    for (; pObject != nullptr; pObject = GetOwnerObject(pObject)) {
        if (pObject->IsClass(kMenuTag)) return dynamic_cast<CDuiMenu*>(pObject);
    }
    return nullptr;
}

// Makes no window. Font, size and style are only starting values, which the "font" and "fontwidth"
// attributes may replace before rows are made.
CDuiMenu::CDuiMenu(const CString& strFont, int nFontSize, int nFontStyle)
    : m_strFont(strFont), m_nFontSize(nFontSize), m_nFontStyle(nFontStyle)
{
}

CDuiMenu::~CDuiMenu()
{
    // While the object is still a whole menu: its rows and its opener are told.
    DestroyWindowBeforeDelete();
}

BOOL CDuiMenu::IsClass(LPCTSTR lpszTag) const { return IsSameTag(lpszTag, kMenuTag) || IsSameTag(lpszTag, IDuiPopupWindow::kTag); }

void CDuiMenu::DrawWindowEx(CDC&, CRect) {}

// ---- Attributes ---------------------------------------------------------------------------------

HRESULT CDuiMenu::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    // The base popup gets each attribute first, and the table below is tried only for names it
    // does not accept. An entry whose name the base already takes would therefore not be reached.
    const HRESULT hr = CDlgPopup::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr)) {
        // Stops LayoutItems from widening the menu for rows that came as controls of their own.
        // Rows made through AddMenuItem still widen it, because NewMenuItem calls WidenFor without
        // looking at this flag.
        if (strName == L"width") m_bWidthGiven = TRUE;
        return hr;
    }

    static const DuiAttributeEntry<CDuiMenu> kAttributes[] = {
        {L"title", &CDuiMenu::SetTitleAttribute},
        {L"font", &CDuiMenu::SetFontAttribute},
        {L"fontwidth", &CDuiMenu::SetFontWidthAttribute},
        {L"item-height", &CDuiMenu::SetItemHeightAttribute},
        {L"frame-width", &CDuiMenu::SetFrameWidthAttribute},
        {L"top-height", &CDuiMenu::SetTopHeightAttribute},
        {L"bottom-height", &CDuiMenu::SetBottomHeightAttribute},
        {L"left", &CDuiMenu::SetLeftAttribute},
        {L"sep-height", &CDuiMenu::SetSepHeightAttribute},
        {L"crrowhover", &CDuiMenu::SetRowHoverColorAttribute},
        {L"img-rowhover", &CDuiMenu::SetRowHoverImageAttribute},
        {L"img-popuparrow", &CDuiMenu::SetPopupArrowImageAttribute},
    };
    return ApplyAttributeTable(this, kAttributes, strName, strValue, bLoading);
}

HRESULT CDuiMenu::SetTitleAttribute(const CString& strValue, BOOL)
{
    m_strTitle = strValue;
    ParseDuiString(m_strTitle);
    return S_OK;
}

// The font is read when a row is made (NewMenuItem) and when a title is measured (MeasureTitle).
// Setting it later does not reach rows that already exist, so it has to be known before the "item"
// elements are loaded.
HRESULT CDuiMenu::SetFontAttribute(const CString& strValue, BOOL)
{
    m_strFont = strValue;
    ParseDuiString(m_strFont);
    return S_OK;
}

// Despite its name, the attribute sets the font size, which is used both for measuring titles and
// for the rows' own font.
HRESULT CDuiMenu::SetFontWidthAttribute(const CString& strValue, BOOL)
{
    m_nFontSize = DuiStrToInt(strValue);
    return S_OK;
}

// Only stored here; rows take the new height at the next LayoutItems. The frame width, top and
// bottom height and left column work the same way.
HRESULT CDuiMenu::SetItemHeightAttribute(const CString& strValue, BOOL)
{
    m_nItemHeight = DuiStrToInt(strValue);
    return S_OK;
}

HRESULT CDuiMenu::SetFrameWidthAttribute(const CString& strValue, BOOL)
{
    m_nFrameWidth = DuiStrToInt(strValue);
    return S_OK;
}

// An explicit 0 cannot ask for no margin: LayoutItems reads 0 as "not set" and uses
// kDefaultMargin. The bottom height follows the same rule.
HRESULT CDuiMenu::SetTopHeightAttribute(const CString& strValue, BOOL)
{
    m_nTopHeight = DuiStrToInt(strValue);
    return S_OK;
}

HRESULT CDuiMenu::SetBottomHeightAttribute(const CString& strValue, BOOL)
{
    m_nBottomHeight = DuiStrToInt(strValue);
    return S_OK;
}

HRESULT CDuiMenu::SetLeftAttribute(const CString& strValue, BOOL)
{
    m_nLeft = DuiStrToInt(strValue);
    return S_OK;
}

HRESULT CDuiMenu::SetSepHeightAttribute(const CString& strValue, BOOL)
{
    m_nSepHeight = DuiStrToInt(strValue);
    return S_OK;
}

// Shows only while the menu has no hover picture, since ApplyRowLooks prefers the picture.
HRESULT CDuiMenu::SetRowHoverColorAttribute(const CString& strValue, BOOL)
{
    m_clrRowHover = ParseColorAttribute(strValue);
    return S_OK;
}

HRESULT CDuiMenu::SetRowHoverImageAttribute(const CString& strValue, BOOL bLoading)
{
    return LoadImageAttribute(strValue, bLoading, &CDuiMenu::SetRowHoverImageFile, &CDuiMenu::SetRowHoverImage);
}

HRESULT CDuiMenu::SetPopupArrowImageAttribute(const CString& strValue, BOOL bLoading)
{
    return LoadImageAttribute(strValue, bLoading, &CDuiMenu::SetPopupArrowImageFile, &CDuiMenu::SetPopupArrowImage);
}

// Shared by both picture attributes, which differ only in the two setters they pass in: one for a
// picture file, one for a resource id with its type. An empty value, a name that resolves to
// nothing and a picture that does not load all give E_FAIL, and the current picture stays.
HRESULT CDuiMenu::LoadImageAttribute(const CString& strValue, BOOL bLoading,
                                     BOOL (CDuiMenu::*pfnFile)(const CString&),
                                     BOOL (CDuiMenu::*pfnResource)(UINT, const CString&))
{
    if (strValue.IsEmpty()) return E_FAIL;
    const CString strImage = ResolveSkinImageName(strValue);
    if (strImage.IsEmpty()) return E_FAIL;
    const BOOL bLoaded = LoadImageValueWith(
        strImage, [&](const CString& strFile) { return (this->*pfnFile)(strFile); },
        [&](UINT nID, LPCTSTR lpszType) { return (this->*pfnResource)(nID, lpszType); });
    return bLoaded ? LoadingResult(bLoading) : E_FAIL;
}

// ---- Pictures -----------------------------------------------------------------------------------

BOOL CDuiMenu::AcceptImage(DuiSharedImage pNewImage, DuiSharedImage& pTarget, CSize& size)
{
    // A failed load keeps the picture the menu had.
    if (pNewImage == nullptr) return FALSE;
    // The size has to be read before the next line, which moves the picture out of pNewImage and
    // leaves nothing to ask.
    size = CSize(static_cast<int>(pNewImage->GetWidth()), static_cast<int>(pNewImage->GetHeight()));
    pTarget = std::move(pNewImage);
    // Rows point at the menu's pictures: they must never keep the old one.
    ApplyRowLooksToAll();
    return TRUE;
}

// The hover picture is a single frame, so the full size stored by AcceptImage is already right,
// unlike that of the arrow.
BOOL CDuiMenu::SetRowHoverImage(UINT nResourceID, const CString& strType)
{
    return AcceptImage(LoadSkinImageResource(nResourceID, strType, m_bImageUseECM), m_pRowHoverImage, m_sizeRowHoverImage);
}

BOOL CDuiMenu::SetRowHoverImageFile(const CString& strFileName)
{
    return AcceptImage(LoadSharedSkinImageFile(strFileName, FALSE), m_pRowHoverImage, m_sizeRowHoverImage);
}

BOOL CDuiMenu::SetPopupArrowImage(UINT nResourceID, const CString& strType)
{
    if (!AcceptImage(LoadSkinImageResource(nResourceID, strType, m_bImageUseECM), m_pPopupArrowImage, m_sizePopupArrowImage)) return FALSE;
    // AcceptImage stored the whole picture's size and handed that to the rows, so after halving it
    // the rows must be told again. A picture of 32 x 16 becomes a frame of 16 x 16.
    m_sizePopupArrowImage.cx /= 2;  // two frames: normal, hover
    ApplyRowLooksToAll();
    return TRUE;
}

BOOL CDuiMenu::SetPopupArrowImageFile(const CString& strFileName)
{
    if (!AcceptImage(LoadSharedSkinImageFile(strFileName, FALSE), m_pPopupArrowImage, m_sizePopupArrowImage)) return FALSE;
    m_sizePopupArrowImage.cx /= 2;
    ApplyRowLooksToAll();
    return TRUE;
}

// ---- Loading ------------------------------------------------------------------------------------

BOOL CDuiMenu::LoadXmlFile(const CString& strFileName, HWND hOwner, int x, int y, UINT uMessageID,
                           const CString& strSubMenu)
{
    // Owner, point and message are stored before anything is parsed, because LoadXmlNode takes no
    // such arguments and reads them from the members when it creates the window.
    m_hOwnerWnd = hOwner;
    m_ptMenu = CPoint(x, y);
    m_uMessageID = uMessageID;
    DuiXmlDocument xmlDoc;
    if (!DuiSystem::HasInstance() || !DuiSystem::GetInstance()->LoadXmlFile(xmlDoc, strFileName)) return FALSE;
    // IncludeMenuXml compares against this name to refuse a file that includes itself, so it must
    // be set before any element is loaded.
    m_strXmlFile = strFileName;
    const DuiXmlNode node = DuiSystem::GetRootElement(xmlDoc, kMenuRootElement);
    if (!node.IsValid()) return FALSE;
    // Must live until the load returns: LoadItemRows and NewSeparatorLine ask the budget through
    // static calls and are not handed this object.
    const CDuiLoadBudget budget(xmlDoc.GetSourceName());
    if (strSubMenu.IsEmpty()) return LoadXmlNode(node, TRUE);
    // The menu element's attributes are the looks of every menu of the file.
    LoadXmlNode(node, FALSE);
    return LoadSubMenuNode(node, strSubMenu);
}

// Runs in two ways. Without sub-controls it stops after the base has read the element, so no
// window is made; LoadXmlFile uses this to take the looks of the root before loading a named
// sub-menu. With sub-controls it goes on to the window, the rows and the layout.
BOOL CDuiMenu::LoadXmlNode(DuiXmlNode node, BOOL bLoadSubControls)
{
    // A provisional rectangle, so that the menu has one while the base loads its children.
    // LayoutItems replaces it once the real size is known.
    CDuiObject::SetRect(CRect(0, 0, m_nMenuWidth, m_nItemHeight));
    if (!CDlgPopup::LoadXmlNode(node, bLoadSubControls)) return FALSE;
    if (!bLoadSubControls) return TRUE;
    // A menu without a "width" keeps its default width, which its rows widen.
    if (m_nWidth > 0) m_nMenuWidth = m_nWidth;
    // The window comes before the rows because NewMenuItem and NewSeparatorLine pass m_hWnd to the
    // controls they make.
    if (!Create(m_hOwnerWnd, m_ptMenu.x, m_ptMenu.y, m_uMessageID)) return FALSE;
    LoadItemRows(node);
    LayoutItems();
    m_bInit = TRUE;
    return TRUE;
}

// The height is not known yet, so the window starts as a square of the menu's width: 113 wide at
// (10, 20) gives (10, 20, 123, 133). LayoutItems sets the real height later.
BOOL CDuiMenu::Create(HWND hOwner, int x, int y, UINT uMessageID)
{
    return CDlgPopup::Create(hOwner, CRect(x, y, x + m_nMenuWidth, y + m_nMenuWidth), uMessageID);
}

void CDuiMenu::LoadItemRows(DuiXmlNode node)
{
    UINT uNextID = kFirstItemID;
    // Rows and separators are elements of the load like any control, and the menu is laid out
    // once they are all in, not once per row.
    m_bLoadingRows = TRUE;
    for (DuiXmlNode child = node.GetChild(kItemElement); child.IsValid() && !CDuiLoadBudget::IsSpent();
         child = child.GetNextSiblingNamed(kItemElement)) {
        if (CString(child.GetAttribute(L"type").GetValue()) == L"separator") {
            AddSeparator(-1);
            continue;
        }
        // A spent budget ends the list but not the load: the rows made so far stay and are laid
        // out.
        if (!CDuiLoadBudget::ChargeElement()) break;
        CString strTitle = child.GetAttribute(L"title").GetValue();
        CDuiLoadBudget::KeepText(strTitle);
        const CString strImage = child.GetAttribute(L"image").GetValue();
        const UINT uID = uNextID++;
        // A dot marks a file name, anything else is read as a resource number: "open.png" is
        // loaded as a file, "120" as resource 120. An empty value becomes -1, no icon.
        if (strImage.Find(L'.') >= 0) {
            AddMenuItem(strTitle, uID, strImage);
        } else {
            AddMenuItem(strTitle, uID, strImage.IsEmpty() ? -1 : DuiStrToInt(strImage));
        }
        // The row keeps its number; a name lets states and handlers find it.
        const CString strName = child.GetAttribute(L"name").GetValue();
        if (!strName.IsEmpty()) {
            // AddMenuItem answers the number of controls, not the row, so the row is looked up by
            // the id it was just given.
            if (CControlBase* pRow = GetControlById(uID)) pRow->SetName(strName);
        }
    }
    // Every way out of the loop passes here. If the flag stayed set, rows added later from code
    // would not be laid out.
    m_bLoadingRows = FALSE;
}

// FALSE both when no element has the name and when the element does not load.
BOOL CDuiMenu::LoadSubMenuNode(DuiXmlNode node, const CString& strName)
{
    const DuiXmlNode element = FindNamedElement(node, strName);
    return element.IsValid() && LoadXmlNode(element, TRUE);
}

void CDuiMenu::IncludeMenuXml(const CString& strFileName, const CString& strSubMenu)
{
    // A file that includes itself, directly or through others, in any spelling, would never end.
    const CString strKey = DuiSystem::FileNameKey(strFileName);
    // Two checks are needed because the menu's own file is not in m_vecIncluding. If A includes B
    // and B includes A, the first check stops it; if B includes C and C includes B, the second
    // finds B in the list.
    if (strKey == DuiSystem::FileNameKey(m_strXmlFile) ||
        std::find(m_vecIncluding.begin(), m_vecIncluding.end(), strKey) != m_vecIncluding.end()) {
        DuiSystem::WriteLog(DuiSystem::LOG_LEVEL_ERROR, L"CDuiMenu::IncludeMenuXml %s skipped, already included",
                            strFileName.GetString());
        return;
    }
    DuiXmlDocument xmlDoc;
    if (!DuiSystem::HasInstance() || !DuiSystem::GetInstance()->LoadXmlFile(xmlDoc, strFileName)) return;
    const DuiXmlNode node = DuiSystem::GetRootElement(xmlDoc, kMenuRootElement);
    if (!node.IsValid()) return;
    const CDuiLoadBudget budget(strFileName);
    if (!budget.IsAllowed()) return;
    // Listed only while its elements load. Since it is taken off afterwards, the same file may be
    // included again later by a sibling element. No return may be added between the push and the
    // pop, or the file would stay blocked.
    m_vecIncluding.push_back(strKey);
    if (strSubMenu.IsEmpty()) {
        // Only the children of the root are taken over here; its attributes are not read, so this
        // menu keeps its own looks.
        LoadMenuChildren(node, strFileName);
    } else {
        CDlgPopup::LoadXmlNode(node, FALSE);
        LoadSubMenuNode(node, strSubMenu);
    }
    m_vecIncluding.pop_back();
}

BOOL CDuiMenu::LoadMenuChildren(DuiXmlNode node, const CString& strFileName)
{
    const CDuiXmlNesting nesting(node, this);
    if (!nesting.IsAllowed()) return FALSE;
    for (DuiXmlNode child = node.GetFirstChild(); child.IsValid(); child = child.GetNextSibling()) {
        if (child.GetName()[0] == L'\0') continue;
        CControlBase* pControl = CreateControl(child.GetName());
        if (pControl == nullptr) continue;
        // Until AddControl takes it, the new control belongs to this loop and must be deleted here
        // on failure. One bad element costs only itself; the rest are still loaded.
        if (!pControl->LoadXmlNode(child, TRUE)) {
            delete pControl;
            continue;
        }
        AddControl(pControl);
        // Its sub-menu is an element of that file.
        if (CMenuItem* pItem = AsMenuItem(pControl)) pItem->SetSubMenuFile(strFileName);
    }
    return TRUE;
}

// ---- Opening ------------------------------------------------------------------------------------

BOOL CDuiMenu::Popup(HWND hOwner, CPoint ptScreen, const CString& strXml, CDuiObject* pOpener,
                     const std::function<CPoint(const CRect&)>& place)
{
    // Not while it is being built: showing it may take the activation from its own owner.
    SetAutoClose(FALSE);
    // Set before loading so the tree above the menu can be reached while it is built, and because
    // RegisterWithOpener later finds the opener through m_pParentObject. A failed load takes it
    // back.
    SetParentObject(pOpener);
    if (!LoadXmlFile(strXml, hOwner, ptScreen.x, ptScreen.y, WM_DUI_MENU_CLOSED, L"")) {
        SetParentObject(nullptr);
        return FALSE;
    }
    // Read only after the load, when LayoutItems has given the window its final size: a place
    // function that shifts by the menu's width or height depends on it.
    CRect rcWindow;
    GetWindowRect(&rcWindow);
    if (place) {
        rcWindow.MoveToXY(place(rcWindow));
        // Only the position changes; SWP_NOSIZE makes the two zeros for the size ignored.
        SetWindowPos(nullptr, rcWindow.left, rcWindow.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Before the window is shown, so the opener already knows the menu by the time it can take
    // input.
    RegisterWithOpener(rcWindow);
    ShowWindow(SW_SHOW);
    SetAutoClose(TRUE);
    return TRUE;
}

BOOL CDuiMenu::Popup(const DuiMenuRequest& request)
{
    const BOOL bShiftLeft = request.bShiftLeft, bShiftUp = request.bShiftUp;
    return Popup(request.hOwnerWnd, request.ptScreen, request.strMenu, request.pOwner,
                 [bShiftLeft, bShiftUp](const CRect& rcMenu) { return ShiftedCorner(rcMenu, bShiftLeft, bShiftUp); });
}

// For a menu of 120 x 200 at (500, 400), shifting both ways gives (380, 200), so its bottom right
// corner lands on the point where it would have opened.
CPoint CDuiMenu::ShiftedCorner(const CRect& rcMenu, BOOL bShiftLeft, BOOL bShiftUp)
{
    CPoint point = rcMenu.TopLeft();
    if (bShiftLeft) point.x -= rcMenu.Width();
    if (bShiftUp) point.y -= rcMenu.Height();
    return point;
}

void CDuiMenu::RegisterWithOpener(const CRect& rcWindow)
{
    // An opener control keeps the menu as its popup, so that it closes the menu (and the menu
    // stops reporting to it) when it goes. The control wants its own client coordinates.
    CControlBase* pOpener = AsControl(m_pParentObject);
    // An opener that is not a control has no popup to keep, so the menu then opens unregistered.
    if (pOpener == nullptr) return;
    CPoint ptClient = rcWindow.TopLeft();
    ::ScreenToClient(pOpener->GetHWND(), &ptClient);
    pOpener->OpenPopup(this, CRect(ptClient, rcWindow.Size()), m_uMessageID, FALSE);
}

// ---- Rows ---------------------------------------------------------------------------------------

int CDuiMenu::MeasureTitle(const CString& strTitle) const
{
    // Measured in the font the rows draw with, including its fallback for a face the system lacks.
    const std::unique_ptr<Gdiplus::Font> pFont =
        DuiButtonFace::CreateTitleFont(DuiSystem::GetDefaultFont(m_strFont), m_nFontSize, m_nFontStyle);
    Gdiplus::StringFormat format;
    DuiButtonFace::InitTitleFormat(format);
    // No menu is wider than a dialog may be: what lies past that never shows, and measuring it
    // is work for nothing.
    const int nFitting = DuiButtonFace::FittingLength(*pFont, format, strTitle, kDuiMaxDialogSize);
    // Only the width is used. A title is cut for measuring alone; the row still gets the full
    // text.
    return GetTextBounds(*pFont, &format, nFitting < strTitle.GetLength() ? strTitle.Left(nFitting) : strTitle).cx;
}

// The menu only grows here. With the defaults, 113 - 30 - 4 leaves 79 pixels for text: a title of
// 79 changes nothing, one of 100 makes the menu 30 + 4 + 100 = 134 wide.
void CDuiMenu::WidenFor(const CString& strTitle)
{
    if (strTitle.IsEmpty()) return;
    const int nTextWidth = MeasureTitle(strTitle);
    if (m_nMenuWidth - m_nLeft - kTitlePadding < nTextWidth) m_nMenuWidth = m_nLeft + kTitlePadding + nTextWidth;
}

CMenuItem* CDuiMenu::NewMenuItem(const CString& strTitle, UINT uID, BOOL bSelect)
{
    WidenFor(strTitle);
    // The rectangle is left empty because LayoutItems places the row once it has been inserted.
    auto* pItem = new CMenuItem(m_hWnd, this, uID, CRect(), strTitle, m_nLeft, bSelect, TRUE, FALSE);
    pItem->SetFont(m_strFont, m_nFontSize, m_nFontStyle);
    return pItem;
}

int CDuiMenu::AddMenuItem(const CString& strTitle, UINT uID, int nIconID, BOOL bSelect, int nIndex)
{
    CMenuItem* pItem = NewMenuItem(strTitle, uID, bSelect);
    if (nIconID != -1) pItem->SetImageFromResource(static_cast<UINT>(nIconID), L"PNG");
    return InsertRow(pItem, nIndex);
}

int CDuiMenu::AddMenuItem(const CString& strTitle, UINT uID, const CString& strIconFile, BOOL bSelect, int nIndex)
{
    CMenuItem* pItem = NewMenuItem(strTitle, uID, bSelect);
    if (!strIconFile.IsEmpty()) pItem->SetImage(strIconFile);
    return InsertRow(pItem, nIndex);
}

// The answer is the number of controls in either case, so a separator that could not be made shows
// as an unchanged count.
int CDuiMenu::AddSeparator(int nIndex)
{
    CControlBase* pLine = NewSeparatorLine();
    return pLine != nullptr ? InsertRow(pLine, nIndex) : static_cast<int>(m_vecControl.size());
}

// A filled "rect" from the factory, known by its id: the controls sit above the menus.
CControlBase* CDuiMenu::NewSeparatorLine()
{
    CControlBase* pLine = CDuiWindowServices::Get()->CreateControlByTag(L"rect", m_hWnd, this);
    // The factory may also answer null because the load budget is spent. That case is told apart
    // so the log does not blame a missing "rect" control.
    if (pLine == nullptr && CDuiLoadBudget::IsSpent()) return nullptr;  // its line is the budget's
    if (pLine == nullptr) {
        DuiSystem::WriteLog(DuiSystem::LOG_LEVEL_ERROR,
                            L"CDuiMenu: no \"rect\" control from the factory; separator left out");
        return nullptr;
    }
    pLine->SetID(kSeparatorLineID);
    pLine->SetAttribute(L"color", kSeparatorLineColor, TRUE);
    pLine->SetAttribute(L"response", L"0", TRUE);
    pLine->EnableDuiMsg(L"keydown");  // as a part made in code reports its keys
    return pLine;
}

// Outside loading, each insert lays out the whole menu again, so adding many rows one by one costs
// more with each row.
int CDuiMenu::InsertRow(CControlBase* pRow, int nIndex)
{
    InsertControl(pRow, nIndex);
    if (!m_bLoadingRows) LayoutItems();
    return static_cast<int>(m_vecControl.size());
}

// Rows hold plain pointers to pictures the menu owns, so this must run again whenever a picture or
// its size changes.
void CDuiMenu::ApplyRowLooks(CMenuItem* pItem) const
{
    pItem->SetLeft(m_nLeft);
    if (m_pRowHoverImage) {
        pItem->SetHoverImage(m_pRowHoverImage.get(), m_sizeRowHoverImage);
    } else {
        // The old pointer is cleared explicitly, so that a row falls back to the colour.
        pItem->SetHoverImage(nullptr, CSize());
        pItem->SetHoverColor(m_clrRowHover);
    }
    pItem->SetArrowImage(m_pPopupArrowImage.get(), m_sizePopupArrowImage);
}

// Does not move anything, so it can run without a layout; with no rows yet it does nothing, and
// they get their looks from LayoutItems.
void CDuiMenu::ApplyRowLooksToAll()
{
    for (CControlBase* pControl : m_vecControl) {
        CMenuItem* pItem = AsMenuItem(pControl);
        if (pItem != nullptr && !pItem->IsSeparator()) ApplyRowLooks(pItem);
    }
}

// Hidden rows are left out, so a long title that is not shown does not widen the menu.
void CDuiMenu::WidenForFactoryRows()
{
    for (CControlBase* pControl : m_vecControl) {
        CMenuItem* pItem = AsMenuItem(pControl);
        if (pItem != nullptr && !pItem->IsSeparator() && pItem->IsControlVisible()) WidenFor(pItem->GetTitle());
    }
}

void CDuiMenu::LayoutItems()
{
    // Rows from the XML carry their own titles; without a "width" the menu fits them too.
    if (!m_bWidthGiven) WidenForFactoryRows();
    // With the defaults, a row, a separator line and a row in a menu 113 wide go like this: y
    // starts at 2, the first row is (2, 2, 111, 32), the line (34, 33, 104, 34), the second row
    // starts at 36 and ends at 66, and the height is 68.
    int y = m_nTopHeight != 0 ? m_nTopHeight : kDefaultMargin;
    std::vector<CControlBase*> vecOthers;
    for (size_t i = 0; i < m_vecControl.size(); ++i) {
        CControlBase* pControl = m_vecControl[i];
        ++g_llRowsLaidOut;
        if (CMenuItem* pItem = AsMenuItem(pControl)) {
            pItem->SetFrameWidth(m_nFrameWidth);
            if (!pItem->IsControlVisible()) {
                // An empty rectangle takes no height, so the rows below move up, and GetMenuItemAt
                // cannot hit the hidden row.
                SetControlRect(pItem, CRect(0, 0, 0, 0));
            } else if (pItem->IsSeparator()) {
                SetControlRect(pItem, CRect(m_nLeft + 1, y + 1, m_nMenuWidth - 1, y + 2));
                y += kSeparatorHeight;
            } else {
                SetControlRect(pItem, CRect(2, y, m_nMenuWidth - 2, y + m_nItemHeight));
                y += m_nItemHeight;
                ApplyRowLooks(pItem);
            }
        } else if (pControl->GetID() == kSeparatorLineID) {
            SetControlRect(pControl, CRect(m_nLeft + 4, y + 1, m_nMenuWidth - 9, y + 2));
            y += kSeparatorHeight;
        } else {
            // Held back because their position strings need the menu's final rectangle, which is
            // known only after all rows are stacked.
            vecOthers.push_back(pControl);
        }
    }
    int nHeight = y + (m_nBottomHeight != 0 ? m_nBottomHeight : kDefaultMargin);
    // Applied before the size is copied to the members, the window and the object's rectangle, so
    // that all three agree.
    HoldToDialogSize(m_nMenuWidth, nHeight);
    m_nWidth = m_nMenuWidth;
    m_nHeight = nHeight;
    // Rows may be added before there is a window; the layout is then still worked out and stored.
    if (m_hWnd != nullptr)
        SetWindowPos(nullptr, 0, 0, m_nMenuWidth, nHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    CDuiObject::SetRect(CRect(0, 0, m_nMenuWidth, nHeight));
    // Other controls are placed by their own position strings in the new rectangle.
    for (CControlBase* pControl : vecOthers) pControl->SetPosAttribute(pControl->GetPosString(), FALSE);
    InvalidateChanged(nullptr);
}

long long CDuiMenu::GetRowsLaidOut() { return g_llRowsLaidOut; }

CMenuItem* CDuiMenu::GetHoverMenuItem() const
{
    for (CControlBase* pControl : m_vecControl) {
        CMenuItem* pItem = AsMenuItem(pControl);
        if (pItem != nullptr && pItem->IsHover()) return pItem;
    }
    return nullptr;
}

// Takes any row under the point, disabled ones and separator items included, so a caller that
// wants only rows that can be chosen must test that itself.
CMenuItem* CDuiMenu::GetMenuItemAt(CPoint point) const
{
    for (CControlBase* pControl : m_vecControl) {
        CMenuItem* pItem = AsMenuItem(pControl);
        if (pItem != nullptr && pItem->GetRect().PtInRect(point)) return pItem;
    }
    return nullptr;
}

// The order is that of m_vecControl, which is also the order LayoutItems stacks the rows in, so
// stepping through the list moves up or down on screen.
std::vector<CMenuItem*> CDuiMenu::NavigableRows() const
{
    std::vector<CMenuItem*> vecRows;
    for (CControlBase* pControl : m_vecControl) {
        CMenuItem* pItem = AsMenuItem(pControl);
        if (pItem != nullptr && !pItem->IsSeparator() && pItem->IsControlVisible() && !pItem->GetDisable())
            vecRows.push_back(pItem);
    }
    return vecRows;
}

// ---- Queued states ------------------------------------------------------------------------------

void CDuiMenu::SetItemTitle(const CString& strName, const CString& strTitle)
{
    // Each setter queues a record of its own, with the other fields at the values InitPopup
    // ignores. Records for one name add up and are applied in order, so the last title queued
    // wins.
    m_vecItemState.push_back({strName, strTitle, TRUE, FALSE, -1});
}

void CDuiMenu::SetItemVisible(const CString& strName, BOOL bVisible)
{
    // Queuing TRUE has no effect and does not take back an earlier FALSE for the same name: the
    // control still ends up hidden.
    m_vecItemState.push_back({strName, CString(), bVisible, FALSE, -1});
}

void CDuiMenu::SetItemDisable(const CString& strName, BOOL bDisable)
{
    m_vecItemState.push_back({strName, CString(), TRUE, bDisable, -1});
}

void CDuiMenu::SetItemCheck(const CString& strName, int nCheck)
{
    // 0 clears the check and other values set it, except -1, which leaves it as it is.
    m_vecItemState.push_back({strName, CString(), TRUE, FALSE, nCheck});
}

void CDuiMenu::AddItemStates(const std::vector<MenuItemState>& vecStates)
{
    m_vecItemState.insert(m_vecItemState.end(), vecStates.begin(), vecStates.end());
}

// The list is kept after it has been applied, so GetItemStates can still hand it on to sub-menus.
void CDuiMenu::InitPopup(CRect)
{
    if (m_vecItemState.empty()) return;
    for (const MenuItemState& state : m_vecItemState) {
        // A state whose name matches no control of this menu is passed over; it may be meant for a
        // sub-menu.
        CControlBase* pControl = GetControl(state.strName);
        if (pControl == nullptr) continue;
        // An empty title means "leave it", so a state cannot blank a title.
        if (!state.strTitle.IsEmpty()) {
            if (auto* pFontControl = dynamic_cast<CControlBaseFont*>(pControl)) pFontControl->SetTitle(state.strTitle);
        }
        // A state never shows or enables a control.
        if (!state.bVisible) pControl->SetVisible(FALSE);
        if (state.bDisable) pControl->SetDisable(TRUE);
        if (state.nCheck != -1) {
            if (CMenuItem* pItem = AsMenuItem(pControl)) pItem->SetCheck(state.nCheck != 0);
        }
    }
    // Needed because new titles may widen the menu and hidden rows must give up their height.
    LayoutItems();
}
