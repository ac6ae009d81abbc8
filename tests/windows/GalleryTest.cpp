// A gallery of every built-in control in one dialog made from XML: each is created, the window
// paints, and the picture is kept as gallery.png for a person to look at. The strip pictures
// the controls need are drawn here into a folder of their own in the program's folder, which the
// XML names as "{pictures}" (a skin names its pictures inside the program's folder only).
#include <afxwin.h>

#include <gdiplus.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "DlgBase.h"
#include "DuiNativeWnd.h"
#include "DuiSystem.h"
#include "DuiTabCtrl.h"
#include "ImageString.h"
#include "TestSupport.h"
#include "WindowTestKit.h"

namespace {

using FrameDrawer = std::function<void(Gdiplus::Graphics&, int nFrame, const Gdiplus::Rect&)>;

// Draws a strip of nFrames frames side by side, each nWidth x nHeight, and saves it as PNG.
bool SaveStrip(const CString& strPath, int nFrames, int nWidth, int nHeight, const FrameDrawer& draw)
{
    Gdiplus::Bitmap bitmap(nFrames * nWidth, nHeight, PixelFormat32bppARGB);
    {
        Gdiplus::Graphics graphics(&bitmap);
        graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
        graphics.Clear(Gdiplus::Color(0, 0, 0, 0));
        for (int i = 0; i < nFrames; ++i) draw(graphics, i, Gdiplus::Rect(i * nWidth, 0, nWidth, nHeight));
    }
    return VxTest::SavePng(bitmap, std::wstring(strPath.GetString()));
}

Gdiplus::Color Shade(int nFrame)
{
    static const Gdiplus::Color kShades[] = {
        Gdiplus::Color(255, 70, 130, 200), Gdiplus::Color(255, 100, 160, 230), Gdiplus::Color(255, 40, 90, 160),
        Gdiplus::Color(255, 170, 170, 170), Gdiplus::Color(255, 90, 150, 220), Gdiplus::Color(255, 150, 150, 150),
    };
    return kShades[nFrame % 6];
}

void FillFrame(Gdiplus::Graphics& g, const Gdiplus::Rect& rc, const Gdiplus::Color& fill, const Gdiplus::Color& line)
{
    Gdiplus::SolidBrush brush(fill);
    Gdiplus::Pen pen(line);
    g.FillRectangle(&brush, rc.X, rc.Y, rc.Width - 1, rc.Height - 1);
    g.DrawRectangle(&pen, rc.X, rc.Y, rc.Width - 1, rc.Height - 1);
}

// A check box (square) or radio button (disc) look per state; the checked ones (2, 4, 5) get a mark.
void DrawBox(Gdiplus::Graphics& g, int nFrame, const Gdiplus::Rect& rc, bool bRound)
{
    const bool bChecked = nFrame == 2 || nFrame == 4 || nFrame == 5;
    const bool bDisabled = nFrame == 3 || nFrame == 5;
    const bool bHover = nFrame == 1 || nFrame == 4;
    Gdiplus::SolidBrush back(bDisabled ? Gdiplus::Color(255, 220, 220, 220) : Gdiplus::Color(255, 255, 255, 255));
    Gdiplus::Pen edge(bHover ? Gdiplus::Color(255, 40, 110, 200) : Gdiplus::Color(255, 110, 110, 110));
    Gdiplus::SolidBrush mark(bDisabled ? Gdiplus::Color(255, 150, 150, 150) : Gdiplus::Color(255, 40, 110, 200));
    const Gdiplus::Rect box(rc.X + 1, rc.Y + 1, rc.Width - 3, rc.Height - 3);
    const Gdiplus::Rect dot(rc.X + 4, rc.Y + 4, rc.Width - 9, rc.Height - 9);
    if (bRound) {
        g.FillEllipse(&back, box);
        g.DrawEllipse(&edge, box);
        if (bChecked) g.FillEllipse(&mark, dot);
    } else {
        g.FillRectangle(&back, box);
        g.DrawRectangle(&edge, box);
        if (bChecked) g.FillRectangle(&mark, dot);
    }
}

// A seven-segment digit, so the strip needs no font.
void DrawDigit(Gdiplus::Graphics& g, int nDigit, const Gdiplus::Rect& rc, const Gdiplus::Color& color)
{
    // Segments a..g, one bit each, per digit.
    static const BYTE kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    const int l = rc.X + 3, r = rc.GetRight() - 4, t = rc.Y + 2, b = rc.GetBottom() - 3, m = (t + b) / 2;
    const Gdiplus::Point ends[7][2] = {
        {{l, t}, {r, t}}, {{r, t}, {r, m}}, {{r, m}, {r, b}}, {{l, b}, {r, b}},
        {{l, m}, {l, b}}, {{l, t}, {l, m}}, {{l, m}, {r, m}},
    };
    Gdiplus::Pen pen(color, 2.5f);
    pen.SetStartCap(Gdiplus::LineCapRound);
    pen.SetEndCap(Gdiplus::LineCapRound);
    for (int i = 0; i < 7; ++i) {
        if (kSegments[nDigit] & (1 << i)) g.DrawLine(&pen, ends[i][0], ends[i][1]);
    }
}

// The pictures the gallery XML names, drawn into strFolder.
bool DrawGalleryPictures(const CString& strFolder)
{
    using Gdiplus::Color;
    using Gdiplus::Graphics;
    using Gdiplus::Rect;
    const Color kLine(255, 40, 80, 140);
    bool bOk = true;
    bOk &= SaveStrip(strFolder + L"btn4.png", 4, 100, 28,
                     [&](Graphics& g, int i, const Rect& rc) { FillFrame(g, rc, Shade(i), kLine); });
    bOk &= SaveStrip(strFolder + L"edit4.png", 4, 40, 26, [&](Graphics& g, int i, const Rect& rc) {
        FillFrame(g, rc, i == 3 ? Color(255, 235, 235, 235) : Color(255, 255, 255, 255),
                  i == 0 ? Color(255, 150, 160, 175) : Color(255, 60, 120, 200));
    });
    bOk &= SaveStrip(strFolder + L"drop4.png", 4, 20, 20, [&](Graphics& g, int i, const Rect& rc) {
        Gdiplus::SolidBrush brush(Shade(i));
        const Gdiplus::Point tri[] = {{rc.X + 5, rc.Y + 8}, {rc.X + 15, rc.Y + 8}, {rc.X + 10, rc.Y + 14}};
        g.FillPolygon(&brush, tri, 3);
    });
    // Tab under the mouse, selected tab.
    bOk &= SaveStrip(strFolder + L"tabhover2.png", 2, 80, 28, [&](Graphics& g, int i, const Rect& rc) {
        Gdiplus::SolidBrush back(i == 0 ? Color(255, 228, 236, 246) : Color(255, 255, 255, 255));
        Gdiplus::SolidBrush bar(Color(255, 47, 111, 176));
        g.FillRectangle(&back, rc);
        if (i == 1) g.FillRectangle(&bar, rc.X, rc.GetBottom() - 3, rc.Width, 3);
    });
    bOk &= SaveStrip(strFolder + L"check6.png", 6, 15, 15,
                     [](Graphics& g, int i, const Rect& rc) { DrawBox(g, i, rc, false); });
    bOk &= SaveStrip(strFolder + L"radio6.png", 6, 15, 15,
                     [](Graphics& g, int i, const Rect& rc) { DrawBox(g, i, rc, true); });
    bOk &= SaveStrip(strFolder + L"bar2.png", 2, 60, 8, [&](Graphics& g, int i, const Rect& rc) {
        FillFrame(g, rc, i == 0 ? Color(255, 225, 228, 232) : Color(255, 60, 170, 90), Color(255, 150, 160, 170));
    });
    bOk &= SaveStrip(strFolder + L"thumb4.png", 4, 12, 20,
                     [&](Graphics& g, int i, const Rect& rc) { FillFrame(g, rc, Shade(i), kLine); });
    bOk &= SaveStrip(strFolder + L"arrow4.png", 4, 14, 14, [&](Graphics& g, int i, const Rect& rc) {
        FillFrame(g, rc, i == 1 ? Color(255, 200, 215, 235) : Color(255, 225, 230, 238), Color(255, 150, 160, 170));
    });
    // Track, thumb normal, hover, dragged; vertical frames side by side, horizontal ones stacked.
    bOk &= SaveStrip(strFolder + L"scroll.png", 4, 14, 42, [&](Graphics& g, int i, const Rect& rc) {
        FillFrame(g, rc, i == 0 ? Color(255, 235, 238, 242) : Shade(i), Color(255, 190, 195, 205));
    });
    bOk &= SaveStrip(strFolder + L"scrollh.png", 1, 42, 56, [&](Graphics& g, int, const Rect& rc) {
        for (int i = 0; i < 4; ++i)
            FillFrame(g, Rect(rc.X, i * 14, rc.Width, 14), i == 0 ? Color(255, 235, 238, 242) : Shade(i),
                      Color(255, 190, 195, 205));
    });
    bOk &= SaveStrip(strFolder + L"digits.png", 10, 14, 22, [&](Graphics& g, int i, const Rect& rc) {
        DrawDigit(g, i, rc, Color(255, 200, 80, 30));
    });
    bOk &= SaveStrip(strFolder + L"spin8.png", 8, 24, 24, [&](Graphics& g, int i, const Rect& rc) {
        Gdiplus::Pen ring(Color(255, 210, 215, 225), 3);
        Gdiplus::Pen arc(Color(255, 47, 111, 176), 3);
        const Rect circle(rc.X + 3, rc.Y + 3, rc.Width - 7, rc.Height - 7);
        g.DrawEllipse(&ring, circle);
        g.DrawArc(&arc, circle, static_cast<Gdiplus::REAL>(i * 45), 90.0f);
    });
    bOk &= SaveStrip(strFolder + L"photo.png", 1, 64, 48, [](Graphics& g, int, const Rect& rc) {
        Gdiplus::LinearGradientBrush sky(rc, Color(255, 120, 180, 240), Color(255, 250, 220, 150),
                                         Gdiplus::LinearGradientModeVertical);
        g.FillRectangle(&sky, rc);
        Gdiplus::SolidBrush sun(Color(255, 250, 200, 60));
        g.FillEllipse(&sun, 40, 6, 14, 14);
        Gdiplus::SolidBrush hill(Color(255, 70, 150, 80));
        g.FillEllipse(&hill, -10, 30, 84, 40);
    });
    bOk &= SaveStrip(strFolder + L"split.png", 1, 6, 40, [](Graphics& g, int, const Rect& rc) {
        FillFrame(g, rc, Color(255, 180, 190, 205), Color(255, 150, 160, 175));
    });
    return bOk;
}

std::string ReadFile(const CString& strPath)
{
    std::ifstream in(CStringA(strPath).GetString(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

CString Utf8ToWide(const std::string& str)
{
    const int nLength = ::MultiByteToWideChar(CP_UTF8, 0, str.data(), static_cast<int>(str.size()), nullptr, 0);
    CString strWide;
    ::MultiByteToWideChar(CP_UTF8, 0, str.data(), static_cast<int>(str.size()), strWide.GetBuffer(nLength), nLength);
    strWide.ReleaseBuffer(nLength);
    return strWide;
}

// A fresh folder in the program's folder, ending with a backslash; removed with its files.
class TempFolder {
public:
    TempFolder()
    {
        m_strName.Format(L"vx_gallery_%lu", ::GetCurrentProcessId());
        m_strPath = DuiSystem::GetExePath() + m_strName + L"\\";
        ::CreateDirectoryW(m_strPath, nullptr);
    }
    ~TempFolder()
    {
        WIN32_FIND_DATAW data;
        HANDLE hFind = ::FindFirstFileW(m_strPath + L"*.png", &data);
        if (hFind != INVALID_HANDLE_VALUE) {
            do {
                ::DeleteFileW(m_strPath + data.cFileName);
            } while (::FindNextFileW(hFind, &data));
            ::FindClose(hFind);
        }
        ::RemoveDirectoryW(m_strPath);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const CString& Path() const { return m_strPath; }
    // The folder's name in the program's folder, as a skin names it.
    const CString& Name() const { return m_strName; }

private:
    CString m_strName;
    CString m_strPath;
};

// The framework rooted in the windows fixture skin with only its built-in controls.
class BuiltinFramework {
public:
    BuiltinFramework()
    {
        DuiSystem::SetRootPath(WindowTest::FixtureFolder() + L"\\");
        m_pSystem = new DuiSystem(::GetModuleHandleW(nullptr), 2052, L"", 11161, WindowTest::kTemplate, L"");
    }
    ~BuiltinFramework()
    {
        if (DuiSystem::GetInstance() == m_pSystem) DuiSystem::ReleaseInstance();
        DuiSystem::SetRootPath(L"");
    }
    BuiltinFramework(const BuiltinFramework&) = delete;
    BuiltinFramework& operator=(const BuiltinFramework&) = delete;

private:
    DuiSystem* m_pSystem = nullptr;  // owned through the framework's single instance
};

// One control per built-in tag (and a few children), found by name, made by the tag's class.
struct GalleryControl {
    const wchar_t* pszName;
    const wchar_t* pszTag;
};
const GalleryControl kControls[] = {
    {L"gallery.header", L"area"},          {L"gallery.title", L"text"},
    {L"gallery.button", L"button"},        {L"gallery.imgbtn", L"imgbtn"},
    {L"gallery.textbtn", L"textbtn"},      {L"gallery.linkbtn", L"linkbtn"},
    {L"gallery.hidebtn", L"hidebtn"},      {L"gallery.check.on", L"chkbtn"},
    {L"gallery.check.off", L"chkbtn"},     {L"gallery.radio.a", L"radiobtn"},
    {L"gallery.radio.b", L"radiobtn"},     {L"gallery.text", L"text"},
    {L"gallery.edit", L"edit"},            {L"gallery.myedit", L"Myedit"},
    {L"gallery.combo", L"combobox"},       {L"gallery.progress", L"progress"},
    {L"gallery.slider", L"slider"},        {L"gallery.imgstr", L"imgstr"},
    {L"gallery.animate", L"animateimg"},   {L"gallery.tab", L"tabctrl"},
    {L"tab.shapes", L"div"},               {L"gallery.picture", L"img"},
    {L"gallery.rect", L"rect"},            {L"gallery.frame", L"frame"},
    {L"gallery.area", L"area"},            {L"gallery.selectbox", L"selectbox"},
    {L"gallery.scrollv", L"scrollv"},      {L"gallery.scrollh", L"scrollh"},
    {L"gallery.panel", L"div"},            {L"gallery.panel.bottom", L"textbtn"},
    {L"gallery.layout", L"layout"},        {L"gallery.layout.left", L"rect"},
    {L"gallery.layout.right", L"rect"},    {L"gallery.native", L"nativewnd"},
    {L"gallery.menuitem", L"menuitem"},
};

// The pixels that are clearly not the background colour.
int CountPixelsUnlike(const VxTest::Capture& capture, COLORREF crBackground)
{
    int nCount = 0;
    for (int y = 0; y < capture.Height(); ++y) {
        for (int x = 0; x < capture.Width(); ++x)
            nCount += VxTest::ColorNear(capture.Pixel(x, y), crBackground, 8) ? 0 : 1;
    }
    return nCount;
}

constexpr COLORREF kBackground = RGB(0xF3, 0xF5, 0xF8);  // the dialog's "crbk"
constexpr COLORREF kPickerFirstCell = RGB(0xE0, 0x40, 0x40);  // the first "item" of the select box

// Repaints the whole window and its children and waits until nothing is left to paint.
void PaintNow(HWND hWnd)
{
    ::RedrawWindow(hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    VxTest::PumpUntil([hWnd]() { return !::GetUpdateRect(hWnd, nullptr, FALSE); });
}

// The control's pixel at the offset from its top left (its centre by default) has the colour.
bool PaintedAt(const VxTest::Capture& capture, CControlBase* pControl, COLORREF crExpected,
               CPoint ptOffset = CPoint(-1, -1))
{
    if (pControl == nullptr) return false;
    const CRect rc = pControl->GetRect();
    const CPoint pt = ptOffset.x < 0 ? rc.CenterPoint() : rc.TopLeft() + ptOffset;
    return VxTest::ColorNear(capture.Pixel(pt.x, pt.y), crExpected, 8);
}

class GalleryTest : public ::testing::Test {
protected:
    void SetUp() override { ::SetCursorPos(0, 0); }

    // The gallery dialog over the pictures drawn for it; null when something is missing.
    CDlgBase* OpenGallery()
    {
        if (!DrawGalleryPictures(pictures.Path())) return nullptr;
        CString strXml = Utf8ToWide(ReadFile(WindowTest::FixtureFolder() + L"\\xml\\dlg_gallery.xml"));
        if (strXml.IsEmpty()) return nullptr;
        strXml.Replace(L"{pictures}", pictures.Name());
        return DuiSystem::CreateDialogFromXml(strXml, nullptr, L"gallery", FALSE, 0, TRUE);
    }

    TempFolder pictures;
    BuiltinFramework framework;
};

TEST_F(GalleryTest, EveryBuiltinControlAppearsInOneDialogThatPaints)
{
    CDlgBase* pDlg = OpenGallery();
    ASSERT_NE(nullptr, pDlg);
    ASSERT_TRUE(::IsWindowVisible(pDlg->GetSafeHwnd()));
    for (const GalleryControl& control : kControls) {
        CControlBase* pControl = pDlg->GetControl(control.pszName);
        ASSERT_NE(nullptr, pControl) << CStringA(control.pszName).GetString();
        EXPECT_STREQ(control.pszTag, pControl->GetClassTag()) << CStringA(control.pszName).GetString();
    }

    auto* pHost = dynamic_cast<CDuiNativeWnd*>(pDlg->GetControl(L"gallery.native"));
    ASSERT_NE(nullptr, pHost);
    // Owned by the host once attached.
    const HWND hNative = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"A native edit window",
                                           WS_CHILD | ES_MULTILINE, 0, 0, 10, 10, pDlg->GetSafeHwnd(), nullptr,
                                           ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(pHost->AttachHwnd(hNative));
    pHost->ShowNativeWindow(TRUE);

    const HWND hDlg = pDlg->GetSafeHwnd();
    PaintNow(hDlg);
    EXPECT_TRUE(::IsWindowVisible(hNative));
    const VxTest::Capture capture = VxTest::Capture::FromWindow(hDlg);
    ASSERT_FALSE(capture.IsEmpty());
    EXPECT_GT(CountPixelsUnlike(capture, kBackground), 5000) << "the controls drew on the background";
    EXPECT_TRUE(PaintedAt(capture, pDlg->GetControl(L"gallery.rect"), RGB(0xE0, 0x70, 0x30))) << "the first page shows";
    // The skin's own pictures show: an image button's normal face, a progress bar's fill.
    EXPECT_TRUE(PaintedAt(capture, pDlg->GetControl(L"gallery.imgbtn"), RGB(70, 130, 200), CPoint(4, 4)));
    EXPECT_TRUE(PaintedAt(capture, pDlg->GetControl(L"gallery.progress"), RGB(60, 170, 90), CPoint(10, 4)));
    EXPECT_FALSE(VxTest::SaveWindowPng(hDlg, L"gallery").empty());

    auto* pTab = dynamic_cast<CDuiTabCtrl*>(pDlg->GetControl(L"gallery.tab"));
    ASSERT_NE(nullptr, pTab);
    pTab->SelectTab(1);
    PaintNow(hDlg);
    const VxTest::Capture picker = VxTest::Capture::FromWindow(hDlg);
    EXPECT_TRUE(PaintedAt(picker, pDlg->GetControl(L"gallery.selectbox"), kPickerFirstCell, CPoint(6, 6)))
        << "the second page shows its colour grid";
    EXPECT_FALSE(VxTest::SaveWindowPng(hDlg, L"gallery-picker").empty());
}

// Columns of the band [nLeft, nRight) of the control, over its height, holding the digits' ink.
int InkedColumns(const VxTest::Capture& capture, const CRect& rc, int nLeft, int nRight)
{
    int nInked = 0;
    for (int x = rc.left + nLeft; x < rc.left + nRight; ++x) {
        bool bInk = false;
        for (int y = rc.top; y < rc.bottom && !bInk; ++y)
            bInk = VxTest::ColorNear(capture.Pixel(x, y), RGB(200, 80, 30), 60);
        nInked += bInk ? 1 : 0;
    }
    return nInked;
}

// A character outside the basic plane (an emoji) is one character of the picture text: one
// cell's gap when the strip lacks it, and the digits after it stay in their places.
TEST_F(GalleryTest, APictureTextDrawsAnEmojiAsOneCharacter)
{
    CDlgBase* pDlg = OpenGallery();
    ASSERT_NE(nullptr, pDlg);
    auto* pString = dynamic_cast<CImageString*>(pDlg->GetControl(L"gallery.imgstr"));
    ASSERT_NE(nullptr, pString);
    // Given by the program, not by the skin: a skin's XML may not name a picture outside it.
    ASSERT_TRUE(pString->SetImage(pictures.Path() + L"digits.png"));
    ASSERT_EQ(S_OK, pString->SetMask(L"0123456789"));
    pString->SetTitle(L"2\U0001F6002");
    const HWND hDlg = pDlg->GetSafeHwnd();
    PaintNow(hDlg);
    const VxTest::Capture capture = VxTest::Capture::FromWindow(hDlg);
    VxTest::SaveWindowPng(hDlg, L"gallery-imgstr-emoji");
    constexpr int kCell = 14;  // the digit strip's cells
    const CRect rc = pString->GetRect();
    EXPECT_GT(InkedColumns(capture, rc, 0, kCell), 4) << "the first 2";
    EXPECT_EQ(0, InkedColumns(capture, rc, kCell, 2 * kCell)) << "one gap for the emoji";
    EXPECT_GT(InkedColumns(capture, rc, 2 * kCell, 3 * kCell), 4) << "the second 2 right after it";
    EXPECT_EQ(0, InkedColumns(capture, rc, 3 * kCell, 5 * kCell)) << "nothing after";
}

}  // namespace
