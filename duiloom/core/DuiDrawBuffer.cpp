#include "DuiDrawBuffer.h"

#include <algorithm>
#include <mutex>

#include "DuiLimits.h"
#include "DuiSystem.h"

// Oldest first. Controls draw on the thread of their window; a buffer is dropped or moved out of
// its canvas only by its own thread, never while pinned.
struct CDuiDrawBuffer::Ledger {
    std::mutex lock;
    std::list<CDuiDrawBuffer*> kept;  // every charged buffer, least recently shown first
    std::list<CDuiDrawBuffer*> live;  // kept images holding a canvas, least recently used first
    ULONGLONG ullBytes = 0;
    const void* pLoggedFor = nullptr;  // the framework object the refusal was last told to

    static Ledger& Get()
    {
        static auto* s_pLedger = new Ledger;  // never destroyed: static buffers go at exit
        return *s_pLedger;
    }
};

namespace {

ULONGLONG DrawBufferBytes(int nWidth, int nHeight)
{
    return static_cast<ULONGLONG>(nWidth) * static_cast<ULONGLONG>(nHeight) * 4;
}

}  // namespace

CDuiDrawBuffer::~CDuiDrawBuffer() { Release(); }

BOOL CDuiDrawBuffer::Recreate(CDC* pTarget, int nWidth, int nHeight)
{
    return RecreateShown(pTarget, CSize(nWidth, nHeight), CSize(nWidth, nHeight));
}

BOOL CDuiDrawBuffer::RecreateShown(CDC* pTarget, CSize sizeImage, CSize sizeShown)
{
    Release();
    sizeShown.cx = std::min(sizeShown.cx, sizeImage.cx);
    sizeShown.cy = std::min(sizeShown.cy, sizeImage.cy);
    if (sizeShown.cx <= 0 || sizeShown.cy <= 0) return FALSE;
    if (!Charge(DrawBufferBytes(sizeShown.cx, sizeShown.cy))) return FALSE;
    // The place first: the canvas moved out for it gives its GDI objects back before these are made.
    JoinLiveSet();
    if (!vx::MemoryCanvas::Recreate(pTarget, sizeShown.cx, sizeShown.cy)) {
        Release();
        return FALSE;
    }
    m_sizeHeld = sizeShown;
    size = sizeImage;
    return TRUE;
}

void CDuiDrawBuffer::Release()
{
    LeaveLiveSet();
    vx::MemoryCanvas::Release();
    m_parked.Release();
    m_sizeHeld = CSize(0, 0);
    DropCharge();
}

BOOL CDuiDrawBuffer::HasBitmap() const
{
    auto* pSelf = const_cast<CDuiDrawBuffer*>(this);
    if (m_parked.IsHeld()) {
        pSelf->Unpark();
    } else {
        pSelf->MarkUsed();
    }
    return vx::MemoryCanvas::HasBitmap();
}

void CDuiDrawBuffer::Touch()
{
    if (m_ullCharged == 0) return;
    Ledger& ledger = Ledger::Get();
    const std::lock_guard<std::mutex> hold(ledger.lock);
    ledger.kept.splice(ledger.kept.end(), ledger.kept, m_itKept);
    if (m_bInLiveSet) ledger.live.splice(ledger.live.end(), ledger.live, m_itLive);
}

BOOL CDuiDrawBuffer::Charge(ULONGLONG ullBytes)
{
    Ledger& ledger = Ledger::Get();
    std::unique_lock<std::mutex> hold(ledger.lock);
    const DWORD dwThreadId = ::GetCurrentThreadId();
    auto itNext = ledger.kept.begin();
    while (ullBytes <= kDuiMaxDrawBufferBytes &&
           (ledger.ullBytes + ullBytes > kDuiMaxDrawBufferBytes ||
            ledger.kept.size() + 1 > static_cast<size_t>(kDuiMaxDrawBuffers)) &&
           itNext != ledger.kept.end()) {
        CDuiDrawBuffer* pOldest = *itNext++;
        if (pOldest->IsMovable(dwThreadId)) pOldest->DropLocked(ledger);
    }
    if (ullBytes > kDuiMaxDrawBufferBytes || ledger.ullBytes + ullBytes > kDuiMaxDrawBufferBytes ||
        ledger.kept.size() + 1 > static_cast<size_t>(kDuiMaxDrawBuffers)) {
        // One line per framework object: a control refused once is refused at every paint.
        const void* pSystem = DuiSystem::GetInstance();
        if (ledger.pLoggedFor == pSystem) return FALSE;
        ledger.pLoggedFor = pSystem;
        hold.unlock();
        DuiSystem::WriteLog(DuiSystem::LOG_LEVEL_ERROR,
                            L"Draw buffer of %I64u bytes failed, the images controls keep take at most %I64u bytes in %d buffers, it is not drawn",
                            ullBytes, kDuiMaxDrawBufferBytes, kDuiMaxDrawBuffers);
        return FALSE;
    }
    ledger.ullBytes += ullBytes;
    m_ullCharged = ullBytes;
    m_dwThreadId = dwThreadId;
    m_itKept = ledger.kept.insert(ledger.kept.end(), this);
    return TRUE;
}

void CDuiDrawBuffer::DropCharge()
{
    if (m_ullCharged == 0) return;
    Ledger& ledger = Ledger::Get();
    const std::lock_guard<std::mutex> hold(ledger.lock);
    ledger.ullBytes -= m_ullCharged;
    m_ullCharged = 0;
    ledger.kept.erase(m_itKept);
}

