#include "TextEllipsis.h"

#include <cmath>

#include "DuiTextConvert.h"

namespace {

constexpr wchar_t kEllipsis[] = L"\x2026";

bool IsSpace(wchar_t ch) { return ch == L' ' || ch == L'\t' || ch == 0x3000 || ch == 0xA0; }

// Ideographs, kana, hangul and the full-width forms break a line on either side, as GDI+
// breaks them: each is a word of its own.
bool IsIdeograph(wchar_t ch)
{
    return (ch >= 0x2E80 && ch < 0xA000) || (ch >= 0xAC00 && ch < 0xD7B0) || (ch >= 0xF900 && ch < 0xFB00) ||
           (ch >= 0xFF00 && ch < 0xFFF0);
}

// Whether a word ends between the characters nAt - 1 and nAt.
bool EndsWordAt(const CString& strText, int nAt)
{
    const wchar_t chBefore = strText[nAt - 1];
    const wchar_t chAfter = strText[nAt];
    return IsSpace(chAfter) || IsIdeograph(chBefore) || IsIdeograph(chAfter) || chBefore == L'-';
}

// The longest start of the nFits characters that ends at a word and keeps more than spaces; 0
// when a single word is wider than them.
int WordCut(const CString& strText, int nFits)
{
    int nFirst = 0;
    while (nFirst < nFits && IsSpace(strText[nFirst])) ++nFirst;
    for (int nAt = nFits; nAt > nFirst; --nAt) {
        if (EndsWordAt(strText, nAt)) return nAt;
    }
    return 0;
}

}  // namespace

CLineMeasure::CLineMeasure() : m_bitmap(1, 1, PixelFormat32bppARGB), m_graphics(&m_bitmap)
{
    m_graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    m_format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
}

int CLineMeasure::Width(const Gdiplus::Font& font, const wchar_t* pText, int nLength)
{
    if (nLength <= 0) return 0;
    Gdiplus::RectF rcBounds;
    m_graphics.MeasureString(pText, nLength, &font, Gdiplus::PointF(0, 0), &m_format, &rcBounds);
    return static_cast<int>(std::ceil(rcBounds.Width));
}

int MeasureLineWidth(const Gdiplus::Font& font, const CString& strText)
{
    CLineMeasure measure;
    return measure.Width(font, strText.GetString(), strText.GetLength());
}

CString EllipsizeLine(const Gdiplus::Font& font, const CString& strText, int nMaxWidth)
{
    CLineMeasure measure;
    return EllipsizeLine(measure, font, strText, nMaxWidth);
}

CString EllipsizeLine(CLineMeasure& measure, const Gdiplus::Font& font, const CString& strText, int nMaxWidth)
{
    if (measure.Width(font, strText.GetString(), strText.GetLength()) <= nMaxWidth) return strText;
    // The longest start that fits with the mark: widths grow with the length, so halve.
    int nLow = 0;
    int nHigh = strText.GetLength() - 1;
    CString strCandidate;
    auto fits = [&](int nLength) {
        strCandidate = strText.Left(nLength) + kEllipsis;
        return measure.Width(font, strCandidate.GetString(), strCandidate.GetLength()) <= nMaxWidth;
    };
    if (!fits(0)) return CString();
    nLow = DuiLongestFitting(nLow, nHigh, fits);
    // GDI+ trimming ends the line at a word, but not under Wine: the cut is made here. Only a
    // single word wider than the box is cut inside.
    int nKeep = WordCut(strText, nLow);
    if (nKeep == 0) nKeep = nLow;
    CString strStart = strText.Left(DuiWholeCharCut(strText, nKeep));
    strStart.TrimRight();
    return strStart + kEllipsis;
}
