// The cache of decoded skin pictures: what a load hands out must always be what the file on
// disk holds now, a copy its holder may change freely, and an animation with all its frames;
// controls that only read a picture share one.
#include "DuiSystem.h"  // first: the framework's headers order winsock2.h before windows.h

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ControlBaseFont.h"
#include "DuiImageCache.h"
#include "GeneratedPictures.h"
#include "SkinTestSupport.h"

using SkinTest::Framework;

namespace {

void PutLittle(std::string& out, DWORD value, int bytes)
{
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A 24-bit BMP of one colour: its file size follows from its width and height alone.
std::string SolidBmp(int width, int height, COLORREF colour)
{
    const int rowBytes = (width * 3 + 3) & ~3;
    const DWORD pixelBytes = static_cast<DWORD>(rowBytes * height);
    std::string out = "BM";
    PutLittle(out, 54 + pixelBytes, 4);
    PutLittle(out, 0, 4);
    PutLittle(out, 54, 4);
    PutLittle(out, 40, 4);
    PutLittle(out, static_cast<DWORD>(width), 4);
    PutLittle(out, static_cast<DWORD>(height), 4);
    PutLittle(out, 1, 2);
    PutLittle(out, 24, 2);
    PutLittle(out, 0, 4);
    PutLittle(out, pixelBytes, 4);
    PutLittle(out, 2835, 4);
    PutLittle(out, 2835, 4);
    PutLittle(out, 0, 4);
    PutLittle(out, 0, 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            out.push_back(static_cast<char>(GetBValue(colour)));
            out.push_back(static_cast<char>(GetGValue(colour)));
            out.push_back(static_cast<char>(GetRValue(colour)));
        }
        out.append(rowBytes - width * 3, '\0');
    }
    return out;
}

// A 1 x 1 GIF of two frames: red, then blue.
std::string TwoFrameGif()
{
    std::string out = "GIF89a";
    PutLittle(out, 1, 2);
    PutLittle(out, 1, 2);
    out += std::string("\x80\x00\x00", 3);              // a global table of two colours
    out += std::string("\xFF\x00\x00\x00\x00\xFF", 6);  // red, blue
    for (char index : {'\x44', '\x4C'}) {               // the pixel's code stream: colour 0, colour 1
        out += std::string("\x21\xF9\x04\x00\x0A\x00\x00\x00", 8);
        out += std::string("\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10);
        out += std::string("\x02\x02", 2) + index + std::string("\x01\x00", 2);
    }
    out += '\x3B';
    return out;
}

// The frame dimension of animations.
const GUID kTimeDimension = {0x6aedbd6d, 0x3fb5, 0x418a, {0x83, 0xa6, 0x7f, 0x45, 0x22, 0x9d, 0xc8, 0x72}};

FILETIME LastWrite(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    EXPECT_TRUE(GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data));
    return data.ftLastWriteTime;
}

void SetLastWrite(const std::wstring& path, ULONGLONG ticks)
{
    HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &time));
    CloseHandle(file);
}

