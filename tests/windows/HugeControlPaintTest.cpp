// Controls far larger than their window: each keeps only what can show of every look it has,
// and what the user sees of it is right, in the colour of the state it is in.
#include <afxwin.h>

#include <gdiplus.h>
#include <gtest/gtest.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "DlgBase.h"
#include "DuiSystem.h"
#include "HostileSkinKit.h"
#include "TestSupport.h"
#include "WindowTestKit.h"

using namespace HostileSkin;

namespace {

constexpr COLORREF kNormal = RGB(200, 0, 0);
constexpr COLORREF kHover = RGB(0, 150, 0);
constexpr COLORREF kPressed = RGB(0, 0, 220);
constexpr COLORREF kDisabled = RGB(120, 120, 120);
constexpr COLORREF kFore = RGB(240, 160, 0);

// What a window may spend on one control, however large: the whole program's bound.
constexpr SIZE_T kSpendBound = 400u * 1024 * 1024;

Gdiplus::ARGB Argb(COLORREF cr) { return Gdiplus::Color::MakeARGB(255, GetRValue(cr), GetGValue(cr), GetBValue(cr)); }

// A PNG of solid frames side by side, each `nSize` square.
std::string FramesPng(const std::vector<COLORREF>& colors, int nSize)
{
    const int nCount = static_cast<int>(colors.size());
    Gdiplus::Bitmap bitmap(nSize * nCount, nSize, PixelFormat32bppARGB);
    {
        Gdiplus::Graphics graphics(&bitmap);
        for (int i = 0; i < nCount; ++i) {
            Gdiplus::SolidBrush brush{Gdiplus::Color(Argb(colors[i]))};
            graphics.FillRectangle(&brush, i * nSize, 0, nSize, nSize);
        }
    }
    const std::vector<BYTE> bytes = VxTest::EncodeBitmap(bitmap, L"image/png");
    return std::string(bytes.begin(), bytes.end());
}

std::string DialogOf(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<dlg width='400' height='300' crbk='FFFFFF'><base/><body>" +
           body + "</body></dlg>\n";
}

// Where to look and what should show there. A point: that pixel has the colour. No point: the
// colour is the title's, somewhere in the window.
struct Look {
    std::optional<CPoint> where;
    COLORREF cr;
};

bool Shows(const VxTest::Capture& capture, const Look& look)
{
    if (look.where) return VxTest::ColorNear(capture.Pixel(look.where->x, look.where->y), look.cr, 24);
    int nCount = 0;
    for (int y = 0; y < capture.Height(); ++y) {
        for (int x = 0; x < capture.Width(); ++x) nCount += VxTest::ColorNear(capture.Pixel(x, y), look.cr, 60) ? 1 : 0;
    }
    return nCount >= 4;
}

struct HugeRow {
    const char* what;
    std::string body;
    std::vector<VxTest::ZipTestEntry> pictures;
    CPoint ptMouse;  // where the user hovers and presses
    std::vector<Look> normal;
    std::optional<Look> hover;
    std::optional<Look> pressed;
};

std::string Hex(COLORREF cr)
{
    char szHex[8] = {};
    std::snprintf(szHex, sizeof(szHex), "%02X%02X%02X", GetRValue(cr), GetGValue(cr), GetBValue(cr));
    return szHex;
}

// A select box of 100 x 100 cells of 200 x 200, the four at its top left in colours of their own.
std::string SelectBoxOfColours()
{
    std::string body = "<selectbox pos='0,0,20000,20000' col='100' row='100' crhover='" + Hex(kHover) + "'>";
    for (int i = 0; i < 102; ++i) {
        const COLORREF cr = i == 0 ? kNormal : i == 1 ? kFore : i == 100 ? kPressed : i == 101 ? kDisabled : RGB(255, 255, 255);
        body += "<item color='" + Hex(cr) + "'/>";
    }
    return body + "</selectbox>";
}

std::vector<HugeRow> HugeRows()
{
    const std::string faces = FramesPng({kNormal, kHover, kPressed, kDisabled}, 40);
    const std::string boxes = FramesPng({kNormal, kHover, kPressed, kDisabled, kPressed, kDisabled}, 40);
    const std::string bars = FramesPng({kNormal}, 40);
    const std::string fore = FramesPng({kFore}, 40);
    const std::string titled = "title='WWWWWWWWWWWWWWWWWWWW' crtext='C80000' crhover='009600' crpush='0000DC'";
    const CPoint ptMiddle(200, 150);
    return {
        {"a button of 20000 x 2000 with a face for each state",
         "<button pos='0,0,20000,2000' image='xml\\faces.png' img-count='4'/>", {{"xml/faces.png", faces}}, ptMiddle,
         {{ptMiddle, kNormal}}, Look{ptMiddle, kHover}, Look{ptMiddle, kPressed}},
        {"an image button of 20000 x 2000", "<imgbtn pos='0,0,20000,2000' image='xml\\faces.png' img-count='4'/>",
         {{"xml/faces.png", faces}}, ptMiddle, {{ptMiddle, kNormal}}, Look{ptMiddle, kHover}, Look{ptMiddle, kPressed}},
        {"a button of 20000 x 2000 with a title", "<button pos='0,0,20000,2000' " + titled + " align='left' valign='top'/>",
         {}, CPoint(10, 8), {{std::nullopt, kNormal}}, std::nullopt, std::nullopt},
        {"a check button of 20000 x 400", "<chkbtn pos='0,0,20000,400' image='xml\\boxes.png' img-count='6'/>",
         {{"xml/boxes.png", boxes}}, CPoint(20, 200), {{CPoint(20, 200), kNormal}}, Look{CPoint(20, 200), kHover},
         std::nullopt},
        {"a radio button of 20000 x 400", "<radiobtn pos='0,0,20000,400' image='xml\\boxes.png' img-count='6'/>",
         {{"xml/boxes.png", boxes}}, CPoint(20, 200), {{CPoint(20, 200), kNormal}}, Look{CPoint(20, 200), kHover},
         std::nullopt},
        {"a text button of 20000 x 2000", "<textbtn pos='0,0,20000,2000' " + titled + "/>", {}, ptMiddle,
         {{std::nullopt, kNormal}}, Look{std::nullopt, kHover}, Look{std::nullopt, kPressed}},
        {"a link button of 20000 x 2000", "<linkbtn pos='0,0,20000,2000' " + titled + "/>", {}, CPoint(10, 8),
         {{std::nullopt, kNormal}}, Look{std::nullopt, kHover}, Look{std::nullopt, kPressed}},
        {"a text of 20000 x 20000 with a hover colour", "<text pos='0,0,20000,20000' " + titled + "/>", {}, ptMiddle,
         {{std::nullopt, kNormal}}, Look{std::nullopt, kHover}, std::nullopt},
        {"a progress bar of 20000 x 20000 half full",
         "<progress pos='0,0,20000,20000' img-back='xml\\back.png' img-fore='xml\\fore.png' value='50' max-value='100'/>",
         {{"xml/back.png", bars}, {"xml/fore.png", fore}}, ptMiddle, {{ptMiddle, kFore}}, std::nullopt, std::nullopt},
        {"a slider of 20000 x 2000 half way",
         "<slider pos='0,0,20000,2000' img-back='xml\\back.png' img-fore='xml\\fore.png' value='50' max-value='100' "
         "slider-height='2000'/>",
         {{"xml/back.png", bars}, {"xml/fore.png", fore}}, ptMiddle, {{ptMiddle, kFore}}, std::nullopt, std::nullopt},
        {"an animated picture of 20000 x 20000",
         "<animateimg pos='0,0,20000,20000' image='xml\\frames.png' maxindex='4' img-count='4'/>",
         {{"xml/frames.png", faces}}, ptMiddle, {{CPoint(20, 20), kNormal}}, std::nullopt, std::nullopt},
        {"a select box of 20000 x 20000 with items of colours", SelectBoxOfColours(), {}, CPoint(100, 100),
         {{CPoint(100, 100), kNormal}, {CPoint(300, 100), kFore}, {CPoint(100, 250), kPressed}, {CPoint(300, 250), kDisabled}},
         Look{CPoint(100, 100), kHover}, std::nullopt},
    };
}

VxTest::Capture Shown(CDlgBase* pDialog)
{
    pDialog->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    return VxTest::Capture::FromWindow(pDialog->m_hWnd);
}

// What the window shows once the controls' animations end (an image button fades into its
// hover face over a few ticks), judged against each look.
bool ComesToShow(CDlgBase* pDialog, const std::vector<Look>& looks, const std::wstring& strName)
{
    const std::vector<CControlBase*>& controls = pDialog->GetBodyControls();
    EXPECT_TRUE(VxTest::PumpUntil(
        [&controls] {
            return std::none_of(controls.begin(), controls.end(),
                                [](const CControlBase* pControl) { return pControl->GetAnimationRunning(); });
        },
        20000));
    const VxTest::Capture capture = Shown(pDialog);
    capture.SavePng(strName);
    return std::all_of(looks.begin(), looks.end(), [&capture](const Look& look) { return Shows(capture, look); });
}

}  // namespace

