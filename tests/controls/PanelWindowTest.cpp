// A panel in a real dialog window: children land where their positions say, and the wheel and
// the scroll bar scroll the content that the window then shows and that the mouse reaches.
#include <afxwin.h>

#include <gtest/gtest.h>

#include "../windows/WindowTestKit.h"
#include "DuiPanel.h"
#include "DuiScrollHorizontal.h"
#include "DuiScrollVertical.h"

using namespace WindowTest;

namespace {

// Six bands of 50 pixels, one colour each, stacked in a 200 x 100 panel at (20, 20): the
// content is three times as tall as the panel.
constexpr int kPanelTop = 20;
constexpr int kBandHeight = 50;
const COLORREF kBands[] = {RGB(0xFF, 0, 0), RGB(0, 0xFF, 0), RGB(0, 0, 0xFF),
                           RGB(0xFF, 0xFF, 0), RGB(0xFF, 0, 0xFF), RGB(0, 0xFF, 0xFF)};

CString BandedDialogXml()
{
    CString strXml = L"<dlg width='300' height='200'><body><div name='panel' pos='20,20,220,120'>";
    for (int i = 0; i < 6; ++i) {
        CString strBand;
        strBand.Format(L"<box name='band%d' pos='0,%d,180,%d' color='%02X%02X%02X'/>", i, i * kBandHeight,
                       (i + 1) * kBandHeight, GetRValue(kBands[i]), GetGValue(kBands[i]), GetBValue(kBands[i]));
        strXml += strBand;
    }
    return strXml + L"</div></body></dlg>";
}

class PanelWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::SetCursorPos(0, 0);
        pDialog = OpenDialog(BandedDialogXml());
        pPanel = dynamic_cast<CDuiPanel*>(pDialog->GetControl(CString(L"panel")));
        ASSERT_NE(nullptr, pPanel);
    }

    VxTest::Capture Shot()
    {
        pDialog->RedrawWindow();
        return VxTest::Capture::FromWindow(pDialog->m_hWnd);
    }

    // Every row of the panel's view shows the band its content row falls in; beside the bands
    // the dialog's background shows through.
    void ExpectBandsAt(int nOffset)
    {
        const VxTest::Capture shot = Shot();
        ASSERT_FALSE(shot.IsEmpty());
        const COLORREF crBackground = shot.Pixel(260, 150);
        for (int y = kPanelTop; y < kPanelTop + 100; y += 3) {
            const int nContentRow = y - kPanelTop + nOffset;
            if (nContentRow % kBandHeight == 0 || nContentRow % kBandHeight == kBandHeight - 1) continue;
            const COLORREF crExpected = kBands[nContentRow / kBandHeight];
            EXPECT_TRUE(VxTest::ColorNear(crExpected, shot.Pixel(100, y)))
                << "offset " << nOffset << ", row " << y << ": " << std::hex << shot.Pixel(100, y);
            EXPECT_TRUE(VxTest::ColorNear(crBackground, shot.Pixel(205, y))) << "offset " << nOffset << ", row " << y;
        }
    }

    // The wheel as the window receives it, over the point (client coordinates).
    void TurnWheel(CPoint point, int nNotches)
    {
        MoveMouse(*pDialog, point);
        CPoint ptScreen = point;
        ::ClientToScreen(pDialog->m_hWnd, &ptScreen);
        pDialog->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<short>(-WHEEL_DELTA * nNotches)),
                             MAKELPARAM(ptScreen.x, ptScreen.y));
        VxTest::PumpPending();
    }

    Framework framework;
    RecordingWindowServices windowServices;
    RecordingControlServices controlServices;
    std::unique_ptr<CDlgBase> pDialog;
    CDuiPanel* pPanel = nullptr;  // not owned: the dialog's
};

TEST_F(PanelWindowTest, ChildrenLandWhereTheirPositionsSay)
{
    for (int i = 0; i < 6; ++i) {
        CString strName;
        strName.Format(L"band%d", i);
        EXPECT_EQ(CRect(20, 20 + i * kBandHeight, 200, 20 + (i + 1) * kBandHeight), Box(*pDialog, strName)->GetRect())
            << i;
    }
    EXPECT_EQ(300, pPanel->GetContentHeight());
    EXPECT_TRUE(pPanel->GetVScrollBar()->GetVisible());
    EXPECT_EQ(CRect(212, 20, 220, 120), pPanel->GetVScrollBar()->GetRect());
    EXPECT_FALSE(pPanel->GetHScrollBar()->GetVisible());
    ExpectBandsAt(0);
    EXPECT_TRUE(VxTest::ColorNear(Shot().Pixel(260, 150), Shot().Pixel(100, 150))) << "nothing below the panel";
}

TEST_F(PanelWindowTest, TheWheelScrollsRowByRowToTheEndAndTheMouseFollows)
{
    // Beside the bands: over a child, the wheel is the child's to take (CControlBase::DispatchScroll).
    const CPoint ptWheel(205, 60);
    TurnWheel(ptWheel, 1);
    EXPECT_EQ(100, pPanel->GetVScrollBar()->GetScrollPos());
    EXPECT_EQ(66, pPanel->GetScrollOffset().cy);
    ExpectBandsAt(66);

    TurnWheel(ptWheel, 5);
    EXPECT_EQ(300, pPanel->GetVScrollBar()->GetScrollPos()) << "stops at the end";
    ExpectBandsAt(200);

    Click(*pDialog, CPoint(100, 100));
    TestBox* pLast = Box(*pDialog, L"band5");
    ASSERT_EQ(1u, pLast->presses.size()) << "the last band lies under the pointer now";
    EXPECT_EQ(CPoint(100, 300), pLast->presses[0]) << "in the content's own coordinates";
    EXPECT_TRUE(Box(*pDialog, L"band1")->presses.empty());

    TurnWheel(ptWheel, -3);
    EXPECT_EQ(0, pPanel->GetVScrollBar()->GetScrollPos());
    ExpectBandsAt(0);
}

TEST_F(PanelWindowTest, ClickingTheBarsTrackScrollsAPage)
{
    const CRect rcThumb = pPanel->GetVScrollBar()->GetThumbRect();
    ASSERT_FALSE(rcThumb.IsRectEmpty());
    Click(*pDialog, CPoint(216, rcThumb.bottom + 10));
    const int nOffset = pPanel->GetScrollOffset().cy;
    EXPECT_GT(nOffset, 0);
    EXPECT_GT(pPanel->GetVScrollBar()->GetThumbRect().top, rcThumb.top);
    ExpectBandsAt(nOffset);
}

}  // namespace
