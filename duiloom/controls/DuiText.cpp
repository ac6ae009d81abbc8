#include "DuiText.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include "ButtonFace.h"
#include "DuiDraw.h"
#include "DuiScrollVertical.h"
#include "DuiSystem.h"
#include "DuiTextConvert.h"

namespace {

const wchar_t kTextTag[] = L"text";
constexpr Gdiplus::ARGB kBackArgb = 0xFF008000;
constexpr Gdiplus::ARGB kTextArgb = 0xFE000000;
constexpr Gdiplus::ARGB kHoverArgb = 0xFF805050;
constexpr Gdiplus::ARGB kShadowArgb = 0xFF505050;
constexpr Gdiplus::ARGB kMarkArgb = 0xFFED801B;
// Where the bar waits until a scroll image gives it a place at the right edge.
const CRect kHiddenBarRect(-8, 0, 0, 0);
constexpr int kIconGap = 5;  // between the icon and the text
constexpr int kRunGap = 2;  // around the mark: path widths leave out the side bearings

Gdiplus::StringAlignment AlignmentOf(UINT uAlign, UINT uCenter, UINT uFar)
{
    if (uAlign == uCenter) return Gdiplus::StringAlignmentCenter;
    if (uAlign == uFar) return Gdiplus::StringAlignmentFar;
    return Gdiplus::StringAlignmentNear;
}

void DrawRun(Gdiplus::Graphics& graphics, const CString& strText, const Gdiplus::Font& font,
             const Gdiplus::StringFormat& format, Gdiplus::REAL x, Gdiplus::REAL y, Gdiplus::Color color)
{
    if (strText.IsEmpty()) return;
    DuiButtonFace::CountLaidOut(strText.GetLength());
    Gdiplus::SolidBrush brush(color);
    graphics.DrawString(strText, strText.GetLength(), &font, Gdiplus::PointF(x, y), &format, &brush);
}


// The title up to the bound, what is cut ending in "…".
CString CutTitleOf(const CString& strTitle)
{
    if (strTitle.GetLength() <= CDuiText::kMaxShownTitle) return strTitle;
    return strTitle.Left(DuiWholeCharCut(strTitle, CDuiText::kMaxShownTitle - 1)) + L"\x2026";
}

// Characters a text starts being laid out with when only its first lines show; doubled until
// its lines run past what shows.
constexpr int kFirstShownRun = 256;

void DrawBox(Gdiplus::Graphics& graphics, const CString& strText, const Gdiplus::Font& font,
             const Gdiplus::StringFormat& format, const Gdiplus::RectF& rcBox, Gdiplus::Color color)
{
    DuiButtonFace::CountLaidOut(strText.GetLength());
    Gdiplus::SolidBrush brush(color);
    graphics.DrawString(strText, strText.GetLength(), &font, rcBox, &format, &brush);
}

}  // namespace

// ---- Construction ------------------------------------------------------------------------------

CDuiText::CDuiText(HWND hWnd, CDuiObject* pParent) : CControlBaseFont(hWnd, pParent), m_clrText(kTextArgb)
{
    InitTextDefaults();
}

CDuiText::CDuiText(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, const CString& strTitle,
                   Gdiplus::Color clrText, const CString& strFont, int nFontWidth, int nFontStyle, BOOL bIsVisible)
    : CControlBaseFont(hWnd, pParent, uControlID, rc, strTitle, bIsVisible, FALSE, FALSE, strFont, nFontWidth,
                       nFontStyle),
      m_clrText(clrText)
{
    InitTextDefaults();
}

CDuiText::~CDuiText() = default;

void CDuiText::InitTextDefaults()
{
    m_clrBack = Gdiplus::Color(kBackArgb);
    m_clrTextHover = Gdiplus::Color(kHoverArgb);
    m_clrTextShadow = Gdiplus::Color(kShadowArgb);
    m_clrMark = Gdiplus::Color(kMarkArgb);
    m_pScrollBar = new CDuiScrollVertical(m_hWnd, this, SCROLL_BAR_ID, kHiddenBarRect, TRUE);
    AddControl(m_pScrollBar);
    SetImageCount(1);  // the image is one icon, not a strip of looks
}

CDuiScrollVertical* CDuiText::GetScrollBar() const
{
    const bool bOwned = std::find(m_vecControl.begin(), m_vecControl.end(), m_pScrollBar) != m_vecControl.end();
    return bOwned ? m_pScrollBar : nullptr;
}

