// The drop shadow: its bits (hollow where the window lies, a soft edge of known steps, clipped
// to its bitmap for any size), its window placed around a real dialog and kept in step with
// it, the picture shadow, and the parent's window procedure when the shadow object goes first
// or a second shadow takes over.
//
// The screen shows a layered window's premultiplied pixels; over a backdrop without red a red
// shadow's red channel is its alpha whether or not anything composes the screen.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "PopupTestKit.h"
#include "WndShadow.h"

using namespace PopupTest;

namespace {

const COLORREF kRed = RGB(255, 0, 0);
// Compared with GetState() by equality, so a missing bit and an extra one both fail.
constexpr BYTE kAllStates = CWndShadow::STATE_ENABLED | CWndShadow::STATE_SHOWN | CWndShadow::STATE_PARENT_VISIBLE;

// ---- A plain top-level window with a rectangular region ----------------------------------------

int g_nParentMessages = 0;  // messages that reached the parent's own procedure

// Counts before the default handling. Creating and showing a window count too, so tests take the
// number just before they send a message and compare the difference.
LRESULT CALLBACK ParentProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    ++g_nParentMessages;
    return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

// Owns one pop-up window for the length of a test. It gets an explicit region because the shadow
// takes its shape from there: without one the computed bits stay clear, as
// WindowWithoutRegionGetsAClearShadow shows.
class PlainWindow {
public:
    PlainWindow(CRect rc, bool bVisible = true)
    {
        // A function static registers the class on the first construction and keeps the atom;
        // registering the same name again in the process would fail and leave no usable atom.
        static const ATOM s_atom = [] {
            WNDCLASSW wc = {};
            wc.lpfnWndProc = &ParentProc;
            wc.hInstance = ::GetModuleHandleW(nullptr);
            wc.lpszClassName = L"VxShadowParent";
            wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
            return ::RegisterClassW(&wc);
        }();
        // The class atom travels in the low word of the class name pointer, which CreateWindowExW
        // accepts in place of a string.
        m_hWnd = ::CreateWindowExW(0, reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(s_atom)), L"", WS_POPUP,
                                   rc.left, rc.top, rc.Width(), rc.Height(), nullptr, nullptr,
                                   ::GetModuleHandleW(nullptr), nullptr);
        ::SetWindowRgn(m_hWnd, ::CreateRectRgn(0, 0, rc.Width(), rc.Height()), FALSE);  // the system owns it
        if (bVisible) ::ShowWindow(m_hWnd, SW_SHOWNA);
    }
    ~PlainWindow()
    {
        // A window can be gone before its wrapper, so the handle is checked before it is
        // destroyed.
        if (::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
    }
    // A copy would hold the same handle and destroy the window while the other object still uses
    // it.
    PlainWindow(const PlainWindow&) = delete;
    PlainWindow& operator=(const PlainWindow&) = delete;

    HWND Get() const { return m_hWnd; }
    // Reads the procedure on top of the chain at this moment, so it changes when a subclass is put
    // on or taken off.
    WNDPROC Procedure() const { return reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(m_hWnd, GWLP_WNDPROC)); }

private:
    HWND m_hWnd = nullptr;
};

// The computed bits of a shadow over a window, seen top-down, with a guard band after the
// bitmap that must stay untouched.
class ShadowBits {
public:
    static constexpr DWORD kGuard = 0xDEADBEEF;
    // 4096 values of 4 bytes catch writes up to 16 KB past the last pixel. Writes before the start
    // of the buffer are not noticed.
    static constexpr size_t kGuardCount = 4096;

    // Sizes the buffer by the shadow's own GetBitmapSize and has the bits computed at once,
    // without a shadow window or the screen. The parent window is needed only during construction.
    ShadowBits(const CWndShadow& shadow, HWND hParent)
    {
        CRect rcParent;
        ::GetWindowRect(hParent, &rcParent);
        m_size = shadow.GetBitmapSize(rcParent.Size());
        // A strongly negative shadow size can give a negative width or height. Cut to 0 it makes
        // nPixels 0, and the whole buffer is then guard band.
        const size_t nWidth = static_cast<size_t>(std::max(m_size.cx, 0L));
        const size_t nPixels = nWidth * static_cast<size_t>(std::max(m_size.cy, 0L));
        m_bits.assign(nPixels + kGuardCount, kGuard);
        // Pixels start at 0, so one the computation leaves alone reads as clear, while the band
        // behind them keeps kGuard.
        std::fill(m_bits.begin(), m_bits.begin() + static_cast<std::ptrdiff_t>(nPixels), 0u);
        shadow.ComputeShadowBits(m_bits.data(), hParent, rcParent);
        m_nPixels = nPixels;
    }

