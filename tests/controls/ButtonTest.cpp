// Push and image buttons: faces by state, click against press-and-leave, Space and shortcuts,
// the hover fade stepped by timer ticks, the button picture and title, attributes and tags.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "ControlColours.h"
#include "DuiButton.h"
#include "DuiDraw.h"
#include "ImageButton.h"
#include "InputControlsTestKit.h"

using namespace InputControlsTest;
using ControlTest::RecordingHandler;
using ControlTest::RecordingServices;

namespace {

// Right and bottom are exclusive, so the button covers x 10..49 and y 10..29.
const CRect kButtonRect(10, 10, 50, 30);  // 40 x 20, over one 20 x 20 frame stretched
// The centre of kButtonRect: (10 + 50) / 2 = 30 and (10 + 30) / 2 = 20. It serves both as the
// mouse position and as the pixel that PaintedCentre reads.
const CPoint kInside(30, 20);
// Beyond the button's right edge at 50 and its bottom at 30.
const CPoint kOutside(100, 100);

// Fixture for all the button tests. GoogleTest builds a new one for each test, so the dialog and
// the surface start fresh every time, while the skin is shared by the whole suite. Tests that loop
// over cases make their own local dialog on top of this, so that messages, focus and hover state
// from one case cannot reach the next.
class ButtonTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. Pictures that a test writes under the skin's
    // path go to a place the other tests use too, so each needs a file name of its own.
    static void SetUpTestSuite() { s_pSkin = new Skin; }
    static void TearDownTestSuite()
    {
        delete s_pSkin;
        s_pSkin = nullptr;
    }

    // A button with the red/green/blue/white face strip at kButtonRect.
    template <typename T = CDuiButton>
    T* AddFacedButton(LPCWSTR lpszExtraXml = L"")
    {
        T* pButton = AddTo<T>(dialog);
        CString strXml;
        // The extra attributes go in last and must be complete name='value' pairs. No image count
        // is given, so the button's default of 4 applies and the 80 x 20 strip splits into frames
        // of 20 x 20.
        strXml.Format(L"<c image='skins\\strip.png' pos='10,10,50,30' %s/>", lpszExtraXml);
        LoadXml(*pButton, strXml);
        return pButton;
    }

    // Paints the control afresh and returns the pixel at kInside. The surface is cleared first, so
    // the colour cannot be left over from an earlier paint. It is only meaningful for a control
    // that covers kInside.
    COLORREF PaintedCentre(CControlBase& control)
    {
        surface.Clear();
        surface.Paint(control);
        return surface.Pixel(kInside.x, kInside.y);
    }

    // Plays the part of the timer: ticks by hand until the fade reports that it has stopped, and
    // returns how many ticks that took. The limit keeps a fade that never ends from hanging the
    // run; the test then sees 50 and fails on the count.
    static int TicksUntilStill(CDuiButton& button, int nLimit = 50)
    {
        int nTicks = 0;
        while (button.GetAnimationRunning() && nTicks < nLimit) {
            button.OnTimerTick();
            ++nTicks;
        }
        return nTicks;
    }

    static inline Skin* s_pSkin = nullptr;
    FakeDialog dialog;
    // Large enough for every button painted on it; the widest is 120 x 40 and the tallest 60 x 60.
    Surface surface{120, 120};
};

// ---- Faces -------------------------------------------------------------------------------------

TEST_F(ButtonTest, EachStateShowsItsFaceFrameWithoutRebuildingTheStrip)
{
    CDuiButton* pButton = AddFacedButton();
    ASSERT_NE(nullptr, pButton->GetImage());

    // One action on the button together with the state and the face colour expected right after
    // it.
    struct Step {
        const char* pszWhat;
        std::function<void(CDuiButton&)> act;
        int nState;
        bool (*pColour)(COLORREF);
    };
    // The steps run in order on one button, and each starts from the state the previous one left.
    // The release gives hover because the pointer is still inside, and enabling gives normal
    // because the pointer had left before the button was disabled. Reordering them changes the
    // expected states.
    const Step steps[] = {
        {"at rest", [](CDuiButton&) {}, CDuiButton::STATE_NORMAL, IsRed},
        {"hover", [](CDuiButton& b) { b.DispatchMouseMove(0, kInside); }, CDuiButton::STATE_HOVER, IsGreen},
        {"pressed", [](CDuiButton& b) { b.DispatchLButtonDown(0, kInside); }, CDuiButton::STATE_PRESSED, IsBlue},
        {"released inside", [](CDuiButton& b) { b.DispatchLButtonUp(0, kInside); }, CDuiButton::STATE_HOVER, IsGreen},
        {"left", [](CDuiButton& b) { b.DispatchMouseMove(0, kOutside); }, CDuiButton::STATE_NORMAL, IsRed},
        {"disabled", [](CDuiButton& b) { b.SetDisable(TRUE); }, CDuiButton::STATE_DISABLED, IsWhite},
        {"enabled", [](CDuiButton& b) { b.SetDisable(FALSE); }, CDuiButton::STATE_NORMAL, IsRed},
    };
    for (const Step& step : steps) {
        step.act(*pButton);
        EXPECT_EQ(step.nState, pButton->GetButtonState()) << step.pszWhat;
        EXPECT_TRUE(step.pColour(PaintedCentre(*pButton))) << step.pszWhat << std::hex << PaintedCentre(*pButton);
    }

    // A hover change copies another slot of the strip that is already there.
    pButton->DispatchMouseMove(0, kInside);
    // The loop ended in the normal state, so the move above is a real change to hover and the last
    // recorded update belongs to it.
    ASSERT_FALSE(dialog.updates.empty());
    EXPECT_FALSE(dialog.updates.back().bRebuild);
    EXPECT_TRUE(pButton->GetCacheValid());
}

