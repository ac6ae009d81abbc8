/*
 * Divides its rectangle along one axis into panels separated by split bars that the user can drag.
 * Loading turns child elements into division records, each pairing a panel with its wanted size
 * and limits. A layout pass walks the records in order, and each division starts where the bar
 * before it ended. The mouse handlers find a bar through the rectangles the last pass stored, and
 * a drag writes a new size into the record and places the layout again. Hit tests and size changes
 * therefore depend on a layout pass having run first.
 */
#include "DuiLayout.h"

#include <algorithm>
#include <new>

#include "DuiDraw.h"
#include "DuiPanel.h"
#include "DuiSystem.h"
#include "DuiXmlNesting.h"

namespace {

const wchar_t kLayoutTag[] = L"layout";
const wchar_t kDivisionElement[] = L"layout-div";

}  // namespace

// ---- Construction ------------------------------------------------------------------------------

CDuiLayout::CDuiLayout(HWND hWnd, CDuiObject* pParent) : CControlBaseFont(hWnd, pParent) {}

CDuiLayout::CDuiLayout(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc)
    : CControlBaseFont(hWnd, pParent, uControlID, rc)
{
}

CDuiLayout::~CDuiLayout() = default;

LPCTSTR CDuiLayout::GetControlTag() { return kLayoutTag; }

// Null means either a foreign tag or a failed allocation; the nothrow new raises no exception for
// the caller to handle.
CControlBase* CDuiLayout::CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    return IsSameTag(lpszTag, kLayoutTag) ? new (std::nothrow) CDuiLayout(hWnd, pParent) : nullptr;
}

BOOL CDuiLayout::IsClass(LPCTSTR lpszTag) const { return IsSameTag(lpszTag, kLayoutTag); }

LPCTSTR CDuiLayout::GetClassTag() const { return kLayoutTag; }

LPCTSTR CDuiLayout::GetBaseClassTag() const { return nullptr; }

// ---- Attributes --------------------------------------------------------------------------------

HRESULT CDuiLayout::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    // The base class gets the name first, and the table below is tried when it fails. An entry
    // whose name the base already accepts would never be reached.
    const HRESULT hr = CControlBaseFont::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr)) return hr;

    static const DuiAttributeEntry<CDuiLayout> kAttributes[] = {
        {L"layout-type", &CDuiLayout::SetLayoutTypeAttribute},
        {L"img-split", &CDuiLayout::SetSplitImageAttribute},
        {L"img-thumb", &CDuiLayout::SetThumbImageAttribute},
        {L"split-width", &CDuiLayout::SetSplitWidthAttribute},
        {L"split-imm", &CDuiLayout::SetSplitImmAttribute},
    };
    return ApplyAttributeTable(this, kAttributes, strName, strValue, bLoading);
}

// An unknown word fails and leaves the previous type in place. The type names the direction of the
// bars: "horizontal" stacks panels from top to bottom, "vertical" puts them side by side.
HRESULT CDuiLayout::SetLayoutTypeAttribute(const CString& strValue, BOOL)
{
    if (strValue == L"horizontal") {
        m_nLayoutType = LAYOUT_HORIZONTAL;
    } else if (strValue == L"vertical") {
        m_nLayoutType = LAYOUT_VERTICAL;
    } else {
        return E_FAIL;
    }
    return S_OK;
}

HRESULT CDuiLayout::SetSplitImageAttribute(const CString& strValue, BOOL bLoading)
{
    // The flag is passed as it stands now, so whatever sets m_bImageUseECM has to run before the
    // picture is loaded.
    return m_imageSplit.LoadValue(strValue, m_bImageUseECM, bLoading);
}

HRESULT CDuiLayout::SetThumbImageAttribute(const CString& strValue, BOOL bLoading)
{
    return m_imageThumb.LoadValue(strValue, m_bImageUseECM, bLoading);
}

// Stores the number without placing anything; bars take the new width at the next layout pass. A
// value of 0 asks that pass to derive the width from the split picture.
HRESULT CDuiLayout::SetSplitWidthAttribute(const CString& strValue, BOOL)
{
    m_nSplitWidth = DuiStrToInt(strValue);
    return S_OK;
}

