// The native window host in a real dialog: a child window attached, kept at the control's
// rectangle, shown and hidden with the control and its container, replaced by a new handle
// (bad handles refused without losing the current window), given Enter and Esc, and destroyed
// with the control.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

#include "DuiNativeWnd.h"
#include "DuiPanel.h"
#include "WindowTestKit.h"

using namespace WindowTest;

namespace {

// Puts plain child windows into the native window host of a real dialog and asks Win32 itself
// where they lie, whether they show and whether they still exist, so the result is not just what
// the control reports. The fixture registers both control types before it opens the dialog, then
// finds the two hosts by name. A test creates a child of the dialog, attaches it as a bare handle
// or as a window object, changes the control or its container and looks at the window again.
// Characters take another path: the window procedure stores them in a global list that the fixture
// empties before each test.
const wchar_t kHostXml[] =
    L"<dlg width='400' height='300'><body>"
    L"<nativewnd name='host' pos='20,30,220,130'/>"
    L"<div name='panel' pos='0,150,-0,-0'><nativewnd name='inner' pos='10,10,110,60'/></div>"
    L"</body></dlg>";

std::vector<WPARAM> g_vecChars;  // WM_CHAR codes the hosted windows received

LRESULT CALLBACK HostedProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_CHAR) {
        g_vecChars.push_back(wParam);
        return 1;
    }
    return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

// A visible child window of the dialog, away from where the host will put it.
HWND CreateHosted(HWND hParent)
{
    // Registered on the first call only, since a second registration under the same name in this
    // process would fail. The atom then stands in for the class name in CreateWindowExW.
    static const ATOM s_atom = [] {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = &HostedProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"VxHostedWnd";
        wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
        return ::RegisterClassW(&wc);
    }();
    // Visible and at 300,250 on purpose: a test can then tell that attaching hid and moved the
    // window, instead of finding it that way from the start.
    return ::CreateWindowExW(0, reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(s_atom)), L"", WS_CHILD | WS_VISIBLE,
                             300, 250, 10, 10, hParent, nullptr, ::GetModuleHandleW(nullptr), nullptr);
}

// A window object that says when it is deleted.
class ProbeWnd : public CWnd {
public:
    explicit ProbeWnd(bool* pDeleted) : m_pDeleted(pDeleted) {}
    // The flag must outlive the object, because tests read it after the deletion.
    ~ProbeWnd() override { *m_pDeleted = true; }

private:
    bool* m_pDeleted;
};

class NativeWndHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_vecChars.clear();
        auto* pFactories = framework->GetControlFactoryList();
        pFactories->push_back(
            new DuiControlFactory{&CDuiNativeWnd::GetControlTag, &CDuiNativeWnd::CreateControl, nullptr});
        pFactories->push_back(new DuiControlFactory{&CDuiPanel::GetControlTag, &CDuiPanel::CreateControl, nullptr});
        pDialog = OpenDialog(kHostXml);
        pHost = dynamic_cast<CDuiNativeWnd*>(pDialog->GetControl(L"host"));
        pInner = dynamic_cast<CDuiNativeWnd*>(pDialog->GetControl(L"inner"));
        // The cast gives null for a missing name as well as for a control of another type. A fatal
        // failure in SetUp keeps the test body from running with a null host.
        ASSERT_NE(nullptr, pHost);
        ASSERT_NE(nullptr, pInner);
    }

    // Where the window lies in the dialog's client area.
    CRect PlaceOf(HWND hWnd) const
    {
        // GetWindowRect answers in screen coordinates. Mapping both corners into the dialog's
        // client area makes the result comparable with the rectangles in the XML, wherever the
        // dialog stands.
        CRect rc;
        ::GetWindowRect(hWnd, &rc);
        ::MapWindowPoints(nullptr, pDialog->m_hWnd, reinterpret_cast<POINT*>(&rc), 2);
        return rc;
    }

    // Members are destroyed in reverse order, so the dialog goes before the services and the
    // framework it was opened with.
    Framework framework;
    RecordingWindowServices windowServices;
    RecordingControlServices controlServices;
    std::unique_ptr<CDlgBase> pDialog;
    CDuiNativeWnd* pHost = nullptr;  // not owned: controls of the dialog
    CDuiNativeWnd* pInner = nullptr;
};

