/*
 * Walks the structure of a PNG, bitmap or icon from end to end without decompressing anything, and
 * refuses it at the first length, offset or header field that does not fit. Each walk reports
 * through a DuiPictureWalk: the picture's size, the bytes it decodes to and, on failure, the
 * fault. Both sizes and byte totals build on what the structure already holds, so a walk has to
 * start with a fresh one. WalkIcon gives every image its own, sends it through WalkPng or the icon
 * DIB check, and merges the results. A rebuilt copy is made only when something has to be left
 * out; otherwise it stays empty.
 */
#include "DuiPictureWalk.h"

#include <algorithm>

#include "ZipCrc32.h"

namespace {

// The array has a ninth byte, the terminating zero, so callers pass the length 8 themselves.
const char kPngSignature[] = "\x89PNG\r\n\x1a\n";

// ---- PNG ----------------------------------------------------------------------------------------

BOOL IsPngType(const BYTE* pType, const char* pName) { return memcmp(pType, pName, 4) == 0; }

// The chunks the drawing needs: the critical ones, transparency, and the colour space notes
// that change how the pixels look. The rest (texts, compressed or not, ICC profiles, times,
// animation) is left out of what the decoder gets: a zTXt chunk of a few KB can inflate to
// gigabytes inside the decoder.
BOOL IsKeptPngChunk(const BYTE* pType)
{
    // The comparison is exact, so upper and lower case matter. WalkPng consults this list before
    // it looks at the case of the first letter, so a name added here reaches the decoder
    // unchanged.
    for (const char* pName : {"IHDR", "PLTE", "IDAT", "IEND", "tRNS", "gAMA", "sRGB", "cHRM"})
        if (IsPngType(pType, pName)) return TRUE;
    return FALSE;
}

// Expects the chunk's data alone, without its length, type and CRC.
BOOL IsPngHeaderValid(const CDuiByteReader& data)
{
    DWORD dwWidth = 0, dwHeight = 0, dwDepth = 0, dwColour = 0, dwCompression = 0, dwFilter = 0, dwInterlace = 0;
    if (data.Size() != 13 || !data.Big32(0, dwWidth) || !data.Big32(4, dwHeight) || !data.Byte(8, dwDepth) ||
        !data.Byte(9, dwColour) || !data.Byte(10, dwCompression) || !data.Byte(11, dwFilter) || !data.Byte(12, dwInterlace))
        return FALSE;
    // The upper bound also lets WalkPng cast both values to LONG without their turning negative.
    if (dwWidth == 0 || dwHeight == 0 || dwWidth > 0x7FFFFFFF || dwHeight > 0x7FFFFFFF) return FALSE;
    if (dwCompression != 0 || dwFilter != 0 || dwInterlace > 1) return FALSE;
    const BOOL bLowDepth = dwDepth == 1 || dwDepth == 2 || dwDepth == 4;
    // Each colour type allows its own depths: grey (0) takes all five, palette indexes (3) stop at
    // 8 bits, and colour or alpha samples (2, 4, 6) need 8 or 16.
    switch (dwColour) {
    case 0:
        return bLowDepth || dwDepth == 8 || dwDepth == 16;
    case 3:
        return bLowDepth || dwDepth == 8;
    case 2:
    case 4:
    case 6:
        return dwDepth == 8 || dwDepth == 16;
    default:
        return FALSE;
    }
}

// One chunk at nOffset: its whole length (12 + data) inside the file, a type of four letters
// and a CRC that matches.
BOOL ReadPngChunk(const CDuiByteReader& file, SIZE_T nOffset, DWORD& dwLength, DuiPictureWalk& walk)
{
    if (!file.Big32(nOffset, dwLength) || !file.Has(nOffset + 4, 4))
        return RefuseWalk(walk, L"it is a damaged PNG file: it ends before its end chunk");
    // The 12 counts length, type and CRC, 4 bytes each. The sum is made in 64 bits because SIZE_T
    // has 32 in a 32-bit process and could wrap. Once this holds, the type, data and CRC below can
    // be read directly.
    if (dwLength > 0x7FFFFFFF || !file.Has(nOffset, 12ull + dwLength))
        return RefuseWalk(walk, L"it is a damaged PNG file: a chunk runs past the end of the file");
    const BYTE* pType = file.Bytes() + nOffset + 4;
    for (int i = 0; i < 4; ++i) {
        // Setting bit 0x20 folds upper case to lower, so one range test covers both: 'I' (0x49)
        // becomes 'i' (0x69), while '[' (0x5B) becomes 0x7B and falls outside.
        const BYTE letter = static_cast<BYTE>(pType[i] | 0x20);
        if (letter < 'a' || letter > 'z') return RefuseWalk(walk, L"it is a damaged PNG file: a chunk has no valid type");
    }
    DWORD dwCrc = 0;
    file.Big32(nOffset + 8 + dwLength, dwCrc);
    // The CRC covers the type and the data but not the length, hence 4 + dwLength bytes from
    // pType.
    if (ZipCrc32(0, pType, 4 + static_cast<size_t>(dwLength)) != dwCrc)
        return RefuseWalk(walk, L"it is a damaged PNG file: a chunk fails its CRC");
    return TRUE;
}

void AppendBytes(std::vector<BYTE>& out, const BYTE* pBytes, SIZE_T nCount) { out.insert(out.end(), pBytes, pBytes + nCount); }

}  // namespace

