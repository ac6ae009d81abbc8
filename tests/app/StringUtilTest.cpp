// The byte-string helpers and the conversions used with the update library.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "StringList.h"
#include "StringUtil.h"

namespace {

// One row of the table. The work is held as a function so that it runs inside its own test, and a
// failure is reported under that row's name.
struct TextCase {
    const char* name;
    std::function<std::string()> run;
    std::string expected;
};

class StringUtilities : public ::testing::TestWithParam<TextCase> {};

TEST_P(StringUtilities, GiveTheExpectedText) { EXPECT_EQ(GetParam().run(), GetParam().expected); }

// Takes the text by value because ReplaceAll changes its argument in place; the changed copy is
// the result.
std::string Replaced(std::string text, const std::string& from, const std::string& to, BOOL caseSensitive)
{
    StringUtil::ReplaceAll(text, from, to, caseSensitive);
    return text;
}

// The range starts at start and covers length bytes. In "abcabc" the range 1, 5 ends at 6 and
// takes in the second "abc", giving "abcX"; the range 1, 4 ends at 5, cuts that match short and
// leaves the text alone.
std::string ReplacedInRange(std::string text, size_t start, size_t length, const std::string& from, const std::string& to)
{
    StringUtil::ReplaceInRange(text, start, length, from, to, TRUE);
    return text;
}

// Puts the item count before the joined items, so an empty list ("0:") can be told from a list
// holding one empty item ("1:").
std::string SplitJoined(const std::string& text, const std::string& separators)
{
    const StringList list = StringUtil::Split(text, separators);
    return std::to_string(list.Size()) + ":" + list.Join("|");
}

// Fills a list in the given order, lets change work on it and joins what is left, so one string
// shows both content and order. With a, b, a, c, b, removing duplicates keeps the last of each and
// gives "a,c,b".
std::string ListAfter(std::initializer_list<const char*> items, const std::function<void(StringList&)>& change)
{
    StringList list;
    for (const char* item : items) list.Add(item);
    change(list);
    return list.Join(",");
}

// Several rows join results into one string, with BOOL values printed as digits: "101" means
// found, not found, found. In "%G1" the G counts as 0, so the byte is 0 * 16 + 1 = 1. The width of
// IntToString includes the sign, so -7 padded to 3 is "-07".
const TextCase kCases[] = {
    {"UpperLower", [] { return StringUtil::ToUpper("aZ1") + StringUtil::ToLower("aZ1"); }, "AZ1az1"},
    {"ContainsCaseBlind", [] { return std::to_string(StringUtil::Contains("Hello", "LL", FALSE)) + std::to_string(StringUtil::Contains("Hello", "LL", TRUE)) + std::to_string(StringUtil::ContainsChar("Hello", 'H', TRUE)); }, "101"},
    {"ReplaceAllDoesNotSearchInsertedText", [] { return Replaced("aba", "a", "aa", TRUE); }, "aabaa"},
    {"ReplaceAllCaseBlindKeepsOtherText", [] { return Replaced("Xy-xY-z", "XY", "q", FALSE); }, "q-q-z"},
    {"ReplaceInRangeOnlyWhenItEndsInside", [] { return ReplacedInRange("abcabc", 1, 5, "abc", "X") + "/" + ReplacedInRange("abcabc", 1, 4, "abc", "X"); }, "abcX/abcabc"},
    {"RemoveAll", [] { std::string t = "a-b-c"; StringUtil::RemoveAll(t, "-"); return t; }, "abc"},
    {"UrlEncodeReservedAndHighBytes", [] { return StringUtil::UrlEncode("a b+\xC4\x80~z"); }, "a%20b%2B%C4%80%7Ez"},
    {"UrlEncodeEmpty", [] { return StringUtil::UrlEncode(""); }, ""},
    {"UrlDecodeHexInEitherCase", [] { return StringUtil::UrlDecode("%41%6a+%2c"); }, "Aj+,"},
    {"UrlDecodeKeepsPercentAmongLastTwoBytes", [] { return StringUtil::UrlDecode("ab%4") + StringUtil::UrlDecode("%"); }, "ab%4%"},
    {"UrlDecodeNonHexCountsAsZero", [] { return StringUtil::UrlDecode("%G1"); }, "\x01"},
    {"Trim", [] { return "[" + StringUtil::Trim(" \t a b \t") + "][" + StringUtil::Trim(" \t ") + "]"; }, "[a b][]"},
    {"ToIntAndHex", [] { return std::to_string(StringUtil::ToInt(" 42x")) + "," + std::to_string(StringUtil::ToInt("x")) + "," + std::to_string(StringUtil::ToIntHex("ff")); }, "42,0,255"},
    {"ToBool", [] { return std::to_string(StringUtil::ToBool("YES")) + std::to_string(StringUtil::ToBool("1")) + std::to_string(StringUtil::ToBool("on")); }, "110"},
    {"IntToStringPads", [] { return StringUtil::IntToString(7, 3) + "," + StringUtil::IntToString(-7, 3) + "," + StringUtil::IntToString(1234, 2); }, "007,-07,1234"},
    {"IntToStringOfTheMostNegativeInt", [] { return StringUtil::IntToString(INT_MIN, 0); }, "-2147483648"},
    {"ToStringOfNumbers", [] { return StringUtil::ToString(int64_t(-5)) + "," + StringUtil::ToString(uint32_t(4000000000u)) + "," + StringUtil::ToString(0.5); }, "-5,4000000000,0.5"},
    {"SplitDropsEmptyRuns", [] { return SplitJoined(",,a,,b;c,", ",;"); }, "3:a|b|c"},
    {"SplitOfSeparatorsOnly", [] { return SplitJoined(",;,", ",;"); }, "0:"},
    {"ListGetAtOutside", [] { StringList l; l.Add("a"); return l.GetAt(0) + "[" + l.GetAt(1) + "]"; }, "a[]"},
    {"ListRemoveDuplicatesKeepsTheLast", [] { return ListAfter({"a", "b", "a", "c", "b"}, [](StringList& l) { l.RemoveDuplicates(); }); }, "a,c,b"},
    {"ListSortDescendingAndUnknownOrder", [] { return ListAfter({"b", "c", "a"}, [](StringList& l) { l.Sort(1); }) + "/" + ListAfter({"b", "a"}, [](StringList& l) { l.Sort(2); }); }, "c,b,a/b,a"},
    {"ListRemoveFirstAndCount", [] { StringList l; l.Add("A"); l.Add("a"); l.Add("a"); l.Remove("a"); return std::to_string(l.Count("a", FALSE)) + std::to_string(l.Count("a", TRUE)); }, "21"},
};

// The row's name becomes part of the test name, so it must be unique in the table and hold nothing
// but letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, StringUtilities, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST(AnsiConversion, RemovesOnlyALeadingByteOrderMark)
{
    // These three bytes are U+FEFF in UTF-8. At the start of a text they are a mark to drop; later
    // on they are an ordinary character to keep.
    const std::string bom = "\xEF\xBB\xBF";
    EXPECT_EQ(CodePageToWide(bom + "ab", CP_UTF8), L"ab");
    // The first mark goes and the second stays. The expected literal is split in two because a and
    // b are hex digits and would otherwise be read as part of the escape.
    EXPECT_EQ(CodePageToWide(bom + bom + "ab", CP_UTF8), L"\xFEFF" L"ab");
    EXPECT_EQ(CodePageToWide("a" + bom, CP_UTF8), L"a\xFEFF");
    EXPECT_EQ(ToWide(""), L"");
}

TEST(AnsiConversion, RoundTripsAndUsesTheDefaultCharacter)
{
    CPINFO info{};
    ASSERT_TRUE(GetCPInfo(CP_ACP, &info));
    // U+0E01 is a Thai letter, replaced here by the default character of the system's ANSI code
    // page. That character is read from the system because it depends on the code page.
    EXPECT_EQ(ToAnsi(L"a\x0E01z"), std::string("a") + reinterpret_cast<const char*>(info.DefaultChar) + "z");
    EXPECT_EQ(ToWide(ToAnsi(L"Version 1.0")), L"Version 1.0");
    EXPECT_EQ(ToAnsi(L""), "");
    // 936 is the simplified Chinese code page. Other ANSI code pages may lack these characters, so
    // the round trip is checked there alone.
    if (GetACP() == 936) {
        EXPECT_EQ(ToWide(ToAnsi(L"发现新版本")), L"发现新版本");
    }
}

}  // namespace
