// Drawing rules the item controls share: where a picture sits in a row, which frame of the
// six-frame check-box strip shows, drawing one frame of a strip image, the text format and
// fonts of one rebuild, and showing hosted controls.
#pragma once

#include <afxwin.h>

#include <gdiplus.h>

class CControlBase;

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

// The control's "align" / "valign" value as a GDI+ string alignment.
Gdiplus::StringAlignment ItemStringAlignment(UINT uAlign, UINT uCenter, UINT uFar);

// Fonts and the string format of one rebuild of an item control's rows.
struct ItemTextTools {
    const Gdiplus::Font* pTitleFont = nullptr;  // not owned: the control's
    const Gdiplus::Font* pCellFont = nullptr;  // not owned: the control's
    Gdiplus::StringFormat format;

    void SetAlignment(UINT uAlign, UINT uVAlign);
    // No wrapping, trailing spaces measured, unless the control lets texts wrap.
    void SetWrap(BOOL bWrap);
    void DrawText(Gdiplus::Graphics& graphics, const CString& strText, const Gdiplus::Font& font,
                  const Gdiplus::RectF& rcBox, Gdiplus::ARGB clr);
};

// SetVisible always asks for a repaint; thousands of hidden row buttons must not ask on every
// frame or layout.
void SetVisibleIfChanged(CControlBase* pControl, BOOL bVisible);
