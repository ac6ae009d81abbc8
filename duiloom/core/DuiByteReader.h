// Bounds-checked reads of the fields of a file held in memory: a read past the end answers
// FALSE and never touches a byte beyond the ones given. The picture readers walk every file
// through it, so that no offset a file names can lead them outside it.
#pragma once

#include <windows.h>

#include <cstring>

class CDuiByteReader {
public:
    CDuiByteReader(const BYTE* pBytes, SIZE_T nSize) : m_pBytes(pBytes), m_nSize(pBytes ? nSize : 0) {}

    const BYTE* Bytes() const { return m_pBytes; }
    SIZE_T Size() const { return m_nSize; }
    // 64-bit so that an offset plus a count read from a file cannot wrap on the 32-bit build.
    BOOL Has(ULONGLONG nOffset, ULONGLONG nCount) const { return nOffset <= m_nSize && nCount <= m_nSize - nOffset; }
    BOOL StartsWith(const char* pSignature, SIZE_T nCount, SIZE_T nOffset = 0) const
    {
        return Has(nOffset, nCount) && memcmp(m_pBytes + nOffset, pSignature, nCount) == 0;
    }
    BOOL Byte(ULONGLONG nOffset, DWORD& dwValue) const { return Read(nOffset, 1, FALSE, dwValue); }
    BOOL Big16(ULONGLONG nOffset, DWORD& dwValue) const { return Read(nOffset, 2, TRUE, dwValue); }
    BOOL Big32(ULONGLONG nOffset, DWORD& dwValue) const { return Read(nOffset, 4, TRUE, dwValue); }
    BOOL Little16(ULONGLONG nOffset, DWORD& dwValue) const { return Read(nOffset, 2, FALSE, dwValue); }
    BOOL Little32(ULONGLONG nOffset, DWORD& dwValue) const { return Read(nOffset, 4, FALSE, dwValue); }
    BOOL Field(ULONGLONG nOffset, int nBytes, BOOL bBigEndian, DWORD& dwValue) const
    {
        return Read(nOffset, nBytes, bBigEndian, dwValue);
    }
    // The bytes from nOffset on (nCount of them, or all that are left); empty past the end.
    CDuiByteReader From(ULONGLONG nOffset, ULONGLONG nCount = ~0ull) const
    {
        if (!Has(nOffset, 0)) return CDuiByteReader(nullptr, 0);
        const SIZE_T nLeft = m_nSize - static_cast<SIZE_T>(nOffset);
        return CDuiByteReader(m_pBytes + nOffset, nCount < nLeft ? static_cast<SIZE_T>(nCount) : nLeft);
    }

private:
    BOOL Read(ULONGLONG nOffset, int nBytes, BOOL bBigEndian, DWORD& dwValue) const
    {
        if (!Has(nOffset, static_cast<ULONGLONG>(nBytes))) return FALSE;
        const BYTE* pField = m_pBytes + static_cast<SIZE_T>(nOffset);
        dwValue = 0;
        for (int i = 0; i < nBytes; ++i) dwValue = (dwValue << 8) | pField[bBigEndian ? i : nBytes - 1 - i];
        return TRUE;
    }

    const BYTE* m_pBytes;
    SIZE_T m_nSize;
};