LPCTSTR CDuiText::GetControlTag() { return kTextTag; }

CControlBase* CDuiText::CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    return IsSameTag(lpszTag, kTextTag) ? new (std::nothrow) CDuiText(hWnd, pParent) : nullptr;
}

BOOL CDuiText::IsClass(LPCTSTR lpszTag) const { return IsSameTag(lpszTag, kTextTag); }

LPCTSTR CDuiText::GetClassTag() const { return kTextTag; }

LPCTSTR CDuiText::GetBaseClassTag() const { return nullptr; }

// ---- Attributes --------------------------------------------------------------------------------

HRESULT CDuiText::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    const HRESULT hr = CControlBaseFont::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr)) return hr;

    static const DuiAttributeEntry<CDuiText> kAttributes[] = {
        {L"img-scroll", &CDuiText::SetScrollImageAttribute},
        {L"scroll-width", &CDuiText::SetScrollWidthAttribute},
        {L"crtext", &CDuiText::SetTextColorAttribute},
        {L"crhover", &CDuiText::SetHoverColorAttribute},
        {L"crshadow", &CDuiText::SetShadowColorAttribute},
        {L"crback", &CDuiText::SetBackColorAttribute},
        {L"crmark", &CDuiText::SetMarkColorAttribute},
        {L"mask", &CDuiText::SetMarkAttribute},
        {L"bk-transparent", &CDuiText::SetBkTransparentAttribute},
    };
    return ApplyAttributeTable(this, kAttributes, strName, strValue, bLoading);
}

HRESULT CDuiText::SetScrollImage(const CString& strValue) { return SetScrollImageAttribute(strValue, FALSE); }

HRESULT CDuiText::SetScrollImageAttribute(const CString& strValue, BOOL bLoading)
{
    if (strValue.IsEmpty()) return E_FAIL;
    const CString strImage = ResolveSkinImageName(strValue);
    if (strImage.IsEmpty()) return E_FAIL;
    // The bar drops its old image before it loads: a failed load leaves it without one.
    m_bScrollImageSet = LoadScrollImage(strImage);
    if (!m_bScrollImageSet) return E_FAIL;
    // Set in code after layout: the bar takes its place now, not at the next resize.
    if (!bLoading && !m_rc.IsRectEmpty()) LayoutInRect(m_rc);
    return LoadingResult(bLoading);
}

BOOL CDuiText::LoadScrollImage(const CString& strImage)
{
    CDuiScrollVertical* pBar = GetScrollBar();
    if (pBar == nullptr) return FALSE;
    return pBar->SetImageFromValue(strImage);
}

HRESULT CDuiText::SetScrollWidthAttribute(const CString& strValue, BOOL)
{
    m_nScrollWidth = DuiStrToInt(strValue);
    return S_FALSE;
}

HRESULT CDuiText::SetTextColorAttribute(const CString& strValue, BOOL)
{
    m_clrText = ParseColorAttribute(strValue);
    return S_FALSE;
}

HRESULT CDuiText::SetHoverColorAttribute(const CString& strValue, BOOL bLoading)
{
    if (strValue.IsEmpty()) return E_FAIL;
    m_clrTextHover = ParseColorAttribute(strValue);
    m_bHoverColorSet = TRUE;
    return LoadingResult(bLoading);
}

HRESULT CDuiText::SetShadowColorAttribute(const CString& strValue, BOOL bLoading)
{
    if (strValue.IsEmpty()) return E_FAIL;
    m_clrTextShadow = ParseColorAttribute(strValue);
    m_bShadowColorSet = TRUE;
    return LoadingResult(bLoading);
}

HRESULT CDuiText::SetBackColorAttribute(const CString& strValue, BOOL bLoading)
{
    if (strValue.IsEmpty()) return E_FAIL;
    m_clrBack = ParseColorAttribute(strValue);
    m_bBackColorSet = true;
    return LoadingResult(bLoading);
}

HRESULT CDuiText::SetMarkColorAttribute(const CString& strValue, BOOL)
{
    m_clrMark = ParseColorAttribute(strValue);
    return S_FALSE;
}

HRESULT CDuiText::SetMarkAttribute(const CString& strValue, BOOL)
{
    m_strMark = strValue;
    ParseDuiString(m_strMark);
    return S_FALSE;
}

