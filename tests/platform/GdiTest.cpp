// The GDI wrappers: they free what they own and nothing else, select objects
// back as typed wrappers and draw what the class library's routines draw.
#include <afxwin.h>

#include <gtest/gtest.h>

#include "TestSupport.h"

namespace {

// Wine accepts a GDI handle whose upper 16 bits are 0, so probing every
// 16-bit value counts the live GDI objects of the process.
int CountGdiObjects()
{
    // The total also includes objects the tests did not make, so only the difference between two
    // counts means anything.
    int count = 0;
    for (ULONG_PTR i = 1; i <= 0xFFFF; ++i) {
        if (::GetObjectType(reinterpret_cast<HGDIOBJ>(i)) != 0)
            ++count;
    }
    return count;
}

// A 32-bit top-down memory surface to draw on and read back.
struct Surface {
    Surface(int width, int height) : width(width)
    {
        dc.CreateCompatibleDC(nullptr);
        // The pixel memory belongs to the bitmap, so bits is valid only as long as the bitmap
        // lives. Drawing on dc reaches this memory only after the bitmap is selected below.
        bitmap.CreateDIBSection32(width, height, reinterpret_cast<void**>(&bits));
        old = dc.SelectObject(&bitmap);
    }
    // Members are destroyed in reverse order, so bitmap goes before dc. GDI does not delete a
    // bitmap that is still selected, so the original one has to be put back first.
    ~Surface() { dc.SelectObject(old); }
    COLORREF Pixel(int x, int y) const
    {
        // Rows run from top to bottom with no padding, as a pixel is exactly one DWORD: (1, 1) on
        // a surface 4 wide is bits[5]. The coordinates are not checked and must lie inside the
        // surface.
        DWORD argb = bits[y * width + x];
        // The DIB keeps red in bits 16 to 23, while COLORREF keeps it in the lowest byte, so the
        // channels are taken apart and put together again: 0x80800000 becomes RGB(0x80, 0, 0).
        return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
    }

