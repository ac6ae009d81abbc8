// Byte-string helpers on texts in the ANSI code page, and the conversions between wide text
// and that code page used for every text exchanged with the update library.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

class StringList;

// The whole text in the ANSI code page; a character it cannot hold becomes its default
// character. "" for an empty text or a failed conversion.
std::string ToAnsi(const std::wstring& text);
// The text read in the ANSI code page, without a leading byte-order mark.
std::wstring ToWide(const std::string& text);
// ToWide in another code page (a UTF-8 system code page is the one that yields a mark).
std::wstring CodePageToWide(const std::string& text, UINT codePage);

class StringUtil {
public:
    static std::string ToUpper(const std::string& text);
    static std::string ToLower(const std::string& text);
    static BOOL Contains(const std::string& text, const std::string& part, BOOL caseSensitive);
    static BOOL ContainsChar(const std::string& text, char ch, BOOL caseSensitive);
    static void ReplaceAll(std::string& text, const std::string& from, const std::string& to, BOOL caseSensitive);
    // Replaces the first `from` found from `start` when it ends within `length` bytes of it.
    static void ReplaceInRange(std::string& text, size_t start, size_t length, const std::string& from,
                               const std::string& to, BOOL caseSensitive);
    static void RemoveAll(std::string& text, const std::string& part);
    static std::string UrlDecode(const std::string& text);
    static std::string UrlEncode(const std::string& text);
    static std::string Trim(const std::string& text);
    static int ToInt(const std::string& text);
    static int ToIntHex(const std::string& text);
    static BOOL ToBool(const std::string& text);
    // Zero-padded to `width`; a negative value keeps its "-" in front of width - 1 digits.
    static std::string IntToString(int value, int width);
    static std::string ToString(int32_t value);
    static std::string ToString(uint32_t value);
    static std::string ToString(int64_t value);
    static std::string ToString(uint64_t value);
    static std::string ToString(double value);
    // The runs of bytes between separators; no empty entries.
    static void Split(const std::string& text, const std::string& separators, StringList& out);
    static StringList Split(const std::string& text, const std::string& separators);
};
