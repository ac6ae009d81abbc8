// The feedback and about dialogs of the main window's menu, run modally from the product skin.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "AppTestKit.h"
#include "DuiEditBase.h"
#include "DuiHandlerAboutUS.h"
#include "DuiHandlerSetting.h"
#include "DuiHandlerSuggest.h"
#include "VexanorFunTest.h"

namespace {

using AppTest::MainWindow;

std::wstring MenuJournal()
{
    wchar_t text[8192] = {};
    VxFunTest_GetJournal(text, 8192);
    return text;
}

int Count(const std::wstring& text, const std::wstring& part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

template <typename Handler>
Handler* NewestHandler()
{
    DuiSystem* pSystem = DuiSystem::GetInstance();
    return pSystem ? dynamic_cast<Handler*>(pSystem->GetDuiHandlerAt(pSystem->GetDuiHandlerCount() - 1)) : nullptr;
}

CString g_seenVersion;

// Runs inside the modal run: presses "提交" as the user would, with the edits as they are.
void CALLBACK CommitFeedback(HWND, UINT, UINT_PTR id, DWORD)
{
    ::KillTimer(nullptr, id);
    if (auto* pHandler = NewestHandler<CDuiHandlerSuggest>()) pHandler->OnDuiMessage(0, L"button.commit", DUIMSG_CLICK, 0, 0);
}

void CALLBACK ReadVersionAndClose(HWND, UINT, UINT_PTR id, DWORD)
{
    ::KillTimer(nullptr, id);
    DuiSystem* pSystem = DuiSystem::GetInstance();
    CDlgBase* pDlg = pSystem ? pSystem->GetDuiDialogAt(pSystem->GetDuiDialogCount() - 1) : nullptr;
    if (pDlg == nullptr) return;
    VxTest::SaveWindowPng(pDlg->GetSafeHwnd(), L"app_about_dialog");
    if (auto* pControl = dynamic_cast<CControlBaseFont*>(pDlg->GetControl(L"soft.version"))) g_seenVersion = pControl->GetTitle();
    pDlg->EndWithOk();
}

// ---- A user's hand inside a modal run ------------------------------------------------------------

// What a test does inside a dialog's modal run, and the dialog it runs in.
std::function<void(CDlgBase&)> g_steps;
CDlgBase* g_pRunning = nullptr;
constexpr INT_PTR kStillOpen = 99;

// Comes only after every message the steps caused was handled: a dialog still open then did
// not answer, and ends with kStillOpen so the test does not wait for ever.
void CALLBACK EndStillOpen(HWND, UINT, UINT_PTR id, DWORD)
{
    ::KillTimer(nullptr, id);
    if (g_pRunning != nullptr && ::IsWindow(g_pRunning->GetSafeHwnd()))
        ::PostMessageW(g_pRunning->GetSafeHwnd(), WM_USER + 5, kStillOpen, 0);
}

UINT_PTR g_guard = 0;

// A loaded machine can let the timer come while the dialog is still being made (its start
// pumps messages): the steps wait until the dialog is on the screen, or they would click
// nothing and leave a dialog open that nobody ends.
void CALLBACK RunSteps(HWND, UINT, UINT_PTR id, DWORD)
{
    ::KillTimer(nullptr, id);
    if (g_pRunning == nullptr) return;
    if (!::IsWindowVisible(g_pRunning->GetSafeHwnd())) {
        ::SetTimer(nullptr, 0, 20, &RunSteps);
        return;
    }
    VxTest::PumpPending();
    if (g_steps) g_steps(*g_pRunning);
    g_guard = ::SetTimer(nullptr, 0, 10, &EndStillOpen);
}

void SetLeftButton(bool bDown)
{
    BYTE state[256];
    ::GetKeyboardState(state);
    state[VK_LBUTTON] = bDown ? 0x80 : 0;
    ::SetKeyboardState(state);
}

// A press and release as the window receives them, with the cursor really there.
void ClickAt(CDlgBase& dlg, CPoint point)
{
    CPoint screen = point;
    ::ClientToScreen(dlg.GetSafeHwnd(), &screen);
    ::SetCursorPos(screen.x, screen.y);
    dlg.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(point.x, point.y));
    // The dialog captures the mouse only while the button is really down in an active window.
    dlg.SetActiveWindow();
    SetLeftButton(true);
    dlg.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(point.x, point.y));
    SetLeftButton(false);
    dlg.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(point.x, point.y));
    VxTest::PumpPending();
}

