// Cutting one line of text to a width with an end ellipsis: measured widths, and the pixels of a
// cut line drawn into its box.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ButtonFace.h"
#include "TextEllipsis.h"

namespace {

const wchar_t kEllipsis[] = L"\x2026";

std::unique_ptr<Gdiplus::Font> TestFont() { return DuiButtonFace::CreateTitleFont(L"WenQuanYi Micro Hei", 13, 0); }

struct EllipsisCase {
    const char* name;
    const wchar_t* text;
    int extra;  // the width is the whole text's plus this
};

class Ellipsis : public ::testing::TestWithParam<EllipsisCase> {};

// Where the next word after nFrom ends: spaces are passed over, an ideograph is a word alone,
// other characters run to a space or an ideograph.
int NextWordEnd(const CString& strText, int nFrom)
{
    auto isIdeograph = [](wchar_t ch) {
        return (ch >= 0x2E80 && ch < 0xA000) || (ch >= 0xF900 && ch < 0xFB00) || (ch >= 0xFF00 && ch < 0xFFF0);
    };
    int i = nFrom;
    while (i < strText.GetLength() && strText[i] == L' ') ++i;
    if (i < strText.GetLength() && isIdeograph(strText[i])) return i + 1;
    while (i < strText.GetLength() && strText[i] != L' ' && !isIdeograph(strText[i])) ++i;
    return i;
}

TEST_P(Ellipsis, TheLineFitsAndKeepsTheLongestStartEndingAtAWord)
{
    const auto pFont = TestFont();
    const CString strText = GetParam().text;
    const int nWidth = MeasureLineWidth(*pFont, strText) + GetParam().extra;
    const CString strLine = EllipsizeLine(*pFont, strText, nWidth);
    EXPECT_LE(MeasureLineWidth(*pFont, strLine), nWidth);
    if (GetParam().extra >= 0) {
        EXPECT_EQ(strLine, strText);
        return;
    }
    ASSERT_EQ(strLine.Right(1), CString(kEllipsis));
    const CString strStart = strLine.Left(strLine.GetLength() - 1);
    ASSERT_EQ(strText.Find(strStart), 0) << CStringA(strLine).GetString();
    // It ends where a word does, and one word more no longer fits.
    const int nEnd = strStart.GetLength();
    EXPECT_EQ(NextWordEnd(strText, nEnd - 1), nEnd) << CStringA(strLine).GetString();
    EXPECT_GT(MeasureLineWidth(*pFont, strText.Left(NextWordEnd(strText, nEnd)) + kEllipsis), nWidth);
}

INSTANTIATE_TEST_SUITE_P(Cases, Ellipsis,
                         ::testing::Values(EllipsisCase{"fits", L"Solasy 是一款小巧快速的游戏平台", 0},
                                           EllipsisCase{"latin_cut", L"A long description of a program", -40},
                                           EllipsisCase{"chinese_cut", L"是一款稳定可靠的下载器，支持断点续传", -60},
                                           EllipsisCase{"one_pixel_short", L"Pixto 是一款稳定可靠的下载器", -1}),
                         [](const ::testing::TestParamInfo<EllipsisCase>& info) {
                             return std::string(info.param.name);
                         });

struct WordCutCase {
    const wchar_t* text;
    const wchar_t* boxStart;  // the box holds this start and the mark
    const wchar_t* expected;  // before the mark
};

TEST(EllipsisAtAWord, ALineIsCutAtAWordAndASingleWordWiderThanTheBoxAtACharacter)
{
    const auto pFont = TestFont();
    const WordCutCase cases[] = {
        {L"A long description of a program", L"A long description o", L"A long description"},
        {L"Program Files (x86)", L"Program Fil", L"Program"},
        {L"Setup 一个很好用的小工具", L"Setup 一个很好", L"Setup 一个很好"},
        {L"一个很好用的小工具 Program Files", L"一个很好用的小工具 Prog", L"一个很好用的小工具"},
        {L"Supercalifragilistic expialidocious", L"Supercalif", L"Supercalif"},
        {L"   Supercalifragilistic", L"   Superca", L"   Superca"},
    };
    for (const WordCutCase& c : cases) {
        const int nWidth = MeasureLineWidth(*pFont, CString(c.boxStart) + kEllipsis);
        EXPECT_EQ(std::wstring(c.expected) + kEllipsis, std::wstring(EllipsizeLine(*pFont, c.text, nWidth).GetString()));
    }
}

TEST(EllipsisLimits, AWidthWithoutRoomForTheMarkGivesNothing)
{
    const auto pFont = TestFont();
    EXPECT_EQ(EllipsizeLine(*pFont, L"Anything at all", 1), CString());
    EXPECT_EQ(EllipsizeLine(*pFont, L"", 0), CString());
}

TEST(EllipsisLimits, ASurrogatePairIsNeverSplit)
{
    const auto pFont = TestFont();
    // U+1F600 repeated: every cut must fall between pairs.
    CString strText;
    for (int i = 0; i < 20; ++i) strText += L"\xD83D\xDE00";
    for (int nWidth : {20, 33, 47, 61}) {
        const CString strLine = EllipsizeLine(*pFont, strText, nWidth);
        if (strLine.IsEmpty()) continue;
        EXPECT_EQ((strLine.GetLength() - 1) % 2, 0) << nWidth;
    }
}

// The cut line drawn in a box its own width leaves the box's last pixel columns empty of ink
// beyond the mark, while the uncut line drawn there runs to the edge.
TEST(EllipsisPixels, TheCutLineEndsInsideItsBox)
{
    const auto pFont = TestFont();
    const CString strText = L"是一款稳定可靠的下载器，支持断点续传和批量下载";
    const int nWidth = 150;
    const int nHeight = 24;
    auto inkRight = [&](const CString& strLine) {
        Gdiplus::Bitmap bitmap(nWidth + 40, nHeight, PixelFormat32bppARGB);
        Gdiplus::Graphics graphics(&bitmap);
        graphics.Clear(Gdiplus::Color(255, 255, 255, 255));
        graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
        Gdiplus::StringFormat format;
        format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsNoClip);
        Gdiplus::SolidBrush brush(Gdiplus::Color(255, 0, 0, 0));
        graphics.DrawString(strLine, strLine.GetLength(), pFont.get(), Gdiplus::RectF(0, 0, 1000, nHeight), &format,
                            &brush);
        int nRight = -1;
        for (int x = 0; x < nWidth + 40; ++x)
            for (int y = 0; y < nHeight; ++y) {
                Gdiplus::Color color;
                bitmap.GetPixel(x, y, &color);
                if (color.GetR() < 128) nRight = x;
            }
        return nRight;
    };
    EXPECT_GE(inkRight(strText), nWidth + 39);  // unclipped, the text runs on past the box
    const int nCutRight = inkRight(EllipsizeLine(*pFont, strText, nWidth));
    EXPECT_GT(nCutRight, nWidth / 2);
    EXPECT_LT(nCutRight, nWidth);
}

}  // namespace
