/*
 * Holds the arithmetic, mouse handling and drawing of a scroll bar for either axis, which most
 * functions take as a flag; MoveThumb, UpdateThumb and DrawControl do nothing at this level.
 * Setters change range, page or position and end in ApplyScrollChange, where UpdateThumb is to
 * derive the thumb rectangle and the active flag. Dragging runs the other way: MoveThumbAlong
 * shifts the rectangle and derives the position from it. Moves by the user notify the parent with
 * DUIMSG_VALUECHANGE, the setters do not. Painting works from a buffered picture that Repaint
 * marks stale.
 */
#include "DuiScroll.h"

#include <algorithm>

#include "DuiDraw.h"
#include "DuiFrameCache.h"
#include "DuiSystem.h"
#include "ImageButton.h"

namespace {

const wchar_t kScrollTag[] = L"scroll";

// A short thumb is drawn this long, or the track less this reserve when that is shorter.
constexpr int kShortThumbLength = 100;
constexpr int kThumbReserve = 50;
// However short the track, the thumb keeps this length (or the whole track) so it can be grabbed.
constexpr int kMinThumbLength = 10;
constexpr int kCapCornerSize = 2;
// The bar image is a grid: frames across the bar's width, and along its length a start cap, a
// stretched middle and an end cap.
constexpr int kFramesAcross = 4;
constexpr int kPartsAlong = 3;

int Along(CPoint point, BOOL bVertical) { return bVertical ? point.y : point.x; }
int SpanStart(const CRect& rc, BOOL bVertical) { return bVertical ? rc.top : rc.left; }
int SpanEnd(const CRect& rc, BOOL bVertical) { return bVertical ? rc.bottom : rc.right; }

// The part of rc between nStart and nEnd along the axis, across its full width.
CRect Span(const CRect& rc, BOOL bVertical, int nStart, int nEnd)
{
    return bVertical ? CRect(rc.left, nStart, rc.right, nEnd) : CRect(nStart, rc.top, nEnd, rc.bottom);
}

// The step direction of an arrow id: -1 up or left, 1 down or right, 0 for any other id.
int ArrowDirection(UINT uID)
{
    switch (uID) {
    case CDuiScroll::ARROW_UP_ID:
    case CDuiScroll::ARROW_LEFT_ID:
        return -1;
    case CDuiScroll::ARROW_DOWN_ID:
    case CDuiScroll::ARROW_RIGHT_ID:
        return 1;
    default:
        return 0;
    }
}

// Holds the point of the pointer message the bar handles for as long as it handles it.
class PointerOfMoveScope {
public:
    // The slot points at the handler's own parameter, so the point is reachable through
    // GetPointerOfMove while the parent is being notified.
    PointerOfMoveScope(const CPoint*& pSlot, const CPoint& point) : m_pSlot(pSlot) { m_pSlot = &point; }
    // Cleared on every way out of the handler, since the point dies with it. Scopes must not nest:
    // ending an inner one would empty the slot for the outer one too.
    ~PointerOfMoveScope() { m_pSlot = nullptr; }
    PointerOfMoveScope(const PointerOfMoveScope&) = delete;
    PointerOfMoveScope& operator=(const PointerOfMoveScope&) = delete;

private:
    const CPoint*& m_pSlot;
};

}  // namespace

CDuiScroll::CDuiScroll(HWND hWnd, CDuiObject* pParent) : CControlBaseFont(hWnd, pParent) {}

CDuiScroll::CDuiScroll(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, BOOL bIsVisible)
    : CControlBaseFont(hWnd, pParent, uControlID, rc, L"", bIsVisible)
{
}

CDuiScroll::~CDuiScroll() = default;

LPCTSTR CDuiScroll::GetControlTag() { return kScrollTag; }

BOOL CDuiScroll::IsClass(LPCTSTR lpszTag) const { return IsSameTag(lpszTag, kScrollTag); }

LPCTSTR CDuiScroll::GetClassTag() const { return kScrollTag; }

LPCTSTR CDuiScroll::GetBaseClassTag() const { return nullptr; }

// No axis is known here, so nothing moves; 0 is also what MoveThumbAlong answers for a thumb that
// stays put.
int CDuiScroll::MoveThumb(int) { return 0; }

