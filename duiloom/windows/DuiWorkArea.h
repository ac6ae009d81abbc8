// The part of the screen windows may take (the work area: without the task bar), and the size
// every dialog, popup, drop-down list and menu of the framework is held to.
#pragma once

#include <afxwin.h>

// The primary screen's work area; a screen of 1024 x 768 when the system cannot tell.
CRect DuiWorkArea();

// A window larger than the work area shows no more of itself, and under X a surface past the
// screen fails to unmap at times when it closes: the work area's size, never more than
// `kDuiMaxDialogSize` a side.
CSize DuiLargestWindowSize();

// Holds a size to DuiLargestWindowSize; TRUE when it was larger.
BOOL DuiHoldWindowSize(int& nWidth, int& nHeight);

// Where the top-left corner of a window of rcWindow goes for the whole window to lie within the
// work area: moved no further than that takes, so one that fits keeps its place; one larger
// than the work area starts at its top or left edge.
CPoint DuiPlaceInWorkArea(const CRect& rcWindow);
