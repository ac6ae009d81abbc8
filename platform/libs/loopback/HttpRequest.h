// What the loopback server reads from a request head, and the one gate every path passes
// before it can name content: percent-decoding that refuses any way out of the content root.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace VxDemo {

struct HttpRequest {
    std::string method;
    std::string target;   // as sent, e.g. "/download/a.exe"
    int64_t rangeStart = -1;  // "Range: bytes=N-" or "bytes=N-M"; -1 when absent or unusable
    int64_t rangeEnd = -1;    // inclusive; -1 for "to the end"
    std::string ifRange;      // the "If-Range" value as sent, empty when absent

    // False for a head that is not a well-formed HTTP/1.x request.
    static bool Parse(const std::string& head, HttpRequest& request);
};

// The decoded path segments of a request target ("/a/b%20c" -> {"a", "b c"}); false for
// encodings that are malformed, for "." and ".." segments, empty inner segments, and for
// backslashes, colons, control characters or "%" after decoding (double encoding), so that no
// spelling of a parent folder gets through. A query string is cut off first.
bool DecodeSafePath(const std::string& target, std::vector<std::string>& segments);

}  // namespace VxDemo