// Whether the keyboard focus is on a native window lying over the control.
bool FocusIsOn(CDlgBase& dlg, const CControlBase& control)
{
    const HWND hFocus = ::GetFocus();
    if (hFocus == nullptr || hFocus == dlg.GetSafeHwnd() || !::IsChild(dlg.GetSafeHwnd(), hFocus)) return false;
    CRect rcFocus;
    ::GetWindowRect(hFocus, &rcFocus);
    ::MapWindowPoints(nullptr, dlg.GetSafeHwnd(), reinterpret_cast<POINT*>(&rcFocus), 2);
    return CRect().IntersectRect(rcFocus, control.GetRect()) != FALSE;
}

// A click on an edit returns once its native edit holds the focus: what is typed next goes there.
void ClickControl(CDlgBase& dlg, const wchar_t* lpszName)
{
    CControlBase* pControl = dlg.GetControl(lpszName);
    ASSERT_NE(pControl, nullptr) << CStringA(lpszName).GetString();
    ClickAt(dlg, pControl->GetRect().CenterPoint());
    if (dynamic_cast<CDuiEditBase*>(pControl) != nullptr) {
        ASSERT_TRUE(VxTest::PumpUntil([&] { return FocusIsOn(dlg, *pControl); }, 5000))
            << CStringA(lpszName).GetString() << ": the focus reaches the edit";
    }
}

// Typed into the native edit that holds the keyboard focus.
void Type(const wchar_t* lpszText)
{
    HWND hFocus = ::GetFocus();
    ASSERT_NE(hFocus, nullptr);
    for (const wchar_t* p = lpszText; *p; ++p) ::SendMessageW(hFocus, WM_CHAR, *p, 1);
    VxTest::PumpPending();
}

// The skin's dialog run modally under the main window with its handler, the steps inside the
// run; answers the end code, kStillOpen when the steps left it open.
template <typename Handler>
INT_PTR RunDialog(MainWindow& window, const wchar_t* lpszDialog, std::function<void(CDlgBase&)> steps)
{
    CDlgBase* pDlg = DuiSystem::CreateDialogFromXml(lpszDialog, window.Dialog(), L"", TRUE, 0, TRUE);
    EXPECT_NE(pDlg, nullptr);
    if (pDlg == nullptr) return -1;
    auto* pHandler = new Handler;
    pHandler->SetDialog(pDlg);
    DuiSystem::BindDuiHandler(pDlg, pHandler, L"", FALSE);
    g_steps = std::move(steps);
    g_pRunning = pDlg;
    ::SetTimer(nullptr, 0, 50, &RunSteps);
    const INT_PTR nEnd = pDlg->DoModal();
    const HWND hWnd = pDlg->GetSafeHwnd();
    g_pRunning = nullptr;
    if (g_guard != 0) ::KillTimer(nullptr, g_guard);
    g_guard = 0;
    g_steps = nullptr;
    EXPECT_FALSE(hWnd != nullptr && ::IsWindow(hWnd)) << "the window is gone after the run";
    DuiSystem::GetInstance()->RemoveDuiHandler(pHandler);
    DuiSystem::GetInstance()->RemoveDuiDialog(pDlg);
    return nEnd;
}

