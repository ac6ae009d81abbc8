// Progress bar: values at 0, the maximum and beyond, the filled part by pixels from back and
// fore pictures or from a two-frame strip, the value text, and the running animation stepped
// by the dialog's animation ticks.
#include <gtest/gtest.h>

#include "ControlColours.h"
#include "DuiProgress.h"
#include "InputControlsTestKit.h"

using namespace InputControlsTest;

namespace {

// The skin and its pictures are made once for the suite, while the dialog and the surface are new
// for each test. A test adds bars from XML to the dialog, paints one of them on the surface and
// reads pixels back.
class ProgressTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_pSkin = new Skin;
        // A grey back picture and a red fore picture; the kit's hbar has a black frame 0 and
        // a red frame 1 when cut in two frames across.
        WriteStripPng(s_pSkin->Path(L"skins\\pback.png"), {Gdiplus::Color(128, 128, 128)}, 30, 10);
        WriteStripPng(s_pSkin->Path(L"skins\\pfore.png"), {Gdiplus::Color(255, 0, 0)}, 30, 10);
        WriteStripPng(s_pSkin->Path(L"skins\\pstrip.png"), {Gdiplus::Color(0, 0, 255), Gdiplus::Color(0, 255, 0)}, 20,
                      10);
    }
    static void TearDownTestSuite()
    {
        delete s_pSkin;
        s_pSkin = nullptr;
    }

    CDuiProgress* AddProgress(const CString& strXml)
    {
        auto* pProgress = AddTo<CDuiProgress>(dialog);
        LoadXml(*pProgress, strXml);
        return pProgress;
    }

    // The filled part's right end on row y: the last red pixel left of x = 200, or -1.
    int FillEnd(CDuiProgress& progress, int y, bool (*pFilled)(COLORREF) = IsRed)
    {
        // Wiping first matters when a test calls this more than once: coloured columns of an
        // earlier bar would otherwise be counted. The painted picture stays on the surface
        // afterwards, and callers read more pixels from it.
        surface.Clear();
        surface.Paint(progress);
        // Minus one keeps an empty bar apart from a fill of one pixel, which ends at column 0. The
        // scan doesn't stop at a gap, so the result is the last matching column and not the length
        // of an unbroken run.
        int nEnd = -1;
        for (int x = 0; x < 200; ++x)
            if (pFilled(surface.Pixel(x, y))) nEnd = x;
        return nEnd;
    }

    static inline Skin* s_pSkin = nullptr;
    FakeDialog dialog;
    Surface surface{200, 40};
};

TEST_F(ProgressTest, SetValueKeepsTheValueWithinZeroAndTheMaximum)
{
    struct Case {
        int nStart;
        int nSet;
        BOOL bDisabled;
        int nHeld;
    };
    // Too large a value is cut to the maximum, but a negative one is refused: -5 leaves the 50
    // that was there and doesn't become 0. A disabled bar refuses 30 in the same way.
    const Case cases[] = {
        {50, 30, FALSE, 30}, {50, 150, FALSE, 100}, {50, 100, FALSE, 100}, {50, 0, FALSE, 0},
        {50, -5, FALSE, 50}, {50, 30, TRUE, 50},
    };
    for (const Case& c : cases) {
        // No maximum is set, so the default of 100 applies. Starting at 50 makes a refused value
        // look different from one brought to either end.
        CDuiProgress progress(nullptr, &dialog, 5, CRect(0, 0, 100, 10), c.nStart);
        progress.SetDisable(c.bDisabled);
        EXPECT_EQ(c.nHeld, progress.SetValue(c.nSet)) << c.nSet;
        EXPECT_EQ(c.nHeld, progress.GetValue()) << c.nSet;
    }
    // The code constructor clamps a positive start and ignores a negative one.
    EXPECT_EQ(100, CDuiProgress(nullptr, &dialog, 5, CRect(0, 0, 100, 10), 500).GetValue());
    EXPECT_EQ(0, CDuiProgress(nullptr, &dialog, 5, CRect(0, 0, 100, 10), -3).GetValue());
}

