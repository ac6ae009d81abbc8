// The combo box in a real dialog: its items and value from XML, the list it opens over itself,
// choosing by mouse and by keys (and what the handler then hears), a height limit that makes
// the list scroll, rows with descriptions, pictures and delete buttons, an id that equals the
// dialog's end message, a box deleted while its list is open, and a handler that runs a modal
// loop from a choice.
#include <afxwin.h>

#include <gtest/gtest.h>

#include "ComboTestKit.h"
#include "DuiScrollVertical.h"

using namespace ComboTest;

namespace {

// With the dialog's client area starting here, the box at (20,20) has its corner at (120,120) on
// screen, and the list is expected to open there.
const CPoint kDialogCorner(100, 100);
// Must equal the pos attribute written in ComboXml; the mouse test derives the expected list
// rectangle from this constant, not from the control.
const CRect kComboRect(20, 20, 220, 50);

// Both strings go into the XML unescaped: attributes need single-quoted values, and the items
// become child elements of the box. The small image is set here because PressDropDown clicks on
// it.
CString ComboXml(const CString& strAttributes, const CString& strItems)
{
    return L"<dlg width='400' height='300' crbk='203040'><body>"
           L"<combobox name='combo' pos='20,20,220,50' small-image='" +
           GetPictures().strArrow + L"' " + strAttributes + L">" + strItems + L"</combobox></body></dlg>";
}

// Two items share the value 'b' on purpose. Looking up 'b' must find row 1, "Banana", while
// choosing row 3 must show "Banana again" with the same value.
const wchar_t kFruitItems[] =
    L"<item name='Apple' value='a'/>"
    L"<item name='Banana' value='b'/>"
    L"<item name='Cherry' value='c'/>"
    L"<item name='Banana again' value='b'/>";

// Records what reaches it; onMessage may act on an event while it is being handled.
class ComboHandler : public RecordingHandler {
public:
    // The event is recorded before the callback runs, so it is already in the list if the callback
    // deletes the box or starts a nested message loop.
    LRESULT OnDuiMessage(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam) override
    {
        RecordingHandler::OnDuiMessage(uID, strName, uMsg, wParam, lParam);
        if (onMessage) onMessage(uMsg, wParam, lParam);
        return 0;
    }
    // A choice is a press event with both parameters zero; presses with other parameters are left
    // out. The count covers all events since the handler was attached, so it adds up over several
    // lists in one test.
    int CountChoices() const
    {
        int nCount = 0;
        for (const Message& message : messages)
            nCount += (message.uMsg == DUIMSG_PRESS && message.wParam == 0 && message.lParam == 0) ? 1 : 0;
        return nCount;
    }
    std::function<void(UINT, WPARAM, LPARAM)> onMessage;
};

class ComboBoxTest : public ::testing::Test {
protected:
    // The factories must be registered before a test loads its XML, because the combobox and
    // holder tags are turned into controls through them.
    void SetUp() override
    {
        ::SetCursorPos(0, 0);
        SetButtonState(VK_LBUTTON, false);
        RegisterComboControls(framework.operator->());
    }
    // Runs even when an ASSERT has left the test body early, so a button still marked as down or a
    // held mouse capture does not leak into the next test.
    void TearDown() override
    {
        SetButtonState(VK_LBUTTON, false);
        ::ReleaseCapture();
    }

    // The handler is attached after loading and activation, so events from those steps are not
    // recorded. The result is null when the dialog has no control named combo or it has another
    // type.
    CDuiComboBox* Open(const CString& strXml)
    {
        pDialog = OpenOwner(strXml, kDialogCorner);
        WaitActive(pDialog->m_hWnd);
        pDialog->SetDuiHandler(&handler);
        return Combo();
    }
    CDuiComboBox* Combo() const { return dynamic_cast<CDuiComboBox*>(pDialog->GetControl(L"combo")); }

