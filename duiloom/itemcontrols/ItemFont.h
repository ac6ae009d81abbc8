// ItemFont: a GDI+ font an item control keeps between rebuilds. Making one looks the face up
// among the installed families (and falls back when it is missing), which costs more than
// drawing a whole row; it is made again only when face, size or style change.
#pragma once

#include <afxwin.h>

#include <gdiplus.h>

#include <memory>

class ItemFont {
public:
    // Never fails: a face the system lacks falls back as titles of the basic controls do.
    const Gdiplus::Font& Get(const CString& strFace, int nSize, int nStyle);
    // Tells the fonts made apart: no two fonts made in the process share one, 0 before the first.
    UINT Serial() const { return m_uSerial; }

private:
    std::unique_ptr<Gdiplus::Font> m_pFont;  // owned
    CString m_strFace;
    int m_nSize = 0;
    int m_nStyle = 0;
    UINT m_uSerial = 0;
};
