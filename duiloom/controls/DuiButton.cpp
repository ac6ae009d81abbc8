/*
 * Draws a push button and turns mouse, focus, key and timer events into state changes and reports
 * to the parent. The handlers change m_enButtonState and the fade position m_nIndex, then ask for
 * a repaint; ShownSlot turns the two into one slot number. DrawControl first tries to put a lone
 * face straight on the target and otherwise goes through DrawSlot, with RenderStrip filling the
 * strip in layers: background, faces, fade frames, picture, title. Code that alters what the slots
 * hold has to mark the strip stale, while a mere change of state picks another slot. Reports to
 * the parent come last in the mouse handlers, because a handler may delete the button.
 */
#include "DuiButton.h"

#include <algorithm>
#include <new>

#include "ButtonFace.h"
#include "DuiDraw.h"
#include "DuiFrameCache.h"
#include "DuiSystem.h"

namespace {

const wchar_t kButtonTag[] = L"button";
constexpr Gdiplus::ARGB kXmlTextArgb = 0xFF000000;
// The alpha byte is 0xE1, so this dark grey title lets a little of the face show through, unlike
// the opaque black of buttons from XML.
constexpr Gdiplus::ARGB kCodeTextArgb = 0xE1404040;
// Corner size for the nine-part drawing of a face. It also sets the smallest face that can be
// blended whole: 2 * 4 = 8 pixels each way.
constexpr int kFaceCornerSize = 4;
constexpr int kFocusInset = 3;
// A title leaves this much room below a centred picture.
constexpr int kTitleRoomUnderImage = 20;

}  // namespace

// ---- Construction ------------------------------------------------------------------------------

CDuiButton::CDuiButton(HWND hWnd, CDuiObject* pParent) : CControlBaseFont(hWnd, pParent), m_clrText(kXmlTextArgb)
{
    InitButtonDefaults();
}

CDuiButton::CDuiButton(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, CString strTitle,
                       BOOL bIsVisible, BOOL bIsDisable)
    : CControlBaseFont(hWnd, pParent, uControlID, rc, strTitle, bIsVisible, bIsDisable, TRUE, L"", 12, 0),
      m_clrText(kCodeTextArgb)
{
    InitButtonDefaults();
    // A button made disabled shows its disabled face from the start.
    if (bIsDisable) m_enButtonState = STATE_DISABLED;
}

CDuiButton::~CDuiButton() = default;

// Called from both constructor bodies, after the base class is built, so these values replace
// whatever the base set.
void CDuiButton::InitButtonDefaults()
{
    m_bTabStop = TRUE;
    m_uAlignment = DUI_HALIGN_CENTER;
    m_uVAlignment = DUI_VALIGN_MIDDLE;
}

LPCTSTR CDuiButton::GetControlTag() { return kButtonTag; }

// Null has two meanings here: the tag is not this control's, or the allocation failed.
CControlBase* CDuiButton::CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    return IsSameTag(lpszTag, kButtonTag) ? new (std::nothrow) CDuiButton(hWnd, pParent) : nullptr;
}

BOOL CDuiButton::IsClass(LPCTSTR lpszTag) const { return IsSameTag(lpszTag, kButtonTag); }

LPCTSTR CDuiButton::GetClassTag() const { return kButtonTag; }

LPCTSTR CDuiButton::GetBaseClassTag() const { return nullptr; }

// Keeps m_nIndex within 0 .. m_nMaxIndex: going from 8 frames to 4 while at frame 6 moves it to 4.
// It marks the strip stale but asks for no repaint itself.
void CDuiButton::SetMaxIndex(int nMaxIndex)
{
    nMaxIndex = std::max(nMaxIndex, 0);
    if (nMaxIndex == m_nMaxIndex) return;
    m_nMaxIndex = nMaxIndex;
    m_nIndex = std::min(m_nIndex, m_nMaxIndex);
    m_bCacheValid = FALSE;  // the strip has a new number of slots
}

// ---- Attributes --------------------------------------------------------------------------------

HRESULT CDuiButton::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    // The base goes first, so a name it accepts never reaches the table below. S_FALSE counts as
    // success too and also ends the search.
    const HRESULT hr = CControlBaseFont::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr)) return hr;

    static const DuiAttributeEntry<CDuiButton> kAttributes[] = {
        {L"crtext", &CDuiButton::SetTextColorAttribute},
        {L"animate", &CDuiButton::SetAnimateAttribute},
        {L"maxindex", &CDuiButton::SetMaxIndexAttribute},
        {L"img-btn", &CDuiButton::SetBtnImageAttribute},
        {L"showfocus", &CDuiButton::SetShowFocusAttribute},
    };
    return ApplyAttributeTable(this, kAttributes, strName, strValue, bLoading);
}

