// The small text rules both sides of the kit's HTTP share: field names compare without case,
// and the optional whitespace around a field value (spaces and tabs) is no part of it.
#pragma once
#include <cctype>
#include <string>

namespace VxNet {

inline std::string LowerAscii(std::string text) {
    for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return text;
}

inline std::string TrimWhitespace(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) return std::string();
    return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

}  // namespace VxNet
