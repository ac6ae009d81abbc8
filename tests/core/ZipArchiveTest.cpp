/*
 * Tests a ZIP reader at two levels: the Zip... functions working on a ZipArchive, and the
 * ZipCursor and ZipInput classes. The tests compose an archive with BuildZip, damage chosen bytes
 * of it in some cases, open it from memory, a file or a handle, and compare result codes, records
 * and extracted data with what went in. An archive opened from memory works on the caller's block,
 * so the built bytes must outlive the Archive. Extraction keeps its place between calls with the
 * same index, which makes the order of calls part of what is tested. The cursor tests at the end
 * also bound how much of a file is read.
 */
#include "ScratchFolder.h"
#include "ZipBuilder.h"

#include <ZipArchive.h>
#include <ZipCrc32.h>
#include <ZipCursor.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

using VxTest::BuildZip;
using VxTest::BuiltZip;
using VxTest::ScratchFolder;
using VxTest::ZipTestEntry;

namespace {

// Lets unique_ptr close the archive on each way out of a test, including a failed ASSERT.
// unique_ptr skips the deleter for a null pointer, so a failed open is not closed.
struct ArchiveCloser {
    void operator()(ZipArchive* archive) const { ZipCloseArchive(archive); }
};
using Archive = std::unique_ptr<ZipArchive, ArchiveCloser>;

// The archive refers to the string's own bytes, as the in-place test shows by finding an entry's
// address inside them. Keep the string alive and unchanged as long as the Archive, and never pass
// a temporary.
Archive OpenMemory(const std::string& bytes)
{
    return Archive(ZipOpenArchive(bytes.data(), static_cast<DWORD>(bytes.size()), ZIP_IO_MEMORY));
}

// Compressible but not trivial data.
std::string Sample(size_t size, unsigned seed = 7)
{
    // A linear congruential generator: the same size and seed give the same bytes, and a longer
    // sample begins with the shorter one of that seed.
    std::string data(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        // Unsigned arithmetic wraps at 32 bits by definition, so the sequence is the same on each
        // platform with a 32-bit unsigned.
        seed = seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat quickly, so the upper half picks the character.
        // With seed 7 the first step gives 3429651764, shifted right by 16 that is 52332, and
        // modulo 9 it is 6, the letter 'g'.
        data[i] = static_cast<char>("abcdefgh\n"[(seed >> 16) % 9]);
    }
    return data;
}

// Fills in what most entries need; the remaining fields keep the defaults of ZipTestEntry, and
// tests change them afterwards to forge headers. Method 0 means stored.
ZipTestEntry Entry(const std::string& name, const std::string& data, int method = Z_DEFLATED)
{
    ZipTestEntry entry;
    entry.name = name;
    entry.data = data;
    entry.method = method;
    return entry;
}

// Sizes the buffer from the entry's record and extracts in one call. A non-empty entry that
// succeeds therefore answers ZIP_MORE_DATA, since the buffer is filled exactly, while an empty one
// answers ZIP_OK. When the record cannot be read, its error is returned and data is left as it
// was.
int Extract(ZipArchive* archive, int index, std::string* data)
{
    ZipEntryInfo info = {};
    int result = ZipGetEntry(archive, index, &info);
    if (result != ZIP_OK)
        return result;
    data->assign(info.uncompressedSize, '\0');
    char spare = 0;
    // An empty entry still gets a valid address, of a spare byte, together with length 0.
    return ZipExtractEntry(archive, index, data->empty() ? &spare : &(*data)[0], info.uncompressedSize,
                           ZIP_IO_MEMORY);
}

// Joins the halves of a FILETIME into one count of 100-nanosecond units so that times can be
// compared as numbers. The cast must come before the shift, as shifting a 32-bit value by 32 is
// undefined.
ULONGLONG ZipTicks(const FILETIME& time)
{
    return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// Makes a folder current for the life of the object (the reader's root is taken at opening).
class CurrentFolder {
public:
    // The current folder belongs to the whole process, so objects of this class must be nested and
    // must not be used from several threads at once. The old folder has to be saved before the new
    // one is set, or the destructor would have nothing to go back to.
    explicit CurrentFolder(const std::wstring& folder)
    {
        GetCurrentDirectoryW(MAX_PATH, m_saved);
        SetCurrentDirectoryW(folder.c_str());
    }
    ~CurrentFolder() { SetCurrentDirectoryW(m_saved); }

private:
    wchar_t m_saved[MAX_PATH] = {};
};

}  // namespace

TEST(ZipArchiveTest, ExtractsStoredAndDeflatedEntriesIntoMemoryInOneCall)
{
    // Both methods are tried with a tiny entry and with one of tens of thousands of bytes.
    struct Case {
        int method;
        size_t size;
    } cases[] = {{0, 10}, {Z_DEFLATED, 10}, {0, 40000}, {Z_DEFLATED, 100000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "method " << c.method << ", " << c.size << " bytes");
        std::string data = Sample(c.size);
        // The entry under test comes second, so reaching it takes a step past another entry, and
        // its index of 1 differs from a zero left by default.
        BuiltZip zip = BuildZip({Entry("first.txt", "x"), Entry("skins/data.bin", data, c.method)});
        Archive archive = OpenMemory(zip.bytes);
        ASSERT_TRUE(archive);

        // Index -1 names no entry: it asks for the number of entries, which comes back in the
        // index field.
        ZipEntryInfo count = {};
        EXPECT_EQ(ZIP_OK, ZipGetEntry(archive.get(), -1, &count));
        EXPECT_EQ(2, count.index);

        int index = -1;
        ZipEntryInfo info = {};
        ASSERT_EQ(ZIP_OK, ZipFindEntry(archive.get(), L"skins/data.bin", TRUE, &index, &info));
        EXPECT_EQ(1, index);
        EXPECT_STREQ("skins/data.bin", info.name);
        EXPECT_EQ(c.size, info.uncompressedSize);

        std::string out(info.uncompressedSize, '\0');
        // The buffer has exactly the entry's size. Filling it to the last byte answers
        // ZIP_MORE_DATA even though nothing is left; the end is reported by the next call with the
        // same index, which answers ZIP_OK.
        EXPECT_EQ(ZIP_MORE_DATA, ZipExtractEntry(archive.get(), index, &out[0], info.uncompressedSize, ZIP_IO_MEMORY));
        EXPECT_TRUE(out == data);
        EXPECT_EQ(ZIP_OK, ZipExtractEntry(archive.get(), index, &out[0], info.uncompressedSize, ZIP_IO_MEMORY));
    }
}

TEST(ZipArchiveTest, ContinuesMemoryExtractionAcrossCallsWithTheSameIndex)
{
    // With pieces of 4096 bytes, 50000 bytes make 12 full pieces (49152 bytes) and a last one of
    // 848.
    std::string data = Sample(50000, 3);
    BuiltZip zip = BuildZip({Entry("a.txt", data), Entry("empty.txt", "", 0)});
    Archive archive = OpenMemory(zip.bytes);
    ASSERT_TRUE(archive);

    std::string joined;
    char piece[4096];
    int result = ZIP_MORE_DATA;
    // The limit of 100 calls ends the test if the reader never reports the end; 14 calls are
    // expected.
    for (int calls = 0; result == ZIP_MORE_DATA && calls < 100; ++calls) {
        // The call does not tell how many bytes it wrote, so the length of the last piece follows
        // from what has been joined so far: 50000 - 49152 = 848.
        DWORD before = static_cast<DWORD>(joined.size());
        result = ZipExtractEntry(archive.get(), 0, piece, sizeof(piece), ZIP_IO_MEMORY);
        // Data counts only with ZIP_MORE_DATA. The thirteenth call, though it fills just part of
        // the piece, must still answer that, and the fourteenth brings ZIP_OK and no data;
        // otherwise the joined text would lack its last 848 bytes.
        if (result == ZIP_MORE_DATA)
            joined.append(piece, std::min<size_t>(sizeof(piece), data.size() - before));
    }
    EXPECT_EQ(ZIP_OK, result);
    EXPECT_TRUE(joined == data);

    std::string empty;
    // With no data to hand over, the very first call already answers ZIP_OK.
    EXPECT_EQ(ZIP_OK, Extract(archive.get(), 1, &empty));
    EXPECT_TRUE(empty.empty());
}

TEST(ZipArchiveTest, ExtractsEntriesInAnyOrderFromMemoryAndFromAFile)
{
    std::vector<ZipTestEntry> entries;
    // Sizes run from 3000 to 13967 bytes and the seeds differ, so data taken from a wrong entry
    // cannot pass. Entries 0, 3, 6 and 9 are stored, the others deflated.
    for (int i = 0; i < 12; ++i)
        entries.push_back(Entry("e" + std::to_string(i) + ".txt", Sample(3000 + i * 997, i + 1), i % 3 ? Z_DEFLATED : 0));
    const std::string bytes = BuildZip(entries).bytes;
    VxTest::ScratchFolder folder;
    VxTest::WriteWholeFile(folder / L"order.zip", bytes);
    Archive fromMemory = OpenMemory(bytes);
    Archive fromFile(ZipOpenArchive((folder / L"order.zip").c_str(), 0, ZIP_IO_FILE));
    for (ZipArchive* archive : {fromMemory.get(), fromFile.get()}) {
        ASSERT_NE(archive, nullptr);
        // Backwards, far ahead, back to the first, one entry again after another.
        for (int index : {11, 3, 2, 0, 9, 10, 5, 6, 5, 1}) {
            // Entry 5 comes up twice with entry 6 between. The second time it must be delivered
            // from its start again, so turning to another index has to drop the position kept for
            // continued extraction.
            SCOPED_TRACE(index);
            std::string out;
            ASSERT_EQ(ZIP_MORE_DATA, Extract(archive, index, &out));  // the buffer took everything
            EXPECT_TRUE(out == entries[index].data);
        }
    }
}

TEST(ZipArchiveTest, EntryChecksumsAreZlibsCrc32AtAnyLengthAndAlignment)
{
    // The furthest read ends at 8 + 4103 = 4111, inside the 5000 bytes. Anyone adding a larger
    // offset or length must enlarge the sample too.
    const std::string data = Sample(5000, 11);
    const BYTE* bytes = reinterpret_cast<const BYTE*>(data.data());
    for (size_t offset : {0, 1, 3, 8}) {
        // The lengths lie at and around multiples of 16 and 64, where a checksum that works in
        // blocks has to switch to handling the rest; length 0 must give back the starting value.
        for (size_t size : {0, 1, 15, 16, 63, 64, 65, 79, 128, 200, 1024, 4096 + 7}) {
            SCOPED_TRACE(testing::Message() << "offset " << offset << ", " << size << " bytes");
            const uLong expected = crc32(0, bytes + offset, static_cast<uInt>(size));
            EXPECT_EQ(expected, ZipCrc32(0, bytes + offset, size));
            // Continued over two pieces, as an entry read in several calls is.
            const size_t half = size / 2;
            EXPECT_EQ(expected, ZipCrc32(ZipCrc32(0, bytes + offset, half), bytes + offset + half, size - half));
        }
    }
}

TEST(ZipArchiveTest, StoredEntriesOfAMemoryArchiveAreCheckedAndAnsweredInPlace)
{
    ScratchFolder folder;
    const std::string data = Sample(3000);
    // Index 0 is deflated, 1 stored and 2 stored but empty; the calls below depend on this order.
    // The 100 bytes in front shift the archive within the block.
    BuiltZip zip = BuildZip({Entry("deflated.txt", data), Entry("stored.bin", data, 0), Entry("empty.bin", "", 0)},
                            std::string(100, 'J'));
    VxTest::WriteWholeFile(folder / L"package.ui", zip.bytes);
    Archive archive = OpenMemory(zip.bytes);
    Archive fromFile(ZipOpenArchive((folder / L"package.ui").c_str(), 0, ZIP_IO_FILE));
    ASSERT_TRUE(archive && fromFile);

    const BYTE* bytes = nullptr;
    DWORD size = 0;
    // For a stored entry the bytes in the archive are already the data, so the reader can answer
    // with a pointer and a size instead of copying.
    ASSERT_EQ(ZIP_OK, ZipGetStoredEntry(archive.get(), 1, &bytes, &size));
    const BYTE* block = reinterpret_cast<const BYTE*>(zip.bytes.data());
    // The answer must lie inside the block the caller passed in, which means it is valid no longer
    // than that block. It can never be the block's first byte, because a local header comes before
    // the data.
    EXPECT_TRUE(bytes > block && bytes + size <= block + zip.bytes.size());
    EXPECT_TRUE(std::string(reinterpret_cast<const char*>(bytes), size) == data);
    EXPECT_EQ(ZIP_OK, ZipGetStoredEntry(archive.get(), 2, &bytes, &size));
    EXPECT_EQ(0u, size);
    // Those that must be inflated or read: extraction's business.
    EXPECT_EQ(ZIP_ERR_NOT_MEMORY_ZIP, ZipGetStoredEntry(archive.get(), 0, &bytes, &size));
    EXPECT_EQ(nullptr, bytes);
    EXPECT_EQ(ZIP_ERR_NOT_MEMORY_ZIP, ZipGetStoredEntry(fromFile.get(), 1, &bytes, &size));
    EXPECT_EQ(ZIP_ERR_ARGUMENTS, ZipGetStoredEntry(archive.get(), 3, &bytes, &size));

    // A changed byte fails the checksum, in place as in an extraction.
    std::string damaged = zip.bytes;
    // The search finds the stored copy, as the deflated entry with the same content holds
    // compressed bytes.
    const size_t at = damaged.find(data);
    ASSERT_NE(std::string::npos, at);
    // Flips one bit in the middle of the 3000 bytes. No header or length changes, so nothing but
    // the checksum can notice; a CRC-32 detects any single flipped bit.
    damaged[at + 1500] ^= 0x20;
    Archive broken = OpenMemory(damaged);
    EXPECT_EQ(ZIP_ERR_CORRUPT, ZipGetStoredEntry(broken.get(), 1, &bytes, &size));
    EXPECT_EQ(nullptr, bytes);
    std::string out;
    const int extracted = Extract(broken.get(), 1, &out);
    // The exact code is left open. What matters is that neither of the two codes that stand for
    // success comes back.
    EXPECT_TRUE(extracted != ZIP_OK && extracted != ZIP_MORE_DATA) << std::hex << extracted;
}

TEST(ZipArchiveTest, FindsNamesIgnoringOnlyTheCaseOfAsciiLetters)
{
    BuiltZip zip = BuildZip({Entry("xml/resource.xml", "r"), Entry("skins/Logo.PNG", "png")});
    Archive archive = OpenMemory(zip.bytes);
    ASSERT_TRUE(archive);
    // The misses fix the rules of matching: a backslash is not a slash, a trailing space counts,
    // and an empty name finds nothing. The flag 0x100 is nonzero and must still behave like FALSE,
    // so a simple test for nonzero would break that case. Each hit here is entry 1, and the name
    // checks below rely on it.
    struct Case {
        const wchar_t* wanted;
        BOOL ignoreCase;
        int expectedIndex;
    } cases[] = {
        {L"skins/Logo.PNG", FALSE, 1},  {L"SKINS/logo.png", TRUE, 1},     {L"SKINS/logo.png", FALSE, -1},
        {L"skins\\Logo.PNG", TRUE, -1}, {L"skins/Logo.PNG ", TRUE, -1},  {L"xml/RESOURCE.xml", 0x100, -1},
        {L"", TRUE, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "wanted \"" << c.wanted << "\" ignoreCase " << c.ignoreCase);
        // Neither 99 nor the 0x55 fill is a possible answer, so it shows whether a call wrote to
        // its outputs or left them alone.
        int index = 99;
        ZipEntryInfo narrow;
        memset(&narrow, 0x55, sizeof(narrow));
        ZipEntryInfoW wide;
        memset(&wide, 0x55, sizeof(wide));
        int narrowResult = ZipFindEntry(archive.get(), c.wanted, c.ignoreCase, &index, &narrow);
        // The index is written on a miss as well, as -1, and must not keep the 99.
        EXPECT_EQ(c.expectedIndex, index);
        index = 99;
        int wideResult = ZipFindEntryW(archive.get(), c.wanted, c.ignoreCase, &index, &wide);
        EXPECT_EQ(c.expectedIndex, index);
        if (c.expectedIndex >= 0) {
            EXPECT_EQ(ZIP_OK, narrowResult);
            EXPECT_EQ(ZIP_OK, wideResult);
            EXPECT_STREQ("skins/Logo.PNG", narrow.name);
            EXPECT_STREQ(L"skins/Logo.PNG", wide.name);
        } else {
            EXPECT_EQ(ZIP_ERR_NOT_FOUND, narrowResult);
            EXPECT_EQ(ZIP_ERR_NOT_FOUND, wideResult);
            // On a miss the narrow record is reset to index -1 and an empty name.
            EXPECT_EQ(-1, narrow.index);
            EXPECT_EQ('\0', narrow.name[0]);
            EXPECT_EQ(0x55555555, wide.index);  // the wide record is left alone
        }
    }
}

TEST(ZipArchiveTest, OpensFromFileNameAndHandleSkippingPrecedingData)
{
    ScratchFolder folder;
    std::string data = Sample(3000);
    const std::string prefix(1000, 'J');
    // The archive begins at byte 1000, behind the prefix. The handle cases start at 0, at 400
    // within the prefix, and at 1000 on the archive itself, and all must lead to the same entries.
    BuiltZip zip = BuildZip({Entry("one.txt", "1"), Entry("two.txt", data)}, prefix);
    std::wstring path = folder / L"package.ui";
    ASSERT_TRUE(VxTest::WriteWholeFile(path, zip.bytes));

    struct Case {
        const char* how;
        int kind;
        DWORD handlePosition;
    } cases[] = {{"memory", ZIP_IO_MEMORY, 0}, {"file name", ZIP_IO_FILE, 0}, {"handle", ZIP_IO_HANDLE, 0},
                 {"handle placed at the archive", ZIP_IO_HANDLE, 1000}, {"handle placed inside the prefix", ZIP_IO_HANDLE, 400}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // The file is opened in every round, even where the handle is not the source. Sharing for
        // reading is needed in the "file name" case, where the reader opens the same path while
        // this handle is still open.
        HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file);
        SetFilePointer(file, static_cast<LONG>(c.handlePosition), nullptr, FILE_BEGIN);
        // One untyped parameter takes a block, a path or a handle, and the kind passed with it
        // decides how it is read. A mismatch between the two would not be caught by the compiler.
        const void* source = c.kind == ZIP_IO_MEMORY ? static_cast<const void*>(zip.bytes.data())
            : c.kind == ZIP_IO_FILE                   ? static_cast<const void*>(path.c_str())
                                                      : static_cast<const void*>(file);
        Archive archive(ZipOpenArchive(source, static_cast<DWORD>(zip.bytes.size()), c.kind));
        CloseHandle(file);  // the reader keeps its own duplicate
        ASSERT_TRUE(archive) << std::hex << ZipLastResult();
        EXPECT_TRUE(ZipIsArchive(archive.get()));
        std::string out;
        EXPECT_EQ(ZIP_MORE_DATA, Extract(archive.get(), 1, &out));
        EXPECT_TRUE(out == data);
    }
}

