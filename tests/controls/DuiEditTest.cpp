// The edit controls ("edit" and "Myedit") on a real host window: attributes, side images and
// their events, the looks, and the native edit: shown on focus over the text, typed into, its
// text back in the title on blur, its background colour through WM_CTLCOLOR reflection, password
// mode, the text limit, Enter, layout changes, disabling and the thread test. What both classes
// share runs as typed tests; their differences are tested at the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "DuiEdit.h"
#include "DuiFrameCache.h"
#include "DuiMyEdit.h"
#include "TextEditTestKit.h"

using namespace TextEditTest;

namespace {

// Declared without a body on purpose: running the typed tests over a class that has no
// specialisation below stops at compile time instead of testing it with wrong expectations.
template <typename T>
struct EditTraits;

// For this class a press on the small image arrives with the control's ID as the message and 1, 1
// as its parameters; the release that follows is 1, 2, so the last number tells press from
// release.
template <>
struct EditTraits<CDuiEdit> {
    using ColorEdit = CBkColorEdit;
    static constexpr const wchar_t* kTag = L"edit";
    static Report Press(UINT uID) { return {uID, uID, 1, 1}; }
};

// Here the press comes as DUIMSG_PRESS with both parameters 0. The release is the same for both
// classes, so the tests spell it out themselves and take just the press from here.
template <>
struct EditTraits<CDuiMyEdit> {
    using ColorEdit = MyCBkColorEdit;
    static constexpr const wchar_t* kTag = L"Myedit";
    static Report Press(UINT uID) { return {uID, DUIMSG_PRESS, 0, 0}; }
};

// The position in each array is the state number: an edit in state 2 must show kFrameColors[2], a
// small image in state 3 kSmallColors[3]. Reordering the colours, or renumbering the states,
// breaks the drawing test. Neighbouring frames differ strongly, so a cut at the wrong offset shows
// up as a wrong colour.
const COLORREF kFrameColors[4] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(128, 128, 128)};
const COLORREF kSmallColors[4] = {RGB(255, 255, 0), RGB(0, 255, 255), RGB(255, 0, 255), RGB(64, 64, 64)};
const COLORREF kLeftColors[2] = {RGB(255, 128, 0), RGB(0, 128, 255)};

CString NativeText(CEdit* pEdit)
{
    CString strText;
    pEdit->GetWindowText(strText);
    return strText;
}

// SendMessage returns after the window has handled the character, so the text is complete when
// this returns and no message pump is needed. The characters go straight to the given window,
// whether or not it has the keyboard focus.
void Type(CEdit* pEdit, const wchar_t* pszText)
{
    for (const wchar_t* p = pszText; *p; ++p) pEdit->SendMessage(WM_CHAR, *p, 1);
}

CRect RectInParent(HWND hWnd)
{
    // The window rectangle comes in screen coordinates. Mapping from a null window means "from the
    // screen", and the count 2 treats the rectangle as its two corner points, which gives the
    // position in the parent's client area.
    CRect rc;
    ::GetWindowRect(hWnd, &rc);
    ::MapWindowPoints(nullptr, ::GetParent(hWnd), reinterpret_cast<LPPOINT>(&rc), 2);
    return rc;
}

template <typename T>
class EditBoxTest : public ::testing::Test {
protected:
    using Traits = EditTraits<T>;

    // Runs once per class under test, since writing the pictures for each test would be wasted
    // work. The statics belong to the template instance, so the CDuiEdit and CDuiMyEdit suites
    // each have their own skin and paths.
    static void SetUpTestSuite()
    {
        s_pSkin = new Skin;
        // Strip puts one frame per colour side by side: four colours at 12 x 12 make a picture of
        // 48 x 12. The small strip of four is 64 x 16, a ratio of 4, which makes it clickable; the
        // strip of two is 32 x 16, which does not.
        s_strFrame = s_pSkin->Strip(L"frame.png", std::vector<COLORREF>(kFrameColors, kFrameColors + 4), 12, 12);
        s_strSmall = s_pSkin->Strip(L"small4.png", std::vector<COLORREF>(kSmallColors, kSmallColors + 4), 16, 16);
        s_strSmallSquare = s_pSkin->Strip(L"small2.png", std::vector<COLORREF>(kSmallColors, kSmallColors + 2), 16, 16);
        s_strLeft = s_pSkin->Strip(L"left2.png", std::vector<COLORREF>(kLeftColors, kLeftColors + 2), 16, 16);
    }
    static void TearDownTestSuite()
    {
        delete s_pSkin;
        // Cleared so that a later set-up starts from null and a use after the suite fails at once.
        s_pSkin = nullptr;
    }

    static Skin& s_skin() { return *s_pSkin; }

    // The host owns the control and deletes it, so a test must not delete the returned pointer
    // itself. The control is added first and loaded afterwards, so its layout is done with the
    // host already in place.
    T* AddEdit(const CString& strXml)
    {
        T* pEdit = host.template Add<T>();
        LoadXml(*pEdit, strXml);
        return pEdit;
    }
    // Focus as the dialog gives it: the old focus control hears first.
    void Focus(CControlBase* pControl) { host.SetFocusControl(pControl); }

    static inline Skin* s_pSkin = nullptr;  // per class under test
    static inline CString s_strFrame, s_strSmall, s_strSmallSquare, s_strLeft;
    // A new fixture object is made for each test, so window, controls, focus and recorded reports
    // start fresh every time, unlike the shared skin pictures above.
    HostWindow host;
};

using EditTypes = ::testing::Types<CDuiEdit, CDuiMyEdit>;
// Every TYPED_TEST below is compiled and run once for each class in the list. The base class
// depends on the type parameter, which is why the test bodies reach its members through this->.
TYPED_TEST_SUITE(EditBoxTest, EditTypes);

// ---- Attributes --------------------------------------------------------------------------------

TYPED_TEST(EditBoxTest, FlagAttributesTakeANumberAboveZeroOrExactlyTrue)
{
    using Getter = BOOL (CDuiEditBase::*)() const;
    // The getter is a pointer to a const member function of the common base, so one table serves
    // both classes and the call reads (edit.*flag.pfnGet)().
    struct Flag {
        const wchar_t* pszName;
        Getter pfnGet;
        BOOL bDefault;
    };
    const Flag flags[] = {
        {L"password", &CDuiEditBase::GetPassword, FALSE},      {L"multiline", &CDuiEditBase::GetMultiLine, FALSE},
        {L"wantreturn", &CDuiEditBase::GetWantReturn, TRUE},   {L"autohscroll", &CDuiEditBase::GetAutoHScroll, FALSE},
        {L"autovscroll", &CDuiEditBase::GetAutoVScroll, FALSE}, {L"hscroll", &CDuiEditBase::GetHScroll, FALSE},
        {L"vscroll", &CDuiEditBase::GetVScroll, FALSE},        {L"number", &CDuiEditBase::GetNumber, FALSE},
        {L"readonly", &CDuiEditBase::GetReadOnly, FALSE},
    };
    struct Value {
        const wchar_t* pszValue;
        BOOL bExpected;
    };
    // "2" counts as true because it is a number above zero, "-1" does not, and the word is
    // compared with its case: "true" is accepted, "True" is not. Anything else sets the flag to
    // FALSE.
    const Value values[] = {{L"1", TRUE}, {L"2", TRUE}, {L"true", TRUE}, {L"0", FALSE},
                            {L"True", FALSE}, {L"yes", FALSE}, {L"-1", FALSE}, {L"", FALSE}};
    for (const Flag& flag : flags) {
        TypeParam fresh(nullptr, &this->host);
        EXPECT_EQ(flag.bDefault, (fresh.*flag.pfnGet)()) << flag.pszName;
        for (const Value& value : values) {
            // A new edit for each value keeps one value from leaking into the next. "wantreturn"
            // starts as TRUE, so it is the flag that shows that a value such as "yes" clears the
            // flag and does not merely leave it alone.
            TypeParam edit(nullptr, &this->host);
            EXPECT_EQ(S_FALSE, edit.SetAttribute(flag.pszName, value.pszValue, TRUE));
            EXPECT_EQ(value.bExpected, (edit.*flag.pfnGet)()) << flag.pszName << "=" << value.pszValue;
        }
    }
}

