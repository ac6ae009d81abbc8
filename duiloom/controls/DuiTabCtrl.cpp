// CDuiTabCtrl: construction, attributes, "tab" elements and their pages, tab operations and the
// layout of the strip.
#include "DuiTabCtrl.h"

#include <algorithm>
#include <new>

#include "DuiDraw.h"
#include "DuiLoadBudget.h"
#include "DuiPanel.h"
#include "DuiSystem.h"
#include "DuiWindowServices.h"
#include "DuiXmlNesting.h"
#include "IDuiDialogWindow.h"
#include "IDuiPopupWindow.h"

namespace {

// Doubles as the name of the root element that LoadTabsFromXml looks for in a separate tab file,
// so changing it affects skins as well as the factory.
const wchar_t kTabCtrlTag[] = L"tabctrl";
const wchar_t kTabElement[] = L"tab";
// White with an alpha of 0xE1, which is 225 of 255, so text is slightly see-through.
constexpr Gdiplus::ARGB kDefaultTextArgb = 0xE1FFFFFF;
// Serves both the control's shared picture and a tab's own picture when its frame count is missing
// or below 1.
constexpr int kDefaultImageCount = 3;
// Where a tab button sits without "tabbtnpos": this far from the box's right edge and top.
constexpr int kTabButtonMargin = 3;
constexpr int kTabButtonTop = 6;

// The loaders below treat an empty result as an attribute that was not given.
CString AttributeOf(const DuiXmlNode& node, LPCWSTR lpszName) { return node.GetAttribute(lpszName).GetValue(); }

// The comparison is exact and case-sensitive, so "True" or "yes" counts as false. An empty value
// is false too, which is why LoadTabNode tests for emptiness before it asks about visibility.
BOOL IsTrueWord(const CString& strValue) { return (strValue == L"1" || strValue == L"true") ? TRUE : FALSE; }

}  // namespace

// ---- Construction ------------------------------------------------------------------------------

CDuiTabCtrl::CDuiTabCtrl(HWND hWnd, CDuiObject* pParent) : CControlBaseFont(hWnd, pParent) { InitTabDefaults(); }

CDuiTabCtrl::CDuiTabCtrl(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, CString strTitle,
                         BOOL bIsVisible, BOOL bIsDisable)
    : CControlBaseFont(hWnd, pParent, uControlID, rc, strTitle, bIsVisible, bIsDisable, TRUE, L"", 12, 0)
{
    InitTabDefaults();
}

// The tabs only borrow their page pointers, so nothing is deleted here.
CDuiTabCtrl::~CDuiTabCtrl()
{
    for (TabItem& item : m_vecItem) {
        item.pImage.reset();
        item.pPage = nullptr;  // the font base deletes the pages with the other children
    }
}

void CDuiTabCtrl::InitTabDefaults()
{
    m_clrText = Gdiplus::Color(kDefaultTextArgb);
    m_clrTextHover = Gdiplus::Color(0);
    m_clrTextPush = Gdiplus::Color(0);
    m_uAlignment = DUI_HALIGN_CENTER;
    m_uVAlignment = DUI_VALIGN_MIDDLE;
    m_nImagePicCount = kDefaultImageCount;
}

LPCTSTR CDuiTabCtrl::GetControlTag() { return kTabCtrlTag; }

// Returns null both for a foreign tag and when the allocation fails, because the nothrow form of
// new is used.
CControlBase* CDuiTabCtrl::CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    return IsSameTag(lpszTag, kTabCtrlTag) ? new (std::nothrow) CDuiTabCtrl(hWnd, pParent) : nullptr;
}

BOOL CDuiTabCtrl::IsClass(LPCTSTR lpszTag) const { return IsSameTag(lpszTag, kTabCtrlTag); }

LPCTSTR CDuiTabCtrl::GetClassTag() const { return kTabCtrlTag; }

LPCTSTR CDuiTabCtrl::GetBaseClassTag() const { return nullptr; }

// Makes the page of a tab. The window services are asked first, and a plain panel factory is the
// fallback while no factory records exist.
CControlBase* CDuiTabCtrl::CreateControl(LPCTSTR lpszTag)
{
    HWND hOwner = nullptr;
    // FindOwnerWindow can succeed and still hand back a null handle. Creation goes on in that
    // case; only the lack of a host above the control stops it here.
    if (lpszTag == nullptr || !FindOwnerWindow(hOwner)) return nullptr;
    if (CControlBase* pControl = CDuiWindowServices::Get()->CreateControlByTag(lpszTag, hOwner, this)) return pControl;
    // Until the framework has factory records, pages are made as a panel makes its children.
    DuiSystem* pSystem = LiveFramework();
    // Once records are registered, a failed creation is final, and the tab will have no page. The
    // fallback is reached only without a live framework or with an empty list.
    if (pSystem != nullptr && !pSystem->GetControlFactoryList()->empty()) return nullptr;
    return CDuiPanel::CreateControl(lpszTag, hOwner, this);
}

// Uses the control's own handle if it has one, otherwise climbs the parent chain to the nearest
// dialog or popup. The result says whether a host was found, not whether its window exists yet, so
// hWnd may be null on TRUE.
BOOL CDuiTabCtrl::FindOwnerWindow(HWND& hWnd) const
{
    hWnd = m_hWnd;
    if (hWnd != nullptr) return TRUE;
    for (CDuiObject* pObject = m_pParent; pObject != nullptr;) {
        if (pObject->IsClass(IDuiDialogWindow::kTag)) {
            auto* pWindow = dynamic_cast<IDuiDialogWindow*>(pObject);
            hWnd = pWindow != nullptr ? pWindow->GetDialogHWnd() : nullptr;
            return TRUE;
        }
        if (pObject->IsClass(IDuiPopupWindow::kTag)) {
            auto* pPopup = dynamic_cast<IDuiPopupWindow*>(pObject);
            hWnd = pPopup != nullptr ? pPopup->GetPopupHWnd() : nullptr;
            return TRUE;
        }
        CControlBase* pControl = AsControl(pObject);
        // An object that is neither a host nor a control has no parent to follow, so the climb
        // ends and the search fails.
        pObject = pControl != nullptr ? pControl->GetParent() : nullptr;
    }
    return FALSE;
}

