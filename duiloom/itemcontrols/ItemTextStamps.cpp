#include "ItemTextStamps.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string_view>

#include "ItemDrawSurface.h"

namespace {

size_t Combine(size_t seed, size_t value) { return seed ^ (value + 0x9E3779B97F4A7C15ull + (seed << 6) + (seed >> 2)); }

size_t BitsOf(Gdiplus::REAL f)
{
    UINT32 u = 0;
    static_assert(sizeof(u) == sizeof(f), "a REAL is 32 bits");
    std::memcpy(&u, &f, sizeof(u));
    return u;
}

// What the nWidth pixels of a row hold: nothing, only bytes that show nothing (alpha 0), or ink
// (a non-zero alpha byte); four at a time, as most of a stamp's room is empty and the text's
// first paint waits on the search.
enum class RowState { kEmpty, kTouched, kInked };

RowState StateOfRow(const DWORD* pRow, int nWidth)
{
    __m128i any = _mm_setzero_si128();
    int x = 0;
    for (; x + 4 <= nWidth; x += 4)
        any = _mm_or_si128(any, _mm_loadu_si128(reinterpret_cast<const __m128i*>(pRow + x)));
    DWORD dwAny = 0;
    for (; x < nWidth; ++x) dwAny |= pRow[x];
    alignas(16) DWORD lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), any);
    dwAny |= lanes[0] | lanes[1] | lanes[2] | lanes[3];
    if (dwAny == 0) return RowState::kEmpty;
    return (dwAny >> 24) != 0 ? RowState::kInked : RowState::kTouched;
}

// The smallest rectangle (right and bottom inclusive) holding every inked pixel, right < 0 when
// there is none; and the first and last rows holding any non-zero byte, last < 0 when none.
struct InkBounds {
    int nLeft, nTop, nRight, nBottom;
    int nFirstRow, nLastRow;
};

InkBounds FindInk(const DWORD* pPixels, int nWidth, int nHeight)
{
    InkBounds ink{nWidth, nHeight, -1, -1, nHeight, -1};
    for (int y = 0; y < nHeight; ++y) {
        const DWORD* pRow = pPixels + static_cast<size_t>(y) * nWidth;
        const RowState state = StateOfRow(pRow, nWidth);
        if (state == RowState::kEmpty) continue;
        ink.nFirstRow = std::min(ink.nFirstRow, y);
        ink.nLastRow = y;
        if (state != RowState::kInked) continue;
        ink.nTop = std::min(ink.nTop, y);
        ink.nBottom = y;
        // Only pixels outside the columns found so far can widen the bounds.
        for (int x = 0; x < ink.nLeft; ++x) {
            if ((pRow[x] >> 24) != 0) {
                ink.nLeft = x;
                break;
            }
        }
        for (int x = nWidth - 1; x > ink.nRight; --x) {
            if ((pRow[x] >> 24) != 0) {
                ink.nRight = x;
                break;
            }
        }
    }
    return ink;
}

}  // namespace

bool ItemTextLook::operator==(const ItemTextLook& other) const
{
    return uFontSerial == other.uFontSerial && nAlign == other.nAlign && nLineAlign == other.nLineAlign &&
           nFlags == other.nFlags && nTrimming == other.nTrimming && clr == other.clr && fWidth == other.fWidth &&
           fHeight == other.fHeight;
}

size_t ItemTextStamps::KeyHash::operator()(const Key& key) const noexcept
{
    size_t h = std::hash<std::wstring_view>()(std::wstring_view(key.strText.GetString(), key.strText.GetLength()));
    const ItemTextLook& look = key.look;
    for (size_t value : {static_cast<size_t>(look.uFontSerial), static_cast<size_t>(look.nAlign),
                         static_cast<size_t>(look.nLineAlign), static_cast<size_t>(look.nFlags),
                         static_cast<size_t>(look.nTrimming), static_cast<size_t>(look.clr), BitsOf(look.fWidth),
                         BitsOf(look.fHeight)})
        h = Combine(h, value);
    return h;
}

ItemTextStamps::ItemTextStamps() = default;

ItemTextStamps::~ItemTextStamps() = default;

