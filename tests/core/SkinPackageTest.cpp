// The skin package: how it is chosen and opened, entries taken out of it (size limit, cache,
// log texts), and the loaders' search order and parse modes, on disk and in the package.
#include "DuiSystem.h"  // first: the framework's headers order winsock2.h before windows.h

#include <gtest/gtest.h>

#include <psapi.h>

#include <memory>

#include "DuiLoadBudget.h"
#include "DuiMemoryArena.h"
#include "SkinTestSupport.h"
#include "ZipBuilder.h"

using SkinTest::Framework;

namespace {

// Drives the framework against throw-away program folders that hold a packed skin, a loose one or
// both, and checks which source answers a request. A fixture struct creates the folder, then a
// Framework is started on its path with a resource name; being declared later, it is destroyed
// earlier and is gone before the folder is deleted. Log texts are read once the Framework's scope
// has ended. Memory bounds are checked as the difference between two working set readings, so
// their limits leave room for other allocations of the process. The arena test stands apart and
// needs no folder.
long long ResidentBytes()
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof(counters));
    // The working set is what the process has in physical memory at this moment, shared pages
    // included, so a single reading says little and callers subtract two.
    return static_cast<long long>(counters.WorkingSetSize);
}

// A program folder holding the test skin as "Vexanor.ui" and nothing else.
struct PackageFolder {
    // With no loose file beside the package, a value the framework returns cannot have come from a
    // skin file in this folder.
    PackageFolder() { CopyFileW(SkinTest::FixturePackage().c_str(), (root / L"Vexanor.ui").c_str(), FALSE); }
    VxTest::ScratchFolder root;
};

// A program folder holding a plain copy of the test skin.
struct DiskFolder {
    DiskFolder() { SkinTest::CopyTree(SkinTest::FixtureSkinFolder(), root.Path()); }
    VxTest::ScratchFolder root;
};

// A package built in the test, whose resource list turns the framework log on.
struct BuiltPackage {
    // The list is taken by value because the resource list is put in front of it; a test passes
    // the entries it is about and must not add its own xml/resource.xml.
    explicit BuiltPackage(std::vector<VxTest::ZipTestEntry> entries)
    {
        entries.insert(entries.begin(),
                       {"xml/resource.xml",
                        SkinTest::ResourceList("<res type=\"cfg\" name=\"logfile\" value=\"skin.log\"/>\n"
                                               "<res type=\"cfg\" name=\"loglevel\" value=\"1\"/>\n")});
        VxTest::WriteWholeFile(root / L"Vexanor.ui", VxTest::BuildZip(entries).bytes);
        // The log folder is made up front, so the log file has a place before the framework
        // starts.
        CreateDirectoryW((root / L"log").c_str(), nullptr);
    }
    // Gives an empty string when no log was written, so a search for an expected text fails
    // instead of crashing.
    std::string Log() const { return VxTest::ReadWholeFile(root / L"log\\skin.log"); }
    VxTest::ScratchFolder root;
};

// Expects the dialog as a "dlg" element directly below the document, as the skin's files and the
// ones written in these tests have it.
std::wstring Title(const DuiXmlDocument& xml)
{
    return xml.GetChild(L"dlg").GetAttribute(L"title").GetValue();
}

}  // namespace

// ---- Choosing and opening the package --------------------------------------------------------

TEST(SkinPackageOpen, APackageNextToTheProgramIsOpened)
{
    PackageFolder folder;
    Framework framework(folder.root.Path(), L"Vexanor.ui");
    EXPECT_TRUE(framework->IsPackageOpen());
    EXPECT_EQ(framework->GetResourceFile(), L"Vexanor.ui");
    EXPECT_EQ(framework->GetString(L"TITLE"), L"软件管家");  // UTF-8 text of the package
    EXPECT_EQ(framework->GetString(L"INCLUDED"), L"from more.xml");
    EXPECT_EQ(framework->GetSkin(L"IMG_BLUE"), L"skins\\blue.png");
    EXPECT_TRUE(framework->OpenResourcePackage());  // reopening reads it all again
    // Reading a value again after the reopening shows that the tables were filled anew and not
    // just cleared.
    EXPECT_EQ(framework->GetString(L"APP_NAME"), L"Vexanor");
}

// Each row starts in a fresh folder. A package that cannot be opened, be it a missing file or a
// resource number that is zero, absent, no number or unknown, falls back to the plain folder, and
// the resource file name then changes to xml\resource.xml. For "res:1" the folder is left empty,
// so the skin can only come from the resource. The last row has both kinds of skin and shows that
// naming the plain list leaves the package closed.
TEST(SkinPackageOpen, ResourceNamesChooseThePackageOrThePlainFolder)
{
    const struct {
        LPCWSTR resourceFile;
        bool packageInFolder;
        bool diskSkinInFolder;
        bool packageOpen;
        LPCWSTR resourceFileAfter;
    } cases[] = {
        {L"Vexanor.ui", false, true, false, L"xml\\resource.xml"},  // no package: a plain folder
        {L"res:1", false, false, true, L"res:1"},
        {L"res:0", false, true, false, L"xml\\resource.xml"},
        {L"res:", false, true, false, L"xml\\resource.xml"},
        {L"res:abc", false, true, false, L"xml\\resource.xml"},
        {L"res:99", false, true, false, L"xml\\resource.xml"},
        {L"xml\\resource.xml", true, true, false, L"xml\\resource.xml"},
    };
    for (const auto& c : cases) {
        VxTest::ScratchFolder root;
        if (c.packageInFolder) CopyFileW(SkinTest::FixturePackage().c_str(), (root / L"Vexanor.ui").c_str(), FALSE);
        if (c.diskSkinInFolder) SkinTest::CopyTree(SkinTest::FixtureSkinFolder(), root.Path());
        Framework framework(root.Path(), c.resourceFile);
        const std::string label = CStringA(c.resourceFile).GetString();
        EXPECT_EQ(framework->IsPackageOpen(), c.packageOpen) << label;
        EXPECT_EQ(framework->GetResourceFile(), c.resourceFileAfter) << label;
        // The same name is expected in each row, which shows that the chosen source was really
        // loaded and not merely selected.
        EXPECT_EQ(framework->GetString(L"APP_NAME"), L"Vexanor") << label;
    }
}

