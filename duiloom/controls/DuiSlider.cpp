/*
 * Turns a value in 0..maximum into a filled bar and a thumb, and pointer positions back into
 * values. Attribute setters and picture loaders store their input and call Rebuild, which
 * recomputes the thumb rectangle and marks the cached bands stale. Mouse handlers test against
 * that rectangle and change the value through MoveThumb, which notifies the parent; SetValue
 * changes it without an event. Painting renders one band per thumb frame with the same value in
 * each, so a change of thumb state alone only selects another band.
 */
#include "DuiSlider.h"

#include <algorithm>
#include <new>

#include "BarFace.h"
#include "ButtonFace.h"
#include "DuiFrameCache.h"

namespace {

const wchar_t kSliderTag[] = L"slider";
constexpr int kThumbFrames = 4;

}  // namespace

CDuiSlider::CDuiSlider(HWND hWnd, CDuiObject* pParent) : CControlBaseFont(hWnd, pParent) { InitSliderDefaults(); }

CDuiSlider::CDuiSlider(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, int nValue, BOOL bIsVisible,
                       BOOL bIsDisable)
    : CControlBaseFont(hWnd, pParent, uControlID, rc, L"", bIsVisible, bIsDisable, TRUE, L"", 12, 0)
{
    // Must precede the clamp and PlaceThumb, so that nothing set here overrides the value or the
    // geometry taken from the arguments.
    InitSliderDefaults();
    // Taken directly: a slider made disabled still starts at its value.
    m_nValue = std::clamp(nValue, 0, std::max(m_nMaxValue, 0));
    // A layout run by the base constructor cannot reach this class's LayoutInRect, so the thumb is
    // placed here. The value has to be set first, since the offset depends on it.
    PlaceThumb();
}

CDuiSlider::~CDuiSlider() = default;

void CDuiSlider::InitSliderDefaults()
{
    m_uAlignment = DUI_HALIGN_CENTER;
    m_uVAlignment = DUI_VALIGN_MIDDLE;
    SetImageCount(2);  // frame 0 the empty bar, frame 1 the filled bar
    m_bAnimationRunning = FALSE;
}

LPCTSTR CDuiSlider::GetControlTag() { return kSliderTag; }

CControlBase* CDuiSlider::CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    // A foreign tag and a failed allocation both answer null, so the caller cannot tell them apart
    // by the result.
    return IsSameTag(lpszTag, kSliderTag) ? new (std::nothrow) CDuiSlider(hWnd, pParent) : nullptr;
}

// Only the slider's own tag matches. The base class is not asked, in keeping with the null base
// tag below.
BOOL CDuiSlider::IsClass(LPCTSTR lpszTag) const { return IsSameTag(lpszTag, kSliderTag); }

LPCTSTR CDuiSlider::GetClassTag() const { return kSliderTag; }

LPCTSTR CDuiSlider::GetBaseClassTag() const { return nullptr; }

// ---- Attributes --------------------------------------------------------------------------------

HRESULT CDuiSlider::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    // A name that the base accepts never reaches the table below, so an entry there takes effect
    // only if the base fails for it.
    const HRESULT hr = CControlBaseFont::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr)) return hr;

    static const DuiAttributeEntry<CDuiSlider> kAttributes[] = {
        {L"value", &CDuiSlider::SetValueAttribute},
        {L"max-value", &CDuiSlider::SetMaxValueAttribute},
        {L"img-back", &CDuiSlider::SetBackImageAttribute},
        {L"img-fore", &CDuiSlider::SetForeImageAttribute},
        {L"img-thumb", &CDuiSlider::SetThumbImageAttribute},
        {L"slider-height", &CDuiSlider::SetSliderHeightAttribute},
        {L"thumb-width", &CDuiSlider::SetThumbWidthAttribute},
        {L"thumb-height", &CDuiSlider::SetThumbHeightAttribute},
        {L"thumb-top", &CDuiSlider::SetThumbTopAttribute},
        {L"head-len", &CDuiSlider::SetHeadLengthAttribute},
        {L"crtext", &CDuiSlider::SetTextColorAttribute},
        {L"show-text", &CDuiSlider::SetShowTextAttribute},
    };
    return ApplyAttributeTable(this, kAttributes, strName, strValue, bLoading);
}

