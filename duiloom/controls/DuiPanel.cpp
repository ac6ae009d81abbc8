// CDuiPanel: structure, XML, layout, scrolled drawing, state propagation and events.
#include "DuiPanel.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <vector>

#include "Area.h"
#include "CheckButton.h"
#include "DuiAnimateImage.h"
#include "DuiButton.h"
#include "DuiEdit.h"
#include "DuiFrame.h"
#include "DuiLayout.h"
#include "DuiLoadBudget.h"
#include "DuiPicture.h"
#include "DuiRadioButton.h"
#include "DuiScrollHorizontal.h"
#include "DuiScrollVertical.h"
#include "DuiSystem.h"
#include "DuiTabCtrl.h"
#include "DuiXmlDocument.h"
#include "DuiXmlNesting.h"
#include "IDuiDialogWindow.h"
#include "IDuiPopupWindow.h"
#include "ImageButton.h"
#include "ImageString.h"
#include "Rectangle.h"

namespace {

// Besides being the factory tag and the class test, this is the root element LoadXmlFileNode looks
// for in a panel's file.
const wchar_t kPanelTag[] = L"div";

BOOL IsAnyClass(const CControlBase* pControl, const wchar_t* const* ppTags, size_t nCount)
{
    for (size_t i = 0; i < nCount; ++i) {
        if (pControl->IsClass(ppTags[i])) return TRUE;
    }
    return FALSE;
}

// A framework without factory records (one made without its built-in controls) still gets the
// panels and simple controls of this layer, so that pages and nested panels load.
CControlBase* CreateLayerControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    using Creator = CControlBase* (*)(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent);
    // Tried from first to last; the first creator that answers a control ends the search.
    static const Creator kCreators[] = {
        &CDuiPanel::CreateControl,      &CDuiButton::CreateControl,       &CImageButton::CreateControl,
        &CCheckButton::CreateControl,   &CDuiRadioButton::CreateControl,  &CArea::CreateControl,
        &CDuiFrame::CreateControl,      &CDuiPicture::CreateControl,      &CRectangle::CreateControl,
        &CImageString::CreateControl,   &CDuiAnimateImage::CreateControl, &CDuiScrollVertical::CreateControl,
        &CDuiScrollHorizontal::CreateControl,
    };
    for (Creator pfnCreate : kCreators) {
        if (CControlBase* pControl = pfnCreate(lpszTag, hWnd, pParent)) return pControl;
    }
    return nullptr;
}

// The XML files being loaded on this thread, outermost first, by the system's spelling of their
// names: a file whose "div" names itself, directly or through nested panels, in any case or
// separator, would otherwise load forever.
std::vector<CString>& XmlFilesLoading()
{
    static std::vector<CString> s_files;  // UI thread only
    return s_files;
}

class XmlFileLoadScope {
public:
    // The destructor takes off whatever name is last, so scopes must end in the reverse order of
    // their start. As a local variable of the loader it does so on each way out.
    explicit XmlFileLoadScope(const CString& strFile) { XmlFilesLoading().push_back(DuiSystem::FileNameKey(strFile)); }
    ~XmlFileLoadScope() { XmlFilesLoading().pop_back(); }
    XmlFileLoadScope(const XmlFileLoadScope&) = delete;
    XmlFileLoadScope& operator=(const XmlFileLoadScope&) = delete;

    static BOOL IsLoading(const CString& strFile)
    {
        const std::vector<CString>& files = XmlFilesLoading();
        return std::find(files.begin(), files.end(), DuiSystem::FileNameKey(strFile)) != files.end() ? TRUE : FALSE;
    }
};

