// The TIFF walk of DuiPictureWalk.h: every directory of the chain once, every tag's values
// inside the file, and every strip or tile a page names inside the file.
#include "DuiPictureWalk.h"

#include <algorithm>
#include <set>

#include "DuiLimits.h"

namespace {

// Far more than any writer puts in one directory (a camera's has about fifty).
constexpr DWORD kMostTiffTags = 1024;
// A tile may be wider than its page by its rounding to 16, or be a writer's usual 256 for a
// small page; a larger one only costs the decoder a buffer of the tile's size.
constexpr DWORD kUsualTileSide = 256;

enum : DWORD {
    kTagWidth = 256,
    kTagHeight = 257,
    kTagBits = 258,
    kTagStripOffsets = 273,
    kTagSamples = 277,
    kTagRowsPerStrip = 278,
    kTagStripBytes = 279,
    kTagPlanar = 284,
    kTagTileWidth = 322,
    kTagTileHeight = 323,
    kTagTileOffsets = 324,
    kTagTileBytes = 325,
};

// A type outside the table counts as 0 bytes, so Read accepts its tag with nothing to check; Value
// later refuses any type but 3 and 4.
DWORD TiffTypeBytes(DWORD dwType)
{
    static const DWORD kBytes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
    return dwType < sizeof(kBytes) / sizeof(kBytes[0]) ? kBytes[dwType] : 0;
}

// One tag of a directory: where its values lie (in the entry, or at the offset it holds).
struct TiffTag {
    DWORD dwType = 0;
    DWORD dwCount = 0;
    ULONGLONG nValues = 0;  // offset of the first value in the file
    BOOL bFound = FALSE;
};

// One object serves one directory: Read appends to m_tags without clearing it, and CheckPixels
// works from those tags, so Read comes first.
class TiffPage {
public:
    TiffPage(const CDuiByteReader& file, BOOL bBig) : m_file(file), m_bBig(bBig) {}

    // Reads the directory at nDirectory: every tag's values inside the file.
    BOOL Read(ULONGLONG nDirectory, DWORD& dwNext, DuiPictureWalk& walk);
    // The strips or tiles of the page, each inside the file; the page's size charged.
    BOOL CheckPixels(DuiPictureWalk& walk);

private:
    BOOL Value(const TiffTag& tag, DWORD dwIndex, DWORD& dwValue) const;
    BOOL FirstValue(DWORD dwTag, DWORD dwDefault, DWORD& dwValue) const;
    BOOL CheckPieces(DWORD dwOffsetsTag, DWORD dwBytesTag, ULONGLONG nPieces, DuiPictureWalk& walk) const;
    // Answers the first of duplicate tags. The pointer leads into m_tags, so it holds only until
    // the vector grows.
    const TiffTag* Find(DWORD dwTag) const
    {
        auto it = std::find_if(m_tags.begin(), m_tags.end(), [dwTag](const std::pair<DWORD, TiffTag>& t) { return t.first == dwTag; });
        return it != m_tags.end() ? &it->second : nullptr;
    }