TEST_F(ButtonTest, ADisabledButtonIgnoresTheMouseAndGreysItsTitle)
{
    // This button has no picture, so red pixels can only come from the title.
    CDuiButton* pButton = AddTo<CDuiButton>(dialog);
    LoadXml(*pButton, L"<c title='Go' crtext='FF0000' fontwidth='16' pos='10,10,90,40'/>");
    const CRect rcButton(10, 10, 90, 40);
    surface.Paint(*pButton);
    // A low minimum instead of an exact count, since the number of fully red pixels depends on how
    // the font is rendered.
    EXPECT_GT(surface.Count(rcButton, IsRed), 5);

    pButton->SetDisable(TRUE);
    // FALSE means that the event was not taken. The move goes through the dispatcher and the press
    // straight to the handler, so both ways in are covered.
    EXPECT_FALSE(pButton->DispatchMouseMove(0, CPoint(20, 20)));
    EXPECT_FALSE(pButton->OnLButtonDown(0, CPoint(20, 20)));
    EXPECT_EQ(CDuiButton::STATE_DISABLED, pButton->GetButtonState());
    EXPECT_TRUE(CodesFrom(dialog, pButton->GetID()).empty());

    surface.Clear();
    surface.Paint(*pButton);
    EXPECT_EQ(0, surface.Count(rcButton, IsRed));
    // The check for no red would also pass if the title had vanished; this one proves that it is
    // still drawn, in grey.
    EXPECT_GT(surface.Count(rcButton, IsGreyInk), 5);
}

TEST_F(ButtonTest, TheTitleIsCentredByDefault)
{
    CDuiButton* pButton = AddTo<CDuiButton>(dialog);
    LoadXml(*pButton, L"<c title='Wide title' crtext='FF0000' pos='0,0,120,40'/>");
    surface.Paint(*pButton);
    // The bounding box starts inside out, with left 120 and right -1, and grows with each ink
    // pixel. If nothing is found, right stays below left and the assertion after the loop reports
    // it.
    int nLeft = 120, nRight = -1, nTop = 40, nBottom = -1;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 120; ++x) {
            const COLORREF cr = surface.Pixel(x, y);
            // Loose enough to take in the softened edges of the red letters, while the limit on
            // green keeps white out.
            if (GetRValue(cr) > 150 && GetGValue(cr) < 150) {
                nLeft = std::min(nLeft, x);
                nRight = std::max(nRight, x);
                nTop = std::min(nTop, y);
                nBottom = std::max(nBottom, y);
            }
        }
    }
    ASSERT_GE(nRight, nLeft) << "no title drawn";
    // Compares the left margin with the right one. Ink from x 30 to x 88, for example, gives 30
    // against 119 - 88 = 31, a difference of 1.
    EXPECT_LE(std::abs(nLeft - (119 - nRight)), 4) << nLeft << ".." << nRight;
    // The vertical tolerance is wider because these letters have no descenders, so their ink does
    // not fill the line evenly above and below its middle.
    EXPECT_LE(std::abs(nTop - (39 - nBottom)), 8) << nTop << ".." << nBottom;
}

TEST_F(ButtonTest, TheButtonPictureSitsAboveTheCentreWhenThereIsATitle)
{
    struct Case {
        LPCWSTR lpszTitle;
        int nTop;  // of the 10 x 10 picture in a 60 x 60 button
    };
    // Without a title the picture is centred: (60 - 10) / 2 = 25. That is also its left edge in
    // both cases, so it covers x 25..34.
    const Case cases[] = {
        {L"", 25},
        {L"T", 15},  // (60 - 20 - 10) / 2
    };
    for (const Case& c : cases) {
        FakeDialog local;
        CDuiButton* pButton = AddTo<CDuiButton>(local);
        CString strXml;
        strXml.Format(L"<c img-btn='skins\\dot.png' title='%s' crtext='00FF00' pos='0,0,60,60'/>", c.lpszTitle);
        LoadXml(*pButton, strXml);
        ASSERT_EQ(CSize(10, 10), pButton->GetBtnImageSize());

        surface.Clear();
        surface.Paint(*pButton);
        // The first two checks hit the picture's top left and bottom right pixels, and the next
        // two look one row above and one column to the right. Together they pin down its position
        // and its size.
        EXPECT_TRUE(IsBlue(surface.Pixel(25, c.nTop))) << c.nTop;
        EXPECT_TRUE(IsBlue(surface.Pixel(34, c.nTop + 9))) << c.nTop;
        EXPECT_FALSE(IsBlue(surface.Pixel(25, c.nTop - 1))) << c.nTop;
        EXPECT_FALSE(IsBlue(surface.Pixel(35, c.nTop + 9))) << c.nTop;

        // Pressed, everything moves one pixel right and down.
        pButton->DispatchLButtonDown(0, CPoint(5, 5));
        surface.Clear();
        surface.Paint(*pButton);
        // Moved by one, the picture covers x 26..35 and begins at nTop + 1. Its new bottom right
        // corner must be blue and its old top left corner must be clear.
        EXPECT_TRUE(IsBlue(surface.Pixel(35, c.nTop + 10))) << c.nTop;
        EXPECT_FALSE(IsBlue(surface.Pixel(25, c.nTop))) << c.nTop;
    }
}