    CSize Size() const { return m_size; }
    BYTE Alpha(int x, int y) const { return static_cast<BYTE>(Value(x, y) >> 24); }
    // Takes y from the top: in a bitmap 300 high, y = 0 reads row 299 of the buffer and y = 299
    // reads row 0. Keep x and y inside Size(): an x equal to the width reads the row above or the
    // guard band, and at() does not object.
    DWORD Value(int x, int y) const
    {
        const size_t nRow = static_cast<size_t>(m_size.cy - 1 - y);  // bottom-up
        return m_bits.at(nRow * static_cast<size_t>(m_size.cx) + static_cast<size_t>(x));
    }
    bool GuardIntact() const
    {
        return std::all_of(m_bits.begin() + static_cast<std::ptrdiff_t>(m_nPixels), m_bits.end(),
                           [](DWORD dw) { return dw == kGuard; });
    }

private:
    CSize m_size;
    size_t m_nPixels = 0;
    std::vector<DWORD> m_bits;  // bottom-up, then the guard band
};

// Each test gets a fresh framework and a registered shadow class. Tests that read the screen call
// OpenShadowed; those about bits or window procedures make do with a PlainWindow.
class ShadowWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::SetCursorPos(0, 0);
        // The result is not checked, because registering a class that is already there returns
        // FALSE.
        CWndShadow::RegisterShadowClass(AfxGetInstanceHandle());
    }

    // A dialog over a backdrop without red, with the shadow turned red. Both stay on top, away
    // from the middle of the screen, where other programs on a shared display open theirs.
    std::unique_ptr<CDlgBase> OpenShadowed(const CString& strAttributes)
    {
        pBackdrop = OpenDialog(L"<dlg width='460' height='360' crbk='000001' topmost='1'/>");
        pBackdrop->SetWindowPos(nullptr, 800, 640, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        auto pDialog = OpenDialog(L"<dlg width='300' height='200' crbk='00FF00' topmost='1' " + strAttributes + L"/>");
        // At the sizes in the XML the dialog spans 880 to 1180 and the backdrop 800 to 1260,
        // leaving 80 pixels of backdrop on each side. The widest shadow opened here reaches 10, so
        // its edge pixels lie over the backdrop.
        pDialog->SetWindowPos(nullptr, 880, 720, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        // The colour a shadow starts with is black, whose red channel would read 0 at any alpha.
        // Red at 255 premultiplies to the alpha itself.
        pDialog->GetShadowWindow().SetShadowColor(kRed);
        Settle(pDialog->m_hWnd);
        return pDialog;
    }

    // Negative margins pull an edge inward: -5, -5, 5, 5 moves the rectangle by 5 right and down
    // without resizing it, which is how a shadow of size 0 with offset (5, 5) lies.
    static CRect Inflated(const CRect& rc, int nLeft, int nTop, int nRight, int nBottom)
    {
        return CRect(rc.left - nLeft, rc.top - nTop, rc.right + nRight, rc.bottom + nBottom);
    }

    // Declared before pBackdrop, so it is destroyed after it: the backdrop dialog still has its
    // framework when it closes.
    Framework framework;
    std::unique_ptr<CDlgBase> pBackdrop;
};

// ---- Settings and colours ----------------------------------------------------------------------

TEST_F(ShadowWindowTest, PremultipliesEachChannelByTheAlpha)
{
    struct Case {
        COLORREF crColor;
        BYTE nAlpha;
        // Laid out as 0x00RRGGBB, unlike a COLORREF, which keeps red in the low byte. The top byte
        // stays 0: the alpha is not part of the result.
        DWORD dwExpected;
    };
    // Traced for RGB(255, 128, 0) at 150: red 255 * 150 / 255 = 150 = 0x96, green 75 = 0x4B, blue
    // 0, together 0x00964B00. The division cuts rather than rounds.
    const Case cases[] = {
        {RGB(255, 255, 255), 255, 0x00FFFFFF},
        {RGB(255, 128, 0), 150, 0x00964B00},  // 128 * 150 / 255 = 75
        {RGB(10, 20, 30), 0, 0x00000000},
        {RGB(0, 0, 255), 1, 0x00000001},
        {RGB(100, 0, 0), 254, 0x00630000},  // 100 * 254 / 255 = 99.6, cut to 99
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.dwExpected, CWndShadow::PremultiplyColor(c.crColor, c.nAlpha)) << std::hex << c.crColor;
    }
}

