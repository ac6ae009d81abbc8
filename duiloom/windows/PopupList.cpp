// CPopupList: rows, their layout and scrolling, the pictures, painting through the popup's
// hooks, and the mouse and keys that choose or delete a row.
#include "PopupList.h"
#include "DuiLoadBudget.h"

#include <algorithm>

#include "ButtonFace.h"
#include "ControlBaseFont.h"
#include "DuiDraw.h"
#include "DuiSystem.h"
#include "DuiWorkArea.h"
#include "IDuiScrollBar.h"

namespace {

constexpr int kRowHeight = 24;
constexpr int kHoverRowHeight = 44;  // the hover row of a list with descriptions
constexpr int kNeighbourRowHeight = 33;  // the rows next to it
constexpr int kMargin = 2;  // around the rows, inside the popup's frame
constexpr int kDeleteButtonGap = 7;  // between the delete button and the row's right end
constexpr int kHeadFrameCorner = 5;
constexpr UINT kScrollBarID = 1;
constexpr int kTextLeftPlain = 5;
constexpr int kTextLeftIcon = 25;
// The hover row of a list with descriptions is 44 high, so its icon (see DrawRowIcon) ends 41 from
// the row's left edge and text at 47 clears it. Rows of 24 and 33 use the same indent, so names do
// not shift sideways as the hover moves.
constexpr int kTextLeftIconWithDesc = 47;
constexpr int kHeadFrames = 2;  // normal, hover
constexpr int kDeleteFrames = 4;  // normal, hover, pressed, (disabled)
constexpr Gdiplus::ARGB kItemTextArgb = 0xFF001423;
constexpr Gdiplus::ARGB kItemDescArgb = 0xFFFFFFFF;
const wchar_t kItemElement[] = L"item";

// The loaders drop what is no picture; one without height still has no frames to cut.
bool HasArea(const DuiSharedImage& pImage) { return pImage != nullptr && pImage->GetHeight() > 0; }

// Must agree with RowHeight and PlaceRows. The 4 is kMargin above and below. With descriptions and
// three or more rows, the hover row adds 20 and two neighbours 9 each: 3 rows give 33 + 44 + 33 +
// 4 = 114 = 72 + 42. A single row has no neighbour: 44 + 4 = 24 + 24. With the hover on an end row
// 9 pixels stay spare, so the height does not depend on where the hover is.
int ContentHeight(int nCount, BOOL bSingleLine)
{
    if (bSingleLine) return kRowHeight * nCount + 4;
    return kRowHeight * nCount + (nCount == 1 ? 24 : 42);
}

Gdiplus::RectF LayoutBox(int x, int y, int nWidth, int nHeight)
{
    return Gdiplus::RectF(static_cast<Gdiplus::REAL>(x), static_cast<Gdiplus::REAL>(y),
                          static_cast<Gdiplus::REAL>(std::max(nWidth, 0)), static_cast<Gdiplus::REAL>(std::max(nHeight, 0)));
}

Gdiplus::Rect ToGdiRect(const CRect& rc) { return Gdiplus::Rect(rc.left, rc.top, rc.Width(), rc.Height()); }

// A missing or empty attribute gives the default; other text goes to the colour parser, whose
// value is taken without looking at whether the parse succeeded.
Gdiplus::ARGB AttributeColor(const DuiXmlNode& node, LPCWSTR lpszName, Gdiplus::ARGB argbDefault)
{
    const CString strValue = node.GetAttribute(lpszName).GetValue();
    return strValue.IsEmpty() ? argbDefault : ParseColorAttribute(strValue).GetValue();
}

}  // namespace

IMPLEMENT_DYNAMIC(CPopupList, CDlgPopup)

BEGIN_MESSAGE_MAP(CPopupList, CDlgPopup)
    ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

// ---- Construction and lifetime ----------------------------------------------------------------

CPopupList::CPopupList() : m_strFont(DuiSystem::GetDefaultFont(L""))
{
    CreateScrollBar();
}

