/*
 * Keeps a bounded in-memory journal and appends timestamped UTF-8 lines to a log file. Line writes
 * to the file alone, while Journal remembers each text and passes only changes on to the file.
 * Both share one mutex, which the private helpers expect their callers to hold.
 */
#include "FunLog.h"

#include "TextUtil.h"

#include <windows.h>

#include <cstdarg>
#include <cwchar>

namespace {
// Enough for a long test run; older lines fall off the front.
constexpr size_t kJournalLimit = 5000;
}  // namespace

std::wstring FormatText(const wchar_t* format, ...) {
    wchar_t buffer[2048];
    va_list args;
    va_start(args, format);
    int written = vswprintf(buffer, sizeof(buffer) / sizeof(buffer[0]), format, args);
    va_end(args);
    // A negative result includes text that does not fit, so the last slot becomes the terminator
    // and the caller gets at most 2047 characters.
    if (written < 0) buffer[sizeof(buffer) / sizeof(buffer[0]) - 1] = L'\0';
    return buffer;
}

FunLog::~FunLog() { CloseFile(); }

void FunLog::SetFile(const std::wstring& path) {
    std::lock_guard<std::mutex> guard(m_lock);
    CloseFile();
    m_path = path;
}

// Must not lock m_lock: SetFile calls this with it held, and a std::mutex cannot be taken twice by
// one thread.
void FunLog::CloseFile() {
    if (m_file != nullptr) CloseHandle(m_file);
    m_file = nullptr;
}

void FunLog::Line(const std::wstring& text) {
    std::lock_guard<std::mutex> guard(m_lock);
    AppendToFile(text);
}

void FunLog::Journal(const std::wstring& text, Kind kind) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_journal.push_back(text);
    // One line in, at most one out: the 5001st pushes out the first.
    if (m_journal.size() > kJournalLimit) m_journal.pop_front();
    if (kind == Kind::Change) AppendToFile(text);
}

std::wstring FunLog::JournalText() {
    std::lock_guard<std::mutex> guard(m_lock);
    std::wstring text;
    for (const std::wstring& line : m_journal) text += line + L"\n";
    return text;
}

void FunLog::ClearJournal() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_journal.clear();
}

void FunLog::AppendToFile(const std::wstring& text) {
    // Raised as an exception under Wine whether anyone listens or not: only for a debugger.
    if (IsDebuggerPresent()) OutputDebugStringW((L"Vexanor_Fun: " + text + L"\n").c_str());
    if (m_path.empty()) return;
    SYSTEMTIME now;
    GetLocalTime(&now);
    std::wstring line = FormatText(L"%04d-%02d-%02d %02d:%02d:%02d.%03d [%5lu] ", now.wYear, now.wMonth, now.wDay,
                                   now.wHour, now.wMinute, now.wSecond, now.wMilliseconds, GetCurrentThreadId()) +
                        text + L"\r\n";
    std::string bytes = VexanorFunText::ToUtf8(line);
    if (m_file == nullptr) {
        HANDLE file = CreateFileW(m_path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        // m_file stays null on failure, so this line is dropped from the file and the next one
        // tries to open it again.
        if (file == INVALID_HANDLE_VALUE) return;
        m_file = file;
    }
    DWORD written = 0;
    WriteFile(m_file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}
