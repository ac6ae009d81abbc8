/*
 * Replaces the kept font when face, size or style differ, which ends references from earlier
 * calls, and numbers each new one from a process-wide count.
 */
#include "ItemFont.h"

#include "ButtonFace.h"

const Gdiplus::Font& ItemFont::Get(const CString& strFace, int nSize, int nStyle)
{
    if (m_pFont == nullptr || strFace != m_strFace || nSize != m_nSize || nStyle != m_nStyle) {
        static UINT s_uLastSerial = 0;
        m_pFont = DuiButtonFace::CreateTitleFont(strFace, nSize, nStyle);
        m_uSerial = ++s_uLastSerial;
        m_strFace = strFace;
        m_nSize = nSize;
        m_nStyle = nStyle;
    }
    return *m_pFont;
}
