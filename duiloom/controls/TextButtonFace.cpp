/*
 * Translates skin attributes and control alignment values into what GDI+ needs to draw text-only
 * buttons. SetStateColor writes one field of a StateColors through a table of names, and SlotColor
 * reads the same fields back by slot number. InitAlignedFormat does not touch the colours: it sets
 * up a string format from two alignment values and the flags.
 */
#include "TextButtonFace.h"

#include "ControlBaseFont.h"
#include "DuiObject.h"

namespace DuiTextButtonFace {

namespace {

Gdiplus::StringAlignment HorizontalAlignment(UINT uHAlign)
{
    if (uHAlign == DUI_HALIGN_CENTER) return Gdiplus::StringAlignmentCenter;
    if (uHAlign == DUI_HALIGN_RIGHT) return Gdiplus::StringAlignmentFar;
    return Gdiplus::StringAlignmentNear;
}

Gdiplus::StringAlignment VerticalAlignment(UINT uVAlign)
{
    if (uVAlign == DUI_VALIGN_MIDDLE) return Gdiplus::StringAlignmentCenter;
    if (uVAlign == DUI_VALIGN_BOTTOM) return Gdiplus::StringAlignmentFar;
    return Gdiplus::StringAlignmentNear;
}

}  // namespace

HRESULT SetStateColor(StateColors& colors, const CString& strName, const CString& strValue)
{
    struct Entry {
        LPCTSTR lpszName;
        // A pointer to member lets one loop write whichever field the name selects.
        Gdiplus::ARGB StateColors::*pColor;
    };
    static const Entry kEntries[] = {
        {L"crtext", &StateColors::text},
        {L"crhover", &StateColors::hover},
        {L"crpush", &StateColors::push},
        {L"crdisable", &StateColors::disable},
    };
    for (const Entry& entry : kEntries) {
        if (strName != entry.lpszName) continue;
        colors.*entry.pColor = ParseColorAttribute(strValue).GetValue();
        return S_FALSE;
    }
    return E_FAIL;
}

Gdiplus::ARGB SlotColor(const StateColors& colors, int nSlot)
{
    switch (nSlot) {
    case 1:
        return colors.hover;
    case 2:
        return colors.push;
    case 3:
        return colors.disable;
    // Slot 0 and numbers outside 1 to 3 get the normal colour.
    default:
        return colors.text;
    }
}

void InitAlignedFormat(Gdiplus::StringFormat& format, UINT uHAlign, UINT uVAlign, INT nFlags)
{
    format.SetAlignment(HorizontalAlignment(uHAlign));
    format.SetLineAlignment(VerticalAlignment(uVAlign));
    // Replaces the flags the format had rather than adding to them.
    format.SetFormatFlags(nFlags);
}

}  // namespace DuiTextButtonFace
