/*
 * Keeps premultiplied copies of pictures and blends parts of them with AlphaBlend. Prepare first
 * reuses the copy already held, then looks for one held by another control, and converts the
 * picture only when neither exists. The common list holds weak references, so a copy lives exactly
 * as long as some control holds it. A caller runs Prepare, then CanBlendInto for the target and
 * Holds for its parts, and finally Blend for each part.
 */
#include "PremultipliedCopy.h"

#include <algorithm>
#include <vector>

namespace {

// The copies held by some control, each with its picture. A picture is known by its holder
// rather than its address, which a later picture may take over once it is gone.
struct SharedCopy {
    std::weak_ptr<Gdiplus::Image> pImage;
    std::weak_ptr<const vx::MemoryCanvas> pCanvas;
};

std::vector<SharedCopy>& SharedCopies()
{
    static std::vector<SharedCopy> s_copies;  // a few pictures: a skin's faces and tiles
    return s_copies;
}

bool IsSamePicture(const std::weak_ptr<Gdiplus::Image>& a, const std::shared_ptr<Gdiplus::Image>& b)
{
    // Neither owner ordering before the other means both share one control block. The expired test
    // is still needed, since an entry whose picture is gone must not count as a match.
    return !a.owner_before(b) && !b.owner_before(a) && !a.expired();
}

std::shared_ptr<const vx::MemoryCanvas> FindShared(const std::shared_ptr<Gdiplus::Image>& pImage)
{
    std::vector<SharedCopy>& copies = SharedCopies();
    // Dead entries are dropped on each search, which keeps the list from growing as pictures and
    // controls come and go.
    copies.erase(std::remove_if(copies.begin(), copies.end(),
                                [](const SharedCopy& copy) { return copy.pImage.expired() || copy.pCanvas.expired(); }),
                 copies.end());
    for (const SharedCopy& copy : copies) {
        if (IsSamePicture(copy.pImage, pImage)) return copy.pCanvas.lock();
    }
    return nullptr;
}

std::shared_ptr<const vx::MemoryCanvas> MakeCopy(Gdiplus::Image& image)
{
    // The type test must come first: the cast to Bitmap below is valid only for a bitmap.
    if (image.GetType() != Gdiplus::ImageTypeBitmap || image.GetPixelFormat() != PixelFormat32bppARGB) return nullptr;
    auto& bitmap = static_cast<Gdiplus::Bitmap&>(image);
    const int nWidth = static_cast<int>(bitmap.GetWidth()), nHeight = static_cast<int>(bitmap.GetHeight());
    auto pCanvas = std::make_shared<vx::MemoryCanvas>();
    if (!pCanvas->RecreateArgb(nullptr, nWidth, nHeight)) return nullptr;
    Gdiplus::Rect rcAll(0, 0, nWidth, nHeight);
    Gdiplus::BitmapData data = {};
    data.Width = static_cast<UINT>(nWidth);
    data.Height = static_cast<UINT>(nHeight);
    // Four bytes a pixel, so a width of 50 gives rows of 200 bytes. The positive stride makes the
    // rows run top-down, as the canvas expects.
    data.Stride = nWidth * 4;
    data.PixelFormat = PixelFormat32bppPARGB;
    data.Scan0 = pCanvas->pBits;
    // GDI+ converts straight into the caller's rows.
    if (bitmap.LockBits(&rcAll, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeUserInputBuf, PixelFormat32bppPARGB,
                        &data) != Gdiplus::Ok)
        return nullptr;
    bitmap.UnlockBits(&data);
    ::GdiFlush();
    return pCanvas;
}

}  // namespace

void CPremultipliedCopy::Release()
{
    m_pCanvas.reset();
    m_pSource.reset();
}

BOOL CPremultipliedCopy::Prepare(const std::shared_ptr<Gdiplus::Image>& pImage)
{
    if (m_pCanvas != nullptr && pImage != nullptr && IsSamePicture(m_pSource, pImage)) return TRUE;
    // Letting go before the search means that an old copy with no other holder is already expired
    // when FindShared tidies the list.
    Release();
    if (pImage == nullptr) return FALSE;
    std::shared_ptr<const vx::MemoryCanvas> pCanvas = FindShared(pImage);
    if (pCanvas == nullptr) {
        pCanvas = MakeCopy(*pImage);
        if (pCanvas == nullptr) return FALSE;
        // Listed only after the conversion succeeded; a failed one leaves no entry and is tried
        // again at the next Prepare.
        SharedCopies().push_back(SharedCopy{pImage, pCanvas});
    }
    m_pCanvas = std::move(pCanvas);
    m_pSource = pImage;
    return TRUE;
}

BOOL CPremultipliedCopy::CanBlendInto(CDC& dcTarget) const
{
    if (m_pCanvas == nullptr) return FALSE;
    BITMAP target = {};
    const HGDIOBJ hTarget = ::GetCurrentObject(dcTarget.GetSafeHdc(), OBJ_BITMAP);
    return hTarget != nullptr && ::GetObject(hTarget, sizeof(target), &target) == sizeof(target) &&
                   target.bmBitsPixel == 32
               ? TRUE
               : FALSE;
}

BOOL CPremultipliedCopy::Holds(const CRect& rcSource) const
{
    return m_pCanvas != nullptr && !rcSource.IsRectEmpty() && rcSource.left >= 0 && rcSource.top >= 0 &&
                   rcSource.right <= m_pCanvas->size.cx && rcSource.bottom <= m_pCanvas->size.cy
               ? TRUE
               : FALSE;
}

BOOL CPremultipliedCopy::Blend(CDC& dcTarget, int x, int y, const CRect& rcSource) const
{
    if (!Holds(rcSource)) return FALSE;
    // Only what lands is blended: the system walks the whole source area, and a large picture
    // shown in a small control cost its whole size at every draw.
    CRect rcLanded(CPoint(x, y), rcSource.Size());
    CRect rcTarget;
    // Nothing visible counts as success, so the caller does not fall back to another way of
    // drawing. If the clip box cannot be read, the whole area is blended.
    if (::GetClipBox(dcTarget.GetSafeHdc(), &rcTarget) != ERROR && !rcLanded.IntersectRect(rcLanded, rcTarget))
        return TRUE;
    // Moves the source by as much as was cut off at the left and top. Source (0, 0, 50, 20) drawn
    // at x = -10 lands on 0 to 40, so reading starts at x = 10.
    const CPoint ptFrom = rcSource.TopLeft() + (rcLanded.TopLeft() - CPoint(x, y));
    const BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    return ::AlphaBlend(dcTarget.GetSafeHdc(), rcLanded.left, rcLanded.top, rcLanded.Width(), rcLanded.Height(),
                        m_pCanvas->dc.GetSafeHdc(), ptFrom.x, ptFrom.y, rcLanded.Width(), rcLanded.Height(), blend);
}