DWORD* ItemTextStamps::PixelStore::Take(size_t nWords)
{
    if (nWords > kBlockWords) {
        m_large.emplace_back(new DWORD[nWords]);
        return m_large.back().get();
    }
    if (m_nUsed + nWords > kBlockWords && m_nBlock < m_blocks.size()) {
        ++m_nBlock;
        m_nUsed = 0;
    }
    if (m_nBlock == m_blocks.size()) m_blocks.emplace_back(new DWORD[kBlockWords]);
    DWORD* pWords = m_blocks[m_nBlock].get() + m_nUsed;
    m_nUsed += nWords;
    return pWords;
}

void ItemTextStamps::PixelStore::Reset()
{
    m_nBlock = 0;
    m_nUsed = 0;
    m_large.clear();
}

void ItemTextStamps::Clear()
{
    m_mapStamps.clear();
    m_store.Reset();
    m_nWords = 0;
}

BOOL ItemTextStamps::Draw(ItemDrawSurface& surface, const CString& strText, const Gdiplus::Font& font,
                          const Gdiplus::StringFormat& format, const ItemTextLook& look, Gdiplus::REAL fX,
                          Gdiplus::REAL fY)
{
    // Only at whole pixels does a text come out the same wherever its box stands.
    if (fX != std::floor(fX) || fY != std::floor(fY) || !surface.IsReady()) return FALSE;
    if (!(look.fWidth > 0) || !(look.fHeight > 0) || look.fWidth > 4096 || look.fHeight > 4096) return FALSE;
    // Wrapped lines may lie wholly outside any room around the box, where no ink shows that they
    // are there: only single lines are stamped.
    if ((look.nFlags & Gdiplus::StringFormatFlagsNoWrap) == 0) return FALSE;
    Key key{strText, look};
    auto it = m_mapStamps.find(key);
    if (it == m_mapStamps.end()) it = m_mapStamps.emplace(std::move(key), MakeStamp(strText, font, format, look)).first;
    const Stamp& stamp = it->second;
    if (stamp.bDirect) return FALSE;
    const int x = static_cast<int>(fX) + stamp.x;
    const int y = static_cast<int>(fY) + stamp.y;
    if (stamp.pAlphas != nullptr) surface.DrawAlphasOver(x, y, stamp.nWidth, stamp.nHeight, stamp.pAlphas, look.clr);
    if (stamp.pPixels != nullptr) surface.DrawOver(x, y, stamp.nWidth, stamp.nHeight, stamp.pPixels);
    return TRUE;
}

ItemTextStamps::Scratch* ItemTextStamps::ScratchOf(int nWidth, int nHeight)
{
    Scratch& scratch = m_mapScratch[std::make_pair(nWidth, nHeight)];
    if (scratch.pGraphics == nullptr) {
        scratch.pixels.assign(static_cast<size_t>(nWidth) * nHeight, 0);
        scratch.pBitmap = std::make_unique<Gdiplus::Bitmap>(nWidth, nHeight, nWidth * 4, PixelFormat32bppARGB,
                                                            reinterpret_cast<BYTE*>(scratch.pixels.data()));
        if (scratch.pBitmap->GetLastStatus() == Gdiplus::Ok)
            scratch.pGraphics.reset(Gdiplus::Graphics::FromImage(scratch.pBitmap.get()));
        if (scratch.pGraphics == nullptr || scratch.pGraphics->GetLastStatus() != Gdiplus::Ok) {
            m_mapScratch.erase(std::make_pair(nWidth, nHeight));
            return nullptr;
        }
        // Grey levels: on a transparent bitmap ClearType would colour the edges.
        scratch.pGraphics->SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAliasGridFit);
    } else if (scratch.nLastRow >= scratch.nFirstRow) {
        std::fill(scratch.pixels.begin() + static_cast<size_t>(scratch.nFirstRow) * nWidth,
                  scratch.pixels.begin() + static_cast<size_t>(scratch.nLastRow + 1) * nWidth, 0);
    }
    // Whatever the next drawing leaves is not known until it is searched.
    scratch.nFirstRow = 0;
    scratch.nLastRow = nHeight - 1;
    return &scratch;
}

