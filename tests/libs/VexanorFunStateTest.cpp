// The state file of Vexanor_Fun.dll: installs, uninstalls, ignored updates and the download
// history survive a restart; a damaged file is set aside with a log line and the library
// starts again from the catalogue.
#include "HoldingChild.h"
#include "VexanorFunFixture.h"
#include "WholeFile.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <functional>
#include <thread>
#include <utility>
#include <string>
#include <vector>

using namespace FunTest;

class VexanorFunState : public FunLibFixture {};

TEST_F(VexanorFunState, ChangesSurviveARestart) {
    auto updates = Updates();
    const int ignored = updates->entries[0].soft.softId;
    SoftCategory all = InstalledAllCategory();
    int local = 0;
    for (const InstalledSoftInfo& entry : InstalledOf(all.categoryId, all.secondCount))
        if (entry.flags & kInstalledLocal) local = entry.softId;
    ASSERT_NE(0, local);

    ASSERT_EQ(1, SoftLib::Install(WriteInstaller(1002).c_str(), 0, 1002, nullptr));
    ASSERT_EQ(1, SoftLib::Uninstall(local, 1, nullptr));
    ASSERT_EQ(1, SoftLib::IgnoreUpdate(ignored));
    ASSERT_EQ(1, SoftLib::SetSoftStatus(1003, 4));

    ASSERT_EQ(1, VxFunTest_Reset(1));
    EXPECT_EQ(2, SoftLib::GetSoftStatus(1002));
    EXPECT_EQ(8, SoftLib::GetSoftStatus(local));
    EXPECT_EQ(2, SoftLib::GetSoftStatus(ignored));
    EXPECT_EQ(14u, Updates()->count);
    EXPECT_EQ(40, InstalledAllCategory().secondCount);
    std::string state = ReadFileBytes(DataFolder() + L"\\state.xml");
    EXPECT_NE(std::string::npos, state.find("<download id=\"1003\""));

    ASSERT_EQ(1, VxFunTest_Reset(0));
    EXPECT_EQ(8, SoftLib::GetSoftStatus(1002)) << "a fresh start is the catalogue's machine";
    EXPECT_EQ(15u, Updates()->count);
}

// As the real library answers: an update installed from its installer is up to date, and an
// ignored one is offered no more; both stay so after a restart.
TEST_F(VexanorFunState, InstalledAndIgnoredUpdatesLeaveTheListForGood) {
    auto before = Updates();
    ASSERT_GE(before->count, 2u);
    const int installed = before->entries[0].soft.softId;
    const int ignored = before->entries[1].soft.softId;
    ASSERT_EQ(kSoftInstalled | kSoftNewerVersion, SoftLib::GetSoftStatus(installed));
    ASSERT_EQ(1, SoftLib::Install(WriteInstaller(installed).c_str(), before->entries[0].soft.recordWord, installed, nullptr));
    ASSERT_EQ(1, SoftLib::IgnoreUpdate(ignored));

    auto offers = [&](const UpdatePage& page, int id) {
        for (uint32_t i = 0; i < page.count; ++i)
            if (page.entries[i].soft.softId == id) return true;
        return false;
    };
    for (int restart = 0; restart < 2; ++restart) {
        if (restart) {
            ASSERT_EQ(1, VxFunTest_Reset(1));
        }
        auto after = Updates();
        EXPECT_EQ(before->count - 2, after->count) << "restart " << restart;
        EXPECT_FALSE(offers(*after, installed)) << "restart " << restart;
        EXPECT_FALSE(offers(*after, ignored)) << "restart " << restart;
        EXPECT_EQ(kSoftInstalled, SoftLib::GetSoftStatus(installed)) << "restart " << restart;
        EXPECT_EQ(kSoftInstalled, SoftLib::GetSoftStatus(ignored)) << "restart " << restart;
        EXPECT_EQ(0, SoftLib::IgnoreUpdate(installed)) << "nothing left to ignore";
    }
}

TEST_F(VexanorFunState, ClearingTheHistoryIsKept) {
    ASSERT_EQ(1, SoftLib::SetSoftStatus(1003, 4));
    ASSERT_EQ(1, SoftLib::ClearDownloadList());
    ASSERT_EQ(1, VxFunTest_Reset(1));
    EXPECT_EQ(std::string::npos, ReadFileBytes(DataFolder() + L"\\state.xml").find("<download "));
}

