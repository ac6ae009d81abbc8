// A panel with a UI plug-in (PanelPlugin.dll): loading by file or XML-table name, Initialize with
// the panel as it was then, every hook the panel hands on, the release and unload with the
// panel, and a failed load that leaves an ordinary panel.
#include <gtest/gtest.h>

#include <cstring>

#include "DuiScrollVertical.h"
#include "InputControlsTestKit.h"
#include "PanelPluginRecord.h"
#include "PanelTestKit.h"

using namespace PanelTest;

// extern "C" keeps the exported name plain, so that it equals the string in
// kPanelPluginRecordExport by which the DLL finds it; change both together.
extern "C" __declspec(dllexport) PanelPluginRecord* VxPanelPluginRecord()
{
    // Zeroed static storage that lives as long as the program, so the plug-in can still note its
    // last release while its panel is being deleted.
    static PanelPluginRecord s_record = {};
    return &s_record;
}

namespace {

const wchar_t kPluginDll[] = L"PanelPlugin.dll";

PanelPluginRecord& Record() { return *VxPanelPluginRecord(); }

// The hooks the plug-in saw since the last call, joined by spaces; forgets them.
CString TakeCalls()
{
    CString strCalls;
    for (int i = 0; i < Record().nCalls; ++i) {
        if (!strCalls.IsEmpty()) strCalls += L" ";
        strCalls += Record().aszCalls[i];
    }
    // Only the count is reset. The other fields keep their last values, so a test may call this
    // and still read rcLayout or ptMouse afterwards.
    Record().nCalls = 0;
    return strCalls;
}

// The plug-in beside the program (a copy in the skin's folder): the only place one is loaded from.
CString PluginPath() { return kPluginDll; }

// GetModuleHandleW adds no reference, so asking does not itself keep the DLL loaded.
bool PluginModuleLoaded() { return ::GetModuleHandleW(kPluginDll) != nullptr; }

// The record is shared by the tests, so SetUp starts each from zero. The dialog is declared after
// the skin and so goes first, taking its panels and their plug-ins with it while the skin still
// exists.
class PanelPluginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::memset(&Record(), 0, sizeof(PanelPluginRecord));
        // Comes after the memset, which would wipe it. Green stands out from the white surface;
        // the zeroed value would paint black.
        Record().crFill = RGB(0, 160, 0);
        // A DLL left over from an earlier test would spoil the unload checks and block the
        // overwriting copy below.
        ASSERT_FALSE(PluginModuleLoaded()) << "no test leaves the plug-in loaded";
        ::CopyFileW((VxTest::ExeDir() + L"\\" + kPluginDll).c_str(), DuiSystem::GetExePath() + kPluginDll, FALSE);
    }

    // A panel at (10, 20, 210, 120) with the plug-in named first and a tall child.
    CDuiPanel* LoadPluginPanel(const CString& strPlugin)
    {
        CString strXml;
        // Attributes take effect in the order written, so "plugin" is handled while the panel
        // still has no position. The child is 300 high in a 100 high panel, which gives the
        // vertical bar 200 pixels to scroll.
        strXml.Format(L"<div name='plug' plugin='%s' pos='10,20,210,120'><rect name='tall' pos='0,0,100,300'/></div>",
                      strPlugin.GetString());
        return LoadPanel(dialog, strXml);
    }

    // Deletes the panel as its owner does.
    void DeletePanel(CDuiPanel* pPanel)
    {
        // The dialog owns what is in this list, so the entry has to go before the delete or the
        // panel would be deleted twice. The panel must be in the list: erasing end() is undefined.
        auto& controls = dialog.controls;
        controls.erase(std::find(controls.begin(), controls.end(), pPanel));
        delete pPanel;
    }

    PanelSkin skin;
    FakeDialog dialog{true};
};

