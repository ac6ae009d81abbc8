// Check boxes and radio buttons: the six looks, toggling by mouse and keys, the click event
// after the change, the "check" attribute, focus rectangles, and radio groups across parents.
#include <gtest/gtest.h>

#include <functional>

#include "CheckButton.h"
#include "ControlColours.h"
#include "DlgBase.h"
#include "DuiRadioButton.h"
#include "InputControlsTestKit.h"

using namespace InputControlsTest;
using ControlTest::TestControl;

namespace {

// The box of a 100 x 20 control at the origin: a 16 x 16 frame at (0, 2).
const CPoint kBoxPixel(8, 10);
// Lies over the title area, right of the 16-pixel box but inside the 100 x 20 control, so presses
// here show that the whole control reacts and not just the box.
const CPoint kCheckInside(50, 10);
// Past the control's right and bottom edges (150 > 100, 50 > 20), for moving the pointer off it.
const CPoint kCheckOutside(150, 50);

// Reads the check state while the click is being handled.
class CheckReadingHandler : public CDuiHandler {
public:
    LRESULT OnDuiMessage(UINT, const CString&, UINT uMsg, WPARAM, LPARAM) override
    {
        // pCheck has to be set before the first click, because a click that finds it null records
        // nothing.
        if (uMsg == DUIMSG_CLICK && pCheck != nullptr) seen.push_back(pCheck->GetChecked());
        return 0;
    }
    CCheckableButton* pCheck = nullptr;
    std::vector<BOOL> seen;
};

// The skin is made once for the suite, while dialog and surface are new for each test. Anything a
// test changes in the skin or in static state outlives it unless it is undone in TearDown.
class CheckRadioTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_pSkin = new Skin; }
    static void TearDownTestSuite()
    {
        delete s_pSkin;
        s_pSkin = nullptr;
    }
    // The lookup is static in CDuiRadioButton, so one installed by a test would still be there for
    // the next. The test of groups directly under a window starts by relying on its absence.
    void TearDown() override { CDuiRadioButton::SetWindowControlsLookup(nullptr); }

    // The extra XML is pasted as it stands into the element, so it must be complete attributes
    // with their own quotes, such as title='Option'.
    template <typename T>
    T* AddBox(FakeDialog& owner, LPCWSTR lpszExtraXml = L"")
    {
        T* pControl = AddTo<T>(owner);
        CString strXml;
        strXml.Format(L"<c image='skins\\six.png' pos='0,0,100,20' %s/>", lpszExtraXml);
        LoadXml(*pControl, strXml);
        return pControl;
    }

    // The surface is cleared before painting so that the pixel can't come from an earlier look.
    // The sampled point (8, 10) is the centre of the frame, which covers x 0 to 16 and y 2 to 18.
    COLORREF BoxColour(CControlBase& control)
    {
        surface.Clear();
        surface.Paint(control);
        return surface.Pixel(kBoxPixel.x, kBoxPixel.y);
    }

    // Press and release go straight to the control, past any dialog or panel, and no move comes
    // first. The point must therefore already be in the control's own position range, for example
    // y = 30 for one placed at 20 to 40.
    static void Click(CControlBase& control, CPoint point)
    {
        control.DispatchLButtonDown(0, point);
        control.DispatchLButtonUp(0, point);
    }

    static inline Skin* s_pSkin = nullptr;
    FakeDialog dialog;
    Surface surface{160, 60};
};

// A radio button made under a panel-like parent that owns it.
CDuiRadioButton* AddRadio(TestControl& parent, LPCWSTR lpszGroup, LPCWSTR lpszValue, int nTop)
{
    // The radio button gets its parent in the constructor and is also added to the parent's
    // controls. The group tests need both, as members are looked for among the controls of the
    // same parent.
    auto* pRadio = new CDuiRadioButton(nullptr, &parent);
    parent.AddControl(pRadio);
    CString strXml;
    // Rows are 20 high, so nTop = 20 gives pos='0,20,100,40'. No image is set, so tests using
    // these buttons check states and not pixels.
    strXml.Format(L"<c group='%s' value='%s' pos='0,%d,100,%d'/>", lpszGroup, lpszValue, nTop, nTop + 20);
    LoadXml(*pRadio, strXml);
    return pRadio;
}

