/*
 * Builds tables of what a constant-opacity AlphaBlend makes of each byte value when one side is a
 * solid colour, and applies them to pixels without further GDI calls. OfWash, OfBlendOverFill and
 * OfWashRamp all end in OfConstantBlend, which blends one row of 256 test pixels and has Take turn
 * the result into a table. Take then looks for a linear rule through TryLinear, and Map prefers
 * that rule over the table. Results stay in static caches behind mutexes, so callers get pointers
 * they must not delete.
 */
#include "DuiPixelMap.h"

#include <emmintrin.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

#include "vx/MemoryCanvas.h"

namespace {

// The division by 255 of the SIMD loop: exact for the sums a blend makes (below 65,280).
constexpr DWORD Div255(DWORD x) { return (x + 1 + (x >> 8)) >> 8; }

constexpr int kValues = 256;

}  // namespace

void CDuiPixelMap::TryLinear(const std::array<DWORD, 4>& dwFactor, const std::array<DWORD, 4>& dwAddend)
{
    // Cleared first, so that a refused rule leaves Map on the table.
    m_bLinear = FALSE;
    for (int c = 0; c < 4; ++c) {
        // Sums and the division's carry stay within 16 bits.
        if (dwFactor[c] > 255 || dwFactor[c] * 255 + dwAddend[c] + 256 > 0xFFFF) return;
        for (DWORD v = 0; v < kValues; ++v) {
            // Table entries are already shifted into their channel's place, so the rule's result
            // is shifted before comparing. One differing entry refuses the rule for all four
            // channels.
            if (Div255(v * dwFactor[c] + dwAddend[c]) << (8 * c) != table[c][v]) return;
        }
    }
    for (int c = 0; c < 4; ++c) {
        m_factor[c] = static_cast<WORD>(dwFactor[c]);
        m_addend[c] = static_cast<WORD>(dwAddend[c]);
    }
    m_bLinear = TRUE;
}

void CDuiPixelMap::Map(DWORD* pPixels, int nCount) const
{
    int i = 0;
    if (m_bLinear) {
        // The words repeat in the order blue, green, red, alpha because each half of a load,
        // widened to 16 bits, holds two pixels.
        const __m128i factor = _mm_setr_epi16(m_factor[0], m_factor[1], m_factor[2], m_factor[3], m_factor[0],
                                              m_factor[1], m_factor[2], m_factor[3]);
        const __m128i addend = _mm_setr_epi16(m_addend[0], m_addend[1], m_addend[2], m_addend[3], m_addend[0],
                                              m_addend[1], m_addend[2], m_addend[3]);
        const __m128i zero = _mm_setzero_si128();
        const __m128i one = _mm_set1_epi16(1);
        auto half = [&](__m128i words) {
            // The low 16 bits of the product are the whole product, since TryLinear refused larger
            // sums. The next line is Div255 on eight words at once.
            const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(words, factor), addend);
            return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(sum, one), _mm_srli_epi16(sum, 8)), 8);
        };
        for (; i + 4 <= nCount; i += 4) {
            const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pPixels + i));
            const __m128i low = half(_mm_unpacklo_epi8(pixels, zero));
            const __m128i high = half(_mm_unpackhi_epi8(pixels, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(pPixels + i), _mm_packus_epi16(low, high));
        }
    }
    // Takes the last one to three pixels after the SSE2 loop, or the whole run when no linear rule
    // holds.
    for (; i < nCount; ++i) {
        const DWORD dw = pPixels[i];
        pPixels[i] = table[0][dw & 0xFF] | table[1][(dw >> 8) & 0xFF] | table[2][(dw >> 16) & 0xFF] | table[3][dw >> 24];
    }
}

const CDuiPixelMap* CDuiPixelMap::OfWash(CDC& dcLike, COLORREF crWash, BYTE alpha)
{
    return OfConstantBlend(dcLike, Side::Destination, crWash, alpha);
}

const CDuiPixelMap* CDuiPixelMap::OfBlendOverFill(CDC& dcLike, COLORREF crFill, BYTE alpha)
{
    return OfConstantBlend(dcLike, Side::Source, crFill, alpha);
}

const std::vector<const CDuiPixelMap*>* CDuiPixelMap::OfWashRamp(CDC& dcLike, COLORREF crWash,
                                                                 const std::vector<BYTE>& alphas)
{
    // An area's rows each have an opacity of their own: one lookup for all of them.
    static std::mutex s_lock;
    // Entries are never erased and map nodes do not move, so a pointer to a kept vector stays
    // valid. An empty vector records a ramp that could not be made.
    static std::map<std::tuple<BOOL, COLORREF, std::vector<BYTE>>, std::vector<const CDuiPixelMap*>> s_ramps;
    BOOL bSection = FALSE;
    if (!IsBitmap32(dcLike, bSection)) return nullptr;
    {
        // The lock is released before the maps are made. Two threads may then build the same ramp,
        // and emplace keeps the first one stored.
        const std::lock_guard<std::mutex> hold(s_lock);
        const auto it = s_ramps.find(std::make_tuple(bSection, crWash, alphas));
        if (it != s_ramps.end()) return it->second.empty() ? nullptr : &it->second;
    }
    std::vector<const CDuiPixelMap*> maps;
    for (BYTE alpha : alphas) {
        maps.push_back(OfWash(dcLike, crWash, alpha));
        if (maps.back() == nullptr) {
            maps.clear();
            break;
        }
    }
    const std::lock_guard<std::mutex> hold(s_lock);
    const auto& kept = s_ramps.emplace(std::make_tuple(bSection, crWash, alphas), std::move(maps)).first->second;
    return kept.empty() ? nullptr : &kept;
}

