/*
 * Turns a URL or path into bytes, and bytes into wide text. Fetch sorts the address with Classify
 * first, then goes either through ParseHttpUrl and HttpGet or through FilePathOf and
 * ReadFileBytes, so a refused address reaches neither a socket nor the disk. The HTTP side works
 * on a non-blocking socket, where select bounds each wait for connecting, sending and receiving.
 * Resolve and DecodeText stand apart from fetching: one makes the address to fetch, the other
 * reads what came back. No call leaves state behind for the next.
 */
#include "PageFetch.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <fstream>

namespace {

// The limit applies to each select wait separately, so an exchange that keeps making progress may
// last longer in total.
constexpr DWORD kTimeoutMs = 2000;  // a loopback server that does not answer by then is gone

bool StartsWithNoCase(const std::wstring& text, const wchar_t* prefix)
{
    size_t n = wcslen(prefix);
    return text.size() >= n && _wcsnicmp(text.c_str(), prefix, n) == 0;
}

struct HttpTarget {
    std::string host;
    unsigned short port = 80;
    std::string path;
};

bool ParseHttpUrl(const std::wstring& url, HttpTarget& target)
{
    if (!StartsWithNoCase(url, L"http://")) return false;
    std::wstring rest = url.substr(7);
    size_t slash = rest.find(L'/');
    std::wstring authority = rest.substr(0, slash);
    std::wstring path = slash == std::wstring::npos ? L"/" : rest.substr(slash);
    size_t colon = authority.find(L':');
    std::wstring host = authority.substr(0, colon);
    if (colon != std::wstring::npos) {
        long port = std::wcstol(authority.c_str() + colon + 1, nullptr, 10);
        // wcstol answers 0 when no digits follow the colon, so an empty port is refused as well;
        // port 80 stands only when there is no colon.
        if (port <= 0 || port > 65535) return false;
        target.port = static_cast<unsigned short>(port);
    }
    std::transform(host.begin(), host.end(), host.begin(), ::towlower);
    // The whole host must match, not a prefix: localhost.test is refused, and so is
    // user@localhost.
    if (host != L"127.0.0.1" && host != L"localhost") return false;
    size_t hash = path.find(L'#');
    // A fragment is for the client only and does not belong on the request line.
    if (hash != std::wstring::npos) path.resize(hash);
    target.host = "127.0.0.1";
    for (wchar_t ch : path) {
        if (ch < 0x21 || ch > 0x7E) return false;  // no raw spaces or non-ASCII on the request line
        target.path += static_cast<char>(ch);
    }
    return true;
}

// Closes the socket on every way out.
class Socket {
public:
    Socket() : m_socket(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP)) {}
    ~Socket()
    {
        if (m_socket != INVALID_SOCKET) ::closesocket(m_socket);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    SOCKET Get() const { return m_socket; }

private:
    SOCKET m_socket;
};

// True only when the socket became ready in time; a time-out (0) and a select error (negative)
// both count as failure. Winsock ignores the first argument of select.
bool WaitReady(SOCKET socket, bool forWrite)
{
    fd_set set;
    FD_ZERO(&set);
    FD_SET(socket, &set);
    timeval timeout{static_cast<long>(kTimeoutMs / 1000), static_cast<long>((kTimeoutMs % 1000) * 1000)};
    int ready = forWrite ? ::select(0, nullptr, &set, nullptr, &timeout) : ::select(0, &set, nullptr, nullptr, &timeout);
    return ready == 1;
}

// A refused connection is reported in the exception set only; waiting for writability alone
// would hold the caller (the UI thread) for the whole timeout on every refused load.
bool WaitConnected(SOCKET socket)
{
    fd_set writable;
    fd_set failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(socket, &writable);
    FD_SET(socket, &failed);
    timeval timeout{static_cast<long>(kTimeoutMs / 1000), static_cast<long>((kTimeoutMs % 1000) * 1000)};
    if (::select(0, nullptr, &writable, &failed, &timeout) <= 0) return false;
    return FD_ISSET(socket, &writable) && !FD_ISSET(socket, &failed);
}

// Leaves the socket non-blocking for the rest of its life, which is why SendAll and ReceiveAll
// wait before each transfer.
bool ConnectWithTimeout(SOCKET socket, unsigned short port)
{
    u_long nonBlocking = 1;
    ::ioctlsocket(socket, FIONBIO, &nonBlocking);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // On a non-blocking socket WSAEWOULDBLOCK means the connection is under way, so only other
    // errors end the attempt here.
    if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 &&
        ::WSAGetLastError() != WSAEWOULDBLOCK)
        return false;
    if (!WaitConnected(socket)) return false;
    int error = 0;
    int length = sizeof(error);
    ::getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length);
    return error == 0;
}

// send may take only part of the data, so the loop continues from the first byte not yet accepted.
bool SendAll(SOCKET socket, const std::string& data)
{
    size_t sent = 0;
    while (sent < data.size()) {
        if (!WaitReady(socket, true)) return false;
        int n = ::send(socket, data.data() + sent, static_cast<int>(data.size() - sent), 0);
        if (n <= 0) return false;
        sent += n;
    }
    return true;
}

bool ReceiveAll(SOCKET socket, std::string& response)
{
    char buffer[16384];
    for (;;) {
        if (!WaitReady(socket, false)) return false;
        int n = ::recv(socket, buffer, sizeof(buffer), 0);
        // Zero means the peer closed the connection, which is how an HTTP/1.0 answer without a
        // length ends.
        if (n == 0) return true;
        if (n < 0) return ::WSAGetLastError() == WSAEWOULDBLOCK ? true : false;
        response.append(buffer, n);
    }
}

