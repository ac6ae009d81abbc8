// Drawing routines: picture loading, nine-part frames, alpha transitions, text measuring,
// placing, average colour and number grouping, drawn into real 32-bit DIBs.
#include "DuiDraw.h"
#include "DuiFrameCache.h"
#include "DuiMemoryStream.h"
#include "vx/MemoryCanvas.h"

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <psapi.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// ---- Pictures made for the tests ----

std::wstring TempFolder()
{
    // The path is built once and kept in the static, so later calls return the same folder. The
    // process id in its name keeps two runs at the same time out of each other's files.
    static std::wstring folder;
    if (folder.empty()) {
        WCHAR base[MAX_PATH];
        GetTempPathW(MAX_PATH, base);
        // GetTempPathW answers with a trailing backslash, so the folder name is appended without a
        // separator.
        folder = std::wstring(base) + L"vx-draw-" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(folder.c_str(), nullptr);
    }
    return folder;
}

std::wstring TempPath(const wchar_t* name)
{
    return TempFolder() + L"\\" + name;
}

// A picture whose pixel (x, y) is colourOf(x, y) as 0xAARRGGBB.
std::unique_ptr<Gdiplus::Bitmap> MakePicture(int width, int height, const std::function<DWORD(int, int)>& colourOf)
{
    // The format is 32-bit with straight alpha: colourOf returns colour channels that are not
    // multiplied by alpha. GDI+ must be started before this is called.
    auto picture = std::make_unique<Gdiplus::Bitmap>(width, height, PixelFormat32bppARGB);
    Gdiplus::BitmapData data;
    Gdiplus::Rect all(0, 0, width, height);
    picture->LockBits(&all, Gdiplus::ImageLockModeWrite, PixelFormat32bppARGB, &data);
    for (int y = 0; y < height; ++y) {
        // Stride counts bytes, not pixels, so the row address is worked out on a BYTE pointer and
        // cast to DWORD afterwards.
        auto* row = reinterpret_cast<DWORD*>(static_cast<BYTE*>(data.Scan0) + y * data.Stride);
        for (int x = 0; x < width; ++x)
            row[x] = colourOf(x, y);
    }
    picture->UnlockBits(&data);
    return picture;
}

// A missing encoder is reported here, but the empty vector is still returned and the calling test
// goes on with it.
std::vector<BYTE> Encode(Gdiplus::Bitmap& picture, const wchar_t* mime = L"image/png")
{
    std::vector<BYTE> bytes = VxTest::EncodeBitmap(picture, mime);
    EXPECT_FALSE(bytes.empty()) << "no encoder for this picture type";
    return bytes;
}

// A failed open ends this helper, not the test that called it, since ASSERT_TRUE merely returns
// from the current function. An empty vector leaves a file of zero length, which the loading tests
// use as a case of their own.
void WriteFileBytes(const std::wstring& path, const std::vector<BYTE>& bytes)
{
    CFile file;
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
    if (!bytes.empty())
        file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
}

// COLORREF keeps red in its low byte while a GDI+ pixel keeps blue there, so the channels are
// taken apart and put back in the other order. RGB(255, 128, 0) is 0x000080FF as a COLORREF and
// becomes 0xFFFF8000 here.
DWORD Opaque(COLORREF rgb)
{
    return 0xFF000000 | (GetRValue(rgb) << 16) | (GetGValue(rgb) << 8) | GetBValue(rgb);
}

// A small picture: opaque red left half, transparent right half; pixel (1, 2) green.
std::unique_ptr<Gdiplus::Bitmap> SamplePicture()
{
    return MakePicture(8, 6, [](int x, int y) -> DWORD {
        // The marker is off centre in both directions, so a picture loaded upside down or mirrored
        // would not have green at (1, 2).
        if (x == 1 && y == 2)
            return Opaque(RGB(0, 255, 0));
        // The transparent half carries white colour bits under an alpha of 0. A loader that
        // ignored alpha would give white there, where the bitmap checks expect black.
        return x < 4 ? Opaque(RGB(255, 0, 0)) : 0x00FFFFFF;
    });
}

// Encoded on the first call and shared afterwards, so the tests load identical bytes. The
// reference stays valid until the process ends, which lets callers pass data() and size() from
// separate calls.
const std::vector<BYTE>& SamplePng()
{
    static std::vector<BYTE> bytes = Encode(*SamplePicture());
    return bytes;
}

// The bytes repeat a fixed pattern, 3, 10, 17, 24 and so on modulo 256, so a failing run can be
// repeated with the same input.
std::vector<BYTE> Junk(size_t size)
{
    std::vector<BYTE> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<BYTE>(i * 7 + 3);
    return bytes;
}

// ---- A 32-bit top-down DIB selected into a memory DC ----

class Canvas {
public:
    // Builds the DIB, selects it into the memory DC and fills it. The bitmap stays selected for
    // the object's whole life, so tests draw through DC() and read the same pixels back through
    // m_bits.
    Canvas(int width, int height, COLORREF fill) : m_width(width), m_height(height)
    {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        // A negative height asks for a top-down DIB, with row 0 first in memory. Pixel() relies on
        // this when it indexes with y * width + x. Rows of 32-bit pixels need no padding, so the
        // width serves as the row length.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        m_bitmap.Attach(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        m_bits = static_cast<DWORD*>(bits);
        m_dc.CreateCompatibleDC(nullptr);
        // The DC's own bitmap is remembered because it has to go back in before the DIB can be
        // deleted.
        m_old = SelectObject(m_dc.GetSafeHdc(), m_bitmap.GetSafeHandle());
        m_dc.FillSolidRect(0, 0, width, height, fill);
    }
    // Runs before the members are destroyed. m_bitmap goes before m_dc, in reverse order of
    // declaration, and GDI will not delete a bitmap that is still selected into a DC, so the DIB
    // has to be taken out first.
    ~Canvas() { SelectObject(m_dc.GetSafeHdc(), m_old); }

