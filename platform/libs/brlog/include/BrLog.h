// Binary contract of the maker's log library BrLog.dll, shared by the program and the
// stand-in: C convention, variadic, narrow printf-style formats with Microsoft's rules
// ("%s" narrow, "%S" and "%ws" wide, "%I64d" 64-bit).
#pragma once

#if defined(BRLOG_BUILD)
#define BRLOG_API extern "C"
#else
#define BRLOG_API extern "C" __declspec(dllimport)
#endif

// Opens (creating its folders) the log file, a path relative to the current directory.
// level 0 writes every line, 1 only warnings. module stands for calls that pass none.
BRLOG_API int InitLog(const char* file, const char* module, int level);
// One timestamped line each; safe from any thread. Nothing is written before InitLog.
BRLOG_API int Trace(const char* module, const char* format, ...);
BRLOG_API int Warn(const char* module, const char* format, ...);
