// The library's own log file and its call journal (one line per entry-point call, kept in
// memory for tests; calls that change something are also written to the log file, while the
// queries the pages repeat on every timer tick stay out of it).
#pragma once

#include <deque>
#include <mutex>
#include <string>

class FunLog {
public:
    FunLog() = default;
    ~FunLog();
    FunLog(const FunLog&) = delete;
    FunLog& operator=(const FunLog&) = delete;

    void SetFile(const std::wstring& path);
    void Line(const std::wstring& text);
    enum class Kind { Query, Change };
    void Journal(const std::wstring& text, Kind kind = Kind::Change);
    std::wstring JournalText();
    void ClearJournal();

private:
    void AppendToFile(const std::wstring& text);
    void CloseFile();

    std::mutex m_lock;
    std::wstring m_path;
    // Kept open between lines: opening the file for every line cost more than the call it
    // records. Shared for deleting, so a log removed from outside is made anew on SetFile.
    void* m_file = nullptr;  // HANDLE; null until the first line
    std::deque<std::wstring> m_journal;
};

// printf-style wide formatting into a std::wstring.
std::wstring FormatText(const wchar_t* format, ...);
