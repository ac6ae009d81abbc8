// The window host on its own: a bare window that brings nothing but the host's handlers, a chrome
// layer and a record of its releases gets the whole routing of the dialog and the popup, so the
// next kind of window needs no copy of it.
#include <afxwin.h>

#include <gtest/gtest.h>

#include "DuiWindowHost.h"
#include "PopupTestKit.h"

using namespace PopupTest;

namespace {

// Sends mouse input to a popup with two overlapping boxes, one in the body list and one in a
// chrome layer, and reads back the hot control, the focus, the capture and what the boxes and the
// window recorded. Moves, leaves, wheel turns, releases and capture changes go straight to the
// host's handlers; the press is put together here from the host's own steps. The fixture builds
// the window and both boxes afresh for each test.
class BareHostWindow : public CWnd, public CDuiWindowHost {
public:
    BareHostWindow()
    {
        // The host gets the lists' addresses, so boxes added to them later, once the window
        // exists, still take part.
        AddChromeLayer(&chromeControls, &chromeAreas);
        m_bInit = TRUE;
    }
    ~BareHostWindow() override
    {
        if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) DestroyWindow();
        // Has to happen here: the chrome lists are members of this class and are gone by the time
        // the host base is destroyed.
        DeleteControls();
    }

    BOOL CreateAt(const CRect& rc)
    {
        const LPCTSTR lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW));
        return CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, lpszClass, L"", WS_POPUP | WS_VISIBLE, rc.left, rc.top,
                        rc.Width(), rc.Height(), nullptr, nullptr);
    }
    TestBox* AddBox(ControlList& list, const CRect& rc)
    {
        auto* pBox = new TestBox(m_hWnd, this);
        pBox->SetRect(rc);
        list.push_back(pBox);
        return pBox;
    }
    ControlList& Body() { return m_vecControl; }

    ControlList chromeControls;  // owned through the host's lists
    ControlList chromeAreas;
    std::vector<UINT> releases;  // what AfterButtonRelease was told

protected:
    using CDuiWindowHost::OnCaptureChanged;
    using CDuiWindowHost::OnLButtonUp;
    using CDuiWindowHost::OnMouseLeave;
    using CDuiWindowHost::OnMouseMove;
    using CDuiWindowHost::OnMouseWheel;
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point)
    {
        // Runs for each press, even one no control takes; capture is reached only if the hot
        // control takes the press and PressHotControl also returns true.
        DropFocusUnlessHot();
        if (HotControlTakes(nFlags, point) && PressHotControl(TRUE, nFlags, point)) TakeCaptureIfAllowed(nFlags, point);
    }

    CWnd* GetHostWnd() override { return this; }
    const CWnd* GetHostWnd() const override { return this; }
    void AfterButtonRelease(UINT uMessage, CPoint) override { releases.push_back(uMessage); }

    DECLARE_MESSAGE_MAP()
};

// CWnd has handlers of the same names; the using-declarations make the map's entries resolve to
// the host's.
BEGIN_MESSAGE_MAP(BareHostWindow, CWnd)
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSELEAVE()
    ON_WM_MOUSEWHEEL()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

class WindowHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::SetCursorPos(0, 0);
        SetButtonState(VK_LBUTTON, false);
        ASSERT_TRUE(window.CreateAt(CRect(CPoint(650, 450), CSize(200, 100))));
        // The boxes overlap from x 60 to 109 and y 30 to 59: (80,40) hits both, (20,20) only the
        // body box, (180,80) neither.
        pBody = window.AddBox(window.Body(), CRect(10, 10, 110, 60));
        pChrome = window.AddBox(window.chromeControls, CRect(60, 30, 160, 90));
        VxTest::PumpPending();
    }
    void TearDown() override
    {
        SetButtonState(VK_LBUTTON, false);
        ::ReleaseCapture();
    }

    // Declared before the window so that it is destroyed after it, boxes included.
    Framework framework;
    BareHostWindow window;
    TestBox* pBody = nullptr;  // owned by the window
    TestBox* pChrome = nullptr;
};

TEST_F(WindowHostTest, AChromeControlUnderTheMouseWinsAndHearsItLeave)
{
    MoveTo(window.m_hWnd, CPoint(80, 40));  // where both lie
    EXPECT_EQ(pChrome, window.GetHotControl());
    EXPECT_FALSE(pBody->moves.empty()) << "every control hears the move that chooses the hot one";
    MoveTo(window.m_hWnd, CPoint(20, 20));
    EXPECT_EQ(pBody, window.GetHotControl());

    window.SendMessage(WM_MOUSELEAVE);
    EXPECT_EQ(nullptr, window.GetHotControl());
    ASSERT_FALSE(pBody->moves.empty());
    EXPECT_EQ(CPoint(-1, -1), pBody->moves.back());
}

TEST_F(WindowHostTest, APressFocusesAndCapturesForTheHotControlUntilTheRelease)
{
    ::SetForegroundWindow(window.m_hWnd);
    PressAt(window.m_hWnd, CPoint(20, 20));
    EXPECT_EQ(pBody, window.GetFocusControl());
    EXPECT_EQ(window.m_hWnd, ::GetCapture());

    ReleaseAt(window.m_hWnd, CPoint(180, 80));  // outside the control: it stops being hot
    EXPECT_EQ(nullptr, ::GetCapture());
    // The pressed box still gets the release, with the point unchanged, though it lies outside the
    // box.
    ASSERT_EQ(1u, pBody->releases.size());
    EXPECT_EQ(CPoint(180, 80), pBody->releases[0]);
    EXPECT_EQ(nullptr, window.GetHotControl());
    EXPECT_EQ(std::vector<UINT>{WM_LBUTTONUP}, window.releases);
}

}  // namespace
