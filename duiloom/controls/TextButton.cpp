/*
 * Draws a button that is only its title and turns mouse messages into hover, press and click. The
 * mouse handlers work out a state and hand it to ChangeState, which stores it and asks for a
 * repaint without a rebuild; DrawControl then shows the slot whose index equals that state.
 * RenderStrip fills the slots in one pass, the background first and the title over it in the
 * slot's colour. The handlers notify the parent as their last step, since the button may not
 * outlive that call.
 */
#include "TextButton.h"

#include <memory>
#include <new>

#include "ButtonFace.h"

namespace {

const wchar_t kTextButtonTag[] = L"textbtn";
// Filled by position, so the order must stay that of StateColors: text, hover, push, disable.
const DuiTextButtonFace::StateColors kTextButtonColors = {0xFF2786E6, 0xFF5DA9F2, 0xFF1570EB, 0xFF808080};

}  // namespace

CTextButton::CTextButton(HWND hWnd, CDuiObject* pParent) : CControlBaseFont(hWnd, pParent), m_colors(kTextButtonColors) {}

CTextButton::CTextButton(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, CString strTitle,
                         Gdiplus::Color clrText, Gdiplus::Color clrHover, Gdiplus::Color clrPush,
                         Gdiplus::Color clrDisable, BOOL bIsVisible, BOOL bIsDisable)
    : CControlBaseFont(hWnd, pParent, uControlID, rc, strTitle, bIsVisible, bIsDisable, TRUE, L"", 12, 0),
      m_colors{clrText.GetValue(), clrHover.GetValue(), clrPush.GetValue(), clrDisable.GetValue()}
{
}

CTextButton::~CTextButton() = default;

LPCTSTR CTextButton::GetControlTag() { return kTextButtonTag; }

CControlBase* CTextButton::CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    // With nothrow, running out of memory gives null, the same answer as a tag that is not this
    // control's.
    return IsSameTag(lpszTag, kTextButtonTag) ? new (std::nothrow) CTextButton(hWnd, pParent) : nullptr;
}

BOOL CTextButton::IsClass(LPCTSTR lpszTag) const { return IsSameTag(lpszTag, kTextButtonTag); }

LPCTSTR CTextButton::GetClassTag() const { return kTextButtonTag; }

LPCTSTR CTextButton::GetBaseClassTag() const { return nullptr; }

HRESULT CTextButton::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    const HRESULT hr = CControlBaseFont::SetAttribute(strName, strValue, bLoading);
    // S_FALSE is a success code too, so a name the base class took ends here and only names it
    // refused are tried as colours.
    if (SUCCEEDED(hr)) return hr;
    return DuiTextButtonFace::SetStateColor(m_colors, strName, strValue);
}

// ---- Drawing -----------------------------------------------------------------------------------

void CTextButton::DrawControl(CDC& dc, CRect)
{
    const int nWidth = m_rc.Width();
    const int nHeight = m_rc.Height();
    if (nWidth <= 0 || nHeight <= 0) return;
    // The state is passed as the slot number, so the STATE_ values must keep matching SlotColor:
    // STATE_PRESSED is 2, and slot 2 has the push colour.
    DrawSlot(dc, DuiTextButtonFace::kSlotCount, m_nState, [&](const CDuiSlotStrip& strip) { RenderStrip(dc, strip); });
}

void CTextButton::RenderStrip(CDC& dc, const CDuiSlotStrip& strip)
{
    const int nWidth = strip.Whole().cx;
    const int nHeight = strip.Whole().cy;
    if (!PrepareSlotStrip(&dc, strip)) return;
    // Must come before the title, which is blended over these pixels. With an empty title the
    // slots hold the background alone.
    DuiButtonFace::CopyBackgroundToSlots(m_drawBuffer.dc, dc, m_rc.TopLeft(), strip);
    if (m_strTitle.IsEmpty()) return;

    Gdiplus::Graphics graphics(m_drawBuffer.dc.GetSafeHdc());
    DuiButtonFace::PrepareTitleGraphics(graphics);
    std::unique_ptr<Gdiplus::Font> pFont = DuiButtonFace::CreateTitleFont(m_strFont, m_nFontWidth, m_nFontStyle);
    Gdiplus::StringFormat format;
    DuiTextButtonFace::InitAlignedFormat(format, m_uAlignment, m_uVAlignment, DuiTextButtonFace::kTitleFormatFlags);
    // Measured from the left edge on one line, drawn aligned.
    Gdiplus::StringFormat measureFormat;
    DuiButtonFace::InitTitleFormat(measureFormat);
    CSize sizeShown;
    const CString strShown = DuiButtonFace::FitTitle(*pFont, measureFormat, m_strTitle, nWidth, sizeShown);
    for (int nSlot = 0; nSlot < DuiTextButtonFace::kSlotCount; ++nSlot) {
        strip.Clip(graphics, nSlot);
        // The layout box has the control's whole width even when the strip keeps less of it, so a
        // centred title does not shift when part of the control is cut off.
        const Gdiplus::RectF rcLayout(static_cast<Gdiplus::REAL>(strip.Left(nSlot)), 0.0f,
                                      static_cast<Gdiplus::REAL>(nWidth), static_cast<Gdiplus::REAL>(nHeight));
        DuiButtonFace::DrawTitle(graphics, strShown, *pFont, format, rcLayout,
                                 DuiTextButtonFace::SlotColor(m_colors, nSlot));
    }
}

// ---- Mouse -------------------------------------------------------------------------------------

BOOL CTextButton::ChangeState(int nState)
{
    if (nState == m_nState) return FALSE;
    m_nState = nState;
    // No rebuild: the strip stays valid and another slot of it is copied.
    UpdateControl(FALSE, FALSE);
    return TRUE;
}

BOOL CTextButton::OnMouseMove(UINT, CPoint point)
{
    // While pressed, moves are ignored: dragging off the button keeps the pressed look until the
    // mouse button is released.
    if (m_bIsDisable || m_nState == STATE_PRESSED) return FALSE;
    return ChangeState(m_rc.PtInRect(point) ? STATE_HOVER : STATE_NORMAL);
}

BOOL CTextButton::OnLButtonDown(UINT, CPoint point)
{
    if (m_bIsDisable || !m_rc.PtInRect(point)) return FALSE;
    const BOOL bChanged = ChangeState(STATE_PRESSED);
    // Last: the handler may disable, hide or delete the button.
    NotifyParent(DUIMSG_PRESS, 0, 0);
    return bChanged;
}

BOOL CTextButton::OnLButtonUp(UINT, CPoint point)
{
    if (m_bIsDisable) return FALSE;
    // Read before ChangeState overwrites it. A release inside without an earlier press here gives
    // the hover look but no click; a press dragged outside and released gives neither.
    const BOOL bWasPressed = m_nState == STATE_PRESSED;
    const BOOL bInside = m_rc.PtInRect(point);
    const BOOL bChanged = ChangeState(bInside ? STATE_HOVER : STATE_NORMAL);
    // The click goes after the state change: its handler may delete the button.
    if (bInside && bWasPressed) NotifyParent(DUIMSG_CLICK, 0, 0);
    return bChanged;
}
