// Small tests on names and paths that the framework's system files share.
#pragma once

#include <afxstr.h>

#include <cwchar>

namespace DuiPathText {

inline BOOL StartsWith(const CString& strText, LPCTSTR lpszPrefix)
{
    return wcsncmp(strText, lpszPrefix, wcslen(lpszPrefix)) == 0;
}

// Something of that name is on the disk (an empty path names nothing).
inline BOOL PathExists(const CString& strPath)
{
    return !strPath.IsEmpty() && ::GetFileAttributesW(strPath) != INVALID_FILE_ATTRIBUTES;
}

// Whether a segment of a path names one of the system's devices wherever it stands: the part
// before its first dot, without trailing spaces, is CON, PRN, AUX, NUL, COM or LPT and one digit
// (0-9, or a superscript 1, 2 or 3), CONIN$ or CONOUT$, in any case.
inline BOOL IsDeviceSegment(const wchar_t* pStart, int nLength)
{
    int nBase = 0;
    while (nBase < nLength && pStart[nBase] != L'.') ++nBase;
    while (nBase > 0 && pStart[nBase - 1] == L' ') --nBase;
    auto isBase = [&](const wchar_t* pszDevice) {
        return static_cast<int>(wcslen(pszDevice)) == nBase && _wcsnicmp(pStart, pszDevice, nBase) == 0;
    };
    for (const wchar_t* pszDevice : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"}) {
        if (isBase(pszDevice)) return TRUE;
    }
    if (nBase != 4 || (_wcsnicmp(pStart, L"COM", 3) != 0 && _wcsnicmp(pStart, L"LPT", 3) != 0)) return FALSE;
    const wchar_t chNumber = pStart[3];
    return (chNumber >= L'0' && chNumber <= L'9') || chNumber == L'\u00b9' || chNumber == L'\u00b2' || chNumber == L'\u00b3';
}

// Whether a name a skin gives stays inside the folder it is joined to: not empty, relative (no
// drive or stream ':', no leading separator, so neither rooted nor a network path), without a
// segment of dots and spaces only (".." and what the system reads as it, "...", ".. "), and
// naming no device in any segment.
inline BOOL StaysInside(const CString& strName)
{
    if (strName.IsEmpty() || strName[0] == L'\\' || strName[0] == L'/' || strName.Find(L':') >= 0) return FALSE;
    bool bOnlyDots = true;
    int nDots = 0;
    int nSegmentStart = 0;
    for (int i = 0; i <= strName.GetLength(); ++i) {
        const wchar_t ch = i < strName.GetLength() ? strName[i] : L'\\';
        if (ch == L'\\' || ch == L'/') {
            if (bOnlyDots && nDots >= 2) return FALSE;
            if (IsDeviceSegment(strName.GetString() + nSegmentStart, i - nSegmentStart)) return FALSE;
            bOnlyDots = true;
            nDots = 0;
            nSegmentStart = i + 1;
        } else {
            nDots += ch == L'.' ? 1 : 0;
            bOnlyDots = bOnlyDots && (ch == L'.' || ch == L' ');
        }
    }
    return TRUE;
}

}  // namespace DuiPathText
