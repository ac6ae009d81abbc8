/*
 * Shows a text link whose looks are rendered side by side into one strip, so a change of mouse
 * state only picks another slot. RenderStrip also measures the shown title and keeps its area
 * relative to the control; the mouse handlers test against that area, so nothing reacts before the
 * first rendering. A press inside the title followed by a release inside it opens the link and
 * then reports the click. ChangeState is the one place that alters the state and asks for a
 * repaint.
 */
#include "LinkButton.h"

#include <memory>
#include <new>

#include "ButtonFace.h"
#include "DuiControlServices.h"
#include "DuiDraw.h"

namespace {

const wchar_t kLinkButtonTag[] = L"linkbtn";
// ARGB values in the order normal, hover, pressed, disabled, the same order in which the second
// constructor fills m_colors.
const DuiTextButtonFace::StateColors kLinkButtonColors = {0xFF2786E6, 0xFF1570EB, 0xFF1570EB, 0xFF808080};

}  // namespace

CLinkButton::CLinkButton(HWND hWnd, CDuiObject* pParent) : CControlBaseFont(hWnd, pParent), m_colors(kLinkButtonColors) {}

CLinkButton::CLinkButton(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, CString strTitle,
                         CString strLink, Gdiplus::Color clrText, Gdiplus::Color clrHover, Gdiplus::Color clrPush,
                         Gdiplus::Color clrDisable, BOOL bIsVisible, BOOL bIsDisable)
    : CControlBaseFont(hWnd, pParent, uControlID, rc, strTitle, bIsVisible, bIsDisable, TRUE, L"", 12, 0),
      m_colors{clrText.GetValue(), clrHover.GetValue(), clrPush.GetValue(), clrDisable.GetValue()},
      m_strLink(strLink)
{
}

CLinkButton::~CLinkButton() = default;

LPCTSTR CLinkButton::GetControlTag() { return kLinkButtonTag; }

CControlBase* CLinkButton::CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    return IsSameTag(lpszTag, kLinkButtonTag) ? new (std::nothrow) CLinkButton(hWnd, pParent) : nullptr;
}

BOOL CLinkButton::IsClass(LPCTSTR lpszTag) const { return IsSameTag(lpszTag, kLinkButtonTag); }

LPCTSTR CLinkButton::GetClassTag() const { return kLinkButtonTag; }

LPCTSTR CLinkButton::GetBaseClassTag() const { return nullptr; }

HRESULT CLinkButton::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    HRESULT hr = CControlBaseFont::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr)) return hr;
    // Tried in turn: the base's attributes, the state colours, then "href". A failure from one
    // step only means that the next is asked.
    hr = DuiTextButtonFace::SetStateColor(m_colors, strName, strValue);
    if (SUCCEEDED(hr)) return hr;
    return strName == L"href" ? SetHrefAttribute(strValue, bLoading) : E_FAIL;
}

HRESULT CLinkButton::SetHrefAttribute(const CString& strValue, BOOL)
{
    m_strLink = strValue;
    // Converts the stored copy in place, so strValue stays untouched. Nothing drawn depends on the
    // link, hence no repaint is requested.
    ParseDuiString(m_strLink);
    return S_FALSE;
}

CRect CLinkButton::GetLinkRect() const
{
    CRect rc = m_rcLinkInControl;
    // With the control at (50, 20), a title area of (0, 4, 80, 18) becomes (50, 24, 130, 38) in
    // the window. An empty area is left alone and contains no point.
    if (!rc.IsRectEmpty()) rc.OffsetRect(m_rc.TopLeft());
    return rc;
}

// ---- Drawing -----------------------------------------------------------------------------------

void CLinkButton::DrawControl(CDC& dc, CRect)
{
    const int nWidth = m_rc.Width();
    const int nHeight = m_rc.Height();
    if (nWidth <= 0 || nHeight <= 0) return;
    DrawSlot(dc, DuiTextButtonFace::kSlotCount, m_nState, [&](const CDuiSlotStrip& strip) { RenderStrip(dc, strip); });
}