TEST(ZipArchiveTest, ExtractsFilesAndFoldersUnderTheFolderCurrentAtOpening)
{
    ScratchFolder folder;
    const LONG lastWrite = 1600000000;  // 2020-09-13 12:26:40 UTC
    // A folder is an entry without data whose attributes mark it as a directory; here the low byte
    // carries the DOS directory bit 0x10.
    ZipTestEntry folderEntry = Entry("docs/", "", 0);
    folderEntry.externalAttributes = 0x41ED0010;
    ZipTestEntry fileEntry = Entry("docs/readme.txt", Sample(40000));
    // The extra field gives the last write time in whole seconds of UTC. The DOS time in the
    // header has steps of two seconds and no time zone.
    fileEntry.localExtra = VxTest::UnixTimeExtra(lastWrite);
    BuiltZip zip = BuildZip({folderEntry, fileEntry});

    Archive archive;
    {
        // The block ends before anything is extracted, so the old current folder is back by then
        // and a relative target resolved too late would land elsewhere.
        CurrentFolder current(folder.Path());
        archive = OpenMemory(zip.bytes);
    }
    ASSERT_TRUE(archive);
    // The current folder has moved on; the reader still writes under the folder of the opening.
    EXPECT_EQ(ZIP_OK, ZipExtractEntry(archive.get(), 0, const_cast<wchar_t*>(L"unused"), 0, ZIP_IO_FILE));
    EXPECT_TRUE(GetFileAttributesW((folder / L"docs").c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    // The target may mix both kinds of slashes, and its missing parent folders "out" and
    // "out\deep" are created on the way.
    EXPECT_EQ(ZIP_OK, ZipExtractEntry(archive.get(), 1, const_cast<wchar_t*>(L"out/deep\\readme.txt"), 0, ZIP_IO_FILE));
    std::wstring written = folder / L"out\\deep\\readme.txt";
    EXPECT_TRUE(VxTest::ReadWholeFile(written) == fileEntry.data);

    WIN32_FILE_ATTRIBUTE_DATA attributes = {};
    ASSERT_TRUE(GetFileAttributesExW(written.c_str(), GetFileExInfoStandard, &attributes));
    // 11644473600 is the number of seconds from 1601 to 1970, and a FILETIME counts ten million
    // units a second: (1600000000 + 11644473600) * 10000000 = 132444736000000000.
    ULONGLONG expected = (static_cast<ULONGLONG>(lastWrite) + 11644473600ULL) * 10000000ULL;
    EXPECT_EQ(expected, ZipTicks(attributes.ftLastWriteTime));

    // Into a handle that stays the caller's.
    std::wstring target = folder / L"handle.txt";
    HANDLE file = CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    EXPECT_EQ(ZIP_OK, ZipExtractEntry(archive.get(), 1, file, 0, ZIP_IO_HANDLE));
    DWORD written2 = 0;
    // Writing one more byte shows that the handle is still open and that its position stands right
    // behind the extracted data.
    EXPECT_TRUE(WriteFile(file, "!", 1, &written2, nullptr));
    // The file was opened without sharing, so it must be closed before it can be opened again for
    // reading.
    CloseHandle(file);
    EXPECT_TRUE(VxTest::ReadWholeFile(target) == fileEntry.data + "!");
}

TEST(ZipArchiveTest, ExtractsIntoFilesOnlyUpToTheEntryLimit)
{
    // A few KB of deflated zeros that would fill the disk: refused before a file is made.
    ScratchFolder folder;
    // Two entries on either side of the limit: one of exactly kZipMaxEntrySize bytes, which must
    // pass, and one a single byte larger, which must not.
    BuiltZip zip = BuildZip({Entry("limit.bin", std::string(kZipMaxEntrySize, '\0')),
                             Entry("over.bin", std::string(kZipMaxEntrySize + 1, '\0'))});
    // Both archives' worth of zeros shrinks to under 64 KB, so the size of the package says
    // nothing about what it unpacks to and the entry's own size has to be checked.
    ASSERT_LT(zip.bytes.size(), 64u * 1024);
    Archive archive;
    {
        CurrentFolder current(folder.Path());
        archive = OpenMemory(zip.bytes);
    }
    ASSERT_TRUE(archive);
    EXPECT_EQ(ZIP_OK, ZipExtractEntry(archive.get(), 0, const_cast<wchar_t*>(L"limit.bin"), 0, ZIP_IO_FILE));
    EXPECT_EQ(kZipMaxEntrySize, VxTest::ReadWholeFile(folder / L"limit.bin").size());
    EXPECT_EQ(ZIP_ERR_WRITE, ZipExtractEntry(archive.get(), 1, const_cast<wchar_t*>(L"over.bin"), 0, ZIP_IO_FILE));
    EXPECT_EQ(ZIP_ERR_WRITE, ZipLastResult());
    EXPECT_FALSE(VxTest::PathExists(folder / L"over.bin"));
    HANDLE file = CreateFileW((folder / L"handle.bin").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    EXPECT_EQ(ZIP_ERR_WRITE, ZipExtractEntry(archive.get(), 1, file, 0, ZIP_IO_HANDLE));
    // The caller has already created this file, so here the refusal shows in its length: no byte
    // may have been written before the size was checked.
    EXPECT_EQ(0u, GetFileSize(file, nullptr));
    CloseHandle(file);
}

TEST(ZipArchiveTest, NeverCreatesTargetsOutsideTheRootFolder)
{
    ScratchFolder folder;
    // The root is a folder inside the scratch folder. A target that climbs one level therefore
    // lands in the scratch folder, where the test can look for it and the cleanup covers it.
    std::wstring root = folder / L"root";
    CreateDirectoryW(root.c_str(), nullptr);
    std::wstring absolute = folder / L"absolute.txt";
    wchar_t driveRelative[MAX_PATH];
    // A drive letter and colon without a backslash, such as "C:drive.txt", is not absolute:
    // Windows resolves it against the current folder of that drive, not against the root.
    _snwprintf(driveRelative, MAX_PATH, L"%c:drive.txt", folder.Path()[0]);

    ZipTestEntry climbingFolder = Entry("../climbed/", "", 0);
    climbingFolder.externalAttributes = 0x10;
    // Counting the levels: "a" goes down one, the first ".." comes back to the root and the second
    // leaves it. A check of the beginning of the name alone would miss this.
    ZipTestEntry climbingFolder2 = Entry("a\\..\\..\\climbed2\\", "", 0);
    climbingFolder2.externalAttributes = 0x10;
    ZipTestEntry absoluteFolder = Entry("/rooted/", "", 0);
    absoluteFolder.externalAttributes = 0x10;
    BuiltZip zip = BuildZip({Entry("file.txt", "data"), climbingFolder, climbingFolder2, absoluteFolder});

    Archive archive;
    {
        CurrentFolder current(root);
        archive = OpenMemory(zip.bytes);
    }
    ASSERT_TRUE(archive);
    // Besides plain climbing, the list has absolute paths, names whose trailing dots or spaces
    // Windows may strip (".. " can become ".."), a colon that would name an NTFS stream of
    // file.txt, and an empty name. All of them must fail before a file is made.
    const wchar_t* targets[] = {L"..\\evil.txt", L"sub/../../evil.txt", L"sub\\..\\..\\evil.txt", L"\\evil.txt",
                                L"/evil.txt", absolute.c_str(), driveRelative, L".. \\evil.txt", L"..",
                                L"sub\\...\\evil.txt", L"file.txt:stream", L""};
    for (const wchar_t* target : targets) {
        SCOPED_TRACE(testing::Message() << "target \"" << target << "\"");
        EXPECT_EQ(ZIP_ERR_CREATE_FILE, ZipExtractEntry(archive.get(), 0, const_cast<wchar_t*>(target), 0, ZIP_IO_FILE));
    }
    // Entries 1 to 3 are the folders, whose path comes from the entry name, so the harmless "x"
    // must not save them.
    for (int index = 1; index <= 3; ++index)
        EXPECT_EQ(ZIP_ERR_CREATE_FILE, ZipExtractEntry(archive.get(), index, const_cast<wchar_t*>(L"x"), 0, ZIP_IO_FILE));

    const wchar_t* outside[] = {L"evil.txt", L"absolute.txt", L"climbed", L"climbed2", L"drive.txt"};
    for (const wchar_t* name : outside)
        EXPECT_FALSE(VxTest::PathExists(folder / name)) << name;
    // The first three characters of the scratch path are its drive root, such as "C:\", where
    // "/rooted/" would end up if it were taken as absolute. This expects a scratch path that
    // starts with a drive letter.
    EXPECT_FALSE(VxTest::PathExists(std::wstring(folder.Path(), 0, 3) + L"rooted"));
    // A plain relative name still works.
    EXPECT_EQ(ZIP_OK, ZipExtractEntry(archive.get(), 0, const_cast<wchar_t*>(L"ok/file.txt"), 0, ZIP_IO_FILE));
    EXPECT_TRUE(VxTest::ReadWholeFile(root + L"\\ok\\file.txt") == "data");
}

TEST(ZipArchiveTest, RefusesDamagedEntriesWithoutLeavingFilesBehind)
{
    std::string data = Sample(20000);
    ZipTestEntry corruptDeflate = Entry("corrupt.bin", data);
    corruptDeflate.damageData = true;
    // Stored data that reads without trouble; only the comparison with the recorded checksum can
    // reveal the mismatch.
    ZipTestEntry wrongCrc = Entry("crc.bin", data, 0);
    wrongCrc.crc = 0x12345678;
    // The compressed stream ends after 20000 bytes although 30000 are announced. The next entry is
    // the reverse: its stream still has data when the announced 10000 are reached.
    ZipTestEntry sizeTooLarge = Entry("large.bin", data);
    sizeTooLarge.uncompressedSize = 30000;
    ZipTestEntry sizeTooSmall = Entry("small.bin", data);
    sizeTooSmall.uncompressedSize = 10000;
    // Both sizes agree with each other but reach far beyond the end of the archive, so the data
    // runs out during reading.
    ZipTestEntry pastTheEnd = Entry("past.bin", data, 0);
    pastTheEnd.compressedSize = pastTheEnd.uncompressedSize = 1000000;
    // The directory says deflated while the local header says stored; comparing the two headers is
    // enough to find this.
    ZipTestEntry otherLocalMethod = Entry("method.bin", data);
    otherLocalMethod.localMethod = 0;
    ZipTestEntry unknownMethod = Entry("method9.bin", data, 9);

    // Faults in the headers are found as soon as the record is read, and each call then answers
    // ZIP_ERR_CORRUPT. Faults in the data leave the record readable and show up during extraction,
    // as ZIP_ERR_FLATE into memory and ZIP_ERR_WRITE into a file.
    struct Case {
        ZipTestEntry entry;
        int recordResult;
        int memoryResult;
        int fileResult;
    } cases[] = {
        {corruptDeflate, ZIP_OK, ZIP_ERR_FLATE, ZIP_ERR_WRITE},
        {wrongCrc, ZIP_OK, ZIP_ERR_FLATE, ZIP_ERR_WRITE},
        {sizeTooLarge, ZIP_OK, ZIP_ERR_FLATE, ZIP_ERR_WRITE},
        {sizeTooSmall, ZIP_OK, ZIP_ERR_FLATE, ZIP_ERR_WRITE},
        {pastTheEnd, ZIP_OK, ZIP_ERR_FLATE, ZIP_ERR_WRITE},
        {otherLocalMethod, ZIP_ERR_CORRUPT, ZIP_ERR_CORRUPT, ZIP_ERR_CORRUPT},
        {unknownMethod, ZIP_ERR_CORRUPT, ZIP_ERR_CORRUPT, ZIP_ERR_CORRUPT},
    };
    ScratchFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry.name);
        BuiltZip zip = BuildZip({Entry("good.txt", "good"), c.entry});
        Archive archive;
        {
            CurrentFolder current(folder.Path());
            archive = OpenMemory(zip.bytes);
        }
        ASSERT_TRUE(archive);
        ZipEntryInfo info = {};
        EXPECT_EQ(c.recordResult, ZipGetEntry(archive.get(), 1, &info));
        // The directory's own record is sound: read alone, it answers the entry as it stands there.
        ZipEntryInfoW listed = {};
        // Unlike ZipGetEntry, this call answers ZIP_OK for the last two cases as well, where the
        // headers disagree or the method is unknown.
        EXPECT_EQ(ZIP_OK, ZipGetDirectoryEntryW(archive.get(), 1, &listed));
        EXPECT_EQ(std::wstring(c.entry.name.begin(), c.entry.name.end()), listed.name);
        // Holds the larger of the announced and the real size, so a short buffer can never be the
        // reason for a failure: 30000 for large.bin, 20000 for small.bin although it announces
        // 10000. An entry without a forged size counts with its data's length.
        std::string out(std::max<size_t>(c.entry.uncompressedSize.value_or(data.size()), data.size()), '\0');
        EXPECT_EQ(c.memoryResult, ZipExtractEntry(archive.get(), 1, &out[0], static_cast<DWORD>(out.size()), ZIP_IO_MEMORY));
        EXPECT_EQ(c.fileResult, ZipExtractEntry(archive.get(), 1, const_cast<wchar_t*>(L"damaged.bin"), 0, ZIP_IO_FILE));
        // Data faults can surface after writing has begun, so the target has to be gone again once
        // the call has failed.
        EXPECT_FALSE(VxTest::PathExists(folder / L"damaged.bin"));
        // The sound entry next to it is still readable.
        std::string good;
        // A failed extraction must not spoil the archive's state for the entries around it.
        EXPECT_EQ(ZIP_MORE_DATA, Extract(archive.get(), 0, &good));
        EXPECT_EQ("good", good);
    }
}

TEST(ZipArchiveTest, FailsOnUnreadableCentralRecordsInsteadOfLooping)
{
    BuiltZip zip = BuildZip({Entry("a.txt", "a"), Entry("b.txt", "b"), Entry("c.txt", "c")});
    std::string broken = zip.bytes;
    // Overwrites the signature at the start of the second directory record and leaves the third
    // untouched.
    VxTest::SetU32At(broken, zip.centralOffsets[1], 0x11111111);
    Archive archive = OpenMemory(broken);
    ASSERT_TRUE(archive);
    ZipEntryInfo info = {};
    EXPECT_EQ(ZIP_OK, ZipGetEntry(archive.get(), 0, &info));
    EXPECT_EQ(ZIP_ERR_CORRUPT, ZipGetEntry(archive.get(), 1, &info));
    // Directory records vary in length, so the third can be found only by stepping over the
    // second. Its own bytes are intact, yet it is out of reach and must fail as well.
    EXPECT_EQ(ZIP_ERR_CORRUPT, ZipGetEntry(archive.get(), 2, &info));
    char buffer[4];
    EXPECT_EQ(ZIP_ERR_CORRUPT, ZipExtractEntry(archive.get(), 2, buffer, sizeof(buffer), ZIP_IO_MEMORY));
    EXPECT_EQ(ZIP_ERR_CORRUPT, ZipExtractEntry(archive.get(), 2, const_cast<wchar_t*>(L"c.txt"), 0, ZIP_IO_FILE));
    int index = 0;
    // A search that meets the broken record ends as "not found" rather than "corrupt", while names
    // in front of that record can still be found.
    EXPECT_EQ(ZIP_ERR_NOT_FOUND, ZipFindEntry(archive.get(), L"c.txt", TRUE, &index, &info));
    EXPECT_EQ(ZIP_OK, ZipFindEntry(archive.get(), L"a.txt", TRUE, &index, &info));

    // An end record that promises more entries than the directory holds.
    std::string overcounted = zip.bytes;
    // Offsets 8 and 10 of the end record hold the number of entries on this disk and in total.
    // Both are set to 5 so that they agree and the archive still opens.
    VxTest::SetU16At(overcounted, zip.endRecordOffset + 8, 5);
    VxTest::SetU16At(overcounted, zip.endRecordOffset + 10, 5);
    Archive archive2 = OpenMemory(overcounted);
    ASSERT_TRUE(archive2);
    EXPECT_EQ(ZIP_OK, ZipGetEntry(archive2.get(), 2, &info));
    // Indices 3 and 4 are below the promised count of 5, so they are not bad arguments; the
    // failure comes from there being no record to read.
    EXPECT_EQ(ZIP_ERR_CORRUPT, ZipGetEntry(archive2.get(), 3, &info));
    EXPECT_EQ(ZIP_ERR_CORRUPT, ZipGetEntry(archive2.get(), 4, &info));
    EXPECT_EQ(ZIP_ERR_NOT_FOUND, ZipFindEntry(archive2.get(), L"d.txt", TRUE, &index, &info));
}

TEST(ZipArchiveTest, WalkingTheDirectoryHandsOverWhatEachRecordAnswers)
{
    ScratchFolder folder;
    // Names that test the conversion: one longer than a record can hold, one with an embedded NUL
    // (hence the explicit length of 8), one with bytes above 0x7F and one with a backslash.
    const std::vector<ZipTestEntry> entries = {Entry("a.txt", "a"), Entry(std::string(300, 'n'), "long"),
                                               Entry(std::string("nul\0tail", 8), "nul"), Entry("\xD6\xD0.txt", "high"),
                                               Entry("Dir\\B.xml", Sample(2000), 0)};
    BuiltZip sound = BuildZip(entries, std::string(100, 'J'));
    std::string broken = sound.bytes;
    VxTest::SetU32At(broken, sound.centralOffsets[2], 0x11111111);
    struct Case {
        const char* what;
        const std::string* bytes;
        int kind;
    } cases[] = {{"sound, memory", &sound.bytes, ZIP_IO_MEMORY}, {"sound, file", &sound.bytes, ZIP_IO_FILE},
                 {"broken record, memory", &broken, ZIP_IO_MEMORY}, {"broken record, file", &broken, ZIP_IO_FILE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring path = folder / L"walk.ui";
        // The same path is written again in each round, which works because the Archive of the
        // round before was destroyed at the end of the loop body.
        ASSERT_TRUE(VxTest::WriteWholeFile(path, *c.bytes));
        Archive archive(c.kind == ZIP_IO_MEMORY
                            ? ZipOpenArchive(c.bytes->data(), static_cast<DWORD>(c.bytes->size()), ZIP_IO_MEMORY)
                            : ZipOpenArchive(path.c_str(), 0, ZIP_IO_FILE));
        ASSERT_TRUE(archive);
        std::vector<ZipDirectoryItem> walked;
        // The lambda captures nothing, so it can be passed as a plain function, and the vector
        // travels through the untyped context pointer. The cast must match the type of the address
        // given to ZipWalkDirectory.
        auto keep = [](void* pWalked, const ZipDirectoryItem& item) {
            static_cast<std::vector<ZipDirectoryItem>*>(pWalked)->push_back(item);
        };
        ASSERT_EQ(ZIP_OK, ZipWalkDirectory(archive.get(), keep, &walked));
        // What each record answers by index: the items must be exactly these, in order.
        std::vector<ZipEntryInfoW> records;
        for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
            ZipEntryInfoW record = {};
            // In the broken archive index 2 and all after it fail, which leaves records 0 and 1,
            // the same two the walk must hand over before it stops.
            if (ZipGetDirectoryEntryW(archive.get(), i, &record) == ZIP_OK) records.push_back(record);
        }
        ASSERT_EQ(records.size(), walked.size());
        for (size_t i = 0; i < walked.size(); ++i) {
            wchar_t wide[260] = {};
            // The conversion goes by length and does not stop at a NUL, so the walk must already
            // have cut the names: "nul\0tail" to 3 characters and the name of 300 to 259. A longer
            // one would not fit the buffer and convert to nothing. Length 0 is handled apart,
            // because MultiByteToWideChar treats it as an error.
            const int nWide = walked[i].nameLength ? MultiByteToWideChar(CP_ACP, 0, walked[i].name,
                                                                         static_cast<int>(walked[i].nameLength), wide, 259)
                                                   : 0;
            EXPECT_EQ(records[i].index, walked[i].index);
            EXPECT_EQ(std::wstring(records[i].name), std::wstring(wide, static_cast<size_t>(nWide)));
            EXPECT_EQ(records[i].compressedSize, walked[i].compressedSize);
            EXPECT_EQ(records[i].uncompressedSize, walked[i].uncompressedSize);
        }
        EXPECT_EQ(c.bytes == &broken ? 2u : entries.size(), walked.size());
        // The cursor was not moved: entries on both sides of the walk still extract.
        std::string out;
        // Entry 1 lies in front of the broken record, so it can be extracted in all four cases.
        EXPECT_EQ(ZIP_MORE_DATA, Extract(archive.get(), 1, &out));
        EXPECT_EQ("long", out);
    }
}

TEST(ZipArchiveTest, RefusesIndicesOutsideTheDirectory)
{
    BuiltZip zip = BuildZip({Entry("a.txt", "a")});
    Archive archive = OpenMemory(zip.bytes);
    ASSERT_TRUE(archive);
    char buffer[8];
    // -1 is refused here although ZipGetEntry takes it as the question for the number of entries;
    // extraction has no such meaning for it.
    for (int index : {-1, -2, -100000, 1, 2}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(ZIP_ERR_ARGUMENTS, ZipExtractEntry(archive.get(), index, buffer, sizeof(buffer), ZIP_IO_MEMORY));
        EXPECT_EQ(ZIP_ERR_ARGUMENTS, ZipExtractEntry(archive.get(), index, const_cast<wchar_t*>(L"x.txt"), 0, ZIP_IO_FILE));
        // The index must be judged before the target is touched, whether that is a buffer, a name
        // or a handle.
        EXPECT_EQ(ZIP_ERR_ARGUMENTS,
                  ZipExtractEntry(archive.get(), index, GetStdHandle(STD_ERROR_HANDLE), 0, ZIP_IO_HANDLE));
    }
    ZipEntryInfo info;
    EXPECT_EQ(ZIP_ERR_ARGUMENTS, ZipGetEntry(archive.get(), -2, &info));
    EXPECT_EQ(ZIP_ERR_ARGUMENTS, ZipGetEntry(archive.get(), 1, &info));
    // The index is valid this time, so the refusal can come only from the kind 4.
    EXPECT_EQ(ZIP_ERR_ARGUMENTS, ZipExtractEntry(archive.get(), 0, buffer, sizeof(buffer), 4));
}

TEST(ZipArchiveTest, RefusesSourcesThatAreNotArchives)
{
    BuiltZip zip = BuildZip({Entry("a.txt", "a")});
    // Keeps nothing but the end record. With sizes, offset and entry counts set to zero it
    // contradicts nothing, being the form of an archive without entries, and it is refused all the
    // same.
    std::string endOnly = zip.bytes.substr(zip.endRecordOffset);
    VxTest::SetU32At(endOnly, 12, 0);  // directory size
    VxTest::SetU32At(endOnly, 16, 0);  // directory offset
    VxTest::SetU16At(endOnly, 8, 0);
    VxTest::SetU16At(endOnly, 10, 0);
    // The end record is at least 22 bytes long, so cutting off 10 leaves its signature in place
    // but the record incomplete.
    std::string truncated = zip.bytes.substr(0, zip.bytes.size() - 10);
    std::string spanned = zip.bytes;
    // Offset 4 holds the number of this disk; 1 claims that the archive is spread over several.
    VxTest::SetU16At(spanned, zip.endRecordOffset + 4, 1);
    std::string directoryPastEnd = zip.bytes;
    // Offset 16 holds the position of the directory, and 5000 lies far behind the end of this
    // small archive.
    VxTest::SetU32At(directoryPastEnd, zip.endRecordOffset + 16, 5000);
    std::string noise = Sample(5000);

    struct Case {
        const char* what;
        std::string bytes;
        int result;
    } cases[] = {{"only an end record", endOnly, ZIP_ERR_CORRUPT},
                 {"truncated", truncated, ZIP_ERR_CORRUPT},
                 {"spanned", spanned, ZIP_ERR_CORRUPT},
                 {"directory past the end", directoryPastEnd, ZIP_ERR_CORRUPT},
                 {"not a zip", noise, ZIP_ERR_CORRUPT},
                 {"empty", std::string(), ZIP_ERR_CORRUPT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        char spare = 0;
        // The empty case passes a valid address with size 0, so it is the missing content that
        // gets refused and not a null pointer.
        ZipArchive* archive = ZipOpenArchive(c.bytes.empty() ? &spare : c.bytes.data(),
                                             static_cast<DWORD>(c.bytes.size()), ZIP_IO_MEMORY);
        EXPECT_EQ(nullptr, archive);
        EXPECT_EQ(c.result, ZipLastResult());
    }
    char text[64];
    // Called only to set the last result. Code 1 in the next line does not stand for an error of
    // its own but asks for the text of that last result.
    ZipOpenArchive(endOnly.data(), static_cast<DWORD>(endOnly.size()), ZIP_IO_MEMORY);
    ZipResultText(1, text, sizeof(text));
    EXPECT_STREQ("Zipfile is corrupt or not a zipfile", text);  // a text a caller can show

    EXPECT_EQ(nullptr, ZipOpenArchive(L"Z:\\no\\such\\package.ui", 0, ZIP_IO_FILE));
    EXPECT_EQ(ZIP_ERR_CREATE_FILE, ZipLastResult());
    // The bytes are those of a sound archive, so only the unknown kind can be the reason for the
    // refusal.
    EXPECT_EQ(nullptr, ZipOpenArchive(zip.bytes.data(), static_cast<DWORD>(zip.bytes.size()), 4));
    EXPECT_EQ(ZIP_ERR_ARGUMENTS, ZipLastResult());
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    // A pipe cannot be positioned, and reading an archive begins with finding the record at its
    // end.
    ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, nullptr, 0));
    EXPECT_EQ(nullptr, ZipOpenArchive(readEnd, 0, ZIP_IO_HANDLE));
    EXPECT_EQ(ZIP_ERR_SEEK, ZipLastResult());
    CloseHandle(readEnd);
    CloseHandle(writeEnd);
}

