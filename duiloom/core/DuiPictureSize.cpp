#include "DuiPictureSize.h"

#include <algorithm>
#include <cstring>

#include "DuiByteReader.h"
#include "DuiLoadBudget.h"
#include "DuiSystem.h"

namespace {


using HeaderReader = CDuiByteReader;

BOOL SetSize(DWORD dwWidth, DWORD dwHeight, CSize& size)
{
    // Values beyond LONG are refused by the limit anyway; keep them large, not negative.
    const DWORD dwMax = 0x7FFFFFFF;
    size = CSize(static_cast<LONG>(dwWidth > dwMax ? dwMax : dwWidth), static_cast<LONG>(dwHeight > dwMax ? dwMax : dwHeight));
    return TRUE;
}

BOOL ReadPngSize(const HeaderReader& head, CSize& size)
{
    DWORD dwWidth = 0, dwHeight = 0;
    if (!head.StartsWith("IHDR", 4, 12) || !head.Big32(16, dwWidth) || !head.Big32(20, dwHeight)) return FALSE;
    return SetSize(dwWidth, dwHeight, size);
}

BOOL IsJpegFrameMarker(DWORD dwMarker)
{
    // Start-of-frame markers; C4 (Huffman tables), C8 (reserved) and CC (arithmetic tables) are not.
    return dwMarker >= 0xC0 && dwMarker <= 0xCF && dwMarker != 0xC4 && dwMarker != 0xC8 && dwMarker != 0xCC;
}

BOOL ReadJpegSize(const HeaderReader& head, CSize& size)
{
    SIZE_T nOffset = 2;
    DWORD dwByte = 0;
    while (head.Byte(nOffset, dwByte)) {
        if (dwByte != 0xFF) return FALSE;
        DWORD dwMarker = 0;
        // Any number of fill bytes may precede a marker.
        do {
            ++nOffset;
        } while (head.Byte(nOffset, dwMarker) && dwMarker == 0xFF);
        if (!head.Byte(nOffset, dwMarker)) return FALSE;
        ++nOffset;
        if (dwMarker == 0xD8 || (dwMarker >= 0xD0 && dwMarker <= 0xD7) || dwMarker == 0x01) continue;  // no length
        if (dwMarker == 0xD9 || dwMarker == 0xDA) return FALSE;  // end of image or scan data before any frame
        DWORD dwLength = 0;
        if (!head.Big16(nOffset, dwLength) || dwLength < 2) return FALSE;
        if (IsJpegFrameMarker(dwMarker)) {
            DWORD dwHeight = 0, dwWidth = 0;
            if (!head.Big16(nOffset + 3, dwHeight) || !head.Big16(nOffset + 5, dwWidth)) return FALSE;
            return SetSize(dwWidth, dwHeight, size);
        }
        nOffset += dwLength;
    }
    return FALSE;
}

BOOL ReadGifSize(const HeaderReader& head, CSize& size)
{
    DWORD dwWidth = 0, dwHeight = 0;
    if (!head.Little16(6, dwWidth) || !head.Little16(8, dwHeight)) return FALSE;
    return SetSize(dwWidth, dwHeight, size);
}

BOOL ReadBmpSize(const HeaderReader& head, CSize& size)
{
    DWORD dwHeaderSize = 0, dwWidth = 0, dwHeight = 0;
    if (!head.Little32(14, dwHeaderSize)) return FALSE;
    if (dwHeaderSize == 12) {  // the old core header: 16-bit sizes
        if (!head.Little16(18, dwWidth) || !head.Little16(20, dwHeight)) return FALSE;
        return SetSize(dwWidth, dwHeight, size);
    }
    if (!head.Little32(18, dwWidth) || !head.Little32(22, dwHeight)) return FALSE;
    // A negative height marks a top-down bitmap; a negative width is no picture.
    const LONG nHeight = static_cast<LONG>(dwHeight);
    const DWORD dwRows = nHeight < 0 ? static_cast<DWORD>(-static_cast<LONGLONG>(nHeight)) : dwHeight;
    return SetSize(dwWidth, dwRows, size);
}

// Icons and cursors: the largest image, each as its own header states it (a PNG's IHDR, a
// DIB's header, which holds colour rows and mask: half its height), whatever the directory says.
BOOL ReadIconSize(const HeaderReader& head, CSize& size)
{
    DWORD dwCount = 0;
    if (!head.Little16(4, dwCount) || dwCount == 0) return FALSE;
    LONG nWidth = 0, nHeight = 0;
    for (DWORD i = 0; i < dwCount; ++i) {
        DWORD dwOffset = 0, dwWidth = 0, dwHeight = 0;
        if (!head.Little32(6 + 16 * static_cast<SIZE_T>(i) + 12, dwOffset)) return FALSE;
        CSize sizeImage;
        const HeaderReader image = head.From(dwOffset);
        if (image.StartsWith("\x89PNG\r\n\x1a\n", 8)) {
            if (!ReadPngSize(image, sizeImage)) return FALSE;
        } else if (image.Little32(4, dwWidth) && image.Little32(8, dwHeight)) {
            SetSize(dwWidth, dwHeight / 2, sizeImage);
        } else {
            return FALSE;
        }
        nWidth = (std::max)(nWidth, sizeImage.cx);
        nHeight = (std::max)(nHeight, sizeImage.cy);
    }
    size = CSize(nWidth, nHeight);
    return TRUE;
}

BOOL ReadTiffDirectorySize(const HeaderReader& head, BOOL bBig, DWORD dwDirectory, CSize& size)
{
    DWORD dwCount = 0;
    if (!head.Field(dwDirectory, 2, bBig, dwCount)) return FALSE;
    DWORD dwWidth = 0, dwHeight = 0;
    BOOL bWidth = FALSE, bHeight = FALSE;
    for (DWORD i = 0; i < dwCount; ++i) {
        const SIZE_T nEntry = static_cast<SIZE_T>(dwDirectory) + 2 + 12 * static_cast<SIZE_T>(i);
        DWORD dwTag = 0, dwType = 0, dwValue = 0;
        if (!head.Field(nEntry, 2, bBig, dwTag) || !head.Field(nEntry + 2, 2, bBig, dwType)) return FALSE;
        if (dwTag != 256 && dwTag != 257) continue;
        // A SHORT value sits in the first two bytes of the value field, a LONG fills it.
        if (!head.Field(nEntry + 8, dwType == 3 ? 2 : 4, bBig, dwValue)) return FALSE;
        if (dwTag == 256) {
            dwWidth = dwValue;
            bWidth = TRUE;
        } else {
            dwHeight = dwValue;
            bHeight = TRUE;
        }
    }
    return bWidth && bHeight && SetSize(dwWidth, dwHeight, size);
}

BOOL ReadTiffSize(const HeaderReader& head, CSize& size)
{
    const BOOL bBig = head.StartsWith("MM", 2);
    DWORD dwDirectory = 0;
    return head.Field(4, 4, bBig, dwDirectory) && ReadTiffDirectorySize(head, bBig, dwDirectory, size);
}

// The screen's pixels per inch, across and down; 96 when the screen cannot be asked.
CSize ScreenPixelsPerInch()
{
    CSize dpi(96, 96);
    if (HDC hScreen = ::GetDC(nullptr)) {
        dpi = CSize(::GetDeviceCaps(hScreen, LOGPIXELSX), ::GetDeviceCaps(hScreen, LOGPIXELSY));
        ::ReleaseDC(nullptr, hScreen);
    }
    return CSize(dpi.cx > 0 ? dpi.cx : 96, dpi.cy > 0 ? dpi.cy : 96);
}

// |nUnits| * nMultiplier / nDivisor, rounded up: a length of nDivisor units a multiplier's worth
// of pixels. Both factors are clamped so that the product cannot overflow; the results that
// clamping changes are far beyond the limit anyway.
ULONGLONG Scaled(LONGLONG nUnits, LONGLONG nMultiplier, LONGLONG nDivisor)
{
    const ULONGLONG nMax32 = 0xFFFFFFFF, nMax31 = 0x7FFFFFFF;
    const ULONGLONG nAbsolute = (std::min)(static_cast<ULONGLONG>(nUnits < 0 ? -nUnits : nUnits), nMax32);
    const ULONGLONG nFactor = (std::min)(static_cast<ULONGLONG>(nMultiplier), nMax31);
    const ULONGLONG nBelow = static_cast<ULONGLONG>(nDivisor);
    return (nAbsolute * nFactor + nBelow - 1) / nBelow;
}

BOOL SetLargeSize(ULONGLONG nWidth, ULONGLONG nHeight, CSize& size)
{
    const ULONGLONG nMax = 0x7FFFFFFF;
    return SetSize(static_cast<DWORD>(nWidth > nMax ? nMax : nWidth), static_cast<DWORD>(nHeight > nMax ? nMax : nHeight),
                   size);
}

LONG SignedField(DWORD dwValue, int nBytes)
{
    return nBytes == 2 ? static_cast<LONG>(static_cast<SHORT>(dwValue)) : static_cast<LONG>(dwValue);
}

// An enhanced metafile claims its size three ways: its bounds in device pixels, its frame in
// hundredths of a millimetre, and the reference device (pixels and millimetres) against which
// a decoder may turn the frame into pixels. The largest claim is the one that counts.
BOOL ReadEmfSize(const HeaderReader& head, CSize& size)
{
    DWORD dwField[8] = {};
    for (int i = 0; i < 8; ++i) {
        if (!head.Little32(8 + 4 * i, dwField[i])) return FALSE;
    }
    const LONGLONG nBoundsX = static_cast<LONGLONG>(SignedField(dwField[2], 4)) - SignedField(dwField[0], 4);
    const LONGLONG nBoundsY = static_cast<LONGLONG>(SignedField(dwField[3], 4)) - SignedField(dwField[1], 4);
    const LONGLONG nFrameX = static_cast<LONGLONG>(SignedField(dwField[6], 4)) - SignedField(dwField[4], 4);
    const LONGLONG nFrameY = static_cast<LONGLONG>(SignedField(dwField[7], 4)) - SignedField(dwField[5], 4);
    const CSize dpi = ScreenPixelsPerInch();
    ULONGLONG nWidth = (std::max)(static_cast<ULONGLONG>(nBoundsX < 0 ? -nBoundsX : nBoundsX) + 1,
                                  Scaled(nFrameX, dpi.cx, 2540));
    ULONGLONG nHeight = (std::max)(static_cast<ULONGLONG>(nBoundsY < 0 ? -nBoundsY : nBoundsY) + 1,
                                   Scaled(nFrameY, dpi.cy, 2540));
    DWORD dwDeviceX = 0, dwDeviceY = 0, dwMillimetresX = 0, dwMillimetresY = 0;
    if (head.Little32(72, dwDeviceX) && head.Little32(76, dwDeviceY) && head.Little32(80, dwMillimetresX) &&
        head.Little32(84, dwMillimetresY)) {
        const LONGLONG nDeviceX = SignedField(dwDeviceX, 4), nDeviceY = SignedField(dwDeviceY, 4);
        const LONGLONG nMmX = SignedField(dwMillimetresX, 4), nMmY = SignedField(dwMillimetresY, 4);
        if (nDeviceX > 0 && nMmX > 0)
            nWidth = (std::max)(nWidth, Scaled(nFrameX, nDeviceX, nMmX * 100));
        if (nDeviceY > 0 && nMmY > 0)
            nHeight = (std::max)(nHeight, Scaled(nFrameY, nDeviceY, nMmY * 100));
    }
    return SetLargeSize(nWidth, nHeight, size);
}

// A placeable metafile: its box in logical units, of which its header says how many make an
// inch. A plain metafile states no size at all and is not read.
BOOL ReadWmfSize(const HeaderReader& head, CSize& size)
{
    DWORD dwLeft = 0, dwTop = 0, dwRight = 0, dwBottom = 0, dwPerInch = 0;
    if (!head.Little16(6, dwLeft) || !head.Little16(8, dwTop) || !head.Little16(10, dwRight) ||
        !head.Little16(12, dwBottom) || !head.Little16(14, dwPerInch) || dwPerInch == 0)
        return FALSE;
    const CSize dpi = ScreenPixelsPerInch();
    const LONGLONG nUnitsX = static_cast<LONGLONG>(SignedField(dwRight, 2)) - SignedField(dwLeft, 2);
    const LONGLONG nUnitsY = static_cast<LONGLONG>(SignedField(dwBottom, 2)) - SignedField(dwTop, 2);
    return SetLargeSize(Scaled(nUnitsX, dpi.cx, dwPerInch), Scaled(nUnitsY, dpi.cy, dwPerInch), size);
}

// Chunks other than IDAT up to IEND, counted to one past kDuiMaxPngChunks at most. Image
// data may come in any number of chunks (an encoder's 8 KB each), which cost the decoder little.
DWORD CountPngChunks(const HeaderReader& head)
{
    DWORD dwCount = 0;
    SIZE_T nOffset = 8;
    DWORD dwLength = 0;
    while (dwCount <= kDuiMaxPngChunks && head.Big32(nOffset, dwLength) && head.Has(nOffset + 4, 4)) {
        if (!head.StartsWith("IDAT", 4, nOffset + 4)) ++dwCount;
        if (head.StartsWith("IEND", 4, nOffset + 4) || dwLength > 0x7FFFFFFF) break;
        nOffset += 12 + static_cast<SIZE_T>(dwLength);
    }
    return dwCount;
}

// The offset of the marker that ends the entropy-coded data starting at nOffset: a 0xFF that
// is neither a stuffed zero, a fill byte nor a restart marker. The data's size when none is.
SIZE_T SkipJpegScanData(const BYTE* pBytes, SIZE_T nSize, SIZE_T nOffset)
{
    while (nOffset < nSize) {
        const void* pFound = memchr(pBytes + nOffset, 0xFF, nSize - nOffset);
        if (pFound == nullptr) return nSize;
        nOffset = static_cast<SIZE_T>(static_cast<const BYTE*>(pFound) - pBytes);
        if (nOffset + 1 >= nSize) return nSize;
        const BYTE next = pBytes[nOffset + 1];
        if (next == 0xFF) {
            ++nOffset;
        } else if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
            nOffset += 2;
        } else {
            return nOffset;
        }
    }
    return nSize;
}

