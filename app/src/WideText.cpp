#include "WideText.h"

#include <cstdlib>
#include <cstring>
#include <string>

CWideText::CWideText() : m_pText(m_inline) { m_inline[0] = L'\0'; }

CWideText::CWideText(const wchar_t* text) : CWideText() { Assign(text, -1); }

CWideText::CWideText(const CWideText& other) : CWideText() { Assign(other.m_pText, -1); }

CWideText::~CWideText() { FreeHeap(); }

void CWideText::FreeHeap()
{
    if (m_pText != m_inline) free(m_pText);
    m_pText = m_inline;
}

void CWideText::Assign(const wchar_t* text, int length)
{
    if (text == nullptr) text = L"";
    const int available = static_cast<int>(wcslen(text));
    const int n = (length < 0 || length > available) ? available : length;
    // The source may be our own buffer: copy it aside before the block can move or be freed.
    std::wstring source(text, static_cast<size_t>(n));
    if (n > kInlineMax) {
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
    if (total <= kInlineMax) {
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
    va_list measure;
    va_copy(measure, args);
    const int length = _vscwprintf(format, measure);
    va_end(measure);
    if (length < 0) {
        va_end(args);
        return length;
    }
    wchar_t* buffer = static_cast<wchar_t*>(calloc(length + 1, sizeof(wchar_t)));
    const int written = _vsnwprintf(buffer, length + 1, format, args);
    va_end(args);
    Assign(buffer, -1);
    free(buffer);
    return written;
}

int CWideText::Replace(const wchar_t* oldText, const wchar_t* newText)
{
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
    if (count > 0) Assign(text.c_str(), static_cast<int>(text.size()));
    return count;
}
