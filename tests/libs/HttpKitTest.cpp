// The HTTP kit's judgement of an answer's head and of a redirect's Location, spelling by
// spelling: what the download stand-ins write or ask for rests on it.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include <Poco/URI.h>

#include "ChunkedDecoder.h"
#include "HttpAnswer.h"
#include "HttpUrl.h"

namespace {

// Feeds literal answer heads, redirect targets, dates and chunked streams to the HTTP kit and
// compares each verdict with a table. ReadHead fills an HttpHead, which the length and framing
// tests inspect directly and the range test passes on to RangeIsTheRest. Redirect targets go
// through ResolveLocation and, when accepted, back into Parse. The tests share no state, and every
// row that reads a head or a stream gets a fresh HttpHead or ChunkedDecoder. Outputs of a refused
// input are not compared, so the tables hold mere fillers there.
TEST(HttpKitTest, LengthsMustBeOnePlainNumber) {
    // Equal repeats collapse into one value, in one line or in several, while "10, 5" refuses the
    // head. The limit is on digits, not on the value: 18 digits pass, but 1234567890123456789 is
    // refused although it fits an int64_t, and so is a 10 padded with many zeros. A folded line
    // joins the value before it, so "10" followed by a folded "10" is no single number.
    const struct {
        const char* headers;
        bool parsed;
        // -1 means the head gave no length, which is different from 0, a body known to be empty.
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
        // The rows hold only fields; the status line is put in front here. The empty line that
        // ends a head on the wire is not part of what ReadHead is given.
        EXPECT_EQ(c.parsed, VxNet::HttpAnswer::ReadHead(std::string("HTTP/1.1 200 OK\r\n") + c.headers, head)) << c.headers;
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
        // Every row must pass as a head, even one with two Content-Range fields, so that a refusal
        // below is surely RangeIsTheRest's own.
        ASSERT_TRUE(VxNet::HttpAnswer::ReadHead(std::string("HTTP/1.1 206 Partial Content\r\n") + c.headers, head)) << c.headers;
        int64_t total = 0;
        // 1000 is the offset the download resumes from, the same for all rows. The known total is
        // printed too, because some rows have the same header and differ only in it.
        EXPECT_EQ(c.rest, VxNet::HttpAnswer::RangeIsTheRest(head, 1000, c.known, total)) << c.headers << c.known;
        if (c.rest) {
            EXPECT_EQ(c.total, total) << c.headers;
        }
    }
}

TEST(HttpKitTest, InterimAnswersAreEvery1xxBut101) {
    // 100 and 199 are the borders of the range. 101 is excluded because after it the connection
    // changes protocol and no further HTTP answer to the request follows.
    for (int status : {100, 102, 103, 150, 199}) EXPECT_TRUE(VxNet::HttpAnswer::IsInterim(status)) << status;
    for (int status : {101, 200, 206, 99, 304}) EXPECT_FALSE(VxNet::HttpAnswer::IsInterim(status)) << status;
}

TEST(HttpKitTest, LocationsOfOtherSchemesAreRefusedAndTheRestEncoded) {
    VxNet::HttpUrl base;
    // A relative target replaces the last segment of this path, so "c.exe" becomes
    // /download/a/c.exe and a leading "../" climbs to /download/.
    ASSERT_TRUE(VxNet::HttpUrl::Parse(std::string("http://127.0.0.1:8080/download/a/b.exe"), base));
    const std::string root = "http://127.0.0.1:8080/";
    // A scheme is recognised in any letter case, after leading spaces and with a tab, CR or LF
    // inside it; otherwise "java\tscript:/../../x.exe" would pass for a relative path.
    // "http:x.exe" is refused although its scheme is the right one, since it names no host. In
    // "./x:y.exe" the leading "./" keeps the colon from marking a scheme.
    const struct {
        const char* location;
        // What may not stand in a request goes out percent-encoded byte by byte, so a lone \xE9
        // becomes %E9 without regard to its character set. An escape already there stays: "%20"
        // does not turn into "%2520". The fragment is cut off, as it is never sent to a server,
        // and an absolute target keeps its spelling of "HTTP".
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
        // An accepted target has to survive Parse, since following a redirect means using it as
        // the next address. Refused rows give an empty string and have nothing to parse.
        if (!c.resolved.empty()) {
            EXPECT_TRUE(VxNet::HttpUrl::Parse(resolved, next)) << c.location;
        }
    }
}

// A client's reading of a head (RFC 9112 sections 2.2, 4, 5, 6.3 and RFC 9110 sections 5.3,
// 8.4): every line either read in the one way the standard gives, or the head refused.
TEST(HttpKitTest, HeadsAreReadInTheOneWayTheStandardGivesOrRefused) {
    // Framing decides most refusals: chunked together with Content-Length, chunked in HTTP/1.0, or
    // any other transfer coding leaves the end of the body in doubt. The 204 and 100 rows have no
    // body, so their odd Transfer-Encoding and "Content-Length: x" are ignored and the length
    // stays -1. Status codes must be three digits from 100 to 599 with a space after them, even
    // when no phrase follows.
    const struct {
        // A std::string rather than a char pointer, because one row holds a null byte and states
        // its length of 27; a pointer would end the text at that byte.
        std::string head;
        bool read;
        int64_t length;  // -1: none
        bool chunked;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n", true, 5, false},
        {"HTTP/1.1 200 \r\nContent-Length: 5\r\n", true, 5, false},              // an empty reason
        {"HTTP/1.1 200 Fine \t\x80\r\n", true, -1, false},                       // a reason is not read
        {"HTTP/1.0 200 OK\r\n", true, -1, false},
        {"HTTP/1.1 2000 OK\r\nContent-Length: 5\r\n", false, 0, false},          // four digits
        {"HTTP/1.1 20 OK\r\n", false, 0, false},
        {"HTTP/1.1 200\r\n", false, 0, false},                                   // no space after the code
        {"HTTP/1.1  200 OK\r\n", false, 0, false},
        {"HTTP/1.1 2x0 OK\r\n", false, 0, false},
        {"HTTP/1.1 099 OK\r\n", false, 0, false},
        {"HTTP/1.1 600 OK\r\n", false, 0, false},
        {"HTTP/2.0 200 OK\r\n", false, 0, false},
        {"HTTP/1.10 200 OK\r\n", false, 0, false},
        {"http/1.1 200 OK\r\n", false, 0, false},
        {"HTTP/1.1 200 O\x01K\r\n", false, 0, false},
        {"HTTP/1.1 200 OK\n", false, 0, false},                                  // a bare LF
        {"HTTP/1.1 200 OK\r\nX-A: a\rb\r\n", false, 0, false},                   // a bare CR
        {"HTTP/1.1 200 OK\r\nContent-Length: 5\nX-A: b\r\n", false, 0, false},
        {"HTTP/1.1 200 OK\r\n Content-Length: 10\r\n", false, 0, false},        // whitespace before the first field
        {"HTTP/1.1 200 OK\r\n\tContent-Length: 10\r\n", false, 0, false},
        {"HTTP/1.1 200 OK\r\nContent-Length : 10\r\n", false, 0, false},         // whitespace before the colon
        {"HTTP/1.1 200 OK\r\nContent-Length\t: 10\r\n", false, 0, false},
        {"HTTP/1.1 200 OK\r\n: 10\r\n", false, 0, false},
        {"HTTP/1.1 200 OK\r\nContent(Length): 10\r\n", false, 0, false},
        {"HTTP/1.1 200 OK\r\nno colon here\r\n", false, 0, false},
        {std::string("HTTP/1.1 200 OK\r\nX-A: a\0b\r\n", 27), false, 0, false},
        {"HTTP/1.1 200 OK\r\nContent-Length:\r\n 5\r\n", true, 5, false},         // folded: joined
        {"HTTP/1.1 200 OK\r\nX-Note: a\r\n\tb\r\nContent-Length: 5\r\n", true, 5, false},
        {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\ncontent-length: 5\r\n", true, 5, false},  // one list
        {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 6\r\n", false, 0, false},
        {"HTTP/1.1 200 OK\r\nContent-Length: 5, 6\r\n", false, 0, false},
        {"HTTP/1.1 200 OK\r\nContent-Length: five\r\n", false, 0, false},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n", true, -1, true},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n", true, -1, true},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: ,chunked,\r\n", true, -1, true},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Length: 5\r\n", false, 0, false},
        {"HTTP/1.0 200 OK\r\nTransfer-Encoding: chunked\r\n", false, 0, false},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: identity\r\n", false, 0, false},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\nContent-Length: 5\r\n", false, 0, false},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n", false, 0, false},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked, gzip\r\n", false, 0, false},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: notchunked\r\n", false, 0, false},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked, chunked\r\n", false, 0, false},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: identity\r\n", false, 0, false},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: \r\n", false, 0, false},
        {"HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 5\r\n", false, 0, false},
        {"HTTP/1.1 200 OK\r\nContent-Encoding: identity\r\nContent-Length: 5\r\n", true, 5, false},
        {"HTTP/1.1 200 OK\r\nContent-Encoding: identity\r\nContent-Encoding: br\r\n", false, 0, false},
        {"HTTP/1.1 204 No Content\r\nTransfer-Encoding: gzip\r\n", true, -1, false},  // no body to frame
        {"HTTP/1.1 100 Continue\r\nContent-Length: x\r\n", true, -1, false},
    };
    for (const auto& c : cases) {
        VxNet::HttpHead head;
        EXPECT_EQ(c.read, VxNet::HttpAnswer::ReadHead(c.head, head)) << c.head;
        // The head's reason field explains a refusal and is not the phrase from the status line.
        // It must be empty exactly when the head was read, so "200 OK" leaves it empty and each
        // refusal has to fill it.
        EXPECT_EQ(c.read, head.reason.empty()) << c.head << " / " << head.reason;
        if (c.read) {
            // For a chunked body the length is -1, so a caller has to look at both fields to know
            // how the body ends.
            EXPECT_EQ(c.length, head.contentLength) << c.head;
            EXPECT_EQ(c.chunked, head.chunked) << c.head;
        }
    }
}

