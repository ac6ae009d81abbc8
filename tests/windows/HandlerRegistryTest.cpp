// The handler registry on real dialogs: binding to named controls, broadcasts in registration
// order, handler timers of the main window, the window-background protocol with the first
// handler, control lookups, removal and the order of deletion at shutdown.
#include <afxwin.h>

#include <gtest/gtest.h>

#include "DuiEvent.h"
#include "SystemTestKit.h"

using namespace SystemTest;

namespace {

// Its destructor appends "delete" and its name to the log, so a test can read where a dialog's
// deletion falls among the handlers' entries. The log is borrowed and must outlive the dialog.
class LoggingDialog : public CDlgBase {
public:
    LoggingDialog(std::string strName, EventLog* pLog)
        : CDlgBase(DuiSystem::GetDefaultTemplateId()), m_strName(strName), m_pLog(pLog)
    {
    }
    ~LoggingDialog() override { m_pLog->push_back("delete " + m_strName); }

private:
    std::string m_strName;
    EventLog* m_pLog;
};

// GoogleTest makes a new fixture object for each test, so each one starts with an empty log, its
// own framework and a freshly opened main dialog.
class HandlerRegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::SetCursorPos(0, 0);
        pMain = OpenMainDialog();
        // A fatal failure here makes GoogleTest skip the test body, which is why the tests use
        // pMain without checking it.
        ASSERT_NE(nullptr, pMain);
    }

    CControlBase* Control(const wchar_t* pszName) { return pMain->GetControl(pszName); }

    // Members are destroyed in reverse order of declaration, so this one must stay above the
    // framework.
    EventLog log;  // outlives the framework, whose handlers write to it when they go
    Framework framework;
    CDlgBase* pMain = nullptr;
};

TEST_F(HandlerRegistryTest, ABoundHandlerGetsTheEventsOfItsControlAndOfTheControlsBelowIt)
{
    auto* pDialogHandler = new ProbeHandler("dialog");
    auto* pPanelHandler = new ProbeHandler("panel");
    // An empty name binds the handler to the dialog itself. The last argument asks for the init
    // call: TRUE gives one init here, FALSE gives none for the panel's handler.
    ASSERT_TRUE(DuiSystem::BindDuiHandler(pMain, pDialogHandler, L"", TRUE));
    ASSERT_TRUE(DuiSystem::BindDuiHandler(pMain, pPanelHandler, L"panel.side", FALSE));
    EXPECT_EQ(1, pDialogHandler->nInits);
    EXPECT_EQ(0, pPanelHandler->nInits);
    EXPECT_EQ(static_cast<CDuiObject*>(pMain), pDialogHandler->GetDuiObject());
    EXPECT_EQ(static_cast<CDuiObject*>(Control(L"panel.side")), pPanelHandler->GetDuiObject());

    // btn.inner lies below panel.side, so the search upwards meets the panel's handler first.
    // btn.plain has no handler nearer than the dialog's.
    ClickControl(*pMain, Control(L"btn.inner"));
    ClickControl(*pMain, Control(L"btn.plain"));
    EXPECT_EQ(1, pPanelHandler->Count(L"btn.inner", DUIMSG_CLICK));
    EXPECT_EQ(0, pPanelHandler->Count(L"btn.plain", DUIMSG_CLICK));
    EXPECT_EQ(1, pDialogHandler->Count(L"btn.plain", DUIMSG_CLICK));
    EXPECT_EQ(0, pDialogHandler->Count(L"btn.inner", DUIMSG_CLICK)) << "the nearest handler takes it";

    // A handler finds the controls of its dialog through the registry's lookups.
    EXPECT_EQ(Control(L"btn.inner"), pDialogHandler->GetControl(L"btn.inner"));
    // The id is read from the control itself, so the test does not depend on its value.
    EXPECT_EQ(Control(L"btn.plain"), pDialogHandler->GetControl(Control(L"btn.plain")->GetID()));
}

