// The self-update library stand-in against the loopback update server, through its import
// library as the program binds it.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DemoInstaller.h"
#include "LoopbackServer.h"
#include "ScratchFolder.h"
#include "TestSupport.h"
#include "VexanorUpdate.h"

namespace {

// Drives a self-update library through its whole life: ask a manifest for a newer version,
// download the package, then apply it. The fixture starts a loopback server with one offer and
// points the library at a scratch folder. The manifest path given to Query picks how the server
// behaves, such as holding or dropping the package. The library keeps one updater state for the
// process, so calls build on one another: a download needs a query that found an offer, an apply
// needs a finished download, and TearDown has to clear what a test leaves behind.
std::string ToAnsi(const std::string& utf8) {
    // A length of -1 makes both conversions count and write the terminating zero, so three ASCII
    // letters give a length of 4 here and in the second step.
    int wideLength = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<size_t>(wideLength), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, &wide[0], wideLength);
    int length = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string ansi(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, &ansi[0], length, nullptr, nullptr);
    // Drops the terminator that the conversion wrote into the string; with it left in, a
    // comparison with a string built from a plain char pointer would fail.
    return ansi.substr(0, ansi.size() - 1);
}

// Rebuilds the package the server is expected to deliver, byte by byte from its name and position,
// so no reference file is needed. The name is widened one char at a time, which is right for ASCII
// names.
std::string Expected(const VxDemo::UpdateOffer& offer) {
    std::wstring name(offer.package.begin(), offer.package.end());
    std::string bytes(static_cast<size_t>(offer.packageSize), '\0');
    for (uint64_t i = 0; i < offer.packageSize; ++i) bytes[static_cast<size_t>(i)] = static_cast<char>(VxDemo::InstallerByte(name, i));
    return bytes;
}

// The task list through the two-call protocol; empty when the protocol is not kept.
std::vector<UpdateTaskRecord> Tasks() {
    // The first call passes no buffer and must answer 2 while storing the needed size in bytes. A
    // size that is no whole number of records counts as a broken protocol.
    unsigned size = 0;
    if (ZyvGetTasksState(nullptr, &size) != 2 || size % sizeof(UpdateTaskRecord) != 0) return {};
    std::vector<UpdateTaskRecord> tasks(size / sizeof(UpdateTaskRecord));
    // With no tasks the size is 0 and the second call is skipped. An empty result can therefore
    // mean either no task or a broken protocol, and callers that care check the size themselves.
    if (size && ZyvGetTasksState(tasks.data(), &size) != 0) return {};
    return tasks;
}

std::string Description() {
    unsigned size = 0;
    int first = ZyvGetNewVersionInformation(nullptr, &size);
    // An answer of 0 or 1 to the size request means there is no text to fetch. Other answers lead
    // to a second call, which must return 1 once the buffer is filled.
    if (first == 0 || first == 1) return std::string();
    std::vector<char> buffer(size, '\0');
    // The marker text makes a failed second call show up in the comparison instead of passing for
    // an empty description.
    if (ZyvGetNewVersionInformation(buffer.data(), &size) != 1) return "<second call failed>";
    return std::string(buffer.data());
}

class UpdateLibTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes GoogleTest skip the test body but still run TearDown, so
        // TearDown has to cope with a server that did not start.
        ASSERT_TRUE(m_server.Start());
        m_server.SetUpdateOffer(m_offer);
        std::string folder(m_app.Path().begin(), m_app.Path().end());
        ZyvTest_SetAppFolder(folder.c_str());
    }
    void TearDown() override {
        // Destroying the updater comes first because it ends a download still running, while the
        // folder and the server it uses are still there.
        ZyvDestroyUpdater();
        ZyvTest_SetAppFolder(nullptr);
        // The padding is library state too; left set, it would make Tasks() return an empty list
        // in later tests.
        ZyvTest_SetTaskListPadding(0);
        m_server.Stop();
    }

    // Joins the path straight onto the root URL, so paths are written without a leading slash. The
    // reserved value is passed because the call takes it, and its content is not checked.
    int Query(const std::string& manifestPath, const char* current) {
        int reserved = 0;
        return ZyvQueryUpdate((m_server.RootUrl() + manifestPath).c_str(), current, &reserved);
    }

    // Starts the download and waits until the held package has delivered its first half.
    HANDLE StartHeldDownload() {
        EXPECT_EQ(ZYV_NEW_VERSION, Query("update/held/manifest.ini", "1.0.0.0"));
        // An auto-reset event, initially unsignalled. It is returned to the caller, who waits on
        // it if needed and closes it.
        HANDLE done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        EXPECT_EQ(0, ZyvDownloadUpdate(done));
        int32_t half = static_cast<int32_t>(m_offer.packageSize / 2);
        // Both conditions are needed: the task record shows that the library has counted the first
        // half, and HeldNow() shows that the server is really holding the rest. After that the
        // progress cannot move until the test releases, cancels or destroys.
        EXPECT_TRUE(VxTest::PumpUntil([&] {
            std::vector<UpdateTaskRecord> tasks = Tasks();
            return tasks.size() == 1 && tasks[0].done == half && m_server.HeldNow() == 1;
        }, VxTest::kLoopbackWaitMs)) << "progress stops at the held middle";
        return done;
    }

    VxDemo::LoopbackServer m_server;
    VxTest::ScratchFolder m_app;
    // Tests that change the offer must pass it to SetUpdateOffer again before they query, as the
    // failure table does.
    VxDemo::UpdateOffer m_offer;
};

TEST_F(UpdateLibTest, SameOrNewerVersionIsUpToDateAndOffersNothing) {
    // Covers an equal version, the same version with its last part left out, and a newer one.
    // "1.0.1" has to count as no older than 1.0.1.0.
    for (const char* current : {"1.0.1.0", "1.0.1", "1.2.0.0"}) {
        EXPECT_EQ(ZYV_UP_TO_DATE, Query("update/manifest.ini", current)) << current;
        EXPECT_EQ("", Description()) << current;
        // Starts at a value the test does not expect, so the 0 below shows that the call really
        // wrote its answer.
        int silent = 7;
        ZyvGetIsSupportSilence(&silent);
        EXPECT_EQ(0, silent);
        HANDLE done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        // The query succeeded but found nothing to offer, which has its own code, distinct from
        // the one for downloading with no query at all.
        EXPECT_EQ(ZYV_NO_VERSION_OBJECT, ZyvDownloadUpdate(done)) << current;
        CloseHandle(done);
    }
}

TEST_F(UpdateLibTest, NewVersionDownloadsWithProgressAndApplyWritesOnlyTheVersion) {
    EXPECT_EQ(ZYV_NEW_VERSION, Query("update/held/manifest.ini", "1.0.0.9"));
    // The library hands its text out in the system's ANSI code page, so the UTF-8 literal takes
    // the same conversion before it is compared.
    EXPECT_EQ(ToAnsi("Vexanor 1.0.1.0\r\n修正了下载暂停后无法继续的问题。"), Description());
    char version[64] = {};
    int versionSize = 64;
    EXPECT_EQ(1, ZyvGetTargetVersion(version, &versionSize));
    EXPECT_STREQ("1.0.1.0", version);
    // Drops the offer just examined, so that the held download below starts from a query of its
    // own.
    ZyvDestroyUpdater();

    HANDLE done = StartHeldDownload();
    // These two refusals can be checked without a race, because the server holds the second half
    // until ReleaseHeld().
    EXPECT_EQ(ZYV_WRONG_STATE, ZyvDownloadUpdate(done)) << "one download at a time";
    EXPECT_EQ(ZYV_WRONG_STATE, ZyvApplyUpdate(nullptr)) << "nothing downloaded yet";
    m_server.ReleaseHeld();
    ASSERT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(done, VxTest::kLoopbackWaitMs));
    CloseHandle(done);

    std::vector<UpdateTaskRecord> tasks = Tasks();
    ASSERT_EQ(1u, tasks.size());
    EXPECT_EQ(ZYV_TASK_FINISHED, tasks[0].state);
    EXPECT_EQ(static_cast<int32_t>(m_offer.packageSize), tasks[0].done);
    EXPECT_EQ(tasks[0].done, tasks[0].total);
    EXPECT_STREQ("1.0.1.0", tasks[0].version);
    std::wstring package = m_app / (L"update\\" + std::wstring(m_offer.package.begin(), m_offer.package.end()));
    EXPECT_TRUE(VxTest::ReadWholeFile(package) == Expected(m_offer)) << "the package is kept whole in update\\";

    // Apply reports its outcome twice, as return value and through the pointer; starting at -1
    // shows that the pointer was written.
    int result = -1;
    EXPECT_EQ(0, ZyvApplyUpdate(&result));
    EXPECT_EQ(0, result);
    wchar_t written[64] = {};
    // Profile section and key names are matched without regard to case, so this finds the entry
    // however the library spells "Version".
    GetPrivateProfileStringW(L"ROOT", L"VERSION", L"", written, 64, (m_app / L"Version.ini").c_str());
    EXPECT_STREQ(L"1.0.1.0", written);
    EXPECT_TRUE(VxTest::PathExists(package));
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((m_app / L"*").c_str(), &found);
    std::vector<std::wstring> names;
    do {
        names.push_back(found.cFileName);
    } while (FindNextFileW(find, &found));
    FindClose(find);
    EXPECT_EQ(4u, names.size()) << "only \".\", \"..\", Version.ini and update\\";
    // The version consists of digits and dots, so copying each wide character into a char keeps it
    // intact for the query.
    std::string applied(written, written + wcslen(written));
    EXPECT_EQ(ZYV_UP_TO_DATE, Query("update/manifest.ini", applied.c_str())) << "the applied version is current";
}

