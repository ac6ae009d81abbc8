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

// The box holds exactly `boxStart` and the mark, so the longest start that fits is boxStart;
// the line keeps the part of it that ends at a word. A box as wide as the text followed by the
// mark holds the whole text, which is then shown without one.
struct WordCutCase {
    const char* name;
    const wchar_t* text;
    const wchar_t* boxStart;
    const wchar_t* expected;  // the line shown, mark included
};

class EllipsisAtAWord : public ::testing::TestWithParam<WordCutCase> {};

TEST_P(EllipsisAtAWord, TheLineEndsAtAWordOrASingleWordWiderThanTheBoxAtACharacter)
{
    const auto pFont = TestFont();
    const WordCutCase& c = GetParam();
    const int nWidth = MeasureLineWidth(*pFont, CString(c.boxStart) + kEllipsis);
    const CString strLine = EllipsizeLine(*pFont, c.text, nWidth);
    EXPECT_EQ(std::wstring(c.expected), std::wstring(strLine.GetString()));
    EXPECT_LE(MeasureLineWidth(*pFont, strLine), nWidth);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EllipsisAtAWord,
    ::testing::Values(
        WordCutCase{"fits", L"Solasy 是一款小巧快速的游戏平台", L"Solasy 是一款小巧快速的游戏平台",
                    L"Solasy 是一款小巧快速的游戏平台"},
        WordCutCase{"latin", L"A long description of a program", L"A long description o", L"A long description\x2026"},
        WordCutCase{"latin_at_the_space", L"Program Files (x86)", L"Program Fil", L"Program\x2026"},
        WordCutCase{"chinese", L"是一款稳定可靠的下载器，支持断点续传", L"是一款稳定可靠的下",
                    L"是一款稳定可靠的下\x2026"},
        WordCutCase{"latin_then_chinese", L"Setup 一个很好用的小工具", L"Setup 一个很好", L"Setup 一个很好\x2026"},
        WordCutCase{"chinese_then_latin", L"一个很好用的小工具 Program Files", L"一个很好用的小工具 Prog",
                    L"一个很好用的小工具\x2026"},
        WordCutCase{"hangul", L"Setup 한국어프로그램", L"Setup 한국어프", L"Setup 한국어프\x2026"},
        WordCutCase{"kana", L"Setup ソフトウェア管理", L"Setup ソフト", L"Setup ソフト\x2026"},
        WordCutCase{"full_width_forms", L"Ｖｅｘａｎｏｒ下载", L"Ｖｅｘａ", L"Ｖｅｘａ\x2026"},
        WordCutCase{"after_a_hyphen", L"Auto-update manager", L"Auto-upd", L"Auto-\x2026"},
        WordCutCase{"before_a_tab", L"Name\tValue of it", L"Name\tVal", L"Name\x2026"},
        WordCutCase{"before_a_no_break_space", L"Program\xA0" L"Files here", L"Program\xA0" L"Fi", L"Program\x2026"},
        WordCutCase{"one_word_wider_than_the_box", L"Supercalifragilistic expialidocious", L"Supercalif",
                    L"Supercalif\x2026"},
        WordCutCase{"leading_spaces_then_one_long_word", L"   Supercalifragilistic", L"   Superca",
                    L"   Superca\x2026"}),
    [](const ::testing::TestParamInfo<WordCutCase>& info) { return std::string(info.param.name); });

// A title far wider than its place is measured a run at a time; a run that ends inside a
// surrogate pair measures each half as a box, and the length that fits would split the pair.
TEST(EllipsisLimits, ATitleMeasuredInRunsIsNeverCutInsideAPair)
{
    const auto pFont = TestFont();
    Gdiplus::StringFormat format;
    DuiButtonFace::InitTitleFormat(format);
    for (int nLead : {63, 62, 127}) {
        CString strTitle(L'a', nLead);
        for (int i = 0; i < 40; ++i) strTitle += L"\xD83D\xDE00";
        for (int nWidth : {5, 400, 800}) {
            const int nFitting = DuiButtonFace::FittingLength(*pFont, format, strTitle, nWidth);
            EXPECT_FALSE(IS_HIGH_SURROGATE(strTitle[nFitting - 1])) << nLead << " " << nWidth << " " << nFitting;
        }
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
