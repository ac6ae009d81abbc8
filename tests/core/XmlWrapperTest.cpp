/*
 * Checks the XML wrapper and the text conversions against small samples. One parameterised test
 * loads the same dialog from a UTF-8 file or from wide text under several parse options and
 * compares the attributes that depend on them. The navigation tests walk parsed trees through node
 * and attribute handles, where a failed lookup gives an invalid handle that can still be asked for
 * more. The conversion tests look at the returned count, the terminator and the place where text
 * that is too long gets cut.
 */
#include "ScratchFolder.h"

#include <DuiTextConvert.h>
#include <DuiXmlDocument.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Starts with the UTF-8 byte order mark. Keep the elements the same as in kDialogText, since both
// sources are held to the same expected values.
const char kDialogUtf8[] =
    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
    "<dlg name=\"dlg_main\" title=\"\xE4\xB8\xBB\xE7\xAA\x97\xE5\x8F\xA3\" tip=\"a\tb\r\nc\" text=\"a &amp; b\">\r\n"
    "  <item name=\"one\"/>\r\n"
    "  <sep/>\r\n"
    "  <item name=\"two\" Name=\"upper\"/>\r\n"
    "  <label>hello</label>\r\n"
    "</dlg>\r\n";

// Already wide, so it carries no byte order mark or declaration. The navigation test depends on
// the order of the attributes and children here.
const wchar_t kDialogText[] =
    L"<dlg name=\"dlg_main\" title=\"\u4E3B\u7A97\u53E3\" tip=\"a\tb\r\nc\" text=\"a &amp; b\">\r\n"
    L"  <item name=\"one\"/>\r\n"
    L"  <sep/>\r\n"
    L"  <item name=\"two\" Name=\"upper\"/>\r\n"
    L"  <label>hello</label>\r\n"
    L"</dlg>\r\n";

enum class Source { File, Text };

// One way of loading the dialog and what its attributes must then read. A line break may change
// form: "\r\n" becomes "\n" under DUIXML_PARSE_FILE and stays as it is under DUIXML_PARSE_PACKAGE.
struct LoadCase {
    const char* what;
    Source source;
    unsigned int options;
    const wchar_t* tip;   // tabs and line breaks survive every option set
    const wchar_t* text;  // entities expand only with parse_escapes
};

class XmlWrapperTest : public testing::TestWithParam<LoadCase> {
protected:
    // Writes the file anew for each file case, so no case depends on another having run.
    bool Load(DuiXmlDocument& document, const LoadCase& c)
    {
        if (c.source == Source::Text)
            return document.LoadText(kDialogText, c.options);
        std::wstring path = m_folder / L"dlg.xml";
        VxTest::WriteWholeFile(path, kDialogUtf8);
        return document.LoadFile(path.c_str(), c.options, 0);
    }

    VxTest::ScratchFolder m_folder;
};

TEST_P(XmlWrapperTest, KeepsAttributeWhitespaceAndExpandsEntitiesOnlyWhenAsked)
{
    const LoadCase& c = GetParam();
    DuiXmlDocument document;
    ASSERT_TRUE(Load(document, c));
    DuiXmlNode dialog = document.GetChild(L"dlg");
    ASSERT_TRUE(dialog.IsValid());
    EXPECT_STREQ(c.tip, dialog.GetAttribute(L"tip").GetValue());
    EXPECT_STREQ(c.text, dialog.GetAttribute(L"text").GetValue());
    EXPECT_STREQ(L"\u4E3B\u7A97\u53E3", dialog.GetAttribute(L"title").GetValue());
}

// The first four cases cross both sources with both option sets, showing that the options decide
// the result and not the source. In pugixml, parse_wconv_attribute turns tabs and line breaks in
// attributes into spaces; the last case adds it and still expects the tab. Test names use the
// index because gtest does not accept the spaces and commas in `what`.
INSTANTIATE_TEST_SUITE_P(
    Loads, XmlWrapperTest,
    testing::Values(LoadCase{"file, default flags", Source::File, DUIXML_PARSE_FILE, L"a\tb\nc", L"a & b"},
                    LoadCase{"dialog text, default flags", Source::Text, DUIXML_PARSE_FILE, L"a\tb\nc", L"a & b"},
                    LoadCase{"package text, minimal", Source::Text, DUIXML_PARSE_PACKAGE, L"a\tb\r\nc", L"a &amp; b"},
                    LoadCase{"file, minimal", Source::File, DUIXML_PARSE_PACKAGE, L"a\tb\r\nc", L"a &amp; b"},
                    LoadCase{"text, whitespace conversion asked", Source::Text,
                             DUIXML_PARSE_FILE | pugi::parse_wconv_attribute, L"a\tb\nc", L"a & b"}),
    [](const testing::TestParamInfo<LoadCase>& info) { return "Case" + std::to_string(info.index); });

