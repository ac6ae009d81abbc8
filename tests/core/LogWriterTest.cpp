/*
 * Checks CDuiLogWriter by what reaches the disk: a fixture test gets its own scratch folder and
 * its own writer aimed at app.log there, writes through Write, then reads the file back and takes
 * it apart with Lines and MessageOf. Rotation and pruning are judged by the backup files found in
 * the same folder. Two tests stand outside the fixture: one builds writers just to read back their
 * settings, the other drives the process-wide instance and releases it, so that no log path stays
 * set for later tests.
 */
#include "ScratchFolder.h"

#include <DuiLogWriter.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <clocale>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

using VxTest::ScratchFolder;

namespace {

void Write(CDuiLogWriter& writer, int level, const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    writer.LogV(level, format, args);
    va_end(args);
}

// Returns only text closed by "\r\n": "a\r\n\r\nb" gives "a" and "", and the unfinished "b" is
// dropped. A count of lines therefore also shows that each one was terminated.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// The part of a line after its level, time stamp and thread id.
std::string MessageOf(const std::string& line)
{
    // The mark is four characters long, hence the 4. A line without it, such as the rest of a
    // message after a line feed, yields an empty string.
    size_t at = line.find("] : ");
    return at == std::string::npos ? std::string() : line.substr(at + 4);
}

// Gives bare file names without the folder, in the order the file system lists them, so a caller
// that compares contents has to sort them. No match gives an empty list.
std::vector<std::wstring> FilesMatching(const std::wstring& pattern)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(pattern.c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do
        names.push_back(found.cFileName);
    while (FindNextFileW(find, &found));
    FindClose(find);
    return names;
}

class LogWriterTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_writer = std::make_unique<CDuiLogWriter>();
        m_log = m_folder / L"app.log";
        m_writer->SetLogFile(m_log.c_str());
    }

    std::string Content() const { return VxTest::ReadWholeFile(m_log); }

    ScratchFolder m_folder;
    std::wstring m_log;
    std::unique_ptr<CDuiLogWriter> m_writer;  // 2 MB of backup table: not on the stack
};

TEST_F(LogWriterTest, WritesOnlyLevelsAtOrAboveTheThreshold)
{
    // Levels 2, 4 and 8 have names of their own; 1, 3 and 16 come out as DEBUG. With threshold 4,
    // levels 1 and 2 leave no text at all while 4 itself passes, so the bound is inclusive.
    struct Case {
        int threshold;
        int level;
        const char* name;  // null: nothing written
    } cases[] = {{4, 2, nullptr}, {4, 1, nullptr}, {4, 4, "ERROR"}, {4, 8, "CRITICAL"},
                 {1, 1, "DEBUG"}, {1, 2, "INFO"},  {1, 3, "DEBUG"}, {0, 16, "DEBUG"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "threshold " << c.threshold << ", level " << c.level);
        DeleteFileW(m_log.c_str());
        m_writer->SetLevelThreshold(c.threshold);
        Write(*m_writer, c.level, L"message");
        std::string content = Content();
        if (!c.name) {
            EXPECT_EQ("", content);
            continue;
        }
        EXPECT_EQ(0u, content.find(std::string(c.name) + " ")) << content;
        EXPECT_EQ("message", MessageOf(Lines(content).at(0)));
    }
}

TEST_F(LogWriterTest, FormatsTimeStampThreadAndMessage)
{
    Write(*m_writer, 4, L"value %d %s %S", 42, L"wide", "narrow");
    std::regex expected("ERROR \\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\[" + std::to_string(GetCurrentThreadId())
                        + "\\] : value 42 wide narrow\r\n");
    std::string content = Content();
    EXPECT_TRUE(std::regex_match(content, expected)) << content;
}

TEST_F(LogWriterTest, AppendsALineFeedUnlessTheFormatHasOne)
{
    Write(*m_writer, 4, L"one\n");
    // The line feed is in the argument and not in the format, so the writer adds its own and an
    // empty line follows.
    Write(*m_writer, 4, L"%s", L"two\n");
    Write(*m_writer, 4, L"th\nree");
    std::string content = Content();
    std::vector<std::string> lines = Lines(content);
    // "one", "two", the empty line and "th" are closed; "ree" has no line end, so Lines leaves it
    // out and the last check looks at the raw tail.
    ASSERT_EQ(4u, lines.size());
    EXPECT_EQ("one", MessageOf(lines[0]));
    EXPECT_EQ("two", MessageOf(lines[1]));
    EXPECT_EQ("", lines[2]);
    EXPECT_EQ("th", MessageOf(lines[3]));
    // A format with a line feed anywhere gets none at its end.
    EXPECT_EQ("\r\nree", content.substr(content.size() - 5));
}

