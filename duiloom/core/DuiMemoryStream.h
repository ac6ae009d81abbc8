// A COM stream over a private copy of some bytes, for the GDI+ decoders.
#pragma once

#include <afx.h>

#include <objidl.h>

// The stream owns its movable global block and frees it with its last reference. GDI+ takes
// its own reference for as long as an image decoded from the stream lives, so this object can
// go as soon as the image exists and nothing is left behind once the image is deleted.
class CDuiMemoryStream {
public:
    CDuiMemoryStream() = default;
    ~CDuiMemoryStream();
    CDuiMemoryStream(const CDuiMemoryStream&) = delete;
    CDuiMemoryStream& operator=(const CDuiMemoryStream&) = delete;

    BOOL CopyBytes(const void* pBytes, DWORD dwSize);
    // Reads the whole file; others may read it meanwhile, not write it.
    BOOL ReadFile(LPCTSTR lpszFile);

    IStream* GetStream() const { return m_pStream; }  // not AddRef'ed; null until loaded

private:
    // Allocates the block and hands it to the stream; pFill writes the bytes into it.
    template <class Fill>
    BOOL MakeStream(SIZE_T nSize, Fill fill);
    void Release();

    IStream* m_pStream = nullptr;  // owned reference
};
