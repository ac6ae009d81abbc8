// Damaged and hostile skins, every input generated here and small: pictures that claim a huge
// size, XML cut in the middle or in another encoding, packages that cannot be opened, and
// attribute values a control refuses.
#include "DuiSystem.h"  // first: the framework's headers order winsock2.h before windows.h

#include <gtest/gtest.h>
#include <psapi.h>
#include <zlib.h>

#include <functional>
#include <string>

#include "ControlBaseFont.h"
#include "DuiDraw.h"
#include "DuiPictureSize.h"
#include "SkinTestSupport.h"
#include "ZipBuilder.h"

using SkinTest::Framework;

namespace {

// ---- Generated pictures ----------------------------------------------------------------------

void PutBig32(std::string& out, DWORD value)
{
    // PNG stores its 32-bit numbers with the most significant byte first, so the loop starts at
    // the top byte: 16000 is 0x3E80 and goes out as 00 00 3E 80.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// Builds one PNG chunk: length, four-letter type, data, checksum. Empty data is valid and gives a
// chunk of 12 bytes, as BlackPng needs for IEND.
std::string PngChunk(const char* type, const std::string& data)
{
    std::string chunk;
    // The length counts the data alone, without the type, the checksum or these four bytes
    // themselves.
    PutBig32(chunk, static_cast<DWORD>(data.size()));
    // Type and data are joined first because the checksum covers both of them but not the length.
    const std::string body = std::string(type, 4) + data;
    chunk += body;
    PutBig32(chunk, crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
    return chunk;
}

// A real, complete PNG of black 1-bit grey pixels: a 16000 x 16000 one is 31 KB of file and
// would decode to 1 GB of 32-bit pixels.
std::string BlackPng(DWORD width, DWORD height)
{
    std::string header;
    PutBig32(header, width);
    PutBig32(header, height);
    // The explicit length 5 is needed because the text holds zero bytes, at which a plain C string
    // would end. With the two sizes the header data comes to the 13 bytes IHDR must have.
    header += std::string("\x01\x00\x00\x00\x00", 5);  // 1 bit, grey, deflate, no filter, no interlace

    z_stream z = {};
    deflateInit(&z, Z_BEST_COMPRESSION);
    const std::string zeros(64 * 1024, '\0');  // filter byte 0 and black pixels alike
    // The uncompressed size: each row is one filter byte plus its pixels at eight to a byte,
    // rounded up. For 16000 x 16000 that is 16000 * (1 + 2000) = 32,016,000 bytes. The cast comes
    // before the product, so large sizes are multiplied in 64 bits.
    ULONGLONG left = static_cast<ULONGLONG>(height) * (1 + (width + 7) / 8);
    std::string compressed;
    char out[16384];
    // Feeds the same block of zeros again and again, so the raw picture is never held in memory as
    // a whole. The 32,016,000 bytes of the largest picture take 488 full blocks of 65,536 and a
    // last one of 34,432.
    for (;;) {
        const uInt chunk = static_cast<uInt>(left < zeros.size() ? left : zeros.size());
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        z.avail_in = chunk;
        left -= chunk;
        // Z_FINISH must go with the last piece of input; without it deflate would hold back data
        // and not write the end of the stream.
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        int result = Z_OK;
        // A completely filled output buffer can mean that more output is waiting, so deflate is
        // called again until it leaves room. Only then has it taken all the input, and next_in may
        // be set anew.
        do {
            z.next_out = reinterpret_cast<Bytef*>(out);
            z.avail_out = sizeof(out);
            result = deflate(&z, flush);
            compressed.append(out, sizeof(out) - z.avail_out);
        } while (z.avail_out == 0);
        if (flush == Z_FINISH && result == Z_STREAM_END) break;
    }
    deflateEnd(&z);
    // The signature has its length given, and the whole compressed stream goes into a single IDAT
    // chunk. IHDR has to come first and IEND last.
    return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) + PngChunk("IDAT", compressed) +
           PngChunk("IEND", "");
}

// The lowest bytes of the value, least significant first, as BMP, icon, metafile and "II" TIFF
// headers store numbers. Little(70000, 4) gives 70 11 01 00, and -30 passed as a DWORD gives E2 FF
// FF FF. More than four bytes would shift beyond the width of a DWORD.
std::string Little(DWORD value, int bytes)
{
    std::string out;
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    return out;
}

// The counterpart of Little for JPEG and "MM" TIFF headers, most significant byte first: Big(9000,
// 2) gives 23 28. The same limit of four bytes holds.
std::string Big(DWORD value, int bytes)
{
    std::string out;
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    return out;
}

// ---- Skins on disk and in a package ------------------------------------------------------------

const char kLogSettings[] = "<res type=\"cfg\" name=\"logfile\" value=\"skin.log\"/>\n"
                            "<res type=\"cfg\" name=\"loglevel\" value=\"1\"/>\n";

// A program folder whose skin holds the given files (paths with "/"), either zipped into
// "Vexanor.ui" or as a plain folder, with the framework log switched on.
struct HostileSkin {
    HostileSkin(bool bPackage, std::vector<VxTest::ZipTestEntry> entries)
    {
        // The resource list is added here, so a test passes just its own files. It carries
        // kLogSettings, which name the skin.log that Log() reads back.
        entries.insert(entries.begin(), {"xml/resource.xml", SkinTest::ResourceList(kLogSettings)});
        if (bPackage) {
            VxTest::WriteWholeFile(root / L"Vexanor.ui", VxTest::BuildZip(entries).bytes);
        } else {
            for (const auto& entry : entries) {
                // Walks through the entry name and creates a folder at each slash, since
                // CreateDirectoryW makes one level at a time. For "skins/bomb.png" it creates
                // "skins" under the root and then appends the file name. For a folder that exists
                // already the call fails without harm.
                std::wstring path = root.Path() + L"\\";
                for (char ch : entry.name) {
                    if (ch == '/') {
                        CreateDirectoryW(path.c_str(), nullptr);
                        path += L'\\';
                    } else {
                        // Widening character by character is right for ASCII names, which is what
                        // the tests here use.
                        path += static_cast<wchar_t>(ch);
                    }
                }
                VxTest::WriteWholeFile(path, entry.data);
            }
        }
        CreateDirectoryW((root / L"log").c_str(), nullptr);
    }
    // Reads the log as it stands at the moment of the call. The tests call it after the block of
    // their Framework has ended, so lines written during shutdown are included.
    std::string Log() const { return VxTest::ReadWholeFile(root / L"log\\skin.log"); }
    // Owns the folder the Framework works in, so a HostileSkin has to be declared before its
    // Framework and outlive it.
    VxTest::ScratchFolder root;
};

// Counts the places where the part starts, overlapping ones included, because the search goes on
// one character after each hit. The tests compare the result exactly, so a message logged twice
// fails as well as one that is absent.
size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// The peak belongs to the whole life of the process and does not fall when memory is freed. The
// difference of two readings therefore tells how far it rose in between, even if the memory has
// been released by then.
SIZE_T PeakWorkingSet()
{
    // Zeroed first, so a failed query returns 0, which the caller checks for before it trusts a
    // difference.
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    return counters.PeakWorkingSetSize;
}

// A real enhanced metafile of a filled rectangle, drawn by the system.
std::string SmallEmf()
{
    // Without a device, a file name or a frame, the system uses the screen as the reference
    // device, records in memory and works out the frame from what is drawn.
    HDC hRecord = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    HBRUSH hBrush = CreateSolidBrush(RGB(40, 90, 160));
    RECT rc = {0, 0, 120, 80};
    FillRect(hRecord, &rc, hBrush);
    DeleteObject(hBrush);
    HENHMETAFILE hEmf = CloseEnhMetaFile(hRecord);
    // The first call, with no buffer, returns the number of bytes needed; the second one copies
    // them. The handle must still be open for both, so it is deleted afterwards.
    std::string bytes(GetEnhMetaFileBits(hEmf, 0, nullptr), '\0');
    GetEnhMetaFileBits(hEmf, static_cast<UINT>(bytes.size()), reinterpret_cast<BYTE*>(&bytes[0]));
    DeleteEnhMetaFile(hEmf);
    return bytes;
}

// An enhanced metafile header alone: bounds in pixels, frame in hundredths of a millimetre, and
// the reference device's pixels and millimetres.
std::string EmfHeader(RECT bounds, RECT frame, SIZE device, SIZE millimetres)
{
    // Record type 1 and its size, 88 bytes. The bounds follow at offset 8 and the frame at offset
    // 24, an offset that the metafile test below relies on when it overwrites the frame.
    std::string header = Little(1, 4) + Little(88, 4);
    for (LONG value : {bounds.left, bounds.top, bounds.right, bounds.bottom, frame.left, frame.top, frame.right, frame.bottom})
        header += Little(static_cast<DWORD>(value), 4);
    // The signature, version, file size, record count, handle count and empty description bring
    // the header to 72 bytes; the four device values after them complete the 88 it states.
    header += " EMF" + Little(0x10000, 4) + Little(88, 4) + Little(1, 4) + Little(0, 2) + Little(0, 2) +
              Little(0, 4) + Little(0, 4) + Little(0, 4);
    header += Little(static_cast<DWORD>(device.cx), 4) + Little(static_cast<DWORD>(device.cy), 4) +
              Little(static_cast<DWORD>(millimetres.cx), 4) + Little(static_cast<DWORD>(millimetres.cy), 4);
    return header;
}

// A placeable metafile header (box in logical units, units per inch) before a plain metafile.
std::string PlaceableWmf(short left, short top, short right, short bottom, WORD perInch)
{
    // Twenty bytes, that is ten 16-bit words, which are exactly the words the checksum covers. Box
    // coordinates may be negative; the casts keep their two's complement bits.
    std::string header = std::string("\xD7\xCD\xC6\x9A", 4) + Little(0, 2) + Little(static_cast<WORD>(left), 2) +
                         Little(static_cast<WORD>(top), 2) + Little(static_cast<WORD>(right), 2) +
                         Little(static_cast<WORD>(bottom), 2) + Little(perInch, 2) + Little(0, 4);
    // The checksum is the exclusive or of the ten words before it, each read low byte first. With
    // its own two bytes the placeable header is 22 bytes long, so substr(22) leaves the plain
    // metafile.
    WORD checksum = 0;
    for (size_t i = 0; i < header.size(); i += 2)
        checksum ^= static_cast<WORD>(static_cast<BYTE>(header[i]) | (static_cast<BYTE>(header[i + 1]) << 8));
    // A plain metafile: its header and the end record.
    const std::string plain = Little(1, 2) + Little(9, 2) + Little(0x300, 2) + Little(12, 4) + Little(0, 2) +
                              Little(3, 4) + Little(0, 2) + Little(3, 4) + Little(0, 2);
    return header + Little(checksum, 2) + plain;
}

// Expected pixel sizes are computed from this value instead of a fixed 96, so that the tests hold
// at other display scalings too.
CSize ScreenDpi()
{
    HDC hScreen = GetDC(nullptr);
    const CSize dpi(GetDeviceCaps(hScreen, LOGPIXELSX), GetDeviceCaps(hScreen, LOGPIXELSY));
    ReleaseDC(nullptr, hScreen);
    return dpi;
}

// A control with just enough behaviour to load attributes: it has nothing to draw, and both
// constructor arguments are null.
class HostileFontControl : public CControlBaseFont {
public:
    HostileFontControl() : CControlBaseFont(nullptr, nullptr) {}
    void DrawControl(CDC&, CRect) override {}
};

}  // namespace

// ---- The framework log --------------------------------------------------------------------------

namespace {

// Every file under the folder whose name starts with `prefix`, with its path.
void FindFilesNamed(const std::wstring& folder, const std::wstring& prefix, std::vector<std::wstring>& found)
{
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    // A folder that cannot be listed adds nothing and is no error.
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = data.cFileName;
        // Without this check the search would enter the same folder again through "." and climb
        // out of the tree through "..".
        if (name == L"." || name == L"..") continue;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // The recursion appends to the same vector, so the caller gets the hits of all levels
            // in one list.
            FindFilesNamed(folder + L"\\" + name, prefix, found);
        } else if (name.compare(0, prefix.size(), prefix) == 0) {
            found.push_back(folder + L"\\" + name);
        }
    } while (FindNextFileW(find, &data));
    FindClose(find);
}

}  // namespace

