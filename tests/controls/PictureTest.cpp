// The picture control: its five show modes checked by pixels, its attributes and operations,
// and the pictures it cannot show (no image, frames of no width).
#include <gtest/gtest.h>

#include <algorithm>

#include "ControlColours.h"
#include "DrawingTestKit.h"
#include "DuiPicture.h"

using namespace DrawingTest;

namespace {

class PictureTest : public DrawingTestBase {
protected:
    // 10 x 10: left half red, right half blue.
    CString Halves()
    {
        return Picture(L"halves.png", 10, 10, [](Gdiplus::Graphics& g) {
            FillBox(g, kRed, 0, 0, 5, 10);
            FillBox(g, kBlue, 5, 0, 5, 10);
        });
    }
    // 8 x 6 in quarters: red, blue over green, yellow.
    CString Quarters()
    {
        return Picture(L"quarters.png", 8, 6, [](Gdiplus::Graphics& g) {
            FillBox(g, kRed, 0, 0, 4, 3);
            FillBox(g, kBlue, 4, 0, 4, 3);
            FillBox(g, kGreen, 0, 3, 4, 3);
            FillBox(g, kYellow, 4, 3, 4, 3);
        });
    }
    // 12 x 12 with borders: nLeft/nTop wide green top-left corner, nRight/nBottom yellow
    // bottom-right corner, blue edges and a red centre.
    CString Bordered(const std::wstring& name, int nLeft, int nTop, int nRight, int nBottom)
    {
        return Picture(name, 12, 12, [=](Gdiplus::Graphics& g) {
            FillBox(g, kBlue, 0, 0, 12, 12);
            FillBox(g, kGreen, 0, 0, nLeft, nTop);
            FillBox(g, kYellow, 12 - nRight, 12 - nBottom, nRight, nBottom);
            FillBox(g, kRed, nLeft, nTop, 12 - nLeft - nRight, 12 - nBottom - nTop);
        });
    }

