// Action tasks: queued on the framework task queue and run on the UI thread through the main
// window: the event through the handler chain, "dlg:", "link:", "run:" (with a helper program
// that records its command line), "close-window:" and "show-window:", and tasks whose object
// was deleted before they ran.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "../core/ScratchFolder.h"
#include "DlgPopup.h"
#include "DuiActionTask.h"
#include "DuiEvent.h"
#include "DuiSystemControlServices.h"
#include "SystemTestKit.h"

using namespace SystemTest;

namespace {

constexpr DWORD kPatienceMs = 30000;  // for what waits on another program

// The framework's own services, except that links are only noted.
class LinkRecordingServices : public CDuiSystemControlServices {
public:
    // The services are installed for just the lifetime of the object, so a test limits the
    // recording to its own scope by making it a local.
    LinkRecordingServices() { Install(this); }
    ~LinkRecordingServices() override { Install(nullptr); }
    void OpenLink(const CString& strLink) override { links.push_back(strLink); }
    std::vector<CString> links;
};

// The UTF-8 byte count is an upper bound for the UTF-16 length, so the string starts that long and
// is cut to what was converted: two bytes for "é" become one character. A missing or empty file
// gives an empty string, because converting zero bytes returns 0.
std::wstring ReadUtf8File(const std::wstring& path)
{
    std::ifstream file(path.c_str(), std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    const std::string text = bytes.str();
    std::wstring wide(text.size(), L'\0');
    const int nChars = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &wide[0],
                                             static_cast<int>(wide.size()));
    wide.resize(nChars > 0 ? nChars : 0);
    return wide;
}

// Each test starts with the main dialog open and a listener registered with the framework itself.
// The listener sees broadcasts, while handlers a test binds to a dialog or control see the events
// of that object, so comparing the two counts tells which way an event went. Members are destroyed
// in reverse order, so inLoop goes before the framework.
class ActionTaskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::SetCursorPos(0, 0);
        pMain = OpenMainDialog();
        // A fatal failure in SetUp keeps the test body from running, so the tests use pMain
        // without checking it.
        ASSERT_NE(nullptr, pMain);
        pListener = new ProbeHandler("listener");
        framework->AppendDuiHandler(pListener);
    }

    CControlBase* Control(const wchar_t* pszName) { return pMain->GetControl(pszName); }

    // Every task queued before this returns has run (or was dropped): the queue runs in order.
    void Drain()
    {
        // The counter is static and goes on across tests, so each marker has a name of its own
        // ("marker.1", "marker.2") and an earlier marker can't satisfy the wait. The assertion
        // only leaves Drain: after a timeout the calling test is marked failed but continues.
        static UINT s_uMarker = 0;
        CString strMarker;
        strMarker.Format(L"marker.%u", ++s_uMarker);
        // The marker has no object and no action, so all it does when its turn comes is reach
        // pListener as a broadcast.
        DuiSystem::QueueActionTask(0xFFF0, DUIMSG_CLICK, 0, 0, strMarker, L"", nullptr);
        // Generous: a task before it may wait for a program that a loaded machine starts slowly.
        ASSERT_TRUE(VxTest::PumpUntil([&]() { return pListener->Count(strMarker, DUIMSG_CLICK) > 0; }, kPatienceMs));
    }

    Framework framework;
    LoopActions inLoop;
    CDlgBase* pMain = nullptr;
    ProbeHandler* pListener = nullptr;  // registered with the framework, which deletes it
};

TEST_F(ActionTaskTest, AControlWithTaskmsgHasItsEventsRunLaterOnTheUIThread)
{
    auto* pHandler = new ProbeHandler("dialog");
    ASSERT_TRUE(DuiSystem::BindDuiHandler(pMain, pHandler, L"", FALSE));
    ClickControl(*pMain, Control(L"btn.task"));
    // This must be checked before anything pumps messages, since the pump is what lets the queued
    // task run.
    EXPECT_EQ(0, pHandler->Count(L"btn.task", DUIMSG_CLICK)) << "queued, not handled in the click";

    ASSERT_TRUE(VxTest::PumpUntil([&]() { return pHandler->Count(L"btn.task", DUIMSG_CLICK) == 1; }));
    // The press was queued ahead of the click, so it has been handled once the click is seen.
    EXPECT_EQ(1, pHandler->Count(L"btn.task", DUIMSG_PRESS));
    for (const ProbeHandler::Message& message : pHandler->messages) {
        EXPECT_EQ(::GetCurrentThreadId(), message.dwThreadID);
        EXPECT_EQ(Control(L"btn.task")->GetID(), message.uID);
    }
    EXPECT_EQ(0, pListener->Count(L"btn.task", DUIMSG_CLICK)) << "the control's handler chain, no broadcast";
}

