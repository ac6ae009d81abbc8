// ItemGdiFont: the GDI font of a GDI+ font (the same face, size and style), selected into a
// memory DC of its own, for what GDI tells of the font faster than GDI+ does: its metrics and the
// widths of a line's characters.
#pragma once

#include <afxwin.h>

#include <gdiplus.h>

class ItemGdiFont {
public:
    // FALSE when GDI+ cannot tell the font's LOGFONT or GDI cannot make it.
    BOOL Create(const Gdiplus::Font& font);
    HDC GetSafeHdc() const { return m_dc.GetSafeHdc(); }
    // The em in pixels: a negative LOGFONT height is the em itself, a positive one the cell,
    // which holds it.
    int Em() const { return m_nEm; }

private:
    CFont m_font;
    CDC m_dc;  // with m_font selected; deleted before the font
    int m_nEm = 0;
};
