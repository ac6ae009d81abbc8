// The skin's message box, run modally and closed by its own buttons, and the notification box
// shown from a queued notification at the bottom-right corner of the screen.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <set>

#include "ControlBaseFont.h"
#include "DuiEvent.h"
#include "SystemTestKit.h"

using namespace SystemTest;

namespace {

// The text "<missing>" stands for a control that is absent or not a CControlBaseFont, since
// dynamic_cast yields null for both. That keeps it apart from a control whose title really is
// empty, which the tests without a caption expect.
CString TitleOf(CDlgBase* pDlg, const wchar_t* pszName)
{
    auto* pControl = dynamic_cast<CControlBaseFont*>(pDlg->GetControl(pszName));
    return pControl != nullptr ? pControl->GetTitle() : CString(L"<missing>");
}

// The fixture's icons differ by width: info 10, question 12, warning 14, error 16, check 18.
UINT IconWidth(CDlgBase* pDlg, const wchar_t* pszName)
{
    // A missing control, one of another type and one with no image all give 0, which matches none
    // of the fixture's widths, so an expected icon can't pass by accident.
    auto* pControl = dynamic_cast<CControlBaseFont*>(pDlg->GetControl(pszName));
    return (pControl != nullptr && pControl->GetImage() != nullptr) ? pControl->GetImage()->GetWidth() : 0;
}

// Every window of this thread that was shown (by ShowWindow or SetWindowPos) while the
// recorder lives.
class ShowRecorder {
public:
    ShowRecorder()
    {
        // The target is set before the hook goes in, so the first message caught already has a set
        // to go to. A hook procedure gets no user pointer, hence the static; a second recorder
        // alive at the same time would take it over, so use one at a time.
        s_pShown = &m_shown;
        // WH_CALLWNDPROC sees sent messages before the window procedure does. With the current
        // thread's id no module handle is needed, and windows of other threads stay out of the
        // record.
        m_hHook = ::SetWindowsHookExW(WH_CALLWNDPROC, &ShowRecorder::Record, nullptr, ::GetCurrentThreadId());
    }
    ~ShowRecorder()
    {
        // Unhook before the pointer is cleared and m_shown dies, so no later message can reach a
        // dead set.
        if (m_hHook != nullptr) ::UnhookWindowsHookEx(m_hHook);
        s_pShown = nullptr;
    }
    bool Hooked() const { return m_hHook != nullptr; }
    bool WasShown(HWND hWnd) const { return m_shown.count(hWnd) != 0; }

private:
    static LRESULT CALLBACK Record(int nCode, WPARAM wParam, LPARAM lParam)
    {
        const auto* pMessage = reinterpret_cast<const CWPSTRUCT*>(lParam);
        // lParam points to a CWPSTRUCT only for HC_ACTION, so that test must stay first; the short
        // circuit keeps the pointer from being read otherwise.
        if (nCode == HC_ACTION && s_pShown != nullptr && IsShowing(*pMessage)) s_pShown->insert(pMessage->hwnd);
        // Passed on whatever was recorded, so other hooks keep working. The first argument is
        // ignored by Windows and may be null.
        return ::CallNextHookEx(nullptr, nCode, wParam, lParam);
    }

    static bool IsShowing(const CWPSTRUCT& message)
    {
        // wParam is nonzero when the window is being shown and zero when it is being hidden.
        if (message.message == WM_SHOWWINDOW) return message.wParam != 0;
        // lParam is a WINDOWPOS only for these two messages, so everything else has to leave
        // before the cast below.
        if (message.message != WM_WINDOWPOSCHANGING && message.message != WM_WINDOWPOSCHANGED) return false;
        return (reinterpret_cast<const WINDOWPOS*>(message.lParam)->flags & SWP_SHOWWINDOW) != 0;
    }

