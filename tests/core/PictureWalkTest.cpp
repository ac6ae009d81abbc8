// Damaged and hostile pictures of every format a skin or a background may hold, each made here
// from a real one damaged one way: refused with one line naming it, or drawn; never the end of
// the program, never minutes or gigabytes. The rows that once ended the process, and the
// mutations, run in a child process of this program, so that a crash fails its row and not the
// whole suite.
#include "DuiSystem.h"  // first: the framework's headers order winsock2.h before windows.h

#include <gtest/gtest.h>
#include <psapi.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ControlBaseFont.h"
#include "DuiDraw.h"
#include "DuiLoadBudget.h"
#include "GeneratedPictures.h"
#include "ScratchFolder.h"
#include "SkinTestSupport.h"

using SkinTest::Framework;

namespace {

// ---- Damage ------------------------------------------------------------------------------------

std::string Little32(DWORD value)
{
    // Low byte first, the order in which BMP, icon and little-endian TIFF files keep their
    // numbers: 0x100000 gives the bytes 00 00 10 00.
    std::string out;
    VxTest::PutLittleEndian(out, value, 4);
    return out;
}

// Overwrites in place and keeps the file's length, as long as `with` fits before the end. An
// offset past the end throws std::out_of_range. The bytes come by value, so the caller's sound
// original stays whole for the next row.
std::string Replaced(std::string bytes, size_t at, const std::string& with)
{
    bytes.replace(at, with.size(), with);
    return bytes;
}

// A zlib stream of `megabytes` MiB of zeros, a few hundred bytes a MiB: one flushed block of a
// MiB repeated (each starts afresh at a byte boundary), then the end and the stream's checksum.
std::string ZerosBomb(DWORD megabytes)
{
    // One MiB of zeros is the input of both feeding passes, so the bomb can be put together from
    // compressed pieces without a gigabyte ever being held or compressed.
    const std::string zeros(1 << 20, '\0');
    z_stream z = {};
    deflateInit(&z, Z_BEST_COMPRESSION);
    // Runs one deflate call and returns just the bytes it wrote. A MiB of zeros shrinks to about a
    // KiB, so the 64 KiB buffer holds a whole pass and no second call is needed to finish the
    // flush.
    auto pass = [&z, &zeros](int flush, bool feed) {
        std::string out(64 * 1024, '\0');
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        z.avail_in = feed ? static_cast<uInt>(zeros.size()) : 0;
        z.next_out = reinterpret_cast<Bytef*>(&out[0]);
        z.avail_out = static_cast<uInt>(out.size());
        deflate(&z, flush);
        out.resize(out.size() - z.avail_out);
        return out;
    };
    // The order of the passes matters. The first output also carries the stream's header, so it
    // may appear once only. The second is a bare block which, after a full flush, refers to
    // nothing before it and can be repeated. The last holds the end of the stream and its
    // checksum.
    const std::string head = pass(Z_FULL_FLUSH, true);
    const std::string block = pass(Z_FULL_FLUSH, true);
    std::string tail = pass(Z_FINISH, false);
    deflateEnd(&z);
    std::string bomb = head;
    // Starts at 1 because the head already holds the first MiB; `megabytes` must therefore be at
    // least 1.
    for (DWORD i = 1; i < megabytes; ++i) bomb += block;
    // Adler-32 of n zeros: its low half stays 1, its high half is n modulo 65521.
    const ULONGLONG n = static_cast<ULONGLONG>(megabytes) << 20;
    // The four bytes dropped are the checksum of the two MiB really fed to deflate; the one put in
    // their place is that of the repeated length. For 1024 MiB, n is 2^30, n modulo 65521 is 49197
    // (0xC02D), and the checksum is 0xC02D0001.
    tail.resize(tail.size() - 4);
    VxTest::PutBigEndian(tail, static_cast<DWORD>(((n % 65521) << 16) | 1), 4);
    return bomb + tail;
}

// The PNG with the chunk put right after its header chunk.
std::string WithChunkAfterHeader(const std::string& png, const char* type, const std::string& data)
{
    // 33 is the 8-byte signature plus the header chunk: 4 bytes of length, 4 of type, 13 of data
    // and 4 of CRC.
    return png.substr(0, 33) + VxTest::PngChunkOf(type, data) + png.substr(33);
}

// Removes the first chunk of the type, which must be present. The search is for the bare letters,
// so their first match must be the chunk's type field and not bytes inside the data of an earlier
// chunk.
std::string WithoutChunk(const std::string& png, const char* type)
{
    const size_t at = png.find(type) - 4;
    // The length is big-endian and stands just before the type. Without the casts to BYTE, a char
    // of 0x80 or more would be sign-extended and spoil the sum.
    const size_t length = (static_cast<BYTE>(png[at]) << 24) | (static_cast<BYTE>(png[at + 1]) << 16) |
                          (static_cast<BYTE>(png[at + 2]) << 8) | static_cast<BYTE>(png[at + 3]);
    // A chunk takes 12 bytes besides its data: length, type and CRC.
    return png.substr(0, at) + png.substr(at + 12 + length);
}

// The offset of the entry of `tag` in the first directory of a little-endian TIFF.
size_t TiffEntry(const std::string& tiff, WORD tag)
{
    // Bytes 4 to 7 of the file hold the offset of the first directory, which opens with a 2-byte
    // count followed by entries of 12 bytes each. Entry 2 of a directory at offset 100 thus starts
    // at 100 + 2 + 24 = 126.
    const size_t directory = *reinterpret_cast<const DWORD*>(tiff.data() + 4);
    const WORD count = *reinterpret_cast<const WORD*>(tiff.data() + directory);
    for (size_t i = 0; i < count; ++i) {
        const size_t entry = directory + 2 + 12 * i;
        if (*reinterpret_cast<const WORD*>(tiff.data() + entry) == tag) return entry;
    }
    return std::string::npos;
}

// Overwrites the last four bytes of the tag's entry, after its tag (2 bytes), type (2) and count
// (4). Depending on the type and count, that field is the value itself or the offset of the
// values. The tag must be in the first directory, as npos is not checked for here.
std::string WithTiffValue(const std::string& tiff, WORD tag, DWORD value)
{
    return Replaced(tiff, TiffEntry(tiff, tag) + 8, Little32(value));
}

// kEither asks only that the load comes back within the memory limit: neither its answer nor its
// log lines are checked.
enum Outcome { kDrawn, kRefused, kEither };

// One row drives the whole check: its file is written to the skin folder, loaded twice and looked
// up in the log, so a new case needs nothing but a new row.
struct HostileRow {
    const char* file;
    std::string bytes;
    Outcome outcome;
    const char* line;  // the refusal's line after "<file> failed, ", when refused
};

std::vector<HostileRow> HostileRows()
{
    const std::string bmp = VxTest::GreyBmp(64, 64);
    const std::string png = VxTest::GreyPng(16, 16);
    const std::string icon = VxTest::IconOfDibs({32});
    const std::string tiff = VxTest::MultiPageTiff(16, 1);
    const std::string tiled = VxTest::TiledTiff(32, 16);
    const std::string gif = VxTest::AnimatedGif(16, 16, 1);
    const std::string jpeg = VxTest::ProgressiveJpeg(64, 3);
    // One GiB once inflated, about a MiB as stored; the rows that hold it stay small on disk.
    const std::string bomb = ZerosBomb(1024);
    std::string loop = tiff;  // the one page's "next" points back at it
    loop.replace(loop.size() - 4, 4, loop.substr(4, 4));
    // Bytes 4 to 7 lead to the first page, and the last four bytes are the second page's "next".
    // The chain becomes first, second, first, so a check that only looks for a page pointing at
    // itself would miss it.
    std::string twoPageLoop = VxTest::MultiPageTiff(16, 2);
    twoPageLoop.replace(twoPageLoop.size() - 4, 4, twoPageLoop.substr(4, 4));
    std::string badCrc = png;
    // The signature, length, type and data of the header chunk take 8 + 4 + 4 + 13 = 29 bytes, so
    // its CRC starts at offset 29. The header's fields stay sound, and only the CRC check can
    // refuse the file.
    badCrc[29] ^= 0x40;  // a byte of the header chunk's CRC
    // BMP offsets count from the file's start, so they include its 14-byte file header: the
    // height, 8 bytes into the next header, is at 22. An icon's first image follows a 6-byte
    // directory header and one 16-byte entry, hence 22 + 8 for that image's height. In the JPEG,
    // the two sizes come 5 bytes after the start of the frame marker, and 0xEA60 is 60000. Strings
    // with zero bytes inside carry an explicit length, since a plain literal would end at the
    // first zero.
    return {
        // BMP
        {"sound.bmp", bmp, kDrawn, nullptr},
        {"offset_far.bmp", Replaced(bmp, 10, Little32(0x7FFFFFFF)), kRefused, "its pixels do not lie after its palette"},
        {"offset_past_end.bmp", Replaced(bmp, 10, Little32(0x100000)), kRefused, "its pixels do not lie after its palette"},
        {"offset_near_end.bmp", Replaced(bmp, 10, Little32(static_cast<DWORD>(bmp.size() - 8))), kRefused,
         "its pixel rows run past the end"},
        {"rows_lie.bmp", Replaced(bmp, 22, Little32(6400)), kRefused, "its pixel rows run past the end"},
        {"cut.bmp", bmp.substr(0, bmp.size() / 2), kRefused, "its pixel rows run past the end"},
        {"palette_lies.bmp", Replaced(bmp, 46, Little32(100000)), kRefused, "its palette is larger"},
        {"header_size_lies.bmp", Replaced(bmp, 14, Little32(64)), kRefused, "its header is of no known size"},
        {"depth_lies.bmp", Replaced(bmp, 28, std::string("\x07\x00", 2)), kRefused, "bit depth are no picture's"},
        {"compression_lies.bmp", Replaced(bmp, 30, Little32(4)), kRefused, "its compression does not match"},
        // PNG
        {"sound.png", png, kDrawn, nullptr},
        {"ztxt_bomb.png", WithChunkAfterHeader(png, "zTXt", std::string("Comment\0\0", 9) + bomb), kDrawn, nullptr},
        {"itxt_bomb.png", WithChunkAfterHeader(png, "iTXt", std::string("Comment\0\1\0\0\0", 12) + bomb), kDrawn, nullptr},
        {"iccp_bomb.png", WithChunkAfterHeader(png, "iCCP", std::string("icc\0\0", 5) + bomb), kDrawn, nullptr},
        {"length_past_end.png", Replaced(png, 33, std::string("\x7F\xFF\xFF\xF0", 4)), kRefused,
         "a chunk runs past the end of the file"},
        {"bad_crc.png", badCrc, kRefused, "a chunk fails its CRC"},
        {"cut.png", png.substr(0, png.size() - 20), kRefused, "PNG file"},
        {"no_data.png", WithoutChunk(png, "IDAT"), kRefused, "it has no image data"},
        {"unknown_critical.png", WithChunkAfterHeader(png, "ABCD", "x"), kRefused, "a critical chunk no decoder knows"},
        {"second_header.png", WithChunkAfterHeader(png, "IHDR", png.substr(16, 13)), kRefused, "no valid header chunk"},
        // Icons
        {"sound.ico", icon, kDrawn, nullptr},
        {"png_inside.ico", VxTest::IconOfPng(WithChunkAfterHeader(png, "zTXt", std::string("c\0\0", 3) + bomb), 16), kDrawn,
         nullptr},
        {"directory_lies.ico", VxTest::IconOfDibs({5000}, 1, 16), kRefused, "5000 x 5000 pixels exceed the limit"},
        {"image_past_end.ico", Replaced(icon, 18, Little32(0x7FFFFFF0)), kRefused, "its size cannot be read"},
        {"image_size_lies.ico", Replaced(icon, 14, Little32(0x7FFFFFF0)), kRefused, "an image lies outside the file"},
        {"rows_past_bytes.ico", Replaced(icon, 22 + 8, Little32(640)), kRefused, "an image's rows run past"},
        {"count_lies.ico", Replaced(icon, 4, std::string("\xFF\xFF", 2)), kRefused, "its size cannot be read"},
        {"cut.ico", icon.substr(0, icon.size() - 100), kRefused, "an image lies outside the file"},
        // TIFF
        {"sound.tif", tiff, kDrawn, nullptr},
        {"tiled.tif", tiled, kDrawn, nullptr},
        {"huge_tiles.tif", WithTiffValue(WithTiffValue(tiled, 322, 0x10000), 323, 0x10000), kRefused,
         "its tiles are larger than its page"},
        {"tile_past_end.tif", WithTiffValue(VxTest::TiledTiff(16, 16), 324, 0x7FFFFFF0), kRefused,
         "a strip or tile lies past the end"},
        {"strip_past_end.tif", WithTiffValue(tiff, 273, 0x100000), kRefused, "a strip or tile lies past the end"},
        {"strip_bytes_lie.tif", WithTiffValue(tiff, 279, 0x7FFFFFFF), kRefused, "a strip or tile lies past the end"},
        {"values_past_end.tif", Replaced(tiled, TiffEntry(tiled, 324) + 8, Little32(0x7FFFFFF0)), kRefused,
         "a tag's values lie past the end"},
        {"looping.tif", loop, kRefused, "its chain of pages loops"},
        {"two_page_loop.tif", twoPageLoop, kRefused, "its chain of pages loops"},
        {"directory_past_end.tif", Replaced(tiff, 4, Little32(0x7FFFFFF0)), kRefused, "its size cannot be read"},
        // GIF and JPEG, read as before
        {"sound.gif", gif, kDrawn, nullptr},
        {"cut.gif", gif.substr(0, gif.size() / 2), kEither, nullptr},
        {"sound.jpg", jpeg, kDrawn, nullptr},
        {"cut.jpg", jpeg.substr(0, jpeg.size() / 2), kEither, nullptr},
        {"huge.jpg", Replaced(jpeg, jpeg.find("\xFF\xC2") + 5, std::string("\xEA\x60\xEA\x60", 4)), kRefused,
         "60000 x 60000 pixels exceed the limit"},
        // No reader: no decoder
        {"text.png", "this is no picture", kRefused, "its size cannot be read"},
    };
}

SIZE_T PeakOfTheProcess()
{
    // The peak is a high-water mark that never falls. A difference of two readings therefore shows
    // only growth beyond the highest point so far: with a peak of 60 MB, a load that reaches 50 MB
    // adds 0, and one that reaches 70 MB adds 10.
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    return counters.PeakWorkingSetSize;
}

size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    // Moves on by one character after a match, so overlapping matches count too: "aa" occurs twice
    // in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// A program folder whose skin folder holds the files, with the framework log on.
struct PictureSkin {
    explicit PictureSkin(const std::vector<std::pair<std::string, std::string>>& files)
    {
        // The folders must exist before the files are written into them, and the log folder before
        // the framework opens its log there.
        for (const wchar_t* folder : {L"xml", L"skins", L"log"}) CreateDirectoryW((root / folder).c_str(), nullptr);
        VxTest::WriteWholeFile(root / L"xml\\resource.xml",
                               SkinTest::ResourceList("<res type=\"cfg\" name=\"logfile\" value=\"skin.log\"/>\n"
                                                      "<res type=\"cfg\" name=\"loglevel\" value=\"1\"/>\n"));
        // Names are widened byte by byte, which is right for plain ASCII names only.
        for (const auto& file : files)
            VxTest::WriteWholeFile(root / (L"skins\\" + std::wstring(file.first.begin(), file.first.end())), file.second);
    }
    std::string Log() const { return VxTest::ReadWholeFile(root / L"log\\skin.log"); }
    VxTest::ScratchFolder root;
};

// ---- The child process ---------------------------------------------------------------------------

// Runs one disabled test of this program in a child process and shows the line of its figures
// (the one starting with pszFigures). The answer is whether the child ended on its own with
// every test passed.
::testing::AssertionResult RunInAChild(const wchar_t* pszTest, const char* pszFigures)
{
    VxTest::ScratchFolder folder;
    const std::wstring outputPath = folder / L"child.txt";
    // The handle must be inheritable, and CreateProcessW must be told to pass handles on; without
    // either, the child could not write to this file.
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE output = CreateFileW(outputPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                CREATE_ALWAYS, 0, nullptr);
    wchar_t program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    // The tests run here are disabled so that a normal run of the suite skips them. The filter
    // needs the full name, DISABLED_ included.
    std::wstring command = L"\"" + std::wstring(program) + L"\" --gtest_also_run_disabled_tests --gtest_filter=" + pszTest;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = output;
    startup.hStdError = output;
    PROCESS_INFORMATION child{};
    // CreateProcessW may write into the command line it is given, so it gets the string's own
    // buffer and not a constant.
    const BOOL started = CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &child);
    CloseHandle(output);
    if (!started) return ::testing::AssertionFailure() << "the child did not start";
    WaitForSingleObject(child.hProcess, INFINITE);
    // Starts as a failure, so that the child does not count as passed if its exit code cannot be
    // read.
    DWORD code = 1;
    GetExitCodeProcess(child.hProcess, &code);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    const std::string printed = VxTest::ReadWholeFile(outputPath);
    const size_t figures = printed.find(pszFigures);
    // Printed through "%s" so that a percent sign in the child's output is not taken for a format.
    if (figures != std::string::npos) printf("%s", printed.substr(figures, printed.find('\n', figures) + 1 - figures).c_str());
    // The exit code alone is not enough: a filter that matches no test also ends with 0. Asking
    // for one passed test makes a misspelled name fail.
    if (code == 0 && printed.find("[  PASSED  ] 1 test") != std::string::npos) return ::testing::AssertionSuccess();
    // The end of what it printed: the row it began last, and its failures.
    size_t from = printed.size();
    // Steps back one newline a turn, up to 40. Output with fewer lines runs into npos, which the
    // next line turns into the start of the text.
    for (int lines = 0; lines < 40 && from != std::string::npos && from > 0; ++lines) from = printed.rfind('\n', from - 1);
    from = from == std::string::npos ? 0 : from;
    // In hex, because a crash ends the process with an exception code such as 0xC0000005, known by
    // that form.
    return ::testing::AssertionFailure() << "the child ended with code 0x" << std::hex << code << ", last:\n"
                                         << printed.substr(from);
}

