// BrLog.dll through its contract header: the log file relative to the current directory with
// its folders created, one timestamped line per call from any thread, and Microsoft's printf
// rules for narrow formats.
#include "BrLog.h"
#include "TestSupport.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

namespace {

// Drives the log library through InitLog, Trace and Warn, then judges it only by the file it
// leaves on disk. A test opens a log by a relative name, writes to it, fetches it with ReadLines,
// cuts the prefix off with MessageOf and compares the rest with text converted by Ansi. The
// current directory and the open log belong to the whole process, so SetUp must have switched
// folders before a test calls InitLog. ReadLines runs while the library may still hold the file.
std::string Ansi(const wchar_t* text) {
    // The length -1 makes the count include the terminating null, so a three-letter ASCII text
    // reports 4 bytes and gets a string of 3.
    int bytes = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(bytes > 0 ? bytes - 1 : 0, '\0');
    // The terminator lands in the string's own null position. A count of 1 (empty text) or 0
    // (failed conversion) leaves the string empty.
    if (bytes > 1) WideCharToMultiByte(CP_ACP, 0, text, -1, &out[0], bytes, nullptr, nullptr);
    return out;
}

std::vector<std::string> ReadLines(const std::wstring& path) {
    std::vector<std::string> lines;
    // The sharing flags must admit a writer, because the logger can still have the file open;
    // without FILE_SHARE_WRITE the open would then fail.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    // A file that cannot be opened looks like an empty one, so the tests assert the number of
    // lines before they index into them.
    if (file == INVALID_HANDLE_VALUE) return lines;
    std::string bytes;
    char buffer[65536];
    // ReadFile succeeds with zero bytes at the end of the file, which is why the loop tests both
    // the result and the count.
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0) bytes.append(buffer, read);
    CloseHandle(file);
    std::istringstream stream(bytes);
    std::string line;
    while (std::getline(stream, line)) {
        // The file is read as raw bytes and getline splits at LF only, so the CR of a CRLF is
        // still there. Just one is removed.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The message of a line: what follows "<date> <time> [LEVEL] [module] [thread] ".
std::string MessageOf(const std::string& line) {
    size_t at = 0;
    // Stops at the third "] ", so brackets inside the message survive: "... [TRACE] [Vexanor] [12]
    // [a] b" gives "[a] b". A line with fewer brackets ends the loop with npos.
    for (int i = 0; i < 3 && at != std::string::npos; ++i) at = line.find("] ", at == 0 ? 0 : at + 2);
    return at == std::string::npos ? std::string("<no message>") : line.substr(at + 2);
}

// Works depth first, because RemoveDirectoryW removes only empty folders. Failures are ignored, so
// a folder that does not exist passes through quietly.
void RemoveTree(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = found.cFileName;
            // Following ".." would climb out of the folder and delete its siblings. In a do-while,
            // continue still evaluates the condition and so moves on to the next entry.
            if (name == L"." || name == L"..") continue;
            std::wstring path = folder + L"\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(path);
            else
                DeleteFileW(path.c_str());
        } while (FindNextFileW(search, &found));
        // An open search handle can keep the folder from being removed, so it is closed first.
        FindClose(search);
    }
    RemoveDirectoryW(folder.c_str());
}

// Each test works in a folder of its own that becomes the current directory.
class BrLog : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t previous[MAX_PATH];
        GetCurrentDirectoryW(MAX_PATH, previous);
        m_previous = previous;
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test's name is widened char by char, which suits the ASCII identifiers that test
        // names are.
        m_folder = VxTest::ExeDir() + L"\\brlog-" + std::wstring(info->name(), info->name() + strlen(info->name()));
        // Has to run before RemoveTree, as an open log could not be deleted. The relative name
        // still resolves against the previous directory here.
        InitLog("..\\brlog-between.log", "Vexanor", 0);  // no earlier test's file stays open
        RemoveTree(m_folder);
        CreateDirectoryW(m_folder.c_str(), nullptr);
        ASSERT_TRUE(SetCurrentDirectoryW(m_folder.c_str()));
    }
    // Windows does not remove a directory that is some process's current one, so the test's folder
    // is left here. Its files stay until the next run of the same test.
    void TearDown() override {
        SetCurrentDirectoryW(m_previous.c_str());
    }
    // Absolute counterpart of the relative name the tests give to InitLog; the two must be changed
    // together.
    std::wstring LogPath() const { return m_folder + L"\\log\\ZyvVexanor.log"; }

    std::wstring m_previous;
    std::wstring m_folder;
};

