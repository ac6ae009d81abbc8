// The entry points of BrLog.dll. No C++ exception leaves them: the callers are C code.
#include "BrLog.h"

#include "LogFile.h"
#include "LogFormat.h"

#include <cstdarg>

namespace {

int WriteLine(LogFile::Level level, const char* module, const char* format, va_list args) {
    try {
        // Callers trace in loops whether a log is open or not: nothing is formatted for no file.
        LogFile& file = LogFile::Instance();
        if (!file.Accepts(level)) return 0;
        return file.Write(level, module, BrLogFormat::Format(format, args)) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

}  // namespace

int InitLog(const char* file, const char* module, int level) {
    try {
        return LogFile::Instance().Open(file, module, level) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

int Trace(const char* module, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int result = WriteLine(LogFile::kTrace, module, format, args);
    va_end(args);
    return result;
}

int Warn(const char* module, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int result = WriteLine(LogFile::kWarn, module, format, args);
    va_end(args);
    return result;
}
