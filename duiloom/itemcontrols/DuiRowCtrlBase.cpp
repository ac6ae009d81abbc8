/*
 * Holds what row-based controls share: attributes, the hot and down rows, tips, scrolling and
 * buffered painting. Derived controls supply the rows through virtual calls such as ItemRowCount,
 * TrackRows and RebuildBuffer. Changes to rows or scrolling only mark the hot row stale; it is
 * found again at the next paint, press or query. Offsets must be computed before points are
 * tested, since ScreenRect uses m_nScrollTop. Painting rebuilds the buffer when the cache is
 * invalid and otherwise just copies it.
 */
#include "DuiRowCtrlBase.h"

#include "DuiScrollHorizontal.h"
#include "DuiScrollVertical.h"
#include "ItemRowScroll.h"
#include "DuiSystem.h"
#include "ItemControlAttributes.h"
#include "ItemRowInput.h"

// ---- Construction ------------------------------------------------------------------------------

CDuiRowCtrlBase::CDuiRowCtrlBase(HWND hWnd, CDuiObject* pParent, LPCTSTR lpszTag)
    : CDuiPanel(hWnd, pParent), m_lpszTag(lpszTag)
{
    m_bDblClk = TRUE;
    // The control places its rows and hosted controls itself: the panel's scrolled drawing and
    // the shifting of mouse points for scrolled children must stay off.
    m_bEnableScroll = 0;
    m_strTitleFont = DuiSystem::GetDefaultFont(L"");
}

BOOL CDuiRowCtrlBase::IsClass(LPCTSTR lpszTag) const
{
    return IsSameTag(lpszTag, m_lpszTag) ? TRUE : CDuiPanel::IsClass(lpszTag);
}

LPCTSTR CDuiRowCtrlBase::GetClassTag() const { return m_lpszTag; }

LPCTSTR CDuiRowCtrlBase::GetBaseClassTag() const { return CDuiPanel::GetControlTag(); }

// ---- Attributes --------------------------------------------------------------------------------

HRESULT CDuiRowCtrlBase::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    // The panel is asked first, then the shared tables, then the derived control. E_FAIL passes
    // the attribute on, so a refused value, such as a row height of 0, also reaches
    // SetOwnAttribute.
    const HRESULT hr = CDuiPanel::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr)) return hr;

    static const DuiAttributeEntry<CDuiRowCtrlBase> kAttributes[] = {
        {L"img-sep", &CDuiRowCtrlBase::SetSeparatorAttribute},
        {L"img-check", &CDuiRowCtrlBase::SetCheckImageAttribute},
        {L"font-title", &CDuiRowCtrlBase::SetTitleFontAttribute},
        {L"row-height", &CDuiRowCtrlBase::SetRowHeightAttribute},
    };
    static const ItemNumberAttribute<CDuiRowCtrlBase> kNumbers[] = {
        {L"bk-transparent", &CDuiRowCtrlBase::m_nBkTransparent, FALSE},
    };
    static const ItemColorAttribute<CDuiRowCtrlBase> kColors[] = {
        {L"crtext", &CDuiRowCtrlBase::m_clrText},        {L"crhover", &CDuiRowCtrlBase::m_clrTextHover},
        {L"crpush", &CDuiRowCtrlBase::m_clrTextDown},    {L"crtitle", &CDuiRowCtrlBase::m_clrTitle},
        {L"crsep", &CDuiRowCtrlBase::m_clrSeparator},    {L"crrowhover", &CDuiRowCtrlBase::m_clrRowHover},
    };
    const HRESULT hrShared = ApplyItemAttributes(this, kAttributes, kNumbers, kColors, strName, strValue, bLoading);
    return hrShared != E_FAIL ? hrShared : SetOwnAttribute(strName, strValue, bLoading);
}

HRESULT CDuiRowCtrlBase::SetSeparatorAttribute(const CString& strValue, BOOL bLoading)
{
    return m_imageSeparator.LoadValue(strValue, m_bImageUseECM, bLoading);
}

HRESULT CDuiRowCtrlBase::SetCheckImageAttribute(const CString& strValue, BOOL bLoading)
{
    const HRESULT hr = m_imageCheckBox.LoadValue(strValue, m_bImageUseECM, bLoading);
    // Taken again even when loading failed, so the frame size matches whatever strip is held now.
    m_sizeCheckBox = StripFrameSize(m_imageCheckBox, CHECK_FRAME_COUNT);
    return hr;
}