TEST(ZipArchiveTest, BoundsLongEntryNames)
{
    std::string longName(300, 'n');
    std::string name255(255, 'm');
    BuiltZip zip = BuildZip({Entry(longName, "long"), Entry(name255, "255")});
    Archive archive = OpenMemory(zip.bytes);
    ASSERT_TRUE(archive);
    ZipEntryInfo info;
    // With no zero bytes in the structure beforehand, the length measured below is right only if
    // the reader itself ended the name.
    memset(&info, 0x55, sizeof(info));
    EXPECT_EQ(ZIP_OK, ZipGetEntry(archive.get(), 0, &info));
    // A record holds 259 characters and the terminator; the remaining 41 of the 300 are dropped
    // without an error.
    EXPECT_EQ(259u, strlen(info.name));
    ZipEntryInfoW wide;
    EXPECT_EQ(ZIP_OK, ZipGetEntryW(archive.get(), 0, &wide));
    EXPECT_EQ(259u, wcslen(wide.name));

    int index = 0;
    std::wstring wanted(300, L'n');
    // Searching has a tighter limit than the records: a wanted name of 255 characters is found,
    // longer ones are not, even where an entry has exactly that name. Such an entry can still be
    // reached by its index, as the end of the test shows.
    EXPECT_EQ(ZIP_ERR_NOT_FOUND, ZipFindEntry(archive.get(), wanted.c_str(), FALSE, &index, &info));
    EXPECT_EQ(ZIP_ERR_NOT_FOUND, ZipFindEntry(archive.get(), std::wstring(256, L'n').c_str(), FALSE, &index, &info));
    EXPECT_EQ(ZIP_OK, ZipFindEntry(archive.get(), std::wstring(255, L'M').c_str(), TRUE, &index, &info));
    EXPECT_EQ(1, index);
    std::string out;
    EXPECT_EQ(ZIP_MORE_DATA, Extract(archive.get(), 0, &out));
    EXPECT_EQ("long", out);
}

