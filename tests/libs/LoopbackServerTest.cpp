// The loopback server answered with raw requests over a plain socket, so that nothing on the
// client side tidies a path before the server sees it.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "DemoInstaller.h"
#include "LoopbackServer.h"
#include "ScratchFolder.h"
#include "TestSupport.h"

namespace {

struct Response {
    // Stays 0 when the connection fails or what came has no complete HTTP/1.1 head, so a
    // comparison with a real status code then fails.
    int status = 0;
    // Runs from the status line through the CRLF of the last header, without the blank line.
    // HeaderValue relies on that final CRLF to find where the last value ends.
    std::string head;
    // Whatever follows the first blank line, still in its chunked framing if it has one. After an
    // interim answer such as 100, the later heads land here too.
    std::string body;
    std::string raw;  // all that came, heads and body
    bool reset = false;  // the server broke the connection instead of closing it
};

// Sends `request` as it is, ends the sending side unless asked not to, and reads until the
// server closes.
Response Exchange(uint16_t port, const std::string& request, bool endSending = true) {
    Response response;
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        closesocket(s);
        return response;
    }
    // A server that stops answering fails the test instead of holding the whole run.
    const DWORD timeoutMs = 20000;
    // On Windows these two options take a DWORD of milliseconds, not a timeval.
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeoutMs), sizeof(timeoutMs));
    setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&timeoutMs), sizeof(timeoutMs));
    send(s, request.data(), static_cast<int>(request.size()), 0);
    // Ending the sending side tells the server that no more request bytes will come, while this
    // side can still receive.
    if (endSending) shutdown(s, SD_SEND);
    std::string all;
    char buffer[65536];
    int got;
    while ((got = recv(s, buffer, sizeof(buffer), 0)) > 0) all.append(buffer, static_cast<size_t>(got));
    // The error code is read before any other socket call, since a later one could overwrite it. A
    // plain close gives got == 0 and counts as no error.
    int error = got < 0 ? WSAGetLastError() : 0;
    if (error == WSAETIMEDOUT)
        ADD_FAILURE() << "the server did not finish its answer within " << timeoutMs << " ms: " << request;
    // Under Wine a reset that comes while no receive waits reads as a plain end (the Wine
    // server takes its error); a connection that still sends has no peer after a reset only.
    sockaddr_in peer{};
    int peerLength = sizeof(peer);
    // A reset shows either as a receive error or, when the sending side was left open, as a plain
    // end on a socket that no longer has a peer. The getpeername check must come before
    // closesocket, which ends the handle's use.
    response.reset = error == WSAECONNRESET ||
                     (got == 0 && !endSending && getpeername(s, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0);
    closesocket(s);
    // Stored before the head is checked, so tests can still look at the bytes of an answer that
    // does not parse.
    response.raw = all;
    size_t end = all.find("\r\n\r\n");
    // "HTTP/1.1 " is 9 characters, so the three status digits start at index 9: "HTTP/1.1 206
    // Partial Content" gives 206.
    if (all.compare(0, 9, "HTTP/1.1 ") != 0 || end == std::string::npos) return response;
    response.status = std::atoi(all.substr(9, 3).c_str());
    // Adding 2 keeps the last header's own CRLF; the body starts 4 past `end`, after the whole
    // CRLF CRLF.
    response.head = all.substr(0, end + 2);
    response.body = all.substr(end + 4);
    return response;
}

// Each line in `headers` must bring its own CRLF, because the blank line that ends the head is
// appended directly after it. The target goes out unescaped and redirects are not followed. The
// sending side is closed, so a reset is noticed here only through a receive error.
Response Get(uint16_t port, const std::string& target, const std::string& headers = "") {
    return Exchange(port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "\r\n");
}

// Builds the bytes an installer should have from offset `from` to its end, which is also the
// expected body of an open range "bytes=from-". An offset at or past the size gives an empty
// string.
std::string Installer(const std::wstring& name, uint64_t from) {
    uint64_t size = VxDemo::InstallerSize(name);
    std::string bytes;
    for (uint64_t i = from; i < size; ++i) bytes += static_cast<char>(VxDemo::InstallerByte(name, i));
    return bytes;
}

