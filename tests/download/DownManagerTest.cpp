// The download manager's answers and its hand-over to the function library, over the real
// engine stand-in and the loopback server.
#include "DownloadTestKit.h"

#include <random>
#include <vector>

using namespace DownTest;

namespace {

// Drives a download manager against the loopback server and checks what it answers, records, hands
// to the function library and leaves on disk. Tests reach a situation either by a real transfer,
// often one the server holds part-way until ReleaseHeld, or by forcing an engine state with
// SetTaskState or a library status with VxFunTest_ForceSoftStatus. GetSoftState is more than a
// read: answering can settle a record or drop it, so the number and order of the calls matter. The
// library works on its own thread, so tests wait for VxFunTest_WaitIdle before they count installs
// in its journal.
class DownManagerTest : public DownloadFixture {
protected:
    // Uses EXPECT because a fatal ASSERT cannot stand in a function that returns a value. After a
    // failed start the caller goes on with task 0.
    XlTaskHandle StartHeld(int id) {
        XlTaskHandle task = m_manager->StartDownload(HeldInfo(id).get(), 1);
        EXPECT_NE(0, task);
        return task;
    }
    bool WaitSoftState(int id, int state) {
        return VxTest::PumpUntil([&] { return m_manager->GetSoftState(id) == state; }, kWaitMs);
    }
};

// With no record the library status alone decides. 6 passes through unchanged, while 5 becomes 0.
// The count at the end shows that asking creates no record.
TEST_F(DownManagerTest, AnswersWithoutRecordFromTheLibraryStatus) {
    int id = IdWithUrl(L"throttled", false);
    // 5 without a record has no installer to vouch for it.
    struct Case { int status; int answer; } cases[] = {
        {kSoftNotInstalled, 0}, {kSoftInstalled, 1}, {kSoftNewerVersion, 2}, {6, 6}, {0, 0}, {5, 0}};
    for (const Case& c : cases) {
        VxFunTest_ForceSoftStatus(id, c.status);
        EXPECT_EQ(c.answer, m_manager->GetSoftState(id)) << "status " << c.status;
    }
    EXPECT_EQ(0, m_manager->GetSoftState(987654)) << "unknown software";
    EXPECT_EQ(0, m_manager->CountTasks(0));
}

// The same "not installed" status that answers 0 without a record settles as sub-state 5 here,
// because the installer is on disk. The other statuses become the sub-state and the answer alike.
TEST_F(DownManagerTest, ATakenOverInstallerSettlesFromTheLibraryStatus) {
    int id = IdWithUrl(L"throttled", false);
    ASSERT_TRUE(WriteBytes(PathOf(id), "MZ"));
    struct Case { int status; int subState; } cases[] = {
        {kSoftInstalled, 1}, {kSoftNewerVersion, 2}, {kSoftNotInstalled, 5}, {6, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "status " << c.status);
        // A notice for software that already has a record changes nothing, so each row has to
        // start without one.
        m_manager->RemoveAllTaskRecords();
        VxFunTest_ForceSoftStatus(id, c.status);
        DownloadEvent event{1, 2, id, {}};
        wcsncpy(event.path, PathOf(id).c_str(), 259);
        ASSERT_TRUE(m_manager->RegisterDownloadedFile(&event));
        DownTaskRecord record;
        ASSERT_TRUE(m_manager->GetTaskRecord(id, &record));
        EXPECT_EQ(2, record.nState);
        EXPECT_EQ(c.subState, record.nSubState);
        EXPECT_EQ(0, record.bActive);
        EXPECT_EQ(c.subState, m_manager->GetSoftState(id));
    }
}

// (record state, engine state or library status, installer present) -> answer, record after.
TEST_F(DownManagerTest, StateTable) {
    // The three ways to a record: Engine leaves it at state 0 with a live task, Handed moves it to
    // 1 through MarkInstalling, and Settled files a finished installer straight at 2.
    enum Setup { Engine, Handed, Settled };
    struct Case {
        Setup setup;
        int value;  // engine state for Engine, library status kind for Handed, sub-state for Settled
        bool filePresent;
        int answer;
        // Two rows lose the record: a complete task and a settled sub-state 5, each with its
        // installer gone. They still answer 5 that once. Sub-state 1 keeps its record without the
        // file, since being installed does not depend on the installer.
        bool recordAfter;
        int stateAfter;
    } cases[] = {
        {Engine, XL_STATE_PAUSED, false, 4, true, 0},   {Engine, XL_STATE_STOPPING, false, 4, true, 0},
        {Engine, XL_STATE_STARTING, false, 3, true, 0}, {Engine, XL_STATE_DOWNLOADING, false, 3, true, 0},
        {Engine, XL_STATE_FAILED, false, SoftFailed, true, 0},  {Engine, XL_STATE_COMPLETE, true, 5, true, 0},
        {Engine, XL_STATE_COMPLETE, false, 5, false, 0}, {Handed, kSoftNotInstalled, true, 5, true, 1},
        {Handed, kSoftInstalled, true, 1, true, 2},     {Handed, kSoftNewerVersion, true, 2, true, 2},
        {Handed, 6, true, 6, true, 2},
        {Settled, 5, true, 5, true, 2},                 {Settled, 5, false, 5, false, 0},
        {Settled, 1, false, 1, true, 2},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "row " << row++);
        int id = IdWithUrl(L"throttled", false);
        ASSERT_NE(0, id);
        VxFunTest_ForceSoftStatus(id, c.setup == Handed ? c.value : -1);
        m_manager->RemoveAllTaskRecords();
        // All rows use the same software and so the same path; an installer left by the row before
        // would change the result.
        DeleteFileW(PathOf(id).c_str());
        if (c.setup == Engine || c.setup == Handed) {
            XlTaskHandle task = StartHeld(id);
            if (c.setup == Engine) { ASSERT_EQ(1, SetTaskState(task, c.value, 0.5f)); }
            if (c.setup == Handed) {
                // Paused would answer 4 if the engine were still asked, as the first row shows.
                // The answers 5, 1, 2 and 6 expected of the Handed rows therefore prove that the
                // library status decides.
                ASSERT_EQ(1, SetTaskState(task, XL_STATE_PAUSED, 0.5f));
                m_manager->MarkInstalling(id);
            }
        } else {
            ASSERT_TRUE(WriteBytes(PathOf(id), Expected(NameOf(id))));
            DownloadEvent event{1, 2, id, {}};
            wcsncpy(event.path, PathOf(id).c_str(), 259);
            ASSERT_TRUE(m_manager->RegisterDownloadedFile(&event));
            m_manager->SetSubState(id, c.value);
        }
        // The file is arranged last, because creating a task deletes an old file of that name.
        if (c.filePresent && !FileExists(PathOf(id))) { ASSERT_TRUE(WriteBytes(PathOf(id), "MZ")); }
        if (!c.filePresent) DeleteFileW(PathOf(id).c_str());
        VxFunTest_ClearJournal();
        // Asked before the record is read: this call is what moves the record from 1 to 2 or
        // removes it.
        EXPECT_EQ(c.answer, m_manager->GetSoftState(id));
        DownTaskRecord record;
        ASSERT_EQ(c.recordAfter ? TRUE : FALSE, m_manager->GetTaskRecord(id, &record));
        if (c.recordAfter) { EXPECT_EQ(c.stateAfter, record.nState); }
        EXPECT_EQ(0, CountOf(Journal(), L"14 Install")) << "answering a state installs nothing";
        m_manager->DeleteDownload(id);
    }
}

