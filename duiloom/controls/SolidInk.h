// SolidInk: the pixels an opaque drawing of one colour lays down (a title, an outline), kept so
// that rebuilding an image over another background (a skin or size change, a repaint of
// everything) does not draw it again. GDI+ draws such a colour into a DC as GDI does: text as
// grey-level glyphs, lines without smoothing. Each channel of each pixel then moves from what
// lies beneath towards the colour along a line whose ends are that pixel's value over black and
// over white, so these two renderings give the pixel over any background.
//
// Taking the ink costs two more renderings, so it is taken only when the drawing is made a
// second time with the same inputs; and it is used only if it reproduces, pixel for pixel, the
// direct rendering of that second time. Where GDI+ blends otherwise (into a DIB section, for
// one) the drawing is made every time.
#pragma once

#include <afxwin.h>

#include <gdiplus.h>

#include <functional>
#include <vector>

class SolidInk {
public:
    // Draws into dc, in the column starting at x, as the control always does.
    using Render = std::function<void(CDC& dc, int x)>;

    // The drawing's inputs (text, font, layout, colour, size, ...) changed: the ink is void.
    void Forget();
    BOOL IsUsable() const { return m_state == State::Usable; }

    // Puts the drawing onto the column (x, 0, nWidth, nHeight) of dcBuffer, over what it holds:
    // from the ink when there is one, else through render (taking the ink the second time).
    // crDrawn is the drawing's colour.
    void Put(CDC& dcBuffer, int x, int nWidth, int nHeight, COLORREF crDrawn, const Render& render);

private:
    enum class State { None, Seen, Usable, Refused };

    BOOL Take(CDC& dcBuffer, int x, int nWidth, int nHeight, COLORREF crDrawn, const Render& render);
    // The ink over the top-down pixels of the column (rows nStride pixels apart), in place.
    void Blend(DWORD* pPixels, int nStride) const;

    // One channel of the drawing's colour, with the magic numbers of the divisions its blend makes.
    struct Channel {
        BYTE drawn = 0;
        ULONGLONG ullAboveMagic = 0;  // of 255 - drawn
        ULONGLONG ullBelowMagic = 0;  // of drawn
        BYTE Over(BYTE under, BYTE lo, BYTE hi) const;
    };
    // A pixel the drawing changes, in the column.
    struct InkPixel {
        int x;
        int y;
        BYTE ends[6];  // per channel (blue, green, red): over black, over white
    };

    State m_state = State::None;
    Channel m_channels[3];  // blue, green, red
    std::vector<InkPixel> m_pixels;
};

// A SolidInk tied to the inputs of its drawing (text, layout, colour, size, ...): other inputs
// void it. A drawing that GDI+ blends itself, in a translucent colour or one the owner knows to
// be more than one ink, is made every time.
template <class Inputs>
class KeyedSolidInk {
public:
    BOOL IsUsable() const { return m_ink.IsUsable(); }

    void Put(const Inputs& inputs, CDC& dcBuffer, int x, int nWidth, int nHeight, Gdiplus::Color color,
             bool bDrawnEveryTime, const SolidInk::Render& render)
    {
        // The column too: an image cut to what shows of it keeps its drawing's inputs.
        if (!(inputs == m_inputs) || m_sizeColumn != CSize(nWidth, nHeight)) {
            m_ink.Forget();
            m_inputs = inputs;
            m_sizeColumn = CSize(nWidth, nHeight);
        }
        if (bDrawnEveryTime || color.GetAlpha() != 255) {
            render(dcBuffer, x);
            return;
        }
        m_ink.Put(dcBuffer, x, nWidth, nHeight, RGB(color.GetRed(), color.GetGreen(), color.GetBlue()), render);
    }

private:
    Inputs m_inputs{};
    CSize m_sizeColumn;
    SolidInk m_ink;
};