HRESULT CDuiButton::SetTextColorAttribute(const CString& strValue, BOOL)
{
    m_clrText = ParseColorAttribute(strValue);
    return S_FALSE;
}

void CDuiButton::SetTextColor(Gdiplus::Color clrText)
{
    // Compared by ARGB value, so setting the same colour again costs no repaint.
    if (clrText.GetValue() == m_clrText.GetValue()) return;
    m_clrText = clrText;
    RequestRepaint();
}

HRESULT CDuiButton::SetAnimateAttribute(const CString& strValue, BOOL)
{
    m_bAnimate = DuiStrToInt(strValue) != 0 ? TRUE : FALSE;
    return S_OK;
}

HRESULT CDuiButton::SetMaxIndexAttribute(const CString& strValue, BOOL)
{
    SetMaxIndex(DuiStrToInt(strValue));
    return S_OK;
}

HRESULT CDuiButton::SetShowFocusAttribute(const CString& strValue, BOOL)
{
    m_bShowFocus = ParseTrueRule(strValue);
    return S_FALSE;
}

HRESULT CDuiButton::SetBtnImageAttribute(const CString& strValue, BOOL bLoading)
{
    // An empty value or a name that resolves to nothing leaves the present picture in place. Once
    // a name is resolved the old picture is dropped, and a failed load then leaves none.
    if (strValue.IsEmpty()) return E_FAIL;
    const CString strImage = ResolveSkinImageName(strValue);
    if (strImage.IsEmpty()) return E_FAIL;
    m_pImageBtn.reset();
    return AcceptBtnImage(LoadSharedSkinImageValue(strImage, m_bImageUseECM)) ? LoadingResult(bLoading) : E_FAIL;
}

// Common end of the three ways to set the picture. A null pImage is valid input: the size becomes
// 0 x 0 and the button is still redrawn, since the old picture has already gone, and FALSE tells
// the caller that the load failed.
BOOL CDuiButton::AcceptBtnImage(DuiSharedImage pImage)
{
    m_pImageBtn = std::move(pImage);
    Gdiplus::Image* pShown = m_pImageBtn.get();
    m_sizeBtnImage = pShown != nullptr ? CSize(static_cast<int>(pShown->GetWidth()), static_cast<int>(pShown->GetHeight()))
                                       : CSize(0, 0);
    m_bCacheValid = FALSE;
    UpdateControl(TRUE, FALSE);
    return pShown != nullptr ? TRUE : FALSE;
}

BOOL CDuiButton::SetBtnImage(const CString& strFile)
{
    m_pImageBtn.reset();
    return AcceptBtnImage(LoadSharedSkinImageFile(strFile, m_bImageUseECM));
}

BOOL CDuiButton::SetBtnImageFromResource(UINT nResourceID, const CString& strType)
{
    m_pImageBtn.reset();
    return AcceptBtnImage(LoadSkinImageResource(nResourceID, strType, m_bImageUseECM));
}

// ---- Drawing -----------------------------------------------------------------------------------

int CDuiButton::ShownSlot() const
{
    // Slots 0 to 3 are the state faces and fade frame n lies in slot 3 + n, so with 8 frames,
    // frame 3 is slot 6 and frame 8 is slot 11, the last one. Frame 0 has no slot of its own: the
    // state's face stands for it.
    if (m_bAnimationRunning && m_bAnimate && m_nIndex > 0 && m_nIndex <= m_nMaxIndex) return 3 + m_nIndex;
    return m_enButtonState;
}

// The update rectangle is ignored; the whole button is drawn each time.
void CDuiButton::DrawControl(CDC& dc, CRect)
{
    const int nWidth = m_rc.Width();
    const int nHeight = m_rc.Height();
    if (nWidth <= 0 || nHeight <= 0) return;
    if (DrawFaceDirectly(dc, nWidth, nHeight)) return;
    DrawSlot(dc, SlotCount(), ShownSlot(), [&](const CDuiSlotStrip& strip) { RenderStrip(dc, strip); });
}