HRESULT CDuiLayout::SetSplitImmAttribute(const CString& strValue, BOOL)
{
    m_bSplitImm = ParseTrueRule(strValue);
    return S_OK;
}

// ---- Pictures ----------------------------------------------------------------------------------

BOOL CDuiLayout::SetSplitImage(const CString& strFile) { return m_imageSplit.LoadFile(strFile, m_bImageUseECM); }

BOOL CDuiLayout::SetSplitImage(UINT nResourceID, LPCTSTR lpszType)
{
    return m_imageSplit.LoadResource(nResourceID, lpszType, m_bImageUseECM);
}

BOOL CDuiLayout::SetThumbImage(const CString& strFile) { return m_imageThumb.LoadFile(strFile, m_bImageUseECM); }

BOOL CDuiLayout::SetThumbImage(UINT nResourceID, LPCTSTR lpszType)
{
    return m_imageThumb.LoadResource(nResourceID, lpszType, m_bImageUseECM);
}

// ---- Loading -----------------------------------------------------------------------------------

BOOL CDuiLayout::LoadXmlNode(DuiXmlNode node, BOOL bLoadSubControls)
{
    if (!node.IsValid() || !CControlBaseFont::LoadXmlNode(node, bLoadSubControls)) return FALSE;
    const CDuiXmlNesting nesting(node, this);
    for (DuiXmlNode child = node.GetFirstChild(); nesting.IsAllowed() && child.IsValid(); child = child.GetNextSibling()) {
        if (lstrcmpW(child.GetName(), kDivisionElement) == 0) AddDivision(child);
    }
    // Placed once after the loop, because which division is last, and so takes the remaining
    // space, is known only when every element has been read.
    SetRect(m_rc);
    return TRUE;
}

// Element order becomes the order along the axis. The record keeps a plain pointer to a panel that
// belongs to the child list, so later access goes through GetPanel. When no panel can be made the
// division is dropped entirely, and following ones move up one index.
void CDuiLayout::AddDivision(DuiXmlNode node)
{
    CDuiPanel* pPanel = CreatePanel();
    if (pPanel == nullptr) return;
    AddControl(pPanel);
    pPanel->LoadXmlNode(node, TRUE);
    // The layout places its panels: a "pos" of the element would move one on every relayout.
    pPanel->SetPosString(L"");

    LayoutDivision division;
    ParsePositionItem(node.GetAttribute(L"div-pos").GetValue(), division.pos);
    division.nMinPos = DuiStrToInt(node.GetAttribute(L"min-pos").GetValue());
    division.nMaxPos = DuiStrToInt(node.GetAttribute(L"max-pos").GetValue());
    division.pPanel = pPanel;
    m_vecDivision.push_back(division);
}

// A null result and a control of another type take the same path, since dynamic_cast yields null
// for both and deleting null does nothing. The caller gets null only when the fallback allocation
// fails.
CDuiPanel* CDuiLayout::CreatePanel()
{
    CControlBase* pControl = DuiSystem::CreateControlByTag(CDuiPanel::GetControlTag(), m_hWnd, this);
    if (auto* pPanel = dynamic_cast<CDuiPanel*>(pControl)) return pPanel;
    // Without a record that makes panels (or with one that makes something else) the layout
    // still gets its panels.
    delete pControl;
    return new (std::nothrow) CDuiPanel(m_hWnd, this);
}

// ---- Divisions ---------------------------------------------------------------------------------

LayoutDivision* CDuiLayout::GetDivision(int nIndex)
{
    if (nIndex < 0 || nIndex >= GetDivisionCount()) return nullptr;
    return &m_vecDivision[static_cast<size_t>(nIndex)];
}

// Compares the pointer with the child list without dereferencing it, so a record may outlive its
// panel. Callers must expect null even for a valid index.
CDuiPanel* CDuiLayout::GetPanel(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetDivisionCount()) return nullptr;
    CDuiPanel* pPanel = m_vecDivision[static_cast<size_t>(nIndex)].pPanel;
    // A panel removed through the child list is gone: the record must not reach it.
    const auto it = std::find(m_vecControl.begin(), m_vecControl.end(), pPanel);
    return it != m_vecControl.end() ? pPanel : nullptr;
}

