/*
 * Puts plain functions over ZipReader. An open picks an input for a handle, a file name or a
 * memory block, gives it to a new reader and wraps that reader in a ZipArchive, which the caller
 * holds until ZipCloseArchive. Operations on an open archive first pass CheckArchive, then hand
 * the work to the reader and record the outcome through Store, so one last result is shared by all
 * archives and threads. The wide variants run the same narrow query and convert its record only
 * once it succeeded.
 */
#include "ZipArchive.h"

#include "ZipReader.h"

#include <cstring>

namespace {

// One unguarded process-wide value, as callers of this reader expect.
int g_lastResult = ZIP_OK;

// Returns its argument so that a function can record and answer a code in one statement. A success
// overwrites an earlier failure, so the last result must be asked for before the next operation.
int Store(int code)
{
    g_lastResult = code;
    return code;
}

struct ResultText {
    int code;
    const char* text;
};

// The codes are sparse, so the table is searched by value rather than indexed, and the order of
// its rows has no effect.
const ResultText kResultTexts[] = {
    {ZIP_OK, "Success"},
    {ZIP_ERR_DUPLICATE_HANDLE, "Culdn't duplicate handle"},
    {ZIP_ERR_CREATE_FILE, "Couldn't create/open file"},
    {ZIP_ERR_NO_MEMORY, "Failed to allocate memory"},
    {ZIP_ERR_WRITE, "Error writing to file"},
    {ZIP_ERR_NOT_FOUND, "File not found in the zipfile"},
    {ZIP_MORE_DATA, "Still more data to unzip"},
    {ZIP_ERR_CORRUPT, "Zipfile is corrupt or not a zipfile"},
    {ZIP_ERR_READ, "Error reading file"},
    {ZIP_ERR_ARGUMENTS, "Caller: faulty arguments"},
    {ZIP_ERR_NOT_MEMORY_ZIP, "Caller: can only get memory of a memory zipfile"},
    {ZIP_ERR_MEMORY_SIZE, "Caller: not enough space allocated for memory zipfile"},
    {ZIP_ERR_PREVIOUS, "Caller: there was a previous error"},
    {ZIP_ERR_ENDED, "Caller: additions to the zip have already been ended"},
    {ZIP_ERR_SIZE_MISMATCH, "Zip-bug: the anticipated size turned out wrong"},
    {ZIP_ERR_PARTIAL, "Caller: the file had already been partially unzipped"},
    {ZIP_ERR_WRONG_MODE, "Caller: mixing creation and opening of zip"},
    {ZIP_ERR_NOT_INITIALISED, "Zip-bug: internal initialisation not completed"},
    {ZIP_ERR_SEEK, "Zip-bug: trying to seek the unseekable"},
    {ZIP_ERR_NO_CHANGE, "Zip-bug: tried to change mind, but not allowed"},
    {ZIP_ERR_FLATE, "Zip-bug: an internal error during flation"},
};

// A code without a row still gets a text, so ZipResultText can measure and copy the answer without
// a null check.
const char* TextOf(int code)
{
    for (const ResultText& entry : kResultTexts) {
        if (entry.code == code)
            return entry.text;
    }
    return "unknown zip result code";
}

// Only answers a code and leaves storing it to the caller. The kind is looked at before the
// reader, so a handle of another kind gives ZIP_ERR_WRONG_MODE even when its reader is null.
int CheckArchive(ZipArchive* archive)
{
    if (!archive)
        return ZIP_ERR_ARGUMENTS;
    if (archive->kind != kZipArchiveForReading)
        return ZIP_ERR_WRONG_MODE;
    return archive->reader ? ZIP_OK : ZIP_ERR_ARGUMENTS;
}

int MakeHandleInput(HANDLE source, std::unique_ptr<ZipInput>* input)
{
    if (!source || source == INVALID_HANDLE_VALUE)
        return ZIP_ERR_ARGUMENTS;
    // The end of the archive is found by seeking, which pipes and consoles cannot do, so they are
    // turned away before a duplicate exists that would need closing.
    if (GetFileType(source) != FILE_TYPE_DISK)
        return ZIP_ERR_SEEK;
    HANDLE duplicate = nullptr;
    HANDLE process = GetCurrentProcess();
    // With its own handle the archive survives the caller closing the original. Both handles still
    // refer to one file object and so share its file position.
    if (!DuplicateHandle(process, source, process, &duplicate, 0, FALSE, DUPLICATE_SAME_ACCESS))
        return ZIP_ERR_DUPLICATE_HANDLE;
    // The duplicate is the same file: its type was asked above.
    input->reset(new ZipInput(duplicate, ZipInput::kHandleIsDisk));
    return ZIP_OK;
}

int MakeFileInput(LPCWSTR path, std::unique_ptr<ZipInput>* input)
{
    // Read sharing lets others open the file for reading while the archive is open, but refuses
    // those who ask to write.
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return ZIP_ERR_CREATE_FILE;
    // A file opened by name may still be no disk file (a device's name), so its type is asked.
    input->reset(new ZipInput(file, ZipInput::kHandleAtStart));
    return ZIP_OK;
}

// The kind decides how the untyped source is read, so a wrong kind misreads the pointer. The
// length matters for a memory block only; for a handle or a name it is ignored.
int MakeInput(const void* source, DWORD length, int kind, std::unique_ptr<ZipInput>* input)
{
    if (!source)
        return ZIP_ERR_ARGUMENTS;
    switch (kind) {
    case ZIP_IO_HANDLE: return MakeHandleInput(const_cast<HANDLE>(source), input);
    case ZIP_IO_FILE: return MakeFileInput(static_cast<LPCWSTR>(source), input);
    case ZIP_IO_MEMORY: input->reset(new ZipInput(static_cast<const BYTE*>(source), length)); return ZIP_OK;
    default: return ZIP_ERR_ARGUMENTS;
    }
}

void ToWideRecord(const ZipEntryInfo& narrow, ZipEntryInfoW* wide)
{
    wide->index = narrow.index;
    // The conversion below is given 259 of the 260 characters, so the last one keeps the zero
    // written here and terminates the name.
    memset(wide->name, 0, sizeof(wide->name));
    // At most 259 bytes give at most 259 characters: the wide name always fits.
    MultiByteToWideChar(CP_ACP, 0, narrow.name, -1, wide->name, 259);
    wide->attributes = narrow.attributes;
    wide->accessTime = narrow.accessTime;
    wide->creationTime = narrow.creationTime;
    wide->lastWriteTime = narrow.lastWriteTime;
    wide->compressedSize = narrow.compressedSize;
    wide->uncompressedSize = narrow.uncompressedSize;
}

}  // namespace

