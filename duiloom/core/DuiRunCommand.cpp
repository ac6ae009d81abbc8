#include "DuiRunCommand.h"

#include <shlwapi.h>

#include "DuiSystem.h"

namespace {

BOOL StartsWithNoCase(const CString& strText, LPCTSTR lpszPrefix)
{
    const int nLength = lstrlenW(lpszPrefix);
    return (strText.GetLength() >= nLength && strText.Left(nLength).CompareNoCase(lpszPrefix) == 0) ? TRUE : FALSE;
}

BOOL ContainsNoCase(const CString& strText, LPCTSTR lpszPart)
{
    CString strLower = strText;
    CString strPart = lpszPart;
    strLower.MakeLower();
    strPart.MakeLower();
    return strLower.Find(strPart) >= 0 ? TRUE : FALSE;
}

// The string-table value of a key; "" when no framework is up (never start one for this).
CString LookupString(const CString& strKey)
{
    return DuiSystem::HasInstance() ? DuiSystem::GetInstance()->GetString(strKey) : CString();
}

}  // namespace

BOOL DuiRunCommand::Parse(const CString& strCommand, DuiRunCommand& command)
{
    command = DuiRunCommand();
    CString strText = strCommand;
    if (strText.IsEmpty()) return FALSE;

    static const wchar_t kAdminPrefix[] = L"admin@";
    if (StartsWithNoCase(strText, kAdminPrefix)) {
        command.bAdmin = TRUE;
        strText = strText.Mid(lstrlenW(kAdminPrefix));
    }
    const int nAmpersand = strText.Find(L'&');
    // An "&" counts as the marker only when the first one found is also the last character.
    if (nAmpersand >= 0 && nAmpersand == strText.GetLength() - 1) {
        command.bWait = TRUE;
        strText = strText.Left(nAmpersand);
    }
    // Both markers are already off, so the key is looked up bare. An unknown key gives empty text,
    // and Parse still answers TRUE with an empty strFile.
    if (!ContainsNoCase(strText, L".exe")) strText = LookupString(strText);

    static const wchar_t kPlatPath[] = L"{platpath}";
    if (StartsWithNoCase(strText, kPlatPath)) strText = DuiSystem::GetExePath() + strText.Mid(lstrlenW(kPlatPath));

    const int nBar = strText.Find(L'|');
    if (nBar >= 0) {
        command.strParams = strText.Mid(nBar + 1);
        strText = strText.Left(nBar);
    }
    // Done after the split, so parameters are never treated as a path. On failure the text stays
    // as written.
    if (!strText.IsEmpty()) CanonicalizePath(strText);
    command.strFile = strText;
    return TRUE;
}

BOOL CanonicalizePath(CString& strPath)
{
    // PathCanonicalizeW is not told the buffer's size; it expects room for MAX_PATH characters,
    // terminator included.
    if (strPath.GetLength() >= MAX_PATH) return FALSE;
    WCHAR szCanonical[MAX_PATH] = {};
    if (!::PathCanonicalizeW(szCanonical, strPath)) return FALSE;
    strPath = szCanonical;
    return TRUE;
}
