/*
 * Makes a GDI font from a GDI+ font's LOGFONT, taken against a one-pixel bitmap's graphics, and
 * selects it into a memory DC.
 */
#include "ItemGdiFont.h"

#include <cstdlib>

BOOL ItemGdiFont::Create(const Gdiplus::Font& font)
{
    Gdiplus::Bitmap bitmap(1, 1, PixelFormat32bppARGB);
    Gdiplus::Graphics graphics(&bitmap);
    LOGFONTW logFont = {};
    if (font.GetLogFontW(&graphics, &logFont) != Gdiplus::Ok || !m_font.CreateFontIndirect(&logFont) ||
        !m_dc.CreateCompatibleDC(nullptr))
        return FALSE;
    m_dc.SelectObject(&m_font);
    m_nEm = std::abs(logFont.lfHeight);
    return m_nEm > 0;
}
