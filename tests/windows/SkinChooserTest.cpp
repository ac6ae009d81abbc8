// The skin chooser opened from a dialog's skin button: built from "dlg_skin", placed under the
// button, switching pages, handing a colour or picture to the dialog (which repaints its
// background before the choice returns), asking for a picture file after the event, and
// closing itself when it loses activation.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "DlgSkin.h"
#include "PopupTestKit.h"
#include "SelectBox.h"

using namespace PopupTest;

namespace {

// The width leaves room for the chooser: it opens at x = 300 - 95 = 205 and is 200 wide, so it
// ends at 405, inside 420. A narrower dialog makes it move left, which
// StaysWithinANarrowerWindowThatOpensIt checks.
const wchar_t kChooserOwnerXml[] =
    L"<dlg width='420' height='300' crbk='FFFFFF'><base>"
    L"<box name='button.skin' pos='300,10,330,30' color='808080'/>"
    L"</base></dlg>";

// A dialog that records its skin messages; choices go on to the dialog's own handling, the
// file request stops here (no file picker in a test).
class SkinOwner : public CDlgBase {
public:
    SkinOwner() : CDlgBase(kTemplate) {}

    // A snapshot taken after the dialog has dealt with a message, so a test can tell a choice
    // applied during the message from one applied later.
    struct Received {
        WPARAM wParam;
        COLORREF crAfter;  // the background colour once the dialog had handled it
        BOOL bImageAfter;
    };
    std::vector<Received> received;

    int Count(WPARAM wParam) const
    {
        int nCount = 0;
        for (const Received& r : received) nCount += r.wParam == wParam ? 1 : 0;
        return nCount;
    }

protected:
    // The forwarding comes before the push_back: recorded first, crAfter and bImageAfter would
    // hold the old background. A customise request is recorded but not forwarded. The answer is 0
    // whatever the dialog's own handling returned.
    LRESULT OnSkin(WPARAM wParam, LPARAM lParam)
    {
        if (wParam != DUI_SKIN_CUSTOMIZE) OnSkinMessage(wParam, lParam);
        received.push_back({wParam, GetBackgroundColor(), HasBackgroundImage()});
        return 0;
    }

    DECLARE_MESSAGE_MAP()
};

// MFC searches this map before that of CDlgBase, so WM_DUI_SKIN reaches OnSkin first and the base
// handling runs when OnSkin calls it.
BEGIN_MESSAGE_MAP(SkinOwner, CDlgBase)
    ON_MESSAGE(WM_DUI_SKIN, &SkinOwner::OnSkin)
END_MESSAGE_MAP()

// Records like the kit, but opens the real chooser.
class ChooserServices : public RecordingWindowServices {
public:
    // The qualified calls bypass virtual dispatch, so both run: the recording, which the tests
    // read in skinChoosers, then the opening of a real window.
    void OpenSkinChooser(CDlgBase* pDialog, const CRect& rcScreen, const CString& strXmlFile) override
    {
        RecordingWindowServices::OpenSkinChooser(pDialog, rcScreen, strXmlFile);
        CDuiWindowServices::OpenSkinChooser(pDialog, rcScreen, strXmlFile);
    }
};

// Carried through the callback's LPARAM: hOwner goes in, pFound comes out.
struct ChooserSearch {
    HWND hOwner;
    CDlgSkin* pFound;
};

// Window enumeration callbacks are stdcall on 32-bit Windows: a plain function, not a lambda.
BOOL CALLBACK MatchChooser(HWND hWnd, LPARAM lParam)
{
    auto* pSearch = reinterpret_cast<ChooserSearch*>(lParam);
    if (::GetWindow(hWnd, GW_OWNER) != pSearch->hOwner) return TRUE;
    // FromHandlePermanent answers null for a window with no MFC object attached instead of making
    // a temporary one, and the cast turns any other class into null. Owned windows of other kinds
    // are therefore passed over.
    pSearch->pFound = dynamic_cast<CDlgSkin*>(CWnd::FromHandlePermanent(hWnd));
    // FALSE ends the enumeration at the first chooser; TRUE goes on to the next window.
    return pSearch->pFound == nullptr;
}

// The chooser among the windows the dialog owns; null when none is open.
CDlgSkin* FindChooser(HWND hOwner)
{
    ChooserSearch search{hOwner, nullptr};
    ::EnumThreadWindows(::GetCurrentThreadId(), &MatchChooser, reinterpret_cast<LPARAM>(&search));
    return search.pFound;
}

class SkinChooserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::SetCursorPos(0, 0);
        SetButtonState(VK_LBUTTON, false);
        // The framework is a fixture member, new for each test, so the select box is registered
        // each time, before any XML is loaded.
        framework->GetControlFactoryList()->push_back(
            new DuiControlFactory{&CSelectBox::GetControlTag, &CSelectBox::CreateControl, nullptr});
        pOwner = std::make_unique<SkinOwner>();
        pOwner->SetXmlContent(kChooserOwnerXml);
        // A failed assertion in SetUp makes gtest skip the test body, so the tests use pOwner
        // without checking it.
        ASSERT_TRUE(pOwner->Create(kTemplate, nullptr));
        pOwner->SetWindowPos(nullptr, 200, 150, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        pOwner->SetForegroundWindow();
        VxTest::PumpUntil([this]() { return ::GetActiveWindow() == pOwner->m_hWnd; });
    }
    void TearDown() override
    {
        // TearDown also runs after a failed assertion, so a test cut short between a press and its
        // release does not leave the button down or the mouse captured for the next one.
        SetButtonState(VK_LBUTTON, false);
        ::ReleaseCapture();
    }

