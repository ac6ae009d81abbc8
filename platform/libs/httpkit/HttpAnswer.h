// The one reader of an HTTP/1.x answer's head for every client of the kit: the status line,
// the field lines and how long the body is, read as the standard has a client read them. A
// head that cannot be read in exactly one way is refused with its reason; nothing is guessed,
// so that no byte a server did not mean as the file is ever written as the file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace VxNet {

// Numbers in a head longer than this are refused: 18 digits stay below 2^63, so no sum or
// comparison of two of them can overflow.
constexpr size_t kHeadNumberDigits = 18;

struct HttpHead {
    int status = 0;
    int minorVersion = 1;        // of "HTTP/1.x"
    // How the body ends: after contentLength bytes, with the last chunk, or with the close.
    // -1: no length (chunked, or the close ends the body).
    int64_t contentLength = -1;
    bool chunked = false;
    // From the one well-formed Content-Range, else all -1: a 206's first and last byte and
    // total (-1 for "*"), a 416's "bytes */N" total.
    int64_t rangeStart = -1;
    int64_t rangeEnd = -1;
    int64_t rangeTotal = -1;
    bool multipart = false;      // Content-Type multipart/...: parts with heads of their own
    // Fields that hold one value: empty when absent or given twice with different values.
    std::string etag;            // as sent, quotes and "W/" included
    std::string lastModified;
    std::string date;
    std::string location;
    std::string reason;          // why the head was refused; empty for a head that was read
};

namespace HttpAnswer {

// "bytes first-last/total" ("*" for a total the server does not know: total -1), or a 416's
// "bytes */total" (first and last -1).
struct ByteRange {
    int64_t first = -1;
    int64_t last = -1;
    int64_t total = -1;
};

// Reads a head: its lines each ended by CRLF, the empty line that ends it left out. False,
// with `head.reason` set, for anything the standard does not let a client read one way: a
// status line other than "HTTP/1.x", a space, three digits and a space; a bare CR or LF; a
// line led by whitespace before the first field; a field line without a colon, with a name
// that is no token (whitespace before the colon included) or with a NUL; a body whose length
// the head does not settle; a transfer coding other than chunked, or a content coding other
// than identity (those bytes are not the file). Folded lines are joined with a space and the
// lines of one field into one list.
bool ReadHead(const std::string& text, HttpHead& head);

// A character of a token (a field name, a coding): letters, digits and !#$%&'*+-.^_`|~.
bool IsTokenChar(unsigned char ch);

// An interim answer (100 Continue, 103 Early Hints...) comes before the real one and is read
// past; 101 is no interim answer but a switch the client never asked for.
bool IsInterim(int status);

// Every Content-Length value (each item of the field's list) must be the same plain number:
// two lengths mean the body's end cannot be known. `length` -1 when there is none; false when
// they differ or one is no number.
bool ReadLength(const std::string& list, int64_t& length);

// One Content-Range value in the strict form; false for anything else (signs, spaces inside,
// "bytes=", numbers too long, a last byte before the first, a total that does not hold the range).
bool ReadRange(const std::string& value, ByteRange& range);

// A 206 is the rest of the file from `asked` when its range runs from there to the last byte
// of `knownTotal` (-1: unknown, then the range's own total), it is a single part, and its
// Content-Length (when given) counts exactly those bytes. `total` gets the file's whole size.
bool RangeIsTheRest(const HttpHead& head, int64_t asked, int64_t knownTotal, int64_t& total);

// A 200 that carries the validators of a version the client has kept vouches for that
// version: its length (-1: not told) must then be the one recorded (-1: not recorded).
bool WholeFitsRecord(int64_t length, int64_t recordedTotal);

// An IMF-fixdate ("Sun, 06 Nov 1994 08:49:37 GMT") as seconds since 1970; false for anything
// else (the obsolete forms included: a date that cannot be compared is not relied on).
bool ReadDate(const std::string& text, int64_t& seconds);

}  // namespace HttpAnswer

}  // namespace VxNet