// ---- Looks -------------------------------------------------------------------------------------

TEST_F(CheckRadioTest, EachDrawingStateShowsItsFrame)
{
    CCheckButton* pCheck = AddBox<CCheckButton>(dialog, L"title='Option'");
    // The picture is 96 pixels wide and holds six frames by default: 96 / 6 = 16.
    ASSERT_EQ(CSize(16, 16), pCheck->GetImageFrameSize());

    struct Step {
        const char* pszWhat;
        // Acts on the control as the previous step left it.
        std::function<void(CCheckButton&)> act;
        int nState;
        // Tells whether the sampled box pixel has the colour of the expected frame.
        bool (*pColour)(COLORREF);
    };
    // The order matters, since the steps form one path: the press keeps the hover look, the
    // release checks the box while the pointer is still inside, and moving out gives the plain
    // checked look. Disabling and enabling then return to that look, which shows that the check
    // survives. Together the steps visit all six frames.
    const Step steps[] = {
        {"unchecked", [](CCheckButton&) {}, CCheckableButton::STATE_UNCHECKED, IsRed},
        {"hover", [](CCheckButton& c) { c.DispatchMouseMove(0, kCheckInside); }, CCheckableButton::STATE_UNCHECKED_HOVER, IsGreen},
        {"pressed", [](CCheckButton& c) { c.DispatchLButtonDown(0, kCheckInside); }, CCheckableButton::STATE_UNCHECKED_HOVER, IsGreen},
        {"released", [](CCheckButton& c) { c.DispatchLButtonUp(0, kCheckInside); }, CCheckableButton::STATE_CHECKED_HOVER, IsYellow},
        {"left", [](CCheckButton& c) { c.DispatchMouseMove(0, kCheckOutside); }, CCheckableButton::STATE_CHECKED, IsBlue},
        {"disabled", [](CCheckButton& c) { c.SetDisable(TRUE); }, CCheckableButton::STATE_CHECKED_DISABLED, IsMagenta},
        {"enabled", [](CCheckButton& c) { c.SetDisable(FALSE); }, CCheckableButton::STATE_CHECKED, IsBlue},
        {"unchecked by code", [](CCheckButton& c) { c.SetChecked(FALSE); }, CCheckableButton::STATE_UNCHECKED, IsRed},
        {"disabled unchecked", [](CCheckButton& c) { c.SetDisable(TRUE); }, CCheckableButton::STATE_UNCHECKED_DISABLED, IsMidGrey},
    };
    for (const Step& step : steps) {
        step.act(*pCheck);
        // The state and the painted pixel are tested separately, so a right state drawn with the
        // wrong frame fails too.
        EXPECT_EQ(step.nState, pCheck->GetCheckDrawState()) << step.pszWhat;
        const COLORREF cr = BoxColour(*pCheck);
        // A COLORREF in hex reads blue, green, red: pure blue prints as ff0000.
        EXPECT_TRUE(step.pColour(cr)) << step.pszWhat << " " << std::hex << cr;
    }
}

// Blue text is told apart from the box by the box's own colours: the unchecked frame is red, and
// the title rectangle starts to the right of the box anyway.
TEST_F(CheckRadioTest, TheTitleFollowsTheBoxAndGreysInTheDisabledUncheckedLook)
{
    CCheckButton* pCheck = AddBox<CCheckButton>(dialog, L"title='Remember me' crtext='0000FF' fontwidth='14'");
    const CRect rcText(19, 0, 100, 20);  // after the 16-pixel box and the 3-pixel gap
    surface.Paint(*pCheck);
    // A lower bound rather than an exact count, because the number of pure blue pixels depends on
    // how the font is drawn.
    EXPECT_GT(surface.Count(rcText, IsBlue), 5);
    EXPECT_EQ(0, surface.Count(CRect(0, 0, 16, 2), IsBlue));  // nothing above the box

    pCheck->SetDisable(TRUE);
    surface.Clear();
    surface.Paint(*pCheck);
    // No blue may remain: the title is drawn in grey instead of the text colour, not on top of it.
    EXPECT_EQ(0, surface.Count(rcText, IsBlue));
    EXPECT_GT(surface.Count(rcText, IsGreyInk), 5);

    // Checked and disabled keeps the text colour.
    pCheck->SetDisable(FALSE);
    // The control is enabled first because a disabled one ignores SetChecked. Checking it before
    // enabling would leave it unchecked, and the title would stay grey.
    pCheck->SetChecked(TRUE);
    pCheck->SetDisable(TRUE);
    surface.Clear();
    surface.Paint(*pCheck);
    EXPECT_GT(surface.Count(rcText, IsBlue), 5);
}

