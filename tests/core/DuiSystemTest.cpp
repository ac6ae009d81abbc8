// The framework object: resource tables, style and language filters, string references,
// fonts, the framework log settings and the object's life cycle.
#include "DuiSystem.h"  // first: the framework's headers order winsock2.h before windows.h

#include <gtest/gtest.h>

#include "DuiLogWriter.h"
#include "RichEditLibrary.h"
#include "SkinTestSupport.h"

using SkinTest::Framework;

namespace {

// Builds a framework for a single lookup and tears it down on return. The name comes back as a
// CString of its own, so it outlives the framework.
CString Skin(LANGID language, LPCWSTR style, LPCWSTR name)
{
    Framework framework(SkinTest::FixtureSkinFolder(), L"xml\\resource.xml", language, style);
    return framework->GetSkin(name);
}

}  // namespace

// ---- Tables ----------------------------------------------------------------------------------

TEST(DuiSystemTables, ReadsEveryKindOfEntryFromTheResourceList)
{
    Framework framework(SkinTest::FixtureSkinFolder(), L"");

    EXPECT_EQ(framework->GetResourceFile(), L"xml\\resource.xml");
    EXPECT_EQ(framework->GetConfig(L"appMutex"), L"VexanorTestMutex");
    // Styles and skins are separate tables: "red" and "IMG_RED" are different keys that happen to
    // give the same picture path.
    EXPECT_EQ(framework->GetStyle(L"red"), L"skins\\red.png");
    EXPECT_EQ(framework->GetXmlFile(L"dlg_main"), L"dlg_main.xml");
    EXPECT_EQ(framework->GetSkin(L"IMG_RED"), L"skins\\red.png");
    EXPECT_EQ(framework->GetString(L"APP_NAME"), L"Vexanor");
    EXPECT_EQ(framework->GetString(L"INCLUDED"), L"from more.xml");  // through the "res" include

    DuiFontInfo font;
    // GetFont reports success by its return value and fills the caller's structure, so the fields
    // are worth reading only after it answered TRUE.
    ASSERT_TRUE(framework->GetFont(L"font.title", font));
    EXPECT_EQ(font.strName, L"font.title");
    EXPECT_EQ(font.strFont, L"Arial");
    EXPECT_EQ(font.nFontSize, 14);
}

TEST(DuiSystemTables, LaterEntriesReplaceEarlierOnesAndAbsentNamesAnswerEmpty)
{
    Framework framework(SkinTest::FixtureSkinFolder(), L"xml\\resource.xml");

    // The name "dup" is defined more than once, and the value read last is the one kept.
    EXPECT_EQ(framework->GetConfig(L"dup"), L"included");
    EXPECT_EQ(framework->GetConfig(L"nothing"), L"");
    EXPECT_EQ(framework->GetConfig(L"APPMUTEX"), L"");  // names are case-sensitive
    EXPECT_EQ(framework->GetString(L"ignored"), L"");
    EXPECT_EQ(framework->GetConfig(L"ignored"), L"");

    DuiFontInfo font;
    // 77 is a marker: a failed GetFont must leave the caller's structure as it was, so the caller
    // can preset fallback values.
    font.nFontSize = 77;
    EXPECT_FALSE(framework->GetFont(L"font.missing", font));
    EXPECT_EQ(font.nFontSize, 77);

    // SetConfig does both jobs, replacing the value of a known name and adding a new one.
    framework->SetConfig(L"dup", L"set");
    framework->SetConfig(L"fresh", L"new");
    EXPECT_EQ(framework->GetConfig(L"dup"), L"set");
    EXPECT_EQ(framework->GetConfig(L"fresh"), L"new");
}

TEST(DuiSystemTables, SkinNamesAnswerTheSameWithAndWithoutTheSkinPrefix)
{
    Framework framework(SkinTest::FixtureSkinFolder(), L"xml\\resource.xml");
    // The prefix is cut off before the lookup. A bare "skin:" leaves no name to look up and
    // answers empty like an unknown one.
    EXPECT_EQ(framework->GetSkin(L"skin:IMG_RED"), L"skins\\red.png");
    EXPECT_EQ(framework->GetSkin(L"skin:IDB_TRAY_ICON"), framework->GetSkin(L"IDB_TRAY_ICON"));
    EXPECT_EQ(framework->GetSkin(L"skin:"), L"");
}

