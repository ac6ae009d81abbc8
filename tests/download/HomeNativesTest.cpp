// The home page's natives as the page's script calls them, through the web view library
// stand-in, with the program's one download manager.
#include "DownloadTestKit.h"

#include "DuiHandler.h"
#include "DuiSystem.h"
#include "HomeNatives.h"
#include "wke.h"

using namespace DownTest;

namespace {

class HomeNativesTest : public DownloadFixture {
protected:
    void SetUp() override {
        DownloadFixture::SetUp();
        // The program's natives reach the program's manager; the fixture's own one steps aside.
        m_manager->Uninit();
        m_manager.reset();
        SoftLib::SetDownloadEventCallback(&CDownManager::DownloadEventCallback);
        ASSERT_NE(0, theDownManager.Init());
        theDownManager.SetSavePath(m_folder.c_str());
        m_system = new DuiSystem(GetModuleHandleW(nullptr));
        m_system->AppendDuiHandler(new CDuiHandler());
        wkeInit();
        HomeNatives::Bind();
        m_view = wkeCreateWebView();
        ASSERT_NE(nullptr, m_view);
        m_view->loadHTML(L"<html><body><p>home</p></body></html>");
        VxFunTest_ClearJournal();
    }
    void TearDown() override {
        wkeShutdown();
        if (DuiSystem::HasInstance()) DuiSystem::ReleaseInstance();
        theDownManager.RemoveAllTaskRecords();
        theDownManager.Uninit();
        DownloadFixture::TearDown();
    }

    std::wstring Run(const std::wstring& statement) {
        EXPECT_EQ(1, wkeTestRunScript(m_view, statement.c_str())) << std::string(statement.begin(), statement.end());
        return m_view->title();
    }
    int Check(int id) {
        return _wtoi(Run(L"document.title = CheckSoftStat(" + std::to_wstring(id) + L", 'a', 'b', 'c', 'd', true);").c_str());
    }
    void Change(int id) { Run(L"ChangeSoftState(" + std::to_wstring(id) + L", 1, 2, 3, 4, 5, 6);"); }
    XlTaskHandle StartHeld(int id) {
        std::unique_ptr<SoftInfo> info = HeldInfo(id);
        return theDownManager.StartDownload(info.get(), 1);
    }
    void RegisterFile(int id, int subState) {
        ASSERT_TRUE(WriteBytes(PathOf(id), Expected(NameOf(id))));
        DownloadEvent event{1, 2, id, {}};
        wcsncpy(event.path, PathOf(id).c_str(), 259);
        ASSERT_TRUE(theDownManager.RegisterDownloadedFile(&event));
        theDownManager.SetSubState(id, subState);
    }

