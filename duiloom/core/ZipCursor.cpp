/*
 * Walks the central directory of a zip archive and reads its entries one at a time. Open finds the
 * end record from the input's tail, derives where the directory lies and puts the cursor on the
 * first entry; the GoTo methods and LocateEntry then move it. OpenCurrentEntry checks the entry's
 * local header and sets up a stream that ReadCurrentEntry drains, inflating and summing the CRC,
 * until CloseCurrentEntry. The cursor and the open stream are separate state, so moving the cursor
 * does not disturb an entry being read. Positions kept from the archive leave out the bytes that
 * precede it, which SeekArchive adds.
 */
#include "ZipCursor.h"

#include "DuiLimits.h"
#include "ZipCrc32.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr DWORD kCentralRecordSize = 46;
constexpr DWORD kLocalHeaderSize = 30;
constexpr DWORD kEndRecordSize = 22;
constexpr DWORD kEndSearchLimit = 0xFFFF;
constexpr DWORD kEndSearchStep = 1024;
// Four bytes more than the step, so neighbouring windows overlap and a signature lying across a
// step's edge is whole in one of them.
constexpr DWORD kEndSearchWindow = kEndSearchStep + 4;
// Bit 3 of the entry's flags: the sizes and the CRC follow the data, so the local header's own
// fields need not hold them.
constexpr DWORD kSizesInDescriptor = 0x08;

bool IsEndSignatureAt(const BYTE* p)
{
    return p[0] == 0x50 && p[1] == 0x4B && p[2] == 0x05 && p[3] == 0x06;
}

// Folds the 26 ASCII letters only and takes no notice of the locale, so bytes from 0x80 up must
// match exactly even when case is ignored.
BYTE FoldAscii(BYTE c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<BYTE>(c - 'a' + 'A') : c;
}

// Neither name has to be terminated; the caller has already made sure that both have this length.
bool NamesEqual(const char* a, const char* b, DWORD length, BOOL ignoreCase)
{
    for (DWORD i = 0; i < length; ++i) {
        BYTE x = static_cast<BYTE>(a[i]), y = static_cast<BYTE>(b[i]);
        if (ignoreCase ? FoldAscii(x) != FoldAscii(y) : x != y)
            return false;
    }
    return true;
}

bool Fits32(ULONGLONG value)
{
    return value <= 0xFFFFFFFFULL;
}

// The record's fixed part, signature first.
int ParseCentralRecord(const BYTE* bytes, ZipCentralRecord* record)
{
    if (ZipLittleEndian(bytes, 4) != ZipCursor::kCentralSignature)
        return ZIPC_BAD_ARCHIVE;
    // The fields' sizes in the record's order, from the version made by on.
    static const BYTE kFieldSizes[] = {2, 2, 2, 2, 4, 4, 4, 4, 2, 2, 2, 2, 2, 4, 4};
    ZipCentralRecord& r = *record;
    // Runs parallel to kFieldSizes, so a change to one needs the same change in the other. The
    // sizes add up to 42, which with the 4 signature bytes makes the 46 of kCentralRecordSize.
    DWORD* fields[] = {&r.versionMadeBy, &r.versionNeeded, &r.flags, &r.method, &r.dosDateTime,
                       &r.crc32, &r.compressedSize, &r.uncompressedSize, &r.nameLength, &r.extraLength,
                       &r.commentLength, &r.diskStart, &r.internalAttributes, &r.externalAttributes,
                       &r.localHeaderOffset};
    const BYTE* p = bytes + 4;
    for (size_t i = 0; i < sizeof(kFieldSizes); ++i) {
        *fields[i] = ZipLittleEndian(p, kFieldSizes[i]);
        p += kFieldSizes[i];
    }
    return ZIPC_OK;
}

}  // namespace

ZipCursor::ZipCursor(std::unique_ptr<ZipInput> input) : m_input(std::move(input))
{
}

// Closing releases zlib's inflate state, which dropping the stream alone does not do here. A CRC
// mismatch found at this point goes unreported.
ZipCursor::~ZipCursor()
{
    if (m_stream)
        CloseCurrentEntry();
}

