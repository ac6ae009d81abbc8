/*
 * Serves reads at a movable position from one of two sources, a caller's memory block or a file
 * handle, behind the same Seek, Tell and Read. For a seekable file the logical position lives in
 * m_filePosition, and reads look first in the held span, then in the block read ahead, and go to
 * the file for what neither has. Both spans are recorded by absolute file position, so they stay
 * valid when SetInitialOffset changes the start that Seek and Tell count from.
 */
#include "ZipInput.h"

#include <algorithm>
#include <cstring>
#include <new>

ZipInput::ZipInput(const BYTE* block, DWORD length) : m_canSeek(TRUE), m_block(block), m_length(length)
{
}

ZipInput::ZipInput(HANDLE file, int knownFacts) : m_fromHandle(TRUE), m_file(file)
{
    m_canSeek = (knownFacts & kHandleIsDisk) || GetFileType(file) == FILE_TYPE_DISK;
    LARGE_INTEGER zero = {}, position = {};
    // The handle may arrive in the middle of a file: with its pointer at 100, a seek to 0 from the
    // start means file byte 100. With kHandleAtStart the query is skipped, because both fields
    // already default to 0.
    if (m_canSeek && !(knownFacts & kHandleAtStart) && SetFilePointerEx(file, zero, &position, FILE_CURRENT)) {
        m_initialOffset = static_cast<DWORD>(position.QuadPart);
        m_filePosition = position.QuadPart;
    }
}

ZipInput::~ZipInput()
{
    if (m_fromHandle && m_file != INVALID_HANDLE_VALUE)
        CloseHandle(m_file);
}

DWORD ZipInput::Tell() const
{
    if (!m_fromHandle)
        return m_position - m_initialOffset;
    // The handle's own pointer says nothing useful here: a 4-byte read may have fetched 64 KB
    // ahead of the logical position.
    if (IsBufferedFile())
        return static_cast<DWORD>(m_filePosition - m_initialOffset);
    LARGE_INTEGER zero = {}, position = {};
    if (!m_canSeek || !SetFilePointerEx(m_file, zero, &position, FILE_CURRENT))
        return static_cast<DWORD>(-1);
    return static_cast<DWORD>(position.QuadPart - m_initialOffset);
}

int ZipInput::Seek(LONGLONG offset, int origin)
{
    if (!m_canSeek)
        return kSeekUnseekable;
    LONGLONG base = 0;
    switch (origin) {
    // The initial offset applies to seeks from the start alone; the other two origins work on
    // plain input positions.
    case ZIP_SEEK_SET: base = m_initialOffset; break;
    case ZIP_SEEK_CUR: base = m_fromHandle ? -1 : m_position; break;
    case ZIP_SEEK_END: base = m_fromHandle ? -1 : m_length; break;
    default: return kSeekBadOrigin;
    }
    if (IsBufferedFile()) {
        LARGE_INTEGER size = {};
        if (origin == ZIP_SEEK_END && !GetFileSizeEx(m_file, &size))
            return kSeekFailed;
        const LONGLONG from = origin == ZIP_SEEK_SET ? base : origin == ZIP_SEEK_CUR ? m_filePosition : size.QuadPart;
        // Positions are told as DWORDs: a file of 4 GB or more is no archive this reader reads.
        if (from + offset < 0 || from + offset - m_initialOffset > 0xFFFFFFFFLL)
            return kSeekFailed;
        // Just the logical position moves. One past the end of the file is accepted, and the next
        // read there delivers nothing.
        m_filePosition = from + offset;
        return 0;
    }
    if (m_fromHandle) {
        LARGE_INTEGER distance;
        distance.QuadPart = origin == ZIP_SEEK_SET ? base + offset : offset;
        DWORD method = origin == ZIP_SEEK_SET ? FILE_BEGIN : origin == ZIP_SEEK_CUR ? FILE_CURRENT : FILE_END;
        return SetFilePointerEx(m_file, distance, nullptr, method) ? 0 : kSeekFailed;
    }
    LONGLONG target = base + offset;
    if (target < 0 || target > 0xFFFFFFFFLL)
        return kSeekFailed;
    m_position = static_cast<DWORD>(target);
    return 0;
}

