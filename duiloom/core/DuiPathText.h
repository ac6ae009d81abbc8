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

// Whether a name a skin gives stays inside the folder it is joined to: not empty, relative (no
// drive or stream ':', no leading separator, so neither rooted nor a network path) and without a
// segment of dots and spaces only: "..", and what the system reads as it ("...", ".. ").
inline BOOL StaysInside(const CString& strName)
{
    if (strName.IsEmpty() || strName[0] == L'\\' || strName[0] == L'/' || strName.Find(L':') >= 0) return FALSE;
    bool bOnlyDots = true;
    int nDots = 0;
    for (int i = 0; i <= strName.GetLength(); ++i) {
        const wchar_t ch = i < strName.GetLength() ? strName[i] : L'\\';
        if (ch == L'\\' || ch == L'/') {
            if (bOnlyDots && nDots >= 2) return FALSE;
            bOnlyDots = true;
            nDots = 0;
        } else {
            nDots += ch == L'.' ? 1 : 0;
            bOnlyDots = bOnlyDots && (ch == L'.' || ch == L' ');
        }
    }
    return TRUE;
}

}  // namespace DuiPathText