TEST(ZipArchiveTest, ResultTextsAreCutAndTerminated)
{
    // The length is that of the whole text, however little of it fits. Size 8 takes 7 characters
    // and the terminator, yet 29 is returned; size 1 takes the terminator alone.
    struct Case {
        int code;
        int size;
        const char* text;
        int length;
    } cases[] = {
        {ZIP_ERR_NOT_FOUND, 8, "File no", 29},
        {ZIP_ERR_NOT_FOUND, 64, "File not found in the zipfile", 29},
        {ZIP_OK, 64, "Success", 7},
        {ZIP_ERR_DUPLICATE_HANDLE, 64, "Culdn't duplicate handle", 24},
        {ZIP_ERR_FLATE, 64, "Zip-bug: an internal error during flation", 41},
        {0x12345, 64, "unknown zip result code", 23},
        {ZIP_MORE_DATA, 1, "", 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        char buffer[64];
        // The fill makes a missing terminator show up as extra characters in the comparison.
        memset(buffer, 'x', sizeof(buffer));
        EXPECT_EQ(c.length, ZipResultText(c.code, buffer, c.size));
        EXPECT_STREQ(c.text, buffer);
    }
    // Without a buffer nothing is written, whatever size is given, so a caller can ask for the
    // length first.
    EXPECT_EQ(29, ZipResultText(ZIP_ERR_NOT_FOUND, nullptr, 100));
    // A call that fails on purpose, so that code 1 has a known last result to describe.
    ZipGetEntry(nullptr, 0, nullptr);
    char last[64];
    ZipResultText(1, last, sizeof(last));
    EXPECT_STREQ("Caller: faulty arguments", last);
}

TEST(ZipArchiveTest, RefusesNullAndForeignHandles)
{
    ZipEntryInfo info;
    EXPECT_EQ(ZIP_ERR_ARGUMENTS, ZipGetEntry(nullptr, 0, &info));
    EXPECT_EQ(ZIP_ERR_ARGUMENTS, ZipCloseArchive(nullptr));
    EXPECT_FALSE(ZipIsArchive(nullptr));
    // A structure that is not null but has a kind in its first field that these functions do not
    // accept. It gets an error of its own, ZIP_ERR_WRONG_MODE, where null counts as a faulty
    // argument.
    ZipArchive foreign = {2, nullptr};
    EXPECT_EQ(ZIP_ERR_WRONG_MODE, ZipGetEntry(&foreign, 0, &info));
    EXPECT_EQ(ZIP_ERR_WRONG_MODE, ZipFindEntry(&foreign, L"a", TRUE, nullptr, nullptr));
    EXPECT_FALSE(ZipIsArchive(&foreign));
}

TEST(ZipArchiveTest, DerivesAttributesAndTimesFromTheHeaders)
{
    // The upper half of the value is a Unix mode and the low byte holds DOS attributes, and both
    // count. A mode without the owner's write bit 0x80 means read-only, which is why zero is
    // read-only and 0x0080 is not. 0x41ED marks a directory without help from the DOS bit 0x10. In
    // 0x26 the bits are 0x20 archive, 0x04 system and 0x02 hidden.
    struct Case {
        DWORD external;
        DWORD attributes;
    } cases[] = {
        {0x81A40000, FILE_ATTRIBUTE_NORMAL},
        {0x00000000, FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_READONLY},
        {0x81A40001, FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_READONLY},
        {0x00800010, FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_DIRECTORY},
        {0x41ED0000, FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_DIRECTORY},
        {0x00800026, FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM},
    };
    std::vector<ZipTestEntry> entries;
    for (const Case& c : cases) {
        entries.push_back(Entry("e" + std::to_string(entries.size()), "x"));
        entries.back().externalAttributes = c.external;
    }
    const LONG lastWrite = 1700000000;
    // An extra field is a row of blocks, each with a two-byte id and a two-byte length, low byte
    // first. The first block here has length 2 and must be stepped over to reach the time behind
    // it. The explicit lengths 6 and 8 keep the zero bytes in the strings.
    entries[0].localExtra = std::string("\x0A\x00\x02\x00zz", 6) + VxTest::UnixTimeExtra(lastWrite);
    // The block claims 65535 bytes where 4 follow. The reader has to give up on the field without
    // failing the entry, and the time falls back to the DOS one, as the last check of this test
    // shows.
    entries[1].localExtra = std::string("\x0A\x00\xFF\xFFzzzz", 8);  // a block larger than the field
    BuiltZip zip = BuildZip(entries);
    Archive archive = OpenMemory(zip.bytes);
    ASSERT_TRUE(archive);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        ZipEntryInfo info = {};
        ASSERT_EQ(ZIP_OK, ZipGetEntry(archive.get(), static_cast<int>(i), &info));
        EXPECT_EQ(cases[i].attributes, info.attributes);
    }

    ZipEntryInfoW info = {};
    ASSERT_EQ(ZIP_OK, ZipGetEntryW(archive.get(), 0, &info));
    FILETIME dos = {};
    // The DOS date and time are converted as they stand, without a shift for the time zone.
    DosDateTimeToFileTime(entries[0].dosDate, entries[0].dosTime, &dos);
    EXPECT_EQ(ZipTicks(dos), ZipTicks(info.accessTime));
    EXPECT_EQ(ZipTicks(dos), ZipTicks(info.creationTime));
    // The extra field replaces the last write time alone; access and creation time still come from
    // the DOS fields.
    EXPECT_EQ((static_cast<ULONGLONG>(lastWrite) + 11644473600ULL) * 10000000ULL, ZipTicks(info.lastWriteTime));
    EXPECT_EQ(ZipTicks(dos), [&] {
        ZipEntryInfo other = {};
        ZipGetEntry(archive.get(), 1, &other);
        return ZipTicks(other.lastWriteTime);
    }());
}

