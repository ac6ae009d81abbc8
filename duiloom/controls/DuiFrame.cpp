#include "DuiFrame.h"

#include <algorithm>
#include <new>

namespace {

struct NamedDashStyle {
    LPCTSTR lpszName;
    int nStyle;
};
const NamedDashStyle kDashStyleNames[] = {
    {L"solid", CDuiFrame::DASH_SOLID},   {L"dash", CDuiFrame::DASH_DASH},
    {L"dot", CDuiFrame::DASH_DOT},       {L"dashdot", CDuiFrame::DASH_DASHDOT},
    {L"dotdot", CDuiFrame::DASH_DASHDOTDOT}, {L"custom", CDuiFrame::DASH_CUSTOM},
};

}  // namespace

CDuiFrame::CDuiFrame(HWND hWnd, CDuiObject* pParent) : CControlBase(hWnd, pParent) {}

CDuiFrame::CDuiFrame(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, int nBeginTransparent,
                     int nEndTransparent, Gdiplus::Color clr, BOOL bIsVisible)
    : CControlBase(hWnd, pParent, uControlID, rc, bIsVisible, FALSE, FALSE),
      m_nBeginTransparent(nBeginTransparent),
      m_nEndTransparent(nEndTransparent),
      m_clr(clr)
{
}

CDuiFrame::~CDuiFrame() = default;

BOOL CDuiFrame::IsClass(LPCTSTR lpszTag) const { return IsSameTag(lpszTag, kFrameTag); }

LPCTSTR CDuiFrame::GetClassTag() const { return kFrameTag; }

LPCTSTR CDuiFrame::GetBaseClassTag() const { return nullptr; }

LPCTSTR CDuiFrame::GetControlTag() { return kFrameTag; }

CControlBase* CDuiFrame::CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    if (!IsSameTag(lpszTag, kFrameTag)) return nullptr;
    return new (std::nothrow) CDuiFrame(hWnd, pParent);
}

// ---- Attributes --------------------------------------------------------------------------------

HRESULT CDuiFrame::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    const HRESULT hr = CControlBase::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr)) return hr;

    static const DuiAttributeEntry<CDuiFrame> kAttributes[] = {
        {L"color", &CDuiFrame::SetColorAttribute},
        {L"crframe", &CDuiFrame::SetFrameColorAttribute},
        {L"dashstyle", &CDuiFrame::SetDashStyleAttribute},
        {L"frame-width", &CDuiFrame::SetFrameWidthAttribute},
        {L"begin-transparent", &CDuiFrame::SetBeginTransparentAttribute},
        {L"end-transparent", &CDuiFrame::SetEndTransparentAttribute},
    };
    return ApplyAttributeTable(this, kAttributes, strName, strValue, bLoading);
}

HRESULT CDuiFrame::SetColorAttribute(const CString& strValue, BOOL)
{
    m_clr = ParseColorAttribute(strValue);
    return S_FALSE;
}

HRESULT CDuiFrame::SetFrameColorAttribute(const CString& strValue, BOOL)
{
    m_clrFrame = ParseColorAttribute(strValue);
    return S_FALSE;
}

HRESULT CDuiFrame::SetDashStyleAttribute(const CString& strValue, BOOL)
{
    for (const NamedDashStyle& entry : kDashStyleNames) {
        if (strValue == entry.lpszName) {
            m_nDashStyle = entry.nStyle;
            return S_OK;
        }
    }
    return E_FAIL;
}

HRESULT CDuiFrame::SetFrameWidthAttribute(const CString& strValue, BOOL)
{
    m_nFrameWidth = DuiStrToInt(strValue);
    return S_FALSE;
}

HRESULT CDuiFrame::SetBeginTransparentAttribute(const CString& strValue, BOOL)
{
    m_nBeginTransparent = DuiStrToInt(strValue);
    return S_FALSE;
}

HRESULT CDuiFrame::SetEndTransparentAttribute(const CString& strValue, BOOL)
{
    m_nEndTransparent = DuiStrToInt(strValue);
    return S_FALSE;
}

// ---- Drawing -----------------------------------------------------------------------------------

void CDuiFrame::DrawControl(CDC& dc, CRect)
{
    const int nWidth = m_rc.Width(), nHeight = m_rc.Height();
    if (!m_bCacheValid && PrepareShownBuffer(&dc, nWidth, nHeight)) {
        // The inside shows what lies beneath, as with every other control of its kind; an
        // untouched buffer would paint its stale or black pixels there.
        m_drawBuffer.dc.BitBlt(0, 0, nWidth, nHeight, &dc, m_rc.left, m_rc.top, SRCCOPY);
        PutOutline(nWidth, nHeight);
    }
    if (m_drawBuffer.HasBitmap()) dc.BitBlt(m_rc.left, m_rc.top, nWidth, nHeight, &m_drawBuffer.dc, 0, 0, SRCCOPY);
}

bool CDuiFrame::OutlineInputs::operator==(const OutlineInputs& other) const
{
    return nWidth == other.nWidth && nHeight == other.nHeight && clr == other.clr && nPenWidth == other.nPenWidth &&
           nDashStyle == other.nDashStyle;
}

void CDuiFrame::PutOutline(int nWidth, int nHeight)
{
    const OutlineInputs inputs{nWidth, nHeight, m_clrFrame.GetValue(), m_nFrameWidth, m_nDashStyle};
    auto render = [&](CDC& dcTarget, int) { DrawOutline(dcTarget, nWidth, nHeight); };
    // Only what the buffer holds of the outline is drawn, and kept as ink.
    const CSize sizeHeld = m_drawBuffer.GetHeldSize();
    m_outlineInk.Put(inputs, m_drawBuffer.dc, 0, sizeHeld.cx, sizeHeld.cy, m_clrFrame, false, render);
}

void CDuiFrame::DrawOutline(CDC& dcTarget, int nWidth, int nHeight)
{
    // GDI+ draws a pen of width 0 one pixel wide; a negative width would make no pen at all.
    const int nPenWidth = (std::max)(m_nFrameWidth, 1);
    Gdiplus::Graphics graphics(dcTarget.GetSafeHdc());
    graphics.SetPageUnit(Gdiplus::UnitPixel);
    // Pixel centres lie on whole coordinates, so a stroke centred (width - 1) / 2 inside the
    // edge stays whole inside the control: a rectangle of the control's own size would lose
    // its right and bottom sides outside the buffer.
    Gdiplus::Pen pen(m_clrFrame, static_cast<Gdiplus::REAL>(nPenWidth));
    // "custom" has no pattern of its own in a skin: it draws solid.
    if (m_nDashStyle != DASH_CUSTOM) pen.SetDashStyle(static_cast<Gdiplus::DashStyle>(m_nDashStyle));
    const Gdiplus::REAL fInset = (nPenWidth - 1) / 2.0f;
    graphics.DrawRectangle(&pen, fInset, fInset, static_cast<Gdiplus::REAL>(nWidth - nPenWidth),
                           static_cast<Gdiplus::REAL>(nHeight - nPenWidth));
}