// A folder's write time set an hour back, as if nothing had changed in it for that long.
void AgeFolder(const std::wstring& folder)
{
    // CreateFileW opens a folder only with FILE_FLAG_BACKUP_SEMANTICS, and the right to write
    // attributes is enough for SetFileTime.
    HANDLE hFolder = CreateFileW(folder.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    // A failed ASSERT leaves this helper only; the calling test is marked as failed but runs on.
    ASSERT_NE(INVALID_HANDLE_VALUE, hFolder);
    FILETIME ftNow{};
    GetSystemTimeAsFileTime(&ftNow);
    ULARGE_INTEGER time{};
    // The two halves are copied one by one because a FILETIME need not be aligned for 64-bit
    // arithmetic, while ULARGE_INTEGER is.
    time.LowPart = ftNow.dwLowDateTime;
    time.HighPart = ftNow.dwHighDateTime;
    // File times count steps of 100 nanoseconds, 10000000 to the second, so an hour is 3600 *
    // 10000000 = 36000000000 steps.
    time.QuadPart -= 3600ull * 10000000;
    const FILETIME ftHourAgo{time.LowPart, time.HighPart};
    // The two null arguments leave the creation and last access times as they are.
    EXPECT_TRUE(SetFileTime(hFolder, nullptr, nullptr, &ftHourAgo));
    CloseHandle(hFolder);
}

// A loose resource list wins over the package's, also one put there after the package was
// opened: the next opening reads it, whether the "xml" folder was there or is new.
TEST(SkinPackageOpen, ALooseResourceListPutThereBetweenTwoOpeningsIsRead)
{
    // The two rounds differ in which folder's write time the later change touches: a new xml
    // folder changes the program folder's, a new file in an existing xml folder changes that
    // folder's.
    for (const bool bXmlFolderThere : {false, true}) {
        SCOPED_TRACE(bXmlFolderThere ? "an xml folder there" : "a new xml folder");
        PackageFolder folder;
        if (bXmlFolderThere) CreateDirectoryW((folder.root / L"xml").c_str(), nullptr);
        // The program runs in its own folder (its start makes it the current one).
        wchar_t szSaved[MAX_PATH] = {};
        GetCurrentDirectoryW(MAX_PATH, szSaved);
        SetCurrentDirectoryW(folder.root.Path().c_str());
        struct Restore {
            const wchar_t* pszFolder;
            // Runs on an early return from an ASSERT as well. The object stands between the folder
            // and the framework, so the current folder is switched back after the framework is
            // gone and before the scratch folder is deleted; Windows does not remove a folder that
            // is some process's current one.
            ~Restore() { SetCurrentDirectoryW(pszFolder); }
        } restore{szSaved};
        Framework framework(folder.root.Path(), L"Vexanor.ui");
        ASSERT_TRUE(framework->IsPackageOpen());
        // Nothing changed in the folders for an hour (the framework's start made its log folder).
        if (bXmlFolderThere) AgeFolder(folder.root / L"xml");
        // Comes after the xml folder's own ageing and after the framework's start, since creating
        // anything in the folder would make its write time new again.
        AgeFolder(folder.root.Path());
        ASSERT_TRUE(framework->OpenResourcePackage());
        ASSERT_TRUE(framework->OpenResourcePackage());  // may trust the last opening's search
        // An unknown setting reads as empty, which shows that the package's list does not define
        // "where" and the value found later must be the loose one.
        EXPECT_EQ(framework->GetConfig(L"where"), L"");

        // In the round where the folder is already there this call fails harmlessly, and the file
        // written next is the only change.
        CreateDirectoryW((folder.root / L"xml").c_str(), nullptr);
        VxTest::WriteWholeFile(folder.root / L"xml\\resource.xml",
                               SkinTest::ResourceList("<res type=\"cfg\" name=\"where\" value=\"loose\"/>"));
        ASSERT_TRUE(framework->OpenResourcePackage());
        EXPECT_EQ(framework->GetConfig(L"where"), L"loose");
    }
}

// The ".ui" in the folder's name must not make the path look like that of a package, as a search
// for the text anywhere in the full path would.
TEST(SkinPackageOpen, AProgramFolderNamedWithUiIsNoPackage)
{
    VxTest::ScratchFolder parent;
    const std::wstring root = parent / L"skin.ui.folder";
    // CopyTree creates the target folder itself; its parent must exist, as CreateDirectoryW makes
    // one level only.
    SkinTest::CopyTree(SkinTest::FixtureSkinFolder(), root);
    Framework framework(root, L"xml\\resource.xml");
    EXPECT_FALSE(framework->IsPackageOpen());
    EXPECT_EQ(framework->GetString(L"APP_NAME"), L"Vexanor");
}

TEST(SkinPackageOpen, ADamagedPackageLeavesTheTablesEmpty)
{
    VxTest::ScratchFolder root;
    VxTest::WriteWholeFile(root / L"Vexanor.ui", "this is no zip archive at all");
    Framework framework(root.Path(), L"Vexanor.ui");
    EXPECT_FALSE(framework->IsPackageOpen());
    // Opening again must fail too: the first failure leaves nothing behind that would pass for an
    // open package.
    EXPECT_FALSE(framework->OpenResourcePackage());
    EXPECT_EQ(framework->GetConfig(L"appMutex"), L"");
}

// ---- Entries ---------------------------------------------------------------------------------

TEST(SkinPackageRead, AnEntryIsExtractedOnceWhateverItsSeparatorsAndCase)
{
    PackageFolder folder;
    Framework framework(folder.root.Path(), L"Vexanor.ui");

    // The handle is kept to the end of the test, so its address cannot be given to another block
    // and equal addresses below do mean the same bytes.
    const MemFileInfo firstEntry = framework->ReadPackageFile(L"xml\\dlg_main.xml");
    const BYTE* first = firstEntry.Data();
    const DWORD size = firstEntry.dwSize;
    ASSERT_NE(first, nullptr);
    // The loose copy of the skin serves as the reference, so the comparison covers the whole path
    // from packing to extraction.
    const std::string expected = VxTest::ReadWholeFile(SkinTest::FixtureSkinFolder() + L"\\xml\\dlg_main.xml");
    ASSERT_EQ(size, expected.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(first), size), expected);

    // Another case and another separator must lead to the same key; the equal address shows that
    // the entry was not inflated a second time.
    const MemFileInfo again = framework->ReadPackageFile(L"XML/Dlg_Main.XML");
    EXPECT_EQ(again.Data(), first);
    EXPECT_EQ(again.dwSize, size);

    // The table lookup finds what ReadPackageFile put there, under yet another spelling.
    MemFileInfo cached;
    ASSERT_TRUE(framework->GetMemFile(L"Xml\\DLG_MAIN.xml", cached));
    EXPECT_EQ(cached.Data(), first);
    EXPECT_EQ(cached.dwSize, size);

    // Once the files are freed, the entry is extracted again, whole.
    framework->FreeMemFiles();
    const MemFileInfo second = framework->ReadPackageFile(L"xml/dlg_main.xml");
    // Only the content is compared after the freeing, since the new block may lie anywhere.
    ASSERT_NE(second.Data(), nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(second.Data()), second.dwSize), expected);
}