// An edit that does not hold the focus, as its dialog shows it: its normal face (a white field
// in a grey rim) and its text.
void ExpectDrawnAtRest(CDlgBase& dlg, const wchar_t* lpszName)
{
    auto* pEdit = dynamic_cast<CDuiEditBase*>(dlg.GetControl(lpszName));
    ASSERT_NE(pEdit, nullptr);
    ASSERT_FALSE(::IsWindowVisible(pEdit->GetNativeEdit() ? pEdit->GetNativeEdit()->GetSafeHwnd() : nullptr));
    EXPECT_EQ(pEdit->GetEditState(), CDuiEditBase::EDIT_NORMAL);
    const VxTest::Capture capture = VxTest::Capture::FromWindow(dlg.GetSafeHwnd());
    ASSERT_FALSE(capture.IsEmpty());
    const CRect rc = pEdit->GetRect();
    const CString strName(lpszName);
    // At the left: a box of several lines keeps its bar at the right.
    EXPECT_TRUE(VxTest::ColorNear(RGB(255, 255, 255), capture.Pixel(rc.left + 5, rc.bottom - 5), 6))
        << CStringA(strName).GetString() << ": field " << std::hex << capture.Pixel(rc.left + 5, rc.bottom - 5);
    // The rim is grey, not the blue of the field being edited (nor missing).
    const COLORREF rim = capture.Pixel(rc.right - 1, rc.CenterPoint().y);
    EXPECT_TRUE(GetRValue(rim) < 235 && std::abs(GetRValue(rim) - GetGValue(rim)) <= 16 &&
                GetBValue(rim) - GetRValue(rim) <= 30)
        << CStringA(strName).GetString() << ": rim " << std::hex << rim;
    int nInk = 0;
    const CRect rcText = pEdit->GetTextRect();
    for (int y = rcText.top; y < rcText.bottom; ++y)
        for (int x = rcText.left; x < rcText.right; ++x) {
            const COLORREF px = capture.Pixel(x, y);
            if (GetRValue(px) < 0x90 && GetGValue(px) < 0x90 && GetBValue(px) < 0x90) ++nInk;
        }
    EXPECT_GT(nInk, 30) << CStringA(strName).GetString() << ": its text is drawn";

}

TEST(FeedbackDialog, TypedTextStaysDrawnOnTheNormalFaceAndCommitSendsBoth)
{
    MainWindow window;
    ASSERT_NE(window.Dialog(), nullptr);
    VxFunTest_ClearJournal();
    const INT_PTR nEnd = RunDialog<CDuiHandlerSuggest>(window, L"dlg_suggest", [](CDlgBase& dlg) {
        ClickControl(dlg, L"edit.suggest");
        Type(L"界面很好 nice");
        ClickControl(dlg, L"edit.qq");
        Type(L"12345");
        ExpectDrawnAtRest(dlg, L"edit.suggest");
        VxTest::SaveWindowPng(dlg.GetSafeHwnd(), L"app_feedback_dialog_contact_focused");
        ClickControl(dlg, L"edit.suggest");
        ExpectDrawnAtRest(dlg, L"edit.qq");
        VxTest::SaveWindowPng(dlg.GetSafeHwnd(), L"app_feedback_dialog_text_focused");
        ClickControl(dlg, L"button.commit");
    });
    EXPECT_EQ(nEnd, 2) << "提交 ends the dialog";
    const std::wstring journal = MenuJournal();
    EXPECT_EQ(Count(journal, L"6 SubmitFeedback(1.0.0.1, 12345, 9 characters) = 1"), 1) << journal;
}

// A one-line field takes as much as its user types, scrolling its text along, not only what
// its box shows at once.
struct LongTyping {
    const char* name;
    const wchar_t* dialog;  // null: the main window itself
    INT_PTR (*run)(MainWindow&, const wchar_t*, std::function<void(CDlgBase&)>);
    const wchar_t* edit;
    int chars;
};

void PrintTo(const LongTyping& c, std::ostream* os) { *os << c.name; }

class OneLineEdit : public ::testing::TestWithParam<LongTyping> {};

TEST_P(OneLineEdit, TakesMoreTextThanItsBoxShows)
{
    const LongTyping& c = GetParam();
    std::wstring text;
    for (int i = 0; i < c.chars; ++i) text += static_cast<wchar_t>(L'0' + i % 10);
    MainWindow window;
    ASSERT_NE(window.Dialog(), nullptr);
    int nHeld = -1;
    const auto typeLong = [&](CDlgBase& dlg) {
        ClickControl(dlg, c.edit);
        Type(text.c_str());
        nHeld = ::GetWindowTextLengthW(::GetFocus());
    };
    if (c.dialog == nullptr)
        typeLong(*window.Dialog());
    else
        c.run(window, c.dialog, typeLong);
    EXPECT_EQ(nHeld, c.chars);
}

INSTANTIATE_TEST_SUITE_P(Cases, OneLineEdit,
                         ::testing::Values(LongTyping{"DownloadFolder", L"dlg_setting", &RunDialog<CDuiHandlerSetting>, L"edit.path", 185},
                                           LongTyping{"FeedbackContact", L"dlg_suggest", &RunDialog<CDuiHandlerSuggest>, L"edit.qq", 31},
                                           LongTyping{"Search", nullptr, nullptr, L"edit-search", 100}),
                         [](const ::testing::TestParamInfo<LongTyping>& info) { return std::string(info.param.name); });