HRESULT CDuiText::SetBkTransparentAttribute(const CString& strValue, BOOL)
{
    m_nBkTransparent = DuiStrToInt(strValue);
    return S_FALSE;
}

// ---- Mark --------------------------------------------------------------------------------------

void CDuiText::SetMarkText(const CString& strMark)
{
    if (strMark == m_strMark) return;
    m_strMark = strMark;
    UpdateControl(TRUE);
}

void CDuiText::SetMarkText(const CString& strMark, Gdiplus::Color clrMark, int nMarkStart)
{
    if (strMark == m_strMark && clrMark.GetValue() == m_clrMark.GetValue() && nMarkStart == m_nStart) return;
    m_strMark = strMark;
    m_clrMark = clrMark;
    m_nStart = nMarkStart;
    UpdateControl(TRUE);
}

void CDuiText::SetTitleMarkText(const CString& strTitle, const CString& strMark)
{
    if (strTitle == m_strTitle && strMark == m_strMark) return;
    SetTitleText(strTitle);
    m_strMark = strMark;
    UpdateControl(TRUE);
}

void CDuiText::SetTitleMarkText(const CString& strTitle, const CString& strMark, Gdiplus::Color clrMark,
                                int nMarkStart)
{
    if (strTitle == m_strTitle && strMark == m_strMark && clrMark.GetValue() == m_clrMark.GetValue() &&
        nMarkStart == m_nStart)
        return;
    SetTitleText(strTitle);
    m_strMark = strMark;
    m_clrMark = clrMark;
    m_nStart = nMarkStart;
    UpdateControl(TRUE);
}

int CDuiText::FindMark() const
{
    if (m_strMark.IsEmpty() || m_nStart < 0 || m_nStart > m_strTitle.GetLength()) return -1;
    return m_strTitle.Find(m_strMark, m_nStart);
}

// ---- Layout and measuring ----------------------------------------------------------------------

void CDuiText::LayoutInRect(CRect rc)
{
    CControlBaseFont::LayoutInRect(rc);
    CDuiScrollVertical* pBar = GetScrollBar();
    if (m_bScrollImageSet && pBar != nullptr)
        pBar->SetRect(CRect(rc.right - m_nScrollWidth, rc.top, rc.right, rc.bottom));
}

bool CDuiText::FontInputs::operator==(const FontInputs& other) const
{
    return nSize == other.nSize && nStyle == other.nStyle && strFace == other.strFace;
}

bool CDuiText::LayoutInputs::operator==(const LayoutInputs& other) const
{
    return nWidth == other.nWidth && nRoom == other.nRoom && bMarked == other.bMarked && uAlignment == other.uAlignment &&
           uVAlignment == other.uVAlignment && font == other.font && strTitle == other.strTitle;
}

const Gdiplus::Font& CDuiText::TextFont()
{
    const FontInputs inputs{m_strFont, m_nFontWidth, m_nFontStyle};
    if (m_pFont == nullptr || !(inputs == m_fontInputs)) {
        m_pFont = DuiButtonFace::CreateTitleFont(m_strFont, m_nFontWidth, m_nFontStyle);
        m_fontInputs = inputs;
    }
    return *m_pFont;
}

void CDuiText::InitTextFormat(Gdiplus::StringFormat& format) const
{
    format.SetAlignment(AlignmentOf(m_uAlignment, DUI_HALIGN_CENTER, DUI_HALIGN_RIGHT));
    format.SetLineAlignment(AlignmentOf(m_uVAlignment, DUI_VALIGN_MIDDLE, DUI_VALIGN_BOTTOM));
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoClip | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
}

int CDuiText::TextLeft() const { return m_pImage != nullptr ? m_sizeImage.cx + kIconGap : 0; }

int CDuiText::TextWidth() const
{
    // Measuring and drawing both wrap at this width, icon and bar left out, so every line the
    // text takes is inside the scrollable height.
    const int nWidth = m_rc.Width() - TextLeft() - (m_bScrollImageSet ? m_nScrollWidth : 0);
    return std::max(nWidth, 0);
}

CDuiText::LayoutInputs CDuiText::CurrentLayoutInputs() const
{
    const FontInputs font{m_strFont, m_nFontWidth, m_nFontStyle};
    const int nRoom = (m_bScrollImageSet || m_bWheeled) ? 0 : std::max(m_rc.Height(), 1);
    return LayoutInputs{m_strTitle, font, m_uAlignment, m_uVAlignment, TextWidth(), nRoom, FindMark() >= 0};
}

