// What the buttons made of text only (text, link and hide buttons) share: their four state
// colours and the colour attributes that set them, and string formats aligned like a
// control's "align" and "valign" (also used by the progress bar and the slider).
#pragma once

#include <afxwin.h>

#include <gdiplus.h>

namespace DuiTextButtonFace {

// The colours of the four slots of a text button's strip: normal, hover, pressed, disabled.
struct StateColors {
    Gdiplus::ARGB text;
    Gdiplus::ARGB hover;
    Gdiplus::ARGB push;
    Gdiplus::ARGB disable;
};

constexpr int kSlotCount = 4;

// "crtext", "crhover", "crpush" or "crdisable": sets that colour and answers S_FALSE; any
// other name answers E_FAIL.
HRESULT SetStateColor(StateColors& colors, const CString& strName, const CString& strValue);

// The colour of slot 0 to 3 (normal, hover, pressed, disabled).
Gdiplus::ARGB SlotColor(const StateColors& colors, int nSlot);

// The format's alignment and line alignment from a control's alignment values (centre and
// right or middle and bottom; anything else is near), with the given format flags.
void InitAlignedFormat(Gdiplus::StringFormat& format, UINT uHAlign, UINT uVAlign, INT nFlags);

// Text measured or drawn into a slot keeps to one line and counts its trailing spaces.
constexpr INT kTitleFormatFlags = Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces;

}  // namespace DuiTextButtonFace