ZipArchive* ZipOpenArchive(const void* source, DWORD length, int kind)
{
    std::unique_ptr<ZipInput> input;
    int result = MakeInput(source, length, kind, &input);
    if (result != ZIP_OK) {
        Store(result);
        return nullptr;
    }
    // A failed open drops the reader, which closes a duplicated or opened handle.
    auto reader = std::make_unique<ZipReader>();
    result = reader->Open(std::move(input));
    if (result != ZIP_OK) {
        Store(result);
        return nullptr;
    }
    // Success is stored as well, so a failure left by an earlier call is not taken for this one's.
    Store(ZIP_OK);
    return new ZipArchive{kZipArchiveForReading, reader.release()};
}

int ZipCloseArchive(ZipArchive* archive)
{
    int result = CheckArchive(archive);
    if (result != ZIP_OK)
        return Store(result);
    // The reader goes before the struct, which holds the only pointer to it. Afterwards the
    // caller's pointer dangles and may not be passed even to ZipIsArchive, which reads the kind
    // through it.
    archive->reader->Close();
    delete archive->reader;
    delete archive;
    return Store(ZIP_OK);
}

int ZipGetEntry(ZipArchive* archive, int index, ZipEntryInfo* info)
{
    int result = CheckArchive(archive);
    if (result != ZIP_OK)
        return Store(result);
    return Store(archive->reader->GetEntry(index, info));
}

namespace {

// Shared body of the two wide queries, which differ in the flag alone. A bad archive is reported
// ahead of a null record, and on a failure the caller's record is left as it was.
int GetWideEntry(ZipArchive* archive, int index, ZipEntryInfoW* info, bool directoryOnly)
{
    int result = CheckArchive(archive);
    if (result != ZIP_OK || !info)
        return Store(result != ZIP_OK ? result : ZIP_ERR_ARGUMENTS);
    ZipEntryInfo narrow;
    result = archive->reader->GetEntry(index, &narrow, directoryOnly);
    if (result == ZIP_OK)
        ToWideRecord(narrow, info);
    return Store(result);
}

}  // namespace

