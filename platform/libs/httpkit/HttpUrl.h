// "http://host[:port]/path?query" as the stand-ins understand it (a fragment is never part of it). They only ever talk to the
// loopback server, so a host that is not this machine is refused rather than contacted.
#pragma once
#include <winsock2.h>

#include <cstdint>
#include <string>

namespace VxNet {

struct HttpUrl {
    std::string host;
    uint16_t port = 80;
    std::string path = "/";  // with its leading "/" and the query, as sent in the request line

    // False for anything but a plain http URL with a host.
    static bool Parse(const std::string& text, HttpUrl& url);
    static bool Parse(const std::wstring& text, HttpUrl& url);

    // The loopback address of the host; false for any other host.
    bool ResolveLoopback(sockaddr_in& address) const;

    // The URI `reference` names when read against `base`, exactly as RFC 3986 section 5.2
    // resolves it (strict: a reference with a scheme is taken as it is), fragment included.
    // Poco's URI is not used: it decodes the path and encodes it again ("%2F" turns into a "/",
    // "(" into "%28") and drops empty segments, so it would ask for other resources.
    static std::string ResolveReference(const std::string& base, const std::string& reference);
    // The URL of `reference` seen from this one, by ResolveReference.
    std::string Resolve(const std::string& reference) const;
    // A redirect's Location resolved as above, ready for a request line: the fragment
    // dropped, spaces, control characters and bytes outside ASCII percent-encoded. Empty for
    // a Location with a scheme other than http (file:, https:, javascript:... in any case):
    // nothing may be asked for it.
    std::string ResolveLocation(const std::string& location) const;
    std::string ToString() const;
};

}  // namespace VxNet