HRESULT CDuiSlider::SetValueAttribute(const CString& strValue, BOOL)
{
    // Taken as written; drawing keeps the fill within the bar and the thumb on it.
    m_nValue = DuiStrToInt(strValue);
    Rebuild();
    return S_FALSE;
}

HRESULT CDuiSlider::SetMaxValueAttribute(const CString& strValue, BOOL)
{
    m_nMaxValue = DuiStrToInt(strValue);
    Rebuild();
    return S_FALSE;
}

HRESULT CDuiSlider::SetBackImageAttribute(const CString& strValue, BOOL bLoading)
{
    // The result is held back until Rebuild has run, which happens after a failed load too,
    // because the picture may have changed either way.
    const HRESULT hr = m_imageBack.LoadValue(strValue, m_bImageUseECM, bLoading);
    Rebuild();
    return hr;
}

HRESULT CDuiSlider::SetForeImageAttribute(const CString& strValue, BOOL bLoading)
{
    const HRESULT hr = m_imageFore.LoadValue(strValue, m_bImageUseECM, bLoading);
    Rebuild();
    return hr;
}

HRESULT CDuiSlider::SetThumbImageAttribute(const CString& strValue, BOOL bLoading)
{
    // Without configured sizes the thumb takes its size from this picture: one 80 by 16 pixels
    // gives a thumb of 20 by 16.
    const HRESULT hr = m_imageThumb.LoadValue(strValue, m_bImageUseECM, bLoading);
    Rebuild();
    return hr;
}

HRESULT CDuiSlider::SetSliderHeightAttribute(const CString& strValue, BOOL)
{
    // Only the setting is stored; PlaceThumb, called by Rebuild, derives the height in effect.
    // Setting 0 returns to the automatic height.
    m_nSliderHeightSetting = DuiStrToInt(strValue);
    Rebuild();
    return S_FALSE;
}

HRESULT CDuiSlider::SetThumbWidthAttribute(const CString& strValue, BOOL)
{
    m_nThumbWidthSetting = DuiStrToInt(strValue);
    Rebuild();
    return S_FALSE;
}

HRESULT CDuiSlider::SetThumbHeightAttribute(const CString& strValue, BOOL)
{
    m_nThumbHeightSetting = DuiStrToInt(strValue);
    Rebuild();
    return S_FALSE;
}

HRESULT CDuiSlider::SetThumbTopAttribute(const CString& strValue, BOOL)
{
    // This moves the top edge of the bar; the thumb stays at the control's top. With no configured
    // height the bar also shrinks: a control 30 high with a top of 10 leaves a bar of 20.
    m_nBarTop = DuiStrToInt(strValue);
    Rebuild();
    return S_FALSE;
}

HRESULT CDuiSlider::SetHeadLengthAttribute(const CString& strValue, BOOL)
{
    m_nHeadLength = DuiStrToInt(strValue);
    Rebuild();
    return S_FALSE;
}

HRESULT CDuiSlider::SetTextColorAttribute(const CString& strValue, BOOL)
{
    m_clrText = ParseColorAttribute(strValue).GetValue();
    Rebuild();
    return S_FALSE;
}

HRESULT CDuiSlider::SetShowTextAttribute(const CString& strValue, BOOL)
{
    m_bShowText = ParseTrueRule(strValue);
    Rebuild();
    return S_OK;
}

// ---- Geometry ----------------------------------------------------------------------------------

