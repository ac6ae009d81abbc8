// An image a control keeps of itself, or a buffer it draws through for one paint: a memory
// canvas whose pixels and GDI objects are charged to one cache of the process.
//
// Every control keeps an image of its look so that a repaint is a copy. Kept for life, those
// images cost the process two GDI objects each and their whole pixels however little of them
// shows; a skin of thousands of controls, or of a few huge ones, would spend the process's
// object quota and gigabytes. So the kept images are one cache, bounded in bytes and in count
// (`kDuiMaxDrawBufferBytes`, `kDuiMaxDrawBuffers`): making room drops the images drawn longest
// ago on the same thread, whose controls draw them again when they next show.
#pragma once

#include <afxwin.h>

#include <list>

#include "vx/MemoryCanvas.h"

class CDuiDrawBuffer : public vx::MemoryCanvas {
public:
    // `pbOwnerValid` (not owned): the owner's "my image is current" flag, cleared when the image
    // is dropped to make room. Null: a buffer of one paint, charged but never dropped.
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
    // The bitmap's own size: less than `size` where the image was cut to what shows.
    CSize GetHeldSize() const { return m_sizeHeld; }
    BOOL IsCut() const { return m_sizeHeld != size; }
    // The image was just shown: the last of the cache to be dropped.
    void Touch();

    // What the cache holds now, over every thread.
    static ULONGLONG GetKeptBytes();
    static int GetKeptCount();
    // GDI objects the process holds: Wine answers GetGuiResources with 0, and there a live GDI
    // handle is a small number that GetObjectType knows.
    static int CountProcessGdiObjects();

private:
    struct Ledger;
    BOOL Charge(ULONGLONG ullBytes);
    void DropCharge();

    BOOL* m_pbOwnerValid;  // not owned
    CSize m_sizeHeld;  // 0, 0 while no bitmap exists
    ULONGLONG m_ullCharged = 0;  // 0 while nothing is charged
    DWORD m_dwThreadId = 0;
    std::list<CDuiDrawBuffer*>::iterator m_itKept;  // its place in the ledger while charged
};