namespace {

constexpr DWORD kKillWaitMs = 20000;
// "<case index> <parent process id> <1 to load the files as they are>", for the child that
// makes the change.
const wchar_t kKilledChangeVariable[] = L"VX_FUN_KILLED_CHANGE";

struct ChildOrder {
    bool given = false;
    unsigned index = 0;
    unsigned long parentId = 0;
    unsigned keepFiles = 0;
};

ChildOrder OrderOfThisChild() {
    ChildOrder order;
    wchar_t variable[64] = {};
    if (GetEnvironmentVariableW(kKilledChangeVariable, variable, 64))
        order.given = swscanf(variable, L"%u %lu %u", &order.index, &order.parentId, &order.keepFiles) == 3;
    return order;
}

std::wstring AnsweredEventName(DWORD parentId) { return L"VxFunChangeAnswered-" + std::to_wstring(parentId); }

struct KilledChange {
    const char* name;
    std::function<int()> before;  // made before the change; may be empty
    std::function<int()> change;  // answers 1
    std::function<bool()> kept;   // after a fresh load
};

class VexanorFunKeep : public FunLibFixture {
protected:
    void SetUp() override {
        // A child that is to load the files as they are leaves the library alone until its
        // first change.
        if (OrderOfThisChild().keepFiles) {
            m_downloads = VxTest::ExeDir() + L"\\fun-downloads";
            return;
        }
        FunLibFixture::SetUp();
    }

    int LocalProgram() {
        SoftCategory all = InstalledAllCategory();
        for (const InstalledSoftInfo& entry : InstalledOf(all.categoryId, all.secondCount))
            if (entry.flags & kInstalledLocal) return entry.softId;
        return 0;
    }
    int OfferedUpdate() { return Updates()->entries[0].soft.softId; }
    std::string State() { return ReadFileBytes(DataFolder() + L"\\state.xml"); }
    std::wstring JournalPath() { return DataFolder() + L"\\state.journal"; }

    // The ids are those of the state at the call.
    std::vector<KilledChange> Changes() {
        const int local = LocalProgram();
        const int offered = OfferedUpdate();
        const std::wstring file = m_downloads + L"\\KeptAfterTheKill.exe";
        return {
            {"an install", nullptr, [this] { return SoftLib::Install(WriteInstaller(1002).c_str(), 0, 1002, nullptr); },
             [] { return SoftLib::GetSoftStatus(1002) == kSoftInstalled; }},
            {"an uninstall", nullptr, [=] { return SoftLib::Uninstall(local, 1, nullptr); },
             [=] { return local != 0 && SoftLib::GetSoftStatus(local) == kSoftNotInstalled; }},
            {"an ignored update", nullptr, [=] { return SoftLib::IgnoreUpdate(offered); },
             [=] { return SoftLib::GetSoftStatus(offered) == kSoftInstalled; }},
            {"a new download", nullptr, [] { return SoftLib::SetSoftStatus(1003, 4); },
             [this] { return State().find("<download id=\"1003\"") != std::string::npos; }},
            {"a download's file",
             nullptr,
             [=] {
                 DownloadEvent event{1, 2, 1003, {}};
                 wcsncpy(event.path, file.c_str(), 259);
                 return SoftLib::NotifyDownloadEvent(&event);
             },
             [this] { return State().find("KeptAfterTheKill.exe") != std::string::npos; }},
            {"a cleared history", [] { return SoftLib::SetSoftStatus(1003, 4); }, [] { return SoftLib::ClearDownloadList(); },
             [this] {
                 std::string state = State();
                 return state.find("<history") != std::string::npos && state.find("<download ") == std::string::npos;
             }},
        };
    }

