#include "HttpGet.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace VxNet {

namespace {

constexpr size_t kHeadLimit = 64 * 1024;

std::string Lower(std::string text) {
    for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return text;
}

std::string Trim(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) return std::string();
    size_t end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

bool ParseNumber(const std::string& text, int64_t& value) {
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    value = std::strtoll(text.c_str(), nullptr, 10);
    return true;
}

// "bytes 100-199/1000", or "bytes */1000" in a 416
bool ParseContentRange(const std::string& value, HttpHead& head) {
    std::string text = Lower(value);
    if (text.compare(0, 6, "bytes ") != 0) return false;
    if (text.compare(6, 2, "*/") == 0) return ParseNumber(Trim(text.substr(8)), head.rangeTotal);
    size_t dash = text.find('-', 6), slash = text.find('/', 6);
    if (dash == std::string::npos || slash == std::string::npos || slash < dash) return false;
    return ParseNumber(Trim(text.substr(6, dash - 6)), head.rangeStart) &&
           ParseNumber(Trim(text.substr(slash + 1)), head.rangeTotal);
}

}  // namespace

bool HttpGet::ParseHead(const std::string& text, HttpHead& head) {
    head = HttpHead{};
    size_t lineEnd = text.find("\r\n");
    std::string statusLine = text.substr(0, lineEnd);
    if (statusLine.compare(0, 7, "HTTP/1.") != 0 || statusLine.size() < 12 || statusLine[8] != ' ') return false;
    int64_t status = 0;
    if (!ParseNumber(statusLine.substr(9, 3), status)) return false;
    head.status = static_cast<int>(status);
    while (lineEnd != std::string::npos && lineEnd + 2 < text.size()) {
        size_t start = lineEnd + 2;
        lineEnd = text.find("\r\n", start);
        std::string line = text.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
        size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string name = Lower(Trim(line.substr(0, colon)));
        std::string value = Trim(line.substr(colon + 1));
        if (name == "content-length") {
            if (!ParseNumber(value, head.contentLength)) return false;
        } else if (name == "content-range") {
            if (!ParseContentRange(value, head)) return false;
        } else if (name == "transfer-encoding") {
            head.chunked = Lower(value).find("chunked") != std::string::npos;
        } else if (name == "etag") {
            head.etag = value;
        } else if (name == "last-modified") {
            head.lastModified = value;
        } else if (name == "location") {
            head.location = value;
        }
    }
    return true;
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
    sockaddr_in address;
    if (!url.ResolveLoopback(address)) return IoResult::Failed;
    IoResult result = m_socket.Connect(address, cancel, idleTimeoutMs);
    if (result != IoResult::Ok) return result;
    m_socket.SelectEventsOnlyToWait();

    std::string request = "GET " + url.path + " HTTP/1.1\r\nHost: " + url.host + ":" + std::to_string(url.port) +
                          "\r\nUser-Agent: Vexanor\r\nAccept: */*\r\nConnection: close\r\n";
    if (rangeStart > 0) {
        request += "Range: bytes=" + std::to_string(rangeStart) + "-\r\n";
        if (!ifRange.empty()) request += "If-Range: " + ifRange + "\r\n";
    }
    request += "\r\n";
    result = m_socket.SendAll(request.data(), request.size(), cancel, idleTimeoutMs);
    if (result != IoResult::Ok) return result;

    std::string received;
    char buffer[4096];
    for (;;) {
        size_t got = 0;
        result = m_socket.Receive(buffer, sizeof(buffer), got, cancel, idleTimeoutMs);
        if (result == IoResult::Closed) return IoResult::Failed;  // no complete head
        if (result != IoResult::Ok) return result;
        received.append(buffer, got);
        size_t end = received.find("\r\n\r\n");
        if (end != std::string::npos) {
            m_early = received.substr(end + 4);
            return ParseHead(received.substr(0, end + 2), m_head) ? IoResult::Ok : IoResult::Failed;
        }
        if (received.size() > kHeadLimit) return IoResult::Failed;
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
        got = decoded;
        if (decoded > 0) return IoResult::Ok;
    }
}

IoResult HttpGet::ReadRaw(void* buffer, size_t capacity, size_t& got) {
    if (m_earlyUsed < m_early.size()) {
        got = std::min(capacity, m_early.size() - m_earlyUsed);
        std::memcpy(buffer, m_early.data() + m_earlyUsed, got);
        m_earlyUsed += got;
        return IoResult::Ok;
    }
    return m_socket.Receive(buffer, capacity, got, m_cancel, m_timeoutMs, m_lookForStops);
}

IoResult HttpGet::Fetch(const HttpUrl& url, HANDLE cancel, DWORD idleTimeoutMs, int& status, std::string& body) {
    constexpr size_t kBodyLimit = 1 << 20;
    HttpGet get;
    body.clear();
    IoResult result = get.Open(url, 0, cancel, idleTimeoutMs);
    status = get.Head().status;
    if (result != IoResult::Ok) return result;
    if (get.Head().chunked) return IoResult::Failed;
    int64_t expected = get.Head().contentLength;
    char buffer[4096];
    while (expected < 0 || static_cast<int64_t>(body.size()) < expected) {
        size_t got = 0;
        result = get.Read(buffer, sizeof(buffer), got);
        if (result == IoResult::Closed) break;
        if (result != IoResult::Ok) return result;
        body.append(buffer, got);
        if (body.size() > kBodyLimit) return IoResult::Failed;
    }
    return expected < 0 || static_cast<int64_t>(body.size()) == expected ? IoResult::Ok : IoResult::Failed;
}

}  // namespace VxNet