// The marker at or after nOffset as a decoder finds it: bytes other than 0xFF (junk between
// segments, the rest of a scan's data) are skipped, then fill bytes, and a stuffed zero is no
// marker. nOffset ends past the marker; 0 when the bytes end first.
DWORD NextJpegMarker(const BYTE* pBytes, SIZE_T nSize, SIZE_T& nOffset)
{
    while (nOffset < nSize) {
        const void* pFound = memchr(pBytes + nOffset, 0xFF, nSize - nOffset);
        if (pFound == nullptr) break;
        nOffset = static_cast<SIZE_T>(static_cast<const BYTE*>(pFound) - pBytes) + 1;
        while (nOffset < nSize && pBytes[nOffset] == 0xFF) ++nOffset;
        if (nOffset >= nSize) break;
        const BYTE marker = pBytes[nOffset++];
        if (marker != 0x00) return marker;
    }
    nOffset = nSize;
    return 0;
}

// Start-of-scan markers to the end of the stream, counted to one past kDuiMaxJpegScans at most.
// The walk goes on as far as a decoder could: past junk between segments, restart markers, an
// end of image followed by another image, and segments too short to hold their own length.
DWORD CountJpegScans(const BYTE* pBytes, SIZE_T nSize)
{
    const HeaderReader head(pBytes, nSize);
    DWORD dwScans = 0;
    SIZE_T nOffset = 2;
    while (dwScans <= kDuiMaxJpegScans) {
        const DWORD dwMarker = NextJpegMarker(pBytes, nSize, nOffset);
        if (dwMarker == 0) break;
        if (dwMarker == 0xD8 || dwMarker == 0xD9 || (dwMarker >= 0xD0 && dwMarker <= 0xD7) || dwMarker == 0x01) continue;
        DWORD dwLength = 0;
        if (!head.Big16(nOffset, dwLength)) break;
        nOffset += (std::max)(dwLength, static_cast<DWORD>(2));
        if (dwMarker == 0xDA) {
            ++dwScans;
            nOffset = SkipJpegScanData(pBytes, nSize, nOffset);
        }
    }
    return dwScans;
}