// Returns FALSE so that a caller can record the fault and leave in one statement. The other fields
// keep what was set before: WalkIcon, refused at its second image, still holds the first one's
// size.
BOOL RefuseWalk(DuiPictureWalk& walk, LPCWSTR lpszFault)
{
    walk.strFault = lpszFault;
    return FALSE;
}

// Adds one image to the running total at 4 bytes a pixel, whatever its stored depth: 4096 x 4096
// adds 67108864 bytes. Every step sticks at 2^62 - 1 instead of wrapping, so a huge claim can't
// come out as a small total.
void AddDecodedImage(DuiPictureWalk& walk, ULONGLONG nWidth, ULONGLONG nHeight)
{
    const ULONGLONG nMost = ~0ull >> 2;
    // Dividing first tells whether the product would pass nMost without computing it; the zero
    // test guards the division.
    const ULONGLONG nPixels = nWidth != 0 && nHeight > nMost / nWidth ? nMost : nWidth * nHeight;
    const ULONGLONG nBytes = (std::min)(nPixels, nMost / 4) * 4;
    walk.ullDecodedBytes = walk.ullDecodedBytes > nMost - nBytes ? nMost : walk.ullDecodedBytes + nBytes;
}

// Bytes in one row, padded to a multiple of 4: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3
// words, so 12 bytes.
ULONGLONG DibStride(ULONGLONG nWidth, ULONGLONG nBits) { return (nWidth * nBits + 31) / 32 * 4; }

BOOL WalkPng(const CDuiByteReader& file, DuiPictureWalk& walk)
{
    if (!file.StartsWith(kPngSignature, 8)) return RefuseWalk(walk, L"it is a damaged PNG file: its signature is wrong");
    std::vector<std::pair<SIZE_T, SIZE_T>> kept;  // offset and length of each chunk handed on
    BOOL bHeader = FALSE, bData = FALSE, bLeftOut = FALSE;
    SIZE_T nOffset = 8;
    for (;;) {
        DWORD dwLength = 0;
        if (!ReadPngChunk(file, nOffset, dwLength, walk)) return FALSE;
        const BYTE* pType = file.Bytes() + nOffset + 4;
        const BOOL bIsHeader = IsPngType(pType, "IHDR");
        // The two flags may never be equal: on the first chunk bHeader is FALSE, so it must be
        // IHDR; afterwards bHeader is TRUE, so no chunk may be.
        if (bHeader == bIsHeader || (bIsHeader && !IsPngHeaderValid(file.From(nOffset + 8, dwLength))))
            return RefuseWalk(walk, L"it is a damaged PNG file: it has no valid header chunk first, or another later");
        bHeader = TRUE;
        bData = bData || IsPngType(pType, "IDAT");
        if (IsKeptPngChunk(pType))
            kept.emplace_back(nOffset, 12 + static_cast<SIZE_T>(dwLength));
        else if ((pType[0] & 0x20) == 0)
            return RefuseWalk(walk, L"it is a damaged PNG file: it holds a critical chunk no decoder knows");
        else
            bLeftOut = TRUE;
        // Cannot wrap, since ReadPngChunk found the whole chunk inside the file. Advancing before
        // the IEND test leaves nOffset just past the end chunk, which the comparison with the file
        // size below relies on.
        nOffset += 12 + static_cast<SIZE_T>(dwLength);
        if (IsPngType(pType, "IEND")) break;
    }
    if (!bData) return RefuseWalk(walk, L"it is a damaged PNG file: it has no image data");
    DWORD dwWidth = 0, dwHeight = 0;
    // IHDR is known to come first, so its data starts at 8 (signature) + 4 (length) + 4 (type) =
    // 16.
    file.Big32(16, dwWidth);
    file.Big32(20, dwHeight);
    walk.size = CSize(static_cast<LONG>(dwWidth), static_cast<LONG>(dwHeight));
    AddDecodedImage(walk, dwWidth, dwHeight);
    if (!bLeftOut && nOffset == file.Size()) return TRUE;
    // Rebuilt of the chunks kept, without what followed the end chunk.
    walk.rebuilt.clear();
    AppendBytes(walk.rebuilt, file.Bytes(), 8);
    // Chunks are copied whole, in file order, so their lengths and CRCs remain valid.
    for (const auto& chunk : kept) AppendBytes(walk.rebuilt, file.Bytes() + chunk.first, chunk.second);
    return TRUE;
}

