// The text control: attributes, wrapping, marks, shadows, hover, backgrounds, and scrolling a
// title taller than the control (content height, bar range, wheel, what the rows show).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "ButtonFace.h"
#include "DuiScrollVertical.h"
#include "DuiText.h"
#include "TextEditTestKit.h"

using namespace TextEditTest;

namespace {

// One unbroken line of text, so every wrap seen in these tests comes from the width. It is long
// enough for four or more lines at 150 pixels, yet fits one line at 1600. It holds "quick", which
// a later test marks.
const wchar_t kLongTitle[] =
    L"The quick brown fox jumps over the lazy dog while seven wizards box nimbly and "
    L"jackdaws love my big sphinx of quartz every single morning before breakfast ends.";

// The skin and its two images are shared by the whole suite, while gtest builds a new fixture, and
// with it a new host, for each test. Controls and recorded updates therefore do not carry over
// from one test to the next.
class DuiTextTest : public ::testing::Test {
protected:
    // The bar's colours are shades of blue and the icon is pure red, so the tests can tell the
    // parts apart by colour: IsBlue finds the bar, IsRed the icon and IsInk the text.
    static void SetUpTestSuite()
    {
        s_pSkin = new Skin;
        s_strBar = s_pSkin->Strip(L"vbar.png", {RGB(0, 0, 255), RGB(0, 0, 200), RGB(0, 0, 150), RGB(0, 0, 100)}, 10, 30);
        s_strIcon = s_pSkin->Strip(L"icon.png", {RGB(255, 0, 0)}, 16, 16);
    }
    static void TearDownTestSuite()
    {
        delete s_pSkin;
        // Cleared so that a repeated run of the suite starts from null again; SetUpTestSuite then
        // also assigns both image strings anew.
        s_pSkin = nullptr;
    }

    // Adds the control to the host first and loads the attributes afterwards, so whatever loading
    // asks of the host already finds it there. The pointer is for the test to use, not to delete.
    CDuiText* AddText(const CString& strXml)
    {
        CDuiText* pText = host.Add<CDuiText>();
        LoadXml(*pText, strXml);
        return pText;
    }

