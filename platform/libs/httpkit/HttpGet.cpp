#include "HttpGet.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "AnswerCheck.h"

namespace VxNet {

namespace {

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

// The status of a head's first line, or -1 when it is no HTTP/1.x status line.
int StatusOf(const std::string& text) {
    if (text.compare(0, 7, "HTTP/1.") != 0 || text.size() < 12 || text[8] != ' ') return -1;
    std::string digits = text.substr(9, 3);
    if (digits.find_first_not_of("0123456789") != std::string::npos) return -1;
    return std::atoi(digits.c_str());
}

}  // namespace

void HttpGet::LimitHead(size_t bytes, DWORD totalMs) {
    m_headBytes = bytes;
    m_headMs = totalMs;
}

bool HttpGet::ParseHead(const std::string& text, HttpHead& head) {
    head = HttpHead{};
    size_t lineEnd = text.find("\r\n");
    head.status = StatusOf(text.substr(0, lineEnd));
    if (head.status < 0) return false;
    // A line that starts with a space or a tab continues the header before it (an old
    // folding): read apart, it would hide a second value of that header.
    std::vector<std::pair<std::string, std::string>> fields;
    while (lineEnd != std::string::npos && lineEnd + 2 < text.size()) {
        size_t start = lineEnd + 2;
        lineEnd = text.find("\r\n", start);
        std::string line = text.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
        if (!line.empty() && (line[0] == ' ' || line[0] == '\t') && !fields.empty()) {
            fields.back().second = Trim(fields.back().second + " " + Trim(line));
            continue;
        }
        size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        fields.emplace_back(Lower(Trim(line.substr(0, colon))), Trim(line.substr(colon + 1)));
    }
    std::vector<std::string> lengths, ranges;
    for (const auto& field : fields) {
        const std::string& name = field.first;
        const std::string& value = field.second;
        if (name == "content-length") {
            lengths.push_back(value);
        } else if (name == "content-range") {
            ranges.push_back(value);
        } else if (name == "content-type") {
            head.multipart = head.multipart || Lower(value).compare(0, 10, "multipart/") == 0;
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
    if (!AnswerCheck::ReadLength(lengths, head.contentLength)) return false;
    AnswerCheck::ByteRange range;
    if (AnswerCheck::ReadRange(ranges, range)) {
        head.rangeStart = range.first;
        head.rangeEnd = range.last;
        head.rangeTotal = range.total;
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
    m_headDeadline = m_headMs ? ::GetTickCount64() + m_headMs : 0;
    sockaddr_in address;
    if (!url.ResolveLoopback(address)) return IoResult::Failed;
    IoResult result = m_socket.Connect(address, cancel, WaitLeft());
    if (result != IoResult::Ok) return result;
    m_socket.SelectEventsOnlyToWait();

    std::string request = "GET " + url.path + " HTTP/1.1\r\nHost: " + url.host + ":" + std::to_string(url.port) +
                          "\r\nUser-Agent: Vexanor\r\nAccept: */*\r\nConnection: close\r\n";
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
    if (now >= m_headDeadline) return 0;
    ULONGLONG left = m_headDeadline - now;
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
            if (!ParseHead(received.substr(0, end + 2), m_head)) return IoResult::Failed;
            if (!AnswerCheck::IsInterim(m_head.status)) {
                m_early = received.substr(end + 4);
                return IoResult::Ok;
            }
            taken += end + 4;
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