HRESULT CDuiRowCtrlBase::SetTitleFontAttribute(const CString& strValue, BOOL bLoading)
{
    // Only name, size and style are kept; PrepareTextTools gets the font from them when painting.
    if (!LookUpTitleFont(strValue, m_strTitleFont, m_nTitleFontSize, m_nTitleFontStyle)) return E_FAIL;
    return LoadingResult(bLoading);
}

HRESULT CDuiRowCtrlBase::SetRowHeightAttribute(const CString& strValue, BOOL bLoading)
{
    // Painting, the rows in view, scroll steps and EnsureVisible divide by the row height; a
    // value below 1 (a word reads as 0) is refused and the old height kept.
    const int nRowHeight = DuiStrToInt(strValue);
    if (nRowHeight < 1) return E_FAIL;
    m_nRowHeight = nRowHeight;
    // Existing row rectangles were built from the old height and have to be placed anew at once.
    LayoutForRowHeight();
    return LoadingResult(bLoading);
}

// ---- Hit tests ---------------------------------------------------------------------------------

CRect CDuiRowCtrlBase::ScreenRect(const CRect& rcContent) const
{
    // For a control at top 100 with rows starting 20 lower and scrolled by 50, a content top of 60
    // lands at 130.
    CRect rc = rcContent;
    rc.OffsetRect(m_rc.left, m_rc.top + RowsTop() - m_nScrollTop);
    return rc;
}

// ---- Hot and down rows -------------------------------------------------------------------------

int CDuiRowCtrlBase::HotRow()
{
    // An empty control answers 0, not -1, so a caller cannot take 0 as proof that a row exists.
    if (ItemRowCount() == 0) return 0;
    const int nOldHoverRow = m_nHoverRow;
    if (m_bPointerUnheard) {
        // Asked by a handler, mostly that of a row's button pressed: where the pointer is now.
        m_bHotRowStale = TRUE;
        // Dropping the remembered point makes the refresh ask for the real cursor instead of using
        // m_ptCursor.
        m_bCursorKnown = FALSE;
    }
    RefreshHotRowIfStale();
    if (m_nHoverRow != nOldHoverRow) RepaintRows();
    return m_nHoverRow;
}

void CDuiRowCtrlBase::FollowPointerForPress(CPoint point)
{
    // A press brings its own point, so a stale hot row is settled from that and not from the
    // cursor. When the hot row is current there is nothing to do. The final FALSE keeps tips out
    // of it.
    if (!m_bHotRowStale && !m_bPointerUnheard) return;
    m_bHotRowStale = FALSE;
    m_bPointerUnheard = FALSE;
    ComputeScrollOffsets();
    BOOL bChanged = FALSE;
    TrackRows(point, bChanged, FALSE);
}

void CDuiRowCtrlBase::RefreshHotRowIfStale()
{
    if (m_bHotRowStale) RefreshHotRowFromCursor();
}

void CDuiRowCtrlBase::RefreshHotRowFromCursor()
{
    // Uses the remembered point if there is one, else the cursor; with neither in the window no
    // row is hot. It asks for no repaint, as DrawControl calls it in the middle of one; HotRow
    // repaints for itself.
    m_bHotRowStale = FALSE;
    CPoint point = m_ptCursor;
    if (!m_bCursorKnown && !CursorInHostWindow(GetHostHWnd(), point)) {
        m_nHoverRow = -1;
        return;
    }
    ComputeScrollOffsets();
    BOOL bChanged = FALSE;
    TrackRows(point, bChanged, FALSE);
}

BOOL CDuiRowCtrlBase::OnMouseMove(UINT, CPoint point)
{
    if (ItemRowCount() == 0) return FALSE;
    // TrackRows tests rows against the scroll offset, which may have changed since the last paint.
    ComputeScrollOffsets();
    HeardPointerMove();
    const int nOldHoverRow = m_nHoverRow;
    BOOL bChanged = FALSE;
    if (TrackRows(point, bChanged, TRUE)) {
        // Still over the hot row: only its hot part may have moved.
        if (bChanged) RepaintRows();
        return FALSE;
    }
    // TRUE is answered only when the hot row or something in it changed on leaving the old row.
    if (m_nHoverRow != nOldHoverRow || bChanged) {
        RepaintRows();
        return TRUE;
    }
    return FALSE;
}

