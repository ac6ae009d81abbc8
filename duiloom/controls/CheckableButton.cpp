/*
 * Keeps a check flag and a drawing state in step and draws from them. Mouse, key, attribute and
 * enable calls choose one of six states; ChangeState stores it and asks for a repaint, and
 * DrawControl then copies the matching slot of a strip in which all six looks are rendered side by
 * side. Clicks and keys go through OnClicked and OnKeyCheck, which the concrete class fills in.
 * The focus flag is no state of its own: it is drawn into each slot, so a focus change needs the
 * strip rendered again.
 */
#include "CheckableButton.h"

#include <algorithm>
#include <memory>

#include "ButtonFace.h"
#include "DuiDraw.h"

namespace {

constexpr Gdiplus::ARGB kDefaultTextArgb = 0xFE000000;
// Room between the box picture and the title.
constexpr int kTitleGap = 3;
// The focus rectangle spans box, gap and title plus this much.
constexpr int kFocusExtra = 6;

}  // namespace

CCheckableButton::CCheckableButton(HWND hWnd, CDuiObject* pParent)
    : CControlBaseFont(hWnd, pParent), m_clrText(kDefaultTextArgb)
{
    InitCheckDefaults();
}

CCheckableButton::CCheckableButton(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc,
                                   const CString& strTitle, BOOL bIsVisible, BOOL bIsDisable)
    : CControlBaseFont(hWnd, pParent, uControlID, rc, strTitle, bIsVisible, bIsDisable, TRUE, L"", 12, 0),
      m_clrText(kDefaultTextArgb)
{
    InitCheckDefaults();
    if (bIsDisable) m_nState = STATE_UNCHECKED_DISABLED;
}

CCheckableButton::~CCheckableButton() = default;

// Both constructors call this after the base is built, so these values replace the base's own for
// tab stop and vertical alignment.
void CCheckableButton::InitCheckDefaults()
{
    m_bTabStop = TRUE;
    m_uVAlignment = DUI_VALIGN_MIDDLE;
    SetImageCount(STATE_COUNT);
}

// ---- Attributes --------------------------------------------------------------------------------

HRESULT CCheckableButton::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    // The base gets the name first; an attribute it accepts does not reach the table below.
    const HRESULT hr = CControlBaseFont::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr)) return hr;

    static const DuiAttributeEntry<CCheckableButton> kAttributes[] = {
        {L"check", &CCheckableButton::SetCheckAttribute},
        {L"crtext", &CCheckableButton::SetTextColorAttribute},
        {L"showfocus", &CCheckableButton::SetShowFocusAttribute},
    };
    return ApplyAttributeTable(this, kAttributes, strName, strValue, bLoading);
}

HRESULT CCheckableButton::SetCheckAttribute(const CString& strValue, BOOL bLoading)
{
    if (strValue.IsEmpty()) return E_FAIL;
    SetChecked(strValue == L"true" ? TRUE : FALSE);
    return LoadingResult(bLoading);
}

HRESULT CCheckableButton::SetTextColorAttribute(const CString& strValue, BOOL)
{
    m_clrText = ParseColorAttribute(strValue);
    return S_FALSE;
}

HRESULT CCheckableButton::SetShowFocusAttribute(const CString& strValue, BOOL)
{
    m_bShowFocus = ParseTrueRule(strValue);
    return S_FALSE;
}

// ---- State -------------------------------------------------------------------------------------

int CCheckableButton::RestingState() const
{
    if (m_bIsDisable) return m_bChecked ? STATE_CHECKED_DISABLED : STATE_UNCHECKED_DISABLED;
    return m_bChecked ? STATE_CHECKED : STATE_UNCHECKED;
}

BOOL CCheckableButton::ChangeState(int nState)
{
    if (nState == m_nState) return FALSE;
    m_nState = nState;
    UpdateControl(FALSE, FALSE);
    return TRUE;
}

BOOL CCheckableButton::StoreCheck(BOOL bCheck)
{
    // Any non-zero value becomes TRUE; otherwise a 2 would compare as different from a stored TRUE
    // and count as a change.
    bCheck = bCheck ? TRUE : FALSE;
    const BOOL bChanged = bCheck != m_bChecked;
    m_bChecked = bCheck;
    // ChangeState repaints when the state moves; the second call covers a check that changed while
    // the state already matched, so one change does not repaint twice.
    if (!ChangeState(RestingState()) && bChanged) UpdateControl(FALSE, FALSE);
    return bChanged;
}