// GoogleTest builds a new fixture object for each test, so no server state, such as which version
// of a changing file comes next, carries over from one test to another.
class LoopbackServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Winsock must be started before the server or Exchange opens a socket, and TearDown
        // releases it only after the server has stopped.
        WSADATA data;
        ASSERT_EQ(0, WSAStartup(MAKEWORD(2, 2), &data));
        CreateDirectoryW((m_scratch / L"root").c_str(), nullptr);
        ASSERT_TRUE(VxTest::WriteWholeFile(m_scratch / L"root\\hello.txt", "hello from the content root"));
        // Lies one level above the served folder, so a path that climbs out of the root would
        // reach real content and the word SECRET would show it.
        ASSERT_TRUE(VxTest::WriteWholeFile(m_scratch / L"secret.txt", "SECRET beside the root"));
        // Port 0 leaves the choice of a free port to the system; tests must therefore ask
        // m_server.Port() for the number in use.
        ASSERT_TRUE(m_server.Start(0, m_scratch / L"root"));
    }
    void TearDown() override {
        m_server.Stop();
        WSACleanup();
    }

    // Declared before the server so that it is destroyed after it: members go in reverse order,
    // and the server's root lies in this folder.
    VxTest::ScratchFolder m_scratch;
    VxDemo::LoopbackServer m_server;
};

TEST_F(LoopbackServerTest, NoSpellingOfAParentFolderLeavesTheContentRoot) {
    // Proves that the root is being served at all; without it, a server that refused everything
    // would pass the loop below.
    ASSERT_EQ("hello from the content root", Get(m_server.Port(), "/hello.txt").body);
    // The spellings cover plain, escaped, half-escaped and twice-escaped dots ("%252e" decodes
    // once to "%2e"), both slashes, a drive letter, an empty segment and a cut-off escape.
    // "/./hello.txt" names a file inside the root and is still refused: dot segments are rejected,
    // not resolved.
    for (const char* target : {"/../secret.txt", "/%2e%2e/secret.txt", "/%2E%2E%2Fsecret.txt", "/..%5Csecret.txt",
                               "/%252e%252e/secret.txt", "/hello.txt/../../secret.txt", "/..\\secret.txt",
                               "/.%2e/secret.txt", "/C:%5Csecret.txt", "/./hello.txt", "//secret.txt", "/%2"}) {
        Response response = Get(m_server.Port(), target);
        EXPECT_EQ(400, response.status) << target;
        // Checked apart from the status, so an answer that says 400 but still carries the file's
        // text fails.
        EXPECT_EQ(std::string::npos, response.body.find("SECRET")) << target;
    }
}

TEST_F(LoopbackServerTest, MalformedRequestsUnknownPathsAndMethodsAreRefused) {
    // A request that breaks the grammar gets 400, a well-formed one with another method 405, and a
    // well-formed GET for something that does not exist 404. The 404 rows without a Host header
    // also show that its absence is not treated as malformed. A sized download of 0 bytes counts
    // as unknown.
    const struct {
        const char* request;
        int status;
    } cases[] = {
        {"GARBAGE\r\n\r\n", 400},
        {"GET /\r\n\r\n", 400},
        {"GET / HTTP/1.1 extra\r\nHost: x\r\n\r\n", 400},
        {"GET / FTP/1.0\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nno colon here\r\n\r\n", 400},
        {"POST / HTTP/1.1\r\nHost: x\r\n\r\n", 405},
        {"GET /nothing/here HTTP/1.1\r\n\r\n", 404},
        {"GET /download/nosuchvariant/a.exe HTTP/1.1\r\n\r\n", 404},
        {"GET /download/sized/0/a.exe HTTP/1.1\r\n\r\n", 404},
        {"GET /content/index/id/abc.html HTTP/1.1\r\n\r\n", 404},
        {"GET /update/other.exe HTTP/1.1\r\n\r\n", 404},
    };
    for (const auto& c : cases) EXPECT_EQ(c.status, Exchange(m_server.Port(), c.request).status) << c.request;
}

