// CWideText: a small wide string that keeps texts of up to 62 characters inside the object
// and longer ones in a block of the C heap, so short folder names and skin values cost no
// allocation.
#pragma once

#include <cstdarg>
#include <cwchar>

class CWideText {
public:
    enum : int { kInlineChars = 64, kInlineMax = 62 };

    CWideText();
    CWideText(const wchar_t* text);  // NOLINT: used like a string
    CWideText(const wchar_t* text, int length);
    explicit CWideText(wchar_t ch);
    CWideText(const CWideText& other);
    ~CWideText();

    int GetLength() const { return static_cast<int>(wcslen(m_pText)); }
    const wchar_t* GetBuffer() const { return m_pText; }
    const unsigned char* GetBytes() const { return reinterpret_cast<const unsigned char*>(m_pText); }
    bool IsEmpty() const { return m_pText[0] == L'\0'; }
    bool IsInline() const { return m_pText == m_inline; }

    // A null text counts as ""; a negative length means the whole text.
    void Assign(const wchar_t* text, int length);
    CWideText& operator=(const wchar_t* text);
    CWideText& operator=(const CWideText& other);
    CWideText& operator=(wchar_t ch);
    // Narrow text in the system's ANSI code page, converted first (named, so that a null
    // pointer still means a wide text).
    CWideText& AssignAnsi(const char* text);
    void Empty() { *this = static_cast<const wchar_t*>(nullptr); }
    void Append(const wchar_t* text);
    CWideText& operator+=(const wchar_t* text);
    CWideText& operator+=(wchar_t ch);
    CWideText& operator+=(const CWideText& other);
    CWideText& AppendAnsi(const char* text);
    CWideText operator+(const wchar_t* text) const;
    CWideText operator+(const CWideText& other) const;

    // The character at an index below the length.
    wchar_t GetAt(int index) const { return m_pText[index]; }
    wchar_t operator[](int index) const { return m_pText[index]; }
    void SetAt(int index, wchar_t ch) { m_pText[index] = ch; }

    // By UTF-16 code unit value: -1, 0 or 1.
    int Compare(const wchar_t* text) const;
    int CompareNoCase(const wchar_t* text) const;
    bool operator==(const wchar_t* text) const { return Compare(text) == 0; }
    bool operator!=(const wchar_t* text) const { return Compare(text) != 0; }
    bool operator<(const wchar_t* text) const { return Compare(text) < 0; }
    bool operator<=(const wchar_t* text) const { return Compare(text) <= 0; }
    bool operator>(const wchar_t* text) const { return Compare(text) > 0; }
    bool operator>=(const wchar_t* text) const { return Compare(text) >= 0; }
    void MakeUpper();
    void MakeLower();

    // Index of the first occurrence at or after start, -1 when none; a start outside the text
    // (the length itself is inside for a substring) finds nothing.
    int Find(wchar_t ch, int start = 0) const;
    int Find(const wchar_t* text, int start = 0) const;
    int ReverseFind(wchar_t ch) const;
    // Count clamped to 0 and the length.
    CWideText Left(int count) const;
    // A negative count means to the end; empty when the start lies outside the text.
    CWideText Mid(int start, int count = -1) const;
    // A count above the length gives the whole text; a negative one gives none.
    CWideText Right(int count) const;

    int Format(const wchar_t* format, ...);
    // The system's formatter (no floating point); keeps at most kInlineMax + 1 characters.
    int FormatSystem(const wchar_t* format, ...);
    // Each occurrence of old, searched from after the last inserted text; answers the count.
    int Replace(const wchar_t* oldText, const wchar_t* newText);

private:
    void FreeHeap();

    wchar_t* m_pText;
    wchar_t m_inline[kInlineChars];
};