TYPED_TEST(EditBoxTest, ValueAttributesAnswerAndSetTheirFields)
{
    // An attribute can answer differently during loading and afterwards, hence two expected
    // results. The check runs after both, because the stored value must not depend on the loading
    // flag.
    struct Case {
        const wchar_t* pszName;
        const wchar_t* pszValue;
        HRESULT hrLoading;
        HRESULT hrLater;
        std::function<bool(const CDuiEditBase&)> check;
    };
    // Colours come in two notations: six hexadecimal digits, or three decimal numbers, where
    // 10,20,30 becomes 0A, 14, 1E and so 0xFF0A141E; the alpha is filled in as FF. "abc" for
    // maxchar is stored as 0, which the typing test below shows to mean no limit. An empty
    // "crback" fails and leaves the edit without a background colour.
    const Case cases[] = {
        {L"maxchar", L"5", S_FALSE, S_FALSE, [](const CDuiEditBase& e) { return e.GetMaxChar() == 5; }},
        {L"maxchar", L"abc", S_FALSE, S_FALSE, [](const CDuiEditBase& e) { return e.GetMaxChar() == 0; }},
        {L"crtext", L"102030", S_FALSE, S_FALSE,
         [](const CDuiEditBase& e) { return e.GetTextColor().GetValue() == 0xFF102030; }},
        {L"crtip", L"808080", S_FALSE, S_FALSE,
         [](const CDuiEditBase& e) { return e.GetTipColor().GetValue() == 0xFF808080; }},
        {L"crback", L"", E_FAIL, E_FAIL, [](const CDuiEditBase& e) { return !e.GetHasBackColor(); }},
        {L"crback", L"00C000", S_FALSE, S_OK,
         [](const CDuiEditBase& e) { return e.GetHasBackColor() && e.GetBackColor().GetValue() == 0xFF00C000; }},
        {L"crback", L"10,20,30", S_FALSE, S_OK,
         [](const CDuiEditBase& e) { return e.GetBackColor().GetValue() == 0xFF0A141E; }},
        {L"no-such-attribute", L"1", E_FAIL, E_FAIL, [](const CDuiEditBase&) { return true; }},
    };
    // What an edit holds before any attribute is read. The -1 for maxchar means that no limit was
    // given.
    TypeParam fresh(nullptr, &this->host);
    EXPECT_EQ(-1, fresh.GetMaxChar());
    EXPECT_EQ(0xFFFFFFFF, fresh.GetBackColor().GetValue());
    EXPECT_EQ(0xFF000000, fresh.GetTextColor().GetValue());
    EXPECT_EQ(0xFF000000, fresh.GetTipColor().GetValue());
    EXPECT_TRUE(fresh.GetTabStop());
    for (const Case& c : cases) {
        for (BOOL bLoading : {TRUE, FALSE}) {
            TypeParam edit(nullptr, &this->host);
            EXPECT_EQ(bLoading ? c.hrLoading : c.hrLater, edit.SetAttribute(c.pszName, c.pszValue, bLoading))
                << c.pszName << "=" << c.pszValue;
            EXPECT_TRUE(c.check(edit)) << c.pszName << "=" << c.pszValue;
        }
    }
}

