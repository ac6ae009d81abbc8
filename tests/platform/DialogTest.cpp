// CDialog from the library's blank template: modal and modeless runs of the
// modal loop, how they end, thread timers and keys inside the loop.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

const UINT kBlankTemplate = 102;      // the empty popup template every program carries
const UINT kMsgEnd = WM_APP + 10;     // wParam: the end code

// DoModal blocks the test, so a test acts from inside through onInit, which usually posts messages
// for the loop to pump. The recorded fields belong to the C++ object and can still be read once
// the window is gone.
class TestDialog : public CDialog {
public:
    explicit TestDialog(CWnd* pParent = nullptr, UINT nTemplate = kBlankTemplate) : CDialog(nTemplate, pParent) {}

    std::function<void(TestDialog&)> onInit;  // runs at the end of OnInitDialog
    DWORD styleAtInit = 0;
    std::vector<UINT> keys;           // WM_KEYDOWN that reached the window
    std::vector<UINT> pretranslated;  // WM_KEYDOWN offered to PreTranslateMessage
    // Zero matches none of the posted keys, so by default nothing is swallowed.
    UINT consumeKey = 0;

    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        // Taken here because DoModal has destroyed the window by the time a test can look.
        styleAtInit = GetStyle();
        if (onInit)
            onInit(*this);
        return TRUE;
    }

    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (pMsg->message == WM_KEYDOWN) {
            // Recorded before the consume check, so a swallowed key shows up here but never in
            // keys.
            pretranslated.push_back(static_cast<UINT>(pMsg->wParam));
            if (pMsg->wParam == consumeKey)
                return TRUE;
        }
        return CDialog::PreTranslateMessage(pMsg);
    }

protected:
    // Ends the loop from within a dispatched message. The code travels from wParam through
    // EndDialog to the result of DoModal or RunModalLoop.
    afx_msg LRESULT OnEnd(WPARAM wParam, LPARAM)
    {
        EndDialog(static_cast<int>(wParam));
        return 0;
    }
    afx_msg void OnKeyDown(UINT nChar, UINT, UINT) { keys.push_back(nChar); }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TestDialog, CDialog)
    ON_MESSAGE(kMsgEnd, &TestDialog::OnEnd)
    ON_WM_KEYDOWN()
END_MESSAGE_MAP()

class OwnerWnd : public CWnd {
public:
    // Without WS_VISIBLE the owner stays hidden, which is enough to test ownership and the enabled
    // state.
    BOOL Make() { return CreateEx(0, nullptr, L"owner", WS_POPUP, CRect(0, 0, 200, 150), nullptr, 0); }
};

TEST(DialogTest, DoModalAnswersTheCodeOfAPostedEndRequest)
{
    // The codes include 0 and a number that is no button id, so the result has to pass through
    // unchanged.
    const int codes[] = {7, IDOK, 0, 12345};
    for (int code : codes) {
        TestDialog dlg;
        dlg.onInit = [code](TestDialog& d) { d.PostMessage(kMsgEnd, static_cast<WPARAM>(code)); };
        EXPECT_EQ(code, dlg.DoModal()) << code;
        EXPECT_EQ(nullptr, dlg.m_hWnd) << "DoModal destroys its window";
    }
}

TEST(DialogTest, BlankTemplateIsAnUndecoratedPopup)
{
    TestDialog dlg;
    dlg.onInit = [](TestDialog& d) { d.PostMessage(kMsgEnd, 1); };
    dlg.DoModal();
    const DWORD required = WS_POPUP | WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX;
    EXPECT_EQ(required, dlg.styleAtInit & required);
    // WS_CAPTION consists of two bits, WS_BORDER and WS_DLGFRAME. Comparing against the whole mask
    // rejects a caption but still allows one of the bits alone.
    EXPECT_NE(static_cast<DWORD>(WS_CAPTION), dlg.styleAtInit & WS_CAPTION);
    EXPECT_FALSE(dlg.styleAtInit & WS_THICKFRAME);
}

// A timer procedure gets no user pointer, so the dialog and the tick count reach it through
// globals.
TestDialog* g_pTimerDialog = nullptr;
int g_nTimerTicks = 0;
// Starts as a non-null dummy, so finding null later proves that the callback ran and received no
// window.
HWND g_hTimerWindow = reinterpret_cast<HWND>(1);

void CALLBACK CountTick(HWND hWnd, UINT, UINT_PTR idEvent, DWORD)
{
    g_hTimerWindow = hWnd;
    if (++g_nTimerTicks == 3) {
        ::KillTimer(nullptr, idEvent);
        // The third tick stops the timer and posts 3 as the end code, which the test expects back
        // from the loop.
        g_pTimerDialog->PostMessage(kMsgEnd, static_cast<WPARAM>(g_nTimerTicks));
    }
}

