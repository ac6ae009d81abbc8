/*
 * Open resets what an earlier answer left, connects, sends the request and reads the head; only
 * then does Read hand out the body. Bytes that arrive behind the head wait in m_early, which
 * ReadRaw empties before it turns to the socket again. Counting a body against its Content-Length
 * is left to the caller, as Fetch does; a chunked body ends by its own framing.
 */
#include "HttpGet.h"

#include <algorithm>
#include <cstring>

namespace VxNet {

void HttpGet::LimitHead(size_t bytes, DWORD totalMs) {
    m_headBytes = bytes;
    m_headMs = totalMs;
}

IoResult HttpGet::Open(const HttpUrl& url, int64_t rangeStart, HANDLE cancel, DWORD idleTimeoutMs,
                       const std::string& ifRange) {
    m_cancel = cancel;
    m_timeoutMs = idleTimeoutMs;
    m_lookForStops = true;
    m_early.clear();
    m_earlyUsed = 0;
    m_head = HttpHead{};
    m_chunks = ChunkedDecoder();
    // Set before the connect, so that connecting, sending and reading past interim answers all
    // draw on one budget.
    m_headDeadline = m_headMs ? ::GetTickCount64() + m_headMs : 0;
    sockaddr_in address;
    // Only localhost and IPv4 loopback addresses resolve; another host fails before a connection
    // is tried.
    if (!url.ResolveLoopback(address)) return IoResult::Failed;
    IoResult result = m_socket.Connect(address, cancel, WaitLeft());
    if (result != IoResult::Ok) return result;
    m_socket.SelectEventsOnlyToWait();

    std::string request = "GET " + url.path + " HTTP/1.1\r\nHost: " + url.host + ":" + std::to_string(url.port) +
                          "\r\nUser-Agent: Vexanor\r\nAccept: */*\r\nAccept-Encoding: identity\r\nConnection: close\r\n";
    if (rangeStart > 0) {
        request += "Range: bytes=" + std::to_string(rangeStart) + "-\r\n";
        if (!ifRange.empty()) request += "If-Range: " + ifRange + "\r\n";
    }
    request += "\r\n";
    result = m_socket.SendAll(request.data(), request.size(), cancel, WaitLeft());
    if (result != IoResult::Ok) return result;
    return ReadHead();
}

// The wait a head may still take: the idle time, cut to what is left of the whole head's.
DWORD HttpGet::WaitLeft() const {
    if (!m_headDeadline) return m_timeoutMs;
    ULONGLONG now = ::GetTickCount64();
    // Both values are unsigned: past the deadline the subtraction below would wrap to a huge wait.
    if (now >= m_headDeadline) return 0;
    ULONGLONG left = m_headDeadline - now;
    // With 1000 ms left and an idle time of 5000 the wait is 1000; the cast loses nothing, as left
    // is below a DWORD here.
    return left < m_timeoutMs ? static_cast<DWORD>(left) : m_timeoutMs;
}

// Interim answers go by: their bytes count against the head's bounds all the same.
IoResult HttpGet::ReadHead() {
    std::string received;
    size_t taken = 0;  // bytes of the interim answers read past
    char buffer[4096];
    for (;;) {
        size_t end = received.find("\r\n\r\n");
        if (end != std::string::npos) {
            // The last line keeps its CRLF and the empty line goes: for "HTTP/1.1 200 OK\r\n\r\n"
            // end is 15, 17 characters are parsed and the body starts at 19.
            if (!HttpAnswer::ReadHead(received.substr(0, end + 2), m_head)) return IoResult::Failed;
            if (!HttpAnswer::IsInterim(m_head.status)) {
                m_early = received.substr(end + 4);
                return IoResult::Ok;
            }
            taken += end + 4;
            // What is left may already hold the next head, so the search runs again before another
            // receive.
            received.erase(0, end + 4);
            m_head = HttpHead{};
            continue;
        }
        if (taken + received.size() > m_headBytes) return IoResult::Failed;
        DWORD wait = WaitLeft();
        if (wait == 0) return IoResult::TimedOut;
        size_t got = 0;
        IoResult result = m_socket.Receive(buffer, sizeof(buffer), got, m_cancel, wait);
        if (result == IoResult::Closed) return IoResult::Failed;  // no complete head
        if (result != IoResult::Ok) return result;
        received.append(buffer, got);
    }
}

IoResult HttpGet::Read(void* buffer, size_t capacity, size_t& got) {
    if (!m_head.chunked) return ReadRaw(buffer, capacity, got);
    for (;;) {
        if (m_chunks.Done()) return IoResult::Closed;
        IoResult result = ReadRaw(buffer, capacity, got);
        if (result == IoResult::Closed) return IoResult::Failed;  // cut before the last chunk
        if (result != IoResult::Ok) return result;
        size_t decoded = 0;
        if (!m_chunks.Decode(static_cast<char*>(buffer), got, decoded)) return IoResult::Failed;
        // Decoding happens in place. A piece that held only chunk framing gives 0 bytes and the
        // loop reads on, so Ok brings at least one byte.
        got = decoded;
        if (decoded > 0) return IoResult::Ok;
    }
}

void HttpGet::TakeWhatFollows(std::string& stray) {
    constexpr size_t kLook = 4096;  // enough to tell: a byte is already too many
    stray.assign(m_early, m_earlyUsed, std::string::npos);
    m_earlyUsed = m_early.size();
    char buffer[kLook];
    while (stray.size() < kLook) {
        size_t got = 0;
        if (m_socket.Receive(buffer, sizeof(buffer), got, nullptr, 0, false) != IoResult::Ok) return;  // nothing (yet)
        stray.append(buffer, got);
    }
}

IoResult HttpGet::ReadRaw(void* buffer, size_t capacity, size_t& got) {
    // These bytes precede anything still in the socket; 100 of them read with a capacity of 64
    // come as 64, then 36.
    if (m_earlyUsed < m_early.size()) {
        got = std::min(capacity, m_early.size() - m_earlyUsed);
        std::memcpy(buffer, m_early.data() + m_earlyUsed, got);
        m_earlyUsed += got;
        return IoResult::Ok;
    }
    // The head's deadline no longer counts here: each wait gets the full idle time.
    return m_socket.Receive(buffer, capacity, got, m_cancel, m_timeoutMs, m_lookForStops);
}

IoResult HttpGet::Fetch(const HttpUrl& url, HANDLE cancel, DWORD idleTimeoutMs, int& status, std::string& body) {
    constexpr size_t kBodyLimit = 1 << 20;
    HttpGet get;
    body.clear();
    IoResult result = get.Open(url, 0, cancel, idleTimeoutMs);
    // Taken before the result is checked, so a failed Open still sets it: 0 when no status was
    // read.
    status = get.Head().status;
    if (result != IoResult::Ok) return result;
    if (get.Head().chunked) return IoResult::Failed;
    int64_t expected = get.Head().contentLength;
    char buffer[4096];
    // Without a length the loop runs until the close; with a length of 0 it reads nothing.
    while (expected < 0 || static_cast<int64_t>(body.size()) < expected) {
        size_t got = 0;
        result = get.Read(buffer, sizeof(buffer), got);
        if (result == IoResult::Closed) break;
        if (result != IoResult::Ok) return result;
        body.append(buffer, got);
        if (body.size() > kBodyLimit) return IoResult::Failed;
    }
    // With 10 bytes expected, 7 before the close or 12 received both fail.
    return expected < 0 || static_cast<int64_t>(body.size()) == expected ? IoResult::Ok : IoResult::Failed;
}

}  // namespace VxNet
