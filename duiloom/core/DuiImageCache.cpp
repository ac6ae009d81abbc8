/*
 * Looks decoded pictures up in two lists: m_entries, which owns its pictures within a byte budget,
 * and m_held, whose weak pointers own nothing. A lookup tries the first, then the second, and a
 * held picture small enough moves into the first when it is asked for again. A freshly decoded
 * picture enters through Keep as a clone or through Share as itself. One mutex guards both lists,
 * the set of seen names and the byte count; methods ending in Locked expect the caller to hold it.
 */
#include "DuiImageCache.h"

#include <memory>

namespace {

// Enough for every button, icon and background of the skins many times over; a page of large
// pictures pushes the oldest out.
constexpr SIZE_T kBudgetBytes = 24 * 1024 * 1024;
constexpr SIZE_T kLargestKept = 4 * 1024 * 1024;
constexpr size_t kMostSeen = 4096;  // names remembered; forgotten all at once beyond it

// A picture that reports no frame dimension counts as a single frame; one whose dimensions cannot
// be read counts as having several, so it is not shared.
BOOL HasOneFrame(Gdiplus::Image& image)
{
    const UINT nDimensions = image.GetFrameDimensionsCount();
    if (nDimensions == 0) return TRUE;
    std::unique_ptr<GUID[]> dimensions(new GUID[nDimensions]);
    if (image.GetFrameDimensionsList(dimensions.get(), nDimensions) != Gdiplus::Ok) return FALSE;
    for (UINT i = 0; i < nDimensions; ++i)
        if (image.GetFrameCount(&dimensions[i]) > 1) return FALSE;
    return TRUE;
}

}  // namespace

Gdiplus::Image* CDuiImageCache::CopyPicture(Gdiplus::Image& source)
{
    Gdiplus::Image* pCopy = source.Clone();
    if (pCopy == nullptr) return nullptr;
    // Clone can return an object that carries an error, so status and size are checked before the
    // caller gets ownership.
    if (pCopy->GetLastStatus() != Gdiplus::Ok || pCopy->GetWidth() != source.GetWidth() ||
        pCopy->GetHeight() != source.GetHeight()) {
        delete pCopy;
        return nullptr;
    }
    return pCopy;
}

BOOL CDuiImageCache::IsShareable(Gdiplus::Image& decoded, SIZE_T& nBytes)
{
    if (decoded.GetType() != Gdiplus::ImageTypeBitmap || !HasOneFrame(decoded)) return FALSE;
    // Four bytes a pixel whatever the real format: 1024 x 1024 gives 4,194,304, exactly
    // kLargestKept and still keepable, while 1025 x 1024 can only be shared.
    nBytes = static_cast<SIZE_T>(decoded.GetWidth()) * decoded.GetHeight() * 4;
    return nBytes != 0;
}

BOOL CDuiImageCache::IsKeepable(Gdiplus::Image& decoded, SIZE_T& nBytes)
{
    return IsShareable(decoded, nBytes) && nBytes <= kLargestKept;
}

std::shared_ptr<Gdiplus::Image> CDuiImageCache::FindLocked(const CString& strKey, ULONGLONG ullStamp, BOOL bUseEcm)
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->ullStamp != ullStamp || it->bUseEcm != bUseEcm || it->strKey.CompareNoCase(strKey) != 0) continue;
        // Splicing relinks the node without copying it, which keeps the list in order of use; the
        // hit is then at the front.
        m_entries.splice(m_entries.begin(), m_entries, it);
        return m_entries.front().pImage;
    }
    return nullptr;
}

Gdiplus::Image* CDuiImageCache::CopyOf(const CString& strKey, ULONGLONG ullStamp, BOOL bUseEcm)
{
    if (ullStamp == 0) return nullptr;
    // Held until the clone is finished, so two calls never clone one kept picture at the same
    // time.
    std::lock_guard<std::mutex> lock(m_lock);
    const std::shared_ptr<Gdiplus::Image> pKept = SharedOfLocked(strKey, ullStamp, bUseEcm);
    return pKept != nullptr ? CopyPicture(*pKept) : nullptr;
}

std::list<CDuiImageCache::HeldEntry>::iterator CDuiImageCache::FindHeldLocked(const CString& strKey, ULONGLONG ullStamp,
                                                                              BOOL bUseEcm)
{
    for (auto it = m_held.begin(); it != m_held.end(); ++it) {
        if (it->ullStamp == ullStamp && it->bUseEcm == bUseEcm && it->strKey.CompareNoCase(strKey) == 0) return it;
    }
    return m_held.end();
}

std::shared_ptr<Gdiplus::Image> CDuiImageCache::SharedOf(const CString& strKey, ULONGLONG ullStamp, BOOL bUseEcm)
{
    if (ullStamp == 0) return nullptr;
    std::lock_guard<std::mutex> lock(m_lock);
    return SharedOfLocked(strKey, ullStamp, bUseEcm);
}