TEST_F(ProgressTest, TheForePictureFillsTheValuesShareAndNeverMoreThanTheBar)
{
    struct Case {
        LPCWSTR lpszValue;  // the attribute is taken unchecked
        LPCWSTR lpszMax;
        int nFillEnd;  // last red column, -1 none
    };
    // The fill is width x value / maximum in whole pixels from the left: 100 x 1 / 3 gives 33
    // columns, 0 to 32, and 100 x 50 / 100 gives 50, ending at 49. The 150 is held to the full
    // width, and a maximum of 0 or a negative value gives no columns.
    const Case cases[] = {
        {L"0", L"100", -1}, {L"50", L"100", 49}, {L"100", L"100", 99}, {L"150", L"100", 99},
        {L"1", L"3", 32},   {L"5", L"0", -1},    {L"-5", L"100", -1},
    };
    for (const Case& c : cases) {
        CString strXml;
        strXml.Format(L"<c img-back='skins\\pback.png' img-fore='skins\\pfore.png' value='%s' max-value='%s' "
                      L"pos='0,10,100,20'/>",
                      c.lpszValue, c.lpszMax);
        CDuiProgress* pProgress = AddProgress(strXml);
        EXPECT_EQ(c.nFillEnd, FillEnd(*pProgress, 15)) << CString(c.lpszValue).GetString();
        // The back picture under the rest of the bar, to its last pixel; the surface beyond it
        // untouched.
        if (c.nFillEnd < 99) {
            EXPECT_TRUE(IsGrey(surface.Pixel(99, 15))) << std::hex << surface.Pixel(99, 15);
        }
        // The right edge is exclusive, so column 100 is the first one outside the bar; in the 150
        // row it shows that the excess isn't drawn. The point (50, 5) lies above the bar.
        EXPECT_TRUE(IsWhite(surface.Pixel(100, 15)));
        EXPECT_TRUE(IsWhite(surface.Pixel(50, 5)));
    }
}

TEST_F(ProgressTest, AStripImageIsUsedOnlyWithoutAForePicture)
{
    // Frame 0 (blue) is the bar, frame 1 (green) the filled part.
    CDuiProgress* pStrip = AddProgress(L"<c image='skins\\pstrip.png' value='25' pos='0,10,100,20'/>");
    // A quarter of 100 pixels is 25 columns, 0 to 24. Green is passed because that is the fill's
    // colour in this strip.
    EXPECT_EQ(24, FillEnd(*pStrip, 15, IsGreen));
    EXPECT_TRUE(IsBlue(surface.Pixel(60, 15)));

    // A back picture without a fore picture is not drawn: the strip is.
    CDuiProgress* pBackOnly =
        AddProgress(L"<c image='skins\\pstrip.png' img-back='skins\\pback.png' value='25' pos='0,10,100,20'/>");
    EXPECT_EQ(24, FillEnd(*pBackOnly, 15, IsGreen));
    EXPECT_EQ(0, surface.Count(CRect(0, 10, 100, 20), IsGrey));

    // With both pictures the strip is not drawn.
    CDuiProgress* pBoth = AddProgress(L"<c image='skins\\pstrip.png' img-back='skins\\pback.png' "
                                      L"img-fore='skins\\pfore.png' value='25' pos='0,10,100,20'/>");
    EXPECT_EQ(24, FillEnd(*pBoth, 15));
    EXPECT_EQ(0, surface.Count(CRect(0, 10, 100, 20), IsGreen) + surface.Count(CRect(0, 10, 100, 20), IsBlue));
}

TEST_F(ProgressTest, TheTextIsTitleValueAndAPerCentSignOnlyForAMaximumOf100)
{
    struct Case {
        LPCWSTR lpszMax;
        LPCWSTR lpszText;
    };
    // The number is the raw value and not a share of the maximum: 42 of 200 reads T42, not T21.
    const Case cases[] = {{L"100", L"T42%"}, {L"200", L"T42"}, {L"0", L"T42"}};
    for (const Case& c : cases) {
        CString strXml;
        strXml.Format(L"<c title='T' value='42' max-value='%s' show-text='true' crtext='FF0000' fontwidth='16' "
                      L"pos='0,0,200,40'/>",
                      c.lpszMax);
        CDuiProgress* pProgress = AddProgress(strXml);
        EXPECT_EQ(CString(c.lpszText), pProgress->GetText());
        surface.Clear();
        surface.Paint(*pProgress);
        // The text colour is the one source of red here, as the bar has no pictures. The threshold
        // is low because the exact pixel count depends on how the font is drawn.
        EXPECT_GT(surface.Count(CRect(0, 0, 200, 40), IsRed), 10) << CString(c.lpszMax).GetString();
    }

    // Shown only with "show-text".
    CDuiProgress* pSilent = AddProgress(L"<c title='T' value='42' crtext='FF0000' pos='0,0,200,40'/>");
    EXPECT_FALSE(pSilent->GetShowText());
    surface.Clear();
    surface.Paint(*pSilent);
    EXPECT_EQ(0, surface.Count(CRect(0, 0, 200, 40), IsRed));
}

