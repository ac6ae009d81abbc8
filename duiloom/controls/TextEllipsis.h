// One line of text cut to a width with an end ellipsis ("…"), for labels and cells that draw a
// single unwrapped line in a fixed box.
#pragma once

#include <afxwin.h>

#include <gdiplus.h>

// Width of the line as DrawString lays it out unwrapped (trailing spaces count), rounded up.
int MeasureLineWidth(const Gdiplus::Font& font, const CString& strText);

// The text itself when it fits nMaxWidth; else its longest start that fits together with "…",
// without trailing spaces and never splitting a surrogate pair, followed by "…". A width that
// does not even hold "…" gives an empty text. The mark is put in by hand rather than left to
// GDI+ trimming, so the cut is the same on every GDI+ and matches what measuring reports.
CString EllipsizeLine(const Gdiplus::Font& font, const CString& strText, int nMaxWidth);