TEST_F(HandlerRegistryTest, AMissingControlNameRegistersTheHandlerWithoutBindingIt)
{
    auto* pHandler = new ProbeHandler("lost");
    // FALSE here means only "not bound". The handler is registered all the same and belongs to the
    // framework, so the test must not delete it.
    EXPECT_FALSE(DuiSystem::BindDuiHandler(pMain, pHandler, L"no.such.control", TRUE));
    EXPECT_EQ(1, framework->GetDuiHandlerCount());
    EXPECT_EQ(0, pHandler->nInits);
    EXPECT_EQ(nullptr, pHandler->GetDuiObject());
    framework->BroadcastDuiMessage(7, L"anyone", DUIMSG_CLICK, 0, 0);
    EXPECT_EQ(1, pHandler->Count(L"anyone", DUIMSG_CLICK)) << "it still hears broadcasts";

    // On the stack on purpose: the framework deletes the handlers registered with it, so the call
    // with a null object has to refuse this one before registering it.
    ProbeHandler unowned;
    EXPECT_FALSE(DuiSystem::BindDuiHandler(nullptr, &unowned, L"", TRUE));
    EXPECT_FALSE(DuiSystem::BindDuiHandler(pMain, nullptr, L"", TRUE));
    EXPECT_EQ(1, framework->GetDuiHandlerCount()) << "nothing registered for a null object or handler";
}

TEST_F(HandlerRegistryTest, OneHandlerBoundTwiceIsRegisteredOnceAndDeletedOnce)
{
    auto* pHandler = new ProbeHandler("twice", &log);
    ASSERT_TRUE(DuiSystem::BindDuiHandler(pMain, pHandler, L"btn.plain", FALSE));
    // Both controls point to the handler, but the registry holds one entry. With two entries,
    // shutdown would delete the same object twice.
    ASSERT_TRUE(DuiSystem::BindDuiHandler(pMain, pHandler, L"btn.inner", FALSE));
    EXPECT_EQ(1, framework->GetDuiHandlerCount());
    EXPECT_EQ(pHandler, Control(L"btn.plain")->GetDuiHandler());
    EXPECT_EQ(pHandler, Control(L"btn.inner")->GetDuiHandler());
    // Released by hand, so that what the deletion logs can be checked while the log still exists.
    framework.Release();
    EXPECT_EQ(EventLog{"delete twice"}, log);
}

TEST_F(HandlerRegistryTest, BroadcastsGoInRegistrationOrderAndReachHandlersRegisteredMeanwhile)
{
    EXPECT_EQ(0, framework->BroadcastDuiMessage(1, L"nobody", DUIMSG_CLICK, 0, 0));
    auto* pFirst = new ProbeHandler("first", &log);
    auto* pSecond = new ProbeHandler("second", &log);
    framework->AppendDuiHandler(pFirst);
    framework->AppendDuiHandler(pSecond);
    // Neither the repeated handler nor the null one may add an entry. The callback below relies on
    // this, since it acts only while the count is exactly 2.
    framework->AppendDuiHandler(pFirst);
    framework->AppendDuiHandler(nullptr);
    // Runs in the middle of the broadcast. On the first call the count is 2, so "late" is appended
    // and the count becomes 3; a later call would add nothing.
    pFirst->onMessage = [this](UINT, const CString&, UINT, WPARAM, LPARAM) -> LRESULT {
        if (framework->GetDuiHandlerCount() == 2) framework->AppendDuiHandler(new ProbeHandler("late", &log));
        return 5;
    };
    // The first handler returns 5, yet the broadcast goes on to the others and still returns 0.
    EXPECT_EQ(0, framework->BroadcastDuiMessage(9, L"news", DUIMSG_VALUECHANGE, 3, 4));
    EXPECT_EQ((EventLog{"first news", "second news", "late news"}), log);
    ASSERT_EQ(1u, pSecond->messages.size());
    const ProbeHandler::Message& message = pSecond->messages[0];
    EXPECT_EQ(9u, message.uID);
    EXPECT_EQ(static_cast<UINT>(DUIMSG_VALUECHANGE), message.uMsg);
    EXPECT_EQ(3u, message.wParam);
    EXPECT_EQ(4, message.lParam);

    EXPECT_EQ(pFirst, framework->GetDuiHandlerAt(0));
    EXPECT_EQ(nullptr, framework->GetDuiHandlerAt(-1));
    // Valid positions run from 0 to the count less one, so the count itself is the first position
    // past the end.
    EXPECT_EQ(nullptr, framework->GetDuiHandlerAt(framework->GetDuiHandlerCount()));
}

