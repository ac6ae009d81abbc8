/*
 * Turns the head of an HTTP/1.x request into its method, target, Range and If-Range, and splits a
 * target into decoded path segments. The two steps are separate: parsing keeps the target as
 * received, and the path is decoded only when asked for. A malformed request line or path is
 * refused, while a Range that cannot be read is dropped and the request still stands.
 */
#include "HttpRequest.h"

#include <cctype>
#include <cstdlib>

#include "HttpText.h"

namespace VxDemo {

namespace {

std::string Lower(const std::string& text) { return VxNet::LowerAscii(text); }
std::string Trim(const std::string& text) { return VxNet::TrimWhitespace(text); }

// Eighteen digits always fit into int64_t, so the conversion cannot overflow; signs and blanks are
// refused.
bool Digits(const std::string& text, int64_t& value) {
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    value = std::strtoll(text.c_str(), nullptr, 10);
    return true;
}

// Only a single "bytes=" range is honoured; anything else is ignored, as a server may.
void ParseRange(const std::string& value, HttpRequest& request) {
    std::string text = Lower(Trim(value));
    if (text.compare(0, 6, "bytes=") != 0 || text.find(',') != std::string::npos) return;
    size_t dash = text.find('-', 6);
    if (dash == std::string::npos) return;
    // An end of -1 means "to the end of the file": "bytes=100-" gives 100 and -1, "bytes=100-199"
    // gives 100 and 199. A suffix range such as "bytes=-500" has no start and is ignored.
    int64_t start = 0, end = -1;
    if (!Digits(Trim(text.substr(6, dash - 6)), start)) return;
    std::string last = Trim(text.substr(dash + 1));
    if (!last.empty() && (!Digits(last, end) || end < start)) return;
    request.rangeStart = start;
    request.rangeEnd = last.empty() ? -1 : end;
}

int HexValue(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

// Decodes once only, so "%2541" becomes "%41" and not "A". A "%" without two hex digits after it
// fails the whole text.
bool PercentDecode(const std::string& text, std::string& decoded) {
    decoded.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded += text[i];
            continue;
        }
        if (i + 2 >= text.size()) return false;
        int high = HexValue(text[i + 1]), low = HexValue(text[i + 2]);
        if (high < 0 || low < 0) return false;
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

// Must see the decoded segment: "%2e%2e" is recognised as ".." and "%2F" as a slash only after
// decoding. Refusing a remaining "%" stops names that a second decoding would change.
bool SafeSegment(const std::string& segment) {
    if (segment == "." || segment == "..") return false;
    for (unsigned char ch : segment) {
        if (ch < 0x20 || ch == 0x7F || ch == '\\' || ch == ':' || ch == '%' || ch == '/') return false;
    }
    return true;
}

}  // namespace

// Resets the request first, so nothing survives from an earlier use; after false it may be partly
// filled.
bool HttpRequest::Parse(const std::string& head, HttpRequest& request) {
    request = HttpRequest{};
    size_t lineEnd = head.find("\r\n");
    std::string line = head.substr(0, lineEnd);
    size_t space1 = line.find(' ');
    size_t space2 = space1 == std::string::npos ? std::string::npos : line.find(' ', space1 + 1);
    // Exactly two spaces are accepted, so a target with a raw space is refused.
    if (space2 == std::string::npos || line.find(' ', space2 + 1) != std::string::npos) return false;
    request.method = line.substr(0, space1);
    request.target = line.substr(space1 + 1, space2 - space1 - 1);
    std::string version = line.substr(space2 + 1);
    if (request.method.empty() || request.target.empty() || version.compare(0, 7, "HTTP/1.") != 0 ||
        version.size() != 8)
        return false;
    for (unsigned char ch : request.method) {
        if (!std::isupper(ch)) return false;
    }
    while (lineEnd != std::string::npos && lineEnd + 2 < head.size()) {
        size_t start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        std::string header = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
        // An empty line ends the headers; whatever follows it is not looked at.
        if (header.empty()) break;
        size_t colon = header.find(':');
        if (colon == std::string::npos || colon == 0) return false;
        std::string name = Lower(Trim(header.substr(0, colon)));
        if (name == "range") ParseRange(header.substr(colon + 1), request);
        else if (name == "if-range") request.ifRange = Trim(header.substr(colon + 1));
    }
    return true;
}

// Splits at the slashes before decoding, so an encoded slash cannot create a new segment.
// "/download/a%20b.exe?x=1" gives "download" and "a b.exe", and "/" gives true with no segments.
bool DecodeSafePath(const std::string& target, std::vector<std::string>& segments) {
    segments.clear();
    std::string path = target.substr(0, target.find('?'));
    if (path.empty() || path[0] != '/') return false;
    size_t start = 1;
    // The start may equal the size: after a trailing "/" one more round sees the empty last
    // segment and ends the loop.
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string raw = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        bool last = slash == std::string::npos;
        if (raw.empty()) {
            if (!last) return false;  // "a//b" is no path of ours
            break;                    // a trailing "/" names the folder itself
        }
        std::string segment;
        if (!PercentDecode(raw, segment) || !SafeSegment(segment)) return false;
        segments.push_back(segment);
        if (last) break;
        start = slash + 1;
    }
    return true;
}

}  // namespace VxDemo