DWORD ZipInput::Read(void* buffer, DWORD itemSize, DWORD itemCount)
{
    if (itemSize == 0 || itemCount == 0)
        return 0;
    ULONGLONG wanted = static_cast<ULONGLONG>(itemSize) * itemCount;
    if (wanted > 0xFFFFFFFFULL)
        return 0;
    if (IsBufferedFile())
        return ReadFileAt(static_cast<BYTE*>(buffer), static_cast<DWORD>(wanted)) / itemSize;
    if (m_fromHandle) {
        DWORD read = 0;
        if (!ReadFile(m_file, buffer, static_cast<DWORD>(wanted), &read, nullptr))
            m_readError = TRUE;
        return read / itemSize;
    }
    DWORD available = m_position < m_length ? m_length - m_position : 0;
    // Cut to whole items: with 10 bytes left and 3 items of 4 bytes wanted, 8 bytes are copied,
    // the answer is 2 and the last 2 bytes stay unread.
    DWORD items = std::min<ULONGLONG>(available, wanted) / itemSize;
    if (items > 0) {
        memcpy(buffer, m_block + m_position, static_cast<size_t>(items) * itemSize);
        m_position += items * itemSize;
    }
    return items;
}

// Loops because a request may straddle a span's edge and a file read may fall short. The answer is
// below `size` when the file ends or a read fails.
DWORD ZipInput::ReadFileAt(BYTE* buffer, DWORD size)
{
    DWORD done = 0;
    while (done < size) {
        if (CopyFromWindow(m_pHeld.get(), m_heldStart, m_heldLength, buffer, size, done)
            || CopyFromWindow(m_pAhead.get(), m_aheadStart, m_aheadLength, buffer, size, done))
            continue;
        // What is large goes straight to the caller; what is small fills the block ahead.
        const bool bDirect = size - done >= kReadAhead;
        // If this allocation fails, the read goes to the caller's buffer with just the size still
        // missing.
        if (!bDirect && !m_pAhead)
            m_pAhead.reset(new (std::nothrow) BYTE[kReadAhead]);
        BYTE* target = bDirect || !m_pAhead ? buffer + done : m_pAhead.get();
        const DWORD wanted = bDirect || !m_pAhead ? size - done : kReadAhead;
        const DWORD read = ReadFromFile(m_filePosition, target, wanted);
        if (read == 0)
            break;
        if (target != m_pAhead.get()) {
            done += read;
            m_filePosition += read;
        } else {
            // m_filePosition stays put: the next pass finds it at the start of the new block and
            // copies from there. In a long enough file, a 4-byte read at 1000 leaves bytes 1000 to
            // 66535 in memory for the reads that follow.
            m_aheadStart = m_filePosition;
            m_aheadLength = read;
        }
    }
    return done;
}

bool ZipInput::CopyFromWindow(const BYTE* window, LONGLONG start, DWORD length, BYTE* buffer, DWORD size,
                              DWORD& done)
{
    // The span is half open: start 1000 with length 24 holds bytes 1000 to 1023, and length 0
    // holds nothing.
    if (!window || m_filePosition < start || m_filePosition >= start + length)
        return false;
    const DWORD offset = static_cast<DWORD>(m_filePosition - start);
    const DWORD count = std::min(size - done, length - offset);
    memcpy(buffer + done, window + offset, count);
    done += count;
    m_filePosition += count;
    return true;
}

