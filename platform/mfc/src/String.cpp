/*
 * Implements one string class template for wide and narrow text over a std::basic_string member,
 * m_str. Character-specific work goes through Ops<TChar>, which picks WideOps or NarrowOps at
 * compile time, while text of the other character type comes in through Convert and the ANSI code
 * page. Searches answer int positions with -1 for not found, and the slicing methods funnel into
 * Mid, which does the range checks. Writing straight into the storage takes a pair of calls:
 * GetBuffer hands it out and ReleaseBuffer then settles the length.
 */
#include "mfc/String.h"

#include <oleauto.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <vector>

namespace {

// Character-type specific primitives. The formatting calls are msvcrt's own
// (_vsnwprintf/_vsnprintf), not MinGW's C99 replacements: in a wide format
// %s must mean a wide string, as in every Windows program.
struct WideOps {
    static size_t Length(const wchar_t* s) { return wcslen(s); }
    static int Compare(const wchar_t* a, const wchar_t* b) { return wcscmp(a, b); }
    static int CompareNoCase(const wchar_t* a, const wchar_t* b) { return _wcsicmp(a, b); }
    static size_t Span(const wchar_t* s, const wchar_t* set) { return wcsspn(s, set); }
    static size_t SpanNot(const wchar_t* s, const wchar_t* set) { return wcscspn(s, set); }
    static bool IsSpace(wchar_t c) { return iswspace(c) != 0; }
    static int CountFormat(const wchar_t* f, va_list a) { return _vscwprintf(f, a); }
    static int PrintFormat(wchar_t* b, size_t n, const wchar_t* f, va_list a) { return _vsnwprintf(b, n, f, a); }
    // The length is passed along, so an embedded null does not end the mapping early.
    static void Lower(std::wstring& s) { if (!s.empty()) CharLowerBuffW(&s[0], static_cast<DWORD>(s.size())); }
    static void Upper(std::wstring& s) { if (!s.empty()) CharUpperBuffW(&s[0], static_cast<DWORD>(s.size())); }
};

// Case mapping touches ASCII letters only and steps over double-byte
// characters, whose trail bytes may look like ASCII letters (code page 936).
template <int (*Map)(int)>
void MapAsciiLetters(std::string& s)
{
    for (size_t i = 0; i < s.size(); ++i) {
        // The C character functions are undefined for negative values, which a plain char holds
        // from 0x80 up.
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The extra increment plus the loop's own steps over the pair: in 0x81 0x41 the second
        // byte equals 'A' and must stay as it is. Single bytes from 0x80 up are left alone too.
        if (IsDBCSLeadByte(c)) {
            ++i;
        } else if (c < 0x80) {
            s[i] = static_cast<char>(Map(c));
        }
    }
}

// Offers the same function names as WideOps, because the class template calls them through Ops
// without knowing which one it gets. A function added to one is needed in the other.
struct NarrowOps {
    static size_t Length(const char* s) { return strlen(s); }
    static int Compare(const char* a, const char* b) { return strcmp(a, b); }
    static int CompareNoCase(const char* a, const char* b) { return _stricmp(a, b); }
    static size_t Span(const char* s, const char* set) { return strspn(s, set); }
    static size_t SpanNot(const char* s, const char* set) { return strcspn(s, set); }
    static bool IsSpace(char c) { return isspace(static_cast<unsigned char>(c)) != 0; }
    static int CountFormat(const char* f, va_list a) { return _vscprintf(f, a); }
    static int PrintFormat(char* b, size_t n, const char* f, va_list a) { return _vsnprintf(b, n, f, a); }
    static void Lower(std::string& s) { MapAsciiLetters<tolower>(s); }
    static void Upper(std::string& s) { MapAsciiLetters<toupper>(s); }
};

template <typename TChar>
using Ops = std::conditional_t<std::is_same_v<TChar, wchar_t>, WideOps, NarrowOps>;

// Lets callers treat null as an empty string. The empty text has static storage, so the pointer
// stays valid after the call.
template <typename TChar>
const TChar* Safe(const TChar* psz)
{
    static const TChar empty[1] = {0};
    return psz ? psz : empty;
}

// ANSI code page conversions; a length of -1 means up to the terminator.
std::wstring Widen(const char* pch, int nLength)
{
    // A count of 0 makes the API fail, so it is answered here.
    if (!pch || nLength == 0) return std::wstring();
    // Measured here because the API, given -1, would convert the terminator as well and leave an
    // extra null inside the result.
    if (nLength < 0) nLength = static_cast<int>(strlen(pch));
    // The first call only measures and the second fills a string of exactly that size. A failed
    // measurement gives an empty string.
    const int n = MultiByteToWideChar(CP_ACP, 0, pch, nLength, nullptr, 0);
    std::wstring out(n > 0 ? n : 0, L'\0');
    if (n > 0) MultiByteToWideChar(CP_ACP, 0, pch, nLength, &out[0], n);
    return out;
}

std::string Narrow(const wchar_t* pch, int nLength)
{
    if (!pch || nLength == 0) return std::string();
    if (nLength < 0) nLength = static_cast<int>(wcslen(pch));
    // Same two passes as Widen. The size can exceed nLength, since one wide character may take two
    // bytes in a double-byte code page; characters the code page lacks are replaced.
    const int n = WideCharToMultiByte(CP_ACP, 0, pch, nLength, nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? n : 0, '\0');
    if (n > 0) WideCharToMultiByte(CP_ACP, 0, pch, nLength, &out[0], n, nullptr, nullptr);
    return out;
}

// The parameter is the opposite character type of the result, so the direction follows from TChar
// alone.
template <typename TChar>
std::basic_string<TChar> Convert(const std::conditional_t<std::is_same_v<TChar, wchar_t>, char, wchar_t>* p, int n)
{
    if constexpr (std::is_same_v<TChar, wchar_t>) {
        return Widen(p, n);
    } else {
        return Narrow(p, n);
    }
}

// The string-table entry `nID` of a module, or false when it is missing or empty.
bool FindStringResource(HINSTANCE hInstance, UINT nID, std::wstring& out)
{
    // Strings are stored in blocks of 16 numbered from 1. For nID 1000 the block is 62 + 1 = 63
    // and the entry within it is 1000 & 15 = 8.
    HRSRC hRes = FindResourceW(hInstance, MAKEINTRESOURCEW((nID >> 4) + 1), MAKEINTRESOURCEW(6) /* RT_STRING */);
    if (!hRes) return false;
    HGLOBAL hData = LoadResource(hInstance, hRes);
    // The pointer leads into the loaded module itself, so there is nothing to free.
    const WCHAR* p = hData ? static_cast<const WCHAR*>(LockResource(hData)) : nullptr;
    // Each entry is a length word followed by that many characters, with no terminator. An unused
    // entry is a lone 0, so it is stepped over by one word.
    if (!p) return false;
    // A block holds 16 counted strings; skip to ours.
    for (UINT i = 0; i < (nID & 15); ++i) p += 1 + *p;
    if (*p == 0) return false;
    out.assign(p + 1, *p);
    return true;
}

}  // namespace