// The end record is searched backwards in overlapping windows over the input's tail.
// Position 0 counts as absent, so an archive of nothing but its end record is refused.
bool ZipCursor::FindEndRecord(DWORD* position)
{
    if (m_input->Seek(0, ZIP_SEEK_END) != 0)
        return false;
    DWORD size = m_input->Tell();
    if (size == static_cast<DWORD>(-1))
        return false;
    // One read of the tail serves the search below, the end record and mostly the directory.
    m_input->ReadAheadBefore(size);
    DWORD maxBack = std::min(kEndSearchLimit, size);
    BYTE window[kEndSearchWindow];
    // An input of 4 bytes or fewer never enters the loop and so has no end record.
    for (DWORD back = 4; back < maxBack;) {
        back = std::min(back + kEndSearchStep, maxBack);
        // For an input of 3000 bytes the windows start at 1972, 948 and 0, the last one cut to
        // what the input holds.
        DWORD start = size - back;
        DWORD length = std::min(kEndSearchWindow, size - start);
        if (m_input->Seek(start, ZIP_SEEK_SET) != 0 || !m_input->ReadExact(window, length))
            return false;
        // The last start with four bytes left is length - 4, which the decrement in the condition
        // gives first: 600 bytes are tried from 596 down to 0. Going backwards finds the signature
        // nearest the end.
        for (DWORD i = length - 3; i-- > 0;) {
            if (IsEndSignatureAt(window + i)) {
                *position = start + i;
                return *position != 0;
            }
        }
    }
    return false;
}

int ZipCursor::ReadEndRecord(DWORD position)
{
    DWORD signature, disk, directoryDisk, entriesHere, entries;
    bool read = m_input->Seek(position, ZIP_SEEK_SET) == 0 && m_input->ReadUInt32(&signature)
        && m_input->ReadUInt16(&disk) && m_input->ReadUInt16(&directoryDisk) && m_input->ReadUInt16(&entriesHere)
        && m_input->ReadUInt16(&entries) && m_input->ReadUInt32(&m_directorySize)
        && m_input->ReadUInt32(&m_directoryOffset) && m_input->ReadUInt16(&m_commentLength);
    if (!read)
        return ZIPC_INPUT_ERROR;
    // The entry count on this disk and the total differ only when the archive is split over
    // several disks.
    if (entries != entriesHere || disk != 0 || directoryDisk != 0)
        return ZIPC_BAD_ARCHIVE;  // spanned archives are not supported
    // The position found is relative to the input's initial offset. Adding that offset makes it
    // absolute, which it must be once Open sets the offset to 0.
    ULONGLONG end = static_cast<ULONGLONG>(position) + m_input->GetInitialOffset();
    ULONGLONG directoryEnd = static_cast<ULONGLONG>(m_directoryOffset) + m_directorySize;
    // The directory has to end at or before the end record; this also keeps the subtraction below
    // from wrapping.
    if (end < directoryEnd)
        return ZIPC_BAD_ARCHIVE;
    m_entryCount = entries;
    m_endRecordPosition = end;
    // Whatever was put in front of the archive shifts all its stored offsets alike. With the end
    // record at 5100 and a directory of 600 bytes said to start at 4000, the directory ends at
    // 4600 by its own count, so 500 bytes precede the archive.
    m_preceding = static_cast<DWORD>(end - directoryEnd);
    return ZIPC_OK;
}

int ZipCursor::Open()
{
    DWORD position = 0;
    if (!FindEndRecord(&position))
        return ZIPC_INPUT_ERROR;
    int result = ReadEndRecord(position);
    if (result != ZIPC_OK)
        return result;
    // From here on every position is an archive position plus the preceding bytes.
    m_input->SetInitialOffset(0);
    // Every entry's record is read from the directory, its header and data from far before it:
    // the directory read once stays in memory (taken from the tail read ahead when it lies
    // there), and the block read ahead serves the entries.
    if (m_directorySize <= kZipMaxHeldDirectorySize)
        m_input->Hold(static_cast<LONGLONG>(m_directoryOffset) + m_preceding, m_directorySize);
    // The result is dropped on purpose of the flow here: an archive without entries has no first
    // record, yet it opens, and m_currentValid tells later calls that the cursor stands on
    // nothing.
    GoToFirstEntry();
    return ZIPC_OK;
}

