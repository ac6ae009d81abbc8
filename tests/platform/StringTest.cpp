// CStringW / CStringA: Microsoft formatting, ANSI (code page 936) conversion and the editing rules.
#include <afxstr.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks the wide and narrow string classes from formatting and code page conversion through
// searching, editing, trimming and comparing to buffers, string tables and BSTR copies. Fmt and
// FmtV build a formatted string within one expression, by way of Format and FormatV, and W turns a
// result into a std::wstring for comparison. Many tests run a table of inputs and expected results
// through one loop. The tests that convert Chinese text depend on the process running with ANSI
// code page 936.
template <typename... Args>
CString Fmt(LPCWSTR format, const Args&... args)
{
    CString s;
    s.Format(format, args...);
    return s;
}

// A true C variadic function, so that FormatV is reached with a real va_list. The list must be
// ended after FormatV and before the return.
CString FmtV(LPCWSTR format, ...)
{
    va_list args;
    va_start(args, format);
    CString s;
    s.FormatV(format, args);
    va_end(args);
    return s;
}

// Copies by stored length, so a zero character inside the text or a wrong length shows up in the
// comparison.
std::wstring W(const CString& s) { return std::wstring(s.GetString(), s.GetLength()); }

// In a wide format %s takes wide text and %S narrow text, while %hs, %ls and %ws fix the width
// themselves. %p gives zero-padded digits without a prefix, 16 of them in a 64-bit build and 8 in
// a 32-bit one.
TEST(StringFormat, FollowsMicrosoftPrintfRules)
{
    const struct {
        CString actual;
        const wchar_t* expected;
    } cases[] = {
        {Fmt(L"%s|%S|%ws|%d", L"宽", "narrow", L"ws", 5), L"宽|narrow|ws|5"},
        {Fmt(L"%hs|%ls|%c|%C", "h", L"l", L'字', 'n'), L"h|l|字|n"},
        {Fmt(L"[%s]", CString(L"中文对象")), L"[中文对象]"},  // a CString passed as it is
        {Fmt(L"[%S]", CStringA("abc")), L"[abc]"},
        {Fmt(L"%I64d|%I64u", -1234567890123LL, 18446744073709551615ULL), L"-1234567890123|18446744073709551615"},
        {Fmt(L"%04X|%-5d|%5.2f|%%", 0xabu, 42, 3.14159), L"00AB|42   | 3.14|%"},
        {Fmt(L"%p", reinterpret_cast<void*>(0x1234)), sizeof(void*) == 8 ? L"0000000000001234" : L"00001234"},
        {Fmt(L"no arguments"), L"no arguments"},
        {FmtV(L"%s=%d", L"键", 9), L"键=9"},
    };
    for (const auto& c : cases) EXPECT_EQ(W(c.actual), c.expected);
}

TEST(StringFormat, LongResultsAreNeverTruncated)
{
    const CString chunk(L'字', 5000);
    CString s = Fmt(L"<%s|%d>", chunk, 7);
    // 5000 characters from the chunk plus "<", "|", "7" and ">".
    ASSERT_EQ(s.GetLength(), 5004);
    EXPECT_EQ(W(s.Left(2)), L"<字");
    EXPECT_EQ(W(s.Right(3)), L"|7>");

    // The width pads on the left with 19999 blanks, which puts the digit at the last index.
    // Appending the chunk then gives 20000 + 5000 characters.
    s.Format(L"%20000d", 1);
    ASSERT_EQ(s.GetLength(), 20000);
    EXPECT_EQ(s[19999], L'1');
    EXPECT_EQ(s[0], L' ');

    s.AppendFormat(L"%s", chunk.GetString());
    EXPECT_EQ(s.GetLength(), 25000);
    EXPECT_EQ(s[24999], L'字');
}