TEST(HttpKitTest, FieldsOfOneValueSayNothingWhenGivenTwiceDifferently) {
    VxNet::HttpHead head;
    // Contradicting Location fields do not refuse the head, unlike contradicting lengths: the
    // field just comes out empty. The repeated ETag agrees with itself and is kept, quotes
    // included.
    ASSERT_TRUE(VxNet::HttpAnswer::ReadHead("HTTP/1.1 302 Found\r\nLocation: /a\r\nLocation: /b\r\nETag: \"x\"\r\n"
                                            "ETag: \"x\"\r\nLast-Modified: Thu, 01 Jan 2026 08:00:00 GMT\r\n",
                                            head));
    EXPECT_EQ("", head.location);
    EXPECT_EQ("\"x\"", head.etag);
    EXPECT_EQ("Thu, 01 Jan 2026 08:00:00 GMT", head.lastModified);
}

TEST(HttpKitTest, DatesAreComparedOnlyInTheirOneForm) {
    // Only the fixed form with a short day name, a two-digit day and "GMT" is read. The two older
    // HTTP date forms, the one with dashes and the one with the year last, are refused, as is a
    // one-digit day.
    const struct {
        const char* text;
        bool read;
        // Seconds since 1970 in UTC. For 1 January 2026, 08:00, that is 20454 days * 86400 + 28800
        // = 1767254400.
        int64_t seconds;
    } cases[] = {
        {"Thu, 01 Jan 1970 00:00:00 GMT", true, 0},
        {"Sun, 06 Nov 1994 08:49:37 GMT", true, 784111777},
        {"Thu, 01 Jan 2026 08:00:00 GMT", true, 1767254400},
        {"Sunday, 06-Nov-94 08:49:37 GMT", false, 0},
        {"Sun Nov  6 08:49:37 1994", false, 0},
        {"Sun, 06 Nov 1994 08:49:37 UTC", false, 0},
        {"Sun, 06 Nox 1994 08:49:37 GMT", false, 0},
        {"Sun, 6 Nov 1994 08:49:37 GMT", false, 0},
        {"", false, 0},
    };
    for (const auto& c : cases) {
        // Starts at -1 so that the 1970 row, which expects 0, cannot pass when ReadDate leaves the
        // value untouched.
        int64_t seconds = -1;
        EXPECT_EQ(c.read, VxNet::HttpAnswer::ReadDate(c.text, seconds)) << c.text;
        if (c.read) {
            EXPECT_EQ(c.seconds, seconds) << c.text;
        }
    }
}

