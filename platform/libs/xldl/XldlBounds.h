// Every bound a server's answer or a resume record can reach in the engine, in one place: past
// any of them the task fails (or starts over) instead of waiting, growing or following for good.
#pragma once
#include <windows.h>

#include <cstddef>

#include "HttpAnswer.h"
#include "ChunkedDecoder.h"

namespace VxXl {

// A connection that delivers nothing for this long fails its task, so that the user sees a
// failed download instead of a frozen one. The whole head, interim answers included, must
// come within it too, counted from the request: a head trickled a byte at a time never
// stalls, and would otherwise hold its task for a day and a half.
constexpr DWORD kStallTimeoutMs = 30000;
// A head is a few hundred bytes; this leaves room for long cookies and many interim answers.
constexpr size_t kHeadBytesLimit = 64 * 1024;
// Redirects followed for one request: browsers stop at about 20, a download link needs 1 or 2.
constexpr int kRedirectLimit = 5;
// A number in a head (a length, a range): more digits than this could overflow a sum.
constexpr size_t kHeadNumberDigits = VxNet::kHeadNumberDigits;
// A chunk's size line or a trailer: long enough for any extension, short enough to hold.
constexpr size_t kChunkLineLimit = VxNet::ChunkedDecoder::kLineLimit;
// A chunk's size in hex digits: a chunk of 2^60 bytes is no chunk of ours.
constexpr int kChunkSizeDigits = VxNet::ChunkedDecoder::kSizeDigits;

// A resume record holds a URL, two validators and three numbers: a few hundred bytes. What a
// record says past this many bytes is not read, so a grown or foreign one cannot hold memory.
constexpr DWORD kPartRecordBytes = 64 * 1024;

}  // namespace VxXl