TEST(DuiSystemTables, AMissingResourceListLeavesTheTablesEmpty)
{
    // The folder is fresh and holds no list. Building the framework over it still works; the
    // failure shows in OpenResourcePackage's answer and in the empty lookups.
    VxTest::ScratchFolder root;
    Framework framework(root.Path(), L"xml\\resource.xml");
    EXPECT_FALSE(framework->OpenResourcePackage());
    EXPECT_EQ(framework->GetConfig(L"appMutex"), L"");
    EXPECT_EQ(framework->GetString(L"APP_NAME"), L"");
}

TEST(DuiSystemTables, AMalformedResourceListLeavesTheTablesEmpty)
{
    VxTest::ScratchFolder root;
    CreateDirectoryW((root / L"xml").c_str(), nullptr);
    // The res entry is complete but the root element is never closed. The list has to be rejected
    // as a whole: keeping what came before the error would make "a" answer 1.
    VxTest::WriteWholeFile(root / L"xml\\resource.xml", "<root><res type=\"cfg\" name=\"a\" value=\"1\"/>");
    Framework framework(root.Path(), L"xml\\resource.xml");
    EXPECT_EQ(framework->GetConfig(L"a"), L"");
}

// ---- Styles ----------------------------------------------------------------------------------

TEST(DuiSystemStyle, DefaultStyleFiltersOnlyTheEntriesAfterIt)
{
    // The list is read from top to bottom and each entry is filtered by the style known at that
    // moment. Its place relative to defaultStyle therefore decides whether it is kept.
    Framework framework(SkinTest::FixtureSkinFolder(), L"xml\\resource.xml");

    EXPECT_EQ(framework->GetCurStyle(), L"blue");
    EXPECT_EQ(framework->GetSkin(L"IMG_BEFORE_STYLE"), L"");  // reached while the style was ""
    EXPECT_EQ(framework->GetString(L"STR_BEFORE_STYLE"), L"");
    EXPECT_EQ(framework->GetSkin(L"IMG_RED"), L"skins\\red.png");
    EXPECT_EQ(framework->GetSkin(L"IMG_BLUE"), L"skins\\blue.png");
    EXPECT_EQ(framework->GetSkin(L"IMG_GREEN"), L"");
    EXPECT_EQ(framework->GetSkin(L"IMG_INCLUDED_BLUE"), L"skins\\blue.png");  // include keeps the style
    EXPECT_EQ(framework->GetXmlFile(L"dlg_green"), L"");
}

TEST(DuiSystemStyle, AGivenStyleWinsOverDefaultStyle)
{
    Framework framework(SkinTest::FixtureSkinFolder(), L"xml\\resource.xml", 2052, L"green");

    EXPECT_EQ(framework->GetCurStyle(), L"green");
    // The list's defaultStyle is still stored as an ordinary setting; it just no longer changes
    // the current style.
    EXPECT_EQ(framework->GetConfig(L"defaultStyle"), L"blue");
    EXPECT_EQ(framework->GetSkin(L"IMG_BEFORE_STYLE"), L"");
    EXPECT_EQ(framework->GetSkin(L"IMG_BLUE"), L"");
    // The path says red.png, but what counts is that the entry is there at all: under blue the
    // same name answers empty.
    EXPECT_EQ(framework->GetSkin(L"IMG_GREEN"), L"skins\\red.png");
    EXPECT_EQ(framework->GetString(L"STR_GREEN"), L"green");
    EXPECT_EQ(framework->GetXmlFile(L"dlg_green"), L"dlg_green.xml");
    EXPECT_EQ(framework->GetSkin(L"IMG_INCLUDED_BLUE"), L"");
}

TEST(DuiSystemStyle, StyleTableIsNotFiltered)
{
    EXPECT_EQ(Skin(2052, L"green", L"IMG_RED"), L"skins\\red.png");
    Framework framework(SkinTest::FixtureSkinFolder(), L"xml\\resource.xml", 2052, L"green");
    // Every style stays listed whichever one is current, so blue can be looked up while green is
    // chosen.
    EXPECT_EQ(framework->GetStyle(L"blue"), L"skins\\blue.png");
}

// ---- Languages -------------------------------------------------------------------------------