// Length along the axis: height for horizontal, width for vertical. It is 0 for an unknown type or
// an inverted rectangle, so sizes computed from it never start from a negative length.
int CDuiLayout::Extent() const
{
    if (!HasKnownType()) return 0;
    return std::max(IsHorizontal() ? m_rc.Height() : m_rc.Width(), 0);
}

int CDuiLayout::AxisStart() const { return IsHorizontal() ? m_rc.top : m_rc.left; }

int CDuiLayout::AxisOf(CPoint point) const { return IsHorizontal() ? point.y : point.x; }

// Reads the previous bar's rectangle as the last layout pass left it, so the answer is current
// only after that pass. An index above 0 must be valid; the callers check it.
int CDuiLayout::DivisionStart(int nIndex) const
{
    if (nIndex <= 0) return AxisStart();
    const CRect& rcBar = m_vecDivision[static_cast<size_t>(nIndex) - 1].rcSplit;
    return IsHorizontal() ? rcBar.bottom : rcBar.right;
}

// Turns a span on the axis into a rectangle covering the layout's full breadth across it. With the
// layout at (0,0,300,200), the span 100 to 104 gives (100,0,104,200) when vertical and
// (0,100,300,104) when horizontal.
CRect CDuiLayout::AxisRect(int nFrom, int nTo) const
{
    return IsHorizontal() ? CRect(m_rc.left, nFrom, m_rc.right, nTo) : CRect(nFrom, m_rc.top, nTo, m_rc.bottom);
}

int CDuiLayout::GetDivisionSize(const LayoutDivision* pDivision) const
{
    if (pDivision == nullptr || !HasKnownType()) return 0;
    // A stored size of 0 or more wins over "div-pos"; a negative one means none was set. Once a
    // bar is moved, the division keeps that pixel size instead of following the layout's extent.
    if (pDivision->nSize >= 0) return pDivision->nSize;
    return PositionItemToValue(pDivision->pos, 0, Extent());
}

// Limits of 0 or less do not apply. The minimum is tested after the maximum and wins if they
// conflict, and the available room beats both. Returns the size really stored, or the request
// unchanged when the control is disabled or the index is invalid.
int CDuiLayout::SetDivisionSize(int nIndex, int nSize)
{
    if (m_bIsDisable || nIndex < 0 || nIndex >= GetDivisionCount()) return nSize;
    LayoutDivision& division = m_vecDivision[static_cast<size_t>(nIndex)];
    int nValue = nSize;
    if (division.nMaxPos > 0 && nValue > division.nMaxPos) nValue = division.nMaxPos;
    if (division.nMinPos > 0 && nValue < division.nMinPos) nValue = division.nMinPos;
    // The panel ends before the layout does, with its split bar still inside: a bar pushed out
    // of the layout could never be grabbed again.
    const BOOL bLast = nIndex == GetDivisionCount() - 1;
    // Example: a vertical layout from 100 to 500 with bars 5 wide, and a middle division starting
    // at 305. The room is 500 - 305 - 5 = 190, so even a minimum of 200 ends as 190.
    const int nRoom = AxisStart() + Extent() - DivisionStart(nIndex) - (bLast ? 0 : m_nSplitWidth);
    division.nSize = std::clamp(nValue, 0, std::max(nRoom, 0));
    SetRect(m_rc);
    return division.nSize;
}

// The panel is sized to end at the pointer, so the bar's leading edge lands there, limits
// permitting. In a vertical layout whose first division starts at 100, a pointer at x = 260 asks
// for size 160.
void CDuiLayout::MoveSplitTo(int nIndex, CPoint point)
{
    if (!HasKnownType() || nIndex < 0 || nIndex >= GetDivisionCount()) return;
    // Measured from the division's own start: for any bar but the first the layout's edge lies
    // a whole panel and bar further back.
    SetDivisionSize(nIndex, AxisOf(point) - DivisionStart(nIndex));
}

