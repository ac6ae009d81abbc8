// The engine layer: loading, the save folder, and the monitor's clearing of finished tasks.
#include "DownloadTestKit.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "ForeignLeftovers.h"
#include "ScratchFolder.h"

using namespace DownTest;

namespace {

std::wstring ProgramFolder() { return VxTest::ExeDir(); }

class DownEngineTest : public DownloadFixture {};

TEST_F(DownEngineTest, SecondInitAnswersZero) { EXPECT_EQ(0, m_manager->Init()); }

TEST(DownEngineBare, UninitWithoutInitAndSavePathBeforeInit) {
    CDownManager manager;
    EXPECT_FALSE(manager.Uninit());
    manager.SetSavePath(L"C:\\elsewhere");
    EXPECT_EQ(L"", manager.GetSavePath()) << "no folder before the engine";
    ASSERT_NE(0, manager.Init());
    EXPECT_EQ(ProgramFolder(), manager.GetSavePath());
    manager.SetSavePath(L"C:\\elsewhere");
    EXPECT_EQ(L"C:\\elsewhere", manager.GetSavePath());
    manager.SetSavePath(L"");
    EXPECT_EQ(ProgramFolder(), manager.GetSavePath());
    manager.SetSavePath("C:\\oem");
    EXPECT_EQ(L"C:\\oem", manager.GetSavePath());
    EXPECT_TRUE(manager.Uninit());
    EXPECT_FALSE(manager.Uninit());
}

TEST(DownEngineBare, MissingEngineLeavesEveryOperationAtZero) {
    CDownManager manager;
    EXPECT_EQ(0, manager.InitFrom(ProgramFolder() + L"\\nowhere\\xldl.dll"));
    EXPECT_FALSE(manager.HasEngine());
    EXPECT_EQ(0, manager.CreateTask(L"http://127.0.0.1:1/a.exe", L"a.exe", nullptr));
    XlTaskInfo info{};
    EXPECT_FALSE(manager.QueryTaskInfoEx(1, &info));
    EXPECT_EQ(0, manager.StopTask(1));
    EXPECT_EQ(0, manager.StartTask(1));
    EXPECT_EQ(0, manager.StartDownloadById(1001, 1));
    EXPECT_EQ(0, manager.GetSoftState(123456));
    EXPECT_FALSE(manager.Uninit());
}

TEST(DownEngineBare, MissingCompanionFailsInitAndKeepsTheProgramFolder) {
    VxTest::ScratchFolder scratch;
    std::wstring copy = scratch.Path() + L"\\xldl.dll";
    ASSERT_TRUE(CopyFileW((ProgramFolder() + L"\\xldl.dll").c_str(), copy.c_str(), FALSE));
    CDownManager manager;
    EXPECT_EQ(0, manager.InitFrom(copy));
    EXPECT_TRUE(manager.HasEngine()) << "the engine stays loaded";
    EXPECT_EQ(ProgramFolder(), manager.GetSavePath());
    EXPECT_TRUE(manager.Uninit());
}

// A failed task is the user's download still: kept with its part, so that it can be resumed.
TEST_F(DownEngineTest, MonitorForgetsACompleteTaskAndKeepsAFailedOneWithItsPart) {
    std::wstring good = L"monitor-good.exe", bad = L"monitor-bad.exe";
    XlTaskHandle done = m_manager->CreateTask((m_server.RootUrlW() + L"download/" + good).c_str(), good.c_str(), nullptr);
    XlTaskHandle failed =
        m_manager->CreateTask((m_server.RootUrlW() + L"download/dropped/" + bad).c_str(), bad.c_str(), nullptr);
    ASSERT_NE(0, done);
    ASSERT_NE(0, failed);
    ASSERT_TRUE(VxTest::PumpUntil([&] { return m_manager->CountEngineTasks() == 1 && StateOf(failed) == XL_STATE_FAILED; },
                                  kWaitMs));
    EXPECT_EQ(XL_STATE_COMPLETE, StateOf(done)) << "a complete task stays in the engine";
    EXPECT_EQ(Expected(good), ReadBytes(m_folder + L"\\" + good));
    EXPECT_TRUE(FileExists(m_folder + L"\\" + bad + XLDL_TEMP_SUFFIX)) << "the failed task's part is kept";
}

// Leftovers the engine wrote in a run that ended without it go, a record whose part is gone
// included; the part of a task of this run, the finished files, names that only look alike
// and files of another program with the same suffixes stay, and only what went is answered.
TEST_F(DownEngineTest, OnlyTheEnginesOwnLeftoversGoAndAPartOfThisRunStays) {
    std::wstring running = L"running.exe";
    XlTaskHandle task = m_manager->CreateTask((m_server.RootUrlW() + L"download/held/" + running).c_str(),
                                              running.c_str(), m_folder.c_str());
    ASSERT_NE(0, task);
    ASSERT_TRUE(VxTest::PumpUntil([&] { return m_server.HeldNow() == 1; }, kWaitMs));
    // The record the engine wrote for this part: what a run killed at this point leaves.
    const std::string ownRecord = ReadBytes(m_folder + L"\\" + running + XLDL_RECORD_SUFFIX);
    ASSERT_FALSE(ownRecord.empty());
    std::vector<VxTest::FolderFile> files = {{L"killed.exe" XLDL_TEMP_SUFFIX, "part", true},
                                             {L"killed.exe" XLDL_RECORD_SUFFIX, ownRecord, true},
                                             {L"中文安装包.exe" XLDL_TEMP_SUFFIX, "part", true},
                                             {L"中文安装包.exe" XLDL_RECORD_SUFFIX, ownRecord, true},
                                             {L"finished.exe", "MZ", false},
                                             {L"lookalike.exe" XLDL_TEMP_SUFFIX L"x", "part", false}};
    for (VxTest::FolderFile& file : VxTest::ForeignLeftovers(ownRecord)) files.push_back(file);
    for (const VxTest::FolderFile& file : files) ASSERT_TRUE(WriteBytes(m_folder + L"\\" + file.name, file.bytes));
    std::vector<std::wstring> removed = m_manager->DeleteLeftoverParts(m_folder + L"\\");
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, (std::vector<std::wstring>{L"killed.exe", L"partless.exe", L"中文安装包.exe"}));
    for (const VxTest::FolderFile& file : files)
        EXPECT_EQ(FileExists(m_folder + L"\\" + file.name), !file.engines) << ::testing::PrintToString(file.name);
    for (const wchar_t* suffix : {XLDL_TEMP_SUFFIX, XLDL_RECORD_SUFFIX})
        EXPECT_TRUE(FileExists(m_folder + L"\\" + running + suffix)) << "the running task's files stay";
    m_server.ReleaseHeld();
}

