#include "DuiMemoryArena.h"

#include <algorithm>
#include <cstring>

std::shared_ptr<BYTE> DuiMemoryArena::Allocate(SIZE_T nSize)
{
    const SIZE_T nAligned = (std::max<SIZE_T>(nSize, 1) + kAlign - 1) & ~(kAlign - 1);
    if (!m_pLastChunk || m_nLastSize - m_nUsed < nAligned) {
        // The 32-bit heap aligns its blocks to 8 bytes only: the chunk has room to start the
        // first block on the next 16-byte boundary.
        const SIZE_T nChunk = std::max(kChunkSize, nAligned) + kAlign - 1;
        // Each block is zeroed as it is handed out, not the whole chunk up front: a package opened
        // again takes a fresh chunk, and most of it is never used.
        BYTE* pChunk = static_cast<BYTE*>(HeapAlloc(GetProcessHeap(), 0, nChunk));
        if (!pChunk) return nullptr;
        m_pLastChunk.reset(pChunk, [](BYTE* pFree) { HeapFree(GetProcessHeap(), 0, pFree); });
        m_nLastSize = nChunk;
        m_nReserved += nChunk;
        m_nUsed = (kAlign - reinterpret_cast<UINT_PTR>(pChunk) % kAlign) % kAlign;
    }
    std::shared_ptr<BYTE> pBlock(m_pLastChunk, m_pLastChunk.get() + m_nUsed);
    memset(pBlock.get(), 0, nSize);
    m_nUsed += nAligned;
    return pBlock;
}

void DuiMemoryArena::Release()
{
    m_pLastChunk.reset();
    m_nUsed = 0;
    m_nLastSize = 0;
    m_nReserved = 0;
}
