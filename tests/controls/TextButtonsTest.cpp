// Text, link and hide buttons: the title's colour by state (by pixels), press and click
// against press-and-leave, the link's and hide button's reacting areas, the link opening its
// address through the framework services before the click is reported, attributes and tags.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "ButtonFace.h"
#include "CheckButton.h"
#include "ControlColours.h"
#include "DuiButton.h"
#include "DuiDraw.h"
#include "DuiProgress.h"
#include "DuiRadioButton.h"
#include "DuiSlider.h"
#include "HideButton.h"
#include "InputControlsTestKit.h"
#include "LinkButton.h"
#include "SelectBox.h"
#include "TextButton.h"

using namespace InputControlsTest;
using ControlTest::RecordingServices;

namespace {

// Red, green and blue titles tell the states apart; magenta is the disabled colour no state shows.
const wchar_t kColours[] = L"crtext='FF0000' crhover='00FF00' crpush='0000FF' crdisable='FF00FF' fontwidth='20'";

// All three channels must be low, so a saturated title colour such as (255,0,0) fails on its one
// strong channel, while a dark blended edge pixel such as (60,60,60) still passes.
bool IsBlackInk(COLORREF cr) { return GetRValue(cr) < 90 && GetGValue(cr) < 90 && GetBValue(cr) < 90; }

// Columns of a rectangle that hold a pixel of the colour: first and last, or -1, -1.
template <typename Pred>
std::pair<int, int> InkColumns(Surface& surface, const CRect& rc, Pred pred)
{
    // -1 stands for "no ink yet". Callers must test for it before doing arithmetic on the result.
    int nFirst = -1, nLast = -1;
    // Walking column by column from left to right makes the first hit the smallest column and the
    // latest hit the largest.
    for (int x = rc.left; x < rc.right; ++x) {
        for (int y = rc.top; y < rc.bottom; ++y) {
            if (!pred(surface.Pixel(x, y))) continue;
            if (nFirst < 0) nFirst = x;
            nLast = x;
            // One matching pixel settles the column, so the rest of its rows are skipped.
            break;
        }
    }
    return {nFirst, nLast};
}

// The dialog, recording besides what the link opener had done when each event arrived.
class LinkWatchingDialog : public FakeDialog {
public:
    // Notes the number of opened links before passing the message on, so the entry describes the
    // moment of arrival. A press followed by a click that opened a link leaves {0, 1}.
    LRESULT OnChildMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override
    {
        linksOpenedBefore.push_back(services.links.size());
        return FakeDialog::OnChildMessage(uID, uMsg, wParam, lParam);
    }
    // Belongs to the dialog object, so a test that makes a new dialog for a case also gets a new
    // recorder.
    RecordingServices services;
    std::vector<size_t> linksOpenedBefore;  // per report
};

// GoogleTest builds a new fixture object for each test, so the dialog and the surface start fresh,
// while the skin is created once and shared by the whole suite.
class TextButtonsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_pSkin = new Skin; }
    static void TearDownTestSuite()
    {
        delete s_pSkin;
        s_pSkin = nullptr;
    }

    // Puts the control into the parent before loading its attributes from the XML. The tests use
    // the returned pointer while the parent is alive and do not delete it.
    template <typename T>
    T* AddButton(FakeDialog& parent, const CString& strXml)
    {
        T* pButton = AddTo<T>(parent);
        LoadXml(*pButton, strXml);
        return pButton;
    }

    // Clearing first matters because the tests count pixels: ink left from an earlier state would
    // be counted as part of the present one.
    void Repaint(CControlBase& control)
    {
        surface.Clear();
        surface.Paint(control);
    }

    static inline Skin* s_pSkin = nullptr;
    FakeDialog dialog;
    // Larger than the controls placed on it, so points such as (200,70) or (5,70) can lie on the
    // surface and yet outside a control.
    Surface surface{240, 80};
};

// ---- Text button -------------------------------------------------------------------------------

