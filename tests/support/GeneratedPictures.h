// Picture files written by the tests themselves, small and exact: a PNG of black 1-bit grey
// pixels with as many text chunks as asked, and a progressive grey JPEG of mid-grey pixels
// with as many scans as asked (one DC scan, then AC scans that code nothing but runs of empty
// blocks, a few bytes each). Users need zlib, which the framework links.
#pragma once

#include <windows.h>

#include <zlib.h>

#include <string>
#include <vector>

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

inline void PutLittleEndian(std::string& out, DWORD value, int bytes)
{
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The GIF code stream of width x height pixels of colour 0 (a palette of four), in sub-blocks:
// the variable-length LZW of the format, a fresh table at 4095 codes.
inline std::string GifPixelData(DWORD width, DWORD height)
{
    const int minCodeSize = 2;
    const DWORD clearCode = 1u << minCodeSize;
    std::string packed;
    DWORD bitBuffer = 0;
    int bitCount = 0;
    int codeSize = minCodeSize + 1;
    auto put = [&](DWORD code) {
        bitBuffer |= code << bitCount;
        bitCount += codeSize;
        while (bitCount >= 8) {
            packed.push_back(static_cast<char>(bitBuffer & 0xFF));
            bitBuffer >>= 8;
            bitCount -= 8;
        }
    };
    // Every pixel is colour 0, so the table is one chain: code c + 1 extends code c by one pixel.
    DWORD maxCode = clearCode + 1;
    DWORD runCode = 0xFFFFFFFF;  // the code of the pixels read and not yet written
    DWORD chainEnd = 0;  // the code for the longest run of zeros in the table
    put(clearCode);
    const ULONGLONG pixels = static_cast<ULONGLONG>(width) * height;
    for (ULONGLONG i = 0; i < pixels; ++i) {
        if (runCode == 0xFFFFFFFF) {
            runCode = 0;
            continue;
        }
        const DWORD extended = runCode == 0 ? (chainEnd != 0 ? clearCode + 2 : 0) : runCode + 1;
        if (extended != 0 && extended <= chainEnd) {
            runCode = extended;
            continue;
        }
        put(runCode);
        chainEnd = ++maxCode;
        if (maxCode >= (1u << codeSize)) ++codeSize;
        if (maxCode == 4095) {
            put(clearCode);
            codeSize = minCodeSize + 1;
            maxCode = clearCode + 1;
            chainEnd = 0;
        }
        runCode = 0;
    }
    if (runCode != 0xFFFFFFFF) put(runCode);
    put(clearCode);  // as encoders end: a fresh table, then the end code at the smallest size
    codeSize = minCodeSize + 1;
    put(clearCode + 1);
    if (bitCount > 0) packed.push_back(static_cast<char>(bitBuffer & 0xFF));
    std::string data(1, static_cast<char>(minCodeSize));
    for (size_t at = 0; at < packed.size(); at += 255) {
        const size_t count = packed.size() - at < 255 ? packed.size() - at : 255;
        data.push_back(static_cast<char>(count));
        data.append(packed, at, count);
    }
    return data + std::string(1, '\0');
}

// An animated GIF of frames frames, each the whole width x height canvas in colour 0 (black).
inline std::string AnimatedGif(DWORD width, DWORD height, DWORD frames)
{
    std::string gif = "GIF89a";
    PutLittleEndian(gif, width, 2);
    PutLittleEndian(gif, height, 2);
    gif += std::string("\x81\x00\x00", 3);  // a global table of four colours
    gif += std::string("\x00\x00\x00\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF", 12);
    std::string frame("\x21\xF9\x04\x00\x0A\x00\x00\x00", 8);  // a tenth of a second each
    frame += '\x2C';
    PutLittleEndian(frame, 0, 4);
    PutLittleEndian(frame, width, 2);
    PutLittleEndian(frame, height, 2);
    frame += '\0';
    frame += GifPixelData(width, height);
    gif.reserve(gif.size() + frame.size() * frames + 1);
    for (DWORD i = 0; i < frames; ++i) gif += frame;
    return gif + ";";
}

// A little-endian TIFF of pages pages, each side x side 8-bit grey pixels sharing one strip.
inline std::string MultiPageTiff(DWORD side, DWORD pages)
{
    std::string tiff("II*\0", 4);
    const DWORD stripOffset = 8;
    PutLittleEndian(tiff, stripOffset + side * side, 4);  // the first directory follows the strip
    tiff += std::string(static_cast<size_t>(side) * side, '\x80');
    const DWORD directorySize = 2 + 9 * 12 + 4;
    tiff.reserve(tiff.size() + static_cast<size_t>(directorySize) * pages);
    for (DWORD page = 0; page < pages; ++page) {
        const struct {
            WORD tag, type;
            DWORD value;
        } entries[] = {{256, 4, side}, {257, 4, side}, {258, 3, 8}, {259, 3, 1}, {262, 3, 1},
                       {273, 4, stripOffset}, {277, 3, 1}, {278, 4, side}, {279, 4, side * side}};
        PutLittleEndian(tiff, 9, 2);
        for (const auto& entry : entries) {
            PutLittleEndian(tiff, entry.tag, 2);
            PutLittleEndian(tiff, entry.type, 2);
            PutLittleEndian(tiff, 1, 4);
            PutLittleEndian(tiff, entry.value, 4);
        }
        const DWORD next = page + 1 < pages ? static_cast<DWORD>(tiff.size() + 4) : 0;
        PutLittleEndian(tiff, next, 4);
    }
    return tiff;
}

// A bottom-up BMP of width x height pixels of `bits` (1, 4, 8 with a grey palette; 24 or 32),
// every pixel the palette's middle or mid-grey.
inline std::string GreyBmp(DWORD width, DWORD height, DWORD bits = 8)
{
    const DWORD colours = bits <= 8 ? (1u << bits) : 0;
    const DWORD stride = (width * bits + 31) / 32 * 4;
    const DWORD offset = 14 + 40 + 4 * colours;
    std::string bmp("BM", 2);
    PutLittleEndian(bmp, offset + stride * height, 4);
    PutLittleEndian(bmp, 0, 4);
    PutLittleEndian(bmp, offset, 4);
    for (DWORD value : {40ul, width, height}) PutLittleEndian(bmp, value, 4);
    PutLittleEndian(bmp, 1, 2);
    PutLittleEndian(bmp, bits, 2);
    for (DWORD value : {0ul, stride * height, 2835ul, 2835ul, colours, 0ul}) PutLittleEndian(bmp, value, 4);
    for (DWORD i = 0; i < colours; ++i) {
        const char grey = static_cast<char>(i * 255 / (colours - 1));
        bmp += std::string(3, grey) + '\0';
    }
    return bmp + std::string(static_cast<size_t>(stride) * height, '\x80');
}

// An icon whose images are DIBs of the given sides at `bits` a pixel, each with its mask, every
// entry of the directory claiming `listedSide` (0: the image's own side, as writers do).
inline std::string IconOfDibs(const std::vector<DWORD>& sides, DWORD bits = 32, BYTE listedSide = 0)
{
    std::string icon("\0\0\1\0", 4);
    PutLittleEndian(icon, static_cast<DWORD>(sides.size()), 2);
    std::string images;
    const DWORD first = 6 + 16 * static_cast<DWORD>(sides.size());
    for (DWORD side : sides) {
        const DWORD colours = bits <= 8 ? (1u << bits) : 0;
        const DWORD rows = side * ((side * bits + 31) / 32 * 4) + side * ((side + 31) / 32 * 4);
        std::string image;
        for (DWORD value : {40ul, side, side * 2}) PutLittleEndian(image, value, 4);
        PutLittleEndian(image, 1, 2);
        PutLittleEndian(image, bits, 2);
        for (DWORD value : {0ul, rows, 0ul, 0ul, 0ul, 0ul}) PutLittleEndian(image, value, 4);
        image += std::string(4 * static_cast<size_t>(colours), '\x40');
        image += std::string(rows, '\0');
        const BYTE listed = listedSide != 0 ? listedSide : static_cast<BYTE>(side >= 256 ? 0 : side);
        icon += static_cast<char>(listed);
        icon += static_cast<char>(listed);
        icon += std::string("\0\0\1\0", 4);
        PutLittleEndian(icon, bits, 2);
        PutLittleEndian(icon, static_cast<DWORD>(image.size()), 4);
        PutLittleEndian(icon, first + static_cast<DWORD>(images.size()), 4);
        images += image;
    }
    return icon + images;
}

// A little-endian TIFF of one side x side page of 8-bit grey in tiles of tile x tile pixels.
inline std::string TiledTiff(DWORD side, DWORD tile)
{
    const DWORD across = (side + tile - 1) / tile, tiles = across * across, tileBytes = tile * tile;
    std::string tiff("II*\0", 4);
    const DWORD pixels = 8, offsets = pixels + tiles * tileBytes, counts = offsets + 4 * tiles;
    PutLittleEndian(tiff, counts + 4 * tiles, 4);
    tiff += std::string(static_cast<size_t>(tiles) * tileBytes, '\x80');
    for (DWORD i = 0; i < tiles; ++i) PutLittleEndian(tiff, pixels + i * tileBytes, 4);
    for (DWORD i = 0; i < tiles; ++i) PutLittleEndian(tiff, tileBytes, 4);
    const struct {
        WORD tag, type;
        DWORD count, value;
    } entries[] = {{256, 4, 1, side}, {257, 4, 1, side}, {258, 3, 1, 8}, {259, 3, 1, 1}, {262, 3, 1, 1},
                   {277, 3, 1, 1}, {322, 4, 1, tile}, {323, 4, 1, tile}, {324, 4, tiles, tiles == 1 ? pixels : offsets},
                   {325, 4, tiles, tiles == 1 ? tileBytes : counts}};
    PutLittleEndian(tiff, 10, 2);
    for (const auto& entry : entries) {
        PutLittleEndian(tiff, entry.tag, 2);
        PutLittleEndian(tiff, entry.type, 2);
        PutLittleEndian(tiff, entry.count, 4);
        PutLittleEndian(tiff, entry.value, 4);
    }
    PutLittleEndian(tiff, 0, 4);
    return tiff;
}

}  // namespace VxTest