// A side image W x H: four frames of W / 4 when W / H is 3 or more (the small one is then
// clickable), else square frames. One that is no picture has a height of 0 and is refused.
TYPED_TEST(EditBoxTest, SideImagesAreCutIntoFramesAndUnusableOnesRefused)
{
    Skin& skin = this->s_skin();
    // hrLater is the answer outside loading; the answer during loading is derived from it in the
    // loop below.
    struct Case {
        const char* pszWhat;
        CString strValue;
        HRESULT hrLater;
        CSize sizeFrame;
        int nCount;
        BOOL bClickable;
    };
    // At 48 x 16 the ratio is exactly 3, the lowest that gives four frames: 48 / 4 = 12 wide, so a
    // frame need not be square. At 32 x 16 the ratio is 2 and the height is the frame width,
    // giving 32 / 16 = 2 frames. At 10 x 16 there is no room for a square, so the whole width is
    // one frame.
    const Case cases[] = {
        {"64 x 16: four frames, clickable", skin.Strip(L"s64.png", {0, 0, 0, 0}, 16, 16), S_OK, CSize(16, 16), 4, TRUE},
        {"48 x 16: ratio 3, four frames", skin.Strip(L"s48.png", {0, 0, 0}, 16, 16), S_OK, CSize(12, 16), 4, TRUE},
        {"32 x 16: two squares", skin.Strip(L"s32.png", {0, 0}, 16, 16), S_OK, CSize(16, 16), 2, FALSE},
        {"16 x 16: one square", skin.Strip(L"s16.png", {0}, 16, 16), S_OK, CSize(16, 16), 1, FALSE},
        {"10 x 16: narrower than high, one frame", skin.Strip(L"s10.png", {0}, 10, 16), S_OK, CSize(10, 16), 1, FALSE},
        {"no picture (height 0)", skin.Path(L"skins\\junk.png"), E_FAIL, CSize(0, 0), 0, FALSE},
        {"missing file", skin.Path(L"skins\\missing.png"), E_FAIL, CSize(0, 0), 0, FALSE},
        {"empty value", L"", E_FAIL, CSize(0, 0), 0, FALSE},
        {"unknown skin name", L"skin:NO_SUCH_IMAGE", E_FAIL, CSize(0, 0), 0, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        for (BOOL bLoading : {TRUE, FALSE}) {
            // Success is S_FALSE while loading and S_OK later, where a repaint is called for; a
            // refused image answers E_FAIL in both.
            const HRESULT hrExpected = (c.hrLater == S_OK && bLoading) ? S_FALSE : c.hrLater;
            TypeParam edit(nullptr, &this->host);
            EXPECT_EQ(hrExpected, edit.SetAttribute(L"small-image", c.strValue, bLoading));
            EXPECT_EQ(c.sizeFrame, edit.GetSmallFrameSize());
            EXPECT_EQ(c.nCount, edit.GetSmallFrameCount());
            EXPECT_EQ(c.bClickable, edit.IsSmallImageClickable());
            // The left image follows the same cutting rule with the same values, but it has no
            // clickable state to check.
            EXPECT_EQ(hrExpected, edit.SetAttribute(L"left-image", c.strValue, bLoading));
            EXPECT_EQ(c.sizeFrame, edit.GetLeftFrameSize());
            EXPECT_EQ(c.nCount, edit.GetLeftFrameCount());
        }
    }

    // A failed load drops the image loaded before.
    TypeParam edit(nullptr, &this->host);
    // Must succeed, or the zeros checked after the failed load would prove nothing.
    ASSERT_EQ(S_OK, edit.SetAttribute(L"small-image", this->s_strSmall, FALSE));
    EXPECT_EQ(E_FAIL, edit.SetAttribute(L"small-image", skin.Path(L"skins\\junk.png"), FALSE));
    EXPECT_EQ(0, edit.GetSmallFrameCount());
    EXPECT_EQ(CSize(0, 0), edit.GetSmallFrameSize());
}

TYPED_TEST(EditBoxTest, TheTextRectangleLeavesRoomForTheSideImages)
{
    struct Case {
        CString strImages;
        CRect rcText;
    };
    // Without images the text keeps 6 pixels free on the left, 3 on the right and 4 above and
    // below: 200 x 30 gives 6, 4, 197, 26. A 16 wide left image moves the left edge from 6 to 22,
    // a 16 wide small image moves the right edge from 197 to 181, and the two shifts are
    // independent.
    const Case cases[] = {
        {L"", CRect(6, 4, 197, 26)},
        {L"left-image='" + this->s_strLeft + L"' ", CRect(22, 4, 197, 26)},
        {L"small-image='" + this->s_strSmall + L"' ", CRect(6, 4, 181, 26)},
        {L"left-image='" + this->s_strLeft + L"' small-image='" + this->s_strSmall + L"' ", CRect(22, 4, 181, 26)},
    };
    for (const Case& c : cases) {
        TypeParam* pEdit = this->AddEdit(L"<c " + c.strImages + L"pos='0,0,200,30'/>");
        EXPECT_EQ(c.rcText, pEdit->GetTextRect()) << c.strImages.GetString();
    }
    // Images set in code after layout move the text too.
    TypeParam* pEdit = this->AddEdit(L"<c pos='0,0,200,30'/>");
    // No new layout follows this call, so the setter itself has to work out the text rectangle
    // again.
    pEdit->SetSmallImage(this->s_strSmall);
    EXPECT_EQ(CRect(6, 4, 181, 26), pEdit->GetTextRect());
}

// ---- The native edit ---------------------------------------------------------------------------

TYPED_TEST(EditBoxTest, FocusShowsTheNativeEditOverTheTextWithTheCaretAfterTheText)
{
    struct Case {
        const char* pszWhat;
        const wchar_t* pszAttributes;
        CRect rcExpected;  // in the host's client area
        LONG lFontHeight;
    };
    // The control at 10, 10 to 210, 34 has its text at 16, 14 to 207, 30, and the native window
    // takes that place. At 40 high the extra 16 rows are halved, so the top moves down by 8, from
    // 14 to 22, while the bottom stays 4 above the control's edge. A multi-line edit starts at 14
    // + 2 = 16 and is not centred.
    const Case cases[] = {
        {"24 high, size 12: at the text top", L"pos='10,10,210,34'", CRect(16, 14, 207, 30), 18},
        {"24 high, size 14: one pixel higher", L"fontwidth='14' pos='10,10,210,34'", CRect(16, 13, 207, 30), 19},
        {"40 high: centred as 24", L"pos='10,10,210,50'", CRect(16, 22, 207, 46), 18},
        {"multi-line: two below the text top", L"multiline='1' pos='10,10,210,80'", CRect(16, 16, 207, 76), 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        TypeParam* pEdit = this->AddEdit(CString(L"<c title='Hello' ") + c.pszAttributes + L"/>");
        this->Focus(pEdit);
        CEdit* pNative = pEdit->GetNativeEdit();
        ASSERT_NE(nullptr, pNative);
        const HWND hNative = pNative->GetSafeHwnd();
        EXPECT_TRUE(::IsWindowVisible(hNative));
        EXPECT_EQ(this->host.m_hWnd, ::GetParent(hNative));
        // The native window carries the control's own ID, so notifications it sends to the host
        // can be matched to the control.
        EXPECT_EQ(static_cast<int>(pEdit->GetID()), ::GetDlgCtrlID(hNative));
        EXPECT_EQ(c.rcExpected, RectInParent(hNative));
        EXPECT_EQ(hNative, ::GetFocus());
        EXPECT_EQ(L"Hello", NativeText(pNative));
        // Start and end are both 5, the length of "Hello": nothing is selected and typing goes on
        // after the existing text.
        int nStart = -1, nEnd = -1;
        pNative->GetSel(nStart, nEnd);
        EXPECT_EQ(5, nStart);
        EXPECT_EQ(5, nEnd);
        LOGFONTW logFont = {};
        ASSERT_TRUE(::GetObjectW(reinterpret_cast<HFONT>(pNative->SendMessage(WM_GETFONT)), sizeof(logFont), &logFont));
        EXPECT_EQ(c.lFontHeight, logFont.lfHeight);
        EXPECT_EQ(134, logFont.lfCharSet);
        EXPECT_EQ(FW_NORMAL, logFont.lfWeight);
        EXPECT_TRUE(pEdit->IsEditing());
        EXPECT_EQ(CDuiEditBase::EDIT_EDITING, pEdit->GetEditState());
        // Focus puts the small image into its pressed look even though this edit has no small
        // image; the state is kept either way.
        EXPECT_EQ(CDuiEditBase::SMALL_DOWN, pEdit->GetSmallImageState());
        // Takes the focus back so that the next case starts with no other edit being typed in.
        this->Focus(nullptr);
    }
}

TYPED_TEST(EditBoxTest, NativeStylesFollowTheFlags)
{
    // dwOn lists styles that must all be there, dwOff those that must all be missing. A style in
    // neither list is left open.
    struct Case {
        const wchar_t* pszAttributes;
        DWORD dwOn;
        DWORD dwOff;
    };
    // The first case pins the defaults: of these flags just the Enter style is on. The second
    // turns it off together with switching others on, so a flag wired to the wrong style is
    // noticed.
    const Case cases[] = {
        {L"", ES_WANTRETURN, ES_MULTILINE | ES_AUTOHSCROLL | ES_AUTOVSCROLL | ES_NUMBER | WS_VSCROLL | WS_HSCROLL},
        {L"multiline='1' wantreturn='0' autovscroll='1' vscroll='1'", ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL,
         ES_WANTRETURN | WS_HSCROLL},
        {L"autohscroll='true' number='1' hscroll='1'", ES_AUTOHSCROLL | ES_NUMBER | WS_HSCROLL, ES_MULTILINE},
    };
    for (const Case& c : cases) {
        TypeParam* pEdit = this->AddEdit(CString(L"<c ") + c.pszAttributes + L" pos='0,0,200,60'/>");
        this->Focus(pEdit);
        ASSERT_NE(nullptr, pEdit->GetNativeEdit());
        const DWORD dwStyle = static_cast<DWORD>(::GetWindowLongW(pEdit->GetNativeEdit()->GetSafeHwnd(), GWL_STYLE));
        // Compared with the whole mask and not just with non-zero, because one matching bit out of
        // several would otherwise pass.
        EXPECT_EQ(c.dwOn, dwStyle & c.dwOn) << c.pszAttributes;
        EXPECT_EQ(0u, dwStyle & c.dwOff) << c.pszAttributes;
        // No case here is read-only, and a read-only edit gets no native window at all, so this
        // style must not appear.
        EXPECT_EQ(0u, dwStyle & ES_READONLY) << c.pszAttributes;
        this->Focus(nullptr);
    }
}

TYPED_TEST(EditBoxTest, TypedTextComesBackToTheTitleWhenTheFocusLeaves)
{
    // With autohscroll the width of the field does not limit how much can be typed.
    TypeParam* pEdit = this->AddEdit(L"<c title='x' autohscroll='1' pos='0,0,200,30'/>");
    this->Focus(pEdit);
    CEdit* pNative = pEdit->GetNativeEdit();
    ASSERT_NE(nullptr, pNative);
    const HWND hNative = pNative->GetSafeHwnd();
    Type(pNative, L"abc");
    EXPECT_EQ(L"x", pEdit->GetTitle());  // the native window holds the text while shown
    // GetCurrentText does more than read: it copies the native window's text into the title, which
    // is why the title differs on the next line although the focus has not moved.
    EXPECT_EQ(L"xabc", pEdit->GetCurrentText());
    EXPECT_EQ(L"xabc", pEdit->GetTitle());
    // Typed after that copy, so the title can reach "xabcd" just through a second copy when the
    // focus leaves.
    Type(pNative, L"d");

    this->Focus(nullptr);
    EXPECT_EQ(L"xabcd", pEdit->GetTitle());
    EXPECT_TRUE(::IsWindow(hNative));  // hidden, not destroyed
    EXPECT_FALSE(::IsWindowVisible(hNative));
    EXPECT_FALSE(pEdit->IsEditing());
    EXPECT_EQ(CDuiEditBase::EDIT_NORMAL, pEdit->GetEditState());

    // The next focus shows the same window with the title.
    pEdit->SetTitleText(L"new");
    this->Focus(pEdit);
    // The same CEdit object is used again. A maintainer who creates a new window per focus would
    // break this and the handle checks around it.
    ASSERT_EQ(pNative, pEdit->GetNativeEdit());
    EXPECT_TRUE(::IsWindowVisible(hNative));
    EXPECT_EQ(L"new", NativeText(pNative));  // the title set meanwhile went into the hidden window
    pEdit->SetTitleText(L"typed in code");
    EXPECT_EQ(L"typed in code", NativeText(pNative));
    int nStart = -1, nEnd = -1;
    // Setting the title during editing replaces the native text and puts the caret behind it: 13
    // is the length of "typed in code".
    pNative->GetSel(nStart, nEnd);
    EXPECT_EQ(13, nStart);
    EXPECT_EQ(13, nEnd);
}

TYPED_TEST(EditBoxTest, AReadOnlyOrDisabledEditShowsNoNativeEditButChangesItsLook)
{
    // Both attributes refuse the native window, yet the control still counts as editing and
    // changes state, so IsEditing() must not be taken to mean that GetNativeEdit() is non-null.
    for (const wchar_t* pszAttribute : {L"readonly='1'", L"disable='1'"}) {
        TypeParam* pEdit = this->AddEdit(CString(L"<c title='t' ") + pszAttribute + L" pos='0,0,200,30'/>");
        const int nStateBefore = pEdit->GetEditState();
        this->Focus(pEdit);
        EXPECT_EQ(nullptr, pEdit->GetNativeEdit()) << pszAttribute;
        EXPECT_TRUE(pEdit->IsEditing()) << pszAttribute;
        EXPECT_NE(nStateBefore, pEdit->GetEditState()) << pszAttribute;
        // Asking directly is refused as well, so the rule holds on the path that does not go
        // through the focus.
        pEdit->ShowEditWnd();
        EXPECT_EQ(nullptr, pEdit->GetNativeEdit()) << pszAttribute;
        this->Focus(nullptr);
    }
}

TYPED_TEST(EditBoxTest, MaxCharLimitsWhatCanBeTyped)
{
    struct Case {
        const wchar_t* pszAttributes;
        const wchar_t* pszExpected;
    };
    // Eight letters are typed into each. A limit of 5 keeps the first five and drops "fgh"; 0, a
    // negative number and no attribute all mean no limit.
    const Case cases[] = {
        {L"maxchar='5'", L"abcde"},
        {L"maxchar='0'", L"abcdefgh"},
        {L"maxchar='-3'", L"abcdefgh"},
        {L"", L"abcdefgh"},
    };
    for (const Case& c : cases) {
        TypeParam* pEdit = this->AddEdit(CString(L"<c autohscroll='1' ") + c.pszAttributes + L" pos='0,0,200,30'/>");
        this->Focus(pEdit);
        ASSERT_NE(nullptr, pEdit->GetNativeEdit());
        Type(pEdit->GetNativeEdit(), L"abcdefgh");
        // The title is compared after the blur, which is what copies the native text back.
        this->Focus(nullptr);
        EXPECT_EQ(c.pszExpected, pEdit->GetTitle()) << c.pszAttributes;
    }
}

TYPED_TEST(EditBoxTest, AOneLineTitleWiderThanTheFieldEndsInAnEllipsis)
{
    // The last ink is the ellipsis's dots, low and short, not the upright of a letter.
    TypeParam* pEdit = this->AddEdit(L"<c title='" + CString(L'I', 20000) + L"' pos='0,0,120,30'/>");
    Surface surface(120, 30);
    surface.Paint(*pEdit);
    // The box around all ink, searched a little inside the control's edges. The start values lie
    // outside the search area, so the first ink pixel replaces each of them.
    int nRight = -1, nTop = 30, nBottom = -1;
    for (int y = 2; y < 28; ++y) {
        for (int x = 4; x < 116; ++x) {
            if (!IsInk(surface.Pixel(x, y))) continue;
            nRight = std::max(nRight, x);
            nTop = std::min(nTop, y);
            nBottom = std::max(nBottom, y);
        }
    }
    // Without ink nRight would still be -1 and the next loop would look at columns outside the
    // picture.
    ASSERT_GE(nRight, 0) << "no title drawn";
    // The same measurement for just the last two inked columns, which hold the end of whatever was
    // drawn last on the line.
    int nEndTop = 30, nEndBottom = -1;
    for (int y = 2; y < 28; ++y) {
        for (int x = nRight - 1; x <= nRight; ++x) {
            if (!IsInk(surface.Pixel(x, y))) continue;
            nEndTop = std::min(nEndTop, y);
            nEndBottom = std::max(nEndBottom, y);
        }
    }
    // If the ink as a whole is 12 rows high, the end may be at most 12 / 3 = 4 rows high. A dot of
    // one or two rows passes; the upright of an I, at the full 12, fails.
    EXPECT_LE(nEndBottom - nEndTop + 1, (nBottom - nTop + 1) / 3)
        << "rows " << nEndTop << ".." << nEndBottom << " of " << nTop << ".." << nBottom;
}

TYPED_TEST(EditBoxTest, APasswordEditDrawsOneStarPerCharacterAndMasksTheNativeEdit)
{
    // Three edits with the same position and font, differing in title and password flag, each
    // painted on its own surface, so that any difference in pixels comes from the text drawn.
    TypeParam* pPassword = this->AddEdit(L"<c title='abcd' password='1' pos='0,0,200,30'/>");
    TypeParam* pStars = this->AddEdit(L"<c title='****' pos='0,0,200,30'/>");
    TypeParam* pPlain = this->AddEdit(L"<c title='abcd' pos='0,0,200,30'/>");
    Surface password(200, 30), stars(200, 30), plain(200, 30);
    password.Paint(*pPassword);
    stars.Paint(*pStars);
    plain.Paint(*pPlain);
    int nDifferentFromStars = 0, nDifferentFromPlain = 0;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 200; ++x) {
            if (password.Pixel(x, y) != stars.Pixel(x, y)) ++nDifferentFromStars;
            if (password.Pixel(x, y) != plain.Pixel(x, y)) ++nDifferentFromPlain;
        }
    }
    // An exact match with a title of four stars shows both the character drawn and the count. The
    // two checks after it keep blank pictures, which would also match, from passing.
    EXPECT_EQ(0, nDifferentFromStars);
    EXPECT_GT(nDifferentFromPlain, 10);
    EXPECT_GT(password.Count(CRect(0, 0, 200, 30), IsInk), 10);

    this->Focus(pPassword);
    ASSERT_NE(nullptr, pPassword->GetNativeEdit());
    EXPECT_EQ(L'*', pPassword->GetNativeEdit()->GetPasswordChar());
    // Masking affects what the native edit shows; the text it holds stays the real one, or the
    // blur would copy stars into the title.
    EXPECT_EQ(L"abcd", NativeText(pPassword->GetNativeEdit()));
    // Moves the focus straight from one edit to the other. The plain edit's own native window must
    // have no password character.
    this->Focus(pPlain);
    EXPECT_EQ(0, pPlain->GetNativeEdit()->GetPasswordChar());
}