TEST_F(ActionTaskTest, AnEventWhoseControlIsGoneIsBroadcastUnderTheNameItHad)
{
    // wParam and lParam get different values, so a mix-up of the two would show in the checks
    // below.
    DuiSystem::QueueActionTask(0xFFFE, DUIMSG_CLICK, 3, 4, L"gone.control", L"", pMain);
    ASSERT_TRUE(VxTest::PumpUntil([&]() { return pListener->Count(L"gone.control", DUIMSG_CLICK) == 1; }));
    EXPECT_EQ(0xFFFEu, pListener->messages.back().uID);
    EXPECT_EQ(3u, pListener->messages.back().wParam);
    EXPECT_EQ(4, pListener->messages.back().lParam);
}

TEST_F(ActionTaskTest, ATaskWhoseObjectWasDeletedBeforeItRanBroadcastsInsteadOfTouchingIt)
{
    struct Case {
        const char* pszName;
        bool bDeleteObject;
        bool bInPopup;
    };
    // Deleted objects must lead to a broadcast, living ones to the bound handler alone. Both are
    // tried for a dialog and for a control inside a popup, because the two kinds of window go away
    // by different routes.
    for (const Case& c : {Case{"dialog deleted", true, false}, Case{"popup gone", true, true},
                          Case{"dialog alive", false, false}, Case{"popup alive", false, true}}) {
        // The listener serves all four rounds, so its earlier messages would otherwise be counted
        // again.
        pListener->messages.clear();
        auto* pBound = new ProbeHandler("bound");
        CDuiObject* pObject = nullptr;
        CControlBase* pButton = nullptr;
        CDlgBase* pOther = nullptr;
        CDlgPopup* pPopup = nullptr;
        if (c.bInPopup) {
            pPopup = new CDlgPopup;
            ASSERT_TRUE(pPopup->LoadXmlContent(
                L"<popup width='120' height='60' autoclose='0'>"
                L"<textbtn name='btn.popup' pos='10,10,110,40' title='Popup'/></popup>"));
            ASSERT_TRUE(pPopup->Create(pMain->m_hWnd, CRect(500, 100, 620, 160), WM_APP + 7));
            pButton = pPopup->GetControl(L"btn.popup");
            pObject = pButton;
        } else {
            pOther = DuiSystem::CreateDialogFromXml(L"dlg_other", nullptr, L"", FALSE, 0, TRUE);
            pButton = pOther->GetControl(L"btn.other");
            pObject = pOther;
        }
        ASSERT_NE(nullptr, pButton) << c.pszName;
        // The name is copied because pButton dangles once its window is deleted, while the checks
        // still need the name.
        const CString strName = pButton->GetName();
        ASSERT_TRUE(DuiSystem::BindDuiHandler(pObject, pBound, strName, FALSE)) << c.pszName;
        // The task is built directly instead of being queued, so the object can be deleted at an
        // exact point between the task's creation and its run.
        CDuiActionTask task(1, pButton->GetID(), DUIMSG_CLICK, 0, 0, strName, L"", pObject);
        if (c.bDeleteObject) {
            if (pPopup != nullptr) pPopup->DestroyWindow();  // the popup deletes itself with its window
            if (pOther != nullptr) framework->RemoveDuiDialog(pOther);
        }

        task.ExecuteAction();
        // With the object deleted the listener counts 1, otherwise 0. The bound handler counts 1
        // in all four rounds.
        EXPECT_EQ(c.bDeleteObject ? 1 : 0, pListener->Count(strName, DUIMSG_CLICK)) << c.pszName;
        EXPECT_EQ(1, pBound->Count(strName, DUIMSG_CLICK)) << c.pszName << ": bound or still registered";
        // The other two rounds removed their window before the task ran, so each popup or dialog
        // is destroyed exactly once.
        if (!c.bDeleteObject) {
            if (pPopup != nullptr) pPopup->DestroyWindow();
            if (pOther != nullptr) framework->RemoveDuiDialog(pOther);
        }
        framework->RemoveDuiHandler(pBound);
    }
}

