/*
 * Turns the cursor's view of an archive into entry records and extracts entries to memory, to a
 * handle or to files below a root folder fixed by Open. One cursor serves all of this, so its
 * position and its open entry are shared state. An extraction into memory spans several calls and
 * keeps its entry open between them; asking for records, walking the directory or starting another
 * extraction ends it. The last fully read record is cached by index, and a cache hit does not move
 * the cursor. Open has to succeed before the other operations can deliver anything.
 */
#include "ZipReader.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr DWORD kCopyChunk = 16384;
constexpr WORD kExtendedTimestampId = 0x5455;  // "UT"
constexpr LONGLONG kUnixEpochAsFileTime = 116444736000000000LL;

// Maps the external attributes, with a Unix mode in the high word and DOS bits in the low byte.
// 0x81A40000 (a regular file, mode 0644) gives NORMAL alone, and 0x41ED0000 adds DIRECTORY. A
// value with an empty high word, such as 0x20, lacks the owner-write bit and so comes out as
// ARCHIVE and READONLY.
DWORD WindowsAttributes(DWORD external)
{
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
    if (external & 0x40000000 || external & 0x10)  // Unix or MS-DOS directory bit
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    if (external & 0x20)
        attributes |= FILE_ATTRIBUTE_ARCHIVE;
    if (external & 0x02)
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    if (!(external & 0x00800000) || (external & 0x01))  // no Unix owner-write bit, or DOS read-only
        attributes |= FILE_ATTRIBUTE_READONLY;
    if (external & 0x04)
        attributes |= FILE_ATTRIBUTE_SYSTEM;
    return attributes;
}

// FILETIME counts 100 ns steps from 1601, so second 0 gives the epoch constant and second 1 gives
// 10000000 more. The seconds are signed, which puts negative ones before 1970, and are widened
// first because the product leaves 32 bits from 215 seconds on.
FILETIME UnixTimeToFileTime(LONG seconds)
{
    ULARGE_INTEGER value;
    value.QuadPart = static_cast<ULONGLONG>(static_cast<LONGLONG>(seconds) * 10000000LL + kUnixEpochAsFileTime);
    FILETIME time;
    time.dwLowDateTime = value.LowPart;
    time.dwHighDateTime = value.HighPart;
    return time;
}

// The first "UT" block of a local extra field replaces the times it holds.
void ApplyExtendedTimestamp(const std::vector<BYTE>& extra, ZipEntryInfo* info)
{
    // The field is a chain of blocks: a 2-byte id, a 2-byte data size, then the data. The scan
    // goes on while a block header and at least one data byte remain.
    size_t position = 0;
    // A block size that overshoots the field ends the scan.
    while (position < extra.size() && extra.size() - position > 4) {
        DWORD id = ZipLittleEndian(&extra[position], 2);
        DWORD dataSize = ZipLittleEndian(&extra[position + 2], 2);
        if (id == kExtendedTimestampId) {
            const BYTE* data = &extra[position + 4];
            // The stated size is not relied on: the data ends at the field's end if that comes
            // first, which keeps the reads below inside the vector.
            size_t available = std::min<size_t>(dataSize, extra.size() - position - 4);
            if (available < 1)
                return;
            BYTE flags = data[0];
            size_t offset = 1;
            // In the order of flag bits 0, 1 and 2. Absent times take no room in the data: flags 5
            // with 9 bytes holds the write time at offset 1 and the creation time at offset 5. If
            // the data runs out, times already replaced stay and the others keep their DOS value.
            FILETIME* targets[] = {&info->lastWriteTime, &info->accessTime, &info->creationTime};
            for (int bit = 0; bit < 3; ++bit) {
                if (!(flags & (1 << bit)))
                    continue;
                if (offset + 4 > available)
                    return;
                *targets[bit] = UnixTimeToFileTime(static_cast<LONG>(ZipLittleEndian(data + offset, 4)));
                offset += 4;
            }
            return;
        }
        position += 4 + dataSize;
    }
}

// Windows drops trailing dots and spaces from a path step, so ".. " or "..." can climb
// like ".."; any step made of nothing else but "." itself is refused.
bool IsClimbingStep(const CString& step)
{
    // SpanIncluding gives the leading run of dots and spaces, so equal lengths mean that the step
    // holds nothing else. "..", ".. " and a lone space are refused, while "..a" and "a.." pass.
    return step != L"." && !step.IsEmpty() && step.SpanIncluding(L". ").GetLength() == step.GetLength();
}