// A font change after the first paint and after the native edit was made: the title is drawn,
// and typed, in the new font, as in an edit made with it, whichever way the font changes.
TYPED_TEST(EditBoxTest, AFontChangeAfterAPaintDrawsAndTypesInTheNewFont)
{
    // Each change is applied to an edit that has already painted and already has its native
    // window, because that is when a font made earlier could be kept by mistake.
    struct Case {
        const char* pszWhat;
        std::function<void(TypeParam&)> change;
    };
    const Case cases[] = {
        {"SetFont", [](TypeParam& edit) { edit.SetFont(edit.GetFontFace(), 24, 0); }},
        {"fontwidth attribute", [](TypeParam& edit) { edit.SetAttribute(L"fontwidth", L"24", FALSE); }},
    };
    // Counts the rows that contain ink. It stands for the height of the drawn font without
    // depending on exact pixels.
    const auto inkRows = [](Surface& surface) {
        int nRows = 0;
        for (int y = 0; y < 40; ++y) nRows += surface.Count(CRect(0, y, 200, y + 1), IsInk) > 0 ? 1 : 0;
        return nRows;
    };
    // Asks the window which font it uses and reads its height. A window without a font of its own
    // would leave the structure at zero, and so return 0.
    const auto nativeHeight = [](TypeParam& edit) {
        LOGFONTW lf = {};
        const HGDIOBJ hFont = reinterpret_cast<HGDIOBJ>(edit.GetNativeEdit()->SendMessage(WM_GETFONT));
        ::GetObjectW(hFont, sizeof(lf), &lf);
        return lf.lfHeight;
    };
    // The yardstick: an edit given size 24 before its first paint. Both its drawn rows and its
    // native font height are what the changed edits have to reach.
    TypeParam* pFresh = this->AddEdit(L"<c title='Hg' fontwidth='24' pos='0,0,200,40'/>");
    Surface fresh(200, 40);
    fresh.Paint(*pFresh);
    this->Focus(pFresh);
    ASSERT_NE(nullptr, pFresh->GetNativeEdit());
    const LONG lFreshNative = nativeHeight(*pFresh);
    this->Focus(nullptr);
    for (const Case& c : cases) {
        TypeParam* pEdit = this->AddEdit(L"<c title='Hg' fontwidth='12' pos='0,0,200,40'/>");
        Surface small(200, 40);
        small.Paint(*pEdit);
        this->Focus(pEdit);
        ASSERT_NE(nullptr, pEdit->GetNativeEdit()) << c.pszWhat;
        // Makes sure that the edit really starts with another font height, since the equality
        // checked after the change would otherwise say nothing.
        ASSERT_NE(lFreshNative, nativeHeight(*pEdit)) << c.pszWhat;
        // Done while the native edit is open, and checked without a new focus in between: the open
        // window has to get the new font at once.
        c.change(*pEdit);
        EXPECT_EQ(24, pEdit->GetFontSize()) << c.pszWhat;
        EXPECT_EQ(lFreshNative, nativeHeight(*pEdit)) << c.pszWhat << ": the native edit types in the new font";
        // The focus is given up before painting, so this edit is painted while not being typed in,
        // as the yardstick was.
        this->Focus(nullptr);
        Surface changed(200, 40);
        changed.Paint(*pEdit);
        // Shows that the row count can tell size 12 from size 24, on which the next comparison
        // relies.
        EXPECT_LT(inkRows(small), inkRows(fresh)) << c.pszWhat;
        EXPECT_EQ(inkRows(fresh), inkRows(changed)) << c.pszWhat << ": the title is drawn in the new font";
    }
}