TEST_F(CheckRadioTest, TheFocusRectangleNeedsATitleAndShowFocus)
{
    struct Case {
        LPCWSTR lpszXml;
        bool bShown;
    };
    const Case cases[] = {
        {L"title='Box' crtext='FF0000'", true},  // "showfocus" is on by default
        {L"title='Box' crtext='FF0000' showfocus='0'", false},
        {L"", false},  // no title, no rectangle
    };
    for (const Case& c : cases) {
        // A new dialog for each case keeps focus and check state from carrying over.
        FakeDialog local;
        CCheckButton* pCheck = AddBox<CCheckButton>(local, c.lpszXml);
        pCheck->SetChecked(TRUE);  // the box is blue; the rectangle's grey stands out on white
        local.SetFocusControl(pCheck);
        EXPECT_TRUE(pCheck->GetFocusFlag());
        surface.Clear();
        surface.Paint(*pCheck);
        // Counts over the whole control. The checked box is blue and the title red on white, which
        // leaves the rectangle as the source of mid grey.
        const int nGrey = surface.Count(CRect(0, 0, 100, 20), IsMidGrey);
        // Comparing two truth values tests both directions: a shown rectangle needs more than 10
        // grey pixels, a missing one must stay at 10 or fewer.
        EXPECT_EQ(c.bShown, nGrey > 10) << CString(c.lpszXml).GetString() << " " << nGrey;
    }
}

TEST_F(CheckRadioTest, AnImageCountBelowOneCountsAsOne)
{
    CCheckButton* pCheck = AddTo<CCheckButton>(dialog);
    // Written out instead of using AddBox, so that img-count stands before image; AddBox would put
    // it after.
    LoadXml(*pCheck, L"<c img-count='0' image='skins\\six.png' pos='0,0,100,20'/>");
    EXPECT_EQ(1, pCheck->GetImageCount());
    // With a count of one the frame is the full picture: 96 / 1 = 96 wide.
    EXPECT_EQ(CSize(96, 16), pCheck->GetImageFrameSize());
    // Every look shows the one frame, the whole picture: red at its left.
    for (BOOL bCheck : {FALSE, TRUE}) {
        pCheck->SetChecked(bCheck);
        EXPECT_TRUE(IsRed(BoxColour(*pCheck)));
        pCheck->SetDisable(TRUE);
        EXPECT_TRUE(IsRed(BoxColour(*pCheck)));
        // Enabled again before the next round, as SetChecked(TRUE) would otherwise be ignored and
        // the checked looks never reached.
        pCheck->SetDisable(FALSE);
    }
}

// ---- Check box input ---------------------------------------------------------------------------

TEST_F(CheckRadioTest, ACheckBoxTogglesOnEachClickAndReportsAfterTheChange)
{
    CCheckButton* pCheck = AddBox<CCheckButton>(dialog);
    CheckReadingHandler handler;
    handler.pCheck = pCheck;
    pCheck->SetDuiHandler(&handler);

    Click(*pCheck, kCheckInside);
    EXPECT_TRUE(pCheck->GetChecked());
    Click(*pCheck, kCheckInside);
    EXPECT_FALSE(pCheck->GetChecked());
    EXPECT_EQ((std::vector<UINT>{DUIMSG_CLICK, DUIMSG_CLICK}), CodesFrom(dialog, pCheck->GetID()));
    // The handler sees the new state: TRUE for the first click, FALSE for the second. If the
    // report came before the change, the list would read FALSE, TRUE.
    EXPECT_EQ((std::vector<BOOL>{TRUE, FALSE}), handler.seen);
}