TEST(ZipArchiveTest, WideRecordsConvertNamesWithTheAnsiCodePage)
{
    // The expected characters exist for these bytes under code page 936 only, so on other systems
    // the test is skipped rather than failed.
    if (GetACP() != 936)
        GTEST_SKIP() << "needs the Chinese ANSI code page";
    BuiltZip zip = BuildZip({Entry("\xD6\xD0\xCE\xC4.txt", "zh")});
    Archive archive = OpenMemory(zip.bytes);
    ASSERT_TRUE(archive);
    ZipEntryInfoW info = {};
    int index = -1;
    // The wanted name has its extension in capitals: case is ignored for the ASCII letters, while
    // the two Chinese characters must match after the conversion.
    EXPECT_EQ(ZIP_OK, ZipFindEntryW(archive.get(), L"\u4E2D\u6587.TXT", TRUE, &index, &info));
    EXPECT_STREQ(L"\u4E2D\u6587.txt", info.name);
}

TEST(ZipCursorTest, ReadsTheCommentAndTheOpenEntrysLocalExtraField)
{
    ZipTestEntry entry = Entry("a.txt", "hello world", 0);
    entry.localExtra = VxTest::UnixTimeExtra(1234);
    const std::string comment = "skin package";
    BuiltZip zip = BuildZip({entry}, "prefix", comment);
    ZipCursor cursor(std::make_unique<ZipInput>(reinterpret_cast<const BYTE*>(zip.bytes.data()),
                                                static_cast<DWORD>(zip.bytes.size())));
    ASSERT_EQ(ZIPC_OK, cursor.Open());
    EXPECT_EQ(1u, cursor.GetEntryCount());
    char text[32];
    memset(text, 'x', sizeof(text));
    // The comment has 12 characters and the buffer has room for a terminator. With a buffer of 4
    // the text fills it and no terminator is added, hence the memcmp below.
    EXPECT_EQ(12, cursor.ReadComment(text, sizeof(text)));
    EXPECT_STREQ("skin package", text);
    EXPECT_EQ(4, cursor.ReadComment(text, 4));
    EXPECT_EQ(0, memcmp(text, "skin", 4));

    ASSERT_EQ(ZIPC_OK, cursor.OpenCurrentEntry());
    // A null buffer asks how many bytes there are and does not move the position: a header of 4
    // and 5 bytes of content. The reads after it then take 4, the remaining 5 and finally 0.
    EXPECT_EQ(9, cursor.ReadLocalExtraField(nullptr, 0));
    char extra[16];
    EXPECT_EQ(4, cursor.ReadLocalExtraField(extra, 4));
    EXPECT_EQ(5, cursor.ReadLocalExtraField(extra, sizeof(extra)));
    EXPECT_EQ(0, cursor.ReadLocalExtraField(extra, sizeof(extra)));

    char data[8];
    // The 11 bytes of "hello world" come as 8 and 3. The end is known as soon as the last byte is
    // out, without another read that returns 0.
    EXPECT_EQ(8, cursor.ReadCurrentEntry(data, sizeof(data)));
    EXPECT_EQ(8u, cursor.TellCurrentEntry());
    EXPECT_FALSE(cursor.IsEndOfCurrentEntry());
    EXPECT_EQ(3, cursor.ReadCurrentEntry(data, sizeof(data)));
    EXPECT_TRUE(cursor.IsEndOfCurrentEntry());
    EXPECT_EQ(0, cursor.ReadCurrentEntry(data, sizeof(data)));
    EXPECT_EQ(ZIPC_OK, cursor.CloseCurrentEntry());
    // With no entry open, closing and reading are errors and not calls without effect, so each
    // successful open allows exactly one close.
    EXPECT_EQ(ZIPC_BAD_ARGUMENT, cursor.CloseCurrentEntry());
    EXPECT_EQ(ZIPC_BAD_ARGUMENT, cursor.ReadCurrentEntry(data, sizeof(data)));
}

