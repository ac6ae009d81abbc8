// Pure colours the control tests paint their pictures with, and loose checks of the colours a
// control drew (anti-aliased edges and blending stay near, not equal).
#pragma once

#include <windows.h>

#include "TestSupport.h"

inline constexpr COLORREF kRed = RGB(255, 0, 0);
inline constexpr COLORREF kGreen = RGB(0, 255, 0);
inline constexpr COLORREF kBlue = RGB(0, 0, 255);
inline constexpr COLORREF kYellow = RGB(255, 255, 0);
inline constexpr COLORREF kMagenta = RGB(255, 0, 255);
inline constexpr COLORREF kWhite = RGB(255, 255, 255);
inline constexpr COLORREF kBlack = RGB(0, 0, 0);
inline constexpr COLORREF kGray = RGB(128, 128, 128);
inline constexpr COLORREF kGrey = kGray;

inline bool IsWhite(COLORREF cr) { return GetRValue(cr) > 240 && GetGValue(cr) > 240 && GetBValue(cr) > 240; }
inline bool IsGrey(COLORREF cr) { return VxTest::ColorNear(cr, kGray, 8); }
inline bool IsYellow(COLORREF cr) { return GetRValue(cr) > 200 && GetGValue(cr) > 200 && GetBValue(cr) < 60; }
inline bool IsMagenta(COLORREF cr) { return GetRValue(cr) > 200 && GetGValue(cr) < 60 && GetBValue(cr) > 200; }