void CLinkButton::RenderStrip(CDC& dc, const CDuiSlotStrip& strip)
{
    const int nWidth = strip.Whole().cx;
    const int nHeight = strip.Whole().cy;
    // Emptied before the early returns below, so a failed buffer or an empty title leaves no stale
    // area that would still react.
    m_rcLinkInControl.SetRectEmpty();
    if (!PrepareSlotStrip(&dc, strip)) return;
    DuiButtonFace::CopyBackgroundToSlots(m_drawBuffer.dc, dc, m_rc.TopLeft(), strip);
    if (m_strTitle.IsEmpty()) return;

    Gdiplus::Graphics graphics(m_drawBuffer.dc.GetSafeHdc());
    DuiButtonFace::PrepareTitleGraphics(graphics);
    std::unique_ptr<Gdiplus::Font> pFont = DuiButtonFace::CreateTitleFont(m_strFont, m_nFontWidth, m_nFontStyle);
    Gdiplus::StringFormat format;
    DuiButtonFace::InitTitleFormat(format);

    // Only the vertical alignment applies: a link always starts at the left edge.
    CSize sizeText;
    // sizeText belongs to the text really shown, which may differ from the full title; the
    // reacting area is built from it.
    const CString strShown = DuiButtonFace::FitTitle(*pFont, format, m_strTitle, nWidth, sizeText);
    const CPoint offset = GetAlignOffset(CSize(nWidth, nHeight), sizeText, GetHAlignFlags(m_uAlignment),
                                         GetVAlignFlags(m_uVAlignment));
    // Only the part of the title inside the control reacts.
    m_rcLinkInControl = CRect(0, offset.y, sizeText.cx, offset.y + sizeText.cy) & CRect(0, 0, nWidth, nHeight);
    for (int nSlot = 0; nSlot < DuiTextButtonFace::kSlotCount; ++nSlot) {
        // Each look is confined to its own slot, so a title that overruns the width cannot spill
        // into the neighbouring one.
        strip.Clip(graphics, nSlot);
        const Gdiplus::RectF rcLayout(static_cast<Gdiplus::REAL>(strip.Left(nSlot)), static_cast<Gdiplus::REAL>(offset.y),
                                      static_cast<Gdiplus::REAL>(nWidth), static_cast<Gdiplus::REAL>(sizeText.cy));
        DuiButtonFace::DrawTitle(graphics, strShown, *pFont, format, rcLayout,
                                 DuiTextButtonFace::SlotColor(m_colors, nSlot));
    }
}

// ---- Mouse -------------------------------------------------------------------------------------

BOOL CLinkButton::ChangeState(int nState)
{
    // An unchanged state costs no repaint, which matters because every mouse move ends up here.
    if (nState == m_nState) return FALSE;
    m_nState = nState;
    UpdateControl(FALSE, FALSE);
    return TRUE;
}

BOOL CLinkButton::OnMouseMove(UINT, CPoint point)
{
    // While pressed, moves are ignored: dragging off the title keeps the pressed look until the
    // button is released.
    if (m_bIsDisable || m_nState == STATE_PRESSED) return FALSE;
    return ChangeState(GetLinkRect().PtInRect(point) ? STATE_HOVER : STATE_NORMAL);
}

BOOL CLinkButton::OnLButtonDown(UINT, CPoint point)
{
    if (m_bIsDisable || !GetLinkRect().PtInRect(point)) return FALSE;
    // The state changes before the parent hears of the press, so a handler that asks
    // GetButtonState sees STATE_PRESSED.
    const BOOL bChanged = ChangeState(STATE_PRESSED);
    NotifyParent(DUIMSG_PRESS, 0, 0);
    return bChanged;
}

BOOL CLinkButton::OnLButtonUp(UINT, CPoint point)
{
    if (m_bIsDisable) return FALSE;
    // Releasing outside the title cancels the press: the look returns to normal, with no link
    // opened and no click reported.
    if (!GetLinkRect().PtInRect(point)) return ChangeState(STATE_NORMAL);
    // Remembered now because ChangeState below overwrites m_nState. A release whose press began
    // elsewhere finds FALSE here and merely ends in the hover look.
    const BOOL bWasPressed = m_nState == STATE_PRESSED;
    if (bWasPressed && !m_strLink.IsEmpty()) CDuiControlServices::Get()->OpenLink(m_strLink);
    const BOOL bChanged = ChangeState(STATE_HOVER);
    // Comes last, after the hover state is set; only a local value is used once the parent has
    // been notified.
    if (bWasPressed) NotifyParent(DUIMSG_CLICK, 0, 0);
    return bChanged;
}
