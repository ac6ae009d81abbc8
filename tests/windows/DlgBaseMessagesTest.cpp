// The framework's window messages of a dialog: how a dialog ends, its timers (animation,
// auto-close, handler timers), UI tasks, the skin background from the chooser or a dropped
// file, the tray icon and the hand-over from a second start of the program.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <shlobj.h>

#include <string>

#include "DuiInstanceMessage.h"
#include "DuiTaskManager.h"
#include "IBaseTask.h"
#include "SelectBoxChoice.h"
#include "WindowTestKit.h"

using namespace WindowTest;

namespace {

// Positions with a leading minus count back from the right edge. The point 150,150 lies inside the
// dialog but over neither box, so tests can use it as plain dialog surface. The area has no name
// and is reached through the list of body backgrounds.
const wchar_t kSimpleXml[] =
    L"<dlg width='300' height='200'>"
    L"<base><box name='base.box' pos='0,0,50,20'/></base>"
    L"<body><area pos='0,20,-0,40'/><box name='body.box' pos='10,50,110,80'/></body>"
    L"</dlg>";

// gtest builds a new fixture for each test, so both recorders start empty there. Loops inside a
// test share one fixture and must clear the recorders themselves. The framework is declared first,
// so it is constructed before the recorders and destroyed after them.
class DlgBaseMessagesTest : public ::testing::Test {
protected:
    // The real cursor outlives a test, and auto-close depends on where it is. Parking it in the
    // corner undoes what an earlier test left behind.
    void SetUp() override { ::SetCursorPos(0, 0); }