// Takes a position as the archive states it. The sum is made in 64 bits, so a large offset plus
// the preceding bytes is refused instead of wrapping to a low position.
int ZipCursor::SeekArchive(ULONGLONG position)
{
    ULONGLONG target = position + m_preceding;
    if (!Fits32(target) || m_input->Seek(static_cast<LONGLONG>(target), ZIP_SEEK_SET) != 0)
        return ZIPC_INPUT_ERROR;
    return ZIPC_OK;
}

// Seeks before it reads, so callers need not care where an earlier read left the input.
int ZipCursor::ReadAt(DWORD position, void* buffer, DWORD size)
{
    if (SeekArchive(position) != ZIPC_OK || !m_input->ReadExact(buffer, size))
        return ZIPC_INPUT_ERROR;
    return ZIPC_OK;
}

// Answers the number of bytes copied. The terminator is added only when there is room: a 10-byte
// comment in a 10-byte buffer has none.
int ZipCursor::ReadComment(char* buffer, DWORD size)
{
    if (!buffer || size == 0)
        return 0;
    DWORD count = std::min(size, m_commentLength);
    // The end record's position is absolute already, so this seeks directly; SeekArchive would add
    // the preceding bytes a second time.
    ULONGLONG position = m_endRecordPosition + kEndRecordSize;
    if (count > 0 && (!Fits32(position) || m_input->Seek(static_cast<LONGLONG>(position), ZIP_SEEK_SET) != 0
                      || !m_input->ReadExact(buffer, count)))
        return ZIPC_INPUT_ERROR;
    if (count < size)
        buffer[count] = '\0';
    return static_cast<int>(count);
}

int ZipCursor::ReadCentralRecordAt(DWORD position)
{
    // The whole record in one read: an index walks every record of the directory.
    BYTE bytes[kCentralRecordSize];
    if (ReadAt(position, bytes, sizeof(bytes)) != ZIPC_OK) {
        // A record cut by the end of the input: a signature that is there still tells it apart
        // from bytes that are no record at all.
        DWORD signature = 0;
        return SeekArchive(position) == ZIPC_OK && m_input->ReadUInt32(&signature) && signature != kCentralSignature
            ? ZIPC_BAD_ARCHIVE
            : ZIPC_INPUT_ERROR;
    }
    // The signature is checked before a field is written, so bytes that are no record leave
    // m_current as it was.
    return ParseCentralRecord(bytes, &m_current);
}

// Answers how many entries were visited, which is also the index at which a record-by-record walk
// has to go on; 0 when the directory is not in memory. It leaves the cursor alone, and the name
// given to the visitor is not terminated.
DWORD ZipCursor::WalkDirectoryInMemory(ZipDirectoryVisitor visit, void* context)
{
    const BYTE* directory = m_input->BytesAt(static_cast<LONGLONG>(m_directoryOffset) + m_preceding, m_directorySize);
    if (!directory)
        return 0;
    DWORD offset = 0;
    DWORD index = 0;
    for (; index < m_entryCount; ++index) {
        // A record (or its name) that runs past the bytes in memory is left to the record-by-record
        // walk, which reads what lies beyond them as it always did.
        ZipCentralRecord record;
        // The order matters: the first test ensures 46 bytes to parse, and only then can the third
        // subtract 46 without wrapping.
        if (m_directorySize - offset < kCentralRecordSize
            || ParseCentralRecord(directory + offset, &record) != ZIPC_OK
            || record.nameLength > m_directorySize - offset - kCentralRecordSize)
            break;
        // m_entryPositions holds the position of entry i at index i without gaps, so a position is
        // added only when it is the next one missing. A second walk adds nothing.
        if (index == m_entryPositions.size())
            m_entryPositions.push_back(m_directoryOffset + offset);
        visit(context, index, reinterpret_cast<const char*>(directory + offset + kCentralRecordSize), record);
        const ULONGLONG next = static_cast<ULONGLONG>(offset) + kCentralRecordSize + record.nameLength
            + record.extraLength + record.commentLength;
        // The extra field or comment runs past the directory, but this entry's record and name
        // were whole and have been visited, so it is counted before stopping.
        if (next > m_directorySize) {
            ++index;
            break;
        }
        offset = static_cast<DWORD>(next);
    }
    return index;
}

int ZipCursor::GoToFirstEntry()
{
    m_currentIndex = 0;
    m_currentPosition = m_directoryOffset;
    int result = ReadCentralRecordAt(m_currentPosition);
    m_currentValid = result == ZIPC_OK;
    if (m_currentValid && m_entryPositions.empty())
        m_entryPositions.push_back(m_currentPosition);
    return result;
}