BOOL CDuiPixelMap::IsBitmap32(CDC& dc, BOOL& bSection)
{
    BITMAP info = {};
    const HDC hDC = dc.GetSafeHdc();
    if (hDC == nullptr || ::GetObjectW(::GetCurrentObject(hDC, OBJ_BITMAP), sizeof(info), &info) != sizeof(info) ||
        info.bmBitsPixel != 32)
        return FALSE;
    // GetObject fills bmBits only for a DIB section; for a device bitmap it is null.
    bSection = info.bmBits != nullptr;
    return TRUE;
}

const CDuiPixelMap* CDuiPixelMap::OfConstantBlend(CDC& dcLike, Side varying, COLORREF crSolid, BYTE alpha)
{
    // Never emptied: a skin has few colours and opacities. A failure is kept too, so that it
    // is not tried again at every paint. A DIB section and a device bitmap are asked apart.
    static std::mutex s_lock;
    static std::map<std::tuple<BOOL, Side, COLORREF, BYTE>, std::unique_ptr<CDuiPixelMap>> s_maps;
    BOOL bSection = FALSE;
    if (!IsBitmap32(dcLike, bSection)) return nullptr;
    const std::lock_guard<std::mutex> hold(s_lock);
    const auto key = std::make_tuple(bSection, varying, crSolid, alpha);
    const auto it = s_maps.find(key);
    if (it != s_maps.end()) return it->second.get();
    // The entry exists, holding null, before anything can fail, so each early return below leaves
    // the failure recorded under this key.
    std::unique_ptr<CDuiPixelMap>& pMap = s_maps[key];

    // The values 0..255 in every channel, and the solid colour, each in a bitmap like the
    // target's; the pixels are read and written through a 32-bit DIB section.
    vx::MemoryCanvas values;
    vx::MemoryCanvas solid;
    vx::MemoryCanvas pixels;
    if (!values.Recreate(&dcLike, kValues, 1) || !solid.Recreate(&dcLike, kValues, 1) ||
        !pixels.RecreateArgb(&dcLike, kValues, 1))
        return nullptr;
    auto read = [&pixels](vx::MemoryCanvas& from) {
        // The filler overwrites the ramp left in the buffer. Without it, a copy that did nothing
        // would look like a perfect one in the check of the values.
        std::fill_n(pixels.pBits, kValues, 0xA5A5A5A5u);
        pixels.dc.BitBlt(0, 0, kValues, 1, &from.dc, 0, 0, SRCCOPY);
        ::GdiFlush();
        return pixels.pBits;
    };
    for (DWORD i = 0; i < kValues; ++i) pixels.pBits[i] = i * 0x01010101u;
    values.dc.BitBlt(0, 0, kValues, 1, &pixels.dc, 0, 0, SRCCOPY);
    const DWORD* pRead = read(values);
    // A bitmap that drops or alters any byte, alpha included, is refused here, as a table made
    // through it would not match the target.
    for (DWORD i = 0; i < kValues; ++i) {
        if (pRead[i] != i * 0x01010101u) return nullptr;
    }
    solid.dc.FillSolidRect(0, 0, kValues, 1, crSolid);
    // Copied out at once, because the next read overwrites the same buffer.
    const DWORD dwSolid = read(solid)[0];

    vx::MemoryCanvas& blended = varying == Side::Destination ? values : solid;
    // At opacity 0 the blend is skipped and the destination stands: the plain values when the
    // destination varies, which gives an identity map, or the solid colour in every entry when the
    // source varies.
    if (alpha != 0) {
        const vx::MemoryCanvas& source = varying == Side::Destination ? solid : values;
        const BLENDFUNCTION blend = {AC_SRC_OVER, 0, alpha, 0};
        if (!::AlphaBlend(blended.dc.GetSafeHdc(), 0, 0, kValues, 1, source.dc.GetSafeHdc(), 0, 0, kValues, 1, blend))
            return nullptr;
    }
    pMap = std::make_unique<CDuiPixelMap>();
    // Viewed as bytes, a pixel lies blue, green, red, alpha, which matches the channel order of
    // the table.
    pMap->Take(reinterpret_cast<const BYTE*>(read(blended)), reinterpret_cast<const BYTE*>(&dwSolid), varying, alpha);
    return pMap.get();
}

void CDuiPixelMap::Take(const BYTE* pBlended, const BYTE* pSolid, Side varying, BYTE alpha)
{
    m_bIdentity = TRUE;
    for (int v = 0; v < kValues; ++v) {
        for (int c = 0; c < 4; ++c) {
            table[c][v] = static_cast<DWORD>(pBlended[4 * v + c]) << (8 * c);
            if (pBlended[4 * v + c] != v) m_bIdentity = FALSE;
        }
    }
    // The blend of each channel, rounded or not: the varying value weighs its side's share.
    const DWORD dwVarying = varying == Side::Destination ? 255u - alpha : alpha;
    const DWORD dwSolidShare = 255u - dwVarying;
    // Tries rounding to nearest first, then truncation. With shares 191 and 64, value 101 and
    // solid byte 200, the sum is 32,091: adding 127 gives 126, adding 0 gives 125. If neither fits
    // every entry, the table alone is used.
    for (DWORD dwRounding : {127u, 0u}) {
        std::array<DWORD, 4> factor = {};
        std::array<DWORD, 4> addend = {};
        for (int c = 0; c < 4; ++c) {
            factor[c] = dwVarying;
            addend[c] = pSolid[c] * dwSolidShare + dwRounding;
        }
        TryLinear(factor, addend);
        if (m_bLinear) return;
    }
}