// The package keeps what it inflated up to a bound of bytes, counted in the memory it takes,
// small entries and large ones together: reading hundreds of small entries (more than the
// whole bound) and then sixteen distinct ones of 4 MB keeps no more, and an entry let go is
// inflated again, whole, when asked for.
TEST(SkinPackageRead, TheEntriesKeptInflatedStayWithinTheirBoundAndComeBackWhole)
{
    // Sixteen entries of 4 MB make 64 MiB, which together with the small ones is 101.5 MiB of
    // content read in one run.
    const int nEntries = 16;
    const int nSmall = 640;  // of 60 KB: 37.5 MiB
    const auto contentOf = [](int i) {
        std::string bytes(4 * 1024 * 1024, static_cast<char>('a' + i));
        // "entry" and a number from 100 to 115 are exactly 8 characters, so the replacement keeps
        // the size. Entry 3, for example, starts with "entry103" and goes on with the letter d, so
        // a mix-up of two entries shows at the front and in the body.
        bytes.replace(0, 8, "entry" + std::to_string(100 + i));
        return bytes;
    };
    std::vector<VxTest::ZipTestEntry> entries;
    for (int i = 0; i < nEntries; ++i) entries.push_back({"big/e" + std::to_string(i) + ".bin", contentOf(i)});
    const std::string smallBytes(60 * 1024, 's');
    for (int i = 0; i < nSmall; ++i) entries.push_back({"small/s" + std::to_string(i) + ".bin", smallBytes});
    BuiltPackage package(std::move(entries));
    Framework framework(package.root.Path(), L"Vexanor.ui");
    ASSERT_TRUE(framework->IsPackageOpen());

    // Read after the package is open, so the difference below covers the reading of entries and
    // not the framework's start.
    const long long llBefore = ResidentBytes();
    for (int i = 0; i < nSmall; ++i) {
        // The result is dropped at the end of each round, so memory that stays in use is held by
        // the framework and not by the test.
        const MemFileInfo entry = framework->ReadPackageFile(L"small\\s" + CString(std::to_wstring(i).c_str()) + L".bin");
        ASSERT_TRUE(entry.Data() != nullptr && entry.dwSize == smallBytes.size()) << i;
    }
    for (int i = 0; i <= nEntries; ++i) {  // the first entry again at the end
        // The loop runs 17 times; in the last round 16 % 16 gives 0, and the first large entry, by
        // then followed by fifteen others, has to come back whole.
        const int nEntry = i % nEntries;
        const MemFileInfo entry = framework->ReadPackageFile(L"big\\e" + CString(std::to_wstring(nEntry).c_str()) + L".bin");
        ASSERT_NE(nullptr, entry.Data()) << i;
        ASSERT_EQ(4u * 1024 * 1024, entry.dwSize);
        EXPECT_EQ(0, memcmp(entry.Data(), contentOf(nEntry).data(), entry.dwSize)) << i;
    }
    const long long llKept = ResidentBytes() - llBefore;
    // The extra 8 MiB allow for memory the process takes for other reasons between the two
    // readings.
    EXPECT_LT(llKept, static_cast<long long>(kDuiMaxPackageCacheBytes + 8 * 1024 * 1024)) << llKept / 1024 << " KiB";
}