// ---- Layout ------------------------------------------------------------------------------------

void CDuiLayout::RecalcPosition()
{
    // Placing the layout places and recalculates each of its panels once. Going through the
    // panels again, as a plain control does with its children, would lay out every layout nested
    // in them twice per level: time doubling with each level of a deep skin.
    const CRect rcParent = m_pParent != nullptr ? m_pParent->GetRect() : CRect(0, 0, 0, 0);
    // When the position cannot be set from the parent's rectangle, the layout still arranges its
    // panels inside the rectangle it already has.
    if (!SetPositionInRect(rcParent)) LayoutInRect(m_rc);
}

void CDuiLayout::LayoutInRect(CRect rc)
{
    CControlBaseFont::LayoutInRect(rc);
    // The derived width is written back to the field, so later passes reuse it and a picture
    // loaded afterwards does not change it. The thickness is the picture's width for vertical bars
    // and its height otherwise.
    if (m_nSplitWidth == 0)
        m_nSplitWidth = m_nLayoutType == LAYOUT_VERTICAL ? m_imageSplit.Width() : m_imageSplit.Height();
    if (!HasKnownType()) return;
    const int nEnd = AxisStart() + Extent();
    int nEdge = AxisStart();
    for (int i = 0; i < GetDivisionCount(); ++i) nEdge = PlaceDivision(i, nEdge, nEnd);
}

// Places one division from nEdge and returns where the next begins. With a vertical layout from 0
// to 300, bars 4 wide and a first size of 100, the panel covers 0 to 100, the bar 100 to 104, and
// the last panel 104 to 300.
int CDuiLayout::PlaceDivision(int nIndex, int nEdge, int nEnd)
{
    LayoutDivision& division = m_vecDivision[static_cast<size_t>(nIndex)];
    const BOOL bLast = nIndex == GetDivisionCount() - 1;
    CRect rcPanel;
    if (bLast) {
        // The last panel takes the rest; its bar would lie outside the layout and stays inactive.
        rcPanel = AxisRect(nEdge, nEnd);
        division.rcSplit.SetRectEmpty();
        division.rcThumb.SetRectEmpty();
    } else {
        // The clamp affects this placement and not the stored size, so a division squeezed by a
        // small layout regains its size when the layout grows again.
        const int nSize = std::clamp(GetDivisionSize(&division), 0, std::max(nEnd - nEdge, 0));
        const int nPanelEnd = nEdge + nSize;
        // The bar begins right where the panel ends: no pixel between them.
        rcPanel = AxisRect(nEdge, nPanelEnd);
        division.rcSplit = AxisRect(nPanelEnd, std::min(nPanelEnd + m_nSplitWidth, nEnd));
        division.rcThumb.SetRectEmpty();
        if (m_imageThumb.IsLoaded()) {
            // Centred on the bar in both directions and free to overhang it. A thumb 10 wide on a
            // 4 wide bar starting at 100 begins at 100 + (4 - 10) / 2 = 97 and ends at 107.
            const CSize sizeThumb = m_imageThumb.Size();
            const CPoint ptThumb = IsHorizontal() ? CPoint(m_rc.left + (m_rc.Width() - sizeThumb.cx) / 2,
                                                           nPanelEnd + (m_nSplitWidth - sizeThumb.cy) / 2)
                                                  : CPoint(nPanelEnd + (m_nSplitWidth - sizeThumb.cx) / 2,
                                                           m_rc.top + (m_rc.Height() - sizeThumb.cy) / 2);
            division.rcThumb = CRect(ptThumb, sizeThumb);
        }
        nEdge = IsHorizontal() ? division.rcSplit.bottom : division.rcSplit.right;
    }
    // A missing panel skips only this step. Its space and bar were already computed, so the
    // divisions after it keep their places.
    if (CDuiPanel* pPanel = GetPanel(nIndex)) {
        pPanel->SetRect(rcPanel);
        pPanel->RecalcPosition();
    }
    return bLast ? nEnd : nEdge;
}