ULONGLONG Ticks(const FILETIME& time)
{
    return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

std::unique_ptr<Gdiplus::Bitmap> Load(DuiSystem* system, LPCWSTR file)
{
    Gdiplus::Image* image = nullptr;
    EXPECT_TRUE(system->LoadImageFile(file, FALSE, image)) << CStringA(file).GetString();
    EXPECT_NE(image, nullptr);
    // A loaded picture of one of these files is a bitmap; the wrapper adds no state of its own.
    return std::unique_ptr<Gdiplus::Bitmap>(static_cast<Gdiplus::Bitmap*>(image));
}

COLORREF PixelAt(Gdiplus::Bitmap& bitmap, int x, int y)
{
    Gdiplus::Color colour;
    EXPECT_EQ(bitmap.GetPixel(x, y, &colour), Gdiplus::Ok);
    return RGB(colour.GetR(), colour.GetG(), colour.GetB());
}

struct RewriteCase {
    const char* name;
    int width, height;     // of the second picture; the first is 4 x 3
    LONGLONG timeShift;    // of the second write against the first, in 100 ns ticks
    bool newPixelsShown;   // false: the file looks untouched, so the kept picture answers
};

class RewrittenPicture : public ::testing::TestWithParam<RewriteCase> {};

TEST_P(RewrittenPicture, IsDecodedAgainWhenItsSizeOrTimeChanged)
{
    const RewriteCase& c = GetParam();
    VxTest::ScratchFolder root;
    Framework framework(root.Path(), L"Vexanor.ui");
    const std::wstring path = root / L"face.bmp";

    ASSERT_TRUE(VxTest::WriteWholeFile(path, SolidBmp(4, 3, RGB(255, 0, 0))));
    const ULONGLONG firstTime = 130000000000000000ull;  // even: a change of one tick flips only the lowest bit
    SetLastWrite(path, firstTime);
    for (int round = 0; round < 2; ++round) {  // the second load comes from the cache
        auto first = Load(framework.Get(), L"face.bmp");
        ASSERT_TRUE(first);
        EXPECT_EQ(first->GetWidth(), 4u);
        EXPECT_EQ(PixelAt(*first, 1, 1), RGB(255, 0, 0));
    }

    ASSERT_TRUE(VxTest::WriteWholeFile(path, SolidBmp(c.width, c.height, RGB(0, 0, 255))));
    SetLastWrite(path, firstTime + c.timeShift);
    ASSERT_EQ(Ticks(LastWrite(path)), firstTime + c.timeShift);

    auto second = Load(framework.Get(), L"face.bmp");
    ASSERT_TRUE(second);
    if (c.newPixelsShown) {
        EXPECT_EQ(second->GetWidth(), static_cast<UINT>(c.width));
        EXPECT_EQ(second->GetHeight(), static_cast<UINT>(c.height));
        EXPECT_EQ(PixelAt(*second, 1, 1), RGB(0, 0, 255));
    } else {
        EXPECT_EQ(PixelAt(*second, 1, 1), RGB(255, 0, 0));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RewrittenPicture,
                         ::testing::Values(RewriteCase{"other_size_same_time", 5, 3, 0, true},
                                           RewriteCase{"same_size_a_second_later", 4, 3, 10000000, true},
                                           RewriteCase{"same_size_one_tick_later", 4, 3, 1, true},
                                           RewriteCase{"same_size_earlier", 4, 3, -20000000, true},
                                           RewriteCase{"same_size_same_time", 4, 3, 0, false}),
                         [](const ::testing::TestParamInfo<RewriteCase>& info) { return std::string(info.param.name); });

TEST(SkinPictureCache, EveryLoadIsACopyOfItsOwn)
{
    VxTest::ScratchFolder root;
    Framework framework(root.Path(), L"Vexanor.ui");
    ASSERT_TRUE(VxTest::WriteWholeFile(root / L"face.bmp", SolidBmp(4, 3, RGB(0, 128, 0))));

    auto first = Load(framework.Get(), L"face.bmp");
    auto second = Load(framework.Get(), L"face.bmp");
    ASSERT_TRUE(first && second);
    ASSERT_EQ(first->SetPixel(1, 1, Gdiplus::Color(255, 255, 255, 0)), Gdiplus::Ok);
    EXPECT_EQ(PixelAt(*first, 1, 1), RGB(255, 255, 0));
    EXPECT_EQ(PixelAt(*second, 1, 1), RGB(0, 128, 0));
    second->SetPixel(2, 2, Gdiplus::Color(255, 0, 0, 0));
    first.reset();  // its holder deletes it; the kept picture lives on

    auto third = Load(framework.Get(), L"face.bmp");
    ASSERT_TRUE(third);
    EXPECT_EQ(PixelAt(*third, 1, 1), RGB(0, 128, 0));
    EXPECT_EQ(PixelAt(*third, 2, 2), RGB(0, 128, 0));
}

class PictureHolder : public CControlBaseFont {
public:
    PictureHolder() : CControlBaseFont(nullptr, nullptr) {}
    void DrawControl(CDC&, CRect) override {}
};

COLORREF HeldPixel(const PictureHolder& holder)
{
    return PixelAt(*static_cast<Gdiplus::Bitmap*>(holder.GetImage()), 0, 0);
}

TEST(SkinPictureCache, ControlsShareTheStillPictureOfOneFile)
{
    VxTest::ScratchFolder root;
    Framework framework(root.Path(), L"Vexanor.ui");
    const std::wstring path = root / L"face.bmp";
    ASSERT_TRUE(VxTest::WriteWholeFile(path, SolidBmp(4, 3, RGB(0, 128, 0))));
    ASSERT_TRUE(VxTest::WriteWholeFile(root / L"spin.gif", TwoFrameGif()));
    const ULONGLONG firstTime = 130000000000000000ull;
    SetLastWrite(path, firstTime);

    struct Case {
        LPCWSTR file;
        bool shared;  // an animation's frame is each holder's own
    };
    for (const Case& c : {Case{L"face.bmp", true}, Case{L"spin.gif", false}}) {
        std::vector<std::unique_ptr<PictureHolder>> holders;
        for (int i = 0; i < 3; ++i) {
            holders.push_back(std::make_unique<PictureHolder>());
            ASSERT_TRUE(holders.back()->SetImage(c.file));
        }
        EXPECT_EQ(holders[1]->GetImage() == holders[2]->GetImage(), c.shared) << CStringA(c.file).GetString();
        holders[1].reset();  // the others keep the picture
        EXPECT_EQ(HeldPixel(*holders[2]), c.shared ? RGB(0, 128, 0) : RGB(255, 0, 0));
    }

    // A rewritten file is a new picture for new holders; the old one stays whole for its holder.
    PictureHolder before;
    ASSERT_TRUE(before.SetImage(L"face.bmp"));
    ASSERT_TRUE(VxTest::WriteWholeFile(path, SolidBmp(4, 3, RGB(0, 0, 255))));
    SetLastWrite(path, firstTime + 10000000);
    PictureHolder after;
    ASSERT_TRUE(after.SetImage(L"face.bmp"));
    EXPECT_EQ(HeldPixel(after), RGB(0, 0, 255));
    EXPECT_EQ(HeldPixel(before), RGB(0, 128, 0));
}

// Ten controls naming one picture of 4096 x 4096 pixels (64 MiB decoded, too large for the
// cache to keep) hold one decoded copy between them, which goes with the last of them.
TEST(SkinPictureCache, ControlsShareALargePictureUntilTheLastLetsGo)
{
    VxTest::ScratchFolder root;
    Framework framework(root.Path(), L"Vexanor.ui");
    ASSERT_TRUE(VxTest::WriteWholeFile(root / L"large.png", VxTest::GreyPng(4096, 4096)));
    const ULONGLONG ullPicture = 4096ull * 4096 * 4;

    const ULONGLONG ullBefore = framework->GetDecodedPictureBytes();
    std::vector<std::unique_ptr<PictureHolder>> holders;
    for (int i = 0; i < 10; ++i) {
        holders.push_back(std::make_unique<PictureHolder>());
        ASSERT_TRUE(holders.back()->SetImage(L"large.png")) << i;
        EXPECT_EQ(holders.back()->GetImage(), holders.front()->GetImage()) << i;
    }
    EXPECT_EQ(framework->GetDecodedPictureBytes() - ullBefore, ullPicture);
    holders.erase(holders.begin(), holders.begin() + 9);  // the last holder keeps it
    holders.push_back(std::make_unique<PictureHolder>());
    ASSERT_TRUE(holders.back()->SetImage(L"large.png"));
    EXPECT_EQ(holders.back()->GetImage(), holders.front()->GetImage());
    EXPECT_EQ(framework->GetDecodedPictureBytes() - ullBefore, ullPicture);

    holders.clear();
    PictureHolder later;
    ASSERT_TRUE(later.SetImage(L"large.png"));
    EXPECT_EQ(framework->GetDecodedPictureBytes() - ullBefore, 2 * ullPicture) << "let go of, then decoded again";
}

// A file rewritten behind the cache's back (same size, same time) tells whether a load decoded
// the file anew or was handed the picture a first holder already has.
struct SecondAskCase {
    const char* name;
    bool secondShares;     // the second asker holds the shared picture, else a copy of its own
    bool firstDropped;     // the first holder let go of its picture before the second asked
    bool decodedAgain;     // the second asker sees the rewritten pixels
};

class PictureAskedTwice : public ::testing::TestWithParam<SecondAskCase> {};

TEST_P(PictureAskedTwice, IsDecodedOnceWhileItsFirstHolderHoldsIt)
{
    const SecondAskCase& c = GetParam();
    VxTest::ScratchFolder root;
    Framework framework(root.Path(), L"Vexanor.ui");
    const std::wstring path = root / L"face.bmp";
    const ULONGLONG time = 130000000000000000ull;
    ASSERT_TRUE(VxTest::WriteWholeFile(path, SolidBmp(4, 3, RGB(0, 128, 0))));
    SetLastWrite(path, time);

    auto first = std::make_unique<PictureHolder>();
    ASSERT_TRUE(first->SetImage(L"face.bmp"));
    Gdiplus::Image* const pFirst = first->GetImage();
    ASSERT_TRUE(VxTest::WriteWholeFile(path, SolidBmp(4, 3, RGB(0, 0, 255))));
    SetLastWrite(path, time);
    if (c.firstDropped) first.reset();

    const COLORREF expected = c.decodedAgain ? RGB(0, 0, 255) : RGB(0, 128, 0);
    if (c.secondShares) {
        PictureHolder second;
        ASSERT_TRUE(second.SetImage(L"face.bmp"));
        EXPECT_EQ(HeldPixel(second), expected);
        if (first) {
            EXPECT_EQ(second.GetImage(), pFirst);
        }
    } else {
        auto second = Load(framework.Get(), L"face.bmp");
        ASSERT_TRUE(second);
        EXPECT_EQ(PixelAt(*second, 1, 1), expected);
        if (first) {
            EXPECT_NE(second.get(), pFirst);  // a freed first picture's address may come back
        }
    }
    if (first) {
        EXPECT_EQ(HeldPixel(*first), RGB(0, 128, 0));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PictureAskedTwice,
                         ::testing::Values(SecondAskCase{"shared_while_held", true, false, false},
                                           SecondAskCase{"copied_while_held", false, false, false},
                                           SecondAskCase{"shared_after_drop", true, true, true},
                                           SecondAskCase{"copied_after_drop", false, true, true}),
                         [](const ::testing::TestParamInfo<SecondAskCase>& info) { return std::string(info.param.name); });

TEST(SkinPictureCache, AnAnimationKeepsItsFramesOnEveryLoad)
{
    VxTest::ScratchFolder root;
    Framework framework(root.Path(), L"Vexanor.ui");
    ASSERT_TRUE(VxTest::WriteWholeFile(root / L"spin.gif", TwoFrameGif()));

    for (int round = 0; round < 2; ++round) {
        auto image = Load(framework.Get(), L"spin.gif");
        ASSERT_TRUE(image);
        GUID dimension = kTimeDimension;
        ASSERT_EQ(image->GetFrameCount(&dimension), 2u) << "round " << round;
        EXPECT_EQ(PixelAt(*image, 0, 0), RGB(255, 0, 0));
        ASSERT_EQ(image->SelectActiveFrame(&dimension, 1), Gdiplus::Ok);
        EXPECT_EQ(PixelAt(*image, 0, 0), RGB(0, 0, 255));
    }
}

TEST(SkinPictureCache, TheBudgetDropsTheLeastRecentlyUsed)
{
    VxTest::ScratchFolder root;
    Framework framework(root.Path(), L"Vexanor.ui");  // runs GDI+
    CDuiImageCache cache;
    // 1000 x 1000 pictures count 4 MB each: six fit the 24 MB budget, a seventh does not.
    auto keep = [&cache](int n) {
        Gdiplus::Bitmap picture(1000, 1000, PixelFormat32bppARGB);
        picture.SetPixel(0, 0, Gdiplus::Color(255, static_cast<BYTE>(n), 0, 0));
        CString key;
        key.Format(L"picture%d", n);
        cache.Keep(key, 7, FALSE, picture);
    };
    auto kept = [&cache](int n) {
        CString key;
        key.Format(L"picture%d", n);
        std::unique_ptr<Gdiplus::Image> copy(cache.CopyOf(key, 7, FALSE));
        if (!copy) return false;
        return PixelAt(*static_cast<Gdiplus::Bitmap*>(copy.get()), 0, 0) == RGB(n, 0, 0);
    };
    for (int n = 1; n <= 6; ++n) keep(n);
    for (int n = 1; n <= 6; ++n) EXPECT_TRUE(kept(n)) << n;

    ASSERT_TRUE(kept(1));  // now the most recently used; 2 is the oldest
    keep(7);
    EXPECT_FALSE(kept(2));
    for (int n : {1, 3, 4, 5, 6, 7}) EXPECT_TRUE(kept(n)) << n;

    Gdiplus::Bitmap huge(1100, 1000, PixelFormat32bppARGB);  // alone over the largest kept size
    cache.Keep(L"huge", 7, FALSE, huge);
    std::unique_ptr<Gdiplus::Image> none(cache.CopyOf(L"huge", 7, FALSE));
    EXPECT_EQ(none, nullptr);
    EXPECT_TRUE(kept(3));
    cache.Clear();
    EXPECT_FALSE(kept(7));
}

}  // namespace
