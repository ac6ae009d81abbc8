/*
 * Answers a repeated text from the map and measures only on a miss; empty text is 0 without
 * touching the map or the remembered font.
 */
#include "ItemTextWidthCache.h"

#include "DuiDraw.h"

int ItemTextWidthCache::Width(const Gdiplus::Font& font, const CString& strFace, int nSize, int nStyle,
                              const CString& strText)
{
    if (strText.IsEmpty()) return 0;
    if (strFace != m_strFace || nSize != m_nSize || nStyle != m_nStyle) {
        m_mapWidths.clear();
        m_strFace = strFace;
        m_nSize = nSize;
        m_nStyle = nStyle;
    }
    auto it = m_mapWidths.find(strText);
    if (it != m_mapWidths.end()) return it->second;
    // A full map is emptied whole before the new width goes in.
    if (m_mapWidths.size() >= kMaxEntries) m_mapWidths.clear();
    const int nWidth = GetSingleLineTextBounds(font, strText).cx;
    m_mapWidths.emplace(strText, nWidth);
    return nWidth;
}