BOOL CDuiButton::DrawFaceDirectly(CDC& dc, int nWidth, int nHeight)
{
    // Only a face, the one of the state, blended as the strip would have it: nothing drawn by GDI+.
    if (!m_strTitle.IsEmpty() || m_pImageBtn || (m_bIsFocus && m_bShowFocus) || ShownSlot() > STATE_DISABLED)
        return FALSE;
    // Without a face image there is nothing to draw, and the parent's background already on dc is
    // the finished look.
    if (m_pImage != nullptr) {
        if (!CanBlendFaces(dc, nWidth, nHeight)) return FALSE;
        if (!m_premultiplied.Blend(dc, m_rc.left, m_rc.top, FaceFrameRect(m_enButtonState))) return FALSE;
    }
    // What the strip would hold went stale: it is drawn anew when it is needed again.
    if (m_drawBuffer.HasBitmap()) m_drawBuffer.Release();
    m_bCacheValid = TRUE;
    m_nBlendedFaces = m_pImage != nullptr ? STATE_DISABLED + 1 : 0;
    return TRUE;
}

// The order of the tests matters: the null and size checks come before Prepare, so a picture that
// would have to be scaled is never prepared. A 7 pixel wide button is refused, as 7 < 8.
BOOL CDuiButton::CanBlendFaces(CDC& dcTarget, int nWidth, int nHeight)
{
    // Unscaled, the nine parts of a face lie side by side and give its frame as one copy; a face
    // smaller than its two corners has overlapping parts and is GDI+'s to draw.
    if (m_pImage == nullptr || m_sizeImage != CSize(nWidth, nHeight) || nWidth < 2 * kFaceCornerSize ||
        nHeight < 2 * kFaceCornerSize || !m_premultiplied.Prepare(m_pImageHolder))
        return FALSE;
    // All faces or none: asked before any is drawn.
    if (!m_premultiplied.CanBlendInto(dcTarget)) return FALSE;
    for (int i = STATE_NORMAL; i <= STATE_DISABLED; ++i) {
        if (!m_premultiplied.Holds(FaceFrameRect(i))) return FALSE;
    }
    return TRUE;
}

// The steps run from back to front, each drawing over the one before. dc must still show what the
// parent drew under the button, because that is copied into the slots as their background.
void CDuiButton::RenderStrip(CDC& dc, const CDuiSlotStrip& strip)
{
    if (!PrepareSlotStrip(&dc, strip)) return;
    CDC& dcStrip = m_drawBuffer.dc;
    dcStrip.SetBkMode(TRANSPARENT);
    DuiButtonFace::CopyBackgroundToSlots(dcStrip, dc, m_rc.TopLeft(), strip);
    BlendedFaces blended = {};
    BlendFaces(dc, strip, blended);

    // Created after the plain GDI work on the strip is done: GDI calls on a device context should
    // not be mixed with a Graphics object that is using it.
    Gdiplus::Graphics graphics(dcStrip.GetSafeHdc());
    RenderFaces(graphics, strip, blended);
    RenderAnimationFrames(graphics, strip);
    RenderBtnImage(graphics, strip);
    RenderTitle(graphics, strip);
}

// The premultiplied copy was made from the dropped image; kept, it could be blended in place of
// the next one.
void CDuiButton::OnImageDropped() { m_premultiplied.Release(); }

// With two frames of 20 pixels, normal gives x = 0 and the other three states give x = 20, as
// min(3, 2 - 1) = 1. Callers check first that there is an image of non-zero size, since a count of
// no frames would give index -1.
CRect CDuiButton::FaceFrameRect(int nState) const
{
    const int nFrames = DuiButtonFace::CountFrames(m_pImage, m_sizeImage.cx);
    const int nFrame = std::min(nState, nFrames - 1);
    return CRect(CPoint(nFrame * m_sizeImage.cx, 0), m_sizeImage);
}

void CDuiButton::BlendFaces(CDC& dc, const CDuiSlotStrip& strip, BlendedFaces& blended)
{
    // Reset before the early return, so a strip drawn entirely by GDI+ reports 0.
    m_nBlendedFaces = 0;
    CDC& dcStrip = m_drawBuffer.dc;
    // A blended face is a whole one: it would spill over the next slots of a cut strip.
    if (strip.IsCut() || !CanBlendFaces(dcStrip, strip.Whole().cx, strip.Whole().cy)) return;
    const CSize& sizeKept = strip.Kept();
    for (int i = STATE_NORMAL; i <= STATE_DISABLED; ++i) {
        blended[i] = m_premultiplied.Blend(dcStrip, strip.Left(i), 0, FaceFrameRect(i));
        // Whatever a refused blend left there goes, so that GDI+ draws the face over the background alone.
        if (blended[i]) {
            ++m_nBlendedFaces;
        } else {
            dcStrip.BitBlt(strip.Left(i), 0, sizeKept.cx, sizeKept.cy, &dc, m_rc.left, m_rc.top, SRCCOPY);
        }
    }
}

