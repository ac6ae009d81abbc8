// The pixels of a memory canvas held in heap memory, where they cost no GDI object: taken out of
// a canvas (whose DC and bitmap then go) and put back, byte for byte, into a canvas made anew in
// the format they came from.
#pragma once

#include <afxwin.h>

#include <memory>

#include "vx/MemoryCanvas.h"

class CDuiParkedPixels {
public:
    // Copies the canvas's pixels out and releases its DC and bitmap; its `size` is kept. FALSE,
    // and the canvas left as it was, when the pixels cannot be read or held.
    BOOL TakeFrom(vx::MemoryCanvas& canvas);
    // The same, leaving the canvas's DC and bitmap as they are.
    BOOL CopyFrom(const vx::MemoryCanvas& canvas);
    // Makes the canvas's DC and bitmap anew and copies the pixels back; FALSE when GDI refuses
    // (the canvas then holds no DC or bitmap). The held pixels go either way.
    BOOL PutInto(vx::MemoryCanvas& canvas);
    // The canvas's bitmap is of the very format and size the pixels came from: they can be put
    // back into it as it is.
    BOOL Fits(const vx::MemoryCanvas& canvas) const;
    // Copies the pixels back into such a canvas; the held pixels go either way.
    BOOL PutBack(vx::MemoryCanvas& canvas);
    BOOL IsHeld() const { return m_pBytes != nullptr; }
    void Release();

private:
    BOOL MakeBitmap(vx::MemoryCanvas& canvas);

    std::unique_ptr<BYTE[]> m_pBytes;
    size_t m_nBytes = 0;
    BITMAP m_format = {};
    BOOL m_bSection = FALSE;  // a DIB section, made again from m_header and m_adwMasks
    BITMAPINFOHEADER m_header = {};
    DWORD m_adwMasks[3] = {};
};