    CDC& DC() { return m_dc; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // Returns the pixel as a COLORREF, turned round from the DIB's 0x00RRGGBB order. Coordinates
    // are not checked, so the caller must stay within the width and height.
    COLORREF Pixel(int x, int y) const
    {
        // GDI may hold drawing calls back in a batch. Without the flush, reading the bits directly
        // could see the pixels from before the last call.
        GdiFlush();
        DWORD argb = m_bits[static_cast<size_t>(y) * m_width + x];
        return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
    }
    // Reads the red channel alone, which stands for the brightness where a test draws in greys,
    // and for the ramp where it draws in shades of red.
    int Grey(int x, int y) const { return GetRValue(Pixel(x, y)); }

    std::wstring Save(const wchar_t* name) { return VxTest::Capture::FromDC(m_dc.GetSafeHdc(), m_width, m_height).SavePng(name); }

private:
    int m_width, m_height;
    CDC m_dc;
    CBitmap m_bitmap;
    DWORD* m_bits = nullptr;  // not owned: the DIB section's pixels
    HGDIOBJ m_old = nullptr;
};

std::wstring Describe(COLORREF c)
{
    WCHAR text[32];
    // The longest result, RGB(255,255,255), is 16 characters, so the text with its terminator fits
    // the 32 places.
    _snwprintf(text, 32, L"RGB(%d,%d,%d)", GetRValue(c), GetGValue(c), GetBValue(c));
    return text;
}

// The failure text evaluates both arguments a second time, so they must be expressions without
// side effects, such as a pixel read.
#define EXPECT_COLOR(expected, actual, tolerance)                                                          \
    EXPECT_TRUE(VxTest::ColorNear((expected), (actual), (tolerance)))                                      \
        << "expected " << testing::PrintToString(Describe(expected)) << " got "                           \
        << testing::PrintToString(Describe(actual))

// ---- Live GDI objects (GetGuiResources answers 0 under Wine) ----

int CountGdiObjects()
{
    // GetObjectType answers 0 for a value that names no object, so trying each 16-bit value counts
    // the live ones. The total includes objects the tests did not make, so compare two counts
    // instead of reading one by itself.
    int count = 0;
    for (UINT_PTR i = 1; i <= 0xFFFF; ++i)
        if (GetObjectType(reinterpret_cast<HGDIOBJ>(i)))
            ++count;
    return count;
}

// ---- A module carrying picture, icon and junk resources, written for the tests ----

const UINT kPngId = 101, kBmpId = 102, kJunkId = 103, kIconId = 201, kMissingId = 999;
// One mebibyte, 1,048,576 bytes, so that a copy left behind by a load stands out against ordinary
// heap growth.
const size_t kJunkSize = 1 << 20;

#pragma pack(push, 2)
// Six bytes that start an icon group resource, followed directly by the entries.
struct IconGroupHeader {
    WORD reserved, type, count;
};
// The resource layout needs 14 bytes: four single bytes, two WORDs, a DWORD and a WORD. Under the
// default packing the DWORD's alignment would pad the struct to 16, which is why both structs sit
// inside the 2-byte packing.
struct IconGroupEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

// A 16 x 16 32-bit icon image in resource form: header (double height), colours, AND mask.
std::vector<BYTE> IconImage()
{
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof(header);
    header.biWidth = 16;
    // The height covers the 16 colour rows and the 16 mask rows stacked in one image, so it is
    // twice the visible height.
    header.biHeight = 32;
    header.biPlanes = 1;
    header.biBitCount = 32;
    // The size is 40 bytes of header, 1024 of colour and 64 of mask, 1128 in total. A mask row
    // holds 16 bits, which is 2 bytes padded to 4. The mask stays all zero, meaning no pixel is
    // masked out.
    std::vector<BYTE> bytes(sizeof(header) + 16 * 16 * 4 + 16 * 4, 0);
    memcpy(bytes.data(), &header, sizeof(header));
    auto* pixels = reinterpret_cast<DWORD*>(bytes.data() + sizeof(header));
    // Each of the 256 pixels is opaque blue, the colour the file icon test looks for.
    for (int i = 0; i < 256; ++i)
        pixels[i] = 0xFF0000FF;
    return bytes;
}

// Writes a module file with known resources, maps it, and removes it again at the end. Get() is
// null when writing or loading failed. The constructor reports nothing itself, so users have to
// check, as the fixture's SetUp does.
class ResourceModule {
public:
    ResourceModule()
    {
        m_path = TempPath(L"pictures.dll");
        WCHAR self[MAX_PATH];
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        // Resource updates need an existing executable file to work on, and the running test
        // program is one that is sure to be there. The copy is changed, never the program itself.
        CopyFileW(self, m_path.c_str(), FALSE);
        // TRUE drops the resources that came with the copied program, so what is added below is
        // all the module holds and its icon cannot be mistaken for one of the program's.
        HANDLE update = BeginUpdateResourceW(m_path.c_str(), TRUE);
        if (!update)
            return;
        // Resources are stored as language neutral, so finding them does not hinge on the user's
        // language.
        auto add = [&](LPCWSTR type, UINT id, const std::vector<BYTE>& bytes) {
            UpdateResourceW(update, type, MAKEINTRESOURCEW(id), MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
                            const_cast<BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()));
        };
        add(L"PNG", kPngId, SamplePng());
        add(L"BMP", kBmpId, Encode(*SamplePicture(), L"image/bmp"));
        add(L"PNG", kJunkId, Junk(kJunkSize));
        std::vector<BYTE> icon = IconImage();
        // The image is stored under id 1, and the last field of the group entry below repeats that
        // 1. The group is what a caller asks for by id; it then leads to the image through this
        // number.
        add(RT_ICON, 1, icon);
        std::vector<BYTE> group(sizeof(IconGroupHeader) + sizeof(IconGroupEntry));
        IconGroupHeader groupHeader = {0, 1, 1};
        // Width, height, colour count, reserved, planes, bits per pixel, byte size and image id.
        // The byte size must match the stored image, here 1128.
        IconGroupEntry entry = {16, 16, 0, 0, 1, 32, static_cast<DWORD>(icon.size()), 1};
        memcpy(group.data(), &groupHeader, sizeof(groupHeader));
        memcpy(group.data() + sizeof(groupHeader), &entry, sizeof(entry));
        add(RT_GROUP_ICON, kIconId, group);
        // FALSE means the changes are written out and not discarded. The file is loaded after
        // that, and as data, so none of the copied program's code runs.
        if (EndUpdateResourceW(update, FALSE))
            m_module = LoadLibraryExW(m_path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    }
    ~ResourceModule()
    {
        // The module has to be unmapped before its file is deleted, because Windows refuses to
        // delete a file that is still mapped as a module.
        if (m_module)
            FreeLibrary(m_module);
        DeleteFileW(m_path.c_str());
    }
    HMODULE Get() const { return m_module; }
    const std::wstring& Path() const { return m_path; }

private:
    std::wstring m_path;
    HMODULE m_module = nullptr;  // owned
};

// The module is written once for the whole suite, since copying the program and updating its
// resources is slow work to repeat. Each test points the drawing code at it in SetUp and takes
// that back in TearDown.
class DrawResources : public testing::Test {
protected:
    static void SetUpTestSuite() { s_module = new ResourceModule; }
    static void TearDownTestSuite()
    {
        delete s_module;
        s_module = nullptr;
    }
    void SetUp() override
    {
        // A fatal failure in SetUp skips the test body, so the tests need not check the module
        // again. TearDown still runs.
        ASSERT_NE(nullptr, s_module->Get()) << "the resource module could not be written";
        SetDrawResourceModule(s_module->Get());
    }
    // Puts the setting back to null after each test, so the drawing code is not left with the
    // handle of a module that is about to be freed.
    void TearDown() override { SetDrawResourceModule(nullptr); }

    static ResourceModule* s_module;  // owned
};

ResourceModule* DrawResources::s_module = nullptr;

// Memory committed to this process alone. Where PrivateUsage comes back as 0, PagefileUsage is
// used in its place; the leak test checks that the result is not 0.
size_t PrivateBytes()
{
    PROCESS_MEMORY_COUNTERS_EX counters = {};
    counters.cb = sizeof(counters);
    // The call takes the size of the structure to tell the extended form from the plain one, hence
    // the cast together with sizeof(counters).
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                         sizeof(counters));
    return counters.PrivateUsage ? counters.PrivateUsage : counters.PagefileUsage;
}

// A null image ends the helper but not the calling test. The callers go on to delete the pointer,
// which does nothing for null.
void ExpectSamplePicture(Gdiplus::Image* image)
{
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(Gdiplus::Ok, image->GetLastStatus());
    EXPECT_EQ(8u, image->GetWidth());
    EXPECT_EQ(6u, image->GetHeight());
}

// The sample picture as a GDI bitmap: transparent pixels blended onto opaque black.
void ExpectSampleBitmap(CBitmap& bitmap, const CSize& size)
{
    EXPECT_EQ(CSize(8, 6), size);
    // The canvas starts in a grey that is none of the expected colours, so a copy that did nothing
    // fails at each of the three pixels.
    Canvas canvas(8, 6, RGB(9, 9, 9));
    CDC source;
    source.CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(source.GetSafeHdc(), bitmap.GetSafeHandle());
    BitBlt(canvas.DC().GetSafeHdc(), 0, 0, 8, 6, source.GetSafeHdc(), 0, 0, SRCCOPY);
    // Deselected before the caller gets the bitmap back, since a bitmap can be selected into just
    // one DC at a time and cannot be deleted while it is.
    SelectObject(source.GetSafeHdc(), old);
    EXPECT_COLOR(RGB(255, 0, 0), canvas.Pixel(0, 0), 0);
    EXPECT_COLOR(RGB(0, 255, 0), canvas.Pixel(1, 2), 0);
    EXPECT_COLOR(RGB(0, 0, 0), canvas.Pixel(6, 3), 0);
}

// ======================================= Loading ===========================================

TEST(DrawLoad, ImageFromFileAndMemoryDecodesThePicture)
{
    std::wstring path = TempPath(L"sample.png");
    WriteFileBytes(path, SamplePng());
    // Both values of the flag must give the same picture. Each image belongs to the caller, hence
    // the delete after every load.
    for (BOOL ecm : {FALSE, TRUE}) {
        Gdiplus::Image* fromFile = nullptr;
        ASSERT_TRUE(LoadImageFromFile(path.c_str(), ecm, fromFile));
        ExpectSamplePicture(fromFile);
        delete fromFile;

        Gdiplus::Image* fromMemory = nullptr;
        ASSERT_TRUE(LoadImageFromMemory(SamplePng().data(), static_cast<DWORD>(SamplePng().size()), ecm, fromMemory));
        ExpectSamplePicture(fromMemory);
        delete fromMemory;
    }
}

TEST(DrawLoad, ImageLoadersAnswerByWhetherTheBytesCouldBeRead)
{
    std::wstring junkPath = TempPath(L"junk.png"), emptyPath = TempPath(L"empty.png");
    WriteFileBytes(junkPath, Junk(100));
    WriteFileBytes(emptyPath, {});
    std::vector<BYTE> junk = Junk(100);
    struct Case {
        const char* name;
        std::function<BOOL(Gdiplus::Image*&)> load;
        BOOL result;
    } cases[] = {
        {"missing file", [](Gdiplus::Image*& i) { return LoadImageFromFile(TempPath(L"none.png").c_str(), FALSE, i); }, FALSE},
        {"null file name", [](Gdiplus::Image*& i) { return LoadImageFromFile(nullptr, FALSE, i); }, FALSE},
        // Bytes that are no picture give no image object at all, not one with an error status.
        {"file of junk", [&](Gdiplus::Image*& i) { return LoadImageFromFile(junkPath.c_str(), FALSE, i); }, FALSE},
        {"empty file", [&](Gdiplus::Image*& i) { return LoadImageFromFile(emptyPath.c_str(), FALSE, i); }, FALSE},
        {"junk bytes", [&](Gdiplus::Image*& i) { return LoadImageFromMemory(junk.data(), 100, TRUE, i); }, FALSE},
        {"sample bytes", [](Gdiplus::Image*& i) {
             return LoadImageFromMemory(SamplePng().data(), static_cast<DWORD>(SamplePng().size()), FALSE, i);
         }, TRUE},
        {"null bytes", [](Gdiplus::Image*& i) { return LoadImageFromMemory(nullptr, 10, FALSE, i); }, FALSE},
    };
    for (const Case& c : cases) {
        // The pointer starts as an impossible value, so a failing loader passes only if it writes
        // null itself. Leaving the argument alone, as the bitmap and icon loaders do on failure,
        // would not be enough here.
        Gdiplus::Image* image = reinterpret_cast<Gdiplus::Image*>(1);
        EXPECT_EQ(c.result, c.load(image)) << c.name;
        if (c.result) {
            ASSERT_NE(nullptr, image) << c.name;
            EXPECT_EQ(Gdiplus::Ok, image->GetLastStatus()) << c.name;
            EXPECT_NE(0u, image->GetWidth()) << c.name;
            delete image;
        } else {
            EXPECT_EQ(nullptr, image) << c.name;
        }
    }
}