int CDuiSlider::ThumbOffset(int nValue) const
{
    // The product is computed in 64 bits because width times value can exceed an int.
    const int nWidth = m_rc.Width();
    // A maximum of 0 or less leaves the thumb at the start.
    const long long llCentre = m_nMaxValue > 0 ? static_cast<long long>(nWidth) * nValue / m_nMaxValue : 0;
    // Centres the thumb on the value. With width 200, thumb 20 and maximum 100, value 50 gives 100
    // - 10 = 90; value 0 gives -10, raised to 0; value 100 gives 190, lowered to 180.
    long long llX = llCentre - m_nThumbWidth / 2;
    llX = std::min<long long>(llX, nWidth - m_nThumbWidth);
    // The lower bound is applied last, so a thumb wider than the control starts at 0 and not at a
    // negative offset.
    return static_cast<int>(std::max<long long>(llX, 0));
}

int CDuiSlider::ValueAt(int nX) const
{
    const int nWidth = m_rc.Width();
    // Guards the division, and keeps the clamp below from getting an upper bound under its lower
    // one.
    if (nWidth <= 0 || m_nMaxValue <= 0) return 0;
    // With left 10, width 200 and maximum 100, x = 110 gives 100 * 100 / 200 = 50. A drag can
    // leave the control, so x may lie beyond either end; the clamp then holds the value at 0 or
    // the maximum.
    const long long llValue = static_cast<long long>(nX - m_rc.left) * m_nMaxValue / nWidth;
    return static_cast<int>(std::clamp<long long>(llValue, 0, m_nMaxValue));
}

void CDuiSlider::PlaceThumb()
{
    const int nThumbFrameWidth = m_imageThumb.Width() / kThumbFrames;
    // A setting of 0 means automatic: the bar then takes what remains of the control below its top
    // edge, and the thumb takes the size of one picture frame.
    m_nBarHeight = m_nSliderHeightSetting != 0 ? m_nSliderHeightSetting : m_rc.Height() - m_nBarTop;
    m_nThumbWidth = m_nThumbWidthSetting != 0 ? m_nThumbWidthSetting : nThumbFrameWidth;
    m_nThumbHeight = m_nThumbHeightSetting != 0 ? m_nThumbHeightSetting : m_imageThumb.Height();
    // ThumbOffset reads m_nThumbWidth, so the width in effect has to be settled before this call.
    const int nX = m_rc.left + ThumbOffset(m_nValue);
    m_rcThumb = CRect(nX, m_rc.top, nX + m_nThumbWidth, m_rc.top + m_nThumbHeight);
}

void CDuiSlider::LayoutInRect(CRect rc)
{
    CControlBaseFont::LayoutInRect(rc);
    // The thumb rectangle is in window coordinates and must be recomputed whenever the control is
    // moved or resized.
    PlaceThumb();
}

void CDuiSlider::Rebuild()
{
    // The rectangle is refreshed at once, so mouse tests before the next paint already use the new
    // geometry. No repaint is requested here; callers that need one call UpdateControl themselves.
    PlaceThumb();
    m_bCacheValid = FALSE;
}

// ---- Value and pictures ------------------------------------------------------------------------

int CDuiSlider::SetValue(int nValue)
{
    if (m_bIsDisable) return m_nValue;
    // Lowered before the comparison: at value 100 of 100, a request for 150 becomes 100 and ends
    // below as no change. A negative maximum makes the request negative, which is ignored.
    nValue = std::min(nValue, m_nMaxValue);
    if (nValue < 0 || nValue == m_nValue) return m_nValue;
    m_nValue = nValue;
    // The thumb's target follows at once, not only at the next layout.
    Rebuild();
    // A hidden slider requests no repaint, but its bands are already marked stale.
    if (m_bIsVisible) UpdateControl(TRUE, FALSE);
    return m_nValue;
}

int CDuiSlider::MoveThumb(int nX)
{
    const int nValue = ValueAt(nX);
    // Several pixels can map to one value, so a small drag may end here without a repaint or an
    // event.
    if (nValue == m_nValue) return m_nValue;
    m_nValue = nValue;
    Rebuild();
    UpdateControl(TRUE, FALSE);
    // Last: the handler may change or delete the slider.
    NotifyParent(DUIMSG_VALUECHANGE, static_cast<WPARAM>(nValue), 0);
    // Answers the local copy, since the members may be gone after the notification.
    return nValue;
}