    CDuiPicture* MakePicture(const CString& strAttributes, CRect rc)
    {
        CDuiPicture* pPicture = AddControl<CDuiPicture>();
        LoadXml(*pPicture, L"<c " + strAttributes + L"/>");
        pPicture->SetRect(rc);
        return pPicture;
    }
};

struct PixelCase {
    CPoint point;
    COLORREF cr;
};

void ExpectPixels(Surface& surface, std::initializer_list<PixelCase> cases, LPCWSTR lpszWhat)
{
    for (const PixelCase& c : cases) {
        EXPECT_TRUE(VxTest::ColorNear(c.cr, surface.Pixel(c.point.x, c.point.y), 8))
            << lpszWhat << " at " << c.point.x << "," << c.point.y << ": expected 0x" << std::hex << c.cr << " got 0x"
            << surface.Pixel(c.point.x, c.point.y);
    }
}

// ---- Show modes ----------------------------------------------------------------------------------

TEST_F(PictureTest, NormalModePlacesTheUnscaledFrameByItsAlignments)
{
    struct Case {
        LPCWSTR lpszAlign;
        CRect rc;
        CPoint ptRed;  // a pixel of the frame's left half
        CPoint ptBlue;  // a pixel of its right half
        CPoint ptBackground;
    };
    const Case cases[] = {
        {L"", CRect(0, 0, 40, 30), {2, 2}, {7, 9}, {12, 2}},
        {L"align=\"center\" valign=\"middle\"", CRect(0, 0, 40, 30), {17, 12}, {22, 19}, {5, 5}},
        {L"align=\"right\" valign=\"bottom\"", CRect(0, 0, 40, 30), {32, 22}, {39, 29}, {28, 25}},
        {L"align=\"right\"", CRect(5, 5, 45, 35), {37, 5}, {44, 14}, {37, 16}},
        // Odd leftovers: (41 - 10) / 2 = 15.
        {L"align=\"center\" valign=\"middle\"", CRect(0, 0, 41, 31), {15, 10}, {24, 19}, {14, 10}},
        // A frame wider than the control: (7 - 10) / 2 is -1, toward zero, so the control's
        // fourth column still shows the red half.
        {L"align=\"center\"", CRect(10, 10, 17, 15), {13, 10}, {14, 14}, {18, 10}},
    };
    const CString strImage = Halves();
    for (const Case& c : cases) {
        Surface surface(60, 50, kGray);
        CDuiPicture* pPicture = MakePicture(CString(L"image=\"") + strImage + L"\" " + c.lpszAlign, c.rc);
        surface.Draw(*pPicture);
        ExpectPixels(surface, {{c.ptRed, kRed}, {c.ptBlue, kBlue}, {c.ptBackground, kGray}}, c.lpszAlign);
    }
}

TEST_F(PictureTest, TileModeRepeatsFromTheTopLeftAndCutsTheLastColumnAndRow)
{
    Surface surface(40, 30, kGray);
    // 20 x 15 at (5, 5): tiles at x 0, 8, 16 (4 wide) and y 0, 6, 12 (3 high).
    CDuiPicture* pPicture =
        MakePicture(CString(L"mode=\"tile\" image=\"") + Quarters() + L"\"", CRect(5, 5, 25, 20));
    surface.Draw(*pPicture);
    ExpectPixels(surface,
                 {
                     {{6, 6}, kRed},
                     {{10, 6}, kBlue},
                     {{6, 9}, kGreen},
                     {{10, 9}, kYellow},
                     {{14, 6}, kRed},  // second column
                     {{18, 15}, kYellow},  // second row
                     {{24, 6}, kRed},  // cut column: left part only
                     {{24, 10}, kGreen},
                     {{10, 19}, kBlue},  // cut row: top part only
                     {{24, 19}, kRed},  // the corner tile, cut both ways
                     {{25, 10}, kGray},  // nothing beyond the control
                     {{10, 20}, kGray},
                 },
                 L"tile");
}

TEST_F(PictureTest, ExtrudeModeStretchesTheFrameOverTheControl)
{
    Surface surface(50, 40, kGray);
    CDuiPicture* pPicture =
        MakePicture(CString(L"mode=\"extrude\" image=\"") + Halves() + L"\"", CRect(5, 5, 45, 35));
    surface.Draw(*pPicture);
    ExpectPixels(surface, {{{5, 5}, kRed}, {{15, 20}, kRed}, {{35, 20}, kBlue}, {{44, 34}, kBlue}, {{44, 5}, kBlue}, {{46, 20}, kGray}},
                 L"extrude");
}

TEST_F(PictureTest, FrameModeKeepsCornersOfTheFrameSizeAndStretchesTheRest)
{
    const CString strImage = Bordered(L"nine.png", 3, 3, 3, 3);
    struct Case {
        LPCWSTR lpszFrameSize;
        std::initializer_list<PixelCase> pixels;
    };
    const Case cases[] = {
        {L"3", {{{1, 1}, kGreen}, {{38, 28}, kYellow}, {{20, 1}, kBlue}, {{1, 15}, kBlue}, {{8, 8}, kRed}, {{20, 15}, kRed}}},
        // Border 0: the whole picture is the stretched centre, its green corner now 10 x 7.
        {L"0", {{{5, 5}, kGreen}, {{20, 15}, kRed}, {{20, 2}, kBlue}}},
    };
    for (const Case& c : cases) {
        Surface surface(40, 30, kGray);
        CDuiPicture* pPicture = MakePicture(CString(L"mode=\"frame\" framesize=\"") + c.lpszFrameSize + L"\" image=\"" +
                                                strImage + L"\"",
                                            CRect(0, 0, 40, 30));
        EXPECT_EQ(DuiStrToInt(c.lpszFrameSize), pPicture->GetFrameSize());
        surface.Draw(*pPicture);
        ExpectPixels(surface, c.pixels, c.lpszFrameSize);
    }
}

TEST_F(PictureTest, MidModeUsesFourBorderSizes)
{
    Surface surface(40, 30, kGray);
    CDuiPicture* pPicture = MakePicture(CString(L"mode=\"mid\" width-lt=\"2\" height-lt=\"2\" width-rb=\"4\" "
                                                L"height-rb=\"4\" image=\"") +
                                            Bordered(L"ltrb.png", 2, 2, 4, 4) + L"\"",
                                        CRect(0, 0, 40, 30));
    EXPECT_EQ(CRect(2, 2, 4, 4), pPicture->GetCornerSizes());
    surface.Draw(*pPicture);
    ExpectPixels(surface,
                 {{{1, 1}, kGreen}, {{5, 5}, kRed}, {{36, 26}, kYellow}, {{39, 29}, kYellow}, {{20, 1}, kBlue},
                  {{37, 15}, kBlue}, {{20, 15}, kRed}},
                 L"mid");
    surface.Save(L"picture_mid");
}

TEST_F(PictureTest, OnlyTheFirstFrameOfAStripIsShown)
{
    struct Case {
        LPCWSTR lpszCount;
        COLORREF crRight;  // the control's right half after stretching
    };
    // "img-count" comes before "image": the frame is measured when the image loads.
    const Case cases[] = {
        {L"2", kRed},  // the left half of the picture, red only
        {L"1", kBlue},
        {L"0", kBlue},  // counts below 1 count as 1: the whole picture
        {L"-3", kBlue},
    };
    const CString strImage = Halves();
    for (const Case& c : cases) {
        Surface surface(40, 30, kGray);
        CDuiPicture* pPicture = MakePicture(
            CString(L"mode=\"extrude\" img-count=\"") + c.lpszCount + L"\" image=\"" + strImage + L"\"", CRect(0, 0, 40, 30));
        surface.Draw(*pPicture);
        ExpectPixels(surface, {{{5, 15}, kRed}, {{35, 15}, c.crRight}}, c.lpszCount);
    }
}

TEST_F(PictureTest, AFrameLargerThanTheControlShowsItselfOnly)
{
    // The red 5 x 10 first frame of the halves stretched into controls smaller than itself: the
    // copy of the frame is made no larger than the control, and the blue next frame never shows.
    const CString strImage = Halves();
    const struct {
        LPCWSTR lpszMode;
        CRect rc;
    } cases[] = {
        {L"extrude", CRect(0, 0, 4, 3)},
        {L"extrude", CRect(0, 0, 3, 20)},
        {L"frame", CRect(0, 0, 4, 3)},
    };
    for (const auto& c : cases) {
        Surface surface(30, 30, kGray);
        CDuiPicture* pPicture = MakePicture(CString(L"mode=\"") + c.lpszMode + L"\" framesize=\"1\" img-count=\"2\" image=\"" +
                                                strImage + L"\"",
                                            c.rc);
        surface.Draw(*pPicture);
        ExpectPixels(surface,
                     {{{0, 0}, kRed}, {{c.rc.right - 1, 0}, kRed}, {{c.rc.right - 1, c.rc.bottom - 1}, kRed},
                      {{c.rc.right, 0}, kGray}},
                     c.lpszMode);
    }
}

TEST_F(PictureTest, WithoutAFrameToShowEveryModeLeavesTheBackground)
{
    // A 3 pixel wide picture cut into 4 frames has frames 0 pixels wide.
    const CString strNarrow = Picture(L"narrow.png", 3, 6, [](Gdiplus::Graphics& g) { FillBox(g, kRed, 0, 0, 3, 6); });
    for (LPCWSTR lpszImage : {L"", L"img-count=\"4\" image=\"narrow\""}) {
        for (LPCWSTR lpszMode : {L"normal", L"tile", L"extrude", L"frame", L"mid"}) {
            CString strAttributes = CString(L"mode=\"") + lpszMode + L"\" " + lpszImage;
            strAttributes.Replace(L"\"narrow\"", CString(L"\"") + strNarrow + L"\"");
            CDuiPicture* pPicture = MakePicture(strAttributes, CRect(2, 2, 22, 12));
            EXPECT_EQ(*lpszImage != 0, pPicture->GetImage() != nullptr);
            Surface surface(30, 20, kGray);
            surface.Draw(*pPicture);
            ExpectPixels(surface, {{{2, 2}, kGray}, {{12, 7}, kGray}, {{21, 11}, kGray}},
                         strAttributes.GetString());
        }
    }
}

TEST_F(PictureTest, TheImageIsDrawnOverWhatLiesBeneathAndRebuiltOnlyWhenStale)
{
    Surface surface(30, 30, kGray);
    CDuiPicture* pPicture = MakePicture(CString(L"image=\"") + Halves() + L"\"", CRect(0, 0, 20, 20));
    surface.Draw(*pPicture);
    ExpectPixels(surface, {{{2, 2}, kRed}, {{15, 15}, kGray}}, L"first paint");

    // The buffer keeps the background it was built over until the control is told to rebuild.
    surface.Fill(CRect(0, 0, 30, 30), kWhite);
    surface.Draw(*pPicture);
    ExpectPixels(surface, {{{15, 15}, kGray}}, L"cached");
    EXPECT_TRUE(pPicture->SetDrawMode(CDuiPicture::MODE_EXTRUDE));
    ASSERT_FALSE(m_dialog.updates.empty());
    EXPECT_TRUE(m_dialog.updates.back().bRebuild);
    surface.Fill(CRect(0, 0, 30, 30), kWhite);
    surface.Draw(*pPicture);
    ExpectPixels(surface, {{{2, 2}, kRed}, {{18, 18}, kBlue}, {{25, 25}, kWhite}}, L"rebuilt");
}

// The unscaled modes blend a premultiplied copy of the picture themselves; the pixels must be
// those of GDI+ drawing the frame into the buffer, for every alpha over many backgrounds, and for
// frames cut by the control's edges.
TEST_F(PictureTest, TheUnscaledModesGiveThePixelsOfGdiplusDrawingThem)
{
    const CString strImage = Picture(L"alphas.png", 16, 16, [](Gdiplus::Graphics& g) {
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                Gdiplus::SolidBrush brush(Gdiplus::Color(static_cast<BYTE>(y * 16 + x), static_cast<BYTE>(x * 17),
                                                         static_cast<BYTE>(255 - y * 13), static_cast<BYTE>(x * y)));
                g.FillRectangle(&brush, x, y, 1, 1);
            }
        }
    });
    struct Case {
        LPCWSTR lpszAttributes;
        CRect rc;
    };
    const Case cases[] = {
        {L"", CRect(3, 2, 40, 30)},
        {L"align=\"center\" valign=\"middle\"", CRect(0, 0, 11, 9)},  // larger than the control
        {L"align=\"right\" valign=\"bottom\"", CRect(5, 5, 45, 35)},
        {L"mode=\"tile\"", CRect(1, 1, 44, 39)},
    };
    auto paintBackground = [](CDC& dc) {
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 48; ++x) dc.SetPixel(x, y, RGB(x * 5, y * 6, (x * y) % 256));
        }
    };
    for (const bool bLikeWindow : {false, true})
    for (const Case& c : cases) {
        Surface surface(48, 40, 0, bLikeWindow);
        paintBackground(surface.DC());
        CDuiPicture* pPicture = MakePicture(CString(L"image=\"") + strImage + L"\" " + c.lpszAttributes, c.rc);
        surface.Draw(*pPicture);

        // What the control did before: GDI+ draws each copy into a buffer compatible with the target.
        Surface expected(48, 40, 0, bLikeWindow);
        paintBackground(expected.DC());
        CDC dcBuffer;
        CBitmap bitmap;
        dcBuffer.CreateCompatibleDC(&expected.DC());
        bitmap.CreateCompatibleBitmap(&expected.DC(), c.rc.Width(), c.rc.Height());
        HGDIOBJ hOld = dcBuffer.SelectObject(bitmap.GetSafeHandle());
        dcBuffer.BitBlt(0, 0, c.rc.Width(), c.rc.Height(), &expected.DC(), c.rc.left, c.rc.top, SRCCOPY);
        {
            Gdiplus::Graphics graphics(dcBuffer.GetSafeHdc());
            Gdiplus::Image* pImage = pPicture->GetImage();
            const bool bTile = pPicture->GetShowMode() == CDuiPicture::MODE_TILE;
            const int nStepX = bTile ? 16 : 1000, nStepY = bTile ? 16 : 1000;  // one copy unless tiled
            int x0 = 0, y0 = 0;
            if (!bTile && pPicture->GetHAlign() == DUI_HALIGN_CENTER) x0 = (c.rc.Width() - 16) / 2;
            if (!bTile && pPicture->GetHAlign() == DUI_HALIGN_RIGHT) x0 = c.rc.Width() - 16;
            if (!bTile && pPicture->GetVAlign() == DUI_VALIGN_MIDDLE) y0 = (c.rc.Height() - 16) / 2;
            if (!bTile && pPicture->GetVAlign() == DUI_VALIGN_BOTTOM) y0 = c.rc.Height() - 16;
            for (int y = y0; y < c.rc.Height(); y += nStepY) {
                for (int x = x0; x < c.rc.Width(); x += nStepX) {
                    const int w = (std::min)(16, c.rc.Width() - x), h = (std::min)(16, c.rc.Height() - y);
                    graphics.DrawImage(pImage, Gdiplus::Rect(x, y, bTile ? w : 16, bTile ? h : 16), 0, 0,
                                       bTile ? w : 16, bTile ? h : 16, Gdiplus::UnitPixel);
                }
            }
        }
        expected.DC().BitBlt(c.rc.left, c.rc.top, c.rc.Width(), c.rc.Height(), &dcBuffer, 0, 0, SRCCOPY);
        dcBuffer.SelectObject(hOld);

        int nDiffering = 0;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 48; ++x) {
                if (surface.Pixel(x, y) != expected.Pixel(x, y) && nDiffering++ < 3)
                    ADD_FAILURE() << c.lpszAttributes << (bLikeWindow ? " like a window" : " in a DIB") << " at " << x << "," << y << ": 0x" << std::hex
                                  << surface.Pixel(x, y) << " instead of 0x" << expected.Pixel(x, y);
            }
        }
        EXPECT_EQ(0, nDiffering) << c.lpszAttributes << (bLikeWindow ? " like a window" : " in a DIB");
    }
}