// Lines are text in the code page of the runtime's locale, which the program takes from the system.
TEST_F(LogWriterTest, WritesInTheCodePageOfTheRuntimeLocale)
{
    if (GetACP() != 936)
        GTEST_SKIP() << "needs the Chinese ANSI code page";
    setlocale(LC_ALL, "");
    Write(*m_writer, 4, L"\u4E2D\u6587");
    // The locale belongs to the whole process; it goes back to "C" before anything is checked, so
    // a throwing at(0) cannot leave it changed for later tests.
    setlocale(LC_ALL, "C");
    EXPECT_EQ("\xD6\xD0\xCE\xC4", MessageOf(Lines(Content()).at(0)));
}

TEST_F(LogWriterTest, CutsLongMessagesTo519Characters)
{
    std::wstring longText(1000, L'x');
    Write(*m_writer, 4, L"%s", longText.c_str());
    // The cut takes text only, not the line end: 1000 characters in, 519 plus "\r\n" out, or Lines
    // would find nothing.
    std::vector<std::string> lines = Lines(Content());
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(std::string(519, 'x'), MessageOf(lines[0]));
}

TEST_F(LogWriterTest, KeepsTheFirstFolderAndNeedsOne)
{
    auto writer = std::make_unique<CDuiLogWriter>();
    writer->SetLogFile(L"nofolder.log");
    EXPECT_FALSE(writer->IsEnabled());
    EXPECT_FALSE(writer->Accepts(8));

    // Later paths change where lines go, not where backups are looked for.
    std::wstring other = m_folder / L"other.txt";
    m_writer->SetLogFile(other.c_str());
    EXPECT_TRUE(m_writer->IsEnabled());
    Write(*m_writer, 8, L"moved");
    EXPECT_EQ("moved", MessageOf(Lines(VxTest::ReadWholeFile(other)).at(0)));
    // With one byte as the limit the next write has to rotate, and the backup still carries the
    // name of app.log, the first path.
    m_writer->SetSizeLimit(1);
    Write(*m_writer, 8, L"rotated");
    EXPECT_EQ(1u, FilesMatching(m_folder / L"app.logbak.*").size());
}

TEST_F(LogWriterTest, NeverOpensAPathOutsideTheFolderItWasGiven)
{
    // m_folder holds the log; its sibling "outside" is where a hostile path would lead.
    ScratchFolder outside;
    Write(*m_writer, 8, L"first");
    const std::wstring paths[] = {
        outside / L"moved.log",                           // another folder
        m_folder / L"..\\escaped.log",                   // out of it through ".."
        m_folder / L"sub\\..\\..\\escaped.log",
        m_folder / L"a/../../escaped.log",                // "/" is a separator too
        m_folder / L"CON",                                // a device, not a file
        m_folder / L"nul.log",
        L"relative.log",                                  // wherever the current folder is
    };
    for (const std::wstring& path : paths) {
        // A refused path leaves the previous one in force, so each pass adds one line to app.log:
        // "first" and seven times "after" make the 8 lines expected below.
        m_writer->SetLogFile(path.c_str());
        EXPECT_EQ(m_log, std::wstring(m_writer->GetLogFile().GetString())) << "kept for " << CStringA(path.c_str()).GetString();
        Write(*m_writer, 8, L"after");
    }
    EXPECT_TRUE(FilesMatching(outside / L"*.log").empty());
    EXPECT_FALSE(VxTest::PathExists(m_folder / L"..\\escaped.log"));
    EXPECT_FALSE(VxTest::PathExists(L"relative.log"));
    DeleteFileW(L"relative.log");
    EXPECT_EQ(1u + std::size(paths), Lines(Content()).size()) << "every line in the log it was given";

    // Device names are matched without regard to case or extension, and COM takes a single digit:
    // "Com1.log" is refused, "com10.log" passes. ".." is refused even inside a name, ":" because
    // it marks a drive or a stream, and a surrogate only when its other half is missing.
    const struct {
        const wchar_t* name;
        BOOL plain;
    } names[] = {
        {L"framework.log", TRUE}, {L"软件管家.log", TRUE}, {L".log", TRUE},     {L"com10.log", TRUE},
        {L"", FALSE},             {L".", FALSE},           {L"..", FALSE},      {L"a..log", FALSE},
        {L"a\\b.log", FALSE},     {L"a/b.log", FALSE},     {L"C:a.log", FALSE}, {L"a.log:stream", FALSE},
        {L"a*.log", FALSE},       {L"a?.log", FALSE},      {L"a\tb.log", FALSE}, {L"PRN", FALSE},
        {L"aux.txt", FALSE},      {L"Com1.log", FALSE},    {L"lpt9", FALSE},    {L"conin$", FALSE},
        {L"\xD83D\xDE00.log", TRUE}, {L"a\xD83D.log", FALSE}, {L"a\xDE00.log", FALSE}, {L"a\xD83D", FALSE},
    };
    for (const auto& name : names)
        EXPECT_EQ(name.plain, CDuiLogWriter::IsPlainFileName(name.name)) << CStringA(name.name).GetString();
}