TEST(HttpKitTest, ChunkFramingIsStrictToTheLastByte) {
    // An extension after ";" is skipped, and a space may stand before that ";", but "3 " with no
    // extension is refused. A trailer line needs a colon. Nothing may follow the empty line that
    // ends the stream, not even another CRLF.
    const struct {
        std::string stream;
        bool ok;
        std::string data;
    } cases[] = {
        {"3\r\nabc\r\n0\r\n\r\n", true, "abc"},
        {"3;x=1\r\nabc\r\n0\r\n\r\n", true, "abc"},
        {"3 ;x\r\nabc\r\n0\r\n\r\n", true, "abc"},
        {"3\r\nabc\r\n0\r\nX-Sum: 1\r\n\r\n", true, "abc"},
        {"3 x\r\nabc\r\n0\r\n\r\n", false, ""},
        {"3 \r\nabc\r\n0\r\n\r\n", false, ""},
        {"3\r\nabc\r\n0\r\nno colon\r\n\r\n", false, ""},
        {"3\r\nabc\r\n0\r\n\r\nX", false, ""},
        {"3\r\nabc\r\n0\r\n\r\n\r\n", false, ""},
    };
    for (const auto& c : cases) {
        VxNet::ChunkedDecoder decoder;
        // Decode works in place and moves the data to the front of the buffer, so it gets a copy
        // and the row's text stays whole for the failure message.
        std::string buffer = c.stream;
        size_t decoded = 0;
        // Both must hold: the bytes were accepted, and the stream has reached its end.
        const bool ok = decoder.Decode(&buffer[0], buffer.size(), decoded) && decoder.Done();
        EXPECT_EQ(c.ok, ok) << c.stream;
        if (c.ok) {
            // Only the first decoded bytes are data, 3 of the 13 in the first row. What lies
            // behind them is leftover framing.
            EXPECT_EQ(c.data, buffer.substr(0, decoded)) << c.stream;
        }
    }
}

