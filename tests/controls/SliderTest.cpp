// Slider: the thumb placed for the value, thumb faces by state (by pixels), drags and clicks
// reporting DUIMSG_VALUECHANGE with values held at the limits, no keyboard behaviour, the
// guards for a maximum of 0 and a zero width, and the fill kept within the bar.
#include <gtest/gtest.h>

#include <functional>

#include "ControlColours.h"
#include "DuiSlider.h"
#include "InputControlsTestKit.h"

using namespace InputControlsTest;

namespace {

// 200 x 20 at (10, 10): the bar is grey, filled yellow; the thumb is 10 x 20, its four frames
// red, green, blue and magenta.
const wchar_t kSliderXml[] = L"<c img-back='skins\\sback.png' img-fore='skins\\sfore.png' "
                             L"img-thumb='skins\\thumb.png' thumb-top='5' slider-height='10' value='%d' %s "
                             L"pos='10,10,210,30'/>";

// One report without its control ID. For a value change, wParam carries the new value, which is
// how Values reads it.
struct Change {
    UINT uMsg;
    WPARAM wParam;
};

// Each test gets its own dialog and surface, while the picture files are written once for the
// whole suite. Tests send mouse input in dialog coordinates, so an x on the bar gives (x − 10) ×
// 100 ÷ 200 at the default maximum, cut to an integer and held to 0..100.
class SliderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_pSkin = new Skin;
        using Gdiplus::Color;
        WriteStripPng(s_pSkin->Path(L"skins\\sback.png"), {Color(128, 128, 128)}, 20, 10);
        WriteStripPng(s_pSkin->Path(L"skins\\sfore.png"), {Color(255, 255, 0)}, 20, 10);
        // The colour order is the frame order: red is expected at rest, green under the pointer
        // and blue while pressed. Magenta must not appear in those states.
        WriteStripPng(s_pSkin->Path(L"skins\\thumb.png"),
                      {Color(255, 0, 0), Color(0, 255, 0), Color(0, 0, 255), Color(255, 0, 255)}, 10, 20);
    }
    static void TearDownTestSuite()
    {
        delete s_pSkin;
        s_pSkin = nullptr;
    }

    // lpszExtra is pasted into the tag as it stands, after value and before pos, so it must be
    // well-formed attributes and must not repeat one that the template already sets. The slider
    // belongs to the fixture's dialog, and the tests do not delete it.
    CDuiSlider* AddSlider(int nValue, LPCWSTR lpszExtra = L"")
    {
        auto* pSlider = AddTo<CDuiSlider>(dialog);
        CString strXml;
        strXml.Format(kSliderXml, nValue, lpszExtra);
        LoadXml(*pSlider, strXml);
        return pSlider;
    }

    // Paints on a cleared surface, so no earlier thumb position shows through. Row 12 is inside
    // the thumb (10 to 30) but above the bar, which starts at y = 15, so neither the bar nor its
    // fill can supply the colour.
    COLORREF ThumbColour(CDuiSlider& slider)
    {
        surface.Clear();
        surface.Paint(slider);
        return surface.Pixel(slider.GetThumbRect().CenterPoint().x, 12);
    }

    // The dialog records the reports of all its controls in one list. Filtering by ID keeps
    // sliders of the same test apart, and the order of arrival is kept.
    std::vector<Change> Changes(const CControlBase& control) const
    {
        std::vector<Change> changes;
        for (const ControlTest::Event& event : dialog.reports)
            if (event.uID == control.GetID()) changes.push_back({event.uMsg, event.wParam});
        return changes;
    }
    // The message check does not stop the test, so a report of another kind is flagged and its
    // wParam still appears in the list.
    static std::vector<WPARAM> Values(const std::vector<Change>& changes)
    {
        std::vector<WPARAM> values;
        for (const Change& change : changes) {
            EXPECT_EQ(static_cast<UINT>(DUIMSG_VALUECHANGE), change.uMsg);
            values.push_back(change.wParam);
        }
        return values;
    }

    static inline Skin* s_pSkin = nullptr;
    FakeDialog dialog;
    // Larger than the slider on every side: 30 columns to the right and 10 rows below stay free,
    // so paint outside the control can be seen.
    Surface surface{240, 40};
};

