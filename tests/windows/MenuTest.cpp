// Menus and their rows: layout from "menu" XML, queued states, opening from a control, choosing
// with the mouse and the keyboard, check rows and radio groups, sub-menus, included files, and
// handlers that run message loops of their own from a menu choice.
#include <afxwin.h>

#include <gtest/gtest.h>

#include "DuiMenu.h"
#include "PopupTestKit.h"

using namespace PopupTest;

namespace {

// Topmost, so that windows of other test programs on the display stay behind it.
const wchar_t kOwnerXml[] = L"<dlg width='400' height='300' crbk='203040' topmost='1'>"
                            L"<body><box name='box.opener' pos='10,10,110,40'/></body></dlg>";
// Away from the corner where other windows of the tests open.
const CPoint kOwnerCorner(700, 500);
// In screen coordinates. The owner stands at (700, 500) and is 400 by 300, so this corner falls
// inside its area, and the opener box lies well to the left of it.
const CPoint kMenuCorner(900, 550);
// Expected at pixel (0, 0) of a menu's window. The painting test uses it twice: to tell that the
// menu is what the display shows there, and as a check of its own.
const COLORREF kFrameColor = RGB(0, 147, 209);

// Records every event and lets a test act on one.
class MenuHandler : public RecordingHandler {
public:
    // The event is recorded before the callback runs, so a callback that pumps messages or closes
    // the menu finds its own event already in the list, and events arriving meanwhile are added
    // after it. The answer is 0 whatever the callback did.
    LRESULT OnDuiMessage(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam) override
    {
        RecordingHandler::OnDuiMessage(uID, strName, uMsg, wParam, lParam);
        if (onMessage) onMessage(strName, uMsg);
        return 0;
    }
    // Empty unless a test sets it. The handler lives as long as the fixture, so a callback that
    // captures locals by reference has to be cleared before those locals go out of scope.
    std::function<void(const CString&, UINT)> onMessage;
};

// Gives each test a framework, an owner dialog with one opener box, and recorders for events,
// actions and closed menus. Menus opened here delete themselves once their window is gone, so
// tests copy the window handle first and afterwards look only at the handle and the deleted flag.
class MenuTest : public ::testing::Test {
protected:
    // The order counts. The pointer leaves the menu area and the button is up before any window
    // exists; the test controls are registered before kOwnerXml, which has a box element, is
    // loaded; and the handler is attached before a test sends input.
    void SetUp() override
    {
        ::SetCursorPos(0, 0);
        SetButtonState(VK_LBUTTON, false);
        RegisterPopupControls(framework.operator->());
        pOwner = OpenOwner(kOwnerXml, kOwnerCorner);
        pOwner->SetDuiHandler(&handler);
        pOpener = Box(*pOwner, L"box.opener");
    }
    // Runs while the owner and the handler still exist. Releasing the capture sends a message to
    // the window that held it, and a button left down would carry over into the next test.
    void TearDown() override
    {
        SetButtonState(VK_LBUTTON, false);
        ::ReleaseCapture();
    }

    // A menu opened from the opener box, the way the "menu:" action opens it. Its auto-close
    // goes off again until a test needs it: windows of other test programs on the same display
    // may take the activation at any time.
    CDuiMenu* Open(const wchar_t* pszXml, const DeletedFlag& pDeleted, CPoint ptScreen = kMenuCorner,
                   const std::function<void(CDuiMenu&)>& prepare = nullptr,
                   const std::function<CPoint(const CRect&)>& place = nullptr)
    {
        // The caller gets a pointer it doesn't own: the menu is deleted after its window goes, and
        // pDeleted then turns true. Deleting it in a test would free it twice.
        auto* pMenu = new Probe<CDuiMenu>(pDeleted, DuiSystem::GetDefaultFont(L""), 12, 0);
        // Has to come before Popup: states set on the menu count only until its window is made.
        if (prepare) prepare(*pMenu);
        // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
        // returns a value. When given, `place` picks the top left corner from the menu's finished
        // rectangle, which a fixed ptScreen can't do as the size is known only after layout.
        EXPECT_TRUE(pMenu->Popup(pOwner->m_hWnd, ptScreen, pszXml, pOpener, place));
        EXPECT_TRUE(pMenu->GetAutoClose()) << "on once it is shown";
        pMenu->SetAutoClose(FALSE);
        Settle(pMenu->m_hWnd);
        return pMenu;
    }

    // Null both for an unknown name and for a control that isn't a menu row, such as a box. Many
    // callers use the result unchecked, so a wrong name in a test crashes instead of failing.
    static CMenuItem* Row(CDuiMenu* pMenu, const wchar_t* pszName)
    {
        return dynamic_cast<CMenuItem*>(pMenu->GetControl(pszName));
    }

