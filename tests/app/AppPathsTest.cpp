/*
 * Checks the path, text-conversion, date, page-address and log helpers against fixed results.
 * Tables of small cases feed the parameterised tests, and several output buffers start with old
 * text so that an unwritten result shows. Some tests touch things shared by the process: they set
 * and remove an environment variable, and create and delete the log folder beside the test
 * program. File checks use the test program itself as the file that exists, so it has to be built
 * as app_tests.exe.
 */
#include <gtest/gtest.h>

#include <string>

#include "AppPaths.h"
#include "ReadableFile.h"

namespace {

struct NameCase {
    const wchar_t* path;
    const wchar_t* name;
};

class FileNameFromPath : public ::testing::TestWithParam<NameCase> {};

TEST_P(FileNameFromPath, TakesThePartAfterTheLastSeparator)
{
    wchar_t out[kPathChars] = L"junk";
    ASSERT_EQ(GetFileNameFromPath(GetParam().path, out), 0);
    EXPECT_STREQ(out, GetParam().name);
}

// The last separator counts whichever kind it is, so "a/b\c" gives "c", and a path that ends in
// one gives an empty name with the return value still 0.
INSTANTIATE_TEST_SUITE_P(Cases, FileNameFromPath,
                         ::testing::Values(NameCase{L"http://h/d/setup.exe", L"setup.exe"},
                                           NameCase{L"C:\\a\\setup.exe", L"setup.exe"},
                                           NameCase{L"C:\\a\\", L""}, NameCase{L"setup.exe", L"setup.exe"},
                                           NameCase{L"", L""}, NameCase{L"a/b\\c", L"c"}));

// Null stands apart from the table because that body demands 0.
TEST(FileNameFromPathNull, AnswersMinusOne)
{
    wchar_t out[kPathChars] = {};
    EXPECT_EQ(GetFileNameFromPath(nullptr, out), -1);
}

struct JoinCase {
    const wchar_t* folder;
    const wchar_t* name;
    const wchar_t* joined;
};

class FolderJoin : public ::testing::TestWithParam<JoinCase> {};

TEST_P(FolderJoin, AddsOneSeparatorOnlyWhenNeeded)
{
    EXPECT_STREQ(JoinFolderAndName(GetParam().folder, GetParam().name).GetString(), GetParam().joined);
}

// The forward slash of "D:/Soft/" counts as a separator, and an empty folder adds none, which
// would turn the name into a path from the drive's root.
INSTANTIATE_TEST_SUITE_P(Cases, FolderJoin,
                         ::testing::Values(JoinCase{L"D:\\Soft\\", L"a.exe", L"D:\\Soft\\a.exe"},
                                           JoinCase{L"D:\\Soft", L"a.exe", L"D:\\Soft\\a.exe"},
                                           JoinCase{L"D:/Soft/", L"a.exe", L"D:/Soft/a.exe"},
                                           JoinCase{L"", L"a.exe", L"a.exe"}));

struct ExtensionCase {
    const wchar_t* source;
    const wchar_t* base;
    const wchar_t* result;
};

class ExtensionJoin : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(ExtensionJoin, BaseNameTakesTheSourcesExtension)
{
    CString out;
    EXPECT_STREQ(BuildFileNameWithExtension(out, GetParam().source, GetParam().base).GetString(), GetParam().result);
}

// Only the part after the last dot is taken, ".gz" of "a.tar.gz"; a source without one leaves the
// base name bare.
INSTANTIATE_TEST_SUITE_P(Cases, ExtensionJoin,
                         ::testing::Values(ExtensionCase{L"http://h/x/setup.exe", L"7", L"7.exe"},
                                           ExtensionCase{L"http://h/x/setup", L"7", L"7"},
                                           ExtensionCase{L"a.tar.gz", L"b", L"b.gz"}));

TEST(Conversions, OnlyWholeResultsAreWritten)
{
    // 3 + 257 = 260 characters, so the terminator no longer fits and the old content has to stay;
    // a cut path could name another file.
    const std::wstring longPath = L"C:\\" + std::wstring(257, L'p');  // 261 bytes with the terminator
    char narrow[kPathChars] = "unchanged";
    WideToMultiByte(longPath.c_str(), narrow, kPathChars, CP_OEMCP);
    EXPECT_STREQ(narrow, "unchanged");
    WideToMultiByte(L"C:\\ok", narrow, kPathChars, CP_OEMCP);
    EXPECT_STREQ(narrow, "C:\\ok");

    wchar_t wide[4] = L"old";
    // Seven characters and a terminator need 8 places, and the buffer has 4.
    AnsiToWide("toolong", wide, 4);
    EXPECT_STREQ(wide, L"old");
    EXPECT_EQ(WideToUtf8String(L"下载"), std::string("\xE4\xB8\x8B\xE8\xBD\xBD"));
    EXPECT_EQ(AnsiToWideString("abc"), L"abc");
}

struct DateCase {
    long long time;
    const wchar_t* text;
};

class DateText : public ::testing::TestWithParam<DateCase> {};

TEST_P(DateText, FormatsUtcDaysAndRefusesInvalidTimes)
{
    wchar_t out[100] = L"stale";
    const int count = FormatDate(GetParam().time, out);
    EXPECT_STREQ(out, GetParam().text);
    EXPECT_EQ(count, static_cast<int>(wcslen(GetParam().text)));
}

// 1700000000 is 22:13:20 UTC on the 14th, so local time two or more hours ahead would give the
// 15th. Refused times leave an empty text and a count of 0.
INSTANTIATE_TEST_SUITE_P(Cases, DateText,
                         ::testing::Values(DateCase{0, L"1970-01-01"}, DateCase{1700000000, L"2023-11-14"},
                                           DateCase{-1, L""}, DateCase{1LL << 62, L""}));

TEST(SoftPageUrl, IsTheContentPageOfTheId)
{
    ::SetEnvironmentVariableW(L"VEXANOR_CONTENT_URL", L"http://127.0.0.1:5000");
    CString url;
    EXPECT_STREQ(GetSoftPageUrl(url, 42).GetString(), L"http://127.0.0.1:5000/content/index/id/42.html");
    ::SetEnvironmentVariableW(L"VEXANOR_CONTENT_URL", nullptr);
}

TEST(LocalLog, LineHasTimeProcessAndMessage)
{
    SYSTEMTIME time{};
    time.wYear = 2026;
    time.wMonth = 3;
    time.wDay = 4;
    time.wHour = 5;
    time.wMinute = 6;
    time.wSecond = 7;
    EXPECT_STREQ(FormatLocalLogLine(time, 321, L"开始下载 7").GetString(), L"(2026-03-04 05:06:07)<321>开始下载 7");
}

TEST(LocalLog, WritesIntoTheProgramsLogFolderWhenItExists)
{
    wchar_t folder[kPathChars] = {};
    GetModuleDir(folder);
    const CString logFolder = CString(folder) + L"\\log";
    const CString file = logFolder + L"\\Vexanor_exe.log";
    ::DeleteFileW(file);
    ::RemoveDirectoryW(logFolder);
    // With the folder deleted, the call must leave no file behind.
    WriteLocalLog("no folder %d", 1);
    EXPECT_FALSE(PathExistsAs(file, 0));

    ::CreateDirectoryW(logFolder, nullptr);
    WriteLocalLog("task %d started", 9);
    FILE* in = _wfopen(file, L"rb");
    // A null stream stops the test here, before fgets would use it.
    ASSERT_NE(in, nullptr);
    char line[256] = {};
    fgets(line, sizeof(line), in);
    fclose(in);
    const std::string text(line);
    EXPECT_NE(text.find(">task 9 started"), std::string::npos) << text;
    // The bracketed time takes 1 + 10 + 1 + 8 + 1 = 21 characters, so the process id starts at
    // index 21.
    EXPECT_EQ(text.find("<" + std::to_string(::GetCurrentProcessId()) + ">"), 21u) << text;
    ::DeleteFileW(file);
    ::RemoveDirectoryW(logFolder);
}

TEST(FileExists, ModuleRelativePathsAndMissingFiles)
{
    EXPECT_TRUE(ModuleFileExists(L"app_tests.exe"));
    EXPECT_TRUE(ModuleFileExists(L"\\app_tests.exe"));
    EXPECT_FALSE(ModuleFileExists(L"no-such-file.bin"));
    EXPECT_FALSE(ModuleFileExists(nullptr));
    EXPECT_FALSE(FileExistsA("Z:\\no\\such\\folder\\file"));
}

// The pages' "is something there" and the download manager's agree on every path that is not a
// folder: a name or drive the system refuses is nothing there for both.
TEST(FileExists, ThePagesAndTheManagerAnswerAlike)
{
    wchar_t module[kPathChars] = {};
    GetModuleDir(module);
    const std::string folder = CStringA(module).GetString();
    for (const std::string& path : {folder + "\\app_tests.exe", folder + "\\no-such-file.exe",
                                    folder + "\\a<b>.exe", folder + "\\a|b.exe", folder + "\\what?.exe",
                                    std::string("1:\\setup.exe"), std::string("Q:\\setup.exe"),
                                    std::string("\\\\?\\") + folder + "\\a\"b.exe"}) {
        // The two answers are compared with each other, not with a fixed value. IsInstallerGone
        // asks the opposite question, hence the negation.
        const bool manager = !IsInstallerGone(AnsiToWideString(path).c_str());
        EXPECT_EQ(FileExistsA(path.c_str()) != FALSE, manager) << path;
    }
}

}  // namespace