int CDuiScroll::UpdateThumb() { return 0; }

void CDuiScroll::DrawControl(CDC&, CRect) {}

// ---- Attributes --------------------------------------------------------------------------------

HRESULT CDuiScroll::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    const HRESULT hr = CControlBaseFont::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr)) return hr;

    static const DuiAttributeEntry<CDuiScroll> kAttributes[] = {
        {L"maxrange", &CDuiScroll::SetMaxRangeAttribute},
        {L"curpos", &CDuiScroll::SetCurPosAttribute},
        {L"pagerange", &CDuiScroll::SetPageRangeAttribute},
        {L"rowrange", &CDuiScroll::SetRowRangeAttribute},
    };
    return ApplyAttributeTable(this, kAttributes, strName, strValue, bLoading);
}

HRESULT CDuiScroll::SetMaxRangeAttribute(const CString& strValue, BOOL)
{
    if (strValue.IsEmpty()) return E_FAIL;
    // The position is not limited here, unlike in SetScrollRange, so a "curpos" read before its
    // "maxrange" is not cut down to the earlier maximum.
    m_nMaxRange = DuiStrToInt(strValue);
    ApplyScrollChange();
    return S_OK;
}

HRESULT CDuiScroll::SetCurPosAttribute(const CString& strValue, BOOL)
{
    if (strValue.IsEmpty()) return E_FAIL;
    m_nCurrentPos = DuiStrToInt(strValue);
    ApplyScrollChange();
    return S_OK;
}

HRESULT CDuiScroll::SetPageRangeAttribute(const CString& strValue, BOOL)
{
    if (strValue.IsEmpty()) return E_FAIL;
    m_nPageRange = DuiStrToInt(strValue);
    // The skin's own page stays when the range changes later; only 0 asks for a worked-out one.
    m_bAutoPage = m_nPageRange <= 0;
    ApplyScrollChange();
    return S_OK;
}

HRESULT CDuiScroll::SetRowRangeAttribute(const CString& strValue, BOOL)
{
    if (strValue.IsEmpty()) return E_FAIL;
    m_nRowRange = DuiStrToInt(strValue);
    ApplyScrollChange();
    return S_OK;
}

HRESULT CDuiScroll::SetArrowImage(UINT uArrowID, const CString& strValue, BOOL bLoading)
{
    CImageButton* pArrow = GetArrowButton(uArrowID);
    if (pArrow == nullptr || strValue.IsEmpty()) return E_FAIL;
    const CString strImage = ResolveSkinImageName(strValue);
    if (strImage.IsEmpty()) return E_FAIL;
    if (!pArrow->SetImageFromValue(strImage)) return E_FAIL;
    // Only a picture that loaded reserves room for arrows. TrackLength takes the size off both
    // ends, so even one arrow's picture shortens the track twice and the whole bar must be laid
    // out again.
    m_nArrowSize = kArrowSize;
    LayoutInRect(m_rc);
    return LoadingResult(bLoading);
}

// ---- Setters -----------------------------------------------------------------------------------

BOOL CDuiScroll::ApplyScrollChange()
{
    // The old thumb and flag are kept for comparison: a change too small to move the thumb by a
    // pixel costs no repaint.
    const CRect rcOldThumb = m_rcThumb;
    const BOOL bWasActive = m_bActive;
    UpdateThumb();
    // Arrows are shown exactly while the bar is active, so they need placing again only when that
    // flips.
    if (bWasActive != m_bActive) PlaceArrows();
    if (rcOldThumb != m_rcThumb || bWasActive != m_bActive) Repaint();
    return TRUE;
}

BOOL CDuiScroll::SetScrollPos(int nPos)
{
    m_nCurrentPos = nPos;
    return ApplyScrollChange();
}

BOOL CDuiScroll::SetScrollRange(int nMaxRange)
{
    m_nMaxRange = nMaxRange;
    // A list refilled with fewer rows would otherwise stay scrolled past its end, an empty strip.
    if (m_nCurrentPos > m_nMaxRange) m_nCurrentPos = std::max(m_nMaxRange, 0);
    // A page that was worked out belongs to the old range, so it is dropped and computed anew; a
    // page set by a caller stays.
    if (m_bAutoPage) m_nPageRange = 0;
    return ApplyScrollChange();
}

