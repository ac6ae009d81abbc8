// printf-style formatting with Microsoft's rules for narrow formats, independent of the C
// runtime's locale and of which printf the tool chain picks: wide texts ("%S", "%ws", "%ls",
// "%C", "%wc", "%lc") are converted to the ANSI code page, "%hs" and "%hS" are narrow,
// "%I64", "%I32" and "%I" size integers, "%p" is zero-padded upper-case hex, a null text
// prints "(null)" and "%n" writes nothing.
#pragma once

#include <cstdarg>
#include <string>

namespace BrLogFormat {

std::string Format(const char* format, va_list args);
std::string FormatV(const char* format, ...);

}  // namespace BrLogFormat