// The caller ensures that the index is below the number of known positions. The record is read
// again, since only its position is kept.
int ZipCursor::GoToKnownEntry(DWORD index)
{
    m_currentIndex = index;
    m_currentPosition = m_entryPositions[index];
    int result = ReadCentralRecordAt(m_currentPosition);
    m_currentValid = result == ZIPC_OK;
    return result;
}

// At the end of the list nothing changes. A broken next record does move the cursor and marks it
// invalid, after which further calls answer ZIPC_END_OF_LIST.
int ZipCursor::GoToNextEntry()
{
    if (!m_currentValid || m_currentIndex + 1 >= m_entryCount)
        return ZIPC_END_OF_LIST;
    // Records have no fixed stride: one at 4000 with a 12-byte name, a 36-byte extra field and no
    // comment is followed by one at 4000 + 46 + 12 + 36 = 4094.
    ULONGLONG next = static_cast<ULONGLONG>(m_currentPosition) + kCentralRecordSize + m_current.nameLength
        + m_current.extraLength + m_current.commentLength;
    ++m_currentIndex;
    int result = Fits32(next) ? ReadCentralRecordAt(static_cast<DWORD>(next)) : ZIPC_BAD_ARCHIVE;
    m_currentPosition = static_cast<DWORD>(next);
    m_currentValid = result == ZIPC_OK;
    if (m_currentValid && m_currentIndex == m_entryPositions.size())
        m_entryPositions.push_back(m_currentPosition);
    return result;
}

// Known entries are reached with one read; others are walked to, and each record passed is
// remembered. Asking in rising order therefore reads each record about once.
int ZipCursor::GoToEntry(DWORD index)
{
    if (index >= m_entryCount)
        return ZIPC_BAD_ARGUMENT;
    if (m_currentValid && index == m_currentIndex)
        return ZIPC_OK;
    if (index < m_entryPositions.size())
        return GoToKnownEntry(index);
    // Past the records known so far: on from the last of them.
    if (!m_entryPositions.empty() && (!m_currentValid || m_currentIndex + 1 < m_entryPositions.size())) {
        int result = GoToKnownEntry(static_cast<DWORD>(m_entryPositions.size() - 1));
        if (result != ZIPC_OK)
            return result;
    }
    if (!m_currentValid || index < m_currentIndex) {
        int result = GoToFirstEntry();
        if (result != ZIPC_OK)
            return result;
    }
    while (m_currentIndex < index) {
        int result = GoToNextEntry();
        if (result != ZIPC_OK)
            return result;
    }
    return ZIPC_OK;
}

// Searches from the first entry and leaves the cursor on the first match. Without one, or after a
// read error, the cursor goes back to where it was; ZIPC_END_OF_LIST is the answer for a name that
// is absent.
int ZipCursor::LocateEntry(const char* name, BOOL ignoreCase)
{
    DWORD length = name ? static_cast<DWORD>(strlen(name)) : 0;
    if (!name || length >= 260)
        return ZIPC_BAD_ARGUMENT;
    // A cursor left on a broken record by an earlier step may still search from the start.
    DWORD savedIndex = m_currentIndex, savedPosition = m_currentPosition;
    BOOL savedValid = m_currentValid;
    ZipCentralRecord savedRecord = m_current;

    int result = GoToFirstEntry();
    char stored[260];
    while (result == ZIPC_OK) {
        // Only names of the same length can be equal, which also bounds the read.
        if (m_current.nameLength == length) {
            // The name follows the record's fixed part directly. The buffer is not terminated,
            // which NamesEqual does not need.
            result = ReadAt(m_currentPosition + kCentralRecordSize, stored, length);
            if (result == ZIPC_OK && NamesEqual(stored, name, length, ignoreCase))
                return ZIPC_OK;
        }
        if (result == ZIPC_OK)
            result = GoToNextEntry();
    }
    // All four are put back together, as m_current and m_currentValid describe the record at the
    // saved position.
    m_currentIndex = savedIndex;
    m_currentPosition = savedPosition;
    m_current = savedRecord;
    m_currentValid = savedValid;
    return result;
}

