// Drawing steps shared by the buttons that pre-render their looks into a strip of
// control-sized slots (push, image, check and radio buttons): the background under every
// slot, the title font and format, the dotted focus rectangle.
#pragma once

#include <afxwin.h>

#include <gdiplus.h>

#include <memory>

#include "DuiSlotStrip.h"

namespace DuiButtonFace {

// Pen colour of the focus rectangle and colour of a disabled title.
constexpr Gdiplus::ARGB kGreyArgb = 0xFF808080;

// Copies the target's pixels under the control at ptControl into each slot of the strip, as
// far as the slot keeps.
void CopyBackgroundToSlots(CDC& dcStrip, CDC& dcTarget, CPoint ptControl, const CDuiSlotStrip& strip);

// The title font in pixels. A face the system lacks falls back to the generic sans-serif face,
// else to the face GDI substitutes for it, so a skin written for another system still shows
// its titles. Never null.
std::unique_ptr<Gdiplus::Font> CreateTitleFont(const CString& strFace, int nSize, int nStyle);

// Near-aligned, no wrap, trailing spaces measured: the format titles are measured and drawn with.
void InitTitleFormat(Gdiplus::StringFormat& format);

// How many leading characters of a one-line title reach nWidth pixels (all of them when they do
// not): measured a run at a time, so that a title far wider than its place costs no more than
// the place. Cutting there and drawing with an ellipsis shows what a whole title would.
int FittingLength(const Gdiplus::Font& font, const Gdiplus::StringFormat& format, const CString& strTitle, int nWidth);

// The title as one line in nWidth pixels: the title itself when it fits, else its longest start
// that fits with "…" after it (the mark alone when nothing does). Only about as much of the
// title as the width shows is measured. sizeShown: the bounds (GetTextBounds) of what is returned;
// a cut title's are the whole width.
CString FitTitle(const Gdiplus::Font& font, const Gdiplus::StringFormat& format, const CString& strTitle, int nWidth,
                 CSize& sizeShown);

// Characters of titles and texts measured or drawn since the start of the process: what a skin
// makes laying out its texts cost. Counted by the steps that lay text out.
long long GetCharsLaidOut();
void CountLaidOut(long long llChars);

// The graphics settings titles are drawn with.
void PrepareTitleGraphics(Gdiplus::Graphics& graphics);

void DrawTitle(Gdiplus::Graphics& graphics, const CString& strTitle, const Gdiplus::Font& font,
               const Gdiplus::StringFormat& format, const Gdiplus::RectF& rcLayout, Gdiplus::ARGB argb);

// A one-pixel dotted rectangle in kGreyArgb.
void DrawFocusRectangle(Gdiplus::Graphics& graphics, int x, int y, int nWidth, int nHeight);

// Number of whole frames of width nFrameWidth in the image; at least 1. A strip with fewer
// frames than a control has looks repeats its last frame.
int CountFrames(Gdiplus::Image* pImage, int nFrameWidth);

}  // namespace DuiButtonFace