TEST_F(TextButtonsTest, TextButtonShowsTheColourOfItsStateWithoutRebuilding)
{
    // Must match the pos attribute below, since pixels are counted inside this rectangle.
    const CRect rc(10, 10, 130, 50);
    CString strXml;
    strXml.Format(L"<c title='Text' %s pos='10,10,130,50'/>", kColours);
    auto* pButton = AddButton<CTextButton>(dialog, strXml);

    // One step of a running sequence. The action works on the state the previous step left behind,
    // so the order of the table is part of the test.
    struct Step {
        const char* pszWhat;
        std::function<void(CTextButton&)> act;
        int nState;
        bool (*pColour)(COLORREF);
    };
    // The press survives dragging out to (200,70), and only the place of the release counts: back
    // at (20,20) it ends in hover and gives a click, although the mouse had been outside in
    // between.
    const Step steps[] = {
        {"at rest", [](CTextButton&) {}, CTextButton::STATE_NORMAL, IsRed},
        {"hover", [](CTextButton& b) { b.DispatchMouseMove(0, CPoint(20, 20)); }, CTextButton::STATE_HOVER, IsGreen},
        {"pressed", [](CTextButton& b) { b.DispatchLButtonDown(0, CPoint(20, 20)); }, CTextButton::STATE_PRESSED,
         IsBlue},
        {"dragged out", [](CTextButton& b) { b.DispatchMouseMove(0, CPoint(200, 70)); }, CTextButton::STATE_PRESSED,
         IsBlue},
        {"released inside", [](CTextButton& b) { b.DispatchLButtonUp(0, CPoint(20, 20)); }, CTextButton::STATE_HOVER,
         IsGreen},
        {"left", [](CTextButton& b) { b.DispatchMouseMove(0, CPoint(200, 70)); }, CTextButton::STATE_NORMAL, IsRed},
    };
    for (const Step& step : steps) {
        step.act(*pButton);
        EXPECT_EQ(step.nState, pButton->GetButtonState()) << step.pszWhat;
        Repaint(*pButton);
        EXPECT_GT(surface.Count(rc, step.pColour), 10) << step.pszWhat;
        EXPECT_EQ(0, surface.Count(rc, IsMagenta)) << step.pszWhat;
    }
    // The whole sequence adds up to one press and one click; hovering, dragging and leaving add no
    // code to the list.
    EXPECT_EQ((std::vector<UINT>{DUIMSG_PRESS, DUIMSG_CLICK}), CodesFrom(dialog, pButton->GetID()));
    // State changes copy another slot of the strip already rendered.
    ASSERT_FALSE(dialog.updates.empty());
    // The assertion above has to end the test when nothing was recorded, because back() on an
    // empty vector is undefined.
    EXPECT_FALSE(dialog.updates.back().bRebuild);
    EXPECT_TRUE(pButton->GetCacheValid());
}

TEST_F(TextButtonsTest, TextButtonReleasedOutsideOnlyReportsThePress)
{
    auto* pButton = AddButton<CTextButton>(dialog, L"<c title='T' pos='10,10,60,30'/>");
    pButton->DispatchMouseMove(0, CPoint(20, 20));
    pButton->DispatchLButtonDown(0, CPoint(20, 20));
    // (100,60) is outside the control in both directions. The release alone must bring the state
    // back to normal, as no mouse move follows it.
    pButton->DispatchLButtonUp(0, CPoint(100, 60));
    EXPECT_EQ(CTextButton::STATE_NORMAL, pButton->GetButtonState());
    EXPECT_EQ(std::vector<UINT>{DUIMSG_PRESS}, CodesFrom(dialog, pButton->GetID()));

    // A release without a press before it reports nothing.
    pButton->DispatchLButtonUp(0, CPoint(20, 20));
    // The list is cumulative, so the single press here is the one from the first half of the test.
    EXPECT_EQ(std::vector<UINT>{DUIMSG_PRESS}, CodesFrom(dialog, pButton->GetID()));
}