TEST_F(ButtonTest, TheFocusRectangleFollowsShowFocus)
{
    struct Case {
        LPCWSTR lpszShowFocus;
        bool bShown;
    };
    // The value is compared with regard to case: "true" turns the rectangle on, while "TRUE"
    // counts as off.
    const Case cases[] = {{L"1", true}, {L"true", true}, {L"TRUE", false}, {L"0", false}};
    for (const Case& c : cases) {
        FakeDialog local;
        CDuiButton* pButton = AddTo<CDuiButton>(local);
        CString strXml;
        strXml.Format(L"<c image='skins\\strip.png' showfocus='%s' pos='0,0,60,30'/>", c.lpszShowFocus);
        LoadXml(*pButton, strXml);
        local.SetFocusControl(pButton);
        EXPECT_TRUE(pButton->GetFocusFlag());
        surface.Clear();
        surface.Paint(*pButton);
        // The dotted line runs along row 3 from x 3 over the red face.
        const int nGrey = surface.Count(CRect(3, 3, 57, 4), IsMidGrey);
        // The area is one row of 54 pixels and a dotted line colours just some of them, so more
        // than 10 grey ones count as shown.
        EXPECT_EQ(c.bShown, nGrey > 10) << CString(c.lpszShowFocus).GetString() << " " << nGrey;

        local.SetFocusControl(nullptr);
        EXPECT_FALSE(pButton->GetFocusFlag());
        surface.Clear();
        surface.Paint(*pButton);
        // Besides showing that the rectangle goes away with the focus, this proves that the face
        // itself adds no grey to the row counted above.
        EXPECT_EQ(0, surface.Count(CRect(3, 3, 57, 4), IsMidGrey));
    }
}

TEST_F(ButtonTest, AnImageCountBelowOneCountsAsOne)
{
    // Zero and a negative count are both raised to 1, so the frame width is never worked out by
    // dividing by zero or by a negative number.
    for (LPCWSTR lpszCount : {L"0", L"-3"}) {
        FakeDialog local;
        CDuiButton* pButton = AddTo<CDuiButton>(local);
        CString strXml;
        strXml.Format(L"<c img-count='%s' image='skins\\strip.png' pos='10,10,50,30'/>", lpszCount);
        LoadXml(*pButton, strXml);
        EXPECT_EQ(1, pButton->GetImageCount());
        EXPECT_EQ(CSize(80, 20), pButton->GetImageFrameSize());  // the whole strip is the one frame
        // Every look shows that frame: its red left edge at the button's left.
        for (auto act : {+[](CDuiButton&) {}, +[](CDuiButton& b) { b.DispatchMouseMove(0, kInside); },
                         +[](CDuiButton& b) { b.SetDisable(TRUE); }}) {
            // The looks follow one another on the same button. States such as hover and disabled
            // have no frame of their own here, so the choice of frame must fall back to the only
            // one.
            act(*pButton);
            surface.Clear();
            surface.Paint(*pButton);
            // One pixel in from the left edge and half-way down. The whole strip is squeezed into
            // the button, so its red part lies at the left in every look.
            EXPECT_TRUE(IsRed(surface.Pixel(11, 20))) << std::hex << surface.Pixel(11, 20);
        }
    }
}

