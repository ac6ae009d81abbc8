/*
 * Tests how the download folder is chosen, stored and replaced, with made-up drives but a real
 * settings file and a real key under HKEY_LOCAL_MACHINE. The fixtures build on each other:
 * InjectedDrives swaps the drive queries for fakes that read g_drives, and SettingsFile adds a
 * deleted settings file, a deleted registry key and a recorder for failure notices. A typical
 * settings test puts a folder in the file or registry, lets SettleDownloadFolder or
 * GetDefaultDownloadFolder decide, then compares the result with what the file, registry and
 * notice hold. The file and key outlive a test, so each fixture run deletes them before and after,
 * and two processes running these tests at once would disturb each other.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "AppPaths.h"
#include "DownloadFolder.h"
#include "VexanorStart.h"

namespace {

// ---- Injected drives ---------------------------------------------------------------------------

struct FakeDrive {
    UINT type = DRIVE_FIXED;
    int busAnswer = 0;  // 0 answered, -1 cannot be asked
    WORD bus = 11;  // SATA
    DWORD freeClusters = 0;  // with 4096-byte clusters
};

std::map<char, FakeDrive> g_drives;
// Device names in the order they were asked for, so a test can check both the spelling and the
// sequence of the queries.
std::vector<std::string> g_busDevices;

UINT FakeDriveType(const char* root)
{
    // Looks the letter up with find, so asking about an absent drive adds nothing to g_drives; the
    // other two fakes use operator[], which would insert a default fixed drive.
    auto it = g_drives.find(root[0]);
    return it == g_drives.end() ? DRIVE_NO_ROOT_DIR : it->second.type;
}

int FakeBusType(const char* device, WORD& bus)
{
    g_busDevices.push_back(device);
    // The name has the form \\.\C: so index 4, after the four characters of the prefix, is the
    // drive letter.
    const FakeDrive& drive = g_drives[device[4]];
    // Returns before bus is written, so the caller gets no bus value at all from a drive that
    // cannot be asked.
    if (drive.busAnswer != 0) return -1;
    bus = drive.bus;
    return 0;
}

// Reports 8 sectors of 512 bytes, which makes 4096 bytes per cluster; 256 free clusters therefore
// stand for 1 MiB.
BOOL FakeFreeSpace(const char* root, DWORD* sectorsPerCluster, DWORD* bytesPerSector, DWORD* freeClusters)
{
    *sectorsPerCluster = 8;
    *bytesPerSector = 512;
    *freeClusters = g_drives[root[0]].freeClusters;
    return TRUE;
}

// Has static storage, so the pointer handed to SetDriveQueries stays valid for every test. The
// initializers follow the member order of DriveQueries.
const DriveQueries kFakeQueries{&FakeDriveType, &FakeBusType, &FakeFreeSpace};

class InjectedDrives : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both globals are emptied because entries from an earlier test, including those
        // operator[] inserted, would otherwise take part in the next choice.
        g_drives.clear();
        g_busDevices.clear();
        SetDriveQueries(&kFakeQueries);
    }
    void TearDown() override { SetDriveQueries(nullptr); }
};

// One set of drives and the root expected in the output buffer; "untouched" is expected where no
// drive qualifies.
struct DriveCase {
    const char* name;
    std::map<char, FakeDrive> drives;
    const char* best;
};

class DriveChoice : public InjectedDrives, public ::testing::WithParamInterface<DriveCase> {};

TEST_P(DriveChoice, PicksTheFixedNonUsbDriveWithTheMostFreeSpace)
{
    g_drives = GetParam().drives;
    // The marker text tells a buffer left alone apart from one that was set to an empty string.
    char out[kPathChars] = "untouched";
    FindBestDownloadDrive(out);
    EXPECT_STREQ(out, GetParam().best);
}

// The four helpers fill FakeDrive in member order: type, bus answer, bus, free clusters. Usb
// differs from Fixed only in the bus number, and Removable only in the drive type, so a case
// isolates one criterion.
FakeDrive Fixed(DWORD clusters) { return FakeDrive{DRIVE_FIXED, 0, 11, clusters}; }
FakeDrive Usb(DWORD clusters) { return FakeDrive{DRIVE_FIXED, 0, 7, clusters}; }
// Carries the same bus number as Usb, but FakeBusType fails before handing it over. The drive must
// still be accepted, which shows that an unknown bus does not exclude it.
FakeDrive Unaskable(DWORD clusters) { return FakeDrive{DRIVE_FIXED, -1, 7, clusters}; }
FakeDrive Removable(DWORD clusters) { return FakeDrive{DRIVE_REMOVABLE, 0, 11, clusters}; }

// The rejected drive has more free space than the accepted one in the USB and removable cases,
// 9000 against 10 and 50 against 1, so ranking by space alone would fail them. With 256 clusters
// on both C and D the earlier letter wins, so a later drive has to be strictly larger. Zero free
// clusters do not qualify even when no other drive exists.
INSTANTIATE_TEST_SUITE_P(
    Cases, DriveChoice,
    ::testing::Values(DriveCase{"most_free", {{'C', Fixed(100)}, {'D', Fixed(300)}, {'E', Fixed(200)}}, "D:\\"},
                      DriveCase{"tie_goes_to_earlier", {{'C', Fixed(256)}, {'D', Fixed(256)}}, "C:\\"},
                      DriveCase{"usb_skipped", {{'C', Fixed(10)}, {'F', Usb(9000)}}, "C:\\"},
                      DriveCase{"only_usb", {{'F', Usb(9000)}}, "untouched"},
                      DriveCase{"unaskable_bus_counts", {{'C', Fixed(10)}, {'G', Unaskable(50)}}, "G:\\"},
                      DriveCase{"removable_skipped", {{'C', Fixed(1)}, {'H', Removable(50)}}, "C:\\"},
                      DriveCase{"no_free_space", {{'C', Fixed(0)}}, "untouched"},
                      DriveCase{"z_never_asked", {{'Z', Fixed(900)}}, "untouched"}),
    [](const ::testing::TestParamInfo<DriveCase>& info) { return std::string(info.param.name); });

// Compares the whole list, so a repeated query, a query for an absent drive or another order fails
// as well. The device name has no final backslash, unlike the root "C:\" that the choice returns.
TEST_F(InjectedDrives, TheBusIsAskedOfTheVolumeDevice)
{
    g_drives = {{'C', Fixed(1)}, {'K', Fixed(1)}};
    char out[kPathChars] = {};
    FindBestDownloadDrive(out);
    EXPECT_EQ(g_busDevices, (std::vector<std::string>{"\\\\.\\C:", "\\\\.\\K:"}));
}

// ---- Setting.xml and the registry ------------------------------------------------------------

void WriteFile(const CString& path, const std::string& content)
{
    // Binary mode keeps the bytes and thus the file size exactly as given, which the tests of
    // outside changes depend on. A failed ASSERT here leaves only this helper; the calling test
    // goes on.
    FILE* out = _wfopen(path, L"wb");
    ASSERT_NE(out, nullptr);
    fwrite(content.data(), 1, content.size(), out);
    fclose(out);
}

CString RegistryFolder(bool* present)
{
    // Zero-filled and one character longer than the size passed on, so the text is terminated, and
    // a missing value comes back as an empty string with present set to false.
    wchar_t value[kPathChars + 1] = {};
    DWORD size = sizeof(value) - sizeof(wchar_t);
    const LSTATUS status = ::RegGetValueW(HKEY_LOCAL_MACHINE, DefaultFolderRegistryKey(), L"DownLoadPath",
                                          RRF_RT_REG_SZ, nullptr, value, &size);
    *present = status == ERROR_SUCCESS;
    return value;
}

// Global because RecordNotice is installed as a plain function pointer and cannot carry a fixture
// with it.
std::vector<CString> g_notices;
void RecordNotice(const CString& text) { g_notices.push_back(text); }

class SettingsFile : public InjectedDrives {
protected:
    void SetUp() override
    {
        // The base goes first so that the fakes are in place and g_drives is empty before the
        // drives below are set. The read-only attribute is taken off before the deletion, since
        // Windows refuses to delete a read-only file.
        InjectedDrives::SetUp();
        g_notices.clear();
        SetSettingsFailureNotice(&RecordNotice);
        ::SetFileAttributesW(GetSettingsFilePath(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(GetSettingsFilePath());
        ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, DefaultFolderRegistryKey());
        g_drives = {{'C', Fixed(50)}, {'E', Fixed(80)}};
    }
    // Undoes the set-up in reverse. The file must be writable before the empty save, because a
    // failed save keeps its folder in memory and would carry it into the next test.
    void TearDown() override
    {
        ::SetFileAttributesW(GetSettingsFilePath(), FILE_ATTRIBUTE_NORMAL);
        SaveDownloadPath(L"");  // clears any folder kept in memory
        ::DeleteFileW(GetSettingsFilePath());
        ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, DefaultFolderRegistryKey());
        SetSettingsFailureNotice(nullptr);
        InjectedDrives::TearDown();
    }
};

TEST_F(SettingsFile, RoundTripOfANonAsciiFolderInItsNodeOrder)
{
    const CString folder = L"C:\\软件 下载\\ü\\";
    ASSERT_TRUE(SaveDownloadPath(folder));
    EXPECT_STREQ(GetDownloadPath().GetString(), folder.GetString());
    const std::string content = VxTest::ReadWholeFile(std::wstring(GetSettingsFilePath()));
    const size_t instruction = content.find("<?xml version='1.0' encoding='UTF-8'?>");
    const size_t comment = content.find("<!--Setting-->");
    const size_t root = content.find("<Root>");
    // Position 0 also means that no byte order mark comes before the XML instruction.
    ASSERT_EQ(instruction, 0u) << content;
    EXPECT_LT(instruction, comment);
    EXPECT_LT(comment, root);
    // The file is searched for the folder's raw UTF-8 bytes, which a round trip alone would not
    // prove: a wrong encoding used for both writing and reading would cancel itself out.
    EXPECT_NE(content.find(WideToUtf8String(folder.GetString())), std::string::npos) << content;
    // After a successful save no ".tmp" neighbour of the settings file may remain.
    EXPECT_FALSE(PathExistsAs(GetSettingsFilePath() + L".tmp", 0));
}

// 100 Chinese characters need 300 bytes of UTF-8: the folder is still kept whole, since an
// empty "DownLoadPath" would send the downloads into the program folder.
TEST_F(SettingsFile, AFolderOfMoreThan260BytesOfUtf8IsSavedWhole)
{
    const CString folder = L"C:\\" + CString(std::wstring(100, L'软').c_str()) + L"\\";
    ASSERT_TRUE(SaveDownloadPath(folder));
    EXPECT_STREQ(GetDownloadPath().GetString(), folder.GetString());
}

struct BrokenCase {
    const char* name;
    // An empty string is not the same as null: it creates a file of zero bytes.
    const char* content;  // null: no file
};

class BrokenSettings : public SettingsFile, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenSettings, GiveTheComputedDefaultSavedAndStored)
{
    if (GetParam().content != nullptr) WriteFile(GetSettingsFilePath(), GetParam().content);
    // Reading alone yields an empty folder and no default; only SettleDownloadFolder below
    // computes one, writes it to the registry and makes later reads return it.
    EXPECT_TRUE(GetDownloadPath().IsEmpty());

    const CString folder = SettleDownloadFolder();
    EXPECT_STREQ(folder.GetString(), L"E:\\SoftDownLoad\\");
    EXPECT_STREQ(GetDownloadPath().GetString(), L"E:\\SoftDownLoad\\");
    bool present = false;
    EXPECT_STREQ(RegistryFolder(&present).GetString(), L"E:\\SoftDownLoad\\");
    EXPECT_TRUE(present);
}

INSTANTIATE_TEST_SUITE_P(Cases, BrokenSettings,
                         ::testing::Values(BrokenCase{"missing", nullptr}, BrokenCase{"malformed", "<Root><Down"},
                                           BrokenCase{"keyless", "<Root><Other>x</Other></Root>"},
                                           BrokenCase{"empty", ""}),
                         [](const ::testing::TestParamInfo<BrokenCase>& info) { return std::string(info.param.name); });

TEST_F(SettingsFile, AStoredRegistryFolderIsUsedAndKept)
{
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, DefaultFolderRegistryKey(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                &key, nullptr),
              ERROR_SUCCESS);
    // Longer than the 129 characters a 260-byte read would allow.
    const std::wstring stored = L"C:\\" + std::wstring(150, L'r') + L"\\";
    ::RegSetValueExW(key, L"DownLoadPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(stored.c_str()),
                     static_cast<DWORD>((stored.size() + 1) * sizeof(wchar_t)));
    ::RegCloseKey(key);
    // The stored folder has 3 + 150 + 1 = 154 characters. The drives would give E:\SoftDownLoad\,
    // so getting the long folder back shows that the registry value comes before the computed one.
    CString folder;
    GetDefaultDownloadFolder(folder);
    EXPECT_STREQ(folder.GetString(), stored.c_str());
}

TEST_F(SettingsFile, NoQualifyingDriveGivesTheProgramsOwnFolder)
{
    // Without a drive root to put in front, the default is a relative folder name.
    g_drives.clear();
    CString folder;
    GetDefaultDownloadFolder(folder);
    EXPECT_STREQ(folder.GetString(), L"SoftDownLoad\\");
}

TEST_F(SettingsFile, AnExistingStoredFolderIsKept)
{
    // The directory of the running test program is used because it surely exists.
    wchar_t module[kPathChars] = {};
    GetModuleDir(module);
    const CString folder = CString(module) + L"\\";
    ASSERT_TRUE(SaveDownloadPath(folder));
    EXPECT_STREQ(SettleDownloadFolder().GetString(), folder.GetString());
    // Starts as true so that the expectation passes only if RegistryFolder really found no value.
    bool present = true;
    RegistryFolder(&present);
    EXPECT_FALSE(present);  // no default was computed
}

// A folder stored earlier is checked at start as the settings dialog checks a chosen one. One
// that cannot serve (installers' paths would be too long, or it cannot be made) is told to the
// user once; this run downloads into the default folder, and "Setting.xml" keeps the user's
// folder until they choose another.
struct StoredFolderCase {
    const char* name;
    CString folder;
    const wchar_t* refusal;  // a part of the notice
};

TEST_F(SettingsFile, AStoredFolderThatCannotServeIsKeptAndTheDefaultUsedForThisRun)
{
    wchar_t module[kPathChars] = {};
    GetModuleDir(module);
    // An existing folder whose installers' paths would be too long: every download would fail.
    const CString existingLong = CString(module) + L"\\" + std::wstring(200 - wcslen(module), L'e').c_str();
    ASSERT_TRUE(CreateFolderPath(existingLong));
    // The lengths are 201, 3 + 190 = 193 and 6 + 183 + 1 = 190 characters, all refused as too
    // long. The last folder is short but lies below the test program itself, and Windows cannot
    // create a directory inside a file.
    const StoredFolderCase cases[] = {
        {"an existing folder longer than the dialog allows", existingLong, L"太长"},
        {"longer than the dialog allows", CString(L"C:\\") + std::wstring(190, L'l').c_str(), L"太长"},
        {"longer, in Chinese", CString(L"D:\\下载\\") + std::wstring(183, L'软').c_str() + L"\\", L"太长"},
        {"below a file, so it cannot be made", CString(module) + L"\\app_tests.exe\\downloads\\", L"无法创建"},
    };
    for (const StoredFolderCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(SaveDownloadPath(c.folder));
        // Kept as raw bytes, so that even a rewrite with the same folder but another layout would
        // be noticed.
        const std::string stored = VxTest::ReadWholeFile(std::wstring(GetSettingsFilePath()));

        EXPECT_STREQ(SettleDownloadFolder().GetString(), L"E:\\SoftDownLoad\\");
        EXPECT_STREQ(GetDownloadPath().GetString(), L"E:\\SoftDownLoad\\") << "what every download asks for";
        EXPECT_EQ(VxTest::ReadWholeFile(std::wstring(GetSettingsFilePath())), stored) << "the user's setting stays";
        const CString notice = TakeDownloadFolderNotice();
        EXPECT_NE(notice.Find(c.refusal), -1) << notice.GetString();
        EXPECT_NE(notice.Find(L"E:\\SoftDownLoad\\"), -1) << notice.GetString();
        // Taking the notice also clears it, so the second call returns nothing.
        EXPECT_TRUE(TakeDownloadFolderNotice().IsEmpty()) << "told once";

        ASSERT_TRUE(SaveDownloadPath(L"C:\\chosen\\"));
        EXPECT_STREQ(GetDownloadPath().GetString(), L"C:\\chosen\\") << "until the user chooses another";
    }
    ::RemoveDirectoryW(existingLong);
}

// The default folder that stands in is checked by the same rule: when it cannot serve either
// (here it would lie below a file), the user is told so, once, whether a stored folder failed
// first or none was stored.
TEST_F(SettingsFile, ADefaultFolderThatCannotServeEitherIsTold)
{
    wchar_t module[kPathChars] = {};
    GetModuleDir(module);
    // A file stands where a parent directory would be needed, so creation fails whatever rights
    // the test has.
    const std::wstring unusable = std::wstring(module) + L"\\app_tests.exe\\downloads\\";
    struct Case {
        const char* name;
        CString stored;  // "" : no Setting.xml
    };
    for (const Case& c : {Case{"a stored folder too long", CString(L"C:\\") + std::wstring(190, L'l').c_str()},
                          Case{"nothing stored", CString()}}) {
        SCOPED_TRACE(c.name);
        // The unusable folder is planted in the registry because a value there is used instead of
        // one computed from the drives.
        HKEY key = nullptr;
        ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, DefaultFolderRegistryKey(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                    nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        ::RegSetValueExW(key, L"DownLoadPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(unusable.c_str()),
                         static_cast<DWORD>((unusable.size() + 1) * sizeof(wchar_t)));
        ::RegCloseKey(key);
        // Drops the folder that the previous round left in memory; deleting the file alone might
        // not be enough for the case where nothing is stored.
        SaveDownloadPath(L"");
        ::DeleteFileW(GetSettingsFilePath());
        if (!c.stored.IsEmpty()) {
            ASSERT_TRUE(SaveDownloadPath(c.stored));
        }
        EXPECT_STREQ(SettleDownloadFolder().GetString(), unusable.c_str());
        const CString notice = TakeDownloadFolderNotice();
        // The notice must name the default folder as the one that could not be made, also in the
        // round where a stored folder was refused first.
        EXPECT_NE(notice.Find(L"无法创建下载目录：" + CString(unusable.c_str())), -1) << CStringA(notice).GetString();
        EXPECT_TRUE(TakeDownloadFolderNotice().IsEmpty()) << "told once";
    }
}

TEST_F(SettingsFile, AStoredFolderThatIsMissingIsMadeAsTheDialogWould)
{
    wchar_t module[kPathChars] = {};
    GetModuleDir(module);
    // Two levels are missing, so the folder exists afterwards only if the parent was made too. The
    // clean-up removes the inner one first, since RemoveDirectoryW takes only empty directories.
    const CString folder = CString(module) + L"\\made-at-start\\inner\\";
    ASSERT_TRUE(SaveDownloadPath(folder));
    EXPECT_STREQ(SettleDownloadFolder().GetString(), folder.GetString());
    EXPECT_TRUE(IsExistingDirectory(folder));
    EXPECT_TRUE(TakeDownloadFolderNotice().IsEmpty());
    ::RemoveDirectoryW(CString(module) + L"\\made-at-start\\inner");
    ::RemoveDirectoryW(CString(module) + L"\\made-at-start");
}

TEST_F(SettingsFile, AReadOnlyFileKeepsTheNewFolderInMemoryUntilASaveSucceeds)
{
    ASSERT_TRUE(SaveDownloadPath(L"C:\\first\\"));
    ASSERT_TRUE(::SetFileAttributesW(GetSettingsFilePath(), FILE_ATTRIBUTE_READONLY));

    // The save reports failure and gives one notice, yet the new folder is what later reads
    // return, while the file still names the first one.
    EXPECT_FALSE(SaveDownloadPath(L"C:\\second\\"));
    ASSERT_EQ(g_notices.size(), 1u);
    EXPECT_NE(g_notices[0].Find(L"Setting.xml"), -1);
    EXPECT_STREQ(GetDownloadPath().GetString(), L"C:\\second\\");
    EXPECT_NE(VxTest::ReadWholeFile(std::wstring(GetSettingsFilePath())).find("C:\\first\\"), std::string::npos);

    ::SetFileAttributesW(GetSettingsFilePath(), FILE_ATTRIBUTE_NORMAL);
    // The third folder replaces the one held in memory; if that one were still preferred, the read
    // below would return C:\second\.
    EXPECT_TRUE(SaveDownloadPath(L"C:\\third\\"));
    EXPECT_STREQ(GetDownloadPath().GetString(), L"C:\\third\\");
}

// ---- Setting.xml changed by another program -------------------------------------------------

std::string SettingsNaming(const char* folder)
{
    return std::string("<?xml version='1.0' encoding='UTF-8'?>\n<Root>\n\t<DownLoadPath>") + folder +
           "</DownLoadPath>\n</Root>\n";
}

// Joins the two 32-bit halves of the file time into one count of 100 ns ticks, or gives 0 if the
// file cannot be queried. The high half is widened before the shift because a 32-bit value cannot
// be shifted by 32.
ULONGLONG LastWriteTicks(const CString& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(path, GetFileExInfoStandard, &data)) return 0;
    return (static_cast<ULONGLONG>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
}

void SetLastWriteTicks(const CString& path, ULONGLONG ticks)
{
    // The right to write attributes is enough for SetFileTime. The two null arguments below leave
    // the creation and access times as they are.
    HANDLE file = ::CreateFileW(path, FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    const FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    EXPECT_TRUE(::SetFileTime(file, nullptr, nullptr, &time));
    ::CloseHandle(file);
}

struct OutsideChange {
    const char* name;
    const char* folder;   // written by the other program; null: the file is removed
    LONGLONG timeShift;   // of its write against the first one, in 100 ns ticks
    const wchar_t* seen;  // what is read afterwards
};

class ChangedSettings : public SettingsFile, public ::testing::WithParamInterface<OutsideChange> {};

TEST_P(ChangedSettings, AreReadAgain)
{
    const OutsideChange& change = GetParam();
    const CString path = GetSettingsFilePath();
    WriteFile(path, SettingsNaming("C:\\first\\"));
    // A fixed time makes the shift the only difference in time between the two writes, however
    // fast the test runs.
    const ULONGLONG firstTime = 131000000000000000ull;
    SetLastWriteTicks(path, firstTime);
    EXPECT_STREQ(GetDownloadPath().GetString(), L"C:\\first\\");
    EXPECT_STREQ(GetDownloadPath().GetString(), L"C:\\first\\");  // kept

    if (change.folder != nullptr) {
        WriteFile(path, SettingsNaming(change.folder));
        // A negative shift is converted to unsigned and wraps, which still gives the right sum:
        // -30000000 ticks make the file 3 seconds older.
        SetLastWriteTicks(path, firstTime + change.timeShift);
        // Stops the case on a file system that rounds times, where a shift of one tick would be
        // lost and the case would prove nothing.
        ASSERT_EQ(LastWriteTicks(path), firstTime + change.timeShift);
    } else {
        ASSERT_TRUE(::DeleteFileW(path));
    }
    EXPECT_STREQ(GetDownloadPath().GetString(), change.seen);
    // The second read checks that the newly seen state is kept, as with the first folder above.
    EXPECT_STREQ(GetDownloadPath().GetString(), change.seen);
    // With the file gone the old folder must not survive in memory: reading gives an empty folder,
    // and settling starts again from the default.
    if (change.folder == nullptr) {
        EXPECT_STREQ(SettleDownloadFolder().GetString(), L"E:\\SoftDownLoad\\");
        EXPECT_STREQ(GetDownloadPath().GetString(), L"E:\\SoftDownLoad\\");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChangedSettings,
    ::testing::Values(OutsideChange{"other_folder", "D:\\second folder\\", 10000000, L"D:\\second folder\\"},
                      OutsideChange{"other_size_same_time", "D:\\second folder\\", 0, L"D:\\second folder\\"},
                      OutsideChange{"same_size_new_time", "C:\\secnd\\", 10000000, L"C:\\secnd\\"},
                      OutsideChange{"same_size_one_tick_later", "C:\\secnd\\", 1, L"C:\\secnd\\"},
                      OutsideChange{"same_size_earlier", "C:\\secnd\\", -30000000, L"C:\\secnd\\"},
                      OutsideChange{"removed", nullptr, 0, L""}),
    [](const ::testing::TestParamInfo<OutsideChange>& info) { return std::string(info.param.name); });

TEST_F(SettingsFile, AFolderSavedHereIsReadBackAfterAnOutsideChange)
{
    ASSERT_TRUE(SaveDownloadPath(L"C:\\mine\\"));
    EXPECT_STREQ(GetDownloadPath().GetString(), L"C:\\mine\\");
    const ULONGLONG saved = LastWriteTicks(GetSettingsFilePath());
    WriteFile(GetSettingsFilePath(), SettingsNaming("C:\\theirs\\"));
    // Moves the outside write one second past the save, so the two differ in time even if they
    // happened within the same tick.
    SetLastWriteTicks(GetSettingsFilePath(), saved + 10000000);
    EXPECT_STREQ(GetDownloadPath().GetString(), L"C:\\theirs\\");
    // Saving after an outside change must replace both the other program's folder in the file and
    // whatever was remembered from reading it.
    ASSERT_TRUE(SaveDownloadPath(L"C:\\mine again\\"));
    EXPECT_STREQ(GetDownloadPath().GetString(), L"C:\\mine again\\");
}

// Needs no fixture, since neither the drives nor the settings take part. The program file shows
// that existing is not enough, and the empty and blank names must not pass as the current
// directory.
TEST(ExistingDirectory, AcceptsAFinalBackslashOnlyForFolders)
{
    wchar_t module[kPathChars] = {};
    GetModuleDir(module);
    EXPECT_TRUE(IsExistingDirectory(module));
    EXPECT_TRUE(IsExistingDirectory(CString(module) + L"\\"));
    EXPECT_FALSE(IsExistingDirectory(CString(module) + L"\\app_tests.exe"));
    EXPECT_FALSE(IsExistingDirectory(L""));
    EXPECT_FALSE(IsExistingDirectory(L" "));
}

}  // namespace