TEST(XmlWrapperNavigationTest, WalksChildrenSiblingsAndAttributes)
{
    DuiXmlDocument document;
    ASSERT_TRUE(document.LoadText(kDialogText, DUIXML_PARSE_FILE));
    DuiXmlNode dialog = document.GetChild(L"dlg");

    DuiXmlNode item = dialog.GetChild(L"item");
    EXPECT_STREQ(L"one", item.GetAttribute(L"name").GetValue());
    // The line break and indent between the elements produce no node of their own.
    EXPECT_STREQ(L"sep", item.GetNextSibling().GetName());
    // Skips "sep", which lies between the two items.
    DuiXmlNode second = item.GetNextSiblingNamed(L"item");
    EXPECT_STREQ(L"two", second.GetAttribute(L"name").GetValue());
    // "label" still follows, but it does not match the name, so the search ends in an invalid
    // handle.
    EXPECT_FALSE(second.GetNextSiblingNamed(L"item").IsValid());

    // Names are case-sensitive: "Name" and "name" are different attributes.
    EXPECT_STREQ(L"upper", second.GetAttribute(L"Name").GetValue());
    EXPECT_FALSE(item.GetAttribute(L"Name").IsValid());
    EXPECT_FALSE(document.GetChild(L"DLG").IsValid());

    std::wstring walked;
    // Stepping past the last attribute gives an invalid handle, which ends the loop; the order is
    // that of the document.
    for (DuiXmlAttribute a = dialog.GetFirstAttribute(); a.IsValid(); a = a.GetNextAttribute())
        walked += std::wstring(a.GetName()) + L";";
    EXPECT_EQ(L"name;title;tip;text;", walked);

    EXPECT_STREQ(L"item", dialog.GetFirstChild().GetName());
    DuiXmlNode label = dialog.GetLastChild();
    EXPECT_STREQ(L"label", label.GetName());
    // An element has no value itself: "hello" sits in a child text node, which in turn has no
    // name.
    EXPECT_STREQ(L"", label.GetValue());
    DuiXmlNode text = label.GetFirstChild();
    EXPECT_TRUE(text.IsValid());
    EXPECT_STREQ(L"", text.GetName());
    EXPECT_STREQ(L"hello", text.GetValue());
}

TEST(XmlWrapperNavigationTest, NullHandlesChainToEmptyAnswers)
{
    DuiXmlNode none;
    EXPECT_FALSE(none.IsValid());
    EXPECT_STREQ(L"", none.GetName());
    // Each step on an invalid handle gives another invalid one and the last gives an empty string,
    // so callers can chain lookups without checking each.
    EXPECT_STREQ(L"", none.GetChild(L"a").GetNextSiblingNamed(L"b").GetAttribute(L"c").GetValue());
    EXPECT_FALSE(none.GetFirstAttribute().GetNextAttribute().IsValid());
    EXPECT_STREQ(L"", DuiXmlAttribute().GetName());

    DuiXmlDocument empty;
    EXPECT_FALSE(empty.GetChild(L"root").IsValid());
}

TEST(XmlWrapperNavigationTest, ReportsMalformedOrMissingDocuments)
{
    // One document object is used throughout, so the later loads also show that it works again
    // after two failures.
    DuiXmlDocument document;
    EXPECT_FALSE(document.LoadText(L"<dlg><item></dlg>", DUIXML_PARSE_FILE));
    EXPECT_FALSE(document.LoadFile(L"Z:\\no\\such\\file.xml", DUIXML_PARSE_FILE, 0));
    // A new load replaces the old tree.
    ASSERT_TRUE(document.LoadText(L"<menu><item/></menu>", DUIXML_PARSE_PACKAGE));
    EXPECT_TRUE(document.GetChild(L"menu").IsValid());
    ASSERT_TRUE(document.LoadText(L"<popup/>", DUIXML_PARSE_PACKAGE));
    EXPECT_FALSE(document.GetChild(L"menu").IsValid());
    EXPECT_TRUE(document.GetChild(L"popup").IsValid());
}