// Faces as large as the button are blended from a premultiplied copy of the strip picture; every
// face must be what GDI+ draws for it (a nine-part frame with corners of 4), translucent pixels
// included, over a background of many colours, whether the button draws into a DIB or into a
// bitmap like a window's. A stretched face is left to GDI+ and still drawn right.
TEST_F(ButtonTest, FacesGiveThePixelsGdiplusDrawsForThemBlendedOrNot)
{
    // Frames of 24 x 20 in every alpha, each frame in other colours.
    auto writeFrames = [](const std::wstring& path, int nFrames) {
        // The first colour argument is alpha, here (x * 23 + y * 11 + f * 60) % 256. At x 12, y 5
        // in frame 1 that is 276 + 55 + 60 = 391, which wraps to 135. Neighbouring pixels and
        // frames differ, so a face taken from the wrong place shows up in the comparison.
        Gdiplus::Bitmap bitmap(24 * nFrames, 20, PixelFormat32bppARGB);
        for (int f = 0; f < nFrames; ++f) {
            for (int y = 0; y < 20; ++y) {
                for (int x = 0; x < 24; ++x) {
                    bitmap.SetPixel(f * 24 + x, y,
                                    Gdiplus::Color(static_cast<BYTE>((x * 23 + y * 11 + f * 60) % 256),
                                                   static_cast<BYTE>(x * 10 + f * 20), static_cast<BYTE>(y * 12),
                                                   static_cast<BYTE>(255 - f * 60)));
                }
            }
        }
        return SavePng(bitmap, path);
    };
    ASSERT_TRUE(writeFrames(s_pSkin->Path(L"skins\\alpha4.png"), 4));
    ASSERT_TRUE(writeFrames(s_pSkin->Path(L"skins\\alpha3.png"), 3));
    // One picture and button size, with the number of faces the button is expected to blend
    // itself. Zero means that GDI+ draws them all.
    struct Case {
        const char* pszWhat;
        LPCWSTR lpszPicture;
        int nImageCount;
        CRect rc;
        int nBlended;  // faces the button blends itself
        LPCWSTR lpszFirstPicture;  // painted with three frames before the picture: null for none
    };
    // Faces are blended only where the button has exactly the frame's size of 24 x 20, as in
    // CRect(5, 7, 29, 27). The stretched case is 40 x 30. With three frames the count is still 4,
    // because the disabled state gets a face as well.
    const Case cases[] = {
        {"four frames", L"skins\\alpha4.png", 4, CRect(5, 7, 29, 27), 4, nullptr},
        // As a library row's buttons are made: three frames, the disabled face repeating the last.
        {"three frames", L"skins\\alpha3.png", 3, CRect(11, 3, 35, 23), 4, nullptr},
        {"stretched", L"skins\\alpha4.png", 4, CRect(3, 4, 43, 34), 0, nullptr},
        // The copy made of a smaller picture must not serve the larger one that replaced it.
        {"four frames after three", L"skins\\alpha4.png", 4, CRect(5, 7, 29, 27), 4, L"skins\\alpha3.png"},
    };
    auto paintBackground = [](CDC& dc) {
        // Fills the whole 48 x 40 surface with a colour that changes from pixel to pixel, so a
        // face laid over the wrong part of the background gives wrong pixels.
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 48; ++x) dc.SetPixel(x, y, RGB(x * 5, y * 6, (x * y) % 256));
        }
    };
    // The state's face as GDI+ draws it, over the background, into a buffer compatible with the target.
    auto drawExpected = [&](Surface& expected, Gdiplus::Image* pImage, const CRect& rc, int nFrame) {
        paintBackground(expected.DC());
        CDC dcBuffer;
        CBitmap bitmap;
        dcBuffer.CreateCompatibleDC(&expected.DC());
        bitmap.CreateCompatibleBitmap(&expected.DC(), rc.Width(), rc.Height());
        HGDIOBJ hOld = dcBuffer.SelectObject(bitmap.GetSafeHandle());
        // The background has to be in the buffer before the face is drawn, because translucent
        // pixels mix with what is already there.
        dcBuffer.BitBlt(0, 0, rc.Width(), rc.Height(), &expected.DC(), rc.left, rc.top, SRCCOPY);
        {
            // The inner block destroys the Graphics object before GDI copies from the same DC, so
            // no GDI+ drawing is still pending when BitBlt reads the buffer.
            Gdiplus::Graphics graphics(dcBuffer.GetSafeHdc());
            DrawImageFrame(graphics, pImage, CRect(0, 0, rc.Width(), rc.Height()), nFrame * 24, 0, 24, 20, 4);
        }
        expected.DC().BitBlt(rc.left, rc.top, rc.Width(), rc.Height(), &dcBuffer, 0, 0, SRCCOPY);
        // The bitmap is destroyed before the DC, as it was declared after it, and GDI does not
        // delete a bitmap that is still selected. The old one therefore has to go back in first.
        dcBuffer.SelectObject(hOld);
    };
    struct Look {
        const char* pszState;
        void (*act)(CDuiButton& button, CPoint ptInside);
        int nState;
    };
    // Applied in this order to one button, without a reset in between. Disabled comes last because
    // a disabled button ignores the mouse actions of the other looks.
    const Look looks[] = {
        {"normal", [](CDuiButton&, CPoint) {}, CDuiButton::STATE_NORMAL},
        {"hover", [](CDuiButton& b, CPoint pt) { b.DispatchMouseMove(0, pt); }, CDuiButton::STATE_HOVER},
        {"down", [](CDuiButton& b, CPoint pt) { b.DispatchLButtonDown(0, pt); }, CDuiButton::STATE_PRESSED},
        {"disabled", [](CDuiButton& b, CPoint) { b.SetDisable(TRUE); }, CDuiButton::STATE_DISABLED},
    };
    // Runs every case twice, once painting into a DIB and once into a bitmap like a window's,
    // since blending has to give the same pixels as GDI+ in both.
    for (const bool bLikeWindow : {false, true})
    for (const Case& c : cases) {
        FakeDialog local;
        CDuiButton* pButton = AddTo<CDuiButton>(local);
        pButton->SetRect(c.rc);
        if (c.lpszFirstPicture != nullptr) {
            pButton->SetImageCount(3);
            ASSERT_TRUE(pButton->SetImageFromValue(s_pSkin->Path(c.lpszFirstPicture).c_str())) << c.pszWhat;
            Surface first(48, 40, 0, bLikeWindow);
            first.Paint(*pButton);
            // Proves that the copy of the first picture really was made. Without it, the case
            // would not test the replacement of an existing copy.
            ASSERT_EQ(4, pButton->GetBlendedFaceCount()) << c.pszWhat;
        }
        pButton->SetImageCount(c.nImageCount);
        ASSERT_TRUE(pButton->SetImageFromValue(s_pSkin->Path(c.lpszPicture).c_str())) << c.pszWhat;
        pButton->SetRect(c.rc);
        const std::string strWhere = std::string(c.pszWhat) + (bLikeWindow ? " like a window" : " in a DIB");
        for (const Look& look : looks) {
            look.act(*pButton, c.rc.CenterPoint());
            ASSERT_EQ(look.nState, pButton->GetButtonState()) << strWhere << " " << look.pszState;
            // A new surface with a new background for each look, so a translucent face never lands
            // on the face painted before it.
            Surface shown(48, 40, 0, bLikeWindow);
            paintBackground(shown.DC());
            shown.Paint(*pButton);
            EXPECT_EQ(c.nBlended, pButton->GetBlendedFaceCount()) << strWhere;
            Surface expected(48, 40, 0, bLikeWindow);
            // State values double as frame indexes, limited to the last frame: disabled is 3,
            // which in a three-frame picture becomes min(3, 2) = 2.
            drawExpected(expected, pButton->GetImage(), c.rc, std::min(look.nState, c.nImageCount - 1));
            // Saved for viewing only; no check reads the picture.
            if (look.nState == CDuiButton::STATE_PRESSED && !bLikeWindow && c.nBlended == 4)
                shown.Save(L"controls_button_blended_faces_down");
            int nDiffering = 0;
            for (int y = 0; y < 40; ++y) {
                for (int x = 0; x < 48; ++x) {
                    // The comparison is exact, with no tolerance. The counter goes up only for
                    // pixels that differ, and the first three are reported one by one; the rest
                    // are just counted, so that a wholly wrong face does not flood the log.
                    if (shown.Pixel(x, y) != expected.Pixel(x, y) && nDiffering++ < 3)
                        ADD_FAILURE() << strWhere << " " << look.pszState << " at " << x << "," << y << ": 0x"
                                      << std::hex << shown.Pixel(x, y) << " instead of 0x" << expected.Pixel(x, y);
                }
            }
            EXPECT_EQ(0, nDiffering) << strWhere << " " << look.pszState;
        }
    }
}

// ---- Mouse and keys ----------------------------------------------------------------------------