TEST_F(NativeWndHostTest, AnAttachedWindowIsHiddenAtTheControlAndMovesWithIt)
{
    const HWND hWnd = CreateHosted(pDialog->m_hWnd);
    ASSERT_TRUE(pHost->AttachHwnd(hWnd));
    EXPECT_EQ(hWnd, pHost->GetNativeHWnd());
    EXPECT_FALSE(::IsWindowVisible(hWnd)) << "attached hidden";
    EXPECT_EQ(CRect(20, 30, 220, 130), PlaceOf(hWnd));

    pHost->ShowNativeWindow(TRUE);
    EXPECT_TRUE(::IsWindowVisible(hWnd));
    pHost->SetRect(CRect(50, 60, 150, 100));
    EXPECT_EQ(CRect(50, 60, 150, 100), PlaceOf(hWnd));
    pHost->SetVisible(FALSE);
    EXPECT_FALSE(::IsWindowVisible(hWnd)) << "the control's own visibility";
    pHost->SetVisible(TRUE);
    EXPECT_TRUE(::IsWindowVisible(hWnd));
    EXPECT_EQ(pDialog.get(), pHost->GetOwnerDialog());
}

TEST_F(NativeWndHostTest, ANewHandleReplacesTheWindowAndBadHandlesChangeNothing)
{
    const HWND hFirst = CreateHosted(pDialog->m_hWnd);
    const HWND hSecond = CreateHosted(pDialog->m_hWnd);
    ASSERT_TRUE(pHost->AttachHwnd(hFirst));
    ASSERT_TRUE(pHost->AttachHwnd(hSecond));
    EXPECT_FALSE(::IsWindow(hFirst)) << "the old window is destroyed";
    EXPECT_EQ(CRect(20, 30, 220, 130), PlaceOf(hSecond));

    struct Case {
        const char* pszWhat;
        HWND hWnd;
        BOOL bExpected;
    };
    // The replacement above destroyed hFirst, which makes it a real stale handle here.
    const Case cases[] = {
        {"null", nullptr, FALSE},
        {"a destroyed window", hFirst, FALSE},
        {"a made-up handle", reinterpret_cast<HWND>(static_cast<INT_PTR>(0x7FFF2)), FALSE},
        {"the window already hosted", hSecond, TRUE},
    };
    for (const Case& c : cases) {
        // Attaching the window already hosted must not count as a replacement, which would destroy
        // the very window being passed in.
        EXPECT_EQ(c.bExpected, pHost->AttachHwnd(c.hWnd)) << c.pszWhat;
        EXPECT_TRUE(::IsWindow(hSecond)) << c.pszWhat;
        EXPECT_EQ(hSecond, pHost->GetNativeHWnd()) << c.pszWhat;
    }
}

TEST_F(NativeWndHostTest, AWindowObjectBelongsToTheControlOnlyOnceAttached)
{
    bool bRefusedDeleted = false;
    auto pRefused = std::make_unique<ProbeWnd>(&bRefusedDeleted);
    EXPECT_FALSE(pHost->AttachWnd(pRefused.get())) << "an object without a window";
    EXPECT_FALSE(pHost->AttachWnd(nullptr));
    EXPECT_EQ(nullptr, pHost->GetNativeWnd());
    pRefused.reset();  // still the caller's

    bool bDeleted = false;
    // A raw pointer, because a successful AttachWnd hands the object to the control, which deletes
    // it later.
    auto* pWnd = new ProbeWnd(&bDeleted);
    const HWND hWnd = CreateHosted(pDialog->m_hWnd);
    ASSERT_TRUE(pWnd->Attach(hWnd));
    ASSERT_TRUE(pHost->AttachWnd(pWnd));
    EXPECT_EQ(pWnd, pHost->GetNativeWnd());
    EXPECT_TRUE(pHost->AttachWnd(pWnd)) << "the same object again";
    EXPECT_FALSE(bDeleted);

    // The replacement comes as a bare handle, so the host has a window afterwards but no window
    // object.
    ASSERT_TRUE(pHost->AttachHwnd(CreateHosted(pDialog->m_hWnd)));
    EXPECT_TRUE(bDeleted) << "replaced: the object goes with its window";
    EXPECT_FALSE(::IsWindow(hWnd));
    EXPECT_EQ(nullptr, pHost->GetNativeWnd());
}

