// What the dialog paints and how it is shaped: background colour and picture (with its faded
// cache), the background the user chose, incremental repaints, layered transparency, the
// window region, the sizing hit test and the size limits.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <vector>

#include "WindowTestKit.h"

using namespace WindowTest;

namespace {

// Each test opens its dialogs against these recorders, which also supply the user's stored
// background. Pictures are judged by reading pixels back from the window, and repaints by the
// counters of the test boxes.
class DlgBasePaintTest : public ::testing::Test {
protected:
    void SetUp() override { ::SetCursorPos(0, 0); }

    static VxTest::Capture Shot(CDlgBase& dialog)
    {
        // Redraws at once instead of waiting for a paint message, so the capture shows the current
        // state without pumping messages.
        dialog.RedrawWindow();
        return VxTest::Capture::FromWindow(dialog.m_hWnd);
    }

    Framework framework;
    RecordingWindowServices windowServices;
    RecordingControlServices controlServices;
};

// The split fixture picture: blue left half, green right half, 300 x 200.
const COLORREF kBlue = RGB(0, 0, 255);
const COLORREF kGreen = RGB(0, 255, 0);

// Works per channel and rounds down: blue and green give RGB(0, 127, 127), the colour expected of
// a picture that is half one and half the other.
COLORREF Average(COLORREF a, COLORREF b)
{
    return RGB((GetRValue(a) + GetRValue(b)) / 2, (GetGValue(a) + GetGValue(b)) / 2, (GetBValue(a) + GetBValue(b)) / 2);
}

TEST_F(DlgBasePaintTest, PaintsTheBackgroundColourUnderTheControlsInLayerOrder)
{
    // The XML text stays empty because the callback names a layout file before the dialog is
    // opened.
    auto pDialog = OpenDialog(L"", [](CDlgBase& dlg) { dlg.SetXmlFile(L"dlg_sample"); });
    const VxTest::Capture shot = Shot(*pDialog);
    ASSERT_FALSE(shot.IsEmpty());
    // Saves the window as a picture to look at; the test itself compares only the probes below.
    VxTest::SaveWindowPng(pDialog->m_hWnd, L"windows_sample_dialog");
    struct Probe {
        CPoint point;
        COLORREF color;
    };
    // Where layers overlap, the probe shows which was drawn last: background colour, body area,
    // body boxes, then the base controls, with the close button over the caption.
    const Probe probes[] = {
        {CPoint(100, 250), RGB(0xF0, 0xE8, 0xD8)},  // "crbk"
        {CPoint(100, 40), RGB(0xD8, 0xD8, 0xD8)},  // the body's area
        {CPoint(100, 95), RGB(0xFF, 0xFF, 0xFF)},  // a body box
        {CPoint(100, 16), RGB(0x30, 0x60, 0xA0)},  // the base caption, drawn after the body
        {CPoint(386, 16), RGB(0xD0, 0x48, 0x48)},  // the close button, drawn after the caption
        {CPoint(100, 175), RGB(0xF0, 0xE8, 0xD8)},  // a hidden box
    };
    for (const Probe& probe : probes) {
        EXPECT_TRUE(VxTest::ColorNear(probe.color, shot.Pixel(probe.point.x, probe.point.y)))
            << probe.point.x << "," << probe.point.y << ": " << std::hex << shot.Pixel(probe.point.x, probe.point.y);
    }
}

TEST_F(DlgBasePaintTest, SmallerPictureFadesAtItsRightAndBottomIntoItsAverageColour)
{
    auto pDialog = OpenDialog(L"<dlg width='600' height='400' bkimg='skin:BG_SPLIT'/>");
    ASSERT_TRUE(pDialog->HasBackgroundImage());
    // The picture is 300 x 200, so a fade of 100 covers columns from 200 and rows from 100 up to
    // its edges. The probes below are placed around these limits.
    EXPECT_EQ(CSize(100, 100), pDialog->GetFadeSize());
    const COLORREF crAverage = pDialog->GetBackgroundColor();
    EXPECT_TRUE(VxTest::ColorNear(Average(kBlue, kGreen), crAverage, 3)) << std::hex << crAverage;
    const VxTest::Capture shot = Shot(*pDialog);
    struct Probe {
        CPoint point;
        COLORREF color;
        // Probes near the end of a fade need more room. Two pixels before the edge about 2 of 100
        // parts of the picture remain, which for green is 128 * 2 / 100, or nearly 3 steps.
        int nTolerance;
    };
    const Probe probes[] = {
        {CPoint(10, 10), kBlue, 2},
        {CPoint(190, 50), kGreen, 2},  // left of the fade band
        {CPoint(0, 50), crAverage, 2},  // the left column and top row show the colour
        {CPoint(50, 0), crAverage, 2},
        {CPoint(298, 50), crAverage, 8},  // the end of the right fade
        {CPoint(100, 198), crAverage, 8},  // the end of the bottom fade
        {CPoint(298, 198), crAverage, 8},  // the corner shade
        {CPoint(450, 300), crAverage, 2},  // beyond the picture
    };
    for (const Probe& probe : probes) {
        EXPECT_TRUE(VxTest::ColorNear(probe.color, shot.Pixel(probe.point.x, probe.point.y), probe.nTolerance))
            << probe.point.x << "," << probe.point.y << ": " << std::hex << shot.Pixel(probe.point.x, probe.point.y);
    }
    const COLORREF crMiddle = shot.Pixel(250, 50);  // half way through the right fade
    // Green runs from about 127 in the average to 255 in the picture, so half way it is near 191.
    // The bounds of about 157 and 225 prove a blend without fixing the exact curve.
    EXPECT_GT(GetGValue(crMiddle), GetGValue(crAverage) + 30);
    EXPECT_LT(GetGValue(crMiddle), 255 - 30);
}

TEST_F(DlgBasePaintTest, PictureNotSmallerThanTheDialogIsCopiedUnfaded)
{
    // The first dialog exceeds the picture by a single pixel each way, which is not enough for a
    // fade. The second is smaller than the picture, which is simply cut off.
    const wchar_t* xmls[] = {
        L"<dlg width='301' height='201' bkimg='skin:BG_SPLIT'/>",  // one pixel short of a fade
        L"<dlg width='250' height='150' bkimg='skin:BG_SPLIT'/>",
    };
    for (const wchar_t* pszXml : xmls) {
        auto pDialog = OpenDialog(pszXml);
        EXPECT_EQ(CSize(0, 0), pDialog->GetFadeSize()) << pszXml;
        const VxTest::Capture shot = Shot(*pDialog);
        // In the 301-wide dialog this is column 299, the last one of the picture, where a fade
        // would have replaced the green completely. The next check does the same for the bottom
        // row.
        EXPECT_TRUE(VxTest::ColorNear(kGreen, shot.Pixel(shot.Width() - 2, 100))) << pszXml;
        EXPECT_TRUE(VxTest::ColorNear(kBlue, shot.Pixel(10, shot.Height() - 2))) << pszXml;
    }
}

TEST_F(DlgBasePaintTest, BackgroundComesFromThePictureTheColourTheUsersChoiceOrTheFirstSkinPicture)
{
    // The first two text fields describe the dialog, and the fields from bChosen to pszFile, apart
    // from crChosen's repeated use, are what the window services answer when asked for the user's
    // background.
    struct Case {
        const wchar_t* pszWhat;
        const wchar_t* pszXml;
        bool bChosen;
        int nType;
        int nResourceID;
        COLORREF crChosen;
        const wchar_t* pszFile;
        bool bPicture;
        int nPictureWidth;
        COLORREF crBackground;  // for colour backgrounds
    };
    const COLORREF crChosen = RGB(0x12, 0x34, 0x56);
    // The dialog's own picture comes first, then its crbk colour, then the user's choice, then the
    // first skin picture, which is 64 wide. A stored kind that is not known gives a fixed colour
    // instead, while an unusable bkimg counts as none at all.
    const Case cases[] = {
        {L"picture wins over crbk", L"bkimg='skins\\bg_red_300x200.png' crbk='00FF00'", false, 0, 0, 0, L"", true, 300, 0},
        {L"crbk wins over the choice", L"crbk='00FF00'", true, 1, 0, crChosen, L"", false, 0, RGB(0, 0xFF, 0)},
        {L"chosen colour", L"", true, 1, 0, crChosen, L"", false, 0, crChosen},
        {L"chosen file", L"", true, 2, 0, 0, L"skins\\bg_red_300x200.png", true, 300, 0},
        {L"chosen resource 0", L"", true, 0, 0, 0, L"", true, 64, 0},
        {L"nothing chosen", L"", false, 0, 0, 0, L"", true, 64, 0},
        {L"unknown kind", L"", true, 7, 0, 0, L"", false, 0, RGB(0xBA, 0xE2, 0xEF)},
        {L"bkimg neither file nor number", L"bkimg='none'", false, 0, 0, 0, L"", true, 64, 0},
    };
    for (const Case& c : cases) {
        // The answers must be in place before OpenDialog, since the background is examined as soon
        // as the dialog is open.
        windowServices.bHasBackground = c.bChosen;
        windowServices.nType = c.nType;
        windowServices.nResourceID = c.nResourceID;
        windowServices.crColor = c.crChosen;
        windowServices.strFile = c.pszFile;
        auto pDialog = OpenDialog(CString(L"<dlg width='400' height='300' ") + c.pszXml + L"/>");
        EXPECT_EQ(c.bPicture, pDialog->HasBackgroundImage() != FALSE) << c.pszWhat;
        if (c.bPicture) {
            const VxTest::Capture shot = Shot(*pDialog);
            // The point lies to the right of and below even the 300 x 200 picture, so it must show
            // the colour that surrounds a picture.
            EXPECT_TRUE(VxTest::ColorNear(pDialog->GetBackgroundColor(), shot.Pixel(350, 250))) << c.pszWhat;
            const CSize fade = pDialog->GetFadeSize();
            // The fade is at most 100 and stays 2 short of the picture's width: 300 gives min(298,
            // 100) = 100, and 64 gives min(62, 100) = 62.
            EXPECT_EQ(std::min(c.nPictureWidth - 2, 100), fade.cx) << c.pszWhat;
        } else {
            EXPECT_EQ(c.crBackground, pDialog->GetBackgroundColor()) << c.pszWhat;
            const VxTest::Capture shot = Shot(*pDialog);
            EXPECT_TRUE(VxTest::ColorNear(c.crBackground, shot.Pixel(50, 50))) << c.pszWhat;
        }
    }
}

TEST_F(DlgBasePaintTest, TranslucencyAndColourKeyMakeALayeredWindow)
{
    struct Case {
        const wchar_t* pszAttributes;
        bool bLayered;
        DWORD dwFlags;
        BYTE nAlpha;
        COLORREF crKey;
    };
    // When both attributes are given, translucency wins and the key colour is not applied. The
    // last row holds the values that mean off, 255 for opaque and FFFFFF for no key, so the window
    // is not layered.
    const Case cases[] = {
        {L"translucent='200'", true, LWA_ALPHA, 200, 0},
        {L"crtransparent='FF00FF'", true, LWA_COLORKEY, 255, RGB(0xFF, 0, 0xFF)},
        {L"translucent='128' crtransparent='FF00FF'", true, LWA_ALPHA, 128, 0},
        {L"translucent='255' crtransparent='FFFFFF'", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        auto pDialog = OpenDialog(CString(L"<dlg width='200' height='100' ") + c.pszAttributes + L"/>");
        EXPECT_EQ(c.bLayered, (pDialog->GetExStyle() & WS_EX_LAYERED) != 0) << c.pszAttributes;
        // A window without the layered style has no such attributes, and the query below would
        // fail.
        if (!c.bLayered) continue;
        COLORREF crKey = 0;
        BYTE nAlpha = 0;
        DWORD dwFlags = 0;
        ASSERT_TRUE(::GetLayeredWindowAttributes(pDialog->m_hWnd, &crKey, &nAlpha, &dwFlags)) << c.pszAttributes;
        EXPECT_EQ(c.dwFlags, dwFlags) << c.pszAttributes;
        // A value counts only if its flag is set, so alpha and key are compared under their own
        // flags.
        if (dwFlags & LWA_ALPHA) {
            EXPECT_EQ(c.nAlpha, nAlpha) << c.pszAttributes;
        }
        if (dwFlags & LWA_COLORKEY) {
            EXPECT_EQ(c.crKey, crKey) << c.pszAttributes;
        }
        const VxTest::Capture shot = Shot(*pDialog);
        EXPECT_TRUE(VxTest::ColorNear(pDialog->GetBackgroundColor(), shot.Pixel(100, 50))) << "it paints as before";
    }
}

TEST_F(DlgBasePaintTest, ChangedControlRepaintsItselfAndTheOverlappingControlsAboveOnly)
{
    auto pDialog = OpenDialog(L"<dlg width='300' height='200'><body>"
                              L"<box name='lower' pos='10,10,110,110'/>"
                              L"<box name='upper' pos='60,60,160,160'/>"
                              L"<box name='apart' pos='200,10,290,60'/>"
                              L"<box name='below' pos='0,150,20,190'/>"
                              L"</body></dlg>");
    // Paints everything now, so that the update area read later comes from the changed control
    // alone. The counters are read after this for the same reason.
    pDialog->RedrawWindow();
    TestBox* pLower = Box(*pDialog, L"lower");
    TestBox* pUpper = Box(*pDialog, L"upper");
    TestBox* pApart = Box(*pDialog, L"apart");
    const int nUpperRebuilds = pUpper->nRebuilds;
    const int nApartDraws = pApart->nDraws;
    pLower->UpdateControl(TRUE);
    CRect rcUpdate;
    ASSERT_TRUE(pDialog->GetUpdateRect(&rcUpdate, FALSE));
    // This is the union of the lower box and the upper box that overlaps it. The box named below
    // touches a corner of the union but not the lower box, so it must not enlarge the area to
    // 0,10,160,190.
    EXPECT_EQ(CRect(10, 10, 160, 160), rcUpdate);
    // Paints the pending area. The update rectangle had to be read before this, as painting clears
    // it.
    pDialog->UpdateWindow();
    EXPECT_EQ(nUpperRebuilds + 1, pUpper->nRebuilds);
    EXPECT_EQ(nApartDraws, pApart->nDraws) << "a control away from the change is not drawn";

    pUpper->crColor = RGB(0x10, 0x80, 0x10);
    pUpper->UpdateControl(TRUE);
    ASSERT_TRUE(pDialog->GetUpdateRect(&rcUpdate, FALSE));
    // The change does not spread downwards: the lower box is overlapped too, but it lies beneath
    // and adds nothing to the area.
    EXPECT_EQ(pUpper->GetRect(), rcUpdate) << "nothing above the upper control";
    const VxTest::Capture shot = Shot(*pDialog);
    EXPECT_TRUE(VxTest::ColorNear(RGB(0x10, 0x80, 0x10), shot.Pixel(80, 80)));
}

TEST_F(DlgBasePaintTest, AnInvalidationFromOutsideShowsWhatWasComposedAndAChangeComposesOnlyItsArea)
{
    const COLORREF crWide = RGB(0x40, 0xC0, 0xC0), crLeft = RGB(0xC0, 0x40, 0x20), crRight = RGB(0x20, 0x20, 0xC0);
    auto pDialog = OpenDialog(L"<dlg width='300' height='200' crbk='F0F0F0'><body>"
                              L"<box name='wide' pos='10,10,290,110' color='40C0C0'/>"
                              L"<box name='left' pos='20,20,60,60' color='C04020'/>"
                              L"<box name='right' pos='200,20,240,60' color='2020C0'/>"
                              L"</body></dlg>");
    TestBox* pBoxes[] = {Box(*pDialog, L"wide"), Box(*pDialog, L"left"), Box(*pDialog, L"right")};
    const VxTest::Capture composed = Shot(*pDialog);
    // Returns the draw counts in the order wide, left, right, so two moments can be compared as
    // whole vectors.
    auto drawsNow = [&pBoxes] {
        std::vector<int> draws;
        for (TestBox* pBox : pBoxes) draws.push_back(pBox->nDraws);
        return draws;
    };
    // Paints the window black behind the dialog's back and asks for a repaint through the Win32
    // function, not the dialog's method. The dialog gets no hint that its content changed and has
    // to restore the window from what it composed before.
    auto scribbleAndRedrawFromOutside = [&pDialog] {
        HDC hdc = ::GetDC(pDialog->m_hWnd);
        const RECT rcAll = {0, 0, 300, 200};
        ::FillRect(hdc, &rcAll, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
        ::ReleaseDC(pDialog->m_hWnd, hdc);
        ::RedrawWindow(pDialog->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        return VxTest::Capture::FromWindow(pDialog->m_hWnd);
    };

    const std::vector<int> drawsBefore = drawsNow();
    const VxTest::Capture restored = scribbleAndRedrawFromOutside();
    EXPECT_EQ(drawsBefore, drawsNow()) << "no control is drawn again";
    // The points cover the bare background twice and each of the three boxes once, all of which
    // were black a moment ago.
    for (const CPoint point : {CPoint(5, 5), CPoint(100, 50), CPoint(40, 40), CPoint(220, 40), CPoint(150, 150)})
        EXPECT_EQ(composed.Pixel(point.x, point.y), restored.Pixel(point.x, point.y)) << point.x << "," << point.y;

    // The left box changes: the wide box under it is drawn again, clipped to the change, so the
    // right box keeps its place in what the dialog holds.
    pBoxes[1]->crColor = RGB(0x10, 0x90, 0x10);
    pBoxes[1]->UpdateControl(FALSE);
    pDialog->UpdateWindow();
    EXPECT_EQ(drawsBefore[2], pBoxes[2]->nDraws) << "the right box is away from the change";
    // Blackening the window again shows that the change went into the composed picture and not
    // just onto the screen. The right box must have survived there although it was not drawn
    // again.
    const VxTest::Capture changed = scribbleAndRedrawFromOutside();
    EXPECT_TRUE(VxTest::ColorNear(RGB(0x10, 0x90, 0x10), changed.Pixel(40, 40)));
    EXPECT_TRUE(VxTest::ColorNear(crRight, changed.Pixel(220, 40)));
    EXPECT_TRUE(VxTest::ColorNear(crWide, changed.Pixel(100, 50)));

    // Invalidating through the dialog's class says its content changed.
    pBoxes[2]->crColor = crLeft;
    pDialog->Invalidate();
    EXPECT_TRUE(VxTest::ColorNear(crLeft, VxTest::Capture::FromWindow(pDialog->m_hWnd).Pixel(220, 40)));
}

TEST_F(DlgBasePaintTest, HitTestReportsSizingBordersOnlyWithResize)
{
    struct Case {
        CPoint point;  // client coordinates of a 400 x 300 window
        LRESULT nHit;
    };
    // The border is 3 pixels wide: columns 0 to 2 on the left and 397 to 399 on the right of a
    // 400-wide window. Columns 3 and 396 are the first that belong to the client area.
    const Case cases[] = {
        {CPoint(0, 150), HTLEFT},     {CPoint(2, 150), HTLEFT},      {CPoint(3, 150), HTCLIENT},
        {CPoint(396, 150), HTCLIENT}, {CPoint(397, 150), HTRIGHT},   {CPoint(399, 150), HTRIGHT},
        {CPoint(200, 0), HTTOP},      {CPoint(200, 299), HTBOTTOM},  {CPoint(1, 1), HTTOPLEFT},
        {CPoint(398, 1), HTTOPRIGHT}, {CPoint(1, 298), HTBOTTOMLEFT}, {CPoint(399, 299), HTBOTTOMRIGHT},
    };
    auto pResizable = OpenDialog(L"<dlg width='400' height='300' resize='1'/>");
    auto pFixed = OpenDialog(L"<dlg width='400' height='300'/>");
    auto hitTest = [](CDlgBase& dialog, CPoint point) {
        // The message carries screen coordinates. The point is passed by value, so converting it
        // leaves the table's entry alone.
        dialog.ClientToScreen(&point);
        return dialog.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(point.x, point.y));
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.nHit, hitTest(*pResizable, c.point)) << c.point.x << "," << c.point.y;
        EXPECT_EQ(HTCLIENT, hitTest(*pFixed, c.point)) << c.point.x << "," << c.point.y;
    }
    pResizable->ShowWindow(SW_MAXIMIZE);
    EXPECT_EQ(HTCLIENT, hitTest(*pResizable, CPoint(0, 0))) << "a maximised window has no borders";
    EXPECT_EQ(HTCLIENT, hitTest(*pResizable, CPoint(1, 150)));
    // Wine without a window manager may fail on a full-screen window that goes away.
    pResizable->ShowWindow(SW_RESTORE);
}

TEST_F(DlgBasePaintTest, WindowIsNeverSmallerThanTheDialogSizeAndMaximisesToTheWorkArea)
{
    auto pDialog = OpenDialog(L"<dlg width='300' height='200' resize='1'/>");
    // Asks for less than the dialog's size in both directions; the window must end up at 300 x
    // 200, while the larger request further down is met exactly.
    pDialog->SetWindowPos(nullptr, 0, 0, 120, 80, SWP_NOMOVE | SWP_NOZORDER);
    CRect rc;
    pDialog->GetWindowRect(&rc);
    EXPECT_EQ(CSize(300, 200), rc.Size());
    pDialog->SetWindowPos(nullptr, 0, 0, 500, 260, SWP_NOMOVE | SWP_NOZORDER);
    pDialog->GetWindowRect(&rc);
    EXPECT_EQ(CSize(500, 260), rc.Size());
    EXPECT_EQ(CRect(0, 0, 500, 260), pDialog->GetRect());

    // Starts from zeros, so the values checked below were filled in while the message was handled.
    MINMAXINFO info = {};
    pDialog->SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(CPoint(300, 200), CPoint(info.ptMinTrackSize));
    RECT rcWork;
    ASSERT_TRUE(::SystemParametersInfoW(SPI_GETWORKAREA, 0, &rcWork, 0));
    EXPECT_EQ(CPoint(rcWork.left, rcWork.top), CPoint(info.ptMaxPosition));
    // The maximised size is the extent of the work area, not its right and bottom coordinates,
    // which differ when a taskbar lies at the left or top.
    EXPECT_EQ(CPoint(rcWork.right - rcWork.left, rcWork.bottom - rcWork.top), CPoint(info.ptMaxSize));
}

TEST_F(DlgBasePaintTest, ResizableDialogLaysItsControlsOutAgain)
{
    // Begins with the bracket that closes the dlg tag, so each dialog can add its own attributes
    // before it.
    const wchar_t* pszBody = L"><body><box name='right' pos='-60,10,-10,40'/></body></dlg>";
    auto pResizable = OpenDialog(CString(L"<dlg width='300' height='200' resize='1'") + pszBody);
    auto pFixed = OpenDialog(CString(L"<dlg width='300' height='200'") + pszBody);
    for (CDlgBase* pDialog : {pResizable.get(), pFixed.get()}) {
        pDialog->SetWindowPos(nullptr, 0, 0, 400, 200, SWP_NOMOVE | SWP_NOZORDER);
    }
    // Negative positions count from the right edge: at width 400, -60 and -10 become 340 and 390.
    // The fixed dialog is widened as well but keeps the positions worked out for 300, which are
    // 240 and 290.
    EXPECT_EQ(CRect(340, 10, 390, 40), Box(*pResizable, L"right")->GetRect());
    EXPECT_EQ(CRect(240, 10, 290, 40), Box(*pFixed, L"right")->GetRect());
}

// Tries every handle value up to 0xFFFF and counts those whose type matches. GetObjectType returns
// 0 for a value that is no object, so dwType must be a real type, not 0.
int CountGdiObjects(DWORD dwType)
{
    int nCount = 0;
    for (UINT_PTR i = 1; i <= 0xFFFF; ++i) nCount += ::GetObjectType(reinterpret_cast<HGDIOBJ>(i)) == dwType ? 1 : 0;
    return nCount;
}

TEST_F(DlgBasePaintTest, WindowRegionIsAFreshOneEachTimeAndStaysTheSystems)
{
    auto pDialog = OpenDialog(L"<dlg width='200' height='100' resize='1'/>");
    // The number of pixels cut from each end of the outermost rows: 3 from the first row, 2 from
    // the second, 1 from the third. The bottom rows mirror this, which is why 0,97 is outside.
    const int widths[] = {3, 2, 1};
    pDialog->SetWindowRegion(widths, 3);
    CRgn rgn;
    // GetWindowRgn copies into a region that must already exist, so an empty one is created first.
    rgn.CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(ERROR, pDialog->GetWindowRgn(rgn));
    struct Probe {
        CPoint point;
        bool bInside;
    };
    const Probe probes[] = {{CPoint(0, 0), false},   {CPoint(2, 0), false},   {CPoint(3, 0), true},
                            {CPoint(0, 2), false},   {CPoint(1, 2), true},    {CPoint(199, 0), false},
                            {CPoint(196, 0), true},  {CPoint(199, 99), false}, {CPoint(0, 97), false},
                            {CPoint(100, 50), true}};
    for (const Probe& probe : probes) EXPECT_EQ(probe.bInside, rgn.PtInRegion(probe.point) != FALSE) << probe.point.x << "," << probe.point.y;

    // Counted when the window already has a region. Setting another hands it to the system and
    // replaces the old one, so the number should stay level over the 20 rounds.
    const int nRegions = CountGdiObjects(OBJ_REGION);
    for (int i = 0; i < 20; ++i) {
        // The region is set after the resize, because it has to match the window's new size.
        pDialog->SetWindowPos(nullptr, 0, 0, 200 + i, 100 + i, SWP_NOMOVE | SWP_NOZORDER);
        pDialog->SetWindowRegion(widths, 3);
    }
    EXPECT_LE(CountGdiObjects(OBJ_REGION), nRegions + 1) << "no region is leaked or kept";
    // Emptied so that the following checks see what the new call delivers and not the earlier
    // shape.
    rgn.SetRectRgn(0, 0, 0, 0);
    ASSERT_NE(ERROR, pDialog->GetWindowRgn(rgn));
    EXPECT_FALSE(rgn.PtInRegion(0, 0));
    // The last round made the window 219 wide, so 218 is its last column. A region left from the
    // first size would end at 199.
    EXPECT_TRUE(rgn.PtInRegion(218, 60));
}

TEST_F(DlgBasePaintTest, MaximisingHidesTheFramePictureUnlessItHasCorners)
{
    struct Case {
        const wchar_t* pszXml;
        bool bHiddenWhenMaximised;
    };
    // The two dialogs differ only in width-lt, so that attribute alone decides whether the frame
    // picture stays visible when maximised.
    const Case cases[] = {
        {L"<dlg width='200' height='100' resize='1' frame='skins\\bg_blue_64.png'/>", true},
        {L"<dlg width='200' height='100' resize='1' frame='skins\\bg_blue_64.png' width-lt='5'/>", false},
    };
    for (const Case& c : cases) {
        auto pDialog = OpenDialog(c.pszXml);
        CControlBase* pFrame = pDialog->GetBaseControlById(DUI_ID_FRAME_PICTURE);
        ASSERT_NE(nullptr, pFrame);
        pDialog->ShowWindow(SW_MAXIMIZE);
        EXPECT_EQ(!c.bHiddenWhenMaximised, pFrame->GetVisible() != FALSE) << c.pszXml;
        pDialog->ShowWindow(SW_RESTORE);
        // Hiding is temporary: after restoring, the picture must be visible again in both rows.
        EXPECT_TRUE(pFrame->GetVisible()) << c.pszXml;
    }
}

}  // namespace