void CCheckableButton::SetDisableState(BOOL bIsDisable)
{
    bIsDisable = bIsDisable ? TRUE : FALSE;
    if (bIsDisable == m_bIsDisable) return;
    // Before RestingState, which reads the disable flag to choose between the normal and the
    // disabled looks.
    CControlBaseFont::SetDisableState(bIsDisable);
    // A press begun before the switch is dropped, so its release is no click.
    m_bDown = FALSE;
    m_nState = RestingState();
    // Through the parent, not the host window directly: a popup repaints only when asked.
    UpdateControl(FALSE, FALSE);
}

// ---- Drawing -----------------------------------------------------------------------------------

void CCheckableButton::DrawControl(CDC& dc, CRect)
{
    const int nWidth = m_rc.Width();
    const int nHeight = m_rc.Height();
    if (nWidth <= 0 || nHeight <= 0) return;
    DrawSlot(dc, STATE_COUNT, m_nState, [&](const CDuiSlotStrip& strip) { RenderStrip(dc, strip); });
}

void CCheckableButton::RenderStrip(CDC& dc, const CDuiSlotStrip& strip)
{
    // Without a strip to draw into, nothing is rendered.
    if (!PrepareSlotStrip(&dc, strip)) return;
    CDC& dcStrip = m_drawBuffer.dc;
    // The background goes into the slots first, as box and title are drawn over it.
    DuiButtonFace::CopyBackgroundToSlots(dcStrip, dc, m_rc.TopLeft(), strip);
    Gdiplus::Graphics graphics(dcStrip.GetSafeHdc());
    // 0 stands for no box picture: RenderBoxes then draws nothing and the title starts after the
    // gap alone.
    const int nFrameWidth = (m_pImage != nullptr && m_sizeImage.cy > 0) ? std::max<int>(m_sizeImage.cx, 0) : 0;
    RenderBoxes(graphics, strip, nFrameWidth);
    RenderTitles(dcStrip, graphics, strip, nFrameWidth);
}

void CCheckableButton::RenderBoxes(Gdiplus::Graphics& graphics, const CDuiSlotStrip& strip, int nFrameWidth)
{
    if (nFrameWidth <= 0) return;
    const int nHeight = strip.Whole().cy;
    const int nFrameHeight = m_sizeImage.cy;
    const int nFrames = DuiButtonFace::CountFrames(m_pImage, nFrameWidth);
    for (int i = 0; i < STATE_COUNT; ++i) {
        // A picture with fewer frames than states repeats its last one: with 4 frames, states 4
        // and 5 both show frame 3.
        const int nFrame = std::min(i, nFrames - 1);
        strip.Clip(graphics, i);
        DrawPicture(graphics, m_pImage,
                    Gdiplus::Rect(strip.Left(i), (nHeight - nFrameHeight) / 2, nFrameWidth, nFrameHeight),
                    nFrame * nFrameWidth, 0, nFrameWidth, nFrameHeight);
    }
}

void CCheckableButton::RenderTitles(CDC& dcStrip, Gdiplus::Graphics& graphics, const CDuiSlotStrip& strip,
                                    int nFrameWidth)
{
    // The focus rectangle is measured from the title, so an empty title leaves out both.
    if (m_strTitle.IsEmpty()) return;
    const int nWidth = strip.Whole().cx;
    const int nHeight = strip.Whole().cy;
    dcStrip.SetBkMode(TRANSPARENT);
    std::unique_ptr<Gdiplus::Font> pFont = DuiButtonFace::CreateTitleFont(m_strFont, m_nFontWidth, m_nFontStyle);
    Gdiplus::StringFormat format;
    DuiButtonFace::InitTitleFormat(format);
    DuiButtonFace::PrepareTitleGraphics(graphics);

    CSize sizeText;
    // The title gets what box and gap leave: in a control 100 wide with a box of 13 that is 100 -
    // 13 - 3 = 84. The size written to sizeText places both the text and the focus rectangle.
    const CString strShown =
        DuiButtonFace::FitTitle(*pFont, format, m_strTitle, nWidth - nFrameWidth - kTitleGap, sizeText);
    const CPoint offset = GetAlignOffset(CSize(nWidth - nFrameWidth - kTitleGap, nHeight), sizeText,
                                         GetHAlignFlags(m_uAlignment), GetVAlignFlags(m_uVAlignment));
    // The alignment offset is counted from the end of the gap: with offset 0 and a box of 13 the
    // text starts at 16.
    const int nTextLeft = offset.x + nFrameWidth + kTitleGap;
    for (int j = 0; j < STATE_COUNT; ++j) {
        strip.Clip(graphics, j);
        const Gdiplus::RectF rcLayout(static_cast<Gdiplus::REAL>(strip.Left(j) + nTextLeft),
                                      static_cast<Gdiplus::REAL>(offset.y),
                                      static_cast<Gdiplus::REAL>(nWidth - nTextLeft),
                                      static_cast<Gdiplus::REAL>(sizeText.cy));
        const Gdiplus::ARGB argb = j == STATE_UNCHECKED_DISABLED ? DuiButtonFace::kGreyArgb : m_clrText.GetValue();
        DuiButtonFace::DrawTitle(graphics, strShown, *pFont, format, rcLayout, argb);
        if (m_bIsFocus && m_bShowFocus) {
            // With a box of 13 and a text of 50 the rectangle is 13 + 50 + 6 = 69 wide: the gap of
            // 3 and 3 more beyond the text.
            DuiButtonFace::DrawFocusRectangle(graphics, strip.Left(j) + offset.x, offset.y,
                                              nFrameWidth + sizeText.cx + kFocusExtra, sizeText.cy);
        }
    }
}