    static inline std::set<HWND>* s_pShown = nullptr;
    std::set<HWND> m_shown;
    HHOOK m_hHook = nullptr;
};

// The one button set of the box that shows, -1 when none or several do.
int VisibleButtonSet(CDlgBase* pDlg, const wchar_t* pszPrefix)
{
    // Also the answer when no set is visible. With sets 0 and 3 both visible, the loop stores 0
    // and then returns -1 on reaching 3, so a result of 0 or more means exactly one of the sets 0
    // to 9 shows.
    int nShown = -1;
    for (int i = 0; i < 10; ++i) {
        CString strName;
        strName.Format(L"%s.type.%d", pszPrefix, i);
        CControlBase* pSet = pDlg->GetControl(strName);
        if (pSet == nullptr || !pSet->GetVisible()) continue;
        if (nShown != -1) return -1;
        nShown = i;
    }
    return nShown;
}

class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::SetCursorPos(0, 0);
        pMain = OpenMainDialog();
        ASSERT_NE(nullptr, pMain);
    }

    // Declared first, so it is built before inLoop and destroyed after it.
    Framework framework;
    LoopActions inLoop;
    CDlgBase* pMain = nullptr;
};

TEST_F(MessageBoxTest, EachButtonSetShowsAloneAndItsButtonsEndTheBoxWithTheirCodes)
{
    struct Case {
        UINT uType;
        const wchar_t* pszButton;
        INT_PTR nResult;
        UINT uIconWidth;
    };
    // The low four bits choose the button set and the next four the icon. The last row is 5 | 0x50
    // = 0x55: set 5, with an icon value that gets the check icon (18), just as a type with no icon
    // bits does.
    const Case cases[] = {
        {MB_OK | MB_ICONINFORMATION, L"button.ok", IDOK, 10},
        {MB_OKCANCEL | MB_ICONQUESTION, L"button.ok", IDOK, 12},
        {MB_OKCANCEL | MB_ICONWARNING, L"button.cancel", IDCANCEL, 14},
        {MB_YESNOCANCEL | MB_ICONERROR, L"button.yes", IDYES, 16},
        {MB_YESNOCANCEL, L"button.cancel", IDCANCEL, 18},
        {MB_YESNO | MB_ICONQUESTION, L"button.no", IDNO, 12},
        {MB_RETRYCANCEL | 0x50, L"button.cancel", IDCANCEL, 18},
    };
    for (const Case& c : cases) {
        // VisibleButtonSet never returns -2, so this value surviving means the action never ran,
        // as opposed to -1 for no single visible set.
        int nShownSet = -2;
        UINT uIcon = 0;
        CString strText, strTitle;
        // Must be registered before ShowMessageBox, which doesn't return until the box ends; the
        // action runs inside that modal loop. Capturing the locals by reference works because they
        // outlive the call.
        inLoop.When([]() { return IsUp(LastDialog()); },
                    [&]() {
                        CDlgBase* pBox = LastDialog();
                        nShownSet = VisibleButtonSet(pBox, L"msgbox");
                        uIcon = IconWidth(pBox, L"msgbox.icon");
                        strText = TitleOf(pBox, L"msgbox.text");
                        strTitle = TitleOf(pBox, L"msgbox.title");
                        // The set's own button: the same names live in every set.
                        CString strSet;
                        // For MB_YESNO | MB_ICONQUESTION, 0x24, the mask leaves 4 and the name is
                        // "msgbox.type.4".
                        strSet.Format(L"msgbox.type.%u", c.uType & MB_TYPEMASK);
                        CControlBase* pSet = pBox->GetControl(strSet);
                        ClickControl(*pBox, pSet != nullptr ? pSet->GetControl(c.pszButton) : nullptr);
                    });
        const INT_PTR nResult =
            DuiSystem::ShowMessageBox(pMain, L"文件已存在，是否覆盖？", L"Vexanor", c.uType);
        EXPECT_EQ(c.nResult, nResult) << std::hex << c.uType;
        EXPECT_EQ(static_cast<int>(c.uType & MB_TYPEMASK), nShownSet) << std::hex << c.uType;
        EXPECT_EQ(c.uIconWidth, uIcon) << std::hex << c.uType;
        EXPECT_EQ(CString(L"文件已存在，是否覆盖？"), strText);
        EXPECT_EQ(CString(L"Vexanor"), strTitle);
        EXPECT_EQ(1, framework->GetDuiDialogCount()) << "the box is gone after its run";
    }
}