TEST_F(LoopbackServerTest, InstallersFollowTheContentRuleAndRangesGet206) {
    const std::wstring name = L"RangeSetup.exe";
    const uint64_t size = VxDemo::InstallerSize(name);
    Response whole = Get(m_server.Port(), "/download/RangeSetup.exe");
    EXPECT_EQ(200, whole.status);
    // Comparing inside EXPECT_TRUE keeps a failure short; EXPECT_EQ would print both binary
    // strings.
    EXPECT_TRUE(whole.body == Installer(name, 0));

    Response tail = Get(m_server.Port(), "/download/RangeSetup.exe", "Range: bytes=1000-\r\n");
    EXPECT_EQ(206, tail.status);
    // The last position in Content-Range is inclusive, hence size - 1. For a file of 5000 bytes
    // the header would read "bytes 1000-4999/5000".
    EXPECT_NE(std::string::npos,
              tail.head.find("Content-Range: bytes 1000-" + std::to_string(size - 1) + "/" + std::to_string(size)));
    EXPECT_TRUE(tail.body == Installer(name, 1000));

    // The start equals the size, one past the last byte, so this is the smallest offset that
    // leaves nothing to send.
    Response past = Get(m_server.Port(), "/download/RangeSetup.exe", "Range: bytes=" + std::to_string(size) + "-\r\n");
    EXPECT_EQ(416, past.status);
    // The norange variant disregards the Range header and sends the whole file with 200.
    Response ignored = Get(m_server.Port(), "/download/norange/RangeSetup.exe", "Range: bytes=1000-\r\n");
    EXPECT_EQ(200, ignored.status);
    EXPECT_EQ(size, ignored.body.size());
    Response sized = Get(m_server.Port(), "/download/sized/3000/RangeSetup.exe");
    EXPECT_TRUE(sized.body == Installer(name, 0).substr(0, 3000));
}

// Returns the first header of that name, matched with exact case, or an empty string if there is
// none; a header sent with an empty value looks the same. The leading CRLF in the search ties the
// match to the start of a line, so asking for "Range" does not hit "Content-Range".
std::string HeaderValue(const Response& response, const std::string& name) {
    size_t at = response.head.find("\r\n" + name + ": ");
    if (at == std::string::npos) return std::string();
    // Skips the CRLF and the ": " around the name, 2 + 2 characters. For "ETag" that is 4 + 4 = 8.
    at += name.size() + 4;
    return response.head.substr(at, response.head.find("\r\n", at) - at);
}