    // A press and release on the drop-down button; answers the list it opened.
    CPopupList* PressDropDown(CDuiComboBox* pCombo)
    {
        // The list opens over the box; the real pointer stays away, or the row under it would
        // become the hover row.
        const CPoint point = pCombo->GetSmallImageRect().CenterPoint();
        // These are client coordinates of the dialog, since the messages go to the dialog window
        // and not to the box. The move, press and release follow the order of a real click.
        const LPARAM lPoint = MAKELPARAM(point.x, point.y);
        pDialog->SendMessage(WM_MOUSEMOVE, 0, lPoint);
        pDialog->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, lPoint);
        pDialog->SendMessage(WM_LBUTTONUP, 0, lPoint);
        CPopupList* pList = pCombo->GetPopupList();
        if (pList == nullptr) return nullptr;
        // Under X the activation of a new window may come and go a few times before it settles;
        // only the test about deactivation lets the list close on it.
        pList->SetAutoClose(FALSE);
        // Read before WaitActive and Settle handle further messages, so it is the row the list
        // chose itself. It is set again afterwards, and tests compare this copy instead of asking
        // the list later.
        nHoverAtOpen = pList->GetHoverItem();
        const HWND hList = pList->GetPopupHWnd();
        WaitActive(hList);
        Settle(hList);
        // Other programs on a shared display may move the pointer across the list meanwhile.
        pList->SetHoverItem(nHoverAtOpen);
        return pList;
    }

    CPoint DialogToScreen(CPoint point) const
    {
        ::ClientToScreen(pDialog->m_hWnd, &point);
        return point;
    }

    // Item rectangles are in content coordinates, so the scroll offset is taken off to get a point
    // in the list's window. With an offset of 40, a row centred at y 86 is clicked at y 46.
    static CPoint RowCenter(const CPopupList& list, int nIndex)
    {
        CPoint point = list.GetItemRect(nIndex).CenterPoint();
        point.y -= list.GetScrollOffset();
        return point;
    }

    // The dialog goes on: WM_USER+5 would have hidden it and ended its animation ticks.
    void ExpectDialogAlive() const
    {
        EXPECT_TRUE(::IsWindow(pDialog->m_hWnd));
        EXPECT_TRUE(pDialog->IsWindowVisible());
        EXPECT_TRUE(pDialog->TakesAnimationTicks());
    }

    // Members are destroyed in reverse order, so pDialog goes first, while the handler it points
    // to, the two service recorders and the framework still exist. Keep pDialog declared after
    // them.
    Framework framework;
    RecordingWindowServices windowServices;
    RecordingControlServices controlServices;
    ComboHandler handler;
    std::unique_ptr<OwnerDialog> pDialog;
    int nHoverAtOpen = -1;  // the list's hover row right after it opened
};

// ---- Items and value ----------------------------------------------------------------------------

TEST_F(ComboBoxTest, ShowsTheNameOfTheItemWhoseValueItHolds)
{
    CDuiComboBox* pCombo = Open(ComboXml(L"value='b' crtext='FF0000'", kFruitItems));
    ASSERT_NE(nullptr, pCombo);
    EXPECT_TRUE(pCombo->IsClass(L"combobox"));
    EXPECT_TRUE(pCombo->IsClass(L"edit"));
    EXPECT_TRUE(pCombo->GetReadOnly());
    EXPECT_EQ(4, pCombo->GetItemCount());
    EXPECT_EQ(CString(L"Banana"), pCombo->GetTitle()) << "right after loading";
    // The six-digit colour FF0000 is read as red and gets full opacity, which gives 0xFFFF0000.
    EXPECT_EQ(0xFFFF0000, pCombo->GetTextColor().GetValue()) << "crtext colours the box";
    EXPECT_EQ(0xFF001423, pCombo->GetItems()[0].clrText) << "rows keep their own colour";

    struct ValueCase {
        const wchar_t* pszValue;
        const wchar_t* pszTitle;
    };
    // An unknown value is kept but leaves the title empty. "A" finds nothing although "a" exists,
    // so values are compared with regard to case.
    for (const ValueCase& test : {ValueCase{L"c", L"Cherry"}, ValueCase{L"b", L"Banana"}, ValueCase{L"zzz", L""},
                                  ValueCase{L"A", L""}}) {
        pCombo->SetValue(test.pszValue);
        EXPECT_EQ(CString(test.pszValue), pCombo->GetValue());
        EXPECT_EQ(CString(test.pszTitle), pCombo->GetTitle()) << CStringA(test.pszValue).GetString();
    }

    // A value the dialog applies once its controls exist works as SetValue.
    EXPECT_EQ(S_FALSE, pCombo->SetAttribute(L"value", L"c", FALSE));
    EXPECT_EQ(CString(L"Cherry"), pCombo->GetTitle());

    // The item joins the box even though the answer is 0; the next lines prove it by selecting "d"
    // and reading the title "Date".
    EXPECT_EQ(0, pCombo->AddItem(L"Date", L"", L"d")) << "no list is open";
    pCombo->SetValue(L"d");
    EXPECT_EQ(CString(L"Date"), pCombo->GetTitle());
    pCombo->ClearItems();
    EXPECT_EQ(0, pCombo->GetItemCount());
    EXPECT_EQ(CString(L"Date"), pCombo->GetTitle()) << "title and value stay";
    EXPECT_EQ(CString(L"d"), pCombo->GetValue());
}

