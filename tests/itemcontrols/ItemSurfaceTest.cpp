// The item controls' drawing surface and its shortcuts past GDI and GDI+: every one must leave
// the very pixels the call it stands in for leaves, alpha bytes included. Texts stamped from the
// stamp store against DrawString (first use and reuse, at another place too), the backdrop blend
// against FillSolidRect plus DrawVerticalTransition, alphas of one colour against the pixels,
// a wash against a GDI+ fill, remembered fitted lines against EllipsizeLine.
#include <afxwin.h>

#include <gdiplus.h>
#include <gtest/gtest.h>
#include <psapi.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

#include "DuiDraw.h"
#include "GridTestKit.h"
#include "ItemDrawSurface.h"
#include "ItemFittedLines.h"
#include "ItemFont.h"
#include "ItemPaint.h"
#include "ItemTextStamps.h"
#include "TestSupport.h"
#include "TextEllipsis.h"

using namespace GridTest;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 160;

std::vector<DWORD> PixelsOf(CDC& dc, int nWidth, int nHeight)
{
    ::GdiFlush();
    std::vector<DWORD> pixels(static_cast<size_t>(nWidth) * nHeight);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = nWidth;
    info.bmiHeader.biHeight = -nHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    HBITMAP hBitmap = static_cast<HBITMAP>(::GetCurrentObject(dc.GetSafeHdc(), OBJ_BITMAP));
    ::GetDIBits(dc.GetSafeHdc(), hBitmap, 0, nHeight, pixels.data(), &info, DIB_RGB_COLORS);
    return pixels;
}

// Bands of colours, so blends have something to blend with.
void PaintStripes(CDC& dc, int nWidth, int nHeight)
{
    for (int x = 0; x < nWidth; x += 10)
        dc.FillSolidRect(x, 0, 10, nHeight, RGB((x * 7) % 256, (x * 13 + 90) % 256, (255 - x) % 256));
    ::GdiFlush();
}

struct TextCase {
    const wchar_t* lpszText;
    Gdiplus::ARGB clr;
    Gdiplus::RectF rcBox;
    UINT uAlign;
    UINT uVAlign;
    BOOL bWrap;
    BOOL bEllipsis;
    BOOL bTitleFont;
};

class ItemSurfaceTest : public ::testing::Test {
protected:
    GridSkin skin;
    ItemFont titleFont;
    ItemFont cellFont;
};

