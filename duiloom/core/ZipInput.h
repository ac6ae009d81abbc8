// Where a zip archive's bytes come from: a memory block read in place, or a file handle.
#pragma once

#include <windows.h>

#include <memory>

enum ZipSeekOrigin {
    ZIP_SEEK_SET = 0,
    ZIP_SEEK_CUR = 1,
    ZIP_SEEK_END = 2,
};

class ZipInput {
public:
    static constexpr int kSeekUnseekable = 29;
    static constexpr int kSeekBadOrigin = 19;
    static constexpr int kSeekFailed = -1;

    // What the maker of a file input already knows of its handle, so that it is not asked again:
    // each question is a system call, and under Wine one costs as much as a small read.
    enum HandleFacts {
        kHandleUnknown = 0,
        kHandleIsDisk = 1,    // the handle's type was asked and is FILE_TYPE_DISK
        kHandleAtStart = 2,   // just opened: its position is 0
    };

    // The block is not copied and must outlive the input.
    ZipInput(const BYTE* block, DWORD length);
    // Takes ownership of the handle; positions count from its current position. A disk file is
    // read ahead in blocks of kReadAhead: the directory and the headers are read field by field,
    // and a system call per field costs more than the rest of opening a package.
    explicit ZipInput(HANDLE file, int knownFacts = kHandleUnknown);
    ~ZipInput();
    ZipInput(const ZipInput&) = delete;
    ZipInput& operator=(const ZipInput&) = delete;

    BOOL CanSeek() const { return m_canSeek; }
    BOOL IsMemory() const { return !m_fromHandle; }
    BOOL HasReadError() const { return m_readError; }
    DWORD GetInitialOffset() const { return m_initialOffset; }
    // Once the directory is known, positions become plain input positions.
    void SetInitialOffset(DWORD offset) { m_initialOffset = offset; }

    DWORD Tell() const;
    // 0 on success, else one of the kSeek codes.
    int Seek(LONGLONG offset, int origin);
    // Answers the count of whole items read; a block read is cut at the block's end.
    DWORD Read(void* buffer, DWORD itemSize, DWORD itemCount);
    // A read that cannot deliver every byte (past the end, or failed) answers false.
    bool ReadExact(void* buffer, DWORD size) { return size == 0 || Read(buffer, size, 1) == 1; }
    // A memory block's bytes at a position (as Seek counts from the start), read in place, or a
    // file's held ones; null when they do not all lie inside the block or the held span.
    const BYTE* BytesAt(LONGLONG offset, DWORD size) const;
    bool ReadUInt16(DWORD* value);
    bool ReadUInt32(DWORD* value);
    // Reads `length` bytes at `offset` (as Seek counts) from a disk file at once and keeps them:
    // later reads inside them are served from memory and leave the block read ahead alone.
    // For a span read again and again between reads elsewhere, such as a zip directory between
    // the entries' headers. False (and nothing kept) for a memory block or a failed read.
    // Held bytes that the block read ahead already holds are copied from it, not read again.
    bool Hold(LONGLONG offset, DWORD length);
    // Fills the block read ahead with the bytes that end at `end` (as Seek counts), at most
    // kReadAhead of them. An archive's end record and its directory lie at the file's end: one
    // read there finds the one and, for any but a huge directory, holds the other as well.
    // False for a memory block and for a read that failed or fell short.
    bool ReadAheadBefore(LONGLONG end);
    // Bytes taken from the file so far, read ahead and held ones included (0 for a memory block).
    ULONGLONG GetFileBytesRead() const { return m_fileBytesRead; }
    // The system reads they took.
    DWORD GetFileReadCount() const { return m_fileReadCount; }

private:
    static constexpr DWORD kReadAhead = 64 * 1024;
    BOOL IsBufferedFile() const { return m_fromHandle && m_canSeek; }
    DWORD ReadFileAt(BYTE* buffer, DWORD size);  // at m_filePosition, read ahead when small
    // Copies what a window kept in memory holds at m_filePosition; false when it holds nothing there.
    bool CopyFromWindow(const BYTE* window, LONGLONG start, DWORD length, BYTE* buffer, DWORD size, DWORD& done);
    DWORD ReadFromFile(LONGLONG position, BYTE* target, DWORD size);  // answers the count read

    BOOL m_fromHandle = FALSE;
    BOOL m_canSeek = FALSE;
    HANDLE m_file = INVALID_HANDLE_VALUE;  // owned
    BOOL m_readError = FALSE;
    DWORD m_initialOffset = 0;
    const BYTE* m_block = nullptr;  // not owned
    DWORD m_length = 0;
    DWORD m_position = 0;
    // A seekable file: where the next read starts, and the block read ahead.
    LONGLONG m_filePosition = 0;
    std::unique_ptr<BYTE[]> m_pAhead;  // owned
    LONGLONG m_aheadStart = 0;
    DWORD m_aheadLength = 0;
    std::unique_ptr<BYTE[]> m_pHeld;  // owned
    LONGLONG m_heldStart = 0;
    DWORD m_heldLength = 0;
    ULONGLONG m_fileBytesRead = 0;
    DWORD m_fileReadCount = 0;
};