// The child's trace of where it is: the last row begun before a crash names the row.
void Trace(const char* pszWhat)
{
    fprintf(stdout, "row %s\n", pszWhat);
    // Output sent to a file is buffered in full, and a crash would lose what is still in the
    // buffer, the name of the guilty row with it.
    fflush(stdout);
}

}  // namespace

// ---- Every format, damaged one way a row ----------------------------------------------------------

TEST(PictureWalkChild, DISABLED_EveryHostileRowInASkinAndAsTheBackground)
{
    const std::vector<HostileRow> rows = HostileRows();
    std::vector<std::pair<std::string, std::string>> files;
    for (const HostileRow& row : rows) files.emplace_back(row.file, row.bytes);
    PictureSkin skin(files);
    double slowest = 0;
    SIZE_T largest = 0;
    {
        // The framework lives in this inner block, so it is gone before the log is read and
        // counted below.
        Framework framework(skin.root.Path(), L"xml\\resource.xml");
        for (const HostileRow& row : rows) {
            Trace(row.file);
            const CString strSkinFile = L"skins\\" + CString(row.file);
            const CString strBackground = CString(skin.root.Path().c_str()) + L"\\" + strSkinFile;
            // Read before the first load and again after the second, so the time and the growth of
            // a row cover both ways of loading it.
            const SIZE_T nPeakBefore = PeakOfTheProcess();
            const auto start = std::chrono::steady_clock::now();
            Gdiplus::Image* pImage = nullptr;
            const BOOL bInSkin = framework->LoadImageFile(strSkinFile, FALSE, pImage);
            // Takes ownership at once, so the image is freed at the end of each pass, while the
            // framework still stands.
            std::unique_ptr<Gdiplus::Image> pOwned(pImage);
            CBitmap bitmap;
            CSize size;
            // The background is loaded as the bitmap of the file the user chose.
            const BOOL bAsBackground = framework->LoadBitmapFile(strBackground, bitmap, size);
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const SIZE_T nGrowth = PeakOfTheProcess() - nPeakBefore;
            // The parentheses keep the max macro of windows.h from being expanded here.
            slowest = (std::max)(slowest, seconds);
            largest = (std::max)(largest, nGrowth);
            printf("  %s: %.3f s, peak grew %u KB\n", row.file, seconds, static_cast<unsigned>(nGrowth / 1024));
            if (row.outcome != kEither) {
                EXPECT_EQ(row.outcome == kDrawn, bInSkin != FALSE) << row.file;
                EXPECT_EQ(row.outcome == kDrawn, bAsBackground != FALSE) << row.file;
            }
            if (bInSkin) {
                EXPECT_GT(pOwned->GetWidth(), 0u) << row.file;
            }
            // Pictures of these rows are a few KB decoded; a decoder that inflates what it
            // never draws takes hundreds of MB.
            EXPECT_LT(nGrowth, 48u * 1024 * 1024) << row.file;
        }
    }
    printf("slowest row %.3f s, largest peak growth %u KB\n", slowest, static_cast<unsigned>(largest / 1024));
    const std::string log = skin.Log();
    for (const HostileRow& row : rows) {
        // Lines are counted by the file's name, so no row's name may be the tail of another's. A
        // row "loop.tif" would also find the two lines of "two_page_loop.tif" and count 4 instead
        // of 2.
        const std::string failed = std::string(row.file) + " failed, ";
        if (row.outcome == kRefused) {
            // One line in the skin, one as the background, each naming the fault.
            EXPECT_EQ(2u, Occurrences(log, failed)) << row.file << "\n" << log;
            const size_t at = log.find(failed);
            // An ASSERT, because the substr below would throw at npos. Only the first of the two
            // lines is compared with the row's text.
            ASSERT_NE(std::string::npos, at) << row.file;
            const std::string line = log.substr(at, log.find('\n', at) - at);
            EXPECT_NE(std::string::npos, line.find(row.line)) << line;
        } else if (row.outcome == kDrawn) {
            EXPECT_EQ(0u, Occurrences(log, failed)) << row.file << "\n" << log;
        }
    }
}