TEST_F(ItemSurfaceTest, StampedTextsAreTheTextsDrawStringDraws)
{
    const TextCase cases[] = {
        {L"软件 100123 Hello", 0xE1404040, {10, -5, 300, 60}, DUI_HALIGN_LEFT, DUI_VALIGN_MIDDLE, FALSE, FALSE, FALSE},
        {L"评分 8.5", 0xFF202020, {40, 20, 120, 30}, DUI_HALIGN_CENTER, DUI_VALIGN_TOP, FALSE, FALSE, TRUE},
        {L"12.5MB", 0xFF0070EB, {250, 30, 66, 90}, DUI_HALIGN_RIGHT, DUI_VALIGN_BOTTOM, FALSE, TRUE, FALSE},
        {L"一个很好用的小工具 一个很好用的小工具", 0x80FF0000, {-4, 80, 150, 40}, DUI_HALIGN_LEFT, DUI_VALIGN_MIDDLE,
         FALSE, TRUE, FALSE},
        // Wrapped lines standing out of the box, and a box at half a pixel: drawn, not stamped.
        {L"一个很好用的小工具 一个很好用的小工具 一个很好用的小工具 一个很好用的小工具", 0xFF800000,
         {3, 60, 90, 20}, DUI_HALIGN_LEFT, DUI_VALIGN_MIDDLE, TRUE, FALSE, FALSE},
        {L"软件 100123", 0xFF202020, {10, 20.5f, 120, 31}, DUI_HALIGN_CENTER, DUI_VALIGN_MIDDLE, FALSE, FALSE, FALSE},
    };
    const Gdiplus::Font& title = titleFont.Get(L"Tahoma", 14, Gdiplus::FontStyleBold);
    const Gdiplus::Font& cell = cellFont.Get(L"Tahoma", 12, 0);
    ItemTextStamps stamps;
    std::vector<DWORD> stripes;
    {
        ItemDrawSurface plain;
        ASSERT_TRUE(plain.Prepare(kWidth, kHeight));
        PaintStripes(plain.GetDC(), kWidth, kHeight);
        stripes = PixelsOf(plain.GetDC(), kWidth, kHeight);
    }
    for (const TextCase& text : cases) {
        SCOPED_TRACE(CStringA(text.lpszText).GetString());
        // Drawn twice through the stamps (made, then reused) and once at another place.
        for (const CPoint shift : {CPoint(0, 0), CPoint(0, 0), CPoint(-7, 13)}) {
            Gdiplus::RectF rcBox = text.rcBox;
            rcBox.X += shift.x;
            rcBox.Y += shift.y;
            std::vector<DWORD> results[2];
            for (int nStamped = 0; nStamped < 2; ++nStamped) {
                ItemDrawSurface surface;
                ASSERT_TRUE(surface.Prepare(kWidth, kHeight));
                PaintStripes(surface.GetDC(), kWidth, kHeight);
                ItemTextTools tools;
                tools.pTitleFont = &title;
                tools.pCellFont = &cell;
                tools.SetWrap(text.bWrap);
                tools.SetAlignment(text.uAlign, text.uVAlign);
                if (text.bEllipsis) tools.SetTrimming(Gdiplus::StringTrimmingEllipsisWord);
                if (nStamped == 1) tools.UseStamps(stamps, surface, titleFont, cellFont);
                {
                    std::unique_ptr<Gdiplus::Graphics> pGraphics = surface.CreateGraphics();
                    pGraphics->SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
                    tools.DrawText(*pGraphics, text.lpszText, text.bTitleFont ? title : cell, rcBox, text.clr);
                }
                results[nStamped] = PixelsOf(surface.GetDC(), kWidth, kHeight);
            }
            int nInked = 0;
            for (size_t i = 0; i < stripes.size(); ++i) nInked += stripes[i] != results[0][i];
            EXPECT_GT(nInked, 20) << "the text shows";
            EXPECT_TRUE(results[0] == results[1]);
        }
    }
}

TEST_F(ItemSurfaceTest, TextsBeyondWhatTheStampsHoldComeOutAsDrawStringDrawsThem)
{
    // Long lines, twice over: more pixels than the stamps hold, so they are let go and made again
    // in the room the earlier ones had.
    constexpr int kTexts = 240;
    constexpr int kSurfaceWidth = 1020;
    constexpr int kSurfaceHeight = 80;
    const Gdiplus::Font& title = titleFont.Get(L"Tahoma", 36, Gdiplus::FontStyleBold);
    const Gdiplus::Font& cell = cellFont.Get(L"Tahoma", 12, 0);
    const Gdiplus::RectF rcBox(4, 8, 1000, 60);
    ItemDrawSurface surface;
    ASSERT_TRUE(surface.Prepare(kSurfaceWidth, kSurfaceHeight));
    auto draw = [&](const CString& strText, ItemTextStamps* pStamps) {
        PaintStripes(surface.GetDC(), kSurfaceWidth, kSurfaceHeight);
        ItemTextTools tools;
        tools.pTitleFont = &title;
        tools.pCellFont = &cell;
        tools.SetWrap(FALSE);
        tools.SetAlignment(DUI_HALIGN_LEFT, DUI_VALIGN_MIDDLE);
        if (pStamps != nullptr) tools.UseStamps(*pStamps, surface, titleFont, cellFont);
        {
            std::unique_ptr<Gdiplus::Graphics> pGraphics = surface.CreateGraphics();
            tools.DrawText(*pGraphics, strText, title, rcBox, 0xFF203040);
        }
        return PixelsOf(surface.GetDC(), kSurfaceWidth, kSurfaceHeight);
    };
    std::vector<CString> texts;
    std::vector<std::vector<DWORD>> drawn;
    for (int i = 0; i < kTexts; ++i) {
        CString strText;
        strText.Format(L"%03d 一个很好用的小工具 %d 下载安装", i, i * 7919);
        texts.push_back(strText);
        drawn.push_back(draw(strText, nullptr));
    }
    ItemTextStamps stamps;
    for (int nRound = 0; nRound < 2; ++nRound) {
        for (int i = 0; i < kTexts; ++i) {
            SCOPED_TRACE(testing::Message() << "round " << nRound << ", text " << i);
            ASSERT_TRUE(draw(texts[i], &stamps) == drawn[i]);
        }
    }
}

