// The looks a control takes with its state (normal, hover, pressed, the frames of a fade or an
// animation) kept side by side in its one image, each only as far as it can show.
//
// A strip of whole looks costs its width times the number of looks: a button of 20000 x 2000
// would ask for gigabytes and get no image at all. What shows of a look is at most what lies on
// the window, from the control's top left, so each slot holds that part and the strip is the
// shown part times the number of looks. Drawing code places a look at `Left(nSlot)` with the
// control's whole size and lets `Clip` keep it to its slot.
#pragma once

#include <afxwin.h>

#include <gdiplus.h>

class CDuiSlotStrip {
public:
    // `nSlots` looks of `sizeWhole` each, of which `sizeKept` (from the top left) can show.
    CDuiSlotStrip(int nSlots, CSize sizeWhole, CSize sizeKept);

    int Slots() const { return m_nSlots; }
    // Where slot nSlot starts in the strip.
    int Left(int nSlot) const { return nSlot * m_sizeKept.cx; }
    const CSize& Whole() const { return m_sizeWhole; }
    const CSize& Kept() const { return m_sizeKept; }
    // The strip's image: every slot's kept part side by side.
    CSize ImageSize() const;
    bool IsCut() const { return m_sizeKept != m_sizeWhole; }
    // Graphics draws into slot nSlot alone: a look drawn at its whole size would spill over
    // the next slots of a cut strip. A strip that is not cut needs no clip.
    void Clip(Gdiplus::Graphics& graphics, int nSlot) const;

private:
    int m_nSlots;
    CSize m_sizeWhole;
    CSize m_sizeKept;
};
