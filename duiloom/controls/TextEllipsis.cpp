#include "TextEllipsis.h"

#include <cmath>

namespace {

constexpr wchar_t kEllipsis[] = L"\x2026";

bool IsHighSurrogate(wchar_t ch) { return ch >= 0xD800 && ch <= 0xDBFF; }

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
    while (nLow < nHigh) {
        const int nMiddle = (nLow + nHigh + 1) / 2;
        if (fits(nMiddle))
            nLow = nMiddle;
        else
            nHigh = nMiddle - 1;
    }
    int nKeep = nLow;
    if (nKeep > 0 && IsHighSurrogate(strText[nKeep - 1])) --nKeep;
    CString strStart = strText.Left(nKeep);
    strStart.TrimRight();
    return strStart + kEllipsis;
}