void CDuiRowCtrlBase::NoteRowInserted(int nIndex)
{
    // The press stays with its row: with row 3 down, inserting at 3 makes it 4, inserting at 4
    // leaves it. The hot row is not shifted but looked up again, as it belongs to the pointer.
    if (m_nDownRow >= nIndex) ++m_nDownRow;
    MarkHotRowStale();
}

void CDuiRowCtrlBase::NoteRowDeleted(int nIndex)
{
    // With row 3 down, deleting 3 ends the press, deleting 1 makes it 2 and deleting 5 changes
    // nothing.
    if (m_nDownRow == nIndex) {
        m_nDownRow = -1;
    } else if (m_nDownRow > nIndex) {
        --m_nDownRow;
    }
    MarkHotRowStale();
}

void CDuiRowCtrlBase::NoteRowsCleared()
{
    m_nHoverRow = -1;
    m_nDownRow = -1;
    // With no rows, -1 is already right and nothing is stale. The pointer is marked unheard
    // instead, so rows filled in later get a fresh lookup at the next query or press.
    m_bHotRowStale = FALSE;
    m_bPointerUnheard = TRUE;
    if (HasRowTip()) ClearRowTip();
    ScanHostedControls();
    if (CDuiScrollVertical* pBar = GetVScrollBar()) SetVisibleIfChanged(pBar, FALSE);
}

// ---- Tooltips ----------------------------------------------------------------------------------

BOOL CDuiRowCtrlBase::IsRowTipUp(int nRowKey, int nItem) const
{
    // The scroll position is part of the match: after scrolling, the same row lies elsewhere and
    // its tip needs a new rectangle.
    return nRowKey == m_nTipRowKey && nItem == m_nTipItem && m_nScrollTop == m_nTipScrollTop;
}

void CDuiRowCtrlBase::PutUpRowTip(const CString& strText, const CRect& rcScreen)
{
    SetTooltip(this, strText, rcScreen, TRUE, 0);
    SetTooltipCtrlID(GetID());
}

void CDuiRowCtrlBase::NoteRowTip(int nRowKey, int nItem)
{
    m_nTipRowKey = nRowKey;
    m_nTipItem = nItem;
    m_nTipScrollTop = m_nScrollTop;
}

void CDuiRowCtrlBase::ClearRowTip()
{
    ClearTooltip();
    m_nTipRowKey = -1;
    m_nTipItem = -1;
    m_nTipScrollTop = 0;
}

// ---- Hosted controls ---------------------------------------------------------------------------

LRESULT CDuiRowCtrlBase::OnChildUpdate(CRect rcUpdate, BOOL bRebuild, CControlBase* pControl)
{
    // A child other than the bars may have been shown by whoever changed it.
    if (pControl != nullptr && pControl != GetVScrollBar() && pControl != GetHScrollBar()) ScanHostedControls();
    return CDuiPanel::OnChildUpdate(rcUpdate, bRebuild, pControl);
}

void CDuiRowCtrlBase::SetVisibleState(BOOL bIsVisible)
{
    // The panel passes its state on to the containers among its children, hosted ones too.
    CDuiPanel::SetVisibleState(bIsVisible);
    ScanHostedControls();
}

const std::vector<CControlBase*>& CDuiRowCtrlBase::ChildrenThatMayShow()
{
    // The short list counts only while no scan is due and the child list has not changed since it
    // was made; otherwise all children are walked, which is slower but misses none.
    if (m_bHostedScanDue || !m_bMayShowListed || m_uMayShowListedAt != m_uChildListVersion) return m_vecControl;
    return m_vecMayShow;
}

void CDuiRowCtrlBase::SetCacheValid(BOOL bValid, COLORREF crBack)
{
    if (!bValid && m_bRowsMoving) {
        // Rows moved under their hosted controls. Those of rows out of view are hidden, and the
        // paint that shows one again tells it to redraw: a wheel step need not walk thousands.
        m_bCacheValid = FALSE;
        for (CControlBase* pControl : ChildrenThatMayShow()) {
            if (pControl->GetVisible()) pControl->SetCacheValid(FALSE, crBack);
        }
        // The plugin panel is told separately from the child controls walked above.
        if (IDuiPluginPanel* pPlugin = GetPluginObject()) pPlugin->SetCacheValid(FALSE, crBack);
        return;
    }
    // An ordinary invalidation also drops the backdrop and ends the scrolling state; the branch
    // for moved rows keeps both.
    if (!bValid) {
        m_backdrop.Drop();
        m_bRowsScrolling = FALSE;
    }
    CDuiPanel::SetCacheValid(bValid, crBack);
}