void CDuiButton::RenderFaces(Gdiplus::Graphics& graphics, const CDuiSlotStrip& strip, const BlendedFaces& blended)
{
    const int nWidth = strip.Whole().cx;
    const int nHeight = strip.Whole().cy;
    const BOOL bHasFace = m_pImage != nullptr && m_sizeImage.cx > 0 && m_sizeImage.cy > 0;
    for (int i = STATE_NORMAL; i <= STATE_DISABLED; ++i) {
        // Drawing is confined to one slot at a time, so nothing spills into the neighbouring look.
        strip.Clip(graphics, i);
        const CRect rcSlot(CPoint(strip.Left(i), 0), strip.Whole());
        if (bHasFace && !blended[i]) {
            const CRect rcFrame = FaceFrameRect(i);
            SkinFrameCache().Draw(graphics, m_pImageHolder, rcSlot, rcFrame.left, 0, rcFrame.Width(), rcFrame.Height(),
                                  kFaceCornerSize, kFaceCornerSize, kFaceCornerSize, kFaceCornerSize);
        }
        // The rectangle is part of the four state slots, so a focus change alters the strip's
        // content. Fade frames carry none.
        if (m_bIsFocus && m_bShowFocus) {
            // An outline includes its far edge, hence the extra - 1: at width 80 it starts at 3
            // and is 73 wide, ending on column 76 and leaving three columns free on the right as
            // on the left.
            DuiButtonFace::DrawFocusRectangle(graphics, rcSlot.left + kFocusInset, kFocusInset,
                                              nWidth - 2 * kFocusInset - 1, nHeight - 2 * kFocusInset - 1);
        }
    }
}

void CDuiButton::RenderAnimationFrames(Gdiplus::Graphics& graphics, const CDuiSlotStrip& strip)
{
    const int nWidth = strip.Whole().cx;
    const int nHeight = strip.Whole().cy;
    const int nFrameWidth = m_sizeImage.cx;
    const int nFrameHeight = m_sizeImage.cy;
    // m_bAnimate is not asked here: the frames are made whenever there is a count, so switching
    // the animation on later needs no new strip.
    if (m_nMaxIndex <= 0 || m_pImage == nullptr || nFrameWidth <= 0 || nFrameHeight <= 0) return;
    // An image with a single frame has no hover face; min(1, 0) = 0 then fades the normal face
    // into itself.
    const int nHoverFrame = std::min(1, DuiButtonFace::CountFrames(m_pImage, nFrameWidth) - 1);

    // Normal fades out while hover fades in; the blend is computed here once per frame.
    auto drawFaded = [&](int nFrame, int nSlot, Gdiplus::REAL fAlpha) {
        // An identity matrix but for fAlpha, which scales the picture's own alpha and leaves the
        // colours alone.
        Gdiplus::ColorMatrix matrix = {{{1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, fAlpha, 0},
                                        {0, 0, 0, 0, 1}}};
        Gdiplus::ImageAttributes attributes;
        attributes.SetColorMatrix(&matrix);
        attributes.SetWrapMode(Gdiplus::WrapModeTileFlipXY);  // no bleeding from the next frame
        strip.Clip(graphics, nSlot);
        DrawPicture(graphics, m_pImage, Gdiplus::Rect(strip.Left(nSlot), 0, nWidth, nHeight), nFrame * nFrameWidth, 0,
                    nFrameWidth, nFrameHeight, &attributes);
    };
    for (int t = 1; t <= m_nMaxIndex; ++t) {
        // With 4 frames, t = 1 draws normal at 0.75 and hover at 0.25 into slot 4; t = 4 draws
        // hover alone at full strength into slot 7.
        const Gdiplus::REAL fHover = static_cast<Gdiplus::REAL>(t) / static_cast<Gdiplus::REAL>(m_nMaxIndex);
        drawFaded(0, 3 + t, 1.0f - fHover);
        drawFaded(nHoverFrame, 3 + t, fHover);
    }
}