// Run from both starting states, since a toggle on leaving or on release would show up differently
// in each.
TEST_F(CheckRadioTest, APressThatLeavesDoesNotToggle)
{
    struct Case {
        const char* pszWhat;
        BOOL bChecked;
        int nFinalState;
    };
    const Case cases[] = {
        {"unchecked", FALSE, CCheckableButton::STATE_UNCHECKED},
        {"checked", TRUE, CCheckableButton::STATE_CHECKED},
    };
    for (const Case& c : cases) {
        FakeDialog local;
        CCheckButton* pCheck = AddBox<CCheckButton>(local);
        pCheck->SetChecked(c.bChecked);
        pCheck->DispatchLButtonDown(0, kCheckInside);
        EXPECT_TRUE(pCheck->GetMouseDownFlag()) << c.pszWhat;
        pCheck->DispatchMouseMove(0, kCheckOutside);  // held down: the look stays pressed
        // Leaving with the button held must not restore the resting look yet; that happens at the
        // release.
        EXPECT_NE(c.nFinalState, pCheck->GetCheckDrawState()) << c.pszWhat;
        // The release outside ends the press: it clears the mouse-down flag, restores the resting
        // look, and neither toggles nor reports.
        pCheck->DispatchLButtonUp(0, kCheckOutside);
        EXPECT_EQ(c.bChecked, pCheck->GetChecked()) << c.pszWhat;
        EXPECT_EQ(c.nFinalState, pCheck->GetCheckDrawState()) << c.pszWhat;
        EXPECT_FALSE(pCheck->GetMouseDownFlag()) << c.pszWhat;
        EXPECT_TRUE(CodesFrom(local, pCheck->GetID()).empty()) << c.pszWhat;
    }
}

// Keys change the check without a click event, unlike the mouse, so code that listens for
// DUIMSG_CLICK does not hear of them.
TEST_F(CheckRadioTest, KeysToggleACheckBoxSilently)
{
    struct Case {
        const char* pszWhat;
        bool bFocused;
        bool bDisabled;
        UINT nKey;
        UINT nModifier;
        // The return value of OnKeyDown, kept apart from the resulting check because they can
        // differ: the shortcut on a disabled box answers TRUE but leaves it unchecked.
        BOOL bAnswer;
        BOOL bChecked;
    };
    const Case cases[] = {
        {"Space while focused", true, false, VK_SPACE, 0, TRUE, TRUE},
        {"Shift+Space while focused", true, false, VK_SPACE, DUI_MODIFIER_SHIFT, FALSE, FALSE},
        {"Space without focus", false, false, VK_SPACE, 0, FALSE, FALSE},
        {"the shortcut", false, false, 'K', DUI_MODIFIER_CTRL, TRUE, TRUE},
        {"the shortcut key without its modifier", false, false, 'K', 0, FALSE, FALSE},
        {"the shortcut while disabled", false, true, 'K', DUI_MODIFIER_CTRL, TRUE, FALSE},
    };
    for (const Case& c : cases) {
        FakeDialog local;
        // CTRL+K matches key 'K' together with DUI_MODIFIER_CTRL and works without focus, whereas
        // Space needs the focus and no Shift.
        CCheckButton* pCheck = AddBox<CCheckButton>(local, L"shortcut='CTRL+K'");
        if (c.bFocused) local.SetFocusControl(pCheck);
        if (c.bDisabled) pCheck->SetDisable(TRUE);
        EXPECT_EQ(c.bAnswer, pCheck->OnKeyDown(c.nKey, 1, c.nModifier)) << c.pszWhat;
        EXPECT_EQ(c.bChecked, pCheck->GetChecked()) << c.pszWhat;
        EXPECT_TRUE(CodesFrom(local, pCheck->GetID()).empty()) << c.pszWhat;
    }
}