// The offset along one axis for a bar position: the share of the hidden part, kept on it.
int ScrollOffsetOf(int nContent, int nView, const CDuiScroll* pBar)
{
    // The bar's position is scaled to the part of the content that does not fit: content 1000,
    // view 400, maximum range 1000 and position 250 give 600 hidden and an offset of 600 * 250 /
    // 1000 = 150. The product is taken in 64 bits, so large contents do not overflow, and the
    // clamp covers a position outside the range. A missing bar, content that fits or an empty
    // range gives 0.
    if (pBar == nullptr || nContent <= nView) return 0;
    const int nMax = pBar->GetScrollMaxRange();
    if (nMax <= 0) return 0;
    const long long llHidden = static_cast<long long>(nContent) - nView;
    const long long llOffset = llHidden * pBar->GetScrollPos() / nMax;
    return static_cast<int>(std::clamp(llOffset, 0LL, llHidden));
}

// The panel's bar of that kind: the first child of the class with the bar's id.
template <typename Bar>
Bar* FindBar(const std::vector<CControlBase*>& vecControls, UINT uID)
{
    // The bars are looked up on each call instead of being kept in members, so no pointer can
    // outlive a bar that was removed. A child that merely shares the id but is of another class is
    // passed over.
    for (CControlBase* pControl : vecControls) {
        if (pControl->GetID() != uID) continue;
        if (auto* pBar = dynamic_cast<Bar*>(pControl)) return pBar;
    }
    return nullptr;
}

}  // namespace

// ---- Construction ------------------------------------------------------------------------------

CDuiPanel::CDuiPanel(HWND hWnd, CDuiObject* pParent) : CControlBaseFont(hWnd, pParent)
{
    m_bDblClk = TRUE;
    // Both bars exist before any attribute is read, because "img-scroll" and "img-scrollh" fail
    // without a bar to put the picture on. LayoutInRect gives them their place along the right and
    // bottom edges.
    AddControl(new CDuiScrollVertical(hWnd, this, VSCROLL_ID, CRect(-kDefaultScrollWidth, 0, 0, 0), TRUE));
    AddControl(new CDuiScrollHorizontal(hWnd, this, HSCROLL_ID, CRect(0, -kDefaultScrollWidth, 0, 0), TRUE));
}

CDuiPanel::~CDuiPanel()
{
    // The plug-in goes before the children, as it may still point at them.
    UnloadPlugin();
}

BOOL CDuiPanel::IsContainerControl(const CControlBase* pControl)
{
    // Children that are containers themselves pass visibility on to their own children.
    const LPCTSTR lpszContainers[] = {kPanelTag, CDuiTabCtrl::GetControlTag(), CDuiLayout::GetControlTag()};
    return IsAnyClass(pControl, lpszContainers, std::size(lpszContainers));
}

LPCTSTR CDuiPanel::GetControlTag() { return kPanelTag; }

CControlBase* CDuiPanel::CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    return IsSameTag(lpszTag, kPanelTag) ? new (std::nothrow) CDuiPanel(hWnd, pParent) : nullptr;
}

BOOL CDuiPanel::IsClass(LPCTSTR lpszTag) const { return IsSameTag(lpszTag, kPanelTag); }

LPCTSTR CDuiPanel::GetClassTag() const { return kPanelTag; }

LPCTSTR CDuiPanel::GetBaseClassTag() const { return nullptr; }

// ---- The bars ----------------------------------------------------------------------------------

CDuiScrollVertical* CDuiPanel::GetVScrollBar() const
{
    return FindBar<CDuiScrollVertical>(m_vecControl, VSCROLL_ID);
}

CDuiScrollHorizontal* CDuiPanel::GetHScrollBar() const
{
    return FindBar<CDuiScrollHorizontal>(m_vecControl, HSCROLL_ID);
}

BOOL CDuiPanel::IsScrollBar(const CControlBase* pControl) const
{
    // The null test is needed: for a panel that lacks a bar the getter answers null, and a null
    // argument would then compare equal to it.
    return (pControl != nullptr && (pControl == GetVScrollBar() || pControl == GetHScrollBar())) ? TRUE : FALSE;
}