TEST_F(NativeWndHostTest, EnterAndEscReachTheWindowAsCharacters)
{
    EXPECT_FALSE(pHost->OnKeyDown(VK_RETURN, 1, 0)) << "no window yet";
    ASSERT_TRUE(pHost->AttachHwnd(CreateHosted(pDialog->m_hWnd)));
    struct Case {
        UINT nKey;
        BOOL bTaken;
    };
    const Case cases[] = {{VK_RETURN, TRUE}, {VK_ESCAPE, TRUE}, {'A', FALSE}, {VK_TAB, FALSE}};
    for (const Case& c : cases) EXPECT_EQ(c.bTaken, pHost->OnKeyDown(c.nKey, 1, 0)) << c.nKey;
    // No message loop runs between the key calls and this check, so both codes must have arrived
    // before OnKeyDown returned. The exact list also shows that 'A' and Tab sent nothing.
    EXPECT_EQ((std::vector<WPARAM>{13, 27}), g_vecChars);
}

TEST_F(NativeWndHostTest, AHiddenContainerHidesTheHostedWindow)
{
    const HWND hWnd = CreateHosted(pDialog->m_hWnd);
    ASSERT_TRUE(pInner->AttachHwnd(hWnd));
    // The inner rectangle counts from the panel, whose top is at 150: 10 + 150 = 160 and 60 + 150
    // = 210, with x unchanged.
    EXPECT_EQ(CRect(10, 160, 110, 210), PlaceOf(hWnd)) << "inside the panel";
    CControlBase* pPanel = pDialog->GetControl(L"panel");
    pPanel->SetVisible(TRUE);
    EXPECT_TRUE(::IsWindowVisible(hWnd));
    pPanel->SetVisible(FALSE);
    EXPECT_FALSE(::IsWindowVisible(hWnd));
    pPanel->SetVisible(TRUE);
    EXPECT_TRUE(::IsWindowVisible(hWnd));
}

TEST_F(NativeWndHostTest, TheWindowGoesWithTheControl)
{
    const HWND hWnd = CreateHosted(pDialog->m_hWnd);
    ASSERT_TRUE(pHost->AttachHwnd(hWnd));
    pDialog.reset();
    EXPECT_FALSE(::IsWindow(hWnd));
}

TEST_F(NativeWndHostTest, DelayCreateAttribute)
{
    struct Case {
        const wchar_t* pszValue;
        HRESULT hrExpected;
        BOOL bDelay;
    };
    // Only "true" turns the delay on. "1" is accepted but reads as FALSE, while an empty value is
    // refused.
    const Case cases[] = {{L"true", S_OK, TRUE}, {L"false", S_OK, FALSE}, {L"1", S_OK, FALSE}, {L"", E_FAIL, FALSE}};
    for (const Case& c : cases) {
        // A new control for each row, so that no value carries over from the row before.
        CDuiNativeWnd host(nullptr, nullptr);
        const CStringA strValue(c.pszValue);
        EXPECT_EQ(c.hrExpected, host.SetAttribute(L"delaycreate", c.pszValue, TRUE)) << strValue.GetString();
        EXPECT_EQ(c.bDelay, host.IsDelayCreate()) << strValue.GetString();
        EXPECT_FALSE(host.IsCreated());
        EXPECT_TRUE(host.ResetCreated());
    }
    CDuiNativeWnd host(nullptr, nullptr);
    EXPECT_EQ(E_FAIL, host.SetAttribute(L"something", L"1", TRUE));
    EXPECT_EQ(0, host.FilterMessage(WM_CHAR, 13, 0));
}

}  // namespace