// A package file read through an input that counts its reads of the file (a file that cannot
// be opened makes the cursor's Open fail).
struct CountedCursor {
    explicit CountedCursor(const std::wstring& path)
        : CountedCursor(std::make_unique<ZipInput>(
              CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr)))
    {
    }
    // Refers to the input that cursor owns, so it is valid only as long as this object. It must
    // stay declared before cursor: members are initialized in this order, and after the move the
    // pointer would be null when dereferenced.
    const ZipInput& counted;
    ZipCursor cursor;

private:
    explicit CountedCursor(std::unique_ptr<ZipInput> input) : counted(*input), cursor(std::move(input)) {}
};

// An index of a package reads every record, and a load extracts entry after entry: the central
// directory lies at the file's end, the local headers and the data before it, and going back
// and forth between them must not read the file again and again.
TEST(ZipCursorTest, WalkingEveryRecordOrEntryOfAFileReadsItAboutOnce)
{
    // The 32 stored entries alone make 128000 bytes, so the file is larger than one block of 64 KB
    // and moving between its parts has a price.
    std::vector<ZipTestEntry> entries;
    for (int i = 0; i < 64; ++i)
        entries.push_back(Entry("skins/p" + std::to_string(i) + ".png", Sample(4000, i + 1), i % 2 ? Z_DEFLATED : 0));
    const std::string bytes = BuildZip(entries).bytes;
    ScratchFolder folder;
    ASSERT_TRUE(VxTest::WriteWholeFile(folder / L"package.ui", bytes));

    // Needs the record in the directory and the local header in front of the data, two places that
    // lie far apart for most entries.
    auto readRecord = [](ZipCursor& cursor) {
        ZipCentralRecord record;
        char name[260];
        ZipLocalLayout layout;
        return cursor.GetCurrentEntryInfo(&record, name, sizeof(name), nullptr, 0, nullptr, 0) == ZIPC_OK &&
               cursor.CheckLocalHeader(&layout) == ZIPC_OK;
    };
    auto readEntry = [](ZipCursor& cursor) {
        std::string data(4000, '\0');
        return cursor.OpenCurrentEntry() == ZIPC_OK && cursor.ReadCurrentEntry(&data[0], 4000) == 4000 &&
               cursor.CloseCurrentEntry() == ZIPC_OK;
    };
    const struct {
        const char* walk;
        std::function<bool(ZipCursor&)> visit;
    } cases[] = {{"every record", readRecord}, {"every entry", readEntry}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.walk);
        // A new input for each walk, so the count starts at zero and includes what Open reads.
        CountedCursor package(folder / L"package.ui");
        ZipCursor& cursor = package.cursor;
        const ZipInput& counted = package.counted;
        ASSERT_EQ(ZIPC_OK, cursor.Open());
        for (DWORD i = 0; i < cursor.GetEntryCount(); ++i) {
            ASSERT_EQ(ZIPC_OK, cursor.GoToEntry(i));
            ASSERT_TRUE(c.visit(cursor)) << i;
        }
        // Twice the size leaves room for the read at opening and one pass over the file. Fetching
        // a block of 64 KB anew for each of the 64 entries would come to 4 MB, far above the
        // limit.
        EXPECT_LE(counted.GetFileBytesRead(), 2 * bytes.size()) << "a file of " << bytes.size() << " bytes";
    }
}

