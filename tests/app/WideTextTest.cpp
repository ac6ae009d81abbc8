/*
 * Exercises CWideText, a wide string that keeps up to 62 characters inside the object and is
 * expected on the heap from 63. The tests change a text, then read it back through GetBuffer,
 * GetLength and, where storage matters, IsInline. Where inputs vary, a case struct feeds a
 * parameterized fixture whose single TEST_P body runs once per row of the table below it. The
 * texts are local to each test body, so cases share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <string>

#include "WideText.h"

namespace {

// n must not be negative: the cast to size_t would turn it into a huge length. Zero gives an empty
// string.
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

// 62 and 63 pin both sides of the storage limit; 0 and 200 stand for the far ends.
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
    // Fills the inline storage to its limit, so one more character has to move the text. The 62
    // characters must survive the move, and the new one lands at index 62, the last of 63.
    text = Repeat(L'd', 62).c_str();
    text += L"\\";
    EXPECT_FALSE(text.IsInline());
    EXPECT_EQ(text.GetLength(), 63);
    EXPECT_EQ(text.GetBuffer()[62], L'\\');
}

TEST(WideText, AppendToAShortenedHeapTextKeepsItsContent)
{
    CWideText text;
    // The 70, 70 and 63 character assignments all exceed the inline limit, so the text is on the
    // heap before it is shortened to 20. Where the 20 characters then live is left open; the
    // append must still find them and their end.
    text = Repeat(L'h', 70).c_str();
    text.Assign(Repeat(L'h', 70).c_str(), 70);
    text = Repeat(L'k', 63).c_str();
    text.Assign(text.GetBuffer(), 20);  // shortened from its own buffer
    text += L"tail";
    EXPECT_EQ(std::wstring(text.GetBuffer()), Repeat(L'k', 20) + L"tail");
}

struct SelfCase {
    int length;
    // Leading characters to take from the text's own buffer; at most length.
    int take;
};

class WideTextSelf : public ::testing::TestWithParam<SelfCase> {};

TEST_P(WideTextSelf, AssigningAndAppendingFromItsOwnBufferReadsNoFreedMemory)
{
    const SelfCase c = GetParam();
    // The closing Z differs from the filler, so a lost or misplaced end shows up in the
    // comparison. This needs a length of at least 1.
    const std::wstring original = Repeat(L'q', c.length - 1) + L"Z";
    CWideText text;
    text = original.c_str();
    // The source pointer lies in the storage being replaced, so the characters must be read before
    // that storage is released or overwritten.
    text.Assign(text.GetBuffer(), c.take);
    EXPECT_EQ(std::wstring(text.GetBuffer()), original.substr(0, static_cast<size_t>(c.take)));

    CWideText doubled;
    doubled = original.c_str();
    // Growing may replace the buffer the argument points into: 40 characters become 80 and leave
    // the inline storage, while 31 become 62 and still fit.
    doubled += doubled.GetBuffer();
    EXPECT_EQ(std::wstring(doubled.GetBuffer()), original + original);

    CWideText same;
    same = original.c_str();
    // Here the operand is the object itself, not a pointer to its characters.
    same = same;
    EXPECT_EQ(std::wstring(same.GetBuffer()), original);
}

// Shortening 100 to 10 crosses back under the inline limit, while 100 to 80 stays above it. The
// rows 62 and 31 take the whole text.
INSTANTIATE_TEST_SUITE_P(Sizes, WideTextSelf,
                         ::testing::Values(SelfCase{40, 10}, SelfCase{62, 62}, SelfCase{100, 10}, SelfCase{100, 80},
                                           SelfCase{31, 31}));

TEST(WideText, FormatBuildsTheDefaultFolderInside)
{
    CWideText text;
    // The result is the formatted length: 3 characters for the drive and 12 for the folder name.
    EXPECT_EQ(text.Format(L"%sSoftDownLoad", L"D:\\"), 15);
    EXPECT_STREQ(text.GetBuffer(), L"D:\\SoftDownLoad");
    EXPECT_TRUE(text.IsInline());
    // This gives 2 + 70 + 4 = 76 characters, so the same object has to outgrow its inline storage
    // while formatting.
    text.Format(L"%d-%s-%.1f", 7, Repeat(L'w', 70).c_str(), 2.5);
    EXPECT_EQ(std::wstring(text.GetBuffer()), L"7-" + Repeat(L'w', 70) + L"-2.5");
    EXPECT_FALSE(text.IsInline());
}

struct ReplaceCase {
    const wchar_t* text;
    const wchar_t* oldText;
    const wchar_t* newText;
    // Number of replacements that Replace must return.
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

// In the first row both letters a of aba double, giving aabaa with a count of 2; searching the
// inserted text again would keep finding matches. An empty search text changes nothing, and a null
// replacement deletes the matches.
INSTANTIATE_TEST_SUITE_P(Cases, WideTextReplace,
                         ::testing::Values(ReplaceCase{L"aba", L"a", L"aa", 2, L"aabaa"},
                                           ReplaceCase{L"abc", L"", L"x", 0, L"abc"},
                                           ReplaceCase{L"a-b-c", L"-", nullptr, 2, L"abc"},
                                           ReplaceCase{L"abc", L"z", L"y", 0, L"abc"}));

TEST(WideText, NullAssignmentEmptiesAndNullAppendIsIgnored)
{
    CWideText text;
    // Starts on the heap, so the null assignment has to bring the text back inside as well as
    // empty it.
    text = Repeat(L'n', 80).c_str();
    text = static_cast<const wchar_t*>(nullptr);
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_TRUE(text.IsInline());
    text += nullptr;
    EXPECT_TRUE(text.IsEmpty());
}

// ---- The operations the program has beside those it calls ---------------------------------------

struct FindCase {
    const wchar_t* text;
    const wchar_t* what;  // one character when whatIsChar
    bool whatIsChar;
    int start;
    int expected;
};

class WideTextFind : public ::testing::TestWithParam<FindCase> {};

TEST_P(WideTextFind, AnswersTheIndexOrMinusOne)
{
    const FindCase& c = GetParam();
    const CWideText text(c.text);
    // One table serves both Find overloads, and whatIsChar picks between them. The cast makes a
    // failure print the text's address, since a narrow stream does not print wide strings.
    EXPECT_EQ(c.whatIsChar ? text.Find(c.what[0], c.start) : text.Find(c.what, c.start), c.expected)
        << static_cast<const void*>(c.text) << " start " << c.start;
}

// The answer counts from the beginning of the text, not from start: searching a\b\c from 2 gives
// 3. A start that is negative or past the length gives -1.
INSTANTIATE_TEST_SUITE_P(
    Cases, WideTextFind,
    ::testing::Values(FindCase{L"a\\b\\c", L"\\", true, 0, 1}, FindCase{L"a\\b\\c", L"\\", true, 2, 3},
                      FindCase{L"a\\b\\c", L"x", true, 0, -1},
                      // The start of a character search lies inside the text; a substring's may be the length.
                      FindCase{L"abc", L"c", true, 3, -1}, FindCase{L"abc", L"", false, 3, 3},
                      FindCase{L"abc", L"bc", false, 0, 1}, FindCase{L"abc", L"bc", false, 2, -1},
                      FindCase{L"abc", L"a", false, 4, -1}, FindCase{L"abc", L"a", true, -1, -1}));

TEST(WideText, ReverseFindAnswersTheLastOccurrence)
{
    const CWideText text(L"C:\\dir\\file.exe");
    // The backslashes stand at 2 and 6; the later one wins.
    EXPECT_EQ(text.ReverseFind(L'\\'), 6);
    EXPECT_EQ(text.ReverseFind(L'/'), -1);
}

struct PartCase {
    // Becomes the test name's suffix, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    int start;  // Mid only
    int count;
    const wchar_t* left;
    const wchar_t* mid;
    const wchar_t* right;
};

class WideTextParts : public ::testing::TestWithParam<PartCase> {};

TEST_P(WideTextParts, LeftMidAndRightClampTheirCounts)
{
    const PartCase& c = GetParam();
    const CWideText text(L"hello");
    EXPECT_STREQ(text.Left(c.count).GetBuffer(), c.left);
    EXPECT_STREQ(text.Mid(c.start, c.count).GetBuffer(), c.mid);
    EXPECT_STREQ(text.Right(c.count).GetBuffer(), c.right);
}

// A count of 9 exceeds the five letters, so Left and Right give the whole text and Mid from 3
// gives its last two. A negative count empties Left and Right but lets Mid run to the end. A start
// of 5 or 6 leaves Mid nothing.
INSTANTIATE_TEST_SUITE_P(
    Counts, WideTextParts,
    ::testing::Values(PartCase{"two", 1, 2, L"he", L"el", L"lo"}, PartCase{"zero", 0, 0, L"", L"", L""},
                      PartCase{"beyond", 3, 9, L"hello", L"lo", L"hello"},
                      PartCase{"negative", 2, -1, L"", L"llo", L""},  // Mid: to the end
                      PartCase{"at_end", 5, 1, L"h", L"", L"o"},
                      PartCase{"outside", 6, 1, L"h", L"", L"o"}),
    [](const ::testing::TestParamInfo<PartCase>& info) { return std::string(info.param.name); });

TEST(WideText, ALongPartLivesOnTheHeapAndAShortOneInside)
{
    const CWideText text(Repeat(L'x', 100).c_str());
    // Without a count, Mid runs to the end: 100 - 10 leaves 90 characters.
    EXPECT_FALSE(text.Mid(10).IsInline());
    EXPECT_EQ(text.Mid(10).GetLength(), 90);
    EXPECT_TRUE(text.Right(62).IsInline());
    EXPECT_FALSE(text.Left(63).IsInline());
}

TEST(WideText, ComparesByCodeUnitAndCaseBlind)
{
    const CWideText text(L"abc");
    EXPECT_EQ(text.Compare(L"abc"), 0);
    EXPECT_EQ(text.Compare(L"abd"), -1);
    // When one text is a prefix of the other, the longer one is greater.
    EXPECT_EQ(text.Compare(L"ab"), 1);
    EXPECT_EQ(text.Compare(L"ABC"), 1);
    EXPECT_EQ(CWideText(L"\x4E2D").Compare(L"z"), 1) << "by value, not by collation";
    // Read as a signed 16-bit value, 0xFFFF would be -1 and sort below 0x0100.
    EXPECT_EQ(CWideText(L"\xFFFF").Compare(L"\x0100"), 1) << "code units are unsigned";
    EXPECT_TRUE(text == L"abc");
    EXPECT_TRUE(text != L"abd");
    EXPECT_TRUE(text < L"abd");
    EXPECT_TRUE(text <= L"abc");
    EXPECT_TRUE(text > L"ab");
    EXPECT_TRUE(text >= L"abc");
    EXPECT_EQ(text.CompareNoCase(L"ABC"), 0);
    EXPECT_EQ(text.CompareNoCase(L"ABD"), -1);
    CWideText upper(L"Mixed Case 1");
    upper.MakeUpper();
    EXPECT_STREQ(upper.GetBuffer(), L"MIXED CASE 1");
    upper.MakeLower();
    EXPECT_STREQ(upper.GetBuffer(), L"mixed case 1");
}

TEST(WideText, CharactersAnsiTextsAndSums)
{
    CWideText text(L'a');
    EXPECT_STREQ(text.GetBuffer(), L"a");
    text += L'b';
    text += CWideText(L"cd");
    text.AppendAnsi("ef");
    EXPECT_STREQ(text.GetBuffer(), L"abcdef");
    EXPECT_EQ(text.GetAt(2), L'c');
    EXPECT_EQ(text[3], L'd');
    text.SetAt(0, L'A');
    EXPECT_STREQ(text.GetBuffer(), L"Abcdef");
    EXPECT_STREQ((text + L"!").GetBuffer(), L"Abcdef!");
    // The sum has 1 + 70 = 71 characters, so joining two inline-or-heap operands must also work
    // past the limit. The temporary lives until the end of the full expression, long enough for
    // the comparison.
    EXPECT_STREQ((CWideText(L"x") + CWideText(Repeat(L'y', 70).c_str())).GetBuffer(), (L"x" + Repeat(L'y', 70)).c_str());
    EXPECT_STREQ(text.GetBuffer(), L"Abcdef") << "a sum is a new object";
    text = L'z';
    EXPECT_STREQ(text.GetBuffer(), L"z");
    // Chinese in the ANSI code page of the test machine (936).
    text.AssignAnsi("\xD6\xD0\xCE\xC4 ok");
    // Two bytes make one Chinese character here, so the seven input bytes become five characters.
    EXPECT_STREQ(text.GetBuffer(), L"\x4E2D\x6587 ok");
    text.AssignAnsi(nullptr);
    EXPECT_TRUE(text.IsEmpty());
    CWideText longText(Repeat(L'q', 80).c_str());
    longText.Empty();
    EXPECT_TRUE(longText.IsEmpty());
    EXPECT_TRUE(longText.IsInline());
    EXPECT_STREQ(CWideText(L"abcdef", 3).GetBuffer(), L"abc");
}

TEST(WideText, TheSystemFormatterKeepsAtMost63Characters)
{
    CWideText text;
    EXPECT_EQ(text.FormatSystem(L"%s-%d", L"drive", 7), 7);
    EXPECT_STREQ(text.GetBuffer(), L"drive-7");
    const std::wstring longText = Repeat(L'k', 100);
    // The return value is the full formatted length, 100, although only 63 characters are kept, so
    // it cannot stand in for GetLength.
    EXPECT_EQ(text.FormatSystem(L"%s", longText.c_str()), 100);
    EXPECT_EQ(text.GetLength(), 63);
}

}  // namespace