// The program's main loop: a modeless dialog from the template, then
// RunModalLoop(0). The window stays hidden: under Xvfb without a window
// manager Wine waits two seconds when a mapped system-menu window goes.
TEST(DialogTest, ThreadTimersWithoutAWindowFireInsideTheModalLoop)
{
    TestDialog dlg;
    g_pTimerDialog = &dlg;
    g_nTimerTicks = 0;
    ASSERT_TRUE(dlg.Create(kBlankTemplate, nullptr));
    // With no window the passed id is ignored and the system makes up its own, which is why
    // CountTick stops the timer by idEvent. Its WM_TIMER has a null window, so the loop must
    // dispatch such messages too.
    ASSERT_NE(0u, ::SetTimer(nullptr, 0, 10, CountTick));
    EXPECT_EQ(3, dlg.RunModalLoop(0));
    EXPECT_EQ(nullptr, g_hTimerWindow);
    g_pTimerDialog = nullptr;
}

TEST(DialogTest, ModalDialogDisablesItsOwnerForTheTimeOfTheLoop)
{
    OwnerWnd owner;
    ASSERT_TRUE(owner.Make());
    BOOL ownerEnabledDuringLoop = TRUE;
    HWND ownerOfDialog = nullptr;
    TestDialog dlg(&owner);
    // Runs while DoModal is still on the stack, so capturing the locals by reference works, and
    // the owner should already be disabled.
    dlg.onInit = [&](TestDialog& d) {
        ownerEnabledDuringLoop = owner.IsWindowEnabled();
        ownerOfDialog = ::GetWindow(d.m_hWnd, GW_OWNER);
        d.PostMessage(kMsgEnd, 1);
    };
    EXPECT_EQ(1, dlg.DoModal());
    EXPECT_FALSE(ownerEnabledDuringLoop);
    EXPECT_EQ(owner.m_hWnd, ownerOfDialog);
    EXPECT_TRUE(owner.IsWindowEnabled());
}

TEST(DialogTest, EndDialogDuringInitialisationSkipsTheLoop)
{
    TestDialog dlg;
    dlg.onInit = [](TestDialog& d) {
        d.PostMessage(kMsgEnd, 9);  // would end a loop that ran with 9
        // The result is set before the loop starts, so 5 must win over the 9 waiting in the queue.
        d.EndDialog(5);
    };
    EXPECT_EQ(5, dlg.DoModal());
    MSG msg;
    ::PeekMessageW(&msg, nullptr, kMsgEnd, kMsgEnd, PM_REMOVE);  // the request no loop pumped
}

// One run: the keys posted in order, the one PreTranslateMessage swallows, and those that should
// reach the window.
struct KeyCase {
    const char* name;
    UINT consumeKey;
    std::vector<UINT> posted;
    std::vector<UINT> expectedKeys;
};

// Standard dialog handling would use Tab, Enter and Esc for navigation and the default buttons.
// Here they must arrive at OnKeyDown like any letter.
TEST(DialogTest, KeysReachTheDialogWithoutDialogNavigation)
{
    const KeyCase cases[] = {
        {"Tab, Enter and Esc are ordinary keys", 0, {VK_TAB, VK_RETURN, VK_ESCAPE, 'A'},
         {VK_TAB, VK_RETURN, VK_ESCAPE, 'A'}},
        {"a key taken by PreTranslateMessage is not dispatched", VK_F5, {VK_F5, 'B'}, {'B'}},
    };
    for (const KeyCase& c : cases) {
        TestDialog dlg;
        dlg.consumeKey = c.consumeKey;
        dlg.onInit = [&c](TestDialog& d) {
            for (UINT key : c.posted)
                d.PostMessage(WM_KEYDOWN, key, 1);
            // Posted last: messages come out in posting order, so all keys are handled before the
            // loop ends.
            d.PostMessage(kMsgEnd, 4);
        };
        EXPECT_EQ(4, dlg.DoModal()) << c.name;
        EXPECT_EQ(c.expectedKeys, dlg.keys) << c.name;
        EXPECT_EQ(c.posted, dlg.pretranslated) << c.name;
    }
}

TEST(DialogTest, CloseRequestGoesThroughOnCancel)
{
    TestDialog dlg;
    dlg.onInit = [](TestDialog& d) { d.PostMessage(WM_CLOSE); };
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
}