TEST_F(MessageBoxTest, AnUnknownButtonSetShowsNoneAndTheBoxTakesTheGivenSize)
{
    CSize sizeBox;
    int nShownSet = -2;
    CString strTitle;
    inLoop.When([]() { return IsUp(LastDialog()); },
                [&]() {
                    CDlgBase* pBox = LastDialog();
                    CRect rc;
                    pBox->GetWindowRect(&rc);
                    sizeBox = rc.Size();
                    nShownSet = VisibleButtonSet(pBox, L"msgbox");
                    strTitle = TitleOf(pBox, L"msgbox.title");
                    // With no button set visible there is nothing to click, so the box is ended
                    // directly, and IDNO is the result expected below.
                    pBox->EndWithNo();
                });
    // 0x1F masks to 15, beyond the sets 0 to 9 that VisibleButtonSet looks for.
    EXPECT_EQ(IDNO, DuiSystem::ShowMessageBox(pMain, L"no buttons", nullptr, 0x1F, 360, 210));
    EXPECT_EQ(CSize(360, 210), sizeBox);
    EXPECT_EQ(-1, nShownSet) << "values 10-15 show no set";
    EXPECT_EQ(CString(), strTitle) << "no caption given: the skin's stays";
}

// The box's window is named as its drawn title says (what a task bar or a screen reader shows
// agrees with what is drawn); without a caption both stay as the skin has them.
TEST_F(MessageBoxTest, TheWindowIsNamedAsItsDrawnTitle)
{
    struct Case {
        const wchar_t* pszCaption;
        const wchar_t* pszWindow;
        const wchar_t* pszDrawn;
    };
    const Case cases[] = {
        {L"更换背景", L"更换背景", L"更换背景"},
        {L"Vexanor", L"Vexanor", L"Vexanor"},
        {nullptr, L"Message", L""},
    };
    for (const Case& c : cases) {
        CString strWindow, strDrawn;
        inLoop.When([]() { return IsUp(LastDialog()); },
                    [&]() {
                        CDlgBase* pBox = LastDialog();
                        // Both names are read while the box is still up, because it is gone once
                        // ShowMessageBox returns.
                        pBox->GetWindowText(strWindow);
                        strDrawn = TitleOf(pBox, L"msgbox.title");
                        pBox->EndWithOk();
                    });
        DuiSystem::ShowMessageBox(pMain, L"这张图片不能用作背景", c.pszCaption, MB_OK | MB_ICONWARNING);
        EXPECT_EQ(CString(c.pszWindow), strWindow);
        EXPECT_EQ(CString(c.pszDrawn), strDrawn);
    }
}

TEST(MessageBoxWithoutFramework, ShowsNothingAndAnswersZero)
{
    // A plain TEST, so no fixture builds a framework first; the next check shows that the call
    // didn't create one either.
    EXPECT_EQ(0, DuiSystem::ShowMessageBox(nullptr, L"nobody sees this"));
    EXPECT_FALSE(DuiSystem::HasInstance());
}