TEST(StringFormat, NarrowStringsFormatWithNarrowRules)
{
    CStringA a;
    // The roles swap in a narrow format: %s takes narrow text and %S wide text, while %ws stays
    // wide.
    a.Format("%s|%S|%ws|%d|%s", "n", L"wide", L"ws", -3, CStringA("obj"));
    EXPECT_STREQ(a, "n|wide|ws|-3|obj");
    // The star takes the width from the arguments, so 6 and 42 give 000042.
    a.AppendFormat("%0*d", 6, 42);
    EXPECT_STREQ(a, "n|wide|ws|-3|obj000042");
    const CStringA chunk('x', 3000);
    a.Format("%s!", chunk);
    EXPECT_EQ(a.GetLength(), 3001);
}

TEST(StringConversion, ChineseRoundTripsThroughCodePage936)
{
    // Fatal on failure, because the byte sequences below mean these characters only in this code
    // page.
    ASSERT_EQ(GetACP(), 936u) << "tests run with LANG=zh_CN.UTF-8";
    const char gbk[] = "abc\xD6\xD0\xCE\xC4xyz";  // "abc中文xyz" in GBK
    const CStringW wide(gbk);
    EXPECT_EQ(W(wide), L"abc中文xyz");
    const CStringA narrow(wide);
    EXPECT_STREQ(narrow, gbk);
    // Three letters, two characters of two bytes and three more letters make 10 bytes, against 8
    // wide characters.
    EXPECT_EQ(narrow.GetLength(), 10);

    EXPECT_EQ(W(CStringW(gbk, 5)), L"abc中");  // a count of bytes
    CStringW assigned;
    assigned = "\xD6\xD0";
    assigned += "\xCE\xC4";
    EXPECT_EQ(W(assigned), L"中文");
    // Here the count is in wide characters: one character becomes two bytes.
    CStringA fromWide(L"中文", 1);
    EXPECT_STREQ(fromWide, "\xD6\xD0");
}

TEST(StringConversion, NarrowCaseMappingKeepsDoubleByteCharacters)
{
    // 0x81 0x61: a GBK character whose trail byte is an ASCII 'a'.
    CStringA s("a\x81\x61z");
    // Mapping byte by byte would turn the trail byte 0x61 into 0x41 and so produce a different
    // character. Only the single-byte letters at both ends may change.
    s.MakeUpper();
    EXPECT_STREQ(s, "A\x81\x61Z");
    s.MakeLower();
    EXPECT_STREQ(s, "a\x81\x61z");
    CStringW w(L"Ab中Ä");
    // MakeUpper changes w itself, so the MakeLower below starts from the upper-case text. That it
    // turns Ä into ä shows that the wide mapping reaches beyond ASCII.
    EXPECT_EQ(W(w.MakeUpper()), L"AB中Ä");
    EXPECT_EQ(W(w.MakeLower()), L"ab中ä");
}

TEST(StringTokenize, SkipsDelimitersAndEndsWithMinusOne)
{
    const struct {
        const wchar_t* text;
        const wchar_t* delims;
        std::vector<std::wstring> tokens;
    } cases[] = {
        {L"a,b,,c", L",", {L"a", L"b", L"c"}},
        {L",,lead", L",", {L"lead"}},
        {L"trail,,", L",", {L"trail"}},
        {L"", L",", {}},
        {L",,,", L",", {}},
        {L"  word  ", L" ", {L"word"}},
        {L"x;y z;;", L"; ", {L"x", L"y", L"z"}},
        {L"中文|字符", L"|", {L"中文", L"字符"}},
    };
    for (const auto& c : cases) {
        const CString text(c.text);
        std::vector<std::wstring> tokens;
        int pos = 0;
        // pos carries the state between calls and becomes -1 only when no token was found, not
        // along with the last one. The loop therefore tests pos after the call and still keeps the
        // final token. Runs of delimiters are skipped, so "a,b,,c" gives three tokens and no empty
        // one.
        for (CString t = text.Tokenize(c.delims, pos); pos != -1; t = text.Tokenize(c.delims, pos)) {
            tokens.push_back(W(t));
        }
        EXPECT_EQ(tokens, c.tokens) << c.text;
    }
    // A start beyond the end counts as having no token left.
    int pos = 99;
    EXPECT_TRUE(CString(L"abc").Tokenize(L",", pos).IsEmpty());
    EXPECT_EQ(pos, -1);
}