// A button whose faces are as large as itself lays the face of its state straight over what lies
// under it at every paint, as a list's row buttons over rows that changed beneath them; when
// it needs its strip again (the focus rectangle) the strip is made anew over that background.
TEST_F(ButtonTest, AFaceBlendedStraightOnShowsWhatLiesUnderItNow)
{
    // Three half-transparent frames of 40 x 20: red, green, blue.
    const COLORREF kFrames[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
    Gdiplus::Bitmap bitmap(120, 20, PixelFormat32bppARGB);
    for (int f = 0; f < 3; ++f) {
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 40; ++x) {
                bitmap.SetPixel(f * 40 + x, y, Gdiplus::Color(128, GetRValue(kFrames[f]), GetGValue(kFrames[f]),
                                                              GetBValue(kFrames[f])));
            }
        }
    }
    ASSERT_TRUE(SavePng(bitmap, s_pSkin->Path(L"skins\\half3.png")));
    CDuiButton* pButton = AddTo<CDuiButton>(dialog);
    LoadXml(*pButton, L"<c showfocus='1' pos='10,10,50,30'/>");
    pButton->SetImageCount(3);
    ASSERT_TRUE(pButton->SetImageFromValue(s_pSkin->Path(L"skins\\half3.png").c_str()));
    // Makes the button 40 x 20, exactly one frame, which is the condition for blending the faces.
    pButton->SetRect(kButtonRect);

    struct Step {
        const char* pszWhat;
        COLORREF crUnder;
        bool bFocus;
        COLORREF crCentre;  // half the face's colour, half what lies under it
    };
    // With alpha 128, red over black gives 128, 0, 0; over white the red stays 255 and the other
    // channels keep 255 * 127 / 255 = 127. The background changes at each step, so a face or strip
    // kept from the step before would show the wrong mixture.
    const Step steps[] = {
        {"over black", RGB(0, 0, 0), false, RGB(128, 0, 0)},
        {"over white, nothing rebuilt", RGB(255, 255, 255), false, RGB(255, 127, 127)},
        {"focused, over black", RGB(0, 0, 0), true, RGB(128, 0, 0)},
        {"focus gone, over white", RGB(255, 255, 255), false, RGB(255, 127, 127)},
    };
    for (const Step& step : steps) {
        // Focus is set only when it has to change, so the second step paints with nothing done to
        // the button since the first.
        if (step.bFocus != (pButton->GetFocusFlag() != FALSE)) dialog.SetFocusControl(step.bFocus ? pButton : nullptr);
        surface.Clear(step.crUnder);
        surface.Paint(*pButton);
        // The tolerance of 2 leaves room for rounding in the blend.
        EXPECT_TRUE(VxTest::ColorNear(surface.Pixel(kInside.x, kInside.y), step.crCentre, 2))
            << step.pszWhat << " 0x" << std::hex << surface.Pixel(kInside.x, kInside.y);
        // The dotted focus line runs along the button's row 3.
        EXPECT_EQ(step.bFocus, surface.Count(CRect(13, 13, 47, 14), IsMidGrey) > 5) << step.pszWhat;
        EXPECT_EQ(4, pButton->GetBlendedFaceCount()) << step.pszWhat;
    }
}

TEST_F(ButtonTest, AReleaseInsideAfterAPressClicksAndAnythingElseDoesNot)
{
    struct Case {
        const char* pszWhat;
        CPoint ptDown, ptMove, ptUp;
        std::vector<UINT> codes;
        int nFinalState;
    };
    // The point of the release decides, not the last move: in the second case the pointer is last
    // seen outside and the button still clicks. In the last case the press missed the button, so
    // the release sends nothing, and only the move leaves it in hover.
    const Case cases[] = {
        {"press, release inside", kInside, kInside, kInside, {DUIMSG_PRESS, DUIMSG_CLICK}, CDuiButton::STATE_HOVER},
        {"press, leave, come back", kInside, kOutside, kInside, {DUIMSG_PRESS, DUIMSG_CLICK}, CDuiButton::STATE_HOVER},
        {"press, leave, release outside", kInside, kOutside, kOutside, {DUIMSG_PRESS}, CDuiButton::STATE_NORMAL},
        {"press outside, release inside", kOutside, kInside, kInside, {}, CDuiButton::STATE_HOVER},
    };
    for (const Case& c : cases) {
        FakeDialog local;
        CDuiButton* pButton = AddTo<CDuiButton>(local);
        pButton->SetName(L"btn.go");
        pButton->SetRect(kButtonRect);
        RecordingHandler handler;
        pButton->SetDuiHandler(&handler);

        pButton->DispatchLButtonDown(0, c.ptDown);
        pButton->DispatchMouseMove(0, c.ptMove);
        pButton->DispatchLButtonUp(0, c.ptUp);
        // The same codes are checked twice: here as the dialog received them, and below as the
        // handler got them back.
        EXPECT_EQ(c.codes, CodesFrom(local, pButton->GetID())) << c.pszWhat;
        EXPECT_EQ(c.nFinalState, pButton->GetButtonState()) << c.pszWhat;
        // The parent routes each event back to the button, which hands it to its handler.
        ASSERT_EQ(c.codes.size(), handler.calls.size()) << c.pszWhat;
        for (size_t i = 0; i < c.codes.size(); ++i) {
            EXPECT_EQ(c.codes[i], handler.calls[i].uMsg) << c.pszWhat;
            EXPECT_EQ(CString(L"btn.go"), handler.calls[i].strName) << c.pszWhat;
            EXPECT_EQ(0u, handler.calls[i].wParam) << c.pszWhat;
        }
    }
}

