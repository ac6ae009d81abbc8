// The cache of kept images: a canvas in use is never taken from its user, and an image moved
// out to heap memory comes back with its pixels.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "DuiDrawBuffer.h"
#include "DuiLimits.h"

namespace {

constexpr COLORREF kInk = RGB(200, 40, 90);

// Kept images of others, each with its own "image is current" flag.
struct OtherImages {
    std::vector<std::unique_ptr<BOOL>> flags;
    std::vector<std::unique_ptr<CDuiDrawBuffer>> buffers;

    void Make(int nCount, int nWidth, int nHeight)
    {
        for (int i = 0; i < nCount; ++i) {
            flags.push_back(std::make_unique<BOOL>(TRUE));
            buffers.push_back(std::make_unique<CDuiDrawBuffer>(flags.back().get()));
            buffers.back()->Recreate(nullptr, nWidth, nHeight);
        }
    }
};

}  // namespace

TEST(DuiDrawBuffer, ACanvasInUseIsNeitherMovedOutNorDroppedToMakeRoom)
{
    BOOL bValid = TRUE;
    CDuiDrawBuffer used(&bValid);
    ASSERT_TRUE(used.Recreate(nullptr, 16, 16));
    used.dc.FillSolidRect(0, 0, 16, 16, kInk);
    const HDC hUsed = used.dc.GetSafeHdc();
    OtherImages others;
    {
        const CDuiDrawBuffer::Pin pin(used);
        // More images than may hold canvases, then more bytes than the cache holds: the oldest
        // images go, and the one in use is the oldest.
        others.Make(kDuiMaxLiveDrawCanvases + 8, 16, 16);
        const int nSide = 1024;
        others.Make(static_cast<int>(kDuiMaxDrawBufferBytes / (4ull * nSide * nSide)) + 2, nSide, nSide);
        EXPECT_TRUE(bValid);
        EXPECT_TRUE(used.IsLive());
        EXPECT_EQ(hUsed, used.dc.GetSafeHdc());
        EXPECT_EQ(kInk, used.dc.GetPixel(8, 8));
        EXPECT_LE(CDuiDrawBuffer::GetLiveCount(), kDuiMaxLiveDrawCanvases + 1);
    }
    int nDropped = 0;
    for (const auto& pFlag : others.flags) nDropped += *pFlag ? 0 : 1;
    EXPECT_GT(nDropped, 0) << "room was made by dropping other images";
}

TEST(DuiDrawBuffer, AnImageMovedOutComesBackWithItsPixels)
{
    BOOL bValid = TRUE;
    CDuiDrawBuffer image(&bValid);
    ASSERT_TRUE(image.RecreateShown(nullptr, CSize(40, 30), CSize(20, 30)));
    image.dc.FillSolidRect(0, 0, 20, 30, kInk);
    image.dc.SetPixel(3, 4, RGB(1, 2, 3));
    OtherImages others;
    others.Make(kDuiMaxLiveDrawCanvases, 20, 30);
    EXPECT_FALSE(image.IsLive());
    EXPECT_TRUE(bValid);
    EXPECT_EQ(CSize(40, 30), image.size);
    EXPECT_EQ(CSize(20, 30), image.GetHeldSize());

    ASSERT_TRUE(image.HasBitmap());
    EXPECT_TRUE(image.IsLive());
    EXPECT_EQ(kInk, image.dc.GetPixel(10, 10));
    EXPECT_EQ(RGB(1, 2, 3), image.dc.GetPixel(3, 4));
    EXPECT_EQ(CSize(40, 30), image.size);
    EXPECT_LE(CDuiDrawBuffer::GetLiveCount(), kDuiMaxLiveDrawCanvases);
}