// A box of several lines takes what its user types past its last shown line, scrolling with a
// bar, up to its limit: nothing is dropped silently.
TEST(FeedbackDialog, TheTextBoxScrollsAndKeepsEverythingTypedUpToItsLimit)
{
    struct Case {
        int chars;
        int kept;
    };
    const Case cases[] = {{3000, 3000}, {8191, 8191}, {8300, 8191}};
    for (const Case& c : cases) {
        std::wstring text;
        for (int i = 0; i < c.chars; ++i) text += (i % 50 == 49) ? L' ' : static_cast<wchar_t>(L'a' + i % 26);
        MainWindow window;
        ASSERT_NE(window.Dialog(), nullptr);
        int nHeld = -1;
        BOOL bBar = FALSE;
        CString strKept;
        RunDialog<CDuiHandlerSuggest>(window, L"dlg_suggest", [&](CDlgBase& dlg) {
            ClickControl(dlg, L"edit.suggest");
            Type(text.c_str());
            HWND hEdit = ::GetFocus();
            nHeld = ::GetWindowTextLengthW(hEdit);
            bBar = (::GetWindowLongW(hEdit, GWL_STYLE) & WS_VSCROLL) != 0;
            if (c.chars == 3000) VxTest::SaveWindowPng(dlg.GetSafeHwnd(), L"app_feedback_dialog_long_text");
            ClickControl(dlg, L"edit.qq");
            if (auto* pEdit = dynamic_cast<CDuiEditBase*>(dlg.GetControl(L"edit.suggest"))) strKept = pEdit->GetCurrentText();
        });
        EXPECT_EQ(nHeld, c.kept) << c.chars;
        EXPECT_EQ(strKept.GetLength(), c.kept) << c.chars;
        EXPECT_TRUE(bBar) << c.chars << ": the box shows a vertical scroll bar";
    }
}

// A box of several lines typed past its last shown line: its bar's thumb follows the view to
// the end, and when the focus leaves it looks as it did while typed in (the same wrap, the same
// lines in view, the bar), not drawn again from its first line.
TEST(FeedbackDialog, TheTextBoxKeepsItsViewItsThumbAndItsWrapWhenTheFocusLeaves)
{
    std::wstring text;
    for (int i = 0; i < 3000; ++i) text += (i % 50 == 49) ? L' ' : static_cast<wchar_t>(L'a' + i % 26);
    MainWindow window;
    ASSERT_NE(window.Dialog(), nullptr);
    SCROLLINFO bar = {sizeof(SCROLLINFO), SIF_ALL};
    int nFirstLine = -1, nDiffering = -1;
    CRect rcNative;
    RunDialog<CDuiHandlerSuggest>(window, L"dlg_suggest", [&](CDlgBase& dlg) {
        ClickControl(dlg, L"edit.suggest");
        Type(text.c_str());
        HWND hEdit = ::GetFocus();
        ::GetScrollInfo(hEdit, SB_VERT, &bar);
        nFirstLine = static_cast<int>(::SendMessageW(hEdit, EM_GETFIRSTVISIBLELINE, 0, 0));
        ::GetWindowRect(hEdit, &rcNative);
        ::MapWindowPoints(nullptr, dlg.GetSafeHwnd(), reinterpret_cast<POINT*>(&rcNative), 2);
        const VxTest::Capture typed = VxTest::Capture::FromWindow(dlg.GetSafeHwnd());
        VxTest::SaveWindowPng(dlg.GetSafeHwnd(), L"app_feedback_box_typed");
        ClickControl(dlg, L"edit.qq");
        const VxTest::Capture left = VxTest::Capture::FromWindow(dlg.GetSafeHwnd());
        VxTest::SaveWindowPng(dlg.GetSafeHwnd(), L"app_feedback_box_left");
        nDiffering = 0;
        for (int y = rcNative.top; y < rcNative.bottom; ++y)
            for (int x = rcNative.left; x < rcNative.right; ++x)
                if (!VxTest::ColorNear(typed.Pixel(x, y), left.Pixel(x, y), 8)) ++nDiffering;
    });
    EXPECT_GT(nFirstLine, 0) << "the view shows the end";
    EXPECT_GT(bar.nPos, 0) << "the thumb follows the view";
    EXPECT_GE(bar.nPos + static_cast<int>(bar.nPage), bar.nMax) << "the thumb at the end";
    // Only the caret may differ: one column of a line's height.
    EXPECT_LE(nDiffering, 2 * 24) << "of " << rcNative.Width() * rcNative.Height();
}

