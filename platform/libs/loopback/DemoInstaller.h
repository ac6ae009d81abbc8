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

}  // namespace VxDemo