// ---- Attributes --------------------------------------------------------------------------------

HRESULT CDuiTabCtrl::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    m_bCacheValid = FALSE;  // colours, pictures and sizes all go into the rendered strip
    const HRESULT hr = CControlBaseFont::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr)) return hr;

    static const DuiAttributeEntry<CDuiTabCtrl> kAttributes[] = {
        {L"tab-type", &CDuiTabCtrl::SetTabTypeAttribute},
        {L"img-sep", &CDuiTabCtrl::SetSepImageAttribute},
        {L"img-hover", &CDuiTabCtrl::SetHoverImageAttribute},
        {L"img-tabbtn", &CDuiTabCtrl::SetTabBtnImageAttribute},
        {L"tabbtnpos", &CDuiTabCtrl::SetTabBtnPos},
        {L"crtext", &CDuiTabCtrl::SetTextColorAttribute},
        {L"crhover", &CDuiTabCtrl::SetHoverColorAttribute},
        {L"crpush", &CDuiTabCtrl::SetPushColorAttribute},
        {L"tabimg-mode", &CDuiTabCtrl::SetImageModeAttribute},
    };
    const HRESULT hrOwn = ApplyAttributeTable(this, kAttributes, strName, strValue, bLoading);
    // The integer table is consulted only after E_FAIL. It shares no name with the handler table,
    // so a value that a handler rejected, such as an unknown tab type, still ends as E_FAIL.
    if (hrOwn != E_FAIL || !SetIntegerAttribute(strName, strValue)) return hrOwn;
    return S_FALSE;
}

// Finds the field by its attribute name and stores the parsed number without a range check, except
// for the step count. FALSE means the name is not in the table.
BOOL CDuiTabCtrl::SetIntegerAttribute(const CString& strName, const CString& strValue)
{
    struct IntegerEntry {
        LPCTSTR lpszName;
        int CDuiTabCtrl::*pField;
    };
    // The item sizes go to the "Attr" fields, which keep what the skin asked for. The working
    // sizes m_nTabItemWidth and m_nTabItemHeight are derived from them by ApplyHoverImageDefaults,
    // SetItemWidth and SetItemHeight, and can differ.
    static const IntegerEntry kIntegers[] = {
        {L"item-width", &CDuiTabCtrl::m_nTabItemWidthAttr},
        {L"item-width-min", &CDuiTabCtrl::m_nTabItemMinWidth},
        {L"item-height", &CDuiTabCtrl::m_nTabItemHeightAttr},
        {L"item-height-min", &CDuiTabCtrl::m_nTabItemMinHeight},
        {L"tab-height", &CDuiTabCtrl::m_nTabCtrlHeight},
        {L"tab-width", &CDuiTabCtrl::m_nTabCtrlWidth},
        {L"tab-left-pading", &CDuiTabCtrl::m_nLeftPading},
        {L"tab-right-pading", &CDuiTabCtrl::m_nRightPading},
        {L"tab-top-pading", &CDuiTabCtrl::m_nTopPading},
        {L"tab-bottom-pading", &CDuiTabCtrl::m_nBottomPading},
        {L"animate", &CDuiTabCtrl::m_nAnimate},
        {L"animate-count", &CDuiTabCtrl::m_nAnimateCount},
        {L"width-lt", &CDuiTabCtrl::m_nWLT},
        {L"height-lt", &CDuiTabCtrl::m_nHLT},
        {L"width-rb", &CDuiTabCtrl::m_nWRB},
        {L"height-rb", &CDuiTabCtrl::m_nHRB},
        {L"tab-tip", &CDuiTabCtrl::m_nTabTip},
    };
    for (const IntegerEntry& entry : kIntegers) {
        if (strName != entry.lpszName) continue;
        this->*entry.pField = DuiStrToInt(strValue);
        // A slide needs at least one step, or it would never travel the whole width.
        if (entry.pField == &CDuiTabCtrl::m_nAnimateCount) m_nAnimateCount = std::max(m_nAnimateCount, 1);
        return TRUE;
    }
    return FALSE;
}

// An unknown word fails and leaves the current orientation as it was.
HRESULT CDuiTabCtrl::SetTabTypeAttribute(const CString& strValue, BOOL)
{
    if (strValue == L"horizontal") {
        m_nTabType = TAB_HORIZONTAL;
    } else if (strValue == L"vertical") {
        m_nTabType = TAB_VERTICAL;
    } else {
        return E_FAIL;
    }
    return S_OK;
}

HRESULT CDuiTabCtrl::SetImageModeAttribute(const CString& strValue, BOOL)
{
    // The position in this array is the stored mode, so "mid" gives 2. Reordering the words would
    // change the meaning of m_nImageMode.
    static const LPCTSTR kModes[] = {L"normal", L"extrude", L"mid"};
    for (int nMode = 0; nMode < static_cast<int>(std::size(kModes)); ++nMode) {
        if (strValue == kModes[nMode]) {
            m_nImageMode = nMode;
            return S_OK;
        }
    }
    return E_FAIL;
}

HRESULT CDuiTabCtrl::SetTextColorAttribute(const CString& strValue, BOOL)
{
    m_clrText = ParseColorAttribute(strValue);
    return S_FALSE;
}

HRESULT CDuiTabCtrl::SetHoverColorAttribute(const CString& strValue, BOOL)
{
    m_clrTextHover = ParseColorAttribute(strValue);
    return S_FALSE;
}

HRESULT CDuiTabCtrl::SetPushColorAttribute(const CString& strValue, BOOL)
{
    m_clrTextPush = ParseColorAttribute(strValue);
    return S_FALSE;
}

// The layout uses these items only when at least two were parsed, the first for the left edge and
// the second for the top. With fewer, the button keeps its default place. An empty value is
// refused and leaves the old position.
HRESULT CDuiTabCtrl::SetTabBtnPos(const CString& strValue, BOOL bLoading)
{
    if (strValue.IsEmpty()) return E_FAIL;
    m_nTabBtnPosCount = ParsePositionItems(strValue, m_posTabBtn, DUI_MAX_POSITION_ITEMS);
    return LoadingResult(bLoading);
}