TEST_F(ActionTaskTest, ADialogActionOpensModallyUnderTheTasksObjectOnAClickOnly)
{
    CDuiObject* pSeenParent = nullptr;
    bool bOpened = false;
    DuiSystem::QueueActionTask(1, DUIMSG_PRESS, 0, 0, L"btn", L"dlg:dlg_child", pMain);
    Drain();
    // The one dialog counted is the main dialog.
    EXPECT_EQ(1, framework->GetDuiDialogCount()) << "a press opens nothing";

    // The reaction has to be set up before the task is queued: the task opens a modal dialog
    // inside Drain's pump, and Drain can't return until something ends that dialog. The parent is
    // noted in there too, as the dialog no longer exists afterwards.
    inLoop.When([]() { return IsUp(LastDialog()) && LastDialog()->GetControl(L"text.child") != nullptr; },
                [&]() {
                    bOpened = true;
                    pSeenParent = LastDialog()->GetParentObject();
                    LastDialog()->EndWithOk();
                });
    DuiSystem::QueueActionTask(1, DUIMSG_CLICK, 0, 0, L"btn", L"dlg:dlg_child", pMain);
    Drain();
    EXPECT_TRUE(bOpened);
    EXPECT_EQ(static_cast<CDuiObject*>(pMain), pSeenParent);
    EXPECT_EQ(1, framework->GetDuiDialogCount()) << "deleted after its run";
}

TEST_F(ActionTaskTest, ADialogActionWhoseObjectWasDeletedOpensWithoutAParent)
{
    CDlgBase* pOther = DuiSystem::CreateDialogFromXml(L"dlg_other", nullptr, L"", FALSE, 0, TRUE);
    CDuiActionTask task(1, 1, DUIMSG_CLICK, 0, 0, L"btn", L"dlg:dlg_child", pOther);
    framework->RemoveDuiDialog(pOther);
    // Starts as a non-null value, so the check for nullptr at the end can't pass if the dialog
    // never opened.
    CDuiObject* pSeenParent = pMain;
    inLoop.When([]() { return IsUp(LastDialog()); },
                [&]() {
                    pSeenParent = LastDialog()->GetParentObject();
                    LastDialog()->EndWithOk();
                });
    task.ExecuteAction();
    EXPECT_EQ(nullptr, pSeenParent);
}

TEST_F(ActionTaskTest, ALinkActionGoesToTheShellOnAClickOnly)
{
    LinkRecordingServices services;
    DuiSystem::QueueActionTask(1, DUIMSG_PRESS, 0, 0, L"btn", L"link:http://example.invalid/press", pMain);
    DuiSystem::QueueActionTask(1, DUIMSG_CLICK, 0, 0, L"btn", L"link:", pMain);
    DuiSystem::QueueActionTask(1, DUIMSG_CLICK, 0, 0, L"btn", L"Link:http://example.invalid/case", pMain);
    DuiSystem::QueueActionTask(1, DUIMSG_CLICK, 0, 0, L"btn", L"link:http://example.invalid/Page?A=1", pMain);
    Drain();
    // Of the four tasks only the last gets through. A press, an empty target and a prefix written
    // "Link:" open nothing, and the address keeps its upper and lower case.
    EXPECT_EQ(std::vector<CString>{L"http://example.invalid/Page?A=1"}, services.links);
}

