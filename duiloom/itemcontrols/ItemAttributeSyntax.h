// The attribute syntaxes the item controls (grid, list, trees) share for their columns, rows
// and cells: colours that may be absent, alignment words, numbers with a default, and picture
// values that name either a file or a frame of the control's strip image.
#pragma once

#include <afxwin.h>

#include <gdiplus.h>

// A colour of a record: 0 (none: the control's own colours apply) for an empty value, else
// the framework's colour syntax ("r,g,b", "a,r,g,b" or RRGGBB).
Gdiplus::ARGB ParseItemColor(const CString& strValue);

// A number of a record: nDefault for an empty value, else the leading digits (0 when none).
int ParseItemInt(const CString& strValue, int nDefault);

// "left", "center", "right" -> 0, 0x4000, 0x8000; FALSE, uAlign untouched, for any other word.
BOOL ParseHAlignWord(const CString& strValue, UINT& uAlign);
// "top", "middle", "bottom" -> 0, 0x1000, 0x2000; FALSE, uAlign untouched, for any other word.
BOOL ParseVAlignWord(const CString& strValue, UINT& uAlign);

// A column's own alignment: the word's value, or 0xFFFF (the control's alignment) for anything else.
constexpr UINT ITEM_ALIGN_INHERIT = 0xFFFF;
UINT ParseColumnHAlign(const CString& strValue);
UINT ParseColumnVAlign(const CString& strValue);

// A row or cell picture value: a picture file, a strip frame index, or nothing.
struct ItemPictureValue {
    int nIndex = -1;  // strip frame, -1 none
    CString strFile;  // empty: no file
};
// "skin:" names go through the skin's picture table first; a value holding "." is a file,
// any other non-empty value a frame index, an empty one nothing.
ItemPictureValue ParseItemPictureValue(const CString& strValue);