TYPED_TEST(EditBoxTest, AnEmptyEditDrawsItsTipInTheTipColour)
{
    // Red serves for the tip because the title is drawn in another colour, so counting red pixels
    // tells which of the two texts was painted.
    TypeParam* pEdit = this->AddEdit(L"<c tip='Search here' crtip='FF0000' fontwidth='16' pos='0,0,200,30'/>");
    Surface surface(200, 30);
    surface.Paint(*pEdit);
    EXPECT_GT(surface.Count(CRect(0, 0, 200, 30), IsRed), 20);

    pEdit->SetTitleText(L"x");
    Surface typed(200, 30);
    typed.Paint(*pEdit);
    // A title of one character is enough to remove the tip completely; the two are not drawn over
    // each other.
    EXPECT_EQ(0, typed.Count(CRect(0, 0, 200, 30), IsRed));
    EXPECT_GT(typed.Count(CRect(0, 0, 200, 30), IsInk), 0);

    TypeParam* pNoTip = this->AddEdit(L"<c pos='0,0,200,30'/>");
    Surface empty(200, 30);
    empty.Paint(*pNoTip);
    // With no title, tip, image or background colour, all 6000 pixels stay white, so the control
    // adds nothing of its own.
    EXPECT_EQ(200 * 30, empty.Count(CRect(0, 0, 200, 30), IsWhite));
}

// The colour edit answers the reflected WM_CTLCOLOREDIT its window sends to the host: its
// background is painted in the colour.
TYPED_TEST(EditBoxTest, TheBackgroundColourReachesTheNativeEditThroughReflection)
{
    using ColorEdit = typename TestFixture::Traits::ColorEdit;
    TypeParam* pGreen = this->AddEdit(L"<c crback='00C000' pos='0,0,200,30'/>");
    this->Focus(pGreen);
    // The class of the native window depends on whether a background colour was given: with
    // "crback" it is the colour edit, without it a plain one, which the second half of this test
    // checks.
    auto* pNative = dynamic_cast<ColorEdit*>(pGreen->GetNativeEdit());
    ASSERT_NE(nullptr, pNative);
    EXPECT_EQ(RGB(0, 192, 0), pNative->GetBkColor());
    auto isOurGreen = [](COLORREF cr) { return VxTest::ColorNear(cr, RGB(0, 192, 0), 2); };
    VxTest::Capture capture = VxTest::Capture::FromWindow(pNative->GetSafeHwnd());
    ASSERT_FALSE(capture.IsEmpty());
    int nGreen = 0;
    for (int y = 0; y < capture.Height(); ++y)
        for (int x = 0; x < capture.Width(); ++x)
            if (isOurGreen(capture.Pixel(x, y))) ++nGreen;
    // More than half, not all: the caret, for one, may cover some of the pixels.
    EXPECT_GT(nGreen, capture.Width() * capture.Height() / 2);

    // The same message, answered by the colour edit through its parent.
    CClientDC dc(pNative);
    // Sends what Windows sends before an edit is painted. The host passes it back to the colour
    // edit, whose answer is a brush. The same device context is kept, so the background colour set
    // on it during the call can be read afterwards.
    const LRESULT lBrush = this->host.SendMessage(WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc.GetSafeHdc()),
                                                  reinterpret_cast<LPARAM>(pNative->GetSafeHwnd()));
    LOGBRUSH logBrush = {};
    ASSERT_TRUE(::GetObjectW(reinterpret_cast<HBRUSH>(lBrush), sizeof(logBrush), &logBrush));
    EXPECT_EQ(RGB(0, 192, 0), logBrush.lbColor);
    EXPECT_EQ(RGB(0, 192, 0), ::GetBkColor(dc.GetSafeHdc()));

    pNative->SetBkColor(RGB(0, 0, 200));
    capture = VxTest::Capture::FromWindow(pNative->GetSafeHwnd());
    // A point near the right edge, halfway down, is clear of the text and the caret, which are on
    // the left in this empty edit. The colour must be visible without a new focus.
    EXPECT_TRUE(VxTest::ColorNear(RGB(0, 0, 200), capture.Pixel(capture.Width() - 2, capture.Height() / 2), 2));

    // Without "crback" the plain edit takes the system's colours, and the control draws no fill.
    TypeParam* pPlain = this->AddEdit(L"<c pos='0,40,200,70'/>");
    this->Focus(pPlain);
    ASSERT_NE(nullptr, pPlain->GetNativeEdit());
    EXPECT_EQ(nullptr, dynamic_cast<ColorEdit*>(pPlain->GetNativeEdit()));
    capture = VxTest::Capture::FromWindow(pPlain->GetNativeEdit()->GetSafeHwnd());
    EXPECT_FALSE(isOurGreen(capture.Pixel(capture.Width() - 2, capture.Height() / 2)));

    Surface surface(200, 30);
    surface.Paint(*pGreen);
    // The fill leaves a border of two pixels: in 200 x 30 it covers columns 2 to 197 and rows 2 to
    // 27, so both corner points are green while 1, 1 keeps the white of the surface.
    EXPECT_TRUE(isOurGreen(surface.Pixel(2, 2)));
    EXPECT_TRUE(isOurGreen(surface.Pixel(197, 27)));
    EXPECT_TRUE(IsWhite(surface.Pixel(1, 1)));
}

TYPED_TEST(EditBoxTest, EnterGoesToTheNativeEditAndIsHandledAsWantReturnSays)
{
    struct Case {
        const wchar_t* pszAttributes;
        BOOL bAnswer;
        bool bNewLine;
    };
    // bAnswer says whether the control reports Enter as handled, bNewLine whether a line break
    // went into the text. They are separate: with wantreturn off, a multi-line edit still gets its
    // line break but answers FALSE, so Enter is also offered elsewhere.
    const Case cases[] = {
        {L"multiline='1'", TRUE, true},
        {L"multiline='1' wantreturn='0'", FALSE, true},
        {L"", TRUE, false},  // a single-line edit takes no line break
    };
    for (const Case& c : cases) {
        TypeParam* pEdit = this->AddEdit(CString(L"<c title='ab' ") + c.pszAttributes + L" pos='0,0,200,60'/>");
        EXPECT_FALSE(pEdit->OnKeyDown(VK_RETURN, 1, 0)) << "no native edit yet";
        this->Focus(pEdit);
        ASSERT_NE(nullptr, pEdit->GetNativeEdit());
        EXPECT_EQ(c.bAnswer, pEdit->OnKeyDown(VK_RETURN, 1, 0)) << c.pszAttributes;
        // Just Enter is passed on in this way; for other keys the control answers FALSE even
        // during editing.
        EXPECT_FALSE(pEdit->OnKeyDown('A', 1, 0));
        EXPECT_EQ(c.bNewLine, NativeText(pEdit->GetNativeEdit()).Find(L"\r\n") >= 0) << c.pszAttributes;
        this->Focus(nullptr);
        // A hidden window is not being typed in: Enter goes on to the other controls.
        EXPECT_FALSE(pEdit->OnKeyDown(VK_RETURN, 1, 0)) << c.pszAttributes;
        // Replace returns how many line breaks it found, so this also shows that the Enter sent to
        // the hidden window did not add a second one. It works on a copy of the text, not on the
        // window's.
        EXPECT_EQ(c.bNewLine ? 1 : 0, NativeText(pEdit->GetNativeEdit()).Replace(L"\r\n", L"")) << c.pszAttributes;
    }
}

TYPED_TEST(EditBoxTest, ALayoutChangeKeepsTheTypedTextAndTheNextEditOpensAtTheNewPlace)
{
    TypeParam* pEdit = this->AddEdit(L"<c autohscroll='1' pos='0,0,200,24'/>");
    this->Focus(pEdit);
    ASSERT_NE(nullptr, pEdit->GetNativeEdit());
    const HWND hOld = pEdit->GetNativeEdit()->GetSafeHwnd();
    Type(pEdit->GetNativeEdit(), L"typed");

    // The typed text has to be saved to the title before the old window is destroyed, since until
    // then that window is the one place that holds it.
    pEdit->SetRect(CRect(20, 50, 220, 74));
    EXPECT_EQ(L"typed", pEdit->GetTitle());
    EXPECT_EQ(nullptr, pEdit->GetNativeEdit());
    EXPECT_FALSE(::IsWindow(hOld));

    pEdit->OnLButtonDown(0, CPoint(100, 60));  // a press in the text area opens it again
    ASSERT_NE(nullptr, pEdit->GetNativeEdit());
    // The same margins at the new place: 20 + 6, 50 + 4, 220 - 3 and 74 - 4.
    EXPECT_EQ(CRect(26, 54, 217, 70), RectInParent(pEdit->GetNativeEdit()->GetSafeHwnd()));
    EXPECT_EQ(L"typed", NativeText(pEdit->GetNativeEdit()));
}