// ---- Images ------------------------------------------------------------------------------------

BOOL CDuiTabCtrl::FramedImage::Accept(DuiImagePtr pLoaded, UINT nFrames)
{
    pImage = std::move(pLoaded);
    nFrameWidth = pImage ? static_cast<int>(pImage->GetWidth() / nFrames) : 0;
    nHeight = pImage ? static_cast<int>(pImage->GetHeight()) : 0;
    return pImage ? TRUE : FALSE;
}

BOOL CDuiTabCtrl::FramedImage::LoadFile(const CString& strFile, BOOL bUseEcm, UINT nFrames)
{
    // Released before the load, so the old and the new picture are not held in memory together.
    pImage.reset();
    return Accept(LoadSkinImageFile(strFile, bUseEcm), nFrames);
}

BOOL CDuiTabCtrl::FramedImage::LoadResource(UINT nResourceID, const CString& strType, BOOL bUseEcm, UINT nFrames)
{
    pImage.reset();
    return Accept(LoadSkinImageResource(nResourceID, strType, bUseEcm), nFrames);
}

// The strip's bands are rendered from these pictures: a new one renders them again.
BOOL CDuiTabCtrl::SetSepImage(const CString& strFile)
{
    m_bCacheValid = FALSE;
    return m_sepImage.LoadFile(strFile, m_bImageUseECM, 1);
}

BOOL CDuiTabCtrl::SetSepImage(UINT nResourceID, const CString& strType)
{
    m_bCacheValid = FALSE;
    return m_sepImage.LoadResource(nResourceID, strType, m_bImageUseECM, 1);
}

BOOL CDuiTabCtrl::SetHoverImage(const CString& strFile)
{
    m_bCacheValid = FALSE;
    // The picture holds two frames, so nFrameWidth is half its width. ApplyHoverImageDefaults and
    // PlaceNewItem use that as a tab width.
    return m_hoverImage.LoadFile(strFile, m_bImageUseECM, 2);
}

BOOL CDuiTabCtrl::SetHoverImage(UINT nResourceID, const CString& strType)
{
    m_bCacheValid = FALSE;
    return m_hoverImage.LoadResource(nResourceID, strType, m_bImageUseECM, 2);
}

BOOL CDuiTabCtrl::SetTabBtnImage(const CString& strFile)
{
    m_bCacheValid = FALSE;
    // The picture holds four frames; one frame's width and the full height set the size of the
    // button box.
    return m_tabBtnImage.LoadFile(strFile, m_bImageUseECM, 4);
}

BOOL CDuiTabCtrl::SetTabBtnImage(UINT nResourceID, const CString& strType)
{
    m_bCacheValid = FALSE;
    return m_tabBtnImage.LoadResource(nResourceID, strType, m_bImageUseECM, 4);
}

// Shared by the three picture attributes. An empty or unresolvable value leaves the current
// picture in place, while a name that resolves but does not load leaves none. The rendered strip
// needs no reset here, because SetAttribute has already marked it invalid.
HRESULT CDuiTabCtrl::ApplyImageValue(const CString& strValue, BOOL bLoading, FramedImage& image, UINT nFrames)
{
    if (strValue.IsEmpty()) return E_FAIL;
    const CString strImage = ResolveSkinImageName(strValue);
    if (strImage.IsEmpty()) return E_FAIL;
    image.pImage.reset();
    return image.Accept(LoadSkinImageValue(strImage, m_bImageUseECM), nFrames) ? LoadingResult(bLoading) : E_FAIL;
}

HRESULT CDuiTabCtrl::SetSepImageAttribute(const CString& strValue, BOOL bLoading)
{
    return ApplyImageValue(strValue, bLoading, m_sepImage, 1);
}

HRESULT CDuiTabCtrl::SetHoverImageAttribute(const CString& strValue, BOOL bLoading)
{
    return ApplyImageValue(strValue, bLoading, m_hoverImage, 2);
}

HRESULT CDuiTabCtrl::SetTabBtnImageAttribute(const CString& strValue, BOOL bLoading)
{
    return ApplyImageValue(strValue, bLoading, m_tabBtnImage, 4);
}

// ---- XML ---------------------------------------------------------------------------------------

BOOL CDuiTabCtrl::LoadXmlNode(DuiXmlNode node, BOOL bFinish)
{
    if (!node.IsValid()) return FALSE;
    CDuiObject::LoadXmlNode(node, TRUE);
    // Has to run after the attributes and before the tabs: it reads the hover picture and sets the
    // sizes with which the first tab is placed.
    ApplyHoverImageDefaults();

    BOOL bAnyHidden = FALSE;
    int nIndex = GetTabCount();
    // When nesting goes too deep or the load budget is spent, the loop stops taking tabs. The tabs
    // read so far stay, and the result is still TRUE.
    const CDuiXmlNesting nesting(node, this);
    for (DuiXmlNode child = node.GetChild(kTabElement); nesting.IsAllowed() && child.IsValid() && !CDuiLoadBudget::IsSpent();
         child = child.GetNextSiblingNamed(kTabElement))
        nIndex = LoadTabNode(child, nIndex, bAnyHidden);

    if (bFinish) {
        ShowSelectedPageOnly();
        // A tab is placed at insertion, before LoadTabNode sets its visible flag, so a hidden one
        // has taken up space until the strip is laid out again.
        if (bAnyHidden) LayoutTabs();
    }
    return TRUE;
}

