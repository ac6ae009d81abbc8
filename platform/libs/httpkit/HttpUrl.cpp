#include "HttpUrl.h"

#include <ws2tcpip.h>

#include <cctype>
#include <cstdlib>

namespace VxNet {

namespace {

bool StartsWithNoCase(const std::string& text, const char* prefix) {
    for (size_t i = 0; prefix[i]; ++i) {
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

// "/a/b/../c/./d" -> "/a/c/d": a relative Location may climb out of its folder, never out of "/".
std::string RemoveDotSegments(const std::string& path) {
    size_t queryAt = path.find('?');
    std::string query = queryAt == std::string::npos ? std::string() : path.substr(queryAt);
    std::string rest = path.substr(0, queryAt);
    std::string out;
    size_t start = 1;
    while (start <= rest.size()) {
        size_t slash = rest.find('/', start);
        std::string segment = rest.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        bool last = slash == std::string::npos;
        if (segment == "..") {
            size_t cut = out.rfind('/');
            out.erase(cut == std::string::npos ? 0 : cut);
            if (last) out += '/';
        } else if (segment == ".") {
            if (last) out += '/';
        } else {
            out += '/' + segment;
        }
        if (last) break;
        start = slash + 1;
    }
    return (out.empty() ? "/" : out) + query;
}

// The scheme a URL parser finds before the first colon: a letter, then letters, digits, "+",
// "-" or "."; tabs and line breaks are skipped, as browsers drop them anywhere in a URL, so
// that "java\nscript:" is no path. Lower case; empty for a reference without scheme.
std::string SchemeOf(const std::string& reference) {
    std::string scheme;
    for (unsigned char ch : reference) {
        if (ch == '\t' || ch == '\n' || ch == '\r') continue;
        if (ch == ':') return scheme;
        bool letter = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
        bool more = !scheme.empty() && ((ch >= '0' && ch <= '9') || ch == '+' || ch == '-' || ch == '.');
        if (!letter && !more) return std::string();
        scheme += static_cast<char>(std::tolower(ch));
    }
    return std::string();
}

// A request line carries no space, no control character and no byte outside ASCII.
std::string EncodeOddBytes(const std::string& text) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char ch : text) {
        if (ch > ' ' && ch < 0x7F) {
            out += static_cast<char>(ch);
        } else {
            out += '%';
            out += digits[ch >> 4];
            out += digits[ch & 15];
        }
    }
    return out;
}

// Spaces and control characters around a reference are no part of it.
std::string TrimControls(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ') ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
    return text.substr(begin, end - begin);
}

}  // namespace

bool HttpUrl::Parse(const std::string& text, HttpUrl& url) {
    const char* scheme = "http://";
    if (!StartsWithNoCase(text, scheme)) return false;
    std::string rest = text.substr(7);
    size_t slash = rest.find('/');
    std::string authority = rest.substr(0, slash);
    url.path = slash == std::string::npos ? "/" : rest.substr(slash);
    size_t colon = authority.find(':');
    url.host = authority.substr(0, colon);
    url.port = 80;
    if (colon != std::string::npos) {
        std::string digits = authority.substr(colon + 1);
        if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        unsigned long port = std::strtoul(digits.c_str(), nullptr, 10);
        if (port == 0 || port > 65535) return false;
        url.port = static_cast<uint16_t>(port);
    }
    if (url.host.empty()) return false;
    // Request lines carry no spaces or control characters.
    for (unsigned char ch : url.path) {
        if (ch <= ' ' || ch == 0x7F) return false;
    }
    return true;
}

bool HttpUrl::Parse(const std::wstring& text, HttpUrl& url) {
    std::string narrow;
    for (wchar_t ch : text) {
        if (ch > 0x7E) return false;  // URLs reach the stand-ins already encoded
        narrow += static_cast<char>(ch);
    }
    return Parse(narrow, url);
}

bool HttpUrl::ResolveLoopback(sockaddr_in& address) const {
    address = sockaddr_in{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    if (_stricmp(host.c_str(), "localhost") == 0) {
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return true;
    }
    if (::inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) return false;
    return (ntohl(address.sin_addr.s_addr) >> 24) == 127;
}

std::string HttpUrl::Resolve(const std::string& reference) const {
    if (StartsWithNoCase(reference, "http://") || StartsWithNoCase(reference, "https://")) return reference;
    if (reference.compare(0, 2, "//") == 0) return "http:" + reference;  // scheme-relative: ours is always http
    HttpUrl target = *this;
    if (!reference.empty() && reference[0] == '/') {
        target.path = reference;
    } else {
        target.path = path.substr(0, path.rfind('/') + 1) + reference;
    }
    target.path = RemoveDotSegments(target.path);
    return target.ToString();
}

std::string HttpUrl::ResolveLocation(const std::string& location) const {
    std::string text = TrimControls(location);
    text = text.substr(0, text.find('#'));  // the fragment is the client's own, never sent
    std::string scheme = SchemeOf(text);
    if (!scheme.empty() && (scheme != "http" || !StartsWithNoCase(text, "http://"))) return std::string();
    if (text.empty()) return EncodeOddBytes(ToString());  // a fragment alone names this very URL
    return EncodeOddBytes(Resolve(text));
}

std::string HttpUrl::ToString() const {
    return "http://" + host + (port == 80 ? std::string() : ":" + std::to_string(port)) + path;
}

}  // namespace VxNet