// Each output is optional and is cut to its buffer. The name and the comment are terminated only
// when shorter than the buffer, so a 4-byte name in 4 bytes has no terminator; the extra field is
// binary and gets none.
int ZipCursor::GetCurrentEntryInfo(ZipCentralRecord* record, char* name, DWORD nameSize, void* extra,
                                   DWORD extraSize, char* comment, DWORD commentSize)
{
    if (!m_currentValid)
        return ZIPC_BAD_ARGUMENT;
    if (record)
        *record = m_current;
    DWORD position = m_currentPosition + kCentralRecordSize;
    if (name && nameSize > 0) {
        DWORD count = std::min(nameSize, m_current.nameLength);
        if (count > 0 && ReadAt(position, name, count) != ZIPC_OK)
            return ZIPC_INPUT_ERROR;
        if (count < nameSize)
            name[count] = '\0';
    }
    // Moves on by the full stored length and not by the bytes copied, so a cut or skipped name
    // does not shift the fields after it.
    position += m_current.nameLength;
    if (extra && extraSize > 0) {
        DWORD count = std::min(extraSize, m_current.extraLength);
        if (count > 0 && ReadAt(position, extra, count) != ZIPC_OK)
            return ZIPC_INPUT_ERROR;
    }
    position += m_current.extraLength;
    if (comment && commentSize > 0) {
        DWORD count = std::min(commentSize, m_current.commentLength);
        if (count > 0 && ReadAt(position, comment, count) != ZIPC_OK)
            return ZIPC_INPUT_ERROR;
        if (count < commentSize)
            comment[count] = '\0';
    }
    return ZIPC_OK;
}

// Compares the entry's local header with its directory record and works out where the data begins.
// The layout is filled only on success, and its positions leave out the preceding bytes.
int ZipCursor::CheckLocalHeader(ZipLocalLayout* layout)
{
    if (!m_currentValid)
        return ZIPC_BAD_ARGUMENT;
    DWORD signature, version, flags, method, dosDateTime, crc, compressed, uncompressed, nameLength, extraLength;
    if (SeekArchive(m_current.localHeaderOffset) != ZIPC_OK)
        return ZIPC_INPUT_ERROR;
    bool read = m_input->ReadUInt32(&signature) && m_input->ReadUInt16(&version) && m_input->ReadUInt16(&flags)
        && m_input->ReadUInt16(&method) && m_input->ReadUInt32(&dosDateTime) && m_input->ReadUInt32(&crc)
        && m_input->ReadUInt32(&compressed) && m_input->ReadUInt32(&uncompressed)
        && m_input->ReadUInt16(&nameLength) && m_input->ReadUInt16(&extraLength);
    if (!read)
        return ZIPC_INPUT_ERROR;
    // When the sizes come after the data, the header's CRC and sizes are not compared and the
    // directory's values are relied on alone.
    bool sizesKnown = !(flags & kSizesInDescriptor);
    if (signature != kLocalSignature || method != m_current.method || (method != 0 && method != Z_DEFLATED)
        || nameLength != m_current.nameLength
        || (sizesKnown
            && (crc != m_current.crc32 || compressed != m_current.compressedSize
                || uncompressed != m_current.uncompressedSize)))
        return ZIPC_BAD_ARCHIVE;
    // The extra field's length is taken from the local header, as it may differ from the
    // directory's. A header at 100 with an 8-byte name and 4 extra bytes puts the extra field at
    // 138 and the data at 142.
    ULONGLONG extraPosition = static_cast<ULONGLONG>(m_current.localHeaderOffset) + kLocalHeaderSize + nameLength;
    ULONGLONG dataPosition = extraPosition + extraLength;
    if (!Fits32(dataPosition + m_current.compressedSize))
        return ZIPC_BAD_ARCHIVE;
    layout->extraPosition = static_cast<DWORD>(extraPosition);
    layout->extraLength = extraLength;
    layout->dataPosition = static_cast<DWORD>(dataPosition);
    return ZIPC_OK;
}

