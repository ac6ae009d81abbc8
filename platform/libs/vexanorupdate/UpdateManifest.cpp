/*
 * Turns the manifest's text into checked fields and compares dotted version numbers. Parse splits
 * the text into lines, takes the known keys from them and checks the result only once every line
 * is read, so the order of the lines does not matter. ParseVersion serves both as that check and
 * as the source of the number lists CompareVersions takes.
 */
#include "UpdateManifest.h"

#include <cstdlib>

#include "VexanorUpdate.h"

namespace VxUpdate {

namespace {

// Stripping "\r" lets Parse split at "\n" alone and still read files with Windows line ends.
std::string Trim(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos) return std::string();
    return text.substr(begin, text.find_last_not_of(" \t\r") - begin + 1);
}

// A backslash before any character but "n" gives that character, so a doubled one gives a single
// backslash. One at the very end stays as it is.
std::string Unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            char next = text[++i];
            out += next == 'n' ? std::string("\r\n") : std::string(1, next);
        } else {
            out += text[i];
        }
    }
    return out;
}

// At most nine digits keep the value at 999999999 or below, which fits a 32-bit int. Signs and
// inner spaces fail.
bool Digits(const std::string& text) {
    return !text.empty() && text.size() <= 9 && text.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

// Empty parts fail, so "1..2" and "1." are refused, as is a fifth part. On false, parts holds what
// was read up to there.
bool ParseVersion(const std::string& text, std::vector<unsigned>& parts) {
    parts.clear();
    size_t start = 0;
    for (;;) {
        size_t dot = text.find('.', start);
        std::string part = text.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (!Digits(part) || parts.size() == 4) return false;
        parts.push_back(static_cast<unsigned>(std::strtoul(part.c_str(), nullptr, 10)));
        if (dot == std::string::npos) return true;
        start = dot + 1;
    }
}

// Parts compare as numbers, so "1.10" is newer than "1.9".
int CompareVersions(const std::vector<unsigned>& a, const std::vector<unsigned>& b) {
    for (size_t i = 0; i < 4; ++i) {
        unsigned left = i < a.size() ? a[i] : 0, right = i < b.size() ? b[i] : 0;
        if (left != right) return left < right ? -1 : 1;
    }
    return 0;
}

int UpdateManifest::Parse(const std::string& text) {
    *this = UpdateManifest{};
    bool any = false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        std::string line = Trim(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? text.size() : end + 1;
        size_t equals = line.find('=');
        if (line.empty() || line[0] == '[' || line[0] == ';' || equals == std::string::npos) continue;
        // Only the first "=" splits the line; a value may contain more of them.
        std::string key = Trim(line.substr(0, equals)), value = Trim(line.substr(equals + 1));
        any = true;
        // Unknown keys are passed over and a repeated key keeps its last value. A size that fails
        // Digits becomes 0 without an error, while such a code becomes -1 and is refused below.
        if (key == "version") version = value;
        else if (key == "description") description = Unescape(value);
        else if (key == "silent") silent = value == "1" || value == "true";
        else if (key == "package") package = value;
        else if (key == "size") size = Digits(value) ? std::strtoll(value.c_str(), nullptr, 10) : 0;
        else if (key == "code") code = Digits(value) ? std::atoi(value.c_str()) : -1;
    }
    std::vector<unsigned> parts;
    if (!any || !ParseVersion(version, parts)) return ZYV_BAD_CONTENT;
    if (code != 0 && code != ZYV_UNSUPPORTED && code != ZYV_FORCED) return ZYV_UNKNOWN_RESPONSE;
    if (package.empty()) return ZYV_NO_PACKAGE;
    // The name is later joined to the update folder, so it must be a plain file name: separators,
    // characters Windows forbids and the two dot names are refused.
    if (package.find_first_of("\\/:*?\"<>|") != std::string::npos || package == "." || package == "..")
        return ZYV_BAD_PACKAGE_URL;
    return 0;
}

}  // namespace VxUpdate