void CDuiPanel::MeasureChildren(BOOL bWithBackgrounds)
{
    // The bars lie along the panel's own edges and would count as content that reaches them. The
    // extents are not cleared here; a caller that wants them to shrink sets both to 0 first.
    const CControlBase* pVScroll = GetVScrollBar();
    const CControlBase* pHScroll = GetHScrollBar();
    for (CControlBase* pControl : m_vecControl) {
        if (pControl != pVScroll && pControl != pHScroll) MeasureContent(pControl);
    }
    if (!bWithBackgrounds) return;
    for (CControlBase* pControl : m_vecArea) MeasureContent(pControl);
}

CSize CDuiPanel::GetScrollOffset() const
{
    // With scrolling off the offset is zero whatever the bars say. Drawing, mouse points and
    // repaint areas all take the offset from here, which keeps them in step.
    if (!m_bEnableScroll) return CSize(0, 0);
    return CSize(ScrollOffsetOf(m_nVirtualWidth, m_rc.Width(), GetHScrollBar()),
                 ScrollOffsetOf(m_nVirtualHeight, m_rc.Height(), GetVScrollBar()));
}

void CDuiPanel::UpdateScrollBars()
{
    // Must follow each change of the extents or of the panel's rectangle, since the bars hold
    // their own visibility and range. The range is the full content size, not the hidden part;
    // ScrollOffsetOf does that conversion.
    if (CDuiScrollVertical* pBar = GetVScrollBar()) {
        pBar->SetVisible(HasVerticalOverflow());
        pBar->SetScrollRange(m_nVirtualHeight);
    }
    if (CDuiScrollHorizontal* pBar = GetHScrollBar()) {
        pBar->SetVisible(HasHorizontalOverflow());
        pBar->SetScrollRange(m_nVirtualWidth);
    }
}

void CDuiPanel::MeasureContent(CControlBase* pControl)
{
    // Extents are distances from the panel's top left corner: a child whose bottom is at 700 in a
    // panel that starts at 100 needs a height of 600. They only grow here, and content above or
    // left of the panel adds nothing.
    const CRect rc = pControl->GetRect();
    m_nVirtualHeight = std::max(m_nVirtualHeight, static_cast<int>(rc.bottom - m_rc.top));
    m_nVirtualWidth = std::max(m_nVirtualWidth, static_cast<int>(rc.right - m_rc.left));
}

// ---- Attributes --------------------------------------------------------------------------------

HRESULT CDuiPanel::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    // The base gets the attribute first; the panel's table is tried only when the base fails, so a
    // name that both know goes to the base.
    const HRESULT hr = CControlBaseFont::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr)) return hr;

    static const DuiAttributeEntry<CDuiPanel> kAttributes[] = {
        {L"img-scroll", &CDuiPanel::SetVScrollImage},
        {L"img-scrollh", &CDuiPanel::SetHScrollImage},
        {L"scroll-width", &CDuiPanel::SetScrollWidthAttribute},
        {L"xml", &CDuiPanel::SetXmlFile},
        {L"plugin", &CDuiPanel::LoadPlugin},
        {L"scroll", &CDuiPanel::SetScrollAttribute},
    };
    return ApplyAttributeTable(this, kAttributes, strName, strValue, bLoading);
}

HRESULT CDuiPanel::SetBarImage(CControlBaseFont* pBar, const CString& strValue, BOOL bLoading)
{
    // All checks come before the bar is touched, so an empty or unresolved name leaves its present
    // picture alone.
    if (pBar == nullptr || strValue.IsEmpty()) return E_FAIL;
    const CString strImage = ResolveSkinImageName(strValue);
    if (strImage.IsEmpty()) return E_FAIL;
    return pBar->SetImageFromValue(strImage) ? LoadingResult(bLoading) : E_FAIL;
}

HRESULT CDuiPanel::SetVScrollImage(const CString& strValue, BOOL bLoading)
{
    return SetBarImage(GetVScrollBar(), strValue, bLoading);
}

