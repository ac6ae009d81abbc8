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
    void Append(const wchar_t* text);
    CWideText& operator+=(const wchar_t* text);
    int Format(const wchar_t* format, ...);
    // Each occurrence of old, searched from after the last inserted text; answers the count.
    int Replace(const wchar_t* oldText, const wchar_t* newText);

private:
    void FreeHeap();

    wchar_t* m_pText;
    wchar_t m_inline[kInlineChars];
};