// Fills sizes the skin left at 0 from one frame of the hover picture; sizes that were given win. A
// horizontal strip without "item-width" and with a hover picture 160 wide starts with tabs 80
// wide.
void CDuiTabCtrl::ApplyHoverImageDefaults()
{
    const BOOL bHover = m_hoverImage.pImage ? TRUE : FALSE;
    if (bHover && m_nTabType == TAB_HORIZONTAL && m_nTabCtrlHeight == 0) m_nTabCtrlHeight = m_hoverImage.nHeight;
    if (bHover && m_nTabType == TAB_VERTICAL && m_nTabCtrlWidth == 0) m_nTabCtrlWidth = m_hoverImage.nFrameWidth;

    // The working sizes restart from the attributes on each load, so a size derived earlier does
    // not linger.
    m_nTabItemWidth = m_nTabItemWidthAttr;
    m_nTabItemHeight = m_nTabItemHeightAttr;
    if (bHover && m_nTabType == TAB_HORIZONTAL && m_nTabItemWidthAttr == 0) m_nTabItemWidth = m_hoverImage.nFrameWidth;
    if (bHover && m_nTabType == TAB_VERTICAL && m_nTabItemHeightAttr == 0) m_nTabItemHeight = m_hoverImage.nHeight;
}

// Returns the index for the next tab. It stays the same for a skipped duplicate, grows by one for
// a normal tab, and is read back from the tab count after a nested file, which may have added
// several or none.
int CDuiTabCtrl::LoadTabNode(DuiXmlNode node, int nIndex, BOOL& bAnyHidden)
{
    const CString strID = AttributeOf(node, L"id");
    const UINT uID = static_cast<UINT>(strID.IsEmpty() ? nIndex : DuiStrToInt(strID));
    const CString strName = AttributeOf(node, L"name");
    // The first tab with a name wins and later ones are dropped. Tabs without a name are not
    // duplicates of one another, because FindTab finds nothing for an empty name.
    if (FindTab(strName) != -1) return nIndex;

    const CString strTabXml = AttributeOf(node, L"tabxml");
    // An element with "tabxml" only stands for the tabs of that file. It gets no tab of its own,
    // and its other attributes, apart from the name checked above, have no effect.
    if (!strTabXml.IsEmpty()) {
        LoadTabsFromXml(strTabXml);
        return GetTabCount();
    }

    CString strVisible = AttributeOf(node, L"visible");
    // "show" is only looked at when "visible" is empty; with neither, the tab is visible.
    if (strVisible.IsEmpty()) strVisible = AttributeOf(node, L"show");
    const BOOL bVisible = (strVisible.IsEmpty() || IsTrueWord(strVisible)) ? TRUE : FALSE;

    CString strTitle;
    // The page comes first because the title is read back from it once it has loaded.
    CControlBase* pPage = CreatePage(node, strName, strTitle);
    InsertTabOfNode(node, uID, strName, strTitle, pPage);

    // InsertTabOfNode appends, so the new tab is the last one.
    const int nNew = GetTabCount() - 1;
    m_vecItem[nNew].bVisible = bVisible;
    if (!bVisible) bAnyHidden = TRUE;
    // Each active tab overwrites the selection, so the last one marked wins.
    if (AttributeOf(node, L"active") == L"true") m_nHoverItem = m_nSelectedItem = nNew;
    // A hidden tab cannot stay selected; the next layout settles on a real one if needed.
    if (!bVisible && m_nSelectedItem == nNew) m_nHoverItem = m_nSelectedItem = nNew + 1;
    return nIndex + 1;
}

// Builds, names and fills the page and passes the tab's title back through strTitle. A null result
// is not an error for the caller, which inserts the tab without a page.
CControlBase* CDuiTabCtrl::CreatePage(DuiXmlNode node, const CString& strName, CString& strTitle)
{
    CControlBase* pPage = CreateControl(CDuiPanel::GetControlTag());
    if (pPage == nullptr) {
        // No factory or no window above: the tab still shows, with the element's own title.
        strTitle = AttributeOf(node, L"title");
        ParseDuiString(strTitle);
        return nullptr;
    }
    pPage->SetName(strName);
    // Set even when the element says nothing, so anything but "1" turns scrolling off explicitly.
    pPage->SetAttribute(L"scroll", AttributeOf(node, L"scroll") == L"1" ? L"1" : L"0", TRUE);
    // The page joins the child list before its content loads. PageOf recognises only pages in that
    // list, and the list is what owns them.
    AddControl(pPage);
    const CString strDiv = AttributeOf(node, L"div");
    if (!strDiv.IsEmpty()) {
        if (auto* pPanel = dynamic_cast<CDuiPanel*>(pPage)) pPanel->LoadXmlFile(strDiv);
    }
    // The "div" file has been loaded by now, so what the element itself says is applied after it.
    pPage->LoadXmlNode(node, TRUE);
    if (auto* pFontPage = dynamic_cast<CControlBaseFont*>(pPage)) strTitle = pFontPage->GetTitle();
    return pPage;
}

// Chooses the picture source in a fixed order: a file name, then an index into the control's
// shared picture, then a resource number, then none. With image="205" and img-index="2" the index
// wins; with an image file, the index is ignored.
void CDuiTabCtrl::InsertTabOfNode(DuiXmlNode node, UINT uID, const CString& strName, const CString& strTitle,
                                  CControlBase* pPage)
{
    const CString strAction = AttributeOf(node, L"action");
    const BOOL bOutLink = IsTrueWord(AttributeOf(node, L"outlink"));
    const CString strImage = ResolveSkinImageName(AttributeOf(node, L"image"));
    const CString strIndex = AttributeOf(node, L"img-index");
    const CString strCount = AttributeOf(node, L"img-count");
    const int nImageIndex = strIndex.IsEmpty() ? -1 : DuiStrToInt(strIndex);
    // The -1 for a missing count is turned into the default of 3 by SetItemOwnImage.
    const int nImageCount = strCount.IsEmpty() ? -1 : DuiStrToInt(strCount);

    if (IsImageFileValue(strImage)) {
        InsertItem(-1, uID, strName, strTitle, strAction, strImage, pPage, nImageCount, bOutLink, 0);
    } else if (nImageIndex != -1) {
        InsertItem(-1, uID, strName, strTitle, strAction, nImageIndex, pPage, bOutLink, 0);
    } else if (!strImage.IsEmpty()) {
        InsertItem(-1, uID, strName, strTitle, strAction, static_cast<UINT>(DuiStrToInt(strImage)), pPage,
                   nImageCount, bOutLink, 0, L"PNG");
    } else {
        // The empty file name means no picture of its own, and this overload lets the tab borrow
        // the hover picture's frame width instead.
        InsertItem(-1, uID, strName, strTitle, strAction, CString(), pPage, nImageCount, bOutLink, 0);
    }
}