TEST(HostileSkinLog, ALogFileNameThatIsNoPlainNameIsRefusedAndTheDefaultNameKept)
{
    // The values are raw XML text, put into the resource list unescaped. A reference such as
    // "&#xB9;" therefore reaches the framework as the character it stands for.
    const struct {
        const char* value;
        bool plain;
    } forms[] = {
        {"framework.log", true},
        {"..\\..\\escaped.log", false},
        {"../../escaped.log", false},
        {"..\\escaped.log", false},
        {"sub\\escaped.log", false},
        {"\\escaped.log", false},
        {"C:escaped.log", false},
        {"Z:\\escaped.log", false},
        {"escaped.log:stream", false},
        {"..", false},
        {"CON", false},
        {"com&#xB9;.log", false},  // a superscript digit numbers a port too
        {" ", false},
        {"skin.log ", false},
        {"&#xD800;.log", false},  // a lone surrogate
        {"a&#xDC00;b.log", false},
        {"&#x1F600;.log", true},  // a whole pair
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.value);
        // The program folder is "prog": two levels up from its "log" folder is the scratch folder.
        VxTest::ScratchFolder root;
        const std::wstring program = root / L"prog";
        // Parents come before children, since one call makes one level. The "sub" folder has to
        // exist: otherwise "sub\escaped.log" could fail for lack of a folder, and the test would
        // pass without any refusal.
        for (const wchar_t* folder : {L"", L"\\xml", L"\\log", L"\\log\\sub"})
            CreateDirectoryW((program + folder).c_str(), nullptr);
        VxTest::WriteWholeFile(program + L"\\xml\\resource.xml",
                               SkinTest::ResourceList(std::string("<res type=\"cfg\" name=\"logfile\" value=\"") +
                                                      form.value + "\"/>\n<res type=\"cfg\" name=\"loglevel\" value=\"1\"/>\n"));
        {
            // The inner block ends the framework before the log files are searched and read.
            Framework framework(program, L"xml\\resource.xml");
            DuiSystem::WriteLog(4, L"a line of the test");
        }
        std::vector<std::wstring> escaped;
        // The search covers the whole scratch folder, so it finds "..\..\escaped.log" beside
        // "prog" and "..\escaped.log" inside it. Names that point outside the scratch folder, such
        // as one on another drive, are covered by the refusal lines checked below.
        FindFilesNamed(root.Path(), L"escaped", escaped);
        EXPECT_TRUE(escaped.empty()) << CStringA(escaped.empty() ? L"" : escaped[0].c_str()).GetString();
        const std::string kept = VxTest::ReadWholeFile(program + L"\\log\\duiloom.log");
        if (form.plain) {
            std::wstring name = L"framework.log";
            // The one accepted value that starts with a reference is U+1F600. Its UTF-16 form is a
            // pair: 0xF600 above 0x10000 splits into 0x3D and 0x200, which gives D83D and DE00.
            if (form.value[0] == '&') name = std::wstring(1, L'\xD83D') + L'\xDE00' + L".log";
            EXPECT_NE(std::string::npos, VxTest::ReadWholeFile(program + L"\\log\\" + name).find("a line of the test"));
            EXPECT_TRUE(kept.empty()) << kept;
        } else {
            // A character reference is written to the log as the character.
            const std::string shown = std::string(form.value).find('&') == std::string::npos ? form.value : "";
            // For a value with a reference, "shown" is empty and the check covers the message up
            // to its opening quote. The next check covers the closing quote and the verdict.
            EXPECT_EQ(1u, CountOf(kept, "Log file name \"" + shown)) << kept;
            EXPECT_EQ(1u, CountOf(kept, "\" refused")) << kept;
            // A refused name must not cost the log itself: the later line has to arrive in the
            // default file.
            EXPECT_NE(std::string::npos, kept.find("a line of the test")) << kept;
        }
    }
}