// HTTP/1.0 keeps the body unchunked and ends it with the connection.
bool HttpGet(const HttpTarget& target, std::string& body)
{
    Socket socket;
    if (socket.Get() == INVALID_SOCKET || !ConnectWithTimeout(socket.Get(), target.port)) return false;
    std::string request = "GET " + target.path + " HTTP/1.0\r\nHost: " + target.host + ":" +
                          std::to_string(target.port) + "\r\nConnection: close\r\n\r\n";
    std::string response;
    if (!SendAll(socket.Get(), request) || !ReceiveAll(socket.Get(), response)) return false;
    size_t headerEnd = response.find("\r\n\r\n");
    if (headerEnd == std::string::npos) return false;
    size_t space = response.find(' ');
    // The status follows the first space: in "HTTP/1.0 200 OK" that is index 8, so the comparison
    // starts at 9. A space found beyond the headers belongs to the body and does not count.
    if (space == std::string::npos || space > headerEnd || response.compare(space + 1, 3, "200") != 0) return false;
    body = response.substr(headerEnd + 4);
    return true;
}

std::wstring FilePathOf(const std::wstring& url)
{
    if (!StartsWithNoCase(url, L"file:")) return url;
    std::wstring path = url.substr(5);
    while (path.size() > 2 && path[0] == L'/' && (path[1] == L'/' || path[2] == L':')) path.erase(0, 1);
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path;
}

// Replaces the old contents of bytes; an empty file is a success with no bytes.
bool ReadFileBytes(const std::wstring& path, std::string& bytes)
{
    std::ifstream file(path.c_str(), std::ios::binary);
    if (!file) return false;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}

std::wstring FromCodePage(UINT codePage, DWORD flags, const char* data, int size, bool* ok)
{
    *ok = true;
    // MultiByteToWideChar fails for a size of zero, so empty input is answered here as valid empty
    // text.
    if (size == 0) return std::wstring();
    // The first call only measures; the second fills a string of exactly that length.
    int length = MultiByteToWideChar(codePage, flags, data, size, nullptr, 0);
    if (length <= 0) {
        *ok = false;
        return std::wstring();
    }
    std::wstring text(length, L'\0');
    MultiByteToWideChar(codePage, flags, data, size, &text[0], length);
    return text;
}

}  // namespace

namespace PageFetch {

Kind Classify(const std::wstring& url)
{
    if (url.empty() || _wcsicmp(url.c_str(), L"about:blank") == 0) return Kind::Blank;
    if (StartsWithNoCase(url, L"file:")) return Kind::File;
    // A drive path such as C:\a.html has no "://" and so stays a file, while about: and
    // javascript: must be named here or they would be read as file names.
    bool hasScheme = url.find(L"://") != std::wstring::npos || StartsWithNoCase(url, L"about:") ||
                     StartsWithNoCase(url, L"javascript:");
    if (!hasScheme) return Kind::File;
    HttpTarget target;
    return ParseHttpUrl(url, target) ? Kind::Http : Kind::Refused;
}

bool Fetch(const std::wstring& url, std::string& bytes)
{
    switch (Classify(url)) {
    case Kind::Http: {
        HttpTarget target;
        return ParseHttpUrl(url, target) && HttpGet(target, bytes);
    }
    case Kind::File: return ReadFileBytes(FilePathOf(url), bytes);
    // Blank lands here together with Refused: a blank page has no bytes to fetch.
    default: return false;
    }
}

std::wstring Resolve(const std::wstring& base, const std::wstring& reference)
{
    // References that are already absolute return as they are; a colon in second place marks a
    // drive letter. The empty test comes first because reference[0] is read further down.
    if (reference.empty() || reference.find(L"://") != std::wstring::npos || StartsWithNoCase(reference, L"file:") ||
        StartsWithNoCase(reference, L"about:") || (reference.size() > 1 && reference[1] == L':'))
        return reference;
    if (StartsWithNoCase(base, L"http://")) {
        size_t authorityEnd = base.find(L'/', 7);
        std::wstring origin = base.substr(0, authorityEnd);
        if (reference[0] == L'/') return origin + reference;
        std::wstring folder = authorityEnd == std::wstring::npos ? origin + L"/" : base.substr(0, base.rfind(L'/') + 1);
        return folder + reference;
    }
    std::wstring path = FilePathOf(base);
    size_t slash = path.find_last_of(L"\\/");
    std::wstring folder = slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
    std::wstring relative = reference;
    std::replace(relative.begin(), relative.end(), L'/', L'\\');
    return folder + relative;
}

std::wstring DecodeText(const std::string& bytes)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t size = bytes.size();
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
        // wchar_t is 16 bits on Windows, so little-endian UTF-16 needs no conversion; the division
        // drops an odd last byte.
        return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (size - 2) / 2);
    }
    if (size >= 2 && data[0] == 0xFE && data[1] == 0xFF) {
        std::wstring text;
        // The high byte comes first: 0x00 0x41 becomes 0x0041.
        for (size_t i = 2; i + 1 < size; i += 2) text += static_cast<wchar_t>((data[i] << 8) | data[i + 1]);
        return text;
    }
    size_t skip = size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF ? 3 : 0;
    bool ok = false;
    // MB_ERR_INVALID_CHARS makes malformed UTF-8 fail instead of being patched with replacement
    // characters; the fall back to the ANSI code page depends on that failure.
    std::wstring text = FromCodePage(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data() + skip, static_cast<int>(size - skip), &ok);
    if (ok || skip) return text;
    return FromCodePage(CP_ACP, 0, bytes.data(), static_cast<int>(size), &ok);
}

}  // namespace PageFetch
