#include "DuiMemoryArena.h"

#include <algorithm>

BYTE* DuiMemoryArena::Allocate(SIZE_T nSize)
{
    const SIZE_T nAligned = (std::max<SIZE_T>(nSize, 1) + kAlign - 1) & ~(kAlign - 1);
    if (m_chunks.empty() || m_nLastSize - m_nUsed < nAligned) {
        // The 32-bit heap aligns its blocks to 8 bytes only: the chunk has room to start the
        // first block on the next 16-byte boundary.
        const SIZE_T nChunk = std::max(kChunkSize, nAligned) + kAlign - 1;
        BYTE* pChunk = static_cast<BYTE*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, nChunk));
        if (!pChunk) return nullptr;
        m_chunks.emplace_back(pChunk);
        m_nLastSize = nChunk;
        m_nUsed = (kAlign - reinterpret_cast<UINT_PTR>(pChunk) % kAlign) % kAlign;
    }
    BYTE* pBlock = m_chunks.back().get() + m_nUsed;
    m_nUsed += nAligned;
    return pBlock;
}

void DuiMemoryArena::Release()
{
    m_chunks.clear();
    m_nUsed = 0;
    m_nLastSize = 0;
}