// A tiny picture tiled over a control far larger than the window: the copies are those of the
// part that shows, made from a block of the tile, and the pixels those of GDI+ drawing every
// tile there.
TEST_F(PictureTest, TilingCostsWhatTheWindowShowsNotTheAreaTheSkinNames)
{
    struct Case {
        LPCWSTR lpszName;
        int nWidth, nHeight;
    };
    const Case cases[] = {{L"dot.png", 1, 1}, {L"six.png", 3, 2}};
    const int nShownWidth = 400, nShownHeight = 300;
    auto paintBackground = [&](CDC& dc) {
        for (int y = 0; y < nShownHeight; y += 10) {
            for (int x = 0; x < nShownWidth; x += 10) dc.FillSolidRect(x, y, 10, 10, RGB(x % 256, y % 256, (x + y) % 256));
        }
    };
    for (const Case& c : cases) {
        const CString strImage = Picture(c.lpszName, c.nWidth, c.nHeight, [&](Gdiplus::Graphics& g) {
            for (int y = 0; y < c.nHeight; ++y) {
                for (int x = 0; x < c.nWidth; ++x) {
                    Gdiplus::SolidBrush brush(Gdiplus::Color(static_cast<BYTE>(90 + 30 * x + 50 * y), static_cast<BYTE>(200 - 60 * x),
                                                             static_cast<BYTE>(40 + 70 * y), static_cast<BYTE>(120 + 40 * x)));
                    g.FillRectangle(&brush, x, y, 1, 1);
                }
            }
        });
        Surface surface(nShownWidth, nShownHeight, 0, true);
        paintBackground(surface.DC());
        CDuiPicture* pPicture = MakePicture(CString(L"mode=\"tile\" image=\"") + strImage + L"\"", CRect(0, 0, 8000, 8000));
        surface.Draw(*pPicture);
        printf("a %d x %d tile over 8000 x 8000 in a %d x %d window: %u copies\n", c.nWidth, c.nHeight, nShownWidth,
               nShownHeight, static_cast<unsigned>(pPicture->GetLastCopyCount()));
        EXPECT_GT(pPicture->GetLastCopyCount(), 0u) << c.lpszName;
        EXPECT_LE(pPicture->GetLastCopyCount(), 16u) << c.lpszName;

        // GDI+ drawing every tile, in the window's corners and across its middle (each copy of a
        // 1 x 1 tile is a call: the whole window would take seconds).
        Surface expected(nShownWidth, nShownHeight, 0, true);
        paintBackground(expected.DC());
        const CRect regions[] = {CRect(0, 0, 48, 36), CRect(352, 264, 400, 300), CRect(0, 148, 400, 152)};
        {
            Gdiplus::Graphics graphics(expected.DC().GetSafeHdc());
            graphics.SetPageUnit(Gdiplus::UnitPixel);
            for (const CRect& rc : regions) {
                for (int y = rc.top - rc.top % c.nHeight; y < rc.bottom; y += c.nHeight) {
                    for (int x = rc.left - rc.left % c.nWidth; x < rc.right; x += c.nWidth)
                        graphics.DrawImage(pPicture->GetImage(), Gdiplus::Rect(x, y, c.nWidth, c.nHeight), 0, 0,
                                           c.nWidth, c.nHeight, Gdiplus::UnitPixel);
                }
            }
        }
        int nDiffering = 0;
        for (const CRect& rc : regions) {
            for (int y = rc.top; y < rc.bottom; ++y) {
                for (int x = rc.left; x < rc.right; ++x) {
                    if (surface.Pixel(x, y) != expected.Pixel(x, y) && nDiffering++ < 3)
                        ADD_FAILURE() << c.lpszName << " at " << x << "," << y << ": 0x" << std::hex << surface.Pixel(x, y)
                                      << " instead of 0x" << expected.Pixel(x, y);
                }
            }
        }
        EXPECT_EQ(0, nDiffering) << c.lpszName;
    }
}

