// The simple drawing controls: area, frame, rectangle, image string and animated image, drawn
// into 32-bit surfaces and checked by pixels, with their attributes, stepping and factories.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Area.h"
#include "ControlColours.h"
#include "DrawingTestKit.h"
#include "DuiAnimateImage.h"
#include "DuiFrame.h"
#include "DuiLimits.h"
#include "DuiPicture.h"
#include "DuiTextConvert.h"
#include "ImageString.h"
#include "Rectangle.h"

using namespace DrawingTest;

namespace {

// The colours of the cells of the digit strip: "0" to "9", then ":".
const COLORREF kGlyphColors[] = {
    RGB(10, 0, 0),    RGB(0, 20, 0),  RGB(0, 0, 30),  RGB(40, 40, 0),  RGB(0, 50, 50), RGB(60, 0, 60),
    RGB(70, 70, 70),  RGB(80, 0, 0),  RGB(0, 90, 0),  RGB(0, 0, 100), RGB(200, 0, 200),
};
// Eleven cells of this width make a strip of 55 pixels. The expected start points and frame sizes
// in the image string tests are worked out from it, so they change together.
constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;

// Takes only "0" to "9" and ":"; another character would index outside the table.
COLORREF GlyphColor(wchar_t ch) { return ch == L':' ? kGlyphColors[10] : kGlyphColors[ch - L'0']; }

// A text's characters, a surrogate pair as one.
std::vector<CString> Characters(const CString& strText)
{
    std::vector<CString> characters;
    // DuiCharUnits gives the length of the character in wchar_t units, and it is used both as the
    // step and as the length cut out, so a surrogate pair is never split.
    for (int i = 0; i < strText.GetLength(); i += DuiCharUnits(strText.GetString() + i))
        characters.push_back(strText.Mid(i, DuiCharUnits(strText.GetString() + i)));
    return characters;
}

// The tolerance applies to blended colours; callers pass 0 where the pixel must match exactly. The
// failure text prints COLORREF values, which keep red in the lowest byte, so pure red reads as
// 0xff and pure blue as 0xff0000.
void ExpectColor(COLORREF crExpected, COLORREF crActual, LPCWSTR lpszWhat, int nTolerance = 8)
{
    EXPECT_TRUE(VxTest::ColorNear(crExpected, crActual, nTolerance))
        << lpszWhat << ": expected 0x" << std::hex << crExpected << " got 0x" << crActual;
}

// Controls are made through Make, which leaves them in m_dialog, and are then drawn into a surface
// local to the test. The pictures are drawn on demand and passed by name in an image attribute, so
// each test knows the colour of every source pixel.
class SimpleDrawingTest : public DrawingTestBase {
protected:
    // 55 x 7: eleven 5-pixel cells in the colours above.
    CString Digits()
    {
        return Picture(L"digits.png", kGlyphWidth * 11, kGlyphHeight, [](Gdiplus::Graphics& g) {
            for (int i = 0; i < 11; ++i) FillBox(g, kGlyphColors[i], i * kGlyphWidth, 0, kGlyphWidth, kGlyphHeight);
        });
    }
    // 40 x 10: four 10-pixel frames, red, green, blue, yellow.
    CString Frames()
    {
        return Picture(L"frames.png", 40, 10, [](Gdiplus::Graphics& g) {
            const COLORREF colors[] = {kRed, kGreen, kBlue, kYellow};
            for (int i = 0; i < 4; ++i) FillBox(g, colors[i], i * 10, 0, 10, 10);
        });
    }

    // Attributes are handled in the order they are written in the string, and some depend on
    // earlier ones: a mask or a maxindex needs its image in front of it. The rectangle is set
    // last, so a control must accept its attributes before it has a size.
    template <typename T>
    T* Make(const CString& strAttributes, CRect rc)
    {
        T* pControl = AddControl<T>();
        LoadXml(*pControl, L"<c " + strAttributes + L"/>");
        pControl->SetRect(rc);
        return pControl;
    }

