// Long paths in a message: a line holding a path that its place cannot show on one line gives
// up the path's middle folders to "…", so that what follows the path still shows.
#pragma once

#include <afxstr.h>

#include <functional>

// A line's width in pixels, as the text that shows it lays it out.
using DuiLineWidth = std::function<int(const CString&)>;

// A line wider than nMaxWidth whose path (from a drive "X:\" or a share "\\", to the line's end)
// can be shortened: its root and its last folder stay with "…" between them, and as many of the
// folders beside them as fit (the nearer the end, the sooner). A last folder too wide even so
// keeps its end. A line that fits, has no path, or cannot fit even so, is answered as it is.
CString DuiElidePathInLine(const CString& strLine, int nMaxWidth, const DuiLineWidth& width);
// Each line of a text ("\n" between lines) as above.
CString DuiElidePathsInText(const CString& strText, int nMaxWidth, const DuiLineWidth& width);