TEST(DrawLoad, ImageFileIsReadWhileOthersReadButNotWhileTheyWrite)
{
    std::wstring path = TempPath(L"shared.png");
    WriteFileBytes(path, SamplePng());
    struct Case {
        DWORD access;
        BOOL result;
    } cases[] = {{GENERIC_READ, TRUE}, {GENERIC_WRITE, FALSE}};
    for (const Case& c : cases) {
        // The other handle shares both reading and writing, so it does not itself keep the loader
        // out. With GENERIC_WRITE the load must fail because the loader does not agree to share
        // the file with a writer.
        HANDLE other = CreateFileW(path.c_str(), c.access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, other);
        Gdiplus::Image* image = nullptr;
        EXPECT_EQ(c.result, LoadImageFromFile(path.c_str(), FALSE, image)) << c.access;
        delete image;
        CloseHandle(other);
    }
}

TEST(DrawLoad, BitmapFromFileAndMemoryIsOpaqueOnBlack)
{
    std::wstring path = TempPath(L"bitmap.png");
    WriteFileBytes(path, SamplePng());
    CBitmap fromFile, fromMemory;
    CSize fileSize, memorySize;
    ASSERT_TRUE(LoadBitmapFromFile(path.c_str(), fromFile, fileSize));
    ExpectSampleBitmap(fromFile, fileSize);
    ASSERT_TRUE(LoadBitmapFromMemory(SamplePng().data(), static_cast<DWORD>(SamplePng().size()), fromMemory, memorySize));
    ExpectSampleBitmap(fromMemory, memorySize);
}

TEST(DrawLoad, BitmapLoadReplacesTheHeldHandleAndFailureLeavesItAlone)
{
    CBitmap bitmap;
    // A size of (-1, -1) cannot come from a real picture, so finding it unchanged shows that a
    // failed load wrote nothing.
    CSize size(-1, -1);
    std::vector<BYTE> junk = Junk(64);
    EXPECT_FALSE(LoadBitmapFromMemory(junk.data(), 64, bitmap, size));
    EXPECT_FALSE(LoadBitmapFromFile(TempPath(L"none.png").c_str(), bitmap, size));
    EXPECT_EQ(nullptr, bitmap.GetSafeHandle());
    EXPECT_EQ(CSize(-1, -1), size);

    ASSERT_TRUE(LoadBitmapFromMemory(SamplePng().data(), static_cast<DWORD>(SamplePng().size()), bitmap, size));
    // The raw handle is kept so that the old bitmap can still be asked about after the CBitmap has
    // moved on to another one.
    HGDIOBJ first = bitmap.GetSafeHandle();
    EXPECT_FALSE(LoadBitmapFromMemory(junk.data(), 64, bitmap, size));
    EXPECT_EQ(first, bitmap.GetSafeHandle());

    ASSERT_TRUE(LoadBitmapFromMemory(SamplePng().data(), static_cast<DWORD>(SamplePng().size()), bitmap, size));
    EXPECT_NE(first, bitmap.GetSafeHandle());
    // GetObjectType gives 0 once the handle names nothing. A load that merely detached the old
    // bitmap would leave a live object here.
    EXPECT_EQ(0u, GetObjectType(first)) << "the replaced bitmap was orphaned, not deleted";
}

TEST(DrawLoad, IconFromMemoryHasThePictureSize)
{
    HICON icon = nullptr;
    ASSERT_TRUE(LoadIconFromMemory(SamplePng().data(), static_cast<DWORD>(SamplePng().size()), icon));
    ICONINFO info = {};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    CBitmap mask, colour;  // GetIconInfo hands over copies of both bitmaps
    // The caller has to delete the two bitmaps GetIconInfo returns. Attaching them to CBitmap
    // objects does so even if a later assertion leaves the test early.
    mask.Attach(info.hbmMask);
    colour.Attach(info.hbmColor);
    CSize size;
    ASSERT_TRUE(GetBitmapSize(colour, size));
    EXPECT_EQ(CSize(8, 6), size);
    DestroyIcon(icon);

    // On failure the icon loader leaves its output as it was, so the made-up handle must survive
    // junk bytes and a null pointer alike.
    HICON untouched = reinterpret_cast<HICON>(1);
    std::vector<BYTE> junk = Junk(64);
    EXPECT_FALSE(LoadIconFromMemory(junk.data(), 64, untouched));
    EXPECT_FALSE(LoadIconFromMemory(nullptr, 64, untouched));
    EXPECT_EQ(reinterpret_cast<HICON>(1), untouched);
}

TEST(DrawLoad, FileIconCopesWithLongPaths)
{
    // The call may write a path back into its buffer: a long path must not overrun it.
    std::wstring longPath = TempFolder() + L"\\" + std::wstring(300, L'x') + L".txt";
    HICON other = nullptr;
    // Either answer passes. The 300-character name is longer than MAX_PATH, 260, and the point is
    // that the call returns without damaging memory.
    if (GetFileIcon(longPath.c_str(), other))
        DestroyIcon(other);

    HICON untouched = reinterpret_cast<HICON>(1);
    EXPECT_FALSE(GetFileIcon(nullptr, untouched));
    EXPECT_EQ(reinterpret_cast<HICON>(1), untouched);
}

TEST(DrawLoad, BitmapSizeAndDibSection)
{
    CBitmap empty;
    CSize size(-1, -1);
    EXPECT_FALSE(GetBitmapSize(empty, size));
    EXPECT_EQ(CSize(-1, -1), size);

    CBitmap dib;
    // Only the extent of the rectangle matters: from 10 to 50 and from 20 to 35 gives 40 x 15, and
    // the position is dropped.
    dib.Attach(CreateDIBSection32(CRect(10, 20, 50, 35)));
    ASSERT_NE(nullptr, dib.GetSafeHandle());
    ASSERT_TRUE(GetBitmapSize(dib, size));
    EXPECT_EQ(CSize(40, 15), size);
    DIBSECTION section = {};
    // GetObject fills a whole DIBSECTION for a DIB section but just the smaller BITMAP for other
    // bitmaps, so the returned size also proves which kind was made.
    ASSERT_EQ(int(sizeof(section)), GetObject(dib.GetSafeHandle(), sizeof(section), &section));
    EXPECT_EQ(32, section.dsBm.bmBitsPixel);
    EXPECT_EQ(15, section.dsBmih.biHeight) << "bottom-up";
    EXPECT_EQ(DWORD(BI_RGB), section.dsBmih.biCompression);
    EXPECT_EQ(nullptr, section.dshSection);
}

TEST_F(DrawResources, ImageFromResourceByIdAndType)
{
    struct Case {
        UINT id;
        const wchar_t* type;
        BOOL result;
        bool picture;
    } cases[] = {
        {kPngId, L"PNG", TRUE, true},   {kBmpId, L"BMP", TRUE, true},   {kJunkId, L"PNG", FALSE, false},  // no picture
        {kPngId, L"BMP", FALSE, false}, {kMissingId, L"PNG", FALSE, false},
    };
    for (const Case& c : cases) {
        Gdiplus::Image* image = reinterpret_cast<Gdiplus::Image*>(1);
        EXPECT_EQ(c.result, LoadImageFromResource(c.id, c.type, FALSE, image)) << c.id;
        if (c.picture)
            ExpectSamplePicture(image);
        else if (c.result)
            EXPECT_EQ(0u, image->GetWidth()) << c.id;
        else
            EXPECT_EQ(nullptr, image) << c.id;
        // A failed load has set the pointer to null, so the delete is right for those rows too.
        delete image;
    }
}

TEST_F(DrawResources, BitmapAndIconFromResource)
{
    CBitmap png, bmp, missing;
    CSize size;
    ASSERT_TRUE(LoadBitmapFromResource(kPngId, png, size, L"PNG"));
    ExpectSampleBitmap(png, size);
    ASSERT_TRUE(LoadBitmapFromResource(kBmpId, bmp, size, L"BMP"));
    EXPECT_EQ(CSize(8, 6), size);
    EXPECT_FALSE(LoadBitmapFromResource(kMissingId, missing, size, L"PNG"));
    EXPECT_FALSE(LoadBitmapFromResource(kJunkId, missing, size, L"PNG"));
    EXPECT_EQ(nullptr, missing.GetSafeHandle());

    HICON icon = nullptr;
    ASSERT_TRUE(LoadIconFromResource(kIconId, icon));
    EXPECT_NE(nullptr, icon);
    // Same rule as for icons from memory: when nothing is found, the handle passed in keeps its
    // value.
    HICON untouched = reinterpret_cast<HICON>(1);
    EXPECT_FALSE(LoadIconFromResource(kMissingId, untouched));
    EXPECT_EQ(reinterpret_cast<HICON>(1), untouched);
}

TEST_F(DrawResources, FileIconIsTheFilesOwnIcon)
{
    HICON icon = nullptr;
    ASSERT_TRUE(GetFileIcon(s_module->Path().c_str(), icon));
    // The canvas is black and the module's one icon is solid blue, so blue in the middle means
    // that the icon came from the file and not from a general icon for its type.
    Canvas canvas(16, 16, RGB(0, 0, 0));
    DrawIconEx(canvas.DC().GetSafeHdc(), 0, 0, icon, 16, 16, 0, nullptr, DI_NORMAL);
    EXPECT_COLOR(RGB(0, 0, 255), canvas.Pixel(8, 8), 2);
    DestroyIcon(icon);
}