// The package downloaded whole, then an apply that cannot replace "Version.ini": it answers
// 23 and changes nothing, and once the obstacle is gone the same package applies. A file held
// open without sharing passes every check before the move, so the move itself fails.
enum class IniObstacle { Folder, ReadOnly, HeldOpen };

// One row of the obstacle suite; the name becomes the last part of the test's name, so it may hold
// only letters, digits and underscores.
struct ApplyObstacle {
    const char* name;
    IniObstacle kind;
};

class UpdateLibApplyTest : public UpdateLibTest, public ::testing::WithParamInterface<ApplyObstacle> {};

std::vector<std::wstring> FolderNames(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        names.push_back(found.cFileName);
    } while (FindNextFileW(find, &found));
    FindClose(find);
    // Windows promises no order for a folder listing, so the names are sorted to let two listings
    // be compared directly. "." and ".." stay in, which does no harm as both sides have them.
    std::sort(names.begin(), names.end());
    return names;
}

TEST_P(UpdateLibApplyTest, ApplyThatCannotReplaceVersionIniChangesNothingAndMayBeTriedAgain) {
    const std::wstring ini = m_app / L"Version.ini";
    ASSERT_TRUE(VxTest::WriteWholeFile(ini, "[ROOT]\r\nVersion=1.0.0.0\r\n"));
    ASSERT_EQ(ZYV_NEW_VERSION, Query("update/manifest.ini", "1.0.0.0"));
    HANDLE done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    ASSERT_EQ(0, ZyvDownloadUpdate(done));
    ASSERT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(done, VxTest::kLoopbackWaitMs));
    CloseHandle(done);
    const IniObstacle kind = GetParam().kind;
    HANDLE held = INVALID_HANDLE_VALUE;
    if (kind == IniObstacle::Folder) {
        // A folder of the same name takes the file's place, so the name stays occupied by
        // something a file cannot simply replace.
        ASSERT_TRUE(DeleteFileW(ini.c_str()) && CreateDirectoryW(ini.c_str(), nullptr));
    } else if (kind == IniObstacle::ReadOnly) {
        ASSERT_TRUE(SetFileAttributesW(ini.c_str(), FILE_ATTRIBUTE_READONLY));
    } else {
        // Sharing is limited to reading: the test can still read the file below, but others cannot
        // open it for writing or deletion while this handle is open, and replacing it needs such
        // access.
        held = CreateFileW(ini.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, held);
    }
    // Attributes and names are recorded after the download and with the obstacle in place, so a
    // later difference comes from the apply alone.
    const DWORD attributes = GetFileAttributesW(ini.c_str());
    const std::vector<std::wstring> names = FolderNames(m_app.Path());

    int result = -1;
    EXPECT_EQ(ZYV_REPLACE_FAILED, ZyvApplyUpdate(&result));
    EXPECT_EQ(ZYV_REPLACE_FAILED, result);
    EXPECT_EQ(attributes, GetFileAttributesW(ini.c_str()));
    // A folder has no content to read; for that case the unchanged attributes and names have to
    // do.
    if (kind != IniObstacle::Folder) {
        EXPECT_EQ("[ROOT]\r\nVersion=1.0.0.0\r\n", VxTest::ReadWholeFile(ini));
    }
    EXPECT_EQ(names, FolderNames(m_app.Path())) << "nothing left beside Version.ini";

    if (kind == IniObstacle::Folder) {
        ASSERT_TRUE(RemoveDirectoryW(ini.c_str()));
    } else if (kind == IniObstacle::ReadOnly) {
        ASSERT_TRUE(SetFileAttributesW(ini.c_str(), FILE_ATTRIBUTE_NORMAL));
    } else {
        ASSERT_TRUE(CloseHandle(held));
    }
    // Applies again without a new query or download, so the failed attempt must have kept the
    // finished package and its state.
    EXPECT_EQ(0, ZyvApplyUpdate(&result));
    wchar_t written[64] = {};
    GetPrivateProfileStringW(L"ROOT", L"VERSION", L"", written, 64, ini.c_str());
    EXPECT_STREQ(L"1.0.1.0", written);
    // The list from before still fits in the folder case, since the new file bears the name the
    // folder had.
    EXPECT_EQ(names, FolderNames(m_app.Path()));
}