TEST_F(TextButtonsTest, CentredTextButtonKeepsItsTitleCentredInEveryState)
{
    // Rest, hover and pressed share one colour, so the same red predicate finds the title whatever
    // the state.
    auto* pButton = AddButton<CTextButton>(
        dialog, L"<c title='Centre' crtext='FF0000' crhover='FF0000' crpush='FF0000' fontwidth='20' align='center' "
                L"valign='middle' pos='0,0,200,60'/>");
    const CRect rc(0, 0, 200, 60);
    // (-1,-1) is a marker for "send no move": the first pass measures the title at rest, the
    // second after a move to (5,5) has made it hover.
    for (const CPoint& point : {CPoint(-1, -1), CPoint(5, 5)}) {
        if (point.x >= 0) pButton->DispatchMouseMove(0, point);
        Repaint(*pButton);
        const auto [nLeft, nRight] = InkColumns(surface, rc, IsRed);
        ASSERT_GE(nLeft, 0) << "no title in state " << pButton->GetButtonState();
        // Compares the empty columns on both sides, 199 being the last column of the control. Ink
        // from 60 to 137 leaves 60 and 62, a difference of 2, which passes.
        EXPECT_LE(std::abs(nLeft - (199 - nRight)), 4) << nLeft << ".." << nRight;
    }
}

TEST_F(TextButtonsTest, DisabledTextButtonKeepsItsLookAndIgnoresTheMouse)
{
    CString strXml;
    strXml.Format(L"<c title='Text' %s pos='10,10,130,50'/>", kColours);
    auto* pButton = AddButton<CTextButton>(dialog, strXml);
    pButton->DispatchMouseMove(0, CPoint(20, 20));
    // Disabled while hovering, so the checks below can tell a frozen state from one that was reset
    // to normal.
    pButton->SetDisable(TRUE);

    EXPECT_FALSE(pButton->DispatchLButtonDown(0, CPoint(20, 20)));
    // The handlers are also called directly, which shows that they refuse the mouse themselves and
    // do not depend on the dispatching methods to do it.
    EXPECT_FALSE(pButton->OnMouseMove(0, CPoint(200, 70)));
    EXPECT_FALSE(pButton->OnLButtonDown(0, CPoint(20, 20)));
    EXPECT_FALSE(pButton->OnLButtonUp(0, CPoint(20, 20)));
    EXPECT_EQ(CTextButton::STATE_HOVER, pButton->GetButtonState());
    EXPECT_TRUE(CodesFrom(dialog, pButton->GetID()).empty());

    Repaint(*pButton);
    // Green is the hover colour held since before the disabling; the magenta given as crdisable
    // must not appear.
    EXPECT_GT(surface.Count(CRect(10, 10, 130, 50), IsGreen), 10);
    EXPECT_EQ(0, surface.Count(CRect(10, 10, 130, 50), IsMagenta));
}

// ---- Link button -------------------------------------------------------------------------------

TEST_F(TextButtonsTest, LinkIsDrawnFromTheLeftEdgeAndOnlyItsTitleReacts)
{
    // align='center' is set on purpose: the checks below expect the title at the left edge in
    // spite of it, while valign='middle' does take effect.
    CString strXml;
    strXml.Format(L"<c title='Go' %s align='center' valign='middle' href='http://example.test/' pos='10,10,230,70'/>",
                  kColours);
    auto* pLink = AddButton<CLinkButton>(dialog, strXml);
    // Until the strip has been rendered there is no title area to react.
    EXPECT_TRUE(pLink->GetLinkRect().IsRectEmpty());
    // (15,40) is at the left edge, halfway down, where the title will be drawn, so the refusal
    // comes from the still empty title area and not from a badly chosen point.
    EXPECT_FALSE(pLink->OnLButtonDown(0, CPoint(15, 40)));

    Repaint(*pLink);
    const CRect rcLink = pLink->GetLinkRect();
    ASSERT_FALSE(rcLink.IsRectEmpty());
    EXPECT_EQ(10, rcLink.left);
    // The control is 220 pixels wide, so a right edge below 100 shows that the area follows the
    // text and not the control.
    EXPECT_LT(rcLink.right, 100);
    EXPECT_NEAR((rcLink.top + rcLink.bottom) / 2, 40, 3);  // middle, vertically
    // Searches the whole control rather than the title area, so ink drawn too far to the right
    // would be found as well.
    const auto [nLeft, nRight] = InkColumns(surface, CRect(10, 10, 230, 70), IsRed);
    // GDI+ leaves a small margin before the first glyph.
    EXPECT_GE(nLeft, 10);
    EXPECT_LE(nLeft, 17);
    EXPECT_LE(nRight, rcLink.right + 3);

    // Right of the title: no hover, no press, nothing opened.
    const CPoint ptBeside(rcLink.right + 20, rcLink.CenterPoint().y);
    // The point is beside the title but still inside the control: the title ends before 100, so
    // this x stays below 120, and the control reaches to 230.
    EXPECT_FALSE(pLink->OnMouseMove(0, ptBeside));
    EXPECT_FALSE(pLink->OnLButtonDown(0, ptBeside));
    EXPECT_FALSE(pLink->OnLButtonUp(0, ptBeside));
    EXPECT_EQ(CLinkButton::STATE_NORMAL, pLink->GetButtonState());
    EXPECT_TRUE(CodesFrom(dialog, pLink->GetID()).empty());

    // Over the title: hover colour.
    EXPECT_TRUE(pLink->OnMouseMove(0, rcLink.CenterPoint()));
    // The move changes the state; the new colour is seen on the surface only after painting again.
    Repaint(*pLink);
    EXPECT_GT(surface.Count(rcLink, IsGreen), 5);
}