    // The centre is worked out first and the pointer moved there before the click, so the row is
    // hovered when the button goes down. Unless the row is a check row, the click closes the menu:
    // don't use pMenu after this.
    static void ClickRow(CDuiMenu* pMenu, const wchar_t* pszName)
    {
        const CPoint point = CenterOf(Row(pMenu, pszName));
        MoveTo(pMenu->m_hWnd, point);
        ClickAt(pMenu->m_hWnd, point);
    }

    // Names come in the order the menu keeps its controls, so comparing the whole list checks
    // order, missing rows and extra rows at once. A control without a name would add an empty
    // string.
    static std::vector<CString> ControlNames(const CDuiMenu* pMenu)
    {
        std::vector<CString> vecNames;
        for (CControlBase* pControl : pMenu->GetControls()) vecNames.push_back(pControl->GetName());
        return vecNames;
    }

    // Declared first, so destroyed last: members go in reverse order, which takes the owner dialog
    // down while the handler, the recording services and the framework are still there.
    Framework framework;
    RecordingWindowServices windowServices;
    RecordingControlServices controlServices;
    MenuHandler handler;
    std::unique_ptr<OwnerDialog> pOwner;
    TestBox* pOpener = nullptr;
};

// ---- Layout and states --------------------------------------------------------------------------

TEST_F(MenuTest, ItemRowsStackBelowTheFactoryControlsAndWidenTheMenu)
{
    const DeletedFlag pDeleted = NewFlag();
    CDuiMenu* pMenu = Open(L"menu_items.xml", pDeleted);
    const int nWidth = pMenu->GetMenuWidth();
    EXPECT_GT(nWidth, 113) << "the long title widens the menu";
    // The sum runs down the menu: 2 of border, a row of 30, the separator's 4, two more rows of 30
    // and 2 of border, 98 in all. The width depends on the font, so it is read from the menu and
    // not fixed here.
    EXPECT_EQ(CSize(nWidth, 2 + 30 + 4 + 30 + 30 + 2), WindowRect(pMenu->m_hWnd).Size());

    const std::vector<CControlBase*>& controls = pMenu->GetControls();
    // Fatal, because both the table and the loop below index up to controls[4].
    ASSERT_EQ(5u, controls.size());
    struct Expected {
        UINT uID;
        CRect rc;
    };
    // In control order: the box comes first although it is drawn at the bottom right, its edges
    // counted back from the menu's width and height. The rows follow from y = 2: the first ends at
    // 32, the separator's room ends at 36, and the next two end at 66 and 96. No fixed ID is
    // expected of the box, so its own is used.
    const Expected expected[] = {
        {controls[0]->GetID(), CRect(nWidth - 20, 98 - 20, nWidth - 4, 98 - 4)},  // the box, by its "pos"
        {100, CRect(2, 2, nWidth - 2, 32)},
        {0xFFFFFFFF, CRect(34, 33, nWidth - 9, 34)},  // a separator line: 4 pixels of room
        {101, CRect(2, 36, nWidth - 2, 66)},
        {102, CRect(2, 66, nWidth - 2, 96)},
    };
    for (size_t i = 0; i < controls.size(); ++i) {
        EXPECT_EQ(expected[i].uID, controls[i]->GetID()) << i;
        EXPECT_EQ(expected[i].rc, controls[i]->GetRect()) << i;
    }
    EXPECT_EQ(CString(L"box.corner"), controls[0]->GetName());
    EXPECT_EQ(controls[3], pMenu->GetControl(L"item.beta"));
    EXPECT_EQ(CString(L"Beta"), Row(pMenu, L"item.beta")->GetTitle());
}

TEST_F(MenuTest, AMenuWithoutAWidthKeepsAUsableOne)
{
    const DeletedFlag pDeleted = NewFlag();
    CDuiMenu* pMenu = Open(L"menu_main.xml", pDeleted);
    // Only the lower bound is fixed, since titles may widen the menu. The window has to be as wide
    // as the menu says, and no control may end up without width.
    EXPECT_GE(pMenu->GetMenuWidth(), 113);
    EXPECT_EQ(pMenu->GetMenuWidth(), WindowRect(pMenu->m_hWnd).Width());
    for (CControlBase* pControl : pMenu->GetControls()) EXPECT_GT(pControl->GetRect().Width(), 0) << pControl->GetName();

    const DeletedFlag pIncludeDeleted = NewFlag();
    // Opened 180 pixels to the right of the first menu, which is still up. Its width must be
    // exactly 160, neither raised nor lowered.
    CDuiMenu* pSized = Open(L"menu_include.xml", pIncludeDeleted, CPoint(1080, 550));
    EXPECT_EQ(160, pSized->GetMenuWidth()) << "a given width is kept";
}

TEST_F(MenuTest, QueuedStatesApplyWhenTheWindowIsMadeAndNeverLater)
{
    const DeletedFlag pDeleted = NewFlag();
    // The callback runs before Popup, when no row exists yet, so these calls can only be queued by
    // name. The last one names a row the file doesn't have and must not keep the menu from
    // opening.
    CDuiMenu* pMenu = Open(L"menu_main.xml", pDeleted, kMenuCorner, [](CDuiMenu& menu) {
        menu.SetItemTitle(L"menu.open", L"Open it");
        menu.SetItemVisible(L"menu.check", FALSE);
        menu.SetItemDisable(L"menu.exit", TRUE);
        menu.SetItemCheck(L"menu.view.large", 1);
        menu.SetItemVisible(L"no.such.row", FALSE);
    });
    EXPECT_EQ(CString(L"Open it"), Row(pMenu, L"menu.open")->GetTitle());
    CMenuItem* pCheck = Row(pMenu, L"menu.check");
    EXPECT_FALSE(pCheck->GetVisible());
    // A hidden row has an empty rectangle and takes no height, so the row after it moves up: its
    // top is 2 + 24 + 24 + 4 = 54, just where the hidden row would have begun.
    EXPECT_EQ(CRect(0, 0, 0, 0), pCheck->GetRect());
    // open, action, the separator (4), then the first visible row after the hidden one
    EXPECT_EQ(2 + 24 + 24 + 4, Row(pMenu, L"menu.view.small")->GetRect().top);
    CMenuItem* pExit = Row(pMenu, L"menu.exit");
    EXPECT_TRUE(pExit->GetDisable());
    EXPECT_EQ(CMenuItem::STATE_DISABLED, pExit->GetState());
    EXPECT_TRUE(Row(pMenu, L"menu.view.large")->GetCheck());
    EXPECT_FALSE(Row(pMenu, L"menu.view.small")->GetCheck()) << "one check per group";

    // The window exists by now, so the call leaves the row's title as the file gave it. To change
    // a row of an open menu, go through the row itself.
    pMenu->SetItemTitle(L"menu.exit", L"Later");
    EXPECT_EQ(CString(L"Exit"), pExit->GetTitle());
}

TEST_F(MenuTest, LoadingFailsWithoutAFileAMenuElementOrTheNamedSubMenu)
{
    // One object takes three failing loads in turn: a file that isn't there, a file without a menu
    // element, and a file without the named row. None may leave a window behind, which is why the
    // menu can live on the stack here.
    CDuiMenu menu(DuiSystem::GetDefaultFont(L""), 12, 0);
    EXPECT_FALSE(menu.LoadXmlFile(L"missing_menu.xml", pOwner->m_hWnd, 10, 10, WM_DUI_MENU_CLOSED));
    EXPECT_FALSE(menu.LoadXmlFile(L"popup_sample.xml", pOwner->m_hWnd, 10, 10, WM_DUI_MENU_CLOSED));
    EXPECT_FALSE(menu.LoadXmlFile(L"menu_main.xml", pOwner->m_hWnd, 10, 10, WM_DUI_MENU_CLOSED, L"no.such.row"));
    EXPECT_EQ(nullptr, menu.GetSafeHwnd());

    // A failed Popup must undo the link in both directions, menu to opener and opener to menu.
    // Otherwise the opener would keep a pointer to the menu deleted below.
    auto* pMenu = new CDuiMenu(DuiSystem::GetDefaultFont(L""), 12, 0);
    EXPECT_FALSE(pMenu->Popup(pOwner->m_hWnd, kMenuCorner, L"missing_menu.xml", pOpener));
    EXPECT_EQ(nullptr, pMenu->GetParentObject());
    EXPECT_EQ(nullptr, pOpener->GetPopup());
    delete pMenu;  // still the caller's
}

// ---- Choosing -----------------------------------------------------------------------------------

TEST_F(MenuTest, AClickedRowReachesItsHandlerAndTheMenuClosesTellingItsOwner)
{
    const DeletedFlag pDeleted = NewFlag();
    CDuiMenu* pMenu = Open(L"menu_main.xml", pDeleted);
    // Copied now because the menu object is gone by the time the test waits for its window.
    const HWND hWnd = pMenu->m_hWnd;
    EXPECT_EQ(pMenu, pOpener->GetPopup());
    CMenuItem* pOpen = Row(pMenu, L"menu.open");
    MoveTo(hWnd, CenterOf(pOpen));
    EXPECT_EQ(CMenuItem::STATE_HOVER, pOpen->GetState());

    ClickAt(hWnd, CenterOf(pOpen));
    EXPECT_TRUE(handler.Saw(L"menu.open", DUIMSG_CLICK));
    EXPECT_FALSE(handler.Saw(L"menu.open", DUIMSG_PRESS)) << "a menu acts on clicks and check changes only";
    ASSERT_TRUE(WaitGone(hWnd));
    EXPECT_TRUE(*pDeleted);
    // Fatal, since closed[0] is read next. Exactly one message is expected: a choice that closed
    // the menu twice would show here.
    ASSERT_EQ(1, pOwner->CountClosed(WM_DUI_MENU_CLOSED));
    EXPECT_EQ(1u, pOwner->closed[0].wParam);
    EXPECT_EQ(0, pOwner->closed[0].lParam);
    EXPECT_EQ(nullptr, pOpener->GetPopup()) << "the opener forgets the menu";
}

TEST_F(MenuTest, ARowWithAnActionQueuesItAndTheMenuStillCloses)
{
    const DeletedFlag pDeleted = NewFlag();
    CDuiMenu* pMenu = Open(L"menu_main.xml", pDeleted);
    const HWND hWnd = pMenu->m_hWnd;
    ClickRow(pMenu, L"menu.action");
    ASSERT_EQ(1u, controlServices.actions.size());
    // The action is recorded with the owner dialog as its object. The dialog outlives the menu,
    // which is deleted soon after the click. The handler gets no click for such a row: the action
    // takes its place.
    const RecordingControlServices::Action& action = controlServices.actions[0];
    EXPECT_EQ(CString(L"menu.action"), action.strName);
    EXPECT_EQ(CString(L"link:http://example.invalid/"), action.strAction);
    EXPECT_EQ(static_cast<UINT>(DUIMSG_CLICK), action.uMsg);
    EXPECT_EQ(static_cast<CDuiObject*>(pOwner.get()), action.pObject) << "the dialog that owns the menu";
    EXPECT_FALSE(handler.Saw(L"menu.action", DUIMSG_CLICK));
    EXPECT_TRUE(WaitGone(hWnd));
}

TEST_F(MenuTest, CheckRowsReportTheirOldCheckOnThePressAndKeepTheMenuOpen)
{
    const DeletedFlag pDeleted = NewFlag();
    CDuiMenu* pMenu = Open(L"menu_main.xml", pDeleted);
    const HWND hWnd = pMenu->m_hWnd;
    CMenuItem* pCheck = Row(pMenu, L"menu.check");
    const CPoint point = CenterOf(pCheck);
    MoveTo(hWnd, point);
    // Press and release are sent apart so that the state between them can be seen. The event comes
    // on the press and carries the old check, 0, while the row turns to checked only on the
    // release.
    PressAt(hWnd, point);
    ASSERT_FALSE(handler.messages.empty());
    EXPECT_EQ(CString(L"menu.check"), handler.messages.back().strName);
    EXPECT_EQ(static_cast<UINT>(DUIMSG_CHECKCHANGE), handler.messages.back().uMsg);
    EXPECT_EQ(0u, handler.messages.back().wParam) << "the check before the click";
    EXPECT_FALSE(pCheck->GetCheck());
    ReleaseAt(hWnd, point);
    EXPECT_TRUE(pCheck->GetCheck());

    ClickRow(pMenu, L"menu.view.large");
    CMenuItem* pSmall = Row(pMenu, L"menu.view.small");
    EXPECT_TRUE(Row(pMenu, L"menu.view.large")->GetCheck());
    EXPECT_FALSE(pSmall->GetCheck());
    // Asked of the row that isn't checked: the value belongs to the group, so "small" answers
    // "large" as well.
    EXPECT_EQ(CString(L"large"), pSmall->GetGroupValue());
    // Lets a close that was posted, but not yet handled, take effect. Without this the window
    // would still exist at the next line even if the choice had closed the menu.
    VxTest::PumpPending();
    EXPECT_TRUE(::IsWindow(hWnd));
    EXPECT_FALSE(*pDeleted);
}

TEST_F(MenuTest, TheHoveredRowIsPaintedInTheRowHoverColour)
{
    const DeletedFlag pDeleted = NewFlag();
    CDuiMenu* pMenu = Open(L"menu_main.xml", pDeleted);
    const HWND hWnd = pMenu->m_hWnd;
    CMenuItem* pOpen = Row(pMenu, L"menu.open");
    // Hovered from the keyboard: the pointer is shared with other programs on the display.
    KeyTo(hWnd, VK_DOWN);
    ASSERT_TRUE(pOpen->IsHot());
    Settle(hWnd);
    // Shots are judged by their top left pixel, which has the frame colour once the menu itself is
    // on the display there and not something lying over it.
    const VxTest::Capture shot = ScreenShotWhen(WindowRect(hWnd), [](const VxTest::Capture& screen) {
        return VxTest::ColorNear(kFrameColor, screen.Pixel(0, 0));
    });
    shot.SavePng(L"menu_hovered_row");
    // Both samples are taken at x = 6, near the left edge of the rows. The check row isn't hovered
    // and must stay white, so a menu painted in the hover colour all over fails too.
    const int yOpen = CenterOf(pOpen).y;
    const int yCheck = CenterOf(Row(pMenu, L"menu.check")).y;
    EXPECT_TRUE(VxTest::ColorNear(kFrameColor, shot.Pixel(0, 0))) << std::hex << shot.Pixel(0, 0);
    EXPECT_TRUE(VxTest::ColorNear(RGB(0x33, 0x66, 0xCC), shot.Pixel(6, yOpen), 3)) << std::hex << shot.Pixel(6, yOpen);
    EXPECT_TRUE(VxTest::ColorNear(RGB(255, 255, 255), shot.Pixel(6, yCheck), 3)) << std::hex << shot.Pixel(6, yCheck);
}

// ---- Sub-menus ----------------------------------------------------------------------------------

TEST_F(MenuTest, ASubMenuOpensBesideItsRowAndClosesWhenTheMouseGoesToAnotherRow)
{
    const DeletedFlag pDeleted = NewFlag();
    CDuiMenu* pMenu = Open(L"menu_main.xml", pDeleted, kMenuCorner,
                           [](CDuiMenu& menu) { menu.SetItemTitle(L"menu.more.second", L"Renamed"); });
    const HWND hWnd = pMenu->m_hWnd;
    CMenuItem* pMore = Row(pMenu, L"menu.more");
    ASSERT_TRUE(pMore->HasSubMenu());
    // The sub-menu is there as soon as the move has been handled: the next line reads it without
    // waiting.
    MoveTo(hWnd, CenterOf(pMore));
    CDuiMenu* pSub = pMore->GetSubMenu();
    ASSERT_NE(nullptr, pSub);
    const HWND hSub = pSub->m_hWnd;
    EXPECT_TRUE(::IsWindowVisible(hSub));
    EXPECT_FALSE(pMenu->GetAutoClose()) << "the parent waits for its sub-menu";
    EXPECT_TRUE(pSub->GetAutoClose());
    EXPECT_EQ(pMenu, pSub->GetParentMenu());
    const CRect rcMenu = WindowRect(hWnd);
    // The row's rectangle is relative to the menu's window, so the window's corner is added to get
    // screen coordinates. The sub-menu's top left corner meets the row's top right corner.
    EXPECT_EQ(CPoint(rcMenu.left + pMore->GetRect().right, rcMenu.top + pMore->GetRect().top), WindowRect(hSub).TopLeft());
    EXPECT_EQ((std::vector<CString>{L"menu.more.first", L"menu.more.second"}), ControlNames(pSub));
    EXPECT_EQ(CString(L"Renamed"), Row(pSub, L"menu.more.second")->GetTitle()) << "the parent's states go along";

    MoveTo(hWnd, CenterOf(Row(pMenu, L"menu.open")));
    // The row lets go of its sub-menu at once, while the window takes some messages more to go,
    // hence the wait below. pSub must not be used from here on.
    EXPECT_EQ(nullptr, pMore->GetSubMenu());
    EXPECT_TRUE(pMenu->GetAutoClose()) << "the parent closes on deactivation again";
    pMenu->SetAutoClose(FALSE);  // other programs on the display may take the activation
    ASSERT_TRUE(WaitGone(hSub));
    EXPECT_TRUE(::IsWindow(hWnd));
    // The one message is the sub-menu's: it reports to the owner dialog too, while the parent menu
    // is still open.
    EXPECT_EQ(1, pOwner->CountClosed(WM_DUI_MENU_CLOSED));
}

TEST_F(MenuTest, AChoiceInASubMenuClosesEveryMenuOfTheChain)
{
    const DeletedFlag pDeleted = NewFlag();
    CDuiMenu* pMenu = Open(L"menu_main.xml", pDeleted);
    const HWND hWnd = pMenu->m_hWnd;
    MoveTo(hWnd, CenterOf(Row(pMenu, L"menu.more")));
    CDuiMenu* pSub = Row(pMenu, L"menu.more")->GetSubMenu();
    ASSERT_NE(nullptr, pSub);
    const HWND hSub = pSub->m_hWnd;

    ClickRow(pSub, L"menu.more.first");
    EXPECT_TRUE(handler.Saw(L"menu.more.first", DUIMSG_CLICK)) << "the event climbs through the row to the dialog";
    MSG msg;
    // Only looks, without removing anything, and does so before the waits below, which handle
    // messages and would take such a click off the queue unseen.
    EXPECT_FALSE(::PeekMessageW(&msg, pOwner->m_hWnd, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_NOREMOVE))
        << "the parent menu is closed directly, not by a click made up for the owner";
    EXPECT_TRUE(WaitGone(hSub));
    EXPECT_TRUE(WaitGone(hWnd));
    EXPECT_TRUE(*pDeleted);
    // One for each menu of the chain.
    EXPECT_EQ(2, pOwner->CountClosed(WM_DUI_MENU_CLOSED));
}

TEST_F(MenuTest, ASubMenuThatWouldLeaveTheScreenOpensLeftOfItsParentAndEndsAtItsRow)
{
    const int cxScreen = ::GetSystemMetrics(SM_CXSCREEN);
    const int cyScreen = ::GetSystemMetrics(SM_CYSCREEN);
    const DeletedFlag pDeleted = NewFlag();
    // Leaves 2 pixels free on the right and puts the bottom 20 pixels below the screen. On a
    // screen of 1920 by 1080, a menu of 120 by 200 would start at (1798, 900) and end at (1918,
    // 1100), so its sub-menu has no room to the right.
    CDuiMenu* pMenu = Open(L"menu_main.xml", pDeleted, kMenuCorner, nullptr, [=](const CRect& rcMenu) {
        return CPoint(cxScreen - rcMenu.Width() - 2, cyScreen - rcMenu.Height() + 20);
    });
    const HWND hWnd = pMenu->m_hWnd;
    CMenuItem* pMore = Row(pMenu, L"menu.more");
    MoveTo(hWnd, CenterOf(pMore));
    ASSERT_NE(nullptr, pMore->GetSubMenu());
    const CRect rcMenu = WindowRect(hWnd);
    const CRect rcSub = WindowRect(pMore->GetSubMenu()->m_hWnd);
    // Mirrored in both directions: the sub-menu's right edge meets the row's left edge, and its
    // bottom lines up with the row's bottom instead of the two tops.
    EXPECT_EQ(rcMenu.left + pMore->GetRect().left, rcSub.right);
    EXPECT_EQ(rcMenu.top + pMore->GetRect().bottom, rcSub.bottom);
}

TEST_F(MenuTest, IncludedFilesBringTheirRowsAndAFileNeverIncludesItself)
{
    const DeletedFlag pDeleted = NewFlag();
    CDuiMenu* pMenu = Open(L"menu_include.xml", pDeleted);
    // The included rows stand where the include is, between the rows before and after it. A file
    // that did include itself would repeat names and break the exact list.
    EXPECT_EQ((std::vector<CString>{L"inc.before", L"extra.one", L"extra.sub", L"inc.after"}), ControlNames(pMenu));
    CMenuItem* pSubRow = Row(pMenu, L"extra.sub");
    // A row from an included file remembers that file, and its sub-menu is read from there:
    // "extra.sub" isn't a row of menu_include.xml itself.
    EXPECT_EQ(CString(L"menu_extra.xml"), pSubRow->GetSubMenuFile());
    MoveTo(pMenu->m_hWnd, CenterOf(pSubRow));
    ASSERT_NE(nullptr, pSubRow->GetSubMenu());
    EXPECT_EQ((std::vector<CString>{L"extra.sub.inner"}), ControlNames(pSubRow->GetSubMenu()));
}

// ---- Keys ---------------------------------------------------------------------------------------

TEST_F(MenuTest, ArrowsMoveTheHoverAndEnterChoosesTheRow)
{
    const DeletedFlag pDeleted = NewFlag();
    CDuiMenu* pMenu = Open(L"menu_main.xml", pDeleted);
    const HWND hWnd = pMenu->m_hWnd;
    // A key and the one row that must be hovered after it. The steps build on each other, so their
    // order can't be changed freely.
    struct Step {
        UINT nKey;
        const wchar_t* pszHot;
    };
    const Step steps[] = {
        {VK_DOWN, L"menu.open"},
        {VK_DOWN, L"menu.action"},  // the separator is passed over
        {VK_DOWN, L"menu.check"},
        {VK_UP, L"menu.action"},
        {VK_UP, L"menu.open"},
        {VK_UP, L"menu.exit"},  // round to the end
        {VK_DOWN, L"menu.open"},
    };
    for (const Step& step : steps) {
        KeyTo(hWnd, step.nKey);
        // Looks at all the controls, so a row that kept its hover after the key moved on fails as
        // well. The cast isn't checked: every control of menu_main.xml, separators included, has
        // to be a menu item.
        for (CControlBase* pControl : pMenu->GetControls()) {
            auto* pItem = dynamic_cast<CMenuItem*>(pControl);
            EXPECT_EQ(pItem->GetName() == step.pszHot, pItem->IsHot() != FALSE) << step.pszHot << " " << pItem->GetName();
        }
    }
    // The steps end on "menu.open", so that is the row Enter has to choose.
    KeyTo(hWnd, VK_RETURN);
    EXPECT_TRUE(handler.Saw(L"menu.open", DUIMSG_CLICK));
    EXPECT_TRUE(WaitGone(hWnd));
}

TEST_F(MenuTest, AShortcutChoosesItsRowAndEscapeClosesTheMenu)
{
    const DeletedFlag pDeleted = NewFlag();
    CDuiMenu* pMenu = Open(L"menu_main.xml", pDeleted);
    HWND hWnd = pMenu->m_hWnd;
    // No row has been hovered: the letter alone finds its row and chooses it.
    KeyTo(hWnd, 'X');
    EXPECT_TRUE(handler.Saw(L"menu.exit", DUIMSG_CLICK));
    EXPECT_TRUE(WaitGone(hWnd));

    pMenu = Open(L"menu_main.xml", pDeleted);
    hWnd = pMenu->m_hWnd;
    KeyTo(hWnd, VK_ESCAPE);
    EXPECT_TRUE(WaitGone(hWnd));
    // Counts both menus of this test, the one closed by the shortcut and the one closed by Escape.
    EXPECT_EQ(2, pOwner->CountClosed(WM_DUI_MENU_CLOSED));
    EXPECT_EQ(nullptr, pOpener->GetPopup());
}

TEST_F(MenuTest, RightOpensTheSubMenuAndLeftGoesBackToTheParent)
{
    const DeletedFlag pDeleted = NewFlag();
    CDuiMenu* pMenu = Open(L"menu_main.xml", pDeleted);
    const HWND hWnd = pMenu->m_hWnd;
    // With nothing hovered, the first Up goes round to the last row, "menu.exit", and the second
    // reaches "menu.more" above it. A row added between or after them in the file would break
    // this.
    KeyTo(hWnd, VK_UP);
    KeyTo(hWnd, VK_UP);
    CMenuItem* pMore = Row(pMenu, L"menu.more");
    ASSERT_TRUE(pMore->IsHot());
    KeyTo(hWnd, VK_RIGHT);
    ASSERT_NE(nullptr, pMore->GetSubMenu());
    const HWND hSub = pMore->GetSubMenu()->m_hWnd;

    // Sent to the sub-menu's window, not to the parent's. The parent's row lets go of the sub-menu
    // at once, but its window goes only later.
    KeyTo(hSub, VK_LEFT);
    EXPECT_EQ(nullptr, pMore->GetSubMenu());
    EXPECT_TRUE(pMenu->GetAutoClose()) << "the parent closes on deactivation again";
    pMenu->SetAutoClose(FALSE);  // other programs on the display may take the activation
    EXPECT_TRUE(WaitGone(hSub));
    EXPECT_TRUE(::IsWindow(hWnd));
}

// ---- Lifetime -----------------------------------------------------------------------------------

TEST_F(MenuTest, AHandlerMayRunAMessageLoopFromAMenuChoice)
{
    // The menu goes while the handler runs: a message box takes the activation from it, or
    // the handler closes it and waits in a loop of its own until its window is gone.
    enum class Loop { MessageBox, Pump };
    struct Case {
        Loop loop;
        bool bInSubMenu;  // the choice is made in a sub-menu, whose parent goes during the loop
        const char* pszWhat;
    };
    const Case cases[] = {
        {Loop::MessageBox, false, "message box"},
        {Loop::Pump, false, "own loop"},
        {Loop::MessageBox, true, "message box from a sub-menu"},
    };
    for (const Case& c : cases) {
        // The owner is shared by all cases, so the count checked at the end of each must start
        // from nothing.
        pOwner->closed.clear();
        const DeletedFlag pDeleted = NewFlag();
        CDuiMenu* pMenu = Open(L"menu_main.xml", pDeleted);
        CDuiMenu* pChosen = pMenu;
        const wchar_t* pszRow = L"menu.open";
        if (c.bInSubMenu) {
            MoveTo(pMenu->m_hWnd, CenterOf(Row(pMenu, L"menu.more")));
            pChosen = Row(pMenu, L"menu.more")->GetSubMenu();
            ASSERT_NE(nullptr, pChosen) << c.pszWhat;
            // Open did this for the parent menu only; a sub-menu starts with auto-close on and
            // could be closed before the row is clicked.
            pChosen->SetAutoClose(FALSE);
            pszRow = L"menu.more.first";
        }
        const HWND hWnd = pChosen->m_hWnd;
        const HWND hTop = pMenu->m_hWnd;
        bool bReturned = false;
        bool bGoneInside = false;
        bool bTopGoneInside = false;
        bool bTopDeletedInside = false;
        // Runs inside the click sent by ClickRow below, with the chosen menu's code still on the
        // stack. It only notes what it finds in the locals above, and the checks follow once the
        // click has returned.
        handler.onMessage = [&](const CString& strName, UINT uMsg) {
            // The loops below deliver further events to this same handler; they have to return
            // here, or the box or the loop would be started again from within itself.
            if (strName != pszRow || uMsg != DUIMSG_CLICK) return;
            // Only now: other programs on the display may take the activation at any time.
            pChosen->SetAutoClose(TRUE);
            if (c.loop == Loop::MessageBox) {
                // The box takes the activation: the menus close and their windows go meanwhile.
                pOwner->bEndBoxOnMenuClosed = true;
                ::MessageBoxW(pOwner->m_hWnd, L"已选择菜单项", L"Vexanor", MB_OK);
            } else {
                pChosen->CloseWindow();
                VxTest::PumpUntil([hWnd]() { return !::IsWindow(hWnd); }, 3000);
            }
            // In the sub-menu case the parent has to go too, and it may take longer than the
            // chosen menu. The wait ends after 3 seconds either way, so a menu that stays gives a
            // failed check and not a hang.
            VxTest::PumpUntil([hWnd, hTop]() { return !::IsWindow(hWnd) && !::IsWindow(hTop); }, 3000);
            bGoneInside = !::IsWindow(hWnd);
            bTopGoneInside = !::IsWindow(hTop);
            // Tells a window that is gone from an object that is deleted. For a choice in the top
            // menu it is still false here and true once the click has returned; for a choice in
            // the sub-menu it is already true.
            bTopDeletedInside = *pDeleted;
            bReturned = true;
        };
        ClickRow(pChosen, pszRow);
        // The callback refers to locals of this round, so it must not outlive it.
        handler.onMessage = nullptr;
        pOwner->bEndBoxOnMenuClosed = false;
        EXPECT_TRUE(bReturned) << c.pszWhat;
        EXPECT_TRUE(bGoneInside) << c.pszWhat << ": the chosen menu went while its own code was running";
        EXPECT_TRUE(bTopGoneInside) << c.pszWhat;
        // A menu whose own message is being handled stays until it has been handled; the
        // parent of a sub-menu is not busy and goes at once.
        EXPECT_EQ(c.bInSubMenu, bTopDeletedInside) << c.pszWhat;
        EXPECT_TRUE(*pDeleted) << c.pszWhat;
        // Closing messages still waiting for the owner are handled before they are counted.
        VxTest::PumpPending();
        EXPECT_EQ(c.bInSubMenu ? 2 : 1, pOwner->CountClosed(WM_DUI_MENU_CLOSED)) << c.pszWhat;
        EXPECT_EQ(nullptr, pOpener->GetPopup()) << c.pszWhat;
    }
}

TEST_F(MenuTest, AnOpenerThatGoesClosesItsMenuWhichNoLongerReportsToIt)
{
    // A box made by the test and not by the dialog's XML, so that the test may delete it. Open
    // always uses the fixture's opener, so Popup is called directly here.
    auto* pLoose = new TestBox(pOwner->m_hWnd, pOwner.get());
    const DeletedFlag pDeleted = NewFlag();
    auto* pMenu = new Probe<CDuiMenu>(pDeleted, DuiSystem::GetDefaultFont(L""), 12, 0);
    ASSERT_TRUE(pMenu->Popup(pOwner->m_hWnd, kMenuCorner, L"menu_main.xml", pLoose));
    const HWND hWnd = pMenu->m_hWnd;
    EXPECT_EQ(pMenu, pLoose->GetPopup());

    delete pLoose;
    // Has to be read before the wait: the menu object still exists until messages are handled, and
    // is deleted during WaitGone.
    EXPECT_EQ(nullptr, pMenu->GetParentObject());
    EXPECT_TRUE(WaitGone(hWnd));
    EXPECT_TRUE(*pDeleted);
}

TEST_F(MenuTest, ClosingTheParentMenuClosesItsOpenSubMenu)
{
    const DeletedFlag pDeleted = NewFlag();
    CDuiMenu* pMenu = Open(L"menu_main.xml", pDeleted);
    const HWND hWnd = pMenu->m_hWnd;
    CMenuItem* pMore = Row(pMenu, L"menu.more");
    ASSERT_NE(nullptr, pMore);
    MoveTo(hWnd, CenterOf(pMore));
    CDuiMenu* pSub = pMore->GetSubMenu();
    ASSERT_NE(nullptr, pSub);
    const HWND hSub = pSub->m_hWnd;

    // Only the parent is told to close. Both handles were taken beforehand, since neither object
    // can be asked for its window afterwards.
    pMenu->CloseWindow();
    EXPECT_TRUE(WaitGone(hWnd));
    EXPECT_TRUE(WaitGone(hSub)) << "the row that opened it closes it as it goes";
    EXPECT_EQ(2, pOwner->CountClosed(WM_DUI_MENU_CLOSED));
}

}  // namespace
