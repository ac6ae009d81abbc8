/*
 * Moves a canvas's pixels between GDI and a heap buffer, together with the format needed to build
 * the same bitmap again. CopyFrom does the reading for TakeFrom as well; PutInto builds a new DC
 * and bitmap, while PutBack writes into a bitmap that Fits accepts. Both ways back drop the
 * buffer, even on failure, so one copy serves one return.
 */
#include "DuiParkedPixels.h"

#include <cstring>
#include <new>

namespace {

// A DIB section's header, with the colour masks a BI_BITFIELDS one needs.
struct SectionInfo {
    // The masks must follow the header directly: CreateDIBSection gets this as a BITMAPINFO and
    // looks for them where the colour table would begin.
    BITMAPINFOHEADER header;
    DWORD adwMasks[3];
};

}  // namespace

BOOL CDuiParkedPixels::TakeFrom(vx::MemoryCanvas& canvas)
{
    if (!CopyFrom(canvas)) return FALSE;
    const CSize sizeKept = canvas.size;
    canvas.Release();
    canvas.size = sizeKept;
    return TRUE;
}

BOOL CDuiParkedPixels::CopyFrom(const vx::MemoryCanvas& canvas)
{
    // Pixels held from before go first, so a copy that fails leaves nothing held.
    Release();
    DIBSECTION section = {};
    // The returned byte count tells the kinds apart: a DIB section fills the whole DIBSECTION,
    // another bitmap only the BITMAP at its start, and a missing one gives 0.
    const int nGot = ::GetObjectW(canvas.bitmap.GetSafeHandle(), sizeof(section), &section);
    if (nGot < static_cast<int>(sizeof(BITMAP)) || section.dsBm.bmWidthBytes <= 0 || section.dsBm.bmHeight <= 0)
        return FALSE;
    const BOOL bSection = nGot == static_cast<int>(sizeof(DIBSECTION)) && section.dsBm.bmBits != nullptr;
    // A palette would have to travel with the pixels: such sections are never kept images.
    if (bSection && section.dsBmih.biBitCount < 16) return FALSE;
    // Rows count with their padding: 100 x 50 pixels at 32 bits make 400 * 50 = 20000 bytes.
    const size_t nBytes = static_cast<size_t>(section.dsBm.bmWidthBytes) * static_cast<size_t>(section.dsBm.bmHeight);
    std::unique_ptr<BYTE[]> pBytes(new (std::nothrow) BYTE[nBytes]);
    if (pBytes == nullptr) return FALSE;
    if (bSection) {
        ::GdiFlush();  // what GDI batched lands in the section's memory first
        std::memcpy(pBytes.get(), section.dsBm.bmBits, nBytes);
    } else if (canvas.bitmap.GetBitmapBits(static_cast<DWORD>(nBytes), pBytes.get()) != nBytes) {
        return FALSE;
    }
    m_pBytes = std::move(pBytes);
    m_nBytes = nBytes;
    m_format = section.dsBm;
    // The address belongs to the canvas's bitmap and may not outlive it.
    m_format.bmBits = nullptr;
    m_bSection = bSection;
    m_header = section.dsBmih;
    std::memcpy(m_adwMasks, section.dsBitfields, sizeof(m_adwMasks));
    return TRUE;
}

BOOL CDuiParkedPixels::PutInto(vx::MemoryCanvas& canvas)
{
    const BOOL bMade = m_pBytes != nullptr && MakeBitmap(canvas);
    // MakeBitmap can fail with the DC or bitmap already made; releasing the canvas clears such a
    // half-built state.
    if (!bMade) {
        const CSize sizeKept = canvas.size;
        canvas.Release();
        canvas.size = sizeKept;
    }
    Release();
    return bMade;
}

BOOL CDuiParkedPixels::Fits(const vx::MemoryCanvas& canvas) const
{
    DIBSECTION section = {};
    const int nGot = ::GetObjectW(canvas.bitmap.GetSafeHandle(), sizeof(section), &section);
    // DIB sections are refused on both sides, the held pixels' and the canvas's, so only PutInto
    // brings a section's pixels back.
    return m_pBytes != nullptr && !m_bSection && nGot == static_cast<int>(sizeof(BITMAP)) &&
           section.dsBm.bmWidth == m_format.bmWidth && section.dsBm.bmHeight == m_format.bmHeight &&
           section.dsBm.bmWidthBytes == m_format.bmWidthBytes && section.dsBm.bmPlanes == m_format.bmPlanes &&
           section.dsBm.bmBitsPixel == m_format.bmBitsPixel;
}

BOOL CDuiParkedPixels::PutBack(vx::MemoryCanvas& canvas)
{
    const BOOL bPut = Fits(canvas) && canvas.bitmap.SetBitmapBits(static_cast<DWORD>(m_nBytes), m_pBytes.get()) == m_nBytes;
    Release();
    return bPut;
}

BOOL CDuiParkedPixels::MakeBitmap(vx::MemoryCanvas& canvas)
{
    if (!canvas.dc.CreateCompatibleDC(nullptr)) return FALSE;
    if (m_bSection) {
        // The same header gives the same row width and height, so the new section takes exactly
        // m_nBytes.
        SectionInfo info = {m_header, {m_adwMasks[0], m_adwMasks[1], m_adwMasks[2]}};
        void* pvBits = nullptr;
        if (!canvas.bitmap.CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &pvBits) ||
            pvBits == nullptr)
            return FALSE;
        std::memcpy(pvBits, m_pBytes.get(), m_nBytes);
    } else if (!canvas.bitmap.CreateBitmap(m_format.bmWidth, m_format.bmHeight, m_format.bmPlanes, m_format.bmBitsPixel,
                                           nullptr) ||
               canvas.bitmap.SetBitmapBits(static_cast<DWORD>(m_nBytes), m_pBytes.get()) != m_nBytes) {
        return FALSE;
    }
    // The DC's former bitmap is kept because GDI does not delete a bitmap that is still selected
    // into a DC.
    canvas.hOldBitmap = canvas.dc.SelectObject(canvas.bitmap.GetSafeHandle());
    return canvas.hOldBitmap != nullptr;
}

void CDuiParkedPixels::Release()
{
    // The format fields stay behind, but they are used only while m_pBytes is set.
    m_pBytes.reset();
    m_nBytes = 0;
}