TEST(PictureWalk, DamagedAndHostilePicturesAreRefusedWithTheirLineOrDrawnAndNoneEndsTheProgram)
{
    EXPECT_TRUE(RunInAChild(L"PictureWalkChild.DISABLED_EveryHostileRowInASkinAndAsTheBackground", "slowest row"));
}

// ---- Mutations of a sound file of each format -------------------------------------------------------

namespace {

// The PNG's chunks given CRCs that match again, so that a mutation reaches past the CRC check.
void MendPngCrcs(std::string& png)
{
    // Starts after the 8-byte signature. Each step moves on by at least 12 bytes, so the walk ends
    // even when all lengths are 0.
    for (size_t at = 8; at + 12 <= png.size();) {
        const DWORD length = (static_cast<BYTE>(png[at]) << 24) | (static_cast<BYTE>(png[at + 1]) << 16) |
                             (static_cast<BYTE>(png[at + 2]) << 8) | static_cast<BYTE>(png[at + 3]);
        // A mutated length may point anywhere. Taking away from the size, which the loop's
        // condition keeps from going below 0, avoids a sum that could overflow in a 32-bit build.
        // The chunks from here on keep their CRCs.
        if (length > png.size() - at - 12) return;
        // The CRC covers the type and the data but not the length, hence the start at + 4 and the
        // size length + 4. For the header chunk at offset 8 with 13 bytes of data, it is written
        // at 8 + 8 + 13 = 29, and the next chunk starts at 33.
        const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + at + 4), static_cast<uInt>(length + 4));
        std::string field;
        VxTest::PutBigEndian(field, static_cast<DWORD>(crc), 4);
        png.replace(at + 8 + length, 4, field);
        at += 12 + length;
    }
}

