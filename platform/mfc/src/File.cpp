/*
 * Wraps Win32 file handles in CFile and directory searches in CFileFind. CFile::Open translates
 * the open flags through the four helper functions, then records the full path from which the name
 * and title are cut. CFileFind reads one entry ahead: FindFile fetches the first match into
 * m_next, and each successful FindNextFile moves it to m_found, which the getters read. They
 * therefore have nothing to answer until FindNextFile has been called once.
 */
#include "mfc/File.h"

#include <algorithm>

namespace {

DWORD AccessFor(UINT nOpenFlags)
{
    // A switch and not bit tests, because the access modes are values of a two-bit field; reading
    // is the default.
    switch (nOpenFlags & 3) {
    case CFile::modeWrite: return GENERIC_WRITE;
    case CFile::modeReadWrite: return GENERIC_READ | GENERIC_WRITE;
    default: return GENERIC_READ;
    }
}

// shareCompat has no Win32 meaning; like shareExclusive it shares nothing.
DWORD ShareFor(UINT nOpenFlags)
{
    switch (nOpenFlags & 0x70) {
    case CFile::shareDenyWrite: return FILE_SHARE_READ;
    case CFile::shareDenyRead: return FILE_SHARE_WRITE;
    case CFile::shareDenyNone: return FILE_SHARE_READ | FILE_SHARE_WRITE;
    default: return 0;
    }
}

DWORD CreationFor(UINT nOpenFlags)
{
    // modeNoTruncate counts only together with modeCreate: both open an existing file with its
    // contents or make a new one, while modeCreate alone empties an existing file.
    if (!(nOpenFlags & CFile::modeCreate)) return OPEN_EXISTING;
    return (nOpenFlags & CFile::modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
}

DWORD AttributesFor(UINT nOpenFlags)
{
    DWORD flags = FILE_ATTRIBUTE_NORMAL;
    if (nOpenFlags & CFile::osNoBuffer) flags |= FILE_FLAG_NO_BUFFERING;
    if (nOpenFlags & CFile::osWriteThrough) flags |= FILE_FLAG_WRITE_THROUGH;
    if (nOpenFlags & CFile::osRandomAccess) flags |= FILE_FLAG_RANDOM_ACCESS;
    if (nOpenFlags & CFile::osSequentialScan) flags |= FILE_FLAG_SEQUENTIAL_SCAN;
    return flags;
}

CString FullPath(LPCTSTR lpszFileName)
{
    CString full;
    // The first call answers the size with the terminator, the second the length without it: for
    // "C:\a" that is 5, then 4. So written < n means success; otherwise -1 makes ReleaseBuffer
    // measure the text itself.
    const DWORD n = GetFullPathNameW(lpszFileName, 0, nullptr, nullptr);
    if (n == 0) return CString(lpszFileName);
    const DWORD written = GetFullPathNameW(lpszFileName, n, full.GetBuffer(static_cast<int>(n)), nullptr);
    full.ReleaseBuffer(written < n ? static_cast<int>(written) : -1);
    return full;
}

// The name after the last '\' or '/' of a path.
CString NamePart(const CString& path)
{
    // The later of the two separators wins. With neither, both searches give -1 and Mid(0) returns
    // the whole text.
    return path.Mid(std::max(path.ReverseFind(L'\\'), path.ReverseFind(L'/')) + 1);
}

// A name without its extension (the text from the last '.').
CString TitlePart(const CString& name)
{
    // Only the last extension goes: "a.tar.gz" becomes "a.tar", and ".cfg" becomes empty.
    const int dot = name.ReverseFind(L'.');
    return dot < 0 ? name : name.Left(dot);
}

}  // namespace

const HANDLE CFile::hFileNull = INVALID_HANDLE_VALUE;

CFile::~CFile()
{
    if (IsOpen() && m_bCloseOnDelete) Close();
}

BOOL CFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags)
{
    // The old file is closed before the new one is tried, so a failed Open leaves the object
    // closed.
    if (IsOpen()) Close();
    // The third field makes the handle inheritable by child processes unless modeNoInherit is
    // given.
    SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, !(nOpenFlags & modeNoInherit)};
    HANDLE hFile = CreateFileW(lpszFileName, AccessFor(nOpenFlags), ShareFor(nOpenFlags), &sa,
                               CreationFor(nOpenFlags), AttributesFor(nOpenFlags), nullptr);
    if (hFile == INVALID_HANDLE_VALUE) return FALSE;
    m_hFile = hFile;
    m_bCloseOnDelete = TRUE;
    m_strFileName = FullPath(lpszFileName);
    return TRUE;
}

void CFile::Close()
{
    // A handle this object does not own is forgotten but left open.
    if (IsOpen() && m_bCloseOnDelete) CloseHandle(m_hFile);
    m_hFile = INVALID_HANDLE_VALUE;
    m_bCloseOnDelete = FALSE;
    m_strFileName.Empty();
}

void CFile::Abort()
{
    Close();
}

UINT CFile::Read(void* lpBuf, UINT nCount)
{
    DWORD read = 0;
    // 0 stands for the end of the file as well as for a failed read.
    if (nCount == 0 || !ReadFile(m_hFile, lpBuf, nCount, &read, nullptr)) return 0;
    return read;
}

