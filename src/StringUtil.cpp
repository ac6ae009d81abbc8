/*
 * Converts text between UTF-16 and Windows code pages, and searches, replaces, escapes, formats
 * and splits byte strings. Nothing that changes is kept between calls. The conversions ask Windows
 * for the size first and fill a buffer second. Case-blind searching lower-cases copies byte by
 * byte, which keeps the length, so a place found in the copy is the same place in the text. A
 * failed conversion or parse gives an empty string or 0, which a caller cannot tell from a real
 * empty or zero result.
 */
#include "StringUtil.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <new>
#include <set>
#include <sstream>

#include "StringList.h"

std::string ToAnsi(const std::wstring& text)
{
    if (text.empty()) return std::string();
    // Length -1 makes the count include the terminating zero: "abc" in a single-byte code page
    // gives 4, and index 3 is the terminator. It also ends the conversion at the first zero inside
    // the text.
    const int size = ::WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return std::string();
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[static_cast<size_t>(size)]);
    if (!buffer) return std::string();
    ::WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, buffer.get(), size, nullptr, nullptr);
    buffer[static_cast<size_t>(size) - 1] = '\0';
    return std::string(buffer.get());
}

std::wstring ToWide(const std::string& text) { return CodePageToWide(text, CP_ACP); }

std::wstring CodePageToWide(const std::string& text, UINT codePage)
{
    if (text.empty()) return std::wstring();
    const int length = static_cast<int>(text.size());
    // The explicit length converts zeros inside the text too and adds no terminator, so the buffer
    // takes one more unit than count.
    const int count = ::MultiByteToWideChar(codePage, 0, text.data(), length, nullptr, 0);
    if (count <= 0) return std::wstring();
    std::unique_ptr<wchar_t[]> buffer(new (std::nothrow) wchar_t[static_cast<size_t>(count) + 1]);
    if (!buffer) return std::wstring();
    ::MultiByteToWideChar(codePage, 0, text.data(), length, buffer.get(), count);
    buffer[static_cast<size_t>(count)] = L'\0';
    std::wstring wide(buffer.get(), static_cast<size_t>(count));
    if (!wide.empty() && wide[0] == 0xFEFF) wide.erase(0, 1);
    return wide;
}

std::string StringUtil::ToUpper(const std::string& text)
{
    std::string out(text);
    // The detour through unsigned char matters: toupper is undefined for a negative char, which
    // bytes from 0x80 up are where char is signed.
    for (char& ch : out) ch = static_cast<char>(toupper(static_cast<unsigned char>(ch)));
    return out;
}

std::string StringUtil::ToLower(const std::string& text)
{
    std::string out(text);
    for (char& ch : out) ch = static_cast<char>(tolower(static_cast<unsigned char>(ch)));
    return out;
}

BOOL StringUtil::Contains(const std::string& text, const std::string& part, BOOL caseSensitive)
{
    // An empty part is found at position 0, so the answer is TRUE.
    if (caseSensitive) return text.find(part) != std::string::npos;
    return ToLower(text).find(ToLower(part)) != std::string::npos;
}

BOOL StringUtil::ContainsChar(const std::string& text, char ch, BOOL caseSensitive)
{
    return Contains(text, std::string(1, ch), caseSensitive);
}

void StringUtil::ReplaceAll(std::string& text, const std::string& from, const std::string& to, BOOL caseSensitive)
{
    // An empty needle matches at every position, so the loop would not end.
    if (from.empty()) return;
    // The search runs on lower-cased twins kept in step with the text, so places match.
    std::string searched = caseSensitive ? text : ToLower(text);
    const std::string needle = caseSensitive ? from : ToLower(from);
    const std::string searchedTo = caseSensitive ? to : ToLower(to);
    size_t pos = searched.find(needle);
    while (pos != std::string::npos) {
        text.replace(pos, from.size(), to);
        searched.replace(pos, needle.size(), searchedTo);
        // Resuming behind the inserted text keeps it from being matched again: replacing "a" by
        // "aa" in "a" ends after one round with "aa".
        pos = searched.find(needle, pos + to.size());
    }
}

