// The one log file of BrLog.dll: opened by InitLog, written one whole line at a time under a
// lock so lines of different threads never mix.
#pragma once

#include <windows.h>

#include <mutex>
#include <string>

class LogFile {
public:
    enum Level { kTrace = 0, kWarn = 1 };

    static LogFile& Instance();

    bool Open(const char* path, const char* module, int level);
    bool Write(Level level, const char* module, const std::string& message);
    // Whether a line of the level would be written now (a file is open and the level passes).
    bool Accepts(Level level);

private:
    LogFile() = default;
    static bool CreateFolders(const std::string& fullPath);

    std::mutex m_lock;
    HANDLE m_file = INVALID_HANDLE_VALUE;  // owned
    std::string m_module;
    int m_level = kTrace;
};