// Made by the factory from its tag, like every control of a window: the popups sit below the
// controls. The popup's control list owns the bar; it stays the first control.
void CPopupList::CreateScrollBar()
{
    CControlBase* pControl = CreateControl(L"scrollv");
    m_pScroll = dynamic_cast<CControlBaseFont*>(pControl);
    m_pScrollBar = dynamic_cast<IDuiScrollBar*>(pControl);
    // Both pointers address the same object and are set or cleared together, so code that has
    // checked one may use the other. Without a bar the list still works, and the scrolling methods
    // return early.
    if (m_pScroll == nullptr || m_pScrollBar == nullptr) {
        delete pControl;
        m_pScroll = nullptr;
        m_pScrollBar = nullptr;
        DuiSystem::WriteLog(DuiSystem::LOG_LEVEL_ERROR, L"CPopupList: no \"scrollv\" control from the factory; the list does not scroll");
        return;
    }
    m_pScroll->SetID(kScrollBarID);
    m_pScroll->EnableDuiMsg(L"keydown");  // as a part made in code reports its keys
    // A placeholder left of the window, with no height; PlaceScrollBar gives the real place once
    // the list turns out to scroll.
    m_pScroll->SetRect(CRect(-m_nScrollWidth, 0, 0, 0));
    AddControl(m_pScroll);
}

CPopupList::~CPopupList() { TellOwnerGone(); }

void CPopupList::ForgetOpeners()
{
    CDlgPopup::ForgetOpeners();
    TellOwnerGone();
}

// Reached from ForgetOpeners and again from the destructor; the flag lets just the first call
// through. It is set before the owner is called, so a call that comes back here from
// OnPopupListGone returns at once.
void CPopupList::TellOwnerGone()
{
    if (m_bOwnerTold) return;
    m_bOwnerTold = TRUE;
    if (auto* pOwner = dynamic_cast<IPopupListOwner*>(m_pParentObject)) pOwner->OnPopupListGone(this);
    // Code of this list that still runs (a deferred deletion) must not report to an opener
    // that may be gone by then.
    m_pParentObject = nullptr;
}

// FitWindow does nothing while m_hWnd is null, so rows added before the window existed need this
// further pass to give it their size.
void CPopupList::InitPopup(CRect) { LayoutItems(); }

// ---- Attributes and XML -------------------------------------------------------------------------

HRESULT CPopupList::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    // The base goes first: a name it accepts does not reach the table below, so an entry there
    // cannot override an attribute of CDlgPopup.
    const HRESULT hr = CDlgPopup::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr)) return hr;

    static const DuiAttributeEntry<CPopupList> kAttributes[] = {
        {L"img-scroll", &CPopupList::SetImgScrollAttribute},
        {L"scroll-width", &CPopupList::SetScrollWidthAttribute},
    };
    return ApplyAttributeTable(this, kAttributes, strName, strValue, bLoading);
}

HRESULT CPopupList::SetImgScrollAttribute(const CString& strValue, BOOL bLoading)
{
    return SetScrollImage(strValue, bLoading);
}

HRESULT CPopupList::SetScrollWidthAttribute(const CString& strValue, BOOL)
{
    // Negative widths count as 0. The rows and the bar take the new width at the next LayoutItems,
    // which is not called here.
    m_nScrollWidth = std::max(DuiStrToInt(strValue), 0);
    return S_OK;
}

BOOL CPopupList::LoadXmlNode(DuiXmlNode node, BOOL bLoadSubControls)
{
    if (!CDlgPopup::LoadXmlNode(node, bLoadSubControls)) return FALSE;
    for (DuiXmlNode child = CDuiLoadBudget::FirstItem(node, kItemElement); child.IsValid();
         child = CDuiLoadBudget::NextItem(child, kItemElement)) {
        // The image value, once resolved, is either a file name or the number of a resource; just
        // one of the two is filled in. With neither, the ID stays 0 and the row has no icon.
        UINT uImageID = 0;
        CString strImageFile;
        const CString strValue = child.GetAttribute(L"image").GetValue();
        const CString strImage = strValue.IsEmpty() ? strValue : ResolveSkinImageName(strValue);
        if (!strImage.IsEmpty()) {
            if (IsImageFileValue(strImage))
                strImageFile = strImage;
            else
                uImageID = static_cast<UINT>(DuiStrToInt(strImage));
        }
        AddItem(CDuiObject::KeptAttributeText(child, L"name"), CDuiObject::KeptAttributeText(child, L"desc"),
                CDuiObject::KeptAttributeText(child, L"value"), uImageID,
                strImageFile, AttributeColor(child, L"crtext", kItemTextArgb),
                AttributeColor(child, L"crdesc", kItemDescArgb));
    }
    return TRUE;
}

// ---- Rows ---------------------------------------------------------------------------------------

int CPopupList::AddItem(const CString& strName, const CString& strDesc, const CString& strValue, UINT uImageID,
                        const CString& strImageFile, Gdiplus::ARGB clrText, Gdiplus::ARGB clrDesc)
{
    // Answers the new number of rows, so the index of the added row is the result less one. The
    // first row added becomes the hover row. The whole list is laid out again each time, because
    // one row with a description changes the heights of rows already there.
    PopupListItem item;
    item.uImageID = uImageID;
    item.strImageFile = strImageFile;
    item.strName = strName;
    item.strDesc = strDesc;
    item.strValue = strValue;
    item.clrText = clrText;
    item.clrDesc = clrDesc;
    LoadItemIcon(item);
    m_vecItems.push_back(std::move(item));
    if (m_nHoverItem < 0) m_nHoverItem = 0;
    LayoutItems();
    return GetItemCount();
}