HRESULT CDuiPanel::SetHScrollImage(const CString& strValue, BOOL bLoading)
{
    return SetBarImage(GetHScrollBar(), strValue, bLoading);
}

HRESULT CDuiPanel::SetScrollWidthAttribute(const CString& strValue, BOOL)
{
    // A negative width would turn the bars inside out and widen the view past the panel.
    m_nScrollWidth = std::max(DuiStrToInt(strValue), 0);
    // S_FALSE passes SUCCEEDED, so the attribute counts as taken. The bars get the new width at
    // the next LayoutInRect.
    return S_FALSE;
}

HRESULT CDuiPanel::SetScrollAttribute(const CString& strValue, BOOL)
{
    // Read as a number: anything but 0 turns scrolling on.
    m_bEnableScroll = DuiStrToInt(strValue);
    return S_FALSE;
}

// ---- XML ---------------------------------------------------------------------------------------

HRESULT CDuiPanel::SetXmlFile(const CString& strValue, BOOL bLoading)
{
    if (strValue.IsEmpty()) return E_FAIL;
    // The framework log has the reason of a failure; loading the dialog goes on.
    LoadXmlFileNode(strValue, FALSE);
    return LoadingResult(bLoading);
}

BOOL CDuiPanel::LoadXmlFile(const CString& strFileName) { return LoadXmlFileNode(strFileName, TRUE); }

BOOL CDuiPanel::LoadXmlFileNode(const CString& strFileName, BOOL bLogFailures)
{
    // Tested before the file is opened. If a.xml loads b.xml and that names a.xml again, the list
    // holds a and b, so the second a is refused and b goes on without it. This failure is logged
    // whatever bLogFailures says, as long as the load budget grants a line.
    if (XmlFileLoadScope::IsLoading(strFileName)) {
        if (CDuiLoadBudget::TakeLogLine(L"already being loaded"))
            DuiSystem::WriteLog(DuiSystem::LOG_LEVEL_ERROR, L"CDuiPanel::LoadXmlFile %s failed, already being loaded",
                                strFileName.GetString());
        return FALSE;
    }
    DuiSystem* pSystem = LiveFramework();
    DuiXmlDocument xmlDoc;
    if (pSystem == nullptr || !pSystem->LoadXmlFile(xmlDoc, strFileName)) {
        if (bLogFailures)
            DuiSystem::WriteLog(DuiSystem::LOG_LEVEL_ERROR, L"CDuiPanel::LoadXmlFile %s failed",
                                strFileName.GetString());
        return FALSE;
    }
    // Stored as soon as the document is read, so the name stays set even when the root element is
    // missing or the panel fails to load.
    m_strXmlFile = strFileName;
    const DuiXmlNode node = DuiSystem::GetRootElement(xmlDoc, kPanelTag);
    if (!node.IsValid()) {
        if (bLogFailures)
            DuiSystem::WriteLog(DuiSystem::LOG_LEVEL_ERROR, L"CDuiPanel::LoadXmlFile %s failed, not found div node",
                                strFileName.GetString());
        return FALSE;
    }
    // Has to live until LoadXmlNode returns: panels inside the file come back to this method
    // through their "xml" attribute and must find the name in the list.
    XmlFileLoadScope scope(strFileName);
    // Each file loaded inside another counts one level, and one file of the load's budget.
    const CDuiLoadBudget budget(strFileName);
    const CDuiXmlNesting nesting(node, this);
    // The budget and the nesting depth are asked before LoadXmlNode, so a refused file brings no
    // children into the panel.
    if (!budget.IsAllowed() || !nesting.IsAllowed() || !LoadXmlNode(node, TRUE)) {
        if (bLogFailures)
            DuiSystem::WriteLog(DuiSystem::LOG_LEVEL_ERROR, L"CDuiPanel::LoadXmlFile %s failed, load div node fail",
                                strFileName.GetString());
        return FALSE;
    }
    return TRUE;
}