    const CDuiByteReader& m_file;
    BOOL m_bBig;
    std::vector<std::pair<DWORD, TiffTag>> m_tags;
};

BOOL TiffPage::Read(ULONGLONG nDirectory, DWORD& dwNext, DuiPictureWalk& walk)
{
    DWORD dwCount = 0;
    // The offset of the next directory follows the last entry, so reading it also proves that all
    // entries lie inside the file: 10 entries end at nDirectory + 122. That is why the loop below
    // does not test its Field calls.
    if (!m_file.Field(nDirectory, 2, m_bBig, dwCount) || dwCount == 0 || dwCount > kMostTiffTags ||
        !m_file.Field(nDirectory + 2 + 12ull * dwCount, 4, m_bBig, dwNext))
        return RefuseWalk(walk, L"it is a damaged TIFF file: a directory lies past the end of the file");
    for (DWORD i = 0; i < dwCount; ++i) {
        const ULONGLONG nEntry = nDirectory + 2 + 12ull * i;
        DWORD dwTag = 0, dwOffset = 0;
        TiffTag tag;
        m_file.Field(nEntry, 2, m_bBig, dwTag);
        m_file.Field(nEntry + 2, 2, m_bBig, tag.dwType);
        m_file.Field(nEntry + 4, 4, m_bBig, tag.dwCount);
        m_file.Field(nEntry + 8, 4, m_bBig, dwOffset);
        // Multiplied in 64 bits: 0x20000000 values of 8 bytes would wrap to 0 in a DWORD and pass
        // the check.
        const ULONGLONG nBytes = static_cast<ULONGLONG>(tag.dwCount) * TiffTypeBytes(tag.dwType);
        // Up to 4 bytes stand in the entry itself: two values of type 3 do, three (6 bytes) lie at
        // the offset.
        tag.nValues = nBytes <= 4 ? nEntry + 8 : dwOffset;
        if (!m_file.Has(tag.nValues, nBytes))
            return RefuseWalk(walk, L"it is a damaged TIFF file: a tag's values lie past the end of the file");
        tag.bFound = TRUE;
        m_tags.emplace_back(dwTag, tag);
    }
    return TRUE;
}

// Reads only 16-bit (type 3) and 32-bit (type 4) values; index 3 of type 3 lies 6 bytes after the
// first.
BOOL TiffPage::Value(const TiffTag& tag, DWORD dwIndex, DWORD& dwValue) const
{
    if (dwIndex >= tag.dwCount || (tag.dwType != 3 && tag.dwType != 4)) return FALSE;
    const int nBytes = tag.dwType == 3 ? 2 : 4;
    return m_file.Field(tag.nValues + static_cast<ULONGLONG>(dwIndex) * nBytes, nBytes, m_bBig, dwValue);
}

// The default stands in only for an absent tag. One that is present but empty, or of another type,
// fails, so a damaged tag is not taken for a missing one.
BOOL TiffPage::FirstValue(DWORD dwTag, DWORD dwDefault, DWORD& dwValue) const
{
    const TiffTag* pTag = Find(dwTag);
    if (pTag == nullptr) {
        dwValue = dwDefault;
        return TRUE;
    }
    return Value(*pTag, 0, dwValue);
}

BOOL TiffPage::CheckPieces(DWORD dwOffsetsTag, DWORD dwBytesTag, ULONGLONG nPieces, DuiPictureWalk& walk) const
{
    const TiffTag* pOffsets = Find(dwOffsetsTag);
    const TiffTag* pBytes = Find(dwBytesTag);
    // Equal counts let one index serve both lists. More pieces than the page needs are accepted,
    // fewer are not.
    if (pOffsets == nullptr || pBytes == nullptr || pOffsets->dwCount != pBytes->dwCount || pOffsets->dwCount < nPieces)
        return RefuseWalk(walk, L"it is a damaged TIFF file: its strips or tiles are not all listed");
    // Runs over every listed piece, not just the first nPieces, so surplus entries must lie inside
    // the file too.
    for (DWORD i = 0; i < pOffsets->dwCount; ++i) {
        DWORD dwOffset = 0, dwBytes = 0;
        if (!Value(*pOffsets, i, dwOffset) || !Value(*pBytes, i, dwBytes) || !m_file.Has(dwOffset, dwBytes))
            return RefuseWalk(walk, L"it is a damaged TIFF file: a strip or tile lies past the end of the file");
    }
    return TRUE;
}

// Division rounded up: a side of 1000 in pieces of 256 gives 1255 / 256 = 4. nPiece must not be 0;
// CheckPixels refuses zero sizes before it calls this.
ULONGLONG PiecesAlong(ULONGLONG nSide, ULONGLONG nPiece) { return (nSide + nPiece - 1) / nPiece; }

BOOL TiffPage::CheckPixels(DuiPictureWalk& walk)
{
    DWORD dwWidth = 0, dwHeight = 0, dwBits = 0, dwSamples = 0, dwPlanar = 0;
    if (!FirstValue(kTagWidth, 0, dwWidth) || !FirstValue(kTagHeight, 0, dwHeight) || dwWidth == 0 || dwHeight == 0)
        return RefuseWalk(walk, L"it is a damaged TIFF file: a page states no size");
    // Checked before anything is charged to the walk, at 4 bytes a pixel whatever the page's own
    // depth. The sides bounded here also fit the LONG casts and the rounding below.
    if (dwWidth > static_cast<DWORD>(kDuiMaxPictureSide) || dwHeight > static_cast<DWORD>(kDuiMaxPictureSide) ||
        static_cast<ULONGLONG>(dwWidth) * dwHeight * 4 > kDuiMaxPictureBytes)
        return RefuseWalk(walk, L"a page of it exceeds the limit of a picture's size");
    if (!FirstValue(kTagBits, 1, dwBits) || !FirstValue(kTagSamples, 1, dwSamples) || !FirstValue(kTagPlanar, 1, dwPlanar) ||
        dwBits == 0 || dwBits > 32 || dwSamples == 0 || dwSamples > 8 || dwPlanar == 0 || dwPlanar > 2)
        return RefuseWalk(walk, L"it is a damaged TIFF file: a page's samples are no picture's");
    // With planar value 2 each sample has its own set of strips or tiles, so three samples need
    // three times as many.
    const ULONGLONG nPlanes = dwPlanar == 2 ? dwSamples : 1;
    // Each side grows on its own: pages of 100 x 900 and 800 x 50 give 800 x 900, which no single
    // page need have.
    walk.size = CSize((std::max)(walk.size.cx, static_cast<LONG>(dwWidth)), (std::max)(walk.size.cy, static_cast<LONG>(dwHeight)));
    AddDecodedImage(walk, dwWidth, dwHeight);
    // Either tag makes the page a tiled one. If only the offsets are there, the tile width falls
    // back to 0 and is refused below.
    if (Find(kTagTileWidth) != nullptr || Find(kTagTileOffsets) != nullptr) {
        DWORD dwTileWidth = 0, dwTileHeight = 0;
        // A width of 300 allows tiles up to 304, a width of 100 allows 256.
        const DWORD dwMostWidth = (std::max)((dwWidth + 15) / 16 * 16, kUsualTileSide);
        const DWORD dwMostHeight = (std::max)((dwHeight + 15) / 16 * 16, kUsualTileSide);
        if (!FirstValue(kTagTileWidth, 0, dwTileWidth) || !FirstValue(kTagTileHeight, 0, dwTileHeight) ||
            dwTileWidth == 0 || dwTileHeight == 0 || dwTileWidth > dwMostWidth || dwTileHeight > dwMostHeight)
            return RefuseWalk(walk, L"it is a damaged TIFF file: its tiles are larger than its page");
        const ULONGLONG nTiles = PiecesAlong(dwWidth, dwTileWidth) * PiecesAlong(dwHeight, dwTileHeight) * nPlanes;
        return CheckPieces(kTagTileOffsets, kTagTileBytes, nTiles, walk);
    }
    DWORD dwRowsPerStrip = 0;
    // Without the tag the whole page is one strip: the default is cut to the height, which gives
    // one piece. A height of 1000 with 300 rows a strip gives 4.
    if (!FirstValue(kTagRowsPerStrip, 0xFFFFFFFF, dwRowsPerStrip) || dwRowsPerStrip == 0)
        return RefuseWalk(walk, L"it is a damaged TIFF file: its strips hold no rows");
    const ULONGLONG nStrips = PiecesAlong(dwHeight, (std::min)(dwRowsPerStrip, dwHeight)) * nPlanes;
    return CheckPieces(kTagStripOffsets, kTagStripBytes, nStrips, walk);
}

}  // namespace