// A name the archive or the caller gives for something to create: it must stay below the
// root, so absolute names, drive letters (and streams) and climbing steps are refused.
bool IsContainedRelativePath(const CString& name)
{
    if (name.IsEmpty() || name[0] == L'\\' || name[0] == L'/' || name.Find(L':') >= 0)
        return false;
    CString normal(name);
    normal.Replace(L'/', L'\\');
    int start = 0;
    // Tokenize sets `start` to -1 once no step is left, so the last step is tested too: "a/b/.."
    // is refused just like "a/../b".
    for (CString step = normal.Tokenize(L"\\", start); start >= 0; step = normal.Tokenize(L"\\", start)) {
        if (IsClimbingStep(step))
            return false;
    }
    return true;
}

CString AnsiToWide(const char* text)
{
    wchar_t wide[260] = {};
    MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 259);
    return CString(wide);
}

}  // namespace

int ZipReader::Open(std::unique_ptr<ZipInput> input)
{
    // An open reader refuses a second Open until Close. m_cursor is set after the cursor has
    // opened, so a failed Open can be tried again.
    if (m_cursor)
        return ZIP_ERR_NOT_INITIALISED;
    wchar_t folder[MAX_PATH] = {};
    DWORD length = GetCurrentDirectoryW(MAX_PATH, folder);
    // Fixed here, so later changes of the current directory do not move the root. The exception is
    // the fallback ".", taken when the folder cannot be had or does not fit, which stays relative.
    m_rootFolder = (length > 0 && length < MAX_PATH) ? folder : L".";
    if (m_rootFolder.Right(1) != L"\\")
        m_rootFolder += L'\\';

    auto cursor = std::make_unique<ZipCursor>(std::move(input));
    // The directory layer's own codes (no end record, a self-contradicting one) have no text a
    // caller could show; to a caller both mean the bytes are no readable zip archive.
    if (cursor->Open() != ZIPC_OK)
        return ZIP_ERR_CORRUPT;
    m_cursor = std::move(cursor);
    return ZIP_OK;
}

void ZipReader::Close()
{
    CloseMemoryExtraction();
    m_cursor.reset();
    // Without this, the same index in the next archive would be answered from the old archive's
    // record.
    m_cachedIndex = -1;
}

void ZipReader::CloseMemoryExtraction()
{
    // An m_memoryIndex of 0 or more means that the cursor's open entry belongs to an extraction
    // into memory, and -1 means that none is under way.
    if (m_memoryIndex >= 0 && m_cursor && m_cursor->IsEntryOpen())
        m_cursor->CloseCurrentEntry();
    m_memoryIndex = -1;
}

int ZipReader::GetEntry(int index, ZipEntryInfo* info, bool directoryOnly)
{
    if (!m_cursor || !info)
        return ZIP_ERR_ARGUMENTS;
    CloseMemoryExtraction();
    int count = static_cast<int>(m_cursor->GetEntryCount());
    // Index -1 asks about the archive itself: the record comes back zeroed except for `index`,
    // which carries the entry count.
    if (index == -1) {
        memset(info, 0, sizeof(*info));
        info->index = count;
        return ZIP_OK;
    }
    if (index < -1 || index >= count)
        return ZIP_ERR_ARGUMENTS;
    // The directory alone gives the DOS time for all three times; FetchRecord also reads the local
    // header, where finer times may be stored.
    return directoryOnly ? ReadCentralRecord(index, info) : FetchRecord(index, info);
}

// Leaves the cursor on the entry when it succeeds, which FetchRecord needs for the local header.
// The record is built in a local and copied out at the end, so a failure leaves `*info` untouched.
int ZipReader::ReadCentralRecord(int index, ZipEntryInfo* info)
{
    ZipCentralRecord record;
    ZipEntryInfo entry = {};
    // A stored name of 260 bytes or more is cut to fit the record.
    if (m_cursor->GoToEntry(static_cast<DWORD>(index)) != ZIPC_OK
        || m_cursor->GetCurrentEntryInfo(&record, entry.name, sizeof(entry.name) - 1, nullptr, 0, nullptr, 0)
            != ZIPC_OK)
        return ZIP_ERR_CORRUPT;
    // A name that fills its buffer comes back unterminated, which is why one byte less was offered
    // above.
    entry.name[sizeof(entry.name) - 1] = '\0';
    entry.index = index;
    entry.attributes = WindowsAttributes(record.externalAttributes);
    entry.compressedSize = record.compressedSize;
    entry.uncompressedSize = record.uncompressedSize;
    FILETIME dosTime = {};
    DosDateTimeToFileTime(HIWORD(record.dosDateTime), LOWORD(record.dosDateTime), &dosTime);
    entry.accessTime = entry.creationTime = entry.lastWriteTime = dosTime;
    *info = entry;
    return ZIP_OK;
}