    // Clicks the dialog's skin button and answers the chooser that opened. It stays open while
    // the test works with it, even if some other program takes the activation meanwhile.
    CDlgSkin* OpenChooser()
    {
        // The centre of button.skin: 300 to 330 across, 10 to 30 down. The chooser has to be open
        // by the time the click returns, since the search follows at once.
        Click(*pOwner, CPoint(315, 20));
        CDlgSkin* pChooser = FindChooser(pOwner->m_hWnd);
        if (pChooser == nullptr) return nullptr;
        pChooser->SetAutoClose(FALSE);
        Settle(pChooser->m_hWnd);
        // Searched again rather than returning pChooser: if the window went while settling, the
        // test gets null instead of a dangling pointer.
        return FindChooser(pOwner->m_hWnd);
    }

    // Columns and rows count from 0. In an 80 x 40 box at the origin split 4 by 2, cells are 20 x
    // 20 and column 2, row 0 gives (50, 10). The division drops remainders, leaving spare pixels
    // at the right and bottom.
    static CPoint CellCentre(CControlBase* pBox, int nColumns, int nRows, int nColumn, int nRow)
    {
        const CRect rc = pBox->GetRect();
        const int nWidth = rc.Width() / nColumns;
        const int nHeight = rc.Height() / nRows;
        return CPoint(rc.left + nColumn * nWidth + nWidth / 2, rc.top + nRow * nHeight + nHeight / 2);
    }

    // Members are destroyed in reverse order: the dialog goes first, while the services and the
    // framework it was made under still exist. Keep pOwner last.
    Framework framework;
    ChooserServices windowServices;
    RecordingControlServices controlServices;
    std::unique_ptr<SkinOwner> pOwner;
};

TEST_F(SkinChooserTest, OpensUnderTheSkinButtonFromItsXml)
{
    CDlgSkin* pChooser = OpenChooser();
    ASSERT_NE(nullptr, pChooser);
    ASSERT_EQ(1u, windowServices.skinChoosers.size());
    // The button's rectangle moved 95 left and 20 down: (205, 30) in the client area. Just its
    // corner is compared; the size comes from the chooser's XML.
    CRect rcExpected(300 - 95, 10 + 20, 330 - 95, 30 + 20);
    pOwner->ClientToScreen(&rcExpected);
    EXPECT_EQ(rcExpected.TopLeft(), WindowRect(pChooser->m_hWnd).TopLeft());
    EXPECT_EQ(CSize(200, 140), WindowRect(pChooser->m_hWnd).Size()) << "the XML's size";
    EXPECT_EQ(static_cast<UINT>(WM_DUI_SKIN), pChooser->GetCloseMessage());
    EXPECT_TRUE(pChooser->IsImagePageShown());
    EXPECT_TRUE(pChooser->GetControl(L"skin.box.image")->GetVisible());
    EXPECT_FALSE(pChooser->GetControl(L"skin.box.color")->GetVisible());
    ScreenShot(WindowRect(pChooser->m_hWnd)).SavePng(L"skin_chooser");
}

