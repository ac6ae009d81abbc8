// Our own reading of a whole picture file, before any decoder sees a byte of it.
//
// The decoder this program runs on (GDI+, under Wine) has faults and limits of its own: a BMP
// whose pixel offset lies past the end of the file, or a TIFF whose tiles are huge, ends the
// process; a PNG text chunk that inflates to gigabytes keeps it busy for minutes. So every
// structure a decoder would follow is followed here first, with every offset and count held
// to the file: PNG chunk by chunk (lengths, CRCs, header), BMP (header, bit depth, palette and
// every pixel row the header implies), icons and cursors image by image (each image's own
// header, not the directory's claim), TIFF directory by directory (the chain followed once, and
// every strip or tile inside the file). What fails is refused; what passes is handed on as it
// was read, or rebuilt of the parts kept (a PNG without the chunks the drawing has no use for).
#pragma once

#include <afxwin.h>

#include <vector>

#include "DuiByteReader.h"

struct DuiPictureWalk {
    CSize size;                    // the largest image of the file
    ULONGLONG ullDecodedBytes = 0;  // every image, frame or page decoded, 4 bytes a pixel
    DWORD dwFrames = 0;            // frames (GIF) or pages (TIFF) counted; 0 for other formats
    std::vector<BYTE> rebuilt;     // the bytes the decoder gets instead of the file's; empty: the file's
    CString strFault;              // what was wrong, for the refusal's line
};

// Each format's walk: FALSE, with strFault set, when any structure of the file is damaged,
// lies or is cut short. The one walk of a file is WalkPicture (DuiPictureSize.h).
BOOL WalkPng(const CDuiByteReader& file, DuiPictureWalk& walk);
BOOL WalkBmp(const CDuiByteReader& file, DuiPictureWalk& walk);
BOOL WalkIcon(const CDuiByteReader& file, DuiPictureWalk& walk);
BOOL WalkTiff(const CDuiByteReader& file, DuiPictureWalk& walk);

// Sets the fault and answers FALSE: `return RefuseWalk(walk, L"...")`.
BOOL RefuseWalk(DuiPictureWalk& walk, LPCWSTR lpszFault);
// Adds the bytes of one image of nWidth x nHeight decoded, saturating.
void AddDecodedImage(DuiPictureWalk& walk, ULONGLONG nWidth, ULONGLONG nHeight);
// The bytes of a row of nWidth pixels of nBits each, padded to four bytes as in a DIB or icon.
ULONGLONG DibStride(ULONGLONG nWidth, ULONGLONG nBits);