namespace {

struct DirectoryWalk {
    ZipDirectoryItemVisitor visit;
    void* context;
};

// The name as a narrow record holds it: at most 259 bytes, up to a NUL.
void HandOver(const DirectoryWalk& walk, int index, const char* name, DWORD nameLength, DWORD compressedSize,
              DWORD uncompressedSize)
{
    DWORD length = std::min<DWORD>(nameLength, sizeof(ZipEntryInfo::name) - 1);
    const void* nul = memchr(name, 0, length);
    if (nul)
        length = static_cast<DWORD>(static_cast<const char*>(nul) - name);
    walk.visit(walk.context, ZipDirectoryItem{index, name, length, compressedSize, uncompressedSize});
}

}  // namespace

int ZipReader::WalkDirectory(ZipDirectoryItemVisitor visit, void* context)
{
    if (!m_cursor)
        return ZIP_ERR_ARGUMENTS;
    CloseMemoryExtraction();
    // The cursor's visitor is a plain function pointer and cannot capture, so the caller's visitor
    // and context travel together through its context argument.
    DirectoryWalk walk{visit, context};
    const DWORD walked = m_cursor->WalkDirectoryInMemory(
        [](void* pWalk, DWORD index, const char* name, const ZipCentralRecord& record) {
            HandOver(*static_cast<DirectoryWalk*>(pWalk), static_cast<int>(index), name, record.nameLength,
                     record.compressedSize, record.uncompressedSize);
        },
        &walk);
    // What the directory in memory did not hold, record by record; an unreadable one stays out.
    const int count = static_cast<int>(m_cursor->GetEntryCount());
    // Records are handed over in order from 0, so the count is also the first index still to do:
    // with 7 of 10 walked, this reads 7, 8 and 9.
    for (int index = static_cast<int>(walked); index < count; ++index) {
        ZipEntryInfo entry;
        if (ReadCentralRecord(index, &entry) == ZIP_OK)
            HandOver(walk, index, entry.name, static_cast<DWORD>(strlen(entry.name)), entry.compressedSize,
                     entry.uncompressedSize);
    }
    return ZIP_OK;
}

int ZipReader::FetchRecord(int index, ZipEntryInfo* info)
{
    if (index == m_cachedIndex) {
        *info = m_cached;
        return ZIP_OK;
    }
    ZipEntryInfo entry;
    int result = ReadCentralRecord(index, &entry);
    if (result != ZIP_OK)
        return result;
    ZipLocalLayout layout;
    // Works on the entry where ReadCentralRecord has just put the cursor.
    if (m_cursor->CheckLocalHeader(&layout) != ZIPC_OK)
        return ZIP_ERR_CORRUPT;
    std::vector<BYTE> extra(layout.extraLength);
    if (!extra.empty() && m_cursor->ReadAt(layout.extraPosition, extra.data(), layout.extraLength) != ZIPC_OK)
        return ZIP_ERR_READ;
    ApplyExtendedTimestamp(extra, &entry);

    // Cached after the extra field has been applied, so a hit never returns a record with just its
    // directory times.
    m_cached = entry;
    m_cachedIndex = index;
    *info = entry;
    return ZIP_OK;
}

// Names are compared in the ANSI code page, and one that does not fit its 259 bytes counts as not
// found. `*index` is -1 when nothing matches, but keeps the position found if reading that entry's
// record then fails.
int ZipReader::FindEntry(LPCWSTR name, BOOL ignoreCase, int* index, ZipEntryInfo* info)
{
    *index = -1;
    if (!m_cursor || !name || wcslen(name) >= 256)
        return ZIP_ERR_NOT_FOUND;
    char narrow[260] = {};
    if (name[0] && WideCharToMultiByte(CP_ACP, 0, name, -1, narrow, 259, nullptr, nullptr) <= 0)
        return ZIP_ERR_NOT_FOUND;
    if (m_cursor->LocateEntry(narrow, ignoreCase ? TRUE : FALSE) != ZIPC_OK)
        return ZIP_ERR_NOT_FOUND;
    CloseMemoryExtraction();
    *index = static_cast<int>(m_cursor->GetCurrentIndex());
    return FetchRecord(*index, info);
}

