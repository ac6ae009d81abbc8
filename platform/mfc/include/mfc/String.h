// CStringW / CStringA: value-semantics strings with the MFC CString interface.
// Narrow text is converted with the ANSI code page (CP_ACP); formatting follows
// the Microsoft printf rules (in wide formats %s is wide, %S narrow).
#pragma once

#include <windows.h>
#include <wtypes.h>

#include <cstdarg>
#include <string>
#include <type_traits>
#include <utility>

// Keeps text in a std::basic_string and puts the CString interface on top, once for wchar_t and
// once for char. Text of the same width goes straight into m_str, while text of the other width
// first becomes a temporary string through the converting constructors and is then moved or
// appended. Format and AppendFormat pass each argument through FormatArg before a C varargs call.
// Pointers handed out by GetString or the conversion operator lead into m_str, so they last only
// until the string is next changed or destroyed.
template <typename TChar>
class CStringT;

namespace mfc_detail {

// Testing for a base class also accepts types derived from either string, so they too are turned
// into pointers by FormatArg.
template <typename T>
struct IsCStringT
    : std::bool_constant<std::is_base_of_v<CStringT<wchar_t>, T> || std::is_base_of_v<CStringT<char>, T>> {};

// MFC programs pass CString objects straight to Format; the C varargs call
// needs the character pointer instead, and any other class would be garbage.
template <typename T>
decltype(auto) FormatArg(const T& value)
{
    // The pointer leads into the caller's own string, which outlives the Format call because the
    // arguments are held by reference throughout.
    if constexpr (std::is_class_v<T> && IsCStringT<T>::value) {
        return value.GetString();
    } else {
        // Stops the build for classes such as std::string, whose object would otherwise be handed
        // to the varargs call. Simple structs still pass this check, so it does not prove that an
        // argument fits its format specifier.
        static_assert(std::is_trivially_copyable_v<T>, "only plain values can be formatted");
        // The deduced return type is const T&, so a string literal stays an array here and decays
        // to a pointer only in the varargs call.
        return (value);
    }
}

}  // namespace mfc_detail

template <typename TChar>
class CStringT {
public:
    // YCHAR below is chosen as "the other width", which only makes sense while there are exactly
    // two.
    static_assert(std::is_same_v<TChar, wchar_t> || std::is_same_v<TChar, char>, "wchar_t or char");

    using XCHAR = TChar;
    using YCHAR = std::conditional_t<std::is_same_v<TChar, wchar_t>, char, wchar_t>;
    using PXSTR = XCHAR*;
    using PCXSTR = const XCHAR*;
    using PYSTR = YCHAR*;
    using PCYSTR = const YCHAR*;

    CStringT() = default;
    CStringT(const CStringT&) = default;
    CStringT(CStringT&&) noexcept = default;
    CStringT(PCXSTR psz) { SetString(psz); }
    CStringT(PCXSTR pch, int nLength) { SetString(pch, nLength); }
    CStringT(PCYSTR psz);                         // converted with CP_ACP
    CStringT(PCYSTR pch, int nLength);            // converted with CP_ACP
    CStringT(const CStringT<YCHAR>& other);       // converted with CP_ACP
    // The check keeps a negative count from turning into a huge unsigned size: ('-', 3) gives
    // "---", while ('-', -1) gives "".
    CStringT(XCHAR ch, int nRepeat = 1) : m_str(nRepeat > 0 ? nRepeat : 0, ch) {}
    CStringT(YCHAR ch, int nRepeat = 1);

    CStringT& operator=(const CStringT&) = default;
    CStringT& operator=(CStringT&&) noexcept = default;
    CStringT& operator=(PCXSTR psz) { SetString(psz); return *this; }
    // The converted temporary is complete before the move assignment replaces the old text.
    CStringT& operator=(PCYSTR psz) { return *this = CStringT(psz); }
    CStringT& operator=(const CStringT<YCHAR>& other) { return *this = CStringT(other); }
    // Replaces the whole text with one character. Even a null character is stored, which leaves a
    // length of 1 and not an empty string.
    CStringT& operator=(XCHAR ch) { m_str.assign(1, ch); return *this; }
    CStringT& operator=(YCHAR ch) { return *this = CStringT(ch); }