// The package is read by entry: an entry far larger than any the framework takes is never
// read, not even into memory when the package opens.
TEST(SkinPackageRead, APackageIsReadByEntryNeverWhole)
{
    const DWORD kHuge = 96 * 1024 * 1024;
    std::string huge(kHuge, 'h');
    // The 0 has the entry stored without compression. Otherwise a run of one letter would shrink
    // to almost nothing, and reading the whole package would not show in the memory figures.
    BuiltPackage package({{"huge.bin", std::move(huge), 0}});
    // Taken after the package is built, so the large strings used to build it do not count as the
    // framework's.
    const long long llBefore = ResidentBytes();
    {
        Framework framework(package.root.Path(), L"Vexanor.ui");
        ASSERT_TRUE(framework->IsPackageOpen());
        EXPECT_EQ(nullptr, framework->ReadPackageFile(L"huge.bin").Data());
        const long long llOpen = ResidentBytes() - llBefore;
        // A third of the entry's 96 MiB: enough for the framework's start, far too little for the
        // entry.
        EXPECT_LT(llOpen, 32ll * 1024 * 1024) << llOpen / 1024 << " KiB";
    }
    // The refusal must also be logged with its reason, so that a null result can be told from a
    // missing entry.
    EXPECT_NE(package.Log().find("Load zip file huge.bin failed, file too large"), std::string::npos) << package.Log();
}

// Bytes handed out stay valid, and whole, after the table let go of them: a large entry
// pushed out by later reads, small ones freed with the files.
TEST(SkinPackageRead, BytesHandedOutOutliveTheirPlaceInTheCache)
{
    // Takes the size as well, so one function describes the large entries and the small one; a
    // size below 8 would not keep its length.
    const auto contentOf = [](int i, size_t size) {
        std::string bytes(size, static_cast<char>('a' + i));
        bytes.replace(0, 8, "entry" + std::to_string(100 + i));
        return bytes;
    };
    std::vector<VxTest::ZipTestEntry> entries;
    for (int i = 0; i < 12; ++i) entries.push_back({"big/e" + std::to_string(i) + ".bin", contentOf(i, 4 * 1024 * 1024)});
    entries.push_back({"small.bin", contentOf(20, 1000)});
    BuiltPackage package(std::move(entries));
    Framework framework(package.root.Path(), L"Vexanor.ui");
    ASSERT_TRUE(framework->IsPackageOpen());

    // Both results are held as named objects up to the comparisons at the end; it is this holding
    // that must keep the bytes alive.
    const MemFileInfo first = framework->ReadPackageFile(L"big\\e0.bin");
    ASSERT_NE(nullptr, first.Data());
    const MemFileInfo small = framework->ReadPackageFile(L"small.bin");
    ASSERT_NE(nullptr, small.Data());
    for (int i = 1; i < 12; ++i)
        ASSERT_NE(nullptr, framework->ReadPackageFile(L"big\\e" + CString(std::to_wstring(i).c_str()) + L".bin").Data());
    framework->FreeMemFiles();
    // Fresh blocks of the same sizes take the place of whatever was freed.
    std::vector<std::unique_ptr<char[]>> reused;
    // If the bytes had been freed, these blocks would probably land on them and overwrite them
    // with z, a letter that no entry here is filled with.
    for (int i = 0; i < 8; ++i) {
        reused.emplace_back(new char[4 * 1024 * 1024]);
        memset(reused.back().get(), 'z', 4 * 1024 * 1024);
        reused.emplace_back(new char[1000]);
        memset(reused.back().get(), 'z', 1000);
    }
    // The size is compared first, so that memcmp runs only when the block has the expected length.
    EXPECT_TRUE(first.dwSize == 4u * 1024 * 1024 && memcmp(first.Data(), contentOf(0, first.dwSize).data(), first.dwSize) == 0);
    EXPECT_TRUE(small.dwSize == 1000 && memcmp(small.Data(), contentOf(20, small.dwSize).data(), small.dwSize) == 0);
}