TEST_F(ButtonTest, SpaceClicksAFocusedButtonWithoutModifiers)
{
    struct Case {
        const char* pszWhat;
        bool bFocused;
        bool bDisabled;
        UINT nKey;
        UINT nModifier;
        std::vector<UINT> codes;
    };
    // One key down sends both the press and the click; no key up is needed. The shortcut works
    // without focus, while Space needs focus, no modifier and an enabled button.
    const Case cases[] = {
        {"Space while focused", true, false, VK_SPACE, 0, {DUIMSG_PRESS, DUIMSG_CLICK}},
        {"Shift+Space while focused", true, false, VK_SPACE, DUI_MODIFIER_SHIFT, {}},
        {"Space without focus", false, false, VK_SPACE, 0, {}},
        {"the shortcut without focus", false, false, VK_F5, 0, {DUIMSG_PRESS, DUIMSG_CLICK}},
        {"Space on a disabled focused button", true, true, VK_SPACE, 0, {}},
    };
    for (const Case& c : cases) {
        FakeDialog local;
        CDuiButton* pButton = AddTo<CDuiButton>(local);
        LoadXml(*pButton, L"<c shortcut='F5' pos='10,10,50,30'/>");
        // Focus is given before disabling, so the last case has a button that was focused while it
        // was still enabled.
        if (c.bFocused) local.SetFocusControl(pButton);
        if (c.bDisabled) pButton->SetDisable(TRUE);
        // Read after focus and disabling are set, so the comparison below sees only what the key
        // did.
        const int nState = pButton->GetButtonState();
        pButton->OnKeyDown(c.nKey, 1, c.nModifier);
        EXPECT_EQ(c.codes, CodesFrom(local, pButton->GetID())) << c.pszWhat;
        EXPECT_EQ(nState, pButton->GetButtonState()) << c.pszWhat << ": the look does not change";
    }
}

// ---- Hover animation ---------------------------------------------------------------------------

TEST_F(ButtonTest, AnImageButtonFadesInFromHalfWayAndOutFromTheEnd)
{
    CImageButton* pButton = AddFacedButton<CImageButton>();
    ASSERT_TRUE(pButton->GetAnimate());
    ASSERT_EQ(10, pButton->GetMaxIndex());

    pButton->DispatchMouseMove(0, kInside);
    EXPECT_TRUE(pButton->GetAnimationRunning());
    // The fade in starts at half of the maximum index, 10 / 2 = 5, so the hover colour is visible
    // at once.
    EXPECT_EQ(5, pButton->GetAnimationFrame());
    // Half-way between the normal (red) and the hover (green) face.
    const COLORREF crHalf = PaintedCentre(*pButton);
    // An even mix puts red and green near 128 each. The wide limits only rule out a face that is
    // fully normal or fully hover.
    EXPECT_GT(GetRValue(crHalf), 60) << std::hex << crHalf;
    EXPECT_GT(GetGValue(crHalf), 60) << std::hex << crHalf;
    EXPECT_LT(GetRValue(crHalf), 240) << std::hex << crHalf;

    // Taken after the move has made its own update request, so the difference below counts the
    // ticks alone.
    const size_t nUpdates = dialog.updates.size();
    EXPECT_EQ(5, TicksUntilStill(*pButton));  // frames 6 .. 10
    EXPECT_EQ(10, pButton->GetAnimationFrame());
    EXPECT_EQ(nUpdates + 5, dialog.updates.size());  // one repaint per step, no rebuild
    EXPECT_FALSE(dialog.updates.back().bRebuild);
    EXPECT_TRUE(IsGreen(PaintedCentre(*pButton)));
    // A tick after the end returns FALSE and leaves nothing running.
    EXPECT_FALSE(pButton->OnTimerTick());

    pButton->DispatchMouseMove(0, kOutside);
    EXPECT_TRUE(pButton->GetAnimationRunning());
    EXPECT_TRUE(IsGreen(PaintedCentre(*pButton)));  // frame 10 is all hover
    // The way out covers the whole range, 10 down to 0, so it takes twice as many ticks as the way
    // in.
    EXPECT_EQ(10, TicksUntilStill(*pButton));
    EXPECT_EQ(0, pButton->GetAnimationFrame());
    EXPECT_TRUE(IsRed(PaintedCentre(*pButton)));
}

TEST_F(ButtonTest, AFadeChangesDirectionHalfWayWithTheState)
{
    CImageButton* pButton = AddFacedButton<CImageButton>();
    pButton->DispatchMouseMove(0, kInside);
    pButton->OnTimerTick();
    EXPECT_EQ(6, pButton->GetAnimationFrame());
    pButton->DispatchMouseMove(0, kOutside);  // half-way: no restart, the tick follows the state
    EXPECT_EQ(6, pButton->GetAnimationFrame());
    // The first tick after leaving already counts down, from 6 to 5. Five more then bring it to 0.
    pButton->OnTimerTick();
    EXPECT_EQ(5, pButton->GetAnimationFrame());
    EXPECT_EQ(5, TicksUntilStill(*pButton));
    EXPECT_EQ(0, pButton->GetAnimationFrame());
}

TEST_F(ButtonTest, WithoutAnimationFramesHoverSwitchesAtOnce)
{
    struct Case {
        const char* pszWhat;
        LPCWSTR lpszXml;
    };
    // Animation needs a positive maximum index as well as the switch. A negative one reads back as
    // 0 and behaves like a plain button.
    const Case cases[] = {
        {"animate with maxindex 0", L"animate='1' maxindex='0'"},
        {"animate with a negative maxindex", L"animate='1' maxindex='-3'"},
        {"a plain button", L""},
    };
    for (const Case& c : cases) {
        FakeDialog local;
        CDuiButton* pButton = AddTo<CDuiButton>(local);
        CString strXml;
        strXml.Format(L"<c image='skins\\strip.png' pos='10,10,50,30' %s/>", c.lpszXml);
        LoadXml(*pButton, strXml);
        EXPECT_EQ(0, pButton->GetMaxIndex()) << c.pszWhat;
        pButton->DispatchMouseMove(0, kInside);
        EXPECT_FALSE(pButton->GetAnimationRunning()) << c.pszWhat;
        EXPECT_TRUE(IsGreen(PaintedCentre(*pButton))) << c.pszWhat;
    }
}

