// The library's own log file and its call journal (one line per entry-point call, kept in
// memory for tests; calls that change something are also written to the log file, while the
// queries the pages repeat on every timer tick stay out of it).
#pragma once

#include <deque>
#include <mutex>
#include <string>

class FunLog {
public:
    void SetFile(const std::wstring& path);
    void Line(const std::wstring& text);
    enum class Kind { Query, Change };
    void Journal(const std::wstring& text, Kind kind = Kind::Change);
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