TEST_F(ProgressTest, RunningBarStepsEveryTimerCountTicksAndWrapsAtTheMaximum)
{
    CDuiProgress* pProgress = AddProgress(L"<c run='true' timer-count='3' value='97' pos='0,0,100,10'/>");
    ASSERT_TRUE(pProgress->GetRun());
    EXPECT_TRUE(pProgress->GetAnimationRunning());

    // One entry for each tick. The value moves on ticks 3, 6, 9 and 12: from 97 to 98, to 99, to 0
    // in place of 100, then to 1.
    const int expected[] = {97, 97, 98, 98, 98, 99, 99, 99, 0, 0, 0, 1};
    for (int nExpected : expected) {
        const size_t nUpdates = dialog.updates.size();
        const BOOL bStepped = pProgress->DispatchTimerTick();
        EXPECT_EQ(nExpected, pProgress->GetValue());
        // A tick that steps the value returns TRUE and asks the dialog for an update; the other
        // ticks do neither. The count taken before the tick separates its update from earlier
        // ones.
        EXPECT_EQ(bStepped != FALSE, dialog.updates.size() > nUpdates);
        if (bStepped) {
            EXPECT_TRUE(dialog.updates.back().bRebuild);
        }
    }

    // Hidden or stopped, the ticks change nothing.
    pProgress->SetVisible(FALSE);
    // Six ticks are two full periods of 3, so a bar that still ran would step here wherever its
    // tick counter stood.
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(pProgress->DispatchTimerTick());
    EXPECT_EQ(1, pProgress->GetValue());
    pProgress->SetVisible(TRUE);
    // SetRun returns the running state now in force, FALSE here, and not a success flag. The bar
    // is made visible again first so that the next loop tests the stop alone.
    EXPECT_FALSE(pProgress->SetRun(FALSE));
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(pProgress->DispatchTimerTick());
    EXPECT_EQ(1, pProgress->GetValue());
}

TEST_F(ProgressTest, AMaximumOfZeroOrAZeroWidthDrawsNoFill)
{
    // With a timer count of 1 each tick is due for a step, so the value staying at 0 comes from
    // the maximum and not from waiting.
    CDuiProgress* pNoRange = AddProgress(L"<c img-fore='skins\\pfore.png' run='true' timer-count='1' max-value='0' "
                                         L"pos='0,10,100,20'/>");
    for (int i = 0; i < 3; ++i) {
        pNoRange->DispatchTimerTick();
        EXPECT_EQ(0, pNoRange->GetValue());
    }
    EXPECT_EQ(-1, FillEnd(*pNoRange, 15));

    CDuiProgress* pFlat = AddProgress(L"<c img-fore='skins\\pfore.png' value='50' pos='20,10,20,20'/>");
    EXPECT_EQ(-1, FillEnd(*pFlat, 15));
}

TEST_F(ProgressTest, SetRunTakesAValueOnlyInRangeAndNothingWhileDisabled)
{
    CDuiProgress progress(nullptr, &dialog, 5, CRect(0, 0, 100, 10), 10);
    EXPECT_TRUE(progress.SetRun(TRUE, 40));
    EXPECT_EQ(40, progress.GetValue());
    // A value past the maximum is dropped, where SetValue would cut it to 100; the run flag is
    // still taken.
    EXPECT_TRUE(progress.SetRun(TRUE, 101));
    EXPECT_EQ(40, progress.GetValue());
    EXPECT_TRUE(progress.SetRun(TRUE));
    EXPECT_EQ(40, progress.GetValue());

    progress.SetDisable(TRUE);
    // The TRUE returned is the state kept from before: a disabled bar takes neither the stop nor
    // the 5.
    EXPECT_TRUE(progress.SetRun(FALSE, 5));
    EXPECT_TRUE(progress.GetRun());
    EXPECT_EQ(40, progress.GetValue());
}

