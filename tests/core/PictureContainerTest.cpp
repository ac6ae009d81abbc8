// Pictures whose size is allowed but whose container would keep the decoder busy: a PNG of
// too many chunks and a progressive JPEG of too many scans are refused before decoding, with
// one log line naming the file and the bound; pictures at the bound still load.
#include "DuiSystem.h"  // first: the framework's headers order winsock2.h before windows.h

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DuiLoadBudget.h"
#include "DuiPictureSize.h"
#include "GeneratedPictures.h"
#include "ScratchFolder.h"
#include "SkinTestSupport.h"
#include "ZipBuilder.h"

using SkinTest::Framework;

namespace {

// The first letter of `file` also tells the width expected of a picture that loads: 64 for 's', 16
// for the others, so a new case needs a name that fits.
struct ContainerCase {
    const char* file;  // under "skins"
    std::string bytes;
    BOOL loaded;
    const char* refusal;  // the log line's end, or null
};

// The progressive JPEG with `bytes` put right after its frame header.
std::string AfterFrame(const std::string& jpeg, const std::string& bytes)
{
    // The two bytes after FF C2 are the segment's length, high byte first, counting themselves but
    // not the marker: 00 0B puts the end 2 + 11 = 13 bytes past the marker's start. The casts to
    // BYTE keep a byte from 0x80 up from turning negative.
    const size_t frame = jpeg.find("\xFF\xC2");
    const size_t end = frame + 2 + ((static_cast<BYTE>(jpeg[frame + 2]) << 8) | static_cast<BYTE>(jpeg[frame + 3]));
    return jpeg.substr(0, end) + bytes + jpeg.substr(end);
}

// The JPEG with `bytes` before every scan but the first (entropy-coded data never holds FF DA).
std::string BeforeLaterScans(const std::string& jpeg, const std::string& bytes)
{
    // Copies through the first scan marker; each later marker is then put back behind the inserted
    // bytes. With S for the marker, "aSbSc" becomes "aS", then "b" + bytes + "S", then "c". The
    // search can start at out.size() because out is still an exact copy of the beginning of jpeg.
    std::string out = jpeg.substr(0, jpeg.find("\xFF\xDA") + 2);
    for (size_t at = out.size(), next; (next = jpeg.find("\xFF\xDA", at)) != std::string::npos; at = next + 2)
        out += jpeg.substr(at, next - at) + bytes + "\xFF\xDA";
    return out + jpeg.substr(jpeg.rfind("\xFF\xDA") + 2);
}

// The same picture with another start-of-frame marker (0xC2 progressive Huffman).
std::string WithFrameMarker(std::string jpeg, char marker)
{
    // Has to be the last change made to a picture: AfterFrame finds the frame by FF C2, which is
    // gone afterwards.
    jpeg[jpeg.find("\xFF\xC2") + 1] = marker;
    return jpeg;
}

std::vector<ContainerCase> ContainerCases()
{
    // Far more scans than the bound of 64, shared by the cases that differ only in the bytes put
    // between them.
    const std::string many = VxTest::ProgressiveJpeg(64, 10000);
    // Strings holding a zero byte are built with an explicit length, or they would end at it. The
    // numbers in the messages are literal, so changing a bound means changing the texts here.
    // GreyPng's header and end chunk count too: 254 extra chunks make 256, which loads, and 255
    // make 257, which does not; 20000 chunks of image data do not count. frames_large.gif is below
    // the frame bound but takes 1024 * 1024 * 4 * 65 = 272629760 bytes, above 268435456.
    return {
        // However the scans are framed, each is counted: the decoder skips junk to the next marker.
        {"scans_after_zero.jpg", AfterFrame(many, std::string(1, '\0')), FALSE,
         "scans_after_zero.jpg failed, it has more than 64 JPEG scans, the limit"},
        {"scans_after_junk.jpg", BeforeLaterScans(many, std::string("\x00\x7F\xFF\x00", 4)), FALSE,
         "scans_after_junk.jpg failed, it has more than 64 JPEG scans, the limit"},
        {"scans_after_restart.jpg", BeforeLaterScans(many, "\xFF\xD3\xFF\xFF"), FALSE,
         "scans_after_restart.jpg failed, it has more than 64 JPEG scans, the limit"},
        {"scans_after_empty_segment.jpg", AfterFrame(many, std::string("\xFF\xFE\x00\x00", 4)), FALSE,
         "scans_after_empty_segment.jpg failed, it has more than 64 JPEG scans, the limit"},
        {"scans_after_end.jpg", BeforeLaterScans(VxTest::ProgressiveJpeg(64, 70), "\xFF\xD9\xFF\xD8"), FALSE,
         "scans_after_end.jpg failed, it has more than 64 JPEG scans, the limit"},
        {"scans_arithmetic.jpg", WithFrameMarker(AfterFrame(many, "\x01"), '\xCA'), FALSE,
         "scans_arithmetic.jpg failed, it has more than 64 JPEG scans, the limit"},
        {"scans_baseline.jpg", WithFrameMarker(AfterFrame(many, "\x01"), '\xC1'), FALSE,
         "scans_baseline.jpg failed, it has more than 64 JPEG scans, the limit"},
        {"scans_at_bound_framed.jpg", AfterFrame(VxTest::ProgressiveJpeg(64, kDuiMaxJpegScans), std::string(1, '\0')),
         TRUE, nullptr},
        // Frames of an animation and pages of a TIFF: each is decoded, or walked, at load.
        {"frames_at_bound.gif", VxTest::AnimatedGif(16, 16, kDuiMaxPictureFrames), TRUE, nullptr},
        {"frames_over.gif", VxTest::AnimatedGif(16, 16, kDuiMaxPictureFrames + 1), FALSE,
         "frames_over.gif failed, it has more than 1024 frames or pages, the limit"},
        {"frames_large.gif", VxTest::AnimatedGif(1024, 1024, 65), FALSE,
         "frames_large.gif failed, its frames take more than 268435456 bytes decoded, the limit"},
        {"pages_few.tif", VxTest::MultiPageTiff(16, 3), TRUE, nullptr},
        {"pages_over.tif", VxTest::MultiPageTiff(16, kDuiMaxPictureFrames + 1), FALSE,
         "pages_over.tif failed, it has more than 1024 frames or pages, the limit"},
        {"scans_at_bound.jpg", VxTest::ProgressiveJpeg(64, kDuiMaxJpegScans), TRUE, nullptr},
        {"scans_over.jpg", VxTest::ProgressiveJpeg(64, kDuiMaxJpegScans + 1), FALSE,
         "scans_over.jpg failed, it has more than 64 JPEG scans, the limit"},
        {"chunks_at_bound.png", VxTest::GreyPng(16, 16, kDuiMaxPngChunks - 2), TRUE, nullptr},
        {"chunks_over.png", VxTest::GreyPng(16, 16, kDuiMaxPngChunks - 1), FALSE,
         "chunks_over.png failed, it has more than 256 PNG chunks besides image data, the limit"},
        {"chunks_of_data.png", VxTest::GreyPng(16, 16, 0, 20000), TRUE, nullptr},
        {"chunks_in_icon.ico", VxTest::IconOfPng(VxTest::GreyPng(16, 16, kDuiMaxPngChunks - 1), 16), FALSE,
         "chunks_in_icon.ico failed, it has more than 256 PNG chunks besides image data, the limit"},
    };
}

// Counts occurrences, moving one character on after each hit; as a refusal's text stands once in
// its line, that equals the number of lines.
size_t RefusalLines(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

TEST(PictureContainer, TooManyChunksOrScansAreRefusedBeforeDecodingWithOneLogLine)
{
    const std::vector<ContainerCase> cases = ContainerCases();
    for (bool bPackage : {false, true}) {
        SCOPED_TRACE(bPackage ? "in the package" : "in the folder");
        VxTest::ScratchFolder root;
        // The skin's own settings switch the log on; without a log file the checks for refusal
        // lines would have nothing to read.
        std::vector<VxTest::ZipTestEntry> entries = {
            {"xml/resource.xml", SkinTest::ResourceList("<res type=\"cfg\" name=\"logfile\" value=\"skin.log\"/>\n"
                                                        "<res type=\"cfg\" name=\"loglevel\" value=\"1\"/>\n")}};
        for (const ContainerCase& c : cases) entries.push_back({std::string("skins/") + c.file, c.bytes});
        // The log folder is a real one in both passes, as the log is written beside the package
        // and not into it.
        CreateDirectoryW((root / L"log").c_str(), nullptr);
        if (bPackage) {
            ASSERT_TRUE(VxTest::WriteWholeFile(root / L"Vexanor.ui", VxTest::BuildZip(entries).bytes));
        } else {
            CreateDirectoryW((root / L"xml").c_str(), nullptr);
            CreateDirectoryW((root / L"skins").c_str(), nullptr);
            for (const auto& entry : entries) {
                std::wstring name(entry.name.begin(), entry.name.end());
                for (wchar_t& ch : name) ch = ch == L'/' ? L'\\' : ch;
                ASSERT_TRUE(VxTest::WriteWholeFile(root / name, entry.data));
            }
        }
        {
            // The inner scope ends the framework before its log is read.
            Framework framework(root.Path(), L"Vexanor.ui");
            for (const ContainerCase& c : cases) {
                const CString strFile = L"skins\\" + CString(c.file);
                Gdiplus::Image* pImage = nullptr;
                EXPECT_EQ(c.loaded, framework->LoadImageFile(strFile, FALSE, pImage)) << c.file;
                EXPECT_EQ(c.loaded, pImage != nullptr) << c.file;
                if (pImage != nullptr) {
                    EXPECT_EQ(pImage->GetWidth(), c.file[0] == 's' ? 64u : 16u) << c.file;
                }
                // The image belongs to the caller; deleting null after a refusal does nothing.
                delete pImage;
                CBitmap bitmap;
                CSize size;
                EXPECT_EQ(c.loaded, framework->LoadBitmapFile(strFile, bitmap, size)) << c.file;
            }
        }
        const std::string log = VxTest::ReadWholeFile(root / L"log\\skin.log");
        for (const ContainerCase& c : cases) {
            if (c.refusal != nullptr) {
                // Two lines and not one: each file is tried with LoadImageFile and with
                // LoadBitmapFile, and each refusal logs once.
                EXPECT_EQ(2u, RefusalLines(log, c.refusal)) << c.file << "\n" << log;
            } else {
                EXPECT_EQ(0u, RefusalLines(log, std::string(c.file) + " failed")) << c.file << "\n" << log;
            }
        }
    }
}

// Pictures decoded within one load share its budget: four of the largest a file may hold pass,
// the fifth is dropped with one log line, and outside any load the same file still loads.
TEST(PictureContainer, OneLoadDecodesNoMoreThanItsBudgetOfPictureBytes)
{
    VxTest::ScratchFolder root;
    CreateDirectoryW((root / L"xml").c_str(), nullptr);
    CreateDirectoryW((root / L"skins").c_str(), nullptr);
    CreateDirectoryW((root / L"log").c_str(), nullptr);
    ASSERT_TRUE(VxTest::WriteWholeFile(root / L"xml\\resource.xml",
                                       SkinTest::ResourceList("<res type=\"cfg\" name=\"logfile\" value=\"skin.log\"/>\n"
                                                              "<res type=\"cfg\" name=\"loglevel\" value=\"1\"/>\n")));
    const std::string large = VxTest::GreyPng(4096, 4096);
    // A picture is charged 4 bytes a pixel however it is stored: 4096 * 4096 * 4 = 67108864, and
    // four of them are exactly 268435456. If the constant changes, this stops the test before the
    // counts below mislead.
    ASSERT_EQ(4096ull * 4096 * 4 * 4, kDuiMaxLoadPictureBytes);
    // Five files and not one loaded five times, so that no load can be answered with an earlier
    // one's picture.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(VxTest::WriteWholeFile(root / (L"skins\\large" + std::to_wstring(i) + L".png"), large));
    {
        Framework framework(root.Path(), L"Vexanor.ui");
        const auto load = [&](int i) {
            Gdiplus::Image* pImage = nullptr;
            const BOOL bLoaded = framework->LoadImageFile(L"skins\\large" + CString(std::to_wstring(i).c_str()) + L".png", FALSE, pImage);
            const bool bHeld = pImage != nullptr;
            // Deleting the picture gives nothing back to the budget: the fifth is refused although
            // the first four are gone.
            delete pImage;
            return bLoaded && bHeld;
        };
        {
            // The budget holds for the loads made during this object's lifetime; the inner scope
            // ends it before large4.png is tried again.
            CDuiLoadBudget budget(L"dlg_pictures.xml");
            for (int i = 0; i < 4; ++i) EXPECT_TRUE(load(i)) << i;
            EXPECT_FALSE(load(4)) << "past the load's bound";
        }
        EXPECT_TRUE(load(4)) << "outside any load";
    }
    const std::string log = VxTest::ReadWholeFile(root / L"log\\skin.log");
    // One line for large4.png: the second try, outside the budget, succeeds and adds none.
    EXPECT_EQ(1u, RefusalLines(log, "large4.png failed, one load takes at most 268435456 bytes of decoded pictures")) << log;
}

// What a load keeps is charged: every frame of an animation, and a copy handed to a holder as
// if it were decoded again. Past the bound only that picture is left out: later ones that fit
// still load, with one line for the bound.
TEST(PictureContainer, ALoadIsChargedForEveryFrameAndEveryCopyItKeeps)
{
    VxTest::ScratchFolder root;
    CreateDirectoryW((root / L"xml").c_str(), nullptr);
    CreateDirectoryW((root / L"skins").c_str(), nullptr);
    CreateDirectoryW((root / L"log").c_str(), nullptr);
    ASSERT_TRUE(VxTest::WriteWholeFile(root / L"xml\\resource.xml",
                                       SkinTest::ResourceList("<res type=\"cfg\" name=\"logfile\" value=\"skin.log\"/>\n"
                                                              "<res type=\"cfg\" name=\"loglevel\" value=\"1\"/>\n")));
    ASSERT_TRUE(VxTest::WriteWholeFile(root / L"skins\\spin.gif", VxTest::AnimatedGif(64, 64, 8)));
    ASSERT_TRUE(VxTest::WriteWholeFile(root / L"skins\\small.png", VxTest::GreyPng(64, 64)));
    ASSERT_TRUE(VxTest::WriteWholeFile(root / L"skins\\large.png", VxTest::GreyPng(4096, 4096)));
    const ULONGLONG ullFrame = 64ull * 64 * 4, ullLarge = 4096ull * 4096 * 4;
    {
        Framework framework(root.Path(), L"Vexanor.ui");
        const auto load = [&](LPCWSTR file) {
            Gdiplus::Image* pImage = nullptr;
            const BOOL bLoaded = framework->LoadImageFile(file, FALSE, pImage);
            const bool bHeld = pImage != nullptr;
            delete pImage;
            return bLoaded && bHeld;
        };
        CDuiLoadBudget budget(L"dlg_copies.xml");
        ULONGLONG ullBefore = framework->GetDecodedPictureBytes();
        EXPECT_TRUE(load(L"skins\\spin.gif"));
        EXPECT_EQ(8 * ullFrame, framework->GetDecodedPictureBytes() - ullBefore) << "eight frames";

        ullBefore = framework->GetDecodedPictureBytes();
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(load(L"skins\\small.png")) << i;  // the third is the cache's copy
        EXPECT_EQ(3 * ullFrame, framework->GetDecodedPictureBytes() - ullBefore) << "two decodes and a copy";

        // One holder shares the large picture; every other holder's copy of it counts.
        std::shared_ptr<Gdiplus::Image> pShared;
        // This first load is charged as one large picture, and holding pShared keeps the picture
        // alive while the copies are made.
        ASSERT_TRUE(framework->LoadSharedImageFile(L"skins\\large.png", FALSE, pShared));
        int nCopies = 0;
        for (int i = 0; i < 5; ++i) nCopies += load(L"skins\\large.png") ? 1 : 0;
        // 11 frames are already charged (8 of spin.gif, 3 of small.png), 180224 bytes, and one
        // large picture. Of 268435456 bytes 201146368 are left, and divided by 67108864 that
        // rounds down to 2: two of the five copies succeed.
        const ULONGLONG ullLeft = kDuiMaxLoadPictureBytes - 11 * ullFrame - ullLarge;
        EXPECT_EQ(static_cast<int>(ullLeft / ullLarge), nCopies);
        // After the two copies 66928640 bytes remain, too few for the large picture but plenty for
        // 16384.
        EXPECT_TRUE(load(L"skins\\small.png")) << "a picture that still fits";
    }
    const std::string log = VxTest::ReadWholeFile(root / L"log\\skin.log");
    // Three copies were refused, yet the load logs the bound once.
    EXPECT_EQ(1u, RefusalLines(log, "large.png failed, one load takes at most 268435456 bytes of decoded pictures")) << log;
}

TEST(PictureContainer, PartsAreCountedToOnePastTheBound)
{
    // GreyPng's header and end chunk add 2 to the extra chunks: 5 make 7, and the 100 data chunks
    // add nothing. The count ends at one past the bound, so 200000 extra chunks give 257 and 10000
    // scans give 65, enough to know that a picture is over. Cut data gives the parts met before
    // the cut, a bitmap has no such parts and gives 0, and an icon is counted by the PNG inside
    // it.
    const struct {
        const char* what;
        std::string bytes;
        DWORD parts;
    } cases[] = {
        {"png", VxTest::GreyPng(4, 4, 5, 100), 7},
        {"png far over", VxTest::GreyPng(4, 4, 200000), kDuiMaxPngChunks + 1},
        {"png cut in a chunk", VxTest::GreyPng(4, 4, 5).substr(0, 60), 3},
        {"jpeg", VxTest::ProgressiveJpeg(16, 10), 10},
        {"jpeg far over", VxTest::ProgressiveJpeg(16, 10000), kDuiMaxJpegScans + 1},
        {"jpeg cut in a scan", VxTest::ProgressiveJpeg(16, 10).substr(0, 160), 2},
        {"bmp", std::string("BM") + std::string(60, '\0'), 0},
        {"icon of a png", VxTest::IconOfPng(VxTest::GreyPng(4, 4, 5), 4), 7},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.parts, CountPictureParts(reinterpret_cast<const BYTE*>(c.bytes.data()), c.bytes.size())) << c.what;
    }
}

}  // namespace