INSTANTIATE_TEST_SUITE_P(Obstacles, UpdateLibApplyTest,
                         ::testing::Values(ApplyObstacle{"Folder", IniObstacle::Folder},
                                           ApplyObstacle{"ReadOnlyFile", IniObstacle::ReadOnly},
                                           ApplyObstacle{"FileHeldWithoutSharing", IniObstacle::HeldOpen}),
                         [](const ::testing::TestParamInfo<ApplyObstacle>& info) { return std::string(info.param.name); });

// One row of the query table. The manifest path and the offer's fields shape the server's answer,
// and expected is the code the library must make of it.
struct FailureCase {
    const char* manifestPath;
    const char* current;
    int forcedCode;
    const char* package;
    int expected;
};

class UpdateLibFailureTest : public UpdateLibTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(UpdateLibFailureTest, QueryAnswersTheTablesCode) {
    const FailureCase& c = GetParam();
    m_offer.forcedCode = c.forcedCode;
    m_offer.package = c.package;
    // The changed offer has to reach the server before the query, as SetUp has already given it
    // the default one.
    m_server.SetUpdateOffer(m_offer);
    EXPECT_EQ(c.expected, Query(c.manifestPath, c.current));
    HANDLE done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    // The unsupported and forced answers are left out because the test makes no claim about
    // downloading after them.
    if (c.expected != 0 && c.expected != ZYV_UNSUPPORTED && c.expected != ZYV_FORCED) {
        EXPECT_NE(0, ZyvDownloadUpdate(done)) << "nothing to download after a failed query";
    }
    CloseHandle(done);
}

// Each row departs from a normal query in one respect. For example, "abc" is no version and ends
// as ZYV_INIT_FAILED, an empty package name as ZYV_NO_PACKAGE, and a name that climbs out of its
// folder with ".." as ZYV_BAD_PACKAGE_URL. Forced codes 7, 8 and 12 each lead to a code of their
// own.
INSTANTIATE_TEST_SUITE_P(
    Table, UpdateLibFailureTest,
    ::testing::Values(FailureCase{"update/manifest.ini", "abc", 0, "VexanorSetup-1.0.1.0.exe", ZYV_INIT_FAILED},
                      FailureCase{"elsewhere/manifest.ini", "1.0.0.0", 0, "VexanorSetup-1.0.1.0.exe", ZYV_BAD_RESPONSE},
                      FailureCase{"update/garbled/manifest.ini", "1.0.0.0", 0, "VexanorSetup-1.0.1.0.exe", ZYV_BAD_CONTENT},
                      FailureCase{"update/manifest.ini", "1.0.0.0", 12, "VexanorSetup-1.0.1.0.exe", ZYV_UNKNOWN_RESPONSE},
                      FailureCase{"update/manifest.ini", "1.0.0.0", 0, "", ZYV_NO_PACKAGE},
                      FailureCase{"update/manifest.ini", "1.0.0.0", 0, "..\\Vexanor.exe", ZYV_BAD_PACKAGE_URL},
                      FailureCase{"update/manifest.ini", "1.0.0.0", 7, "VexanorSetup-1.0.1.0.exe", ZYV_UNSUPPORTED},
                      FailureCase{"update/manifest.ini", "1.0.0.0", 8, "VexanorSetup-1.0.1.0.exe", ZYV_FORCED}));

