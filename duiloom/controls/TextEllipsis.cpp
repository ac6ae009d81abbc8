/*
 * Measures single lines with GDI+ and shortens those that are too wide. EllipsizeLine measures the
 * whole text first, then searches by halving for the longest start that fits together with the
 * mark, and lets DuiTitleCut settle the final cut. The forms that take no CLineMeasure build one
 * for a single call.
 */
#include "TextEllipsis.h"

#include <cmath>

#include "DuiTextConvert.h"

namespace {

constexpr wchar_t kEllipsis[] = L"\x2026";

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
    // Rounded up so that a box of this width holds the text: 40.2 becomes 41.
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
    // The whole text is already known not to fit, so the search ends one character short of it.
    int nHigh = strText.GetLength() - 1;
    CString strCandidate;
    auto fits = [&](int nLength) {
        strCandidate = strText.Left(nLength) + kEllipsis;
        return measure.Width(font, strCandidate.GetString(), strCandidate.GetLength()) <= nMaxWidth;
    };
    // Also secures the search's lower end: a start of length 0 is known to fit from here on.
    if (!fits(0)) return CString();
    nLow = DuiLongestFitting(nLow, nHigh, fits);
    // GDI+ trimming ends the line at a word, but not under Wine: the cut is made here.
    CString strStart = strText.Left(DuiTitleCut(strText, nLow));
    strStart.TrimRight();
    return strStart + kEllipsis;
}