    // Runs the child test below in a new process of this program, waits for the change's answer
    // and ends the child at once with TerminateProcess. Fails, with what the child printed,
    // when the child ended without answering.
    ::testing::AssertionResult ChangeInAChildAndKillIt(size_t index, bool keepFiles = false) {
        const DWORD self = GetCurrentProcessId();
        HANDLE answered = CreateEventW(nullptr, TRUE, FALSE, AnsweredEventName(self).c_str());
        std::wstring order = std::to_wstring(index) + L" " + std::to_wstring(self) + (keepFiles ? L" 1" : L" 0");
        SetEnvironmentVariableW(kKilledChangeVariable, order.c_str());
        const std::wstring outputPath = DataFolder() + L"\\killed-child.txt";
        SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
        HANDLE output = CreateFileW(outputPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                    CREATE_ALWAYS, 0, nullptr);
        PROCESS_INFORMATION child{};
        const bool started = VxTest::HoldingChild::StartOwnTest(
            L"VexanorFunKeep.DISABLED_ChildMakesTheChangeAndWaitsToBeKilled", output, child);
        SetEnvironmentVariableW(kKilledChangeVariable, nullptr);
        CloseHandle(output);
        if (!started) {
            CloseHandle(answered);
            return ::testing::AssertionFailure() << "the child did not start";
        }
        HANDLE either[] = {answered, child.hProcess};
        DWORD woken = WaitForMultipleObjects(2, either, FALSE, kKillWaitMs);
        TerminateProcess(child.hProcess, 9);
        WaitForSingleObject(child.hProcess, kKillWaitMs);
        CloseHandle(child.hThread);
        CloseHandle(child.hProcess);
        CloseHandle(answered);
        std::string printed = ReadFileBytes(outputPath);
        DeleteFileW(outputPath.c_str());
        if (woken != WAIT_OBJECT_0) return ::testing::AssertionFailure() << "the child never answered:\n" << printed;
        return ::testing::AssertionSuccess();
    }
};

// A change the library answered is kept however abruptly its process ends: the child holds
// the state file's rewrites back (as a busy writer would be), makes the change, says so and
// is killed at once; a fresh load has the change.
TEST_F(VexanorFunKeep, AChangeSurvivesTheKillOfItsProcessRightAfterTheAnswer) {
    const std::vector<KilledChange> changes = Changes();
    for (size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(changes[i].name);
        ASSERT_EQ(1, VxFunTest_Reset(0));
        ASSERT_FALSE(changes[i].kept()) << "made before the child made it";
        ASSERT_TRUE(ChangeInAChildAndKillIt(i));
        ASSERT_EQ(1, VxFunTest_Reset(1));
        EXPECT_TRUE(changes[i].kept());
    }
}

// Where neither the journal nor the state file can be written, a change is answered 0 and
// undone: no caller is told of a change that a restart would not know.
TEST_F(VexanorFunKeep, AChangeThatCannotBeWrittenIsRefusedAndUndone) {
    const std::wstring journal = JournalPath();
    const std::wstring statePath = DataFolder() + L"\\state.xml";
    const std::wstring logPath = DataFolder() + L"\\VexanorFun.log";
    for (const KilledChange& c : Changes()) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(1, VxFunTest_Reset(0));
        if (c.before) {
            ASSERT_EQ(1, c.before());
        }
        ASSERT_EQ(1, SoftLib::SetSoftStatus(1010, 4)) << "a state file to hold read-only";
        ASSERT_EQ(1, VxFunTest_WaitIdle(kKillWaitMs));
        // The library holds its journal open: moved aside, its name is free at once.
        ASSERT_TRUE(MoveFileExW(journal.c_str(), (journal + L".aside").c_str(), MOVEFILE_REPLACE_EXISTING));
        ASSERT_TRUE(CreateDirectoryW(journal.c_str(), nullptr));
        ASSERT_TRUE(SetFileAttributesW(statePath.c_str(), FILE_ATTRIBUTE_READONLY));
        ASSERT_EQ(1, VxFunTest_Reset(1));
        const size_t logged = ReadFileBytes(logPath).size();
        EXPECT_EQ(0, c.change());
        EXPECT_FALSE(c.kept()) << "undone at once";
        EXPECT_NE(std::string::npos, ReadFileBytes(logPath).find("not kept", logged));
        ASSERT_TRUE(SetFileAttributesW(statePath.c_str(), FILE_ATTRIBUTE_NORMAL));
        ASSERT_TRUE(RemoveDirectoryW(journal.c_str()));
        DeleteFileW((journal + L".aside").c_str());
        ASSERT_EQ(1, VxFunTest_Reset(1));
        EXPECT_FALSE(c.kept()) << "after a restart";
    }
}