std::string Mutated(const std::string& sound, std::mt19937& random, bool bPng)
{
    std::string bytes = sound;
    // Values at the edges of signed and unsigned fields of 1, 2 and 4 bytes, and the file's own
    // size and one more, which test the bounds of offsets and lengths.
    const DWORD values[] = {0, 1, 0xFF, 0xFFFF, 0x7FFF, 0x8000, 0xFFFFFFFF, 0x7FFFFFFF, 0x80000000, 0x100000,
                            static_cast<DWORD>(sound.size()), static_cast<DWORD>(sound.size() + 1)};
    const int changes = 1 + static_cast<int>(random() % 3);
    // A cut at offset 0 leaves nothing, and the modulo by the size below would then divide by
    // zero.
    for (int i = 0; i < changes && !bytes.empty(); ++i) {
        const size_t at = random() % bytes.size();
        switch (random() % 4) {
        case 0:
            bytes[at] = static_cast<char>(random());
            break;
        case 1: {  // a field set to a value that lies: little or big endian, 2 or 4 bytes
            const DWORD value = values[random() % (sizeof(values) / sizeof(values[0]))];
            std::string field;
            if (random() % 2) VxTest::PutLittleEndian(field, value, random() % 2 ? 4 : 2);
            else VxTest::PutBigEndian(field, value, random() % 2 ? 4 : 2);
            // The field is clipped at the end of the file, so the length never changes here: with
            // 10 bytes and a 4-byte field at 8, only its first two bytes are written.
            bytes.replace(at, (std::min)(field.size(), bytes.size() - at), field.substr(0, bytes.size() - at));
            break;
        }
        case 2:
            bytes.resize(at);
            break;
        default:
            bytes[at] = static_cast<char>(bytes[at] ^ (1 << (random() % 8)));
            break;
        }
    }
    // About half of the PNGs keep CRCs that may no longer match, so both the CRC check and the
    // code behind it get their share of mutations.
    if (bPng && random() % 2) MendPngCrcs(bytes);
    return bytes;
}

}  // namespace