TEST_F(SliderTest, TheThumbIsPlacedForTheValueWithinTheControl)
{
    // nThumbLeft is in dialog coordinates and includes the control's left edge of 10. With a
    // maximum of 60, a value of 30 is the middle again: 10 + 200 × 30 ÷ 60 − 5 = 105.
    struct Case {
        int nValue;
        LPCWSTR lpszExtra;
        int nThumbLeft;
    };
    const Case cases[] = {
        {0, L"", 10},          // -5 raised to the left edge
        {50, L"", 105},        // 200 × 50 ÷ 100 − 5
        {100, L"", 200},       // lowered to W − thumb width
        {150, L"", 200},       // taken unchecked, still on the bar
        {30, L"max-value='0'", 10},
        {30, L"max-value='60'", 105},
    };
    for (const Case& c : cases) {
        CDuiSlider* pSlider = AddSlider(c.nValue, c.lpszExtra);
        EXPECT_EQ(CRect(c.nThumbLeft, 10, c.nThumbLeft + 10, 30), pSlider->GetThumbRect()) << c.nValue;
        EXPECT_EQ(10, pSlider->GetThumbWidth());
        EXPECT_EQ(20, pSlider->GetThumbHeight());
        EXPECT_EQ(10, pSlider->GetBarHeight());
    }
}

TEST_F(SliderTest, EachThumbStateShowsItsFrame)
{
    CDuiSlider* pSlider = AddSlider(50);
    const CPoint ptThumb(110, 20);
    struct Step {
        const char* pszWhat;
        std::function<void(CDuiSlider&)> act;
        int nState;
        bool (*pColour)(COLORREF);
    };
    // The steps run in order on one slider, each starting from the state the last one left, so
    // they cannot be reordered freely. The point (110, 20) is the centre of the thumb at 50, and
    // (100, 38) is below the control.
    const Step steps[] = {
        {"at rest", [](CDuiSlider&) {}, CDuiSlider::THUMB_NORMAL, IsRed},
        {"over the bar", [](CDuiSlider& s) { s.DispatchMouseMove(0, CPoint(30, 20)); }, CDuiSlider::THUMB_NORMAL,
         IsRed},
        {"over the thumb", [&](CDuiSlider& s) { s.DispatchMouseMove(0, ptThumb); }, CDuiSlider::THUMB_HOVER, IsGreen},
        {"pressed", [&](CDuiSlider& s) { s.DispatchLButtonDown(0, ptThumb); }, CDuiSlider::THUMB_PRESSED, IsBlue},
        {"released", [&](CDuiSlider& s) { s.DispatchLButtonUp(0, ptThumb); }, CDuiSlider::THUMB_HOVER, IsGreen},
        {"left", [](CDuiSlider& s) { s.DispatchMouseMove(0, CPoint(100, 38)); }, CDuiSlider::THUMB_NORMAL, IsRed},
    };
    for (const Step& step : steps) {
        step.act(*pSlider);
        EXPECT_EQ(step.nState, pSlider->GetThumbState()) << step.pszWhat;
        const COLORREF cr = ThumbColour(*pSlider);
        // The failure text shows the colour as a COLORREF, so its hex digits read blue, green,
        // red.
        EXPECT_TRUE(step.pColour(cr)) << step.pszWhat << " " << std::hex << cr;
        EXPECT_EQ(0, surface.Count(CRect(10, 10, 210, 30), IsMagenta)) << step.pszWhat;
    }
    // The bar: filled up to the value, grey after the thumb.
    EXPECT_TRUE(IsYellow(surface.Pixel(50, 20)));
    EXPECT_TRUE(IsGrey(surface.Pixel(150, 20)));
    // x = 209 is the last column of the bar. The picture is only 20 wide and is drawn over 200,
    // and scaling can blend the edge with what lies outside.
    EXPECT_TRUE(IsGrey(surface.Pixel(209, 20))) << "the bar's end does not fade";
    EXPECT_TRUE(IsWhite(surface.Pixel(50, 12)));  // above the bar (thumb-top 5)
    // The press at x = 110 works out as (110 − 10) × 100 ÷ 200 = 50, the value already held.
    EXPECT_TRUE(Changes(*pSlider).empty()) << "pressing on the thumb where it is changes no value";
}

