/*
 * Stateless helpers that copy, compare and convert wide texts. The comparisons lower both sides
 * through Lower, and the UTF-8 pair first measures the result, then fills a string of that size.
 */
#include "TextUtil.h"

#include <windows.h>

#include <cwchar>

namespace VexanorFunText {

// With cch 4, "abcdef" becomes "abc" and the terminator. Characters after the terminator keep
// their old content.
void CopyToField(wchar_t* field, size_t cch, const std::wstring& text) {
    if (!field || cch == 0) return;
    size_t length = text.size() < cch - 1 ? text.size() : cch - 1;
    wmemcpy(field, text.data(), length);
    field[length] = L'\0';
}

std::wstring FromField(const wchar_t* field, size_t cch) {
    if (!field) return std::wstring();
    return std::wstring(field, wcsnlen(field, cch));
}

// A text ending in a separator gives an empty name.
std::wstring FileNameOf(const std::wstring& pathOrUrl) {
    size_t slash = pathOrUrl.find_last_of(L"\\/");
    return slash == std::wstring::npos ? pathOrUrl : pathOrUrl.substr(slash + 1);
}

std::wstring Lower(const std::wstring& text) {
    std::wstring lower = text;
    // CharLowerBuffW knows the whole of Unicode, not just the C locale's Latin letters.
    if (!lower.empty()) CharLowerBuffW(&lower[0], static_cast<DWORD>(lower.size()));
    return lower;
}

// Lowering in place never changes the length, so texts of different size are ruled out before any
// copy is made.
bool EqualsNoCase(const std::wstring& a, const std::wstring& b) {
    return a.size() == b.size() && Lower(a) == Lower(b);
}

// Only the haystack is lowered here: a needle with capitals in it would not be found. An empty
// needle is found in every text.
bool ContainsNoCase(const std::wstring& haystack, const std::wstring& lowerNeedle) {
    return Lower(haystack).find(lowerNeedle) != std::wstring::npos;
}

std::string ToUtf8(const std::wstring& text) {
    if (text.empty()) return std::string();
    // The length is passed explicitly, so no terminator is counted and embedded nulls are carried
    // over. A failed measurement gives an empty text.
    int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(bytes > 0 ? bytes : 0, '\0');
    if (bytes > 0) WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], bytes, nullptr, nullptr);
    return out;
}

std::wstring FromUtf8(const std::string& text) {
    if (text.empty()) return std::wstring();
    int chars = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(chars > 0 ? chars : 0, L'\0');
    if (chars > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], chars);
    return out;
}

}  // namespace VexanorFunText