TEST_F(PanelPluginTest, InitialisesThePluginWithThePanelAsItWasWhenNamed)
{
    CDuiPanel* pPanel = LoadPluginPanel(PluginPath());
    ASSERT_NE(nullptr, pPanel->GetPluginObject());
    EXPECT_NE(nullptr, pPanel->GetPluginModule());
    EXPECT_EQ(PluginPath(), pPanel->GetPluginName());
    EXPECT_EQ(1, Record().nCreated);
    EXPECT_EQ(0u, Record().nIDTemplate) << "no dialog template behind the fake dialog";
    EXPECT_EQ(dialog.window->Get(), Record().hDialog);
    EXPECT_STREQ(L"plug", Record().szPanelName);
    EXPECT_EQ(CRect(0, 0, 0, 0), CRect(Record().rcInitialize)) << "\"pos\" comes after \"plugin\"";
    EXPECT_EQ(CRect(10, 20, 210, 120), CRect(Record().rcLayout)) << "the first layout brings the real one";
    // Find answering 0 means the calls begin with these two; more may follow.
    EXPECT_TRUE(TakeCalls().Find(L"Initialize LayoutInRect") == 0);

    IDuiHostWnd* pHost = pPanel->QueryHostWnd();
    EXPECT_EQ(Record().pHost, pHost);
    // QueryHostWnd takes one reference, so 0 after one Release shows that none was held before it.
    // The pointer stays usable below because the panel, not the count, keeps the interface alive.
    EXPECT_EQ(0u, pHost->Release()) << "the pointer handed to Initialize is not counted";
    EXPECT_EQ(dialog.window->Get(), Record().pHost->GetHostHWnd());
}

TEST_F(PanelPluginTest, HooksGoToThePluginWithItsAnswers)
{
    CDuiPanel* pPanel = LoadPluginPanel(PluginPath());
    InputControlsTest::Surface surface(240, 140);
    // Both answers are tried, so a hook that returned a fixed value instead of the plug-in's would
    // fail in one of the rounds.
    for (const BOOL bAnswer : {TRUE, FALSE}) {
        Record().bAnswer = bAnswer;
        TakeCalls();
        const CPoint point(30, 40);
        struct Hook {
            LPCTSTR lpszCall;
            BOOL bAnswer;
        };
        // A braced list is evaluated from left to right, so the hooks run in table order. The
        // expected call string built below relies on that.
        const Hook hooks[] = {
            {L"OnFocusChange", pPanel->OnFocusChange(TRUE)},
            {L"AcceptsMouse", pPanel->AcceptsMouse(5, point)},
            {L"OnMouseMove", pPanel->OnMouseMove(5, point)},
            {L"OnLButtonDown", pPanel->OnLButtonDown(5, point)},
            {L"OnLButtonUp", pPanel->OnLButtonUp(5, point)},
            {L"OnLButtonDblClk", pPanel->OnLButtonDblClk(5, point)},
            {L"OnRButtonDown", pPanel->OnRButtonDown(5, point)},
            {L"OnRButtonUp", pPanel->OnRButtonUp(5, point)},
            {L"OnRButtonDblClk", pPanel->OnRButtonDblClk(5, point)},
            {L"OnKeyDown", pPanel->OnKeyDown(VK_F5, 2, 0x11)},
            {L"OnTimer", pPanel->OnTimerTick()},
        };
        const CString strCalls = TakeCalls();
        CString strExpected;
        for (const Hook& hook : hooks) {
            EXPECT_EQ(bAnswer, hook.bAnswer) << hook.lpszCall;
            strExpected += (strExpected.IsEmpty() ? L"" : L" ") + CString(hook.lpszCall);
        }
        EXPECT_STREQ(strExpected.GetString(), strCalls.GetString());
    }
    EXPECT_TRUE(Record().bFocus);
    EXPECT_EQ(CPoint(30, 40), CPoint(Record().ptMouse));
    EXPECT_EQ(static_cast<UINT>(VK_F5), Record().nKey);
    EXPECT_EQ(2u, Record().nRepeat);
    // The mouse hooks wrote 5 into this same field; the later key hook replaced it with 0x11.
    EXPECT_EQ(0x11u, Record().nFlags);
    // The panel's tick carries no timer id or name. The record was zero before too, so it is the
    // call list above that proves the hook ran.
    EXPECT_EQ(0u, Record().uTimerID);
    EXPECT_STREQ(L"", Record().szTimerName);

    surface.Paint(*pPanel);
    EXPECT_EQ(0, TakeCalls().Find(L"DrawControl")) << "the plug-in draws before the children";
    EXPECT_EQ(CRect(0, 0, 240, 140), CRect(Record().rcDraw));
    // x = 150 lies between the child, which ends at 110, and the bar, which starts at 202, so only
    // the plug-in's fill can colour it. x = 220 below is right of the panel and stays white.
    EXPECT_TRUE(VxTest::ColorNear(RGB(0, 160, 0), surface.Pixel(150, 60))) << "the plug-in draws the panel";
    EXPECT_EQ(RGB(255, 255, 255), surface.Pixel(220, 60));
}