TEST(DuiSystemLanguage, LanguageIdsMapToTheirWrittenLanguage)
{
    // The primary language alone does not decide: 2052 (0x0804) and 1028 (0x0404) share the low
    // ten bits, 4 for Chinese, and differ only in the sublanguage above them. Ids outside Chinese,
    // such as German 1031, fall back to en-us.
    const struct {
        LANGID language;
        LPCWSTR name;
    } cases[] = {
        {2052, L"zh-cn"}, {4100, L"zh-cn"},  // Singapore writes simplified Chinese
        {1028, L"zh-tw"}, {3076, L"zh-tw"}, {5124, L"zh-tw"},  // Macau writes traditional Chinese
        {1033, L"en-us"}, {1031, L"en-us"}, {2057, L"en-us"},
    };
    for (const auto& c : cases) EXPECT_EQ(DuiSystem::LanguageNameOf(c.language), c.name) << c.language;
}

TEST(DuiSystemLanguage, TheStoredLanguageDecidesAndZeroFollowsTheSystem)
{
    Framework framework(SkinTest::FixtureSkinFolder(), L"xml\\resource.xml", 1028);
    EXPECT_EQ(DuiSystem::GetLanguageName(), L"zh-tw");
    // GetLanguageName is static but reads the id stored in the live framework, so a change shows
    // at once, without reading the skin again.
    framework->SetLanguageId(4100);
    EXPECT_EQ(DuiSystem::GetLanguageName(), L"zh-cn");
    framework->SetLanguageId(0);
    // With 0 the result depends on the machine, so the expected name is computed from the system's
    // own language id.
    EXPECT_EQ(DuiSystem::GetLanguageName(), DuiSystem::LanguageNameOf(GetSystemDefaultLangID()));
}

TEST(DuiSystemLanguage, StringsAndIncludesFollowTheLanguage)
{
    const struct {
        LANGID language;
        LPCWSTR title;
        LPCWSTR twOnly;
    } cases[] = {
        {2052, L"软件管家", L""},
        {4100, L"软件管家", L""},
        {1028, L"軟體管家", L"繁體"},
        {3076, L"軟體管家", L"繁體"},
        {1033, L"Software Manager", L""},
    };
    for (const auto& c : cases) {
        // Strings are chosen while the list is read, so each language gets a framework of its own.
        Framework framework(SkinTest::FixtureSkinFolder(), L"xml\\resource.xml", c.language);
        EXPECT_EQ(framework->GetString(L"TITLE"), c.title) << c.language;
        // This string exists for traditional Chinese alone; the other languages get an empty
        // answer, not a text from another language.
        EXPECT_EQ(framework->GetString(L"TW_ONLY"), c.twOnly) << c.language;
        EXPECT_EQ(framework->GetString(L"APP_NAME"), L"Vexanor") << c.language;
    }
}

// ---- String references -----------------------------------------------------------------------

TEST(DuiSystemStringRefs, ExpandsReferencesAsTheScanReachesThem)
{
    Framework framework(SkinTest::FixtureSkinFolder(), L"xml\\resource.xml", 2052);
    // Text in front of an unresolved name is expanded, text behind it is not: "[APP_NAME] [NOPE]"
    // gives "Vexanor [NOPE]", while "[NOPE] [APP_NAME]" stays whole. Names are case-sensitive, and
    // a bracket left open is plain text.
    const struct {
        LPCWSTR text;
        LPCWSTR expanded;
    } cases[] = {
        {L"no references", L"no references"},
        {L"[APP_NAME]", L"Vexanor"},
        {L"[APP_NAME] and [APP_NAME]", L"Vexanor and Vexanor"},
        {L"[CAPTION]!", L"App: Vexanor!"},  // a reference inside an inserted value, after its start
        {L"[LEADING_REF]", L"[APP_NAME]!"},  // one at the very start of the value is passed over
        {L"[NOPE] [APP_NAME]", L"[NOPE] [APP_NAME]"},  // the absent name's "]" comes first
        {L"] [APP_NAME]", L"] [APP_NAME]"},
        {L"[] [APP_NAME]", L"[] [APP_NAME]"},
        {L"[APP_NAME] [NOPE]", L"Vexanor [NOPE]"},
        {L"[app_name]", L"[app_name]"},
        {L"[APP_NAME", L"[APP_NAME"},
    };
    for (const auto& c : cases) {
        // Expansion works in place, so each row starts from a copy and the original text stays
        // available for the failure message.
        CString text = c.text;
        framework->ExpandStringRefs(text);
        EXPECT_EQ(text, c.expanded) << CStringA(c.text).GetString();
    }
}

