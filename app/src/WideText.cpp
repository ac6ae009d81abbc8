/*
 * Keeps a null-terminated wide text either in the object's own array or in one C heap block, with
 * m_pText pointing at the one in use. Assign and Append choose the storage by length; the
 * formatters, Replace and the ANSI conversions build their text apart and then hand it to one of
 * these two. No length is stored: GetLength counts afresh on each call, so a text ends at its
 * first null character.
 */
#include "WideText.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

// The other constructors delegate here first, because Assign reads m_pText to tell which storage
// is in use.
CWideText::CWideText() : m_pText(m_inline) { m_inline[0] = L'\0'; }

CWideText::CWideText(const wchar_t* text) : CWideText() { Assign(text, -1); }

CWideText::CWideText(const wchar_t* text, int length) : CWideText() { Assign(text, length); }

CWideText::CWideText(wchar_t ch) : CWideText() { *this = ch; }

// Copies the characters, not the pointer: other's m_pText may point into its own inline array, and
// a shared heap block would be freed twice.
CWideText::CWideText(const CWideText& other) : CWideText() { Assign(other.m_pText, -1); }

CWideText::~CWideText() { FreeHeap(); }

// Leaves the characters in m_inline as they are, so the callers fill or terminate it themselves.
void CWideText::FreeHeap()
{
    if (m_pText != m_inline) free(m_pText);
    m_pText = m_inline;
}

void CWideText::Assign(const wchar_t* text, int length)
{
    if (text == nullptr) text = L"";
    const int available = static_cast<int>(wcslen(text));
    // A length past the end is cut to what is there: 10 for "abc" copies 3.
    const int n = (length < 0 || length > available) ? available : length;
    // The source may be our own buffer: copy it aside before the block can move or be freed.
    std::wstring source(text, static_cast<size_t>(n));
    if (n > kInlineMax) {
        // The block holds at least the current text and its terminator, so a text no longer than
        // that reuses it. After 100 characters, 70 fit without realloc; 90 after those 70 call it,
        // since only the current length is known.
        if (IsInline() || GetLength() < n) {
            wchar_t* block = static_cast<wchar_t*>(realloc(IsInline() ? nullptr : m_pText, (n + 1) * sizeof(wchar_t)));
            m_pText = block;
        }
    } else {
        FreeHeap();
    }
    wmemcpy(m_pText, source.data(), n);
    m_pText[n] = L'\0';
}

CWideText& CWideText::operator=(const wchar_t* text)
{
    if (text == nullptr) {
        FreeHeap();
        // The array may still hold an earlier text, which would reappear without this terminator.
        m_inline[0] = L'\0';
        return *this;
    }
    Assign(text, -1);
    return *this;
}

CWideText& CWideText::operator=(const CWideText& other)
{
    if (this != &other) Assign(other.m_pText, -1);
    return *this;
}

void CWideText::Append(const wchar_t* text)
{
    if (text == nullptr) return;
    // Copied first: the text may lie inside our own block, which realloc may move.
    std::wstring source(text);
    const int current = GetLength();
    const int total = current + static_cast<int>(source.size());
    // The joined length decides: 40 + 22 characters stay inline, 40 + 23 need the heap.
    if (total <= kInlineMax) {
        // A heap text can be this short once SetAt has put a null into it; it is copied back
        // before FreeHeap releases the block.
        if (!IsInline()) {
            wmemcpy(m_inline, m_pText, current);
            FreeHeap();
        }
    } else if (IsInline()) {
        wchar_t* block = static_cast<wchar_t*>(malloc((total + 1) * sizeof(wchar_t)));
        wmemcpy(block, m_inline, current);
        m_pText = block;
    } else {
        m_pText = static_cast<wchar_t*>(realloc(m_pText, (total + 1) * sizeof(wchar_t)));
    }
    wmemcpy(m_pText + current, source.data(), source.size());
    m_pText[total] = L'\0';
}

CWideText& CWideText::operator+=(const wchar_t* text)
{
    Append(text);
    return *this;
}

int CWideText::Format(const wchar_t* format, ...)
{
    if (format == nullptr) return -1;
    va_list args;
    va_start(args, format);
    // Measuring uses up an argument list, so it runs on a copy and args stays fresh for the
    // writing pass.
    va_list measure;
    va_copy(measure, args);
    const int length = _vscwprintf(format, measure);
    va_end(measure);
    // A failed measurement leaves the text as it was.
    if (length < 0) {
        va_end(args);
        return length;
    }
    // Written apart from m_pText, so an argument may point at this object's own text.
    wchar_t* buffer = static_cast<wchar_t*>(calloc(length + 1, sizeof(wchar_t)));
    const int written = _vsnwprintf(buffer, length + 1, format, args);
    va_end(args);
    Assign(buffer, -1);
    free(buffer);
    return written;
}

int CWideText::Replace(const wchar_t* oldText, const wchar_t* newText)
{
    // An empty search text would match at each position without end.
    if (oldText == nullptr || *oldText == L'\0') return 0;
    const std::wstring replacement = newText ? newText : L"";
    const size_t oldLength = wcslen(oldText);
    std::wstring text(m_pText);
    int count = 0;
    size_t position = 0;
    while ((position = text.find(oldText, position)) != std::wstring::npos) {
        text.replace(position, oldLength, replacement);
        position += replacement.size();  // inserted text is not searched again
        ++count;
    }
    // The text changes only here, so both arguments may point into it. Replacing "a" by "ab" in
    // "aa" gives "abab" and a count of 2.
    if (count > 0) Assign(text.c_str(), static_cast<int>(text.size()));
    return count;
}