// ---- Pictures ----------------------------------------------------------------------------------

TEST(HostileSkinPicture, HeadersTellTheClaimedSizeOfEveryCommonFormat)
{
    const std::string png = BlackPng(3, 2);
    // Fourteen bytes of file header, then the 40-byte info header. A negative height means that
    // the rows run from top to bottom, so -30 has to be reported as 30.
    const std::string bmpInfo = "BM" + std::string(12, '\0') + Little(40, 4) + Little(20000, 4) + Little(-30, 4);
    // The older 12-byte header has 16-bit sizes, so a reader has to look at the header length
    // before it reads the width and height.
    const std::string bmpCore = "BM" + std::string(12, '\0') + Little(12, 4) + Little(640, 2) + Little(480, 2);
    // The APP0 length of 16 includes its own two bytes, hence 14 bytes of filling. The extra FF
    // before C2 is a legal fill byte. A frame header states the height before the width, so 9000
    // and 7000 come out as 7000 x 9000.
    const std::string jpeg = std::string("\xFF\xD8", 2) + std::string("\xFF\xE0", 2) + Big(16, 2) + std::string(14, 'j') +
                             std::string("\xFF\xFF\xC2", 3) + Big(11, 2) + "\x08" + Big(9000, 2) + Big(7000, 2) +
                             std::string(6, '\0');
    // Six bytes of header and two entries of 16 place the image at offset 38, and both entries
    // point there. The first entry says 16 x 16, the second 0 x 0, which stands for 256. The
    // expected 300 x 20 is found in neither, just in the PNG itself.
    const std::string icon = std::string("\0\0\1\0\2\0", 6) + "\x10\x10" + std::string(10, '\0') + Little(38, 4) +
                             std::string(2, '\0') + std::string(10, '\0') + Little(38, 4) + BlackPng(300, 20);
    // Tag 256 is the width, here a 16-bit value padded to four bytes; tag 257 is the height as a
    // 32-bit value. 70000 does not fit in 16 bits, so both value types must be read correctly.
    const std::string tiffLittle = std::string("II*\0", 4) + Little(8, 4) + Little(2, 2) + Little(256, 2) +
                                   Little(3, 2) + Little(1, 4) + Little(12, 2) + Little(0, 2) + Little(257, 2) +
                                   Little(4, 2) + Little(1, 4) + Little(70000, 4);
    // In big-endian order the 16-bit value occupies the first two bytes of its four-byte field.
    // There is no tag 257, so the size must count as unknown.
    const std::string tiffBig = std::string("MM\0*", 4) + Big(8, 4) + Big(1, 2) + Big(256, 2) + Big(3, 2) + Big(1, 4) +
                                Big(5, 2) + Big(0, 2);
    // The metafile sizes in numbers: bounds are inclusive, so 0 to 299 is 300 pixels. A frame of
    // 2540 x 5080 hundredths of a millimetre is 1 x 2 inches, hence the screen's dpi once and
    // twice. A frame of 1 mm on a device with 1,000,000 pixels per millimetre is 1,000,000 pixels.
    // A WMF box of 2880 units at 1440 per inch is 2 inches.
    const struct {
        const char* what;
        std::string bytes;
        BOOL known;
        CSize size;
    } cases[] = {
        {"png", png, TRUE, {3, 2}},
        {"png bomb", BlackPng(16000, 16000), TRUE, {16000, 16000}},
        {"png cut in its header", png.substr(0, 20), FALSE, {}},
        {"gif", "GIF89a" + Little(500, 2) + Little(40000, 2), TRUE, {500, 40000}},
        {"bmp, top-down", bmpInfo, TRUE, {20000, 30}},
        {"bmp, core header", bmpCore, TRUE, {640, 480}},
        {"progressive jpeg after an APP0 block", jpeg, TRUE, {7000, 9000}},
        {"jpeg without a frame", std::string("\xFF\xD8\xFF\xDA", 4), FALSE, {}},
        {"icon with a PNG image", icon, TRUE, {300, 20}},
        {"tiff, little endian", tiffLittle, TRUE, {12, 70000}},
        {"tiff without a height", tiffBig, FALSE, {}},
        {"emf, its bounds the largest claim", EmfHeader({0, 0, 299, 199}, {0, 0, 0, 0}, {1024, 768}, {320, 240}), TRUE,
         {300, 200}},
        {"emf, its frame the largest claim", EmfHeader({0, 0, 9, 9}, {0, 0, 2540, 5080}, {1024, 768}, {0, 0}), TRUE,
         {ScreenDpi().cx, 2 * ScreenDpi().cy}},
        {"emf, its frame on the reference device", EmfHeader({0, 0, 9, 9}, {0, 0, 100, 100}, {1000000, 1000000}, {1, 1}),
         TRUE, {1000000, 1000000}},
        {"emf cut in its header", EmfHeader({0, 0, 9, 9}, {0, 0, 0, 0}, {1, 1}, {1, 1}).substr(0, 30), FALSE, {}},
        {"placeable wmf", PlaceableWmf(0, 0, 2880, 1440, 1440), TRUE, {2 * ScreenDpi().cx, ScreenDpi().cy}},
        {"placeable wmf without units per inch", PlaceableWmf(0, 0, 2880, 1440, 0), FALSE, {}},
        {"plain wmf, which states no size", PlaceableWmf(0, 0, 10, 10, 1440).substr(22), FALSE, {}},
        {"text", "no picture at all", FALSE, {}},
        {"nothing", "", FALSE, {}},
    };
    for (const auto& c : cases) {
        // No case expects -1, so a reader that reports success without setting the size fails the
        // comparison below.
        CSize size(-1, -1);
        EXPECT_EQ(c.known, ReadPictureSize(reinterpret_cast<const BYTE*>(c.bytes.data()), c.bytes.size(), size))
            << c.what;
        if (c.known) {
            EXPECT_EQ(c.size, size) << c.what;
        }
    }
}

