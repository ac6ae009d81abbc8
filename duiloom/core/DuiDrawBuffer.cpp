#include "DuiDrawBuffer.h"

#include <algorithm>
#include <mutex>

#include "DuiLimits.h"
#include "DuiSystem.h"

// Oldest first. Controls draw on the thread of their window; a buffer is dropped only by its
// own thread, between draws.
struct CDuiDrawBuffer::Ledger {
    std::mutex lock;
    std::list<CDuiDrawBuffer*> kept;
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
    if (!vx::MemoryCanvas::Recreate(pTarget, sizeShown.cx, sizeShown.cy)) {
        DropCharge();
        return FALSE;
    }
    m_sizeHeld = sizeShown;
    size = sizeImage;
    return TRUE;
}

void CDuiDrawBuffer::Release()
{
    vx::MemoryCanvas::Release();
    m_sizeHeld = CSize(0, 0);
    DropCharge();
}

void CDuiDrawBuffer::Touch()
{
    if (m_ullCharged == 0) return;
    Ledger& ledger = Ledger::Get();
    const std::lock_guard<std::mutex> hold(ledger.lock);
    ledger.kept.splice(ledger.kept.end(), ledger.kept, m_itKept);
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
        if (pOldest->m_pbOwnerValid == nullptr || pOldest->m_dwThreadId != dwThreadId) continue;
        pOldest->vx::MemoryCanvas::Release();
        pOldest->m_sizeHeld = CSize(0, 0);
        ledger.ullBytes -= pOldest->m_ullCharged;
        pOldest->m_ullCharged = 0;
        ledger.kept.erase(pOldest->m_itKept);
        *pOldest->m_pbOwnerValid = FALSE;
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

int CDuiDrawBuffer::CountProcessGdiObjects()
{
    const DWORD dwCount = ::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS);
    if (dwCount != 0) return static_cast<int>(dwCount);
    int nCount = 0;
    for (UINT_PTR i = 1; i <= 0xFFFF; ++i) nCount += ::GetObjectType(reinterpret_cast<HGDIOBJ>(i)) != 0 ? 1 : 0;
    return nCount;
}