TEST_F(DrawResources, ResourcePicturesDoNotLeakTheirMemory)
{
    // Each load copies the 1 MB resource; fifty leaked copies would be plain to see. The bytes
    // are no picture, so each load also makes and drops an image object that failed.
    auto loadMany = [] {
        // Fifty leaked copies would come to 50 MB, five times the 10 MB allowed below. That leaves
        // room for heap noise without hiding a leak.
        for (int i = 0; i < 50; ++i) {
            Gdiplus::Image* image = nullptr;
            ASSERT_FALSE(LoadImageFromResource(kJunkId, L"PNG", FALSE, image));
            ASSERT_EQ(nullptr, image);
        }
    };
    loadMany();  // warm-up: heaps grow once
    size_t before = PrivateBytes();
    ASSERT_NE(0u, before);
    loadMany();
    size_t after = PrivateBytes();
    // The difference is unsigned and would wrap if memory had shrunk, but the text is built only
    // on failure, when after is the larger of the two.
    EXPECT_LT(after, before + 10 * kJunkSize) << "grew by " << (after - before);
}

TEST(DrawLoad, DecodedPictureReleasesItsBlockWithTheImage)
{
    HGLOBAL block = nullptr;
    Gdiplus::Image* image = nullptr;
    {
        CDuiMemoryStream stream;
        ASSERT_TRUE(stream.CopyBytes(SamplePng().data(), static_cast<DWORD>(SamplePng().size())));
        // This gives the handle of the block without handing over ownership; it is kept just to
        // ask about the block after its owners are gone.
        ASSERT_EQ(S_OK, GetHGlobalFromStream(stream.GetStream(), &block));
        STATSTG stat = {};
        stream.GetStream()->Stat(&stat, STATFLAG_NONAME);
        // The stream must report the exact number of bytes copied in, not the size of the block
        // behind it, which may be rounded up.
        EXPECT_EQ(SamplePng().size(), stat.cbSize.QuadPart);
        // The image takes its own reference to the stream. The block therefore outlives the
        // closing brace, and the picture can still be checked after the stream object has gone.
        image = Gdiplus::Image::FromStream(stream.GetStream(), FALSE);
    }
    ExpectSamplePicture(image);
    delete image;
    // GlobalSize answers 0 for a handle that no longer names a block. The last reference went with
    // the image, so the block must be freed by now.
    EXPECT_EQ(0u, GlobalSize(block)) << "the global block outlived its stream and image";
}

// ======================================= Drawing ===========================================

// Nine colours, one per part of a nine-part picture, by column (0 left, 1 middle, 2 right) and row.
COLORREF PartColour(int column, int row)
{
    // The first index is the column, so each line of the table is one column read from top to
    // bottom. The nine colours all differ, so a part drawn in the wrong place shows.
    static const COLORREF colours[3][3] = {
        {RGB(255, 0, 0), RGB(255, 255, 0), RGB(255, 0, 255)},     // left column: top, middle, bottom
        {RGB(0, 255, 0), RGB(255, 255, 255), RGB(128, 128, 128)}, // middle column
        {RGB(0, 0, 255), RGB(0, 255, 255), RGB(255, 128, 0)},     // right column
    };
    return colours[column][row];
}

// The middle range includes first and leaves out last. With 10 and 20, a value of 9 gives 0, 10
// and 19 give 1, and 20 gives 2.
int PartIndex(int v, int first, int last)
{
    return v < first ? 0 : v < last ? 1 : 2;
}

// A strip of two frames of w x h with borders (l, t, r, b); frame 1 is coloured by part,
// frame 0 is black so that a wrong source offset shows.
std::unique_ptr<Gdiplus::Bitmap> FramePicture(int w, int h, int l, int t, int r, int b)
{
    return MakePicture(2 * w, h, [=](int x, int y) -> DWORD {
        if (x < w)
            return Opaque(RGB(0, 0, 0));
        // Shifts x into the coordinates of frame 1, so the borders are measured from that frame's
        // own left edge.
        x -= w;
        return Opaque(PartColour(PartIndex(x, l, w - r), PartIndex(y, t, h - b)));
    });
}

// Makes stretched areas show source colours without mixing. Interpolation would blend neighbouring
// parts at their borders, and without the half-pixel offset the sampling would shift, so that the
// first and last pixels of a part could come from the wrong place.
void UseExactPixels(Gdiplus::Graphics& graphics)
{
    graphics.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
    graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
}

TEST(DrawFrame, NinePartsKeepCornersAndStretchEdgesAndCentre)
{
    struct Case {
        int w, h, l, t, r, b;
        CRect dest;
    } cases[] = {
        {30, 30, 10, 10, 10, 10, CRect(0, 0, 200, 50)},  // the frame of size 10 case
        {20, 16, 4, 6, 8, 2, CRect(5, 7, 105, 57)},
        {12, 12, 0, 0, 0, 0, CRect(3, 3, 39, 27)},       // no borders: the whole source stretched
        {20, 20, 5, 0, 5, 0, CRect(0, 10, 90, 22)},      // three-part bar
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "borders " << c.l << "," << c.t << "," << c.r << "," << c.b);
        // The frame under test sits in the right half of the strip, which is why the source x
        // passed to the draw call is c.w.
        auto picture = FramePicture(c.w, c.h, c.l, c.t, c.r, c.b);
        Canvas canvas(220, 70, RGB(1, 2, 3));
        {
            Gdiplus::Graphics graphics(canvas.DC().GetSafeHdc());
            UseExactPixels(graphics);
            DrawImageFrameLTRB(graphics, picture.get(), c.dest, c.w, 0, c.w, c.h, c.l, c.t, c.r, c.b);
            EXPECT_EQ(Gdiplus::Ok, graphics.GetLastStatus());
        }
        // The lines between parts, three parts to an axis. For the second case the x values are 5,
        // 9, 97 and 105: corners of 4 and 8 pixels keep their size, while the middle stretches
        // from 8 source pixels to 88.
        const int xs[] = {c.dest.left, c.dest.left + c.l, c.dest.right - c.r, c.dest.right};
        const int ys[] = {c.dest.top, c.dest.top + c.t, c.dest.bottom - c.b, c.dest.bottom};
        for (int column = 0; column < 3; ++column)
            for (int row = 0; row < 3; ++row) {
                int width = xs[column + 1] - xs[column], height = ys[row + 1] - ys[row];
                if (width == 0 || height == 0)
                    continue;  // an empty part
                // Stretched parts reach their first and last pixels as copied ones do.
                for (int x : {xs[column], xs[column + 1] - 1})
                    for (int y : {ys[row], ys[row + 1] - 1})
                        EXPECT_COLOR(PartColour(column, row), canvas.Pixel(x, y), 0) << "at " << x << "," << y;
            }
        // The right and bottom edges are exclusive, so this pixel lies just outside the frame and
        // must keep the background. The canvas is larger than each destination to leave room for
        // it.
        EXPECT_COLOR(RGB(1, 2, 3), canvas.Pixel(c.dest.right, c.dest.bottom), 0);
        if (c.dest.left > 0) {
            EXPECT_COLOR(RGB(1, 2, 3), canvas.Pixel(c.dest.left - 1, c.dest.top), 0);
        }
    }
}

TEST(DrawFrame, CornersAreCopiedPixelForPixel)
{
    // Markers inside the top-left and bottom-right corners land at the same offsets.
    auto picture = MakePicture(30, 30, [](int x, int y) -> DWORD {
        if ((x == 2 && y == 3) || (x == 27 && y == 26))
            return Opaque(RGB(0, 0, 0));
        return Opaque(RGB(200, 200, 200));
    });
    Canvas canvas(200, 50, RGB(255, 255, 255));
    {
        Gdiplus::Graphics graphics(canvas.DC().GetSafeHdc());
        // The graphics object keeps its default modes on purpose: corners have to be copied one to
        // one even when no exact sampling has been set.
        DrawImageFrame(graphics, picture.get(), CRect(0, 0, 200, 50), 0, 0, 30, 30, 10);
    }
    EXPECT_COLOR(RGB(0, 0, 0), canvas.Pixel(2, 3), 0);
    EXPECT_COLOR(RGB(200, 200, 200), canvas.Pixel(3, 3), 0);
    EXPECT_COLOR(RGB(200, 200, 200), canvas.Pixel(2, 4), 0);
    // The marker at (27, 26) lies 7 and 6 pixels into the bottom-right corner, which starts at 20
    // in the source and at (190, 40) in the destination. So it has to land at (197, 46).
    EXPECT_COLOR(RGB(0, 0, 0), canvas.Pixel(197, 46), 0);
    EXPECT_COLOR(RGB(200, 200, 200), canvas.Pixel(196, 46), 0);
    EXPECT_COLOR(RGB(200, 200, 200), canvas.Pixel(197, 45), 0);
}

