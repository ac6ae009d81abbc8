// The attribute text syntaxes every control shares: positions, colours, booleans, shortcuts,
// cursor names and event masks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DuiObject.h"

namespace {

// ---- Position items -----------------------------------------------------------------------

struct PositionItemCase {
    LPCTSTR text;
    int type;
    // Kept apart from the value because a sign on 0 would otherwise be lost: "-0" on a span of 0
    // to 600 must land on 600, the far edge.
    BOOL negative;
    // The magnitude alone, without its sign; "-103" expects 103 here and TRUE in the field above.
    float value;
    LPCTSTR rest;  // null: no further ","
};

// An item is read as leading spaces, an optional "|" or "%" that picks the type, a sign and a
// decimal number; whatever stands between the number and the next comma is dropped. "-103, 20"
// therefore gives plain, negative, 103 and the rest " 20", whose blank is left for the next call
// to skip.
const PositionItemCase kPositionItemCases[] = {
    {L"10", PositionItem::TYPE_PLAIN, FALSE, 10.0f, nullptr},
    {L"-103, 20", PositionItem::TYPE_PLAIN, TRUE, 103.0f, L" 20"},
    {L"|50,x", PositionItem::TYPE_CENTER, FALSE, 50.0f, L"x"},
    {L"|-50", PositionItem::TYPE_CENTER, TRUE, 50.0f, nullptr},
    {L"%33.5,", PositionItem::TYPE_PERCENT, FALSE, 33.5f, L""},
    {L"%-50", PositionItem::TYPE_PERCENT, TRUE, 50.0f, nullptr},
    {L"   7,8,9", PositionItem::TYPE_PLAIN, FALSE, 7.0f, L"8,9"},  // leading spaces skipped
    {L"-0", PositionItem::TYPE_PLAIN, TRUE, 0.0f, nullptr},
    {L"abc,5", PositionItem::TYPE_PLAIN, FALSE, 0.0f, L"5"},  // no number reads 0
    {L"", PositionItem::TYPE_PLAIN, FALSE, 0.0f, nullptr},
    {L"12px", PositionItem::TYPE_PLAIN, FALSE, 12.0f, nullptr},  // stops at the first non-number
    {L"1e2", PositionItem::TYPE_PLAIN, FALSE, 100.0f, nullptr},
    {L"0x10", PositionItem::TYPE_PLAIN, FALSE, 0.0f, nullptr},  // decimal only, no hex floats
    {L"|\t5", PositionItem::TYPE_CENTER, FALSE, 5.0f, nullptr},  // white space before the number
};

TEST(AttributeSyntax, PositionItemsParseTypeSignValueAndRest)
{
    for (const PositionItemCase& c : kPositionItemCases) {
        SCOPED_TRACE(testing::Message() << "text \"" << CStringA(c.text).GetString() << "\"");
        PositionItem item;
        // A junk preset: a row then passes because the parser stores the type itself, the plain
        // type included, and not because the item happened to start out that way.
        item.nType = 99;
        LPCTSTR rest = ParsePositionItem(c.text, item);
        EXPECT_EQ(c.type, item.nType);
        EXPECT_EQ(c.negative, item.bNegative);
        EXPECT_FLOAT_EQ(c.value, item.fValue);
        // Null and an empty rest mean different things. "%33.5," returns "" since a comma was
        // consumed and one more item follows, while "10" returns null and ends the list; item
        // counting depends on this.
        if (c.rest == nullptr) {
            EXPECT_EQ(nullptr, rest);
        } else {
            ASSERT_NE(nullptr, rest);
            EXPECT_STREQ(c.rest, rest);
        }
    }
}

TEST(AttributeSyntax, PositionItemOfNullTextIsZeroAndEnds)
{
    PositionItem item;
    // The nonzero preset shows that null text resets the value to 0 and does not merely return
    // early with the item untouched.
    item.fValue = 3.0f;
    EXPECT_EQ(nullptr, ParsePositionItem(nullptr, item));
    EXPECT_EQ(0.0f, item.fValue);
}

struct PositionValueCase {
    LPCTSTR item;
    int min;
    int max;
    int expected;
};

// A plain item counts from min, or back from max when negative: 600 - 103 = 497. A centre item
// starts at min + (max - min) / 2, so "|-3" on -20..-9 gives -20 + 5 - 3 = -18. A percentage takes
// its share of the span and adds min: 50% of 100..300 is 100 + 100 = 200. The magnitude is
// truncated before it is subtracted, which makes "-7.9" 600 - 7 = 593 and not 592. Huge values
// clamp to INT_MAX first, hence 100 - 2147483647 = INT_MIN + 101.
const PositionValueCase kPositionValueCases[] = {
    {L"10", 0, 600, 10},
    {L"10", 100, 600, 110},
    {L"-103", 0, 600, 497},
    {L"-0", 0, 600, 600},  // the far edge
    {L"7.9", 0, 600, 7},  // truncated toward zero
    {L"-7.9", 0, 600, 593},
    {L"|-50", 0, 600, 250},
    {L"|50", 0, 600, 350},
    {L"|0", 10, 21, 15},  // (21 - 10) / 2 truncates
    {L"|-3", -20, -9, -18},
    {L"%50", 0, 400, 200},
    {L"%50", 100, 300, 200},
    {L"%150", 0, 200, 200},  // capped at the far edge
    {L"%-50", 0, 200, 100},  // the sign is ignored
    {L"%33.3", 0, 600, 199},  // the product is truncated
    {L"%0", 50, 60, 50},
    {L"99999999999", 0, 100, 2147483647},  // far outside int: saturates, no overflow
    {L"-99999999999", 0, 100, INT_MIN + 101},
    {L"%1e30", 0, 100, 100},
};

TEST(AttributeSyntax, PositionItemsBecomeCoordinatesOnTheSpan)
{
    for (const PositionValueCase& c : kPositionValueCases) {
        SCOPED_TRACE(testing::Message() << "item \"" << CStringA(c.item).GetString() << "\" on " << c.min << ".."
                                        << c.max);
        PositionItem item;
        // The returned rest is ignored, as each row holds a single item and only its value on the
        // span matters.
        ParsePositionItem(c.item, item);
        EXPECT_EQ(c.expected, PositionItemToValue(item, c.min, c.max));
    }
}

struct PositionListCase {
    LPCTSTR text;
    int count;
};

// The count is the number of commas plus one, capped at four. That is why empty text still yields
// one item, which reads 0, and why "10,10," yields three.
const PositionListCase kPositionListCases[] = {
    {L"10,20", 2},
    {L"-103, 20, -13, 52", 4},
    {L"1,2,3", 3},
    {L"1,2,3,4,5", 4},  // the fifth is ignored
    {L"10,10,", 3},  // a trailing "," adds an item of 0
    {L"5", 1},
    {L"", 1},
};

TEST(AttributeSyntax, PositionStringsHoldAtMostFourItems)
{
    for (const PositionListCase& c : kPositionListCases) {
        SCOPED_TRACE(testing::Message() << "text \"" << CStringA(c.text).GetString() << "\"");
        PositionItem items[DUI_MAX_POSITION_ITEMS];
        // The last argument is the capacity of the array. The row with five numbers relies on it,
        // since a fifth item would be written past the end.
        EXPECT_EQ(c.count, ParsePositionItems(c.text, items, DUI_MAX_POSITION_ITEMS));
    }
    PositionItem items[DUI_MAX_POSITION_ITEMS];
    // Null text gives no item at all, unlike empty text, which gives one.
    EXPECT_EQ(0, ParsePositionItems(nullptr, items, DUI_MAX_POSITION_ITEMS));
}

TEST(AttributeSyntax, FourItemStringGivesTheDocumentedRectangle)
{
    PositionItem items[DUI_MAX_POSITION_ITEMS];
    // A fatal check, because the rectangle below reads all four items and would use unfilled ones
    // if fewer had been parsed.
    ASSERT_EQ(4, ParsePositionItems(L"-103, 20, -13, 52", items, DUI_MAX_POSITION_ITEMS));
    const CRect parent(0, 0, 600, 400);
    // Items go left, top, right, bottom, so the first and third are resolved on the horizontal
    // span and the others on the vertical one. Negative items count from the far side: 600 - 103 =
    // 497 and 600 - 13 = 587, while 20 and 52 count from the top.
    const CRect rc(PositionItemToValue(items[0], parent.left, parent.right),
                   PositionItemToValue(items[1], parent.top, parent.bottom),
                   PositionItemToValue(items[2], parent.left, parent.right),
                   PositionItemToValue(items[3], parent.top, parent.bottom));
    EXPECT_EQ(CRect(497, 20, 587, 52), rc);
}

// ---- Colours ------------------------------------------------------------------------------

struct ColorCase {
    LPCTSTR text;
    Gdiplus::ARGB expected;
};

// Alpha sits in the top byte, then red, green and blue: Argb(128, 255, 0, 0) is 0x80FF0000. Each
// byte is widened before its shift; a BYTE would otherwise promote to int, and 255 << 24 does not
// fit there.
constexpr Gdiplus::ARGB Argb(BYTE a, BYTE r, BYTE g, BYTE b)
{
    return (Gdiplus::ARGB(a) << 24) | (Gdiplus::ARGB(r) << 16) | (Gdiplus::ARGB(g) << 8) | Gdiplus::ARGB(b);
}

// A comma anywhere selects the decimal form, otherwise the text is read as hex pairs. "#FF0000"
// splits into "#F", "F0" and "00", giving 0, 0xF0 and 0. With four decimal items the first is
// alpha and the colour moves one place on; with fewer, alpha is 255. Decimal items keep their low
// 8 bits, so 256 becomes 0 and -1 becomes 255.
const ColorCase kColorCases[] = {
    {L"ff8000", Argb(255, 255, 128, 0)},
    {L"FF8000", Argb(255, 255, 128, 0)},
    {L"0a0B0c", Argb(255, 10, 11, 12)},
    {L"ff8000ee", Argb(255, 255, 128, 0)},  // beyond the sixth digit is not read
    {L"#FF0000", Argb(255, 0, 0xF0, 0)},  // no "#" prefix: the first pair is garbage
    {L"zz8000", Argb(255, 0, 128, 0)},  // a bad pair alone reads 0
    {L"ff80", Argb(255, 255, 128, 0)},  // short texts: missing pairs read 0
    {L"ff8", Argb(255, 255, 8, 0)},
    {L"f", Argb(255, 15, 0, 0)},
    {L"10,20,30", Argb(255, 10, 20, 30)},
    {L"128,255,0,0", Argb(128, 255, 0, 0)},
    {L"10,20", Argb(255, 10, 0, 0)},  // without a second comma only red is read
    {L"256,0,0", Argb(255, 0, 0, 0)},  // low 8 bits
    {L"-1,0,0", Argb(255, 255, 0, 0)},
    {L" 10, 20 , 30", Argb(255, 10, 20, 30)},  // atoi skips leading blanks
    {L"1,2,3,", Argb(255, 1, 2, 3)},  // an empty fourth item means no alpha
    {L"1,2,3,4,5", Argb(1, 2, 3, 4)},  // the rest after the third comma is item 4
    {L"a,b,c", Argb(255, 0, 0, 0)},
    {L",", Argb(255, 0, 0, 0)},
};

TEST(AttributeSyntax, ColorStringsInEveryForm)
{
    // The default is returned for empty text only. Malformed text such as "a,b,c" yields opaque
    // black, so callers cannot use the default to detect a bad colour.
    const Gdiplus::Color crDefault(1, 2, 3, 4);
    for (const ColorCase& c : kColorCases) {
        SCOPED_TRACE(testing::Message() << "colour \"" << CStringA(c.text).GetString() << "\"");
        EXPECT_EQ(c.expected, StringToColor(c.text, crDefault).GetValue());
        EXPECT_EQ(c.expected, ParseColorAttribute(c.text).GetValue());
    }
    EXPECT_EQ(crDefault.GetValue(), StringToColor(L"", crDefault).GetValue());
}

TEST(AttributeSyntax, HexColorRefIsBgrOrdered)
{
    // COLORREF keeps red in the low byte, so "ff8000" becomes 0x000080FF, whereas the ARGB value
    // of the same text is 0xFFFF8000.
    EXPECT_EQ(RGB(0xff, 0x80, 0x00), HexStringToColorRef(L"ff8000"));
    EXPECT_EQ(RGB(0x12, 0x34, 0), HexStringToColorRef(L"1234"));
    EXPECT_EQ(0u, HexStringToColorRef(L""));
    EXPECT_EQ(0u, HexStringToColorRef(nullptr));
    // Null text still yields full alpha here, so the result is opaque black and not a value of 0.
    EXPECT_EQ(Argb(255, 0, 0, 0), HexStringToColor(nullptr).GetValue());
}

struct HexCase {
    LPCTSTR text;
    int digits;
    int expected;
};

// The limit caps how many characters are read: "123" with 2 gives 0x12. Fewer digits than the
// limit are fine, but one bad character voids the whole result, so "1g" is 0 and not 1. A limit of
// 0 or below reads nothing.
const HexCase kHexCases[] = {
    {L"ff", 2, 255}, {L"fF", 2, 255}, {L"7", 2, 7},     {L"", 2, 0},   {L"g1", 2, 0},
    {L"1g", 2, 0},   {L"123", 2, 0x12}, {L"1234", 8, 0x1234}, {L"ab", 0, 0}, {L"ab", -1, 0},
};

TEST(AttributeSyntax, HexDigitsReadUpToTheLimitAndRejectGarbage)
{
    for (const HexCase& c : kHexCases) {
        SCOPED_TRACE(testing::Message() << "\"" << CStringA(c.text).GetString() << "\" / " << c.digits);
        EXPECT_EQ(c.expected, HexStringToInt(c.text, c.digits));
    }
    EXPECT_EQ(0, HexStringToInt(nullptr, 2));
}

// A short colour text placed against an inaccessible page: reading one character past its
// end faults, so these calls prove the parser stops at the terminator.
class GuardedText {
public:
    // The text and its terminator must fit into one page, because they are copied to the end of
    // the first page only.
    explicit GuardedText(LPCTSTR text)
    {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        m_page = info.dwPageSize;
        // Both pages come from one allocation, which guarantees that the second directly follows
        // the first. Protection works on whole pages, hence the size asked from the system.
        m_base = static_cast<BYTE*>(VirtualAlloc(nullptr, 2 * m_page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD old = 0;
        VirtualProtect(m_base + m_page, m_page, PAGE_NOACCESS, &old);
        const size_t bytes = (wcslen(text) + 1) * sizeof(wchar_t);
        // The terminator takes the last two readable bytes. For "ff" that is 6 bytes in total, so
        // the text starts 6 bytes before the page boundary and the next character read would
        // fault.
        m_text = reinterpret_cast<wchar_t*>(m_base + m_page - bytes);
        memcpy(m_text, text, bytes);
    }
    // MEM_RELEASE requires the base address of the allocation and a size of 0, so m_text cannot be
    // passed here.
    ~GuardedText() { VirtualFree(m_base, 0, MEM_RELEASE); }
    // The object owns its pages; a copy would free the same address twice.
    GuardedText(const GuardedText&) = delete;
    GuardedText& operator=(const GuardedText&) = delete;
    // Valid only while this object lives, since the destructor gives the pages back.
    LPCTSTR Get() const { return m_text; }

private:
    DWORD m_page = 0;
    BYTE* m_base = nullptr;
    wchar_t* m_text = nullptr;
};

TEST(AttributeSyntax, ShortHexColorNeverReadsPastItsEnd)
{
    const struct {
        LPCTSTR text;
        Gdiplus::ARGB expected;
    } cases[] = {
        {L"", Argb(255, 0, 0, 0)},
        {L"f", Argb(255, 15, 0, 0)},
        {L"ff", Argb(255, 255, 0, 0)},
        {L"ff8", Argb(255, 255, 8, 0)},
        {L"ff80", Argb(255, 255, 128, 0)},
        {L"ff800", Argb(255, 255, 128, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "colour \"" << CStringA(c.text).GetString() << "\"");
        GuardedText guarded(c.text);
        EXPECT_EQ(c.expected, HexStringToColor(guarded.Get()).GetValue());
        const Gdiplus::Color crExpected(c.expected);
        // The expected COLORREF is derived from the ARGB column by dropping alpha, so both readers
        // are held to the same three bytes for each text.
        EXPECT_EQ(RGB(crExpected.GetR(), crExpected.GetG(), crExpected.GetB()), HexStringToColorRef(guarded.Get()));
    }
}

// ---- Numbers and booleans -----------------------------------------------------------------

struct BoolCase {
    LPCTSTR text;
    BOOL trueRule;
    BOOL numberRule;
};

// The number rule asks for a leading number above 0, so "-1" is false and "3abc" is true. The true
// rule accepts the same numbers and also the exact word "true"; other case or a trailing blank
// makes the word fail.
const BoolCase kBoolCases[] = {
    {L"1", TRUE, TRUE},      {L"2", TRUE, TRUE},     {L"0", FALSE, FALSE},  {L"-1", FALSE, FALSE},
    {L"", FALSE, FALSE},     {L"true", TRUE, FALSE}, {L"True", FALSE, FALSE}, {L"TRUE", FALSE, FALSE},
    {L"yes", FALSE, FALSE},  {L"false", FALSE, FALSE}, {L"3abc", TRUE, TRUE}, {L"true ", FALSE, FALSE},
};

TEST(AttributeSyntax, BooleansUnderTheTrueRuleAndTheNumberRule)
{
    for (const BoolCase& c : kBoolCases) {
        SCOPED_TRACE(testing::Message() << "value \"" << CStringA(c.text).GetString() << "\"");
        EXPECT_EQ(c.trueRule, ParseTrueRule(c.text));
        EXPECT_EQ(c.numberRule, ParseNumberRule(c.text));
    }
}

TEST(AttributeSyntax, DecimalIntegersFollowTheShellRule)
{
    // Reading stops at the first character that is no digit, and a leading 0 does not switch to
    // octal: "0012" is 12.
    const struct {
        LPCTSTR text;
        int expected;
    } cases[] = {
        {L"42", 42}, {L"-7", -7}, {L"12abc", 12}, {L"abc", 0}, {L"", 0}, {L"0012", 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "text \"" << CStringA(c.text).GetString() << "\"");
        EXPECT_EQ(c.expected, DuiStrToInt(c.text));
    }
    EXPECT_EQ(0, DuiStrToInt(nullptr));
}

// ---- Shortcuts ----------------------------------------------------------------------------

struct HotkeyCase {
    LPCTSTR text;
    UINT key;
    UINT modifier;
};

// The first "+" separates the modifier word from the key word, both trimmed and compared without
// case. "CTRL+ALT+A" leaves "ALT+A" as key word; that names no key, so its first character counts.
// An empty key word clears the modifier too, while "-" only gives key 0. The modifiers 0x10, 0x11
// and 0x12 are the virtual key codes of Shift, Ctrl and Alt.
const HotkeyCase kHotkeyCases[] = {
    {L"ctrl+s", 0x53, 0x11},
    {L"  Ctrl + S  ", 0x53, 0x11},
    {L"ALT+F4", VK_F4, 0x12},
    {L"shift+tab", VK_TAB, 0x10},
    {L"F10", 121, 0},
    {L"f1", 112, 0},
    {L"F12", 123, 0},
    {L"Z", 0x5A, 0},
    {L"9", 0x39, 0},
    {L"CTRL+", 0, 0},  // no key word: nothing at all
    {L"+", 0, 0},
    {L"", 0, 0},
    {L"CTRL+ALT+A", 'A', 0x11},  // one modifier; "ALT+A" reads as its first character
    {L"WIN+E", 'E', 0},  // unknown modifier word
    {L"return", VK_RETURN, 0},
    {L"ESC", VK_ESCAPE, 0},
    {L"back", VK_BACK, 0},
    {L"space", VK_SPACE, 0},
    {L"prior", VK_PRIOR, 0},
    {L"next", VK_NEXT, 0},
    {L"end", VK_END, 0},
    {L"home", VK_HOME, 0},
    {L"left", VK_LEFT, 0},
    {L"up", VK_UP, 0},
    {L"right", VK_RIGHT, 0},
    {L"down", VK_DOWN, 0},
    {L"select", VK_SELECT, 0},
    {L"print", VK_PRINT, 0},
    {L"insert", VK_INSERT, 0},
    {L"delete", VK_DELETE, 0},
    {L"Enter", 'E', 0},  // not a key name: its first letter
    {L"CTRL+-", 0, 0x11},  // a key word that is no key keeps the modifier
    {L"中", 0, 0},
};

TEST(AttributeSyntax, ShortcutStringsGiveKeyAndModifier)
{
    for (const HotkeyCase& c : kHotkeyCases) {
        SCOPED_TRACE(testing::Message() << "shortcut \"" << CStringA(c.text).GetString() << "\"");
        // Junk presets prove that both outputs are written for every text, the empty one included.
        UINT key = 0xDEAD;
        UINT modifier = 0xBEEF;
        ParseHotkey(c.text, key, modifier);
        EXPECT_EQ(c.key, key);
        EXPECT_EQ(c.modifier, modifier);
    }
}

// ---- Cursors and event masks --------------------------------------------------------------

TEST(AttributeSyntax, CursorWordsNameSystemCursors)
{
    const struct {
        LPCTSTR word;
        LPCTSTR cursor;
    } cases[] = {
        {L"arrow", IDC_ARROW},   {L"wait", IDC_WAIT}, {L"cross", IDC_CROSS}, {L"sizewe", IDC_SIZEWE},
        {L"sizens", IDC_SIZENS}, {L"hand", IDC_HAND}, {L"help", IDC_HELP},   {L"Hand", nullptr},
        {L"ibeam", nullptr},     {L"", nullptr},      {L" hand", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "cursor \"" << CStringA(c.word).GetString() << "\"");
        LPCTSTR cursor = SystemCursorFromName(c.word);
        // The IDC_ names are integer ids in pointer form, so the pointers themselves are compared;
        // reading them as text would fault.
        EXPECT_EQ(c.cursor, cursor);
        if (cursor != nullptr) {
            EXPECT_NE(nullptr, LoadCursor(nullptr, cursor));
        }
    }
}

TEST(AttributeSyntax, EventMaskWordsNameTheirFlags)
{
    // Words must match exactly, and -1 stands for no such event; a blank in front or a capital
    // letter is enough to miss.
    const struct {
        LPCTSTR word;
        int flag;
    } cases[] = {
        {L"mousemove", DUI_EVENT_MOUSEMOVE},   {L"mouseldown", DUI_EVENT_LDOWN}, {L"mouselup", DUI_EVENT_LUP},
        {L"mouseldblclk", DUI_EVENT_LDBLCLK},  {L"mouserdown", DUI_EVENT_RDOWN}, {L"mouserup", DUI_EVENT_RUP},
        {L"mouserdblclk", DUI_EVENT_RDBLCLK},  {L"keydown", DUI_EVENT_KEYDOWN},  {L" keydown", -1},
        {L"KeyDown", -1},                      {L"mouseleave", -1},              {L"", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "word \"" << CStringA(c.word).GetString() << "\"");
        EXPECT_EQ(c.flag, EventFlagFromName(c.word));
    }
}

TEST(AttributeSyntax, EventMaskListsSplitAtBarsWithoutTrimming)
{
    // Empty pieces vanish, but blanks stay: "mousemove| keydown" yields " keydown", which the flag
    // lookup above answers with -1, so that second word enables nothing.
    const struct {
        LPCTSTR text;
        std::vector<std::wstring> words;
    } cases[] = {
        {L"mousemove| keydown", {L"mousemove", L" keydown"}},
        {L"mouseldown|mouselup", {L"mouseldown", L"mouselup"}},
        {L"||keydown||", {L"keydown"}},
        {L"keydown", {L"keydown"}},
        {L"|", {}},
        {L"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "list \"" << CStringA(c.text).GetString() << "\"");
        std::vector<std::wstring> words;
        for (const CString& word : SplitEventMaskList(c.text)) words.emplace_back(word.GetString());
        EXPECT_EQ(c.words, words);
    }
}

}  // namespace
