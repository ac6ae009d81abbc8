/*
 * Keeps one process-wide log file and appends timestamped lines to it. Open resolves the path,
 * makes its missing folders and keeps the handle, the default module and the lowest level; Write
 * and Accepts then work from these. All three take the same lock around that state, so a reopen
 * cannot close the handle in the middle of a write. Before a successful Open, Write returns false
 * and writes nothing.
 */
#include "LogFile.h"

#include "LogFormat.h"

LogFile& LogFile::Instance() {
    // Never destroyed: a thread may still log while the process is ending.
    static LogFile* instance = new LogFile();
    return *instance;
}

bool LogFile::CreateFolders(const std::string& fullPath) {
    // The last part is the file's own name and is never made as a folder. For "C:\logs\a\x.log"
    // the loop starts at 3 and tries "C:\logs", then "C:\logs\a".
    size_t slash = fullPath.find_last_of("\\/");
    if (slash == std::string::npos) return true;
    std::string folder = fullPath.substr(0, slash);
    // Skip the drive or the server and share part, which always exist.
    size_t position = folder.size() > 2 && folder[1] == ':' ? 3 : 0;
    if (folder.compare(0, 2, "\\\\") == 0) {
        position = folder.find_first_of("\\/", 2);
        position = position == std::string::npos ? folder.size() : folder.find_first_of("\\/", position + 1);
    }
    while (position != std::string::npos && position <= folder.size()) {
        size_t next = folder.find_first_of("\\/", position);
        std::string part = folder.substr(0, next);
        // ERROR_ALREADY_EXISTS counts as success because another process may make the folder
        // between the test and the call.
        if (!part.empty() && GetFileAttributesA(part.c_str()) == INVALID_FILE_ATTRIBUTES &&
            !CreateDirectoryA(part.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
            return false;
        if (next == std::string::npos) break;
        position = next + 1;
    }
    return true;
}

bool LogFile::Open(const char* path, const char* module, int level) {
    if (!path || !*path) return false;
    // Relative to the current directory at this call, as the program expects.
    char full[MAX_PATH];
    DWORD length = GetFullPathNameA(path, MAX_PATH, full, nullptr);
    // A result of MAX_PATH or more is the size needed, and the buffer then holds no usable path.
    // Returning here leaves an earlier log file open, while a failure further down leaves none.
    if (length == 0 || length >= MAX_PATH) return false;
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_file != INVALID_HANDLE_VALUE) {
        CloseHandle(m_file);
        m_file = INVALID_HANDLE_VALUE;
    }
    m_module = module ? module : "";
    m_level = level;
    if (!CreateFolders(full)) return false;
    // Append access alone puts each write at the file's end, and OPEN_ALWAYS keeps what an
    // existing log holds.
    m_file = CreateFileA(full, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    return m_file != INVALID_HANDLE_VALUE;
}

bool LogFile::Accepts(Level level) {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_file != INVALID_HANDLE_VALUE && level >= m_level;
}

bool LogFile::Write(Level level, const char* module, const std::string& message) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    std::string text = message;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    std::lock_guard<std::mutex> guard(m_lock);
    // Checked again even after Accepts, since the lock was released in between and Open may have
    // run.
    if (m_file == INVALID_HANDLE_VALUE || level < m_level) return false;
    std::string line = BrLogFormat::FormatV("%04u-%02u-%02u %02u:%02u:%02u.%03u [%s] [%s] [%lu] ", now.wYear,
                                            now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond,
                                            now.wMilliseconds, level == kWarn ? "WARN" : "TRACE",
                                            module && *module ? module : m_module.c_str(), GetCurrentThreadId());
    // The message is appended, not used as a format, so a percent sign in it stays as it is.
    line += text;
    line += "\r\n";
    DWORD written = 0;
    return WriteFile(m_file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr) && written == line.size();
}
