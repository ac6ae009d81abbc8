/*
 * Draws a leading text that is always shown and a title that appears, in the colour of its state,
 * while the mouse is over the control. RenderStrip lays out both texts, paints each look into its
 * own slot and records the title's area; DrawControl picks the slot from the state and the
 * over-control flag. The mouse handlers test points against that recorded area, so the title can
 * react only after a strip was rendered. They change state through ChangeState, which asks for the
 * repaint, and report presses and clicks to the parent.
 */
#include "HideButton.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "ButtonFace.h"
#include "DuiDraw.h"

namespace {

const wchar_t kHideButtonTag[] = L"hidebtn";
// The order is normal, hover, pressed, disabled, as the second constructor fills it; the first
// three line up with the STATE_ values, by which RenderStrip picks a colour.
const DuiTextButtonFace::StateColors kHideButtonColors = {0xFF2786E6, 0xFF5DA9F2, 0xFF1570EB, 0xFF808080};
constexpr Gdiplus::ARGB kDefaultTipArgb = 0xFF383838;

Gdiplus::REAL Real(int n) { return static_cast<Gdiplus::REAL>(n); }

// The width DrawString needs for the text on one line. It is wider than the measured outline
// (GDI+ pads both ends), and a box narrower than it loses the last glyph.
int LayoutWidth(Gdiplus::Graphics& graphics, const Gdiplus::Font& font, const Gdiplus::StringFormat& format,
                const CString& strText)
{
    Gdiplus::RectF rcBounds;
    // The room is so large that it does not limit the width. Rounding up below keeps a fraction of
    // a pixel from narrowing the box: 45.2 becomes 46.
    const Gdiplus::RectF rcRoom(0.0f, 0.0f, 32767.0f, 32767.0f);
    // After a failure the 0 is harmless to RenderStrip: its maximum falls back to the title's left
    // edge.
    if (graphics.MeasureString(strText, strText.GetLength(), &font, rcRoom, &format, &rcBounds) != Gdiplus::Ok)
        return 0;
    return static_cast<int>(std::ceil(rcBounds.Width));
}

}  // namespace

CHideButton::CHideButton(HWND hWnd, CDuiObject* pParent)
    : CControlBaseFont(hWnd, pParent), m_colors(kHideButtonColors), m_clrTip(kDefaultTipArgb)
{
}

CHideButton::CHideButton(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, CString strText,
                         CString strTitle, Gdiplus::Color clrTip, Gdiplus::Color clrText, Gdiplus::Color clrHover,
                         Gdiplus::Color clrPush, Gdiplus::Color clrDisable, BOOL bIsVisible, BOOL bIsDisable)
    : CControlBaseFont(hWnd, pParent, uControlID, rc, strTitle, bIsVisible, bIsDisable, TRUE, L"", 12, 0),
      m_colors{clrText.GetValue(), clrHover.GetValue(), clrPush.GetValue(), clrDisable.GetValue()},
      m_clrTip(clrTip.GetValue()),
      m_strText(strText)
{
}

CHideButton::~CHideButton() = default;

LPCTSTR CHideButton::GetControlTag() { return kHideButtonTag; }

CControlBase* CHideButton::CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    // Null means either another tag or no memory, so a caller has to check the result.
    return IsSameTag(lpszTag, kHideButtonTag) ? new (std::nothrow) CHideButton(hWnd, pParent) : nullptr;
}

BOOL CHideButton::IsClass(LPCTSTR lpszTag) const { return IsSameTag(lpszTag, kHideButtonTag); }

LPCTSTR CHideButton::GetClassTag() const { return kHideButtonTag; }

LPCTSTR CHideButton::GetBaseClassTag() const { return nullptr; }

HRESULT CHideButton::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    // The first step that succeeds ends the search: a name the base accepts never reaches the
    // state colours or the table.
    HRESULT hr = CControlBaseFont::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr)) return hr;
    hr = DuiTextButtonFace::SetStateColor(m_colors, strName, strValue);
    if (SUCCEEDED(hr)) return hr;

    static const DuiAttributeEntry<CHideButton> kAttributes[] = {
        {L"crtip", &CHideButton::SetTipColorAttribute},
        {L"text", &CHideButton::SetTextAttribute},
    };
    return ApplyAttributeTable(this, kAttributes, strName, strValue, bLoading);
}

HRESULT CHideButton::SetTipColorAttribute(const CString& strValue, BOOL)
{
    m_clrTip = ParseColorAttribute(strValue).GetValue();
    return S_FALSE;
}

HRESULT CHideButton::SetTextAttribute(const CString& strValue, BOOL)
{
    m_strText = strValue;
    ParseDuiString(m_strText);
    return S_FALSE;
}

CRect CHideButton::GetButtonRect() const
{
    // The area is stored relative to the control: (50, 0, 90, 16) in a control at (200, 30) gives
    // (250, 30, 290, 46). An empty area contains no point, so the title then ignores the mouse.
    CRect rc = m_rcButtonInControl;
    if (!rc.IsRectEmpty()) rc.OffsetRect(m_rc.TopLeft());
    return rc;
}

// ---- Drawing -----------------------------------------------------------------------------------

void CHideButton::DrawControl(CDC& dc, CRect)
{
    const int nWidth = m_rc.Width();
    const int nHeight = m_rc.Height();
    if (nWidth <= 0 || nHeight <= 0) return;
    // Slot 0 shows while the mouse is away, else state + 1: pressed (2) shows slot 3.
    DrawSlot(dc, DuiTextButtonFace::kSlotCount, ShownSlot(), [&](const CDuiSlotStrip& strip) { RenderStrip(dc, strip); });
}

