// CDuiPixelScratch: the top-down 32-bit pixels of a rectangle of a DC, through a DIB section
// that only grows, so that code can work on the pixels of any bitmap (a control's kept image,
// a window's paint buffer) and put them back. Making a DIB section for each use costs more under
// Wine than the work on its pixels: `Shared` is one for the paints of the UI thread.
#pragma once

#include <afxwin.h>

#include <vector>

#include "vx/MemoryCanvas.h"

class CDuiPixelScratch {
public:
    // The one of the UI thread's paints.
    static CDuiPixelScratch& Shared();
    // dc is a memory DC whose 32-bit bitmap holds the whole rectangle (in dc's logical
    // coordinates): its pixels are read and written as they are, and a GDI call that reads the
    // rectangle from it does not fail for reaching outside.
    static BOOL Holds(CDC& dc, const CRect& rc);

    // Copies nWidth x nHeight of dc from (x, y) into the scratch's top left; FALSE when the
    // scratch cannot grow to that size.
    BOOL Read(CDC& dc, int x, int y, int nWidth, int nHeight);
    // Copies what was read (as changed since) to dc at (x, y).
    void Write(CDC& dc, int x, int y);
    DWORD* Row(int y) { return m_canvas.pBits + static_cast<size_t>(y) * m_canvas.size.cx; }
    int Stride() const { return m_canvas.size.cx; }
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    // What was read, rows back to back.
    std::vector<DWORD> Copy() const;

private:
    vx::MemoryCanvas m_canvas;
    int m_nWidth = 0;
    int m_nHeight = 0;
};