TEST(HostileSkinPicture, APictureBombIsRefusedBeforeDecodingWithALogLineNamingIt)
{
    const std::string bomb = BlackPng(16000, 16000);
    ASSERT_LT(bomb.size(), 40u * 1024) << "a small file";
    // Three pictures around the limits: 8193 x 1 is tiny but one pixel too wide. 4097 x 4096 keeps
    // to the side limit but needs 67,125,248 bytes at four per pixel, 16,384 more than 64 MiB.
    // 4096 x 4096 needs exactly 64 MiB and must load.
    const std::string wide = BlackPng(8193, 1), large = BlackPng(4097, 4096), fits = BlackPng(4096, 4096);
    for (bool bPackage : {true, false}) {
        SCOPED_TRACE(bPackage ? "in the package" : "in the folder");
        HostileSkin skin(bPackage, {{"skins/bomb.png", bomb}, {"skins/wide.png", wide}, {"skins/large.png", large},
                                    {"skins/fits.png", fits}, {"skins/text.png", "this is no picture"}});
        const SIZE_T nPeakBefore = PeakWorkingSet();
        ASSERT_GT(nPeakBefore, 0u) << "the peak working set can be read";
        {
            Framework framework(skin.root.Path(), L"Vexanor.ui");
            const struct {
                const char* what;
                std::function<BOOL()> load;
            } loaders[] = {
                {"image",
                 [&]() {
                     // A marker value that is never dereferenced. It shows that a refused load
                     // sets the pointer to null and does not just leave it alone.
                     Gdiplus::Image* pImage = reinterpret_cast<Gdiplus::Image*>(1);
                     const BOOL bLoaded = framework->LoadImageFile(L"skins\\bomb.png", FALSE, pImage);
                     EXPECT_EQ(nullptr, pImage);
                     return bLoaded;
                 }},
                {"bitmap",
                 [&]() {
                     CBitmap bitmap;
                     // A size no picture here has: after a refusal it must be unchanged, and the
                     // bitmap must have no handle.
                     CSize size(7, 7);
                     const BOOL bLoaded = framework->LoadBitmapFile(L"skins\\bomb.png", bitmap, size);
                     EXPECT_EQ(nullptr, bitmap.GetSafeHandle());
                     EXPECT_EQ(CSize(7, 7), size);
                     return bLoaded;
                 }},
                {"icon",
                 [&]() {
                     // On disk an icon is the shell's for the file; only package bytes are decoded.
                     HICON hIcon = nullptr;
                     const BOOL bLoaded = framework->LoadIconFile(L"skins\\bomb.png", hIcon);
                     // The caller owns a loaded icon, so it is destroyed even where the result is
                     // not judged.
                     if (bLoaded) ::DestroyIcon(hIcon);
                     return bLoaded && bPackage;
                 }},
            };
            for (const auto& loader : loaders) EXPECT_FALSE(loader.load()) << loader.what;

            // The limit: 8192 a side, 64 MiB decoded.
            const struct {
                LPCWSTR file;
                BOOL loaded;
            } limits[] = {{L"skins\\wide.png", FALSE}, {L"skins\\large.png", FALSE}, {L"skins\\fits.png", TRUE}, {L"skins\\text.png", FALSE}};
            for (const auto& limit : limits) {
                Gdiplus::Image* pImage = nullptr;
                EXPECT_EQ(limit.loaded, framework->LoadImageFile(limit.file, FALSE, pImage))
                    << CStringA(limit.file).GetString();
                EXPECT_EQ(limit.loaded, pImage != nullptr) << CStringA(limit.file).GetString();
                // The caller owns the image and deletes it while the framework still exists. For a
                // refused file the pointer is null, and delete does nothing.
                delete pImage;
            }
        }
        // A decoded bomb takes 1 GB; the refusal takes no more than the fitting 64 MiB picture.
        EXPECT_LT(PeakWorkingSet() - nPeakBefore, 200u * 1024 * 1024);
        const std::string log = skin.Log();
        EXPECT_NE(std::string::npos, log.find("bomb.png failed, 16000 x 16000 pixels exceed the limit")) << log;
        EXPECT_NE(std::string::npos, log.find("wide.png failed, 8193 x 1 pixels")) << log;
        EXPECT_NE(std::string::npos, log.find("large.png failed, 4097 x 4096 pixels")) << log;
        EXPECT_EQ(std::string::npos, log.find("fits.png failed")) << log;
    }
}

