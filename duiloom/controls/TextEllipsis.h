// One line of text cut to a width with an end ellipsis ("…"), for labels and cells that draw a
// single unwrapped line in a fixed box.
#pragma once

#include <afxwin.h>

#include <gdiplus.h>

// Measures lines with one small bitmap's graphics, set up as the controls draw text. Making that
// graphics costs about as much as a measure under Wine: who fits many lines keeps one.
class CLineMeasure {
public:
    CLineMeasure();
    CLineMeasure(const CLineMeasure&) = delete;
    CLineMeasure& operator=(const CLineMeasure&) = delete;

    // As MeasureLineWidth, for nLength characters from pText.
    int Width(const Gdiplus::Font& font, const wchar_t* pText, int nLength);

private:
    Gdiplus::Bitmap m_bitmap;
    Gdiplus::Graphics m_graphics;
    Gdiplus::StringFormat m_format;
};

// Width of the line as DrawString lays it out unwrapped (trailing spaces count), rounded up.
int MeasureLineWidth(const Gdiplus::Font& font, const CString& strText);

// The text itself when it fits nMaxWidth; else its longest start that ends at a word (before a
// space, after a hyphen, either side of an ideograph) and fits together with "…", without
// trailing spaces, followed by "…"; a first word wider than that is cut at a character, never
// splitting a surrogate pair. A width that does not even hold "…" gives an empty text. The mark
// is put in by hand rather than left to GDI+ trimming, so the cut is the same on every GDI+ and
// matches what measuring reports.
CString EllipsizeLine(const Gdiplus::Font& font, const CString& strText, int nMaxWidth);
// The same with the caller's measure.
CString EllipsizeLine(CLineMeasure& measure, const Gdiplus::Font& font, const CString& strText, int nMaxWidth);