BOOL CDuiPanel::LoadXmlNode(DuiXmlNode node, BOOL)
{
    // The attributes are read first, and an "xml" among them already fills this panel from its
    // file; the element's own children are then added to those. The result of LoadChildControls is
    // not used, so a panel nested too deep still loads, but without children.
    if (!CControlBaseFont::LoadXmlNode(node, TRUE)) return FALSE;
    LoadChildControls(m_rc, node);
    return TRUE;
}

BOOL CDuiPanel::LoadChildControls(CRect, DuiXmlNode node)
{
    const CDuiXmlNesting nesting(node, this);
    if (node.IsValid() && nesting.IsAllowed()) {
        // The budget is asked again before each child, so a load that runs out of it stops between
        // two siblings and keeps the controls made so far.
        for (DuiXmlNode child = node.GetFirstChild(); child.IsValid() && !CDuiLoadBudget::IsSpent();
             child = child.GetNextSibling()) {
            const LPCWSTR lpszTag = child.GetName();
            if (lpszTag == nullptr || *lpszTag == L'\0') continue;  // text between the elements
            CControlBase* pControl = CreateControl(lpszTag);
            if (pControl == nullptr) continue;
            // The result is not looked at: a child that fails to load still joins one of the two
            // lists, so the panel keeps hold of each control it creates.
            pControl->LoadXmlNode(child, TRUE);
            if (pControl->IsBackdrop()) {
                // Backdrops stay out of m_vecControl, and so out of the loops here that scroll
                // children, pass on states or find the target of an event. They do count towards
                // the content size.
                m_vecArea.push_back(pControl);
            } else {
                AddControl(pControl);
            }
        }
        // Measured afresh over everything the panel holds, so that children an "xml" file
        // brought in before the element's own ones count too.
        m_nVirtualHeight = 0;
        m_nVirtualWidth = 0;
        MeasureChildren(TRUE);
        UpdateScrollBars();
    }
    // Set even when no child was loaded. From now on OnChildUpdate also looks for controls above
    // the one that changed.
    m_bInit = TRUE;
    return TRUE;
}

BOOL CDuiPanel::FindOwnerWindow(HWND& hWnd) const
{
    // Answers TRUE with a null handle when the chain ends at a dialog or popup that has no window
    // yet, and controls are then created without one. FALSE means that the panel has no handle and
    // no such window was found above it; CreateControl then makes nothing.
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
        pObject = pControl != nullptr ? pControl->GetParent() : nullptr;
    }
    return FALSE;
}

CControlBase* CDuiPanel::CreateControl(LPCTSTR lpszTag)
{
    HWND hWnd = nullptr;
    if (lpszTag == nullptr || !FindOwnerWindow(hWnd)) return nullptr;
    DuiSystem* pSystem = LiveFramework();
    // Only a live framework with an empty factory list uses the built-in table; without a
    // framework the call below is made as well.
    if (pSystem != nullptr && pSystem->GetControlFactoryList()->empty()) return CreateLayerControl(lpszTag, hWnd, this);
    // With records, a tag that none of them makes is skipped.
    return DuiSystem::CreateControlByTag(lpszTag, hWnd, this);
}

void CDuiPanel::RemoveChildControls()
{
    // Going backwards keeps the indexes still to be visited valid as the vector shrinks, and the
    // bound is tested again in case a removal takes out more than one entry. The bars are spared,
    // and the backdrops in m_vecArea stay, so the measuring below finds only them.
    for (size_t i = m_vecControl.size(); i-- > 0;) {
        if (i < m_vecControl.size() && !IsScrollBar(m_vecControl[i])) RemoveControl(m_vecControl[i]);
    }
    m_nVirtualHeight = 0;
    m_nVirtualWidth = 0;
    MeasureChildren(TRUE);
    UpdateScrollBars();
}

// ---- Layout ------------------------------------------------------------------------------------