TEST_F(TextButtonsTest, LinkClickOpensItsAddressBeforeReportingTheClick)
{
    struct Case {
        LPCWSTR lpszHref;
        CString strOpened;  // "" when nothing may be opened
    };
    const Case cases[] = {
        {L"http://example.test/page", L"http://example.test/page"},
        {L"[APP_NAME].test", L"Vexanor.test"},  // string references resolved
        {L"", L""},  // nothing opened, the click still reported
    };
    for (const Case& c : cases) {
        // A new dialog per case keeps links and reports of one case out of the counts of the next.
        LinkWatchingDialog parent;
        CString strXml;
        strXml.Format(L"<c title='Link' %s href='%s' pos='0,0,200,40'/>", kColours, c.lpszHref);
        auto* pLink = AddButton<CLinkButton>(parent, strXml);
        // The title area is empty until the link has been painted, so without this the point below
        // would not lie on the title.
        Repaint(*pLink);
        const CPoint ptTitle = pLink->GetLinkRect().CenterPoint();

        pLink->DispatchMouseMove(0, ptTitle);
        pLink->DispatchLButtonDown(0, ptTitle);
        EXPECT_EQ(CLinkButton::STATE_PRESSED, pLink->GetButtonState());
        EXPECT_TRUE(parent.services.links.empty()) << "opened on the press";
        pLink->DispatchLButtonUp(0, ptTitle);
        EXPECT_EQ(CLinkButton::STATE_HOVER, pLink->GetButtonState());

        // Stops the test unless both reports arrived, so the last recorded entry below belongs to
        // the click.
        ASSERT_EQ((std::vector<UINT>{DUIMSG_PRESS, DUIMSG_CLICK}), CodesFrom(parent, pLink->GetID()));
        if (c.strOpened.IsEmpty()) {
            EXPECT_TRUE(parent.services.links.empty());
        } else {
            ASSERT_EQ(1u, parent.services.links.size());
            EXPECT_EQ(c.strOpened, parent.services.links[0]);
            // With the right order the recorded counts are 0 at the press and 1 at the click. A
            // click reported first would have recorded 0.
            EXPECT_EQ(1u, parent.linksOpenedBefore.back()) << "the click came before the link was opened";
        }
    }
}

TEST_F(TextButtonsTest, LinkPressReleasedOffTheTitleOpensNothing)
{
    LinkWatchingDialog parent;
    auto* pLink = AddButton<CLinkButton>(parent, L"<c title='Link' href='http://example.test/' pos='0,0,200,40'/>");
    Repaint(*pLink);
    const CRect rcLink = pLink->GetLinkRect();
    pLink->DispatchLButtonDown(0, rcLink.CenterPoint());
    // Moves are ignored while pressed.
    EXPECT_FALSE(pLink->OnMouseMove(0, CPoint(190, 35)));
    // (190,35) is within the 200 by 40 control but off its short title, so it is the title area
    // that decides whether a release is a click.
    pLink->DispatchLButtonUp(0, CPoint(190, 35));
    EXPECT_EQ(CLinkButton::STATE_NORMAL, pLink->GetButtonState());
    EXPECT_TRUE(parent.services.links.empty());
    EXPECT_EQ(std::vector<UINT>{DUIMSG_PRESS}, CodesFrom(parent, pLink->GetID()));
}