TEST_F(ItemSurfaceTest, StampsMadeTogetherAreTheStampsMadeOneByOne)
{
    // The programs' face (mapped to what the system has) and a Latin one, looks of every
    // alignment (the left-aligned ones made side by side in a row), boxes of odd and even
    // heights; lines cut with an ellipsis, Chinese lines and lines that reach a line's first or
    // last row. The last look's texts are too wide for their
    // box and trimmed by GDI+, which ends a batch's layout there.
    const Gdiplus::Font& title = titleFont.Get(L"微软雅黑", 12, 0);
    const Gdiplus::Font& cell = cellFont.Get(L"Tahoma", 13, Gdiplus::FontStyleBold);
    const CString strCut = EllipsizeLine(title, L"一个很好用的小工具 Program Files 一个很好用的小工具", 110);
    ASSERT_EQ(L'\x2026', strCut[strCut.GetLength() - 1]);
    // Cut to the full width of the box, which GDI+ may find too wide when it lays lines out.
    const CString strCutToBox = EllipsizeLine(title, L"一个很好用的小工具 Program Files 一个很好用的小工具", 150);
    const CString texts[] = {L"软件 100123", L"一个很好用的小工具", strCut, L"Hello, World", L"45%", L"12.5MB ", L"Ég_|",
                             L" ", strCutToBox};
    struct LookCase {
        BOOL bTitleFont;
        UINT uAlign;
        UINT uVAlign;
        int nBoxHeight;
        Gdiplus::ARGB clr;
        BOOL bTrim;
    };
    const LookCase looks[] = {
        {TRUE, DUI_HALIGN_LEFT, DUI_VALIGN_MIDDLE, 90, 0xFF202020, FALSE},
        {TRUE, DUI_HALIGN_CENTER, DUI_VALIGN_MIDDLE, 31, 0xE1404040, FALSE},
        {TRUE, DUI_HALIGN_RIGHT, DUI_VALIGN_BOTTOM, 32, 0xFF0070EB, FALSE},
        {TRUE, DUI_HALIGN_LEFT, DUI_VALIGN_TOP, 17, 0xFF800000, FALSE},
        {FALSE, DUI_HALIGN_CENTER, DUI_VALIGN_BOTTOM, 29, 0xFF202020, FALSE},
        {FALSE, DUI_HALIGN_RIGHT, DUI_VALIGN_MIDDLE, 45, 0x80FF0000, FALSE},
        {FALSE, DUI_HALIGN_LEFT, DUI_VALIGN_MIDDLE, 30, 0xFF202020, TRUE},
    };
    constexpr int kBoxWidth = 150;
    constexpr int kSurfaceWidth = 9 * 160;
    constexpr int kSurfaceHeight = 7 * 100;
    std::vector<DWORD> results[2];
    int nHeld = 0;
    for (int nTogether = 0; nTogether < 2; ++nTogether) {
        ItemDrawSurface surface;
        ASSERT_TRUE(surface.Prepare(kSurfaceWidth, kSurfaceHeight));
        PaintStripes(surface.GetDC(), kSurfaceWidth, kSurfaceHeight);
        ItemTextStamps stamps;
        ItemTextTools tools;
        tools.pTitleFont = &title;
        tools.pCellFont = &cell;
        tools.SetWrap(FALSE);
        tools.UseStamps(stamps, surface, titleFont, cellFont);
        auto boxOf = [&](int nLook, int nText) {
            return Gdiplus::RectF(static_cast<Gdiplus::REAL>(5 + 160 * nText),
                                  static_cast<Gdiplus::REAL>(3 + 100 * nLook),
                                  static_cast<Gdiplus::REAL>(nLook == 6 ? 40 : kBoxWidth),
                                  static_cast<Gdiplus::REAL>(looks[nLook].nBoxHeight));
        };
        std::unique_ptr<Gdiplus::Graphics> pGraphics = surface.CreateGraphics();
        pGraphics->SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
        for (int nLook = 0; nLook < static_cast<int>(std::size(looks)); ++nLook) {
            const LookCase& look = looks[nLook];
            const Gdiplus::Font& font = look.bTitleFont ? title : cell;
            tools.SetAlignment(look.uAlign, look.uVAlign);
            tools.SetTrimming(look.bTrim ? Gdiplus::StringTrimmingEllipsisWord : Gdiplus::StringTrimmingCharacter);
            if (nTogether == 1) {
                for (int i = 0; i < static_cast<int>(std::size(texts)); ++i)
                    tools.WantText(texts[i], font, boxOf(nLook, i), look.clr);
                tools.MakeWantedStamps();
                ItemTextLook held;
                held.uFontSerial = look.bTitleFont ? titleFont.Serial() : cellFont.Serial();
                held.nAlign = tools.format.GetAlignment();
                held.nLineAlign = tools.format.GetLineAlignment();
                held.nFlags = tools.format.GetFormatFlags();
                held.nTrimming = tools.format.GetTrimming();
                held.clr = look.clr;
                held.fWidth = boxOf(nLook, 0).Width;
                held.fHeight = boxOf(nLook, 0).Height;
                for (const CString& strText : texts) nHeld += stamps.Holds(strText, held) ? 1 : 0;
                if (nLook == 0) {
                    EXPECT_TRUE(stamps.Holds(texts[0], held)) << "a Chinese line made in the batch";
                    EXPECT_TRUE(stamps.Holds(strCut, held)) << "the line cut with an ellipsis made in the batch";
                }
            }
            for (int i = 0; i < static_cast<int>(std::size(texts)); ++i)
                tools.DrawText(*pGraphics, texts[i], font, boxOf(nLook, i), look.clr);
        }
        pGraphics.reset();
        results[nTogether] = PixelsOf(surface.GetDC(), kSurfaceWidth, kSurfaceHeight);
        VxTest::Capture::FromDC(surface.GetDC().GetSafeHdc(), kSurfaceWidth, kSurfaceHeight)
            .SavePng(nTogether == 0 ? L"stamps_one_by_one" : L"stamps_together");
    }
    EXPECT_GT(nHeld, static_cast<int>(std::size(texts)) * 3) << "most stamps are made in batches";
    ASSERT_EQ(results[0].size(), results[1].size());
    int nDiffering = 0;
    for (size_t i = 0; i < results[0].size(); ++i) nDiffering += results[0][i] != results[1][i];
    EXPECT_EQ(0, nDiffering) << "pixels differ between stamps made together and one by one";
}

