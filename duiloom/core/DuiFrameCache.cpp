// The kept frames of DuiFrameCache.h.
#include "DuiFrameCache.h"

#include <utility>

#include "DuiDraw.h"

namespace {

// A world the graphics object scales, turns or draws into by copying maps a composed frame
// otherwise than its parts: those paints go part by part.
bool DrawsAsComposed(Gdiplus::Graphics& graphics)
{
    if (graphics.GetCompositingMode() != Gdiplus::CompositingModeSourceOver) return false;
    Gdiplus::Matrix transform;
    return graphics.GetTransform(&transform) == Gdiplus::Ok && transform.IsIdentity() != FALSE;
}

bool SameHolder(const std::weak_ptr<Gdiplus::Image>& pKept, const std::shared_ptr<Gdiplus::Image>& pImage)
{
    return !pKept.owner_before(pImage) && !pImage.owner_before(pKept);
}

}  // namespace

bool CDuiFrameCache::Key::operator==(const Key& other) const
{
    return x == other.x && y == other.y && w == other.w && h == other.h && l == other.l && t == other.t &&
           r == other.r && b == other.b && nWidth == other.nWidth && nHeight == other.nHeight &&
           interpolation == other.interpolation && pixelOffset == other.pixelOffset;
}

void CDuiFrameCache::Draw(Gdiplus::Graphics& graphics, const std::shared_ptr<Gdiplus::Image>& pImage,
                          const CRect& rcDest, int x, int y, int w, int h, int l, int t, int r, int b)
{
    if (!pImage) return;
    const Key key{x, y, w, h, l, t, r, b, rcDest.Width(), rcDest.Height(), graphics.GetInterpolationMode(),
                  graphics.GetPixelOffsetMode()};
    const SIZE_T nBytes = static_cast<SIZE_T>(key.nWidth) * static_cast<SIZE_T>(key.nHeight) * 4;
    // Borders wider than the destination overlap, and parts that overlap blend into each other
    // as they are drawn: composed, the later would replace the earlier.
    const bool bPartsOverlap = key.nWidth < l + r || key.nHeight < t + b;
    if (key.nWidth <= 0 || key.nHeight <= 0 || bPartsOverlap || nBytes > kDuiMaxCachedFrameBytes ||
        !DrawsAsComposed(graphics)) {
        DrawImageFrameLTRB(graphics, pImage.get(), rcDest, x, y, w, h, l, t, r, b);
        return;
    }
    std::shared_ptr<Gdiplus::Bitmap> pFrame;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        pFrame = FindLocked(pImage, key);
    }
    if (!pFrame) {
        pFrame = Compose(graphics, pImage.get(), key);
        if (!pFrame) {
            DrawImageFrameLTRB(graphics, pImage.get(), rcDest, x, y, w, h, l, t, r, b);
            return;
        }
        std::lock_guard<std::mutex> lock(m_lock);
        ++m_ullCompositions;
        KeepLocked(pImage, key, pFrame, nBytes);
    }
    DrawPicture(graphics, pFrame.get(), Gdiplus::Rect(rcDest.left, rcDest.top, key.nWidth, key.nHeight), 0, 0,
                key.nWidth, key.nHeight);
}

// The parts drawn as onto the window, but copied, not blended, into a clear bitmap: the
// composed frame holds each part's own pixels, alpha included, and blends as they did.
std::shared_ptr<Gdiplus::Bitmap> CDuiFrameCache::Compose(Gdiplus::Graphics& graphics, Gdiplus::Image* pImage,
                                                         const Key& key)
{
    auto pFrame = std::make_shared<Gdiplus::Bitmap>(key.nWidth, key.nHeight, PixelFormat32bppARGB);
    if (pFrame->GetLastStatus() != Gdiplus::Ok) return nullptr;
    Gdiplus::Graphics compose(pFrame.get());
    compose.SetInterpolationMode(key.interpolation);
    compose.SetPixelOffsetMode(key.pixelOffset);
    compose.SetCompositingQuality(graphics.GetCompositingQuality());
    compose.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
    DrawImageFrameLTRB(compose, pImage, CRect(0, 0, key.nWidth, key.nHeight), key.x, key.y, key.w, key.h, key.l,
                       key.t, key.r, key.b);
    if (compose.GetLastStatus() != Gdiplus::Ok) return nullptr;
    return pFrame;
}

std::shared_ptr<Gdiplus::Bitmap> CDuiFrameCache::FindLocked(const std::shared_ptr<Gdiplus::Image>& pImage,
                                                            const Key& key)
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->pAddress != pImage.get() || !(it->key == key) || !SameHolder(it->pPicture, pImage)) continue;
        m_entries.splice(m_entries.begin(), m_entries, it);
        return m_entries.front().pFrame;
    }
    return nullptr;
}

void CDuiFrameCache::KeepLocked(const std::shared_ptr<Gdiplus::Image>& pImage, const Key& key,
                                std::shared_ptr<Gdiplus::Bitmap> pFrame, SIZE_T nBytes)
{
    // Frames of pictures nobody holds any more go first, then the least recently drawn.
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (!it->pPicture.expired()) {
            ++it;
            continue;
        }
        m_nBytes -= it->nBytes;
        it = m_entries.erase(it);
    }
    while (!m_entries.empty() && m_nBytes + nBytes > kDuiMaxFrameCacheBytes) {
        m_nBytes -= m_entries.back().nBytes;
        m_entries.pop_back();
    }
    m_entries.push_front(Entry{pImage, pImage.get(), key, std::move(pFrame), nBytes});
    m_nBytes += nBytes;
}

ULONGLONG CDuiFrameCache::Compositions() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_ullCompositions;
}

void CDuiFrameCache::Clear()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_entries.clear();
    m_nBytes = 0;
}

CDuiFrameCache& SkinFrameCache()
{
    // Never destroyed: deleting what is still kept at exit could come after GDI+ shut down.
    static CDuiFrameCache* pCache = new CDuiFrameCache;
    return *pCache;
}