TEST(AboutDialogOk, ClosesTheDialog)
{
    MainWindow window;
    ASSERT_NE(window.Dialog(), nullptr);
    const INT_PTR nEnd = RunDialog<CDuiHandlerAboutUS>(window, L"dlg_aboutus", [](CDlgBase& dlg) {
        VxTest::SaveWindowPng(dlg.GetSafeHwnd(), L"app_about_dialog_ok");
        ClickControl(dlg, L"button.ok");
    });
    EXPECT_EQ(nEnd, IDOK);
}

TEST(FeedbackDialog, EmptyEditsStillSendOnceAndEndTheDialog)
{
    MainWindow window;
    ASSERT_NE(window.Dialog(), nullptr);
    VxFunTest_ClearJournal();
    CDlgBase* pDlg = DuiSystem::CreateDialogFromXml(L"dlg_suggest", window.Dialog(), L"", TRUE, 0, TRUE);
    ASSERT_NE(pDlg, nullptr);
    auto* pHandler = new CDuiHandlerSuggest;
    pHandler->SetDialog(pDlg);
    DuiSystem::BindDuiHandler(pDlg, pHandler, L"", FALSE);
    ::SetTimer(nullptr, 0, 50, &CommitFeedback);
    EXPECT_EQ(pDlg->DoModal(), 2);
    DuiSystem::GetInstance()->RemoveDuiHandler(pHandler);
    DuiSystem::GetInstance()->RemoveDuiDialog(pDlg);
    const std::wstring journal = MenuJournal();
    EXPECT_EQ(Count(journal, L"6 SubmitFeedback(1.0.0.1, "), 1) << journal;
    EXPECT_NE(journal.find(L", 0 characters) = 1"), std::wstring::npos) << journal;
}

TEST(FeedbackDialog, TheMenuItemOpensItAndLeavesNoHandlerBehind)
{
    MainWindow window;
    ASSERT_NE(window.Dialog(), nullptr);
    VxFunTest_ClearJournal();
    const int nBefore = DuiSystem::GetInstance()->GetDuiHandlerCount();
    ::SetTimer(nullptr, 0, 50, &CommitFeedback);
    EXPECT_EQ(window.Handler()->OnDuiMessage(0, L"item_suggest", DUIMSG_CLICK, 0, 0), 1);
    EXPECT_EQ(DuiSystem::GetInstance()->GetDuiHandlerCount(), nBefore);
    EXPECT_EQ(Count(MenuJournal(), L"6 SubmitFeedback("), 1);
}

struct AboutCase {
    const char* name;
    const wchar_t* programFolderIni;  // null: no "Version.ini" beside the program
    const wchar_t* expected;
};

class AboutDialog : public ::testing::TestWithParam<AboutCase> {};

// The program here is the test executable: its folder is the one that counts, not the
// current directory (the build's program folder, whose "Version.ini" says otherwise).
TEST_P(AboutDialog, ShowsTheProgramFoldersVersion)
{
    const std::wstring ini = VxTest::ExeDir() + L"\\Version.ini";
    ::DeleteFileW(ini.c_str());
    if (GetParam().programFolderIni) ::WritePrivateProfileStringW(L"ROOT", L"Version", GetParam().programFolderIni, ini.c_str());
    MainWindow window;
    ASSERT_NE(window.Dialog(), nullptr);
    g_seenVersion.Empty();
    ::SetTimer(nullptr, 0, 200, &ReadVersionAndClose);
    EXPECT_EQ(window.Handler()->OnDuiMessage(0, L"item_aboutus", DUIMSG_CLICK, 0, 0), 1);
    EXPECT_EQ(g_seenVersion, GetParam().expected);
    ::DeleteFileW(ini.c_str());
}

INSTANTIATE_TEST_SUITE_P(Cases, AboutDialog,
                         ::testing::Values(AboutCase{"Written", L"2.3.4.5", L"当前版本：V2.3.4.5"},
                                           AboutCase{"Missing", nullptr, L"当前版本：V1.0.0.1"}),
                         [](const ::testing::TestParamInfo<AboutCase>& info) { return std::string(info.param.name); });

}  // namespace
