#include "ButtonFace.h"

#include <algorithm>
#include <atomic>

#include "DuiDraw.h"
#include "DuiTextConvert.h"

namespace DuiButtonFace {

namespace {
std::atomic<long long> g_llCharsLaidOut{0};
}  // namespace

long long GetCharsLaidOut() { return g_llCharsLaidOut.load(); }

void CountLaidOut(long long llChars) { g_llCharsLaidOut += llChars; }

void CopyBackgroundToSlots(CDC& dcStrip, CDC& dcTarget, CPoint ptControl, const CDuiSlotStrip& strip)
{
    const CSize& sizeKept = strip.Kept();
    for (int i = 0; i < strip.Slots(); ++i)
        dcStrip.BitBlt(strip.Left(i), 0, sizeKept.cx, sizeKept.cy, &dcTarget, ptControl.x, ptControl.y, SRCCOPY);
}

namespace {

// The face GDI's font mapper picks for a face name (the system's substitute when it is missing).
CString MappedFace(const CString& strFace)
{
    LOGFONTW logFont = {};
    logFont.lfHeight = -12;
    logFont.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(logFont.lfFaceName, strFace, LF_FACESIZE);
    CFont font;
    CDC dc;
    if (!font.CreateFontIndirect(&logFont) || !dc.CreateCompatibleDC(nullptr)) return CString();
    CFont* pOld = dc.SelectObject(&font);
    wchar_t szFace[LF_FACESIZE] = {};
    ::GetTextFaceW(dc.GetSafeHdc(), LF_FACESIZE, szFace);
    dc.SelectObject(pOld);
    return CString(szFace);
}

std::unique_ptr<Gdiplus::Font> FontOfFamily(const Gdiplus::FontFamily* pFamily, Gdiplus::REAL fSize, int nStyle)
{
    if (pFamily == nullptr || pFamily->GetLastStatus() != Gdiplus::Ok) return nullptr;
    auto pFont = std::make_unique<Gdiplus::Font>(pFamily, fSize, nStyle, Gdiplus::UnitPixel);
    return pFont->GetLastStatus() == Gdiplus::Ok ? std::move(pFont) : nullptr;
}

}  // namespace

std::unique_ptr<Gdiplus::Font> CreateTitleFont(const CString& strFace, int nSize, int nStyle)
{
    const Gdiplus::REAL fSize = static_cast<Gdiplus::REAL>(nSize > 0 ? nSize : 12);
    const Gdiplus::FontFamily family(strFace);
    if (auto pFont = FontOfFamily(&family, fSize, nStyle)) return pFont;
    // Skins name faces of the systems they were made on (微软雅黑, Segoe UI); elsewhere the
    // generic face, else whatever GDI maps the face to, keeps the titles visible.
    if (auto pFont = FontOfFamily(Gdiplus::FontFamily::GenericSansSerif(), fSize, nStyle)) return pFont;
    const Gdiplus::FontFamily mapped(MappedFace(strFace));
    if (auto pFont = FontOfFamily(&mapped, fSize, nStyle)) return pFont;
    // Still a font object, one that draws nothing, so callers need no null checks.
    return std::make_unique<Gdiplus::Font>(&family, fSize, nStyle, Gdiplus::UnitPixel);
}

void InitTitleFormat(Gdiplus::StringFormat& format)
{
    format.SetAlignment(Gdiplus::StringAlignmentNear);
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
}

int FittingLength(const Gdiplus::Font& font, const Gdiplus::StringFormat& format, const CString& strTitle, int nWidth)
{
    constexpr int kRun = 64;
    const int nLength = strTitle.GetLength();
    if (nLength <= kRun) return nLength;
    long long llWidth = 0;
    int nAt = 0;
    while (nAt < nLength && llWidth <= nWidth) {
        // A run never ends inside a surrogate pair: each half alone measures as a box.
        const int nRun = DuiWholeCharCut(strTitle.GetString() + nAt, std::min(kRun, nLength - nAt));
        llWidth += GetTextBounds(font, &format, strTitle.Mid(nAt, nRun)).cx;
        CountLaidOut(nRun);
        nAt += nRun;
    }
    return nAt;
}

CString FitTitle(const Gdiplus::Font& font, const Gdiplus::StringFormat& format, const CString& strTitle, int nWidth,
                 CSize& sizeShown)
{
    const int nLength = strTitle.GetLength();
    const int nFitting = FittingLength(font, format, strTitle, nWidth);
    if (nFitting >= nLength) {
        CountLaidOut(nLength);
        sizeShown = GetTextBounds(font, &format, strTitle);
        if (sizeShown.cx <= nWidth) return strTitle;
    }
    // A cut title is measured as DrawString lays it out, which is wider than its outline: a
    // box narrower than that loses the last glyph, and the mark must stay.
    static const wchar_t kEllipsis[] = L"\x2026";
    Gdiplus::Bitmap bitmap(1, 1, PixelFormat32bppARGB);
    Gdiplus::Graphics graphics(&bitmap);
    PrepareTitleGraphics(graphics);
    auto fits = [&](int nKeep) {
        const CString strCandidate = strTitle.Left(nKeep) + kEllipsis;
        CountLaidOut(strCandidate.GetLength());
        Gdiplus::RectF rcBounds;
        graphics.MeasureString(strCandidate, strCandidate.GetLength(), &font, Gdiplus::PointF(0, 0), &format,
                               &rcBounds);
        return rcBounds.Width <= static_cast<Gdiplus::REAL>(nWidth);
    };
    // The longest start that fits with the mark: widths grow with the length, so halve.
    int nLow = DuiLongestFitting(0, std::min(nFitting, nLength - 1), fits);
    CString strStart = strTitle.Left(DuiWholeCharCut(strTitle, nLow));
    strStart.TrimRight();
    strStart += kEllipsis;
    // A cut title takes the whole width, whatever its alignment: its box starts at the left.
    sizeShown = CSize(std::max(nWidth, 0), GetTextBounds(font, &format, kEllipsis).cy);
    return strStart;
}

void PrepareTitleGraphics(Gdiplus::Graphics& graphics)
{
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
}

void DrawTitle(Gdiplus::Graphics& graphics, const CString& strTitle, const Gdiplus::Font& font,
               const Gdiplus::StringFormat& format, const Gdiplus::RectF& rcLayout, Gdiplus::ARGB argb)
{
    CountLaidOut(strTitle.GetLength());
    Gdiplus::SolidBrush brush{Gdiplus::Color(argb)};
    graphics.DrawString(strTitle, strTitle.GetLength(), &font, rcLayout, &format, &brush);
}

void DrawFocusRectangle(Gdiplus::Graphics& graphics, int x, int y, int nWidth, int nHeight)
{
    Gdiplus::Pen pen(Gdiplus::Color(kGreyArgb), 1.0f);
    pen.SetDashStyle(Gdiplus::DashStyleDot);
    graphics.DrawRectangle(&pen, x, y, nWidth, nHeight);
}

int CountFrames(Gdiplus::Image* pImage, int nFrameWidth)
{
    if (pImage == nullptr || nFrameWidth <= 0) return 1;
    return std::max(1, static_cast<int>(pImage->GetWidth()) / nFrameWidth);
}

}  // namespace DuiButtonFace
