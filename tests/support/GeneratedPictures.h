// Picture files written by the tests themselves, small and exact: a PNG of black 1-bit grey
// pixels with as many text chunks as asked, and a progressive grey JPEG of mid-grey pixels
// with as many scans as asked (one DC scan, then AC scans that code nothing but runs of empty
// blocks, a few bytes each). Users need zlib, which the framework links.
#pragma once

#include <windows.h>

#include <zlib.h>

#include <string>

namespace VxTest {

inline void PutBigEndian(std::string& out, DWORD value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

inline std::string PngChunkOf(const char* type, const std::string& data)
{
    std::string chunk;
    PutBigEndian(chunk, static_cast<DWORD>(data.size()), 4);
    const std::string body = std::string(type, 4) + data;
    chunk += body;
    PutBigEndian(chunk, crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())), 4);
    return chunk;
}

// IHDR, textChunks tEXt chunks, emptyDataChunks empty IDAT chunks, the IDAT chunk of the
// pixels and IEND.
inline std::string GreyPng(DWORD width, DWORD height, DWORD textChunks = 0, DWORD emptyDataChunks = 0)
{
    std::string header;
    PutBigEndian(header, width, 4);
    PutBigEndian(header, height, 4);
    header += std::string("\x01\x00\x00\x00\x00", 5);  // 1 bit, grey, deflate, no filter, no interlace
    const std::string raw(static_cast<size_t>(height) * (1 + (width + 7) / 8), '\0');  // filter 0, black
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    compress2(reinterpret_cast<Bytef*>(&packed[0]), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
              static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION);
    packed.resize(packedSize);

    std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + PngChunkOf("IHDR", header);
    const std::string text = PngChunkOf("tEXt", std::string("a\0b", 3));
    png.reserve(png.size() + text.size() * textChunks + 12 * emptyDataChunks + packed.size() + 32);
    for (DWORD i = 0; i < textChunks; ++i) png += text;
    const std::string emptyData = PngChunkOf("IDAT", "");
    for (DWORD i = 0; i < emptyDataChunks; ++i) png += emptyData;
    return png + PngChunkOf("IDAT", packed) + PngChunkOf("IEND", "");
}

// An icon whose one image is the given PNG, as icons of 256 pixels are stored.
inline std::string IconOfPng(const std::string& png, BYTE side)
{
    std::string icon("\0\0\1\0\1\0", 6);
    icon += static_cast<char>(side);
    icon += static_cast<char>(side);
    icon += std::string("\0\0\1\0\x20\0", 6);  // no palette, one plane, 32 bits
    for (DWORD value : {static_cast<DWORD>(png.size()), 22ul})
        for (int i = 0; i < 4; ++i) icon.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    return icon + png;
}

// Entropy-coded bits, a 0xFF byte followed by the stuffed zero.
class JpegBitWriter {
public:
    explicit JpegBitWriter(std::string& out) : m_out(out) {}
    void Put(DWORD bits, int count)
    {
        for (int i = count - 1; i >= 0; --i) {
            m_byte = (m_byte << 1) | ((bits >> i) & 1);
            if (++m_count == 8) Emit();
        }
    }
    void Flush()
    {
        while (m_count != 0) Put(1, 1);  // padded with ones
    }

private:
    void Emit()
    {
        m_out.push_back(static_cast<char>(m_byte));
        if (m_byte == 0xFF) m_out.push_back('\0');
        m_byte = 0;
        m_count = 0;
    }
    std::string& m_out;
    DWORD m_byte = 0;
    int m_count = 0;
};

// A side x side grey picture (side a multiple of 8) in scans scans (at least 1).
inline std::string ProgressiveJpeg(DWORD side, DWORD scans)
{
    std::string jpeg("\xFF\xD8", 2);
    auto segment = [&jpeg](BYTE marker, const std::string& body) {
        jpeg += '\xFF';
        jpeg += static_cast<char>(marker);
        PutBigEndian(jpeg, static_cast<DWORD>(body.size() + 2), 2);
        jpeg += body;
    };
    segment(0xDB, std::string(1, '\0') + std::string(64, '\x01'));  // one flat quantisation table
    std::string frame("\x08", 1);
    PutBigEndian(frame, side, 2);
    PutBigEndian(frame, side, 2);
    frame += std::string("\x01\x01\x11\x00", 4);  // one component, no subsampling, table 0
    segment(0xC2, frame);
    // DC: one code "0", difference category 0. AC: 4-bit codes r for the end-of-band runs EOBr.
    std::string dcTable("\x00\x01", 2);
    dcTable += std::string(15, '\0') + std::string(1, '\0');
    segment(0xC4, dcTable);
    std::string acTable("\x10\x00\x00\x00\x0F", 5);
    acTable += std::string(12, '\0');
    for (int r = 0; r < 15; ++r) acTable.push_back(static_cast<char>(r << 4));
    segment(0xC4, acTable);

    const DWORD blocks = (side / 8) * (side / 8);
    segment(0xDA, std::string("\x01\x01\x00\x00\x00\x00", 6));  // DC, first pass
    JpegBitWriter dc(jpeg);
    for (DWORD i = 0; i < blocks; ++i) dc.Put(0, 1);
    dc.Flush();
    for (DWORD scan = 1; scan < scans; ++scan) {
        segment(0xDA, std::string("\x01\x01\x00\x01\x3F\x00", 6));  // AC 1..63, first pass
        JpegBitWriter ac(jpeg);
        for (DWORD left = blocks; left != 0;) {
            const DWORD run = left < 32767 ? left : 32767;
            int r = 0;
            while ((2u << r) <= run) ++r;
            ac.Put(static_cast<DWORD>(r), 4);
            if (r != 0) ac.Put(run - (1u << r), r);
            left -= run;
        }
        ac.Flush();
    }
    return jpeg + std::string("\xFF\xD9", 2);
}

}  // namespace VxTest