TEST(StringSearch, FindAnswersIndexOrMinusOne)
{
    // The text has 14 characters, with "中文" at 6 and 7 and the second "hello" at 9, so searching
    // for L'l' from 4 finds index 11. An empty pattern matches at the start position, even at 14,
    // but a start of 15 fails. FindOneOf answers the earliest position in the text, whatever the
    // order of the set.
    const CString s(L"hello 中文 hello");
    const struct {
        int actual, expected;
    } cases[] = {
        {s.Find(L'l'), 2},
        {s.Find(L'l', 3), 3},
        {s.Find(L'l', 4), 11},
        {s.Find(L'l', 100), -1},
        {s.Find(L'l', -1), -1},
        {s.Find(L'中'), 6},
        {s.Find(L"hello", 1), 9},
        {s.Find(L"中文"), 6},
        {s.Find(L""), 0},
        {s.Find(L"", s.GetLength()), s.GetLength()},
        {s.Find(L"o", s.GetLength() + 1), -1},
        {s.Find(L"absent"), -1},
        {s.ReverseFind(L'h'), 9},
        {s.ReverseFind(L'x'), -1},
        {s.FindOneOf(L"文o"), 4},
        {s.FindOneOf(L"xyz"), -1},
    };
    // The index is printed because two bare numbers would not tell which case failed.
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) EXPECT_EQ(cases[i].actual, cases[i].expected) << i;
}

// The search goes on behind each match and does not look at inserted text again. "aaaa" matches at
// 0 and 2, while "aaa" matches once and keeps its last letter. Replacing "abc" by "abcabc"
// therefore ends after one match. An empty pattern matches nothing here, unlike in Find.
TEST(StringEdit, ReplaceCountsNonOverlappingMatches)
{
    const struct {
        const wchar_t *text, *from, *to, *result;
        int count;
    } cases[] = {
        {L"a.b.c", L".", L"::", L"a::b::c", 2},
        {L"aaaa", L"aa", L"a", L"aa", 2},
        {L"aaa", L"aa", L"b", L"ba", 1},
        {L"abc", L"", L"x", L"abc", 0},
        {L"abc", L"b", L"", L"ac", 1},
        {L"abc", L"abc", L"abcabc", L"abcabc", 1},
        {L"中文中", L"中", L"zh", L"zh文zh", 2},
        {L"none", L"x", L"y", L"none", 0},
    };
    for (const auto& c : cases) {
        CString s(c.text);
        EXPECT_EQ(s.Replace(c.from, c.to), c.count) << c.text;
        EXPECT_EQ(W(s), c.result) << c.text;
    }
    CString s(L"a-b-c");
    EXPECT_EQ(s.Replace(L'-', L'+'), 2);
    EXPECT_EQ(W(s), L"a+b+c");
    EXPECT_EQ(s.Remove(L'+'), 2);
    EXPECT_EQ(W(s), L"abc");
}

TEST(StringEdit, InsertAndDeleteClampTheirIndices)
{
    CString s(L"abc");
    EXPECT_EQ(s.Insert(1, L"XY"), 5);
    // A negative index clamps to 0 and the 100 below to the end, so the text grows from "aXYbc" to
    // "<aXYbc>". Insert answers the new length.
    EXPECT_EQ(s.Insert(-4, L'<'), 6);
    EXPECT_EQ(s.Insert(100, L'>'), 7);
    EXPECT_EQ(W(s), L"<aXYbc>");
    EXPECT_EQ(s.Delete(1, 3), 4);
    EXPECT_EQ(W(s), L"<bc>");
    // The count is cut to what is left: from "<bc>" only "c>" goes. A start behind the end or a
    // count of 0 then changes nothing, so the length stays 2.
    EXPECT_EQ(s.Delete(2, 100), 2);
    EXPECT_EQ(s.Delete(10, 1), 2);
    EXPECT_EQ(s.Delete(0, 0), 2);
    EXPECT_EQ(W(s), L"<b");
}