// ---- Choosing -----------------------------------------------------------------------------------

TEST_F(ComboBoxTest, ChoosesAnItemWithTheMouse)
{
    CDuiComboBox* pCombo = Open(ComboXml(L"value='b'", kFruitItems));
    CPopupList* pList = PressDropDown(pCombo);
    ASSERT_NE(nullptr, pList);
    // The handle is taken while the list is open because WaitGone needs it after the box has
    // dropped its pointer; pList is not used once the list has closed.
    const HWND hList = pList->GetPopupHWnd();
    EXPECT_TRUE(::IsWindowVisible(hList));
    EXPECT_EQ(CRect(DialogToScreen(kComboRect.TopLeft()), CSize(200, 100)), WindowRect(hList))
        << "over the box, as wide as the box, as tall as four rows";
    // The value 'b' fits rows 1 and 3, and the first match becomes the hover row.
    EXPECT_EQ(1, nHoverAtOpen) << "the current value's row";
    EXPECT_EQ(0, handler.CountChoices()) << "opening is no choice";

    // A second press while the list is open opens no second one.
    pCombo->OnMessage(pCombo->GetID(), pCombo->GetID(), 1, 1);
    EXPECT_EQ(pList, pCombo->GetPopupList());

    MoveTo(hList, RowCenter(*pList, 2));
    ClickAt(hList, RowCenter(*pList, 2));
    EXPECT_EQ(nullptr, pCombo->GetPopupList()) << "forgotten at once";
    EXPECT_EQ(CString(L"c"), pCombo->GetValue());
    EXPECT_EQ(CString(L"Cherry"), pCombo->GetTitle());
    EXPECT_EQ(CDuiEditBase::SMALL_NORMAL, pCombo->GetSmallImageState());
    EXPECT_EQ(CDuiEditBase::EDIT_NORMAL, pCombo->GetEditState());
    ASSERT_EQ(1, handler.CountChoices());
    EXPECT_TRUE(handler.Saw(L"combo", DUIMSG_PRESS));
    EXPECT_TRUE(WaitGone(hList));
    ExpectDialogAlive();

    // The next press opens a new list.
    CPopupList* pNext = PressDropDown(pCombo);
    ASSERT_NE(nullptr, pNext);
    // The hover row follows the value chosen in the first round: 'c' is on row 2.
    EXPECT_EQ(2, nHoverAtOpen);
}

TEST_F(ComboBoxTest, ChoosesAnItemWithTheKeys)
{
    CDuiComboBox* pCombo = Open(ComboXml(L"value='b'", kFruitItems));
    OfferKey(*pDialog, VK_DOWN);
    EXPECT_EQ(nullptr, pCombo->GetPopupList()) << "Down opens nothing before the box has the focus";
    ASSERT_TRUE(OfferKey(*pDialog, VK_TAB));
    ASSERT_TRUE(pCombo->HasFocus());
    OfferKey(*pDialog, VK_DOWN, {VK_SHIFT});
    EXPECT_EQ(nullptr, pCombo->GetPopupList()) << "Shift+Down is not the drop-down key";

    ASSERT_TRUE(OfferKey(*pDialog, VK_DOWN));
    CPopupList* pList = pCombo->GetPopupList();
    ASSERT_NE(nullptr, pList);
    EXPECT_EQ(1, pList->GetHoverItem()) << "the current value's row";
    const HWND hList = pList->GetPopupHWnd();
    // Starting at row 1, the three Down keys give 2, 3 and 3 again: the last row holds and does
    // not wrap to the top. Up then returns to row 2, which Enter chooses.
    KeyTo(hList, VK_DOWN);
    KeyTo(hList, VK_DOWN);
    KeyTo(hList, VK_DOWN);
    EXPECT_EQ(3, pList->GetHoverItem());
    KeyTo(hList, VK_UP);
    EXPECT_EQ(2, pList->GetHoverItem());
    KeyTo(hList, VK_RETURN);
    EXPECT_EQ(CString(L"c"), pCombo->GetValue());
    EXPECT_EQ(CString(L"Cherry"), pCombo->GetTitle());
    EXPECT_EQ(1, handler.CountChoices());
    EXPECT_TRUE(WaitGone(hList));
}