    DuiSystem* m_system = nullptr;
    wkeWebView* m_view = nullptr;
};

TEST_F(HomeNativesTest, CheckSoftStatAnswersDownloadingPausedAndInstalled) {
    int installed = IdWithStatus(kSoftInstalled);
    EXPECT_EQ(1, Check(installed));
    int id = IdWithUrl(L"throttled", false);
    XlTaskHandle task = StartHeld(id);
    ASSERT_NE(0, task);
    ASSERT_TRUE(VxTest::PumpUntil([&] { return Check(id) == 3; }, kWaitMs));
    ASSERT_EQ(1, SetTaskState(task, XL_STATE_PAUSED, 0.5f));
    EXPECT_EQ(4, Check(id));
}

TEST_F(HomeNativesTest, DownLoadSoftStartsByIdAndIgnoresAnUnknownOne) {
    int id = IdWithUrl(L"throttled", true);
    Run(L"DownLoadSoft(" + std::to_wstring(id) + L", 'a', 'b', 'c', 'd', 'e', 'f', 7, true);");
    EXPECT_TRUE(theDownManager.IsDownloading(id));
    EXPECT_EQ(1, CountOf(Journal(), L"17 NotifyDownloadEvent"));
    Run(L"DownLoadSoft(987654, 'a', 'b', 'c', 'd', 'e', 'f', 7, true);");
    EXPECT_EQ(1, theDownManager.CountTasks(0));
}

// The state the software is in -> the library calls of two clicks: an installed software
// opens each time; a downloaded one installs once, and the second click opens it.
TEST_F(HomeNativesTest, ChangeSoftStateOpensOrInstallsOnce) {
    struct Case { int state; int runs; int installs; } cases[] = {
        {0, 0, 0}, {1, 2, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "state " << c.state);
        theDownManager.RemoveAllTaskRecords();
        int id = c.state == 1 ? IdWithStatus(kSoftInstalled) : IdWithUrl(L"throttled", false);
        if (c.state == 2) RegisterFile(id, 2);
        if (c.state == 5) RegisterFile(id, 5);
        if (c.state == 3 || c.state == 4) {
            XlTaskHandle task = StartHeld(id);
            ASSERT_EQ(1, SetTaskState(task, c.state == 3 ? XL_STATE_DOWNLOADING : XL_STATE_PAUSED, 0.5f));
        }
        ASSERT_EQ(c.state, Check(id));
        VxFunTest_ClearJournal();
        Change(id);
        Change(id);  // a second click installs nothing more
        theDownManager.PollFinished();
        ASSERT_EQ(1, VxFunTest_WaitIdle(kWaitMs));
        std::wstring journal = Journal();
        EXPECT_EQ(c.runs, CountOf(journal, L"11 RunSoft("));
        EXPECT_EQ(c.installs, CountOf(journal, L"14 Install(")) << std::string(journal.begin(), journal.end());
        theDownManager.DeleteDownload(id);
        DeleteFileW(PathOf(id).c_str());
    }
}

// A refused installation gives the download back, so the user's next click tries again (here
// once the installer is whole); one that went through is not installed a second time.
TEST_F(HomeNativesTest, ChangeSoftStateTriesAgainAfterARefusedInstallation) {
    int id = IdWithUrl(L"throttled", false);
    ASSERT_TRUE(WriteBytes(PathOf(id), "MZ"));  // cut short: the library refuses it
    DownloadEvent event{1, 2, id, {}};
    wcsncpy(event.path, PathOf(id).c_str(), 259);
    ASSERT_TRUE(theDownManager.RegisterDownloadedFile(&event));
    theDownManager.SetSubState(id, 5);
    ASSERT_EQ(5, Check(id));
    Change(id);
    ASSERT_EQ(1, VxFunTest_WaitIdle(kWaitMs));
    EXPECT_EQ(1, CountOf(Journal(), L") = 0: installer missing or not of"));
    EXPECT_EQ(5, Check(id)) << "the download still offers its installation";
    ASSERT_TRUE(WriteBytes(PathOf(id), Expected(NameOf(id))));
    Change(id);
    Change(id);
    ASSERT_EQ(1, VxFunTest_WaitIdle(kWaitMs));
    std::wstring journal = Journal();
    EXPECT_EQ(2, CountOf(journal, L"14 Install(")) << std::string(journal.begin(), journal.end());
    EXPECT_EQ(kSoftInstalled, SoftLib::GetSoftStatus(id));
    DeleteFileW(PathOf(id).c_str());
}

// A download folder whose name the narrow code pages cannot spell (Hangul under code page 936)
// still finds its installer: the installer is looked for with the wide path.
TEST_F(HomeNativesTest, ChangeSoftStateInstallsFromAFolderNamedInAnyScript) {
    int id = IdWithUrl(L"throttled", false);
    const std::wstring folder = m_folder + L"\\\uB2E4\uC6B4\uB85C\uB4DC";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    theDownManager.SetSavePath(folder.c_str());
    const std::wstring path = folder + L"\\" + NameOf(id);
    ASSERT_TRUE(WriteBytes(path, Expected(NameOf(id))));
    DownloadEvent event{1, 2, id, {}};
    wcsncpy(event.path, path.c_str(), 259);
    ASSERT_TRUE(theDownManager.RegisterDownloadedFile(&event));
    theDownManager.SetSubState(id, 5);
    ASSERT_EQ(5, Check(id));
    Change(id);
    ASSERT_EQ(1, VxFunTest_WaitIdle(kWaitMs));
    std::wstring journal = Journal();
    EXPECT_EQ(1, CountOf(journal, L"14 Install(")) << std::string(journal.begin(), journal.end());
    EXPECT_EQ(kSoftInstalled, SoftLib::GetSoftStatus(id));
    DeleteFileW(path.c_str());
    RemoveDirectoryW(folder.c_str());
}

TEST_F(HomeNativesTest, ChangeSoftStateWithoutTheInstallerOrTheMainHandlerDoesNothing) {
    int id = IdWithUrl(L"throttled", false);
    RegisterFile(id, 5);
    DuiSystem::ReleaseInstance();
    Change(id);
    EXPECT_EQ(0, CountOf(Journal(), L"14 Install("));
    m_system = new DuiSystem(GetModuleHandleW(nullptr));
    m_system->AppendDuiHandler(new CDuiHandler());
    DeleteFileW(PathOf(id).c_str());
    Change(id);
    EXPECT_EQ(0, CountOf(Journal(), L"14 Install("));
    EXPECT_EQ(0, Check(id)) << "the forgotten download answers from the library";
}

}  // namespace