template <typename TChar>
CStringT<TChar>::CStringT(PCYSTR psz) : m_str(Convert<TChar>(psz, -1))
{
}

// A negative length becomes 0 here; passed on, Convert would read it as "up to the terminator".
template <typename TChar>
CStringT<TChar>::CStringT(PCYSTR pch, int nLength) : m_str(Convert<TChar>(pch, nLength > 0 ? nLength : 0))
{
}

// The length goes along with the pointer, so embedded nulls survive the conversion.
template <typename TChar>
CStringT<TChar>::CStringT(const CStringT<YCHAR>& other) : m_str(Convert<TChar>(other.GetString(), other.GetLength()))
{
}

template <typename TChar>
CStringT<TChar>::CStringT(YCHAR ch, int nRepeat)
{
    // Converted once and then repeated as a whole, because one wide character can become two
    // bytes: three repeats of such a character give six bytes. A count of 0 or less leaves the
    // string empty.
    const CStringT one(&ch, 1);
    for (int i = 0; i < nRepeat; ++i) m_str += one.m_str;
}

template <typename TChar>
void CStringT<TChar>::SetString(PCXSTR psz)
{
    m_str.assign(Safe(psz));
}

template <typename TChar>
void CStringT<TChar>::SetString(PCXSTR pch, int nLength)
{
    if (!pch || nLength <= 0) m_str.clear();
    else m_str.assign(pch, nLength);
}

