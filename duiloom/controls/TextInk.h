// TextInk: the pixels a title of one colour lays down, kept so that rebuilding a text's image
// over another background (a skin or size change, a repaint of everything) costs no DrawString.
// GDI+ draws an opaque title into a DC as grey-level glyphs: each channel of each pixel moves
// from what lies beneath towards the text colour along a line whose ends are that pixel's value
// over black and over white, so these two renderings give the pixel over any background.
//
// Taking the ink costs two more renderings, so it is taken only when a title is drawn a second
// time with the same inputs; and it is used only if it reproduces, pixel for pixel, the direct
// rendering of that second time. Where GDI+ blends otherwise the title is drawn every time.
#pragma once

#include <afxwin.h>

#include <functional>
#include <vector>

class TextInk {
public:
    // Draws the title into dc, in the column starting at x, as the control always does.
    using Render = std::function<void(CDC& dc, int x)>;

    // The title's inputs (text, font, layout, colour, size) changed: the ink is void.
    void Forget();
    BOOL IsUsable() const { return m_state == State::Usable; }

    // Puts the title onto the column (x, 0, nWidth, nHeight) of dcBuffer, over what it holds:
    // from the ink when there is one, else through render (taking the ink the second time).
    void Put(CDC& dcBuffer, int x, int nWidth, int nHeight, COLORREF crText, const Render& render);

private:
    enum class State { None, Seen, Usable, Refused };

    BOOL Take(CDC& dcBuffer, int x, int nWidth, int nHeight, COLORREF crText, const Render& render);
    // The ink over the top-down pixels of the column (rows nStride pixels apart), in place.
    void Blend(DWORD* pPixels, int nStride) const;

    State m_state = State::None;
    BYTE m_text[3] = {};  // blue, green, red of the text colour
    CRect m_rcInk;  // the pixels the title changes, in the column
    std::vector<BYTE> m_ends;  // per pixel of m_rcInk and channel: over black, over white
};