TEST_F(TextButtonsTest, MovedLinkReactsAtItsNewPlaceBeforeItIsRepainted)
{
    auto* pLink = AddButton<CLinkButton>(dialog, L"<c title='Link' pos='0,0,200,40'/>");
    Repaint(*pLink);
    const CRect rcBefore = pLink->GetLinkRect();
    // Same size as before, shifted by (20,30). No repaint follows, so the title area has to move
    // along with the control's rectangle.
    pLink->SetRect(CRect(20, 30, 220, 70));
    CRect rcExpected = rcBefore;
    rcExpected.OffsetRect(20, 30);
    EXPECT_EQ(rcExpected, pLink->GetLinkRect());
    // A point of the shifted area must react at once, still without a repaint.
    EXPECT_TRUE(pLink->OnMouseMove(0, rcExpected.CenterPoint()));
}

// ---- Hide button -------------------------------------------------------------------------------

TEST_F(TextButtonsTest, HideButtonShowsItsTitleOnlyWhileTheMouseIsOverIt)
{
    // The leading text is black through crtip and the title takes the state colours, so the two
    // can be told apart by pixels.
    CString strXml;
    strXml.Format(L"<c text='Lead' title='Title' crtip='000000' %s pos='10,10,230,50'/>", kColours);
    auto* pButton = AddButton<CHideButton>(dialog, strXml);
    const CRect rc(10, 10, 230, 50);

    Repaint(*pButton);
    EXPECT_GT(surface.Count(rc, IsBlackInk), 10) << "the leading text always shows";
    EXPECT_EQ(0, surface.Count(rc, IsRed) + surface.Count(rc, IsGreen) + surface.Count(rc, IsBlue));
    const auto [nLeadLeft, nLeadRight] = InkColumns(surface, rc, IsBlackInk);
    const CRect rcTitle = pButton->GetButtonRect();
    ASSERT_FALSE(rcTitle.IsRectEmpty());
    // 10 pixels after the leading text's measured width.
    {
        // Size 20 has to agree with the fontwidth in the shared colour attributes, or the width
        // measured here would differ from the one the button used.
        auto pFont = DuiButtonFace::CreateTitleFont(pButton->GetFontFace(), 20, 0);
        Gdiplus::StringFormat format;
        DuiButtonFace::InitTitleFormat(format);
        // Control's left edge, plus text width, plus gap: a measured width of 40 would put the
        // title at 10 + 40 + 10 = 60.
        EXPECT_EQ(10 + GetTextBounds(*pFont, &format, L"Lead").cx + 10, rcTitle.left);
    }
    EXPECT_GT(rcTitle.left, nLeadRight);

    struct Step {
        const char* pszWhat;
        std::function<void(CHideButton&)> act;
        bool (*pColour)(COLORREF);  // the title's, null: no title
    };
    const CPoint ptTitle = rcTitle.CenterPoint();
    // Two columns into the leading text's ink, at the title's height: inside the control but left
    // of the title area.
    const CPoint ptLead(nLeadLeft + 2, ptTitle.y);
    const CPoint ptOutside(5, 70);
    // Over the leading text the title appears in its rest colour, because the mouse is over the
    // control but not over the title. A press keeps it visible while dragged out, and the release
    // outside hides it without a further move.
    const Step steps[] = {
        {"over the leading text", [&](CHideButton& b) { b.DispatchMouseMove(0, ptLead); }, IsRed},
        {"over the title", [&](CHideButton& b) { b.DispatchMouseMove(0, ptTitle); }, IsGreen},
        {"pressed on the title", [&](CHideButton& b) { b.DispatchLButtonDown(0, ptTitle); }, IsBlue},
        {"pressed and dragged out", [&](CHideButton& b) { b.DispatchMouseMove(0, ptOutside); }, IsBlue},
        {"released outside", [&](CHideButton& b) { b.DispatchLButtonUp(0, ptOutside); }, nullptr},
        {"back over the title", [&](CHideButton& b) { b.DispatchMouseMove(0, ptTitle); }, IsGreen},
        {"gone", [&](CHideButton& b) { b.DispatchMouseMove(0, ptOutside); }, nullptr},
    };
    for (const Step& step : steps) {
        step.act(*pButton);
        Repaint(*pButton);
        EXPECT_GT(surface.Count(rc, IsBlackInk), 10) << step.pszWhat;
        // Accepts any of the three state colours, so the title's columns are found whichever state
        // the step leads to.
        const auto [nTitleLeft, nTitleRight] =
            InkColumns(surface, rc, [](COLORREF cr) { return IsRed(cr) || IsGreen(cr) || IsBlue(cr); });
        // Two steps expect green, and both save under this one name.
        if (step.pColour == IsGreen) surface.Capture().SavePng(L"controls_hidebtn_hover");
        if (step.pColour == nullptr) {
            // A negative first column is the helper's answer for "no such ink", meaning the title
            // is hidden.
            EXPECT_LT(nTitleLeft, 0) << step.pszWhat;
            continue;
        }
        EXPECT_GT(surface.Count(rc, step.pColour), 10) << step.pszWhat;
        EXPECT_GE(nTitleLeft, rcTitle.left) << step.pszWhat;
        // The first ink stays within 4 pixels of the title area's left edge in each state that
        // shows the title, so it does not jump when the colour changes.
        EXPECT_LE(nTitleLeft, rcTitle.left + 4) << step.pszWhat;
        EXPECT_EQ(0, surface.Count(rc, IsMagenta)) << step.pszWhat;
    }
}