BOOL CDuiScroll::SetScrollSize(int nPageRange, int nRowRange)
{
    m_nPageRange = nPageRange;
    // Zero or less hands the page back to the automatic rule in UpdateThumbAlong, whereas a row
    // step of 0 keeps the present one.
    m_bAutoPage = nPageRange <= 0;
    if (nRowRange != 0) m_nRowRange = nRowRange;
    return ApplyScrollChange();
}

BOOL CDuiScroll::SetScrollInfo(int nMaxRange, int nPos, int nPageRange, int nRowRange)
{
    m_nMaxRange = nMaxRange;
    m_nCurrentPos = nPos;
    // Here 0 keeps the present page and only a negative one asks for an automatic page, which
    // differs from SetScrollSize.
    if (nPageRange != 0) {
        m_nPageRange = nPageRange;
        m_bAutoPage = nPageRange < 0;
    }
    if (nRowRange != 0) m_nRowRange = nRowRange;
    return ApplyScrollChange();
}

BOOL CDuiScroll::ScrollRows(int nRows)
{
    // Computed in 64 bits so that a large row count times the row step cannot overflow before it
    // is limited. From position 95 with a row step of 20 and a maximum of 100, one row down wants
    // 115 and gets 100.
    const long long llWanted = static_cast<long long>(m_nCurrentPos) + static_cast<long long>(nRows) * m_nRowRange;
    const long long llMax = std::max(m_nMaxRange, 0);
    const int nPos = static_cast<int>(std::clamp(llWanted, 0LL, llMax));
    const BOOL bChanged = nPos != m_nCurrentPos;
    m_nCurrentPos = nPos;
    ApplyScrollChange();
    return bChanged;
}

BOOL CDuiScroll::StepRows(int nRows)
{
    if (!m_bActive || m_bIsDisable || nRows == 0) return FALSE;
    // At either end the position stays, so the parent hears nothing. Otherwise position and thumb
    // are already up to date when the notification goes out.
    if (!ScrollRows(nRows)) return FALSE;  // repaints when the thumb moved
    NotifyParent(DUIMSG_VALUECHANGE, static_cast<WPARAM>(m_nCurrentPos), 0);
    return TRUE;
}

void CDuiScroll::Repaint()
{
    // Without this DrawBar would copy the old buffer to the screen again.
    m_bCacheValid = FALSE;
    UpdateControl(TRUE, FALSE);
}

// ---- Geometry ----------------------------------------------------------------------------------

int CDuiScroll::BarStart(BOOL bVertical) const { return SpanStart(m_rc, bVertical); }

int CDuiScroll::BarEnd(BOOL bVertical) const { return SpanEnd(m_rc, bVertical); }

int CDuiScroll::TrackLength(BOOL bVertical) const
{
    // Can be zero or negative on a bar shorter than its two arrows; ThumbLength answers 0 for
    // that.
    return BarEnd(bVertical) - BarStart(bVertical) - 2 * m_nArrowSize;
}

int CDuiScroll::ThumbLength(int nTrackLength) const
{
    if (nTrackLength <= 0 || m_nMaxRange <= 0) return 0;
    // The thumb's share of the track is the page's share of the range: 200 of 1000 on a track of
    // 400 gives 80.
    const double fProportional = static_cast<double>(m_nPageRange) / m_nMaxRange * nTrackLength;
    int nLength = static_cast<int>(std::max(fProportional, m_nArrowSize / 2.0));
    if (nLength < kShortThumbLength) {
        // That 80 is raised to 100, because 400 less the reserve is still above 100. On a track of
        // 120 a short thumb becomes 70, and on one of 40 the result of -10 is lifted to 10 below.
        nLength = nTrackLength - kThumbReserve > kShortThumbLength ? kShortThumbLength : nTrackLength - kThumbReserve;
    }
    // A track shorter than the reserve would give a thumb of no length or less.
    return std::clamp(nLength, std::min(nTrackLength, kMinThumbLength), nTrackLength);
}