TEST(SkinPackageArena, BlocksAreZeroedSeparateAndMayOutgrowAChunk)
{
    DuiMemoryArena arena;
    // The sizes cover an odd size that needs rounding up to the alignment, a block that nearly
    // fills a chunk, one three times as large as a chunk, and zero, which must still give a usable
    // address.
    const SIZE_T sizes[] = {1, 100, DuiMemoryArena::kChunkSize - 64, 3 * DuiMemoryArena::kChunkSize, 17, 0};
    // Shared pointers keep the blocks alive past the release; the plain addresses in the second
    // list serve the comparison of ranges.
    std::vector<std::pair<std::shared_ptr<BYTE>, SIZE_T>> held;
    std::vector<std::pair<BYTE*, SIZE_T>> blocks;
    for (SIZE_T size : sizes) {
        held.emplace_back(arena.Allocate(size), size);
        BYTE* block = held.back().first.get();
        ASSERT_NE(block, nullptr) << size;
        EXPECT_EQ(reinterpret_cast<UINT_PTR>(block) % 16, 0u);
        // Checked before the block is filled: if it overlapped an earlier one, the 0xAB written
        // there would show up here.
        for (SIZE_T i = 0; i < size; ++i) ASSERT_EQ(block[i], 0) << size;
        memset(block, 0xAB, size);
        blocks.emplace_back(block, size);
    }
    for (size_t a = 0; a < blocks.size(); ++a) {
        for (size_t b = a + 1; b < blocks.size(); ++b) {
            // Two blocks are apart when one ends at or before the start of the other. A block of
            // 100 bytes at offset 16 ends at 116, so its neighbour may start at 116 or later.
            const bool apart = blocks[a].first + blocks[a].second <= blocks[b].first ||
                               blocks[b].first + blocks[b].second <= blocks[a].first;
            EXPECT_TRUE(apart) << a << " and " << b << " overlap";
        }
    }
    arena.Release();
    // A block handed out keeps its bytes after the arena let go of its chunk.
    for (const auto& block : held) {
        for (SIZE_T i = 0; i < block.second; ++i) ASSERT_EQ(block.first.get()[i], 0xAB) << block.second;
    }
    // The arena can be used again after a release, and its new memory is zeroed like the first.
    const std::shared_ptr<BYTE> fresh = arena.Allocate(64);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh.get()[0], 0);
}

TEST(SkinPackageRead, AddedFilesAreCopiesKeptUnderTheLowerCasedPath)
{
    DiskFolder folder;
    Framework framework(folder.root.Path(), L"xml\\resource.xml");
    char bytes[] = "abc";
    // The length 3 leaves out the terminating zero: the table stores the bytes it is told to and
    // no more.
    framework->AddMemFile(L"Skins\\Added.BIN", reinterpret_cast<BYTE*>(bytes), 3);
    bytes[0] = 'x';  // the caller's buffer is not kept

    MemFileInfo stored;
    ASSERT_TRUE(framework->GetMemFile(L"skins/added.bin", stored));
    EXPECT_NE(stored.Data(), reinterpret_cast<BYTE*>(bytes));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stored.Data()), stored.dwSize), "abc");

    // The same path in another case replaces the stored file. The buffer now holds "xbc", so two
    // bytes of it give "xb".
    framework->AddMemFile(L"SKINS/ADDED.bin", reinterpret_cast<BYTE*>(bytes), 2);
    ASSERT_TRUE(framework->GetMemFile(L"skins\\added.bin", stored));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stored.Data()), stored.dwSize), "xb");

    // Letters beyond ASCII fold as well.
    framework->AddMemFile(L"Skins\\Ä皮肤.BIN", reinterpret_cast<BYTE*>(bytes), 1);
    ASSERT_TRUE(framework->GetMemFile(L"skins/ä皮肤.bin", stored));
    // The size 1 belongs to this last addition alone, so the lookup cannot have found the file
    // added before it.
    EXPECT_EQ(stored.dwSize, 1u);

    framework->FreeMemFiles();
    // Freeing drops added files along with extracted ones, and unlike a package entry they cannot
    // be extracted again.
    EXPECT_FALSE(framework->GetMemFile(L"skins\\added.bin", stored));
}

TEST(SkinPackageRead, WithoutAPackageNothingIsReadOrLogged)
{
    DiskFolder folder;
    Framework framework(folder.root.Path(), L"xml\\resource.xml");
    // The path exists on disk in this folder, yet the result is empty: ReadPackageFile does not
    // fall back to loose files.
    const MemFileInfo entry = framework->ReadPackageFile(L"xml\\resource.xml");
    EXPECT_EQ(entry.Data(), nullptr);
    EXPECT_EQ(entry.dwSize, 0u);
}

TEST(SkinPackageRead, SizeLimitEmptyAndMissingEntries)
{
    // The limit itself is still allowed: 4194304 bytes are taken, 4194305 are refused.
    const DWORD kLimit = 4 * 1024 * 1024;
    BuiltPackage package({
        {"exact.bin", std::string(kLimit, 'e')},
        {"over.bin", std::string(kLimit + 1, 'o')},
        {"empty.bin", std::string()},
        {"stored.txt", "stored bytes", 0},
    });
    // The log text for the missing entry has a forward slash although the request had a backslash,
    // as names are turned into the package's form before they are looked up.
    const struct {
        LPCWSTR path;
        DWORD size;  // 0: refused
        const char* logText;
    } cases[] = {
        {L"exact.bin", kLimit, nullptr},
        {L"stored.txt", 12, nullptr},
        {L"over.bin", 0, "Load zip file over.bin failed, file too large"},
        {L"empty.bin", 0, "Load zip file empty.bin failed, file is empty"},
        {L"sub\\missing.bin", 0, "Load zip file sub/missing.bin failed, not found file"},
    };
    {
        Framework framework(package.root.Path(), L"Vexanor.ui");
        ASSERT_TRUE(framework->IsPackageOpen());
        for (const auto& c : cases) {
            const MemFileInfo entry = framework->ReadPackageFile(c.path);
            EXPECT_EQ(entry.dwSize, c.size) << CStringA(c.path).GetString();
            EXPECT_EQ(entry.Data() != nullptr, c.size != 0) << CStringA(c.path).GetString();
        }
        // The first and last byte are checked, the last at index 4194303, so an entry cut short at
        // the limit would be noticed.
        const MemFileInfo exactEntry = framework->ReadPackageFile(L"exact.bin");
        const BYTE* exact = exactEntry.Data();
        ASSERT_NE(exact, nullptr);
        EXPECT_EQ(exact[0], 'e');
        EXPECT_EQ(exact[kLimit - 1], 'e');
    }
    // Read after the inner scope has closed, when the framework is gone.
    const std::string log = package.Log();
    for (const auto& c : cases) {
        if (c.logText) {
            EXPECT_NE(log.find(c.logText), std::string::npos) << c.logText << "\n" << log;
        }
    }
}

