/*
 * Formats printf-style text without handing the caller's format to the C runtime. Format walks the
 * text, parses each "%" item into a Spec and passes it to Convert, which reads the matching
 * argument and returns the finished piece. Numbers are printed by snprintf from a format rebuilt
 * here, while texts, characters and pointers are padded by AppendPadded. One argument list goes by
 * reference through all the helpers, so each must read exactly the type its item names or every
 * later item is read wrongly.
 */
#include "LogFormat.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cwchar>

namespace BrLogFormat {
namespace {

// The size prefix of an item. Long and Wide both make a text wide, but for integers they fall to
// the default case and read 32 bits.
enum class Length { None, Char, Short, Long, LongLong, Wide, Size64, Size32, Pointer, IntMax, SizeT, PtrDiff, LongDouble };

// One parsed item. A width or precision of -1 means not given, which differs from 0: "%.0s" prints
// nothing, "%s" the whole text. "%-8.3s" becomes flags "-", width 8 and precision 3, so "abcdef"
// prints as "abc" and five spaces.
struct Spec {
    std::string flags;
    int width = -1;
    int precision = -1;
    Length length = Length::None;
    char conversion = 0;
};

// Converts in two calls, the first only measuring. The count is passed explicitly, so no
// terminator is needed or added; zero returns early because the Windows call rejects an empty
// length. A failed measurement gives an empty text.
std::string WideToAnsi(const wchar_t* text, size_t count) {
    if (count == 0) return std::string();
    int bytes = WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(count), nullptr, 0, nullptr, nullptr);
    std::string out(bytes > 0 ? bytes : 0, '\0');
    if (bytes > 0) WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(count), &out[0], bytes, nullptr, nullptr);
    return out;
}

// Longer prefixes are tested before their own beginnings: with "h" ahead of "hh", or "I" ahead of
// "I64", the remaining characters would be taken for the conversion. Without a prefix the position
// and the length stay as they were.
const char* ParseLength(const char* p, Length& length) {
    if (p[0] == 'h' && p[1] == 'h') { length = Length::Char; return p + 2; }
    if (p[0] == 'h') { length = Length::Short; return p + 1; }
    if (p[0] == 'l' && p[1] == 'l') { length = Length::LongLong; return p + 2; }
    if (p[0] == 'l') { length = Length::Long; return p + 1; }
    if (p[0] == 'w') { length = Length::Wide; return p + 1; }
    if (p[0] == 'I' && p[1] == '6' && p[2] == '4') { length = Length::Size64; return p + 3; }
    if (p[0] == 'I' && p[1] == '3' && p[2] == '2') { length = Length::Size32; return p + 3; }
    if (p[0] == 'I') { length = Length::Pointer; return p + 1; }
    if (p[0] == 'j') { length = Length::IntMax; return p + 1; }
    if (p[0] == 'z') { length = Length::SizeT; return p + 1; }
    if (p[0] == 't') { length = Length::PtrDiff; return p + 1; }
    if (p[0] == 'L') { length = Length::LongDouble; return p + 1; }
    return p;
}

// Pads a finished conversion to the width, on the left unless the "-" flag is given.
void AppendPadded(std::string& out, const std::string& text, const Spec& spec) {
    // The width is a minimum: a longer text is appended whole, never cut.
    size_t width = spec.width > 0 ? static_cast<size_t>(spec.width) : 0;
    bool left = spec.flags.find('-') != std::string::npos;
    if (!left && text.size() < width) out.append(width - text.size(), ' ');
    out += text;
    if (left && text.size() < width) out.append(width - text.size(), ' ');
}

// Rebuilds an item for snprintf with any "*" already replaced by its number. Flags "0", width 8,
// length "ll" and conversion 'x' give "%08llx". A negative precision is left out, which in C means
// the same as none.
std::string NumberSpec(const Spec& spec, const char* length, char conversion) {
    std::string format = "%" + spec.flags;
    if (spec.width >= 0) format += std::to_string(spec.width);
    if (spec.precision >= 0) format += "." + std::to_string(spec.precision);
    return format + length + conversion;
}

// snprintf returns the length it wanted, not what fitted, so the result is limited to the 511
// characters the buffer holds beside its terminator. "%600d" therefore gives 511 characters.
template <typename Value>
std::string Printed(const std::string& format, Value value) {
    char buffer[512];
    int written = snprintf(buffer, sizeof(buffer), format.c_str(), value);
    return written < 0 ? std::string() : std::string(buffer, written < static_cast<int>(sizeof(buffer)) ? written : sizeof(buffer) - 1);
}

// Types smaller than int arrive promoted to int, so they are read as int and then narrowed: "%hhd"
// with 300 prints 44.
long long SignedArgument(Length length, va_list& args) {
    switch (length) {
    case Length::Char: return static_cast<signed char>(va_arg(args, int));
    case Length::Short: return static_cast<short>(va_arg(args, int));
    case Length::LongLong: case Length::Size64: case Length::IntMax: return va_arg(args, long long);
    case Length::Pointer: case Length::SizeT: case Length::PtrDiff: return va_arg(args, intptr_t);
    default: return va_arg(args, int);  // long is 32 bits on Windows
    }
}

// Narrowing also drops the sign extension of a promoted negative value: "%hx" with a short of -1
// prints "ffff", not "ffffffff".
unsigned long long UnsignedArgument(Length length, va_list& args) {
    switch (length) {
    case Length::Char: return static_cast<unsigned char>(va_arg(args, unsigned int));
    case Length::Short: return static_cast<unsigned short>(va_arg(args, unsigned int));
    case Length::LongLong: case Length::Size64: case Length::IntMax: return va_arg(args, unsigned long long);
    case Length::Pointer: case Length::SizeT: case Length::PtrDiff: return va_arg(args, uintptr_t);
    default: return va_arg(args, unsigned int);
    }
}