// Appends the tabs of another file to this control. The file's root goes through LoadXmlNode on
// this same object, so its attributes apply here too. A refused file returns before the pages are
// touched.
BOOL CDuiTabCtrl::LoadTabsFromXml(const CString& strFileName)
{
    // A file whose tabs name the file again, directly or through others, in any spelling, would
    // load forever.
    const CString strKey = DuiSystem::FileNameKey(strFileName);
    if (std::find(m_vecLoadingFiles.begin(), m_vecLoadingFiles.end(), strKey) != m_vecLoadingFiles.end()) return FALSE;
    const CDuiLoadBudget budget(strFileName);
    if (!budget.IsAllowed()) return FALSE;
    // The list acts as a stack of the files now being read. The pop below must match this push, so
    // no return may be added between them; a key left behind would block that file from loading
    // again.
    m_vecLoadingFiles.push_back(strKey);

    HideAllPages();
    BOOL bLoaded = FALSE;
    DuiXmlDocument xmlDoc;
    DuiSystem* pSystem = LiveFramework();
    if (pSystem != nullptr && pSystem->LoadXmlFile(xmlDoc, strFileName)) {
        const DuiXmlNode node = DuiSystem::GetRootElement(xmlDoc, kTabCtrlTag);
        if (node.IsValid()) bLoaded = LoadXmlNode(node, FALSE);
    }
    m_vecLoadingFiles.pop_back();
    // Runs after a failed load as well, because HideAllPages has hidden the selected page too.
    ShowSelectedPageOnly();
    LayoutTabs();
    return bLoaded;
}

// Changes visibility only. ShowSelectedPage does the same but also gives focus to the host window.
void CDuiTabCtrl::ShowSelectedPageOnly()
{
    for (int i = 0; i < GetTabCount(); ++i) {
        if (CControlBase* pPage = PageOf(i)) pPage->SetVisible(i == m_nSelectedItem ? TRUE : FALSE);
    }
}

void CDuiTabCtrl::HideAllPages()
{
    for (int i = 0; i < GetTabCount(); ++i) {
        if (CControlBase* pPage = PageOf(i)) pPage->SetVisible(FALSE);
    }
}

// ---- Tabs --------------------------------------------------------------------------------------

TabItem CDuiTabCtrl::MakeItem(UINT uID, const CString& strName, const CString& strTitle, const CString& strAction,
                              CControlBase* pPage, BOOL bOutLink) const
{
    TabItem item;
    item.uID = uID;
    item.strName = strName;
    item.strTitle = strTitle;
    item.strAction = strAction;
    item.pPage = pPage;
    item.bOutLink = bOutLink ? TRUE : FALSE;
    return item;
}

// Stores the picture and measures one frame: 96 pixels with a count of 3 gives 32, and a count of
// -1 is treated as 3. Without a picture both sizes are 0, which makes PlaceNewItem look elsewhere
// for a width.
void CDuiTabCtrl::SetItemOwnImage(TabItem& item, DuiSharedImage pImage, int nImageCount) const
{
    item.pImage = std::move(pImage);
    // A count below 1 would divide by zero when the frames are measured.
    item.nImageCount = nImageCount < 1 ? kDefaultImageCount : nImageCount;
    item.nFrameWidth = item.pImage ? static_cast<int>(item.pImage->GetWidth()) / item.nImageCount : 0;
    item.nFrameHeight = item.pImage ? static_cast<int>(item.pImage->GetHeight()) : 0;
}

// Gives the new tab a provisional box. Its width matters, because PlaceHorizontalTab takes it over
// when no uniform width is set, and PlaceVerticalTab when no strip width is set. The order is the
// explicit width, the tab's own frame, then the hover frame if allowed.
void CDuiTabCtrl::PlaceNewItem(TabItem& item, int nItemWidth, BOOL bHoverFallback) const
{
    int nWidth = nItemWidth != 0 ? nItemWidth : item.nFrameWidth;
    if (nWidth == 0 && bHoverFallback) nWidth = m_hoverImage.nFrameWidth;
    item.rc.SetRect(m_rc.left, m_rc.top, m_rc.left + nWidth, m_rc.bottom);
}

// A picture that fails to load does not stop the insertion; the tab is added without it.
BOOL CDuiTabCtrl::InsertItem(int nPosition, UINT uID, const CString& strName, const CString& strTitle,
                             const CString& strAction, const CString& strImage, CControlBase* pPage,
                             int nImageCount, BOOL bOutLink, int nItemWidth)
{
    TabItem item = MakeItem(uID, strName, strTitle, strAction, pPage, bOutLink);
    SetItemOwnImage(item, strImage.IsEmpty() ? nullptr : LoadSharedSkinImageFile(strImage, m_bImageUseECM), nImageCount);
    PlaceNewItem(item, nItemWidth, TRUE);
    return InsertCommon(nPosition, item);
}

BOOL CDuiTabCtrl::InsertItem(int nPosition, UINT uID, const CString& strName, const CString& strTitle,
                             const CString& strAction, UINT nResourceID, CControlBase* pPage, int nImageCount,
                             BOOL bOutLink, int nItemWidth, const CString& strType)
{
    TabItem item = MakeItem(uID, strName, strTitle, strAction, pPage, bOutLink);
    SetItemOwnImage(item, LoadSkinImageResource(nResourceID, strType, m_bImageUseECM), nImageCount);
    PlaceNewItem(item, nItemWidth, FALSE);
    return InsertCommon(nPosition, item);
}

