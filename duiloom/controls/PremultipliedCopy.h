// CPremultipliedCopy: a 32-bit ARGB picture premultiplied once into a DIB section, as GDI+
// converts it for every unscaled DrawImage into a DC. Parts of it blended with AlphaBlend give
// the pixels GDI+ would, without converting the whole picture again for each part: a control
// that draws many unscaled parts of one picture (a button's faces, a tiled picture) keeps one.
// Controls that hold the same picture share one copy: a list's thousand row buttons with one
// face would otherwise make a DIB and convert the picture each, on their first paint.
#pragma once

#include <afxwin.h>

#include <gdiplus.h>

#include <memory>

#include "vx/MemoryCanvas.h"

class CPremultipliedCopy {
public:
    // The picture changed: the next Prepare takes the copy again.
    void Release();
    // The copy of the picture, taken from another holder of it or made, unless it is held
    // already. FALSE, and no copy, when it is no 32-bit ARGB bitmap (GDI+ takes other ways for
    // other formats) or the copy cannot be made.
    BOOL Prepare(const std::shared_ptr<Gdiplus::Image>& pImage);
    // Both asked before a control draws anything, so that it never has to draw a part twice.
    // Whether the copy is made and dcTarget is a 32-bit bitmap: another target would not get
    // GDI+'s pixels. Asked once per drawing, not per part.
    BOOL CanBlendInto(CDC& dcTarget) const;
    // Whether rcSource is neither empty nor reaches outside the copy: the system refuses those.
    BOOL Holds(const CRect& rcSource) const;
    // rcSource of the copy onto dcTarget at (x, y), unscaled, over what is there; FALSE when the
    // system refused it (what lands outside the target is left out, which is no refusal). The
    // caller asked CanBlendInto for the target.
    BOOL Blend(CDC& dcTarget, int x, int y, const CRect& rcSource) const;

private:
    std::shared_ptr<const vx::MemoryCanvas> m_pCanvas;  // the premultiplied pixels, top-down; shared
    std::weak_ptr<Gdiplus::Image> m_pSource;  // the picture the copy was made from
};