TEST(HostileSkinPicture, MetafilesAndPicturesOfUnknownSizeKeepTheSameLimit)
{
    const std::string emf = SmallEmf();
    // More than a bare header, so the 16 frame bytes overwritten below do exist.
    ASSERT_GT(emf.size(), 88u);
    // The same picture claiming a frame of ten metres: 37,796 pixels a side at 96 dpi.
    std::string hugeEmf = emf;
    // Replaces left and top with 0 and right and bottom with 1,000,000 hundredths of a millimetre.
    // The drawing records stay as they are, so the claimed frame is all that differs from the file
    // that loads.
    for (int i = 0; i < 4; ++i) hugeEmf.replace(24 + 4 * i, 4, Little(i < 2 ? 0 : 1000000, 4));
    const std::string wmf = PlaceableWmf(0, 0, 1440, 720, 1440);
    // The box is 64,000 units a side at one unit per inch, which makes 6,144,000 pixels a side at
    // 96 dpi.
    const std::string hugeWmf = PlaceableWmf(-32000, -32000, 32000, 32000, 1);
    for (bool bPackage : {true, false}) {
        SCOPED_TRACE(bPackage ? "in the package" : "in the folder");
        // The first 20 bytes of a PNG are the signature, the chunk length and type, and the width,
        // so "cut.png" ends just before its height.
        HostileSkin skin(bPackage, {{"skins/small.emf", emf}, {"skins/huge.emf", hugeEmf}, {"skins/huge.wmf", hugeWmf},
                                    {"skins/small.wmf", wmf}, {"skins/text.png", "this is no picture"},
                                    {"skins/cut.png", BlackPng(3, 2).substr(0, 20)}});
        {
            Framework framework(skin.root.Path(), L"Vexanor.ui");
            const struct {
                LPCWSTR file;
                BOOL loaded;
            } files[] = {{L"skins\\small.emf", TRUE}, {L"skins\\huge.emf", FALSE}, {L"skins\\huge.wmf", FALSE},
                         {L"skins\\text.png", FALSE}, {L"skins\\cut.png", FALSE}};
            Gdiplus::Image* pWmf = nullptr;  // a placeable metafile of no drawing: only its size is checked here
            framework->LoadImageFile(L"skins\\small.wmf", FALSE, pWmf);
            delete pWmf;
            for (const auto& file : files) {
                Gdiplus::Image* pImage = nullptr;
                EXPECT_EQ(file.loaded, framework->LoadImageFile(file.file, FALSE, pImage)) << CStringA(file.file).GetString();
                delete pImage;
                // A bitmap is decoded as a raster picture, which a metafile is not: only refusals are
                // the same for both loaders.
                CBitmap bitmap;
                CSize size;
                if (!file.loaded) {
                    EXPECT_FALSE(framework->LoadBitmapFile(file.file, bitmap, size)) << CStringA(file.file).GetString();
                }
            }
        }
        const std::string log = skin.Log();
        // Returns the rest of the log line from the file name on, or an empty string if no failure
        // was logged for the file. A last line without a line break is returned up to the end of
        // the log.
        auto lineAbout = [&log](const std::string& file) {
            const size_t at = log.find(file + " failed, ");
            return at == std::string::npos ? std::string() : log.substr(at, log.find('\n', at) - at);
        };
        // The frame of ten metres: at least 37,796 pixels at 96 dpi, more on a finer reference device.
        EXPECT_NE(std::string::npos, lineAbout("huge.emf").find("pixels exceed the limit")) << log;
        const std::string wmfSize = std::to_string(64000 * ScreenDpi().cx) + " x " + std::to_string(64000 * ScreenDpi().cy);
        EXPECT_NE(std::string::npos, lineAbout("huge.wmf").find(wmfSize + " pixels exceed the limit")) << log;
        // Two lines each: one from LoadImageFile and one from LoadBitmapFile, which the loop calls
        // for every file that must be refused.
        EXPECT_EQ(2u, CountOf(log, "text.png failed, its size cannot be read")) << log;
        EXPECT_EQ(2u, CountOf(log, "cut.png failed, its size cannot be read")) << log;
        EXPECT_EQ("", lineAbout("small.emf")) << log;
        EXPECT_EQ("", lineAbout("small.wmf")) << log;
    }
}