// Every example of RFC 3986 sections 5.4.1 and 5.4.2, against their base.
TEST(HttpKitTest, ReferencesResolveAsTheUriStandardsExamples) {
    // The last segment is "d;p", parameters included, and "q" is the query. So "g" replaces "d;p"
    // and drops "?q", "?y" keeps "d;p" and changes only the query, and an empty reference keeps
    // both.
    const std::string base = "http://a/b/c/d;p?q";
    const struct {
        const char* reference;
        const char* target;
    } cases[] = {
        {"g:h", "g:h"}, {"g", "http://a/b/c/g"}, {"./g", "http://a/b/c/g"}, {"g/", "http://a/b/c/g/"},
        {"/g", "http://a/g"}, {"//g", "http://g"}, {"?y", "http://a/b/c/d;p?y"}, {"g?y", "http://a/b/c/g?y"},
        {"#s", "http://a/b/c/d;p?q#s"}, {"g#s", "http://a/b/c/g#s"}, {"g?y#s", "http://a/b/c/g?y#s"},
        {";x", "http://a/b/c/;x"}, {"g;x", "http://a/b/c/g;x"}, {"g;x?y#s", "http://a/b/c/g;x?y#s"},
        {"", "http://a/b/c/d;p?q"}, {".", "http://a/b/c/"}, {"./", "http://a/b/c/"}, {"..", "http://a/b/"},
        {"../", "http://a/b/"}, {"../g", "http://a/b/g"}, {"../..", "http://a/"}, {"../../", "http://a/"},
        {"../../g", "http://a/g"},
        // 5.4.2, abnormal examples
        {"../../../g", "http://a/g"}, {"../../../../g", "http://a/g"}, {"/./g", "http://a/g"},
        {"/../g", "http://a/g"}, {"g.", "http://a/b/c/g."}, {".g", "http://a/b/c/.g"}, {"g..", "http://a/b/c/g.."},
        {"..g", "http://a/b/c/..g"}, {"./../g", "http://a/b/g"}, {"./g/.", "http://a/b/c/g/"},
        {"g/./h", "http://a/b/c/g/h"}, {"g/../h", "http://a/b/c/h"}, {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
        {"g;x=1/../y", "http://a/b/c/y"}, {"g?y/./x", "http://a/b/c/g?y/./x"}, {"g?y/../x", "http://a/b/c/g?y/../x"},
        {"g#s/./x", "http://a/b/c/g#s/./x"}, {"g#s/../x", "http://a/b/c/g#s/../x"}, {"http:g", "http:g"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.target, VxNet::HttpUrl::ResolveReference(base, c.reference)) << c.reference;
    }
    // The two a download met: a query alone, and a "/" inside the base's query.
    EXPECT_EQ("http://h/rq/dir/file?v=2", VxNet::HttpUrl::ResolveReference("http://h/rq/dir/file", "?v=2"));
    // The base's path ends at "?", so its last segment is "get" and y.bin lands beside it. Cutting
    // at the last "/" of the whole text would give "get?f=/pub/y.bin" instead.
    EXPECT_EQ("http://h/rs/dir/y.bin", VxNet::HttpUrl::ResolveReference("http://h/rs/dir/get?f=/pub/x", "y.bin"));
}

// Why the kit resolves references itself rather than with Poco's URI: Poco keeps the path
// decoded and encodes it again, and drops empty segments, so it names other resources than
// the standard does. Should Poco ever resolve these as the standard does, this fails, and the
// kit can take Poco's URI instead.
TEST(HttpKitTest, PocoUriNamesOtherResourcesThanTheStandard) {
    const struct {
        const char* base;
        const char* reference;
        // Serves both checks: the kit must produce exactly this, and Poco must produce something
        // else.
        const char* target;
    } cases[] = {
        {"http://a/b%2Fc/d", "g", "http://a/b%2Fc/g"},      // an encoded "/" is no segment border
        {"http://a/b/c/d", "g(1).exe", "http://a/b/c/g(1).exe"},  // sub-delims stay as they are
        {"http://a/b/c/d", "g//h", "http://a/b/c/g//h"},    // an empty segment is a segment
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.target, VxNet::HttpUrl::ResolveReference(c.base, c.reference)) << c.reference;
        Poco::URI poco(c.base);
        // Poco resolves inside the object itself, so each row needs a URI made anew from its base.
        poco.resolve(c.reference);
        // This passes only as long as Poco differs in every row; a single row that begins to agree
        // is enough to fail the test.
        EXPECT_NE(c.target, poco.toString()) << c.reference;
    }
}

}  // namespace