TEST_F(UpdateLibTest, UnreachableServerAnswersBadResponse) {
    std::string url = m_server.RootUrl() + "update/manifest.ini";
    // The URL was built while the server ran, so the query goes to an address that has just
    // stopped answering. TearDown stops the server a second time.
    m_server.Stop();
    int reserved = 0;
    EXPECT_EQ(ZYV_BAD_RESPONSE, ZyvQueryUpdate(url.c_str(), "1.0.0.0", &reserved));
    EXPECT_EQ(ZYV_INIT_FAILED, ZyvQueryUpdate(nullptr, "1.0.0.0", &reserved));
}

TEST_F(UpdateLibTest, DroppedPackageEndsTheDownloadAsFailedAndSignals) {
    ASSERT_EQ(ZYV_NEW_VERSION, Query("update/dropped/manifest.ini", "1.0.0.0"));
    HANDLE done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    ASSERT_EQ(0, ZyvDownloadUpdate(done));
    // The event must be signalled on failure as well; a caller that waits for the end would
    // otherwise wait for ever.
    ASSERT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(done, VxTest::kLoopbackWaitMs));
    CloseHandle(done);
    std::vector<UpdateTaskRecord> tasks = Tasks();
    ASSERT_EQ(1u, tasks.size());
    EXPECT_EQ(ZYV_TASK_FAILED, tasks[0].state);
    // Only the leading code is compared. The space belongs to it, so that a status starting with
    // "130" would not pass.
    EXPECT_EQ(0, strncmp(tasks[0].status, "13 ", 3)) << tasks[0].status;
    EXPECT_EQ(ZYV_WRONG_STATE, ZyvApplyUpdate(nullptr));
}

TEST_F(UpdateLibTest, CancelReturnsAtOnceAndTheDownloadEndsCancelled) {
    HANDLE done = StartHeldDownload();
    EXPECT_EQ(0, ZyvUpdateCancel()) << "returns while the server still holds the package";
    // ReleaseHeld() is not called in this test, so the download can end only through the cancel.
    ASSERT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(done, VxTest::kLoopbackWaitMs));
    CloseHandle(done);
    std::vector<UpdateTaskRecord> tasks = Tasks();
    ASSERT_EQ(1u, tasks.size());
    EXPECT_EQ(ZYV_TASK_CANCELLED, tasks[0].state);
    EXPECT_EQ(0, strncmp(tasks[0].status, "14 ", 3)) << tasks[0].status;
    EXPECT_FALSE(VxTest::PathExists(m_app / L"update\\VexanorSetup-1.0.1.0.exe"));
    EXPECT_EQ(ZYV_WRONG_STATE, ZyvApplyUpdate(nullptr));
}

TEST_F(UpdateLibTest, DestroyEndsARunningDownloadAndForgetsTheOffer) {
    HANDLE done = StartHeldDownload();
    EXPECT_EQ(0, ZyvDestroyUpdater());
    EXPECT_TRUE(Tasks().empty());
    // Destroying forgets the query itself, hence ZYV_QUERY_FIRST and not the code given after an
    // up-to-date answer.
    EXPECT_EQ(ZYV_QUERY_FIRST, ZyvDownloadUpdate(done));
    CloseHandle(done);  // the library keeps its own copy while it runs; none is left now
}

TEST_F(UpdateLibTest, TestModeTaskListIsNoMultipleOfTheRecord) {
    ASSERT_EQ(ZYV_NEW_VERSION, Query("update/manifest.ini", "1.0.0.0"));
    HANDLE done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    ASSERT_EQ(0, ZyvDownloadUpdate(done));
    ASSERT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(done, VxTest::kLoopbackWaitMs));
    CloseHandle(done);
    // Set after a finished download, so the list holds one real record and the size below is that
    // record plus 100 bytes. Tasks() rejects it because of the remainder.
    ZyvTest_SetTaskListPadding(100);
    unsigned size = 0;
    EXPECT_EQ(2, ZyvGetTasksState(nullptr, &size));
    EXPECT_EQ(sizeof(UpdateTaskRecord) + 100, size);
    EXPECT_TRUE(Tasks().empty()) << "a reader keeping the protocol ignores the list";
}

}  // namespace
