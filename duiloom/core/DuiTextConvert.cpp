/*
 * Converts text between UTF-16 and the ANSI or UTF-8 code page, and finds where wide text may be
 * cut without splitting a character. The string conversions share two helpers that measure,
 * convert into scratch storage and only then assign the result. The buffer conversions try the
 * whole text first and turn to the prefix helpers only when the system reports too little room.
 * DuiCharUnits is the common step for walking surrogate pairs, and the title cut falls back on
 * DuiWholeCharCut when it finds no word end.
 */
#include "DuiTextConvert.h"

#include <cstring>
#include <vector>

namespace {

BOOL NarrowToWide(UINT codePage, const CStringA& text, CStringW& result)
{
    if (text.IsEmpty()) {
        result.Empty();
        return TRUE;
    }
    // Length -1 makes the converter stop at the first NUL and count it: "ab" needs 3 units. The
    // work buffer is therefore terminated and can be assigned as a plain string.
    int needed = MultiByteToWideChar(codePage, 0, text.GetString(), -1, nullptr, 0);
    if (needed <= 0)
        return FALSE;
    std::vector<wchar_t> work(static_cast<size_t>(needed) + 1, L'\0');
    if (MultiByteToWideChar(codePage, 0, text.GetString(), -1, work.data(), needed) <= 0)
        return FALSE;
    result = work.data();
    return TRUE;
}

BOOL WideToNarrow(UINT codePage, const CStringW& text, CStringA& result)
{
    if (text.IsEmpty()) {
        result.Empty();
        return TRUE;
    }
    int needed = WideCharToMultiByte(codePage, 0, text.GetString(), -1, nullptr, 0, nullptr, nullptr);
    if (needed <= 0)
        return FALSE;
    std::vector<char> work(static_cast<size_t>(needed) + 1, '\0');
    if (WideCharToMultiByte(codePage, 0, text.GetString(), -1, work.data(), needed, nullptr, nullptr) <= 0)
        return FALSE;
    result = work.data();
    return TRUE;
}

// Converts the longest prefix of whole characters whose ANSI form fits in size - 1 bytes.
void WideToAnsiPrefix(LPCWSTR text, char* buffer, int size)
{
    // The caller has zeroed the buffer, so keeping one byte back is what terminates the text. With
    // size 4, characters of 1, 2 and 2 bytes stop after the second: 1 + 2 fits in 3, 5 does not.
    int bytes = 0;
    int chars = 0;
    while (text[chars]) {
        int step = DuiCharUnits(text + chars);
        int more = WideCharToMultiByte(CP_ACP, 0, text + chars, step, nullptr, 0, nullptr, nullptr);
        if (more <= 0 || bytes + more > size - 1)
            break;
        bytes += more;
        chars += step;
    }
    if (chars > 0)
        WideCharToMultiByte(CP_ACP, 0, text, chars, buffer, size - 1, nullptr, nullptr);
}

// Converts the longest prefix of whole (possibly double-byte) characters that fits in size - 1.
void AnsiToWidePrefix(LPCSTR text, wchar_t* buffer, int size)
{
    int fitting = 0;
    LPCSTR next = text;
    while (*next) {
        LPCSTR after = CharNextExA(CP_ACP, next, 0);
        // No progress would otherwise loop forever.
        if (after == next)
            break;
        int bytes = static_cast<int>(after - text);
        // Measures from the start of the text each time, so the count is the total for the prefix,
        // not for this character.
        int chars = MultiByteToWideChar(CP_ACP, 0, text, bytes, nullptr, 0);
        if (chars <= 0 || chars > size - 1)
            break;
        fitting = bytes;
        next = after;
    }
    // A source length of 0 is an error to the converter; the zeroed buffer is already the right
    // empty result.
    if (fitting > 0)
        MultiByteToWideChar(CP_ACP, 0, text, fitting, buffer, size - 1);
}

}  // namespace

BOOL DuiAnsiToWide(const CStringA& text, CStringW& result) { return NarrowToWide(CP_ACP, text, result); }
BOOL DuiUtf8ToWide(const CStringA& text, CStringW& result) { return NarrowToWide(CP_UTF8, text, result); }
BOOL DuiWideToAnsi(const CStringW& text, CStringA& result) { return WideToNarrow(CP_ACP, text, result); }
BOOL DuiWideToUtf8(const CStringW& text, CStringA& result) { return WideToNarrow(CP_UTF8, text, result); }