TEST(DownEngineBare, LeftoverPartsNeedTheEngine) {
    VxTest::ScratchFolder folder;
    ASSERT_TRUE(WriteBytes(folder / (L"killed.exe" XLDL_TEMP_SUFFIX), "part"));
    CDownManager manager;
    EXPECT_TRUE(manager.DeleteLeftoverParts(folder.Path()).empty());
    EXPECT_TRUE(FileExists(folder / (L"killed.exe" XLDL_TEMP_SUFFIX)));
}

// The engine layer locks the program's one engine mutex, the static built before the download
// manager, not a lock of its own that could be gone when the manager's destructor runs: while
// the monitor reports a task under the lock, no other thread can take that static.
std::atomic<int> g_takenDuringNotice{-1};
DWORD WINAPI TryTheEngineMutex(void*) {
    const bool taken = EngineMutex.tryLock();
    if (taken) EngineMutex.unlock();
    g_takenDuringNotice = taken ? 1 : 0;
    return 0;
}
void ProbeFromAnotherThread(XlTaskHandle*, int) {
    HANDLE thread = CreateThread(nullptr, 0, &TryTheEngineMutex, nullptr, 0, nullptr);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
}

TEST_F(DownEngineTest, TheMonitorHoldsTheProgramsEngineMutex) {
    g_takenDuringNotice = -1;
    m_manager->SetTaskNotify(&ProbeFromAnotherThread);
    std::wstring name = L"locked.exe";
    ASSERT_NE(0, m_manager->CreateTask((m_server.RootUrlW() + L"download/" + name).c_str(), name.c_str(), nullptr));
    ASSERT_TRUE(VxTest::PumpUntil([] { return g_takenDuringNotice != -1; }, kWaitMs));
    EXPECT_EQ(g_takenDuringNotice, 0);
    m_manager->SetTaskNotify(nullptr);
}

TEST_F(DownEngineTest, FolderWithoutSeparatorStillClearsTheOldFile) {
    std::wstring name = L"stale.exe";
    ASSERT_TRUE(WriteBytes(m_folder + L"\\" + name, "stale"));
    XlTaskHandle task =
        m_manager->CreateTask((m_server.RootUrlW() + L"download/held/" + name).c_str(), name.c_str(), m_folder.c_str());
    ASSERT_NE(0, task);
    EXPECT_FALSE(FileExists(m_folder + L"\\" + name));
}

