// Progress bar, slider, link button and select box inside a real dialog window: the dialog's
// own animation timer runs the progress bar, real mouse messages drag the slider and click the
// link and a colour cell, and the events reach the framework services.
#include <gtest/gtest.h>

#include "../windows/WindowTestKit.h"
// After the kit: its MFC headers must come before a plain <windows.h>.
#include "../core/ScratchFolder.h"
#include "DuiProgress.h"
#include "DuiSlider.h"
#include "InputControlsTestKit.h"
#include "LinkButton.h"
#include "SelectBox.h"

using namespace WindowTest;

namespace {

// Pairs a control's tag function with its creator in the system's factory list. The fixture's
// constructor calls it for the four control classes, so they are registered before a test opens a
// dialog whose XML uses their tags.
void AddFactory(DuiSystem* pSystem, LPCTSTR (*pfnTag)(), CControlBase* (*pfnCreate)(LPCTSTR, HWND, CDuiObject*))
{
    pSystem->GetControlFactoryList()->push_back(new DuiControlFactory{pfnTag, pfnCreate, nullptr});
}

// The services, also recording the links a control opens instead of starting a browser.
class LinkRecordingServices : public RecordingControlServices {
public:
    void OpenLink(const CString& strLink) override { links.push_back(strLink); }
    std::vector<CString> links;
};

// The constructor body runs once the members exist, so it can register factories with the
// framework and write pictures into the folder. A test's dialog is a local of the test body and is
// therefore gone before these members are destroyed.
class PickerControlsDialogTest : public ::testing::Test {
protected:
    PickerControlsDialogTest()
    {
        ::SetCursorPos(0, 0);
        AddFactory(framework.operator->(), &CDuiProgress::GetControlTag, &CDuiProgress::CreateControl);
        AddFactory(framework.operator->(), &CDuiSlider::GetControlTag, &CDuiSlider::CreateControl);
        AddFactory(framework.operator->(), &CLinkButton::GetControlTag, &CLinkButton::CreateControl);
        AddFactory(framework.operator->(), &CSelectBox::GetControlTag, &CSelectBox::CreateControl);
        using Gdiplus::Color;
        InputControlsTest::WriteStripPng(folder / L"back.png", {Color(128, 128, 128)}, 20, 10);
        InputControlsTest::WriteStripPng(folder / L"fore.png", {Color(255, 0, 0)}, 20, 10);
        // Four equal blue frames: the thumb's pixels are blue whichever of them is drawn, so the
        // colour checks don't depend on the thumb's state.
        InputControlsTest::WriteStripPng(folder / L"thumb.png",
                                         {Color(0, 0, 255), Color(0, 0, 255), Color(0, 0, 255), Color(0, 0, 255)}, 10,
                                         20);
        // The pictures' folder is the skin's: a skin names only files inside it.
        DuiSystem::SetRootPath(CString(folder.Path().c_str()) + L"\\");
    }
    // The root path is set through a static call and would outlive the fixture, so it stops naming
    // the scratch folder here, before the folder member is destroyed.
    ~PickerControlsDialogTest() override { DuiSystem::SetRootPath(L""); }

    // The bare file name is enough, because the constructor made the scratch folder the root path.
    CString Picture(LPCWSTR lpszName) const { return lpszName; }

    // The values of the DUIMSG_VALUECHANGE broadcasts of the named control.
    std::vector<WPARAM> ValueChanges(const CString& strName) const
    {
        // Values stay in the order they were broadcast and repeats are kept, so a test can compare
        // the whole sequence and notice a value reported twice.
        std::vector<WPARAM> values;
        for (const auto& broadcast : services.broadcasts)
            if (broadcast.strName == strName && broadcast.uMsg == DUIMSG_VALUECHANGE) values.push_back(broadcast.wParam);
        return values;
    }

