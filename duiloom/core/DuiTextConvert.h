// The framework's narrow/wide text conversions (Windows code-page converters).
#pragma once

#include <afxstr.h>

// Each takes its input up to the first NUL. An empty input empties the output and
// answers TRUE; a failed conversion answers FALSE and leaves the output unchanged.
BOOL DuiAnsiToWide(const CStringA& text, CStringW& result);
BOOL DuiUtf8ToWide(const CStringA& text, CStringW& result);
BOOL DuiWideToAnsi(const CStringW& text, CStringA& result);
BOOL DuiWideToUtf8(const CStringW& text, CStringA& result);

// Convert into a caller's buffer (size in bytes, resp. characters). The whole buffer is
// zeroed first and always ends with a NUL. Answers the characters written including the
// NUL, or 0 when the text does not fit (the buffer then holds the longest whole-character
// prefix that fits) or cannot be converted.
int DuiWideToAnsiBuffer(LPCWSTR text, char* buffer, int size);
int DuiAnsiToWideBuffer(LPCSTR text, wchar_t* buffer, int size);

// Surrogate pairs, for every cut, walk and check of wide text. From a character's start p: its
// code units (2 for a pair, else 1, a lone half included), and whether it is a lone half. The
// cut answers nLength, one less when that would end right after a pair's first half.
int DuiCharUnits(LPCWSTR p);
BOOL DuiIsLoneSurrogate(LPCWSTR p);
int DuiWholeCharCut(LPCWSTR text, int nLength);
// Characters of a zero-terminated text, a pair counting once.
int DuiCharCount(LPCWSTR text);
// Where a one-line title is cut before its end mark ("…") when its first nFits characters fit
// with the mark: at the last word end among them (before a space, after a hyphen, either side
// of an ideograph) that keeps more than spaces; a single word wider than that is cut at a whole
// character, never inside a surrogate pair.
int DuiTitleCut(LPCWSTR text, int nFits);

// The largest length in [nLow, nHigh] for which fits(length) holds, given that it holds at nLow
// and that a longer start never fits where a shorter one does not (widths grow with length).
template <class Fits>
int DuiLongestFitting(int nLow, int nHigh, Fits fits)
{
    while (nLow < nHigh) {
        const int nMiddle = (nLow + nHigh + 1) / 2;
        if (fits(nMiddle))
            nLow = nMiddle;
        else
            nHigh = nMiddle - 1;
    }
    return nLow;
}