int CDuiScroll::UpdateThumbAlong(BOOL bVertical)
{
    const int nStart = BarStart(bVertical);
    const int nEnd = BarEnd(bVertical);
    if (m_bAutoPage || m_nPageRange <= 0) {
        const int nLength = nEnd - nStart;
        // An automatic page is the bar's length, or a tenth of the range when that is longer: a
        // bar of 300 pages by 300 in a range of 2000 and by 500 in one of 5000. It is worked out
        // at each call, so it follows a resized bar.
        m_nPageRange = static_cast<long long>(nLength) * 10 < m_nMaxRange ? m_nMaxRange / 10 : nLength;
        m_bAutoPage = TRUE;
    }
    // A page that covers the whole range leaves nothing to scroll, and the bar then ignores the
    // mouse and hides its arrows.
    m_bActive = (m_nMaxRange > 0 && m_nPageRange < m_nMaxRange) ? TRUE : FALSE;
    if (m_nMaxRange <= 0) {
        // Nothing to scroll: no thumb, and no division by the maximum.
        m_rcThumb.SetRectEmpty();
        return m_nCurrentPos;
    }

    const int nTrack = TrackLength(bVertical);
    const int nThumb = ThumbLength(nTrack);
    const int nLow = nStart + m_nArrowSize;
    // Never below nLow, because std::clamp needs its bounds in order even when the arrows and
    // thumb do not fit.
    const int nHigh = std::max(nLow, nEnd - m_nArrowSize - nThumb);
    // Position 0 to maximum spans the free part of the track. On a bar from 0 to 432 with arrows
    // of 16 and a thumb of 100, position 500 of 1000 puts the top at 16 + 0.5 * 300 = 166, and
    // 1000 puts it at 316.
    const double fTop = nLow + static_cast<double>(m_nCurrentPos) / m_nMaxRange * (nTrack - nThumb);
    // Kept on the track, also for positions outside 0..maximum.
    const int nTop = static_cast<int>(std::clamp(fTop, static_cast<double>(nLow), static_cast<double>(nHigh)));
    m_rcThumb = Span(m_rc, bVertical, nTop, nTop + nThumb);
    return m_nCurrentPos;
}

int CDuiScroll::MoveThumbAlong(BOOL bVertical, int nDelta)
{
    if (nDelta == 0 || !m_bActive || m_bIsDisable) return 0;
    const int nLow = BarStart(bVertical) + m_nArrowSize;
    const int nHigh = BarEnd(bVertical) - m_nArrowSize;
    const int nThumbStart = SpanStart(m_rcThumb, bVertical);
    const int nThumbEnd = SpanEnd(m_rcThumb, bVertical);
    if (nDelta < 0) {
        // The inner limit stops the thumb at the track's end; the outer one keeps a thumb already
        // past that end from jumping against the asked direction.
        nDelta = std::min(0, std::max(nDelta, nLow - nThumbStart));
    } else {
        nDelta = std::max(0, std::min(nDelta, nHigh - nThumbEnd));
    }
    if (nDelta == 0) return 0;

    // The rectangle is shifted itself instead of being recomputed from the position, so in a small
    // range, where many pixels share one position, the thumb still follows the pointer.
    m_rcThumb = Span(m_rcThumb, bVertical, nThumbStart + nDelta, nThumbEnd + nDelta);
    const int nFree = TrackLength(bVertical) - ThumbLength(TrackLength(bVertical));
    // The reverse of the formula in UpdateThumbAlong: with 300 free pixels and a maximum of 1000,
    // a thumb 150 pixels down the track gives 500. The 64-bit product keeps large ranges from
    // overflowing.
    const long long llPos =
        nFree > 0 ? static_cast<long long>(m_nMaxRange) * (nThumbStart + nDelta - nLow) / nFree : 0;
    m_nCurrentPos = static_cast<int>(std::clamp(llPos, 0LL, static_cast<long long>(m_nMaxRange)));

    Repaint();
    NotifyParent(DUIMSG_VALUECHANGE, static_cast<WPARAM>(m_nCurrentPos), 0);
    // The distance really moved, which the drag code needs to keep its anchor right.
    return nDelta;
}

// ---- Layout ------------------------------------------------------------------------------------