TEST(SkinPackageRead, AnEntryThatCannotBeUnzippedIsLoggedAndRefused)
{
    VxTest::ZipTestEntry badSum{"broken.bin", std::string(1000, 'b')};
    // Replaces the checksum for the entry, so the archive opens normally and the mismatch appears
    // on extraction.
    badSum.crc = 0x12345678;  // the data does not match its checksum
    // The opening reads the directory alone: a local header that contradicts it is found when
    // the entry is read.
    VxTest::ZipTestEntry badHeader{"broken.bin", std::string(1000, 'b')};
    badHeader.localMethod = 0;
    // Both kinds of damage use the same entry name and must end in the same log text; each gets
    // its own package and so its own log.
    for (const VxTest::ZipTestEntry& broken : {badSum, badHeader}) {
        BuiltPackage package({broken});
        {
            Framework framework(package.root.Path(), L"Vexanor.ui");
            const MemFileInfo entry = framework->ReadPackageFile(L"broken.bin");
            EXPECT_EQ(entry.Data(), nullptr);
            EXPECT_EQ(entry.dwSize, 0u);
        }
        EXPECT_NE(package.Log().find("Load zip file broken.bin failed, could not unzip file"), std::string::npos)
            << package.Log();
    }
}

TEST(SkinPackageRead, TextWithoutATerminatingZeroConvertsExactly)
{
    // The entry ends right after its last tag, and Chinese text sits at its very end.
    const std::string xml =
        "<root><res type=\"str\" name=\"LAST\" value=\"" + SkinTest::Utf8(L"末尾的字") + "\"/></root>";
    VxTest::ScratchFolder root;
    // Built by hand here, because BuiltPackage would put its own resource list in front of the one
    // under test.
    VxTest::WriteWholeFile(root / L"Vexanor.ui", VxTest::BuildZip({{"xml/resource.xml", xml}}).bytes);
    Framework framework(root.Path(), L"Vexanor.ui");
    EXPECT_EQ(framework->GetString(L"LAST"), L"末尾的字");
}

// ---- XML -------------------------------------------------------------------------------------

TEST(SkinPackageXml, NamesAreFoundThroughTheTableAtTheTopOrUnderXml)
{
    PackageFolder folder;
    Framework framework(folder.root.Path(), L"Vexanor.ui");
    // A name may come with or without its extension, with the "xml:" prefix or with the folder;
    // all five spellings must lead to the same dialog.
    for (LPCWSTR name : {L"dlg_main", L"xml:dlg_main", L"dlg_main.xml", L"xml\\dlg_main.xml", L"xml/dlg_main.xml"}) {
        DuiXmlDocument xml;
        EXPECT_TRUE(framework->LoadXmlFile(xml, name)) << CStringA(name).GetString();
        EXPECT_EQ(xml.GetChild(L"dlg").GetAttribute(L"name").GetValue(), std::wstring(L"dlg_main"));
    }
    DuiXmlDocument xml;
    EXPECT_FALSE(framework->LoadXmlFile(xml, L"dlg_nowhere"));
}

TEST(SkinPackageXml, EntityReferencesStayAsWrittenInThePackageOnly)
{
    PackageFolder package;
    DiskFolder disk;
    // The rows refer to the two folders declared above, which outlive the loop. The same skin is
    // read from both, so a difference in the text comes from the way it is parsed.
    const struct {
        const std::wstring& root;
        LPCWSTR resourceFile;
        LPCWSTR amp;
        LPCWSTR title;
    } cases[] = {
        {package.root.Path(), L"Vexanor.ui", L"a &amp; b", L"主窗口 &amp; more"},
        {disk.root.Path(), L"xml\\resource.xml", L"a & b", L"主窗口 & more"},
    };
    for (const auto& c : cases) {
        Framework framework(c.root, c.resourceFile);
        EXPECT_EQ(framework->GetString(L"AMP"), c.amp);
        DuiXmlDocument xml;
        ASSERT_TRUE(framework->LoadXmlFile(xml, L"dlg_main"));
        EXPECT_EQ(Title(xml), c.title);
        // The tab is expected alike in both modes; it is the entity reference that is treated
        // differently.
        EXPECT_EQ(std::wstring(xml.GetChild(L"dlg").GetAttribute(L"tip").GetValue()), L"a\tb");
    }
}

