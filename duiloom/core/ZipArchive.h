// The zip reader for skin packages: open an archive from memory, a file handle or a file
// name, find entries by name or index, extract them into memory, a handle or a file.
#pragma once

#include <windows.h>

#include "DuiLimits.h"

class ZipReader;

// Result codes; every public operation stores its code as the last result.
enum ZipResultCode {
    ZIP_OK = 0,
    ZIP_ERR_DUPLICATE_HANDLE = 0x100,
    ZIP_ERR_CREATE_FILE = 0x200,
    ZIP_ERR_NO_MEMORY = 0x300,
    ZIP_ERR_WRITE = 0x400,
    ZIP_ERR_NOT_FOUND = 0x500,
    ZIP_MORE_DATA = 0x600,
    ZIP_ERR_CORRUPT = 0x700,
    ZIP_ERR_READ = 0x800,
    ZIP_ERR_ARGUMENTS = 0x10000,
    ZIP_ERR_NOT_MEMORY_ZIP = 0x20000,
    ZIP_ERR_MEMORY_SIZE = 0x30000,
    ZIP_ERR_PREVIOUS = 0x40000,
    ZIP_ERR_ENDED = 0x50000,
    ZIP_ERR_SIZE_MISMATCH = 0x60000,
    ZIP_ERR_PARTIAL = 0x70000,
    ZIP_ERR_WRONG_MODE = 0x80000,
    ZIP_ERR_NOT_INITIALISED = 0x1000000,
    ZIP_ERR_SEEK = 0x2000000,
    ZIP_ERR_NO_CHANGE = 0x4000000,
    ZIP_ERR_FLATE = 0x5000000,
};

// Sources of ZipOpenArchive and targets of ZipExtractEntry.
enum ZipIoKind {
    ZIP_IO_HANDLE = 1,  // a HANDLE (a disk file)
    ZIP_IO_FILE = 2,    // a wide file name
    ZIP_IO_MEMORY = 3,  // a memory block of `length` bytes
};

// Entries larger than kZipMaxEntrySize (DuiLimits.h) answer ZIP_ERR_WRITE with nothing
// written. The framework refuses larger entries in memory too.

// The only kind of archive handle this reader makes.
constexpr int kZipArchiveForReading = 1;

struct ZipArchive {
    int kind;
    ZipReader* reader;  // owned
};

// One entry as handed to callers: times are access, creation and last write.
struct ZipEntryInfo {
    int index;
    char name[260];  // the stored 8-bit name, NUL-terminated (longer names are cut)
    DWORD attributes;
    FILETIME accessTime;
    FILETIME creationTime;
    FILETIME lastWriteTime;
    DWORD compressedSize;
    DWORD uncompressedSize;
};

struct ZipEntryInfoW {
    int index;
    wchar_t name[260];  // the stored name converted with the ANSI code page
    DWORD attributes;
    FILETIME accessTime;
    FILETIME creationTime;
    FILETIME lastWriteTime;
    DWORD compressedSize;
    DWORD uncompressedSize;
};

// Null on failure (the code is the last result; bytes without a readable directory give
// ZIP_ERR_CORRUPT). A memory block is read in place and must
// outlive the archive; a handle is duplicated, a file name opened with read sharing.
ZipArchive* ZipOpenArchive(const void* source, DWORD length, int kind);
int ZipCloseArchive(ZipArchive* archive);
// Index -1 fills only the index field, with the number of entries.
int ZipGetEntry(ZipArchive* archive, int index, ZipEntryInfo* info);
int ZipGetEntryW(ZipArchive* archive, int index, ZipEntryInfoW* info);
// The central directory's record alone, as ZipGetEntryW answers it but with the DOS time in
// all three times: the entry's local header is not read, so a walk over every entry reads the
// directory only. An extraction still checks the header and refuses a damaged one.
int ZipGetDirectoryEntryW(ZipArchive* archive, int index, ZipEntryInfoW* info);
// One entry as a walk over the directory hands it over: the stored 8-bit name where it lies
// (not terminated; cut as ZipEntryInfo's name is, at 259 bytes or a NUL), valid during the call.
struct ZipDirectoryItem {
    int index;
    const char* name;
    DWORD nameLength;
    DWORD compressedSize;
    DWORD uncompressedSize;
};
typedef void (*ZipDirectoryItemVisitor)(void* context, const ZipDirectoryItem& item);
// Hands every entry whose central record can be read to `visit`, in index order, as
// ZipGetDirectoryEntryW would answer it one by one, but straight from the directory's bytes
// where they are in memory: nothing is converted or copied for an entry.
int ZipWalkDirectory(ZipArchive* archive, ZipDirectoryItemVisitor visit, void* context);
// Not found: ZIP_ERR_NOT_FOUND and index -1 (the narrow record is zeroed with index -1,
// the wide one is left alone). `index` and `info` may be null.
int ZipFindEntry(ZipArchive* archive, LPCWSTR name, BOOL ignoreCase, int* index, ZipEntryInfo* info);
int ZipFindEntryW(ZipArchive* archive, LPCWSTR name, BOOL ignoreCase, int* index, ZipEntryInfoW* info);
// Into memory, ZIP_MORE_DATA means bytes were delivered and the entry stays open for the
// next call with the same index. Into a file, the name must be relative: it is created
// under the folder that was current when the archive was opened, never outside it.
int ZipExtractEntry(ZipArchive* archive, int index, void* target, DWORD length, int kind);
// The bytes of a stored (uncompressed) entry of a memory archive, where they lie: checked like
// an extraction (local header, CRC-32) but not copied; valid while the memory block is.
// Any other entry or source answers ZIP_ERR_NOT_MEMORY_ZIP, a damaged one ZIP_ERR_CORRUPT,
// and *data stays null; ZipExtractEntry still reads those entries that can be read.
int ZipGetStoredEntry(ZipArchive* archive, int index, const BYTE** data, DWORD* size);
// Copies the code's text (code 1: the last result), cut to size - 1 characters and
// terminated; answers the text's full length.
int ZipResultText(int code, char* buffer, int size);
BOOL ZipIsArchive(ZipArchive* archive);
int ZipLastResult();