void CDuiScroll::LayoutInRect(CRect rc)
{
    CControlBaseFont::LayoutInRect(rc);
    // The base call must come first, as the thumb is measured from the bar's rectangle; the arrows
    // follow because their visibility depends on the active flag found here.
    UpdateThumb();
    PlaceArrows();
}

CImageButton* CDuiScroll::AddArrow(UINT uID)
{
    // Starts with an empty rectangle; PlaceArrows finds the button by its id and gives it place
    // and visibility.
    auto* pArrow = new CImageButton(m_hWnd, this, uID, CRect(0, 0, 0, 0), FALSE);
    pArrow->SetTabStop(FALSE);
    AddControl(pArrow);
    return pArrow;
}

CImageButton* CDuiScroll::GetArrowButton(UINT uID) const
{
    for (CControlBase* pControl : m_vecControl) {
        if (pControl->GetID() == uID) return dynamic_cast<CImageButton*>(pControl);
    }
    return nullptr;
}

void CDuiScroll::PlaceArrows()
{
    for (CControlBase* pArrow : m_vecControl) {
        CRect rcArrow;
        switch (pArrow->GetID()) {
        case ARROW_UP_ID:
            rcArrow.SetRect(m_rc.left, m_rc.top, m_rc.right, m_rc.top + m_nArrowSize);
            break;
        case ARROW_DOWN_ID:
            rcArrow.SetRect(m_rc.left, m_rc.bottom - m_nArrowSize, m_rc.right, m_rc.bottom);
            break;
        case ARROW_LEFT_ID:
            rcArrow.SetRect(m_rc.left, m_rc.top, m_rc.left + m_nArrowSize, m_rc.bottom);
            break;
        case ARROW_RIGHT_ID:
            rcArrow.SetRect(m_rc.right - m_nArrowSize, m_rc.top, m_rc.right, m_rc.bottom);
            break;
        default:
            // Children with other ids keep their own place and visibility.
            continue;
        }
        pArrow->SetVisibleState(m_bActive);
        pArrow->LayoutInRect(rcArrow);
    }
}

// ---- Events ------------------------------------------------------------------------------------

LRESULT CDuiScroll::OnChildMessage(UINT uID, UINT uMsg, WPARAM, LPARAM)
{
    // Clicks from children that are not arrow buttons are dropped.
    if (uMsg == DUIMSG_CLICK && GetArrowButton(uID) != nullptr) StepRows(ArrowDirection(uID));
    return 0;
}

LRESULT CDuiScroll::OnChildUpdate(CRect rcUpdate, BOOL bRebuild, CControlBase* pControl)
{
    // A hidden bar passes no repaint requests of its arrows upwards.
    if (!m_bIsVisible || m_pParent == nullptr) return 0;
    return m_pParent->OnChildUpdate(rcUpdate, bRebuild, pControl);
}

LRESULT CDuiScroll::OnMessage(UINT uID, UINT, WPARAM, LPARAM lParam)
{
    // An id that is no arrow gives direction 0, which StepRows ignores.
    if (lParam == 2) StepRows(ArrowDirection(uID));
    return 0;
}

BOOL CDuiScroll::OnScroll(BOOL, UINT nFlags, CPoint point)
{
    if (!m_bActive || m_bIsDisable) return FALSE;
    const PointerOfMoveScope pointer(m_pPointerOfMove, point);
    // A flag of 1 steps one row towards the maximum, any other value one row back.
    StepRows(nFlags == 1 ? 1 : -1);
    return TRUE;  // the wheel over a bar belongs to it, also at either end
}

// ---- Mouse -------------------------------------------------------------------------------------

BOOL CDuiScroll::GetPointerOfMove(CPoint& point) const
{
    // Answers only while one of the bar's pointer handlers is running, for instance when the
    // parent reacts to a value change.
    if (m_pPointerOfMove == nullptr) return FALSE;
    point = *m_pPointerOfMove;
    return TRUE;
}