TEST_F(HandlerRegistryTest, ARemovedHandlerLeavesItsControlsWhoseEventsGoToTheNextHandlerUp)
{
    auto* pDialogHandler = new ProbeHandler("dialog", &log);
    auto* pButtonHandler = new ProbeHandler("button", &log);
    ASSERT_TRUE(DuiSystem::BindDuiHandler(pMain, pDialogHandler, L"", FALSE));
    ASSERT_TRUE(DuiSystem::BindDuiHandler(pMain, pButtonHandler, L"btn.plain", FALSE));

    // Removal also deletes the handler, so from here on pButtonHandler may not be dereferenced.
    EXPECT_TRUE(framework->RemoveDuiHandler(pButtonHandler));
    EXPECT_EQ(EventLog{"delete button"}, log);
    // The control has to drop its pointer, or the click below would reach a deleted object.
    EXPECT_EQ(nullptr, Control(L"btn.plain")->GetDuiHandler());
    EXPECT_EQ(1, framework->GetDuiHandlerCount());

    ClickControl(*pMain, Control(L"btn.plain"));
    EXPECT_EQ(1, pDialogHandler->Count(L"btn.plain", DUIMSG_CLICK));

    ProbeHandler stranger;
    EXPECT_FALSE(framework->RemoveDuiHandler(&stranger)) << "not registered: not deleted";
    EXPECT_FALSE(framework->RemoveDuiHandler(nullptr));
}

TEST_F(HandlerRegistryTest, HandlerTimersOfTheMainWindowReachEveryHandlerWithTheirIds)
{
    auto* pHome = new ProbeHandler("home");
    auto* pUpdate = new ProbeHandler("update");
    framework->AppendDuiHandler(pHome);
    framework->AppendDuiHandler(pUpdate);
    // The timer without a name can be removed only by its id, the named one by its name as well.
    // An id of 0 means that no timer was made.
    const UINT uHomeTimer = DuiSystem::AddMainWindowTimer(10, L"", TRUE);
    const UINT uUpdateTimer = DuiSystem::AddMainWindowTimer(10, L"update.poll", TRUE);
    ASSERT_NE(0u, uHomeTimer);
    ASSERT_NE(0u, uUpdateTimer);
    EXPECT_TRUE(pMain->HasTimer(uHomeTimer));
    EXPECT_EQ(CString(L"update.poll"), pMain->GetTimerName(uUpdateTimer));

    // Ticks arrive through the message loop, so messages are pumped until both handlers have seen
    // both ids: four conditions in all.
    EXPECT_TRUE(VxTest::PumpUntil([&]() {
        return pHome->SawTick(uHomeTimer) && pHome->SawTick(uUpdateTimer) && pUpdate->SawTick(uHomeTimer) &&
               pUpdate->SawTick(uUpdateTimer);
    }));
    for (const ProbeHandler::Tick& tick : pUpdate->ticks)
        EXPECT_EQ(tick.uTimerID == uUpdateTimer ? CString(L"update.poll") : CString(), tick.strName);

    DuiSystem::RemoveMainWindowTimer(uHomeTimer);
    DuiSystem::RemoveMainWindowTimerByName(L"update.poll");
    EXPECT_FALSE(pMain->HasTimer(uHomeTimer));
    EXPECT_FALSE(pMain->HasTimer(uUpdateTimer));
}