void CDuiButton::RenderBtnImage(Gdiplus::Graphics& graphics, const CDuiSlotStrip& strip)
{
    if (!m_pImageBtn) return;
    const int nWidth = strip.Whole().cx;
    const int nHeight = strip.Whole().cy;
    const int nImageWidth = m_sizeBtnImage.cx;
    const int nImageHeight = m_sizeBtnImage.cy;
    const int nRoom = m_strTitle.IsEmpty() ? 0 : kTitleRoomUnderImage;
    // With a title, a 24 pixel picture in a 60 pixel button starts at (60 - 20 - 24) / 2 = 8;
    // without one it starts at 18. A picture larger than the button gives a negative offset, and
    // the slot's clip cuts it.
    const int nTop = (nHeight - nRoom - nImageHeight) / 2;
    const int nLeft = (nWidth - nImageWidth) / 2;
    for (int nSlot = 0; nSlot < SlotCount(); ++nSlot) {
        // The pressed look moves one pixel right and down; RenderTitle uses the same shift, so
        // picture and title move together.
        const int nShift = nSlot == STATE_PRESSED ? 1 : 0;
        strip.Clip(graphics, nSlot);
        DrawPicture(graphics, m_pImageBtn.get(),
                    Gdiplus::Rect(strip.Left(nSlot) + nLeft + nShift, nTop + nShift, nImageWidth, nImageHeight), 0, 0,
                    nImageWidth, nImageHeight);
    }
}

void CDuiButton::RenderTitle(Gdiplus::Graphics& graphics, const CDuiSlotStrip& strip)
{
    if (m_strTitle.IsEmpty()) return;
    const int nWidth = strip.Whole().cx;
    const int nHeight = strip.Whole().cy;
    std::unique_ptr<Gdiplus::Font> pFont = DuiButtonFace::CreateTitleFont(m_strFont, m_nFontWidth, m_nFontStyle);
    Gdiplus::StringFormat format;
    DuiButtonFace::InitTitleFormat(format);
    DuiButtonFace::PrepareTitleGraphics(graphics);

    CSize sizeText;
    // The title is fitted to the button's width, and sizeText receives the size used for the
    // alignment below.
    const CString strShown = DuiButtonFace::FitTitle(*pFont, format, m_strTitle, nWidth, sizeText);
    CPoint offset = GetAlignOffset(CSize(nWidth, nHeight), sizeText, GetHAlignFlags(m_uAlignment),
                                   GetVAlignFlags(m_uVAlignment));
    // Moves the title down by half the picture, whatever the vertical alignment. In the 60 pixel
    // example an offset of 23 becomes 35, below the picture's end at 32.
    if (m_pImageBtn) offset.y += m_sizeBtnImage.cy / 2;
    for (int nSlot = 0; nSlot < SlotCount(); ++nSlot) {
        const int nShift = nSlot == STATE_PRESSED ? 1 : 0;
        strip.Clip(graphics, nSlot);
        // The width runs from the text's start to the slot's right edge, not a full slot width
        // from there.
        const Gdiplus::RectF rcLayout(static_cast<Gdiplus::REAL>(strip.Left(nSlot) + offset.x + nShift),
                                      static_cast<Gdiplus::REAL>(offset.y + nShift),
                                      static_cast<Gdiplus::REAL>(nWidth - offset.x),
                                      static_cast<Gdiplus::REAL>(sizeText.cy));
        const Gdiplus::ARGB argb = nSlot == STATE_DISABLED ? DuiButtonFace::kGreyArgb : m_clrText.GetValue();
        DuiButtonFace::DrawTitle(graphics, strShown, *pFont, format, rcLayout, argb);
    }
}

// ---- State and animation -----------------------------------------------------------------------

BOOL CDuiButton::ChangeState(int nState)
{
    // The mouse handlers rely on this FALSE: without a change they start no fade and report no
    // click.
    if (nState == m_enButtonState) return FALSE;
    m_enButtonState = nState;
    UpdateControl(FALSE, FALSE);
    return TRUE;
}

void CDuiButton::StartHoverAnimation()
{
    if (!m_bAnimate || m_nMaxIndex <= 0 || !IsControlVisible() || m_bIsDisable) return;
    if (m_nIndex != 0 && m_nIndex != m_nMaxIndex) return;
    // A fade from rest starts half-way: with 8 frames it begins at 4 and OnTimerTick takes it on
    // to 8 while the button is hovered.
    if (m_nIndex == 0) m_nIndex = m_nMaxIndex / 2;
    m_bAnimationRunning = TRUE;
}