// ---- BMP ----------------------------------------------------------------------------------------

namespace {

// Filled by ReadDibHeader. The 12-byte header has no compression, image size or colour count, so
// those keep their zeros from here, except that the colour count is then set from the depth.
struct DibHeader {
    DWORD dwHeaderSize = 0;
    LONG nWidth = 0;
    LONG nHeight = 0;  // negative: top-down
    DWORD dwBits = 0;
    DWORD dwCompression = 0;
    // Used only for run-length bitmaps, whose size cannot be worked out from width and height.
    DWORD dwImageSize = 0;
    DWORD dwColours = 0;  // palette entries
    DWORD dwColourBytes = 0;  // 3 in the old core header, 4 in the others
    DWORD dwMaskBytes = 0;  // bit masks after a 40-byte header
};

// The header of a DIB at the start of `dib` (a BMP after its file header, or an icon's image).
BOOL ReadDibHeader(const CDuiByteReader& dib, DibHeader& header, DuiPictureWalk& walk)
{
    if (!dib.Little32(0, header.dwHeaderSize)) return RefuseWalk(walk, L"it is a damaged bitmap: its header is cut short");
    DWORD dwWidth = 0, dwHeight = 0, dwPlanes = 0;
    if (header.dwHeaderSize == 12) {
        if (!dib.Little16(4, dwWidth) || !dib.Little16(6, dwHeight) || !dib.Little16(8, dwPlanes) ||
            !dib.Little16(10, header.dwBits))
            return RefuseWalk(walk, L"it is a damaged bitmap: its header is cut short");
        header.nWidth = static_cast<LONG>(dwWidth);
        header.nHeight = static_cast<LONG>(dwHeight);
        header.dwColourBytes = 3;
    } else {
        // Only these exact sizes pass. The fields read below all lie in the first 40 bytes, which
        // these headers share.
        const DWORD dwKnown[] = {40, 52, 56, 108, 124};
        if (std::find(std::begin(dwKnown), std::end(dwKnown), header.dwHeaderSize) == std::end(dwKnown))
            return RefuseWalk(walk, L"it is a damaged bitmap: its header is of no known size");
        if (!dib.Has(0, header.dwHeaderSize) || !dib.Little32(4, dwWidth) || !dib.Little32(8, dwHeight) ||
            !dib.Little16(12, dwPlanes) || !dib.Little16(14, header.dwBits) || !dib.Little32(16, header.dwCompression) ||
            !dib.Little32(20, header.dwImageSize) || !dib.Little32(32, header.dwColours))
            return RefuseWalk(walk, L"it is a damaged bitmap: its header is cut short");
        header.nWidth = static_cast<LONG>(dwWidth);
        header.nHeight = static_cast<LONG>(dwHeight);
        header.dwColourBytes = 4;
        // The longer headers hold the masks within their own size, so only the 40-byte one has 12
        // extra bytes before the palette.
        if (header.dwHeaderSize == 40 && header.dwCompression == 3) header.dwMaskBytes = 12;
    }
    const DWORD dwBits = header.dwBits;
    const BOOL bBitsKnown = dwBits == 1 || dwBits == 4 || dwBits == 8 || dwBits == 16 || dwBits == 24 || dwBits == 32;
    // LONG_MIN is refused because its magnitude, 2^31, does not fit the LONG that walk.size
    // stores.
    if (dwPlanes != 1 || !bBitsKnown || header.nWidth <= 0 || header.nHeight == 0 || header.nHeight == LONG_MIN)
        return RefuseWalk(walk, L"it is a damaged bitmap: its size, planes or bit depth are no picture's");
    // Uncompressed, run-length coded at its own depth, or bit fields of 16 or 32 bits.
    const DWORD dwCompression = header.dwCompression;
    const BOOL bRle = (dwCompression == 1 && dwBits == 8) || (dwCompression == 2 && dwBits == 4);
    const BOOL bFields = dwCompression == 3 && (dwBits == 16 || dwBits == 32);
    if (dwCompression != 0 && !bRle && !bFields)
        return RefuseWalk(walk, L"it is a damaged bitmap: its compression does not match its bit depth");
    if (bRle && header.nHeight < 0) return RefuseWalk(walk, L"it is a damaged bitmap: a run-length bitmap cannot be top-down");
    const DWORD dwMostColours = dwBits <= 8 ? (1u << dwBits) : 256;
    if (header.dwColours > dwMostColours) return RefuseWalk(walk, L"it is a damaged bitmap: its palette is larger than its depth allows");
    // A count of zero stands for the full palette at these depths: 8 bits gives 256 entries.
    // Without this, DibHeadBytes would leave the palette out.
    if (header.dwColours == 0 && dwBits <= 8) header.dwColours = dwMostColours;
    return TRUE;
}

ULONGLONG DibRows(const DibHeader& header)
{
    // Widened before the sign is changed, so the negation takes place in 64 bits.
    return header.nHeight < 0 ? static_cast<ULONGLONG>(-static_cast<LONGLONG>(header.nHeight))
                              : static_cast<ULONGLONG>(header.nHeight);
}

// The bytes between the header's start and the pixels: header, masks and palette.
ULONGLONG DibHeadBytes(const DibHeader& header)
{
    return static_cast<ULONGLONG>(header.dwHeaderSize) + header.dwMaskBytes +
           static_cast<ULONGLONG>(header.dwColours) * header.dwColourBytes;
}

}  // namespace