// Uses a plain TEST because the fixture would open a main dialog. Adding a timer must then return
// 0, and both removals must do nothing.
TEST(HandlerTimersWithoutMainWindow, AreNotMade)
{
    Framework framework;
    EXPECT_EQ(0u, DuiSystem::AddMainWindowTimer(10, L"nowhere", TRUE));
    DuiSystem::RemoveMainWindowTimer(1);
    DuiSystem::RemoveMainWindowTimerByName(L"nowhere");
}

// Keeps the window background as the application's main handler does.
class BackgroundHandler : public ProbeHandler {
public:
    // uMsg selects the step: 1 asks for the kind, 2 reads the value of the kind in wParam, 3
    // stores kind and value. The base class records each message first, so the test can count even
    // those answered with 0.
    LRESULT OnDuiMessage(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam) override
    {
        ProbeHandler::OnDuiMessage(uID, strName, uMsg, wParam, lParam);
        if (uID != 905 || strName != L"skin.wnd") return 0;
        switch (uMsg) {
        case 1:
            *reinterpret_cast<int*>(wParam) = nType;
            // The kind is written even when bKept is FALSE; the caller has to go by the return
            // value.
            return bKept;
        case 2:
            // lParam points to a variable whose type depends on the kind: int for 0, COLORREF for
            // 1, CString for 2. A wrong pairing would write through a pointer of the wrong type.
            if (wParam == 0) *reinterpret_cast<int*>(lParam) = nResourceID;
            if (wParam == 1) *reinterpret_cast<COLORREF*>(lParam) = crColor;
            if (wParam == 2) *reinterpret_cast<CString*>(lParam) = strFile;
            return 1;
        case 3:
            // Only the value of the stored kind is replaced; those of the other kinds keep what
            // they held.
            nType = static_cast<int>(wParam);
            if (wParam == 0) nResourceID = static_cast<int>(lParam);
            if (wParam == 1) crColor = static_cast<COLORREF>(lParam);
            // The string is copied, so the caller's CString need only live for the length of the
            // call.
            if (wParam == 2) strFile = *reinterpret_cast<const CString*>(lParam);
            return 1;
        default:
            return 0;
        }
    }

    BOOL bKept = TRUE;
    int nType = 0;
    int nResourceID = 0;
    COLORREF crColor = 0;
    CString strFile;
};

TEST_F(HandlerRegistryTest, TheWindowBackgroundIsKeptByTheFirstHandler)
{
    int nType = -1, nResourceID = 0;
    COLORREF crColor = 0;
    CString strFile;
    EXPECT_FALSE(framework->QueryWindowBackground(&nType, &nResourceID, &crColor, &strFile)) << "no handler";
    EXPECT_FALSE(framework->StoreWindowBackground(1, 0, RGB(1, 2, 3), L""));

    auto* pKeeper = new BackgroundHandler;
    auto* pOther = new ProbeHandler("other");
    framework->AppendDuiHandler(pKeeper);
    framework->AppendDuiHandler(pOther);
    struct Case {
        int nType;
        int nResourceID;
        COLORREF crColor;
        const wchar_t* pszFile;
    };
    for (const Case& stored : {Case{0, 12, 0, L""}, Case{1, 0, RGB(10, 20, 30), L""}, Case{2, 0, 0, L"C:\\bk.png"}}) {
        EXPECT_TRUE(framework->StoreWindowBackground(stored.nType, stored.nResourceID, stored.crColor, stored.pszFile));
        // The outputs are reset in each round to show what the query fills in. The first round
        // stores resource 12 and the second, a colour, expects 0 for the resource, so a value left
        // from another kind must not come back.
        nType = -1;
        nResourceID = 0;
        crColor = 0;
        strFile.Empty();
        ASSERT_TRUE(framework->QueryWindowBackground(&nType, &nResourceID, &crColor, &strFile)) << stored.nType;
        EXPECT_EQ(stored.nType, nType);
        EXPECT_EQ(stored.nResourceID, nResourceID);
        EXPECT_EQ(stored.crColor, crColor);
        EXPECT_EQ(CString(stored.pszFile), strFile);
    }
    EXPECT_TRUE(pOther->messages.empty()) << "only the first handler is asked";

    // The count is taken before the bad call: if it is unchanged afterwards, kind 5 was refused
    // without asking the handler.
    const size_t nAsked = pKeeper->messages.size();
    EXPECT_FALSE(framework->StoreWindowBackground(5, 0, 0, L"")) << "an unknown kind is not stored";
    EXPECT_EQ(nAsked, pKeeper->messages.size());
    pKeeper->bKept = FALSE;
    EXPECT_FALSE(framework->QueryWindowBackground(&nType, &nResourceID, &crColor, &strFile));
}