TEST_F(SliderTest, DraggingReportsEachNewValueAndHoldsAtTheLimits)
{
    CDuiSlider* pSlider = AddSlider(50);
    pSlider->DispatchMouseMove(0, CPoint(110, 20));
    pSlider->DispatchLButtonDown(0, CPoint(110, 20));
    // The moves below count as a drag only while the thumb is pressed, so the test stops here if
    // it is not.
    ASSERT_EQ(CDuiSlider::THUMB_PRESSED, pSlider->GetThumbState());

    struct Move {
        int x;
        int nValue;
    };
    const Move moves[] = {
        {-40, 0},     // left of the control
        {5, 0},       // still left: no new value, no event
        {300, 100},   // right of the control
        {209, 99},    // (209 − 10) × 100 ÷ 200
        {210, 100},
        {60, 25},
        {61, 25},     // the same integer value: no event
    };
    for (const Move& move : moves) {
        // The move is reported as handled even when the value stays the same; only the event is
        // left out.
        EXPECT_TRUE(pSlider->DispatchMouseMove(MK_LBUTTON, CPoint(move.x, 20)));
        EXPECT_EQ(move.nValue, pSlider->GetValue()) << move.x;
    }
    // Seven moves give five events: x = 5 stays at 0, and x = 61 works out as 25.5, cut to 25
    // again.
    EXPECT_EQ((std::vector<WPARAM>{0, 100, 99, 100, 25}), Values(Changes(*pSlider)));

    // Released over the thumb, which followed the drag.
    pSlider->DispatchLButtonUp(0, CPoint(61, 20));
    EXPECT_EQ(CDuiSlider::THUMB_HOVER, pSlider->GetThumbState());
    // The thumb is placed from the value, not from the pointer: 10 + 200 × 25 ÷ 100 − 5 = 55,
    // although the drag ended at x = 61.
    EXPECT_EQ(CRect(55, 10, 65, 30), pSlider->GetThumbRect());
}

TEST_F(SliderTest, APressOnTheBarJumpsThereWithoutPressingTheThumb)
{
    CDuiSlider* pSlider = AddSlider(50);
    pSlider->DispatchMouseMove(0, CPoint(30, 20));
    pSlider->DispatchLButtonDown(0, CPoint(30, 20));
    EXPECT_EQ(10, pSlider->GetValue());
    // At value 10 the thumb covers x from 25 to 35, so it now lies under the pointer. The press
    // still began on the bar, and the state stays normal.
    EXPECT_EQ(CDuiSlider::THUMB_NORMAL, pSlider->GetThumbState());
    EXPECT_EQ(std::vector<WPARAM>{10}, Values(Changes(*pSlider)));

    // With the button held down, moves neither drag nor hover.
    EXPECT_FALSE(pSlider->OnMouseMove(MK_LBUTTON, CPoint(150, 20)));
    EXPECT_EQ(10, pSlider->GetValue());
    // Ends the first press before the next ones start. The release at x = 150 must not change the
    // value either, as the final list shows.
    pSlider->DispatchLButtonUp(0, CPoint(150, 20));

    // The ends of the bar give the limits.
    pSlider->DispatchLButtonDown(0, CPoint(10, 20));
    pSlider->DispatchLButtonUp(0, CPoint(10, 20));
    // The right edge, 210, is outside the control, so the last column a press can hit is 209. That
    // gives 99.5, cut to 99; the drag test reaches 100 at x = 210.
    pSlider->DispatchLButtonDown(0, CPoint(209, 20));
    pSlider->DispatchLButtonUp(0, CPoint(209, 20));
    EXPECT_EQ((std::vector<WPARAM>{10, 0, 99}), Values(Changes(*pSlider)));
}

TEST_F(SliderTest, KeysLeaveTheValueAlone)
{
    CDuiSlider* pSlider = AddSlider(50);
    // The slider has the focus, so the keys are not refused merely for want of it.
    dialog.SetFocusControl(pSlider);
    for (UINT nKey : {VK_LEFT, VK_RIGHT, VK_HOME, VK_END, VK_PRIOR, VK_NEXT}) {
        EXPECT_FALSE(pSlider->DispatchKeyDown(nKey, 1, 0));
        EXPECT_EQ(50, pSlider->GetValue());
    }
    EXPECT_TRUE(Changes(*pSlider).empty());
}

TEST_F(SliderTest, AMaximumOfZeroOrAZeroWidthNeitherDividesByZeroNorMovesTheValue)
{
    // The only possible value is 0, so the drag and SetValue(5) both end there. The text is
    // switched on so that painting covers it as well as the fill.
    CDuiSlider* pNoRange = AddSlider(0, L"max-value='0' show-text='1'");
    pNoRange->DispatchLButtonDown(0, CPoint(150, 20));
    pNoRange->DispatchMouseMove(MK_LBUTTON, CPoint(180, 20));
    pNoRange->DispatchLButtonUp(0, CPoint(180, 20));
    EXPECT_EQ(0, pNoRange->GetValue());
    EXPECT_EQ(0, pNoRange->SetValue(5));
    surface.Paint(*pNoRange);
    EXPECT_EQ(0, surface.Count(CRect(10, 10, 210, 30), IsYellow));
    EXPECT_TRUE(Changes(*pNoRange).empty());

    // Here the value does change, from 40 to 0, since 0 is the only value a bar without width can
    // give. MoveThumb and the press together must report it just once.
    auto* pFlat = AddTo<CDuiSlider>(dialog);
    LoadXml(*pFlat, L"<c img-thumb='skins\\thumb.png' value='40' pos='10,10,10,30'/>");
    EXPECT_EQ(0, pFlat->MoveThumb(50));  // with no width every x maps to 0
    EXPECT_EQ(0, pFlat->GetValue());
    pFlat->DispatchLButtonDown(0, CPoint(10, 20));
    surface.Paint(*pFlat);
    EXPECT_EQ(std::vector<WPARAM>{0}, Values(Changes(*pFlat)));
}