// The file is tried first, and the resource when the file gave no usable picture. If both fail,
// pImage stays null, which is what TextLeft, DrawRowIcon and HasItemImage go by.
void CPopupList::LoadItemIcon(PopupListItem& item) const
{
    DuiSharedImage pImage;
    if (!item.strImageFile.IsEmpty()) pImage = LoadSharedSkinImageFile(item.strImageFile, FALSE);
    if (!HasArea(pImage) && item.uImageID != 0) pImage = LoadSkinImageResource(item.uImageID, L"PNG", m_bImageUseECM);
    if (!HasArea(pImage)) return;
    item.nImageWidth = static_cast<int>(pImage->GetWidth());
    item.nImageHeight = static_cast<int>(pImage->GetHeight());
    item.pImage = std::move(pImage);
}

BOOL CPopupList::DeleteItem(int nIndex)
{
    if (!IsValidIndex(nIndex)) return FALSE;
    m_vecItems.erase(m_vecItems.begin() + nIndex);
    // Keeps the hover index in range: with 3 rows and the hover on 2, deleting a row moves it to
    // 1. Deleting the only row gives -1, the value for no hover row, which AddItem later turns
    // into 0.
    if (m_nHoverItem > GetItemCount() - 1) m_nHoverItem = GetItemCount() - 1;
    LayoutItems();
    return TRUE;
}

void CPopupList::SetHoverItem(int nIndex)
{
    if (!IsValidIndex(nIndex)) return;
    MoveHover(nIndex);
}

// With equal values the first row wins. Without a match the hover row stays as it was, and the
// caller is not told.
void CPopupList::SelectItemByValue(const CString& strValue)
{
    for (int i = 0; i < GetItemCount(); ++i) {
        if (m_vecItems[i].strValue == strValue) {
            SetHoverItem(i);
            return;
        }
    }
}

// Like the three getters below, answers FALSE for an index out of range and leaves the output as
// the caller passed it.
BOOL CPopupList::GetItemName(int nIndex, CString& strName) const
{
    if (!IsValidIndex(nIndex)) return FALSE;
    strName = m_vecItems[nIndex].strName;
    return TRUE;
}

BOOL CPopupList::GetItemDesc(int nIndex, CString& strDesc) const
{
    if (!IsValidIndex(nIndex)) return FALSE;
    strDesc = m_vecItems[nIndex].strDesc;
    return TRUE;
}

BOOL CPopupList::GetItemValue(int nIndex, CString& strValue) const
{
    if (!IsValidIndex(nIndex)) return FALSE;
    strValue = m_vecItems[nIndex].strValue;
    return TRUE;
}

BOOL CPopupList::GetItemImage(int nIndex, UINT& uImageID, CString& strImageFile) const
{
    if (!IsValidIndex(nIndex)) return FALSE;
    uImageID = m_vecItems[nIndex].uImageID;
    strImageFile = m_vecItems[nIndex].strImageFile;
    return TRUE;
}

// In content coordinates, that is, before scrolling: subtract GetScrollOffset from top and bottom
// to get the place in the window. An invalid index gives an empty rectangle.
CRect CPopupList::GetItemRect(int nIndex) const { return IsValidIndex(nIndex) ? m_vecItems[nIndex].rcItem : CRect(); }

// Tells whether a picture was really loaded; a row whose image could not be loaded answers FALSE
// although GetItemImage still gives its name or ID.
BOOL CPopupList::HasItemImage(int nIndex) const
{
    return (IsValidIndex(nIndex) && m_vecItems[nIndex].pImage != nullptr) ? TRUE : FALSE;
}

// ---- Layout -------------------------------------------------------------------------------------