void CFile::Write(const void* lpBuf, UINT nCount)
{
    DWORD written = 0;
    if (nCount > 0) WriteFile(m_hFile, lpBuf, nCount, &written, nullptr);
}

ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom)
{
    LARGE_INTEGER distance, position;
    distance.QuadPart = lOff;
    position.QuadPart = 0;
    // A value other than end or current counts as begin.
    const DWORD method = nFrom == end ? FILE_END : nFrom == current ? FILE_CURRENT : FILE_BEGIN;
    // Failure is the largest 64-bit value, since 0 is a valid position.
    if (!SetFilePointerEx(m_hFile, distance, &position, method)) return static_cast<ULONGLONG>(-1);
    return static_cast<ULONGLONG>(position.QuadPart);
}

ULONGLONG CFile::GetLength() const
{
    LARGE_INTEGER size;
    if (!GetFileSizeEx(m_hFile, &size)) return 0;
    return static_cast<ULONGLONG>(size.QuadPart);
}

// Leaves the file position where it was (or at the new end when that is shorter).
void CFile::SetLength(ULONGLONG dwNewLen)
{
    const ULONGLONG position = GetPosition();
    Seek(static_cast<LONGLONG>(dwNewLen), begin);
    SetEndOfFile(m_hFile);
    // With the position at 100, a new length of 40 leaves it at 40, while a new length of 200
    // leaves it at 100.
    Seek(static_cast<LONGLONG>(position < dwNewLen ? position : dwNewLen), begin);
}

ULONGLONG CFile::GetPosition() const
{
    LARGE_INTEGER zero, position;
    zero.QuadPart = 0;
    // Moving by zero from the current place reads the position without changing it.
    if (!SetFilePointerEx(m_hFile, zero, &position, FILE_CURRENT)) return 0;
    return static_cast<ULONGLONG>(position.QuadPart);
}

void CFile::Flush()
{
    if (IsOpen()) FlushFileBuffers(m_hFile);
}

CString CFile::GetFileName() const
{
    return NamePart(m_strFileName);
}

CString CFile::GetFileTitle() const
{
    return TitlePart(GetFileName());
}

BOOL CFile::Remove(LPCTSTR lpszFileName)
{
    return DeleteFileW(lpszFileName);
}

BOOL CFile::Rename(LPCTSTR lpszOldName, LPCTSTR lpszNewName)
{
    return MoveFileW(lpszOldName, lpszNewName);
}

// ---------------------------------------------------------------------------

BOOL CFileFind::FindFile(LPCTSTR pstrName, DWORD /*dwUnused*/)
{
    Close();
    // A null or empty pattern lists the current directory.
    if (!pstrName || !*pstrName) pstrName = L"*.*";
    m_hContext = FindFirstFileW(pstrName, &m_next);
    if (m_hContext == INVALID_HANDLE_VALUE) return FALSE;
    m_hasNext = true;
    const CString full = FullPath(pstrName);
    // Cuts the pattern off the full path: "C:\dir\*.txt" has 12 characters and its name part 5, so
    // "C:\dir\" remains.
    m_strRoot = full.Left(full.GetLength() - NamePart(full).GetLength());
    return TRUE;
}

BOOL CFileFind::FindNextFile()
{
    if (!m_hasNext) return FALSE;
    m_found = m_next;
    m_hasFound = true;
    // The result tells whether another entry follows, not whether m_found is valid. With two
    // matches the first call answers TRUE and the second FALSE, yet both deliver a file, so a loop
    // must handle the entry after each call and test the result afterwards.
    m_hasNext = ::FindNextFileW(m_hContext, &m_next) != FALSE;
    return m_hasNext;
}

void CFileFind::Close()
{
    if (m_hContext != INVALID_HANDLE_VALUE) FindClose(m_hContext);
    m_hContext = INVALID_HANDLE_VALUE;
    m_hasFound = m_hasNext = false;
    m_strRoot.Empty();
}

CString CFileFind::GetFileName() const
{
    return m_hasFound ? CString(m_found.cFileName) : CString();
}

CString CFileFind::GetFilePath() const
{
    if (!m_hasFound) return CString();
    CString path = m_strRoot;
    const int last = path.GetLength() - 1;
    if (last >= 0 && path[last] != L'\\' && path[last] != L'/') path += L'\\';
    return path + m_found.cFileName;
}

CString CFileFind::GetFileTitle() const
{
    return TitlePart(GetFileName());
}

ULONGLONG CFileFind::GetLength() const
{
    if (!m_hasFound) return 0;
    // The high half is widened before the shift, which would otherwise overflow 32 bits.
    return (static_cast<ULONGLONG>(m_found.nFileSizeHigh) << 32) | m_found.nFileSizeLow;
}

BOOL CFileFind::GetLastWriteTime(FILETIME* pTimeStamp) const
{
    if (!m_hasFound || !pTimeStamp) return FALSE;
    *pTimeStamp = m_found.ftLastWriteTime;
    return TRUE;
}

BOOL CFileFind::GetCreationTime(FILETIME* pTimeStamp) const
{
    if (!m_hasFound || !pTimeStamp) return FALSE;
    *pTimeStamp = m_found.ftCreationTime;
    return TRUE;
}

BOOL CFileFind::GetLastAccessTime(FILETIME* pTimeStamp) const
{
    if (!m_hasFound || !pTimeStamp) return FALSE;
    *pTimeStamp = m_found.ftLastAccessTime;
    return TRUE;
}

BOOL CFileFind::IsDots() const
{
    if (!m_hasFound || !IsDirectory()) return FALSE;
    const wchar_t* name = m_found.cFileName;
    // Matches exactly "." and "..", so a directory such as ".git" is not taken for one. Recursive
    // searches skip these two to avoid endless descent.
    return name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0));
}

BOOL CFileFind::MatchesMask(DWORD dwMask) const
{
    return m_hasFound && (m_found.dwFileAttributes & dwMask) != 0;
}