// ---- Frames and pages ----

// The sub-blocks of a GIF extension or image, from nOffset to past their terminator; FALSE when
// the bytes end first.
BOOL SkipGifSubBlocks(const HeaderReader& head, SIZE_T& nOffset)
{
    DWORD dwCount = 0;
    while (head.Byte(nOffset, dwCount)) {
        nOffset += 1 + dwCount;
        if (dwCount == 0) return TRUE;
    }
    return FALSE;
}

// Adds one frame of nWidth x nHeight pixels, drawn on a canvas of sizeCanvas, to the decoded
// bytes: each frame is decoded at least as large as the canvas it is shown on.
void AddFrameBytes(ULONGLONG nWidth, ULONGLONG nHeight, const CSize& sizeCanvas, ULONGLONG& ullBytes)
{
    const ULONGLONG nCanvas = static_cast<ULONGLONG>(sizeCanvas.cx) * static_cast<ULONGLONG>(sizeCanvas.cy);
    const ULONGLONG nFrame = (std::max)(nWidth * nHeight, nCanvas) * 4;
    const ULONGLONG nMost = ~0ull >> 2;
    ullBytes = ullBytes > nMost - (std::min)(nFrame, nMost) ? nMost : ullBytes + nFrame;
}

// The images of a GIF up to its trailer, counted to one past kDuiMaxPictureFrames at most.
void CountGifFrames(const HeaderReader& head, DWORD& dwFrames, ULONGLONG& ullBytes)
{
    CSize sizeCanvas;
    DWORD dwFlags = 0;
    if (!ReadGifSize(head, sizeCanvas) || !head.Byte(10, dwFlags)) return;
    SIZE_T nOffset = 13 + ((dwFlags & 0x80) ? 3 * (static_cast<SIZE_T>(2) << (dwFlags & 7)) : 0);
    DWORD dwBlock = 0;
    while (dwFrames <= kDuiMaxPictureFrames && head.Byte(nOffset, dwBlock)) {
        if (dwBlock == 0x21) {  // an extension: its label, then sub-blocks
            nOffset += 2;
            if (!SkipGifSubBlocks(head, nOffset)) return;
        } else if (dwBlock == 0x2C) {  // an image: descriptor, local colours, code size, sub-blocks
            DWORD dwWidth = 0, dwHeight = 0, dwImageFlags = 0;
            if (!head.Little16(nOffset + 5, dwWidth) || !head.Little16(nOffset + 7, dwHeight) ||
                !head.Byte(nOffset + 9, dwImageFlags))
                return;
            ++dwFrames;
            AddFrameBytes(dwWidth, dwHeight, sizeCanvas, ullBytes);
            nOffset += 10 + ((dwImageFlags & 0x80) ? 3 * (static_cast<SIZE_T>(2) << (dwImageFlags & 7)) : 0) + 1;
            if (!SkipGifSubBlocks(head, nOffset)) return;
        } else {
            return;  // the trailer, or bytes no decoder reads on from
        }
    }
}

