// The rules an answer's head must keep before a byte of its body is taken as part of a file,
// one function per rule, so that every client of the kit judges an answer the same way. A
// head that breaks a rule is never written: its caller starts over without a range or fails.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace VxNet {

struct HttpHead;

// Numbers in a head longer than this are refused: 18 digits stay below 2^63, so no sum or
// comparison of two of them can overflow.
constexpr size_t kHeadNumberDigits = 18;

namespace AnswerCheck {

// "bytes first-last/total" ("*" for a total the server does not know: total -1), or a 416's
// "bytes */total" (first and last -1).
struct ByteRange {
    int64_t first = -1;
    int64_t last = -1;
    int64_t total = -1;
};

// An interim answer (100 Continue, 103 Early Hints...) comes before the real one and is read
// past; 101 is no interim answer but a switch the client never asked for.
bool IsInterim(int status);

// Every Content-Length value of a head (each header, each item of a list) must be the same
// plain number: two lengths mean the body's end cannot be known. `length` -1 when none was
// given; false when they differ or one is no number.
bool ReadLength(const std::vector<std::string>& values, int64_t& length);

// One Content-Range header in the strict form; false for none, for two, and for anything else
// (signs, spaces inside, "bytes=", numbers too long, a last byte before the first, a total
// that does not hold the range).
bool ReadRange(const std::vector<std::string>& values, ByteRange& range);

// A 206 is the rest of the file from `asked` when its range runs from there to the last byte
// of `knownTotal` (-1: unknown, then the range's own total), it is a single part, and its
// Content-Length (when given and not chunked) counts exactly those bytes. `total` gets the
// file's whole size.
bool RangeIsTheRest(const HttpHead& head, int64_t asked, int64_t knownTotal, int64_t& total);

// A 200 to a resume request, under the validator the part was kept with, vouches for the
// same version: its length (-1: not told) must then be the one recorded (-1: not recorded).
bool WholeFitsRecord(int64_t length, int64_t recordedTotal);

}  // namespace AnswerCheck

}  // namespace VxNet