BOOL WalkBmp(const CDuiByteReader& file, DuiPictureWalk& walk)
{
    DWORD dwPixelOffset = 0;
    if (!file.StartsWith("BM", 2) || !file.Little32(10, dwPixelOffset))
        return RefuseWalk(walk, L"it is a damaged bitmap: its file header is cut short");
    DibHeader header;
    if (!ReadDibHeader(file.From(14), header, walk)) return FALSE;
    // For an 8-bit bitmap with a 40-byte header and full palette the pixels can start no earlier
    // than 14 + 40 + 256 * 4 = 1078. A gap after the palette is accepted.
    if (14 + DibHeadBytes(header) > dwPixelOffset || !file.Has(dwPixelOffset, 0))
        return RefuseWalk(walk, L"it is a damaged bitmap: its pixels do not lie after its palette inside the file");
    const ULONGLONG nRows = DibRows(header);
    // Run-length data has no fixed row length, so the header's stated size is taken, and a stated
    // zero is refused below. For the rest the product fits 64 bits, with strides under 2^33 and
    // rows under 2^31.
    const ULONGLONG nPixelBytes = header.dwCompression == 1 || header.dwCompression == 2
                                      ? header.dwImageSize
                                      : DibStride(static_cast<ULONGLONG>(header.nWidth), header.dwBits) * nRows;
    if (nPixelBytes == 0 || !file.Has(dwPixelOffset, nPixelBytes))
        return RefuseWalk(walk, L"it is a damaged bitmap: its pixel rows run past the end of the file");
    walk.size = CSize(header.nWidth, static_cast<LONG>(nRows));
    AddDecodedImage(walk, static_cast<ULONGLONG>(header.nWidth), nRows);
    return TRUE;
}

// ---- Icons and cursors --------------------------------------------------------------------------