void CPopupList::LayoutItems()
{
    // The order of the steps matters. The single-line flag decides the row heights and the content
    // height, which decides whether the list scrolls. The rows are then narrowed for the bar, and
    // the delete button goes last since it hangs on the right end of its row. An empty list counts
    // as single-line.
    m_bSingleLine = std::none_of(m_vecItems.begin(), m_vecItems.end(),
                                 [](const PopupListItem& item) { return !item.strDesc.IsEmpty(); });
    m_nContentHeight = ContentHeight(GetItemCount(), m_bSingleLine);
    PlaceRows();
    const BOOL bScroll = IsScrolling();
    FitWindow(bScroll);
    if (bScroll) {
        // With a list 200 wide and a bar of 8, the rows end at 190 instead of 198, and
        // PlaceScrollBar starts the bar at 191. Heights do not depend on the width, so IsScrolling
        // still holds after this.
        for (PopupListItem& item : m_vecItems) item.rcItem.right = m_nListWidth - m_nScrollWidth - kMargin;
    }
    PlaceDeleteButton();
    PlaceScrollBar(bScroll);
    InvalidateChanged(nullptr);
}

int CPopupList::RowHeight(int nIndex) const
{
    if (m_bSingleLine) return kRowHeight;
    if (nIndex == m_nHoverItem) return kHoverRowHeight;
    // The test for -1 matters: without a hover row, m_nHoverItem + 1 would be 0 and the first row
    // would pass for a neighbour.
    const BOOL bNeighbour = nIndex == m_nHoverItem - 1 || (m_nHoverItem != -1 && nIndex == m_nHoverItem + 1);
    return bNeighbour ? kNeighbourRowHeight : kRowHeight;
}

// Stacks the rows from the top margin without gaps, in content coordinates and at full width;
// LayoutItems cuts the right side afterwards if the list scrolls.
void CPopupList::PlaceRows()
{
    int y = kMargin;
    for (int i = 0; i < GetItemCount(); ++i) {
        const int nHeight = RowHeight(i);
        m_vecItems[i].rcItem = CRect(kMargin, y, m_nListWidth - kMargin, y + nHeight);
        y += nHeight;
    }
}

// At the right end of the hover row (after the rows made room for the scroll bar, so the
// button never lies under it).
void CPopupList::PlaceDeleteButton()
{
    if (!IsValidIndex(m_nHoverItem)) {
        // An empty rectangle contains no point, so the mouse code cannot hit a button that has no
        // row.
        m_rcDeleteButton.SetRectEmpty();
        return;
    }
    const CRect& rcRow = m_vecItems[m_nHoverItem].rcItem;
    // For a row ending at 198 and a frame of 16 by 16, the button spans 175 to 191. In a row 44
    // high it starts 1 + (44 - 16) / 2 = 15 below the row's top. Like the row, it is in content
    // coordinates.
    const int x = rcRow.right - m_nDeleteFrameWidth - kDeleteButtonGap;
    const int y = rcRow.top + 1 + (rcRow.Height() - m_nDeleteHeight) / 2;
    m_rcDeleteButton = CRect(x, y, x + m_nDeleteFrameWidth, y + m_nDeleteHeight);
}

BOOL CPopupList::IsScrolling() const { return m_nContentHeight > HeightLimit() ? TRUE : FALSE; }

// The cap keeps the window within the largest size allowed. The new width shows at the next
// LayoutItems.
void CPopupList::SetWidth(int nWidth) { m_nListWidth = std::min(nWidth, static_cast<int>(DuiLargestWindowSize().cx)); }

int CPopupList::HeightLimit() const
{
    // A list without a height of its own is still held to the work area: it scrolls past it.
    const int nLargest = DuiLargestWindowSize().cy;
    return m_nListHeight > 0 ? std::min(m_nListHeight, nLargest) : nLargest;
}