void StringUtil::ReplaceInRange(std::string& text, size_t start, size_t length, const std::string& from,
                                const std::string& to, BOOL caseSensitive)
{
    if (from.empty() || start > text.size()) return;
    const size_t pos = caseSensitive ? text.find(from, start) : ToLower(text).find(ToLower(from), start);
    // A match may end exactly at start + length: "b" in "abc" with start 1 and length 1 is
    // replaced, with length 0 it is not.
    if (pos == std::string::npos || pos + from.size() > start + length) return;
    text.replace(pos, from.size(), to);
}

// One pass without a second look at joined pieces: "ab" taken from "aabb" leaves "ab".
void StringUtil::RemoveAll(std::string& text, const std::string& part) { ReplaceAll(text, part, "", TRUE); }

namespace {

int HexDigit(char ch)
{
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return 0;
}

const std::set<unsigned char>& UrlReserved()
{
    static const std::set<unsigned char> reserved = {'+', '<', '>', '#', '@', '"', '&', '%', '$', ':',
                                                     ',', ';', '?', '=', '{', '}', '|', '^', '~', '[',
                                                     ']', '\'', '`', '\\', ' ', '\n', '\t', '\r'};
    return reserved;
}

template <typename T>
std::string StreamText(T value)
{
    std::ostringstream stream;
    stream << value;
    return stream.str();
}

}  // namespace

std::string StringUtil::UrlDecode(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // "%41" gives 4 * 16 + 1 = 65, "A". A "%" with fewer than two bytes behind it is copied as
        // it is.
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string StringUtil::UrlEncode(const std::string& text)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : text) {
        const unsigned char byte = static_cast<unsigned char>(ch);
        // The percent sign is in the reserved set, so UrlDecode restores it; a space becomes "%20"
        // and byte 0xE4 becomes "%E4".
        if (byte < 0x80 && UrlReserved().count(byte) == 0) {
            out += ch;
        } else {
            out += '%';
            out += kDigits[byte >> 4];
            out += kDigits[byte & 0x0F];
        }
    }
    return out;
}

std::string StringUtil::Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

int StringUtil::ToInt(const std::string& text)
{
    std::istringstream stream(text);
    int value = 0;
    // Parsing stops at the first unfit character, so "12ab" gives 12; no digits or a value outside
    // int gives 0.
    return (stream >> value) ? value : 0;
}

int StringUtil::ToIntHex(const std::string& text)
{
    std::istringstream stream(text);
    int value = 0;
    return (stream >> std::hex >> value) ? value : 0;
}

BOOL StringUtil::ToBool(const std::string& text)
{
    const std::string lower = ToLower(text);
    return lower == "true" || lower == "yes" || lower == "1";
}

std::string StringUtil::IntToString(int value, int width)
{
    // The magnitude as unsigned, so the most negative int has one.
    const unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    std::string digits = StreamText(magnitude);
    // For -5 and width 4 the digits fill 3 places, giving "-005"; a number longer than the width
    // is kept whole.
    const int digitWidth = value < 0 ? width - 1 : width;
    if (static_cast<int>(digits.size()) < digitWidth) digits.insert(0, static_cast<size_t>(digitWidth) - digits.size(), '0');
    return value < 0 ? "-" + digits : digits;
}

std::string StringUtil::ToString(int32_t value) { return StreamText(value); }
std::string StringUtil::ToString(uint32_t value) { return StreamText(value); }
std::string StringUtil::ToString(int64_t value) { return StreamText(value); }
std::string StringUtil::ToString(uint64_t value) { return StreamText(value); }
std::string StringUtil::ToString(double value) { return StreamText(value); }

void StringUtil::Split(const std::string& text, const std::string& separators, StringList& out)
{
    out.Clear();
    size_t start = text.find_first_not_of(separators);
    while (start != std::string::npos) {
        const size_t end = text.find_first_of(separators, start);
        out.Add(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        // A whole run of separators is skipped, so ",a,,b," split at "," gives "a" and "b"; a last
        // piece without a separator behind it ends the loop.
        start = end == std::string::npos ? end : text.find_first_not_of(separators, end);
    }
}

StringList StringUtil::Split(const std::string& text, const std::string& separators)
{
    StringList list;
    Split(text, separators, list);
    return list;
}
