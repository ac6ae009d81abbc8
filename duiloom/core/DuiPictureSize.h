// The size a picture claims in its header, read before anything is decoded, and the limit
// every skin picture must keep.
//
// A compressed picture can be tiny and still decode to gigabytes (a few KB of PNG that claims
// 16000 x 16000 pixels); the product is a 32-bit process whose address space such a picture
// would exhaust. So the loaders read the dimensions first and refuse a picture that is wider or
// higher than 8192 pixels, or whose decoded form (4 bytes a pixel) would exceed 64 MiB. Skin
// pictures are window-sized at most; the limit leaves ample room (4096 x 4096, or 8192 x 2048).
#pragma once

#include <afxwin.h>

#include "DuiLimits.h"
#include "DuiPictureWalk.h"

// A small file can also keep the decoder busy for minutes without claiming a large size: a
// progressive JPEG is decoded over the whole picture once per scan (about 2 ms a scan per
// megapixel under Wine), and every PNG chunk besides the image data (IDAT) costs the decoder
// about 0.7 ms of metadata handling. Real pictures have a dozen such chunks and a progressive
// JPEG about ten scans, so the bounds leave them ample room while a picture at the bounds
// still decodes in well under a second (the bounds are in DuiLimits.h).

// The width and height the header claims, for PNG, JPEG, GIF, BMP, ICO/CUR, TIFF, EMF and
// placeable WMF (metafiles in pixels at the screen's resolution). FALSE when the format is none
// of these or its header is cut short or says nothing of the size.
BOOL ReadPictureSize(const BYTE* pBytes, SIZE_T nSize, CSize& size);

// FALSE when the claimed size exceeds the limit, or when the size cannot be read: a picture
// whose size is unknown is never handed to the decoder. Every refusal writes one log line,
// naming the picture when lpszName is given.
BOOL IsPictureSizeAllowed(const BYTE* pBytes, SIZE_T nSize, LPCTSTR lpszName);

// How many chunks besides its image data a PNG has (the most of an icon's PNG images), or
// scans a JPEG, counted up to one past the bound; 0 for other formats. Bytes after a cut-short or damaged part are not counted: the decoder refuses them.
DWORD CountPictureParts(const BYTE* pBytes, SIZE_T nSize);

// Our own walk of the whole file (DuiPictureWalk.h), for a picture whose header claimed `size`:
// FALSE, strFault set, when a structure is damaged; GIF frames counted.
BOOL WalkPicture(const BYTE* pBytes, SIZE_T nSize, const CSize& size, DuiPictureWalk& walk);

// The check every picture passes before it reaches the decoder, each part read once: its size
// (IsPictureSizeAllowed), its length, the walk of the whole file, its frames or pages, its chunks
// or scans, then what is left of the load's budget for the bytes the walk found it decodes to.
// Every refusal writes one log line. The decoder is to get walk.rebuilt when it is not empty.
BOOL IsPictureAllowed(const BYTE* pBytes, SIZE_T nSize, LPCTSTR lpszName, DuiPictureWalk& walk);

// FALSE, with one log line naming the picture, for a file longer than kDuiMaxPictureFileBytes:
// checked before a file is read.
BOOL IsPictureFileSizeAllowed(ULONGLONG ullFileBytes, LPCTSTR lpszName);