TEST_F(BrLog, InitLogCreatesTheFolderBesideTheCurrentDirectory) {
    // Proves the folder is absent beforehand, so that its later existence is InitLog's doing.
    ASSERT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((m_folder + L"\\log").c_str()));
    ASSERT_EQ(1, InitLog("log\\ZyvVexanor.log", "Vexanor", 0));
    EXPECT_EQ(1, Trace("Vexanor", "[%s(%d)] ======>CVexanorApp::InitInstance[%d]", "Vexanor", 105, 42));
    // With a null module the line carries the name given to InitLog, which the pattern below
    // demands. %S takes a wide string in a narrow format.
    EXPECT_EQ(1, Warn(nullptr, "[%s(%d)] %S", "Vexanor", 129, L"下载组件初始化失败"));
    // Moves the log to another file, so the first one must keep exactly its two lines.
    ASSERT_EQ(1, InitLog("log\\deeper\\still\\other.log", "Vexanor", 0));
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((m_folder + L"\\log\\deeper\\still\\other.log").c_str()));

    std::vector<std::string> lines = ReadLines(LogPath());
    ASSERT_EQ(2u, lines.size());
    std::regex shape(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \[(TRACE|WARN)\] \[Vexanor\] \[\d+\] .*)");
    for (const std::string& line : lines) EXPECT_TRUE(std::regex_match(line, shape)) << line;
    EXPECT_EQ("[Vexanor(105)] ======>CVexanorApp::InitInstance[42]", MessageOf(lines[0]));
    EXPECT_EQ("[Vexanor(129)] " + Ansi(L"下载组件初始化失败"), MessageOf(lines[1]));
    EXPECT_NE(std::string::npos, lines[1].find("[WARN]"));
}

TEST_F(BrLog, NothingIsWrittenBeforeInitOrBelowTheLevel) {
    // Level 1 drops Trace, which then returns 0, and lets Warn through.
    ASSERT_EQ(1, InitLog("log\\ZyvVexanor.log", "Vexanor", 1));
    EXPECT_EQ(0, Trace("Vexanor", "dropped"));
    EXPECT_EQ(1, Warn("Zyv_Vexanor", "kept"));
    std::vector<std::string> lines = ReadLines(LogPath());
    ASSERT_EQ(1u, lines.size());
    EXPECT_NE(std::string::npos, lines[0].find("[Zyv_Vexanor] "));
    // A null path makes InitLog return 0 and leaves no file open, so even a call at level 0 has
    // nowhere to write.
    EXPECT_EQ(0, InitLog(nullptr, "Vexanor", 0));
    EXPECT_EQ(0, Trace("Vexanor", "no file open"));
}

