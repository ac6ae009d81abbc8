// ItemTextWidthCache: single-line text widths of one font, remembered. Item controls decide on
// every rebuild whether each visible cell's text fits its box; measuring goes through a GDI+
// path and is by far the dearest step of a frame, while the texts of a list rarely change.
#pragma once

#include <afxwin.h>

#include <gdiplus.h>

#include <unordered_map>

#include "DuiLimits.h"
#include "DuiSystem.h"

class ItemTextWidthCache {
public:
    // The width GetSingleLineTextBounds gives for the text in the font; the cache is emptied
    // whenever the font's face, size or style differ from the last call's.
    int Width(const Gdiplus::Font& font, const CString& strFace, int nSize, int nStyle, const CString& strText);
    void Clear() { m_mapWidths.clear(); }

private:
    static constexpr size_t kMaxEntries = kDuiMaxItemTextCacheEntries;

    std::unordered_map<CString, int, DuiStringHash> m_mapWidths;
    CString m_strFace;
    int m_nSize = -1;
    int m_nStyle = -1;
};