std::shared_ptr<Gdiplus::Image> CDuiImageCache::SharedOfLocked(const CString& strKey, ULONGLONG ullStamp, BOOL bUseEcm)
{
    std::shared_ptr<Gdiplus::Image> pImage = FindLocked(strKey, ullStamp, bUseEcm);
    if (pImage != nullptr) return pImage;
    const auto held = FindHeldLocked(strKey, ullStamp, bUseEcm);
    if (held == m_held.end()) return nullptr;
    pImage = held->pImage.lock();
    // Asked for a second time, as a picture decoded twice would be kept: it is kept the same.
    // One too large to keep stays shared for as long as anyone holds it.
    SIZE_T nBytes = 0;
    const BOOL bKeep = pImage != nullptr && IsKeepable(*pImage, nBytes);
    // The record goes when its picture has died or is about to be kept; for a live picture over
    // the size limit it stays, so later calls still find it.
    if (pImage == nullptr || bKeep) m_held.erase(held);
    if (bKeep) InsertLocked(strKey, ullStamp, bUseEcm, pImage, nBytes);
    return pImage;
}

BOOL CDuiImageCache::SeenBefore(const CString& strKey, ULONGLONG ullStamp, BOOL bUseEcm)
{
    if (ullStamp == 0) return FALSE;
    CString strUpper = strKey;
    strUpper.MakeUpper();
    // Upper case matches the CompareNoCase of the lookups: "a.png" with stamp 5 and bUseEcm set
    // becomes "A.PNG|5|1".
    const std::wstring strName =
        std::wstring(strUpper.GetString()) + L"|" + std::to_wstring(ullStamp) + (bUseEcm ? L"|1" : L"|0");
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_seen.size() >= kMostSeen) m_seen.clear();
    return m_seen.insert(strName).second ? FALSE : TRUE;
}

void CDuiImageCache::InsertLocked(const CString& strKey, ULONGLONG ullStamp, BOOL bUseEcm,
                                  std::shared_ptr<Gdiplus::Image> pKept, SIZE_T nBytes)
{
    // The stamp is not compared, so a changed file replaces its older picture and a key and flag
    // have at most one entry.
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->bUseEcm != bUseEcm || it->strKey.CompareNoCase(strKey) != 0) continue;
        m_nBytes -= it->nBytes;
        m_entries.erase(it);
        break;
    }
    m_entries.push_front(Entry{strKey, ullStamp, bUseEcm, std::move(pKept), nBytes});
    m_nBytes += nBytes;
    // Callers pass at most kLargestKept, far below the budget, so the new front entry survives:
    // six pictures of 4 MiB fit exactly, and a seventh drops the last in the list.
    while (m_nBytes > kBudgetBytes && !m_entries.empty()) {
        m_nBytes -= m_entries.back().nBytes;
        m_entries.pop_back();
    }
}

void CDuiImageCache::Keep(const CString& strKey, ULONGLONG ullStamp, BOOL bUseEcm, Gdiplus::Image& decoded)
{
    SIZE_T nBytes = 0;
    if (ullStamp == 0 || !IsKeepable(decoded, nBytes)) return;
    std::shared_ptr<Gdiplus::Image> pKept(CopyPicture(decoded));
    if (pKept == nullptr) return;
    std::lock_guard<std::mutex> lock(m_lock);
    InsertLocked(strKey, ullStamp, bUseEcm, std::move(pKept), nBytes);
}

std::shared_ptr<Gdiplus::Image> CDuiImageCache::Share(const CString& strKey, ULONGLONG ullStamp, BOOL bUseEcm,
                                                      std::unique_ptr<Gdiplus::Image> pDecoded)
{
    SIZE_T nBytes = 0;
    if (pDecoded == nullptr || ullStamp == 0 || !IsShareable(*pDecoded, nBytes)) return std::move(pDecoded);
    // Runs before the lock below because SeenBefore takes the same non-recursive mutex. It also
    // comes first in the condition, so a picture too large to keep is still recorded as seen.
    const BOOL bKeep = SeenBefore(strKey, ullStamp, bUseEcm) && nBytes <= kLargestKept;
    std::shared_ptr<Gdiplus::Image> pShared(std::move(pDecoded));
    std::lock_guard<std::mutex> lock(m_lock);
    if (bKeep) {
        InsertLocked(strKey, ullStamp, bUseEcm, pShared, nBytes);
        return pShared;
    }
    // Each new held picture also sweeps out the records of dead ones, so they do not pile up.
    m_held.remove_if([&](const HeldEntry& held) {
        return held.pImage.expired() || (held.bUseEcm == bUseEcm && held.strKey.CompareNoCase(strKey) == 0);
    });
    m_held.push_back(HeldEntry{strKey, ullStamp, bUseEcm, pShared});
    return pShared;
}

void CDuiImageCache::Clear()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_entries.clear();
    m_held.clear();
    m_seen.clear();
    // Must return to zero together with the entries, or later inserts would evict too early.
    m_nBytes = 0;
}

CDuiImageCache& SkinImageCache()
{
    // Never destroyed: deleting what is still kept at exit could come after GDI+ shut down.
    static CDuiImageCache* pCache = new CDuiImageCache;
    return *pCache;
}