void CDuiPanel::LayoutInRect(CRect rc)
{
    // The base comes first because MeasureContent works from m_rc, which has to be the new
    // rectangle by then.
    CControlBaseFont::LayoutInRect(rc);
    if (IDuiPluginPanel* pPlugin = GetPluginObject()) pPlugin->LayoutInRect(rc);
    CDuiScrollVertical* pVScroll = GetVScrollBar();
    CDuiScrollHorizontal* pHScroll = GetHScrollBar();
    for (CControlBase* pControl : m_vecControl) {
        // Both bars span the whole side, so they overlap in the corner when both show.
        if (pControl == pVScroll) {
            // For a panel of 300 by 200 at the origin and a bar width of 12, the vertical bar
            // covers x 288 to 300 over the full height and the horizontal one y 188 to 200 over
            // the full width.
            pControl->SetRect(CRect(rc.right - m_nScrollWidth, rc.top, rc.right, rc.bottom));
        } else if (pControl == pHScroll) {
            pControl->SetRect(CRect(rc.left, rc.bottom - m_nScrollWidth, rc.right, rc.bottom));
        } else {
            MeasureContent(pControl);
        }
    }
    UpdateScrollBars();
}

void CDuiPanel::RecalcPosition()
{
    // The layout measured the children before they moved; the content must reach them where
    // they stand now, or their far part could never be scrolled into view.
    CControlBaseFont::RecalcPosition();
    // Backdrops are not measured again, but what they added while loading stays, as the extents
    // are not reset here.
    MeasureChildren(FALSE);
    UpdateScrollBars();
}

// ---- Drawing -----------------------------------------------------------------------------------

BOOL CDuiPanel::DrawChildren(CDC& dc, CRect rcUpdate)
{
    // Without an offset to apply, the buffer and its two copies can be spared.
    if (!m_bEnableScroll || (!HasVerticalOverflow() && !HasHorizontalOverflow()))
        return CControlBaseFont::DrawChildren(dc, rcUpdate);
    return DrawChildrenScrolled(dc, rcUpdate);
}

BOOL CDuiPanel::DrawChildrenScrolled(CDC& dc, CRect rcUpdate)
{
    const BOOL bVertical = HasVerticalOverflow();
    const BOOL bHorizontal = HasHorizontalOverflow();
    const CSize offset = GetScrollOffset();
    // Each bar takes its width from the other axis: a panel of 300 by 200 with only a vertical bar
    // of 12 leaves a view of 288 by 200.
    const CSize sizeView(m_rc.Width() - (bVertical ? m_nScrollWidth : 0),
                         m_rc.Height() - (bHorizontal ? m_nScrollWidth : 0));
    // The buffer works in window coordinates, so children draw at their own rectangles; it
    // ends where the shown part of the content ends, nothing below or right of it is copied.
    const CPoint ptView(m_rc.left + offset.cx, m_rc.top + offset.cy);
    // The buffer starts at the window's origin and not at the panel's. For a panel at (10, 20), an
    // offset of 150 down and a view of 288 by 200, ptView is (10, 170) and the buffer 298 by 370.
    // A child at y 200 draws there at 200 and lands on the window at 20 + (200 - 170) = 50.
    const int nBufferWidth = ptView.x + sizeView.cx;
    const int nBufferHeight = ptView.y + sizeView.cy;

    DrawBuffer buffer;  // made and freed on every paint
    const BOOL bDrawn = sizeView.cx > 0 && sizeView.cy > 0 && buffer.Recreate(&dc, nBufferWidth, nBufferHeight);
    if (bDrawn) {
        // What lies under the panel (background, "area" and "frame" controls) stays behind the
        // visible part of the content.
        buffer.dc.BitBlt(ptView.x, ptView.y, sizeView.cx, sizeView.cy, &dc, m_rc.left, m_rc.top, SRCCOPY);
        // The update rectangle is in window coordinates while the children draw at unscrolled
        // ones, so it moves by the offset too; otherwise they would be asked for the wrong part.
        CRect rcMoved = rcUpdate;
        rcMoved.OffsetRect(offset);
        // A cached image holds what lay under the control at the old offset, along either axis.
        const BOOL bMoved = offset.cy != m_nVirtualTop || offset.cx != m_nVirtualLeft;
        const CControlBase* pVScroll = GetVScrollBar();
        const CControlBase* pHScroll = GetHScrollBar();
        for (CControlBase* pControl : m_vecControl) {
            if (pControl == pVScroll || pControl == pHScroll || !pControl->IsControlVisible()) continue;
            if (bMoved) pControl->UpdateControl(TRUE, FALSE);
            pControl->Draw(buffer.dc, rcMoved);
        }
    }
    // The bars go straight onto the window's picture, outside the region copied back below.
    if (CDuiScrollVertical* pBar = GetVScrollBar()) pBar->Draw(dc, pBar->GetRect());
    if (CDuiScrollHorizontal* pBar = GetHScrollBar()) pBar->Draw(dc, pBar->GetRect());
    // A view without area or a failed buffer ends here with only the bars drawn. The old offsets
    // are kept, so the next paint that succeeds still sees the move and refreshes the children.
    if (!bDrawn) return FALSE;
    m_nVirtualTop = offset.cy;
    m_nVirtualLeft = offset.cx;
    dc.BitBlt(m_rc.left, m_rc.top, sizeView.cx, sizeView.cy, &buffer.dc, ptView.x, ptView.y, SRCCOPY);
    return TRUE;
}