// Only ever shortens; a negative or larger length is ignored.
template <typename TChar>
void CStringT<TChar>::Truncate(int nNewLength)
{
    if (nNewLength >= 0 && nNewLength < GetLength()) m_str.resize(nNewLength);
}

template <typename TChar>
CStringT<TChar>& CStringT<TChar>::Append(PCXSTR psz)
{
    m_str.append(Safe(psz));
    return *this;
}

template <typename TChar>
CStringT<TChar>& CStringT<TChar>::Append(PCXSTR pch, int nLength)
{
    if (pch && nLength > 0) m_str.append(pch, nLength);
    return *this;
}

// The order is that of the runtime's comparison, which stops at the first null, so text after an
// embedded null does not count. Only the sign of the result has a meaning.
template <typename TChar>
int CStringT<TChar>::Compare(PCXSTR psz) const
{
    return Ops<TChar>::Compare(GetString(), Safe(psz));
}

template <typename TChar>
int CStringT<TChar>::CompareNoCase(PCXSTR psz) const
{
    return Ops<TChar>::CompareNoCase(GetString(), Safe(psz));
}

template <typename TChar>
int CStringT<TChar>::Find(XCHAR ch, int iStart) const
{
    if (iStart < 0 || iStart >= GetLength()) return -1;
    const size_t i = m_str.find(ch, iStart);
    return i == m_str.npos ? -1 : static_cast<int>(i);
}

// Unlike the character search, a start equal to the length is accepted. A null or empty pszSub
// matches at once, so the answer is then iStart itself.
template <typename TChar>
int CStringT<TChar>::Find(PCXSTR pszSub, int iStart) const
{
    if (iStart < 0 || iStart > GetLength()) return -1;
    const size_t i = m_str.find(Safe(pszSub), iStart);
    return i == m_str.npos ? -1 : static_cast<int>(i);
}

template <typename TChar>
int CStringT<TChar>::ReverseFind(XCHAR ch) const
{
    const size_t i = m_str.rfind(ch);
    return i == m_str.npos ? -1 : static_cast<int>(i);
}

template <typename TChar>
int CStringT<TChar>::FindOneOf(PCXSTR pszCharSet) const
{
    // The span covers the whole text when no character of the set occurs, which the next line
    // turns into -1.
    const size_t i = Ops<TChar>::SpanNot(GetString(), Safe(pszCharSet));
    return i < m_str.size() ? static_cast<int>(i) : -1;
}

template <typename TChar>
int CStringT<TChar>::Replace(XCHAR chOld, XCHAR chNew)
{
    int count = 0;
    for (XCHAR& c : m_str) {
        if (c == chOld) {
            c = chNew;
            ++count;
        }
    }
    return count;
}

// Built in one pass into a new buffer, so long texts with many matches stay linear.
template <typename TChar>
int CStringT<TChar>::Replace(PCXSTR pszOld, PCXSTR pszNew)
{
    const size_t oldLen = pszOld ? Ops<TChar>::Length(pszOld) : 0;
    // An empty search text would match at every position and never advance.
    if (oldLen == 0) return 0;
    const PCXSTR newText = Safe(pszNew);
    std::basic_string<XCHAR> out;
    int count = 0;
    size_t from = 0;
    // For "aXbX" with X replaced by "--": the hit at 1 adds "a--" and continues at 2, the hit at 3
    // adds "b--" and continues at 4, where the search ends. The inserted text is never searched,
    // so replacing "a" with "aa" ends too.
    for (size_t hit; (hit = m_str.find(pszOld, from, oldLen)) != m_str.npos; from = hit + oldLen) {
        // Reserved at the first match only, so a text without matches costs no allocation.
        if (count++ == 0) out.reserve(m_str.size());
        out.append(m_str, from, hit - from).append(newText);
    }
    // m_str stays untouched until this point, so pszOld and pszNew may point into it.
    if (count > 0) {
        out.append(m_str, from, m_str.npos);
        m_str.swap(out);
    }
    return count;
}