TEST_F(ProgressTest, AttributesFollowTheirRules)
{
    struct Case {
        LPCWSTR lpszName;
        LPCWSTR lpszValue;
        HRESULT hr;
        std::function<bool(const CDuiProgress&)> check;
    };
    // Run needs lower-case true, so 1 leaves the bar stopped, while show-text takes true or a
    // number such as 2. Numbers are read up to the first other character, 7x giving 7. The
    // colour's parts 10, 20 and 30 are 0x0A, 0x14 and 0x1E, with a full alpha in front.
    const Case cases[] = {
        {L"run", L"true", S_FALSE, [](const CDuiProgress& p) { return p.GetRun() == TRUE; }},
        {L"run", L"TRUE", S_FALSE, [](const CDuiProgress& p) { return p.GetRun() == FALSE; }},
        {L"run", L"1", S_FALSE, [](const CDuiProgress& p) { return p.GetRun() == FALSE; }},
        {L"run", L"", E_FAIL, [](const CDuiProgress& p) { return p.GetRun() == FALSE; }},
        {L"show-text", L"true", S_FALSE, [](const CDuiProgress& p) { return p.GetShowText() == TRUE; }},
        {L"show-text", L"2", S_FALSE, [](const CDuiProgress& p) { return p.GetShowText() == TRUE; }},
        {L"show-text", L"0", S_FALSE, [](const CDuiProgress& p) { return p.GetShowText() == FALSE; }},
        {L"timer-count", L"7x", S_FALSE, [](const CDuiProgress& p) { return p.GetTimerCount() == 7; }},
        {L"head-len", L"4", S_FALSE, [](const CDuiProgress& p) { return p.GetHeadLength() == 4; }},
        {L"crtext", L"10,20,30", S_FALSE, [](const CDuiProgress& p) { return p.GetTextColor() == 0xFF0A141Eu; }},
        {L"max-value", L"250", S_FALSE, [](const CDuiProgress& p) { return p.GetMaxValue() == 250; }},
        {L"img-fore", L"skins\\pfore.png", S_FALSE, [](const CDuiProgress& p) { return p.GetForeImage().IsLoaded(); }},
        {L"img-back", L"skins\\missing.png", E_FAIL, [](const CDuiProgress& p) { return !p.GetBackImage().IsLoaded(); }},
        {L"img-back", L"skin:NO_SUCH", E_FAIL, [](const CDuiProgress& p) { return !p.GetBackImage().IsLoaded(); }},
        {L"img-back", L"skin:IMG_STRIP", S_FALSE, [](const CDuiProgress& p) { return p.GetBackImage().IsLoaded(); }},
        {L"speed", L"1", E_FAIL, [](const CDuiProgress&) { return true; }},
    };
    for (const Case& c : cases) {
        CDuiProgress progress(nullptr, &dialog);
        EXPECT_EQ(c.hr, progress.SetAttribute(c.lpszName, c.lpszValue, TRUE)) << CString(c.lpszName).GetString();
        EXPECT_TRUE(c.check(progress)) << CString(c.lpszName).GetString() << "=" << CString(c.lpszValue).GetString();
    }
    CDuiProgress progress(nullptr, &dialog);
    EXPECT_EQ(static_cast<UINT>(DUI_HALIGN_CENTER), progress.GetHAlign());
    EXPECT_EQ(static_cast<UINT>(DUI_VALIGN_MIDDLE), progress.GetVAlign());
    EXPECT_EQ(2, progress.GetImageCount());
    // The same attribute answered S_FALSE in the table with TRUE as the last argument; with FALSE
    // it answers S_OK. Both are success codes, so SUCCEEDED can't tell them apart.
    EXPECT_EQ(S_OK, progress.SetAttribute(L"img-fore", L"skins\\pfore.png", FALSE));
}

}  // namespace