TEST(PictureWalkChild, DISABLED_MutationsOfEveryFormat)
{
    // Fewer rounds on the 32-bit build, which the tests run under emulation.
    const int rounds = sizeof(void*) == 4 ? 1000 : 3000;
    const struct {
        const char* format;
        std::string sound;
    } formats[] = {
        {"bmp", VxTest::GreyBmp(24, 20)},
        {"bmp 4-bit", VxTest::GreyBmp(20, 9, 4)},
        {"png", VxTest::GreyPng(20, 12, 2)},
        {"ico", VxTest::IconOfDibs({16, 8}, 8)},
        {"ico of png", VxTest::IconOfPng(VxTest::GreyPng(16, 16), 16)},
        {"tif", VxTest::MultiPageTiff(12, 2)},
        {"tiled tif", VxTest::TiledTiff(32, 16)},
        {"gif", VxTest::AnimatedGif(12, 10, 2)},
        {"jpg", VxTest::ProgressiveJpeg(16, 2)},
    };
    // A fixed seed makes each run repeat the same mutations, so a failing round can be run again.
    // All formats draw from this one generator in turn: a change to the rounds or to an earlier
    // format shifts the mutations of those after it.
    std::mt19937 random(20261215);
    const SIZE_T nPeakBefore = PeakOfTheProcess();
    double slowest = 0;
    int drawn = 0, refused = 0;
    const auto start = std::chrono::steady_clock::now();
    for (const auto& format : formats) {
        for (int round = 0; round < rounds; ++round) {
            // Only the plain "png" format starts with a p. The PNG inside an icon does not start
            // at the file's first byte, so the walk over its chunks would not fit it.
            const std::string bytes = Mutated(format.sound, random, format.format[0] == 'p');
            char trace[64];
            snprintf(trace, sizeof(trace), "%s mutation %d", format.format, round);
            Trace(trace);
            const auto began = std::chrono::steady_clock::now();
            Gdiplus::Image* pImage = nullptr;
            const BOOL bLoaded = LoadImageFromMemory(reinterpret_cast<const BYTE*>(bytes.data()),
                                                     static_cast<DWORD>(bytes.size()), FALSE, pImage, L"mutation");
            // Declared after the bytes, so the image is destroyed before the buffer it was loaded
            // from.
            std::unique_ptr<Gdiplus::Image> pOwned(pImage);
            if (bLoaded) {
                // Drawn: within the limit of a picture, whatever its header came to say.
                ASSERT_NE(nullptr, pOwned) << trace;
                EXPECT_LE(pOwned->GetWidth(), static_cast<UINT>(kDuiMaxPictureSide)) << trace;
                EXPECT_LE(pOwned->GetHeight(), static_cast<UINT>(kDuiMaxPictureSide)) << trace;
                // GDI+ may put off decoding until the pixels are needed, so a load alone would not
                // reach all of the decoder. Whatever lies outside the 64 x 64 canvas is clipped.
                Gdiplus::Bitmap canvas(64, 64, PixelFormat32bppARGB);
                Gdiplus::Graphics graphics(&canvas);
                graphics.DrawImage(pOwned.get(), 0, 0);
            }
            ++(bLoaded ? drawn : refused);
            slowest = (std::max)(slowest, std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A limit on the whole run and not on one picture, so memory leaked a little in each round
    // would also add up against it.
    EXPECT_LT(PeakOfTheProcess() - nPeakBefore, 200u * 1024 * 1024);
    printf("mutations: %d drawn, %d refused in %.1f s, slowest %.3f s, peak grew %u KB\n", drawn, refused, seconds, slowest,
           static_cast<unsigned>((PeakOfTheProcess() - nPeakBefore) / 1024));
}

TEST(PictureWalk, ThousandsOfMutationsOfEveryFormatAreRefusedOrDrawnAndNoneEndsTheProgram)
{
    EXPECT_TRUE(RunInAChild(L"PictureWalkChild.DISABLED_MutationsOfEveryFormat", "mutations:"));
}

// ---- One decision per picture per load ----------------------------------------------------------------

namespace {

// The least control that can be created: it paints nothing, and the test uses only its loading of
// a node and the image it ends up with.
class NamingControl : public CControlBaseFont {
public:
    NamingControl() : CControlBaseFont(nullptr, nullptr) {}
    void DrawControl(CDC&, CRect) override {}
};

}  // namespace

TEST(PictureWalk, ARefusedPictureNamedByThreeThousandControlsIsDecidedOnceWithOneLine)
{
    PictureSkin skin({{"refused.png", VxTest::GreyPng(9000, 1)}});
    const int kControls = 3000;
    double seconds = 0;
    {
        Framework framework(skin.root.Path(), L"xml\\resource.xml");
        DuiXmlDocument xml;
        ASSERT_TRUE(xml.LoadText(L"<c name='ctl.naming' image='skins\\refused.png'/>", DUIXML_PARSE_FILE));
        const auto start = std::chrono::steady_clock::now();
        // Declared outside the load's block, so the controls outlive the load and can be asked for
        // their image, and inside the framework's, so they are destroyed before it.
        std::vector<std::unique_ptr<NamingControl>> controls;
        {
            // One load spans all 3000 controls, which is what lets the first decision serve the
            // rest. Its end comes before the clock is read, so the closing work is timed too.
            CDuiLoadBudget load(L"xml\\dlg_many.xml");
            for (int i = 0; i < kControls; ++i) {
                controls.emplace_back(new NamingControl);
                controls.back()->LoadXmlNode(xml.GetChild(L"c"), TRUE);
            }
        }
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        for (const auto& control : controls) EXPECT_EQ(nullptr, control->GetImage());
    }
    printf("%d controls naming a refused picture: %.2f s\n", kControls, seconds);
    const std::string log = skin.Log();
    // Counts the refusal itself. If each control decided anew, there would be 3000 such lines.
    EXPECT_EQ(1u, Occurrences(log, "refused.png failed, ")) << log.substr(0, 2000);
    // Besides it, the controls' own lines: the first, and a sum of the others at the load's end.
    EXPECT_EQ(3u, Occurrences(log, "ERROR ")) << log.substr(0, 2000);
}

TEST(PictureWalk, AFileChangedOnDiskIsDecidedAgainInTheSameLoad)
{
    const std::string bmp = VxTest::GreyBmp(8, 8);
    PictureSkin skin({{"changing.bmp", Replaced(bmp, 10, Little32(0x100000))}});
    Framework framework(skin.root.Path(), L"xml\\resource.xml");
    // Stays open over both calls below, so the second one meets the refusal already decided in the
    // same load.
    CDuiLoadBudget load(L"xml\\dlg_changing.xml");
    CBitmap bitmap;
    CSize size;
    EXPECT_FALSE(framework->LoadBitmapFile(L"skins\\changing.bmp", bitmap, size));
    // The damaged file was as long as the sound one. The four extra bytes make the new file differ
    // in size too, and not only in content and write time, which may be too coarse to tell two
    // quick writes apart.
    VxTest::WriteWholeFile(skin.root / L"skins\\changing.bmp", bmp + std::string(4, '\0'));
    EXPECT_TRUE(framework->LoadBitmapFile(L"skins\\changing.bmp", bitmap, size));
    // The size must be that of the new file, which shows that it was really read again.
    EXPECT_EQ(CSize(8, 8), size);
}