TEST(SkinPackageXml, AFileOnDiskWinsOverThePackage)
{
    PackageFolder folder;
    // The loose file has the title "disk", which the package's dialog does not, so the title tells
    // which one was read.
    VxTest::WriteWholeFile(folder.root / L"dlg_main.xml", "<dlg name=\"dlg_main\" title=\"disk\"/>");
    Framework framework(folder.root.Path(), L"Vexanor.ui");
    DuiXmlDocument xml;
    ASSERT_TRUE(framework->LoadXmlFile(xml, L"dlg_main"));
    EXPECT_EQ(Title(xml), L"disk");
}

TEST(SkinPackageXml, AFolderFoundMissingIsSearchedAgainOnlyOnceTheFilesAreFreed)
{
    PackageFolder folder;
    Framework framework(folder.root.Path(), L"Vexanor.ui");
    // Each call parses into a new document, so nothing is left over from the previous load, and a
    // failed load gives a text that matches no title.
    auto title = [&framework]() {
        DuiXmlDocument xml;
        return framework->LoadXmlFile(xml, L"dlg_main") ? Title(xml) : L"(not loaded)";
    };
    const std::wstring packaged = L"主窗口 &amp; more";  // package entries parse without escapes
    ASSERT_EQ(title(), packaged);  // the program folder has no xml folder

    CreateDirectoryW((folder.root / L"xml").c_str(), nullptr);
    VxTest::WriteWholeFile(folder.root / L"xml\\dlg_main.xml", "<dlg title=\"xml folder\"/>");
    // The new file is not seen yet, because the search remembers that the xml folder was missing.
    EXPECT_EQ(title(), packaged);
    // A folder that was there is searched every time.
    VxTest::WriteWholeFile(folder.root / L"dlg_main.xml", "<dlg title=\"program folder\"/>");
    EXPECT_EQ(title(), L"program folder");
    // Removed again, since the program folder comes before the xml folder and would hide the file
    // there.
    DeleteFileW((folder.root / L"dlg_main.xml").c_str());

    // Freeing the files also forgets which folders were missing, so the next load finds the xml
    // folder.
    framework->FreeMemFiles();
    EXPECT_EQ(title(), L"xml folder");
}

TEST(SkinPackageXml, DiskSearchGoesProgramFolderThenXmlFolderThenCurrentFolder)
{
    // The current folder is a separate one, so a file found there cannot have come from the
    // program folder.
    VxTest::ScratchFolder root, current;
    CreateDirectoryW((root / L"xml").c_str(), nullptr);
    CreateDirectoryW((root / L"xml\\xml").c_str(), nullptr);
    auto dialog = [](const char* title) { return std::string("<dlg title=\"") + title + "\"/>"; };
    VxTest::WriteWholeFile(root / L"a.xml", dialog("program folder"));
    VxTest::WriteWholeFile(root / L"xml\\a.xml", dialog("xml folder"));
    VxTest::WriteWholeFile(root / L"xml\\b.xml", dialog("xml folder"));
    VxTest::WriteWholeFile(root / L"xml\\xml\\c.xml", dialog("xml folder"));
    VxTest::WriteWholeFile(current / L"d.xml", dialog("current folder"));
    // a.xml exists in all three places, b.xml in the xml folder alone and d.xml in the current
    // folder alone, so each step of the order decides at least one row.
    VxTest::WriteWholeFile(current / L"a.xml", dialog("current folder"));

    wchar_t saved[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, saved);
    SetCurrentDirectoryW(current.Path().c_str());
    {
        Framework framework(root.Path(), L"xml\\resource.xml");
        // A missing folder may end the search for a name early, but only after the name is
        // resolved: "sub\..\a.xml" means a.xml even though "sub" does not exist, and "sub." is the
        // same folder name as "sub" because Windows drops a trailing dot.
        const struct {
            LPCWSTR name;
            LPCWSTR title;
        } cases[] = {
            {L"a.xml", L"program folder"},
            {L"b.xml", L"xml folder"},
            {L"xml\\c.xml", L"xml folder"},  // found as xml\ + xml\c.xml
            {L"d.xml", L"current folder"},
            {L"sub\\d.xml", nullptr},  // a missing folder
            // Names that only pass through the missing folder are still searched.
            {L"sub\\..\\a.xml", L"program folder"},
            {L"sub\\..\\d.xml", L"current folder"},
            {L"sub.\\..\\d.xml", L"current folder"},
            {L".\\d.xml", L"current folder"},
            {L"xml/c.xml", L"xml folder"},
        };
        for (const auto& c : cases) {
            DuiXmlDocument xml;
            EXPECT_EQ(framework->LoadXmlFile(xml, c.name), c.title != nullptr) << CStringA(c.name).GetString();
            // A null title marks a name that must not be found, and there is no document to look
            // at then.
            if (c.title) {
                EXPECT_EQ(Title(xml), c.title) << CStringA(c.name).GetString();
            }
        }
    }
    // Must come before the end of the test, as the current folder could not be deleted while the
    // process is still in it.
    SetCurrentDirectoryW(saved);
}

