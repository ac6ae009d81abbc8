// The HTTP kit's judgement of an answer's head and of a redirect's Location, spelling by
// spelling: what the download stand-ins write or ask for rests on it.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "AnswerCheck.h"
#include "HttpGet.h"
#include "HttpUrl.h"

namespace {

TEST(HttpKitTest, LengthsMustBeOnePlainNumber) {
    const struct {
        const char* headers;
        bool parsed;
        int64_t length;
    } cases[] = {
        {"", true, -1},
        {"Content-Length: 10\r\n", true, 10},
        {"Content-Length: 0\r\n", true, 0},
        {"Content-Length: 10, 10\r\n", true, 10},
        {"Content-Length: 10,10 , 10\r\n", true, 10},
        {"Content-Length: 10\r\ncontent-length: 10\r\n", true, 10},
        {"Content-Length: 123456789012345678\r\n", true, 123456789012345678},
        {"Content-Length: 10\r\nContent-Length: 5\r\n", false, 0},
        {"Content-Length: 10, 5\r\n", false, 0},
        {"Content-Length: 10, 10\r\nContent-Length: 11\r\n", false, 0},
        {"Content-Length: +10\r\n", false, 0},
        {"Content-Length: -1\r\n", false, 0},
        {"Content-Length: 0x10\r\n", false, 0},
        {"Content-Length: 1 0\r\n", false, 0},
        {"Content-Length: 10,\r\n", false, 0},
        {"Content-Length: \r\n", false, 0},
        {"Content-Length: 1234567890123456789\r\n", false, 0},
        {"Content-Length: 00000000000000000000010\r\n", false, 0},
        {"Content-Length: 10\r\n , 5\r\n", false, 0},
        {"Content-Length: 10\r\n\t10\r\n", false, 0},
    };
    for (const auto& c : cases) {
        VxNet::HttpHead head;
        EXPECT_EQ(c.parsed, VxNet::HttpGet::ParseHead(std::string("HTTP/1.1 200 OK\r\n") + c.headers, head)) << c.headers;
        if (c.parsed) {
            EXPECT_EQ(c.length, head.contentLength) << c.headers;
        }
    }
}

TEST(HttpKitTest, A206IsTheRestOnlyWhenEveryNumberAddsUp) {
    const struct {
        const char* headers;
        int64_t known;  // the total the first answer gave; -1: none
        bool rest;
        int64_t total;
    } cases[] = {
        {"Content-Range: bytes 1000-4999/5000\r\n", 5000, true, 5000},
        {"Content-Range: Bytes 1000-4999/5000\r\nContent-Length: 4000\r\n", 5000, true, 5000},
        {"Content-Range: bytes 1000-4999/5000\r\n", -1, true, 5000},
        {"Content-Range: bytes 1000-4999/*\r\n", 5000, true, 5000},
        {"Content-Range: bytes 1000-4999/5000\r\nTransfer-Encoding: chunked\r\n", 5000, true, 5000},
        {"Content-Range: bytes 1000-4999/*\r\n", -1, false, 0},
        {"Content-Range: bytes 1000-4998/5000\r\n", 5000, false, 0},
        {"Content-Range: bytes 1000-4999/5001\r\n", 5000, false, 0},
        {"Content-Range: bytes 1000-5000/5000\r\n", 5000, false, 0},
        {"Content-Range: bytes 999-4999/5000\r\n", 5000, false, 0},
        {"Content-Range: bytes 1000-999/5000\r\n", 5000, false, 0},
        {"Content-Range: bytes 1000-999/1000\r\n", 1000, false, 0},
        {"Content-Range: bytes 1000-4999/0\r\n", 5000, false, 0},
        {"Content-Range: bytes 1000-4999/0\r\n", -1, false, 0},
        {"Content-Range: bytes +1000-4999/5000\r\n", 5000, false, 0},
        {"Content-Range: bytes 1000-+4999/5000\r\n", 5000, false, 0},
        {"Content-Range: bytes 1000-4999/+5000\r\n", 5000, false, 0},
        {"Content-Range: bytes 1000 - 4999/5000\r\n", 5000, false, 0},
        {"Content-Range: bytes 1000-4999 / 5000\r\n", 5000, false, 0},
        {"Content-Range: bytes  1000-4999/5000\r\n", 5000, false, 0},
        {"Content-Range: bytes\t1000-4999/5000\r\n", 5000, false, 0},
        {"Content-Range: bytes=1000-4999/5000\r\n", 5000, false, 0},
        {"Content-Range: bytes:1000-4999/5000\r\n", 5000, false, 0},
        {"Content-Range: bytes1000-4999/5000\r\n", 5000, false, 0},
        {"Content-Range: octets 1000-4999/5000\r\n", 5000, false, 0},
        {"Content-Range: 1000-4999/5000\r\n", 5000, false, 0},
        {"Content-Range: bytes 0000000000000000001000-4999/5000\r\n", 5000, false, 0},
        {"Content-Range: bytes 1000-4999/99999999999999999999999\r\n", -1, false, 0},
        {"Content-Range: bytes 1000-4999/5000, 1000-4999/5000\r\n", 5000, false, 0},
        {"Content-Range: bytes 1000-4999/5000\r\nContent-Range: bytes 1000-4999/5000\r\n", 5000, false, 0},
        {"Content-Range: bytes 1000-4999/5000\r\n bytes 0-3999/5000\r\n", 5000, false, 0},
        {"Content-Range: bytes 1000-4999/5000\r\nContent-Length: 4006\r\n", 5000, false, 0},
        {"Content-Range: bytes 1000-4999/5000\r\nContent-Length: 3999\r\n", 5000, false, 0},
        {"Content-Range: bytes 1000-4999/5000\r\nContent-Type: multipart/byteranges; boundary=x\r\n", 5000, false, 0},
        {"Content-Range: bytes 1000-4999/5000\r\nContent-Type: Multipart/ByteRanges; boundary=x\r\n", 5000, false, 0},
        {"Content-Range: bytes */5000\r\n", 5000, false, 0},
        {"Content-Range: bytes 1000-/5000\r\n", 5000, false, 0},
        {"", 5000, false, 0},
    };
    for (const auto& c : cases) {
        VxNet::HttpHead head;
        ASSERT_TRUE(VxNet::HttpGet::ParseHead(std::string("HTTP/1.1 206 Partial Content\r\n") + c.headers, head)) << c.headers;
        int64_t total = 0;
        EXPECT_EQ(c.rest, VxNet::AnswerCheck::RangeIsTheRest(head, 1000, c.known, total)) << c.headers << c.known;
        if (c.rest) {
            EXPECT_EQ(c.total, total) << c.headers;
        }
    }
}

TEST(HttpKitTest, InterimAnswersAreEvery1xxBut101) {
    for (int status : {100, 102, 103, 150, 199}) EXPECT_TRUE(VxNet::AnswerCheck::IsInterim(status)) << status;
    for (int status : {101, 200, 206, 99, 304}) EXPECT_FALSE(VxNet::AnswerCheck::IsInterim(status)) << status;
}

TEST(HttpKitTest, LocationsOfOtherSchemesAreRefusedAndTheRestEncoded) {
    VxNet::HttpUrl base;
    ASSERT_TRUE(VxNet::HttpUrl::Parse(std::string("http://127.0.0.1:8080/download/a/b.exe"), base));
    const std::string root = "http://127.0.0.1:8080/";
    const struct {
        const char* location;
        std::string resolved;  // "" for refused
    } cases[] = {
        {"file:///etc/passwd", ""},
        {"FILE:///C:/Windows/win.ini", ""},
        {"https://127.0.0.1:8080/x.exe", ""},
        {"HtTpS://127.0.0.1:8080/x.exe", ""},
        {"ftp://127.0.0.1/x.exe", ""},
        {"javascript:alert(1)", ""},
        {"  JavaScript:/../../x.exe", ""},
        {"java\tscript:/../../x.exe", ""},
        {"java\r\nscript:/../../x.exe", ""},
        {"data:text/plain,x", ""},
        {"mailto:a@b.c", ""},
        {"C:\\evil.exe", ""},
        {"http:x.exe", ""},
        {"c.exe", root + "download/a/c.exe"},
        {"c.exe#part", root + "download/a/c.exe"},
        {"/d.exe#", root + "d.exe"},
        {"#only", root + "download/a/b.exe"},
        {"HTTP://127.0.0.1:8080/d.exe#x y", "HTTP://127.0.0.1:8080/d.exe"},
        {"//127.0.0.1:8080/s p.exe", root + "s%20p.exe"},
        {"/x y.exe", root + "x%20y.exe"},
        {"/\xC3\xA9t\xE9.exe", root + "%C3%A9t%E9.exe"},
        {"/a\rb\nc\x01\x7F.exe", root + "a%0Db%0Ac%01%7F.exe"},
        {"x.exe?q=a b", root + "download/a/x.exe?q=a%20b"},
        {"./x:y.exe", root + "download/a/x:y.exe"},
        {"../%20.exe", root + "download/%20.exe"},
    };
    for (const auto& c : cases) {
        std::string resolved = base.ResolveLocation(c.location);
        EXPECT_EQ(c.resolved, resolved) << c.location;
        VxNet::HttpUrl next;
        if (!c.resolved.empty()) {
            EXPECT_TRUE(VxNet::HttpUrl::Parse(resolved, next)) << c.location;
        }
    }
}

}  // namespace
