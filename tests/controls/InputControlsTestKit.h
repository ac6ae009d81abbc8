// What the button, check/radio and scroll bar tests share: a white 32-bit surface to draw into,
// controls placed under the fake dialog of the control-base kit, XML attribute loading, the
// event codes a parent saw, and a skin folder with strip pictures in known colours.
#pragma once

#include <afxwin.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../core/ControlTestKit.h"
#include "DuiXmlDocument.h"
#include "PixelSurface.h"

namespace InputControlsTest {

using ControlTest::FakeDialog;

// A white 32-bit surface standing for the window's back buffer.
using Surface = VxTest::PixelSurface;

// A control of type T made with the factory's constructor (or the given extra arguments)
// under the dialog, which owns it.
template <typename T, typename... Args>
T* AddTo(FakeDialog& dialog, Args&&... args)
{
    T* pControl = new T(dialog.GetDialogHWnd(), &dialog, std::forward<Args>(args)...);
    dialog.controls.push_back(pControl);
    return pControl;
}

// A panel-like container ("div") under the dialog: it routes its children's events back to
// them and records them.
inline ControlTest::TestControl* AddPanel(FakeDialog& dialog)
{
    auto* pPanel = new ControlTest::TestControl(&dialog, L"div");
    dialog.controls.push_back(pPanel);
    return pPanel;
}

// Applies the attributes of a one-element XML text ("<c .../>"), as the factory's loading does.
inline void LoadXml(CControlBase& control, LPCWSTR lpszXml)
{
    DuiXmlDocument doc;
    ASSERT_TRUE(doc.LoadText(lpszXml, DUIXML_PARSE_FILE)) << lpszXml;
    control.LoadXmlNode(doc.GetChild(L"c"), TRUE);
}

// The event codes the dialog saw from the control with that id, in order.
inline std::vector<UINT> CodesFrom(const FakeDialog& dialog, UINT uID)
{
    std::vector<UINT> codes;
    for (const ControlTest::Event& event : dialog.reports)
        if (event.uID == uID) codes.push_back(event.uMsg);
    return codes;
}

inline bool IsRed(COLORREF cr) { return GetRValue(cr) > 200 && GetGValue(cr) < 60 && GetBValue(cr) < 60; }
inline bool IsGreen(COLORREF cr) { return GetGValue(cr) > 200 && GetRValue(cr) < 60 && GetBValue(cr) < 60; }
inline bool IsBlue(COLORREF cr) { return GetBValue(cr) > 200 && GetRValue(cr) < 60 && GetGValue(cr) < 60; }
// The focus rectangle's pen.
inline bool IsMidGrey(COLORREF cr) { return VxTest::ColorNear(cr, RGB(128, 128, 128), 6); }
// Dark enough to be ink on white, with no channel standing out.
inline bool IsGreyInk(COLORREF cr)
{
    const int r = GetRValue(cr), g = GetGValue(cr), b = GetBValue(cr);
    return r < 200 && std::abs(r - g) < 24 && std::abs(g - b) < 24 && std::abs(r - b) < 24;
}

using VxTest::SavePng;

// Solid frames of the colours, side by side (or stacked), each nWidth x nHeight.
inline bool WriteStripPng(const std::wstring& path, const std::vector<Gdiplus::Color>& colors, int nWidth,
                          int nHeight, bool bStacked = false)
{
    const int nCount = static_cast<int>(colors.size());
    Gdiplus::Bitmap bitmap(bStacked ? nWidth : nWidth * nCount, bStacked ? nHeight * nCount : nHeight,
                           PixelFormat32bppARGB);
    Gdiplus::Graphics graphics(&bitmap);
    for (int i = 0; i < nCount; ++i) {
        Gdiplus::SolidBrush brush(colors[i]);
        graphics.FillRectangle(&brush, bStacked ? 0 : i * nWidth, bStacked ? i * nHeight : 0, nWidth, nHeight);
    }
    return SavePng(bitmap, path);
}

// The skin of the control-base kit plus pictures in known colours:
//   skins\strip.png   four 20 x 20 frames red, green, blue, white (the kit's);
//   skins\six.png     six 16 x 16 frames red, green, blue, grey, yellow, magenta;
//   skins\dot.png     one 10 x 10 blue picture;
//   skins\vbar.png    a vertical bar image: four 10-pixel frames across (black, red, green,
//                     blue), three 10-pixel parts along;
//   skins\hbar.png    the horizontal one: three parts across, four frames down, same colours;
//   skins\arrow.png   four 8 x 8 frames.
class Skin : public ControlTest::TestSkin {
public:
    Skin()
    {
        using Gdiplus::Color;
        WriteStripPng(Path(L"skins\\six.png"),
                      {Color(255, 0, 0), Color(0, 255, 0), Color(0, 0, 255), Color(128, 128, 128), Color(255, 255, 0),
                       Color(255, 0, 255)},
                      16, 16);
        WriteStripPng(Path(L"skins\\dot.png"), {Color(0, 0, 255)}, 10, 10);
        const std::vector<Color> bar = {Color(0, 0, 0), Color(255, 0, 0), Color(0, 255, 0), Color(0, 0, 255)};
        WriteStripPng(Path(L"skins\\vbar.png"), bar, 10, 30);
        WriteStripPng(Path(L"skins\\hbar.png"), bar, 30, 10, true);
        WriteStripPng(Path(L"skins\\arrow.png"),
                      {Color(10, 10, 10), Color(20, 20, 20), Color(30, 30, 30), Color(40, 40, 40)}, 8, 8);
    }
};

}  // namespace InputControlsTest