void CDuiLayout::SetVisibleState(BOOL bIsVisible)
{
    CControlBaseFont::SetVisibleState(bIsVisible);
    for (CControlBase* pControl : m_vecControl) {
        // Panels take over the layout's new state and can hand it on to their own children. Other
        // children keep their own visibility flag, and just their native window is brought in line
        // with it.
        if (CDuiPanel::IsContainerControl(pControl)) {
            pControl->SetVisibleState(bIsVisible);
        } else {
            pControl->ShowNativeWindow(pControl->IsControlVisible());
        }
    }
}

// ---- Children ----------------------------------------------------------------------------------

LRESULT CDuiLayout::OnChildUpdate(CRect rcUpdate, BOOL bRebuild, CControlBase* pControl)
{
    // A hidden layout swallows its children's repaint requests; otherwise the parent receives them
    // unchanged, naming the original child.
    if (!m_bIsVisible || m_pParent == nullptr) return 0;
    return m_pParent->OnChildUpdate(rcUpdate, bRebuild, pControl);
}

LRESULT CDuiLayout::OnChildMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // By index: a handler may change the children while the event is on its way.
    for (size_t i = 0; i < m_vecControl.size(); ++i) {
        // Only the first direct child with this ID gets the message, and the function returns at
        // once, so the list is not touched again after the handler ran.
        if (m_vecControl[i]->GetID() == uID) return m_vecControl[i]->OnMessage(uID, uMsg, wParam, lParam);
    }
    return 0;
}

// ---- Mouse -------------------------------------------------------------------------------------

int CDuiLayout::HitSplitBar(CPoint point, BOOL bWithThumb) const
{
    // Writing the bound as i + 1 leaves out the last division, which has no bar, and also holds
    // for an empty list, where size() - 1 would wrap around. If areas overlap, the lowest index
    // wins.
    for (size_t i = 0; i + 1 < m_vecDivision.size(); ++i) {
        const LayoutDivision& division = m_vecDivision[i];
        if (division.rcSplit.PtInRect(point) || (bWithThumb && division.rcThumb.PtInRect(point)))
            return static_cast<int>(i);
    }
    return -1;
}

BOOL CDuiLayout::OnMouseMove(UINT, CPoint point)
{
    // During a drag each move is consumed, wherever the pointer is. Without "split-imm" the bar
    // stays put until the button is released.
    if (m_nSplitState == SPLIT_DRAGGING) {
        if (!m_bIsDisable && m_bSplitImm) MoveSplitTo(m_nDragDivision, point);
        return TRUE;
    }
    const int nOldState = m_nSplitState;
    const BOOL bOldHover = m_bHover;
    if (!m_bIsDisable && !m_bMouseDown) TrackHover(point);
    // Nothing visible changed and the buffer is still valid, so the move is reported as unhandled
    // and costs no repaint.
    if (nOldState == m_nSplitState && bOldHover == m_bHover && m_bCacheValid) return FALSE;
    UpdateControl();
    return TRUE;
}

// The hover flag needs the bar itself, while SPLIT_OVER needs a point inside both the bar and its
// thumb. A thumb's overhanging part does not count here, though a press there does start a drag.
void CDuiLayout::TrackHover(CPoint point)
{
    const int nIndex = HitSplitBar(point, FALSE);
    m_bHover = nIndex >= 0;
    m_nSplitState = nIndex >= 0 && m_vecDivision[static_cast<size_t>(nIndex)].rcThumb.PtInRect(point) ? SPLIT_OVER
                                                                                                      : SPLIT_NORMAL;
    SetCursorFor(m_bHover, point);
}

void CDuiLayout::SetCursorFor(BOOL bOverBar, CPoint point)
{
    LPCTSTR lpszCursor = IDC_ARROW;
    if (bOverBar) lpszCursor = IsHorizontal() ? IDC_SIZENS : IDC_SIZEWE;
    // A null module handle loads a shared system cursor, which must not be destroyed, so replacing
    // the old handle leaks nothing.
    m_hCursor = ::LoadCursorW(nullptr, lpszCursor);
    // The window asks the control for its cursor before the move is handled: set it now.
    if (m_rc.PtInRect(point)) ::SetCursor(m_hCursor);
}