BOOL CDuiScroll::MouseMoveAlong(BOOL bVertical, CPoint point)
{
    if (!m_bActive || m_bIsDisable) return FALSE;
    const PointerOfMoveScope pointer(m_pPointerOfMove, point);
    if (m_nThumbState == THUMB_DRAGGING) {
        // The anchor advances only by what the thumb moved. If the pointer goes from 200 to 380
        // but the thumb stops after 150, the anchor is 350, and the thumb starts back only once
        // the pointer is above 350 again, at the same spot of the thumb.
        m_nDragAnchor += MoveThumb(Along(point, bVertical) - m_nDragAnchor);
        return TRUE;
    }
    // With the button held but no drag under way, the hover look stays frozen.
    if (m_bMouseDown) return FALSE;
    const BOOL bHover = m_rc.PtInRect(point);
    const int nThumbState = m_rcThumb.PtInRect(point) ? THUMB_HOVER : THUMB_NORMAL;
    // Repainting only on a change of look spares a rebuild for each mouse move; a stale buffer
    // asks for one regardless.
    if (bHover == m_bHover && nThumbState == m_nThumbState && m_bCacheValid) return FALSE;
    m_bHover = bHover;
    m_nThumbState = nThumbState;
    Repaint();
    return TRUE;
}

BOOL CDuiScroll::LButtonDownAlong(BOOL bVertical, CPoint point)
{
    if (!m_bActive || m_bIsDisable) return FALSE;
    const PointerOfMoveScope pointer(m_pPointerOfMove, point);
    if (m_rcThumb.PtInRect(point)) {
        m_nThumbState = THUMB_DRAGGING;
        m_nDragAnchor = Along(point, bVertical);
        Repaint();
        return TRUE;
    }
    if (!m_rc.PtInRect(point)) return FALSE;
    // A page in pixels, towards the point.
    const int nStep = static_cast<int>(static_cast<long long>(TrackLength(bVertical)) * m_nPageRange / m_nMaxRange);
    const int nDelta = Along(point, bVertical) < SpanStart(m_rcThumb, bVertical) ? -nStep : nStep;
    return MoveThumb(nDelta) != 0 ? TRUE : FALSE;
}

BOOL CDuiScroll::LButtonUpAlong(CPoint point)
{
    const BOOL bWasDragging = m_nThumbState == THUMB_DRAGGING;
    m_nDragAnchor = -1;
    if (!m_bActive || m_bIsDisable) {
        // A drag cut short by a range change or a disable must not resume on the next move.
        if (bWasDragging) m_nThumbState = THUMB_NORMAL;
        return FALSE;
    }
    // Neither result equals the dragging state, so a release always ends a drag and repaints, with
    // the thumb lit if the pointer is still on it.
    const int nThumbState = m_rcThumb.PtInRect(point) ? THUMB_HOVER : THUMB_NORMAL;
    if (nThumbState == m_nThumbState) return FALSE;
    m_nThumbState = nThumbState;
    Repaint();
    return TRUE;
}

// ---- Drawing -----------------------------------------------------------------------------------

void CDuiScroll::MeasureBarImage(BOOL bVertical)
{
    if (m_pImage == nullptr) {
        // A size of zero makes DrawBarFrame draw nothing.
        m_sizeImage = CSize(0, 0);
        return;
    }
    const int nWidth = static_cast<int>(m_pImage->GetWidth());
    const int nHeight = static_cast<int>(m_pImage->GetHeight());
    // Vertical: frames side by side, parts stacked; horizontal: the other way round.
    m_sizeImage = bVertical ? CSize(nWidth / kFramesAcross, nHeight / kPartsAlong)
                            : CSize(nWidth / kPartsAlong, nHeight / kFramesAcross);
}