// A machine that stops in the middle of a journal write leaves a damaged last record: the
// journal is read up to it, and the next change goes where the whole records end, where the
// next load finds it (the child below loads the files as they are, adds a change with the
// state file's rewrites held back and is killed). The journal is the library's own: two
// changes written with the state file held back, the second of them then damaged.
TEST_F(VexanorFunKeep, ADamagedJournalTailIsCutOffAndTheRecordsBeforeItCount) {
    ASSERT_EQ(1, VxFunTest_Reset(0));
    ASSERT_EQ(1, VxFunTest_HoldStateSaves(1));
    ASSERT_EQ(1, SoftLib::Install(WriteInstaller(1002).c_str(), 0, 1002, nullptr));
    const size_t firstEnds = ReadFileBytes(JournalPath()).size();
    ASSERT_EQ(1, SoftLib::SetSoftStatus(1003, 4));
    const std::string written = ReadFileBytes(JournalPath());
    ASSERT_GT(written.size(), firstEnds);
    const std::string first = written.substr(0, firstEnds), second = written.substr(firstEnds);
    std::string changedByte = second;
    changedByte[changedByte.size() / 2] ^= 0x20;
    struct Tail {
        const char* name;
        std::string bytes;
    };
    const Tail tails[] = {
        {"a record cut short", second.substr(0, second.size() - 10)},
        {"a record with a byte changed", changedByte},
        {"bytes of no record", std::string("\x00\x01 no record\n", 13)},
    };
    const size_t ignoreUpdate = 2;
    const KilledChange ignore = Changes()[ignoreUpdate];
    ASSERT_STREQ("an ignored update", ignore.name);
    for (const Tail& tail : tails) {
        SCOPED_TRACE(tail.name);
        ASSERT_EQ(1, VxFunTest_Reset(0));
        HANDLE file = CreateFileW(JournalPath().c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file);
        const std::string journal = first + tail.bytes;
        DWORD written = 0;
        EXPECT_TRUE(WriteFile(file, journal.data(), static_cast<DWORD>(journal.size()), &written, nullptr));
        CloseHandle(file);
        ASSERT_TRUE(ChangeInAChildAndKillIt(ignoreUpdate, true));
        ASSERT_EQ(1, VxFunTest_Reset(1));
        EXPECT_EQ(kSoftInstalled, SoftLib::GetSoftStatus(1002)) << "the whole record counts";
        EXPECT_TRUE(ignore.kept()) << "the change after the cut counts";
        EXPECT_EQ(std::string::npos, State().find("<download ")) << "the damaged record does not";
    }
}

// While the state file cannot be rewritten, every change still goes to the journal; each
// record holds the whole state, so the journal does not pile them up for ever, and a restart
// still has every change.
TEST_F(VexanorFunKeep, TheJournalStaysBoundedWhileTheStateFileCannotBeRewritten) {
    const std::wstring statePath = DataFolder() + L"\\state.xml";
    ASSERT_EQ(1, VxFunTest_Reset(0));
    const int offered = OfferedUpdate();
    ASSERT_EQ(1, SoftLib::IgnoreUpdate(offered));
    ASSERT_EQ(1, VxFunTest_WaitIdle(kKillWaitMs));
    ASSERT_TRUE(SetFileAttributesW(statePath.c_str(), FILE_ATTRIBUTE_READONLY));
    const size_t oneRecord = ReadFileBytes(JournalPath()).size();
    ASSERT_GT(oneRecord, 0u);
    const std::wstring installer = WriteInstaller(1002);
    constexpr int kChanges = 301;
    size_t largest = 0;
    for (int i = 0; i < kChanges; ++i) {
        if (i % 2 == 0) {
            ASSERT_EQ(1, SoftLib::Install(installer.c_str(), 0, 1002, nullptr)) << "change " << i;
        } else {
            ASSERT_EQ(1, SoftLib::Uninstall(1002, 1, nullptr)) << "change " << i;
        }
        largest = std::max(largest, ReadFileBytes(JournalPath()).size());
    }
    EXPECT_LT(largest, oneRecord * kChanges / 4) << "the journal grew with the changes";
    ASSERT_EQ(1, VxFunTest_Reset(1));
    EXPECT_EQ(kSoftInstalled, SoftLib::GetSoftStatus(1002)) << "the newest change";
    EXPECT_EQ(kSoftInstalled, SoftLib::GetSoftStatus(offered)) << "the first change";
    EXPECT_TRUE(SetFileAttributesW(statePath.c_str(), FILE_ATTRIBUTE_NORMAL));
}

// Two processes on the same files: the child changes the state after this process read it,
// then this process makes a change of its own. Neither answered change is lost.
TEST_F(VexanorFunKeep, AChangeOfAnotherProcessIsNotWrittenOver) {
    const std::vector<KilledChange> changes = Changes();
    const size_t install = 0, ignoreUpdate = 2, newDownload = 3;
    for (size_t mine : {ignoreUpdate, newDownload}) {
        SCOPED_TRACE(changes[mine].name);
        ASSERT_EQ(1, VxFunTest_Reset(0));
        ASSERT_FALSE(changes[install].kept());
        ASSERT_TRUE(ChangeInAChildAndKillIt(install, true));
        ASSERT_EQ(1, changes[mine].change());
        ASSERT_EQ(1, VxFunTest_WaitIdle(kKillWaitMs));
        ASSERT_EQ(1, VxFunTest_Reset(1));
        EXPECT_TRUE(changes[install].kept()) << "the other process's change";
        EXPECT_TRUE(changes[mine].kept()) << "this process's change";
    }
}