TEST(DrawFrame, BordersWiderThanTheDestinationDrawNothingMirrored)
{
    auto picture = FramePicture(30, 30, 10, 10, 10, 10);
    Canvas canvas(40, 40, RGB(1, 2, 3));
    {
        Gdiplus::Graphics graphics(canvas.DC().GetSafeHdc());
        UseExactPixels(graphics);
        // Two borders of 10 do not fit into 14 pixels, which leaves -6 for the middle. Drawing
        // that negative width would give a mirrored edge, so those parts have to be left out.
        DrawImageFrame(graphics, picture.get(), CRect(0, 0, 14, 14), 30, 0, 30, 30, 10);
        // A null picture must draw nothing. This call comes second, so anything it did would spoil
        // the pixels checked below.
        DrawImageFrame(graphics, nullptr, CRect(0, 0, 14, 14), 0, 0, 30, 30, 10);
    }
    // Only corners: the right ones drawn last cover the left ones from x = 4 and y = 4.
    EXPECT_COLOR(PartColour(0, 0), canvas.Pixel(0, 0), 0);
    EXPECT_COLOR(PartColour(2, 0), canvas.Pixel(13, 0), 0);
    EXPECT_COLOR(PartColour(2, 2), canvas.Pixel(13, 13), 0);
    EXPECT_COLOR(PartColour(0, 2), canvas.Pixel(0, 13), 0);
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 14; ++x) {
            COLORREF c = canvas.Pixel(x, y);
            ASSERT_TRUE(c == PartColour(0, 0) || c == PartColour(2, 0) || c == PartColour(0, 2) || c == PartColour(2, 2))
                << "edge or centre colour at " << x << "," << y;
        }
    EXPECT_COLOR(RGB(1, 2, 3), canvas.Pixel(14, 14), 0);
}

// Soft alpha and a colour of its own in every pixel of a two-frame strip: any blend or offset
// that differs between two ways of drawing a frame shows in some pixel.
std::shared_ptr<Gdiplus::Image> SoftStrip(int w, int h)
{
    return std::shared_ptr<Gdiplus::Image>(MakePicture(2 * w, h, [](int x, int y) -> DWORD {
                                               // Alpha runs from 60 to 249, so no pixel is fully
                                               // transparent or fully opaque and the background
                                               // shows through each one.
                                               const DWORD alpha = 60 + static_cast<DWORD>((x * 7 + y * 13) % 190);
                                               // The RGB macro puts its first value in the low
                                               // byte, which is blue in this format. That does no
                                               // harm, because both ways of drawing read the same
                                               // picture.
                                               return (alpha << 24) | RGB(x * 9 % 256, 255 - y * 11 % 256, (x + y) * 5 % 256);
                                           }).release());
}

std::vector<COLORREF> Pixels(const Canvas& canvas)
{
    std::vector<COLORREF> pixels;
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x) pixels.push_back(canvas.Pixel(x, y));
    return pixels;
}