TEST(StringExtract, MidLeftRightClampToTheText)
{
    // A negative start moves to 0 without shortening the count, so Mid(-3, 2) gives "ab". Negative
    // counts give empty text and excessive ones stop at the end. The Span functions take the
    // leading run of characters inside or outside the set, whose order does not matter: "bac"
    // still covers "abc".
    const CString s(L"abcdef");
    const struct {
        CString actual;
        const wchar_t* expected;
    } cases[] = {
        {s.Mid(2, 3), L"cde"},  {s.Mid(4, 10), L"ef"},  {s.Mid(-3, 2), L"ab"}, {s.Mid(6, 1), L""},
        {s.Mid(10, 1), L""},    {s.Mid(2, -1), L""},    {s.Mid(3), L"def"},    {s.Left(3), L"abc"},
        {s.Left(-1), L""},      {s.Left(100), L"abcdef"}, {s.Right(2), L"ef"}, {s.Right(100), L"abcdef"},
        {s.Right(-1), L""},     {s.SpanIncluding(L"bac"), L"abc"}, {s.SpanIncluding(L"x"), L""},
        {s.SpanExcluding(L"dx"), L"abc"}, {s.SpanExcluding(L"x"), L"abcdef"},
    };
    for (const auto& c : cases) EXPECT_EQ(W(c.actual), c.expected);
}

TEST(StringTrim, RemovesWhitespaceCharactersOrSets)
{
    // Runs one in-place operation on a fresh copy, so a case fits on one line.
    auto trim = [](const wchar_t* text, auto&& op) {
        CString s(text);
        op(s);
        return W(s);
    };
    EXPECT_EQ(trim(L"  \t a b \r\n", [](CString& s) { s.Trim(); }), L"a b");
    EXPECT_EQ(trim(L"  a  ", [](CString& s) { s.TrimLeft(); }), L"a  ");
    EXPECT_EQ(trim(L"  a  ", [](CString& s) { s.TrimRight(); }), L"  a");
    EXPECT_EQ(trim(L"   ", [](CString& s) { s.Trim(); }), L"");
    EXPECT_EQ(trim(L"", [](CString& s) { s.Trim(); }), L"");
    EXPECT_EQ(trim(L"xxaxx", [](CString& s) { s.Trim(L'x'); }), L"a");
    EXPECT_EQ(trim(L"xxaxx", [](CString& s) { s.TrimLeft(L'x'); }), L"axx");
    EXPECT_EQ(trim(L"xxaxx", [](CString& s) { s.TrimRight(L'x'); }), L"xxa");
    EXPECT_EQ(trim(L"xxxx", [](CString& s) { s.Trim(L'x'); }), L"");
    // The argument is a set of characters, not a sequence. Trimming stops at the first character
    // outside it, which keeps the inner hyphen.
    EXPECT_EQ(trim(L"-=a-b=-", [](CString& s) { s.Trim(L"-="); }), L"a-b");
    EXPECT_EQ(trim(L"\\path\\", [](CString& s) { s.TrimRight(L"\\/"); }), L"\\path");
    EXPECT_EQ(trim(L"中中文中", [](CString& s) { s.Trim(L'中'); }), L"文");
}

TEST(StringCompare, OrdinalAndCaseInsensitive)
{
    const CString abc(L"abc");
    EXPECT_TRUE(abc == L"abc");
    EXPECT_TRUE(L"abc" == abc);
    EXPECT_TRUE(abc != CString(L"abd"));
    EXPECT_TRUE(abc < L"abd");
    EXPECT_TRUE(L"ab" < abc);
    EXPECT_TRUE(CString(L"B") < CString(L"a"));  // ordinal: upper case first
    EXPECT_TRUE(abc == CString(L"abc"));
    EXPECT_EQ(abc.Compare(L"abc"), 0);
    EXPECT_LT(abc.Compare(L"abd"), 0);
    // A null pointer compares like an empty string, so any text is greater.
    EXPECT_GT(abc.Compare(nullptr), 0);
    EXPECT_EQ(abc.CompareNoCase(L"ABC"), 0);
    EXPECT_LT(CString(L"abc").CompareNoCase(L"ABD"), 0);
    EXPECT_TRUE(CString() == L"");
}