size_t StampTestPrivateBytes()
{
    PROCESS_MEMORY_COUNTERS_EX counters = {};
    counters.cb = sizeof(counters);
    ::GetProcessMemoryInfo(::GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                           sizeof(counters));
    // Wine leaves PrivateUsage 0; the commit charge it reports is the same figure on Windows.
    return counters.PrivateUsage != 0 ? counters.PrivateUsage : counters.PagefileUsage;
}

TEST_F(ItemSurfaceTest, StampsHoldNoMoreThanTheirBoundWhateverWidthsAndTextsPassBy)
{
    // A column dragged through a thousand widths, ten new texts at each, in looks made in rows,
    // in batches of lines and one by one; then cleared.
    constexpr int kWidths = 1000;
    constexpr int kTextsPerWidth = 10;
    constexpr int kSurfaceWidth = 1100;
    constexpr int kSurfaceHeight = 40;
    const Gdiplus::Font& title = titleFont.Get(L"微软雅黑", 12, 0);
    const Gdiplus::Font& cell = cellFont.Get(L"Tahoma", 12, 0);
    ItemDrawSurface surface;
    ASSERT_TRUE(surface.Prepare(kSurfaceWidth, kSurfaceHeight));
    ItemTextStamps stamps;
    ItemTextTools tools;
    tools.pTitleFont = &title;
    tools.pCellFont = &cell;
    tools.SetWrap(FALSE);
    tools.UseStamps(stamps, surface, titleFont, cellFont);
    const UINT aligns[] = {DUI_HALIGN_LEFT, DUI_HALIGN_CENTER, DUI_HALIGN_RIGHT};
    auto pass = [&](int nWidth) {
        const Gdiplus::RectF rcBox(2, 3, static_cast<Gdiplus::REAL>(40 + nWidth), 30);
        tools.SetAlignment(aligns[nWidth % 3], DUI_VALIGN_MIDDLE);
        std::vector<CString> texts;
        for (int i = 0; i < kTextsPerWidth; ++i) {
            CString strText;
            strText.Format(L"%d 一个很好用的小工具 %d", nWidth, i);
            texts.push_back(strText);
            if (nWidth % 2 == 0) tools.WantText(strText, title, rcBox, 0xFF203040);
        }
        tools.MakeWantedStamps();
        std::unique_ptr<Gdiplus::Graphics> pGraphics = surface.CreateGraphics();
        for (const CString& strText : texts) tools.DrawText(*pGraphics, strText, title, rcBox, 0xFF203040);
    };
    // What the first widths take in the heap and GDI+ besides the stamps comes before the count.
    for (int nWidth = 0; nWidth < 8; ++nWidth) pass(nWidth);
    const size_t nBefore = StampTestPrivateBytes();
    ASSERT_GT(nBefore, 0u);
    size_t nMost = nBefore;
    for (int nWidth = 8; nWidth < kWidths; ++nWidth) {
        pass(nWidth);
        nMost = std::max(nMost, StampTestPrivateBytes());
    }
    constexpr size_t kSlack = 4 << 20;
    EXPECT_LE(nMost - nBefore, ItemTextStamps::kMaxBytes + kSlack) << "bytes kept past the first widths";
    stamps.Clear();
    EXPECT_LE(StampTestPrivateBytes(), nBefore + kSlack) << "bytes kept after a clear";
}