    int width;
    CDC dc;
    CBitmap bitmap;
    DWORD* bits = nullptr;
    CBitmap* old = nullptr;  // not owned: the DC's original bitmap
};

// Makes, uses and drops one object of every wrapper; answers the live count while they exist.
int UseEveryWrapper()
{
    CBrush brush(RGB(1, 2, 3));
    CBrush hatch(HS_CROSS, RGB(4, 5, 6));
    CPen pen(PS_SOLID, 2, RGB(7, 8, 9));
    CFont font;
    // EXPECT is used because the ASSERT macros need a function that returns void.
    EXPECT_TRUE(font.CreatePointFont(90, L"Tahoma"));
    CRgn region;
    EXPECT_TRUE(region.CreateRoundRectRgn(0, 0, 50, 40, 8, 8));
    CDC memory;
    EXPECT_TRUE(memory.CreateCompatibleDC(nullptr));
    CBitmap compatible;
    EXPECT_TRUE(compatible.CreateCompatibleBitmap(&memory, 16, 16));
    CBitmap dib;
    EXPECT_TRUE(dib.CreateDIBSection32(16, 16));
    CBitmap* pOld = memory.SelectObject(&dib);
    CFont* pOldFont = memory.SelectObject(&font);
    memory.SelectObject(&pen);
    memory.SelectObject(&brush);
    memory.TextOut(0, 0, CString(L"gdi"));
    // dib is declared after memory and so is destroyed before it, which means it must leave the DC
    // first. The pen and brush may stay selected: they are declared earlier and outlive the DC.
    memory.SelectObject(pOld);
    memory.SelectObject(pOldFont);
    // Counted while the locals still exist: two brushes, a pen, a font, a region, a DC and two
    // bitmaps make the 8 that the caller adds to its baseline.
    return CountGdiObjects();
}

TEST(GdiTest, WrappersReleaseEveryHandleTheyCreated)
{
    UseEveryWrapper();  // first use may set up lasting state of the system's own
    // SelectObject can leave temporary wrappers behind. They are dropped before both the baseline
    // and the final count, so the two are taken under the same conditions.
    AfxDeleteTempMaps();
    int before = CountGdiObjects();
    EXPECT_GE(UseEveryWrapper(), before + 8);
    AfxDeleteTempMaps();
    EXPECT_EQ(before, CountGdiObjects());
}

TEST(GdiTest, DeleteObjectAndDetachAreTheOnlyWaysOut)
{
    CBrush brush;
    EXPECT_FALSE(brush.DeleteObject()) << "nothing to delete yet";
    ASSERT_TRUE(brush.CreateSolidBrush(RGB(10, 20, 30)));
    // Kept separately because the wrapper forgets the value on Detach and DeleteObject, while the
    // test still has to probe it.
    HGDIOBJ hBrush = brush.m_hObject;
    EXPECT_EQ(&brush, CGdiObject::FromHandle(hBrush));

    HGDIOBJ detached = brush.Detach();
    EXPECT_EQ(hBrush, detached);
    EXPECT_EQ(nullptr, brush.GetSafeHandle());
    EXPECT_EQ(static_cast<DWORD>(OBJ_BRUSH), ::GetObjectType(detached)) << "Detach does not delete";

    // Attaching makes the wrapper the owner again, so the DeleteObject that follows destroys the
    // real brush.
    ASSERT_TRUE(brush.Attach(detached));
    EXPECT_TRUE(brush.DeleteObject());
    EXPECT_EQ(0u, ::GetObjectType(hBrush));
}

TEST(GdiTest, TemporaryWrappersHaveTheHandlesTypeAndNeverDeleteIt)
{
    HFONT hFont = ::CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
    HBRUSH hBrush = ::CreateSolidBrush(RGB(1, 1, 1));
    HDC hDC = ::CreateCompatibleDC(nullptr);
    // Counted after the raw handles are made, so the later comparison shows whether dropping the
    // wrappers destroyed one of them.
    int before = CountGdiObjects();

    CGdiObject* pFont = CGdiObject::FromHandle(hFont);
    ASSERT_NE(nullptr, pFont);
    EXPECT_TRUE(pFont->IsKindOf(RUNTIME_CLASS(CFont)));
    EXPECT_EQ(pFont, CFont::FromHandle(hFont)) << "one wrapper per handle";
    EXPECT_TRUE(CBrush::FromHandle(hBrush)->IsKindOf(RUNTIME_CLASS(CBrush)));
    EXPECT_EQ(hDC, CDC::FromHandle(hDC)->GetSafeHdc());

    // pFont dangles from here on, so the checks below use only the raw handles, which the test
    // itself must delete.
    AfxDeleteTempMaps();
    EXPECT_EQ(before, CountGdiObjects());
    EXPECT_EQ(static_cast<DWORD>(OBJ_FONT), ::GetObjectType(hFont));
    EXPECT_EQ(static_cast<DWORD>(OBJ_MEMDC), ::GetObjectType(hDC));
    ::DeleteObject(hFont);
    ::DeleteObject(hBrush);
    ::DeleteDC(hDC);
}

TEST(GdiTest, TemporaryWrapperThatDeletesItsHandleStopsAnsweringForIt)
{
    HBRUSH hBrush = ::CreateSolidBrush(RGB(2, 2, 2));
    CGdiObject* pTemp = CBrush::FromHandle(hBrush);
    EXPECT_TRUE(pTemp->DeleteObject());
    EXPECT_EQ(0u, ::GetObjectType(hBrush));
    EXPECT_EQ(nullptr, pTemp->m_hObject) << "the wrapper itself lives on until idle";
    // If the old entry were still in the map, this would answer pTemp, whose handle is already
    // null.
    CGdiObject* pNext = CGdiObject::FromHandle(hBrush);  // as for a new object reusing the value
    EXPECT_NE(pTemp, pNext);
    EXPECT_EQ(static_cast<HGDIOBJ>(hBrush), pNext->m_hObject);
    // Frees pTemp and pNext; neither may be used afterwards.
    AfxDeleteTempMaps();
}

TEST(GdiTest, SelectObjectAnswersThePreviousObjectAsItsWrapper)
{
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap first;
    CBitmap second;
    ASSERT_TRUE(first.CreateDIBSection32(4, 3));
    ASSERT_TRUE(second.CreateDIBSection32(2, 2));

    CBitmap* pInitial = dc.SelectObject(&first);
    ASSERT_NE(nullptr, pInitial);
    BITMAP info = {};
    pInitial->GetBitmap(&info);
    EXPECT_EQ(1, info.bmWidth) << "a new memory DC holds a 1 x 1 bitmap";
    EXPECT_EQ(&first, dc.SelectObject(&second)) << "an attached handle answers its own object";
    EXPECT_EQ(&second, dc.GetCurrentBitmap());
    // Takes second out of the DC. The bitmaps are declared after dc and destroyed before it, so
    // neither may still be selected at the end. The font below is put back for the same reason.
    dc.SelectObject(pInitial);

    CFont font;
    ASSERT_TRUE(font.CreatePointFont(100, L"Tahoma"));
    CFont* pOldFont = dc.SelectObject(&font);
    EXPECT_TRUE(pOldFont->IsKindOf(RUNTIME_CLASS(CFont)));
    EXPECT_EQ(&font, dc.GetCurrentFont());
    dc.SelectObject(pOldFont);
    EXPECT_NE(nullptr, dc.SelectStockObject(BLACK_PEN));
}

TEST(GdiTest, FillSolidRectAndDraw3dRectPaintTheirPixels)
{
    Surface surface(20, 20);
    surface.dc.FillSolidRect(CRect(0, 0, 20, 20), RGB(255, 255, 255));
    // Position and size, not corners: columns and rows 2 to 5 turn red, so (5, 5) is red and (6,
    // 6) stays white.
    surface.dc.FillSolidRect(2, 2, 4, 4, RGB(255, 0, 0));
    // Right and bottom are exclusive, so the far edges lie at 17. The first colour goes along the
    // top and left, the second along the right and bottom, and the inside stays untouched.
    surface.dc.Draw3dRect(CRect(10, 10, 18, 18), RGB(0, 255, 0), RGB(0, 0, 255));
    struct {
        int x, y;
        COLORREF expected;
    } probes[] = {
        {2, 2, RGB(255, 0, 0)},  {5, 5, RGB(255, 0, 0)},  {6, 6, RGB(255, 255, 255)},
        {10, 10, RGB(0, 255, 0)}, {10, 16, RGB(0, 255, 0)}, {16, 10, RGB(0, 255, 0)},
        {17, 12, RGB(0, 0, 255)}, {12, 17, RGB(0, 0, 255)}, {17, 17, RGB(0, 0, 255)},
        {13, 13, RGB(255, 255, 255)},
    };
    for (const auto& probe : probes)
        EXPECT_EQ(probe.expected, surface.Pixel(probe.x, probe.y)) << probe.x << "," << probe.y;
    EXPECT_EQ(RGB(0, 0, 255), surface.dc.GetBkColor()) << "the background colour stays set";
}

TEST(GdiTest, RegionOperations)
{
    CRgn left;
    CRgn right;
    CRgn result;
    ASSERT_TRUE(left.CreateRectRgn(0, 0, 10, 10));
    ASSERT_TRUE(right.CreateRectRgnIndirect(CRect(5, 0, 15, 10)));
    // CombineRgn needs a destination region that already exists. An empty one will do, as its
    // content is replaced on every pass.
    ASSERT_TRUE(result.CreateRectRgn(0, 0, 0, 0));
    struct {
        int mode;
        POINT inside;
        POINT outside;
    } cases[] = {
        {RGN_AND, {7, 5}, {2, 5}},
        {RGN_OR, {12, 5}, {20, 5}},
        {RGN_DIFF, {2, 5}, {7, 5}},
        {RGN_XOR, {12, 5}, {7, 5}},
    };
    // The squares span x 0 to 10 and 5 to 15. So x = 7 lies in both, 2 only in the left one, 12
    // only in the right one and 20 in neither, which tells the four modes apart.
    for (const auto& c : cases) {
        EXPECT_NE(ERROR, result.CombineRgn(&left, &right, c.mode)) << c.mode;
        EXPECT_TRUE(result.PtInRegion(c.inside)) << c.mode;
        EXPECT_FALSE(result.PtInRegion(c.outside)) << c.mode;
    }
    result.SetRectRgn(CRect(1, 2, 3, 4));
    CRect box;
    EXPECT_EQ(SIMPLEREGION, result.GetRgnBox(&box));
    EXPECT_EQ(CRect(1, 2, 3, 4), box);
}

TEST(GdiTest, PointFontsFollowTheScreenResolution)
{
    CClientDC screen(nullptr);
    int dpi = screen.GetDeviceCaps(LOGPIXELSY);
    CFont font;
    ASSERT_TRUE(font.CreatePointFont(120, L"Tahoma"));
    LOGFONT logFont = {};
    ASSERT_NE(0, font.GetLogFont(&logFont));
    // CreatePointFont takes tenths of a point, so 120 means 12 points. At 96 dpi this gives 12 *
    // 96 / 72 = 16, and the minus sign marks a character height rather than a cell height.
    EXPECT_EQ(-::MulDiv(12, dpi, 72), logFont.lfHeight);
    EXPECT_STREQ(L"Tahoma", logFont.lfFaceName);
}

TEST(GdiTest, BitmapSizeAndDimension)
{
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateBitmap(7, 5, 1, 32, nullptr));
    BITMAP info = {};
    ASSERT_NE(0, bitmap.GetBitmap(&info));
    EXPECT_EQ(7, info.bmWidth);
    EXPECT_EQ(5, info.bmHeight);
    // The dimension is a separate value that GDI only stores for the application. It does not
    // follow the 7 x 5 pixel size and starts at zero.
    EXPECT_EQ(CSize(0, 0), bitmap.GetBitmapDimension());
    bitmap.SetBitmapDimension(70, 50);
    EXPECT_EQ(CSize(70, 50), bitmap.GetBitmapDimension());
}