CString CDuiText::ShownTitle(const Gdiplus::Font& font, const Gdiplus::StringFormat& format,
                             const LayoutInputs& inputs) const
{
    CString strCut = CutTitleOf(m_strTitle);
    if (inputs.bMarked || inputs.nRoom <= 0) return strCut;
    // Lines break from the start on: a start whose lines run a line past the bottom shows there
    // what the whole title does, and costs what is shown rather than what is kept.
    const int nRoom = inputs.nRoom + static_cast<int>(std::ceil(font.GetHeight(0.0f)));
    for (int nLength = kFirstShownRun; nLength < strCut.GetLength(); nLength *= 2) {
        const CString strStart = strCut.Left(DuiWholeCharCut(strCut, nLength));
        if (GetTextLayoutHeight(font, format, inputs.nWidth, strStart) > nRoom) return strStart;
    }
    return strCut;
}

int CDuiText::MeasureTextHeight()
{
    LayoutInputs inputs = CurrentLayoutInputs();
    if (m_bMeasured && inputs == m_measuredInputs) return m_nMeasuredHeight;
    int nTextHeight = 0;
    m_strShown.Empty();
    if (!inputs.strTitle.IsEmpty()) {
        const Gdiplus::Font& font = TextFont();
        Gdiplus::StringFormat format;
        InitTextFormat(format);
        m_strShown = ShownTitle(font, format, inputs);
        const CString& strShown = m_strShown;
        if (inputs.bMarked) {
            // A marked title is drawn as one unwrapped line.
            DuiButtonFace::CountLaidOut(m_strTitle.GetLength());
            nTextHeight = GetTextBounds(font, &format, m_strTitle).cy;
        } else {
            // The glyph-path measure alone can come out short (Wine's paths keep only some of
            // the wrapped lines): the lines DrawString lays out must all fit as well.
            DuiButtonFace::CountLaidOut(strShown.GetLength());
            nTextHeight = std::max(static_cast<int>(GetTextBoundsInWidth(font, &format, inputs.nWidth, strShown).cy),
                                   GetTextLayoutHeight(font, format, inputs.nWidth, strShown));
        }
    }
    m_measuredInputs = std::move(inputs);
    m_nMeasuredHeight = nTextHeight;
    m_bMeasured = true;
    return nTextHeight;
}

int CDuiText::GetContentHeight()
{
    const int nHeight = m_rc.Height();
    const int nTextHeight = MeasureTextHeight();
    // Only real changes reach the bar: its setters ask for a repaint, and this runs in every paint.
    const BOOL bNeedsBar = nTextHeight > nHeight ? TRUE : FALSE;
    if (CDuiScrollVertical* pBar = GetScrollBar()) {
        if ((pBar->GetVisible() ? TRUE : FALSE) != bNeedsBar) pBar->SetVisible(bNeedsBar);
        if (pBar->GetScrollMaxRange() != nTextHeight) pBar->SetScrollRange(nTextHeight);
    }
    return std::max(nTextHeight, nHeight);
}

int CDuiText::GetScrollOffset() const
{
    const int nSpare = m_nVirtualHeight - m_rc.Height();
    const CDuiScrollVertical* pBar = GetScrollBar();
    const int nMax = pBar != nullptr ? pBar->GetScrollMaxRange() : 0;
    if (nSpare <= 0 || nMax <= 0) return 0;
    const long long llOffset = static_cast<long long>(nSpare) * pBar->GetScrollPos() / nMax;
    // A position left over from a longer title must not read past the buffer.
    return static_cast<int>(std::clamp(llOffset, 0LL, static_cast<long long>(nSpare)));
}

// ---- Drawing -----------------------------------------------------------------------------------