template <typename TChar>
int CStringT<TChar>::Remove(XCHAR chRemove)
{
    // std::remove only moves the kept characters forward; the leftover tail gives the count and
    // has to be erased afterwards.
    const auto end = std::remove(m_str.begin(), m_str.end(), chRemove);
    const int count = static_cast<int>(m_str.end() - end);
    m_str.erase(end, m_str.end());
    return count;
}

template <typename TChar>
int CStringT<TChar>::Insert(int iIndex, XCHAR ch)
{
    // Goes through the text version as a terminated string, so inserting a null character adds
    // nothing.
    const XCHAR text[2] = {ch, 0};
    return Insert(iIndex, text);
}

template <typename TChar>
int CStringT<TChar>::Insert(int iIndex, PCXSTR psz)
{
    // An index outside the text is moved to the nearer end: negative inserts in front, too large
    // appends.
    iIndex = std::clamp(iIndex, 0, GetLength());
    m_str.insert(iIndex, Safe(psz));
    return GetLength();
}

template <typename TChar>
int CStringT<TChar>::Delete(int iIndex, int nCount)
{
    if (iIndex < 0) iIndex = 0;
    // The count is capped at what is left, so Delete(3, 10) on "Hello" removes 2 characters and
    // leaves "Hel".
    if (nCount > 0 && iIndex < GetLength()) m_str.erase(iIndex, std::min(nCount, GetLength() - iIndex));
    return GetLength();
}

template <typename TChar>
CStringT<TChar> CStringT<TChar>::Mid(int iFirst, int nCount) const
{
    if (iFirst < 0) iFirst = 0;
    if (nCount < 0) nCount = 0;
    if (iFirst >= GetLength()) return CStringT();
    // Compared with the remaining length instead of adding iFirst and nCount, which could overflow
    // for a very large count. Mid(4, 10) of "abcdef" gives min(10, 2) = 2 characters, "ef".
    nCount = std::min(nCount, GetLength() - iFirst);
    return CStringT(GetString() + iFirst, nCount);
}

template <typename TChar>
CStringT<TChar> CStringT<TChar>::Left(int nCount) const
{
    return Mid(0, nCount);
}

template <typename TChar>
CStringT<TChar> CStringT<TChar>::Right(int nCount) const
{
    // Clamped before the subtraction, so that the start cannot become negative when more is asked
    // for than there is.
    nCount = std::clamp(nCount, 0, GetLength());
    return Mid(GetLength() - nCount, nCount);
}

template <typename TChar>
CStringT<TChar> CStringT<TChar>::SpanIncluding(PCXSTR pszCharSet) const
{
    return Left(static_cast<int>(Ops<TChar>::Span(GetString(), Safe(pszCharSet))));
}

// A null or empty set excludes nothing and answers the whole text, whereas SpanIncluding then
// answers an empty one.
template <typename TChar>
CStringT<TChar> CStringT<TChar>::SpanExcluding(PCXSTR pszCharSet) const
{
    return Left(static_cast<int>(Ops<TChar>::SpanNot(GetString(), Safe(pszCharSet))));
}