BOOL CDuiSlider::SetBackImage(UINT nResourceID, const CString& strType)
{
    const BOOL bLoaded = m_imageBack.LoadResource(nResourceID, strType, m_bImageUseECM);
    Rebuild();
    return bLoaded;
}

BOOL CDuiSlider::SetForeImage(UINT nResourceID, const CString& strType)
{
    const BOOL bLoaded = m_imageFore.LoadResource(nResourceID, strType, m_bImageUseECM);
    Rebuild();
    return bLoaded;
}

BOOL CDuiSlider::SetThumbImage(UINT nResourceID, const CString& strType)
{
    const BOOL bLoaded = m_imageThumb.LoadResource(nResourceID, strType, m_bImageUseECM);
    Rebuild();
    return bLoaded;
}

BOOL CDuiSlider::SetBackImageFile(const CString& strFile)
{
    const BOOL bLoaded = m_imageBack.LoadFile(strFile, m_bImageUseECM);
    Rebuild();
    return bLoaded;
}

BOOL CDuiSlider::SetForeImageFile(const CString& strFile)
{
    const BOOL bLoaded = m_imageFore.LoadFile(strFile, m_bImageUseECM);
    Rebuild();
    return bLoaded;
}

BOOL CDuiSlider::SetThumbImageFile(const CString& strFile)
{
    const BOOL bLoaded = m_imageThumb.LoadFile(strFile, m_bImageUseECM);
    Rebuild();
    return bLoaded;
}

// ---- Mouse -------------------------------------------------------------------------------------

BOOL CDuiSlider::ChangeThumbState(int nState)
{
    // Needs no Rebuild: the bands for the other states hold the same value, so only the choice of
    // band changes.
    if (nState == m_nThumbState) return FALSE;
    m_nThumbState = nState;
    UpdateControl(FALSE, FALSE);
    return TRUE;
}

BOOL CDuiSlider::OnMouseMove(UINT, CPoint point)
{
    if (m_bIsDisable) return FALSE;
    // While the thumb is held, the pointer may leave the control in any direction; only its x
    // counts.
    if (m_nThumbState == THUMB_PRESSED) {
        MoveThumb(point.x);
        return TRUE;
    }
    // A press on the bar beside the thumb holds the look until the button comes up.
    if (m_bMouseDown) return FALSE;
    const BOOL bOver = m_rc.PtInRect(point);
    const int nState = bOver && m_rcThumb.PtInRect(point) ? THUMB_HOVER : THUMB_NORMAL;
    // The move is dropped only if look, hover flag and cache all still stand; a stale cache lets
    // it go on and request a repaint.
    if (nState == m_nThumbState && bOver == m_bMouseOver && m_bCacheValid) return FALSE;
    m_nThumbState = nState;
    m_bMouseOver = bOver;
    SetCacheValid(FALSE, 0);
    UpdateControl(FALSE, FALSE);
    return TRUE;
}

BOOL CDuiSlider::OnLButtonDown(UINT, CPoint point)
{
    // The window offers the press to the control under it; a stray one elsewhere moves nothing.
    if (m_bIsDisable || !m_rc.PtInRect(point)) return FALSE;
    // Tested before MoveThumb, which may bring the thumb under the pointer. A press beside the
    // thumb therefore jumps to that place but does not start a drag.
    const BOOL bChanged = m_rcThumb.PtInRect(point) ? ChangeThumbState(THUMB_PRESSED) : FALSE;
    MoveThumb(point.x);
    // A local is returned because the parent's handler may have deleted the slider during
    // MoveThumb; no member may be read after that call.
    return bChanged;
}

BOOL CDuiSlider::OnLButtonUp(UINT, CPoint point)
{
    if (m_bIsDisable) return FALSE;
    // The rectangle already reflects the drag, so a release over the thumb's new place gives the
    // hover look, and one elsewhere the normal look.
    return ChangeThumbState(m_rcThumb.PtInRect(point) ? THUMB_HOVER : THUMB_NORMAL);
}

// ---- Drawing -----------------------------------------------------------------------------------