// This tab draws on the control's shared picture and stores only an index into it. A shared
// picture 240 wide with 3 parts gives a frame width of 80.
BOOL CDuiTabCtrl::InsertItem(int nPosition, UINT uID, const CString& strName, const CString& strTitle,
                             const CString& strAction, int nImageIndex, CControlBase* pPage, BOOL bOutLink,
                             int nItemWidth)
{
    TabItem item = MakeItem(uID, strName, strTitle, strAction, pPage, bOutLink);
    item.nImageCount = 1;
    item.nImageIndex = nImageIndex;
    // Guards against a missing picture and a division by zero, since the part count is a field
    // that may hold 0.
    if (m_pImage != nullptr && m_nImagePicCount > 0) {
        item.nFrameWidth = static_cast<int>(m_pImage->GetWidth()) / m_nImagePicCount;
        item.nFrameHeight = static_cast<int>(m_pImage->GetHeight());
    }
    PlaceNewItem(item, nItemWidth, FALSE);
    return InsertCommon(nPosition, item);
}

// The common end of the three InsertItem overloads. A position that is negative or past the last
// tab appends, so -1 means "at the end". It reports TRUE in every case.
BOOL CDuiTabCtrl::InsertCommon(int nPosition, const TabItem& item)
{
    // Separators lie between tabs, so there is one fewer than tabs. This runs before the
    // insertion, and the first tab adds none.
    if (!m_vecItem.empty()) m_vecRcSeperator.push_back(CRect());
    if (nPosition < 0 || nPosition >= GetTabCount()) {
        m_vecItem.push_back(item);
    } else {
        m_vecItem.insert(m_vecItem.begin() + nPosition, item);
    }
    for (TabItem& tab : m_vecItem) tab.nButtonState = BUTTON_NORMAL;
    // Needed before the sizing below, which returns without a layout when the size has not
    // changed; the new tab would then keep its provisional box.
    PlaceTabs();
    if (m_nTabType == TAB_HORIZONTAL) {
        SetItemWidth(m_nTabItemWidthAttr, m_nTabItemMinWidth, TRUE);
    } else {
        SetItemHeight(m_nTabItemHeightAttr, m_nTabItemMinHeight, TRUE);
    }
    UpdateControl(TRUE, FALSE);
    return TRUE;
}

void CDuiTabCtrl::RemoveTab(int nIndex)
{
    if (!IsIndex(nIndex)) return;
    // The page has to go while the tab still exists, because PageOf finds it through the tab.
    if (CControlBase* pPage = PageOf(nIndex)) RemoveControl(pPage);
    m_vecItem.erase(m_vecItem.begin() + nIndex);
    if (!m_vecRcSeperator.empty()) m_vecRcSeperator.pop_back();
    // Must follow the erase: the search for a new selection works on the indexes and the count
    // that remain.
    ShiftIndexesAfterRemoval(nIndex);
    if (m_nTabType == TAB_HORIZONTAL) {
        // With one tab fewer the share of each grows, so the size is worked out again. FALSE
        // avoids a second layout, as LayoutTabs follows anyway.
        SetItemWidth(m_nTabItemWidthAttr, m_nTabItemMinWidth, FALSE);
    } else {
        SetItemHeight(m_nTabItemHeightAttr, m_nTabItemMinHeight, FALSE);
    }
    LayoutTabs();
}

// An unknown or empty name removes nothing, but the sizes and the layout are still refreshed.
void CDuiTabCtrl::RemoveTab(const CString& strName)
{
    const int nIndex = FindTab(strName);
    if (nIndex != -1) {
        RemoveTab(nIndex);
        return;
    }
    if (m_nTabType == TAB_HORIZONTAL) {
        SetItemWidth(m_nTabItemWidthAttr, m_nTabItemMinWidth, FALSE);
    } else {
        SetItemHeight(m_nTabItemHeightAttr, m_nTabItemMinHeight, FALSE);
    }
    LayoutTabs();
}

void CDuiTabCtrl::ShiftIndexesAfterRemoval(int nRemoved)
{
    // Indexes after the removed tab move down with their tabs, so the same page stays selected.
    auto shift = [nRemoved](int& nItem) {
        if (nItem > nRemoved) --nItem;
    };
    if (m_nTipItem == nRemoved) {
        ClearTabTooltip();
        m_nTipItem = -1;
    }
    // The equality tests come before the shifts. With tab 1 removed, an index of 2 becomes 1 and
    // would otherwise be mistaken for the removed tab.
    if (m_nHoverItem == nRemoved) m_nHoverItem = -1;
    if (m_nPreviousItem == nRemoved) m_nPreviousItem = -1;
    shift(m_nTipItem);
    shift(m_nHoverItem);
    shift(m_nPreviousItem);
    if (m_nSelectedItem == nRemoved) {
        // The tab that took its place, else the nearest selectable one before it.
        m_nSelectedItem = -1;
        for (int i = nRemoved; i < GetTabCount() && m_nSelectedItem == -1; ++i) {
            if (m_vecItem[i].bVisible && !m_vecItem[i].bOutLink) m_nSelectedItem = i;
        }
        for (int i = std::min(nRemoved, GetTabCount()) - 1; i >= 0 && m_nSelectedItem == -1; --i) {
            if (m_vecItem[i].bVisible && !m_vecItem[i].bOutLink) m_nSelectedItem = i;
        }
    } else {
        shift(m_nSelectedItem);
    }
    if (m_nHoverItem == m_nSelectedItem) m_nHoverItem = -1;  // the selected tab is never hovered
    // A slide from or to a tab that is gone has nothing left to show.
    if (m_bAnimationRunning && !IsAnimationValid()) m_bAnimationRunning = FALSE;
}

// Compares names exactly and returns the first match, or -1. The overloads taking a name pass that
// -1 on to the index versions, which ignore it.
int CDuiTabCtrl::FindTab(const CString& strName) const
{
    if (strName.IsEmpty()) return -1;
    for (int i = 0; i < GetTabCount(); ++i) {
        if (m_vecItem[i].strName == strName) return i;
    }
    return -1;
}

// The pointer leads into the vector, so inserting or removing a tab can make it invalid. Do not
// keep it across such a call.
TabItem* CDuiTabCtrl::GetTab(int nIndex) { return IsIndex(nIndex) ? &m_vecItem[nIndex] : nullptr; }