TEST_F(MessageBoxTest, ANotificationShowsTheBoxAtTheBottomRightAndItHidesItselfLater)
{
    CDlgBase* pBox = nullptr;
    {
        // Has to exist before the box is created, or messages sent during creation would be
        // missed.
        ShowRecorder recorder;
        // Without a hook nothing is recorded, and the check that the box was never shown would
        // pass for no reason.
        ASSERT_TRUE(recorder.Hooked());
        framework->CreateNotifyWindow(L"dlg_notifymsg", L"");
        pBox = framework->GetNotifyWindow();
        ASSERT_NE(nullptr, pBox);
        // Not even for a moment: an unpainted box would flash up black.
        EXPECT_FALSE(recorder.WasShown(pBox->GetSafeHwnd())) << "created hidden";
    }
    EXPECT_FALSE(::IsWindowVisible(pBox->GetSafeHwnd())) << "created hidden";
    EXPECT_EQ(pBox, framework->GetDuiDialogAt(1));

    DuiSystem::QueueNotifyTask(L"下载完成", MB_OK | MB_ICONINFORMATION, L"Vexanor", 0, 0, 0);
    // The task is only queued, so messages must be pumped before the box can appear.
    ASSERT_TRUE(VxTest::PumpUntil([pBox]() { return ::IsWindowVisible(pBox->GetSafeHwnd()) != FALSE; }));
    EXPECT_EQ(CString(L"下载完成"), TitleOf(pBox, L"notify.text"));
    EXPECT_EQ(CString(L"Vexanor"), TitleOf(pBox, L"notify.title"));
    EXPECT_EQ(0, VisibleButtonSet(pBox, L"notify"));
    EXPECT_EQ(10u, IconWidth(pBox, L"notify.icon"));
    CRect rc;
    pBox->GetWindowRect(&rc);
    EXPECT_EQ(CSize(300, 150), rc.Size()) << "its XML size";
    // The corner of a full-screen window's client area, never past the desktop's work area
    // (Wine reports a full-screen height larger than the screen's).
    CRect rcWork;
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &rcWork, 0);
    // Each axis takes the smaller value: a full-screen height of 1100 with a work area ending at
    // 1040 gives 1040. The explicit LONG is needed because GetSystemMetrics returns int.
    EXPECT_EQ(CPoint(std::min<LONG>(::GetSystemMetrics(SM_CXFULLSCREEN), rcWork.right),
                     std::min<LONG>(::GetSystemMetrics(SM_CYFULLSCREEN), rcWork.bottom)),
              rc.BottomRight());
    CRect rcBoth;
    // The intersection equals rc only if no part of the box lies outside the work area.
    rcBoth.IntersectRect(rc, rcWork);
    EXPECT_EQ(rc, rcBoth) << "wholly on the desktop";

    // A new size needs both sides; a delay hides the box again (the mouse is far away).
    DuiSystem::QueueNotifyTask(L"第二条", MB_OKCANCEL | MB_ICONERROR, L"", 0, 260, 0);
    // The box is already visible from the first notification, so the new text is what tells that
    // this one has arrived.
    ASSERT_TRUE(VxTest::PumpUntil([&]() { return TitleOf(pBox, L"notify.text") == L"第二条"; }));
    pBox->GetWindowRect(&rc);
    EXPECT_EQ(CSize(300, 150), rc.Size()) << "a width alone keeps the size";
    DuiSystem::QueueNotifyTask(L"第三条", MB_OKCANCEL | MB_ICONERROR, L"", 50, 260, 120);
    ASSERT_TRUE(VxTest::PumpUntil([&]() { return TitleOf(pBox, L"notify.text") == L"第三条"; }));
    pBox->GetWindowRect(&rc);
    EXPECT_EQ(CSize(260, 120), rc.Size());
    EXPECT_EQ(CString(L"Vexanor"), TitleOf(pBox, L"notify.title")) << "an empty caption keeps the last one";
    EXPECT_EQ(1, VisibleButtonSet(pBox, L"notify"));
    EXPECT_EQ(16u, IconWidth(pBox, L"notify.icon"));
    EXPECT_TRUE(VxTest::PumpUntil([pBox]() { return !::IsWindowVisible(pBox->GetSafeHwnd()); }));
    EXPECT_EQ(pBox, framework->GetNotifyWindow()) << "hidden, not destroyed";
}

TEST_F(MessageBoxTest, ANotificationWithoutABoxMakesOneAndRemovingItForgetsIt)
{
    EXPECT_EQ(nullptr, framework->GetNotifyWindow());
    DuiSystem::QueueNotifyTask(L"自动创建", MB_OK, L"", 0, 0, 0);
    // Creation and showing are awaited separately, as the pointer is needed before visibility can
    // be asked for.
    ASSERT_TRUE(VxTest::PumpUntil([this]() { return framework->GetNotifyWindow() != nullptr; }));
    CDlgBase* pBox = framework->GetNotifyWindow();
    EXPECT_TRUE(VxTest::PumpUntil([pBox]() { return ::IsWindowVisible(pBox->GetSafeHwnd()) != FALSE; }));
    EXPECT_EQ(CString(L"自动创建"), TitleOf(pBox, L"notify.text"));
    framework->HideNotifyWindow();
    EXPECT_FALSE(::IsWindowVisible(pBox->GetSafeHwnd()));
    // pBox must not be used after this; the count of 1 below is the main dialog alone.
    framework->RemoveNotifyWindow();
    EXPECT_EQ(nullptr, framework->GetNotifyWindow());
    EXPECT_EQ(1, framework->GetDuiDialogCount());
    framework->SetNotifyControlTitle(L"notify.text", L"nobody");  // no box: nothing happens
    framework->PlaceNotifyWindow(10);
}

}  // namespace