// One way to close the list by key. The hover row is part of the case because Up closes the list
// from row 0, while from a lower row it just moves up.
struct CloseKeyCase {
    const char* pszLabel;
    int nHover;
    UINT nKey;
};

TEST_F(ComboBoxTest, EscapeAndUpOnTheFirstRowCloseTheListWithoutAChoice)
{
    CDuiComboBox* pCombo = Open(ComboXml(L"id='1029' value='b'", kFruitItems));
    ASSERT_EQ(1029u, pCombo->GetID()) << "the id equals WM_USER+5, the dialog's end message";
    // Both cases use the same box, so the second press also depends on the first list being fully
    // forgotten; a stale pointer would keep a new list from opening.
    for (const CloseKeyCase& test : {CloseKeyCase{"Escape", 2, VK_ESCAPE}, CloseKeyCase{"Up on the first row", 0, VK_UP}}) {
        SCOPED_TRACE(test.pszLabel);
        CPopupList* pList = PressDropDown(pCombo);
        ASSERT_NE(nullptr, pList);
        const HWND hList = pList->GetPopupHWnd();
        pList->SetHoverItem(test.nHover);
        KeyTo(hList, test.nKey);
        ASSERT_TRUE(WaitGone(hList));
        EXPECT_EQ(nullptr, pCombo->GetPopupList()) << "the list told the box that it went";
        EXPECT_EQ(CString(L"b"), pCombo->GetValue());
        EXPECT_EQ(0, handler.CountChoices());
        ExpectDialogAlive();
    }
}

TEST_F(ComboBoxTest, AnIdThatEqualsTheEndMessageNeverEndsTheDialog)
{
    // WM_USER is 1024, so 1029 is WM_USER+5. The test closes the list in two ways, since each may
    // send its own message carrying the box's id.
    CDuiComboBox* pCombo = Open(ComboXml(L"id='1029'", kFruitItems));
    // Closed by a choice.
    CPopupList* pList = PressDropDown(pCombo);
    ASSERT_NE(nullptr, pList);
    HWND hList = pList->GetPopupHWnd();
    ClickAt(hList, RowCenter(*pList, 0));
    ASSERT_TRUE(WaitGone(hList));
    EXPECT_EQ(CString(L"Apple"), pCombo->GetTitle());
    ExpectDialogAlive();

    // Closed by losing the activation.
    pList = PressDropDown(pCombo);
    ASSERT_NE(nullptr, pList);
    hList = pList->GetPopupHWnd();
    // PressDropDown switched automatic closing off, so it has to be on again before the
    // deactivation message, or the list would stay open.
    pList->SetAutoClose(TRUE);
    ::SendMessageW(hList, WM_NCACTIVATE, FALSE, 0);
    ASSERT_TRUE(WaitGone(hList));
    ExpectDialogAlive();
}

// ---- Scrolling, descriptions, pictures, deleting ------------------------------------------------

TEST_F(ComboBoxTest, TheListScrollsWhenItHasMoreItemsThanRoom)
{
    CDuiComboBox* pCombo = Open(ComboXml(L"value='a' list-height='60'", kFruitItems));
    CPopupList* pList = PressDropDown(pCombo);
    ASSERT_NE(nullptr, pList);
    const HWND hList = pList->GetPopupHWnd();
    EXPECT_EQ(CSize(200, 60), WindowRect(hList).Size());
    ASSERT_TRUE(pList->GetScrollBar()->GetVisible());
    EXPECT_EQ(190, pList->GetItemRect(0).right) << "200 less the bar (8) and the margin (2)";

    // The value 'a' puts the hover on row 0, so three Down keys reach row 3, the last one, and
    // force the list to scroll as far as it can.
    KeyTo(hList, VK_DOWN);
    KeyTo(hList, VK_DOWN);
    KeyTo(hList, VK_DOWN);
    EXPECT_EQ(3, pList->GetHoverItem());
    EXPECT_EQ(pList->GetContentHeight() - 60, pList->GetScrollOffset()) << "the last row in view";
    const CPoint ptLast = RowCenter(*pList, 3);
    EXPECT_GT(ptLast.y, 0);
    EXPECT_LT(ptLast.y, 60);
    ClickAt(hList, ptLast);
    // The title must come from the chosen row. A lookup by the value 'b' would find row 1 and show
    // "Banana" instead.
    EXPECT_EQ(CString(L"Banana again"), pCombo->GetTitle());
    EXPECT_EQ(CString(L"b"), pCombo->GetValue());
}