// Returns null for a bad index, a tab without a page, or a page no longer among the children. Only
// pointer values are compared, so a deleted page is not dereferenced.
CControlBase* CDuiTabCtrl::PageOf(int nIndex) const
{
    if (!IsIndex(nIndex) || m_vecItem[nIndex].pPage == nullptr) return nullptr;
    // The application may have removed the page through the child list; never touch it then.
    CControlBase* pPage = m_vecItem[nIndex].pPage;
    return std::find(m_vecControl.begin(), m_vecControl.end(), pPage) != m_vecControl.end() ? pPage : nullptr;
}

void CDuiTabCtrl::SetTabVisible(int nIndex, BOOL bVisible)
{
    if (!IsIndex(nIndex)) return;
    m_vecItem[nIndex].bVisible = bVisible ? TRUE : FALSE;
    LayoutTabs();
}

void CDuiTabCtrl::SetTabVisible(const CString& strName, BOOL bVisible) { SetTabVisible(FindTab(strName), bVisible); }

BOOL CDuiTabCtrl::IsTabVisible(int nIndex) const { return IsIndex(nIndex) ? m_vecItem[nIndex].bVisible : FALSE; }

BOOL CDuiTabCtrl::IsTabVisible(const CString& strName) const { return IsTabVisible(FindTab(strName)); }

// No layout is needed, because the boxes take no size from the title.
void CDuiTabCtrl::SetTabTitle(int nIndex, const CString& strTitle)
{
    if (!IsIndex(nIndex)) return;
    m_vecItem[nIndex].strTitle = strTitle;
    UpdateControl(TRUE, FALSE);
}

void CDuiTabCtrl::SetTabTitle(const CString& strName, const CString& strTitle) { SetTabTitle(FindTab(strName), strTitle); }

// FALSE means an unknown name or a given picture that did not load. Clearing the picture with an
// empty name counts as success.
BOOL CDuiTabCtrl::SetTabImage(const CString& strName, const CString& strImage)
{
    const int nIndex = FindTab(strName);
    if (nIndex == -1) return FALSE;
    TabItem& item = m_vecItem[nIndex];
    item.pImage = strImage.IsEmpty() ? nullptr : LoadSharedSkinImageFile(strImage, m_bImageUseECM);
    if (item.pImage != nullptr) {
        item.nFrameHeight = static_cast<int>(item.pImage->GetHeight());
        item.nFrameWidth = static_cast<int>(item.pImage->GetWidth()) / std::max(item.nImageCount, 1);
    }
    const int nWidth = item.nFrameWidth != 0 ? item.nFrameWidth : m_hoverImage.nFrameWidth;
    // Provisional again, as in PlaceNewItem; PlaceTabs below turns it into the real position.
    item.rc.SetRect(m_rc.left, m_rc.top, m_rc.left + nWidth, m_rc.bottom);
    m_bCacheValid = FALSE;
    PlaceTabs();
    return (strImage.IsEmpty() || item.pImage != nullptr) ? TRUE : FALSE;
}

// ---- Layout ------------------------------------------------------------------------------------

void CDuiTabCtrl::SetItemWidth(int nWidth, int nMinWidth, BOOL bLayout)
{
    m_nTabItemWidthAttr = nWidth;
    m_nTabItemMinWidth = nMinWidth;
    // Both values are already stored and will be used once tabs exist. Leaving here also keeps the
    // share below from dividing by zero.
    if (m_vecItem.empty()) return;
    int w = nWidth;
    if (nMinWidth > 0) {
        // A strip 400 wide without padding and with 5 tabs gives 80 each, so a wanted 100 with a
        // minimum of 60 becomes 80. With 8 tabs the share is 50, and the minimum of 60 applies.
        const int nAvailable = (m_rc.right - m_nRightPading - m_nLeftPading - m_rc.left) / GetTabCount();
        if (nAvailable < w) {
            w = std::max(nAvailable, nMinWidth);
        } else if (nAvailable < nMinWidth) {
            // Reached when the wanted width fits the share but the share is below the minimum: a
            // wanted 40, a share of 50 and a minimum of 60 give 60.
            w = nMinWidth;
        }
    }
    // This also skips the layout when bLayout is TRUE, so a caller that needs one regardless must
    // run it itself.
    if (w == m_nTabItemWidth) return;
    m_nTabItemWidth = w;
    if (bLayout) LayoutTabs();
}

// The same rule as SetItemWidth, along the height of a vertical strip. A height of 600 with 10 of
// padding at both ends and 10 tabs gives a share of 58, so a wanted 70 with a minimum of 40
// becomes 58.
void CDuiTabCtrl::SetItemHeight(int nHeight, int nMinHeight, BOOL bLayout)
{
    m_nTabItemHeightAttr = nHeight;
    m_nTabItemMinHeight = nMinHeight;
    if (m_vecItem.empty()) return;
    int h = nHeight;
    if (nMinHeight > 0) {
        const int nAvailable = (m_rc.bottom - m_nBottomPading - m_nTopPading - m_rc.top) / GetTabCount();
        if (nAvailable < h) {
            h = std::max(nAvailable, nMinHeight);
        } else if (nAvailable < nMinHeight) {
            h = nMinHeight;
        }
    }
    if (h == m_nTabItemHeight) return;
    m_nTabItemHeight = h;
    if (bLayout) LayoutTabs();
}

void CDuiTabCtrl::LayoutInRect(CRect rc)
{
    // Has to be set first, since the sizing and the placement both read m_rc.
    m_rc = rc;
    if (m_nTabType == TAB_HORIZONTAL) {
        SetItemWidth(m_nTabItemWidthAttr, m_nTabItemMinWidth, FALSE);
    } else {
        SetItemHeight(m_nTabItemHeightAttr, m_nTabItemMinHeight, FALSE);
    }
    LayoutTabs();
}

// The selection is corrected before the pages are shown; otherwise an index past the end would
// leave them all hidden.
void CDuiTabCtrl::LayoutTabs()
{
    PlaceTabs();
    FixSelectionAfterLayout();
    ShowSelectedPage();
    UpdateControl(TRUE, FALSE);
}