TEST_F(ItemSurfaceTest, AlphasOfOneColourBlendAsThePixelsTheyStandFor)
{
    // Every alpha, at places inside the surface and standing out of each of its edges.
    constexpr int kSide = 16;
    std::vector<BYTE> alphas(kSide * kSide);
    for (size_t i = 0; i < alphas.size(); ++i) alphas[i] = static_cast<BYTE>(i);
    struct ColourCase {
        Gdiplus::ARGB clr;
        CPoint at;
    };
    const ColourCase cases[] = {
        {0xFF203040, CPoint(10, 10)}, {0xE1404040, CPoint(-5, 30)}, {0x80FF0000, CPoint(kWidth - 9, -3)},
        {0x00FFFFFF, CPoint(100, kHeight - 7)}, {0xFF000000, CPoint(200, 50)},
    };
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.clr);
        std::vector<DWORD> pixels(alphas.size());
        for (size_t i = 0; i < alphas.size(); ++i)
            pixels[i] = (static_cast<DWORD>(alphas[i]) << 24) | (c.clr & 0xFFFFFF);
        std::vector<DWORD> results[2];
        for (int nAlphas = 0; nAlphas < 2; ++nAlphas) {
            ItemDrawSurface surface;
            ASSERT_TRUE(surface.Prepare(kWidth, kHeight));
            PaintStripes(surface.GetDC(), kWidth, kHeight);
            if (nAlphas == 0) surface.DrawOver(c.at.x, c.at.y, kSide, kSide, pixels.data());
            else surface.DrawAlphasOver(c.at.x, c.at.y, kSide, kSide, alphas.data(), c.clr);
            results[nAlphas] = PixelsOf(surface.GetDC(), kWidth, kHeight);
        }
        EXPECT_TRUE(results[0] == results[1]);
    }
}