// "size[;ext]\r\n data \r\n" ... "0\r\n\r\n", or "!" when the framing is broken.
std::string Unchunk(const std::string& body) {
    // With "4\r\nabcd\r\n0\r\n\r\n", the first size line ends at 1, the data starts at 3 and `at`
    // moves to 3 + 4 + 2 = 9. There the size 0 is read, `at` becomes 12, and the "\r\n" left over
    // completes the body, so "abcd" is returned.
    std::string out;
    size_t at = 0;
    for (;;) {
        size_t lineEnd = body.find("\r\n", at);
        if (lineEnd == std::string::npos) return "!";
        std::string line = body.substr(at, lineEnd - at);
        // Drops a chunk extension. Without a ';' find gives npos and substr keeps the whole line.
        line = line.substr(0, line.find(';'));
        // strtoul would accept leading blanks, a sign or "0x" and would read an empty line as 0,
        // so the line must consist of hex digits before it is converted.
        if (line.empty() || line.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return "!";
        size_t size = std::strtoul(line.c_str(), nullptr, 16);
        at = lineEnd + 2;
        // The last chunk must be followed by exactly one blank line; trailer headers or extra
        // bytes make the framing count as broken.
        if (size == 0) return body.compare(at, std::string::npos, "\r\n") == 0 ? out : "!";
        if (body.size() < at + size + 2 || body.compare(at + size, 2, "\r\n") != 0) return "!";
        out += body.substr(at, size);
        at += size + 2;
    }
}

TEST_F(LoopbackServerTest, RedirectVariantsSayWhereToGo) {
    // A redirect variant removes its own path segment and keeps the others, so
    // "redirect301/held/X.exe" leads to "held/X.exe". Relative targets resolve against the
    // request's folder: "../../redirect302/X.exe" from "/download/relredirect307/redirect302/"
    // gives "/download/redirect302/X.exe". RootUrl().substr(5) drops "http:", leaving an address
    // that starts with "//" and can take another scheme in front.
    const struct {
        const char* target;
        int status;
        std::string location;
    } cases[] = {
        {"/download/redirect301/held/X.exe", 301, m_server.RootUrl() + "download/held/X.exe"},
        {"/download/redirect308/X%20Y.exe", 308, m_server.RootUrl() + "download/X%20Y.exe"},
        {"/download/relredirect303/X.exe", 303, "../X.exe"},
        {"/download/relredirect307/redirect302/X.exe", 307, "../../redirect302/X.exe"},
        {"/download/loop/X.exe", 302, "/download/loop/X.exe"},
        {"/download/away/X.exe", 302, "http://vexanor.invalid/download/X.exe"},
        {"/download/schemeless/X.exe", 302, m_server.RootUrl().substr(5) + "download/X.exe"},
        {"/download/schemelessaway/held/X.exe", 302, "//vexanor.invalid/download/held/X.exe"},
        {"/download/schemefile/X.exe", 302, "File:///etc/passwd"},
        {"/download/schemehttps/X.exe", 302, "HTTPS:" + m_server.RootUrl().substr(5) + "download/X.exe"},
        {"/download/schemeftp/X.exe", 302, "ftp:" + m_server.RootUrl().substr(5) + "download/X.exe"},
        {"/download/schemejavascript/held/X.exe", 302, "JavaScript:/../../held/X.exe"},
        {"/download/schemetab/X.exe", 302, "java\tscript:/../../X.exe"},
        {"/download/fragment/X.exe", 302, m_server.RootUrl() + "download/X.exe#part-2"},
        {"/download/spaced/X.exe", 302, "/download/spaced landing \xC3\xA9/X.exe"},
        {"/download/spaced%20landing%20%C3%A9/X.exe", 302, m_server.RootUrl() + "download/X.exe"},
    };
    for (const auto& c : cases) {
        Response response = Get(m_server.Port(), c.target);
        EXPECT_EQ(c.status, response.status) << c.target;
        EXPECT_EQ(c.location, HeaderValue(response, "Location")) << c.target;
    }
    // 304 is a 3xx status but not a redirect, so no variant exists for it.
    EXPECT_EQ(404, Get(m_server.Port(), "/download/redirect304/X.exe").status);
}

TEST_F(LoopbackServerTest, ValidatorsDecideWhetherARangeIsHonoured) {
    const std::wstring name = L"Tagged.exe";
    const uint64_t size = VxDemo::InstallerSize(name);
    Response whole = Get(m_server.Port(), "/download/Tagged.exe");
    std::string etag = HeaderValue(whole, "ETag"), date = HeaderValue(whole, "Last-Modified");
    // A leading quote marks a strong tag; a weak one would start with W/. This and the date check
    // are fatal because both values are sent back as If-Range below.
    ASSERT_EQ('"', etag.empty() ? 0 : etag[0]);
    ASSERT_FALSE(date.empty());
    // A matching tag or date lets the range through as 206, while a mismatch brings the whole file
    // with 200. The weak form of the right tag counts as a mismatch, since If-Range needs a strong
    // comparison. The noifrange variant answers 206 even though the tag does not match.
    const struct {
        std::string target, ifRange;
        int status;
    } cases[] = {
        {"/download/Tagged.exe", etag, 206},
        {"/download/Tagged.exe", date, 206},
        {"/download/Tagged.exe", "\"another\"", 200},
        {"/download/Tagged.exe", "W/" + etag, 200},
        {"/download/noifrange/Tagged.exe", "\"another\"", 206},
    };
    for (const auto& c : cases) {
        Response response = Get(m_server.Port(), c.target, "Range: bytes=1000-\r\nIf-Range: " + c.ifRange + "\r\n");
        EXPECT_EQ(c.status, response.status) << c.ifRange;
        EXPECT_TRUE(response.body == Installer(name, c.status == 206 ? 1000 : 0)) << c.ifRange;
    }
    Response past = Get(m_server.Port(), "/download/Tagged.exe", "Range: bytes=" + std::to_string(size) + "-\r\n");
    EXPECT_EQ(416, past.status);
    EXPECT_EQ("bytes */" + std::to_string(size), HeaderValue(past, "Content-Range"));
    EXPECT_EQ(etag, HeaderValue(past, "ETag"));
    // This variant answers 416 even though the request asks for no range.
    EXPECT_EQ(416, Get(m_server.Port(), "/download/unsatisfiable/Tagged.exe").status);
    EXPECT_TRUE(HeaderValue(Get(m_server.Port(), "/download/weaktag/Tagged.exe"), "ETag").compare(0, 3, "W/\"") == 0);
}

TEST_F(LoopbackServerTest, ChangingFilesServeTheirSecondVersionFromTheSecondRequestOn) {
    const std::wstring name = L"Changing.exe";
    const uint64_t size = VxDemo::InstallerSize(name);
    for (const char* variant : {"changed", "grown"}) {
        bool grown = std::string(variant) == "grown";
        std::string target = std::string("/download/") + variant + "/Changing.exe";
        // Declarators in one statement are initialised from left to right, so the three requests
        // reach the server in the order of their names. That matters because the version served
        // depends on how many requests came before.
        Response first = Get(m_server.Port(), target), second = Get(m_server.Port(), target),
                 third = Get(m_server.Port(), target);
        EXPECT_TRUE(first.body == Installer(name, 0)) << variant;
        EXPECT_EQ(VxDemo::VersionSize(size, grown, 1), second.body.size()) << variant;
        // Version numbers count from 0, so 1 is the second version. Its key takes the place of the
        // file name in the byte rule.
        std::wstring key = VxDemo::VersionKey(name, 1);
        // The length test guards the index, so a short or empty answer fails the expectation
        // instead of reading past the end.
        bool secondIsNew = second.body.size() > 2 && static_cast<uint8_t>(second.body[2]) == VxDemo::InstallerByte(key, 2);
        EXPECT_TRUE(secondIsNew) << variant;
        EXPECT_NE(HeaderValue(first, "ETag"), HeaderValue(second, "ETag")) << variant;
        EXPECT_NE(HeaderValue(first, "Last-Modified"), HeaderValue(second, "Last-Modified")) << variant;
        // The content changes once and then stays, so the third answer repeats the second.
        EXPECT_TRUE(second.body == third.body) << variant;
    }
}

TEST_F(LoopbackServerTest, ChunkedVariantsFrameTheSameBytes) {
    const std::wstring name = L"Chunky.exe";
    Response good = Get(m_server.Port(), "/download/chunked/Chunky.exe");
    EXPECT_EQ(200, good.status);
    EXPECT_EQ("chunked", HeaderValue(good, "Transfer-Encoding"));
    EXPECT_EQ("", HeaderValue(good, "Content-Length"));
    EXPECT_TRUE(Unchunk(good.body) == Installer(name, 0));
    Response tail = Get(m_server.Port(), "/download/chunked/Chunky.exe", "Range: bytes=500-\r\n");
    EXPECT_EQ(206, tail.status);
    // The range counts bytes of the file, not of the chunked stream, so the tail is compared after
    // the framing is removed.
    EXPECT_TRUE(Unchunk(tail.body) == Installer(name, 500));
    EXPECT_EQ("!", Unchunk(Get(m_server.Port(), "/download/badchunk/Chunky.exe").body));
}

TEST_F(LoopbackServerTest, FramingVariantsBendTheAnswerAsNamed) {
    const std::wstring name = L"Framed.exe";
    const uint64_t size = VxDemo::InstallerSize(name);
    const std::string whole = Installer(name, 0);
    const struct {
        const char* target;
        const char* range;
        int status;
        std::string length;        // the Content-Length sent, "" for none
        std::string contentRange;  // "" for none
        std::string body;          // what arrives before the end
        bool reset;
        bool validators;
    } cases[] = {
        {"/download/unsized/Framed.exe", "", 200, "", "", whole, false, true},
        {"/download/unsized/reset/Framed.exe", "", 200, "", "", whole.substr(0, size / 2), true, true},
        {"/download/offrange/Framed.exe", "Range: bytes=1000-\r\n", 206, std::to_string(size - 500),
         "bytes 500-" + std::to_string(size - 1) + "/" + std::to_string(size), Installer(name, 500), false, true},
        {"/download/trailing/Framed.exe", "", 200, std::to_string(size), "", whole + "\r\n", false, true},
        {"/download/novalidator/Framed.exe", "", 200, std::to_string(size), "", whole, false, false},
    };
    for (const auto& c : cases) {
        std::string request = std::string("GET ") + c.target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + c.range + "\r\n";
        Response response = Exchange(m_server.Port(), request, false);
        EXPECT_EQ(c.status, response.status) << c.target;
        EXPECT_EQ(c.length, HeaderValue(response, "Content-Length")) << c.target;
        EXPECT_EQ("", HeaderValue(response, "Transfer-Encoding")) << c.target;
        EXPECT_EQ(c.contentRange, HeaderValue(response, "Content-Range")) << c.target;
        // A reset may also take bytes that were on their way; never more than were sent.
        if (c.reset) {
            EXPECT_TRUE(c.body.compare(0, response.body.size(), response.body) == 0) << c.target;
        } else {
            EXPECT_TRUE(response.body == c.body) << c.target;
        }
        EXPECT_EQ(c.reset, response.reset) << c.target;
        EXPECT_EQ(c.validators, !HeaderValue(response, "ETag").empty()) << c.target;
        EXPECT_EQ(c.validators, !HeaderValue(response, "Last-Modified").empty()) << c.target;
    }
}

TEST_F(LoopbackServerTest, FlawedVariantsBreakTheirAnswersNumbersAsNamed) {
    const std::wstring name = L"Flawed.exe";
    const uint64_t size = VxDemo::InstallerSize(name);
    const std::string whole = Installer(name, 0), tail = Installer(name, 1000), head = whole.substr(0, size - 1000);
    const std::string last = std::to_string(size - 1), total = std::to_string(size), length = std::to_string(size);
    const char* range = "Range: bytes=1000-\r\n";
    const std::string parts = "--VXPART\r\nContent-Type: application/octet-stream\r\nContent-Range: bytes 1000-" + last + "/" +
                              total + "\r\n\r\n" + tail + "\r\n--VXPART--\r\n";
    const struct {
        const char* variant;
        const char* range;
        int status;             // of the first answer
        std::string contains;   // somewhere in what came
        std::string ends;       // what came ends so
    } cases[] = {
        {"multipart", range, 206, "Content-Type: multipart/byteranges; boundary=VXPART\r\nContent-Length: " +
             std::to_string(parts.size()) + "\r\nContent-Range: bytes 1000-" + last + "/" + total + "\r\n",
         "\r\n\r\n" + parts},
        {"padded", range, 206, "Content-Length: " + std::to_string(tail.size() + 6) + "\r\nContent-Range: bytes 1000-" + last,
         "\r\n\r\n\r\n\r\n\r\n" + tail},
        {"shortrange", range, 206, "Content-Range: bytes 1000-" + std::to_string(size - 2) + "/" + total + "\r\n",
         "\r\n\r\n" + tail.substr(0, tail.size() - 1)},
        {"rangebackwards", range, 206, "Content-Range: bytes 1000-999/" + total + "\r\n", "\r\n\r\n" + head},
        {"rangesigned", range, 206, "Content-Range: bytes +1000-" + last + "/" + total + "\r\n", "\r\n\r\n" + head},
        {"rangespaced", range, 206, "Content-Range: bytes 1000 - " + last + " / " + total + "\r\n", "\r\n\r\n" + head},
        {"rangeoverflow", range, 206, "Content-Range: bytes 000000000000000000001000-" + last + "/" + total + "\r\n",
         "\r\n\r\n" + head},
        {"rangeequals", range, 206, "Content-Range: bytes=1000-" + last + "/" + total + "\r\n", "\r\n\r\n" + head},
        {"rangezerototal", range, 206, "Content-Range: bytes 1000-" + last + "/0\r\n", "\r\n\r\n" + head},
        {"rangetwice", range, 206, "Content-Range: bytes 0-" + std::to_string(size - 1001) + "/" + total +
             "\r\nContent-Range: bytes 1000-" + last + "/" + total + "\r\n", "\r\n\r\n" + head},
        {"rangestartotal", range, 206, "Content-Range: bytes 1000-" + last + "/*\r\n", "\r\n\r\n" + tail},
        {"tailonly", range, 200, "Content-Length: " + std::to_string(tail.size()) + "\r\n", "\r\n\r\n" + tail},
        {"tailchunked", range, 200, "Transfer-Encoding: chunked\r\n", "\r\n0\r\n\r\n"},
        {"tailchunked", "", 200, "Content-Length: " + length + "\r\n", "\r\n\r\n" + whole},
        {"twolengths", "", 200, "Content-Length: " + length + "\r\nContent-Length: " + std::to_string(size / 2) + "\r\n",
         "\r\n\r\n" + whole},
        {"lengthlist", "", 200, "Content-Length: " + length + ", " + std::to_string(size / 2) + "\r\n", "\r\n\r\n" + whole},
        {"samelengths", "", 200, "Content-Length: " + length + ", " + length + "\r\nContent-Length: " + length + "\r\n",
         "\r\n\r\n" + whole},
        {"signedlength", "", 200, "Content-Length: +" + length + "\r\n", "\r\n\r\n" + whole},
        {"overflowlength", "", 200, "Content-Length: 00000000000000000000" + length + "\r\n", "\r\n\r\n" + whole},
        {"interim", "", 100, "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 102 Processing\r\n\r\nHTTP/1.1 103 Early Hints\r\n"
             "Link: </style.css>; rel=preload\r\n\r\nHTTP/1.1 200 OK\r\n", "\r\n\r\n" + whole},
        {"interim", range, 100, "\r\n\r\nHTTP/1.1 206 Partial Content\r\n", "\r\n\r\n" + tail},
        {"switching", "", 101, "HTTP/1.1 101 Switching Protocols\r\nConnection: Upgrade\r\nUpgrade: vexanor\r\n\r\n"
             "HTTP/1.1 200 OK\r\n", "\r\n\r\n" + whole},
        {"empty", "", 200, "Content-Length: 0\r\n", "Connection: close\r\n\r\n"},
    };
    for (const auto& c : cases) {
        const std::string target = std::string("/download/") + c.variant + "/Flawed.exe";
        Response response = Get(m_server.Port(), target, c.range);
        EXPECT_EQ(c.status, response.status) << target << " " << c.range;
        EXPECT_NE(std::string::npos, response.raw.find(c.contains)) << target << " " << c.range;
        EXPECT_TRUE(response.raw.size() >= c.ends.size() &&
                    response.raw.compare(response.raw.size() - c.ends.size(), c.ends.size(), c.ends) == 0)
            << target << " " << c.range;
    }
    EXPECT_EQ(HeaderValue(Get(m_server.Port(), "/download/Flawed.exe"), "ETag"),
              HeaderValue(Get(m_server.Port(), "/download/tailonly/Flawed.exe", range), "ETag"))
        << "the tail alone comes as the same version";

    // A trickled head comes a byte at a time: the first receive cannot hold a status line.
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(m_server.Port());
    ASSERT_EQ(0, connect(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)));
    const std::string request = "GET /download/trickled/Flawed.exe HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    send(s, request.data(), static_cast<int>(request.size()), 0);
    char first[64];
    int got = recv(s, first, sizeof(first), 0);
    closesocket(s);
    EXPECT_GE(got, 1);
    EXPECT_LT(got, 12);
    EXPECT_EQ('H', got > 0 ? first[0] : 0);
}