// Walks the tabs with a running corner that the placing methods move on. It touches neither
// selection nor pages, so insertion can use it on its own.
void CDuiTabCtrl::PlaceTabs()
{
    int x = m_rc.left + m_nLeftPading;
    int y = m_rc.top + m_nTopPading;
    for (int i = 0; i < GetTabCount(); ++i) {
        if (!m_vecItem[i].bVisible) {
            m_vecItem[i].rc.SetRectEmpty();
            // The last tab has no separator entry, hence the bounds check.
            if (i < static_cast<int>(m_vecRcSeperator.size())) m_vecRcSeperator[i].SetRectEmpty();
        } else if (m_nTabType == TAB_HORIZONTAL) {
            PlaceHorizontalTab(i, x, y);
        } else {
            PlaceVerticalTab(i, x, y);
        }
    }
}

// Moves x past the tab and its separator, while y stays put. From x = 10 with a width of 80 and a
// separator of 2, the tab covers 10 to 90, the separator 90 to 92, and the next tab starts at 92.
void CDuiTabCtrl::PlaceHorizontalTab(int nIndex, int& x, int y)
{
    TabItem& item = m_vecItem[nIndex];
    // A width of 0 means none was fixed. The first visible tab then supplies it from its current
    // box, and later tabs share that value. The strip height is settled in the same way from the
    // frame height.
    if (m_nTabItemWidth == 0) m_nTabItemWidth = item.rc.Width();
    if (m_nTabCtrlHeight == 0) m_nTabCtrlHeight = item.nFrameHeight;
    item.rc.SetRect(x, y, x + m_nTabItemWidth, y + m_nTabCtrlHeight);
    x += m_nTabItemWidth;
    if (nIndex < GetTabCount() - 1 && m_sepImage.pImage && nIndex < static_cast<int>(m_vecRcSeperator.size())) {
        m_vecRcSeperator[nIndex].SetRect(x, y, x + m_sepImage.nFrameWidth, y + m_sepImage.nHeight);
        x += m_sepImage.nFrameWidth;
    }
    if (!m_tabBtnImage.pImage) return;
    // Placed by index and the uniform box size, as skins written for this control expect.
    const int nBoxLeft = m_nLeftPading + m_nTabItemWidth * nIndex;
    // With no left padding, tabs 80 wide and a button frame 16 wide, tab 1 has its box at 80 and
    // its button at 80 + 80 - 16 - 3 = 141.
    int nLeft = nBoxLeft + m_nTabItemWidth - m_tabBtnImage.nFrameWidth - kTabButtonMargin;
    int nTop = kTabButtonTop;
    if (m_nTabBtnPosCount >= 2) {
        nLeft = nBoxLeft + PositionItemToValue(m_posTabBtn[0], 0, m_nTabItemWidth);
        nTop = PositionItemToValue(m_posTabBtn[1], 0, m_nTabCtrlHeight) + kTabButtonMargin;
    }
    item.rcButton.SetRect(nLeft, nTop, nLeft + m_tabBtnImage.nFrameWidth, nTop + m_tabBtnImage.nHeight);
}

// The counterpart of PlaceHorizontalTab: y moves on and x stays, with the separator below its tab.
// A missing item height comes from the tab's frame, a missing strip width from its current box.
void CDuiTabCtrl::PlaceVerticalTab(int nIndex, int x, int& y)
{
    TabItem& item = m_vecItem[nIndex];
    if (m_nTabItemHeight == 0) m_nTabItemHeight = item.nFrameHeight;
    if (m_nTabCtrlWidth == 0) m_nTabCtrlWidth = item.rc.Width();
    item.rc.SetRect(x, y, x + m_nTabCtrlWidth, y + m_nTabItemHeight);
    y += m_nTabItemHeight;
    if (nIndex < GetTabCount() - 1 && m_sepImage.pImage && nIndex < static_cast<int>(m_vecRcSeperator.size())) {
        m_vecRcSeperator[nIndex].SetRect(x, y, x + m_sepImage.nFrameWidth, y + m_sepImage.nHeight);
        y += m_sepImage.nHeight;
    }
    if (!m_tabBtnImage.pImage) return;
    // For tab 2 with a height of 40 and a top padding of 5, this is 80 + 5 + 3 = 88, and the
    // default button top is 91.
    const int nBase = m_nTabItemHeight * nIndex + m_nTopPading + kTabButtonMargin;
    int nLeft = m_nLeftPading + m_nTabCtrlWidth - m_tabBtnImage.nFrameWidth - kTabButtonMargin;
    int nTop = nBase + kTabButtonMargin;
    if (m_nTabBtnPosCount >= 2) {
        nLeft = m_nLeftPading + PositionItemToValue(m_posTabBtn[0], 0, m_nTabCtrlWidth);
        nTop = nBase + PositionItemToValue(m_posTabBtn[1], 0, m_nTabItemHeight);
    }
    item.rcButton.SetRect(nLeft, nTop, nLeft + m_tabBtnImage.nFrameWidth, nTop + m_tabBtnImage.nHeight);
}

// Out-link tabs do not qualify, nor do hidden ones. The result is -1 when nothing can be selected.
int CDuiTabCtrl::LastSelectableTab() const
{
    for (int i = GetTabCount() - 1; i >= 0; --i) {
        if (m_vecItem[i].bVisible && !m_vecItem[i].bOutLink) return i;
    }
    return -1;
}

// Corrects only indexes past the end. LoadTabNode relies on this when it points the selection one
// beyond a hidden last tab.
void CDuiTabCtrl::FixSelectionAfterLayout()
{
    if (m_nSelectedItem >= GetTabCount()) m_nSelectedItem = LastSelectableTab();
    if (m_nHoverItem >= GetTabCount()) m_nHoverItem = -1;
}

// Hides every live page except that of the selected tab. With a selection of -1 they are all
// hidden.
void CDuiTabCtrl::ShowSelectedPage()
{
    for (int i = 0; i < GetTabCount(); ++i) {
        CControlBase* pPage = PageOf(i);
        if (pPage == nullptr) continue;
        if (i == m_nSelectedItem) {
            pPage->SetVisible(TRUE);
            // Focus moves only when the selected tab has a live page, and this happens on every
            // layout, not just on a change of tab.
            FocusHostWindow();
        } else {
            pPage->SetVisible(FALSE);
        }
    }
}