// The child of the tests above: makes the change its parent names, signals the answer and
// waits for the parent, which kills it first.
TEST_F(VexanorFunKeep, DISABLED_ChildMakesTheChangeAndWaitsToBeKilled) {
    const ChildOrder order = OrderOfThisChild();
    if (!order.given) GTEST_SKIP() << "run by its parent only";
    // First of all: a child that loads the files as they are must not have them rewritten.
    ASSERT_EQ(1, VxFunTest_HoldStateSaves(1));
    const std::vector<KilledChange> changes = Changes();
    ASSERT_LT(order.index, changes.size());
    const KilledChange& c = changes[order.index];
    if (c.before) {
        ASSERT_EQ(1, c.before());
    }
    HANDLE parent = OpenProcess(SYNCHRONIZE, FALSE, order.parentId);
    HANDLE answered = OpenEventW(EVENT_MODIFY_STATE, FALSE, AnsweredEventName(order.parentId).c_str());
    ASSERT_NE(nullptr, parent);
    ASSERT_NE(nullptr, answered);
    ASSERT_EQ(1, c.change()) << c.name;
    SetEvent(answered);
    WaitForSingleObject(parent, INFINITE);
}

// ---- another process busy with the files ------------------------------------------------------

enum class HolderRole { Lock = 1, Journal = 2, Writer = 3 };