TEST_F(ComboBoxTest, RowsShowDescriptionsPicturesAndDeleteButtons)
{
    const Pictures& pictures = GetPictures();
    const CString strItems = L"<item name='Apple' desc='red' value='a' image='" + pictures.strIcon +
                             L"'/><item name='Banana' desc='yellow' value='b' image='" + pictures.strIcon +
                             L"' crdesc='FFFF00'/><item name='Cherry' value='c'/>";
    CDuiComboBox* pCombo = Open(ComboXml(L"value='b' head-image='" + pictures.strHead + L"' del-image='" +
                                             pictures.strDelete + L"' crhover='0,0,255'",
                                         strItems));
    EXPECT_EQ(pictures.strIcon, pCombo->GetItems()[0].strImageFile);
    EXPECT_EQ(pictures.strDelete, pCombo->GetDeleteImageFile());
    CPopupList* pList = PressDropDown(pCombo);
    ASSERT_NE(nullptr, pList);
    const HWND hList = pList->GetPopupHWnd();
    EXPECT_TRUE(pList->HasItemImage(0));
    EXPECT_FALSE(pList->HasItemImage(2));
    EXPECT_NE(nullptr, pList->GetHeadImage());
    EXPECT_EQ(0xFF0000FF, pList->GetHoverColor());
    EXPECT_EQ(44, pList->GetItemRect(1).Height()) << "the hover row shows its description";
    EXPECT_EQ(pCombo->GetFontFace(), pList->GetFontName());

    // Rows 2-35, 35-79 (hover), 79-112: the hover row is blue, its icon green in a hover frame,
    // its description yellow in its lower half.
    const VxTest::Capture shot = RenderList(*pList);
    shot.SavePng(L"combobox_list");
    // The limits are loose because smoothed text edges blend with the background; an exact colour
    // match would miss those pixels.
    auto blue = [](COLORREF cr) { return GetBValue(cr) > 200 && GetRValue(cr) < 60 && GetGValue(cr) < 60; };
    auto yellow = [](COLORREF cr) { return GetRValue(cr) > 150 && GetGValue(cr) > 150 && GetBValue(cr) < 120; };
    // The area is 40 by 40, or 1600 pixels, so more than 1000 blue ones leave room for text drawn
    // over it.
    EXPECT_GT(CountPixels(shot, CRect(120, 37, 160, 77), blue), 1000);
    // The hover row spans 35 to 79, so y 57 is its middle. At x 23 the point hits the icon, and at
    // x 4 the left edge of the frame around it.
    EXPECT_TRUE(VxTest::ColorNear(kIconColor, shot.Pixel(23, 57), 8));
    EXPECT_TRUE(VxTest::ColorNear(kHeadHoverColor, shot.Pixel(4, 57), 8));
    EXPECT_GT(CountPixels(shot, CRect(49, 58, 150, 78), yellow), 5);
    EXPECT_EQ(0, CountPixels(shot, CRect(49, 37, 150, 57), yellow));

    // The delete button removes the row from the list only.
    ClickAt(hList, pList->GetDeleteButtonRect().CenterPoint());
    EXPECT_EQ(2, pList->GetItemCount());
    EXPECT_EQ(3, pCombo->GetItemCount());
    EXPECT_EQ(0, handler.CountChoices());
    // The list had two rows left after the deletion, and the new one makes three. The box still
    // had all three items and now holds four.
    EXPECT_EQ(3, pCombo->AddItem(L"Date", L"", L"d")) << "an open list takes new items too";

    KeyTo(hList, VK_ESCAPE);
    ASSERT_TRUE(WaitGone(hList));
    CPopupList* pAgain = PressDropDown(pCombo);
    ASSERT_NE(nullptr, pAgain);
    // A new list is filled from the box's items, which the delete button never touched: the first
    // three plus "Date".
    EXPECT_EQ(4, pAgain->GetItemCount()) << "the deleted row comes back";
}