// A window too narrow for the chooser where it would open: it moves left to end at the window's
// right edge, and stays under the button.
TEST_F(SkinChooserTest, StaysWithinANarrowerWindowThatOpensIt)
{
    // The assignment destroys the dialog SetUp made. The wait below reads pOwner through this, so
    // it watches the new one.
    pOwner = std::make_unique<SkinOwner>();
    pOwner->SetXmlContent(L"<dlg width='400' height='300' crbk='FFFFFF'><base>"
                          L"<box name='button.skin' pos='300,10,330,30' color='808080'/>"
                          L"</base></dlg>");
    ASSERT_TRUE(pOwner->Create(kTemplate, nullptr));
    pOwner->SetWindowPos(nullptr, 200, 150, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    pOwner->SetForegroundWindow();
    VxTest::PumpUntil([this]() { return ::GetActiveWindow() == pOwner->m_hWnd; });
    const CRect rcOwner = WindowRect(pOwner->m_hWnd);
    // The arithmetic below depends on this width: 205 + 200 = 405 passes 400 by 5.
    ASSERT_EQ(400, rcOwner.Width());
    CDlgSkin* pChooser = OpenChooser();
    ASSERT_NE(nullptr, pChooser);
    const CRect rcChooser = WindowRect(pChooser->m_hWnd);
    EXPECT_EQ(rcOwner.right, rcChooser.right) << "5 px further left than it opens in a wider window";
    EXPECT_EQ(rcOwner.top + 30, rcChooser.top);
    EXPECT_EQ(CSize(200, 140), rcChooser.Size());
}

TEST_F(SkinChooserTest, PageButtonsSwitchPagesAndMoveTheMarkerOnlyOnAChange)
{
    CDlgSkin* pChooser = OpenChooser();
    ASSERT_NE(nullptr, pChooser);
    const HWND hChooser = pChooser->m_hWnd;
    CControlBase* pMarker = pChooser->GetControl(L"skin.pic.select");
    const CPoint ptImage = CenterOf(pChooser->GetControl(L"skin.button.image"));
    const CPoint ptColor = CenterOf(pChooser->GetControl(L"skin.button.color"));
    struct Step {
        CPoint ptClick;
        bool bImagePage;
        int nMarkerLeft;
    };
    // Each page is clicked both when it is hidden and when it is already in front, so a marker
    // that moved on every click would show.
    const Step steps[] = {
        {ptImage, true, 10},  // already in front: the marker stays
        {ptColor, false, 50},
        {ptColor, false, 50},
        {ptImage, true, 10},
    };
    for (const Step& step : steps) {
        ClickAt(hChooser, step.ptClick);
        EXPECT_EQ(step.bImagePage, pChooser->IsImagePageShown() != FALSE);
        EXPECT_EQ(step.nMarkerLeft, pMarker->GetRect().left);
        EXPECT_EQ(step.bImagePage, pChooser->GetControl(L"skin.box.image")->GetVisible() != FALSE);
        EXPECT_EQ(!step.bImagePage, pChooser->GetControl(L"skin.box.color")->GetVisible() != FALSE);
    }
    EXPECT_EQ(0u, pOwner->received.size()) << "page changes tell the dialog nothing";
}

TEST_F(SkinChooserTest, AColourChoiceReachesTheDialogBackgroundBeforeItReturns)
{
    CDlgSkin* pChooser = OpenChooser();
    ASSERT_NE(nullptr, pChooser);
    const HWND hChooser = pChooser->m_hWnd;
    // The chooser opens on the picture page, so the colour box has to be brought forward before a
    // cell can be clicked.
    ClickAt(hChooser, CenterOf(pChooser->GetControl(L"skin.button.color")));
    ClickAt(hChooser, CellCentre(pChooser->GetControl(L"skin.box.color"), 4, 2, 2, 0));

    const COLORREF crChosen = RGB(0xC0, 0x40, 0x20);
    // An assertion, not an expectation: back() on an empty vector is undefined.
    ASSERT_EQ(1, pOwner->Count(DUI_SKIN_CHOICE)) << "exactly one message";
    EXPECT_EQ(crChosen, pOwner->received.back().crAfter) << "applied while the message was handled";
    ASSERT_EQ(1u, windowServices.stores.size());
    EXPECT_EQ(1, windowServices.stores[0].nType);
    EXPECT_EQ(crChosen, windowServices.stores[0].crColor);

    pOwner->RedrawWindow();
    const VxTest::Capture shot = VxTest::Capture::FromWindow(pOwner->m_hWnd);
    VxTest::SaveWindowPng(pOwner->m_hWnd, L"skin_chosen_colour");
    // Left of the chooser, which starts at x = 205, and clear of the skin button, so the pixel is
    // plain background.
    EXPECT_TRUE(VxTest::ColorNear(crChosen, shot.Pixel(100, 200))) << std::hex << shot.Pixel(100, 200);
}

TEST_F(SkinChooserTest, APictureChoiceBecomesTheDialogBackground)
{
    CDlgSkin* pChooser = OpenChooser();
    ASSERT_NE(nullptr, pChooser);
    // The right-hand one of two pictures; no page click is needed first.
    ClickAt(pChooser->m_hWnd, CellCentre(pChooser->GetControl(L"skin.box.image"), 2, 1, 1, 0));

    ASSERT_EQ(1, pOwner->Count(DUI_SKIN_CHOICE));
    EXPECT_TRUE(pOwner->received.back().bImageAfter);
    ASSERT_EQ(1u, windowServices.stores.size());
    EXPECT_EQ(2, windowServices.stores[0].nType);
    EXPECT_EQ(CString(L"skins\\bg_red_300x200.png"), windowServices.stores[0].strFile);

    pOwner->RedrawWindow();
    const VxTest::Capture shot = VxTest::Capture::FromWindow(pOwner->m_hWnd);
    VxTest::SaveWindowPng(pOwner->m_hWnd, L"skin_chosen_picture");
    EXPECT_TRUE(VxTest::ColorNear(RGB(200, 40, 40), shot.Pixel(50, 100))) << std::hex << shot.Pixel(50, 100);
}

TEST_F(SkinChooserTest, TheCustomiseButtonAsksForAFileAfterItsEvent)
{
    CDlgSkin* pChooser = OpenChooser();
    ASSERT_NE(nullptr, pChooser);
    PressAt(pChooser->m_hWnd, CenterOf(pChooser->GetControl(L"skin.button.customize")));
    EXPECT_EQ(0, pOwner->Count(DUI_SKIN_CUSTOMIZE)) << "posted, not sent";
    EXPECT_TRUE(VxTest::PumpUntil([this]() { return pOwner->Count(DUI_SKIN_CUSTOMIZE) == 1; }));
    // Released after the request has arrived, which shows that the press alone caused it.
    ReleaseAt(pChooser->m_hWnd, CenterOf(pChooser->GetControl(L"skin.button.customize")));
    EXPECT_EQ(1, pOwner->Count(DUI_SKIN_CUSTOMIZE)) << "the release asks for nothing";
}

TEST_F(SkinChooserTest, TheChooserClosesAndGoesWhenTheDialogTakesTheActivation)
{
    CDlgSkin* pChooser = OpenChooser();
    ASSERT_NE(nullptr, pChooser);
    // Kept because pChooser must not be used once the window is gone.
    const HWND hChooser = pChooser->m_hWnd;
    pChooser->SetAutoClose(TRUE);
    // The chooser has to hold the activation before it can lose it to the dialog.
    pChooser->SetActiveWindow();
    pOwner->SetActiveWindow();
    EXPECT_TRUE(WaitGone(hChooser));
    EXPECT_EQ(nullptr, FindChooser(pOwner->m_hWnd));
    EXPECT_EQ(1, pOwner->Count(1)) << "the close message, which changes nothing";
    EXPECT_EQ(RGB(255, 255, 255), pOwner->GetBackgroundColor());
}

TEST_F(SkinChooserTest, NoChooserOpensWithoutItsXmlOrDialog)
{
    // Each call lacks one thing: here the file, next the dialog. The last check shows that no
    // window was left behind.
    EXPECT_EQ(nullptr, CDlgSkin::Open(pOwner.get(), CRect(0, 0, 100, 100), L"missing_skin.xml"));
    EXPECT_EQ(nullptr, CDlgSkin::Open(nullptr, CRect(0, 0, 100, 100), L"dlg_skin.xml"));
    EXPECT_EQ(nullptr, FindChooser(pOwner->m_hWnd));
}

}  // namespace
