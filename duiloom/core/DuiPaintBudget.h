// What one paint of a window may spend drawing images again before it leaves the rest to the
// next paints, and where those paints go on.
//
// Images are kept, so a paint costs little once every control has drawn itself; but the first
// paint lays out every shown title and fills every image, and a skin of thousands of long titles
// or window-sized controls took half a minute before its window showed at all. A window's paint
// opens a budget; once the characters laid out in it pass `kDuiMaxPaintLaidOutChars`, or the
// pixels drawn again pass `kDuiMaxPaintRebuiltPixels` (each picture GDI+ drew counted by what it
// cost, not by its size: a few pixels can be dear ones), the first control whose image must be
// drawn again stops the paint there, and the window asks for another paint of the same area.
// Controls are counted in the order they are drawn; the next paint skips those already drawn
// and goes on from the one that stopped, over the picture already composed, so every paint
// draws at least one control more and the picture ends as one whole paint would have made it.
// Kept images may be dropped meanwhile (the pixel bound cannot hold them all): starting over
// would draw them again and never get past them.
#pragma once

#include <afxwin.h>

class CDuiPaintBudget {
public:
    // Opens the budget of one window paint on this thread, drawing into hdcWindow and going on
    // from the control counted nResumeAt (0: from the bottom); the previous budget (a paint
    // inside a paint) comes back when this closes. Outside any, every control draws.
    CDuiPaintBudget(HDC hdcWindow, int nResumeAt);
    ~CDuiPaintBudget();
    CDuiPaintBudget(const CDuiPaintBudget&) = delete;
    CDuiPaintBudget& operator=(const CDuiPaintBudget&) = delete;

    // What a control about to draw into pDC does.
    enum Step {
        STEP_DRAW,  // draws its image and its children
        STEP_SKIP,  // an earlier paint drew its image: only its children may draw
        STEP_STOP,  // this paint has stopped: it and its children wait for the next
    };
    // bRebuild: its image must be drawn again. Controls drawn into a buffer of their own (a
    // scrolled panel's, a sliding tab's) are neither counted nor stop a paint: the paint goes on
    // from one drawn into the window.
    static Step Enter(const CDC* pDC, BOOL bRebuild);
    // Pixels of an image just drawn again; how many were, in every paint of the process.
    static void ChargePixels(long long llPixels);
    static long long GetPixelsRebuiltEver();
    // A picture GDI+ just drew: the pixels it landed on, the source pixels it read, whether it
    // scaled them. Its cost counts against the pixel share (DuiLimits.h); the costs of every
    // picture drawn in the process add up to GetPictureCostEver.
    static void ChargePictureDraw(long long llLandedPixels, long long llSourcePixels, BOOL bScaled);
    static long long GetPictureCostEver();

    // Where the next paint goes on: the control that stopped this one; 0 when it was not cut.
    int GetStoppedAt() const { return m_nStoppedAt; }
    // How many controls this paint left; characters laid out and pixels drawn again in it.
    int GetLeftCount() const { return m_nLeft; }
    long long GetCharsLaidOut() const;
    long long GetPixelsRebuilt() const { return m_llPixels; }  // pictures' costs included

private:
    BOOL IsSpent() const;
    static long long PictureDrawCost(long long llLandedPixels, long long llSourcePixels, BOOL bScaled);

    CDuiPaintBudget* m_pOuter;  // not owned
    HDC m_hdcWindow;
    long long m_llCharsAtStart;
    long long m_llPixels = 0;
    int m_nResumeAt;
    int m_nNext = 0;  // the count of the next control drawn into the window
    int m_nStoppedAt = 0;
    int m_nLeft = 0;
};