TEST_F(TextButtonsTest, HideButtonReactsOnlyOnItsTitle)
{
    auto* pButton = AddButton<CHideButton>(dialog, L"<c text='Lead' title='Title' pos='10,10,230,50'/>");
    Repaint(*pButton);
    const CRect rcTitle = pButton->GetButtonRect();
    const CPoint ptLead(12, rcTitle.CenterPoint().y);

    // Being over the control and hovering the title are separate: this point sets the first and
    // leaves the button state normal.
    pButton->DispatchMouseMove(0, ptLead);
    EXPECT_TRUE(pButton->GetOverControl());
    EXPECT_EQ(CHideButton::STATE_NORMAL, pButton->GetButtonState());
    EXPECT_FALSE(pButton->OnLButtonDown(0, ptLead));
    EXPECT_TRUE(CodesFrom(dialog, pButton->GetID()).empty());

    pButton->DispatchMouseMove(0, rcTitle.CenterPoint());
    pButton->DispatchLButtonDown(0, rcTitle.CenterPoint());
    pButton->DispatchLButtonUp(0, rcTitle.CenterPoint());
    EXPECT_EQ(CHideButton::STATE_HOVER, pButton->GetButtonState());
    EXPECT_EQ((std::vector<UINT>{DUIMSG_PRESS, DUIMSG_CLICK}), CodesFrom(dialog, pButton->GetID()));

    // Pressed, then released outside the control: no click, and the title hides.
    pButton->DispatchLButtonDown(0, rcTitle.CenterPoint());
    // The release itself must clear both the button state and the over-control flag, since no
    // mouse move comes after it.
    pButton->DispatchLButtonUp(0, CPoint(5, 70));
    EXPECT_EQ(CHideButton::STATE_NORMAL, pButton->GetButtonState());
    EXPECT_FALSE(pButton->GetOverControl());
    // Only a press has been added to the earlier press and click.
    EXPECT_EQ((std::vector<UINT>{DUIMSG_PRESS, DUIMSG_CLICK, DUIMSG_PRESS}), CodesFrom(dialog, pButton->GetID()));
}

// ---- Attributes, constructors, tags ------------------------------------------------------------

