#include "DuiPathElision.h"

#include <vector>

#include "DuiTextConvert.h"

namespace {

constexpr wchar_t kEllipsis[] = L"\x2026";

bool IsSeparator(wchar_t ch) { return ch == L'\\' || ch == L'/'; }

bool IsAsciiLetter(wchar_t ch) { return (ch >= L'A' && ch <= L'Z') || (ch >= L'a' && ch <= L'z'); }

// Where the line's first path starts: a drive ("C:\") not glued to a word before it, or a share
// ("\\server"); -1 when there is none.
int FindPathStart(const CString& strLine)
{
    const int nLength = strLine.GetLength();
    for (int i = 0; i + 2 < nLength; ++i) {
        const bool bDrive = IsAsciiLetter(strLine[i]) && strLine[i + 1] == L':' && IsSeparator(strLine[i + 2]) &&
                            (i == 0 || !IsAsciiLetter(strLine[i - 1]));
        const bool bShare = strLine[i] == L'\\' && strLine[i + 1] == L'\\' && !IsSeparator(strLine[i + 2]);
        if (bDrive || bShare) return i;
    }
    return -1;
}

// The length of a path's root: "C:\", or "\\server\share\" (the whole path when it is no more).
int RootLength(const CString& strPath)
{
    if (strPath[0] != L'\\' || strPath[1] != L'\\') return 3;
    int nSeparators = 0;
    for (int i = 2; i < strPath.GetLength(); ++i) {
        if (IsSeparator(strPath[i]) && ++nSeparators == 2) return i + 1;
    }
    return strPath.GetLength();
}

// A path after its root, as folder names between separators; a separator at its end stays one.
class PathFolders {
public:
    explicit PathFolders(const CString& strRest)
    {
        m_strRest = strRest;
        if (!m_strRest.IsEmpty() && IsSeparator(m_strRest[m_strRest.GetLength() - 1])) {
            m_strTrailing = m_strRest.Right(1);
            m_strRest.Truncate(m_strRest.GetLength() - 1);
        }
        for (int i = 0; i < m_strRest.GetLength(); ++i) {
            if (IsSeparator(m_strRest[i])) m_separators.push_back(i);
        }
    }
    int Count() const { return static_cast<int>(m_separators.size()) + 1; }
    // The first nHead folders with the separator after them.
    CString Head(int nHead) const { return nHead == 0 ? CString() : m_strRest.Left(m_separators[nHead - 1] + 1); }
    // The last nTail folders (fewer than all) with the separator before them, and the one at the end.
    CString Tail(int nTail) const { return m_strRest.Mid(m_separators[Count() - 1 - nTail]) + m_strTrailing; }
    // The last folder alone, without a separator before it, and the one at the end.
    CString Last() const
    {
        return m_strRest.Mid(m_separators.empty() ? 0 : m_separators.back() + 1) + m_strTrailing;
    }

private:
    CString m_strRest;
    CString m_strTrailing;
    std::vector<int> m_separators;
};

// The last folder's longest end that fits after "before…", never from inside a surrogate pair.
CString KeepEndOf(const CString& strBefore, const CString& strLast, int nMaxWidth, const DuiLineWidth& width)
{
    const CString strStart = strBefore + kEllipsis;
    const auto fits = [&](int nKeep) { return width(strStart + strLast.Right(nKeep)) <= nMaxWidth; };
    int nKeep = DuiLongestFitting(0, strLast.GetLength(), fits);
    const int nCut = strLast.GetLength() - nKeep;
    if (nCut > 0 && nCut < strLast.GetLength() && IS_LOW_SURROGATE(strLast[nCut])) --nKeep;
    return strStart + strLast.Right(nKeep);
}

}  // namespace

CString DuiElidePathInLine(const CString& strLine, int nMaxWidth, const DuiLineWidth& width)
{
    if (width(strLine) <= nMaxWidth) return strLine;
    const int nStart = FindPathStart(strLine);
    if (nStart < 0) return strLine;
    const CString strPath = strLine.Mid(nStart);
    const int nRoot = RootLength(strPath);
    const PathFolders folders(strPath.Mid(nRoot));
    if (nRoot >= strPath.GetLength()) return strLine;
    const CString strBefore = strLine.Left(nStart) + strPath.Left(nRoot);
    if (width(strBefore + kEllipsis) > nMaxWidth) return strLine;
    const auto shortened = [&](int nHead, int nTail) {
        return strBefore + folders.Head(nHead) + kEllipsis + folders.Tail(nTail);
    };
    if (folders.Count() < 2 || width(shortened(0, 1)) > nMaxWidth)
        return KeepEndOf(strBefore, folders.Last(), nMaxWidth, width);
    // Folders come back from the end, then from the start, in turn, while the line still fits.
    int nHead = 0, nTail = 1;
    for (bool bGrew = true; bGrew && nHead + nTail + 1 < folders.Count();) {
        bGrew = false;
        if (width(shortened(nHead, nTail + 1)) <= nMaxWidth) {
            ++nTail;
            bGrew = true;
        }
        if (nHead + nTail + 1 < folders.Count() && width(shortened(nHead + 1, nTail)) <= nMaxWidth) {
            ++nHead;
            bGrew = true;
        }
    }
    return shortened(nHead, nTail);
}

CString DuiElidePathsInText(const CString& strText, int nMaxWidth, const DuiLineWidth& width)
{
    CString strResult;
    int nAt = 0;
    while (true) {
        const int nEnd = strText.Find(L'\n', nAt);
        CString strLine = nEnd < 0 ? strText.Mid(nAt) : strText.Mid(nAt, nEnd - nAt);
        const bool bReturn = !strLine.IsEmpty() && strLine[strLine.GetLength() - 1] == L'\r';
        if (bReturn) strLine.Truncate(strLine.GetLength() - 1);
        strResult += DuiElidePathInLine(strLine, nMaxWidth, width) + (bReturn ? L"\r" : L"");
        if (nEnd < 0) return strResult;
        strResult += L'\n';
        nAt = nEnd + 1;
    }
}