// Each look of a huge control is kept only as far as the window shows it, and the part the
// user sees is drawn in the right colours whichever state the control is in.
TEST(HugeControlPaint, WhatShowsOfAHugeControlIsDrawnRightInEveryState)
{
    int nRow = 0;
    for (const HugeRow& row : HugeRows()) {
        SCOPED_TRACE(row.what);
        std::vector<VxTest::ZipTestEntry> files = row.pictures;
        files.push_back({"xml/dlg_huge.xml", DialogOf(row.body)});
        PackageSkin skin(files);
        // The pointer away from where the dialog opens, which the last row left it over.
        ::SetCursorPos(::GetSystemMetrics(SM_CXSCREEN) - 1, ::GetSystemMetrics(SM_CYSCREEN) - 1);
        const PROCESS_MEMORY_COUNTERS before = MemoryCounters();
        CDlgBase* pDialog = DuiSystem::CreateDialogFromXml(L"dlg_huge.xml", nullptr, L"", FALSE, 0, TRUE);
        ASSERT_NE(nullptr, pDialog);
        const std::wstring strName = L"huge_control_" + std::to_wstring(nRow++);
        EXPECT_TRUE(ComesToShow(pDialog, row.normal, strName + L"_normal")) << "normal";
        if (row.hover) {
            WindowTest::MoveMouse(*pDialog, row.ptMouse);
            EXPECT_TRUE(ComesToShow(pDialog, {*row.hover}, strName + L"_hover")) << "hover";
        }
        if (row.pressed) {
            pDialog->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(row.ptMouse.x, row.ptMouse.y));
            EXPECT_TRUE(ComesToShow(pDialog, {*row.pressed}, strName + L"_pressed")) << "pressed";
            pDialog->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(390, 290));
        }
        const PROCESS_MEMORY_COUNTERS after = MemoryCounters();
        const SIZE_T nHeld = after.WorkingSetSize > before.WorkingSetSize ? after.WorkingSetSize - before.WorkingSetSize : 0;
        // Past every earlier peak of the process, or not: then the peak of this row is lower still.
        const SIZE_T nPeak = after.PeakWorkingSetSize > before.PeakWorkingSetSize ? after.PeakWorkingSetSize - before.WorkingSetSize : 0;
        std::printf("%s: %llu MB held, peak %llu MB above the start\n", row.what,
                    static_cast<unsigned long long>(nHeld >> 20), static_cast<unsigned long long>(nPeak >> 20));
        EXPECT_LT(nHeld, kSpendBound);
        EXPECT_LT(nPeak, kSpendBound);
        DuiSystem::GetInstance()->RemoveDuiDialog(pDialog);
    }
}