TEST(DuiSystemStringRefs, SelfReferencesStopAndLaterReferencesStillExpand)
{
    Framework framework(SkinTest::FixtureSkinFolder(), L"xml\\resource.xml", 2052);

    EXPECT_EQ(framework->GetString(L"SELF"), L"x[SELF]");
    EXPECT_EQ(framework->GetString(L"SELF_THEN_OTHER"), L"x[SELF] by Vexanor");
    // Expanding LOOP_A gives "a", then LOOP_B's value gives "b" and leads back to LOOP_A. That
    // name is already being expanded, so it stays in brackets instead of running on forever.
    EXPECT_EQ(framework->GetString(L"LOOP_A"), L"ab[LOOP_A]");
    EXPECT_EQ(framework->GetString(L"LOOP_B"), L"ba[LOOP_B]");

    // A self-reference is skipped, not treated like an absent name: "[SELF] [APP_NAME]" still
    // expands its second part, whereas an absent name in front would have blocked it.
    const struct {
        LPCWSTR text;
        LPCWSTR expanded;
    } cases[] = {
        {L"[SELF]", L"x[SELF]"},
        {L"[SELF] [APP_NAME]", L"x[SELF] Vexanor"},
        {L"[LOOP_A].[APP_NAME]", L"ab[LOOP_A].Vexanor"},
    };
    for (const auto& c : cases) {
        CString text = c.text;
        framework->ExpandStringRefs(text);
        EXPECT_EQ(text, c.expanded) << CStringA(c.text).GetString();
    }
}

// ---- Operating system and fonts --------------------------------------------------------------

TEST(DuiSystemOS, VersionsMapToShortNames)
{
    // The platform is part of the key: 4.0 is win95 on one and winnt on the other. A version
    // without a name of its own, such as 4.3, 6.3 or 10.0, gives an empty string and not the
    // nearest known name.
    const struct {
        DWORD platform, major, minor;
        LPCWSTR name;
    } cases[] = {
        {VER_PLATFORM_WIN32_WINDOWS, 4, 0, L"win95"}, {VER_PLATFORM_WIN32_WINDOWS, 4, 10, L"win98"},
        {VER_PLATFORM_WIN32_WINDOWS, 4, 90, L"winme"}, {VER_PLATFORM_WIN32_WINDOWS, 4, 3, L""},
        {VER_PLATFORM_WIN32_NT, 3, 51, L"winnt"},      {VER_PLATFORM_WIN32_NT, 4, 0, L"winnt"},
        {VER_PLATFORM_WIN32_NT, 5, 0, L"win2000"},     {VER_PLATFORM_WIN32_NT, 5, 1, L"winxp"},
        {VER_PLATFORM_WIN32_NT, 5, 2, L"win2003"},     {VER_PLATFORM_WIN32_NT, 6, 0, L"vista"},
        {VER_PLATFORM_WIN32_NT, 6, 1, L"win7"},        {VER_PLATFORM_WIN32_NT, 6, 2, L"win8"},
        {VER_PLATFORM_WIN32_NT, 6, 3, L""},            {VER_PLATFORM_WIN32_NT, 10, 0, L""},
        {VER_PLATFORM_WIN32s, 3, 1, L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DuiSystem::OSNameOf(c.platform, c.major, c.minor), c.name) << c.major << "." << c.minor;
    }
}

TEST(DuiSystemOS, MatchesTheRunningSystemInAListIgnoringCase)
{
    // The outcome depends on the machine running the test, so the lists are built around the name
    // it reports.
    CString os = DuiSystem::GetOSName();
    if (os.IsEmpty()) {
        // Unlisted versions match only an empty item between two commas.
        EXPECT_TRUE(DuiSystem::MatchOSName(L"win7,,win8"));
        EXPECT_TRUE(DuiSystem::MatchOSName(L",win8"));
        // Nothing behind the last comma counts as an item, so "win7," holds one item and no empty
        // one, while ",win8" begins with an empty item.
        EXPECT_FALSE(DuiSystem::MatchOSName(L"win7,"));
        EXPECT_FALSE(DuiSystem::MatchOSName(L""));
        EXPECT_FALSE(DuiSystem::MatchOSName(L"win7"));
    } else {
        CString upper = os;
        upper.MakeUpper();
        EXPECT_TRUE(DuiSystem::MatchOSName(upper));
        EXPECT_TRUE(DuiSystem::MatchOSName(L"nosuch," + os + L","));
        // A system that has a name is not matched by an empty item.
        EXPECT_FALSE(DuiSystem::MatchOSName(L"nosuch,,other"));
        EXPECT_FALSE(DuiSystem::MatchOSName(L" " + os));  // items are not trimmed
    }
    EXPECT_FALSE(DuiSystem::MatchOSName(L"nosuchwindows"));
}