TEST_F(ShadowWindowTest, SettersRefuseOutOfRangeValuesAndKeepTheOldOne)
{
    CWndShadow shadow;
    EXPECT_EQ(0, shadow.GetShadowSize());
    EXPECT_EQ(5u, shadow.GetShadowSharpness());
    EXPECT_EQ(150u, shadow.GetShadowDarkness());
    EXPECT_EQ(CPoint(5, 5), shadow.GetShadowOffset());

    // Each setting as one number: size, sharpness, darkness, offset x * 100 + offset y.
    enum Setting { SIZE, SHARPNESS, DARKNESS, OFFSET };
    auto read = [](const CWndShadow& s, Setting setting) -> int {
        switch (setting) {
        case SIZE: return s.GetShadowSize();
        case SHARPNESS: return static_cast<int>(s.GetShadowSharpness());
        case DARKNESS: return static_cast<int>(s.GetShadowDarkness());
        default: return s.GetShadowOffset().x * 100 + s.GetShadowOffset().y;
        }
    };
    auto write = [](CWndShadow& s, Setting setting, int nValue) -> BOOL {
        switch (setting) {
        case SIZE: return s.SetShadowSize(nValue);
        case SHARPNESS: return s.SetShadowSharpness(static_cast<UINT>(nValue));
        case DARKNESS: return s.SetShadowDarkness(static_cast<UINT>(nValue));
        // Splits the packed offset by truncating division, so both parts take the sign of the
        // number: -2020 gives (-20, -20), -21 gives (0, -21), 2100 gives (21, 0). Offsets with
        // mixed signs cannot be written this way.
        default: return s.SetShadowOffset(nValue / 100, nValue % 100);
        }
    };
    struct Case {
        Setting setting;
        int nValue;
        BOOL bAccepted;
        int nAfter;
    };
    // Pairs sit on either side of a limit: 20 is taken and 21 refused, 255 taken and 256 refused.
    // For a refused value nAfter is the default, for instance 505 for the offset (5, 5).
    const Case cases[] = {
        {SIZE, 21, FALSE, 0},           {SIZE, -21, FALSE, 0},           {SIZE, 20, TRUE, 20},
        {SIZE, -20, TRUE, -20},         {SHARPNESS, 21, FALSE, 5},       {SHARPNESS, 20, TRUE, 20},
        {DARKNESS, 256, FALSE, 150},    {DARKNESS, 255, TRUE, 255},      {OFFSET, 2100, FALSE, 505},
        {OFFSET, -21, FALSE, 505},      {OFFSET, -2020, TRUE, -2020},    {OFFSET, 1919, TRUE, 1919},
    };
    for (const Case& c : cases) {
        // A new shadow for each row, so an accepted value cannot pass for the default that the
        // next refusal should leave in place.
        CWndShadow fresh;
        EXPECT_EQ(c.bAccepted, write(fresh, c.setting, c.nValue)) << c.setting << ": " << c.nValue;
        EXPECT_EQ(c.nAfter, read(fresh, c.setting)) << c.setting << ": " << c.nValue;
    }
}

// ---- Computed bits -------------------------------------------------------------------------------