TEST_F(ComboBoxTest, WithoutADeleteImageNothingIsDeleted)
{
    CDuiComboBox* pCombo = Open(ComboXml(L"", kFruitItems));
    CPopupList* pList = PressDropDown(pCombo);
    ASSERT_NE(nullptr, pList);
    // The report is sent to the box by hand, as the list would: list id, box id, kind of report,
    // row. Without a delete image the box must leave row 0 in place.
    pCombo->OnMessage(pList->GetID(), pCombo->GetID(), CPopupList::REPORT_DELETE, 0);
    EXPECT_EQ(4, pList->GetItemCount());
    // A choice of a row that is not there changes nothing and reports nothing.
    pCombo->OnMessage(pList->GetID(), pCombo->GetID(), CPopupList::REPORT_CHOOSE, 9);
    EXPECT_EQ(pList, pCombo->GetPopupList());
    EXPECT_EQ(CString(L""), pCombo->GetValue());
    EXPECT_EQ(0, handler.CountChoices());
}

// ---- Lifetimes ----------------------------------------------------------------------------------

const wchar_t kHeldXml[] =
    L"<dlg width='400' height='300' crbk='203040'><body><holder name='holder' pos='0,0,400,300'>"
    L"<combobox name='combo' pos='20,20,220,50' small-image='%s'>"
    L"<item name='Apple' value='a'/><item name='Banana' value='b'/></combobox>"
    L"</holder></body></dlg>";

// Puts the arrow picture's path in place of the %s mark. This happens at run time because
// GetPictures writes the files on first use.
CString HeldXml()
{
    CString strXml = kHeldXml;
    strXml.Replace(L"%s", GetPictures().strArrow);
    return strXml;
}

TEST_F(ComboBoxTest, DeletingTheBoxWhileItsListIsOpenClosesAndDetachesTheList)
{
    pDialog = OpenOwner(HeldXml(), kDialogCorner);
    WaitActive(pDialog->m_hWnd);
    CControlBase* pHolder = pDialog->GetControl(L"holder");
    auto* pCombo = dynamic_cast<CDuiComboBox*>(pHolder->GetControl(L"combo"));
    ASSERT_NE(nullptr, pCombo);
    CPopupList* pList = PressDropDown(pCombo);
    ASSERT_NE(nullptr, pList);
    const HWND hList = pList->GetPopupHWnd();

    // Removing the box also deletes it, so pCombo is not used after this line. The list object is
    // checked at once, before messages run and it can go; after that just the window handle is
    // used.
    ASSERT_TRUE(pHolder->RemoveControl(pCombo));
    EXPECT_EQ(nullptr, pList->GetParentObject()) << "the list no longer knows the box";
    ASSERT_TRUE(WaitGone(hList));
    pDialog->ClosePopup();  // the dialog's own pointer is checked against the window
    ExpectDialogAlive();
}

TEST_F(ComboBoxTest, AHandlerMayDeleteTheBoxFromItsChoice)
{
    pDialog = OpenOwner(HeldXml(), kDialogCorner);
    WaitActive(pDialog->m_hWnd);
    pDialog->SetDuiHandler(&handler);
    CControlBase* pHolder = pDialog->GetControl(L"holder");
    auto* pCombo = dynamic_cast<CDuiComboBox*>(pHolder->GetControl(L"combo"));
    CPopupList* pList = PressDropDown(pCombo);
    ASSERT_NE(nullptr, pList);
    const HWND hList = pList->GetPopupHWnd();
    bool bRemoved = false;
    // The flag keeps a second matching event from passing the already deleted box to
    // RemoveControl. The callback runs inside the box's own choice, so the box must cope with
    // being gone when the handler returns.
    handler.onMessage = [&](UINT uMsg, WPARAM wParam, LPARAM lParam) {
        if (uMsg == DUIMSG_PRESS && wParam == 0 && lParam == 0 && !bRemoved) bRemoved = pHolder->RemoveControl(pCombo) != FALSE;
    };
    ClickAt(hList, RowCenter(*pList, 1));
    EXPECT_TRUE(bRemoved);
    EXPECT_EQ(nullptr, pHolder->GetControl(L"combo"));
    EXPECT_TRUE(WaitGone(hList));
    ExpectDialogAlive();
}

