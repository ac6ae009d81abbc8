// A memory DC with a bitmap of `size` selected into it: a control's draw buffer, a window's paint
// buffer or background cache. It owns both and, when released, puts back what the bitmap
// replaced before deleting.
#pragma once

#include <afxwin.h>

#include <optional>

namespace vx {

struct MemoryCanvas {
    MemoryCanvas() = default;
    ~MemoryCanvas() { Release(); }
    MemoryCanvas(const MemoryCanvas&) = delete;
    MemoryCanvas& operator=(const MemoryCanvas&) = delete;

    // A new bitmap of the size, compatible with pTarget (null: the screen). On failure the
    // canvas is left empty with size 0, 0, so the next call tries again.
    BOOL Recreate(CDC* pTarget, int nWidth, int nHeight)
    {
        Release();
        if (nWidth <= 0 || nHeight <= 0) return FALSE;
        // A bitmap compatible with a memory DC would be monochrome: without a target, the
        // screen is the target.
        std::optional<CClientDC> screen;
        if (pTarget == nullptr || pTarget->GetSafeHdc() == nullptr) {
            screen.emplace(nullptr);
            pTarget = &*screen;
        }
        if (!dc.CreateCompatibleDC(pTarget) || !bitmap.CreateCompatibleBitmap(pTarget, nWidth, nHeight)) {
            Release();
            return FALSE;
        }
        hOldBitmap = dc.SelectObject(bitmap.GetSafeHandle());
        size = CSize(nWidth, nHeight);
        return TRUE;
    }

    // A new top-down 32-bit bitmap whose pixels pBits reaches (a layered window's buffer); empty
    // on failure, as Recreate.
    BOOL RecreateArgb(CDC* pTarget, int nWidth, int nHeight)
    {
        Release();
        if (nWidth <= 0 || nHeight <= 0) return FALSE;
        void* pvBits = nullptr;
        if (!dc.CreateCompatibleDC(pTarget) || !bitmap.CreateDIBSection32(nWidth, nHeight, &pvBits) ||
            pvBits == nullptr) {
            Release();
            return FALSE;
        }
        hOldBitmap = dc.SelectObject(bitmap.GetSafeHandle());
        size = CSize(nWidth, nHeight);
        pBits = static_cast<DWORD*>(pvBits);
        return TRUE;
    }

    void Release()
    {
        if (dc.GetSafeHdc() != nullptr && hOldBitmap != nullptr) dc.SelectObject(hOldBitmap);
        hOldBitmap = nullptr;
        dc.DeleteDC();
        bitmap.DeleteObject();
        size = CSize(0, 0);
        pBits = nullptr;
    }

    BOOL HasBitmap() const { return bitmap.GetSafeHandle() != nullptr; }

    CSize size;  // 0, 0 while no bitmap exists
    CBitmap bitmap;  // owned
    CDC dc;  // owned memory DC
    HGDIOBJ hOldBitmap = nullptr;  // what the bitmap replaced in dc
    DWORD* pBits = nullptr;  // the pixels of a RecreateArgb bitmap; null for a compatible one
};

}  // namespace vx