TEST(StringBasics, ConcatenationAccessAndReverse)
{
    // The chain has to start with a CString, because C++ cannot add two literals.
    CString s = CString(L"a") + L"b" + L'c' + CString(L"中");
    s = L"<" + s;
    s += L'>';
    s += '!';
    s += "\xCE\xC4";  // narrow text converts
    EXPECT_EQ(W(s), L"<abc中>!文");
    EXPECT_EQ(s.GetAt(4), L'中');
    EXPECT_EQ(s[100], 0);  // out of range reads answer 0
    s.SetAt(0, L'[');
    // A write out of range is ignored: the reversed text below still has its eight characters.
    s.SetAt(100, L'x');
    EXPECT_EQ(W(s.MakeReverse()), L"文!>中cba[");
    LPCWSTR p = s;
    EXPECT_STREQ(p, s.GetString());
    s.Empty();
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(W(CString(L'-', 3)), L"---");
    EXPECT_EQ(W(CString(L"abcdef", 2)), L"ab");
    // The cast picks the wide-string constructor, which takes null as empty text.
    EXPECT_EQ(W(CString(static_cast<LPCWSTR>(nullptr))), L"");
}

TEST(StringBuffer, WritesThroughGetBufferAndReleaseBuffer)
{
    CString path;
    const DWORD n = GetModuleFileNameW(nullptr, path.GetBuffer(MAX_PATH), MAX_PATH);
    // The text was written behind the object's back, so its length is wrong until ReleaseBuffer
    // finds the terminator. Without this call GetLength could not match n.
    path.ReleaseBuffer();
    EXPECT_EQ(path.GetLength(), static_cast<int>(n));
    EXPECT_EQ(path.Right(4).CompareNoCase(L".exe"), 0);

    CString s(L"keep");
    wcscpy(s.GetBuffer(20), L"a longer text");
    s.ReleaseBuffer();
    EXPECT_EQ(W(s), L"a longer text");
    // Keeps the first three characters, "a l". Writing the first one gives "x l", and
    // ReleaseBuffer(2) cuts that to "x " without looking for a terminator.
    LPWSTR b = s.GetBufferSetLength(3);
    b[0] = L'x';
    s.ReleaseBuffer(2);
    EXPECT_EQ(W(s), L"x ");
}

TEST(StringResources, LoadStringMatchesTheSystemsStringTable)
{
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    ASSERT_NE(user32, nullptr);
    int checked = 0;
    for (UINT id = 0; id < 0x10000 && checked < 20; ++id) {
        const WCHAR* raw = nullptr;
        // With a buffer size of 0, LoadStringW stores a pointer to the resource itself in raw.
        // That text need not end in a zero, so the comparison below uses len.
        const int len = LoadStringW(user32, id, reinterpret_cast<LPWSTR>(&raw), 0);
        if (len <= 0) continue;
        CString s;
        ASSERT_TRUE(s.LoadString(user32, id)) << id;
        EXPECT_EQ(W(s), std::wstring(raw, len)) << id;
        CStringA a;
        ASSERT_TRUE(a.LoadString(user32, id));
        // Both sides pass through the ANSI code page, so characters it cannot hold are lost in the
        // same way and do not fail the test.
        EXPECT_EQ(W(CString(a)), W(CString(CStringA(s))));
        ++checked;
    }
    EXPECT_GT(checked, 0) << "user32 has no string table";
    CString missing(L"kept");
    EXPECT_FALSE(missing.LoadString(user32, 0xFFF0));
}

TEST(StringCom, AllocSysStringCopiesTheText)
{
    // The temporary CString is gone after this statement, so the BSTR has to be a copy of its own.
    // It belongs to the caller, who frees it before b is used again.
    BSTR b = CString(L"中文 text").AllocSysString();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(SysStringLen(b), 7u);
    EXPECT_STREQ(b, L"中文 text");
    SysFreeString(b);
    // Narrow text is converted on the way: the two bytes and the x become two wide characters.
    b = CStringA("\xD6\xD0x").AllocSysString();
    EXPECT_STREQ(b, L"中x");
    SysFreeString(b);
}

}  // namespace