LRESULT CDuiPanel::OnChildUpdate(CRect rcUpdate, BOOL bRebuild, CControlBase* pControl)
{
    if (pControl == nullptr) return 0;
    if (bRebuild) pControl->SetCacheValid(FALSE, 0);
    CRect rcArea = rcUpdate;
    // rcArea is still in content coordinates here and may grow by the controls that overlap the
    // changed one; the offset is taken off afterwards, which turns it into window coordinates.
    if (m_bInit) AddControlsAbove(pControl, rcUpdate, rcArea);
    const CSize offset = GetScrollOffset();
    rcArea.OffsetRect(-offset.cx, -offset.cy);
    // The union makes the repaint cover at least the whole panel; the area worked out above
    // matters only where it sticks out of it.
    rcArea.UnionRect(&rcArea, &m_rc);
    InvalidateRect(&rcArea, TRUE);
    return 0;
}

void CDuiPanel::AddControlsAbove(const CControlBase* pControl, const CRect& rcUpdate, CRect& rcArea)
{
    // The flag is set after the test, so the control itself is skipped and only those later in the
    // list are looked at: for A, B, C and an update of B, only C is. Overlap is tested against
    // rcUpdate, not the growing rcArea, so a control that merely touches C is not drawn in. Their
    // caches are dropped because they may hold the old picture of what lies beneath.
    BOOL bAbove = FALSE;
    for (CControlBase* pOther : ChildrenThatMayShow()) {
        if (bAbove && pOther->IsControlVisible()) {
            const CRect rcOther = pOther->GetRect();
            CRect rcMeet;
            if (rcMeet.IntersectRect(&rcOther, &rcUpdate)) {
                rcArea.UnionRect(&rcArea, &rcOther);
                pOther->SetCacheValid(FALSE, 0);
            }
        }
        if (pOther == pControl) bAbove = TRUE;
    }
}

// ---- States ------------------------------------------------------------------------------------

void CDuiPanel::SetVisibleState(BOOL bIsVisible)
{
    CControlBaseFont::SetVisibleState(bIsVisible);
    for (CControlBase* pControl : m_vecControl) {
        if (IsContainerControl(pControl)) {
            pControl->SetVisibleState(bIsVisible);
        } else if (pControl->IsClass(CDuiEdit::GetControlTag())) {
            // An "edit" has its native window hidden even when the panel is being shown. "Myedit"
            // is not of this class and takes the last branch, so its native edit appears with the
            // panel.
            pControl->ShowNativeWindow(FALSE);
        } else {
            pControl->ShowNativeWindow(pControl->IsControlVisible());
        }
    }
    if (IDuiPluginPanel* pPlugin = GetPluginObject()) pPlugin->SetVisibleState(bIsVisible);
}