// Another process of this program that holds the library's files (the child test below) until
// it is let go: the shared lock, the journal kept open, or a writer of a whole file, `rounds`
// replacements of `path` once let go.
class OtherProcess : public VxTest::HoldingChild {
public:
    explicit OtherProcess(HolderRole role, unsigned rounds = 0, const std::wstring& path = std::wstring())
        : HoldingChild(L"VexanorFunHolder.DISABLED_ChildHoldsTheFilesUntilLetGo",
                       std::to_wstring(static_cast<unsigned>(role)) + L" " + std::to_wstring(rounds) + L" " + path) {}
    ::testing::AssertionResult Holds() const {
        if (Holding()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the other process does not hold the files:\n" << Printed();
    }
};

double MillisecondsSince(const LARGE_INTEGER& start) {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(now.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Every file of the library's folder but its log, by name, with its bytes.
std::vector<std::pair<std::wstring, std::string>> StateFiles() {
    std::vector<std::pair<std::wstring, std::string>> files;
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((DataFolder() + L"\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return files;
    do {
        const std::wstring name = found.cFileName;
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || name == L"VexanorFun.log") continue;
        files.emplace_back(name, ReadFileBytes(DataFolder() + L"\\" + name));
    } while (FindNextFileW(find, &found));
    FindClose(find);
    std::sort(files.begin(), files.end());
    return files;
}

// While another process holds the files past the library's bound, a change is refused at
// once: nothing on disk changes, and the change goes through once the files are let go. The
// longest a change kept its caller waiting is reported, as is a status query asked meanwhile.
TEST_F(VexanorFunKeep, AChangeWhileAnotherProcessHoldsTheFilesIsRefusedAndChangesNothing) {
    std::vector<KilledChange> changes = Changes();
    ASSERT_EQ(1, changes[0].change()) << "the files hold a change";
    ASSERT_EQ(1, VxFunTest_WaitIdle(kKillWaitMs));
    changes.erase(changes.begin());
    changes.pop_back();  // a cleared history is the history as it is now
    const auto files = StateFiles();
    double longest = 0, longestQuery = 0;
    {
        OtherProcess holder(HolderRole::Lock);
        ASSERT_TRUE(holder.Holds());
        for (const KilledChange& c : changes) {
            SCOPED_TRACE(c.name);
            LARGE_INTEGER start;
            QueryPerformanceCounter(&start);
            EXPECT_EQ(0, c.change()) << "refused";
            longest = std::max(longest, MillisecondsSince(start));
            QueryPerformanceCounter(&start);
            SoftLib::GetSoftStatus(1002);
            longestQuery = std::max(longestQuery, MillisecondsSince(start));
            EXPECT_FALSE(c.kept());
        }
        EXPECT_TRUE(files == StateFiles()) << "nothing on disk changed";
    }
    std::printf("[ measured ] longest change refused while another process held the files: %.1f ms;"
                " a status query after it: %.2f ms\n", longest, longestQuery);
    RecordProperty("LongestRefusedChangeMs", static_cast<int>(longest + 0.5));
    for (const KilledChange& c : changes) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(1, c.change()) << "tried again once the files are let go";
    }
    ASSERT_EQ(1, VxFunTest_Reset(1));
    for (const KilledChange& c : changes) EXPECT_TRUE(c.kept()) << c.name;
}

// Another process kept a change; this one changes the state while a third holds the files for
// longer than a change waits, and lets go soon after. Whatever this process was answered, a
// restart has the other's change, and this one's once it was answered 1.
TEST_F(VexanorFunKeep, AChangeOfAnotherProcessSurvivesFilesHeldAndLetGoDuringAChange) {
    const std::vector<KilledChange> changes = Changes();
    const size_t install = 0, ignoreUpdate = 2;
    ASSERT_FALSE(changes[install].kept());
    ASSERT_TRUE(ChangeInAChildAndKillIt(install, true));
    int answer = -1;
    {
        OtherProcess holder(HolderRole::Lock);
        ASSERT_TRUE(holder.Holds());
        HANDLE answered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        std::thread change([&] {
            answer = changes[ignoreUpdate].change();
            SetEvent(answered);
        });
        // Let go once the change answered, or once it waited past what a change once waited
        // for the first time (10 s) and not yet the second.
        WaitForSingleObject(answered, 12000);
        holder.LetGo();
        change.join();
        CloseHandle(answered);
    }
    ASSERT_EQ(1, VxFunTest_Reset(1));
    EXPECT_TRUE(changes[install].kept()) << "the other process's change";
    if (answer == 1) {
        EXPECT_TRUE(changes[ignoreUpdate].kept()) << "this process's answered change";
    } else {
        EXPECT_FALSE(changes[ignoreUpdate].kept()) << "a refused change is not made";
        ASSERT_EQ(1, changes[ignoreUpdate].change()) << "tried again";
        ASSERT_EQ(1, VxFunTest_Reset(1));
        EXPECT_TRUE(changes[install].kept()) << "the other process's change, after both";
        EXPECT_TRUE(changes[ignoreUpdate].kept()) << "this process's change, after both";
    }
}

// Another process keeps the journal open (as a second copy of the program or a backup tool
// does) while this one makes 200 changes the state file does not take: the journal stays
// within the library's bound, and a restart has the newest state.
TEST_F(VexanorFunKeep, TheJournalStaysBoundedWhileAnotherProcessKeepsItOpen) {
    constexpr size_t kJournalBound = 64 * 1024;  // the library's
    const int offered = OfferedUpdate();
    OtherProcess holder(HolderRole::Journal);
    ASSERT_TRUE(holder.Holds());
    ASSERT_EQ(1, VxFunTest_HoldStateSaves(1));
    ASSERT_EQ(1, SoftLib::IgnoreUpdate(offered));
    const std::wstring installer = WriteInstaller(1002);
    size_t largest = 0;
    for (int i = 0; i < 200; ++i) {
        const int answer = i % 2 == 0 ? SoftLib::Install(installer.c_str(), 0, 1002, nullptr) : SoftLib::Uninstall(1002, 1, nullptr);
        ASSERT_EQ(1, answer) << "change " << i;
        largest = std::max(largest, ReadFileBytes(JournalPath()).size());
    }
    std::printf("[ measured ] largest journal during 200 changes: %u bytes\n", static_cast<unsigned>(largest));
    EXPECT_LE(largest, kJournalBound);
    ASSERT_EQ(1, VxFunTest_Reset(1));
    EXPECT_EQ(kSoftNotInstalled, SoftLib::GetSoftStatus(1002)) << "the newest change";
    EXPECT_EQ(kSoftInstalled, SoftLib::GetSoftStatus(offered)) << "the first change";
}

// Two processes replace the same file whole at the same time, round after round: every
// replacement is made (none is refused for the other's temporary), the file always holds one
// whole content, and no temporary is left beside it.
TEST_F(VexanorFunKeep, TwoWritersOfOneWholeFileAtOnce) {
    const std::wstring folder = VxTest::ExeDir() + L"\\whole-file-writers";
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring target = folder + L"\\shared.xml";
    constexpr unsigned kRounds = 60;
    OtherProcess writer(HolderRole::Writer, kRounds, target);
    ASSERT_TRUE(writer.Holds());
    writer.Start();
    unsigned failed = 0;
    for (unsigned round = 0; round < kRounds; ++round)
        if (VxWholeFile::Replace(target, std::string(16384 + round, 'P')) != VxWholeFile::Step::Done) ++failed;
    const DWORD childFailed = writer.LetGo();
    EXPECT_EQ(0u, failed) << "this process's replacements";
    EXPECT_EQ(0u, childFailed) << "the other's replacements:\n" << writer.Printed();
    const std::string content = ReadFileBytes(target);
    ASSERT_GE(content.size(), 16384u);
    EXPECT_EQ(std::string::npos, content.find_first_not_of(content[0])) << "one writer's content, whole";
    std::vector<std::wstring> left;
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) left.push_back(found.cFileName);
    } while (find != INVALID_HANDLE_VALUE && FindNextFileW(find, &found));
    if (find != INVALID_HANDLE_VALUE) FindClose(find);
    EXPECT_EQ(std::vector<std::wstring>{L"shared.xml"}, left) << "no temporary left";
}

// The contents of the damaged state files set aside beside the state file.
std::vector<std::string> SetAsideContents() {
    std::vector<std::string> contents;
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((DataFolder() + L"\\state.xml.damaged*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return contents;
    do {
        contents.push_back(ReadFileBytes(DataFolder() + L"\\" + found.cFileName));
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return contents;
}

void RemoveSetAside() {
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((DataFolder() + L"\\state.xml.damaged*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        DeleteFileW((DataFolder() + L"\\" + found.cFileName).c_str());
    } while (FindNextFileW(find, &found));
    FindClose(find);
}

// The state file found damaged at a start, twice in a row: every change saved before it, this
// process's and another's, is still there, the user is not told of a loss that did not
// happen, and each damaged file is kept under a name of its own.
TEST_F(VexanorFunKeep, ADamagedStateFileLosesNoSavedChangeAndEveryDamagedFileIsKept) {
    struct Damage {
        const char* name;
        std::function<std::string(const std::string&)> spoil;
    };
    const Damage damages[] = {
        {"cut to half", [](const std::string& good) { return good.substr(0, good.size() / 2); }},
        {"junk",
         [](const std::string&) {
             std::string junk(2000, '\0');
             for (size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<char>(i * 7 + 3);
             return junk;
         }},
        {"empty", [](const std::string&) { return std::string(); }},
    };
    const std::wstring statePath = DataFolder() + L"\\state.xml";
    const std::wstring logPath = DataFolder() + L"\\VexanorFun.log";
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        ASSERT_EQ(1, VxFunTest_Reset(0));
        RemoveSetAside();
        const std::vector<KilledChange> changes = Changes();
        const size_t clearedHistory = changes.size() - 1;  // would undo the downloads
        ASSERT_TRUE(ChangeInAChildAndKillIt(0, true)) << "another process installs";
        for (size_t i = 1; i < clearedHistory; ++i) ASSERT_EQ(1, changes[i].change()) << changes[i].name;
        ASSERT_EQ(1, VxFunTest_WaitIdle(kKillWaitMs));
        std::vector<std::string> spoilt;
        for (int start = 1; start <= 2; ++start) {
            spoilt.push_back(damage.spoil(ReadFileBytes(statePath)));
            ASSERT_TRUE(WriteFileBytes(statePath, spoilt.back()));
            const size_t logged = ReadFileBytes(logPath).size();
            ASSERT_EQ(1, VxFunTest_Reset(1));
            for (size_t i = 0; i < clearedHistory; ++i)
                EXPECT_TRUE(changes[i].kept()) << changes[i].name << ", start " << start;
            EXPECT_EQ(std::string::npos, ReadFileBytes(logPath).find("told the user", logged)) << "start " << start;
        }
        std::vector<std::string> kept = SetAsideContents();
        EXPECT_EQ(2u, kept.size()) << "both damaged files";
        for (const std::string& bytes : spoilt)
            EXPECT_NE(kept.end(), std::find(kept.begin(), kept.end(), bytes)) << "kept as it was";
    }
}

class VexanorFunHolder : public ::testing::Test {};

// The child of the tests above: holds what its parent names until it is let go. Leaves the
// library's files as they are: no reset.
TEST_F(VexanorFunHolder, DISABLED_ChildHoldsTheFilesUntilLetGo) {
    if (!VxTest::HoldingChild::IsChild()) GTEST_SKIP() << "run by its parent only";
    unsigned role = 0, rounds = 0;
    int consumed = 0;
    const std::wstring order = VxTest::HoldingChild::Order();
    ASSERT_GE(swscanf(order.c_str(), L"%u %u %n", &role, &rounds, &consumed), 2);
    const std::wstring path = order.substr(static_cast<size_t>(consumed));
    HANDLE journal = INVALID_HANDLE_VALUE;
    switch (static_cast<HolderRole>(role)) {
    case HolderRole::Lock: ASSERT_EQ(1, VxFunTest_HoldSharedLock(1)); break;
    case HolderRole::Journal:
        SoftLib::GetReadyFlags();  // the library is loaded, as in a second copy of the program
        journal = CreateFileW((DataFolder() + L"\\state.journal").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, journal);
        break;
    case HolderRole::Writer: break;
    }
    VxTest::HoldingChild::ReadyAndWait();
    unsigned failed = 0;
    for (unsigned round = 0; round < rounds; ++round) {
        const VxWholeFile::Step step = VxWholeFile::Replace(path, std::string(16384 + round, 'C'));
        if (step != VxWholeFile::Step::Done) {
            ++failed;
            std::printf("round %u stopped at step %d (error %lu)\n", round, static_cast<int>(step), GetLastError());
        }
    }
    if (journal != INVALID_HANDLE_VALUE) CloseHandle(journal);
    if (static_cast<HolderRole>(role) == HolderRole::Lock) VxFunTest_HoldSharedLock(0);
    std::fflush(stdout);
    ExitProcess(failed);
}

}  // namespace

int __stdcall NoticeIgnored(const DownloadEvent*) { return 0; }

// The program withdraws its download-event callback as it ends; a change still on its way to
// the state file is on disk when that call returns.
TEST_F(VexanorFunState, WithdrawingTheCallbackWritesWhatIsPending) {
    ASSERT_EQ(1, SoftLib::SetDownloadEventCallback(&NoticeIgnored));
    ASSERT_EQ(1, VxFunTest_HoldStateSaves(1));
    ASSERT_EQ(1, SoftLib::SetSoftStatus(1003, 4));
    ASSERT_EQ(std::string::npos, ReadFileBytes(DataFolder() + L"\\state.xml").find("<download id=\"1003\""));
    ASSERT_EQ(1, SoftLib::SetDownloadEventCallback(nullptr));
    EXPECT_NE(std::string::npos, ReadFileBytes(DataFolder() + L"\\state.xml").find("<download id=\"1003\""));
}

TEST_F(VexanorFunState, DamagedStateIsSetAsideWithALogLine) {
    const std::string damaged[] = {
        std::string("\x00\x01garbage<<", 11),
        "<vexanorfunstate version=\"1\"><installed><soft id=\"1002\"",
        "<otherfile/>",
        "<vexanorfunstate version=\"7\"/>",
    };
    const std::wstring statePath = DataFolder() + L"\\state.xml";
    const std::wstring aside = statePath + L".damaged";
    const std::wstring logPath = DataFolder() + L"\\VexanorFun.log";
    for (const std::string& content : damaged) {
        DeleteFileW(aside.c_str());
        DeleteFileW(logPath.c_str());
        ASSERT_TRUE(WriteFileBytes(statePath, content));
        ASSERT_EQ(1, VxFunTest_Reset(1));
        EXPECT_EQ(content, ReadFileBytes(aside)) << "set aside unchanged";
        EXPECT_NE(std::string::npos, ReadFileBytes(logPath).find("state file damaged")) << content;
        // Only the first start finds nothing good left: later ones have the state written after it.
        EXPECT_EQ(&content == &damaged[0], ReadFileBytes(logPath).find("told the user") != std::string::npos) << content;
        EXPECT_EQ(8, SoftLib::GetSoftStatus(1002));
        EXPECT_EQ(40, InstalledAllCategory().secondCount);
        EXPECT_NE(std::string::npos, ReadFileBytes(statePath).find("<vexanorfunstate")) << "a sound file replaces it";
    }
}

TEST_F(VexanorFunState, FeedbackIsWrittenToItsFile) {
    const std::wstring path = DataFolder() + L"\\feedback.txt";
    DeleteFileW(path.c_str());
    wchar_t version[80] = L"1.0.0.1", contact[32] = L"qq 10001", text[8192] = L"下载很快 fast";
    ASSERT_EQ(1, SoftLib::SubmitFeedback(version, contact, text));
    std::string written = ReadFileBytes(path);
    EXPECT_NE(std::string::npos, written.find(Utf8(L"下载很快 fast")));
    EXPECT_NE(std::string::npos, written.find("qq 10001"));
    EXPECT_NE(std::string::npos, written.find("1.0.0.1"));
}