TEST_F(ActionTaskTest, ARunActionStartsTheProgramWithItsOwnNameFirstAndTheTextAsWritten)
{
    VxTest::ScratchFolder scratch;
    const CString strFolder = scratch.Path().c_str();
    wchar_t szOldFolder[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, szOldFolder);
    ::SetCurrentDirectoryW(strFolder);  // where a relative output file of the helper lands
    DuiSystem::SetRootPath(ProgramFolder());  // "{platpath}": where the helper was built

    struct Case {
        CString strAction;
        CString strOutput;
        CString strExpected;  // the helper's command line
        bool bWaited;  // the UI thread waited for the program to end
    };
    const CString strHelper = ProgramFolder() + L"vx_cmdline_recorder.";
    // An "&" at the very end asks for waiting and is not passed on, whereas the one inside
    // "Rock&Roll" stays in the arguments and causes no wait. The first "|" part names the program,
    // "Admin@" in front asks for elevation, and the placeholder is accepted in either case.
    // "run:recorder&" takes program and arguments from the string table.
    const Case cases[] = {
        {L"run:{PlatPath}vx_cmdline_recorder.EXE|" + strFolder + L"\\a.txt Mixed Case&", strFolder + L"\\a.txt",
         L"\"" + strHelper + L"EXE\" " + strFolder + L"\\a.txt Mixed Case", true},
        {L"run:recorder&", strFolder + L"\\recorded.txt",
         L"\"" + strHelper + L"exe\" recorded.txt From The String Table", true},
        {L"run:{platpath}vx_cmdline_recorder.exe|" + strFolder + L"\\b.txt Rock&Roll", strFolder + L"\\b.txt",
         L"\"" + strHelper + L"exe\" " + strFolder + L"\\b.txt Rock&Roll", false},
        {L"run:Admin@{platpath}vx_cmdline_recorder.exe|" + strFolder + L"\\d.txt Elevated&", strFolder + L"\\d.txt",
         L"\"" + strHelper + L"exe\" " + strFolder + L"\\d.txt Elevated", true},
        {L"run:{platpath}vx_cmdline_recorder.exe|" + strFolder + L"\\c.txt", strFolder + L"\\c.txt",
         L"\"" + strHelper + L"exe\" " + strFolder + L"\\c.txt", false},
    };
    for (const Case& c : cases) {
        DuiSystem::QueueActionTask(1, DUIMSG_CLICK, 0, 0, L"btn", c.strAction, pMain);
        Drain();
        const std::wstring output = c.strOutput.GetString();
        // Drain's marker runs behind the action in the same queue. If the action waited for the
        // program, the file exists as soon as Drain returns, so no further pumping is allowed
        // here; the unwaited cases may still need time.
        if (c.bWaited) {
            EXPECT_TRUE(VxTest::PathExists(output)) << CStringA(c.strAction).GetString() << ": not waited for";
        } else {
            EXPECT_TRUE(VxTest::PumpUntil([&output]() { return VxTest::PathExists(output); }, kPatienceMs))
                << CStringA(c.strAction).GetString();
        }
        EXPECT_EQ(std::wstring(c.strExpected.GetString()), ReadUtf8File(output)) << CStringA(c.strAction).GetString();
    }

    // The trailing "&" makes the absence conclusive: had the press started the helper, the queue
    // would have waited for it and the file would be there after Drain.
    const std::wstring pressed = (scratch / L"pressed.txt");
    DuiSystem::QueueActionTask(1, DUIMSG_PRESS, 0, 0, L"btn",
                               L"run:{platpath}vx_cmdline_recorder.exe|" + CString(pressed.c_str()) + L"&", pMain);
    Drain();
    EXPECT_FALSE(VxTest::PathExists(pressed)) << "a press starts nothing";

    // The root path was moved to the helper's folder for this test only, so it goes back to the
    // skin folder, as does the current directory to its old place.
    DuiSystem::SetRootPath(SkinFolder());
    ::SetCurrentDirectoryW(szOldFolder);
}