BOOL IsJpeg(const HeaderReader& head) { return head.StartsWith("\xFF\xD8\xFF", 3); }
BOOL IsPng(const HeaderReader& head) { return head.StartsWith("\x89PNG\r\n\x1a\n", 8); }
BOOL IsIcon(const HeaderReader& head) { return head.StartsWith("\0\0\1\0", 4) || head.StartsWith("\0\0\2\0", 4); }

// The images of an icon or cursor stored as PNG go to the same decoder: the most chunks any
// of them has.
DWORD CountIconPngChunks(const HeaderReader& head)
{
    DWORD dwImages = 0, dwMost = 0, dwOffset = 0;
    if (!head.Little16(4, dwImages)) return 0;
    for (DWORD i = 0; i < dwImages && dwMost <= kDuiMaxPngChunks; ++i) {
        if (!head.Little32(6 + 16 * static_cast<SIZE_T>(i) + 12, dwOffset)) break;
        const HeaderReader image = head.From(dwOffset);
        if (IsPng(image)) dwMost = (std::max)(dwMost, CountPngChunks(image));
    }
    return dwMost;
}

}  // namespace

BOOL ReadPictureSize(const BYTE* pBytes, SIZE_T nSize, CSize& size)
{
    const HeaderReader head(pBytes, nSize);
    if (head.StartsWith("\x89PNG\r\n\x1a\n", 8)) return ReadPngSize(head, size);
    if (head.StartsWith("\xFF\xD8\xFF", 3)) return ReadJpegSize(head, size);
    if (head.StartsWith("GIF87a", 6) || head.StartsWith("GIF89a", 6)) return ReadGifSize(head, size);
    if (head.StartsWith("BM", 2)) return ReadBmpSize(head, size);
    if (head.StartsWith("\0\0\1\0", 4) || head.StartsWith("\0\0\2\0", 4)) return ReadIconSize(head, size);
    if (head.StartsWith("II*\0", 4) || head.StartsWith("MM\0*", 4)) return ReadTiffSize(head, size);
    if (head.StartsWith("\x01\0\0\0", 4) && head.StartsWith(" EMF", 4, 40)) return ReadEmfSize(head, size);
    if (head.StartsWith("\xD7\xCD\xC6\x9A", 4)) return ReadWmfSize(head, size);
    return FALSE;
}