TEST_F(ShadowWindowTest, DefaultShadowIsHollowUnderTheWindowWithAFiveStepEdgeRightAndBelow)
{
    // Size 0 makes the bitmap as large as the window, 400 x 300. Shifted by (5, 5), its columns up
    // to 394 and rows up to 294 lie over the window, leaving columns 395 to 399 and rows 295 to
    // 299 in view.
    PlainWindow window(CRect(100, 100, 500, 400));
    CWndShadow shadow;
    const ShadowBits bits(shadow, window.Get());
    ASSERT_EQ(CSize(400, 300), bits.Size());
    // The window (shifted by the offset 5, 5) hides everything but a 5-pixel band.
    for (CPoint pt : {CPoint(0, 0), CPoint(200, 150), CPoint(394, 294), CPoint(394, 10), CPoint(10, 294)})
        EXPECT_EQ(0, bits.Alpha(pt.x, pt.y)) << pt.x << "," << pt.y;
    const BYTE kSteps[] = {125, 100, 75, 50, 24};  // 150 x (1 - d / 6), truncated, d = 1..5
    // d = 1 is column 395 and d = 5 the last one, 399. The tolerance of 1 absorbs truncation: at d
    // = 5 the exact value is 150 x 1 / 6 = 25, the table says 24.
    for (int d = 1; d <= 5; ++d) {
        EXPECT_NEAR(kSteps[d - 1], bits.Alpha(394 + d, 150), 1) << "right band at " << d;
        EXPECT_NEAR(kSteps[d - 1], bits.Alpha(200, 294 + d), 1) << "bottom band at " << d;
    }
    // Black: premultiplied colour 0 under the alpha.
    EXPECT_EQ(0u, bits.Value(395, 150) & 0x00FFFFFF);
    // The fade begins 5 pixels in from the bitmap's edges. This corner is 5 away both across and
    // down, about 7.1 diagonally, while the fade reaches 0 at 6.
    EXPECT_EQ(0, bits.Alpha(399, 0)) << "the corner beyond the kernel stays clear";
    EXPECT_TRUE(bits.GuardIntact());
}

// Sharpness 0 removes the fade, so the halo keeps the default darkness of 150 right up to its rim.
// Size 4 around a 200 x 100 window gives 208 x 108, with the window at columns 4 to 203 and rows 4
// to 103.
TEST_F(ShadowWindowTest, SharpnessZeroGivesAHardHaloAtFullDarkness)
{
    PlainWindow window(CRect(100, 100, 300, 200));
    CWndShadow shadow;
    shadow.SetShadowSharpness(0);
    shadow.SetShadowSize(4);
    shadow.SetShadowOffset(0, 0);
    shadow.SetShadowColor(kRed);
    const ShadowBits bits(shadow, window.Get());
    ASSERT_EQ(CSize(208, 108), bits.Size());
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(150, bits.Alpha(x, 50)) << "left at " << x;
        EXPECT_EQ(150, bits.Alpha(204 + x, 50)) << "right at " << x;
        EXPECT_EQ(150, bits.Alpha(100, x)) << "top at " << x;
    }
    // The top byte is the alpha, 150 = 0x96, and the next one the premultiplied red, also 0x96;
    // green and blue stay 0.
    EXPECT_EQ(0x96960000u, bits.Value(1, 50)) << "alpha 150, red 255 x 150 / 255";
    EXPECT_EQ(0, bits.Alpha(100, 50)) << "hollow under the window";
    // The window's nearest corner is at (4, 4), about 5.7 pixels away on the diagonal, so the halo
    // has rounded corners.
    EXPECT_EQ(0, bits.Alpha(0, 0)) << "corner farther than 4 from the window";
    EXPECT_TRUE(bits.GuardIntact());
}

// Judges the bitmap's size and the guard band, not the picture. The rows combine extreme sizes,
// sharpnesses and offsets of both signs with small windows, where row and column arithmetic most
// easily runs past an edge.
TEST_F(ShadowWindowTest, AnySizeStaysInsideItsBitmap)
{
    struct Case {
        CSize sizeWindow;
        int nSize;
        UINT nSharpness;
        CPoint ptOffset;
    };
    const Case cases[] = {
        {CSize(40, 40), -5, 5, CPoint(5, 5)},  // parent rows fall above and below the table
        {CSize(40, 30), -14, 0, CPoint(-20, 20)},
        {CSize(12, 300), -5, 20, CPoint(20, -20)},
        {CSize(50, 50), 20, 0, CPoint(-20, -20)},  // kernel wider than the core
        {CSize(1, 1), 20, 20, CPoint(20, 20)},
        {CSize(3, 3), 0, 20, CPoint(0, 0)},  // shrunk away entirely
    };
    for (const Case& c : cases) {
        PlainWindow window(CRect(CPoint(200, 200), c.sizeWindow));
        CWndShadow shadow;
        shadow.SetShadowSize(c.nSize);
        shadow.SetShadowSharpness(c.nSharpness);
        shadow.SetShadowOffset(c.ptOffset.x, c.ptOffset.y);
        const ShadowBits bits(shadow, window.Get());
        // The size counts on both sides: 40 x 30 with -14 gives 12 x 2, and 1 x 1 with 20 gives 41
        // x 41. Sharpness and offset do not change the bitmap.
        EXPECT_EQ(c.sizeWindow + CSize(2 * c.nSize, 2 * c.nSize), bits.Size());
        EXPECT_TRUE(bits.GuardIntact()) << c.sizeWindow.cx << "x" << c.sizeWindow.cy << " size " << c.nSize;
    }
}