void CHideButton::RenderStrip(CDC& dc, const CDuiSlotStrip& strip)
{
    const int nWidth = strip.Whole().cx;
    const int nHeight = strip.Whole().cy;
    // Emptied before anything can fail, so that a strip that could not be prepared leaves no stale
    // area to click.
    m_rcButtonInControl.SetRectEmpty();
    if (!PrepareSlotStrip(&dc, strip)) return;
    // The background has to be in the slots before the texts, which are drawn over it.
    DuiButtonFace::CopyBackgroundToSlots(m_drawBuffer.dc, dc, m_rc.TopLeft(), strip);

    Gdiplus::Graphics graphics(m_drawBuffer.dc.GetSafeHdc());
    DuiButtonFace::PrepareTitleGraphics(graphics);
    std::unique_ptr<Gdiplus::Font> pFont = DuiButtonFace::CreateTitleFont(m_strFont, m_nFontWidth, m_nFontStyle);
    Gdiplus::StringFormat format;
    DuiTextButtonFace::InitAlignedFormat(format, m_uAlignment, m_uVAlignment, DuiTextButtonFace::kTitleFormatFlags);

    // Each is measured only as far as the control shows it; what does not fit ends in "…".
    CSize sizeText;
    const CString strText = DuiButtonFace::FitTitle(*pFont, format, m_strText, nWidth, sizeText);
    // In a control 100 wide, a leading text of 40 puts the title at 50 and leaves it 50 pixels. If
    // the control is only 45 wide, the room is 0, the recorded area comes out empty and no title
    // is drawn.
    const int nTitleLeft = sizeText.cx + kTitleGap;
    CSize sizeTitle;
    const CString strTitle = DuiButtonFace::FitTitle(*pFont, format, m_strTitle, std::max(nWidth - nTitleLeft, 0), sizeTitle);
    // The box reaches at least to the title, and further if DrawString needs it, but not past the
    // control: with the title at 50 and a layout width of 54 it is 54 wide.
    const int nLeadBoxWidth = std::min(std::max(nTitleLeft, LayoutWidth(graphics, *pFont, format, strText)), nWidth);
    // Only the part of the title inside the control reacts.
    if (!m_strTitle.IsEmpty())
        m_rcButtonInControl = CRect(nTitleLeft, 0, nTitleLeft + sizeTitle.cx, sizeTitle.cy) & CRect(0, 0, nWidth, nHeight);

    for (int nSlot = 0; nSlot < DuiTextButtonFace::kSlotCount; ++nSlot) {
        strip.Clip(graphics, nSlot);
        const int nSlotLeft = strip.Left(nSlot);
        if (!m_strText.IsEmpty()) {
            DuiButtonFace::DrawTitle(graphics, strText, *pFont, format,
                                     Gdiplus::RectF(Real(nSlotLeft), 0.0f, Real(nLeadBoxWidth), Real(sizeText.cy)),
                                     m_clrTip);
        }
        // Slot 0 is the leading text alone; slots 1 to 3 add the title in the colour of
        // state 0 to 2.
        if (nSlot == 0 || m_strTitle.IsEmpty() || nWidth <= nTitleLeft) continue;
        DuiButtonFace::DrawTitle(graphics, strTitle, *pFont, format,
                                 Gdiplus::RectF(Real(nSlotLeft + nTitleLeft), 0.0f, Real(nWidth - nTitleLeft),
                                                Real(sizeTitle.cy)),
                                 DuiTextButtonFace::SlotColor(m_colors, nSlot - 1));
    }
}

// ---- Mouse -------------------------------------------------------------------------------------

BOOL CHideButton::ChangeState(int nState, BOOL bOverControl)
{
    // Both values choose the slot, so a change in either one needs a repaint.
    if (nState == m_nState && bOverControl == m_bOverControl) return FALSE;
    m_nState = nState;
    m_bOverControl = bOverControl;
    UpdateControl(FALSE, FALSE);
    return TRUE;
}

BOOL CHideButton::OnMouseMove(UINT, CPoint point)
{
    // A pressed title stays pressed wherever the mouse moves; only the button's release ends that
    // state.
    if (m_bIsDisable || m_nState == STATE_PRESSED) return FALSE;
    if (!m_rc.PtInRect(point)) return ChangeState(STATE_NORMAL, FALSE);
    // Over the control but beside the title, the title shows in its normal colour.
    return ChangeState(GetButtonRect().PtInRect(point) ? STATE_HOVER : STATE_NORMAL, TRUE);
}

BOOL CHideButton::OnLButtonDown(UINT, CPoint point)
{
    if (m_bIsDisable || !GetButtonRect().PtInRect(point)) return FALSE;
    // A press without a move before it still shows the pressed title.
    const BOOL bChanged = ChangeState(STATE_PRESSED, TRUE);
    NotifyParent(DUIMSG_PRESS, 0, 0);
    return bChanged;
}

BOOL CHideButton::OnLButtonUp(UINT, CPoint point)
{
    if (m_bIsDisable) return FALSE;
    // Read before ChangeState overwrites it: a release on the title counts as a click only if the
    // press began there.
    const BOOL bWasPressed = m_nState == STATE_PRESSED;
    // Releasing beside the title cancels the click. The title stays visible if the point is still
    // inside the control and is hidden otherwise.
    if (!GetButtonRect().PtInRect(point))
        return ChangeState(STATE_NORMAL, m_rc.PtInRect(point) ? m_bOverControl : FALSE);
    const BOOL bChanged = ChangeState(STATE_HOVER, m_bOverControl);
    // The click goes after the state change: its handler may delete the button.
    if (bWasPressed) NotifyParent(DUIMSG_CLICK, 0, 0);
    // A local is returned because members may be gone after the click.
    return bChanged;
}