BOOL CDuiLayout::OnLButtonDown(UINT, CPoint point)
{
    if (m_bIsDisable) return FALSE;
    const int nIndex = HitSplitBar(point, TRUE);
    if (nIndex < 0) return FALSE;
    m_nDragDivision = nIndex;
    m_nSplitState = SPLIT_DRAGGING;
    // The size is applied on the press in either mode; "split-imm" governs just the moves that
    // follow.
    MoveSplitTo(nIndex, point);
    UpdateControl();
    return TRUE;
}

BOOL CDuiLayout::OnLButtonUp(UINT, CPoint point)
{
    const BOOL bWasDragging = m_nDragDivision >= 0;
    m_nSplitState = HitSplitBar(point, TRUE) >= 0 ? SPLIT_OVER : SPLIT_NORMAL;
    // A deferred drag gets its final size here, so the division index must be cleared after this
    // line. If the control was disabled meanwhile, the drag ends without moving the bar.
    if (bWasDragging && !m_bSplitImm && !m_bIsDisable) MoveSplitTo(m_nDragDivision, point);
    m_nDragDivision = -1;
    UpdateControl();
    return bWasDragging;
}

// ---- Drawing -----------------------------------------------------------------------------------

void CDuiLayout::DrawControl(CDC& dc, CRect)
{
    const int nWidth = m_rc.Width();
    const int nHeight = m_rc.Height();
    if (nWidth <= 0 || nHeight <= 0) return;
    if (!m_bCacheValid && PrepareShownBuffer(&dc, nWidth, nHeight)) {
        // The pixels beneath are copied in first because the bars cover only part of the buffer,
        // which is later copied back over the layout's whole rectangle.
        m_drawBuffer.dc.BitBlt(0, 0, nWidth, nHeight, &dc, m_rc.left, m_rc.top, SRCCOPY);
        DrawSplitBars(m_drawBuffer.dc);
    }
    if (m_drawBuffer.HasBitmap()) dc.BitBlt(m_rc.left, m_rc.top, nWidth, nHeight, &m_drawBuffer.dc, 0, 0, SRCCOPY);
}

void CDuiLayout::DrawSplitBars(CDC& dc)
{
    if (!m_imageSplit.IsLoaded() && !m_imageThumb.IsLoaded()) return;
    Gdiplus::Graphics graphics(dc.GetSafeHdc());
    graphics.SetPageUnit(Gdiplus::UnitPixel);
    // Mirrored edges keep a stretched picture from fading into transparency at its border.
    Gdiplus::ImageAttributes attributes;
    attributes.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
    // In buffer coordinates: the buffer's origin is the layout's top-left corner.
    auto toBuffer = [this](CRect rc) {
        // The rectangle is a by-value copy, so the stored window coordinates stay intact for hit
        // tests. A bar at x = 260 in a layout starting at 100 is drawn at 160.
        rc.OffsetRect(-m_rc.left, -m_rc.top);
        return Gdiplus::Rect(rc.left, rc.top, rc.Width(), rc.Height());
    };
    for (size_t i = 0; i + 1 < m_vecDivision.size(); ++i) {
        const LayoutDivision& division = m_vecDivision[i];
        if (m_imageSplit.IsLoaded() && !division.rcSplit.IsRectEmpty()) {
            DrawPicture(graphics, m_imageSplit.Get(), toBuffer(division.rcSplit), 0, 0, m_imageSplit.Width(),
                        m_imageSplit.Height(), &attributes);
        }
        // Drawn after the bar so that it lies on top. Its rectangle has the picture's own size, so
        // it is not stretched and needs no edge attributes.
        if (m_imageThumb.IsLoaded() && !division.rcThumb.IsRectEmpty()) {
            DrawPicture(graphics, m_imageThumb.Get(), toBuffer(division.rcThumb), 0, 0, m_imageThumb.Width(),
                        m_imageThumb.Height());
        }
    }
}
