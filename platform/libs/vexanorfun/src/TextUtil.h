// Small text helpers of the function library: fixed-field copies, file names and case-blind
// comparison of wide texts.
#pragma once

#include <cstddef>
#include <string>

namespace VexanorFunText {

// Copies text into a fixed field of cch characters, cut so the terminator stays inside.
void CopyToField(wchar_t* field, size_t cch, const std::wstring& text);

// A text from a caller's fixed field, read at most cch characters even without terminator.
std::wstring FromField(const wchar_t* field, size_t cch);

// The part after the last "\" or "/"; the whole text when there is none.
std::wstring FileNameOf(const std::wstring& pathOrUrl);

std::wstring Lower(const std::wstring& text);
bool EqualsNoCase(const std::wstring& a, const std::wstring& b);
bool ContainsNoCase(const std::wstring& haystack, const std::wstring& lowerNeedle);

std::string ToUtf8(const std::wstring& text);
std::wstring FromUtf8(const std::string& text);

}  // namespace VexanorFunText
