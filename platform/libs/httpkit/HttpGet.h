// One HTTP/1.1 GET over a fresh connection ("Connection: close"): the head is read by Open
// (interim answers read past), the body piece by piece by Read (chunked bodies decoded), each
// wait ending early on the cancel event.
#pragma once
#include <cstdint>
#include <string>

#include "ChunkedDecoder.h"
#include "HttpUrl.h"
#include "Socket.h"

namespace VxNet {

struct HttpHead {
    int status = 0;
    int64_t contentLength = -1;  // -1: not given; every value the head gave agrees
    // From the one well-formed Content-Range, else all -1: a 206's first and last byte and
    // total (-1 for "*"), a 416's "bytes */N" total.
    int64_t rangeStart = -1;
    int64_t rangeEnd = -1;
    int64_t rangeTotal = -1;
    bool multipart = false;      // Content-Type multipart/...: parts with heads of their own
    bool chunked = false;
    std::string etag;            // as sent, quotes and "W/" included
    std::string lastModified;
    std::string location;
};

class HttpGet {
public:
    // Sends "GET" (with "Range: bytes=N-" when rangeStart > 0, and then "If-Range" when
    // `ifRange` is not empty) and reads the head.
    IoResult Open(const HttpUrl& url, int64_t rangeStart, HANDLE cancel, DWORD idleTimeoutMs,
                  const std::string& ifRange = std::string());
    // How much and how long a head (interim answers included) may take: `bytes` in all, and
    // `totalMs` from the start of Open (0: each wait alone is bounded, by the idle time).
    // For the Opens that follow.
    void LimitHead(size_t bytes, DWORD totalMs);
    const HttpHead& Head() const { return m_head; }
    // The next body bytes; Closed once the body ended (a chunked one with its last chunk).
    IoResult Read(void* buffer, size_t capacity, size_t& got);
    // For a caller that notices stops between reads itself: while the body keeps coming, the
    // cancel event is no longer asked (a trip to the Wine server every few reads); it still
    // ends every wait for data at once. Until the next Open.
    void CallerSeesStops() { m_lookForStops = false; }
    void Close() { m_socket.Close(); }

    // A whole small answer (a manifest): Ok only for a complete body.
    static IoResult Fetch(const HttpUrl& url, HANDLE cancel, DWORD idleTimeoutMs, int& status, std::string& body);

    // False for a head that is no HTTP/1.x answer or whose lengths disagree.
    static bool ParseHead(const std::string& text, HttpHead& head);

private:
    IoResult ReadRaw(void* buffer, size_t capacity, size_t& got);
    IoResult ReadHead();
    DWORD WaitLeft() const;

    Socket m_socket;
    ChunkedDecoder m_chunks;
    HttpHead m_head;
    std::string m_early;  // body bytes that arrived with the head
    size_t m_earlyUsed = 0;
    HANDLE m_cancel = nullptr;  // not owned
    DWORD m_timeoutMs = 0;
    bool m_lookForStops = true;
    size_t m_headBytes = 64 * 1024;
    DWORD m_headMs = 0;
    ULONGLONG m_headDeadline = 0;  // 0: none
};

}  // namespace VxNet