int DuiWideToAnsiBuffer(LPCWSTR text, char* buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    memset(buffer, 0, static_cast<size_t>(size));
    if (!text)
        return 0;
    int written = WideCharToMultiByte(CP_ACP, 0, text, -1, buffer, size, nullptr, nullptr);
    if (written > 0)
        return written;
    // The converter may leave a partial, unterminated text behind when it runs out of room.
    memset(buffer, 0, static_cast<size_t>(size));
    // Clearing the buffer leaves the last error alone, so this still reads the converter's. "abc"
    // with size 3 ends as "ab" and answers 0.
    if (GetLastError() == ERROR_INSUFFICIENT_BUFFER)
        WideToAnsiPrefix(text, buffer, size);
    return 0;
}

int DuiAnsiToWideBuffer(LPCSTR text, wchar_t* buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    memset(buffer, 0, static_cast<size_t>(size) * sizeof(wchar_t));
    if (!text)
        return 0;
    int written = MultiByteToWideChar(CP_ACP, 0, text, -1, buffer, size);
    if (written > 0)
        return written;
    memset(buffer, 0, static_cast<size_t>(size) * sizeof(wchar_t));
    if (GetLastError() == ERROR_INSUFFICIENT_BUFFER)
        AnsiToWidePrefix(text, buffer, size);
    return 0;
}

// The second unit is read only after a high half, so a call on the terminator never looks past it.
int DuiCharUnits(LPCWSTR p) { return (IS_HIGH_SURROGATE(p[0]) && IS_LOW_SURROGATE(p[1])) ? 2 : 1; }

BOOL DuiIsLoneSurrogate(LPCWSTR p) { return (IS_HIGH_SURROGATE(*p) || IS_LOW_SURROGATE(*p)) && DuiCharUnits(p) == 1; }

int DuiWholeCharCut(LPCWSTR text, int nLength)
{
    // Looks only at the last unit kept: for "a" plus a pair, length 2 becomes 1 and length 3
    // stays.
    return (nLength > 0 && IS_HIGH_SURROGATE(text[nLength - 1])) ? nLength - 1 : nLength;
}

int DuiCharCount(LPCWSTR text)
{
    int nCount = 0;
    for (LPCWSTR p = text; *p; p += DuiCharUnits(p)) ++nCount;
    return nCount;
}

namespace {

bool IsTitleSpace(wchar_t ch) { return ch == L' ' || ch == L'\t' || ch == 0x3000 || ch == 0xA0; }

// Ideographs, kana, hangul and the full-width forms break a line on either side, as GDI+
// breaks them: each is a word of its own.
bool IsIdeograph(wchar_t ch)
{
    // Surrogate halves lie outside these ranges, so EndsWordAt never reports a word end inside a
    // pair.
    return (ch >= 0x2E80 && ch < 0xA000) || (ch >= 0xAC00 && ch < 0xD7B0) || (ch >= 0xF900 && ch < 0xFB00) ||
           (ch >= 0xFF00 && ch < 0xFFF0);
}

// Whether a word ends between the characters nAt - 1 and nAt.
bool EndsWordAt(LPCWSTR text, int nAt)
{
    const wchar_t chBefore = text[nAt - 1];
    const wchar_t chAfter = text[nAt];
    return IsTitleSpace(chAfter) || IsIdeograph(chBefore) || IsIdeograph(chAfter) || chBefore == L'-';
}

}  // namespace

int DuiTitleCut(LPCWSTR text, int nFits)
{
    // Leading spaces bound the search below, or a cut among them would leave a blank title.
    int nFirst = 0;
    while (nFirst < nFits && IsTitleSpace(text[nFirst])) ++nFirst;
    // Searches backwards for the longest cut: "New file" with nFits 6 passes 6, 5 and 4 and
    // answers 3, before the space. It reads text[nFits], so the text must hold at least nFits
    // units.
    for (int nAt = nFits; nAt > nFirst; --nAt) {
        if (EndsWordAt(text, nAt)) return nAt;
    }
    return DuiWholeCharCut(text, nFits);
}