    Framework framework;
    RecordingWindowServices windowServices;
    RecordingControlServices controlServices;
};

// A dialog that records the class library's OK and Cancel handling.
class EndingDialog : public CDlgBase {
public:
    EndingDialog() : CDlgBase(kTemplate) {}
    void OnOK() override
    {
        // Counts before passing the call on; the base call is still needed, as it is what ends the
        // dialog.
        ++nOk;
        CDlgBase::OnOK();
    }
    void OnCancel() override
    {
        ++nCancel;
        CDlgBase::OnCancel();
    }
    int nOk = 0;
    int nCancel = 0;
};

// Codes 1 and 2 take the route through the overridable OnOK and OnCancel. The other codes bypass
// both and become the result of DoModal directly, even a value such as 12345 that is no standard
// button.
TEST_F(DlgBaseMessagesTest, EndMessageEndsTheModalLoopWithItsCodeAndKillsEveryTimer)
{
    struct Case {
        WPARAM wCode;
        INT_PTR nResult;
        int nOk;
        int nCancel;
    };
    const Case cases[] = {
        {1, IDOK, 1, 0},
        {2, IDCANCEL, 0, 1},
        {6, IDYES, 0, 0},
        {7, IDNO, 0, 0},
        {12345, 12345, 0, 0},
    };
    for (const Case& c : cases) {
        EndingDialog dialog;
        dialog.SetXmlContent(kSimpleXml);
        // DoModal does not return until the dialog ends, so the ending has to be arranged from
        // inside. OnInit is the hook that runs once the dialog exists.
        struct Starter : CDuiHandler {
            explicit Starter(WPARAM w) : wCode(w) {}
            void OnInit() override
            {
                auto* pDialog = dynamic_cast<CDlgBase*>(GetDuiObject());
                // With so long a period the timer is still running when the dialog ends, so the
                // check for an empty timer list has something to prove.
                pDialog->SetTimer(1000, L"page", TRUE);  // as a page handler would
                // Posted rather than sent: the message waits in the queue until the modal loop
                // takes it, after initialisation has finished.
                pDialog->PostMessage(WM_DUI_END_DIALOG, wCode);
            }
            WPARAM wCode;
        } starter(c.wCode);
        dialog.SetDuiHandler(&starter);
        EXPECT_EQ(c.nResult, dialog.DoModal()) << c.wCode;
        EXPECT_EQ(c.nOk, dialog.nOk) << c.wCode;
        EXPECT_EQ(c.nCancel, dialog.nCancel) << c.wCode;
        // The window is gone by now but the C++ object is still in scope, so its list of timers
        // can be read.
        EXPECT_TRUE(dialog.GetTimerEntries().empty()) << c.wCode;
    }
}

TEST_F(DlgBaseMessagesTest, EndHelpersPostTheirCodes)
{
    struct Case {
        // A pointer to member lets one loop body call the four helpers in turn on a freshly opened
        // dialog.
        void (CDlgBase::*pfnEnd)();
        int nResult;
    };
    const Case cases[] = {{&CDlgBase::EndWithOk, IDOK},
                          {&CDlgBase::EndWithCancel, IDCANCEL},
                          {&CDlgBase::EndWithYes, IDYES},
                          {&CDlgBase::EndWithNo, IDNO}};
    for (const Case& c : cases) {
        auto pDialog = OpenDialog(kSimpleXml);
        (pDialog.get()->*c.pfnEnd)();
        // -1 is the value while no ending has been handled. Reading it before messages are pumped
        // tells a posted ending from one carried out inside the helper.
        EXPECT_EQ(-1, pDialog->m_nModalResult) << "posted: the dialog ends after the caller returns";
        VxTest::PumpPending();
        EXPECT_EQ(c.nResult, pDialog->m_nModalResult);
    }
}

TEST_F(DlgBaseMessagesTest, DestroyedWindowLeavesNoTimerBehind)
{
    auto pDialog = OpenDialog(kSimpleXml);
    pDialog->SetTimer(1000, L"page", TRUE);
    // One entry is the page timer, the other the animation timer a dialog opens with. Nothing is
    // pumped in this test before the count, because idle ticks would stop the animation timer and
    // leave one entry.
    ASSERT_EQ(2u, pDialog->GetTimerEntries().size());
    // This destroys the window but not the object that pDialog owns, so the timer state can still
    // be queried afterwards.
    pDialog->DestroyWindow();
    EXPECT_TRUE(pDialog->GetTimerEntries().empty());
    EXPECT_EQ(0u, pDialog->GetAnimationTimer());
}

// A dialog whose controls changed nothing on a tick runs no timer until a control asks for a
// repaint (as one that starts to animate does); a hidden dialog's controls are not ticked.
TEST_F(DlgBaseMessagesTest, TheAnimationTickRestsUntilAControlAsksForARepaint)
{
    auto pDialog = OpenDialog(kSimpleXml);
    TestBox* pBox = Box(*pDialog, L"body.box");
    // Lets the ticks that follow opening run out first. The count taken next is then a stable
    // baseline, since no timer is left to raise it.
    ASSERT_TRUE(VxTest::PumpUntil([&] { return pDialog->GetAnimationTimer() == 0; }));
    const int nTicks = pBox->nTicks;
    EXPECT_GT(nTicks, 0);
    // Being ready for ticks is separate from having a timer: the dialog still takes them although
    // its timer is at rest.
    EXPECT_TRUE(pDialog->TakesAnimationTicks());

    // The request alone must start the timer again, so the next line checks it before any message
    // is pumped.
    pBox->UpdateControl(FALSE);
    EXPECT_NE(0u, pDialog->GetAnimationTimer());
    // Both conditions are needed: the box was ticked beyond the baseline, and the timer then went
    // back to rest because nothing changed.
    ASSERT_TRUE(VxTest::PumpUntil([&] { return pBox->nTicks > nTicks && pDialog->GetAnimationTimer() == 0; }));

    pDialog->ShowWindow(SW_HIDE);
    // Taken after hiding and with the timer at rest, so any later increase could come only from a
    // tick that reached a hidden dialog's control.
    const int nHiddenTicks = pBox->nTicks;
    pBox->UpdateControl(FALSE);
    // The timer also comes to rest while the dialog is hidden; the unchanged count shows that it
    // did so without ticking the box.
    ASSERT_TRUE(VxTest::PumpUntil([&] { return pDialog->GetAnimationTimer() == 0; }));
    EXPECT_EQ(nHiddenTicks, pBox->nTicks);
}

TEST_F(DlgBaseMessagesTest, AnimationTickReachesBaseAndBodyControlsButNotTheBackgrounds)
{
    auto pDialog = OpenDialog(kSimpleXml);
    // Waiting for a box of each layer proves that ticks were handed out, which gives the zero
    // expected of the area its meaning.
    ASSERT_TRUE(VxTest::PumpUntil([&] { return Box(*pDialog, L"base.box")->nTicks > 0 && Box(*pDialog, L"body.box")->nTicks > 0; }));
    auto* pArea = dynamic_cast<TestBox*>(pDialog->GetBodyBackgrounds()[0]);
    EXPECT_EQ(0, pArea->nTicks);
    EXPECT_TRUE(windowServices.timers.empty()) << "the animation tick is the dialog's own";
}

TEST_F(DlgBaseMessagesTest, NamedTimersAreBroadcastToTheHandlers)
{
    auto pDialog = OpenDialog(kSimpleXml);
    // An empty name is still announced. What decides is the last argument, TRUE here and FALSE for
    // the silent timer, not whether there is a name.
    const UINT uNamed = pDialog->SetTimer(5, L"", TRUE);
    const UINT uSilent = pDialog->SetTimer(5, L"silent", FALSE);
    // Both timers have the same period, so the silent one has had its chance to show up by then.
    // Waiting for two notices also shows that the announced timer repeats.
    ASSERT_TRUE(VxTest::PumpUntil([&] { return windowServices.timers.size() >= 2; }));
    for (const RecordingWindowServices::Timer& timer : windowServices.timers) {
        EXPECT_EQ(uNamed, timer.uID);
        EXPECT_NE(uSilent, timer.uID);
        EXPECT_EQ(CString(), timer.strName);
    }
}

TEST_F(DlgBaseMessagesTest, AutoCloseEndsOrHidesOnceTheDelayPassesWithTheMouseAway)
{
    struct Case {
        BOOL bHide;
        int nResult;
    };
    // Closing ends the dialog as Cancel does. Hiding leaves the result at -1, so the dialog can be
    // shown again.
    const Case cases[] = {{FALSE, IDCANCEL}, {TRUE, -1}};
    for (const Case& c : cases) {
        auto pDialog = OpenDialog(kSimpleXml);
        pDialog->SetAutoCloseTimer(20, c.bHide);
        EXPECT_NE(0u, pDialog->GetAutoCloseTimer());
        // Both outcomes make the window invisible, so one condition serves both rows. The result
        // is read after another pump, which delivers whatever is still queued.
        ASSERT_TRUE(VxTest::PumpUntil([&] { return !pDialog->IsWindowVisible(); })) << c.bHide;
        VxTest::PumpPending();
        EXPECT_EQ(c.nResult, pDialog->m_nModalResult) << c.bHide;
        EXPECT_EQ(0u, pDialog->GetAutoCloseTimer());
    }
}

TEST_F(DlgBaseMessagesTest, AutoCloseWaitsWhileTheMouseIsOverTheDialog)
{
    auto pDialog = OpenDialog(kSimpleXml);
    MoveMouse(*pDialog, CPoint(150, 150));
    pDialog->SetAutoCloseTimer(20, FALSE);
    // The delay is remembered but no timer runs while the mouse is over the dialog. The countdown
    // begins when the mouse leaves.
    EXPECT_EQ(0u, pDialog->GetAutoCloseTimer());
    VxTest::PumpPending();
    EXPECT_TRUE(pDialog->IsWindowVisible());
    ::SetCursorPos(0, 0);
    // Sent by hand after the cursor has really moved away. The handler must then start the timer
    // from the delay stored earlier, as SetAutoCloseTimer is not called again.
    pDialog->SendMessage(WM_MOUSELEAVE);
    EXPECT_NE(0u, pDialog->GetAutoCloseTimer());
    ASSERT_TRUE(VxTest::PumpUntil([&] { return pDialog->m_nModalResult == IDCANCEL; }));

    auto pOff = OpenDialog(kSimpleXml);
    pOff->SetAutoCloseTimer(20, FALSE);
    // The first call started a timer, as the mouse is away. The second must both stop it and
    // replace the stored delay, or the mouse leaving would start the countdown again.
    pOff->SetAutoCloseTimer(0, FALSE);
    EXPECT_EQ(0u, pOff->GetAutoCloseTimer()) << "a delay of 0 turns it off";
    pOff->SendMessage(WM_MOUSELEAVE);
    EXPECT_EQ(0u, pOff->GetAutoCloseTimer());
}

// Returns the answer it was built with and notes which thread ran it and which status it was told,
// so a test can check both halves of the message.
class RecordingTask : public DuiLoom::IBaseTask {
public:
    explicit RecordingTask(BOOL bResult) : IBaseTask(1), bAnswer(bResult) {}
    BOOL Run(DuiTaskManager*) override
    {
        dwThread = ::GetCurrentThreadId();
        return bAnswer;
    }
    void NotifyResult(DuiTaskManager*, int status) override { nStatus = status; }
    BOOL bAnswer;
    DWORD dwThread = 0;
    int nStatus = 0;
};

TEST_F(DlgBaseMessagesTest, RunTaskMessageRunsTheTaskAndTellsItTheResult)
{
    auto pDialog = OpenDialog(kSimpleXml);
    DuiTaskManager queue;
    struct Case {
        BOOL bResult;
        int nStatus;
    };
    for (const Case& c : {Case{TRUE, DuiLoom::TASK_RAN_TRUE}, Case{FALSE, DuiLoom::TASK_RAN_FALSE}}) {
        RecordingTask task(c.bResult);
        // The task lives on the stack and must never be deleted through its reference count, so
        // the test takes a reference before handing over the address.
        task.AddRef();
        // A message sent to a window of the same thread is handled before SendMessage returns. The
        // recorded values can therefore be read at once, and the local task outlives its use.
        EXPECT_EQ(c.bResult, pDialog->SendMessage(WM_DUI_RUNTASK, reinterpret_cast<WPARAM>(&task),
                                                  reinterpret_cast<LPARAM>(&queue)));
        EXPECT_EQ(::GetCurrentThreadId(), task.dwThread);
        EXPECT_EQ(c.nStatus, task.nStatus);
    }
    // A null task is answered with 0, the same value as a task that returned FALSE.
    EXPECT_EQ(0, pDialog->SendMessage(WM_DUI_RUNTASK, 0, reinterpret_cast<LPARAM>(&queue)));
}

TEST_F(DlgBaseMessagesTest, ChosenColourBecomesTheBackgroundIsStoredAndBroadcast)
{
    auto pDialog = OpenDialog(kSimpleXml);
    SelectBoxChoice choice;
    choice.nKind = SelectBoxChoice::KIND_COLOR;
    // The choice holds alpha, red, green and blue from the high byte down, while a COLORREF keeps
    // red in the low byte. 0xFF123456 therefore has to become RGB(0x12, 0x34, 0x56), with the
    // alpha dropped.
    choice.uColor = 0xFF123456;
    pDialog->SendMessage(WM_DUI_SKIN, DUI_SKIN_CHOICE, reinterpret_cast<LPARAM>(&choice));
    EXPECT_EQ(RGB(0x12, 0x34, 0x56), pDialog->GetBackgroundColor());
    EXPECT_FALSE(pDialog->HasBackgroundImage());
    // One choice must lead to exactly one store and one refresh.
    ASSERT_EQ(1u, windowServices.stores.size());
    EXPECT_EQ(DUI_BACKGROUND_COLOR, windowServices.stores[0].nType);
    EXPECT_EQ(RGB(0x12, 0x34, 0x56), windowServices.stores[0].crColor);
    EXPECT_EQ(1, windowServices.nRefreshes);
}

TEST_F(DlgBaseMessagesTest, ChosenSkinPictureIsStoredOnlyWhenItLoads)
{
    struct Case {
        int nKind;
        int nIndex;
        bool bStored;
        const wchar_t* pszFile;
    };
    const Case cases[] = {
        {SelectBoxChoice::KIND_PICTURE, 1, true, L"skins\\bg_red_300x200.png"},
        {SelectBoxChoice::KIND_PICTURE, 2, false, L""},  // names a missing file
        {SelectBoxChoice::KIND_PICTURE, 9, false, L""},  // no such entry
        {5, 1, false, L""},
    };
    for (const Case& c : cases) {
        // The recorder belongs to the fixture and would otherwise carry the previous row's store
        // into this one.
        windowServices.stores.clear();
        windowServices.nRefreshes = 0;
        // The explicit colour gives the failing rows a known background, so they can show that a
        // rejected choice left it unchanged.
        auto pDialog = OpenDialog(L"<dlg width='400' height='300' crbk='101010'/>");
        SelectBoxChoice choice;
        choice.nKind = c.nKind;
        choice.nPictureIndex = c.nIndex;
        pDialog->SendMessage(WM_DUI_SKIN, DUI_SKIN_CHOICE, reinterpret_cast<LPARAM>(&choice));
        EXPECT_EQ(c.bStored, pDialog->HasBackgroundImage() != FALSE) << c.nIndex;
        ASSERT_EQ(c.bStored ? 1u : 0u, windowServices.stores.size()) << c.nIndex;
        EXPECT_EQ(c.bStored ? 1 : 0, windowServices.nRefreshes) << c.nIndex;
        if (c.bStored) {
            EXPECT_EQ(DUI_BACKGROUND_FILE, windowServices.stores[0].nType);
            EXPECT_EQ(CString(c.pszFile), windowServices.stores[0].strFile);
        } else {
            EXPECT_EQ(RGB(0x10, 0x10, 0x10), pDialog->GetBackgroundColor()) << "the old background stays";
        }
    }
    auto pDialog = OpenDialog(kSimpleXml);
    // Neither a choice message with a null pointer nor the code 1003 may store anything. The last
    // row of the table stored nothing, so the list is already empty here.
    pDialog->SendMessage(WM_DUI_SKIN, DUI_SKIN_CHOICE, 0);
    pDialog->SendMessage(WM_DUI_SKIN, 1003, 0);
    EXPECT_TRUE(windowServices.stores.empty());
}

// A folder of this test, deleted with its files.
class Scratch {
public:
    Scratch()
    {
        wchar_t szTemp[MAX_PATH];
        ::GetTempPathW(MAX_PATH, szTemp);
        // GetTempPath returns a path that ends in a backslash, so none is added. The process id
        // keeps test programs that run at the same time out of each other's folder.
        m_strPath.Format(L"%svx-windows-%lu", szTemp, ::GetCurrentProcessId());
        ::CreateDirectoryW(m_strPath, nullptr);
    }
    ~Scratch()
    {
        // The order matters: RemoveDirectory works only on an empty folder, so files go first,
        // then the subfolders, then the folder itself. As a destructor this also runs when an
        // ASSERT leaves the test early.
        for (const CString& strFile : m_files) ::DeleteFileW(strFile);
        for (const CString& strFolder : m_folders) ::RemoveDirectoryW(strFolder);
        ::RemoveDirectoryW(m_strPath);
    }
    // Copies a fixture under a name of the caller's choosing, which lets a test give a file an
    // extension that does not match its contents. The path is noted for deletion.
    CString CopyOf(const CString& strFixture, const CString& strName)
    {
        const CString strPath = m_strPath + L"\\" + strName;
        ::CopyFileW(FixtureFolder() + L"\\" + strFixture, strPath, FALSE);
        m_files.push_back(strPath);
        return strPath;
    }
    // Writes ten bytes of plain text. Under a picture's name such a file passes a check of the
    // extension but cannot be loaded.
    CString Text(const CString& strName)
    {
        const CString strPath = m_strPath + L"\\" + strName;
        HANDLE hFile = ::CreateFileW(strPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD dwWritten = 0;
        ::WriteFile(hFile, "no picture", 10, &dwWritten, nullptr);
        ::CloseHandle(hFile);
        m_files.push_back(strPath);
        return strPath;
    }
    CString Folder(const CString& strName)
    {
        const CString strPath = m_strPath + L"\\" + strName;
        ::CreateDirectoryW(strPath, nullptr);
        m_folders.push_back(strPath);
        return strPath;
    }

private:
    CString m_strPath;
    std::vector<CString> m_files;
    std::vector<CString> m_folders;
};

// The drop handle the shell gives with WM_DROPFILES.
HDROP MakeDrop(const std::vector<CString>& paths)
{
    std::wstring list;
    // The extra character is each path's own terminator, and the null added after the loop ends
    // the list. The paths "a" and "bc" give a, 0, b, c, 0, 0: six characters.
    for (const CString& strPath : paths) list.append(strPath.GetString(), strPath.GetLength() + 1);
    list.push_back(L'\0');
    // GHND gives movable memory filled with zeros, so the fields of DROPFILES that are not set
    // below are 0.
    HGLOBAL hGlobal = ::GlobalAlloc(GHND, sizeof(DROPFILES) + list.size() * sizeof(wchar_t));
    auto* pDrop = static_cast<DROPFILES*>(::GlobalLock(hGlobal));
    // The offset from the start of the block to the list of paths, which follows the header
    // directly.
    pDrop->pFiles = sizeof(DROPFILES);
    pDrop->fWide = TRUE;
    memcpy(reinterpret_cast<BYTE*>(pDrop) + sizeof(DROPFILES), list.data(), list.size() * sizeof(wchar_t));
    ::GlobalUnlock(hGlobal);
    // The block is not freed here. Ownership goes to the window that receives the message, which
    // has to release it.
    return static_cast<HDROP>(hGlobal);
}

TEST_F(DlgBaseMessagesTest, DroppedPictureBecomesTheBackgroundAndTheDropIsAlwaysReleased)
{
    // Declared before any dialog, so it is destroyed after them and the files exist for as long as
    // a dialog may use them.
    Scratch scratch;
    const CString strUpper = scratch.CopyOf(L"skins\\bg_red_300x200.png", L"PICTURE.JPG");
    const CString strJpeg = scratch.CopyOf(L"skins\\bg_red_300x200.png", L"picture.jpeg");
    const CString strBroken = scratch.Text(L"broken.png");
    const CString strFolder = scratch.Folder(L"folder.png");
    const CString strSecond = scratch.CopyOf(L"skins\\bg_blue_64.png", L"second.png");
    struct Case {
        const char* pszWhat;
        std::vector<CString> paths;
        const wchar_t* pszStored;  // null: nothing stored
    };
    // The expected path is a pointer into one of the CString objects above, which must stay alive
    // and unchanged while the table is in use. The first entry with an accepted extension decides:
    // when broken.png fails to load, the picture behind it is not tried.
    const Case cases[] = {
        {"an upper-case extension counts", {strUpper}, strUpper},
        {"folders and four-letter extensions are skipped", {strFolder, strJpeg, strSecond, strUpper}, strSecond},
        {"a picture that does not load is not the choice", {strBroken, strUpper}, nullptr},
        {"nothing to take", {strJpeg}, nullptr},
    };
    // Set before the dialogs are opened, because the window style that accepts files is checked
    // right after opening.
    framework->SetConfig(L"enableDragFile", L"1");
    for (const Case& c : cases) {
        windowServices.stores.clear();
        auto pDialog = OpenDialog(L"<dlg width='400' height='300' crbk='101010'/>");
        EXPECT_TRUE(pDialog->GetExStyle() & WS_EX_ACCEPTFILES);
        HDROP hDrop = MakeDrop(c.paths);
        pDialog->SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(hDrop));
        // GlobalSize returns 0 for a handle that is no longer valid, which shows that the receiver
        // freed the block. This is checked before the rows divide, so it covers rejected drops
        // too.
        EXPECT_EQ(0u, ::GlobalSize(hDrop)) << c.pszWhat << ": the drop handle is released";
        if (c.pszStored == nullptr) {
            EXPECT_TRUE(windowServices.stores.empty()) << c.pszWhat;
            EXPECT_FALSE(pDialog->HasBackgroundImage()) << c.pszWhat;
            continue;
        }
        ASSERT_EQ(1u, windowServices.stores.size()) << c.pszWhat;
        EXPECT_EQ(CString(c.pszStored), windowServices.stores[0].strFile) << c.pszWhat;
        EXPECT_TRUE(pDialog->HasBackgroundImage()) << c.pszWhat;
        EXPECT_GT(windowServices.nRefreshes, 0) << c.pszWhat;
    }
    framework->SetConfig(L"enableDragFile", L"0");
    auto pDialog = OpenDialog(kSimpleXml);
    EXPECT_FALSE(pDialog->GetExStyle() & WS_EX_ACCEPTFILES) << "only \"1\" turns dropping on";
}

TEST_F(DlgBaseMessagesTest, TrayClicksBecomeActionsOrBringTheWindowBack)
{
    auto pDialog = OpenDialog(kSimpleXml);
    // The tray message carries the mouse message in its lParam.
    pDialog->SendMessage(WM_DUI_TRAY, 1, WM_LBUTTONDOWN);
    ASSERT_EQ(1u, controlServices.actions.size());
    EXPECT_EQ(DUI_ID_TRAY_ICON, controlServices.actions[0].uID);
    EXPECT_EQ(DUIMSG_CLICK, controlServices.actions[0].uMsg);
    EXPECT_EQ(CString(L"tray.icon"), controlServices.actions[0].strName);
    // The cast compares the address of the CDuiObject base, which may differ from the address of
    // the whole dialog object.
    EXPECT_EQ(static_cast<CDuiObject*>(pDialog.get()), controlServices.actions[0].pObject);

    pDialog->ShowWindow(SW_HIDE);
    // Without the setting a double click shows the hidden window and sends no action, so the count
    // stays at 1.
    pDialog->SendMessage(WM_DUI_TRAY, 1, WM_LBUTTONDBLCLK);
    EXPECT_TRUE(pDialog->IsWindowVisible());
    EXPECT_EQ(1u, controlServices.actions.size());

    // Changed while the dialog is open: the next double click must already follow the new value
    // and send a press.
    framework->SetConfig(L"trayDbClickMsg", L"1");
    pDialog->SendMessage(WM_DUI_TRAY, 1, WM_LBUTTONDBLCLK);
    ASSERT_EQ(2u, controlServices.actions.size());
    EXPECT_EQ(DUIMSG_PRESS, controlServices.actions[1].uMsg);

    pDialog->SendMessage(WM_DUI_TRAY, 1, WM_MOUSEMOVE);
    EXPECT_EQ(2u, controlServices.actions.size());
}

TEST_F(DlgBaseMessagesTest, TrayRightClickOpensTheTrayMenuAtTheCursor)
{
    auto pDialog = OpenDialog(kSimpleXml);
    ::SetCursorPos(40, 50);
    // The first click comes before SetTrayMenu and shows the defaults, a menu named menu_tray
    // without a handler. The second shows that the custom values replace them.
    pDialog->SendMessage(WM_DUI_TRAY, 1, WM_RBUTTONUP);
    RecordingHandler handler;
    pDialog->SetTrayMenu(L"menu_custom", &handler);
    pDialog->SendMessage(WM_DUI_TRAY, 1, WM_RBUTTONUP);
    ASSERT_EQ(2u, windowServices.trayMenus.size());
    EXPECT_EQ(CString(L"menu_tray"), windowServices.trayMenus[0].strMenu);
    EXPECT_EQ(CPoint(40, 50), windowServices.trayMenus[0].ptCursor);
    EXPECT_EQ(nullptr, windowServices.trayMenus[0].pHandler);
    EXPECT_EQ(CString(L"menu_custom"), windowServices.trayMenus[1].strMenu);
    EXPECT_EQ(&handler, windowServices.trayMenus[1].pHandler);
}

TEST_F(DlgBaseMessagesTest, TrayMenuOpensAboveTheCursorAndStaysOnScreen)
{
    struct Case {
        CRect rcMenu;  // at the cursor
        CPoint ptPlaced;
    };
    // Each menu is 120 wide and 200 high on a screen 1280 wide. The first moves up from 700 to
    // 500. The second would end at 1320, so it also moves left from 1200 to 1080. The third would
    // start at -100 and is put at 10 instead.
    const Case cases[] = {
        {CRect(500, 700, 620, 900), CPoint(500, 500)},  // above the cursor
        {CRect(1200, 700, 1320, 900), CPoint(1080, 500)},  // near the right edge: left of it too
        {CRect(500, 100, 620, 300), CPoint(500, 10)},  // would leave the top: just below it
    };
    for (const Case& c : cases) EXPECT_EQ(c.ptPlaced, CDlgBase::PlaceTrayMenu(c.rcMenu, 1280)) << c.rcMenu.left;
}

// Writes a hand-over record as a second start would, and keeps the mapping open meanwhile.
class HandOver {
public:
    explicit HandOver(const std::function<void(DuiInstanceMessage&)>& fill)
    {
        // The mapping is backed by the paging file and found by its name, so the receiver needs no
        // handle from the sender.
        m_hMapping = ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, DUI_INSTANCE_MAPPING_SIZE,
                                          DUI_INSTANCE_MAPPING_NAME);
        // The text field alone takes 10240 wide characters, so the record is built on the heap
        // rather than the stack.
        auto pRecord = std::make_unique<DuiInstanceMessage>();
        // Zeroing makes each text field an empty, terminated string unless the case fills it. The
        // callback runs last and can also replace the two defaults set here.
        memset(pRecord.get(), 0, sizeof(DuiInstanceMessage));
        pRecord->nControlID = 100;
        pRecord->lParam = 1;
        fill(*pRecord);
        void* pView = ::MapViewOfFile(m_hMapping, FILE_MAP_ALL_ACCESS, 0, 0, 0);
        memcpy(pView, pRecord.get(), sizeof(DuiInstanceMessage));
        ::UnmapViewOfFile(pView);
    }
    // Until this handle is closed the record stays available, although the view used to write it
    // is already unmapped.
    ~HandOver() { ::CloseHandle(m_hMapping); }
    // A copy would close the same handle a second time.
    HandOver(const HandOver&) = delete;
    HandOver& operator=(const HandOver&) = delete;

private:
    HANDLE m_hMapping = nullptr;
};