// ---- Focus, mouse and keys ---------------------------------------------------------------------

BOOL CCheckableButton::OnFocusChange(BOOL bFocus)
{
    CControlBaseFont::OnFocusChange(bFocus);
    // Cleared ahead of the test below, so a control hidden or disabled meanwhile does not keep the
    // flag and go on answering Space.
    if (!bFocus) m_bIsFocus = FALSE;
    if (!IsControlVisible() || m_bIsDisable) return FALSE;
    m_bIsFocus = bFocus ? TRUE : FALSE;
    // TRUE here, unlike in ChangeState: the rectangle is part of the rendered slots, and choosing
    // another slot would not show it.
    UpdateControl(TRUE, FALSE);
    return TRUE;
}

BOOL CCheckableButton::OnMouseMove(UINT, CPoint point)
{
    // While the button is held the pressed look stays, even when the pointer leaves the control.
    if (m_bIsDisable || m_bDown) return FALSE;
    if (m_rc.PtInRect(point)) return ChangeState(m_bChecked ? STATE_CHECKED_HOVER : STATE_UNCHECKED_HOVER);
    return ChangeState(RestingState());
}

BOOL CCheckableButton::OnLButtonDown(UINT, CPoint point)
{
    if (m_bIsDisable || !m_rc.PtInRect(point)) return FALSE;
    m_bDown = TRUE;
    if (m_bChecked) m_bIsFocus = TRUE;
    return ChangeState(m_bChecked ? STATE_CHECKED_HOVER : STATE_UNCHECKED_HOVER);
}

BOOL CCheckableButton::OnLButtonUp(UINT, CPoint point)
{
    // Read and cleared first, so each way out below ends the press, including a release outside,
    // which is no click.
    const BOOL bWasDown = m_bDown;
    m_bDown = FALSE;
    if (m_bIsDisable) return FALSE;
    if (!m_rc.PtInRect(point)) return ChangeState(RestingState());

    // Before the state is chosen, so the look follows the new check: an unchecked box goes from
    // state 1 to state 4 when OnClicked checks it.
    if (bWasDown) OnClicked();
    const BOOL bChanged = ChangeState(m_bChecked ? STATE_CHECKED_HOVER : STATE_UNCHECKED_HOVER);
    // A release whose press began elsewhere only updates the hover look and reports no click.
    if (!bWasDown) return bChanged;
    // Last, after the new check is visible to the handler: it may even delete this control.
    NotifyParent(DUIMSG_CLICK, 0, 0);
    return TRUE;
}

BOOL CCheckableButton::IsOwnShortcut(UINT nChar, UINT nModifier) const
{
    // A key of 0 means that no shortcut is set.
    return m_uShortcutKey != 0 && nChar == m_uShortcutKey && nModifier == m_uShortcutModifier;
}

BOOL CCheckableButton::OnKeyDown(UINT nChar, UINT, UINT nModifier)
{
    // Space counts only without modifiers and with the focus; the shortcut needs no focus, but its
    // modifiers must match exactly.
    const BOOL bSpace = m_bIsFocus && nChar == VK_SPACE && nModifier == 0;
    if (!bSpace && !IsOwnShortcut(nChar, nModifier)) return FALSE;
    OnKeyCheck();
    return TRUE;
}