TEST_F(BrLog, FormatsFollowMicrosoftPrintfRules) {
    ASSERT_EQ(1, InitLog("log\\ZyvVexanor.log", "Vexanor", 0));
    // Target of the %n case. That case's 5 shows that the pointer argument is consumed although
    // nothing is stored through it.
    int value = 0;
    // Each call sits in a closure because variadic arguments of differing types cannot be kept in
    // a table.
    struct Case {
        std::string expected;
        std::function<void()> write;
    };
    // Line i of the file belongs to case i, so each closure must write exactly one line, even the
    // one whose message ends in CRLF. In "[%*d] [%.2s]" with 3, 7 and "abc", the 3 is the width
    // and the precision keeps two characters: "[  7] [ab]".
    const std::vector<Case> cases = {
        {"narrow abc", [] { Trace("Vexanor", "narrow %s", "abc"); }},
        {"wide " + Ansi(L"宽字符 wide"), [] { Trace("Vexanor", "wide %S", L"宽字符 wide"); }},
        {"ws " + Ansi(L"名称"), [] { Trace("Vexanor", "ws %ws", L"名称"); }},
        {"ls " + Ansi(L"名称"), [] { Trace("Vexanor", "ls %ls", L"名称"); }},
        {"hs narrow hS narrow", [] { Trace("Vexanor", "hs %hs hS %hS", "narrow", "narrow"); }},
        {"chars a " + Ansi(L"字") + " b", [] { Trace("Vexanor", "chars %c %C %hC", 'a', L'字', 'b'); }},
        {"wc " + Ansi(L"字"), [] { Trace("Vexanor", "wc %wc", L'字'); }},
        {"I64 1099511627776 18446744073709551615",
         [] { Trace("Vexanor", "I64 %I64d %I64u", 1LL << 40, 0xFFFFFFFFFFFFFFFFULL); }},
        {"ll -5 l -6 I32 7", [] { Trace("Vexanor", "ll %lld l %ld I32 %I32d", -5LL, -6L, 7); }},
        {"I " + std::to_string(static_cast<long long>(INTPTR_MAX)),
         [] { Trace("Vexanor", "I %Id", static_cast<intptr_t>(INTPTR_MAX)); }},
        {"[   42|42   |00042|+42]", [] { Trace("Vexanor", "[%5d|%-5d|%05d|%+d]", 42, 42, 42, 42); }},
        {"[  7] [ab]", [] { Trace("Vexanor", "[%*d] [%.2s]", 3, 7, "abc"); }},
        {"hex ff FF 17 0x1f", [] { Trace("Vexanor", "hex %x %X %o %#x", 255, 255, 15, 31); }},
        {"float 3.14 1.500000e+00", [] { Trace("Vexanor", "float %.2f %e", 3.14159, 1.5); }},
        {"pointer " + std::string(sizeof(void*) == 8 ? "0000000000001234" : "00001234"),
         [] { Trace("Vexanor", "pointer %p", reinterpret_cast<void*>(0x1234)); }},
        {"null (null) (null)", [] { Trace("Vexanor", "null %s %S", static_cast<const char*>(nullptr), static_cast<const wchar_t*>(nullptr)); }},
        {"100% sure", [] { Trace("Vexanor", "100%% sure"); }},
        {"n then 5", [&value] { Trace("Vexanor", "n%n then %d", &value, 5); }},
        {"odd %k stays", [] { Trace("Vexanor", "odd %k stays"); }},
        {"multi-line kept", [] { Trace("Vexanor", "multi-line kept\r\n"); }},
    };
    for (const Case& test : cases) test.write();
    std::vector<std::string> lines = ReadLines(LogPath());
    ASSERT_EQ(cases.size(), lines.size());
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(cases[i].expected, MessageOf(lines[i])) << "case " << i;
    EXPECT_EQ(0, value) << "%n never writes";
}

TEST_F(BrLog, LinesOfManyThreadsNeverMix) {
    ASSERT_EQ(1, InitLog("log\\ZyvVexanor.log", "Vexanor", 0));
    const int threads = 4, perThread = 250;
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t)
        writers.emplace_back([t] {
            for (int i = 0; i < perThread; ++i) Trace("Vexanor", "[%s(%d)] writer %d line %d %S", "BrLogTest", 1, t, i, L"完整");
        });
    // The file is read only after all writers have ended; otherwise the count of 4 * 250 = 1000
    // lines would be a race.
    for (std::thread& writer : writers) writer.join();
    std::vector<std::string> lines = ReadLines(LogPath());
    ASSERT_EQ(static_cast<size_t>(threads * perThread), lines.size());
    // Each writer and line number pair occurs once, so a line written twice in place of a lost one
    // shrinks the set though the count is right.
    std::set<std::string> messages;
    std::regex shape(R"(\[BrLogTest\(1\)\] writer \d line \d+ )" + Ansi(L"完整"));
    for (const std::string& line : lines) {
        EXPECT_TRUE(std::regex_match(MessageOf(line), shape)) << line;
        messages.insert(MessageOf(line));
    }
    EXPECT_EQ(lines.size(), messages.size());
}

}  // namespace