TEST_F(ShadowWindowTest, WindowWithoutRegionGetsAClearShadow)
{
    PlainWindow window(CRect(100, 100, 200, 200));
    ::SetWindowRgn(window.Get(), nullptr, FALSE);
    CWndShadow shadow;
    shadow.SetShadowSize(6);
    const ShadowBits bits(shadow, window.Get());
    // Samples a grid of every seventh pixel, 16 by 16 in this 112 x 112 bitmap, and stops at the
    // first one that is not clear.
    for (int y = 0; y < bits.Size().cy; y += 7) {
        for (int x = 0; x < bits.Size().cx; x += 7) ASSERT_EQ(0, bits.Alpha(x, y)) << x << "," << y;
    }
}

TEST_F(ShadowWindowTest, ASizeThatLeavesNoPixelDrawsNothing)
{
    PlainWindow window(CRect(100, 100, 120, 120));
    CWndShadow shadow;
    ASSERT_TRUE(shadow.AttachToParent(window.Get()));
    // The setter takes -15 because it knows only its own range, up to 20 either way. Whether a
    // picture remains depends on the parent's size, so it is Refresh that reports the failure.
    ASSERT_TRUE(shadow.SetShadowSize(-15));  // 20 - 30: no bitmap
    EXPECT_FALSE(shadow.Refresh(window.Get()));
    EXPECT_EQ(CSize(0, 0), WindowRect(shadow.GetShadowHWnd()).Size()) << "the old picture does not stay";
    // Going back to a usable size must bring the picture back: an empty shadow stays attached and
    // can be refreshed again.
    ASSERT_TRUE(shadow.SetShadowSize(0));
    EXPECT_TRUE(shadow.Refresh(window.Get()));
    EXPECT_EQ(CSize(20, 20), WindowRect(shadow.GetShadowHWnd()).Size());
}

// ---- The shadow window ---------------------------------------------------------------------------

TEST_F(ShadowWindowTest, ComputedShadowSurroundsTheDialogAndFadesOutward)
{
    auto pDialog = OpenShadowed(L"shadow-size='8'");
    CWndShadow& shadow = pDialog->GetShadowWindow();
    ASSERT_NE(nullptr, shadow.GetShadowHWnd());
    EXPECT_EQ(kAllStates, shadow.GetState());
    // An owned window stays above its owner in the z-order, so the shadow lies over the dialog.
    // That is why its middle has to be clear.
    EXPECT_EQ(pDialog->m_hWnd, ::GetWindow(shadow.GetShadowHWnd(), GW_OWNER));
    // With this style on a layered window, mouse input passes through to what lies below, here the
    // dialog.
    EXPECT_NE(0, ::GetWindowLongPtrW(shadow.GetShadowHWnd(), GWL_EXSTYLE) & WS_EX_TRANSPARENT);
    const CRect rcDialog = WindowRect(pDialog->m_hWnd);
    const CRect rcShadow = WindowRect(shadow.GetShadowHWnd());
    EXPECT_EQ(Inflated(rcDialog, 8, 8, 8, 8), rcShadow) << "offset (0, 0): 8 pixels on every side";

    const VxTest::Capture shot = ScreenShot(rcShadow);
    shot.SavePng(L"shadow_computed");
    const int y = rcShadow.Height() / 2;
    // Columns 0 to 7 are the left shadow, so column 8 is the first one over the dialog.
    EXPECT_TRUE(VxTest::ColorNear(RGB(0, 255, 0), shot.Pixel(8, y))) << "the dialog shows through the hollow";
    // Size 8, sharpness 5: solid to 3 pixels out, then 150 x (1 - (d - 3) / 6).
    const int kAlphas[] = {150, 150, 150, 125, 100, 75, 50, 24};
    // d counts outward from the dialog. The right shadow starts at Width - 8, so d = 1 lands there
    // and d = 8 on the last column, Width - 1; on the left and top the same steps run from 7 down
    // to 0.
    for (int d = 1; d <= 8; ++d) {
        EXPECT_NEAR(kAlphas[d - 1], GetRValue(shot.Pixel(rcShadow.Width() - 9 + d, y)), 2) << "right, " << d << " out";
        EXPECT_NEAR(kAlphas[d - 1], GetRValue(shot.Pixel(8 - d, y)), 2) << "left, " << d << " out";
        EXPECT_NEAR(kAlphas[d - 1], GetRValue(shot.Pixel(rcShadow.Width() / 2, 8 - d)), 2) << "top, " << d << " out";
    }
}