TEST(DuiSystemFonts, DefaultFacesDependOnTheSystemVersionAndLanguage)
{
    // On major version 5 the two newer faces become Tahoma, but only when spelled exactly, so
    // "segoe ui" passes through. Without a face the version decides first: 5 gives Tahoma, and
    // from 6 on zh-cn gets its own face and the other languages Segoe UI.
    const struct {
        LPCWSTR face;
        int major;
        LPCWSTR language;
        LPCWSTR result;
    } cases[] = {
        {L"Segoe UI", 5, L"en-us", L"Tahoma"}, {L"微软雅黑", 5, L"zh-cn", L"Tahoma"},
        {L"Segoe UI", 6, L"en-us", L"Segoe UI"}, {L"Arial", 5, L"en-us", L"Arial"},
        {L"", 6, L"zh-cn", L"微软雅黑"},        {L"", 6, L"zh-tw", L"Segoe UI"},
        {L"", 10, L"en-us", L"Segoe UI"},       {L"", 5, L"zh-cn", L"Tahoma"},
        {L"segoe ui", 5, L"en-us", L"segoe ui"},
    };
    // The version and language are arguments here, so every combination can be checked on any
    // machine.
    for (const auto& c : cases) {
        EXPECT_EQ(DuiSystem::DefaultFontOf(c.face, c.major, c.language), c.result)
            << CStringA(c.face).GetString() << " " << c.major;
    }
}

TEST(DuiSystemFonts, StyleBitsNeedExactlyTrueAndTheOSFilterDropsEntries)
{
    Framework framework(SkinTest::FixtureSkinFolder(), L"xml\\resource.xml");
    DuiFontInfo font;

    ASSERT_TRUE(framework->GetFont(L"font.title", font));
    EXPECT_EQ(font.nFontStyle, Gdiplus::FontStyleBold | Gdiplus::FontStyleItalic | Gdiplus::FontStyleUnderline |
                                   Gdiplus::FontStyleStrikeout);
    // The same structure is used again on purpose: it still holds the four style bits of
    // font.title, so 0 below also shows that a successful GetFont overwrites the old style.
    ASSERT_TRUE(framework->GetFont(L"font.capitals", font));
    EXPECT_EQ(font.nFontStyle, 0);  // "True", "1" and "TRUE" are not bold

    ASSERT_TRUE(framework->GetFont(L"font.default", font));
    // The face depends on the system and language of the machine, so it is compared with the
    // framework's own default and not with a fixed name.
    EXPECT_EQ(font.strFont, DuiSystem::GetDefaultFont(L""));
    EXPECT_EQ(font.nFontSize, 12);

    ASSERT_TRUE(framework->GetFont(L"font.anyos", font));  // every name and an empty item
    // The two commas at the end matter: they enclose the empty item that matches a system without
    // a name. With a single comma the font would be dropped there.
    EXPECT_EQ(font.strOS, L"WIN95,win98,winme,winnt,win2000,winxp,win2003,vista,WIN7,win8,,");
    // An entry whose system list does not match is left out of the table, so asking for it looks
    // the same as asking for an unknown name.
    EXPECT_FALSE(framework->GetFont(L"font.noos", font));
}

// ---- Framework log ---------------------------------------------------------------------------

namespace {

// A skin folder whose resource list sets the given log values ("" leaves one out).
void WriteLogSkin(const VxTest::ScratchFolder& root, const std::string& level, const std::string& size,
                  const std::string& number)
{
    // The logfile entry is written in every case, because without it there is no log to which the
    // other settings could apply.
    std::string entries = "<res type=\"cfg\" name=\"logfile\" value=\"framework.log\"/>\n";
    if (!level.empty()) entries += "<res type=\"cfg\" name=\"loglevel\" value=\"" + level + "\"/>\n";
    if (!size.empty()) entries += "<res type=\"cfg\" name=\"logFileSize\" value=\"" + size + "\"/>\n";
    if (!number.empty()) entries += "<res type=\"cfg\" name=\"logFileNumber\" value=\"" + number + "\"/>\n";
    CreateDirectoryW((root / L"xml").c_str(), nullptr);
    // The logfile value is a bare name; the tests look for the file itself in this folder.
    CreateDirectoryW((root / L"log").c_str(), nullptr);
    VxTest::WriteWholeFile(root / L"xml\\resource.xml", SkinTest::ResourceList(entries));
}

// These must equal the framework's own banner texts. They are searched for inside the log, so a
// level or time in front of them does not matter.
const char kStartLine[] = "------------------DuiLoom Start-------------------";
const char kEndLine[] = "------------------DuiLoom End-------------------";

}  // namespace

