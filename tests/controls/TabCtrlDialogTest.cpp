// Tab control inside a real dialog window: a click on a tab selects it, the dialog's own
// animation timer slides the pages until the slide ends, and the window shows the new page.
#include <gtest/gtest.h>

#include "../windows/WindowTestKit.h"
#include "DuiPanel.h"
#include "DuiTabCtrl.h"

using namespace WindowTest;

namespace {

void AddTabFactory(DuiSystem* pSystem, LPCTSTR (*pfnTag)(), CControlBase* (*pfnCreate)(LPCTSTR, HWND, CDuiObject*))
{
    pSystem->GetControlFactoryList()->push_back(new DuiControlFactory{pfnTag, pfnCreate, nullptr});
}

// The framework with the tab and panel controls, its services recorded, the pointer away.
struct TabFramework {
    TabFramework()
    {
        ::SetCursorPos(0, 0);
        AddTabFactory(framework.operator->(), &CDuiTabCtrl::GetControlTag, &CDuiTabCtrl::CreateControl);
        AddTabFactory(framework.operator->(), &CDuiPanel::GetControlTag, &CDuiPanel::CreateControl);
    }
    Framework framework;
    RecordingWindowServices windowServices;
    RecordingControlServices controlServices;
};

COLORREF CentreOfPage(CDlgBase& dialog)
{
    dialog.RedrawWindow();
    return VxTest::Capture::FromWindow(dialog.m_hWnd).Pixel(150, 120);
}

}  // namespace

TEST(TabCtrlInDialog, AClickSlidesToTheNewPageOnTheDialogTimer)
{
    TabFramework tabs;
    RecordingControlServices& controlServices = tabs.controlServices;

    auto pDialog = OpenDialog(
        L"<dlg width='300' height='200'><body>"
        L"<tabctrl name='tabs' pos='0,0,-0,-0' item-width='100' tab-height='30' animate='1' animate-count='5'>"
        L"<tab name='red' title='Red' active='true' pos='0,30,-0,-0'>"
        L"<box name='box.red' pos='0,0,-0,-0' color='FF0000'/></tab>"
        L"<tab name='blue' title='Blue' pos='0,30,-0,-0'>"
        L"<box name='box.blue' pos='0,0,-0,-0' color='0000FF'/></tab>"
        L"</tabctrl></body></dlg>");
    auto* pTab = dynamic_cast<CDuiTabCtrl*>(pDialog->GetControl(L"tabs"));
    ASSERT_NE(nullptr, pTab);
    ASSERT_EQ(2, pTab->GetTabCount());
    EXPECT_TRUE(VxTest::ColorNear(RGB(255, 0, 0), CentreOfPage(*pDialog)));

    Click(*pDialog, CPoint(150, 15));
    EXPECT_EQ(1, pTab->GetSelectedTab());
    EXPECT_TRUE(pTab->GetAnimationRunning());
    ASSERT_EQ(1u, controlServices.broadcasts.size());
    EXPECT_EQ(CString(L"tabs"), controlServices.broadcasts[0].strName);
    EXPECT_EQ(static_cast<UINT>(DUIMSG_PRESS), controlServices.broadcasts[0].uMsg);
    EXPECT_EQ(1u, controlServices.broadcasts[0].wParam);

    EXPECT_TRUE(VxTest::PumpUntil([&] { return !pTab->GetAnimationRunning(); }));
    EXPECT_EQ(300, pTab->GetAnimateOffset().x);
    EXPECT_TRUE(VxTest::ColorNear(RGB(0, 0, 255), CentreOfPage(*pDialog)));
    VxTest::SaveWindowPng(pDialog->m_hWnd, L"tab_dialog_after_slide");
}

namespace {

// The strip's rows of the window as painted now.
std::vector<DWORD> StripPixels(CDlgBase& dialog, int nHeight)
{
    dialog.RedrawWindow();
    const VxTest::Capture capture = VxTest::Capture::FromWindow(dialog.m_hWnd);
    return std::vector<DWORD>(capture.Pixels().begin(), capture.Pixels().begin() + capture.Width() * nHeight);
}

}  // namespace

// A click renders again only the tabs whose look it changes; the strip must come out as a whole
// rendering draws it, also when a title changed before the click.
TEST(TabCtrlInDialog, ASelectionPaintsTheStripAsAWholeRenderingDoes)
{
    TabFramework tabs;
    for (const bool bRename : {false, true}) {
        auto pDialog = OpenDialog(
            L"<dlg width='300' height='200'><body>"
            L"<tabctrl name='tabs' pos='0,0,-0,-0' item-width='100' tab-height='30' crtext='000000' crpush='FF0000'>"
            L"<tab name='one' title='One' active='true' pos='0,30,-0,-0'/>"
            L"<tab name='two' title='Two' pos='0,30,-0,-0'/>"
            L"<tab name='three' title='Three' pos='0,30,-0,-0'/>"
            L"</tabctrl></body></dlg>");
        auto* pTab = dynamic_cast<CDuiTabCtrl*>(pDialog->GetControl(L"tabs"));
        ASSERT_NE(nullptr, pTab);
        const std::vector<DWORD> before = StripPixels(*pDialog, 30);
        if (bRename) pTab->GetTab(2)->strTitle = L"Renamed";
        Click(*pDialog, CPoint(150, 15));
        ASSERT_EQ(1, pTab->GetSelectedTab());
        const std::vector<DWORD> clicked = StripPixels(*pDialog, 30);
        EXPECT_NE(before, clicked);
        pTab->SetCacheValid(FALSE, 0);  // rendered anew as a whole
        pTab->UpdateControl(TRUE, FALSE);
        EXPECT_EQ(clicked, StripPixels(*pDialog, 30)) << bRename;
    }
}