TEST_F(PanelPluginTest, StatesLayoutCacheAndUnclaimedEventsGoToThePluginToo)
{
    CDuiPanel* pPanel = LoadPluginPanel(PluginPath());
    // Drops the calls made while loading, so that the list compared below holds just these five
    // state changes.
    TakeCalls();
    pPanel->SetVisibleState(FALSE);
    EXPECT_FALSE(Record().bVisible);
    pPanel->SetVisibleState(TRUE);
    EXPECT_TRUE(Record().bVisible);
    pPanel->SetHideState(TRUE);
    EXPECT_FALSE(Record().bVisible) << "hidden is told as not visible";
    pPanel->SetHideState(FALSE);
    EXPECT_TRUE(Record().bVisible);
    pPanel->SetDisableState(TRUE);
    EXPECT_TRUE(Record().bDisabled);
    EXPECT_STREQ(L"SetVisibleState SetVisibleState SetVisibleState SetVisibleState SetDisableState",
                 TakeCalls().GetString());

    pPanel->SetCacheValid(FALSE, RGB(1, 2, 3));
    EXPECT_FALSE(Record().bCacheValid);
    EXPECT_EQ(RGB(1, 2, 3), Record().crCacheBack);
    EXPECT_FALSE(pPanel->GetCacheValid()) << "the panel's own flag is set first";

    pPanel->SetRect(CRect(0, 0, 150, 90));
    EXPECT_EQ(CRect(0, 0, 150, 90), CRect(Record().rcLayout));

    TakeCalls();
    Record().lMessageAnswer = 42;
    const UINT uTall = pPanel->GetControl(CString(L"tall"))->GetID();
    // No child has the id 9999, so the event falls through to the plug-in, and its answer of 42
    // comes back to the caller.
    EXPECT_EQ(42, pPanel->OnMessage(9999, DUIMSG_CLICK, 7, 8));
    EXPECT_EQ(9999u, Record().uMessageID);
    EXPECT_EQ(static_cast<UINT>(DUIMSG_CLICK), Record().uMessage);
    EXPECT_EQ(7u, Record().wParam);
    EXPECT_EQ(8, Record().lParam);
    pPanel->OnMessage(uTall, DUIMSG_CLICK, 0, 0);
    EXPECT_STREQ(L"OnMessage", TakeCalls().GetString()) << "a child's event stays with the child";
}

TEST_F(PanelPluginTest, ThePluginsPointHookReplacesTheScrollConversion)
{
    CDuiPanel* pPanel = LoadPluginPanel(PluginPath());
    // The end position means an offset of 200, so the panel's own conversion would give (50, 260).
    // The plug-in's shift gives (50 + 3, 60 + 4).
    pPanel->GetVScrollBar()->SetScrollPos(300);
    Record().ptShift = {3, 4};
    Record().bAnswer = TRUE;
    CPoint point(50, 60);
    EXPECT_TRUE(pPanel->AdjustMousePoint(point));
    EXPECT_EQ(CPoint(53, 64), point) << "not moved by the scroll offset";

    TakeCalls();
    // The point is clear of both the child and the bar, so the press belongs to the panel itself.
    pPanel->DispatchLButtonDown(MK_LBUTTON, CPoint(150, 60));
    EXPECT_STREQ(L"AdjustMousePoint OnFocusChange OnLButtonDown", TakeCalls().GetString())
        << "the press focuses the panel";
    EXPECT_EQ(CPoint(153, 64), CPoint(Record().ptMouse)) << "points reach the plug-in after its own hook";
}

TEST_F(PanelPluginTest, TheWheelGoesToThePluginAndThenScrollsThePanel)
{
    CDuiPanel* pPanel = LoadPluginPanel(PluginPath());
    TakeCalls();
    // With FALSE from the plug-in, the TRUE expected below can only come from the panel's own
    // scrolling.
    Record().bAnswer = FALSE;
    EXPECT_TRUE(pPanel->OnScroll(FALSE, 1, CPoint(30, 40)));
    EXPECT_EQ(0, TakeCalls().Find(L"OnScroll")) << "before the panel scrolls and repaints";
    EXPECT_FALSE(Record().bVertical);
    EXPECT_EQ(1u, Record().nFlags);
    EXPECT_EQ(100, pPanel->GetVScrollBar()->GetScrollPos());
}