void CDuiDrawBuffer::JoinLiveSet(const CDuiParkedPixels* pFitting)
{
    // A buffer of one paint is used and freed within it: it never waits in heap memory.
    if (m_pbOwnerValid == nullptr || m_bInLiveSet) return;
    Ledger& ledger = Ledger::Get();
    const std::lock_guard<std::mutex> hold(ledger.lock);
    const DWORD dwThreadId = ::GetCurrentThreadId();
    for (auto itNext = ledger.live.begin();
         ledger.live.size() >= static_cast<size_t>(kDuiMaxLiveDrawCanvases) && itNext != ledger.live.end();) {
        CDuiDrawBuffer* pOldest = *itNext++;
        if (!pOldest->IsMovable(dwThreadId)) continue;
        // Under Wine, making a DC and selecting a bitmap into it cost far more than copying the
        // pixels: images of one size take turns in one canvas.
        const BOOL bHandOver = pFitting != nullptr && !IsLive() && pFitting->Fits(*pOldest);
        if (bHandOver) {
            ledger.live.erase(pOldest->m_itLive);
            pOldest->m_bInLiveSet = false;
            if (pOldest->m_parked.CopyFrom(*pOldest)) {
                TakeCanvasOf(*pOldest);
                continue;
            }
            pOldest->DropLocked(ledger);
            continue;
        }
        pOldest->ParkLocked(ledger);
    }
    m_itLive = ledger.live.insert(ledger.live.end(), this);
    m_bInLiveSet = true;
}

void CDuiDrawBuffer::LeaveLiveSet()
{
    if (!m_bInLiveSet) return;
    Ledger& ledger = Ledger::Get();
    const std::lock_guard<std::mutex> hold(ledger.lock);
    ledger.live.erase(m_itLive);
    m_bInLiveSet = false;
}

void CDuiDrawBuffer::MarkUsed()
{
    if (!m_bInLiveSet) return;
    Ledger& ledger = Ledger::Get();
    const std::lock_guard<std::mutex> hold(ledger.lock);
    ledger.live.splice(ledger.live.end(), ledger.live, m_itLive);
}

void CDuiDrawBuffer::Unpark()
{
    JoinLiveSet(&m_parked);
    if (IsLive() ? m_parked.PutBack(*this) : m_parked.PutInto(*this)) return;
    // GDI refused a canvas: the image goes, and its control draws it again.
    BOOL* pbOwnerValid = m_pbOwnerValid;
    Release();
    if (pbOwnerValid != nullptr) *pbOwnerValid = FALSE;
}

void CDuiDrawBuffer::ParkLocked(Ledger& ledger)
{
    ledger.live.erase(m_itLive);
    m_bInLiveSet = false;
    if (!m_parked.TakeFrom(*this)) DropLocked(ledger);
}

void CDuiDrawBuffer::DropLocked(Ledger& ledger)
{
    if (m_bInLiveSet) ledger.live.erase(m_itLive);
    m_bInLiveSet = false;
    vx::MemoryCanvas::Release();
    m_parked.Release();
    m_sizeHeld = CSize(0, 0);
    ledger.ullBytes -= m_ullCharged;
    m_ullCharged = 0;
    ledger.kept.erase(m_itKept);
    *m_pbOwnerValid = FALSE;
}

void CDuiDrawBuffer::TakeCanvasOf(CDuiDrawBuffer& other)
{
    const CSize sizeImage = size;
    vx::MemoryCanvas::Release();
    dc.Attach(other.dc.Detach());
    bitmap.Attach(other.bitmap.Detach());
    hOldBitmap = other.hOldBitmap;
    other.hOldBitmap = nullptr;
    size = sizeImage;
    ResetDcState(dc.GetSafeHdc());
}

void CDuiDrawBuffer::ResetDcState(HDC hDC)
{
    // What controls set on their images' DCs (a clip, the background mode and colour, the text
    // colour) goes back to a new DC's, so nothing the other image's control left reaches this
    // one's drawing. Each set is cheap; RestoreDC under Wine selects the bitmap again, which costs
    // as much as making the DC.
    ::SelectClipRgn(hDC, nullptr);
    ::SetBkMode(hDC, OPAQUE);
    ::SetBkColor(hDC, RGB(255, 255, 255));
    ::SetTextColor(hDC, RGB(0, 0, 0));
}

BOOL CDuiDrawBuffer::IsMovable(DWORD dwThreadId) const
{
    // Only the owner's thread touches a canvas, and never one its user holds.
    return m_pbOwnerValid != nullptr && m_dwThreadId == dwThreadId && m_nPins == 0;
}

ULONGLONG CDuiDrawBuffer::GetKeptBytes()
{
    Ledger& ledger = Ledger::Get();
    const std::lock_guard<std::mutex> hold(ledger.lock);
    return ledger.ullBytes;
}

int CDuiDrawBuffer::GetKeptCount()
{
    Ledger& ledger = Ledger::Get();
    const std::lock_guard<std::mutex> hold(ledger.lock);
    return static_cast<int>(ledger.kept.size());
}

int CDuiDrawBuffer::GetLiveCount()
{
    Ledger& ledger = Ledger::Get();
    const std::lock_guard<std::mutex> hold(ledger.lock);
    return static_cast<int>(ledger.live.size());
}

int CDuiDrawBuffer::CountProcessGdiObjects()
{
    const DWORD dwCount = ::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS);
    if (dwCount != 0) return static_cast<int>(dwCount);
    int nCount = 0;
    for (UINT_PTR i = 1; i <= 0xFFFF; ++i) nCount += ::GetObjectType(reinterpret_cast<HGDIOBJ>(i)) != 0 ? 1 : 0;
    return nCount;
}