// Needs no open stream and leaves one that is open alone. The outputs are written only after the
// CRC matched, and the pointer leads into the input's own memory.
int ZipCursor::GetStoredData(const BYTE** data, DWORD* size)
{
    if (!m_currentValid || !m_input->IsMemory() || m_current.method != 0
        || m_current.compressedSize != m_current.uncompressedSize)
        return ZIPC_BAD_ARGUMENT;
    ZipLocalLayout layout;
    int result = CheckLocalHeader(&layout);
    if (result != ZIPC_OK)
        return result;
    const BYTE* in =
        m_input->BytesAt(static_cast<LONGLONG>(layout.dataPosition) + m_preceding, m_current.uncompressedSize);
    if (!in)
        return ZIPC_INPUT_ERROR;  // the data runs past the block's end
    if (ZipCrc32(0, in, m_current.uncompressedSize) != m_current.crc32)
        return ZIPC_CRC_ERROR;
    *data = in;
    *size = m_current.uncompressedSize;
    return ZIPC_OK;
}

// An entry still open is closed first, and its CRC result is dropped. The new stream is built
// aside and becomes m_stream only when complete, so a failure leaves no entry open.
int ZipCursor::OpenCurrentEntry()
{
    if (!m_currentValid)
        return ZIPC_BAD_ARGUMENT;
    if (m_stream)
        CloseCurrentEntry();
    ZipLocalLayout layout;
    int result = CheckLocalHeader(&layout);
    if (result != ZIPC_OK)
        return result == ZIPC_INPUT_ERROR ? result : ZIPC_BAD_ARCHIVE;
    std::unique_ptr<ZipEntryStream> stream(new (std::nothrow) ZipEntryStream());
    if (!stream)
        return ZIPC_NO_MEMORY;
    stream->local = layout;
    stream->nextCompressedPosition = layout.dataPosition;
    stream->expectedCrc32 = m_current.crc32;
    stream->crc32 = crc32(0L, Z_NULL, 0);
    stream->compressedLeft = m_current.compressedSize;
    stream->uncompressedLeft = m_current.uncompressedSize;
    stream->method = m_current.method;
    if (stream->method == Z_DEFLATED) {
        // Raw deflate: no zlib header and no Adler-32, 32 KB window.
        if (inflateInit2(&stream->inflater, -MAX_WBITS) != Z_OK)
            return ZIPC_NO_MEMORY;
        // Tells CloseCurrentEntry that there is inflate state to release; a stored entry has none.
        stream->inflateReady = TRUE;
    }
    m_stream = std::move(stream);
    return ZIPC_OK;
}

// Called once the previous chunk is used up, as next_in and avail_in are overwritten. Stored
// entries use the same two fields, which lets both methods share this path.
int ZipCursor::RefillInput()
{
    ZipEntryStream& s = *m_stream;
    // A memory archive hands over all of the entry's data in place; a file is read a buffer
    // at a time.
    DWORD chunk = s.compressedLeft;
    const BYTE* in = m_input->BytesAt(static_cast<LONGLONG>(s.nextCompressedPosition) + m_preceding, chunk);
    if (!in) {
        if (!s.buffer) {
            s.buffer.reset(new (std::nothrow) BYTE[ZipEntryStream::kBufferSize]);
            if (!s.buffer)
                return ZIPC_NO_MEMORY;
        }
        // The buffer is made on the first read from a file and kept for the entry's later chunks.
        // The chunk never exceeds the compressed bytes left, so the next entry's header is not
        // read as data.
        chunk = std::min(ZipEntryStream::kBufferSize, s.compressedLeft);
        if (ReadAt(s.nextCompressedPosition, s.buffer.get(), chunk) != ZIPC_OK)
            return ZIPC_INPUT_ERROR;
        in = s.buffer.get();
    }
    s.nextCompressedPosition += chunk;
    s.compressedLeft -= chunk;
    s.inflater.next_in = const_cast<Bytef*>(in);
    s.inflater.avail_in = chunk;
    return ZIPC_OK;
}

int ZipCursor::ReadStored(BYTE* out, DWORD space, DWORD* produced)
{
    z_stream& z = m_stream->inflater;
    DWORD count = std::min<DWORD>(space, z.avail_in);
    // Answering an error here also ends the caller's loop, which would otherwise go round without
    // progress.
    if (count == 0)
        return ZIPC_BAD_ARCHIVE;  // the stored data ends before its stated size
    memcpy(out, z.next_in, count);
    z.next_in += count;
    z.avail_in -= count;
    *produced = count;
    return ZIPC_OK;
}