TEST_F(ActionTaskTest, TheLauncherAnswersWhetherTheProgramStarted)
{
    // An empty path and a missing program both answer FALSE. The third argument asks for elevation
    // and the fourth for waiting, which is why the output files below can be checked without
    // pumping.
    EXPECT_FALSE(DuiSystem::ExecuteProcess(L"", L"", FALSE, FALSE));
    EXPECT_FALSE(DuiSystem::ExecuteProcess(L"C:\\no\\such\\program.exe", L"x", FALSE, TRUE));
    VxTest::ScratchFolder scratch;
    const std::wstring output = scratch / L"direct.txt";
    EXPECT_TRUE(DuiSystem::ExecuteProcess(ProgramFolder() + L"vx_cmdline_recorder.exe", output.c_str(), FALSE, TRUE));
    EXPECT_TRUE(VxTest::PathExists(output)) << "waited for";

    // Elevated through the shell's "runas" (Wine starts it as it is), waited for all the same.
    const std::wstring elevated = scratch / L"elevated.txt";
    EXPECT_TRUE(DuiSystem::ExecuteProcess(ProgramFolder() + L"vx_cmdline_recorder.exe", elevated.c_str(), TRUE, TRUE));
    EXPECT_TRUE(VxTest::PathExists(elevated)) << "waited for";
}

TEST_F(ActionTaskTest, ACloseWindowActionEndsTheNamedDialogAsCancelledAndNothingElse)
{
    // Both tasks are queued from inside the modal loop, since OpenDialogFromXml returns only after
    // the dialog has ended. The unknown name goes first, so it is handled while the dialog is
    // still open.
    inLoop.When([]() { return IsUp(LastDialog()); },
                []() {
                    DuiSystem::QueueActionTask(1, DUIMSG_CLICK, 0, 0, L"btn", L"close-window:nobody", nullptr);
                    DuiSystem::QueueActionTask(1, DUIMSG_CLICK, 0, 0, L"btn", L"close-window:child.modal", nullptr);
                });
    EXPECT_EQ(IDCANCEL, DuiSystem::OpenDialogFromXml(L"dlg_child", pMain, L"child.modal", TRUE));
    EXPECT_TRUE(::IsWindow(pMain->GetSafeHwnd()));
    // The main window's own loop (this pump) goes on: nothing posted a quit.
    Drain();
    MSG msg;
    // Looks for a quit message without removing it, so the check itself doesn't alter the queue.
    EXPECT_FALSE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
}

TEST_F(ActionTaskTest, AShowWindowActionBringsBackAHiddenDialog)
{
    CDlgBase* pOther = DuiSystem::CreateDialogFromXml(L"dlg_other", nullptr, L"", FALSE, 0, TRUE);
    pOther->ShowWindow(SW_HIDE);
    DuiSystem::QueueActionTask(1, DUIMSG_CLICK, 0, 0, L"btn", L"show-window:dlg_other", pMain);
    // Showing the dialog happens when the task runs, not when it is queued, so the test pumps
    // until the window is visible.
    EXPECT_TRUE(VxTest::PumpUntil([pOther]() { return ::IsWindowVisible(pOther->GetSafeHwnd()) != FALSE; }));
}

// Does not use the fixture, whose SetUp opens the main dialog: here the first task must run out
// while there is none.
TEST(ActionTaskWithoutMainWindow, IsDroppedWithoutRunning)
{
    Framework framework;
    auto* pListener = new ProbeHandler("listener");
    framework->AppendDuiHandler(pListener);
    DuiSystem::QueueActionTask(1, DUIMSG_CLICK, 0, 0, L"early", L"", nullptr);
    // An empty queue shows that the task was taken out; whether it also ran is settled at the end.
    ASSERT_TRUE(VxTest::PumpUntil([&]() { return framework->GetTaskManager()->GetTaskCount() == 0; }));

    ASSERT_NE(nullptr, OpenMainDialog());
    DuiSystem::QueueActionTask(1, DUIMSG_CLICK, 0, 0, L"late", L"", nullptr);
    ASSERT_TRUE(VxTest::PumpUntil([&]() { return pListener->Count(L"late", DUIMSG_CLICK) == 1; }));
    // Checked only after the later task has arrived. Had the early one been merely held back until
    // a main window existed, it would have had its chance by now.
    EXPECT_EQ(0, pListener->Count(L"early", DUIMSG_CLICK));
}

}  // namespace