// What is at the installer's path decides whether a finished download is kept: only "nothing
// there" (or a folder) drops its record. A file held by another program (a scanner, a backup
// tool) cannot be installed now, but it is still the download, asked for again on every tick.
TEST_F(DownManagerTest, OnlyAnAbsentInstallerDropsAFinishedDownload) {
    enum Setup { EngineComplete, Handed, Settled };
    enum Kind { Missing, Folder, HeldWithoutSharing, HeldForWriting, Regular };
    struct Case {
        const char* name;
        Kind kind;
        bool kept;
    } kinds[] = {
        {"missing", Missing, false},
        {"a folder", Folder, false},
        {"held without sharing", HeldWithoutSharing, true},
        {"held for writing, sharing reading", HeldForWriting, true},
        {"a regular file", Regular, true},
    };
    const int id = IdWithUrl(L"throttled", false);
    ASSERT_NE(0, id);
    // Every setup meets every kind of installer, 15 combinations in all, on one path. That is why
    // each round clears both a folder and a file of that name.
    for (Setup setup : {EngineComplete, Handed, Settled}) {
        for (const Case& c : kinds) {
            SCOPED_TRACE(::testing::Message() << "setup " << setup << ", installer " << c.name);
            m_manager->RemoveAllTaskRecords();
            RemoveDirectoryW(PathOf(id).c_str());
            ASSERT_TRUE(WriteBytes(PathOf(id), Expected(NameOf(id))));
            XlTaskHandle task = 0;
            if (setup == Settled) {
                DownloadEvent event{1, 2, id, {}};
                wcsncpy(event.path, PathOf(id).c_str(), 259);
                ASSERT_TRUE(m_manager->RegisterDownloadedFile(&event));
            } else {
                task = StartHeld(id);
                // Declares the held transfer complete without its bytes, so the test has to supply
                // the installer itself.
                ASSERT_EQ(1, SetTaskState(task, XL_STATE_COMPLETE, 1.0f));
                if (setup == Handed) m_manager->MarkInstalling(id);
                // Written again because starting the task removed the copy made above.
                ASSERT_TRUE(WriteBytes(PathOf(id), Expected(NameOf(id))));
            }
            HANDLE held = INVALID_HANDLE_VALUE;
            if (c.kind == Missing || c.kind == Folder) { ASSERT_TRUE(DeleteFileW(PathOf(id).c_str())); }
            if (c.kind == Folder) { ASSERT_TRUE(CreateDirectoryW(PathOf(id).c_str(), nullptr)); }
            // Share mode 0 makes any other open for reading or writing fail while this handle
            // lives.
            if (c.kind == HeldWithoutSharing)
                held = CreateFileW(PathOf(id).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
            // Here a reader gets in only if it shares writing too; one that opens with
            // FILE_SHARE_READ alone is refused.
            if (c.kind == HeldForWriting)
                held = CreateFileW(PathOf(id).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
            if (c.kind == HeldWithoutSharing || c.kind == HeldForWriting) { ASSERT_NE(INVALID_HANDLE_VALUE, held); }

            // The first tick answers 5 for all kinds, even with the file gone, because the record
            // is dropped while answering. Only the second tick shows the difference: 0 without a
            // record, 5 with one.
            EXPECT_EQ(5, m_manager->GetSoftState(id));
            EXPECT_EQ(c.kept ? 5 : 0, m_manager->GetSoftState(id)) << "a second tick";
            DownTaskRecord record;
            EXPECT_EQ(c.kept, m_manager->GetTaskRecord(id, &record) != FALSE) << "the record after the ticks";
            // Settled rounds have no engine task, so there is no handle to compare.
            if (c.kept && task) {
                EXPECT_EQ(task, m_manager->StartDownload(HeldInfo(id).get(), 1)) << "started again: the same download";
            }
            // Closed before the clean-up, as neither handle shares deletion and DeleteFileW would
            // fail while it is open.
            if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
            m_manager->DeleteDownload(id);
            RemoveDirectoryW(PathOf(id).c_str());
            DeleteFileW(PathOf(id).c_str());
        }
    }
}

// The library's notice of a finished download names a file held by another program: it is
// filed all the same, the installer is there.
TEST_F(DownManagerTest, AHeldInstallerAnnouncedByTheLibraryIsFiled) {
    const int id = IdWithUrl(L"throttled", false);
    ASSERT_TRUE(WriteBytes(PathOf(id), Expected(NameOf(id))));
    HANDLE held = CreateFileW(PathOf(id).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    DownloadEvent event{1, 2, id, {}};
    wcsncpy(event.path, PathOf(id).c_str(), 259);
    // A presence check that opened the file for reading would fail on the sharing violation and
    // refuse the notice.
    EXPECT_TRUE(m_manager->RegisterDownloadedFile(&event));
    EXPECT_EQ(5, m_manager->GetSoftState(id));
    CloseHandle(held);
}

TEST_F(DownManagerTest, DownloadPauseResumeInstallOnce) {
    int id = IdWithUrl(L"throttled", false);
    XlTaskHandle task = StartHeld(id);
    ASSERT_TRUE(WaitSoftState(id, 3));
    XlTaskInfo info{};
    // Pausing waits for the first bytes. Stopped at 0, the download would resume from the start
    // and the range check at the end would fail.
    ASSERT_TRUE(VxTest::PumpUntil([&] {
        m_manager->QueryDownloadInfo(id, &info);
        return info.fraction > 0.0f;
    }, kWaitMs));
    EXPECT_NE(0, m_manager->StopDownload(id));
    ASSERT_TRUE(WaitSoftState(id, 4));
    float paused = info.fraction;
    EXPECT_NE(0, m_manager->ResumeDownload(id));
    m_server.ReleaseHeld();
    ASSERT_TRUE(VxTest::PumpUntil([&] { return StateOf(task) == XL_STATE_COMPLETE; }, kWaitMs));
    EXPECT_GE(1.0f, paused);
    EXPECT_EQ(5, m_manager->GetSoftState(id));
    EXPECT_EQ(Expected(NameOf(id)), ReadBytes(PathOf(id)));
    // Asking for the state above reported the download as finished but installed nothing;
    // PollFinished does the hand-over and returns how many it made. The second call must find
    // none, or the installer would run twice.
    EXPECT_EQ(1, m_manager->PollFinished());
    EXPECT_EQ(0, m_manager->PollFinished()) << "nothing active any more";
    // The install is carried out on the library's side, so the journal is complete only once it is
    // idle.
    ASSERT_EQ(1, VxFunTest_WaitIdle(kWaitMs));
    EXPECT_EQ(1, CountOf(Journal(), L"14 Install("));
    EXPECT_EQ(0, m_manager->GetSoftState(id)) << "handed over, not yet judged";
    // The answer goes from 0 to 1 across this query, and the install count after it shows that
    // neither call handed the file over again.
    m_manager->QueryDownloadInfo(id, &info);
    EXPECT_EQ(1, m_manager->GetSoftState(id));
    EXPECT_EQ(1, CountOf(Journal(), L"14 Install("));
    // The resumed transfer asked for the rest only.
    bool ranged = false;
    // Only requests for the held address count, as the server's list can contain others.
    for (const auto& request : m_server.Requests())
        if (request.target.find("held") != std::string::npos && request.rangeStart > 0) ranged = true;
    EXPECT_TRUE(ranged);
}

TEST_F(DownManagerTest, StartReusesAPresentInstallerAndRestartsAMissingOne) {
    int id = IdWithUrl(L"throttled", false);
    XlTaskHandle first = StartHeld(id);
    // The transfer is still held; a file at the final path is enough for StartDownload to return
    // the task it already has.
    ASSERT_TRUE(WriteBytes(PathOf(id), "MZ"));
    EXPECT_EQ(first, m_manager->StartDownload(HeldInfo(id).get(), 1)) << "present: the record's task";
    DeleteFileW(PathOf(id).c_str());
    // The first task must have a part on disk before it is replaced, since both downloads use the
    // same names and clean-up of the old one could hit the new one.
    ASSERT_TRUE(VxTest::PumpUntil([&] { return FileExists(TempOf(id)); }, kWaitMs));
    XlTaskHandle second = m_manager->StartDownload(HeldInfo(id).get(), 1);
    EXPECT_NE(0, second);
    EXPECT_NE(first, second);
    m_server.ReleaseHeld();
    ASSERT_TRUE(VxTest::PumpUntil([&] { return StateOf(second) == XL_STATE_COMPLETE; }, kWaitMs));
    // The comparison waits until the old watch has ended; made earlier, it could miss a late
    // deletion of the new file.
    ASSERT_TRUE(VxTest::PumpUntil([&] { return m_manager->CountLiveWatches() == 0; }, kWaitMs));
    EXPECT_EQ(Expected(NameOf(id)), ReadBytes(PathOf(id))) << "the old watch left the new download alone";
}

TEST_F(DownManagerTest, DeletionRemovesTheTemporaryFileWithoutHoldingTheUi) {
    int id = IdWithUrl(L"throttled", false);
    StartHeld(id);
    ASSERT_TRUE(VxTest::PumpUntil([&] { return FileExists(TempOf(id)); }, kWaitMs));
    EXPECT_TRUE(m_manager->DeleteDownload(id));
    // The unsigned difference of two tick counts stays right even when the counter wraps between
    // them.
    DWORD before = GetTickCount();
    EXPECT_EQ(0, m_manager->GetSoftState(id));
    XlTaskInfo info{};
    m_manager->QueryDownloadInfo(id, &info);
    EXPECT_GT(100u, GetTickCount() - before) << "the UI thread does not wait for the watch";
    // DeleteDownload returns before the files are gone. A watch removes them once the task has
    // settled, so the disk is looked at only after the last watch has ended.
    ASSERT_TRUE(VxTest::PumpUntil([&] { return m_manager->CountLiveWatches() == 0; }, kWaitMs));
    EXPECT_FALSE(FileExists(TempOf(id)));
    EXPECT_FALSE(FileExists(PathOf(id)));
    EXPECT_EQ(0, m_manager->CountTasks(0));
}

TEST_F(DownManagerTest, AWatchStuckInAPassingStateHoldsNeitherTheUiNorTheExit) {
    int id = IdWithUrl(L"throttled", false);
    XlTaskHandle task = StartHeld(id);
    ASSERT_TRUE(m_manager->DeleteDownload(id));
    // Set after the deletion, so that the watch is already waiting when the state stops changing.
    ASSERT_EQ(1, SetTaskState(task, XL_STATE_STOPPING, 0.5f));  // never settles
    for (int look = 0; look < 3; ++look) {
        DWORD before = GetTickCount();
        XlTaskInfo info{};
        EXPECT_TRUE(m_manager->QueryTaskInfoEx(task, &info));
        EXPECT_GT(100u, GetTickCount() - before);
    }
    EXPECT_EQ(1u, m_manager->CountLiveWatches());
    // Has to end a watch that would never finish by itself. One still running after the engine is
    // unloaded would call into a library that is gone.
    EXPECT_TRUE(m_manager->Uninit());
    EXPECT_EQ(0u, m_manager->CountLiveWatches()) << "the exit ends the watch before it unloads the engine";
    EXPECT_FALSE(m_manager->HasEngine());
}

TEST_F(DownManagerTest, RandomPausesKeepTheFileIntact) {
    unsigned seed = std::random_device{}();
    // The seed changes on every run; a failure prints it, and putting it in place of random_device
    // repeats the same sequence of polls.
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    int id = IdWithUrl(L"throttled", true);
    ASSERT_NE(0, id);
    XlTaskHandle task = m_manager->StartDownloadById(id, 1);
    ASSERT_NE(0, task);
    for (int cycle = 0; cycle < 20 && StateOf(task) != XL_STATE_COMPLETE; ++cycle) {
        Sleep(0);
        int polls = static_cast<int>(random() % 5);
        for (int i = 0; i < polls; ++i) m_manager->GetSoftState(id);
        m_manager->StopDownload(id);
        // Complete counts as settled too: the transfer can finish between the loop's check and the
        // stop, and waiting for paused alone would then time out.
        ASSERT_TRUE(VxTest::PumpUntil([&] {
            int state = StateOf(task);
            return state == XL_STATE_PAUSED || state == XL_STATE_COMPLETE;
        }, kWaitMs)) << "cycle " << cycle;
        m_manager->ResumeDownload(id);
    }
    ASSERT_TRUE(VxTest::PumpUntil([&] { return StateOf(task) == XL_STATE_COMPLETE; }, 120000));
    EXPECT_EQ(Expected(NameOf(id)), ReadBytes(PathOf(id)));
    EXPECT_FALSE(FileExists(TempOf(id)));
}

TEST_F(DownManagerTest, RandomPausesWithTheFileChangedMidwayGiveTheNewFile) {
    unsigned seed = std::random_device{}();
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    // The largest installer, so that the pauses fall inside the transfer.
    int id = 0;
    // Takes the largest installer among ids 1001 to 1099 that have an address. The comparison is
    // strict, so the first of several equal ones stays.
    for (int candidate = 1001; candidate < 1100; ++candidate) {
        if (Info(candidate)->downloadUrl[0] && (!id || VxDemo::InstallerSize(NameOf(candidate)) > VxDemo::InstallerSize(NameOf(id))))
            id = candidate;
    }
    ASSERT_NE(0, id);
    const std::wstring name = NameOf(id);
    std::unique_ptr<SoftInfo> info = Info(id);
    // The server hands out a second version of the file from the second request on.
    std::wstring url = m_server.RootUrlW() + L"download/throttled/changed/" + name;
    wcsncpy(info->downloadUrl, url.c_str(), 127);
    XlTaskHandle task = m_manager->StartDownload(info.get(), 1);
    ASSERT_NE(0, task);
    float pausedAt = -1.0f;
    for (int cycle = 0; cycle < 20 && StateOf(task) != XL_STATE_COMPLETE; ++cycle) {
        // Each pause falls after some bytes arrived: one before would change nothing on disk.
        XlTaskInfo progress{};
        // Waits for a fraction other than the one at the last pause, which proves that new bytes
        // came in since the resume. The starting value of -1 matches no real fraction, so the
        // first cycle only needs progress above 0.
        ASSERT_TRUE(VxTest::PumpUntil([&] {
            m_manager->QueryDownloadInfo(id, &progress);
            return progress.state == XL_STATE_COMPLETE || (progress.state == XL_STATE_DOWNLOADING &&
                                                           progress.fraction > 0.0f && progress.fraction != pausedAt);
        }, kWaitMs)) << "cycle " << cycle;
        int polls = static_cast<int>(random() % 5);
        for (int i = 0; i < polls; ++i) m_manager->GetSoftState(id);
        m_manager->StopDownload(id);
        ASSERT_TRUE(VxTest::PumpUntil([&] {
            int state = StateOf(task);
            return state == XL_STATE_PAUSED || state == XL_STATE_COMPLETE;
        }, kWaitMs)) << "cycle " << cycle;
        // Read after the stop has settled, because bytes can still arrive between the request to
        // stop and the pause.
        m_manager->QueryDownloadInfo(id, &progress);
        pausedAt = progress.fraction;
        m_manager->ResumeDownload(id);
    }
    ASSERT_TRUE(VxTest::PumpUntil([&] { return StateOf(task) == XL_STATE_COMPLETE; }, 120000));
    std::wstring key = VxDemo::VersionKey(name, 1);
    std::string expected(static_cast<size_t>(VxDemo::InstallerSize(name)), '\0');
    for (size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<char>(VxDemo::InstallerByte(key, i));
    // Compared with EXPECT_TRUE so that a mismatch does not print two whole installers.
    EXPECT_TRUE(ReadBytes(PathOf(id)) == expected) << "the second version, byte-identical";
    int resumed = 0;
    for (const auto& request : m_server.Requests()) resumed += request.rangeStart > 0 ? 1 : 0;
    // At least two requests must have started past byte 0; otherwise the file could match without
    // a resume having met the changed version.
    EXPECT_LE(2, resumed) << "pauses fell inside the transfer";
    EXPECT_FALSE(FileExists(TempOf(id)));
}

TEST_F(DownManagerTest, DeleteAtARandomPointLeavesNothing) {
    unsigned seed = std::random_device{}();
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    int id = IdWithUrl(L"throttled", true);
    XlTaskHandle task = m_manager->StartDownloadById(id, 1);
    int polls = static_cast<int>(random() % 40);
    for (int i = 0; i < polls && StateOf(task) != XL_STATE_COMPLETE; ++i) m_manager->GetSoftState(id);
    // Noted before the deletion, as the task cannot be asked afterwards. An installer that was
    // already complete may stay, so the last check covers only unfinished downloads.
    bool complete = StateOf(task) == XL_STATE_COMPLETE;
    m_manager->DeleteDownload(id);
    ASSERT_TRUE(VxTest::PumpUntil([&] { return m_manager->CountLiveWatches() == 0; }, kWaitMs));
    EXPECT_FALSE(FileExists(TempOf(id)));
    EXPECT_EQ(0, m_manager->CountTasks(0));
    if (!complete) { EXPECT_FALSE(FileExists(PathOf(id))); }
}

TEST_F(DownManagerTest, ARefusedStartLeavesNoDownloadBehind) {
    int id = IdWithUrl(L"throttled", false);
    ASSERT_EQ(1, RefuseStarts(1));
    XlTaskHandle task = m_manager->StartDownload(HeldInfo(id).get(), 1);
    // Switched off before the checks, so that a failing one cannot leave the engine refusing
    // starts.
    RefuseStarts(0);
    EXPECT_EQ(0, task) << "reported as a failure";
    EXPECT_EQ(0u, m_manager->CountEngineTasks());
    DownTaskRecord record;
    ASSERT_TRUE(m_manager->GetTaskRecord(id, &record)) << "kept with no task until its state is asked";
    EXPECT_EQ(0, record.hTask);
    // This call drops the record that holds task 0, which is why the record is checked both before
    // and after it.
    EXPECT_EQ(0, m_manager->GetSoftState(id)) << "no live task";
    EXPECT_FALSE(m_manager->GetTaskRecord(id, &record));
    EXPECT_FALSE(m_manager->IsDownloading(id));
    EXPECT_EQ(0u, m_manager->CountLiveWatches()) << "nothing to watch for task 0";
    m_manager->PollFinished();
    EXPECT_EQ(0, CountOf(Journal(), L"14 Install"));
}

// SetLocalLog takes a plain function with no context argument, so the lines are gathered in a
// global. The test clears it first and withdraws the function at the end.
std::string g_managerLog;
void KeepManagerLog(const char* line) { g_managerLog += std::string(line) + "\n"; }

// A download folder in which the installer's path, with the engine's part and record beside
// it, would be longer than a path can be: the download fails at once with its reason in the
// log, makes no record, and nothing outside the folder is written or deleted (cut to a path,
// the folder's own name would have become the installer's, and its parent the folder). The
// longest folder that fits still downloads.
TEST_F(DownManagerTest, AFolderTooLongForItsInstallerFailsTheDownloadAndTouchesNothingElse) {
    const int id = IdWithUrl(L"throttled", false);
    const std::wstring name = NameOf(id), base = m_folder + L"\\";
    const std::wstring record = name + XLDL_RECORD_SUFFIX;
    // A path holds MAX_PATH - 1 = 259 characters before its null. Folder, separator and record
    // name add up to (259 - r) + 1 + r = 260 in the second case, one too many, and to 259 in the
    // third, where r is the length of the record name.
    struct Case {
        const char* why;
        size_t folderLength;
        bool fits;
    } cases[] = {{"a folder of 259 characters", MAX_PATH - 1, false},
                 {"the record one character too long", MAX_PATH - 1 - record.size(), false},
                 {"the record as long as a path takes", MAX_PATH - 2 - record.size(), true}};
    ASSERT_TRUE(WriteBytes(base + name, "the user's file of that name"));
    g_managerLog.clear();
    m_manager->SetLocalLog(&KeepManagerLog);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Pads one folder name with letters until the whole path has the wanted length.
        const std::wstring folder = base + std::wstring(c.folderLength - base.size(), L'l');
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
        ASSERT_EQ(0, m_manager->SetSavePath(folder.c_str()));
        ASSERT_EQ(folder, m_manager->GetSavePath());
        const XlTaskHandle task = m_manager->StartDownloadById(id, 1);
        if (c.fits) {
            ASSERT_NE(0, task);
            EXPECT_TRUE(VxTest::PumpUntil([&] { return m_manager->GetSoftState(id) == SoftDownloaded; }, kWaitMs));
            EXPECT_EQ(Expected(name), ReadBytes(folder + L"\\" + name));
        } else {
            EXPECT_EQ(0, task);
            EXPECT_EQ(0, m_manager->CountTasks(0)) << "no record";
            EXPECT_EQ(0u, m_manager->CountEngineTasks());
            EXPECT_EQ(0, m_manager->GetSoftState(id));
            EXPECT_NE(g_managerLog.find("would be too long"), std::string::npos) << g_managerLog;
        }
        EXPECT_EQ("the user's file of that name", ReadBytes(base + name));
        EXPECT_FALSE(FileExists(base + name + XLDL_TEMP_SUFFIX));
        m_manager->RemoveAllTaskRecords();
    }
    m_manager->SetLocalLog(nullptr);
}

TEST_F(DownManagerTest, UnknownSoftwareMakesNoRecordAndNoNotice) {
    EXPECT_EQ(0, m_manager->StartDownloadById(987654, 1));
    EXPECT_EQ(0, m_manager->CountTasks(0));
    EXPECT_EQ(0, CountOf(Journal(), L"17 NotifyDownloadEvent"));
    EXPECT_EQ(0, m_manager->GetActiveCount());
}

TEST_F(DownManagerTest, ClaimHandsAFinishedDownloadOverOnce) {
    int id = IdWithUrl(L"throttled", false);
    XlTaskHandle task = StartHeld(id);
    ASSERT_EQ(1, SetTaskState(task, XL_STATE_COMPLETE, 1.0f));
    // Claiming takes the download out of the active ones and leaves the install to the caller: the
    // second claim and PollFinished find nothing, and the journal shows no install.
    EXPECT_TRUE(m_manager->ClaimForInstall(id));
    EXPECT_FALSE(m_manager->ClaimForInstall(id)) << "a second claim";
    EXPECT_EQ(0, m_manager->PollFinished());
    EXPECT_EQ(0, CountOf(Journal(), L"14 Install"));
    EXPECT_FALSE(m_manager->IsDownloading(id));
}

TEST_F(DownManagerTest, CountsByKind) {
    int downloading = IdWithUrl(L"throttled", false);
    StartHeld(downloading);
    int finished = IdWithStatus(kSoftNotInstalled);
    // The two must differ, because a notice for software that already has a record adds none and
    // the total would stay at 1.
    if (finished == downloading) finished = downloading + 1;
    ASSERT_TRUE(WriteBytes(PathOf(finished), "MZ"));
    DownloadEvent event{1, 2, finished, {}};
    wcsncpy(event.path, PathOf(finished).c_str(), 259);
    ASSERT_TRUE(m_manager->RegisterDownloadedFile(&event));
    EXPECT_EQ(2, m_manager->CountTasks(0));
    EXPECT_EQ(1, m_manager->CountTasks(1));
    EXPECT_EQ(1, m_manager->CountTasks(2));
}

TEST_F(DownManagerTest, NoticesFromTheLibraryThread) {
    // The callback is a plain function without a manager argument and files into theDownManager,
    // so this test checks that object and not m_manager.
    SoftLib::SetDownloadEventCallback(&CDownManager::DownloadEventCallback);
    int id = IdWithStatus(kSoftNotInstalled);
    std::wstring path = PathOf(id);
    ASSERT_TRUE(WriteBytes(path, "MZ"));
    // theDownManager outlives the single test, so its records are cleared here and again at the
    // end.
    theDownManager.RemoveAllTaskRecords();
    EXPECT_EQ(1, VxFunTest_FireNotice(id, path.c_str(), 1));
    ASSERT_EQ(1, VxFunTest_WaitIdle(kWaitMs));
    DownTaskRecord record;
    ASSERT_TRUE(theDownManager.GetTaskRecord(id, &record));
    EXPECT_EQ(2, record.nState);
    EXPECT_EQ(5, record.nSubState);
    EXPECT_EQ(0, record.bActive);
    // A marker that no status in this test produces. Had the duplicate notice filed the download
    // again, 77 would have been replaced.
    theDownManager.SetSubState(id, 77);
    VxFunTest_FireNotice(id, path.c_str(), 1);  // a duplicate
    // Names a file that does not exist; the count of 1 below shows that it made no record.
    VxFunTest_FireNotice(id + 1, (m_folder + L"\\missing.exe").c_str(), 1);
    ASSERT_EQ(1, VxFunTest_WaitIdle(kWaitMs));
    ASSERT_TRUE(theDownManager.GetTaskRecord(id, &record));
    EXPECT_EQ(77, record.nSubState);
    EXPECT_EQ(1, theDownManager.CountTasks(0));
    theDownManager.RemoveAllTaskRecords();
}

TEST_F(DownManagerTest, DestroyedManagerWithdrawsItsCallback) {
    m_manager->Uninit();
    m_manager.reset();
    // The notice finds no receiver and answers -1, where a delivered one answers 1. A callback
    // left behind would run against the destroyed manager.
    EXPECT_EQ(-1, VxFunTest_FireNotice(1001, L"C:\\x.exe", 0));
}


// A download the engine gave up on half-way is asked for again (下载 on a page, or 继续): the
// same task goes on from its kept part, not from 0.
TEST_F(DownManagerTest, AFailedDownloadAskedForAgainGoesOnFromItsPart) {
    const int id = IdWithUrl(L"throttled", false);
    ASSERT_NE(0, id);
    std::unique_ptr<SoftInfo> info = HeldInfo(id);
    const XlTaskHandle task = m_manager->StartDownload(info.get(), 0);
    ASSERT_NE(0, task);
    // Once the server is holding the request, the first bytes have been sent and there is a part
    // to resume from.
    ASSERT_TRUE(VxTest::PumpUntil([&] { return m_server.HeldNow() > 0; }, kWaitMs));
    ASSERT_EQ(1, SetTaskState(task, XL_STATE_FAILED, 0.5f));
    ASSERT_EQ(SoftFailed, m_manager->GetSoftState(id));
    ASSERT_TRUE(FileExists(TempOf(id)));
    EXPECT_EQ(task, m_manager->StartDownload(info.get(), 0)) << "the same download";
    // ReleaseHeld is not called: the second request has to run to its end by itself. The wait is
    // on the bytes of the finished file, not on an engine state.
    ASSERT_TRUE(VxTest::PumpUntil([&] { return ReadBytes(PathOf(id)) == Expected(NameOf(id)); }, kWaitMs));
    const std::vector<VxDemo::RequestRecord> requests = m_server.Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_GT(requests.back().rangeStart, 0) << "resumed from the kept part";
}

}  // namespace