TEST_F(ButtonTest, DisablingDuringTheFadeStopsItAndShowsTheDisabledFace)
{
    CImageButton* pButton = AddFacedButton<CImageButton>();
    pButton->DispatchMouseMove(0, kInside);
    pButton->OnTimerTick();
    ASSERT_TRUE(pButton->GetAnimationRunning());

    pButton->SetDisable(TRUE);
    EXPECT_FALSE(pButton->GetAnimationRunning());
    EXPECT_EQ(CDuiButton::STATE_DISABLED, pButton->GetButtonState());
    // A tick that still arrives after disabling must do nothing, or it would fade over the
    // disabled face.
    EXPECT_FALSE(pButton->OnTimerTick());
    EXPECT_TRUE(IsWhite(PaintedCentre(*pButton))) << std::hex << PaintedCentre(*pButton);

    pButton->SetDisable(FALSE);
    // The last move was inside the button, yet enabling it brings back the normal face with the
    // fade reset, not the hover face.
    EXPECT_EQ(0, pButton->GetAnimationFrame());
    EXPECT_TRUE(IsRed(PaintedCentre(*pButton)));
}

TEST_F(ButtonTest, APressStopsTheFadeAndAReleaseOutsideFadesBack)
{
    CImageButton* pButton = AddFacedButton<CImageButton>();
    pButton->DispatchMouseMove(0, kInside);
    pButton->DispatchLButtonDown(0, kInside);
    EXPECT_FALSE(pButton->GetAnimationRunning());
    // The press does not freeze the fade where it was, at 5, but takes it to its end. That is why
    // the fade back below needs the full 10 ticks.
    EXPECT_EQ(10, pButton->GetAnimationFrame());
    EXPECT_TRUE(IsBlue(PaintedCentre(*pButton)));

    pButton->DispatchMouseMove(0, kOutside);
    pButton->DispatchLButtonUp(0, kOutside);
    EXPECT_EQ(CDuiButton::STATE_NORMAL, pButton->GetButtonState());
    EXPECT_TRUE(pButton->GetAnimationRunning());
    EXPECT_EQ(10, TicksUntilStill(*pButton));
    EXPECT_TRUE(IsRed(PaintedCentre(*pButton)));
}

// ---- Attributes, tags, factory -----------------------------------------------------------------

TEST_F(ButtonTest, AttributesAnswerAsTheyShould)
{
    struct Case {
        LPCWSTR lpszName;
        LPCWSTR lpszValue;
        BOOL bLoading;
        HRESULT hr;
    };
    // During loading, crtext, showfocus and pictures answer S_FALSE, while animate and maxindex
    // answer S_OK. The same img-btn picture gives S_OK once loading is over. Names are matched
    // with regard to case, so "Crtext" fails.
    const Case cases[] = {
        {L"crtext", L"102030", TRUE, S_FALSE},
        {L"animate", L"1", TRUE, S_OK},
        {L"maxindex", L"4", TRUE, S_OK},
        {L"showfocus", L"1", TRUE, S_FALSE},
        {L"img-btn", L"skins\\dot.png", TRUE, S_FALSE},
        {L"img-btn", L"skins\\dot.png", FALSE, S_OK},
        {L"img-btn", L"", TRUE, E_FAIL},
        {L"img-btn", L"skins\\missing.png", TRUE, E_FAIL},
        {L"img-btn", L"skins\\junk.png", TRUE, E_FAIL},
        {L"img-btn", L"skin:NO_SUCH_IMAGE", TRUE, E_FAIL},
        {L"img-btn", L"skin:IMG_STRIP", TRUE, S_FALSE},
        {L"img-btn", L"4321", TRUE, E_FAIL},  // no such resource, neither PNG nor BMP
        {L"Crtext", L"102030", TRUE, E_FAIL},
        {L"image", L"skins\\strip.png", TRUE, S_FALSE},  // the base's attribute
    };
    for (const Case& c : cases) {
        FakeDialog local;
        CDuiButton* pButton = AddTo<CDuiButton>(local);
        EXPECT_EQ(c.hr, pButton->SetAttribute(c.lpszName, c.lpszValue, c.bLoading))
            << CString(c.lpszName).GetString() << "=" << CString(c.lpszValue).GetString();
    }

    CDuiButton* pButton = AddTo<CDuiButton>(dialog);
    LoadXml(*pButton, L"<c crtext='102030' animate='2' maxindex='4' img-btn='skins\\dot.png'/>");
    // The six hex digits are red, green and blue in that order, and the colour is made fully
    // opaque. The next line shows that animate='2' counts as on.
    EXPECT_EQ(Gdiplus::Color(255, 0x10, 0x20, 0x30).GetValue(), pButton->GetTextColor().GetValue());
    EXPECT_TRUE(pButton->GetAnimate());
    EXPECT_EQ(4, pButton->GetMaxIndex());
    // A failed load drops the picture it had.
    EXPECT_EQ(E_FAIL, pButton->SetAttribute(L"img-btn", L"skins\\missing.png", FALSE));
    EXPECT_EQ(CSize(0, 0), pButton->GetBtnImageSize());
}

TEST_F(ButtonTest, ConstructorsSetTheButtonDefaults)
{
    CDuiButton* pXml = AddTo<CDuiButton>(dialog);
    EXPECT_TRUE(pXml->GetTabStop());
    EXPECT_EQ(UINT(DUI_HALIGN_CENTER), pXml->GetHAlign());
    EXPECT_EQ(UINT(DUI_VALIGN_MIDDLE), pXml->GetVAlign());
    EXPECT_EQ(0xFF000000u, pXml->GetTextColor().GetValue());
    EXPECT_EQ(4, pXml->GetImageCount());
    EXPECT_FALSE(pXml->GetAnimate());

    // The constructor that takes an ID, rectangle and title sets another default text colour than
    // the one above: a dark grey with alpha 0xE1 instead of opaque black.
    CDuiButton* pCode = AddTo<CDuiButton>(dialog, 7u, CRect(0, 0, 10, 10), CString(L"OK"));
    EXPECT_EQ(7u, pCode->GetID());
    EXPECT_EQ(CString(L"OK"), pCode->GetTitle());
    EXPECT_EQ(0xE1404040u, pCode->GetTextColor().GetValue());
    EXPECT_EQ(12, pCode->GetFontSize());

    // The FALSE switches the animation off but leaves the maximum index at 10, so the index alone
    // does not tell whether a button fades.
    CImageButton* pImage = AddTo<CImageButton>(dialog, 8u, CRect(0, 0, 10, 10), FALSE);
    EXPECT_FALSE(pImage->GetAnimate());
    EXPECT_EQ(10, pImage->GetMaxIndex());
    // Created disabled from the start, without a call to SetDisable.
    CDuiButton* pDisabled = AddTo<CDuiButton>(dialog, 9u, CRect(0, 0, 10, 10), CString(), TRUE, TRUE);
    EXPECT_EQ(CDuiButton::STATE_DISABLED, pDisabled->GetButtonState());
}