TEST_F(HandlerRegistryTest, LookupsByNameStayBelowTheObjectWhileLookupsByIdSearchEveryDialog)
{
    CDlgBase* pOther = DuiSystem::CreateDialogFromXml(L"dlg_other", nullptr, L"", FALSE, 0, TRUE);
    ASSERT_NE(nullptr, pOther);
    CControlBase* pOtherButton = pOther->GetControl(L"btn.other");
    CControlBase* pPanel = Control(L"panel.side");
    CControlBase* pInner = Control(L"btn.inner");

    EXPECT_EQ(pInner, DuiSystem::GetControlByName(pMain, L"btn.inner"));
    EXPECT_EQ(pInner, DuiSystem::GetControlByName(pPanel, L"btn.inner"));
    EXPECT_EQ(pPanel, DuiSystem::GetControlByName(pPanel, L"panel.side")) << "its own name";
    EXPECT_EQ(nullptr, DuiSystem::GetControlByName(pMain, L"btn.other")) << "not beyond the object";
    // A null object finds nothing, although a control of that name exists.
    EXPECT_EQ(nullptr, DuiSystem::GetControlByName(nullptr, L"btn.inner"));

    EXPECT_EQ(pInner, DuiSystem::GetControlById(pPanel, pInner->GetID()));
    // The search starts from the main dialog, but an id is not confined to it, unlike the name in
    // the lookups above.
    EXPECT_EQ(pOtherButton, DuiSystem::GetControlById(pMain, pOtherButton->GetID())) << "found in another dialog";
    EXPECT_EQ(pOtherButton, framework->GetControlByIdInDialogs(pOtherButton->GetID()));
    EXPECT_EQ(nullptr, DuiSystem::GetControlById(nullptr, pInner->GetID()));

    EXPECT_EQ(pOtherButton, DuiSystem::GetDialogControl(L"dlg_other", L"btn.other"));
    // btn.inner exists, but in the main dialog; the lookup stays within the dialog it names.
    EXPECT_EQ(nullptr, DuiSystem::GetDialogControl(L"dlg_other", L"btn.inner"));
    EXPECT_EQ(nullptr, DuiSystem::GetDialogControl(L"dlg_none", L"btn.other"));
}

TEST_F(HandlerRegistryTest, ShutdownDeletesTheHandlersInRegistrationOrderBeforeTheDialogs)
{
    // Dialogs and handlers are added alternately, so the expected log cannot come from one common
    // order of creation: both handlers must go first, then both dialogs.
    framework->AddDuiDialog(new LoggingDialog("dialog 1", &log));
    framework->AppendDuiHandler(new ProbeHandler("handler 1", &log));
    framework->AddDuiDialog(new LoggingDialog("dialog 2", &log));
    ASSERT_TRUE(DuiSystem::BindDuiHandler(pMain, new ProbeHandler("handler 2", &log), L"btn.plain", FALSE));
    framework.Release();
    EXPECT_EQ((EventLog{"delete handler 1", "delete handler 2", "delete dialog 1", "delete dialog 2"}), log);
}

}  // namespace
