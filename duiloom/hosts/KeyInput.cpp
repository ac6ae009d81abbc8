/*
 * Turns key codes into characters by fixed tables, without asking the system's keyboard state, and
 * tells whether a Chinese input method is active. The second question goes through a replaceable
 * function pointer: ChineseInputNow calls whatever SetChineseInputTest installed last.
 */
#include "KeyInput.h"

#include <imm.h>

namespace DuiLoom {

namespace {

constexpr LANGID kChinesePrc = 0x0804;
// Never null, so ChineseInputNow can call it unchecked; SetChineseInputTest turns null into the
// default.
InputMethodTest g_pfnChineseInputTest = &IsChineseInputActive;

}  // namespace

wchar_t KeyCharacter(UINT nKey, bool bShift, bool bCaps)
{
    static const char kDigitsShifted[] = ")!@#$%^&*(";
    struct OemKey {
        UINT nKey;
        wchar_t chPlain;
        wchar_t chShifted;
    };
    static const OemKey kOemKeys[] = {
        {VK_OEM_MINUS, L'-', L'_'}, {VK_OEM_PLUS, L'=', L'+'},  {VK_OEM_4, L'[', L'{'},      {VK_OEM_6, L']', L'}'},
        {VK_OEM_1, L';', L':'},     {VK_OEM_7, L'\'', L'"'},    {VK_OEM_5, L'\\', L'|'},     {VK_OEM_COMMA, L',', L'<'},
        {VK_OEM_PERIOD, L'.', L'>'}, {VK_OEM_2, L'/', L'?'},    {VK_OEM_3, L'`', L'~'},
    };
    // Digit key codes equal their ASCII codes, so '2' gives '2' plain and kDigitsShifted[2], '@',
    // with Shift. Caps Lock plays no part.
    if (nKey >= '0' && nKey <= '9') return bShift ? kDigitsShifted[nKey - '0'] : static_cast<wchar_t>(nKey);
    if (nKey >= 'A' && nKey <= 'Z') {
        bool bUpper = bShift || bCaps;
        // Letter key codes are the upper-case ASCII codes: 0x41 plus 0x20 gives 0x61, 'a'.
        return static_cast<wchar_t>(bUpper ? nKey : nKey + ('a' - 'A'));
    }
    for (const OemKey& key : kOemKeys) {
        if (key.nKey == nKey) return bShift ? key.chShifted : key.chPlain;
    }
    if (nKey >= VK_NUMPAD0 && nKey <= VK_NUMPAD9) return static_cast<wchar_t>(L'0' + (nKey - VK_NUMPAD0));
    switch (nKey) {
    case VK_SPACE: return L' ';
    case VK_BACK: return L'\b';
    case VK_MULTIPLY: return L'*';
    case VK_ADD: return L'+';
    case VK_SUBTRACT: return L'-';
    case VK_DECIMAL: return L'.';
    case VK_DIVIDE: return L'/';
    default: return 0;
    }
}

bool IsFunctionKey(UINT nKey) { return nKey >= VK_F1 && nKey <= VK_F16; }

BOOL IsChineseInputActive()
{
    HKL hkl = ::GetKeyboardLayout(0);
    // The low word of a layout handle is its language id.
    if (LOWORD(reinterpret_cast<UINT_PTR>(hkl)) != kChinesePrc || !::ImmIsIME(hkl)) return FALSE;
    wchar_t szDescription[256] = {};
    return ::ImmGetDescriptionW(hkl, szDescription, 255) > 0 && szDescription[0] != L'\0';
}

InputMethodTest SetChineseInputTest(InputMethodTest pfnTest)
{
    InputMethodTest pfnOld = g_pfnChineseInputTest;
    g_pfnChineseInputTest = pfnTest != nullptr ? pfnTest : &IsChineseInputActive;
    return pfnOld;
}

BOOL ChineseInputNow() { return g_pfnChineseInputTest(); }

}  // namespace DuiLoom