// A text cut to its field, or a path the engine could not keep a part and record at, would
// name another file: the task is refused before the old file of that name is deleted, and
// nothing is made. The longest path that fits still downloads.
TEST_F(DownEngineTest, CreateTaskRefusesPathsThatDoNotFitAndTouchesNothing) {
    const std::wstring name = L"a.exe", longest = name + XLDL_RECORD_SUFFIX;
    const std::wstring base = m_folder + L"\\";
    auto folderOf = [&](size_t pathLength) {  // a folder below m_folder whose record path has that length
        return base + std::wstring(pathLength - base.size() - 1 - longest.size(), L'd');
    };
    // A folder of 270 characters: cut to 259, it names this sibling.
    const std::wstring tooLong = base + std::wstring(270 - base.size(), L'c'), cutTo = tooLong.substr(0, MAX_PATH - 1);
    ASSERT_TRUE(CreateDirectoryW(cutTo.c_str(), nullptr));
    ASSERT_TRUE(WriteBytes(cutTo + L"\\" + name, "the user's file"));
    const std::wstring overByOne = folderOf(MAX_PATH), fitting = folderOf(MAX_PATH - 1);
    ASSERT_TRUE(CreateDirectoryW(overByOne.c_str(), nullptr));
    ASSERT_TRUE(WriteBytes(overByOne + L"\\" + name, "the user's file"));
    const std::wstring url = m_server.RootUrlW() + L"download/" + name;
    EXPECT_EQ(0, m_manager->CreateTask(url.c_str(), name.c_str(), tooLong.c_str()));
    EXPECT_EQ(0, m_manager->CreateTask(url.c_str(), name.c_str(), overByOne.c_str()));
    EXPECT_EQ("the user's file", ReadBytes(overByOne + L"\\" + name));
    EXPECT_EQ(0, m_manager->CreateTask(url.c_str(), (std::wstring(300, L'n') + L".exe").c_str(), m_folder.c_str()));
    EXPECT_EQ(0u, m_manager->CountEngineTasks());

    XlTaskHandle task = m_manager->CreateTask(url.c_str(), name.c_str(), fitting.c_str());
    ASSERT_NE(0, task);
    ASSERT_TRUE(VxTest::PumpUntil([&] { return StateOf(task) == XL_STATE_COMPLETE; }, kWaitMs));
    EXPECT_EQ(Expected(name), ReadBytes(fitting + L"\\" + name));
    EXPECT_EQ("the user's file", ReadBytes(cutTo + L"\\" + name));

    // A save folder too long for its buffer is not taken cut: the one before stays.
    m_manager->SetSavePath(tooLong.c_str());
    EXPECT_EQ(m_folder, m_manager->GetSavePath());
}

// The failures the monitor reported, task by task.
std::vector<XlTaskHandle> g_failedNotices;
void NoteFailedTask(XlTaskHandle* task, int state) {
    if (state == XL_STATE_FAILED) g_failedNotices.push_back(*task);
}

TEST_F(DownEngineTest, AnUnansweredQueryInheritsNothingFromTheTaskBefore) {
    // The silent task sits between two failing ones in the table, so a status block left over
    // from either would have the monitor take it for failed.
    std::wstring names[] = {L"failing-1.exe", L"silent.exe", L"failing-2.exe"};
    XlTaskHandle tasks[3] = {};
    for (int i = 0; i < 3; ++i) {
        tasks[i] = m_manager->CreateTask((m_server.RootUrlW() + L"download/held/" + names[i]).c_str(),
                                         names[i].c_str(), nullptr);
        ASSERT_NE(0, tasks[i]);
    }
    g_failedNotices.clear();
    m_manager->SetTaskNotify(&NoteFailedTask);
    ASSERT_EQ(1, SetQueryAnswered(tasks[1], 0));
    ASSERT_EQ(1, SetTaskState(tasks[0], XL_STATE_FAILED, 0.0f));
    ASSERT_EQ(1, SetTaskState(tasks[2], XL_STATE_FAILED, 0.0f));
    ASSERT_TRUE(VxTest::PumpUntil([&] {
        Poco::Mutex::ScopedLock lock(EngineMutex);
        return g_failedNotices.size() >= 2;
    }, kWaitMs));
    m_manager->SetTaskNotify(nullptr);
    std::vector<XlTaskHandle> noticed = g_failedNotices;
    std::sort(noticed.begin(), noticed.end());
    std::vector<XlTaskHandle> failing{tasks[0], tasks[2]};
    std::sort(failing.begin(), failing.end());
    EXPECT_EQ(noticed, failing) << "the unanswered task was not taken for failed";
    EXPECT_EQ(3u, m_manager->CountEngineTasks()) << "failed tasks are kept with their parts";
    ASSERT_EQ(1, SetQueryAnswered(tasks[1], 1));
    EXPECT_NE(XL_STATE_NONE, StateOf(tasks[1]));
    EXPECT_EQ(XL_STATE_FAILED, StateOf(tasks[0]));
}

TEST_F(DownEngineTest, ARefusedStartIsAFailureAndLeavesNoTask) {
    std::wstring name = L"refused.exe";
    ASSERT_EQ(1, RefuseStarts(1));
    XlTaskHandle task = m_manager->CreateTask((m_server.RootUrlW() + L"download/" + name).c_str(), name.c_str(), nullptr);
    RefuseStarts(0);
    EXPECT_EQ(0, task);
    EXPECT_EQ(0u, m_manager->CountEngineTasks()) << "the deleted task leaves the table with it";
    EXPECT_FALSE(FileExists(m_folder + L"\\" + name));
}

}  // namespace