    static inline Skin* s_pSkin = nullptr;
    static inline CString s_strBar;
    static inline CString s_strIcon;
    HostWindow host;
};

// Bands of consecutive rows.
int CountBands(const std::vector<int>& rows)
{
    // Expects the rows in ascending order without repeats, as a repeated row would open a new
    // band. For {3, 4, 5, 9, 10} the first row opens one band and 9, which is not 5 + 1, a second,
    // giving 2. An empty list gives 0.
    int nBands = 0;
    for (size_t i = 0; i < rows.size(); ++i)
        if (i == 0 || rows[i] != rows[i - 1] + 1) ++nBands;
    return nBands;
}

// ---- Attributes --------------------------------------------------------------------------------

TEST_F(DuiTextTest, AttributesAnswerAndSetTheirFields)
{
    // The same value can answer differently while the XML is loading and later on, hence two
    // expected results. The check looks at the state left behind, which must be the same either
    // way.
    struct Case {
        const wchar_t* pszName;
        CString strValue;
        HRESULT hrLoading;
        HRESULT hrLater;
        std::function<bool(const CDuiText&)> check;
    };
    // GetValue packs a colour as 0xAARRGGBB. Six hex digits come out opaque, so "FF0000" is
    // 0xFFFF0000, while the list form puts alpha first: "128,0,0,255" is 0x800000FF.
    auto argb = [](Gdiplus::Color color) { return color.GetValue(); };
    // The table shows three groups. Hover, shadow and back colour and the scroll image answer
    // S_FALSE while loading and S_OK later; text colour, mark, bar width and transparency answer
    // S_FALSE both times; an empty colour, an image that cannot be loaded or an unknown name
    // answers E_FAIL and leaves the field unset.
    const Case cases[] = {
        {L"crhover", L"", E_FAIL, E_FAIL, [](const CDuiText& t) { return !t.GetHoverColorSet(); }},
        {L"crhover", L"FF0000", S_FALSE, S_OK,
         [&](const CDuiText& t) { return t.GetHoverColorSet() && argb(t.GetHoverColor()) == 0xFFFF0000; }},
        {L"crshadow", L"", E_FAIL, E_FAIL, [](const CDuiText& t) { return !t.GetShadowColorSet(); }},
        {L"crshadow", L"00FF00", S_FALSE, S_OK,
         [&](const CDuiText& t) { return t.GetShadowColorSet() && argb(t.GetShadowColor()) == 0xFF00FF00; }},
        {L"crback", L"", E_FAIL, E_FAIL, [](const CDuiText& t) { return !t.GetBackColorSet(); }},
        {L"crback", L"128,0,0,255", S_FALSE, S_OK,
         [&](const CDuiText& t) { return t.GetBackColorSet() && argb(t.GetBackColor()) == 0x800000FF; }},
        {L"crtext", L"112233", S_FALSE, S_FALSE, [&](const CDuiText& t) { return argb(t.GetTextColor()) == 0xFF112233; }},
        {L"crmark", L"00CD00", S_FALSE, S_FALSE, [&](const CDuiText& t) { return argb(t.GetMarkColor()) == 0xFF00CD00; }},
        {L"mask", L"[APP_NAME] 2", S_FALSE, S_FALSE, [](const CDuiText& t) { return t.GetMarkText() == L"Vexanor 2"; }},
        {L"scroll-width", L"20", S_FALSE, S_FALSE, [](const CDuiText& t) { return t.GetScrollWidth() == 20; }},
        {L"bk-transparent", L"40", S_FALSE, S_FALSE, [](const CDuiText& t) { return t.GetBackTransparency() == 40; }},
        {L"img-scroll", L"", E_FAIL, E_FAIL, [](const CDuiText& t) { return !t.GetScrollImageSet(); }},
        {L"img-scroll", L"skin:NO_SUCH_IMAGE", E_FAIL, E_FAIL, [](const CDuiText& t) { return !t.GetScrollImageSet(); }},
        {L"img-scroll", s_pSkin->Path(L"skins\\junk.png"), E_FAIL, E_FAIL,
         [](const CDuiText& t) { return !t.GetScrollImageSet() && t.GetScrollBar()->GetImage() == nullptr; }},
        {L"img-scroll", s_strBar, S_FALSE, S_OK,
         [](const CDuiText& t) { return t.GetScrollImageSet() && t.GetScrollBar()->GetImage() != nullptr; }},
        {L"img-scroll", L"skin:IMG_ICON", S_FALSE, S_OK, [](const CDuiText& t) { return t.GetScrollImageSet(); }},
        {L"no-such-attribute", L"1", E_FAIL, E_FAIL, [](const CDuiText&) { return true; }},
    };
    for (const Case& c : cases) {
        for (BOOL bLoading : {TRUE, FALSE}) {
            // A new control for each of the two modes, so that a value set in one cannot make the
            // check pass in the other.
            CDuiText* pText = host.Add<CDuiText>();
            EXPECT_EQ(bLoading ? c.hrLoading : c.hrLater, pText->SetAttribute(c.pszName, c.strValue, bLoading))
                << c.pszName << "=" << c.strValue.GetString() << " loading " << bLoading;
            EXPECT_TRUE(c.check(*pText)) << c.pszName << "=" << c.strValue.GetString();
        }
    }
}

// Replacing the image is not all or nothing: when the new one fails to load, the old one is gone
// as well, both from the text's own flag and from the bar. A caller who wants to keep the old
// image has to set it again.
TEST_F(DuiTextTest, AFailedScrollImageDropsTheOneBefore)
{
    CDuiText* pText = AddText(L"<c img-scroll='" + s_strBar + L"' pos='0,0,100,40'/>");
    ASSERT_TRUE(pText->GetScrollImageSet());
    EXPECT_EQ(CRect(92, 0, 100, 40), pText->GetScrollBar()->GetRect());  // the default width, 8

    EXPECT_EQ(E_FAIL, pText->SetScrollImage(s_pSkin->Path(L"skins\\junk.png")));
    EXPECT_FALSE(pText->GetScrollImageSet());
    EXPECT_EQ(nullptr, pText->GetScrollBar()->GetImage());
}

// ---- Wrapping and scrolling --------------------------------------------------------------------

TEST_F(DuiTextTest, ATitleWrapsAtTheControlWidth)
{
    CDuiText* pNarrow = AddText(CString(L"<c title='") + kLongTitle + L"' pos='0,0,150,300'/>");
    CDuiText* pWide = AddText(CString(L"<c title='") + kLongTitle + L"' pos='0,0,1600,300'/>");
    Surface narrow(150, 300), wide(1600, 300);
    narrow.Paint(*pNarrow);
    wide.Paint(*pWide);

    // A lower bound, since the exact number of lines depends on the font. The wide control giving
    // exactly one band shows that a band stands for a line and not for a gap inside the letters.
    EXPECT_GE(CountBands(narrow.Rows(CRect(0, 0, 150, 300), IsInk)), 4);
    EXPECT_EQ(1, CountBands(wide.Rows(CRect(0, 0, 1600, 300), IsInk)));
    EXPECT_EQ(0, narrow.Count(CRect(0, 0, 150, 300), IsRed));  // no icon without an image
}

// A title that fits reports the control's own height, 40, as content height and not the smaller
// height of its text. Content and control being equal is what hides the bar, and OnScroll answers
// FALSE so that the wheel can go to somebody else.
TEST_F(DuiTextTest, AShortTitleNeedsNoBarAndLeavesTheWheelAlone)
{
    CDuiText* pText = AddText(L"<c title='Short' img-scroll='" + s_strBar + L"' pos='0,0,200,40'/>");
    Surface surface(200, 40);
    surface.Paint(*pText);

    EXPECT_EQ(40, pText->GetContentHeight());
    EXPECT_EQ(40, pText->GetLastContentHeight());
    EXPECT_FALSE(pText->GetScrollBar()->GetVisible());
    EXPECT_EQ(0, pText->GetScrollOffset());
    EXPECT_FALSE(pText->OnScroll(TRUE, 1, CPoint(50, 20)));
    // The ten columns checked include the eight, 192 to 199, that a bar of the default width would
    // take.
    EXPECT_EQ(0, surface.Count(CRect(190, 0, 200, 40), IsBlue));  // no bar drawn
}

TEST_F(DuiTextTest, ALongTitleShowsTheBarWithItsHeightAsRangeAndScrollsByWheelAndBar)
{
    CDuiText* pText = AddText(CString(L"<c title='") + kLongTitle + L"' img-scroll='" + s_strBar +
                              L"' scroll-width='10' pos='0,0,200,40'/>");
    CDuiScrollVertical* pBar = pText->GetScrollBar();
    Surface surface(200, 40);
    surface.Paint(*pText);

    // GetLastContentHeight is the height kept from the last paint, so it is read after painting.
    const int nContent = pText->GetLastContentHeight();
    EXPECT_GT(nContent, 60);
    EXPECT_TRUE(pBar->GetVisible());
    // The range is the whole content height, not the part that is out of sight. The end of the
    // range therefore stands for an offset of content less control height, as the check on the
    // offset further down shows.
    EXPECT_EQ(nContent, pBar->GetScrollMaxRange());
    EXPECT_EQ(CRect(190, 0, 200, 40), pBar->GetRect());
    surface.Paint(*pText);  // the bar became visible during the first paint
    EXPECT_GT(surface.Count(CRect(190, 0, 200, 40), IsBlue), 0);

    // The wheel moves the bar one row and asks for a rebuilt image.
    host.updates.clear();
    EXPECT_TRUE(pText->OnScroll(TRUE, 1, CPoint(50, 20)));
    // A wheel step is 100 units, held at the end of the range: a content of 80 would stop at 80.
    // Because of that, one step back up is enough to reach 0 again.
    EXPECT_EQ(std::min(100, nContent), pBar->GetScrollPos());
    // Looks through all updates and not just the last, because moving the bar may record updates
    // of other controls too. The one that counts is for the text itself and asks for a rebuild.
    const bool bRebuilt = std::any_of(host.updates.begin(), host.updates.end(),
                                      [&](const HostWindow::Update& u) { return u.pControl == pText && u.bRebuild; });
    EXPECT_TRUE(bRebuilt);
    EXPECT_TRUE(pText->OnScroll(TRUE, 0, CPoint(50, 20)));
    EXPECT_EQ(0, pBar->GetScrollPos());
    EXPECT_TRUE(pText->OnScroll(TRUE, 0, CPoint(50, 20)));  // at the top: taken, nothing moves
    EXPECT_EQ(0, pBar->GetScrollPos());

    // A moved bar reports its value; the text rebuilds for it.
    host.updates.clear();
    pBar->SetScrollPos(nContent);
    // The test hands the bar's message to the text itself, with the new position as its value, so
    // the reaction is checked without a message loop.
    pText->OnChildMessage(CDuiText::SCROLL_BAR_ID, DUIMSG_VALUECHANGE, nContent, 0);
    // Has to stop the test when it fails, as back() on an empty list is undefined.
    ASSERT_FALSE(host.updates.empty());
    EXPECT_TRUE(host.updates.back().bRebuild);
    surface.Paint(*pText);
    EXPECT_EQ(nContent - 40, pText->GetScrollOffset());

    // A shorter title later: the old position must not read past the new content.
    pText->SetTitle(L"Short");
    surface.Paint(*pText);
    EXPECT_EQ(0, pText->GetScrollOffset());
    EXPECT_FALSE(pBar->GetVisible());
}

// Measuring and drawing wrap at the same width (the icon and the bar's own width left out), so
// the rows the bar reaches hold every line: scrolled to the top and to the end, the control shows
// exactly the rows of the same title laid out in a control as high as its content, and nothing of
// the title is drawn below that height.
TEST_F(DuiTextTest, ScrollingReachesEveryLineWhateverTheIconBarWidthAndAlignment)
{
    const CString strAttributes = CString(L"title='") + kLongTitle + L"' image='" + s_strIcon +
                                  L"' img-scroll='" + s_strBar + L"' scroll-width='20' ";
    const int nWidth = 200, nHeight = 40;
    // Just left and right are used. The text starts after the 16 pixel icon and a gap of 5, at 21,
    // and ends where the 20 pixel bar begins, at 180. The icon and the bar are left out because
    // they do not move with the text.
    const CRect rcTextColumns(16 + 5, 0, nWidth - 20, 0);
    // The vertical alignment must have no effect once the content is taller than the control; an
    // offset added for "middle" or "bottom" would push the first or last lines out of reach.
    for (const wchar_t* pszVAlign : {L"top", L"middle", L"bottom"}) {
        SCOPED_TRACE(pszVAlign);
        const CString strAlign = CString(L"valign='") + pszVAlign + L"' ";
        CDuiText* pText = AddText(L"<c " + strAttributes + strAlign + L"pos='0,0,200,40'/>");
        Surface view(nWidth, nHeight);
        view.Paint(*pText);
        const int nContent = pText->GetLastContentHeight();
        // Without anything to scroll, the comparisons below would hold for the wrong reason.
        ASSERT_GT(nContent, nHeight);

        // Nothing is drawn below the measured height.
        CDuiText* pTall = AddText(L"<c " + strAttributes + L"valign='top' pos='0,0,200,600'/>");
        Surface tall(nWidth, 600);
        tall.Paint(*pTall);
        const std::vector<int> tallRows = tall.Rows(CRect(rcTextColumns.left, 0, rcTextColumns.right, 600), IsInk);
        ASSERT_FALSE(tallRows.empty());
        // Rows count from 0, so a content height of 96 allows ink in rows 0 to 95. Top alignment
        // in the tall control makes its row numbers comparable with the measured height.
        EXPECT_LT(tallRows.back(), nContent);

        // The control as high as its content is what the scrolling one shows, row for row.
        CDuiText* pWhole = AddText(L"<c " + strAttributes + strAlign + L"pos='0,0,200," +
                                   std::to_wstring(nContent).c_str() + L"'/>");
        Surface whole(nWidth, nContent);
        whole.Paint(*pWhole);
        // Compares what the view shows with the rows of the whole title starting at the offset,
        // and counts the differences so that a mismatch gives one failure instead of thousands. At
        // the largest offset the last row read is nContent - 1, still inside the whole surface.
        auto expectRowsOf = [&](int nOffset) {
            int nDifferent = 0;
            for (int y = 0; y < nHeight; ++y)
                for (int x = rcTextColumns.left; x < rcTextColumns.right; ++x)
                    if (view.Pixel(x, y) != whole.Pixel(x, nOffset + y)) ++nDifferent;
            EXPECT_EQ(0, nDifferent) << "offset " << nOffset;
        };
        expectRowsOf(0);
        // No message is sent here: the next paint takes the offset from the bar's position by
        // itself.
        pText->GetScrollBar()->SetScrollPos(pText->GetScrollBar()->GetScrollMaxRange());
        view.Fill(CRect(0, 0, nWidth, nHeight), RGB(255, 255, 255));  // the parent's background again
        view.Paint(*pText);
        ASSERT_EQ(nContent - nHeight, pText->GetScrollOffset());
        expectRowsOf(nContent - nHeight);
        // Two blank areas would also be equal, so the end of the title must show some ink.
        EXPECT_FALSE(view.Rows(CRect(rcTextColumns.left, 0, rcTextColumns.right, nHeight), IsInk).empty());
    }
}

// The measured height is kept between paints: every input of the layout, changed after a paint
// and by whatever route (some ask for no repaint), must give the height a control made with the
// new value measures.
TEST_F(DuiTextTest, TheContentHeightFollowsEveryChangeOfTheLayout)
{
    const CString strBase = CString(L"title='") + kLongTitle + L"' ";
    // Each case reaches one layout twice: by changing a control that has already been painted, and
    // by creating a control with strFinal. A height kept by mistake shows as a difference between
    // the two.
    struct Case {
        const char* pszWhat;
        std::function<void(CDuiText&)> change;
        CString strFinal;  // attributes of a control made with the changed value
    };
    // The bar's width counts just when there is an image: the "scroll image" case goes from 200 to
    // 140 usable pixels, while the other cases agree with controls that have no scroll-width at
    // all. A mark that is found changes the layout too, though no size was touched.
    const Case cases[] = {
        {"narrower", [](CDuiText& t) { t.SetRect(CRect(0, 0, 120, 40)); }, strBase + L"pos='0,0,120,40'"},
        {"bigger font", [](CDuiText& t) { t.SetAttribute(L"fontwidth", L"20", FALSE); },
         strBase + L"fontwidth='20' pos='0,0,200,40'"},
        {"shorter title", [](CDuiText& t) { t.SetTitleText(L"Short"); }, L"title='Short' pos='0,0,200,40'"},
        {"scroll image", [](CDuiText& t) { t.SetScrollImage(s_strBar); },
         strBase + L"scroll-width='60' img-scroll='" + s_strBar + L"' pos='0,0,200,40'"},
        {"icon", [](CDuiText& t) { t.SetAttribute(L"image", s_strIcon, FALSE); },
         strBase + L"image='" + s_strIcon + L"' pos='0,0,200,40'"},
        {"mark found", [](CDuiText& t) { t.SetMarkText(L"quick"); }, strBase + L"mask='quick' pos='0,0,200,40'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        // The wide bar of 60 is there for the "scroll image" case, where a narrower one might
        // leave the number of lines, and so the height, as it was.
        CDuiText* pText = AddText(L"<c " + strBase + L"scroll-width='60' pos='0,0,200,40'/>");
        Surface surface(200, 40);
        surface.Paint(*pText);
        const int nBefore = pText->GetLastContentHeight();
        c.change(*pText);
        CDuiText* pFresh = AddText(L"<c " + c.strFinal + L"/>");
        // GetContentHeight measures on request, so the new control needs no paint.
        const int nExpected = pFresh->GetContentHeight();
        ASSERT_NE(nBefore, nExpected);  // the change matters to the layout
        surface.Paint(*pText);
        EXPECT_EQ(nExpected, pText->GetLastContentHeight());
        // Visibility depends on the height alone, with or without an image for the bar. Comparing
        // with FALSE turns the BOOL into a bool, so that both sides have the same type.
        EXPECT_EQ(nExpected > 40, pText->GetScrollBar()->GetVisible() != FALSE);
    }
}

// The bar is an ordinary child, so clearing the children takes it away from the text. Painting,
// the wheel, setting the image and moving the control all use the bar and must cope with null; the
// title is still measured and drawn, but from offset 0.
TEST_F(DuiTextTest, ABarTakenOutOfTheChildListIsNoLongerUsed)
{
    CDuiText* pText = AddText(CString(L"<c title='") + kLongTitle + L"' img-scroll='" + s_strBar +
                              L"' pos='0,0,200,40'/>");
    pText->RemoveAllControls();
    EXPECT_EQ(nullptr, pText->GetScrollBar());
    Surface surface(200, 40);
    surface.Paint(*pText);
    EXPECT_GT(pText->GetLastContentHeight(), 40);
    EXPECT_EQ(0, pText->GetScrollOffset());
    EXPECT_FALSE(pText->OnScroll(TRUE, 1, CPoint(50, 20)));
    // The image itself is good; the call fails because there is no bar to take it.
    EXPECT_EQ(E_FAIL, pText->SetScrollImage(s_strBar));
    pText->SetRect(CRect(0, 0, 180, 40));
    EXPECT_GT(surface.Count(CRect(0, 0, 200, 40), IsInk), 0);
}

TEST_F(DuiTextTest, TheIconIsDrawnUnscaledAtTheLeftAndTheTextAfterIt)
{
    CDuiText* pText = AddText(L"<c title='Label' image='" + s_strIcon + L"' pos='10,10,210,50'/>");
    Surface surface(220, 60);
    surface.Paint(*pText);

    // Exactly 256 red pixels means that the icon was neither scaled nor cut off nor covered by the
    // text.
    EXPECT_EQ(16 * 16, surface.Count(CRect(10, 10, 210, 50), IsRed));
    EXPECT_TRUE(IsRed(surface.Pixel(10, 10 + 12)));  // y = (40 - 16) / 2
    // The corner opposite the one above: the last column is 10 + 15 and the last row 10 + 12 + 15.
    EXPECT_TRUE(IsRed(surface.Pixel(25, 10 + 27)));
    // Gathers the columns that hold ink, counted from the control's left edge at 10 and not from
    // the surface's.
    const std::vector<int> inkColumns = [&] {
        std::vector<int> columns;
        for (int x = 10; x < 210; ++x)
            if (surface.Count(CRect(x, 10, x + 1, 50), IsInk) > 0) columns.push_back(x - 10);
        return columns;
    }();
    ASSERT_FALSE(inkColumns.empty());
    EXPECT_GE(inkColumns.front(), 16 + 5);
}

// ---- Marks, shadows, hover, background ---------------------------------------------------------

TEST_F(DuiTextTest, TheMarkIsTheFirstOccurrenceFromItsStartInItsOwnColour)
{
    struct Case {
        const char* pszWhat;
        const wchar_t* pszMark;
        int nStart;
        int nExpectedOccurrence;  // 0 none, 1 the first "12", 2 the second
    };
    // In "ab12cd12ef" the mark stands at 2 and at 6, and the length is 10. A start of 3 passes
    // over the first and finds the one at 6; a start of 7 is past both. A negative start is not
    // taken as 0 but gives no mark at all.
    const Case cases[] = {
        {"from 0: the first", L"12", 0, 1},
        {"from inside the first: the second", L"12", 3, 2},
        {"from the second itself", L"12", 6, 2},
        {"only before the start", L"12", 7, 0},
        {"start at the end of the title", L"12", 10, 0},
        {"start past the end", L"12", 11, 0},
        {"negative start", L"12", -1, 0},
        {"empty mark", L"", 0, 0},
        {"not in the title", L"99", 0, 0},
    };
    const Gdiplus::Color green(0xFF00CD00);
    // Kept from the first case for the later ones, so a case that expects the first occurrence
    // must stay ahead of those that expect the second.
    int nFirstLeft = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        CDuiText* pText = AddText(L"<c fontwidth='22' pos='0,0,300,40'/>");
        pText->SetTitle(L"ab12cd12ef");
        pText->SetMarkText(c.pszMark, green, c.nStart);
        Surface surface(300, 40);
        surface.Paint(*pText);
        // Searches from the left and stops at the first column with green in it; -1 means that no
        // mark was drawn.
        int nLeft = -1;
        for (int x = 0; x < 300 && nLeft < 0; ++x)
            if (surface.Count(CRect(x, 0, x + 1, 40), IsGreen) > 0) nLeft = x;
        if (c.nExpectedOccurrence == 0) {
            EXPECT_EQ(-1, nLeft);
            EXPECT_GT(surface.Count(CRect(0, 0, 300, 40), IsInk), 0);  // the plain path drew it
        } else if (c.nExpectedOccurrence == 1) {
            ASSERT_GE(nLeft, 0);
            nFirstLeft = nLeft;
        } else {
            ASSERT_GE(nLeft, 0);
            EXPECT_GT(nLeft, nFirstLeft + 30);  // past "12cd"
        }
    }
}

// The first call is a real change and gives one update. The four after it, with colour and start
// given or left out, and through either setter, change nothing. A new title and then a new start
// add one each, which makes three.
TEST_F(DuiTextTest, SettingTheSameMarkAgainAsksForNoRepaint)
{
    CDuiText* pText = AddText(L"<c title='ab12' pos='0,0,100,30'/>");
    const Gdiplus::Color green(0xFF00CD00);
    host.updates.clear();
    pText->SetMarkText(L"12", green, 0);
    pText->SetMarkText(L"12", green, 0);
    pText->SetMarkText(L"12");
    pText->SetTitleMarkText(L"ab12", L"12");
    pText->SetTitleMarkText(L"ab12", L"12", green, 0);
    ASSERT_EQ(1u, host.updates.size());
    EXPECT_TRUE(host.updates[0].bRebuild);
    pText->SetTitleMarkText(L"ab123", L"12");
    pText->SetMarkText(L"12", green, 1);
    EXPECT_EQ(3u, host.updates.size());
    EXPECT_EQ(L"ab123", pText->GetTitle());
    EXPECT_EQ(1, pText->GetMarkStart());
}

// A mark splits the title into runs that are drawn apart, so both ways of drawing are tried with
// and without a shadow. The mark is black here, which keeps red for the shadow alone.
TEST_F(DuiTextTest, AShadowIsDrawnOnePixelRightAndDownOfEveryRun)
{
    struct Case {
        const char* pszWhat;
        const wchar_t* pszShadow;
        const wchar_t* pszMark;
        bool bRedExpected;
    };
    const Case cases[] = {
        {"plain with shadow", L"crshadow='FF0000' ", L"", true},
        {"marked with shadow", L"crshadow='FF0000' ", L"cd", true},
        {"plain without", L"", L"", false},
        {"marked without", L"", L"cd", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        CDuiText* pText = AddText(CString(L"<c title='abcdef' fontwidth='22' ") + c.pszShadow + L"pos='0,0,200,40'/>");
        pText->SetMarkText(c.pszMark, Gdiplus::Color(0xFF000000), 0);
        Surface surface(200, 40);
        surface.Paint(*pText);
        // Both sides are a bool: more than 20 red pixels count as a shadow, fewer as none.
        EXPECT_EQ(c.bRedExpected, surface.Count(CRect(0, 0, 200, 40), IsRed) > 20);
        EXPECT_GT(surface.Count(CRect(0, 0, 200, 40), IsInk), 20);
    }
}

TEST_F(DuiTextTest, HoverFollowsTheMouseAndAPressHoldsItUntilTheRelease)
{
    CDuiText* pText = AddText(L"<c title='Hover' fontwidth='22' crtext='000000' crhover='0000FF' pos='0,0,200,40'/>");
    const CPoint in(20, 20), out(300, 20);
    // The answer tells whether the state changed, and the state is 0 for normal, 1 for hover and 2
    // for pressed.
    struct Step {
        const char* pszWhat;
        std::function<BOOL()> act;
        BOOL bAnswer;
        int nState;
    };
    // The order matters, as each step starts from the state the one before it left. While pressed,
    // leaving the control changes nothing; the release then decides by its own position, giving 0
    // outside and 1 inside.
    const Step steps[] = {
        {"move in", [&] { return pText->OnMouseMove(0, in); }, TRUE, 1},
        {"move in again", [&] { return pText->OnMouseMove(0, in); }, FALSE, 1},
        {"move out", [&] { return pText->OnMouseMove(0, out); }, TRUE, 0},
        {"press outside", [&] { return pText->OnLButtonDown(0, out); }, FALSE, 0},
        {"press inside", [&] { return pText->OnLButtonDown(0, in); }, TRUE, 2},
        {"drag outside", [&] { return pText->OnMouseMove(0, out); }, FALSE, 2},
        {"release outside", [&] { return pText->OnLButtonUp(0, out); }, TRUE, 0},
        {"press inside again", [&] { return pText->OnLButtonDown(0, in); }, TRUE, 2},
        {"release inside", [&] { return pText->OnLButtonUp(0, in); }, TRUE, 1},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(step.bAnswer, step.act()) << step.pszWhat;
        EXPECT_EQ(step.nState, pText->GetHoverState()) << step.pszWhat;
    }

    // Over it, the title shows in the hover colour; a disabled label keeps its state.
    Surface surface(200, 40);
    surface.Paint(*pText);
    EXPECT_GT(surface.Count(CRect(0, 0, 200, 40), IsBlue), 20);
    pText->OnMouseMove(0, out);
    // The label has no background of its own, so blue left from the paint before would still be
    // there and be counted.
    surface.Fill(CRect(0, 0, 200, 40), RGB(255, 255, 255));
    surface.Paint(*pText);
    EXPECT_EQ(0, surface.Count(CRect(0, 0, 200, 40), IsBlue));
    pText->SetDisable(TRUE);
    EXPECT_FALSE(pText->OnMouseMove(0, in));
    EXPECT_FALSE(pText->OnLButtonDown(0, in));
    EXPECT_EQ(0, pText->GetHoverState());
}

// The hover look is kept beside the normal one; an image built before there was a hover colour
// has none and must be rebuilt for it, while a mark (drawn without hover colour) shows neither.
TEST_F(DuiTextTest, AHoverColourSetAfterAPaintShowsOnTheNextHover)
{
    CDuiText* pText = AddText(L"<c title='Hover' fontwidth='22' crtext='000000' pos='0,0,200,40'/>");
    const CPoint in(20, 20), out(300, 20);
    Surface surface(200, 40);
    // Clears the updates before the move, so what is in the list afterwards belongs to the last
    // call alone.
    auto blueAfter = [&](const CPoint& point) {
        host.updates.clear();
        pText->OnMouseMove(0, point);
        surface.Fill(CRect(0, 0, 200, 40), RGB(255, 255, 255));
        surface.Paint(*pText);
        return surface.Count(CRect(0, 0, 200, 40), IsBlue);
    };
    // This paint has to come before the colour is set: it builds the image that has no hover look
    // yet.
    surface.Paint(*pText);
    pText->SetAttribute(L"crhover", L"0000FF", FALSE);
    EXPECT_GT(blueAfter(in), 20);
    EXPECT_EQ(0, blueAfter(out));
    // The second hover is the one to examine, since the first had to build the hover look.
    EXPECT_GT(blueAfter(in), 20);
    ASSERT_EQ(1u, host.updates.size());
    EXPECT_FALSE(host.updates[0].bRebuild);  // drawn from the image already built

    pText->SetMarkText(L"ov");
    EXPECT_EQ(0, blueAfter(out));
    EXPECT_EQ(0, blueAfter(in));
}

TEST_F(DuiTextTest, TheBackgroundIsTheColourOrTheParentBlendedOverWhite)
{
    struct Case {
        const wchar_t* pszAttributes;
        COLORREF crExpected;
    };
    const COLORREF crParent = RGB(200, 100, 40);
    // The transparency is the percentage of white: at 50, a parent of 200, 100, 40 becomes (200 +
    // 255) / 2, (100 + 255) / 2 and (40 + 255) / 2, rounded to 228, 178 and 148. The back colour's
    // alpha of 128 is about half in the same way.
    const Case cases[] = {
        {L"", crParent},
        {L"bk-transparent='0'", crParent},
        {L"bk-transparent='100'", RGB(255, 255, 255)},
        {L"bk-transparent='50'", RGB(228, 178, 148)},
        {L"crback='0000FF'", RGB(0, 0, 255)},
        {L"crback='128,0,0,255'", RGB(100, 50, 147)},  // half of the parent and half blue
    };
    for (const Case& c : cases) {
        CDuiText* pText = AddText(CString(L"<c title='x' ") + c.pszAttributes + L" pos='10,10,110,50'/>");
        Surface surface(120, 60, crParent);
        surface.Paint(*pText);
        // The pixel is near the lower right corner, away from the short title. The tolerance of 4
        // takes up the rounding of the blend.
        EXPECT_TRUE(VxTest::ColorNear(c.crExpected, surface.Pixel(100, 45), 4))
            << c.pszAttributes << ": " << std::hex << surface.Pixel(100, 45);
        EXPECT_EQ(crParent, surface.Pixel(5, 5));  // outside untouched
    }
}

// From the third rebuild with the same inputs a title is put down from its ink: over every
// background the pixels must be those of a text drawing itself for the first time.
TEST_F(DuiTextTest, ATitleRebuiltOverOtherBackgroundsGivesThePixelsOfDrawingItAfresh)
{
    // bInked is the answer expected from IsTitleInked after all rebuilds. Titles without a text
    // colour or with a shadow must stay with normal drawing.
    struct Case {
        const wchar_t* pszXml;
        bool bInked;  // an opaque colour without shadow is put down from ink
        bool bHover;
    };
    const Case cases[] = {
        {L"<c title='软件 12 Wg' crtext='202020' pos='4,4,100,28'/>", true, false},
        {L"<c title='Hover ok' crtext='C03030' crhover='3050E0' pos='4,4,100,28'/>", true, true},
        {L"<c title='Hover ok' crtext='C03030' crhover='3050E0' pos='4,4,100,28'/>", true, false},
        {L"<c title='centred on two lines of text' fontwidth='15' align='center' valign='middle' crtext='0060FF' "
         L"pos='4,4,100,56'/>", true, false},
        {L"<c title='icon' crtext='000000' pos='4,4,100,28' image='ICON'/>", true, false},
        {L"<c title='default colour' pos='4,4,100,28'/>", false, false},
        {L"<c title='shadow' crtext='FFFFFF' crshadow='000000' pos='4,4,100,28'/>", false, false},
    };
    // There must be at least three, because ink is used from the third rebuild on. With five, the
    // first two compare normal drawing and the other three the ink.
    const COLORREF backgrounds[] = {RGB(255, 255, 255), RGB(0, 0, 0), RGB(30, 140, 220), RGB(240, 241, 234),
                                    RGB(128, 128, 128)};
    // Adds a pattern of dots that moves with nCase, so code that assumed one flat colour behind
    // the text would be found out. Red reaches 109 * 2 = 218 and green 58 * 4 = 232; x * y goes
    // far past 255 and is therefore wrapped.
    auto paintBackground = [](Surface& surface, COLORREF cr, int nCase) {
        surface.Clear(cr);
        for (int y = 0; y < 60; y += 2) {
            for (int x = (y / 2 + nCase) % 3; x < 110; x += 3) surface.DC().SetPixel(x, y, RGB(x * 2, y * 4, (x * y) % 256));
        }
    };
    for (const Case& c : cases) {
        CString strXml = c.pszXml;
        strXml.Replace(L"ICON", s_strIcon);
        CDuiText* pRebuilt = AddText(strXml);
        int nCase = 0;
        for (COLORREF crBackground : backgrounds) {
            Surface rebuilt(110, 60, 0, true);
            paintBackground(rebuilt, crBackground, nCase);
            if (c.bHover) pRebuilt->OnMouseMove(0, CPoint(20, 10));
            // Without this, the image built over the previous background would be used again and
            // nothing would be rebuilt.
            pRebuilt->SetCacheValid(FALSE);
            rebuilt.Paint(*pRebuilt);

            // Made anew for each background, so it is on its first build every time and does not
            // get to the ink.
            CDuiText* pFresh = AddText(strXml);
            Surface fresh(110, 60, 0, true);
            paintBackground(fresh, crBackground, nCase);
            if (c.bHover) pFresh->OnMouseMove(0, CPoint(20, 10));
            fresh.Paint(*pFresh);
            int nDiffering = 0;
            for (int y = 0; y < 60; ++y) {
                // No tolerance here: every pixel has to be identical, including the soft edges of
                // the letters.
                for (int x = 0; x < 110; ++x) nDiffering += rebuilt.Pixel(x, y) != fresh.Pixel(x, y) ? 1 : 0;
            }
            EXPECT_EQ(0, nDiffering) << strXml.GetString() << " over " << std::hex << crBackground;
            ++nCase;
        }
        EXPECT_EQ(c.bInked, pRebuilt->IsTitleInked() ? true : false) << strXml.GetString();
    }
}

// A paint that asked for another paint would go on without end. The first two are left out of the
// count because the bar becomes visible during the first, which may still cause an update.
TEST_F(DuiTextTest, RepaintingAnUnchangedTextAsksForNoFurtherRepaint)
{
    CDuiText* pText = AddText(CString(L"<c title='") + kLongTitle + L"' img-scroll='" + s_strBar +
                              L"' pos='0,0,200,40'/>");
    Surface surface(200, 40);
    surface.Paint(*pText);
    surface.Paint(*pText);
    host.updates.clear();
    surface.Paint(*pText);
    surface.Paint(*pText);
    EXPECT_TRUE(host.updates.empty());
}

TEST_F(DuiTextTest, ATitleLongerThanTheBoundIsMeasuredAndDrawnAsItsStartUpToTheBoundAndAnEllipsis)
{
    // Twice the bound of words, Chinese and line breaks: scrolled to its end, the control shows
    // what a control with the start alone and "…" shows there.
    CString strTitle;
    // The running number makes every piece different, so showing the wrong part of the title would
    // be seen. Each fiftieth piece ends in a line break, the others in a space.
    for (int i = 0; strTitle.GetLength() < 2 * CDuiText::kMaxShownTitle; ++i)
        strTitle.AppendFormat(i % 50 == 49 ? L"word%d 一个很好\n" : L"word%d 一个很好 ", i);
    const CString strXml = L"<c img-scroll='" + s_strBar + L"' scroll-width='10' pos='0,0,300,200'/>";
    CDuiText* pLong = AddText(strXml);
    CDuiText* pStart = AddText(strXml);
    pLong->SetTitleText(strTitle);
    // One character less than the bound leaves room for the ellipsis, so this title has exactly
    // kMaxShownTitle characters and is not shortened itself.
    pStart->SetTitleText(strTitle.Left(CDuiText::kMaxShownTitle - 1) + L"\x2026");
    std::vector<DWORD> shown[2];
    int nHeights[2] = {};
    for (CDuiText* pText : {pLong, pStart}) {
        Surface surface(300, 200);
        surface.Paint(*pText);
        const int nContent = pText->GetLastContentHeight();
        pText->GetScrollBar()->SetScrollPos(nContent);
        pText->OnChildMessage(CDuiText::SCROLL_BAR_ID, DUIMSG_VALUECHANGE, nContent, 0);
        surface.Paint(*pText);
        // The comparison serves as the index: 0 for the long title, 1 for the start alone.
        nHeights[pText == pStart] = nContent;
        shown[pText == pStart] = surface.Capture().Pixels();
    }
    EXPECT_EQ(nHeights[1], nHeights[0]);
    EXPECT_TRUE(shown[1] == shown[0]) << "the end of the title as shown";
}

TEST_F(DuiTextTest, WithoutABarALongTitleIsLaidOutOnlyAsFarAsItShowsAndLooksTheSame)
{
    // A text without a bar shows the lines its rectangle holds: laid out only that far, it shows
    // what the same title laid out whole (with a bar of no width) shows.
    CString strTitle;
    for (int i = 0; strTitle.GetLength() < 6000; ++i)
        strTitle.AppendFormat(i % 9 == 8 ? L"word%d 一个很好\n" : L"word%d 一个很好 ", i);
    // A bar with an image needs the full content height for its range, so this title is laid out
    // whole. With a width of 0 it takes no columns, and both texts wrap at 300 pixels.
    CDuiText* pWhole = AddText(L"<c img-scroll='" + s_strBar + L"' scroll-width='0' pos='0,0,300,100'/>");
    CDuiText* pShown = AddText(L"<c pos='0,0,300,100'/>");
    std::vector<DWORD> shown[2];
    long long llLaidOut[2] = {};
    for (CDuiText* pText : {pWhole, pShown}) {
        pText->SetTitleText(strTitle);
        Surface surface(300, 100);
        // The counter keeps running, so the paint's share is the difference. It is read after the
        // title is set, which leaves out anything the setter may do.
        const long long llBefore = DuiButtonFace::GetCharsLaidOut();
        surface.Paint(*pText);
        llLaidOut[pText == pShown] = DuiButtonFace::GetCharsLaidOut() - llBefore;
        shown[pText == pShown] = surface.Capture().Pixels();
    }
    EXPECT_TRUE(shown[1] == shown[0]) << "the lines shown";
    EXPECT_LT(llLaidOut[1], strTitle.GetLength()) << llLaidOut[0];
}

// Tags are compared with regard to case, so "Text" yields null and not a control. The caller owns
// what the factory returns, hence the unique_ptr.
TEST_F(DuiTextTest, FactoryMakesTextsByTagOnly)
{
    std::unique_ptr<CControlBase> pText(CDuiText::CreateControl(L"text", nullptr, &host));
    ASSERT_NE(nullptr, pText);
    EXPECT_TRUE(pText->IsClass(L"text"));
    EXPECT_FALSE(pText->IsClass(L"div"));
    EXPECT_STREQ(L"text", CDuiText::GetControlTag());
    EXPECT_EQ(nullptr, CDuiText::CreateControl(L"Text", nullptr, &host));

    CDuiText code(nullptr, &host, 77, CRect(0, 0, 50, 20), L"code", Gdiplus::Color(0xFF102030));
    EXPECT_EQ(77u, code.GetID());
    EXPECT_FALSE(code.GetResponse());
    EXPECT_EQ(0xFF102030, code.GetTextColor().GetValue());
    EXPECT_EQ(CDuiText::SCROLL_BAR_ID, code.GetScrollBar()->GetID());
    // The constructor's rectangle does not place the bar: it still lies at the right edge of an
    // empty one, from 0 - 8 to 0.
    EXPECT_EQ(CRect(-8, 0, 0, 0), code.GetScrollBar()->GetRect());
}

}  // namespace