int ZipCursor::ReadInflated(BYTE* out, DWORD space, DWORD* produced)
{
    z_stream& z = m_stream->inflater;
    z.next_out = out;
    z.avail_out = space;
    // Once all of the data is handed over, Z_FINISH spares zlib its 32 KB window (and the copy
    // into it) when the entry completes in this call. When the output fills up first, inflate
    // answers Z_BUF_ERROR and the next call goes on as it would have.
    const bool allInput = m_stream->compressedLeft == 0;
    int status = inflate(&z, allInput ? Z_FINISH : Z_SYNC_FLUSH);
    *produced = space - z.avail_out;
    if (status == Z_OK)
        return ZIPC_OK;
    // The stream's end is fine only when it delivered everything that was asked for.
    if ((status == Z_STREAM_END || (status == Z_BUF_ERROR && allInput)) && *produced == space)
        return ZIPC_OK;
    return ZIPC_BAD_ARCHIVE;
}

// Fills the buffer as far as the entry reaches and answers the bytes delivered, or a code. Later
// calls continue where the last one stopped, and 0 means that a complete entry has nothing left or
// that size was 0.
int ZipCursor::ReadCurrentEntry(void* buffer, DWORD size)
{
    if (!m_stream || !buffer)
        return ZIPC_BAD_ARGUMENT;
    ZipEntryStream& s = *m_stream;
    // The count is returned as an int, so one call delivers at most 0x7FFFFFFF bytes.
    DWORD space = std::min<DWORD>(std::min<DWORD>(size, s.uncompressedLeft), 0x7FFFFFFF);
    DWORD total = 0;
    BYTE* out = static_cast<BYTE*>(buffer);
    while (total < space) {
        if (s.inflater.avail_in == 0 && s.compressedLeft > 0 && RefillInput() != ZIPC_OK)
            return ZIPC_INPUT_ERROR;
        DWORD produced = 0;
        int result = s.method == 0 ? ReadStored(out + total, space - total, &produced)
                                   : ReadInflated(out + total, space - total, &produced);
        // The counters and the CRC take in what was produced before the result is looked at, so
        // they match the bytes written even when the read fails.
        s.crc32 = ZipCrc32(s.crc32, out + total, produced);
        s.uncompressedLeft -= produced;
        s.delivered += produced;
        total += produced;
        if (result != ZIPC_OK)
            return result;
    }
    // The CRC can be judged only when the last byte is out. On a mismatch the code replaces the
    // count, although the buffer has been filled.
    if (s.uncompressedLeft == 0 && s.crc32 != s.expectedCrc32)
        return ZIPC_CRC_ERROR;
    return static_cast<int>(total);
}

DWORD ZipCursor::TellCurrentEntry() const
{
    return m_stream ? m_stream->delivered : 0;
}

// An empty entry is at its end as soon as it is opened; with no entry open the answer is false.
BOOL ZipCursor::IsEndOfCurrentEntry() const
{
    return m_stream && m_stream->uncompressedLeft == 0;
}

// A null buffer asks how many bytes are left. Otherwise reading goes on from the last call; data
// reads can come in between, because each read from the input seeks to its own position first.
int ZipCursor::ReadLocalExtraField(void* buffer, DWORD size)
{
    if (!m_stream)
        return ZIPC_BAD_ARGUMENT;
    ZipEntryStream& s = *m_stream;
    DWORD left = s.local.extraLength - s.extraReadPosition;
    if (!buffer)
        return static_cast<int>(left);
    DWORD count = std::min(size, left);
    if (count == 0)
        return 0;
    if (ReadAt(s.local.extraPosition + s.extraReadPosition, buffer, count) != ZIPC_OK)
        return ZIPC_INPUT_ERROR;
    s.extraReadPosition += count;
    return static_cast<int>(count);
}

// The CRC is checked only for an entry read to its end, so closing one halfway through is no
// error.
int ZipCursor::CloseCurrentEntry()
{
    if (!m_stream)
        return ZIPC_BAD_ARGUMENT;
    int result = ZIPC_OK;
    if (m_stream->uncompressedLeft == 0 && m_stream->crc32 != m_stream->expectedCrc32)
        result = ZIPC_CRC_ERROR;
    // Must come before the reset, which destroys the z_stream that inflateEnd works on.
    if (m_stream->inflateReady)
        inflateEnd(&m_stream->inflater);
    m_stream.reset();
    return result;
}