namespace {

LPCWSTR NameOf(LPCTSTR lpszName) { return lpszName ? lpszName : L"(in memory)"; }

BOOL IsSizeAllowed(const CSize& size, LPCTSTR lpszName)
{
    const ULONGLONG nDecoded = static_cast<ULONGLONG>(size.cx) * static_cast<ULONGLONG>(size.cy) * 4;
    if (size.cx <= kDuiMaxPictureSide && size.cy <= kDuiMaxPictureSide && nDecoded <= kDuiMaxPictureBytes) return TRUE;
    DuiSystem::WriteLog(DuiSystem::LOG_LEVEL_ERROR, L"Load picture %s failed, %ld x %ld pixels exceed the limit of %ld a side or %u MiB decoded",
                        NameOf(lpszName), size.cx, size.cy, kDuiMaxPictureSide,
                        static_cast<unsigned>(kDuiMaxPictureBytes / (1024 * 1024)));
    return FALSE;
}

BOOL ReadAllowedSize(const BYTE* pBytes, SIZE_T nSize, LPCTSTR lpszName, CSize& size)
{
    if (ReadPictureSize(pBytes, nSize, size)) return IsSizeAllowed(size, lpszName);
    DuiSystem::WriteLog(DuiSystem::LOG_LEVEL_ERROR, L"Load picture %s failed, its size cannot be read (unknown format or damaged header)",
                        NameOf(lpszName));
    return FALSE;
}

// The frames or pages counted by the walk against their bounds.
BOOL AreFramesAllowed(const DuiPictureWalk& walk, LPCTSTR lpszName)
{
    if (walk.dwFrames > kDuiMaxPictureFrames) {
        DuiSystem::WriteLog(DuiSystem::LOG_LEVEL_ERROR, L"Load picture %s failed, it has more than %lu frames or pages, the limit",
                            NameOf(lpszName), kDuiMaxPictureFrames);
        return FALSE;
    }
    if (walk.dwFrames != 0 && walk.ullDecodedBytes > kDuiMaxAnimationBytes) {
        DuiSystem::WriteLog(DuiSystem::LOG_LEVEL_ERROR, L"Load picture %s failed, its frames take more than %I64u bytes decoded, the limit",
                            NameOf(lpszName), kDuiMaxAnimationBytes);
        return FALSE;
    }
    return TRUE;
}

BOOL ArePartsAllowed(const BYTE* pBytes, SIZE_T nSize, LPCTSTR lpszName)
{
    const HeaderReader head(pBytes, nSize);
    const BOOL bPng = IsPng(head) || IsIcon(head);
    if (!bPng && !IsJpeg(head)) return TRUE;
    const DWORD dwLimit = bPng ? kDuiMaxPngChunks : kDuiMaxJpegScans;
    if (CountPictureParts(pBytes, nSize) <= dwLimit) return TRUE;
    DuiSystem::WriteLog(DuiSystem::LOG_LEVEL_ERROR, L"Load picture %s failed, it has more than %lu %s, the limit",
                        NameOf(lpszName), dwLimit, bPng ? L"PNG chunks besides image data" : L"JPEG scans");
    return FALSE;
}

}  // namespace