TEST(ZipCursorTest, OpeningAFileReadsItsEndOnceAndASmallFileNoMore)
{
    // Under Wine every read of a file is a round trip to the server: the end record and the
    // directory come from one read of the file's tail (64 KB), and a package smaller than that
    // is read whole by it; the entries of a larger one are read a block of 64 KB at a time.
    const struct {
        const char* package;
        int entries;
        size_t entrySize;
    } cases[] = {{"smaller than one read", 8, 1000}, {"of 64 entries of 4,000 bytes", 64, 4000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.package);
        std::vector<ZipTestEntry> entries;
        for (int i = 0; i < c.entries; ++i)
            entries.push_back(Entry("xml/d" + std::to_string(i) + ".xml", Sample(c.entrySize, i + 1), i % 2 ? Z_DEFLATED : 0));
        const std::string bytes = BuildZip(entries).bytes;
        // Rounds up to whole blocks of 65536 bytes: a file of 150000 bytes gives 215535 / 65536 =
        // 3, one of up to 65536 bytes gives 1.
        const DWORD blocks = static_cast<DWORD>((bytes.size() + 0xFFFF) / 0x10000);
        ScratchFolder folder;
        ASSERT_TRUE(VxTest::WriteWholeFile(folder / L"package.ui", bytes));
        CountedCursor package(folder / L"package.ui");
        ZipCursor& cursor = package.cursor;
        const ZipInput& counted = package.counted;
        ASSERT_EQ(ZIPC_OK, cursor.Open());
        EXPECT_EQ(1u, counted.GetFileReadCount());
        std::string data(c.entrySize, '\0');
        for (DWORD i = 0; i < cursor.GetEntryCount(); ++i) {
            ASSERT_EQ(ZIPC_OK, cursor.GoToEntry(i));
            ASSERT_EQ(ZIPC_OK, cursor.OpenCurrentEntry());
            ASSERT_EQ(static_cast<int>(c.entrySize), cursor.ReadCurrentEntry(&data[0], static_cast<DWORD>(data.size())));
            ASSERT_EQ(ZIPC_OK, cursor.CloseCurrentEntry());
        }
        // The count includes the read made by Open. A file of one block must need nothing beyond
        // that read, and a larger one may need one more for each of its blocks.
        EXPECT_LE(counted.GetFileReadCount(), blocks == 1 ? 1 : 1 + blocks) << "a file of " << bytes.size() << " bytes";
    }
}