TEST_F(TextButtonsTest, ColourAndTextAttributesAreHandledAndOthersAreNot)
{
    CTextButton text(nullptr, &dialog);
    CLinkButton link(nullptr, &dialog);
    CHideButton hide(nullptr, &dialog);
    // S_FALSE is what a handled attribute returns here and E_FAIL an unhandled one, so the codes
    // are compared exactly: S_FALSE counts as success for the SUCCEEDED macro.
    struct Case {
        CControlBase* pControl;
        LPCWSTR lpszName;
        LPCWSTR lpszValue;
        HRESULT hr;
    };
    // Colours are given both as hex digits and as decimal "r,g,b". The upper-case CRTEXT must
    // fail, so attribute names are matched by case.
    const Case cases[] = {
        {&text, L"crtext", L"FF0000", S_FALSE},   {&text, L"crhover", L"0,255,0", S_FALSE},
        {&text, L"crpush", L"0000FF", S_FALSE},   {&text, L"crdisable", L"FF00FF", S_FALSE},
        {&text, L"href", L"x", E_FAIL},           {&text, L"crtip", L"000000", E_FAIL},
        {&link, L"crtext", L"FF0000", S_FALSE},   {&link, L"href", L"[APP_NAME]", S_FALSE},
        {&link, L"text", L"x", E_FAIL},           {&hide, L"crtip", L"102030", S_FALSE},
        {&hide, L"text", L"[APP_NAME]!", S_FALSE}, {&hide, L"href", L"x", E_FAIL},
        {&hide, L"CRTEXT", L"FF0000", E_FAIL},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.hr, c.pControl->SetAttribute(c.lpszName, c.lpszValue, TRUE)) << CString(c.lpszName).GetString();

    // Colours are kept as ARGB with full alpha: "FF0000" becomes 0xFFFF0000 and "0,255,0" becomes
    // 0xFF00FF00.
    EXPECT_EQ(0xFFFF0000u, text.GetColors().text);
    EXPECT_EQ(0xFF00FF00u, text.GetColors().hover);
    EXPECT_EQ(CString(L"Vexanor"), link.GetLink());
    EXPECT_EQ(CString(L"Vexanor!"), hide.GetText());
}

TEST_F(TextButtonsTest, CodeConstructorsTakeTheirTextsAndColours)
{
    CTextButton text(nullptr, &dialog, 7, CRect(0, 0, 100, 30), L"T", Gdiplus::Color(0xFF010203));
    EXPECT_EQ(7u, text.GetID());
    EXPECT_EQ(CString(L"T"), text.GetTitle());
    EXPECT_EQ(0xFF010203u, text.GetColors().text);
    // The constructor was given a text colour only, so the hover colour has to keep its default.
    EXPECT_EQ(0xFF5DA9F2u, text.GetColors().hover);
    EXPECT_EQ(12, text.GetFontSize());

    CLinkButton link(nullptr, &dialog, 8, CRect(0, 0, 100, 30), L"L", L"http://example.test/");
    EXPECT_EQ(CString(L"http://example.test/"), link.GetLink());

    CHideButton hide(nullptr, &dialog, 9, CRect(0, 0, 100, 30), L"Lead", L"Title");
    EXPECT_EQ(CString(L"Lead"), hide.GetText());
    EXPECT_EQ(CString(L"Title"), hide.GetTitle());
    EXPECT_TRUE(hide.GetResponse());
}