// `kind` decides what `target` is: a buffer of `length` bytes, an open handle or a wide file name.
// The last two ignore `length`.
int ZipReader::Extract(int index, void* target, DWORD length, int kind)
{
    if (!m_cursor || !target)
        return ZIP_ERR_ARGUMENTS;
    if (kind == ZIP_IO_MEMORY)
        return ExtractToMemory(index, target, length);
    if (kind == ZIP_IO_HANDLE || kind == ZIP_IO_FILE)
        return ExtractToHandleOrFile(index, target, kind);
    return ZIP_ERR_ARGUMENTS;
}

int ZipReader::GetStoredEntry(int index, const BYTE** data, DWORD* size)
{
    *data = nullptr;
    *size = 0;
    if (!m_cursor)
        return ZIP_ERR_ARGUMENTS;
    CloseMemoryExtraction();
    if (index < 0 || static_cast<DWORD>(index) >= m_cursor->GetEntryCount())
        return ZIP_ERR_ARGUMENTS;
    if (m_cursor->GoToEntry(static_cast<DWORD>(index)) != ZIPC_OK)
        return ZIP_ERR_CORRUPT;
    switch (m_cursor->GetStoredData(data, size)) {
    case ZIPC_OK: return ZIP_OK;
    // The entry is compressed or the input is no memory block. This has its own code because the
    // entry may still be readable through Extract.
    case ZIPC_BAD_ARGUMENT: return ZIP_ERR_NOT_MEMORY_ZIP;
    default: return ZIP_ERR_CORRUPT;
    }
}

int ZipReader::ExtractToMemory(int index, void* buffer, DWORD length)
{
    // Has to come before the comparison below: -1 equals the idle m_memoryIndex and would pass for
    // an extraction under way.
    if (index < 0)
        return ZIP_ERR_ARGUMENTS;
    if (index != m_memoryIndex) {
        CloseMemoryExtraction();
        if (static_cast<DWORD>(index) >= m_cursor->GetEntryCount())
            return ZIP_ERR_ARGUMENTS;
        if (m_cursor->GoToEntry(static_cast<DWORD>(index)) != ZIPC_OK || m_cursor->OpenCurrentEntry() != ZIPC_OK)
            return ZIP_ERR_CORRUPT;
        m_memoryIndex = index;
    }
    // Repeated calls with one index deliver the entry piece by piece. A piece with data answers
    // ZIP_MORE_DATA even if it is the last, so one more call gets ZIP_OK: 100 bytes through a
    // 64-byte buffer can take 64, 36 and then 0. The count is not passed on. After the end or an
    // error, the same index starts afresh.
    int count = m_cursor->ReadCurrentEntry(buffer, length);
    if (count > 0)
        return ZIP_MORE_DATA;
    CloseMemoryExtraction();
    return count == 0 ? ZIP_OK : ZIP_ERR_FLATE;
}

int ZipReader::ExtractToHandleOrFile(int index, void* target, int kind)
{
    CloseMemoryExtraction();
    if (index < 0 || static_cast<DWORD>(index) >= m_cursor->GetEntryCount())
        return ZIP_ERR_ARGUMENTS;
    // The record may come from the cache, so the cursor is placed on the entry first.
    if (m_cursor->GoToEntry(static_cast<DWORD>(index)) != ZIPC_OK)
        return ZIP_ERR_CORRUPT;
    ZipEntryInfo entry;
    int result = FetchRecord(index, &entry);
    if (result != ZIP_OK)
        return result;
    // A folder entry has no data to copy. For a file target its folders are made from the stored
    // name, not from `target`; for a handle there is nothing to do.
    if (entry.attributes & FILE_ATTRIBUTE_DIRECTORY)
        return kind == ZIP_IO_FILE ? CreateEntryFolders(entry.name) : ZIP_OK;
    // The same limit as an extraction into memory: a small package must not fill the disk.
    if (entry.uncompressedSize > kZipMaxEntrySize)
        return ZIP_ERR_WRITE;

    HANDLE output = static_cast<HANDLE>(target);
    CString created;
    if (kind == ZIP_IO_FILE) {
        result = OpenTargetFile(static_cast<LPCWSTR>(target), entry.attributes, &output, &created);
        if (result != ZIP_OK)
            return result;
    }
    result = CopyCurrentEntry(output);
    const bool copied = result == ZIP_OK;
    // Set after the last write, since writing would update the times again. A handle from the
    // caller may also be a pipe, which has no file times.
    if (copied && GetFileType(output) == FILE_TYPE_DISK)
        SetFileTime(output, &entry.creationTime, &entry.accessTime, &entry.lastWriteTime);
    if (kind == ZIP_IO_FILE) {
        // Closed before the deletion below, because the file was opened without sharing. A
        // caller's own handle stays open.
        CloseHandle(output);
        // Damaged data leaves no half-written file behind.
        if (!copied) {
            // A read-only file cannot be deleted, and the entry's attributes may have made it one.
            SetFileAttributesW(created, FILE_ATTRIBUTE_NORMAL);
            DeleteFileW(created);
        }
    }
    if (m_cursor->IsEntryOpen())
        m_cursor->CloseCurrentEntry();
    return result;
}

