// One HTTP/1.1 GET over a fresh connection ("Connection: close"): the head is read by Open
// (interim answers read past), the body piece by piece by Read (chunked bodies decoded), each
// wait ending early on the cancel event.
#pragma once
#include <cstdint>
#include <string>

#include "ChunkedDecoder.h"
#include "HttpAnswer.h"
#include "HttpUrl.h"
#include "Socket.h"

namespace VxNet {

class HttpGet {
public:
    // Sends "GET" (with "Range: bytes=N-" when rangeStart > 0, and then "If-Range" when
    // `ifRange` is not empty), asking for the file's own bytes ("Accept-Encoding: identity"),
    // and reads the head: Failed, with Head().reason, for one HttpAnswer::ReadHead refuses.
    IoResult Open(const HttpUrl& url, int64_t rangeStart, HANDLE cancel, DWORD idleTimeoutMs,
                  const std::string& ifRange = std::string());
    // How much and how long a head (interim answers included) may take: `bytes` in all, and
    // `totalMs` from the start of Open (0: each wait alone is bounded, by the idle time).
    // For the Opens that follow.
    void LimitHead(size_t bytes, DWORD totalMs);
    const HttpHead& Head() const { return m_head; }
    // The next body bytes; Closed once the body ended (a chunked one with its last chunk).
    IoResult Read(void* buffer, size_t capacity, size_t& got);
    // Once the body ended: what has already arrived after it, without waiting (the server
    // closes after its answer, so a byte there means the framing and the file disagree). A
    // connection broken after a whole body takes nothing from it.
    void TakeWhatFollows(std::string& stray);
    // For a caller that notices stops between reads itself: while the body keeps coming, the
    // cancel event is no longer asked (a trip to the Wine server every few reads); it still
    // ends every wait for data at once. Until the next Open.
    void CallerSeesStops() { m_lookForStops = false; }
    void Close() { m_socket.Close(); }

    // A whole small answer (a manifest): Ok only for a complete body.
    static IoResult Fetch(const HttpUrl& url, HANDLE cancel, DWORD idleTimeoutMs, int& status, std::string& body);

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