// The height limit is a maximum: a list whose rows need less is no taller than they are.
void CPopupList::FitWindow(BOOL bScroll)
{
    if (m_hWnd == nullptr) return;
    const int nHeight = bScroll ? HeightLimit() : m_nContentHeight;
    CRect rcWindow;
    GetWindowRect(&rcWindow);
    // Every mouse move lays the rows out again; the window is only touched when it must change.
    if (rcWindow.Size() != CSize(m_nListWidth, nHeight))
        SetWindowPos(nullptr, 0, 0, m_nListWidth, nHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Updated even when the window already had the right size, so that the popup's own size and
    // rectangle match what was laid out.
    m_nWidth = m_nListWidth;
    m_nHeight = nHeight;
    SetRect(CRect(0, 0, m_nWidth, m_nHeight));
}

void CPopupList::PlaceScrollBar(BOOL bScroll)
{
    if (m_pScroll == nullptr) return;
    if (bScroll) {
        // One pixel inside the popup's frame on the top, right and bottom. A list that does not
        // scroll keeps the old rectangle and just hides the bar.
        m_pScroll->SetRect(
            CRect(m_nListWidth - 1 - m_nScrollWidth, 1, m_nListWidth - 1, HeightLimit() - 1));
    }
    m_pScroll->SetVisible(bScroll);
    m_pScrollBar->SetScrollRange(m_nContentHeight);
}

// Before there is a window, gives the height FitWindow would choose, so the scroll arithmetic can
// already run.
int CPopupList::GetClientHeight() const
{
    if (m_hWnd != nullptr) {
        CRect rcClient;
        GetClientRect(&rcClient);
        return rcClient.Height();
    }
    return IsScrolling() ? HeightLimit() : m_nContentHeight;
}

// Maps the bar's position, 0 to nRange, onto the offset in pixels, 0 to content height less client
// height. With content 500, client 300 and a range of 500, position 250 gives 200 * 250 / 500 =
// 100. The product is taken in 64 bits so that it cannot overflow an int.
int CPopupList::GetScrollOffset() const
{
    if (!IsScrolling() || m_pScrollBar == nullptr) return 0;
    const int nRange = m_pScrollBar->GetScrollMaxRange();
    const int nMaxOffset = m_nContentHeight - GetClientHeight();
    if (nRange <= 0 || nMaxOffset <= 0) return 0;
    const int nPos = std::clamp(m_pScrollBar->GetScrollPos(), 0, nRange);
    return static_cast<int>(static_cast<long long>(nMaxOffset) * nPos / nRange);
}

void CPopupList::ScrollToOffset(int nOffset)
{
    if (m_pScrollBar == nullptr) return;
    const int nRange = m_pScrollBar->GetScrollMaxRange();
    const int nMaxOffset = m_nContentHeight - GetClientHeight();
    if (nRange <= 0 || nMaxOffset <= 0) return;
    nOffset = std::clamp(nOffset, 0, nMaxOffset);
    // Rounded up, so the offset worked out from the position reaches the one asked for.
    const long long llPos = (static_cast<long long>(nOffset) * nRange + nMaxOffset - 1) / nMaxOffset;
    m_pScrollBar->SetScrollPos(static_cast<int>(std::min<long long>(llPos, nRange)));
}

// Moving through the rows with the keys must not leave the hover row out of sight.
void CPopupList::ScrollHoverIntoView()
{
    if (!IsScrolling() || !IsValidIndex(m_nHoverItem)) return;
    const CRect& rcRow = m_vecItems[m_nHoverItem].rcItem;
    const int nOffset = GetScrollOffset();
    const int nClientHeight = GetClientHeight();
    // Scrolls no further than needed, and not at all when the row is in view. The margin counts as
    // part of the row, so going to the first row, whose top is 2, returns to offset 0. A row
    // ending at 350 in a client height of 300 gives offset 52.
    if (rcRow.top - kMargin < nOffset) {
        ScrollToOffset(rcRow.top - kMargin);
    } else if (rcRow.bottom + kMargin > nOffset + nClientHeight) {
        ScrollToOffset(rcRow.bottom + kMargin - nClientHeight);
    }
}

// ---- Looks --------------------------------------------------------------------------------------

void CPopupList::SetFont(const CString& strFont, int nFontSize, int nFontStyle)
{
    m_strFont = strFont;
    m_nFontSize = nFontSize;
    m_nFontStyle = nFontStyle;
}

BOOL CPopupList::AcceptImage(DuiSharedImage pImage, int nFrames, DuiSharedImage& pTarget, int& nFrameWidth, int& nHeight)
{
    // A failed load keeps the picture the list had.
    if (!HasArea(pImage)) return FALSE;
    // Width and height are read before the move below, which empties pImage. The division drops a
    // remainder: a strip 66 wide with 4 frames gives frames of 16, and its last 2 columns are not
    // shown.
    nFrameWidth = static_cast<int>(pImage->GetWidth()) / nFrames;
    nHeight = static_cast<int>(pImage->GetHeight());
    pTarget = std::move(pImage);
    return TRUE;
}

BOOL CPopupList::SetHeadImage(UINT nResourceID, const CString& strType)
{
    return AcceptImage(LoadSkinImageResource(nResourceID, strType, m_bImageUseECM), kHeadFrames, m_pHeadImage, m_nHeadFrameWidth,
                       m_nHeadHeight);
}

BOOL CPopupList::SetHeadImageFile(const CString& strFileName)
{
    return AcceptImage(LoadSharedSkinImageFile(strFileName, FALSE), kHeadFrames, m_pHeadImage, m_nHeadFrameWidth, m_nHeadHeight);
}

BOOL CPopupList::SetDeleteImage(UINT nResourceID, const CString& strType)
{
    if (!AcceptImage(LoadSkinImageResource(nResourceID, strType, m_bImageUseECM), kDeleteFrames, m_pDeleteImage, m_nDeleteFrameWidth,
                     m_nDeleteHeight))
        return FALSE;
    // The button's rectangle depends on the size of the picture's frame, so it must be worked out
    // again. The head picture needs no such step: it is stretched to each row's icon.
    PlaceDeleteButton();
    return TRUE;
}

BOOL CPopupList::SetDeleteImageFile(const CString& strFileName)
{
    if (!AcceptImage(LoadSharedSkinImageFile(strFileName, FALSE), kDeleteFrames, m_pDeleteImage, m_nDeleteFrameWidth, m_nDeleteHeight))
        return FALSE;
    PlaceDeleteButton();
    return TRUE;
}

// Shared by the head and the delete picture: the two member pointers say which setter takes a file
// and which a resource. An empty value, a name that resolves to nothing and a failed load all give
// E_FAIL, and the old picture stays.
HRESULT CPopupList::ApplyImageValue(const CString& strValue, BOOL bLoading, FileLoader pfnFile,
                                    ResourceLoader pfnResource)
{
    const CString strImage = strValue.IsEmpty() ? strValue : ResolveSkinImageName(strValue);
    if (strImage.IsEmpty()) return E_FAIL;
    const BOOL bLoaded = LoadImageValueWith(
        strImage, [&](const CString& strFile) { return (this->*pfnFile)(strFile); },
        [&](UINT nResourceID, LPCTSTR lpszType) { return (this->*pfnResource)(nResourceID, lpszType); });
    return bLoaded ? LoadingResult(bLoading) : E_FAIL;
}

HRESULT CPopupList::SetHeadImageValue(const CString& strValue, BOOL bLoading)
{
    return ApplyImageValue(strValue, bLoading, &CPopupList::SetHeadImageFile, &CPopupList::SetHeadImage);
}

HRESULT CPopupList::SetDeleteImageValue(const CString& strValue, BOOL bLoading)
{
    return ApplyImageValue(strValue, bLoading, &CPopupList::SetDeleteImageFile, &CPopupList::SetDeleteImage);
}

HRESULT CPopupList::SetScrollImage(const CString& strValue, BOOL bLoading)
{
    const CString strImage = strValue.IsEmpty() ? strValue : ResolveSkinImageName(strValue);
    if (strImage.IsEmpty()) return E_FAIL;
    // The conditional covers the whole && expression: a list without a bar and a bar that refuses
    // the picture both give E_FAIL.
    return m_pScroll != nullptr && m_pScroll->SetImageFromValue(strImage) ? LoadingResult(bLoading) : E_FAIL;
}

// ---- Painting -----------------------------------------------------------------------------------

int CPopupList::TextLeft(const PopupListItem& item) const
{
    if (item.pImage == nullptr) return kTextLeftPlain;
    return m_bSingleLine ? kTextLeftIcon : kTextLeftIconWithDesc;
}

// Draws the hover background and the texts, while DrawWindowEx draws the pictures. Both use the
// same clip, offset and visibility test, so a change to one belongs in the other too, or icons and
// texts come apart.
void CPopupList::DrawWindow(CDC& dc, CRect rcClient)
{
    if (m_vecItems.empty()) return;
    Gdiplus::Graphics graphics(dc.GetSafeHdc());
    // Rows scrolled half out of sight stay inside the popup's frame.
    CRect rcClip = rcClient;
    rcClip.DeflateRect(1, 1);
    graphics.SetClip(ToGdiRect(rcClip));
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    const std::unique_ptr<Gdiplus::Font> pFont = DuiButtonFace::CreateTitleFont(m_strFont, m_nFontSize, m_nFontStyle);
    const int nOffset = GetScrollOffset();
    for (int i = 0; i < GetItemCount(); ++i) {
        const PopupListItem& item = m_vecItems[i];
        CRect rcRow = item.rcItem;
        // Rows are kept in content coordinates and shifted on a copy, so painting does not alter
        // the layout.
        rcRow.OffsetRect(0, -nOffset);
        if (rcRow.bottom <= rcClient.top || rcRow.top >= rcClient.bottom) continue;
        const BOOL bHover = i == m_nHoverItem;
        if (bHover) {
            Gdiplus::SolidBrush brush{Gdiplus::Color(m_clrHover)};
            graphics.FillRectangle(&brush, ToGdiRect(rcRow));
        }
        DrawRowText(graphics, *pFont, item, rcRow, bHover);
    }
}

void CPopupList::DrawRowText(Gdiplus::Graphics& graphics, const Gdiplus::Font& font, const PopupListItem& item,
                             const CRect& rcRow, BOOL bHover) const
{
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentNear);
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap);
    const int x = rcRow.left + TextLeft(item);
    const int nWidth = rcRow.Width() - TextLeft(item) - 2;
    Gdiplus::SolidBrush brushText{Gdiplus::Color(item.clrText)};
    // A description shows just in the hover row, which is split in two: in a row 44 high the name
    // and the description get 22 each. Other rows, and a hover row without a description, have the
    // name centred over the full height.
    if (bHover && !item.strDesc.IsEmpty()) {
        const int nHalf = rcRow.Height() / 2;
        Gdiplus::SolidBrush brushDesc{Gdiplus::Color(item.clrDesc)};
        graphics.DrawString(item.strName, item.strName.GetLength(), &font, LayoutBox(x, rcRow.top + 1, nWidth, nHalf),
                            &format, &brushText);
        graphics.DrawString(item.strDesc, item.strDesc.GetLength(), &font,
                            LayoutBox(x, rcRow.top + 1 + nHalf, nWidth, nHalf), &format, &brushDesc);
        return;
    }
    graphics.DrawString(item.strName, item.strName.GetLength(), &font,
                        LayoutBox(x, rcRow.top, nWidth, rcRow.Height()), &format, &brushText);
}