// ---- Painting ----------------------------------------------------------------------------------

void CDuiRowCtrlBase::RebuildForMovedRows()
{
    // The flag is up only during UpdateControl, so invalidations made inside it take the short
    // path in SetCacheValid. m_bRowsScrolling is set afterwards because an ordinary invalidation
    // would clear it; it then lasts until the next one.
    m_bRowsMoving = TRUE;
    UpdateControl(TRUE);
    m_bRowsMoving = FALSE;
    m_bRowsScrolling = TRUE;
}

void CDuiRowCtrlBase::RowsMovedByBar(UINT uBarID)
{
    // If the bar was moved by the pointer, that point decides the new hot row. An id of neither
    // bar leaves pBar null and the rows are marked stale without a point.
    const CDuiScroll* pBar = nullptr;
    if (uBarID == VSCROLL_ID) pBar = GetVScrollBar();
    if (uBarID == HSCROLL_ID) pBar = GetHScrollBar();
    CPoint point;
    if (pBar != nullptr && pBar->GetPointerOfMove(point))
        MarkHotRowStale(point);
    else
        MarkHotRowStale();
    RebuildForMovedRows();
}

void CDuiRowCtrlBase::DrawControl(CDC& dc, CRect)
{
    m_hostedRepaint.Painted();
    // The order matters: the hot row and the offsets feed RebuildBuffer, and CopyToTarget needs
    // the offsets even when the buffer is reused. The surface's GDI objects go last, after the
    // copy has used them.
    RefreshHotRowIfStale();
    ComputeScrollOffsets();
    if (!m_bCacheValid || !m_surface.IsReady()) RebuildBuffer(dc);
    CopyToTarget(dc);
    m_surface.ReleaseGdiObjects();
}

CSize CDuiRowCtrlBase::ShownSurfaceSize(CPoint ptSurfaceInWindow, CSize sizeWanted) const
{
    CRect rcClient;
    if (m_hWnd == nullptr || !::GetClientRect(m_hWnd, &rcClient)) return sizeWanted;
    // Wanting 800 from x 50 in a client area 600 wide gives 550. Room is at least 1, so a surface
    // wholly outside the window does not come out zero or negative on that account. Without a
    // usable window the wanted size stands.
    const int nRoomX = std::max(static_cast<int>(rcClient.right - ptSurfaceInWindow.x), 1);
    const int nRoomY = std::max(static_cast<int>(rcClient.bottom - ptSurfaceInWindow.y), 1);
    return CSize(std::min(static_cast<int>(sizeWanted.cx), nRoomX), std::min(static_cast<int>(sizeWanted.cy), nRoomY));
}

void CDuiRowCtrlBase::PrepareTextTools(ItemTextTools& tools)
{
    // The tools point into m_titleFont and m_cellFont, so they are meant for one painting and not
    // to be kept.
    tools.pTitleFont = &m_titleFont.Get(m_strTitleFont, m_nTitleFontSize, m_nTitleFontStyle);
    tools.pCellFont = &m_cellFont.Get(m_strFont, m_nFontWidth, m_nFontStyle);
    tools.SetWrap(m_nWrap != 0);
    tools.UseStamps(m_textStamps, m_surface, m_titleFont, m_cellFont);
}

CString CDuiRowCtrlBase::FitLine(const Gdiplus::Font& font, UINT uFontSerial, const CString& strText, BOOL bMayOverflow,
                                 int nWidth)
{
    // A single line cut by its cell ends in an ellipsis; wrapped text keeps GDI+'s own layout.
    if (m_nWrap || !bMayOverflow || strText.IsEmpty()) return strText;
    // In this mode the line is only handed to Want for fitting, and the text comes back uncut.
    if (m_bOnlyWantingFits) {
        m_fittedLines.Want(font, uFontSerial, strText, nWidth);
        return strText;
    }
    return m_fittedLines.Fit(font, uFontSerial, strText, nWidth);
}

BOOL CDuiRowCtrlBase::WheelStepEqualRows(UINT nFlags, CPoint point)
{
    // Content exactly as high as the view counts as fitting: ten rows of 30 in 300 leave nothing
    // to scroll. The wheel's point goes along so the hot row can follow the moved rows.
    return WheelStepRows(GetVScrollBar(), ItemRowCount() * m_nRowHeight <= m_rc.Height(), nFlags, [this, point] {
        MarkHotRowStale(point);
        RebuildForMovedRows();
    });
}