TEST(LogWriterSettingsTest, KeepsDefaultsForMissingOrInvalidSizes)
{
    // Sizes are in KB: "64" gives 65536 bytes, and spaces around a number are ignored. Text that
    // is not wholly a positive number gives the default; a valid number outside the limits is
    // moved to the nearest limit, even "99999999999", which does not fit in 32 bits.
    struct Case {
        const wchar_t* size;
        const wchar_t* number;
        int sizeLimit;
        int backups;
    } cases[] = {
        {nullptr, nullptr, 0x100000, 5}, {L"", L"", 0x100000, 5},      {L"abc", L"x5", 0x100000, 5},
        {L"-5", L"-1", 0x100000, 5},     {L"0", L"0", 0x100000, 5},    {L"12kb", L"3.5", 0x100000, 5},
        {L"64", L"3", 64 * 1024, 3},     {L" 70 ", L"2", 70 * 1024, 2},
        // A skin's numbers are held to what a log needs: a size of a few lines at least, and
        // no more backups than a folder listing shows.
        {L"12", L"3", kDuiMinLogFileBytes, 3}, {L"1", L"2147483647", kDuiMinLogFileBytes, kDuiMaxLogBackups},
        {L"99999999999", L"17", kDuiMaxLogFileBytes, kDuiMaxLogBackups},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.size ? c.size : L"(null)") << " / " << (c.number ? c.number : L"(null)"));
        auto writer = std::make_unique<CDuiLogWriter>();
        // These values are neither the defaults nor in the table, so a default read back below was
        // set by ApplySettings and not merely left alone.
        writer->SetSizeLimit(777);
        writer->SetBackupCount(9);
        writer->ApplySettings(L"2", c.size, c.number);
        EXPECT_EQ(2, writer->GetLevelThreshold());
        EXPECT_EQ(c.sizeLimit, writer->GetSizeLimit());
        EXPECT_EQ(c.backups, writer->GetBackupCount());
    }
    auto writer = std::make_unique<CDuiLogWriter>();
    writer->ApplySettings(nullptr, L"1", L"1");
    EXPECT_EQ(0, writer->GetLevelThreshold());
    writer->SetSizeLimit(0);
    writer->SetBackupCount(-3);
    EXPECT_EQ(0x100000, writer->GetSizeLimit());
    EXPECT_EQ(5, writer->GetBackupCount());
}

// Every line beyond the first rotates (the limit is below one line); the rotations all fall
// within a second or two, so backup names collide and must not cost the live log its lines.
TEST_F(LogWriterTest, RotatesBySizeAndKeepsTheNewestBackups)
{
    // The setter takes 16 as it is, below the minimum that ApplySettings would impose; otherwise
    // ten short lines would never fill the file.
    m_writer->SetSizeLimit(16);
    m_writer->SetBackupCount(3);
    for (int i = 1; i <= 10; ++i)
        Write(*m_writer, 4, L"line %d", i);

    EXPECT_EQ(std::vector<std::string>{"line 10"}, [&] {
        std::vector<std::string> messages;
        for (const std::string& line : Lines(Content()))
            messages.push_back(MessageOf(line));
        return messages;
    }());
    std::vector<std::wstring> backups = FilesMatching(m_folder / L"app.logbak.*");
    ASSERT_EQ(3u, backups.size());
    std::vector<std::string> kept;
    for (const std::wstring& name : backups) {
        EXPECT_EQ(L".log", name.substr(name.size() - 4));
        std::vector<std::string> lines = Lines(VxTest::ReadWholeFile(m_folder / name));
        ASSERT_EQ(1u, lines.size()) << "a backup holds exactly the line it was rotated with";
        kept.push_back(MessageOf(lines[0]));
    }
    // The listing order says nothing about age; with one digit each, text order is number order.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ((std::vector<std::string>{"line 7", "line 8", "line 9"}), kept);
}