BOOL IsPictureSizeAllowed(const BYTE* pBytes, SIZE_T nSize, LPCTSTR lpszName)
{
    CSize size;
    return ReadAllowedSize(pBytes, nSize, lpszName, size);
}

DWORD CountPictureParts(const BYTE* pBytes, SIZE_T nSize)
{
    const HeaderReader head(pBytes, nSize);
    if (IsPng(head)) return CountPngChunks(head);
    if (IsJpeg(head)) return CountJpegScans(pBytes, nSize);
    if (IsIcon(head)) return CountIconPngChunks(head);
    return 0;
}

BOOL WalkPicture(const BYTE* pBytes, SIZE_T nSize, const CSize& size, DuiPictureWalk& walk)
{
    const HeaderReader head(pBytes, nSize);
    walk = DuiPictureWalk();
    if (IsPng(head)) return WalkPng(head, walk);
    if (head.StartsWith("BM", 2)) return WalkBmp(head, walk);
    if (IsIcon(head)) return WalkIcon(head, walk);
    if (head.StartsWith("II*\0", 4) || head.StartsWith("MM\0*", 4)) return WalkTiff(head, walk);
    // GIF and JPEG: their frames and scans are counted; metafiles by their header alone.
    walk.size = size;
    if (head.StartsWith("GIF87a", 6) || head.StartsWith("GIF89a", 6)) {
        CountGifFrames(head, walk.dwFrames, walk.ullDecodedBytes);
        if (walk.dwFrames == 0) return RefuseWalk(walk, L"it is a damaged GIF file: it holds no image");
    }
    if (walk.ullDecodedBytes == 0) AddDecodedImage(walk, static_cast<ULONGLONG>(size.cx), static_cast<ULONGLONG>(size.cy));
    return TRUE;
}