namespace {

// An image of an icon stored as a DIB: its colour rows, then a mask of one bit a pixel, both
// half the height its header states, inside the bytes the directory gives it.
BOOL WalkIconDib(const CDuiByteReader& image, DuiPictureWalk& walk)
{
    DibHeader header;
    if (!ReadDibHeader(image, header, walk)) return FALSE;
    if (header.dwHeaderSize == 12 || header.nHeight < 0 || header.dwCompression == 1 || header.dwCompression == 2)
        return RefuseWalk(walk, L"it is a damaged icon: an image's header is no icon image's");
    const ULONGLONG nRows = DibRows(header) / 2;
    const ULONGLONG nWidth = static_cast<ULONGLONG>(header.nWidth);
    // A 32 x 32 icon image of 32 bits states a height of 64, so nRows is 32 and it needs 40 + (128
    // + 4) * 32 = 4264 bytes.
    const ULONGLONG nBytes = DibHeadBytes(header) + (DibStride(nWidth, header.dwBits) + DibStride(nWidth, 1)) * nRows;
    if (nRows == 0 || !image.Has(0, nBytes))
        return RefuseWalk(walk, L"it is a damaged icon: an image's rows run past the bytes its directory gives it");
    walk.size = CSize(header.nWidth, static_cast<LONG>(nRows));
    AddDecodedImage(walk, nWidth, nRows);
    return TRUE;
}

// Overwrites four bytes already in the vector and never grows it; only the low 32 bits of the
// value are kept.
void PutLittle32(std::vector<BYTE>& out, SIZE_T nAt, ULONGLONG nValue)
{
    for (int i = 0; i < 4; ++i) out[nAt + i] = static_cast<BYTE>((nValue >> (8 * i)) & 0xFF);
}

}  // namespace

BOOL WalkIcon(const CDuiByteReader& file, DuiPictureWalk& walk)
{
    DWORD dwCount = 0;
    if (!file.Little16(4, dwCount) || dwCount == 0) return RefuseWalk(walk, L"it is a damaged icon: it lists no images");
    const SIZE_T nDirectoryEnd = 6 + 16 * static_cast<SIZE_T>(dwCount);
    if (!file.Has(0, nDirectoryEnd)) return RefuseWalk(walk, L"it is a damaged icon: its directory runs past the end of the file");
    std::vector<std::vector<BYTE>> images;  // each image as the decoder gets it, when one is rebuilt
    BOOL bRebuilt = FALSE;
    for (DWORD i = 0; i < dwCount; ++i) {
        const SIZE_T nEntry = 6 + 16 * static_cast<SIZE_T>(i);
        DWORD dwBytes = 0, dwOffset = 0;
        file.Little32(nEntry + 8, dwBytes);
        file.Little32(nEntry + 12, dwOffset);
        // An image may not start inside the directory, whose entries are rewritten when the icon
        // is rebuilt.
        if (dwOffset < nDirectoryEnd || dwBytes == 0 || !file.Has(dwOffset, dwBytes))
            return RefuseWalk(walk, L"it is a damaged icon: an image lies outside the file");
        const CDuiByteReader image = file.From(dwOffset, dwBytes);
        DuiPictureWalk one;
        const BOOL bPng = image.StartsWith(kPngSignature, 8);
        if (!(bPng ? WalkPng(image, one) : WalkIconDib(image, one))) return RefuseWalk(walk, one.strFault);
        // Width and height are maximised separately, so images of 16 x 48 and 32 x 32 give 32 x
        // 48, which no single image need have.
        walk.size = CSize((std::max)(walk.size.cx, one.size.cx), (std::max)(walk.size.cy, one.size.cy));
        // AddDecodedImage keeps each figure at or below 2^62 - 1, so the sum cannot wrap before it
        // is capped.
        walk.ullDecodedBytes = (std::min)(walk.ullDecodedBytes + one.ullDecodedBytes, ~0ull >> 2);
        bRebuilt = bRebuilt || !one.rebuilt.empty();
        // Unchanged images are copied too, because a later one may turn out to be rebuilt, and
        // then all of them are laid out anew.
        images.push_back(one.rebuilt.empty() ? std::vector<BYTE>(image.Bytes(), image.Bytes() + image.Size())
                                             : std::move(one.rebuilt));
    }
    if (!bRebuilt) return TRUE;
    // The directory as it was, each entry pointing at its image as rebuilt.
    walk.rebuilt.assign(file.Bytes(), file.Bytes() + nDirectoryEnd);
    for (DWORD i = 0; i < dwCount; ++i) {
        const SIZE_T nEntry = 6 + 16 * static_cast<SIZE_T>(i);
        PutLittle32(walk.rebuilt, nEntry + 8, images[i].size());
        // The offset is taken before the append, while the vector's size is still the place where
        // this image will begin. With two images the directory ends at 38, so a first image of 100
        // bytes puts the second at 138.
        PutLittle32(walk.rebuilt, nEntry + 12, walk.rebuilt.size());
        AppendBytes(walk.rebuilt, images[i].data(), images[i].size());
    }
    return TRUE;
}