TEST(DuiSystemLog, WritesTheStartAndEndLines)
{
    VxTest::ScratchFolder root;
    WriteLogSkin(root, "", "", "");
    {
        // The end line is written while the framework is torn down, so the log can be read only
        // after this block closes.
        Framework framework(root.Path(), L"xml\\resource.xml");
        EXPECT_TRUE(VxTest::PathExists(root / L"log\\framework.log"));
        DuiSystem::WriteLog(1, L"progress %d of %s", 3, L"七");
    }
    const std::string log = VxTest::ReadWholeFile(root / L"log\\framework.log");
    const size_t start = log.find(kStartLine);
    // The search stops before the Chinese character, so the check does not depend on how the log
    // encodes it.
    const size_t progress = log.find("progress 3 of ");
    const size_t end = log.find(kEndLine);
    ASSERT_NE(start, std::string::npos) << log;
    ASSERT_NE(progress, std::string::npos) << log;
    ASSERT_NE(end, std::string::npos) << log;
    EXPECT_LT(start, progress);
    EXPECT_LT(progress, end);
    // The first bytes of the file are the level of the start banner, which shows that nothing was
    // written ahead of it.
    EXPECT_EQ(log.compare(0, 6, "DEBUG "), 0) << log;
}

TEST(DuiSystemLog, SettingsKeepTheWriterDefaultsUnlessPositiveNumbers)
{
    // The size setting counts in KB, so "64" becomes 64 * 1024 bytes; without a usable value the
    // limit is 0x100000 bytes, 1 MiB. Text, zero and negative numbers leave the writer's default
    // in place instead of producing a limit of 0.
    const struct {
        std::string level, size, number;
        int threshold, sizeLimit, backups;
    } cases[] = {
        {"", "", "", 0, 0x100000, 5},
        {"2", "abc", "-3", 2, 0x100000, 5},
        {"4", "0", "0", 4, 0x100000, 5},
        {"1", "64", "3", 1, 64 * 1024, 3},
    };
    for (const auto& c : cases) {
        VxTest::ScratchFolder root;
        WriteLogSkin(root, c.level, c.size, c.number);
        Framework framework(root.Path(), L"xml\\resource.xml");
        // The writer is read while the framework is still alive, since these are the settings that
        // framework applied.
        const CDuiLogWriter* writer = CDuiLogWriter::GetInstance();
        EXPECT_TRUE(writer->IsEnabled());
        EXPECT_EQ(writer->GetLevelThreshold(), c.threshold) << c.level;
        EXPECT_EQ(writer->GetSizeLimit(), c.sizeLimit) << c.size;
        EXPECT_EQ(writer->GetBackupCount(), c.backups) << c.number;
    }
}

TEST(DuiSystemLog, TheThresholdDropsLowerLevelsIncludingTheBanners)
{
    VxTest::ScratchFolder root;
    WriteLogSkin(root, "4", "", "");
    {
        // With threshold 4 the level 1 line is dropped and so are the banners, which go through
        // the same filter. A log without a start line therefore does not mean that the framework
        // never started.
        Framework framework(root.Path(), L"xml\\resource.xml");
        DuiSystem::WriteLog(1, L"dropped progress");
        DuiSystem::WriteLog(4, L"kept failure");
    }
    const std::string log = VxTest::ReadWholeFile(root / L"log\\framework.log");
    EXPECT_EQ(log.find(kStartLine), std::string::npos);
    EXPECT_EQ(log.find("dropped progress"), std::string::npos);
    EXPECT_NE(log.find("ERROR "), std::string::npos);
    EXPECT_NE(log.find("kept failure"), std::string::npos);
}