// The value is compared exactly: "true" checks, while "1" and "TRUE" are accepted without an error
// but leave the control unchecked. An empty value fails.
TEST_F(CheckRadioTest, TheCheckAttribute)
{
    struct Case {
        LPCWSTR lpszValue;
        BOOL bLoading;
        bool bDisabled;
        // For a value that isn't empty, the result depends on bLoading: S_FALSE while loading,
        // S_OK afterwards. It does not tell whether the check changed.
        HRESULT hr;
        BOOL bChecked;
    };
    const Case cases[] = {
        {L"true", TRUE, false, S_FALSE, TRUE},
        {L"true", FALSE, false, S_OK, TRUE},
        {L"1", TRUE, false, S_FALSE, FALSE},
        {L"TRUE", TRUE, false, S_FALSE, FALSE},
        {L"", TRUE, false, E_FAIL, FALSE},
        {L"true", TRUE, true, S_FALSE, FALSE},  // ignored while disabled
    };
    for (const Case& c : cases) {
        FakeDialog local;
        CCheckButton* pCheck = AddTo<CCheckButton>(local);
        CDuiRadioButton* pRadio = AddTo<CDuiRadioButton>(local);
        // Both classes go through the same cases by way of their shared base, so the attribute has
        // to behave alike in the two.
        for (CCheckableButton* pBox : {static_cast<CCheckableButton*>(pCheck), static_cast<CCheckableButton*>(pRadio)}) {
            // Has to come before the attribute, as the disabled state at that moment is what makes
            // "check" have no effect.
            if (c.bDisabled) pBox->SetDisable(TRUE);
            EXPECT_EQ(c.hr, pBox->SetAttribute(L"check", c.lpszValue, c.bLoading)) << CString(c.lpszValue).GetString();
            EXPECT_EQ(c.bChecked, pBox->GetChecked()) << CString(c.lpszValue).GetString();
        }
    }

    FakeDialog local;
    CDuiRadioButton* pRadio = AddTo<CDuiRadioButton>(local);
    LoadXml(*pRadio, L"<c crtext='102030' showfocus='TRUE' group='g1' value='v1'/>");
    // The colour text is red, green, blue in hex, and the alpha is filled in as 255.
    EXPECT_EQ(Gdiplus::Color(255, 0x10, 0x20, 0x30).GetValue(), pRadio->GetTextColor().GetValue());
    // "TRUE" in capitals does not count as true, so it switches off a setting that is on by
    // default.
    EXPECT_FALSE(pRadio->GetShowFocus());
    EXPECT_EQ(CString(L"g1"), pRadio->GetGroupName());
    EXPECT_EQ(CString(L"v1"), pRadio->GetValue());
    // Attribute names are case-sensitive too: "Group" is unknown although "group" was just
    // accepted.
    EXPECT_EQ(E_FAIL, pRadio->SetAttribute(L"Group", L"x", TRUE));
    CCheckButton* pCheck = AddTo<CCheckButton>(local);
    // The group belongs to radio buttons; a check box rejects it.
    EXPECT_EQ(E_FAIL, pCheck->SetAttribute(L"group", L"x", TRUE));
}

// ---- Radio groups ------------------------------------------------------------------------------

TEST_F(CheckRadioTest, CheckingARadioButtonUnchecksItsGroupUnderTheSameParentOnly)
{
    TestControl* pPanel = AddPanel(dialog);
    TestControl* pOther = AddPanel(dialog);
    pPanel->SetRect(CRect(0, 0, 100, 200));
    CDuiRadioButton* pFirst = AddRadio(*pPanel, L"size", L"small", 0);
    CDuiRadioButton* pSecond = AddRadio(*pPanel, L"size", L"medium", 20);
    CDuiRadioButton* pThird = AddRadio(*pPanel, L"size", L"large", 40);
    // The name differs from "size" by case alone, which makes it a separate group under the same
    // parent.
    CDuiRadioButton* pCase = AddRadio(*pPanel, L"Size", L"other case", 60);
    CDuiRadioButton* pElsewhere = AddRadio(*pOther, L"size", L"elsewhere", 0);
    // SetCheckState sets one button without resetting its group. With SetChecked, checking pThird
    // would uncheck pFirst, and the click below would have just one button to clear.
    for (CDuiRadioButton* pRadio : {pFirst, pThird, pCase, pElsewhere}) pRadio->SetCheckState(TRUE);

    Click(*pSecond, CPoint(50, 30));
    EXPECT_TRUE(pSecond->GetChecked());
    EXPECT_FALSE(pFirst->GetChecked());
    EXPECT_FALSE(pThird->GetChecked());
    // The drawing state has to change along with the check, or the button would go on looking
    // checked.
    EXPECT_EQ(CCheckableButton::STATE_UNCHECKED, pFirst->GetCheckDrawState());
    EXPECT_TRUE(pCase->GetChecked());
    EXPECT_TRUE(pElsewhere->GetChecked());
    // Only the clicked one reports.
    std::vector<UINT> reported;
    // The radio buttons' events arrive at their parent panel, which is why they are read there and
    // not from the dialog.
    for (const ControlTest::Event& event : pPanel->reports) reported.push_back(event.uID);
    EXPECT_EQ(std::vector<UINT>{pSecond->GetID()}, reported);

    EXPECT_EQ(CString(L"medium"), pSecond->GetGroupValue());
    // Any member can be asked: an unchecked one answers with the value of the checked one in its
    // group.
    EXPECT_EQ(CString(L"medium"), pFirst->GetGroupValue());
    EXPECT_EQ(CString(L"other case"), pCase->GetGroupValue());
}