    Framework framework;
    RecordingWindowServices windowServices;
    LinkRecordingServices services;
    VxTest::ScratchFolder folder;
};

TEST_F(PickerControlsDialogTest, TheDialogTimerRunsTheProgressBarAndTheWindowShowsIt)
{
    CString strXml;
    strXml.Format(L"<dlg width='300' height='200'><body>"
                  L"<progress name='bar' img-back='%s' img-fore='%s' run='true' timer-count='1' max-value='5' "
                  L"pos='0,100,300,120'/></body></dlg>",
                  Picture(L"back.png").GetString(), Picture(L"fore.png").GetString());
    auto pDialog = OpenDialog(strXml);
    // The cast gives null if the name is missing or another class was created for the tag; the
    // assertion then ends the test before the pointer is used.
    auto* pBar = dynamic_cast<CDuiProgress*>(pDialog->GetControl(L"bar"));
    ASSERT_NE(nullptr, pBar);

    // Up to the last step, then round to empty again.
    EXPECT_TRUE(VxTest::PumpUntil([&] { return pBar->GetValue() == 4; }));
    // Seeing 0 after 4 proves the wrap, since the bar may also have been at 0 before its first
    // step. The 3 awaited next belongs to a later lap.
    EXPECT_TRUE(VxTest::PumpUntil([&] { return pBar->GetValue() == 0; }));
    EXPECT_TRUE(VxTest::PumpUntil([&] { return pBar->GetValue() == 3; }));
    // Stopped before any more messages are pumped, so no timer tick can move the value on from 3
    // before the capture.
    pBar->SetRun(FALSE);
    ASSERT_EQ(3, pBar->GetValue());

    pDialog->RedrawWindow();
    const VxTest::Capture capture = VxTest::Capture::FromWindow(pDialog->m_hWnd);
    capture.SavePng(L"controls_progress_dialog");
    // 300 × 3 ÷ 5 = 180 pixels filled.
    EXPECT_TRUE(VxTest::ColorNear(RGB(255, 0, 0), capture.Pixel(179, 110), 8)) << std::hex << capture.Pixel(179, 110);
    // The fill ends at x = 180, so the two samples sit just either side of that edge and leave out
    // the boundary column itself.
    EXPECT_TRUE(VxTest::ColorNear(RGB(128, 128, 128), capture.Pixel(181, 110), 8)) << std::hex
                                                                                     << capture.Pixel(181, 110);
}

TEST_F(PickerControlsDialogTest, ADragWithTheMouseReportsTheValuesUpToTheLimits)
{
    CString strXml;
    strXml.Format(L"<dlg width='300' height='200'><body>"
                  L"<slider name='volume' img-back='%s' img-fore='%s' img-thumb='%s' value='50' "
                  L"pos='50,90,250,110'/></body></dlg>",
                  Picture(L"back.png").GetString(), Picture(L"fore.png").GetString(), Picture(L"thumb.png").GetString());
    auto pDialog = OpenDialog(strXml);
    auto* pSlider = dynamic_cast<CDuiSlider*>(pDialog->GetControl(L"volume"));
    ASSERT_NE(nullptr, pSlider);
    // The track runs from 50 to 250, so value 50 puts the thumb's centre at 50 + 200 × 50 ÷ 100 =
    // 150, and its 10 pixels span 145 to 155.
    ASSERT_EQ(CRect(145, 90, 155, 110), pSlider->GetThumbRect());

    // Pressed exactly at the thumb's centre, where the value is already 50, so the press itself
    // reports no change.
    Press(*pDialog, CPoint(150, 100));
    EXPECT_EQ(CDuiSlider::THUMB_PRESSED, pSlider->GetThumbState());
    for (int x : {100, 10, 0, 200, 299, 290})
        MoveMouse(*pDialog, CPoint(x, 100), MK_LBUTTON);
    // Released at x = 290, beyond the slider's right edge at 250: the drag must still end and the
    // thumb return to normal.
    Release(*pDialog, CPoint(290, 100));

    // Six moves give four reports. x = 100 is (100 - 50) ÷ 200 = 25%, 10 is held at 0, 0 changes
    // nothing, 200 is 75%, 299 is held at 100, and 290 changes nothing.
    EXPECT_EQ((std::vector<WPARAM>{25, 0, 75, 100}), ValueChanges(L"volume"));
    EXPECT_EQ(100, pSlider->GetValue());
    EXPECT_EQ(CDuiSlider::THUMB_NORMAL, pSlider->GetThumbState());

    pDialog->RedrawWindow();
    const VxTest::Capture capture = VxTest::Capture::FromWindow(pDialog->m_hWnd);
    EXPECT_TRUE(VxTest::ColorNear(RGB(0, 0, 255), capture.Pixel(245, 100), 8)) << "the thumb at the end";
    EXPECT_TRUE(VxTest::ColorNear(RGB(255, 0, 0), capture.Pixel(60, 100), 8)) << "the bar filled";
}

TEST_F(PickerControlsDialogTest, ALinkClickedInTheWindowOpensItsAddressAndIsReported)
{
    auto pDialog = OpenDialog(L"<dlg width='300' height='200'><body>"
                              L"<linkbtn name='site' title='Visit the site' fontwidth='16' "
                              L"href='http://example.test/' pos='20,20,280,50'/></body></dlg>");
    auto* pLink = dynamic_cast<CLinkButton*>(pDialog->GetControl(L"site"));
    ASSERT_NE(nullptr, pLink);
    pDialog->RedrawWindow();
    const CRect rcLink = pLink->GetLinkRect();
    ASSERT_FALSE(rcLink.IsRectEmpty());

    // A miss, 40 pixels right of the link's own rectangle at mid height: only the link's rectangle
    // may open the address.
    Click(*pDialog, CPoint(rcLink.right + 40, rcLink.CenterPoint().y));
    EXPECT_TRUE(services.links.empty());

    Click(*pDialog, rcLink.CenterPoint());
    EXPECT_EQ(std::vector<CString>{L"http://example.test/"}, services.links);
    std::vector<UINT> codes;
    for (const auto& broadcast : services.broadcasts)
        if (broadcast.strName == L"site") codes.push_back(broadcast.uMsg);
    // The broadcasts are not cleared after the miss, so this exact pair also shows that the first
    // click reported nothing under the link's name.
    EXPECT_EQ((std::vector<UINT>{DUIMSG_PRESS, DUIMSG_CLICK}), codes);
}

TEST_F(PickerControlsDialogTest, AColourCellClickedInTheWindowReachesTheServicesAsAChoice)
{
    auto pDialog = OpenDialog(L"<dlg width='300' height='200'><body>"
                              L"<selectbox name='colours' col='2' row='1' pos='100,50,200,100'>"
                              L"<item color='FF0000'/><item color='0000FF'/></selectbox></body></dlg>");
    std::vector<SelectBoxChoice> choices;
    // The choice is copied while the broadcast is running, so the checks below don't rely on the
    // pointer in lParam staying valid. Presses that carry no choice are left out.
    services.onBroadcast = [&](RecordingControlServices::Broadcast& broadcast) {
        if (broadcast.strName == L"colours" && broadcast.uMsg == DUIMSG_PRESS && broadcast.lParam != 0)
            choices.push_back(*reinterpret_cast<const SelectBoxChoice*>(broadcast.lParam));
    };
    // Two columns over 100 pixels make cells 50 wide; x = 175 falls in the second, from 150 to
    // 200, which is the blue one.
    Click(*pDialog, CPoint(175, 75));
    Click(*pDialog, CPoint(175, 75));  // the selected cell again: nothing
    ASSERT_EQ(1u, choices.size());
    EXPECT_EQ(SelectBoxChoice::KIND_COLOR, choices[0].nKind);
    // Alpha comes first, then red, green and blue: the item's 0000FF with an opaque FF in front. A
    // COLORREF orders its bytes the other way, so the pixel checks below use RGB instead.
    EXPECT_EQ(0xFF0000FFu, choices[0].uColor);

    pDialog->RedrawWindow();
    const VxTest::Capture capture = VxTest::Capture::FromWindow(pDialog->m_hWnd);
    // The middle of each cell is sampled; both must keep their own colour after the second one has
    // been selected.
    EXPECT_TRUE(VxTest::ColorNear(RGB(255, 0, 0), capture.Pixel(125, 75), 8));
    EXPECT_TRUE(VxTest::ColorNear(RGB(0, 0, 255), capture.Pixel(175, 75), 8));
}

}  // namespace