TEST(GdiTest, AlphaBlendMixesTheSourceOverTheDestination)
{
    Surface destination(4, 4);
    Surface source(4, 4);
    destination.dc.FillSolidRect(CRect(0, 0, 4, 4), RGB(0, 0, 0));
    for (int i = 0; i < 16; ++i)
        source.bits[i] = 0x80800000;  // red 0x80 premultiplied by alpha 0x80
    // A constant alpha of 255 leaves the blending to the alpha of the pixels. The source is
    // already premultiplied, so over black the red stays 0x80; multiplying it once more would give
    // about 0x40.
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ASSERT_TRUE(destination.dc.AlphaBlend(0, 0, 4, 4, &source.dc, 0, 0, 4, 4, blend));
    EXPECT_TRUE(VxTest::ColorNear(RGB(0x80, 0, 0), destination.Pixel(1, 1)))
        << std::hex << destination.Pixel(1, 1);
}

// Paints its client area through CPaintDC.
class PaintWnd : public CWnd {
public:
    int paints = 0;

protected:
    afx_msg void OnPaint()
    {
        // Must be made while handling WM_PAINT: it validates the update region, without which the
        // system would keep sending the message.
        CPaintDC dc(this);
        ++paints;
        CRect client;
        GetClientRect(&client);
        dc.FillSolidRect(&client, RGB(0, 160, 80));
        CPen pen(PS_SOLID, 1, RGB(255, 255, 0));
        CPen* pOld = dc.SelectObject(&pen);
        dc.MoveTo(0, 5);
        // LineTo leaves out its end point, so ending at client.right still paints the last column.
        dc.LineTo(client.right, 5);
        // The pen is destroyed before dc, so it has to be deselected first.
        dc.SelectObject(pOld);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(PaintWnd, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

TEST(GdiTest, PaintDcDrawsIntoTheWindowAndGivesItsDcBack)
{
    PaintWnd wnd;
    // The popup has no border, so its client area is the full 80 x 40, and the probes at (40, 20)
    // and (40, 5) fall on the fill and on the line.
    ASSERT_TRUE(wnd.CreateEx(WS_EX_TOPMOST, nullptr, L"paint", WS_POPUP, CRect(300, 300, 380, 340), nullptr, 0));
    // Not activated: under Xvfb without a window manager, Wine waits two
    // seconds for the withdrawal of an activated window when it goes.
    wnd.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    VxTest::Capture first = VxTest::Capture::FromWindow(wnd.m_hWnd);
    ASSERT_GE(wnd.paints, 1);
    EXPECT_EQ(RGB(0, 160, 80), first.Pixel(40, 20));
    EXPECT_EQ(RGB(255, 255, 0), first.Pixel(40, 5));

    int before = CountGdiObjects();
    wnd.Invalidate();
    // Sends WM_PAINT directly, so OnPaint has finished before the objects are counted.
    wnd.UpdateWindow();
    AfxDeleteTempMaps();
    EXPECT_EQ(before, CountGdiObjects());
}

}  // namespace