// Resetting a group and looking up its value both skip hidden and disabled members, so a group can
// hold several checked buttons at once.
TEST_F(CheckRadioTest, HiddenAndDisabledMembersKeepTheirCheck)
{
    TestControl* pPanel = AddPanel(dialog);
    CDuiRadioButton* pHidden = AddRadio(*pPanel, L"g", L"hidden", 0);
    CDuiRadioButton* pDisabled = AddRadio(*pPanel, L"g", L"disabled", 20);
    CDuiRadioButton* pPlain = AddRadio(*pPanel, L"g", L"plain", 40);
    pHidden->SetCheckState(TRUE);
    pDisabled->SetCheckState(TRUE);
    // Hidden and disabled only after the checks are set, so the starting state is the same for
    // both.
    pHidden->SetVisible(FALSE);
    pDisabled->SetDisable(TRUE);

    EXPECT_EQ(CString(), pPlain->GetGroupValue());  // checked ones are hidden or disabled
    // Checks pPlain and resets its group, after which all three members are checked.
    EXPECT_TRUE(pPlain->SetChecked(TRUE));
    EXPECT_TRUE(pHidden->GetChecked());
    EXPECT_TRUE(pDisabled->GetChecked());
    EXPECT_EQ(CCheckableButton::STATE_CHECKED_DISABLED, pDisabled->GetCheckDrawState());
    // Asked through a member that is itself checked and comes first in the panel, the group still
    // answers "plain", because the hidden button is passed over.
    EXPECT_EQ(CString(L"plain"), pHidden->GetGroupValue());
    // A disabled radio ignores SetChecked but takes SetCheckState.
    EXPECT_TRUE(pDisabled->SetChecked(FALSE));
    pDisabled->SetCheckState(FALSE);
    EXPECT_FALSE(pDisabled->GetChecked());
    // The look follows at once, although the button is still disabled.
    EXPECT_EQ(CCheckableButton::STATE_UNCHECKED_DISABLED, pDisabled->GetCheckDrawState());
}

// Here the parent is a window and not a control, so the members can't be found through a parent
// control. The static lookup supplies the window's control list instead.
TEST_F(CheckRadioTest, AGroupDirectlyUnderAWindowIsResetThroughItsControlList)
{
    CDuiRadioButton* pFirst = AddTo<CDuiRadioButton>(dialog);
    CDuiRadioButton* pSecond = AddTo<CDuiRadioButton>(dialog);
    LoadXml(*pFirst, L"<c group='g' value='1' check='true' pos='0,0,100,20'/>");
    LoadXml(*pSecond, L"<c group='g' value='2' pos='0,20,100,40'/>");

    // Without a way into the window's controls nothing can be reset, and that is reported.
    EXPECT_FALSE(pSecond->ResetGroupCheck());
    // The value lookup needs the same way in: pFirst is checked with value '1', yet the answer is
    // empty.
    EXPECT_EQ(CString(), pSecond->GetGroupValue());

    // Returns the address of the dialog's own list, not a copy, and null for a window of another
    // type. TearDown removes the lookup again.
    CDuiRadioButton::SetWindowControlsLookup([](CDuiObject* pWindow) -> const std::vector<CControlBase*>* {
        auto* pDialog = dynamic_cast<FakeDialog*>(pWindow);
        return pDialog != nullptr ? &pDialog->controls : nullptr;
    });
    // The dialog's deferred "check" goes through SetChecked, which resets the group.
    EXPECT_EQ(S_OK, pSecond->SetAttribute(L"check", L"true", FALSE));
    EXPECT_TRUE(pSecond->GetChecked());
    EXPECT_FALSE(pFirst->GetChecked());
    EXPECT_EQ(CString(L"2"), pFirst->GetGroupValue());

    // With no parent at all there is nothing to search, so the reset fails even while the lookup
    // is installed.
    CDuiRadioButton orphan(nullptr, nullptr);
    EXPECT_FALSE(orphan.ResetGroupCheck());
}