TEST(DrawFrame, AFrameKeptForASharedPictureDrawsAsItsPartsDo)
{
    const struct {
        const char* what;
        int w, h, border;
        CRect dest;
        bool bExact;
        ULONGLONG nCompositions;
    } cases[] = {
        {"an edit's frame", 20, 16, 4, CRect(3, 5, 183, 35), false, 1},
        {"exact pixels", 20, 16, 4, CRect(0, 0, 97, 21), true, 1},
        {"as large as the picture", 20, 16, 4, CRect(1, 1, 21, 17), false, 1},
        {"narrower than its borders: corners overlap, drawn part by part", 20, 16, 6, CRect(2, 2, 9, 40), false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::shared_ptr<Gdiplus::Image> picture = SoftStrip(c.w, c.h);
        Canvas direct(200, 50, RGB(30, 160, 90)), kept(200, 50, RGB(30, 160, 90));
        // The cache is shared by the whole process and may have composed frames before, so the
        // test compares the growth of the counter, not its value.
        const ULONGLONG ullBefore = SkinFrameCache().Compositions();
        for (Canvas* pCanvas : {&direct, &kept}) {
            Gdiplus::Graphics graphics(pCanvas->DC().GetSafeHdc());
            if (c.bExact) UseExactPixels(graphics);
            // Two draws with soft alpha add up on the canvas, so the pixels agree only if both the
            // composing draw and the one from the kept frame are right. A count of 1 shows that
            // the second draw did not compose again. In the last case the destination is 7 wide
            // and the borders need 12, so nothing is kept and the count is 0.
            for (int i = 0; i < 2; ++i) {  // the kept frame: composed, then drawn as kept
                if (pCanvas == &direct)
                    DrawImageFrame(graphics, picture.get(), c.dest, c.w, 0, c.w, c.h, c.border);
                else
                    SkinFrameCache().Draw(graphics, picture, c.dest, c.w, 0, c.w, c.h, c.border, c.border, c.border,
                                          c.border);
            }
        }
        EXPECT_EQ(c.nCompositions, SkinFrameCache().Compositions() - ullBefore);
        EXPECT_TRUE(Pixels(direct) == Pixels(kept))
            << "saved " << direct.Save(L"frame_direct") << " and " << kept.Save(L"frame_kept");
    }
}

// A bitmap to draw into of either kind GDI+ takes its own ways into: a 32-bit DIB section, or
// a bitmap of the screen's own format (what a memory DC made compatible with a window holds).
class DrawTarget {
public:
    // The device bitmap is made from the screen DC because a new memory DC holds a monochrome
    // bitmap, and a bitmap made compatible with that would be monochrome too. The fill gives both
    // kinds the same background for alpha to blend over.
    DrawTarget(bool bDevice, int width, int height) : m_width(width), m_height(height)
    {
        HDC hScreen = ::GetDC(nullptr);
        m_bitmap.Attach(bDevice ? ::CreateCompatibleBitmap(hScreen, width, height)
                                : CreateDIBSection32(CRect(0, 0, width, height)));
        ::ReleaseDC(nullptr, hScreen);
        m_dc.CreateCompatibleDC(nullptr);
        m_old = ::SelectObject(m_dc.GetSafeHdc(), m_bitmap.GetSafeHandle());
        m_dc.FillSolidRect(0, 0, width, height, RGB(40, 90, 160));
    }
    // Puts the DC's first bitmap back, so that m_bitmap is not selected anywhere when it is
    // deleted.
    ~DrawTarget() { ::SelectObject(m_dc.GetSafeHdc(), m_old); }
    HDC Hdc() { return m_dc.GetSafeHdc(); }
    // What the bitmap holds, colours only: a device bitmap keeps no alpha.
    std::vector<DWORD> Pixels()
    {
        std::vector<DWORD> pixels = VxTest::Capture::FromDC(m_dc.GetSafeHdc(), m_width, m_height).Pixels();
        // Clears the top byte, so the comparison does not depend on what either kind of bitmap
        // keeps there.
        for (DWORD& pixel : pixels) pixel &= 0xFFFFFF;
        return pixels;
    }

private:
    int m_width, m_height;
    CBitmap m_bitmap;
    CDC m_dc;
    HGDIOBJ m_old = nullptr;
};

// DrawPicture draws only what lands, from a copy of that part when it is a small part of a large
// picture: the pixels are those GDI+ draws from the whole picture, on either kind of bitmap.
TEST(DrawPicture, GivesThePixelsOfADrawOfTheWholePicture)
{
    // Every pixel of its own, alpha included, so that a part taken from the wrong place shows.
    const std::shared_ptr<Gdiplus::Bitmap> argb(MakePicture(600, 400, [](int x, int y) -> DWORD {
        return (static_cast<DWORD>(128 + (x + y) % 128) << 24) | (static_cast<DWORD>(x % 251) << 16) |
               (static_cast<DWORD>(y % 241) << 8) | static_cast<DWORD>((x * y) % 239);
    }).release());
    // A copy without an alpha channel, so opaque pictures are put through the same cases as
    // blended ones.
    const std::shared_ptr<Gdiplus::Bitmap> rgb(argb->Clone(0, 0, 600, 400, PixelFormat24bppRGB));
    Gdiplus::ImageAttributes mirrored;
    // Where sampling reaches past the source edge, this mode mirrors the picture instead of mixing
    // in transparent pixels, so the edges of a scaled draw depend on the attributes being passed
    // on.
    mirrored.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
    const struct {
        const char* what;
        Gdiplus::Rect dest;
        Gdiplus::Rect source;
        const Gdiplus::ImageAttributes* attributes;
    } cases[] = {
        {"the whole picture, partly landing", {-100, -50, 600, 400}, {0, 0, 600, 400}, nullptr},
        {"a small part, wholly landing", {10, 10, 40, 30}, {200, 100, 40, 30}, nullptr},
        {"a small part, partly landing", {-15, 50, 40, 30}, {300, 200, 40, 30}, nullptr},
        {"a part landing nowhere", {200, 200, 40, 30}, {0, 0, 40, 30}, nullptr},
        {"a part through attributes", {5, 5, 60, 40}, {100, 300, 60, 40}, &mirrored},
        {"a part stretched", {0, 0, 90, 60}, {200, 100, 30, 20}, &mirrored},
        {"the whole picture shrunk", {0, 0, 100, 70}, {0, 0, 600, 400}, nullptr},
    };
    for (bool bDevice : {false, true}) {
        for (const std::shared_ptr<Gdiplus::Bitmap>& picture : {argb, rgb}) {
            for (const auto& c : cases) {
                SCOPED_TRACE(testing::Message() << c.what << (bDevice ? ", device bitmap" : ", DIB")
                                                << (picture == argb ? ", ARGB" : ", RGB"));
                DrawTarget direct(bDevice, 120, 90), drawn(bDevice, 120, 90);
                {
                    Gdiplus::Graphics graphics(direct.Hdc());
                    graphics.DrawImage(picture.get(), c.dest, c.source.X, c.source.Y, c.source.Width,
                                       c.source.Height, Gdiplus::UnitPixel, c.attributes);
                }
                {
                    Gdiplus::Graphics graphics(drawn.Hdc());
                    // The answer must be Ok in every case, including the one where nothing lands
                    // on the target.
                    EXPECT_EQ(Gdiplus::Ok, DrawPicture(graphics, picture.get(), c.dest, c.source.X, c.source.Y,
                                                       c.source.Width, c.source.Height, c.attributes));
                }
                EXPECT_TRUE(direct.Pixels() == drawn.Pixels());
            }
        }
    }
}

TEST(DrawFrame, AFrameKeptForAPictureThatWentIsNeverDrawnForTheNextOne)
{
    // Pictures made and let go one after the other often take the same address.
    for (COLORREF colour : {RGB(255, 0, 0), RGB(0, 0, 255), RGB(0, 255, 0), RGB(255, 255, 0)}) {
        // The picture is let go at the end of each round, while the process-wide cache lives on.
        // Size, destination and borders are the same each time, so a cache that told pictures
        // apart by address alone could answer with the previous colour.
        const std::shared_ptr<Gdiplus::Image> picture(
            MakePicture(12, 12, [colour](int, int) { return Opaque(colour); }).release());
        Canvas canvas(60, 30, RGB(0, 0, 0));
        {
            Gdiplus::Graphics graphics(canvas.DC().GetSafeHdc());
            SkinFrameCache().Draw(graphics, picture, CRect(0, 0, 60, 30), 0, 0, 12, 12, 3, 3, 3, 3);
        }
        EXPECT_COLOR(colour, canvas.Pixel(30, 15), 0);
    }
}

// One fade from begin to end, both transparencies in percent, spread over a number of lines. White
// is blended over black in the tests, so the grey read back is the alpha itself.
struct TransitionCase {
    int begin, end, lines;
    std::vector<std::pair<int, int>> expected;  // (line, alpha)
};

// Line i has transparency begin + (end - begin) * i / lines, and its alpha is 255 * (100 -
// transparency) / 100. From 20 to 60 over 4 lines gives 20, 30, 40 and 50, hence 204, 178, 153 and
// 127. The end value itself is not reached, because the last line is one step short of it.
const TransitionCase kTransitionCases[] = {
    {0, 100, 100, {{0, 255}, {1, 252}, {50, 127}, {99, 2}}},
    {100, 0, 100, {{0, 0}, {1, 2}, {99, 252}}},
    {50, 50, 10, {{0, 127}, {9, 127}}},
    {20, 60, 4, {{0, 204}, {1, 178}, {2, 153}, {3, 127}}},
    {60, 20, 4, {{0, 102}, {1, 127}, {2, 153}, {3, 178}}},
    {0, 0, 3, {{0, 255}, {2, 255}}},
    {-20, 120, 2, {{0, 255}, {1, 127}}},  // out of range: taken as 0 and 100
};

TEST(DrawTransition, VerticalBlendsRowByRow)
{
    for (const TransitionCase& c : kTransitionCases) {
        SCOPED_TRACE(testing::Message() << c.begin << " -> " << c.end << " over " << c.lines);
        Canvas dest(12, c.lines + 4, RGB(0, 0, 0)), source(12, c.lines + 4, RGB(255, 255, 255));
        // The source rectangle is 5 wide while the destination is 10. Its size must not matter:
        // the check at column 10 fails if the blend stops where that rectangle ends.
        DrawVerticalTransition(dest.DC(), source.DC(), CRect(1, 2, 11, 2 + c.lines), CRect(0, 0, 5, 5), c.begin, c.end);
        for (auto [row, alpha] : c.expected) {
            EXPECT_NEAR(alpha, dest.Grey(1, 2 + row), 1) << "row " << row;
            EXPECT_NEAR(alpha, dest.Grey(10, 2 + row), 1) << "row " << row;
        }
        // One pixel beyond each side of the destination must still be black, which catches a blend
        // that is one row or column too large or shifted.
        EXPECT_EQ(0, dest.Grey(0, 2));
        EXPECT_EQ(0, dest.Grey(11, 2));
        EXPECT_EQ(0, dest.Grey(5, 1));
        EXPECT_EQ(0, dest.Grey(5, 2 + c.lines));
    }
}

TEST(DrawTransition, HorizontalBlendsColumnByColumn)
{
    for (const TransitionCase& c : kTransitionCases) {
        SCOPED_TRACE(testing::Message() << c.begin << " -> " << c.end << " over " << c.lines);
        Canvas dest(c.lines + 4, 12, RGB(0, 0, 0)), source(c.lines + 4, 12, RGB(255, 255, 255));
        // The same fades with the axes swapped: lines are columns here, and two rows, the first
        // and the last, are checked in each.
        DrawHorizontalTransition(dest.DC(), source.DC(), CRect(2, 1, 2 + c.lines, 11), CPoint(0, 0), c.begin, c.end);
        for (auto [column, alpha] : c.expected) {
            EXPECT_NEAR(alpha, dest.Grey(2 + column, 1), 1) << "column " << column;
            EXPECT_NEAR(alpha, dest.Grey(2 + column, 10), 1) << "column " << column;
        }
        EXPECT_EQ(0, dest.Grey(1, 5));
        EXPECT_EQ(0, dest.Grey(2 + c.lines, 5));
        EXPECT_EQ(0, dest.Grey(2, 0));
        EXPECT_EQ(0, dest.Grey(2, 11));
    }
}

TEST(DrawTransition, TakesTheSourceFromItsTopLeftAndSkipsEmptyRectangles)
{
    Canvas source(40, 40, RGB(0, 0, 0)), dest(40, 40, RGB(7, 7, 7));
    for (int line = 0; line < 40; ++line) {
        // Each row gets a red of five times its number, and the top row is then overwritten with
        // five times the column number. So the value read back tells which source line a pixel
        // came from; the largest, 39 * 5 = 195, fits in a byte.
        source.DC().FillSolidRect(0, line, 40, 1, RGB(line * 5, 0, 0));
        source.DC().FillSolidRect(line, 0, 1, 1, RGB(line * 5, 0, 0));
    }
    // Transparency 0 at both ends makes this a plain copy. Destination row 20 takes source row 10,
    // value 50, and row 29 takes row 19, value 95.
    DrawVerticalTransition(dest.DC(), source.DC(), CRect(5, 20, 15, 30), CRect(3, 10, 4, 11), 0, 0);
    EXPECT_EQ(50, dest.Grey(5, 20));
    EXPECT_EQ(95, dest.Grey(14, 29));
    // Column 20 takes source column 4, value 20, and column 29 takes column 13, value 65.
    DrawHorizontalTransition(dest.DC(), source.DC(), CRect(20, 0, 30, 1), CPoint(4, 0), 0, 0);
    EXPECT_EQ(20, dest.Grey(20, 0));
    EXPECT_EQ(65, dest.Grey(29, 0));

    Canvas untouched(10, 10, RGB(7, 7, 7));
    // A height of 0, then a negative height, then a negative width. Reversed rectangles are not
    // turned round; they count as empty and nothing is drawn.
    DrawVerticalTransition(untouched.DC(), source.DC(), CRect(0, 5, 10, 5), CPoint(0, 0), 0, 0);
    DrawVerticalTransition(untouched.DC(), source.DC(), CRect(0, 8, 10, 2), CPoint(0, 0), 0, 0);
    DrawHorizontalTransition(untouched.DC(), source.DC(), CRect(6, 0, 2, 10), CPoint(0, 0), 0, 0);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(7, untouched.Grey(x, y));
}

// Controls keep their images in bitmaps compatible with the window: what the one-pass blends
// make there must be, byte for byte, what the GDI calls they stand for make.
class ScreenCanvas : public vx::MemoryCanvas {
public:
    ScreenCanvas(int width, int height) { Recreate(nullptr, width, height); }
    // Every byte of every pixel, the alpha byte among them.
    std::vector<DWORD> Bytes()
    {
        // The bitmap's own memory is not read directly. It is copied into a 32-bit canvas whose
        // pixels can be read, and the flush makes sure the copy has happened before the bits are
        // taken.
        vx::MemoryCanvas copy;
        copy.RecreateArgb(&dc, size.cx, size.cy);
        copy.dc.BitBlt(0, 0, size.cx, size.cy, &dc, 0, 0, SRCCOPY);
        GdiFlush();
        return std::vector<DWORD>(copy.pBits, copy.pBits + static_cast<size_t>(size.cx) * size.cy);
    }
};

// Every value in every channel, the alpha byte too, in some row of the 256 columns.
void PaintEveryValue(ScreenCanvas& canvas)
{
    vx::MemoryCanvas values;
    values.RecreateArgb(&canvas.dc, canvas.size.cx, canvas.size.cy);
    for (int y = 0; y < canvas.size.cy; ++y) {
        for (int x = 0; x < canvas.size.cx; ++x) {
            const DWORD v = static_cast<DWORD>(x);
            // Along a row of 256 columns each channel takes all 256 values once: x is shifted,
            // multiplied by the odd number 7, reversed, or XORed with a constant. The row terms
            // move the channels against one another, so different combinations come up in each
            // row.
            values.pBits[static_cast<size_t>(y) * canvas.size.cx + x] =
                ((v + 64u * y) & 0xFF) | (((v * 7 + 13u * y) & 0xFF) << 8) | (((255 - v + 5u * y) & 0xFF) << 16) |
                (((v ^ (y * 37u)) & 0xFF) << 24);
        }
    }
    canvas.dc.BitBlt(0, 0, canvas.size.cx, canvas.size.cy, &values.dc, 0, 0, SRCCOPY);
}

TEST(DrawTransition, AWashInOnePassGivesThePixelsOfACopyAndATransitionOfTheColour)
{
    struct Case {
        COLORREF colour;
        int begin, end, rows;
        CSize drawn;  // of the area's image
        CPoint under;
    } cases[] = {
        {RGB(128, 192, 255), 20, 80, 26, CSize(256, 26), CPoint(0, 0)},
        {RGB(255, 0, 0), 0, 100, 40, CSize(200, 24), CPoint(30, 4)},  // an image cut to what shows
        {RGB(0, 0, 0), 100, 0, 20, CSize(256, 20), CPoint(0, 8)},
        {RGB(10, 200, 30), 50, 50, 12, CSize(17, 12), CPoint(3, 1)},
        {RGB(255, 255, 255), -20, 120, 2, CSize(256, 2), CPoint(0, 30)},
    };
    ScreenCanvas under(256, 32);
    PaintEveryValue(under);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.begin << " -> " << c.end << " over " << c.rows);
        ScreenCanvas expected(c.drawn.cx, c.drawn.cy), actual(c.drawn.cx, c.drawn.cy), solid(c.drawn.cx, c.drawn.cy);
        // The expected image is built in separate steps: copy what lies under it, make a bitmap of
        // the solid colour, and blend that over the copy. The last argument of the blend limits it
        // to the drawn part.
        expected.dc.BitBlt(0, 0, c.drawn.cx, c.drawn.cy, &under.dc, c.under.x, c.under.y, SRCCOPY);
        solid.dc.FillSolidRect(0, 0, c.drawn.cx, c.drawn.cy, c.colour);
        DrawVerticalTransition(expected.dc, solid.dc, CRect(0, 0, c.drawn.cx, c.rows), CPoint(0, 0), c.begin, c.end,
                               c.drawn);
        ASSERT_TRUE(WashVerticalTransition(actual.dc, c.drawn, under.dc, c.under, c.rows, c.colour, c.begin, c.end));
        EXPECT_TRUE(expected.Bytes() == actual.Bytes());
    }
}