TYPED_TEST(EditBoxTest, DisablingWhileEditingKeepsTheTextAndRemovesTheNativeEdit)
{
    TypeParam* pEdit = this->AddEdit(L"<c autohscroll='1' pos='0,0,200,24'/>");
    this->Focus(pEdit);
    const HWND hNative = pEdit->GetNativeEdit()->GetSafeHwnd();
    Type(pEdit->GetNativeEdit(), L"kept");

    this->host.updates.clear();
    pEdit->SetDisable(TRUE);
    // As with a layout change, the text must be copied before the window goes. Doing it in the
    // other order would lose "kept".
    EXPECT_EQ(L"kept", pEdit->GetTitle());
    EXPECT_FALSE(::IsWindow(hNative));
    EXPECT_EQ(CDuiEditBase::EDIT_DISABLED, pEdit->GetEditState());
    EXPECT_EQ(CDuiEditBase::SMALL_DISABLED, pEdit->GetSmallImageState());
    // A disabled edit ignores the mouse, so neither the hover look nor a new native window can
    // appear.
    EXPECT_FALSE(pEdit->OnMouseMove(0, CPoint(10, 10)));
    EXPECT_FALSE(pEdit->OnLButtonDown(0, CPoint(10, 10)));
    EXPECT_EQ(nullptr, pEdit->GetNativeEdit());

    pEdit->SetDisable(FALSE);  // still the focus control: the editing look comes back
    EXPECT_EQ(CDuiEditBase::EDIT_EDITING, pEdit->GetEditState());
    this->Focus(nullptr);
    // The same pair of calls without the focus: enabling now leads to the normal look, so the
    // state is worked out from the focus and not restored from a fixed value.
    pEdit->SetDisable(TRUE);
    pEdit->SetDisable(FALSE);
    EXPECT_EQ(CDuiEditBase::EDIT_NORMAL, pEdit->GetEditState());
}

TYPED_TEST(EditBoxTest, DeletingTheControlDestroysItsNativeWindow)
{
    // Built by hand and put into the host's list so that the test can take it out again and delete
    // it at a moment of its own choosing.
    auto* pEdit = new TypeParam(this->host.m_hWnd, &this->host);
    LoadXml(*pEdit, L"<c pos='0,0,200,24'/>");
    this->host.controls.push_back(pEdit);
    this->Focus(pEdit);
    const HWND hNative = pEdit->GetNativeEdit()->GetSafeHwnd();
    ASSERT_TRUE(::IsWindow(hNative));
    // Taken out of the list first. Otherwise the host would delete the same control a second time
    // at the end of the test.
    this->host.controls.pop_back();
    delete pEdit;  // forgets the focus through the window interface
    EXPECT_FALSE(::IsWindow(hNative));
    EXPECT_EQ(nullptr, this->host.GetFocusControl());
}

TYPED_TEST(EditBoxTest, AHostWindowThatGoesFirstTakesTheNativeEditWithIt)
{
    // The host lives on the heap here because the test destroys its window early and the object
    // itself later, while the control still exists in between.
    auto pHost = std::make_unique<HostWindow>();
    TypeParam* pEdit = pHost->template Add<TypeParam>();
    LoadXml(*pEdit, L"<c title='kept' autohscroll='1' pos='0,0,200,24'/>");
    pHost->SetFocusControl(pEdit);
    ASSERT_NE(nullptr, pEdit->GetNativeEdit());
    // Deliberately not copied to the title before the window goes, so the title must stay at
    // "kept".
    Type(pEdit->GetNativeEdit(), L" lost");

    // Windows destroys the child windows along with their parent. The control still has its CEdit
    // object afterwards, but with a null handle, which every later call has to cope with.
    pHost->DestroyWindow();
    EXPECT_EQ(nullptr, pEdit->GetNativeEdit()->GetSafeHwnd());
    EXPECT_EQ(L"kept", pEdit->GetCurrentText());  // the window is gone: nothing to read back
    pEdit->HideEditWnd();
    pEdit->ShowEditWnd();  // no host to make a new one in
    // ShowEditWnd lets go of the dead CEdit object and makes no new one, so the pointer is null
    // from here on.
    EXPECT_EQ(nullptr, pEdit->GetNativeEdit());
    pHost.reset();  // deletes the control
}

// Inside a scrolled panel the control is seen shifted up by the scroll: the window goes there too.
TYPED_TEST(EditBoxTest, InsideAScrolledPanelTheNativeEditSitsWhereTheControlIsSeen)
{
    // The smallest panel that scrolls: it paints nothing and just turns a point in the window into
    // one in its content.
    class ScrolledPanel : public CControlBase {
    public:
        using CControlBase::CControlBase;
        void DrawControl(CDC&, CRect) override {}
        BOOL AdjustMousePoint(CPoint& point) override
        {
            // The native edit needs the opposite direction, from content to window, so the shift
            // is subtracted when it is placed.
            point.y += 30;  // content coordinates: 30 rows scrolled away
            return TRUE;
        }
    };
    auto* pPanel = this->host.template Add<ScrolledPanel>();
    pPanel->SetRect(CRect(0, 0, 300, 160));
    // The panel and not the host is the parent object, so the edit has to go through the panel to
    // learn its shift. The window handle is still the host's.
    auto* pEdit = new TypeParam(this->host.m_hWnd, pPanel);
    pPanel->AddControl(pEdit);
    LoadXml(*pEdit, L"<c pos='10,50,210,74'/>");
    pEdit->ShowEditWnd();
    ASSERT_NE(nullptr, pEdit->GetNativeEdit());
    // Worked out from the content position: the top is 50 + 4 - 30 = 24 and the bottom 74 - 4 - 30
    // = 40. The columns are not shifted, 10 + 6 = 16 and 210 - 3 = 207.
    EXPECT_EQ(CRect(16, 24, 207, 40), RectInParent(pEdit->GetNativeEdit()->GetSafeHwnd()));
}

TYPED_TEST(EditBoxTest, NativeEditWorkIsCheckedForTheUiThread)
{
    TypeParam* pEdit = this->AddEdit(L"<c autohscroll='1' pos='0,0,200,24'/>");
    const DWORD dwUi = ::GetCurrentThreadId();
    this->host.threadTests.clear();
    pEdit->HideEditWnd();  // nothing to hide: no test
    EXPECT_TRUE(this->host.threadTests.empty());
    this->Focus(pEdit);  // create
    this->Focus(nullptr);  // hide
    pEdit->DeleteEditWnd();
    // One entry each for creating, hiding and deleting, with the ID of the calling thread.
    // Focusing or blurring must not cause a second test.
    EXPECT_EQ((std::vector<DWORD>{dwUi, dwUi, dwUi}), this->host.threadTests);

    // From another thread the host hears of it, and the work still happens.
    this->Focus(pEdit);
    Type(pEdit->GetNativeEdit(), L"abc");
    this->host.threadTests.clear();
    struct Call {
        static DWORD WINAPI Run(void* pParam)
        {
            // The pointer was converted to CDuiEditBase* before it became void*, and must be
            // turned back into exactly that type. Casting from another class could give a wrong
            // address.
            static_cast<CDuiEditBase*>(pParam)->HideEditWnd();
            return 0;
        }
    };
    DWORD dwWorker = 0;
    HANDLE hThread = ::CreateThread(nullptr, 0, &Call::Run, static_cast<CDuiEditBase*>(pEdit), 0, &dwWorker);
    ASSERT_NE(nullptr, hThread);
    // This thread owns the window, and messages sent to it from the worker are handled only while
    // this thread processes messages. A plain wait for the thread could therefore block both for
    // ever.
    EXPECT_TRUE(VxTest::PumpUntil([&] { return ::WaitForSingleObject(hThread, 0) == WAIT_OBJECT_0; }));
    ::CloseHandle(hThread);
    // One entry with the worker's ID: the host is told which thread did the work, and the checks
    // below show that hiding and copying the text were still carried out.
    EXPECT_EQ((std::vector<DWORD>{dwWorker}), this->host.threadTests);
    EXPECT_FALSE(::IsWindowVisible(pEdit->GetNativeEdit()->GetSafeHwnd()));
    EXPECT_EQ(L"abc", pEdit->GetTitle());
}

// ---- Mouse and the small image -----------------------------------------------------------------