void CPopupList::DrawWindowEx(CDC& dc, CRect rcClient)
{
    if (m_vecItems.empty()) return;
    Gdiplus::Graphics graphics(dc.GetSafeHdc());
    CRect rcClip = rcClient;
    rcClip.DeflateRect(1, 1);
    graphics.SetClip(ToGdiRect(rcClip));
    const int nOffset = GetScrollOffset();
    for (int i = 0; i < GetItemCount(); ++i) {
        const PopupListItem& item = m_vecItems[i];
        CRect rcRow = item.rcItem;
        rcRow.OffsetRect(0, -nOffset);
        if (rcRow.bottom <= rcClient.top || rcRow.top >= rcClient.bottom) continue;
        const BOOL bHover = i == m_nHoverItem;
        if (bHover && m_pDeleteImage != nullptr && m_nDeleteFrameWidth > 0) {
            CRect rcDelete = m_rcDeleteButton;
            rcDelete.OffsetRect(0, -nOffset);
            // The button's state serves directly as the frame index, so the order of the DELETE_
            // values must match the order of frames in the picture: state 1 with frames 16 wide
            // reads from x = 16.
            DrawPicture(graphics, m_pDeleteImage.get(), ToGdiRect(rcDelete), m_nDeleteButtonState * m_nDeleteFrameWidth,
                        0, m_nDeleteFrameWidth, m_nDeleteHeight);
        }
        DrawRowIcon(graphics, item, rcRow, bHover);
    }
}

