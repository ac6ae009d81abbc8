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

InkBounds FindInk(const DWORD* pPixels, int nWidth, int nHeight, int nStride)
{
    InkBounds ink{nWidth, nHeight, -1, -1, nHeight, -1};
    for (int y = 0; y < nHeight; ++y) {
        const DWORD* pRow = pPixels + static_cast<size_t>(y) * nStride;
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

InkBounds FindInk(const DWORD* pPixels, int nWidth, int nHeight) { return FindInk(pPixels, nWidth, nHeight, nWidth); }

// Whether any pixel of column x, over the nHeight rows, is inked.
bool ColumnInked(const DWORD* pPixels, int nStride, int nHeight, int x)
{
    for (int y = 0; y < nHeight; ++y) {
        if ((pPixels[static_cast<size_t>(y) * nStride + x] >> 24) != 0) return true;
    }
    return false;
}

// Texts a row of one line holds: one line each, and no character whose width GDI may tell
// otherwise than GDI+ lays it out (controls, tabs, halves of surrogate pairs).
bool FitsInRow(const CString& strText)
{
    for (int i = 0; i < strText.GetLength(); ++i) {
        const wchar_t ch = strText[i];
        if (ch < 0x20 || (ch >= 0x7F && ch < 0xA0) || (ch >= 0xD800 && ch < 0xE000) || ch == 0x2028 || ch == 0x2029)
            return false;
    }
    return !strText.IsEmpty();
}

// The top row of the line whose top GDI+ puts at about dTop, when it holds the mark inking rows
// nMarkTop.. of it, nMarkHeight of them, and no ink follows; else -1. A line too wide for its box
// may end the layout there, and then the mark is missing.
int FindMarkLine(const std::vector<RowState>& rows, double dTop, int nMarkTop, int nMarkHeight)
{
    const int nHeight = static_cast<int>(rows.size());
    int nFound = -1;
    for (const int nLineTop : {static_cast<int>(std::floor(dTop)), static_cast<int>(std::ceil(dTop))}) {
        if (nLineTop == nFound) continue;
        const int nFirst = nLineTop + nMarkTop;
        const int nEnd = nFirst + nMarkHeight;
        if (nFirst < 1 || nEnd > nHeight) continue;
        bool bMark = rows[nFirst - 1] != RowState::kInked;
        for (int y = nFirst; y < nHeight && bMark; ++y) bMark = (rows[y] == RowState::kInked) == (y < nEnd);
        if (!bMark) continue;
        if (nFound >= 0) return -1;  // both: cannot tell
        nFound = nLineTop;
    }
    return nFound;
}

// Texts of more than one line cannot be put in a batch of lines.
bool HasLineBreak(const CString& strText)
{
    for (int i = 0; i < strText.GetLength(); ++i) {
        const wchar_t ch = strText[i];
        if (ch == L'\n' || ch == L'\r' || ch == L'\v' || ch == L'\f' || ch == 0x85 || ch == 0x2028 || ch == 0x2029)
            return true;
    }
    return false;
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

void ItemTextStamps::PagesFree::operator()(DWORD* pWords) const { ::VirtualFree(pWords, 0, MEM_RELEASE); }

ItemTextStamps::Pages ItemTextStamps::TakePages(size_t nWords)
{
    return Pages(
        static_cast<DWORD*>(::VirtualAlloc(nullptr, nWords * sizeof(DWORD), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)));
}

ItemTextStamps::ItemTextStamps() = default;

ItemTextStamps::~ItemTextStamps() = default;

DWORD* ItemTextStamps::PixelStore::Take(size_t nWords)
{
    if (nWords > kBlockWords) {
        Pages pWords = TakePages(nWords);
        if (pWords == nullptr) return nullptr;
        m_large.push_back(std::move(pWords));
        return m_large.back().get();
    }
    if (m_nUsed + nWords > kBlockWords && m_nBlock < m_blocks.size()) {
        ++m_nBlock;
        m_nUsed = 0;
    }
    if (m_nBlock == m_blocks.size()) {
        if (m_blocks.size() == kMaxBlocks) return nullptr;
        Pages pBlock = TakePages(kBlockWords);
        if (pBlock == nullptr) return nullptr;
        m_blocks.push_back(std::move(pBlock));
    }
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

void ItemTextStamps::PixelStore::Release()
{
    Reset();
    m_blocks.clear();
    m_blocks.shrink_to_fit();
}

BOOL ItemTextStamps::Holds(const CString& strText, const ItemTextLook& look) const
{
    return m_mapStamps.find(Key{strText, look}) != m_mapStamps.end();
}

void ItemTextStamps::Forget()
{
    m_mapStamps.clear();
    m_store.Reset();
    m_nWords = 0;
}

void ItemTextStamps::Clear()
{
    Forget();
    // An emptied table keeps its buckets.
    std::unordered_map<Key, Stamp, KeyHash>().swap(m_mapStamps);
    m_store.Release();
    m_mapScratch.clear();
    m_nScratchWords = 0;
    m_mapFontLines.clear();
    m_mapFontRows.clear();
}

void ItemTextStamps::Remember(const CString& strText, const ItemTextLook& look, const Stamp& stamp)
{
    // The text, its string's header and the entry's node and bucket, roughly.
    m_nWords += (static_cast<size_t>(strText.GetLength()) * sizeof(wchar_t) + 160) / sizeof(DWORD);
    m_mapStamps.emplace(Key{strText, look}, stamp);
}

BOOL ItemTextStamps::Draw(ItemDrawSurface& surface, const CString& strText, const Gdiplus::Font& font,
                          const Gdiplus::StringFormat& format, const ItemTextLook& look, Gdiplus::REAL fX,
                          Gdiplus::REAL fY)
{
    // Only at whole pixels does a text come out the same wherever its box stands.
    if (fX != std::floor(fX) || fY != std::floor(fY) || !surface.IsReady() || !Stampable(look) ||
        strText.GetLength() > kMaxTextLength)
        return FALSE;
    Key key{strText, look};
    auto it = m_mapStamps.find(key);
    if (it == m_mapStamps.end()) {
        // Its entry first: room made for it lets earlier stamps go, and with them their pixels.
        if (m_nWords > kMaxWords) Forget();
        Remember(strText, look, MakeStamp(strText, font, format, look));
        it = m_mapStamps.find(key);
    }
    const Stamp& stamp = it->second;
    if (stamp.bDirect) return FALSE;
    const int x = static_cast<int>(fX) + stamp.x;
    const int y = static_cast<int>(fY) + stamp.y;
    if (stamp.pAlphas != nullptr) surface.DrawAlphasOver(x, y, stamp.nWidth, stamp.nHeight, stamp.pAlphas, look.clr);
    if (stamp.pPixels != nullptr) surface.DrawOver(x, y, stamp.nWidth, stamp.nHeight, stamp.pPixels);
    return TRUE;
}

bool ItemTextStamps::Stampable(const ItemTextLook& look)
{
    if (!(look.fWidth > 0) || !(look.fHeight > 0) || look.fWidth > 4096 || look.fHeight > 4096) return false;
    // Wrapped lines may lie wholly outside any room around the box, where no ink shows that they
    // are there: only single lines are stamped.
    return (look.nFlags & Gdiplus::StringFormatFlagsNoWrap) != 0;
}

void ItemTextStamps::MakeMissing(const std::vector<ItemTextWanted>& vecWanted)
{
    // Stamps drawn directly take no pixels, and only their entries count against the room.
    if (m_nWords > kMaxWords) Forget();
    // The missing texts by look, each once.
    struct Group {
        const ItemTextWanted* pFirst;
        std::vector<const CString*> texts;
    };
    std::vector<Group> groups;
    for (const ItemTextWanted& wanted : vecWanted) {
        if (wanted.pFont == nullptr || !Stampable(wanted.look) || wanted.strText.GetLength() > kMaxTextLength ||
            HasLineBreak(wanted.strText))
            continue;
        if (m_mapStamps.find(Key{wanted.strText, wanted.look}) != m_mapStamps.end()) continue;
        auto it = std::find_if(groups.begin(), groups.end(),
                               [&wanted](const Group& group) { return group.pFirst->look == wanted.look; });
        if (it == groups.end()) it = groups.insert(groups.end(), Group{&wanted, {}});
        if (std::none_of(it->texts.begin(), it->texts.end(),
                         [&wanted](const CString* pText) { return *pText == wanted.strText; }))
            it->texts.push_back(&wanted.strText);
    }
    for (Group& group : groups) {
        const ItemTextLook& look = group.pFirst->look;
        // A single text costs one call either way; the lines' places below need a whole box height.
        if (group.texts.size() < 2 || look.fHeight != std::floor(look.fHeight)) continue;
        // Side by side in one line first: GDI+ draws a line's characters for half what it takes
        // to draw them on lines under one another. What the row leaves is made in lines.
        MakeRows(group.texts, *group.pFirst->pFont, look);
        group.texts.erase(std::remove_if(group.texts.begin(), group.texts.end(),
                                         [this, &look](const CString* pText) { return Holds(*pText, look); }),
                          group.texts.end());
        if (group.texts.size() < 2) continue;
        const FontLines& lines = LinesOf(*group.pFirst->pFont, look.uFontSerial);
        if (lines.nPitch == 0 || look.fHeight < lines.nPitch) continue;
        for (size_t i = 0; i + 1 < group.texts.size(); i += kMaxBatch) {
            const size_t nEnd = std::min(group.texts.size(), i + kMaxBatch);
            MakeBatches(std::vector<const CString*>(group.texts.begin() + i, group.texts.begin() + nEnd),
                        *group.pFirst->pFont, look, lines);
        }
    }
}

const ItemTextStamps::FontLines& ItemTextStamps::LinesOf(const Gdiplus::Font& font, UINT uFontSerial)
{
    auto it = m_mapFontLines.find(uFontSerial);
    if (it != m_mapFontLines.end()) return it->second;
    FontLines& lines = m_mapFontLines[uFontSerial];
    // Three marks under one another, drawn as the batches are: a whole pitch apart, each inking
    // the same rows of its line, else the font's lines are not batched.
    const int nMarginY = MarginYOf(font);
    const int nRoom = 4 * static_cast<int>(std::ceil(font.GetHeight(96.0f))) + 4;
    Scratch* pScratch = ScratchOf(64 + 2 * kMargin, nRoom + 2 * nMarginY);
    if (pScratch == nullptr) return lines;
    Gdiplus::StringFormat format;
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    CString strMarks(kMark);
    Gdiplus::RectF rcLines[3];
    for (Gdiplus::RectF& rc : rcLines) {
        pScratch->pGraphics->MeasureString(strMarks, strMarks.GetLength(), &font, Gdiplus::PointF(0, 0), &format, &rc);
        strMarks += L'\n';
        strMarks += kMark;
    }
    const Gdiplus::REAL fPitch = rcLines[1].Height - rcLines[0].Height;
    if (!(fPitch >= 1) || fPitch != std::floor(fPitch) || rcLines[2].Height - rcLines[1].Height != fPitch ||
        rcLines[2].Height > nRoom)
        return lines;
    const int nPitch = static_cast<int>(fPitch);
    const int nWidth = 64 + 2 * kMargin;
    const Gdiplus::SolidBrush brush{Gdiplus::Color(0xFF000000)};
    strMarks = CString(kMark) + L"\n" + kMark + L"\n" + kMark;
    const Gdiplus::RectF rcBox(static_cast<Gdiplus::REAL>(kMargin), static_cast<Gdiplus::REAL>(nMarginY), 64.0f,
                               static_cast<Gdiplus::REAL>(nRoom));
    if (pScratch->pGraphics->DrawString(strMarks, strMarks.GetLength(), &font, rcBox, &format, &brush) != Gdiplus::Ok)
        return lines;
    pScratch->pGraphics->Flush(Gdiplus::FlushIntentionSync);
    const DWORD* pPixels = pScratch->pixels.get();
    const InkBounds ink = FindInk(pPixels, nWidth, nRoom + 2 * nMarginY);
    pScratch->nFirstRow = ink.nFirstRow;
    pScratch->nLastRow = ink.nLastRow;
    int nMarkTop = -1, nMarkHeight = 0;
    for (int i = 0; i < 3; ++i) {
        const InkBounds mark = FindInk(pPixels + static_cast<size_t>(nMarginY + i * nPitch) * nWidth, nWidth, nPitch);
        if (mark.nRight < 0) return lines;
        if (i > 0 && (mark.nTop != nMarkTop || mark.nBottom - mark.nTop + 1 != nMarkHeight)) return lines;
        nMarkTop = mark.nTop;
        nMarkHeight = mark.nBottom - mark.nTop + 1;
    }
    // The rows just above and below a mark tell it from ink that reaches into its line.
    if (nMarkTop < 1 || nMarkTop + nMarkHeight >= nPitch || ink.nTop != nMarginY + nMarkTop ||
        ink.nBottom != nMarginY + 2 * nPitch + nMarkTop + nMarkHeight - 1)
        return lines;
    lines.nPitch = nPitch;
    lines.nMarkTop = nMarkTop;
    lines.nMarkHeight = nMarkHeight;
    return lines;
}

void ItemTextStamps::MakeBatches(const std::vector<const CString*>& vecTexts, const Gdiplus::Font& font,
                                 const ItemTextLook& look, const FontLines& lines)
{
    if (MakeBatch(vecTexts, font, look, lines) || vecTexts.size() < 4) return;
    // A line GDI+ finds too wide for the box ended the layout: the halves are tried apart.
    const auto middle = vecTexts.begin() + static_cast<std::ptrdiff_t>(vecTexts.size() / 2);
    MakeBatches(std::vector<const CString*>(vecTexts.begin(), middle), font, look, lines);
    MakeBatches(std::vector<const CString*>(middle, vecTexts.end()), font, look, lines);
}

BOOL ItemTextStamps::MakeBatch(const std::vector<const CString*>& vecTexts, const Gdiplus::Font& font,
                               const ItemTextLook& look, const FontLines& lines)
{
    const int nLines = static_cast<int>(vecTexts.size());
    const int nPitch = lines.nPitch;
    const int nMarginY = MarginYOf(font);
    const int nBoxHeight = static_cast<int>(look.fHeight);
    const int nWidth = static_cast<int>(std::ceil(look.fWidth)) + 2 * kMargin;
    const int nHeight = nBoxHeight + kMaxBatch * nPitch + 2 * nMarginY;
    Scratch* pScratch = ScratchOf(nWidth, nHeight);
    if (pScratch == nullptr) return TRUE;
    CString strLines;
    for (const CString* pText : vecTexts) {
        strLines += *pText;
        strLines += L'\n';
    }
    strLines += kMark;
    Gdiplus::StringFormat format;
    format.SetAlignment(static_cast<Gdiplus::StringAlignment>(look.nAlign));
    format.SetLineAlignment(static_cast<Gdiplus::StringAlignment>(look.nLineAlign));
    format.SetFormatFlags(look.nFlags);
    format.SetTrimming(static_cast<Gdiplus::StringTrimming>(look.nTrimming));
    const Gdiplus::SolidBrush brush{Gdiplus::Color(look.clr)};
    // A pitch more of box per line below the first: line k lies in it as its text alone lies in
    // its own box k pitches further down, whatever the line alignment.
    const Gdiplus::RectF rcBox(static_cast<Gdiplus::REAL>(kMargin), static_cast<Gdiplus::REAL>(nMarginY), look.fWidth,
                               static_cast<Gdiplus::REAL>(nBoxHeight + nLines * nPitch));
    if (pScratch->pGraphics->DrawString(strLines, strLines.GetLength(), &font, rcBox, &format, &brush) != Gdiplus::Ok)
        return TRUE;
    pScratch->pGraphics->Flush(Gdiplus::FlushIntentionSync);

    const DWORD* pPixels = pScratch->pixels.get();
    std::vector<RowState> rows(nHeight);
    pScratch->nFirstRow = nHeight;
    pScratch->nLastRow = -1;
    for (int y = 0; y < nHeight; ++y) {
        rows[y] = StateOfRow(pPixels + static_cast<size_t>(y) * nWidth, nWidth);
        if (rows[y] == RowState::kEmpty) continue;
        pScratch->nFirstRow = std::min(pScratch->nFirstRow, y);
        pScratch->nLastRow = y;
    }
    // Where GDI+ puts the mark's line in the box, to the pixel or half of it.
    const double dFree = look.fHeight - nPitch;
    const double dOffset = look.nLineAlign == Gdiplus::StringAlignmentCenter ? dFree / 2
                           : look.nLineAlign == Gdiplus::StringAlignmentFar  ? dFree
                                                                             : 0.0;
    const double dMarkLineTop = nMarginY + dOffset + static_cast<double>(nLines) * nPitch;
    const int nMarkLineTop = FindMarkLine(rows, dMarkLineTop, lines.nMarkTop, lines.nMarkHeight);
    if (nMarkLineTop < 0) return FALSE;
    // Ink above the first line or in the mark's line above the mark belongs to no line known.
    const int nFirstTop = nMarkLineTop - nLines * nPitch;
    for (int y = 0; y < nMarkLineTop + lines.nMarkTop; ++y) {
        if (y == nFirstTop) y = nMarkLineTop;
        if (rows[y] == RowState::kInked) return TRUE;
    }
    for (int k = 0; k < nLines; ++k) {
        const int nTop = nFirstTop + k * nPitch;
        // Ink on a line's first or last row may run on into the next line's: that text is left
        // to be made alone.
        if (rows[nTop] == RowState::kInked || rows[nTop + nPitch - 1] == RowState::kInked) continue;
        const InkBounds ink = FindInk(pPixels + static_cast<size_t>(nTop) * nWidth, nWidth, nPitch);
        Stamp stamp;
        if (ink.nRight >= 0 && (ink.nLeft == 0 || ink.nRight == nWidth - 1)) {
            stamp.bDirect = TRUE;
        } else if (ink.nRight >= 0) {
            stamp.x = ink.nLeft - kMargin;
            stamp.y = nTop + ink.nTop - nMarginY - k * nPitch;
            stamp.nWidth = ink.nRight - ink.nLeft + 1;
            stamp.nHeight = ink.nBottom - ink.nTop + 1;
            Keep(stamp, pPixels, nWidth, ink.nLeft, nTop + ink.nTop, look.clr);
        }
        Remember(*vecTexts[k], look, stamp);
    }
    return TRUE;
}

ItemTextStamps::FontRow& ItemTextStamps::RowOf(const Gdiplus::Font& font, UINT uFontSerial)
{
    auto it = m_mapFontRows.find(uFontSerial);
    if (it != m_mapFontRows.end()) return *it->second;
    FontRow& row = *m_mapFontRows.emplace(uFontSerial, std::make_unique<FontRow>()).first->second;
    // The widths GDI tells for the font GDI+ lays out: the same face, size and style.
    Scratch* pScratch = ScratchOf(64 + 2 * kMargin, 8 * static_cast<int>(std::ceil(font.GetHeight(96.0f))) + 8);
    if (pScratch == nullptr) return row;
    if (!row.gdiFont.Create(font)) return row;
    // Where GDI+ puts the mark's ink against the start of its box (the padding GDI+ leaves there
    // and the mark's own bearing), and how wide that ink is.
    Gdiplus::StringFormat format;
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap);
    const Gdiplus::SolidBrush brush{Gdiplus::Color(0xFF000000)};
    const int nHeight = 8 * static_cast<int>(std::ceil(font.GetHeight(96.0f))) + 8;
    const Gdiplus::RectF rcBox(static_cast<Gdiplus::REAL>(kMargin), 4.0f, 64.0f, static_cast<Gdiplus::REAL>(nHeight - 8));
    if (pScratch->pGraphics->DrawString(kMark, 1, &font, rcBox, &format, &brush) != Gdiplus::Ok) return row;
    pScratch->pGraphics->Flush(Gdiplus::FlushIntentionSync);
    const InkBounds ink = FindInk(pScratch->pixels.get(), 64 + 2 * kMargin, nHeight);
    pScratch->nFirstRow = ink.nFirstRow;
    pScratch->nLastRow = ink.nLastRow;
    if (ink.nRight < 0 || ink.nLeft <= 0) return row;
    row.nMarkInkX = ink.nLeft - kMargin;
    row.nMarkInkWidth = ink.nRight - ink.nLeft + 1;
    row.bKnown = true;
    return row;
}

void ItemTextStamps::MakeRows(const std::vector<const CString*>& vecTexts, const Gdiplus::Font& font,
                              const ItemTextLook& look)
{
    // Only a line laid out from the start of its box keeps its place whatever stands after it.
    if (look.nAlign != Gdiplus::StringAlignmentNear ||
        (look.nFlags & (Gdiplus::StringFormatFlagsDirectionRightToLeft | Gdiplus::StringFormatFlagsDirectionVertical)) != 0)
        return;
    FontRow& row = RowOf(font, look.uFontSerial);
    if (!row.bKnown) return;
    std::vector<const CString*> vecRow;
    int nRowWidth = 0;
    for (const CString* pText : vecTexts) {
        if (!FitsInRow(*pText)) continue;
        SIZE size = {};
        if (!::GetTextExtentPoint32W(row.gdiFont.GetSafeHdc(), *pText, pText->GetLength(), &size)) continue;
        // A line near the end of its box may lose its last character there: left to the lines.
        if (size.cx + row.gdiFont.Em() > look.fWidth) continue;
        if (!vecRow.empty() && nRowWidth + size.cx > kMaxRowWidth) {
            MakeRow(vecRow, font, look, row);
            vecRow.clear();
            nRowWidth = 0;
        }
        vecRow.push_back(pText);
        nRowWidth += size.cx + 3 * row.gdiFont.Em();
    }
    if (vecRow.size() >= 2) MakeRow(vecRow, font, look, row);
}

void ItemTextStamps::MakeRow(const std::vector<const CString*>& vecTexts, const Gdiplus::Font& font,
                             const ItemTextLook& look, FontRow& row)
{
    // The texts with a gap of spaces between them, and the mark after the last: where GDI+ puts
    // the mark shows whether its characters stand where GDI's widths say.
    static constexpr wchar_t kGap[] = L"      ";
    CString strRow;
    std::vector<int> vecStarts;  // of each text in strRow, and of the mark
    for (const CString* pText : vecTexts) {
        vecStarts.push_back(strRow.GetLength());
        strRow += *pText;
        strRow += kGap;
    }
    vecStarts.push_back(strRow.GetLength());
    strRow += kMark;
    std::vector<int> vecExtents(strRow.GetLength());
    SIZE size = {};
    if (!::GetTextExtentExPointW(row.gdiFont.GetSafeHdc(), strRow, strRow.GetLength(), 0, nullptr, vecExtents.data(), &size))
        return;
    // Pixels from the line's start to where a character starts, and to where a text ends.
    auto startOf = [&vecExtents](int nChar) { return nChar == 0 ? 0 : vecExtents[nChar - 1]; };
    const int nTexts = static_cast<int>(vecTexts.size());
    const int nMarkX = startOf(vecStarts[nTexts]);

    // One scratch width for every row, of which the row uses the first nWidth columns.
    const int nMarginY = MarginYOf(font);
    const int nWidth = size.cx + 2 * kMargin + row.gdiFont.Em();
    const int nStride = kMaxRowWidth + 2 * kMargin + 64;
    const int nHeight = static_cast<int>(look.fHeight) + 2 * nMarginY;
    if (nWidth > nStride) return;
    Scratch* pScratch = ScratchOf(nStride, nHeight);
    if (pScratch == nullptr) return;
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentNear);
    format.SetLineAlignment(static_cast<Gdiplus::StringAlignment>(look.nLineAlign));
    format.SetFormatFlags(look.nFlags);
    format.SetTrimming(static_cast<Gdiplus::StringTrimming>(look.nTrimming));
    const Gdiplus::SolidBrush brush{Gdiplus::Color(look.clr)};
    const Gdiplus::RectF rcBox(static_cast<Gdiplus::REAL>(kMargin), static_cast<Gdiplus::REAL>(nMarginY),
                               static_cast<Gdiplus::REAL>(nWidth - 2 * kMargin), look.fHeight);
    if (pScratch->pGraphics->DrawString(strRow, strRow.GetLength(), &font, rcBox, &format, &brush) != Gdiplus::Ok)
        return;
    pScratch->pGraphics->Flush(Gdiplus::FlushIntentionSync);
    const DWORD* pPixels = pScratch->pixels.get();
    const InkBounds all = FindInk(pPixels, nWidth, nHeight, nStride);
    // Ink right of the columns used would not be cleared for the next row.
    if (all.nRight == nWidth - 1) {
        pScratch->nFirstRow = 0;
        pScratch->nLastRow = nHeight - 1;
        return;
    }
    pScratch->nFirstRow = all.nFirstRow;
    pScratch->nLastRow = all.nLastRow;
    if (all.nRight < 0) return;

    // The mark, alone in its columns where GDI's widths put it: else the row tells nothing.
    // Where a text ends and the gap after it begins, in pixels from the line's start.
    auto endOf = [&](int k) { return startOf(vecStarts[k] + vecTexts[k]->GetLength()); };
    // The columns of the scratch between a text's end and the next start (or the mark's) are cut
    // in the middle.
    auto cutAfter = [&](int k) { return kMargin + (endOf(k) + startOf(vecStarts[k + 1])) / 2; };
    const int nMarkLeft = kMargin + nMarkX + row.nMarkInkX;
    const int nMarkCut = cutAfter(nTexts - 1);
    const InkBounds mark = FindInk(pPixels + nMarkCut, nWidth - nMarkCut, nHeight, nStride);
    if (mark.nRight < 0 || mark.nLeft + nMarkCut != nMarkLeft || mark.nRight - mark.nLeft + 1 != row.nMarkInkWidth) {
        // GDI+ lays this font's lines out otherwise than GDI measures them: no row is tried again.
        row.bKnown = false;
        return;
    }

    const int nRoomWidth = static_cast<int>(std::ceil(look.fWidth)) + 2 * kMargin;
    for (int k = 0; k < nTexts; ++k) {
        const int nOrigin = startOf(vecStarts[k]);
        const int nLeft = k == 0 ? 0 : cutAfter(k - 1);
        const int nRight = cutAfter(k);
        // Ink at a cut may belong to both sides: that text is left to be made alone.
        if ((k > 0 && ColumnInked(pPixels, nStride, nHeight, nLeft)) || ColumnInked(pPixels, nStride, nHeight, nRight))
            continue;
        const InkBounds ink = FindInk(pPixels + nLeft, nRight - nLeft, nHeight, nStride);
        // Against the text drawn alone in its own room, nOrigin further left.
        Stamp stamp;
        const int nAloneLeft = ink.nLeft + nLeft - nOrigin;
        const int nAloneRight = ink.nRight + nLeft - nOrigin;
        if (ink.nRight >= 0 &&
            (nAloneLeft <= 0 || nAloneRight >= nRoomWidth - 1 || ink.nTop == 0 || ink.nBottom == nHeight - 1)) {
            stamp.bDirect = TRUE;
        } else if (ink.nRight >= 0) {
            stamp.x = nAloneLeft - kMargin;
            stamp.y = ink.nTop - nMarginY;
            stamp.nWidth = ink.nRight - ink.nLeft + 1;
            stamp.nHeight = ink.nBottom - ink.nTop + 1;
            Keep(stamp, pPixels, nStride, ink.nLeft + nLeft, ink.nTop, look.clr);
        }
        Remember(*vecTexts[k], look, stamp);
    }
}

ItemTextStamps::Scratch* ItemTextStamps::ScratchOf(int nWidth, int nHeight)
{
    const size_t nWords = static_cast<size_t>(nWidth) * nHeight;
    if (nWords > kMaxScratchWords) return nullptr;
    const auto size = std::make_pair(nWidth, nHeight);
    if (m_mapScratch.find(size) == m_mapScratch.end()) {
        // Room for it: the bitmaps of sizes not drawn on longest go.
        while (m_nScratchWords + nWords > kMaxScratchWords && !m_mapScratch.empty()) {
            auto oldest = std::min_element(m_mapScratch.begin(), m_mapScratch.end(), [](const auto& a, const auto& b) {
                return a.second.ullUsed < b.second.ullUsed;
            });
            m_nScratchWords -= oldest->second.nWords;
            m_mapScratch.erase(oldest);
        }
    }
    Scratch& scratch = m_mapScratch[size];
    scratch.ullUsed = ++m_ullScratchUses;
    if (scratch.pGraphics == nullptr) {
        scratch.pixels = TakePages(nWords);
        scratch.nWords = nWords;
        if (scratch.pixels == nullptr) {
            m_mapScratch.erase(size);
            return nullptr;
        }
        scratch.pBitmap = std::make_unique<Gdiplus::Bitmap>(nWidth, nHeight, nWidth * 4, PixelFormat32bppARGB,
                                                            reinterpret_cast<BYTE*>(scratch.pixels.get()));
        if (scratch.pBitmap->GetLastStatus() == Gdiplus::Ok)
            scratch.pGraphics.reset(Gdiplus::Graphics::FromImage(scratch.pBitmap.get()));
        if (scratch.pGraphics == nullptr || scratch.pGraphics->GetLastStatus() != Gdiplus::Ok) {
            m_mapScratch.erase(size);
            return nullptr;
        }
        m_nScratchWords += nWords;
        // Grey levels: on a transparent bitmap ClearType would colour the edges.
        scratch.pGraphics->SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAliasGridFit);
    } else if (scratch.nLastRow >= scratch.nFirstRow) {
        std::fill(scratch.pixels.get() + static_cast<size_t>(scratch.nFirstRow) * nWidth,
                  scratch.pixels.get() + static_cast<size_t>(scratch.nLastRow + 1) * nWidth, 0);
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
    const int nMarginY = MarginYOf(font);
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
    const DWORD* pPixels = pScratch->pixels.get();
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

int ItemTextStamps::MarginYOf(const Gdiplus::Font& font)
{
    // A line taller than its box stands out above and below it by up to its own height.
    return kMargin + 2 * static_cast<int>(std::ceil(font.GetSize()));
}

DWORD* ItemTextStamps::TakeWords(size_t nWords)
{
    // A stamp of a quarter of the room would soon push out all others.
    if (nWords > kMaxWords / 4) return nullptr;
    if (m_nWords + nWords > kMaxWords) Forget();
    DWORD* pWords = m_store.Take(nWords);
    if (pWords == nullptr) {  // the blocks are full, if not to the last word
        Forget();
        pWords = m_store.Take(nWords);
    }
    if (pWords != nullptr) m_nWords += nWords;
    return pWords;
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
        if (pAlphas == nullptr) {
            stamp.bDirect = TRUE;
            return;
        }
        for (int y = 0; y < stamp.nHeight; ++y) {
            const DWORD* pRow = pFirst + static_cast<size_t>(y) * nScratchWidth;
            BYTE* pTarget = pAlphas + static_cast<size_t>(y) * stamp.nWidth;
            for (int x = 0; x < stamp.nWidth; ++x) pTarget[x] = static_cast<BYTE>(pRow[x] >> 24);
        }
        stamp.pAlphas = pAlphas;
        return;
    }
    DWORD* pPixels = TakeWords(nPixels);
    if (pPixels == nullptr) {
        stamp.bDirect = TRUE;
        return;
    }
    for (int y = 0; y < stamp.nHeight; ++y) {
        std::memcpy(pPixels + static_cast<size_t>(y) * stamp.nWidth, pFirst + static_cast<size_t>(y) * nScratchWidth,
                    stamp.nWidth * sizeof(DWORD));
    }
    stamp.pPixels = pPixels;
}
