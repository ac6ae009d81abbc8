/*
 * Loads bytes from memory or a file into a movable global block and wraps it in a COM stream.
 * CopyBytes and ReadFile check their input, then give MakeStream a callback that fills the locked
 * block. Input they turn down leaves the previous stream in place, while MakeStream drops it
 * before anything else.
 */
#include "DuiMemoryStream.h"

CDuiMemoryStream::~CDuiMemoryStream()
{
    Release();
}

void CDuiMemoryStream::Release()
{
    if (m_pStream) {
        m_pStream->Release();
        m_pStream = nullptr;
    }
}

template <class Fill>
BOOL CDuiMemoryStream::MakeStream(SIZE_T nSize, Fill fill)
{
    Release();
    // A movable block of size 0 cannot be locked, so empty input gets a stream that makes its own
    // block.
    if (nSize == 0)
        return SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, &m_pStream));
    HGLOBAL hBlock = GlobalAlloc(GMEM_MOVEABLE, nSize);
    if (!hBlock)
        return FALSE;
    void* pBlock = GlobalLock(hBlock);
    BOOL bFilled = pBlock && fill(pBlock);
    if (pBlock)
        GlobalUnlock(hBlock);
    // The stream owns the block only once creation succeeds; until then a failure must free it
    // here.
    if (!bFilled || FAILED(CreateStreamOnHGlobal(hBlock, TRUE, &m_pStream))) {
        m_pStream = nullptr;
        GlobalFree(hBlock);
        return FALSE;
    }
    // The stream starts as long as the block, which the heap may have rounded up.
    ULARGE_INTEGER length;
    length.QuadPart = nSize;
    m_pStream->SetSize(length);
    return TRUE;
}

BOOL CDuiMemoryStream::CopyBytes(const void* pBytes, DWORD dwSize)
{
    if (!pBytes && dwSize != 0)
        return FALSE;
    return MakeStream(dwSize, [&](void* pBlock) {
        memcpy(pBlock, pBytes, dwSize);
        return TRUE;
    });
}

BOOL CDuiMemoryStream::ReadFile(LPCTSTR lpszFile, ULONGLONG ullMaxBytes)
{
    CFile file;
    if (!lpszFile || !file.Open(lpszFile, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary))
        return FALSE;
    ULONGLONG nLength = file.GetLength();
    if (nLength > MAXDWORD || nLength > ullMaxBytes)
        return FALSE;
    return MakeStream(static_cast<SIZE_T>(nLength), [&](void* pBlock) {
        BYTE* pNext = static_cast<BYTE*>(pBlock);
        for (UINT nLeft = static_cast<UINT>(nLength); nLeft > 0;) {
            UINT nRead = file.Read(pNext, nLeft);
            // Bytes are still due here, so 0 means the file ended early.
            if (nRead == 0)
                return FALSE;
            pNext += nRead;
            nLeft -= nRead;
        }
        return TRUE;
    });
}
