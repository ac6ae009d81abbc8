// Drawing rules the item controls share: where a picture sits in a row, which frame of the
// six-frame check-box strip shows, and drawing one frame of a strip image.
#pragma once

#include <afxwin.h>

#include <gdiplus.h>

// Frames of the check-box strip: unchecked, hot unchecked, checked, (unused), hot checked.
enum : int { CHECK_FRAME_COUNT = 6 };
int CheckFrameIndex(BOOL bHot, int nCheck);

// Offset from the row's top of a picture nHeight high in a row nRowHeight high: centred (plus
// one) when the picture is taller than half the row or the control centres vertically, else 3.
int PictureOffset(int nRowHeight, int nHeight, UINT uVAlign);

// Stretches the whole picture over the rectangle. Edge pixels repeat instead of fading into
// transparency, which GDI+'s interpolation does at the borders of a stretched picture.
void DrawStretched(Gdiplus::Graphics& graphics, Gdiplus::Image* pImage, const Gdiplus::Rect& rcDest);

// Draws frame nFrame (frames sizeFrame wide, side by side) of the strip at (x, y), unscaled.
void DrawStripFrame(Gdiplus::Graphics& graphics, Gdiplus::Image* pStrip, int nFrame, const CSize& sizeFrame, int x,
                    int y);