void CDuiPanel::SetHideState(BOOL bIsHide)
{
    CControlBaseFont::SetHideState(bIsHide);
    for (CControlBase* pControl : m_vecControl) {
        if (IsContainerControl(pControl)) {
            pControl->SetHideState(bIsHide);
        } else {
            // Unlike SetVisibleState, this has no special case for "edit": its native window
            // follows the control's own visibility.
            pControl->ShowNativeWindow(pControl->IsControlVisible());
        }
    }
    // The plug-in is told in terms of visibility, hence the reversed value.
    if (IDuiPluginPanel* pPlugin = GetPluginObject()) pPlugin->SetVisibleState(!bIsHide);
}

void CDuiPanel::SetDisableState(BOOL bIsDisable)
{
    CControlBaseFont::SetDisableState(bIsDisable);
    // Reaches each entry of m_vecControl, the bars included, and overwrites its state: enabling
    // the panel also enables a child that had been disabled on its own.
    for (CControlBase* pControl : m_vecControl) pControl->SetDisableState(bIsDisable);
    if (IDuiPluginPanel* pPlugin = GetPluginObject()) pPlugin->SetDisableState(bIsDisable);
}

// ---- Events ------------------------------------------------------------------------------------

LRESULT CDuiPanel::OnChildMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return OnMessage(uID, uMsg, wParam, lParam);
}

LRESULT CDuiPanel::OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    for (CControlBase* pControl : m_vecControl) {
        // Only direct children are compared, and with duplicate ids the first one in the list gets
        // the event.
        if (pControl->GetID() == uID) return pControl->OnMessage(uID, uMsg, wParam, lParam);
    }
    // A loaded plug-in takes each event that no child matched, and its answer is final; the base
    // gets such events only when there is no plug-in.
    if (IDuiPluginPanel* pPlugin = GetPluginObject()) return pPlugin->OnMessage(uID, uMsg, wParam, lParam);
    return CControlBaseFont::OnMessage(uID, uMsg, wParam, lParam);
}

BOOL CDuiPanel::AdjustMousePoint(CPoint& point)
{
    // With a plug-in the decision is entirely its own, and the panel's offset is not added.
    if (IDuiPluginPanel* pPlugin = GetPluginObject()) return pPlugin->AdjustMousePoint(&point);
    if (!m_bEnableScroll || (!HasVerticalOverflow() && !HasHorizontalOverflow())) return FALSE;
    // The reverse of the shift made in drawing: with an offset of 150 down, a click at y 50
    // becomes 200, where the child's own rectangle lies. TRUE tells the caller that the point was
    // changed.
    point += GetScrollOffset();
    return TRUE;
}

BOOL CDuiPanel::OnScroll(BOOL bVertical, UINT nFlags, CPoint point)
{
    // The plug-in hears of the scroll first, but its answer does not stop the panel from scrolling
    // too.
    if (IDuiPluginPanel* pPlugin = GetPluginObject()) pPlugin->OnScroll(bVertical, nFlags, point);
    CDuiScrollVertical* pBar = GetVScrollBar();
    if (!m_bEnableScroll || pBar == nullptr || m_nVirtualHeight < m_rc.Height()) return FALSE;
    // An nFlags of 1 moves the bar by +1 row, any other value by -1. The repaint is requested only
    // if ScrollRows reports success, yet the answer is TRUE either way.
    if (pBar->ScrollRows(nFlags == 1 ? 1 : -1)) {
        UpdateControl(TRUE, FALSE);
        pBar->UpdateControl(TRUE, FALSE);
    }
    return TRUE;
}
