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

}  // namespace DuiPathText