// MFC's rules, including its quirk: with no delimiters the rest is answered and
// iStart is left where it was.
template <typename TChar>
CStringT<TChar> CStringT<TChar>::Tokenize(PCXSTR pszTokens, int& iStart) const
{
    if (iStart >= 0 && iStart < GetLength()) {
        if (!pszTokens || *pszTokens == 0) return Mid(iStart);
        const PCXSTR place = GetString() + iStart;
        // Leading delimiters are skipped, so empty tokens are never returned. For ",,ab,cd" split
        // at commas from 0: skip is 2, the token is "ab" and iStart becomes 2 + 2 + 1 = 5; the
        // next call returns "cd" and sets 8, past the end.
        const int skip = static_cast<int>(Ops<TChar>::Span(place, pszTokens));
        if (iStart + skip < GetLength()) {
            const int from = iStart + skip;
            const int count = static_cast<int>(Ops<TChar>::SpanNot(place + skip, pszTokens));
            iStart = from + count + 1;
            return Mid(from, count);
        }
    }
    // Reached when only delimiters or nothing at all remained. Callers loop until iStart is -1,
    // since the last real token still leaves a non-negative value.
    iStart = -1;
    return CStringT();
}

template <typename TChar>
CStringT<TChar>& CStringT<TChar>::MakeLower()
{
    Ops<TChar>::Lower(m_str);
    return *this;
}

template <typename TChar>
CStringT<TChar>& CStringT<TChar>::MakeUpper()
{
    Ops<TChar>::Upper(m_str);
    return *this;
}

template <typename TChar>
CStringT<TChar>& CStringT<TChar>::MakeReverse()
{
    std::reverse(m_str.begin(), m_str.end());
    return *this;
}

template <typename TChar>
CStringT<TChar>& CStringT<TChar>::TrimLeft()
{
    const auto first = std::find_if_not(m_str.begin(), m_str.end(), Ops<TChar>::IsSpace);
    m_str.erase(m_str.begin(), first);
    return *this;
}

template <typename TChar>
CStringT<TChar>& CStringT<TChar>::TrimLeft(XCHAR chTarget)
{
    // If every character matches, the search gives npos and the erase removes the whole text.
    m_str.erase(0, m_str.find_first_not_of(chTarget));
    return *this;
}

template <typename TChar>
CStringT<TChar>& CStringT<TChar>::TrimLeft(PCXSTR pszTargets)
{
    if (pszTargets && *pszTargets) m_str.erase(0, m_str.find_first_not_of(pszTargets));
    return *this;
}

template <typename TChar>
CStringT<TChar>& CStringT<TChar>::TrimRight()
{
    const auto last = std::find_if_not(m_str.rbegin(), m_str.rend(), Ops<TChar>::IsSpace);
    // base() of the reverse iterator points just behind the last character to keep; for text of
    // spaces only it is the beginning.
    m_str.erase(last.base(), m_str.end());
    return *this;
}

template <typename TChar>
CStringT<TChar>& CStringT<TChar>::TrimRight(XCHAR chTarget)
{
    // keep is the index of the last character that stays: for "ab  " it is 1, and erasing starts
    // at 2.
    const size_t keep = m_str.find_last_not_of(chTarget);
    m_str.erase(keep == m_str.npos ? 0 : keep + 1);
    return *this;
}

template <typename TChar>
CStringT<TChar>& CStringT<TChar>::TrimRight(PCXSTR pszTargets)
{
    if (pszTargets && *pszTargets) {
        const size_t keep = m_str.find_last_not_of(pszTargets);
        m_str.erase(keep == m_str.npos ? 0 : keep + 1);
    }
    return *this;
}

// The old text is dropped first, so a null or rejected format ends with an empty string.
template <typename TChar>
void CStringT<TChar>::FormatV(PCXSTR pszFormat, va_list args)
{
    Empty();
    AppendFormatV(pszFormat, args);
}

