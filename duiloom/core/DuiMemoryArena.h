// DuiMemoryArena: zero-filled blocks handed out from larger chunks and given back all at once.
// The skin package's small extracted files live this way: one allocation per chunk replaces
// one heap block per file. A block shares the ownership of its chunk, so a holder's bytes stay
// valid after the arena has let go of its chunks.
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

    // A zero-filled block of nSize bytes (null when memory runs out); its chunk lives while the
    // arena or any block of it does.
    std::shared_ptr<BYTE> Allocate(SIZE_T nSize);
    // Lets go of every chunk: each goes when its last block does.
    void Release();
    // Bytes of the chunks made since the last Release: what the arena's blocks cost.
    SIZE_T GetReservedBytes() const { return m_nReserved; }

private:
    static constexpr SIZE_T kAlign = 16;  // every block starts on such a boundary

    std::shared_ptr<BYTE> m_pLastChunk;  // shared with the blocks handed out of it
    SIZE_T m_nUsed = 0;  // bytes of the last chunk handed out or skipped for alignment
    SIZE_T m_nLastSize = 0;  // size of the last chunk
    SIZE_T m_nReserved = 0;
};