TEST(DrawTransition, ABlendOverAFillInOnePassGivesThePixelsOfTheFillAndTheTransition)
{
    ScreenCanvas under(256, 32);
    PaintEveryValue(under);
    // The destination is 250 x 24. Taken from (4, 5), the source ends at (254, 29), inside the 256
    // x 32 bitmap, so the one-pass routine can accept it.
    const CRect rcDest(2, 3, 252, 27);
    for (int transparency : {0, 30, 50, 99, 100}) {
        SCOPED_TRACE(testing::Message() << "transparency " << transparency);
        ScreenCanvas expected(256, 30), actual(256, 30);
        for (ScreenCanvas* canvas : {&expected, &actual}) canvas->dc.FillSolidRect(0, 0, 256, 30, RGB(1, 2, 3));
        expected.dc.FillSolidRect(&rcDest, RGB(255, 255, 255));
        // Equal values at both ends make the fade a constant blend, which is what the single
        // transparency of BlendOverFill stands for.
        DrawVerticalTransition(expected.dc, under.dc, rcDest, CPoint(4, 5), transparency, transparency);
        ASSERT_TRUE(BlendOverFill(actual.dc, rcDest, RGB(255, 255, 255), under.dc, CPoint(4, 5), transparency));
        EXPECT_TRUE(expected.Bytes() == actual.Bytes());
    }
    // A source reaching past its bitmap is left to the GDI calls, which blend nothing from it.
    ScreenCanvas untouched(256, 30);
    untouched.dc.FillSolidRect(0, 0, 256, 30, RGB(1, 2, 3));
    const std::vector<DWORD> before = untouched.Bytes();
    // From (10, 10) the source would end at (260, 34), past both edges of 256 x 32. The routine
    // must say so before it touches the destination, or the caller's fallback would start from
    // changed pixels.
    EXPECT_FALSE(BlendOverFill(untouched.dc, rcDest, RGB(255, 255, 255), under.dc, CPoint(10, 10), 30));
    EXPECT_TRUE(before == untouched.Bytes());
}