    // Length and access
    int GetLength() const { return static_cast<int>(m_str.size()); }
    bool IsEmpty() const { return m_str.empty(); }
    void Empty() { m_str.clear(); }
    // Out-of-range reads answer 0 and out-of-range writes are ignored, where MFC would throw.
    XCHAR GetAt(int iChar) const { return IsIndex(iChar) ? m_str[iChar] : XCHAR(0); }
    void SetAt(int iChar, XCHAR ch) { if (IsIndex(iChar)) m_str[iChar] = ch; }
    // Answers a copy of the character, so an element can't be assigned through the brackets; use
    // SetAt.
    XCHAR operator[](int iChar) const { return GetAt(iChar); }
    PCXSTR GetString() const { return m_str.c_str(); }
    operator PCXSTR() const { return m_str.c_str(); }
    void SetString(PCXSTR psz);
    void SetString(PCXSTR pch, int nLength);
    void Truncate(int nNewLength);

    // Concatenation
    CStringT& Append(PCXSTR psz);
    CStringT& Append(PCXSTR pch, int nLength);
    // Appends by stored length, so characters after an embedded null are kept, which a bare
    // pointer could not convey.
    CStringT& Append(const CStringT& str) { m_str.append(str.m_str); return *this; }
    CStringT& AppendChar(XCHAR ch) { m_str.push_back(ch); return *this; }
    CStringT& operator+=(const CStringT& str) { return Append(str); }
    CStringT& operator+=(PCXSTR psz) { return Append(psz); }
    CStringT& operator+=(PCYSTR psz) { return Append(CStringT(psz)); }
    CStringT& operator+=(XCHAR ch) { return AppendChar(ch); }
    CStringT& operator+=(YCHAR ch) { return Append(CStringT(ch)); }

    friend CStringT operator+(const CStringT& a, const CStringT& b) { CStringT r(a); r += b; return r; }
    friend CStringT operator+(const CStringT& a, PCXSTR b) { CStringT r(a); r += b; return r; }
    friend CStringT operator+(PCXSTR a, const CStringT& b) { CStringT r(a); r += b; return r; }
    friend CStringT operator+(const CStringT& a, XCHAR b) { CStringT r(a); r += b; return r; }
    friend CStringT operator+(XCHAR a, const CStringT& b) { CStringT r(a); r += b; return r; }
    // In a chain such as a + b + c the left operand is already a temporary, so these overloads
    // append to its buffer instead of copying it for every +. The result is moved out by value
    // because a reference to the temporary could dangle.
    friend CStringT operator+(CStringT&& a, const CStringT& b) { a += b; return std::move(a); }
    friend CStringT operator+(CStringT&& a, PCXSTR b) { a += b; return std::move(a); }
    friend CStringT operator+(CStringT&& a, XCHAR b) { a += b; return std::move(a); }

    // Comparison (ordinal, like wcscmp/strcmp; a null pointer compares as "")
    int Compare(PCXSTR psz) const;
    int CompareNoCase(PCXSTR psz) const;

    // Compares stored lengths and characters, so text after an embedded null counts. The ordering
    // operators below pass b to Compare as a bare pointer, which carries no length.
    friend bool operator==(const CStringT& a, const CStringT& b) { return a.m_str == b.m_str; }
    friend bool operator==(const CStringT& a, PCXSTR b) { return a.Compare(b) == 0; }
    friend bool operator==(PCXSTR a, const CStringT& b) { return b.Compare(a) == 0; }
    friend bool operator!=(const CStringT& a, const CStringT& b) { return !(a == b); }
    friend bool operator!=(const CStringT& a, PCXSTR b) { return !(a == b); }
    friend bool operator!=(PCXSTR a, const CStringT& b) { return !(a == b); }
    friend bool operator<(const CStringT& a, const CStringT& b) { return a.Compare(b) < 0; }
    friend bool operator<(const CStringT& a, PCXSTR b) { return a.Compare(b) < 0; }
    // Compare belongs to the string operand, so with the pointer on the left the question is
    // turned round: a < b becomes b.Compare(a) > 0.
    friend bool operator<(PCXSTR a, const CStringT& b) { return b.Compare(a) > 0; }
    friend bool operator>(const CStringT& a, const CStringT& b) { return a.Compare(b) > 0; }
    friend bool operator>(const CStringT& a, PCXSTR b) { return a.Compare(b) > 0; }
    friend bool operator>(PCXSTR a, const CStringT& b) { return b.Compare(a) < 0; }
    friend bool operator<=(const CStringT& a, const CStringT& b) { return a.Compare(b) <= 0; }
    friend bool operator<=(const CStringT& a, PCXSTR b) { return a.Compare(b) <= 0; }
    friend bool operator<=(PCXSTR a, const CStringT& b) { return b.Compare(a) >= 0; }
    friend bool operator>=(const CStringT& a, const CStringT& b) { return a.Compare(b) >= 0; }
    friend bool operator>=(const CStringT& a, PCXSTR b) { return a.Compare(b) >= 0; }
    friend bool operator>=(PCXSTR a, const CStringT& b) { return b.Compare(a) <= 0; }