CString CDuiSlider::GetText() const { return DuiBarFace::ValueText(m_strTitle, m_nValue, m_nMaxValue); }

void CDuiSlider::DrawControl(CDC& dc, CRect)
{
    const int nWidth = m_rc.Width();
    const int nHeight = m_rc.Height();
    if (nWidth <= 0 || nHeight <= 0) return;
    DrawSlot(dc, kBandCount, m_nThumbState, [&](const CDuiSlotStrip& strip) { RenderBands(dc, strip); });
}

void CDuiSlider::RenderBands(CDC& dc, const CDuiSlotStrip& strip)
{
    if (!PrepareSlotStrip(&dc, strip)) return;
    // Each band gets its own copy of the background before anything is drawn, so transparent parts
    // of the pictures show what lies behind the slider.
    DuiButtonFace::CopyBackgroundToSlots(m_drawBuffer.dc, dc, m_rc.TopLeft(), strip);
    Gdiplus::Graphics graphics(m_drawBuffer.dc.GetSafeHdc());
    for (int nBand = 0; nBand < kBandCount; ++nBand) RenderBand(graphics, strip, nBand);
}

void CDuiSlider::RenderBand(Gdiplus::Graphics& graphics, const CDuiSlotStrip& strip, int nBand)
{
    const int nLeft = strip.Left(nBand);
    // Positions are worked out from the whole size while the clip uses the kept size, so a smaller
    // kept part would cut the picture, not squeeze it.
    const int nWidth = strip.Whole().cx;
    const int nHeight = strip.Whole().cy;
    // Nothing of one look may spill into the next.
    graphics.SetClip(Gdiplus::Rect(nLeft, 0, strip.Kept().cx, strip.Kept().cy));

    // An automatic height can be zero or negative: a control 20 high with a bar top of 25 gives
    // -5, and no bar is drawn.
    if (m_nBarHeight > 0) {
        const DuiBarFace::BarPictures pictures = {&m_imageBack, &m_imageFore, m_pImageHolder, m_sizeImage, m_nHeadLength};
        const CRect rcBar(nLeft, m_nBarTop, nLeft + nWidth, m_nBarTop + m_nBarHeight);
        DuiBarFace::DrawBar(graphics, pictures, rcBar, DuiBarFace::FillWidth(nWidth, m_nValue, m_nMaxValue));
    }

    // Integer division: a picture 82 wide gives frames of 20 and leaves 2 columns unused, and one
    // narrower than four pixels gives 0 and draws no thumb.
    const int nFrameWidth = m_imageThumb.Width() / kThumbFrames;
    if (m_imageThumb.IsLoaded() && nFrameWidth > 0 && m_nThumbWidth > 0 && m_nThumbHeight > 0) {
        // A frame without borders: stretched on its own, without bleeding from the next frame,
        // and kept for the other looks and sliders showing it at this size.
        const int nThumbLeft = nLeft + ThumbOffset(m_nValue);
        // The band number picks the source frame: with frames 20 wide, band 2, the pressed look,
        // reads from x = 40. The target starts at the band's top, matching the mouse rectangle.
        SkinFrameCache().Draw(graphics, m_imageThumb.Shared(),
                              CRect(nThumbLeft, 0, nThumbLeft + m_nThumbWidth, m_nThumbHeight), nBand * nFrameWidth, 0,
                              nFrameWidth, m_imageThumb.Height(), 0, 0, 0, 0);
    }

    // Drawn last, so the text lies over both bar and thumb, and aligned within the whole control,
    // not the bar.
    if (m_bShowText) {
        DuiBarFace::DrawValueText(graphics, GetText(), m_strFont, m_nFontWidth, m_nFontStyle, m_clrText, m_uAlignment,
                                  m_uVAlignment,
                                  Gdiplus::RectF(static_cast<Gdiplus::REAL>(nLeft), 0.0f,
                                                 static_cast<Gdiplus::REAL>(nWidth), static_cast<Gdiplus::REAL>(nHeight)));
    }
    graphics.ResetClip();
}