ItemTextStamps::Stamp ItemTextStamps::MakeStamp(const CString& strText, const Gdiplus::Font& font,
                                                const Gdiplus::StringFormat& format, const ItemTextLook& look)
{
    Stamp stamp;
    stamp.bDirect = TRUE;
    // A line taller than its box stands out above and below it by up to its own height.
    const int nMarginY = kMargin + 2 * static_cast<int>(std::ceil(font.GetSize()));
    const int nWidth = static_cast<int>(std::ceil(look.fWidth)) + 2 * kMargin;
    const int nHeight = static_cast<int>(std::ceil(look.fHeight)) + 2 * nMarginY;
    Scratch* pScratch = ScratchOf(nWidth, nHeight);
    if (pScratch == nullptr) return stamp;
    const Gdiplus::SolidBrush brush{Gdiplus::Color(look.clr)};
    const Gdiplus::RectF rcBox(static_cast<Gdiplus::REAL>(kMargin), static_cast<Gdiplus::REAL>(nMarginY), look.fWidth,
                               look.fHeight);
    if (pScratch->pGraphics->DrawString(strText, strText.GetLength(), &font, rcBox, &format, &brush) != Gdiplus::Ok)
        return stamp;
    pScratch->pGraphics->Flush(Gdiplus::FlushIntentionSync);

    // The inked pixels' bounds; ink on the outermost pixels may have gone further.
    const DWORD* pPixels = pScratch->pixels.data();
    const InkBounds ink = FindInk(pPixels, nWidth, nHeight);
    pScratch->nFirstRow = ink.nFirstRow;
    pScratch->nLastRow = ink.nLastRow;
    const int nLeft = ink.nLeft, nTop = ink.nTop, nRight = ink.nRight, nBottom = ink.nBottom;
    if (nRight < 0) {  // nothing inked
        stamp.bDirect = FALSE;
        return stamp;
    }
    if (nLeft == 0 || nTop == 0 || nRight == nWidth - 1 || nBottom == nHeight - 1) return stamp;
    stamp.bDirect = FALSE;
    stamp.x = nLeft - kMargin;
    stamp.y = nTop - nMarginY;
    stamp.nWidth = nRight - nLeft + 1;
    stamp.nHeight = nBottom - nTop + 1;
    Keep(stamp, pPixels, nWidth, nLeft, nTop, look.clr);
    return stamp;
}

DWORD* ItemTextStamps::TakeWords(size_t nWords)
{
    if (m_nWords + nWords > kMaxWords) Clear();
    m_nWords += nWords;
    return m_store.Take(nWords);
}

void ItemTextStamps::Keep(Stamp& stamp, const DWORD* pScratch, int nScratchWidth, int nLeft, int nTop,
                          Gdiplus::ARGB clr)
{
    const DWORD* pFirst = pScratch + static_cast<size_t>(nTop) * nScratchWidth + nLeft;
    // A pixel with alpha 0 is passed over when blended, whatever its other bytes.
    bool bOneColour = true;
    for (int y = 0; y < stamp.nHeight && bOneColour; ++y) {
        const DWORD* pRow = pFirst + static_cast<size_t>(y) * nScratchWidth;
        for (int x = 0; x < stamp.nWidth; ++x) {
            if ((pRow[x] >> 24) != 0 && ((pRow[x] ^ clr) & 0xFFFFFF) != 0) {
                bOneColour = false;
                break;
            }
        }
    }
    const size_t nPixels = static_cast<size_t>(stamp.nWidth) * stamp.nHeight;
    if (bOneColour) {
        BYTE* pAlphas = reinterpret_cast<BYTE*>(TakeWords((nPixels + 3) / 4));
        for (int y = 0; y < stamp.nHeight; ++y) {
            const DWORD* pRow = pFirst + static_cast<size_t>(y) * nScratchWidth;
            BYTE* pTarget = pAlphas + static_cast<size_t>(y) * stamp.nWidth;
            for (int x = 0; x < stamp.nWidth; ++x) pTarget[x] = static_cast<BYTE>(pRow[x] >> 24);
        }
        stamp.pAlphas = pAlphas;
        return;
    }
    DWORD* pPixels = TakeWords(nPixels);
    for (int y = 0; y < stamp.nHeight; ++y) {
        std::memcpy(pPixels + static_cast<size_t>(y) * stamp.nWidth, pFirst + static_cast<size_t>(y) * nScratchWidth,
                    stamp.nWidth * sizeof(DWORD));
    }
    stamp.pPixels = pPixels;
}