void CPopupList::DrawRowIcon(Gdiplus::Graphics& graphics, const PopupListItem& item, const CRect& rcRow,
                             BOOL bHover) const
{
    if (item.pImage == nullptr) return;
    // A square with sides of the row height less 4, so the icon grows with the row: 20 in a row of
    // 24, 29 in one of 33 and 40 in the hover row of 44.
    const CRect rcIcon(rcRow.left + 1, rcRow.top + 2, rcRow.left + rcRow.Height() - 3, rcRow.bottom - 2);
    DrawPicture(graphics, item.pImage.get(), ToGdiRect(rcIcon), 0, 0, item.nImageWidth, item.nImageHeight);
    // The head picture is a frame laid over the icon, so it must be drawn after it; rows without
    // an icon get none.
    if (m_pHeadImage == nullptr || m_nHeadFrameWidth <= 0) return;
    const int nFrame = bHover ? 1 : 0;
    DrawImageFrame(graphics, m_pHeadImage.get(), rcIcon, nFrame * m_nHeadFrameWidth, 0, m_nHeadFrameWidth,
                   m_nHeadHeight, kHeadFrameCorner);
}

// ---- Mouse --------------------------------------------------------------------------------------

int CPopupList::ItemAtContentPoint(CPoint point) const
{
    for (int i = 0; i < GetItemCount(); ++i) {
        if (m_vecItems[i].rcItem.PtInRect(point)) return i;
    }
    return -1;
}

