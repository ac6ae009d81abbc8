// What the content hosts share about keys: the character a key types (they receive key-downs,
// not the system's translated characters) and whether a Chinese (PRC) input method is active,
// whose keys the hosts leave alone.
#pragma once

#include <windows.h>

namespace DuiLoom {

// The character a key types on the US layout, 0 for a key that types none.
wchar_t KeyCharacter(UINT nKey, bool bShift, bool bCaps);
bool IsFunctionKey(UINT nKey);  // F1-F16

// Whether a Chinese (PRC, 0x0804) input method with a description is the thread's layout.
BOOL IsChineseInputActive();
// The test the hosts ask; replaceable so tests can stand for an input method the system does
// not have. Null goes back to IsChineseInputActive. Answers the previous test.
using InputMethodTest = BOOL (*)();
InputMethodTest SetChineseInputTest(InputMethodTest pfnTest);
BOOL ChineseInputNow();

}  // namespace DuiLoom
