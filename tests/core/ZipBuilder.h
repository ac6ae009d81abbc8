// Writes small zip archives in memory for the reader's tests, including hostile ones.
#pragma once

#include <windows.h>
#include <zlib.h>

#include <optional>
#include <string>
#include <vector>

namespace VxTest {

// Builds a zip archive in a string. BuildZip appends a local header, name, extra block and payload
// for each entry, and collects the matching central records in a second string that goes after the
// last payload, followed by the end record. Optional fields of an entry replace the computed
// values unchecked, which is how headers come to contradict the payload. BuiltZip returns where
// the central records and the end record start, so a test can patch a finished archive in place
// with SetU16At and SetU32At.
struct ZipTestEntry {
    std::string name;
    std::string data;
    int method = Z_DEFLATED;
    DWORD externalAttributes = 0x81A40000;  // a Unix regular file, rw-r--r--
    // 12:34:56. DOS time counts seconds in steps of two, so 56 is stored as 28 and the word is
    // 0x645C.
    WORD dosTime = (12 << 11) | (34 << 5) | (56 / 2);
    WORD dosDate = ((2020 - 1980) << 9) | (6 << 5) | 15;
    std::string localExtra;
    // Hostile variations, written to both headers so that they agree with each other.
    std::optional<DWORD> crc;
    std::optional<DWORD> compressedSize;
    std::optional<DWORD> uncompressedSize;
    std::optional<WORD> localMethod;  // only the local header
    bool damageData = false;          // overwrite the middle of the stored/deflated bytes
    // Bytes already deflated, shared by many entries of a large package (not owned): data may
    // then stay empty, with crc and uncompressedSize given.
    const std::string* deflated = nullptr;
};

struct BuiltZip {
    std::string bytes;
    // Counted from the start of bytes, prefix included, so they can go straight to SetU16At; the
    // offsets stored inside the archive leave the prefix out.
    std::vector<size_t> centralOffsets;  // of each central record
    size_t endRecordOffset = 0;
};

// Appends the low 16 bits, low byte first, and drops the rest. A name, comment or entry count must
// stay below 65,536 to be recorded in full.
inline void PutU16(std::string& out, DWORD value)
{
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

// Low half first, so 0x04034b50 comes out as the bytes 50 4B 03 04.
inline void PutU32(std::string& out, DWORD value)
{
    PutU16(out, value & 0xFFFF);
    PutU16(out, value >> 16);
}

inline void SetU16At(std::string& out, size_t at, DWORD value)
{
    out[at] = static_cast<char>(value & 0xFF);
    out[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

inline void SetU32At(std::string& out, size_t at, DWORD value)
{
    SetU16At(out, at, value & 0xFFFF);
    SetU16At(out, at + 2, value >> 16);
}

inline std::string RawDeflate(const std::string& data)
{
    z_stream z = {};
    // Negative window bits give a bare deflate stream without the zlib header and checksum, the
    // form a zip member holds.
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound needs the initialised stream. A buffer of at least that size lets the single
    // Z_FINISH call below write everything, and resize then cuts it to the bytes produced.
    std::string out(deflateBound(&z, static_cast<uLong>(data.size())) + 16, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(&out[0]);
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// An Info-ZIP "UT" block holding only the last-write time.
inline std::string UnixTimeExtra(LONG lastWrite)
{
    std::string extra;
    PutU16(extra, 0x5455);
    PutU16(extra, 5);
    extra.push_back('\x01');
    PutU32(extra, static_cast<DWORD>(lastWrite));
    return extra;
}

inline BuiltZip BuildZip(const std::vector<ZipTestEntry>& entries, const std::string& prefix = std::string(),
                         const std::string& comment = std::string())
{
    BuiltZip zip;
    std::string& out = zip.bytes;
    out = prefix;
    std::string central;
    for (const ZipTestEntry& e : entries) {
        // Shared deflated bytes win over method and data. They are copied, so damaging one entry's
        // payload leaves the other entries that share them intact.
        std::string payload = e.deflated != nullptr ? *e.deflated : e.method == Z_DEFLATED ? RawDeflate(e.data) : e.data;
        // The size stays the same and the checksum still comes from data. A payload of 9 bytes has
        // bytes 3 to 5 overwritten; one of 4 bytes or fewer is left alone.
        if (e.damageData && payload.size() > 4)
            for (size_t i = payload.size() / 3; i < payload.size() * 2 / 3; ++i)
                payload[i] = static_cast<char>(0xFF ^ (i * 37));
        DWORD crc = e.crc.value_or(crc32(0, reinterpret_cast<const Bytef*>(e.data.data()),
                                         static_cast<uInt>(e.data.size())));
        DWORD compressed = e.compressedSize.value_or(static_cast<DWORD>(payload.size()));
        DWORD uncompressed = e.uncompressedSize.value_or(static_cast<DWORD>(e.data.size()));
        // Relative to the end of the prefix: behind a prefix of 100 bytes the first entry still
        // records offset 0, as if the prefix had been put in front of a finished archive.
        DWORD localOffset = static_cast<DWORD>(out.size() - prefix.size());

        PutU32(out, 0x04034b50);
        PutU16(out, 20);
        PutU16(out, 0);
        PutU16(out, e.localMethod.value_or(static_cast<WORD>(e.method)));
        PutU16(out, e.dosTime);
        PutU16(out, e.dosDate);
        PutU32(out, crc);
        PutU32(out, compressed);
        PutU32(out, uncompressed);
        PutU16(out, static_cast<DWORD>(e.name.size()));
        PutU16(out, static_cast<DWORD>(e.localExtra.size()));
        out += e.name;
        out += e.localExtra;
        out += payload;

        zip.centralOffsets.push_back(central.size());
        PutU32(central, 0x02014b50);
        // With host 3 the upper half of externalAttributes is read as a Unix mode: 0x81A4 is octal
        // 100644.
        PutU16(central, (3 << 8) | 20);  // made by Unix
        PutU16(central, 20);
        PutU16(central, 0);
        PutU16(central, static_cast<DWORD>(e.method));
        PutU16(central, e.dosTime);
        PutU16(central, e.dosDate);
        PutU32(central, crc);
        PutU32(central, compressed);
        PutU32(central, uncompressed);
        PutU16(central, static_cast<DWORD>(e.name.size()));
        // No extra field here: localExtra goes into the local header only, so the two headers can
        // differ in extra length.
        PutU16(central, 0);
        PutU16(central, 0);
        PutU16(central, 0);
        PutU16(central, 0);
        PutU32(central, e.externalAttributes);
        PutU32(central, localOffset);
        central += e.name;
    }
    DWORD directoryOffset = static_cast<DWORD>(out.size() - prefix.size());
    // Until now the offsets counted within central. Its place is known only after the last
    // payload, so they are shifted just before it is appended.
    for (size_t& offset : zip.centralOffsets)
        offset += out.size();
    out += central;
    zip.endRecordOffset = out.size();
    PutU32(out, 0x06054b50);
    PutU16(out, 0);
    PutU16(out, 0);
    PutU16(out, static_cast<DWORD>(entries.size()));
    PutU16(out, static_cast<DWORD>(entries.size()));
    PutU32(out, static_cast<DWORD>(central.size()));
    PutU32(out, directoryOffset);
    PutU16(out, static_cast<DWORD>(comment.size()));
    out += comment;
    return zip;
}

}  // namespace VxTest
