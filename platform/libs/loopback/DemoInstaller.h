// Deterministic demo installers shared by the loopback server (which serves them) and the
// function library stand-in (which checks a downloaded file's size before "installing" it).
// Header only: both sides must compute the same bytes without linking to each other.
#pragma once
#include <cstdint>
#include <string>

namespace VxDemo {

// URL paths of the loopback server, relative to its root "http://127.0.0.1:<port>/".
// The installer name is always the URL's last segment.
constexpr const char* kInstallerPath = "download/";           // plain, full speed, Range honoured
constexpr const char* kThrottledPath = "download/throttled/"; // slow, for progress and pause tests
constexpr const char* kHeldPath = "download/held/";           // body held until released by a test
constexpr const char* kDroppedPath = "download/dropped/";     // connection dropped half-way
constexpr const char* kMissingPath = "download/missing/";     // always 404
constexpr const char* kNoRangePath = "download/norange/";     // ignores Range, always 200
// "download/sized/<bytes>/<name>": the same content rule at a chosen size (benchmarks).
constexpr const char* kSizedPath = "download/sized/";
// Content that changes after the first request for its path: "changed" keeps the size,
// "grown" adds half of it. Every later request gets version 1 (see VersionKey).
constexpr const char* kChangedPath = "download/changed/";
constexpr const char* kGrownPath = "download/grown/";
constexpr const char* kNoIfRangePath = "download/noifrange/";  // Range honoured whatever If-Range says
constexpr const char* kWeakTagPath = "download/weaktag/";      // only a weak ETag beside Last-Modified
constexpr const char* kChunkedPath = "download/chunked/";      // "Transfer-Encoding: chunked"
constexpr const char* kBadChunkPath = "download/badchunk/";    // chunked, a malformed chunk at the middle
constexpr const char* kStalledPath = "download/stalled/";      // the body stops at the middle for good
constexpr const char* kUnsatisfiablePath = "download/unsatisfiable/";  // 416 to every request
constexpr const char* kUnsizedPath = "download/unsized/";      // neither a length nor chunks: the close ends it
constexpr const char* kResetPath = "download/reset/";          // the connection is reset at the middle
constexpr const char* kOffRangePath = "download/offrange/";    // a Range gets a 206 from half the asked offset
constexpr const char* kTrailingPath = "download/trailing/";    // a line end after the announced body
constexpr const char* kNoValidatorPath = "download/novalidator/";  // neither ETag nor Last-Modified
// Redirects: "redirect<code>/" answers <code> with an absolute Location to the same path
// without that segment, "relredirect<code>/" with a relative one ("../"), for 301, 302, 303,
// 307 and 308; "loop/" sends a request back to itself and "away/" to a host that is not this
// machine; "schemeless/" and "schemelessaway/" answer 302 with a Location without scheme,
// "//127.0.0.1:<port>/..." and "//vexanor.invalid/...".
// "download/redirect301/relredirect307/<name>" takes two hops.
constexpr const char* kLoopPath = "download/loop/";
constexpr const char* kAwayPath = "download/away/";
// The variants above combine: "download/held/norange/<name>" holds and ignores Range.

// FNV-1a over the name's UTF-16 units: stable across builds and targets.
inline uint32_t NameHash(const std::wstring& name) {
    uint32_t hash = 2166136261u;
    for (wchar_t ch : name) {
        hash ^= static_cast<uint16_t>(ch);
        hash *= 16777619u;
    }
    return hash;
}

// Between 64 KiB and about 2 MiB, so a catalogue of hundreds stays quick to serve.
inline uint64_t InstallerSize(const std::wstring& name) {
    return 65536u + (NameHash(name) % (2u * 1024u * 1024u - 65536u));
}

// Starts with "MZ" so the file looks like a program; the rest is a cheap keyed pattern.
inline uint8_t InstallerByte(const std::wstring& name, uint64_t offset) {
    if (offset == 0) return 'M';
    if (offset == 1) return 'Z';
    uint32_t x = NameHash(name) ^ static_cast<uint32_t>(offset * 2654435761u) ^ static_cast<uint32_t>(offset >> 32);
    x ^= x >> 13;
    x *= 0x5bd1e995u;
    x ^= x >> 15;
    return static_cast<uint8_t>(x);
}

// The content rule's key for a version of a changing file: version 0 is the name itself.
inline std::wstring VersionKey(const std::wstring& name, int version) {
    return version == 0 ? name : name + L"~v" + std::to_wstring(version);
}

// The size of a version: "grown" files add half of their first size from version 1 on.
inline uint64_t VersionSize(uint64_t firstSize, bool grown, int version) {
    return grown && version > 0 ? firstSize + firstSize / 2 : firstSize;
}

}  // namespace VxDemo