void CDuiText::DrawControl(CDC& dc, CRect)
{
    const int nWidth = m_rc.Width();
    const int nHeight = m_rc.Height();
    if (nWidth <= 0 || nHeight <= 0) return;
    m_nVirtualHeight = GetContentHeight();
    const int nOffset = GetScrollOffset();
    // The background under the shown rows is part of the image: another offset needs a rebuild.
    if (nOffset != m_nRenderedOffset) m_bCacheValid = FALSE;
    // A one-piece image is drawn again by DrawWhole once more of it can show.
    const bool bOnePiece = !HasHoverLook() && m_nVirtualHeight <= nHeight;
    if (!m_bCacheValid || (!bOnePiece && !HoldsSlotStrip(Columns(&dc)))) RenderContent(dc, nOffset, Columns(&dc));
    const int nSourceX = m_bRenderedHoverLook && ShowsHoverColor(m_nHoverState) ? m_sizeColumn.cx : 0;
    if (m_drawBuffer.HasBitmap() && m_drawBuffer.size.cx >= nSourceX + m_sizeColumn.cx &&
        m_drawBuffer.size.cy >= nOffset + std::min(nHeight, static_cast<int>(m_sizeColumn.cy)))
        dc.BitBlt(m_rc.left, m_rc.top, m_sizeColumn.cx, nHeight, &m_drawBuffer.dc, nSourceX, nOffset, SRCCOPY);
}

CDuiSlotStrip CDuiText::Columns(CDC* pDC) const
{
    const CSize sizeWhole(m_rc.Width(), m_nVirtualHeight);
    const int nColumns = HasHoverLook() ? 2 : 1;
    if (m_nVirtualHeight > m_rc.Height()) return CDuiSlotStrip(nColumns, sizeWhole, sizeWhole);
    return SlotStripOf(pDC, nColumns, sizeWhole);
}

void CDuiText::RenderContent(CDC& dc, int nOffset, const CDuiSlotStrip& columns)
{
    const bool bHoverLook = HasHoverLook();
    // The hover look is drawn when it shows: most texts are never hovered before the next
    // rebuild, and one that is gets its hover look then, with one rebuild.
    const bool bHoverColumn = bHoverLook && ShowsHoverColor(m_nHoverState);
    // A text of one look that does not scroll is one image: cut to what shows of it.
    const BOOL bPrepared = bHoverLook || m_nVirtualHeight > m_rc.Height()
                               ? PrepareSlotStrip(&dc, columns)
                               : PrepareShownBuffer(&dc, m_rc.Width(), m_nVirtualHeight);
    m_sizeColumn = bHoverLook || m_nVirtualHeight > m_rc.Height() ? columns.Kept() : m_drawBuffer.GetHeldSize();
    if (!bPrepared) {
        m_bCacheValid = FALSE;  // try again at the next paint
        m_nRenderedOffset = -1;
        m_bRenderedHoverLook = false;
        return;
    }
    m_nRenderedOffset = nOffset;
    m_bRenderedHoverLook = bHoverColumn;
    PaintBackground(dc, nOffset);
    if (bHoverColumn) {
        m_drawBuffer.dc.BitBlt(columns.Left(1), nOffset, m_sizeColumn.cx, m_rc.Height(), &m_drawBuffer.dc, 0, nOffset,
                               SRCCOPY);
    }

    Gdiplus::Graphics graphics(m_drawBuffer.dc.GetSafeHdc());
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    const Gdiplus::Font& font = TextFont();
    Gdiplus::StringFormat format;
    InitTextFormat(format);
    const int nMark = FindMark();
    if (nMark >= 0) {
        DrawIcon(graphics);
        DrawMarkedTitle(graphics, font, format, nMark);
        return;
    }
    if (!bHoverLook) {
        DrawIcon(graphics);
        PutPlainTitle(m_inkNormal, font, format, 0, m_clrText, false);
        return;
    }
    RenderPlainLook(graphics, font, format, 0, m_clrText);
    if (bHoverColumn) RenderPlainLook(graphics, font, format, columns.Left(1), m_clrTextHover);
}

void CDuiText::RenderPlainLook(Gdiplus::Graphics& graphics, const Gdiplus::Font& font,
                               const Gdiplus::StringFormat& format, int nLeft, Gdiplus::Color color)
{
    // Each look keeps to its own column, as it would to the edges of a buffer of its own.
    graphics.ResetTransform();
    graphics.SetClip(Gdiplus::Rect(nLeft, 0, m_sizeColumn.cx, m_sizeColumn.cy));
    graphics.TranslateTransform(static_cast<Gdiplus::REAL>(nLeft), 0);
    DrawIcon(graphics);
    PutPlainTitle(nLeft == 0 ? m_inkNormal : m_inkHover, font, format, nLeft, color, true);
}

bool CDuiText::InkInputs::operator==(const InkInputs& other) const
{
    return layout == other.layout && clr == other.clr && nColumnWidth == other.nColumnWidth &&
           nHeight == other.nHeight && nLeft == other.nLeft && bClipped == other.bClipped && bShadow == other.bShadow;
}