// Ends the message box its owner window owns once the condition holds; asked on every tick of
// a thread timer while the box's own loop runs.
class BoxEnder {
public:
    // The timer and window callbacks receive no object pointer, so owner and condition are static
    // and are set before the timer starts. This allows one BoxEnder at a time.
    BoxEnder(HWND hOwner, std::function<bool()> condition)
    {
        s_hOwner = hOwner;
        s_condition = std::move(condition);
        // Without a window, SetTimer picks the timer's id itself, and the destructor needs it to
        // stop the timer. Ticks come through the thread's message loop, so the message box's own
        // loop delivers them.
        m_uTimer = ::SetTimer(nullptr, 0, 10, &BoxEnder::OnTick);
    }
    // The condition usually refers to the test's local variables, so it is cleared here; OnTick
    // does nothing when it is empty.
    ~BoxEnder()
    {
        ::KillTimer(nullptr, m_uTimer);
        s_condition = nullptr;
    }
    // A copy would stop the same timer and clear the shared condition while the first object still
    // needs them.
    BoxEnder(const BoxEnder&) = delete;
    BoxEnder& operator=(const BoxEnder&) = delete;

private:
    static BOOL CALLBACK FindBox(HWND hWnd, LPARAM lParam)
    {
        wchar_t szClass[16] = {};
        ::GetClassNameW(hWnd, szClass, 16);
        // #32770 is the system's window class for dialogs, message boxes included. The owner is
        // compared too, so another dialog of this thread is not ended. TRUE goes on to the next
        // window, FALSE stops at the match.
        if (lstrcmpW(szClass, L"#32770") != 0 || ::GetWindow(hWnd, GW_OWNER) != s_hOwner) return TRUE;
        *reinterpret_cast<HWND*>(lParam) = hWnd;
        return FALSE;
    }
    static void CALLBACK OnTick(HWND, UINT, UINT_PTR, DWORD)
    {
        if (!s_condition || !s_condition()) return;
        // Stays null when the condition holds before the box exists; the next tick then tries
        // again.
        HWND hBox = nullptr;
        ::EnumThreadWindows(::GetCurrentThreadId(), &BoxEnder::FindBox, reinterpret_cast<LPARAM>(&hBox));
        if (hBox != nullptr) ::EndDialog(hBox, IDOK);
    }

    static inline HWND s_hOwner = nullptr;
    static inline std::function<bool()> s_condition;
    UINT_PTR m_uTimer = 0;
};

TEST_F(ComboBoxTest, AHandlerMayRunAModalLoopFromAChoice)
{
    CDuiComboBox* pCombo = Open(ComboXml(L"value='a'", kFruitItems));
    CPopupList* pList = PressDropDown(pCombo);
    ASSERT_NE(nullptr, pList);
    const HWND hList = pList->GetPopupHWnd();
    bool bGoneInside = false;
    int nBoxResult = 0;
    // A message box owned by the dialog: the list closes while the box runs its loop inside the
    // list's own click.
    BoxEnder ender(pDialog->m_hWnd, [&]() {
        // Asked while the message box is running, so true means the list window was destroyed
        // inside the handler's loop and not after it returned.
        bGoneInside = !::IsWindow(hList);
        return bGoneInside;
    });
    handler.onMessage = [&](UINT uMsg, WPARAM wParam, LPARAM lParam) {
        if (uMsg == DUIMSG_PRESS && wParam == 0 && lParam == 0)
            nBoxResult = ::MessageBoxW(pDialog->m_hWnd, L"chosen", L"combo", MB_OK);
    };
    ClickAt(hList, RowCenter(*pList, 2));
    // The result starts at 0, which is also what MessageBoxW returns on failure, so IDOK proves
    // that the box was shown and then ended.
    EXPECT_EQ(IDOK, nBoxResult);
    EXPECT_TRUE(bGoneInside) << "the list went while the handler's loop ran";
    EXPECT_EQ(nullptr, pCombo->GetPopupList());
    EXPECT_EQ(CString(L"Cherry"), pCombo->GetTitle());
    EXPECT_EQ(1, handler.CountChoices());
    // Handles messages still waiting in the queue first, so a late one that ended the dialog would
    // show in the check below.
    VxTest::PumpPending();
    ExpectDialogAlive();
}

}  // namespace
