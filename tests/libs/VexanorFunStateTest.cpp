// The state file of Vexanor_Fun.dll: installs, uninstalls, ignored updates and the download
// history survive a restart; a damaged file is set aside with a log line and the library
// starts again from the catalogue.
#include "VexanorFunFixture.h"

#include <functional>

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

// The state file is written behind the callers; a change the process makes just before it
// ends is on disk all the same. The saves are held, so each change is still pending when the
// child process calls ExitProcess.
TEST_F(VexanorFunState, AChangeMadeJustBeforeTheProcessEndsIsKept) {
    struct Case {
        const char* name;
        std::function<int()> change;
        const char* expected;  // in the state file after the end
    };
    const Case cases[] = {
        {"a new download", [] { return SoftLib::SetSoftStatus(1003, 4); }, "<download id=\"1003\""},
        {"an install", [this] { return SoftLib::Install(WriteInstaller(1002).c_str(), 0, 1002, nullptr); },
         "<soft id=\"1002\""},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(1, VxFunTest_Reset(0));
        ASSERT_EQ(std::string::npos, ReadFileBytes(DataFolder() + L"\\state.xml").find(c.expected)) << c.name;
        EXPECT_EXIT(
            {
                VxFunTest_HoldStateSaves(1);
                ExitProcess(c.change() == 1 ? 7 : 8);
            },
            ::testing::ExitedWithCode(7), "")
            << c.name;
        EXPECT_NE(std::string::npos, ReadFileBytes(DataFolder() + L"\\state.xml").find(c.expected)) << c.name;
    }
}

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