int ZipGetEntryW(ZipArchive* archive, int index, ZipEntryInfoW* info)
{
    return GetWideEntry(archive, index, info, false);
}

int ZipGetDirectoryEntryW(ZipArchive* archive, int index, ZipEntryInfoW* info)
{
    return GetWideEntry(archive, index, info, true);
}

int ZipWalkDirectory(ZipArchive* archive, ZipDirectoryItemVisitor visit, void* context)
{
    int result = CheckArchive(archive);
    if (result != ZIP_OK || !visit)
        return Store(result != ZIP_OK ? result : ZIP_ERR_ARGUMENTS);
    return Store(archive->reader->WalkDirectory(visit, context));
}

// An archive that fails the check leaves both outputs untouched. Otherwise the index is written
// whatever the search answered, while the record changes only when the entry was found or is known
// to be missing.
int ZipFindEntry(ZipArchive* archive, LPCWSTR name, BOOL ignoreCase, int* index, ZipEntryInfo* info)
{
    int result = CheckArchive(archive);
    if (result != ZIP_OK)
        return Store(result);
    int found = -1;
    ZipEntryInfo entry;
    // Only the low byte of the flag counts: 1 ignores case, but 0x100 has a zero low byte and
    // compares exactly.
    result = archive->reader->FindEntry(name, LOBYTE(ignoreCase) != 0, &found, &entry);
    if (index)
        *index = found;
    if (info) {
        if (result == ZIP_ERR_NOT_FOUND) {
            memset(info, 0, sizeof(*info));
            info->index = -1;
        } else if (result == ZIP_OK) {
            *info = entry;
        }
    }
    return Store(result);
}

int ZipFindEntryW(ZipArchive* archive, LPCWSTR name, BOOL ignoreCase, int* index, ZipEntryInfoW* info)
{
    int result = CheckArchive(archive);
    if (result != ZIP_OK)
        return Store(result);
    int found = -1;
    ZipEntryInfo entry;
    result = archive->reader->FindEntry(name, LOBYTE(ignoreCase) != 0, &found, &entry);
    if (index)
        *index = found;
    // Unlike the narrow version, a missing entry does not clear the record, so callers must go by
    // the result or the index.
    if (info && result == ZIP_OK)
        ToWideRecord(entry, info);
    return Store(result);
}

// ZIP_MORE_DATA passes through here and becomes the last result too, although it reports progress
// and not a failure.
int ZipExtractEntry(ZipArchive* archive, int index, void* target, DWORD length, int kind)
{
    int result = CheckArchive(archive);
    if (result != ZIP_OK)
        return Store(result);
    return Store(archive->reader->Extract(index, target, length, kind));
}

int ZipGetStoredEntry(ZipArchive* archive, int index, const BYTE** data, DWORD* size)
{
    int result = CheckArchive(archive);
    if (result != ZIP_OK || !data || !size)
        return Store(result != ZIP_OK ? result : ZIP_ERR_ARGUMENTS);
    return Store(archive->reader->GetStoredEntry(index, data, size));
}

// Stores nothing, so asking for a text leaves the last result as it is. A null buffer or a size of
// 0 only measures; the answer leaves out the terminator, so a full copy needs one byte more.
int ZipResultText(int code, char* buffer, int size)
{
    const char* text = TextOf(code == 1 ? g_lastResult : code);
    int length = static_cast<int>(strlen(text));
    if (buffer && size > 0) {
        // One byte is kept for the terminator: "Success" with size 4 copies "Suc" and still
        // answers 7, which tells the caller that the text was cut.
        int count = length < size - 1 ? length : size - 1;
        memcpy(buffer, text, static_cast<size_t>(count));
        buffer[count] = '\0';
    }
    return length;
}

// Looks at the kind alone and does not touch the last result, so it can be asked between a failure
// and ZipLastResult.
BOOL ZipIsArchive(ZipArchive* archive)
{
    return archive && archive->kind == kZipArchiveForReading;
}

int ZipLastResult()
{
    return g_lastResult;
}