TEST_F(ButtonTest, TagsAndCreators)
{
    struct Case {
        CControlBase* (*pfnCreate)(LPCTSTR, HWND, CDuiObject*);
        LPCTSTR (*pfnTag)();
        LPCWSTR lpszAsked;
        bool bCreates;
    };
    // A creator answers only to its own exact tag. "Button" is refused for its capital, and the
    // image button's creator refuses "button" although IsClass accepts that name for the finished
    // control.
    const Case cases[] = {
        {&CDuiButton::CreateControl, &CDuiButton::GetControlTag, L"button", true},
        {&CDuiButton::CreateControl, &CDuiButton::GetControlTag, L"Button", false},
        {&CDuiButton::CreateControl, &CDuiButton::GetControlTag, L"imgbtn", false},
        {&CImageButton::CreateControl, &CImageButton::GetControlTag, L"imgbtn", true},
        {&CImageButton::CreateControl, &CImageButton::GetControlTag, L"button", false},
    };
    for (const Case& c : cases) {
        CControlBase* pControl = c.pfnCreate(c.lpszAsked, nullptr, &dialog);
        EXPECT_EQ(c.bCreates, pControl != nullptr) << CString(c.lpszAsked).GetString();
        if (pControl == nullptr) continue;
        EXPECT_STREQ(c.pfnTag(), pControl->GetClassTag());
        EXPECT_EQ(&dialog, pControl->GetParent());
        // This control came straight from its creator and was not added through AddTo, so the test
        // has to delete it.
        delete pControl;
    }

    CImageButton image(nullptr, &dialog);
    EXPECT_TRUE(image.IsClass(L"imgbtn"));
    // IsClass also accepts the tag of the base class, but not the other way round: a plain button
    // is no "imgbtn". A null base tag marks the button as the end of this chain.
    EXPECT_TRUE(image.IsClass(L"button"));
    EXPECT_STREQ(L"button", image.GetBaseClassTag());
    CDuiButton button(nullptr, &dialog);
    EXPECT_TRUE(button.IsClass(L"button"));
    EXPECT_FALSE(button.IsClass(L"imgbtn"));
    EXPECT_EQ(nullptr, button.GetBaseClassTag());
}

// ---- On a real window --------------------------------------------------------------------------

TEST_F(ButtonTest, AHoverRepaintReachesTheWindowAndShowsTheHoverFace)
{
    // Passing true gives the dialog a real window, which the update rectangle and the screen
    // capture below depend on.
    FakeDialog windowed(true);
    CDuiButton* pButton = AddTo<CDuiButton>(windowed);
    LoadXml(*pButton, L"<c image='skins\\strip.png' title='Hover' crtext='000000' pos='20,20,140,60'/>");
    HWND hWnd = windowed.GetDialogHWnd();
    ASSERT_NE(nullptr, hWnd);
    EXPECT_EQ(hWnd, pButton->GetHWND());

    auto paint = [&] {
        HDC hdc = ::GetDC(hWnd);
        CDC* pDC = CDC::FromHandle(hdc);
        // White under everything, so a pixel outside the button shows that the face did not spill
        // over its rectangle.
        pDC->FillSolidRect(0, 0, 400, 300, RGB(255, 255, 255));
        pButton->Draw(*pDC, CRect(0, 0, 400, 300));
        ::ReleaseDC(hWnd, hdc);
        windowed.window->Validate();
    };
    paint();
    // The update area must be empty before the move, or the rectangle read afterwards could
    // include more than the hover repaint.
    windowed.window->Validate();
    pButton->DispatchMouseMove(0, CPoint(30, 30));
    // The request covers exactly the button, neither the whole window nor just a part of the face.
    EXPECT_EQ(CRect(20, 20, 140, 60), windowed.window->UpdateRect());
    paint();

    const VxTest::Capture capture = VxTest::Capture::FromWindow(hWnd);
    capture.SavePng(L"controls_button_hover");
    // Stops here if nothing was captured, since every check below reads pixels from it.
    ASSERT_FALSE(capture.IsEmpty());
    EXPECT_TRUE(IsWhite(capture.Pixel(10, 10)));
    // The face is stretched from a 20 x 20 frame with corners of 4: rows and columns through
    // every part boundary (clear of the centred title) are the face colour end to end.
    for (int y : {20, 24, 56, 59}) {
        for (int x = 20; x < 140; ++x)
            ASSERT_TRUE(IsGreen(capture.Pixel(x, y))) << "at " << x << "," << y << ": " << std::hex << capture.Pixel(x, y);
    }
    // With corners of 4 the left part covers x 20..23 and the right one x 136..139. So 24 and 135
    // are the first and last columns of the middle part, 20 and 139 the outer edges, and 30 lies
    // in the middle part, left of the title.
    for (int x : {20, 24, 30, 135, 139}) {
        for (int y = 20; y < 60; ++y)
            ASSERT_TRUE(IsGreen(capture.Pixel(x, y))) << "at " << x << "," << y << ": " << std::hex << capture.Pixel(x, y);
    }
}

}  // namespace
