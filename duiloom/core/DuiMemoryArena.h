// DuiMemoryArena: zero-filled blocks handed out from larger chunks and given back all at once.
// The skin package's extracted files live this way: they stay until the package is reopened
// or the framework goes, so one allocation per chunk replaces one heap block per file.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

class DuiMemoryArena {
public:
    // Small enough to come from the process heap rather than straight from the system, so the
    // memory of a closed package is reused by the next one.
    static constexpr SIZE_T kChunkSize = 256 * 1024;

    DuiMemoryArena() = default;
    DuiMemoryArena(const DuiMemoryArena&) = delete;
    DuiMemoryArena& operator=(const DuiMemoryArena&) = delete;

    // A zero-filled block of nSize bytes (null when memory runs out); valid until Release.
    BYTE* Allocate(SIZE_T nSize);
    // Gives every block back.
    void Release();

private:
    static constexpr SIZE_T kAlign = 16;  // every block starts on such a boundary

    struct ChunkFree {
        void operator()(BYTE* pChunk) const { HeapFree(GetProcessHeap(), 0, pChunk); }
    };
    using Chunk = std::unique_ptr<BYTE, ChunkFree>;

    std::vector<Chunk> m_chunks;  // owned
    SIZE_T m_nUsed = 0;  // bytes of the last chunk handed out or skipped for alignment
    SIZE_T m_nLastSize = 0;  // size of the last chunk
};
