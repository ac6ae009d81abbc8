#include <gtest/gtest.h>

#include <string>

#include "WideText.h"

namespace {

std::wstring Repeat(wchar_t ch, int n) { return std::wstring(static_cast<size_t>(n), ch); }

struct AssignCase {
    int length;
    bool inlineAfter;
};

class WideTextAssign : public ::testing::TestWithParam<AssignCase> {};

TEST_P(WideTextAssign, ShortTextsStayInsideLongOnesGoToTheHeap)
{
    const AssignCase c = GetParam();
    CWideText text;
    const std::wstring source = Repeat(L'a', c.length);
    text = source.c_str();
    EXPECT_EQ(text.IsInline(), c.inlineAfter);
    EXPECT_EQ(text.GetLength(), c.length);
    EXPECT_EQ(std::wstring(text.GetBuffer()), source);
}

INSTANTIATE_TEST_SUITE_P(Boundary, WideTextAssign,
                         ::testing::Values(AssignCase{0, true}, AssignCase{62, true}, AssignCase{63, false},
                                           AssignCase{200, false}));

TEST(WideText, BackInsideAfterAShortAssignment)
{
    CWideText text;
    text = Repeat(L'x', 63).c_str();
    ASSERT_FALSE(text.IsInline());
    text = L"0123456789";
    EXPECT_TRUE(text.IsInline());
    EXPECT_STREQ(text.GetBuffer(), L"0123456789");
}

TEST(WideText, AppendingPastTheInlineBufferMovesToTheHeap)
{
    CWideText text;
    text = Repeat(L'd', 62).c_str();
    text += L"\\";
    EXPECT_FALSE(text.IsInline());
    EXPECT_EQ(text.GetLength(), 63);
    EXPECT_EQ(text.GetBuffer()[62], L'\\');
}

TEST(WideText, AppendToAShortenedHeapTextKeepsItsContent)
{
    CWideText text;
    text = Repeat(L'h', 70).c_str();
    text.Assign(Repeat(L'h', 70).c_str(), 70);
    text = Repeat(L'k', 63).c_str();
    text.Assign(text.GetBuffer(), 20);  // shortened from its own buffer
    text += L"tail";
    EXPECT_EQ(std::wstring(text.GetBuffer()), Repeat(L'k', 20) + L"tail");
}

struct SelfCase {
    int length;
    int take;
};

class WideTextSelf : public ::testing::TestWithParam<SelfCase> {};

TEST_P(WideTextSelf, AssigningAndAppendingFromItsOwnBufferReadsNoFreedMemory)
{
    const SelfCase c = GetParam();
    const std::wstring original = Repeat(L'q', c.length - 1) + L"Z";
    CWideText text;
    text = original.c_str();
    text.Assign(text.GetBuffer(), c.take);
    EXPECT_EQ(std::wstring(text.GetBuffer()), original.substr(0, static_cast<size_t>(c.take)));

    CWideText doubled;
    doubled = original.c_str();
    doubled += doubled.GetBuffer();
    EXPECT_EQ(std::wstring(doubled.GetBuffer()), original + original);

    CWideText same;
    same = original.c_str();
    same = same;
    EXPECT_EQ(std::wstring(same.GetBuffer()), original);
}

INSTANTIATE_TEST_SUITE_P(Sizes, WideTextSelf,
                         ::testing::Values(SelfCase{40, 10}, SelfCase{62, 62}, SelfCase{100, 10}, SelfCase{100, 80},
                                           SelfCase{31, 31}));

TEST(WideText, FormatBuildsTheDefaultFolderInside)
{
    CWideText text;
    EXPECT_EQ(text.Format(L"%sSoftDownLoad", L"D:\\"), 15);
    EXPECT_STREQ(text.GetBuffer(), L"D:\\SoftDownLoad");
    EXPECT_TRUE(text.IsInline());
    text.Format(L"%d-%s-%.1f", 7, Repeat(L'w', 70).c_str(), 2.5);
    EXPECT_EQ(std::wstring(text.GetBuffer()), L"7-" + Repeat(L'w', 70) + L"-2.5");
    EXPECT_FALSE(text.IsInline());
}

struct ReplaceCase {
    const wchar_t* text;
    const wchar_t* oldText;
    const wchar_t* newText;
    int count;
    const wchar_t* result;
};

class WideTextReplace : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(WideTextReplace, ReplacesWithoutSearchingInsertedText)
{
    const ReplaceCase c = GetParam();
    CWideText text;
    text = c.text;
    EXPECT_EQ(text.Replace(c.oldText, c.newText), c.count);
    EXPECT_STREQ(text.GetBuffer(), c.result);
}

INSTANTIATE_TEST_SUITE_P(Cases, WideTextReplace,
                         ::testing::Values(ReplaceCase{L"aba", L"a", L"aa", 2, L"aabaa"},
                                           ReplaceCase{L"abc", L"", L"x", 0, L"abc"},
                                           ReplaceCase{L"a-b-c", L"-", nullptr, 2, L"abc"},
                                           ReplaceCase{L"abc", L"z", L"y", 0, L"abc"}));

TEST(WideText, NullAssignmentEmptiesAndNullAppendIsIgnored)
{
    CWideText text;
    text = Repeat(L'n', 80).c_str();
    text = static_cast<const wchar_t*>(nullptr);
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_TRUE(text.IsInline());
    text += nullptr;
    EXPECT_TRUE(text.IsEmpty());
}

}  // namespace