TEST_F(TextButtonsTest, EachFactoryMakesItsOwnTagOnly)
{
    struct Case {
        CControlBase* (*pfnCreate)(LPCTSTR, HWND, CDuiObject*);
        LPCTSTR (*pfnTag)();
        LPCWSTR lpszTag;
    };
    // Each row pairs a class's factory with its tag function and the expected literal, and the
    // rows are then tried against one another.
    const Case cases[] = {
        {&CTextButton::CreateControl, &CTextButton::GetControlTag, L"textbtn"},
        {&CLinkButton::CreateControl, &CLinkButton::GetControlTag, L"linkbtn"},
        {&CHideButton::CreateControl, &CHideButton::GetControlTag, L"hidebtn"},
        {&CDuiProgress::CreateControl, &CDuiProgress::GetControlTag, L"progress"},
        {&CDuiSlider::CreateControl, &CDuiSlider::GetControlTag, L"slider"},
        {&CSelectBox::CreateControl, &CSelectBox::GetControlTag, L"selectbox"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(c.lpszTag, c.pfnTag());
        // Tries each factory with each tag: of the 36 pairs, the 6 on the diagonal must give a
        // control and the other 30 null.
        for (const Case& other : cases) {
            CControlBase* pControl = c.pfnCreate(other.lpszTag, nullptr, &dialog);
            // The rows are compared by address, which is true only when both loops stand on the
            // same row.
            EXPECT_EQ(&c == &other, pControl != nullptr) << CString(other.lpszTag).GetString();
            if (pControl == nullptr) continue;
            EXPECT_STREQ(c.lpszTag, pControl->GetClassTag());
            EXPECT_TRUE(pControl->IsClass(c.lpszTag));
            EXPECT_FALSE(pControl->IsClass(L"button"));
            EXPECT_EQ(nullptr, pControl->GetBaseClassTag());
            EXPECT_EQ(&dialog, pControl->GetParent());
            // The control was made by the factory and not added to the dialog through AddTo, so
            // the test deletes it itself.
            delete pControl;
        }
        // An upper-case form of the factory's own tag must be refused, which fixes tag matching as
        // case-sensitive.
        CString strUpper = c.lpszTag;
        strUpper.MakeUpper();
        EXPECT_EQ(nullptr, c.pfnCreate(strUpper, nullptr, &dialog));
    }
}

// ---- Titles wider than their control -----------------------------------------------------------

// A title far wider than its control is cut where the control ends and ends in "…", on one
// line: the last ink is the ellipsis's dots, low and short, not the upright of a letter.
TEST_F(TextButtonsTest, ATitleWiderThanItsControlEndsInAnEllipsisOnOneLine)
{
    const CString strLong(L'I', 20000);
    struct Kind {
        const char* pszWhat;
        std::function<CControlBase*(const CString&)> add;
        // The attribute that receives the long string; for the hide button it is the leading text,
        // which shows without the mouse.
        const wchar_t* pszAttribute;
    };
    const Kind kinds[] = {
        {"push button", [&](const CString& strXml) { return AddButton<CDuiButton>(dialog, strXml); }, L"title"},
        {"text button", [&](const CString& strXml) { return AddButton<CTextButton>(dialog, strXml); }, L"title"},
        {"link button", [&](const CString& strXml) { return AddButton<CLinkButton>(dialog, strXml); }, L"title"},
        {"check button", [&](const CString& strXml) { return AddButton<CCheckButton>(dialog, strXml); }, L"title"},
        {"radio button", [&](const CString& strXml) { return AddButton<CDuiRadioButton>(dialog, strXml); }, L"title"},
        {"hide button's text", [&](const CString& strXml) { return AddButton<CHideButton>(dialog, strXml); }, L"text"},
    };
    const CRect rc(10, 10, 90, 40);
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.pszWhat);
        CString strXml;
        // Both colour attributes are black, so the row for the hide button's leading text can
        // share this format with the titles.
        strXml.Format(L"<c %s='%s' crtext='000000' crtip='000000' pos='10,10,90,40'/>", kind.pszAttribute,
                      strLong.GetString());
        CControlBase* pControl = kind.add(strXml);
        Repaint(*pControl);
        // Starting values lie beyond the range on the opposite side, so the first ink pixel
        // replaces them all.
        int nRight = -1, nTop = rc.bottom, nBottom = -1;
        for (int y = rc.top; y < rc.bottom; ++y) {
            for (int x = rc.left; x < rc.right; ++x) {
                if (IsWhite(surface.Pixel(x, y))) continue;
                nRight = std::max(nRight, x);
                nTop = std::min(nTop, y);
                nBottom = std::max(nBottom, y);
            }
        }
        ASSERT_GE(nRight, rc.left) << "nothing drawn";
        int nEndTop = rc.bottom, nEndBottom = -1;
        for (int y = rc.top; y < rc.bottom; ++y) {
            // Looks at the last two inked columns only, which are the right-hand end of whatever
            // was drawn last on the line.
            for (int x = nRight - 1; x <= nRight; ++x) {
                if (IsWhite(surface.Pixel(x, y))) continue;
                nEndTop = std::min(nEndTop, y);
                nEndBottom = std::max(nEndBottom, y);
            }
        }
        const int nInkHeight = nBottom - nTop + 1;
        EXPECT_LE(nInkHeight, 16) << "more than one line";
        // Integer division: with ink 12 rows high the end may span at most 4 rows, which dots meet
        // and an upright of 12 rows does not.
        EXPECT_LE(nEndBottom - nEndTop + 1, nInkHeight / 3) << "rows " << nEndTop << ".." << nEndBottom << " of "
                                                             << nTop << ".." << nBottom;
    }
}

}  // namespace