BOOL WalkTiff(const CDuiByteReader& file, DuiPictureWalk& walk)
{
    // The length is passed because both signatures contain a zero byte.
    const BOOL bBig = file.StartsWith("MM\0*", 4);
    if (!bBig && !file.StartsWith("II*\0", 4)) return RefuseWalk(walk, L"it is a damaged TIFF file: its header is wrong");
    DWORD dwDirectory = 0;
    file.Field(4, 4, bBig, dwDirectory);
    std::set<DWORD> seen;
    // A first offset of 0 does not end the walk here. Read takes the header's "II" or "MM" for a
    // tag count, 18761 or 19789, and refuses it as over kMostTiffTags.
    do {
        // Noted before the directory is read, so a chain that returns to an earlier offset stops
        // instead of running on.
        if (!seen.insert(dwDirectory).second) return RefuseWalk(walk, L"it is a damaged TIFF file: its chain of pages loops");
        TiffPage page(file, bBig);
        DWORD dwNext = 0;
        if (!page.Read(dwDirectory, dwNext, walk) || !page.CheckPixels(walk)) return FALSE;
        dwDirectory = dwNext;
        // One past the bound is enough for the caller's refusal; the rest is not walked.
    } while (dwDirectory != 0 && ++walk.dwFrames <= kDuiMaxPictureFrames);
    // The loop condition skips its increment when the chain ends, so the last page is counted
    // here: three pages add two there and one here. When the bound stopped the loop, the page is
    // already counted.
    if (dwDirectory == 0) ++walk.dwFrames;
    return TRUE;
}