BOOL CPopupList::OnWindowMouseMove(CPoint point)
{
    CRect rcClient;
    GetClientRect(&rcClient);
    if (!rcClient.PtInRect(point)) {
        // Outside the client area the delete button loses its highlight, but the hover row stays,
        // so the keys go on from it.
        m_nDeleteButtonState = DELETE_NORMAL;
        return TRUE;
    }
    if (m_vecItems.empty()) return FALSE;
    const CPoint ptContent = ToContent(point);
    const int nIndex = ItemAtContentPoint(ptContent);
    if (nIndex >= 0) m_nHoverItem = nIndex;
    // Must come between the two hit tests: a new hover row changes row heights and moves the
    // delete button, which is then tested at its new place.
    LayoutItems();
    const BOOL bOverDelete = m_pDeleteImage != nullptr && m_rcDeleteButton.PtInRect(ptContent);
    m_nDeleteButtonState = bOverDelete ? DELETE_HOVER : DELETE_NORMAL;
    return TRUE;
}

BOOL CPopupList::OnWindowLButtonDown(CPoint)
{
    // The state was set by the last mouse move, so the point need not be tested again. Any other
    // press is left to the caller with FALSE; rows are chosen on release.
    if (m_nDeleteButtonState != DELETE_HOVER) return FALSE;
    m_nDeleteButtonState = DELETE_PRESSED;
    return TRUE;
}

BOOL CPopupList::OnWindowLButtonUp(CPoint point)
{
    const CPoint ptContent = ToContent(point);
    if (m_nDeleteButtonState == DELETE_PRESSED) {
        const BOOL bInside = m_pDeleteImage != nullptr && m_rcDeleteButton.PtInRect(ptContent);
        // The state is settled before the report, and no member is read after it, so an opener
        // that answers by calling DeleteItem finds the list consistent. The list does not remove
        // the row itself.
        m_nDeleteButtonState = bInside ? DELETE_HOVER : DELETE_NORMAL;
        if (bInside && IsValidIndex(m_nHoverItem)) ReportToOpener(REPORT_DELETE, m_nHoverItem);
        return TRUE;
    }
    // The hover row outlives the mouse leaving the rows, so the point is tested too: a release on
    // the margin or beside the narrowed rows chooses nothing.
    if (IsValidIndex(m_nHoverItem) && m_vecItems[m_nHoverItem].rcItem.PtInRect(ptContent)) {
        ReportToOpener(REPORT_CHOOSE, m_nHoverItem);
        return TRUE;
    }
    return FALSE;
}

BOOL CPopupList::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    if (m_pScroll == nullptr || !m_pScroll->GetVisible()) return CDlgPopup::OnMouseWheel(nFlags, zDelta, pt);
    const int nRange = std::max(m_pScrollBar->GetScrollMaxRange(), 0);
    // The delta is taken in units of the bar's position, not in rows or pixels. A notch is 120:
    // turned towards the user it moves position 100 to 220, turned away it would give -20 and
    // stops at 0.
    m_pScrollBar->SetScrollPos(std::clamp(m_pScrollBar->GetScrollPos() - zDelta, 0, nRange));
    m_pScroll->UpdateControl(TRUE, TRUE);
    // Another row now lies under the cursor.
    RetrackHover();
    return TRUE;
}

// ---- Keys ---------------------------------------------------------------------------------------

void CPopupList::MoveHover(int nIndex)
{
    m_nHoverItem = nIndex;
    LayoutItems();
    ScrollHoverIntoView();
}

BOOL CPopupList::OnWindowKeyDown(UINT nChar, UINT, UINT)
{
    switch (nChar) {
    case VK_UP:
        if (m_vecItems.empty()) return FALSE;
        // Up on the first row closes the list, whereas Down on the last row below answers FALSE
        // and changes nothing.
        if (m_nHoverItem <= 0) {
            RequestClose();
        } else {
            MoveHover(m_nHoverItem - 1);
        }
        return TRUE;
    case VK_DOWN:
        if (!IsValidIndex(m_nHoverItem + 1)) return FALSE;
        MoveHover(m_nHoverItem + 1);
        return TRUE;
    case VK_RETURN:
        // An empty list has no row to choose: nothing is reported.
        if (IsValidIndex(m_nHoverItem)) ReportToOpener(REPORT_CHOOSE, m_nHoverItem);
        return TRUE;
    case VK_ESCAPE:
        // Closes without a report, so the opener gets no choice from this list.
        RequestClose();
        return TRUE;
    default:
        return FALSE;
    }
}

// ---- Reports ------------------------------------------------------------------------------------

UINT CPopupList::GetReportMessage() const { return m_uReportMessage != 0 ? m_uReportMessage : m_uMessageID; }

// wParam tells what happened, REPORT_CHOOSE or REPORT_DELETE, and lParam is the row's index. The
// index holds just until rows are added or deleted, so an opener that needs the row later should
// fetch its value at once.
void CPopupList::ReportToOpener(WPARAM wParam, LPARAM lParam)
{
    SendMessageToParent(GetReportMessage(), wParam, lParam);
}