TEST_F(LoopbackServerTest, PagesCallTheThreeNatives) {
    Response home = Get(m_server.Port(), "/");
    EXPECT_EQ(200, home.status);
    for (const char* part : {"<title>", "<script>", "CheckSoftStat(", "<button onclick=\"DownLoadSoft(",
                             "<button onclick=\"ChangeSoftState(", "content/index/id/"})
        EXPECT_NE(std::string::npos, home.body.find(part)) << part;
    Response detail = Get(m_server.Port(), "/content/index/id/12.html");
    EXPECT_EQ(200, detail.status);
    EXPECT_NE(std::string::npos, detail.body.find("document.title = CheckSoftStat(12,"));
    EXPECT_NE(std::string::npos, detail.body.find("DownLoadSoft(12,"));
}

TEST(DemoServerProgramTest, PublishesItsUrlAndServes) {
    VxTest::ScratchFolder scratch;
    std::wstring urlFile = scratch / L"server.url";
    std::wstring command = L"\"" + VxTest::ExeDir() + L"\\VexanorDemoServer.exe\" --url-file \"" + urlFile + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                               &startup, &process));
    ASSERT_TRUE(VxTest::PumpUntil([&] { return VxTest::ReadWholeFile(urlFile).size() > 20; }, 20000));
    std::string url = VxTest::ReadWholeFile(urlFile);
    ASSERT_EQ(0u, url.find("http://127.0.0.1:")) << url;
    int port = std::atoi(url.c_str() + 17);
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    EXPECT_EQ(200, Get(static_cast<uint16_t>(port), "/").status);
    WSACleanup();
    TerminateProcess(process.hProcess, 0);
    EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(process.hProcess, 20000))
        << "the server program did not end within 20 s of being terminated";
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

}  // namespace