// Tries a stack buffer first; a longer text is measured and printed again in full.
// A format the runtime rejects (count -1) leaves the string unchanged.
template <typename TChar>
void CStringT<TChar>::AppendFormatV(PCXSTR pszFormat, va_list args)
{
    if (!pszFormat) return;
    XCHAR small[256];
    va_list attempt;
    // A va_list can be walked only once, so each of the up to three passes gets its own copy.
    va_copy(attempt, args);
    const int n = Ops<TChar>::PrintFormat(small, 256, pszFormat, attempt);
    va_end(attempt);
    // The runtime answers -1 when the text does not fit and 256 when it fits without room for a
    // terminator. Both go on to the measured path, where a rejected format is told apart from a
    // long one.
    if (n >= 0 && n < 256) {
        m_str.append(small, n);
        return;
    }
    va_copy(attempt, args);
    const int needed = Ops<TChar>::CountFormat(pszFormat, attempt);
    va_end(attempt);
    if (needed < 0) return;
    const size_t oldLength = m_str.size();
    // One character more than needed, since the print call also writes a terminator; the last
    // resize takes it off again.
    m_str.resize(oldLength + needed + 1);
    va_copy(attempt, args);
    Ops<TChar>::PrintFormat(&m_str[oldLength], needed + 1, pszFormat, attempt);
    va_end(attempt);
    m_str.resize(oldLength + needed);
}

template <typename TChar>
void CStringT<TChar>::AppendFormatArgs(PCXSTR pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    AppendFormatV(pszFormat, args);
    va_end(args);
}

template <typename TChar>
typename CStringT<TChar>::PXSTR CStringT<TChar>::GetBuffer()
{
    return &m_str[0];
}

// The buffer has room for nMinBufferLength characters plus a terminator; the
// visible length until ReleaseBuffer is the larger of the old one and that.
template <typename TChar>
typename CStringT<TChar>::PXSTR CStringT<TChar>::GetBuffer(int nMinBufferLength)
{
    // The added characters are nulls, so ReleaseBuffer can find an end even if the caller writes
    // less than announced. "abc" with a minimum of 10 has length 10 until then.
    if (nMinBufferLength > GetLength()) m_str.resize(nMinBufferLength);
    return &m_str[0];
}

template <typename TChar>
typename CStringT<TChar>::PXSTR CStringT<TChar>::GetBufferSetLength(int nLength)
{
    m_str.resize(nLength > 0 ? nLength : 0);
    return &m_str[0];
}

template <typename TChar>
void CStringT<TChar>::ReleaseBuffer(int nNewLength)
{
    // A negative length means up to the first null. The string keeps a terminator behind its last
    // character, so the search ends there even for a completely filled buffer.
    if (nNewLength < 0) nNewLength = static_cast<int>(Ops<TChar>::Length(m_str.c_str()));
    // Never grows the text: characters beyond the buffer handed out were not written by the
    // caller.
    m_str.resize(std::min<size_t>(nNewLength, m_str.size()));
}

template <typename TChar>
void CStringT<TChar>::Preallocate(int nLength)
{
    if (nLength > 0) m_str.reserve(nLength);
}

template <typename TChar>
BOOL CStringT<TChar>::LoadString(UINT nID)
{
    // Looks in the executable itself; a module set with AfxSetResourceHandle is not consulted
    // here.
    return LoadString(GetModuleHandleW(nullptr), nID);
}

template <typename TChar>
BOOL CStringT<TChar>::LoadString(HINSTANCE hInstance, UINT nID)
{
    std::wstring text;
    // A missing or empty entry leaves the current text as it was.
    if (!FindStringResource(hInstance, nID, text)) return FALSE;
    if constexpr (std::is_same_v<TChar, wchar_t>) {
        m_str.swap(text);
    } else {
        m_str = Narrow(text.c_str(), static_cast<int>(text.size()));
    }
    return TRUE;
}

// The caller owns the result and frees it with SysFreeString. The length is given explicitly, so
// embedded nulls are kept.
template <typename TChar>
BSTR CStringT<TChar>::AllocSysString() const
{
    if constexpr (std::is_same_v<TChar, wchar_t>) {
        return SysAllocStringLen(GetString(), static_cast<UINT>(m_str.size()));
    } else {
        const std::wstring wide = Widen(GetString(), GetLength());
        return SysAllocStringLen(wide.c_str(), static_cast<UINT>(wide.size()));
    }
}

// The member bodies are visible only in this source file, so these two character types are the
// ones other code can link against.
template class CStringT<wchar_t>;
template class CStringT<char>;
