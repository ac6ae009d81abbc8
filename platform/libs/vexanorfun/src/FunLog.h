// The library's own log file and its call journal (one line per entry-point call, kept in
// memory for tests and also written to the log file).
#pragma once

#include <deque>
#include <mutex>
#include <string>

class FunLog {
public:
    void SetFile(const std::wstring& path);
    void Line(const std::wstring& text);
    void Journal(const std::wstring& text);
    std::wstring JournalText();
    void ClearJournal();

private:
    void AppendToFile(const std::wstring& text);

    std::mutex m_lock;
    std::wstring m_path;
    std::deque<std::wstring> m_journal;
};

// printf-style wide formatting into a std::wstring.
std::wstring FormatText(const wchar_t* format, ...);