TEST_F(SliderTest, TheFillNeverGoesBeyondTheBar)
{
    // "value" is taken unchecked; SetValue keeps to the maximum.
    CDuiSlider* pSlider = AddSlider(150);
    EXPECT_EQ(150, pSlider->GetValue());
    surface.Clear();
    surface.Paint(*pSlider);
    EXPECT_TRUE(IsYellow(surface.Pixel(150, 20)));
    // Starts at the first column right of the control. A fill of 150 per cent would run on to x =
    // 310.
    for (int x = 210; x < 240; ++x) EXPECT_TRUE(IsWhite(surface.Pixel(x, 20))) << x;

    EXPECT_EQ(100, pSlider->SetValue(150));
    // A negative argument leaves the held value, here 100, and does not set 0. The constructor
    // differs: it turns −4 into 0.
    EXPECT_EQ(100, pSlider->SetValue(-1));
    EXPECT_TRUE(Changes(*pSlider).empty()) << "SetValue reports nothing";
}

TEST_F(SliderTest, SetValueMovesTheThumbsTargetAtOnceAndNothingWhileDisabled)
{
    CDuiSlider* pSlider = AddSlider(50);
    EXPECT_EQ(20, pSlider->SetValue(20));
    EXPECT_EQ(CRect(45, 10, 55, 30), pSlider->GetThumbRect());
    EXPECT_TRUE(dialog.updates.back().bRebuild);
    // Nothing is painted between SetValue and this move, so the hover shows that hit testing
    // already uses the new place, 45 to 55.
    pSlider->DispatchMouseMove(0, CPoint(50, 20));
    EXPECT_EQ(CDuiSlider::THUMB_HOVER, pSlider->GetThumbState());

    pSlider->SetDisable(TRUE);
    // SetValue returns the value held afterwards, so a refused change shows as the old 20.
    EXPECT_EQ(20, pSlider->SetValue(70));
    EXPECT_FALSE(pSlider->OnMouseMove(0, CPoint(150, 20)));
    EXPECT_FALSE(pSlider->OnLButtonDown(0, CPoint(150, 20)));
    EXPECT_FALSE(pSlider->OnLButtonUp(0, CPoint(150, 20)));
    EXPECT_EQ(20, pSlider->GetValue());
    // The hover from before disabling remains, because the later move to x = 150 is ignored and
    // does not clear it.
    EXPECT_EQ(CDuiSlider::THUMB_HOVER, pSlider->GetThumbState());
    EXPECT_TRUE(Changes(*pSlider).empty());
}

TEST_F(SliderTest, WithoutAThumbPictureAPressOnlySetsTheValue)
{
    auto* pSlider = AddTo<CDuiSlider>(dialog);
    LoadXml(*pSlider, L"<c img-fore='skins\\sfore.png' pos='10,10,210,30'/>");
    EXPECT_EQ(0, pSlider->GetThumbWidth());
    EXPECT_TRUE(pSlider->GetThumbRect().IsRectEmpty());
    pSlider->DispatchLButtonDown(0, CPoint(110, 20));
    EXPECT_EQ(CDuiSlider::THUMB_NORMAL, pSlider->GetThumbState());
    // No maximum is given, so the default of 100 applies: (110 − 10) × 100 ÷ 200 = 50.
    EXPECT_EQ(50, pSlider->GetValue());

    // A thumb picture set later in code is used at once.
    EXPECT_TRUE(pSlider->SetThumbImageFile(L"skins\\thumb.png"));
    EXPECT_EQ(10, pSlider->GetThumbWidth());
    EXPECT_EQ(CRect(105, 10, 115, 30), pSlider->GetThumbRect());
    // A failed load does not keep the former picture: the thumb width falls back to 0.
    EXPECT_FALSE(pSlider->SetThumbImageFile(L"skins\\missing.png"));
    EXPECT_EQ(0, pSlider->GetThumbWidth());
}

