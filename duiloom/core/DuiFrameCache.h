// Nine-part frames composed at a size, kept for the next paint. Stretching the edges and the
// centre of a frame is most of what a framed control costs to paint, and a page's edits, boxes
// and buttons mostly show one picture at a few sizes: the frame is composed once per picture,
// source area, size and drawing mode, and every control showing it copies it in one draw.
// A picture is known by its holder, not its address: a kept frame never outlives the picture
// it was composed from in anyone's eyes, even when a new picture takes the old one's address.
#pragma once

#include <afxwin.h>

#include <gdiplus.h>

#include <list>
#include <memory>
#include <mutex>

#include "DuiLimits.h"

class CDuiFrameCache {
public:
    // Draws the nine-part frame of the source area (x, y, w, h) of the picture, with borders
    // l, t, r, b, into rcDest, as DrawImageFrameLTRB draws it, pixel for pixel.
    void Draw(Gdiplus::Graphics& graphics, const std::shared_ptr<Gdiplus::Image>& pImage, const CRect& rcDest, int x,
              int y, int w, int h, int l, int t, int r, int b);
    // Frames composed since the start: what the cache saved shows as frames not composed.
    ULONGLONG Compositions() const;
    // Lets go of every kept frame: they are GDI+ objects, gone before GDI+ shuts down.
    void Clear();

private:
    struct Key {
        int x, y, w, h, l, t, r, b;
        int nWidth, nHeight;
        Gdiplus::InterpolationMode interpolation;
        Gdiplus::PixelOffsetMode pixelOffset;
        bool operator==(const Key& other) const;
    };
    struct Entry {
        std::weak_ptr<Gdiplus::Image> pPicture;  // whose frame; expired once its last holder goes
        const Gdiplus::Image* pAddress;          // a quick first test, then the holder decides
        Key key;
        std::shared_ptr<Gdiplus::Bitmap> pFrame;
        SIZE_T nBytes;
    };
    std::shared_ptr<Gdiplus::Bitmap> FindLocked(const std::shared_ptr<Gdiplus::Image>& pImage, const Key& key);
    void KeepLocked(const std::shared_ptr<Gdiplus::Image>& pImage, const Key& key,
                    std::shared_ptr<Gdiplus::Bitmap> pFrame, SIZE_T nBytes);
    static std::shared_ptr<Gdiplus::Bitmap> Compose(Gdiplus::Graphics& graphics, Gdiplus::Image* pImage,
                                                    const Key& key);

    mutable std::mutex m_lock;
    std::list<Entry> m_entries;  // most recently used first
    SIZE_T m_nBytes = 0;
    ULONGLONG m_ullCompositions = 0;
};

// The framework's one cache of composed frames.
CDuiFrameCache& SkinFrameCache();
