#include "ZipCrc32.h"

#include <zlib.h>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <smmintrin.h>
#include <wmmintrin.h>
#define ZIP_CRC_FOLDING 1
#endif

namespace {

#ifdef ZIP_CRC_FOLDING

// Constants of the bit-reflected CRC-32 polynomial (0x04C11DB7): powers of x modulo it for
// folding 64 bytes ahead, 16 bytes ahead and 64 bits down, then the polynomial and its
// quotient for the final Barrett reduction.
alignas(16) const unsigned long long kFold4[2] = {0x0154442bd4ULL, 0x01c6e41596ULL};
alignas(16) const unsigned long long kFold1[2] = {0x01751997d0ULL, 0x00ccaa009eULL};
alignas(16) const unsigned long long kFold64[2] = {0x0163cd6124ULL, 0};
alignas(16) const unsigned long long kBarrett[2] = {0x01db710641ULL, 0x01f7011641ULL};

// One 128-bit lane carried ahead by the distance the constants stand for, with the next data.
__attribute__((target("pclmul,sse4.1"), always_inline)) inline __m128i Fold(__m128i x, __m128i next, __m128i k)
{
    const __m128i low = _mm_clmulepi64_si128(x, k, 0x00);
    const __m128i high = _mm_clmulepi64_si128(x, k, 0x11);
    return _mm_xor_si128(_mm_xor_si128(low, high), next);
}

// The CRC register (not inverted) after `size` bytes, a multiple of 16 and at least 64.
__attribute__((target("pclmul,sse4.1"))) unsigned FoldBlocks(const BYTE* p, size_t size, unsigned crc)
{
    __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i x2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    __m128i x3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
    __m128i x4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48));
    x1 = _mm_xor_si128(x1, _mm_cvtsi32_si128(static_cast<int>(crc)));
    p += 64;
    size -= 64;

    // Four lanes of 16 bytes fold 64 bytes ahead at a time.
    __m128i k = _mm_load_si128(reinterpret_cast<const __m128i*>(kFold4));
    while (size >= 64) {
        x1 = Fold(x1, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), k);
        x2 = Fold(x2, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)), k);
        x3 = Fold(x3, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32)), k);
        x4 = Fold(x4, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48)), k);
        p += 64;
        size -= 64;
    }

    // The four lanes into one, then 16 bytes at a time.
    k = _mm_load_si128(reinterpret_cast<const __m128i*>(kFold1));
    x1 = Fold(x1, x2, k);
    x1 = Fold(x1, x3, k);
    x1 = Fold(x1, x4, k);
    while (size >= 16) {
        x1 = Fold(x1, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), k);
        p += 16;
        size -= 16;
    }

    // 128 bits to 64, then the Barrett reduction to 32.
    const __m128i mask32 = _mm_setr_epi32(~0, 0, ~0, 0);
    __m128i x = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(x1, k, 0x10));
    k = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kFold64));
    x = _mm_xor_si128(_mm_srli_si128(x, 4), _mm_clmulepi64_si128(_mm_and_si128(x, mask32), k, 0x00));
    k = _mm_load_si128(reinterpret_cast<const __m128i*>(kBarrett));
    __m128i t = _mm_and_si128(_mm_clmulepi64_si128(_mm_and_si128(x, mask32), k, 0x10), mask32);
    t = _mm_clmulepi64_si128(t, k, 0x00);
    return static_cast<unsigned>(_mm_extract_epi32(_mm_xor_si128(x, t), 1));
}

bool CanFold()
{
    static const bool s_bCanFold = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    }();
    return s_bCanFold;
}

#endif

}  // namespace

DWORD ZipCrc32(DWORD crc, const BYTE* data, size_t size)
{
#ifdef ZIP_CRC_FOLDING
    if (size >= 64 && CanFold()) {
        const size_t folded = size & ~static_cast<size_t>(15);
        crc = ~FoldBlocks(data, folded, ~crc);
        data += folded;
        size -= folded;
    }
#endif
    // zlib takes at most a uInt at a time.
    while (size > 0) {
        const uInt chunk = size > 0x40000000 ? 0x40000000 : static_cast<uInt>(size);
        crc = static_cast<DWORD>(crc32(crc, data, chunk));
        data += chunk;
        size -= chunk;
    }
    return crc;
}
