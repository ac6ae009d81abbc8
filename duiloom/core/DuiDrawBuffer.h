// An image a control keeps of itself, or a buffer it draws through for one paint: a memory
// canvas whose pixels are charged to one cache of the process.
//
// Every control keeps an image of its look so that a repaint is a copy. Kept for life as a DC
// and a bitmap each, those images cost the process two GDI objects per control, and a dialog of
// thousands of controls spent most of Windows' 10,000 a process. So the kept images are one
// cache, bounded in bytes and in count (`kDuiMaxDrawBufferBytes`, `kDuiMaxDrawBuffers`: making
// room drops the images shown longest ago on the same thread, whose controls draw them again
// when they next show), and only the images used most recently hold a canvas (a DC and a
// bitmap, at most `kDuiMaxLiveDrawCanvases` of them): the others wait as plain pixels in heap
// memory and are put back into a canvas when their control next asks for it (HasBitmap, or
// making the image anew at the same size).
#pragma once

#include <afxwin.h>

#include <list>

#include "DuiParkedPixels.h"
#include "vx/MemoryCanvas.h"

class CDuiDrawBuffer : public vx::MemoryCanvas {
public:
    // `pbOwnerValid` (not owned): the owner's "my image is current" flag, cleared when the image
    // is dropped to make room. Null: a buffer of one paint, charged but never dropped, and
    // holding its canvas for its whole (short) life.
    explicit CDuiDrawBuffer(BOOL* pbOwnerValid = nullptr) : m_pbOwnerValid(pbOwnerValid) {}
    ~CDuiDrawBuffer();
    CDuiDrawBuffer(const CDuiDrawBuffer&) = delete;
    CDuiDrawBuffer& operator=(const CDuiDrawBuffer&) = delete;

    // As the canvas's, once the pixels are charged; FALSE (and empty) when they cannot be: a
    // buffer larger than the whole bound, or no image of this thread left to drop.
    BOOL Recreate(CDC* pTarget, int nWidth, int nHeight);
    // An image of `sizeImage` (its `size`) of which only `sizeShown`, from its top left, can
    // ever show: the bitmap and the charge are that part alone, and GDI cuts what is drawn past it.
    BOOL RecreateShown(CDC* pTarget, CSize sizeImage, CSize sizeShown);
    void Release();
    // TRUE when the image is in `dc`, ready to be drawn from or into: an image waiting in heap
    // memory is put back into a canvas first. Const as the image stays the same; only where its
    // pixels lie changes.
    BOOL HasBitmap() const;
    // The bitmap's own size: less than `size` where the image was cut to what shows.
    CSize GetHeldSize() const { return m_sizeHeld; }
    BOOL IsCut() const { return m_sizeHeld != size; }
    // The image was just shown: the last of the cache to be dropped or moved out of its canvas.
    void Touch();
    // Holds a canvas (a DC and a bitmap) now, rather than waiting in heap memory.
    BOOL IsLive() const { return vx::MemoryCanvas::HasBitmap(); }

    // While a Pin lives, its buffer's canvas is neither moved out nor dropped: its user holds
    // the DC (a control while it draws).
    class Pin {
    public:
        explicit Pin(CDuiDrawBuffer& buffer) : m_buffer(buffer) { ++m_buffer.m_nPins; }
        ~Pin() { --m_buffer.m_nPins; }
        Pin(const Pin&) = delete;
        Pin& operator=(const Pin&) = delete;

    private:
        CDuiDrawBuffer& m_buffer;
    };

    // What the cache holds now, over every thread.
    static ULONGLONG GetKeptBytes();
    static int GetKeptCount();
    // Kept images that hold a canvas now.
    static int GetLiveCount();
    // GDI objects the process holds: Wine answers GetGuiResources with 0, and there a live GDI
    // handle is a small number that GetObjectType knows.
    static int CountProcessGdiObjects();

private:
    struct Ledger;
    BOOL Charge(ULONGLONG ullBytes);
    void DropCharge();
    // Takes a place among the canvases, moving the least recently used ones of this thread out
    // to heap memory while the set is full.
    // `pFitting`: pixels waiting to come back; a canvas moved out whose bitmap fits them is
    // handed over to this buffer, its DC's state set as a new DC has it.
    void JoinLiveSet(const CDuiParkedPixels* pFitting = nullptr);
    void LeaveLiveSet();
    void MarkUsed();
    void Unpark();
    // With the ledger held: moves this canvas's pixels to heap memory, or drops the image when
    // they cannot be held there.
    void ParkLocked(Ledger& ledger);
    void TakeCanvasOf(CDuiDrawBuffer& other);
    static void ResetDcState(HDC hDC);
    void DropLocked(Ledger& ledger);
    BOOL IsMovable(DWORD dwThreadId) const;

    BOOL* m_pbOwnerValid;  // not owned
    CSize m_sizeHeld;  // 0, 0 while no image is held
    ULONGLONG m_ullCharged = 0;  // 0 while nothing is charged
    DWORD m_dwThreadId = 0;
    std::list<CDuiDrawBuffer*>::iterator m_itKept;  // its place in the ledger while charged
    bool m_bInLiveSet = false;
    std::list<CDuiDrawBuffer*>::iterator m_itLive;  // its place among the canvases while in the set
    int m_nPins = 0;
    CDuiParkedPixels m_parked;  // the image while it holds no canvas
};