TYPED_TEST(EditBoxTest, AClickableSmallImageTogglesEditingAndReportsPressAndRelease)
{
    using Traits = typename TestFixture::Traits;
    TypeParam* pEdit = this->AddEdit(L"<c small-image='" + this->s_strSmall + L"' pos='0,0,200,30'/>");
    ASSERT_TRUE(pEdit->IsSmallImageClickable());
    const UINT uID = pEdit->GetID();
    const CPoint ptImage = pEdit->GetSmallImageRect().CenterPoint();
    const CPoint ptText(50, 15);
    // The image sits 2 pixels from the right edge and is centred in height: 200 - 2 - 16 = 182,
    // and (30 - 16) / 2 = 7.
    ASSERT_EQ(CRect(182, 7, 198, 23), pEdit->GetSmallImageRect());
    struct Step {
        const char* pszWhat;
        std::function<BOOL()> act;
        std::vector<Report> reports;
        BOOL bEditing;
        int nSmallState;
    };
    // The steps build on each other, so their order matters. Each press toggles editing: the first
    // leads to state 2, pressed, the second back to 1, hovered, as the mouse is still over the
    // image. A release in the text reports 2 where one on the image reports 1, and a release
    // outside reports nothing.
    const Step steps[] = {
        {"press the image", [&] { return pEdit->OnLButtonDown(0, ptImage); }, {Traits::Press(uID)}, TRUE, 2},
        {"release it", [&] { return pEdit->OnLButtonUp(0, ptImage); }, {{uID, uID, 1, 2}}, TRUE, 2},
        {"press it again", [&] { return pEdit->OnLButtonDown(0, ptImage); }, {Traits::Press(uID)}, FALSE, 1},
        {"release it again", [&] { return pEdit->OnLButtonUp(0, ptImage); }, {{uID, uID, 1, 2}}, FALSE, 1},
        {"release in the text", [&] { return pEdit->OnLButtonUp(0, ptText); }, {{uID, uID, 2, 2}}, FALSE, 0},
        {"release outside", [&] { return pEdit->OnLButtonUp(0, CPoint(300, 15)); }, {}, FALSE, 0},
    };
    for (const Step& step : steps) {
        this->host.reports.clear();
        step.act();
        // Compared as a whole list, so an extra report fails as well as a missing one.
        EXPECT_EQ(step.reports, this->host.ReportsFrom(uID)) << step.pszWhat;
        EXPECT_EQ(step.bEditing, pEdit->IsEditing()) << step.pszWhat;
        EXPECT_EQ(step.nSmallState, pEdit->GetSmallImageState()) << step.pszWhat;
    }

    // While typing, a press on the image hides the native edit and keeps the text.
    this->Focus(pEdit);
    ASSERT_NE(nullptr, pEdit->GetNativeEdit());
    Type(pEdit->GetNativeEdit(), L"q");
    pEdit->OnLButtonDown(0, ptImage);  // editing was set by the focus: now cleared
    EXPECT_FALSE(pEdit->IsEditing());
    EXPECT_FALSE(::IsWindowVisible(pEdit->GetNativeEdit()->GetSafeHwnd()));
    EXPECT_EQ(L"q", pEdit->GetTitle());
}

TYPED_TEST(EditBoxTest, ASmallImageThatIsNotAStripOfFourIsNoButton)
{
    TypeParam* pEdit = this->AddEdit(L"<c small-image='" + this->s_strSmallSquare + L"' pos='0,0,200,30'/>");
    ASSERT_FALSE(pEdit->IsSmallImageClickable());
    const UINT uID = pEdit->GetID();
    const CPoint ptImage = pEdit->GetSmallImageRect().CenterPoint();
    // Hovers first, as a real mouse would. The reports are cleared after it, so that just the
    // press and the release are judged.
    pEdit->OnMouseMove(0, ptImage);
    this->host.reports.clear();
    pEdit->OnLButtonDown(0, ptImage);
    pEdit->OnLButtonUp(0, ptImage);
    EXPECT_TRUE(this->host.ReportsFrom(uID).empty());
    // The area of a non-clickable image is not treated as text either: a press there neither
    // toggles editing nor opens the native edit.
    EXPECT_FALSE(pEdit->IsEditing());
    EXPECT_EQ(nullptr, pEdit->GetNativeEdit());

    // A press in the text area opens the native edit and reports nothing; the release does.
    pEdit->OnLButtonDown(0, CPoint(50, 15));
    EXPECT_NE(nullptr, pEdit->GetNativeEdit());
    EXPECT_TRUE(this->host.ReportsFrom(uID).empty());
    pEdit->OnLButtonUp(0, CPoint(50, 15));
    EXPECT_EQ((std::vector<Report>{{uID, uID, 2, 2}}), this->host.ReportsFrom(uID));
}

TYPED_TEST(EditBoxTest, TheMouseMovesTheLooksAndRepaintsOnlyOnAChange)
{
    TypeParam* pEdit = this->AddEdit(L"<c small-image='" + this->s_strSmall + L"' pos='0,0,200,30'/>");
    const CPoint ptImage = pEdit->GetSmallImageRect().CenterPoint();
    struct Step {
        const char* pszWhat;
        std::function<BOOL()> act;
        BOOL bAnswer;
        int nSmallState;
        int nEditState;
    };
    // The steps follow one another on one edit. Small image and frame have separate states: moving
    // from the text to the image changes just the first, 0 to 1. Pressing the image from outside
    // gives 2 while the frame stays at 0, because no move came in between.
    const Step steps[] = {
        {"over the text", [&] { return pEdit->OnMouseMove(0, CPoint(50, 15)); }, TRUE, 0, 1},
        {"again", [&] { return pEdit->OnMouseMove(0, CPoint(60, 15)); }, FALSE, 0, 1},
        {"over the image", [&] { return pEdit->OnMouseMove(0, ptImage); }, TRUE, 1, 1},
        {"outside", [&] { return pEdit->OnMouseMove(0, CPoint(300, 15)); }, TRUE, 0, 0},
        {"press outside", [&] { return pEdit->OnLButtonDown(0, CPoint(300, 15)); }, FALSE, 0, 0},
        {"press the image", [&] { return pEdit->OnLButtonDown(0, ptImage); }, TRUE, 2, 0},
        {"a held image ignores moves out", [&] { return pEdit->OnMouseMove(0, CPoint(300, 15)); }, FALSE, 2, 0},
        {"but a move in lights the frame", [&] { return pEdit->OnMouseMove(0, CPoint(50, 15)); }, TRUE, 2, 1},
    };
    for (const Step& step : steps) {
        this->host.updates.clear();
        EXPECT_EQ(step.bAnswer, step.act()) << step.pszWhat;
        EXPECT_EQ(step.nSmallState, pEdit->GetSmallImageState()) << step.pszWhat;
        EXPECT_EQ(step.nEditState, pEdit->GetEditState()) << step.pszWhat;
        // The answer and the repaint belong together: TRUE comes with exactly one update request,
        // FALSE with none.
        EXPECT_EQ(step.bAnswer ? 1u : 0u, this->host.updates.size()) << step.pszWhat;
    }

    struct HoverCase {
        int nSmallState;
        CPoint point;
        BOOL bChanged;
    };
    // Asks in advance whether a move to the point would change the small image. At rest just a
    // point on the image does, when hovered just a point off it, and when pressed neither does.
    const HoverCase hovers[] = {
        {0, ptImage, TRUE}, {0, CPoint(50, 15), FALSE}, {1, ptImage, FALSE}, {1, CPoint(50, 15), TRUE},
        {2, CPoint(50, 15), FALSE}, {2, ptImage, FALSE},
    };
    for (const HoverCase& h : hovers) {
        // A new edit for each case, since the state is reached by real events: a move onto the
        // image gives 1, a press on it gives 2.
        TypeParam edit(nullptr, &this->host);
        LoadXml(edit, L"<c small-image='" + this->s_strSmall + L"' pos='0,0,200,30'/>");
        if (h.nSmallState == 1) edit.OnMouseMove(0, ptImage);
        if (h.nSmallState == 2) edit.OnLButtonDown(0, ptImage);
        ASSERT_EQ(h.nSmallState, edit.GetSmallImageState());
        EXPECT_EQ(h.bChanged, edit.IsHoverChanged(h.point)) << h.nSmallState << " at " << h.point.x;
    }
}

// ---- Drawing -----------------------------------------------------------------------------------