TEST(TextConvertTest, StringConversionsRoundTrip)
{
    CStringW wide;
    // Empty input counts as success, not as a failed conversion of length zero.
    EXPECT_TRUE(DuiAnsiToWide("", wide));
    EXPECT_TRUE(wide.IsEmpty());

    struct Case {
        const char* utf8;
        // The last case lies outside the basic plane: four bytes in UTF-8 and a surrogate pair,
        // two units, in a Windows wide string.
        const wchar_t* wide;
    } cases[] = {{"plain", L"plain"}, {"\xE4\xB8\xAD\xE6\x96\x87 ok", L"\u4E2D\u6587 ok"}, {"\xF0\x9F\x98\x80", L"\U0001F600"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        // Filled beforehand, so the comparison also shows that the result replaces the old
        // content.
        CStringW toWide = L"old";
        EXPECT_TRUE(DuiUtf8ToWide(c.utf8, toWide));
        EXPECT_STREQ(c.wide, toWide.GetString());
        CStringA toUtf8 = "old";
        EXPECT_TRUE(DuiWideToUtf8(c.wide, toUtf8));
        EXPECT_STREQ(c.utf8, toUtf8.GetString());
    }
    // Plain ASCII only, because other characters would depend on the ANSI code page of the
    // machine.
    CStringA ansi;
    EXPECT_TRUE(DuiWideToAnsi(L"abc", ansi));
    EXPECT_STREQ("abc", ansi.GetString());
    EXPECT_TRUE(DuiAnsiToWide("abc", wide));
    EXPECT_STREQ(L"abc", wide.GetString());
}

TEST(TextConvertTest, BufferConversionsAlwaysTerminate)
{
    // `size` includes the terminator, and `answer` is the count written with it, or 0 if the text
    // was cut. "hello" needs 6: with 6 it fits and returns 6, with 5 it leaves "hell" and returns
    // 0. An empty text returns 1, so it can be told from a cut.
    struct Case {
        const wchar_t* text;
        int size;
        const char* expected;
        int answer;
    } cases[] = {
        {L"hello", 16, "hello", 6}, {L"hello", 6, "hello", 6}, {L"hello", 5, "hell", 0},
        {L"hello", 1, "", 0},       {L"", 4, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "\"" << c.text << "\" into " << c.size);
        char narrow[16];
        // Filled with 'x' so that a missing terminator shows up as extra characters in the
        // comparison.
        memset(narrow, 'x', sizeof(narrow));
        EXPECT_EQ(c.answer, DuiWideToAnsiBuffer(c.text, narrow, c.size));
        EXPECT_STREQ(c.expected, narrow);

        wchar_t wide[16];
        wmemset(wide, L'x', 16);
        CStringA source(c.text);
        EXPECT_EQ(c.answer, DuiAnsiToWideBuffer(source, wide, c.size));
        EXPECT_STREQ(CStringW(c.expected).GetString(), wide);
    }
}

TEST(TextConvertTest, SurrogatePairsAreWalkedAndCutWhole)
{
    // Two units only for a high surrogate followed by a low one. A reversed pair or a half on its
    // own counts as one unit and is reported as lone, so a walk still moves forward.
    const struct {
        const wchar_t* text;
        int units;
        BOOL lone;
    } starts[] = {
        {L"a", 1, FALSE},           {L"\u4E2D", 1, FALSE},     {L"\xD83D\xDE00", 2, FALSE},
        {L"\xD83D" L"a", 1, TRUE}, {L"\xDE00" L"a", 1, TRUE}, {L"\xD83D", 1, TRUE},
        {L"\xDE00\xD83D", 1, TRUE},
    };
    for (const auto& c : starts) {
        EXPECT_EQ(c.units, DuiCharUnits(c.text)) << static_cast<int>(c.text[0]);
        EXPECT_EQ(c.lone, DuiIsLoneSurrogate(c.text)) << static_cast<int>(c.text[0]);
    }
    // In "ab", pair, "c" the pair takes units 2 and 3. A cut at 3 would separate its halves and
    // moves back to 2; the other lengths stay as they are.
    const struct {
        int length;
        int cut;
    } cuts[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 4}, {5, 5}};
    // Separate literals: a hex escape runs on through every hex digit after it.
    static const wchar_t kPairInside[] = L"ab" L"\xD83D" L"\xDE00" L"c";
    static_assert(sizeof(kPairInside) / sizeof(wchar_t) == 6, "a, b, the pair, c and the NUL");
    for (const auto& c : cuts) EXPECT_EQ(c.cut, DuiWholeCharCut(kPairInside, c.length)) << c.length;
}

TEST(TextConvertTest, BufferConversionsNeverSplitADoubleByteCharacter)
{
    // The byte values expected below hold only in this code page.
    if (GetACP() != 936)
        GTEST_SKIP() << "needs the Chinese ANSI code page";
    char narrow[5];
    memset(narrow, 'x', sizeof(narrow));
    // Three characters need 6 bytes and the terminator, 7 in all. Five bytes hold two characters
    // and the terminator, and the cut gives 0.
    EXPECT_EQ(0, DuiWideToAnsiBuffer(L"\u4E2D\u6587\u5B57", narrow, sizeof(narrow)));
    EXPECT_STREQ("\xD6\xD0\xCE\xC4", narrow);
    memset(narrow, 'x', sizeof(narrow));
    // Of the 4 bytes allowed, "a" takes one, the first Chinese character two and the terminator
    // the last.
    EXPECT_EQ(0, DuiWideToAnsiBuffer(L"a\u4E2D\u6587", narrow, 4));
    EXPECT_STREQ("a\xD6\xD0", narrow);

    wchar_t wide[3];
    // Here the size counts wide units: three characters and the terminator need 4, so with 3 the
    // last character is dropped.
    EXPECT_EQ(0, DuiAnsiToWideBuffer("\xD6\xD0\xCE\xC4\xD7\xD6", wide, 3));
    EXPECT_STREQ(L"\u4E2D\u6587", wide);
    // Two characters and the terminator fill the 3 units exactly, so this is no cut.
    EXPECT_EQ(3, DuiAnsiToWideBuffer("\xD6\xD0\xCE\xC4", wide, 3));
}

}  // namespace