TEST(HostileSkinPicture, BytesThatAreNoPictureGiveNoImage)
{
    const std::string text = "this is no picture";
    const BYTE* pBytes = reinterpret_cast<const BYTE*>(text.data());
    const DWORD dwSize = static_cast<DWORD>(text.size());
    // The loaders are called directly here, without a Framework or any file. The marker value
    // again proves that a failure sets the pointer to null.
    Gdiplus::Image* pImage = reinterpret_cast<Gdiplus::Image*>(1);
    EXPECT_FALSE(LoadImageFromMemory(pBytes, dwSize, FALSE, pImage));
    EXPECT_EQ(nullptr, pImage);
    CBitmap bitmap;
    CSize size;
    EXPECT_FALSE(LoadBitmapFromMemory(pBytes, dwSize, bitmap, size));
    HICON hIcon = nullptr;
    EXPECT_FALSE(LoadIconFromMemory(pBytes, dwSize, hIcon));
    EXPECT_EQ(nullptr, hIcon);
}

// ---- XML ---------------------------------------------------------------------------------------

TEST(HostileSkinXml, OneReadingRuleForEveryEncodingOnDiskAndInThePackage)
{
    const std::wstring text = L"<?xml version=\"1.0\"?>\n<dlg title=\"软件管家\" width=\"300\"/>\n";
    const std::string utf8 = SkinTest::Utf8(text);
    std::string utf16le("\xFF\xFE", 2), utf16be("\xFE\xFF", 2);
    // On Windows a wchar_t is one UTF-16 unit, so writing its two bytes in either order yields
    // both encodings from the same text.
    for (wchar_t ch : text) {
        utf16le += Little(ch, 2);
        utf16be += Big(ch, 2);
    }
    // The XML declaration names no encoding, so the byte-order mark, or its absence, is the sole
    // hint a reader gets.
    const struct {
        const char* what;
        std::string bytes;
    } encodings[] = {
        {"UTF-8 without a byte-order mark", utf8},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + utf8},
        {"UTF-16 little endian with a byte-order mark", utf16le},
        {"UTF-16 big endian with a byte-order mark", utf16be},
    };
    for (const auto& encoding : encodings) {
        for (bool bPackage : {true, false}) {
            SCOPED_TRACE(std::string(encoding.what) + (bPackage ? ", in the package" : ", in the folder"));
            HostileSkin skin(bPackage, {{"xml/dlg_encoded.xml", encoding.bytes}});
            Framework framework(skin.root.Path(), L"Vexanor.ui");
            // Makes sure the run reads from the place its trace names: a package that failed to
            // open could otherwise go unnoticed.
            EXPECT_EQ(bPackage, framework->IsPackageOpen() != FALSE);
            DuiXmlDocument xml;
            ASSERT_TRUE(framework->LoadXmlFile(xml, L"dlg_encoded.xml"));
            // The title is outside ASCII and shows a wrong decoding at once; the plain digits of
            // the width would survive more mistakes.
            EXPECT_STREQ(L"软件管家", xml.GetChild(L"dlg").GetAttribute(L"title").GetValue());
            EXPECT_STREQ(L"300", xml.GetChild(L"dlg").GetAttribute(L"width").GetValue());
        }
    }
}