// ---- Attributes and operations -------------------------------------------------------------------

TEST_F(PictureTest, AttributesAnswerAndStoreAsTheTableSays)
{
    struct Case {
        LPCWSTR lpszName;
        LPCWSTR lpszValue;
        HRESULT hrExpected;
        int nMode;
        CRect rcBorders;  // width-lt, height-lt, width-rb, height-rb
        int nFrameSize;
    };
    const Case cases[] = {
        {L"mode", L"normal", S_OK, 0, CRect(0, 0, 0, 0), 3},
        {L"mode", L"tile", S_OK, 1, CRect(0, 0, 0, 0), 3},
        {L"mode", L"extrude", S_OK, 2, CRect(0, 0, 0, 0), 3},
        {L"mode", L"frame", S_OK, 3, CRect(0, 0, 0, 0), 3},
        {L"mode", L"mid", S_OK, 4, CRect(0, 0, 0, 0), 3},
        {L"mode", L"Tile", E_FAIL, 0, CRect(0, 0, 0, 0), 3},
        {L"mode", L"stretch", E_FAIL, 0, CRect(0, 0, 0, 0), 3},
        {L"framesize", L"7", S_FALSE, 0, CRect(0, 0, 0, 0), 7},
        {L"width-lt", L"4", S_FALSE, 0, CRect(4, 0, 0, 0), 3},
        {L"height-lt", L"5", S_FALSE, 0, CRect(0, 5, 0, 0), 3},
        {L"width-rb", L"6", S_FALSE, 0, CRect(0, 0, 6, 0), 3},
        {L"height-rb", L"8", S_FALSE, 0, CRect(0, 0, 0, 8), 3},
        {L"colour", L"1", E_FAIL, 0, CRect(0, 0, 0, 0), 3},
    };
    for (const Case& c : cases) {
        CDuiPicture picture(nullptr, nullptr);
        EXPECT_EQ(c.hrExpected, picture.SetAttribute(c.lpszName, c.lpszValue, TRUE)) << c.lpszName << "=" << c.lpszValue;
        EXPECT_EQ(c.nMode, picture.GetShowMode()) << c.lpszName << "=" << c.lpszValue;
        EXPECT_EQ(c.rcBorders, picture.GetCornerSizes()) << c.lpszName;
        EXPECT_EQ(c.nFrameSize, picture.GetFrameSize()) << c.lpszName;
    }
    // The border sizes alone leave the mode alone.
    CDuiPicture picture(nullptr, nullptr);
    picture.SetAttribute(L"mode", L"tile", TRUE);
    picture.SetAttribute(L"width-lt", L"4", TRUE);
    EXPECT_EQ(CDuiPicture::MODE_TILE, picture.GetShowMode());
}

