// The attributes the item controls (list, grid, trees) share on their own element: fields that
// only take a number, a true/false word or a colour, set from tables; the title font; and the
// size of one frame of a strip picture.
#pragma once

#include <afxwin.h>

#include <gdiplus.h>

#include <cstddef>

#include "DuiObject.h"
#include "LoadedImage.h"

// An attribute stored as it is read: its number (DuiStrToInt), or with bTrueRule its
// true/false word (ParseTrueRule), into an int or BOOL field of the control.
template <typename Control>
struct ItemNumberAttribute {
    LPCTSTR lpszName;
    int Control::*pField;
    BOOL bTrueRule;
};

// An attribute stored as a colour (ParseColorAttribute) into a field of the control.
template <typename Control>
struct ItemColorAttribute {
    LPCTSTR lpszName;
    Gdiplus::ARGB Control::*pColor;
};

// Sets the field of the row named strName and answers LoadingResult; E_FAIL when no row is.
template <typename Control, size_t N>
HRESULT ApplyNumberAttributes(Control* pControl, const ItemNumberAttribute<Control> (&table)[N],
                              const CString& strName, const CString& strValue, BOOL bLoading)
{
    for (const ItemNumberAttribute<Control>& entry : table) {
        if (strName != entry.lpszName) continue;
        pControl->*entry.pField = entry.bTrueRule ? ParseTrueRule(strValue) : DuiStrToInt(strValue);
        return LoadingResult(bLoading);
    }
    return E_FAIL;
}

template <typename Control, size_t N>
HRESULT ApplyColorAttributes(Control* pControl, const ItemColorAttribute<Control> (&table)[N],
                             const CString& strName, const CString& strValue, BOOL bLoading)
{
    for (const ItemColorAttribute<Control>& entry : table) {
        if (strName != entry.lpszName) continue;
        pControl->*entry.pColor = ParseColorAttribute(strValue).GetValue();
        return LoadingResult(bLoading);
    }
    return E_FAIL;
}

// An item control's own attributes, after its base class's: the handler table first, then the
// plain numbers, then the colours. E_FAIL when none of them names the attribute.
template <typename Control, size_t nHandlers, size_t nNumbers, size_t nColors>
HRESULT ApplyItemAttributes(Control* pControl, const DuiAttributeEntry<Control> (&handlers)[nHandlers],
                            const ItemNumberAttribute<Control> (&numbers)[nNumbers],
                            const ItemColorAttribute<Control> (&colors)[nColors], const CString& strName,
                            const CString& strValue, BOOL bLoading)
{
    HRESULT hr = ApplyAttributeTable(pControl, handlers, strName, strValue, bLoading);
    if (hr == E_FAIL) hr = ApplyNumberAttributes(pControl, numbers, strName, strValue, bLoading);
    if (hr == E_FAIL) hr = ApplyColorAttributes(pControl, colors, strName, strValue, bLoading);
    return hr;
}

// The "font-title" value: the named entry of the framework's font table. FALSE, and the
// fields untouched, for an empty value or a name the table lacks.
BOOL LookUpTitleFont(const CString& strValue, CString& strFace, int& nSize, int& nStyle);

// One frame of a strip of nFrames side by side; 0 by 0 without a picture.
CSize StripFrameSize(const CLoadedImage& image, int nFrames);