void CDuiButton::SetDisableState(BOOL bIsDisable)
{
    // Normalised first, so that any non-zero value compares equal to a stored TRUE.
    bIsDisable = bIsDisable ? TRUE : FALSE;
    if (bIsDisable == m_bIsDisable) return;
    CControlBaseFont::SetDisableState(bIsDisable);
    // A fade in progress would keep showing its frame over the disabled face.
    m_bAnimationRunning = FALSE;
    m_nIndex = 0;
    m_enButtonState = bIsDisable ? STATE_DISABLED : STATE_NORMAL;
    UpdateControl(FALSE, FALSE);
}

BOOL CDuiButton::OnTimerTick()
{
    if (!m_bAnimationRunning) return FALSE;
    // The state gives the direction, so a pointer that leaves in mid-fade turns it round from the
    // current frame. Other states leave the frame where it is.
    if (m_enButtonState == STATE_NORMAL) {
        m_nIndex = std::max(m_nIndex - 1, 0);
    } else if (m_enButtonState == STATE_HOVER) {
        m_nIndex = std::min(m_nIndex + 1, m_nMaxIndex);
    }
    // At either end the fade stops and ShownSlot falls back to the face of the state, which at the
    // top is the hover face.
    if (m_nIndex == 0 || m_nIndex == m_nMaxIndex) m_bAnimationRunning = FALSE;
    UpdateControl(FALSE, FALSE);
    return TRUE;
}

// ---- Focus, mouse and keys ---------------------------------------------------------------------

BOOL CDuiButton::OnFocusChange(BOOL bFocus)
{
    CControlBaseFont::OnFocusChange(bFocus);
    // A lost focus is forgotten even while hidden or disabled, so no stale rectangle returns.
    if (!bFocus) m_bIsFocus = FALSE;
    // While hidden or disabled the button takes no focus; only the loss handled above gets
    // through.
    if (!IsControlVisible() || m_bIsDisable) return FALSE;
    m_bIsFocus = bFocus ? TRUE : FALSE;
    UpdateControl(TRUE, FALSE);
    return TRUE;
}

BOOL CDuiButton::OnMouseMove(UINT, CPoint point)
{
    // A pressed button keeps its pressed face while the pointer is dragged off it; OnLButtonUp
    // decides what follows.
    if (m_bIsDisable || m_enButtonState == STATE_PRESSED) return FALSE;
    if (!ChangeState(m_rc.PtInRect(point) ? STATE_HOVER : STATE_NORMAL)) return FALSE;
    StartHoverAnimation();
    return TRUE;
}

BOOL CDuiButton::OnLButtonDown(UINT, CPoint point)
{
    if (m_bIsDisable || !m_rc.PtInRect(point)) return FALSE;
    // A press ends a running fade and puts it at its top frame, so that leaving after the release
    // fades out from full hover.
    if (m_bAnimate) {
        m_bAnimationRunning = FALSE;
        m_nIndex = m_nMaxIndex;
    }
    m_bIsFocus = TRUE;
    // Held in a local, because after the report below no member may be read.
    const BOOL bChanged = ChangeState(STATE_PRESSED);
    // Last: the handler may disable, hide or even delete the button.
    NotifyParent(DUIMSG_PRESS, 0, 0);
    return bChanged;
}

BOOL CDuiButton::OnLButtonUp(UINT, CPoint point)
{
    if (m_bIsDisable) return FALSE;
    // Read before ChangeState overwrites it: a click needs a press that began on this button as
    // well as a release inside.
    const int nOldState = m_enButtonState;
    const BOOL bInside = m_rc.PtInRect(point);
    if (!ChangeState(bInside ? STATE_HOVER : STATE_NORMAL)) return FALSE;
    // Released outside, the button goes straight from pressed to normal, so the fade out is
    // started here from the top frame.
    if (!bInside && m_bAnimate && m_nMaxIndex > 0) {
        m_nIndex = m_nMaxIndex;
        m_bAnimationRunning = TRUE;
    }
    if (nOldState == STATE_PRESSED && bInside) NotifyParent(DUIMSG_CLICK, 0, 0);
    return TRUE;
}

BOOL CDuiButton::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nModifier)
{
    // Space works only without modifier keys. Both reports go out on key down and the state is
    // left alone, so no pressed face is shown; other keys go to the base class.
    if (m_bIsFocus && !m_bIsDisable && nChar == VK_SPACE && nModifier == 0) {
        NotifyParent(DUIMSG_PRESS, 0, 0);
        NotifyParent(DUIMSG_CLICK, 0, 0);
        return TRUE;
    }
    return CControlBaseFont::OnKeyDown(nChar, nRepCnt, nModifier);
}