TEST_F(LogWriterTest, PruneDeletesTheOldestBackupsOnly)
{
    // The ranks disagree with the dates in the names, so only pruning by last write time removes
    // 01-03 and 01-05.
    const int order[] = {3, 6, 0, 5, 1, 4, 2};  // age rank of each file, 0 the oldest
    for (int i = 0; i < 7; ++i) {
        std::wstring path = m_folder / (L"app.logbak.2026-01-0" + std::to_wstring(i + 1) + L".log");
        ASSERT_TRUE(VxTest::WriteWholeFile(path, "x"));
        HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ULARGE_INTEGER when;
        // File times count units of 100 ns, so 36000000000 is one hour and each rank is an hour
        // newer than the one before. The time is set after the content because writing would renew
        // it.
        when.QuadPart = 132000000000000000ULL + order[i] * 36000000000ULL;
        FILETIME time = {when.LowPart, when.HighPart};
        SetFileTime(file, nullptr, nullptr, &time);
        CloseHandle(file);
    }
    VxTest::WriteWholeFile(m_folder / L"unrelated.log", "y");

    EXPECT_TRUE(m_writer->PruneBackups(m_folder.Path().c_str(), L"app.logbak.*", 5));
    // The count is of matches before deletion: 7 found, 5 kept, 2 deleted.
    EXPECT_EQ(7, m_writer->GetBackupsFound());
    EXPECT_FALSE(VxTest::PathExists(m_folder / L"app.logbak.2026-01-03.log"));  // rank 0
    EXPECT_FALSE(VxTest::PathExists(m_folder / L"app.logbak.2026-01-05.log"));  // rank 1
    EXPECT_EQ(5u, FilesMatching(m_folder / L"app.logbak.*").size());
    EXPECT_TRUE(VxTest::PathExists(m_folder / L"unrelated.log"));

    EXPECT_FALSE(m_writer->PruneBackups((m_folder / L"missing").c_str(), L"app.logbak.*", 5));
}

TEST_F(LogWriterTest, LinesOfManyThreadsNeverInterleave)
{
    m_writer->SetLevelThreshold(1);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([this, t] {
            for (int i = 0; i < 50; ++i)
                Write(*m_writer, 2, L"thread %d line %d of a somewhat longer text", t, i);
        });
    for (std::thread& thread : threads)
        thread.join();
    std::vector<std::string> lines = Lines(Content());
    ASSERT_EQ(200u, lines.size());
    std::regex pattern("INFO [^\\]]*\\] : thread \\d line \\d+ of a somewhat longer text");
    for (const std::string& line : lines)
        EXPECT_TRUE(std::regex_match(line, pattern)) << line;
}

TEST(LogWriterInstanceTest, StaticLogGoesThroughTheProcessWriter)
{
    ScratchFolder folder;
    std::wstring path = folder / L"framework.log";
    CDuiLogWriter* writer = CDuiLogWriter::GetInstance();
    EXPECT_EQ(writer, CDuiLogWriter::GetInstance());
    writer->SetLogFile(path.c_str());
    CDuiLogWriter::Log(8, L"static %d", 5);
    // No threshold was set here, and the default one drops level 2.
    CDuiLogWriter::Log(2, L"dropped");
    std::vector<std::string> lines = Lines(VxTest::ReadWholeFile(path));
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ("static 5", MessageOf(lines[0]));

    // Releasing discards the log path too: the next GetInstance returns a writer without a file,
    // which needs a release of its own.
    CDuiLogWriter::ReleaseInstance();
    EXPECT_FALSE(CDuiLogWriter::GetInstance()->IsEnabled());
    CDuiLogWriter::ReleaseInstance();
}

}  // namespace