TEST_F(PanelPluginTest, ThePluginIsReleasedAndUnloadedWithThePanel)
{
    CDuiPanel* pPanel = LoadPluginPanel(PluginPath());
    ASSERT_TRUE(PluginModuleLoaded());
    TakeCalls();
    DeletePanel(pPanel);
    // The calls were cleared just before the delete, so a second release would show up here as a
    // second word.
    EXPECT_STREQ(L"Release", TakeCalls().GetString()) << "released once";
    EXPECT_EQ(1, Record().nDestroyed);
    EXPECT_FALSE(PluginModuleLoaded());
}

TEST_F(PanelPluginTest, ASecondPluginReplacesTheFirst)
{
    CDuiPanel* pPanel = LoadPluginPanel(PluginPath());
    // At run time the answer is S_OK; the same attribute gives S_FALSE while loading.
    EXPECT_EQ(S_OK, pPanel->SetAttribute(L"plugin", PluginPath(), FALSE));
    EXPECT_EQ(2, Record().nCreated);
    EXPECT_EQ(1, Record().nDestroyed);
    // The first object is gone, but the second still needs the DLL. Once the panel is deleted it
    // must be unloaded, which fails if one load was never matched by a free.
    EXPECT_TRUE(PluginModuleLoaded());
    DeletePanel(pPanel);
    EXPECT_EQ(2, Record().nDestroyed);
    EXPECT_FALSE(PluginModuleLoaded());
}

TEST_F(PanelPluginTest, PluginsAreLookedForBesideTheProgramFirstAndByXmlTableName)
{
    const std::wstring besideProgram = skin.Path(kPluginDll);  // SetUp put the plug-in there
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW(besideProgram.c_str()));
    for (LPCTSTR lpszName : {kPluginDll, L"plugin.panel"}) {
        CDuiPanel* pPanel = LoadPluginPanel(lpszName);
        ASSERT_NE(nullptr, pPanel->GetPluginModule()) << lpszName;
        wchar_t szLoaded[MAX_PATH] = {};
        ::GetModuleFileNameW(pPanel->GetPluginModule(), szLoaded, MAX_PATH);
        // Windows paths ignore case, so the comparison does too.
        EXPECT_EQ(0, lstrcmpiW(besideProgram.c_str(), szLoaded)) << lpszName;
        // Unloads the DLL before the next name is tried, so each round does a load of its own.
        DeletePanel(pPanel);
    }
    const std::string log = skin.ReadLog();
    EXPECT_NE(std::string::npos, log.find("Load UI plugin PanelPlugin.dll succ"));
    EXPECT_NE(std::string::npos, log.find("Create UI plugin PanelPlugin.dll - IDuiPluginPanel object succ"));
}

TEST_F(PanelPluginTest, AFailedLoadLeavesAnOrdinaryPanelAndIsLogged)
{
    wchar_t szSystem[MAX_PATH] = {};
    ::GetSystemDirectoryW(szSystem, MAX_PATH);
    // This DLL exists, so the refusal is due to where it lies and not to a missing file. Windows
    // error 5 is ERROR_ACCESS_DENIED.
    const CString strNoExport = CString(szSystem) + L"\\version.dll";
    struct Case {
        CString strPlugin;
        CStringA strLogged;
    };
    const Case cases[] = {
        {L"absent.dll", "Load UI plugin absent.dll failed, errorcode is "},
        {L"no-table-entry", "Load UI plugin no-table-entry failed, errorcode is "},
        {strNoExport, "version.dll failed, errorcode is 5"},  // a module outside the program's folder
    };
    for (const Case& c : cases) {
        CDuiPanel* pPanel = LoadPluginPanel(c.strPlugin);
        EXPECT_EQ(nullptr, pPanel->GetPluginObject()) << c.strLogged.GetString();
        EXPECT_EQ(nullptr, pPanel->GetPluginModule());
        EXPECT_TRUE(pPanel->GetPluginName().IsEmpty());
        EXPECT_EQ(300, pPanel->GetContentHeight()) << "an ordinary panel otherwise";
        CPoint point(50, 60);
        pPanel->GetVScrollBar()->SetScrollPos(300);
        EXPECT_TRUE(pPanel->AdjustMousePoint(point));
        // The same point and bar position as in the point hook test, but without a plug-in the
        // panel adds its scroll offset: 60 + 200.
        EXPECT_EQ(CPoint(50, 260), point);
        EXPECT_NE(std::string::npos, skin.ReadLog().find(c.strLogged.GetString())) << c.strLogged.GetString();
    }
}

}  // namespace