TEST_F(ItemSurfaceTest, TheBackdropBlendIsFillSolidRectAndTheTransition)
{
    // A parent's picture with every kind of byte, alpha bytes too.
    CDC dcParent;
    CBitmap parent;
    void* pvParent = nullptr;
    ASSERT_TRUE(dcParent.CreateCompatibleDC(nullptr));
    ASSERT_TRUE(parent.CreateDIBSection32(kWidth, kHeight, &pvParent));
    HGDIOBJ hOld = dcParent.SelectObject(parent.GetSafeHandle());
    auto* pParent = static_cast<DWORD*>(pvParent);
    for (int i = 0; i < kWidth * kHeight; ++i) pParent[i] = static_cast<DWORD>(i) * 2654435761u;
    const CRect rc(12, 7, 300, 150);
    const CPoint ptSource(5, 3);
    for (int nTransparency : {0, 30, 55, 100}) {
        SCOPED_TRACE(nTransparency);
        ItemDrawSurface fast;
        ItemDrawSurface slow;
        ASSERT_TRUE(fast.Prepare(kWidth, kHeight));
        ASSERT_TRUE(slow.Prepare(kWidth, kHeight));
        for (ItemDrawSurface* pSurface : {&fast, &slow}) PaintStripes(pSurface->GetDC(), kWidth, kHeight);
        ASSERT_TRUE(fast.FillAndBlend(rc, RGB(255, 255, 255), dcParent, ptSource, nTransparency));
        slow.GetDC().FillSolidRect(rc, RGB(255, 255, 255));
        DrawVerticalTransition(slow.GetDC(), dcParent, rc, ptSource, nTransparency, nTransparency);
        EXPECT_TRUE(PixelsOf(fast.GetDC(), kWidth, kHeight) == PixelsOf(slow.GetDC(), kWidth, kHeight));
    }
    // A source rectangle leaving the parent's picture is left to the slow way.
    ItemDrawSurface surface;
    ASSERT_TRUE(surface.Prepare(kWidth, kHeight));
    EXPECT_FALSE(surface.FillAndBlend(rc, RGB(255, 255, 255), dcParent, CPoint(40, 40), 30));
    dcParent.SelectObject(hOld);
}

TEST_F(ItemSurfaceTest, AWashIsTheFillGdiplusMakes)
{
    for (Gdiplus::ARGB color : {0x3200FF00u, 0x80808080u, 0xFF102030u, 0x01FFFFFFu}) {
        SCOPED_TRACE(color);
        ItemDrawSurface fast;
        ItemDrawSurface slow;
        ASSERT_TRUE(fast.Prepare(kWidth, kHeight));
        ASSERT_TRUE(slow.Prepare(kWidth, kHeight));
        for (ItemDrawSurface* pSurface : {&fast, &slow}) PaintStripes(pSurface->GetDC(), kWidth, kHeight);
        // Partly outside the surface: both clip.
        fast.FillOver(CRect(-5, 20, 250, 200), color);
        {
            std::unique_ptr<Gdiplus::Graphics> pGraphics = slow.CreateGraphics();
            const Gdiplus::SolidBrush brush{Gdiplus::Color(color)};
            pGraphics->FillRectangle(&brush, -5, 20, 255, 180);
        }
        EXPECT_TRUE(PixelsOf(fast.GetDC(), kWidth, kHeight) == PixelsOf(slow.GetDC(), kWidth, kHeight));
    }
}

TEST_F(ItemSurfaceTest, RememberedFittedLinesAreTheLinesEllipsizeLineGives)
{
    const Gdiplus::Font& title = titleFont.Get(L"Tahoma", 14, Gdiplus::FontStyleBold);
    const Gdiplus::Font& cell = cellFont.Get(L"Tahoma", 12, 0);
    struct FitCase {
        const Gdiplus::Font* pFont;
        UINT uSerial;
        const wchar_t* lpszText;
        int nWidth;
    };
    // Asked twice over, the same text in other widths and fonts in between: a remembered line
    // serves only its own text, font and width.
    const FitCase cases[] = {
        {&title, titleFont.Serial(), L"一个很好用的小工具软件", 60},
        {&title, titleFont.Serial(), L"一个很好用的小工具软件", 400},
        {&cell, cellFont.Serial(), L"一个很好用的小工具软件", 60},
        {&title, titleFont.Serial(), L"一个很好用的小工具软件", 61},
        {&cell, cellFont.Serial(), L"A rather long title", 30},
        {&cell, cellFont.Serial(), L"A rather long title", 2},
    };
    ItemFittedLines lines;
    for (int nRound = 0; nRound < 2; ++nRound) {
        for (const FitCase& c : cases) {
            SCOPED_TRACE(testing::Message() << c.lpszText << " in " << c.nWidth);
            EXPECT_EQ(EllipsizeLine(*c.pFont, c.lpszText, c.nWidth), lines.Fit(*c.pFont, c.uSerial, c.lpszText, c.nWidth));
        }
    }
}