DWORD ZipInput::ReadFromFile(LONGLONG position, BYTE* target, DWORD size)
{
    // One positioned read (the handle is not overlapped, so the call waits for its bytes).
    OVERLAPPED at = {};
    // The 64-bit position travels in two halves: 0x100000010 becomes Offset 0x10 and OffsetHigh 1.
    at.Offset = static_cast<DWORD>(position);
    at.OffsetHigh = static_cast<DWORD>(position >> 32);
    DWORD read = 0;
    ++m_fileReadCount;
    if (!ReadFile(m_file, target, size, &read, &at)) {
        m_readError = TRUE;
        read = 0;
    }
    m_fileBytesRead += read;
    return read;
}

bool ZipInput::Hold(LONGLONG offset, DWORD length)
{
    if (!IsBufferedFile() || offset < 0 || length == 0)
        return false;
    std::unique_ptr<BYTE[]> pHeld(new (std::nothrow) BYTE[length]);
    const LONGLONG start = m_initialOffset + offset;
    const bool bAhead = m_pAhead && start >= m_aheadStart && start - m_aheadStart <= m_aheadLength
        && m_aheadLength - (start - m_aheadStart) >= length;
    if (pHeld && bAhead)
        memcpy(pHeld.get(), m_pAhead.get() + (start - m_aheadStart), length);
    else if (!pHeld || ReadFromFile(start, pHeld.get(), length) != length)
        return false;
    // Replaced after the new bytes are complete, so a failed Hold leaves the previously held span
    // in use.
    m_pHeld = std::move(pHeld);
    m_heldStart = start;
    m_heldLength = length;
    return true;
}

bool ZipInput::ReadAheadBefore(LONGLONG end)
{
    const LONGLONG fileEnd = m_initialOffset + end;
    if (!IsBufferedFile() || end <= 0)
        return false;
    if (!m_pAhead)
        m_pAhead.reset(new (std::nothrow) BYTE[kReadAhead]);
    if (!m_pAhead)
        return false;
    // With no initial offset, an `end` of 100000 reads 34464 to 99999, and an `end` of 1000 reads
    // 0 to 999.
    const LONGLONG start = std::max<LONGLONG>(m_initialOffset, fileEnd - kReadAhead);
    const DWORD read = ReadFromFile(start, m_pAhead.get(), static_cast<DWORD>(fileEnd - start));
    m_aheadStart = start;
    m_aheadLength = read;
    return read == fileEnd - start;
}

const BYTE* ZipInput::BytesAt(LONGLONG offset, DWORD size) const
{
    if (offset < 0)
        return nullptr;
    const ULONGLONG start = static_cast<ULONGLONG>(m_initialOffset) + static_cast<ULONGLONG>(offset);
    // For a file just the held span qualifies: small reads overwrite the block read ahead, which
    // would change bytes under a pointer already given out. The next successful Hold ends the life
    // of a held pointer.
    const BYTE* block = m_fromHandle ? m_pHeld.get() : m_block;
    const ULONGLONG blockStart = m_fromHandle ? static_cast<ULONGLONG>(m_heldStart) : 0;
    const DWORD length = m_fromHandle ? m_heldLength : m_length;
    // The start is checked before the subtractions, which are unsigned and would wrap to huge
    // values for a start outside the block.
    if (!block || start < blockStart || start - blockStart > length || length - (start - blockStart) < size)
        return nullptr;
    return block + (start - blockStart);
}

bool ZipInput::ReadUInt16(DWORD* value)
{
    BYTE bytes[2];
    if (!ReadExact(bytes, sizeof(bytes)))
        return false;
    *value = bytes[0] | (bytes[1] << 8);
    return true;
}

// The bytes 50 4B 01 02 give 0x02014B50. The top byte is widened to DWORD before its shift, since
// from 0x80 up it would reach the sign bit of an int. On a short read `*value` is left as it was.
bool ZipInput::ReadUInt32(DWORD* value)
{
    BYTE bytes[4];
    if (!ReadExact(bytes, sizeof(bytes)))
        return false;
    *value = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<DWORD>(bytes[3]) << 24);
    return true;
}