TEST(DuiSystemLog, NoLogFileWithoutTheLogfileValue)
{
    VxTest::ScratchFolder root;
    CreateDirectoryW((root / L"xml").c_str(), nullptr);
    // With the folder in place, a missing folder cannot be the reason why no log appears.
    CreateDirectoryW((root / L"log").c_str(), nullptr);
    VxTest::WriteWholeFile(root / L"xml\\resource.xml",
                           SkinTest::ResourceList("<res type=\"cfg\" name=\"loglevel\" value=\"1\"/>\n"));
    {
        // The framework is gone before the folder is searched, so a file created only at shutdown
        // would be found as well.
        Framework framework(root.Path(), L"xml\\resource.xml");
        DuiSystem::WriteLog(4, L"nowhere");
    }
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((root / L"log\\*.log").c_str(), &found);
    // FindFirstFileW answers INVALID_HANDLE_VALUE when nothing matches, so this is the wanted
    // result; a real handle exists, and needs closing, only if the check failed.
    EXPECT_EQ(find, INVALID_HANDLE_VALUE);
    if (find != INVALID_HANDLE_VALUE) FindClose(find);
}

// ---- Life cycle ------------------------------------------------------------------------------

TEST(DuiSystemLifecycle, GetInstanceAnswersNullOnceTheFrameworkWasReleased)
{
    {
        // The Framework object releases the instance when it goes out of scope, so the checks
        // after the block see the state after release.
        Framework framework(SkinTest::FixtureSkinFolder(), L"xml\\resource.xml");
        EXPECT_TRUE(DuiSystem::HasInstance());
        EXPECT_EQ(DuiSystem::GetInstance(), framework.Get());
        EXPECT_EQ(DuiSystem::GetSingleton(), framework.Get());
    }
    EXPECT_FALSE(DuiSystem::HasInstance());
    EXPECT_EQ(DuiSystem::GetInstance(), nullptr);
    // Asked a second time because GetInstance ran in between: it must answer null and not create a
    // new framework.
    EXPECT_FALSE(DuiSystem::HasInstance());
    EXPECT_EQ(DuiSystem::GetSingleton(), nullptr);
    DuiSystem::ReleaseInstance();  // nothing to release: harmless
}

TEST(DuiSystemLifecycle, RemembersTheFirstDefaultTemplateAndTheArguments)
{
    Framework framework(SkinTest::FixtureSkinFolder(), L"xml\\resource.xml", 1033);
    // This test passes only the folder, the list and the language. The ids 102 and 11161 are set
    // elsewhere and have to be kept in step with these checks.
    EXPECT_EQ(DuiSystem::GetDefaultTemplateId(), 102u);
    EXPECT_EQ(framework->GetAppID(), 11161u);
    EXPECT_EQ(framework->GetLanguageId(), 1033);
    EXPECT_EQ(framework->GetInstanceHandle(), GetModuleHandleW(nullptr));
    EXPECT_TRUE(framework->GetTaskManager()->IsThreadRunning());
    EXPECT_EQ(framework->GetNotifyWindow(), nullptr);
}

TEST(DuiSystemLifecycle, ShutdownStopsAndInitRestarts)
{
    Framework framework(SkinTest::FixtureSkinFolder(), L"xml\\resource.xml");
    // Shutdown stops the task thread but keeps the object and its task manager, so both can still
    // be asked and started again.
    framework->Shutdown();
    EXPECT_FALSE(framework->GetTaskManager()->IsThreadRunning());
    EXPECT_TRUE(framework->Init());
    EXPECT_TRUE(framework->GetTaskManager()->IsThreadRunning());
    EXPECT_EQ(framework->GetString(L"APP_NAME"), L"Vexanor");  // the skin was read again
    EXPECT_FALSE(framework->Init());  // the thread runs already
}

namespace {

// Factory shutdowns are plain functions without a context argument, so what they saw has to go
// into globals.
std::vector<std::string> g_shutdownCalls;
// Starts as TRUE, so FALSE after the test shows that FirstShutdown ran and found the thread
// stopped.
BOOL g_threadRunningAtShutdown = TRUE;

// Uses GetInstance without a null check: the framework must still be reachable while its factories
// shut down.
void FirstShutdown()
{
    g_shutdownCalls.push_back("first");
    g_threadRunningAtShutdown = DuiSystem::GetInstance()->GetTaskManager()->IsThreadRunning();
}

void SecondShutdown()
{
    g_shutdownCalls.push_back("second");
}

// All three factories share this tag, since the test is about the order of their shutdown calls
// and not about finding them by name.
LPCTSTR FirstTag()
{
    return L"first";
}

}  // namespace