TEST_F(ItemSurfaceTest, LinesFittedTogetherAreTheLinesEllipsizeLineGives)
{
    const Gdiplus::Font& title = titleFont.Get(L"微软雅黑", 12, 0);
    const Gdiplus::Font& cell = cellFont.Get(L"Tahoma", 13, Gdiplus::FontStyleBold);
    const CString texts[] = {L"软件 100123", L"一个很好用的小工具", L"Hello, World ", L"  45%", L"Ég_|", L"软件 soft1"};
    struct Asked {
        const Gdiplus::Font* pFont;
        UINT uSerial;
        CString strText;
        int nWidth;
    };
    // Each text at its own width, a pixel less and more, much more, too narrow, and a pixel
    // less than the widest text: asked all together, in a lot of one font, in a lot where every
    // line fits and in one where all but the widest do.
    int nWidest = 0;
    for (const CString& strText : texts) nWidest = std::max(nWidest, MeasureLineWidth(title, strText));
    std::vector<Asked> asked;
    for (const CString& strText : texts) {
        for (const Gdiplus::Font* pFont : {&title, &cell}) {
            const UINT uSerial = pFont == &title ? titleFont.Serial() : cellFont.Serial();
            const int nWidth = MeasureLineWidth(*pFont, strText);
            for (const int nAsked : {nWidth - 1, nWidth, nWidth + 1, nWidth + 40, 8})
                asked.push_back(Asked{pFont, uSerial, strText, nAsked});
        }
        asked.push_back(Asked{&title, titleFont.Serial(), strText, nWidest - 1});
    }
    for (int nLot = 0; nLot < 4; ++nLot) {
        ItemFittedLines lines;
        for (const Asked& a : asked) {
            const BOOL bRoomy = a.nWidth > MeasureLineWidth(*a.pFont, a.strText) + 20;
            const BOOL bWanted = nLot == 0 || (nLot == 1 && a.pFont == &title) || (nLot == 2 && bRoomy) ||
                                 (nLot == 3 && a.pFont == &title && a.nWidth == nWidest - 1);
            if (bWanted) lines.Want(*a.pFont, a.uSerial, a.strText, a.nWidth);
        }
        lines.FitWanted();
        EXPECT_GE(lines.GetCount(), std::size(texts) - 1) << "lines settled together";
        for (const Asked& a : asked) {
            SCOPED_TRACE(testing::Message() << CStringA(a.strText).GetString() << " in " << a.nWidth);
            EXPECT_EQ(EllipsizeLine(*a.pFont, a.strText, a.nWidth),
                      lines.Fit(*a.pFont, a.uSerial, a.strText, a.nWidth));
        }
    }
}

// A line short enough for its box is left whole without a measure; wherever that happens, the
// measure would have left it whole too. Lines of the widest characters, from far too wide for
// their box to roomy, in a regular, a bold and a Latin font.
TEST_F(ItemSurfaceTest, LinesLeftWholeUnmeasuredAreLinesThatFit)
{
    struct Face {
        const wchar_t* lpszFace;
        int nSize;
        int nStyle;
    };
    const Face faces[] = {{L"WenQuanYi Micro Hei", 12, 0}, {L"WenQuanYi Micro Hei", 16, Gdiplus::FontStyleBold},
                          {L"Tahoma", 13, 0}};
    const CString texts[] = {L"WWWWWWWW", L"一一一一一一一一一一", L"@@@@ mmmm", L"软件 100123", L"\x2026\x2026\x2026", L"       "};
    ItemFont font;
    ItemFittedLines lines;
    int nUnmeasured = 0;
    for (const Face& face : faces) {
        const Gdiplus::Font& gdiFont = font.Get(face.lpszFace, face.nSize, face.nStyle);
        for (const CString& strText : texts) {
            for (int nWidth = 1; nWidth < 400; nWidth += 3) {
                SCOPED_TRACE(testing::Message() << CStringA(strText).GetString() << " in " << nWidth);
                const size_t nBefore = lines.GetCount();
                EXPECT_EQ(EllipsizeLine(gdiFont, strText, nWidth), lines.Fit(gdiFont, font.Serial(), strText, nWidth));
                nUnmeasured += lines.GetCount() == nBefore;
            }
        }
    }
    EXPECT_GT(nUnmeasured, 100) << "roomy boxes take the lines unmeasured";
}

}  // namespace
