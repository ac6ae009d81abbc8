// The directory layer of the zip reader: the end record, stepping through the central
// directory, and reading one entry's data (stored or raw-deflated).
#pragma once

#include "ZipInput.h"

#include <zlib.h>

#include <memory>
#include <vector>

// A little-endian field of the zip format, 1 to 4 bytes long.
inline DWORD ZipLittleEndian(const BYTE* p, int bytes)
{
    DWORD value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | p[i];
    return value;
}

// Codes of the directory layer (0 is success; reads answer a count instead).
enum ZipCursorCode {
    ZIPC_OK = 0,
    ZIPC_INPUT_ERROR = -1,
    ZIPC_END_OF_LIST = -100,
    ZIPC_BAD_ARGUMENT = -102,
    ZIPC_BAD_ARCHIVE = -103,
    ZIPC_NO_MEMORY = -104,
    ZIPC_CRC_ERROR = -105,
};

// The central directory fields of one entry, in the order of the zip format.
struct ZipCentralRecord {
    DWORD versionMadeBy;
    DWORD versionNeeded;
    DWORD flags;
    DWORD method;
    DWORD dosDateTime;  // time in the low word, date in the high word
    DWORD crc32;
    DWORD compressedSize;
    DWORD uncompressedSize;
    DWORD nameLength;
    DWORD extraLength;
    DWORD commentLength;
    DWORD diskStart;
    DWORD internalAttributes;
    DWORD externalAttributes;
    DWORD localHeaderOffset;
};

// Where the parts of an entry's local header lie (archive positions).
struct ZipLocalLayout {
    DWORD extraPosition;
    DWORD extraLength;
    DWORD dataPosition;
};

// The state of the entry open for reading.
struct ZipEntryStream {
    static constexpr DWORD kBufferSize = 16384;

    std::unique_ptr<BYTE[]> buffer;  // kBufferSize bytes, made only to read from a file
    z_stream inflater;
    BOOL inflateReady;
    DWORD nextCompressedPosition;
    ZipLocalLayout local;
    DWORD extraReadPosition;
    DWORD crc32;
    DWORD expectedCrc32;
    DWORD compressedLeft;
    DWORD uncompressedLeft;
    DWORD delivered;
    DWORD method;
};

// One record of a walk over the directory: its index, its stored name (not terminated, of
// record.nameLength bytes) and the record.
using ZipDirectoryVisitor = void (*)(void* context, DWORD index, const char* name, const ZipCentralRecord& record);

class ZipCursor {
public:
    static constexpr DWORD kCentralSignature = 0x02014b50;
    static constexpr DWORD kLocalSignature = 0x04034b50;
    static constexpr DWORD kEndSignature = 0x06054b50;

    explicit ZipCursor(std::unique_ptr<ZipInput> input);
    ~ZipCursor();
    ZipCursor(const ZipCursor&) = delete;
    ZipCursor& operator=(const ZipCursor&) = delete;

    // Reads the end record and steps to the first entry.
    int Open();

    DWORD GetEntryCount() const { return m_entryCount; }
    DWORD GetCommentLength() const { return m_commentLength; }
    int ReadComment(char* buffer, DWORD size);

    int GoToFirstEntry();
    int GoToNextEntry();
    // Steps forward (or restarts from the first entry); a record that cannot be read on
    // the way ends the walk with its code instead of looping.
    int GoToEntry(DWORD index);
    BOOL IsCurrentValid() const { return m_currentValid; }
    DWORD GetCurrentIndex() const { return m_currentIndex; }
    // From the first entry, the first whose stored name equals `name` (ASCII letters folded
    // when ignoring case); when none does, the cursor returns to where it stood.
    int LocateEntry(const char* name, BOOL ignoreCase);
    // Hands the records to `visit` in order straight from the directory's bytes, when they lie
    // in memory (a memory block, or a file's held directory), without moving the cursor.
    // Answers the count handed over: it stops where the bytes in memory end or a record cannot
    // be read there, and the rest is for GoToEntry (0 when the directory is not in memory).
    DWORD WalkDirectoryInMemory(ZipDirectoryVisitor visit, void* context);
    // The name is NUL-terminated when shorter than its buffer; null buffers are skipped.
    int GetCurrentEntryInfo(ZipCentralRecord* record, char* name, DWORD nameSize, void* extra, DWORD extraSize,
                            char* comment, DWORD commentSize);
    int CheckLocalHeader(ZipLocalLayout* layout);
    // Reads exactly `size` bytes at an archive position.
    int ReadAt(DWORD position, void* buffer, DWORD size);

    // The current entry's bytes in place, when it is stored and the input a memory block:
    // ZIPC_BAD_ARGUMENT when it is not, ZIPC_CRC_ERROR or another code when it is damaged.
    int GetStoredData(const BYTE** data, DWORD* size);
    int OpenCurrentEntry();
    // Answers the count produced, or a negative code: damaged data (including a stream
    // that ends before its stated size) and a CRC-32 mismatch at the end are errors.
    int ReadCurrentEntry(void* buffer, DWORD size);
    DWORD TellCurrentEntry() const;
    BOOL IsEndOfCurrentEntry() const;
    int ReadLocalExtraField(void* buffer, DWORD size);
    int CloseCurrentEntry();
    BOOL IsEntryOpen() const { return m_stream != nullptr; }

private:
    bool FindEndRecord(DWORD* position);
    int ReadEndRecord(DWORD position);
    int ReadCentralRecordAt(DWORD position);
    int GoToKnownEntry(DWORD index);
    int SeekArchive(ULONGLONG position);
    int RefillInput();
    int ReadStored(BYTE* out, DWORD space, DWORD* produced);
    int ReadInflated(BYTE* out, DWORD space, DWORD* produced);

    std::unique_ptr<ZipInput> m_input;
    DWORD m_entryCount = 0;
    DWORD m_commentLength = 0;
    DWORD m_preceding = 0;  // bytes in front of the archive in the input
    DWORD m_currentIndex = 0;
    DWORD m_currentPosition = 0;  // of the current central record
    BOOL m_currentValid = FALSE;
    ULONGLONG m_endRecordPosition = 0;  // input position
    DWORD m_directorySize = 0;
    DWORD m_directoryOffset = 0;
    ZipCentralRecord m_current = {};
    // Where each record walked to so far lies, by index: stepping back (or far ahead again)
    // needs no walk from the first record.
    std::vector<DWORD> m_entryPositions;
    std::unique_ptr<ZipEntryStream> m_stream;  // the entry open for reading
};