int ZipReader::CopyCurrentEntry(HANDLE target)
{
    // An entry whose data cannot even be opened is damaged, not a failed write.
    if (m_cursor->OpenCurrentEntry() != ZIPC_OK)
        return ZIP_ERR_CORRUPT;
    std::vector<BYTE> chunk(kCopyChunk);
    DWORD total = 0;
    for (;;) {
        int count = m_cursor->ReadCurrentEntry(chunk.data(), kCopyChunk);
        if (count == 0)
            return ZIP_OK;
        DWORD written = 0;
        // The limit is applied again to the bytes really produced, whatever size the record
        // states. `total` never exceeds the limit, so the subtraction cannot wrap. A short write
        // counts as a failure.
        if (count < 0 || static_cast<DWORD>(count) > kZipMaxEntrySize - total
            || !WriteFile(target, chunk.data(), static_cast<DWORD>(count), &written, nullptr)
            || written != static_cast<DWORD>(count))
            return ZIP_ERR_WRITE;
        total += written;
    }
}

int ZipReader::OpenTargetFile(LPCWSTR name, DWORD attributes, HANDLE* file, CString* path)
{
    CString relative;
    if (!ResolveUnderRoot(name, path, &relative))
        return ZIP_ERR_CREATE_FILE;
    // For "a\b\c.txt" the last backslash is at 3, so the folders in "a\b\" are made first. A name
    // without one goes straight into the root.
    int slash = relative.ReverseFind(L'\\');
    if (slash >= 0 && !CreateFolderChain(relative.Left(slash + 1)))
        return ZIP_ERR_CREATE_FILE;
    *file = CreateFileW(*path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                        attributes & ~FILE_ATTRIBUTE_DIRECTORY, nullptr);
    // CREATE_ALWAYS has replaced an existing file of that name. A read-only attribute does not
    // hinder writing through this handle, as it binds later opens.
    return *file == INVALID_HANDLE_VALUE ? ZIP_ERR_CREATE_FILE : ZIP_OK;
}

int ZipReader::CreateEntryFolders(const char* storedName)
{
    CString path, relative;
    if (!ResolveUnderRoot(AnsiToWide(storedName), &path, &relative))
        return ZIP_ERR_CREATE_FILE;
    // CreateFolderChain makes the levels that a backslash follows: without this one, "docs\img"
    // would yield just "docs".
    if (relative.Right(1) != L"\\")
        relative += L'\\';
    return CreateFolderChain(relative) ? ZIP_OK : ZIP_ERR_CREATE_FILE;
}

bool ZipReader::ResolveUnderRoot(LPCWSTR name, CString* path, CString* relative) const
{
    // A null name becomes an empty one, which the check refuses; on refusal both outputs stay
    // unset.
    CString normal(name ? name : L"");
    if (!IsContainedRelativePath(normal))
        return false;
    normal.Replace(L'/', L'\\');
    *relative = normal;
    *path = m_rootFolder + normal;
    return true;
}

// Creates each level of a relative folder (ending with "\") under the root; existing ones are fine.
bool ZipReader::CreateFolderChain(const CString& relativeFolder) const
{
    // "a\b\" has backslashes at 1 and 3, so "a" is made before "a\b", as CreateDirectoryW needs
    // the parent to exist. Doubled backslashes name no level and are skipped. Levels made before a
    // failure remain.
    for (int slash = relativeFolder.Find(L'\\'); slash >= 0; slash = relativeFolder.Find(L'\\', slash + 1)) {
        if (slash == 0 || relativeFolder[slash - 1] == L'\\')
            continue;
        CString folder = m_rootFolder + relativeFolder.Left(slash);
        if (!CreateDirectoryW(folder, nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
            return false;
    }
    return true;
}