void CDuiText::PutPlainTitle(InkedTitle& title, const Gdiplus::Font& font, const Gdiplus::StringFormat& format,
                             int nLeft, Gdiplus::Color color, bool bClipped)
{
    const InkInputs inputs{CurrentLayoutInputs(), color.GetValue(), m_rc.Width(), m_nVirtualHeight, TextLeft(),
                           bClipped, m_bShadowColorSet ? true : false};
    auto render = [&](CDC& dcTarget, int x) {
        Gdiplus::Graphics graphics(dcTarget.GetSafeHdc());
        graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
        if (bClipped) {
            graphics.SetClip(Gdiplus::Rect(x, 0, m_sizeColumn.cx, m_sizeColumn.cy));
            graphics.TranslateTransform(static_cast<Gdiplus::REAL>(x), 0);
        }
        DrawPlainTitle(graphics, font, format, color);
    };
    // A title with a shadow is more than one ink. Only what the buffer holds is drawn and kept.
    title.Put(inputs, m_drawBuffer.dc, nLeft, m_sizeColumn.cx, m_sizeColumn.cy, color, inputs.bShadow, render);
}

void CDuiText::PaintBackground(CDC& dc, int nOffset)
{
    CDC& dcBuffer = m_drawBuffer.dc;
    const int nWidth = m_rc.Width();
    const int nHeight = m_rc.Height();
    const CRect rcShown(0, nOffset, nWidth, nOffset + nHeight);
    if (m_bBackColorSet) {
        // What lies under the control first, so that a translucent colour shows it.
        dcBuffer.BitBlt(0, nOffset, nWidth, nHeight, &dc, m_rc.left, m_rc.top, SRCCOPY);
        Gdiplus::Graphics graphics(dcBuffer.GetSafeHdc());
        Gdiplus::SolidBrush brush(m_clrBack);
        graphics.FillRectangle(&brush, 0, nOffset, nWidth, nHeight);
        return;
    }
    const int nTransparency = std::clamp(m_nBkTransparent, 0, 100);
    const CPoint ptUnder(m_rc.left, m_rc.top);
    if (BlendOverFill(dcBuffer, rcShown, RGB(255, 255, 255), dc, ptUnder, nTransparency)) return;
    dcBuffer.FillSolidRect(&rcShown, RGB(255, 255, 255));
    DrawVerticalTransition(dcBuffer, dc, rcShown, ptUnder, nTransparency, nTransparency);
}

void CDuiText::DrawIcon(Gdiplus::Graphics& graphics)
{
    if (m_pImage == nullptr) return;
    const int nFrameWidth = m_sizeImage.cx;
    const int nImageHeight = static_cast<int>(m_pImage->GetHeight());
    const int y = (m_rc.Height() - nImageHeight) / 2;
    DrawPicture(graphics, m_pImage, Gdiplus::Rect(0, y, nFrameWidth, nImageHeight), 0, 0, nFrameWidth, nImageHeight);
}

void CDuiText::DrawPlainTitle(Gdiplus::Graphics& graphics, const Gdiplus::Font& font,
                              const Gdiplus::StringFormat& format, Gdiplus::Color color)
{
    const auto x0 = static_cast<Gdiplus::REAL>(TextLeft());
    const auto fWidth = static_cast<Gdiplus::REAL>(TextWidth());
    // The box is as high as the content, so that a vertical alignment never pushes a line of a
    // scrolling title above the first row.
    const auto fHeight = static_cast<Gdiplus::REAL>(m_nVirtualHeight);
    if (!m_bMeasured || !(CurrentLayoutInputs() == m_measuredInputs)) MeasureTextHeight();
    const CString& strShown = m_strShown;
    if (m_bShadowColorSet)
        DrawBox(graphics, strShown, font, format, Gdiplus::RectF(x0 + 1, 1, fWidth, fHeight), m_clrTextShadow);
    DrawBox(graphics, strShown, font, format, Gdiplus::RectF(x0, 0, fWidth, fHeight), color);
}