TEST(HostileSkinXml, XmlCutInTheMiddleFailsWithTheFileTheReasonAndTheOffset)
{
    const std::string whole = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<dlg width=\"300\"><body>"
                              "<text name=\"a\" pos=\"1,1,50,20\"/><text name=\"b\" pos=\"1,30,50,50\"/></body></dlg>\n";
    // Half of the 141 bytes is 70, which ends inside the attribute name of the first text element,
    // with three elements still open.
    const std::string cut = whole.substr(0, whole.size() / 2);
    for (bool bPackage : {true, false}) {
        SCOPED_TRACE(bPackage ? "in the package" : "in the folder");
        HostileSkin skin(bPackage, {{"xml/dlg_cut.xml", cut}});
        {
            Framework framework(skin.root.Path(), L"Vexanor.ui");
            DuiXmlDocument xml;
            BOOL bFound = FALSE;
            // Found and parsed are separate answers: the load fails, yet bFound must say that the
            // file was there.
            EXPECT_FALSE(framework->LoadXmlFile(xml, L"dlg_cut.xml", &bFound));
            EXPECT_TRUE(bFound);
        }
        const std::string log = skin.Log();
        const size_t at = log.find("Parse xml file ");
        ASSERT_NE(std::string::npos, at) << log;
        const std::string line = log.substr(at, log.find('\n', at) - at);
        const size_t file = line.find("dlg_cut.xml failed, ");
        const size_t offset = line.find(" at offset ");
        ASSERT_NE(std::string::npos, file) << line;
        ASSERT_NE(std::string::npos, offset) << line;
        // The offset must start later than the end of "failed, ", which proves that there is some
        // description in between.
        EXPECT_GT(offset, file + std::string("dlg_cut.xml failed, ").size()) << "the parser's description: " << line;
        // " at offset " has 11 characters, so the number starts right after them.
        EXPECT_GT(std::stoi(line.substr(offset + 11)), 0) << line;
    }
}

// ---- Packages that cannot be opened -----------------------------------------------------------

