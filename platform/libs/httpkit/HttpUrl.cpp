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

// A URI reference's five parts, split as RFC 3986 (appendix B) splits them; each part may be
// absent, which is not the same as empty.
struct UriParts {
    std::string scheme, authority, path, query, fragment;
    bool hasScheme = false, hasAuthority = false, hasQuery = false, hasFragment = false;
};

UriParts Split(const std::string& text) {
    UriParts parts;
    size_t at = 0;
    size_t colon = text.find_first_of(":/?#");
    if (colon != std::string::npos && colon > 0 && text[colon] == ':') {
        parts.scheme = text.substr(0, colon);
        parts.hasScheme = true;
        at = colon + 1;
    }
    if (text.compare(at, 2, "//") == 0) {
        size_t end = text.find_first_of("/?#", at + 2);
        parts.authority = text.substr(at + 2, end == std::string::npos ? std::string::npos : end - at - 2);
        parts.hasAuthority = true;
        at = end == std::string::npos ? text.size() : end;
    }
    size_t end = text.find_first_of("?#", at);
    parts.path = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? text.size() : end;
    if (at < text.size() && text[at] == '?') {
        end = text.find('#', at);
        parts.query = text.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
        parts.hasQuery = true;
        at = end == std::string::npos ? text.size() : end;
    }
    if (at < text.size()) {
        parts.fragment = text.substr(at + 1);
        parts.hasFragment = true;
    }
    return parts;
}

// RFC 3986 section 5.3.
std::string Recompose(const UriParts& parts) {
    std::string text;
    if (parts.hasScheme) text += parts.scheme + ":";
    if (parts.hasAuthority) text += "//" + parts.authority;
    text += parts.path;
    if (parts.hasQuery) text += "?" + parts.query;
    if (parts.hasFragment) text += "#" + parts.fragment;
    return text;
}

// The last segment of `output` and the "/" before it go (section 5.2.4, step C).
void DropLastSegment(std::string& output) {
    size_t slash = output.rfind('/');
    output.erase(slash == std::string::npos ? 0 : slash);
}

// RFC 3986 section 5.2.4, step by step: "." and ".." segments of a path taken out.
std::string RemoveDotSegments(std::string input) {
    std::string output;
    while (!input.empty()) {
        if (input.compare(0, 3, "../") == 0) {
            input.erase(0, 3);
        } else if (input.compare(0, 2, "./") == 0) {
            input.erase(0, 2);
        } else if (input.compare(0, 3, "/./") == 0) {
            input.erase(0, 2);
        } else if (input == "/.") {
            input = "/";
        } else if (input.compare(0, 4, "/../") == 0) {
            input.erase(0, 3);
            DropLastSegment(output);
        } else if (input == "/..") {
            input = "/";
            DropLastSegment(output);
        } else if (input == "." || input == "..") {
            input.clear();
        } else {
            size_t next = input.find('/', input[0] == '/' ? 1 : 0);
            output += input.substr(0, next);
            input.erase(0, next == std::string::npos ? input.size() : next);
        }
    }
    return output;
}

// RFC 3986 section 5.2.3.
std::string Merge(const UriParts& base, const std::string& path) {
    if (base.hasAuthority && base.path.empty()) return "/" + path;
    size_t slash = base.path.rfind('/');
    return slash == std::string::npos ? path : base.path.substr(0, slash + 1) + path;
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
    // The fragment is the client's own: it is never sent.
    std::string rest = text.substr(0, text.find('#')).substr(7);
    size_t slash = rest.find_first_of("/?");
    std::string authority = rest.substr(0, slash);
    url.path = slash == std::string::npos ? "/" : rest.substr(slash);
    if (url.path[0] == '?') url.path.insert(0, "/");  // an empty path is asked for as "/"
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

std::string HttpUrl::ResolveReference(const std::string& baseText, const std::string& reference) {
    const UriParts base = Split(baseText), relative = Split(reference);
    UriParts target;
    if (relative.hasScheme) {
        target = relative;
        target.path = RemoveDotSegments(relative.path);
    } else {
        if (relative.hasAuthority) {
            target = relative;
            target.path = RemoveDotSegments(relative.path);
        } else {
            if (relative.path.empty()) {
                target.path = base.path;
                target.query = relative.hasQuery ? relative.query : base.query;
                target.hasQuery = relative.hasQuery || base.hasQuery;
            } else {
                target.path = RemoveDotSegments(relative.path[0] == '/' ? relative.path : Merge(base, relative.path));
                target.query = relative.query;
                target.hasQuery = relative.hasQuery;
            }
            target.authority = base.authority;
            target.hasAuthority = base.hasAuthority;
        }
        target.scheme = base.scheme;
        target.hasScheme = base.hasScheme;
    }
    target.fragment = relative.fragment;
    target.hasFragment = relative.hasFragment;
    return Recompose(target);
}

std::string HttpUrl::Resolve(const std::string& reference) const { return ResolveReference(ToString(), reference); }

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