void CDuiText::DrawMarkedTitle(Gdiplus::Graphics& graphics, const Gdiplus::Font& font,
                               const Gdiplus::StringFormat& format, int nMark)
{
    // The runs follow one another from the left on the first row: aligning each run on its own
    // point would centre it on that point (or lift it above the buffer).
    Gdiplus::StringFormat runFormat(&format);
    runFormat.SetAlignment(Gdiplus::StringAlignmentNear);
    runFormat.SetLineAlignment(Gdiplus::StringAlignmentNear);

    const CString strBefore = m_strTitle.Left(nMark);
    const int nBeforeWidth = strBefore.IsEmpty() ? 0 : GetTextBounds(font, &runFormat, strBefore).cx;
    const int nMarkWidth = GetTextBounds(font, &runFormat, m_strMark).cx;
    const int x0 = TextLeft();
    // The line is not wrapped: what follows the mark ends in "…" at the control's edge, as a
    // button's title does, rather than run past it.
    const int nAfterLeft = x0 + nBeforeWidth + nMarkWidth + 2 * kRunGap;
    CSize sizeAfter;
    const CString strAfter = DuiButtonFace::FitTitle(font, runFormat, m_strTitle.Mid(nMark + m_strMark.GetLength()),
                                                     std::max(x0 + TextWidth() - nAfterLeft, 0), sizeAfter);
    struct Run {
        const CString& strText;
        int x;
        Gdiplus::Color color;
    };
    const Run runs[] = {
        {strBefore, x0, m_clrText},
        {m_strMark, x0 + nBeforeWidth + kRunGap, m_clrMark},
        {strAfter, nAfterLeft, m_clrText},
    };
    for (const Run& run : runs) {
        const auto x = static_cast<Gdiplus::REAL>(run.x);
        if (m_bShadowColorSet) DrawRun(graphics, run.strText, font, runFormat, x + 1, 1, m_clrTextShadow);
        DrawRun(graphics, run.strText, font, runFormat, x, 0, run.color);
    }
}

// ---- Input -------------------------------------------------------------------------------------

BOOL CDuiText::ChangeHoverState(int nState)
{
    if (nState == m_nHoverState) return FALSE;
    const bool bRecolour = ShowsHoverColor(nState) != ShowsHoverColor(m_nHoverState);
    m_nHoverState = nState;
    // An image built before the hover colour was set lacks the hover look: only then rebuild.
    UpdateControl(bRecolour && !m_bRenderedHoverLook ? TRUE : FALSE);
    return TRUE;
}

bool CDuiText::HasHoverLook() const { return m_bHoverColorSet && FindMark() < 0; }

bool CDuiText::ShowsHoverColor(int nState) const { return nState == HOVER_OVER && HasHoverLook(); }

BOOL CDuiText::OnMouseMove(UINT, CPoint point)
{
    if (m_bIsDisable || m_nHoverState == HOVER_PRESSED) return FALSE;
    return ChangeHoverState(m_rc.PtInRect(point) ? HOVER_OVER : HOVER_NORMAL);
}

BOOL CDuiText::OnLButtonDown(UINT, CPoint point)
{
    if (m_bIsDisable || !m_rc.PtInRect(point)) return FALSE;
    return ChangeHoverState(HOVER_PRESSED);
}

BOOL CDuiText::OnLButtonUp(UINT, CPoint point)
{
    if (m_bIsDisable) return FALSE;
    return ChangeHoverState(m_rc.PtInRect(point) ? HOVER_OVER : HOVER_NORMAL);
}

BOOL CDuiText::OnScroll(BOOL, UINT nFlags, CPoint)
{
    CDuiScrollVertical* pBar = GetScrollBar();
    if (pBar == nullptr || !pBar->IsControlVisible()) return FALSE;
    if (!m_bWheeled) {
        // Its unseen bar scrolls it too: the wheel reaches the end of what it keeps, not the end
        // of the lines it showed.
        m_bWheeled = true;
        GetContentHeight();
    }
    if (pBar->ScrollRows(nFlags == 1 ? 1 : -1)) UpdateControl(TRUE);
    return TRUE;
}

LRESULT CDuiText::OnChildMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    OnMessage(uID, uMsg, wParam, lParam);
    return 0;
}

LRESULT CDuiText::OnChildUpdate(CRect rcUpdate, BOOL bRebuild, CControlBase* pControl)
{
    if (!m_bIsVisible || m_pParent == nullptr) return 0;
    return m_pParent->OnChildUpdate(rcUpdate, bRebuild, pControl);
}

LRESULT CDuiText::OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uID == SCROLL_BAR_ID && uMsg == DUIMSG_VALUECHANGE) UpdateControl(TRUE);
    return CControlBase::OnMessage(uID, uMsg, wParam, lParam);
}