void CDuiScroll::DrawBarFrame(Gdiplus::Graphics& graphics, BOOL bVertical, int nFrame, const CRect& rcDest)
{
    // m_sizeImage: vertical (frame width, part height), horizontal (part width, frame height).
    const int nPart = bVertical ? m_sizeImage.cy : m_sizeImage.cx;
    const int nAcross = bVertical ? m_sizeImage.cx : m_sizeImage.cy;
    if (m_pImage == nullptr || nPart <= 0 || nAcross <= 0 || rcDest.IsRectEmpty()) return;
    // Finds the top left corner of a part within the frame: with vertical cells of 16 by 30, part
    // 1 of frame 2 starts at x 32, y 30.
    auto source = [&](int nIndex, int& x, int& y) {
        x = bVertical ? nFrame * nAcross : nIndex * nPart;
        y = bVertical ? nIndex * nPart : nFrame * nAcross;
    };
    const int nSrcWidth = bVertical ? nAcross : nPart;
    const int nSrcHeight = bVertical ? nPart : nAcross;
    const int nStart = SpanStart(rcDest, bVertical);
    const int nEnd = SpanEnd(rcDest, bVertical);
    int x = 0, y = 0;

    source(0, x, y);
    // The cap keeps its part's length unless the target is shorter, in which case it is squeezed
    // into the target.
    SkinFrameCache().Draw(graphics, m_pImageHolder, Span(rcDest, bVertical, nStart, std::min(nStart + nPart, nEnd)), x,
                          y, nSrcWidth, nSrcHeight, kCapCornerSize, kCapCornerSize, kCapCornerSize, kCapCornerSize);
    // Only what the two caps leave free needs the middle. With parts of 30, a thumb of 100 gets a
    // middle of 40, while one of 50 has none and its end cap is drawn over the last 10 pixels of
    // the start cap.
    if (nEnd - nStart > 2 * nPart) {
        source(1, x, y);
        const CRect rcMiddle = Span(rcDest, bVertical, nStart + nPart, nEnd - nPart);
        // Stretching samples past the part's edges; mirroring keeps the next frame out.
        Gdiplus::ImageAttributes attributes;
        attributes.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
        DrawPicture(graphics, m_pImage, Gdiplus::Rect(rcMiddle.left, rcMiddle.top, rcMiddle.Width(), rcMiddle.Height()),
                    x, y, nSrcWidth, nSrcHeight, &attributes);
    }
    source(2, x, y);
    SkinFrameCache().Draw(graphics, m_pImageHolder, Span(rcDest, bVertical, std::max(nEnd - nPart, nStart), nEnd), x, y,
                          nSrcWidth, nSrcHeight, kCapCornerSize, kCapCornerSize, kCapCornerSize, kCapCornerSize);
}

void CDuiScroll::DrawBar(CDC& dc, BOOL bVertical)
{
    const int nWidth = m_rc.Width();
    const int nHeight = m_rc.Height();
    if (nWidth <= 0 || nHeight <= 0) return;
    // The buffer is rebuilt only when stale; other paints go straight to the copy at the end.
    if (!m_bCacheValid && PrepareDrawBuffer(&dc, nWidth, nHeight)) {
        CDC& dcBuffer = m_drawBuffer.dc;
        // What lies under the bar is copied in first, so see-through parts of the pictures blend
        // with it, and an inactive bar shows just this background.
        dcBuffer.BitBlt(0, 0, nWidth, nHeight, &dc, m_rc.left, m_rc.top, SRCCOPY);
        if (m_bActive) {
            Gdiplus::Graphics graphics(dcBuffer.GetSafeHdc());
            // In buffer coordinates.
            const CRect rcBar(0, 0, nWidth, nHeight);
            const int nLength = bVertical ? nHeight : nWidth;
            // The track between the arrows is drawn only while the pointer is over the bar, from
            // frame 0; the thumb's state plus one picks among the frames after it.
            if (m_bHover)
                DrawBarFrame(graphics, bVertical, 0, Span(rcBar, bVertical, m_nArrowSize, nLength - m_nArrowSize));
            CRect rcThumb = m_rcThumb;
            // The thumb is kept in the coordinates of the bar's own rectangle, while the buffer
            // starts at 0, 0.
            rcThumb.OffsetRect(-m_rc.left, -m_rc.top);
            DrawBarFrame(graphics, bVertical, m_nThumbState + 1, rcThumb);
        }
    }
    // If the buffer could not be made, or still has an earlier size, nothing is copied and the
    // background stays as it is.
    if (!m_drawBuffer.HasBitmap() || m_drawBuffer.size != CSize(nWidth, nHeight)) return;
    dc.BitBlt(m_rc.left, m_rc.top, nWidth, nHeight, &m_drawBuffer.dc, 0, 0, SRCCOPY);
}