BOOL IsPictureFileSizeAllowed(ULONGLONG ullFileBytes, LPCTSTR lpszName)
{
    if (ullFileBytes <= kDuiMaxPictureFileBytes) return TRUE;
    DuiSystem::WriteLog(DuiSystem::LOG_LEVEL_ERROR, L"Load picture %s failed, it has more than %I64u bytes of file, the limit",
                        NameOf(lpszName), kDuiMaxPictureFileBytes);
    return FALSE;
}

BOOL IsPictureAllowed(const BYTE* pBytes, SIZE_T nSize, LPCTSTR lpszName, DuiPictureWalk& walk)
{
    CSize size;
    if (!ReadAllowedSize(pBytes, nSize, lpszName, size) || !IsPictureFileSizeAllowed(nSize, lpszName)) return FALSE;
    if (!WalkPicture(pBytes, nSize, size, walk)) {
        DuiSystem::WriteLog(DuiSystem::LOG_LEVEL_ERROR, L"Load picture %s failed, %s", NameOf(lpszName), walk.strFault.GetString());
        return FALSE;
    }
    if (!AreFramesAllowed(walk, lpszName) || !ArePartsAllowed(pBytes, nSize, lpszName)) return FALSE;
    // Within a load, a picture that would pass the load's bound once decoded is not decoded at all.
    return CDuiLoadBudget::HasPictureBytesLeft(walk.ullDecodedBytes, NameOf(lpszName));
}