void Copy(wchar_t* pszField, const wchar_t* pszText) { wcscpy(pszField, pszText); }

TEST_F(DlgBaseMessagesTest, HandOverIsTakenByTheMainWindowForItsApplicationAndKey)
{
    // Registering the same name yields the same message number throughout the session, which is
    // how two separate processes agree on it.
    const UINT uMessage = ::RegisterWindowMessageW(DUI_INSTANCE_MESSAGE_NAME);
    auto pMain = OpenDialog(kSimpleXml);
    auto pOther = OpenDialog(kSimpleXml);
    windowServices.pMainDialog = pMain.get();
    controlServices.onBroadcast = [](RecordingControlServices::Broadcast& broadcast) {
        // Copies the text while the broadcast is running, so the later checks do not depend on how
        // long the record behind lParam lives.
        broadcast.strText = reinterpret_cast<const DuiInstanceMessage*>(broadcast.lParam)->wszText;
    };
    const std::wstring strLong(20000, L'x');
    struct Case {
        const char* pszWhat;
        CDlgBase* pReceiver;
        WPARAM wAppID;
        std::function<void(DuiInstanceMessage&)> fill;
        LRESULT nAnswer;
        int nTextLength;  // of the forwarded text; -1 when nothing is forwarded
    };
    const Case cases[] = {
        {"taken", pMain.get(), 11161, [](DuiInstanceMessage& r) {
             Copy(r.wszKey, L"VexanorWindowsTest");
             // This path has 22 characters, the length the row expects to be forwarded.
             Copy(r.wszText, L"C:\\Vexanor\\Vexanor.exe");
             r.wParam = 11161;
         }, 1, 22},
        {"not the main window", pOther.get(), 11161, [](DuiInstanceMessage& r) { Copy(r.wszKey, L"VexanorWindowsTest"); }, 0, -1},
        {"another application", pMain.get(), 11162, [](DuiInstanceMessage& r) { Copy(r.wszKey, L"VexanorWindowsTest"); }, 0, -1},
        {"another key", pMain.get(), 11161, [](DuiInstanceMessage& r) { Copy(r.wszKey, L"OtherSkin"); }, 0, -1},
        {"key without its end", pMain.get(), 11161, [](DuiInstanceMessage& r) { wmemset(r.wszKey, L'V', 128); }, 0, -1},
        {"text without its end", pMain.get(), 11161, [](DuiInstanceMessage& r) {
             Copy(r.wszKey, L"VexanorWindowsTest");
             wmemset(r.wszControlName, L'n', 64);
             wmemset(r.wszText, L't', 10240);
             // The bytes read as two L'A' characters, so a reader that ran on would report a
             // longer text. The expected 10239 is the field's 10240 less one place for the
             // terminator.
             r.uReserved = 0x00410041;  // text past the field must not be read
         }, 1, 10239},
    };
    for (const Case& c : cases) {
        controlServices.broadcasts.clear();
        // Lives for one round, so the mapping is closed before the next round creates one under
        // the same name.
        HandOver handOver(c.fill);
        EXPECT_EQ(c.nAnswer, c.pReceiver->SendMessage(uMessage, c.wAppID)) << c.pszWhat;
        if (c.nTextLength < 0) {
            EXPECT_TRUE(controlServices.broadcasts.empty()) << c.pszWhat;
            continue;
        }
        ASSERT_EQ(1u, controlServices.broadcasts.size()) << c.pszWhat;
        const RecordingControlServices::Broadcast& broadcast = controlServices.broadcasts[0];
        EXPECT_EQ(100u, broadcast.uID) << c.pszWhat;
        // Only the first row puts a value into the record's wParam, and its text length of 22
        // identifies it. The overlong row leaves the field at 0.
        EXPECT_EQ(c.wAppID == 11161 && c.nTextLength == 22 ? 11161u : 0u, broadcast.wParam) << c.pszWhat;
        EXPECT_EQ(c.nTextLength, broadcast.strText.GetLength()) << c.pszWhat;
        // The name field holds 64 characters, so at most 63 remain beside the terminator, even
        // when the sender filled it completely.
        EXPECT_LE(broadcast.strName.GetLength(), 63) << c.pszWhat;
    }
}

}  // namespace