TEST_F(ShadowWindowTest, ShadowFollowsMovesAndHidesWhileTheDialogIsMaximised)
{
    auto pDialog = OpenShadowed(L"shadow-size='6'");
    CWndShadow& shadow = pDialog->GetShadowWindow();
    const HWND hShadow = shadow.GetShadowHWnd();

    pDialog->SetWindowPos(nullptr, 150, 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Settle(pDialog->m_hWnd);
    EXPECT_EQ(Inflated(WindowRect(pDialog->m_hWnd), 6, 6, 6, 6), WindowRect(hShadow));

    pDialog->ShowWindow(SW_MAXIMIZE);
    Settle(pDialog->m_hWnd);
    EXPECT_FALSE(::IsWindowVisible(hShadow));
    // Maximising takes away the shown bit. Only that bit is tested here, since the dialog itself
    // is still visible.
    EXPECT_EQ(0, shadow.GetState() & CWndShadow::STATE_SHOWN);

    pDialog->ShowWindow(SW_RESTORE);
    Settle(pDialog->m_hWnd);
    EXPECT_TRUE(::IsWindowVisible(hShadow));
    EXPECT_EQ(Inflated(WindowRect(pDialog->m_hWnd), 6, 6, 6, 6), WindowRect(hShadow));

    pDialog->ShowWindow(SW_HIDE);
    // Checked without pumping messages: the shadow must hide within the ShowWindow call. Showing
    // again goes through a posted message and therefore has to be waited for below.
    EXPECT_FALSE(::IsWindowVisible(hShadow));
    EXPECT_EQ(CWndShadow::STATE_ENABLED, shadow.GetState());
    pDialog->ShowWindow(SW_SHOW);
    // Shown again through the size message the shadow posts to a pop-up.
    EXPECT_TRUE(VxTest::PumpUntil([hShadow]() { return ::IsWindowVisible(hShadow) != FALSE; }));
    EXPECT_EQ(Inflated(WindowRect(pDialog->m_hWnd), 6, 6, 6, 6), WindowRect(hShadow));
}

TEST_F(ShadowWindowTest, PictureShadowStretchesThePictureAroundTheDialogByItsBorders)
{
    // A half-transparent blue frame, 10 pixels wide, around a clear middle.
    auto pDialog = OpenShadowed(
        L"img-shadow='skins\\shadow_frame_30x30.png' shadow-wlt='10' shadow-hlt='10' shadow-wrb='10' shadow-hrb='10'");
    CWndShadow& shadow = pDialog->GetShadowWindow();
    ASSERT_NE(nullptr, shadow.GetShadowImage());
    EXPECT_NE(pDialog->GetShadowImage(), shadow.GetShadowImage()) << "the shadow keeps a copy of its own";
    const CRect rcShadow = WindowRect(shadow.GetShadowHWnd());
    EXPECT_EQ(Inflated(WindowRect(pDialog->m_hWnd), 10, 10, 10, 10), rcShadow) << "placed by the borders";

    const VxTest::Capture shot = ScreenShot(rcShadow);
    shot.SavePng(L"shadow_picture");
    // Blue at half alpha, premultiplied: 255 x 127 / 255.
    const COLORREF crHalfBlue = RGB(0, 0, 127);
    const int xMiddle = rcShadow.Width() / 2;
    const int yMiddle = rcShadow.Height() / 2;
    struct Probe {
        CPoint point;
        COLORREF color;
    };
    // With the dialog at 300 x 200 the shadow is 320 x 220. The first five points lie within the
    // 10-pixel borders, corner included, since a picture fills its corners where the computed
    // shadow leaves them clear; the last, (160, 110), is the stretched middle.
    const Probe probes[] = {
        {CPoint(5, yMiddle), crHalfBlue},
        {CPoint(rcShadow.Width() - 3, yMiddle), crHalfBlue},
        {CPoint(xMiddle, 3), crHalfBlue},
        {CPoint(xMiddle, rcShadow.Height() - 3), crHalfBlue},
        {CPoint(2, 2), crHalfBlue},
        {CPoint(xMiddle, yMiddle), RGB(0, 255, 0)},  // the picture's clear middle shows the dialog
    };
    for (const Probe& probe : probes)
        EXPECT_TRUE(VxTest::ColorNear(probe.color, shot.Pixel(probe.point.x, probe.point.y), 3))
            << probe.point.x << "," << probe.point.y << ": " << std::hex << shot.Pixel(probe.point.x, probe.point.y);

    // The dialog may replace its picture while the shadow lives: the shadow draws its own copy.
    ASSERT_EQ(S_OK, pDialog->SetAttribute(L"img-shadow", L"skins\\bg_blue_64.png", FALSE));
    EXPECT_TRUE(shadow.Refresh(pDialog->m_hWnd));
}

// ---- Lifetime ------------------------------------------------------------------------------------

TEST_F(ShadowWindowTest, DeletingTheShadowFirstGivesTheParentItsProcedureBack)
{
    PlainWindow window(CRect(100, 100, 300, 250));
    // Read before attaching, as the attach replaces the window's procedure with ParentWindowProc.
    const WNDPROC pfnOwn = window.Procedure();
    auto pShadow = std::make_unique<CWndShadow>();
    ASSERT_TRUE(pShadow->AttachToParent(window.Get()));
    EXPECT_EQ(&CWndShadow::ParentWindowProc, window.Procedure());
    const HWND hShadow = pShadow->GetShadowHWnd();
    EXPECT_TRUE(::IsWindowVisible(hShadow));

    pShadow.reset();
    EXPECT_EQ(pfnOwn, window.Procedure());
    EXPECT_FALSE(::IsWindow(hShadow));
    // Two messages are sent and the count must rise by exactly 2: a lower number means the window
    // lost messages, a higher one that they arrive twice.
    const int nBefore = g_nParentMessages;
    ::SendMessageW(window.Get(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(220, 160));
    ::SendMessageW(window.Get(), WM_MOVE, 0, MAKELPARAM(10, 10));
    EXPECT_EQ(nBefore + 2, g_nParentMessages);
}

// Another subclass, put on after the shadow's.
WNDPROC g_pfnBelowOuter = nullptr;
int g_nOuterMessages = 0;
// Passes each message on through g_pfnBelowOuter, so that variable must hold the procedure
// replaced by this one before a message arrives.
LRESULT CALLBACK OuterProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    ++g_nOuterMessages;
    return ::CallWindowProcW(g_pfnBelowOuter, hWnd, uMsg, wParam, lParam);
}

// The chain is OuterProc, then the shadow's procedure, then ParentProc. Once the shadow is deleted
// its procedure is still called by OuterProc, so it has to go on forwarding without a shadow
// object.
TEST_F(ShadowWindowTest, AShadowUnderAnotherSubclassKeepsForwardingAfterItGoes)
{
    auto pWindow = std::make_unique<PlainWindow>(CRect(100, 100, 300, 250));
    auto pShadow = std::make_unique<CWndShadow>();
    ASSERT_TRUE(pShadow->AttachToParent(pWindow->Get()));
    g_pfnBelowOuter = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(pWindow->Get(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&OuterProc)));

    pShadow.reset();
    // Putting the old procedure back into the window would drop OuterProc from the chain, so the
    // window's procedure must stay as it is.
    EXPECT_EQ(&OuterProc, pWindow->Procedure()) << "the outer subclass is not cut off";
    const int nOwnBefore = g_nParentMessages;
    const int nOuterBefore = g_nOuterMessages;
    ::SendMessageW(pWindow->Get(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(200, 150));
    EXPECT_EQ(nOuterBefore + 1, g_nOuterMessages);
    EXPECT_EQ(nOwnBefore + 1, g_nParentMessages) << "the message still reaches the window's own procedure";

    // A new shadow on the same window takes the forwarding entry instead of chaining again.
    CWndShadow again;
    ASSERT_TRUE(again.AttachToParent(pWindow->Get()));
    ::SendMessageW(pWindow->Get(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(200, 150));
    // Two WM_SIZE messages since nOwnBefore, each delivered once. The count also spans the attach,
    // which must not send the window anything of its own.
    EXPECT_EQ(nOwnBefore + 2, g_nParentMessages);
    // The window goes while the shadow object still lives, the reverse of the order above; the
    // shadow must then let go of the handle.
    pWindow.reset();  // WM_NCDESTROY ends the forwarding
    EXPECT_EQ(nullptr, again.GetParentHWnd());
}

TEST_F(ShadowWindowTest, ASecondShadowOnTheSameWindowTakesOverWithoutChainingTwice)
{
    PlainWindow window(CRect(100, 100, 300, 250));
    CWndShadow first;
    CWndShadow second;
    ASSERT_TRUE(first.AttachToParent(window.Get()));
    const HWND hFirst = first.GetShadowHWnd();
    ASSERT_TRUE(second.AttachToParent(window.Get()));
    // Attaching the second shadow detaches the first: its window is destroyed and its state and
    // parent handle are cleared, though the object itself lives on to the end of the test.
    EXPECT_FALSE(::IsWindow(hFirst));
    EXPECT_EQ(0, first.GetState());
    EXPECT_EQ(nullptr, first.GetParentHWnd());

    const int nBefore = g_nParentMessages;
    ::SendMessageW(window.Get(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(200, 150));
    EXPECT_EQ(nBefore + 1, g_nParentMessages) << "once through the shadow procedure";
    ::SendMessageW(window.Get(), WM_MOVE, 0, MAKELPARAM(120, 130));
    // The window has not really moved; only the message says (120, 130). The shadow goes by the
    // window's actual rectangle, so it lies at 105, 105 to 305, 255.
    EXPECT_EQ(Inflated(WindowRect(window.Get()), -5, -5, 5, 5), WindowRect(second.GetShadowHWnd()))
        << "size 0, offset 5, 5";
}

TEST_F(ShadowWindowTest, ADialogDeletedWithItsWindowOpenTakesItsShadowAlong)
{
    auto pDialog = OpenShadowed(L"shadow-size='5'");
    // Both handles are copied out first, because the dialog and the shadow inside it are gone
    // after the reset.
    const HWND hDialog = pDialog->m_hWnd;
    const HWND hShadow = pDialog->GetShadowWindow().GetShadowHWnd();
    ASSERT_TRUE(::IsWindow(hShadow));
    pDialog.reset();
    EXPECT_FALSE(::IsWindow(hDialog));
    EXPECT_FALSE(::IsWindow(hShadow));
    VxTest::PumpPending();  // nothing left behind reaches a deleted object
}

TEST_F(ShadowWindowTest, AttachingNeedsAWindowAndADialogThatAsksForAShadow)
{
    CWndShadow shadow;
    EXPECT_FALSE(shadow.AttachToParent(nullptr));
    // A handle that is not null but is meant to name no window, so the refusal must come from a
    // check of the window and not merely of null.
    EXPECT_FALSE(shadow.AttachToParent(reinterpret_cast<HWND>(static_cast<INT_PTR>(0x7FFF0))));
    EXPECT_EQ(0, shadow.GetState());
    // SetUp has already registered the class, so this call is a repeat.
    EXPECT_FALSE(CWndShadow::RegisterShadowClass(AfxGetInstanceHandle())) << "registered once only";

    auto pDialog = OpenDialog(L"<dlg width='200' height='100'/>");
    // The XML names no shadow attribute, and AttachToDialog refuses before any shadow window is
    // made.
    EXPECT_FALSE(pDialog->GetShadowWindow().AttachToDialog(*pDialog));
    EXPECT_EQ(nullptr, pDialog->GetShadowWindow().GetShadowHWnd());
}

TEST_F(ShadowWindowTest, AHiddenParentGetsItsShadowWhenShown)
{
    PlainWindow window(CRect(100, 100, 300, 250), false);
    CWndShadow shadow;
    ASSERT_TRUE(shadow.AttachToParent(window.Get()));
    // Attaching to a hidden window succeeds, but with neither the shown nor the parent-visible bit
    // set.
    EXPECT_EQ(CWndShadow::STATE_ENABLED, shadow.GetState());
    EXPECT_FALSE(::IsWindowVisible(shadow.GetShadowHWnd()));
    ::ShowWindow(window.Get(), SW_SHOWNA);
    const HWND hShadow = shadow.GetShadowHWnd();
    // Messages have to be pumped here, as the shadow may appear only after ShowWindow has
    // returned.
    EXPECT_TRUE(VxTest::PumpUntil([hShadow]() { return ::IsWindowVisible(hShadow) != FALSE; }));
    EXPECT_EQ(kAllStates, shadow.GetState());
}

}  // namespace