// ---- Further assignments and appends -----------------------------------------------------------

namespace {

std::wstring FromAnsi(const char* text)
{
    if (text == nullptr || *text == '\0') return std::wstring();
    const int count = ::MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    // The count includes the terminator: 1 means an empty text, 0 a failed conversion.
    if (count <= 1) return std::wstring();
    std::wstring wide(static_cast<size_t>(count), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, text, -1, &wide[0], count);
    // Drops the converted terminator: three single-byte letters give a count of 4, and 3 remain.
    wide.resize(static_cast<size_t>(count - 1));
    return wide;
}

int Sign(int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

}  // namespace

CWideText& CWideText::operator=(wchar_t ch)
{
    const wchar_t text[2] = {ch, L'\0'};
    // A null character gives an empty text, since Assign finds no characters before it.
    Assign(text, 1);
    return *this;
}

CWideText& CWideText::AssignAnsi(const char* text)
{
    Assign(FromAnsi(text).c_str(), -1);
    return *this;
}

CWideText& CWideText::operator+=(wchar_t ch)
{
    const wchar_t text[2] = {ch, L'\0'};
    Append(text);
    return *this;
}

CWideText& CWideText::operator+=(const CWideText& other)
{
    Append(other.m_pText);
    return *this;
}

CWideText& CWideText::AppendAnsi(const char* text)
{
    Append(FromAnsi(text).c_str());
    return *this;
}

CWideText CWideText::operator+(const wchar_t* text) const
{
    CWideText result(*this);
    result += text;
    return result;
}

CWideText CWideText::operator+(const CWideText& other) const { return *this + other.m_pText; }

// ---- Comparing and case ------------------------------------------------------------------------

int CWideText::Compare(const wchar_t* text) const
{
    const wchar_t* other = text ? text : L"";
    const wchar_t* mine = m_pText;
    // Testing one side for its end is enough, as a shorter other stops the loop by its null. "ab"
    // against "abc" ends at null against 'c' and gives -1.
    while (*mine != L'\0' && *mine == *other) {
        ++mine;
        ++other;
    }
    // Code unit values, whatever the C library's collation says.
    return Sign(static_cast<int>(static_cast<unsigned short>(*mine)) - static_cast<int>(static_cast<unsigned short>(*other)));
}

int CWideText::CompareNoCase(const wchar_t* text) const { return Sign(_wcsicmp(m_pText, text ? text : L"")); }

void CWideText::MakeUpper() { _wcsupr(m_pText); }

void CWideText::MakeLower() { _wcslwr(m_pText); }

// ---- Searching and parts -------------------------------------------------------------------------

int CWideText::Find(wchar_t ch, int start) const
{
    if (start < 0 || start >= GetLength()) return -1;
    const wchar_t* found = wcschr(m_pText + start, ch);
    // wcschr also matches the terminator, so a null character is refused. The index counts from
    // the text's beginning: 'a' in "banana" from 2 gives 3.
    return (found == nullptr || ch == L'\0') ? -1 : static_cast<int>(found - m_pText);
}

int CWideText::Find(const wchar_t* text, int start) const
{
    if (text == nullptr || start < 0 || start > GetLength()) return -1;
    // An empty text is found where the search starts, whatever the C library's wcsstr says.
    if (*text == L'\0') return start;
    const wchar_t* found = wcsstr(m_pText + start, text);
    return found == nullptr ? -1 : static_cast<int>(found - m_pText);
}

int CWideText::ReverseFind(wchar_t ch) const
{
    const wchar_t* found = ch == L'\0' ? nullptr : wcsrchr(m_pText, ch);
    return found == nullptr ? -1 : static_cast<int>(found - m_pText);
}

CWideText CWideText::Left(int count) const
{
    const int length = GetLength();
    // The constructor takes a negative length as the whole text, so a negative count must become 0
    // first.
    return CWideText(m_pText, count < 0 ? 0 : (count > length ? length : count));
}

CWideText CWideText::Mid(int start, int count) const
{
    const int length = GetLength();
    if (start < 0 || start > length) return CWideText();
    const int left = length - start;
    // Mid(2, 10) of "abcdef" has 4 characters left and gives "cdef"; a start at the length leaves
    // 0 and gives "".
    return CWideText(m_pText + start, (count < 0 || count > left) ? left : count);
}

CWideText CWideText::Right(int count) const
{
    const int length = GetLength();
    if (count < 0) return CWideText();
    if (count > length) count = length;
    // Right(2) of "abcde" starts at 5 - 2 = 3 and gives "de".
    return CWideText(m_pText + length - count, count);
}

int CWideText::FormatSystem(const wchar_t* format, ...)
{
    if (format == nullptr) return -1;
    // The system's formatter writes at most 1024 characters.
    wchar_t buffer[1025] = {};
    va_list args;
    va_start(args, format);
    const int written = wvsprintfW(buffer, format, args);
    va_end(args);
    // The returned count can exceed what is kept: 100 characters written return 100 but keep 63,
    // one more than fits inline.
    Assign(buffer, kInlineMax + 1);
    return written;
}