TEST(DuiSystemLifecycle, FactoryShutdownsRunInOrderAfterTheTaskThreadStopped)
{
    g_shutdownCalls.clear();
    {
        Framework framework(SkinTest::FixtureSkinFolder(), L"xml\\resource.xml");
        std::vector<DuiControlFactory*>* factories = framework->GetControlFactoryList();
        // The test hands the factories to the framework's list and does not delete them. The
        // second has no shutdown function and must be passed over, so three entries lead to two
        // calls.
        factories->push_back(new DuiControlFactory{&FirstTag, nullptr, &FirstShutdown});
        factories->push_back(new DuiControlFactory{&FirstTag, nullptr, nullptr});
        factories->push_back(new DuiControlFactory{&FirstTag, nullptr, &SecondShutdown});
    }
    EXPECT_EQ(g_shutdownCalls, (std::vector<std::string>{"first", "second"}));
    EXPECT_FALSE(g_threadRunningAtShutdown);
}

namespace {

// Tells whether it ran or was dropped; a blocking one runs until its queue is being stopped.
class RecordingTask : public DuiLoom::IBaseTask {
public:
    // Both pointers are borrowed. The result list must outlive the framework, because NotifyResult
    // can still be called while the queue is torn down. A null event makes a task that finishes at
    // once.
    RecordingTask(HANDLE hStarted, std::vector<int>* pResults)
        : IBaseTask(7), m_hStarted(hStarted), m_pResults(pResults)
    {
    }
    // With an event, it reports that it has started and then yields in a loop until the queue asks
    // for a stop, so it cannot end before teardown begins.
    BOOL Run(DuiTaskManager* queue) override
    {
        if (!m_hStarted) return TRUE;
        // Set before the loop, so once the test sees the event the task has left the queue and can
        // no longer be dropped.
        SetEvent(m_hStarted);
        while (!queue->IsStopRequested()) SwitchToThread();
        return TRUE;
    }
    void NotifyResult(DuiTaskManager*, int status) override { m_pResults->push_back(status); }

private:
    HANDLE m_hStarted;  // not owned
    // Shared by both tasks and not locked, so the test reads it only after the framework, and with
    // it the task thread, has gone.
    std::vector<int>* m_pResults;
};

}  // namespace

TEST(DuiSystemLifecycle, DestructionLetsTheRunningTaskFinishAndDropsTheQueuedOnes)
{
    // Manual reset and initially unset: it stays signalled after the task sets it, even if the
    // test starts waiting later.
    HANDLE hStarted = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::vector<int> results;
    {
        Framework framework(SkinTest::FixtureSkinFolder(), L"xml\\resource.xml");
        DuiTaskManager* queue = framework->GetTaskManager();
        // The blocking task goes in first and keeps the worker busy, so the second is still queued
        // when teardown starts.
        queue->AddTaskLocked(new RecordingTask(hStarted, &results));
        queue->AddTaskLocked(new RecordingTask(nullptr, &results));
        queue->Signal();
        // Without this wait the block could end before the worker picked up the first task, and
        // both might be dropped.
        ASSERT_EQ(WaitForSingleObject(hStarted, 5000), WAIT_OBJECT_0);
    }
    // The second task would return TRUE at once if it ran, so TASK_DROPPED shows that Run was not
    // what ended it.
    EXPECT_EQ(results, (std::vector<int>{DuiLoom::TASK_RAN_TRUE, DuiLoom::TASK_DROPPED}));
    CloseHandle(hStarted);
}

TEST(DuiSystemLifecycle, DestructionFreesTheRichEditLibrary)
{
    // The last check needs the module to be unloaded completely. If other code held a reference,
    // it would stay loaded whatever the framework does.
    if (GetModuleHandleW(L"msftedit.dll")) GTEST_SKIP() << "msftedit.dll is loaded by someone else";
    HMODULE hModule = LoadLibraryW(L"msftedit.dll");
    if (!hModule) GTEST_SKIP() << "no msftedit.dll here";
    {
        Framework framework(SkinTest::FixtureSkinFolder(), L"xml\\resource.xml");
        // From here the framework's teardown has to release the module; the test does not call
        // FreeLibrary itself.
        SetRichEditLibrary(hModule, GetProcAddress(hModule, "CreateTextServices"));
        EXPECT_NE(GetCreateTextServices(), nullptr);
    }
    EXPECT_EQ(GetCreateTextServices(), nullptr);
    // Null here means that the reference taken by LoadLibraryW was given back and not merely
    // forgotten.
    EXPECT_EQ(GetModuleHandleW(L"msftedit.dll"), nullptr);
    FreeRichEditLibrary();  // nothing recorded any more: harmless
}