TEST_F(PictureTest, SetDrawModeChangesOnlyWhatDiffers)
{
    struct Case {
        int nMode, nFrameSize;
        BOOL bExpected;
        int nModeAfter, nFrameSizeAfter;
    };
    // From mode 0, frame size 3, in sequence.
    const Case cases[] = {
        {0, 9, FALSE, 0, 3},  // same mode: the other frame size is not stored
        {3, 3, TRUE, 3, 3},
        {3, 3, FALSE, 3, 3},
        {3, 5, TRUE, 3, 5},  // the frame mode compares its size too
        {1, 8, TRUE, 1, 8},  // stored for the other modes as well
        {7, 2, TRUE, 7, 2},  // an unknown mode draws nothing but is kept
    };
    CDuiPicture* pPicture = AddControl<CDuiPicture>();
    for (const Case& c : cases) {
        const size_t nUpdates = m_dialog.updates.size();
        EXPECT_EQ(c.bExpected, pPicture->SetDrawMode(c.nMode, c.nFrameSize)) << c.nMode << "/" << c.nFrameSize;
        EXPECT_EQ(c.nModeAfter, pPicture->GetShowMode());
        EXPECT_EQ(c.nFrameSizeAfter, pPicture->GetFrameSize());
        ASSERT_EQ(nUpdates + (c.bExpected ? 1 : 0), m_dialog.updates.size());
        if (c.bExpected) {
            EXPECT_TRUE(m_dialog.updates.back().bRebuild);
        }
    }
}