    // Searching: indices, or -1 when absent
    int Find(XCHAR ch, int iStart = 0) const;
    int Find(PCXSTR pszSub, int iStart = 0) const;
    int ReverseFind(XCHAR ch) const;
    int FindOneOf(PCXSTR pszCharSet) const;

    // Editing in place; each answers the count or the new length as in MFC
    int Replace(XCHAR chOld, XCHAR chNew);
    int Replace(PCXSTR pszOld, PCXSTR pszNew);
    int Remove(XCHAR chRemove);
    int Insert(int iIndex, XCHAR ch);
    int Insert(int iIndex, PCXSTR psz);
    int Delete(int iIndex, int nCount = 1);

    // Extraction
    CStringT Mid(int iFirst) const { return Mid(iFirst, GetLength()); }
    // nCount must be allowed to run past the end, because the one-argument form passes the full
    // length: Mid(2) on five characters asks for 5 from index 2, where only 3 remain.
    CStringT Mid(int iFirst, int nCount) const;
    CStringT Left(int nCount) const;
    CStringT Right(int nCount) const;
    CStringT SpanIncluding(PCXSTR pszCharSet) const;
    CStringT SpanExcluding(PCXSTR pszCharSet) const;
    // Skips leading delimiters; at the end answers "" and sets iStart to -1.
    CStringT Tokenize(PCXSTR pszTokens, int& iStart) const;

    // Case, order and trimming
    CStringT& MakeLower();
    CStringT& MakeUpper();
    CStringT& MakeReverse();
    CStringT& Trim() { return TrimRight().TrimLeft(); }
    CStringT& Trim(XCHAR chTarget) { return TrimRight(chTarget).TrimLeft(chTarget); }
    CStringT& Trim(PCXSTR pszTargets) { return TrimRight(pszTargets).TrimLeft(pszTargets); }
    CStringT& TrimLeft();
    CStringT& TrimLeft(XCHAR chTarget);
    CStringT& TrimLeft(PCXSTR pszTargets);
    CStringT& TrimRight();
    CStringT& TrimRight(XCHAR chTarget);
    CStringT& TrimRight(PCXSTR pszTargets);

    // Formatting (Microsoft printf rules; the result is never truncated)
    template <typename... Args>
    void Format(PCXSTR pszFormat, const Args&... args)
    {
        // The old text goes before the arguments are read, so neither pszFormat nor an argument
        // may refer to this string.
        Empty();
        AppendFormatArgs(pszFormat, mfc_detail::FormatArg(args)...);
    }
    template <typename... Args>
    void AppendFormat(PCXSTR pszFormat, const Args&... args)
    {
        AppendFormatArgs(pszFormat, mfc_detail::FormatArg(args)...);
    }
    // A va_list can't pass through FormatArg, so its builder must already have supplied character
    // pointers and not string objects.
    void FormatV(PCXSTR pszFormat, va_list args);
    void AppendFormatV(PCXSTR pszFormat, va_list args);

    // Direct buffer access: write, then ReleaseBuffer to fix the length
    PXSTR GetBuffer();
    PXSTR GetBuffer(int nMinBufferLength);
    PXSTR GetBufferSetLength(int nLength);
    void ReleaseBuffer(int nNewLength = -1);
    void ReleaseBufferSetLength(int nNewLength) { ReleaseBuffer(nNewLength); }
    void Preallocate(int nLength);
    // May move the text to a smaller block, so pointers obtained earlier must not be used
    // afterwards.
    void FreeExtra() { m_str.shrink_to_fit(); }
    int GetAllocLength() const { return static_cast<int>(m_str.capacity()); }

    // Resources and COM
    BOOL LoadString(UINT nID);                 // from the program's own module
    BOOL LoadString(HINSTANCE hInstance, UINT nID);
    // The BSTR is a separate allocation that the caller owns and releases with SysFreeString.
    BSTR AllocSysString() const;

private:
    // The length itself is not an index: with three characters 0 to 2 pass, so SetAt can't
    // overwrite the terminator.
    bool IsIndex(int i) const { return i >= 0 && i < GetLength(); }
    // Plain C varargs without type checks; Format and AppendFormat convert string objects before
    // they get here.
    void AppendFormatArgs(PCXSTR pszFormat, ...);

    std::basic_string<XCHAR> m_str;
};

// Including sources rely on one shared instantiation of the ordinary members. Format and
// AppendFormat are member templates, which this does not cover, so they are still instantiated
// where they are called.
extern template class CStringT<wchar_t>;
extern template class CStringT<char>;

typedef CStringT<wchar_t> CStringW;
typedef CStringT<char> CStringA;
// CString is wide whether or not UNICODE is defined.
typedef CStringW CString;