// Microsoft's narrow printf reads a wide text for "%S" unless "h" makes it narrow, and for
// "%s" only when "l" or "w" makes it wide.
bool IsWideText(const Spec& spec) {
    bool upper = spec.conversion == 'S' || spec.conversion == 'C';
    if (spec.length == Length::Short) return false;
    if (spec.length == Length::Long || spec.length == Length::Wide) return true;
    return upper;
}

std::string TextArgument(const Spec& spec, va_list& args) {
    if (IsWideText(spec)) {
        const wchar_t* text = va_arg(args, const wchar_t*);
        if (!text) text = L"(null)";
        // With a precision the search stops there, so a text without a terminator can be printed
        // if it is at least that long. The count is in wide characters, before conversion, and the
        // ANSI result may have more bytes.
        size_t count = spec.precision >= 0 ? wcsnlen(text, spec.precision) : wcslen(text);
        return WideToAnsi(text, count);
    }
    const char* text = va_arg(args, const char*);
    if (!text) text = "(null)";
    size_t count = spec.precision >= 0 ? strnlen(text, spec.precision) : strlen(text);
    return std::string(text, count);
}

std::string CharArgument(const Spec& spec, va_list& args) {
    if (IsWideText(spec)) {
        wchar_t ch = static_cast<wchar_t>(va_arg(args, int));
        return WideToAnsi(&ch, 1);
    }
    return std::string(1, static_cast<char>(va_arg(args, int)));
}

// Integers are widened to 64 bits by the argument readers and always printed with "ll", so the
// caller's own prefix decides only how the argument is read.
std::string Convert(const Spec& spec, va_list& args) {
    switch (spec.conversion) {
    case 'd': case 'i':
        return Printed(NumberSpec(spec, "ll", 'd'), SignedArgument(spec.length, args));
    case 'u': case 'o': case 'x': case 'X':
        return Printed(NumberSpec(spec, "ll", spec.conversion), UnsignedArgument(spec.length, args));
    case 'e': case 'E': case 'f': case 'F': case 'g': case 'G': case 'a': case 'A':
        // The caller's compiler decides what "L" pushes; this tool chain pushes a long double.
        if (spec.length == Length::LongDouble)
            return Printed(NumberSpec(spec, "L", spec.conversion), va_arg(args, long double));
        return Printed(NumberSpec(spec, "", spec.conversion), va_arg(args, double));
    case 'p': {
        // The digits get a Spec of their own, so the caller's flags and precision cannot alter
        // them; the caller's width only adds spaces around. In a 64-bit build 0x1F gives
        // "000000000000001F".
        Spec hex;
        hex.width = static_cast<int>(2 * sizeof(void*));
        hex.flags = "0";
        std::string text = Printed(NumberSpec(hex, "ll", 'X'),
                                   static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(va_arg(args, void*))));
        std::string out;
        AppendPadded(out, text, spec);
        return out;
    }
    case 's': case 'S': {
        std::string out;
        AppendPadded(out, TextArgument(spec, args), spec);
        return out;
    }
    case 'c': case 'C': {
        std::string out;
        AppendPadded(out, CharArgument(spec, args), spec);
        return out;
    }
    // The pointer is still taken from the list, so that the items after it find their own
    // arguments.
    case 'n':
        va_arg(args, void*);  // never written through: a log format must not change memory
        return std::string();
    default:
        return std::string();
    }
}

bool IsConversion(char ch) {
    return ch && std::string("diuoxXeEfFgGaApsScCn").find(ch) != std::string::npos;
}

}  // namespace

std::string Format(const char* format, va_list original) {
    std::string out;
    if (!format) return out;
    va_list args;
    // Reading from a copy leaves the caller's list where it was, so the caller still ends its own.
    va_copy(args, original);
    for (const char* p = format; *p;) {
        if (*p != '%') {
            out += *p++;
            continue;
        }
        // Kept so that an unknown item can be copied out from its percent sign on.
        const char* start = p++;
        if (*p == '%') {
            out += '%';
            ++p;
            continue;
        }
        Spec spec;
        while (*p && std::string("-+ #0").find(*p) != std::string::npos) spec.flags += *p++;
        if (*p == '*') {
            spec.width = va_arg(args, int);
            // As in C, a negative "*" width means left alignment: "%*d" with -6 and 42 gives "42"
            // and four spaces.
            if (spec.width < 0) {
                spec.flags += '-';
                spec.width = -spec.width;
            }
            ++p;
        } else {
            while (*p >= '0' && *p <= '9') spec.width = (spec.width < 0 ? 0 : spec.width * 10) + (*p++ - '0');
        }
        if (*p == '.') {
            ++p;
            // A lone "." counts as precision 0. A negative value from "*" acts as if none were
            // given, since every user of the precision tests for >= 0.
            spec.precision = 0;
            if (*p == '*') {
                spec.precision = va_arg(args, int);
                ++p;
            } else {
                while (*p >= '0' && *p <= '9') spec.precision = spec.precision * 10 + (*p++ - '0');
            }
        }
        p = ParseLength(p, spec.length);
        // A format that ends inside an item also lands here: "abc%5" prints as written, and the
        // loop then stops at the terminator.
        if (!IsConversion(*p)) {
            // Not a conversion this printf knows: shown as written, consuming nothing.
            out.append(start, p);
            continue;
        }
        spec.conversion = *p++;
        out += Convert(spec, args);
    }
    va_end(args);
    return out;
}

std::string FormatV(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string out = Format(format, args);
    va_end(args);
    return out;
}

}  // namespace BrLogFormat