TEST_F(SliderTest, TheBarHeightFollowsTheControlWhenNotSet)
{
    auto* pSlider = AddTo<CDuiSlider>(dialog);
    LoadXml(*pSlider, L"<c thumb-top='4' pos='0,0,100,20'/>");
    // Without slider-height the bar takes what is left below thumb-top: 20 − 4 = 16. It is not
    // fixed at loading, so a height of 30 gives 26.
    EXPECT_EQ(16, pSlider->GetBarHeight());
    pSlider->SetRect(CRect(0, 0, 100, 30));
    EXPECT_EQ(26, pSlider->GetBarHeight());
}

TEST_F(SliderTest, TheTextIsTitleValueAndAPerCentSignOnlyForAMaximumOf100)
{
    CDuiSlider* pPercent = AddSlider(37, L"title='V' show-text='true' crtext='0000FF' fontwidth='16'");
    EXPECT_EQ(CString(L"V37%"), pPercent->GetText());
    surface.Clear();
    surface.Paint(*pPercent);
    surface.Capture().SavePng(L"controls_slider_text");
    // Blue can come only from the text here, since the resting thumb shows its red frame.
    EXPECT_GT(surface.Count(CRect(10, 10, 210, 30), IsBlue), 5);
    // The number is the raw value, not a share of the maximum: 37 of 200 still reads 37.
    CDuiSlider* pPlain = AddSlider(37, L"title='V' max-value='200'");
    EXPECT_EQ(CString(L"V37"), pPlain->GetText());
}

TEST_F(SliderTest, CodeConstructorKeepsItsValueInRangeEvenWhenDisabled)
{
    struct Case {
        int nValue;
        BOOL bDisabled;
        int nHeld;
    };
    // The disabled case matters because SetValue refuses changes while disabled, yet the starting
    // value must still be taken. The others are held to the default limits: 500 becomes 100 and −4
    // becomes 0.
    const Case cases[] = {{30, FALSE, 30}, {30, TRUE, 30}, {500, FALSE, 100}, {-4, FALSE, 0}};
    for (const Case& c : cases) {
        CDuiSlider slider(nullptr, &dialog, 3, CRect(0, 0, 100, 20), c.nValue, TRUE, c.bDisabled);
        EXPECT_EQ(c.nHeld, slider.GetValue()) << c.nValue;
        EXPECT_EQ(12, slider.GetFontSize());
    }
}

TEST_F(SliderTest, AttributesAnswerAsTheyShould)
{
    struct Case {
        LPCWSTR lpszName;
        LPCWSTR lpszValue;
        BOOL bLoading;
        HRESULT hr;
    };
    // S_OK and S_FALSE both count as success for SUCCEEDED, so the exact codes are compared. The
    // same thumb picture answers S_FALSE during loading and S_OK afterwards, while show-text
    // answers S_OK even during loading. An unknown name such as step fails.
    const Case cases[] = {
        {L"value", L"20", TRUE, S_FALSE},          {L"max-value", L"80", TRUE, S_FALSE},
        {L"show-text", L"true", TRUE, S_OK},       {L"show-text", L"no", TRUE, S_OK},
        {L"img-thumb", L"skins\\thumb.png", TRUE, S_FALSE}, {L"img-thumb", L"skins\\thumb.png", FALSE, S_OK},
        {L"img-back", L"", TRUE, E_FAIL},          {L"img-back", L"skin:NO_SUCH", TRUE, E_FAIL},
        {L"img-fore", L"skins\\junk.png", TRUE, E_FAIL}, {L"img-fore", L"skin:IMG_STRIP", TRUE, S_FALSE},
        {L"thumb-width", L"8", TRUE, S_FALSE},     {L"crtext", L"FF0000", TRUE, S_FALSE},
        {L"step", L"1", TRUE, E_FAIL},
    };
    for (const Case& c : cases) {
        // A new slider for each case, so no answer depends on an attribute set before it.
        CDuiSlider slider(nullptr, &dialog);
        EXPECT_EQ(c.hr, slider.SetAttribute(c.lpszName, c.lpszValue, c.bLoading)) << CString(c.lpszName).GetString();
    }
    CDuiSlider slider(nullptr, &dialog);
    EXPECT_FALSE(slider.GetAnimationRunning());
    EXPECT_EQ(static_cast<UINT>(DUI_HALIGN_CENTER), slider.GetHAlign());
    EXPECT_EQ(2, slider.GetImageCount());
}

}  // namespace