// No lookup is installed here: a CDlgBase body gives access to its controls by itself.
TEST_F(CheckRadioTest, AGroupInADialogBodyIsResetThroughTheDialog)
{
    // Without this entry the factory list has no creator from this test for the radiobtn tag. It
    // is added to the suite's shared skin, so it stays registered for later tests.
    s_pSkin->System()->GetControlFactoryList()->push_back(
        new DuiControlFactory{&CDuiRadioButton::GetControlTag, &CDuiRadioButton::CreateControl, nullptr});
    CDlgBase dlg(DuiSystem::GetDefaultTemplateId());
    DuiXmlDocument doc;
    ASSERT_TRUE(doc.LoadText(L"<body>"
                             L"<radiobtn name='a' group='g' value='A' check='true' pos='0,0,100,20'/>"
                             L"<radiobtn name='b' group='g' value='B' pos='0,20,100,40'/>"
                             L"<radiobtn name='c' group='h' value='C' check='true' pos='0,40,100,60'/>"
                             L"</body>",
                             DUIXML_PARSE_FILE));
    // Builds the controls straight from the body node; the test does not call Create on the
    // dialog.
    dlg.InitUI(CRect(0, 0, 300, 200), doc.GetChild(L"body"));
    // The cast gives null both for a missing control and for one of another type, so the single
    // assertion below covers both.
    auto* pA = dynamic_cast<CDuiRadioButton*>(dlg.GetControl(L"a"));
    auto* pB = dynamic_cast<CDuiRadioButton*>(dlg.GetControl(L"b"));
    auto* pC = dynamic_cast<CDuiRadioButton*>(dlg.GetControl(L"c"));
    ASSERT_TRUE(pA != nullptr && pB != nullptr && pC != nullptr);
    EXPECT_EQ(CString(L"A"), pB->GetGroupValue());

    // The point is inside b, placed at y 20 to 40. Checking b clears a, which shares group g, and
    // leaves c in group h alone.
    Click(*pB, CPoint(50, 30));
    EXPECT_TRUE(pB->GetChecked());
    EXPECT_FALSE(pA->GetChecked());
    EXPECT_TRUE(pC->GetChecked());
    EXPECT_EQ(CString(L"B"), pA->GetGroupValue());
}

TEST_F(CheckRadioTest, ARadioButtonStaysCheckedWhenClickedAgainAndStillReports)
{
    TestControl* pPanel = AddPanel(dialog);
    CDuiRadioButton* pRadio = AddRadio(*pPanel, L"g", L"only", 0);
    Click(*pRadio, kCheckInside);
    Click(*pRadio, kCheckInside);
    EXPECT_TRUE(pRadio->GetChecked());
    // Still the hover look, because the last release happened inside the control.
    EXPECT_EQ(CCheckableButton::STATE_CHECKED_HOVER, pRadio->GetCheckDrawState());
    // The second click changes nothing but is reported all the same, so a handler can't take a
    // click as a sign that the choice changed.
    EXPECT_EQ(2u, pPanel->reports.size());
}