    // An animated image of the four frames, 20 x 20, frames centred at (5, 5).
    CDuiAnimateImage* MakeAnimation(const CString& strMore = L"")
    {
        // The image stands before maxindex, which fails without one, and strMore comes last, so a
        // "run" or "index" in it already sees four frames.
        return Make<CDuiAnimateImage>(CString(L"image=\"") + Frames() +
                                          L"\" maxindex=\"4\" align=\"center\" valign=\"middle\" " + strMore,
                                      CRect(0, 0, 20, 20));
    }
    // A centred 10 x 10 frame covers 5 to 14 in both directions, so (10, 10) lies inside it. The
    // gray base makes a control that draws nothing show up as kGray.
    COLORREF ShownFrame(CControlBase& control)
    {
        Surface surface(20, 20, kGray);
        surface.Draw(control);
        return surface.Pixel(10, 10);
    }
    // Counts the repaint requests that leave the buffered image as it is and only copy from it.
    size_t CopyOnlyUpdates() const
    {
        size_t n = 0;
        for (const auto& update : m_dialog.updates) n += update.bRebuild ? 0 : 1;
        return n;
    }
};

// ---- Area ------------------------------------------------------------------------------------------

TEST_F(SimpleDrawingTest, AreaBlendsItsColourWithAVerticalTransparencyRamp)
{
    struct Case {
        LPCWSTR lpszAttributes;
        COLORREF crBackground;
        COLORREF crTop, crMiddle, crBottom;  // rows 0, 20 and 39
    };
    const Case cases[] = {
        {L"", kBlack, RGB(127, 127, 127), RGB(127, 127, 127), RGB(127, 127, 127)},
        {L"color=\"ff0000\" begin-transparent=\"0\" end-transparent=\"100\"", kWhite, kRed, RGB(255, 128, 128),
         kWhite},
        {L"color=\"0000ff\" begin-transparent=\"100\" end-transparent=\"0\"", kBlack, kBlack, RGB(0, 0, 128), kBlue},
        {L"color=\"00ff00\" begin-transparent=\"0\" end-transparent=\"0\"", kWhite, kGreen, kGreen, kGreen},
    };
    // The area spans y = 5 to 44, so rows 5, 25 and 44 of the surface are its rows 0, 20 and 39.
    // Halfway from 0 to 100 percent the colour is half transparent: red over white gives (255,
    // 128, 128). Without attributes the result is an even half-white, 127 over black.
    for (const Case& c : cases) {
        Surface surface(30, 50, c.crBackground);
        CArea* pArea = Make<CArea>(c.lpszAttributes, CRect(5, 5, 25, 45));
        surface.Draw(*pArea);
        ExpectColor(c.crTop, surface.Pixel(10, 5), c.lpszAttributes);
        ExpectColor(c.crMiddle, surface.Pixel(10, 25), c.lpszAttributes);
        ExpectColor(c.crBottom, surface.Pixel(10, 44), c.lpszAttributes);
        // Row 46 lies below the area and must be untouched, hence the tolerance of 0.
        ExpectColor(c.crBackground, surface.Pixel(10, 46), c.lpszAttributes, 0);
    }
}

// The text is cut into pairs of characters at fixed places, and a pair that does not start with a
// hex digit counts as 0. "#FF0000" splits into "#F", "F0" and "00", which gives 0, F0, 0, and the
// last character is ignored. Even such values are accepted with S_FALSE.
TEST_F(SimpleDrawingTest, AreaColourIsAlwaysSixHexDigits)
{
    struct Case {
        LPCWSTR lpszValue;
        COLORREF crExpected;
    };
    const Case cases[] = {
        {L"ff8000", RGB(255, 128, 0)},
        {L"10,20,30", RGB(0x10, 0, 0)},  // no decimal form: "10", ",2", "0," as hex pairs
        {L"#FF0000", RGB(0, 0xF0, 0)},
    };
    for (const Case& c : cases) {
        CArea area(nullptr, nullptr);
        EXPECT_EQ(S_FALSE, area.SetAttribute(L"color", c.lpszValue, TRUE));
        EXPECT_EQ(c.crExpected, area.GetColor()) << c.lpszValue;
    }
    CArea area(nullptr, nullptr);
    EXPECT_EQ(S_FALSE, area.SetAttribute(L"begin-transparent", L"10", FALSE));
    EXPECT_EQ(S_FALSE, area.SetAttribute(L"end-transparent", L"90", FALSE));
    // An area draws no outline, so the frame's attribute is unknown to it and fails.
    EXPECT_EQ(E_FAIL, area.SetAttribute(L"crframe", L"ff0000", FALSE));
    EXPECT_EQ(10, area.GetBeginTransparent());
    EXPECT_EQ(90, area.GetEndTransparent());
}

// ---- Frame -----------------------------------------------------------------------------------------

TEST_F(SimpleDrawingTest, FrameDrawsItsWholeOutlineInsideTheControl)
{
    struct Case {
        LPCWSTR lpszAttributes;
        int nExpectedWidth;  // of the outline; 0: none
    };
    const Case cases[] = {
        {L"crframe=\"255,0,0\"", 1},
        {L"crframe=\"ff0000\" frame-width=\"3\"", 3},
        {L"crframe=\"ff0000\" frame-width=\"0\"", 1},
        {L"crframe=\"ff0000\" frame-width=\"-4\"", 1},
        {L"color=\"ff0000\"", 0},  // no "crframe": a fully transparent pen
    };
    for (const Case& c : cases) {
        Surface surface(50, 40, kGray);
        CDuiFrame* pFrame = Make<CDuiFrame>(c.lpszAttributes, CRect(10, 10, 40, 30));
        surface.Draw(*pFrame);
        // The outline covers columns 10 to 9 + w on the left and 40 - w to 39 on the right: for w
        // = 3 these are 10 to 12 and 37 to 39. With w = 0 the inner points below fall on the edge
        // pixels themselves, which must then still be gray.
        const int w = c.nExpectedWidth;
        if (w > 0) {
            // For each side the outermost and the innermost pixel of the line, then two opposite
            // corners. The exact match leaves no room for softened edges.
            for (CPoint point : {CPoint(10, 20), CPoint(9 + w, 20), CPoint(39, 20), CPoint(40 - w, 20), CPoint(25, 10),
                                 CPoint(25, 9 + w), CPoint(25, 29), CPoint(25, 30 - w), CPoint(10, 10), CPoint(39, 29)})
                ExpectColor(kRed, surface.Pixel(point.x, point.y), c.lpszAttributes, 0);
        }
        // The inside and the outside show what lies beneath.
        for (CPoint point : {CPoint(10 + w, 20), CPoint(39 - w, 20), CPoint(25, 10 + w), CPoint(25, 29 - w),
                             CPoint(9, 20), CPoint(40, 20), CPoint(25, 9), CPoint(25, 30)})
            ExpectColor(kGray, surface.Pixel(point.x, point.y), c.lpszAttributes, 0);
    }
}

// The expected numbers are those of the GDI+ DashStyle values, 0 for solid up to 5 for custom.
// Names are compared with regard to case, so "Dash" is refused and the earlier "dot", 2, stays.
TEST_F(SimpleDrawingTest, FrameDashStylesByExactName)
{
    struct Case {
        LPCWSTR lpszValue;
        HRESULT hrExpected;
        int nStyle;
    };
    const Case cases[] = {
        {L"solid", S_OK, 0}, {L"dash", S_OK, 1},   {L"dot", S_OK, 2},     {L"dashdot", S_OK, 3},
        {L"dotdot", S_OK, 4}, {L"custom", S_OK, 5}, {L"Dash", E_FAIL, 2}, {L"", E_FAIL, 2},
    };
    for (const Case& c : cases) {
        CDuiFrame probe(nullptr, nullptr);
        probe.SetAttribute(L"dashstyle", L"dot", TRUE);  // a refused value leaves this
        EXPECT_EQ(c.hrExpected, probe.SetAttribute(L"dashstyle", c.lpszValue, TRUE)) << c.lpszValue;
        EXPECT_EQ(c.nStyle, probe.GetDashStyle()) << c.lpszValue;
    }
}

TEST_F(SimpleDrawingTest, FrameDashesLeaveGapsAndCustomDrawsSolid)
{
    struct Case {
        LPCWSTR lpszStyle;
        bool bGaps;
    };
    const Case cases[] = {{L"solid", false}, {L"dash", true}, {L"dot", true}, {L"custom", false}};
    for (const Case& c : cases) {
        Surface surface(100, 20, kWhite);
        CDuiFrame* pFrame = Make<CDuiFrame>(CString(L"crframe=\"0,0,255\" dashstyle=\"") + c.lpszStyle + L"\"",
                                            CRect(0, 0, 100, 20));
        surface.Draw(*pFrame);
        int nBlue = 0;
        // Row 0 is the top line of a frame as wide as the surface, so a line without gaps gives
        // exactly 100 blue pixels.
        for (int x = 0; x < 100; ++x) nBlue += surface.Pixel(x, 0) == kBlue ? 1 : 0;
        // Without this check a frame that draws nothing would pass as one with gaps.
        EXPECT_GT(nBlue, 0) << c.lpszStyle;
        EXPECT_EQ(c.bGaps, nBlue < 100) << c.lpszStyle << ": " << nBlue << " blue pixels";
    }
}

// From the third rebuild with the same inputs an opaque outline is put down from its ink: over
// every background the pixels must be those of a frame drawing itself for the first time.
TEST_F(SimpleDrawingTest, AFrameRebuiltOverOtherBackgroundsGivesThePixelsOfDrawingItAfresh)
{
    struct Case {
        LPCWSTR lpszAttributes;
        // Whether the frame should have gone over to its stored ink by the last round.
        bool bInked;
    };
    const Case cases[] = {
        {L"crframe=\"FF4060A0\" frame-width=\"1\"", true},
        {L"crframe=\"255,255,0\" frame-width=\"3\" dashstyle=\"dash\"", true},
        {L"crframe=\"0,0,0\" frame-width=\"2\" dashstyle=\"dashdot\"", true},
        {L"crframe=\"128,255,0,0\" frame-width=\"2\"", false},  // translucent: GDI+ blends
    };
    // Five backgrounds mean five rebuilds of one control, so rounds three to five run past the
    // point where the ink takes over.
    const COLORREF backgrounds[] = {kWhite, kBlack, RGB(30, 140, 220), RGB(240, 241, 234), kGray};
    // Lays a dot on every third pixel of a row and shifts the pattern by one each round, so the
    // pixels under the outline differ from round to round. Ink that had kept some of an earlier
    // background would show. The factors keep the channels in range: 59 * 4 = 236 and 39 * 6 =
    // 234.
    auto paintBackground = [](Surface& surface, COLORREF cr, int nRound) {
        surface.Clear(cr);
        for (int y = 0; y < 40; ++y) {
            for (int x = (y + nRound) % 3; x < 60; x += 3) surface.DC().SetPixel(x, y, RGB(x * 4, y * 6, (x * y) % 256));
        }
    };
    for (const Case& c : cases) {
        // Made once per case, outside the loop over backgrounds, because the number of rebuilds
        // has to add up on the same control.
        CDuiFrame* pRebuilt = Make<CDuiFrame>(c.lpszAttributes, CRect(3, 4, 55, 36));
        int nRound = 0;
        for (COLORREF crBackground : backgrounds) {
            Surface rebuilt(60, 40, kWhite, true);
            paintBackground(rebuilt, crBackground, nRound);
            // Forces a real rebuild; with a valid cache the frame could put down its earlier
            // result, background included.
            pRebuilt->SetCacheValid(FALSE);
            rebuilt.Draw(*pRebuilt);
            Surface fresh(60, 40, kWhite, true);
            paintBackground(fresh, crBackground, nRound);
            // The reference is a new control each round, so it is always on its first drawing and
            // never uses the ink. These extra frames stay in m_dialog but are not drawn again.
            fresh.Draw(*Make<CDuiFrame>(c.lpszAttributes, CRect(3, 4, 55, 36)));
            // Every pixel of the surface is compared, including those around and inside the frame,
            // so a stray change outside the outline counts too.
            int nDiffering = 0;
            for (int y = 0; y < 40; ++y) {
                for (int x = 0; x < 60; ++x) nDiffering += rebuilt.Pixel(x, y) != fresh.Pixel(x, y) ? 1 : 0;
            }
            EXPECT_EQ(0, nDiffering) << c.lpszAttributes << " over " << std::hex << crBackground;
            ++nRound;
        }
        // GetRun-style BOOL results may be any non-zero value, so it is turned into a bool before
        // the comparison.
        EXPECT_EQ(c.bInked, pRebuilt->IsOutlineInked() ? true : false) << c.lpszAttributes;
    }
}

TEST_F(SimpleDrawingTest, FrameKeepsButDoesNotDrawItsAreaAttributes)
{
    CDuiFrame frame(nullptr, nullptr);
    EXPECT_EQ(0u, frame.GetFrameColor().GetValue());
    // Both colours start with alpha 0, but the area colour is white and not black: the two
    // defaults differ in value though neither would show.
    EXPECT_EQ(0x00FFFFFFu, frame.GetColor().GetValue());
    // Unlike the area control, the frame reads "color" as alpha, red, green, blue when it gets
    // four numbers.
    EXPECT_EQ(S_FALSE, frame.SetAttribute(L"color", L"128,1,2,3", TRUE));
    EXPECT_EQ(S_FALSE, frame.SetAttribute(L"crframe", L"ff0000", TRUE));
    EXPECT_EQ(S_FALSE, frame.SetAttribute(L"begin-transparent", L"5", TRUE));
    EXPECT_EQ(S_FALSE, frame.SetAttribute(L"end-transparent", L"6", TRUE));
    EXPECT_EQ(S_FALSE, frame.SetAttribute(L"frame-width", L"2", TRUE));
    EXPECT_EQ(Gdiplus::Color(128, 1, 2, 3).GetValue(), frame.GetColor().GetValue());
    EXPECT_EQ(Gdiplus::Color(255, 255, 0, 0).GetValue(), frame.GetFrameColor().GetValue());
    EXPECT_EQ(5, frame.GetBeginTransparent());
    EXPECT_EQ(6, frame.GetEndTransparent());
    EXPECT_EQ(2, frame.GetFrameWidth());
}

// ---- Rectangle -------------------------------------------------------------------------------------

TEST_F(SimpleDrawingTest, RectangleFillsWithItsColourBlendedByAlpha)
{
    struct Case {
        LPCWSTR lpszAttributes;
        COLORREF crBackground;
        COLORREF crExpected;
    };
    const Case cases[] = {
        {L"", kBlack, RGB(254, 254, 254)},  // white at alpha 0xFE
        {L"color=\"00ff00\"", kWhite, kGreen},
        {L"color=\"128,0,0,255\"", kWhite, RGB(127, 127, 255)},
        {L"color=\"0,255,0,0\"", kBlue, kBlue},
    };
    // Blue at alpha 128 over white leaves 255 - 128 = 127 in red and green. Alpha 0 leaves the
    // background alone, and the default alpha of 0xFE over black gives 254 and not 255.
    for (const Case& c : cases) {
        Surface surface(30, 30, c.crBackground);
        CRectangle* pRect = Make<CRectangle>(c.lpszAttributes, CRect(5, 5, 25, 15));
        surface.Draw(*pRect);
        // The first and the last pixel of the rectangle; right and bottom are exclusive, so (24,
        // 14) is inside while row 15 and column 25 are already background.
        ExpectColor(c.crExpected, surface.Pixel(5, 5), c.lpszAttributes, 2);
        ExpectColor(c.crExpected, surface.Pixel(24, 14), c.lpszAttributes, 2);
        ExpectColor(c.crBackground, surface.Pixel(24, 15), c.lpszAttributes, 0);
        ExpectColor(c.crBackground, surface.Pixel(25, 14), c.lpszAttributes, 0);
    }
}

TEST_F(SimpleDrawingTest, MenuSeparatorRectangleFromCode)
{
    // From y = 4 to 5 the control is one pixel high, so the line must fill row 4 and nothing in
    // row 5.
    CRectangle* pLine = AddControl<CRectangle>(77u, CRect(0, 4, 30, 5), Gdiplus::Color(255, 200, 200, 200));
    EXPECT_EQ(77u, pLine->GetID());
    EXPECT_FALSE(pLine->GetResponse());
    EXPECT_FALSE(pLine->GetDisable());
    Surface surface(30, 10, kWhite);
    surface.Draw(*pLine);
    ExpectColor(RGB(200, 200, 200), surface.Pixel(15, 4), L"line", 0);
    ExpectColor(kWhite, surface.Pixel(15, 5), L"below", 0);
}

// ---- Image string ----------------------------------------------------------------------------------

TEST_F(SimpleDrawingTest, ImageStringDrawsTheTitleWithGlyphsFromTheStrip)
{
    struct Case {
        LPCWSTR lpszMask;
        LPCWSTR lpszTitle;
        LPCWSTR lpszAlign;
        CPoint ptStart;  // where the first cell lands in the 40 x 10 control
    };
    const Case cases[] = {
        {L"0123456789:", L"12:34", L"", {0, 0}},
        {L"0123456789:", L"12:34", L"align=\"center\" valign=\"middle\"", {7, 1}},  // (40 - 25) / 2, (10 - 7) / 2
        {L"0123456789:", L"12:34", L"align=\"right\" valign=\"bottom\"", {15, 3}},
        {L"0123456789", L"12:34", L"", {0, 0}},  // the colon is not in the mask: a gap
        {L"0123456789:", L"9", L"align=\"right\"", {35, 0}},
        // A character outside the basic plane is one character: one gap, or one cell of the strip
        // (the strip's last cell stands for the emoji in the last two masks).
        {L"0123456789:", L"1\U0001F6004", L"", {0, 0}},
        {L"0123456789:", L"1\U0001F6004", L"align=\"right\"", {25, 0}},
        {L"0123456789\U0001F600", L"1\U0001F600:4", L"", {0, 0}},
        {L"0123456789\U0001F600", L"\U0001F600\U0001F600", L"align=\"center\"", {15, 0}},
    };
    const CString strImage = Digits();
    // The surface is 10 pixels wider and higher than the control, so drawing past its edges would
    // have somewhere to land.
    for (const Case& c : cases) {
        Surface surface(50, 20, kWhite);
        // The image comes before the mask because a mask without an image is refused.
        CImageString* pString =
            Make<CImageString>(CString(L"image=\"") + strImage + L"\" mask=\"" + c.lpszMask + L"\" title=\"" +
                                   c.lpszTitle + L"\" " + c.lpszAlign,
                               CRect(0, 0, 40, 10));
        // The strip is divided by the number of characters in the mask: 55 / 11 = 5, and 55 / 10
        // is also 5 in whole numbers. If an emoji counted as two, 55 / 12 would give 4.
        EXPECT_EQ(kGlyphWidth, pString->GetImageFrameSize().cx) << CStringA(c.lpszMask).GetString();
        surface.Draw(*pString);
        // The expected cells, a character at a time: the mask's place of each, its colour that cell's.
        const std::vector<CString> mask = Characters(c.lpszMask), title = Characters(c.lpszTitle);
        for (size_t i = 0; i < title.size(); ++i) {
            // Two to the right and three down is the middle of a 5 x 7 cell, so a start that is
            // one pixel off would still pass here; the checks after the loop look at the edges.
            const CPoint point(c.ptStart.x + static_cast<int>(i) * kGlyphWidth + 2, c.ptStart.y + 3);
            const auto found = std::find(mask.begin(), mask.end(), title[i]);
            // A character missing from the mask leaves white but keeps its width, so the
            // characters after it do not move up. The limit of 10 keeps the index within the
            // eleven colours.
            const COLORREF crExpected =
                found == mask.end() ? kWhite : kGlyphColors[std::min<size_t>(found - mask.begin(), 10)];
            ExpectColor(crExpected, surface.Pixel(point.x, point.y),
                        CString(c.lpszMask) + L" " + c.lpszTitle + L" " + c.lpszAlign, 0);
        }
        // Nothing after the last glyph, nothing above or below it.
        const int xEnd = c.ptStart.x + static_cast<int>(title.size()) * kGlyphWidth;
        // Skipped when the text ends at the control's right edge, x = 40, as it does for right
        // alignment.
        if (xEnd < 40) ExpectColor(kWhite, surface.Pixel(xEnd, c.ptStart.y + 3), L"after", 0);
        // Skipped when the text starts at row 0, where there is no row above it to read.
        if (c.ptStart.y > 0) ExpectColor(kWhite, surface.Pixel(c.ptStart.x + 2, c.ptStart.y - 1), L"above", 0);
    }
}

TEST_F(SimpleDrawingTest, ImageStringMaskNeedsAnImageFirst)
{
    const CString strImage = Digits();
    // The mask stands before the image here, so it is refused while the image that follows is
    // still taken.
    CImageString* pEarly = Make<CImageString>(CString(L"mask=\"0123456789\" image=\"") + strImage + L"\"",
                                              CRect(0, 0, 40, 10));
    EXPECT_TRUE(pEarly->GetMask().IsEmpty());
    // 55 / 4 is 13 in whole numbers, a width that fits no glyph: the sign that the mask never set
    // the frame count.
    EXPECT_EQ(55 / 4, pEarly->GetImageFrameSize().cx);  // still cut by the default 4 frames

    CImageString digits(nullptr, nullptr);
    EXPECT_EQ(L"0", digits.GetTitle());
    EXPECT_EQ(E_FAIL, digits.SetAttribute(L"mask", L"0123", TRUE));
    ASSERT_TRUE(digits.SetImage(strImage));
    // With an image in place it is now the empty mask itself that is refused, as it would give
    // zero frames to divide by.
    EXPECT_EQ(E_FAIL, digits.SetAttribute(L"mask", L"", TRUE));
    EXPECT_TRUE(digits.GetMask().IsEmpty());
    // The same success reads S_FALSE through the attribute and S_OK from SetMask.
    EXPECT_EQ(S_FALSE, digits.SetAttribute(L"mask", L"0123456789:", TRUE));
    EXPECT_EQ(S_OK, digits.SetMask(L"0123456789"));
    EXPECT_EQ(L"0123456789", digits.GetMask());
    // A new mask replaces the frame count of the one before it, from 11 to 10, and the frame width
    // is worked out again.
    EXPECT_EQ(10, digits.GetImageCount());
    EXPECT_EQ(CSize(5, 7), digits.GetImageFrameSize());
}

TEST_F(SimpleDrawingTest, ImageStringMaskIndexOfTitleCharacters)
{
    CImageString* pString = AddControl<CImageString>(5u, CRect(0, 0, 40, 10), CString(L"12:x4"));
    ASSERT_TRUE(pString->SetImage(Digits()));
    // The "1" occurs twice in this mask, at places 1 and 11, and the first place must win.
    ASSERT_EQ(S_OK, pString->SetMask(L"0123456789:1"));
    struct Case {
        int nIndex;
        int nExpected;
    };
    // Title places 3 ("x", not in the mask), 5 (past the end) and -1 all answer -1, so a caller
    // cannot tell a gap from a bad index.
    const Case cases[] = {{0, 1}, {1, 2}, {2, 10}, {3, -1}, {4, 4}, {5, -1}, {-1, -1}};
    for (const Case& c : cases) EXPECT_EQ(c.nExpected, pString->GetMaskIndex(c.nIndex)) << c.nIndex;
    // By characters: the emoji is the title's second character and the mask's twelfth cell.
    pString->SetTitle(L"1\U0001F6004");
    // The emoji follows eleven characters, so its place is 11. Counted in wchar_t units the title
    // would have four places and the "4" would sit at 3, where -1 is expected.
    ASSERT_EQ(S_OK, pString->SetMask(L"0123456789:\U0001F600"));
    EXPECT_EQ(12, pString->GetImageCount());
    const Case characters[] = {{0, 1}, {1, 11}, {2, 4}, {3, -1}};
    for (const Case& c : characters) EXPECT_EQ(c.nExpected, pString->GetMaskIndex(c.nIndex)) << c.nIndex;
}

TEST_F(SimpleDrawingTest, ImageStringNumbersAndCodeConstructors)
{
    // The number is turned into title text, sign included. Without a mask no glyph could be found
    // for it yet, and the constructor does not supply one.
    CImageString* pNumber =
        AddControl<CImageString>(6u, CRect(0, 0, 40, 10), -42, DUI_HALIGN_RIGHT, DUI_VALIGN_BOTTOM, TRUE, TRUE);
    EXPECT_EQ(L"-42", pNumber->GetTitle());
    EXPECT_EQ(DUI_HALIGN_RIGHT, pNumber->GetHAlign());
    EXPECT_EQ(DUI_VALIGN_BOTTOM, pNumber->GetVAlign());
    EXPECT_FALSE(pNumber->GetResponse());
    EXPECT_TRUE(pNumber->GetDisable());
    EXPECT_EQ(12, pNumber->GetFontSize());
    EXPECT_TRUE(pNumber->GetMask().IsEmpty());

    // Drops what setting up the control may have asked for, so the single update below belongs to
    // SetNumber.
    m_dialog.updates.clear();
    pNumber->SetNumber(2024);
    EXPECT_EQ(L"2024", pNumber->GetTitle());
    ASSERT_EQ(1u, m_dialog.updates.size());
    // New text means other glyphs, so the buffered image cannot be reused as it can for an
    // animation step.
    EXPECT_TRUE(m_dialog.updates[0].bRebuild);

    CImageString* pText = AddControl<CImageString>(7u, CRect(0, 0, 40, 10), CString(L"08:15"));
    EXPECT_EQ(L"08:15", pText->GetTitle());
    EXPECT_EQ(DUI_HALIGN_LEFT, pText->GetHAlign());
}

// ---- Animated image --------------------------------------------------------------------------------

TEST_F(SimpleDrawingTest, AnimatedImageStepsEveryTimerCountTicksAndWraps)
{
    // No timer-count is given, so the default of 5 applies: four ticks that do nothing and a fifth
    // that steps.
    CDuiAnimateImage* pAnimation = MakeAnimation(L"run=\"true\"");
    ASSERT_TRUE(pAnimation->GetRun());
    EXPECT_TRUE(pAnimation->GetAnimationRunning());
    // Drawing once also builds the buffer, which the later steps must leave valid.
    EXPECT_EQ(kRed, ShownFrame(*pAnimation));
    m_dialog.updates.clear();

    const COLORREF frames[] = {kGreen, kBlue, kYellow, kRed};
    // The last colour is red again: after index 3 the next step goes to 0 and not to 4.
    for (COLORREF crFrame : frames) {
        for (int i = 1; i < 5; ++i) EXPECT_FALSE(pAnimation->DispatchTimerTick());
        EXPECT_TRUE(pAnimation->DispatchTimerTick());
        // A step only copies another cell of the buffer.
        EXPECT_TRUE(pAnimation->GetCacheValid());
        EXPECT_EQ(crFrame, ShownFrame(*pAnimation));
    }
    EXPECT_EQ(0, pAnimation->GetIndex());
    EXPECT_EQ(4u, m_dialog.updates.size());
    // Twenty ticks give four updates, one per step, and none of them asks for a rebuild.
    EXPECT_EQ(4u, CopyOnlyUpdates());
}

TEST_F(SimpleDrawingTest, AnimatedImageTicksOnlyWhileRunningAndShown)
{
    CDuiAnimateImage* pAnimation = MakeAnimation(L"timer-count=\"3\"");
    EXPECT_EQ(3, pAnimation->GetTimerCount());
    // Six ticks would be two steps at a count of 3, if a stopped animation counted them.
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(pAnimation->OnTimerTick());  // stopped
    EXPECT_EQ(0, pAnimation->GetIndex());

    EXPECT_TRUE(pAnimation->SetRun(TRUE));
    // Two of the three ticks needed; after the stop and restart a single further tick completes
    // the count.
    pAnimation->OnTimerTick();
    pAnimation->OnTimerTick();
    EXPECT_FALSE(pAnimation->SetRun(FALSE));  // the tick count survives the stop
    pAnimation->SetRun(TRUE);
    EXPECT_TRUE(pAnimation->OnTimerTick());
    EXPECT_EQ(1, pAnimation->GetIndex());

    pAnimation->SetVisibleState(FALSE);
    // With the control's own visible flag off the ticks have no effect, although it is still set
    // to run.
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(pAnimation->OnTimerTick());
    EXPECT_EQ(1, pAnimation->GetIndex());

    // Hidden by its container it still steps, without asking for a repaint.
    pAnimation->SetVisibleState(TRUE);
    pAnimation->SetHideState(TRUE);
    m_dialog.updates.clear();
    // Three ticks make one step, from 1 to 2, which will be seen when the container shows the
    // control again.
    for (int i = 0; i < 3; ++i) pAnimation->OnTimerTick();
    EXPECT_EQ(2, pAnimation->GetIndex());
    EXPECT_TRUE(m_dialog.updates.empty());
}

TEST_F(SimpleDrawingTest, AnimatedImageRunTextStartsOnlyOnTrue)
{
    struct Case {
        LPCWSTR lpszValue;
        HRESULT hrExpected;
        BOOL bRun;
    };
    // In sequence, starting stopped.
    const Case cases[] = {
        {L"true", S_OK, TRUE}, {L"1", S_OK, FALSE}, {L"true", S_OK, TRUE},
        {L"TRUE", S_OK, FALSE}, {L"", E_FAIL, FALSE},
    };
    CDuiAnimateImage* pAnimation = MakeAnimation();
    // One control goes through the whole table. Each "true" stands before a value that should stop
    // it, so the stop is a real change. "1" and "TRUE" are accepted but mean stop; the empty text
    // is refused.
    for (const Case& c : cases) {
        EXPECT_EQ(c.hrExpected, pAnimation->SetAttribute(L"run", c.lpszValue, FALSE)) << c.lpszValue;
        EXPECT_EQ(c.bRun, pAnimation->GetRun()) << c.lpszValue;
    }
    // The second argument decides the success code: S_FALSE here, against S_OK for the same text
    // with FALSE in the loop.
    EXPECT_EQ(S_FALSE, pAnimation->SetRunText(L"true", TRUE));
}

TEST_F(SimpleDrawingTest, AnimatedImageWhileDisabledRefusesRunChangesButKeepsRunning)
{
    // The animation has to be started before it is disabled, as a disabled one refuses the change.
    CDuiAnimateImage* pAnimation = MakeAnimation(L"run=\"true\" timer-count=\"1\"");
    pAnimation->SetDisable(TRUE);
    EXPECT_EQ(E_FAIL, pAnimation->SetRunText(L"false"));
    // The refusal covers both arguments: neither the stop nor the jump to index 2 happens.
    EXPECT_FALSE(pAnimation->SetRun(FALSE, 2));
    EXPECT_TRUE(pAnimation->GetRun());
    EXPECT_EQ(0, pAnimation->GetIndex());
    // A timer count of 1 therefore behaves like 2: this tick does nothing and the next one steps.
    EXPECT_FALSE(pAnimation->OnTimerTick());  // a skin's animation steps every other tick at most
    EXPECT_TRUE(pAnimation->OnTimerTick());  // the tick looks at the run and visible flags only
    EXPECT_EQ(1, pAnimation->GetIndex());

    // "disable" is handled first, so the "run" after it meets a disabled control and is refused.
    CDuiAnimateImage* pDisabled = MakeAnimation(L"disable=\"1\" run=\"true\"");
    EXPECT_FALSE(pDisabled->GetRun());
}

TEST_F(SimpleDrawingTest, AnimatedImageIndexStaysInsideTheFrames)
{
    struct Case {
        LPCWSTR lpszIndex;
        HRESULT hrExpected;
        int nIndexAfter;
    };
    // In sequence, with 4 frames.
    const Case cases[] = {
        {L"3", S_FALSE, 3}, {L"4", E_FAIL, 3}, {L"-1", E_FAIL, 3}, {L"7", E_FAIL, 3}, {L"0", S_FALSE, 0},
    };
    CDuiAnimateImage* pAnimation = MakeAnimation();
    // The cases build on each other: the three refused values must leave the 3 set by the first
    // one.
    for (const Case& c : cases) {
        EXPECT_EQ(c.hrExpected, pAnimation->SetAttribute(L"index", c.lpszIndex, TRUE)) << c.lpszIndex;
        EXPECT_EQ(c.nIndexAfter, pAnimation->GetIndex()) << c.lpszIndex;
    }

    struct RunCase {
        int nIndex;
        int nIndexAfter;
    };
    // An index outside 0 to 3 is passed over without changing the shown frame, so after 2 both 4
    // and -1 still leave 2.
    const RunCase runCases[] = {{2, 2}, {4, 2}, {-1, 2}, {3, 3}, {0, 0}};
    for (const RunCase& c : runCases) {
        EXPECT_FALSE(pAnimation->SetRun(FALSE, c.nIndex));
        EXPECT_EQ(c.nIndexAfter, pAnimation->GetIndex()) << c.nIndex;
    }

    // The default ten frames: index 10 is one too many.
    CDuiAnimateImage* pTen = AddControl<CDuiAnimateImage>(9u, CRect(0, 0, 20, 20));
    // The run change succeeds even though its index is refused; the result speaks for the run
    // state only.
    EXPECT_TRUE(pTen->SetRun(TRUE, 10));
    EXPECT_EQ(0, pTen->GetIndex());
    EXPECT_TRUE(pTen->SetRun(TRUE, 9));
    EXPECT_EQ(9, pTen->GetIndex());
}

TEST_F(SimpleDrawingTest, AnimatedImageMaxIndexNeedsAnImageAndAtLeastOneFrame)
{
    struct Case {
        LPCWSTR lpszValue;
        HRESULT hrExpected;
        int nMaxAfter;
    };
    const Case cases[] = {
        {L"0", E_FAIL, 4}, {L"-2", E_FAIL, 4}, {L"", E_FAIL, 4}, {L"abc", E_FAIL, 4}, {L"2", S_FALSE, 2},
    };
    for (const Case& c : cases) {
        // A new animation for each case, so a refused value is always measured against 4 frames.
        CDuiAnimateImage* pAnimation = MakeAnimation();
        EXPECT_EQ(c.hrExpected, pAnimation->SetAttribute(L"maxindex", c.lpszValue, TRUE)) << c.lpszValue;
        EXPECT_EQ(c.nMaxAfter, pAnimation->GetMaxIndex()) << c.lpszValue;
        EXPECT_EQ(c.nMaxAfter, pAnimation->GetImageCount()) << c.lpszValue;
        // The 40-pixel strip is divided again when the count changes: 10 per frame for 4, 20 for
        // 2.
        EXPECT_EQ(40 / c.nMaxAfter, pAnimation->GetImageFrameSize().cx) << c.lpszValue;
    }

    CDuiAnimateImage bare(nullptr, nullptr);
    // There is nothing to divide without an image, so even a valid number is refused and the
    // default of 10 stays.
    EXPECT_EQ(E_FAIL, bare.SetMaxIndex(L"4"));
    EXPECT_EQ(10, bare.GetMaxIndex());

    // Fewer frames than the shown index: back to the first.
    CDuiAnimateImage* pAnimation = MakeAnimation(L"index=\"3\"");
    m_dialog.updates.clear();
    // Index 3 does not exist among two frames, so it falls back to 0. One rebuild covers both the
    // new count and the new index.
    EXPECT_EQ(S_OK, pAnimation->SetMaxIndex(L"2"));
    EXPECT_EQ(0, pAnimation->GetIndex());
    ASSERT_EQ(1u, m_dialog.updates.size());
    EXPECT_TRUE(m_dialog.updates[0].bRebuild);
    // The first of two frames is the strip's left half: red, then green.
    Surface surface(20, 20, kGray);
    // Each frame is now 20 wide and fills the control: red from x = 0 to 9, green from 10 to 19.
    // Centred vertically it covers rows 5 to 14, so row 10 is inside.
    surface.Draw(*pAnimation);
    ExpectColor(kRed, surface.Pixel(5, 10), L"left", 0);
    ExpectColor(kGreen, surface.Pixel(15, 10), L"right", 0);
}

// A 10-pixel frame centred in 6 pixels starts at (6 - 10) / 2 = -2 and hangs over on both sides.
// Were it not clipped to its own cell, the neighbouring frames would show in the outer columns.
TEST_F(SimpleDrawingTest, AnimatedImageFramesLargerThanTheControlStayInTheirCells)
{
    CDuiAnimateImage* pAnimation = Make<CDuiAnimateImage>(
        CString(L"image=\"") + Frames() + L"\" maxindex=\"4\" align=\"center\" valign=\"middle\"", CRect(0, 0, 6, 6));
    for (int nIndex = 0; nIndex < 4; ++nIndex) {
        // Stopping with an index picks the frame directly, without counting ticks.
        pAnimation->SetRun(FALSE, nIndex);
        Surface surface(10, 10, kGray);
        surface.Draw(*pAnimation);
        const COLORREF crFrame = std::vector<COLORREF>{kRed, kGreen, kBlue, kYellow}[nIndex];
        ExpectColor(crFrame, surface.Pixel(0, 3), L"left column", 0);
        ExpectColor(crFrame, surface.Pixel(5, 3), L"right column", 0);
        ExpectColor(kGray, surface.Pixel(6, 3), L"outside", 0);
    }
}

TEST_F(SimpleDrawingTest, AnimatedImageWithoutImageShowsTheBackground)
{
    CDuiAnimateImage* pAnimation = AddControl<CDuiAnimateImage>(9u, CRect(0, 0, 20, 20));
    EXPECT_TRUE(pAnimation->GetResponse());
    EXPECT_EQ(10, pAnimation->GetImageCount());
    EXPECT_EQ(5, pAnimation->GetTimerCount());
    pAnimation->SetRun(TRUE);
    // Without a picture the frame count is still 10, so the index moves on after five ticks
    // although there is nothing to show.
    for (int i = 0; i < 5; ++i) pAnimation->OnTimerTick();
    EXPECT_EQ(1, pAnimation->GetIndex());
    EXPECT_EQ(kGray, ShownFrame(*pAnimation));
}

// ---- Factories and tags ----------------------------------------------------------------------------

TEST_F(SimpleDrawingTest, EachControlIsMadeByItsOwnTagOnly)
{
    struct Case {
        LPCWSTR lpszTag;
        // The factories are static functions, so the table can hold plain pointers to them and run
        // the same checks on every control.
        LPCTSTR (*pfnGetTag)();
        CControlBase* (*pfnCreate)(LPCTSTR, HWND, CDuiObject*);
    };
    const Case cases[] = {
        {L"area", &CArea::GetControlTag, &CArea::CreateControl},
        {L"frame", &CDuiFrame::GetControlTag, &CDuiFrame::CreateControl},
        {L"rect", &CRectangle::GetControlTag, &CRectangle::CreateControl},
        {L"imgstr", &CImageString::GetControlTag, &CImageString::CreateControl},
        {L"animateimg", &CDuiAnimateImage::GetControlTag, &CDuiAnimateImage::CreateControl},
        {L"img", &CDuiPicture::GetControlTag, &CDuiPicture::CreateControl},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(c.lpszTag, c.pfnGetTag());
        // The factory hands out a new object that belongs to the caller; the unique_ptr deletes it
        // at the end of the round.
        std::unique_ptr<CControlBase> pControl(c.pfnCreate(c.lpszTag, nullptr, &m_dialog));
        ASSERT_NE(nullptr, pControl.get()) << c.lpszTag;
        EXPECT_TRUE(pControl->IsClass(c.lpszTag));
        EXPECT_STREQ(c.lpszTag, pControl->GetClassTag());
        EXPECT_EQ(nullptr, pControl->GetBaseClassTag());
        EXPECT_EQ(pControl->GetParent(), &m_dialog);
        for (const Case& other : cases) {
            // Compared by address, so each control is tried against the five other tags and never
            // against its own.
            if (&other == &c) continue;
            EXPECT_FALSE(pControl->IsClass(other.lpszTag)) << c.lpszTag << " is no " << other.lpszTag;
            EXPECT_EQ(nullptr, c.pfnCreate(other.lpszTag, nullptr, &m_dialog)) << c.lpszTag;
        }
        CString strUpper = c.lpszTag;
        strUpper.MakeUpper();
        // Tags are compared with regard to case, so "AREA" makes nothing.
        EXPECT_EQ(nullptr, c.pfnCreate(strUpper, nullptr, &m_dialog)) << strUpper.GetString();
    }
}

TEST_F(SimpleDrawingTest, CodeConstructedDrawingControlsTakeNoMouse)
{
    CArea area(nullptr, &m_dialog, 11, CRect(0, 0, 10, 10), 0, 0, RGB(0, 0, 255), TRUE);
    CDuiFrame frame(nullptr, &m_dialog, 12, CRect(0, 0, 10, 10));
    CRectangle rect(nullptr, &m_dialog, 13, CRect(0, 0, 10, 10));
    // The list type is written out because the three addresses have different types, from which no
    // common element type could be deduced.
    for (CControlBase* pControl : std::initializer_list<CControlBase*>{&area, &frame, &rect}) {
        EXPECT_FALSE(pControl->GetResponse()) << pControl->GetClassTag();
        EXPECT_FALSE(pControl->GetDisable()) << pControl->GetClassTag();
    }
    // A frame made in code without a colour has a fully transparent pen, so it shows nothing until
    // a frame colour is set.
    EXPECT_EQ(0u, frame.GetFrameColor().GetValue());
    EXPECT_EQ(1, frame.GetFrameWidth());
    EXPECT_EQ(0xFEFFFFFFu, rect.GetColor().GetValue());
    Surface surface(10, 10, kWhite);
    surface.Draw(area);
    // Both transparencies are 0, so the blue must cover the white completely and match exactly.
    ExpectColor(kBlue, surface.Pixel(5, 5), L"opaque area", 0);
}

// ---- A sample for the eye ----------------------------------------------------------------------

TEST_F(SimpleDrawingTest, SampleOfEveryDrawingControl)
{
    Surface surface(200, 60, RGB(40, 60, 90));
    Make<CArea>(L"color=\"ffffff\" begin-transparent=\"0\" end-transparent=\"100\"", CRect(0, 0, 200, 30));
    Make<CRectangle>(L"color=\"160,255,128,0\"", CRect(10, 35, 60, 55));
    Make<CDuiFrame>(L"crframe=\"255,255,0\" frame-width=\"2\" dashstyle=\"dash\"", CRect(5, 32, 65, 58));
    CImageString* pClock = Make<CImageString>(CString(L"image=\"") + Digits() + L"\" mask=\"0123456789:\" title=\"12:34\" "
                                                                              L"align=\"center\" valign=\"middle\"",
                                              CRect(70, 35, 130, 55));
    CDuiAnimateImage* pSpinner = MakeAnimation(L"run=\"true\" timer-count=\"1\"");
    // MakeAnimation places its control at the origin, where the area is, so it is moved to its own
    // spot in the sample.
    pSpinner->SetRect(CRect(140, 35, 160, 55));
    // The timer count of 1 is held to the smallest allowed number of ticks, so this loop makes
    // exactly one step, from red to green.
    for (int i = 0; i < kDuiMinAnimationTicks; ++i) pSpinner->OnTimerTick();
    CDuiPicture* pPicture = Make<CDuiPicture>(CString(L"mode=\"tile\" image=\"") + Frames() + L"\" img-count=\"1\"",
                                              CRect(165, 35, 195, 55));
    // The controls are drawn in the order they are held by the dialog, and each blends with what
    // is already on the surface.
    for (CControlBase* pControl : m_dialog.controls) surface.Draw(*pControl);
    // The title is 5 * 5 = 25 wide in 60 pixels, so it starts at (60 - 25) / 2 = 17. Offset 20
    // lies in the first cell, the "1", and row 45 is within its rows 41 to 47.
    ExpectColor(GlyphColor(L'1'), surface.Pixel(pClock->GetRect().left + 20, 45), L"clock", 0);
    ExpectColor(kGreen, surface.Pixel(150, 45), L"spinner", 0);
    EXPECT_NE(nullptr, pPicture->GetImage());
    // Saving answers with an empty text on failure, so this also checks that the sample was
    // written.
    EXPECT_FALSE(surface.Save(L"simple_drawing_sample").empty());
}

}  // namespace