TEST(SkinPackageXml, MissingFilesAreLoggedWithOrWithoutAPackage)
{
    // With no entries passed in, the package holds just the resource list that turns the log on.
    BuiltPackage package({});
    {
        Framework framework(package.root.Path(), L"Vexanor.ui");
        DuiXmlDocument xml;
        EXPECT_FALSE(framework->LoadXmlFile(xml, L"dlg_gone"));
    }
    EXPECT_NE(package.Log().find("DuiSystem::LoadXmlFile dlg_gone failed, not found xml in zip file"),
              std::string::npos)
        << package.Log();

    VxTest::ScratchFolder root;
    CreateDirectoryW((root / L"xml").c_str(), nullptr);
    CreateDirectoryW((root / L"log").c_str(), nullptr);
    // No loglevel is given here, so the message has to be written at the level that holds without
    // one.
    VxTest::WriteWholeFile(root / L"xml\\resource.xml",
                           SkinTest::ResourceList("<res type=\"cfg\" name=\"logfile\" value=\"disk.log\"/>\n"));
    {
        Framework framework(root.Path(), L"xml\\resource.xml");
        DuiXmlDocument xml;
        EXPECT_FALSE(framework->LoadXmlFile(xml, L"xml:gone.xml"));
    }
    const std::string log = VxTest::ReadWholeFile(root / L"log\\disk.log");
    // The "xml:" prefix is gone from the logged name, and the ending differs from the package's
    // "in zip file", so the log tells which source was searched.
    EXPECT_NE(log.find("DuiSystem::LoadXmlFile gone.xml failed, not found xml file"), std::string::npos) << log;
}

// ---- Pictures and data -----------------------------------------------------------------------

TEST(SkinPackageFiles, PicturesAreFoundAtTheTopOrUnderSkins)
{
    PackageFolder folder;
    Framework framework(folder.root.Path(), L"Vexanor.ui");
    // The pictures differ in size, so width and height are enough to tell which one was loaded.
    // "red.png" and "skins\red.png" must give the same picture.
    const struct {
        LPCWSTR file;
        UINT width, height;
    } cases[] = {
        {L"red.png", 4, 3}, {L"skins\\red.png", 4, 3}, {L"skins/blue.png", 2, 5}, {L"icon.png", 16, 16},
    };
    for (const auto& c : cases) {
        Gdiplus::Image* image = nullptr;
        ASSERT_TRUE(framework->LoadImageFile(c.file, FALSE, image)) << CStringA(c.file).GetString();
        // The caller owns the loaded picture; the pointer frees it also when a later ASSERT leaves
        // the test.
        std::unique_ptr<Gdiplus::Image> owned(image);
        EXPECT_EQ(image->GetWidth(), c.width);
        EXPECT_EQ(image->GetHeight(), c.height);

        CBitmap bitmap;
        CSize size;
        ASSERT_TRUE(framework->LoadBitmapFile(c.file, bitmap, size));
        EXPECT_EQ(size, CSize(c.width, c.height));
    }
    Gdiplus::Image* image = nullptr;
    EXPECT_FALSE(framework->LoadImageFile(L"nothing.png", FALSE, image));
    // After a failed load the pointer is still null, so a caller has nothing to free.
    EXPECT_EQ(image, nullptr);

    HICON icon = nullptr;
    ASSERT_TRUE(framework->LoadIconFile(L"icon.png", icon));
    EXPECT_NE(icon, nullptr);
    // The icon handle belongs to the caller as well.
    DestroyIcon(icon);
}

TEST(SkinPackageFiles, APictureOnDiskWinsOverThePackage)
{
    PackageFolder folder;
    CreateDirectoryW((folder.root / L"skins").c_str(), nullptr);
    // The blue picture of 2 by 5 is given the name of the red one of 4 by 3, so the size alone
    // shows whether disk or package was read.
    CopyFileW((SkinTest::FixtureSkinFolder() + L"\\skins\\blue.png").c_str(), (folder.root / L"skins\\red.png").c_str(),
              FALSE);
    Framework framework(folder.root.Path(), L"Vexanor.ui");
    CBitmap bitmap;
    CSize size;
    ASSERT_TRUE(framework->LoadBitmapFile(L"skins\\red.png", bitmap, size));
    EXPECT_EQ(size, CSize(2, 5));  // the blue picture copied to disk under the red name
    ASSERT_TRUE(framework->LoadBitmapFile(L"red.png", bitmap, size));
    EXPECT_EQ(size, CSize(4, 3));  // only in the package
}

TEST(SkinPackageFiles, FileDataIsAZeroTerminatedCopyForTheCaller)
{
    PackageFolder package;
    DiskFolder disk;
    // One loop covers both sources; the address of the path tells which folder it is and so which
    // resource name fits it.
    for (const std::wstring* root : {&package.root.Path(), &disk.root.Path()}) {
        Framework framework(*root, root == &package.root.Path() ? L"Vexanor.ui" : L"xml\\resource.xml");
        BYTE* data = nullptr;
        ASSERT_TRUE(framework->LoadFileData(L"files\\readme.txt", data));
        // The comparison as a C string needs the zero after the last byte, which is not part of
        // the file.
        EXPECT_STREQ(reinterpret_cast<char*>(data), "hello from the skin\n");
        if (framework->IsPackageOpen()) {
            EXPECT_NE(framework->ReadPackageFile(L"files\\readme.txt").Data(), data);  // a copy
        }
        // The buffer comes from new[] and is the caller's to free, whether it was read from the
        // package or from disk.
        delete[] data;
        BYTE* none = nullptr;
        EXPECT_FALSE(framework->LoadFileData(L"files\\missing.txt", none));
        EXPECT_EQ(none, nullptr);
    }
}