// As with the check box, keys send no click event; they do reset the group like a click.
TEST_F(CheckRadioTest, KeysCheckARadioButtonAndResetItsGroup)
{
    struct Case {
        const char* pszWhat;
        bool bDisabled;
        UINT nModifier;
        BOOL bAnswer;
        BOOL bChecked;
        // Shows whether the group was reset: the other button keeps its check whenever the key has
        // no effect on this one.
        BOOL bOtherChecked;
    };
    const Case cases[] = {
        {"Space", false, 0, TRUE, TRUE, FALSE},
        {"Shift+Space", false, DUI_MODIFIER_SHIFT, FALSE, FALSE, TRUE},
        {"Space while disabled", true, 0, TRUE, FALSE, TRUE},
    };
    for (const Case& c : cases) {
        FakeDialog local;
        TestControl* pPanel = AddPanel(local);
        CDuiRadioButton* pOther = AddRadio(*pPanel, L"g", L"a", 0);
        CDuiRadioButton* pRadio = AddRadio(*pPanel, L"g", L"b", 20);
        // The other button starts as the checked one, so a reset is visible.
        pOther->SetChecked(TRUE);
        // Focus is set before the button is disabled, so the disabled case tests a button that
        // already holds it.
        local.SetFocusControl(pRadio);
        if (c.bDisabled) pRadio->SetDisable(TRUE);
        EXPECT_EQ(c.bAnswer, pRadio->OnKeyDown(VK_SPACE, 1, c.nModifier)) << c.pszWhat;
        EXPECT_EQ(c.bChecked, pRadio->GetChecked()) << c.pszWhat;
        EXPECT_EQ(c.bOtherChecked, pOther->GetChecked()) << c.pszWhat;
        EXPECT_TRUE(pPanel->reports.empty()) << c.pszWhat;
    }
}

// ---- Tags and creators -------------------------------------------------------------------------

TEST_F(CheckRadioTest, TagsCreatorsAndDefaults)
{
    struct Case {
        // Both classes' static creators share this signature, so one table can drive them.
        CControlBase* (*pfnCreate)(LPCTSTR, HWND, CDuiObject*);
        LPCWSTR lpszAsked;
        LPCWSTR lpszClass;  // null: nothing is made
    };
    const Case cases[] = {
        {&CCheckButton::CreateControl, L"chkbtn", L"chkbtn"},
        {&CCheckButton::CreateControl, L"radiobtn", nullptr},
        {&CDuiRadioButton::CreateControl, L"radiobtn", L"radiobtn"},
        {&CDuiRadioButton::CreateControl, L"RadioBtn", nullptr},
    };
    for (const Case& c : cases) {
        // A creator answers only to its own tag, compared with case: "RadioBtn" gives null just as
        // a foreign tag does.
        CControlBase* pControl = c.pfnCreate(c.lpszAsked, nullptr, &dialog);
        if (c.lpszClass == nullptr) {
            EXPECT_EQ(nullptr, pControl) << CString(c.lpszAsked).GetString();
            continue;
        }
        ASSERT_NE(nullptr, pControl);
        EXPECT_STREQ(c.lpszClass, pControl->GetClassTag());
        EXPECT_TRUE(pControl->IsClass(c.lpszClass));
        EXPECT_EQ(nullptr, pControl->GetBaseClassTag());
        EXPECT_TRUE(pControl->GetTabStop());
        auto* pFont = dynamic_cast<CControlBaseFont*>(pControl);
        ASSERT_NE(nullptr, pFont);
        // Six frames are the default, which is why AddBox can load the picture without an
        // img-count.
        EXPECT_EQ(6, pFont->GetImageCount());
        EXPECT_EQ(UINT(DUI_VALIGN_MIDDLE), pFont->GetVAlign());
        // Freed by the test, as the control was not put into the dialog's list with AddTo.
        delete pControl;
    }
    EXPECT_STREQ(L"chkbtn", CCheckButton::GetControlTag());
    EXPECT_STREQ(L"radiobtn", CDuiRadioButton::GetControlTag());
    CCheckButton check(nullptr, &dialog);
    EXPECT_FALSE(check.IsClass(L"radiobtn"));
    // The value is alpha, red, green, blue: alpha FE over black. A colour read from crtext has
    // alpha FF, so the default stays distinguishable from it.
    EXPECT_EQ(0xFE000000u, check.GetTextColor().GetValue());
    EXPECT_TRUE(check.GetShowFocus());
}

}  // namespace