TYPED_TEST(EditBoxTest, TheFrameShowsTheEditStateAndTheSideImagesTheSmallImageState)
{
    TypeParam* pEdit = this->AddEdit(L"<c image='" + this->s_strFrame + L"' small-image='" + this->s_strSmall +
                                     L"' left-image='" + this->s_strLeft + L"' pos='0,0,200,30'/>");
    const CPoint ptImage = pEdit->GetSmallImageRect().CenterPoint();
    // The middle of the left image: it starts 2 pixels from the edge and is 16 wide.
    const CPoint ptLeft(2 + 8, 15);
    const CPoint ptFrame(100, 15);
    struct Step {
        const char* pszWhat;
        std::function<void()> act;
        int nEditState;
        int nSmallState;
    };
    // Each step starts from the state the last one left. Focus takes the small image to 2 without
    // a press on it, and disabling overrides the editing look of an edit that still has the focus.
    const Step steps[] = {
        {"at rest", [] {}, 0, 0},
        {"hover over the text", [&] { pEdit->OnMouseMove(0, CPoint(50, 15)); }, 1, 0},
        {"hover over the image", [&] { pEdit->OnMouseMove(0, ptImage); }, 1, 1},
        {"focus", [&] { this->Focus(pEdit); }, 2, 2},
        {"disabled", [&] { pEdit->SetDisable(TRUE); }, 3, 3},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.pszWhat);
        step.act();
        ASSERT_EQ(step.nEditState, pEdit->GetEditState());
        ASSERT_EQ(step.nSmallState, pEdit->GetSmallImageState());
        Surface surface(200, 30);
        surface.Paint(*pEdit);
        EXPECT_TRUE(VxTest::ColorNear(kFrameColors[step.nEditState], surface.Pixel(ptFrame.x, ptFrame.y), 3));
        EXPECT_TRUE(VxTest::ColorNear(kSmallColors[step.nSmallState], surface.Pixel(ptImage.x, ptImage.y), 3));
        // The left image has two frames: the small image's look when it has one, else its first.
        const COLORREF crLeft = kLeftColors[step.nSmallState < 2 ? step.nSmallState : 0];
        EXPECT_TRUE(VxTest::ColorNear(crLeft, surface.Pixel(ptLeft.x, ptLeft.y), 3));
    }
}

TYPED_TEST(EditBoxTest, EditsShowingOnePictureComposeItsFrameOncePerLookAndSize)
{
    // Sizes no other test paints at: what another test composed is not found here.
    std::vector<TypeParam*> edits;
    for (int i = 0; i < 20; ++i) edits.push_back(this->AddEdit(L"<c image='" + this->s_strFrame + L"' pos='0,0,173,29'/>"));
    // The same picture at another width, 171 instead of 173, needs a composition of its own. That
    // makes two for all 21 edits.
    edits.push_back(this->AddEdit(L"<c image='" + this->s_strFrame + L"' pos='0,0,171,29'/>"));
    // The cache is shared and may have been used by earlier tests, so the test measures the
    // difference. It is read after all edits are loaded and before the first paint.
    const ULONGLONG ullBefore = SkinFrameCache().Compositions();
    Surface surface(200, 30);
    for (int nPaint = 0; nPaint < 2; ++nPaint) {
        for (TypeParam* pEdit : edits) surface.Paint(*pEdit);
        // The count starts before both rounds, so the total must still be 2 after the second: the
        // repaint has to find everything in the cache.
        EXPECT_EQ(2u, SkinFrameCache().Compositions() - ullBefore) << "paint " << nPaint;
    }
    EXPECT_TRUE(VxTest::ColorNear(kFrameColors[0], surface.Pixel(100, 15), 3));
}

// ---- What sets the two classes apart ------------------------------------------------------------

TEST(EditClassTest, EachClassAnswersOnlyToItsOwnTag)
{
    TextEditTest::HostWindow host;
    struct Case {
        CControlBase* (*pfnCreate)(LPCTSTR, HWND, CDuiObject*);
        LPCTSTR (*pfnTag)();
        const wchar_t* pszTag;
        const wchar_t* pszOther;
    };
    // Both classes are created through their static functions, given here as plain function
    // pointers.
    const Case cases[] = {
        {&CDuiEdit::CreateControl, &CDuiEdit::GetControlTag, L"edit", L"Myedit"},
        {&CDuiMyEdit::CreateControl, &CDuiMyEdit::GetControlTag, L"Myedit", L"edit"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(c.pszTag, c.pfnTag());
        std::unique_ptr<CControlBase> pControl(c.pfnCreate(c.pszTag, nullptr, &host));
        ASSERT_NE(nullptr, pControl);
        EXPECT_TRUE(pControl->IsClass(c.pszTag));
        EXPECT_FALSE(pControl->IsClass(c.pszOther));
        EXPECT_STREQ(c.pszTag, pControl->GetClassTag());
        EXPECT_EQ(nullptr, pControl->GetBaseClassTag());
        EXPECT_EQ(nullptr, c.pfnCreate(c.pszOther, nullptr, &host));
        // The tag is compared with its case, so "EDIT" does not create an "edit". The answer is
        // null and nothing has to be deleted.
        EXPECT_EQ(nullptr, c.pfnCreate(L"EDIT", nullptr, &host));
    }
    CDuiMyEdit myEdit(nullptr, &host);
    // The two classes are siblings under the common base: code that looks for a CDuiEdit by cast
    // will not find a CDuiMyEdit.
    EXPECT_EQ(nullptr, dynamic_cast<CDuiEdit*>(static_cast<CControlBase*>(&myEdit)));
}

TEST(EditClassTest, OnlyTheSearchEditReportsItsKeysWithoutADuimsgSetting)
{
    TextEditTest::HostWindow host;
    auto* pEdit = host.Add<CDuiEdit>();
    auto* pMyEdit = host.Add<CDuiMyEdit>();
    // Made entirely in code, without loading any XML, to show that the key setting comes with the
    // object and not from its attributes.
    auto* pCodeMyEdit = host.Add<CDuiMyEdit>(500u, CRect(0, 130, 200, 154));
    // Without "autovscroll" a multi-line edit takes only the lines its height holds: two here.
    LoadXml(*pEdit, L"<c multiline='1' pos='0,0,200,60'/>");
    LoadXml(*pMyEdit, L"<c multiline='1' pos='0,60,200,120'/>");
    EXPECT_FALSE(pEdit->IsDuiMsgEnabled(DUI_EVENT_KEYDOWN));
    EXPECT_TRUE(pMyEdit->IsDuiMsgEnabled(DUI_EVENT_KEYDOWN));
    EXPECT_TRUE(pCodeMyEdit->IsDuiMsgEnabled(DUI_EVENT_KEYDOWN));

    // Enter while the search edit is being typed in: the native edit takes it, the handler hears it.
    host.SetFocusControl(pMyEdit);
    host.reports.clear();
    EXPECT_TRUE(pMyEdit->DispatchKeyDown(VK_RETURN, 1, 0x11));
    // The report carries the key and the flags, 0x11, but not the repeat count of 1.
    EXPECT_EQ((std::vector<Report>{{pMyEdit->GetID(), DUIMSG_KEYDOWN, VK_RETURN, 0x11}}), host.reports);
    // Exactly one line break: the key is both reported and typed, but typed once.
    EXPECT_EQ(L"\r\n", pMyEdit->GetCurrentText());

    host.SetFocusControl(pEdit);
    host.reports.clear();
    EXPECT_TRUE(pEdit->DispatchKeyDown(VK_RETURN, 1, 0));
    EXPECT_TRUE(host.reports.empty());
    EXPECT_EQ(L"\r\n", pEdit->GetCurrentText());

    // A skin can still turn it on for an edit.
    LoadXml(*pEdit, L"<c duimsg='keydown'/>");
    // The answer is FALSE because the edit does not use the key, yet the handler has heard it:
    // reporting does not depend on the key being handled.
    EXPECT_FALSE(pEdit->DispatchKeyDown('A', 1, 0));
    EXPECT_EQ((std::vector<Report>{{pEdit->GetID(), DUIMSG_KEYDOWN, 'A', 0}}), host.reports);
}

TEST(EditClassTest, EditsMadeInCodeTakeTheirTitlePasswordAndState)
{
    TextEditTest::HostWindow host;
    // No XML is loaded, so everything checked below, including the disabled state and the text
    // rectangle, has to be ready when the constructor returns.
    auto* pEdit = host.Add<CDuiEdit>(300u, CRect(0, 0, 200, 30), CString(L"secret"), TRUE, TRUE, TRUE);
    EXPECT_EQ(300u, pEdit->GetID());
    EXPECT_EQ(L"secret", pEdit->GetTitle());
    EXPECT_TRUE(pEdit->GetPassword());
    EXPECT_TRUE(pEdit->GetDisable());
    EXPECT_EQ(CDuiEditBase::EDIT_DISABLED, pEdit->GetEditState());
    EXPECT_EQ(CRect(6, 4, 197, 26), pEdit->GetTextRect());
    EXPECT_EQ(12, pEdit->GetFontSize());
}

}  // namespace
