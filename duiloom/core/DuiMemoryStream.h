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
    // Reads the whole file; others may read it meanwhile, not write it. FALSE, nothing read, for
    // a file longer than ullMaxBytes.
    BOOL ReadFile(LPCTSTR lpszFile, ULONGLONG ullMaxBytes = MAXDWORD);

    IStream* GetStream() const { return m_pStream; }  // not AddRef'ed; null until loaded
    // The bytes held, locked for the time of the call; FALSE (visit not called) when none.
    template <class Visit>
    BOOL VisitBytes(Visit visit) const;

private:
    // Allocates the block and hands it to the stream; pFill writes the bytes into it.
    template <class Fill>
    BOOL MakeStream(SIZE_T nSize, Fill fill);
    void Release();

    IStream* m_pStream = nullptr;  // owned reference
};

template <class Visit>
BOOL CDuiMemoryStream::VisitBytes(Visit visit) const
{
    HGLOBAL hBlock = nullptr;
    STATSTG stat = {};
    if (!m_pStream || FAILED(GetHGlobalFromStream(m_pStream, &hBlock)) || FAILED(m_pStream->Stat(&stat, STATFLAG_NONAME)))
        return FALSE;
    const BYTE* pBytes = static_cast<const BYTE*>(GlobalLock(hBlock));
    if (!pBytes)
        return FALSE;
    const BOOL bResult = visit(pBytes, static_cast<SIZE_T>(stat.cbSize.QuadPart));
    GlobalUnlock(hBlock);
    return bResult;
}