TEST(DrawTransition, CornerShadeFadesOutWithDistance)
{
    struct Case {
        CRect rect;
        int size;
        std::vector<std::tuple<int, int, int>> expected;  // x, y, grey
    } cases[] = {
        {CRect(0, 0, 40, 30), 10, {{30, 20, 255}, {33, 24, 127}, {39, 20, 25}, {39, 29, 0}, {29, 20, 0}, {30, 19, 0}}},
        {CRect(5, 5, 45, 35), 10, {{30, 20, 255}, {33, 24, 127}, {39, 29, 0}}},  // relative to its size
        {CRect(0, 0, 40, 30), 0, {{39, 29, 0}, {30, 20, 0}}},
        {CRect(0, 0, 40, 30), 1, {{39, 29, 255}, {38, 29, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size);
        Canvas dest(50, 40, RGB(0, 0, 0)), source(50, 40, RGB(255, 255, 255));
        DrawCornerShade(dest.DC(), source.DC(), c.rect, c.size, RGB(1, 2, 3));
        for (auto [x, y, grey] : c.expected)
            EXPECT_NEAR(grey, dest.Grey(x, y), 1) << "at " << x << "," << y;
    }
}

TEST(DrawTransition, HighlightFrameWashesHalfAndSoftensTheBorder)
{
    struct Case {
        BOOL top;
        std::vector<std::tuple<int, int, int>> expected;  // x, y, grey over grey 100
    } cases[] = {
        {TRUE, {{5, 5, 255}, {5, 15, 100}, {0, 10, 61}, {1, 15, 161}, {1, 5, 255}, {0, 0, 95}, {1, 0, 58}, {19, 19, 95}, {25, 25, 100}}},
        {FALSE, {{5, 5, 100}, {5, 15, 255}, {0, 10, 61}, {1, 5, 161}, {18, 15, 255}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "top half " << c.top);
        Canvas canvas(30, 30, RGB(100, 100, 100));
        DrawHighlightFrame(canvas.DC(), CRect(0, 0, 20, 20), c.top, 0, 0);
        for (auto [x, y, grey] : c.expected)
            EXPECT_NEAR(grey, canvas.Grey(x, y), 2) << "at " << x << "," << y;
    }
}

// ================================== Measuring and placing ===================================

std::unique_ptr<Gdiplus::Font> TestFont(const wchar_t* family = L"DejaVu Sans", float size = 14)
{
    // The size is in pixels, so measured bounds do not change with the screen's dpi.
    auto font = std::make_unique<Gdiplus::Font>(family, size, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
    EXPECT_EQ(Gdiplus::Ok, font->GetLastStatus());
    return font;
}

TEST(DrawMeasure, SingleLineBoundsGrowWithTheTextAndKeepTheLineHeight)
{
    auto font = TestFont();
    CSize empty = GetSingleLineTextBounds(*font, L"");
    CSize narrow = GetSingleLineTextBounds(*font, L"iii");
    CSize wide = GetSingleLineTextBounds(*font, L"WWW");
    EXPECT_EQ(0, empty.cx);
    EXPECT_EQ(0, GetSingleLineTextBounds(*font, nullptr).cx);
    EXPECT_GT(narrow.cx, 0);
    EXPECT_GT(wide.cx, narrow.cx);
    for (CSize s : {narrow, wide})
        EXPECT_EQ(empty.cy, s.cy);
    // The float literal picks the overload that takes a dpi. A plain 0 could also mean a null
    // Graphics pointer and would be ambiguous.
    float line = font->GetHeight(0.0f);
    EXPECT_GT(empty.cy, line);
    EXPECT_LE(empty.cy, line + 4);

    auto chinese = TestFont(L"WenQuanYi Micro Hei");
    EXPECT_GT(GetSingleLineTextBounds(*chinese, L"软件管家").cx, GetSingleLineTextBounds(*chinese, L"软件").cx);
}

TEST(DrawMeasure, BoundsInWidthWrapOnlyWhenTheTextDoesNotFit)
{
    auto font = TestFont();
    const wchar_t* text = L"several words that will not fit on one short line";
    Gdiplus::StringFormat format;
    CSize oneLine = GetTextBoundsInWidth(*font, &format, 10000, text);
    CSize wrapped = GetTextBoundsInWidth(*font, &format, 80, text);
    EXPECT_EQ(GetTextBounds(*font, &format, text).cx, oneLine.cx);
    EXPECT_GT(oneLine.cx, 80);
    // One pixel more than the requested 80 is allowed, for rounding the measured width up to whole
    // pixels.
    EXPECT_LE(wrapped.cx, 81);
    EXPECT_GT(wrapped.cy, oneLine.cy);
    EXPECT_EQ(oneLine.cy, GetTextBoundsInWidth(*font, nullptr, 10000, L"x").cy);
}

TEST(DrawPlace, AlignOffsetAndPointFollowTheFlags)
{
    struct Case {
        CSize outer, inner;
        UINT h, v;
        CPoint offset;
    } cases[] = {
        {CSize(25, 25), CSize(10, 10), 1, 4, CPoint(7, 7)},
        {CSize(25, 25), CSize(10, 10), 2, 8, CPoint(15, 15)},
        {CSize(25, 25), CSize(10, 10), 0, 0, CPoint(0, 0)},
        {CSize(25, 25), CSize(10, 10), 3, 12, CPoint(0, 0)},  // combined flags are neither
        {CSize(25, 40), CSize(10, 10), 2, 4, CPoint(15, 15)},
        {CSize(10, 10), CSize(15, 13), 1, 4, CPoint(-2, -1)},  // inner larger: toward zero
        {CSize(10, 10), CSize(15, 13), 2, 8, CPoint(-5, -3)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.offset, GetAlignOffset(c.outer, c.inner, c.h, c.v)) << c.h << "/" << c.v;
        CRect outer(CPoint(100, 50), c.outer);
        EXPECT_EQ(c.offset + CPoint(100, 50), GetAlignPoint(outer, c.inner, c.h, c.v)) << c.h << "/" << c.v;
    }
}

TEST(DrawPlace, AverageColorOfTheGivenSize)
{
    struct Case {
        const char* name;
        std::function<void(CDC&)> paint;  // onto a 10 x 4 picture
        CSize size;
        BOOL result;
        COLORREF colour;
    } cases[] = {
        {"half red, half blue", [](CDC& dc) { dc.FillSolidRect(0, 0, 5, 4, RGB(255, 0, 0)); dc.FillSolidRect(5, 0, 5, 4, RGB(0, 0, 255)); },
         CSize(10, 4), TRUE, RGB(127, 0, 127)},
        {"uniform", [](CDC& dc) { dc.FillSolidRect(0, 0, 10, 4, RGB(10, 20, 30)); }, CSize(10, 4), TRUE, RGB(10, 20, 30)},
        {"top rows only", [](CDC& dc) { dc.FillSolidRect(0, 0, 10, 2, RGB(0, 200, 0)); dc.FillSolidRect(0, 2, 10, 2, RGB(0, 0, 0)); },
         CSize(10, 2), TRUE, RGB(0, 200, 0)},
        {"larger than the picture", [](CDC& dc) { dc.FillSolidRect(0, 0, 10, 4, RGB(60, 60, 60)); }, CSize(50, 50), TRUE, RGB(60, 60, 60)},
        {"empty size", [](CDC& dc) { dc.FillSolidRect(0, 0, 10, 4, RGB(60, 60, 60)); }, CSize(0, 0), FALSE, RGB(1, 2, 3)},
        {"no width", [](CDC& dc) { dc.FillSolidRect(0, 0, 10, 4, RGB(60, 60, 60)); }, CSize(0, 4), FALSE, RGB(1, 2, 3)},
        {"negative", [](CDC& dc) { dc.FillSolidRect(0, 0, 10, 4, RGB(60, 60, 60)); }, CSize(-10, 4), FALSE, RGB(1, 2, 3)},
    };
    CDC screen;
    screen.Attach(GetDC(nullptr));
    for (const Case& c : cases) {
        for (CDC* pDC : {static_cast<CDC*>(nullptr), &screen}) {
            SCOPED_TRACE(testing::Message() << c.name << (pDC ? " (screen DC)" : " (no DC)"));
            CBitmap bitmap;
            bitmap.Attach(CreateDIBSection32(CRect(0, 0, 10, 4)));
            {
                CDC dc;
                dc.CreateCompatibleDC(nullptr);
                HGDIOBJ old = SelectObject(dc.GetSafeHdc(), bitmap.GetSafeHandle());
                c.paint(dc);
                // The bitmap is taken out of this DC before the call below, because it could not
                // be selected into another one while it is still held here.
                SelectObject(dc.GetSafeHdc(), old);
            }
            COLORREF colour = RGB(1, 2, 3);
            EXPECT_EQ(c.result, GetAverageColor(pDC, bitmap, c.size, colour));
            EXPECT_EQ(c.colour, colour) << Describe(colour);
        }
    }
    // Detached first, since the CDC destructor would delete the DC, while one obtained with GetDC
    // has to be given back with ReleaseDC.
    ReleaseDC(nullptr, screen.Detach());

    CBitmap empty;
    COLORREF colour = RGB(1, 2, 3);
    EXPECT_FALSE(GetAverageColor(nullptr, empty, CSize(10, 4), colour));
    EXPECT_EQ(RGB(1, 2, 3), colour);
}

TEST(DrawPlace, FormatThousandsGroupsDigitsAndKeepsTheSignOutside)
{
    struct Case {
        int number;
        const wchar_t* text;
    } cases[] = {
        {0, L"0"},
        {5, L"5"},
        {999, L"999"},
        {1000, L"1,000"},
        {1234567, L"1,234,567"},
        {1000000, L"1,000,000"},
        {100200, L"100,200"},
        {-5, L"-5"},
        {-999, L"-999"},
        {-1234, L"-1,234"},
        {-100200, L"-100,200"},
        {INT_MAX, L"2,147,483,647"},
        {INT_MIN, L"-2,147,483,648"},
    };
    for (const Case& c : cases) {
        // The string starts with text in it, so the result shows that the old content is replaced
        // and not added to. The same text has to come back as the return value.
        CString out = L"old";
        CString answer = FormatThousands(out, c.number);
        EXPECT_STREQ(c.text, static_cast<LPCWSTR>(out)) << c.number;
        EXPECT_STREQ(c.text, static_cast<LPCWSTR>(answer)) << c.number;
    }
}

// ================================ Resources and a sample ====================================

TEST(DrawLeak, RoutinesLeaveNoGdiObjectsBehind)
{
    std::wstring path = TempPath(L"leak.png");
    WriteFileBytes(path, SamplePng());
    auto font = TestFont();
    auto picture = FramePicture(30, 30, 10, 10, 10, 10);
    // One round of the drawing and loading calls. What they hand over is released here: the
    // CBitmap objects delete their bitmaps at the end of the lambda and the icon is destroyed by
    // hand. Anything left over was therefore left by the routines.
    auto everything = [&] {
        Canvas dest(60, 60, RGB(0, 0, 0)), source(60, 60, RGB(255, 255, 255));
        {
            Gdiplus::Graphics graphics(dest.DC().GetSafeHdc());
            DrawImageFrame(graphics, picture.get(), CRect(0, 0, 60, 60), 30, 0, 30, 30, 10);
        }
        DrawVerticalTransition(dest.DC(), source.DC(), CRect(0, 0, 60, 60), CPoint(0, 0), 0, 100);
        DrawHorizontalTransition(dest.DC(), source.DC(), CRect(0, 0, 60, 60), CPoint(0, 0), 30, 70);
        DrawCornerShade(dest.DC(), source.DC(), CRect(0, 0, 60, 60), 20, 0);
        DrawHighlightFrame(dest.DC(), CRect(5, 5, 55, 55), TRUE, 0, 100);
        GetSingleLineTextBounds(*font, L"text");
        CBitmap bitmap;
        CSize size;
        LoadBitmapFromFile(path.c_str(), bitmap, size);
        // Loads into a bitmap that already holds one, so a replaced handle that was not deleted
        // would show in the count too.
        LoadBitmapFromMemory(SamplePng().data(), static_cast<DWORD>(SamplePng().size()), bitmap, size);
        COLORREF colour;
        GetAverageColor(nullptr, bitmap, size, colour);
        HICON icon = nullptr;
        if (LoadIconFromMemory(SamplePng().data(), static_cast<DWORD>(SamplePng().size()), icon))
            DestroyIcon(icon);
        CBitmap dib;
        dib.Attach(CreateDIBSection32(CRect(0, 0, 8, 8)));
    };
    everything();  // warm-up: GDI+ keeps a few objects of its own
    // Counted after the warm-up and while font and picture are alive, so neither GDI+'s own
    // objects nor those two change the comparison. Even one object lost per round would make a
    // difference of 10.
    int before = CountGdiObjects();
    for (int i = 0; i < 10; ++i)
        everything();
    EXPECT_EQ(before, CountGdiObjects());
}

TEST(DrawSample, SavesASampleDrawing)
{
    // A picture for looking at more than a check: the test fails only if the font, or saving the
    // image, does.
    Canvas canvas(240, 120, RGB(40, 60, 90));
    auto picture = FramePicture(30, 30, 10, 10, 10, 10);
    {
        Gdiplus::Graphics graphics(canvas.DC().GetSafeHdc());
        UseExactPixels(graphics);
        DrawImageFrame(graphics, picture.get(), CRect(10, 10, 110, 60), 30, 0, 30, 30, 10);
        auto font = TestFont(L"WenQuanYi Micro Hei", 16);
        CSize bounds = GetSingleLineTextBounds(*font, L"软件管家 1,234");
        CPoint at = GetAlignPoint(CRect(120, 10, 230, 60), bounds, DUI_ALIGN_CENTER, DUI_ALIGN_MIDDLE);
        Gdiplus::SolidBrush brush(Gdiplus::Color(255, 255, 255, 255));
        graphics.DrawString(L"软件管家 1,234", -1, font.get(), Gdiplus::PointF(Gdiplus::REAL(at.x), Gdiplus::REAL(at.y)), &brush);
    }
    Canvas white(240, 120, RGB(255, 255, 255));
    // The graphics object has been closed by now, so its GDI+ output is finished before the GDI
    // routines draw on the same DC.
    DrawVerticalTransition(canvas.DC(), white.DC(), CRect(10, 70, 110, 110), CPoint(0, 0), 0, 100);
    DrawHorizontalTransition(canvas.DC(), white.DC(), CRect(120, 70, 230, 110), CPoint(0, 0), 100, 0);
    DrawCornerShade(canvas.DC(), white.DC(), CRect(0, 0, 240, 120), 24, 0);
    DrawHighlightFrame(canvas.DC(), CRect(120, 10, 230, 60), TRUE, 20, 80);
    EXPECT_FALSE(canvas.Save(L"draw-sample").empty());
}

}  // namespace
