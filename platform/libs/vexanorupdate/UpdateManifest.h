// The update server's "manifest.ini": "key=value" lines (version, description, silent,
// package, size, and an optional forced code), UTF-8.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace VxUpdate {

struct UpdateManifest {
    std::string version;
    std::string description;  // UTF-8, "\n" unescaped to line breaks
    bool silent = false;
    int code = 0;             // 0 when the manifest names none
    std::string package;
    int64_t size = 0;

    // Answers 0 or the update library's code for what is wrong with the text.
    int Parse(const std::string& text);
};

// "1.0.2.10" -> {1, 0, 2, 10}; false for anything that is not one to four numbers.
bool ParseVersion(const std::string& text, std::vector<unsigned>& parts);
// Negative, 0 or positive as `a` is older, the same as or newer than `b` ("1.0" == "1.0.0.0").
int CompareVersions(const std::vector<unsigned>& a, const std::vector<unsigned>& b);

}  // namespace VxUpdate