TEST(DialogTest, ModelessDialogOutlivesTheEndOfItsModalLoop)
{
    TestDialog dlg;
    ASSERT_TRUE(dlg.Create(kBlankTemplate, nullptr));
    // Posted before the loop exists; the message waits in the thread's queue until RunModalLoop
    // pumps it.
    dlg.PostMessage(kMsgEnd, 2);
    EXPECT_EQ(2, dlg.RunModalLoop(0));
    EXPECT_FALSE(dlg.ContinueModal());
    EXPECT_TRUE(::IsWindow(dlg.m_hWnd)) << "EndDialog does not destroy a modeless dialog";
    // Ending the loop leaves a modeless window alive, so it needs its own DestroyWindow, which
    // also clears m_hWnd.
    dlg.DestroyWindow();
    EXPECT_EQ(nullptr, dlg.m_hWnd);
}

TEST(DialogTest, QuitMessageEndsTheLoopAndIsLeftForTheLoopBelow)
{
    TestDialog dlg;
    dlg.onInit = [](TestDialog&) { ::PostQuitMessage(3); };
    EXPECT_EQ(-1, dlg.DoModal());
    MSG msg = {};
    // The loop must put WM_QUIT back for an outer loop. Removing it here also keeps it from ending
    // the loops of later tests on this thread.
    ASSERT_TRUE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(3u, msg.wParam);
}

TEST(DialogTest, MissingTemplateAnswersMinusOne)
{
    TestDialog dlg(nullptr, 9999);
    EXPECT_EQ(-1, dlg.DoModal());
}

std::wstring g_chosenPath;

// Enumeration callback: TRUE goes on to the next window, FALSE stops at the first match. The match
// is written through lParam, so the caller's handle stays null if there is none.
BOOL CALLBACK FindVisibleDialog(HWND hWnd, LPARAM lParam)
{
    wchar_t className[16] = {};
    ::GetClassNameW(hWnd, className, 16);
    // #32770 is the system's window class for dialogs. The visibility check passes over a dialog
    // that is not yet shown.
    if (lstrcmpW(className, L"#32770") != 0 || !::IsWindowVisible(hWnd))
        return TRUE;
    *reinterpret_cast<HWND*>(lParam) = hWnd;
    return FALSE;
}

// Types a file name into the file dialog of this thread and confirms it.
void CALLBACK ConfirmFileDialog(HWND, UINT, UINT_PTR idEvent, DWORD)
{
    HWND hDialog = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), FindVisibleDialog, reinterpret_cast<LPARAM>(&hDialog));
    if (hDialog == nullptr)
        return;  // not up yet: the next tick tries again
    ::KillTimer(nullptr, idEvent);
    const int kFileNameCombo = 0x47C;  // cmb13 of the explorer-style dialog
    const int kFileNameEdit = 0x480;   // edt1 of the old style
    // Setting the text fails if the dialog has no such control, and the old-style edit field is
    // tried instead.
    if (!::SetDlgItemTextW(hDialog, kFileNameCombo, g_chosenPath.c_str()))
        ::SetDlgItemTextW(hDialog, kFileNameEdit, g_chosenPath.c_str());
    ::PostMessageW(hDialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

TEST(DialogTest, FileDialogAnswersTheChosenPathAndItsParts)
{
    wchar_t folder[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, folder);
    // The space and the single dot show how the path splits: "skin picture" is the title and "png"
    // the extension, without the dot.
    g_chosenPath = std::wstring(folder) + L"skin picture.png";

    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                    L"Skin picture(*.bmp;*.png;*.jpg)|*.bmp;*.png;*.jpg||");
    // Each bar becomes a NUL. sizeof counts the literal's own terminator, so the comparison covers
    // the double NUL at the end as well.
    const wchar_t expectedFilter[] = L"Skin picture(*.bmp;*.png;*.jpg)\0*.bmp;*.png;*.jpg\0";
    EXPECT_EQ(0, memcmp(expectedFilter, dlg.m_ofn.lpstrFilter, sizeof(expectedFilter)))
        << "pairs separated by NULs and ended by two";
    EXPECT_EQ(1u, dlg.m_ofn.nFilterIndex);

    // DoModal does not return until the dialog closes, so the timer is started first and its
    // procedure runs from the dialog's own message loop.
    UINT_PTR timer = ::SetTimer(nullptr, 0, 20, ConfirmFileDialog);
    ASSERT_EQ(IDOK, dlg.DoModal());
    ::KillTimer(nullptr, timer);
    EXPECT_EQ(CString(g_chosenPath.c_str()), dlg.GetPathName());
    EXPECT_EQ(CString(L"skin picture.png"), dlg.GetFileName());
    EXPECT_EQ(CString(L"png"), dlg.GetFileExt());
    EXPECT_EQ(CString(L"skin picture"), dlg.GetFileTitle());
}

}  // namespace