TEST_F(PictureTest, SetCornerSizesSwitchesToTheFourBorderMode)
{
    CDuiPicture* pPicture = AddControl<CDuiPicture>();
    pPicture->SetRect(CRect(0, 0, 40, 30));
    pPicture->SetImage(Bordered(L"ltrb.png", 2, 2, 4, 4));
    m_dialog.updates.clear();
    EXPECT_TRUE(pPicture->SetCornerSizes(2, 2, 4, 4));
    EXPECT_EQ(CDuiPicture::MODE_MID, pPicture->GetShowMode());
    EXPECT_EQ(CRect(2, 2, 4, 4), pPicture->GetCornerSizes());
    ASSERT_EQ(1u, m_dialog.updates.size());
    EXPECT_TRUE(m_dialog.updates[0].bRebuild);
    Surface surface(40, 30, kGray);
    surface.Draw(*pPicture);
    ExpectPixels(surface, {{{1, 1}, kGreen}, {{36, 26}, kYellow}, {{20, 15}, kRed}}, L"corners");
}

TEST_F(PictureTest, ConstructorsAndFactory)
{
    // The dialog's background picture.
    CDuiPicture background(nullptr, &m_dialog, 903, CRect(0, 0, 10, 10), TRUE);
    EXPECT_EQ(903u, background.GetID());
    EXPECT_EQ(1, background.GetImageCount());
    EXPECT_TRUE(background.GetResponse());
    EXPECT_FALSE(background.GetDisable());
    EXPECT_EQ(CDuiPicture::MODE_NORMAL, background.GetShowMode());
    EXPECT_EQ(3, background.GetFrameSize());
    EXPECT_TRUE(background.GetTitle().IsEmpty());

    EXPECT_STREQ(L"img", CDuiPicture::GetControlTag());
    std::unique_ptr<CControlBase> pMade(CDuiPicture::CreateControl(L"img", nullptr, &m_dialog));
    ASSERT_NE(nullptr, dynamic_cast<CDuiPicture*>(pMade.get()));
    EXPECT_EQ(1, static_cast<CDuiPicture*>(pMade.get())->GetImageCount());
    EXPECT_TRUE(pMade->IsClass(L"img"));
    EXPECT_FALSE(pMade->IsClass(L"Img"));
    EXPECT_STREQ(L"img", pMade->GetClassTag());
    EXPECT_EQ(nullptr, pMade->GetBaseClassTag());
    EXPECT_EQ(pMade->GetParent(), &m_dialog);
    EXPECT_EQ(nullptr, CDuiPicture::CreateControl(L"IMG", nullptr, &m_dialog));
    EXPECT_EQ(nullptr, CDuiPicture::CreateControl(nullptr, nullptr, &m_dialog));
}

}  // namespace