TEST(HostileSkinPackage, APackageThatCannotBeReadTellsTheCallerWhy)
{
    const std::string sound = VxTest::BuildZip({{"xml/resource.xml", SkinTest::ResourceList(
                                                                          "<res type=\"cfg\" name=\"appMutex\" value=\"zip\"/>\n")}})
                                  .bytes;
    // The same setting as in the sound package but with another value. If the file were read as
    // plain XML after all, appMutex would be "text" and the last check of the loop would notice.
    const std::string listPosingAsPackage = SkinTest::ResourceList("<res type=\"cfg\" name=\"appMutex\" value=\"text\"/>\n");
    const std::string noList = VxTest::BuildZip({{"xml/other.xml", "<root/>"}}).bytes;
    const std::string cutList = VxTest::BuildZip({{"xml/resource.xml", listPosingAsPackage.substr(0, 50)}}).bytes;
    // The truncated zip lacks its last 30 bytes, where an archive keeps the end record of its
    // directory. It still starts like a zip, so it must be told apart from a file that is no
    // archive.
    const struct {
        const char* what;
        std::string bytes;
        int result;
        const wchar_t* reason;
    } cases[] = {
        {"a sound package", sound, DUI_PACKAGE_OK, L""},
        {"an empty file", "", DUI_PACKAGE_EMPTY, L"Vexanor.ui: the skin package is empty"},
        {"a text file", "just some words, no archive", DUI_PACKAGE_NOT_ZIP, L"Vexanor.ui: the skin package is no zip archive"},
        {"a resource list in place of the package", listPosingAsPackage, DUI_PACKAGE_NOT_ZIP,
         L"Vexanor.ui: the skin package is no zip archive"},
        {"a truncated zip", sound.substr(0, sound.size() - 30), DUI_PACKAGE_DAMAGED_ZIP,
         L"Vexanor.ui: the skin package is a truncated or damaged zip archive"},
        {"a zip without a resource list", noList, DUI_PACKAGE_NO_RESOURCE_LIST,
         L"Vexanor.ui\\xml\\resource.xml: the skin has no resource list"},
        {"a zip whose resource list is cut", cutList, DUI_PACKAGE_BAD_RESOURCE_LIST,
         L"Vexanor.ui\\xml\\resource.xml: the resource list of the skin does not parse"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VxTest::ScratchFolder root;
        VxTest::WriteWholeFile(root / L"Vexanor.ui", c.bytes);
        Framework framework(root.Path(), L"Vexanor.ui");
        EXPECT_EQ(c.result, framework->GetPackageResult());
        EXPECT_STREQ(c.reason, framework->GetPackageResultText());
        // Opening again must give the same outcome as the first attempt, and the result code must
        // survive that second attempt.
        EXPECT_EQ(c.result == DUI_PACKAGE_OK, framework->OpenResourcePackage() != FALSE);
        EXPECT_EQ(c.result, framework->GetPackageResult()) << "kept again after reopening";
        EXPECT_EQ(CString(c.result == DUI_PACKAGE_OK ? L"zip" : L""), framework->GetConfig(L"appMutex"))
            << "a package that cannot be opened is never read as XML";
    }
}

TEST(HostileSkinPackage, AResourceListThatIncludesItselfIsReadOnce)
{
    // Itself twice and in another spelling, and a cycle through two more lists.
    const std::string list = SkinTest::ResourceList(
        "<res type=\"cfg\" name=\"appMutex\" value=\"self\"/>\n"
        "<res type=\"res\" file=\"xml\\resource.xml\"/>\n<res type=\"res\" file=\"xml\\resource.xml\"/>\n"
        "<res type=\"res\" file=\"xml/Resource.XML\"/>\n<res type=\"res\" file=\"xml\\a.xml\"/>\n");
    // The cycle: the main list includes a, a includes b twice, and b includes both a and the main
    // list. Each list has a setting of its own, so its arrival can be checked.
    const std::string a = SkinTest::ResourceList("<res type=\"cfg\" name=\"fromA\" value=\"a\"/>\n"
                                                 "<res type=\"res\" file=\"xml\\b.xml\"/>\n<res type=\"res\" file=\"xml\\b.xml\"/>\n");
    const std::string b = SkinTest::ResourceList("<res type=\"cfg\" name=\"fromB\" value=\"b\"/>\n"
                                                 "<res type=\"res\" file=\"xml\\a.xml\"/>\n<res type=\"res\" file=\"xml\\resource.xml\"/>\n");
    for (bool bPackage : {true, false}) {
        SCOPED_TRACE(bPackage ? "in the package" : "in the folder");
        VxTest::ScratchFolder root;
        const std::vector<VxTest::ZipTestEntry> entries = {{"xml/resource.xml", list}, {"xml/a.xml", a}, {"xml/b.xml", b}};
        if (bPackage) {
            VxTest::WriteWholeFile(root / L"Vexanor.ui", VxTest::BuildZip(entries).bytes);
        } else {
            CreateDirectoryW((root / L"xml").c_str(), nullptr);
            // The first four characters, "xml/", are cut from the entry name and replaced by the
            // folder with a backslash.
            for (const auto& entry : entries)
                VxTest::WriteWholeFile(root / (L"xml\\" + std::wstring(entry.name.begin() + 4, entry.name.end())), entry.data);
        }
        Framework framework(root.Path(), bPackage ? L"Vexanor.ui" : L"xml\\resource.xml");
        // Getting here at all shows that the cycle ended; the three values show that breaking it
        // did not drop a list that had not been read yet.
        EXPECT_EQ(CString(L"self"), framework->GetConfig(L"appMutex"));
        EXPECT_EQ(CString(L"a"), framework->GetConfig(L"fromA"));
        EXPECT_EQ(CString(L"b"), framework->GetConfig(L"fromB"));
    }
}

// ---- Attribute values a control refuses --------------------------------------------------------

TEST(HostileSkinAttributes, EachRefusedValueIsLoggedOnceWithTheControlsName)
{
    HostileSkin skin(false, {{"skins/text.png", "this is no picture"}});
    {
        Framework framework(skin.root.Path(), L"Vexanor.ui");
        DuiXmlDocument xml;
        // The name comes last on purpose of the check: the log lines for image and align must show
        // it although those attributes stand before it. The title and valign values are acceptable
        // and must stay out of the log.
        ASSERT_TRUE(xml.LoadText(L"<c image='skins\\missing.png' align='sideways' title='t' unknown='x' "
                                 L"valign='middle' name='ctl.hostile'/>",
                                 DUIXML_PARSE_FILE));
        HostileFontControl control;
        control.LoadXmlNode(xml.GetChild(L"c"), TRUE);
        HostileFontControl other;
        // The file exists but holds no picture, unlike the missing file above; both must be
        // refused with the same message. The document is reused, which is possible because the
        // first control has finished loading.
        ASSERT_TRUE(xml.LoadText(L"<c name='ctl.text' image='skins\\text.png'/>", DUIXML_PARSE_FILE));
        other.LoadXmlNode(xml.GetChild(L"c"), TRUE);
        // A valid value set directly must succeed and leave no line in the log, which the last
        // entry of the table checks.
        EXPECT_EQ(S_OK, other.SetAttribute(L"align", L"right", FALSE));
    }
    const std::string log = skin.Log();
    const struct {
        const char* line;
        size_t count;
    } lines[] = {
        {"Load control ctl.hostile (c) failed, attribute image=\"skins\\missing.png\" refused", 1},
        {"Load control ctl.hostile (c) failed, attribute align=\"sideways\" refused", 1},
        {"Load control ctl.text (c) failed, attribute image=\"skins\\text.png\" refused", 1},
        {"attribute unknown=", 0},  // no class knows it: silence
        {"attribute valign=", 0},
        {"attribute title=", 0},
        {"attribute align=\"right\"", 0},
    };
    // The counts are exact, so a value that is refused and logged by more than one class in the
    // hierarchy would fail here.
    for (const auto& expected : lines) EXPECT_EQ(expected.count, CountOf(log, expected.line)) << expected.line << "\n" << log;
}
